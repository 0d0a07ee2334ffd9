// Tests only: device files under a test root that answer open, ioctl and close as the Linux
// kernel's ppdev (/dev/parportN) and i2c-dev (/dev/i2c-N) drivers do, behind them the simulated
// machine's ports and SMBus controller. Linked into a test program, the library stands in front
// of the C library's open, ioctl and close for the whole process (it works as well through
// LD_PRELOAD); every other file passes through untouched.
//
// ppdev, per open file: PPEXCL before the first PPCLAIM asks for exclusive registration (EINVAL
// once registered without it); PPCLAIM fails with EBUSY while another open file or another
// program holds the port, with ENXIO when the registration is exclusive and another driver (lp)
// is registered, and with EINVAL when the file holds it already; every other request (PPRELEASE,
// PPWDATA, PPRDATA, PPRSTATUS, PPWCONTROL, PPRCONTROL) fails with EINVAL until the file holds
// the port. Data and status are the port's registers; PPWCONTROL sets the four control lines and
// PPRCONTROL gives back the last value written (the driver's copy, as parport_pc keeps it).
// Closing a file that holds the port releases it.
//
// i2c-dev, per open file: I2C_SLAVE sets the address (EINVAL above 0x7F, EBUSY while a kernel
// driver is bound to it; I2C_SLAVE_FORCE skips that check and is counted); I2C_SMBUS runs
// byte-data reads and writes (ENXIO when nothing answers, EOPNOTSUPP for other transaction
// sizes, EINVAL for a bad direction, size or missing data); I2C_FUNCS reports byte-data
// transfers; anything else is ENOTTY.
#pragma once

#include <hwsim/hwsim.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kerneldouble {

// One /dev/parportN with /proc/sys/dev/parport/parportN/base-addr.
class Parport {
public:
    struct Stats {
        int opens = 0;
        int claims = 0;           // PPCLAIM granted
        int refused = 0;          // PPCLAIM refused (EBUSY, ENXIO)
        int releases = 0;         // PPRELEASE, or the close of a file that held the port
        int unclaimedAccess = 0;  // requests refused because the file did not hold the port
        int dataWrites = 0;       // PPWDATA
        int statusReads = 0;      // PPRSTATUS
    };

    int number() const { return number_; }
    const std::string& device() const { return device_; }
    hwsim::Port& port() { return *port_; }

    // open() fails with this errno (EACCES: the user lacks permission); 0 opens.
    void refuseOpen(int error) { openError_ = error; }
    // Another driver (lp) is registered on the port: an exclusive registration fails.
    void setOtherDriver(bool on) { otherDriver_ = on; }
    // Some open file holds the port now.
    bool claimed() const { return holder_ != nullptr; }

    Stats stats;

private:
    friend class Host;
    friend struct Driver;
    int number_ = 0;
    std::string device_;
    hwsim::Port* port_ = nullptr;
    int openError_ = 0;
    bool otherDriver_ = false;
    const void* holder_ = nullptr;
    std::uint8_t control_ = 0;
    std::uint64_t dev_ = 0, ino_ = 0;
};

// One /dev/i2c-N with /sys/class/i2c-dev/i2c-N/name.
class Adapter {
public:
    struct Stats {
        int opens = 0;
        int closes = 0;
        int addressCalls = 0;  // I2C_SLAVE and I2C_SLAVE_FORCE
        int forced = 0;        // I2C_SLAVE_FORCE
        int busy = 0;          // I2C_SLAVE refused with EBUSY
        int transfers = 0;     // I2C_SMBUS transactions that ran
    };

    int number() const { return number_; }
    const std::string& device() const { return device_; }

    void refuseOpen(int error) { openError_ = error; }
    // A kernel driver binds to the address: /sys/bus/i2c/devices/N-00xx/driver names it.
    void bindDriver(std::uint8_t address7, const std::string& driver);
    void unbindDriver(std::uint8_t address7);
    // Files open on the adapter now.
    int openFiles() const { return openFiles_; }

    Stats stats;

private:
    friend class Host;
    friend struct Driver;
    int number_ = 0;
    std::string device_;
    std::filesystem::path sysfs_;
    hwsim::SmbusController* controller_ = nullptr;
    int openError_ = 0;
    int openFiles_ = 0;
    std::map<std::uint8_t, std::string> drivers_;
    std::uint64_t dev_ = 0, ino_ = 0;
};

// The devices of one host under `root` while this object lives (one at a time). It also points
// the kit and the host-controller library there: PLATFORM_HARDWARE=host, PARPORT2K_ROOT and
// SMBUS_ROOT; the destructor removes the settings and the files.
class Host {
public:
    explicit Host(const std::filesystem::path& root);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The host of the default simulated machine: /dev/parport0 on its first port (378h, the
    // board), /dev/parport1 on the second (278h, nothing attached), /dev/i2c-0 a display adapter
    // with no I/O base in its name and nothing on it, /dev/i2c-3 "SMBus I801 adapter at 5000"
    // on the machine's SMBus controller.
    static std::unique_ptr<Host> Standard(const std::filesystem::path& root);

    Parport& addParport(int number, hwsim::Port& port);
    // controller: what answers on the adapter (nullptr: nothing).
    Adapter& addAdapter(int number, const std::string& name, hwsim::SmbusController* controller);
    Parport& parport(int number) { return *parports_.at(number); }
    Adapter& adapter(int number) { return *adapters_.at(number); }
    const std::filesystem::path& root() const { return root_; }

private:
    friend struct Driver;
    std::filesystem::path root_;
    std::map<int, std::unique_ptr<Parport>> parports_;
    std::map<int, std::unique_ptr<Adapter>> adapters_;
};

// The name of a file's group (its number when it has none), as the backends name it.
std::string GroupOf(const std::string& path);

// A folder for a host's root in the temporary folder, of this process alone (tests run side by
// side).
std::filesystem::path UniqueRoot(const std::string& name);

// Runs `body` in a child process (a fresh "run" of whatever state the libraries keep) and gives
// back what it wrote on stderr and the text it returned.
struct Apart {
    std::string stderrText;
    std::string result;
};
Apart RunApart(const std::function<std::string()>& body);

}  // namespace kerneldouble
