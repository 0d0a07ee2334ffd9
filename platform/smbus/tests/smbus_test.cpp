// The host-controller library over the simulated controller, and its host backend.
#include <smbus/smbus.h>

#include <hwsim/hwsim.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using hwsim::machine;

namespace {

class Smbus : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("PLATFORM_HARDWARE");
        machine().reset();
    }
    void TearDown() override {
        unsetenv("PLATFORM_HARDWARE");
        unsetenv("SMBUS_ROOT");
    }
};

TEST_F(Smbus, SimulatedController) {
    EXPECT_EQ(GetSMBBA(), 0x5000);
    EXPECT_EQ(machine().smbus().baseQueries(), 1);
    EXPECT_EQ(ReadSMB(0x5000, 0x2D, 0x3E), 0x41);
    EXPECT_NE(WriteSMB(0x5000, 0x2D, 0x19, 0x1A5), 0);  // the low 8 bits
    EXPECT_EQ(machine().chipOnSmbus(0x2D)->peek(0x19), 0xA5);
    EXPECT_EQ(ReadSMB(0x5000, 0x2D, 0x19), 0xA5);
}

TEST_F(Smbus, FailedTransfersReadFF) {
    EXPECT_EQ(ReadSMB(0x5000, 0x2E, 0x3E), 0xFF);  // absent device
    EXPECT_EQ(ReadSMB(0x6000, 0x2D, 0x3E), 0xFF);  // wrong base
    EXPECT_EQ(WriteSMB(0x5000, 0x2C, 0x19, 1), 0);
    machine().smbus().setBase(0x0B00);
    EXPECT_EQ(GetSMBBA(), 0x0B00);
    EXPECT_EQ(ReadSMB(0x0B00, 0x2D, 0x3E), 0x41);
}

TEST_F(Smbus, HostBackend) {
    auto root = std::filesystem::path(::testing::TempDir()) / "smbus_fake";
    std::filesystem::remove_all(root);
    setenv("SMBUS_ROOT", root.c_str(), 1);
    setenv("PLATFORM_HARDWARE", "host", 1);
    EXPECT_EQ(GetSMBBA(), 0);  // no adapters
    EXPECT_EQ(ReadSMB(0x5000, 0x2D, 0x3E), 0xFF);
    EXPECT_EQ(WriteSMB(0x5000, 0x2D, 0x19, 1), 0);
    // One adapter without an I/O base in its name, one with; its device node cannot transfer.
    for (auto [dir, name] :
         {std::pair{"i2c-0", "i915 gmbus dpc\n"}, std::pair{"i2c-3", "SMBus I801 adapter at 5000\n"}}) {
        std::filesystem::create_directories(root / "sys/class/i2c-dev" / dir);
        std::ofstream(root / "sys/class/i2c-dev" / dir / "name") << name;
    }
    std::filesystem::create_directories(root / "dev");
    std::ofstream(root / "dev/i2c-3").put('\0');
    EXPECT_EQ(GetSMBBA(), 0x5000);
    EXPECT_EQ(ReadSMB(0x5000, 0x2D, 0x3E), 0xFF);
    EXPECT_EQ(ReadSMB(0x6000, 0x2D, 0x3E), 0xFF);
    EXPECT_EQ(machine().smbus().transfers().size(), 0u);  // the simulated controller is not touched
    std::filesystem::remove_all(root);
}

}  // namespace
