/*
 * Resolves content-wired UI calls at the moment they fire, and reads them from JSON. Reading fills
 * in the target reference and the two names without checking that they fit together; the call then
 * searches the target's live components for a match, so a wrong name shows up as an error line
 * when the event happens, not at load.
 */
#include "engine/ui/UIBinding.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace engine {

void UIBinding::call() const {
    Entity* e = target.get();
    if (!e) {
        Log::error("UI binding '" + operation + "': its target entity is gone");
        return;
    }
    for (const auto& c : e->components()) {
        if (!c->isAlive()) continue;
        if (!component.empty() && c->type().name != component) continue;
        if (c->type().operations.count(operation)) {
            // Returning right after the call means one component at most runs the operation, and
            // the loop does not touch the component list again after the operation may have
            // changed it.
            c->callOperation(operation);
            return;
        }
    }
    Log::error("UI binding: '" + e->name() + "' has no " + (component.empty() ? "component" : component) +
               " with the operation '" + operation + "'");
}

// Built from the target's address, so it is meaningful within one run only. A target that is gone
// reads as 0, which changes the key.
std::string UIBinding::key() const {
    const void* p = target.get();
    return std::to_string(reinterpret_cast<uintptr_t>(p)) + "/" + component + "/" + operation;
}

void readBindings(const Json& j, std::vector<UIBinding>& out, LoadContext& ctx) {
    // Anything but an array leaves `out` as it was.
    if (!j.is_array()) {
        ctx.error("expected an array of {target, component, operation}");
        return;
    }
    out.clear();
    // Sized before reading: deferred references keep the address of their element.
    out.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        LoadContext::Scope at = ctx.at(i);
        const Json& b = j[i];
        if (!b.is_object() || !b.contains("target") || !b.contains("operation")) {
            ctx.error("expected {\"target\": entity, \"component\": name, \"operation\": name}");
            // The bad element keeps its slot as a default binding, so the others stay at their own
            // index.
            continue;
        }
        {
            LoadContext::Scope t = ctx.at("target");
            readField(b["target"], out[i].target, ctx);
        }
        if (b.contains("component")) {
            LoadContext::Scope c = ctx.at("component");
            readField(b["component"], out[i].component, ctx);
        }
        LoadContext::Scope o = ctx.at("operation");
        readField(b["operation"], out[i].operation, ctx);
    }
}

}  // namespace engine
