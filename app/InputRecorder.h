// `--record FILE`: what the platform delivered to each frame's poll, written as an input script that
// `tamago --headless --input FILE` replays to the frame. Its "#@" header lines carry the settings the
// replay needs ("#@ options ..."), read back by applyRecordedOptions; the rest say where it came from.
//   #@ tamago 0.1.0 recording
//   #@ options --seed 123 --size 540x960 --lang ja --ads fill --ads-delay 1 --scene game_title
//   #@ command --record play.txt
//   at 31 press 270 480
//   at 33 release 270 480
//   at 5120 quit
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/CrashSafeText.h"
#include "app/Options.h"
#include "engine/Input.h"
#include "engine/InputScript.h"
#include "engine/Platform.h"

namespace tamago {

// The settings a session ran with, as the header's "#@ options" words: the seed, the screen's size
// in the engine's pixels and its safe area, the language, the ad network and the first scene.
struct RecordedSettings {
    uint64_t seed = 0;
    int width = 0, height = 0;
    RectF safeArea;  // pixels from the lower-left, as the platform reports it
    SystemLanguage language = SystemLanguage::Other;
    std::string ads = "fill";
    double adsDelay = 0;
    std::string scene;
};
std::vector<std::string> recordedOptionWords(const RecordedSettings& s);
// The whole header: the build, the options, the command line it was started with, the device.
std::string recordingHeader(const RecordedSettings& s, const std::vector<std::string>& commandLine,
                            const std::string& device, const std::string& windowNote,
                            const std::string& startData = "");

// The data folder's files as a session starts from them (its save and settings, up to 4 MB in all), as
// header lines: "#@ start-files N", then N lines "#@ start-data NAME BASE64".
std::string startDataHeader(const std::filesystem::path& dataDir);
// Before a replay: the recording's start files are written into a data folder that has none of its
// own; a data folder holding other files is left alone, and the answer is one sentence saying the
// replay may go its own way. "" otherwise (and for a script without start files).
std::string restoreStartData(const InputScript& script, const std::filesystem::path& dataDir);

// The options of a script's "#@ options" header line put in front of `args`, so that what the command
// line says still wins. Answers `args` unchanged for a script without one. A recording or a report
// comes from outside: its header sets only what a session is (seed, screen, language, ads, scene,
// frames, bot); an option that writes a file or says where the save is kept is the replaying
// person's to give. One the command line gives too is dropped from the header; any other is refused
// (none, and `error` names it).
std::optional<std::vector<std::string>> withRecordedOptions(const InputScript& script,
                                                            const std::vector<std::string>& args,
                                                            std::string& error);

class InputRecorder {
  public:
    // Everything is kept in memory up to this much (the replay's own limit on a script); past it the
    // recording stops, says so, and ends at the last frame it holds.
    static constexpr size_t kMaxBytes = kMaxInputScriptBytes - 4096;

    explicit InputRecorder(const std::string& header);
    ~InputRecorder();
    // Also writes the recording to `file` as it goes (so a session that dies still leaves it).
    bool openFile(const std::string& file);

    // The events one frame's poll delivered; `screenHeight` turns the engine's bottom-left positions
    // back into the script's top-left ones.
    void frame(const std::vector<InputEvent>& input, const std::vector<AppEvent>& app, int screenHeight);
    // A comment line ("# ...") at the current frame.
    void note(const std::string& text);
    uint64_t frames() const { return frame_; }
    bool stopped() const { return text_.full(); }
    // Ends the file with "at N quit" (N the last frame recorded) unless the session quit itself.
    void finish();

    // The recording so far, for reports: every line kept, and the end line a replay needs.
    const CrashSafeText& text() const { return text_; }
    bool quitRecorded() const { return quitAt_ != 0; }
    uint64_t lastFrame() const { return stoppedAt_ ? stoppedAt_ : frame_; }

  private:
    void add(const std::string& line);

    CrashSafeText text_;
    std::FILE* file_ = nullptr;
    uint64_t frame_ = 0, quitAt_ = 0, stoppedAt_ = 0;
    bool finished_ = false;
};

// "at N quit\n" for a frame, written into `out` (at least 32 bytes) without allocating. Answers the
// length. Async-signal-safe.
size_t formatQuitLine(uint64_t frame, char* out);

}  // namespace tamago
