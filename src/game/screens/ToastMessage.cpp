/*
 * Puts the text on a label under `msg`, opens the scale animation and schedules the close by name;
 * a missing label or animation is logged and the remaining steps still run.
 */
#include "game/screens/ToastMessage.h"

#include "engine/content/TypeBuilder.h"
#include "engine/core/Log.h"
#include "engine/ui/Label.h"
#include "game/screens/UIScaleAnimation.h"

namespace game {

using namespace engine;

void ToastMessage::show(const std::string& text) {
    Entity* m = msg.get();
    Label* label = m ? m->getInChildren<Label>(true) : nullptr;
    if (label) {
        label->setText(text);
    } else {
        Log::error("ToastMessage on '" + entity().name() + "': msg has no label for \"" + text + "\"");
    }
    if (auto* anim = get<UIScaleAnimation>()) {
        anim->open();
    } else {
        Log::error("ToastMessage on '" + entity().name() + "': no UIScaleAnimation on the toast");
    }
    // Drops the close pending from an earlier toast: one shown at 0 s and again at 2 s closes at 5
    // s, not 3 s.
    cancelInvoke("closeToast");
    invoke("closeToast", kShowSeconds);
}

void ToastMessage::closeToast() {
    if (auto* anim = get<UIScaleAnimation>()) anim->close();
}

void ToastMessage::registerType() {
    TypeBuilder<ToastMessage>("ToastMessage")
        .field("msg", &ToastMessage::msg)
        .op("closeToast", &ToastMessage::closeToast);
}

}  // namespace game
