// Reading the animation record field by field, each count checked against the bytes before use.
#include "lib/core/QabAnimeRecord.h"

#include <algorithm>
#include <cmath>

namespace tamago {

namespace {

// Decodes one big-endian animation record in a single forward pass: modules, their corrections,
// frames, sprites, actions and run-length coded steps. Reader does not check bounds when it reads,
// so parseQabAnimeRecord asks `need` about each block before taking bytes from it. References are
// checked once the count they point into is known: modules and step frames while reading, sprite
// and step ranges afterwards by `beyond`. The first failure ends the parse with none, so a caller
// gets a whole record or nothing.
class Reader {
  public:
    Reader(std::span<const uint8_t> d, size_t pos) : d_(d), pos_(pos) {}
    // The position is compared first because the unsigned subtraction would wrap if it lay past
    // the end.
    bool has(size_t n) const { return pos_ <= d_.size() && d_.size() - pos_ >= n; }
    uint32_t u(int bytes) {
        uint32_t v = 0;
        // The high byte comes first: 01 2C gives 300.
        for (int i = 0; i < bytes; ++i) v = v << 8 | d_[pos_++];
        return v;
    }
    // Going through uint16_t keeps the bit pattern, so FF FE reads as -2.
    int16_t s16() { return int16_t(uint16_t(u(2))); }
    size_t pos() const { return pos_; }

