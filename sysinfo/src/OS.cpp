/*
 * Turns the Windows version record into display texts and hands them out as BSTR strings. The
 * constructor reads the record once and prepares the texts for platform, major, minor, build and
 * service pack; the getters only copy them, so later changes to the settings do not show in an
 * existing object. The platform number selects the rules for the other fields: platform 1 takes
 * all its numbers from the packed build field, platform 2 uses the separate fields.
 */
#include "OS.h"

#include <cstdint>
#include <iterator>
#include <new>
#include <string>

namespace sysinfo {

namespace {

// Decimal form with a leading blank when zero or positive, a minus sign when negative.
std::u16string NumberText(int64_t value) {
    std::u16string digits;
    // Negating in unsigned arithmetic is defined even for the smallest int64_t, whose positive
    // counterpart does not fit.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    // Runs at least once, so zero gives " 0" and not a lone blank.
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude);
    return (value < 0 ? u"-" : u" ") + digits;
}

std::u16string Text(const char* ascii) {
    std::u16string text;
    // Going through unsigned char keeps bytes above 127 from being sign-extended: 0xE9 becomes
    // 0x00E9, not 0xFFE9.
    for (const char* p = ascii; *p; ++p) text.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
    return text;
}

bool InRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

// Minor versions that NT-family systems have reported: 3.10, 3.50, 3.51, 4.0, 5.0, 5.1, 5.2,
// 6.0, 6.1, 6.2, 6.3, 10.0.
bool KnownNtMinor(int32_t minor) {
    switch (minor) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 10:
    case 50:
    case 51: return true;
    default: return false;
    }
}

// The caller owns the returned string and frees it. The explicit length lets zeros inside the text
// survive.
HRESULT ReturnText(const std::u16string& text, BSTR* result) {
    if (!result) return E_POINTER;
    *result = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *result ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

OS::OS() { ReadOSVersion(); }

void OS::ReadOSVersion() {
    version_ = OSVERSIONINFOA{};
    version_.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    GetVersionExA(&version_);  // on failure the record keeps zeros

    servicePackText_.clear();
    // Copies the whole fixed array, including the zeros after the text.
    for (char c : version_.szCSDVersion)
        servicePackText_.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));

    // The record's fields are 32-bit signed integers to the rules below.
    const auto platform = static_cast<int32_t>(version_.dwPlatformId);
    const auto major = static_cast<int32_t>(version_.dwMajorVersion);
    const auto minor = static_cast<int32_t>(version_.dwMinorVersion);
    const auto build = static_cast<int32_t>(version_.dwBuildNumber);
    // Platforms below 0 or above 10 match none of the rules, so their texts stay empty.
    const bool unrecognisedPlatform = InRange(platform, 3, 10);

    if (platform == 0)
        platformText_ = Text("Win32 on Windows 3.1");
    else if (platform == 1)
        platformText_ = Text("Win32");
    else if (platform == 2)
        platformText_ = Text("Win32 on Windows NT/Windows 2000");
    else if (unrecognisedPlatform)
        platformText_ = Text("Unrecognised Platform");

    if (platform == 0) {
        majorText_ = Text("Not Available");
    } else if (platform == 1) {
        // The top byte of the build field is the major version: 0x040A07CE gives 0x04000000 /
        // 16777216 = 4, shown as " 4". The mask keeps the sign, so a set top bit gives a negative
        // number.
        majorText_ = NumberText(
            static_cast<int64_t>(static_cast<double>(build & static_cast<int32_t>(0xFF000000)) / 16777216.0));
    } else if (platform == 2) {
        // A major version outside 0 to 10 leaves the text empty.
        if (InRange(major, 0, 2))
            majorText_ = Text("Unrecognised Major Version");
        else if (InRange(major, 3, 5))
            majorText_ = NumberText(major);
        else if (InRange(major, 6, 10))
            majorText_ = Text("Unrecognised Version");
    } else if (unrecognisedPlatform) {
        majorText_ = Text("Unrecognised MajorVersion Number ");
    }

    if (platform == 0) {
        minorText_ = Text("Minor Version Not Available");
    } else if (platform == 1) {
        // The second byte is the minor version: 0x000A0000 / 65536 = 10 for the same value.
        minorText_ = NumberText(static_cast<int64_t>(static_cast<double>(build & 0x00FF0000) / 65536.0));
    } else if (platform == 2) {
        minorText_ = KnownNtMinor(minor) ? NumberText(minor) : Text("Unrecognised Minor Version");
    } else if (unrecognisedPlatform) {
        minorText_ = Text("Unrecognised Minor Version Number");
    }

    // For platform 1 the low 12 bits are the build, 0x7CE or 1998. Platform 0 gets no build text.
    if (platform == 1)
        buildText_ = NumberText(build & 0xFFF);
    else if (platform == 2)
        buildText_ = NumberText(build);
    else if (unrecognisedPlatform)
        buildText_ = Text("Unrecognised Build Number (") + NumberText(build) + u")";
}

HRESULT OS::OSCSDVersion(BSTR* result) { return ReturnText(servicePackText_, result); }
HRESULT OS::OSPlatformID(BSTR* result) { return ReturnText(platformText_, result); }
HRESULT OS::OSBuildNumber(BSTR* result) { return ReturnText(buildText_, result); }
HRESULT OS::OSMinorRev(BSTR* result) { return ReturnText(minorText_, result); }
HRESULT OS::OSMajorRev(BSTR* result) { return ReturnText(majorText_, result); }

HRESULT OS::OSStringValue(BSTR* result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    // Joining the texts allocates memory, and an exception must not leave a method that reports
    // through HRESULT.
    try {
        // The numbers bring their own leading blank, so platform 1 with 0x040A07CE reads "Version:
        // 4. 10  Build: 1998". The service pack comes last, which puts its trailing zeros at the
        // end of the line.
        const std::u16string line = u"Operating System: " + platformText_ + u"  Version:" + majorText_ + u"." +
                                    minorText_ + u"  Build:" + buildText_ + u"  SP:" + servicePackText_;
        return ReturnText(line, result);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

const com::DispMember OS::kDispTable[] = {
    com::Method<&_OS::OSCSDVersion>("OSCSDVersion", 1, VT_BSTR),
    com::Method<&_OS::OSPlatformID>("OSPlatformID", 2, VT_BSTR),
    com::Method<&_OS::OSBuildNumber>("OSBuildNumber", 3, VT_BSTR),
    com::Method<&_OS::OSMinorRev>("OSMinorRev", 4, VT_BSTR),
    com::Method<&_OS::OSMajorRev>("OSMajorRev", 5, VT_BSTR),
    com::Method<&_OS::OSStringValue>("OSStringValue", 6, VT_BSTR),
};
const size_t OS::kDispCount = std::size(OS::kDispTable);

}  // namespace sysinfo
