// The user's roads with PLATFORM_HARDWARE=host: the program reaches the simulated machine only
// through ppdev and i2c-dev device files, served by the test double of the kernel's drivers.
// The wizard finds the board and the motherboard chip, a register write, EasySetup and a limit
// drag reach the chip on each medium, an NT-family system claims the port around every transfer,
// and each shut door leaves the program's own messages as they are plus one line on stderr.
#include "Mouse.h"
#include "UiFixture.h"

#include <ReadWritePage.h>
#include <VisualDisplayPage.h>

#include <core/Declarations.h>

#include <kerneldouble/kerneldouble.h>

#include <QApplication>
#include <QMouseEvent>

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <sstream>

namespace {

using namespace Declarations;

const char* const kNotFound = "Sorry, no QVM3650s were found. Please check all connections and try again";
const char* const kBoardEntry = "Found an QVM3650 at:2Eh, on printer port:378h";
const char* const kSmbusEntry = "An QVM3650 was found at:2Dh, on the SMBus";

// The lines of the kit and the host-controller library in what was written on stderr.
std::vector<std::string> DoorLines(const std::string& stderrText) {
    std::vector<std::string> out;
    std::istringstream in(stderrText);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("parport2k: ", 0) == 0 || line.rfind("smbus: ", 0) == 0) out.push_back(line);
    return out;
}

class HostJourney : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        host = kerneldouble::Host::Standard(kerneldouble::UniqueRoot("host_journey"));
    }
    void TearDown() override {
        UiFixture::TearDown();
        host.reset();
    }

    kerneldouble::Parport& board() { return host->parport(0); }
    kerneldouble::Adapter& adapter() { return host->adapter(3); }
    hwsim::Qvm3650& chip() { return BusMedium == 1 ? *machine.chipOnPort(0x378) : *machine.chipOnSmbus(0x2D); }
    VisualDisplayPage& visual() { return *form->visualDisplayPage; }
    void enter(MainForm::Tab t) { form->Main_Form_Tab->setCurrentTab(t); }

    // Searches the media given and lists what was found; the door lines written meanwhile.
    std::vector<std::string> search(bool pp, bool smbus) {
        ::testing::internal::CaptureStderr();
        open();
        next();
        tick(pp, smbus);
        if (withPorts)
            for (int n : {0, 1}) atSearch[n] = host->parport(n).stats;
        next();
        return DoorLines(::testing::internal::GetCapturedStderr());
    }
    std::vector<std::string> searchAgain() {
        ::testing::internal::CaptureStderr();
        back();
        next();
        return DoorLines(::testing::internal::GetCapturedStderr());
    }
    std::vector<QString> results() {
        std::vector<QString> out;
        for (int i = 0; i < wizard->SearchResultsLIST->ListCount(); ++i)
            out.push_back(wizard->SearchResultsLIST->List(i).section("  ", 0, 0));
        return out;
    }
    void expectNothingFound() {
        EXPECT_TRUE(results().empty());
        EXPECT_EQ(wizard->SearchResultsLBL->Caption(), kNotFound);
        EXPECT_FALSE(wizard->FinishCMD->isEnabled());
        EXPECT_EQ(boxes->count(), 0);
    }

    MainForm& finishOn(const QString& entry) {
        int index = -1;
        for (int i = 0; i < wizard->SearchResultsLIST->ListCount(); ++i)
            if (wizard->SearchResultsLIST->List(i).startsWith(entry)) index = i;
        if (index < 0) throw std::logic_error("entry not listed: " + entry.toStdString());
        wizard->SearchResultsLIST->setListIndex(index);
        finish();
        form = wizard->mainWindow();
        if (!form) throw std::logic_error("no main window");
        return *form;
    }

    // The analog output (0x19) chosen on the register page.
    void selectAnalogOutput() {
        enter(MainForm::ReadWriteTab);
        int entry = 0;
        for (int r = 0x13; r <= 0x19; ++r)
            if (hwsim::Qvm3650::exists(static_cast<uint8_t>(r))) ++entry;
        Click(form->readWritePage->read_writedisplaytext[static_cast<size_t>(entry)]);
        ASSERT_EQ(RegisterAddress, 0x19);
    }
    // The analog output written in hexadecimal.
    void writeRegister(const char* hex, int value) {
        selectAnalogOutput();
        ReadWritePage& rw = *form->readWritePage;
        rw.Text6->setText(hex);
        Click(rw.Command4);
        EXPECT_EQ(chip().peek(0x19), value);
    }

    // The start-bit notice answered Yes runs EasySetup: the chip started and its limits written.
    void easySetup() {
        boxes->answer(vb::vbYes);
        enter(MainForm::VisualDisplayTab);
        ASSERT_EQ(boxes->count(), 1);
        EXPECT_EQ(boxes->last().prompt, MainForm::StartBitNoticeText());
        EXPECT_EQ(chip().peek(0x40), 0x03);
        EXPECT_EQ(chip().peek(0x16), 0x02);
        EXPECT_EQ(chip().peek(0x33), 0xD3);
        EXPECT_EQ(chip().peek(0x34), 0xAB);
        ASSERT_EQ(SelectedChannel, 12);  // +12V on the gauge
        form->visual_timer->setEnabled(false);
    }

    // The +12V high marker dragged to 13 V: written while moving on the board, on release on
    // the motherboard SMBus.
    void dragTwelveVoltHighMarker() {
        LGAUGELib::LGauge& g = *visual().limits_gauge;
        g.setGaugeElement(3);
        const double from = g.ElementValue();
        const double y = g.trackRect().center().y();
        Mouse(&g, QEvent::MouseButtonPress, QPointF(g.pixelOf(from), y), Qt::LeftButton);
        Mouse(&g, QEvent::MouseMove, QPointF(g.pixelOf(13.0), y), Qt::LeftButton);
        EXPECT_EQ(chip().peek(0x33) != 0xD3, BusMedium == 1);
        Mouse(&g, QEvent::MouseButtonRelease, QPointF(g.pixelOf(13.0), y), Qt::NoButton);
        g.setGaugeElement(3);
        EXPECT_NEAR(g.ElementValue(), 13.0, 0.05);
        EXPECT_EQ(chip().peek(0x33), VisualDisplayPage::VoltageLimitCode(g.ElementValue(), 15.938 - 0.062));
        EXPECT_EQ(chip().peek(0x34), 0xAC);  // the low marker, one code higher
    }

    std::unique_ptr<kerneldouble::Host> host;
    kerneldouble::Parport::Stats atSearch[2];  // of each port when the last search began
    bool withPorts = true;
    MainForm* form = nullptr;
};

