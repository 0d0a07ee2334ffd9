// The main window: the tab control with its four pages, the fixed "Main" tab and the three
// window timers that drive every periodic activity of the program.
#pragma once

#include "MainForm_View.h"

#include <controls/controls.h>

class ChannelModePage;
class ReadWritePage;
class VisualDisplayPage;

class MainForm : public vb::Form {
    Q_OBJECT
public:
    explicit MainForm(QWidget* parent = nullptr);
    ~MainForm() override;

    // Tab indices of Main_Form_Tab.
    enum Tab : int16_t { MainTab = 0, ReadWriteTab = 1, VisualDisplayTab = 2, ChannelModeTab = 3 };

    // The page widget of tab i (0..3), the parent of that tab's controls; nullptr outside.
    QWidget* tabPage(int i) const;

    // ---- Controls -------------------------------------------------------------------------
    TabDlg::SSTab* Main_Form_Tab;

    // "Main" tab.
    vb::Label* Label4;
    vb::Label* Label5;
    vb::Label* lblVersion;
    vb::Label* Label3;
    vb::Label* Label28;
    vb::Label* Label31;
    vb::Image* Image2;
    vb::CommandButton* Command3;

    // Timers, silent at load (interval 0; visual_timer also disabled).
    vb::Timer* visual_timer;
    vb::Timer* Timer3;
    vb::Timer* vid_channel_mode;

    // The "Read/Write" tab (ReadWritePage.h).
    ReadWritePage* readWritePage;
    // The "Visual Display" tab (VisualDisplayPage.h).
    VisualDisplayPage* visualDisplayPage;
    // The "Channel Mode/VID " tab (ChannelModePage.h).
    ChannelModePage* channelModePage;

    // ---- Handlers -------------------------------------------------------------------------
    // The tab control's change notification (MainForm_TabChange.cpp).
    void Main_Form_Tab_Changed(int16_t PreviousTab);
    void Main_Form_Tab_MouseMove(int16_t Button, int16_t Shift, float X, float Y);
    // The start-bit notice (Yes/No); its text, lines ended by carriage returns.
    static int StartBitNotice();
    static QString StartBitNoticeText();
    void Command3_Click();

    // The note text of Label31.
    static QString NoteText();

    // The window as the core draws on it (MainForm_View.cpp); handed to the core on construction.
    MainFormView coreView{*this};

protected:
    void Form_Load() override;
    void Form_Unload() override;
};
