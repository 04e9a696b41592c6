// 16-bit PCM WAV files: conversion from float samples, writing and reading.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tamago::synth {

struct WavData {
    int sampleRate = 44100;
    int channels = 1;
    std::vector<int16_t> samples;  // interleaved when there is more than one channel
};

// Rounds [-1, 1] floats to 16-bit, clamping anything outside.
std::vector<int16_t> toPcm16(const std::vector<float>& samples);

// Both throw std::runtime_error naming the file when it cannot be written or read as 16-bit PCM.
void writeWav(const std::string& path, const WavData& wav);
WavData readWav(const std::string& path);

}  // namespace tamago::synth
