// The page around the module: decides whether this tab keeps the game (one tab at a time does),
// has the module open the lasting data folder, starts the game (in test mode after its script),
// runs frames on animation frames paced to the game's frame rate, turns touches and the mouse into
// the game's fingers, pauses (which saves) when the page is hidden or left, and shows the player
// what the storage could not do.
//
// Test mode, a contract like the headless command line: index.html?seed=N&script=NAME fetches the
// script NAME served beside the page (JSON lines as for --script; dump and screenshot lines are
// skipped) and runs it on 1/30 s virtual frames with the headless clock; then the page plays on in
// real time. window.grainline.dump() is the headless state dump as a JSON string at any time (and
// window.grainline.scriptEndDump the one at the script's end), and window.grainline.scriptDone
// turns true once the script has ended (at once without one).
'use strict';

(function () {
  const GAME_WIDTH = 1080;
  const GAME_HEIGHT = 1920;
  const KEPT_FRAME_TIMES = 1200;

  const api = {
    scriptDone: false,
    started: false,
    frames: 0,
    firstFrameMs: null,   // from the start of navigation to the end of the first real-time frame
    frameMs: [],          // wall time of each recent frame's engine work, newest last
    frameGapMs: [],       // the time from each recent frame's start to the next one's, newest last
    drawnFrames: 0,       // frames the page drew: a frame that shows nothing new is not drawn
    drawnBetweenFrames: 0,  // of those, drawn between two engine frames (a drag following the finger)
    partFrames: 0,        // of them, those drawn only where they differ from the frame before
    paintMsTotal: 0,      // the milliseconds the page's own drawing took, all told
    failedLines: 0,
    scriptEndDump: null,  // the dump as the script left the game, before any real-time frame
    error: null,
    dump() { return module ? module.UTF8ToString(module._grainline_dump()) : 'null'; },
    // Presses the shown button bound to a handler, the route of the headless `press`; "" when pressed.
    press(handler) { return module ? module.ccall('grainline_press', 'string', ['string'], [handler]) : 'not started'; },
    // The best game this browser has recorded, as a replay: {name, text}; null when there is none.
    bestReplay() {
      if (!module) return null;
      const path = module.UTF8ToString(module._grainline_best_replay_path());
      if (!path) return null;
      return { name: path.slice(path.lastIndexOf('/') + 1), text: module.FS.readFile(path, { encoding: 'utf8' }) };
    },
    // Watches a replay given as its text, as "Watch best game" watches the best one (from the menu
    // or a game over): "" when it plays, else why not (another version's replay names both).
    watchReplay(text) {
      if (!module) return 'not started';
      module.FS.writeFile(OPENED_REPLAY, text);
      return module.ccall('grainline_watch_file', 'string', ['string'], [OPENED_REPLAY]);
    },
    // The handler of the button with the keyboard's focus ring; "" when none has it.
    keyFocus() { return module ? module.UTF8ToString(module._grainline_key_focus()) : ''; },
    // The preference store, as `grainline prefs` prints it.
    prefs() { return module ? JSON.parse(module.UTF8ToString(module._grainline_prefs())) : {}; },
    // A world point as a point in the page (CSS pixels), through the camera and the letterbox.
    worldToClient(x, y) {
      const [gx, gy] = JSON.parse(module.UTF8ToString(module._grainline_world_to_screen(x, y)));
      const rect = canvas.getBoundingClientRect();
      const f = fit();
      return [rect.left + f.x + gx * f.scale, rect.top + f.y + gy * f.scale];
    },
    // The page point (CSS pixels) at the middle of the shown button bound to `handler`, found by
    // asking the engine's own hit-test across the game screen; null when none is shown.
    buttonPlace(handler) {
      if (!module) return null;
      const STEP = 24;
      let sx = 0, sy = 0, n = 0;
      for (let y = STEP / 2; y < GAME_HEIGHT; y += STEP)
        for (let x = STEP / 2; x < GAME_WIDTH; x += STEP)
          if (module.ccall('grainline_button_at', 'string', ['number', 'number'], [x, y]) === handler) { sx += x; sy += y; ++n; }
      if (n === 0) return null;
      const rect = canvas.getBoundingClientRect();
      const f = fit();
      return [rect.left + f.x + (sx / n) * f.scale, rect.top + f.y + (sy / n) * f.scale];
    },
    // How the game is kept: whether this tab writes, the saved game's number, the state of each
    // store, whether a copy to IndexedDB is under way, the problems reported and the notices shown
    // (their texts), and the other-tab card's text (null while it is not shown).
    storage() {
      const saves = module && module.grainlineSaves ? module.grainlineSaves.state() : null;
      return { ...saves, notices: shownNotices.slice(), otherTab: otherTabCard ? otherTabCard.text.textContent : null };
    },
    // The module's file system and its saves, for the tests of the storage.
    storageParts() { return module ? { FS: module.FS, saves: module.grainlineSaves } : null; },
    // What the sound has done: the audio context's state and how many voices it started.
    sound() { return module ? JSON.parse(module.UTF8ToString(module._grainline_sound_state())) : null; },
    // The canvas's pixel (device pixels, [r, g, b]) under a world point.
    pixelAt(x, y) {
      const [cx, cy] = api.worldToClient(x, y);
      const rect = canvas.getBoundingClientRect();
      const ratio = canvas.width / rect.width;
      const d = canvas.getContext('2d').getImageData(Math.floor((cx - rect.left) * ratio), Math.floor((cy - rect.top) * ratio), 1, 1).data;
      return [d[0], d[1], d[2]];
    },
    // The median and worst of the last `count` frames, in milliseconds: the engine's work and
    // painting (medianMs, worstMs), and the time between engine frames as the player sees it
    // (gap*) over the same span, with how many of those gaps were over three frame periods
    // (lateGaps). While a drag is drawn between engine frames there are more drawn frames than
    // engine frames, so the last `count` gaps would reach further back.
    frameStats(count) {
      const work = api.frameMs.slice(-(count || 600)).sort((a, b) => a - b);
      const since = work.length ? frameAtMs[frameAtMs.length - work.length] : Infinity;
      const gaps = api.frameGapMs.filter((g, k) => gapAtMs[k] >= since).sort((a, b) => a - b);
      const median = (l) => (l.length ? l[Math.floor(l.length / 2)] : 0);
      const worst = (l) => (l.length ? l[l.length - 1] : 0);
      const late = 3000 / (module ? module._grainline_frame_rate() : 30);
      return { frames: work.length, medianMs: median(work), worstMs: worst(work),
               gapMedianMs: median(gaps), gapWorstMs: worst(gaps), lateGaps: gaps.filter((g) => g > late).length };
    },
  };
  const frameAtMs = [];  // when each of frameMs ran
  const gapAtMs = [];    // when each of frameGapMs ended
  window.grainline = api;
  // Where a replay opened from a file is put for the module to read (its memory, not the kept folder).
  const OPENED_REPLAY = '/tmp/opened-replay.jsonl';

  // The replay tools over the menu and the game-over screen: the best game as a download, and a
  // replay opened from a file played back in the page.
  // Checked once a second: only a change is written to the page, as writing even the same value
  // makes the browser restyle and commit a frame of a page that shows nothing new.
  function replayTools() {
    const tools = document.getElementById('replay-tools');
    if (!tools || !module || !api.started) return;
    const active = shown(['MainMenuCanvas', 'GameOverScreen', 'PlaybackScreen']);
    const open = (active.MainMenuCanvas || active.GameOverScreen) && !active.PlaybackScreen;
    if (tools.hidden !== !open) tools.hidden = !open;
    const download = document.getElementById('replay-download');
    const none = !open || !module.UTF8ToString(module._grainline_best_replay_path());
    if (download.disabled !== none) download.disabled = none;
  }
  function setUpReplayTools() {
    const say = document.getElementById('replay-said');
    document.getElementById('replay-download').addEventListener('click', () => {
      const best = api.bestReplay();
      if (!best) { say.textContent = 'No game recorded yet'; return; }
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([best.text], { type: 'application/x-ndjson' }));
      link.download = 'grainline-' + best.name;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
      say.textContent = 'Saved as ' + link.download;
    });
    const picker = document.getElementById('replay-file');
    document.getElementById('replay-open').addEventListener('click', () => picker.click());
    picker.addEventListener('change', async () => {
      const file = picker.files && picker.files[0];
      picker.value = '';
      if (!file) return;
      const why = api.watchReplay(await file.text());
      say.textContent = why;
      replayTools();
    });
    setInterval(replayTools, 1000);
  }

  let module = null;
  let canvas = null;
  // Whether a player sees each named scene object, as the dump's "active" says, without the dump.
  function shown(names) {
    const flags = module.ccall('grainline_shown', 'string', ['string'], [names.join(',')]);
    const out = {};
    names.forEach((n, k) => { out[n] = flags[k] === '1'; });
    return out;
  }
  let paused = false;
  const holds = new Set();  // why the game is paused: 'hidden', 'sideways', 'handed-over'
  // The note in index.html shows on the same condition.
  const SIDEWAYS = '(orientation: landscape) and (max-height: 540px) and (pointer: coarse)';

  // Pauses the game while any reason holds it (pausing saves it, and the folder is copied out),
  // and lets it go on once none does.
  function hold(reason, on) {
    if (on) holds.add(reason);
    else holds.delete(reason);
    if (!module || !api.started || paused === holds.size > 0) return;
    paused = holds.size > 0;
    module._grainline_pause(paused ? 1 : 0);
    if (paused) module._grainline_flush();
    keepAwake();
  }

  // Where the game's portrait screen sits in the canvas: the largest centred fit, letterboxed.
  function fit() {
    const w = canvas.clientWidth || window.innerWidth;
    const h = canvas.clientHeight || window.innerHeight;
    const scale = Math.min(w / GAME_WIDTH, h / GAME_HEIGHT);
    return { scale, x: (w - GAME_WIDTH * scale) / 2, y: (h - GAME_HEIGHT * scale) / 2 };
  }

  let repaint = true;  // the canvas must be drawn whole at the next animation frame
  let wake = () => {};  // brings the animation frames back to a resting page (see loop)
  function resize() {
    const ratio = window.devicePixelRatio || 1;
    canvas.width = Math.max(1, Math.round(canvas.clientWidth * ratio));
    canvas.height = Math.max(1, Math.round(canvas.clientHeight * ratio));
    repaint = true;
    wake();
  }

  function toGame(clientX, clientY) {
    const rect = canvas.getBoundingClientRect();
    const f = fit();
    return [(clientX - rect.left - f.x) / f.scale, (clientY - rect.top - f.y) / f.scale];
  }

  let lastInputMs = -Infinity;
  function send(kind, finger, clientX, clientY) {
    lastInputMs = performance.now();
    wake();
    const [x, y] = toGame(clientX, clientY);
    module._grainline_touch(kind, finger, x, y);
  }

  // Browser touch ids can be any number: each finger gets the lowest free small id (0 is the mouse).
  const fingers = new Map();
  function fingerOf(identifier, claim) {
    if (fingers.has(identifier)) return fingers.get(identifier);
    if (!claim) return -1;
    const used = new Set(fingers.values());
    let id = 1;
    while (used.has(id)) ++id;
    fingers.set(identifier, id);
    return id;
  }

  function listen() {
    const opts = { passive: false };
    canvas.addEventListener('touchstart', (e) => {
      e.preventDefault();
      module._grainline_sound_resume();
      for (const t of e.changedTouches) send(0, fingerOf(t.identifier, true), t.clientX, t.clientY);
    }, opts);
    canvas.addEventListener('touchmove', (e) => {
      e.preventDefault();
      for (const t of e.changedTouches) {
        const id = fingerOf(t.identifier, false);
        if (id >= 0) send(1, id, t.clientX, t.clientY);
      }
    }, opts);
    const end = (kind) => (e) => {
      e.preventDefault();
      for (const t of e.changedTouches) {
        const id = fingerOf(t.identifier, false);
        if (id < 0) continue;
        if (kind === 3) {
          module._grainline_touch(3, id, 0, 0);
          wake();
        }
        else send(kind, id, t.clientX, t.clientY);
        fingers.delete(t.identifier);
      }
    };
    canvas.addEventListener('touchend', end(2), opts);
    canvas.addEventListener('touchend', () => answerPermission(true));
    canvas.addEventListener('touchcancel', end(3), opts);

    let mouseDown = false;
    canvas.addEventListener('mousedown', (e) => {
      if (e.button !== 0) return;
      mouseDown = true;
      module._grainline_sound_resume();
      send(0, 0, e.clientX, e.clientY);
    });
    window.addEventListener('mousemove', (e) => { if (mouseDown) send(1, 0, e.clientX, e.clientY); });
    window.addEventListener('mouseup', (e) => {
      if (e.button !== 0 || !mouseDown) return;
      mouseDown = false;
      send(2, 0, e.clientX, e.clientY);
      answerPermission(true);
    });

    // Hidden or left: pause, which saves the game (its copies are made at once), and copy the rest
    // of the folder out. A phone turned sideways pauses too, under its note.
    const hide = () => hold('hidden', true);
    const show = () => {
      repaint = true;
      wake();
      hold('hidden', false);
      module._grainline_sound_resume();
    };
    document.addEventListener('visibilitychange', () => (document.hidden ? hide() : show()));
    window.addEventListener('pagehide', hide);
    window.addEventListener('pageshow', (e) => { if (e.persisted) show(); });
    const sideways = window.matchMedia ? window.matchMedia(SIDEWAYS) : null;
    if (sideways) {
      hold('sideways', sideways.matches);
      sideways.addEventListener('change', () => hold('sideways', sideways.matches));
    }
    listenToKeys();
    window.addEventListener('focus', () => module._grainline_focus(1));
    window.addEventListener('blur', () => module._grainline_focus(0));
    window.addEventListener('resize', resize);
  }

  // The keyboard, as in the window: 1, 2, 3, the arrows, Space, Enter and Escape play; Tab and
  // Shift+Tab walk the game's buttons (Enter or Space presses the one with the ring). The keys go to
  // the game while the canvas (or the page itself) has the browser's focus; the page's own buttons
  // keep theirs. Tab past the game's last button, or Shift+Tab before its first, is left to the
  // browser, which moves on to the page's controls and its own, so no one is kept in the game;
  // tabbing back in gives the game's first button (or its last, coming backwards) the focus.
  const KEY_NAMES = { Digit1: '1', Numpad1: '1', Digit2: '2', Numpad2: '2', Digit3: '3', Numpad3: '3',
                      ArrowLeft: 'left', ArrowRight: 'right', Space: 'space', Enter: 'enter', NumpadEnter: 'enter',
                      Escape: 'escape' };
  const REPEATING_KEYS = new Set(['left', 'right', 'tab', 'shift+tab']);
  function listenToKeys() {
    canvas.tabIndex = 0;
    let enteringByKey = false;
    let windowLeft = false;
    window.addEventListener('keydown', (e) => {
      if (e.target !== canvas && e.target !== document.body) return;
      if (e.ctrlKey || e.altKey || e.metaKey) return;
      const name = e.code === 'Tab' ? (e.shiftKey ? 'shift+tab' : 'tab') : KEY_NAMES[e.code];
      if (!name) return;
      if (e.repeat && !REPEATING_KEYS.has(name)) {
        e.preventDefault();
        return;
      }
      lastInputMs = performance.now();
      wake();
      if (e.target === document.body && (name === 'tab' || name === 'shift+tab')) {
        // The page itself had the focus (it starts so): the canvas takes it, and the key moves the game's.
        enteringByKey = true;
        canvas.focus({ preventScroll: true });
        enteringByKey = false;
      }
      if (module.ccall('grainline_key', 'number', ['string'], [name])) e.preventDefault();
    });
    canvas.addEventListener('focus', (e) => {
      if (enteringByKey) return;
      if (windowLeft) {  // the browser's window came back: the game's focus is where it was
        windowLeft = false;
        return;
      }
      if (!canvas.matches(':focus-visible')) return;  // a click or a tap: no ring for those
      const backwards = !!e.relatedTarget && !!(canvas.compareDocumentPosition(e.relatedTarget) & Node.DOCUMENT_POSITION_FOLLOWING);
      module._grainline_key_enter(backwards ? 1 : 0);
      wake();
    });
    canvas.addEventListener('blur', () => {
      if (!document.hasFocus()) {
        windowLeft = true;
        return;
      }
      module._grainline_key_leave();
      wake();
    });
  }

  // The painter: carries out the frame's drawing commands (backends/web/WebCanvas.h) on the canvas.
  const pictures = new Map();  // id -> { canvas, tinted: Map(tint -> canvas) }
  let ctx = null;
  let cells = null;  // the sand's picture, a pixel per cell: { canvas, context, cols, rows, version }

  // The sand's picture as the module keeps it, brought up to date where it changed.
  function updateCells(cols, rows, version, x0, y0, x1, y1, previous) {
    if (!cells || cells.cols !== cols || cells.rows !== rows) {
      const c = document.createElement('canvas');
      c.width = cols;
      c.height = rows;
      cells = { canvas: c, context: c.getContext('2d'), cols, rows, version: -1 };
    }
    if (cells.version === version) return;
    const pixels = module._grainline_cell_pixels();
    if (pixels) {
      // Read where the module keeps them, through one ImageData kept while they stay in place (the
      // module's memory, once grown, is another buffer).
      let image = cells.image;
      if (!image || cells.pixels !== pixels || image.data.buffer !== module.HEAPU8.buffer) {
        image = new ImageData(new Uint8ClampedArray(module.HEAPU8.buffer, pixels, cols * rows * 4), cols, rows);
        cells.image = image;
        cells.pixels = pixels;
      }
      // Only the box that changed when the page holds the picture the change was made from.
      if (cells.version >= 0 && cells.version === previous) {
        if (x1 > x0 && y1 > y0) cells.context.putImageData(image, 0, 0, x0, y0, x1 - x0, y1 - y0);
      } else {
        cells.context.putImageData(image, 0, 0);
      }
    }
    cells.version = version;
  }
  const rgba = (r, g, b, a) => 'rgba(' + r + ',' + g + ',' + b + ',' + (a / 255) + ')';

  function definePicture(id, w, h) {
    const pixels = module._grainline_picture_pixels(id);
    const c = document.createElement('canvas');
    c.width = Math.max(1, w);
    c.height = Math.max(1, h);
    if (pixels && w > 0 && h > 0) {
      const bytes = new Uint8ClampedArray(module.HEAPU8.buffer, pixels, w * h * 4).slice();
      c.getContext('2d').putImageData(new ImageData(bytes, w, h), 0, 0);
    }
    pictures.set(id, { canvas: c, tinted: new Map() });
  }

  // A picture with its colours multiplied by a tint, as the window's renderer modulates it.
  function tinted(p, r, g, b) {
    if (r === 255 && g === 255 && b === 255) return p.canvas;
    const key = (r << 16) | (g << 8) | b;
    let c = p.tinted.get(key);
    if (!c) {
      c = document.createElement('canvas');
      c.width = p.canvas.width;
      c.height = p.canvas.height;
      const t = c.getContext('2d');
      t.drawImage(p.canvas, 0, 0);
      t.globalCompositeOperation = 'multiply';
      t.fillStyle = rgba(r, g, b, 255);
      t.fillRect(0, 0, c.width, c.height);
      t.globalCompositeOperation = 'destination-in';
      t.drawImage(p.canvas, 0, 0);
      if (p.tinted.size > 64) p.tinted.clear();
      p.tinted.set(key, c);
    }
    return c;
  }

  // The window's face first (it holds Latin and Chinese in one), then whatever the device has.
  const fontOf = (px, bold) => (bold ? 'bold ' : '') + px + 'px "Noto Sans CJK SC", "Noto Sans SC", "Noto Sans", sans-serif';
  const metrics = new Map();  // font -> { ascent, descent } in pixels
  function faceMetrics(font) {
    let m = metrics.get(font);
    if (!m) {
      const t = ctx.measureText('Hg');
      const ascent = t.fontBoundingBoxAscent, descent = t.fontBoundingBoxDescent;
      const px = parseFloat(font.replace(/^bold /, ''));
      m = Number.isFinite(ascent) && Number.isFinite(descent) ? { ascent, descent } : { ascent: 0.93 * px, descent: 0.24 * px };
      if (metrics.size > 256) metrics.clear();
      metrics.set(font, m);
    }
    return m;
  }

  // The fill colour as the canvas holds it: a new one is set only when it changes, since the
  // canvas parses each colour it is given.
  let fillKey = -1;
  function fill(r, g, b, a) {
    const key = ((r * 256 + g) * 256 + b) * 256 + a;
    if (key !== fillKey) {
      ctx.fillStyle = rgba(r, g, b, a);
      fillKey = key;
    }
  }
  // The canvas's text settings, set only when they change.
  let fontNow = '', alignNow = '';

  // A frame drawn in part is drawn only inside its damage boxes: `boxes` holds them as x0 y0 x1 y1,
  // and a command whose pixels lie outside all of them (by the module's own measure of what a
  // command touches, a margin of 2 pixels) is not carried out.
  const boxes = new Float64Array(4 * 8);
  let boxCount = 0;
  function touches(x0, y0, x1, y1) {
    for (let k = 0; k < boxCount; ++k) {
      const b = 4 * k;
      if (x0 < boxes[b + 2] && boxes[b] < x1 && y0 < boxes[b + 3] && boxes[b + 1] < y1) return true;
    }
    return false;
  }

  // Draws the frame, unless it shows just what the canvas shows and `force` is not set; whether it drew.
  function paint(force) {
    // Desynchronized: the canvas is handed to the display without a copy at each commit.
    if (!ctx) ctx = canvas.getContext('2d', { alpha: false, desynchronized: true });
    const count = module._grainline_draw(canvas.width, canvas.height, force ? 1 : 0);
    if (count < 0) return false;
    const f = new Float32Array(module.HEAPU8.buffer, module._grainline_draw_commands(), count);
    const texts = module._grainline_draw_texts();
    const heap = module.HEAPU8;
    ctx.imageSmoothingEnabled = true;
    ctx.globalAlpha = 1;
    fillKey = -1;  // the canvas may have been resized, which resets it
    fontNow = alignNow = '';
    boxCount = 0;
    let clipped = false;
    let i = 0;
    while (i < count) {
      switch (f[i]) {
        case 0: {  // clear: letterbox, then the game's screen; only inside the damage when there is one
          const sx = f[i + 7], sy = f[i + 8], sw = f[i + 9], sh = f[i + 10];
          if (!force && f[i + 13] >= 0) {
            ctx.save();
            ctx.beginPath();
            for (let k = 0; k < 4; ++k) {
              const b = i + 15 + 4 * k;
              if (f[b + 2] <= 0 || f[b + 3] <= 0) continue;
              ctx.rect(f[b], f[b + 1], f[b + 2], f[b + 3]);
              boxes.set([f[b], f[b + 1], f[b] + f[b + 2], f[b + 1] + f[b + 3]], 4 * boxCount++);
            }
            if (boxCount === 0) {  // the box around it all, from a module that gives no others
              ctx.rect(f[i + 11], f[i + 12], f[i + 13], f[i + 14]);
              boxes.set([f[i + 11], f[i + 12], f[i + 11] + f[i + 13], f[i + 12] + f[i + 14]], 0);
              boxCount = 1;
            }
            ctx.clip();
            clipped = true;
            api.partFrames++;
          }
          // The letterbox's colour shows only at the screen's edges and outside it.
          const inside = clipped && f[i + 11] >= Math.ceil(sx) + 1 && f[i + 12] >= Math.ceil(sy) + 1 &&
                         f[i + 11] + f[i + 13] <= Math.floor(sx + sw) - 1 && f[i + 12] + f[i + 14] <= Math.floor(sy + sh) - 1;
          if (!inside) {
            fill(f[i + 1], f[i + 2], f[i + 3], 255);
            ctx.fillRect(0, 0, canvas.width, canvas.height);
          }
          fill(f[i + 4], f[i + 5], f[i + 6], 255);
          ctx.fillRect(sx, sy, sw, sh);
          i += 31;
          break;
        }
        case 1: {  // a plain rectangle (a grain)
          const x0 = f[i + 1], y0 = f[i + 2], x1 = f[i + 3], y1 = f[i + 4];
          if (!clipped || touches(x0 - 2, y0 - 2, x1 + 2, y1 + 2)) {
            fill(f[i + 5], f[i + 6], f[i + 7], f[i + 8]);
            ctx.fillRect(x0, y0, x1 - x0, y1 - y0);
          }
          i += 9;
          break;
        }
        case 2: {  // a picture
          const x = f[i + 2], y = f[i + 3], w = f[i + 4], h = f[i + 5], a = f[i + 9], clipW = f[i + 10];
          const p = pictures.get(f[i + 1]);
          if (p && a > 0 && (!clipped || touches(x - 2, y - 2, x + w + 2, y + h + 2))) {
            const src = tinted(p, f[i + 6], f[i + 7], f[i + 8]);
            if (clipW >= 0) {
              ctx.save();
              ctx.beginPath();
              ctx.rect(Math.floor(x), Math.floor(y), clipW, Math.ceil(h) + 1);
              ctx.clip();
            }
            ctx.globalAlpha = a / 255;
            ctx.drawImage(src, x, y, w, h);
            ctx.globalAlpha = 1;
            if (clipW >= 0) {
              ctx.restore();
              fillKey = -1;
              fontNow = alignNow = '';
            }
          }
          i += 11;
          break;
        }
        case 3: {  // a panel with rounded corners, on whole pixels (a pill's radius is half its height)
          const x0 = f[i + 1], y0 = f[i + 2], x1 = f[i + 3], y1 = f[i + 4], radius = f[i + 5], clipW = f[i + 10];
          if (!clipped || touches(x0 - 2, y0 - 2, x1 + 2, y1 + 2)) {
            if (clipW >= 0) {
              ctx.save();
              ctx.beginPath();
              ctx.rect(Math.floor(x0), Math.floor(y0), clipW, Math.ceil(y1 - y0) + 1);
              ctx.clip();
            }
            fill(f[i + 6], f[i + 7], f[i + 8], f[i + 9]);
            ctx.beginPath();
            if (radius > 0 && ctx.roundRect) ctx.roundRect(x0, y0, x1 - x0, y1 - y0, Math.min(radius, (x1 - x0) / 2, (y1 - y0) / 2));
            else ctx.rect(x0, y0, x1 - x0, y1 - y0);
            ctx.fill();
            if (clipW >= 0) {
              ctx.restore();
              fillKey = -1;
              fontNow = alignNow = '';
            }
          }
          i += 11;
          break;
        }
        case 4: {  // a label: the browser draws the glyphs
          const x = f[i + 1], y = f[i + 2], size = f[i + 3], bold = f[i + 4], align = f[i + 5], scale = f[i + 12];
          // What the module takes a label to touch: the canvas's width, its lines' height and more.
          const start = texts + f[i + 10], length = f[i + 11];
          let lines = 1;
          for (let k = start; k < start + length; ++k) if (heap[k] === 10) ++lines;
          const half = 0.5 * lines * size * scale * 1.5 + size * scale;
          if (!clipped || touches(0, y - half, canvas.width, y + half)) {
            const text = module.UTF8ToString(start, length);
            const px = size * scale;
            const font = fontOf(px, bold);
            if (font !== fontNow) { ctx.font = font; fontNow = font; }
            const textAlign = align === 0 ? 'left' : align === 2 ? 'right' : 'center';
            if (textAlign !== alignNow) { ctx.textAlign = textAlign; alignNow = textAlign; }
            ctx.textBaseline = 'alphabetic';
            fill(f[i + 6], f[i + 7], f[i + 8], f[i + 9]);
            // Placed as the window places its text: the block of lines, each as tall as the face's
            // ascent and descent, centred on the label's point.
            const m = faceMetrics(font);
            const lineHeight = m.ascent + m.descent;
            const top = y - (lines * lineHeight) / 2;
            if (lines === 1) ctx.fillText(text, x, top + m.ascent);
            else text.split('\n').forEach((line, n) => ctx.fillText(line, x, top + n * lineHeight + m.ascent));
          }
          i += 13;
          break;
        }
        case 5:  // a picture first seen
          definePicture(f[i + 1], f[i + 2], f[i + 3]);
          i += 4;
          break;
        case 6:  // a picture the scene let go
          pictures.delete(f[i + 1]);
          i += 2;
          break;
        case 7: {  // the sand: its picture of a pixel per cell, scaled up whole
          updateCells(f[i + 5], f[i + 6], f[i + 7], f[i + 8], f[i + 9], f[i + 10], f[i + 11], f[i + 12]);
          const x = f[i + 1], y = f[i + 2], w = f[i + 3], h = f[i + 4];
          if (!clipped || touches(x - 2, y - 2, x + w + 2, y + h + 2)) {
            ctx.imageSmoothingEnabled = false;
            ctx.drawImage(cells.canvas, x, y, w, h);
            ctx.imageSmoothingEnabled = true;
          }
          i += 13;
          break;
        }
        default:
          console.error('Grainline: unknown drawing command ' + f[i]);
          i = count;
      }
    }
    if (clipped) ctx.restore();
    return true;
  }

  // Animation frames come at the display's rate (60, 120 Hz); a game frame runs once a frame period
  // of the game's own rate has passed, and the canvas is drawn only when the frame shows something
  // new (or the canvas was resized). Once a few game frames in a row have shown nothing new, the
  // page stops asking for animation frames (each one costs the browser a pass over the page even
  // when nothing is drawn) and steps the game on a timer at its own rate; the first frame that
  // shows something new, a finger or a resize brings the animation frames back. So a still screen
  // costs the engine's step and nothing more. While a finger drags a shape, every animation frame
  // can be drawn, between game frames too, with the shape where the finger is now (see
  // FOLLOW_BETWEEN_FRAMES). A hidden page gets no animation frames and a paused
  // game steps on no timer, so the game stops.
  function keep(list, ms) {
    list.push(ms);
    if (list.length > KEPT_FRAME_TIMES) list.splice(0, list.length - KEPT_FRAME_TIMES);
  }

  const STILL_FRAMES = 3;  // game frames in a row that drew nothing, before the page rests
  // Drawing a drag in the display frames between game frames too (`?follow=0`: at game frames only).
  const FOLLOW_BETWEEN_FRAMES = new URLSearchParams(location.search).get('follow') !== '0';

  function loop() {
    let last = null;
    let still = 0;
    let drewBetween = false;
    let timer = null;
    // One game frame (when one is due at `now`) and the drawing it needs; whether it showed
    // something new (drawn now or, for a game frame, by a frame drawn since the last one).
    const frame = (now, due) => {
      const period = 1 / module._grainline_frame_rate();
      const t0 = performance.now();
      if (due) {
        // The real gap as it was: the engine's clock alone caps a stall (EngineClock::kLongestFrame).
        const seconds = last === null ? period : (now - last) / 1000;
        if (last !== null) {
          keep(api.frameGapMs, now - last);
          keep(gapAtMs, now);
        }
        last = now;
        module._grainline_frame(seconds);
      }
      const p0 = performance.now();
      const drew = paint(repaint);
      const t1 = performance.now();
      if (drew) {
        repaint = false;
        api.drawnFrames++;
        if (!due) {
          api.drawnBetweenFrames++;
          drewBetween = true;
          still = 0;
        }
        api.paintMsTotal += t1 - p0;
      }
      keep(api.frameMs, t1 - t0);
      keep(frameAtMs, now);
      // A frame drawn since the last game frame (a drag following the finger) counts as this one's.
      const shown = drew || (due && drewBetween);
      if (due) {
        still = shown ? 0 : still + 1;
        drewBetween = false;
        if (api.frames++ === 0) {
          api.firstFrameMs = t1;
          if (loadingCard()) loadingCard().hidden = true;
        }
      }
      return shown;
    };
    const rest = () => {
      const period = 1000 / module._grainline_frame_rate();
      timer = setTimeout(onTimer, Math.max(0, last + period - performance.now()));
    };
    const onTimer = () => {
      timer = null;
      if (paused || document.hidden) {
        last = null;
        requestAnimationFrame(tick);
        return;
      }
      if (frame(performance.now(), true)) {
        requestAnimationFrame(tick);  // something moves: back to the display's frames
      } else {
        rest();
      }
    };
    const tick = (now) => {
      const next = requestAnimationFrame(tick);
      if (paused) { last = null; return; }
      const period = 1 / module._grainline_frame_rate();
      const due = last === null || (now - last) / 1000 >= period - 0.004;
      // While a finger drags, every display frame is drawn: what it holds follows its latest point.
      if (!due && !repaint && !(FOLLOW_BETWEEN_FRAMES && module._grainline_following())) return;
      frame(now, due);
      if (still >= STILL_FRAMES && !repaint && last !== null) {
        cancelAnimationFrame(next);
        rest();
      }
    };
    wake = () => {
      still = 0;
      if (timer === null) return;
      clearTimeout(timer);
      timer = null;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  }

  // Saving across tabs. The lasting stores (the folder in IndexedDB, the copy of the saved game and
  // the preferences in localStorage) are the whole origin's, so two tabs writing them would put one
  // tab's stale game or high score over the other's. One tab at a time writes: the one holding the
  // writer lock, from its start until it closes or lets another tab take over. Any other tab shows
  // the game under a card saying it is open elsewhere, keeps whatever happens in it in memory, and
  // offers to take the game over: the writer then saves, lets the copies in flight land and gives
  // up the lock, and the new tab starts again as the writer.
  const WRITER_LOCK = 'grainline-writer';
  const CLAIM_WAIT_MS = 1500;    // a reload's new page tries this long for the lock its old page held
  const ASK_WAIT_MS = 400;       // without Web Locks: how long a start waits for a writer to answer
  const channel = typeof BroadcastChannel !== 'undefined' ? new BroadcastChannel('grainline-tabs') : null;
  let writing = false;
  let releaseWriter = null;

  function claimWriter() {
    if (navigator.locks) {
      const until = performance.now() + CLAIM_WAIT_MS;
      const attempt = (resolve) => navigator.locks.request(WRITER_LOCK, { ifAvailable: true }, (lock) => {
        if (!lock) {
          if (performance.now() < until) setTimeout(() => attempt(resolve), 100);
          else resolve(false);
          return undefined;
        }
        resolve(true);
        return new Promise((release) => { releaseWriter = release; });
      }).catch(() => resolve(false));
      return new Promise(attempt);
    }
    // Without Web Locks (a page not served securely): a writer answers on the channel. Two tabs
    // started within the same moment can both take the game; the lock has no such gap.
    if (!channel) return Promise.resolve(true);
    return new Promise((resolve) => {
      const answered = (e) => {
        if (e.data && e.data.type === 'writing') finish(false);
      };
      const finish = (result) => {
        clearTimeout(timer);
        channel.removeEventListener('message', answered);
        resolve(result);
      };
      const timer = setTimeout(() => finish(true), ASK_WAIT_MS);
      channel.addEventListener('message', answered);
      channel.postMessage({ type: 'who-writes' });
    });
  }

  if (channel) {
    channel.addEventListener('message', (e) => {
      const type = e.data && e.data.type;
      if (type === 'who-writes' && writing) channel.postMessage({ type: 'writing' });
      else if (type === 'let-go' && writing && api.started) letGo();
    });
  }

  // Another tab takes the game: save it here, stop writing, and give up the lock once the copies in
  // flight have landed.
  function letGo() {
    writing = false;
    hold('handed-over', true);
    module._grainline_flush();
    module.grainlineSaves.letGo(() => {
      if (releaseWriter) releaseWriter();
      releaseWriter = null;
      if (channel) channel.postMessage({ type: 'let-go-done' });
    });
    showOtherTab('Grainline is now open in another tab, which keeps your game.');
  }

  function playHere() {
    showOtherTab('Waiting for the other tab to hand over your game…', false);
    const take = () => location.reload();
    if (channel) channel.postMessage({ type: 'let-go' });
    if (navigator.locks) {
      navigator.locks.request(WRITER_LOCK, () => { take(); });
    } else if (channel) {
      const done = (e) => { if (e.data && e.data.type === 'let-go-done') take(); };
      channel.addEventListener('message', done);
      setTimeout(take, 3000);  // nobody answered: no other tab is left
    } else {
      take();
    }
    setTimeout(() => {
      if (otherTabCard && otherTabCard.button.hidden)
        showOtherTab('The other tab does not answer. Close it, and this tab takes over your game.', false);
    }, 5000);
  }

  // The card over a tab that does not keep the game; it takes the touches, so nothing is played
  // here by mistake.
  let otherTabCard = null;
  function showOtherTab(text, offer = true) {
    if (!otherTabCard) {
      const card = document.createElement('div');
      card.id = 'grainline-other-tab';
      card.setAttribute('role', 'alertdialog');
      card.style.cssText = 'position:fixed;inset:0;z-index:10;display:flex;flex-direction:column;align-items:center;' +
        'justify-content:center;gap:24px;padding:32px;box-sizing:border-box;background:rgba(13,14,22,0.94);color:#fff;' +
        'font:20px/1.4 "Noto Sans", sans-serif;text-align:center;touch-action:none';
      const line = document.createElement('p');
      line.style.margin = '0';
      const button = document.createElement('button');
      button.textContent = 'Play here';
      button.style.cssText = 'font:bold 20px "Noto Sans", sans-serif;padding:14px 32px;border:0;border-radius:24px;background:#f4b63f;color:#1b1d2b';
      button.addEventListener('click', playHere);
      card.append(line, button);
      document.body.append(card);
      otherTabCard = { card, text: line, button };
    }
    otherTabCard.text.textContent = text;
    otherTabCard.button.hidden = !offer;
  }

  // What the storage could not do, shown once each at the top of the screen; a tap puts it away.
  const NOTICE_SECONDS = 12;
  const shownNotices = [];
  let noticeBox = null;
  function showNotice(problem) {
    shownNotices.push(problem.text);
    if (!noticeBox) {
      noticeBox = document.createElement('div');
      noticeBox.id = 'grainline-notice';
      noticeBox.setAttribute('role', 'status');
      noticeBox.style.cssText = 'position:fixed;left:8px;right:8px;top:8px;z-index:11;padding:10px 14px;border-radius:12px;' +
        'background:rgba(27,29,43,0.94);color:#fff;font:15px/1.35 "Noto Sans", sans-serif;white-space:pre-line';
      noticeBox.addEventListener('click', () => { noticeBox.hidden = true; });
      document.body.append(noticeBox);
    }
    noticeBox.textContent = noticeBox.hidden || !noticeBox.textContent ? problem.text : noticeBox.textContent + '\n' + problem.text;
    noticeBox.hidden = false;
    clearTimeout(showNotice.timer);
    showNotice.timer = setTimeout(() => { noticeBox.hidden = true; }, NOTICE_SECONDS * 1000);
  }

  // The module's stores opened: the newest saved game is in the data folder before the game starts.
  function openStores(m) {
    m.grainlineSaves.onProblem = showNotice;
    return new Promise((resolve) => m.grainlineSaves.open(writing, resolve));
  }

  // The screen stays on while a game is played: a wake lock, taken in a game and let go at the
  // menu, at a game over and whenever the game is paused or hidden (the browser lets it go then too).
  let wakeLock = null;
  let wakeAsking = false;
  function inGame() {
    if (!module || !api.started) return false;
    const active = shown(['PixelBoard', 'GameOverScreen', 'MainMenuCanvas']);
    return active.PixelBoard && !active.GameOverScreen && !active.MainMenuCanvas;
  }
  function keepAwake() {
    if (!api.started) return;
    const playing = inGame();
    played = played || playing;
    answerPermission(false);
    if (!navigator.wakeLock) return;
    const want = !paused && !document.hidden && playing;
    if (want && !wakeLock && !wakeAsking) {
      wakeAsking = true;
      navigator.wakeLock.request('screen').then((lock) => {
        wakeAsking = false;
        wakeLock = lock;
        lock.addEventListener('release', () => { if (wakeLock === lock) wakeLock = null; });
      }, () => { wakeAsking = false; });  // refused (a hidden page, a policy): asked again later
    } else if (!want && wakeLock) {
      const lock = wakeLock;
      wakeLock = null;
      lock.release().catch(() => {});
    }
  }
  api.awake = () => wakeLock !== null;

  // The game asks to send notifications. Here that is the browser's own prompt, asked only in
  // answer to a tap, and never before the player has played: at the first tap on the menu or a
  // game-over screen once a game has been on the screen. A browser that has been answered before
  // (or has no notifications) answers at once, with no prompt.
  let played = false;
  let asking = false;
  function answerPermission(tapped) {
    if (!module || !api.started || asking) return;
    if (!module.UTF8ToString(module._grainline_permission_pending())) return;
    const answer = (granted) => module._grainline_permission_answer(granted ? 1 : 0);
    if (typeof Notification === 'undefined' || typeof Notification.requestPermission !== 'function') { answer(false); return; }
    if (Notification.permission !== 'default') { answer(Notification.permission === 'granted'); return; }
    if (!tapped || !played || inGame()) return;
    asking = true;
    Promise.resolve(Notification.requestPermission()).then((p) => answer(p === 'granted'), () => answer(false))
      .finally(() => { asking = false; });
  }

  // The loading card: the module and the sounds are fetched here, with their progress shown, and
  // handed to the module. sizes.json (written by the build) gives their sizes, as a compressed
  // download's length does not.
  const loadingCard = () => document.getElementById('loading');
  function showProgress(fraction) {
    const percent = Math.max(0, Math.min(100, Math.floor(fraction * 100)));
    const card = loadingCard();
    if (!card) return;
    card.setAttribute('aria-valuenow', String(percent));
    document.getElementById('loading-fill').style.width = percent + '%';
    document.getElementById('loading-text').textContent = 'Loading… ' + percent + ' %';
  }

  async function download(name, onBytes) {
    let response;
    try {
      response = await fetch(name);
    } catch (e) {
      throw new Error(name + ' could not be downloaded (' + (e.message || e) + ')');
    }
    if (!response.ok) throw new Error(name + ' could not be downloaded (the server answered ' + response.status + ')');
    if (!response.body || !response.body.getReader) {
      const whole = await response.arrayBuffer();
      onBytes(whole.byteLength);
      return whole;
    }
    const reader = response.body.getReader();
    const chunks = [];
    let length = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      length += value.length;
      onBytes(value.length);
    }
    const whole = new Uint8Array(length);
    let at = 0;
    for (const c of chunks) { whole.set(c, at); at += c.length; }
    return whole.buffer;
  }

  async function loadModule() {
    let sizes = {};
    try {
      const r = await fetch('sizes.json');
      if (r.ok) sizes = await r.json();
    } catch (e) {}
    const names = ['grainline.wasm', 'grainline.data'];
    const total = names.reduce((sum, n) => sum + (Number(sizes[n]) || 0), 0);
    let loaded = 0;
    const onBytes = (n) => { loaded += n; if (total > 0) showProgress(Math.min(loaded / total, 0.99)); };
    const [wasm, data] = await Promise.all(names.map((n) => download(n, onBytes)));
    showProgress(1);
    try {
      return await Grainline({ canvas, wasmBinary: wasm, getPreloadedPackage: () => data });
    } catch (e) {
      throw new Error('the game\'s module could not start (' + (e && e.message ? e.message : e) + ')');
    }
  }

  // The error card: what failed, in words, with a way to try again.
  function showError(what) {
    const card = document.getElementById('grainline-error');
    if (loadingCard()) loadingCard().hidden = true;
    if (!card) return;
    document.getElementById('grainline-error-text').textContent =
      navigator.onLine === false ? 'This device is offline, and the game has not been kept for offline play yet.'
                                 : 'Something the game needs did not load or could not start.';
    document.getElementById('grainline-error-detail').textContent = what;
    card.hidden = false;
  }
  window.grainlineFailed = function (what) {
    api.error = what;
    api.scriptDone = true;
    showError(what);
  };

  // Script names are plain file names served beside the page: nothing else can be reached.
  async function fetchScript(name) {
    if (!/^[A-Za-z0-9][A-Za-z0-9._-]*$/.test(name)) throw new Error('"' + name + '" is not a script name');
    const response = await fetch(name, { cache: 'no-store' });
    if (!response.ok) throw new Error('the script "' + name + '" could not be fetched (' + response.status + ')');
    return response.text();
  }

  window.grainlineStart = async function () {
    canvas = document.getElementById('screen');
    resize();
    const params = new URLSearchParams(location.search);
    const scriptName = params.get('script');
    const seedText = params.get('seed');
    try {
      const claimed = claimWriter();
      module = await loadModule();
      writing = await claimed;
      await openStores(module);
      if (!writing) showOtherTab('Grainline is open in another tab, which keeps your game. Nothing played here is kept.');
      let script = '';
      if (scriptName !== null) {
        try {
          script = await fetchScript(scriptName);
        } catch (e) {
          console.error(String(e.message || e));
          script = null;
        }
      }
      const seed = seedText !== null && /^\d+$/.test(seedText) ? Number(seedText)
                                                                : Math.floor(Math.random() * 2147483647) + 1;
      const virtualTime = scriptName !== null && script !== null ? 1 : 0;
      // A test's scripted game is recorded as a played one is when it asks (record=1).
      const record = params.get('record') === '1' ? 1 : 0;
      api.failedLines = module.ccall('grainline_start', 'number', ['number', 'number', 'string', 'number'],
                                     [seed, virtualTime, script || '', record]);
      if (api.failedLines < 0) throw new Error('the game could not start');
      api.started = true;
      if (virtualTime) api.scriptEndDump = api.dump();
      api.scriptDone = true;
      listen();
      loop();
      setInterval(keepAwake, 1000);
      setUpReplayTools();
      sayIfUpdated();
    } catch (e) {
      api.error = String(e && e.message ? e.message : e);
      api.scriptDone = true;
      console.error('Grainline: ' + api.error);
      showError(api.error);
    }
    registerWorker();
  };

  // New versions. The service worker (sw.js) keeps the site; a new one is fetched when the page
  // opens, comes back into view, or has run an hour, and waits while this version plays. At a quiet
  // moment, with no finger down for a while and the menu or a game over on the screen (never in a
  // game, never mid-drag), the page saves, lets the new worker take over and reloads into it, and
  // the new page says so in one line. Registered once the module has loaded, so that the worker's
  // own fetches of the files find them in the browser's cache and cost only a check.
  const UPDATE_CHECK_MS = 60 * 60 * 1000;
  const QUIET_MS = 2000;
  const UPDATED_KEY = 'grainline-updated';
  const updates = { registered: false, waiting: false, applying: false };
  api.updates = () => ({ ...updates });

  function quietMoment() {
    if (api.error) return true;  // a page that could not start has nothing to lose
    if (!api.started || paused || fingers.size > 0 || performance.now() - lastInputMs < QUIET_MS) return false;
    const { active, ads } = JSON.parse(api.dump());
    if (ads && ads.onScreen) return false;  // an ad break runs to its end, with its reward
    return (active.MainMenuCanvas && !active.SettingsScreen) || (active.GameOverScreen && !active.ReviveScreen);
  }

  function applyUpdate(registration) {
    updates.applying = true;
    const go = () => {
      try { sessionStorage.setItem(UPDATED_KEY, '1'); } catch (e) {}
      if (registration.waiting) registration.waiting.postMessage('take-over');
      else location.reload();
      setTimeout(() => location.reload(), 3000);  // the new worker went away: reload under the one there is
    };
    if (!api.started) { go(); return; }
    hold('handed-over', true);
    if (writing) module.grainlineSaves.letGo(go);
    else go();
  }

  function watchUpdates(registration) {
    updates.registered = true;
    let hadController = !!navigator.serviceWorker.controller;
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      // The first worker taking a fresh page changes nothing; a new version does.
      if (!hadController) { hadController = true; return; }
      if (updates.applying) location.reload();
      else updates.waiting = true;  // another tab let it in: this one reloads at its own quiet moment
    });
    const check = () => registration.update().catch(() => {});
    document.addEventListener('visibilitychange', () => { if (!document.hidden) check(); });
    setInterval(check, UPDATE_CHECK_MS);
    setInterval(() => {
      if (registration.waiting && navigator.serviceWorker.controller) updates.waiting = true;
      if (updates.waiting && !updates.applying && quietMoment()) applyUpdate(registration);
    }, 500);
  }

  function registerWorker() {
    if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
    navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' }).then(watchUpdates)
      .catch((e) => console.warn('offline play is off: ' + e));
  }

  function sayIfUpdated() {
    let updated = null;
    try {
      updated = sessionStorage.getItem(UPDATED_KEY);
      sessionStorage.removeItem(UPDATED_KEY);
    } catch (e) {}
    if (updated) showNotice({ text: 'Grainline has been updated.' });
  }
})();
