/*
 * Runs a four-page wizard that looks for a chip on the printer ports and the on-board SMBus by
 * reading its company id, then commits the device the user picks. Form_Load prepares the candidate
 * addresses and page texts; the buttons then move CurrentPage, and the page with that number is
 * slid into view. StartSearch blocks while it fills the PrinterFound and SMBusFound lists, and
 * ListSearchResults turns them into rows of text. FinishCMD_Click reads the chosen row's text back
 * to find the device, sets up the bus library and Declarations, and opens the main window.
 * WizardFinished decides whether closing the wizard also closes the other windows.
 */
#include "InitForm.h"

#include "MainForm.h"
#include "Pictures.h"
#include "Place.h"

#include <core/Declarations.h>
#include <core/LinkNewComPort.h>
#include <core/Registers.h>

#include <QRegularExpression>

#include <exception>
#include <functional>
#include <stdexcept>

using namespace vb;

namespace {

constexpr OLE_COLOR DarkGreen = RGB(0, 128, 0);
constexpr OLE_COLOR DarkRed = RGB(192, 0, 0);
// A hidden page (left -5000) must lie wholly outside the window.
constexpr int PageWidth = 4920;
constexpr int FormWidth = 6360;

// Turns a failed HRESULT into a ComError, so a run of COM calls can be written in a row and the
// first failure leaves the whole routine.
void Check(HRESULT hr) {
    if (FAILED(hr)) throw ComError(hr);
}

// Upper-case hexadecimal without prefix or leading zeros.
QString Hex(uint32_t v) { return QString::number(v, 16).toUpper(); }
// Goes through uint16_t so that a negative SHORT is not sign-extended: -17408 gives "BC00", not
// "FFFFBC00".
QString Hex16(int16_t v) { return Hex(static_cast<uint16_t>(v)); }

// Takes ownership of s and frees it, so the caller must not use it afterwards. A null BSTR gives
// an empty string, and SysFreeString accepts null.
QString FromBstr(BSTR s) {
    QString r = s ? QString::fromUtf16(s, static_cast<qsizetype>(SysStringLen(s))) : QString();
    SysFreeString(s);
    return r;
}

// ComPort.PrinterPort / ComPort.SMBus, or null when the bus library cannot give them.
com::Ptr<_PrinterPort> TryPrinterPort() {
    // Two kinds of failure end in the same null pointer: an HRESULT from the property, and an
    // exception thrown while getting the library's root object. Callers need only test the
    // pointer.
    com::Ptr<_PrinterPort> pp;
    try {
        if (FAILED(LinkNewComPort::Root()->get_PrinterPort(pp.put()))) pp.reset();
    } catch (const std::exception&) {
        pp.reset();
    }
    return pp;
}

// Accepts a null pp, so the result of TryPrinterPort can be passed straight in; null in gives null
// out.
com::Ptr<_SMBusProtocall> TryProtocol(_PrinterPort* pp) {
    com::Ptr<_SMBusProtocall> sp;
    if (pp && FAILED(pp->get_SMBusProtocall(sp.put()))) sp.reset();
    return sp;
}

com::Ptr<_SMBus> TrySMBus() {
    com::Ptr<_SMBus> smb;
    try {
        if (FAILED(LinkNewComPort::Root()->get_SMBus(smb.put()))) smb.reset();
    } catch (const std::exception&) {
        smb.reset();
    }
    return smb;
}

// Runs one step of a routine that passes over a failing step.
void PassOver(const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception&) {}
}

// All pages share one position and size, so they lie on top of one another until HideAllPanels has
// moved them away.
Frame* MakePage(QWidget* parent, const QString& name) {
    return ui::Place<Frame>(parent, name, InitForm::PageShownLeft, 120, PageWidth, 3600);
}

// The buttons share one row at top 3900, below the pages, which end at 120 + 3600 = 3720. Only
// left varies: Back ends at 1800 + 1035 = 2835, exactly where Next begins.
CommandButton* MakeButton(QWidget* parent, const QString& name, const QString& caption, int left) {
    return ui::Place<CommandButton>(parent, name, left, 3900, 1035, 375, caption);
}

}  // namespace

