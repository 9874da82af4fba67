/*
 * Puts an icon into one of four looks through a shared step that activates a picture and sets its
 * sprite. The caller picks the method that fits the level; `isBossLevel` is not consulted here,
 * and marking one picture leaves the other as it was.
 */
#include "game/screens/LevelInfo.h"

#include "engine/content/TypeBuilder.h"
#include "engine/core/Log.h"
#include "engine/ui/SpriteWidget.h"

namespace game {

using engine::Entity;

Entity* LevelInfo::mark(const engine::Ref<Entity>& picture, const std::string& sprite) {
    Entity* p = picture.get();
    auto* widget = p ? p->get<engine::SpriteWidget>() : nullptr;
    // A missing entity and a missing widget end here alike, before anything is activated.
    if (!widget) {
        engine::Log::error("LevelInfo on '" + entity().name() + "': no picture with a sprite widget for '" +
                           sprite + "'");
        return nullptr;
    }
    p->setActive(true);
    widget->setSprite(sprite);
    return p;
}

void LevelInfo::passedNormal() { mark(CurrentLevel, "levelYellow01"); }

void LevelInfo::passedBoss() { mark(BossLevel, "levelBlue"); }

void LevelInfo::currentNormal() {
    if (Entity* p = mark(CurrentLevel, "levelYellow02")) {
        // Needs no null check, as `mark` returns the entity only when it found this widget.
        p->get<engine::SpriteWidget>()->makePixelPerfect();
        p->setLocalScale({0.5f, 1.0f});
    }
}

void LevelInfo::currentBoss() { mark(BossLevel, "levelBlue02"); }

void LevelInfo::registerType() {
    engine::TypeBuilder<LevelInfo>("LevelInfo")
        .field("BossLevel", &LevelInfo::BossLevel)
        .field("CurrentLevel", &LevelInfo::CurrentLevel)
        .field("isBossLevel", &LevelInfo::isBossLevel);
}

}  // namespace game
