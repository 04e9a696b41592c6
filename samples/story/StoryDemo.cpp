// The story demo's frame: input (tap, hold, back key), the adventure layer's step, and the frame drawn
// in the layer's order with the window, name plate and choice buttons on top of the scene.
#include "samples/story/StoryDemo.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>

#include "engine/Engine.h"
#include "engine/Files.h"

#include <nlohmann/json.hpp>
#include "engine/System.h"
#include "lib/core/QabLib_Audio.h"
#include "lib/core/QabLib_Graphics.h"
#include "lib/core/QabLib_Image.h"
#include "lib/script/QabExLib_Adventure.h"
#include "lib/script/QabExLib_AdventureMessage.h"
#include "lib/script/QabExLib_Characters.h"
#include "lib/script/QabExLib_Face.h"
#include "lib/script/QabLib_SelectList.h"
#include "lib/script/Utf16.h"
#include "samples/story/StoryObjects.h"
#include "samples/story/StoryPlace.h"

namespace tamago {

namespace {

using G = QabLib_Graphics;

// Layout in the host's 640 x 1136 logical space (the window and choices inside the central 960 rows).
constexpr int kWindowX = 20, kWindowY = 780, kTextX = 58, kTextY = 828, kRowPitch = 54, kRows = 3;
constexpr int kPlateX = 36, kPlateY = 748;
constexpr int kFontSize = 30;
// The skip and auto buttons, top right; auto waits kAutoFrames plus a few frames per character.
constexpr int kSkipX = 400, kAutoX = 510, kButtonY = 100, kButtonW = 104, kButtonH = 50;
constexpr int kAutoFrames = 40, kAutoFramesPerCharacter = 2;
// The save and load buttons, top left (slot 1 of the save file).
constexpr int kSaveX = 10, kLoadX = 120, kSlotX = 230, kSlots = 3;
constexpr int kBackLogMax = 2000;
// The back log's arrows (older at the top, newer at the foot) and how many entries one tap moves.
constexpr int kLogArrowX = 540, kLogUpY = 40, kLogDownY = 990, kLogArrowW = 90, kLogArrowH = 70, kLogPage = 3;

// The scene's colour table (fades, flashes) and the window's text colours, by number.
constexpr std::array<int32_t, 7> kColours = {
    0x000000,  // 0 black
    0xffffff,  // 1 white
    0xe0801e,  // 2 orange (yolk shade, darkened for text)
    0xd2402c,  // 3 tomato red
    0x2f86c8,  // 4 sky blue, deepened
    0x3f9a35,  // 5 leaf green
    0xd9a400,  // 6 gold
};
constexpr int32_t kInk = 0x5a3a22;
// The same hues for words highlighted in the window, deep enough to stand at least 4.8:1 against the
// window's cream panel (the brighter table above is for the god's lines on their dark band).
constexpr std::array<int32_t, 7> kTextColours = {
    0x000000, 0xffffff, 0xa15c16, 0xc53c29, 0x2871a9, 0x337c2b, 0x8a6800,
};

// The back log's and the controls' labels in the player's language.
struct StoryLabels {
    const char* heading;
    const char* close;
    const char* save;
    const char* load;
    const char* skip;
    const char* skipOn;
    const char* autoPlay;
    const char* autoOn;
};
constexpr StoryLabels kLabelsJa = {"これまでのおはなし", "◀  もどる",  "セーブ", "ロード",
                                   "スキップ",           "スキップ▶▶", "オート", "オート▶"};
constexpr StoryLabels kLabelsZh = {"之前的對話", "◀  返回", "存檔", "讀檔",
                                   "略過",       "略過▶▶",  "自動", "自動▶"};

const StoryLabels& labelsFor(SystemLanguage language) {
    return language == SystemLanguage::ChineseTraditional ? kLabelsZh : kLabelsJa;
}

// Face positions: bottom centre of the face.
constexpr std::array<std::array<int32_t, 2>, 9> kFacePos = {{
    {200, 700},
    {440, 700},
    {320, 700},
    {170, 700},
    {470, 700},
    {880, 700},
    {-240, 700},
    {320, 720},
    {320, 700},
}};

template <class Window>
void setTextColours(Window& w, const std::array<int32_t, 7>& colours) {
    for (size_t c = 1; c < colours.size(); ++c)
        for (int k = 0; k < 3; ++k) w.setColor(int32_t(3 * c) + k, (colours[c] >> (16 - 8 * k)) & 0xFF);
}

void ink(G& g, int32_t rgb, int32_t alpha = 255) {
    g.setColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, alpha);
}

}  // namespace

namespace {

using nlohmann::json;

// A whole number array of a save, checked against the size it must have.
bool readInts(const json& j, const char* key, std::span<int32_t> out) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_array() || it->size() != out.size()) return false;
    for (size_t i = 0; i < out.size(); ++i) {
        if (!(*it)[i].is_number_integer()) return false;
        out[i] = (*it)[i].get<int32_t>();
    }
    return true;
}

}  // namespace

// --- the pieces --------------------------------------------------------------------------------------

class StoryDemo::Story : public QabExLib_Adventure {
  public:
    // The story uses the layer's commands only: any other code is a fault of the script.
    bool gameOriEvent(int32_t code) override { fail("no story command " + std::to_string(code)); }
    void entryMessage(const std::string& title, const std::string& mes) override {
        if (adMes) adMes->setMessage(title, mes);
        if (onTalk) onTalk();
    }
    std::function<void()> onTalk;  // a message has just started
    void selectedList(int32_t selectNumber) override {
        const int32_t list = activeList;
        QabExLib_Adventure::selectedList(selectNumber);
        if (list >= 0 && size_t(list) < sList.size() && sList[size_t(list)])
            sList[size_t(list)]->isDisp = false;
    }

