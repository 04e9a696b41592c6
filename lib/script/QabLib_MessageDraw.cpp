// Drawing the message window: rows as consecutive segments in their colour runs, centred rows placed
// by their finished width, shaking runs, the text shadow, and stored back-log pages.
#include <algorithm>
#include <cmath>

#include "lib/core/QabLib_Graphics.h"
#include "lib/script/QabLib_Message.h"
#include "lib/script/Utf16.h"

namespace tamago {

namespace {

// How far a shaking character strays, in logical units, and how many frames each displacement holds.
constexpr int kShakeAmplitude = 2;
constexpr uint32_t kShakeFramesPerStep = 3;

// Hashes the step, the character's index and the axis, so no state is kept per character: the same
// inputs give the same displacement, frames 0 to 2 share one step and frame 3 starts the next. The
// arithmetic is unsigned, so overflow in the products wraps and stays well defined.
int shakeOffset(uint32_t frame, uint32_t index, uint32_t axis) {
    uint32_t h = (frame / kShakeFramesPerStep) * 0x9E3779B1u ^ (index * 0x85EBCA77u) ^ (axis * 0xC2B2AE3Du);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    // The remainder by 5 is 0 to 4; taking 2 away centres it on zero, giving -2 to 2.
    return static_cast<int>(h % (2 * kShakeAmplitude + 1)) - kShakeAmplitude;
}

}  // namespace

std::array<int32_t, 3> QabLib_Message::colorOf(int32_t n) const {
    auto entry = [this](int32_t c) -> std::optional<std::array<int32_t, 3>> {
        // With 64 entries the last complete triple is number 20 (entries 60 to 62). Number 21
        // would need entry 65 and so counts as beyond the table.
        if (c < 0 || 3 * c + 2 >= static_cast<int32_t>(colors.size())) return std::nullopt;
        return std::array<int32_t, 3>{colors[3 * c], colors[3 * c + 1], colors[3 * c + 2]};
    };
    if (auto c = entry(n)) return *c;
    if (auto c = entry(defaultColor)) return *c;
    return {0, 0, 0};
}

float QabLib_Message::measureText(const std::string& utf8) {
    if (!g || utf8.empty()) return 0;
    // Measured in the size drawString gives the text style for the window's font size; the style keeps
    // the size it had for whoever measures next.
    const int kept = g->myGUIStyle.fontSize;
    g->myGUIStyle.fontSize = static_cast<int>(g->_GUIscale * static_cast<float>(g->baseWidth) *
                                              static_cast<float>(fontSize) / 500.0f);
    const float w = g->GUIGetRectStr_Notw(utf8);
    g->myGUIStyle.fontSize = kept;
    return w;
}

void QabLib_Message::drawText(const std::string& utf8, float x, float y, int32_t r, int32_t gr, int32_t b,
                              bool shake) {
    if (!g || utf8.empty()) return;
    // Read before the shadow's setColor can change the current colour, so the text itself is drawn
    // with the alpha the caller had set.
    const int32_t alpha = g->nowColor[3];
    auto out = [&](const std::string& text, float px, float py) {
        if (shadowKind != 0) {
            g->setColor(static_cast<uint32_t>(shadowColor));
            g->drawString(text, px + static_cast<float>(shadowX), py + static_cast<float>(shadowY),
                          QabLib_Graphics::LEFT | QabLib_Graphics::TOP);
        }
        g->setColor(r, gr, b, alpha);
        g->drawString(text, px, py, QabLib_Graphics::LEFT | QabLib_Graphics::TOP);
    };
    if (!shake) {
        out(utf8, x, y);
        return;
    }
    // Each character strays on its own, so the run trembles rather than sliding as one piece.
    const std::u16string units = toUtf16(utf8);
    float pen = x;
    for (size_t i = 0; i < units.size(); ++i) {
        // A high surrogate and the unit after it form one character and must be converted
        // together; half a pair is not valid text.
        const size_t n = (units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size()) ? 2 : 1;
        const std::string ch = toUtf8(std::u16string_view(units).substr(i, n));
        out(ch, pen + static_cast<float>(shakeOffset(shakeFrame_, static_cast<uint32_t>(i), 0)),
            y + static_cast<float>(shakeOffset(shakeFrame_, static_cast<uint32_t>(i), 1)));
        // The pen advances by the undisplaced width, so the strays do not add up along the run.
        pen += measured(ch);
        i += n - 1;
    }
}

int32_t QabLib_Message::getDrawX(int32_t num) {
    if (num < 0 || num >= rowMax || !fCenter[num]) return defX;
    // Uses the analysed row, not the part revealed so far, so a centred row does not slide
    // sideways as characters appear. With centerX 320 and a width of 101 the row starts at 320 -
    // 50 = 270.
    return centerX - static_cast<int32_t>(widthOf(analyzed_dispstring[num])) / 2;
}

void QabLib_Message::drawMessage() {
    if (!isDraw) return;
    ++shakeFrame_;
    const int32_t savedFont = g ? g->fontSize : 0;
    if (g) g->setFont(fontSize);
    for (int32_t r = 0; r < rowMax; ++r) {
        if (vibCount[r] == 0) {
            DrawStringColor(r, dispstring[r], static_cast<float>(getDrawX(r)),
                            static_cast<float>(getDrawY(r)), dispColor[r]);
            continue;
        }
        // These three are the cursor drawVibstring carries from call to call within one row, so
        // they must be reset before the row's first piece.
        vibDrawX = 0;
        vibDrawCount = 0;
        vibDrawW = 0;
        const auto length = static_cast<int32_t>(dispstring[r].size());
        for (int32_t k = 0; k < std::min(vibCount[r], VIB_MAX); ++k) {
            const int32_t start = vibPos[r][k][0];
            // An end before the start means the run is still open, so it reaches to the last
            // character shown. In a row of 10 with one run (3, 7), the pieces are 0 to 3 still, 3
            // to 7 shaking, and 7 to 10 still from the call after the loop.
            const int32_t end = vibPos[r][k][1] < start ? length : vibPos[r][k][1];
            drawVibstring(r, start, false);
            drawVibstring(r, end, true);
        }
        if (vibDrawCount < length) drawVibstring(r, length, false);
    }
    if (g) g->setFont(savedFont);
}

void QabLib_Message::DrawStringColor(int32_t, const std::u16string& text, float x, float y,
                                     const ColorRuns& runs) {
    const auto length = static_cast<int32_t>(text.size());
    const auto base = colorOf(defaultColor);
    float pen = x;
    auto segment = [&](int32_t from, int32_t to, const std::array<int32_t, 3>& c) {
        if (to <= from) return;
        const std::u16string_view part =
            std::u16string_view(text).substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
        const std::string utf8 = toUtf8(part);
        drawText(utf8, pen, y, c[0], c[1], c[2], false);
        pen += measured(utf8);
    };
    int32_t drawn = 0;
    int32_t k = 0;
    while (drawn < length) {
        // Colour number 0 marks an unused entry and ends the runs; the rest of the row takes the
        // default colour. The bound is tested first so that the array is not read past its fifth
        // run.
        if (k >= COLOR_CHANGE_MAX || runs[3 * k] == 0) {
            segment(drawn, length, base);
            break;
        }
        const int32_t start = runs[3 * k + 1];
        const int32_t end = runs[3 * k + 2] == 0 || runs[3 * k + 2] > length ? length : runs[3 * k + 2];
        // The gap before a run is drawn first and the same run is looked at again. For a row of 10
        // with the run (2, 3, 6): 0 to 3 in the default colour, 3 to 6 in colour 2, then 6 to 10
        // in the default colour.
        if (drawn < start) {
            const int32_t to = std::min(start, length);
            segment(drawn, to, base);
            drawn = to;
            continue;
        }
        segment(drawn, end, colorOf(runs[3 * k]));
        // A run ending before what is already drawn must not move the position back, or characters
        // would be drawn twice.
        drawn = std::max(drawn, end);
        ++k;
    }
}

// Here length is a position in the row, not a count: the piece runs from vibDrawCount up to it,
// and the cursor then moves there for the next call.
void QabLib_Message::drawVibstring(int32_t row, int32_t length, bool vib) {
    const std::u16string& text = dispstring[row];
    const auto rowLength = static_cast<int32_t>(text.size());
    if (length >= rowLength) length = rowLength;
    // Keeps the count below from going negative, which as size_t would become huge and take in the
    // whole rest of the row.
    if (length < vibDrawCount) length = vibDrawCount;
    const std::string utf8 = toUtf8(std::u16string_view(text).substr(
        static_cast<size_t>(vibDrawCount), static_cast<size_t>(length - vibDrawCount)));
    const auto c = colorOf(defaultColor);
    if (!utf8.empty())
        drawText(utf8, static_cast<float>(getDrawX(row)) + vibDrawX, static_cast<float>(getDrawY(row)), c[0],
                 c[1], c[2], vib);
    vibDrawW = measured(utf8);
    vibDrawX += vibDrawW;
    vibDrawCount = length;
}

void QabLib_Message::drawBackMessage(int32_t backNumber, int32_t addX, int32_t addY) {
    if (backNumber < 1 || backNumber > backMaxNumber) return;
    const auto slot = static_cast<size_t>(backNumber - 1);
    if (slot >= backLog.size() || !backLog[slot]) return;
    const int32_t savedFont = g ? g->fontSize : 0;
    if (g) g->setFont(fontSize);
    // In the graphics object's current colour.
    const std::array<int32_t, 3> c =
        g ? std::array<int32_t, 3>{g->nowColor[0], g->nowColor[1], g->nowColor[2]} : colorOf(defaultColor);
    const auto& rows = *backLog[slot];
    for (int32_t i = 0; i < rowMax && i < static_cast<int32_t>(rows.size()); ++i) {
        // An empty row is skipped but keeps its height, because the y position comes from the row
        // index.
        if (rows[static_cast<size_t>(i)].empty()) continue;
        drawText(rows[static_cast<size_t>(i)], static_cast<float>(getDrawX(i) + addX),
                 static_cast<float>(getDrawY(i) + addY), c[0], c[1], c[2], false);
    }
    if (g) g->setFont(savedFont);
}

}  // namespace tamago
