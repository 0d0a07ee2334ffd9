// The registry's file store: persistent roots kept in a text file.
//
// The file (COM_REGISTRY, default com.registry in the program's folder) is read on first use and
// again whenever it has changed. Every change is made under a lock on the file: the file
// is read again, the change applied, and the file rewritten whole through a temporary file and a
// rename, so readers never see a half-written file and no process overwrites another's change.
// A batch (winapi_RegBeginBatch) holds the lock across many changes and writes the file once.
// A file that exists but cannot be read is never rewritten.
#include "internal.h"
#include "registry_file.h"
#include "registry_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace winapi_detail {

std::recursive_mutex g_mutex;
bool g_dirty = false;

namespace {

// What stat says of the file; a change of any of these means it must be read again.
struct FileId {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    mode_t mode = 0;
    timespec mtime{};
    timespec ctime{};
    bool operator==(const FileId& o) const {
        return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size && mode == o.mode &&
               mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
               ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

FileId idOf(const struct stat& st) {
    FileId id;
    id.exists = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.size = st.st_size;
    id.mode = st.st_mode;
    id.mtime = st.st_mtim;
    id.ctime = st.st_ctim;
    return id;
}

FileId fileId(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return {};
    return idOf(st);
}

enum class FileState { Absent, Readable, Unreadable };

bool g_loaded = false;
std::string g_path;  // COM_REGISTRY as given
FileId g_fileId;     // of the file as last read or written
FileState g_state = FileState::Absent;
std::string g_text;      // its bytes, while Readable
timespec g_checkedAt{};  // when g_text was last known to be the file's content
RegDocument g_doc;

}  // namespace

Key* const g_roots = g_doc.roots;

namespace {

// Changes: nesting depth, the first failure, whether anything changed, and the lock.
int g_depth = 0;
LONG g_changeError = ERROR_SUCCESS;
std::string g_target;  // the file actually written (symbolic links followed)
int g_lockFd = -1;
DWORD g_lockWaitMs = 5000;
DWORD g_rewrites = 0;
thread_local int t_batches = 0;

std::string registryPath() {
    const char* env = std::getenv("COM_REGISTRY");
    if (env && *env) return env;
    return std::string(winapi_ProgramFolder()) + "/com.registry";
}

timespec realNow() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

const char* describe(int err) { return err < 0 ? "not a regular file" : std::strerror(err); }

// The Windows error for a failed file operation.
LONG errorOf(int err, LONG fallback) {
    switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG: return ERROR_PATH_NOT_FOUND;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    case ENOMEM: return ERROR_OUTOFMEMORY;
    default: return fallback;
    }
}

// Reads the whole file; 0, an errno value, or -1 for something that is not a regular file.
int readWhole(const std::string& path, std::string* text, FileId* id) {
    text->clear();
    *id = {};
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        int e = errno;
        *id = fileId(path);  // unchanged, it needs no second try
        return e;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        int e = errno;
        close(fd);
        return e;
    }
    *id = idOf(st);
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        return S_ISDIR(st.st_mode) ? EISDIR : -1;
    }
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int e = errno;
            close(fd);
            text->clear();
            return e;
        }
        if (n == 0) break;
        text->append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return 0;
}

void report(const char* format, ...) __attribute__((format(printf, 1, 2)));
void report(const char* format, ...) {
    char buf[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    std::fprintf(stderr, "winapi: %s\n", buf);
}

// Takes what was read as the registry's content. `quiet`: the caller reports a failure to read
// (a change reports it as its own failure; for a change a missing file is no news).
void adopt(int err, std::string&& text, const FileId& id, timespec readAt, bool quiet) {
    g_doc.clear();
    g_loaded = true;
    g_fileId = id;
    g_text.clear();
    if (err == ENOENT) {
        g_state = FileState::Absent;
        if (!quiet) report("cannot read registry file %s: %s", g_path.c_str(), describe(err));
        return;
    }
    if (err) {
        g_state = FileState::Unreadable;
        if (!quiet) report("cannot read registry file %s: %s", g_path.c_str(), describe(err));
        return;
    }
    g_state = FileState::Readable;
    g_text = std::move(text);
    g_checkedAt = readAt;
    winapi_detail::ParseReport problems;
    winapi_detail::parseRegistry(g_text, &g_doc, &problems);
    if (problems.problems)
        report("registry file %s: %d line(s) not understood, kept as they are; the first, line %d: %s", g_path.c_str(),
               problems.problems, problems.firstLine, problems.firstWhat);
}

void load(bool quiet) {
    timespec at = realNow();
    std::string text;
    FileId id;
    int err = readWhole(g_path, &text, &id);
    adopt(err, std::move(text), id, at, quiet);
}

// Times in the file system are coarse: a file changed within the same tick as the version read
// can look the same to stat. Until its time is safely in the past, the content is compared too.
bool racy() {
    constexpr time_t kMarginSeconds = 2;
    return g_fileId.mtime.tv_sec + kMarginSeconds >= g_checkedAt.tv_sec;
}

}  // namespace