  protected:
    void checkCustomFad() override {}
};

class StoryDemo::Window : public QabExLib_AdventureMessage {};

class StoryDemo::List : public QabLib_ButtonList {
  public:
    QabLib_Graphics* g = nullptr;
    std::shared_ptr<QabLib_Image> button, lit;

    void drawButton(int32_t, std::span<const std::string> names, std::span<const int32_t>,
                    std::span<const int32_t>, int32_t x, int32_t y, int32_t w, int32_t h,
                    bool touchFlag) override {
        if (!g) return;
        g->drawScaleImage((touchFlag ? lit : button).get(), float(x), float(y), float(w), float(h), G::LEFT);
        if (names.empty()) return;
        ink(*g, kInk);
        g->setFont(32);
        g->drawString(names[0], float(x + w / 2), float(y + h / 2 - (touchFlag ? 0 : 4)),
                      G::HCENTER | G::VCENTER);
    }
};

struct StoryDemo::Parts {
    Story story;
    Window window;
    List list;
    std::array<QabLib_SelectList*, 1> lists{};
    StoryObjects objects;
    std::vector<std::unique_ptr<QabExLib_Face>> faces;
    std::shared_ptr<QabLib_Image> panel, plate;
};

StoryDemo::StoryDemo() = default;
StoryDemo::StoryDemo(const StoryDemo& o)
    : QabLib_Part(o),
      script(o.script),
      characters(o.characters),
      firstEventer(o.firstEventer),
      holdFrames(o.holdFrames),
      fadeSpeed(o.fadeSpeed) {}
StoryDemo::~StoryDemo() = default;

QabExLib_Adventure& StoryDemo::adventure() {
    return parts_->story;
}
QabExLib_AdventureMessage& StoryDemo::window() {
    return parts_->window;
}

// --- set-up ------------------------------------------------------------------------------------------

std::string StoryDemo::languageTag(SystemLanguage language) {
    return tamago::languageTag(language);
}

std::string StoryDemo::scriptFor(const std::string& script, const std::string& language,
                                 const std::function<bool(const std::string&)>& exists) {
    // "story.ev" under zh-Hant is "story.zh-Hant.ev" when there is one.
    const size_t dot = script.rfind('.');
    const std::string local = dot == std::string::npos
                                  ? script + "." + language
                                  : script.substr(0, dot) + "." + language + script.substr(dot);
    return !language.empty() && exists(local) ? local : script;
}

void StoryDemo::start() {
    if (!parts_ && host()) setUp(*host());
}

void StoryDemo::setUp(QabLib_Host& h) {
    parts_ = std::make_unique<Parts>();
    Parts& p = *parts_;
    QabLib_GSystem& gs = h.gSys();
    const std::string language = languageTag(engine().language());
    scriptFile_ = scriptFor(script.empty() ? "story.ev" : script, language,
                            [&](const std::string& f) { return gs.getLoadResourceBuffer(f).has_value(); });

    // Effects are played by number: 0 is se01, 15 se16.
    if (QabLib_Audio* a = QabLib_Audio::Instance(); a && a->sename.empty()) {
        std::vector<std::string> names;
        for (int i = 1; i <= 16; ++i) names.push_back((i < 10 ? "se0" : "se") + std::to_string(i));
        a->copyArraySe(names);
    }

    Window& w = p.window;
    w.fastInit2(&h.graphics(), kRows, kTextX, kTextY, kWindowX + 300, kRowPitch);
    w.setLineSizeMax(500);
    w.fontSize = kFontSize;
    w.setColor(0, (kInk >> 16) & 0xFF), w.setColor(1, (kInk >> 8) & 0xFF), w.setColor(2, kInk & 0xFF);
    setTextColours(w, kTextColours);
    w.setBackLog(kBackLogMax);  // the whole story (a long one keeps its last kBackLogMax messages)

    p.list.fastInit(4, 1, 1);
    p.list.g = &h.graphics();
    p.list.button = gs.createResIDImage("story/choice");
    p.list.lit = gs.createResIDImage("story/choice_lit");
    p.lists[0] = &p.list;
    p.panel = gs.createResIDImage("story/window");
    p.plate = gs.createResIDImage("story/name_plate");

    // The faces are the characters' files (bin/story_characters.json), in their order.
    if (const auto list = gs.getLoadResourceBuffer(characters)) {
        std::string error;
        const auto chars = parseCharacterList(
            std::string_view(reinterpret_cast<const char*>(list->data()), list->size()), error);
        if (!chars) scriptError_ = "bin/" + characters + ": " + error;
        for (const StoryCharacter& c : chars ? *chars : std::vector<StoryCharacter>{}) {
            p.faces.push_back(std::make_unique<QabExLib_Face>());
            c.makeFace(*p.faces.back(), language);
        }
    } else {
        scriptError_ = "bin/" + characters + ": no such file (the story's characters)";
    }

    Story& s = p.story;
    s.onTalk = [this] { noteTalk(); };
    // The persistent variables of earlier runs.
    if (const json saves = readSaves(); saves.contains("persistent")) readInts(saves, "persistent", p_);
    keptP_ = p_;
    // What the player has read, kept across runs.
    readFile_ = engine().dataDir().empty() ? std::filesystem::path{} : engine().dataDir() / "story_read.txt";
    loadReadLines();
    s.fastInit2(&gs, 0, &w, 5, t_, p_, ef_, p.lists, p.objects.slots(), p.faces);
    s.setSystemColor(int32_t(kColours.size()), std::span<const int32_t>(kColours));
    s.setFadSpeed(fadeSpeed);
    for (size_t i = 0; i < kFacePos.size(); ++i)
        s.setFacePos(int32_t(i), kFacePos[i][0], kFacePos[i][1],
                     QabExLib_Face::HCENTER | QabExLib_Face::BOTTOM);
    s.setSelectListStyle(0, 0, 100, 0, 24);
    s.createObject(0, "story_god.bin", 0, "story_god.bin", 1);
    // The script as loaded, for carrying the story's place into a reassembled one.
    if (const auto b = gs.getLoadResourceBuffer(scriptFile_)) scriptBytes_.assign(b->begin(), b->end());
    if (const auto m = gs.getLoadResourceBuffer(scriptFile_ + ".map"))
        scriptMap_.assign(m->begin(), m->end());
    restart();

    if (watchScripts) {
        const auto map = gs.getLoadResourceBuffer(scriptFile_ + ".map");
        const auto source = map ? StoryWatch::sourceOfLineMap(std::string_view(
                                      reinterpret_cast<const char*>(map->data()), map->size()))
                                : std::nullopt;
        if (source && watch_.begin(*source, engine().config().resourceRoot.string()))
            std::fprintf(stderr, "tamago: story demo: watching %s\n", source->c_str());
        else
            std::fprintf(stderr,
                         "tamago: story demo: --watch finds no source of bin/%s (no line map beside it)\n",
                         scriptFile_.c_str());
    }
}

