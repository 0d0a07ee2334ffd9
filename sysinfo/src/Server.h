// Shared by the classes and the entry points of the server.
#pragma once

#include <ZunarSystemINFO/ZunarSystemINFO.h>

#include <atomic>

namespace sysinfo {

// Objects of the server still alive (DllCanUnloadNow reads it).
std::atomic<long>& LiveObjects();

// Counts its owner among the live objects.
struct LiveObject {
    LiveObject() { ++LiveObjects(); }
    ~LiveObject() { --LiveObjects(); }
    LiveObject(const LiveObject&) = delete;
    LiveObject& operator=(const LiveObject&) = delete;
};

}  // namespace sysinfo
