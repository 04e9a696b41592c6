// The title screen's controller: set-up, the per-frame steps and the button operations.
#include "game/title/GameTitleControllerScript.h"

#include <cmath>
#include <stdexcept>
#include <tuple>

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/world/SpriteRenderer.h"
#include "game/ads/AdsManager.h"
#include "game/progress/GameDataManager.h"
#include "game/shell/BugReports.h"
#include "game/shell/GameManager.h"
#include "game/shell/GameSound.h"
#include "game/shell/SceneChangeManager.h"
#include "lib/core/QabLib_Audio.h"

namespace tamago {

namespace {

// Runs the title screen from set-up to quitting. start() prepares labels, pictures and ads, then
// update() chooses the egg once, times the banner, handles the back key and advances the start
// logo. Canvases are opened and closed through the \"On\" integer of their Animator, which
// isOpen() also reads, so no separate open flag can disagree with it. Volumes travel from the
// audio object to the sliders on opening, and back through the audio object to the preferences on
// closing. Missing objects or components generally turn a step into a no-op.
Animator* animatorOf(const Ref<SceneObject>& o) {
    SceneObject* obj = o.get();
    return obj ? obj->get<Animator>() : nullptr;
}

}  // namespace

bool GameTitleControllerScript::isSceneFading() const {
    SceneChangeManager* scm = SceneChangeManager::Instance();
    return scm && scm->isFade();
}

// A missing object or slider reads as 0, the same as a slider at its lowest end.
float GameTitleControllerScript::sliderValue(const Ref<SceneObject>& o) {
    SceneObject* obj = o.get();
    Slider* s = obj ? obj->get<Slider>() : nullptr;
    return s ? s->value : 0;
}

void GameTitleControllerScript::setSlider(const Ref<SceneObject>& o, float value) {
    SceneObject* obj = o.get();
    if (Slider* s = obj ? obj->get<Slider>() : nullptr) s->setValue(value);
}

void GameTitleControllerScript::ExportSave() {
    if (GameDataManager* data = GameDataManager::Instance(engine())) data->ExportSave();
}

void GameTitleControllerScript::ImportSave() {
    if (GameDataManager* data = GameDataManager::Instance(engine())) data->ImportSave();
}

void GameTitleControllerScript::SendReport() {
    if (auto* reports = engine().service<BugReports>()) reports->requestReport();
}

void GameTitleControllerScript::start() {
    engine().setTargetFrameRate(60);
    // Back at the title: a save that failed during the round is tried again.
    if (GameDataManager* data = GameDataManager::Instance(engine())) data->SaveIfPending();
    // Language 1 selects the traditional Chinese strings; every other value gets the Japanese
    // ones.
    const bool zh = GameDataManager::selectLanguage == 1;
    for (const auto& [label, ja, tw] : {std::tuple{&goOptionExportLabel, "セーブを書き出す", "匯出存檔"},
                                        std::tuple{&goOptionImportLabel, "セーブを読み込む", "匯入存檔"}})
        if (SceneObject* o = label->get())
            if (auto* text = o->get<UIText>()) text->SetText(zh ? tw : ja);
    // Without the report service the button is left as the scene set it, so the scene has to keep
    // it hidden.
    if (SceneObject* report = goOptionReportButton.get();
        report && engine().service<BugReports>() != nullptr) {
        report->setActive(true);
        if (SceneObject* label = report->find("Label"))
            if (auto* text = label->get<UIText>()) text->SetText(zh ? "回報問題" : "不具合を報告");
    }
    // This object takes its scale from the options canvas, 100 times larger: a canvas scale of
    // 0.01 gives 1 here.
    if (SceneObject* options = goOptionCanvas.get()) {
        const Vec3 s = options->localScale();
        object().setLocalScale({s.x * 100, s.y * 100, s.z * 100});
    }
    if (SceneObject* loading = goGameLoadingImage.get()) {
        if (auto* image = loading->get<UIImage>()) {
            // The picture's words in the game's language (GameLoadingImage_cn for traditional Chinese).
            GameManager* gm = GameManager::Instance();
            const std::string name = "GameLoadingImage" + GameDataManager::getLangFileStr();
            // The loader held by the game manager is preferred; the static one, which needs the
            // engine passed in, covers a missing manager or gSys.
            image->sprite = gm && gm->gSys ? gm->gSys->createResourceSprite(name, 1)
                                           : QabLib_GSystem::createResourceSprite(engine(), name, 1);
            // Sized after the sprite is assigned, because the native size comes from the picture.
            // If loading failed, the size stays as it was.
            if (image->sprite) image->setNativeSize();
        }
    }
    if (SceneObject* bg = engine().find("GameTitleController/title_bg_new"))
        if (auto* r = bg->get<SpriteRenderer>()) r->sprite = engine().graphics().loadSprite("title_bg_new");
    // Clears ads left from the previous scene; update() asks for the banner again a few frames
    // later.
    if (AdsManager* ads = AdsManager::Instance()) ads->hideBannerAndRectangle();
    if (SceneObject* options = goOptionCanvas.get())
        if (SceneObject* version = options->find("TextVersion")) version->setActive(false);
}

void GameTitleControllerScript::update() {
    // Runs on the first update only, so a score that changes while the title is open does not swap
    // the egg. A best score of 999 shows the plain egg, 1000 the gold one.
    if (!updateInitedFlag) {
        updateInitedFlag = true;
        const bool gold = GameDataManager::gdMaxScore >= 1000;
        if (SceneObject* o = goTamagoNormal.get()) o->setActive(!gold);
        if (SceneObject* o = goTamagoGold.get()) o->setActive(gold);
    }
    // The banner is requested once, on the third update. The counter stops at 10, so it cannot
    // come round to 3 again.
    if (bannerShowCount < 10) {
        ++bannerShowCount;
        if (bannerShowCount == 3)
            if (AdsManager* ads = AdsManager::Instance()) ads->showBannerView();
    }
    if (engine().input().backPressed()) onBack();
    stepLogo();
}

bool GameTitleControllerScript::isOpen(const Ref<SceneObject>& canvas) const {
    // A canvas without an Animator counts as closed, so the back key moves on to the next choice.
    Animator* a = animatorOf(canvas);
    return a && a->getInteger("On") != 0;
}

// The back key closes the options or the quit dialog when one is open, and otherwise opens the quit
// dialog; nothing during a scene change.
void GameTitleControllerScript::onBack() {
    if (isSceneFading()) return;
    if (isOpen(goOptionCanvas))
        CloseOptionCanvas();
    else if (isOpen(goAppQuitCanvas))
        CloseAppQuitCanvas();
    else
        OpenAppQuitCanvas();
}

// The first two updates of a run only record the start time and step the state from 0 to 2. The
// logo then stays for more than 3 seconds, plays its closing animation and is switched off,
// leaving state 3. As the state is class-wide and startTime is not, a later visit arrives with
// state 3 and no start time.
void GameTitleControllerScript::stepLogo() {
    const double now = engine().time().realtimeSinceStartup();
    switch (gameLogoState) {
        case 0:
            startTime = now;
            gameLogoState = 1;
            return;
        case 1:
            gameLogoState = 2;
            return;
        default:
            break;
    }
    SceneObject* logo = goAppStartCanvas.get();
    if (!logo || !logo->activeSelf()) return;
    // On a later visit the logo is hidden at once, but the step carries on: with startTime unset
    // the wait is skipped, and the music below still starts. The next update stops at the
    // activeSelf check.
    if (gameLogoState == 3) logo->setActive(false);
    if (startTime && now - *startTime <= 3.0) return;
    Animator* anim = logo->get<Animator>();
    // Testing for 0 makes this happen once: later updates find \"On\" at 1 and do not restart the
    // music.
    if (anim && anim->getInteger("On") == 0) {
        anim->setInteger("On", 1);
        playBGM(engine(), "bgm01");
    }
    // The logo stays active while its canvas is enabled, since deactivating it sooner would cut
    // the animation off. A logo without a Canvas is removed immediately.
    if (auto* canvas = logo->get<Canvas>(); canvas && canvas->enabled()) return;
    logo->setActive(false);
    gameLogoState = 3;
}

void GameTitleControllerScript::ClickTamago() {
    if (Animator* a = animatorOf(goTamagoWaku)) a->setTrigger("Click");
}

void GameTitleControllerScript::OpenOptionCanvas() {
    if (isSceneFading()) return;
    Animator* a = animatorOf(goOptionCanvas);
    if (!a) return;
    a->setInteger("On", 1);
    // Sliders are loaded from the live volumes at each opening, so they show the values in use:
    // volume 53 puts the slider at 0.53.
    if (QabLib_Audio* audio = QabLib_Audio::Instance()) {
        setSlider(goOptionSliderBGM, audio->bgmVolume / 100.0f);
        setSlider(goOptionSliderSE, audio->soundVolume / 100.0f);
    }
}

// The percent a slider shows, the fraction cut off as a moved slider always had it (0.555 -> 55).
// The slider holds a stored volume as n / 100 in float, a hair under n at times (0.53f * 100 is
// 52.99999...): the small allowance keeps a volume that is only shown from dropping by one.
int32_t GameTitleControllerScript::sliderPercent(const Ref<SceneObject>& slider) {
    return static_cast<int32_t>(std::floor(double(sliderValue(slider)) * 100 + 1e-3));
}

void GameTitleControllerScript::SetBGMVolume() {
    if (QabLib_Audio* audio = QabLib_Audio::Instance()) audio->SetBGMVolume(sliderPercent(goOptionSliderBGM));
}

void GameTitleControllerScript::SetSEVolume() {
    if (QabLib_Audio* audio = QabLib_Audio::Instance()) audio->SetSEVolume(sliderPercent(goOptionSliderSE));
}

// Unlike opening, closing is not blocked by a scene change.
void GameTitleControllerScript::CloseOptionCanvas() {
    Animator* a = animatorOf(goOptionCanvas);
    if (!a) return;
    a->setInteger("On", 0);
    SetBGMVolume();
    SetSEVolume();
    // The preferences take the audio object's values, not the sliders', so both setters must run
    // first. What is stored is then the volume actually in use.
    if (QabLib_Audio* audio = QabLib_Audio::Instance()) {
        engine().prefs().setInt("BgmVolume", audio->bgmVolume);
        engine().prefs().setInt("SeVolume", audio->soundVolume);
        engine().prefs().save();
    }
}

void GameTitleControllerScript::OpenAppQuitCanvas() {
    if (isSceneFading()) return;
    Animator* a = animatorOf(goAppQuitCanvas);
    if (!a) return;
    a->setInteger("On", 1);
    // The rectangle ad belongs to the quit dialog: it is requested only once the dialog could
    // open, and CloseAppQuitCanvas() hides it.
    if (AdsManager* ads = AdsManager::Instance()) ads->showRectangleView();
}

void GameTitleControllerScript::CloseAppQuitCanvas() {
    Animator* a = animatorOf(goAppQuitCanvas);
    if (!a) return;
    a->setInteger("On", 0);
    if (AdsManager* ads = AdsManager::Instance()) ads->hideRectangleView();
}

void GameTitleControllerScript::CloseApp() {
    engine().quit();
}

void GameTitleControllerScript::PlayButtonSE() {
    playSE(engine(), "se01");
}

}  // namespace tamago
