// One way to hold a reference to a GameInput object, for every reference the
// module keeps (a registry entry's device and readings, the GameInput object,
// its dispatcher) and for those one call holds. A holder is taken by Out (a
// call that hands out a reference writes it there) or Share (one more on an
// object lent to the module), and goes by Reset, by a move onto it, or with
// the holder: its member is set to null before the release, so that it never
// names an object that may be gone.
#pragma once

#include "platform/gameinput_interface.h"

#include <utility>

template <typename Interface>
class Reference {
public:
    Reference() = default;
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;
    Reference(Reference&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    // Holds what `other` held; the reference held before goes after that.
    Reference& operator=(Reference&& other) noexcept {
        Drop(std::exchange(object_, std::exchange(other.object_, nullptr)));
        return *this;
    }
    ~Reference() { Reset(); }

    // Where a call that hands out a reference writes it, once the one held
    // (if any) has gone.
    Interface** Out() {
        Reset();
        return &object_;
    }
    // A reference of its own to `lent`, an object the caller may use only
    // while it is lent (a callback's device).
    void Share(Interface* lent) {
        lent->AddRef();
        Drop(std::exchange(object_, lent));
    }
    // Drops the reference, if any: the member is null before the release.
    void Reset() { Drop(std::exchange(object_, nullptr)); }

    Interface* Get() const { return object_; }
    Interface& operator*() const { return *object_; }
    Interface* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    // The one release, of a reference no member names any more.
    static void Drop(Interface* held) {
        if (held != nullptr) held->Release();
    }

    Interface* object_ = nullptr;
};
