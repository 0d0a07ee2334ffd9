// The help viewer behind WinHelpA, the DoEvents pump, and the set-up call of the program.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>

#include "controls/controls.h"
#include "winapi/winapi.h"

namespace controls {

namespace {
// QPointer turns null by itself when a closed viewer is deleted through WA_DeleteOnClose, so the
// tests of g_viewer below also cover a window the user has closed.
QPointer<QTextBrowser> g_viewer;
QString g_file;

// Reuses the open window for the next file, or builds a new one after a close. A file that cannot
// be read still opens the window, with a message in place of the text.
void openViewer(const QString& file) {
    if (!g_viewer) {
        g_viewer = new QTextBrowser;
        g_viewer->setAttribute(Qt::WA_DeleteOnClose, true);
        g_viewer->setWindowFlag(Qt::Window, true);
        g_viewer->setOpenExternalLinks(false);
        g_viewer->resize(640, 520);
    }
    g_file = file;
    QFile f(file);
    const QString title = QFileInfo(file).fileName();
    // fileName() is empty for a path that ends in a slash; the title then shows the whole path.
    g_viewer->setWindowTitle(QStringLiteral("%1 - Help").arg(title.isEmpty() ? file : title));
    if (!f.open(QIODevice::ReadOnly)) {
        g_viewer->setPlainText(QStringLiteral("The help file %1 could not be opened.").arg(file));
    } else {
        const QByteArray data = f.readAll();
        const QString text = QString::fromUtf8(data);
        const QString suffix = QFileInfo(file).suffix().toLower();
        if (suffix == QLatin1String("htm") || suffix == QLatin1String("html") ||
            text.trimmed().startsWith(QLatin1Char('<')))
            g_viewer->setHtml(text);
        else
            g_viewer->setPlainText(text);
    }
    g_viewer->show();
    g_viewer->raise();
}

void helpEngine(const char* file, UINT command, ULONG_PTR) {
    if (command == HELP_QUIT) {
        if (g_viewer) {
            g_viewer->close();
            // close() leaves the deletion to the event loop. Deleting here makes helpViewer()
            // return null as soon as HELP_QUIT returns.
            delete g_viewer.data();
        }
        g_file.clear();
        return;
    }
    if (!file || !*file) return;
    openViewer(QString::fromLocal8Bit(file));
}

void pump() { vb::LibraryDoEvents(); }
}  // namespace

void installHelpEngine() { winapi_SetHelpEngine(&helpEngine); }
void installDoEventsPump() { winapi_SetDoEventsPump(&pump); }

// Call it once the QApplication exists: without one the cast gives null and the quit rule and
// style are skipped, though the pumps are still installed.
void install() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        app->setQuitOnLastWindowClosed(false);  // the program ends with its last loaded form
        QApplication::setStyle(QStringLiteral("Fusion"));
    }
    vb::setRealProgram(true);
    installHelpEngine();
    installDoEventsPump();
}

QWidget* helpViewer() { return g_viewer.data(); }
QString helpViewerFile() { return g_viewer ? g_file : QString(); }
QString helpViewerText() { return g_viewer ? g_viewer->toPlainText() : QString(); }

}  // namespace controls
