// The host backend through ppdev, on the test double of the kernel's driver: the double as the
// driver answers, the kit's claims and register access, and one plain line for each reason a
// port cannot be used.
#include <parport2k/parport2k.h>

#include <kerneldouble/kerneldouble.h>

#include <hwsim/hwsim.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <string>

using hwsim::machine;
using kerneldouble::Host;

namespace {

class HostKit : public ::testing::Test {
protected:
    void SetUp() override {
        machine().reset();
        host = Host::Standard(kerneldouble::UniqueRoot("parport2k_host"));
    }
    void TearDown() override {
        host.reset();
        GetParallelPortCount();  // back on the simulated machine
    }

    std::string device(int n) { return host->parport(n).device(); }
    static int Request(int fd, unsigned long request, unsigned char* arg = nullptr) {
        return ioctl(fd, request, arg) == 0 ? 0 : errno;
    }

    std::unique_ptr<Host> host;
};

// The double as the kernel's ppdev documents it.
TEST_F(HostKit, DoubleAnswersAsPpdev) {
    const int a = open(device(0).c_str(), O_RDWR);
    const int b = open(device(0).c_str(), O_RDWR);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    unsigned char v = 0x02;
    EXPECT_EQ(Request(a, PPWDATA, &v), EINVAL);  // registers only once claimed
    EXPECT_EQ(Request(a, PPRSTATUS, &v), EINVAL);
    EXPECT_EQ(Request(a, PPRELEASE), EINVAL);
    EXPECT_EQ(machine().port(0).data(), 0x00);
    EXPECT_EQ(Request(a, PPEXCL), 0);
    EXPECT_EQ(Request(a, PPCLAIM), 0);
    EXPECT_EQ(Request(a, PPCLAIM), EINVAL);  // already held
    EXPECT_EQ(Request(a, PPEXCL), 0);        // registered exclusively: no error
    EXPECT_EQ(Request(b, PPCLAIM), EBUSY);   // another open file holds the port
    EXPECT_EQ(Request(b, PPEXCL), EINVAL);   // too late: b is registered
    EXPECT_EQ(machine().port(0).holder(), hwsim::Port::Holder::Kit);

    // The board's lines: SDA driven low (inverted data bit 1) reads back as status bit 4.
    EXPECT_EQ(Request(a, PPWDATA, &v), 0);
    EXPECT_EQ(machine().port(0).data(), 0x02);
    EXPECT_EQ(Request(a, PPRSTATUS, &v), 0);
    EXPECT_EQ(v & 0x10, 0x10);
    v = 0xF5;
    EXPECT_EQ(Request(a, PPWCONTROL, &v), 0);
    EXPECT_EQ(Request(a, PPRCONTROL, &v), 0);
    EXPECT_EQ(v, 0x05);  // the four control lines, as last written
    EXPECT_EQ(Request(a, 0x12345678ul, &v), EINVAL);
    EXPECT_EQ(Request(a, PPRCONTROL), EFAULT);

    close(a);  // closing releases the port
    EXPECT_FALSE(host->parport(0).claimed());
    EXPECT_EQ(Request(b, PPCLAIM), 0);
    EXPECT_EQ(Request(b, PPRELEASE), 0);
    close(b);

    // Another program holds the port; another driver (lp) refuses exclusive registration only.
    machine().port(0).setHeldByOther(true);
    int c = open(device(0).c_str(), O_RDWR);
    EXPECT_EQ(Request(c, PPCLAIM), EBUSY);
    close(c);
    machine().port(0).setHeldByOther(false);
    host->parport(0).setOtherDriver(true);
    c = open(device(0).c_str(), O_RDWR);
    EXPECT_EQ(Request(c, PPEXCL), 0);
    EXPECT_EQ(Request(c, PPCLAIM), ENXIO);
    close(c);
    c = open(device(0).c_str(), O_RDWR);
    EXPECT_EQ(Request(c, PPCLAIM), 0);
    close(c);
    EXPECT_EQ(host->parport(0).stats.unclaimedAccess, 3);

    host->parport(1).refuseOpen(EACCES);
    errno = 0;
    EXPECT_LT(open(device(1).c_str(), O_RDWR), 0);
    EXPECT_EQ(errno, EACCES);
}

TEST_F(HostKit, PortsAndTheBoardThroughPpdev) {
    ASSERT_EQ(GetParallelPortCount(), 2);
    ParallelPortInfo info{12, 0, 0};
    ASSERT_NE(GetParallelPortInfo(1, &info), 0);
    EXPECT_EQ(info.baseAddress, 0x378);
    ASSERT_NE(GetParallelPortInfo(2, &info), 0);
    EXPECT_EQ(info.baseAddress, 0x278);

    // Without a claim of the caller's (the Windows 9x road) the first access claims the port
    // and keeps it.
    kerneldouble::Parport& p = host->parport(0);
    OutByte(0x378, 0x02);
    EXPECT_EQ(InByte(0x379) & 0x10, 0x10);
    OutByte(0x378, 0x00);
    EXPECT_EQ(InByte(0x379) & 0x10, 0x00);
    EXPECT_EQ(InByte(0x378), 0x00);
    OutByte(0x37A, 0xF5);  // the control lines only
    EXPECT_EQ(InByte(0x37A), 0x05);
    EXPECT_TRUE(p.claimed());
    EXPECT_EQ(p.stats.opens, 1);
    EXPECT_EQ(p.stats.claims, 1);
    EXPECT_EQ(p.stats.dataWrites, 2);
    EXPECT_EQ(InByte(0x3BC), 0xFF);  // no port there
    EXPECT_EQ(host->parport(1).stats.opens, 0);
    // Counting again gives the ports up.
    ASSERT_EQ(GetParallelPortCount(), 2);
    EXPECT_FALSE(p.claimed());

    // Claimed by the caller (the NT road): held from claim to release, then closed.
    EXPECT_NE(ClaimParallelPort(1, -1), 0);
    EXPECT_TRUE(p.claimed());
    OutByte(0x378, 0x01);
    EXPECT_EQ(machine().port(0).data(), 0x01);
    EXPECT_NE(ReleaseParallelPort(1), 0);
    EXPECT_FALSE(p.claimed());
    EXPECT_EQ(ReleaseParallelPort(1), 0);
    EXPECT_EQ(p.stats.claims, p.stats.releases);
    EXPECT_EQ(p.stats.unclaimedAccess, 0);
}

// Each way the ports are shut: the kit's results stay what they always were, and stderr gets
// one plain line, once however often the door is tried.
TEST_F(HostKit, OneLineForEachReasonAPortCannotBeUsed) {
    const std::string root = host->root().string();
    const std::string dev0 = device(0);
    const std::string busy = "parport2k: " + dev0 +
                             " is held by another program or driver; close it (a printer daemon, or the lp "
                             "module: sudo rmmod lp) and search again\n";
    const std::string group = kerneldouble::GroupOf(dev0);
    struct Row {
        const char* name;
        std::function<void(Host&)> setup;
        std::string line;
        std::string results;  // count, claim of port 1 and of port 2, a read of port 1's status
    };
    const Row rows[] = {
        {"all well", [](Host&) {}, "", "2 1 1 6F"},
        {"no /dev/parport*",
         [](Host& h) {
             std::filesystem::remove(h.parport(0).device());
             std::filesystem::remove(h.parport(1).device());
         },
         "parport2k: no parallel ports: there is no " + root +
             "/dev/parport*; load parport_pc and ppdev (sudo modprobe parport_pc ppdev)\n",
         "0 0 0 FF"},
        {"no permission", [](Host& h) { h.parport(0).refuseOpen(EACCES); },
         "parport2k: no permission to open " + dev0 + " (group " + group + "); add the user to group " + group +
             " (sudo usermod -aG " + group + " $USER) and log in again\n",
         "2 0 1 FF"},
        {"another program holds it",
         [](Host& h) {
             const int fd = open(h.parport(0).device().c_str(), O_RDWR);
             ASSERT_EQ(ioctl(fd, PPCLAIM), 0);  // left open: held for the rest of the run
         },
         busy, "2 0 1 FF"},
        {"lp registered on the port", [](Host& h) { h.parport(0).setOtherDriver(true); }, busy, "2 0 1 FF"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host.reset();
        machine().reset();
        host = Host::Standard(kerneldouble::UniqueRoot("parport2k_host"));
        row.setup(*host);
        const kerneldouble::Apart run = kerneldouble::RunApart([] {
            std::string results;
            for (int attempt = 0; attempt < 2; ++attempt) {
                const int count = GetParallelPortCount();
                const int claim1 = ClaimParallelPort(1, -1) ? 1 : 0;
                ReleaseParallelPort(1);
                const int claim2 = ClaimParallelPort(2, -1) ? 1 : 0;
                ReleaseParallelPort(2);
                char text[32];
                std::snprintf(text, sizeof text, "%d %d %d %02X", count, claim1, claim2, InByte(0x379));
                results = text;
            }
            return results;
        });
        EXPECT_EQ(run.stderrText, row.line);
        EXPECT_EQ(run.result, row.results);
    }
}

}  // namespace
