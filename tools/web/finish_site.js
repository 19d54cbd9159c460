#!/usr/bin/env node
// The web build's last step over build-web/site: the page from its template (with the program's size for
// the loading bar), the app icons drawn by the game's own renderer in headless Chromium, brotli and gzip
// copies of the large files for the server to send, and the service worker with the build's hash and the
// SHA-256 of every file it keeps. Usage: node tools/web/finish_site.js SITE_DIR TEMPLATE_DIR STAMP
// [--no-icons] (keeps the icons there: the browser tests' rebuilt copy of a site).
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const crypto = require('node:crypto');

const [site, templates, stamp, flag] = process.argv.slice(2);
const ROOT = path.resolve(__dirname, '..', '..');
// Sizes a launcher asks for; the maskable one keeps its picture inside the central circle.
const ICONS = [
  { file: 'icons/icon-192.png', size: 192, maskable: false },
  { file: 'icons/icon-512.png', size: 512, maskable: false },
  { file: 'icons/icon-maskable-512.png', size: 512, maskable: true },
];
const COMPRESSED = /\.(wasm|js|html|json|webmanifest)$/;  // worth sending compressed
const NOT_KEPT = new Set(['sw.js', 'tuning.json']);  // the worker itself; the tuning comes from the network

function die(message) {
  console.error(`finish_site: ${message}`);
  process.exit(1);
}

async function renderIcons() {
  let chromium;
  try {
    ({ chromium } = require(path.join(ROOT, 'tests', 'web', 'node_modules', 'playwright-core')));
  } catch {
    die('the app icons are drawn in Chromium through playwright-core: run ./dev web install');
  }
  const { serve } = require(path.join(ROOT, 'web', 'serve.js'));
  const server = await serve({ root: site, host: '127.0.0.1', port: 0 });
  const browser = await chromium.launch({
    executablePath: process.env.TWINCHOP_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox', '--mute-audio'],
  });
  try {
    fs.mkdirSync(path.join(site, 'icons'), { recursive: true });
    await Promise.all(ICONS.map(async (icon) => {
      const page = await browser.newPage({ viewport: { width: icon.size, height: icon.size } });
      const errors = [];
      page.on('pageerror', (e) => errors.push(e.message));
      page.on('console', (m) => { if (m.type() === 'error' || m.type() === 'warning') errors.push(m.text()); });
      await page.goto(`http://127.0.0.1:${server.address().port}/?icon=${icon.size}${icon.maskable ? '&maskable=1' : ''}`);
      const png = await page.waitForFunction(() => window.twinchopAppIcon || window.twinchopFailed, null, { timeout: 60000 })
        .then((h) => h.jsonValue());
      if (typeof png !== 'string' || !png.startsWith('iVBOR')) die(`${icon.file} was not drawn: ${png} ${errors.join(' | ')}`);
      fs.writeFileSync(path.join(site, icon.file), Buffer.from(png, 'base64'));
      await page.close();
    }));
  } finally {
    await browser.close();
    await new Promise((r) => server.close(r));
  }
}

function walk(dir, prefix = '') {
  const out = [];
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const name = prefix + e.name;
    if (e.isDirectory()) out.push(...walk(path.join(dir, e.name), name + '/'));
    else out.push(name);
  }
  return out.sort();
}

(async () => {
  if (!site || !templates || !stamp) die('usage: finish_site.js SITE_DIR TEMPLATE_DIR STAMP');
  const wasm = path.join(site, 'twinchop.wasm');
  if (!fs.existsSync(wasm)) die(`no twinchop.wasm in ${site}`);
  const html = fs.readFileSync(path.join(templates, 'index.html'), 'utf8');
  if (!html.includes('@WASM_BYTES@')) die('index.html has no @WASM_BYTES@ for the loading bar');
  fs.writeFileSync(path.join(site, 'index.html'), html.replace('@WASM_BYTES@', String(fs.statSync(wasm).size)));

  if (flag !== '--no-icons') await renderIcons();

  const files = walk(site).filter((f) => !/\.(br|gz)$/.test(f));
  for (const f of files) {
    if (!COMPRESSED.test(f) || f === 'sw.js') continue;  // the worker is written below, afresh
    const bytes = fs.readFileSync(path.join(site, f));
    if (bytes.length < 1024) continue;
    fs.writeFileSync(path.join(site, f + '.br'), zlib.brotliCompressSync(bytes, {
      params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
    }));
    fs.writeFileSync(path.join(site, f + '.gz'), zlib.gzipSync(bytes, { level: 9 }));
  }
  // Compressed copies of files that are gone or now too small would be sent in their place: drop them.
  for (const f of walk(site).filter((n) => /\.(br|gz)$/.test(n))) {
    const original = f.replace(/\.(br|gz)$/, '');
    if (!files.includes(original) || fs.statSync(path.join(site, original)).size < 1024) fs.rmSync(path.join(site, f));
  }

  const kept = {};
  const whole = crypto.createHash('sha256');
  for (const f of files.filter((n) => !NOT_KEPT.has(n))) {
    kept[f] = crypto.createHash('sha256').update(fs.readFileSync(path.join(site, f))).digest('hex');
    whole.update(f + ' ' + kept[f] + '\n');
  }
  const build = whole.digest('hex').slice(0, 16);
  const worker = fs.readFileSync(path.join(templates, '..', 'service_worker.js'), 'utf8');
  fs.writeFileSync(path.join(site, 'sw.js'),
    `const BUILD = ${JSON.stringify(build)};\nconst FILES = ${JSON.stringify(kept, null, 1)};\n${worker}`);
  fs.writeFileSync(stamp, build + '\n');
  console.log(`site ${build}: ${Object.keys(kept).length} files kept offline`);
})().catch((e) => die(e.stack || String(e)));
