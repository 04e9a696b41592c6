// The engine: loaded scenes, the frame loop and the services every component reaches through it.
//
// One frame, always in this order:
//  1. platform events (input, app pause/resume)      7. animation pass (registered systems)
//  2. clocks advance                                 8. lateUpdate
//  3. awake (at creation) / start (before 1st step)  9. drawing: world, canvases, onGui, overlays
//  4. fixed steps every 0.02 s of scaled time       10. routines waiting for the end of the frame
//  5. update                                        11. removals, then a requested scene load
//  6. routines waiting on time resume               12. present
//
// Every frame advances the clocks by 1 / target frame rate seconds, in a window as headless: a window
// or a browser tab runs the frames its clock says are due (runDueFrames) and draws and presents only
// the last of them, so the simulation keeps its fixed step whatever the display's rate.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/Component.h"
#include "engine/Graphics.h"
#include "engine/Input.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Render.h"
#include "engine/Resources.h"
#include "engine/SceneObject.h"
#include "engine/System.h"
#include "engine/Time.h"
#include "engine/internal/Assets.h"
#include "engine/internal/Trace.h"

namespace tamago {

// Kinds and their fields: KindInfo.h for lookups, Registry.h to register kinds.
class Registry;

// Where an engine-level system (animation, audio, particles, UI input) plugs into the frame.
class EngineSystem {
  public:
    virtual ~EngineSystem() = default;
    virtual void beforeUpdate(Engine&) {}      // after start, before fixed steps (UI input dispatch)
    virtual void fixedStep(Engine&) {}         // once per fixed step, after the components' fixedUpdate
    virtual void animate(Engine&) {}           // step 7
    virtual void afterFrame(Engine&) {}        // after drawing and end-of-frame routines
    virtual void onAppPause(Engine&, bool) {}  // app went to the background / came back
};

struct EngineConfig {
    std::filesystem::path resourceRoot;
    std::filesystem::path dataDir;
    SystemLanguage language = SystemLanguage::Other;
    uint64_t seed = 0;
    bool seeded = false;
};

class Engine {
  public:
    Engine(EngineConfig config, Platform* platform);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- services
    Time& time() { return time_; }
    Input& input() { return input_; }
    Random& random() { return random_; }
    Prefs& prefs() { return prefs_; }
    Trace& trace() { return trace_; }
    Resources& resources() { return resources_; }
    Assets& assets() { return assets_; }
    Graphics& graphics() { return graphics_; }
    Registry& registry() { return *registry_; }
    Platform* platform() { return platform_; }
    const EngineConfig& config() const { return config_; }
    SystemLanguage language() const { return config_.language; }
    const std::filesystem::path& dataDir() const { return config_.dataDir; }

    int screenWidth() const;
    int screenHeight() const;
    RectF safeArea() const;
    int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps > 0 ? fps : 60; }
    bool openUrl(const std::string& url);
    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // --- scenes
    // Loads `scenes/<name>.json` at the end of the current frame (step 11).
    void loadScene(std::string name);
    // Loads a scene now, outside any frame (the first scene, tests). Answers the error, or "".
    std::string loadSceneNow(const std::string& name);
    const std::string& sceneName() const { return sceneName_; }
    const std::string& lastError() const { return lastError_; }
    // A piece of content that cannot be drawn or played (a damaged sound, picture or font) is said
    // once a run on stderr, "tamago: <line>", and the game goes on without it. Answers whether this
    // call said it; contentProblems() lists what was said.
    bool tellContentProblem(const std::string& line);
    const std::vector<std::string>& contentProblems() const { return contentProblems_; }

    // --- objects
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    // A copy of `original` with its children and components, placed under `parent` (or at the root).
    SceneObject& instantiate(const SceneObject& original, SceneObject* parent = nullptr);
    // Instantiates `prefabs/<name>.json`; answers none and sets lastError() when it fails to load.
    SceneObject* instantiatePrefab(const std::string& name, SceneObject* parent = nullptr);
    // Removal takes effect at the end of the frame; the target gets no further callbacks from now on.
    void destroy(SceneObject& object);
    void destroy(Component& component);
    void keepAcrossScenes(SceneObject& object);

