/*
 * Drives the registry calls against a text file named by COM_REGISTRY, and the CPU usage figure
 * under HKEY_DYN_DATA. Changes to the environment take effect through winapi_ReloadSettings, so a
 * test sets the variable first and reloads next. The fixture gives its tests an empty registry;
 * they write through the calls and then check return codes, the text of the file, or what comes
 * back after a reload, a replaced file or a run of child processes. The DynData tests work without
 * the fixture and choose the Windows version, and in one case the statistics file, themselves.
 */
#include <winapi/winapi.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Points the registry at a file of its own.
class Registry : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's folder.
        dir_ = testing::TempDir() + "winapi_reg_" + std::to_string(getpid());
        mkdir(dir_.c_str(), 0755);
        path_ = dir_ + "/test.registry";
        // The folder may remain from an earlier run, which mkdir tolerates here, but an old file
        // would break the empty start.
        std::remove(path_.c_str());
        setenv("COM_REGISTRY", path_.c_str(), 1);
        winapi_ReloadSettings();
    }
    void TearDown() override {
        std::remove(path_.c_str());
        // rmdir removes only an empty folder, so the file has to go first.
        rmdir(dir_.c_str());
    }
    std::string fileText() const {
        // A file that cannot be opened yields an empty string, not a failure.
        std::ifstream in(path_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void writeFile(const std::string& text) const {
        std::ofstream out(path_);
        out << text;
    }
    // Failures come back as text in angle brackets, such as "<no key>", so a single comparison in
    // a test covers both the value and the error.
    static std::string readString(HKEY root, const char* key, const char* name) {
        HKEY k = nullptr;
        if (RegOpenKeyA(root, key, &k) != ERROR_SUCCESS) return "<no key>";
        char buf[256];
        // size goes in as the capacity of buf and comes back as the number of bytes stored.
        DWORD size = sizeof buf, type = 0;
        LONG r = RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
        RegCloseKey(k);
        if (r != ERROR_SUCCESS) return "<error " + std::to_string(r) + ">";
        if (type != REG_SZ) return "<type " + std::to_string(type) + ">";
        // The stored size counts the closing zero: "abc" reports 4 bytes and gives 3 characters.
        return std::string(buf, size - 1);
    }
    // ASSERT_EQ needs a function returning void and leaves only this helper when it fails; the
    // calling test runs on.
    static void setString(HKEY root, const char* key, const char* name, const std::string& value) {
        HKEY k = nullptr;
        ASSERT_EQ(RegCreateKeyA(root, key, &k), ERROR_SUCCESS);
        // The byte count includes the closing zero, so "1" is stored as 2 bytes.
        ASSERT_EQ(RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>(value.size() + 1)),
                  ERROR_SUCCESS);
        RegCloseKey(k);
    }
    std::string dir_, path_;
};

