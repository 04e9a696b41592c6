// Writing reports: the same code serves F12 and `tamago report` and the fatal-signal handler, so it
// uses only async-signal-safe calls (open, write, mkdir, time) on memory allocated beforehand.
#include "app/SessionReport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <fstream>
#include <set>
#include <stdexcept>
#include <thread>

#include "app/CommandLine.h"
#include "app/Options.h"
#include "engine/Files.h"
#include "engine/System.h"

namespace fs = std::filesystem;

namespace tamago {

// Copies what arrives on the pipe that standard error now is to the terminal and into the log.
struct LogPump {
    // Must be joined before the pump is destroyed, since destroying a joinable std::thread ends
    // the process; ~SessionReporter does this.
    std::thread thread;
};

namespace {

// Signal and terminate handlers get no context argument, so they find the reporter here. Not
// owned: install() sets it and the destructor clears it.
SessionReporter* gReporter = nullptr;
// Set by the first fatal path to arrive. A further fault while the report is being written then
// skips the report and goes straight on to ending the process.
std::atomic<bool> gFatalWritten{false};
// Set in the signal handler, read and cleared by poll(). This is the type the language lets a
// handler write.
volatile std::sig_atomic_t gReportAsked = 0;
constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL};
constexpr const char* kPidFile = "window.pid";

// Appends `text` to the buffer `out` of `size` bytes (always ended with a 0).
void put(char* out, size_t size, const char* text) {
    // `out` must already hold a 0-ended string. Text that does not fit is cut, keeping one byte
    // for the closing 0.
    size_t at = std::strlen(out);
    while (*text && at + 1 < size) out[at++] = *text++;
    out[at] = 0;
}

// Digits are collected from the last to the first and then turned round. The do loop gives 0 its
// one digit, and padding comes from zeros added at the end of the reversed form: 7 with width 2
// becomes "07". The largest uint64_t has 20 digits, which fit.
void putNumber(char* out, size_t size, uint64_t n, int width = 0) {
    char digits[24];
    int len = 0;
    do {
        digits[len++] = char('0' + n % 10);
        n /= 10;
    } while (n && len < 24);
    while (len < width && len < 24) digits[len++] = '0';
    char text[25];
    for (int i = 0; i < len; ++i) text[i] = digits[len - 1 - i];
    text[len] = 0;
    put(out, size, text);
}

// 2026-12-25_13-04-59 (UTC) from the clock, without the C library's (unsafe) date functions.
void putDate(char* out, size_t size) {
    const int64_t t = int64_t(std::time(nullptr));
    int64_t days = t / 86400, secs = t % 86400;
    // Days since 1970-01-01 to a civil date (the proleptic Gregorian calendar).
    days += 719468;
    // The shift above makes days count from 0000-03-01. An era is 400 years of 146097 days in all.
    // For 1970-01-01 days is 719468, so era is 4, doe 135080 and yoe 369.
    const int64_t era = days / 146097, doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    // Years here start on 1 March, which puts the leap day at the end and lets one formula give
    // the month starts. For 1970-01-01 doy is 306 and mp is 10, which the next line turns into day
    // 1 of month 1.
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1, m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the year that began the March before, hence the extra one:
    // 369 + 4 * 400 + 1 = 1970.
    const int64_t y = yoe + era * 400 + (m <= 2);
    putNumber(out, size, uint64_t(y), 4);
    put(out, size, "-");
    putNumber(out, size, uint64_t(m), 2);
    put(out, size, "-");
    putNumber(out, size, uint64_t(d), 2);
    put(out, size, "_");
    putNumber(out, size, uint64_t(secs / 3600), 2);
    put(out, size, "-");
    putNumber(out, size, uint64_t(secs / 60 % 60), 2);
    put(out, size, "-");
    putNumber(out, size, uint64_t(secs % 60), 2);
}

// Answers -1 on failure, with errno from open; the caller closes the descriptor. The path is put
// together on the stack because a signal handler may be running this.
int createFile(const char* folder, const char* name) {
    char path[4096] = {};
    put(path, sizeof path, folder);
    put(path, sizeof path, "/");
    put(path, sizeof path, name);
    return ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

bool writeText(int fd, const char* text) {
    return writeAll(fd, text, std::strlen(text));
}

// Answers string literals, so a handler can use them without allocating. A signal added to
// kFatalSignals needs its case here to be named in the report.
const char* signalName(int sig) {
    switch (sig) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGABRT:
            return "SIGABRT";
        case SIGFPE:
            return "SIGFPE";
        case SIGBUS:
            return "SIGBUS";
        case SIGILL:
            return "SIGILL";
    }
    return "a fatal signal";
}

}  // namespace

