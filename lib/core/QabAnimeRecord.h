// The byte-coded sprite animation record, parsed and checked: modules cut from one image, frames of
// positioned (optionally mirrored) modules with two hit rectangles, actions made of frame sequences.
//
// Layout (big-endian; one-byte values unsigned):
//   N (1)      modules; N x (sx, sy, sw, sh: the low byte of each, 1 byte each)
//   E (1)      corrections; E x (module, value 0-3 = sx/sy/sw/sh, high byte): value = high * 256 + low
//   F (1)      frames; F x (first sprite (2), sprite count (1), hit 0 l/t/r/b (1 each), hit 1 l/t/r/b)
//   S (2)      sprites (<= 32767); S x (module (1), x (2, signed), y (2, signed), mirror (1): 0/1 h/2 v)
//   A (1)      actions; A x (first step (2), length (1), two bytes kept for callers)
//   Q (2)      sequence steps (<= 32767), filled by runs of (frame (1), repeat count (1)) until Q
// Loading scales module values by the integer part of the scale (when N > 0) and sprite offsets by the
// scale itself, truncated toward zero.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tamago {

struct QabAnimeData {
    std::vector<int16_t> moduleData;    // 4 per module: sx, sy, sw, sh
    std::vector<int16_t> frameData;     // 10 per frame: first sprite, count, hit 0 (l, t, r, b), hit 1
    std::vector<int16_t> spriteData;    // 4 per sprite: module, x, y, mirror code
    std::vector<int16_t> actionData;    // 6 per action: first step, length, two kept bytes, 0, 0
    std::vector<int16_t> sequenceData;  // frame of each step
    int16_t moduleExceptionCounter = 0, moduleCounter = 0, spriteCounter = 0, frameCounter = 0,
            actionCounter = 0, sequenceCounter = 0;
    size_t end = 0;  // read position after the record
};

// Parses the record at `offset`. Every count and reference is checked before it is used: a record that
// is shorter than its counts claim, a correction or sprite naming a module beyond N, a value number
// above 3, a frame whose sprites run past S, an action whose steps run past Q, runs that overfill Q or
// name a frame beyond F are refused with `error` saying which.
std::optional<QabAnimeData> parseQabAnimeRecord(std::span<const uint8_t> data, size_t offset, float scale,
                                                std::string* error = nullptr);

}  // namespace tamago
