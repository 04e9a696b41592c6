// The message window drawing through the real graphics object: what reaches the immediate-mode list
// (label texts, places and colours) with the system's fonts measuring.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/HeadlessPlatform.h"
#include "engine/gui/Gui.h"
#include "engine/gui/GuiPass.h"
#include "engine/ui/Ui.h"
#include "lib/core/QabLib_Graphics.h"
#include "lib/script/QabLib_Message.h"
#include "platform/sdl/SdlFont.h"
#include "tests/common/TempDir.h"

namespace tamago::test {
namespace {

// Returning true leaves each tag to the base class, so these tests see its standard markup.
class PlainWindow : public QabLib_Message {
  public:
    bool checkCustomScript(bool) override { return true; }
};

class MessageGraphicsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine_ = std::make_unique<Engine>(EngineConfig{dir_.path(), dir_.path() / "data"}, &platform_);
        ui_ = installUi(*engine_, createSdlFontService());
        immediate_ = installGui(*engine_);
        gui_ = engine_->service<Gui>();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use gui_
        // without a check.
        ASSERT_NE(gui_, nullptr);
        g_.fastInit(gui_, GuiStyle{});
        g_.init(640, 1136, 640, 1136);
        g_.SetGUIView(0, 0, 1);
        w_.fastInit(&g_, 3, 20, 100, 320, 40);
        const int table[][3] = {{255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {255, 0, 0}};
        // Colours are stored as a flat list of channels: colour c, channel k is index 3 * c + k,
        // so the red of colour 3 is index 9.
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 3; ++k) w_.setColor(3 * c + k, table[c][k]);
        g_.myGUIStyle.fontSize = 30;
        // The expected positions come from measured text, so without a usable font the test is
        // skipped, not failed.
        if (g_.GUIGetRectStr_Notw("abc") <= 0) GTEST_SKIP() << "no font measures text on this machine";
    }

    // The label commands of the frame so far.
    std::vector<Gui::Command> labels() const {
        std::vector<Gui::Command> out;
        for (const auto& c : gui_->commands())
            if (c.type == Gui::Command::Type::Label) out.push_back(c);
        return out;
    }
    float width(const std::string& text) {
        // Measures at the size the window draws with, or the expected positions would not match.
        // At scale 1 a fontSize of 25 gives 640 * 25 / 500 = 32, and fractions are cut off. The
        // shared style keeps this size afterwards.
        g_.myGUIStyle.fontSize = int(g_._GUIscale * 640.0f * float(w_.fontSize) / 500.0f);
        return g_.GUIGetRectStr_Notw(text);
    }

    // Members are destroyed in reverse order, so the order here matters: the platform and the
    // directory outlive the engine, and the engine outlives the two handles, the graphics object
    // and the window. gui_ only points at the engine's service.
    TempDir dir_;
    HeadlessPlatform platform_{640, 1136};
    std::unique_ptr<Engine> engine_;
    UiHandle ui_;
    GuiHandle immediate_;
    Gui* gui_ = nullptr;
    QabLib_Graphics g_;
    PlainWindow w_;
};

TEST_F(MessageGraphicsTest, ColourRunsBecomeConsecutiveLabelsInTheirColours) {
    // The tag %is:3: opens a run in colour 3 and %ie closes it, which leaves plain text on both
    // sides of "cd".
    w_.setMessage("T", "ab%is:3:cd%ie ef");
    w_.messageProc(0, false);
    w_.drawMessage();
    const auto l = labels();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ((std::vector<std::string>{l[0].text, l[1].text, l[2].text}),
              (std::vector<std::string>{"ab", "cd", " ef"}));
    EXPECT_FLOAT_EQ(l[0].pixels.x, 20);
    EXPECT_FLOAT_EQ(l[0].pixels.y, 100);
    EXPECT_NEAR(l[1].pixels.x, 20 + width("ab"), 0.5);
    // Each label starts where the widths before it end, so an error in one width would move the
    // labels behind it.
    EXPECT_NEAR(l[2].pixels.x, 20 + width("ab") + width("cd"), 0.5);
    EXPECT_EQ(l[1].style.color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(l[2].style.color, (Color{1, 1, 1, 1}));
    EXPECT_EQ(g_.fontSize, 24) << "the window gives the graphics object its font size back";
}

TEST_F(MessageGraphicsTest, ACentredRowStandsOnTheCentreLine) {
    w_.setMessage("T", "%hCentred words");
    w_.messageProc(3, false);
    w_.drawMessage();
    const auto l = labels();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].text, "Cen");
    // Only "Cen" is on show, yet the place comes from the width of the whole row. The text
    // therefore does not move as more characters appear.
    EXPECT_NEAR(l[0].pixels.x, 320 - int(width("Centred words")) / 2, 1.0);
}

TEST_F(MessageGraphicsTest, RowsWrapAtTheMeasuredWidth) {
    w_.setLineSizeMax(int(width("aaaa aaaa")));
    w_.setMessage("T", "aaaa aaaa aaaa aaaa");
    // Each instant call finishes a row, and the loop stops early once the message has ended.
    for (int i = 0; i < 4 && w_.isActive; ++i) w_.messageProc(0, false);
    const auto first = toUtf8(w_.dispstring[0]);
    EXPECT_GE(first.size(), 9u);
    // The whole text is 19 characters, so a shorter first row means that the wrap took place.
    EXPECT_LT(first.size(), 19u) << "the text went on in the next row";
    EXPECT_FALSE(w_.dispstring[1].empty());
}

}  // namespace
}  // namespace tamago::test
