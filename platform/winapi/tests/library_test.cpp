/*
 * Checks the program folder lookup, library loading by name, and the hand-over of help calls to a
 * registered engine. The blocked-library setting, the help file and the help engine outlive a
 * single call, so the tests that change them put them back before they end. Help calls land in
 * g_help through recordingEngine, where the test compares them with what it passed in.
 */
#include <winapi/winapi.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace {

TEST(ProgramFolder, IsTheFolderOfThisExecutable) {
    std::string folder = winapi_ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), '/');
    struct stat st {};
    // Ties the test to an executable called winapi_tests.
    EXPECT_EQ(stat((folder + "/winapi_tests").c_str(), &st), 0);
}

TEST(LoadLibrary, FindsLibNameSoInTheProgramFolder) {
    // A bare name, an upper-case DLL name and the .so file name must lead to the same library.
    for (const char* name : {"winapi", "WINAPI.DLL", "libwinapi.so"}) {
        HMODULE m = LoadLibraryA(name);
        ASSERT_NE(m, nullptr) << name;
        EXPECT_NE(GetProcAddress(m, "GetVersionExA"), nullptr);
        EXPECT_EQ(GetProcAddress(m, "NoSuchEntry"), nullptr);
        EXPECT_TRUE(FreeLibrary(m));
    }
}

TEST(LoadLibrary, MissingOrBlockedLibraryFails) {
    EXPECT_EQ(LoadLibraryA("nosuchlibrary"), nullptr);
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
    winapi_SetLibraryBlocked("winapi", 1);
    EXPECT_EQ(LoadLibraryA("winapi"), nullptr);
    // Blocking by the bare name must also stop the .so spelling.
    EXPECT_EQ(LoadLibraryA("libwinapi.so"), nullptr);
    winapi_SetLibraryBlocked("winapi", 0);
    HMODULE m = LoadLibraryA("winapi");
    EXPECT_NE(m, nullptr);
    FreeLibrary(m);
}

struct HelpCall {
    std::string file;
    UINT command = 0;
    ULONG_PTR data = 0;
    int count = 0;
} g_help;

// The path is copied into a string, so it can be compared after the call has returned.
void recordingEngine(const char* file, UINT command, ULONG_PTR data) {
    g_help.file = file;
    g_help.command = command;
    g_help.data = data;
    ++g_help.count;
}

TEST(Help, HelpFileSettingKeepsThePath) {
    EXPECT_STREQ(winapi_HelpFile(), "");
    winapi_SetHelpFile("/opt/eval/QVM3650.HLP");
    EXPECT_STREQ(winapi_HelpFile(), "/opt/eval/QVM3650.HLP");
    winapi_SetHelpFile(nullptr);
    EXPECT_STREQ(winapi_HelpFile(), "");
}

TEST(Help, WinHelpHandsTheCommandToTheEngine) {
    EXPECT_FALSE(WinHelpA(nullptr, "x.hlp", HELP_QUIT, 0));  // no engine registered
    winapi_SetHelpEngine(&recordingEngine);
    DWORD zero = 0;
    // The address itself travels as the number, so the engine must receive it unchanged.
    EXPECT_TRUE(WinHelpA(nullptr, "/opt/eval/QVM3650.HLP", HELP_QUIT, reinterpret_cast<ULONG_PTR>(&zero)));
    EXPECT_EQ(g_help.count, 1);
    EXPECT_EQ(g_help.file, "/opt/eval/QVM3650.HLP");
    EXPECT_EQ(g_help.command, 2u);
    EXPECT_EQ(g_help.data, reinterpret_cast<ULONG_PTR>(&zero));
    winapi_SetHelpEngine(nullptr);
}

}  // namespace
