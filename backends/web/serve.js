#!/usr/bin/env node
// Serves a built site on 127.0.0.1 (never another address) and prints its address.
//   node serve.js SITE_DIR [PORT]     PORT 0 (the default) takes any free port
// Only files inside SITE_DIR are served; anything else is "404 not found". A file with a brotli or
// gzip copy beside it (NAME.br, NAME.gz, made by site.js) goes out compressed to a browser that
// accepts that encoding (brotli first: it is the smaller). Every
// answer carries an ETag, and a request whose If-None-Match names it is answered "304 not
// modified" with no body; with "Cache-Control: no-cache" the browser asks each time and a file
// that has not changed costs a few hundred bytes.
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const path = require('path');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.json': 'application/json', '.jsonl': 'text/plain; charset=utf-8',
  '.webmanifest': 'application/manifest+json', '.svg': 'image/svg+xml', '.png': 'image/png',
};

const etagOf = (data) => '"' + crypto.createHash('sha256').update(data).digest('base64url').substring(0, 22) + '"';
const named = (header, etag) => (header || '').split(',').some((t) => t.trim().replace(/^W\//, '') === etag);

// `options`: cacheControl (the header sent, "no-cache" unless given), compress (false sends every
// file as it is). The server's `traffic` counts what went out: `wire`, the bytes written to its
// connections (headers included), and `files`, the sizes of the files answered in full as stored.
function serve(siteDir, port, options = {}) {
  const root = fs.realpathSync(path.resolve(siteDir));
  const cacheControl = options.cacheControl || 'no-cache';
  const compress = options.compress !== false;
  const sockets = new Set();
  let closedBytes = 0;
  const server = http.createServer((req, res) => {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    } catch (e) {
      res.writeHead(400).end('bad request');
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.resolve(root, '.' + name);
    if (file !== root && !file.startsWith(root + path.sep)) {
      res.writeHead(404).end('not found');
      return;
    }
    fs.readFile(file, (err, data) => {
      if (err) {
        res.writeHead(404).end('not found');
        return;
      }
      const headers = { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                        'Cache-Control': cacheControl, 'Vary': 'Accept-Encoding' };
      // A compressed copy older than its file is not of it (the file was changed after the build).
      const copyOf = (suffix) => {
        try {
          return fs.statSync(file + suffix).mtimeMs >= fs.statSync(file).mtimeMs ? fs.readFileSync(file + suffix) : null;
        } catch (e) {
          return null;
        }
      };
      const accepted = req.headers['accept-encoding'] || '';
      let encoding = null;
      let body = data;
      if (compress && !/\.(gz|br)$/.test(file)) {
        for (const [name, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
          const copy = new RegExp('\\b' + name + '\\b').test(accepted) ? copyOf(suffix) : null;
          if (copy) { encoding = name; body = copy; break; }
        }
      }
      // The copies differ in bytes, so each has its own tag.
      headers.ETag = encoding ? etagOf(data).replace(/"$/, '-' + encoding + '"') : etagOf(data);
      if (encoding) headers['Content-Encoding'] = encoding;
      if (named(req.headers['if-none-match'], headers.ETag)) {
        delete headers['Content-Type'];
        res.writeHead(304, headers).end();
        return;
      }
      headers['Content-Length'] = body.length;
      server.traffic.files += data.length;
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
    });
  });
  server.traffic = { files: 0 };
  Object.defineProperty(server.traffic, 'wire', {
    enumerable: true, get: () => closedBytes + [...sockets].reduce((sum, s) => sum + s.bytesWritten, 0) });
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => { closedBytes += socket.bytesWritten; sockets.delete(socket); });
  });
  return new Promise((resolve) => server.listen(port || 0, '127.0.0.1', () => resolve(server)));
}

module.exports = { serve };

if (require.main === module) {
  const [siteDir, port] = process.argv.slice(2);
  if (!siteDir) {
    console.error('usage: serve.js SITE_DIR [PORT]');
    process.exit(2);
  }
  serve(siteDir, Number(port || 0)).then((server) => {
    console.log('Grainline is served at http://127.0.0.1:' + server.address().port + '/ (Ctrl+C stops it)');
  });
}
