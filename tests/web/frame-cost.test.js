// What a frame costs the page on a phone-sized page (412 × 915 at a pixel ratio of 2.625) with a
// board of 4,420 grains: the frame callback's own work over 600 frames while a finger drags a shape
// over the board, the main thread's whole busy time per drawn frame from a chromium performance
// trace (the callback, the canvas's flush at commit, garbage collection), with what that time is
// spent in, for a finger moved through DevTools and for one moved from inside the page (no DevTools
// message per move), and the main thread's painting per second on the menu at rest and on a
// settled board. The figures are printed with the module's size, never held to a number: a test
// that times itself fails on a busy machine.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const kit = require('./page-kit.js');
const { PLAYING, dump } = kit;

const { webBuild, site, skip } = kit.builtSite();

const PHONE_20_9 = { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true, isLandscape: false };
const ROWS = 52;  // of 85 grains each: 4,420

const served = kit.servedSite(site, skip);

// Rows 0 to ROWS - 1 full, in stripes of three colours six columns wide: no colour spans the board.
function savedBoard() {
  const cells = [];
  for (let r = 0; r < ROWS; ++r)
    for (let c = 0; c < 85; ++c) cells.push({ row: r, col: c, state: 'Occupied', colorNum: Math.floor(c / 6) % 3 });
  return JSON.stringify({ score: 12000, playerLife: 2, fourthColorUnlocked: false, fifthColorUnlocked: false, sixthColorUnlocked: false,
                          seventhColorUnlocked: false, nextScoreTargetG: 25000, cells });
}

async function openPhone(context, script, save) {
  const file = 'test-frame-cost-' + (save ? 'board' : 'menu') + '.jsonl';
  fs.writeFileSync(path.join(site, file), script);
  const page = await context.newPage();
  await page.emulate({ viewport: PHONE_20_9, userAgent: await served.browser.userAgent() });
  if (save) {
    await page.evaluateOnNewDocument((text) => {
      localStorage.setItem('grainline-save:gamedata.json', JSON.stringify({ seq: 1, text }));
    }, save);
  }
  // GRAINLINE_PAINTER=main measures the page painting on its own thread, as without a worker.
  const painter = process.env.GRAINLINE_PAINTER === 'main' ? '&painter=main' : '';
  await page.goto(served.base + 'index.html?seed=5&script=' + file + painter, { waitUntil: 'load' });
  await page.waitForFunction(() => window.grainline && window.grainline.scriptDone && window.grainline.frames > 0,
                             { timeout: 30000 });
  assert.strictEqual(await page.evaluate(() => window.grainline.error), null);
  return page;
}

// The page's counters: engine frames, drawn frames (the same thing on a page that draws every
// engine frame) and the milliseconds its own painting took, where the page keeps them.
const counters = (page) => page.evaluate(() => {
  const g = window.grainline;
  return { frames: g.frames, drawn: g.drawnFrames === undefined ? g.frames : g.drawnFrames, part: g.partFrames || 0,
           between: g.drawnBetweenFrames || 0,
           paintMs: g.paintMsTotal === undefined ? null : g.paintMsTotal };
});

// The renderer's main thread in a trace: the thread named CrRendererMain that ran the most
// animation frames and timers (the page under test, not a blank one).
function mainThreadEvents(trace) {
  const events = trace.traceEvents || trace;
  const names = new Map();
  for (const e of events)
    if (e.ph === 'M' && e.name === 'thread_name' && e.args && e.args.name === 'CrRendererMain') names.set(e.pid + ':' + e.tid, 0);
  for (const e of events) {
    const key = e.pid + ':' + e.tid;
    if (names.has(key) && (e.name === 'FireAnimationFrame' || e.name === 'TimerFire')) names.set(key, names.get(key) + 1);
  }
  let best = null;
  for (const [key, n] of names) if (best === null || n > names.get(best)) best = key;
  return events.filter((e) => e.pid + ':' + e.tid === best && e.ph === 'X' && typeof e.dur === 'number');
}

// The painter's worker in the same trace: the events of the DedicatedWorker thread of the main
// thread's process that ran the most tasks (none when the page paints on its own thread).
function workerEvents(trace, mainKey) {
  const events = trace.traceEvents || trace;
  const pid = mainKey.split(':')[0];
  const workers = new Set();
  for (const e of events)
    if (e.ph === 'M' && e.name === 'thread_name' && String(e.pid) === pid && /DedicatedWorker/.test(e.args && e.args.name)) workers.add(e.pid + ':' + e.tid);
  const byThread = new Map();
  for (const e of events) {
    const key = e.pid + ':' + e.tid;
    if (!workers.has(key) || e.ph !== 'X' || typeof e.dur !== 'number') continue;
    if (!byThread.has(key)) byThread.set(key, []);
    byThread.get(key).push(e);
  }
  const tasks = (list) => list.filter((e) => /^(RunTask|ThreadControllerImpl::RunTask)$/.test(e.name));
  let best = [];
  for (const list of byThread.values()) if (tasks(list).length > tasks(best).length) best = list;
  return { events: best, tasks: tasks(best) };
}