void StoryDemo::reloadScript(const std::vector<uint8_t>& bytes, const std::string& lineMap) {
    Story& s = parts_->story;
    // Where the first eventer stands in the old script: the command playing (a message still on show
    // is said again; a list still open is offered again from its select), and its call stack.
    const auto oldCode = StoryCode::of(scriptBytes_, scriptMap_, firstEventer);
    const auto newCode = StoryCode::of(bytes, lineMap, firstEventer);
    int32_t slotBefore = -1;
    for (int32_t n = 0; n < s.eventMaxNumber; ++n)
        if (s.isEventActive[size_t(n)] && s.eventerEventerName[size_t(n)] == firstEventer) {
            slotBefore = n;
            break;
        }
    int32_t at = 0;
    std::vector<int32_t> returns;
    if (slotBefore >= 0 && oldCode) {
        at = s.readPosition[size_t(slotBefore)];
        if (s.activeList >= 0) {
            for (int k = 0, p = at; k < 4; ++k) {
                p = oldCode->commandBefore(p);
                if (oldCode->codeAt(p) == 23) {
                    at = p;
                    break;
                }
            }
        } else if (parts_->window.isActive) {
            at = oldCode->commandBefore(at);
        }
        for (int32_t d = 0; d < s.subBlockDeep[size_t(slotBefore)]; ++d)
            returns.push_back(s.backupAddressFromSubEvent[size_t(slotBefore)][size_t(d)]);
    }
    clearStage();
    s.releaseEventFile(scriptFile_);
    s.openEventFile(scriptFile_, QabEventBytes(bytes));
    s.setLineMap(scriptFile_, lineMap);
    scriptBytes_ = bytes;
    scriptMap_ = lineMap;
    const int32_t slot = s.setEventer(scriptFile_, firstEventer);
    if (slot < 0) {
        watchError_ = "bin/" + scriptFile_ + ": no eventer \"" + firstEventer + "\" to start";
        return;
    }
    // Variables, flags, faces, backgrounds and music stay as they are.
    if (slotBefore >= 0 && oldCode && newCode) {
        s.readPosition[size_t(slot)] = oldCode->placeIn(*newCode, at);
        for (size_t d = 0; d < returns.size(); ++d)
            s.backupAddressFromSubEvent[size_t(slot)][d] = oldCode->returnIn(*newCode, returns[d]);
        s.subBlockDeep[size_t(slot)] = int32_t(returns.size());
    }
    std::fprintf(stderr, "tamago: story demo: script reloaded at %s (%zu calls deep)\n",
                 s.sourceOf(slot, s.readPosition[size_t(slot)]).c_str(), returns.size());
}

void StoryDemo::clearStage() {
    Story& s = parts_->story;
    s.deleteAllEventer();
    parts_->window.killMessage();
    if (s.activeList >= 0 && size_t(s.activeList) < s.sList.size() && s.sList[size_t(s.activeList)]) {
        s.sList[size_t(s.activeList)]->endProc();
        s.sList[size_t(s.activeList)]->isDisp = false;
    }
    s.activeList = -1;
    s.telopDrawFlag = false;
}

void StoryDemo::restart() {
    Story& s = parts_->story;
    s.deleteAllEventer();
    t_.fill(0);
    ef_.fill(0);
    if (s.setEventer(scriptFile_, firstEventer) >= 0) return;
    // A file that is not there and an eventer the file lacks are told apart.
    scriptError_ = parts_->story.gSys->getLoadResourceBuffer(scriptFile_)
                       ? "bin/" + scriptFile_ + ": no eventer \"" + firstEventer + "\" in it"
                       : "bin/" + scriptFile_ + ": no such script file";
    std::fprintf(stderr, "tamago: story demo: %s\n", scriptError_.c_str());
}

// --- frame -------------------------------------------------------------------------------------------

