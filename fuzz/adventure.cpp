// Fuzzes the adventure layer through the story scene that owns it: the input becomes the code of one
// eventer made of adventure commands (with some of the base set between them) whose operands are the
// input's own bytes, laid out as the command table says. The real StoryDemo plays it for a few hundred
// frames, drawing each one, with taps now and then. Reads outside an array, crashes and endless turns
// are the faults looked for.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/gui/GuiPass.h"
#include "lib/core/QabLib_GSystem.h"
#include "lib/core/QabLib_Host.h"
#include "lib/script/QabExLib_Adventure.h"
#include "samples/story/StoryDemo.h"

namespace {

namespace fs = std::filesystem;
using namespace tamago;

using Op = QabEventOperand;

struct Command {
    uint16_t code;
    std::vector<Op> operands;
};

// The two command sets, each read from the command table on its own: a command added to either set
// joins the picks of its set and moves no other.
const std::vector<Command>& baseCommands() {
    using enum QabEventOperand;
    static const std::vector<Command> t = {
#define EV_BASE(code, constant, name, ...) {code, {__VA_ARGS__}},
#include "lib/script/EventCommands.def"
    };
    return t;
}

const std::vector<Command>& adventureCommands() {
    using enum QabEventOperand;
    static const std::vector<Command> t = {
#define EV_ADVENTURE(code, constant, name, ...) {code, {__VA_ARGS__}},
#include "lib/script/EventCommands.def"
    };
    return t;
}

class Bytes {
  public:
    Bytes(const uint8_t* d, size_t n) : d_(d), n_(n) {}
    bool done() const { return at_ >= n_; }
    uint8_t next() { return at_ < n_ ? d_[at_++] : 0; }

  private:
    const uint8_t* d_;
    size_t n_;
    size_t at_ = 0;
};

void put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(uint8_t(v >> (8 * i)));
}

// A short text: a length below 16 from the input, then that many of its bytes (often not Shift-JIS).
void putString(std::vector<uint8_t>& out, Bytes& in) {
    const int n = in.next() % 16;
    put(out, uint32_t(n), 2);
    for (int i = 0; i < n; ++i) out.push_back(in.next());
}

std::vector<uint8_t> code(Bytes& in) {
    const auto& base = baseCommands();
    const auto& adventure = adventureCommands();
    std::vector<uint8_t> out;
    while (!in.done() && out.size() < 4000) {
        const uint8_t pick = in.next();
        // Mostly the adventure commands; some of the base set; now and then a stray code.
        const Command* c = nullptr;
        if (pick < 200) {
            c = &adventure[pick % adventure.size()];
        } else if (pick < 250) {
            c = &base[pick % base.size()];
        } else {
            put(out, uint32_t(in.next()) << 8 | in.next(), 2);
            continue;
        }
        put(out, c->code, 2);
        for (Op op : c->operands) {
            switch (op) {
                case Op::U8:
                case Op::Block:
                    put(out, in.next(), 1);
                    break;
                case Op::U16:
                case Op::I16:
                    put(out, uint32_t(in.next()) << 8 | in.next(), 2);
                    break;
                case Op::I32:
                    for (int i = 0; i < 4; ++i) out.push_back(in.next());
                    break;
                case Op::Str:
                    putString(out, in);
                    break;
                case Op::BlockList: {
                    const int n = in.next() % 4;
                    put(out, uint32_t(n), 2);
                    for (int i = 0; i < n; ++i) out.push_back(in.next());
                    break;
                }
                case Op::Items: {
                    const int n = in.next() % 4;
                    put(out, uint32_t(n), 1);
                    for (int i = 0; i < n; ++i) putString(out, in);
                    break;
                }
                case Op::Telop: {
                    const int n = in.next() % 5;
                    put(out, uint32_t(n), 2);
                    for (int i = 0; i < n; ++i) putString(out, in);
                    break;
                }
                case Op::Shadow: {
                    const uint8_t red = in.next();
                    put(out, red & 0x80 ? 0xFFFFu : red, 2);
                    if (!(red & 0x80))
                        for (int i = 0; i < 3; ++i) put(out, in.next(), 2);
                    break;
                }
            }
        }
    }
    return out;
}

// One eventer "main" with four blocks spread over its code.
std::vector<uint8_t> eventFile(const std::vector<uint8_t>& c) {
    std::vector<uint8_t> rec;
    put(rec, 4, 2);
    for (int b = 0; b < 4; ++b) put(rec, uint32_t(c.size() * size_t(b) / 4), 2);
    rec.insert(rec.end(), c.begin(), c.end());
    std::vector<uint8_t> file = {1, 'm', 'a', 'i', 'n', 0x0A};
    put(file, 7, 4);
    put(file, uint32_t(rec.size()), 2);
    file.insert(file.end(), rec.begin(), rec.end());
    return file;
}

struct Scene {
    Scene() {
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        root = base / ("fuzz-adventure-" + std::to_string(::getpid()));
        fs::create_directories(root / "res/bin");
        writeScript({});
        engine = std::make_unique<Engine>(EngineConfig{root / "res", root / "data"}, nullptr);
        gui = installGui(*engine);
        SceneObject& o = engine->createObject("StoryDemo");
        o.add<QabLib_Host>();
        demo = &o.add<StoryDemo>();
        demo->script = "fuzz.ev";
        engine->runFrame();
        demo->adventure().logSink = nullptr;
        demo->adventure().turnCommandLimit = 2000;
    }
    ~Scene() {
        gui.reset();  // the immediate-mode pass leaves the engine before the engine goes
        engine.reset();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void writeScript(const std::vector<uint8_t>& bytes) const {
        std::ofstream(root / "res/bin/fuzz.ev", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    fs::path root;
    std::unique_ptr<Engine> engine;
    GuiHandle gui;
    StoryDemo* demo = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Scene scene;
    Bytes in(data, size);
    const std::vector<uint8_t> file = eventFile(code(in));
    QabExLib_Adventure& s = scene.demo->adventure();
    // The scene's own start, on these bytes: the file loaded afresh, the eventer from its first byte.
    s.deleteAllEventer();
    s.releaseEventFile("fuzz.ev");
    s.openEventFile("fuzz.ev", QabEventBytes(file));
    if (s.setEventer("fuzz.ev", "main") < 0) std::abort();  // the file is well formed by construction
    QabLib_GSystem* gs = s.gSys;
    for (int frame = 0; frame < 240 && s.getPlayingCount() > 0; ++frame) {
        if (gs && frame % 9 == 4) gs->touchesBegan(0, 1, 100 + frame, 900);
        if (gs && frame % 9 == 6) gs->touchesEnded(0, 1, 100 + frame, 900);
        scene.engine->runFrame();
    }
    return 0;
}
