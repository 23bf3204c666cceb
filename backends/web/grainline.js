// The page's side of the browser backend (see WebHost.h). Linked into the module with --js-library.
mergeInto(LibraryManager.library, {
  $GrainlineHost: {
    prefix: 'grainline:',
    memory: null,          // entries kept here when localStorage cannot be used
    flushing: false,
    flushAgain: false,
    storageError: null,
    storage: function() {
      if (GrainlineHost.memory) return null;
      try {
        if (typeof localStorage !== 'undefined' && localStorage) return localStorage;
      } catch (e) {}
      GrainlineHost.memory = {};
      return null;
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

  grainline_storage_flush__deps: ['$GrainlineHost', '$FS'],
  grainline_storage_flush: function() {
    if (typeof IDBFS === 'undefined' || typeof indexedDB === 'undefined') return;  // nothing lasting to copy to
    if (GrainlineHost.flushing) { GrainlineHost.flushAgain = true; return; }
    GrainlineHost.flushing = true;
    FS.syncfs(false, function(err) {
      GrainlineHost.flushing = false;
      GrainlineHost.storageError = err ? String(err.message || err.code || err) : null;
      if (GrainlineHost.flushAgain) { GrainlineHost.flushAgain = false; _grainline_storage_flush(); }
    });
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
  // For the page: resume at a gesture, and what has been played (for its tests).
  grainline_audio_resume__deps: ['$GrainlineAudio'],
  grainline_audio_resume: function() {
    var ctx = GrainlineAudio.ensure();
    if (ctx && ctx.state === 'suspended') ctx.resume();
  },
  grainline_audio_state__deps: ['$GrainlineAudio', '$GrainlineHost'],
  grainline_audio_state: function() {
    var ctx = GrainlineAudio.context;
    var state = ctx ? ctx.state : 'none';
    return GrainlineHost.text(JSON.stringify({ state: state, started: GrainlineAudio.started,
                                               playing: Object.keys(GrainlineAudio.voices).length }));
  },

  grainline_online: function() {
    return (typeof navigator === 'undefined' || navigator.onLine === undefined || navigator.onLine) ? 1 : 0;
  },
});
