// Base of the UI controls that take presses (buttons, toggles): a press that begins on one belongs to it,
// and a release over it is a click.
#pragma once

#include "engine/core/Component.h"

namespace engine {

class Clickable : public Component {
  public:
    /// False: presses still stop here but do nothing.
    bool interactable = true;
    /// Size factor while held down, for feedback under the finger.
    float pressedScale = 0.94f;
    /// Brightness factor of the control's own widget while held down.
    float pressedTint = 0.82f;

    /// The press was released over the control.
    virtual void click() = 0;
};

}  // namespace engine
