// The drivers behind the double's device files, and the interposer's record of open files.
#pragma once

#include <kerneldouble/kerneldouble.h>

namespace kerneldouble {

struct OpenFile {
    Parport* parport = nullptr;  // a ppdev file, or
    Adapter* adapter = nullptr;  // an i2c-dev file
    // ppdev
    bool exclusive = false;
    bool registered = false;
    bool claimed = false;
    // i2c-dev
    unsigned address = 0;
};

struct Driver {
    // Each gives 0 or an errno.
    static int PpdevIoctl(OpenFile& f, unsigned long request, void* arg);
    static void PpdevClose(OpenFile& f);
    static int I2cIoctl(OpenFile& f, unsigned long request, void* arg);
    static void I2cClose(OpenFile& f);

    static void Opened(Parport& p) { ++p.stats.opens; }
    static void Opened(Adapter& a) {
        ++a.stats.opens;
        ++a.openFiles_;
    }
    static int OpenError(const Parport& p) { return p.openError_; }
    static int OpenError(const Adapter& a) { return a.openError_; }
    // The device whose file this is (by device and inode), or nullptr.
    static Parport* FindParport(Host& h, std::uint64_t dev, std::uint64_t ino);
    static Adapter* FindAdapter(Host& h, std::uint64_t dev, std::uint64_t ino);
};

// The host whose devices answer now (nullptr: none).
Host* ActiveHost();
void SetActiveHost(Host* h);

}  // namespace kerneldouble
