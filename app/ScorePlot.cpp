// Drawing the score histogram as SVG.
#include "app/ScorePlot.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/Files.h"

namespace tamago {

namespace {

// Replaces the characters that would end a text node or a double-quoted attribute. An apostrophe
// passes unchanged, so the result doesn't fit a single-quoted attribute. Only text() calls it:
// rect() and line() insert their colours and `extra` as they stand, so those must be valid SVG
// already.
std::string esc(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

// Rounds to a tenth, so 33.333 becomes "33.3". Coordinates, lengths and the means in the heading
// share this form.
std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// A step of 1, 2 or 5 times a power of ten that cuts `range` into at most `most` pieces.
int niceStep(double range, int most) {
    // Candidates rise as 1, 2, 5, 10, 20, 50 and so on, so the first that fits is the smallest.
    // With a range of 301 and at most 120 pieces, 301/2 is 150.5 and too many, 301/5 is 60.2, so
    // the answer is 5. A fit is the only way out of the loop, so `most` must be positive.
    for (int p = 1;; p *= 10)
        for (int m : {1, 2, 5})
            if (range / (m * p) <= most) return m * p;
}

// Callers fill this by position, often leaving off the tail, so the order of the fields matters.
// The three pointers are not owned and must outlive the call to text().
struct Text {
    double x, y;
    std::string text;
    int size = 28;
    const char* anchor = "start";
    const char* colour = "#4a2c17";
    const char* weight = "normal";
    double rotate = 0;
};

std::string text(const Text& t) {
    std::string s = "<text x=\"" + num(t.x) + "\" y=\"" + num(t.y) + "\" font-size=\"" +
                    std::to_string(t.size) + "\" text-anchor=\"" + t.anchor + "\" fill=\"" + t.colour +
                    "\" font-weight=\"" + t.weight + "\"";
    // The turn is about the text's own anchor point, so x and y keep their meaning for rotated
    // text.
    if (t.rotate != 0) s += " transform=\"rotate(" + num(t.rotate) + " " + num(t.x) + " " + num(t.y) + ")\"";
    return s + ">" + esc(t.text) + "</text>\n";
}

// Negative sizes become 0, because SVG does not accept a negative width or height.
std::string rect(double x, double y, double w, double h, const char* fill, const char* extra = "") {
    return "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(std::max(0.0, w)) +
           "\" height=\"" + num(std::max(0.0, h)) + "\" fill=\"" + fill + "\" " + extra + "/>\n";
}

std::string line(double x0, double y0, double x1, double y1, const char* colour, double width,
                 const char* extra = "") {
    return "<line x1=\"" + num(x0) + "\" y1=\"" + num(y0) + "\" x2=\"" + num(x1) + "\" y2=\"" + num(y1) +
           "\" stroke=\"" + colour + "\" stroke-width=\"" + num(width) + "\" " + extra + "/>\n";
}

}  // namespace

// Needs scores in ascending order. For 11 scores and p = 0.9 the index is floor(0.9 * 10 + 0.5) =
// 9, the tenth score. The empty case must be answered first, since size() - 1 would wrap around on
// an empty vector.
int scorePercentile(const std::vector<int>& sorted, double p) {
    if (sorted.empty()) return 0;
    const size_t i =
        std::min(sorted.size() - 1, static_cast<size_t>(std::floor(p * double(sorted.size() - 1) + 0.5)));
    return sorted[i];
}

std::string scoresSvg(const ScoreSummary& s) {
    // Sized for a phone's screenshot: 1080 wide, letters of 26 pixels and more.
    const double W = 1080, H = 1270, left = 120, right = 40, top = 230, plotH = 620;
    const double plotW = W - left - right, bottom = top + plotH;
    // At least 10, so that rounds which all scored 0 still get a readable axis.
    const int maxScore = std::max(10, s.max);
    // A score v fills the slot from v to v + 1, so the axis needs one slot more than the highest
    // score.
    const double xMax = maxScore + 1;
    auto xOf = [&](double score) { return left + score / xMax * plotW; };

    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(W) + "\" height=\"" +
                      num(H) + "\" viewBox=\"0 0 " + num(W) + " " + num(H) +
                      "\" font-family=\"Noto Sans CJK JP, Noto Sans, sans-serif\">\n";
    svg += rect(0, 0, W, H, "#fff6e0");
    svg += text({W / 2, 56,
                 "Scores of " + std::to_string(s.rounds) + " bot rounds, seed " + std::to_string(s.seed), 38,
                 "middle", "#4a2c17", "bold"});
    svg += text({W / 2, 100, "bot: " + s.bot, 26, "middle"});
    svg += text({W / 2, 140,
                 "mean " + num(s.meanScore) + "   p10 " + std::to_string(s.p10) + "   p50 " +
                     std::to_string(s.p50) + "   p90 " + std::to_string(s.p90) + "   max " +
                     std::to_string(s.max) + "   round " + num(s.meanSeconds) + " s",
                 26, "middle"});

    // Dish bands behind the bars, each named where it has room (every few where they crowd).
    double lastNamed = -1e9;
    std::string names;  // drawn over the bars, with a halo of the background
    // Relies on the dishes being in ascending order of `from`: the first one past the axis ends
    // the loop.
    for (size_t d = 0; d < s.dishes.size() && s.dishes[d].from <= maxScore; ++d) {
        const double x0 = xOf(s.dishes[d].from);
        // A band ends where the next dish starts, cut at the right edge of the plot; the last
        // dish's band runs to that edge.
        const double x1 =
            d + 1 < s.dishes.size() ? xOf(std::min<double>(s.dishes[d + 1].from, xMax)) : xOf(xMax);
        svg += rect(x0, top, x1 - x0, plotH, d % 2 ? "#fbe3c4" : "#fff0d4");
        svg += line(x0, top, x0, bottom, "#e0a15a", 1);
        // A turned label takes up about its letter height across, so names need 32 pixels between
        // them. With bands at 120, 140 and 160 the first and third are named: `lastNamed` moves
        // only when a name is placed.
        if (x0 - lastNamed >= 32) {
            lastNamed = x0;
            char label[16];
            std::snprintf(label, sizeof label, "%02d ", s.dishes[d].id);
            Text t{x0 + 26, top + 12, label + s.dishes[d].name, 24, "end", "#7a4a22"};
            t.rotate = -90;
            names += text(t);
        }
    }

    // Bars: one score per bar while they are wide enough, otherwise a few scores each.
    const int width = std::max(1, niceStep(xMax, 120));
    const int bins = int(std::ceil(xMax / width));
    std::vector<int> counts(size_t(bins), 0);
    // The clamp puts a score outside 0..s.max into the first or last bin instead of indexing past
    // the vector.
    for (int v : s.scores) ++counts[size_t(std::clamp(v / width, 0, bins - 1))];
    // At least 1, so that yMax is above 0 when there are no scores; yOf divides by it.
    const int most = std::max(1, *std::max_element(counts.begin(), counts.end()));
    const int yStep = niceStep(most, 6);
    // Rounded up to a whole step so that the highest tick lies on the top edge: for 37 rounds the
    // step is 10 and yMax is 40.
    const double yMax = std::ceil(double(most) / yStep) * yStep;
    auto yOf = [&](double count) { return bottom - count / yMax * plotH; };
    for (int b = 0; b < bins; ++b) {
        if (!counts[size_t(b)]) continue;
        const double x0 = xOf(b * width), x1 = xOf((b + 1) * width);
        // Leaves a pixel between neighbouring bars, but keeps each bar at least one pixel wide.
        svg += rect(x0 + 0.5, yOf(counts[size_t(b)]), std::max(1.0, x1 - x0 - 1),
                    bottom - yOf(counts[size_t(b)]), "#f29a1e");
    }

    // The stroke is painted before the fill, so the halo surrounds the letters without eating into
    // them.
    svg += "<g paint-order=\"stroke\" stroke=\"#fff6e0\" stroke-width=\"6\" stroke-linejoin=\"round\">\n" +
           names + "</g>\n";

    // Axes with ticks and their names.
    svg += line(left, bottom, W - right, bottom, "#5a3a22", 3);
    svg += line(left, top, left, bottom, "#5a3a22", 3);
    const int xStep = niceStep(xMax, 10);
    for (int v = 0; v <= maxScore; v += xStep) {
        svg += line(xOf(v), bottom, xOf(v), bottom + 12, "#5a3a22", 2);
        svg += text({xOf(v), bottom + 42, std::to_string(v), 26, "middle"});
    }
    for (double c = 0; c <= yMax + 1e-9; c += yStep) {
        svg += line(left - 12, yOf(c), left, yOf(c), "#5a3a22", 2);
        svg += text({left - 18, yOf(c) + 9, std::to_string(int(c)), 26, "end"});
    }
    svg +=
        text({left + plotW / 2, bottom + 86, "score (guards in the round)", 28, "middle", "#4a2c17", "bold"});
    Text yName{
        34,    top + plotH / 2, width == 1 ? "rounds" : "rounds per " + std::to_string(width) + " scores",
        28,    "middle",        "#4a2c17",
        "bold"};
    yName.rotate = -90;
    svg += text(yName);

    // The percentiles as lines over the bars.
    const std::pair<const char*, int> marks[] = {{"p10", s.p10}, {"p50", s.p50}, {"p90", s.p90}};
    for (const auto& [name, v] : marks) {
        // p50's label sits a row higher, so that close percentiles stay apart.
        const double x = xOf(v + 0.5), y = name == std::string("p50") ? top - 44 : top - 14;
        svg += line(x, y + 4, x, bottom, "#b0302a", 3, "stroke-dasharray=\"10,6\"");
        svg += text({x, y, std::string(name) + " " + std::to_string(v), 26, "middle", "#b0302a", "bold"});
    }

    // How far the mother's moods got: bars of the share of rounds.
    const double my = bottom + 150;  // below the score axis' name
    svg += text({left, my, "rounds that reached each mood stage", 28, "start", "#4a2c17", "bold"});
    const std::pair<std::string, double> stages[] = {
        {"normal", 1.0}, {"first super stage", s.firstStage}, {"second super stage", s.secondStage}};
    for (size_t i = 0; i < 3; ++i) {
        const double y = my + 30 + double(i) * 62;
        svg += text({left, y + 34, stages[i].first, 26});
        // Leaves 290 pixels for the stage's name and 140 for the percentage. Of the plot's 920
        // pixels 490 remain, so a share of 0.5 is drawn 245 wide.
        const double bx = left + 290, bw = plotW - 290 - 140;
        svg += rect(bx, y + 8, bw, 34, "#f3dcc0");
        svg += rect(bx, y + 8, bw * stages[i].second, 34,
                    i == 0   ? "#c9a27a"
                    : i == 1 ? "#f2731e"
                             : "#d9381e");
        svg += text({bx + bw + 16, y + 34, num(100 * stages[i].second) + " %", 26});
    }
    if (s.stopped)
        svg += text({left, H - 30, std::to_string(s.stopped) + " rounds were stopped at the time limit", 24});
    return svg + "</svg>\n";
}

// The ordered JSON type keeps the keys in the order they are assigned here.
nlohmann::ordered_json scoresJson(const ScoreSummary& s) {
    nlohmann::ordered_json j;
    j["rounds"] = s.rounds;
    j["stopped"] = s.stopped;
    j["seed"] = s.seed;
    j["bot"] = s.bot;
    j["score"] = {{"mean", s.meanScore}, {"p10", s.p10}, {"p25", s.p25}, {"p50", s.p50},
                  {"p75", s.p75},        {"p90", s.p90}, {"max", s.max}};
    j["roundSeconds"] = s.meanSeconds;
    j["moodStages"] = {{"first", s.firstStage}, {"second", s.secondStage}};
    auto dishes = nlohmann::ordered_json::array();
    // Dishes that no round earned are left out, unlike in the picture. The cast comes before the
    // division, so 30 of 200 rounds gives 0.15 and not 0.
    for (const auto& d : s.dishes)
        if (d.rounds)
            dishes.push_back(
                {{"id", d.id}, {"from", d.from}, {"name", d.name}, {"share", double(d.rounds) / s.rounds}});
    j["dishes"] = dishes;
    j["scores"] = s.scores;
    return j;
}

std::string writeScorePictures(const std::string& dir, const std::string& svg) {
    namespace fs = std::filesystem;
    // With an error code this call doesn't throw; a folder that could not be made shows up as the
    // failed write of the SVG below.
    std::error_code ec;
    fs::create_directories(dir, ec);
    const fs::path svgFile = fs::path(dir) / "scores.svg", png = fs::path(dir) / "scores.png";
    if (!writeFileAtomically(svgFile, svg)) return "cannot write " + svgFile.string();
    // The picture is made under a temporary name in the same folder and then renamed, so a failed
    // conversion leaves an earlier scores.png as it was.
    const fs::path tmp = png.string() + ".tmp";
    // rsvg-convert is run directly (no shell), on our own file names.
    const pid_t pid = ::fork();
    // execlp returns only when it fails. _exit then ends the child without flushing the stdio
    // buffers it inherited, which would print the parent's pending output twice.
    if (pid == 0) {
        ::execlp("rsvg-convert", "rsvg-convert", "-f", "png", "-o", tmp.c_str(), svgFile.c_str(), nullptr);
        ::_exit(127);
    }
    int status = 0;
    // Tested in this order because `status` means something only after waitpid has answered for
    // this child. A converter killed by a signal counts as a failure too.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fs::remove(tmp, ec);
        return "cannot make " + png.string() + " from " + svgFile.string() +
               (pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 127
                    ? " (rsvg-convert is not installed)"
                    : "");
    }
    fs::rename(tmp, png, ec);
    return ec ? "cannot write " + png.string() : "";
}

}  // namespace tamago