void StoryDemo::libraryUpdate(QabLib_Host& h) {
    if (!parts_) setUp(h);
    ++frames_;
    QabLib_GSystem& gs = h.gSys();
    Story& s = parts_->story;
    switch (watch_.poll()) {
        case StoryWatch::Result::Reloaded: {
            watchError_.clear();
            reloadScript(watch_.bytes, watch_.lineMap);
            // Written where a later run without a build reads it.
            const auto bin = engine().config().resourceRoot / "bin";
            if (!writeFileAtomically(bin / scriptFile_, watch_.bytes) ||
                !writeFileAtomically(bin / (scriptFile_ + ".map"), watch_.lineMap))
                std::fprintf(stderr, "tamago: story demo: cannot write %s\n", (bin / scriptFile_).c_str());
            break;
        }
        case StoryWatch::Result::Failed:
            watchError_ = watch_.error;
            std::fprintf(stderr, "tamago: story demo: %s (the old script keeps running)\n",
                         watchError_.c_str());
            break;
        case StoryWatch::Result::None:
            break;
    }
    const bool back = (gs.getKeyPadState() & QabLib_GSystem::pushBack) != 0;
    if (backLogOpen_) {
        backLogInput(gs, back);
        trace();
        return;
    }
    // The skip and auto buttons take their taps; any other tap moves the story on.
    const bool skipTap = gs.checkClickRect(kSkipX, kButtonY, kButtonW, kButtonH) != 0;
    const bool autoTap = gs.checkClickRect(kAutoX, kButtonY, kButtonW, kButtonH) != 0;
    const bool saveTap = gs.checkClickRect(kSaveX, kButtonY, kButtonW, kButtonH) != 0;
    const bool loadTap = gs.checkClickRect(kLoadX, kButtonY, kButtonW, kButtonH) != 0;
    // The slot button chooses which of the slots SAVE and LOAD use.
    const bool slotTap = gs.checkClickRect(kSlotX, kButtonY, kButtonH, kButtonH) != 0;
    if (slotTap) slot_ = slot_ % kSlots + 1;
    const bool tap = !skipTap && !autoTap && !saveTap && !loadTap && !slotTap && gs.checkClick() != 0;
    if (skipTap) skipOn_ = !skipOn_;
    if (autoTap) autoOn_ = !autoOn_;

    if (back && parts_->window.getBackLogCount() > 0) {
        backLogOpen_ = true;
        backLogScroll_ = 0;
        backLogPlace_.clear();
        trace();
        return;
    }
    if (s.getPlayingCount() == 0 && !parts_->window.isActive && !s.telopDrawFlag) {
        // After a script error the story stays where it stopped, with the error on screen: a tap
        // would only run into it again.
        if (tap && scriptError_.empty()) restart();
        trace();
        return;
    }
    // A press held past holdFrames pushes the text on every frame (not while a choice is waiting).
    pressFrames_ = gs.checkTouch() > 0 ? pressFrames_ + 1 : 0;
    const bool holding = pressFrames_ >= holdFrames && s.activeList < 0;
    s.mainProc(tap || holding || playerControls(h));
    if (saveTap) saveStory(slot_);
    if (loadTap) loadStory(slot_);
    keepPersistent();
    // A script error, or a picture or sound that failed to load, is shown where the writer looks.
    if (!s.lastScriptError.empty() && s.lastScriptError != shownScriptError_)
        scriptError_ = shownScriptError_ = s.lastScriptError;
    if (const std::string& e = gs.lastError();
        e.starts_with("no picture resource") && e != shownResourceError_)
        scriptError_ = shownResourceError_ = e;
    trace();
}

bool StoryDemo::playerControls(QabLib_Host&) {
    Story& s = parts_->story;
    Window& w = parts_->window;
    bool advance = false;
    // Skip: only text read before (in this run or an earlier one) passes; waits and fades hurry.
    // It stops at a choice and at text not read yet.
    if (skipOn_ && (s.activeList >= 0 || (w.isActive && !messageRead_))) skipOn_ = false;
    if (skipOn_) {
        advance = true;
        for (int32_t n = 0; n < s.eventMaxNumber; ++n)
            if (s.waitTimer[size_t(n)] > 1) s.waitTimer[size_t(n)] = 1;
        s.setFadSpeed(1);
    } else {
        s.setFadSpeed(fadeSpeed);
    }
    // Auto: a message that has shown all it shows moves on after a time that grows with its length.
    if (autoOn_ && w.isActive && w.isMessageWaiting() && s.activeList < 0) {
        if (++autoFrames_ >= kAutoFrames + kAutoFramesPerCharacter * int(w.message.size())) {
            advance = true;
            autoFrames_ = 0;
        }
    } else {
        autoFrames_ = 0;
    }
    return advance;
}

// --- save and load -----------------------------------------------------------------------------------

std::filesystem::path StoryDemo::savePath() const {
    return engine().dataDir().empty() ? std::filesystem::path{} : engine().dataDir() / "story_saves.json";
}

json StoryDemo::readSaves() const {
    const auto bytes = savePath().empty() ? std::nullopt : readFileBytes(savePath());
    json j = bytes ? json::parse(bytes->begin(), bytes->end(), nullptr, false) : json::object();
    return j.is_object() ? j : json::object();
}

void StoryDemo::writeSaves(const json& saves) {
    if (savePath().empty()) return;
    if (!writeFileAtomically(savePath(), saves.dump(1) + "\n", kPrivateFile))
        scriptError_ = "cannot write " + savePath().string();
}

void StoryDemo::keepPersistent() {
    // The player variables are the story's persistent ones: kept in the save file at every change.
    if (p_ == keptP_) return;
    keptP_ = p_;
    json saves = readSaves();
    saves["persistent"] = json(std::vector<int32_t>(p_.begin(), p_.end()));
    writeSaves(saves);
}