TEST_F(HostJourney, FindsTheBoardAndTheMotherboardChip) {
    ::testing::internal::CaptureStderr();
    open();
    next();
    EXPECT_EQ(wizard->SMBusBaseAddressTXT->Text(), "5000");  // from the adapter's name
    tick(true, true);
    next();
    EXPECT_TRUE(DoorLines(::testing::internal::GetCapturedStderr()).empty());
    EXPECT_EQ(results(), (std::vector<QString>{kBoardEntry, kSmbusEntry}));
    EXPECT_EQ(wizard->PrinterFoundInverted, std::vector<bool>{true});
    // Both ports searched through their device files; the chip on the adapter found once.
    EXPECT_GT(board().stats.statusReads, 0);
    EXPECT_GT(host->parport(1).stats.statusReads, 0);
    EXPECT_EQ(adapter().stats.addressCalls, 3);
    EXPECT_EQ(adapter().stats.transfers, 1);
    EXPECT_EQ(adapter().stats.forced, 0);
    EXPECT_EQ(host->adapter(0).stats.opens, 0);
    EXPECT_EQ(machine.smbus().baseQueries(), 0);
    EXPECT_EQ(boxes->count(), 0);
}

TEST_F(HostJourney, PrinterPortBoard) {
    search(true, false);
    finishOn(kBoardEntry);
    EXPECT_EQ(BusMedium, 1);
    EXPECT_EQ(PrinterPortAddress, 0x378);
    const int writes = board().stats.dataWrites;
    writeRegister("3c", 0x3C);
    easySetup();
    dragTwelveVoltHighMarker();
    EXPECT_GT(board().stats.dataWrites, writes);
    EXPECT_EQ(board().stats.unclaimedAccess, 0);
    EXPECT_TRUE(machine.smbus().transfers().empty());
    EXPECT_EQ(adapter().stats.transfers, 0);
}

TEST_F(HostJourney, MotherboardSmbus) {
    search(false, true);
    finishOn(kSmbusEntry);
    EXPECT_EQ(BusMedium, 0);
    EXPECT_EQ(ChipAddress, 0x2D);
    const int boardAout = machine.chipOnPort(0x378)->peek(0x19);
    const int boardWrites = board().stats.dataWrites;
    const int transfers = adapter().stats.transfers;
    writeRegister("A5", 0xA5);
    easySetup();
    dragTwelveVoltHighMarker();
    EXPECT_GT(adapter().stats.transfers, transfers + 40);
    EXPECT_EQ(adapter().stats.opens, 1);  // one open device for the whole run
    EXPECT_EQ(adapter().stats.forced, 0);
    EXPECT_EQ(machine.chipOnPort(0x378)->peek(0x19), boardAout);
    EXPECT_EQ(board().stats.dataWrites, boardWrites);
}

