// The simulated test network's overlay in the game's language: the words its banner and its rewarded
// video draw, as the font service is asked for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ui/Font.h"
#include "platform/ads/SimulatedAdsNetwork.h"
#include "tests/sdl/SdlTestSupport.h"

namespace tamago::test {
namespace {

// Remembers every text it is asked to draw; draws each as a small block.
class RecordingFonts : public FontService {
  public:
    std::vector<std::string> texts;
    Vec2 measure(const TextLayoutRequest& r) override { return {float(r.size), float(r.size)}; }
    std::optional<Image> render(const TextLayoutRequest& r) override {
        texts.emplace_back(r.text);
        return solid(r.size, r.size, {255, 255, 255});
    }
};

TEST(SimulatedAdsWords, TheBannerAndTheVideoSpeakTheGamesLanguage) {
    const struct {
        SystemLanguage language;
        std::vector<std::string> words;
    } cases[] = {
        {SystemLanguage::Japanese, {"テスト広告", "テスト用バナー広告 320 × 50", "報酬まであと 5 秒"}},
        {SystemLanguage::ChineseTraditional, {"測試廣告", "測試用橫幅廣告 320 × 50", "5 秒後獲得獎勵"}},
        // The game's screens are Japanese for every language but Chinese; so is the overlay.
        {SystemLanguage::English, {"テスト広告", "テスト用バナー広告 320 × 50", "報酬まであと 5 秒"}},
    };
    for (const auto& c : cases) {
        OffscreenRig<> rig(360, 640);
        RecordingFonts fonts;
        TextCache texts;
        EngineConfig config{rig.dir(), rig.dir() / "data"};
        config.language = c.language;
        Engine engine(config, &rig.platform());
        engine.setService<FontService>(&fonts);
        engine.setService<TextCache>(&texts);
        SimulatedAdsNetwork ads(engine, {SimulatedAdsConfig::Fill::Fill, 0, 5});
        auto banner = ads.CreateBannerView("unit", AdSize::SmartBanner, AdPosition::Top);
        banner->LoadAd({});
        banner->Show();
        ads.RewardBasedVideo().LoadAd({}, "unit");
        engine.runFrame();
        ads.RewardBasedVideo().Show();
        engine.runFrame();
        for (const std::string& w : c.words)
            EXPECT_NE(std::find(fonts.texts.begin(), fonts.texts.end(), w), fonts.texts.end())
                << "\"" << w << "\" not drawn (language " << int(c.language) << ")";
    }
}

}  // namespace
}  // namespace tamago::test
