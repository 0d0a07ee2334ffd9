// A parallel port: register access on the bus clock, claims, the board and the line trace.
#include "port.h"

#include "machine.h"

namespace hwsim {

// Serves the data, status and control registers at offsets 0, 1 and 2. An access first takes its
// bus time from the machine; data writes and status reads then let the board check its timeout,
// and are added to the trace. Line changes caused by a timeout are recorded before the access that
// brought them out. Claims are kept apart from this: register access does not look at the holder.
PortImpl::PortImpl(MachineImpl& machine, std::uint16_t base) : machine_(machine), base_(base) {
    trace_.entries.reserve(4096);
}

std::uint8_t PortImpl::status() const {
    if (!board_) return 0x7F;  // inputs pulled up, BUSY (inverted) low
    // Bit 4 shows SDA inverted: 0x6F while the line is high, 0x7F while it is low.
    return static_cast<std::uint8_t>(0x6F | (board_->lines().sda ? 0 : 0x10));
}

void PortImpl::setHeldByOther(bool held) {
    if (held) {
        // Replaces a claim by Kit as well, without counting a release; a later release() then
        // returns false.
        holder_ = Holder::Other;
    } else if (holder_ == Holder::Other) {
        holder_ = Holder::None;
    }
}

bool PortImpl::claim() {
    if (holder_ == Holder::Other) {
        ++stats_.refused;
        return false;
    }
    // Claiming again while Kit already holds the port succeeds and is counted again.
    holder_ = Holder::Kit;
    ++stats_.claims;
    return true;
}

bool PortImpl::release() {
    if (holder_ != Holder::Kit) return false;
    holder_ = Holder::None;
    ++stats_.releases;
    return true;
}

void PortImpl::clearTrace() {
    trace_.entries.clear();
    trace_.initial = lines();
}

void PortImpl::record(TraceEntry::Kind kind, std::uint8_t value, Nanos t) {
    if (!traceOn_) return;
    if (trace_.entries.size() >= limit_) {
        auto half = trace_.entries.begin() + static_cast<std::ptrdiff_t>(trace_.entries.size() / 2);
        const TraceEntry& last = *(half - 1);
        // The last dropped entry supplies the new starting levels, so that decoding the remaining
        // half begins from the right state. The limit is at least 2, so half - 1 is a valid entry.
        trace_.initial = {last.scl, last.sda};
        trace_.entries.erase(trace_.entries.begin(), half);
    }
    Levels l = lines();
    trace_.entries.push_back({kind, value, l.scl, l.sda, t});
}

void PortImpl::lineChanged(Levels before, Nanos t) {
    Levels now = lines();
    if (now == before) return;
    record(TraceEntry::Kind::LineChange, 0, t);
    if (machine_.vcd().active()) machine_.vcd().record(base_, t, now);
}

void PortImpl::out(unsigned offset, std::uint8_t value) {
    Nanos t = machine_.tick();
    if (offset == 0) {
        data_ = value;
        if (board_) {
            Levels before = board_->lines();
            // Checked before the new byte is applied, so that a transfer which has already run out
            // of time is ended on the old levels.
            if (board_->checkTimeout(t, machine_.busTimeout())) {
                lineChanged(before, t);
            }
            board_->write(value, t);
        }
        // Recorded even when no line moved, or when there is no board.
        record(TraceEntry::Kind::DataWrite, value, t);
        if (machine_.vcd().active()) machine_.vcd().record(base_, t, lines());
    } else if (offset == 2) {
        control_ = value;
    }
}

std::uint8_t PortImpl::in(unsigned offset) {
    Nanos t = machine_.tick();
    switch (offset) {
    case 0: return data_;
    case 1: {
        if (board_) {
            Levels before = board_->lines();
            if (board_->checkTimeout(t, machine_.busTimeout())) lineChanged(before, t);
        }
        std::uint8_t s = status();
        record(TraceEntry::Kind::StatusRead, s, t);
        return s;
    }
    default: return control_;
    }
}

Board& PortImpl::attachBoard(const BoardConfig& config) {
    Levels before = lines();
    Nanos t = machine_.now();
    // The new board starts from the byte already in the data register, which is kept while no
    // board is attached.
    board_ = std::make_unique<BoardImpl>(config, data_, t);
    lineChanged(before, t);
    return *board_;
}

void PortImpl::detachBoard() {
    Levels before = lines();
    board_.reset();
    lineChanged(before, machine_.now());
}

}  // namespace hwsim
