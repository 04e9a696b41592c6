// Where a story stands, carried from one assembly of its script to the next (what --watch does on a
// save): a code offset becomes its block and its command in the old script, found again in the same
// block of the new one by its bytes, so that the read position and every return position of the call
// stack land on the command they stood at when commands were added or removed around it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tamago {

struct StoryCode {
    std::vector<int32_t> blocks;    // the block table (code offsets)
    std::vector<int32_t> commands;  // the start of every command, in code order (from the line map)
    std::vector<uint8_t> code;      // the eventer's code bytes

    // The eventer that setEventer starts under `eventer` (the last of that name) in an event file and
    // its line map; none when the file or the map do not hold it.
    static std::optional<StoryCode> of(const std::vector<uint8_t>& file, std::string_view lineMap,
                                       const std::string& eventer);

    // The command at `offset` of this code, found in `to`: in the same block, the command with the
    // same bytes nearest to as many commands into the block; without one, the command that many
    // commands in (the block's last when it has fewer now).
    int32_t placeIn(const StoryCode& to, int32_t offset) const;
    // A return position of the call stack (the command after a call) found in `to`: the command after
    // the same call there.
    int32_t returnIn(const StoryCode& to, int32_t offset) const;
    // The bytes of the command starting at `offset` (up to the next command).
    std::span<const uint8_t> bytesOf(int32_t offset) const;
    // The start of the command before the one at `offset` (itself when none).
    int32_t commandBefore(int32_t offset) const;
    // The code (uint16) of the command starting at `offset`, -1 when outside the code.
    int32_t codeAt(int32_t offset) const;
};

}  // namespace tamago
