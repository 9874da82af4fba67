/*
 * Answers a click by calling the content bindings and then the code listeners, and hands the
 * normal sprite to the entity's SpriteWidget on awake and from the setter. Assigning normalSprite
 * directly shows nothing until one of those two runs.
 */
#include "engine/ui/Button.h"

#include "engine/core/Entity.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/SpriteWidget.h"

namespace engine {

void Button::setNormalSprite(const std::string& name) {
    normalSprite = name;
    applySprite();
}

void Button::applySprite() {
    if (normalSprite.empty()) return;
    if (auto* w = get<SpriteWidget>()) w->setSprite(normalSprite);
}

void Button::awake() { applySprite(); }

void Button::click() {
    if (!interactable) return;
    // Walks a copy, because a binding may change onClick and invalidate iterators into it.
    for (const UIBinding& b : std::vector<UIBinding>(onClick)) b.call();
    // A listener may add or clear listeners; run the ones present at the click.
    auto listeners = listeners_;
    for (auto& l : listeners) l();
}

void Button::registerType() {
    // interactable and pressedScale are inherited, so &Button::interactable would be a pointer to
    // a Clickable member; the lambdas reach them through a Button instead.
    TypeBuilder<Button>("Button")
        .field("normalSprite", &Button::normalSprite)
        .customField("interactable",
                     [](Button& b, const Json& j, LoadContext& ctx) { readField(j, b.interactable, ctx); })
        .customField("pressedScale",
                     [](Button& b, const Json& j, LoadContext& ctx) { readField(j, b.pressedScale, ctx); })
        .customField("onClick",
                     [](Button& b, const Json& j, LoadContext& ctx) { readBindings(j, b.onClick, ctx); })
        .op("click", &Button::click)
        .rule([](const Button& b, RuleContext& rules) {
            RenderSystem::checkSprite(b, "normalSprite", b.normalSprite, rules);
        });
}

}  // namespace engine
