// The collection screen's controller and icons.
#include "game/dishes/GameCollectionControllerScript.h"

#include <string>

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ads/AdsManager.h"
#include "game/dishes/EggDishDataSet001.h"
#include "game/progress/GameDataManager.h"
#include "game/shell/GameManager.h"
#include "game/shell/GameSound.h"
#include "game/shell/SceneChangeManager.h"

namespace tamago {

namespace {

// Shows a picture at its own pixel size; a missing picture leaves the image as the scene made it.
void showPicture(SceneObject* object, std::shared_ptr<Sprite> sprite) {
    if (!object || !sprite) return;
    if (auto* image = object->get<UIImage>()) {
        image->sprite = std::move(sprite);
        // Has to follow the assignment, because the size comes from the sprite the image now
        // holds.
        image->setNativeSize();
    }
}

void setText(SceneObject* object, const std::string& text) {
    if (!object) return;
    if (auto* t = object->get<UIText>()) t->SetText(text);
}

}  // namespace

// Fills the screen once: the background for the current language, the best score, then one icon
// per dish in ascending number, so dish 0 is added first.
void GameCollectionControllerScript::start() {
    if (GameManager* manager = GameManager::Instance(engine()); manager && manager->gSys)
        showPicture(goBackImage.get(), manager->gSys->createResourceSprite(
                                           "bg_collection" + GameDataManager::getLangFileStr() + ".png", 1));
    setText(goBestScoreNum.get(), std::to_string(GameDataManager::gdMaxScore));
    const auto count = static_cast<int32_t>(EggDishDataSet001::getEggDataList().size());
    for (int32_t no = 0; no < count; ++no) addEggIconToScrollView(no);
    if (AdsManager* ads = AdsManager::Instance(engine())) ads->showBannerView();
}

// Copies the icon template into the scroll content. Without a data manager the dish counts as
// locked. A locked icon keeps the template's picture, and its false getFlag makes OnButton ignore
// presses.
void GameCollectionControllerScript::addEggIconToScrollView(int32_t no) {
    SceneObject* tmpl = goEggDishIcon.get();
    SceneObject* content = goScrollContent.get();
    if (!tmpl || !content) return;
    SceneObject& icon = engine().instantiate(*tmpl, content);
    GameDataManager* data = GameDataManager::Instance(engine());
    const bool unlocked = data && data->checkEggGetFlag(no);
    if (auto* script = icon.get<EggDishIconScript>()) {
        script->dishNo = no;
        script->getFlag = unlocked;
    }
    if (unlocked) showPicture(&icon, EggDishDataSet001::getSmallEggImageSprite(no));
    // Switched on last, when number, flag and picture are in place; this also shows copies of a
    // template that is itself inactive.
    icon.setActive(true);
}

void GameCollectionControllerScript::ActiveEggDishInfo(int32_t no) {
    const auto count = static_cast<int32_t>(EggDishDataSet001::getEggDataList().size());
    // The catalogue getters use at(), which throws for a bad index, so the number is checked
    // first: with 42 dishes, 0 to 41 pass and anything else leaves the window as it was.
    if (no < 0 || no >= count) return;
    showPicture(goEggInfoEggImage.get(), EggDishDataSet001::getBigEggImageSprite(no));
    setText(goEggInfoName.get(), EggDishDataSet001::getEggInfoName(no));
    setText(goEggInfoInfo.get(), EggDishDataSet001::getEggInfoInfo(no));
    if (SceneObject* canvas = goEggInfoCanvas.get())
        if (auto* animator = canvas->get<Animator>()) animator->setInteger("On", 1);
}

// Back works in two steps: with the info window open the first press closes it, and the next one
// leaves for the title. Presses during a scene fade are dropped, so a second scene change cannot
// be started from here meanwhile.
void GameCollectionControllerScript::update() {
    if (!engine().input().backPressed()) return;
    SceneChangeManager* scm = SceneChangeManager::Instance();
    if (scm && scm->isFade()) return;
    Animator* info = goEggInfoCanvas ? goEggInfoCanvas->get<Animator>() : nullptr;
    if (info && info->getInteger("On") != 0)
        CloseEggEidhInfo();
    else if (scm)
        scm->changeScene("game_title", -1);
}

// Only the animator's parameter changes. The picture and texts stay in place until the next
// ActiveEggDishInfo replaces them.
void GameCollectionControllerScript::CloseEggEidhInfo() {
    if (SceneObject* canvas = goEggInfoCanvas.get())
        if (auto* animator = canvas->get<Animator>()) animator->setInteger("On", 0);
}

void GameCollectionControllerScript::PlayButtonSE() {
    playSE(engine(), "se01");
}

void EggDishIconScript::OnButton() {
    if (!getFlag) return;
    // The controller is found by its object name at each press, so renaming that object in the
    // scene would leave the icons without effect.
    if (SceneObject* controller = engine().find("GameCollectionController"))
        if (auto* script = controller->get<GameCollectionControllerScript>())
            script->ActiveEggDishInfo(dishNo);
}

}  // namespace tamago
