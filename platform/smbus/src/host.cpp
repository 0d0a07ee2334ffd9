// i2c-dev: adapters listed under /sys/class/i2c-dev, transfers as SMBus byte-data transactions.
#include "host.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace smbus::host {

namespace {

struct Adapter {
    int number;
    uint32_t base;
};

// SMBUS_ROOT moves /sys and /dev under another folder (tests).
std::string Root() {
    const char* root = std::getenv("SMBUS_ROOT");
    return root ? root : "";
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

std::vector<Adapter> Adapters() {
    std::vector<Adapter> adapters;
    const std::string root = Root();
    DIR* dir = opendir((root + "/sys/class/i2c-dev").c_str());
    if (!dir) return adapters;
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
            if (BaseFromName(name, base)) adapters.push_back({static_cast<int>(n), base});
        }
        std::fclose(f);
    }
    closedir(dir);
    std::sort(adapters.begin(), adapters.end(), [](const Adapter& a, const Adapter& b) { return a.number < b.number; });
    return adapters;
}

int Open(uint32_t base, int device) {
    for (const Adapter& a : Adapters()) {
        if (a.base != base) continue;
        std::string path = Root() + "/dev/i2c-" + std::to_string(a.number);
        int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return -1;
        if (ioctl(fd, I2C_SLAVE, device) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }
    return -1;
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
    std::vector<Adapter> adapters = Adapters();
    return adapters.empty() ? 0 : adapters.front().base;
}

int32_t Read(uint32_t base, int device, int reg) {
    int fd = Open(base, device);
    if (fd < 0) return 0xFF;
    i2c_smbus_data data{};
    bool ok = Transfer(fd, I2C_SMBUS_READ, reg, &data);
    close(fd);
    return ok ? data.byte : 0xFF;
}

bool Write(uint32_t base, int device, int reg, int value) {
    int fd = Open(base, device);
    if (fd < 0) return false;
    i2c_smbus_data data{};
    data.byte = static_cast<uint8_t>(value);
    bool ok = Transfer(fd, I2C_SMBUS_WRITE, reg, &data);
    close(fd);
    return ok;
}

}  // namespace smbus::host
