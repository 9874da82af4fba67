// Writes 16-bit PCM WAV files, the format that the engine's clip loader reads.
#pragma once

#include <string>

#include "Dsp.h"

namespace clipsynth {

/// Writes `channels` (1 or 2 buffers of equal length, values in -1..1) as 16-bit PCM at kRate.
/// Returns false and prints the reason when the file cannot be written.
bool writeWav(const std::string& path, const std::vector<const Mono*>& channels);

}  // namespace clipsynth