// The fatal paths reach the reporter's private writer through here.
struct ReporterAccess {
    static void fatal(const char* reason, const char* what) {
        // The exchange reads and sets the flag in one step, so of several threads failing at once
        // only one writes.
        if (!gReporter || gFatalWritten.exchange(true)) return;
        char folder[4096] = {};
        char line[4600] = "tamago: ";
        put(line, sizeof line, what);
        if (gReporter->writeInto(folder, sizeof folder, reason)) {
            put(line, sizeof line, "; report written to ");
            put(line, sizeof line, folder);
        } else {
            put(line, sizeof line, "; no report could be written");
        }
        put(line, sizeof line, "\n");
        // Goes to the saved terminal descriptor, as descriptor 2 is now the pipe and the process
        // may end before the pump has copied the line. Without a saved one, descriptor 2 is used.
        writeText(gReporter->terminalFd_ >= 0 ? gReporter->terminalFd_ : 2, line);
    }
};

namespace {

void onFatalSignal(int sig) {
    char reason[64] = "a fatal signal (";
    put(reason, sizeof reason, signalName(sig));
    put(reason, sizeof reason, ")");
    char what[64] = "crashed on ";
    put(what, sizeof what, signalName(sig));
    ReporterAccess::fatal(reason, what);
    // The default action must be back before the raise, or the pending signal would enter this
    // handler again. The process still ends by the original signal, as its parent expects to see.
    std::signal(sig, SIG_DFL);
    std::raise(sig);  // delivered with the default action once this handler returns
}

// Only sets a flag: the report is written by the next poll(), between frames and outside the
// handler.
void onReportSignal(int) {
    gReportAsked = 1;
}

void onTerminate() {
    static char reason[512];
    // This text stays for an exception not derived from std::exception, and when terminate was
    // called with no exception at all. Rethrowing below is how the exception's type is found.
    std::snprintf(reason, sizeof reason, "an uncaught exception");
    if (auto e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            std::snprintf(reason, sizeof reason, "an uncaught exception: %s", x.what());
        } catch (...) {
        }
    }
    ReporterAccess::fatal(reason, "stopped by an uncaught exception");
    // The report is written by now, so abort should end the process without passing through
    // onFatalSignal.
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

}  // namespace

// Keeps a reference to the recorder, which must outlive this object. The files are copied into
// memory here, so that a later crash can write them without reading or allocating.
SessionReporter::SessionReporter(const fs::path& dataDir, const InputRecorder& recorder)
    : dataDir_(dataDir.string()),
      reportsDir_((dataDir / "reports").string()),
      pidFile_((dataDir / kPidFile).string()),
      recorder_(recorder) {
    std::error_code ec;
    // One budget for all files together: it is the limit handed to each read and shrinks by what
    // was read.
    size_t budget = kStartDataBytes;
    for (const auto& entry : fs::directory_iterator(dataDir, ec)) {
        // Folders are skipped, and so are earlier reports. The process id file belongs to a
        // running window and not to the session's data.
        if (!entry.is_regular_file(ec) || entry.path().filename() == kPidFile) continue;
        auto bytes = readFileBytes(entry.path(), budget);
        if (!bytes) continue;
        budget -= bytes->size();
        startData_.push_back(
            {entry.path().filename().string(), std::vector<char>(bytes->begin(), bytes->end())});
    }
    if (const char* fault = std::getenv("TAMAGO_TEST_FAULT"); fault && *fault) {
        const std::string f = fault;
        const size_t at = f.find('@');
        faultKind_ = f.substr(0, at);
        // "segv@30" raises a segv at frame 30. Without "@" it is frame 1, the first that poll()
        // counts.
        faultFrame_ = at == std::string::npos ? 1 : std::strtoull(f.c_str() + at + 1, nullptr, 10);
    }
}

