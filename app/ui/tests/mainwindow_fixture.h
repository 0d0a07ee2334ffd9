// The main window found and committed through the wizard, still on its "Main" tab (no tab change
// has run), with the simulated machine's clock stopped and the chips not live.
#pragma once

#include "mainform_fixture.h"

#include <ChannelModePage.h>
#include <ReadWritePage.h>

#include <QApplication>
#include <QMouseEvent>

#include <utility>
#include <vector>

class MainWindowFixture : public MainFormFixture {
protected:
    MainForm& startOnMain(bool board = true) {
        commit(board);
        machine.smbus().clearTransfers();
        return *form;
    }

    void enter(MainForm::Tab t) { form->Main_Form_Tab->setCurrentTab(t); }
    ChannelModePage& cm() { return *form->channelModePage; }
    ReadWritePage& rw() { return *form->readWritePage; }

    // The register writes on the motherboard SMBus since the last clearWrites(), in order.
    std::vector<std::pair<int, int>> writes() const {
        std::vector<std::pair<int, int>> out;
        for (const auto& t : hwsim::machine().smbus().transfers())
            if (t.write) out.emplace_back(t.reg, t.value);
        return out;
    }
    std::vector<int> reads() const {
        std::vector<int> out;
        for (const auto& t : hwsim::machine().smbus().transfers())
            if (!t.write) out.push_back(t.reg);
        return out;
    }
    void clearWrites() { machine.smbus().clearTransfers(); }

    // A user's left click on w, at its centre.
    static void click(QWidget* w) {
        const QPoint c = w->rect().center();
        for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, c, w->mapToGlobal(c), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(w, &e);
        }
    }
    // The mouse moved over w, no button down.
    static void hover(QWidget* w) {
        const QPoint c = w->rect().center();
        QMouseEvent e(QEvent::MouseMove, c, w->mapToGlobal(c), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
};
