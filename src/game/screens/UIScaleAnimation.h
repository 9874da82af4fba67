// Pop-in and shrink-out of a dialog: it grows from nothing to full size with a slight overshoot when
// opened, and shrinks back to nothing and is deactivated when closed.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/AnimationCurve.h"

namespace game {

class UIScaleAnimation : public engine::Component {
  public:
    /// The entity that is scaled, activated and deactivated (set per dialog in the scene).
    engine::Ref<engine::Entity> dialogEntity;
    /// Seconds of the pop-in and of the shrink.
    float duration = 0.2f;
    /// Seconds of wait before either tween starts moving.
    float startDelay = 0.1f;
    /// Scale at the end of the pop-in.
    engine::Vec3 scaleTo{1, 1, 1};
    /// Scale at the end of the shrink.
    engine::Vec3 shrinkTo{0, 0, 0};
    /// Maps tween progress to the interpolation factor; both tweens use it.
    engine::AnimationCurve animationCurve = defaultCurve();

    /// Rises from 0 to 1.2 at 70 % of the time and settles at 1.
    static engine::AnimationCurve defaultCurve();

    /// Shows the dialog: runs `init`.
    void open() { init(); }
    /// Hides the dialog: runs `setDisable`.
    void close() { setDisable(); }

    /// Pop-in: scale 0, tween towards `scaleTo`, drop any pending hide, activate the dialog.
    void init();
    /// Shrink-out: scale 1, tween towards `shrinkTo`, hide the dialog when the tween ends.
    void setDisable();
    /// Deactivates the dialog.
    void hideDialog();

    void onEnable() override { init(); }
    void onDisable() override { setDisable(); }

    /// Registers the class and its content fields with the content loader.

    static void registerType();

  private:
    engine::Entity* dialog();
};

}  // namespace game
