// The ppdev driver of the double: claims per open file, the port's registers behind them.
#include "driver.h"

#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <cerrno>

namespace kerneldouble {

namespace {

constexpr std::uint8_t kControlLines = 0x0F;  // STROBE, AUTOFD, INIT, SELECT

}  // namespace

// The first switch takes the requests allowed without a claim; the rest must pass the claim check
// between the two.
int Driver::PpdevIoctl(OpenFile& f, unsigned long request, void* arg) {
    Parport& p = *f.parport;
    auto* byte = static_cast<unsigned char*>(arg);
    switch (request) {
    case PPCLAIM:
        if (f.claimed) return EINVAL;
        if (!f.registered) {
            if (f.exclusive && p.otherDriver_) {
                ++p.stats.refused;
                return ENXIO;
            }
            // Registration outlasts a claim that then fails with EBUSY, so a later PPEXCL on this
            // file gets EINVAL.
            f.registered = true;
        }
        // The holder is tested first, so the port's own claim is not tried while another open file
        // has it.
        if (p.holder_ || !p.port_->claim()) {  // another open file, or another program
            ++p.stats.refused;
            return EBUSY;
        }
        p.holder_ = &f;
        f.claimed = true;
        ++p.stats.claims;
        return 0;
    case PPEXCL:
        if (f.registered) return f.exclusive ? 0 : EINVAL;
        // Just noted here; it takes effect at the first PPCLAIM.
        f.exclusive = true;
        return 0;
    default: break;
    }
    if (!f.claimed) {
        // Unknown requests are counted here too while the file has no claim.
        ++p.stats.unclaimedAccess;
        return EINVAL;
    }
    switch (request) {
    case PPRELEASE:
        p.port_->release();
        p.holder_ = nullptr;
        f.claimed = false;
        ++p.stats.releases;
        return 0;
    case PPWDATA:
        if (!byte) return EFAULT;
        ++p.stats.dataWrites;
        p.port_->out(0, *byte);
        return 0;
    case PPRDATA:
        if (!byte) return EFAULT;
        *byte = p.port_->in(0);
        return 0;
    case PPRSTATUS:
        if (!byte) return EFAULT;
        ++p.stats.statusReads;
        *byte = p.port_->in(1);
        return 0;
    case PPWCONTROL:
        if (!byte) return EFAULT;
        p.control_ = static_cast<std::uint8_t>(*byte & kControlLines);
        // Keeps the register's upper bits: with 2Ah in it, writing F5h stores 05h as the copy and
        // puts out 25h.
        p.port_->out(2, static_cast<std::uint8_t>((p.port_->in(2) & ~kControlLines) | p.control_));
        return 0;
    case PPRCONTROL:
        if (!byte) return EFAULT;
        *byte = p.control_;
        return 0;
    default: return EINVAL;
    }
}

void Driver::PpdevClose(OpenFile& f) {
    Parport& p = *f.parport;
    // After a PPRELEASE there is nothing left to give up, so the release is not counted twice.
    if (f.claimed) {
        p.port_->release();
        p.holder_ = nullptr;
        f.claimed = false;
        ++p.stats.releases;
    }
}

}  // namespace kerneldouble
