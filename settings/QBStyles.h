#pragma once

#include "settings/OptionsGroup.h"
#include "sqlparse/qb/QBScriptFormat.h"

#include <functional>

namespace harlock {

// The colours of the query builder.
class TQBPalette : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(int ActiveCondition READ GetActiveCondition WRITE SetActiveCondition)
    Q_PROPERTY(int ConditionText READ GetConditionText WRITE SetConditionText)
    Q_PROPERTY(int ConditionItemText READ GetConditionItemText WRITE SetConditionItemText)
    Q_PROPERTY(int ProcClient READ GetProcClient WRITE SetProcClient)
    Q_PROPERTY(int TableClient READ GetTableClient WRITE SetTableClient)
    Q_PROPERTY(int ItemText READ GetItemText WRITE SetItemText)
    Q_PROPERTY(int SelectedItemText READ GetSelectedItemText WRITE SetSelectedItemText)
    Q_PROPERTY(int ActiveCaption READ GetActiveCaption WRITE SetActiveCaption)
    Q_PROPERTY(int InactiveCaption READ GetInactiveCaption WRITE SetInactiveCaption)
    Q_PROPERTY(int ActiveCaptionText READ GetActiveCaptionText WRITE SetActiveCaptionText)
    Q_PROPERTY(int SubQuery READ GetSubQuery WRITE SetSubQuery)
    Q_PROPERTY(int InactiveCaptionText READ GetInactiveCaptionText WRITE SetInactiveCaptionText)
    Q_PROPERTY(int WorkSpace READ GetWorkSpace WRITE SetWorkSpace)
    Q_PROPERTY(int Field READ GetField WRITE SetField)
    Q_PROPERTY(int Operation READ GetOperation WRITE SetOperation)
    Q_PROPERTY(int Aggragate READ GetAggragate WRITE SetAggragate)
    Q_PROPERTY(int Predicate READ GetPredicate WRITE SetPredicate)
    Q_PROPERTY(int Group READ GetGroup WRITE SetGroup)
public:
    // Which colour changed.
    enum TQBPaletteColor {
        qpcActiveCondition,
        qpcConditionText,
        qpcConditionUnderlineText,
        qpcConditionItemText,
        qpcProcClient,
        qpcTableClient,
        qpcItemText,
        qpcSelectedItemText,
        qpcActiveCaption,
        qpcInactiveCaption,
        qpcActiveCaptionText,
        qpcSubQuery,
        qpcInactiveCaptionText,
        qpcWorkSpace,
        qpcField,
        qpcOperation,
        qpcAggragate,
        qpcPredicate,
        qpcGroup,
        qpcCount
    };

    explicit TQBPalette(QObject* owner = nullptr);
    void SetDefaults();
    void Assign(TPersistent* source) override;
    QObject* GetOwner() const { return FOwner; }

    TColor Color(TQBPaletteColor which) const { return FColors[which]; }
    // Stores a changed colour, then calls OnColorChanged and OnChange.
    void SetColor(TQBPaletteColor which, TColor value);

#define HARLOCK_QB_COLOR(Name)                                                                     \
    TColor Get##Name() const { return FColors[qpc##Name]; }                                        \
    void Set##Name(TColor value) { SetColor(qpc##Name, value); }
    HARLOCK_QB_COLOR(ActiveCondition)
    HARLOCK_QB_COLOR(ConditionText)
    HARLOCK_QB_COLOR(ConditionItemText)
    HARLOCK_QB_COLOR(ProcClient)
    HARLOCK_QB_COLOR(TableClient)
    HARLOCK_QB_COLOR(ItemText)
    HARLOCK_QB_COLOR(SelectedItemText)
    HARLOCK_QB_COLOR(ActiveCaption)
    HARLOCK_QB_COLOR(InactiveCaption)
    HARLOCK_QB_COLOR(ActiveCaptionText)
    HARLOCK_QB_COLOR(SubQuery)
    HARLOCK_QB_COLOR(InactiveCaptionText)
    HARLOCK_QB_COLOR(WorkSpace)
    HARLOCK_QB_COLOR(Field)
    HARLOCK_QB_COLOR(Operation)
    HARLOCK_QB_COLOR(Aggragate)
    HARLOCK_QB_COLOR(Predicate)
    HARLOCK_QB_COLOR(Group)
#undef HARLOCK_QB_COLOR
    TColor GetConditionUnderlineText() const { return FColors[qpcConditionUnderlineText]; }
    // A plain store without notification.
    void SetConditionUnderlineText(TColor value) { FColors[qpcConditionUnderlineText] = value; }

