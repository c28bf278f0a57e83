/*
 * Holds the appearance settings as a tree of published properties: small option groups, a scheme
 * that bundles nine of them, a list of schemes, and the options object that owns the list and the
 * index of the active scheme. The groups are plain data whose member initializers give the
 * starting values. They live by value inside their scheme, and the list lives by value inside the
 * options, so getters hand out pointers to parts and setters copy into them. AfterLoad and
 * BeforeSave bracket storage: between them the list starts with the built-in schemes, while a
 * saved list holds the user's alone.
 */
#pragma once

#include "settings/OptionsGroup.h"

namespace harlock {

// Look-and-feel kinds shared by several groups.
struct TAppearanceKinds {
    // Gives the enums a meta-object without making this a QObject. Properties elsewhere name them
    // in full, as harlock::TAppearanceKinds::..., because moc records the type as written text.
    Q_GADGET
public:
    enum TcxLookAndFeelKind { lfFlat, lfStandard, lfUltraFlat, lfOffice11 };
    Q_ENUM(TcxLookAndFeelKind)
    enum TcxEditBorderStyle {
        ebsNone,
        ebsSingle,
        ebsThick,
        ebsFlat,
        ebs3D,
        ebsUltraFlat,
        ebsOffice11
    };
    Q_ENUM(TcxEditBorderStyle)
};

// The settings for menus and toolbars. ShowRecentlyFirst and ShowFullMenus also exist in
// TAppearanceOptions, whose values overwrite these in AddBuiltInSchemes and BeforeSave, so a
// change made only here does not last through a save.
class TAppearanceBarOptions : public TOptionsGroup {
    Q_OBJECT
public:
    enum TdxBarManagerStyle {
        bmsStandard,
        bmsEnhanced,
        bmsFlat,
        bmsXP,
        bmsOffice11,
        bmsUseLookAndFeel
    };
    Q_ENUM(TdxBarManagerStyle)
    enum TdxBarMenuAnimations { maNone, maRandom, maUnfold, maSlide, maFade };
    Q_ENUM(TdxBarMenuAnimations)

private:
    // MEMBER lets moc read and write the field directly, with no accessor. The private label above
    // does not hide the properties, which are reached through the meta-object.
    Q_PROPERTY(TdxBarManagerStyle BarStyle MEMBER BarStyle)
    Q_PROPERTY(TdxBarMenuAnimations MenuAnimations MEMBER MenuAnimations)
    Q_PROPERTY(bool SunkenBorder MEMBER SunkenBorder)
    Q_PROPERTY(bool ShowRecentlyFirst MEMBER ShowRecentlyFirst)
    Q_PROPERTY(bool UseF10 MEMBER UseF10)
    Q_PROPERTY(bool ShowFullMenus MEMBER ShowFullMenus)
    Q_PROPERTY(bool FlatCloseButton MEMBER FlatCloseButton)
    Q_PROPERTY(bool FadedImages MEMBER FadedImages)

public:
    using TOptionsGroup::TOptionsGroup;
    void SetDefaults() override { ResetToInitialValues(this); }
    // Depends on the style alone and does not look at the FadedImages switch. With bmsOffice11,
    // the style of the first built-in scheme, it is false even though FadedImages starts as true.
    bool AllowsFadedImages() const { return BarStyle != bmsOffice11; }

