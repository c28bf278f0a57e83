#pragma once

namespace harlock {

// An object reached through interfaces whose lifetime its owner manages by hand: taking
// or dropping an interface reference never frees it. Interfaces are abstract classes the
// descendant inherits; a query for one is a dynamic_cast.
class TUnknownBase {
public:
    virtual ~TUnknownBase() = default;

    template <typename Interface> Interface* QueryInterface()
    {
        return dynamic_cast<Interface*>(this);
    }
    // Reference counting answers fixed values and never frees the object.
    int AddRef() { return 1; }
    int Release() { return 0; }
};

} // namespace harlock
