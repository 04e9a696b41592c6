// Character faces (cells, anchoring, blinking, lips, glides, scale, opacity) and the adventure
// window's sound, music and expression tags firing at their character.
#include <gtest/gtest.h>

#include "engine/Registry.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioDevice.h"
#include "lib/core/QabLib_Audio.h"
#include "tests/engine/AudioTestSupport.h"
#include "tests/lib/QabAdventureFixture.h"

namespace tamago::test {
namespace {

using Face = QabExLib_Face;

// The eye and mouth sheets are both cut by sheet height over cell count, but the cells differ in
// height. For eyes 96 / 3 gives tops at 0, 32 and 64 with rectangles 31 tall, which leaves out the
// last row of each cell. For mouths 40 / 2 gives two rectangles at the full 20.
TEST_F(QabAdventureTest, StripCellsAreCutFromTheTop) {
    Face f;
    f.fastInit2("Mum", "mum", 1, 1, 0);
    f.setEye(0, "eyes", 3, 10, 20);
    f.setEyeRectAuto2(0, 64, 96);
    EXPECT_EQ(f.eyeRect[0], (std::vector<Face::Rect>{{0, 0, 64, 31}, {0, 32, 64, 31}, {0, 64, 64, 31}}));
    f.setMouth(0, "mouth", 2, 0, 0);
    f.setMouthRectAuto(0, 30, 40);
    EXPECT_EQ(f.mouthRect[0], (std::vector<Face::Rect>{{0, 0, 30, 20}, {0, 20, 30, 20}}));
    f.setEye(5, "none", 2, 0, 0);  // an expression beyond the face's count is ignored
    EXPECT_EQ(f.eyeName.size(), 1u);
}

TEST_F(QabAdventureTest, AnchorsTurnThePointIntoTheTopLeft) {
    const std::pair<int32_t, std::array<int32_t, 2>> cases[] = {
        {Face::LEFT | Face::TOP, {640, 960}},
        {Face::RIGHT | Face::BOTTOM, {440, 660}},
        {Face::HCENTER | Face::BOTTOM, {540, 660}},
        {Face::HCENTER | Face::VCENTER, {540, 810}},
    };
    // The image is 200 x 300 and the point is (640, 960). RIGHT takes off 200 and HCENTER 100,
    // giving x 440 or 540; BOTTOM takes off 300 and VCENTER 150, giving y 660 or 810. The base
    // image is assigned before setPosition because the corner is worked out from its size and read
    // straight back from x and y.
    for (const auto& [flag, topLeft] : cases) {
        Face f;
        f.fastInit2("Mum", "", 0, 0, 0);
        f.baseImage = sizedImage(200, 300);
        f.setPosition(640, 960, flag);
        EXPECT_EQ((std::array<int32_t, 2>{f.x, f.y}), topLeft) << "flag " << flag;
    }
}

TEST_F(QabAdventureTest, GlideScaleAndOpacitySteps) {
    Face f;
    f.fastInit2("Mum", "", 0, 0, 0);
    f.active = true;
    // Three timers of different lengths run side by side. The glide adds 100 / 4 = 25 a call,
    // opacity falls from 100 by 100 / 10 = 10, and scale rises from 1 by 1 / 4 = 0.25. Each value
    // must then rest on its target without overshooting, which is why the loop goes on after the
    // fourth call. The scale steps are exact in binary, so plain float equality works.
    f.movePosition(100, 0, 0, 4);
    f.changeAlpha(0, 10);
    f.changeScale(2, 4);
    std::vector<int32_t> xs, alphas;
    std::vector<float> scales;
    for (int i = 0; i < 10; ++i) {
        f.math(gs(), false);
        xs.push_back(f.x);
        alphas.push_back(f.alpha);
        scales.push_back(f.scale);
    }
    EXPECT_EQ(xs, (std::vector<int32_t>{25, 50, 75, 100, 100, 100, 100, 100, 100, 100}));
    EXPECT_EQ(alphas, (std::vector<int32_t>{90, 80, 70, 60, 50, 40, 30, 20, 10, 0}));
    EXPECT_EQ(scales, (std::vector<float>{1.25f, 1.5f, 1.75f, 2, 2, 2, 2, 2, 2, 2}));
    // Inactive faces keep their timers frozen.
    f.active = false;
    // A change requested while the face is inactive is stored but makes no progress: after one
    // call opacity is still 0 and all 5 steps remain.
    f.changeAlpha(100, 5);
    f.math(gs(), false);
    EXPECT_EQ(f.alpha, 0);
    EXPECT_EQ(f.alphaTimer, 5);
}

TEST_F(QabAdventureTest, BlinksComeInPairsOncePerPass) {
    for (int seq : {0, 1, 2}) {
        // The wait between blinks is drawn from the engine's random numbers, so each sequence
        // starts from the same seed to make the run repeatable.
        engine().random().seed(7);
        Face f;
        f.fastInit2("Mum", "", 0, 0, 0);
        f.active = true;
        f.eyeAnime = seq;
        std::vector<int> closed;  // frames with a cell other than open
        for (int frame = 0; frame < 400; ++frame) {
            f.math(gs(), false);
            if (f.eyeAnimeNumber != 0) closed.push_back(frame);
        }
        if (seq == 0) {
            EXPECT_TRUE(closed.empty());
            continue;
        }
        // Sequence 1 closes the eye on two frames four apart; sequence 2 on two runs of three.
        const size_t perBlink = seq == 1 ? 2 : 6;
        // This has to be an ASSERT, since the next lines index into the list and two full blinks
        // are needed to measure one gap.
        ASSERT_GE(closed.size(), 2 * perBlink) << "sequence " << seq;
        // Sequence 2 closes on frames 0-2 and 4-6 counted from its start, so its first and last
        // closed frames are 6 apart with one open frame between the runs.
        EXPECT_EQ(closed[perBlink - 1] - closed[0], seq == 1 ? 4 : 6);
        // Stepping by perBlink lands on the first closed frame of each blink, so the gap runs from
        // start to start. A blink cut off by the end of the 400 frames does no harm, as its start
        // is still in the list.
        for (size_t i = perBlink; i < closed.size(); i += perBlink) {
            const int gap = closed[i] - closed[i - perBlink];
            EXPECT_TRUE(gap == 128 || gap == 96) << "sequence " << seq << " gap " << gap;
        }
    }
}

TEST_F(QabAdventureTest, OnlyTheSpeakersMouthMovesAndItFinishesItsPass) {
    for (auto& f : rig->faces) {
        f->active = true;
        f->mouthAnime = 1;
    }
    rig->mes.setMessage("Mum", "Good morning, little egg.");
    std::vector<int32_t> mum, egg;
    for (int frame = 0; frame < 40; ++frame) {
        ad().mainProc(false);
        mum.push_back(face(0).mouthAnimeNumber);
        egg.push_back(face(1).mouthAnimeNumber);
    }
    EXPECT_EQ(std::count(egg.begin(), egg.end(), 0), 40) << "the egg is not talking";
    // Mum's mouth runs 0 1 1 0 1 1 0 0 0 0 0 while her line is revealed, then closes for good.
    EXPECT_EQ(std::vector<int32_t>(mum.begin(), mum.begin() + 11),
              (std::vector<int32_t>{0, 1, 1, 0, 1, 1, 0, 0, 0, 0, 0}));
    // The line has 25 characters and is revealed one per frame, so it ends in frame 24, inside the
    // third 11-frame pass (frames 22-32). That pass is played out, and the mouth must stay shut
    // from frame 33 on.
    EXPECT_EQ(std::count(mum.begin() + 33, mum.end(), 1), 0);
    EXPECT_EQ(face(0).mouthTimer, -1);
}

// --- message tags with the sound player -------------------------------------------------------------

class QabAdventureSoundTest : public QabAdventureTest {
  protected:
    // The order matters: the base fixture supplies the engine, the recording device is built on
    // it, and the audio system is given the device's raw pointer. The order of names passed to
    // copyArraySe sets the effect numbers, counted from 0, so number 1 is se02. The final clear
    // drops whatever was recorded during set-up.
    void SetUp() override {
        QabAdventureTest::SetUp();
        rec = std::make_unique<RecordingAudioDevice>(engine());
        audio = installAudio(engine(), rec.get());
        registerAudioKinds(engine().registry());
        registerQabAudioKinds(engine().registry());
        auto c = std::make_unique<QabLib_Audio>();
        c->BGMList = {clipOf("bgm01", 3.0), clipOf("bgm02", 3.0)};
        c->SEList = {clipOf("se01", 0.1), clipOf("se02", 0.1), clipOf("se03", 0.1)};
        // The component is moved into the scene object, so qa is a borrowed pointer and must not
        // be deleted here.
        qa = static_cast<QabLib_Audio*>(&engine().createObject("ManagerObject").addComponent(std::move(c)));
        engine().runFrame();
        qa->copyArraySe({"se01", "se02", "se03"});
        rec->clear();
    }
    void TearDown() override {
        // The audio system goes first, while the device it points to and the base fixture's part
        // are both still in place.
        audio.reset();
        QabAdventureTest::TearDown();
    }
    // One frame: the adventure's step with the engine's frame counter behind it.
    void step(bool tap = false) {
        ad().mainProc(tap);
        engine().runFrame();
    }

