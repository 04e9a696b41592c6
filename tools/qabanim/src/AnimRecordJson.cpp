// JSON <-> record bytes. Module values above 255 become high-byte corrections; frames' sprites are laid
// out one after another; actions' steps are run-length coded into the shared sequence.
#include "tools/qabanim/src/AnimRecordJson.h"

#include <stdexcept>

#include "lib/core/QabAnimeRecord.h"

namespace tamago::qabanim {

using nlohmann::json;

namespace {

[[noreturn]] void bad(const std::string& path, const std::string& why) {
    throw std::invalid_argument(path + ": " + why);
}

// The one gate for numbers: a missing value passed in as null, a fraction or a string is refused
// here, so callers can narrow the result to its byte width without losing bits.
int number(const json& j, const std::string& path, int lo, int hi) {
    if (!j.is_number_integer()) bad(path, "expected a whole number");
    const long long v = j.get<long long>();
    if (v < lo || v > hi)
        bad(path, std::to_string(v) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
    return int(v);
}

const json& list(const json& j, const char* key, const std::string& path, bool required = true) {
    // Static because a reference to it is returned and must outlive the call. An optional key that
    // is present must still hold a list.
    static const json empty = json::array();
    if (!j.contains(key)) {
        if (required) bad(path, std::string("needs \"") + key + "\"");
        return empty;
    }
    const json& v = j.at(key);
    if (!v.is_array()) bad(path + "." + key, "expected a list");
    return v;
}

int mirrorCode(const json& j, const std::string& path) {
    if (j.is_string()) {
        const auto s = j.get<std::string>();
        if (s == "none") return 0;
        if (s == "h") return 1;
        if (s == "v") return 2;
        bad(path, "mirror is \"none\", \"h\" or \"v\"");
    }
    return number(j, path, 0, 255);
}

// Writes the high byte first. Negative values go as two's complement: -2 in two bytes becomes FF
// FE.
void put(std::vector<uint8_t>& out, int v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(uint8_t(unsigned(v) >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> compileRecord(const json& anim) {
    if (!anim.is_object()) bad("$", "expected an object");
    const json& modules = list(anim, "modules", "$");
    const json& frames = list(anim, "frames", "$");
    const json& actions = list(anim, "actions", "$");
    // Each of these counts is stored in a single byte.
    if (modules.size() > 255) bad("$.modules", "at most 255 modules");
    if (frames.size() > 255) bad("$.frames", "at most 255 frames");
    if (actions.size() > 255) bad("$.actions", "at most 255 actions");
    const int N = int(modules.size()), F = int(frames.size());

    std::vector<uint8_t> out;
    std::vector<std::array<int, 3>> corrections;
    out.push_back(uint8_t(N));
    for (int m = 0; m < N; ++m) {
        const std::string p = "$.modules[" + std::to_string(m) + "]";
        if (!modules[size_t(m)].is_array() || modules[size_t(m)].size() != 4)
            bad(p, "expected [sx, sy, sw, sh]");
        for (int k = 0; k < 4; ++k) {
            const int v = number(modules[size_t(m)][size_t(k)], p + "[" + std::to_string(k) + "]", 0, 65535);
            // Only the low byte goes in the module table. A value of 300 (0x12C) writes 0x2C here
            // and adds the correction {m, k, 1}, from which a reader gets 1 * 256 + 44.
            out.push_back(uint8_t(v & 0xFF));
            if (v > 255) corrections.push_back({m, k, v >> 8});
        }
    }
    if (corrections.size() > 255) bad("$.modules", "more than 255 values above 255");
    // The corrections follow the whole module table as a count and then triples of module, field
    // and high byte.
    out.push_back(uint8_t(corrections.size()));
    for (const auto& c : corrections) out.insert(out.end(), {uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2])});

    // Sprites are gathered apart because the record holds the complete frame table, then the
    // sprite total, then the sprites.
    std::vector<uint8_t> sprites;
    int spriteCount = 0;
    out.push_back(uint8_t(F));
    for (int f = 0; f < F; ++f) {
        const std::string p = "$.frames[" + std::to_string(f) + "]";
        const json& frame = frames[size_t(f)];
        if (!frame.is_object()) bad(p, "expected an object");
        const json& ss = list(frame, "sprites", p);
        if (ss.size() > 255) bad(p + ".sprites", "at most 255 sprites in a frame");
        if (spriteCount > 65535) bad(p, "the frame's first sprite doesn't fit in two bytes");
        // The frame's first sprite is the number written so far. With frames of 3 and 2 sprites
        // the starts are 0 and 3.
        put(out, spriteCount, 2);
        out.push_back(uint8_t(ss.size()));
        const json& hits = list(frame, "hit", p, false);
        if (hits.size() > 2) bad(p + ".hit", "at most two hit rectangles");
        // Both rectangles take up their four bytes in each frame, with zeros for an absent one, so
        // frame entries keep a fixed size of 11 bytes.
        for (size_t h = 0; h < 2; ++h) {
            if (h >= hits.size()) {
                out.insert(out.end(), 4, 0);
                continue;
            }
            const std::string hp = p + ".hit[" + std::to_string(h) + "]";
            if (!hits[h].is_array() || hits[h].size() != 4) bad(hp, "expected [left, top, right, bottom]");
            for (size_t k = 0; k < 4; ++k) out.push_back(uint8_t(number(hits[h][k], hp, 0, 255)));
        }
        for (size_t s = 0; s < ss.size(); ++s) {
            const std::string sp = p + ".sprites[" + std::to_string(s) + "]";
            const json& sprite = ss[s];
            if (!sprite.is_object()) bad(sp, "expected an object");
            // The default is null, which number refuses, so a module is required, while x, y and
            // mirror fall back to 0. With no modules the range is 0..-1 and no sprite can pass.
            put(sprites, number(sprite.value("module", json()), sp + ".module", 0, N - 1), 1);
            put(sprites, number(sprite.value("x", json(0)), sp + ".x", -32768, 32767), 2);
            put(sprites, number(sprite.value("y", json(0)), sp + ".y", -32768, 32767), 2);
            sprites.push_back(uint8_t(mirrorCode(sprite.value("mirror", json(0)), sp + ".mirror")));
            ++spriteCount;
        }
    }
    if (spriteCount > 32767) bad("$.frames", "more than 32767 sprites in all");
    put(out, spriteCount, 2);
    out.insert(out.end(), sprites.begin(), sprites.end());

    std::vector<std::array<int, 2>> runs;
    int steps = 0;
    out.push_back(uint8_t(actions.size()));
    for (size_t a = 0; a < actions.size(); ++a) {
        const std::string p = "$.actions[" + std::to_string(a) + "]";
        const json& action = actions[a];
        if (!action.is_object()) bad(p, "expected an object");
        // Runs are collected per action, so a run never crosses from one action into the next even
        // when both use the same frame there.
        std::vector<std::array<int, 2>> own;
        // "frames" lists one frame per step and wins if "steps" is there too. For example [4, 4,
        // 7] becomes the runs {4, 2} and {7, 1}.
        if (action.contains("frames")) {
            const json& fs = list(action, "frames", p);
            for (size_t i = 0; i < fs.size(); ++i) {
                const int f = number(fs[i], p + ".frames[" + std::to_string(i) + "]", 0, F - 1);
                if (!own.empty() && own.back()[0] == f && own.back()[1] < 255)
                    ++own.back()[1];
                else
                    own.push_back({f, 1});
            }
        } else {
            const json& rs = list(action, "steps", p);
            for (size_t i = 0; i < rs.size(); ++i) {
                const std::string rp = p + ".steps[" + std::to_string(i) + "]";
                if (!rs[i].is_array() || rs[i].size() != 2) bad(rp, "expected [frame, count]");
                own.push_back({number(rs[i][0], rp, 0, F - 1), number(rs[i][1], rp, 0, 255)});
            }
        }
        // Length and start count single steps, not runs: {4, 2} and {7, 1} have length 3, so the
        // next action starts 3 further on.
        int length = 0;
        for (const auto& r : own) length += r[1];
        if (length > 255) bad(p, "an action has at most 255 steps");
        if (steps > 65535) bad(p, "the action's first step doesn't fit in two bytes");
        const json& extra = list(action, "extra", p, false);
        if (extra.size() > 2) bad(p + ".extra", "two bytes at most");
        put(out, steps, 2);
        out.push_back(uint8_t(length));
        for (size_t k = 0; k < 2; ++k)
            out.push_back(k < extra.size() ? uint8_t(number(extra[k], p + ".extra", 0, 255)) : uint8_t(0));
        runs.insert(runs.end(), own.begin(), own.end());
        steps += length;
    }
    if (steps > 32767) bad("$.actions", "more than 32767 steps in all");
    put(out, steps, 2);
    // Runs with a count of 0 are accepted in the JSON but left out here. They added nothing to any
    // length, so the starts stay right.
    for (const auto& r : runs)
        if (r[1] > 0) out.insert(out.end(), {uint8_t(r[0]), uint8_t(r[1])});
    return out;
}

// Indexes in the parsed arrays are expanded in place: each frame lists its own sprites and each
// action its own steps, even where the record shares them. Compiling the result again keeps the
// meaning but may give different bytes.
json decompileRecord(const std::vector<uint8_t>& bytes, size_t offset) {
    std::string error;
    const auto a = parseQabAnimeRecord(bytes, offset, 1, &error);
    if (!a) throw std::invalid_argument(error);
    json out;
    out["modules"] = json::array();
    for (int m = 0; m < a->moduleCounter; ++m) {
        // The array holds signed 16-bit values, so the casts bring back sizes above 32767: a
        // stored -25536 prints as 40000.
        const int16_t* v = &a->moduleData[size_t(m) * 4];
        out["modules"].push_back({uint16_t(v[0]), uint16_t(v[1]), uint16_t(v[2]), uint16_t(v[3])});
    }
    static const char* mirrors[] = {"none", "h", "v"};
    out["frames"] = json::array();
    for (int f = 0; f < a->frameCounter; ++f) {
        const int16_t* fd = &a->frameData[size_t(f) * 10];
        json frame{{"sprites", json::array()}};
        for (int s = uint16_t(fd[0]); s < uint16_t(fd[0]) + fd[1]; ++s) {
            const int16_t* sd = &a->spriteData[size_t(s) * 4];
            json sprite{{"module", sd[0]}, {"x", sd[1]}, {"y", sd[2]}};
            if (sd[3] != 0) sprite["mirror"] = sd[3] > 0 && sd[3] <= 2 ? json(mirrors[sd[3]]) : json(sd[3]);
            frame["sprites"].push_back(sprite);
        }
        json hits = json::array();
        for (int h = 0; h < 2; ++h)
            hits.push_back({fd[2 + 4 * h], fd[3 + 4 * h], fd[4 + 4 * h], fd[5 + 4 * h]});
        // The second rectangle is dropped first, and the first only if it is then alone. An
        // all-zero first one before a real second one must stay, or the second would move into its
        // place.
        if (hits[1] == json({0, 0, 0, 0})) hits.erase(1);
        if (hits.size() == 1 && hits[0] == json({0, 0, 0, 0})) hits.erase(0);
        if (!hits.empty()) frame["hit"] = hits;
        out["frames"].push_back(frame);
    }
    out["actions"] = json::array();
    for (int i = 0; i < a->actionCounter; ++i) {
        const int16_t* ad = &a->actionData[size_t(i) * 6];
        json steps = json::array();
        for (int s = uint16_t(ad[0]); s < uint16_t(ad[0]) + ad[1]; ++s) {
            const int f = a->sequenceData[size_t(s)];
            // Equal neighbouring steps are joined again, up to the 255 that a count byte holds.
            // Input runs [4, 2] and [4, 3] come back as [4, 5].
            if (!steps.empty() && steps.back()[0] == f && steps.back()[1] < 255)
                steps.back()[1] = steps.back()[1].get<int>() + 1;
            else
                steps.push_back({f, 1});
        }
        json action{{"steps", steps}};
        // Both bytes are printed when either is set, so that the second keeps its position.
        if (ad[2] || ad[3]) action["extra"] = {ad[2], ad[3]};
        out["actions"].push_back(action);
    }
    return out;
}

}  // namespace tamago::qabanim
