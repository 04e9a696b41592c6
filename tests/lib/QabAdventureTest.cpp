// The adventure layer's commands, shakes, flashes, fades, black-out, background scroll and telops,
// driven by assembled scripts through the frame step and the drawing steps.
#include <gtest/gtest.h>

#include <functional>

#include "tests/lib/QabAdventureFixture.h"

namespace tamago::test {
namespace {

// Short scripts are assembled and run with mainProc, and the state they leave in the adventure,
// its faces, its message window and its number table is compared with expected values. Running the
// script and playing the effects are separate steps: mainProc executes commands until one ends the
// turn, while drawBefore, drawAfter, bgDraw and fadProc advance shakes, flashes, scrolling and
// fades. Tests of those effects therefore set the state by hand or by one mainProc, then call the
// drawing steps in a loop. Slot 5 of the number table serves as a marker for how far a script got.
// Tables of cases build a new rig per entry, so no state carries over.
struct CommandCase {
    const char* script;
    // Called after the frame step with the adventure as its base class and the rig that holds it.
    // Generic lambdas fit this signature, so a case leaves the argument it does not need unnamed.
    std::function<void(QabExLib_Adventure&, AdventureRig&)> check;
};

TEST_F(QabAdventureTest, EachCommandSetsTheLayersState) {
    // talk_auto is given in milliseconds and stored in frames, so the rate has to be fixed: at 30
    // frames a second 500 becomes 15. 10 ms would be 0.3 of a frame and is kept at 1, because 0 is
    // the value that talk_auto 0 stores.
    gs().fps = 30;
    const CommandCase cases[] = {
        {"quake 3",
         [](auto& a, auto&) {
             EXPECT_EQ(a.quakeLevel, 3);
             // The timer at 0 is the start of the shake; the drawing steps count it on from there.
             EXPECT_EQ(a.quakeTimer, 0);
         }},
        {"flash 1, 2, 6",
         [](auto& a, auto&) {
             EXPECT_EQ(a.flashColor, (std::array<int32_t, 2>{1, 2}));
             EXPECT_EQ(a.flashTimer, 6);
             EXPECT_EQ(a.flashColorNum, 0);
         }},
        {"disp_mode 1", [](auto& a, auto&) { EXPECT_EQ(a.nowDisplayMode, 1); }},
        {"talk_sound 0, 3",
         [](auto& a, auto&) {
             EXPECT_EQ(a.talkSoundKind, 0);
             EXPECT_EQ(a.talkSound, 3);
         }},
        {"talk_sound 1, -1", [](auto& a, auto&) { EXPECT_EQ(a.talkSound, -1); }},
        {"talk_mode 2", [](auto& a, auto&) { EXPECT_EQ(a.talkMode, 2); }},
        {"talk_speed 0", [](auto& a, auto&) { EXPECT_EQ(a.talkSpeed, 1); }},
        {"talk_speed 3", [](auto& a, auto&) { EXPECT_EQ(a.talkSpeed, 3); }},
        {"talk_row 4", [](auto&, auto& r) { EXPECT_EQ(r.mes.rowMax, 4); }},
        {"talk_pos 30, 700, 1",
         [](auto&, auto& r) {
             EXPECT_EQ(r.mes.defX, 30);
             EXPECT_EQ(r.mes.defY, 700);
             EXPECT_EQ(r.mes.centerX, 1);
         }},
        {"talk_line_space 44", [](auto&, auto& r) { EXPECT_EQ(r.mes.lineSize, 44); }},
        {"talk_line_width 400", [](auto&, auto& r) { EXPECT_EQ(r.mes.lineSizeMax, 400); }},
        {"talk_auto 500", [](auto& a, auto&) { EXPECT_EQ(a.autoNextTime, 15); }},
        {"talk_auto 10", [](auto& a, auto&) { EXPECT_EQ(a.autoNextTime, 1); }},
        {"talk_auto 0", [](auto& a, auto&) { EXPECT_EQ(a.autoNextTime, 0); }},
        {"text_shadow -1", [](auto&, auto& r) { EXPECT_EQ(r.mes.shadowKind, 0); }},
        {"text_shadow 10, 20, 30, 128",
         [](auto&, auto& r) {
             EXPECT_EQ(uint32_t(r.mes.shadowColor), QabLib_Graphics::getColorOfRGBA(10, 20, 30, 128));
             // No operand carries an offset; along with a colour the shadow is expected one pixel
             // right and down.
             EXPECT_EQ(r.mes.shadowX, 1);
             EXPECT_EQ(r.mes.shadowY, 1);
         }},
        {"set_malti_talk 3", [](auto&, auto& r) { EXPECT_EQ(r.mes.backMaxNumber, 3); }},
        {"move_bg 1, 15, 7",
         [](auto& a, auto&) {
             // Speeds are in tenths of a pixel per drawn frame, so 15 moves the region by 1.5
             // pixels.
             EXPECT_EQ(a.bgVx[1], 15);
             EXPECT_EQ(a.bgVy[1], 7);
         }},
        {"scale_bg 2, 1, 2, 3, 4",
         [](auto& a, auto&) {
             EXPECT_EQ((std::array<int32_t, 4>{a.bgX[2], a.bgY[2], a.bgW[2], a.bgH[2]}),
                       (std::array<int32_t, 4>{1, 2, 3, 4}));
         }},
        {"disparea_bg 3, 5, 6, 7, 8",
         [](auto& a, auto&) {
             EXPECT_EQ((std::array<int32_t, 4>{a.bgDx[3], a.bgDy[3], a.bgDw[3], a.bgDh[3]}),
                       (std::array<int32_t, 4>{5, 6, 7, 8}));
         }},
        {"on_face 1, 2, 1, 9",
         [](auto&, auto& r) {
             const auto& f = *r.faces[1];
             EXPECT_TRUE(f.active);
             // The second operand is a place number, not a coordinate: place 2 is set to 100, 200
             // in the loop below. The third operand picks the eyes and the mouth together, which
             // change_face sets separately.
             EXPECT_EQ(f.x, 100);
             EXPECT_EQ(f.y, 200);
             EXPECT_EQ(f.eyeFaceNumber, 1);
             EXPECT_EQ(f.mouthFaceNumber, 1);
         }},
        {"on_face 0, 2, 0, 0\noff_face 0, 0", [](auto&, auto& r) { EXPECT_FALSE(r.faces[0]->active); }},
        {"move_face 0, 2, 10",
         [](auto&, auto& r) {
             // The move stores a goal and a time; the goal again comes from place 2.
             EXPECT_EQ(r.faces[0]->goX, 100);
             EXPECT_EQ(r.faces[0]->goY, 200);
             EXPECT_EQ(r.faces[0]->goTime, 10);
         }},
        {"change_face 0, 1, 2",
         [](auto&, auto& r) {
             EXPECT_EQ(r.faces[0]->eyeFaceNumber, 1);
             EXPECT_EQ(r.faces[0]->mouthFaceNumber, 2);
         }},
        {"scale_face 0, 150, 0", [](auto&, auto& r) { EXPECT_FLOAT_EQ(r.faces[0]->scale, 1.5f); }},
        {"scale_face 0, 50, 8",
         [](auto&, auto& r) {
             // Percentages become factors. With a time of 8 the current scale stays at 1.0 and 0.5
             // is only the goal, whereas the case above with time 0 takes its 1.5 at once.
             EXPECT_FLOAT_EQ(r.faces[0]->scale, 1.0f);
             EXPECT_FLOAT_EQ(r.faces[0]->goScale, 0.5f);
             EXPECT_EQ(r.faces[0]->scaleTimer, 8);
         }},
        {"alpha_face 0, 40, 5",
         [](auto&, auto& r) {
             // As with the scale, a time above 0 leaves the current value alone and records the
             // goal and the timer.
             EXPECT_EQ(r.faces[0]->alpha, 100);
             EXPECT_EQ(r.faces[0]->goAlpha, 40);
             EXPECT_EQ(r.faces[0]->alphaTimer, 5);
         }},
        {"rename_face 1, \"Chick\"", [](auto&, auto& r) { EXPECT_EQ(r.faces[1]->faceName, "Chick"); }},
        {"flip_face 1, 1", [](auto&, auto& r) { EXPECT_EQ(r.faces[1]->flip, 1); }},
        {"load_anime 2", [](auto& a, auto&) { EXPECT_NE(a.object(2), nullptr); }},
        {"op 600",
         [](auto& a, auto&) {
             // Code 600 ends up in the gameOriEvent hook, whose record exists only in the test
             // class, hence the cast. The hook returns false, and the marker shows that the script
             // goes on in the same turn.
             EXPECT_EQ(static_cast<TestAdventure&>(a).ownCodes, std::vector<int32_t>{600});
         }},
    };
    for (const auto& c : cases) {
        rig = std::make_unique<AdventureRig>(gs());
        // The places must be filled before mainProc, since on_face and move_face look them up when
        // they run.
        ad().setFacePos(2, 100, 200);
        // The marker behind each command shows that it read exactly its own operands.
        start(std::string(c.script) + "\nset_int 5, 77\nwait 1");
        // One frame step is enough: the commands run on until wait 1 ends the turn, with the
        // marker written just before it.
        ad().mainProc(false);
        SCOPED_TRACE(c.script);
        EXPECT_EQ(rig->t[5], 77) << ad().lastScriptError;
        c.check(ad(), *rig);
    }
}

TEST_F(QabAdventureTest, AnimationCommandsDriveTheObjectInTheirSlot) {
    const CommandCase cases[] = {
        {"on_anime 1, 50, 60, 0, 1",
         [](auto& a, auto&) { EXPECT_EQ(a.object(1), nullptr) << "an empty slot"; }},
        {"load_anime 1\non_anime 1, 50, 60, 0, 1",
         [](auto& a, auto&) {
             const QabLib_Animation& o = *a.object(1);
             EXPECT_EQ(o.x, 50);
             EXPECT_EQ(o.y, 60);
             // on_anime makes the loaded object both active and displayed; a slot without an
             // object, as in the case above, is passed over without stopping the script.
             EXPECT_TRUE(o.active && o.disp && o.deadEnd);
         }},
        {"load_anime 1\non_anime 1, 5, 6, 0, 0\noff_anime 1",
         [](auto& a, auto&) {
             const QabLib_Animation& o = *a.object(1);
             // off_anime clears the flags but leaves the object in its slot, so it can still be
             // read here.
             EXPECT_FALSE(o.active || o.disp || o.deadEnd);
         }},
        {"load_anime 1\nmove_anime 1, 70, 80, 4",
         [](auto& a, auto&) {
             const QabLib_Animation& o = *a.object(1);
             EXPECT_EQ(o.goX, 70);
             EXPECT_EQ(o.goY, 80);
             // The move sets a goal and a speed and does not need the object to be switched on
             // first.
             EXPECT_EQ(o.moveSpeed, 4);
         }},
        {"load_anime 1\non_anime 1, 0, 0, 0, 0\ndel_anime 1\ndel_anime 3",
         [](auto& a, auto&) { EXPECT_FALSE(a.object(1)->active); }},
    };
    // In the last case del_anime is also given slot 3, which nothing was loaded into. The marker
    // behind it shows that an empty slot does not stop the eventer.
    for (const auto& c : cases) {
        rig = std::make_unique<AdventureRig>(gs());
        start(std::string(c.script) + "\nset_int 5, 77\nwait 1");
        ad().mainProc(false);
        SCOPED_TRACE(c.script);
        EXPECT_EQ(rig->t[5], 77) << ad().lastScriptError;
        c.check(ad(), *rig);
    }
}

TEST_F(QabAdventureTest, OffFaceKeepsThePicturesAndDelFaceFreesThem) {
    // The size matters, not the picture: the anchored position below is worked out from 200 x 300.
    face(0).baseImage = sizedImage(200, 300);
    start("on_face 0, 2, 0, 0\noff_face 0, 0\nwait 1\ndel_face 0\nwait 1");
    // Setting the place after start is early enough, because start only selects the eventer and
    // on_face runs in the first mainProc.
    ad().setFacePos(2, 320, 700, QabExLib_Face::HCENTER | QabExLib_Face::BOTTOM);
    ad().mainProc(false);
    EXPECT_FALSE(face(0).active);
    EXPECT_NE(face(0).baseImage, nullptr);
    // HCENTER takes half the width from x, 320 - 100 = 220, and BOTTOM takes the full height from
    // y, 700 - 300 = 400.
    EXPECT_EQ(face(0).x, 220) << "placed by its anchored position";
    EXPECT_EQ(face(0).y, 400);
    // A command behind wait 1 runs two frame steps after the wait was met, so del_face has run
    // after these two calls.
    ad().mainProc(false);
    ad().mainProc(false);
    EXPECT_EQ(face(0).baseImage, nullptr);
}

TEST_F(QabAdventureTest, FadeEndsTheTurnAndRecordsTypeAndColour) {
    start("fad 7, 2\nset_int 5, 1\nwait 1");
    ad().mainProc(false);
    EXPECT_EQ(ad().fadType, 7);
    EXPECT_EQ(ad().fadTimer, 0);
    EXPECT_EQ(ad().fadColor, 2);
    // The marker command stands directly behind fad and still has not run, so fad itself gave up
    // the rest of the turn.
    EXPECT_EQ(rig->t[5], 0);
    // No drawing step comes between the two calls: the script goes on in the next turn and does
    // not wait until the fade has been drawn to its end.
    ad().mainProc(false);
    EXPECT_EQ(rig->t[5], 1);
}

TEST_F(QabAdventureTest, NumbersOutsideTheArraysStopTheEventer) {
    // The assembler refuses the first three: they are written as raw code and operands.
    const char* scripts[] = {"op 523\n.u8 4\n.str \"x\"", "op 500\n.u16 5", "op 528\n.u16 0, 64, 0, 0",
                             "change_face 2, 0, 0", "move_anime 9, 0, 0, 1"};
    // The rig has two faces and four animation slots, so face 2 and slot 9 lie just past or well
    // past the last valid index. The scripts need no wait, since the eventer is expected to stop
    // at the bad command, before the marker.
    for (const char* s : scripts) {
        rig = std::make_unique<AdventureRig>(gs());
        start(std::string(s) + "\nset_int 5, 1");
        ad().mainProc(false);
        EXPECT_EQ(rig->t[5], 0) << s;
        // Stopping means that no eventer is left playing, and the reason stays readable in
        // lastScriptError.
        EXPECT_EQ(ad().getPlayingCount(), 0) << s;
        EXPECT_FALSE(ad().lastScriptError.empty()) << s;
    }
}

TEST_F(QabAdventureTest, EveryCommandOfTheTableDecodesItsOperandsWithinTheCode) {
    // Each command of the table that has operands, its code alone at the end of the code: the
    // dispatch made from the table hands it to its own handler (none reaches gameOriEvent), and the
    // first operand read past the code stops the eventer.
    struct Entry {
        int code;
        const char* name;
        // Set by __VA_OPT__: with operands in the table entry the initialiser reads true || false,
        // without them just false.
        bool operands;
    };
    // The two macros turn each entry of the command list into a row here, so a command added to
    // the list is tested without a change to this test.
    const Entry table[] = {
#define EV_BASE(code, constant, name, ...) {code, #name, __VA_OPT__(true ||) false},
#define EV_ADVENTURE(code, constant, name, ...) {code, #name, __VA_OPT__(true ||) false},
#include "lib/script/EventCommands.def"
    };
    for (const Entry& e : table) {
        // A command without operands is complete with its code alone and would not run past the
        // end, so it cannot show the error looked for here.
        if (!e.operands) continue;
        rig = std::make_unique<AdventureRig>(gs());
        // The code takes two bytes and nothing follows it, which is why the error names byte 2.
        start("op " + std::to_string(e.code));
        ad().mainProc(false);
        EXPECT_EQ(ad().getPlayingCount(), 0) << e.name;
        EXPECT_TRUE(ad().ownCodes.empty()) << e.name;
        EXPECT_NE(ad().lastScriptError.find("the code ends at byte 2"), std::string::npos)
            << e.name << ": " << ad().lastScriptError;
    }
}

TEST_F(QabAdventureTest, ShakeTablesGiveOneOffsetPerDrawnFrame) {
    using Steps = std::vector<std::pair<int, int>>;
    // Each step is the x and y offset of one drawn frame. Level 1 has five steps, the last of them
    // without an offset, and the other levels have seven.
    const std::pair<int, Steps> cases[] = {
        {1, {{0, 1}, {0, -1}, {0, 1}, {0, -1}, {0, 0}}},
        {2, {{-1, 2}, {1, -2}, {-2, 1}, {2, -1}, {-2, -2}, {2, 2}, {0, -2}}},
        {3, {{-2, 3}, {2, -3}, {-3, 2}, {3, -2}, {-3, -3}, {3, 3}, {0, -3}}},
        {4, {{-3, 4}, {3, -4}, {-4, 3}, {4, -3}, {-4, -4}, {4, 4}, {0, -4}}},
    };
    for (const auto& [level, steps] : cases) {
        ad().quakeLevel = level;
        ad().quakeTimer = 0;
        Steps seen;
        // Twelve frames are more than the longest shake needs; the limit only keeps a shake that
        // does not end from looping here.
        for (int frame = 0; frame < 12; ++frame) {
            ad().drawBefore();
            // The drawBefore after the last step finds the table used up and sets the level to 0.
            // Leaving before the offset is noted keeps that call out of the list.
            if (ad().quakeLevel == 0) break;
            seen.emplace_back(int(rig->g.nowAddX), int(rig->g.nowAddY));
            ad().drawAfter();
            // drawAfter takes the offset off again, so it does not add up from frame to frame.
            EXPECT_EQ(rig->g.nowAddX, 0);
        }
        EXPECT_EQ(seen, steps) << "level " << level;
        EXPECT_EQ(ad().quakeTimer, 0);
    }
    // The two pairs behind the seventh step are stored but never played.
    EXPECT_EQ(ad().quakeData[3].size(), 19u);
    EXPECT_EQ(ad().quakeData[3][15], 0);
    EXPECT_EQ(ad().quakeData[3][16], 3);
}

TEST_F(QabAdventureTest, FlashAlternatesItsColoursForFramesPlusOne) {
    start("flash 1, 2, 3\nwait 1");
    ad().mainProc(false);
    std::vector<int32_t> filled;
    // Six frames are two more than the flash lasts, so the list also shows that nothing is filled
    // once it is over.
    for (int frame = 0; frame < 6; ++frame) {
        ad().drawBefore();
        // Taken before the check, so that the colour noted is the one this frame uses even when
        // the check moves the number on.
        const int before = ad().flashColorNum;
        if (ad().CheckFlasFlag()) filled.push_back(ad().flashColor[size_t(before % 2)]);
        ad().drawAfter();
    }
    // With a timer of 3 the flash fills at 3, 2, 1 and 0, four frames in all, and rests at -1.
    EXPECT_EQ(filled, (std::vector<int32_t>{1, 2, 1, 2}));
    EXPECT_EQ(ad().flashTimer, -1);
}

TEST_F(QabAdventureTest, FadeLengthsByType) {
    // Frames drawn before the fade ends (s = 4): 0 for the fast ones, s, 3s, s for the patterns, 2s wipes.
    const int expected[23] = {0, 0, 0, 4, 4, 12, 12, 4, 4, 4, 4, 4, 4, 4, 4, 8, 8, 8, 8, 8, 8, 8, 8};
    // Types start at 1; entry 0 of the table is there so that the type can be the index.
    for (int type = 1; type <= 22; ++type) {
        // The flag starts as the opposite of what the type should leave: odd types end covered and
        // even types end clear. Each type therefore has to change it to pass.
        ad().isBlackOut = type % 2 == 0;
        ad().ms_EV_FAD(type, 0);
        int drawn = 0;
        while (ad().fadType != 0 && drawn < 100) {
            ad().fadProc();
            // The call that ends the fade sets the type to 0 and is not counted. Type 6 is thus
            // called 13 times for 12 drawn frames, and type 1 ends in its first call with 0.
            if (ad().fadType != 0) ++drawn;
        }
        EXPECT_EQ(drawn, expected[type]) << "type " << type;
        EXPECT_EQ(ad().fadTimer, -1) << "type " << type;
        EXPECT_EQ(ad().isBlackOut, type % 2 == 1) << "type " << type;
    }
}

TEST_F(QabAdventureTest, BlackOutHoldsUntilAnotherFadeRuns) {
    ad().ms_EV_FAD(QabExLib_Adventure::FADOUT_NORMAL, 0);
    // Five calls are enough for the fade to run out and leave the screen covered.
    for (int i = 0; i < 5; ++i) ad().drawAfter();
    EXPECT_TRUE(ad().isBlackOut);
    for (int i = 0; i < 20; ++i) ad().drawAfter();
    EXPECT_TRUE(ad().isBlackOut) << "idle frames keep the screen covered";
    // The hook runs once per drawAfter, idle frames included: 5 + 20 calls.
    EXPECT_EQ(ad().customFads, 25);
    // A fast fade-out keeps it; the first frame of any other type clears it.
    ad().ms_EV_FAD(QabExLib_Adventure::FADOUT_FAST, 0);
    ad().drawAfter();
    EXPECT_TRUE(ad().isBlackOut);
    ad().ms_EV_FAD(QabExLib_Adventure::FADIN_NORMAL, 0);
    ad().drawAfter();
    EXPECT_FALSE(ad().isBlackOut);
    // A type above 22 draws nothing, keeps its timer and stays set.
    ad().ms_EV_FAD(23, 0);
    ad().drawAfter();
    EXPECT_EQ(ad().fadType, 23);
    EXPECT_EQ(ad().fadTimer, 0);
}

TEST_F(QabAdventureTest, BackgroundScrollCarriesTenthsAndStopsAtTheEdge) {
    // The picture and its name are put in by hand, so no image file is needed.
    ad().bgImage[0] = sizedImage(100, 50);
    ad().nowBGName[0] = "bg";
    // A region 90 wide in a picture 100 wide leaves 10 pixels to scroll.
    ad().bgW[0] = 90;
    ad().bgH[0] = 50;
    ad().bgVx[0] = 15;
    std::vector<int32_t> xs;
    for (int i = 0; i < 9; ++i) {
        ad().bgDraw();
        xs.push_back(ad().bgX[0]);
    }
    // 1.5 pixels a draw add up to 1.5, 3, 4.5, 6, 7.5, 9 and 10.5. The whole pixels are taken and
    // the remainder is carried, until the position is held at 10.
    EXPECT_EQ(xs, (std::vector<int32_t>{1, 3, 4, 6, 7, 9, 10, 10, 10}));
}

TEST_F(QabAdventureTest, SettingTheSamePictureResetsItsRegionAndAnEmptyNameEndsTheLayers) {
    ad().bgImage[0] = sizedImage(100, 50);
    // The name decides whether a picture is loaded again: it equals the one passed to ms_EV_SET_BG
    // below, so the image in place is kept.
    ad().nowBGName[0] = "room";
    ad().bgImage[1] = sizedImage(10, 10);
    ad().nowBGName[1] = "sky";
    ad().bgX[0] = 7;
    ad().bgVx[0] = 15;
    const auto kept = ad().bgImage[0];
    ad().ms_EV_SET_BG(0, "room");
    EXPECT_EQ(ad().bgImage[0], kept);
    EXPECT_EQ(ad().bgX[0], 0);
    // The region goes back to the whole picture, here its width of 100, and the scroll speed is
    // cleared with it.
    EXPECT_EQ(ad().bgW[0], 100);
    EXPECT_EQ(ad().bgVx[0], 0);
    ad().ms_EV_SET_BG(0, "");
    EXPECT_EQ(ad().bgImage[0], nullptr);
    ad().bgVx[1] = 10;
    ad().bgDraw();
    EXPECT_EQ(ad().bgVAddX[1], 0) << "a layer above an empty one is not drawn or scrolled";
}

// --- telops -----------------------------------------------------------------------------------------

TEST_F(QabAdventureTest, TelopStartsRollsAndEndsItsEventer) {
    start("set_telop [\"One\", \"Two\", \"Three\", \"\xE2\x96\xA0\"]\nroll_telop\nset_int 5, 1\nwait 1");
    ad().mainProc(false);
    EXPECT_TRUE(ad().telopDrawFlag);
    // The closing mark ends the list and is not counted as a line.
    EXPECT_EQ(ad().telopLength, 3);
    EXPECT_EQ(ad().telopstring[2], "Three");
    // The first roll step starts line 0 at age 20 (shown at y 480).
    EXPECT_EQ(ad().telopData[0], (std::array<int32_t, 2>{0, 20}));
    int frames = 1;
    std::vector<int> starts{0};
    int lastCount = 1;
    while (ad().telopDrawFlag && frames < 1000) {
        ad().mainProc(false);
        ++frames;
        if (ad().telopCount != lastCount) {
            // Stored counting from 0, so that the first line's start is 0.
            starts.push_back(frames - 1);
            lastCount = ad().telopCount;
        }
        if (ad().telopDrawFlag) {
            // While the lines roll, roll_telop holds the script and the marker behind it stays
            // unset. The step that ends the telop is left out by the condition around this check.
            EXPECT_EQ(rig->t[5], 0);
        }
    }
    EXPECT_EQ(starts, (std::vector<int>{0, 20, 40}));
    // The last line starts with 230 steps to go; the step after they have run out ends it.
    EXPECT_EQ(frames, 40 + 232);
    ad().mainProc(false);
    EXPECT_EQ(rig->t[5], 1);
}

TEST_F(QabAdventureTest, TelopListWithoutItsEndMarkStopsAtItsOwnStrings) {
    // Two lines and no "■": the command ends after its two strings, and the next command still runs.
    start("set_telop [\"Cast\", \"Crew\"]\nset_int 5, 9\nwait 1");
    ad().mainProc(false);
    EXPECT_EQ(ad().telopLength, 2);
    EXPECT_EQ(rig->t[5], 9) << ad().lastScriptError;
}

TEST_F(QabAdventureTest, TelopKeepsAtMostItsLimitOfLines) {
    std::string list = "[";
    // Builds the text form of the list; only the first entry goes without a leading comma.
    for (int i = 0; i < 120; ++i) list += (i ? ", \"L" : "\"L") + std::to_string(i) + "\"";
    start("set_telop " + list + "]\nset_int 5, 3\nwait 1");
    ad().mainProc(false);
    EXPECT_EQ(ad().telopLength, QabExLib_Adventure::TELOP_MAX);
    EXPECT_EQ(ad().telopstring[99], "L99");
    EXPECT_EQ(rig->t[5], 3) << "the lines beyond the limit are read over, not run as commands";
}

TEST_F(QabAdventureTest, TouchRunsTheTelopEightTimesAsFast) {
    ad().InitTelop(3);
    gs().enableTouch();
    gs().touchesBegan(0, 1, 100, 100);
    gs().setClicked();
    ad().Roll_Telop();
    EXPECT_EQ(ad().telopData[0][1], 27);
}

TEST_F(QabAdventureTest, VibrationLeavesTheScreenAndARunningShakeAlone) {
    struct Case {
        const char* script;
        int draws;  // frames drawn (each one shake step) before the vibration's frame
        int32_t level, timer;
    };
    const Case cases[] = {
        {"vibration 20\n    wait 0", 0, 0, 0},  // it used to start a shake of level 2
        {"quake 1\n    vibration 20\n    wait 0", 0, 1, 0},
        {"quake 3\n    wait 1\n    vibration 20\n    wait 0", 2, 3, 2},
    };
    for (const Case& c : cases) {
        rig = std::make_unique<AdventureRig>(gs());
        start(c.script);
        for (int i = 0; i < 3; ++i) {
            ad().mainProc(false);
            // Only the first draws frames are drawn. In the third case wait 1 puts the vibration
            // into the third frame step, when two shake steps have been drawn, so the timer must
            // still be 2.
            if (i < c.draws) ad().drawBefore();
        }
        EXPECT_EQ(ad().quakeLevel, c.level) << c.script;
        EXPECT_EQ(ad().quakeTimer, c.timer) << c.script;
    }
}

TEST_F(QabAdventureTest, TalkAutoLeavesTheAdvanceCounterRunning) {
    struct Case {
        const char* script;
        int framesBefore;  // frames of the first setting before the command
        int32_t count;     // autoNextCount right after the command's frame
    };
    gs().fps = 30;
    const Case cases[] = {
        {"talk_auto 500\n    wait 7\n    talk_auto 1000\n    wait 0", 8,
         9},  // the counter used to restart at 0
        {"talk_auto 1000\n    wait 0", 0, 1},
    };
    for (const Case& c : cases) {
        rig = std::make_unique<AdventureRig>(gs());
        start(c.script);
        // The bound is inclusive, so the command's own frame runs too. In the first case wait 7
        // puts the second talk_auto into the ninth step, and the counter, raised once a step,
        // stands at 9, still below the first setting of 15.
        for (int i = 0; i <= c.framesBefore; ++i) ad().mainProc(false);
        // 1000 ms at 30 frames a second; it also proves that the second command has been reached.
        EXPECT_EQ(ad().autoNextTime, 30) << c.script;
        EXPECT_EQ(ad().autoNextCount, c.count) << c.script;
    }
}

}  // namespace
}  // namespace tamago::test
