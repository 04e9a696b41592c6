// The page side of the data folder (emcc --pre-js): /data lives in memory and the browser's IndexedDB
// keeps it between visits, in the database and entry format of emscripten's IDBFS (so earlier visits'
// progress loads). Only the tab holding the Web Lock writes, and only the files the program wrote
// (one entry each, never the whole folder), so a tab never stores its older copy of a file over a
// newer one. A load that fails does not start the game; a stored entry that cannot be used is kept
// aside under a new name and never written over; a store that fails or hangs is told and retried until
// it lands. A second tab keeps its changes in memory, says so, and takes over when the first closes.
(function () {
  const DIR = '/data', DB_NAME = '/data', DB_VERSION = 21, STORE = 'FILE_DATA';
  const LOCK = 'tamago-data';
  const TIMEOUT_MS = 5000;  // an IndexedDB request that has not answered by then has failed
  const RETRY_MS = [1000, 2000, 4000, 8000, 15000];
  const S_IFMT = 0o170000, S_IFREG = 0o100000, S_IFDIR = 0o040000;

  const state = Module.tamagoStorage = {
    holder: false,      // this tab holds the lock and is the only one that writes
    loaded: false,      // /data holds what storage had
    pending: new Map(), // path -> the write count when it was last written by the program
    writes: 0,
    storing: false,
    failures: 0,        // failed stores in a row
    takeovers: 0,       // times this tab took the data over after another tab let go
  };
  Module.tamagoFlushes = 0;

  // ------------------------------------------------------------------------------------ the words

  // The game's own two languages: traditional Chinese for zh-Hant and the bare zh (as the game picks
  // them), Japanese otherwise. Once the program runs it says which one it uses.
  const language = function () {
    if (Module.tamagoLanguageIndex !== undefined) return Module.tamagoLanguageIndex === 1 ? 'zh' : 'ja';
    const asked = new URLSearchParams(location.search).get('lang');
    const l = (asked || (navigator.languages && navigator.languages[0]) || navigator.language || '')
      .toLowerCase().replace(/_/g, '-');
    return /^zh(-(tw|hk|mo|hant.*))?$/.test(l) || /^zh-hant/.test(l) ? 'zh' : 'ja';
  };
  const WORDS = {
    otherTab: {
      ja: 'このゲームはほかのタブで開いています。記録はそのタブで保存され、このタブの記録と設定は保存されません。',
      zh: '遊戲已在另一個分頁開啟。紀錄會在那個分頁儲存，這個分頁的紀錄和設定不會儲存。' },
    movedAway: {
      ja: 'ゲームはほかのタブに移りました。このタブの記録と設定は保存されません。',
      zh: '遊戲已移到另一個分頁。這個分頁的紀錄和設定不會儲存。' },
    switchHere: { ja: 'このタブで遊ぶ', zh: '在這個分頁玩' },
    tookOver: { ja: 'このタブで記録を保存します。', zh: '這個分頁會儲存紀錄。' },
    storeFailed: {
      ja: '記録を保存できませんでした。空き容量を確かめてください。もう一度保存を試みています。',
      zh: '無法儲存紀錄。請確認儲存空間是否足夠。正在再次嘗試儲存。' },
    storedAgain: { ja: '記録を保存しました。', zh: '紀錄已儲存。' },
    loadFailed: {
      ja: '保存された記録を読み込めませんでした。記録を守るため、ゲームを始めません。',
      zh: '無法讀取已儲存的紀錄。為了保護紀錄，遊戲不會開始。' },
    reload: { ja: '読み込み直す', zh: '重新載入' },
    keptAside: {
      ja: '保存されたデータの一部が壊れていました。コピーを残し、読めた記録から続けます。',
      zh: '已儲存的資料有部分損壞。已保留一份備份，從還能讀取的紀錄繼續。' },
    dataDir: {
      ja: 'ページのアドレスでは保存先（data-dir）を指定できません。',
      zh: '頁面網址不能指定儲存位置（data-dir）。' },
    withoutDataDir: { ja: '指定せずに始める', zh: '不指定並開始' },
    close: { ja: '閉じる', zh: '關閉' },
  };
  const say = function (key) { return WORDS[key][language()]; };

  // ------------------------------------------------------------------------------------ the notice

  // One panel near the top of the page, below the banner and clear of the title's buttons, in the
  // game's colours; it stays until it is dismissed or what it tells is over. Its kind is on the element
  // for tests and tools.
  let panel = null;
  const hideNotice = function (kind) {
    if (panel && (!kind || panel.dataset.kind === kind)) {
      panel.remove();
      panel = null;
    }
  };
  const notice = function (kind, text, actions) {
    const show = function () {
      hideNotice();
      panel = document.createElement('div');
      panel.id = 'storage-notice';
      panel.dataset.kind = kind;
      panel.setAttribute('role', 'alert');
      panel.style.cssText = 'position:fixed;z-index:10;left:4vw;right:4vw;top:calc(env(safe-area-inset-top) + 64px);' +
        'box-sizing:border-box;padding:12px 14px;border-radius:10px;background:rgba(90,58,34,0.95);color:#fff6e0;' +
        'font:15px/1.45 sans-serif;box-shadow:0 2px 8px rgba(0,0,0,0.4);touch-action:manipulation;user-select:text';
      const p = document.createElement('div');
      p.textContent = text;
      panel.appendChild(p);
      const row = document.createElement('div');
      row.style.cssText = 'display:flex;gap:10px;justify-content:flex-end;margin-top:8px;flex-wrap:wrap';
      for (const a of actions || []) {
        const b = document.createElement(a.href ? 'a' : 'button');
        b.textContent = a.label;
        b.dataset.action = a.id;
        if (a.href) b.href = a.href;
        b.style.cssText = 'font:bold 15px sans-serif;padding:8px 14px;border-radius:8px;border:2px solid #5a3a1e;' +
          'background:#f6c343;color:#5a3a1e;text-decoration:none;cursor:pointer';
        if (a.run) b.addEventListener('click', function (e) { e.stopPropagation(); a.run(); });
        row.appendChild(b);
      }
      panel.appendChild(row);
      // Touches on the panel are the panel's, not the game's.
      for (const type of ['pointerdown', 'touchstart', 'mousedown'])
        panel.addEventListener(type, function (e) { e.stopPropagation(); });
      document.body.appendChild(panel);
    };
    if (document.body) show();
    else document.addEventListener('DOMContentLoaded', show, { once: true });
  };
  const dismiss = { id: 'close', get label() { return say('close'); }, run: function () { hideNotice(); } };

  // ------------------------------------------------------------------------------------ IndexedDB

  // A request's answer, or its error; a time-out when the browser never answers (storage can hang).
  const settle = function (what, start) {
    return new Promise(function (resolve, reject) {
      const timer = setTimeout(function () { reject(new Error(what + ' timed out')); }, TIMEOUT_MS);
      start(function (v) { clearTimeout(timer); resolve(v); },
        function (e) { clearTimeout(timer); reject(e instanceof Error ? e : new Error(what + ': ' + e)); });
    });
  };
  let db = null;
  const openDb = function () {
    if (db) return Promise.resolve(db);
    return settle('opening the storage', function (ok, fail) {
      const req = indexedDB.open(DB_NAME, DB_VERSION);
      req.onupgradeneeded = function () {
        const store = req.result.objectStoreNames.contains(STORE) ? req.transaction.objectStore(STORE)
          : req.result.createObjectStore(STORE);
        if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
      };
      req.onsuccess = function () {
        db = req.result;
        db.onclose = function () { db = null; };
        db.onversionchange = function () { db.close(); db = null; };
        ok(db);
      };
      req.onerror = function (e) { e.preventDefault(); fail(req.error || 'cannot open'); };
      req.onblocked = function () { fail('blocked'); };
    });
  };
  // Every entry under /data: [[key, value], ...].
  const readAll = function () {
    return openDb().then(function (d) {
      return settle('reading the storage', function (ok, fail) {
        const tx = d.transaction([STORE], 'readonly');
        const out = [];
        const req = tx.objectStore(STORE).openCursor();
        req.onsuccess = function () {
          const c = req.result;
          if (!c) return;
          if (typeof c.key === 'string' && (c.key === DIR || c.key.startsWith(DIR + '/'))) out.push([c.key, c.value]);
          c.continue();
        };
        tx.oncomplete = function () { ok(out); };
        tx.onerror = function (e) { e.preventDefault(); fail(tx.error || req.error || 'read failed'); };
        tx.onabort = function () { fail(tx.error || 'read aborted'); };
      });
    });
  };
  // Puts the entries ([[key, value], ...]) in one transaction: all land or none.
  const putAll = function (entries) {
    return openDb().then(function (d) {
      return settle('storing', function (ok, fail) {
        let tx;
        try {
          tx = d.transaction([STORE], 'readwrite');
          const store = tx.objectStore(STORE);
          for (const e of entries) store.put(e[1], e[0]);
        } catch (e) {
          return fail(e);
        }
        tx.oncomplete = function () { ok(); };
        tx.onerror = function (e) { e.preventDefault(); fail(tx.error || 'store failed'); };
        tx.onabort = function () { fail(tx.error || 'store aborted'); };
      });
    }).catch(function (e) {
      if (db) db.close();  // a hung or broken connection is opened anew on the next try
      db = null;
      throw e;
    });
  };

  // ------------------------------------------------------------------------------------ the load

  // What is wrong with a stored entry, or '' when it is a file or folder IDBFS wrote.
  const entryProblem = function (value) {
    if (!value || typeof value !== 'object') return 'it is not an entry';
    if (!(value.timestamp instanceof Date) || isNaN(value.timestamp.getTime())) return 'it has no time stamp';
    if (typeof value.mode !== 'number') return 'it has no mode';
    const type = value.mode & S_IFMT;
    if (type === S_IFDIR) return '';
    if (type !== S_IFREG) return 'its mode ' + value.mode.toString(8) + ' is not a file\'s';
    if ((value.mode & 0o600) !== 0o600) return 'its mode ' + value.mode.toString(8) + ' does not let the game read and write it';
    if (!(value.contents instanceof Uint8Array)) return 'its contents are not bytes';
    return '';
  };
  // Bytes that an unusable entry still holds (a file whose mode or time stamp is lost), for the game
  // to read and judge as it judges any file; null when there are none.
  const bytesOf = function (value) {
    if (!value || typeof value !== 'object') return null;
    const c = value.contents;
    if (c instanceof Uint8Array) return c;
    if (c instanceof ArrayBuffer) return new Uint8Array(c);
    return null;
  };
  // The first name beside `key` that holds nothing: <key>.damaged, then .damaged.2 ... as on the desktop.
  const asideName = function (key, taken) {
    for (let n = 1; ; ++n) {
      const name = key + (n === 1 ? '.damaged' : '.damaged.' + n);
      if (!taken.has(name)) return name;
    }
  };
  const clearDir = function () {
    for (const name of FS.readdir(DIR)) {
      if (name === '.' || name === '..') continue;
      const path = DIR + '/' + name;
      if (FS.isDir(FS.stat(path).mode)) continue;
      FS.unlink(path);
    }
  };
  // Reads storage into /data. Entries that cannot be used are copied aside (when this tab may write)
  // and their bytes, if any, handed to the game under the old name, which judges them as it judges a
  // damaged file. Rejects when storage cannot be read: the game must not start on what it lacks.
  const load = function () {
    return readAll().then(function (entries) {
      const taken = new Set(entries.map(function (e) { return e[0]; }));
      const aside = [];
      const files = [];
      for (const e of entries) {
        const key = e[0], value = e[1];
        if (key === DIR) continue;
        const problem = entryProblem(value);
        if (problem) {
          console.warn('tamago: the stored ' + key + ' cannot be used as it is (' + problem + ')');
          const name = asideName(key, taken);
          taken.add(name);
          aside.push([name, value]);
          const bytes = bytesOf(value);
          if (bytes) files.push([key, bytes, new Date()]);
          // The name is taken in /data too, so the program's own damaged copies go beside it and
          // never over it (the program writes its copies under names that hold nothing).
          files.push([name, bytes || new Uint8Array(0), new Date()]);
        } else if ((value.mode & S_IFMT) === S_IFDIR) {
          FS.mkdirTree(key);
        } else {
          files.push([key, value.contents, value.timestamp]);
        }
      }
      const keep = aside.length && state.holder ? putAll(aside) : Promise.resolve();
      return keep.then(function () {
        clearDir();
        for (const f of files) {
          const path = f[0], bytes = f[1], when = f[2];
          const dir = path.substring(0, path.lastIndexOf('/'));
          if (dir !== DIR) FS.mkdirTree(dir);
          FS.writeFile(path, bytes);
          FS.chmod(path, 0o600);
          FS.utime(path, when.getTime(), when.getTime());
        }
        for (const a of aside) {
          const name = a[0];
          console.warn('tamago: kept it aside as ' + name);
        }
        state.loaded = true;
        return aside.length;
      });
    });
  };

  // ------------------------------------------------------------------------------------ the store

  // The program wrote `path` (an atomic write has completed): it is stored, by the holder only.
  Module.tamagoStore = function (path) {
    if (!path.startsWith(DIR + '/')) return;
    state.pending.set(path, ++state.writes);
    if (!state.holder) {
      if (!state.toldNotStored) console.log('tamago: another tab holds the progress; ' + path + ' stays in this tab');
      state.toldNotStored = true;
      return;
    }
    storeSoon(0);
  };

  let retryTimer = null;
  const storeSoon = function (delay) {
    if (retryTimer) return;
    retryTimer = setTimeout(function () { retryTimer = null; storePending(); }, delay);
  };
  const entryOf = function (path) {
    let st;
    try {
      st = FS.stat(path);
    } catch (e) {
      return null;  // gone since (renamed or removed): nothing of it to store
    }
    if (!FS.isFile(st.mode)) return null;
    return { timestamp: st.mtime instanceof Date ? st.mtime : new Date(st.mtime), mode: st.mode,
             contents: FS.readFile(path) };
  };
  const storePending = function () {
    if (state.storing || !state.holder || state.pending.size === 0) return;
    state.storing = true;
    const batch = Array.from(state.pending);  // [path, write number]
    const entries = [];
    for (const b of batch) {
      const entry = entryOf(b[0]);
      if (entry) entries.push([b[0], entry]);
    }
    const done = function () {
      state.storing = false;
      // A file written again while this was stored stays pending.
      for (const b of batch) if (state.pending.get(b[0]) === b[1]) state.pending.delete(b[0]);
      Module.tamagoFlushes++;
      if (state.failures) {
        state.failures = 0;
        console.log('tamago: the progress is stored again');
        notice('stored', say('storedAgain'), [dismiss]);
        setTimeout(function () { hideNotice('stored'); }, 4000);
      }
      if (state.pending.size) storeSoon(0);
    };
    const failed = function (e) {
      state.storing = false;
      const delay = RETRY_MS[Math.min(state.failures, RETRY_MS.length - 1)];
      state.failures++;
      console.error('tamago: cannot store the progress (' + (e && (e.name ? e.name + ': ' : '') + e.message) +
                    '); trying again in ' + delay / 1000 + ' s');
      if (state.failures === 1 || !panel || panel.dataset.kind !== 'store-failed')
        notice('store-failed', say('storeFailed'), [dismiss]);
      storeSoon(delay);
    };
    (entries.length ? putAll(entries) : Promise.resolve()).then(done, failed);
  };
  // A tab going to the background may be closed without another word: what is pending goes now.
  document.addEventListener('visibilitychange', function () {
    if (document.hidden && state.holder && state.pending.size && !state.storing) {
      clearTimeout(retryTimer);
      retryTimer = null;
      storePending();
    }
  });

  // ------------------------------------------------------------------------------------ the lock

  // Held from when it is granted until the page goes (or hands the game to another tab).
  let release = null;
  const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel('tamago') : null;
  const holdLock = function (lock) {
    state.holder = true;
    return new Promise(function (resolve) { release = resolve; });
  };
  // Another tab asks for the game: what is pending is stored first, then this tab lets go and waits.
  const handOver = function () {
    if (!state.holder || !release) return;
    const finish = function () {
      if (state.storing || (state.pending.size && state.failures === 0)) return setTimeout(finish, 50);
      state.holder = false;
      Module.tamagoOtherTab = true;
      Module.tamagoStorageReleased = (Module.tamagoStorageReleased || 0) + 1;  // the program lets go too
      console.log('tamago: the game moved to another tab; this one does not save');
      notice('moved-away', say('movedAway'), [switchHere, dismiss]);
      const r = release;
      release = null;
      r();
      waitForLock();
    };
    storePending();
    finish();
  };
  if (channel) channel.onmessage = function (e) { if (e.data === 'hand-over') handOver(); };
  const switchHere = { id: 'switch', get label() { return say('switchHere'); },
                       run: function () { if (channel) channel.postMessage('hand-over'); } };

  // The holder went: this tab takes the data over, reads what the other stored (this tab's own
  // changes were kept in memory only), and only then lets the program write.
  const waitForLock = function () {
    navigator.locks.request(LOCK, function (lock) {
      state.holder = true;
      state.pending.clear();
      state.toldNotStored = false;
      const held = holdLock(lock);
      load().then(function () {
        Module.tamagoOtherTab = false;
        state.takeovers++;
        Module.tamagoStorageTakeovers = state.takeovers;  // the program takes the folder and reads it again
        console.log('tamago: this tab now holds the progress (read again from storage)');
        notice('took-over', say('tookOver'), [dismiss]);
        setTimeout(function () { hideNotice('took-over'); }, 4000);
      }, function (e) {
        // What storage holds cannot be read: nothing is written over it; the lock goes to no use.
        state.holder = false;
        console.error('tamago: cannot read the stored progress (' + e.message + '); this tab does not save');
        notice('load-failed', say('loadFailed'), [{ id: 'reload', label: say('reload'), run: function () { location.reload(); } }]);
      });
      return held;
    });
  };

  // ------------------------------------------------------------------------------------ the start

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir(DIR);
    addRunDependency('tamago-storage');
    const params = new URLSearchParams(location.search);
    if (params.has('data-dir')) {
      // The page's data folder is the browser's storage; an address cannot send saves elsewhere.
      params.delete('data-dir');
      console.error('tamago: the page refuses ?data-dir= (its progress is kept in the browser\'s storage)');
      const q = params.toString();
      notice('data-dir', say('dataDir'), [{ id: 'without', label: say('withoutDataDir'),
                                           href: location.pathname + (q ? '?' + q : '') }]);
      return;  // the game does not start
    }
    if (navigator.storage && navigator.storage.persist) {
      navigator.storage.persist().then(function (granted) {
        state.persisted = granted;
        console.log('tamago: persistent storage ' + (granted ? 'granted' : 'not granted (the browser may clear it)'));
      }, function () { state.persisted = false; });
    }
    const start = function () {
      load().then(function (aside) {
        if (aside) notice('kept-aside', say('keptAside'), [dismiss]);
        removeRunDependency('tamago-storage');
      }, function (e) {
        state.holder = false;  // nothing is written over what could not be read
        console.error('tamago: cannot read the saved progress (' + e.message + '); the game does not start');
        notice('load-failed', say('loadFailed'), [{ id: 'reload', label: say('reload'), run: function () { location.reload(); } }]);
      });
    };
    if (!navigator.locks) {
      state.holder = true;  // a browser without Web Locks: one tab is all it can tell
      start();
      return;
    }
    navigator.locks.request(LOCK, { ifAvailable: true }, function (lock) {
      if (!lock) {
        Module.tamagoOtherTab = true;
        console.log('tamago: another tab holds the progress; this one does not save');
        notice('other-tab', say('otherTab'), [switchHere, dismiss]);
        start();
        waitForLock();
        return null;
      }
      const held = holdLock(lock);
      start();
      return held;
    });
  });
})();