TEST_F(HostJourney, Windows2000ClaimsThePortAroundEveryTransfer) {
    setWindows("2000");
    search(true, false);
    EXPECT_EQ(results(), std::vector<QString>{kBoardEntry});
    // Six probes on each port, each one open, claim, release and close of its device.
    for (int n : {0, 1}) {
        const kerneldouble::Parport::Stats& s = host->parport(n).stats;
        EXPECT_EQ(s.claims - atSearch[n].claims, 6) << n;
        EXPECT_EQ(s.releases - atSearch[n].releases, 6) << n;
        EXPECT_EQ(s.opens - atSearch[n].opens, 6) << n;
        EXPECT_EQ(s.unclaimedAccess, 0) << n;
        EXPECT_FALSE(host->parport(n).claimed()) << n;
    }
    finishOn(kBoardEntry);

    // A bit write: read, write, read again.
    selectAnalogOutput();
    const kerneldouble::Parport::Stats before = board().stats;
    const int aout = chip().peek(0x19);
    Click(form->readWritePage->bit(0));
    EXPECT_EQ(chip().peek(0x19), aout ^ 0x01);
    EXPECT_EQ(board().stats.claims - before.claims, 3);
    EXPECT_EQ(board().stats.releases - before.releases, 3);
    EXPECT_FALSE(board().claimed());

    easySetup();
    const int claims = board().stats.claims;
    for (int i = 0; i < 5; ++i) emit form->visual_timer->Tick();
    EXPECT_GE(board().stats.claims - claims, 5 * 11);
    EXPECT_EQ(board().stats.claims, board().stats.releases);
    EXPECT_EQ(board().stats.refused, 0);
    EXPECT_FALSE(board().claimed());
}

// ---- Shut doors --------------------------------------------------------------------------------

TEST_F(HostJourney, NoDevicesAtAll) {
    host.reset();
    host = std::make_unique<kerneldouble::Host>(kerneldouble::UniqueRoot("host_journey"));
    withPorts = false;
    const std::string root = host->root().string();
    const auto lines = search(true, true);
    expectNothingFound();
    EXPECT_EQ(wizard->SMBusBaseAddressTXT->Text(), "0");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("smbus: no SMBus host controller: no i2c adapter under " + root, 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("parport2k: no parallel ports: there is no " + root + "/dev/parport*", 0), 0u) << lines[1];
    EXPECT_TRUE(searchAgain().empty());  // once per run
}

TEST_F(HostJourney, NoPermissionForTheBoardPort) {
    board().refuseOpen(EACCES);
    const auto lines = search(true, false);
    expectNothingFound();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("parport2k: no permission to open " + board().device() + " (group ", 0), 0u) << lines[0];
    EXPECT_GT(host->parport(1).stats.statusReads, 0);  // the other port was searched
    // The user joins the group and searches again.
    board().refuseOpen(0);
    EXPECT_TRUE(searchAgain().empty());
    EXPECT_EQ(results(), std::vector<QString>{kBoardEntry});
}

TEST_F(HostJourney, PortHeldByAnotherProgram) {
    setWindows("2000");
    const int other = ::open(board().device().c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    ASSERT_EQ(ioctl(other, PPCLAIM), 0);
    const auto lines = search(true, false);
    expectNothingFound();
    EXPECT_EQ(board().stats.refused - atSearch[0].refused, 6);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "parport2k: " + board().device() +
                            " is held by another program or driver; close it (a printer daemon, or the lp module: "
                            "sudo rmmod lp) and search again");
    // The other program lets go.
    ioctl(other, PPRELEASE);
    close(other);
    EXPECT_TRUE(searchAgain().empty());
    EXPECT_EQ(results(), std::vector<QString>{kBoardEntry});
}

TEST_F(HostJourney, KernelDriverHoldsTheMotherboardChip) {
    adapter().bindDriver(0x2D, "examplemon");
    const auto lines = search(false, true);
    expectNothingFound();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "smbus: address 2Dh on " + adapter().device() +
                            " is held by the kernel driver examplemon; unbind it to reach the chip (echo 3-002d | "
                            "sudo tee " +
                            host->root().string() + "/sys/bus/i2c/drivers/examplemon/unbind)");
    EXPECT_EQ(adapter().stats.forced, 0);
    // The user unbinds it.
    adapter().unbindDriver(0x2D);
    EXPECT_TRUE(searchAgain().empty());
    EXPECT_EQ(results(), std::vector<QString>{kSmbusEntry});
}

}  // namespace
