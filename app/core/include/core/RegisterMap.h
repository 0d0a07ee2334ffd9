// The chip's register map as the register page presents it, the bit-name procedures and the
// selection of a register-list entry.
#pragma once

#include <array>
#include <cstdint>

namespace core {

enum class BitNameSet {
    Plain,
    ChannelMode,
    Config1,
    IntStatus1,
    IntStatus2,
    IntMask1,
    IntMask2,
    VidFanDivisor,
    Vid4,
    Config2,
    Revision,
};
constexpr int BitNameSetCount = 11;

struct RegisterEntry {
    int16_t entry;            // 1..50, index into read_writedisplaytext
    uint8_t address;          // register address
    const char* caption;      // list caption, trailing blanks kept
    const char* description;  // shown in current_reg_type_label
    BitNameSet bitNames;
};

constexpr int RegisterEntryCount = 50;
// Entries 1..50 in entry order (element k holds entry k + 1).
extern const std::array<RegisterEntry, RegisterEntryCount> RegisterMap;
// Caption of the hidden list element 0.
extern const char* const HiddenEntryCaption;

// The eight names of a set, bit 0 first.
const std::array<const char*, 8>& BitNames(BitNameSet set);
// Entry 1..50, or nullptr for any other number.
const RegisterEntry* FindRegisterEntry(int entry);

// Writes the set's eight names to bitname(0..7), element 0 first.
void SetBitNames(BitNameSet set);
void SetBitNamesPlain();
void SetBitNamesChannelMode();
void SetBitNamesConfig1();
void SetBitNamesIntStatus1();
void SetBitNamesIntStatus2();
void SetBitNamesIntMask1();
void SetBitNamesIntMask2();
void SetBitNamesVidFanDivisor();
void SetBitNamesVid4();
void SetBitNamesConfig2();
void SetBitNamesRevision();

// Makes entry SelectedRegisterItem the current register (when it is 1..50), then reads and
// shows RegisterAddress.
void SelectRegister();

}  // namespace core
