// The choice a start makes between the saved game's two browser copies (the folder's, as read from
// IndexedDB, and localStorage's), on the module in node with a localStorage kept in memory: the
// larger number wins and the stores end up agreeing, a damaged copy is left out, the earlier page's
// unnumbered exit copy is taken once, and a tab that does not write leaves localStorage alone.
//   GRAINLINE_WEB_BUILD=build-web node --test tests/web/save-copies.test.js
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { loadModule } = require('./module.js');

const webBuild = process.env.GRAINLINE_WEB_BUILD;
const COPY = 'grainline-save:gamedata.json';
const OLD_COPY = 'grainline-pending:gamedata.json';

class MemoryStorage {
  constructor(entries) { this.map = new Map(Object.entries(entries)); }
  get length() { return this.map.size; }
  key(i) { return [...this.map.keys()][i] ?? null; }
  getItem(k) { return this.map.has(k) ? this.map.get(k) : null; }
  setItem(k, v) { this.map.set(k, String(v)); }
  removeItem(k) { this.map.delete(k); }
}

// `stored`: the folder as IndexedDB gave it ({seq, text}; seq null for no gamedata.seq, text null
// for no gamedata.json); `local`: localStorage's entries. `expect`: the saved game the start keeps,
// and localStorage's copies after it (undefined: not checked).
const cases = [
  { name: 'a newer copy in localStorage wins', stored: { seq: 5, text: 'A' }, local: { [COPY]: '{"seq":6,"text":"B"}' },
    expect: { text: 'B', seq: 6 } },
  { name: 'an older copy in localStorage loses and is brought up to date', stored: { seq: 6, text: 'A' },
    local: { [COPY]: '{"seq":5,"text":"B"}' }, expect: { text: 'A', seq: 6, copy: { seq: 6, text: 'A' } } },
  { name: 'a newer copy of "no saved game" (a restart) deletes the older file', stored: { seq: 5, text: 'A' },
    local: { [COPY]: '{"seq":6,"text":null}' }, expect: { text: null, seq: 6 } },
  { name: 'a copy with the same number leaves the file', stored: { seq: 6, text: 'A' }, local: { [COPY]: '{"seq":6,"text":"A"}' },
    expect: { text: 'A', seq: 6 } },
  ...['{}', 'not json', '{"seq":"9","text":"B"}', '{"seq":-1,"text":"B"}', '{"seq":9,"text":12}', '{"seq":9}'].map((raw) => (
    { name: 'a damaged copy ' + raw + ' is left out', stored: { seq: 5, text: 'A' }, local: { [COPY]: raw },
      expect: { text: 'A', seq: 5, copy: { seq: 5, text: 'A' } } })),
  { name: 'no IndexedDB copy yet: the copy alone', stored: { seq: null, text: null }, local: { [COPY]: '{"seq":3,"text":"B"}' },
    expect: { text: 'B', seq: 3 } },
  { name: 'the earlier page\'s exit copy is taken while IndexedDB has no number, then removed',
    stored: { seq: null, text: 'A' }, local: { [OLD_COPY]: '{"text":"B"}' }, expect: { text: 'B', old: null } },
  { name: 'the earlier page\'s copy is not taken over a numbered save', stored: { seq: 4, text: 'A' },
    local: { [OLD_COPY]: '{"text":"B"}' }, expect: { text: 'A', seq: 4, old: null } },
  { name: 'the earlier page\'s damaged copy deletes nothing', stored: { seq: null, text: 'A' }, local: { [OLD_COPY]: '{}' },
    expect: { text: 'A' } },
  { name: 'a tab that does not write takes the newer copy and leaves localStorage alone', writer: false,
    stored: { seq: 5, text: 'A' }, local: { [COPY]: '{"seq":4,"text":"B"}', [OLD_COPY]: '{"text":"C"}' },
    expect: { text: 'A', seq: 5, copy: { seq: 4, text: 'B' }, old: '{"text":"C"}' } },
];

const skip = !webBuild ? 'GRAINLINE_WEB_BUILD is not set' : false;

for (const c of cases) {
  test(c.name, { skip }, async () => {
    const local = new MemoryStorage(c.local);
    globalThis.localStorage = local;
    try {
      const m = await loadModule(webBuild);
      const S = m.grainlineSaves;
      if (c.stored.text !== null) m.FS.writeFile('/data/gamedata.json', c.stored.text);
      if (c.stored.seq !== null) m.FS.writeFile('/data/gamedata.seq', String(c.stored.seq));
      // As after a good read of IndexedDB (node has none, so nothing is copied back to it).
      S.writer = c.writer !== false;
      S.idb = 'ok';
      S.restore();
      const file = m.FS.analyzePath('/data/gamedata.json').exists ? m.FS.readFile('/data/gamedata.json', { encoding: 'utf8' }) : null;
      assert.strictEqual(file, c.expect.text);
      if (c.expect.seq !== undefined) assert.strictEqual(S.seq, c.expect.seq);
      if (c.expect.copy !== undefined) assert.deepStrictEqual(JSON.parse(local.getItem(COPY)), c.expect.copy);
      if (c.expect.old !== undefined) assert.strictEqual(local.getItem(OLD_COPY), c.expect.old);
      if (S.writer) {
        // The two stores agree, and the next save outnumbers both.
        assert.deepStrictEqual(JSON.parse(local.getItem(COPY)), { seq: S.seq, text: c.expect.text });
        const before = S.seq;
        m.FS.writeFile('/data/gamedata.json', 'next');
        S.changed();
        assert.ok(S.seq > before);
        assert.deepStrictEqual(JSON.parse(local.getItem(COPY)), { seq: S.seq, text: 'next' });
        assert.strictEqual(m.FS.readFile('/data/gamedata.seq', { encoding: 'utf8' }), String(S.seq));
      }
    } finally {
      delete globalThis.localStorage;
    }
  });
}
