// Liveness shared by entities and components, and `Ref<T>`, the handle that reads as null once its target is destroyed.
#pragma once

#include <memory>

namespace engine {

/// The flag a `Ref` watches; it outlives the object it describes.
struct Lifetime {
    bool alive = true;
};

/// Base of everything a `Ref` can point at. Destruction first clears `alive` (at the call to destroy),
/// the memory goes at the end of the frame, so raw pointers stay usable within the frame.
class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { lifetime_->alive = false; }

    /// False from the moment the object is destroyed (not only once its memory is freed).
    bool isAlive() const { return lifetime_->alive; }
    const std::shared_ptr<Lifetime>& lifetime() const { return lifetime_; }

protected:
    void markDead() { lifetime_->alive = false; }

private:
    std::shared_ptr<Lifetime> lifetime_ = std::make_shared<Lifetime>();
};

/// A non-owning reference that reads as null once its target is destroyed. Cheap to copy.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target), life_(target ? target->lifetime() : nullptr) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    /// The target, or null when there is none or it has been destroyed.
    T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { *this = Ref(); }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<Lifetime> life_;
};

}  // namespace engine
