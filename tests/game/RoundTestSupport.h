// A round rig for the controller tests: the manager object from its prefab, a fake ads SDK whose
// video the test loads and plays out, every object of the round at its path with stand-in animators
// (parameters only, so the triggers the round sets stay visible), and an arm and an egg whose flags
// the test writes frame by frame. The pointer and the app's pause come from a platform the test feeds.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Kinds.h"
#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioDevice.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/world/SpriteRenderer.h"
#include "game/ads/AdsManager.h"
#include "game/continue/RewardVideoScript.h"
#include "game/progress/GameDataManager.h"
#include "game/round/GameMainController.h"
#include "game/round/GameMainScene.h"  // generated from tools/scenes/game_main.py
#include "game/round/RoundActors.h"
#include "game/round/RoundPause.h"
#include "game/shell/GameManager.h"
#include "game/shell/SceneChangeManager.h"
#include "lib/core/QabLib_Audio.h"
#include "platform/ads/AdsSdk.h"
#include "tests/common/TempDir.h"
#include "tests/game/FedPlatform.h"

namespace tamago::roundtest {

namespace gm = scene::game_main;  // the round scene's paths and animator parameters

using test::FedPlatform;  // a 540 × 960 screen unless the test sets another

// Views that only remember whether they are shown; a video that the test loads and plays out.
struct FakeAds : AdsSdk {
    // Loading does nothing and IsLoaded is true from the start, so a view can be shown without any
    // load event from the test.
    struct View : AdBannerView {
        bool visible = false;
        void LoadAd(const AdRequest&) override {}
        void Show() override { visible = true; }
        void Hide() override { visible = false; }
        void Destroy() override {}
        bool IsVisible() const override { return visible; }
        bool IsLoaded() const override { return true; }
    };
    // IsLoaded stays false, so a caller that asks before showing gets no interstitial in these
    // tests.
    struct Inter : AdInterstitial {
        void LoadAd(const AdRequest&) override {}
        bool IsLoaded() const override { return false; }
        void Show() override {}
        void Destroy() override {}
    };
    struct Video : AdRewardedVideo {
        bool loaded = false;
        int shows = 0;
        void LoadAd(const AdRequest&, const std::string&) override {}
        bool IsLoaded() const override { return loaded; }
        // Showing uses the loaded video up, so a second offer needs `loaded` set again. No event
        // is raised here: the video counts as playing until the test calls finishVideo. `shows`
        // lets a test see that it was started.
        void Show() override {
            loaded = false;
            ++shows;
        }
    } video;
    // Shared with the code that asked for the views, so a test can still read a view after that
    // code has let go of it.
    std::vector<std::shared_ptr<View>> rectangles, banners;

    // Sorts the views by size, because the tests ask about the rectangle apart from the other
    // banners.
    std::shared_ptr<AdBannerView> CreateBannerView(const std::string&, AdSize size, AdPosition) override {
        auto v = std::make_shared<View>();
        (size == AdSize::MediumRectangle ? rectangles : banners).push_back(v);
        return v;
    }
    std::shared_ptr<AdInterstitial> CreateInterstitial(const std::string&) override {
        return std::make_shared<Inter>();
    }
    AdRewardedVideo& RewardBasedVideo() override { return video; }

    // Looks at the rectangle created last, and is false while none has been created.
    bool rectangleShown() const { return !rectangles.empty() && rectangles.back()->visible; }
    // The viewer watches to the end (reward) or closes early.
    void finishVideo(bool rewarded) {
        // The reward comes before the close, so a handler of the close can already know whether it
        // was earned. Closing early raises the close alone.
        if (rewarded) video.OnAdRewarded.raise(AdReward{});
        video.OnAdClosed.raise();
    }
};

// The engine holds pointers to the platform and the ads, which are declared before it and so are
// destroyed after it. The raw pointers below belong to the engine's scene: they are filled by
// build() and end with the engine. Those of objects that the options leave out stay null.
struct RoundRig {
    test::TempDir data;
    FedPlatform platform;
    FakeAds ads;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<RecordingAudioDevice> sound;
    std::unique_ptr<AudioSystem> audio;
    std::vector<std::shared_ptr<Sprite>> sprites;  // every face made here, named "<character>/<list>/<n>"

    // Shares its name with the namespace alias `gm`. Before `::` the compiler looks up only
    // namespaces, types and templates, so gm::GameMain is still the path table while gm-> is the
    // controller.
    GameMainController* gm = nullptr;
    OkanUdeScript* arm = nullptr;
    TamagoScript* egg = nullptr;
    RewardVideoScript* window = nullptr;
    ButtonStop* stop = nullptr;
    SceneObject* startCanvas = nullptr;
    SceneObject* pauseCanvas = nullptr;

