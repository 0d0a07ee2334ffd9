// The evaluation board: open-drain SCL/SDA on the port's data bits and the slaves on them.
#pragma once

#include "slave_engine.h"

#include <memory>
#include <vector>

namespace hwsim {

class BoardImpl final : public Board {
public:
    BoardImpl(const BoardConfig& config, std::uint8_t data, Nanos now);

    const BoardConfig& config() const override { return config_; }
    Qvm3650* chip() override { return chip_.get(); }
    Eeprom* eeprom() override { return eeprom_.get(); }
    Levels lines() const override { return {scl_, sda_}; }
    bool slaveHoldsSda() const override;

    // The levels the port drives for a data byte.
    void masterLevels(std::uint8_t data, bool& scl, bool& sda) const;

    // Returns true when a timeout let go of the lines (the levels may have changed).
    bool checkTimeout(Nanos now, Nanos timeout);

    void write(std::uint8_t data, Nanos now);

private:
    void settle(Nanos now);

    BoardConfig config_;
    std::unique_ptr<Qvm3650> chip_;
    std::unique_ptr<Eeprom> eeprom_;
    std::vector<SlaveEngine> engines_;
    bool masterScl_ = true, masterSda_ = true;
    bool scl_ = true, sda_ = true;
    Nanos lastChange_ = 0;
};

}  // namespace hwsim