// Every thread's top-level tasks in the trace, all processes (the browser's whole CPU time as the
// trace sees it): milliseconds.
function allThreadsMs(trace) {
  const events = trace.traceEvents || trace;
  const byThread = new Map();
  for (const e of events) {
    if (e.ph !== 'X' || typeof e.dur !== 'number' || !/^(RunTask|ThreadControllerImpl::RunTask|ThreadPool_RunTask)$/.test(e.name)) continue;
    const key = e.pid + ':' + e.tid;
    if (!byThread.has(key)) byThread.set(key, []);
    byThread.get(key).push(e);
  }
  let total = 0;
  for (const list of byThread.values()) total += coveredMs(list);
  return total;
}

// Milliseconds covered by the union of the events' spans (nested events count once).
function coveredMs(events) {
  const spans = events.map((e) => [e.ts, e.ts + e.dur]).sort((a, b) => a[0] - b[0]);
  let total = 0, end = -Infinity, start = 0;
  for (const [s, t] of spans) {
    if (s > end) {
      if (end > -Infinity) total += end - start;
      start = s;
      end = t;
    } else if (t > end) {
      end = t;
    }
  }
  if (end > -Infinity) total += end - start;
  return total / 1000;
}

const PAINTING = new Set(['Paint', 'PrePaint', 'PaintImage', 'Layerize', 'UpdateLayer', 'UpdateLayerTree', 'Commit',
                          'CompositeLayers', 'RasterTask', 'Canvas2DLayerBridge::PrepareTransferableResource',
                          'CanvasResourceProvider::FlushCanvas', 'Canvas.FlushRecording', 'CanvasRenderingContext2D::FlushCanvas']);

// What the main thread's time goes to, by the trace event it is spent in: each event's own time
// (less the events inside it) counts for the innermost of these that holds it.
const KINDS = [['animation-frame callback', /^FireAnimationFrame$/], ['timers', /^TimerFire$/], ['input events', /^EventDispatch$/],
               ['canvas flush', /FinalizeFrame|FlushCanvas|FlushRecording/],
               ['canvas hand-over', /ProduceCanvasResource|CanvasResourceDispatcher::DispatchFrame|PrepareTransferableResource/],
               ['commit', /^Commit$/], ['worker message', /^(HandleMessage|EventDispatch|WorkerGlobalScope.*|.*PostMessage.*|V8\.Deserialize.*)$/], ['style, layout, paint', /UpdateLifecycle|^PrePaint$|^Paint$|^Layerize$|StyleAndLayout|UpdateLayoutTree/],
               ['garbage collection', /^(MinorGC|MajorGC|V8\.GC.*|BlinkGC.*)$/]];
const kindOf = (name) => { for (const [kind, re] of KINDS) if (re.test(name)) return kind; return null; };
function ownTimes(events) {
  const sorted = events.slice().sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  const open = [];
  const own = new Map();
  for (const e of sorted) {
    while (open.length && open[open.length - 1].end <= e.ts) open.pop();
    const parent = open[open.length - 1];
    const item = { end: e.ts + e.dur, kind: kindOf(e.name) || (parent ? parent.kind : 'other (task running, messages)'), own: e.dur };
    if (parent) parent.own -= e.dur;
    open.push(item);
    own.set(e, item);
  }
  const out = new Map();
  for (const item of own.values()) out.set(item.kind, (out.get(item.kind) || 0) + item.own / 1000);
  return out;
}