    // A scheme built from the table gets its style, close button and two menu switches set. The
    // other fields of this group keep the initial values given here.
    TdxBarManagerStyle BarStyle = bmsFlat;
    TdxBarMenuAnimations MenuAnimations = maNone;
    bool SunkenBorder = false;
    bool ShowRecentlyFirst = false;
    bool UseF10 = true;
    bool ShowFullMenus = true;
    bool FlatCloseButton = false;
    bool FadedImages = true;
};

// The built-in table supplies Kind and NativeStyle; HideSelection and HideFocus stay at their
// initial values in every built-in scheme.
class TAppearanceTreeListOptions : public TOptionsGroup {
    Q_OBJECT
    Q_PROPERTY(harlock::TAppearanceKinds::TcxLookAndFeelKind Kind MEMBER Kind)
    Q_PROPERTY(bool NativeStyle MEMBER NativeStyle)
    Q_PROPERTY(bool HideSelection MEMBER HideSelection)
    Q_PROPERTY(bool HideFocus MEMBER HideFocus)
public:
    using TOptionsGroup::TOptionsGroup;
    void SetDefaults() override { ResetToInitialValues(this); }

    TAppearanceKinds::TcxLookAndFeelKind Kind = TAppearanceKinds::lfUltraFlat;
    bool NativeStyle = false;
    bool HideSelection = false;
    bool HideFocus = true;
};

// The common part of the edit control and check box groups. AddBuiltInSchemes sets border style,
// hot tracking and native style through this type, so both groups of a built-in scheme agree on
// them.
class TAppearanceCtrlOptions : public TOptionsGroup {
    Q_OBJECT
    Q_PROPERTY(int BorderColor MEMBER BorderColor)
    Q_PROPERTY(harlock::TAppearanceKinds::TcxEditBorderStyle BorderStyle MEMBER BorderStyle)
    Q_PROPERTY(bool HotTrack MEMBER HotTrack)
    Q_PROPERTY(bool NativeStyle MEMBER NativeStyle)
    Q_PROPERTY(bool Autosize MEMBER Autosize)
    Q_PROPERTY(bool Shadow MEMBER Shadow)
    Q_PROPERTY(bool TransparentBorder MEMBER TransparentBorder)
public:
    using TOptionsGroup::TOptionsGroup;
    void SetDefaults() override { ResetToInitialValues(this); }

    // Published as an int property, while the field itself is a TColor.
    TColor BorderColor = clWindowFrame;
    TAppearanceKinds::TcxEditBorderStyle BorderStyle = TAppearanceKinds::ebsUltraFlat;
    bool HotTrack = true;
    bool NativeStyle = false;
    bool Autosize = true;
    bool Shadow = false;
    bool TransparentBorder = false;
};

// Adds the drop-down button, the popup border and the drawn edges to the shared control settings.
class TAppearanceEditCtrlOptions : public TAppearanceCtrlOptions {
    Q_OBJECT
public:
    // Nested enums are registered with Q_ENUM in the class that declares them, so the properties
    // below can use the short names.
    enum TcxEditButtonStyle {
        btsDefault,
        bts3D,
        btsFlat,
        btsSimple,
        btsHotFlat,
        btsUltraFlat,
        btsOffice11
    };
    Q_ENUM(TcxEditButtonStyle)
    enum TcxEditButtonTransparency {
        ebtNone,
        ebtInactive,
        ebtAlways,
        ebtHideInactive,
        ebtHideUnselected
    };
    // The edges are separate bits, so that a set of them fits one value: left and right together
    // are 1 + 4 = 5.
    Q_ENUM(TcxEditButtonTransparency)
    enum TcxBorder { bLeft = 1, bTop = 2, bRight = 4, bBottom = 8 };
    Q_DECLARE_FLAGS(TcxBorders, TcxBorder)
    Q_FLAG(TcxBorders)
    enum TcxEditPopupBorderStyle { epbsDefault, epbsSingle, epbsFrame3D, epbsFlat };
    Q_ENUM(TcxEditPopupBorderStyle)

private:
    Q_PROPERTY(TcxEditButtonStyle ButtonStyle MEMBER ButtonStyle)
    Q_PROPERTY(TcxEditButtonTransparency ButtonTransparency MEMBER ButtonTransparency)
    Q_PROPERTY(TcxBorders Edges READ GetEdges WRITE SetEdges)
    TcxBorders GetEdges() const { return Edges; }
    // Private accessors are enough here: the code moc generates for the property runs as a member
    // of this class.
    void SetEdges(TcxBorders value) { Edges = value; }
    Q_PROPERTY(TcxEditPopupBorderStyle PopupBorderStyle MEMBER PopupBorderStyle)

public:
    using TAppearanceCtrlOptions::TAppearanceCtrlOptions;
    // Overridden again so that the call is made with this class, which has fields the base class
    // does not know.
    void SetDefaults() override { ResetToInitialValues(this); }

