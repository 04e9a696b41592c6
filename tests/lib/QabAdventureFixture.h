// Fixtures for the adventure layer's tests: a concrete adventure that records what reaches its hooks,
// wired to a message window, two faces, four animation slots and a graphics object of a 640 x 1136
// screen, with scripts assembled from the text form into the temporary resource folder.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/Render.h"
#include "lib/core/QabLib_Animation.h"
#include "lib/core/QabLib_Graphics.h"
#include "lib/core/QabLib_Image.h"
#include "lib/script/QabExLib_Adventure.h"
#include "lib/script/QabExLib_AdventureMessage.h"
#include "lib/script/QabExLib_Face.h"
#include "tests/lib/GSystemFixture.h"
#include "tools/evasm/src/Evasm.h"

namespace tamago::test {

class TestAdventure : public QabExLib_Adventure {
  public:
    std::vector<int32_t> ownCodes;
    int32_t customFads = 0;
    std::vector<std::string> log;

    TestAdventure() {
        logSink = [this](const std::string& line) { log.push_back(line); };
    }
    bool gameOriEvent(int32_t code) override {
        ownCodes.push_back(code);
        return false;
    }
    void entryMessage(const std::string& title, const std::string& mes) override {
        if (adMes) adMes->setMessage(title, mes);
    }

  protected:
    void checkCustomFad() override { ++customFads; }
};

inline std::shared_ptr<QabLib_Image> sizedImage(int w, int h) {
    return std::make_shared<QabLib_Image>(std::make_shared<SizeOnlyTexture>(w, h));
}

// The wiring of a story scene, without the scene: what a concrete owner hands to fastInit2.
struct AdventureRig {
    QabLib_Graphics g;
    QabExLib_AdventureMessage mes;
    std::array<int32_t, 32> t{};
    std::array<int32_t, 32> p{};
    std::array<int32_t, 4> ef{};
    std::vector<QabLib_SelectList*> lists;
    std::array<std::unique_ptr<QabLib_Animation>, 4> objects;
    std::array<std::unique_ptr<QabExLib_Face>, 2> faces;
    TestAdventure ad;

    explicit AdventureRig(QabLib_GSystem& gs, int screenW = 640, int screenH = 1136) {
        g.init(screenW, screenH, 640, 1136);
        mes.fastInit2(&g, 3, 40, 900, 0, 40);
        for (int i = 0; i < 2; ++i) {
            faces[size_t(i)] = std::make_unique<QabExLib_Face>();
            faces[size_t(i)]->fastInit2(i == 0 ? "Mum" : "Egg", "", 2, 2, 0);
        }
        ad.fastInit2(&gs, 0, &mes, 5, t, p, ef, lists, objects, faces);
        ad.setSystemColor(3, std::vector<int32_t>{0x000000, 0xffffff, 0xe5533d});
    }
};

class QabAdventureTest : public GSystemTest {
  protected:
    void SetUp() override {
        GSystemTest::SetUp();
        rig = std::make_unique<AdventureRig>(gs());
    }
    void TearDown() override {
        rig.reset();
        GSystemTest::TearDown();
    }
    // Assembles `body` as eventer "main" of bin/<name> and starts it.
    void start(const std::string& body, const std::string& name = "t.ev") {
        const auto result = evasm::assemble("eventer \"main\"\n" + body);
        ASSERT_FALSE(result.error) << result.error->text() << "\n" << body;
        writeResource("bin/" + name, result.bytes);
        ASSERT_GE(ad().setEventer(name, "main"), 0) << body;
    }
    TestAdventure& ad() { return rig->ad; }
    QabExLib_Face& face(int n) { return *rig->faces[size_t(n)]; }

    std::unique_ptr<AdventureRig> rig;
};

}  // namespace tamago::test