InitForm::InitForm(QWidget* parent) : Form(parent) {
    setName("InitForm");
    setCaption("Zunar Device Search");
    setWidth(FormWidth);
    setHeight(4440);
    // Place and setWidth work in twips, while Qt's setFixedSize wants pixels, hence the
    // conversion.
    setFixedSize(twipsToPixels(FormWidth), twipsToPixels(4440));

    Image1 = ui::Place<Image>(this, "Image1", 120, 120, 1080, 3600);
    Image1->setStretch(true);
    Image1->setPicture(Pictures::WizardBanner(QSize(twipsToPixels(1080), twipsToPixels(3600))));

    createWelcomePage();
    createSearchMediumPage();
    createSearchingPage();
    createResultsPage();
    createButtons();
    // Must come after the create steps, because connect needs the button pointers they fill in.
    connectHandlers();
}

// Page 1: welcome.
void InitForm::createWelcomePage() {
    WelcomePanel = MakePage(this, "WelcomePanel");
    WelcomeLBL = ui::PlaceLabel(WelcomePanel, "WelcomeLBL", QString(), 240, 480, 4440, 1500);
    WelcomeLBL->setFontSize(12);
    WelcomeLBL->setFontBold(true);
    WelcomeInstructionsLBL = ui::PlaceLabel(WelcomePanel, "WelcomeInstructionsLBL", QString(), 240, 3000, 4440, 360);
}

// Page 2: search medium.
void InitForm::createSearchMediumPage() {
    SeclectComsMediumPanel = MakePage(this, "SeclectComsMediumPanel");
    PPCheck = ui::Place<CheckBox>(SeclectComsMediumPanel, "PPCheck", 180, 300, 2040, 330, "Parallel Printer Port");
    // The printer port is the medium chosen at the start, so Next on page 2 can search without any
    // further choice.
    PPCheck->setValue(1);
    PPSearchDescLBL = ui::PlaceLabel(SeclectComsMediumPanel, "PPSearchDescLBL", QString(), 2340, 330, 2460, 720);
    PPSearchDescLBL->setForeColor(DarkGreen);
    SMBusCheck = ui::Place<CheckBox>(SeclectComsMediumPanel, "SMBusCheck", 180, 1200, 2040, 330, "On-Board SMBus");
    SMBusCheck->setValue(0);
    SMBusSearchDescLBL =
        ui::PlaceLabel(SeclectComsMediumPanel, "SMBusSearchDescLBL", QString(), 2340, 1230, 2460, 1260);
    SMBusSearchDescLBL->setForeColor(DarkGreen);
    SMBusBaseAddressTXT = ui::Place<TextBox>(SeclectComsMediumPanel, "SMBusBaseAddressTXT", 480, 1620, 1200, 330);
    SMBusBaseAddressTXT->setText("000");
    USBCheck = ui::Place<CheckBox>(SeclectComsMediumPanel, "USBCheck", 180, 2580, 2040, 330, "USB");
    USBCheck->setValue(0);
    // Disabled and hidden as well as cleared, so the user cannot choose this medium from the page.
    USBCheck->setEnabled(false);
    USBCheck->setVisible(false);
    USBSearchDescLBL = ui::PlaceLabel(SeclectComsMediumPanel, "USBSearchDescLBL", QString(), 2340, 2610, 2460, 360);
    USBSearchDescLBL->setForeColor(DarkGreen);
    USBSearchDescLBL->setVisible(false);
    SearchMediumInstLBL =
        ui::PlaceLabel(SeclectComsMediumPanel, "SearchMediumInstLBL", QString(), 240, 3000, 4440, 360);
}

// Page 3: searching.
void InitForm::createSearchingPage() {
    SearchingPanel = MakePage(this, "SearchingPanel");
    SearchingLBL = ui::PlaceLabel(SearchingPanel, "SearchingLBL", "Searching", 240, 300, 4440, 360);
    SearchingLBL->setFontBold(true);
    SearchingLBL->setFontSize(12);
    SearchingDetailsLBL = ui::PlaceLabel(SearchingPanel, "SearchingDetailsLBL", QString(), 240, 900, 4440, 600);
    SearchProgress = ui::Place<MSComctlLib::ProgressBar>(SearchingPanel, "SearchProgress", 240, 1800, 4440, 330);
    SearchProgress->setValue(0);
}

