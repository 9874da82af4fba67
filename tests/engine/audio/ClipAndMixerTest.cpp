// Clips and mixers from files: decoding, the errors of broken files, and loading through the resources
// and the content loader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// Turns small WAV images and JSON texts built in memory into clips and mixers, and compares the
// decoded values or the error text with what the input should give. The fixture tests go one layer
// up: they write files under a temporary root, then load them through the engine's resources or
// build an entity from a template, with failures read from the captured log. Their audio output is
// silent. The two device tests instead set SDL's driver variable first and install the audio after
// it, because the backend is chosen during the install.
std::string le16(int v) { return {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)}; }
std::string le32(uint32_t v) { return le16(static_cast<int>(v & 0xffff)) + le16(static_cast<int>(v >> 16)); }

/// A WAV file with the given format fields and `data` as its data chunk.
std::string wav(int format, int channels, int rate, int bits, const std::string& data) {
    // The order is fixed by the format: encoding, channels, rate, bytes per second, bytes per
    // frame, bits per sample. For mono, 8000 Hz and 16 bits the two derived values are 16000 and
    // 2.
    std::string fmt = le16(format) + le16(channels) + le32(static_cast<uint32_t>(rate)) +
                      le32(static_cast<uint32_t>(rate * channels * bits / 8)) + le16(channels * bits / 8) +
                      le16(bits);
    // The 16 is the size of the fields above: four of two bytes and two of four. The samples
    // therefore start at byte 44 of the finished file, which the truncated cases below count on.
    std::string body = "WAVE" + std::string("fmt ") + le32(16) + fmt + "data" +
                       le32(static_cast<uint32_t>(data.size())) + data;
    return "RIFF" + le32(static_cast<uint32_t>(body.size())) + body;
}

TEST(AudioClip, DecodesMonoAndStereoPcm) {
    std::string error;
    // Four data bytes make two mono frames. -1000 is stored as the bytes 18 FC, so reading it back
    // as -1000 also proves that samples are taken as signed and low byte first.
    auto mono = AudioClip::fromWav(wav(1, 1, 8000, 16, le16(1000) + le16(-1000)), "beep", error);
    ASSERT_TRUE(mono) << error;
    EXPECT_EQ(mono->name(), "beep");
    EXPECT_EQ(mono->frameCount(), 2u);
    EXPECT_EQ(mono->samples()[1], -1000);
    // A stereo frame takes four bytes, so 16 bytes are 4 frames, and 4 / 8000 Hz gives the 0.0005
    // seconds expected below. Counting samples instead of frames would double both.
    auto stereo = AudioClip::fromWav(wav(1, 2, 8000, 16, std::string(16, '\0')), "s", error);
    ASSERT_TRUE(stereo) << error;
    EXPECT_EQ(stereo->frameCount(), 4u);
    EXPECT_DOUBLE_EQ(stereo->length(), 0.0005);
}

