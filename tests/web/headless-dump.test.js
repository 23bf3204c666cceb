// The browser build and the headless build are one game: with the same seed, script and an empty
// data folder, the module's dump at the script's end equals the headless dump, time fields apart.
//   GRAINLINE_WEB_BUILD=build-web GRAINLINE_BINARY=build-test/grainline node --test tests/web/
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { runScript } = require('./module.js');
const { headlessDump, playable, withoutTimes } = require('./headless.js');

const webBuild = process.env.GRAINLINE_WEB_BUILD;
const binary = process.env.GRAINLINE_BINARY;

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