    const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
    // "GameMain/FryPan/ButtonFrypanPush": the first root of that name, then children by name.
    SceneObject* find(std::string_view path) const;
    // The first enabled component of type T on an active object, in hierarchy order.
    template <class T>
    T* findFirst() const {
        for (const KindEntry& e : *kindList<T>())
            if (e.component->isActiveAndEnabled()) return e.template as<T>();
        return nullptr;
    }
    template <class T>
    std::vector<T*> findAll(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const KindEntry& e : *kindList<T>())
            if (!e.component->removed() && (includeInactive || e.component->isActiveAndEnabled()))
                out.push_back(e.template as<T>());
        return out;
    }
    // Every component that is a T, in hierarchy order, active or not, removed ones included until
    // the end of the frame: kept by the engine as the scene's tree changes (a component added, an
    // object attached, moved or deleted), so a frame's passes walk what they draw or update and not
    // the whole scene. The list answered stays valid while the caller holds it.
    struct KindEntry {
        Component* component;
        void* object;  // the component as the kind's type
        template <class T>
        T* as() const {
            return static_cast<T*>(object);
        }
    };
    using KindList = std::vector<KindEntry>;
    template <class T>
    std::shared_ptr<const KindList> kindList() const {
        return kindList(kind_detail::typeSlot<T>(),
                        [](Component& c) -> void* { return static_cast<void*>(c.as<T>()); });
    }
    void forEachComponent(const std::function<void(Component&)>& fn) const;

    // --- systems and drawing
    void addSystem(EngineSystem* system) { systems_.push_back(system); }
    void removeSystem(EngineSystem* system);
    void addDrawPass(DrawPass* pass);
    void removeDrawPass(DrawPass* pass);
    // Named services of later layers (the audio mixer, the UI event system): one per type.
    template <class T>
    void setService(T* service) {
        services_[typeid(T)] = service;
    }
    template <class T>
    T* service() const {
        auto it = services_.find(typeid(T));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second);
    }

    // --- routines
    RoutineHandle startRoutine(Component& owner, Routine routine);
    void stopRoutine(RoutineHandle handle);
    void stopRoutinesOf(const Component& owner);
    size_t runningRoutines() const { return routines_.size(); }

    // --- the frame
    // One whole frame (steps 1-12), drawn and presented.
    void runFrame();
    // For paced hosts, once per display refresh with the platform clock's reading: runs the frames due
    // by then (FrameClock; at most `limit` when it is above 0) and presents the last of them.
    // Answers how many ran; none means the host should wait until nextFrameDue().
    int runDueFrames(double now, uint64_t limit = 0);
    double nextFrameDue() const { return frameClock_.nextDue(); }
    // Runs frames until quit, or until `maxFrames` frames when it is above 0: at once on an unpaced
    // platform, on the platform's clock on a paced one.
    void run(uint64_t maxFrames = 0);
    uint64_t frame() const { return time_.frameCount(); }

  private:
    friend class SceneObject;

    // Called by SceneObject when a component is added, objects become active or the tree changes.
    void componentAdded(Component& c);
    void objectsActivated(const std::vector<SceneObject*>& objects);
    // The tree changed (kind lists and the frame order are stale) or only activation did (the order).
    void hierarchyChanged() {
        orderDirty_ = true;
        ++structureEpoch_;
    }
    void activationChanged() { orderDirty_ = true; }
    std::shared_ptr<const KindList> kindList(int slot, void* (*cast)(Component&)) const;
    void attachRoot(std::unique_ptr<SceneObject> obj);
    std::unique_ptr<SceneObject> detachRoot(SceneObject& obj);

    struct RoutineEntry {
        uint64_t id;
        Routine::Handle handle;
        Ref<Component> owner;
        uint64_t armedFrame;  // frame in which it last suspended; its wait counts from the next frame
        bool stopRequested = false;
    };

    void awake(Component& c);
    // Places a detached tree under `parent` (or at the root) and awakes what became active.
    SceneObject& attach(std::unique_ptr<SceneObject> obj, SceneObject* parent);
    void attachRoots(std::vector<std::unique_ptr<SceneObject>> roots);
    std::shared_ptr<const std::vector<Component*>> order();
    // The same list by reference: one replaced this frame is kept until the frame's end, so the
    // frame's walks hold no snapshot of their own (a holder to destroy around every call they make).
    const std::vector<Component*>& frameOrder();
    template <class Fn>
    void eachStarted(Fn&& fn);
    void resumeRoutines(bool endOfFrame);
    bool step(size_t index);
    void arm(RoutineEntry& e);
    void compactRoutines();
    void stopEntry(RoutineEntry& e);
    void flushRemovals();
    void markRemoved(SceneObject& o);
    void switchScene(bool report);
    void appPause(bool paused);
    // Steps 1-11 of a frame; step 9 is drawFrame, given no device when the frame will not be seen.
    void simulateFrame(bool draw);
    void drawFrame(RenderDevice* device);

    EngineConfig config_;
    Platform* platform_;
    Time time_;
    Input input_;
    Random random_;
    Prefs prefs_;
    Trace trace_;
    Resources resources_;
    std::unique_ptr<Registry> registry_;
    Assets assets_;
    Graphics graphics_;

    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::shared_ptr<const std::vector<Component*>> order_;
    std::vector<std::shared_ptr<const std::vector<Component*>>> retiredOrders_;  // until the frame's end
    bool orderDirty_ = true;
    uint64_t structureEpoch_ = 1;
    struct KindSlot {
        void* (*cast)(Component&) = nullptr;
        std::shared_ptr<const KindList> list;
        uint64_t epoch = 0;
    };
    mutable std::vector<KindSlot> kindSlots_;  // by type slot
    std::vector<SceneObject*> pendingObjects_;
    std::vector<Component*> pendingComponents_;
    std::vector<RoutineEntry> routines_;
    uint64_t nextRoutineId_ = 1;
    Component* awaking_ = nullptr;   // the component whose awake is running
    std::vector<uint64_t> running_;  // routines being resumed, innermost last
    bool resuming_ = false;
    std::vector<EngineSystem*> systems_;
    std::vector<DrawPass*> drawPasses_;
    std::unordered_map<std::type_index, void*> services_;

    std::string sceneName_;
    std::string pendingScene_;
    bool scenePending_ = false;
    std::string lastError_;
    std::vector<std::string> contentProblems_;
    int targetFrameRate_ = 60;
    FrameClock frameClock_;
    bool quitRequested_ = false;
    std::vector<InputEvent> inputEvents_;
    std::vector<AppEvent> appEvents_;
};

}  // namespace tamago
