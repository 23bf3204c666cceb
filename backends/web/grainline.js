// The page's side of the browser backend (see WebHost.h). Linked into the module with --js-library.
mergeInto(LibraryManager.library, {
  $GrainlineHost: {
    prefix: 'grainline:',
    memory: null,          // entries kept here when localStorage cannot be used, or must not be written
    storageError: null,
    storage: function() {
      if (GrainlineHost.memory) return null;
      try {
        if (typeof localStorage !== 'undefined' && localStorage) return localStorage;
      } catch (e) {}
      GrainlineHost.memory = {};
      return null;
    },
    // From now on preferences change only in memory, starting from what is stored: a tab that does
    // not hold the writer lock must not touch the player's stored high score and switches.
    keepInMemory: function() {
      if (GrainlineHost.memory) return;
      var s = GrainlineHost.storage();
      var kept = {};
      if (s) {
        try {
          for (var i = 0; i < s.length; ++i) {
            var k = s.key(i);
            if (k && k.indexOf(GrainlineHost.prefix) === 0) kept[k.substring(GrainlineHost.prefix.length)] = s.getItem(k);
          }
        } catch (e) {}
      }
      GrainlineHost.memory = kept;
    },
    keys: function() {
      var s = GrainlineHost.storage();
      if (!s) return Object.keys(GrainlineHost.memory).sort();
      var out = [];
      for (var i = 0; i < s.length; ++i) {
        var k = s.key(i);
        if (k && k.indexOf(GrainlineHost.prefix) === 0) out.push(k.substring(GrainlineHost.prefix.length));
      }
      return out.sort();
    },
    text: function(s) {
      var size = lengthBytesUTF8(s) + 1;
      var p = _malloc(size);
      stringToUTF8(s, p, size);
      return p;
    },
  },

  // The data folder's lasting copy in IndexedDB, laid out as emscripten's IDBFS lays it out: a
  // database named after the folder, one object store, each folder and file under its path, a file
  // as {timestamp, mode, contents}, found through the store's timestamp index. A save copies what
  // changed since the last, all in one transaction, so a page killed during a save finds the one
  // before it.
  //
  // A recording (replays/*.jsonl) only ever grows by what the recorder appends, and copying it
  // whole at each save would cost more the longer the game ran. It is kept in pieces instead, each
  // save adding what was appended since the one before:
  //   [path, id, n] -> {bytes, sum}   the n-th piece (sum: FNV-1a of the bytes); no timestamp, so
  //                                   outside the index, where IDBFS never looks
  //   path -> {timestamp, mode, contents: no bytes, recording: {id, length, pieces}}
  // `id` names one writing of the file. Pieces are added under it only by the tab that wrote or read
  // exactly what the entry names, into the same file it read; anything else (another tab's writing
  // under the same name, a file made anew) is written whole under a new id in place of the old
  // pieces, so one file never holds pieces of two. A read takes the pieces in order while each is
  // whole; when one is missing or damaged it keeps what came before it, up to its last whole line,
  // and the next save writes that whole again. A recording stored whole by an earlier page is read
  // as it is and moved into pieces at the next save; a page from before the pieces reads a recording
  // stored in pieces as empty, and leaves its pieces alone.
  $GrainlineFolder__deps: ['$FS', '$MEMFS', '$IDBFS', '$PATH'],
  $GrainlineFolder: {
    PIECE: 256 << 10,  // the most bytes of one piece, when a recording is written whole
    written: {},       // path -> {node, id, length, pieces}: each recording as stored, as far as this tab knows
    stale: [],         // key ranges of pieces no entry names, removed at the next save
    due: false,        // a read found a recording to write whole (stored whole, or damaged)

    isRecording: function(mountpoint, path) {
      return /^\/replays\/[^\/]+\.jsonl$/.test(path.slice(mountpoint.length));
    },
    // The bytes of a view as unsigned (a file written from the game's memory holds signed ones).
    bytes: function(view) {
      return view instanceof Uint8Array ? view : new Uint8Array(view.buffer, view.byteOffset, view.byteLength);
    },
    sum: function(bytes) {
      var h = 0x811c9dc5;
      for (var i = 0; i < bytes.length; ++i) h = Math.imul(h ^ bytes[i], 0x01000193);
      return h >>> 0;
    },
    // Every piece of `path`, or those of one writing (`id`) from piece `from` on.
    pieces: function(path, id, from) {
      if (id === undefined) return IDBKeyRange.bound([path], [path, []]);
      return IDBKeyRange.bound([path, id, from || 0], [path, id, []]);
    },
    once: function(callback) {
      var called = false;
      return function(err) {
        if (called) return;
        called = true;
        callback(err);
      };
    },
    transaction: function(mountpoint, mode, callback, body) {
      IDBFS.getDB(mountpoint, function(err, db) {
        if (err) return callback(err);
        var done = GrainlineFolder.once(callback);
        var tx;
        try {
          tx = db.transaction([IDBFS.DB_STORE_NAME], mode);
        } catch (e) {
          return done(e);
        }
        // A request that fails aborts the whole transaction (its error is not prevented): a save
        // lands whole or not at all.
        tx.onerror = function(e) { done(tx.error || e.target.error || new Error('IndexedDB failed')); };
        tx.onabort = function() { done(tx.error || new Error('the transaction was aborted')); };
        // Whatever goes wrong in a request's callback ends the transaction with it, unwritten.
        var guard = function(f) {
          return function(e) {
            try {
              f(e);
            } catch (err) {
              done(err);
              try { tx.abort(); } catch (ignored) {}
            }
          };
        };
        var settle = function(landed) {
          tx.oncomplete = function() {
            try {
              if (landed) landed();
            } catch (e) {
              return done(e);
            }
            done(null);
          };
        };
        try {
          body(tx.objectStore(IDBFS.DB_STORE_NAME), settle, guard);
        } catch (e) {
          done(e);
          try { tx.abort(); } catch (ignored) {}
        }
      });
    },

    // Fills the folder in memory from the lasting copy.
    load: function(mountpoint, callback) {
      var F = GrainlineFolder;
      F.transaction(mountpoint, 'readonly', callback, function(store, settle, guard) {
        var keys = null, values = null;
        store.getAllKeys().onsuccess = guard(function(e) { keys = e.target.result; });
        store.getAll().onsuccess = guard(function(e) { values = e.target.result; });
        settle(function() { F.place(mountpoint, keys, values); });
      });
    },
    place: function(mountpoint, keys, values) {
      var F = GrainlineFolder;
      var entries = {}, pieces = {};
      keys.forEach(function(key, i) {
        var value = values[i];
        if (typeof key === 'string') {
          if (value && value.timestamp !== undefined) entries[key] = value;
        } else if (Array.isArray(key) && key.length === 3 && typeof key[2] === 'number') {
          var name = JSON.stringify([key[0], key[1]]);
          (pieces[name] = pieces[name] || []).push({ n: key[2], value: value });
        }
      });
      F.written = {};
      F.stale = [];
      F.due = false;
      var named = {};
      // Sorted, so that a folder comes before what it holds.
      Object.keys(entries).sort().forEach(function(path) {
        var entry = entries[path];
        if (FS.isDir(entry.mode)) {
          FS.mkdirTree(path, entry.mode);
        } else if (FS.isFile(entry.mode)) {
          var contents = entry.contents;
          var rec = entry.recording;
          var whole = true;
          if (rec && typeof rec.id === 'string') {
            var name = JSON.stringify([path, rec.id]);
            named[name] = true;
            var read = F.assemble(rec, pieces[name] || []);
            contents = read.bytes;
            whole = read.whole;
            if (!whole) console.warn('Grainline: the stored recording ' + path + ' is damaged after ' + contents.length +
                                     ' of its ' + rec.length + ' bytes; what comes before is kept');
            if (read.extra) F.stale.push(F.pieces(path, rec.id, rec.pieces));
          } else if (F.isRecording(mountpoint, path)) {
            whole = false;  // stored whole by an earlier page: into pieces at the next save
          }
          if (!ArrayBuffer.isView(contents)) contents = new Uint8Array(0);
          FS.mkdirTree(PATH.dirname(path));
          FS.writeFile(path, contents, { canOwn: true });
          if (rec && whole)
            F.written[path] = { node: FS.lookupPath(path).node, id: rec.id, length: rec.length, pieces: rec.pieces };
          else if (F.isRecording(mountpoint, path))
            F.due = true;
        } else {
          return;
        }
        FS.chmod(path, entry.mode);
        FS.utime(path, entry.timestamp, entry.timestamp);
      });
      Object.keys(pieces).forEach(function(name) {
        if (named[name]) return;
        var key = JSON.parse(name);
        F.stale.push(F.pieces(key[0], key[1], 0));
      });
      if (F.stale.length) F.due = true;
    },
    // The bytes of a recording's pieces (`list`, sorted by number) while they are whole; when one is
    // missing or damaged, those before it up to their last whole line.
    assemble: function(rec, list) {
      var F = GrainlineFolder;
      var parts = [], total = 0, whole = Number.isSafeInteger(rec.pieces) && Number.isSafeInteger(rec.length);
      for (var i = 0; whole && i < rec.pieces; ++i) {
        var p = list[i];
        var bytes = p && p.n === i && p.value && ArrayBuffer.isView(p.value.bytes) ? F.bytes(p.value.bytes) : null;
        if (!bytes || F.sum(bytes) !== p.value.sum) {
          whole = false;
          break;
        }
        parts.push(bytes);
        total += bytes.length;
      }
      if (total !== rec.length) whole = false;
      var out = new Uint8Array(total);
      var at = 0;
      parts.forEach(function(b) { out.set(b, at); at += b.length; });
      if (!whole) {
        var end = total;
        while (end > 0 && out[end - 1] !== 10) --end;
        out = out.slice(0, end);
      }
      return { bytes: out, whole: whole, extra: list.length > rec.pieces };
    },

    // Copies what changed in the folder to the lasting copy.
    save: function(mountpoint, callback) {
      var F = GrainlineFolder;
      var local;
      try {
        local = F.localSet(mountpoint);
      } catch (e) {
        return callback(e);
      }
      var written = {};  // what this save stores of each recording, known once it has landed
      var stale = F.stale;
      F.transaction(mountpoint, 'readwrite', callback, function(store, settle, guard) {
        var remote = {};
        store.index('timestamp').openKeyCursor().onsuccess = guard(function(e) {
          var cursor = e.target.result;
          if (cursor) {
            remote[cursor.primaryKey] = cursor.key;
            cursor.continue();
            return;
          }
          Object.keys(local).sort().forEach(function(path) {
            var l = local[path];
            if (l.node) return F.saveRecording(store, path, l, written, guard);
            var r = remote[path];
            if (r && r.getTime && r.getTime() === l.timestamp.getTime()) return;
            var entry = { timestamp: l.timestamp, mode: l.mode };
            if (FS.isFile(l.mode)) entry.contents = MEMFS.getFileDataAsTypedArray(FS.lookupPath(path).node);
            store.put(entry, path);
          });
          Object.keys(remote).forEach(function(path) {
            if (local[path]) return;
            store.delete(path);
            store.delete(F.pieces(path));
            written[path] = null;
          });
          stale.forEach(function(range) { store.delete(range); });
        });
        settle(function() {
          Object.keys(written).forEach(function(path) {
            if (written[path]) F.written[path] = written[path];
            else delete F.written[path];
          });
          if (F.stale === stale) F.stale = [];
          F.due = false;
        });
      });
    },
    localSet: function(mountpoint) {
      var F = GrainlineFolder;
      var out = {};
      var check = [mountpoint];
      while (check.length) {
        var dir = check.pop();
        FS.readdir(dir).forEach(function(name) {
          if (name === '.' || name === '..') return;
          var path = PATH.join2(dir, name);
          var stat = FS.stat(path);
          var entry = { timestamp: stat.mtime, mode: stat.mode };
          if (FS.isDir(stat.mode)) check.push(path);
          else if (FS.isFile(stat.mode) && F.isRecording(mountpoint, path)) entry.node = FS.lookupPath(path).node;
          out[path] = entry;
        });
      }
      return out;
    },
    // Adds what was appended to a recording since this tab stored or read it, or writes it whole.
    saveRecording: function(store, path, l, written, guard) {
      var F = GrainlineFolder;
      var node = l.node;
      var length = node.usedBytes;
      var known = F.written[path];
      var same = known && known.node === node;
      if (same && length === known.length) return;  // nothing added since it was stored or read
      var request = store.get(path);
      request.onsuccess = guard(function() {
        var stored = request.result && request.result.recording;
        var id, pieces;
        if (same && stored && stored.id === known.id && stored.length === known.length && stored.pieces === known.pieces &&
            length >= known.length) {
          id = known.id;
          pieces = F.putPieces(store, path, id, known.pieces, node.contents, known.length, length);
        } else if (same && stored && stored.id === known.id && stored.length > known.length && length <= stored.length) {
          return;  // written on from what this tab read: what is stored holds all this tab has
        } else {
          id = Date.now().toString(36) + '-' + Math.random().toString(36).slice(2, 10);
          store.delete(F.pieces(path));
          pieces = F.putPieces(store, path, id, 0, node.contents, 0, length);
        }
        store.put({ timestamp: l.timestamp, mode: l.mode, contents: new Uint8Array(0),
                    recording: { id: id, length: length, pieces: pieces } }, path);
        written[path] = { node: node, id: id, length: length, pieces: pieces };
      });
    },
    // Stores bytes [from, to) of `bytes` as pieces numbered from `n`; the number after the last.
    putPieces: function(store, path, id, n, bytes, from, to) {
      var F = GrainlineFolder;
      for (var at = from; at < to; at += F.PIECE) {
        // A copy of just these bytes: a view would take the whole file's buffer into the store.
        var piece = F.bytes(bytes).slice(at, Math.min(to, at + F.PIECE));
        store.put({ bytes: piece, sum: F.sum(piece) }, [path, id, n++]);
      }
      return n;
    },
  },

  // The saved game's lasting copies. The data folder is a memory file system copied to IndexedDB
  // after every change; that copy runs in the background, and a page unloaded, crashed or killed
  // in the meantime never finishes it. So every change of the saved game is also copied at once to
  // localStorage, as {"seq": N, "text": file or null}. N counts the changes of the saved game
  // (IndexedDB keeps it beside the file, in gamedata.seq, written in the same transaction), so of
  // the two copies a start takes the newer, and a copy is only ever replaced by a newer one;
  // neither is deleted to make way for the other. A copy that is not of this form is left out, never
  // taken for "no saved game". Only the tab holding the page's writer lock writes; the others read
  // what is stored and keep their changes in memory. A store that fails is reported once
  // (onProblem) and play goes on with the other one.
  $GrainlineSaves__deps: ['$GrainlineHost', '$GrainlineFolder', '$FS', '$IDBFS'],
  $GrainlineSaves__postset: "Module['grainlineSaves'] = GrainlineSaves;",
  $GrainlineSaves: {
    DIR: '/data',
    SAVE: '/data/gamedata.json',
    SEQUENCE: '/data/gamedata.seq',
    COPY: 'grainline-save:gamedata.json',
    OLD_COPY: 'grainline-pending:gamedata.json',  // an earlier page's copy, left at its exit: no number
    opened: false,
    writer: true,
    seq: 0,
    text: null,          // the saved game as last copied; null for none
    idb: 'unopened',     // 'ok', 'missing' (the browser has none) or 'failing' (it refused a read or a copy)
    idbWritable: false,  // false after a failed read at the start: a copy would delete what could not be read
    local: 'ok',         // 'ok', 'missing' or 'failing'
    problems: [],        // {kind, text}, each kind once a visit
    onProblem: null,     // set by the page: shows a problem to the player
    flushing: false,
    flushAgain: false,
    settled: [],         // callbacks waiting for the copies to IndexedDB in flight

    report: function(kind, text) {
      var S = GrainlineSaves;
      if (S.problems.some(function(p) { return p.kind === kind; })) return;
      var p = { kind: kind, text: text };
      S.problems.push(p);
      console.warn('Grainline: ' + text);
      if (S.onProblem && S.writer) S.onProblem(p);  // a tab that writes nothing has nothing to lose
    },
    reportLost: function() {
      var S = GrainlineSaves;
      if (S.writer && S.idb !== 'ok' && S.local !== 'ok')
        S.report('nothing-kept', 'This browser keeps nothing for the game: your game will be lost when this page closes.');
    },
    // The number of the save after one numbered `seq`: one more, or the time in milliseconds when that
    // is larger, so that a save still outnumbers those before it when IndexedDB could not be read
    // and the last number is not known.
    next: function(seq) { return Math.max(seq + 1, Date.now()); },
    why: function(e) { return String(e && e.name ? e.name + (e.message ? ': ' + e.message : '') : e); },

    readText: function(path) {
      try {
        return FS.analyzePath(path).exists ? FS.readFile(path, { encoding: 'utf8' }) : null;
      } catch (e) {
        return null;
      }
    },
    readStored: function() {
      var S = GrainlineSaves;
      var n = Number(S.readText(S.SEQUENCE));
      return { seq: Number.isSafeInteger(n) && n >= 0 ? n : 0, text: S.readText(S.SAVE) };
    },
    // A copy in localStorage, or null when there is none or it is not one (reported, left alone).
    readCopy: function(key, numbered) {
      var raw = null;
      try {
        raw = localStorage.getItem(key);
      } catch (e) {
        return null;
      }
      if (raw === null) return null;
      var copy = null;
      try {
        copy = JSON.parse(raw);
      } catch (e) {}
      var textOk = copy && typeof copy === 'object' && (typeof copy.text === 'string' || copy.text === null);
      var seqOk = !numbered || (copy && Number.isSafeInteger(copy.seq) && copy.seq >= 0);
      if (!textOk || !seqOk) {
        console.warn('Grainline: the copy of the saved game in localStorage (' + key + ') is damaged; it is not used');
        return null;
      }
      return { seq: numbered ? copy.seq : 0, text: copy.text };
    },
    // Puts `save` in the folder in memory (the lasting copies are the caller's).
    place: function(save) {
      var S = GrainlineSaves;
      if (save.text === null) {
        if (FS.analyzePath(S.SAVE).exists) FS.unlink(S.SAVE);
      } else {
        FS.writeFile(S.SAVE, save.text);
      }
      FS.writeFile(S.SEQUENCE, String(save.seq));
    },
    writeCopy: function() {
      var S = GrainlineSaves;
      if (!S.writer) return;
      try {
        localStorage.setItem(S.COPY, JSON.stringify({ seq: S.seq, text: S.text }));
        S.local = 'ok';
      } catch (e) {
        if (S.local === 'ok') S.local = 'failing';
        S.report('local', S.local === 'missing' ? 'This browser has no local storage for the game.'
                                                : 'The browser\'s local storage refused the copy of your game (' + S.why(e) + ').');
        S.reportLost();
      }
    },

    // Mounts the data folder and puts the newest saved game in it; `writer` says whether this tab
    // may write. Calls `done` once the game can start.
    open: function(writer, done) {
      var S = GrainlineSaves;
      S.writer = writer;
      if (!writer) GrainlineHost.keepInMemory();
      try {
        if (typeof localStorage === 'undefined' || !localStorage) S.local = 'missing';
      } catch (e) {
        S.local = 'missing';
      }
      FS.mkdir(S.DIR);
      var idb = null;
      try {
        idb = typeof indexedDB !== 'undefined' ? indexedDB : null;
      } catch (e) {}
      if (!idb) {
        S.idb = 'missing';
        S.report('idb', 'This browser has no IndexedDB: your game is kept in its local storage instead.');
        S.restore();
        return done();
      }
      FS.mount(IDBFS, {}, S.DIR);
      GrainlineFolder.load(S.DIR, function(err) {
        if (err) {
          S.idb = 'failing';
          S.report('idb', 'The browser could not read the game\'s storage (IndexedDB: ' + S.why(err) +
                          '): your game is kept in its local storage instead.');
          // What a failed read left in the folder is not known to be whole.
          FS.readdir(S.DIR).forEach(function(name) {
            if (name === '.' || name === '..') return;
            try { FS.unlink(S.DIR + '/' + name); } catch (e) {}
          });
        } else {
          S.idb = 'ok';
          S.idbWritable = true;
        }
        S.restore();
        done();
      });
    },
    restore: function() {
      var S = GrainlineSaves;
      var stored = S.idb === 'ok' ? S.readStored() : null;
      var copy = S.readCopy(S.COPY, true);
      var old = S.readCopy(S.OLD_COPY, false);
      var best = stored || { seq: 0, text: null };
      var fromCopy = false;
      if (copy && (!stored || copy.seq > stored.seq)) {
        best = copy;
        fromCopy = true;
      } else if (!copy && old && (!stored || stored.seq === 0)) {
        // The earlier page always preferred its exit copy to IndexedDB, which it numbered nothing.
        best = { seq: S.next(0), text: old.text };
        fromCopy = true;
      }
      if (fromCopy) S.place(best);
      S.seq = best.seq;
      S.text = best.text;
      S.opened = true;
      if (!S.writer) return;
      // Both stores end up holding this save; the earlier page's copy has served once it is in the new one.
      if (!copy || copy.seq !== S.seq) S.writeCopy();
      if (old && S.local === 'ok') {
        try { localStorage.removeItem(S.OLD_COPY); } catch (e) {}
      }
      S.reportLost();
      // A recording stored whole by an earlier page (or damaged) is written in pieces at once.
      if (fromCopy || GrainlineFolder.due) S.flush();
    },

    // The data folder changed (the game wrote or deleted a file): a new copy of a changed saved game
    // at once, then what changed in the folder to IndexedDB.
    changed: function() {
      var S = GrainlineSaves;
      if (!S.opened || !S.writer) return;
      var text = S.readText(S.SAVE);
      if (text !== S.text) {
        S.seq = S.next(S.seq);
        S.text = text;
        FS.writeFile(S.SEQUENCE, String(S.seq));
        S.writeCopy();
      }
      S.flush();
    },
    // Asked for only by the writer; one asked for before letGo still runs.
    flush: function() {
      var S = GrainlineSaves;
      if (!S.idbWritable) return;
      if (S.flushing) { S.flushAgain = true; return; }
      S.flushing = true;
      GrainlineFolder.save(S.DIR, function(err) {
        S.flushing = false;
        GrainlineHost.storageError = err ? S.why(err) : null;
        if (err) {
          S.idb = 'failing';
          S.report('idb', 'The browser\'s storage (IndexedDB) refused your game (' + S.why(err) +
                          '): it is kept in its local storage instead.');
          S.reportLost();
        } else {
          S.idb = 'ok';
        }
        if (S.flushAgain) {
          S.flushAgain = false;
          S.flush();
          return;
        }
        var waiting = S.settled;
        S.settled = [];
        waiting.forEach(function(f) { f(); });
      });
    },
    // Stops writing (another tab takes over) once the copies in flight have landed; calls `done` then.
    letGo: function(done) {
      var S = GrainlineSaves;
      S.writer = false;
      GrainlineHost.keepInMemory();
      if (S.flushing) S.settled.push(done);
      else done();
    },
    state: function() {
      var S = GrainlineSaves;
      return { writer: S.writer, seq: S.seq, idb: S.idb, local: S.local, copying: S.flushing,
               problems: S.problems.map(function(p) { return p.kind; }) };
    },
  },

  grainline_storage_flush__deps: ['$GrainlineSaves'],
  grainline_storage_flush: function() {
    GrainlineSaves.changed();
  },
  grainline_storage_error__deps: ['$GrainlineHost'],
  grainline_storage_error: function() {
    return GrainlineHost.storageError ? GrainlineHost.text(GrainlineHost.storageError) : 0;
  },

  grainline_prefs_count__deps: ['$GrainlineHost'],
  grainline_prefs_count: function() {
    GrainlineHost.listed = GrainlineHost.keys();
    return GrainlineHost.listed.length;
  },
  grainline_prefs_key__deps: ['$GrainlineHost'],
  grainline_prefs_key: function(i) { return GrainlineHost.text(GrainlineHost.listed[i]); },
  grainline_prefs_value__deps: ['$GrainlineHost'],
  grainline_prefs_value: function(i) {
    var k = GrainlineHost.listed[i];
    var s = GrainlineHost.storage();
    var v = s ? s.getItem(GrainlineHost.prefix + k) : GrainlineHost.memory[k];
    return GrainlineHost.text(v === null || v === undefined ? '' : v);
  },
  grainline_prefs_put__deps: ['$GrainlineHost'],
  grainline_prefs_put: function(key, value) {
    var k = UTF8ToString(key), v = UTF8ToString(value);
    var s = GrainlineHost.storage();
    if (!s) { GrainlineHost.memory[k] = v; return 0; }
    try { s.setItem(GrainlineHost.prefix + k, v); return 0; }
    catch (e) { return GrainlineHost.text(String(e && e.name ? e.name + ': ' + e.message : e)); }
  },
  grainline_prefs_remove__deps: ['$GrainlineHost'],
  grainline_prefs_remove: function(key) {
    var k = UTF8ToString(key);
    var s = GrainlineHost.storage();
    if (!s) { delete GrainlineHost.memory[k]; return 0; }
    try { s.removeItem(GrainlineHost.prefix + k); return 0; }
    catch (e) { return GrainlineHost.text(String(e && e.name ? e.name + ': ' + e.message : e)); }
  },

  // Web Audio. The context is made at the first sound and resumed by the page at the first gesture
  // (GrainlineHost.resumeAudio); until then voices are started into a suspended context, unheard.
  $GrainlineAudio: {
    context: null,
    master: null,
    listener: 1,
    buffers: {},
    voices: {},
    started: 0,
    ensure: function() {
      if (GrainlineAudio.context) return GrainlineAudio.context;
      var Ctor = typeof AudioContext !== 'undefined' ? AudioContext : (typeof webkitAudioContext !== 'undefined' ? webkitAudioContext : null);
      if (!Ctor) return null;
      try {
        GrainlineAudio.context = new Ctor();
      } catch (e) {
        return null;
      }
      GrainlineAudio.master = GrainlineAudio.context.createGain();
      GrainlineAudio.master.gain.value = GrainlineAudio.listener;
      GrainlineAudio.master.connect(GrainlineAudio.context.destination);
      return GrainlineAudio.context;
    },
  },
  grainline_audio_clip__deps: ['$GrainlineAudio'],
  grainline_audio_clip: function(id, samples, count, rate) {
    var ctx = GrainlineAudio.ensure();
    if (!ctx || count <= 0) return;
    var buffer = ctx.createBuffer(1, count, rate);
    buffer.getChannelData(0).set(HEAPF32.subarray(samples >> 2, (samples >> 2) + count));
    GrainlineAudio.buffers[id] = buffer;
  },
  grainline_audio_start__deps: ['$GrainlineAudio'],
  grainline_audio_start: function(playId, clipId, pitch, volume) {
    var ctx = GrainlineAudio.ensure();
    var buffer = GrainlineAudio.buffers[clipId];
    if (!ctx || !buffer) return;
    var node = ctx.createBufferSource();
    node.buffer = buffer;
    node.playbackRate.value = Math.abs(pitch) > 0.01 ? Math.abs(pitch) : 0.01;
    var gain = ctx.createGain();
    gain.gain.value = volume > 0 ? volume : 0;
    node.connect(gain);
    gain.connect(GrainlineAudio.master);
    node.onended = function() {
      if (GrainlineAudio.voices[playId] === node) delete GrainlineAudio.voices[playId];
      gain.disconnect();
    };
    GrainlineAudio.voices[playId] = node;
    GrainlineAudio.started++;
    node.start();
  },
  grainline_audio_stop__deps: ['$GrainlineAudio'],
  grainline_audio_stop: function(playId) {
    var node = GrainlineAudio.voices[playId];
    if (!node) return;
    delete GrainlineAudio.voices[playId];
    try { node.stop(); } catch (e) {}
  },
  grainline_audio_listener__deps: ['$GrainlineAudio'],
  grainline_audio_listener: function(volume) {
    GrainlineAudio.listener = volume;
    if (GrainlineAudio.master) GrainlineAudio.master.gain.value = volume;
  },
  // For the page: resume at a gesture or on coming back into view (iOS leaves the context
  // "interrupted" after a call or a hidden page), and what has been played (for its tests).
  grainline_audio_resume__deps: ['$GrainlineAudio'],
  grainline_audio_resume: function() {
    var ctx = GrainlineAudio.ensure();
    if (ctx && (ctx.state === 'suspended' || ctx.state === 'interrupted')) ctx.resume().catch(function() {});
  },
  grainline_audio_state__deps: ['$GrainlineAudio', '$GrainlineHost'],
  grainline_audio_state: function() {
    var ctx = GrainlineAudio.context;
    var state = ctx ? ctx.state : 'none';
    return GrainlineHost.text(JSON.stringify({ state: state, started: GrainlineAudio.started,
                                               playing: Object.keys(GrainlineAudio.voices).length }));
  },

  grainline_vibrate: function(ms) {
    try {
      if (typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function') navigator.vibrate(ms);
    } catch (e) {}
  },

  grainline_prefers_reduced_motion: function() {
    try {
      return typeof matchMedia === 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches ? 1 : 0;
    } catch (e) {
      return 0;
    }
  },

  grainline_online: function() {
    return (typeof navigator === 'undefined' || navigator.onLine === undefined || navigator.onLine) ? 1 : 0;
  },
});
