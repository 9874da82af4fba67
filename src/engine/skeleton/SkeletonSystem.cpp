/*
 * Loads skeleton data from JSON and advances the registered animations, telling each one whether
 * its entity is near enough to the view to matter. The list holds plain pointers it does not own,
 * so an animation must leave through `remove` before it is destroyed. A view, once set, stays in
 * force until `setView` replaces it.
 */
#include "engine/skeleton/SkeletonSystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/skeleton/Ragdoll2D.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonData.h"

namespace engine {

SkeletonSystem& SkeletonSystem::install(Engine& engine) {
    engine.resources().addLoader<SkeletonData>(
        {".json"},
        [](const std::string& fullPath, Resources& resources) -> std::shared_ptr<SkeletonData> {
            auto text = resources.readFile(fullPath);
            if (!text) {
                Log::error("skeleton: cannot read '" + fullPath + "'");
                return nullptr;
            }
            std::vector<ContentError> errors;
            auto data = SkeletonData::parse(*text, resources.contentPath(fullPath), errors);
            // Parsing gives null after any error, so a bad file logs all its problems and then
            // fails to load.
            for (const ContentError& e : errors) Log::error("skeleton: " + e.text());
            return data;
        },
        // Reading and parsing touch nothing shared: the ten characters' lists load side by side.
        true);
    return engine.addSystem<SkeletonSystem>();
}

void SkeletonSystem::registerTypes() {
    SkeletonAnimation::registerType();
    Ragdoll2D::registerType();
}

void SkeletonSystem::animate(Engine&, float dt) {
    // By index: a hook may create skeleton animations, which join from the next frame on.
    size_t count = animations_.size();
    // The second bound covers a hook that removes animations and leaves the list shorter than
    // `count`.
    for (size_t i = 0; i < count && i < animations_.size(); ++i) {
        SkeletonAnimation* a = animations_[i];
        if (!a->isActiveAndEnabled()) continue;
        bool inView = true;
        if (view_ && a->cullOutsideView && a->skeletonData) {
            Affine2 m = a->entity().localToWorld();
            // The lengths of the two transformed axes, which rotation leaves unchanged; the larger
            // keeps the margin wide enough under uneven scaling. With reach 1.2 and scale 2 the
            // margin is 1.5 + 2.4 = 3.9, so a view ending at x = 10 still includes an origin at
            // 13.5.
            float scale = std::max(Vec2{m.a, m.b}.length(), Vec2{m.c, m.d}.length());
            float margin = kViewMargin + a->skeletonData->reach * scale;
            inView = m.tx >= view_->lower.x - margin && m.tx <= view_->upper.x + margin &&
                     m.ty >= view_->lower.y - margin && m.ty <= view_->upper.y + margin;
        }
        a->advance(dt, inView);
    }
}

void SkeletonSystem::add(SkeletonAnimation& animation) { animations_.push_back(&animation); }

// Keeps the order of the others; an animation not in the list changes nothing.
void SkeletonSystem::remove(SkeletonAnimation& animation) { std::erase(animations_, &animation); }

}  // namespace engine
