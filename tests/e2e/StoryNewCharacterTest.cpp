// A writer's story made of files alone: a third character (its pictures and its character file), a
// script in two languages with a choice, a flag and named expressions, and a scene file naming the
// script. Assembled with evasm as the build does and played headless in both languages from a copy
// of the built resources: no program is rebuilt for it.
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/Files.h"
#include "platform/sdl/SdlImageCodec.h"
#include "tests/e2e/E2eSupport.h"

namespace tamago::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kHen = R"({
  "names": {"ja": "めんどり", "zh-Hant": "母雞"},
  "base": "story/hen_base",
  "eyes": {"at": [90, 170], "width": 180, "cell": 48, "cells": 3, "blink": 2,
           "strips": ["story/hen_eyes_calm", "story/hen_eyes_proud"]},
  "mouth": {"at": [140, 272], "width": 80, "cell": 44, "cells": 3, "talk": 2,
            "strips": ["story/hen_mouth_smile", "story/hen_mouth_cluck"]},
  "expressions": {"calm": [0, 0], "proud": [1, 1]}
}
)";

// The story in one language: the hen greets the egg, the player chooses, the end is marked.
std::string henScript(const std::string& hen, const std::string& egg, const std::string& greet,
                      const std::string& hide) {
    return ".include \"story_names.evh\"\n"
           "eventer \"main\"\n"
           "    fad FADOUT_FAST, BLACK\n"
           "    talk_speed 1\n"
           "    call_block kitchen, 0\n"
           "    on_face egg, EGG_LEFT, 0, 0\n"
           "    on_face hen, MUM_RIGHT, 0, 0\n"
           "    fad FADIN_NORMAL, BLACK\n"
           "    talk \"" +
           hen + "\", \"%fc:hen:proud:" + greet +
           "%w\"\n"
           "    face egg, happy\n"
           "    talk \"" +
           egg + "\", \"" + greet +
           "%w\"\n"
           "    select 0, 0, 0, 60, 380, 520, 2, 1, [\"" +
           greet + "\", \"" + hide +
           "\"], []\n"
           "    active_list 0\n"
           "    check_number [hello, hidden]\n"
           "hello:\n"
           "    set_int 10, 1\n"
           "    ef_on 3\n"
           "    face hen, calm\n"
           "    talk \"" +
           hen + "\", \"" + greet + "%r" + greet +
           "%w\"\n"
           "    jump last, 0\n"
           "hidden:\n"
           "    set_int 10, 2\n"
           "last:\n"
           "    set_int 11, 1\n"
           "    finish\n"
           "kitchen:\n"
           "    set_bg 1, \"story/kitchen\"\n"
           "    disparea_bg 1, 0, 0, 640, 1136\n"
           "    back_block\n";
}

void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

