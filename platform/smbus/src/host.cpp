// i2c-dev: adapters listed under /sys/class/i2c-dev, transfers as SMBus byte-data transactions.
// The list is read by GetSMBBA; each adapter's device stays open between transfers.
#include "host.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace smbus::host {

namespace {

struct Adapter {
    int number;
    uint32_t base;
    std::string device;
    int fd = -1;
    int address = -1;  // set on fd by I2C_SLAVE (-1: none yet, or the last one failed)
};

// SMBUS_ROOT moves /sys and /dev under another folder (tests).
std::string Root() {
    const char* root = std::getenv("SMBUS_ROOT");
    return root ? root : "";
}

// One line on stderr for each reason the controller cannot be used, once per run.
void Say(const std::string& line) {
    static std::set<std::string> said;
    if (said.insert(line).second) std::fprintf(stderr, "smbus: %s\n", line.c_str());
}

std::string GroupOf(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return "i2c";
    if (const group* g = getgrgid(st.st_gid)) return g->gr_name;
    return std::to_string(st.st_gid);
}

std::string Hex(const char* format, unsigned v) {
    char text[16];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

// The I/O base in an adapter name: the hexadecimal number after the last " at ".
bool BaseFromName(const std::string& name, uint32_t& base) {
    std::size_t at = name.rfind(" at ");
    if (at == std::string::npos) return false;
    const char* p = name.c_str() + at + 4;
    char* end = nullptr;
    unsigned long v = std::strtoul(p, &end, 16);
    if (end == p) return false;
    base = static_cast<uint32_t>(v);
    return true;
}

// The adapters as the last listing found them; transfers use this list and keep their device
// open. Listed again by every GetSMBBA (and by the first transfer when none came before).
std::vector<Adapter>& Adapters() {
    static std::vector<Adapter> adapters;
    return adapters;
}
bool g_listed = false;

void List() {
    std::vector<Adapter>& adapters = Adapters();
    for (Adapter& a : adapters)
        if (a.fd >= 0) close(a.fd);
    adapters.clear();
    g_listed = true;
    const std::string root = Root();
    if (DIR* dir = opendir((root + "/sys/class/i2c-dev").c_str())) {
        while (dirent* e = readdir(dir)) {
            if (std::strncmp(e->d_name, "i2c-", 4) != 0) continue;
            char* end = nullptr;
            long n = std::strtol(e->d_name + 4, &end, 10);
            if (*end || n < 0) continue;
            std::FILE* f = std::fopen((root + "/sys/class/i2c-dev/" + e->d_name + "/name").c_str(), "r");
            if (!f) continue;
            char buffer[256] = {};
            if (std::fgets(buffer, sizeof buffer, f)) {
                std::string name = buffer;
                while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
                uint32_t base = 0;
                if (BaseFromName(name, base))
                    adapters.push_back({static_cast<int>(n), base, root + "/dev/i2c-" + std::to_string(n)});
            }
            std::fclose(f);
        }
        closedir(dir);
    }
    std::sort(adapters.begin(), adapters.end(), [](const Adapter& a, const Adapter& b) { return a.number < b.number; });
    if (adapters.empty())
        Say("no SMBus host controller: no i2c adapter under " + root +
            "/sys/class/i2c-dev has a name ending in \" at <hex>\"; load i2c-dev and the controller's driver "
            "(sudo modprobe i2c-dev i2c-i801, or i2c-piix4 on AMD)");
}

// Why a transfer could not reach the device, for the user.
void SayBusy(const Adapter& a, int device) {
    const std::string client = std::to_string(a.number) + "-" + Hex("%04x", static_cast<unsigned>(device));
    const std::string link = Root() + "/sys/bus/i2c/devices/" + client + "/driver";
    const std::string where = "address " + Hex("%02X", static_cast<unsigned>(device)) + "h on " + a.device;
    char target[4096];
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (n > 0) {
        target[n] = 0;
        std::string driver = target;
        driver.erase(0, driver.rfind('/') + 1);
        Say(where + " is held by the kernel driver " + driver + "; unbind it to reach the chip (echo " + client +
            " | sudo tee " + Root() + "/sys/bus/i2c/drivers/" + driver + "/unbind)");
    } else {
        Say(where + " is held by a kernel driver (see " + link + "); unbind it to reach the chip");
    }
}

// The adapter's device, open and set to the 7-bit address; nullptr when that fails.
Adapter* Select(uint32_t base, int device) {
    if (!g_listed) List();
    for (Adapter& a : Adapters()) {
        if (a.base != base) continue;
        if (a.fd < 0) {
            a.fd = open(a.device.c_str(), O_RDWR | O_CLOEXEC);
            a.address = -1;
            if (a.fd < 0) {
                const int error = errno;
                if (error == EACCES || error == EPERM) {
                    const std::string group = GroupOf(a.device);
                    Say("no permission to open " + a.device + " (group " + group + "); add the user to group " + group +
                        " (sudo usermod -aG " + group + " $USER) and log in again");
                } else {
                    Say("cannot use " + a.device + ": " + std::strerror(error));
                }
                return nullptr;
            }
        }
        if (a.address != device) {
            // Never forced: an address that a kernel driver holds is the user's to give up.
            if (ioctl(a.fd, I2C_SLAVE, static_cast<unsigned long>(device)) != 0) {
                const int error = errno;
                a.address = -1;
                if (error == EBUSY)
                    SayBusy(a, device);
                else
                    Say("cannot use " + a.device + ": " + std::strerror(error));
                return nullptr;
            }
            a.address = device;
        }
        return &a;
    }
    return nullptr;
}

bool Transfer(int fd, char readWrite, int reg, i2c_smbus_data* data) {
    i2c_smbus_ioctl_data args{};
    args.read_write = readWrite;
    args.command = static_cast<uint8_t>(reg);
    args.size = I2C_SMBUS_BYTE_DATA;
    args.data = data;
    return ioctl(fd, I2C_SMBUS, &args) == 0;
}

}  // namespace

uint32_t Base() {
    List();
    return Adapters().empty() ? 0 : Adapters().front().base;
}

int32_t Read(uint32_t base, int device, int reg) {
    Adapter* a = Select(base, device);
    if (!a) return 0xFF;
    i2c_smbus_data data{};
    return Transfer(a->fd, I2C_SMBUS_READ, reg, &data) ? data.byte : 0xFF;
}

bool Write(uint32_t base, int device, int reg, int value) {
    Adapter* a = Select(base, device);
    if (!a) return false;
    i2c_smbus_data data{};
    data.byte = static_cast<uint8_t>(value);
    return Transfer(a->fd, I2C_SMBUS_WRITE, reg, &data);
}

}  // namespace smbus::host
