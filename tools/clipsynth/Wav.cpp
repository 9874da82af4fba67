/*
 * Builds the whole file in memory, a 44-byte header and then the interleaved samples, and writes
 * it with one call. The integer helpers append the low byte first, as RIFF requires, whatever the
 * host's byte order.
 */
#include "Wav.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace clipsynth {
namespace {

void put16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}

void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Clamping before scaling keeps the cast in range: 1.5 gives 32767 and -1.0 gives -32767, so
// -32768 never occurs.
int16_t toPcm(double v) {
    double scaled = std::round(std::clamp(v, -1.0, 1.0) * 32767.0);
    return static_cast<int16_t>(scaled);
}

}  // namespace

bool writeWav(const std::string& path, const std::vector<const Mono*>& channels) {
    const uint16_t channelCount = static_cast<uint16_t>(channels.size());
    // The first channel sets the length, so the list must not be empty and no other channel may be
    // shorter.
    const uint32_t frameCount = static_cast<uint32_t>(channels.front()->size());
    const uint32_t dataBytes = frameCount * channelCount * 2u;
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // The RIFF size leaves out its own tag and size field: 44 - 8 = 36.
    put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, channelCount);
    put32(out, kRate);
    put32(out, kRate * channelCount * 2u);
    put16(out, static_cast<uint16_t>(channelCount * 2u));
    put16(out, 16);
    out += "data";
    put32(out, dataBytes);
    for (uint32_t i = 0; i < frameCount; ++i) {
        for (const Mono* c : channels) put16(out, static_cast<uint16_t>(toPcm((*c)[i])));
    }
    // The stream creates the file but not its missing folders.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!file) {
        std::fprintf(stderr, "clipsynth: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace clipsynth
