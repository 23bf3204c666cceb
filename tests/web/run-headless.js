#!/usr/bin/env node
// Runs the browser build's module in node the way the page's test mode does: a fresh, empty data
// folder, the seed, the script on 1/30 s frames, then the state dump.
//   node run-headless.js BUILD_DIR SEED SCRIPT_FILE|- DUMP_FILE
'use strict';
const fs = require('fs');
const path = require('path');

const [buildDir, seed, scriptFile, dumpFile] = process.argv.slice(2);
if (!buildDir || !seed || !scriptFile || !dumpFile) {
  console.error('usage: run-headless.js BUILD_DIR SEED SCRIPT_FILE|- DUMP_FILE');
  process.exit(2);
}
const dir = path.resolve(buildDir);
const Grainline = require(path.join(dir, 'grainline.js'));
Grainline({ locateFile: (f) => path.join(dir, f), print: () => {}, printErr: (t) => console.error(t) }).then((m) => {
  m.FS.mkdir('/data');
  const script = scriptFile === '-' ? '' : fs.readFileSync(scriptFile, 'utf8');
  const errors = m.ccall('grainline_start', 'number', ['number', 'number', 'string'], [Number(seed), 1, script]);
  fs.writeFileSync(dumpFile, m.UTF8ToString(m._grainline_dump()) + '\n');
  process.exit(errors < 0 ? 2 : errors > 0 ? 1 : 0);
}, (e) => {
  console.error('the module did not load: ' + e);
  process.exit(2);
});
