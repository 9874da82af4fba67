#include "game/flow/SmoothCamera.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "engine/content/TypeBuilder.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Smoothing.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UICanvas.h"
#include "game/course/Node.h"
#include "game/course/NodeContainer.h"
#include "game/flow/GameController.h"
#include "game/player/PlayerController.h"
#include "game/player/ReflectRays.h"

namespace game {

namespace {

using Box = SmoothCamera::Box;
using engine::Vec2;
using engine::Vec3;
using ACTION = Node::ACTION_TYPE;

/// Layers of what a shot can meet on purpose: enemies and their hit zones, mirrors, hazards.
constexpr const char* kTargetLayers[] = {"Enemy", "HitZone", "Reflect", "Hazard"};
/// The player's own extent around its origin (the feet): the body, and a little ground under it.
constexpr Box kPlayerBox{{-0.8f, -0.6f}, {0.8f, 2.2f}};
/// A bounce of the sight counts as on a mirror within this distance of the mirror's bounds.
constexpr float kBounceSlack = 0.05f;

/// A jitter in -1..1 per axis that wanders fast but smoothly: a few sines at unrelated frequencies, so the
/// same shake always moves the view the same way.
Vec2 jitter(float t) {
    float x = 0.6f * std::sin(t * 71.0f) + 0.4f * std::sin(t * 113.0f + 1.7f);
    float y = 0.6f * std::sin(t * 89.0f + 0.9f) + 0.4f * std::sin(t * 131.0f + 2.3f);
    return {x, y};
}

Box merge(const Box& a, const Box& b) {
    return {{std::min(a.lo.x, b.lo.x), std::min(a.lo.y, b.lo.y)},
            {std::max(a.hi.x, b.hi.x), std::max(a.hi.y, b.hi.y)}};
}

bool contains(const Box& b, Vec2 p, float slack) {
    return p.x >= b.lo.x - slack && p.x <= b.hi.x + slack && p.y >= b.lo.y - slack && p.y <= b.hi.y + slack;
}

/// Distance from `p` to the path through `points`.
float distanceToPath(Vec2 p, const std::vector<Vec2>& points) {
    if (points.empty()) return INFINITY;
    float best = engine::distance(p, points.front());
    for (size_t i = 1; i < points.size(); ++i) {
        Vec2 a = points[i - 1], ab = points[i] - a;
        float len2 = ab.lengthSquared();
        float t = len2 > 0 ? std::clamp(engine::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        best = std::min(best, engine::distance(p, a + ab * t));
    }
    return best;
}

/// The segment root (the ancestor carrying a NodeContainer) that `e` belongs to, or null.
engine::Entity* segmentOf(engine::Entity* e) {
    for (; e; e = e->parent())
        if (e->get<NodeContainer>()) return e;
    return nullptr;
}

/// `value` moved into [lo, hi]; the middle of the two when the range is empty.
float clampInto(float value, float lo, float hi) {
    return lo <= hi ? std::clamp(value, lo, hi) : (lo + hi) / 2;
}

float smootherStep(float t) { return t * t * (3 - 2 * t); }

}  // namespace

void SmoothCamera::awake() {
    gameController = GameController::of(engine());
    if (!gameController)
        engine::Log::error("SmoothCamera: no GameController on an entity tagged GameController");
    camera_ = entity().get<engine::Camera>();
}

void SmoothCamera::shake(float strength, float seconds) {
    if (!std::isfinite(strength) || !std::isfinite(seconds) || strength < 0 || seconds < 0) {
        engine::Log::error("SmoothCamera::shake: strength " + std::to_string(strength) + " and seconds " +
                           std::to_string(seconds) + " must be finite and not negative");
        return;
    }
    if (strength == 0 || seconds == 0) return;
    float left = shakeSeconds_ > 0 ? 1.0f - shakeElapsed_ / shakeSeconds_ : 0.0f;
    if (strength < shakeStrength_ * left * left) return;
    shakeStrength_ = strength;
    shakeSeconds_ = seconds;
    shakeElapsed_ = 0;
}

Vec2 SmoothCamera::advanceShake(float dt) {
    if (shakeSeconds_ <= 0) return {};
    shakeElapsed_ += dt;
    if (shakeElapsed_ >= shakeSeconds_) {
        shakeStrength_ = shakeSeconds_ = shakeElapsed_ = 0;
        return {};
    }
    float left = 1.0f - shakeElapsed_ / shakeSeconds_;
    return jitter(shakeElapsed_) * (shakeStrength_ * left * left);
}

void SmoothCamera::screenSize(int& width, int& height) const {
    width = 1280;
    height = 720;
    if (auto* render = engine().findSystem<engine::RenderSystem>()) render->screenSize(width, height);
    width = std::max(width, 1);
    height = std::max(height, 1);
}

SmoothCamera::Stretch SmoothCamera::stretchToFrame() const {
    const GameController& gc = *gameController;
    const PlayerController* player = gc.playerController.get();
    int n = static_cast<int>(gc.nodeList.size());
    if (!player || gc.count < 0 || gc.count >= n) return {};
    auto node = [&](int i) { return gc.nodeList[static_cast<size_t>(i)].get(); };
    const Node* heading = node(gc.count);
    if (!heading) return {};
    // A loop (a boss arena) holding a stretch is framed all the way round.
    if (heading->isRepeat)
        for (int i = 0; i < n; ++i)
            if (node(i) && node(i)->isRepeat && node(i)->actionType == ACTION::START_SHOOT) return {i, 1};
    for (int i = gc.count; i < n; ++i) {
        const Node* ahead = node(i);
        if (!ahead) continue;
        if (ahead->actionType == ACTION::END_SHOOT) {
            // Inside a stretch: its first node is the last one before this end.
            for (int j = gc.count - 1; j >= 0; --j)
                if (node(j) && node(j)->actionType == ACTION::START_SHOOT) return {j, 1};
            return {};
        }
        if (ahead->actionType == ACTION::START_SHOOT) {
            // On the way in, the framing grows with the approach, so it moves no faster than the player.
            float d = engine::distance(player->entity().position().xy(), ahead->entity().position().xy());
            if (leadDistance <= 0) return {i, 0.0f};
            return {i, std::clamp(1 - d / leadDistance, 0.0f, 1.0f)};
        }
    }
    return {};
}

void SmoothCamera::collectTargets(int start) {
    const GameController& gc = *gameController;
    targets_.clear();
    hasStretchPath_ = false;
    mirrorsFramed_.clear();
    mirrors_.clear();
    const Node* first = gc.nodeList[static_cast<size_t>(start)].get();
    engine::Entity* segment = first ? segmentOf(&first->entity()) : nullptr;
    const NodeContainer* container = segment ? segment->get<NodeContainer>() : nullptr;
    if (!container) return;

    // The segment's stretches as paths through their nodes; this one's index among them.
    std::vector<std::vector<Vec2>> stretches;
    size_t mine = 0;
    bool inside = false;
    for (const engine::Ref<Node>& node : container->nodeList) {
        if (!node) continue;
        if (node->actionType == ACTION::START_SHOOT) {
            if (node.get() == first) mine = stretches.size();
            stretches.emplace_back();
            inside = true;
        }
        if (inside) stretches.back().push_back(node->entity().position().xy());
        if (node->actionType == ACTION::END_SHOOT) inside = false;
    }
    if (stretches.empty()) return;
    // The player stands all along the stretch.
    for (Vec2 at : stretches[mine]) {
        Box body{at + kPlayerBox.lo, at + kPlayerBox.hi};
        stretchPath_ = hasStretchPath_ ? merge(stretchPath_, body) : body;
        hasStretchPath_ = true;
    }
    // Enemies stand under the level's root, not in the segment: they go by the segment's span along x.
    float spanLo = segment->position().x;
    float spanHi = container->endPoint ? container->endPoint->position().x : spanLo;
    if (spanHi < spanLo) std::swap(spanLo, spanHi);

    std::vector<int> layers;
    for (const char* name : kTargetLayers) layers.push_back(engine::Layers::index(name));
    int enemyLayer = engine::Layers::index("Enemy");
    int reflectLayer = engine::Layers::index("Reflect");
    engine().forEachComponent([&](engine::Component& c) {
        auto* collider = dynamic_cast<engine::Collider*>(&c);
        if (!collider || !collider->isActiveAndEnabled()) return;
        int layer = collider->entity().layer();
        if (std::find(layers.begin(), layers.end(), layer) == layers.end()) return;
        auto [lo, hi] = collider->bounds();
        if (!(lo.x <= hi.x && lo.y <= hi.y)) return;
        Box box{lo, hi};
        if (layer == reflectLayer) mirrors_.emplace_back(collider);
        Vec2 centre = (lo + hi) * 0.5f;
        engine::Entity* owner = segmentOf(&collider->entity());
        bool ours = owner ? owner == segment : centre.x >= spanLo && centre.x <= spanHi;
        if (!ours) return;
        size_t nearest = 0;
        float best = INFINITY;
        for (size_t s = 0; s < stretches.size(); ++s) {
            float d = distanceToPath(centre, stretches[s]);
            if (d < best) best = d, nearest = s;
        }
        if (nearest != mine || best > targetReach) return;
        if (layer == enemyLayer) {
            box.lo.y -= groundShown;
            box.lo.x -= bodyReach;
            box.hi.x += bodyReach;
        }
        if (layer == reflectLayer) mirrorsFramed_.push_back(collider);
        targets_.push_back(box);
    });
}

void SmoothCamera::addSightBounces() {
    const PlayerController* player = gameController->playerController.get();
    const ReflectRays* sight = player && player->aimLazer ? player->aimLazer->get<ReflectRays>() : nullptr;
    if (!sight || !sight->isActive || sight->points().size() < 3) return;
    const std::vector<Vec3>& points = sight->points();
    std::optional<Vec2> stop = sight->stopPoint();
    Vec2 from = points.front().xy();
    // The bounces before the drawn line stops: the last point only ends the final ray.
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        Vec2 at = points[i].xy();
        if (stop && distanceToPath(*stop, {from, at}) < kBounceSlack) break;
        from = at;
        for (const engine::Ref<engine::Collider>& mirror : mirrors_) {
            const engine::Collider* m = mirror.get();
            if (!m || std::find(mirrorsFramed_.begin(), mirrorsFramed_.end(), m) != mirrorsFramed_.end())
                continue;
            auto [lo, hi] = m->bounds();
            Box box{lo, hi};
            if (!contains(box, at, kBounceSlack)) continue;
            if (distanceToPath(at, {player->entity().position().xy()}) > targetReach) continue;
            mirrorsFramed_.push_back(m);
            targets_.push_back(box);
        }
    }
}

void SmoothCamera::easeTargetBox(float realDt) {
    if (targets_.empty()) return;
    Box wanted = hasStretchPath_ ? stretchPath_ : targets_.front();
    for (const Box& b : targets_) wanted = merge(wanted, b);
    if (!hasTargetBox_ || weight_ <= 0) {
        // Nothing framed yet: the weight eases in from the plain follow, so the box may start where it is.
        // Later it grows by the mirrors the sight finds, which it takes in smoothly.
        targetBox_ = wanted;
        targetBoxVelocity_ = {};
        hasTargetBox_ = true;
        return;
    }
    float t = framingTime / 2;
    Box& v = targetBoxVelocity_;
    targetBox_.lo.x = engine::smoothDamp(targetBox_.lo.x, wanted.lo.x, v.lo.x, t, realDt);
    targetBox_.lo.y = engine::smoothDamp(targetBox_.lo.y, wanted.lo.y, v.lo.y, t, realDt);
    targetBox_.hi.x = engine::smoothDamp(targetBox_.hi.x, wanted.hi.x, v.hi.x, t, realDt);
    targetBox_.hi.y = engine::smoothDamp(targetBox_.hi.y, wanted.hi.y, v.hi.y, t, realDt);
}

Vec3 SmoothCamera::frameStretch(const PlayerController& player, float realDt) {
    if (baseHeight_ < 0) baseHeight_ = camera_->height;
    Stretch stretch = stretchToFrame();
    // The next stretch's targets come in once the last stretch's framing has eased out.
    if (stretch.start >= 0 && stretch.start != framedStretch_ && weight_ <= 0) {
        collectTargets(stretch.start);
        framedStretch_ = stretch.start;
    }
    framing_ = stretch.start >= 0 && stretch.start == framedStretch_ && !targets_.empty();
    if (framing_) addSightBounces();
    easeTargetBox(realDt);
    // The weight follows the goal, but never faster than a whole ease in `framingTime`.
    float goal = framing_ ? stretch.goal : 0.0f;
    float step = framingTime > 0 ? realDt / framingTime : 1.0f;
    weight_ = std::clamp(goal, weight_ - step, weight_ + step);
    if (weight_ <= 0 || !hasTargetBox_) {
        camera_->height = baseHeight_;
        return follow_;
    }
    // What must show: the targets (eased), the player as it is now, and a margin round them all.
    Vec2 feet = player.entity().position().xy();
    Box need = merge(targetBox_, {feet + kPlayerBox.lo, feet + kPlayerBox.hi});
    need.lo = need.lo - Vec2{framingMargin, framingMargin};
    need.hi = need.hi + Vec2{framingMargin, framingMargin};
    // The smallest view at least the camera's own height that holds it below the reserved top band, placed
    // as near the follow as it can be.
    int w = 0, h = 0;
    screenSize(w, h);
    float a = static_cast<float>(w) / static_cast<float>(h);
    float canvasHeight = engine::UICanvas::visibleSize(w, h).y;
    float shown = 1.0f - std::clamp(topReserve / canvasHeight, 0.0f, 0.5f);
    float height = std::max({baseHeight_, (need.hi.y - need.lo.y) / shown, (need.hi.x - need.lo.x) / a});
    height = std::min(height, baseHeight_ * std::max(1.0f, maxZoomOut));
    float halfW = height * a / 2, halfH = height / 2;
    Vec2 centre{clampInto(follow_.x, need.hi.x - halfW, need.lo.x + halfW),
                clampInto(follow_.y, need.hi.y + height * (1 - shown) - halfH, need.lo.y + halfH)};
    float s = smootherStep(weight_);
    camera_->height = engine::lerp(baseHeight_, height, s);
    return {engine::lerp(follow_.x, centre.x, s), engine::lerp(follow_.y, centre.y, s), follow_.z};
}

void SmoothCamera::lateUpdate() {
    Vec3 position = entity().position();
    if (!(position == placed_)) follow_ = position;
    float realDt = engine().time().unscaledDeltaTime;
    Vec3 view = follow_;
    PlayerController* player = gameController ? gameController->playerController.get() : nullptr;
    if (canFollow && player && player->camPosition) {
        Vec3 anchor = player->camPosition->position();
        follow_ = engine::smoothDamp(follow_, Vec3{anchor.x, anchor.y, kDepth}, velocity, smoothTime,
                                     engine().time().deltaTime);
        view = camera_ ? frameStretch(*player, realDt) : follow_;
    }
    shakeOffset_ = advanceShake(realDt);
    placed_ = view + Vec3(shakeOffset_);
    entity().setPosition(placed_);
}

void SmoothCamera::registerType() {
    engine::TypeBuilder<SmoothCamera>("SmoothCamera")
        .field("canFollow", &SmoothCamera::canFollow)
        .field("smoothTime", &SmoothCamera::smoothTime)
        .field("framingTime", &SmoothCamera::framingTime)
        .field("framingMargin", &SmoothCamera::framingMargin)
        .field("groundShown", &SmoothCamera::groundShown)
        .field("bodyReach", &SmoothCamera::bodyReach)
        .field("topReserve", &SmoothCamera::topReserve)
        .field("leadDistance", &SmoothCamera::leadDistance)
        .field("targetReach", &SmoothCamera::targetReach)
        .field("maxZoomOut", &SmoothCamera::maxZoomOut);
}

}  // namespace game
