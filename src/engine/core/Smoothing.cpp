#include "engine/core/Smoothing.h"

#include <algorithm>

namespace engine {

float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    // A smoothing time of 0 would divide by zero; 0.0001 s is far below one frame, so it means "at once".
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * exp;
    return target + (change + temp) * exp;
}

Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime) {
    return {smoothDamp(current.x, target.x, velocity.x, smoothTime, deltaTime),
            smoothDamp(current.y, target.y, velocity.y, smoothTime, deltaTime),
            smoothDamp(current.z, target.z, velocity.z, smoothTime, deltaTime)};
}

}  // namespace engine
