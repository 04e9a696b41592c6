// WAV reading: the engine's own 16-bit PCM files load; malformed ones are refused cleanly.
#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/audio/AudioClip.h"
#include "tests/engine/AudioTestSupport.h"
#include "tests/engine/EngineTestSupport.h"

namespace tamago::test {
namespace {

TEST(AudioWav, ReadsMonoAndStereoPcm) {
    std::string error;
    auto mono = parseWav(wavBytes(), "tone", error);
    ASSERT_TRUE(mono) << error;
    EXPECT_EQ(mono->name, "tone");
    EXPECT_EQ(mono->channels, 1);
    EXPECT_EQ(mono->sampleRate, 44100);
    EXPECT_EQ(mono->samples, (std::vector<int16_t>{100, -200, 300, -400}));
    // A frame is one sample for each channel, so mono has as many frames as samples, while the
    // 16000 stereo samples below make 8000 frames, or 1 s at that rate.
    EXPECT_EQ(mono->frames(), 4u);

    WavFormat st;
    st.channels = 2;
    st.rate = 8000;
    st.samples.assign(16000, 7);
    auto stereo = parseWav(wavBytes(st), "st", error);
    ASSERT_TRUE(stereo) << error;
    EXPECT_EQ(stereo->frames(), 8000u);
    EXPECT_DOUBLE_EQ(stereo->length(), 1.0);
}

TEST(AudioWav, SkipsUnknownAndOddSizedChunksAndDropsAPartialFrame) {
    std::vector<uint8_t> list;
    putTag(list, "LIST");
    // The declared size is 3, yet 4 bytes follow. A reader that moved on by the declared size
    // alone would start at the pad byte and miss the data chunk.
    putLe(list, 3, 4);
    list.insert(list.end(), {'a', 'b', 'c', 0});  // three bytes and the pad byte
    WavFormat st;
    st.channels = 2;
    st.samples = {1, 2, 3, 4, 5};  // two whole frames and half of a third
    std::string error;
    auto clip = parseWav(riff({fmtChunk(st), list, dataChunk(st.samples)}), "x", error);
    ASSERT_TRUE(clip) << error;
    // The five samples fill 10 bytes and a stereo frame takes 4, so two frames are kept and the
    // fifth sample is dropped. This is not an error, unlike a chunk that promises more bytes than
    // the file has.
    EXPECT_EQ(clip->samples, (std::vector<int16_t>{1, 2, 3, 4}));
}

struct Malformed {
    const char* what;
    std::function<std::vector<uint8_t>()> bytes;
};

// Works on its own copy, so the caller's bytes stay whole. `n` must not exceed the size, or zeros
// would be added instead.
std::vector<uint8_t> cut(std::vector<uint8_t> b, size_t n) {
    b.resize(n);
    return b;
}

TEST(AudioWav, RefusesMalformedFiles) {
    // Makes a builder for a file with one thing changed. `change` is captured by copy because the
    // builder runs later, in the loop, after this call has returned.
    auto withFormat = [](auto change) {
        return [change] {
            WavFormat s;
            change(s);
            return wavBytes(s);
        };
    };
    // Offsets in the default file explain the cuts: the RIFF header takes bytes 0 to 11, the
    // format chunk 12 to 35 and the data chunk 36 to 51. Cutting at 30 therefore leaves 10 of the
    // 16 format bytes.
    const std::vector<Malformed> cases = {
        {"empty", [] { return std::vector<uint8_t>{}; }},
        {"only RIFF", [] { return cut(wavBytes(), 4); }},
        {"not WAVE",
         [] {
             auto b = wavBytes();
             // Byte 8 is the W of WAVE.
             b[8] = 'X';
             return b;
         }},
        {"header only", [] { return cut(wavBytes(), 12); }},
        {"format chunk cut", [] { return cut(wavBytes(), 30); }},
        {"data chunk runs past the end",
         [] {
             auto b = wavBytes();
             // The data chunk still declares 8 bytes, but only 6 are left.
             return cut(b, b.size() - 2);
         }},
        {"huge chunk size",
         [] {
             auto b = wavBytes();
             // These four bytes hold the size of the format chunk. At its largest value, adding it
             // to a position in 32 bits would wrap round and seem to fit.
             b[16] = b[17] = b[18] = b[19] = 0xff;
             return b;
         }},
        {"8-bit", withFormat([](WavFormat& s) { s.bits = 8; })},
        {"float format", withFormat([](WavFormat& s) {
             s.format = 3;
             s.bits = 32;
         })},
        {"no channels", withFormat([](WavFormat& s) { s.channels = 0; })},
        {"sample rate 0", withFormat([](WavFormat& s) { s.rate = 0; })},
        {"wrong block size", withFormat([](WavFormat& s) { s.blockAlign = 3; })},
        {"no samples", withFormat([](WavFormat& s) { s.samples.clear(); })},
        {"data before format",
         [] {
             WavFormat s;
             // Both chunks are valid by themselves; only their order is wrong.
             return riff({dataChunk(s.samples), fmtChunk(s)});
         }},
        {"no data", [] { return riff({fmtChunk(WavFormat{})}); }},
        {"no format",
         [] {
             return riff({dataChunk({1, 2})});
         }},
        {"short format chunk",
         [] {
             std::vector<uint8_t> f;
             putTag(f, "fmt ");
             // The size of 8 is honest and the chunk is complete, but it ends after the sample
             // rate, before the block size and the bits per sample.
             putLe(f, 8, 4);
             putLe(f, 1, 2);
             putLe(f, 1, 2);
             putLe(f, 44100, 4);
             return riff({f, dataChunk({1, 2})});
         }},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const auto bytes = c.bytes();
        // A copy of exactly the file's size, so a read past the end shows under the sanitizers.
        std::vector<uint8_t> exact(bytes.begin(), bytes.end());
        exact.shrink_to_fit();
        // A new string for each case, so a message left by the one before cannot pass for this
        // one's.
        std::string error;
        EXPECT_EQ(parseWav(exact, "bad", error), nullptr) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        // The same file on disk, whose headers only are read, is refused by the same check.
        const auto file = dir.path() / "bad.wav";
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the probe opens the file.
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        std::string onDisk;
        EXPECT_EQ(probeClipFile(file, "bad", onDisk), nullptr) << c.what;
        // Comparing the texts shows that reading from memory and from disk give the same reason,
        // not merely that both refuse.
        EXPECT_EQ(onDisk, error) << c.what;
    }
}

TEST(AudioWav, LoadsClipsByNameAndByPathThroughSceneReferences) {
    EngineFixture f;
    const auto bytes = wavBytes();
    f.res.write("audio/se06.wav", std::string(bytes.begin(), bytes.end()));
    // Twelve bytes that pass as a RIFF header with nothing after it, so the reader gets as far as
    // finding no format chunk.
    f.res.write("audio/broken.wav", "RIFF....WAVE");
    std::string error;
    auto byName = loadClip(*f.engine, "se06", error);
    ASSERT_TRUE(byName) << error;
    EXPECT_EQ(byName->name, "se06");
    auto byRef = f.engine->assets().load<AudioClip>(nlohmann::json{{"clip", "audio/se06.wav"}}, error);
    ASSERT_TRUE(byRef) << error;
    // The clip's name loses its folder and extension, so both ways of naming the file give the
    // same one.
    EXPECT_EQ(byRef->name, "se06");
    EXPECT_EQ(byRef->pcm(), byName->pcm());
    EXPECT_EQ(byName->pcm(), WavFormat{}.samples);  // read from the file on first use
    EXPECT_EQ(byName->frames(), WavFormat{}.samples.size());

    // A sound named with one codec's extension is found in the other's file (the page's effects are Ogg).
    const auto vorbis = readFileBytes(std::filesystem::path(TAMAGO_RESOURCES_DIR) / "audio/bgm01.ogg");
    ASSERT_TRUE(vorbis);
    // Only the .ogg exists under this name, so the request for guard.wav below has to fall back to
    // it. The se06.ogg request further down tests the other direction.
    f.res.write("audio/guard.ogg", std::string(vorbis->begin(), vorbis->end()));
    auto asOgg = f.engine->assets().load<AudioClip>(nlohmann::json{{"clip", "audio/guard.wav"}}, error);
    ASSERT_TRUE(asOgg) << error;
    EXPECT_EQ(asOgg->name, "guard");
    EXPECT_EQ(asOgg->encoding, AudioClip::Encoding::Vorbis);
    auto asWav = loadClip(*f.engine, "audio/se06.ogg", error);
    ASSERT_TRUE(asWav) << error;
    EXPECT_EQ(asWav->pcm(), WavFormat{}.samples);

    // A damaged sound is said once and loads as a silent clip of no length, so its scene plays on.
    auto broken = f.engine->assets().load<AudioClip>(nlohmann::json{{"clip", "audio/broken.wav"}}, error);
    ASSERT_TRUE(broken) << error;
    EXPECT_EQ(broken->frames(), 0u);
    EXPECT_EQ(loadClip(*f.engine, "broken", error)->frames(), 0u);
    // The broken file was asked for twice, by path and by bare name, yet the list must hold a
    // single entry.
    EXPECT_EQ(f.engine->contentProblems(),
              std::vector<std::string>{"cannot play audio/broken.wav: no format chunk; it stays silent"});
    // A missing file is an error with no clip, unlike a damaged one, which gives a silent clip.
    EXPECT_EQ(loadClip(*f.engine, "missing", error), nullptr);
    EXPECT_EQ(error, "no such resource");
    // An unknown key beside "clip" makes the whole reference fail instead of being ignored.
    EXPECT_EQ(f.engine->assets().load<AudioClip>(nlohmann::json{{"clip", "se06"}, {"volume", 1}}, error),
              nullptr);
}

TEST(AudioWav, ReadsTheGameSounds) {
    Resources res(TAMAGO_RESOURCES_DIR);
    for (const char* name : {"se01", "se06", "se16"}) {
        auto bytes = res.read(std::string("audio/") + name + ".wav");
        ASSERT_TRUE(bytes) << name;
        std::string error;
        auto clip = parseWav(*bytes, name, error);
        ASSERT_TRUE(clip) << name << ": " << error;
        EXPECT_GT(clip->length(), 0.05) << name;
        // Probing the file's header alone knows the same, and the first use reads the same sound.
        auto probed = probeClipFile(*res.locate(std::string("audio/") + name + ".wav"), name, error);
        ASSERT_TRUE(probed) << name << ": " << error;
        // Probing leaves the samples empty, so the frame count compared next must come from the
        // header. Only the call to pcm() after it needs the sound itself.
        EXPECT_TRUE(probed->samples.empty());
        EXPECT_EQ(probed->frames(), clip->frames());
        EXPECT_EQ(probed->pcm(), clip->samples);
    }
}

// The tunes ship as Ogg Vorbis: their header gives exactly the rendered length, so the books kept
// without decoding (headless runs, the null device) and the seamless loop agree with the score.
TEST(AudioWav, TheTunesAreVorbisOfTheirRenderedLength) {
    Resources res(TAMAGO_RESOURCES_DIR);
    for (const char* name : {"bgm01", "bgm02", "bgm04"}) {
        const auto ogg = res.locate(std::string("audio/") + name + ".ogg");
        ASSERT_TRUE(ogg) << name;
        // With both formats present, a lookup by bare name would have two candidates.
        EXPECT_FALSE(res.locate(std::string("audio/") + name + ".wav")) << name << " is shipped twice";
        std::string error;
        auto clip = probeClipFile(*ogg, name, error);
        ASSERT_TRUE(clip) << name << ": " << error;
        EXPECT_EQ(clip->encoding, AudioClip::Encoding::Vorbis);
        EXPECT_EQ(clip->sampleRate, 44100);
        // For a Vorbis clip pcm() stays empty, so code that wants its samples cannot get them from
        // here.
        EXPECT_TRUE(clip->pcm().empty());
        const auto wav =
            readFileBytes(std::filesystem::path(TAMAGO_AUDIO_RENDER_DIR) / (std::string(name) + ".wav"));
        ASSERT_TRUE(wav) << name;
        // The WAV render is the measure: the Ogg file must declare the same number of frames,
        // since even a small difference would shift the loop point.
        auto rendered = parseWav(*wav, name, error);
        ASSERT_TRUE(rendered) << error;
        EXPECT_EQ(clip->frames(), rendered->frames()) << name;
    }
}

TEST(AudioWav, ProbingRefusesWhatIsNotASound) {
    TempDir dir;
    struct Case {
        const char* what;
        std::string bytes;
    };
    const auto wav = wavBytes();
    const std::string good(wav.begin(), wav.end());
    // The Ogg rows give explicit lengths because their text contains zero bytes, where a plain
    // literal would end early. The last row names Vorbis in its first page but has no later page
    // from which a length could be taken.
    const Case cases[] = {
        {"empty", ""},
        {"text", "hello, this is not a sound at all"},
        {"cut inside the format", good.substr(0, 30)},
        {"cut inside the data", good.substr(0, good.size() - 1)},
        {"Ogg without Vorbis", std::string("OggS\0\2", 6) + std::string(40, '\0')},
        {"Ogg without an end", std::string("OggS\0\2", 6) + std::string(20, '\0') + std::string("\1\x1e", 2) +
                                   std::string("\1vorbis", 7) + std::string(4, '\0') +
                                   std::string("\1\x44\xac\0\0", 5) + std::string(20, '\0')},
    };
    for (const Case& c : cases) {
        // Each case overwrites the same file, so the probe must look at the new content every
        // time.
        dir.write("x.snd", c.bytes);
        const auto path = dir.path() / "x.snd";
        std::string error;
        EXPECT_EQ(probeClipFile(path, "x", error), nullptr) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    std::string error;
    // A path that does not exist gives null like the bad files, not an exception.
    EXPECT_EQ(probeClipFile(dir.path() / "missing.wav", "x", error), nullptr);
}

}  // namespace
}  // namespace tamago::test
