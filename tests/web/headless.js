// The headless build's side of the comparisons: its dump after a script, and the golden scripts
// made fit for a page that plays on after its script.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');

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

// The headless build's screenshot (1080 × 1920, its software renderer) at the end of `script`.
function headlessScreenshot(seed, script, file) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'grainline-web-'));
  try {
    const lines = path.join(dir, 'script.jsonl');
    fs.writeFileSync(lines, script + '\n');
    execFileSync(binary, ['--headless', '--data-dir', path.join(dir, 'data'), '--seed', String(seed), '--script', lines,
                          '--screenshot', file], { stdio: ['ignore', 'ignore', 'pipe'] });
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

module.exports = { headlessDump, headlessScreenshot, playable, withoutTimes };
