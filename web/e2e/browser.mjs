// What the browser tests and the start-up figures share: the site served on a free port of 127.0.0.1, and
// Debian's Chromium with a landscape phone's screen and touch, each launch on a profile folder of its own.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));

export const kPhone = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

export async function serve(site) {
  const server = spawn('python3', [join(here, '..', 'serve.py'), site, '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    server.once('exit', (code) => reject(new Error('the server stopped at once (' + code + ')')));
    server.stdout.on('data', (chunk) => {
      const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(String(chunk));
      if (m) resolve(m[0]);
    });
  });
  let exited = false;
  server.once('exit', () => { exited = true; });
  const stop = () => new Promise((resolve) => {
    if (exited) return resolve();
    server.once('exit', resolve);
    server.kill();
  });
  return { url, stop };
}

export function profileFolder() {
  const dir = mkdtempSync(join(tmpdir(), 'slowshot-chromium-'));
  return { dir, remove: () => rmSync(dir, { recursive: true, force: true }) };
}

/// A Chromium on `profile` (a folder, kept between launches when the same one is given again).
export async function launch(profile, device = kPhone) {
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
    ...device,
  });
  return context;
}

export async function status(page) {
  return page.evaluate(() => (window.Module && Module.status) || null);
}

/// Waits until the game's status satisfies `test` (a function of the status, run in the page).
export async function waitStatus(page, test, timeoutMs = 30000) {
  await page.waitForFunction(`window.Module && Module.status && (${test})(Module.status)`, null,
    { timeout: timeoutMs, polling: 50 });
  return status(page);
}

/// Page coordinates of a point given in the game's screen coordinates.
export async function toPage(page, point) {
  const s = await status(page);
  const r = await page.evaluate(() => {
    const b = document.getElementById('canvas').getBoundingClientRect();
    return { x: b.left, y: b.top, w: b.width, h: b.height };
  });
  return { x: r.x + (point[0] / s.screen[0]) * r.w, y: r.y + (point[1] / s.screen[1]) * r.h };
}