    struct Options {
        uint64_t seed = 7;
        bool startCanvas = false;
        bool videoLoaded = false;
        const char* skip = nullptr;  // a path of the table left out of the scene
    };

    explicit RoundRig(Options o) { build(o); }
    RoundRig() : RoundRig(Options{}) {}
    ~RoundRig() {
        audio.reset();  // it leaves the engine it was installed in
        engine.reset();
        // These two are static and outlive the rig; a test that ends paused would otherwise hand
        // its pause to the next test in the process.
        GameMainController::rewardFinish = true;
        ButtonStop::isPaused = false;
    }

    // Makes a controller with a single state and no transitions, so no transition can use up a
    // trigger, and it stays set until took() clears it. The clip has no tracks and moves nothing.
    static std::shared_ptr<AnimatorController> params(Engine& e, const std::string& list) {
        std::string error;
        auto c = parseAnimatorController(
            e, Json::parse(R"({"parameters": )" + list + R"(, "states": [{"name": "S", "clip": "c"}],
                           "clips": {"c": {"length": 1, "loop": true, "tracks": []}}})"),
            "rig.json", error);
        // Not an ASSERT, which can't be used in a function that returns a value; a parse error is
        // recorded and a null controller returned.
        EXPECT_TRUE(c) << error;
        return c;
    }
    // Writes the parameter list as JSON: for A and B it gives two objects of type trigger, with a
    // comma between them. The text is longer than its opening bracket from the second name on, and
    // that decides where a comma goes. An empty list gives [].
    static std::string triggers(std::initializer_list<const char*> names) {
        std::string s = "[";
        for (const char* n : names)
            s += std::string(s.size() > 1 ? "," : "") + R"({"name": ")" + n + R"(", "type": "trigger"})";
        return s + "]";
    }
    Animator& animate(SceneObject& o, const std::string& list) {
        auto& a = o.add<Animator>();
        a.controller = params(*engine, list);
        return a;
    }
    // The sprite has no image, so a test can tell the faces apart by name alone. The list shares
    // ownership and keeps each sprite alive as long as the rig.
    std::shared_ptr<Sprite> sprite(const std::string& name) {
        auto s = std::make_shared<Sprite>();
        s->name = name;
        sprites.push_back(s);
        return s;
    }

