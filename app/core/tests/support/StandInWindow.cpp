#include "StandInWindow.h"

#include "core/RegisterDisplay.h"
#include "core/RegisterMap.h"
#include "core/VisualDisplay.h"

#include <QApplication>

void ensureApp() {
    static int argc = 1;
    static char name[] = "core_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = qApp ? nullptr : new QApplication(argc, argv);
    (void)app;
}

namespace {
const char* const VisualCaptions[15] = {"Temperature", "Voltage",  "Fan Revs.", "Fan 1",  "Fan 2",
                                        "External 1",  "Internal", "+Vccp2",    "+Vccp1", "+2.5V",
                                        "+Vcc",        "+5V",      "+12V",      nullptr,  "External 2"};
}

StandInWindow::StandInWindow() {
    for (int i = 0; i < 8; ++i) {
        bits[i] = new vb::Label(QStringLiteral("0"), this);
        bitnames[i] = new vb::Label(QStringLiteral("Bit %1").arg(i), this);
    }
    typeLabel = new vb::Label(QStringLiteral("Configuration"), this);
    addressLabel = new vb::Label(QStringLiteral("0"), this);
    registerList[0] = new vb::Label(QString::fromLatin1(core::HiddenEntryCaption), this);
    for (int i = 1; i <= 50; ++i) {
        registerList[i] = new vb::Label(QString::fromLatin1(core::RegisterMap[i - 1].caption), this);
        registerList[i]->setForeColor(core::MarkPlainRegister);
    }
    for (int i = 0; i < 15; ++i) {
        if (!VisualCaptions[i]) continue;
        visualList[i] = new vb::Label(QString::fromLatin1(VisualCaptions[i]), this);
        visualList[i]->setForeColor(i == 0 ? core::VisualGrey : core::VisualPlain);
    }
    gauge = new LGAUGELib::LGauge(this);
    strip = new STRIPLib::Strip(this);
    timer = new vb::Timer(this);
    timer->setEnabled(false);
    core::SetMainView(this);
}

StandInWindow::~StandInWindow() { core::SetMainView(nullptr); }

QString StandInWindow::digits() const {
    QString s;
    for (int b = 7; b >= 0; --b) s += bits[b]->Caption();
    return s;
}

QString StandInWindow::bitnameCaptions() const {
    QStringList l;
    for (auto* n : bitnames) l << n->Caption();
    return l.join(QLatin1Char('|'));
}
