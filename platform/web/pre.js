// The page side of the browser build, run before the program starts (emcc --pre-js).
// The data folder's storage is platform/web/storage.js.

// Browsers start sound only after a gesture: the first touch, click or key resumes the audio context
// the program opened, and the music that should be playing by then starts.
(function () {
  const unlock = function () {
    const ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.state !== 'running') ctx.resume();
  };
  for (const type of ['pointerdown', 'touchstart', 'touchend', 'mousedown', 'keydown'])
    document.addEventListener(type, unlock, { capture: true, passive: true });
})();

// A hidden tab is the app in the background: the page draws no frames then, but the sound would play
// on without them, so it is held until the tab is in front again (the game itself sees the pause and
// the return when its frames run again).
(function () {
  let held = false;
  document.addEventListener('visibilitychange', function () {
    const ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (!ctx) return;
    if (document.hidden) {
      if (ctx.state === 'running') {
        held = true;
        ctx.suspend();
      }
    } else if (held) {
      held = false;
      ctx.resume();
    }
  });
})();

// The browser's back button acts as the back key: one history entry is kept in front of the page,
// and going back from it presses Escape.
(function () {
  const key = function (type) {
    const e = new KeyboardEvent(type, { key: 'Escape', code: 'Escape', bubbles: true, cancelable: true });
    Object.defineProperty(e, 'keyCode', { get: function () { return 27; } });
    Object.defineProperty(e, 'which', { get: function () { return 27; } });
    window.dispatchEvent(e);
  };
  Module.tamagoBack = function () {
    key('keydown');
    setTimeout(function () { key('keyup'); }, 50);
  };
  history.pushState({ tamago: 1 }, '');
  window.addEventListener('popstate', function () {
    history.pushState({ tamago: 1 }, '');
    Module.tamagoBack();
  });
})();

// The safe area's insets in CSS pixels (top, right, bottom, left), from the page's probe element, and the
// canvas's width in CSS pixels; the program asks every frame, so both are read again only when the page
// changes size or turns.
(function () {
  let insets = null, width = 0;
  const read = function () {
    width = Module.canvas ? Module.canvas.getBoundingClientRect().width : 0;
    const probe = document.getElementById('safe-area');
    if (!probe) return [0, 0, 0, 0];
    const s = getComputedStyle(probe);
    return [s.paddingTop, s.paddingRight, s.paddingBottom, s.paddingLeft].map(function (v) {
      return parseFloat(v) || 0;
    });
  };
  for (const type of ['resize', 'orientationchange']) window.addEventListener(type, function () { insets = null; });
  Module.tamagoSafeInsets = function () {
    if (!insets || !width) insets = read();  // and again while the canvas is not laid out
    return insets;
  };
  Module.tamagoCanvasWidth = function () {
    if (!insets || !width) insets = read();  // and again while the canvas is not laid out
    return width;
  };
})();

// A share: the Web Share API with the text and the picture where the browser takes files, otherwise
// the text on the clipboard and the picture offered as a download.
Module.tamagoShare = async function (text, png) {
  const file = png ? new File([png], 'tamago.png', { type: 'image/png' }) : null;
  const data = file ? { text: text, files: [file] } : { text: text };
  console.log('tamago: share ' + JSON.stringify(text) + (file ? ' with a picture of ' + png.length + ' bytes' : ''));
  if (navigator.share && (!navigator.canShare || navigator.canShare(data))) {
    try {
      await navigator.share(data);
      return;
    } catch (e) {
      if (e && e.name === 'AbortError') return;  // the player closed the share sheet
    }
  }
  let copied = false;
  try {
    await navigator.clipboard.writeText(text);
    copied = true;
  } catch (e) {
    console.log('tamago: the clipboard refused the text');
  }
  // The page says on the screen what it did.
  const said = copied && file ? 'copiedAndSaved' : file ? 'savedPicture' : copied ? 'copied' : null;
  if (said && Module.tamagoNotice) Module.tamagoNotice(said);
  if (file) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(file);
    a.download = 'tamago.png';
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(a.href); }, 60000);
  }
};

// Files handed to the player (a save's export, a bug report) are offered as downloads; an import is the
// file the player picks, copied into the program's memory and taken by the game at its next frame. A
// file far larger than a save is refused unread.
Module.tamagoDownload = function (bytes, name) {
  try {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(a.href); }, 60000);
    console.log('tamago: offered as the download ' + name + ' (' + bytes.length + ' bytes)');
    return 1;
  } catch (e) {
    console.error('tamago: ' + name + ' could not be offered as a download (' + e + ')');
    return 0;
  }
};
(function () {
  const MAX_BYTES = 1 << 20;
  const utf8 = function (text) { return new TextEncoder().encode(text); };
  // Into the program: `head` (the name) then `body` (the file), or a line saying why nothing was read.
  const hand = function (head, body, readable) {
    const ptr = Module._tamago_upload_space(head.length + body.length);
    HEAPU8.set(head, ptr);  // the heap as it is after the program made room
    HEAPU8.set(body, ptr + head.length);
    Module._tamago_upload_chosen(head.length, readable ? 1 : 0);
  };
  const refuse = function (line) {
    console.log('tamago: ' + line);
    hand(utf8(line), new Uint8Array(0), false);
  };
  const chosen = function (input) {
    const file = input.files && input.files[0];
    input.value = '';  // the same file may be chosen again
    if (!file) return;
    if (file.size > MAX_BYTES) return refuse(file.name + ' is ' + file.size + ' bytes long, far more than a save');
    file.arrayBuffer().then(function (buffer) {
      console.log('tamago: the player chose ' + file.name + ' (' + buffer.byteLength + ' bytes) to import');
      hand(utf8(file.name), new Uint8Array(buffer), true);
    }, function (e) {
      refuse('cannot read ' + file.name + ' (' + e + ')');
    });
  };
  Module.tamagoUpload = function () {
    let input = document.getElementById('save-upload');
    if (!input) {
      input = document.createElement('input');
      input.type = 'file';
      input.id = 'save-upload';
      input.accept = '.sav,application/octet-stream';
      input.style.display = 'none';
      input.addEventListener('change', function () { chosen(input); });
      document.body.appendChild(input);
    }
    input.click();
  };
})();

// For the program: the insets into four doubles at `ptr`; answers the canvas's width in CSS pixels.
Module.tamagoSafeInsetsInto = function (ptr) {
  const s = Module.tamagoSafeInsets();
  for (let i = 0; i < 4; ++i) HEAPF64[(ptr >> 3) + i] = s[i];
  return Module.tamagoCanvasWidth();
};

// The game has ended (the player quit). A page cannot close its own tab or app window (the kept history
// entry of the back button rules it out too), so the last frame dims under a replay sign.
Module.tamagoEnded = function () {
  const ended = document.getElementById('ended');
  if (!ended) return;
  ended.classList.add('shown');
  ended.addEventListener('click', function () { location.reload(); }, { once: true });
};
