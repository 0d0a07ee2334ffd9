// Everything of the window system and the outside controls, plus the hooks into libwinapi.
#pragma once

#include "controls/LGAUGELib.h"
#include "controls/MSComctlLib.h"
#include "controls/SLIDERLib.h"
#include "controls/STRIPLib.h"
#include "controls/TOGGLELib.h"
#include "controls/TabDlg.h"
#include "controls/Threed.h"
#include "controls/vb.h"

class QTextBrowser;

namespace controls {

// Everything below at once; app/main.cpp calls it after creating the QApplication.
void install();
// Registers the help engine with libwinapi: WinHelpA opens the help viewer on the file,
// HELP_QUIT closes it.
void installHelpEngine();
// Registers DoEvents' pump with libwinapi: vb::LibraryDoEvents() (repaints, no input, no ticks).
void installDoEventsPump();

// The help viewer window (nullptr while none is open), for tests.
QWidget* helpViewer();
QString helpViewerFile();  // the file it shows
QString helpViewerText();  // its plain text

}  // namespace controls
