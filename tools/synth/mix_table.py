#!/usr/bin/env python3
"""Figures of a recorded round: true peak, samples at full scale, integrated loudness, each effect
against the music, each outcome cue against the strike it sounds with, and each tune's repetition.

    mix_table.py MIX.wav MUSIC.wav TRACE.jsonl [AUDIO_DIR]

MIX.wav and MUSIC.wav are two `tamago --headless --audio-out` recordings of the same seed and input,
the second with the effects slider at 0 (prefs.json {"SeVolume": 0}); the effects are their difference.
Integrated loudness (gated, as the broadcast meter) of the mix and of the music alone. For every effect
the trace names, the K-weighted loudness of the effects in the 400 ms from the frame it starts in, less
that of the music in the same 400 ms (LU; mean, lowest and count per effect). With AUDIO_DIR (the
resources' audio folder): for every strike landing the trace names, each cue starting on the landing
frame (the crack, the guard's clang, the break) against the strike sound that is playing, both read
from their files where they are at the landing, over 400 ms and 150 ms; and for every tune played, how
long it runs before it repeats exactly (decoded with oggdec). The true peak is read by sox after
four-times upsampling. Standard library only, plus sox and oggdec on the PATH.
"""
import array
import json
import math
import os
import re
import subprocess
import sys
import tempfile
import wave

RATE = 44100
FRAME = RATE // 60


def read(path):
    with wave.open(path, "rb") as w:
        assert w.getnchannels() == 2 and w.getsampwidth() == 2 and w.getframerate() == RATE, path
        data = array.array("h", w.readframes(w.getnframes()))
    return data


def read_mono(path):
    """Any 16-bit WAV at 44.1 kHz as mono floats (the channels' mean)."""
    with wave.open(path, "rb") as w:
        assert w.getsampwidth() == 2 and w.getframerate() == RATE, path
        c = w.getnchannels()
        data = array.array("h", w.readframes(w.getnframes()))
    return [sum(data[i * c:(i + 1) * c]) / c / 32767.0 for i in range(len(data) // c)]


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


def k_power(x):
    """The K-weighted power of every sample."""
    z = [[0.0, 0.0], [0.0, 0.0]]
    out = []
    for v in x:
        for s, (b0, b1, b2, a1, a2) in enumerate((SHELF, HIGH)):
            y = b0 * v + z[s][0]
            z[s][0] = b1 * v - a1 * y + z[s][1]
            z[s][1] = b2 * v - a2 * y
            v = y
        out.append(v * v)
    return out


def lufs(mean_square):
    return -0.691 + 10 * math.log10(mean_square) if mean_square > 0 else -200.0


def integrated(path):
    """Gated integrated loudness of a stereo recording (400 ms blocks, 75 % overlap, -70 and -10 LU gates)."""
    data = read(path)
    power = [a + b for a, b in zip(k_power([v / 32768.0 for v in data[0::2]]),
                                   k_power([v / 32768.0 for v in data[1::2]]))]
    prefix = [0.0]
    for p in power:
        prefix.append(prefix[-1] + p)
    block, step = RATE * 2 // 5, RATE // 10
    blocks = [(prefix[i + block] - prefix[i]) / block for i in range(0, len(power) - block + 1, step)]
    loud = [z for z in blocks if lufs(z) > -70]
    if not loud:
        return -200.0
    gate = lufs(sum(loud) / len(loud)) - 10
    kept = [z for z in loud if lufs(z) > gate]
    return lufs(sum(kept) / len(kept))


def stretch_lufs(x, start, n):
    """K-weighted loudness of x[start : start + n] (filters from the sound's start, silence past its end)."""
    p = k_power(x[:start + n])
    return lufs(sum(p[start:start + n]) / n)


def repeats_after(x):
    """Seconds before a loop repeats exactly: its length, or a whole part of it that the rest repeats."""
    n = len(x)
    power = sum(v * v for v in x)
    for parts in range(64, 1, -1):
        if n % parts:
            continue
        d = n // parts
        if sum((x[i + d] - x[i]) ** 2 for i in range(0, n - d, 7)) * 7 < 1e-4 * power:
            return d / RATE
    return n / RATE


STRIKES = ("se06", "se07", "se16")
CUES = ("se08", "guard", "se14")


def cues_against_strikes(trace, audio):
    """(cue, strike) -> [(LU over it on 400 ms, on 150 ms)], both read from their files at the landing."""
    sounds, out, files = {}, {}, {}
    for r in trace:
        for clip in r.get("sounds", []):
            sounds.setdefault(r["frame"], []).append(clip)

    def file(clip):
        if clip not in files:
            files[clip] = read_mono(os.path.join(audio, clip + ".wav"))
        return files[clip]

    for r in trace:
        if "strike" not in r:
            continue
        landing = r["frame"]
        played = [(f, c) for f in range(landing - 30, landing + 1) for c in sounds.get(f, []) if c in STRIKES]
        if not played:
            continue
        f, strike = played[-1]
        into = (landing - f) * FRAME
        for cue in sounds.get(landing, []):
            if cue not in CUES:
                continue
            row = []
            for ms in (400, 150):
                n = RATE * ms // 1000
                row.append(stretch_lufs(file(cue), 0, n) - stretch_lufs(file(strike), into, n))
            out.setdefault((cue, strike), []).append(row)
    return out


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
    print(f"integrated loudness: the mix {integrated(mix_path):+.1f} LUFS, the music alone "
          f"{integrated(music_path):+.1f} LUFS")
    for clip in sorted(over):
        v = over[clip]
        print(f"  {clip:8s} over the music: mean {sum(v) / len(v):+5.1f} LU, lowest {min(v):+5.1f} LU ({len(v)})")
    if len(sys.argv) > 4:
        audio = sys.argv[4]
        trace = [json.loads(line) for line in open(trace_path)]
        for (cue, strike), rows in sorted(cues_against_strikes(trace, audio).items()):
            print(f"  {cue:8s} over the strike {strike}: lowest {min(r[0] for r in rows):+5.1f} LU on 400 ms, "
                  f"{min(r[1] for r in rows):+5.1f} LU on 150 ms ({len(rows)})")
        tunes = sorted({c for r in trace for c in r.get("sounds", []) if c.startswith("bgm")})
        with tempfile.TemporaryDirectory() as tmp:
            for tune in tunes:
                wav = os.path.join(tmp, tune + ".wav")
                subprocess.run(["oggdec", "--quiet", "-o", wav, os.path.join(audio, tune + ".ogg")], check=True)
                print(f"  {tune:8s} repeats after {repeats_after(read_mono(wav)):.1f} s")


if __name__ == "__main__":
    main()