    TcxEditButtonStyle ButtonStyle = btsUltraFlat;
    TcxEditButtonTransparency ButtonTransparency = ebtNone;
    // All four edges, 1 + 2 + 4 + 8 = 15. The flag operators are declared only at the end of the
    // header, so | yields a plain integer here and the explicit conversion to TcxBorders is
    // required.
    TcxBorders Edges = TcxBorders(bLeft | bTop | bRight | bBottom);
    TcxEditPopupBorderStyle PopupBorderStyle = epbsFlat;
};

// Adds no field, so the inherited SetDefaults serves it as well. Being a class of its own, it
// gives the CheckBoxOptions property a type distinct from that of the edit controls.
class TAppearanceCheckBoxOptions : public TAppearanceCtrlOptions {
    Q_OBJECT
public:
    using TAppearanceCtrlOptions::TAppearanceCtrlOptions;
};

// The tab settings. The built-in table fills Kind and NativeStyle only, so the slant fields of a
// built-in scheme keep their initial values.
class TAppearanceTabCtrlOptions : public TOptionsGroup {
    Q_OBJECT
public:
    // Bits as well: slants on both sides are 1 + 2 = 3.
    enum TcxTabSlantPosition { spLeft = 1, spRight = 2 };
    Q_DECLARE_FLAGS(TcxTabSlantPositions, TcxTabSlantPosition)
    Q_FLAG(TcxTabSlantPositions)
    enum TcxTabSlantKind { skCutCorner, skSlant };
    Q_ENUM(TcxTabSlantKind)

private:
    Q_PROPERTY(harlock::TAppearanceKinds::TcxLookAndFeelKind Kind MEMBER Kind)
    Q_PROPERTY(bool Multiline MEMBER Multiline)
    Q_PROPERTY(bool HotTrack MEMBER HotTrack)
    Q_PROPERTY(bool NativeStyle MEMBER NativeStyle)
    Q_PROPERTY(bool Slants MEMBER Slants)
    Q_PROPERTY(TcxTabSlantPositions SlantPositions READ GetSlantPositions WRITE SetSlantPositions)
    TcxTabSlantPositions GetSlantPositions() const { return SlantPositions; }
    // Takes the whole set at once, so sides missing from the value are switched off.
    void SetSlantPositions(TcxTabSlantPositions value) { SlantPositions = value; }
    Q_PROPERTY(TcxTabSlantKind SlantKind MEMBER SlantKind)

public:
    using TOptionsGroup::TOptionsGroup;
    void SetDefaults() override { ResetToInitialValues(this); }

    TAppearanceKinds::TcxLookAndFeelKind Kind = TAppearanceKinds::lfUltraFlat;
    bool Multiline = false;
    bool HotTrack = false;
    bool NativeStyle = false;
    // Off at first, although SlantPositions and SlantKind already hold usable values.
    bool Slants = false;
    TcxTabSlantPositions SlantPositions = spLeft;
    TcxTabSlantKind SlantKind = skSlant;
};

// Both fields are set from the built-in table, Kind from its ButtonKind and NativeStyle from
// Native.
class TAppearanceButtonOptions : public TOptionsGroup {
    Q_OBJECT
    Q_PROPERTY(harlock::TAppearanceKinds::TcxLookAndFeelKind Kind MEMBER Kind)
    Q_PROPERTY(bool NativeStyle MEMBER NativeStyle)
public:
    using TOptionsGroup::TOptionsGroup;
    void SetDefaults() override { ResetToInitialValues(this); }

