// The page's painter: carries out a frame's drawing commands (backends/web/WebCanvas.h) on a canvas.
// page.js gathers each frame out of the module's memory (the command list, the labels' text, new
// pictures' pixels and the changed part of the sand's picture) and hands it here: to a worker
// drawing on the page's canvas handed over as an OffscreenCanvas, so that the page's own thread
// only steps the game, or, where a browser has no such canvas or no workers, on the page's thread.
'use strict';
self.grainlinePainter = function (canvas) {
  const makeCanvas = (w, h) => {
    if (typeof OffscreenCanvas !== 'undefined') return new OffscreenCanvas(w, h);
    const c = document.createElement('canvas');
    c.width = w;
    c.height = h;
    return c;
  };
  const decoder = new TextDecoder();
  const pictures = new Map();  // id -> { canvas, tinted: Map(tint -> canvas) }
  let ctx = null;
  let cells = null;  // the sand's picture, a pixel per cell: { canvas, context, cols, rows }

  // The sand's picture brought up to date: `update` is null when it did not change, else holds the
  // pixels of the box x0 y0 x1 y1 that changed (the whole picture after a change of size).
  function updateCells(cols, rows, update) {
    if (!cells || cells.cols !== cols || cells.rows !== rows) {
      const c = makeCanvas(cols, rows);
      cells = { canvas: c, context: c.getContext('2d'), cols, rows };
    }
    if (!update) return;
    const w = update.x1 - update.x0, h = update.y1 - update.y0;
    if (w > 0 && h > 0) cells.context.putImageData(new ImageData(update.bytes, w, h), update.x0, update.y0);
  }
  const rgba = (r, g, b, a) => 'rgba(' + r + ',' + g + ',' + b + ',' + (a / 255) + ')';

  function definePicture(id, w, h, bytes) {
    const c = makeCanvas(Math.max(1, w), Math.max(1, h));
    if (bytes && w > 0 && h > 0) c.getContext('2d').putImageData(new ImageData(bytes, w, h), 0, 0);
    pictures.set(id, { canvas: c, tinted: new Map() });
  }

  // A picture with its colours multiplied by a tint, as the window's renderer modulates it.
  function tinted(p, r, g, b) {
    if (r === 255 && g === 255 && b === 255) return p.canvas;
    const key = (r << 16) | (g << 8) | b;
    let c = p.tinted.get(key);
    if (!c) {
      c = makeCanvas(p.canvas.width, p.canvas.height);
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

  // A picture or panel cut off at `width` pixels from its left edge (a bar filling up): drawn
  // inside a clip of its whole-pixel box. Restoring the canvas puts back the fill and text settings
  // it held before the clip, so the ones remembered here are forgotten.
  function beginCut(x, y, width, height) {
    ctx.save();
    ctx.beginPath();
    ctx.rect(Math.floor(x), Math.floor(y), width, Math.ceil(height) + 1);
    ctx.clip();
  }
  function endCut() {
    ctx.restore();
    fillKey = -1;
    fontNow = alignNow = '';
  }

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

  // Draws one frame as the page's thread gathered it (gatherFrame in page.js).
  function paint(frame) {
    if (canvas.width !== frame.width || canvas.height !== frame.height) {
      canvas.width = frame.width;
      canvas.height = frame.height;
    }
    // Desynchronized: the canvas is handed to the display without a copy at each commit.
    if (!ctx) ctx = canvas.getContext('2d', { alpha: false, desynchronized: true });
    const f = frame.commands, count = f.length, force = frame.force;
    const heap = frame.texts;
    const texts = 0;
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
            if (clipW >= 0) beginCut(x, y, clipW, h);
            ctx.globalAlpha = a / 255;
            ctx.drawImage(src, x, y, w, h);
            ctx.globalAlpha = 1;
            if (clipW >= 0) endCut();
          }
          i += 11;
          break;
        }
        case 3: {  // a panel with rounded corners, on whole pixels (a pill's radius is half its height)
          const x0 = f[i + 1], y0 = f[i + 2], x1 = f[i + 3], y1 = f[i + 4], radius = f[i + 5], clipW = f[i + 10];
          if (!clipped || touches(x0 - 2, y0 - 2, x1 + 2, y1 + 2)) {
            if (clipW >= 0) beginCut(x0, y0, clipW, y1 - y0);
            fill(f[i + 6], f[i + 7], f[i + 8], f[i + 9]);
            ctx.beginPath();
            if (radius > 0 && ctx.roundRect) ctx.roundRect(x0, y0, x1 - x0, y1 - y0, Math.min(radius, (x1 - x0) / 2, (y1 - y0) / 2));
            else ctx.rect(x0, y0, x1 - x0, y1 - y0);
            ctx.fill();
            if (clipW >= 0) endCut();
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
            const text = decoder.decode(heap.subarray(start, start + length));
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
          definePicture(f[i + 1], f[i + 2], f[i + 3], frame.pictures.get(f[i + 1]));
          i += 4;
          break;
        case 6:  // a picture the scene let go
          pictures.delete(f[i + 1]);
          i += 2;
          break;
        case 7: {  // the sand: its picture of a pixel per cell, scaled up whole
          updateCells(f[i + 5], f[i + 6], frame.cells);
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
  }


  // A lost canvas comes back blank; the page then draws it whole again, the sand included.
  const lost = () => { cells = null; };
  return { paint, lost };
};

// On a worker: the page sends {canvas} once, then {frame}s, and asks for the canvas's pixels with
// {read} (answered in order, after the frames sent before it).
if (typeof WorkerGlobalScope !== 'undefined' && self instanceof WorkerGlobalScope) {
  let painter = null, target = null;
  self.onmessage = (e) => {
    const m = e.data;
    if (m.canvas) {
      target = m.canvas;
      painter = self.grainlinePainter(target);
      target.addEventListener('contextrestored', () => { painter.lost(); self.postMessage({ restored: true }); });
    } else if (m.frame) {
      painter.paint(m.frame);
    } else if (m.read !== undefined) {
      const image = target.getContext('2d').getImageData(...(m.box || [0, 0, target.width, target.height]));
      self.postMessage({ read: m.read, width: image.width, height: image.height, data: image.data }, [image.data.buffer]);
    }
  };
}
