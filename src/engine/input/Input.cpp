/*
 * Turns SDL touch and mouse events into one pointer state per frame. Events and injected presses
 * are queued as drawable pixels; beginFrame then replays the queue in order, rebuilding the
 * one-frame flags, while the held state and the positions carry over. Window metrics must be
 * current when an event is handled, because its position is converted then and not at the replay.
 */
#include "engine/input/Input.h"

namespace engine {

void Input::setWindowMetrics(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight) {
    // Sizes below 1 become 1, so the divisions in fromWindow never meet a zero.
    windowWidth_ = windowWidth > 0 ? windowWidth : 1;
    windowHeight_ = windowHeight > 0 ? windowHeight : 1;
    pixelWidth_ = pixelWidth > 0 ? pixelWidth : 1;
    pixelHeight_ = pixelHeight > 0 ? pixelHeight : 1;
}

Vec2 Input::fromWindow(float x, float y) const {
    // With a window 1280 wide drawn at 2560 pixels, x = 100 becomes 100 * 2560 / 1280 = 200.
    return {x * static_cast<float>(pixelWidth_) / static_cast<float>(windowWidth_),
            y * static_cast<float>(pixelHeight_) / static_cast<float>(windowHeight_)};
}

Vec2 Input::fromNormalized(float x, float y) const {
    return {x * static_cast<float>(pixelWidth_), y * static_cast<float>(pixelHeight_)};
}

void Input::handleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_FINGERDOWN:
            // Only the first finger down steers the pointer; a second finger is ignored until it lifts.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || haveFinger_) return;
            haveFinger_ = true;
            finger_ = e.tfinger.fingerId;
            queue_.push_back({Kind::Down, fromNormalized(e.tfinger.x, e.tfinger.y)});
            break;
        case SDL_FINGERMOTION:
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || !haveFinger_ || e.tfinger.fingerId != finger_)
                return;
            queue_.push_back({Kind::Move, fromNormalized(e.tfinger.x, e.tfinger.y)});
            break;
        case SDL_FINGERUP:
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || !haveFinger_ || e.tfinger.fingerId != finger_)
                return;
            // A second finger still resting on the screen does not take over; steering needs a new
            // finger-down event.
            haveFinger_ = false;
            queue_.push_back({Kind::Up, fromNormalized(e.tfinger.x, e.tfinger.y)});
            break;
        // Mouse events that SDL synthesises from touches would count each tap twice.
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
            queue_.push_back(
                {Kind::Down, fromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y))});
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
            queue_.push_back(
                {Kind::Up, fromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y))});
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;
            queue_.push_back(
                {Kind::Move, fromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))});
            break;
        default:
            break;
    }
}

void Input::injectPress(Vec2 pixel) { queue_.push_back({Kind::Down, pixel}); }

void Input::injectRelease(Vec2 pixel) { queue_.push_back({Kind::Up, pixel}); }

void Input::beginFrame(Engine&) {
    began_ = ended_ = consumed_ = false;
    for (const Queued& q : queue_) {
        pointer_ = q.pixel;
        switch (q.kind) {
            case Kind::Down:
                // A Down while a press is already held starts no new press and keeps the first
                // press position.
                if (!down_) {
                    began_ = true;
                    pressPosition_ = q.pixel;
                }
                down_ = true;
                break;
            case Kind::Up:
                // A tap whose Down and Up arrive in the same frame sets both began_ and ended_ and
                // leaves down_ false, so it is not lost. An Up with no press held reports nothing.
                if (down_) ended_ = true;
                down_ = false;
                break;
            case Kind::Move:
                break;
        }
    }
    queue_.clear();
}

void Input::applicationPause(Engine&, bool paused) {
    if (!paused) return;
    queue_.clear();
    // Forgetting the finger lets the next one steer even if this one's lift never arrives.
    haveFinger_ = false;
    down_ = false;
}

}  // namespace engine
