// Shared fixture of the bus engine tests: a fresh simulated machine, a fresh port state and the
// emulated Windows version.
#pragma once

#include "CommonGlobals.h"

#include <gtest/gtest.h>
#include <hwsim/hwsim.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace bustest {

inline void SetWindowsVersion(const char* version) {
    ::setenv("PLATFORM_WINVER", version, 1);
    winapi_ReloadSettings();
}

// Counts yields to the message loop.
inline int g_yields = 0;
inline void CountYield() { ++g_yields; }

class BusTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetWindowsVersion("98");
        winapi_SetLibraryBlocked("parport2k", 0);
        bus::KitUnbind();
        hwsim::machine().reset();
        hwsim::machine().setRealTime(false);
        bus::CommonGlobals() = bus::CommonGlobalsState{};
        g_yields = 0;
        winapi_SetDoEventsPump(&CountYield);
    }
    void TearDown() override {
        winapi_SetDoEventsPump(nullptr);
        winapi_SetClock(nullptr);
        winapi_SetLibraryBlocked("parport2k", 0);
    }

    // Detection as a PrinterPort creation runs it, on the emulated version.
    void Detect(const char* version = "98") {
        SetWindowsVersion(version);
        ASSERT_EQ(bus::DetectPorts(), S_OK);
        Port1().clearTrace();
        Port1().clearClaimStats();
    }

    static hwsim::Port& Port1() { return hwsim::machine().port(0); }
    // The decoded bus, e.g. "S 5C A 40 A 01 A P". The SCL rise that opens a STOP or a repeated
    // START is no bit: a one-bit fragment just before them is dropped.
    static std::string Bus(const hwsim::Port& port) {
        std::string s = hwsim::toString(port.events());
        for (const std::string cut : {"?1 P", "?1 Sr"}) {
            for (size_t at = s.find(cut); at != std::string::npos; at = s.find(cut, at)) s.erase(at, 3);
        }
        return s;
    }

    // The data-register writes of the port's trace.
    static std::vector<uint8_t> DataWrites(const hwsim::Port& port) {
        std::vector<uint8_t> out;
        for (const auto& e : port.trace().entries)
            if (e.kind == hwsim::TraceEntry::Kind::DataWrite) out.push_back(e.value);
        return out;
    }
    static size_t StatusReads(const hwsim::Port& port) {
        size_t n = 0;
        for (const auto& e : port.trace().entries)
            if (e.kind == hwsim::TraceEntry::Kind::StatusRead) ++n;
        return n;
    }
    // SCL rising edges in the trace.
    static int ClockPulses(const hwsim::Port& port) {
        const auto& t = port.trace();
        bool scl = t.initial.scl;
        int pulses = 0;
        for (const auto& e : t.entries) {
            if (e.scl && !scl) ++pulses;
            scl = e.scl;
        }
        return pulses;
    }
};

}  // namespace bustest
