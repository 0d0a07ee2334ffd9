// The registry file under hostile conditions: files it cannot read or write, lines it does not
// understand, names past the limits, other writers, protections, and batches of changes.
#include "RegistryFolder.h"

#include <winapi/winapi.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Serves as both user and group id in inChild.
constexpr uid_t kNobody = 65534;
// Marks "do not switch user"; inChild compares against it before calling setuid.
constexpr uid_t kSelf = static_cast<uid_t>(-1);

// A file that cannot be opened reads as "", which the batch test uses to show that nothing has
// been written yet.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Truncates and rewrites the existing file rather than replacing it, so the inode stays the same.
// rewriteInPlace depends on that.
void writeAll(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Counts newline characters, so a last line without one is not counted.
int lineCount(const std::string& s) {
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

// Creates the key below HKEY_CLASSES_ROOT if needed and returns the first error met. The size
// passed includes the terminating NUL, as REG_SZ data expects.
LONG setText(const std::string& key, const char* name, const std::string& value) {
    HKEY k = nullptr;
    if (LONG r = RegCreateKeyA(HKEY_CLASSES_ROOT, key.c_str(), &k)) return r;
    LONG r = RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>(value.size() + 1));
    RegCloseKey(k);
    return r;
}

// Failures come back as text such as "<no key>", so a failed comparison shows the reason instead
// of an empty string.
std::string getText(HKEY root, const std::string& key, const char* name) {
    HKEY k = nullptr;
    if (RegOpenKeyA(root, key.c_str(), &k) != ERROR_SUCCESS) return "<no key>";
    char buf[256];
    DWORD size = sizeof buf, type = 0;
    LONG r = RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    // Opening the empty path can give back the root handle itself, which must stay open.
    if (k != root) RegCloseKey(k);
    if (r != ERROR_SUCCESS) return "<error " + std::to_string(r) + ">";
    // Drops the stored NUL; a size of 0 would wrap around if 1 were taken from it.
    return std::string(buf, size ? size - 1 : 0);
}

struct Outcome {
    // Stays -1 if the pipes cannot be made, and becomes -2 if the child ends without reporting.
    LONG result = -1;
    std::string err;  // what the child wrote on stderr
};

// Runs `fn` in a child process with its stderr captured: as another user when `uid` is given, with
// a file size limit when `fileSizeLimit` is not 0.
Outcome inChild(const std::function<LONG()>& fn, uid_t uid = kSelf, rlim_t fileSizeLimit = 0) {
    int result[2], err[2];
    if (pipe(result) != 0 || pipe(err) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        close(result[0]);
        close(err[0]);
        dup2(err[1], 2);
        // The group goes first, because after setuid the process no longer has the right to change
        // it. Switching needs root; without it the child exits here and the caller sees -2.
        if (uid != kSelf && (setgid(uid) != 0 || setuid(uid) != 0)) _exit(3);
        if (fileSizeLimit) {
            // By default the signal would kill the child at the limit. Ignored, it lets the write
            // fail with EFBIG, which is the "File too large" the tests look for.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit lim{fileSizeLimit, fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &lim);
        }
        // Drops what the parent had already loaded, so the registry is read again under the new
        // user and limits.
        winapi_ReloadSettings();
        LONG r = fn();
        if (write(result[1], &r, sizeof r) != sizeof r) _exit(4);
        // _exit skips the exit handlers and stdio buffers copied from the test process, which
        // would otherwise run or be flushed twice.
        _exit(0);
    }
    // The parent must close its write ends, or the read loop below would never see the end of the
    // stream.
    close(result[1]);
    close(err[1]);
    Outcome out;
    char buf[512];
    // Reads until the child exits and its copies of the pipe close. Draining stderr first cannot
    // block the child on its result, since one LONG fits in a pipe.
    for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;) out.err.append(buf, static_cast<size_t>(n));
    close(err[0]);
    if (read(result[0], &out.result, sizeof out.result) != sizeof out.result) out.result = -2;
    close(result[0]);
    int status = 0;
    // Reaps the child, so that its inherited descriptors are certainly gone when this function
    // returns.
    waitpid(pid, &status, 0);
    return out;
}

