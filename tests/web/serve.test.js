// The static server against hostile requests: it answers each with an error of its own and keeps
// serving, and never serves a file outside its folder, through a link or otherwise.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const http = require('http');
const net = require('net');
const { serve } = require('../../web/serve.js');

function get(port, urlPath) {
  return new Promise((resolve, reject) => {
    const req = http.get({ host: '127.0.0.1', port, path: urlPath }, (res) => {
      let body = '';
      res.on('data', (d) => (body += d));
      res.on('end', () => resolve({ status: res.statusCode, body }));
    });
    req.on('error', reject);
  });
}

// Bytes Node's own client will not send (a raw NUL, no HTTP version).
function raw(port, text) {
  return new Promise((resolve) => {
    const socket = net.connect(port, '127.0.0.1', () => socket.end(text));
    let answer = '';
    socket.on('data', (d) => (answer += d));
    socket.on('close', () => resolve(answer));
    socket.on('error', () => resolve(answer));
  });
}

test('hostile requests get an error each and the server goes on; links out of the site are not followed', async () => {
  const top = fs.mkdtempSync(path.join(os.tmpdir(), 'serve-'));
  const site = path.join(top, 'site');
  fs.mkdirSync(site);
  fs.writeFileSync(path.join(site, 'index.html'), '<p>page</p>');
  fs.writeFileSync(path.join(top, 'secret.txt'), 'SECRET');
  fs.symlinkSync(path.join(top, 'secret.txt'), path.join(site, 'secret.png'));
  fs.symlinkSync(top, path.join(site, 'up'));
  fs.symlinkSync('index.html', path.join(site, 'home.html'));  // a link that stays inside is fine
  const server = await serve({ root: site, host: '127.0.0.1', port: 0 });
  const { port } = server.address();
  try {
    const cases = [
      ['/%00', 400],
      ['/index.html%00.png', 400],
      ['/%E0%A4%A', 400],
      ['/secret.png', 403],
      ['/up/secret.txt', 403],
      ['/../secret.txt', 404],  // the URL's own dots resolve to /secret.txt inside the site
      ['/%2e%2e/secret.txt', 404],
      ['/missing.js', 404],
      ['/home.html', 200],
    ];
    for (const [urlPath, status] of cases) {
      const answer = await get(port, urlPath);
      assert.strictEqual(answer.status, status, urlPath);
      assert.ok(!answer.body.includes('SECRET'), urlPath);
    }
    await raw(port, 'GET /\0 HTTP/1.1\r\nHost: x\r\n\r\n');
    await raw(port, 'GARBAGE\r\n\r\n');
    const after = await get(port, '/');
    assert.strictEqual(after.status, 200);
    assert.strictEqual(after.body, '<p>page</p>');
  } finally {
    await new Promise((resolve) => server.close(resolve));
    fs.rmSync(top, { recursive: true, force: true });
  }
});
