// The two backends on SDL and the systems every run installs.
#include "platform/sdl/SdlBackend.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/HeadlessPlatform.h"
#include "engine/ui/Font.h"
#include "engine/world/DrawList.h"
#include "engine/world/Screenshots.h"
#include "engine/world/World.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlClipboard.h"
#include "platform/sdl/SdlFont.h"
#include "platform/sdl/SdlImageCodec.h"
#include "platform/sdl/SdlRenderDevice.h"
#include "platform/sdl/SdlWindowPlatform.h"
#include "platform/share/DesktopShare.h"

namespace tamago {

namespace {

// The exported save is a file beside the data folder (~/.local/share/tamago-save.sav by default),
// where an import also looks for one: a place the player can reach, outside the folder the game
// rewrites.
class DesktopSaveTransfer : public SaveTransfer {
  public:
    DesktopSaveTransfer(Engine& engine, SaveUpload upload) : engine_(engine), upload_(upload) {}
    // Returns the full path written, or an empty string when the write failed, so the caller needs
    // no separate error flag.
    std::string offerDownload(std::span<const uint8_t> bytes, const std::string& name) override {
        const std::filesystem::path to = place(name);
        return writeFileAtomically(to, bytes, kPrivateFile) ? to.string() : std::string();
    }
    // Answers through upload_ before it returns, on both outcomes. It looks only for
    // kSaveExportName, so a file exported under another name is not found. The read is given a
    // limit of 1 << 20, that is 1,048,576 bytes.
    void requestUpload() override {
        const std::filesystem::path from = place(kSaveExportName);
        FileReadError error;
        if (auto bytes = readFileBytes(from, size_t{1} << 20, &error))
            upload_(engine_, *bytes, from.string(), {});
        else
            upload_(engine_, {}, {}, "cannot read " + describeReadError(from, error));
    }

  private:
    // Works on the path's text alone: a data folder /a/b/../tamago becomes /a/tamago, whose parent
    // is /a. A relative folder of one part, such as "save", has an empty parent, so the file lands
    // in the working directory.
    std::filesystem::path place(const std::string& name) const {
        return engine_.dataDir().lexically_normal().parent_path() / name;
    }
    Engine& engine_;
    SaveUpload upload_;
};

// What the window and headless runs share. Each subclass adds its platform and share target, and
// an override of install or screenshotFailures must call this one too, or the world pass, the
// screenshots or their failures are lost.
class SdlBackend : public Backend {
  public:
    void install(Engine& engine, const ScreenshotPlan& shots) override {
        // The engine is handed a plain pointer to a member here, and to the screenshot writer
        // below; both belong to the backend, so it must outlive the engine's use of them.
        engine.addDrawPass(&world_);
        // A folder alone makes no writer: it also takes a period or a list of frames. Duplicates
        // in the list collapse in the set, so every = 0 with at = {5, 5, 9} names frames 5 and 9.
        if (!shots.outDir.empty() && (shots.every > 0 || !shots.at.empty())) {
            screenshots_ = std::make_unique<ScreenshotWriter>(
                shots.outDir, shots.every, std::set<uint64_t>(shots.at.begin(), shots.at.end()));
            engine.addSystem(screenshots_.get());
        }
    }
    int screenshotFailures() const override { return screenshots_ ? screenshots_->failures() : 0; }

    std::unique_ptr<FontService> createFontService(const std::filesystem::path& ownFaces) override {
        return createSdlFontService(ownFaces);
    }
    // Sound in window and headless runs alike when a device opens; silent on the null device
    // otherwise. A recording mixes the same in step with the frames instead of playing it.
    std::unique_ptr<AudioDevice> openAudio(const std::string& recordTo, std::string& error) override {
        // `error` is set only by the recording branch. Plain playback reports a failure on stderr
        // and still gives a device.
        return recordTo.empty() ? openSdlAudio() : openSdlAudioRecording(recordTo, error);
    }
    std::string finishAudio(AudioDevice& device) override { return finishSdlAudioRecording(device); }
    std::unique_ptr<SaveTransfer> createSaveTransfer(Engine& engine, SaveUpload upload) override {
        return std::make_unique<DesktopSaveTransfer>(engine, upload);
    }
    void run(Engine& engine, uint64_t frames) override { engine.run(frames); }

