#!/usr/bin/env node
// Finishes a built site: writes sizes.json (the sizes of the downloads the loading card follows),
// names the service worker's cache after every file it keeps, writes the worker, and stores a
// brotli and a gzip copy beside each file worth compressing (serve.js sends those).
//   node site.js SITE_DIR      SITE_DIR holds the module and the page's files (tools/web.sh copies them)
// Run again after any file of the site changes: a changed file gives a new worker, which is how an
// installed copy of the game learns that there is a new version.
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

// What the worker keeps for offline play; './' is index.html under its other name. MADE are those
// this script writes itself.
const KEPT = ['index.html', 'page.js', 'painter.js', 'grainline.js', 'grainline.wasm', 'grainline.data',
              'manifest.webmanifest', 'icon.svg', 'icon-maskable.svg', 'icon-180.png', 'icon-192.png', 'icon-512.png',
              'icon-maskable-512.png', 'sizes.json'];
const MADE = ['sizes.json'];
const FOLLOWED = ['grainline.wasm', 'grainline.data'];
const COMPRESSED = /\.(html|js|wasm|data|webmanifest|svg|json)$/;

// The version: a hash over each kept file's name and content, so a change to any of them is a new one.
function stamp(siteDir) {
  const all = crypto.createHash('sha256');
  for (const name of KEPT) {
    all.update(name + '\0');
    all.update(crypto.createHash('sha256').update(fs.readFileSync(path.join(siteDir, name))).digest());
  }
  return all.digest('hex').substring(0, 16);
}

function finishSite(siteDir) {
  const sizes = Object.fromEntries(FOLLOWED.map((n) => [n, fs.statSync(path.join(siteDir, n)).size]));
  fs.writeFileSync(path.join(siteDir, 'sizes.json'), JSON.stringify(sizes) + '\n');
  const version = stamp(siteDir);
  const template = fs.readFileSync(path.join(__dirname, 'site', 'sw.js'), 'utf8');
  fs.writeFileSync(path.join(siteDir, 'sw.js'),
                   template.replace('@BUILD@', version).replace("'@FILES@'", KEPT.map((n) => "'" + n + "'").join(', ')));
  for (const name of fs.readdirSync(siteDir)) {
    const file = path.join(siteDir, name);
    if (!COMPRESSED.test(name) || !fs.statSync(file).isFile()) continue;
    const data = fs.readFileSync(file);
    fs.writeFileSync(file + '.gz', zlib.gzipSync(data, { level: 9 }));
    fs.writeFileSync(file + '.br', zlib.brotliCompressSync(data, { params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length } }));
  }
  return version;
}

module.exports = { KEPT, MADE, stamp, finishSite };

if (require.main === module) {
  const [siteDir] = process.argv.slice(2);
  if (!siteDir) {
    console.error('usage: site.js SITE_DIR');
    process.exit(2);
  }
  console.log('site version ' + finishSite(siteDir));
}
