// The library's sound player: one music channel with volume fades counted in fixed steps (and a second
// one that the outgoing tune fades out on while the next crosses in), and a pool of effect channels that
// grows on demand up to MaxSE. Sounds are addressed by clip name.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/SingletonComponent.h"

namespace tamago {

class Engine;
class Registry;
class AudioMixer;
class AudioSource;
struct AudioClip;

class QabLib_Audio : public SingletonComponent<QabLib_Audio> {
  public:
    std::vector<std::shared_ptr<AudioClip>> BGMList;
    std::vector<std::shared_ptr<AudioClip>> SEList;
    int32_t MaxSE = 10;

    AudioSource* bgmSource = nullptr;
    // The tune a change on the bar line left, fading out under the one on bgmSource (idle otherwise).
    AudioSource* bgmOutSource = nullptr;
    std::vector<AudioSource*> seSources;
    std::map<std::string, std::shared_ptr<AudioClip>> bgmDict;
    std::map<std::string, std::shared_ptr<AudioClip>> seDict;
    float volumeFadAdd = 0;
    float volumeFadNow = 100;
    float volumeFadTarget = 100;
    int32_t bgmVolume = 0;
    int32_t soundVolume = 0;
    std::optional<std::string> nowPlayingBGM;
    std::vector<std::string> sename;
    AudioMixer* mixer = nullptr;

    QabLib_Audio() = default;
    // Copies the scene settings only; the copy builds its own channels when it is created.
    QabLib_Audio(const QabLib_Audio& other);

    // Instance() and Instance(engine) come from SingletonComponent: the serving player, never created.

    // 20·log10 of the percent as a fraction, clamped to −80…0 dB.
    static float PercentToDecibel(float percent);
    void setMixerMasterVolume(float percent);
    void setMixerBGMVolume(float percent);
    void setMixerSEVolume(float percent);

    void PlayBGM(const std::string& musicFile, int32_t count);
    // Starts `seekPos` seconds into the tune.
    void PlayBGM(const std::string& musicFile, int32_t count, float seekPos);
    void PlayBGMFadIn(const std::string& musicFile, int32_t time);
    // The same, going on from where the tune was when it last stopped (its beginning the first time),
    // so a tune that comes back does not start again at its first bar.
    void PlayBGMFadInWhereLeft(const std::string& musicFile, int32_t time);
    // Where a tune stopped, in seconds into it (0 when it never played).
    double LeftAt(const std::string& musicFile) const;
    // Changes tunes on the beat: on the playing tune's next bar line (the nearest frame to it; at most a
    // bar away) `musicFile` enters, from where it was left when `whereLeft`, and the two cross: the new
    // one fades in over `fadeFrames` while the old one fades out over as many and stops (it is left at
    // the bar line). With no tune playing, or one of no known tempo, the new one fades in at once.
    void PlayBGMOnNextBar(const std::string& musicFile, int32_t fadeFrames, bool whereLeft);
    // Stops the music, the tune fading out of a crossing included.
    void StopBGM();
    void StopBGMFadOut(int32_t time);
    void SetBGMVolume(int32_t volume);
    void SetBGMVolumeVolume(int32_t goVolume, int32_t time);
    void SetSEVolume(int32_t volume);
    void copyArraySe(std::vector<std::string> _sename);
    // Throws std::out_of_range for an index outside the table.
    void PlaySE(int32_t seName);
    // Throws std::invalid_argument("<name> not found") for an unknown name.
    void PlaySE(const std::string& seName);
    void StopSE();
    void StopAllSE();
    // True when `musicFile` is not the music on the BGM channel (or none is set).
    bool NowPlayMusic(const std::string& musicFile);
    void InitData();
    void FrameProc();

    void fixedUpdate() override { FrameProc(); }
    void update() override;

  protected:
    void awakeInstance() override;

  private:
    void PlayBGMSuper(const std::string& bgmName, int32_t count, double seekPos = 0);
    void PlayBGMFadIn(const std::string& musicFile, int32_t time, double seekPos);
    void stopPlaying();                        // the tune on bgmSource only
    void stopOutgoing();                       // the tune fading out of a crossing only
    float outFadFrom = 0;                      // the outgoing tune's level (percent) at the bar line
    int32_t outFadFrames = 0, outFadLeft = 0;  // its fade's length and the steps left

    std::map<std::string, double> leftAt_;  // where each tune stopped
    struct NextTune {
        std::string name;
        uint64_t atFrame = 0;  // the frame whose sound begins on the bar line
        int32_t fadeFrames = 0;
        bool whereLeft = false;
    };
    std::optional<NextTune> nextTune_;
    void startNextTune();
    void RefreshBGMVolume();
    AudioSource& addSource(const char* group);
};

void registerQabAudioKinds(Registry& registry);

}  // namespace tamago
