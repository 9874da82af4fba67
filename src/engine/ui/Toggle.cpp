/*
 * Holds an on/off state, mirrors it in a sprite and a checkmark entity, and notifies bindings and
 * then listeners when it changes.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/SpriteWidget.h"

namespace engine {

void Toggle::setIsOn(bool on) {
    // An unchanged value notifies nobody, so a listener that sets the same value again does not
    // recurse.
    if (on == isOn_) return;
    // State and visuals change before the callbacks, which therefore see the new state.
    setIsOnWithoutNotify(on);
    for (const UIBinding& b : std::vector<UIBinding>(onValueChanged)) b.call();
    auto listeners = listeners_;
    // isOn_ is read afresh for each listener, so if one flips the toggle, those after it receive
    // the newer value.
    for (auto& l : listeners) l(isOn_);
}

void Toggle::setIsOnWithoutNotify(bool on) {
    isOn_ = on;
    applyVisuals();
}

void Toggle::applyVisuals() {
    const std::string& s = isOn_ ? onSprite : offSprite;
    if (!s.empty())
        if (auto* w = get<SpriteWidget>()) w->setSprite(s);
    if (Entity* c = checkmark.get()) c->setActive(isOn_);
}

void Toggle::awake() { applyVisuals(); }

void Toggle::click() {
    if (interactable) setIsOn(!isOn_);
}

void Toggle::registerType() {
    TypeBuilder<Toggle>("Toggle")
        .customField("isOn",
                     [](Toggle& t, const Json& j, LoadContext& ctx) {
                         // Loading bypasses setIsOn, so no callback runs; awake applies the
                         // visuals.
                         bool v = t.isOn_;
                         readField(j, v, ctx);
                         t.isOn_ = v;
                     })
        .field("onSprite", &Toggle::onSprite)
        .field("offSprite", &Toggle::offSprite)
        .field("checkmark", &Toggle::checkmark)
        .customField("interactable",
                     [](Toggle& t, const Json& j, LoadContext& ctx) { readField(j, t.interactable, ctx); })
        .customField("onValueChanged", [](Toggle& t, const Json& j, LoadContext& ctx) {
            readBindings(j, t.onValueChanged, ctx);
        });
}

}  // namespace engine
