// The page around the game: the save folder in IndexedDB, the clips synthesized at the first start, a
// phone's habits (full screen, audio on the first touch, a sharp but affordable canvas) and the service
// worker. The game reads page parameters as its command line: ?autoplay=1&seed=N&level=L.
'use strict';

// A canvas at a phone's full pixel ratio (3 and more) costs frames and memory for little a player sees.
const kMaxPixelRatio = 2;
const realRatio = window.devicePixelRatio || 1;
Object.defineProperty(window, 'devicePixelRatio', { get: () => Math.min(realRatio, kMaxPixelRatio) });

// The clips the page synthesizes, in the order it needs them: the effects first, then the home screen's
// music, then the levels' music. Each group is one worker.
const kClipGroups = [
  ['Sounds/metalClick', 'Sounds/pistol_shoot', 'Sounds/gun_reload', 'Sounds/lazer_shoot', 'Sounds/slow_time',
    'Sounds/normal_time', 'Sounds/spinSound', 'Sounds/reward'],
  ['Music/MainMenu'],
  ['Music/Map1Bg'],
];
const kClipRoot = '/cache/clips/SoundManager/';

function commandLine() {
  const q = new URLSearchParams(location.search);
  const args = ['--data-dir', '/save/slowshot'];
  if (q.get('autoplay') === '1') args.push('--autoplay');
  for (const name of ['seed', 'level', 'levels']) if (q.has(name)) args.push('--' + name, q.get(name));
  return args;
}

function fail(reason) {
  document.getElementById('reason').textContent = reason;
  document.getElementById('failed').classList.add('shown');
}

var Module = {
  canvas: document.getElementById('canvas'),
  status: null,
  firstFrameAt: null,
  persisted: 0,
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
  onAbort: (what) => fail(String(what)),
  preRun: [() => {
    // Two folders over IndexedDB: the save, and the clips once synthesized (so that later starts find them).
    for (const dir of ['/save', '/cache']) {
      FS.mkdir(dir);
      FS.mount(IDBFS, {}, dir);
    }
    addRunDependency('idbfs');
    FS.syncfs(true, (err) => {
      if (err) console.warn('slowshot: the saved files could not be read: ' + err);
      removeRunDependency('idbfs');
    });
  }],
  // Milliseconds from the navigation to each step of the start (scripts/web bench reports them).
  marks: {},
  onRuntimeInitialized: () => {
    Module.marks['runtime ready'] = performance.now();
    const code = callMain(commandLine());
    Module.marks['scene loaded'] = performance.now();
    if (code) fail('see the console for why');
  },
  // Called by the game after every frame with what a player sees (tests read it as Module.status).
  onStatus: (status) => {
    Module.status = status;
    if (Module.firstFrameAt === null && status.frame >= 1) {
      Module.firstFrameAt = performance.now();
      Module.marks['first frame'] = Module.firstFrameAt;
      // What the first frame does not need waits for it: the clips and the offline copy of the site.
      synthesizeMissingClips();
      registerServiceWorker();
    }
  },
};

// Every committed flush of the save is written through to IndexedDB, one copy at a time; a flush that
// comes during a copy is copied right after it (see engine/prefs/PreferenceStore.h).
let syncing = false;
let syncAgain = false;
Module.slowshotPersist = () => {
  if (syncing) {
    syncAgain = true;
    return;
  }
  syncing = true;
  FS.syncfs(false, (err) => {
    syncing = false;
    if (err) console.warn('slowshot: the save could not be written to IndexedDB: ' + err);
    else Module.persisted++;
    if (syncAgain) {
      syncAgain = false;
      Module.slowshotPersist();
    }
  });
};
Module.persistIdle = () => !syncing && !syncAgain;

function clipExists(name) {
  try {
    FS.stat(kClipRoot + name + '.wav');
    return true;
  } catch (e) {
    return false;
  }
}

// Groups of clips in place, and workers started to make them (the browser tests read both).
Module.clipsReady = 0;
Module.clipWorkers = 0;
function synthesizeMissingClips() {
  for (const group of kClipGroups) {
    const missing = group.filter((c) => !clipExists(c));
    if (!missing.length) {
      Module.clipsReady++;
      continue;
    }
    const worker = new Worker('clipworker.js');
    Module.clipWorkers++;
    worker.onmessage = (e) => {
      worker.terminate();
      if (e.data.error) {
        console.warn('slowshot: clips not synthesized: ' + e.data.error);
        return;
      }
      for (const f of e.data.files) {
        const path = kClipRoot + f.name + '.wav';
        FS.mkdirTree(path.substring(0, path.lastIndexOf('/')));
        FS.writeFile(path, f.bytes);
      }
      Module.clipsReady++;
      Module.slowshotPersist();
    };
    worker.postMessage(missing);
  }
}

// A phone's habits.
function resumeAudio() {
  const ctx = Module.SDL2 && Module.SDL2.audioContext;
  if (ctx && ctx.state === 'suspended') ctx.resume();
}
let askedFullscreen = false;
function firstTouch() {
  resumeAudio();
  if (askedFullscreen || !matchMedia('(pointer: coarse)').matches) return;
  askedFullscreen = true;
  const el = document.documentElement;
  if (el.requestFullscreen && !document.fullscreenElement) {
    el.requestFullscreen({ navigationUI: 'hide' })
      .then(() => screen.orientation && screen.orientation.lock && screen.orientation.lock('landscape'))
      .catch(() => {});
  }
}
for (const type of ['touchstart', 'touchend', 'mousedown', 'click', 'keydown'])
  document.addEventListener(type, firstTouch, { capture: true, passive: true });

function registerServiceWorker() {
  if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
  navigator.serviceWorker.register('sw.js').catch((e) => console.warn('slowshot: no offline play: ' + e));
}
