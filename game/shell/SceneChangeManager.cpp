// Scene changes with a fade: out to the colour, the load, and back, stepped on scaled time.
#include "game/shell/SceneChangeManager.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/SceneLoader.h"
#include "engine/gui/Gui.h"
#include "engine/ui/Button.h"
#include "game/shell/GameManager.h"

namespace tamago {

void SceneChangeManager::BeginNewRun() {
    m_sceneName.clear();
    fadeAlpha = 0;
    fadeState = kIdle;
    fadeNowTimer = 0;
    fadeTime = 1;
    fadeColor = {0, 0, 0, 1};
    fallbackScene.clear();
    failedInARow = 0;
}

// Paints the cover right after the immediate-mode pass, before the platform's overlays (ad views),
// which lie above the game as they do on a phone.
class SceneChangeManager::CoverPass : public DrawPass {
  public:
    explicit CoverPass(SceneChangeManager& owner) : owner_(owner) {}
    int order() const override { return draw_order::kImmediate + 1; }
    void draw(Engine&, RenderDevice* device) override {
        if (device) owner_.drawCover(*device);
    }

  private:
    SceneChangeManager& owner_;
};

SceneChangeManager::SceneChangeManager() = default;
SceneChangeManager::SceneChangeManager(const SceneChangeManager& o)
    : SingletonComponent<SceneChangeManager>(o) {}
SceneChangeManager::~SceneChangeManager() = default;

void SceneChangeManager::awakeInstance() {
    measureScreen();
    coverPass_ = std::make_unique<CoverPass>(*this);
    engine().addDrawPass(coverPass_.get());
}

void SceneChangeManager::onDestroy() {
    if (coverPass_) engine().removeDrawPass(coverPass_.get());
    coverPass_.reset();
}

void SceneChangeManager::measureScreen() {
    measuredWidth_ = engine().screenWidth();
    measuredHeight_ = engine().screenHeight();
    m_screenRect = {-100, -100, float(measuredWidth_) + 200, float(measuredHeight_) + 200};
}

void SceneChangeManager::changeScene(const std::string& _sceneName, float _time) {
    changeScene(_sceneName, _time, Color{0, 0, 0, 1});
}

void SceneChangeManager::changeScene(const std::string& _sceneName, float _time, Color _fadecolor) {
    DisenableUiAll();
    fadeColor = _fadecolor;
    m_sceneName = _sceneName;
    fadeTime = _time >= 0 ? _time : 0.5f;  // NaN fails the comparison too
    fadeNowTimer = 0;
    fadeState = kFadingOut;
    fadeAlpha = 0;
    failedInARow = 0;
    setEnabled(true);
}

void SceneChangeManager::onSceneLoadFailed(const std::string& scene, const std::string&) {
    if (Instance(engine()) != this) return;
    ++failedInARow;
    const std::string running = engine().sceneName();
    if (failedInARow == 1 && scene != "game_title")
        fallbackScene = "game_title";
    else if (failedInARow <= 2 && !running.empty())
        fallbackScene = running;  // loaded once, so it loads again: its screen starts afresh
    else {
        // Nothing loads: the running scene stays, uncovered and running.
        fadeState = kIdle;
        fadeAlpha = 0;
        engine().time().setTimeScale(1);
        return;
    }
    // The cover stays up and the next frame loads the fallback; a scene left slowed or paused (the
    // round's end, its pause) does not hold the fade back.
    engine().time().setTimeScale(1);
    m_sceneName = fallbackScene;
    fadeState = kLoading;
    fadeAlpha = 1;
    fadeNowTimer = 0;
    if (fadeTime <= 0) fadeTime = 0.5f;
    setEnabled(true);
}

void SceneChangeManager::DisenableUiAll() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    for (const Ref<SceneObject>& entry : gm->GetGameUiObjectList()) {
        SceneObject* o = entry.get();
        if (!o) continue;
        if (auto* start = o->get<OffDuringSceneChange>()) start->setEnabled(false);
        if (auto* button = o->get<Button>()) button->setEnabled(false);
    }
    gm->ClearUiObjectList();
}

