// Runs the web toolchain's own checks (web_units.cpp, built into build-web/ as web_units.js) under node.
'use strict';
const { it } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const fs = require('node:fs');
const { spawnSync } = require('node:child_process');

const program = path.join(__dirname, '..', '..', 'build-web', 'web_units.js');

it('the web build\'s libc++ gap fillers, vibration patterns and key codes', () => {
  assert.ok(fs.existsSync(program), `${program} is missing: run ./dev web build`);
  const run = spawnSync(process.execPath, [program], { encoding: 'utf8' });
  assert.equal(run.status, 0, run.stdout + run.stderr);
  assert.match(run.stdout, /^\d+ passed, 0 failed$/m);
});
