// open, ioctl and close in front of the C library's: a file opened while a host is active is
// recognised by its device and inode as one of the host's device files and then served by the
// double's drivers; everything else goes straight to the C library.
#include "driver.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <tuple>
#include <utility>

namespace kerneldouble {

namespace {

using OpenFn = int (*)(const char*, int, ...);
using OpenatFn = int (*)(int, const char*, int, ...);
using CloseFn = int (*)(int);
using IoctlFn = int (*)(int, unsigned long, ...);

// Looks past this library for the definition that comes next in the search order. A plain call by
// name would land in the wrapper below and recurse.
template <typename Fn>
Fn Next(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// Code in here closes descriptors through this pointer and not through close(), which takes the
// files mutex and looks for a driver record.
CloseFn RealClose() {
    static const CloseFn f = Next<CloseFn>("close");
    return f;
}

// The mode argument of an open that creates a file.
mode_t ModeArg(int flags, va_list ap) {
    // O_TMPFILE shares a bit with O_DIRECTORY, so the whole mask is compared: an open with just
    // O_DIRECTORY must not count as creating a file. Without a creating flag the caller passes no
    // mode, and reading one from the argument list would be undefined.
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(ap, mode_t) : 0;
}

// Written under the files mutex but read without it as a quick test, so calls made while no host
// is active skip the lock.
std::atomic<Host*> g_host{nullptr};
// Never destroyed: descriptors are still closed while the process ends.
struct Files {
    // Also guards the host's device maps and the drivers' state, and is not recursive: the driver
    // functions run with it held and must not take it again.
    std::mutex mutex;
    // A map keeps its nodes in place, which matters because a port remembers its holder by the
    // address of the OpenFile in here.
    std::map<int, OpenFile> open;  // by descriptor
};
Files& G() {
    static Files* files = new Files;
    return *files;
}

std::uint64_t Dev(const struct stat& st) { return static_cast<std::uint64_t>(st.st_dev); }
std::uint64_t Ino(const struct stat& st) { return static_cast<std::uint64_t>(st.st_ino); }

// Takes a descriptor that the C library just opened: a device file of the host is recorded (or
// refused as its device says); anything else is left alone.
int Adopt(int fd) {
    // A failed open goes back with the C library's errno untouched.
    if (fd < 0 || !g_host.load()) return fd;
    struct stat st {};
    if (fstat(fd, &st) != 0) return fd;
    std::lock_guard lock(G().mutex);
    // Read again under the lock, since the host may have been switched off after the first test.
    Host* h = g_host.load();
    G().open.erase(fd);  // a stale record of a descriptor closed behind our back
    if (!h) return fd;
    OpenFile f;
    int error = 0;
    // Comparing device and inode instead of the path also recognises relative paths, symbolic
    // links and files opened through openat.
    if (Parport* p = Driver::FindParport(*h, Dev(st), Ino(st))) {
        // A refused open is not counted in the device's opens.
        if (!(error = Driver::OpenError(*p))) {
            Driver::Opened(*p);
            f.parport = p;
        }
    } else if (Adapter* a = Driver::FindAdapter(*h, Dev(st), Ino(st))) {
        if (!(error = Driver::OpenError(*a))) {
            Driver::Opened(*a);
            f.adapter = a;
        }
    } else {
        return fd;
    }
    if (error) {
        // The mutex is held here, so the wrapper close() would deadlock. errno is set afterwards
        // because closing may change it.
        RealClose()(fd);
        errno = error;
        return -1;
    }
    // Two opens of one device get separate records, and so compete for the port as two programs
    // would.
    G().open.emplace(fd, f);
    return fd;
}

}  // namespace

Host* ActiveHost() { return g_host.load(); }

void SetActiveHost(Host* h) {
    std::lock_guard lock(G().mutex);
    // Files still open on the old host's devices become plain files.
    for (auto& [fd, f] : G().open) {
        // Reaches into the old host's devices to give up their claims, so that host must still be
        // alive. The descriptors themselves stay open.
        if (f.parport) Driver::PpdevClose(f);
        if (f.adapter) Driver::I2cClose(f);
    }
    G().open.clear();
    g_host.store(h);
}

// Call with the files mutex held: the map may be changed by addParport.
Parport* Driver::FindParport(Host& h, std::uint64_t dev, std::uint64_t ino) {
    for (auto& [n, p] : h.parports_)
        if (p->dev_ == dev && p->ino_ == ino) return p.get();
    return nullptr;
}

Adapter* Driver::FindAdapter(Host& h, std::uint64_t dev, std::uint64_t ino) {
    for (auto& [n, a] : h.adapters_)
        if (a->dev_ == dev && a->ino_ == ino) return a.get();
    return nullptr;
}

// ---- Host ---------------------------------------------------------------------------------------

namespace {

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    // The proc and sys folders of a device do not exist yet when its first file is written.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// The device and inode that tell a file of ours.
std::pair<std::uint64_t, std::uint64_t> Identify(const std::string& path) {
    struct stat st {};
    // The file was written just before, so a failure means the root is unusable and no test result
    // would mean anything.
    if (stat(path.c_str(), &st) != 0) std::abort();
    return {Dev(st), Ino(st)};
}

}  // namespace

Host::Host(const std::filesystem::path& root) : root_(root) {
    // Deletes whatever is at the root, so pass a folder that nothing else uses, such as one from
    // UniqueRoot.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "dev");
    std::filesystem::create_directories(root_ / "sys/class/i2c-dev");
    setenv("PLATFORM_HARDWARE", "host", 1);
    setenv("PARPORT2K_ROOT", root_.c_str(), 1);
    setenv("SMBUS_ROOT", root_.c_str(), 1);
    SetActiveHost(this);
}

Host::~Host() {
    // Must come before the members are destroyed: detaching the open files still touches the ports
    // and adapters.
    if (ActiveHost() == this) SetActiveHost(nullptr);
    unsetenv("PLATFORM_HARDWARE");
    unsetenv("PARPORT2K_ROOT");
    unsetenv("SMBUS_ROOT");
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::unique_ptr<Host> Host::Standard(const std::filesystem::path& root) {
    // Created first because adding devices writes files below its root.
    auto h = std::make_unique<Host>(root);
    hwsim::Machine& m = hwsim::machine();
    h->addParport(0, m.port(0));
    h->addParport(1, m.port(1));
    h->addAdapter(0, "i915 gmbus dpb", nullptr);
    char name[64];
    std::snprintf(name, sizeof name, "SMBus I801 adapter at %04x", static_cast<unsigned>(m.smbus().base()));
    h->addAdapter(3, name, &m.smbus());
    return h;
}

// The port must outlive this host, which keeps a pointer to it. For a base of 378h the base-addr
// file reads 888, a tab and 1912, in decimal.
Parport& Host::addParport(int number, hwsim::Port& port) {
    auto p = std::make_unique<Parport>();
    p->number_ = number;
    p->port_ = &port;
    const std::string name = "parport" + std::to_string(number);
    p->device_ = (root_ / "dev" / name).string();
    WriteFile(p->device_, "");
    // base and the extended-mode base, as the kernel lists them
    WriteFile(root_ / "proc/sys/dev/parport" / name / "base-addr",
              std::to_string(port.base()) + "\t" + std::to_string(port.base() + 0x400) + "\n");
    // Starts the driver's copy from the register, so PPRCONTROL before a first PPWCONTROL gives
    // the lines as they stood when the port was added.
    p->control_ = static_cast<std::uint8_t>(port.in(2) & 0x0F);
    // Needs the device file to exist, so it follows WriteFile.
    std::tie(p->dev_, p->ino_) = Identify(p->device_);
    Parport& out = *p;
    // The finished port enters the map last and under the lock, so an open in another thread
    // cannot match a half-filled one. The reference taken above stays good, as moving the pointer
    // does not move the port.
    std::lock_guard lock(G().mutex);
    parports_[number] = std::move(p);
    return out;
}

Adapter& Host::addAdapter(int number, const std::string& name, hwsim::SmbusController* controller) {
    auto a = std::make_unique<Adapter>();
    a->number_ = number;
    a->controller_ = controller;
    a->device_ = (root_ / "dev" / ("i2c-" + std::to_string(number))).string();
    a->sysfs_ = root_ / "sys/bus/i2c";
    WriteFile(a->device_, "");
    WriteFile(root_ / "sys/class/i2c-dev" / ("i2c-" + std::to_string(number)) / "name", name + "\n");
    std::tie(a->dev_, a->ino_) = Identify(a->device_);
    Adapter& out = *a;
    std::lock_guard lock(G().mutex);
    adapters_[number] = std::move(a);
    return out;
}

namespace {

std::string ClientName(int adapter, std::uint8_t address7) {
    char name[32];
    // Adapter 3 with address 2Dh gives "3-002d".
    std::snprintf(name, sizeof name, "%d-%04x", adapter, address7);
    return name;
}

}  // namespace

void Adapter::bindDriver(std::uint8_t address7, const std::string& driver) {
    const std::filesystem::path client = sysfs_ / "devices" / ClientName(number_, address7);
    std::filesystem::create_directories(client);
    std::filesystem::create_directories(sysfs_ / "drivers" / driver);
    std::error_code ignored;
    // An existing link would make the creation below fail, so binding again replaces the driver.
    std::filesystem::remove(client / "driver", ignored);
    // The target is relative to the client's folder: from devices/3-002d two steps up is
    // sys/bus/i2c, then drivers and the driver's name.
    std::filesystem::create_directory_symlink("../../drivers/" + driver, client / "driver");
    std::lock_guard lock(G().mutex);
    drivers_[address7] = driver;
}

void Adapter::unbindDriver(std::uint8_t address7) {
    std::error_code ignored;
    // Removes the link but leaves the client's and driver's folders. Unbinding an address with no
    // driver does nothing.
    std::filesystem::remove(sysfs_ / "devices" / ClientName(number_, address7) / "driver", ignored);
    std::lock_guard lock(G().mutex);
    drivers_.erase(address7);
}

std::string GroupOf(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return "";
    const group* g = getgrgid(st.st_gid);
    // The name is copied at once because getgrgid may reuse its buffer. A group id of 1234 without
    // an entry gives "1234".
    return g ? g->gr_name : std::to_string(st.st_gid);
}

std::filesystem::path UniqueRoot(const std::string& name) {
    // Gives the path without creating it, and the same name gives the same path again within one
    // process.
    return std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()));
}

// ---- Running apart ------------------------------------------------------------------------------

namespace {

std::string ReadAll(int fd) {
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
    return out;
}

}  // namespace

Apart RunApart(const std::function<std::string()>& body) {
    int err[2], res[2];
    if (pipe(err) != 0 || pipe(res) != 0) std::abort();
    // Text still buffered would be copied into the child and written twice.
    std::fflush(nullptr);
    // The child starts with a copy of the parent's memory, active host and file records included.
    // What the body changes there, such as the device counters, is not seen by the parent.
    const pid_t child = fork();
    if (child < 0) std::abort();
    if (child == 0) {
        dup2(err[1], 2);
        RealClose()(err[0]);
        RealClose()(res[0]);
        const std::string result = body();
        // _exit does not flush stdio, so buffered output would be lost.
        std::fflush(nullptr);
        if (write(res[1], result.data(), result.size()) < 0) _exit(2);
        // Leaves without the exit handlers and static destructors inherited from the parent.
        _exit(0);
    }
    // While the parent kept its own write ends, ReadAll would never see the end of the pipes.
    RealClose()(err[1]);
    RealClose()(res[1]);
    Apart out;
    out.stderrText = ReadAll(err[0]);  // the result is short: the child never waits to write it
    out.result = ReadAll(res[0]);
    RealClose()(err[0]);
    RealClose()(res[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // The mark makes a comparison fail even if the child had written the expected text: "2 1 1 6F"
    // becomes "2 1 1 6F<child failed>".
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out.result += "<child failed>";
    return out;
}

}  // namespace kerneldouble

// ---- The C library's entry points -----------------------------------------------------------------

using kerneldouble::Adopt;

extern "C" {

int open(const char* path, int flags, ...) {
    static const auto real = kerneldouble::Next<kerneldouble::OpenFn>("open");
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = kerneldouble::ModeArg(flags, ap);
    va_end(ap);
    return Adopt(real(path, flags, mode));
}

int open64(const char* path, int flags, ...) {
    static const auto real = kerneldouble::Next<kerneldouble::OpenFn>("open64");
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = kerneldouble::ModeArg(flags, ap);
    va_end(ap);
    return Adopt(real(path, flags, mode));
}

// glibc's fortified headers turn an open without a mode into a call of this name, which would
// otherwise bypass the wrapper.
int __open_2(const char* path, int flags) { return open(path, flags); }
int __open64_2(const char* path, int flags) { return open64(path, flags); }

// The folder descriptor is handed on as it is; recognition needs just the descriptor that comes
// back.
int openat(int dir, const char* path, int flags, ...) {
    static const auto real = kerneldouble::Next<kerneldouble::OpenatFn>("openat");
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = kerneldouble::ModeArg(flags, ap);
    va_end(ap);
    return Adopt(real(dir, path, flags, mode));
}

int openat64(int dir, const char* path, int flags, ...) {
    static const auto real = kerneldouble::Next<kerneldouble::OpenatFn>("openat64");
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = kerneldouble::ModeArg(flags, ap);
    va_end(ap);
    return Adopt(real(dir, path, flags, mode));
}

int close(int fd) {
    {
        // The record goes before the real close: once the kernel frees the number, another thread
        // may get it from open, and its new record must not be the one erased.
        std::lock_guard lock(kerneldouble::G().mutex);
        auto it = kerneldouble::G().open.find(fd);
        if (it != kerneldouble::G().open.end()) {
            if (it->second.parport) kerneldouble::Driver::PpdevClose(it->second);
            if (it->second.adapter) kerneldouble::Driver::I2cClose(it->second);
            kerneldouble::G().open.erase(it);
        }
    }
    return kerneldouble::RealClose()(fd);
}

int ioctl(int fd, unsigned long request, ...) noexcept {
    va_list ap;
    va_start(ap, request);
    void* arg = va_arg(ap, void*);
    va_end(ap);
    if (kerneldouble::g_host.load()) {
        std::lock_guard lock(kerneldouble::G().mutex);
        auto it = kerneldouble::G().open.find(fd);
        if (it != kerneldouble::G().open.end()) {
            kerneldouble::OpenFile& f = it->second;
            // The lock stays held through the driver call, so two threads claiming one port are
            // served one after the other.
            const int error = f.parport ? kerneldouble::Driver::PpdevIoctl(f, request, arg)
                                        : kerneldouble::Driver::I2cIoctl(f, request, arg);
            if (error) {
                // The drivers return a positive errno, turned here into the C convention of -1
                // with errno set.
                errno = error;
                return -1;
            }
            return 0;
        }
    }
    // Reached for descriptors without a record as well as when no host is active.
    static const auto real = kerneldouble::Next<kerneldouble::IoctlFn>("ioctl");
    return real(fd, request, arg);
}

}  // extern "C"
