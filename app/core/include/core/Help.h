// The program's help file: set when the main window loads, closed when it unloads.
#pragma once

#include <QString>

#include <cstdint>

namespace core {

// Window handle of the main window, stored by SetUpHelp (null before). Kept at full width: a
// handle here is a pointer, which 32 bits cannot hold.
extern void* HelpOwnerWindow;

// The help file in folder: folder + "QVM3650.HLP" when the folder (blanks ignored) ends in "/",
// else folder + "/QVM3650.HLP".
QString HelpFileForFolder(const QString& folder);

// Stores the window handle and makes the file in the program's folder the program's help file.
void SetUpHelp(void* window);
// Tells the help engine to quit the program's help file.
void CloseHelp();

}  // namespace core
