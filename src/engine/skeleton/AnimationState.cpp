/*
 * Turns named animations into bone poses in two stages that share the per-track records. Calls
 * from the game resolve a name through the skeleton data and install or queue an entry; `update`
 * then moves the clocks, ends fades and promotes queued entries, and `apply` samples the keys and
 * writes local poses without changing a track. Channels without keys are left untouched, so the
 * skeleton has to be back in its setup pose before `apply`. Entries hold plain pointers to
 * animations found in `data_`, whose shared ownership keeps them valid.
 */
#include "engine/skeleton/AnimationState.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/skeleton/Angles.h"

namespace engine {
namespace {

// Index of the key segment holding `t`: keys[i].time <= t < keys[i + 1].time, or the ends.
template <class Key>
auto sample(const std::vector<Key>& keys, float t) {
    // The first key later than `t`. The list must be sorted by time and must not be empty;
    // `applyAnimation` checks for emptiness before it samples.
    auto next =
        std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
    if (next == keys.begin()) return std::pair{&*next, 0.0f};
    if (next == keys.end()) return std::pair{&keys.back(), 0.0f};
    const Key& a = *(next - 1);
    // The divisor is above zero because a.time <= t < next->time. Keys at 1 s and 3 s with t = 2
    // give 0.5, which the key's curve then reshapes.
    float u = (t - a.time) / (next->time - a.time);
    return std::pair{&a, a.curve.apply(u)};
}

float rotateAt(const std::vector<RotateKey>& keys, float t) {
    auto [k, u] = sample(keys, t);
    // A fraction of 0 also stands for the last key, which has no `k + 1` to read, so this return
    // comes before the interpolation.
    if (u == 0) return k->angle;
    // The difference is not wrapped: keys of 0 and 720 degrees make two full turns.
    return k->angle + ((k + 1)->angle - k->angle) * u;
}

Vec2 vec2At(const std::vector<Vec2Key>& keys, float t) {
    auto [k, u] = sample(keys, t);
    if (u == 0) return k->value;
    return k->value + ((k + 1)->value - k->value) * u;
}

// Poses the bones an animation keys, at `alpha` 0..1 of the way from what they show now.
void applyAnimation(const TrackEntry& e, Skeleton& skeleton, float alpha) {
    float t = e.animationTime();
    auto& bones = skeleton.bones();
    for (const BoneTimeline& tl : e.animation->timelines) {
        Bone& bone = bones[static_cast<size_t>(tl.bone)];
        const BoneData& setup = bone.data();
        if (!tl.rotate.empty()) {
            float target = setup.rotation + rotateAt(tl.rotate, t);
            float now = bone.localRotation();
            // A blend takes the shorter way round: from 170 to -170 at alpha 0.5 it adds half of
            // 20 and gives 180. At full alpha the target is stored directly, so the old pose
            // leaves no rounding behind.
            bone.setLocalRotation(alpha >= 1 ? target : now + wrap180(target - now) * alpha);
        }
        if (!tl.translate.empty()) {
            Vec2 target = Vec2{setup.x, setup.y} + vec2At(tl.translate, t);
            Vec2 now = bone.localPosition();
            bone.setLocalPosition(now + (target - now) * alpha);
        }
        if (!tl.scale.empty()) {
            Vec2 s = vec2At(tl.scale, t);
            // Scale keys multiply the setup scale, while rotation and translation keys are added
            // to the setup pose.
            Vec2 target{setup.scaleX * s.x, setup.scaleY * s.y};
            Vec2 now = bone.localScale();
            bone.setLocalScale(now + (target - now) * alpha);
        }
    }
}

}  // namespace

float TrackEntry::animationTime() const {
    float d = animation->duration;
    // Also keeps `fmod` from dividing by zero, which would give NaN.
    if (d <= 0) return 0;
    // With a duration of 2 and 5 seconds played, a loop stands at 1 and a single play at 2.
    return loop ? std::fmod(time, d) : std::min(time, d);
}

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {}

const Animation* AnimationState::find(int track, std::string_view name) const {
    if (track < 0 || track >= kMaxTracks) {
        Log::error("skeleton '" + data_->name + "': track " + std::to_string(track) + " is outside 0.." +
                   std::to_string(kMaxTracks - 1));
        return nullptr;
    }
    const Animation* a = data_->findAnimation(name);
    if (!a) Log::error("skeleton '" + data_->name + "' has no animation '" + std::string(name) + "'");
    return a;
}

void AnimationState::start(Track& t, TrackEntry entry, float alreadyPlayed) {
    if (t.current && defaultMix > 0) {
        // The outgoing entry is copied before `current` is overwritten. A fade still running is
        // dropped, as a track holds one outgoing entry at most.
        t.from = t.current;
        t.mixTime = alreadyPlayed;
        // Taken at the start, so changing `defaultMix` later leaves a running fade alone.
        t.mixDuration = defaultMix;
    } else {
        t.from.reset();
    }
    entry.time = alreadyPlayed;
    t.current = entry;
}

bool AnimationState::setAnimation(int track, std::string_view name, bool loop) {
    const Animation* a = find(track, name);
    if (!a) return false;
    Track& t = tracks_[static_cast<size_t>(track)];
    t.queue.clear();
    start(t, TrackEntry{a, loop, 0, 0}, 0);
    return true;
}

bool AnimationState::addAnimation(int track, std::string_view name, bool loop, float delay) {
    const Animation* a = find(track, name);
    if (!a) return false;
    Track& t = tracks_[static_cast<size_t>(track)];
    TrackEntry e{a, loop, delay, 0};
    if (!t.current)
        start(t, e, 0);
    else
        t.queue.push_back(e);
    return true;
}

const TrackEntry* AnimationState::current(int track) const {
    if (track < 0 || track >= kMaxTracks) return nullptr;
    const Track& t = tracks_[static_cast<size_t>(track)];
    return t.current ? &*t.current : nullptr;
}

void AnimationState::clearTrack(int track) {
    if (track >= 0 && track < kMaxTracks) tracks_[static_cast<size_t>(track)] = Track{};
}

void AnimationState::update(float dt) {
    dt *= timeScale;
    for (Track& t : tracks_) {
        if (!t.current) continue;
        t.current->time += dt;
        if (t.from) {
            t.from->time += dt;
            t.mixTime += dt;
            if (t.mixTime >= t.mixDuration) t.from.reset();
        }
        while (!t.queue.empty()) {
            const TrackEntry& prev = *t.current;
            // A delay more negative than the duration is held at 0: duration 1 with delay -2
            // starts the next entry at once.
            float startAt = std::max(0.0f, prev.animation->duration + t.queue.front().delay);
            if (prev.time < startAt) break;
            // Time past the start point carries over, so frame length does not shift the sequence.
            // With duration 1, delay 0.5 and 1.7 seconds played, the next entry begins 0.2 seconds
            // in. The loop lets one long step pass through several short entries.
            float over = prev.time - startAt;
            // Copied out first, because `pop_front` destroys the queued entry.
            TrackEntry next = t.queue.front();
            t.queue.pop_front();
            start(t, next, over);
        }
    }
}

void AnimationState::apply(Skeleton& skeleton) const {
    for (const Track& t : tracks_) {
        if (!t.current) continue;
        if (!t.from) {
            applyAnimation(*t.current, skeleton, 1);
            continue;
        }
        // `mixDuration` is above zero whenever `from` is set. The clamp matters when the
        // carried-over time already exceeds the fade, since `from` then stays until the next
        // update.
        float alpha = std::clamp(t.mixTime / t.mixDuration, 0.0f, 1.0f);
        // Bones the outgoing entry keys and the incoming one does not fade back to the pose below.
        const auto& outKeys = t.from->animation->keyed;
        const auto& inKeys = t.current->animation->keyed;
        struct Saved {
            size_t bone;
            Vec2 position, scale;
            float rotation;
        };
        // Has to be filled before the outgoing entry is written, while the bones still show the
        // lower tracks or the setup pose.
        std::vector<Saved> below;
        for (size_t b = 0; b < outKeys.size(); ++b)
            if (outKeys[b] & ~inKeys[b]) {
                const Bone& bone = skeleton.bones()[b];
                below.push_back({b, bone.localPosition(), bone.localScale(), bone.localRotation()});
            }
        applyAnimation(*t.from, skeleton, 1);
        applyAnimation(*t.current, skeleton, alpha);
        for (const Saved& s : below) {
            Bone& bone = skeleton.bones()[s.bone];
            // With 10 degrees below, 50 from the outgoing entry and alpha 0.25, the bone shows 40.
            bone.setLocalRotation(bone.localRotation() + wrap180(s.rotation - bone.localRotation()) * alpha);
            bone.setLocalPosition(bone.localPosition() + (s.position - bone.localPosition()) * alpha);
            bone.setLocalScale(bone.localScale() + (s.scale - bone.localScale()) * alpha);
        }
    }
}

}  // namespace engine