    void build(const Options& o) {
        // Both calls come before the new engine is made, since static state such as the current
        // scene name lives on from one rig to the next.
        GameDataManager::BeginNewRun();
        SceneChangeManager::BeginNewRun();
        // The second directory is the rig's own temporary one, so tests don't share stored data.
        EngineConfig config{TAMAGO_RESOURCES_DIR, data.path()};
        config.seed = o.seed;
        config.seeded = true;
        engine = std::make_unique<Engine>(config, &platform);
        engine->random().seed(o.seed);
        // The kinds, the audio and the ads service are in place before the prefab creates the
        // manager object, whose components may need them from the start.
        registerAllKinds(engine->registry());
        sound = std::make_unique<RecordingAudioDevice>(*engine);
        audio = installAudio(*engine, sound.get());
        engine->setService<AdsSdk>(&ads);
        ads.video.loaded = o.videoLoaded;
        EXPECT_TRUE(engine->instantiatePrefab("ManagerObject")) << engine->lastError();

        // Creates the object at a full path under its existing parent: for
        // GameMain/TamagoAll/Tamago it finds GameMain/TamagoAll and adds Tamago to it. Parents
        // must therefore be made first. The result is null for the skipped path and also where the
        // parent is missing, so skipping one object leaves out everything below it that is made
        // here; callers check the result before adding components.
        auto make = [&](const std::string& path) -> SceneObject* {
            if (o.skip && path == o.skip) return nullptr;
            const auto slash = path.rfind('/');
            SceneObject* parent = slash == std::string::npos ? nullptr : engine->find(path.substr(0, slash));
            if (slash != std::string::npos && !parent) return nullptr;
            return &engine->createObject(slash == std::string::npos ? path : path.substr(slash + 1), parent);
        };
        if (auto* cam = make(gm::Main_Camera::path)) cam->add<CameraShake>();
        if (auto* heal = make(gm::ParticleKiraKira::path)) {
            heal->add<ParticleSystem>().playOnAwake = false;
            heal->add<AudioSource>().playOnAwake = false;
        }
        // Used without a null check, unlike the objects below, so GameMain must not be the skipped
        // path.
        SceneObject* main = make(gm::GameMain::path);
        gm = &main->add<GameMainController>();
        make(gm::GameMain::FryPan::path);
        if (auto* push = make(gm::GameMain::FryPan::ButtonFrypanPush::path))
            animate(*push, triggers({gm::TapNowFryPanTrigger}));
        if (auto* all = make(gm::GameMain::TamagoAll::path))
            animate(*all, triggers({gm::TamagoAllSindouTrigger, gm::TamagoAllGameEndTrigger}));
        if (auto* t = make(gm::GameMain::TamagoAll::Tamago::path)) {
            egg = &t->add<TamagoScript>();
            animate(*t, triggers({gm::TapNowTamagoTrigger, gm::TapReleaseTamagoTrigger}));
            t->add<AudioSource>().playOnAwake = false;
        }
        if (auto* n = make(gm::GameMain::TamagoAll::Tamago::TamagoNormal::path)) {
            n->add<SpriteRenderer>();
            auto& faces = n->add<TamagoNormalScript>();
            // Two characters with six normal faces each, here, and four fun faces each, further
            // down. The last normal face is named 1/normal/5.
            for (int c = 0; c < 2; ++c) {
                faces.tamagoSpriteManager.emplace_back();
                for (int i = 0; i < 6; ++i)
                    faces.tamagoSpriteManager.back().tamagoNormalSprite.push_back(
                        sprite(std::to_string(c) + "/normal/" + std::to_string(i)));
            }
        }
        make(gm::GameMain::TamagoAll::Tamago::TamagoMiddle::path);
        if (auto* b = make(gm::GameMain::TamagoAll::Tamago::TamagoBig::path)) {
            b->add<SpriteRenderer>();
            auto& faces = b->add<TamagoBigScript>();
            for (int c = 0; c < 2; ++c) {
                faces.tamagoSpriteManager.emplace_back();
                for (int i = 0; i < 4; ++i)
                    faces.tamagoSpriteManager.back().tamagoFunSprite.push_back(
                        sprite(std::to_string(c) + "/fun/" + std::to_string(i)));
            }
        }
        if (auto* g = make(gm::GameMain::TamagoAll::Tamago::EffectTamagoGuard::path)) g->setActive(false);
        if (auto* k = make(gm::GameMain::TamagoAll::Kara::path)) {
            k->add<SpriteRenderer>();
            animate(*k, R"([{"name": "KaraHibiState", "type": "int"}])");
        }
        if (auto* body = make(gm::GameMain::Okan::path))
            animate(*body, triggers({gm::OkanSuperChangeTrigger, gm::OkanSuperChangeSecondTrigger,
                                     gm::OkanSuperLastAttackSecondTrigger, gm::OkanSuperChangeReverseTrigger,
                                     gm::OkanGameEndTrigger}));
        make(gm::GameMain::Okan::OkanUdeAnimeONOFF::path);
        // The four triggers are the ones decide() in the schedule tests looks for, one for each
        // kind of strike.
        if (auto* a = make(gm::GameMain::Okan::OkanUdeAnimeONOFF::OkanUdeAnime::path)) {
            arm = &a->add<OkanUdeScript>();
            animate(*a, triggers({gm::OkanAttackTrigger, gm::OkanAttackTameTrigger,
                                  gm::OkanAttackFirstTameTrigger, gm::OkanAttackSlowTrigger}));
        }
        make(gm::GameMain::Okan::SuperOkan::path);
        if (auto* son = make(gm::GameMain::Okan::SuperOkan::MusukoSakebi::path))
            animate(*son, triggers({gm::MusukoSakebiTrigger}));
        for (const char* face : {gm::GameMain::Okan::OkanKao::path, gm::GameMain::Okan::OkanKao2::path,
                                 gm::GameMain::Okan::OkanKao3::path})
            make(face);
        // find() is used because the loop above keeps no pointers.
        gm->goOkanKao = Ref<SceneObject>(engine->find(gm::GameMain::Okan::OkanKao::path));
        gm->goOkanKao2 = Ref<SceneObject>(engine->find(gm::GameMain::Okan::OkanKao2::path));
        gm->goOkanKao3 = Ref<SceneObject>(engine->find(gm::GameMain::Okan::OkanKao3::path));
        for (int i = 0; i < 3; ++i) {
            auto& r = engine->createObject("Aura" + std::to_string(i), main).add<SpriteRenderer>();
            // Half transparent, so a test can see that a mood's tint keeps the aura's own alpha.
            r.color = {1, 1, 1, 0.5f};
            gm->auraImage[i] = Ref<SpriteRenderer>(&r);
        }
        make(gm::Canvas::path);
        make(gm::Canvas::Panel::path);
        if (auto* score = make(gm::Canvas::Panel::ScoreText::path)) score->add<UIText>();
        if (auto* b = make(gm::Canvas::Panel::ButtonStop::path)) {
            stop = &b->add<ButtonStop>();
            // The pause canvas is made together with the button, so skipping the button leaves
            // both pointers null. It starts hidden, as in a round that isn't paused.
            pauseCanvas = &engine->createObject(gm::CanvasStop::path);
            pauseCanvas->setActive(false);
            stop->goCanvasStop = Ref<SceneObject>(pauseCanvas);
        }
        // Without this canvas the round is played from the start: the schedule tests see the
        // strike timer run with no tap to begin it.
        if (o.startCanvas) {
            startCanvas = &engine->createObject(gm::GameStartCanvas::path);
            startCanvas->add<Canvas>();
            animate(*startCanvas, R"([{"name": "On", "type": "int"}])");
            gm->goGameStartCanvas = Ref<SceneObject>(startCanvas);
        }
        // The continue window and its parts are created directly and not through make(), so `skip`
        // can't leave them out.
        SceneObject& rc = engine->createObject(gm::RewardCanvas::path);
        rc.add<Canvas>();
        rc.add<CanvasGroup>();
        rc.add<GraphicRaycaster>();
        window = &rc.add<RewardVideoScript>();
        SceneObject& god = engine->createObject("God", &rc);
        // Starts 800 units up, out of the resting place, so that a test can follow the position as
        // the god moves.
        god.rect().anchoredPosition = {0, 800};
        animate(god, R"([{"name": "AnimationChange", "type": "bool"}])");
        SceneObject& question = engine->createObject("Window", &rc);
        SceneObject& white = engine->createObject("White", &rc);
        SceneObject& black = engine->createObject("Black", &rc);
        black.add<UIImage>();
        SceneObject& fallRoot = engine->createObject("FallRoot", &rc);
        fallRoot.rect();
        SceneObject& fall = engine->createObject("FallTamago", &fallRoot);
        fall.rect();
        auto& f = fall.add<FallTamagoScript>();
        f.gravity = 2;
        f.speed = 1;
        animate(fall, triggers({gm::Fall}));
        // The script reaches its parts through these references, not by path, which is why the
        // parts can have plain names.
        window->god = Ref<SceneObject>(&god);
        window->window = Ref<SceneObject>(&question);
        window->white = Ref<SceneObject>(&white);
        window->black = Ref<SceneObject>(&black);
        window->tamago = Ref<SceneObject>(&fall);
        gm->rewardVideoScript = Ref<RewardVideoScript>(window);
        // The first frame runs after all objects and references are set, so whatever the
        // components look up in it is there. A test therefore begins with a round that is one
        // frame old.
        engine->runFrame();  // set-up
    }

