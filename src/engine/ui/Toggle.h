// An on/off switch: a value, a picture for each state, and a notification whenever the value changes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/Object.h"
#include "engine/ui/Clickable.h"
#include "engine/ui/UIBinding.h"

namespace engine {

class Toggle : public Clickable {
  public:
    /// Sprites of the entity's sprite widget in each state; empty leaves the widget alone.
    std::string onSprite, offSprite;
    /// Entity shown while on and hidden while off (a knob, a check mark); optional.
    Ref<Entity> checkmark;
    /// Operations called after every change of the value, in order, before the code listeners.
    std::vector<UIBinding> onValueChanged;

    bool isOn() const { return isOn_; }
    /// Sets the value; when it differs from the current one the visuals follow and every change callback
    /// runs (reading `isOn()` gives the new value). Setting the same value again notifies nobody.
    void setIsOn(bool on);
    /// Sets the value and the visuals without notifying.
    void setIsOnWithoutNotify(bool on);
    /// Adds a callback run with the new value after every change.
    void addChangeListener(std::function<void(bool)> listener) { listeners_.push_back(std::move(listener)); }

    void awake() override;
    /// Flips the value (notifying).
    void click() override;

    /// Registers the class and its content fields with the content loader.

    static void registerType();

  private:
    void applyVisuals();
    bool isOn_ = true;
    std::vector<std::function<void(bool)>> listeners_;
};

}  // namespace engine