TEST(AudioClip, BrokenFilesAreRefusedWithTheReason) {
    const std::string good = wav(1, 1, 8000, 16, std::string(8, '\0'));
    struct Case {
        std::string bytes;
        std::string reason;
    };
    // The last two cases cut the 52-byte good file. Without its last 4 bytes the data chunk still
    // announces 8 but holds 4; the first 36 bytes are the 12-byte RIFF header and the 24-byte fmt
    // chunk, so the data chunk is absent altogether.
    const Case cases[] = {
        {"", "not a RIFF/WAVE file"},
        {"RIFF\x04\0\0\0AVI ", "not a RIFF/WAVE file"},
        {wav(1, 1, 8000, 8, "abcd"), "only 16-bit PCM"},
        {wav(3, 1, 8000, 32, "abcd"), "only 16-bit PCM"},
        {wav(1, 6, 8000, 16, std::string(12, '\0')), "only mono or stereo"},
        {wav(1, 1, 100, 16, "ab"), "sample rate 100 Hz"},
        {good.substr(0, good.size() - 4), "runs past the end"},
        {good.substr(0, 36), "no data chunk"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a reason left by the case before cannot satisfy the check.
        std::string error;
        EXPECT_FALSE(AudioClip::fromWav(c.bytes, "x", error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(AudioMixer, GroupsMultiplyAlongTheirParents) {
    std::vector<std::string> errors;
    // Sound gives no volume and counts as 1, so Ui comes to 0.5 * 1 * 0.5 = 0.25.
    auto mixer = AudioMixer::fromJson(
        R"({"groups": [{"name": "Master", "volume": 0.5}, {"name": "Sound", "parent": "Master"},
                       {"name": "Ui", "parent": "Sound", "volume": 0.5}]})",
        "m.mixer.json", errors);
    ASSERT_TRUE(mixer);
    auto ui = mixer->findGroup("Ui");
    ASSERT_TRUE(ui);
    EXPECT_FLOAT_EQ(ui->effectiveVolume(), 0.25f);
    // Changed after Ui was looked up: the product has to follow the parents' present volumes, here
    // 1 * 1 * 0.5, and not a value fixed at load.
    mixer->findGroup("Master")->setVolume(1.0f);
    EXPECT_FLOAT_EQ(ui->effectiveVolume(), 0.5f);
    EXPECT_FALSE(mixer->findGroup("Voice"));
}

TEST(AudioMixer, ProblemsNameTheFileAndPlace) {
    struct Case {
        const char* json;
        const char* message;
    };
    // The part after the file name is a JSON pointer to the offending value, with "/" for the
    // document itself. A parent must come earlier in the list, so A naming B is refused even
    // though B exists further on.
    const Case cases[] = {
        {"{", "m.mixer.json: not valid JSON"},
        {R"({"group": []})", "m.mixer.json:/: a mixer is an object"},
        {R"({"groups": [{"volume": 1}]})", "m.mixer.json:/groups/0: a group needs a non-empty \"name\""},
        {R"({"groups": [{"name": "A"}, {"name": "A"}]})",
         "m.mixer.json:/groups/1/name: group 'A' is defined twice"},
        {R"({"groups": [{"name": "A", "volume": -1}]})", "m.mixer.json:/groups/0/volume: expected a number"},
        {R"({"groups": [{"name": "A", "parent": "B"}, {"name": "B"}]})",
         "/groups/0/parent: expected the name of a group listed earlier"},
        {R"({"groups": [{"name": "A", "gain": 1}]})", "/groups/0/gain: unknown key"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        EXPECT_FALSE(AudioMixer::fromJson(c.json, "m.mixer.json", errors)) << c.json;
        ASSERT_FALSE(errors.empty()) << c.json;
        EXPECT_NE(errors.front().find(c.message), std::string::npos) << errors.front();
    }
}

// The order of the members matters: root is read from temp, and since members are destroyed in
// reverse, the engine is gone before temp is.
struct AudioFilesTest : ::testing::Test {
    support::TempDir temp{"audio"};
    std::filesystem::path root = temp.path();
    Engine engine;
    AudioFilesTest() {
        std::filesystem::create_directories(root / "mixers");
        // Two roots, because a test's own mixers and templates lie in the temporary one while the
        // clips they name come from the generated content.
        engine.resources().setRoots({root.string(), SLOWSHOT_GENERATED_CONTENT_DIR});
        installContentLoading(engine);
        Audio::install(engine, AudioOutput::Silent);
        AudioSource::registerType();
    }
    void write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories((root / path).parent_path());
        // Binary mode keeps the bytes of a WAV unchanged. The unnamed stream closes at the end of
        // the statement, so the file is complete before the test loads it.
        std::ofstream(root / path, std::ios::binary) << text;
    }
};

TEST_F(AudioFilesTest, ClipsLoadByExtensionlessPathAndAreCached) {
    auto clip = engine.resources().load<AudioClip>("SoundManager/Sounds/pistol_shoot");
    ASSERT_TRUE(clip) << "the synthesized clips are missing from " SLOWSHOT_GENERATED_CONTENT_DIR;
    EXPECT_EQ(clip->name(), "pistol_shoot");
    // Compares the pointers, not the contents: the second load has to hand back the very same
    // clip.
    EXPECT_EQ(engine.resources().load<AudioClip>("SoundManager/Sounds/pistol_shoot"), clip);
    EXPECT_FALSE(engine.resources().load<AudioClip>("SoundManager/Sounds/no_such_clip"));
}

TEST_F(AudioFilesTest, ABrokenClipFileIsLoggedWithItsPath) {
    write("Sounds/bad.wav", "RIFF");
    // The load returns only an empty pointer, so the reason can be read nowhere but in the log,
    // and the capture has to exist before the load.
    LogCapture log;
    EXPECT_FALSE(engine.resources().load<AudioClip>("Sounds/bad"));
    EXPECT_TRUE(log.contains("Sounds/bad.wav: not a RIFF/WAVE file"));
}

TEST_F(AudioFilesTest, ContentSetsEverySourceFieldIncludingTheMixerGroup) {
    write("mixers/Main.mixer.json",
          R"({"groups": [{"name": "Master"}, {"name": "Sfx", "parent": "Master", "volume": 0.5}]})");
    // The group reference is the mixer's resource path followed by the group's name: "mixers/Main"
    // is the file above without ".mixer.json", and "Sfx" the group in it. The priority of 300 is
    // out of range on purpose; it is brought down to 256 rather than refused.
    write("things/Speaker.json", R"({"name": "Speaker", "components": [{"type": "AudioSource",
        "clip": "SoundManager/Sounds/metalClick", "volume": 0.7, "mute": true, "loop": true, "priority": 300,
        "outputAudioMixerGroup": "mixers/Main/Sfx", "ignoreListenerPause": true}]})");
    auto tpl = engine.resources().load<Template>("things/Speaker");
    ASSERT_TRUE(tpl);
    Entity* e = engine.instantiate(tpl, {});
    ASSERT_TRUE(e);
    auto* s = e->get<AudioSource>();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->clip()->name(), "metalClick");
    EXPECT_FLOAT_EQ(s->volume(), 0.7f);
    EXPECT_TRUE(s->mute());
    EXPECT_TRUE(s->loop());
    EXPECT_EQ(s->priority(), 256);
    EXPECT_EQ(s->outputAudioMixerGroup()->name(), "Sfx");
    EXPECT_TRUE(s->ignoreListenerPause());
}

