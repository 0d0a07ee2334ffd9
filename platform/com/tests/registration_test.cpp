// Registration and the registry file: one registration rewrites the file once, and regsvr says
// which file failed and why, with the registry's own cause as its HRESULT.
#include "RegistryFolder.h"

#include <com/com.h>
#include <com/server.h>
#include <winapi/winapi.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

constexpr uid_t kNobody = 65534;
// Stands for keeping the current user; regsvr() then skips the switch.
constexpr uid_t kSelf = static_cast<uid_t>(-1);
// The child exits with this before starting regsvr, so a case that cannot run is not mistaken for
// a failed one.
constexpr int kSkipped = 77;

std::string bin(const char* name) { return std::string(winapi_ProgramFolder()) + "/" + name; }

// A path that cannot be opened gives an empty string, so comparing before and after also works
// where there is no file.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Fixture that runs the real regsvr in a child process, so the user and the file size limit change
// there and not in the test itself.
class Registration : public RegistryFolder {
public:  // the cases of a table set up through it
    Registration() : RegistryFolder("com_registration_", "com.registry") {}

    // Runs regsvr on the test server (as `uid`, with a file size limit when given); its exit code,
    // output in `output_`.
    int regsvr(uid_t uid, rlim_t fileSizeLimit) {
        int out[2];
        if (pipe(out) != 0) return -1;
        std::string program = bin("regsvr"), server = bin("libcomtest_server.so");
        pid_t pid = fork();
        if (pid == 0) {
            // Standard output and error share one pipe, so output_ holds both in the order they
            // were written.
            dup2(out[1], 1);
            dup2(out[1], 2);
            close(out[0]);
            // The group goes first, because after setuid the process may no longer have the right
            // to change it.
            if (uid != kSelf && (setgid(uid) != 0 || setuid(uid) != 0)) _exit(kSkipped);
            // Checked after the switch, so it answers for the other user, who may be unable to
            // reach the build folder.
            if (access(program.c_str(), X_OK) != 0 || access(server.c_str(), R_OK) != 0) _exit(kSkipped);
            if (fileSizeLimit) {
                // Without this a write past the limit would kill the process. Ignored signals stay
                // ignored across execl, so regsvr gets a write error instead.
                std::signal(SIGXFSZ, SIG_IGN);
                rlimit lim{fileSizeLimit, fileSizeLimit};
                setrlimit(RLIMIT_FSIZE, &lim);
            }
            execl(program.c_str(), program.c_str(), server.c_str(), static_cast<char*>(nullptr));
            // Reached only if execl fails. _exit avoids flushing stdio buffers copied from the
            // parent and running its exit handlers.
            _exit(126);
        }
        // While the parent holds this write end open, the read loop below never sees the end of
        // the output.
        close(out[1]);
        output_.clear();
        char buf[512];
        // The pipe is drained before waitpid; waiting first could hang both sides once the child
        // fills it.
        for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) output_.append(buf, static_cast<size_t>(n));
        close(out[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        // A child ended by a signal has no exit code and is reported as -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string output_;
};

TEST_F(Registration, OneRegistrationRewritesTheFileOnce) {
    void* server = dlopen(bin("libcomtest_server.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(server, nullptr) << dlerror();
    auto reg = reinterpret_cast<PFN_DllRegisterServer>(dlsym(server, "DllRegisterServer"));
    auto unreg = reinterpret_cast<PFN_DllUnregisterServer>(dlsym(server, "DllUnregisterServer"));
    ASSERT_TRUE(reg && unreg);

    // Held across the server's entry point, as regsvr does.
    for (PFN_DllRegisterServer entry : {reg, unreg}) {
        // The counter keeps running, so the tests compare differences.
        DWORD before = winapi_RegistryRewrites();
        com::RegistrationBatch batch;
        // entry() runs as the argument, while batch is already open; Finish then gets its HRESULT.
        // The one rewrite is counted only after Finish.
        EXPECT_EQ(batch.Finish(entry()), S_OK);
        EXPECT_EQ(winapi_RegistryRewrites() - before, 1u);
    }
    // Called on its own, the server's entry point is one rewrite too.
    for (PFN_DllRegisterServer entry : {reg, unreg, reg}) {
        DWORD before = winapi_RegistryRewrites();
        EXPECT_EQ(entry(), S_OK);
        EXPECT_EQ(winapi_RegistryRewrites() - before, 1u);
    }
    EXPECT_NE(readAll(path_).find("[HKEY_CLASSES_ROOT\\ComTest.Calc\\CLSID]"), std::string::npos);
    dlclose(server);
}

TEST_F(Registration, RegsvrSaysWhichFileFailedAndWhy) {
    struct Case {
        const char* what;
        std::function<void(Registration&)> setUp;
        uid_t uid;
        rlim_t fileSizeLimit;
        const char* hresult;
        const char* cause;
    };
    // The expected codes are Win32 errors in HRESULT form: 0x80070003 carries error 3, path not
    // found, and 0x80070005 carries 5, access denied. The causes are the system's own error texts.
    // The full disk is imitated by a limit of 64 bytes per file.
    const Case cases[] = {
        {"a missing folder", [](Registration& r) { r.usePath(r.dir_ + "/missing/com.registry"); }, kSelf, 0,
         "0x80070003", "No such file or directory"},
        {"a directory", [](Registration& r) { mkdir(r.path_.c_str(), 0755); }, kSelf, 0, "0x800703F4",
         "Is a directory"},
        {"a file this user cannot read",
         [](Registration& r) {
             std::ofstream(r.path_) << "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\Kept]\n@=\"1\"\n";
             // Only the owner may read the file, so the other user fails at loading it.
             chmod(r.path_.c_str(), 0600);
         },
         kNobody, 0, "0x80070005", "Permission denied"},
        {"a folder this user cannot write",
         [](Registration& r) {
             std::ofstream(r.path_) << "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\Kept]\n@=\"1\"\n";
             // The file is open to everyone, so the refusal can come only from the folder, where
             // the other user may not create or replace entries.
             chmod(r.path_.c_str(), 0666);
             chmod(r.dir_.c_str(), 0755);
         },
         kNobody, 0, "0x80070005", "Permission denied"},
        {"a full disk", [](Registration& r) { std::ofstream(r.path_) << "REGEDIT4\n"; }, kSelf, 64, "0x80070070",
         "File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        c.setUp(*this);
        // Taken after the setup, so it holds the seeded text that a failed registration must leave
        // alone.
        std::string before = readAll(path_);
        int code = regsvr(c.uid, c.fileSizeLimit);
        if (code == kSkipped) {
            std::printf("skipped (the other user cannot reach the build): %s\n", c.what);
            continue;
        }
        EXPECT_EQ(code, 1) << output_;
        EXPECT_NE(output_.find(path_), std::string::npos) << output_;
        // The added newline requires the cause to end its line.
        EXPECT_NE(output_.find(std::string(c.cause) + "\n"), std::string::npos) << output_;
        EXPECT_NE(output_.find(std::string("failed with HRESULT ") + c.hresult), std::string::npos) << output_;
        EXPECT_EQ(output_.find("succeeded"), std::string::npos) << output_;
        EXPECT_EQ(readAll(path_), before) << "the file stays byte for byte";
    }
}

}  // namespace
