// The game's two music loops, rendered so that the last frame runs straight into the first.
#pragma once

#include "Dsp.h"

namespace clipsynth {

/// The home menu: 32 s of calm electric piano, pad and bells in C major at 90 beats per minute.
Stereo mainMenu();
/// A level run: 30 s of driving four-on-the-floor drums, saw bass and plucks in A minor at 128 beats per
/// minute.
Stereo map1Bg();

}  // namespace clipsynth
