#pragma once
// Every engine object (game objects, components) owns a slot in one table.
// A Ref<T> holds (slot, generation) and reads as empty once the object is gone,
// so code can keep handles to things that other code may destroy.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

struct Handle {
    uint32_t index = 0;  // 0 is the null handle
    uint32_t generation = 0;
    bool operator==(const Handle&) const = default;
};

class Object;

class ObjectTable {
public:
    static Handle add(Object* object);
    static void remove(Handle handle);
    static Object* get(Handle handle) {
        auto& s = slots();
        if (handle.index == 0 || handle.index >= s.size()) return nullptr;
        const Slot& slot = s[handle.index];
        return slot.generation == handle.generation ? slot.object : nullptr;
    }
    static size_t liveCount();

private:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
        uint32_t nextFree = 0;
    };
    // Inline: every Ref and handle look-up comes through here, many times a frame.
    static std::vector<Slot>& slots() {
        static std::vector<Slot> s(1);  // slot 0 stays null
        return s;
    }
    static uint32_t& freeHead();
    static size_t& live();
};

class Object {
public:
    Object() : handle_(ObjectTable::add(this)) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { ObjectTable::remove(handle_); }
    Handle handle() const { return handle_; }

private:
    Handle handle_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : handle_(object ? static_cast<const Object*>(object)->handle() : Handle{}) {}
    Ref(T& object) : handle_(static_cast<const Object&>(object).handle()) {}
    template <class U>
        requires std::is_base_of_v<T, U>
    Ref(const Ref<U>& other) : handle_(other.handle()) {}

    // Empty when the handle is gone or names something that is not a T.
    static Ref fromHandle(Handle h) {
        Ref r;
        if (dynamic_cast<T*>(ObjectTable::get(h))) r.handle_ = h;
        return r;
    }

    T* get() const { return static_cast<T*>(ObjectTable::get(handle_)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool alive() const { return get() != nullptr; }
    void reset() { handle_ = {}; }
    Handle handle() const { return handle_; }

    // Downcast; empty when the target is not a U.
    template <class U>
    Ref<U> as() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }

    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

private:
    Handle handle_;
};

}  // namespace engine
