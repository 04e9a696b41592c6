// UI image sizing and the text alignment codec.
#include "engine/ui/Image.h"

#include <array>

#include "engine/SceneObject.h"
#include "engine/internal/FieldCodec.h"
#include "engine/ui/Text.h"

namespace tamago {

// Without a sprite the current size is left alone.
void UIImage::setNativeSize() {
    if (!sprite) return;
    // Canvas units are reference pixels; a sprite at 100 pixels per unit shows one texel per unit.
    const float k = sprite->pixelsPerUnit > 0 ? 100.0f / sprite->pixelsPerUnit : 1.0f;
    // A sprite 200 pixels wide at 50 pixels per unit gets a sizeDelta of 400. That is the full
    // width only where the anchors coincide; layoutRect adds the span between them otherwise.
    object().rect().sizeDelta = {sprite->width() * k, sprite->height() * k};
}

namespace {
// The position in this list is cast straight to TextAlign, so the order must match the enum's
// values.
constexpr std::array<const char*, 9> kAlignNames{"UpperLeft",  "UpperCenter",  "UpperRight",
                                                 "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                 "LowerLeft",  "LowerCenter",  "LowerRight"};
}

bool FieldCodec<TextAlign>::decode(const Json& j, TextAlign& out, LoadContext& ctx, const std::string& path) {
    // Accepts an index or a name: 4 and "MiddleCenter" give the same value. `out` is written only
    // on success.
    if (j.is_number_integer()) {
        const int v = j.get<int>();
        if (v < 0 || v > 8) return ctx.fail(path, "alignment index must be 0 to 8");
        out = static_cast<TextAlign>(v);
        return true;
    }
    if (j.is_string()) {
        const auto s = j.get<std::string>();
        for (size_t i = 0; i < kAlignNames.size(); ++i)
            if (s == kAlignNames[i]) {
                out = static_cast<TextAlign>(i);
                return true;
            }
        return ctx.fail(path, "unknown alignment \"" + s + "\" (UpperLeft … LowerRight)");
    }
    return codec_detail::typeError(ctx, path, "an alignment name", j);
}

}  // namespace tamago
