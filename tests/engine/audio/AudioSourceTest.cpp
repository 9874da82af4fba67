// Playback as the audio system keeps it: real-time advance, ends and loops, the global pause, channels
// handed out by priority, and what the backend is told.
#include <gtest/gtest.h>

#include <map>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"

using namespace engine;

namespace {

/// A frame that is exact in binary, so that frame counts below are exact too.
constexpr double kFrame = 1.0 / 64.0;

/// A silent clip of `seconds`; at 8000 Hz every multiple of 1/64 s is a whole number of frames.
std::shared_ptr<AudioClip> clipOf(double seconds, std::string name = "clip") {
    // The cast drops any fraction of a sample. A length of 0.125 s gives 1000 samples, exactly
    // eight steps of kFrame at 125 samples each.
    return std::make_shared<AudioClip>(std::move(name), 8000, 1,
                                       std::vector<int16_t>(static_cast<size_t>(seconds * 8000), 0));
}

/// Remembers what each channel was last told.
struct RecordingBackend final : AudioBackend {
    struct State {
        bool sounding = false;
        double offset = 0;
        bool loop = false;
        float gain = 1;
        bool paused = false;
        int starts = 0;
    };
    // Both pointers lead to variables of the fixture, which must outlive this backend because each
    // call writes through them.
    std::map<int, State>* channels;
    bool* suspended;
    RecordingBackend(std::map<int, State>* c, bool* s) : channels(c), suspended(s) {}
    const char* name() const override { return "recording"; }
    int channelCount() const override { return kAudioChannels; }
    void start(int ch, std::shared_ptr<const AudioClip>, double offset, bool loop) override {
        State& s = (*channels)[ch];
        // Gain and pause fall back to their defaults on every start, so other values seen later
        // were sent after it. Only the start count carries over, read from the old state before
        // the assignment replaces it.
        s = {true, offset, loop, 1, false, s.starts + 1};
    }
    // The offset of the last start stays in the record, so a reader must check `sounding` before
    // trusting it.
    void stop(int ch) override { (*channels)[ch].sounding = false; }
    void setGain(int ch, float gain) override { (*channels)[ch].gain = gain; }
    void setPaused(int ch, bool paused) override { (*channels)[ch].paused = paused; }
    void setOutputSuspended(bool s) override { *suspended = s; }
};

// Runs the audio system on the silent output, for tests that look only at the sources' own state.
// `engine` is declared before `audio` because the reference is bound by installing into it.
struct AudioTest : ::testing::Test {
    Engine engine;
    Audio& audio = Audio::install(engine, AudioOutput::Silent);

    AudioSource& source(std::shared_ptr<AudioClip> clip) {
        auto* s = engine.createEntity("source")->add<AudioSource>();
        s->setClip(std::move(clip));
        return *s;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.step(kFrame);
    }
};

TEST_F(AudioTest, PlaybackAdvancesByRealTimeAndStopsAtTheEnd) {
    AudioSource& s = source(clipOf(0.125));
    // Were playback scaled, seven steps would reach only about 0.005 s instead of the 7/64 s
    // expected below.
    engine.time().timeScale = 0.05f;  // slow motion does not stretch audio
    s.play();
    EXPECT_TRUE(s.isPlaying());
    frames(7);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_DOUBLE_EQ(s.time(), 7 * kFrame);
    // The eighth step lands exactly on 8/64 = 0.125 s, the clip's length, so reaching the end is
    // enough to stop and rewind.
    frames(1);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.time(), 0);
}

TEST_F(AudioTest, LoopWrapsAroundAndStopRewinds) {
    AudioSource& s = source(clipOf(0.125));
    s.setLoop(true);
    s.play();
    // The clip lasts eight steps, so ten steps wrap once and leave the position at 10 - 8 = 2
    // steps.
    frames(10);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_DOUBLE_EQ(s.time(), 2 * kFrame);
    s.stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.time(), 0);
}

TEST_F(AudioTest, SourceWithoutClipDoesNotPlay) {
    AudioSource& s = source(nullptr);
    s.play();
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, ReplacingTheClipStopsPlayback) {
    AudioSource& s = source(clipOf(1));
    s.play();
    s.setClip(clipOf(1));
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, GlobalPauseHoldsExactlyExceptExemptSources) {
    AudioSource& held = source(clipOf(1));
    AudioSource& exempt = source(clipOf(1));
    exempt.setIgnoreListenerPause(true);
    held.play();
    exempt.play();
    frames(3);
    audio.setPause(true);
    // The exempt source gets all 3 + 20 steps, while the held one stays at 3 and later continues
    // to 3 + 2 = 5, without catching up on the pause.
    frames(20);
    EXPECT_TRUE(held.isPlaying()) << "a held source still counts as playing";
    EXPECT_DOUBLE_EQ(held.time(), 3 * kFrame);
    EXPECT_DOUBLE_EQ(exempt.time(), 23 * kFrame);
    audio.setPause(false);
    frames(2);
    EXPECT_DOUBLE_EQ(held.time(), 5 * kFrame);
}

TEST_F(AudioTest, DestroyedAndDisabledSourcesStop) {
    AudioSource& a = source(clipOf(1));
    AudioSource& b = source(clipOf(1));
    a.play();
    b.play();
    frames(1);
    // Deactivation must stop the source at once, so it is checked without a step; the destroyed
    // source is checked after one.
    b.entity().setActive(false);
    EXPECT_FALSE(b.isPlaying());
    engine.destroy(&a.entity());
    frames(1);
    EXPECT_TRUE(audio.playingSources().empty());
}