SessionReporter::~SessionReporter() {
    // A reporter that was not installed has nothing to undo, and must leave another one's handlers
    // alone.
    if (!installed_) return;
    std::fflush(stderr);
    // The pump stops when the pipe has no write end left. Descriptor 2 is one of them and
    // logPipe_[1] the other, so both must go before the join, which would otherwise wait forever.
    // The read end is closed after the join because the pump still drains what is left.
    if (terminalFd_ >= 0) ::dup2(terminalFd_, 2);
    if (logPipe_[1] >= 0) ::close(logPipe_[1]);
    if (pump_ && pump_->thread.joinable()) pump_->thread.join();
    if (logPipe_[0] >= 0) ::close(logPipe_[0]);
    ::unlink(pidFile_.c_str());
    std::set_terminate(nullptr);
    for (int sig : kFatalSignals) std::signal(sig, SIG_DFL);
    std::signal(SIGUSR1, SIG_DFL);
    gReporter = nullptr;
}

void SessionReporter::install() {
    // A second reporter stays uninstalled, so its destructor does not take down the first one's
    // handlers.
    if (installed_ || gReporter) return;
    installed_ = true;
    gReporter = this;
    // Standard error goes through a pipe; the pump copies it to the terminal and into the log.
    if (::pipe2(logPipe_, O_CLOEXEC) == 0) {
        // Taken before dup2 replaces descriptor 2, as this copy is then the only way left to the
        // terminal. It is numbered 3 or higher to stay clear of the standard streams.
        terminalFd_ = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
        std::fflush(stderr);
        ::dup2(logPipe_[1], 2);
        pump_ = std::make_unique<LogPump>();
        pump_->thread = std::thread([this] {
            char buf[4096];
            for (;;) {
                // Answers 0 once every write end is closed, which is how the destructor ends this
                // thread.
                const ssize_t n = ::read(logPipe_[0], buf, sizeof buf);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                log_.append(std::string_view(buf, size_t(n)));
                if (terminalFd_ >= 0) writeAll(terminalFd_, buf, size_t(n));
            }
        });
    }
    struct sigaction sa = {};
    sa.sa_handler = onFatalSignal;
    sigemptyset(&sa.sa_mask);
    for (int sig : kFatalSignals) ::sigaction(sig, &sa, nullptr);
    sa.sa_handler = onReportSignal;
    // Lets interrupted system calls resume, where possible, instead of failing with EINTR: a
    // request for a report should not disturb the running game.
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGUSR1, &sa, nullptr);
    std::set_terminate(onTerminate);
    // Written after the SIGUSR1 handler is in place. A `tamago report` that found the number
    // earlier would end the window, since that is the signal's default action.
    std::ofstream(pidFile_) << ::getpid() << "\n";
    char started[160];
    std::snprintf(started, sizeof started, "tamago %s: a window session; F12 writes a bug report\n",
                  TAMAGO_VERSION);
    // Appended straight to the log, so the line appears in log.txt but not on the terminal.
    log_.append(started);
}

void SessionReporter::traceLine(const std::string& line) {
    trace_.append(line);
    trace_.append("\n");
}

