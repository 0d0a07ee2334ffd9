// The kit's operations on the simulated ports, and the host backend on a machine without ports.
#include <parport2k/parport2k.h>

#include <hwsim/hwsim.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using hwsim::machine;

namespace {

// Checks the parallel port calls on the simulated machine, and then on the host backend with a
// made-up folder in place of the real system. Each test begins with a reset machine and a count of
// two ports. Information and claims go by an index that starts at 1, byte access goes by address,
// and the effect is read from the simulated port objects, whose index starts at 0. TearDown clears
// both environment variables and then counts again, so the last call of a host test is made with
// the default settings.
class Kit : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("PLATFORM_HARDWARE");
        machine().reset();
        ASSERT_EQ(GetParallelPortCount(), 2);
    }
    void TearDown() override {
        unsetenv("PLATFORM_HARDWARE");
        unsetenv("PARPORT2K_ROOT");
        GetParallelPortCount();
    }
};

TEST_F(Kit, PortInfoInListingOrder) {
    // The first field is the struct's size, which the caller must fill in before the call.
    ParallelPortInfo info{12, 0, 0};
    ASSERT_NE(GetParallelPortInfo(1, &info), 0);
    EXPECT_EQ(info.baseAddress, 0x378);
    ASSERT_NE(GetParallelPortInfo(2, &info), 0);
    EXPECT_EQ(info.baseAddress, 0x278);
}

TEST_F(Kit, BadArgumentsFail) {
    // The -5 values are markers: a failed call must leave them as they were.
    ParallelPortInfo info{12, -5, -5};
    EXPECT_EQ(GetParallelPortInfo(0, &info), 0);
    EXPECT_EQ(GetParallelPortInfo(3, &info), 0);
    EXPECT_EQ(GetParallelPortInfo(-1, &info), 0);
    EXPECT_EQ(info.baseAddress, -5);
    // 12 is the size that works, so 11 and 13 test the nearest misses, and 0, 8 and 148 show that
    // neither smaller nor larger structs are accepted.
    for (uint32_t size : {0u, 8u, 11u, 13u, 148u}) {
        ParallelPortInfo wrong{size, -5, -5};
        EXPECT_EQ(GetParallelPortInfo(1, &wrong), 0) << size;
        EXPECT_EQ(wrong.baseAddress, -5);
    }
    EXPECT_EQ(GetParallelPortInfo(1, nullptr), 0);
    EXPECT_EQ(ClaimParallelPort(0, -1), 0);
    EXPECT_EQ(ClaimParallelPort(3, -1), 0);
    EXPECT_EQ(ReleaseParallelPort(3), 0);
}

TEST_F(Kit, ClaimsAndAnotherProgram) {
    hwsim::Port& p = machine().port(0);
    EXPECT_NE(ClaimParallelPort(1, -1), 0);
    EXPECT_EQ(p.holder(), hwsim::Port::Holder::Kit);
    EXPECT_NE(ReleaseParallelPort(1), 0);
    EXPECT_EQ(p.holder(), hwsim::Port::Holder::None);
    p.setHeldByOther(true);
    EXPECT_EQ(ClaimParallelPort(1, -1), 0);  // refused at once, never waits
    EXPECT_EQ(p.holder(), hwsim::Port::Holder::Other);
    // The other program holds the first port only, so the second can still be claimed.
    EXPECT_NE(ClaimParallelPort(2, -1), 0);
    EXPECT_EQ(machine().port(1).holder(), hwsim::Port::Holder::Kit);
}

TEST_F(Kit, ByteIoReachesThePorts) {
    OutByte(0x278, 0x1A5);  // only the low 8 bits
    EXPECT_EQ(machine().port(1).data(), 0xA5);
    EXPECT_EQ(InByte(0x278), 0xA5);
    // One above the base is the status register; with no board input changed it reads 0x7F here.
    EXPECT_EQ(InByte(0x279), 0x7F);
    // The board: SDA low reads back as status bit 4 set (inverted board: data bit 1 set).
    OutByte(0x378, 0x02);
    EXPECT_EQ(InByte(0x379) & 0x10, 0x10);
    OutByte(0x378, 0x00);
    EXPECT_EQ(InByte(0x379) & 0x10, 0x00);
    // No port there: ignored, floating bus.
    OutByte(0x3BC, 0x55);
    EXPECT_EQ(InByte(0x3BC), 0xFF);
    // The address is the 16-bit one, sign-extended.
    machine().addPort(0x9000);
    ASSERT_EQ(GetParallelPortCount(), 3);
    ParallelPortInfo info{12, 0, 0};
    ASSERT_NE(GetParallelPortInfo(3, &info), 0);
    // As a signed 16-bit number 0x9000 is negative, so the wider field holds it with its upper
    // bits set. The cast drops those bits before comparing.
    EXPECT_EQ(static_cast<uint16_t>(info.baseAddress), 0x9000);
    OutByte(static_cast<int16_t>(0x9000), 0x33);
    EXPECT_EQ(InByte(static_cast<int16_t>(0x9000)), 0x33);
}

