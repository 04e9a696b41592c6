// The result screen's controller.
#include "game/result/GameResultScript.h"

#include <algorithm>
#include <string>

#include "engine/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "game/ads/AdsManager.h"
#include "game/dishes/EggDishDataSet001.h"
#include "game/progress/GameDataManager.h"
#include "game/progress/SaveNoticeScript.h"
#include "game/shell/GameManager.h"
#include "game/shell/GameSound.h"
#include "game/shell/SceneChangeManager.h"
#include "platform/share/SharePlugin.h"

namespace tamago {

namespace {

void setText(SceneObject* object, const std::string& text) {
    if (!object) return;
    if (auto* t = object->get<UIText>()) t->SetText(text);
}

void setActive(SceneObject* object, bool on) {
    if (object) object->setActive(on);
}

}  // namespace

// Shows the round's result from GameDataManager, records the dish and fills the pictures. The
// order matters at the end: showWhetherKept reads the star's active state, so it has to follow the
// block that sets the star.
void GameResultScript::start() {
    // The round runs at 60 frames a second and counts a time scale of 0 as paused, so this screen
    // sets both for itself.
    engine().setTargetFrameRate(30);
    engine().time().setTimeScale(1);

    const int32_t score = GameDataManager::gdNowScore;
    setText(goScore.get(), std::to_string(score));
    if (UIImage* mark = imageNewRecord.get()) mark->setEnabled(GameDataManager::gdMaxScoreUpdateFlag);

    const EggDishData& dish = EggDishDataSet001::getDataFromScore(score);
    if (UIImage* food = imageFoodImage.get()) food->sprite = EggDishDataSet001::getBigEggSprite(dish.ID);

    if (GameDataManager* data = GameDataManager::Instance(engine())) {
        // The check has to come before onEggGetFlag, because its answer decides the star. A dish
        // already held is saved again only for a new best score; a new dish is saved either way,
        // and that one save covers a new record too.
        if (data->checkEggGetFlag(dish.ID)) {
            setActive(goStarBadge.get(), false);
            if (GameDataManager::gdMaxScoreUpdateFlag) data->Save();
        } else {
            setActive(goStarBadge.get(), true);
            data->onEggGetFlag(dish.ID);
            data->Save();
        }
    }
    setText(goTextEggDishName.get(), dish.Name);

    if (GameManager* manager = GameManager::Instance(engine()); manager && manager->gSys && goBackImage)
        if (auto* back = goBackImage->get<UIImage>()) {
            // The picture is chosen by language; when no sprite comes back, the one the scene set
            // stays.
            if (auto sprite = manager->gSys->createResourceSprite(
                    "backImageResult" + GameDataManager::getLangFileStr() + ".png", 1)) {
                back->sprite = std::move(sprite);
                back->setNativeSize();
            }
        }
    showBanner(true);
    InitResultSS();
    showWhetherKept();
}

// The new-record mark and the new dish's star are what this round added; while the save that holds
// them has not landed, a line under the dish says so (a later try that lands takes it away).
void GameResultScript::showWhetherKept() {
    SceneObject* line = goTextNotKept.get();
    if (!line) return;
    GameDataManager* data = GameDataManager::Instance(engine());
    // The star doubles as the memory that this round earned a new dish, so code that hides it also
    // takes the line away unless there is a new record.
    const bool news = GameDataManager::gdMaxScoreUpdateFlag || (goStarBadge && goStarBadge->activeSelf());
    const bool show = data && news && !data->progressKept();
    if (show) setText(line, kNotKept[GameDataManager::selectLanguage == 1 ? 1 : 0]);
    // This runs on each update, so the object is touched only when its state has to change.
    if (line->activeSelf() != show) line->setActive(show);
}

void GameResultScript::update() {
    showWhetherKept();
    if (shareFlag && ShareProc()) shareFlag = false;
    if (engine().input().backPressed()) onBack();
}

// The back key closes the full-size picture, or else leaves for the title as the title button does.
void GameResultScript::onBack() {
    SceneChangeManager* scm = SceneChangeManager::Instance();
    // During a fade the key is ignored, so it can neither close the picture nor ask for a second
    // scene change.
    if (scm && scm->isFade()) return;
    if (goResultCanvas && goResultCanvas->activeSelf())
        ButtonResultSSOFF();
    else if (scm)
        scm->changeScene("game_title", -1);
}

// Only arms the share; update then runs ShareProc one step a frame. A call during a share starts
// again from step 0. Type 0 sends the text alone, any other type adds the picture.
void GameResultScript::Share(int32_t type) {
    shareType = type;
    shareFlag = true;
    shareState = 0;
}

// Works over three updates: hide the banner and capture, hand over text and picture, then bring
// the banner back and return true. Without a plugin it ends at once, before the banner is touched.
bool GameResultScript::ShareProc() {
    SharePlugin* plugin = goShareControl ? goShareControl->get<SharePlugin>() : nullptr;
    if (!plugin) return true;
    switch (shareState) {
        case 0:
            showBanner(false);
            SaveNoticeScript::leaveOutOfThisFrame(engine());
            plugin->CaptureScreenshot();
            shareState = 1;
            return false;
        case 1: {
            const int lang = GameDataManager::selectLanguage == 1 ? 1 : 0;
            plugin->hashTag = kHashTags[lang];
            // A score of 12 with language index 0 gives "12回成功！".
            const std::string text = std::to_string(GameDataManager::gdNowScore) + kSharePhrases[lang];
            std::optional<std::string> image;
            if (shareType != 0) image = (engine().dataDir() / "tamagolastss.png").string();
            plugin->Share(text, image);
            shareState = 2;
            return false;
        }
        default:
            showBanner(true);
            return true;
    }
}

void GameResultScript::InitResultSS() {
    ButtonResultSSOFF();
    GameManager* manager = GameManager::Instance(engine());
    const std::shared_ptr<Sprite> shot = manager ? manager->GetResultSprite() : nullptr;
    // The width check also guards the division by it further down.
    if (!shot || shot->width() <= 0) return;
    UIImage* mini = imageResultMini.get();
    if (UIImage* full = imageResultFull.get()) {
        full->sprite = shot;
        full->setNativeSize();
    }
    if (!mini) return;
    mini->sprite = shot;
    // The width the layout gives the small picture, in canvas units.
    float w = mini->object().hasRect() ? mini->object().rect().sizeDelta.x : 0;
    // The rect on screen is in pixels, so it is divided by the canvas scale: 270 pixels at scale
    // 0.5 are 540 units. Without it the width stays at sizeDelta.x.
    if (auto rect = screenRect(mini->object(), engine())) {
        const float scale = canvasScale(mini->object(), engine().screenWidth(), engine().screenHeight());
        if (scale > 0) w = rect->w / scale;
    }
    // Keeps the capture's proportions: 1080 by 1920 at width 540 gives height 960, and the frame
    // below becomes 94 by 136.
    const float h = float(shot->height()) * w / float(shot->width());
    if (SceneObject* frame = rtResultMiniButton.get()) frame->rect().sizeDelta = {w / 10 + 40, h / 10 + 40};
    mini->object().rect().sizeDelta = {w, h};
}

void GameResultScript::ButtonResultSSON() {
    setActive(goResultCanvas.get(), true);
    showBanner(false);
}

// Also called by InitResultSS and the back key, so the screen opens with the full-size picture
// closed and the banner asked for.
void GameResultScript::ButtonResultSSOFF() {
    setActive(goResultCanvas.get(), false);
    showBanner(true);
}

void GameResultScript::PlayButtonSE() {
    playSE(engine(), "se01");
}

void GameResultScript::showBanner(bool on) {
    AdsManager* ads = AdsManager::Instance(engine());
    if (!ads) return;
    if (on)
        ads->showBannerView();
    else
        ads->hideBannerView();
}

// Takes the smallest of 1 and the two ratios: a child of 1080 by 1920 in the default box gives
// 0.519 and 0.479, so 0.479 is used. A side of zero is skipped, which avoids dividing by it.
// Working it out each frame picks up a child resized later, as InitResultSS does with the
// full-size picture.
void FitChildScale::lateUpdate() {
    if (object().children().empty()) return;
    SceneObject& child = *object().children().front();
    if (!child.hasRect()) return;
    const Vec2 size = child.rect().sizeDelta;
    float s = 1;
    if (size.x > 0) s = std::min(s, box.x / size.x);
    if (size.y > 0) s = std::min(s, box.y / size.y);
    object().setLocalScale({s, s, 1});
}

}  // namespace tamago