  private:
    WorldPass world_;
    std::unique_ptr<ScreenshotWriter> screenshots_;
};

// Filled in by createSdlHeadlessBackend after construction; platform() dereferences platform_, so
// it may not be called before that is set.
class HeadlessBackend final : public SdlBackend {
  public:
    Platform& platform() override { return *platform_; }
    void install(Engine& engine, const ScreenshotPlan& shots) override {
        if (!shots.outDir.empty() && !shots.drawListAt.empty()) {
            // Before the first texture is made, so that every picture's pixels are at hand.
            drawList_ = std::make_unique<DrawListWriter>(
                offscreen->device(), shots.outDir,
                std::set<uint64_t>(shots.drawListAt.begin(), shots.drawListAt.end()));
            platform_->setRenderer(drawList_.get());
            engine.addSystem(drawList_.get());
        }
        // Runs last, so the draw list is registered with the engine before the screenshot writer.
        SdlBackend::install(engine, shots);
    }
    int screenshotFailures() const override {
        int failures = SdlBackend::screenshotFailures();
        if (drawList_) {
            failures += drawList_->failures();
            // A draw list that was never finished counts as one failure, but only when the writer
            // has none of its own: 2 writer failures add 2, an unfinished list with 0 adds 1. The
            // message is printed on each call, so ask once, after the run.
            if (!drawList_->written() && drawList_->failures() == 0) {
                std::fprintf(stderr, "tamago: the run ended before the last frame of the draw list\n");
                ++failures;
            }
        }
        return failures;
    }
    std::unique_ptr<ShareTarget> createShareTarget(Engine&) override {
        return std::make_unique<TraceShareTarget>();
    }

    // The platform holds plain pointers to this device and to the codec. Members are destroyed in
    // reverse order, so both must stay declared above platform_ to outlive it.
    std::unique_ptr<OffscreenRenderer> offscreen;
    SdlImageCodec codec;
    std::unique_ptr<HeadlessPlatform> platform_;

  private:
    std::unique_ptr<DrawListWriter> drawList_;
};

class WindowBackend final : public SdlBackend {
  public:
    explicit WindowBackend(std::unique_ptr<SdlWindowPlatform> window) : window_(std::move(window)) {}
    Platform& platform() override { return *window_; }
    void install(Engine& engine, const ScreenshotPlan& shots) override {
        SdlBackend::install(engine, shots);
        SdlWindowPlatform* window = window_.get();
        // The callback is stored in the window itself, so it captures a plain pointer to it, while
        // the engine is captured by reference and must be alive whenever the note is asked for.
        window_->statsNote = [&engine, window] {
            const TextCache* texts = engine.service<TextCache>();
            char note[160];
            // Text pixels count 4 bytes each, so 262,144 of them show as 1.0 MB. Without a text
            // cache both string figures are 0. A longer note would be cut at 159 characters.
            std::snprintf(note, sizeof note,
                          "pictureMB %.1f pictures %zu strings %zu stringMB %.1f prescaledKept %zu",
                          double(engine.graphics().decodedPictureBytes()) / 1048576.0,
                          engine.graphics().decodedPictures(), texts ? texts->size() : 0,
                          texts ? double(texts->pixels()) * 4 / 1048576.0 : 0.0, window->prescaledKept());
            return std::string(note);
        };
    }
    std::unique_ptr<ShareTarget> createShareTarget(Engine& engine) override {
        return std::make_unique<TracedShareTarget>(std::make_unique<DesktopShareTarget>(
            engine, setSdlClipboardText, [](const char* name) { return std::getenv(name); }));
    }
    Reports reports() const override { return Reports::Folder; }
    bool reportRequested() override { return window_->takeReportRequest(); }

