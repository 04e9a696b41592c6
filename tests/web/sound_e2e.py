"""The page's sound, told by its waveforms: what the program's audio node puts out is kept block by block,
each block marked with the last frame the game had traced when it was filled; afterwards every tune the
trace says is playing and every effect it says started is looked for in that output by correlation with
the page's own copy of the file (decoded by the browser at the output's rate). A recording with the music
missing or the wrong tune, or an effect that does not sound, fails.

Used by e2e.py: AUDIO_PROBE goes into every document before the page's scripts; heard_as_traced() checks
what was kept since the probe was last emptied."""
import json

# The speakers' side: every block the program's audio node fills (mono, the channels' mean) with the last
# traced frame at that moment. The page's frames and its audio blocks take turns on one thread, so a sound
# started in frame F begins at the first block marked F or later.
AUDIO_PROBE = """
(() => {
  const probe = window.tamagoTestAudio = { blocks: 0, peak: 0, rate: 0, frame: 0, keep: true, chunks: [], tags: [] };
  const log = console.log;
  console.log = function (text) {
    if (typeof text === 'string' && text.startsWith('{"frame":')) probe.frame = parseInt(text.slice(9), 10);
    return log.apply(this, arguments);
  };
  const handler = Object.getOwnPropertyDescriptor(ScriptProcessorNode.prototype, 'onaudioprocess');
  const make = BaseAudioContext.prototype.createScriptProcessor;
  BaseAudioContext.prototype.createScriptProcessor = function () {
    const node = make.apply(this, arguments);
    Object.defineProperty(node, 'onaudioprocess', {
      get() { return handler.get.call(node); },
      set(fill) {
        handler.set.call(node, function (e) {
          fill.call(this, e);
          // What was mixed while the context was held is thrown away, not played: the block's first
          // `heldBack` samples.
          const out = e.outputBuffer, skip = e.heldBack || 0, n = out.length - skip;
          if (n <= 0) return;
          const mono = new Float32Array(n);
          let peak = 0;
          for (let c = 0; c < out.numberOfChannels; ++c) {
            const d = out.getChannelData(c);
            for (let i = 0; i < n; ++i) {
              mono[i] += d[skip + i] / out.numberOfChannels;
              peak = Math.max(peak, Math.abs(d[skip + i]));
            }
          }
          probe.blocks++;
          probe.peak = peak;
          probe.rate = out.sampleRate;
          if (probe.keep) { probe.chunks.push(mono); probe.tags.push(probe.frame); }
        });
      },
    });
    return node;
  };

  // How well x[at, at + n) matches ref from refAt on (normalised correlation, best over shifts of up to
  // maxLag samples); a looping ref is read round its end, past a one-shot's end is silence.
  function match(x, at, n, ref, refAt, maxLag, loop) {
    if (!ref.length || at < 0 || at + n > x.length) return 0;
    let xx = 0;
    for (let i = at; i < at + n; ++i) xx += x[i] * x[i];
    let best = 0;
    for (let lag = -maxLag; lag <= maxLag; ++lag) {
      let xy = 0, yy = 0;
      for (let i = 0; i < n; ++i) {
        let k = refAt + i + lag;
        if (loop) k = ((k % ref.length) + ref.length) % ref.length;
        else if (k < 0 || k >= ref.length) continue;
        const y = ref[k];
        xy += x[at + i] * y;
        yy += y * y;
      }
      if (xx > 0 && yy > 0) best = Math.max(best, xy / Math.sqrt(xx * yy));
    }
    return best;
  }

  // wanted: {tunes: [[frame, started, startedAt, name], ...] windows to check, each with the frame its
  //        tune started in and where in the tune it started (started -1: the tune was playing before
  //        the output kept began, and is looked for where the trace had it at the first kept block's
  //        frame, `musicAt` {frame: seconds}),
  //        effects: [[frame, clip], ...]}; answers the match of every window and effect.
  probe.identify = async function (wanted) {
    probe.keep = false;
    const rate = probe.rate, starts = [];
    let total = 0;
    for (const c of probe.chunks) { starts.push(total); total += c.length; }
    const x = new Float32Array(total);
    probe.chunks.forEach((c, i) => x.set(c, starts[i]));
    const sampleOf = (frame) => {
      for (let i = 0; i < probe.tags.length; ++i) if (probe.tags[i] >= frame) return starts[i];
      return -1;
    };
    const decoder = new OfflineAudioContext(1, 1, rate), files = {};
    const sound = async (name) => {
      if (files[name]) return files[name];
      let bytes = null;
      for (const ext of ['.ogg', '.wav']) {
        try { bytes = Module.FS.readFile('/resources/audio/' + name + ext); break; } catch (e) {}
      }
      if (!bytes) return files[name] = new Float32Array(0);
      const b = await decoder.decodeAudioData(bytes.slice().buffer);
      const m = new Float32Array(b.length);
      for (let c = 0; c < b.numberOfChannels; ++c) b.getChannelData(c).forEach((v, i) => { m[i] += v / b.numberOfChannels; });
      return files[name] = m;
    };
    const tunes = [], effects = [];
    // The page's output comes through the master stage's look-ahead, a few milliseconds late: the shifts
    // searched reach 6 ms either side.
    const windowLength = 8192, effectSpan = Math.round(rate / 5), lag = Math.round(rate * 0.006);
    for (const [frame, started, startedAt, name] of wanted.tunes) {
      const ref = await sound(name), at = sampleOf(frame), before = started < 0;
      // A tune that comes back goes on where it was. One playing since before the output began is where
      // the trace says at the first kept block's frame, within a frame and a block (the frame the held
      // context starts in and the part of a block it throws away): 25 ms either side.
      const from = before ? (probe.tags.length ? 0 : -1) : sampleOf(started);
      const startAt = before ? (wanted.musicAt || {})[probe.tags[0]] : startedAt;
      const into = at - from + Math.round((startAt ?? NaN) * rate);
      const ok = at >= 0 && from >= 0 && Number.isFinite(into);
      tunes.push([frame, name, ok ? match(x, at, windowLength, ref, into, before ? Math.round(rate * 0.025) : lag, true) : 0]);
    }
    const all = [...new Set(wanted.effects.map(e => e[1]))];
    for (const c of all) await sound(c);
    for (const [frame, clip] of wanted.effects) {
      const at = sampleOf(frame), ref = files[clip], n = Math.min(ref.length, effectSpan);
      if (at < 0 || at + n > x.length) continue;
      const own = match(x, at, n, ref, 0, lag, false);

      let other = 0, otherClip = '';
      for (const c of all) {
        const sounding = wanted.effects.some(([f, o]) => o === c && sampleOf(f) >= 0 &&
                                           sampleOf(f) < at + n && sampleOf(f) + files[c].length > at);
        if (sounding) continue;
        const m = match(x, at, n, files[c], 0, lag, false);
        if (m > other) { other = m; otherClip = c; }
      }
      effects.push([frame, clip, own, otherClip, other]);
    }
    probe.chunks = [];
    probe.tags = [];
    probe.keep = true;
    return JSON.stringify({rate, seconds: total / rate, tunes, effects});
  };
})();
"""