// Names starting with a dot are left out, which also removes "." and "..". A folder that cannot be
// opened gives an empty list.
std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// Two well-formed keys, longer than the 64-byte limit used below, so that a rewrite under that
// limit cannot fit.
const char* const kGoodFile =
    "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\CLSID\\{0001}\\InprocServer32]\n@=\"/opt/lib/libbus.so\"\n\n"
    "[HKEY_CLASSES_ROOT\\CLSID\\{0002}\\InprocServer32]\n@=\"/opt/lib/libinfo.so\"\n\n";

class RegistryFile : public RegistryFolder {
public:  // the cases of a table set up through it
    RegistryFile() : RegistryFolder("winapi_regfile_", "test.registry") {}
    // Puts the lock timeout back before the base class cleans up, so a value set by one test does
    // not reach the next.
    void TearDown() override {
        winapi_SetRegistryLockTimeout(0);
        RegistryFolder::TearDown();
    }
};

// ---- Files that cannot be read or written ------------------------------------------------

// A change that fails leaves the file as it was, says once which file and why, and is not kept in
// memory either.
TEST_F(RegistryFile, FailedChangesLeaveTheFileAndSayWhy) {
    // setUp runs in the test process with its rights; uid and fileSizeLimit apply only to the
    // child that makes the change.
    struct Case {
        const char* what;
        std::function<void(RegistryFile&)> setUp;
        uid_t uid;
        rlim_t fileSizeLimit;
        LONG expected;
        const char* cause;
    };
    const Case cases[] = {
        {"a file others cannot read", [](RegistryFile& f) { chmod(f.path_.c_str(), 0600); }, kNobody, 0,
         ERROR_ACCESS_DENIED, "Permission denied"},
        {"a file others cannot write", [](RegistryFile& f) { chmod(f.path_.c_str(), 0444); }, kNobody, 0,
         ERROR_ACCESS_DENIED, "Permission denied"},
        {"a folder others cannot write",
         [](RegistryFile& f) {
             chmod(f.dir_.c_str(), 0755);
             chmod(f.path_.c_str(), 0666);
         },
         kNobody, 0, ERROR_ACCESS_DENIED, "Permission denied"},
        {"a directory",
         [](RegistryFile& f) {
             std::remove(f.path_.c_str());
             mkdir(f.path_.c_str(), 0755);
         },
         kSelf, 0, ERROR_CANTREAD, "Is a directory"},
        {"a missing folder", [](RegistryFile& f) { f.usePath(f.dir_ + "/no/such/folder/x.registry"); }, kSelf, 0,
         ERROR_PATH_NOT_FOUND, "No such file or directory"},
        {"no room for the new file", [](RegistryFile&) {}, kSelf, 64, ERROR_DISK_FULL, "File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        writeAll(path_, kGoodFile);
        c.setUp(*this);
        // Taken after setUp, which may have replaced the file, changed its mode or pointed path_
        // elsewhere.
        std::string before = readAll(path_);
        std::vector<std::string> listed = entries(dir_);
        Outcome out = inChild(
            [] {
                LONG r = setText("CLSID\\{0003}\\InprocServer32", nullptr, "/opt/lib/libnew.so");
                // Nothing of the failed change stays behind in memory (what reading says is
                // another matter).
                int quiet = open("/dev/null", O_WRONLY);
                // Looking the key up reads the file again and may print a message of its own.
                // Silencing stderr here leaves only what the failed change said, so the one-line
                // check below stays exact.
                dup2(quiet, 2);
                HKEY k = nullptr;
                // 9999 is returned when the key can be found although the change failed; no case
                // expects that number.
                if (r && RegOpenKeyA(HKEY_CLASSES_ROOT, "CLSID\\{0003}", &k) == ERROR_SUCCESS) return 9999;
                return r;
            },
            c.uid, c.fileSizeLimit);
        EXPECT_EQ(out.result, c.expected);
        EXPECT_EQ(readAll(path_), before) << "the file stays byte for byte";
        EXPECT_EQ(entries(dir_), listed) << "no temporary file is left";
        EXPECT_NE(out.err.find(path_), std::string::npos) << out.err;
        EXPECT_NE(out.err.find(c.cause), std::string::npos) << out.err;
        // One line in total, so the cause is neither repeated nor split over several messages.
        EXPECT_EQ(lineCount(out.err), 1) << out.err;
    }
}

// Opening a key has to load the file first, so a load failure shows up in a plain read. The caller
// gets an ordinary "not found" and only stderr tells the cause.
TEST_F(RegistryFile, ReadFailuresSayWhichFileAndWhy) {
    struct Case {
        const char* what;
        std::function<void(RegistryFile&)> setUp;
        uid_t uid;
        const char* cause;
    };
    const Case cases[] = {
        {"a missing file", [](RegistryFile& f) { std::remove(f.path_.c_str()); }, kSelf, "No such file or directory"},
        {"a file this user cannot read", [](RegistryFile& f) { chmod(f.path_.c_str(), 0600); }, kNobody,
         "Permission denied"},
        {"a directory",
         [](RegistryFile& f) {
             std::remove(f.path_.c_str());
             mkdir(f.path_.c_str(), 0755);
         },
         kSelf, "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        writeAll(path_, kGoodFile);
        c.setUp(*this);
        Outcome out = inChild(
            [] {
                HKEY k = nullptr;
                LONG r = RegOpenKeyA(HKEY_CLASSES_ROOT, "CLSID\\{0001}", &k);
                RegOpenKeyA(HKEY_CLASSES_ROOT, "CLSID\\{0002}", &k);  // said once, not at every call
                return r;
            },
            c.uid);
        // {0001} is in kGoodFile, so not finding it shows that a registry which cannot be read
        // behaves as an empty one.
        EXPECT_EQ(out.result, ERROR_FILE_NOT_FOUND);
        EXPECT_NE(out.err.find(path_), std::string::npos) << out.err;
        EXPECT_NE(out.err.find(c.cause), std::string::npos) << out.err;
        EXPECT_EQ(lineCount(out.err), 1) << out.err;
    }
}

TEST_F(RegistryFile, ALockHeldElsewhereIsWaitedForABoundedTime) {
    writeAll(path_, kGoodFile);
    // flock locks belong to the open file description. The child inherits this one, but a separate
    // open of the file still conflicts with it, so the child has to wait.
    int fd = open(path_.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);  // as `flock FILE sleep` would
    Outcome out = inChild([] {
        // Set inside the child, so the parent's own timeout is not touched.
        winapi_SetRegistryLockTimeout(300);
        return setText("Waiting", nullptr, "x");
    });
    // The child has been reaped, so this closes the last descriptor of the description and
    // releases the lock.
    close(fd);
    EXPECT_EQ(out.result, ERROR_TIMEOUT);
    EXPECT_EQ(readAll(path_), kGoodFile);
    EXPECT_NE(out.err.find(path_), std::string::npos) << out.err;
    EXPECT_NE(out.err.find("lock"), std::string::npos) << out.err;
    EXPECT_EQ(lineCount(out.err), 1) << out.err;
    // Once the lock is free the change goes through.
    EXPECT_EQ(setText("Waiting", nullptr, "x"), ERROR_SUCCESS);
}

// ---- Everything read is written back --------------------------------------------------------

TEST_F(RegistryFile, LinesNotUnderstoodAreKeptAndNamedInOneWarning) {
    // Each of these must be found as a whole line after a rewrite: comments, malformed values, and
    // sections under roots the file may not fill.
    const std::vector<std::string> kept = {
        "; written by hand",          "; the bus library",
        "this is not a value",        "\"N\"=dword:zz",
        "[HKEY_NOWHERE\\X]",          "\"A\"=\"in an unknown root\"",
        "[HKEY_DYN_DATA\\PerfStats]",
    };
    writeAll(path_,
             "REGEDIT4\n"
             "; written by hand\n"
             "\n"
             "[HKEY_CLASSES_ROOT]\n"
             "\"RootValue\"=\"at the root\"\n"
             "\n"
             "; the bus library\n"
             "[HKEY_CLASSES_ROOT\\Lib]\n"
             "@=\"kept\"\n"
             "\"Long\"=hex:01,02,03,\\\n"
             "  04,05\n"
             "this is not a value\n"
             "\"N\"=dword:zz\n"
             "\n"
             "[HKEY_NOWHERE\\X]\n"
             "\"A\"=\"in an unknown root\"\n"
             "\n"
             "[HKEY_DYN_DATA\\PerfStats]\n"
             "[HKEY_CLASSES_ROOT\\Lib2]\r\n"
             "\"B\"=\"also kept\"\r\n");
    // Capturing starts before the first lookup, because that lookup loads the file and prints the
    // warning.
    testing::internal::CaptureStderr();
    EXPECT_EQ(getText(HKEY_CLASSES_ROOT, "Lib", nullptr), "kept");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(path_ + ": 4 line(s) not understood, kept as they are; the first, line 12: a line that is "
                               "not a value"),
              std::string::npos)
        << err;
    EXPECT_EQ(lineCount(err), 1) << err;

    // Runs once on the hand-written file and once on the rewritten one, so both must give the same
    // values.
    auto expectValues = [&] {
        EXPECT_EQ(getText(HKEY_CLASSES_ROOT, "", "RootValue"), "at the root");
        EXPECT_EQ(getText(HKEY_CLASSES_ROOT, "Lib2", "B"), "also kept");
        HKEY k = nullptr;
        ASSERT_EQ(RegOpenKeyA(HKEY_CLASSES_ROOT, "Lib", &k), ERROR_SUCCESS);
        BYTE data[8] = {};
        DWORD size = sizeof data, type = 0;
        EXPECT_EQ(RegQueryValueExA(k, "Long", nullptr, &type, data, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, REG_BINARY);
        // The continued line joins the first, giving five bytes; the value Lib2\B checks that
        // lines ending in CR LF are read too.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), std::string("\x01\x02\x03\x04\x05"));
        RegCloseKey(k);
    };
    expectValues();

    testing::internal::CaptureStderr();
    // A change to an unrelated key is enough to have the whole file written out again.
    ASSERT_EQ(setText("New", nullptr, "x"), ERROR_SUCCESS);
    testing::internal::GetCapturedStderr();
    std::string text = readAll(path_);
    for (const std::string& line : kept) EXPECT_NE(text.find(line + "\n"), std::string::npos) << line << "\n" << text;
    // Finding the lines is not enough: a comment must stay directly above its section, and an
    // unknown section must keep its own value below it.
    EXPECT_NE(text.find("; the bus library\n[HKEY_CLASSES_ROOT\\Lib]\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[HKEY_NOWHERE\\X]\n\"A\"=\"in an unknown root\"\n"), std::string::npos) << text;

    testing::internal::CaptureStderr();
    // Forgets the tree in memory, so the values that follow come from the file just written. Its
    // warning appears again and is captured to keep the output quiet.
    winapi_ReloadSettings();
    expectValues();
    EXPECT_EQ(getText(HKEY_CLASSES_ROOT, "New", nullptr), "x");
    testing::internal::GetCapturedStderr();
}

// Hex values continued over lines read the same before and after a rewrite, also where the
// rewrite brings lines together that were apart (inputs the fuzz target found).
TEST_F(RegistryFile, ContinuedValuesReadTheSameAfterARewrite) {
    struct Case {
        const char* what;
        const char* text;
        const char* bin;  // the value "Bin" of HKCR\A as bytes, or nullptr for none
    };
    // In the third case, A is left and entered again. A rewrite that joins its two parts puts "02"
    // right after the open continuation, and must not turn it into part of "Bin".
    const Case cases[] = {
        {"continued over lines", "[HKEY_CLASSES_ROOT\\A]\n\"Bin\"=hex:01,02,\\\n  03\n", "\x01\x02\x03"},
        {"continued over a blank line", "[HKEY_CLASSES_ROOT\\A]\n\"Bin\"=hex:01,02,\\\n\n  03\n", "\x01\x02\x03"},
        {"broken off by a section, the key going on later",
         "[HKEY_CLASSES_ROOT\\A]\n\"Bin\"=hex:01,\\\n[HKEY_CLASSES_ROOT\\B]\n[HKEY_CLASSES_ROOT\\A]\n  02\n", nullptr},
        {"broken off by a comment", "[HKEY_CLASSES_ROOT\\A]\n\"Bin\"=hex:01,\\\n; note\n  02\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeAll(path_, std::string("REGEDIT4\n\n") + c.text);
        testing::internal::CaptureStderr();
        // The first pass reads the text as given and then causes a rewrite; the second reads what
        // that rewrite produced.
        for (int pass = 0; pass < 2; ++pass) {
            winapi_ReloadSettings();
            HKEY k = nullptr;
            ASSERT_EQ(RegOpenKeyA(HKEY_CLASSES_ROOT, "A", &k), ERROR_SUCCESS);
            BYTE data[8] = {};
            DWORD size = sizeof data;
            LONG r = RegQueryValueExA(k, "Bin", nullptr, nullptr, data, &size);
            RegCloseKey(k);
            if (c.bin) {
                EXPECT_EQ(r, ERROR_SUCCESS) << pass;
                EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), c.bin) << pass;
            } else {
                // A value whose continuation is broken off does not exist at all; it is not read
                // as the bytes it had so far.
                EXPECT_EQ(r, ERROR_FILE_NOT_FOUND) << pass << "\n" << readAll(path_);
            }
            // The text differs between passes because setting an equal value would not write the
            // file.
            ASSERT_EQ(setText("Other", nullptr, std::to_string(pass)), ERROR_SUCCESS);
        }
        testing::internal::GetCapturedStderr();
    }
}

// Values set directly on a root handle have no key path, so they need a section that names only
// the root. The empty value name is the default value.
TEST_F(RegistryFile, RootValuesPersist) {
    const BYTE hello[] = "world";
    ASSERT_EQ(RegSetValueExA(HKEY_CLASSES_ROOT, "Hello", 0, REG_SZ, hello, sizeof hello), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(HKEY_LOCAL_MACHINE, "", 0, REG_SZ, hello, sizeof hello), ERROR_SUCCESS);
    EXPECT_NE(readAll(path_).find("[HKEY_CLASSES_ROOT]\n\"Hello\"=\"world\"\n"), std::string::npos) << readAll(path_);
    winapi_ReloadSettings();
    EXPECT_EQ(getText(HKEY_CLASSES_ROOT, "", "Hello"), "world");
    EXPECT_EQ(getText(HKEY_LOCAL_MACHINE, "", ""), "world");
}

// ---- Names: one rule for the file and the calls ----------------------------------------------

std::string levels(int n) {
    // levels(3) gives "d\d\d": n names with n - 1 separators.
    std::string p;
    for (int i = 0; i < n; ++i) p += i ? "\\d" : "d";
    return p;
}

TEST_F(RegistryFile, KeyNamesFollowOneRuleInTheFileAndTheCalls) {
    struct Case {
        const char* what;
        std::string path;
        bool valid;
        bool throughCalls;  // a C string cannot carry a NUL
    };
    // The limits are tested in pairs: 255 characters and 512 levels pass, one more of either
    // fails. The NUL case needs an explicit length of 8, since a C string would end after the
    // backslash.
    const Case cases[] = {
        {"255 characters", std::string(255, 'k'), true, true},
        {"256 characters", std::string(256, 'k'), false, true},
        {"512 levels", levels(512), true, true},
        {"513 levels", levels(513), false, true},
        {"a control character", "Parent\\a\x01z", false, true},
        {"a tab", "Parent\\a\tz", false, true},
        {"DEL", "Parent\\a\x7fz", false, true},
        {"a NUL", std::string("Parent\\\0", 8), false, false},
        {"letters beyond ASCII", "Parent\\caf\xc3\xa9", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Through the calls.
        if (c.throughCalls) {
            // The calls and the file part use separate files, so a key created here cannot make
            // the second half pass.
            usePath(dir_ + "/calls.registry");
            HKEY k = nullptr;
            EXPECT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, c.path.c_str(), &k), c.valid ? ERROR_SUCCESS : ERROR_BADKEY);
            if (k) RegCloseKey(k);
            // Opening checks the name before looking it up: a bad name gives ERROR_BADKEY, not
            // "not found".
            EXPECT_EQ(RegOpenKeyA(HKEY_CLASSES_ROOT, c.path.c_str(), &k), c.valid ? ERROR_SUCCESS : ERROR_BADKEY);
            if (k) RegCloseKey(k);
            std::remove(path_.c_str());
        }
        // From the file: an invalid section is not read, is named, and is kept.
        usePath(dir_ + "/file.registry");
        std::string header = "[HKEY_CLASSES_ROOT\\" + c.path + "]";
        writeAll(path_, "REGEDIT4\n\n" + header + "\n\"v\"=\"1\"\n");
        testing::internal::CaptureStderr();
        HKEY k = nullptr;
        // This loads the file, and also asks for the parent of the refused names. It must not
        // exist, or the path was created up to the bad part.
        LONG opened = RegOpenKeyA(HKEY_CLASSES_ROOT, "Parent", &k);
        if (k) RegCloseKey(k);
        std::string err = testing::internal::GetCapturedStderr();
        // Skipped for the NUL case, where c_str() would cut the path and ask for a different key.
        if (c.throughCalls) {
            EXPECT_EQ(getText(HKEY_CLASSES_ROOT, c.path, "v"), c.valid ? "1" : "<no key>");
        }
        if (!c.valid) {
            EXPECT_EQ(opened, ERROR_FILE_NOT_FOUND) << "no part of a refused section is read";
            char name[16];
            // Covers the cases without "Parent": nothing at all was created under the root.
            EXPECT_EQ(RegEnumKeyA(HKEY_CLASSES_ROOT, 0, name, sizeof name), ERROR_NO_MORE_ITEMS);
            EXPECT_NE(err.find("1 line(s) not understood"), std::string::npos) << err;
            ASSERT_EQ(setText("Other", nullptr, "x"), ERROR_SUCCESS);
            // The refused header is written back with its value still directly below it.
            EXPECT_NE(readAll(path_).find(header + "\n\"v\"=\"1\"\n"), std::string::npos);
        } else {
            EXPECT_EQ(err, "");
        }
        std::remove(path_.c_str());
    }
    // The depth counts from the root, also below an open handle.
    usePath(dir_ + "/deep.registry");
    HKEY deep = nullptr;
    // 500 levels above plus 12 below make 512, which passes; 13 make 513 and are refused, though
    // 13 alone is far below the limit.
    ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, levels(500).c_str(), &deep), ERROR_SUCCESS);
    HKEY k = nullptr;
    EXPECT_EQ(RegCreateKeyA(deep, levels(12).c_str(), &k), ERROR_SUCCESS);
    RegCloseKey(k);
    EXPECT_EQ(RegCreateKeyA(deep, levels(13).c_str(), &k), ERROR_BADKEY);
    RegCloseKey(deep);
}

