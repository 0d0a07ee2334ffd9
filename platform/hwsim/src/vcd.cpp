// The VCD writer: header, one scl/sda pair per port, a timestamp per change.
#include "vcd.h"

#include <algorithm>

namespace hwsim {

// Writes a VCD text file of line levels. open() finishes any earlier file, gives each port two
// identifiers and dumps the starting levels at #0; record() then adds a timestamp and the levels
// that differ from the last ones. Times are relative to the opening and are pushed forward where
// needed, so that they strictly increase.
bool VcdWriter::open(const std::string& path, const std::vector<std::pair<std::uint16_t, Levels>>& ports, Nanos t0) {
    close();
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) return false;
    // Output waits in a 64 KiB buffer until that fills or the file is flushed or closed.
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
    t0_ = t0;
    std::fprintf(file_, "$version hwsim line trace $end\n$timescale 1ns $end\n$scope module hwsim $end\n");
    int n = 0;
    for (auto [base, levels] : ports) {
        Ids ids{Id(n), Id(n + 1), levels};
        n += 2;
        std::fprintf(file_, "$scope module port_%X $end\n", base);
        std::fprintf(file_, "$var wire 1 %s scl $end\n$var wire 1 %s sda $end\n", ids.scl.c_str(), ids.sda.c_str());
        std::fprintf(file_, "$upscope $end\n");
        ids_[base] = ids;
    }
    std::fprintf(file_, "$upscope $end\n$enddefinitions $end\n#0\n$dumpvars\n");
    for (auto& [base, ids] : ids_)
        std::fprintf(file_, "%d%s\n%d%s\n", ids.last.scl ? 1 : 0, ids.scl.c_str(), ids.last.sda ? 1 : 0,
                     ids.sda.c_str());
    std::fprintf(file_, "$end\n");
    return true;
}

void VcdWriter::record(std::uint16_t base, Nanos t, Levels levels) {
    auto it = ids_.find(base);
    // Skips ports added after open(). The map is also empty once the file is closed, so a null
    // file_ is not written to.
    if (it == ids_.end()) return;
    Ids& ids = it->second;
    // Two changes at relative time 500 are stamped 500 and 501. The first is at least 1, because
    // the dump has taken 0.
    Nanos rel = std::max<Nanos>(t - t0_, lastTime_ + 1);
    lastTime_ = rel;
    std::fprintf(file_, "#%lld\n", static_cast<long long>(rel));
    if (levels.scl != ids.last.scl) std::fprintf(file_, "%d%s\n", levels.scl ? 1 : 0, ids.scl.c_str());
    if (levels.sda != ids.last.sda) std::fprintf(file_, "%d%s\n", levels.sda ? 1 : 0, ids.sda.c_str());
    ids.last = levels;
}

void VcdWriter::flush() {
    if (file_) std::fflush(file_);
}

void VcdWriter::close(Nanos t) {
    if (file_) {
        std::fprintf(file_, "#%lld\n", static_cast<long long>(std::max<Nanos>(t - t0_, lastTime_ + 1)));
        std::fclose(file_);
    }
    file_ = nullptr;
    ids_.clear();
    lastTime_ = 0;
}

std::string VcdWriter::Id(int n) {
    std::string id;
    do {
        // Counts in base 94 over the printable characters from ! to ~, lowest digit first: 93 is
        // ~, and 94 needs two characters.
        id += static_cast<char>('!' + n % 94);
        n /= 94;
    } while (n > 0);
    return id;
}

}  // namespace hwsim
