// What the player hears: the windowed game plays a level with the built-in player into SDL's disk audio
// driver, which writes the final mix to a file at the pace of a real device, and no sample of that mix may
// reach full scale. The run takes as long as the level does in real time (about half a minute).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "e2e/SlowshotRun.h"

namespace {

using e2e::readFile;
using e2e::TempDir;

constexpr int kRate = 44100;
constexpr int kChannels = 2;

std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

TEST(Mix, AnAutoplayedLevelNeverReachesFullScale) {
    TempDir data("mix");
    const std::string raw = data / "mix.raw";
    // A window on SDL's offscreen driver (the headless mode opens no audio device), drawn in software into
    // a surface in memory: no OpenGL library loads (Mesa's leaves allocations behind that the leak checker
    // of the sanitizer build reports).
    std::string command =
        "SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 "
        "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" +
        quoted(raw) + " " + quoted(SLOWSHOT_EXE) + " --autoplay --levels 1 --seed 4 --data-dir " +
        quoted(data.path()) + " >" + quoted(data / "out") + " 2>" + quoted(data / "err");
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readFile(data / "err");

    // The disk driver writes the device's own format, which the game logs when it opens the device.
    const std::string log = readFile(data / "slowshot.log");
    ASSERT_NE(log.find("audio: SDL_mixer on the 'disk' driver, 44100 Hz, 2 channels, 32-bit float"),
              std::string::npos)
        << log;
    const std::string bytes = readFile(raw);
    std::vector<float> mix(bytes.size() / sizeof(float));
    std::memcpy(mix.data(), bytes.data(), mix.size() * sizeof(float));
    const double seconds = static_cast<double>(mix.size()) / (kRate * kChannels);
    ASSERT_GT(seconds, 10.0) << "the level was not heard for its length";

    float peak = 0;
    size_t fullScale = 0;
    for (float s : mix) {
        peak = std::max(peak, std::fabs(s));
        if (std::fabs(s) >= 1.0f) ++fullScale;
    }
    RecordProperty("seconds", std::to_string(seconds));
    RecordProperty("peak", std::to_string(peak));
    EXPECT_GT(peak, 0.1f) << "the mix is all but silent: the music and shots did not reach the device";
    EXPECT_EQ(fullScale, 0u) << "peak " << peak << " over " << seconds << " s";
}
