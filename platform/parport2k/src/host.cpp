// Host ports through ppdev: /dev/parportN, bases from /proc/sys/dev/parport/parportN/base-addr.
// Only the data, status and control registers of a known port are reached; no raw port I/O.
#include "host.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

namespace parport2k::host {

namespace {

// One line on stderr for each reason the ports cannot be used, once per run.
void Say(const std::string& line) {
    static std::set<std::string> said;
    if (said.insert(line).second) std::fprintf(stderr, "parport2k: %s\n", line.c_str());
}

std::string GroupOf(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return "lp";
    if (const group* g = getgrgid(st.st_gid)) return g->gr_name;
    return std::to_string(st.st_gid);
}

// Why a port could not be opened or claimed, for the user. A claim is refused with EBUSY while
// another program holds the port, with ENXIO when another driver (lp) stands in the way of an
// exclusive claim.
void SayWhy(const std::string& device, int error, bool claiming) {
    if (!claiming && (error == EACCES || error == EPERM)) {
        const std::string group = GroupOf(device);
        Say("no permission to open " + device + " (group " + group + "); add the user to group " + group +
            " (sudo usermod -aG " + group + " $USER) and log in again");
    } else if (claiming && (error == EBUSY || error == ENXIO)) {
        Say(device +
            " is held by another program or driver; close it (a printer daemon, or the lp module: "
            "sudo rmmod lp) and search again");
    } else {
        Say("cannot use " + device + ": " + std::strerror(error));
    }
}

struct HostPort {
    int number;
    std::string device;
    bool hasBase = false;
    uint32_t base = 0;
    int fd = -1;
};

std::vector<HostPort>& Ports() {
    static std::vector<HostPort> ports;
    return ports;
}

// PARPORT2K_ROOT moves /dev and /proc under another folder (tests).
std::string Root() {
    const char* root = std::getenv("PARPORT2K_ROOT");
    return root ? root : "";
}

void CloseAll() {
    for (HostPort& p : Ports()) {
        if (p.fd >= 0) {
            ioctl(p.fd, PPRELEASE);
            close(p.fd);
        }
        p.fd = -1;
    }
}

void Scan() {
    CloseAll();
    std::vector<HostPort>& ports = Ports();
    ports.clear();
    const std::string root = Root();
    DIR* dir = opendir((root + "/dev").c_str());
    if (!dir) return;
    while (dirent* e = readdir(dir)) {
        const char* name = e->d_name;
        if (std::strncmp(name, "parport", 7) != 0 || !name[7]) continue;
        char* end = nullptr;
        long n = std::strtol(name + 7, &end, 10);
        if (*end || n < 0) continue;
        HostPort p;
        p.number = static_cast<int>(n);
        p.device = root + "/dev/" + name;
        if (std::FILE* f = std::fopen((root + "/proc/sys/dev/parport/" + name + "/base-addr").c_str(), "r")) {
            unsigned long base = 0;
            if (std::fscanf(f, "%lu", &base) == 1) {
                p.hasBase = true;
                p.base = static_cast<uint32_t>(base);
            }
            std::fclose(f);
        }
        ports.push_back(p);
    }
    closedir(dir);
    std::sort(ports.begin(), ports.end(), [](const HostPort& a, const HostPort& b) { return a.number < b.number; });
}

void ScanAndSay() {
    Scan();
    if (Ports().empty())
        Say("no parallel ports: there is no " + Root() +
            "/dev/parport*; load parport_pc and ppdev (sudo modprobe parport_pc ppdev)");
}

HostPort* Get(int32_t port) {
    std::vector<HostPort>& ports = Ports();
    if (port < 1 || port > static_cast<int32_t>(ports.size())) return nullptr;
    return &ports[static_cast<std::size_t>(port - 1)];
}

bool ClaimPort(HostPort& p) {
    if (p.fd >= 0) return true;
    int fd = open(p.device.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        SayWhy(p.device, errno, false);
        return false;
    }
    if (ioctl(fd, PPEXCL) != 0 || ioctl(fd, PPCLAIM) != 0) {
        SayWhy(p.device, errno, true);
        close(fd);
        return false;
    }
    p.fd = fd;
    return true;
}

// The port and register of an address; a port touched without a claim is claimed and kept.
HostPort* Route(uint32_t address, unsigned& offset) {
    for (HostPort& p : Ports()) {
        if (p.hasBase && address >= p.base && address - p.base < 3) {
            offset = address - p.base;
            return ClaimPort(p) ? &p : nullptr;
        }
    }
    return nullptr;
}

bool g_scanned = false;

void Scanned() {
    if (!g_scanned) ScanAndSay();
    g_scanned = true;
}

}  // namespace

int32_t Count() {
    ScanAndSay();
    g_scanned = true;
    return static_cast<int32_t>(Ports().size());
}

int32_t Info(int32_t port, ParallelPortInfo* info) {
    Scanned();
    HostPort* p = Get(port);
    if (!p || !p->hasBase) return 0;
    info->baseAddress = static_cast<int32_t>(p->base);
    info->extent = 3;
    return 1;
}

int32_t Claim(int32_t port) {
    Scanned();
    HostPort* p = Get(port);
    return p && ClaimPort(*p) ? 1 : 0;
}

int32_t Release(int32_t port) {
    Scanned();
    HostPort* p = Get(port);
    if (!p || p->fd < 0) return 0;
    ioctl(p->fd, PPRELEASE);
    close(p->fd);
    p->fd = -1;
    return 1;
}

void Out(uint32_t address, uint8_t value) {
    Scanned();
    unsigned offset = 0;
    HostPort* p = Route(address, offset);
    if (!p) return;
    unsigned char v = value;
    if (offset == 0) {
        ioctl(p->fd, PPWDATA, &v);
    } else if (offset == 2) {
        v &= 0x0F;  // ppdev passes only the four control outputs
        ioctl(p->fd, PPWCONTROL, &v);
    }
}

int32_t In(uint32_t address) {
    Scanned();
    unsigned offset = 0;
    HostPort* p = Route(address, offset);
    if (!p) return 0xFF;
    unsigned char v = 0xFF;
    int r = -1;
    switch (offset) {
    case 0: r = ioctl(p->fd, PPRDATA, &v); break;
    case 1: r = ioctl(p->fd, PPRSTATUS, &v); break;
    default: r = ioctl(p->fd, PPRCONTROL, &v); break;
    }
    return r == 0 ? v : 0xFF;
}

}  // namespace parport2k::host
