// Loads a fresh instance of the browser build's module in node, as the page's test mode runs it.
'use strict';
const path = require('path');

// This emscripten's loader takes node's own fetch for a browser's and then cannot read a file path.
delete globalThis.fetch;

// A new module (its own memory and its own empty data folder) from the build folder `dir`.
async function loadModule(dir) {
  const factory = require(path.join(path.resolve(dir), 'grainline.js'));
  const errors = [];
  const m = await factory({
    locateFile: (f) => path.join(path.resolve(dir), f),
    print: () => {},
    printErr: (t) => errors.push(t),
  });
  m.FS.mkdir('/data');
  m.errors = errors;
  return m;
}

// Runs `script` (JSON lines) on 1/30 s frames from a start with `seed`; the state dump at its end.
async function runScript(dir, seed, script) {
  const m = await loadModule(dir);
  const failed = m.ccall('grainline_start', 'number', ['number', 'number', 'string', 'number'], [seed, 1, script, 0]);
  return { failed, errors: m.errors, dump: m.UTF8ToString(m._grainline_dump()) };
}

module.exports = { loadModule, runScript };
