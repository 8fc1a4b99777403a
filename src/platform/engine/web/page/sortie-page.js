// The page around the game: loading bar, storage, full screen, the driver's entry point.
'use strict';
(function () {
  const canvas = document.getElementById('canvas');
  const fill = document.getElementById('fill');
  const status = document.getElementById('status');
  const notice = document.getElementById('notice');
  const query = new URLSearchParams(location.search);
  const dataDir = '/data';

  // Flags a link may pass (?drive&seed=3&frame-time=0.0166): the game's own, nothing else.
  const allowed = ['drive', 'seed', 'frame-time', 'scene', 'mission', 'mode', 'set', 'profile', 'autoplay', 'headless'];
  const args = [];
  for (const [key, value] of query) {
    if (!allowed.includes(key)) continue;
    args.push('--' + key);
    if (value !== '') args.push(value);
  }

  function say(text) {
    notice.textContent = text;
    notice.style.display = 'block';
    clearTimeout(say.timer);
    say.timer = setTimeout(() => { notice.style.display = 'none'; }, 8000);
  }

  // The store's folder lives in IndexedDB. A copy is made after every commit and when the
  // page is hidden; one asked for while another is on its way follows it. A browser that
  // will not keep it (a private window, no room) leaves the game playing from memory; the
  // game says so itself, and a later copy that lands clears it.
  let mounted = false, storeOk = true, syncing = false, again = false;
  function tellGame(kept, why) {
    if (Module.sortieRunning) Module.ccall('sortie_storage_kept', null, ['number', 'string'], [kept ? 1 : 0, String(why || '')]);
  }
  function storeFailed(why) {
    if (!storeOk) return;
    storeOk = false;
    Module.sortieStoreOk = false;
    Module.sortieStoreProblem = String(why);
    console.error('sortie: the browser will not keep the progress: ' + why);
    tellGame(false, why);
  }
  function storeKept() {
    if (storeOk) return;
    storeOk = true;
    Module.sortieStoreOk = true;
    tellGame(true);
  }
  function flush() {
    if (!mounted || !Module.FS) return;
    if (syncing) { again = true; return; }
    syncing = true;
    Module.sortieStoreBusy = true;  // a copy on its way: what tests wait for before a reload
    Module.FS.syncfs(false, (err) => {
      syncing = false;
      Module.sortieStoreBusy = again;
      if (err) {
        storeFailed(err.message || err.name || err);
      } else {
        Module.sortieFlushes = (Module.sortieFlushes || 0) + 1;
        storeKept();
      }
      if (again) { again = false; flush(); }
    });
  }

  // One game per browser, as one per data folder on a desktop: a second tab would write the
  // same store. It waits, says why, and starts once the other tab has closed.
  function holdTheGame(then) {
    if (!navigator.locks || !navigator.locks.request) { then(); return; }
    const hold = () => { then(); return new Promise(() => {}); };
    navigator.locks.request('sortie-game', { ifAvailable: true }, (lock) => {
      if (lock) return hold();
      Module.sortieOtherTab = true;
      status.textContent = 'Sortie is open in another tab. It starts here once that tab is closed.';
      navigator.locks.request('sortie-game', () => {
        Module.sortieOtherTab = false;
        status.textContent = 'Starting…';
        return hold();
      });
      return null;
    }).catch(() => then());  // no locks here (an insecure address): play unguarded
  }

  let firstTap = true;
  function goFullScreen() {
    if (!firstTap) return;
    firstTap = false;
    const el = document.documentElement;
    const request = el.requestFullscreen || el.webkitRequestFullscreen;
    if (!request) return;
    Promise.resolve(request.call(el, { navigationUI: 'hide' }))
      .then(() => screen.orientation && screen.orientation.lock ? screen.orientation.lock('landscape') : null)
      .catch(() => {});
  }
  // A tap's end is a user gesture: the first one asks for full screen (and landscape).
  document.addEventListener('touchend', goFullScreen, { passive: true });
  document.addEventListener('click', goFullScreen);
  // No gesture of the page's own may steal one of the game's.
  for (const type of ['touchstart', 'touchmove', 'gesturestart', 'dblclick'])
    document.addEventListener(type, (e) => { if (e.cancelable && e.target.id !== 'type') e.preventDefault(); }, { passive: false });
  document.addEventListener('visibilitychange', () => { if (document.hidden) flush(); });
  window.addEventListener('pagehide', flush);

  window.Module = {
    sortieStoreOk: true,
    canvas: canvas,
    arguments: args,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    setStatus: (text) => {
      if (Module.sortieOtherTab) return;  // the reason it waits stays in view
      // "Downloading data... (12/34)"
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text);
      if (m) {
        const done = +m[1], all = +m[2];
        fill.style.width = (all ? (100 * done / all) : 0) + '%';
        status.textContent = 'Loading ' + (done / 1048576).toFixed(1) + ' of ' + (all / 1048576).toFixed(1) + ' MB';
      } else if (text) {
        status.textContent = text;
      } else {
        fill.style.width = '100%';
        status.textContent = 'Starting…';
      }
    },
    preRun: [function () {
      const FS = Module.FS;
      Module.ENV.XDG_DATA_HOME = dataDir;
      FS.mkdir(dataDir);
      Module.addRunDependency('sortie-store');
      let done = false;
      const finish = () => { if (!done) { done = true; Module.removeRunDependency('sortie-store'); } };
      holdTheGame(() => {
        try {
          FS.mount(Module.IDBFS, {}, dataDir);
        } catch (e) {
          storeFailed(e.message || e);
          finish();
          return;
        }
        // Copies go back only once what the browser kept has been read: a store that could
        // not be read must never be overwritten by this session's fresh one.
        let late = false;
        // A browser that never answers (some private modes) must not hold the game back.
        const timer = setTimeout(() => { late = true; storeFailed('the browser storage did not answer'); finish(); }, 4000);
        try {
          FS.syncfs(true, (err) => {
            clearTimeout(timer);
            if (err) storeFailed(err.message || err.name || err);
            else if (!late) mounted = true;
            finish();
          });
        } catch (e) {
          clearTimeout(timer);
          storeFailed(e.message || e);
          finish();
        }
      });
    }],
    // From here on the game hears of the storage itself; before, it asks when it opens its store.
    postRun: [function () { Module.sortieRunning = true; }],
    sortieFlush: flush,
    sortieShown: () => {
      document.getElementById('loading').style.display = 'none';
      document.body.classList.add('playing');
      window.sortieStarted = performance.now();
    },
    sortieDriverReady: () => {
      document.getElementById('loading').style.display = 'none';
      document.body.classList.add('playing');
      window.sortieStarted = performance.now();
    },
    sortieQuit: () => { say('Thanks for playing. Reload the page to play again.'); },
    onAbort: (what) => { status.textContent = 'The game stopped: ' + what; },
  };

  // The game's text fields: a page field over them takes the typing (a phone raises its
  // keyboard for it) and hands it over; the game shows the text itself.
  const typing = document.getElementById('type');
  const text = (s, key) => Module.ccall('sortie_text', null, ['string', 'number'], [s, key]);
  typing.addEventListener('input', () => {
    if (typing.value) text(typing.value, 0);
    typing.value = '';
  });
  typing.addEventListener('beforeinput', (e) => {
    if (e.inputType === 'deleteContentBackward') { e.preventDefault(); text('', 1); }
  });
  typing.addEventListener('keydown', (e) => {
    e.stopPropagation();  // the game's own key handling must not see it a second time
    if (e.key === 'Enter') { e.preventDefault(); text('', 2); }
    else if (e.key === 'Backspace' && !typing.value) { e.preventDefault(); text('', 1); }
  });
  for (const type of ['keyup', 'keypress']) typing.addEventListener(type, (e) => e.stopPropagation());
  Module.sortieTextFocus = (on, x, y, w, h) => {
    if (!on) { typing.blur(); typing.style.left = '-1000px'; return; }
    const box = canvas.getBoundingClientRect();
    typing.style.left = (box.left + x * box.width) + 'px';
    typing.style.top = (box.top + y * box.height) + 'px';
    typing.style.width = Math.max(10, w * box.width) + 'px';
    typing.style.height = Math.max(10, h * box.height) + 'px';
    typing.value = '';
    typing.focus({ preventScroll: true });
  };

  // The driver in the page: one JSON command line in, one answer line out.
  window.sortieDrive = (line) => Module.ccall('sortie_drive', 'string', ['string'], [line]);
  // Where a widget is, in CSS pixels of the page ({x, y, w, h}), or null.
  window.sortieWidgetRect = (path) => {
    const r = Module.ccall('sortie_widget_rect', 'string', ['string'], [path]);
    if (!r) return null;
    const [x, y, w, h] = JSON.parse(r);
    const box = canvas.getBoundingClientRect();
    return { x: box.left + x * box.width, y: box.top + y * box.height, w: w * box.width, h: h * box.height };
  };
})();
