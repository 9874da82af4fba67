// Content fields shared by every widget class, declared once for their type registrations.
#pragma once

#include "engine/content/TypeBuilder.h"
#include "engine/ui/Widget.h"

namespace engine {

// The lambdas take the concrete `T`, so inherited members are reached through the derived type and
// no pointer to a `Widget` member has to match `TypeBuilder<T>`. The same builder comes back,
// letting a class chain its own fields after these.
template <class T>
TypeBuilder<T>& addWidgetFields(TypeBuilder<T>& b) {
    return b.customField("size", [](T& w, const Json& j, LoadContext& ctx) { readField(j, w.size, ctx); })
        .customField("pivot", [](T& w, const Json& j, LoadContext& ctx) { readField(j, w.pivot, ctx); })
        .customField("anchor", [](T& w, const Json& j, LoadContext& ctx) { readField(j, w.anchor, ctx); })
        .customField("color", [](T& w, const Json& j, LoadContext& ctx) { readField(j, w.color, ctx); })
        .customField("raycastTarget",
                     [](T& w, const Json& j, LoadContext& ctx) { readField(j, w.raycastTarget, ctx); });
}

}  // namespace engine
