// Crash and bug reports of a window: a fault raised on purpose (TAMAGO_TEST_FAULT), F12 and
// `tamago report` each leave reports/DATE/ in the data folder with one line saying where, and the
// report's recording replays headless to the trace the window kept. A page's report is one file that
// replays the same way.
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <chrono>
#include <thread>

#include "app/PageReport.h"
#include "engine/InputScript.h"
#include "tests/e2e/E2eSupport.h"

namespace tamago::e2e {
namespace {

namespace fs = std::filesystem;

// The result is a command prefix for the shell. `more` is appended as it stands, so it must be
// empty or hold NAME=value words that are already in shell form.
std::string windowEnv(const std::string& more) {
    return "env DISPLAY=:none SDL_VIDEODRIVER=dummy " + more;
}

// The error_code overload turns a missing reports folder into an empty list instead of an
// exception, so callers can assert on the count. Directory order is unspecified, hence the sort.
std::vector<fs::path> reports(const fs::path& data) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(data / "reports", ec)) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// A file that cannot be opened reads as an empty string, so a search in it fails the caller's
// expectation rather than throwing.
std::string slurp(const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The report's recording, replayed from a copy of the data it started from, reaches the frames the
// window's trace holds with the same lines.
void expectReplaysToItsTrace(const fs::path& report, TempFolder& dir, const std::string& name) {
    // `name` must be unique within `dir`, because both the data copy and the replay's trace file
    // are named after it. A failed ASSERT returns from this helper only; the caller's loop goes on
    // to its next case.
    const fs::path data = dir.path() / ("replay-" + name);
    // The replay writes to its data folder, so it works on a copy and the report stays as the
    // window left it.
    fs::copy(report / "start-data", data, fs::copy_options::recursive);
    const std::string traceFile = dir.str(name + ".jsonl");
    const RunResult r = runTamago({"--headless", "--input", (report / "input.txt").string(), "--data-dir",
                                   data.string(), "--trace", traceFile});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::ifstream kept(report / "trace.jsonl"), replayed(traceFile);
    std::string a, b;
    size_t lines = 0;
    // The kept trace drives the loop: the replay may run past its end, but may not stop short of
    // it or differ on the way.
    while (std::getline(kept, a)) {
        ASSERT_TRUE(std::getline(replayed, b)) << name << ": the replay ended before line " << lines + 1;
        ASSERT_EQ(a, b) << name << ": line " << lines + 1;
        ++lines;
    }
    // The faults strike at frame 100, so the last line sure to be complete is frame 99's. The
    // bound also catches a missing or empty trace, which the loop above would pass without
    // comparing anything.
    EXPECT_GE(lines, 99u) << name;
}

TEST(Reports, AFaultAnUncaughtExceptionAndF12EachWriteAReportThatReplays) {
    struct Case {
        const char* name;
        std::string env;
        bool crashes;
        const char* line;  // what the one line says
        const char* why;   // and about.txt
    };
    TempFolder dir;
    std::ofstream(dir.str("f12.txt")) << "at 100 key f12\n";
    const Case cases[] = {
        {"segv", "TAMAGO_TEST_FAULT=segv@100", true, "tamago: crashed on SIGSEGV; report written to ",
         "why: a fatal signal (SIGSEGV)"},
        {"abort", "TAMAGO_TEST_FAULT=abort@100", true, "tamago: crashed on SIGABRT; report written to ",
         "why: a fatal signal (SIGABRT)"},
        {"throw", "TAMAGO_TEST_FAULT=throw@100", true,
         "tamago: stopped by an uncaught exception; report written to ",
         "why: an uncaught exception: the test fault TAMAGO_TEST_FAULT=throw"},
        {"f12", "TAMAGO_TEST_SDL_EVENTS=" + dir.str("f12.txt"), false, "tamago: report written to ",
         "why: F12 was pressed"},
    };
    for (const Case& c : cases) {
        // All cases share one temporary folder, so each gets its own data folder; otherwise the
        // count of exactly one report would fail from the second case on.
        const fs::path data = dir.path() / (std::string("data-") + c.name);
        // The round's bot plays, so the recording holds its taps.
        const RunResult r = runTamago(
            {"--scene", "game_main", "--bot", "rounds=1", "--frames", "160", "--data-dir", data.string()},
            windowEnv(c.env));
        // A crash may end with whatever non-zero code its signal or exception gives. F12 only
        // writes a report, and the window then plays on through its 160 frames and exits with 0.
        if (c.crashes)
            EXPECT_NE(r.exitCode, 0) << c.name << ": " << r.output;
        else
            EXPECT_EQ(r.exitCode, 0) << c.name << ": " << r.output;
        const auto found = reports(data);
        ASSERT_EQ(found.size(), 1u) << c.name << ": " << r.output;
        // The report folder's name is not known beforehand, so it is taken from the disk and the
        // printed line is built from it. The closing newline makes sure that nothing follows the
        // path.
        const std::string line = c.line + found[0].string() + "\n";
        EXPECT_NE(r.output.find(line), std::string::npos) << c.name << ": expected " << line << "in\n"
                                                          << r.output;
        for (const char* file : {"about.txt", "input.txt", "trace.jsonl", "log.txt"})
            EXPECT_TRUE(fs::is_regular_file(found[0] / file)) << c.name << ": " << file;
        EXPECT_NE(slurp(found[0] / "about.txt").find(c.why), std::string::npos) << c.name;
        if (c.crashes) {
            EXPECT_NE(slurp(found[0] / "log.txt").find("tamago: raising the test fault"), std::string::npos)
                << c.name << ": the log holds what the game wrote to standard error";
        }
        const std::string input = slurp(found[0] / "input.txt");
        // This holds for F12 too: that window runs on to frame 160, but its report's recording
        // stops at frame 100, where the key was pressed.
        EXPECT_NE(input.find("at 100 quit\n"), std::string::npos)
            << c.name << ": the replay ends where it did";
        // Without the bot's presses in the recording, the replay would only prove that an idle
        // round repeats.
        EXPECT_NE(input.find(" press "), std::string::npos) << c.name;
        expectReplaysToItsTrace(found[0], dir, c.name);
    }
}

TEST(Reports, TamagoReportAsksTheRunningWindow) {
    TempFolder dir;
    const fs::path data = dir.path() / "data";
    // No window has started on this folder yet, so the command must say so.
    EXPECT_NE(runTamago({"report", "--data-dir", data.string()}).output.find("no game window is running"),
              std::string::npos);
    // The window runs for about ten seconds in the background while `tamago report` asks it.
    const std::string cmd = windowEnv("") + " " + shellQuote(std::string(TAMAGO_BINARY_DIR) + "/tamago") +
                            " --scene game_main --frames 600 --data-dir " + shellQuote(data.string()) +
                            " > " + shellQuote(dir.str("window.out")) + " 2>&1 &";
    // The trailing & makes the shell return at once, so this checks only that the launch was
    // accepted, not how the window fares.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // Waits up to 5 seconds (100 times 50 ms) for the window to announce itself; asking sooner
    // would get the same answer as above.
    for (int i = 0; i < 100 && !fs::exists(data / "window.pid"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const RunResult asked = runTamago({"report", "--data-dir", data.string()});
    EXPECT_EQ(asked.exitCode, 0) << asked.output;
    // The window removes window.pid as it ends. Its 600 frames take about 10 seconds and this
    // allows 15, so that window.out is complete when it is read below.
    for (int i = 0; i < 300 && fs::exists(data / "window.pid"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto found = reports(data);
    ASSERT_EQ(found.size(), 1u) << asked.output;
    EXPECT_NE(asked.output.find("tamago: report written to " + found[0].string()), std::string::npos)
        << asked.output;
    // The window and the command that asked it must both name the same folder.
    EXPECT_NE(slurp(dir.str("window.out")).find("tamago: report written to " + found[0].string()),
              std::string::npos);
    EXPECT_NE(slurp(found[0] / "about.txt").find("why: tamago report asked for it"), std::string::npos);
}

// A window told to go by SIGHUP (its terminal closed) or SIGQUIT ends as a quit does: the data folder
// let go, no window.pid left behind, and the exit code of the signal.
TEST(Reports, AHangUpOrQuitSignalEndsAWindowCleanly) {
    // The expected codes follow the shell's convention of 128 plus the signal number: SIGHUP is 1
    // and gives 129, SIGQUIT is 3 and gives 131.
    for (const auto& [signal, code] : {std::pair{SIGHUP, 129}, std::pair{SIGQUIT, 131}}) {
        TempFolder dir;
        const fs::path data = dir.path() / "data";
        const std::string program = std::string(TAMAGO_BINARY_DIR) + "/tamago";
        // At 60 frames a second 100000 frames last over 27 minutes, so the window cannot end by
        // itself during the waits below.
        std::vector<std::string> args = {program,  "--scene",    "game_title", "--frames",
                                         "100000", "--data-dir", data.string()};
        std::vector<char*> argv;
        // The loop takes references because argv keeps pointers into these strings; pointers into
        // copies would dangle. For the same reason `args` must not change until execv has run.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // Forking here gives the test the window's own process id to signal, and its raw wait
        // status, with no shell in between.
        const pid_t window = ::fork();
        if (window == 0) {
            ::setenv("DISPLAY", ":none", 1);
            ::setenv("SDL_VIDEODRIVER", "dummy", 1);
            ::freopen("/dev/null", "w", stderr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        // This must come before any kill: a failed fork returns -1, and kill with -1 signals every
        // process the user may reach.
        ASSERT_GT(window, 0);
        for (int i = 0; i < 200 && !fs::exists(data / "window.pid"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The signal is sent only once the file exists; otherwise it could arrive during startup,
        // and the file's absence at the end would prove nothing.
        ASSERT_TRUE(fs::exists(data / "window.pid")) << "signal " << signal;
        ::kill(window, signal);
        int status = 0;
        pid_t ended = 0;
        for (int i = 0; i < 200 && ended == 0; ++i) {
            // With WNOHANG the call returns 0 while the window still runs, so `ended` stays 0
            // until it has gone. The loop allows 10 seconds.
            ended = ::waitpid(window, &status, WNOHANG);
            if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // A window that ignored the signal is killed and reaped so that it does not outlive the
        // test. `ended` stays 0, so the assertion below still fails.
        if (ended == 0) {
            ::kill(window, SIGKILL);
            ::waitpid(window, &status, 0);
        }
        ASSERT_EQ(ended, window) << "signal " << signal << " did not end the window";
        // A process killed by the signal's default action has no exit code of its own, though a
        // shell would report the same 129 or 131. This tells the two apart.
        EXPECT_TRUE(WIFEXITED(status)) << "signal " << signal << ": it ends itself";
        EXPECT_EQ(WEXITSTATUS(status), code) << "signal " << signal;
        EXPECT_FALSE(fs::exists(data / "window.pid")) << "signal " << signal;
    }
}

// The lines of `text` that begin with `mark`, without it.
std::vector<std::string> marked(const std::string& text, const std::string& mark) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(mark)) out.push_back(line.substr(mark.size()));
    return out;
}

// A final newline adds no empty line: "a\nb\n" gives two lines, as "a\nb" does. `marked` splits in
// the same way, so the two results can be compared directly.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// A page's report: the recording of a bot's round as one file with the log and the trace after it,
// which `--input` replays to the very trace it carries.
TEST(Reports, APagesOneFileReplaysToTheTraceItCarries) {
    TempFolder dir;
    const RunResult played = runTamago({"--headless", "--scene", "game_main", "--seed", "5", "--frames",
                                        "600", "--bot", "rounds=1", "--record", dir.str("rec.txt"), "--trace",
                                        dir.str("t.jsonl"), "--data-dir", dir.str("data")});
    ASSERT_EQ(played.exitCode, 0) << played.output;
    const std::string trace = slurp(dir.path() / "t.jsonl");
    // The second line has a hash inside it, to show that only a mark at the start of a line
    // counts.
    const std::string log = "tamago: a line of the log\ntamago: another # with a hash\n";
    const std::string file = reportFile(slurp(dir.path() / "rec.txt"), log, trace, "F12 was pressed");
    std::ofstream(dir.str("tamago-report.txt")) << file;
    // Equality, not just containment: at this size neither the trace nor the log may lose a line.
    EXPECT_EQ(marked(file, "#t "), linesOf(trace));
    EXPECT_EQ(marked(file, "#l "), linesOf(log));
    EXPECT_NE(file.find("# why: F12 was pressed"), std::string::npos);

    // No scene, seed or frame count is given, so all of them must come from the report file.
    const RunResult replayed = runTamago({"--headless", "--input", dir.str("tamago-report.txt"), "--data-dir",
                                          dir.str("replay-data"), "--trace", dir.str("replay.jsonl")});
    ASSERT_EQ(replayed.exitCode, 0) << replayed.output;
    const auto again = linesOf(slurp(dir.path() / "replay.jsonl"));
    // Checked apart from the comparison below, which two empty traces would also pass.
    EXPECT_EQ(again.size(), 600u);
    EXPECT_EQ(again, linesOf(trace)) << "the replay of the one file traces what the round traced";
}

// However long the trace and the log, the file stays within what a replay reads: the recording whole,
// and of the log and the trace their newest whole lines.
TEST(Reports, APagesOneFileKeepsWithinWhatAReplayReads) {
    const std::string recording = "#@ tamago recording\nat 5 tap 10 20\nat 9 quit\n";
    // Adds whole numbered lines until the size is reached, so it may overshoot by part of a line:
    // many("log", 12) gives "log 0" and "log 1", 6 bytes each with their newlines. The numbers
    // make every line distinct, so a wrong choice of lines shows up.
    auto many = [](const char* word, size_t bytes) {
        std::string out;
        for (int i = 0; out.size() < bytes; ++i) out += std::string(word) + " " + std::to_string(i) + "\n";
        return out;
    };
    struct Case {
        const char* name;
        std::string log, trace;
    };
    // Twice the limit for one text forces a cut, once in the trace and once in the log, while the
    // other text stays short.
    for (const Case& c : {Case{"small", many("log", 1000), many("frame", 5000)},
                          Case{"a long trace", many("log", 1000), many("frame", kMaxInputScriptBytes * 2)},
                          Case{"a long log", many("log", kMaxInputScriptBytes * 2), many("frame", 1000)},
                          Case{"no log", "", many("frame", 1000)}}) {
        const std::string file = reportFile(recording, c.log, c.trace, "F12 was pressed");
        EXPECT_LE(file.size(), kMaxInputScriptBytes) << c.name;
        EXPECT_TRUE(file.starts_with(recording)) << c.name;
        for (const auto& [mark, text] : {std::pair{"#t ", c.trace}, std::pair{"#l ", c.log}}) {
            const auto kept = marked(file, mark), all = linesOf(text);
            // Must hold before the comparison below, which steps back kept.size() lines from the
            // end of `all`.
            ASSERT_LE(kept.size(), all.size()) << c.name;
            // A text that has lines must keep at least one, so a long trace cannot push the log
            // out entirely, nor the reverse; an empty log must leave no marked lines.
            ASSERT_EQ(kept.empty(), all.empty()) << c.name << ": " << mark;
            // Compares with the tail of the full text: if 300 of 1000 lines were kept, they must
            // be the last 300 in order. A line cut in the middle would not match.
            EXPECT_TRUE(std::equal(kept.begin(), kept.end(), all.end() - std::ptrdiff_t(kept.size())))
                << c.name << ": " << mark << "lines are the newest, whole";
        }
        InputScript script;
        std::string error;
        // The whole file must parse as an input script. The event count below then shows that no
        // log or trace line was taken for input.
        EXPECT_TRUE(InputScript::parse(file, script, error)) << c.name << ": " << error;
        EXPECT_EQ(script.events.size(), 3u) << c.name;  // the tap's press and release, and the quit
    }
}

}  // namespace
}  // namespace tamago::e2e