// Before a read: loads the file on first use and whenever it has changed since.
void ensureLoaded() {
    if (g_depth > 0) return;  // a change in progress holds the lock: memory is the truth
    if (!g_loaded) {
        g_path = registryPath();
        load(false);
        return;
    }
    FileId now = fileId(g_path);
    if (!(now == g_fileId)) {
        load(false);
        return;
    }
    if (g_state != FileState::Readable || !racy()) return;
    timespec at = realNow();
    std::string text;
    FileId id;
    int err = readWhole(g_path, &text, &id);
    if (err || text != g_text)
        adopt(err, std::move(text), id, at, false);
    else
        g_checkedAt = at;
}

namespace {

// The file a change writes: the registry path with symbolic links followed (the link stays).
int resolveTarget(const std::string& path, std::string* target) {
    std::string p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *target = p;
            return 0;
        }
        char buf[PATH_MAX];
        ssize_t n = readlink(p.c_str(), buf, sizeof buf - 1);
        if (n < 0) return errno;
        std::string link(buf, static_cast<size_t>(n));
        p = link[0] == '/' ? link : folderOf(p) + "/" + link;
    }
    return ELOOP;
}

// Serialises changes between processes: held from reading the current file to renaming the new
// one into place. The lock is on the file itself (the one at the path once locked: a rename may
// have put another in its place meanwhile), or on its folder while there is no file to lock yet.
// Anyone who can read the file can take it, so the wait is bounded.
LONG lockFile() {
    std::string folder = folderOf(g_target);
    auto start = std::chrono::steady_clock::now();
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        int fd = open(g_target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        bool missing = fd < 0 && errno == ENOENT;
        bool onFile = fd >= 0;
        if (!onFile) {
            // No file yet, or one that cannot be opened (reading it will say why).
            fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0) {
                int e = errno;
                report("cannot change registry file %s: its folder %s: %s", g_path.c_str(), folder.c_str(),
                       describe(e));
                return errorOf(e, ERROR_CANTWRITE);
            }
        }
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            struct stat held {
            }, now{};
            bool current = onFile ? fstat(fd, &held) == 0 && stat(g_target.c_str(), &now) == 0 &&
                                        held.st_dev == now.st_dev && held.st_ino == now.st_ino
                                  : !missing || lstat(g_target.c_str(), &now) != 0;
            if (current) {
                g_lockFd = fd;
                return ERROR_SUCCESS;
            }
            close(fd);  // replaced or created meanwhile: lock that one
            continue;
        }
        int e = errno;
        close(fd);
        if (e == EINTR) continue;
        if (e != EWOULDBLOCK) {
            report("cannot lock registry file %s: %s", g_path.c_str(), describe(e));
            return errorOf(e, ERROR_CANTWRITE);
        }
        auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (waited.count() >= g_lockWaitMs) {
            report("cannot change registry file %s: another process has held its lock for %u ms", g_path.c_str(),
                   static_cast<unsigned>(waited.count()));
            return ERROR_TIMEOUT;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

void unlock() {
    if (g_lockFd >= 0) close(g_lockFd);  // closing releases the lock
    g_lockFd = -1;
}

// Under the lock: reads the file again, so a change applies to what is there now.
LONG refreshForChange() {
    if (!g_loaded) g_path = registryPath();
    timespec at = realNow();
    std::string text;
    FileId id;
    int err = readWhole(g_path, &text, &id);
    if (g_loaded && err == 0 && g_state == FileState::Readable && text == g_text) {
        g_fileId = id;
        g_checkedAt = at;
    } else {
        adopt(err, std::move(text), id, at, true);
    }
    if (g_state == FileState::Unreadable) {
        report("cannot change registry file %s: it cannot be read: %s", g_path.c_str(), describe(err));
        return err == EACCES || err == EPERM ? ERROR_ACCESS_DENIED : ERROR_CANTREAD;
    }
    return ERROR_SUCCESS;
}

// Writes the whole registry through a temporary file beside the target and a rename.
LONG save() {
    std::string data = winapi_detail::writeRegistry(g_doc);
    const std::string& target = g_target;
    struct stat old {};
    bool exists = stat(target.c_str(), &old) == 0;
    auto fail = [&](const char* what, int e, int fd, const std::string& tmp) {
        if (fd >= 0) close(fd);
        if (!tmp.empty()) unlink(tmp.c_str());
        report("cannot write registry file %s%s: %s", g_path.c_str(), what, describe(e));
        return errorOf(e, ERROR_CANTWRITE);
    };
    // A file its owner has made read-only stays as it is.
    if (exists && access(target.c_str(), W_OK) != 0) return fail("", errno, -1, "");
    std::string tmp = target + ".tmp." + std::to_string(getpid());
    unlink(tmp.c_str());  // left by a process of the same number that died
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return fail(" (temporary file)", errno, -1, "");
    if (exists) {
        // Keep the owner where allowed (as the owner's group, or anyone as root), and the mode.
        if (fchown(fd, old.st_uid, old.st_gid) != 0) {
            [[maybe_unused]] int sameGroup = fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        }
        if (fchmod(fd, old.st_mode & 07777) != 0) return fail("", errno, fd, tmp);
    }
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail("", n < 0 ? errno : ENOSPC, fd, tmp);
        done += static_cast<size_t>(n);
    }
    if (fsync(fd) != 0) return fail("", errno, fd, tmp);
    if (close(fd) != 0) return fail("", errno, -1, tmp);
    timespec at = realNow();
    if (rename(tmp.c_str(), target.c_str()) != 0) return fail("", errno, -1, tmp);
    int folder = open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);  // the rename itself is durable
        close(folder);
    }
    g_text = std::move(data);
    g_state = FileState::Readable;
    g_fileId = fileId(g_path);
    g_checkedAt = at;
    ++g_rewrites;
    return ERROR_SUCCESS;
}

}  // namespace