    // The owner control repaints what shows the colour.
    std::function<void(TQBPaletteColor which)> OnColorChanged;
    std::function<void(QObject* sender)> OnChange;

private:
    QObject* FOwner;
    TColor FColors[qpcCount];
};

// The frame of table boxes.
class TQBObjectStyle : public TPersistent {
    Q_OBJECT
public:
    enum TQBBorderKind { qbkBump, qbkEtched, qbkRaised, qbkSunken };
    Q_ENUM(TQBBorderKind)

private:
    Q_PROPERTY(TQBBorderKind BorderKind READ GetBorderKind WRITE SetBorderKind)
    Q_PROPERTY(bool Flat READ GetFlat WRITE SetFlat)
    Q_PROPERTY(bool FlatButtons READ GetFlatButtons WRITE SetFlatButtons)

public:
    explicit TQBObjectStyle(QObject* owner = nullptr);
    void Assign(TPersistent* source) override;
    QObject* GetOwner() const { return FOwner; }

    TQBBorderKind GetBorderKind() const { return FBorderKind; }
    bool GetFlat() const { return FFlat; }
    bool GetFlatButtons() const { return FFlatButtons; }
    void SetBorderKind(TQBBorderKind value);
    void SetFlat(bool value);
    void SetFlatButtons(bool value);

    std::function<void(QObject* sender)> OnChange;

private:
    void Changed();

    QObject* FOwner;
    TQBBorderKind FBorderKind = qbkRaised;
    bool FFlat = true;
    bool FFlatButtons = true;
};

// Button and table look of the query builder.
class TQBStyle : public TPersistent {
    Q_OBJECT
public:
    // A fixed type: a stored value outside the names stays a value, which users range-check.
    enum TQBButtonStyle : int { qbsUltraFlat, qbs3DLook, qbsFlat };
    Q_ENUM(TQBButtonStyle)
    enum TQBTableStyle { qtsStandard, qtsXPStyle };
    Q_ENUM(TQBTableStyle)
    // Which property changed; qspObjectStyle for any property of the object style.
    enum TQBStyleProperty { qspButtonStyle, qspObjectStyle, qspTableStyle, qspOldStyleLook };

private:
    Q_PROPERTY(TQBButtonStyle ButtonStyle READ GetButtonStyle WRITE SetButtonStyle)
    Q_PROPERTY(harlock::TQBObjectStyle* ObjectStyle READ GetObjectStyle WRITE SetObjectStyle)
    Q_PROPERTY(TQBTableStyle TableStyle READ GetTableStyle WRITE SetTableStyle)
    Q_PROPERTY(bool OldStyleLook READ GetOldStyleLook WRITE SetOldStyleLook)

public:
    explicit TQBStyle(QObject* owner = nullptr);
    void Assign(TPersistent* source) override;
    QObject* GetOwner() const { return FOwner; }

    TQBButtonStyle GetButtonStyle() const { return FButtonStyle; }
    TQBObjectStyle* GetObjectStyle() const { return FObjectStyle; }
    TQBTableStyle GetTableStyle() const { return FTableStyle; }
    bool GetOldStyleLook() const { return FOldStyleLook; }
    void SetButtonStyle(TQBButtonStyle value);
    void SetObjectStyle(TQBObjectStyle* value);
    void SetTableStyle(TQBTableStyle value);
    void SetOldStyleLook(bool value);

    // The owner control repaints what shows the property; called before OnChange.
    std::function<void(TQBStyleProperty which)> OnStyleChanged;
    std::function<void(QObject* sender)> OnChange;

private:
    void Changed(TQBStyleProperty which);

    QObject* FOwner;
    TQBButtonStyle FButtonStyle = qbsUltraFlat;
    TQBObjectStyle* FObjectStyle;
    TQBTableStyle FTableStyle = qtsXPStyle;
    bool FOldStyleLook = false;
};

} // namespace harlock
