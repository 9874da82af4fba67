// The game's one-shot sound effects and the test voices, each built from scratch.
#pragma once

#include "Dsp.h"

namespace clipsynth {

/// Button press: a short, bright metallic tick.
Mono metalClick();
/// The player's pistol: a sharp crack over a low thump and a short room tail.
Mono pistolShoot();
/// Refilling the magazine: magazine out, magazine in, slide racked back and released.
Mono gunReload();
/// An enemy's shot: a falling synthetic "pew".
Mono lazerShoot();
/// Time slows down: a whoosh and a tone that both sink.
Mono slowTime();
/// Time returns to normal: a whoosh and a tone that both rise, ending on a soft pop.
Mono normalTime();
/// One step of the gacha highlight: a short wooden tick.
Mono spinSound();
/// The gacha result: a bright rising bell arpeggio landing on a shimmering chord.
Mono reward();
/// A vowel-like phrase used as a voice line, `seconds` long; `pitchHz` sets the speaker's pitch.
Mono voicePhrase(double pitchHz, double seconds);

}  // namespace clipsynth
