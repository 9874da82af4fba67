// Critically damped smoothing toward a target (Game Programming Gems 4, 1.10), without a speed limit.
#pragma once

#include "engine/core/Math.h"

namespace engine {

/// One step of critically damped motion from `current` toward `target`. `velocity` carries the state
/// between calls (units per second); `smoothTime` is roughly the time to reach the target, in seconds;
/// `deltaTime` is the step in seconds. There is no overshoot guard and no speed limit.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);
/// The same per axis.
Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime);

}  // namespace engine
