// Lays its children out in rows and columns of fixed cells, in sibling order, when asked.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Grid : public Component {
  public:
    enum class Arrangement { HORIZONTAL, VERTICAL };

    /// Distance between the centres of neighbouring cells, canvas units.
    float cellWidth = 100, cellHeight = 100;
    /// Cells per row (HORIZONTAL) or per column (VERTICAL); 0 puts every child on one line.
    int maxPerLine = 0;
    Arrangement arrangement = Arrangement::HORIZONTAL;
    /// Inactive children take no cell.
    bool hideInactive = true;
    /// The block of cells is centred on the grid's origin; otherwise the first cell sits on it and the
    /// rest go right and down.
    bool centered = true;

    /// Lays the children out again (their local positions; z is kept).
    void reposition();

    void start() override { reposition(); }

    /// Registers the class and its content fields with the content loader.

    static void registerType();
};

}  // namespace engine