void SessionReporter::poll(bool f12) {
    ++frame_;
    if (f12 || gReportAsked) {
        // Cleared before writing, so a request that arrives during the write gets its own report
        // on the next frame.
        gReportAsked = 0;
        const std::string folder = write(f12 ? "F12 was pressed" : "tamago report asked for it");
        if (folder.empty())
            std::fprintf(stderr, "tamago: no report could be written to %s\n", reportsDir_.c_str());
        else
            std::fprintf(stderr, "tamago: report written to %s\n", folder.c_str());
    }
    if (!faultKind_.empty() && frame_ == faultFrame_) {
        // Tests only: a fault on purpose, to see the report it leaves. Its log line is given a moment
        // to pass through the pump, as lines written well before a real crash have had.
        const size_t logged = log_.written();
        std::fprintf(stderr, "tamago: raising the test fault %s at frame %llu\n", faultKind_.c_str(),
                     static_cast<unsigned long long>(frame_));
        // Waits up to about 200 ms, and stops as soon as the pump has added something to the log.
        for (int i = 0; i < 200 && pump_ && log_.written() == logged; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (faultKind_ == "segv") std::raise(SIGSEGV);
        if (faultKind_ == "fpe") std::raise(SIGFPE);
        if (faultKind_ == "abort") std::abort();
        if (faultKind_ == "throw") throw std::runtime_error("the test fault TAMAGO_TEST_FAULT=throw");
    }
}

std::string SessionReporter::write(const char* reason) {
    char folder[4096] = {};
    return writeInto(folder, sizeof folder, reason) ? std::string(folder) : std::string();
}

// Runs inside signal handlers as well, so it must keep to stack buffers, memory already held and
// async-signal-safe calls. `folder` is also the result: the path of the report.
bool SessionReporter::writeInto(char* folder, size_t size, const char* reason) {
    ::mkdir(reportsDir_.c_str(), 0755);
    // mkdir itself claims the name. A second report in the same second finds the folder there and
    // tries "-2", then "-3", up to "-99". Any other error ends the attempt at once.
    for (int n = 1; n < 100; ++n) {
        folder[0] = 0;
        put(folder, size, reportsDir_.c_str());
        put(folder, size, "/");
        putDate(folder, size);
        if (n > 1) {
            put(folder, size, "-");
            putNumber(folder, size, uint64_t(n));
        }
        if (::mkdir(folder, 0755) == 0) break;
        if (errno != EEXIST || n == 99) return false;
    }
    // Collects failures without stopping, so one file that cannot be written does not cost the
    // report the others.
    bool ok = true;
    int fd = createFile(folder, "input.txt");
    ok &= fd >= 0 && recorder_.text().writeTo(fd);
    // A session still running has no quit line in its recording. One for the last frame goes into
    // the file only; the recorder is left as it is and can go on recording.
    if (fd >= 0 && !recorder_.quitRecorded() && recorder_.lastFrame() > 0) {
        char line[32];
        ok &= writeAll(fd, line, formatQuitLine(recorder_.lastFrame(), line));
    }
    if (fd >= 0) ::close(fd);
    fd = createFile(folder, "trace.jsonl");
    ok &= fd >= 0 && trace_.writeTo(fd);
    if (fd >= 0) ::close(fd);
    fd = createFile(folder, "log.txt");
    ok &= fd >= 0 && log_.writeTo(fd);
    if (fd >= 0) ::close(fd);
    char start[4200] = {};
    put(start, sizeof start, folder);
    put(start, sizeof start, "/start-data");
    ::mkdir(start, 0755);
    for (const File& f : startData_) {
        fd = createFile(start, f.name.c_str());
        ok &= fd >= 0 && writeAll(fd, f.bytes.data(), f.bytes.size());
        if (fd >= 0) ::close(fd);
    }
    // Written last: a report with its about.txt is complete.
    fd = createFile(folder, "about.txt");
    // runReportCommand takes about.txt as the sign of a finished report, so it has to stay the
    // last file created.
    if (fd < 0) return false;
    char frames[32] = {};
    putNumber(frames, sizeof frames, recorder_.lastFrame());
    ok &= writeText(fd, "tamago " TAMAGO_VERSION " report\nwhy: ") && writeText(fd, reason) &&
          writeText(fd, "\nframes run: ") && writeText(fd, frames) &&
          writeText(
              fd,
              "\n\ninput.txt    the session's input from its first frame, with the save it started from; it\n"
              "             replays to the frame into an empty data folder:\n"
              "             tamago --headless --input input.txt --data-dir /tmp/replay-data --trace t.jsonl\n"
              "start-data/  the data folder's files as the session started, to look at\n"
              "trace.jsonl  the trace of the last frames (up to 4 MB)\n"
              "log.txt      the last 1 MB the game wrote to standard error\n");
    ::close(fd);
    return ok;
}

// Answers the exit code: 0 for a report written or help shown, 2 for bad options or no usable data
// folder, 1 when no window could be asked or none answered in time.
int runReportCommand(const std::vector<std::string>& args) {
    std::string given;
    std::string error;
    const auto options = readCommandLine(args, kReport, " (see tamago report --help)", error);
    if (!options) {
        std::fprintf(stderr, "tamago report: %s\n", error.c_str());
        return 2;
    }
    for (const GivenOption& option : *options) {
        if (option.name == "--data-dir") {
            given = option.value;
        } else if (option.name == "--help") {
            std::fputs(("usage: tamago report [options]\n" + optionsHelp(kReport) +
                        "  asks the game window running on that data folder to write a bug report to\n"
                        "  DIR/reports/DATE/ (its recording, trace and log), as F12 in the window does.\n")
                           .c_str(),
                       stdout);
            return 0;
        }
    }
    const auto chosen = chooseDataFolder(given, std::getenv, error);
    if (!chosen) {
        std::fprintf(stderr, "tamago report: %s\n", error.c_str());
        return 2;
    }
    const fs::path data = *chosen;
    const fs::path pidFile = data / kPidFile;
    long pid = 0;
    // A missing or unreadable file leaves pid at 0. The test for pid > 0 matters, since kill()
    // with 0 or a negative number addresses whole groups of processes.
    std::ifstream(pidFile) >> pid;
    std::error_code ec;
    // Only a running tamago of this very program is asked, never whatever process has that number now.
    const bool ours = pid > 0 && fs::equivalent(fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec),
                                                fs::read_symlink("/proc/self/exe", ec), ec);
    if (!ours) {
        std::fprintf(stderr, "tamago report: no game window is running on the data folder %s\n",
                     data.c_str());
        return 1;
    }
    const fs::path reports = data / "reports";
    // Must be taken before the signal is sent, so that a folder seen later can be told from older
    // reports. If there is no reports folder yet, the set stays empty.
    std::set<fs::path> before;
    for (const auto& e : fs::directory_iterator(reports, ec)) before.insert(e.path());
    if (::kill(pid_t(pid), SIGUSR1) != 0) {
        std::fprintf(stderr, "tamago report: the game window (process %ld) could not be asked: %s\n", pid,
                     std::strerror(errno));
        return 1;
    }
    // Looks 100 times, 100 ms apart, which makes the 10 seconds of the message below. A new folder
    // counts only once it has its about.txt, so a report still being written is not announced.
    for (int i = 0; i < 100; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (const auto& e : fs::directory_iterator(reports, ec))
            if (!before.count(e.path()) && fs::exists(e.path() / "about.txt", ec)) {
                std::printf("tamago: report written to %s\n", e.path().c_str());
                return 0;
            }
    }
    std::fprintf(stderr, "tamago report: the game window did not write a report within 10 seconds\n");
    return 1;
}

}  // namespace tamago
