/*
 * Records each label call, then draws it as one textured quad when there is a batch and a text
 * cache.
 */
#include "engine/ui/Gui.h"

#include "engine/render/DrawBatch.h"
#include "engine/render/TextCache.h"

namespace engine {

Gui::Gui(int width, int height, DrawBatch* batch, TextCache* text)
    : width_(width), height_(height), batch_(batch), text_(text) {}

void Gui::label(const GuiRect& rect, const std::string& text, const GuiStyle& style) {
    // Recorded ahead of the early returns, so calls that draw nothing still appear in labels().
    labels_.push_back({rect, text, style});
    if (!batch_ || !text_ || text.empty() || style.fontSize <= 0) return;
    float h = horizontalFraction(style.alignment);
    TextAlign align = h == 0 ? TextAlign::LEFT : h == 1 ? TextAlign::RIGHT : TextAlign::CENTER;
    const TextCache::Entry& e = text_->get(text, style.fontSize, style.bold, align);
    if (!e.texture) return;
    float w = static_cast<float>(e.width), th = static_cast<float>(e.height);
    // The fraction shares out the spare width: 80-pixel text centred in a 200-pixel rectangle
    // starts 60 pixels in.
    float x = rect.x + (rect.width - w) * h;
    float y = rect.y + (rect.height - th) * verticalFraction(style.alignment);
    Vec2 q[4] = {{x, y}, {x + w, y}, {x + w, y + th}, {x, y + th}};
    batch_->texture(e.texture, q, style.textColor);
}

}  // namespace engine