TEST_F(Registry, MissingFileStartsEmpty) {
    HKEY k = nullptr;
    EXPECT_EQ(RegOpenKeyA(HKEY_CLASSES_ROOT, "CLSID", &k), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(k, nullptr);
}

TEST_F(Registry, ValuesSurviveARoundTripThroughTheFile) {
    // A null name addresses the key's default value, which the file shows as @.
    setString(HKEY_CLASSES_ROOT, "CLSID\\{0001}\\InprocServer32", nullptr, "/opt/lib/libx.so");
    setString(HKEY_CLASSES_ROOT, "CLSID\\{0001}\\InprocServer32", "ThreadingModel", "Apartment");
    // Quote, backslash and bracket are part of the file's own syntax, so they survive only if
    // writing and reading agree on escaping them.
    setString(HKEY_LOCAL_MACHINE, "Software\\Odd", "Text", "quote \" back\\slash ]");
    // A raw line break would split the entry in this line-based format.
    setString(HKEY_LOCAL_MACHINE, "Software\\Odd", "Lines", "one\ntwo");
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Numbers", &k), ERROR_SUCCESS);
    DWORD ten = 10;
    BYTE bin[] = {0, 1, 0xFE};
    ASSERT_EQ(RegSetValueExA(k, "Count", 0, REG_DWORD, reinterpret_cast<BYTE*>(&ten), 4), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(k, "Bytes", 0, REG_BINARY, bin, 3), ERROR_SUCCESS);
    RegCloseKey(k);
    // A key without values must be stored as well; it is opened again after the reload.
    ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, "Empty\\Key", &k), ERROR_SUCCESS);
    RegCloseKey(k);

    std::string text = fileText();
    // Searching backwards from position 0 can match only at the very start, so the header must
    // come first.
    EXPECT_EQ(text.rfind("REGEDIT4\n", 0), 0u);
    // One search string spans three lines, which also fixes their order: key header, default
    // value, then named value.
    EXPECT_NE(text.find("[HKEY_CLASSES_ROOT\\CLSID\\{0001}\\InprocServer32]\n@=\"/opt/lib/libx.so\"\n"
                        "\"ThreadingModel\"=\"Apartment\"\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\"Count\"=dword:0000000a\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Bytes\"=hex:00,01,fe\n"), std::string::npos) << text;

    winapi_ReloadSettings();  // forget everything, read the file again
    // Key and value names differ in case from those written, so these lookups pass only if case is
    // ignored. The empty name reaches the value written with a null name.
    EXPECT_EQ(readString(HKEY_CLASSES_ROOT, "clsid\\{0001}\\INPROCSERVER32", ""), "/opt/lib/libx.so");
    EXPECT_EQ(readString(HKEY_CLASSES_ROOT, "CLSID\\{0001}\\InprocServer32", "threadingmodel"), "Apartment");
    EXPECT_EQ(readString(HKEY_LOCAL_MACHINE, "Software\\Odd", "Text"), "quote \" back\\slash ]");
    EXPECT_EQ(readString(HKEY_LOCAL_MACHINE, "Software\\Odd", "Lines"), "one\ntwo");
    ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Numbers", &k), ERROR_SUCCESS);
    DWORD value = 0, type = 0, size = 4;
    EXPECT_EQ(RegQueryValueExA(k, "count", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(value, 10u);
    BYTE got[8] = {};
    // The previous query left 4 in size; it must state the capacity of the new buffer before the
    // next call.
    size = sizeof got;
    EXPECT_EQ(RegQueryValueExA(k, "Bytes", nullptr, &type, got, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    // Stops here on a wrong size, since the comparison below covers exactly 3 bytes.
    ASSERT_EQ(size, 3u);
    EXPECT_EQ(std::memcmp(got, bin, 3), 0);
    RegCloseKey(k);
    EXPECT_EQ(RegOpenKeyA(HKEY_CLASSES_ROOT, "empty\\key", &k), ERROR_SUCCESS);
    RegCloseKey(k);
}

TEST_F(Registry, QueryReportsSizesAndErrors) {
    setString(HKEY_CLASSES_ROOT, "Sizes", "Text", "abcdef");
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyA(HKEY_CLASSES_ROOT, "Sizes", &k), ERROR_SUCCESS);
    DWORD size = 0, type = 0;
    // A null buffer asks for the size alone: six letters and the closing zero make 7.
    EXPECT_EQ(RegQueryValueExA(k, "Text", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 7u);
    char small[3];
    size = sizeof small;
    // Three bytes are too few, yet size must still report 7 so that a caller can allocate and try
    // again.
    EXPECT_EQ(RegQueryValueExA(k, "Text", nullptr, &type, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(RegQueryValueExA(k, "Missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // The key exists but its default value was never set, which counts as not found.
    EXPECT_EQ(RegQueryValueExA(k, nullptr, nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // A buffer without a size pointer is refused, because its capacity is unknown.
    EXPECT_EQ(RegQueryValueExA(k, "Text", nullptr, &type, reinterpret_cast<BYTE*>(small), nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
    // k keeps its old value after the close, so this checks that a closed handle is recognised,
    // both here and in the query below.
    EXPECT_EQ(RegCloseKey(k), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExA(k, "Text", nullptr, &type, nullptr, &size), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, StringsWithoutCountedZeroGetOne) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, "Z", &k), ERROR_SUCCESS);
    // The count of 3 leaves the zero out. readString cuts one character off, so it would return
    // "ab" unless the registry had added a zero and reported 4 bytes.
    ASSERT_EQ(RegSetValueExA(k, "", 0, REG_SZ, reinterpret_cast<const BYTE*>("abc"), 3), ERROR_SUCCESS);
    RegCloseKey(k);
    EXPECT_EQ(readString(HKEY_CLASSES_ROOT, "Z", nullptr), "abc");
}

TEST_F(Registry, DeleteKeyRemovesTheSubtreeAndStalesHandles) {
    setString(HKEY_CLASSES_ROOT, "Top\\Mid\\Leaf", "v", "1");
    setString(HKEY_CLASSES_ROOT, "Top\\Other", "v", "2");
    HKEY leaf = nullptr;
    ASSERT_EQ(RegOpenKeyA(HKEY_CLASSES_ROOT, "Top\\Mid\\Leaf", &leaf), ERROR_SUCCESS);
    // Deleting Mid takes Leaf with it, although Leaf is still open through the handle above.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, "top\\MID"), ERROR_SUCCESS);
    DWORD size = 0;
    // The handle itself is still known, so the error names the deleted key and not an invalid
    // handle.
    EXPECT_EQ(RegQueryValueExA(leaf, "v", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    RegCloseKey(leaf);
    EXPECT_EQ(readString(HKEY_CLASSES_ROOT, "Top\\Mid\\Leaf", "v"), "<no key>");
    EXPECT_EQ(readString(HKEY_CLASSES_ROOT, "Top\\Other", "v"), "2");
    EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, "Top\\Mid"), ERROR_FILE_NOT_FOUND);
    // An empty subkey would mean the root itself, which must not be deleted.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, ""), ERROR_BADKEY);
    // The deletion must have reached the file, not just the copy in memory.
    EXPECT_EQ(fileText().find("Mid"), std::string::npos);

    HKEY top = nullptr;
    ASSERT_EQ(RegOpenKeyA(HKEY_CLASSES_ROOT, "Top\\Other", &top), ERROR_SUCCESS);
    // Value names ignore case on deletion too: "V" removes "v", and the second call finds nothing
    // left.
    EXPECT_EQ(RegDeleteValueA(top, "V"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(top, "v"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(top);
}

TEST_F(Registry, EnumeratesSubkeysInNameOrder) {
    // Created as beta, Alpha, gamma, so listing them in order of creation would fail.
    for (const char* k : {"E\\beta", "E\\Alpha", "E\\gamma"}) setString(HKEY_CLASSES_ROOT, k, nullptr, "x");
    HKEY e = nullptr;
    ASSERT_EQ(RegOpenKeyA(HKEY_CLASSES_ROOT, "E", &e), ERROR_SUCCESS);
    char name[16];
    std::string all;
    for (DWORD i = 0; RegEnumKeyA(e, i, name, sizeof name) == ERROR_SUCCESS; ++i) all += std::string(name) + ",";
    EXPECT_EQ(all, "Alpha,beta,gamma,");
    // Three subkeys occupy indexes 0 to 2, so 3 is the first one past the end. This also shows
    // that the loop stopped there for the right reason.
    EXPECT_EQ(RegEnumKeyA(e, 3, name, sizeof name), ERROR_NO_MORE_ITEMS);
    // "Alpha" needs 6 bytes with its zero and only 3 are offered.
    EXPECT_EQ(RegEnumKeyA(e, 0, name, 3), ERROR_MORE_DATA);
    RegCloseKey(e);
}

TEST_F(Registry, EveryChangeReplacesTheFileWhole) {
    setString(HKEY_CLASSES_ROOT, "A", nullptr, "1");
    std::string old = fileText();
    // The open stream also keeps the old inode in use after the replacement, so its number cannot
    // be given to the new file and the comparison below stays meaningful.
    std::ifstream reader(path_);  // a reader that has the old file open
    struct stat before {};
    ASSERT_EQ(stat(path_.c_str(), &before), 0);
    setString(HKEY_CLASSES_ROOT, "B", nullptr, "2");
    struct stat after {};
    ASSERT_EQ(stat(path_.c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino) << "rewritten through a new file and a rename";
    std::stringstream seen;
    // Reading starts only now, after the change, and still goes to the file that was opened before
    // it.
    seen << reader.rdbuf();
    EXPECT_EQ(seen.str(), old) << "the old file is left untouched";
    EXPECT_NE(fileText().find("[HKEY_CLASSES_ROOT\\B]"), std::string::npos);
    // No temporary file is left behind.
    DIR* d = opendir(dir_.c_str());
    ASSERT_NE(d, nullptr);
    int entries = 0;
    // Skipping names that begin with a dot drops the folder's own two entries and leaves
    // test.registry as the one expected.
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') ++entries;
    closedir(d);
    EXPECT_EQ(entries, 1);
}

TEST_F(Registry, AFileReplacedByAnotherProcessIsReadAgain) {
    setString(HKEY_CLASSES_ROOT, "Mine", nullptr, "1");
    // In the same folder, the rename stays within one file system and replaces the registry file
    // in one step.
    std::string tmp = path_ + ".other";
    {
        // The inner block closes the stream, so the text is on file before the rename.
        std::ofstream out(tmp);
        out << "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\Theirs]\n@=\"2\"\n";
    }
    ASSERT_EQ(std::rename(tmp.c_str(), path_.c_str()), 0);
    // There is no reload in between: the read itself has to notice that the file was replaced.
    EXPECT_EQ(readString(HKEY_CLASSES_ROOT, "Theirs", nullptr), "2");
    // The new file does not hold Mine, so the copy in memory must be dropped and not merged.
    EXPECT_EQ(readString(HKEY_CLASSES_ROOT, "Mine", nullptr), "<no key>");
}

TEST_F(Registry, ProcessesWritingAtOnceLoseNoChange) {
    // The parent key is written before the forks, so the children start from a registry already in
    // use.
    setString(HKEY_CLASSES_ROOT, "Shared", nullptr, "start");
    constexpr int kWriters = 4, kKeys = 15;
    pid_t pids[kWriters];
    for (int w = 0; w < kWriters; ++w) {
        pids[w] = fork();
        ASSERT_GE(pids[w], 0);
        if (pids[w] == 0) {
            for (int k = 0; k < kKeys; ++k) {
                std::string key = "Shared\\W" + std::to_string(w) + "K" + std::to_string(k);
                HKEY h = nullptr;
                // _exit ends the child without returning into the test runner or running the
                // parent's exit handlers.
                if (RegCreateKeyA(HKEY_CLASSES_ROOT, key.c_str(), &h) != ERROR_SUCCESS) _exit(1);
                RegCloseKey(h);
            }
            _exit(0);
        }
    }
    for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
        // A child exits with 0 only if all 15 of its creations succeeded.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Looks for all 4 * 15 = 60 keys. A writer that saved an outdated copy would have wiped out
    // keys of the others, and the name printed on failure tells which.
    for (int w = 0; w < kWriters; ++w)
        for (int k = 0; k < kKeys; ++k) {
            std::string key = "Shared\\W" + std::to_string(w) + "K" + std::to_string(k);
            HKEY h = nullptr;
            EXPECT_EQ(RegOpenKeyA(HKEY_CLASSES_ROOT, key.c_str(), &h), ERROR_SUCCESS) << key;
            RegCloseKey(h);
        }
}

TEST_F(Registry, BadHandlesAndArguments) {
    HKEY k = nullptr;
    auto bogus = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x1234));
    EXPECT_EQ(RegOpenKeyA(bogus, "X", &k), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOpenKeyA(HKEY_CLASSES_ROOT, "X", nullptr), ERROR_INVALID_PARAMETER);
    // This is a predefined root, so the answer is a bad key and not an invalid handle.
    EXPECT_EQ(RegOpenKeyA(HKEY_PERFORMANCE_DATA, "X", &k), ERROR_BADKEY);
    // A line break is refused in a key name, while string values may contain one.
    EXPECT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, "bad\nname", &k), ERROR_BADKEY);
}

// ---- HKEY_DYN_DATA --------------------------------------------------------------------------

DWORD queryCpu(const char* key, LONG* result) {
    // result receives the status of the open and, if that worked, of the query. A return of 0 is
    // therefore a reading only when result is ERROR_SUCCESS.
    HKEY k = nullptr;
    *result = RegOpenKeyA(HKEY_DYN_DATA, key, &k);
    if (*result != ERROR_SUCCESS) return 0;
    DWORD value = 0, type = REG_DWORD, size = 4;
    *result = RegQueryValueExA(k, "KERNEL\\CPUUsage", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(size, 4u);
    RegCloseKey(k);
    return value;
}

TEST(DynData, PresentUnder98ReportingHostCpuUsage) {
    setenv("PLATFORM_WINVER", "98", 1);
    winapi_ReloadSettings();
    LONG r;
    queryCpu("PerfStats\\StartStat", &r);
    EXPECT_EQ(r, ERROR_SUCCESS);
    DWORD usage = queryCpu("PerfStats\\StatData", &r);
    EXPECT_EQ(r, ERROR_SUCCESS);
    EXPECT_LE(usage, 100u);
    HKEY k = nullptr;
    // Callers may read this root but not create keys in it.
    EXPECT_EQ(RegCreateKeyA(HKEY_DYN_DATA, "PerfStats\\Mine", &k), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegOpenKeyA(HKEY_DYN_DATA, "PerfStats\\Nothing", &k), ERROR_FILE_NOT_FOUND);
}

TEST(DynData, UsageIsTheBusyShareSinceThePreviousRead) {
    setenv("PLATFORM_WINVER", "95", 1);
    winapi_ReloadSettings();
    std::string stat = testing::TempDir() + "winapi_stat_" + std::to_string(getpid());
    auto writeStat = [&](const char* line) {
        std::ofstream out(stat);
        // The line for a single core follows the totals and must not enter the result.
        out << line << "\ncpu0 1 2 3 4\n";
    };
    winapi_SetCpuStatFile(stat.c_str());
    LONG r;
    writeStat("cpu  100 0 100 700 100 0 0 0 0 0");  // user nice system idle iowait ...
    // With no earlier reading to subtract, the totals count from zero: 200 busy of 1000 gives 20.
    // Time waiting for input and output counts as idle.
    EXPECT_EQ(queryCpu("PerfStats\\StartStat", &r), 20u);
    writeStat("cpu  130 0 120 740 110 0 0 0 0 0");  // +50 busy of +100
    // User rose by 30 and system by 20, idle by 40 and iowait by 10, so 50 of 100 were busy.
    EXPECT_EQ(queryCpu("PerfStats\\StatData", &r), 50u);
    writeStat("cpu  130 0 120 740 110 0 0 0 0 0");  // no time passed: the last value again
    // The totals did not move, so there is no interval to divide by.
    EXPECT_EQ(queryCpu("PerfStats\\StatData", &r), 50u);
    writeStat("cpu  133 0 120 837 110 0 0 0 0 0");  // +3 of +100
    EXPECT_EQ(queryCpu("PerfStats\\StatData", &r), 3u);
    // Gives up the path before the file is deleted, so later reads do not look for it.
    winapi_SetCpuStatFile(nullptr);
    std::remove(stat.c_str());
}

TEST(DynData, AbsentOnTheNtFamily) {
    for (const char* v : {"2000", "nt4", "xp", "10"}) {
        setenv("PLATFORM_WINVER", v, 1);
        winapi_ReloadSettings();
        LONG r;
        queryCpu("PerfStats\\StatData", &r);
        // On these versions the root itself is refused, unlike an unknown key under 98, which is
        // reported as not found.
        EXPECT_EQ(r, ERROR_BADKEY) << v;
    }
    // The other names of the 9x family must bring the root back within the same process.
    for (const char* v : {"95osr2", "98se", "me"}) {
        setenv("PLATFORM_WINVER", v, 1);
        winapi_ReloadSettings();
        LONG r;
        queryCpu("PerfStats\\StatData", &r);
        EXPECT_EQ(r, ERROR_SUCCESS) << v;
    }
}

}  // namespace
