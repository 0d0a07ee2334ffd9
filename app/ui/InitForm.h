// The device search wizard: the first window of every run. It finds the QVM3650s that answer
// on the printer ports and the motherboard SMBus, lists them and commits the chosen one.
#pragma once

#include <controls/controls.h>

#include <com/ptr.h>
#include <ZunarSystemINFO/ZunarSystemINFO.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class MainForm;

class InitForm : public vb::Form {
    Q_OBJECT
public:
    explicit InitForm(QWidget* parent = nullptr);
    ~InitForm() override;

    // Page positions in twips.
    static constexpr int PageShownLeft = 1320;
    static constexpr int PageHiddenLeft = -5000;

    // ---- Controls -------------------------------------------------------------------------
    vb::Frame* WelcomePanel;
    vb::Frame* SeclectComsMediumPanel;
    vb::Frame* SearchingPanel;
    vb::Frame* SearchResultsPanel;

    vb::Label* WelcomeLBL;
    vb::Label* WelcomeInstructionsLBL;

    vb::CheckBox* PPCheck;
    vb::Label* PPSearchDescLBL;
    vb::CheckBox* SMBusCheck;
    vb::Label* SMBusSearchDescLBL;
    vb::TextBox* SMBusBaseAddressTXT;
    vb::CheckBox* USBCheck;
    vb::Label* USBSearchDescLBL;
    vb::Label* SearchMediumInstLBL;

    vb::Label* SearchingLBL;
    vb::Label* SearchingDetailsLBL;
    MSComctlLib::ProgressBar* SearchProgress;

    vb::Label* SearchResultsDescLBL;
    vb::ListBox* SearchResultsLIST;
    vb::Label* SearchResultsLBL;
    vb::Label* SearchInsLBL;

    vb::Image* Image1;
    vb::CommandButton* BackCMD;
    vb::CommandButton* NextCMD;
    vb::CommandButton* FinishCMD;
    vb::CommandButton* CancelCMD;

    // ---- Fields ---------------------------------------------------------------------------
    com::Ptr<_OS> OSInfo;
    std::map<QString, vb::Frame*> Panels;  // keys "1".."4" in page order
    uint8_t CurrentPage = 0;
    int16_t MoveDirection = 0;  // 0 back, -1 next
    bool WizardFinished = false;

    std::array<std::optional<int16_t>, 4> CandidateAddresses;

    std::vector<int16_t> PrinterFoundAddress;
    std::vector<uint8_t> PrinterFoundPort;
    std::vector<bool> PrinterFoundInverted;
    uint8_t PrinterFoundCount = 0;
    std::vector<int16_t> SMBusFoundAddress;
    uint8_t SMBusFoundCount = 0;

    std::vector<uint8_t> EntryDeviceAddress;  // one per list entry, same index

    // The main window, created by the first LoadMainWindow (nullptr before).
    MainForm* mainWindow() const { return mainForm_.get(); }

    // ---- Handlers -------------------------------------------------------------------------
    void NextCMD_Click();
    void BackCMD_Click();
    void FinishCMD_Click();
    void CancelCMD_Click();

    // ---- Procedures -----------------------------------------------------------------------
    void SetCandidateAddresses();
    void InitWizard();
    void CollectPanels();
    void HideAllPanels();
    void ShowPage(uint8_t page);
    void ShowWelcomeText();
    void ShowSearchMediumText();
    void ShowSearchingText();
    void ShowResultsText();
    void MoveWizardPage();
    void GoToMediumPage();
    void GoToWelcomePage();
    void StartSearch();
    void BackToMediumPage();
    void LoadMainWindow();
    void UnloadMainWindow();
    void ShowMainWindow();

    void SearchDevices();
    void SearchPrinterPorts();
    void SearchSMBus();
    void SearchUSB();
    static uint8_t CountElements(const std::array<std::optional<int16_t>, 4>& list);
    void ListSearchResults();

    // A base address typed in SMBusBaseAddressTXT: 1..FFFF hexadecimal ("&H"/"0x" prefix and
    // a trailing "h" allowed); nullopt when the text is not one.
    static std::optional<int32_t> ParseBaseAddress(const QString& text);

protected:
    void Form_Load() override;
    void Form_Unload() override;

private:
    // Steps of the constructor, in the order they run (the order the controls are made in).
    void createWelcomePage();
    void createSearchMediumPage();
    void createSearchingPage();
    void createResultsPage();
    void createButtons();
    void connectHandlers();

    void ProgressStep(float s);
    void ApplyTypedBaseAddress();
    int BuildNumber();

    std::unique_ptr<MainForm> mainForm_;
    QString shownBaseAddress_;          // the text the program put in SMBusBaseAddressTXT
    std::optional<int32_t> foundBase_;  // the base the bus library found itself
};
