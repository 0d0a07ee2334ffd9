// The window system stand-in: forms and their lifecycle, the intrinsic controls, window timers,
// message boxes, mouse pointers, OLE colours and the guarded dispatch of notifications.
//
// Conventions: a property X is X() / setX(v); a notification is a Qt signal of that name.
// Positions and sizes are in twips (15 twips = 1 pixel) and read back exactly as set.
// Colours are OLE colours 0x00BBGGRR, or system colours 0x800000nn, stored exactly as set.
//
// One header per concern under controls/vb/; this one brings them all in.
#pragma once

#include <QStringList>

#include "controls/vb/base.h"
#include "controls/vb/button.h"
#include "controls/vb/checkbox.h"
#include "controls/vb/colour.h"
#include "controls/vb/dispatch.h"
#include "controls/vb/events.h"
#include "controls/vb/form.h"
#include "controls/vb/frame.h"
#include "controls/vb/image.h"
#include "controls/vb/label.h"
#include "controls/vb/listbox.h"
#include "controls/vb/msgbox.h"
#include "controls/vb/pointer.h"
#include "controls/vb/textbox.h"
#include "controls/vb/timer.h"
