// PNG pictures to RGBA Images, and Images to PNG bytes (the desktop backend's codec).
#pragma once

#include "engine/Render.h"

namespace tamago {

class SdlImageCodec : public ImageCodec {
  public:
    SdlImageCodec();
    std::optional<Image> decode(std::span<const uint8_t> bytes) override;
    std::optional<std::vector<uint8_t>> encodePng(const Image& image) override;
};

}  // namespace tamago
