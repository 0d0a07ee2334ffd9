/*
 * Builds the help file's path, registers it at start and closes it at the end; SetUpHelp must run
 * first so that CloseHelp has the owner window.
 */
#include "core/Help.h"

#include <winapi/winapi.h>

namespace core {

void* HelpOwnerWindow = nullptr;

namespace {
// Basic Trim: spaces only.
QString trimBlanks(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == QLatin1Char(' ')) ++b;
    while (e > b && s[e - 1] == QLatin1Char(' ')) --e;
    return s.mid(b, e - b);
}
}  // namespace

QString HelpFileForFolder(const QString& folder) {
    // Blanks are dropped for this test only; the folder is joined as given.
    if (trimBlanks(folder).endsWith(QLatin1Char('/'))) return folder + QStringLiteral("QVM3650.HLP");
    return folder + QStringLiteral("/QVM3650.HLP");
}

void SetUpHelp(void* window) {
    HelpOwnerWindow = window;
    const QString folder = QString::fromLocal8Bit(winapi_ProgramFolder());
    winapi_SetHelpFile(HelpFileForFolder(folder).toLocal8Bit().constData());
}

void CloseHelp() {
    static const uint8_t noData[4] = {0, 0, 0, 0};
    const char* file = winapi_HelpFile();
    // An empty string replaces a null file name.
    WinHelpA(HelpOwnerWindow, file ? file : "", HELP_QUIT, reinterpret_cast<ULONG_PTR>(noData));
}

}  // namespace core