// Page 4: results.
void InitForm::createResultsPage() {
    SearchResultsPanel = MakePage(this, "SearchResultsPanel");
    SearchResultsDescLBL =
        ui::PlaceLabel(SearchResultsPanel, "SearchResultsDescLBL", "Search Results", 240, 240, 4440, 360);
    SearchResultsDescLBL->setFontBold(true);
    SearchResultsDescLBL->setFontSize(12);
    SearchResultsLIST = ui::Place<ListBox>(SearchResultsPanel, "SearchResultsLIST", 120, 660, 4680, 1500);
    SearchResultsLBL = ui::PlaceLabel(SearchResultsPanel, "SearchResultsLBL", QString(), 240, 2280, 4440, 600);
    SearchInsLBL = ui::PlaceLabel(SearchResultsPanel, "SearchInsLBL", QString(), 240, 3000, 4440, 360);
}

// The wizard's buttons along the bottom, Back and Finish off at the start.
void InitForm::createButtons() {
    BackCMD = MakeButton(this, "BackCMD", "< Back", 1800);
    BackCMD->setEnabled(false);
    NextCMD = MakeButton(this, "NextCMD", "Next >", 2835);
    FinishCMD = MakeButton(this, "FinishCMD", "Finish", 3990);
    FinishCMD->setEnabled(false);
    CancelCMD = MakeButton(this, "CancelCMD", "Cancel", 5145);
}

void InitForm::connectHandlers() {
    connect(NextCMD, &CommandButton::Click, this, &InitForm::NextCMD_Click);
    connect(BackCMD, &CommandButton::Click, this, &InitForm::BackCMD_Click);
    connect(FinishCMD, &CommandButton::Click, this, &InitForm::FinishCMD_Click);
    connect(CancelCMD, &CommandButton::Click, this, &InitForm::CancelCMD_Click);
}

// Defined here, where MainForm.h is included, so that MainForm is a complete type when mainForm_
// is destroyed.
InitForm::~InitForm() = default;

// ---- Load and pages -----------------------------------------------------------------------------

void InitForm::Form_Load() {
    try {
        // Drops any object from an earlier load first, since the call below writes a new pointer
        // into OSInfo.
        OSInfo.reset();
        Check(CoCreateInstance(CLSID_OS, nullptr, CLSCTX_INPROC_SERVER, IID__OS, OSInfo.putVoid()));
        if (!OSInfo) throw ComError(E_POINTER);

        com::Ptr<_PrinterPort> pp;
        // Reaching the printer port and its protocol object here makes a missing bus library show
        // up at load, before any page text is set.
        Check(LinkNewComPort::Root()->get_PrinterPort(pp.put()));
        if (!pp) throw ComError(E_POINTER);
        com::Ptr<_SMBusProtocall> sp;
        Check(pp->get_SMBusProtocall(sp.put()));
        if (!sp) throw ComError(E_POINTER);
        Check(sp->put_BitsToStayHigh(0));

        // The order matters: InitWizard can throw while asking for the build number or the SMBus
        // base, and the candidate addresses are in place by then.
        SetCandidateAddresses();
        InitWizard();
        PrinterFoundCount = 0;
    } catch (const std::exception&) {
        MsgBox("Error in Init Form Load", vbOKOnly | vbCritical, "Error");
        // The pages were never set up: show the welcome page alone, so that the wizard can be
        // gone through (a search then finds nothing) instead of showing four pages on top of
        // one another.
        if (CurrentPage == 0) {
            CurrentPage = 1;
            CollectPanels();
            HideAllPanels();
            ShowPage(CurrentPage);
        }
    }
}

void InitForm::SetCandidateAddresses() {
    // Empties all four slots before three are filled. The last slot stays empty, and the search
    // loops skip empty slots.
    CandidateAddresses = {};
    // These are in the form the printer port protocol takes. The SMBus search halves them: 0x5C
    // becomes 0x2E, 0x58 becomes 0x2C and 0x5A becomes 0x2D.
    CandidateAddresses[0] = 0x5C;
    CandidateAddresses[1] = 0x58;
    CandidateAddresses[2] = 0x5A;
}

void InitForm::InitWizard() {
    CurrentPage = 1;
    // Panels must be filled before ShowPage, which looks pages up there and does nothing for a
    // number it cannot find.
    CollectPanels();
    HideAllPanels();
    ShowPage(CurrentPage);
    ShowWelcomeText();
    ShowSearchMediumText();
    ShowSearchingText();
    ShowResultsText();
}

