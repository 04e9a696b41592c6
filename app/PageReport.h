// A page's bug report: one file the player downloads (F12, or the options window's entry), where a
// desktop window writes a folder (app/SessionReport.h). The file is the session's recording from the
// first frame, with the save it started from, so `tamago --headless --input FILE` replays it; after it
// come comment lines the replay skips: what the report is, then the log ("#l LINE", the last 1 MB the
// program wrote to standard error) and the trace of the last frames ("#t LINE", up to 4 MB).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/CrashSafeText.h"
#include "app/InputRecorder.h"
#include "game/shell/BugReports.h"

namespace tamago {

class AppPlatform;
class Backend;
class Engine;
class SaveTransfer;

// The one file from its parts, never longer than a replay reads (kMaxInputScriptBytes): the log's and
// then the trace's oldest lines give way first.
std::string reportFile(const std::string& recording, const std::string& log, const std::string& trace,
                       const std::string& reason);

class PageReporter : public BugReports {
  public:
    static constexpr size_t kTraceBytes = size_t{4} << 20;
    static constexpr size_t kLogBytes = size_t{1} << 20;

    // `log` answers what the program wrote to standard error lately; `deliver` hands the file over.
    PageReporter(const InputRecorder& recorder, std::function<std::string()> log, SaveTransfer& deliver);

    void traceLine(const std::string& line);
    // Once per frame: hands a report over when F12 was pressed or the options window asked.
    void poll(bool f12);
    void requestReport() override { asked_ = true; }
    // The report as it would be handed over now.
    std::string text(const char* reason) const;

  private:
    const InputRecorder& recorder_;
    std::function<std::string()> log_;
    SaveTransfer& deliver_;
    CrashSafeText trace_{kTraceBytes, true};
    bool asked_ = false;
};

// With a backend whose reports are downloads (a page): the reporter, fed by the trace and polled every
// frame for the backend's F12, set as the BugReports service. None for any other backend, without a
// recorder or without a way to hand files over.
std::unique_ptr<PageReporter> startPageReport(const InputRecorder* recorder, Engine& engine, Backend& backend,
                                              AppPlatform& platform);

}  // namespace tamago