TEST(StoryNewCharacter, AStoryOfFilesAloneWithAThirdCharacterPlaysInBothLanguages) {
    TempFolder dir;
    const fs::path res = dir.path() / "resources";
    fs::copy(TAMAGO_RESOURCES_DIR, res, fs::copy_options::recursive);
    // The hen sorts between egg and mum: it is face 1.
    // The art: the hen's pictures (here the mother's, under the hen's names).
    const fs::path tex = res / "texture" / "story";
    for (const auto& [from, to] : {std::pair<const char*, const char*>{"mum_base", "hen_base"},
                                   {"mum_eyes_calm", "hen_eyes_calm"},
                                   {"mum_eyes_happy", "hen_eyes_proud"},
                                   {"mum_mouth_smile", "hen_mouth_smile"},
                                   {"mum_mouth_shout", "hen_mouth_cluck"}})
        fs::copy_file(tex / (std::string(from) + ".png"), tex / (std::string(to) + ".png"));
    // The data: the characters beside the scripts, the scripts, the scene.
    const fs::path events = dir.path() / "events";
    fs::create_directories(events);
    fs::copy(fs::path(TAMAGO_SOURCE_DIR) / "assets/events/characters", events / "characters");
    write(events / "characters/hen.json", kHen);
    fs::create_directories(events / "story");
    fs::copy_file(fs::path(TAMAGO_SOURCE_DIR) / "assets/events/story/story_names.evh",
                  events / "story/story_names.evh");
    write(events / "story/hen.evs", henScript("めんどり", "たまご", "おはよう", "かくれる"));
    write(events / "story/hen.zh-Hant.evs", henScript("母雞", "蛋蛋", "早安", "躲起來"));
    write(res / "scenes/hen_story.json",
          R"({"frameRate": 60, "objects": [
               {"name": "Main Camera", "position": [0, 0, -10],
                "components": [{"kind": "Camera", "orthographicSize": 5.68, "backgroundColor": "#000000"}]},
               {"prefab": "ManagerObject"},
               {"name": "Story", "components": [
                 {"kind": "QabLib_Host", "baseWidth": 640, "baseHeight": 1136},
                 {"kind": "StoryDemo", "script": "hen.ev"}]}]})");

    // Assembled as the build assembles: the characters packed, each script against them.
    const std::string evasm = shellQuote(std::string(TAMAGO_BINARY_DIR) + "/evasm");
    const std::string chars = shellQuote((events / "characters").string());
    const std::string built = shellQuote(res.string());
    auto run = [](const std::string& cmd) {
        const int rc = std::system((cmd + " 2>&1").c_str());
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    };
    ASSERT_EQ(run(evasm + " --resources " + built + " --pack-characters " + chars + " " +
                  shellQuote((res / "bin/story_characters.json").string())),
              0);
    for (const char* name : {"hen", "hen.zh-Hant"})
        ASSERT_EQ(run(evasm + " --characters " + chars + " --resources " + built + " " +
                      shellQuote((events / "story" / (std::string(name) + ".evs")).string()) + " " +
                      shellQuote((res / "bin" / (std::string(name) + ".ev")).string())),
                  0)
            << name;

    struct Language {
        const char* lang;
        const char* hen;  // the hen's plate name from its file, which its talking mouth follows
    };
    for (const Language& l : {Language{"ja", "めんどり"}, Language{"zh-Hant", "母雞"}}) {
        std::string input;
        for (int f = 30; f < 600; f += 12)
            input +=
                "at " + std::to_string(f) + " tap 270 150\nat " + std::to_string(f + 6) + " tap 270 363\n";
        write(dir.path() / "in.txt", input);
        const std::string name = std::string("run-") + l.lang;
        const auto r =
            runTraced(dir, name, 600,
                      {"--scene", "hen_story", "--resources", res.string(), "--lang", l.lang, "--input",
                       dir.str("in.txt"), "--screenshot-at", "100", "--out", dir.str(name)});
        ASSERT_EQ(r.result.exitCode, 0) << r.result.output;
        ASSERT_EQ(r.trace.size(), 600u);
        std::set<std::string> titles;
        bool henShown = false, henTalks = false;
        int end = -1;
        for (size_t i = 0; i < r.trace.size(); ++i) {
            const auto& t = r.trace[i];
            EXPECT_EQ(t["story.error"], "") << l.lang << " frame " << i;
            titles.insert(t["story.title"].get<std::string>());
            henShown |= t["story.face1.active"].get<int>() != 0;
            henTalks |= t["story.face1.mouth"].get<int>() > 0;
            if (end < 0 && t["story.end"] == 1) end = int(i);
        }
        EXPECT_TRUE(titles.count(l.hen)) << l.lang << " " << testing::PrintToString(titles);
        EXPECT_TRUE(henShown && henTalks) << l.lang << ": the third character is on screen and talks";
        ASSERT_GT(end, 0) << l.lang << ": the story reached its end";
        EXPECT_EQ(r.trace[size_t(end)]["story.branch"], 1) << l.lang;
    }
}

