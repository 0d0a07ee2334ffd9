// Everything of the chip access and measurement core.
#pragma once

#include "core/Channels.h"
#include "core/Conversions.h"
#include "core/Declarations.h"
#include "core/Help.h"
#include "core/LinkNewComPort.h"
#include "core/MainView.h"
#include "core/RegisterDisplay.h"
#include "core/RegisterMap.h"
#include "core/VisualDisplay.h"