void InitForm::CollectPanels() {
    Panels.clear();
    // The position in this list gives the page number, so it must follow the numbering of
    // CurrentPage. The texts must match the names given to MakePage, or the page gets no entry and
    // cannot be shown.
    const char* names[] = {"WelcomePanel", "SeclectComsMediumPanel", "SearchingPanel", "SearchResultsPanel"};
    int key = 1;
    for (const char* name : names) {
        for (Frame* f : findChildren<Frame*>()) {
            if (f->Name() == QLatin1String(name)) {
                Panels[QString::number(key)] = f;
                break;
            }
        }
        ++key;
    }
}

void InitForm::HideAllPanels() {
    // Pages are moved rather than made invisible. At left -5000 and width 4920 the right edge lies
    // at -80, outside the window. Every Frame under the form is moved, so a frame nested in a page
    // would be moved too.
    for (Frame* f : findChildren<Frame*>()) f->setLeft(PageHiddenLeft);
}

void InitForm::ShowPage(uint8_t page) {
    auto it = Panels.find(QString::number(page));
    if (it != Panels.end()) it->second->setLeft(PageShownLeft);
}

void InitForm::ShowWelcomeText() {
    setCaption("QVM3650 Search Wizard");
    WelcomeLBL->setCaption("This QVM3650 Search Wizard will find any QVM3650s that can be controlled by this software");
    WelcomeInstructionsLBL->setCaption("Click 'Next' to start.");
}

int InitForm::BuildNumber() {
    // Form_Load can fail before OSInfo is created, so a null pointer is reported as an exception
    // instead of being followed.
    if (!OSInfo) throw ComError(E_POINTER);
    BSTR text = nullptr;
    Check(OSInfo->OSBuildNumber(&text));
    const QString t = FromBstr(text).trimmed();
    // Text that is not a number, including an empty one, throws; a fraction is cut off by the cast
    // at the end.
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok) throw std::runtime_error("build number is not a number");
    return static_cast<int>(v);
}

void InitForm::ShowSearchMediumText() {
    PPSearchDescLBL->setCaption("Remember to connect the QVM3650 evaluation board to the printer port");

    // The text is fetched afresh for every comparison.
    bool smbusAllowed = false;
    // BuildNumber stands on the left of || so that it runs for every build in the list. With the
    // operands swapped, the first match would stop further calls.
    for (int build : {950, 1111, 1998, 2222, 3000}) smbusAllowed = (BuildNumber() == build) || smbusAllowed;
    if (smbusAllowed) {
        SMBusSearchDescLBL->setCaption(
            "The Southbridge or ICH of Intel chipsets. For unsupported Intel chipsets, enter SMBBA here (Hex).");
        com::Ptr<_SMBus> smb;
        Check(LinkNewComPort::Root()->get_SMBus(smb.put()));
        if (!smb) throw ComError(E_POINTER);
        LONG base = 0;
        Check(smb->get_SMBusBaseAddress(&base));
        // Set only when the base was really read. ApplyTypedBaseAddress leaves the library alone
        // while this is empty.
        foundBase_ = base;
        // The shown text is kept so that a later comparison can tell whether the user has edited
        // the box.
        shownBaseAddress_ = Hex(static_cast<uint32_t>(base));
        SMBusBaseAddressTXT->setText(shownBaseAddress_);
    } else {
        SMBusSearchDescLBL->setCaption("Sorry, SMBus communication is only supported on Windows 95,98 and ME.");
        SMBusSearchDescLBL->setForeColor(DarkRed);
        // Clearing the check matters as well as disabling it, since StartSearch and SearchDevices
        // look at the value alone.
        SMBusCheck->setValue(0);
        SMBusCheck->setEnabled(false);
        SMBusBaseAddressTXT->setEnabled(false);
    }

    bool usbRefused = false;
    for (int build : {950, 1111}) usbRefused = (BuildNumber() == build) || usbRefused;
    if (usbRefused) {
        USBSearchDescLBL->setCaption("Sorry, USB communication is not supported on Windows 95.");
        USBSearchDescLBL->setForeColor(DarkRed);
        USBCheck->setValue(0);
        USBCheck->setEnabled(false);
    }

    SearchMediumInstLBL->setCaption("Click 'Next' to search for the QVM3650.");
}

