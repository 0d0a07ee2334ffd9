// The host backend through i2c-dev, on the test double of the kernel's driver: the double as the
// driver answers, the adapter list read once per GetSMBBA, and one plain line for each reason the
// controller cannot be used.
#include <smbus/smbus.h>

#include <kerneldouble/kerneldouble.h>

#include <hwsim/hwsim.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

using hwsim::machine;
using kerneldouble::Host;

namespace {

// Runs the library's host backend against a double of the i2c-dev driver whose adapter 3 leads to
// the simulated chip at 0x2D. The first test calls the double directly to pin down its answers;
// the others go through the library and read the adapter's counters to see how often it was opened
// or addressed. Every test gets a reset machine and a new double, which TearDown destroys.
class HostSmbus : public ::testing::Test {
protected:
    void SetUp() override {
        machine().reset();
        host = Host::Standard(kerneldouble::UniqueRoot("smbus_host"));
    }
    void TearDown() override { host.reset(); }

    kerneldouble::Adapter& adapter() { return host->adapter(3); }

    std::unique_ptr<Host> host;
};

// Gives 0 or the errno value, so a test can compare the reason for a failure in one expression.
int Smbus(int fd, char readWrite, uint32_t size, uint8_t reg, i2c_smbus_data* data) {
    i2c_smbus_ioctl_data args{static_cast<uint8_t>(readWrite), reg, size, data};
    return ioctl(fd, I2C_SMBUS, &args) == 0 ? 0 : errno;
}

// The double as the kernel's i2c-dev documents it.
TEST_F(HostSmbus, DoubleAnswersAsI2cDev) {
    const int fd = open(adapter().device().c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    i2c_smbus_data data{};
    EXPECT_EQ(Smbus(fd, I2C_SMBUS_READ, I2C_SMBUS_BYTE_DATA, 0x3E, &data), ENXIO);  // address 0: nobody
    // 0x80 is one past the highest 7-bit address, 0x7F.
    EXPECT_EQ(ioctl(fd, I2C_SLAVE, 0x80ul) == 0 ? 0 : errno, EINVAL);
    adapter().bindDriver(0x2D, "examplemon");
    EXPECT_EQ(ioctl(fd, I2C_SLAVE, 0x2Dul) == 0 ? 0 : errno, EBUSY);
    // The forced request gets past the driver that refused the plain one, and is counted so that
    // later tests can prove the library never uses it.
    EXPECT_EQ(ioctl(fd, I2C_SLAVE_FORCE, 0x2Dul), 0);
    EXPECT_EQ(adapter().stats.forced, 1);
    adapter().unbindDriver(0x2D);
    EXPECT_EQ(ioctl(fd, I2C_SLAVE, 0x2Dul), 0);
    EXPECT_EQ(Smbus(fd, I2C_SMBUS_READ, I2C_SMBUS_BYTE_DATA, 0x3E, &data), 0);
    EXPECT_EQ(data.byte, 0x41);
    data.byte = 0x5A;
    EXPECT_EQ(Smbus(fd, I2C_SMBUS_WRITE, I2C_SMBUS_BYTE_DATA, 0x19, &data), 0);
    EXPECT_EQ(machine().chipOnSmbus(0x2D)->peek(0x19), 0x5A);
    // 7 is neither the read nor the write code.
    EXPECT_EQ(Smbus(fd, 7, I2C_SMBUS_BYTE_DATA, 0x19, &data), EINVAL);
    EXPECT_EQ(Smbus(fd, I2C_SMBUS_READ, 99, 0x19, &data), EINVAL);
    EXPECT_EQ(Smbus(fd, I2C_SMBUS_READ, I2C_SMBUS_BYTE_DATA, 0x19, nullptr), EINVAL);
    // Word data is a real transaction size that this adapter does not offer, hence a different
    // error from the unknown size 99.
    EXPECT_EQ(Smbus(fd, I2C_SMBUS_READ, I2C_SMBUS_WORD_DATA, 0x19, &data), EOPNOTSUPP);
    // Choosing an address with no chip succeeds; the transfer after it is what fails.
    EXPECT_EQ(ioctl(fd, I2C_SLAVE, 0x2Eul), 0);
    EXPECT_EQ(Smbus(fd, I2C_SMBUS_READ, I2C_SMBUS_BYTE_DATA, 0x3E, &data), ENXIO);
    unsigned long funcs = 0;
    EXPECT_EQ(ioctl(fd, I2C_FUNCS, &funcs), 0);
    EXPECT_EQ(funcs & I2C_FUNC_SMBUS_BYTE_DATA, static_cast<unsigned long>(I2C_FUNC_SMBUS_BYTE_DATA));
    EXPECT_EQ(ioctl(fd, 0x0799, nullptr) == 0 ? 0 : errno, ENOTTY);
    EXPECT_EQ(adapter().openFiles(), 1);
    close(fd);
    EXPECT_EQ(adapter().openFiles(), 0);
    // The display adapter has nothing on it.
    const int other = open(host->adapter(0).device().c_str(), O_RDWR);
    EXPECT_EQ(ioctl(other, I2C_SLAVE, 0x2Dul), 0);
    EXPECT_EQ(Smbus(other, I2C_SMBUS_READ, I2C_SMBUS_BYTE_DATA, 0x3E, &data), ENXIO);
    close(other);
}

TEST_F(HostSmbus, TransfersReachTheChipOnTheAdapter) {
    EXPECT_EQ(GetSMBBA(), 0x5000);
    EXPECT_EQ(machine().smbus().baseQueries(), 0);  // the simulated library is not asked
    EXPECT_EQ(ReadSMB(0x5000, 0x2D, 0x3E), 0x41);
    // Only the low byte, 0xA5, must arrive in the chip.
    EXPECT_NE(WriteSMB(0x5000, 0x2D, 0x19, 0x1A5), 0);
    EXPECT_EQ(machine().chipOnSmbus(0x2D)->peek(0x19), 0xA5);
    EXPECT_EQ(ReadSMB(0x5000, 0x2E, 0x3E), 0xFF);  // nobody there
    EXPECT_EQ(WriteSMB(0x5000, 0x2E, 0x19, 1), 0);
    EXPECT_EQ(ReadSMB(0x6000, 0x2D, 0x3E), 0xFF);  // no adapter at that base
    // Transfers open only the adapter whose base matches, so the display adapter stays closed.
    EXPECT_EQ(host->adapter(0).stats.opens, 0);
    EXPECT_EQ(adapter().stats.forced, 0);
}

// The adapter list is read by GetSMBBA and kept: transfers neither list nor reopen.
TEST_F(HostSmbus, AdapterListReadOncePerGetSMBBA) {
    ASSERT_EQ(GetSMBBA(), 0x5000);
    // Changes the base on disk after the listing. The transfers below must go on using 0x5000
    // until the next GetSMBBA.
    std::ofstream(host->root() / "sys/class/i2c-dev/i2c-3/name") << "SMBus I801 adapter at 6000\n";
    for (int i = 0; i < 20; ++i) ASSERT_EQ(ReadSMB(0x5000, 0x2D, 0x3E), 0x41);
    EXPECT_EQ(ReadSMB(0x6000, 0x2D, 0x3E), 0xFF);
    EXPECT_EQ(adapter().stats.opens, 1);
    // Twenty reads of one device need a single open and a single address call, because the backend
    // remembers the address set on the open file. The read at 0x6000 matches no adapter and adds
    // nothing.
    EXPECT_EQ(adapter().stats.addressCalls, 1);
    EXPECT_EQ(ReadSMB(0x5000, 0x2E, 0x3E), 0xFF);
    EXPECT_EQ(ReadSMB(0x5000, 0x2D, 0x3E), 0x41);
    // Moving to 0x2E and back to 0x2D sets the address twice more: 1 + 2 = 3.
    EXPECT_EQ(adapter().stats.addressCalls, 3);
    // A new GetSMBBA lists anew and gives up the open device.
    EXPECT_EQ(GetSMBBA(), 0x6000);
    EXPECT_EQ(adapter().openFiles(), 0);
    EXPECT_EQ(ReadSMB(0x5000, 0x2D, 0x3E), 0xFF);
    EXPECT_EQ(ReadSMB(0x6000, 0x2D, 0x3E), 0x41);
    // The read at the old base found no adapter and opened nothing, so only the read at 0x6000
    // adds an open.
    EXPECT_EQ(adapter().stats.opens, 2);
}

// Each way the controller is shut: results as always, one plain line on stderr, once.
TEST_F(HostSmbus, OneLineForEachReasonTheControllerCannotBeUsed) {
    // The expected lines are built from this first double, so they match only while UniqueRoot
    // gives the doubles made in the loop the same root.
    const std::string root = host->root().string();
    const std::string dev3 = host->adapter(3).device();
    const std::string group = kerneldouble::GroupOf(dev3);
    struct Row {
        const char* name;
        std::function<void(Host&)> setup;
        std::string line;
        std::string results;  // base, the company id at 2Dh and at 2Eh, forced addresses
    };
    const Row rows[] = {
        {"all well", [](Host&) {}, "", "5000 41 FF 0"},
        {"no adapter with a base", [](Host& h) { std::filesystem::remove_all(h.root() / "sys/class/i2c-dev/i2c-3"); },
         "smbus: no SMBus host controller: no i2c adapter under " + root +
             "/sys/class/i2c-dev has a name ending in \" at <hex>\"; load i2c-dev and the controller's driver "
             "(sudo modprobe i2c-dev i2c-i801, or i2c-piix4 on AMD)\n",
         "0 FF FF 0"},
        {"no permission", [](Host& h) { h.adapter(3).refuseOpen(EACCES); },
         "smbus: no permission to open " + dev3 + " (group " + group + "); add the user to group " + group +
             " (sudo usermod -aG " + group + " $USER) and log in again\n",
         "5000 FF FF 0"},
        {"a kernel driver holds the chip", [](Host& h) { h.adapter(3).bindDriver(0x2D, "examplemon"); },
         "smbus: address 2Dh on " + dev3 +
             " is held by the kernel driver examplemon; unbind it to reach the chip "
             "(echo 3-002d | sudo tee " +
             root + "/sys/bus/i2c/drivers/examplemon/unbind)\n",
         "5000 FF FF 0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The old double is destroyed first; assigning alone would build the new one while the old
        // still existed.
        host.reset();
        machine().reset();
        host = Host::Standard(kerneldouble::UniqueRoot("smbus_host"));
        row.setup(*host);
        Host* h = host.get();
        const kerneldouble::Apart run = kerneldouble::RunApart([h] {
            std::string results;
            // The second round lists again and meets the same obstacle. The exact comparison of
            // stderr then proves that the line is written once and not repeated.
            for (int attempt = 0; attempt < 2; ++attempt) {
                const int base = GetSMBBA();
                char text[48];
                // With no adapter the base is 0, which matches nothing, so both reads give FF.
                // With a driver on 0x2D, the read at 0x2E fails too, but only because no chip is
                // there, and that adds no line.
                std::snprintf(text, sizeof text, "%X %02X %02X %d", base, ReadSMB(base, 0x2D, 0x3E),
                              ReadSMB(base, 0x2E, 0x3E), h->adapter(3).stats.forced);
                results = text;
            }
            return results;
        });
        EXPECT_EQ(run.stderrText, row.line);
        EXPECT_EQ(run.result, row.results);
    }
    // Once the driver is unbound, the chip answers.
    host->adapter(3).unbindDriver(0x2D);
    ASSERT_EQ(GetSMBBA(), 0x5000);
    EXPECT_EQ(ReadSMB(0x5000, 0x2D, 0x3E), 0x41);
}

}  // namespace
