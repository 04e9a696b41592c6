// The library's sound player: music fades per fixed step, the effect pool, the mixer levels.
#include "lib/core/QabLib_Audio.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/Engine.h"
#include "engine/Registry.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "lib/core/QabLib_GSystem.h"

namespace tamago {

QabLib_Audio::QabLib_Audio(const QabLib_Audio& other)
    : SingletonComponent(other), BGMList(other.BGMList), SEList(other.SEList), MaxSE(other.MaxSE) {}

// ------------------------------------------------------------------ mixer levels

// The one volume curve of both sliders: 20·log10(percent / 100), so 50 is −6 dB, 25 is −12 dB and 10 is
// −20 dB; 0 is silence (−80 dB, the mixer's floor).
float QabLib_Audio::PercentToDecibel(float percent) {
    const float x = std::clamp(percent / 100.0f, 0.0001f, 1.0f);
    return std::clamp(20.0f * std::log10(x), -80.0f, 0.0f);
}

void QabLib_Audio::setMixerMasterVolume(float percent) {
    mixer = engine().service<AudioMixer>();
    if (mixer) mixer->SetFloat("MasterVolume", PercentToDecibel(percent));
}

void QabLib_Audio::setMixerBGMVolume(float percent) {
    mixer = engine().service<AudioMixer>();
    if (mixer) mixer->SetFloat("BGMVolume", PercentToDecibel(percent));
}

void QabLib_Audio::setMixerSEVolume(float percent) {
    mixer = engine().service<AudioMixer>();
    if (mixer) mixer->SetFloat("SEVolume", PercentToDecibel(percent));
}

// ------------------------------------------------------------------ creation

// The sources feed the mixer's BGM and SE groups, so the decibel levels apply on top of the linear
// volumes (and the music gets the channels kept for it).
AudioSource& QabLib_Audio::addSource(const char* group) {
    auto source = std::make_unique<AudioSource>();
    source->playOnAwake = false;
    source->outputGroup = group;
    return static_cast<AudioSource&>(object().addComponent(std::move(source)));
}

void QabLib_Audio::awakeInstance() {
    bgmSource = &addSource("BGM");
    bgmOutSource = &addSource("BGM");
    seSources.clear();
    bgmDict.clear();
    seDict.clear();
    // The first clip of a name wins.
    for (const auto& clip : BGMList)
        if (clip) bgmDict.emplace(clip->name, clip);
    for (const auto& clip : SEList)
        if (clip) seDict.emplace(clip->name, clip);
    InitData();
}

void QabLib_Audio::InitData() {
    setMixerMasterVolume(100);
    bgmVolume = 0;
    setMixerBGMVolume(0);
    soundVolume = 0;
    setMixerSEVolume(0);
    volumeFadNow = 100;
    volumeFadTarget = 100;
    volumeFadAdd = 0;
}

// ------------------------------------------------------------------ music

void QabLib_Audio::PlayBGM(const std::string& musicFile, int32_t count) {
    PlayBGM(musicFile, count, 0);
}

// A name with a blank stops the music and plays none. The tune starts at the full fade level, applied
// to the source at once: after a fade-out the source was left at zero.
void QabLib_Audio::PlayBGM(const std::string& musicFile, int32_t count, float seekPos) {
    StopBGM();
    if (musicFile.find(' ') != std::string::npos) return;
    volumeFadNow = 100;
    volumeFadTarget = 100;
    volumeFadAdd = 0;
    RefreshBGMVolume();
    PlayBGMSuper(musicFile, count, seekPos);
}

void QabLib_Audio::PlayBGMSuper(const std::string& bgmName, int32_t count, double seekPos) {
    auto it = bgmDict.find(bgmName);
    if (it == bgmDict.end()) throw std::invalid_argument(bgmName + " not found");
    if (bgmSource) {
        bgmSource->Stop();
        bgmSource->clip = it->second;
        bgmSource->loop = count == 0;
        // The stand-in of music the resource folder lacks has no frames: silence, told at its load.
        if (it->second->frames() > 0) bgmSource->PlayFrom(seekPos);
    }
    nowPlayingBGM = bgmName;
}

void QabLib_Audio::PlayBGMFadIn(const std::string& musicFile, int32_t time) {
    StopBGM();
    PlayBGMFadIn(musicFile, time, 0);
}

void QabLib_Audio::PlayBGMFadInWhereLeft(const std::string& musicFile, int32_t time) {
    StopBGM();  // a tune playing now keeps its own place first
    PlayBGMFadIn(musicFile, time, LeftAt(musicFile));
}

double QabLib_Audio::LeftAt(const std::string& musicFile) const {
    auto it = leftAt_.find(musicFile);
    return it == leftAt_.end() ? 0.0 : it->second;
}

void QabLib_Audio::PlayBGMOnNextBar(const std::string& musicFile, int32_t fadeFrames, bool whereLeft) {
    nextTune_.reset();
    const AudioClip* playing = bgmSource && bgmSource->isPlaying() ? bgmSource->clip.get() : nullptr;
    if (!playing || playing->tempo <= 0) {
        if (whereLeft)
            PlayBGMFadInWhereLeft(musicFile, fadeFrames);
        else
            PlayBGMFadIn(musicFile, fadeFrames);
        return;
    }
    // The sound of this frame begins at `now` in the tune, that of each later frame 1/60 s on.
    const double bar = 240.0 / playing->tempo, now = bgmSource->time();
    const double wait = std::ceil(now / bar - 1e-9) * bar - now;
    const auto frames = uint64_t(std::llround(wait * 60));
    nextTune_ = NextTune{musicFile, engine().frame() + frames, std::max(fadeFrames, 0), whereLeft};
    if (frames == 0) startNextTune();
}

// On the bar line: the playing tune moves to the outgoing channel, where it fades out from its level
// while the next one fades in on the music channel (a tune crossing into itself starts again there).
void QabLib_Audio::startNextTune() {
    const NextTune next = *nextTune_;
    nextTune_.reset();
    stopOutgoing();
    if (next.fadeFrames > 0 && bgmSource && bgmOutSource && bgmSource->clip && bgmSource->isPlaying() &&
        bgmSource->clip->name != next.name) {
        leftAt_[bgmSource->clip->name] = bgmSource->time();
        std::swap(bgmSource, bgmOutSource);
        outFadFrom = volumeFadNow;
        outFadFrames = outFadLeft = next.fadeFrames;
        nowPlayingBGM.reset();
    }
    PlayBGMFadIn(next.name, next.fadeFrames, next.whereLeft ? LeftAt(next.name) : 0.0);
}

void QabLib_Audio::PlayBGMFadIn(const std::string& musicFile, int32_t time, double seekPos) {
    stopPlaying();  // the outgoing tune of a crossing plays on
    if (time > 0) {
        volumeFadNow = 0;
        volumeFadTarget = 100;
        volumeFadAdd = 100.0f / float(time);
    }
    if (musicFile.find(' ') != std::string::npos) return;
    RefreshBGMVolume();
    PlayBGMSuper(musicFile, 0, seekPos);
}

void QabLib_Audio::StopBGM() {
    stopOutgoing();
    stopPlaying();
}

void QabLib_Audio::stopPlaying() {
    nextTune_.reset();  // whatever stops the music (or plays another tune) calls off a change on the bar
    if (bgmSource && bgmSource->clip && bgmSource->isPlaying())
        leftAt_[bgmSource->clip->name] = bgmSource->time();
    if (bgmSource) {
        bgmSource->Stop();
        bgmSource->clip.reset();
    }
    nowPlayingBGM.reset();
}

// The outgoing tune was left at the bar line it crossed on.
void QabLib_Audio::stopOutgoing() {
    outFadLeft = 0;
    if (bgmOutSource) {
        bgmOutSource->Stop();
        bgmOutSource->clip.reset();
    }
}

void QabLib_Audio::StopBGMFadOut(int32_t time) {
    nextTune_.reset();  // the music ends: no change on the bar is to come
    if (time <= 0) {
        StopBGM();
        return;
    }
    volumeFadTarget = 0;
    if (volumeFadNow > 0) {
        volumeFadAdd = -100.0f / float(time);
    } else if (volumeFadNow < 0) {
        volumeFadAdd = 100.0f / float(time);
    } else {
        // Already silent (a fade-in that has not stepped yet): no fade would ever reach the stop.
        volumeFadAdd = 0;
        StopBGM();
    }
}

void QabLib_Audio::SetBGMVolume(int32_t volume) {
    bgmVolume = volume;
    setMixerBGMVolume(float(volume));
    if (bgmSource) RefreshBGMVolume();
}

// The slider reaches the music once, through the BGM group's level; the source carries the fade only.
void QabLib_Audio::RefreshBGMVolume() {
    if (bgmSource) bgmSource->volume = volumeFadNow / 100.0f;
}

void QabLib_Audio::SetBGMVolumeVolume(int32_t goVolume, int32_t time) {
    const float go = float(goVolume);
    volumeFadTarget = go;
    if (time <= 0) {
        volumeFadNow = go;
        volumeFadAdd = 0;
        return;
    }
    if (go < volumeFadNow)
        volumeFadAdd = -100.0f / float(time);
    else if (go > volumeFadNow)
        volumeFadAdd = 100.0f / float(time);
}

// Every frame, whatever the time scale (the music keeps real time): the change on the bar line.
void QabLib_Audio::update() {
    if (nextTune_ && engine().frame() >= nextTune_->atFrame) startNextTune();
}

void QabLib_Audio::FrameProc() {
    if (outFadLeft > 0) {
        if (--outFadLeft == 0)
            stopOutgoing();
        else if (bgmOutSource)
            bgmOutSource->volume = outFadFrom / 100.0f * float(outFadLeft) / float(outFadFrames);
    }
    if (volumeFadAdd == 0) return;
    volumeFadNow += volumeFadAdd;
    if (volumeFadAdd > 0 && volumeFadNow >= volumeFadTarget) {
        volumeFadNow = volumeFadTarget;
        volumeFadAdd = 0;
    } else if (volumeFadAdd < 0 && volumeFadNow <= volumeFadTarget) {
        volumeFadNow = volumeFadTarget;
        volumeFadAdd = 0;
        if (volumeFadTarget == 0 && !nextTune_) StopBGM();
    }
    SetBGMVolume(bgmVolume);
}

bool QabLib_Audio::NowPlayMusic(const std::string& musicFile) {
    return !nowPlayingBGM || QabLib_GSystem::Strcmp(musicFile, *nowPlayingBGM) != 0;
}

// ------------------------------------------------------------------ effects

void QabLib_Audio::SetSEVolume(int32_t volume) {
    soundVolume = volume;
    setMixerSEVolume(float(volume));
}

void QabLib_Audio::copyArraySe(std::vector<std::string> _sename) {
    sename = std::move(_sename);
}

void QabLib_Audio::PlaySE(int32_t seName) {
    if (seName < 0 || size_t(seName) >= sename.size())
        throw std::out_of_range("sound effect index " + std::to_string(seName) + " is outside the table");
    PlaySE(sename[size_t(seName)]);
}

void QabLib_Audio::PlaySE(const std::string& seName) {
    auto it = seDict.find(seName);
    if (it == seDict.end()) throw std::invalid_argument(seName + " not found");
    if (it->second->frames() == 0) return;  // the stand-in of a sound the resource folder lacks
    AudioSource* source = nullptr;
    for (AudioSource* s : seSources)
        if (!s->isPlaying()) {
            source = s;
            break;
        }
    if (!source) {
        if (int32_t(seSources.size()) >= MaxSE) return;  // every channel busy: the effect is dropped
        source = &addSource("SE");
        seSources.push_back(source);
    }
    // The slider reaches effects once, through the SE group's level, as it reaches the sources the
    // scenes hold themselves (the egg's guard, the restore sparkle).
    source->clip = it->second;
    source->volume = 1.0f;
    source->Play();
}

void QabLib_Audio::StopSE() {
    for (AudioSource* s : seSources) s->Stop();
}

void QabLib_Audio::StopAllSE() {
    StopSE();
}

void registerQabAudioKinds(Registry& registry) {
    registry.add<QabLib_Audio>("QabLib_Audio")
        .field("BGMList", &QabLib_Audio::BGMList)
        .field("SEList", &QabLib_Audio::SEList)
        .field("MaxSE", &QabLib_Audio::MaxSE)
        .op("PlaySE", static_cast<void (QabLib_Audio::*)(const std::string&)>(&QabLib_Audio::PlaySE))
        .op("StopBGM", &QabLib_Audio::StopBGM)
        .op("StopBGMFadOut", &QabLib_Audio::StopBGMFadOut)
        .op("SetBGMVolume", &QabLib_Audio::SetBGMVolume)
        .op("SetSEVolume", &QabLib_Audio::SetSEVolume)
        .op("StopSE", &QabLib_Audio::StopSE)
        .op("StopAllSE", &QabLib_Audio::StopAllSE);
}

}  // namespace tamago
