// Music tracks decoded late: their length comes from the header at once, a silent run never decodes them,
// and on a device the frame that starts one does not wait for it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

std::string le16(int v) { return {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)}; }
std::string le32(uint32_t v) { return le16(static_cast<int>(v & 0xffff)) + le16(static_cast<int>(v >> 16)); }

/// A stereo 16-bit WAV at 22050 Hz with a tag chunk before its samples, as editors write them.
std::string wav(const std::string& data, const std::string& tags = "LIST" + le32(4) + "INFO") {
    std::string fmt = le16(1) + le16(2) + le32(22050) + le32(22050 * 4) + le16(4) + le16(16);
    std::string body = "WAVE" + std::string("fmt ") + le32(16) + fmt + tags + "data" +
                       le32(static_cast<uint32_t>(data.size())) + data;
    return "RIFF" + le32(static_cast<uint32_t>(body.size())) + body;
}

std::string ramp(size_t samples) {
    std::string data;
    for (size_t i = 0; i < samples; ++i) data += le16(static_cast<int>(i % 30000) - 15000);
    return data;
}

}  // namespace

TEST(LateDecode, TheHeaderGivesTheLengthAndTheSamplesComeWhenAskedFor) {
    const std::string file = wav(ramp(44100));
    int reads = 0;
    std::string error;
    auto late = AudioClip::fromWavHead(
        file.substr(0, 64), file.size(), "track",
        [&]() -> std::optional<std::string> {
            ++reads;
            return file;
        },
        error);
    ASSERT_TRUE(late) << error;
    EXPECT_FALSE(late->decoded());
    EXPECT_EQ(late->frameCount(), 22050u);
    EXPECT_DOUBLE_EQ(late->length(), 1.0);
    EXPECT_EQ(reads, 0);

    auto whole = AudioClip::fromWav(file, "track", error);
    ASSERT_TRUE(whole) << error;
    // Asked for from two threads at once: decoded once, the same samples for both.
    std::thread other([&] { EXPECT_EQ(late->samples(), whole->samples()); });
    EXPECT_EQ(late->samples(), whole->samples());
    other.join();
    EXPECT_TRUE(late->decoded());
    EXPECT_EQ(reads, 1);
}

TEST(LateDecode, BrokenHeadsAreRefusedAndAFileGoneSincePlaysAsSilence) {
    const std::string file = wav(ramp(400), "LIST" + le32(3000) + std::string(3000, 'x'));
    std::string error;
    auto read = [&]() -> std::optional<std::string> { return file; };
    EXPECT_FALSE(AudioClip::fromWavHead(file.substr(0, 100), file.size(), "t", read, error));
    EXPECT_EQ(error, "the data chunk is too far into the file");
    EXPECT_FALSE(AudioClip::fromWavHead(file.substr(0, 100), 60, "t", read, error));
    EXPECT_EQ(error, "chunk 'LIST' runs past the end of the file");

    auto gone = AudioClip::fromWavHead(
        file, file.size(), "gone", [] { return std::optional<std::string>(); }, error);
    ASSERT_TRUE(gone) << error;
    LogCapture log;
    EXPECT_EQ(gone->samples(), std::vector<int16_t>(400, 0));
    EXPECT_TRUE(log.contains("audio clip gone: the file changed or went away"));
}

struct LateDecodeFiles : ::testing::Test {
    support::TempDir temp{"late-decode"};
    Engine engine;
    void use(AudioOutput output) {
        engine.resources().setRoots({temp.path(), SLOWSHOT_GENERATED_CONTENT_DIR});
        Audio::install(engine, output);
    }
};

TEST_F(LateDecodeFiles, OnlyLongClipsLoadLateAndASilentRunNeverDecodesThem) {
    std::ofstream(temp.path() + "/short.wav", std::ios::binary) << wav(ramp(2000));
    use(AudioOutput::Silent);
    auto shortClip = engine.resources().load<AudioClip>("short");
    ASSERT_TRUE(shortClip);
    EXPECT_TRUE(shortClip->decoded());

    auto music = engine.resources().load<AudioClip>("SoundManager/Music/MainMenu");
    ASSERT_TRUE(music) << "the synthesized clips are missing from " SLOWSHOT_GENERATED_CONTENT_DIR;
    EXPECT_FALSE(music->decoded());
    EXPECT_GT(music->length(), 10.0);
    auto* source = engine.createEntity("music")->add<AudioSource>();
    source->setClip(music);
    source->setLoop(true);
    source->play();
    for (int i = 0; i < 120; ++i) engine.step(1.0 / 60);
    EXPECT_NEAR(source->time(), 2.0, 1e-6);
    EXPECT_FALSE(music->decoded());
}

TEST_F(LateDecodeFiles, OnADeviceOneTrackStreamsAndAnotherIsReadiedOnAWorker) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    use(AudioOutput::Device);
    ASSERT_STREQ(Audio::in(engine).backend().name(), "SDL_mixer");
    auto track = [&](const char* name) {
        auto* source = engine.createEntity(name)->add<AudioSource>();
        source->setClip(engine.resources().load<AudioClip>(std::string("SoundManager/Music/") + name));
        source->setLoop(true);
        return source;
    };
    AudioSource* first = track("Map1Bg");
    AudioSource* second = track("MainMenu");
    ASSERT_TRUE(first->clip() && second->clip());
    // The first streams from its file; the second, started while the first holds the stream, is stopped while
    // its worker still runs, then started again: the frames go on meanwhile, and it is decoded without this
    // thread ever asking for its samples.
    first->play();
    engine.step(1.0 / 60);
    second->play();
    engine.step(1.0 / 60);
    second->stop();
    engine.step(1.0 / 60);
    second->play();
    for (int i = 0; i < 1000 && !second->clip()->decoded(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        engine.step(1.0 / 60);
    }
    EXPECT_TRUE(second->clip()->decoded());
    for (int i = 0; i < 10; ++i) engine.step(1.0 / 60);
    EXPECT_TRUE(first->isAudible() && second->isAudible());
    EXPECT_FALSE(first->clip()->decoded());
    // Once the stream is free again, the next track takes it.
    first->stop();
    second->stop();
    AudioSource* third = track("Map1Bg");
    third->play();
    for (int i = 0; i < 10; ++i) engine.step(1.0 / 60);
    EXPECT_TRUE(third->isAudible());
    EXPECT_FALSE(third->clip()->decoded());
}
