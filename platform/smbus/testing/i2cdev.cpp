// The i2c-dev driver of the double: an address per open file, SMBus byte-data transactions on
// the simulated controller behind the adapter.
#include "driver.h"

#include <linux/i2c-dev.h>
#include <linux/i2c.h>

#include <cerrno>
#include <cstdint>

namespace kerneldouble {

// Answers the ioctl requests of one open file, returning 0 or a positive errno value. A file first
// picks a device address, which is kept in the file, and later transfers use it on the adapter's
// controller. Counters on the adapter record what was asked, so tests can check how often a caller
// set addresses or transferred data.
int Driver::I2cIoctl(OpenFile& f, unsigned long request, void* arg) {
    Adapter& a = *f.adapter;
    switch (request) {
    case I2C_SLAVE:
    case I2C_SLAVE_FORCE: {
        // The argument is the address itself, not a pointer to it.
        const auto address = static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(arg));
        ++a.stats.addressCalls;
        if (address > 0x7F) return EINVAL;  // no ten-bit addressing here
        if (request == I2C_SLAVE_FORCE) {
            ++a.stats.forced;
        } else if (a.drivers_.count(static_cast<std::uint8_t>(address))) {
            ++a.stats.busy;
            return EBUSY;
        }
        f.address = static_cast<unsigned>(address);
        return 0;
    }
    case I2C_FUNCS:
        if (!arg) return EFAULT;
        *static_cast<unsigned long*>(arg) = I2C_FUNC_SMBUS_BYTE_DATA;
        return 0;
    case I2C_SMBUS: {
        auto* t = static_cast<i2c_smbus_ioctl_data*>(arg);
        if (!t) return EFAULT;
        // Known sizes pass here even if unsupported, so word data gives EOPNOTSUPP below while an
        // unknown size such as 99 gives EINVAL.
        switch (t->size) {
        case I2C_SMBUS_QUICK:
        case I2C_SMBUS_BYTE:
        case I2C_SMBUS_BYTE_DATA:
        case I2C_SMBUS_WORD_DATA:
        case I2C_SMBUS_PROC_CALL:
        case I2C_SMBUS_BLOCK_DATA:
        case I2C_SMBUS_I2C_BLOCK_BROKEN:
        case I2C_SMBUS_I2C_BLOCK_DATA:
        case I2C_SMBUS_BLOCK_PROC_CALL: break;
        default: return EINVAL;
        }
        if (t->read_write != I2C_SMBUS_READ && t->read_write != I2C_SMBUS_WRITE) return EINVAL;
        if (t->size != I2C_SMBUS_BYTE_DATA) return EOPNOTSUPP;
        if (!t->data) return EINVAL;
        hwsim::SmbusController* c = a.controller_;
        const auto address = static_cast<std::uint8_t>(f.address);
        // An absent device shows up only now, since setting its address succeeds. Such a try is
        // not counted as a transfer.
        if (!c || !c->device(address)) return ENXIO;  // no acknowledge
        ++a.stats.transfers;
        if (t->read_write == I2C_SMBUS_READ)
            t->data->byte = c->readByte(c->base(), address, t->command);
        else
            c->writeByte(c->base(), address, t->command, t->data->byte);
        return 0;
    }
    default: return ENOTTY;
    }
}

void Driver::I2cClose(OpenFile& f) {
    ++f.adapter->stats.closes;
    --f.adapter->openFiles_;
}

}  // namespace kerneldouble
