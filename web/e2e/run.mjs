// The browser tests: the web version played by touch in Debian's Chromium on a landscape phone's screen.
// node web/e2e/run.mjs build/web/site
import { kPhone, launch, profileFolder, serve, status, toPage, waitStatus } from './browser.mjs';

const site = process.argv[2];
if (!site) {
  console.error('usage: node web/e2e/run.mjs SITE_FOLDER');
  process.exit(2);
}

const tests = [];
const test = (name, body) => tests.push({ name, body });

const server = await serve(site);
const main = profileFolder();
const played = profileFolder();
const upright = profileFolder();
let context = null;
let page = null;

async function open(profile, query = '', device = kPhone, init = null) {
  if (context) await context.close();
  context = await launch(profile.dir, device);
  page = context.pages()[0] || (await context.newPage());
  page.on('pageerror', (e) => console.error('  page error: ' + e.message));
  if (init) await page.addInitScript(init);
  await page.goto(server.url + query);
}

// A phone's vibrator, recorded: headless Chromium has none, and the built-in player's taps are not the
// person's touch that a browser waits for before it lends the page its vibrator.
function recordVibrations() {
  window.vibrations = [];
  Object.defineProperty(Navigator.prototype, 'vibrate', {
    configurable: true, value: (ms) => { window.vibrations.push(ms); return true; } });
  Object.defineProperty(Navigator.prototype, 'userActivation', {
    configurable: true, get: () => ({ hasBeenActive: true, isActive: true }) });
}

test('the home screen appears with its START button', async () => {
  await open(main);
  const s = await waitStatus(page, (s) => s.frame >= 5 && s.menu && s.start);
  if (s.level !== 1 || s.money !== 0) throw new Error('a fresh save shows level ' + s.level + ' and ' + s.money + ' money');
});

test('a tap on START starts the run', async () => {
  const s = await status(page);
  const at = await toPage(page, s.start);
  await page.touchscreen.tap(at.x, at.y);
  await waitStatus(page, (s) => s.playing && !s.menu, 5000);
});

test('a tap during a shooting stretch fires: the ammunition strip loses an icon', async () => {
  const before = await waitStatus(page, (s) => s.aiming, 30000);
  for (let attempt = 0; attempt < 20; ++attempt) {
    const at = await toPage(page, [before.screen[0] * 0.5, before.screen[1] * 0.5]);
    await page.touchscreen.tap(at.x, at.y);
    await page.waitForTimeout(150);
    const after = await status(page);
    if (after.bullets < before.bullets) return;
  }
  throw new Error('the strip still shows ' + (await status(page)).bullets + ' bullets after 20 taps');
});

test('the clips are synthesized in the page at the first start and kept for the next', async () => {
  await page.waitForFunction(() => Module.clipsReady === 3 && Module.persistIdle(), null, { timeout: 60000 });
  const first = await status(page);
  if (first.frame < 1) throw new Error('no frame');
  await page.reload();
  await waitStatus(page, (s) => s.frame >= 2);
  const again = await page.evaluate(() => ({ ready: Module.clipsReady, workers: Module.clipWorkers,
    size: FS.stat('/cache/clips/SoundManager/Music/MainMenu.wav').size }));
  if (again.ready !== 3 || again.workers !== 0 || again.size < 1000000)
    throw new Error('at the second start: ' + JSON.stringify(again));
});

test('the built-in player wins level 1 (?autoplay=1), its kills vibrating the phone', async () => {
  await open(played, '?autoplay=1&seed=7', kPhone, recordVibrations);
  // It plays in real time and retries after a loss: a slow machine may need a few attempts.
  await waitStatus(page, (s) => s.wins >= 1, 300000);
  await page.waitForFunction(() => Module.persistIdle() && Module.persisted > 0, null, { timeout: 10000 });
  const buzzes = await page.evaluate(() => window.vibrations);
  if (!buzzes.length || buzzes.some((ms) => !(ms > 0 && ms <= 1000)))
    throw new Error('the vibrator was asked for ' + JSON.stringify(buzzes));
});

let stored = null;
test('the page reloaded shows the stored level and money', async () => {
  const won = await status(page);
  if (won.level < 2 || won.money <= 0) throw new Error('after the win: level ' + won.level + ', money ' + won.money);
  stored = { level: won.level, money: won.money };
  await page.waitForFunction(() => Module.persistIdle(), null, { timeout: 10000 });
  await page.goto(server.url);
  const s = await waitStatus(page, (s) => s.frame >= 2 && s.menu);
  if (s.level !== stored.level || s.money !== stored.money)
    throw new Error('stored level ' + stored.level + ' money ' + stored.money + ', shown ' + s.level + ' and ' + s.money);
});

test('the browser restarted shows the stored level and money', async () => {
  await open(played);
  const s = await waitStatus(page, (s) => s.frame >= 2 && s.menu);
  if (s.level !== stored.level || s.money !== stored.money)
    throw new Error('stored level ' + stored.level + ' money ' + stored.money + ', shown ' + s.level + ' and ' + s.money);
});

test('a hidden page runs no frames, and runs them again when shown', async () => {
  const setHidden = (hidden) => page.evaluate((hidden) => {
    Object.defineProperty(document, 'hidden', { value: hidden, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: hidden ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  const hidden = await waitStatus(page, (s) => s.hidden, 2000);
  await page.waitForTimeout(1000);
  const later = await status(page);
  if (later.frame !== hidden.frame) throw new Error('frames ran while hidden: ' + hidden.frame + ' -> ' + later.frame);
  await setHidden(false);
  await waitStatus(page, `(s) => !s.hidden && s.frame > ${hidden.frame + 5}`, 3000);
});

test('in portrait the page asks to turn the phone', async () => {
  const portrait = { ...kPhone, viewport: { width: 390, height: 844 } };
  await open(upright, '', portrait);
  await waitStatus(page, (s) => s.frame >= 2);
  const shown = await page.evaluate(() => getComputedStyle(document.getElementById('turn')).display);
  if (shown !== 'flex') throw new Error('the turn card is ' + shown);
  await page.setViewportSize(kPhone.viewport);
  const landscape = await page.evaluate(() => getComputedStyle(document.getElementById('turn')).display);
  if (landscape !== 'none') throw new Error('in landscape the turn card is ' + landscape);
});

test('the service worker serves a second start with the server stopped', async () => {
  await open(main);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 20000 });
  await server.stop();
  await page.goto('about:blank');
  await page.goto(server.url);
  await waitStatus(page, (s) => s.frame >= 5 && s.menu);
});

let failed = 0;
for (const t of tests) {
  const begin = Date.now();
  try {
    await t.body();
    console.log(`ok   ${t.name} (${((Date.now() - begin) / 1000).toFixed(1)} s)`);
  } catch (e) {
    ++failed;
    console.log(`FAIL ${t.name}: ${e.message.split('\n')[0]}`);
  }
}
if (context) await context.close();
await server.stop().catch(() => {});
for (const p of [main, played, upright]) p.remove();
console.log(failed ? `${failed} of ${tests.length} browser tests failed` : `all ${tests.length} browser tests passed`);
process.exit(failed ? 1 : 0);
