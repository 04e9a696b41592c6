// The title screen's buttons and small helpers.
#include "game/title/TitleButtons.h"

#include <algorithm>
#include <cstdio>

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/world/SpriteRenderer.h"
#include "game/ads/AdsManager.h"
#include "game/progress/GameDataManager.h"
#include "game/shell/BuildSettings.h"
#include "game/shell/GameManager.h"
#include "game/shell/SceneChangeManager.h"

namespace tamago {

namespace {

// Connects the title's taps and presses to scene changes, animations, ads and the system browser,
// and sets per-language content. Scene buttons go through changeTo(), while the privacy and
// options buttons check sceneFading() themselves, so these taps are ignored during a fade. The
// start and options buttons also add their objects to the game manager's UI list in start().
// Pressed looks are driven by Animator triggers or, for labels, by comparing the button's state
// each frame.
bool sceneFading() {
    SceneChangeManager* scm = SceneChangeManager::Instance();
    return scm && scm->isFade();
}

// Does nothing without a manager or while a change is running, so a second tap cannot replace the
// first target. The time of -1 asks changeScene for its default half second.
void changeTo(const char* scene) {
    if (SceneChangeManager* scm = SceneChangeManager::Instance(); scm && !scm->isFade())
        scm->changeScene(scene, -1);
}

}  // namespace

void title_btn_start1::start() {
    // The flag is class-wide, so a button object created on a later visit is not added to the
    // list.
    if (createFlag) return;
    createFlag = true;
    if (GameManager* gm = GameManager::Instance()) gm->AddUiObjectList(object());
}

void title_btn_start1::OnClickButtonStart() {
    changeTo("game_main");
}
void title_btn_start1::OnClickButtonCollection() {
    changeTo("game_collection");
}

void title_btn_start1::UserSave() {
    engine().prefs().setInt("score", 100);
    engine().prefs().save();
}

void title_btn_start1::UserLoad() {
    (void)engine().prefs().getInt("score", 0);
}

void title_btn_privacy::OnClickButtonPrivacy() {
    if (sceneFading()) return;
    const std::string url = buildSetting(engine(), "privacyPolicyUrl");
    if (!url.empty()) engine().openUrl(url);
}

void SpriteButtonOptionScript::start() {
    if (GameManager* gm = GameManager::Instance()) gm->AddUiObjectList(object());
}

void SpriteButtonOptionScript::OnClickButton() {
    if (sceneFading()) return;
    SceneObject* canvas = goOptionCanvas.get();
    if (auto* anim = canvas ? canvas->get<Animator>() : nullptr) anim->setInteger("On", 1);
}

void SpriteButtonScript::onPointerDown(const PointerEvent&) {
    if (auto* anim = object().get<Animator>()) anim->setTrigger("Pressed");
}

void SpriteButtonScript::onPointerUp(const PointerEvent&) {
    if (auto* anim = object().get<Animator>()) anim->setTrigger("Disabled");
}

void SpriteButtonScript::onPointerClick(const PointerEvent&) {
    // Only the click list is held back when the component is inactive or disabled; the press and
    // release triggers have no such check.
    if (!isActiveAndEnabled()) return;
    for (const OpCall& c : m_OnClick) c.invoke();
}

void CanvasOnOffScript::OnButton(int val) {
    if (auto* anim = object().get<Animator>()) anim->setInteger("On", std::clamp(val, 0, 5));
}

void CanvasOnOffScript::showPromoBannerView() {
    if (AdsManager* ads = AdsManager::Instance()) ads->showBannerView();
}

void ButtonLabelPressScript::lateUpdate() {
    auto* button = object().get<Button>();
    SceneObject* label = object().find("Label");
    if (!button || !label) return;
    // A button that is disabled or made non-interactable while held counts as released, so its
    // label comes back up.
    const bool down = button->isPressed() && button->isInteractable() && button->isActiveAndEnabled();
    // Acts on changes only; otherwise the offset would add up every frame. With the default 10, a
    // label at y 4 goes to -6 on press and back to 4 on release.
    if (down == moved_) return;
    moved_ = down;
    Vec2& at = label->rect().anchoredPosition;
    at.y += down ? -pressedOffset : pressedOffset;
}

void LangAutoChangeScript::start() {
    // A negative language becomes 0 before the cast, which would otherwise turn -1 into a huge
    // index.
    const size_t lang = static_cast<size_t>(std::max(0, GameDataManager::selectLanguage));
    // A list shorter than the language index leaves that part of the object as the scene made it.
    auto missing = [&](const char* list) {
        std::fprintf(stderr, "tamago: %s: LangAutoChangeScript has no %s for language %zu\n",
                     object().path().c_str(), list, lang);
    };
    // The sprite list matters only to an object that shows a picture, so a text-only object logs
    // nothing about it. Text is handled separately below, and an object with both gets both.
    const bool wantsSprite = object().get<SpriteRenderer>() || object().get<UIImage>();
    if (wantsSprite && lang >= sprite.size()) missing("sprite");
    if (wantsSprite && lang < sprite.size()) {
        if (auto* r = object().get<SpriteRenderer>()) r->sprite = sprite[lang];
        if (auto* i = object().get<UIImage>()) i->sprite = sprite[lang];
    }
    if (auto* t = object().get<UIText>()) {
        if (lang < text.size())
            t->text = text[lang];
        else
            missing("text");
    }
}

}  // namespace tamago