// Depth in the file costs neither stack nor memory out of proportion.
TEST_F(RegistryFile, DeepAndLongKeysInTheFileAreHandledInProportion) {
    struct Case {
        const char* what;
        std::string header;
    };
    std::string longest;
    // Both limits at once: 512 names of 255 characters, each with a backslash, make a path of
    // 131,072 characters that is still valid.
    for (int i = 0; i < 512; ++i) longest += "\\" + std::string(255, static_cast<char>('a' + i % 26));
    const Case cases[] = {
        {"400,000 levels", "[HKEY_CLASSES_ROOT\\" + levels(400000) + "]"},
        {"512 levels of 255 characters", "[HKEY_CLASSES_ROOT" + longest + "]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeAll(path_, "REGEDIT4\n\n" + c.header + "\n\"v\"=\"1\"\n");
        size_t before = readAll(path_).size();
        testing::internal::CaptureStderr();
        // Forces the setText below to read this file rather than work on an older tree.
        winapi_ReloadSettings();
        ASSERT_EQ(setText("Other", nullptr, "x"), ERROR_SUCCESS);
        testing::internal::GetCapturedStderr();
        std::string after = readAll(path_);
        EXPECT_NE(after.find(c.header + "\n"), std::string::npos);
        // The new key takes a few dozen bytes. Writing a section for each of the 512 ancestors
        // would add about 33 million characters, so this catches it at once.
        EXPECT_LT(after.size(), before + 100);
        winapi_ReloadSettings();  // and the tree goes away again without trouble
    }
}