    TAppearanceKinds::TcxLookAndFeelKind Kind = TAppearanceKinds::lfUltraFlat;
    bool NativeStyle = false;
};

// Has its own border style, taken from GroupBorder in the built-in table and not from the
// EditBorder that edit controls use. Shadow is not in the table.
class TAppearanceGroupBoxOptions : public TOptionsGroup {
    Q_OBJECT
    Q_PROPERTY(harlock::TAppearanceKinds::TcxLookAndFeelKind Kind MEMBER Kind)
    Q_PROPERTY(bool NativeStyle MEMBER NativeStyle)
    Q_PROPERTY(bool Shadow MEMBER Shadow)
    Q_PROPERTY(harlock::TAppearanceKinds::TcxEditBorderStyle BorderStyle MEMBER BorderStyle)
public:
    using TOptionsGroup::TOptionsGroup;
    void SetDefaults() override { ResetToInitialValues(this); }

    TAppearanceKinds::TcxLookAndFeelKind Kind = TAppearanceKinds::lfUltraFlat;
    bool NativeStyle = false;
    bool Shadow = false;
    TAppearanceKinds::TcxEditBorderStyle BorderStyle = TAppearanceKinds::ebsUltraFlat;
};

// HotZone comes from the built-in table; HotZoneDrag stays true in the built-in schemes.
class TAppearanceSplitterOptions : public TOptionsGroup {
    Q_OBJECT
public:
    enum TcxSplitterHotZoneStyle { hzXP, hzMedia8, hzMedia9, hzSimple, hzNone };
    Q_ENUM(TcxSplitterHotZoneStyle)

private:
    Q_PROPERTY(TcxSplitterHotZoneStyle HotZone MEMBER HotZone)
    Q_PROPERTY(bool HotZoneDrag MEMBER HotZoneDrag)

public:
    using TOptionsGroup::TOptionsGroup;
    void SetDefaults() override { ResetToInitialValues(this); }

    TcxSplitterHotZoneStyle HotZone = hzXP;
    bool HotZoneDrag = true;
};

// NavBarViewFor translates Style into the view number: the initial nsOffice11 gives 12, nsSimple
// gives 8. A new style without a case there would also give 12.
class TAppearanceNavBarOptions : public TOptionsGroup {
    Q_OBJECT
public:
    enum TNavBarStyle { nsXP, nsSimple, nsAdvanced, nsOffice11 };
    Q_ENUM(TNavBarStyle)

private:
    Q_PROPERTY(TNavBarStyle Style MEMBER Style)
    Q_PROPERTY(bool Border MEMBER Border)

public:
    using TOptionsGroup::TOptionsGroup;
    void SetDefaults() override { ResetToInitialValues(this); }

