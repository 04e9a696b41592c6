// The share plug-in: the capture at the end of the frame into its cache picture, the composed text,
// the desktop's clipboard, pictures folder and notice, and the trace of headless runs.
#include <gtest/gtest.h>

#include <ctime>

#include <fstream>
#include <map>

#include "platform/share/DesktopShare.h"
#include "platform/share/SharePlugin.h"
#include "tests/sdl/SdlTestSupport.h"

namespace tamago::test {
namespace {

// Follows a share from the plug-in to the ShareTarget registered as the engine's service. The
// plug-in composes the text and chooses the picture, and the target decides what becomes of them:
// this one keeps the items for inspection, the desktop one copies text and file, and the tracing
// one writes them to the engine's trace. The desktop tests replace the clipboard and the
// environment with lambdas and work in temporary folders, so the player's own are left alone.
struct RecordingTarget : ShareTarget {
    std::vector<ShareItem> items;
    void share(Engine&, const ShareItem& item) override { items.push_back(item); }
};

TEST(SharePlugin, CapturesTheFinishedFrameIntoItsCachePictureAndSharesIt) {
    WorldRig rig(64, 96);
    rig.addCamera(0.48f, {0.2f, 0.4f, 0.6f, 1});
    RecordingTarget target;
    rig.engine().setService<ShareTarget>(&target);
    auto& plugin = rig.engine().createObject("ShareControl").add<SharePlugin>();
    plugin.link = "https://example.org/tamago";
    rig.engine().runFrame();
    plugin.Share("before");
    ASSERT_EQ(target.items.size(), 1u);
    EXPECT_FALSE(target.items[0].image) << "no capture yet: no picture";
    // This only asks for a capture; the picture is there once the next frame has run.
    plugin.CaptureScreenshot();
    EXPECT_FALSE(plugin.hasCapture()) << "the capture waits for the end of the frame";
    rig.engine().runFrame();
    ASSERT_TRUE(plugin.hasCapture());
    ASSERT_TRUE(std::filesystem::exists(plugin.cachePicturePath()));
    plugin.hashTag = "Tirrebo";
    plugin.Share("7次防禦成功了！");
    ASSERT_EQ(target.items.size(), 2u);
    // The parts are joined by single spaces, and the plug-in puts the "#" before the tag itself.
    EXPECT_EQ(target.items[1].text, "7次防禦成功了！ #Tirrebo https://example.org/tamago");
    EXPECT_EQ(target.items[1].image, plugin.cachePicturePath());
    // A path given by the caller wins over the capture that is still held, and is passed on
    // unchanged.
    plugin.Share("x", std::string("/data/tamagolastss.png"));
    EXPECT_EQ(target.items[2].image, std::filesystem::path("/data/tamagolastss.png"));
}

TEST(DesktopShare, PicturesFolderTable) {
    TempDir dir;
    dir.write("config/user-dirs.dirs", "# comment\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    // In order: an absolute XDG_PICTURES_DIR from the environment wins; without it user-dirs.dirs
    // in the config folder is read and its $HOME expanded, so "$HOME/Bilder" gives /home/a/Bilder;
    // with no such file it is Pictures under HOME; and a relative XDG_PICTURES_DIR is passed over.
    // "Tamago" is added in each case.
    const struct {
        std::map<std::string, std::string> env;
        std::string expected;
    } cases[] = {
        {{{"HOME", "/home/a"}, {"XDG_PICTURES_DIR", "/media/pics"}}, "/media/pics/Tamago"},
        {{{"HOME", "/home/a"}, {"XDG_CONFIG_HOME", dir.str("config")}}, "/home/a/Bilder/Tamago"},
        {{{"HOME", "/home/a"}, {"XDG_CONFIG_HOME", dir.str("none")}}, "/home/a/Pictures/Tamago"},
        {{{"HOME", "/home/a"}, {"XDG_PICTURES_DIR", "relative"}, {"XDG_CONFIG_HOME", "/nowhere"}},
         "/home/a/Pictures/Tamago"},
    };
    for (const auto& c : cases) {
        // Answers as getenv does, with null for an unset name; the pointer leads into the row's
        // map, which outlives the call.
        auto env = [&c](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(DesktopShareTarget::picturesFolder(env).string(), c.expected);
    }
}

TEST(DesktopShare, TextToTheClipboardPictureIntoThePicturesFolderAndANotice) {
    WorldRig rig(64, 96);
    TempDir home;
    // The bytes are no valid PNG, so the test passes only if the file is copied without being
    // decoded.
    home.write("cache/share.png", "not really a picture, only bytes to copy");
    std::string clipboard;
    const std::string pictures = home.str("Pictures");
    const std::string homePath = home.path().string();
    // Both lambdas refer to the strings above, which are declared before the target so that they
    // outlive it.
    DesktopShareTarget target(
        rig.engine(),
        [&](const std::string& t) {
            clipboard = t;
            return true;
        },
        [&](const char* name) -> const char* {
            if (std::string(name) == "XDG_PICTURES_DIR") return pictures.c_str();
            // The pictures folder lies inside this HOME, which is why the notice can show it as
            // "~/Pictures/Tamago/".
            if (std::string(name) == "HOME") return homePath.c_str();
            return nullptr;
        });
    target.share(rig.engine(), {"12回成功！ #tag https://example.org", home.path() / "cache/share.png"});
    EXPECT_EQ(clipboard, "12回成功！ #tag https://example.org");
    ASSERT_FALSE(target.lastPicture().empty());
    EXPECT_EQ(target.lastPicture().parent_path(), std::filesystem::path(pictures) / "Tamago");
    std::ifstream in(target.lastPicture());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
              "not really a picture, only bytes to copy");
    // The folder under "~" and the file name on lines of their own: a narrow screen breaks the notice
    // between them, never inside a name.
    EXPECT_EQ(target.notice(), "シェアする文をコピーしました\n画像の保存先：\n~/Pictures/Tamago/\n" +
                                   target.lastPicture().filename().string());
    // A share without a picture must clear what the one before left: no last picture, and a notice
    // about the text only.
    target.share(rig.engine(), {"again", std::nullopt});
    EXPECT_TRUE(target.lastPicture().empty());
    EXPECT_EQ(target.notice(), "シェアする文をコピーしました")
        << "in the player's language (Japanese by default)";
}

// Links planted in the pictures folder under the names a share would take are never followed, and a
// taken name is never written over: the picture goes under the next free name, or nowhere.
TEST(DesktopShare, PlantedLinksAreNeverFollowedAndTakenNamesNeverOverwritten) {
    namespace fs = std::filesystem;
    WorldRig rig(64, 96);
    TempDir home;
    home.write("cache/share.png", "picture bytes");
    const std::string pictures = home.str("Pictures");
    const fs::path folder = fs::path(pictures) / "Tamago", outside = home.path() / "outside";
    fs::create_directories(folder);
    fs::create_directories(outside);
    // The names of this second and the next, in case the clock ticks over during the test.
    auto plant = [&](int names) {
        // The time is taken anew on each call, since the second planting may happen in a later
        // second than the first.
        const std::time_t now = std::time(nullptr);
        for (std::time_t t : {now, now + 1}) {
            std::tm tm{};
            // The names carry local time, so the planted ones match those a share takes on the
            // same machine.
            localtime_r(&t, &tm);
            char stamp[32];
            std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
            // The first name has no number and the following ones count from 2:
            // "tamago-<stamp>.png", then "tamago-<stamp>-2.png", up to the count asked for.
            for (int n = 1; n <= names; ++n) {
                const std::string name =
                    std::string("tamago-") + stamp + (n == 1 ? "" : "-" + std::to_string(n)) + ".png";
                // With an error code a name that already exists is skipped instead of throwing;
                // the second planting meets the links of the first and perhaps the saved picture.
                std::error_code ec;
                // The link's target does not exist. A check that follows links would take the name
                // for free, and writing through it would create a file in `outside`, which the
                // test finds by that folder no longer being empty.
                fs::create_symlink(outside / name, folder / name, ec);
            }
        }
    };
    DesktopShareTarget target(
        rig.engine(), [](const std::string&) { return true; },
        [&](const char* name) -> const char* {
            return std::string(name) == "XDG_PICTURES_DIR" ? pictures.c_str() : nullptr;
        });
    // Takes only the unnumbered name of each second, so the picture has to land under "-2".
    plant(1);
    target.share(rig.engine(), {"text", home.path() / "cache/share.png"});
    ASSERT_FALSE(target.lastPicture().empty());
    EXPECT_FALSE(fs::is_symlink(target.lastPicture())) << target.lastPicture();
    EXPECT_NE(target.lastPicture().filename().string().find("-2.png"), std::string::npos)
        << target.lastPicture();
    EXPECT_TRUE(fs::is_empty(outside)) << "a dangling link was followed out of the folder";

    // Now the names up to "-99" are taken for both seconds; the share has to give up, leave the
    // last picture empty and say so in the notice.
    plant(99);
    target.share(rig.engine(), {"text", home.path() / "cache/share.png"});
    EXPECT_TRUE(target.lastPicture().empty()) << "every name taken: " << target.lastPicture();
    EXPECT_NE(target.notice().find("画像を保存できませんでした"), std::string::npos) << target.notice();
    EXPECT_TRUE(fs::is_empty(outside));
}

TEST(TraceShare, HeadlessSharesAreRecordedWithTextAndPicturePath) {
    WorldRig rig(64, 96);
    // The trace must be open before the frame that is to record the share.
    ASSERT_TRUE(rig.engine().trace().open((rig.dir() / "t.jsonl").string()));
    TraceShareTarget target;
    rig.engine().setService<ShareTarget>(&target);
    auto& plugin = rig.engine().createObject("ShareControl").add<SharePlugin>();
    plugin.hashTag = "Tirrebo";
    plugin.link = "L";
    plugin.Share("7", std::string("/d/tamagolastss.png"));
    // The share is written with the frame's line, so a frame has to run after it.
    rig.engine().runFrame();
    rig.engine().trace() = Trace{};  // closes the file
    // Read after the trace is closed, so that the line is in the file; the share is expected in
    // the first one, as text and picture path in that order.
    std::ifstream in(rig.dir() / "t.jsonl");
    std::string line;
    std::getline(in, line);
    EXPECT_NE(line.find(R"("share":["7 #Tirrebo L","/d/tamagolastss.png"])"), std::string::npos) << line;
}

}  // namespace
}  // namespace tamago::test