TEST_F(AudioTest, InstallingTwiceKeepsTheFirstSystem) {
    EXPECT_EQ(&Audio::install(engine, AudioOutput::Silent), &audio);
    EXPECT_EQ(&Audio::in(engine), &audio);
    Engine bare;
    EXPECT_STREQ(Audio::in(bare).backend().name(), "silent") << "a source needs no set-up to work";
}

// Puts the recording backend under the audio system, for tests of what reaches the channels. The
// records are declared before `engine`, so they are destroyed after it and the backend's pointers
// stay valid throughout its life.
struct ChannelTest : ::testing::Test {
    std::map<int, RecordingBackend::State> channels;
    bool suspended = false;
    Engine engine;
    Audio& audio = engine.addSystem<Audio>(std::make_unique<RecordingBackend>(&channels, &suspended));

    AudioSource& playing(int priority, double seconds = 1) {
        auto* s = engine.createEntity("source")->add<AudioSource>();
        s->setClip(clipOf(seconds));
        s->setPriority(priority);
        s->play();
        return *s;
    }
    int sounding() const {
        int n = 0;
        // A map entry remains after its channel stops, so the flags are summed instead of taking
        // the map's size.
        for (const auto& [ch, s] : channels) n += s.sounding;
        return n;
    }
};

TEST_F(ChannelTest, WhenEveryChannelIsTakenTheLowerPriorityNumberIsHeard) {
    std::vector<AudioSource*> effects;
    for (int i = 0; i < kAudioChannels; ++i) effects.push_back(&playing(128));
    engine.step(kFrame);
    EXPECT_EQ(sounding(), kAudioChannels);

    // One more source than there are channels, at the same priority as those already sounding, so
    // it has to wait.
    AudioSource& equal = playing(128);
    engine.step(kFrame);
    EXPECT_FALSE(equal.isAudible()) << "an equal newcomer does not cut off a sounding source";
    EXPECT_TRUE(equal.isPlaying()) << "an unheard source still plays on";

    // Priority 0 beats 128, so one effect must give up its channel. The sounding total stays the
    // same and exactly one effect goes unheard.
    AudioSource& music = playing(0);
    engine.step(kFrame);
    EXPECT_TRUE(music.isAudible());
    EXPECT_EQ(sounding(), kAudioChannels);
    int unheard = 0;
    for (AudioSource* e : effects) unheard += !e->isAudible();
    EXPECT_EQ(unheard, 1);

    // A freed channel goes to the longest-waiting source, which resumes where its playback has got to.
    AudioSource* bumped = nullptr;
    for (AudioSource* e : effects)
        if (!e->isAudible()) bumped = e;
    // Two sources now wait at priority 128: the displaced effect, which began playing in the first
    // batch, and `equal`, which began a step later. The single freed channel must go to the
    // former.
    music.stop();
    engine.step(kFrame);
    ASSERT_TRUE(bumped->isAudible());
    EXPECT_FALSE(equal.isAudible());
    bool resumed = false;
    // Exact comparison works because times are sums of 1/64 s. The backend must be given the
    // position reached after this step, and the check for a time above zero rules out a match
    // between two zeros.
    for (const auto& [ch, state] : channels) resumed |= state.sounding && state.offset == bumped->time();
    EXPECT_TRUE(resumed);
    EXPECT_GT(bumped->time(), 0);
}

TEST_F(ChannelTest, BackendHearsVolumeGroupsGlobalVolumeMuteAndPause) {
    std::vector<std::string> errors;
    auto mixer = AudioMixer::fromJson(
        R"({"groups": [{"name": "Master", "volume": 0.5}, {"name": "Music", "parent": "Master", "volume": 0.8}]})",
        "test.mixer.json", errors);
    ASSERT_TRUE(mixer) << errors.front();
    AudioSource& s = playing(0);
    AudioSource& exempt = playing(0);
    exempt.setIgnoreListenerPause(true);
    s.setVolume(0.5f);
    s.setOutputAudioMixerGroup(mixer->findGroup("Music"));
    audio.setVolume(0.5f);
    engine.step(kFrame);
    // The first source to play is expected on channel 0 and the exempt one on channel 1. The
    // reference stays valid because a map does not move its entries, so later steps show through
    // it.
    auto& heard = channels.at(0);
    // Source volume, Music, its parent Master and the global volume multiply: 0.5 * 0.8 * 0.5 *
    // 0.5 = 0.1.
    EXPECT_FLOAT_EQ(heard.gain, 0.5f * 0.8f * 0.5f * 0.5f);
    s.setMute(true);
    // Raised while muted, to show that mute wins over any volume at the backend and leaves the
    // stored value alone.
    s.setVolume(3.0f);
    engine.step(kFrame);
    EXPECT_EQ(heard.gain, 0.0f);
    EXPECT_FLOAT_EQ(s.volume(), 3.0f) << "volumes are stored as given";
    audio.setPause(true);
    engine.step(kFrame);
    EXPECT_TRUE(heard.paused);
    EXPECT_FALSE(channels.at(1).paused);
    // No step follows, so the suspension has to reach the backend within this call.
    engine.setApplicationPaused(true);
    EXPECT_TRUE(suspended);
}

}  // namespace
