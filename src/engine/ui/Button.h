// A pressable control: a normal sprite on its entity's sprite widget and click callbacks, from code or
// bound in content.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Clickable.h"
#include "engine/ui/UIBinding.h"

namespace engine {

class Button : public Clickable {
  public:
    /// Sprite shown on the entity's sprite widget; empty leaves the widget's sprite as it is.
    std::string normalSprite;
    /// Operations called on every click, in order, before the listeners added in code.
    std::vector<UIBinding> onClick;

    /// Sets the normal sprite and shows it at once.
    void setNormalSprite(const std::string& name);
    /// Adds a callback run on every click.
    void addClickListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void clearClickListeners() { listeners_.clear(); }

    void awake() override;
    void click() override;

    /// Registers the class and its content fields with the content loader.

    static void registerType();

  private:
    void applySprite();
    std::vector<std::function<void()>> listeners_;
};

}  // namespace engine