void InitForm::ShowSearchingText() {
    SearchingDetailsLBL->setCaption("Please wait while searching for available QVM3650s.");
}

void InitForm::ShowResultsText() {
    SearchResultsLBL->setCaption("Please select one of the QVM3650s found above.");
    SearchInsLBL->setCaption("Click 'Next' to Continue");
}

// ---- Page moves --------------------------------------------------------------------------------

void InitForm::NextCMD_Click() {
    // MoveWizardPage treats any value but 0 as forward; BackCMD_Click uses 0.
    MoveDirection = -1;
    MoveWizardPage();
}

void InitForm::BackCMD_Click() {
    MoveDirection = 0;
    MoveWizardPage();
}

void InitForm::MoveWizardPage() {
    const bool next = MoveDirection != 0;
    // Page 3 has no case because it is left by StartSearch itself. Next on page 4 and Back on page
    // 1 do nothing.
    switch (CurrentPage) {
    case 1:
        if (next) GoToMediumPage();
        break;
    case 2:
        if (next)
            StartSearch();
        else
            GoToWelcomePage();
        break;
    case 4:
        if (!next) BackToMediumPage();
        break;
    default: break;
    }
}

void InitForm::GoToMediumPage() {
    CurrentPage = 2;
    HideAllPanels();
    ShowPage(CurrentPage);
    BackCMD->setEnabled(true);
}

void InitForm::GoToWelcomePage() {
    CurrentPage = 1;
    HideAllPanels();
    ShowPage(CurrentPage);
    BackCMD->setEnabled(false);
}

void InitForm::BackToMediumPage() {
    // The search appends to these lists, so they must be emptied before another one, or old
    // devices would be listed again beside the new ones.
    SearchResultsLIST->Clear();
    PrinterFoundAddress.clear();
    PrinterFoundPort.clear();
    PrinterFoundInverted.clear();
    PrinterFoundCount = 0;
    SMBusFoundAddress.clear();
    SMBusFoundCount = 0;
    CurrentPage = 2;
    HideAllPanels();
    ShowPage(CurrentPage);
    // StartSearch leaves Next off and may leave Finish on; page 2 needs the reverse.
    NextCMD->setEnabled(true);
    FinishCMD->setEnabled(false);
}

void InitForm::StartSearch() {
    // Checked before anything changes, so with no medium chosen the user simply stays on page 2.
    if (PPCheck->Value() != 1 && SMBusCheck->Value() != 1 && USBCheck->Value() != 1) {
        MsgBox("Please select a search medium", vbOKOnly, "A problem was detected");
        return;
    }
    CurrentPage = 3;
    HideAllPanels();
    ShowPage(CurrentPage);
    // The search runs in this same call and does not return to the event loop, so the page has to
    // be painted by hand before it starts.
    SearchingPanel->repaint();

    CancelCMD->setEnabled(false);
    BackCMD->setEnabled(false);
    NextCMD->setEnabled(false);
    FinishCMD->setEnabled(false);
    setMousePointer(vbHourglass);

    // Loads the main window without showing it; FinishCMD_Click shows this same object later.
    LoadMainWindow();
    SearchDevices();

    CancelCMD->setEnabled(true);
    BackCMD->setEnabled(true);
    NextCMD->setEnabled(false);
    // Must come before ListSearchResults, which turns Finish off again when nothing was found.
    FinishCMD->setEnabled(true);
    setMousePointer(vbDefault);

    ListSearchResults();
    CurrentPage = 4;
    HideAllPanels();
    ShowPage(CurrentPage);
    // Made ready for the next search, since ProgressStep adds to whatever value the bar holds.
    SearchProgress->setValue(0);
}

void InitForm::LoadMainWindow() {
    // Created once and then kept, so a second search reuses the window and loads it only if it has
    // been unloaded.
    if (!mainForm_) mainForm_ = std::make_unique<MainForm>();
    if (!mainForm_->IsLoaded()) mainForm_->Load();
}

void InitForm::UnloadMainWindow() {
    if (mainForm_ && mainForm_->IsLoaded()) mainForm_->Unload();
}

void InitForm::ShowMainWindow() {
    if (!mainForm_) mainForm_ = std::make_unique<MainForm>();
    mainForm_->Show();
}

// ---- Search -------------------------------------------------------------------------------------

