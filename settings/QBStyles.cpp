#include "settings/QBStyles.h"

#include "foundation/util/PublishedProperties.h"

namespace harlock {

namespace {

constexpr TColor clBtnFaceColor = int32_t(0x8000000F);

// Stores a changed value and reports the change.
template <class T, class F>
void Store(T& field, T value, F changed)
{
    if (field != value) {
        field = value;
        changed();
    }
}

const TColor kPaletteDefaults[TQBPalette::qpcCount] = {
    clBtnFaceColor,        // ActiveCondition
    clBlack,               // ConditionText
    clRed,                 // ConditionUnderlineText
    clNavy,                // ConditionItemText
    clInfoBk,              // ProcClient
    clWhite,               // TableClient
    clBlack,               // ItemText
    clWhite,               // SelectedItemText
    clSilver,              // ActiveCaption
    clBtnFaceColor,        // InactiveCaption
    clCaptionText,         // ActiveCaptionText
    clNavy,                // SubQuery
    clInactiveCaptionText, // InactiveCaptionText
    clBtnFaceColor,        // WorkSpace
    clBlue,                // Field
    clRed,                 // Operation
    clBlack,               // Aggragate
    clBlack,               // Predicate
    clGreen,               // Group
};

} // namespace

TQBPalette::TQBPalette(QObject* owner) : TPersistent(nullptr), FOwner(owner)
{
    std::copy(std::begin(kPaletteDefaults), std::end(kPaletteDefaults), FColors);
}

void TQBPalette::SetDefaults()
{
    for (int i = 0; i < qpcCount; ++i)
        SetColor(TQBPaletteColor(i), kPaletteDefaults[i]);
}

void TQBPalette::SetColor(TQBPaletteColor which, TColor value)
{
    if (FColors[which] == value)
        return;
    FColors[which] = value;
    if (OnColorChanged)
        OnColorChanged(which);
    if (OnChange)
        OnChange(this);
}

void TQBPalette::Assign(TPersistent* source)
{
    if (auto* other = qobject_cast<TQBPalette*>(source)) {
        static const TQBPaletteColor order[] = {
            qpcActiveCondition, qpcConditionText,  qpcConditionUnderlineText,
            qpcConditionItemText, qpcTableClient,  qpcItemText,
            qpcSelectedItemText, qpcProcClient,    qpcActiveCaption,
            qpcActiveCaptionText, qpcInactiveCaption, qpcInactiveCaptionText,
            qpcWorkSpace,         qpcField,        qpcAggragate,
            qpcPredicate,         qpcOperation,    qpcGroup,
            qpcSubQuery,
        };
        for (const TQBPaletteColor which : order) {
            // The underline colour's writer stores without notifying.
            if (which == qpcConditionUnderlineText)
                SetConditionUnderlineText(other->FColors[which]);
            else
                SetColor(which, other->FColors[which]);
        }
        return;
    }
    TPersistent::Assign(source);
}

TQBObjectStyle::TQBObjectStyle(QObject* owner) : TPersistent(nullptr), FOwner(owner) {}

void TQBObjectStyle::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TQBObjectStyle::SetBorderKind(TQBBorderKind value)
{
    Store(FBorderKind, value, [this] { Changed(); });
}

void TQBObjectStyle::SetFlat(bool value)
{
    Store(FFlat, value, [this] { Changed(); });
}

void TQBObjectStyle::SetFlatButtons(bool value)
{
    Store(FFlatButtons, value, [this] { Changed(); });
}

void TQBObjectStyle::Assign(TPersistent* source)
{
    if (!AssignPublishedFrom(this, source))
        TPersistent::Assign(source);
}

TQBStyle::TQBStyle(QObject* owner)
    : TPersistent(nullptr), FOwner(owner), FObjectStyle(new TQBObjectStyle(owner))
{
    FObjectStyle->setParent(this);
    FObjectStyle->OnChange = [this](QObject*) { Changed(qspObjectStyle); };
}

void TQBStyle::Changed(TQBStyleProperty which)
{
    if (OnStyleChanged)
        OnStyleChanged(which);
    if (OnChange)
        OnChange(this);
}

void TQBStyle::SetButtonStyle(TQBButtonStyle value)
{
    Store(FButtonStyle, value, [this] { Changed(qspButtonStyle); });
}

void TQBStyle::SetObjectStyle(TQBObjectStyle* value)
{
    if (value && value != FObjectStyle)
        FObjectStyle->Assign(value);
}

void TQBStyle::SetTableStyle(TQBTableStyle value)
{
    Store(FTableStyle, value, [this] { Changed(qspTableStyle); });
}

void TQBStyle::SetOldStyleLook(bool value)
{
    Store(FOldStyleLook, value, [this] { Changed(qspOldStyleLook); });
}

void TQBStyle::Assign(TPersistent* source)
{
    if (!AssignPublishedFrom(this, source))
        TPersistent::Assign(source);
}

} // namespace harlock
