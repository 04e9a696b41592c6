// The built content: every dish has a big and a small picture at the catalogue's exact resource path,
// and each decodes as a PNG of the right size.
#include <gtest/gtest.h>

#include "engine/Resources.h"
#include "game/dishes/EggDishDataSet001.h"
#include "game/progress/EggDishFlags.h"
#include "platform/sdl/SdlImageCodec.h"

namespace tamago {
namespace {

TEST(DishPicturesBuilt, EveryDishHasBothPicturesAtTheirSizes) {
    Resources res(TAMAGO_RESOURCES_DIR);
    SdlImageCodec codec;
    struct Size {
        std::string (*path)(int);
        int pixels;
    };
    for (const Size& s :
         {Size{&EggDishDataSet001::bigPicturePath, 512}, Size{&EggDishDataSet001::smallPicturePath, 128}}) {
        for (int id = 0; id < kEggDishCount; ++id) {
            const std::string path = s.path(id);
            auto bytes = res.read(path);
            ASSERT_TRUE(bytes) << "missing " << path;
            auto image = codec.decode(*bytes);
            ASSERT_TRUE(image) << "not a picture: " << path;
            EXPECT_EQ(image->width, s.pixels) << path;
            EXPECT_EQ(image->height, s.pixels) << path;
        }
    }
    for (const char* locked :
         {"TamagoGame/MesiImage/Small/locked.png", "TamagoGame/MesiImage/Big/locked.png"}) {
        auto bytes = res.read(locked);
        ASSERT_TRUE(bytes) << locked;
        EXPECT_TRUE(codec.decode(*bytes)) << locked;
    }
}

}  // namespace
}  // namespace tamago
