// The backend seam: everything the program needs from what it runs on (a desktop window, the headless
// runner, a browser page, a phone), in this one header. A backend fills the class and the free
// functions below; the program (app/main.cpp) sees nothing else of it. The desktop's are in
// platform/desktop (on platform/sdl), the page's in platform/web, and the smallest that runs the game
// in platform/dummy: a new backend starts from that one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/InputScript.h"
#include "engine/Math.h"
#include "engine/Platform.h"
#include "platform/backend/SaveTransfer.h"
#include "platform/share/SharePlugin.h"

namespace tamago {

class AudioDevice;
class Engine;
class FontService;

using EnvFn = const char* (*)(const char*);

// Where a session's reports go: none (headless, a test's backend); a folder beside the save, written
// on a crash and on F12 (a desktop window); one file handed to the player, on F12 or the options
// window's entry (a page).
enum class Reports { None, Folder, Download };

// What the command line asks of the backend.
struct BackendRequest {
    // No window: the frames are drawn off-screen as fast as they run, with `script`'s input.
    bool headless = false;
    // The screen in pixels (headless), or the window in logical pixels.
    int width = 0, height = 0;
    // Headless: the screen's safe area, from the top-left as --safe-area gives it.
    std::optional<RectF> safeArea;
    InputScript script;
    EnvFn env = nullptr;
};

struct ScreenshotPlan {
    std::string outDir;
    int every = 0;
    std::vector<uint64_t> at;
    // Headless: the frames whose draw list is written into outDir (engine/world/DrawList.h).
    std::vector<uint64_t> drawListAt;
};

class Backend {
  public:
    virtual ~Backend() = default;

    // The window or surface, its input and the pacing of its frames, as the engine sees them.
    virtual Platform& platform() = 0;
    // Adds the world pass, the screenshot writer and the draw list's; call once, before the first
    // scene loads.
    virtual void install(Engine& engine, const ScreenshotPlan& shots) = 0;
    // Screenshots and draw lists of the plan that could not be written (the run then ends with a
    // failure); a draw list whose last frame the run did not reach counts too.
    virtual int screenshotFailures() const = 0;

    // How text is drawn (none: the engine's own fallback); the game's own faces, where it ships them
    // (`ownFaces`, a package's resources), are looked in before the system's.
    virtual std::unique_ptr<FontService> createFontService(const std::filesystem::path& ownFaces) = 0;
    // The sound device; with `recordTo`, one that records what it plays into that WAV file in step
    // with the frames instead (none, with `error` set, when it cannot). finishAudio ends a recording
    // and writes its file: empty on success, otherwise one line saying why.
    virtual std::unique_ptr<AudioDevice> openAudio(const std::string& recordTo, std::string& error) = 0;
    virtual std::string finishAudio(AudioDevice& device) = 0;

    // The surface's own safe area (a page's CSS insets, a phone's notch), in screen pixels from the
    // top-left; false when it has none and the platform's stands.
    virtual bool surfaceSafeArea(RectF& fromTopLeft) {
        (void)fromTopLeft;
        return false;
    }
    // Where a share goes (every backend also traces it, so that a replay traces the same lines).
    virtual std::unique_ptr<ShareTarget> createShareTarget(Engine& engine) = 0;
    // How an exported save reaches the player and an imported one comes back (to `upload`).
    virtual std::unique_ptr<SaveTransfer> createSaveTransfer(Engine& engine, SaveUpload upload) = 0;

    // How the session's recording, trace and log reach a crash or bug report (see Reports); whether the
    // player asked for a bug report since the last call (asked once a frame); and, for a report that
    // carries it, the last of what the program wrote to standard error (empty: the surface keeps none).
    virtual Reports reports() const { return Reports::None; }
    virtual bool reportRequested() { return false; }
    virtual std::string recentLog() const { return {}; }
    // The language the game's texts are in (0 Japanese, 1 traditional Chinese), for the surface's own
    // notices.
    virtual void tellLanguage(int languageIndex) { (void)languageIndex; }

    // Runs the frames: up to `frames` (0: until the game quits), returning then; a page runs them once
    // per display refresh for as long as it lives and never returns, so what the run uses must not live
    // on the caller's stack.
    virtual void run(Engine& engine, uint64_t frames) = 0;
};

// Called back at the start of a frame after the surface's storage changed hands: `held` when this
// instance took the data over from another (the program takes the data folder and reads it again),
// false when it handed it to another (the program lets the folder go).
using StorageHandover = void (*)(Engine& engine, bool held);

// At start, before anything is allocated: how memory is given back to the system.
void prepareBackendMemory();
// Before the data folder is first touched: where the storage needs a flush after each save or can be
// taken by another instance, it hooks that up. Answers whether the surface itself tells the player that
// another instance holds the data.
bool prepareBackendStorage(StorageHandover handover);
// Whether a window can open at all (a desktop needs a display server).
bool canOpenWindow(EnvFn env);
// The backend the request asks for; none, with one sentence in `error`, when it cannot be made.
std::unique_ptr<Backend> createBackend(BackendRequest request, std::string& error);
// The program could not start (a bad option, an unknown scene) and has said so on stderr; a surface
// whose console is out of the player's sight shows the reason itself.
void tellStartFailure(const std::string& message);

// A share that goes to `inner` and into the trace, as a headless run's does.
class TracedShareTarget : public ShareTarget {
  public:
    explicit TracedShareTarget(std::unique_ptr<ShareTarget> inner) : inner_(std::move(inner)) {}
    void share(Engine& engine, const ShareItem& item) override;

  private:
    std::unique_ptr<ShareTarget> inner_;
};

}  // namespace tamago