namespace {

// Sixty float steps of 1/60 s fall a rounding error short of one second; a phase ends in the frame
// that reaches its time, not one frame later.
constexpr float kTimeTolerance = 1e-5f;

// The scene file of a name; a name with a folder ("Scene/game_result") that has no file of its own
// resolves to the scene of its last part.
std::string resolveScene(Engine& engine, const std::string& name) {
    if (engine.resources().locate(SceneLoader::sceneFile(name))) return name;
    const auto slash = name.rfind('/');
    if (slash == std::string::npos) return name;
    return name.substr(slash + 1);
}

}  // namespace

void SceneChangeManager::update() {
    const float dt = engine().time().deltaTime();
    if (fadeState <= kIdle) return;
    if (fadeState == kFadingOut) {
        fadeAlpha = lerp(0, 1, std::clamp(fadeTime > 0 ? fadeNowTimer / fadeTime : 1.0f, 0.0f, 1.0f));
        fadeNowTimer += dt;
        if (fadeNowTimer + kTimeTolerance >= fadeTime) {
            fadeAlpha = 1;
            fadeState = kLoading;
        }
    }
    // Behind the cover, the next scene waits for pictures a page still fetches after the title.
    if (fadeState == kLoading && picturesOnTheirWay()) return;
    if (fadeState == kLoading) {
        engine().loadScene(resolveScene(engine(), m_sceneName));
        fadeState = kFadingIn;
        fadeNowTimer = 0;
    }
    if (fadeState == kFadingIn) {
        fadeAlpha = lerp(1, 0, std::clamp(fadeTime > 0 ? fadeNowTimer / fadeTime : 1.0f, 0.0f, 1.0f));
        fadeNowTimer += dt;
        if (fadeNowTimer + kTimeTolerance >= fadeTime) {
            fadeState = kIdle;
            fadeAlpha = 0;
            setEnabled(false);
        }
    }
}

void SceneChangeManager::onGui() {
    if (fadeAlpha <= 0) return;
    // A window may change size after start-up; the cover follows it.
    if (engine().screenWidth() != measuredWidth_ || engine().screenHeight() != measuredHeight_)
        measureScreen();
    coverColor_ = fadeColor;
    coverColor_.a = fadeAlpha;
    coverThisFrame_ = true;
}

void SceneChangeManager::drawCover(RenderDevice& device) {
    if (!coverThisFrame_) return;
    coverThisFrame_ = false;
    // Screen pixels to the device's (a high-density window has more of them).
    const float sx = measuredWidth_ > 0 ? float(device.width()) / measuredWidth_ : 1;
    const float sy = measuredHeight_ > 0 ? float(device.height()) / measuredHeight_ : 1;
    const RectF r{m_screenRect.x * sx, m_screenRect.y * sy, m_screenRect.w * sx, m_screenRect.h * sy};
    const Vertex v[4] = {{{r.x, r.y}, coverColor_, {0, 0}},
                         {{r.x + r.w, r.y}, coverColor_, {1, 0}},
                         {{r.x + r.w, r.y + r.h}, coverColor_, {1, 1}},
                         {{r.x, r.y + r.h}, coverColor_, {0, 1}}};
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    device.setClip(std::nullopt);
    device.drawTriangles(nullptr, v, indices);
}

void SceneChangeButtonScript::start() {
    if (GameManager* gm = GameManager::Instance()) gm->AddUiObjectList(object());
}

void SceneChangeButtonScript::OnClickButton() {
    SceneChangeManager* scm = SceneChangeManager::Instance();
    if (!scm || scm->isFade()) return;
    scm->changeScene(nextSecneName, -1);
}

}  // namespace tamago
