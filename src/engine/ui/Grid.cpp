/*
 * Gathers the children that count, works out how many columns and rows they fill, and writes each
 * child's local position from its index. It runs at start and on request, so children added or
 * hidden later stay unarranged until reposition is called again.
 */
#include "engine/ui/Grid.h"

#include <algorithm>

#include "engine/content/TypeBuilder.h"
#include "engine/core/Entity.h"

namespace engine {

void Grid::reposition() {
    std::vector<Entity*> cells;
    for (Entity* c : entity().children())
        if (!c->isDestroying() && (!hideInactive || c->activeSelf())) cells.push_back(c);
    int n = static_cast<int>(cells.size());
    if (n == 0) return;
    int perLine = maxPerLine > 0 ? maxPerLine : n;
    // Rounds up so a part-filled line counts: 7 cells at 3 per line give (7 + 2) / 3 = 3 lines.
    int lines = (n + perLine - 1) / perLine;
    int across = std::min(n, perLine);
    int cols = arrangement == Arrangement::HORIZONTAL ? across : lines;
    int rows = arrangement == Arrangement::HORIZONTAL ? lines : across;
    // Three columns of width 100 start at -100, so their centres fall at -100, 0 and 100. The
    // vertical offset is positive because rows go down towards smaller y.
    float ox = centered ? -0.5f * static_cast<float>(cols - 1) * cellWidth : 0;
    float oy = centered ? 0.5f * static_cast<float>(rows - 1) * cellHeight : 0;
    for (int i = 0; i < n; ++i) {
        int along = i % perLine, line = i / perLine;
        int col = arrangement == Arrangement::HORIZONTAL ? along : line;
        int row = arrangement == Arrangement::HORIZONTAL ? line : along;
        Vec3 p = cells[static_cast<size_t>(i)]->localPosition();
        cells[static_cast<size_t>(i)]->setLocalPosition(
            {ox + static_cast<float>(col) * cellWidth, oy - static_cast<float>(row) * cellHeight, p.z});
    }
}

void Grid::registerType() {
    TypeBuilder<Grid>("Grid")
        .field("cellWidth", &Grid::cellWidth)
        .field("cellHeight", &Grid::cellHeight)
        .field("maxPerLine", &Grid::maxPerLine)
        .enumField("arrangement", &Grid::arrangement, {{"HORIZONTAL", 0}, {"VERTICAL", 1}})
        .field("hideInactive", &Grid::hideInactive)
        .field("centered", &Grid::centered)
        .op("reposition", &Grid::reposition);
}

}  // namespace engine
