#!/usr/bin/python3
"""The browser's sound under a slow main thread (a benchmark, not a test): headless chromium with the CPU
throttled (DevTools Emulation.setCPUThrottlingRate, 4x unless told) plays a bot round for 60 s of wall
time while every block the page's audio node is asked to fill is timed. A block asked for after its own
playback time has begun (the audio context's clock already past it) came too late: an underrun as the
page can see it. Chromium buffers the node's output on its own audio thread, which can hide a late
block from that count, so the longest wait between two blocks (against the block's own length) is
printed beside it and is the figure to watch.

Where the page plays through its AudioWorklet output (platform/web/audio-out.js), the blocks are mixed
ahead on the main thread and the worklet on the audio thread counts the times it found its queue empty:
those are the underruns then, printed with the sound it lacked, the queue's depth and the longest wait
between two of the page's frames (what the queue has to cover). The latency a tap's sound has is the
queue's depth plus the context's own output latency, printed too.

    bench/web/audio_underruns.py [site folder] [throttle rate] [seconds] [no-worklet]     (after make web)

no-worklet takes AudioWorklet away from the page, which then plays through SDL's script processor: the
same build measured on its fallback path.
"""
import json, os, socket, subprocess, sys, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "web"))
import cdp

here = os.path.dirname(os.path.abspath(__file__))
site = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "build-web", "site"))
rate = float(sys.argv[2]) if len(sys.argv) > 2 else 4.0
seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 60.0
no_worklet = len(sys.argv) > 4 and sys.argv[4] == "no-worklet"

PROBE = """
(() => {
  const t = window.tamagoBenchAudio = { blocks: 0, late: 0, worstGapMs: 0, blockMs: 0, last: 0 };
  const handler = Object.getOwnPropertyDescriptor(ScriptProcessorNode.prototype, 'onaudioprocess');
  const make = BaseAudioContext.prototype.createScriptProcessor;
  BaseAudioContext.prototype.createScriptProcessor = function () {
    const node = make.apply(this, arguments), ctx = this;
    Object.defineProperty(node, 'onaudioprocess', {
      get() { return handler.get.call(node); },
      set(fill) {
        handler.set.call(node, function (e) {
          if (e.heldBack) return fill.call(this, e);  // mixed while the context was held, thrown away
          const now = performance.now();
          if (t.blocks > 0) t.worstGapMs = Math.max(t.worstGapMs, now - t.last);
          t.last = now;
          t.blocks++;
          t.blockMs = 1000 * e.outputBuffer.length / e.outputBuffer.sampleRate;
          if (ctx.currentTime > e.playbackTime) t.late++;
          fill.call(this, e);
        });
      },
    });
    return node;
  };
})();
"""


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


port = free_port()
server = subprocess.Popen([sys.executable, "-m", "http.server", str(port), "--bind", "127.0.0.1"], cwd=site,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
browser = cdp.Browser(autoplay="no-user-gesture-required")
try:
    time.sleep(0.5)
    page = browser.page()
    page.phone(390, 844, 1)
    page.add_init_script(PROBE)
    if no_worklet:
        page.add_init_script("delete window.AudioWorkletNode;")
    page.call("Emulation.setCPUThrottlingRate", rate=rate)
    page.goto(f"http://127.0.0.1:{port}/?trace=1&seed=3&scene=game_main&bot=reaction=220,miss=0.1,offer=decline,then=stay")
    deadline = time.time() + 60
    while time.time() < deadline and not page.eval("!!(window.tamagoBenchAudio && tamagoBenchAudio.blocks > 0)"):
        time.sleep(0.2)
    output = ("JSON.stringify(Object.assign({}, Module.tamagoAudioOut || {path: 'none'}, "
              "{baseMs: 1000 * (Module.SDL2.audioContext.baseLatency || 0), "
              "outputMs: 1000 * (Module.SDL2.audioContext.outputLatency || 0)}))")
    start, before = json.loads(page.eval("JSON.stringify(tamagoBenchAudio)")), json.loads(page.eval(output))
    # The queue's depth (what a tap's sound waits for) every half second of the run.
    depths, until = [], time.time() + seconds
    while time.time() < until:
        time.sleep(min(0.5, max(0.0, until - time.time())))
        depths.append(page.eval("(Module.tamagoAudioOut && Module.tamagoAudioOut.targetMs) || 0"))
    end, out = json.loads(page.eval("JSON.stringify(tamagoBenchAudio)")), json.loads(page.eval(output))
    frames = [f for f in page.frames(0) if "frame" in f]
    print(f"CPU throttled {rate:g}x, {seconds:g} s: {end['blocks'] - start['blocks']} blocks of "
          f"{end['blockMs']:.1f} ms mixed, longest wait between mixes {end['worstGapMs']:.0f} ms; the game "
          f"reached frame {frames[-1]['frame'] if frames else 0}")
    print(f"output: {out['path']}; context latency {out['baseMs']:.1f} + {out['outputMs']:.1f} ms")
    if out["path"] == "worklet":
        print(f"  {out['underruns'] - before.get('underruns', 0)} underruns "
              f"({out['starvedMs'] - before.get('starvedMs', 0):.0f} ms of sound missing), queue "
              f"{out['targetMs']:.0f} ms deep at the end, longest wait between frames {out['worstWaitMs']:.0f} ms")
        depths.sort()
        print(f"  queue depth over the run: median {depths[len(depths) // 2]:.0f} ms, least {depths[0]:.0f}, most "
              f"{depths[-1]:.0f}; a tap's sound about {depths[len(depths) // 2] + out['baseMs'] + out['outputMs']:.0f} ms "
              "after it (median depth + the context's latency)")
    else:
        print(f"  {end['late'] - start['late']} blocks asked for after their playback time")
finally:
    browser.close()
    server.terminate()
