// The library's sound player: one music channel with volume fades counted in fixed steps, and a
// pool of effect channels that grows on demand up to MaxSE. Sounds are addressed by clip name.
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
    // `seekPos` is accepted and not used: every tune starts from its beginning.
    void PlayBGM(const std::string& musicFile, int32_t count, float seekPos);
    void PlayBGMFadIn(const std::string& musicFile, int32_t time);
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

  protected:
    void awakeInstance() override;

  private:
    void PlayBGMSuper(const std::string& bgmName, int32_t count, float seekPos = 0);
    void RefreshBGMVolume();
    AudioSource& addSource(const char* group);
};

void registerQabAudioKinds(Registry& registry);

}  // namespace tamago