    TNavBarStyle Style = nsOffice11;
    bool Border = false;
};

// The view number of the navigation-bar control for a style.
int32_t NavBarViewFor(TAppearanceNavBarOptions::TNavBarStyle style);

// One complete look with a name, usable as an item of TAppearanceSchemes. The property names must
// match the accessors made by the macro below, and Assign copies through the published properties,
// so a new group needs a member, a property, a macro line and an entry in the constructor's parent
// list.
class TAppearanceScheme : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(QByteArray SchemeName MEMBER SchemeName)
    Q_PROPERTY(harlock::TAppearanceBarOptions* BarOptions READ GetBarOptions WRITE SetBarOptions)
    Q_PROPERTY(harlock::TAppearanceTreeListOptions* TreeListOptions READ GetTreeListOptions WRITE SetTreeListOptions)
    Q_PROPERTY(harlock::TAppearanceEditCtrlOptions* EditCtrlOptions READ GetEditCtrlOptions WRITE SetEditCtrlOptions)
    Q_PROPERTY(harlock::TAppearanceCheckBoxOptions* CheckBoxOptions READ GetCheckBoxOptions WRITE SetCheckBoxOptions)
    Q_PROPERTY(harlock::TAppearanceTabCtrlOptions* TabCtrlOptions READ GetTabCtrlOptions WRITE SetTabCtrlOptions)
    Q_PROPERTY(harlock::TAppearanceButtonOptions* ButtonOptions READ GetButtonOptions WRITE SetButtonOptions)
    Q_PROPERTY(harlock::TAppearanceGroupBoxOptions* GroupBoxOptions READ GetGroupBoxOptions WRITE SetGroupBoxOptions)
    Q_PROPERTY(harlock::TAppearanceSplitterOptions* SplitterOptions READ GetSplitterOptions WRITE SetSplitterOptions)
    Q_PROPERTY(harlock::TAppearanceNavBarOptions* NavBarOptions READ GetNavBarOptions WRITE SetNavBarOptions)
public:
    // Without a collection the scheme belongs to no list.
    explicit TAppearanceScheme(TCollection* collection = nullptr);
    void Assign(TPersistent* source) override;

// Makes the accessor pair for one group: BarOptions yields GetBarOptions and SetBarOptions. The
// getter returns the address of the member, valid as long as the scheme lives. The setter copies
// the values and takes no ownership; null and the group itself are ignored, so writing back what
// the getter returned changes nothing.
#define HARLOCK_SCHEME_GROUP(Type, Name)                                                           \
    Type* Get##Name() { return &Name; }                                                            \
    void Set##Name(Type* value)                                                                    \
    {                                                                                              \
        if (value && value != &Name)                                                               \
            Name.Assign(value);                                                                    \
    }
    HARLOCK_SCHEME_GROUP(TAppearanceBarOptions, BarOptions)
    HARLOCK_SCHEME_GROUP(TAppearanceTreeListOptions, TreeListOptions)
    HARLOCK_SCHEME_GROUP(TAppearanceEditCtrlOptions, EditCtrlOptions)
    HARLOCK_SCHEME_GROUP(TAppearanceCheckBoxOptions, CheckBoxOptions)
    HARLOCK_SCHEME_GROUP(TAppearanceTabCtrlOptions, TabCtrlOptions)
    HARLOCK_SCHEME_GROUP(TAppearanceButtonOptions, ButtonOptions)
    HARLOCK_SCHEME_GROUP(TAppearanceGroupBoxOptions, GroupBoxOptions)
    HARLOCK_SCHEME_GROUP(TAppearanceSplitterOptions, SplitterOptions)
    HARLOCK_SCHEME_GROUP(TAppearanceNavBarOptions, NavBarOptions)
#undef HARLOCK_SCHEME_GROUP

    QByteArray SchemeName;
    // The constructor makes the scheme the QObject parent of these nine members. They must never
    // be deleted through a pointer.
    TAppearanceBarOptions BarOptions;
    TAppearanceTreeListOptions TreeListOptions;
    TAppearanceEditCtrlOptions EditCtrlOptions;
    TAppearanceCheckBoxOptions CheckBoxOptions;
    TAppearanceTabCtrlOptions TabCtrlOptions;
    TAppearanceButtonOptions ButtonOptions;
    TAppearanceGroupBoxOptions GroupBoxOptions;
    TAppearanceSplitterOptions SplitterOptions;
    TAppearanceNavBarOptions NavBarOptions;
};

