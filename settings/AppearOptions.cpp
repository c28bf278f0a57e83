/*
 * Fills, copies, loads and saves the list of appearance schemes, with a fixed table of built-in
 * looks at its head. AddBuiltInSchemes turns each table row into a scheme at the row's own
 * position, so user schemes follow from index 5. BeforeSave takes the built-in ones off and
 * AfterLoad puts them back, and the active index goes on counting them throughout. The two menu
 * switches are held by the options object and copied into built-in schemes when these are built,
 * into user schemes before a save.
 */
#include "settings/AppearOptions.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/ItemIndex.h"
#include "settings/SettingsRoutines.h"

namespace harlock {

namespace {

using K = TAppearanceKinds;

// One built-in look as plain values, which AddBuiltInSchemes spreads over the option groups of a
// scheme. Some fields feed several groups: EditBorder and EditHotTrack go to edit controls and
// check boxes alike.
struct TBuiltInScheme {
    const char* NameId;
    const char* Name;
    TAppearanceBarOptions::TdxBarManagerStyle BarStyle;
    bool FlatCloseButton;
    K::TcxLookAndFeelKind TabKind;
    K::TcxLookAndFeelKind TreeKind;
    K::TcxEditBorderStyle EditBorder;
    bool EditHotTrack;
    TAppearanceEditCtrlOptions::TcxEditButtonStyle ButtonStyle;
    TAppearanceEditCtrlOptions::TcxEditPopupBorderStyle PopupBorder;
    K::TcxLookAndFeelKind ButtonKind;
    K::TcxLookAndFeelKind GroupKind;
    K::TcxEditBorderStyle GroupBorder;
    TAppearanceSplitterOptions::TcxSplitterHotZoneStyle HotZone;
    TAppearanceNavBarOptions::TNavBarStyle NavStyle;
    bool NavBorder;
    // Becomes NativeStyle in six groups: tabs, tree lists, check boxes, edit controls, buttons and
    // group boxes.
    bool Native;
};

// The row number is the scheme's index in the list, and GetDefaultActiveScheme returns such
// numbers, so the order of rows matters. A sixth row compiles only after kBuiltInSchemes is
// raised, and that moves the index of every user scheme up by one.
const TBuiltInScheme kBuiltIn[TAppearanceOptions::kBuiltInSchemes] = {
    {"sOffice11Style", "Office 11 style", TAppearanceBarOptions::bmsOffice11, true, K::lfUltraFlat,
     K::lfUltraFlat, K::ebsUltraFlat, true, TAppearanceEditCtrlOptions::btsUltraFlat,
     TAppearanceEditCtrlOptions::epbsFlat, K::lfUltraFlat, K::lfUltraFlat, K::ebsUltraFlat,
     TAppearanceSplitterOptions::hzMedia9, TAppearanceNavBarOptions::nsOffice11, false, true},
    {"sOfficeXPStyle", "Office XP style", TAppearanceBarOptions::bmsFlat, true, K::lfUltraFlat,
     K::lfFlat, K::ebsFlat, false, TAppearanceEditCtrlOptions::btsFlat,
     TAppearanceEditCtrlOptions::epbsSingle, K::lfFlat, K::lfFlat, K::ebsFlat,
     TAppearanceSplitterOptions::hzMedia8, TAppearanceNavBarOptions::nsSimple, false, false},
    {"sOffice2kStyle", "Office 2000 style", TAppearanceBarOptions::bmsEnhanced, false,
     K::lfStandard, K::lfStandard, K::ebs3D, false, TAppearanceEditCtrlOptions::bts3D,
     TAppearanceEditCtrlOptions::epbsFrame3D, K::lfStandard, K::lfStandard, K::ebs3D,
     TAppearanceSplitterOptions::hzSimple, TAppearanceNavBarOptions::nsSimple, true, false},
    {"sWinXPStyle", "Windows native style", TAppearanceBarOptions::bmsXP, false, K::lfStandard,
     K::lfStandard, K::ebs3D, false, TAppearanceEditCtrlOptions::bts3D,
     TAppearanceEditCtrlOptions::epbsFrame3D, K::lfStandard, K::lfStandard, K::ebs3D,
     TAppearanceSplitterOptions::hzXP, TAppearanceNavBarOptions::nsXP, true, true},
    {"sClassicStyle", "Classic style", TAppearanceBarOptions::bmsStandard, false, K::lfStandard,
     K::lfStandard, K::ebs3D, false, TAppearanceEditCtrlOptions::bts3D,
     TAppearanceEditCtrlOptions::epbsFrame3D, K::lfStandard, K::lfStandard, K::ebs3D,
     TAppearanceSplitterOptions::hzSimple, TAppearanceNavBarOptions::nsSimple, true, false},
};

} // namespace

int32_t NavBarViewFor(TAppearanceNavBarOptions::TNavBarStyle style)
{
    switch (style) {
    case TAppearanceNavBarOptions::nsXP:
        return 11;
    case TAppearanceNavBarOptions::nsSimple:
        return 8;
    case TAppearanceNavBarOptions::nsAdvanced:
        return 10;
    // nsOffice11 has no case of its own and gets 12 here, as does a value outside the enum.
    default:
        return 12;
    }
}

TAppearanceScheme::TAppearanceScheme(TCollection* collection) : TCollectionItem(collection)
{
    // The list type is spelled out because the nine addresses have different types and none could
    // be deduced. The groups are members, not heap objects: they are destroyed before the QObject
    // base of the scheme and leave its child list by then, so the parent does not delete them a
    // second time.
    for (TSettingsGroup* group : std::initializer_list<TSettingsGroup*>{
             &BarOptions, &TreeListOptions, &EditCtrlOptions, &CheckBoxOptions, &TabCtrlOptions,
             &ButtonOptions, &GroupBoxOptions, &SplitterOptions, &NavBarOptions})
        group->setParent(this);
}

void TAppearanceScheme::Assign(TPersistent* source)
{
    // The base class gets the source only when the property copy reports false.
    if (!AssignPublishedFrom(this, source))
        TCollectionItem::Assign(source);
}

void TAppearanceSchemes::Assign(TPersistent* source)
{
    // A null source or an object of another class fails the cast and goes on to the base class.
    if (auto* other = qobject_cast<TAppearanceSchemes*>(source)) {
        CopyItemsOf(other);
        return;
    }
    TCollection::Assign(source);
}

int32_t TAppearanceSchemes::IndexOfName(const QByteArray& name) const
{
    return IndexOfItemWith(*this, &TAppearanceScheme::SchemeName, name);
}

TAppearanceOptions::TAppearanceOptions(QObject* parent) : TOptionsGroup(parent)
{
    Schemes.setParent(this);
}

// Both results are rows of kBuiltIn: 0 is the Office 11 look, taken while a theme is active, and 3
// the Windows native look.
int32_t TAppearanceOptions::GetDefaultActiveScheme() { return IsThemeActive() ? 0 : 3; }

void TAppearanceOptions::AddBuiltInSchemes()
{
    Schemes.BeginUpdate();
    for (int32_t i = 0; i < kBuiltInSchemes; ++i) {
        const TBuiltInScheme& b = kBuiltIn[i];
        // Inserting at i instead of appending pushes the schemes already there back: two user
        // schemes at 0 and 1 end up at 5 and 6. The list must not hold the built-in ones yet, as a
        // second call would insert five more.
        TAppearanceScheme* s = Schemes.Insert(i);
        s->SchemeName =
            LocalizeMessage(QString::fromLatin1(b.NameId), QString::fromLatin1(b.Name)).toUtf8();
        s->BarOptions.BarStyle = b.BarStyle;
        s->BarOptions.FlatCloseButton = b.FlatCloseButton;
        s->BarOptions.ShowRecentlyFirst = ShowRecentlyFirst;
        s->BarOptions.ShowFullMenus = ShowFullMenus;
        s->TabCtrlOptions.Kind = b.TabKind;
        s->TabCtrlOptions.NativeStyle = b.Native;
        s->TreeListOptions.Kind = b.TreeKind;
        s->TreeListOptions.NativeStyle = b.Native;
        // The casts give both pointers the common base type, without which the braced list has no
        // single element type.
        for (TAppearanceCtrlOptions* ctrl :
             {static_cast<TAppearanceCtrlOptions*>(&s->CheckBoxOptions),
              static_cast<TAppearanceCtrlOptions*>(&s->EditCtrlOptions)}) {
            ctrl->BorderStyle = b.EditBorder;
            ctrl->HotTrack = b.EditHotTrack;
            ctrl->NativeStyle = b.Native;
        }
        s->EditCtrlOptions.ButtonStyle = b.ButtonStyle;
        s->EditCtrlOptions.PopupBorderStyle = b.PopupBorder;
        s->ButtonOptions.Kind = b.ButtonKind;
        s->ButtonOptions.NativeStyle = b.Native;
        s->GroupBoxOptions.Kind = b.GroupKind;
        s->GroupBoxOptions.NativeStyle = b.Native;
        s->GroupBoxOptions.BorderStyle = b.GroupBorder;
        s->SplitterOptions.HotZone = b.HotZone;
        s->NavBarOptions.Style = b.NavStyle;
        s->NavBarOptions.Border = b.NavBorder;
    }
    Schemes.EndUpdate();
}

void TAppearanceOptions::RemoveBuiltInSchemes()
{
    // Goes by position alone, so the built-in schemes must still be the first five. Each deletion
    // moves the rest down, hence the fixed index 0: of seven schemes the last two remain. The
    // count check ends the loop early on a shorter list.
    for (int32_t i = 0; i < kBuiltInSchemes && Schemes.Count() > 0; ++i)
        Schemes.Delete(0);
}

void TAppearanceOptions::AfterLoad()
{
    // Must come before the range check, because the index counts the built-in schemes. With one
    // user scheme loaded, index 5 is valid only once the list has grown from one to six.
    AddBuiltInSchemes();
    if (FActiveScheme >= Schemes.Count())
        FActiveScheme = 0;
}

void TAppearanceOptions::BeforeSave()
{
    // Done first, so that the loop below meets user schemes only. FActiveScheme is left as it is
    // and fits the list again after AddBuiltInSchemes.
    RemoveBuiltInSchemes();
    for (int32_t i = 0; i < Schemes.Count(); ++i) {
        Schemes.GetItem(i)->BarOptions.ShowRecentlyFirst = ShowRecentlyFirst;
        Schemes.GetItem(i)->BarOptions.ShowFullMenus = ShowFullMenus;
    }
}

void TAppearanceOptions::SetDefaults()
{
    // Drops the user schemes too. The switches are set before AddBuiltInSchemes, which copies them
    // into each scheme it makes.
    Schemes.Clear();
    ShowRecentlyFirst = false;
    ShowFullMenus = true;
    AddBuiltInSchemes();
    FActiveScheme = GetDefaultActiveScheme();
}

void TAppearanceOptions::Assign(TPersistent* source)
{
    if (auto* other = qobject_cast<TAppearanceOptions*>(source)) {
        ShowRecentlyFirst = other->ShowRecentlyFirst;
        ShowFullMenus = other->ShowFullMenus;
        Schemes.Assign(&other->Schemes);
        // The index stays right because the whole list was copied in the same order, built-in
        // schemes included.
        FActiveScheme = other->FActiveScheme;
    }
    TSettingsGroup::Assign(source);
}

TAppearanceScheme* TAppearanceOptions::GetActiveScheme() const
{
    if (FActiveScheme < 0 || FActiveScheme >= Schemes.Count())
        return nullptr;
    return Schemes.GetItem(FActiveScheme);
}

} // namespace harlock
