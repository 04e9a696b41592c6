// The story demo: a small finished story on the library's adventure layer. It owns what the layer is
// handed (the message window, a selection list, the god's animation object, the mother's and the
// egg's faces, the variable arrays), runs the layer's frame step and draws the frame in the layer's
// order, with a message window, a name plate and choice buttons of its own pictures.
//
// Input: a tap advances the text and picks a choice; a press held for `holdFrames` fast-forwards; the
// back key (Escape) opens the back log of the story so far (▲ older, ▼ newer, a tap on a line says
// where it was said), and another tap or the back key closes it. Once
// the story has finished, a tap plays it again. The SKIP and AUTO buttons at the top right are the
// player's toggles: skip passes only messages read before (kept in story_read.txt in the data
// folder) and hurries waits and fades; auto moves on after a time that grows with the message. SAVE
// and LOAD keep the story's place in story_saves.json in the data folder, where the persistent
// (player) variables live too.
//
// The script is bin/story.ev unless the scene names one, and bin/story.<language>.ev (such as
// story.zh-Hant.ev) when the player's language has one. The faces are the story's character files
// (bin/story_characters.json). `--watch` reassembles the script when its source is saved.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/System.h"
#include "lib/core/QabLib_Host.h"
#include "samples/story/StoryWatch.h"

namespace tamago {

class QabExLib_Adventure;
class QabLib_GSystem;
class QabExLib_AdventureMessage;

class StoryDemo : public QabLib_Part {
  public:
    StoryDemo();
    StoryDemo(const StoryDemo& o);
    ~StoryDemo() override;

    // --- scene fields
    std::string script;  // "" is story.ev; <name>.<language>.ev is played instead when there is one
    std::string characters = "story_characters.json";
    std::string firstEventer = "main";
    int holdFrames = 24;
    int fadeSpeed = 8;

    void start() override;
    void libraryUpdate(QabLib_Host& host) override;
    void libraryDraw(QabLib_Host& host, QabLib_Graphics& g) override;

    // `--watch`: the script's source is watched, and a saved change restarts the scene at the block
    // that was playing (an assembly error is shown on screen and the old script keeps running).
    static inline bool watchScripts = false;

    // Swaps in a newly assembled script and goes on at the command the first eventer stood at (the
    // message on show said again, an open list offered again), with its call stack, the variables,
    // flags, faces, backgrounds and music kept (what --watch does on a save; public for tests).
    void reloadScript(const std::vector<uint8_t>& bytes, const std::string& lineMap);

    // The script played in a language: "hf_star.ev" is "hf_star.zh-Hant.ev" under zh-Hant when that
    // exists, else itself.
    // The tag of a language in file names and character files: ja, zh-Hant, zh-Hans, zh, en ("" else).
    static std::string languageTag(SystemLanguage language);
    static std::string scriptFor(const std::string& script, const std::string& language,
                                 const std::function<bool(const std::string&)>& exists);

    // The pieces, for tests and the benchmark.
    QabExLib_Adventure& adventure();
    QabExLib_AdventureMessage& window();
    bool backLogOpen() const { return backLogOpen_; }

  private:
    class Story;
    class Window;
    class List;
    struct Parts;

    void setUp(QabLib_Host& host);
    void restart();
    // Ends every eventer, the message, a choice on show and the telop: before a reload or a load.
    void clearStage();
    void drawError(QabLib_Graphics& g, const std::string& error, const char* note);
    void drawControls(QabLib_Graphics& g);
    // Skip and auto: whether they move the text on this frame.
    bool playerControls(QabLib_Host& host);
    void noteTalk();
    void loadReadLines();
    // The back log's input (arrows, a tap on an entry, closing) and where entry n was said.
    void backLogInput(QabLib_GSystem& gs, bool back);
    std::string placeOfLogEntry(int n) const;
    // Save and load (story_saves.json in the data folder: slots, and the persistent variables).
    void saveStory(int slot);
    void loadStory(int slot);
    void keepPersistent();
    std::filesystem::path savePath() const;
    nlohmann::json readSaves() const;
    void writeSaves(const nlohmann::json& saves);
    void drawWindow(QabLib_Graphics& g);
    void drawBackLog(QabLib_Graphics& g);
    void drawLogRow(QabLib_Graphics& g, const std::string& row, const std::array<int32_t, 15>* runs, float y);
    void trace();

    StoryWatch watch_;
    std::string watchError_;
    std::string scriptError_;  // a run-time error of the script or its resources, shown on screen
    std::string shownScriptError_, shownResourceError_;
    std::array<int32_t, 64> t_{};
    std::array<int32_t, 64> p_{};
    std::array<int32_t, 64> keptP_{};  // the persistent variables as last written
    std::array<int32_t, 8> ef_{};
    std::unique_ptr<Parts> parts_;
    std::string scriptFile_;
    std::vector<uint8_t> scriptBytes_;  // the script playing and its line map
    std::string scriptMap_;
    int frames_ = 0;
    int pressFrames_ = 0;
    bool backLogOpen_ = false;
    int slot_ = 1;           // the save slot SAVE and LOAD use
    int backLogScroll_ = 0;  // newest entries scrolled past
    int backLogPicked_ = -1;
    std::string backLogPlace_;  // "file:line" of the entry tapped
    struct LogRect {
        float top, bottom;
        int n;
    };
    std::vector<LogRect> backLogRects_;   // where each entry was drawn last
    std::vector<std::string> logPlaces_;  // where each message with a speaker was said, in order
    bool skipOn_ = false, autoOn_ = false;
    int autoFrames_ = 0;
    bool messageRead_ = false;         // the message on show was read before
    std::set<std::string> readLines_;  // every message read: "<script> <eventer> <offset>"
    std::filesystem::path readFile_;   // where they are kept (story_read.txt in the data folder)
    int lastFadeTimer_ = -1;
};

}  // namespace tamago