  private:
    std::span<const uint8_t> d_;
    size_t pos_;
};

// Frames and actions each open with the first item they use (unsigned) and how many: every entry of
// `stride` values must stay within the `limit` items there are. Says which does not; empty if all do.
std::string beyond(const std::vector<int16_t>& entries, size_t stride, const char* entry, const char* items,
                   int limit) {
    for (size_t i = 0; i + stride <= entries.size(); i += stride) {
        // A first item above 32767 was stored as a negative int16_t and is turned back here:
        // -25536 means 40000. With a limit of 10, 8+3 is refused, while 10+0 passes.
        const int first = uint16_t(entries[i]), count = entries[i + 1];
        if (first + count > limit)
            return std::string(entry) + " " + std::to_string(i / stride) + " uses " + items + " " +
                   std::to_string(first) + "+" + std::to_string(count) + " of " + std::to_string(limit);
    }
    return {};
}

int16_t scaledOffset(int16_t stored, float scale) {
    // Truncation goes toward zero, so -3 at scale 0.5 gives -1. The clamp has to come before the
    // cast, since converting a float outside the target's range is undefined: 300 at scale 256 is
    // 76800 and becomes 32767.
    const float v = std::trunc(float(stored) * scale);
    return int16_t(std::clamp(v, float(INT16_MIN), float(INT16_MAX)));
}

}  // namespace

// `error` may be null and is written only on failure. The scale test is phrased as a negation so
// that NaN, which fails every comparison, is refused too.
std::optional<QabAnimeData> parseQabAnimeRecord(std::span<const uint8_t> data, size_t offset, float scale,
                                                std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<QabAnimeData> {
        if (error) *error = "animation record at " + std::to_string(offset) + ": " + why;
        return std::nullopt;
    };
    if (offset > data.size())
        return fail("the offset lies beyond the " + std::to_string(data.size()) + " bytes");
    // A scale that is not a plain number of sizes, or one that would carry offsets past any screen.
    if (!(scale >= -256 && scale <= 256))
        return fail("the scale " + std::to_string(scale) + " is out of range");
    Reader r(data, offset);
    QabAnimeData a;
    // An empty string means that enough bytes are left; otherwise it is the text for `fail`.
    auto need = [&](size_t n, const char* what) {
        return r.has(n) ? std::string() : std::string("ends inside ") + what;
    };

    if (auto e = need(1, "the module count"); !e.empty()) return fail(e);
    const int N = int(r.u(1));
    if (auto e = need(size_t(N) * 4, "the modules"); !e.empty()) return fail(e);
    a.moduleCounter = int16_t(N);
    a.moduleData.resize(size_t(N) * 4);
    // Modules are stored as single bytes, so values start out as 0 to 255; anything else needs a
    // correction.
    for (auto& v : a.moduleData) v = int16_t(r.u(1));

    if (auto e = need(1, "the correction count"); !e.empty()) return fail(e);
    const int E = int(r.u(1));
    if (auto e = need(size_t(E) * 3, "the corrections"); !e.empty()) return fail(e);
    a.moduleExceptionCounter = int16_t(E);
    for (int i = 0; i < E; ++i) {
        const int m = int(r.u(1)), which = int(r.u(1)), high = int(r.u(1));
        if (m >= N)
            return fail("correction " + std::to_string(i) + " names module " + std::to_string(m) + " of " +
                        std::to_string(N));
        if (which > 3)
            return fail("correction " + std::to_string(i) + " names value " + std::to_string(which));
        int16_t& v = a.moduleData[size_t(m) * 4 + size_t(which)];
        // A correction supplies the high byte and keeps the low one: 0x2C with high 0x01 becomes
        // 300, and 0xFE with high 0xFF becomes -2.
        v = int16_t(uint16_t(high << 8 | (uint16_t(v) & 0xFF)));
    }
    if (N > 0) {
        // Scaling must wait until the corrections are in, as they patch unscaled values. Modules
        // use only the whole part of the scale, sprite offsets all of it: at 1.5 modules keep
        // their size and offsets grow by half.
        const int k = int(scale);
        for (auto& v : a.moduleData) v = int16_t(v * k);
    }

    if (auto e = need(1, "the frame count"); !e.empty()) return fail(e);
    const int F = int(r.u(1));
    // Eleven bytes fill ten values because the first sprite number takes two.
    if (auto e = need(size_t(F) * 11, "the frames"); !e.empty()) return fail(e);
    a.frameCounter = int16_t(F);
    a.frameData.resize(size_t(F) * 10);
    for (int f = 0; f < F; ++f) {
        int16_t* fd = &a.frameData[size_t(f) * 10];
        fd[0] = int16_t(r.u(2));
        fd[1] = int16_t(r.u(1));
        for (int k = 2; k < 10; ++k) fd[k] = int16_t(r.u(1));
    }

    if (auto e = need(2, "the sprite count"); !e.empty()) return fail(e);
    const int S = int(r.u(2));
    // The counter is an int16_t, so a larger count would not fit.
    if (S > 32767) return fail("claims " + std::to_string(S) + " sprites");
    if (auto e = need(size_t(S) * 6, "the sprites"); !e.empty()) return fail(e);
    a.spriteCounter = int16_t(S);
    a.spriteData.resize(size_t(S) * 4);
    for (int s = 0; s < S; ++s) {
        int16_t* sd = &a.spriteData[size_t(s) * 4];
        const int m = int(r.u(1));
        if (m >= N)
            return fail("sprite " + std::to_string(s) + " names module " + std::to_string(m) + " of " +
                        std::to_string(N));
        sd[0] = int16_t(m);
        // Scaled offsets beyond what 16 bits hold stop at its ends rather than wrap (or overflow).
        sd[1] = scaledOffset(r.s16(), scale);
        sd[2] = scaledOffset(r.s16(), scale);
        sd[3] = int16_t(r.u(1));
    }
    // Frames come before sprites in the record, so their ranges can only be checked now.
    if (auto e = beyond(a.frameData, 10, "frame", "sprites", S); !e.empty()) return fail(e);

    if (auto e = need(1, "the action count"); !e.empty()) return fail(e);
    const int A = int(r.u(1));
    if (auto e = need(size_t(A) * 5, "the actions"); !e.empty()) return fail(e);
    a.actionCounter = int16_t(A);
    // Five bytes fill the first four values of each action; the last two keep the zero that resize
    // gave them.
    a.actionData.resize(size_t(A) * 6);
    for (int i = 0; i < A; ++i) {
        int16_t* ad = &a.actionData[size_t(i) * 6];
        ad[0] = int16_t(r.u(2));
        ad[1] = int16_t(r.u(1));
        ad[2] = int16_t(r.u(1));
        ad[3] = int16_t(r.u(1));
    }

    if (auto e = need(2, "the step count"); !e.empty()) return fail(e);
    const int Q = int(r.u(2));
    if (Q > 32767) return fail("claims " + std::to_string(Q) + " sequence steps");
    a.sequenceCounter = int16_t(Q);
    a.sequenceData.reserve(size_t(Q));
    // Each run takes two bytes and adds at most 255 steps; a run of count 0 adds nothing, so the loop
    // is bounded by the bytes left.
    while (int(a.sequenceData.size()) < Q) {
        if (auto e = need(2, "the sequence runs"); !e.empty()) return fail(e);
        const int frame = int(r.u(1)), count = int(r.u(1));
        // A run of count 0 may name any frame, since it adds no step.
        if (count > 0 && frame >= F)
            return fail("a run names frame " + std::to_string(frame) + " of " + std::to_string(F));
        // Checked before the insert, so the runs must meet Q exactly and the list never exceeds
        // it.
        if (int(a.sequenceData.size()) + count > Q)
            return fail("the runs overfill " + std::to_string(Q) + " steps");
        a.sequenceData.insert(a.sequenceData.end(), size_t(count), int16_t(frame));
    }
    if (auto e = beyond(a.actionData, 6, "action", "steps", Q); !e.empty()) return fail(e);
    // Counted from the start of `data`, not from `offset`: the position just after the record's
    // last byte.
    a.end = r.pos();
    return a;
}

}  // namespace tamago