// ---- Other writers, protections -----------------------------------------------------------------

TEST_F(RegistryFile, AnotherWritersChangeIsSeenWhenStatLooksTheSame) {
    ASSERT_EQ(setText("Shared", "v", "aaaa"), ERROR_SUCCESS);
    ASSERT_EQ(getText(HKEY_CLASSES_ROOT, "Shared", "v"), "aaaa");
    // Another writer changes the file in place: same inode and size, and its time put back.
    auto rewriteInPlace = [&](const std::string& from, const std::string& to) {
        struct stat st {};
        ASSERT_EQ(stat(path_.c_str(), &st), 0);
        std::string text = readAll(path_);
        size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, from.size(), to);
        writeAll(path_, text);
        // Restores the access and modification times. The system still updates the change time,
        // which cannot be set this way.
        timespec times[2] = {st.st_atim, st.st_mtim};
        ASSERT_EQ(utimensat(AT_FDCWD, path_.c_str(), times, 0), 0);
        struct stat now {};
        ASSERT_EQ(stat(path_.c_str(), &now), 0);
        // These checks guard the setup: if the inode or size had changed, the test would pass
        // without showing anything.
        ASSERT_EQ(now.st_ino, st.st_ino);
        ASSERT_EQ(now.st_size, st.st_size);
    };
    rewriteInPlace("aaaa", "bbbb");
    EXPECT_EQ(getText(HKEY_CLASSES_ROOT, "Shared", "v"), "bbbb") << "a read sees it";
    rewriteInPlace("bbbb", "cccc");
    // The change must start from the file as it is now. Working from the tree in memory would
    // write "bbbb" back over the other writer's "cccc".
    ASSERT_EQ(setText("Mine", nullptr, "x"), ERROR_SUCCESS);
    EXPECT_NE(readAll(path_).find("\"v\"=\"cccc\""), std::string::npos) << "a change keeps it";
}