// A change: the outermost one takes the lock and reads the file again; its end writes the file
// once if anything changed. A change that cannot be written is forgotten, so memory never holds
// what the file does not.
LONG beginChange() {
    if (g_depth++ > 0) return g_changeError;
    g_dirty = false;
    if (!g_loaded) g_path = registryPath();
    LONG err = ERROR_SUCCESS;
    if (int e = resolveTarget(g_path, &g_target)) {
        report("cannot change registry file %s: %s", g_path.c_str(), describe(e));
        err = errorOf(e, ERROR_CANTWRITE);
    }
    if (!err) err = lockFile();
    if (!err) err = refreshForChange();
    g_changeError = err;
    return err;
}

LONG endChange() {
    if (--g_depth > 0) return g_changeError;
    LONG err = g_changeError;
    if (!err && g_dirty) err = save();
    if (err && g_dirty) {
        g_loaded = false;
        g_doc.clear();
    }
    unlock();
    g_dirty = false;
    g_changeError = ERROR_SUCCESS;
    return err;
}

void reloadRegistry() {
    std::lock_guard lock(g_mutex);
    if (g_depth > 0) return;  // a batch is open: it keeps what it has read
    g_loaded = false;
    g_doc.clear();
}

}  // namespace winapi_detail

using winapi_detail::beginChange;
using winapi_detail::endChange;
using winapi_detail::g_lockWaitMs;
using winapi_detail::g_mutex;
using winapi_detail::g_rewrites;
using winapi_detail::t_batches;

extern "C" {

LONG winapi_RegBeginBatch(void) {
    g_mutex.lock();
    ++t_batches;
    return beginChange();
}

LONG winapi_RegEndBatch(void) {
    if (t_batches == 0) return ERROR_INVALID_PARAMETER;
    --t_batches;
    LONG err = endChange();
    g_mutex.unlock();
    return err;
}

void winapi_SetRegistryLockTimeout(DWORD milliseconds) {
    std::lock_guard lock(g_mutex);
    g_lockWaitMs = milliseconds ? milliseconds : 5000;
}

DWORD winapi_RegistryRewrites(void) {
    std::lock_guard lock(g_mutex);
    return g_rewrites;
}

}  // extern "C"
