// Screen fades and faces as they land on headless screenshots: the covered area of fade types at two
// screen origins, the black-out over the letterbox margins, and a face scaled about its feet.
#include <gtest/gtest.h>

#include "tests/common/Pixels.h"
#include "tests/lib/QabAdventureFixture.h"
#include "tests/lib/QabDrawRig.h"

namespace tamago::test {
namespace {

// A white scene under the adventure's covers, on a w x 128 screen over a 64 x 128 logical one.
struct FadeRig {
    QabDrawRig rig;
    QabExLib_AdventureMessage mes;
    std::array<int32_t, 8> t{}, p{}, ef{};
    std::vector<QabLib_SelectList*> lists;
    std::vector<std::unique_ptr<QabLib_Animation>> objects;
    std::vector<std::unique_ptr<QabExLib_Face>> faces;
    TestAdventure ad;
    std::function<void(QabLib_Graphics&)> scene;

    explicit FadeRig(int w) : rig(w, 128, 64, 128) {
        mes.fastInit2(&rig.host().graphics(), 2, 0, 0, 0, 20);
        faces.push_back(std::make_unique<QabExLib_Face>());
        ad.fastInit2(&rig.gs(), 0, &mes, 5, t, p, ef, lists, objects, faces);
        ad.setSystemColor(2, std::vector<int32_t>{0x000000, 0xffffff});
        rig.host().onDraw = [this](QabLib_Graphics& g) {
            g.setColor(255, 255, 255, 255);
            g.fillAll();
            ad.drawBefore();
            if (scene) scene(g);
            ad.mainDraw();
            ad.drawAfter();
        };
    }
    // Pixels darker than mid grey.
    static int dark(const Image& f) {
        int n = 0;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) n += f.at(x, y)[0] < 100;
        return n;
    }
};

TEST(QabFadePixels, CoveredAreaOfEachKindAtTwoOrigins) {
    struct Case {
        int type;
        int frame;  // t of the frame looked at
        std::function<int(int W, int H)> darkPixels;
    } cases[] = {
        // Stripes 2t wide every 8 pixels across the whole physical width.
        {QabExLib_Adventure::FADOUT_V_LINE, 2, [](int W, int H) { return W / 8 * 4 * H; }},
        {QabExLib_Adventure::FADOUT_H_LINE, 3, [](int W, int H) { return H / 8 * 6 * W; }},
        // Shrinking stripes: d - 2 - 2t wide.
        {QabExLib_Adventure::FADIN_V_LINE, 1, [](int W, int H) { return W / 8 * 4 * H; }},
        // Squares 2t a side on an 8-pixel grid.
        {QabExLib_Adventure::FADOUT_FILL, 3, [](int W, int H) { return (W / 8) * (H / 8) * 36; }},
        // A wipe from the top: H t / 2s solid rows, then bands of which three are dark enough.
        {QabExLib_Adventure::FADOUT_DOWN, 2, [](int W, int H) { return (H * 2 / 8 + 3 * 8) * W; }},
        {QabExLib_Adventure::FADOUT_RIGHT, 4, [](int W, int H) { return (W * 4 / 8 + 3 * 8) * H; }},
    };
    for (int w : {64, 96}) {
        for (const Case& c : cases) {
            SCOPED_TRACE("type " + std::to_string(c.type) + " screen width " + std::to_string(w));
            FadeRig r(w);
            r.ad.ms_EV_FAD(c.type, 0);
            Image f;
            for (int i = 0; i <= c.frame; ++i) f = r.rig.frame();
            EXPECT_EQ(FadeRig::dark(f), c.darkPixels(w, 128));
        }
    }
}

TEST(QabFadePixels, AlphaFadeOutThenBlackOutCoversTheMargins) {
    FadeRig r(96);  // 16 pixels of margin on each side
    r.ad.ms_EV_FAD(QabExLib_Adventure::FADOUT_NORMAL, 0);
    const int expected[] = {255, 191, 127, 63};
    for (int alpha : expected) {
        const Image f = r.rig.frame();
        EXPECT_TRUE(near(pixel(f, 48, 64), {uint8_t(alpha), uint8_t(alpha), uint8_t(alpha)}, 3)) << alpha;
        EXPECT_TRUE(near(pixel(f, 2, 64), {uint8_t(alpha), uint8_t(alpha), uint8_t(alpha)}, 3)) << "margin";
    }
    for (int i = 0; i < 3; ++i) {
        const Image f = r.rig.frame();
        EXPECT_EQ(FadeRig::dark(f), 96 * 128) << "held black, margins included";
    }
    // The fade-in's first frame draws over the scene at full cover, then it uncovers.
    r.ad.ms_EV_FAD(QabExLib_Adventure::FADIN_NORMAL, 0);
    EXPECT_EQ(FadeRig::dark(r.rig.frame()), 96 * 128);
    for (int i = 0; i < 4; ++i) r.rig.frame();
    EXPECT_EQ(FadeRig::dark(r.rig.frame()), 0);
}

TEST(QabFadePixels, FaceScalesAboutItsFeetAndFades) {
    FadeRig r(64);
    const Image red = test::solid(20, 40, {200, 0, 0});
    QabExLib_Face& face = *r.faces[0];
    face.fastInit2("Mum", "", 0, 0, 0);
    face.baseImage = std::make_shared<QabLib_Image>(r.rig.engine().graphics().upload(red));
    face.active = true;
    face.setPosition(32, 100, QabExLib_Face::HCENTER | QabExLib_Face::BOTTOM);  // top-left (22, 60)
    face.changeScale(0.5f, 0);
    // Bounding box of the red pixels.
    auto box = [](const Image& f) {
        int l = 1000, t = 1000, rr = -1, b = -1;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x)
                if (f.at(x, y)[0] > 100 && f.at(x, y)[1] < 50)
                    l = std::min(l, x), t = std::min(t, y), rr = std::max(rr, x), b = std::max(b, y);
        return std::array<int, 4>{l, t, rr, b};
    };
    EXPECT_EQ(box(r.rig.frame()), (std::array<int, 4>{27, 80, 36, 99})) << "half size, feet kept at y 100";
    face.changeScale(1, 0);
    face.changeAlpha(50, 0);
    const Image f = r.rig.frame();
    EXPECT_TRUE(near(pixel(f, 30, 70), {227, 127, 127}, 4)) << "half opacity over white";
}

}  // namespace
}  // namespace tamago::test