void StoryDemo::saveStory(int slot) {
    Story& s = parts_->story;
    int32_t n = -1;
    for (int32_t k = 0; k < s.eventMaxNumber; ++k)
        if (s.isEventActive[size_t(k)] && s.eventerEventerName[size_t(k)] == firstEventer) n = k;
    if (n < 0) return;
    // The message on show is said again on load: the place is its command.
    int32_t at = s.readPosition[size_t(n)];
    if (const auto code = StoryCode::of(scriptBytes_, scriptMap_, firstEventer);
        code && parts_->window.isActive)
        at = code->commandBefore(at);
    json j;
    j["script"] = scriptFile_;
    j["eventer"] = firstEventer;
    j["at"] = at;
    j["calls"] =
        std::vector<int32_t>(s.backupAddressFromSubEvent[size_t(n)].begin(),
                             s.backupAddressFromSubEvent[size_t(n)].begin() + s.subBlockDeep[size_t(n)]);
    j["t"] = std::vector<int32_t>(t_.begin(), t_.end());
    j["p"] = std::vector<int32_t>(p_.begin(), p_.end());
    j["ef"] = std::vector<int32_t>(ef_.begin(), ef_.end());
    j["mode"] = {s.nowDisplayMode, s.talkMode, s.talkSpeed, s.isBlackOut ? 1 : 0, frames_};
    json bg = json::array();
    for (size_t l = 0; l < s.nowBGName.size(); ++l)
        bg.push_back({{"name", s.nowBGName[l]},
                      {"at",
                       {s.bgX[l], s.bgY[l], s.bgW[l], s.bgH[l], s.bgDx[l], s.bgDy[l], s.bgDw[l], s.bgDh[l],
                        s.bgVx[l], s.bgVy[l], s.bgVAddX[l], s.bgVAddY[l]}}});
    j["bg"] = bg;
    json faces = json::array();
    for (const auto& f : parts_->faces)
        faces.push_back(
            {{"name", f->faceName},
             {"at",
              {f->active ? 1 : 0, f->x, f->y, f->goX, f->goY, f->eyeFaceNumber, f->mouthFaceNumber, f->alpha,
               f->flip, f->eyeTimer, f->mouthTimer, f->eyeAnimeNumber, f->mouthAnimeNumber}},
             {"scale", f->scale}});
    j["faces"] = faces;
    const QabLib_Audio* a = QabLib_Audio::Instance();
    j["music"] = a && a->nowPlayingBGM ? *a->nowPlayingBGM : "";
    json saves = readSaves();
    saves["slot" + std::to_string(slot)] = j;
    writeSaves(saves);
}

void StoryDemo::loadStory(int slot) {
    Story& s = parts_->story;
    const json saves = readSaves();
    const auto it = saves.find("slot" + std::to_string(slot));
    if (it == saves.end() || !it->is_object()) return;
    const json& j = *it;
    const std::string bad = savePath().string() + ": slot " + std::to_string(slot) + " is damaged";
    // Everything is checked before anything changes.
    std::array<int32_t, 64> t{}, p{};
    std::array<int32_t, 8> ef{};
    std::array<int32_t, 5> mode{};
    if (!j.contains("script") || !j["script"].is_string() || j["script"] != scriptFile_ ||
        !j.contains("at") || !j["at"].is_number_integer() || !readInts(j, "t", t) || !readInts(j, "p", p) ||
        !readInts(j, "ef", ef) || !readInts(j, "mode", mode) || !j.contains("calls") ||
        !j["calls"].is_array() || j["calls"].size() > QabLib_Event::callStackMax || !j.contains("bg") ||
        !j["bg"].is_array() || j["bg"].size() != s.nowBGName.size() || !j.contains("faces") ||
        !j["faces"].is_array() || j["faces"].size() != parts_->faces.size()) {
        scriptError_ = bad;
        return;
    }
    std::vector<int32_t> calls;
    for (const json& c : j["calls"]) {
        if (!c.is_number_integer()) return void(scriptError_ = bad);
        calls.push_back(c.get<int32_t>());
    }
    for (const json& b : j["bg"]) {
        std::array<int32_t, 12> v{};
        if (!b.is_object() || !b.contains("name") || !b["name"].is_string() || !readInts(b, "at", v))
            return void(scriptError_ = bad);
    }
    for (const json& f : j["faces"]) {
        std::array<int32_t, 13> v{};
        if (!f.is_object() || !f.contains("name") || !f["name"].is_string() || !readInts(f, "at", v) ||
            !f.contains("scale") || !f["scale"].is_number())
            return void(scriptError_ = bad);
    }

    clearStage();
    t_ = t, p_ = p, ef_ = ef;
    s.nowDisplayMode = mode[0], s.talkMode = mode[1], s.talkSpeed = mode[2], s.isBlackOut = mode[3] != 0;
    frames_ = mode[4];
    s.fadType = 0, s.fadTimer = -1;
    QabLib_GSystem& gs = *s.gSys;
    for (size_t l = 0; l < s.nowBGName.size(); ++l) {
        const json& b = j["bg"][l];
        std::array<int32_t, 12> v{};
        readInts(b, "at", v);
        const std::string name = b["name"].get<std::string>();
        if (name != s.nowBGName[l]) s.bgImage[l] = name.empty() ? nullptr : gs.createResIDImage(name);
        s.nowBGName[l] = name;
        s.bgX[l] = v[0], s.bgY[l] = v[1], s.bgW[l] = v[2], s.bgH[l] = v[3];
        s.bgDx[l] = v[4], s.bgDy[l] = v[5], s.bgDw[l] = v[6], s.bgDh[l] = v[7];
        s.bgVx[l] = v[8], s.bgVy[l] = v[9], s.bgVAddX[l] = v[10], s.bgVAddY[l] = v[11];
    }
    for (size_t k = 0; k < parts_->faces.size(); ++k) {
        QabExLib_Face& f = *parts_->faces[k];
        const json& o = j["faces"][k];
        std::array<int32_t, 13> v{};
        readInts(o, "at", v);
        f.faceName = o["name"].get<std::string>();
        f.active = v[0] != 0;
        if (f.active) f.load(gs);
        f.x = v[1], f.y = v[2], f.goX = v[3], f.goY = v[4], f.goTime = 0;
        f.eyeFaceNumber = v[5], f.mouthFaceNumber = v[6], f.alpha = f.goAlpha = v[7], f.flip = v[8];
        f.eyeTimer = v[9], f.mouthTimer = v[10], f.eyeAnimeNumber = v[11], f.mouthAnimeNumber = v[12];
        f.scale = f.goScale = o["scale"].get<float>();
        f.alphaTimer = f.scaleTimer = 0;
    }
    if (QabLib_Audio* a = QabLib_Audio::Instance()) {
        const std::string music = j.value("music", "");
        if (!music.empty() && (!a->nowPlayingBGM || *a->nowPlayingBGM != music))
            QabExLib_Adventure::playBgmName(music);
    }
    const int32_t slotNumber = s.setEventer(scriptFile_, firstEventer);
    if (slotNumber < 0) return;
    const int32_t codeSize = int32_t(s.eventerData[size_t(slotNumber)].size());
    const int32_t at = j["at"].get<int32_t>();
    s.readPosition[size_t(slotNumber)] = at >= 0 && at < codeSize ? at : 0;
    for (size_t d = 0; d < calls.size(); ++d)
        s.backupAddressFromSubEvent[size_t(slotNumber)][d] =
            calls[d] >= 0 && calls[d] < codeSize ? calls[d] : 0;
    s.subBlockDeep[size_t(slotNumber)] = int32_t(calls.size());
    // The message of the place is said again at once, as it stood when saved.
    s.play(slotNumber);
    Window& w = parts_->window;
    for (int i = 0; i < 256 && w.isActive && !w.isMessageWaiting(); ++i) w.messageProc(0, false, false);
    keptP_ = p_;
}