def is_tune(clip):
    return clip.startswith("bgm")


def heard_as_traced(page, frames, check, tunes_heard, label="", least_tune=0.8, least_effect=0.4, margin=0.15,
                    playing_before=False, least_effects=3, least_shared=0.3):
    """What the page put out since the probe was last emptied, against the trace's `frames` of that time:
    every half second of a stretch of one audible tune clear of effects matches that tune's file where it has
    reached, and
    `tunes_heard` are all heard so; every effect matches its own file from its frame on, better by `margin`
    than any effect of the stretch that was not sounding then (one started within two frames of another
    shares the output with it, and matches its own file at least `least_shared`). `playing_before`: the tune the first frame
    plays started before the output was kept (the audio context was held), and is heard where the trace
    has it when the output begins."""
    windows, effects = [], []
    tune, started, since = None, None, None
    first = frames[0] if frames else {}
    if playing_before and is_tune(first.get("music") or ""):
        tune, started, started_at, since = first["music"], -1, None, first["frame"]
    effect_frames = [f["frame"] for f in frames if any(not is_tune(c) for c in f.get("sounds") or [])]
    for i, f in enumerate(frames):
        for clip in f.get("sounds") or []:
            if is_tune(clip):
                tune, started, started_at = clip, f["frame"], f.get("musicAt") or 0
                since = started
            else:
                effects.append([f["frame"], clip])
        if started is None or f.get("music") != tune or (f["frame"] - since) % 30 != 15:
            continue
        # The window (8192 samples, under 12 frames at the page's rates) within one audible stretch of it,
        # clear of the effects (which stand well over the music) from a second before it on.
        if any(f["frame"] - 60 <= e <= f["frame"] + 12 for e in effect_frames):
            continue
        later = frames[i + 1:i + 12]
        if len(later) == 11 and (f.get("musicGain") or 0) > 0.05 and all(
                l.get("music") == tune and (l.get("musicGain") or 0) > 0.05 and
                not any(is_tune(c) for c in l.get("sounds") or []) for l in later):
            windows.append([f["frame"], started, started_at, tune])
    wanted = json.dumps({"tunes": windows, "effects": effects,
                         "musicAt": {f["frame"]: f.get("musicAt") or 0 for f in frames} if playing_before else {}})
    found = json.loads(page.eval(f"window.tamagoTestAudio.identify({wanted})"))
    where = f"{found['seconds']:.0f} s of output at {found['rate']} Hz"
    by_tune = {}
    for frame, name, m in found["tunes"]:
        by_tune.setdefault(name, []).append((m, frame))
    for name in sorted(set(by_tune) | set(tunes_heard)):
        got = by_tune.get(name, [])
        bad = [f for m, f in got if m < least_tune]
        check(len(got) >= 3 and not bad,
              f"{label}{name} is heard where the trace plays it: {len(got)} half seconds, lowest match "
              f"{min(got)[0] if got else 0:.2f} ({where}; off at frames {bad[:8]})")
    by_clip = {}
    for frame, clip, own, other_clip, other in found["effects"]:
        shared = any(abs(f - frame) <= 2 and c != clip for f, c in effects)
        least = least_shared if shared else least_effect
        by_clip.setdefault(clip, []).append((own - max(other, least - margin), own, frame, other_clip, other))
    for clip, got in sorted(by_clip.items()):
        worst = min(got)
        check(worst[0] >= margin, f"{label}{clip} is heard as its own waveform at each of its {len(got)} starts "
              f"(weakest at frame {worst[2]}: match {worst[1]:.2f}, the best other {worst[3]} {worst[4]:.2f})")
    if least_effects:
        check(len(found["effects"]) >= least_effects, f"{label}effects are heard ({len(found['effects'])} checked; "
              f"{where})")
    return found
