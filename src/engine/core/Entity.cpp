/*
 * Keeps the scene hierarchy and works out world transforms on demand. An entity stores only local
 * position, rotation and scale; world values come from recursing up through parent_, so moving a
 * parent needs no update of its children. Transform and layer changes end in touch(), which queues
 * the entity for the engine. Changes of active flag or parent end in refreshHierarchy(), which
 * pushes the effective state down to components first, then children.
 */
#include "engine/core/Entity.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace engine {

Entity::Entity(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}

Entity::~Entity() = default;

void Entity::touch() {
    ++transformVersion_;
    // The flag keeps an entity from being queued twice, while the version still counts each
    // change.
    if (!listedMoved_) {
        listedMoved_ = true;
        engine_->moved_.push_back(this);
    }
}

void Entity::setLayer(int layer) {
    layer_ = layer;
    touch();
}

void Entity::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    refreshHierarchy();
}

void Entity::refreshHierarchy() {
    bool now = activeSelf_ && !destroying_ && (!parent_ || parent_->activeInHierarchy_);
    // Components and children depend on this result, so when it has not changed the walk stops
    // here.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    // Copies: hooks may add components or children while we walk.
    std::vector<Component*> comps;
    for (auto& c : components_) comps.push_back(c.get());
    for (Component* c : comps) engine_->refreshComponent(*c);
    // A hook may also move a child elsewhere, so each copied child is checked against its current
    // parent before it is refreshed.
    std::vector<Entity*> kids = children_;
    for (Entity* child : kids)
        if (child->parent_ == this) child->refreshHierarchy();
}

void Entity::setParent(Entity* parent, bool keepWorld) {
    if (parent == parent_ || parent == this) return;
    for (Entity* p = parent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    // Read before parent_ changes, because these values are computed through the old parent chain.
    Vec3 worldPos = position();
    float worldRot = rotation();
    Vec2 worldScale = lossyScale();

    auto& oldList = parent_ ? parent_->children_ : engine_->roots_;
    std::erase(oldList, this);
    parent_ = parent;
    (parent_ ? parent_->children_ : engine_->roots_).push_back(this);

    if (keepWorld) {
        setPosition(worldPos);
        setRotation(worldRot);
        // Dividing by the new parent's scale keeps the world size: world 6 under a parent of 2
        // stores 3. An axis where the parent is 0 cannot be divided and takes the world value.
        Vec2 ps = parent_ ? parent_->lossyScale() : Vec2{1, 1};
        localScale_ = {ps.x != 0 ? worldScale.x / ps.x : worldScale.x, ps.y != 0 ? worldScale.y / ps.y : worldScale.y};
    }
    // Needed even without keepWorld: the local values stay, but the world transform has changed.
    touch();
    refreshHierarchy();
}

int Entity::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : engine_->roots_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

Entity* Entity::findChild(std::string_view name) const {
    for (Entity* c : children_)
        if (!c->destroying_ && c->name_ == name) return c;
    return nullptr;
}

Entity* Entity::findDescendant(std::string_view name) const {
    // A match deep under the first child wins over a direct second child. A child being destroyed
    // hides its whole branch.
    for (Entity* c : children_) {
        if (c->destroying_) continue;
        if (c->name_ == name) return c;
        if (Entity* d = c->findDescendant(name)) return d;
    }
    return nullptr;
}

Affine2 Entity::localToWorld() const {
    Affine2 local = Affine2::fromTRS(localPosition_.xy(), localRotation_, localScale_);
    return parent_ ? parent_->localToWorld() * local : local;
}

Vec3 Entity::position() const {
    if (!parent_) return localPosition_;
    Vec3 p = parent_->position();
    // Only x and y go through the parent's matrix; depth is a plain sum. A parent at (10, 0, 1)
    // turned 90 degrees puts local (2, 0, 3) at about (10, 2, 4).
    Vec2 xy = parent_->localToWorld().apply(localPosition_.xy());
    return {xy.x, xy.y, p.z + localPosition_.z};
}

void Entity::setPosition(Vec3 world) {
    if (!parent_) {
        localPosition_ = world;
    } else {
        Vec2 xy = parent_->localToWorld().inverse().apply(world.xy());
        localPosition_ = {xy.x, xy.y, world.z - parent_->position().z};
    }
    touch();
}

float Entity::rotation() const { return parent_ ? parent_->rotation() + localRotation_ : localRotation_; }

void Entity::setRotation(float worldDegrees) {
    // Angles are not wrapped: world 90 under a parent at 30 stores 60, and 370 stores 340.
    localRotation_ = parent_ ? worldDegrees - parent_->rotation() : worldDegrees;
    touch();
}

Vec2 Entity::lossyScale() const {
    if (!parent_) return localScale_;
    Vec2 p = parent_->lossyScale();
    return {p.x * localScale_.x, p.y * localScale_.y};
}

Component* Entity::attach(std::unique_ptr<Component> c, const ComponentType& type) {
    Component* raw = c.get();
    // Owner and type are set, and the list owns the component, before the engine is told of it.
    raw->entity_ = this;
    raw->type_ = &type;
    components_.push_back(std::move(c));
    engine_->registerComponent(*raw);
    return raw;
}

}  // namespace engine