TEST_F(Kit, ByteIoFollowsPortsAddedAndRemovedAfterAnAccess) {
    // This first access matters: a port remembered from it would be stale once the port is removed
    // below.
    OutByte(0x378, 0x11);
    EXPECT_EQ(machine().port(0).data(), 0x11);
    machine().removePort(0x378);
    OutByte(0x378, 0x22);  // no port there any more
    EXPECT_EQ(InByte(0x378), 0xFF);
    // The same address now belongs to a new port object, and the write must reach that one.
    hwsim::Port& again = machine().addPort(0x378);
    OutByte(0x378, 0x33);
    EXPECT_EQ(again.data(), 0x33);
    EXPECT_EQ(InByte(0x378), 0x33);
    hwsim::Port& other = machine().addPort(0x3BC);
    OutByte(0x3BC, 0x44);
    // Going back to the first address after using another shows that each write finds its own
    // port: 0x44 stays in one and 0x55 lands in the other.
    OutByte(0x378, 0x55);
    EXPECT_EQ(other.data(), 0x44);
    EXPECT_EQ(again.data(), 0x55);
    machine().reset();  // ports made anew
    OutByte(0x378, 0x66);
    // The port is fetched again because the references taken above belong to the machine as it was
    // before the reset.
    EXPECT_EQ(machine().port(0).data(), 0x66);
    EXPECT_EQ(InByte(0x378), 0x66);
}

TEST_F(Kit, NoPortsGiveACountOfZero) {
    machine().clear();
    // The count has to be taken again after the clear, since SetUp had counted two.
    EXPECT_EQ(GetParallelPortCount(), 0);
    ParallelPortInfo info{12, 0, 0};
    EXPECT_EQ(GetParallelPortInfo(1, &info), 0);
}

TEST_F(Kit, HostBackendWithoutDevices) {
    auto root = std::filesystem::path(::testing::TempDir()) / "parport2k_empty";
    std::filesystem::create_directories(root / "dev");
    setenv("PARPORT2K_ROOT", root.c_str(), 1);
    setenv("PLATFORM_HARDWARE", "host", 1);
    EXPECT_EQ(GetParallelPortCount(), 0);
    ParallelPortInfo info{12, 0, 0};
    EXPECT_EQ(GetParallelPortInfo(1, &info), 0);
    EXPECT_EQ(ClaimParallelPort(1, -1), 0);
    EXPECT_EQ(InByte(0x378), 0xFF);
    OutByte(0x378, 0x12);
    // Port 0 sits at the same address 0x378, so a write that went to the simulation would show
    // 0x12 here.
    EXPECT_EQ(machine().port(0).data(), 0x00);  // the simulated machine is not touched
    std::filesystem::remove_all(root);
}

TEST_F(Kit, HostBackendListsDevicesAndBases) {
    // Stand-in device files: listed with their bases, but the claim (a ppdev ioctl) fails.
    auto root = std::filesystem::path(::testing::TempDir()) / "parport2k_fake";
    // Clears what an interrupted earlier run may have left, which could change the count.
    std::filesystem::remove_all(root);
    // The second device is made first, so the expected order must come from the number in the name
    // and not from creation. Of the two numbers in each file the first is the base: 888 is 0x378
    // and 632 is 0x278.
    for (auto [name, base] : {std::pair{"parport1", "632\t1656\n"}, std::pair{"parport0", "888\t1912\n"}}) {
        std::filesystem::create_directories(root / "dev");
        std::ofstream(root / "dev" / name).put('\0');
        std::filesystem::create_directories(root / "proc/sys/dev/parport" / name);
        std::ofstream(root / "proc/sys/dev/parport" / name / "base-addr") << base;
    }
    // Has the right prefix but no number after it, so it must not be counted.
    std::ofstream(root / "dev" / "parportx").put('\0');
    setenv("PARPORT2K_ROOT", root.c_str(), 1);
    setenv("PLATFORM_HARDWARE", "host", 1);
    ASSERT_EQ(GetParallelPortCount(), 2);
    ParallelPortInfo info{12, 0, 0};
    ASSERT_NE(GetParallelPortInfo(1, &info), 0);
    EXPECT_EQ(info.baseAddress, 888);
    ASSERT_NE(GetParallelPortInfo(2, &info), 0);
    EXPECT_EQ(info.baseAddress, 632);
    EXPECT_EQ(ClaimParallelPort(1, -1), 0);
    // The port is listed but cannot be claimed, so reading it gives the same 0xFF as an address
    // with no port.
    EXPECT_EQ(InByte(888), 0xFF);
    EXPECT_EQ(InByte(0x300), 0xFF);
    std::filesystem::remove_all(root);
}

}  // namespace
