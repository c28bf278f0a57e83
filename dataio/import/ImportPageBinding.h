#pragma once

#include <functional>
#include <utility>

namespace harlock {

// What an import wizard page writes its changes into: the settings it is bound to, and
// whether its owner is filling the controls meanwhile (then nothing is written).
template <typename TSettings> class TImportPageBinding {
public:
    // Each change goes into settings at once, except while quiet() answers true. A later
    // call binds the page to other settings.
    void Bind(TSettings* settings, std::function<bool()> quiet)
    {
        FBound = settings;
        FQuiet = std::move(quiet);
    }

protected:
    // The owner fills the controls.
    bool Quiet() const { return FQuiet && FQuiet(); }
    // Bound, and the owner not filling the controls.
    bool Live() const { return FBound && !Quiet(); }
    TSettings* Bound() const { return FBound; }

private:
    TSettings* FBound = nullptr;
    std::function<bool()> FQuiet;
};

} // namespace harlock
