// Every change of scene passes through here: the registered buttons are switched off, the screen fades
// to a colour, the next scene loads and the screen fades back. The state is class-wide so the fade-in
// carries on after the load; the serving instance lives on the long-lived manager object and switches
// itself off while idle.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Render.h"
#include "engine/SingletonComponent.h"

namespace tamago {

// A component on a registered UI object that a scene change switches off beside the object's button
// (the title's start button), so a second tap during the fade does nothing.
class OffDuringSceneChange : public Component {};

class SceneChangeManager : public SingletonComponent<SceneChangeManager> {
  public:
    enum FadeState : int32_t { kIdle = 0, kFadingOut = 1, kLoading = 2, kFadingIn = 3 };

    // Length of each fade phase in seconds, and the cover's colour (set by every change).
    static inline float fadeTime = 1;
    static inline Color fadeColor{0, 0, 0, 1};

    // A scene change is in progress.
    bool isFade() const { return fadeState > kIdle; }
    // A negative or not-a-number time means the default half second.
    void changeScene(const std::string& _sceneName, float _time);
    void changeScene(const std::string& _sceneName, float _time, Color _fadecolor);

    SceneChangeManager();
    // A copy takes the enabled flag only; the class-wide fade state is shared anyway.
    SceneChangeManager(const SceneChangeManager& o);
    ~SceneChangeManager() override;

    void update() override;
    // Takes the cover into this frame's drawing; it is painted after every other immediate-mode
    // drawing, so it lies over everything the game draws.
    void onGui() override;
    void onDestroy() override;
    // A scene that cannot load never leaves the game on the screen it was leaving: the change goes on
    // to the title instead, or back to the scene that loaded last when the title is what failed.
    void onSceneLoadFailed(const std::string& scene, const std::string& error) override;
    // Where the last failed change went instead ("" before any failed).
    static const std::string& FallbackScene() { return fallbackScene; }

    // Read by tests and the scene dump.
    static int32_t FadeState() { return fadeState; }
    static float FadeAlpha() { return fadeAlpha; }
    static float FadeNowTimer() { return fadeNowTimer; }
    static const std::string& SceneName() { return m_sceneName; }
    RectF screenRect() const { return m_screenRect; }

    // Forgets the class-wide state, for a tool or test that runs a fresh engine.
    static void BeginNewRun();

  protected:
    void awakeInstance() override;

  private:
    void DisenableUiAll();
    // The cover reaches 100 pixels beyond every edge of the screen.
    void measureScreen();

    static inline std::string m_sceneName;
    static inline float fadeAlpha = 0;
    static inline int32_t fadeState = kIdle;
    static inline float fadeNowTimer = 0;
    static inline std::string fallbackScene;
    static inline int failedInARow = 0;  // a fallback that fails too is tried once more, then given up

    class CoverPass;
    void drawCover(RenderDevice& device);

    RectF m_screenRect;
    int measuredWidth_ = 0, measuredHeight_ = 0;
    std::unique_ptr<CoverPass> coverPass_;
    bool coverThisFrame_ = false;
    Color coverColor_;
};

// A button that leads to another scene.
class SceneChangeButtonScript : public Component {
  public:
    std::string nextSecneName;

    void start() override;
    void OnClickButton();
};

}  // namespace tamago
