#pragma once

#include "foundation/util/CommonClasses.h"
#include "foundation/util/PublishedProperties.h"

namespace harlock {

// Colours the option groups name (system colours are 0x80000000 + index).
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clBlack = 0x000000;
constexpr TColor clNavy = 0x800000;
constexpr TColor clGreen = 0x008000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clWindowFrame = int32_t(0x80000006);
constexpr TColor clCaptionText = int32_t(0x80000009);
constexpr TColor clHighlight = int32_t(0x8000000D);
constexpr TColor clInactiveCaptionText = int32_t(0x80000013);
constexpr TColor clInfoBk = int32_t(0x80000018);

// A settings group of the options tree. Assign copies every published
// property from a group of this class or a class related to it by
// derivation; descendants with unpublished fields copy those themselves.
// A group that holds groups creates them in Create, through virtual
// operations that a flavour overrides.
class TOptionsGroup : public TSettingsGroup {
    Q_OBJECT
public:
    explicit TOptionsGroup(QObject* parent = nullptr) : TSettingsGroup(parent) {}
    void Assign(TPersistent* source) override;
    // Creates the sub-groups; called once, right after construction.
    virtual void Create() {}
};

// Sets the published properties of group to the values a new T starts with.
template <class T>
void ResetToInitialValues(T* group)
{
    T fresh;
    CopyPublishedProperties(group, &fresh);
}

// A new group of class T below parent, its sub-groups created and its
// defaults set.
template <class T>
T* NewOptionsGroup(QObject* parent)
{
    auto* group = new T(parent);
    if constexpr (requires { group->Create(); })
        group->Create();
    group->SetDefaults();
    return group;
}

} // namespace harlock
