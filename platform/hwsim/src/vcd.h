// The VCD writer for the SCL/SDA lines of the ports.
#pragma once

#include "internal.h"

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace hwsim {

class VcdWriter final {
public:
    ~VcdWriter() { close(); }

    bool open(const std::string& path, const std::vector<std::pair<std::uint16_t, Levels>>& ports, Nanos t0);

    void record(std::uint16_t base, Nanos t, Levels levels);

    void flush();
    // A last timestamp after the last edge, so that a decoder sees the lines settle (at `t`, or just
    // after the last edge when that is later).
    void close(Nanos t = 0);
    bool active() const { return file_ != nullptr; }

private:
    struct Ids {
        std::string scl, sda;
        Levels last;
    };
    static std::string Id(int n);
    std::FILE* file_ = nullptr;
    std::map<std::uint16_t, Ids> ids_;
    Nanos t0_ = 0;
    Nanos lastTime_ = 0;
};

}  // namespace hwsim
