#pragma once

// What a sub-object tab frame asks of the window that owns it: whether the description
// edited in the frame is saved.

namespace harlock {

class IDescriptionOwner {
public:
    virtual ~IDescriptionOwner() = default;
    virtual bool IsDescriptionSaved() const = 0;
    // False when the user edits a description; true once it is saved.
    virtual void SetDescriptionSaved(bool value) = 0;
};

} // namespace harlock