uint8_t InitForm::CountElements(const std::array<std::optional<int16_t>, 4>& list) {
    // Empty slots count too, so the result is the size of the list, 4, and not the number of
    // addresses in it. SearchSMBus therefore gets steps of 33 / (4 - 1) = 11.
    uint8_t n = 0;
    for (const auto& slot : list) {
        (void)slot;
        ++n;
    }
    return n;
}

void InitForm::ProgressStep(float s) {
    // Stops at the maximum: with a maximum of 33 and a value of 32, a step of 8 gives 33, not 40.
    if (SearchProgress->Max() < SearchProgress->Value() + s)
        SearchProgress->setValue(SearchProgress->Max());
    else
        SearchProgress->setValue(SearchProgress->Value() + s);
    // Repainted at once because no events are handled during the search.
    SearchingPanel->repaint();
}

void InitForm::SearchDevices() {
    // Each chosen medium is worth 33 units, so the sum is at most 99 and fits a uint8_t.
    uint8_t max = 0;
    if (PPCheck->Value() == 1) max += 33;
    if (SMBusCheck->Value() == 1) max += 33;
    if (USBCheck->Value() == 1) max += 33;
    SearchProgress->setMax(max);

    if (PPCheck->Value() == 1) SearchPrinterPorts();
    if (SMBusCheck->Value() == 1) SearchSMBus();
    if (USBCheck->Value() == 1) SearchUSB();
}

// A bus-library call that fails during the search counts as no answer: a port that cannot be
// selected gets no probes, a probe that fails finds nothing.
void InitForm::SearchPrinterPorts() {
    com::Ptr<_PrinterPort> pp = TryPrinterPort();
    if (!pp) return;
    BYTE n = 0;
    if (FAILED(pp->get_PrinterPortsDetected(&n))) return;
    for (int p = 0; p < n; ++p) {
        // 33 / 4 is an integer division, so each port adds 8. The step comes before the calls that
        // may skip the port, so the bar moves for those ports as well.
        ProgressStep(static_cast<float>(33 / 4));
        // The port must be selected before its protocol object is used, as the probes below go to
        // the selected port.
        if (FAILED(pp->put_PortAddressIndex(static_cast<BYTE>(p)))) continue;
        com::Ptr<_SMBusProtocall> sp = TryProtocol(pp.get());
        if (!sp) continue;
        // Each address is tried with the data line normal and inverted: three addresses give six
        // probes per port. Every probe that answers adds its own entry.
        for (VARIANT_BOOL polarity : {VARIANT_FALSE, VARIANT_TRUE}) {
            if (FAILED(sp->put_DataInverted(polarity))) continue;
            for (const auto& slot : CandidateAddresses) {
                if (!slot) continue;
                BYTE r = 0;
                // A successful read is not enough; the device must also return the expected
                // company id.
                if (FAILED(sp->PortRead(static_cast<BYTE>(*slot), QVM3650::CompanyId, &r)) ||
                    r != QVM3650::CompanyIdValue)
                    continue;
                VARIANT_BOOL inverted = polarity;
                // If the setting cannot be read back, the polarity just tried is recorded instead.
                if (FAILED(sp->get_DataInverted(&inverted))) inverted = polarity;
                // These three lists grow together and share one index, which FinishCMD_Click uses
                // to restore address, port and polarity. Always add to all of them.
                PrinterFoundAddress.push_back(*slot);
                PrinterFoundPort.push_back(static_cast<uint8_t>(p));
                PrinterFoundInverted.push_back(inverted != VARIANT_FALSE);
                ++PrinterFoundCount;
            }
        }
    }
}

