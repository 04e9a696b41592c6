// Event files read for their block tables and line maps, and places carried between two of them.
#include "samples/story/StoryPlace.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace tamago {

namespace {

uint32_t be(const std::vector<uint8_t>& b, size_t at, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | b[at + size_t(i)];
    return v;
}

}  // namespace

std::optional<StoryCode> StoryCode::of(const std::vector<uint8_t>& file, std::string_view lineMap,
                                       const std::string& eventer) {
    if (file.empty()) return std::nullopt;
    const size_t count = file[0];
    size_t at = 1;
    int found = -1;
    for (size_t k = 0; k < count; ++k) {
        const auto lf = std::find(file.begin() + long(at), file.end(), uint8_t{0x0A});
        if (lf == file.end()) return std::nullopt;
        // Names are compared as stored (Shift-JIS); the story's eventer names are ASCII.
        if (std::string(file.begin() + long(at), lf) == eventer) found = int(k);
        at = size_t(lf - file.begin()) + 1;
    }
    if (found < 0 || at + 6 * count > file.size()) return std::nullopt;
    const size_t index = at;
    const size_t record = index + be(file, index + 6 * size_t(found), 4) - 1;
    const size_t length = be(file, index + 6 * size_t(found) + 4, 2);
    if (record + length > file.size() || length < 2) return std::nullopt;
    StoryCode c;
    const size_t blocks = be(file, record, 2);
    if (2 + 2 * blocks > length) return std::nullopt;
    for (size_t b = 0; b < blocks; ++b) c.blocks.push_back(int16_t(be(file, record + 2 + 2 * b, 2)));
    c.code.assign(file.begin() + long(record + 2 + 2 * blocks), file.begin() + long(record + length));
    // "<eventer> <offset> <file>:<line>" lines of this eventer.
    std::istringstream in{std::string(lineMap)};
    std::string line;
    std::getline(in, line);
    if (line != "evasm line map") return std::nullopt;
    while (std::getline(in, line)) {
        int k = -1, offset = -1;
        if (std::sscanf(line.c_str(), "%d %d", &k, &offset) == 2 && k == found) c.commands.push_back(offset);
    }
    std::sort(c.commands.begin(), c.commands.end());
    return c;
}

std::span<const uint8_t> StoryCode::bytesOf(int32_t offset) const {
    if (offset < 0 || size_t(offset) >= code.size()) return {};
    int32_t next = int32_t(code.size());
    for (int32_t c : commands)
        if (c > offset) {
            next = c;
            break;
        }
    return std::span<const uint8_t>(code).subspan(size_t(offset), size_t(next - offset));
}

int32_t StoryCode::placeIn(const StoryCode& to, int32_t offset) const {
    // The block whose start is the last at or before the offset.
    int block = -1;
    for (size_t b = 0; b < blocks.size(); ++b)
        if (blocks[b] <= offset && (block < 0 || blocks[b] > blocks[size_t(block)])) block = int(b);
    const int32_t base = block < 0 ? 0 : blocks[size_t(block)];
    const auto n = long(
        std::count_if(commands.begin(), commands.end(), [&](int32_t c) { return c >= base && c < offset; }));
    if (block >= int(to.blocks.size())) return 0;
    const int32_t toBase = block < 0 ? 0 : to.blocks[size_t(block)];
    // The commands of the same block in the new code, up to its next block.
    int32_t next = INT32_MAX;
    for (int32_t b : to.blocks)
        if (b > toBase) next = std::min(next, b);
    std::vector<int32_t> inBlock;
    for (int32_t c : to.commands)
        if (c >= toBase && c < next) inBlock.push_back(c);
    if (inBlock.empty()) return toBase;
    // The same command (same bytes) nearest to its old place in the block; else the command that
    // many commands in (the block's last when it has fewer now).
    const auto mine = bytesOf(offset);
    long best = -1;
    for (long i = 0; i < long(inBlock.size()); ++i) {
        const auto theirs = to.bytesOf(inBlock[size_t(i)]);
        if (mine.empty() || !std::equal(mine.begin(), mine.end(), theirs.begin(), theirs.end())) continue;
        if (best < 0 || std::labs(i - n) < std::labs(best - n)) best = i;
    }
    if (best < 0) best = std::min(n, long(inBlock.size()) - 1);
    return inBlock[size_t(best)];
}

int32_t StoryCode::returnIn(const StoryCode& to, int32_t offset) const {
    // The command after the call that pushed this return.
    const int32_t call = placeIn(to, commandBefore(offset));
    for (int32_t c : to.commands)
        if (c > call) return c;
    return call;
}

int32_t StoryCode::commandBefore(int32_t offset) const {
    int32_t before = offset;
    for (int32_t c : commands)
        if (c < offset) before = c;
    return before;
}

int32_t StoryCode::codeAt(int32_t offset) const {
    if (offset < 0 || size_t(offset) + 2 > code.size()) return -1;
    return int32_t(be(code, size_t(offset), 2));
}

}  // namespace tamago