    std::unique_ptr<RecordingAudioDevice> rec;
    std::unique_ptr<AudioSystem> audio;
    QabLib_Audio* qa = nullptr;
};

TEST_F(QabAdventureSoundTest, TagsFireInTheFrameTheRevealReachesThem) {
    for (auto& f : rig->faces) f->active = true;
    rig->mes.setMessage("Mum", "ab%ps:1:cd%fc:1:1:2:ef%pb:bgm02:g");
    std::vector<int32_t> eggEye;
    std::vector<std::string> started;  // "frame:clip" for each clip that started
    for (int i = 0; i < 10; ++i) {
        // Entries past the old count are the ones this step started, which ties each clip to its
        // frame.
        const size_t before = rec->plays().size();
        step();
        const auto now = rec->plays();
        for (size_t k = before; k < now.size(); ++k) started.push_back(std::to_string(i) + ":" + now[k].clip);
        eggEye.push_back(face(1).eyeFaceNumber);
    }
    // One character per frame: "ab" in frames 0-1, the effect fires with "c" in frame 2, the face with
    // "e" in frame 4, the music with "g" in frame 6.
    EXPECT_EQ(started, (std::vector<std::string>{"2:se02", "6:bgm02"}));
    EXPECT_EQ(eggEye, (std::vector<int32_t>{0, 0, 0, 0, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(face(1).mouthFaceNumber, 2);
    EXPECT_EQ(rig->mes.dispstring[0], u"abcdefg") << "tags reveal no character";
}

TEST_F(QabAdventureSoundTest, TextRevealedAtOnceFiresEveryTagItPasses) {
    rig->mes.setMessage("Mum", "x%ps:0:y%ps:2:z%pb:bgm01:");
    ad().talkSpeed = 1;
    step(true);  // a tap reveals the rest at once
    std::vector<std::string> clips;
    for (const auto& e : rec->plays()) clips.push_back(e.clip);
    EXPECT_EQ(clips, (std::vector<std::string>{"se01", "se03", "bgm01"}));
    // Music named by the tag restarts even when it already plays.
    rec->clear();
    rig->mes.setMessage("Mum", "%pb:bgm01:again");
    step(true);
    // Without the restart the count would be 0, since the list was cleared while bgm01 was already
    // the current music.
    EXPECT_EQ(rec->plays().size(), 1u);
}

TEST_F(QabAdventureSoundTest, PlayBgmCommandLeavesPlayingMusicAloneAndTalkSoundsFollowTheirKind) {
    start("play_bgm \"bgm01\", 0\nplay_bgm \"bgm01\", 0\nplay_se 2\nplay_se 40\ntalk_sound 1, 0\nwait 1");
    step();
    std::vector<std::string> clips;
    for (const auto& e : rec->plays()) clips.push_back(e.clip);
    EXPECT_EQ(clips, (std::vector<std::string>{"bgm01", "se03"})) << "an effect outside the table is silent";
    // ...but not unsaid: the line names the command, and the eventer went on to the talk sound.
    EXPECT_NE(ad().lastScriptError.find("sound effect index 40 is outside the table; the story goes on"),
              std::string::npos)
        << ad().lastScriptError;
    rec->clear();
    rig->mes.setMessage("Egg", "abc");
    for (int i = 0; i < 5; ++i) step();
    EXPECT_EQ(rec->plays().size(), 3u) << "one talk sound per revealing frame";
}

TEST_F(QabAdventureTest, MalformedTagsStayInsideTheText) {
    // These cover a face number out of range, missing arguments, a bare tag, a name with no
    // closing colon, an unknown tag letter and a prefix cut off by the end of the text.
    const char* texts[] = {"%fc:9:1:1:x", "%fc:1:", "%ps", "%pb:nocolon", "%fz!", "%p"};
    for (const char* text : texts) {
        rig->mes.setMessage("Mum", text);
        // Tapping every frame hurries the message to its close. The limit of 30 turns a message
        // that never ends into a failed check instead of a hang.
        for (int i = 0; i < 30 && rig->mes.isActive; ++i) ad().mainProc(true);
        EXPECT_FALSE(rig->mes.isActive) << text;
    }
}

}  // namespace
}  // namespace tamago::test
