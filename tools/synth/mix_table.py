#!/usr/bin/env python3
"""Figures of a recorded round: true peak, samples at full scale, and each effect against the music.

    mix_table.py MIX.wav MUSIC.wav TRACE.jsonl

MIX.wav and MUSIC.wav are two `tamago --headless --audio-out` recordings of the same seed and input,
the second with the effects slider at 0 (prefs.json {"SeVolume": 0}); the effects are their difference.
For every effect the trace names, the K-weighted loudness of the effects in the 400 ms from the frame
it starts in, less that of the music in the same 400 ms (LU; mean, lowest and count per effect). The
true peak is read by sox after four-times upsampling. Standard library only, plus sox on the PATH.
"""
import array
import json
import math
import re
import subprocess
import sys
import wave

RATE = 44100
FRAME = RATE // 60


def read(path):
    with wave.open(path, "rb") as w:
        assert w.getnchannels() == 2 and w.getsampwidth() == 2 and w.getframerate() == RATE, path
        data = array.array("h", w.readframes(w.getnframes()))
    return data


def biquads():
    # K-weighting for 44.1 kHz from the analogue prototypes (as tools/synth/src/Loudness.cpp).
    f0, g, q = 1681.974450955533, 3.999843853973347, 0.7071752369554196
    k = math.tan(math.pi * f0 / RATE)
    vh = 10 ** (g / 20)
    vb = vh ** 0.4996667741545416
    a0 = 1 + k / q + k * k
    shelf = ((vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
             2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0)
    f0, q = 38.13547087602444, 0.5003270373238773
    k = math.tan(math.pi * f0 / RATE)
    a0 = 1 + k / q + k * k
    high = (1.0, -2.0, 1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0)
    return shelf, high


SHELF, HIGH = biquads()


def window_lufs(x, start):
    """Loudness of x[start : start + 400 ms], filters run in from 100 ms before."""
    pre = max(0, start - RATE // 10)
    end = min(len(x), start + RATE * 2 // 5)
    z = [[0.0, 0.0], [0.0, 0.0]]
    total, n = 0.0, 0
    for i in range(pre, end):
        v = x[i]
        for s, (b0, b1, b2, a1, a2) in enumerate((SHELF, HIGH)):
            y = b0 * v + z[s][0]
            z[s][0] = b1 * v - a1 * y + z[s][1]
            z[s][1] = b2 * v - a2 * y
            v = y
        if i >= start:
            total += v * v
            n += 1
    return -0.691 + 10 * math.log10(total / n) if n and total > 0 else -200.0


def true_peak(path):
    out = subprocess.run(["sox", path, "-n", "rate", "-v", str(RATE * 4), "stats"], capture_output=True,
                         text=True).stderr
    return float(re.search(r"Pk lev dB\s+(\S+)", out).group(1))


def main():
    mix_path, music_path, trace_path = sys.argv[1:4]
    mix, music = read(mix_path), read(music_path)
    clipped = sum(1 for v in mix if v >= 32767 or v <= -32767)
    mono_mix = [(mix[2 * i] + mix[2 * i + 1]) / 65534.0 for i in range(len(mix) // 2)]
    tunes = [(music[2 * i] + music[2 * i + 1]) / 65534.0 for i in range(len(music) // 2)]
    effects = [a - b for a, b in zip(mono_mix, tunes)]
    over = {}
    for line in open(trace_path):
        r = json.loads(line)
        for clip in r.get("sounds", []):
            if clip.startswith("bgm"):
                continue
            start = (r["frame"] - 1) * FRAME
            if start + RATE * 2 // 5 > len(effects):
                continue
            music_lufs = window_lufs(tunes, start)
            if music_lufs < -70:
                continue  # no music under it (the result screen)
            over.setdefault(clip, []).append(window_lufs(effects, start) - music_lufs)
    print(f"true peak {true_peak(mix_path):+.2f} dBFS, {clipped} samples at full scale")
    for clip in sorted(over):
        v = over[clip]
        print(f"  {clip:8s} over the music: mean {sum(v) / len(v):+5.1f} LU, lowest {min(v):+5.1f} LU ({len(v)})")


if __name__ == "__main__":
    main()
