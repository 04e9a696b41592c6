// The page's sound output, off the frame loop's back (emcc --pre-js). SDL mixes on the page's main
// thread whenever its script processor node asks, so a main thread that stalls for longer than the
// node's block leaves a gap in the sound. Where the browser has AudioWorklet, the node is taken off the
// speakers once SDL has opened it: after every frame the main thread has SDL mix blocks ahead, through the
// node's own handler, and posts them to a worklet on the audio thread, which plays them from its queue.
// The queue is kept twice as deep as the longest recent wait between two frames, and a block more
// (50 ms at least, 250 ms at most), so a stall that long still finds sound queued; it grows at once
// after a longer stall and shrinks slowly. A lower floor (25 ms) gained no measurable latency on a
// loaded machine and was followed by underruns at 4x CPU throttle, so the floor stays at 50 ms.
// Without AudioWorklet, or when its module does not load, SDL's node plays as before.
//
// While the context is held (no gesture yet) nothing reaches the speakers, but the game's frames go on
// and its tunes with them (the trace's `musicAt`). So that the player hears each tune where the game has
// it once the context starts, the frames' time is owed to the mixer meanwhile: SDL mixes it and it is
// thrown away (its event's `heldBack` says how many of the block's first samples were), the first part
// of a block as the context starts.
//
// Module.tamagoAudioOut tells which path plays and counts, for the benchmark: `underruns` (times the
// worklet found its queue empty once it had begun), `starvedMs`, `queuedMs`, `targetMs`, `worstWaitMs`.
(function () {
  const out = Module.tamagoAudioOut = {
    path: 'script-processor', underruns: 0, starvedMs: 0, queuedMs: 0, targetMs: 0, worstWaitMs: 0,
  };
  if (typeof AudioWorkletNode === 'undefined') return;

  const processor = `
class TamagoOut extends AudioWorkletProcessor {
  constructor() {
    super();
    this.queue = []; this.head = 0; this.played = 0; this.underruns = 0; this.starved = 0;
    this.begun = false; this.short = false; this.quanta = 0;
    this.port.onmessage = (e) => this.queue.push(e.data);
  }
  process(inputs, outputs) {
    const left = outputs[0][0], right = outputs[0][1] || left, n = left.length;
    let i = 0;
    while (i < n && this.queue.length) {
      const [l, r] = this.queue[0], take = Math.min(n - i, l.length - this.head);
      left.set(l.subarray(this.head, this.head + take), i);
      right.set(r.subarray(this.head, this.head + take), i);
      i += take;
      this.head += take;
      if (this.head >= l.length) { this.queue.shift(); this.head = 0; }
    }
    this.played += i;
    if (i > 0) this.begun = true;
    const short = this.begun && i < n;
    if (short) this.starved += n - i;
    if (short && !this.short) this.underruns++;
    this.short = short;
    if (++this.quanta % 4 === 0)
      this.port.postMessage({ played: this.played, at: currentFrame, underruns: this.underruns, starved: this.starved });
    return true;
  }
}
registerProcessor('tamago-out', TamagoOut);
`;

  let node = null, fill = null, worklet = null, ctx = null, starting = false;
  let posted = 0, report = { played: 0, at: 0 }, lastPump = 0, worstWait = 0, owed = 0;

  // Has SDL mix a block of the node's size into a new pair of channels, of which the first `heldBack`
  // samples will not be played.
  const mix = function (have, heldBack) {
    const rate = ctx.sampleRate, block = node.bufferSize;
    const channels = [new Float32Array(block), new Float32Array(block)];
    const buffer = {
      numberOfChannels: 2, length: block, sampleRate: rate, duration: block / rate,
      getChannelData: (c) => channels[c],
    };
    fill.call(node, { outputBuffer: buffer, playbackTime: ctx.currentTime + have / rate, heldBack: heldBack });
    return channels;
  };

  // The held context's share of the frames' time, mixed and thrown away block by block.
  const payOwed = function () {
    while (owed >= node.bufferSize) {
      mix(0, node.bufferSize);
      owed -= node.bufferSize;
    }
  };

  // Frames the worklet has not played yet, from its last report and the context's clock since.
  const queued = function () {
    const played = report.played + Math.max(0, ctx.currentTime * ctx.sampleRate - report.at);
    return Math.max(0, posted - Math.min(posted, played));
  };

  // Has SDL mix blocks until the queue reaches its depth, and posts them to the worklet.
  const pump = function (seconds) {
    const rate = ctx.sampleRate, block = node.bufferSize, now = performance.now();
    // The longest wait is forgotten slowly (by half in about half a minute of frames). It is learnt while
    // the context is held too, so that the queue is as deep as the page's frames want when sound starts.
    if (lastPump > 0) worstWait = Math.max(now - lastPump, worstWait * 0.9996);
    lastPump = now;
    if (ctx.state !== 'running') {  // held (no gesture yet; a hidden tab runs no frames)
      owed += seconds * rate;
      payOwed();
      return;
    }
    const target = Math.min(0.25 * rate, Math.max(0.05 * rate, (worstWait / 1000) * 2 * rate + block));
    let have = queued();
    if (owed > 0) {  // the context has started: the part of a block still owed is left out of the first
      payOwed();
      const skip = Math.round(owed), [l, r] = mix(have, skip);
      owed = 0;
      worklet.port.postMessage([l.slice(skip), r.slice(skip)]);
      posted += block - skip;
      have += block - skip;
    }
    while (have < target) {
      const channels = mix(have, 0);
      worklet.port.postMessage(channels, [channels[0].buffer, channels[1].buffer]);
      posted += block;
      have += block;
    }
    out.queuedMs = 1000 * have / rate;
    out.targetMs = 1000 * target / rate;
    out.worstWaitMs = Math.max(out.worstWaitMs, worstWait);
  };

  const takeOver = function () {
    starting = true;
    const url = URL.createObjectURL(new Blob([processor], { type: 'application/javascript' }));
    ctx.audioWorklet.addModule(url).then(function () {
      worklet = new AudioWorkletNode(ctx, 'tamago-out', { numberOfInputs: 0, outputChannelCount: [2] });
      worklet.port.onmessage = function (e) {
        report = e.data;
        out.underruns = e.data.underruns;
        out.starvedMs = 1000 * e.data.starved / ctx.sampleRate;
      };
      fill = node.onaudioprocess;
      node.disconnect();
      worklet.connect(ctx.destination);
      out.path = 'worklet';
    }).catch(function (e) {
      console.log('tamago: the sound stays on the script processor (' + e + ')');
    });
  };

  // After each of the page's frames (platform/web/WebHost.cpp), with the game time they ran, so that
  // what they asked for is mixed at once.
  Module.tamagoAfterFrames = function (seconds) {
    const audio = Module.SDL2 && Module.SDL2.audio;
    if (!worklet) {
      if (!starting && audio && audio.scriptProcessorNode && Module.SDL2.audioContext.audioWorklet) {
        node = audio.scriptProcessorNode;
        ctx = Module.SDL2.audioContext;
        takeOver();
      }
      // SDL's own node mixes nothing while the context is held: the time is owed from the start.
      if (starting && ctx.state !== 'running') owed += (seconds || 0) * ctx.sampleRate;
      return;
    }
    if (audio && audio.scriptProcessorNode === node) pump(seconds || 0);
  };
})();
