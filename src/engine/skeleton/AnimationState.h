// Which animations play on a skeleton: numbered tracks, each with a current entry, a queue of entries to
// follow it, and a short cross-fade when one entry replaces another.
//
// Tracks apply in order, so a higher track overrides the bones it keys and leaves the others to the tracks
// below (track 1 shoots while track 0 runs). A non-looping entry that has ended holds its last pose until
// it is replaced or cleared. A queued entry starts `delay` seconds after the end of the entry before it
// (its first cycle when that one loops); a negative delay starts it that much before the end.
#pragma once

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonData.h"

namespace engine {

struct TrackEntry {
    /// What plays; never null in an entry of a track.
    const Animation* animation = nullptr;
    /// Starts over at the end instead of holding the last pose.
    bool loop = false;
    /// Seconds after the previous entry's end at which a queued entry starts.
    float delay = 0;
    /// Seconds this entry has played (scaled by the playback speed).
    float time = 0;
    /// The animation's name.
    const std::string& name() const { return animation->name; }
    /// True once a non-looping entry has played to its end.
    bool isComplete() const { return !loop && time >= animation->duration; }
    /// Position inside the animation, seconds: wrapped when looping, held at the end otherwise.
    float animationTime() const;
};

class AnimationState {
  public:
    /// Tracks 0..kMaxTracks-1; the game uses two, a few more leave room for layered effects.
    static constexpr int kMaxTracks = 8;

    /// Empty tracks for animations of `data`.
    explicit AnimationState(std::shared_ptr<const SkeletonData> data);

    /// Playback speed: 1 normal, 2 twice as fast; multiplies every track's time.
    float timeScale = 1;
    /// Seconds of cross-fade when an entry replaces another on the same track (0: a hard cut).
    float defaultMix = 0.1f;

    /// Plays `name` on `track` now, dropping its queue. False (and an error line naming the skeleton and the
    /// animation) for an unknown animation or a track outside 0..kMaxTracks-1; nothing changes then.
    bool setAnimation(int track, std::string_view name, bool loop);
    /// Queues `name` after the last entry of `track` (plays at once on an empty track). False as above.
    bool addAnimation(int track, std::string_view name, bool loop, float delay);
    /// The entry playing on `track`, or null.
    const TrackEntry* current(int track) const;
    /// Empties a track; the bones it keyed return to what the lower tracks or the setup pose say.
    void clearTrack(int track);

    /// Advances every track by `dt` seconds of game time (times the playback speed); starts queued entries.
    void update(float dt);
    /// Writes the tracks' poses into the skeleton's local poses (call after `setToSetupPose`).
    void apply(Skeleton& skeleton) const;

  private:
    struct Track {
        std::optional<TrackEntry> current, from;
        float mixTime = 0, mixDuration = 0;
        std::deque<TrackEntry> queue;
    };
    const Animation* find(int track, std::string_view name) const;
    void start(Track& t, TrackEntry entry, float alreadyPlayed);

    std::shared_ptr<const SkeletonData> data_;
    std::array<Track, kMaxTracks> tracks_;
};

}  // namespace engine
