// The web version's figures: the size of every file of the site (raw, gzip and brotli, as a web host would
// send them) and the cold start to the first frame in Chromium on a phone's screen (a new profile each
// time: nothing cached, no service worker, no save), median of five. Prints the "## Web" section of
// bench/RESULTS.md, and saves screenshots in build/web/screenshots. node web/e2e/bench.mjs build/web/site
import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { cpus, loadavg } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { kPhone, launch, profileFolder, serve, toPage, waitStatus } from './browser.mjs';

const site = process.argv[2];
const kRuns = 5;
const kBudgetBytes = 3 * 1000 * 1000;
const kBudgetMs = 1000;

const files = readdirSync(site).filter((f) => statSync(join(site, f)).isFile()).sort();
const sizes = files.map((name) => {
  const bytes = readFileSync(join(site, name));
  const brotli = execFileSync('brotli', ['-c', '-q', '11', join(site, name)], { maxBuffer: 64 << 20 }).length;
  return { name, raw: bytes.length, gzip: gzipSync(bytes, { level: 9 }).length, brotli };
});

const server = await serve(site);
const starts = [];
const phases = [];
for (let i = 0; i < kRuns; ++i) {
  const profile = profileFolder();
  const context = await launch(profile.dir);
  const page = context.pages()[0] || (await context.newPage());
  await page.goto(server.url);
  await page.waitForFunction(() => window.Module && Module.firstFrameAt !== null, null, { timeout: 30000 });
  starts.push(await page.evaluate(() => Module.firstFrameAt));
  phases.push(await page.evaluate(() => Module.marks));
  await context.close();
  profile.remove();
}
const loadDuringStarts = loadavg()[0];
// Pictures of what a phone shows, at the full pixel size of a 2532x1170 screen and at one pixel per point:
// the home screen and the first shooting stretch.
const shots = join(site, '..', 'screenshots');
mkdirSync(shots, { recursive: true });
for (const scale of [3, 1]) {
  const device = { ...kPhone, deviceScaleFactor: scale };
  const size = `${844 * scale}x${390 * scale}`;
  const profile = profileFolder();
  const context = await launch(profile.dir, device);
  const page = context.pages()[0] || (await context.newPage());
  await page.goto(server.url);
  const home = await waitStatus(page, (s) => s.frame >= 30 && s.menu && s.start);
  await page.screenshot({ path: join(shots, `home-${size}.png`) });
  const at = await toPage(page, home.start);
  await page.touchscreen.tap(at.x, at.y);
  await waitStatus(page, (s) => s.aiming, 30000);
  await page.waitForTimeout(400);
  await page.screenshot({ path: join(shots, `aiming-${size}.png`) });
  await context.close();
  profile.remove();
}
await server.stop();

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const kb = (n) => (n / 1024).toFixed(1) + ' KiB';
const total = (key) => sizes.reduce((sum, s) => sum + s[key], 0);
const firstFrame = median(starts);
const out = [];
out.push('## Web');
out.push('');
out.push('Written by `scripts/web bench`: the site in `build/web/site` (Emscripten 3.1.6, `-O3`), served by');
out.push('`web/serve.py` on 127.0.0.1, loaded in headless Chromium on a 844×390 phone screen (scale 3, touch)');
out.push('with a new profile each time. The clips are synthesized in the page at the first start, so they are');
out.push(`not downloaded. Machine: ${cpus().length} cores, load average ${loadDuringStarts.toFixed(1)} when the starts were measured.`);
out.push('');
out.push('| Figure | Measured | Target | Met |');
out.push('|---|---|---|---|');
out.push(`| Whole download, gzip (brotli: ${kb(total('brotli'))}; raw ${kb(total('raw'))}) | ${kb(total('gzip'))} | ≤ 3 MB | ${total('gzip') <= kBudgetBytes ? 'yes' : '**no**'} |`);
out.push(`| Cold start to the first frame (median of ${kRuns}: ${starts.map((t) => t.toFixed(0)).join(', ')} ms) | ${firstFrame.toFixed(0)} ms | ≤ 1 s | ${firstFrame <= kBudgetMs ? 'yes' : '**no**'} |`);
const mid = phases[starts.indexOf(firstFrame)] || {};
const phaseText = Object.entries(mid).map(([k, v]) => `${k} ${v.toFixed(0)} ms`).join(', ');
if (phaseText) out.push(`\nThe median start, from the navigation: ${phaseText}.`);
out.push('');
out.push('| File | Raw | gzip -9 | brotli -q 11 |');
out.push('|---|---|---|---|');
for (const s of sizes) out.push(`| ${s.name} | ${kb(s.raw)} | ${kb(s.gzip)} | ${kb(s.brotli)} |`);
console.log(out.join('\n'));