void StoryDemo::backLogInput(QabLib_GSystem& gs, bool back) {
    // ▲ shows older entries, ▼ newer ones; a tap on an entry shows where it was said; any other tap
    // or the back key closes the log.
    const int count = parts_->window.getBackLogCount();
    if (gs.checkClickRect(kLogArrowX, kLogUpY, kLogArrowW, kLogArrowH) != 0) {
        backLogScroll_ = std::min(backLogScroll_ + kLogPage, std::max(0, count - 1));
        return;
    }
    if (gs.checkClickRect(kLogArrowX, kLogDownY, kLogArrowW, kLogArrowH) != 0) {
        backLogScroll_ = std::max(0, backLogScroll_ - kLogPage);
        return;
    }
    for (const auto& [top, bottom, n] : backLogRects_)
        if (gs.checkClickRect(40, int(top), 560, int(bottom - top)) != 0) {
            backLogPicked_ = n;
            backLogPlace_ = placeOfLogEntry(n);
            return;
        }
    if (back || gs.checkClick() != 0) backLogOpen_ = false;
}

std::string StoryDemo::placeOfLogEntry(int n) const {
    // Entry 0 is the message on show (when there is one), 1 the one before, ...
    const Window& w = parts_->window;
    const long index = long(logPlaces_.size()) - n - (w.isActive ? 1 : 0);
    if (index < 0 || index >= long(logPlaces_.size())) return "";
    const std::string& place = logPlaces_[size_t(index)];
    const size_t slash = place.rfind('/');
    return slash == std::string::npos ? place : place.substr(slash + 1);
}

void StoryDemo::loadReadLines() {
    const auto bytes = readFile_.empty() ? std::nullopt : readFileBytes(readFile_);
    if (!bytes) return;
    std::string line;
    for (uint8_t b : *bytes) {
        if (b != '\n') {
            line += char(b);
        } else if (!line.empty()) {
            readLines_.insert(line);
            line.clear();
        }
    }
}

void StoryDemo::noteTalk() {
    // A message is known by its script, eventer and place: read once, it stays read.
    Story& s = parts_->story;
    const int32_t n = s.playingNumber;
    if (n < 0 || n >= s.eventMaxNumber) return;
    const std::string key =
        scriptFile_ + " " + s.eventerEventerName[size_t(n)] + " " + std::to_string(s.readPosition[size_t(n)]);
    // Where it was said, for the back log (which keeps the messages with a speaker).
    if (!parts_->window.lastTitle.empty()) logPlaces_.push_back(s.sourceOf(n, s.readPosition[size_t(n)] - 1));
    messageRead_ = !readLines_.insert(key).second;
    if (messageRead_ || readFile_.empty()) return;
    // Merged with what the file holds and written whole (atomically); the data folder is this run's
    // alone while the game's progress store holds its lock.
    loadReadLines();
    std::string text;
    for (const std::string& k : readLines_) text += k + "\n";
    if (!writeFileAtomically(readFile_, text))
        std::fprintf(stderr, "tamago: story demo: cannot write %s\n", readFile_.c_str());
}

void StoryDemo::trace() {
    Trace& tr = engine().trace();
    Story& s = parts_->story;
    // A fade that started this frame (its timer is back at 0 until it is drawn).
    if (s.fadTimer == 0 && s.fadType > 0 && tr.enabled())
        tr.push("story.fade", TraceValue(int64_t{s.fadType}));
    if (!tr.enabled()) return;
    tr.set("story.branch", t_[10]);
    tr.set("story.end", t_[11]);
    tr.set("story.playing", s.getPlayingCount());
    tr.set("story.list", s.activeList);
    tr.set("story.message", parts_->window.isActive);
    tr.set("story.title", parts_->window.title);
    tr.set("story.mode", s.nowDisplayMode);
    tr.set("story.quake", s.quakeLevel);
    tr.set("story.flash", s.flashTimer >= 0);
    tr.set("story.telop", s.telopDrawFlag);
    tr.set("story.blackOut", s.isBlackOut);
    tr.set("story.god", parts_->objects.shown(0));
    tr.set("story.backLog", backLogOpen_);
    tr.set("story.backLogCount", parts_->window.getBackLogCount());
    tr.set("story.backLogScroll", backLogScroll_);
    tr.set("story.backLogPlace", backLogPlace_);
    tr.set("story.error", scriptError_);
    tr.set("story.skip", skipOn_);
    tr.set("story.slot", slot_);
    tr.set("story.auto", autoOn_);
    tr.set("story.readCount", int(readLines_.size()));
    for (size_t i = 0; i < parts_->faces.size(); ++i) {
        const QabExLib_Face& f = *parts_->faces[i];
        const std::string k = "story.face" + std::to_string(i);
        tr.set(k + ".active", f.active);
        tr.set(k + ".eye", f.eyeAnimeNumber);
        tr.set(k + ".mouth", f.mouthAnimeNumber);
    }
}