TEST_F(AudioFilesTest, AnUnknownMixerGroupIsAContentError) {
    write("mixers/Main.mixer.json", R"({"groups": [{"name": "Master"}]})");
    // The mixer file exists and only the group is absent from it, so the lookup fails at its last
    // part. One bad field is enough for the whole entity not to be built.
    write(
        "things/Speaker.json",
        R"({"name": "Speaker", "components": [{"type": "AudioSource", "outputAudioMixerGroup": "mixers/Main/Music"}]})");
    LogCapture log;
    EXPECT_FALSE(engine.instantiate(engine.resources().load<Template>("things/Speaker"), {}));
    EXPECT_TRUE(log.contains("/components/0/outputAudioMixerGroup: no mixer group 'mixers/Main/Music'"));
}

TEST(AudioDevice, WithoutASoundDeviceTheGameFallsBackToSilenceWithOneLine) {
    // A driver that does not exist stands in for a machine without a sound card.
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    Engine engine;
    LogCapture log;
    Audio& audio = Audio::install(engine, AudioOutput::Device);
    EXPECT_STREQ(audio.backend().name(), "silent");
    // Exactly one line: falling back is reported, but not once per attempt or per sound.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].text.find("no sound device"), std::string::npos);
}

TEST(AudioDevice, TheMixerBackendDrivesADeviceWithoutHardware) {
    // SDL's dummy driver consumes the output without any sound hardware.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Engine engine;
    engine.resources().setRoots({SLOWSHOT_GENERATED_CONTENT_DIR});
    Audio& audio = Audio::install(engine, AudioOutput::Device);
    ASSERT_STREQ(audio.backend().name(), "SDL_mixer");
    auto* music = engine.createEntity("music")->add<AudioSource>();
    music->setClip(engine.resources().load<AudioClip>("SoundManager/Music/MainMenu"));
    music->setLoop(true);
    music->setPriority(0);
    auto* shot = engine.createEntity("shot")->add<AudioSource>();
    shot->setClip(engine.resources().load<AudioClip>("SoundManager/Sounds/pistol_shoot"));
    ASSERT_TRUE(music->clip() && shot->clip());
    music->play();
    shot->play();
    for (int i = 0; i < 5; ++i) engine.step(1.0 / 60);
    audio.setPause(true);
    engine.step(1.0 / 60);
    // Stopped while everything is paused. Lifting the pause must bring the music back and leave
    // the shot stopped.
    shot->stop();
    audio.setPause(false);
    engine.step(1.0 / 60);
    EXPECT_TRUE(music->isAudible());
    EXPECT_FALSE(shot->isPlaying());
}

}  // namespace
