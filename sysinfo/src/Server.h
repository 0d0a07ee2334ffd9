// Shared by the classes and the entry points of the server.
#pragma once

#include <ZunarSystemINFO/ZunarSystemINFO.h>
#include <com/inproc.h>

namespace sysinfo {

// Counts its owner among the server's live objects.
using com::LiveObject;

}  // namespace sysinfo