// --- drawing -----------------------------------------------------------------------------------------

void StoryDemo::drawWindow(QabLib_Graphics& g) {
    Window& w = parts_->window;
    Story& s = parts_->story;
    if (!w.isDraw || s.telopDrawFlag) return;
    const bool subtitle = s.talkMode == QabExLib_Adventure::TALK_MODE_SUBTITLE;
    if (subtitle) {
        // The god speaks over the scene: a soft dark band down to the screen's foot and light text
        // with a shadow.
        g.setColor(40, 26, 10, 150);
        g.fillRect(0, float(kWindowY + 10), float(g.baseWidth), float(g.baseHeight - kWindowY - 10));
        setTextColours(w, kColours);
        w.defaultColor = 1;
        w.setShadow(int32_t(QabLib_Graphics::getColorOfRGBA(40, 26, 10, 255)), 2, 2);
    } else {
        setTextColours(w, kTextColours);
        w.defaultColor = 0;
        w.setShadow(0, 0, 0);
        g.drawImage(parts_->panel.get(), kWindowX, kWindowY, G::LEFT);
    }
    if (!w.title.empty()) {
        // The plate stretches to a long name.
        const std::string name = w.title;
        g.setFont(26);
        const float width = std::max(220.0f, g.GUIGetRectStr_Notw(name) + 56);
        g.drawScaleImage(parts_->plate.get(), kPlateX, kPlateY, width, 60, G::LEFT);
        ink(g, kInk);
        g.drawString(name, kPlateX + width / 2, kPlateY + 30, G::HCENTER | G::VCENTER);
    }
    w.drawMessage();
    // A bobbing triangle says a tap is awaited.
    if (w.isMessageWaiting()) {
        const int x = kWindowX + 548, y = kWindowY + 214 + (frames_ / 8) % 2 * 4;
        ink(g, subtitle ? 0xffffff : 0xe0801e);
        g.drawTraiangles(x, y, x + 22, y, x + 11, y + 16);
    }
}

void StoryDemo::drawLogRow(QabLib_Graphics& g, const std::string& row, const std::array<int32_t, 15>* runs,
                           float y) {
    // The row in pieces: plain text in cream, each colour run in its colour (the bright table, as on
    // the god's dark band), so that the log keeps the colours the window showed.
    const std::u16string text = toUtf16(row);
    std::vector<std::pair<size_t, int32_t>> cuts = {{0, -1}};  // (start, colour; -1 plain)
    for (int k = 0; runs && k < 5; ++k) {
        const int32_t colour = (*runs)[size_t(3 * k)];
        if (colour <= 0) break;
        const auto start = size_t(std::max(0, (*runs)[size_t(3 * k + 1)]));
        const int32_t end = (*runs)[size_t(3 * k + 2)];
        cuts.push_back({std::min(start, text.size()), colour});
        cuts.push_back({end <= 0 ? text.size() : std::min(size_t(end), text.size()), -1});
    }
    float x = 72;
    for (size_t c = 0; c < cuts.size(); ++c) {
        const size_t from = cuts[c].first, to = c + 1 < cuts.size() ? cuts[c + 1].first : text.size();
        if (to <= from) continue;
        const std::string piece = toUtf8(text.substr(from, to - from));
        const int32_t colour = cuts[c].second;
        ink(g, colour > 0 && size_t(colour) < kColours.size() ? kColours[size_t(colour)] : 0xfff6e0);
        g.drawString(piece, x, y, G::LEFT | G::TOP);
        x += g.GUIGetRectStr_Notw(piece);
    }
}

