/*
 * Builds a single text file out of a session's recorded input, its log and its trace, and offers
 * it as a download. startPageReport wires a reporter to the engine: the trace sink feeds it line
 * by line, and a per-frame hook polls it. A poll that finds a request takes a snapshot through
 * text(), which closes a copy of the recording and passes the parts to reportFile. There the
 * recording goes in whole, and the log and trace share the bytes left under the replay's size
 * limit.
 */
#include "app/PageReport.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "app/AppPlatform.h"
#include "engine/Engine.h"
#include "engine/InputScript.h"
#include "platform/backend/Backend.h"
#include "platform/backend/SaveTransfer.h"

namespace tamago {

namespace {

// The newest whole lines of `text` that fit in `room` bytes once each is marked with `mark`.
std::string newestLines(const std::string& text, const std::string& mark, size_t room) {
    if (text.empty()) return {};
    std::vector<std::pair<size_t, size_t>> kept;  // start and length, newest first
    size_t used = 0, end = text.size();
    if (text[end - 1] == '\n') --end;
    for (;;) {
        // The test for 0 matters when the text starts with an empty line: end - 1 would wrap round
        // and rfind would search the whole text again.
        const size_t newline = end == 0 ? std::string::npos : text.rfind('\n', end - 1);
        const size_t start = newline == std::string::npos ? 0 : newline + 1;
        const size_t size = mark.size() + (end - start) + 1;
        // Stops at the first line that doesn't fit, so the kept lines are consecutive. With mark
        // "#l ", "a\nb\n" and room 8, "b" costs 5 bytes and "a" would make 10, so only "#l b\n"
        // comes out.
        if (used + size > room) break;
        kept.emplace_back(start, end - start);
        used += size;
        if (newline == std::string::npos) break;
        end = newline;
    }
    std::string out;
    out.reserve(used);
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        out += mark;
        out.append(text, it->first, it->second);
        out += '\n';
    }
    return out;
}

}  // namespace

std::string reportFile(const std::string& recording, const std::string& log, const std::string& trace,
                       const std::string& reason) {
    // `reason` must stay on one line, as only its first line gets the "#" prefix.
    std::string about =
        "#\n# tamago " TAMAGO_VERSION " report\n# why: " + reason +
        "\n"
        "# The lines above are the session's input from its first frame, with the save it\n"
        "# started from; it replays to the frame into an empty data folder:\n"
        "#   tamago --headless --input THIS_FILE --data-dir /tmp/replay-data --trace t.jsonl\n"
        "# Below, on lines the replay skips: the log (\"#l \" lines, sed -n 's/^#l //p') and\n"
        "# the trace of the last frames (\"#t \" lines, sed -n 's/^#t //p' > trace.jsonl).\n";
    const size_t used = recording.size() + about.size();
    const size_t room = used < kMaxInputScriptBytes ? kMaxInputScriptBytes - used : 0;
    std::string out = recording + about;
    const std::string logLines = newestLines(log, "#l ", room / 4);
    out += logLines;
    // The trace also gets what the log left of its quarter: with room 4000 and 600 bytes of log,
    // it may take 3400.
    out += newestLines(trace, "#t ", room - logLines.size());
    return out;
}

PageReporter::PageReporter(const InputRecorder& recorder, std::function<std::string()> log,
                           SaveTransfer& deliver)
    : recorder_(recorder), log_(std::move(log)), deliver_(deliver) {}

void PageReporter::traceLine(const std::string& line) {
    trace_.append(line);
    trace_.append("\n");
}

std::string PageReporter::text(const char* reason) const {
    std::string recording = recorder_.text().str();
    // The quit line goes into the local copy only, so the recorder can carry on and a later report
    // ends at its own last frame.
    if (!recorder_.quitRecorded() && recorder_.lastFrame() > 0) {
        char line[32];
        recording.append(line, formatQuitLine(recorder_.lastFrame(), line));
    }
    return reportFile(recording, log_ ? log_() : std::string(), trace_.str(), reason);
}

void PageReporter::poll(bool f12) {
    if (!f12 && !asked_) return;
    const std::string file = text(f12 ? "F12 was pressed" : "the options window asked for it");
    const char* how = f12 ? "F12" : "the options window";
    // Cleared before the handover, so a failed one is reported once and not retried every frame.
    asked_ = false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    if (deliver_.offerDownload({bytes, file.size()}, "tamago-report.txt").empty())
        std::fprintf(stderr, "tamago: the report (%s) could not be handed over\n", how);
    else
        std::fprintf(stderr,
                     "tamago: the report (%s) is offered as the download tamago-report.txt (%zu bytes)\n",
                     how, file.size());
}

std::unique_ptr<PageReporter> startPageReport(const InputRecorder* recorder, Engine& engine, Backend& backend,
                                              AppPlatform& platform) {
    SaveTransfer* deliver = engine.service<SaveTransfer>();
    if (!recorder || !deliver || backend.reports() != Reports::Download) return nullptr;
    auto reporter = std::make_unique<PageReporter>(
        *recorder, [b = &backend] { return b->recentLog(); }, *deliver);
    // The sink, the hook and the service all keep this raw pointer, so the caller must hold the
    // returned owner for as long as they can be used.
    PageReporter* r = reporter.get();
    engine.trace().setSink([r](const std::string& line) { r->traceLine(line); });
    platform.everyFrame = [r, b = &backend] { r->poll(b->reportRequested()); };
    engine.setService<BugReports>(r);
    return reporter;
}

}  // namespace tamago
