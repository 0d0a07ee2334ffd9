// A fresh program start on the simulated machine: shared state zero, a new bus-library root,
// message boxes answered by a script, the end of the program recorded instead of exiting.
#pragma once

#include <InitForm.h>
#include <MainForm.h>

#include <hwsim/hwsim.h>

#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <string>
#include <vector>

void ensureApp();

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Emulated Windows version (PLATFORM_WINVER), applied at once.
    static void setWindows(const char* version);

    // Creates and shows the wizard (its load runs).
    InitForm& open();
    void next() { wizard->NextCMD->click(); }
    void back() { wizard->BackCMD->click(); }
    void finish() { wizard->FinishCMD->click(); }
    void cancel() { wizard->CancelCMD->click(); }
    // Ticks exactly the given media on the medium page.
    void tick(bool pp, bool smbus);
    // The results page after a search that found nothing: no entry, the message and the hint,
    // Finish disabled.
    void expectNothingFoundPage();

    // Positions of SearchProgress at each repaint of SearchingPanel during the last search
    // (the repaint that shows the page, before any step, is left out).
    std::vector<float> progress;
    // Help-engine commands received.
    std::vector<unsigned> helpCommands;

    std::unique_ptr<vb::ScriptedMsgBoxes> boxes;
    std::unique_ptr<InitForm> wizard;
    hwsim::Machine& machine = hwsim::machine();

    // Saves a picture of the widget as NAME.png in the build folder.
    static void screenshot(QWidget* w, const QString& name);
};
