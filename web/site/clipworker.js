// Synthesizes the clips it is sent (names like "Music/MainMenu") with the game's clip synthesizer and
// sends back their WAV files.
'use strict';
importScripts('clipsynth.js');

onmessage = async (e) => {
  const clips = e.data;
  try {
    const synth = await ClipSynth({ print: () => {}, printErr: (t) => console.warn(t) });
    const code = synth.callMain(['/out', ...clips]);
    if (code !== 0) throw new Error('clipsynth exited with ' + code);
    const files = clips.map((name) => ({ name, bytes: synth.FS.readFile('/out/' + name + '.wav') }));
    postMessage({ files }, files.map((f) => f.bytes.buffer));
  } catch (err) {
    postMessage({ error: String(err) });
  }
};