    // Tests only: TAMAGO_TEST_SDL_EVENTS names an input script whose events the window pushes into
    // SDL's own queue at their frames (its "at N key f12" lines press F12), so a windowed session runs
    // unattended.
    std::string feedTestEvents(EnvFn env) {
        const char* file = env ? env("TAMAGO_TEST_SDL_EVENTS") : nullptr;
        // An unset or empty variable means no script, which is success: the empty answer stands
        // for no error.
        if (!file || !*file) return {};
        auto bytes = readFileBytes(file, kMaxInputScriptBytes);
        if (!bytes) return std::string("cannot read TAMAGO_TEST_SDL_EVENTS ") + file;
        std::istringstream in(std::string(bytes->begin(), bytes->end()));
        std::string line, rest;
        std::vector<uint64_t> f12;
        // Splits the script in two: "at 120 key f12" puts 120 in the F12 list, while any other
        // line goes on to InputScript unchanged. The %7s leaves room for the terminating zero in
        // key[8], so the two sizes must change together.
        while (std::getline(in, line)) {
            unsigned long long frame = 0;
            char key[8] = {};
            if (std::sscanf(line.c_str(), "at %llu key %7s", &frame, key) == 2 && std::string(key) == "f12")
                f12.push_back(frame);
            else
                rest += line + "\n";
        }
        InputScript script;
        std::string error;
        // Nothing is queued unless the whole remainder parses.
        if (!InputScript::parse(rest, script, error)) return std::string(file) + ": " + error;
        window_->pushTestEvents(std::move(script), std::move(f12));
        return {};
    }

  private:
    std::unique_ptr<SdlWindowPlatform> window_;
};

}  // namespace

std::unique_ptr<Backend> createSdlHeadlessBackend(BackendRequest request, std::string& error) {
    HeadlessPlatform::catchQuitSignals();
    auto platform = std::make_unique<HeadlessPlatform>(request.width, request.height);
    if (request.safeArea) {
        const RectF s = *request.safeArea;  // given from the top-left; the engine counts from the bottom
        // With a height of 1000, y = 60 and h = 900, the area's bottom edge is 1000 - 60 - 900 =
        // 40 from the bottom.
        platform->setSafeArea({s.x, float(request.height) - s.y - s.h, s.w, s.h});
    }
    platform->setScript(std::move(request.script));
    auto b = std::make_unique<HeadlessBackend>();
    // Sized by what the platform reports, so that the picture and the engine's screen agree.
    b->offscreen = OffscreenRenderer::create(platform->screenWidth(), platform->screenHeight());
    if (!b->offscreen) {
        error = "cannot make an off-screen picture of " + std::to_string(platform->screenWidth()) + "x" +
                std::to_string(platform->screenHeight()) + " pixels.";
        return nullptr;
    }
    // These pointers stay good when `b` is returned, because the backend lives on the heap and
    // only its owner moves. The renderer set here is the default; install may replace it with the
    // draw list writer.
    platform->setRenderer(&b->offscreen->device());
    platform->setImageCodec(&b->codec);
    b->platform_ = std::move(platform);
    return b;
}

std::unique_ptr<Backend> createSdlWindowBackend(const BackendRequest& request, std::string& error) {
    HeadlessPlatform::catchQuitSignals(false);
    auto window = SdlWindowPlatform::create(request.width, request.height, error);
    if (!window) return nullptr;
    auto b = std::make_unique<WindowBackend>(std::move(window));
    // The assignment overwrites `error`, leaving it empty on success. On failure `b` goes out of
    // scope and takes the window with it.
    if (error = b->feedTestEvents(request.env); !error.empty()) return nullptr;
    return b;
}

}  // namespace tamago