// Traces `ms` of the page and returns what the main thread did: its busy time, its painting and
// the page's counters over the same span.
async function traced(page, ms, during) {
  const file = path.join(webBuild, 'frame-cost-trace.json');
  await page.tracing.start({ path: file, categories: ['toplevel', 'devtools.timeline', 'disabled-by-default-devtools.timeline',
                                                      'v8', 'disabled-by-default-v8.gc', 'blink', 'cc', 'gpu'] });
  const before = await counters(page);
  const t0 = Date.now();
  const work = during ? during() : null;
  await new Promise((r) => setTimeout(r, ms));
  const after = await counters(page);
  const seconds = (Date.now() - t0) / 1000;
  await page.tracing.stop();
  if (work) await work;
  const trace = JSON.parse(fs.readFileSync(file, 'utf8'));
  const events = mainThreadEvents(trace);
  fs.unlinkSync(file);
  const painterThread = events.length ? workerEvents(trace, events[0].pid + ':' + events[0].tid) : { events: [], tasks: [] };
  const worker = painterThread.tasks;
  const allMs = allThreadsMs(trace);
  const tasks = events.filter((e) => e.name === 'RunTask' || e.name === 'ThreadControllerImpl::RunTask');
  const painting = events.filter((e) => PAINTING.has(e.name));
  const callbacks = events.filter((e) => e.name === 'FireAnimationFrame').sort((a, b) => a.ts - b.ts);
  // The busy time from the task that runs each animation frame to the next such task, for the
  // frames that drew (the longest `drawn` of them: a frame that draws costs more than one that waits).
  const taskOf = (e) => tasks.find((t) => t.ts <= e.ts && e.ts < t.ts + t.dur) || e;
  const starts = callbacks.map((c) => ({ at: taskOf(c).ts, callback: c.dur }));
  const intervals = [];
  for (let k = 0; k + 1 < starts.length; ++k) {
    const from = starts[k].at, to = starts[k + 1].at;
    intervals.push({ callback: starts[k].callback, from, to, busy: coveredMs(tasks.filter((e) => e.ts >= from && e.ts < to)) });
  }
  const drawnCount = after.drawn - before.drawn;
  const drawnIntervals = intervals.sort((a, b) => b.callback - a.callback).slice(0, Math.max(1, Math.min(intervals.length, Math.round(drawnCount * intervals.length / Math.max(1, callbacks.length)))));
  const drawing = drawnIntervals.map((i) => i.busy).sort((a, b) => a - b);
  const workerDrawing = drawnIntervals.map((i) => coveredMs(worker.filter((e) => e.ts >= i.from && e.ts < i.to))).sort((a, b) => a - b);
  // Where the drawn frames' time went: each kind's mean per drawn frame over those intervals.
  const inDrawn = events.filter((e) => drawnIntervals.some((i) => e.ts >= i.from && e.ts < i.to));
  const kinds = [...ownTimes(inDrawn)].filter(([, v]) => v / drawnIntervals.length >= 0.005).sort((a, b) => b[1] - a[1])
    .map(([k, v]) => k + ' ' + (v / Math.max(1, drawnIntervals.length)).toFixed(2)).join(', ');
  const workerKinds = [...ownTimes(painterThread.events.filter((e) => drawnIntervals.some((i) => e.ts >= i.from && e.ts < i.to)))]
    .filter(([, v]) => v / drawnIntervals.length >= 0.005).sort((a, b) => b[1] - a[1])
    .map(([k, v]) => k + ' ' + (v / Math.max(1, drawnIntervals.length)).toFixed(2)).join(', ');
  const restKinds = [...ownTimes(events)].filter(([, v]) => v / seconds >= 0.005).sort((a, b) => b[1] - a[1])
    .map(([k, v]) => k + ' ' + (v / seconds).toFixed(2)).join(', ');
  const byName = new Map();
  for (const e of painting) byName.set(e.name, (byName.get(e.name) || 0) + e.dur / 1000);
  const paintParts = [...byName].sort((a, b) => b[1] - a[1]).slice(0, 4).map(([n, v]) => n + ' ' + (v / seconds).toFixed(2)).join(', ');
  return { seconds, paintParts, kinds, restKinds, busyMs: coveredMs(tasks), busyMedianMs: drawing.length ? drawing[Math.floor(drawing.length / 2)] : 0,
           busyWorstMs: drawing.length ? drawing[drawing.length - 1] : 0,
           workerMs: coveredMs(worker), workerKinds, workerMedianMs: workerDrawing.length ? workerDrawing[Math.floor(workerDrawing.length / 2)] : 0, allMs, paintMs: coveredMs(painting), callbackMs: coveredMs(callbacks),
           frames: after.frames - before.frames, drawn: after.drawn - before.drawn, part: after.part - before.part, between: after.between - before.between,
           pagePaintMs: after.paintMs === null ? null : after.paintMs - before.paintMs };
}

const fixed = (v, n) => (v === null || v === undefined ? 'n/a' : Number(v).toFixed(n === undefined ? 2 : n));

