// A parallel port: its registers, claims, board and line trace.
#pragma once

#include "board.h"

#include <algorithm>
#include <memory>

namespace hwsim {

class MachineImpl;

class PortImpl final : public Port {
public:
    PortImpl(MachineImpl& machine, std::uint16_t base);

    std::uint16_t base() const override { return base_; }
    void out(unsigned offset, std::uint8_t value) override;
    std::uint8_t in(unsigned offset) override;
    std::uint8_t data() const override { return data_; }
    std::uint8_t status() const override;

    Holder holder() const override { return holder_; }
    void setHeldByOther(bool held) override;
    bool claim() override;
    bool release() override;
    const ClaimStats& claimStats() const override { return stats_; }
    void clearClaimStats() override { stats_ = {}; }

    Board& attachBoard(const BoardConfig& config) override;
    void detachBoard() override;
    Board* board() override { return board_.get(); }

    Levels lines() const override { return board_ ? board_->lines() : Levels{true, true}; }

    const Trace& trace() const override { return trace_; }
    void clearTrace() override;
    // Switching off keeps the entries already there, and line changes made meanwhile are missing
    // from the trace.
    void setTraceEnabled(bool on) override { traceOn_ = on; }
    // With at least 2 entries, dropping half removes one or more, which record() depends on.
    void setTraceLimit(std::size_t entries) override { limit_ = std::max<std::size_t>(entries, 2); }

private:
    void record(TraceEntry::Kind kind, std::uint8_t value, Nanos t);
    void lineChanged(Levels before, Nanos t);

    MachineImpl& machine_;
    std::uint16_t base_;
    std::uint8_t data_ = 0;
    std::uint8_t control_ = 0x04;
    Holder holder_ = Holder::None;
    ClaimStats stats_;
    // Pointers from board() become invalid when a board is attached or detached.
    std::unique_ptr<BoardImpl> board_;
    Trace trace_;
    bool traceOn_ = true;
    std::size_t limit_ = kDefaultTraceLimit;
};

}  // namespace hwsim
