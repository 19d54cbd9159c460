#!/usr/bin/env node
// A small static server for the web build: serves one folder (build-web/site) over plain HTTP, on
// 127.0.0.1 unless told otherwise. Usage: node web/serve.js [--root DIR] [--host ADDR] [--port N]
// (port 0 picks a free one). It prints "serving http://HOST:PORT/" once it listens. Only GET and HEAD,
// only files inside the root; nothing is cached by the browser, so a rebuild shows at the next reload
// (the service worker's offline copy takes it at the next launch). Compressed copies go out when accepted.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.png': 'image/png',
  '.css': 'text/css; charset=utf-8',
  '.ico': 'image/x-icon',
  '.webmanifest': 'application/manifest+json',
};

// The build keeps brotli (.br) and gzip (.gz) copies of the large files: the best one the browser accepts
// goes out in the file's place, if it too lies inside the site (`contained`). Answers `{ file, encoding, size }`
// (encoding null: the file itself, of `size` bytes).
const ENCODINGS = [['br', '.br'], ['gzip', '.gz']];
function pickEncoded(file, size, acceptEncoding, contained) {
  const accepted = new Set(String(acceptEncoding || '').split(',').map((e) => e.split(';')[0].trim().toLowerCase())
    .filter((e) => e));
  for (const [name, suffix] of ENCODINGS) {
    if (!accepted.has(name)) continue;
    try {
      const copy = fs.realpathSync(file + suffix);
      const st = fs.statSync(copy);
      if (contained(copy) && st.isFile()) return { file: copy, encoding: name, size: st.size };
    } catch {
      // no such copy
    }
  }
  return { file, encoding: null, size };
}

// The response headers for `file` (the one asked for) sent as `sent` (itself or a compressed copy).
function fileHeaders(file, sent) {
  const headers = {
    'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
    'Content-Length': sent.size,
    'Cache-Control': 'no-cache',
    Vary: 'Accept-Encoding',
  };
  if (sent.encoding) headers['Content-Encoding'] = sent.encoding;
  return headers;
}

function parseArgs(argv) {
  const o = { root: path.join(__dirname, '..', 'build-web', 'site'), host: '127.0.0.1', port: 8080 };
  for (let i = 0; i < argv.length; i += 2) {
    const [name, value] = [argv[i], argv[i + 1]];
    if (value === undefined) throw new Error(`${name} needs a value`);
    if (name === '--root') o.root = path.resolve(value);
    else if (name === '--host') o.host = value;
    else if (name === '--port') {
      o.port = Number(value);
      if (!Number.isInteger(o.port) || o.port < 0 || o.port > 65535) throw new Error(`bad port '${value}'`);
    } else throw new Error(`unknown option '${name}'`);
  }
  return o;
}

function serve(options) {
  const root = fs.realpathSync(options.root);
  const inside = (file) => file === root || file.startsWith(root + path.sep);
  const handle = (req, res) => {
    const send = (status, text) => {
      if (res.headersSent) return res.destroy();
      res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', 'Cache-Control': 'no-store' });
      res.end(req.method === 'HEAD' ? undefined : text + '\n');
    };
    if (req.method !== 'GET' && req.method !== 'HEAD') return send(405, 'only GET and HEAD');
    let pathname;
    try {
      pathname = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    } catch {
      return send(400, 'bad path');
    }
    // A NUL byte makes the file system calls throw: no file has one in its name.
    if (pathname.includes('\0')) return send(400, 'bad path');
    if (pathname.endsWith('/')) pathname += 'index.html';
    const file = path.join(root, path.normalize(pathname));
    if (!inside(file)) return send(403, 'outside the site');
    // Contained by the real path: a link inside the site that leads out of it is not served.
    fs.realpath(file, (err, real) => {
      if (err) return send(404, 'not found');
      if (!inside(real)) return send(403, 'outside the site');
      fs.stat(real, (statErr, st) => {
        if (statErr || !st.isFile()) return send(404, 'not found');
        const sent = pickEncoded(real, st.size, req.headers['accept-encoding'], inside);
        res.writeHead(200, fileHeaders(file, sent));
        if (req.method === 'HEAD') return res.end();
        fs.createReadStream(sent.file).on('error', () => res.destroy()).pipe(res);
      });
    });
  };
  // No request, however odd, may end the server: each one's faults stay with it.
  const server = http.createServer((req, res) => {
    try {
      handle(req, res);
    } catch (e) {
      try {
        if (!res.headersSent) res.writeHead(500, { 'Content-Type': 'text/plain; charset=utf-8' });
        res.end('server error\n');
      } catch {
        res.destroy();
      }
    }
  });
  server.on('clientError', (err, socket) => socket.destroy());
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(options.port, options.host, () => resolve(server));
  });
}

module.exports = { serve };

if (require.main === module) {
  let options;
  try {
    options = parseArgs(process.argv.slice(2));
    if (!fs.existsSync(path.join(options.root, 'index.html'))) throw new Error(`no index.html in ${options.root}: build it first (./dev web)`);
  } catch (e) {
    console.error(`serve.js: ${e.message}`);
    process.exit(2);
  }
  serve(options).then((server) => {
    const { address, port } = server.address();
    const host = address.includes(':') ? `[${address}]` : address;
    console.log(`serving http://${host}:${port}/ from ${options.root}`);
  }, (e) => {
    console.error(`serve.js: cannot listen on ${options.host}:${options.port}: ${e.message}`);
    process.exit(1);
  });
}