    // --- driving
    void frame() { engine->runFrame(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->runFrame();
    }
    // A press at logical (x, y) of the 1138-unit screen, y from the top, in the next frame.
    void tapAt(float x, float y) {
        // One scale, taken from the height, serves both axes, and y is flipped because the
        // platform counts from the bottom. On the 960-pixel screen it is 960 / 1138, about 0.844,
        // so the point (320, 700) becomes about (270, 369.5). Press and release are queued
        // together and arrive in the same frame.
        const float s = platform.height / GameMainController::kLogicalHeight;
        platform.input.push_back({InputEvent::Type::PointerDown, {x * s, platform.height - y * s}});
        platform.input.push_back({InputEvent::Type::PointerUp, {x * s, platform.height - y * s}});
    }
    void tap() { tapAt(320, 700); }
    // Only queues the event; the round reacts in the next frame, so a test has to run one before
    // checking.
    void background() { platform.app.push_back(AppEvent::Pause); }

    Animator* animator(const char* path) const {
        SceneObject* o = engine->find(path);
        return o ? o->get<Animator>() : nullptr;
    }
    // Whether `name` is set on the animator at `path`; clears it so the next check sees only new ones.
    bool took(const char* path, const char* name) const {
        // A missing object or animator gives false as well, just like a trigger that isn't set.
        Animator* a = animator(path);
        if (!a || !a->isTriggerSet(name)) return false;
        a->resetTrigger(name);
        return true;
    }
    // Effects started since the last call, by clip name.
    std::vector<std::string> soundsPlayed() {
        if (auto* player = QabLib_Audio::Instance(*engine)) player->StopAllSE();  // free every channel
        std::vector<std::string> out;
        for (const auto& e : sound->plays()) out.push_back(e.clip);
        sound->clear();
        if (auto* player = QabLib_Audio::Instance(*engine)) player->StopAllSE();
        return out;
    }
    // One strike: the arm's flag is up for `contact` frames, then down.
    void strike(int contact = 3) {
        arm->OkanAttackFlag = true;
        frames(contact);
        arm->OkanAttackFlag = false;
        frame();
    }
    // Keeps the scheduler from launching strikes while a test drives the arm itself.
    void holdScheduler() { gm->nextAttackTime = 1e9; }
};

}  // namespace tamago::roundtest
