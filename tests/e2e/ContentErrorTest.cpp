// Damaged content through the real program: a number too large in a scene file, build settings that
// are not what they must be, a truncated sound, a tune the mixer cannot decode, a broken picture. Each is one
// clear line naming the file, said once; what can go on goes on, and nothing aborts.
#include <functional>

#include "tests/e2e/E2eSupport.h"

namespace tamago::e2e {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, not an error. The stream buffer iterators
// skip no whitespace, and binary mode keeps the bytes of sounds and pictures as they are.
std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeText(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// The whole file is read before writeText truncates it, so reading and writing the same path is
// fine. A file shorter than `keep` stays as it was.
void cut(const fs::path& p, size_t keep) {
    writeText(p, readText(p).substr(0, keep));
}

// Bytes [from, to) of the file zeroed: the headers the loader reads stay whole, the decoder's do not.
void zero(const fs::path& p, size_t from, size_t to) {
    std::string text = readText(p);
    for (size_t i = from; i < to && i < text.size(); ++i) text[i] = 0;
    writeText(p, text);
}

// The first "sizeDelta" of the collection scene holds `value` as its x.
void collectionSizeDelta(const fs::path& res, const std::string& value) {
    const fs::path scene = res / "scenes/game_collection.json";
    // The scene is edited as text, because a parsed number could not hold 1e400.
    std::string text = readText(scene);
    const size_t at = text.find("\"sizeDelta\"");
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_NE(at, std::string::npos);
    // The comma is sought from the bracket on, so just the first element is replaced: with 1e400,
    // [640, 80] becomes [1e400, 80].
    const size_t open = text.find('[', at), comma = text.find(',', open);
    text.replace(open + 1, comma - open - 1, value);
    writeText(scene, text);
}

// Moves on by one character after each match, so overlapping matches count too: "aa" is found
// twice in "aaa".
size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(ContentErrors, EachIsOneLineAndTheRestGoesOn) {
    const struct {
        const char* what;
        std::function<void(const fs::path& res)> damage;
        std::string scene;
        int exitCode;
        std::string line;
        bool mixer = false;  // recorded through the real mixer (--audio-out), whose decoder finds it
    } cases[] = {
        {"a number too large for a double", [](const fs::path& r) { collectionSizeDelta(r, "1e400"); },
         "game_collection", 1,
         "scenes/game_collection.json: malformed JSON: [json.exception.out_of_range.406] number overflow "
         "parsing '1e400'"},
        {"a number too large for a float", [](const fs::path& r) { collectionSizeDelta(r, "1e300"); },
         "game_collection", 1, "the number 1e+300 is too large"},
        {"build settings that are a list",
         [](const fs::path& r) { writeText(r / "settings/build.json", "[]"); }, "game_title", 1,
         "the build settings file settings/build.json is not a JSON object"},
        {"build settings without the save keys",
         [](const fs::path& r) { writeText(r / "settings/build.json", R"({"save": {"passPhrase": 5}})"); },
         "game_title", 1,
         "build settings settings/build.json lack the text fields save.passPhrase and save.salt"},
        {"a truncated sound", [](const fs::path& r) { cut(r / "audio/se06.wav", 3000); }, "game_title", 0,
         "cannot play audio/se06.wav: a chunk runs past the end of the file; it stays silent"},
        {"a truncated tune", [](const fs::path& r) { cut(r / "audio/bgm01.ogg", 100); }, "game_title", 0,
         "cannot play audio/bgm01.ogg: the Ogg stream has no proper end; it stays silent"},
        {"a tune whose decoder headers are damaged",
         [](const fs::path& r) { zero(r / "audio/bgm02.ogg", 80, 400); }, "game_main", 0,
         "tamago: cannot play the tune audio/bgm02.ogg: a damaged Vorbis header; it stays silent", true},
        {"a broken picture", [](const fs::path& r) { cut(r / "title_bg_new.png", 200); }, "game_title", 0,
         "title_bg_new.png: it does not decode as the picture its header names; it is left out"},
    };
    for (const auto& c : cases) {
        TempFolder dir;
        const fs::path res = dir.path() / "res";
        fs::copy(fs::path(TAMAGO_BINARY_DIR) / "resources", res, fs::copy_options::recursive);
        c.damage(res);
        const std::string trace = dir.str("trace.jsonl");
        std::vector<std::string> args = {
            "--headless",    "--frames", "40",    "--resources", res.string(), "--data-dir",
            dir.str("data"), "--scene",  c.scene, "--trace",     trace};
        if (c.mixer) args.insert(args.end(), {"--audio-out", dir.str("out.wav")});
        const auto r = runTamago(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.what << ": " << r.output;
        EXPECT_EQ(count(r.output, c.line), 1u) << c.what << ": said once: " << r.output;
        if (c.exitCode != 0) continue;
        const auto lines = readTrace(trace);
        ASSERT_EQ(lines.size(), 40u) << c.what << ": the game plays on";
        EXPECT_EQ(lines.back()["scene"], c.scene) << c.what;
    }
}

}  // namespace
}  // namespace tamago::e2e
