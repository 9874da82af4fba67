// Voices: one after another from a queue, each after its own wait on game time, cancelled by a kill, from
// an optional language folder.
#include "SoundManagerFixture.h"

namespace game::test {
namespace {

using engine::AudioSource;

/// Frames until a voice entity of this name appears (at most `limit`), or -1.
int framesUntil(SoundManagerTest& t, const std::string& entityName, int limit) {
    for (int i = 1; i <= limit; ++i) {
        t.frames(1);
        if (t.source(entityName)) return i;
    }
    return -1;
}

TEST_F(SoundManagerTest, QueuedVoicesPlayInTurnEachAfterItsDelay) {
    SoundManager::PlayVoice("test_voice", 0, false);
    SoundManager::PlayVoice("test_reply", 1.0f, false);
    // First frame: the routine starts and asks for the clip; second frame: it plays.
    ASSERT_EQ(framesUntil(*this, "Voice: test_voice", 2), 2);
    AudioSource* first = source("Voice: test_voice");
    EXPECT_EQ(first->priority(), 64);
    EXPECT_FALSE(first->loop());
    EXPECT_FALSE(first->ignoreListenerPause());
    EXPECT_EQ(first->outputAudioMixerGroup(), manager().voiceAudioMixerGroup);
    EXPECT_EQ(manager().voicesQueue().size(), 1u);

    const int voiceFrames = static_cast<int>(std::ceil(first->clip()->length() / kFrame));
    const int replyAt = framesUntil(*this, "Voice: test_reply", voiceFrames + 80);
    EXPECT_FALSE(source("Voice: test_voice"));
    // The voice's frames, the clean-up frame, a second of waiting and the load.
    EXPECT_NEAR(replyAt, voiceFrames + 1 + 60 + 1, 2);
    EXPECT_TRUE(SoundManager::IsVoicePlaying());
}

TEST_F(SoundManagerTest, AKillStopsTheVoiceAtTheNextFrameAndDropsTheQueue) {
    SoundManager::PlayVoice("test_voice", 0, false);
    SoundManager::PlayVoice("test_voice", 0, false);
    frames(10);
    ASSERT_TRUE(source("Voice: test_voice"));
    SoundManager::PlayVoice("test_reply", 0, true);
    EXPECT_EQ(manager().voicesQueue().size(), 1u);
    frames(1);
    EXPECT_FALSE(source("Voice: test_voice"));
    // The clean-up frame, then the next entry loads and plays.
    ASSERT_EQ(framesUntil(*this, "Voice: test_reply", 5), 2);
    const int replyFrames =
        static_cast<int>(std::ceil(source("Voice: test_reply")->clip()->length() / kFrame));
    frames(replyFrames + 3);
    EXPECT_FALSE(source("Voice: test_voice")) << "the dropped entry never plays";
    EXPECT_FALSE(SoundManager::IsVoicePlaying());
}

TEST_F(SoundManagerTest, AKillDuringTheWaitFreesTheQueueAtOnce) {
    SoundManager::PlayVoice("test_voice", 5.0f, false);
    frames(3);
    EXPECT_TRUE(SoundManager::IsVoicePlaying()) << "busy while waiting";
    SoundManager::PlayVoice("", 0, true);  // an empty name still kills
    frames(1);
    EXPECT_FALSE(SoundManager::IsVoicePlaying());
    EXPECT_TRUE(manager().voicesQueue().empty());
    frames(400);
    EXPECT_FALSE(source("Voice: test_voice"));
}

TEST_F(SoundManagerTest, StopVoicesWhileIdleDoesNotAffectALaterVoice) {
    SoundManager::StopVoices();
    frames(2);
    SoundManager::PlayVoice("test_reply", 0, false);
    EXPECT_EQ(framesUntil(*this, "Voice: test_reply", 3), 2);
}

TEST_F(SoundManagerTest, TheVoiceIsBusyUntilTheFrameAfterItEnds) {
    SoundManager::PlayVoice("test_reply", 0, false);
    frames(2);
    engine::Ref<AudioSource> reply = source("Voice: test_reply");
    ASSERT_TRUE(reply);
    int frame = 0;
    while (reply && reply->isPlaying() && frame < 200) {
        EXPECT_TRUE(SoundManager::IsVoicePlaying());
        frames(1);
        ++frame;
    }
    // The frame in which the voice ends destroys its entity; the channel is free one frame later.
    EXPECT_FALSE(source("Voice: test_reply"));
    EXPECT_TRUE(SoundManager::IsVoicePlaying());
    frames(1);
    EXPECT_FALSE(SoundManager::IsVoicePlaying());
}

TEST_F(SoundManagerTest, TheWaitRunsOnGameTime) {
    engine.time().timeScale = 0.0f;
    SoundManager::PlayVoice("test_reply", 0.5f, false);
    frames(120);
    EXPECT_FALSE(source("Voice: test_reply"));
    engine.time().timeScale = 1.0f;
    EXPECT_NE(framesUntil(*this, "Voice: test_reply", 35), -1);
}

TEST_F(SoundManagerTest, AMissingVoiceIsSkippedSilently) {
    SoundManager::PlayVoice("no_such_voice", 0, false);
    SoundManager::PlayVoice("test_reply", 0, false);
    const int at = framesUntil(*this, "Voice: test_reply", 10);
    EXPECT_NE(at, -1);
    EXPECT_FALSE(log.contains("no_such_voice"));
}

TEST_F(SoundManagerTest, ALanguageFolderIsInsertedIntoTheVoicePath) {
    struct Case {
        std::string folder;
        std::string path;
    };
    for (const Case& c : {Case{"en", "Voices/en/test_voice"}, Case{"", "Voices/test_voice"}}) {
        manager().languageFolder = c.folder;
        SoundManager::PlayVoice("test_voice", 0, true);
        ASSERT_NE(framesUntil(*this, "Voice: test_voice", 3), -1) << c.path;
        EXPECT_EQ(source("Voice: test_voice")->clip(), clip(c.path)) << c.path;
        SoundManager::StopVoices();
        frames(3);
    }
}

}  // namespace
}  // namespace game::test