void StoryDemo::drawBackLog(QabLib_Graphics& g) {
    Window& w = parts_->window;
    const StoryLabels& labels = labelsFor(engine().language());
    // Opaque: nothing of the window or the scene shows through the lines.
    g.setColor(30, 20, 12, 255);
    g.fillAll();
    ink(g, 0xffc531);
    g.setFont(28);
    g.drawString(labels.heading, 320, 60, G::HCENTER | G::TOP);
    // Newest at the bottom, each entry its title and rows; an entry that would not fit whole below
    // the heading is left out, so that none is cut.
    constexpr float kTop = 120, kBottom = 980, kTitle = 36, kRow = 40, kGap = 16;
    const int count = w.getBackLogCount();
    float y = kBottom;
    backLogRects_.clear();
    for (int n = (w.isActive ? 0 : 1) + backLogScroll_; n <= count; ++n) {
        const auto rows = w.getBackLog(n);
        if (!rows) continue;
        int used = 0;
        for (const auto& r : *rows) used += !r.empty() && r != " ";
        const float height = kTitle + float(used) * kRow + kGap;
        if (y - height < kTop) break;
        y -= height;
        backLogRects_.push_back({y, y + height - kGap, n});
        if (n == backLogPicked_ && !backLogPlace_.empty()) {
            // The entry tapped, lit, with where it was said.
            g.setColor(90, 60, 30, 255);
            g.fillRect(40, y - 4, 560, height - kGap + 8);
            ink(g, 0xb8bcc6);
            g.setFont(22);
            g.drawString(backLogPlace_, 592, y + 4, G::RIGHT | G::TOP);
        }
        const auto title = w.getBackLogTitle(n);
        ink(g, 0xffc531);
        g.setFont(26);
        if (title && !title->empty()) g.drawString(*title, 48, y, G::LEFT | G::TOP);
        g.setFont(28);
        float ry = y + kTitle;
        const auto colours = w.getBackLogColors(n);
        for (size_t k = 0; k < rows->size(); ++k) {
            const std::string& r = (*rows)[k];
            if (r.empty() || r == " ") continue;
            drawLogRow(g, r, k < colours.size() ? &colours[k] : nullptr, ry);
            ry += kRow;
        }
    }
    ink(g, 0xb8bcc6);
    g.setFont(26);
    g.drawString(labels.close, 320, 1010, G::HCENTER | G::TOP);
    // The arrows: older entries above, newer below.
    ink(g, 0xffc531);
    g.setFont(30);
    g.drawString("▲", kLogArrowX + kLogArrowW / 2, kLogUpY + kLogArrowH / 2, G::HCENTER | G::VCENTER);
    if (backLogScroll_ > 0)
        g.drawString("▼", kLogArrowX + kLogArrowW / 2, kLogDownY + kLogArrowH / 2, G::HCENTER | G::VCENTER);
}

void StoryDemo::libraryDraw(QabLib_Host&, QabLib_Graphics& g) {
    if (!parts_) return;
    Story& s = parts_->story;
    g.setColor(0, 0, 0, 255);
    g.fillAll();
    s.drawBefore();
    s.bgDraw();
    s.DrawObjct();
    s.DrawFace();
    // The window is not part of the sepia memory: its words keep their colours and their contrast.
    const bool sepia = s.nowDisplayMode == QabExLib_Adventure::DISP_MODE_SEPIA;
    const auto filter = g.colorFilter_now;
    if (sepia) g.colorFilter(1, 1, 1);
    if (!backLogOpen_) drawWindow(g);
    if (sepia) g.colorFilter(filter[0], filter[1], filter[2]);
    s.DrawList();
    g.setFont(28);  // lines start 40 units apart as they rise
    s.drawTelop();
    s.drawAfter();
    if (backLogOpen_) drawBackLog(g);
    if (!backLogOpen_) drawControls(g);
    if (!watchError_.empty())
        drawError(g, watchError_, "the last good script keeps running");
    else if (!scriptError_.empty())
        drawError(g, scriptError_,
                  scriptError_.ends_with("the story goes on")
                      ? "fix the script and run again"
                      : "the story stopped here: fix the script and run again");
}

void StoryDemo::drawControls(QabLib_Graphics& g) {
    const StoryLabels& labels = labelsFor(engine().language());
    // One size for the row: the largest at which every label fits its button. A lit label, longer by
    // its arrows, steps down alone while it is lit.
    auto fitting = [&](int size, std::initializer_list<const char*> texts) {
        for (;; size -= 2) {
            g.setFont(size);
            bool all = true;
            for (const char* text : texts) all = all && g.stringWidth(text) <= kButtonW - 8;
            if (all || size <= 14) return size;
        }
    };
    const int rowSize = fitting(22, {labels.save, labels.load, labels.skip, labels.autoPlay});
    // Two buttons at the top right; one that is on is lit, with its arrows.
    auto button = [&](int x, const char* label, bool on) {
        g.setColor(on ? 224 : 40, on ? 128 : 26, on ? 30 : 10, on ? 235 : 120);
        g.fillRect(float(x), float(kButtonY), float(kButtonW), float(kButtonH));
        ink(g, on ? 0xffffff : 0xd8c8b0);
        g.setFont(fitting(rowSize, {label}));
        g.drawString(label, float(x + kButtonW / 2), float(kButtonY + kButtonH / 2), G::HCENTER | G::VCENTER);
    };
    button(kSaveX, labels.save, false);
    button(kLoadX, labels.load, false);
    g.setColor(40, 26, 10, 120);
    g.fillRect(float(kSlotX), float(kButtonY), float(kButtonH), float(kButtonH));
    ink(g, 0xffffff);
    g.setFont(24);
    g.drawString(std::to_string(slot_), float(kSlotX + kButtonH / 2), float(kButtonY + kButtonH / 2),
                 G::HCENTER | G::VCENTER);
    button(kSkipX, skipOn_ ? labels.skipOn : labels.skip, skipOn_);
    button(kAutoX, autoOn_ ? labels.autoOn : labels.autoPlay, autoOn_);
}

void StoryDemo::drawError(QabLib_Graphics& g, const std::string& error, const char* note) {
    // "file:line:col: message" as two lines over the top of the scene: where, then what.
    std::string where = error, what;
    const size_t slash = where.rfind('/', where.find(": "));
    if (slash != std::string::npos) where = where.substr(slash + 1);
    if (const size_t cut = where.find(": "); cut != std::string::npos) {
        what = where.substr(cut + 2);
        where = where.substr(0, cut);
    }
    g.setColor(120, 16, 16, 235);
    g.fillRect(0, 0, float(g.baseWidth), 128);
    g.setColor(255, 240, 230, 255);
    g.setFont(24);
    g.drawString(where, 16, 14, G::LEFT | G::TOP);
    g.drawString(what, 16, 48, G::LEFT | G::TOP);
    g.setFont(20);
    g.drawString(note, 16, 90, G::LEFT | G::TOP);
}

}  // namespace tamago
