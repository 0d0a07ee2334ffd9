// The bus decoder over a line trace.
#include "internal.h"

#include <cstdio>

namespace hwsim {

// Rebuilds bus events from recorded line levels and prints them as text. Inside a frame each SCL
// rise samples SDA: eight give a byte and the ninth its acknowledge. An SDA change while SCL is
// high is a START or STOP and cuts off whatever bits were collected. Bits still open when the
// trace ends produce no event.
std::vector<BusEvent> decode(const Trace& trace) {
    std::vector<BusEvent> events;
    Levels cur = trace.initial;
    bool inFrame = false;
    int bits = 0;
    unsigned value = 0;
    // A single clock before START or STOP is the condition's own set-up, not data.
    auto fragment = [&] {
        // Bits 1, 0, 1 give value 5 with a count of 3, printed as ?3.
        if (bits > 1) events.push_back({BusEvent::Kind::Fragment, static_cast<std::uint8_t>(value), false, bits});
        bits = 0;
        value = 0;
    };
    for (const TraceEntry& e : trace.entries) {
        // SCL first when both change.
        if (e.scl != cur.scl) {
            // Updated before SDA is looked at, so an entry in which both lines rise counts as a
            // clock with the old SDA, followed by a STOP.
            cur.scl = e.scl;
            if (cur.scl && inFrame) {
                if (bits < 8) {
                    value = (value << 1 | (cur.sda ? 1u : 0u)) & 0xFF;
                    ++bits;
                } else {
                    // The ninth clock carries no data: SDA low means acknowledged.
                    events.push_back({BusEvent::Kind::Byte, static_cast<std::uint8_t>(value), !cur.sda, 8});
                    bits = 0;
                    value = 0;
                }
            }
        }
        if (e.sda != cur.sda) {
            cur.sda = e.sda;
            if (cur.scl) {
                // Comes before the condition is added, so that the cut bits stand ahead of it in
                // the list and the next byte starts from zero.
                fragment();
                if (!cur.sda) {
                    events.push_back({inFrame ? BusEvent::Kind::RepeatedStart : BusEvent::Kind::Start, 0, false, 0});
                    inFrame = true;
                } else if (inFrame) {
                    events.push_back({BusEvent::Kind::Stop, 0, false, 0});
                    inFrame = false;
                }
            }
        }
    }
    return events;
}

std::string toString(const std::vector<BusEvent>& events) {
    std::string out;
    // The longest text is a byte with its acknowledge, such as A1 A: four characters and the
    // terminator.
    char buffer[16];
    for (const BusEvent& e : events) {
        if (!out.empty()) out += ' ';
        switch (e.kind) {
        case BusEvent::Kind::Start: out += 'S'; break;
        case BusEvent::Kind::RepeatedStart: out += "Sr"; break;
        case BusEvent::Kind::Stop: out += 'P'; break;
        case BusEvent::Kind::Byte:
            std::snprintf(buffer, sizeof buffer, "%02X %c", e.value, e.ack ? 'A' : 'N');
            out += buffer;
            break;
        case BusEvent::Kind::Fragment:
            std::snprintf(buffer, sizeof buffer, "?%d", e.bits);
            out += buffer;
            break;
        }
    }
    return out;
}

}  // namespace hwsim