test('a frame\'s cost on a phone page with 4,420 grains, at play and at rest (printed)', { skip, timeout: 240000 }, async () => {
  const context = await served.browser.createBrowserContext();
  const lines = [];
  try {
    lines.push('grainline.wasm: ' + fs.statSync(path.join(site, 'grainline.wasm')).size + ' bytes');

    // Play: a finger holds the middle shape and sweeps it over the board, never letting go.
    const page = await openPhone(context, PLAYING + '{"frames": 30}\n', savedBoard());
    const grains = kit.grains(await dump(page));
    assert.ok(grains >= 4000, 'the saved board came back (' + grains + ' grains)');
    const [sx, sy] = await page.evaluate(() => window.grainline.worldToClient(2.105, -0.775));
    const [ax, ay] = await page.evaluate(() => window.grainline.worldToClient(0.6, 3.6));
    const [bx] = await page.evaluate(() => window.grainline.worldToClient(3.6, 3.6));
    await page.touchscreen.touchStart(sx, sy);
    let sweeping = true;
    const sweep = (async () => {
      for (let i = 0; sweeping; ++i) {
        const t = (Math.sin(i / 20) + 1) / 2;
        await page.touchscreen.touchMove(ax + (bx - ax) * t, i < 10 ? sy + (ay - sy) * i / 10 : ay);
        await new Promise((r) => setTimeout(r, 16));
      }
    })();
    await new Promise((r) => setTimeout(r, 1000));
    // 600 more frames of the callback's work (the page keeps the newest 1,200).
    const target = await page.evaluate(() => window.grainline.frameMs.length + 600);
    await page.waitForFunction((n) => window.grainline.frameMs.length >= Math.min(n, 1200), { timeout: 120000 }, target);
    const stats = await page.evaluate(() => window.grainline.frameStats(600));
    const play = await traced(page, 5000);
    sweeping = false;
    await sweep;
    lines.push('drag over the board, 600 frames: callback median ' + fixed(stats.medianMs) + ' ms, worst ' + fixed(stats.worstMs) +
               ' ms; gap median ' + fixed(stats.gapMedianMs, 1) + ' ms, worst ' + fixed(stats.gapWorstMs, 1) + ' ms, ' +
               (stats.lateGaps === undefined ? 'n/a' : stats.lateGaps) + ' engine frames over three frame periods late');
    lines.push('drag, traced ' + fixed(play.seconds, 1) + ' s: ' + fixed(play.drawn / play.seconds, 1) + ' frames drawn a second; main thread busy ' + fixed(play.busyMs / Math.max(1, play.drawn)) +
               ' ms per drawn frame (median ' + fixed(play.busyMedianMs) + ', worst ' + fixed(play.busyWorstMs) + ' from one animation frame to the next; ' + play.drawn + ' drawn (' + play.part + ' of them in part, ' + play.between + ' between engine frames), ' + play.frames + ' engine frames); animation-frame callbacks ' +
               fixed(play.callbackMs / Math.max(1, play.drawn)) + ' ms, browser painting ' + fixed(play.paintMs / Math.max(1, play.drawn)) +
               ' ms per drawn frame (' + play.paintParts + ' ms/s)');
    lines.push('  where a drawn frame\'s time goes (ms): ' + play.kinds);
    lines.push('  the painter (' + await page.evaluate(() => window.grainline.painter || 'main') + '): its worker busy ' + fixed(play.workerMs / Math.max(1, play.drawn)) +
               ' ms per drawn frame (median ' + fixed(play.workerMedianMs) + '); every thread of the browser ' + fixed(play.allMs / play.seconds, 1) + ' ms/s, ' +
               fixed(play.allMs / Math.max(1, play.drawn)) + ' ms per drawn frame');
    if (play.workerKinds) lines.push('  where the worker\'s time per drawn frame goes (ms): ' + play.workerKinds);
    await page.touchscreen.touchEnd();
    await page.close();

    // The same sweep by a finger inside the page: touch events dispatched on the canvas from a page
    // timer at 60 a second, as a phone sends them, with no DevTools message for each move.
    const own = await openPhone(context, PLAYING + '{"frames": 30}\n', savedBoard());
    await own.evaluate((sx, sy, ax, ay, bx) => {
      const target = document.getElementById('screen');
      const touch = (x, y) => new Touch({ identifier: 7, target, clientX: x, clientY: y, radiusX: 1, radiusY: 1, force: 1 });
      const fire = (type, t) => target.dispatchEvent(new TouchEvent(type, { touches: type === 'touchend' ? [] : [t], targetTouches: type === 'touchend' ? [] : [t],
                                                                            changedTouches: [t], cancelable: true, bubbles: true }));
      fire('touchstart', touch(sx, sy));
      const t0 = performance.now();
      let i = 0;
      window.testFinger = { moves: 0, stop: null };
      const timer = setInterval(() => {
        const t = (Math.sin((performance.now() - t0) / 1000) + 1) / 2;
        fire('touchmove', touch(ax + (bx - ax) * t, i < 10 ? sy + (ay - sy) * i / 10 : ay));
        ++i;
        window.testFinger.moves++;
      }, 16);
      window.testFinger.stop = () => { clearInterval(timer); fire('touchend', touch(ax, ay)); };
    }, sx, sy, ax, ay, bx);
    await new Promise((r) => setTimeout(r, 1000));
    const moves0 = await own.evaluate(() => window.testFinger.moves);
    const inPage = await traced(own, 5000);
    const moves = (await own.evaluate(() => window.testFinger.moves)) - moves0;
    await own.evaluate(() => window.testFinger.stop());
    lines.push('drag by a finger inside the page (' + moves + ' moves), traced ' + fixed(inPage.seconds, 1) + ' s: main thread busy ' +
               fixed(inPage.busyMs / Math.max(1, inPage.drawn)) + ' ms per drawn frame (median ' + fixed(inPage.busyMedianMs) + ', worst ' +
               fixed(inPage.busyWorstMs) + '; ' + inPage.drawn + ' drawn (' + inPage.part + ' in part, ' + inPage.between + ' between engine frames), ' +
               inPage.frames + ' engine frames)');
    lines.push('  where a drawn frame\'s time goes (ms): ' + inPage.kinds);
    lines.push('  the painter\'s worker busy ' + fixed(inPage.workerMs / Math.max(1, inPage.drawn)) + ' ms per drawn frame (median ' + fixed(inPage.workerMedianMs) +
               '); every thread of the browser ' + fixed(inPage.allMs / inPage.seconds, 1) + ' ms/s, ' + fixed(inPage.allMs / Math.max(1, inPage.drawn)) + ' ms per drawn frame');
    await own.close();

    // At rest: the menu, and a settled board with no finger down.
    const rest = [['menu', () => openPhone(context, '{"frames": 40}\n')],
                  ['settled board', () => openPhone(context, PLAYING + '{"frames": 60}\n', savedBoard())]];
    for (const [name, open] of rest) {
      const p = await open();
      await new Promise((r) => setTimeout(r, 1000));
      const t = await traced(p, 5000);
      lines.push('at rest on the ' + name + ', traced ' + fixed(t.seconds, 1) + ' s: browser painting ' + fixed(t.paintMs / t.seconds, 3) +
                 ' ms/s, the page\'s own painting ' + (t.pagePaintMs === null ? 'n/a (not kept apart)' : fixed(t.pagePaintMs / t.seconds, 3) + ' ms/s') +
                 ', animation-frame callbacks ' + fixed(t.callbackMs / t.seconds, 2) + ' ms/s, main thread busy ' + fixed(t.busyMs / t.seconds, 1) +
                 ' ms/s; ' + t.drawn + ' drawn of ' + t.frames + ' engine frames (painting per second: ' + t.paintParts + ')');
      lines.push('  where the main thread\'s time goes at rest (ms/s): ' + t.restKinds);
      await p.close();
    }
  } finally {
    await context.close();
    console.log(lines.map((l) => '# frame cost: ' + l).join('\n'));
  }
});

// A page at rest shows nothing new, so it writes nothing to its document either: a write, even of
// the value already there, makes the browser restyle and commit a frame.
test('the menu and a settled board at rest leave the page\'s document untouched', { skip, timeout: 60000 }, async () => {
  const context = await served.browser.createBrowserContext();
  try {
    for (const [script, save] of [['{"frames": 40}\n'], [PLAYING + '{"frames": 60}\n', savedBoard()]]) {
      const page = await openPhone(context, script, save);
      await new Promise((r) => setTimeout(r, 1500));  // the page's once-a-second checks have shown what they show
      const writes = await page.evaluate(() => new Promise((resolve) => {
        const seen = [];
        const watch = new MutationObserver((records) => {
          for (const r of records) seen.push(r.type + ' ' + (r.target.id || r.target.nodeName) + (r.attributeName ? ' ' + r.attributeName : ''));
        });
        watch.observe(document, { subtree: true, attributes: true, childList: true, characterData: true });
        setTimeout(() => { watch.disconnect(); resolve(seen); }, 2500);
      }));
      assert.deepStrictEqual(writes, []);
      await page.close();
    }
  } finally {
    await context.close();
  }
});
