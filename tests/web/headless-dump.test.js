// The browser build and the headless build are one game: with the same seed, script and an empty
// data folder, the module's dump at the script's end equals the headless dump, time fields apart.
//   GRAINLINE_WEB_BUILD=build-web GRAINLINE_BINARY=build-test/grainline node --test tests/web/
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { runScript } = require('./module.js');

const webBuild = process.env.GRAINLINE_WEB_BUILD;
const binary = process.env.GRAINLINE_BINARY;
const golden = path.join(__dirname, '..', 'golden');

// The script without the lines that write files or end the app: the page runs on after a script.
function playable(file) {
  return fs.readFileSync(path.join(golden, file), 'utf8').split('\n')
    .filter((l) => !/"(dump|screenshot)"\s*:|"app"\s*:\s*"(quit|kill)"/.test(l)).join('\n');
}

function headlessDump(seed, script) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'grainline-web-'));
  try {
    const file = path.join(dir, 'script.jsonl');
    const dump = path.join(dir, 'end.json');
    fs.writeFileSync(file, script + '\n' + JSON.stringify({ dump }) + '\n');
    execFileSync(binary, ['--headless', '--data-dir', path.join(dir, 'data'), '--seed', String(seed), '--script', file],
                 { stdio: ['ignore', 'ignore', 'pipe'] });
    return fs.readFileSync(dump, 'utf8');
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

function withoutTimes(text) {
  const d = JSON.parse(text);
  delete d.realTime;
  delete d.gameTime;
  return d;
}

const cases = [
  { name: 'three shapes dropped, a fourth held, then a pause', seed: 11, script: playable('play.jsonl') },
  { name: 'a drag by raw touches', seed: 12, script: '{"pref": {"key": "TutorialPassed", "int": 1}}\n{"frames": 30}\n' + playable('resume.jsonl') },
  { name: 'a first launch left alone', seed: 5, script: '{"frames": 600}' },
];

for (const c of cases) {
  test(c.name, { skip: !webBuild || !binary ? 'GRAINLINE_WEB_BUILD and GRAINLINE_BINARY are not set' : false }, async () => {
    const web = await runScript(webBuild, c.seed, c.script);
    assert.strictEqual(web.failed, 0, web.errors.join('\n'));
    const headless = withoutTimes(headlessDump(c.seed, c.script));
    const browser = withoutTimes(web.dump);
    assert.ok(headless.board && headless.board.rows.some((r) => /[0-9]/.test(r)) || c.seed === 5, 'the run put sand on the board');
    assert.deepStrictEqual(browser, headless);
  });
}
