// Crash and bug reports of a windowed session. The window keeps in memory its recording from the first
// frame (up to InputRecorder::kMaxBytes, 16 MB less a page), the last 4 MB of its trace, the last 1 MB
// of its log (what it wrote to standard error) and the files its data folder held when it started
// (up to 4 MB). On a fatal signal (SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL), an uncaught exception,
// F12 or `tamago report`, it writes them to reports/DATE/ in the data folder and prints one line
// saying where; the report's input.txt replays with --input.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CrashSafeText.h"
#include "app/InputRecorder.h"

namespace tamago {

class SessionReporter {
  public:
    static constexpr size_t kTraceBytes = size_t{4} << 20;
    static constexpr size_t kLogBytes = size_t{1} << 20;
    static constexpr size_t kStartDataBytes = size_t{4} << 20;

    // The data folder's files are read now, as the session starts from them.
    SessionReporter(const std::filesystem::path& dataDir, const InputRecorder& recorder);
    ~SessionReporter();

    // Copies standard error into the log it keeps (it still reaches the terminal), catches the fatal
    // signals, uncaught exceptions and `tamago report`'s request, and leaves the window's process id
    // in the data folder for `tamago report`. One reporter per process.
    void install();
    void traceLine(const std::string& line);

    // Once per frame: writes a report when F12 (`f12`) or `tamago report` asked for one. Also raises
    // the fault TAMAGO_TEST_FAULT names (tests only: segv, abort, fpe or throw, "@FRAME" when).
    void poll(bool f12);

    // Writes a report now; answers its folder, or "" when it could not be written.
    std::string write(const char* reason);

  private:
    struct File {
        std::string name;
        std::vector<char> bytes;
    };
    friend struct ReporterAccess;
    bool writeInto(char* folder, size_t size, const char* reason);

    std::string dataDir_, reportsDir_, pidFile_;
    const InputRecorder& recorder_;
    // A round traces some 1 MB a minute, so the trace's ring is full within minutes: it and the log's
    // are resident from the start, and the window's memory does not climb while they fill.
    CrashSafeText trace_{kTraceBytes, true, true};
    CrashSafeText log_{kLogBytes, true, true};
    std::vector<File> startData_;
    std::string faultKind_;
    uint64_t faultFrame_ = 0, frame_ = 0;
    int logPipe_[2] = {-1, -1};
    int terminalFd_ = -1;
    bool installed_ = false;
    std::unique_ptr<struct LogPump> pump_;
};

// `tamago report [--data-dir DIR]`: asks the game window running on that data folder for a report.
int runReportCommand(const std::vector<std::string>& args);

}  // namespace tamago