// A typed list of schemes. The item class handed to the base constructor is what makes the static
// casts in Add, Insert and GetItem valid.
class TAppearanceSchemes : public TCollection {
    Q_OBJECT
public:
    explicit TAppearanceSchemes(QObject* owner = nullptr)
        : TCollection(ItemClassOf<TAppearanceScheme>(), owner)
    {
    }
    // Another scheme list: cleared here, then a copy of each item in order.
    void Assign(TPersistent* source) override;
    TAppearanceScheme* Add() { return static_cast<TAppearanceScheme*>(TCollection::Add()); }
    // Items from the index onwards move back by one, which AddBuiltInSchemes relies on to put its
    // schemes ahead of the user's.
    TAppearanceScheme* Insert(int32_t index)
    {
        return static_cast<TAppearanceScheme*>(TCollection::Insert(index));
    }
    // The list is const but the item is not: BeforeSave writes the menu switches through this
    // pointer.
    TAppearanceScheme* GetItem(int32_t index) const
    {
        return static_cast<TAppearanceScheme*>(TCollection::GetItem(index));
    }
    // The first scheme of exactly that name; -1 when none.
    int32_t IndexOfName(const QByteArray& name) const;
};

// The root of the appearance settings. The scheme list has two states: with the built-in schemes
// at 0-4 after SetDefaults or AfterLoad, and with the user's alone after BeforeSave. The active
// index is always meant for the first state, so index 6 is the second user scheme.
class TAppearanceOptions : public TOptionsGroup {
    Q_OBJECT
    Q_PROPERTY(harlock::TAppearanceSchemes* Schemes READ GetSchemes WRITE SetSchemes)
    Q_PROPERTY(int ActiveScheme READ GetActiveSchemeIndex WRITE SetActiveScheme)
    Q_PROPERTY(bool ShowFullMenus MEMBER ShowFullMenus)
    Q_PROPERTY(bool ShowRecentlyFirst MEMBER ShowRecentlyFirst)
public:
    // Sizes the table of built-in looks and bounds the loops that add and remove them. It is also
    // the index of the first user scheme.
    static constexpr int32_t kBuiltInSchemes = 5;

    explicit TAppearanceOptions(QObject* parent = nullptr);
    void SetDefaults() override;
    void Assign(TPersistent* source) override;
    // Inserts the five built-in schemes at positions 0-4.
    virtual void AddBuiltInSchemes();
    void RemoveBuiltInSchemes();
    // After a load: the built-in schemes ahead of the user's, and an
    // ActiveScheme beyond the list back to 0.
    void AfterLoad();
    // Before a save: only the user's schemes, with the menu switches.
    void BeforeSave();

    TAppearanceSchemes* GetSchemes() { return &Schemes; }
    // Copies the items into the own list, which stays the same object. Null and the list itself
    // are skipped, the latter because Assign clears the target before it copies.
    void SetSchemes(TAppearanceSchemes* value)
    {
        if (value && value != &Schemes)
            Schemes.Assign(value);
    }
    int32_t GetActiveSchemeIndex() const { return FActiveScheme; }
    // Stores the index unchecked, so it can be set before the list is filled. AfterLoad resets one
    // beyond the end, and GetActiveScheme answers nullptr for any index outside the list, negative
    // ones included.
    void SetActiveScheme(int32_t index) { FActiveScheme = index; }
    // nullptr when the index is outside the list.
    TAppearanceScheme* GetActiveScheme() const;
    // Picks between built-in schemes 0 and 3 by whether a theme is active, so the default can
    // differ from one machine to another.
    static int32_t GetDefaultActiveScheme();

    TAppearanceSchemes Schemes;
    // The leading copy of the two menu switches. A change reaches the user's schemes at the next
    // BeforeSave, and the built-in ones when they are next built.
    bool ShowFullMenus = true;
    bool ShowRecentlyFirst = false;

private:
    // A position and not a name: inserting or deleting schemes does not adjust it, so it can come
    // to mean another scheme.
    int32_t FActiveScheme = 0;
};

// The flag operators live beside their flags, where argument-dependent lookup finds them.
Q_DECLARE_OPERATORS_FOR_FLAGS(TAppearanceEditCtrlOptions::TcxBorders)
Q_DECLARE_OPERATORS_FOR_FLAGS(TAppearanceTabCtrlOptions::TcxTabSlantPositions)

} // namespace harlock