std::string storyScene(const std::string& script, const std::string& eventer) {
    return R"({"frameRate": 60, "objects": [
               {"name": "Main Camera", "position": [0, 0, -10],
                "components": [{"kind": "Camera", "orthographicSize": 5.68, "backgroundColor": "#000000"}]},
               {"prefab": "ManagerObject"},
               {"name": "Story", "components": [
                 {"kind": "QabLib_Host", "baseWidth": 640, "baseHeight": 1136},
                 {"kind": "StoryDemo", "script": ")" +
           script + R"(", "firstEventer": ")" + eventer + R"("}]}]})";
}

// What goes wrong at run time is on the screen, with where: a script file that is not there, an
// eventer the file lacks, and a command that fails (with its source line). Taps do not run into the
// error again.
TEST(StoryErrors, EveryRunTimeErrorIsShownOnScreenWithWhere) {
    TempFolder dir;
    const fs::path res = dir.path() / "resources";
    fs::copy(TAMAGO_RESOURCES_DIR, res, fs::copy_options::recursive);
    write(dir.path() / "bad.evs", "eventer \"main\"\n    talk \"\", \"a%w\"\n    check_number []\n");
    write(dir.path() / "quiet.evs",
          "eventer \"main\"\n    talk \"\", \"a%w\"\n    play_se 99\n    talk \"\", \"b%w\"\n    finish\n");
    const std::string evasm = shellQuote(std::string(TAMAGO_BINARY_DIR) + "/evasm");
    for (const char* name : {"bad", "quiet"})
        ASSERT_EQ(std::system((evasm + " " + shellQuote(dir.str(std::string(name) + ".evs")) + " " +
                               shellQuote((res / "bin" / (std::string(name) + ".ev")).string()))
                                  .c_str()),
                  0)
            << name;
    struct Case {
        const char* name;
        const char* script;
        const char* eventer;
        const char* error;  // what story.error holds (its end)
    };
    const Case cases[] = {
        {"NoFile", "nothing.ev", "main", "bin/nothing.ev: no such script file"},
        {"NoEventer", "story.ev", "nobody", "bin/story.ev: no eventer \"nobody\" in it"},
        {"FailingCommand", "bad.ev", "main", "bad.evs:3: branch 0 of a list of 0; the eventer stops"},
        {"EffectNotInTheTable", "quiet.ev", "main",
         "quiet.evs:3: sound effect index 99 is outside the table; the story goes on"},
    };
    SdlImageCodec codec;
    for (const Case& c : cases) {
        write(res / "scenes" / (std::string(c.name) + ".json"), storyScene(c.script, c.eventer));
        std::string input;
        for (int f = 20; f < 200; f += 10) input += "at " + std::to_string(f) + " tap 270 600\n";
        write(dir.path() / "in.txt", input);
        const auto r = runTraced(dir, c.name, 200,
                                 {"--scene", c.name, "--resources", res.string(), "--input",
                                  dir.str("in.txt"), "--screenshot-at", "199", "--out", dir.str(c.name)});
        ASSERT_EQ(r.result.exitCode, 0) << r.result.output;
        const std::string shown = r.trace.back()["story.error"].get<std::string>();
        EXPECT_TRUE(shown.ends_with(c.error)) << c.name << ": " << shown;
        // Said once, however many taps followed.
        size_t said = 0;
        for (size_t at = r.result.output.find(c.error); at != std::string::npos;
             at = r.result.output.find(c.error, at + 1))
            ++said;
        EXPECT_EQ(said, 1u) << c.name << "\n" << r.result.output;
        // The error's band across the top of the screen: deep red.
        const auto bytes = readFileBytes(dir.path() / c.name / "frame_000199.png");
        ASSERT_TRUE(bytes) << c.name;
        const auto shot = codec.decode(*bytes);
        ASSERT_TRUE(shot);
        const uint8_t* band = shot->at(shot->width - 4, 4);
        EXPECT_GT(band[0], 90) << c.name;
        EXPECT_LT(band[1], 60) << c.name;
    }
}

}  // namespace
}  // namespace tamago::e2e