std::optional<int32_t> InitForm::ParseBaseAddress(const QString& text) {
    // Takes one to four hex digits with an optional &H or 0x in front and an optional h behind.
    // "E800", "&HE800" and "0xE800h" all give 59392; "12345" is refused.
    static const QRegularExpression form(QStringLiteral("^(?:&[Hh]|0[xX])?([0-9A-Fa-f]{1,4})[Hh]?$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const int32_t v = m.captured(1).toInt(nullptr, 16);
    // Zero counts as no address, so "000" yields nothing.
    if (v <= 0) return std::nullopt;
    return v;
}

// The user may type the host controller's base address for a chipset the bus library does not
// know: a valid hexadecimal text that differs from what the program showed is handed to the
// bus library; otherwise the base the library found is kept (or put back).
void InitForm::ApplyTypedBaseAddress() {
    if (!foundBase_) return;
    com::Ptr<_SMBus> smb = TrySMBus();
    if (!smb) return;
    const QString text = SMBusBaseAddressTXT->Text();
    std::optional<int32_t> typed;
    // Unchanged or invalid text leaves typed empty, and the base found at load is wanted. So if
    // E800 was applied in one search and the box is then set back, the next search restores the
    // found base.
    if (text.trimmed() != shownBaseAddress_) typed = ParseBaseAddress(text);
    const LONG wanted = typed ? *typed : *foundBase_;
    LONG now = 0;
    // Skips the write when the library already holds the wanted base. If the read fails, the write
    // is still tried.
    if (SUCCEEDED(smb->get_SMBusBaseAddress(&now)) && now == wanted) return;
    smb->put_SMBusBaseAddress(wanted);
}

void InitForm::SearchSMBus() {
    const uint8_t k = CountElements(CandidateAddresses);
    const float s = static_cast<float>(33 / (k - 1));
    // Must run before the probes, which go through the controller at this base address.
    ApplyTypedBaseAddress();
    com::Ptr<_SMBus> smb = TrySMBus();
    for (const auto& slot : CandidateAddresses) {
        // Runs for empty slots too. Four steps of 11 make 44, and ProgressStep cuts off what goes
        // past the maximum.
        ProgressStep(s);
        if (!slot || !smb) continue;
        // The SMBus calls take the address without its lowest bit, and the halved value is what
        // gets stored and listed.
        const int16_t a = static_cast<int16_t>(*slot / 2);
        BYTE r = 0;
        if (FAILED(smb->PortRead(static_cast<BYTE>(a), QVM3650::CompanyId, &r)) || r != QVM3650::CompanyIdValue)
            continue;
        SMBusFoundAddress.push_back(a);
        ++SMBusFoundCount;
    }
}

void InitForm::SearchUSB() {
    const uint8_t k = CountElements(CandidateAddresses);
    for (size_t i = 0; i < CandidateAddresses.size(); ++i) ProgressStep(static_cast<float>(33 / (k - 1)));
}

// ---- Results and commit -------------------------------------------------------------------------

void InitForm::ListSearchResults() {
    // Row number in the list box and in EntryDeviceAddress; it advances only when a row is added.
    int j = 0;
    // Number of the found device, counted from 1 even when its row is passed over. If the first of
    // two devices cannot be listed, the second appears in row 0 as "Printer 2" and still leads to
    // index 1 of the PrinterFound lists.
    int q = 0;
    EntryDeviceAddress.clear();

    if (!PrinterFoundAddress.empty()) {
        com::Ptr<_PrinterPort> pp = TryPrinterPort();
        for (size_t k = 0; k < PrinterFoundAddress.size(); ++k) {
            ++q;
            if (pp) pp->put_PortAddressIndex(PrinterFoundPort[k]);
            SHORT base = 0;
            // An entry whose port cannot be read back is passed over; the entries and their
            // device addresses stay aligned.
            if (!pp || FAILED(pp->get_PortAddress(&base))) continue;
            // FinishCMD_Click matches the "Printer" and number at the end of this text, so the
            // ending and its pattern must change together.
            const QString text = "Found an QVM3650 at:" + Hex16(static_cast<int16_t>(PrinterFoundAddress[k] / 2)) +
                                 "h, on printer port:" + Hex16(base) + "h" + QString(50, ' ') + "Printer" + " " +
                                 QString::number(q);
            SearchResultsLIST->AddItem(text, j);
            // Keeps the first row selected, so Finish has a choice even if the user clicks
            // nothing.
            SearchResultsLIST->setListIndex(0);
            EntryDeviceAddress.push_back(static_cast<uint8_t>(PrinterFoundAddress[k]));
            ++j;
        }
    }

    for (int16_t a : SMBusFoundAddress) {
        const QString text =
            "An QVM3650 was found at:" + Hex16(a) + "h, on the SMBus" + QString(98, ' ') + "SMBus" + Hex16(a);
        SearchResultsLIST->AddItem(text, j);
        SearchResultsLIST->setListIndex(0);
        // SMBus rows hold the halved address and printer rows the full one, so ChipAddress is 0x2E
        // or 0x5C for the same candidate, depending on the bus.
        EntryDeviceAddress.push_back(static_cast<uint8_t>(a));
        ++j;
    }

    if (j == 0) {
        SearchResultsLBL->setCaption("Sorry, no QVM3650s were found. Please check all connections and try again");
        SearchInsLBL->setCaption("Click Back to continue...");
        // Undoes the enabling done in StartSearch just before, leaving Back and Cancel as the ways
        // on.
        FinishCMD->setEnabled(false);
        SearchResultsLIST->Clear();
    } else {
        SearchResultsLBL->setCaption("Please select one of the QVM3650s found above.");
        SearchInsLBL->setCaption("Click 'Finish' to Continue");
    }
}

void InitForm::FinishCMD_Click() {
    const int selected = SearchResultsLIST->ListIndex();
    if (selected < 0) return;  // nothing chosen: nothing to commit
    const QString t = SearchResultsLIST->List(selected);
    bool decoded = false;

    // The whole entry number after "Printer", so that the tenth and later entries commit too.
    static const QRegularExpression printerTag(QStringLiteral("Printer (\\d+)$"));
    // Needs exactly two hex digits at the end. The candidates give 2C, 2D and 2E; a halved address
    // below 10 hex would print as one digit and not match.
    static const QRegularExpression smbusTag(QStringLiteral("SMBus([0-9A-Fa-f]{2})$"));

    if (const QRegularExpressionMatch m = printerTag.match(t); m.hasMatch()) {
        const size_t n = m.captured(1).toUInt();
        // The number comes from text, so its range is checked before it is used, less one, as an
        // index.
        const bool known = n >= 1 && n <= PrinterFoundAddress.size();
        com::Ptr<_PrinterPort> pp = TryPrinterPort();
        com::Ptr<_SMBusProtocall> sp = TryProtocol(pp.get());
        // The search left the library on the last port and polarity it tried, so the chosen
        // device's own settings are put back here.
        if (known && pp) pp->put_PortAddressIndex(PrinterFoundPort[n - 1]);
        if (known && sp) sp->put_DataInverted(PrinterFoundInverted[n - 1] ? VARIANT_TRUE : VARIANT_FALSE);
        if (known && sp) sp->put_DeviceAddress(static_cast<BYTE>(PrinterFoundAddress[n - 1]));
        // The two numberings run opposite ways: a printer port is PortType 0 but BusMedium 1, and
        // the SMBus is PortType 1 but BusMedium 0.
        PassOver([] { LinkNewComPort::Root()->put_PortType(0); });
        Declarations::BusMedium = 1;
        SHORT portAddress = 0;
        // Keeps the former PrinterPortAddress if the port cannot be read.
        if (sp && SUCCEEDED(sp->get_PortAddress(&portAddress))) Declarations::PrinterPortAddress = portAddress;
        decoded = true;
    }

    if (const QRegularExpressionMatch m = smbusTag.match(t); m.hasMatch()) {
        const BYTE a = static_cast<BYTE>(m.captured(1).toUInt(nullptr, 16));
        if (com::Ptr<_SMBus> smb = TrySMBus()) smb->put_DeviceAddress(a);
        PassOver([] { LinkNewComPort::Root()->put_PortType(1); });
        Declarations::BusMedium = 0;
        decoded = true;
    }

    if (!decoded) End();

    // Must be set before Unload, because Form_Unload closes all other windows while this is false,
    // and that would include the main window just shown.
    WizardFinished = true;
    // Indexed by row, not by the number in the text, since rows and device numbers can differ.
    if (static_cast<size_t>(selected) < EntryDeviceAddress.size())
        Declarations::ChipAddress = static_cast<int16_t>(EntryDeviceAddress[selected]);
    ShowMainWindow();
    Unload();
}

// ---- Closing ------------------------------------------------------------------------------------

void InitForm::CancelCMD_Click() {
    // The main window may already be loaded, though not shown, by an earlier search. It is left
    // alone once the wizard has finished.
    if (!WizardFinished) UnloadMainWindow();
    Unload();
}

void InitForm::Form_Unload() {
    if (!WizardFinished) {
        for (Form* f : Forms())
            if (f != this && f->IsLoaded()) f->Unload();
        OSInfo.reset();
    }
    Hide();
}