TEST_F(RegistryFile, ARewriteKeepsTheModeAndFollowsSymbolicLinks) {
    for (mode_t mode : {0600, 0640, 0444, 0664}) {
        SCOPED_TRACE(mode);
        writeAll(path_, kGoodFile);
        // Set with chmod because the mode of a newly created file is narrowed by the umask.
        chmod(path_.c_str(), mode);
        winapi_ReloadSettings();
        ASSERT_EQ(setText("New", nullptr, std::to_string(mode)), ERROR_SUCCESS);  // the owner (root) may
        struct stat st {};
        ASSERT_EQ(stat(path_.c_str(), &st), 0);
        // The mask leaves out the file type and compares the permission bits together with set-id
        // and sticky.
        EXPECT_EQ(st.st_mode & 07777, mode);
        std::remove(path_.c_str());
    }
    ASSERT_EQ(mkdir((dir_ + "/real").c_str(), 0755), 0);
    for (bool targetExists : {true, false}) {
        SCOPED_TRACE(targetExists ? "a link to a file" : "a link to no file yet");
        std::string target = dir_ + "/real/" + (targetExists ? "a.registry" : "b.registry");
        if (targetExists) writeAll(target, kGoodFile);
        std::remove(path_.c_str());
        // The target is relative, so it counts from the folder of the link and not from the
        // working directory.
        ASSERT_EQ(symlink(targetExists ? "real/a.registry" : "real/b.registry", path_.c_str()), 0);
        winapi_ReloadSettings();
        ASSERT_EQ(setText("New", nullptr, "linked"), ERROR_SUCCESS);
        struct stat st {};
        // lstat looks at the link itself; stat would follow it and could not tell whether a plain
        // file had taken its place.
        ASSERT_EQ(lstat(path_.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
        EXPECT_NE(readAll(target).find("@=\"linked\""), std::string::npos) << readAll(target);
        // The second round finds two files because a.registry from the first is still there. One
        // more would be a leftover.
        EXPECT_EQ(entries(dir_ + "/real").size(), targetExists ? 1u : 2u) << "no temporary file is left";
    }
}

// ---- Batches ---------------------------------------------------------------------------------------

TEST_F(RegistryFile, ABatchRewritesTheFileOnce) {
    // The counter runs on across tests, so only differences from this start are compared.
    DWORD before = winapi_RegistryRewrites();
    ASSERT_EQ(winapi_RegBeginBatch(), ERROR_SUCCESS);
    ASSERT_EQ(winapi_RegBeginBatch(), ERROR_SUCCESS);  // batches nest
    for (int i = 0; i < 40; ++i) ASSERT_EQ(setText("Batch\\K" + std::to_string(i), nullptr, "v"), ERROR_SUCCESS);
    // Ends the inner batch only. The outer one is still open, so the changes exist in memory but
    // not in the file.
    EXPECT_EQ(winapi_RegEndBatch(), ERROR_SUCCESS);
    EXPECT_EQ(getText(HKEY_CLASSES_ROOT, "Batch\\K7", nullptr), "v") << "seen inside the batch";
    EXPECT_EQ(readAll(path_), "") << "not written before the outermost end";
    // The batch holds the lock that other processes wait for (the folder's, while there is no file).
    std::string probe = "flock -n -E 42 '" + dir_ + "' true";
    int status = std::system(probe.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 42);
    EXPECT_EQ(winapi_RegEndBatch(), ERROR_SUCCESS);
    // Forty changes in two nested batches come to a single rewrite.
    EXPECT_EQ(winapi_RegistryRewrites() - before, 1u);
    EXPECT_EQ(winapi_RegEndBatch(), ERROR_INVALID_PARAMETER) << "an end without a begin";
    winapi_ReloadSettings();
    EXPECT_EQ(getText(HKEY_CLASSES_ROOT, "Batch\\K39", nullptr), "v");
    // Nothing changed: nothing written.
    ASSERT_EQ(winapi_RegBeginBatch(), ERROR_SUCCESS);
    // The key already holds "v", so this leaves the batch without a change and the count stays at
    // 1.
    EXPECT_EQ(setText("Batch\\K1", nullptr, "v"), ERROR_SUCCESS);
    EXPECT_EQ(winapi_RegEndBatch(), ERROR_SUCCESS);
    EXPECT_EQ(winapi_RegistryRewrites() - before, 1u);
}

TEST_F(RegistryFile, AFailedBatchFailsEveryChangeAndIsForgotten) {
    // The file cannot be had: the batch fails from its start, with one line said.
    usePath(dir_ + "/no/such/folder/x.registry");
    testing::internal::CaptureStderr();
    // A batch that fails to begin is still open: the changes in it return the same error, and it
    // needs its matching end.
    EXPECT_EQ(winapi_RegBeginBatch(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(setText("A", nullptr, "1"), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(setText("B", nullptr, "2"), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(winapi_RegEndBatch(), ERROR_PATH_NOT_FOUND);
    // Four calls fail for one reason, and it is said once.
    EXPECT_EQ(lineCount(testing::internal::GetCapturedStderr()), 1);

    // The file cannot be written at the end: nothing of the batch stays.
    usePath(dir_ + "/test.registry");
    writeAll(path_, kGoodFile);
    // The changes succeed in memory, so the size limit is first met when the outermost end writes
    // the file.
    Outcome out = inChild(
        [] {
            if (LONG r = winapi_RegBeginBatch()) return r;
            for (int i = 0; i < 20; ++i)
                if (LONG r = setText("Batch\\K" + std::to_string(i), nullptr, std::string(20, 'v'))) return r;
            // The result is kept before the lookup, which then checks that the tree no longer
            // holds the batch's keys. 9999 reports that one was still there.
            LONG r = winapi_RegEndBatch();
            return getText(HKEY_CLASSES_ROOT, "Batch\\K1", nullptr) == "<no key>" ? r : 9999;
        },
        kSelf, 64);
    EXPECT_EQ(out.result, ERROR_DISK_FULL);
    EXPECT_EQ(readAll(path_), kGoodFile);
    EXPECT_EQ(lineCount(out.err), 1) << out.err;
}

}  // namespace
