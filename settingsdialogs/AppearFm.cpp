/*
 * Builds the appearance options frame, in which a category tree selects pages of controls with
 * live previews and a combo box selects the scheme. LoadOptions copies TargetAppearance into
 * FWorking, and CopySchemeToControls fills the controls from a scheme. A user's change drops the
 * scheme selection, and the edited look then lives in the controls until CopyControlsToScheme
 * stores it. Deletions are only marked in FDeleted, and TargetAppearance stays untouched until
 * SaveOptions. Pages, combo items and option enums are linked by position, so their orders have to
 * change together.
 */
#include "settingsdialogs/AppearFm.h"

#include "foundation/locale/LanguageSource.h"
#include "settings/AppearOptions.h"
#include "settingsdialogs/FindOptionFm.h"
#include "shell/BaseMainF.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Controls.h"
#include "widgets/core/LookMapping.h"
#include "widgets/core/Splitter.h"
#include "widgets/editors/Editors.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace harlock {

namespace {

using K = TAppearanceKinds;

// Under this role a category node keeps the index of its page in pcOptions. AddCategory writes it;
// FocusPage, Initialize and the focus handler read it.
constexpr int PageRole = Qt::UserRole + 0x2B;

// "Item1", "Item2", … of the samples.
QString SampleItem(int number)
{
    return Loc("sTreeItemsampleFmt", "Item%d").replace(QStringLiteral("%d"), QString::number(number));
}

// Standard ⇔ lfStandard, Flat ⇔ lfFlat, Ultraflat ⇔ lfUltraFlat (any other kind shows
// the last item); Office11 only where the list has it.
int KindItem(K::TcxLookAndFeelKind kind, bool withOffice)
{
    switch (kind) {
    case K::lfStandard:
        return 0;
    case K::lfFlat:
        return 1;
    case K::lfOffice11:
        // In a three-item list lfOffice11 shows as item 2, which ItemKind turns into lfUltraFlat
        // when the controls are stored. In the four-item list it shows as item 3 and comes back
        // unchanged.
        return withOffice ? 3 : 2;
    default:
        return 2;
    }
}

// The inverse of KindItem. Item 2 and an empty selection (-1) both give lfUltraFlat; item 3 can
// only come from the group box list, the one with four entries.
K::TcxLookAndFeelKind ItemKind(int item)
{
    switch (item) {
    case 0:
        return K::lfStandard;
    case 1:
        return K::lfFlat;
    case 3:
        return K::lfOffice11;
    default:
        return K::lfUltraFlat;
    }
}

// A text's position is its border style number, because CopyControlsToScheme casts the combo index
// straight to the enum. Moving an entry would change what the border combos store.
QStringList BorderItems()
{
    return {Loc("sBorderNone", "None"),   Loc("sBorderSingle", "Single"), Loc("sBorderThick", "Thick"),
            Loc("sBorderFlat", "Flat"),   Loc("sBorder3D", "3D"),         Loc("sBorderUltraflat", "Ultraflat")};
}

// Translated by name and not by cast, so the two enums may number their kinds differently. A kind
// without a case of its own is drawn ultra flat.
TControlLook::TKind LookKind(K::TcxLookAndFeelKind kind)
{
    switch (kind) {
    case K::lfStandard:
        return TControlLook::lkStandard;
    case K::lfFlat:
        return TControlLook::lkFlat;
    case K::lfOffice11:
        return TControlLook::lkOffice11;
    default:
        return TControlLook::lkUltraFlat;
    }
}

// One page: the options on the left, the preview on the right.
struct TPageParts {
    TTabSheet* Sheet = nullptr;
    QFormLayout* Options = nullptr;
    // The parent for the option controls, with Options as its layout. The pointers in this struct
    // are borrowed; the widgets belong to the sheet through Qt's parent chain.
    QWidget* OptionsHost = nullptr;
    QVBoxLayout* Preview = nullptr;
};

} // namespace

// Reduces a scheme to the values the preview drawing uses. Kinds are translated by LookKind, but
// border styles and the hot zone are passed on by number, so TControlLook::TBorder has to number
// its borders as the scheme does.
TControlLook ControlLookOf(const TAppearanceScheme& scheme)
{
    TControlLook look;
    look.TreeKind = LookKind(scheme.TreeListOptions.Kind);
    look.TreeHideSelection = scheme.TreeListOptions.HideSelection;
    look.TabKind = LookKind(scheme.TabCtrlOptions.Kind);
    look.ButtonKind = LookKind(scheme.ButtonOptions.Kind);
    look.EditBorder = TControlLook::TBorder(scheme.EditCtrlOptions.BorderStyle);
    look.GroupBorder = TControlLook::TBorder(scheme.GroupBoxOptions.BorderStyle);
    look.SplitterHotZone = int(scheme.SplitterOptions.HotZone);
    return look;
}

// ---- TOptionsFrame ----

TOptionsFrame::TOptionsFrame(QWidget* parent) : TLocalizedFrame(parent)
{
    auto* row = Unpadded(new QHBoxLayout(this));
    tlCategories = new TcxTreeList(this, QStringLiteral("tlCategories"));
    tlCategories->CreateColumn();
    tlCategories->SetShowHeader(false);
    tlCategories->SetEditing(false);
    tlCategories->setRootIsDecorated(false);
    tlCategories->setFixedWidth(150);
    row->addWidget(tlCategories);
    pcOptions = new TPageControl(this, QStringLiteral("pcOptions"));
    pcOptions->SetHideTabs(true);
    row->addWidget(pcOptions, 1);
    // The page comes from the index stored in the node, not from the node's row, since a page may
    // have no category. PageEntered runs before the page is activated, so content built on entry
    // is in place when the page appears. Losing the focused node changes nothing.
    tlCategories->OnFocusedNodeChanged = [this](TcxTreeList*, TcxTreeListNode*, TcxTreeListNode* node) {
        if (!node)
            return;
        TTabSheet* sheet = pcOptions->Page(node->data(0, PageRole).toInt());
        if (!sheet)
            return;
        PageEntered(sheet);
        pcOptions->SetActivePage(sheet);
    };
}

// The index is taken at this moment, so the categories have to be rebuilt if pages are later
// inserted or reordered.
TcxTreeListNode* TOptionsFrame::AddCategory(TTabSheet* sheet)
{
    TcxTreeListNode* node = tlCategories->Add();
    node->SetTexts(0, sheet->Caption());
    node->setData(0, PageRole, pcOptions->IndexOfPage(sheet));
    return node;
}

// Searches by the stored page index and selects the first match. A page without a category, such
// as a hidden search page, leaves the focus where it is.
void TOptionsFrame::FocusPage(int pageIndex)
{
    for (int i = 0; i < tlCategories->Count(); ++i)
        if (tlCategories->Items(i)->data(0, PageRole).toInt() == pageIndex) {
            tlCategories->Items(i)->SetFocused(true);
            tlCategories->Items(i)->SetSelected(true);
            return;
        }
}

// Has to run after the frame is fully constructed and placed in its window, because preparing the
// categories may depend on that window. The options are loaded last, once the pages and categories
// stand.
void TOptionsFrame::Initialize()
{
    BuildCategories();
    PrepareCategories();
    if (TcxTreeListNode* first = tlCategories->Items(0)) {
        first->SetFocused(true);
        first->SetSelected(true);
        // Sets the page directly, so the first page is shown even if focusing the node reports no
        // change.
        pcOptions->SetActivePage(pcOptions->Page(first->data(0, PageRole).toInt()));
    }
    LoadOptions();
}

// ---- TAppearFrame ----

TAppearFrame::TAppearFrame(QWidget* parent) : TOptionsFrame(parent), FWorking(std::make_unique<TAppearanceOptions>())
{
    setObjectName(QStringLiteral("frmAppear"));
    // The scheme panel above the pages.
    auto* row = static_cast<QHBoxLayout*>(layout());
    // The base class put the pages beside the category tree; they move into a column on the right,
    // below the scheme row. The cast above relies on the base layout being a QHBoxLayout.
    row->removeWidget(pcOptions);
    auto* right = new QVBoxLayout;
    auto* schemeRow = new QHBoxLayout;
    auto* laScheme = Named("laScheme", new QLabel(Loc("sSchemeName", "Scheme name"), this));
    cbScheme = Named("cbScheme", new QComboBox(this));
    laScheme->setBuddy(cbScheme);
    buSave = Named("buSave", new QPushButton(Loc("sSaveAs", "Save As..."), this));
    buDelete = Named("buDelete", new QPushButton(Loc("sDelete", "Delete"), this));
    schemeRow->addWidget(laScheme);
    schemeRow->addWidget(cbScheme, 1);
    schemeRow->addWidget(buSave);
    schemeRow->addWidget(buDelete);
    right->addLayout(schemeRow);
    right->addWidget(pcOptions, 1);
    row->addLayout(right, 1);
    // Creates the controls that the copy and enabling methods use without null checks, so it has
    // to run before anything is loaded.
    BuildPages();
    connect(cbScheme, &QComboBox::currentIndexChanged, this, [this](int entry) { SelectScheme(entry); });
    connect(buSave, &QPushButton::clicked, this, [this] { SaveSchemeAs(); });
    connect(buDelete, &QPushButton::clicked, this, [this] { DeleteScheme(); });
}

// The tree is a child widget and is destroyed by the QWidget base, after the members of this class
// are gone. Without the handler removed, a focus change during that teardown would call into a
// half-destroyed frame.
TAppearFrame::~TAppearFrame() { tlCategories->OnFocusedNodeChanged = nullptr; }

// AskYesNo, when set, answers in place of the message box, so the questions can be driven without
// a user.
bool TAppearFrame::Ask(const QString& text) const
{
    return AskYesNo ? AskYesNo(text) : ConfirmMessage(text);
}

// The order in which pages are made here is their index in pcOptions. The group table in
// ResetCurrentOptions and the help table at the end follow that order, so a page added or moved
// needs the same change there.
void TAppearFrame::BuildPages()
{
    // Makes a sheet with the options in the left half and the preview group in the right. Object
    // names derive from the sheet's: tsBars gives tsBarsOptions and tsBarsPreview.
    auto page = [this](const char* name, const char* id, const char* caption) {
        TPageParts parts;
        parts.Sheet = new TTabSheet(pcOptions, QString::fromLatin1(name), Loc(id, caption));
        auto* split = new QHBoxLayout(parts.Sheet);
        parts.OptionsHost = new QWidget(parts.Sheet);
        parts.OptionsHost->setObjectName(QString::fromLatin1(name) + QStringLiteral("Options"));
        parts.Options = new QFormLayout(parts.OptionsHost);
        split->addWidget(parts.OptionsHost, 1);
        auto* preview = new QGroupBox(Loc("sPreview", " Preview "), parts.Sheet);
        preview->setObjectName(QString::fromLatin1(name) + QStringLiteral("Preview"));
        // The samples show the look being edited, never the scheme's, and are no options.
        preview->setProperty("Tag", 2000);
        preview->setProperty("NotSearched", true);
        parts.Preview = new QVBoxLayout(preview);
        split->addWidget(preview, 1);
        // UpdatePreviews walks this list and restyles the direct children of each group, which is
        // why the samples below take the group itself as their parent.
        Previews << preview;
        return parts;
    };
    // Adds a labelled combo box to a page and stores it in the given member.
    auto combo = [this](const TPageParts& parts, QComboBox*& box, const char* name,
                        const QString& caption, const QStringList& items) {
        box = Named(name, new QComboBox(parts.OptionsHost));
        // Filled before the signal is connected: adding items to an empty combo selects the first
        // one, and ControlChanged would then touch controls that do not exist yet.
        box->addItems(items);
        auto* label = new QLabel(caption, parts.OptionsHost);
        // Swaps the two-letter prefix, so the label of cbBarStyle is named laBarStyle.
        label->setObjectName(QStringLiteral("la") + QString::fromLatin1(name).mid(2));
        label->setBuddy(box);
        parts.Options->addRow(label, box);
        connect(box, &QComboBox::currentIndexChanged, this, [this] { ControlChanged(); });
    };
    // Adds a check box. With a null form the box is only created and connected, and the caller
    // places it, as for the edges and slant positions, which sit in rows of their own.
    auto check = [this](QWidget* host, QFormLayout* form, QCheckBox*& box, const char* name,
                        const QString& caption) {
        box = Named(name, new QCheckBox(caption, host));
        if (form)
            form->addRow(box);
        connect(box, &QCheckBox::toggled, this, [this] { ControlChanged(); });
    };

    TPageParts bars = page("tsBars", "sBarsAndMenus", "Bars and Menus");
    // The item order equals the numbers of the bar style enum: the index is stored by cast, and
    // UpdateEnabling compares it with bmsOffice11.
    combo(bars, cbBarStyle, "cbBarStyle", Loc("sBarStyle", "&Bar style"),
          {Loc("sStandard", "Standard"), Loc("sEnhanced", "Enhanced"), Loc("sFlat", "Flat"),
           Loc("sWindowsNative", "Windows native"), Loc("sOffice11", "Office 11")});
    combo(bars, cbMenuAnimation, "cbMenuAnimation", Loc("sMenuAnimation", "&Menu animation"),
          {Loc("sNone", "None"), Loc("sRandom", "Random"), Loc("sUnfold", "Unfold"), Loc("sSlide", "Slide"),
           Loc("sFade", "Fade")});
    check(bars.OptionsHost, bars.Options, chUseF10, "chUseF10", Loc("sUseF10", "&Use F10 for menu"));
    check(bars.OptionsHost, bars.Options, chSunkenBorder, "chSunkenBorder", Loc("sSunkenBorder", "&Sunken border"));
    check(bars.OptionsHost, bars.Options, chShowFullMenus, "chShowFullMenus",
          Loc("sShowFullMenus", "S&how full menus after delay"));
    check(bars.OptionsHost, bars.Options, chShowRecentlyFirst, "chShowRecentlyFirst",
          Loc("sShowRecentlyFirst", "Menu shows recent commands first"));
    check(bars.OptionsHost, bars.Options, chFlatCloseButton, "chFlatCloseButton",
          Loc("sFlatCloseButton", "&Flat close buttons"));
    check(bars.OptionsHost, bars.Options, chFadedImages, "chFadedImages",
          Loc("sFadedImages", "&Gray-scale disabled images"));
    auto* sampleBar = Named("tbSample", new QToolBar(bars.Preview->parentWidget()));
    sampleBar->addAction(QIcon::fromTheme(QStringLiteral("document-new")), Loc("sNew", "New"));
    sampleBar->addAction(QIcon::fromTheme(QStringLiteral("document-open")), Loc("sOpen", "Open"));
    sampleBar->addAction(QIcon::fromTheme(QStringLiteral("document-save")), Loc("sSave", "Save"))->setEnabled(false);
    bars.Preview->addWidget(sampleBar);
    bars.Preview->addStretch(1);

    TPageParts trees = page("tsTrees", "sTreesAndLists", "Trees and Lists");
    combo(trees, cbTreeLookAndFeel, "cbTreeLookAndFeel", Loc("sLookAndFeel", "&Look && feel"),
          {Loc("sStandard", "Standard"), Loc("sFlat", "Flat"), Loc("sUltraflat", "Ultraflat")});
    check(trees.OptionsHost, trees.Options, chHideSelection, "chHideSelection", Loc("sHideSelection", "&Hide selection"));
    check(trees.OptionsHost, trees.Options, chHideFocus, "chHideFocus", Loc("sHideFocus", "H&ide focus rectangle"));
    check(trees.OptionsHost, trees.Options, chTreeNativeStyle, "chTreeNativeStyle", Loc("sNativeStyle", "&Native style"));
    // Three items with two subitems each, expanded so that the preview shows nested levels.
    auto* sampleTree = new TcxTreeList(trees.Preview->parentWidget(), QStringLiteral("tlSample"));
    sampleTree->CreateColumn(Loc("sColumn", "Column"));
    for (int i = 1; i <= 3; ++i) {
        TcxTreeListNode* node = sampleTree->Add();
        node->SetTexts(0, Loc("sTreeListSampleItem", "Item %d").replace(QStringLiteral("%d"), QString::number(i)));
        for (int j = 1; j <= 2; ++j)
            node->AddChild()->SetTexts(
                0, Loc("sTreeListSampleSubItem", "Subitem %d").replace(QStringLiteral("%d"), QString::number(j)));
    }
    sampleTree->FullExpand();
    trees.Preview->addWidget(sampleTree);

    TPageParts edits = page("tsEdits", "sEditControls", "Edit Controls");
    combo(edits, cbEditBorderStyle, "cbEditBorderStyle", Loc("sBorderStyle", "&Border style"), BorderItems());
    combo(edits, cbEditButtonStyle, "cbEditButtonStyle", Loc("sButtonStyle", "Button &style"),
          {Loc("s3D", "3D"), Loc("sFlat", "Flat"), Loc("sSimple", "Simple"), Loc("sHotflat", "Hotflat"),
           Loc("sUltraflat", "Ultraflat")});
    combo(edits, cbEditButtonTransparency, "cbEditButtonTransparency", Loc("sButtonTransparency", "Button &transparency"),
          {Loc("sNone", "None"), Loc("sInactive", "Inactive"), Loc("sAlways", "Always"),
           Loc("sHideInactive", "Hide inactive"), Loc("sHideUnselected", "Hide unselected")});
    check(edits.OptionsHost, edits.Options, chEditHotTrack, "chEditHotTrack", Loc("sHotTrack", "&Hot track"));
    check(edits.OptionsHost, edits.Options, chEditShadow, "chEditShadow", Loc("sShadow", "S&hadow"));
    auto* gbEdges = Named("gbEdges", new QGroupBox(Loc("sEdges", " Edges "), edits.OptionsHost));
    auto* edgeRow = new QHBoxLayout(gbEdges);
    check(gbEdges, nullptr, chEditLeft, "chEditLeft", Loc("sLeft", "&Left"));
    check(gbEdges, nullptr, chEditTop, "chEditTop", Loc("sTop", "T&op"));
    check(gbEdges, nullptr, chEditRight, "chEditRight", Loc("sRight", "&Right"));
    check(gbEdges, nullptr, chEditBottom, "chEditBottom", Loc("sBottom", "Botto&m"));
    // These four were created without a form row and get their place side by side here.
    for (QCheckBox* box : {chEditLeft, chEditTop, chEditRight, chEditBottom})
        edgeRow->addWidget(box);
    edits.Options->addRow(gbEdges);
    check(edits.OptionsHost, edits.Options, chEditNative, "chEditNative", Loc("sNativeStyle", "&Native style"));
    check(edits.OptionsHost, edits.Options, chEditAutoSize, "chEditAutoSize", Loc("sAutosize", "&Autosize"));
    auto* sampleEdit = Named("edSample", new QLineEdit(Loc("sSampleText", "Sample text"),
                                                       edits.Preview->parentWidget()));
    auto* sampleCombo = Named("cbSample", new QComboBox(edits.Preview->parentWidget()));
    sampleCombo->addItems({Loc("sSampleText", "Sample text")});
    auto* sampleSpin = Named("seSample", new QSpinBox(edits.Preview->parentWidget()));
    for (QWidget* widget : std::initializer_list<QWidget*>{sampleEdit, sampleCombo, sampleSpin})
        edits.Preview->addWidget(widget);
    edits.Preview->addStretch(1);

    TPageParts checks = page("tsCheckBoxes", "sCheckBoxes", "Check Boxes");
    combo(checks, cbCheckBorderStyle, "cbCheckBorderStyle", Loc("sBorderStyle", "&Border style"), BorderItems());
    check(checks.OptionsHost, checks.Options, chCheckHotTrack, "chCheckHotTrack", Loc("sHotTrack", "&Hot track"));
    check(checks.OptionsHost, checks.Options, chCheckShadow, "chCheckShadow", Loc("sShadow", "S&hadow"));
    check(checks.OptionsHost, checks.Options, chCheckNative, "chCheckNative", Loc("sNativeStyle", "&Native style"));
    auto* sampleCheck = new QCheckBox(Loc("sCheckBox", "Check box"), checks.Preview->parentWidget());
    sampleCheck->setChecked(true);
    auto* sampleRadio = new QRadioButton(Loc("sRadioButton", "Radio button"), checks.Preview->parentWidget());
    auto* sampleGroup = new TcxRadioGroup(checks.Preview->parentWidget(), QStringLiteral("rgSample"),
                                          Loc("sRadioGroup", "Radio group"));
    sampleGroup->SetItems({Loc("sTreeItemsample1", "Item1"), Loc("sTreeItemsample2", "Item2"),
                           Loc("sTreeItemsample3", "Item3")});
    sampleGroup->SetItemIndex(0);
    for (QWidget* widget : std::initializer_list<QWidget*>{sampleCheck, sampleRadio, sampleGroup})
        checks.Preview->addWidget(widget);
    checks.Preview->addStretch(1);

    TPageParts buttons = page("tsButtons", "sButtons", "Buttons");
    combo(buttons, cbButtonKind, "cbButtonKind", Loc("sButtonKind", "&Button kind"),
          {Loc("sStandard", "Standard"), Loc("sFlat", "Flat"), Loc("sUltraflat", "Ultraflat")});
    check(buttons.OptionsHost, buttons.Options, chButtonNative, "chButtonNative", Loc("sNativeStyle", "&Native style"));
    for (int i = 1; i <= 3; ++i) {
        auto* sample = new QToolButton(buttons.Preview->parentWidget());
        sample->setObjectName(QStringLiteral("buSample%1").arg(i));
        sample->setText(SampleItem(i));
        sample->setToolButtonStyle(Qt::ToolButtonTextOnly);
        buttons.Preview->addWidget(sample);
    }
    buttons.Preview->addStretch(1);

    TPageParts tabs = page("tsPageControls", "sPageControls", "Page Controls");
    // Stored through ItemKind by position, not by caption: the first entry gives lfStandard, the
    // second lfFlat and the third lfUltraFlat.
    combo(tabs, cbTabStyle, "cbTabStyle", Loc("sTabStyle", "&Tab style"),
          {Loc("sTabs", "Tabs"), Loc("sButtons", "Buttons"), Loc("sFlat", "Flat")});
    check(tabs.OptionsHost, tabs.Options, chTabHotTrack, "chTabHotTrack", Loc("sHotTrack", "&Hot track"));
    check(tabs.OptionsHost, tabs.Options, chMultilinePages, "chMultilinePages", Loc("sMultilinePages", "&Multiline pages"));
    check(tabs.OptionsHost, tabs.Options, chTabNative, "chTabNative", Loc("sNativeStyle", "&Native style"));
    check(tabs.OptionsHost, tabs.Options, chSlants, "chSlants", Loc("sSlants", "S&lants"));
    rgSlantsKind = new TcxRadioGroup(tabs.OptionsHost, QStringLiteral("rgSlantsKind"), Loc("sSlantsKind", " Slants Kind "));
    rgSlantsKind->SetItems({Loc("sCutCorner", "Cut corner"), Loc("sSlant", "Slant")});
    // Assigned after SetItems, so filling the group cannot count as a user's change.
    rgSlantsKind->OnChange = [this](TcxRadioGroup*) { ControlChanged(); };
    tabs.Options->addRow(rgSlantsKind);
    auto* gbSlants =
        Named("gbSlantsPosition",
              new QGroupBox(Loc("sSlantsPosition", " Slants position "), tabs.OptionsHost));
    auto* slantRow = new QHBoxLayout(gbSlants);
    check(gbSlants, nullptr, chSlantLeft, "chSlantLeft", Loc("sLeftSlant", "Left"));
    check(gbSlants, nullptr, chSlantRight, "chSlantRight", Loc("sRightSlant", "Right"));
    slantRow->addWidget(chSlantLeft);
    slantRow->addWidget(chSlantRight);
    tabs.Options->addRow(gbSlants);
    auto* samplePages = new TPageControl(tabs.Preview->parentWidget(), QStringLiteral("pcSample"));
    for (int i = 1; i <= 3; ++i)
        samplePages->AddPage(QStringLiteral("tsSample%1").arg(i),
                             SampleItem(i));
    tabs.Preview->addWidget(samplePages, 1);

    TPageParts groups = page("tsGroupBoxes", "sGroupBoxes", "Group Boxes");
    // The only look and feel list with Office11, so it is loaded with KindItem's withOffice set to
    // true.
    combo(groups, cbGroupLookAndFeel, "cbGroupLookAndFeel", Loc("sLookAndFeel", "&Look && feel"),
          {Loc("sStandard", "Standard"), Loc("sFlat", "Flat"), Loc("sUltraflat", "Ultraflat"), Loc("sOffice11", "Office11")});
    check(groups.OptionsHost, groups.Options, chGroupNative, "chGroupNative", Loc("sNativeStyle", "&Native style"));
    combo(groups, cbGroupBorderStyle, "cbGroupBorderStyle", Loc("sBorderStyle", "&Border style"), BorderItems());
    check(groups.OptionsHost, groups.Options, chGroupShadow, "chGroupShadow", Loc("sShadow", "S&hadow"));
    auto* sampleBox = Named(
        "gbSample", new QGroupBox(Loc("sGroupBox", " Group box "), groups.Preview->parentWidget()));
    auto* sampleBoxRows = new QVBoxLayout(sampleBox);
    for (int i = 1; i <= 3; ++i)
        sampleBoxRows->addWidget(new QCheckBox(
            SampleItem(i), sampleBox));
    groups.Preview->addWidget(sampleBox);
    groups.Preview->addStretch(1);

    TPageParts splitters = page("tsSplitters", "sSplitters", "Splitters");
    combo(splitters, cbHotZone, "cbHotZone", Loc("sHotZoneStyle", "&Hot zone style"),
          {Loc("sWindowsTaskBar", "Windows task bar"), Loc("sMediaPlayer8", "Media Player 8"),
           Loc("sMediaPlayer9", "Media Player 9"), Loc("sSimple", "Simple"), Loc("sNone", "None")});
    check(splitters.OptionsHost, splitters.Options, chDragHotZone, "chDragHotZone",
          Loc("sHotZoneDrag", "Hot &zone drags a splitter"));
    for (int i = 1; i <= 2; ++i) {
        auto* sample = new TSplitter(splitters.Preview->parentWidget(), QStringLiteral("spSample%1").arg(i));
        sample->setMinimumHeight(8);
        splitters.Preview->addWidget(sample);
    }
    splitters.Preview->addStretch(1);

    TPageParts nav = page("tsNavBar", "sNavigationBar", "Navigation Bar");
    combo(nav, cbNavBarStyle, "cbNavBarStyle", Loc("sViewStyle", "&View style"),
          {Loc("sOffice11", "Office 11"), Loc("sWindowsNative", "Windows native"), Loc("sSimple", "Simple"),
           Loc("sAdvanced", "Advanced")});
    check(nav.OptionsHost, nav.Options, chNavBarBorder, "chNavBarBorder", Loc("sBorder", "&Border"));
    // UpdatePreviews finds this bar by its object name to set its view style, so the two names
    // have to match.
    auto* sampleNav = new TNavBar(nav.Preview->parentWidget(), QStringLiteral("nbSample"));
    TNavBarGroup* sampleGroupNav = sampleNav->AddGroup(QStringLiteral("ngSample"), Loc("sGroup", "Group"));
    for (int i = 1; i <= 2; ++i)
        sampleGroupNav->AddLink(sampleNav->AddItem(
            QStringLiteral("nbiSample%1").arg(i),
            SampleItem(i)));
    nav.Preview->addWidget(sampleNav, 1);

    // Made last so that its index, 9, lies behind the nine option pages. It stays empty until
    // PageEntered fills it.
    tsFindOption = new TTabSheet(pcOptions, QStringLiteral("tsFindOption"), Loc("sFindOption", "Find Option"));
    new QVBoxLayout(tsFindOption);
    // One entry per page, in page order. The loop below runs over all pages, so a further page
    // needs a further entry or the read goes past the end of the table.
    static const int HelpContexts[] = {11131, 11132, 11133, 11134, 11135, 11136, 11137, 11138, 11139, 111391};
    for (int i = 0; i < pcOptions->PageCount(); ++i)
        pcOptions->Page(i)->setProperty("HelpContext", HelpContexts[i]);
}

// Clears the tree first because Initialize gets here twice, once directly and once through
// PrepareCategories. The search page is listed only while its tab is visible.
void TAppearFrame::BuildCategories()
{
    tlCategories->Clear();
    for (int i = 0; i < pcOptions->PageCount(); ++i) {
        TTabSheet* sheet = pcOptions->Page(i);
        if (sheet != tsFindOption || sheet->TabVisible())
            AddCategory(sheet);
    }
}

void TAppearFrame::PrepareCategories()
{
    // The search page belongs to the dialog alone.
    const bool inDialog = window() && window()->inherits("harlock::TfmVisualOpts");
    tsFindOption->SetTabVisible(inDialog);
    // The combo is hidden together with its label, but it is still loaded and stored, so outside
    // the dialog the group box kind passes through under the rules of KindItem and ItemKind.
    cbGroupLookAndFeel->setVisible(inDialog);
    if (auto* form = qobject_cast<QFormLayout*>(cbGroupLookAndFeel->parentWidget()->layout()))
        if (QWidget* label = form->labelForField(cbGroupLookAndFeel))
            label->setVisible(inDialog);
    // Repeated because the visibility of the search page, set above, decides whether it gets a
    // category.
    BuildCategories();
}

void TAppearFrame::PageEntered(TTabSheet* sheet)
{
    if (sheet != tsFindOption)
        return;
    // The search frame is rebuilt at every entry, so nothing from an earlier visit remains. Other
    // pages need no preparation and have returned above.
    delete frmFindOption;
    frmFindOption = CreateFindOptionFrame(this, tsFindOption, false, true, true);
    // ShowFoundOption is looked up when an option is chosen, not now, so it may be assigned after
    // this frame was made. Without it the answer is false.
    frmFindOption->ShowInOwner = [this](const TFoundOption& option) {
        return ShowFoundOption ? ShowFoundOption(option) : false;
    };
}

// Goes through the item data, since a combo entry and a scheme index can differ. Null means that
// no scheme is selected, which is how a custom look appears. The scheme stays owned by FWorking.
TAppearanceScheme* TAppearFrame::SelectedScheme() const
{
    const int entry = cbScheme->currentIndex();
    if (entry < 0)
        return nullptr;
    return FWorking->Schemes.GetItem(cbScheme->itemData(entry).toInt());
}

// Finds the first scheme without a name that is not marked as deleted. Such a scheme stores a
// custom look; it never appears in the combo box, and SaveOptions writes to it when no scheme is
// selected.
TAppearanceScheme* TAppearFrame::NamelessScheme() const
{
    for (int i = 0; i < FWorking->Schemes.Count(); ++i) {
        TAppearanceScheme* scheme = FWorking->Schemes.GetItem(i);
        if (scheme->SchemeName.isEmpty() && !FDeleted.contains(scheme))
            return scheme;
    }
    return nullptr;
}

// Each entry carries its scheme's index as data, because nameless and deleted schemes are skipped:
// with A, a nameless one and B, the entries hold 0 and 2. Deleting from FWorking shifts the
// indexes, so the list has to be refilled afterwards.
void TAppearFrame::RefillSchemes()
{
    const QSignalBlocker block(cbScheme);
    cbScheme->clear();
    for (int i = 0; i < FWorking->Schemes.Count(); ++i) {
        TAppearanceScheme* scheme = FWorking->Schemes.GetItem(i);
        if (!scheme->SchemeName.isEmpty() && !FDeleted.contains(scheme))
            cbScheme->addItem(QString::fromUtf8(scheme->SchemeName), i);
    }
    // Ends with nothing selected and no signal sent; the caller has to restore the selection.
    cbScheme->setCurrentIndex(-1);
}

// Selects a scheme's entry without running SelectScheme, so no question is asked and the controls
// keep their contents. Entries are compared by scheme pointer, and a scheme without an entry, such
// as a nameless one, clears the selection.
void TAppearFrame::SelectEntryQuietly(const TAppearanceScheme* scheme)
{
    const QSignalBlocker block(cbScheme);
    int entry = -1;
    for (int i = 0; i < cbScheme->count(); ++i)
        if (FWorking->Schemes.GetItem(cbScheme->itemData(i).toInt()) == scheme)
            entry = i;
    cbScheme->setCurrentIndex(entry);
    FShownEntry = entry;
    UpdateEnabling();
}

// Returned by reference so that callers can install or clear the function; the static lives until
// the program ends.
std::function<TBarManager*()>& AppearanceBarManagerHook()
{
    static std::function<TBarManager*()> hook;
    return hook;
}

// An installed hook decides alone, even if it returns null. Otherwise the bar manager of the main
// window is used, and null comes back while there is no main window, so callers have to check.
TBarManager* AppearanceBarManager()
{
    if (AppearanceBarManagerHook())
        return AppearanceBarManagerHook()();
    TfmBaseMain* main = MainWindow();
    return main ? main->BarManager() : nullptr;
}

// Starts afresh from TargetAppearance, dropping deletion marks and unsaved edits. Without a target
// the working copy keeps its present contents.
void TAppearFrame::LoadOptions()
{
    FLoading = false;
    FDeleted.clear();
    if (TargetAppearance)
        FWorking->Assign(TargetAppearance);
    RefillSchemes();
    TAppearanceScheme* active = FWorking->GetActiveScheme();
    // Quietly, because the controls are filled right below and the question about a nameless
    // scheme must not come up while loading.
    SelectEntryQuietly(active);
    if (active)
        CopySchemeToControls(*active);
    else if (TAppearanceScheme* nameless = NamelessScheme())
        CopySchemeToControls(*nameless);
    // The menus' current state; one that differs from the scheme makes the look custom.
    if (TBarManager* bars = AppearanceBarManager()) {
        // Runs after the scheme is copied, when FLoading is false again, so a differing value
        // reaches ControlChanged and clears the scheme selection. Setting an equal value sends no
        // signal.
        chShowRecentlyFirst->setChecked(bars->ShowRecentItemsFirst);
        chShowFullMenus->setChecked(bars->ShowFullMenusAfterDelay);
    }
}

void TAppearFrame::SelectScheme(int entry)
{
    // With nothing selected, the stored custom look is shown if there is one; otherwise the
    // controls stay as they are.
    if (entry < 0) {
        if (TAppearanceScheme* nameless = NamelessScheme())
            CopySchemeToControls(*nameless);
        FShownEntry = -1;
        UpdateEnabling();
        return;
    }
    // The pointer is fetched before the scheme list can change. Removing a nameless scheme at
    // index 3 moves a chosen one from 5 to 4, so neither the entry nor the index could be trusted
    // afterwards.
    TAppearanceScheme* chosen = FWorking->Schemes.GetItem(cbScheme->itemData(entry).toInt());
    if (TAppearanceScheme* nameless = NamelessScheme()) {
        bool kept = false;
        if (Ask(Loc("sDoYouWantSaveScheme", "Do you wish to save current scheme?"))) {
            const QSignalBlocker block(cbScheme);
            // Clearing the selection makes SaveSchemeAs work on the nameless scheme instead of the
            // one just picked. The controls still hold the previous look at this point, since the
            // chosen scheme is copied into them only further down.
            cbScheme->setCurrentIndex(-1);
            kept = SaveSchemeAs();
        }
        // Both a refusal and a cancelled name dialog discard the nameless scheme from the working
        // copy.
        if (!kept)
            FWorking->Schemes.Delete(nameless->Index());
        RefillSchemes();
        SelectEntryQuietly(chosen);
    }
    FShownEntry = cbScheme->currentIndex();
    if (chosen)
        CopySchemeToControls(*chosen);
    UpdateEnabling();
}

// A custom look can be saved, and so can a scheme of the user's own. The first kBuiltInSchemes
// indexes are built in and cannot be overwritten with the button.
bool TAppearFrame::CanSaveScheme() const
{
    const TAppearanceScheme* selected = SelectedScheme();
    return !selected || selected->Index() >= TAppearanceOptions::kBuiltInSchemes;
}

// Unlike saving, this needs a selected scheme, so a custom look cannot be deleted.
bool TAppearFrame::CanDeleteScheme() const
{
    const TAppearanceScheme* selected = SelectedScheme();
    return selected && selected->Index() >= TAppearanceOptions::kBuiltInSchemes;
}

// Stores the controls under a name entered by the user and returns false, with nothing changed, if
// the entry is cancelled or blank. The change is made in FWorking and becomes final with
// SaveOptions.
bool TAppearFrame::SaveSchemeAs()
{
    TAppearanceScheme* selected = SelectedScheme();
    QString name;
    if (selected) {
        name = QString::fromUtf8(selected->SchemeName);
    } else {
        const QString pattern = Loc("sNewScheme", "New Scheme %d");
        // Proposes the first free number: if "New Scheme 1" is taken, the proposal is "New Scheme
        // 2". The translated pattern has to keep its %d, since without it a taken name would
        // repeat for ever.
        for (int n = 1;; ++n) {
            name = QString(pattern).replace(QStringLiteral("%d"), QString::number(n));
            if (FWorking->Schemes.IndexOfName(name.toUtf8()) < 0)
                break;
        }
    }
    const bool entered = AskSchemeName ? AskSchemeName(name)
                                       : InputQueryText(Loc("sSaveVisualScheme", "Save visual scheme"),
                                                        Loc("sSchemeName", "Scheme name"), name);
    name = name.trimmed();
    if (!entered || name.isEmpty())
        return false;
    // The scheme to write is the selected one or else the nameless one, which becomes a named
    // scheme this way. The scheme at index 0 is never taken as this target.
    TAppearanceScheme* target = selected ? selected : NamelessScheme();
    if (target && target->Index() == 0)
        target = nullptr;
    if (!target) {
        // Without a target the name decides: an existing scheme is overwritten after a question,
        // and an unused name gets a new scheme.
        const int existing = FWorking->Schemes.IndexOfName(name.toUtf8());
        if (existing >= 0) {
            if (!Ask(Loc("sSchemeAlreadyExists", "Scheme '%s' already exists. Overwrite?")
                         .replace(QStringLiteral("%s"), name)))
                return false;
            target = FWorking->Schemes.GetItem(existing);
            // Takes back a pending deletion, otherwise SaveOptions would remove the scheme that
            // was just written.
            FDeleted.remove(target);
        } else {
            target = FWorking->Schemes.Add();
        }
    }
    CopyControlsToScheme(*target);
    target->SchemeName = name.toUtf8();
    RefillSchemes();
    SelectEntryQuietly(target);
    return true;
}

// Only marks the scheme, so that leaving without SaveOptions keeps it in TargetAppearance. The
// refilled list no longer shows it.
void TAppearFrame::DeleteScheme()
{
    TAppearanceScheme* selected = SelectedScheme();
    if (!selected || !CanDeleteScheme())
        return;
    if (!Ask(Loc("sDoYouWantDeleteScheme", "Do you really want to delete current scheme '%s'?")
                 .replace(QStringLiteral("%s"), QString::fromUtf8(selected->SchemeName))))
        return;
    FDeleted.insert(selected);
    RefillSchemes();
    {
        // The signal is held back and SelectScheme called once by hand. That also covers an empty
        // list, where the index stays at -1 and no signal would come.
        const QSignalBlocker block(cbScheme);
        cbScheme->setCurrentIndex(cbScheme->count() > 0 ? 0 : -1);
    }
    SelectScheme(cbScheme->currentIndex());
}

// Writes the controls to the selected scheme, else to the nameless one, else to a new one, and
// makes it the active scheme. This is where the working copy is passed on to TargetAppearance and
// the menu settings to the running bar manager.
void TAppearFrame::SaveOptions()
{
    TAppearanceScheme* target = SelectedScheme();
    if (!target)
        target = NamelessScheme();
    if (!target)
        target = FWorking->Schemes.Add();
    CopyControlsToScheme(*target);
    // The two menu settings are kept for the appearance as a whole as well as in the scheme, so
    // both copies are brought into line here.
    FWorking->ShowRecentlyFirst = target->BarOptions.ShowRecentlyFirst;
    FWorking->ShowFullMenus = target->BarOptions.ShowFullMenus;
    if (TBarManager* bars = AppearanceBarManager()) {
        bars->ShowRecentItemsFirst = FWorking->ShowRecentlyFirst;
        bars->ShowFullMenusAfterDelay = FWorking->ShowFullMenus;
    }
    // Runs from the end so that a removal does not shift the schemes still to be checked. The
    // marks are cleared afterwards, because their pointers refer to removed schemes.
    for (int i = FWorking->Schemes.Count() - 1; i >= 0; --i)
        if (FDeleted.contains(FWorking->Schemes.GetItem(i)))
            FWorking->Schemes.Delete(i);
    FDeleted.clear();
    // The index is read only now, since the removals above may have moved the target.
    FWorking->SetActiveScheme(target->Index());
    if (TargetAppearance)
        TargetAppearance->Assign(FWorking.get());
    RefillSchemes();
    SelectEntryQuietly(target);
}

// Resets the working copy and drops pending deletions along with it. TargetAppearance keeps its
// values until SaveOptions.
void TAppearFrame::ResetAllOptions()
{
    if (!Ask(Loc("sResetVisualOptions", "All visual options will be set to default values. Proceed anyway?")))
        return;
    FDeleted.clear();
    FWorking->SetDefaults();
    RefillSchemes();
    TAppearanceScheme* active = FWorking->GetActiveScheme();
    SelectEntryQuietly(active);
    if (active)
        CopySchemeToControls(*active);
}

// Resets one page's group of the selected scheme. It does nothing for a built-in scheme, a custom
// look or the search page.
void TAppearFrame::ResetCurrentOptions()
{
    TAppearanceScheme* selected = SelectedScheme();
    if (!selected || !CanResetCurrent())
        return;
    TTabSheet* page = pcOptions->ActivePage();
    const QString text = Loc("sResetVisualCategory",
                             "Options in '%s' category of visual scheme '%s' will be set to default values. Proceed anyway?");
    QString question = text;
    // The text has two %s marks. The first is replaced alone by the page caption, without its
    // accelerator, and the later replace fills in the scheme name; a single replace would put one
    // text in both places.
    const int first = int(question.indexOf(QStringLiteral("%s")));
    if (first >= 0)
        question.replace(first, 2, StripAccelerators(page->Caption()));
    question.replace(QStringLiteral("%s"), QString::fromUtf8(selected->SchemeName));
    if (!Ask(question))
        return;
    // In the page order of BuildPages: index 0 is the bars page and index 8 the navigation bar.
    // The address table works because each group derives from TSettingsGroup.
    TSettingsGroup* groups[] = {&selected->BarOptions,      &selected->TreeListOptions, &selected->EditCtrlOptions,
                                &selected->CheckBoxOptions, &selected->ButtonOptions,   &selected->TabCtrlOptions,
                                &selected->GroupBoxOptions, &selected->SplitterOptions, &selected->NavBarOptions};
    const int index = pcOptions->IndexOfPage(page);
    if (index >= 0 && index < 9)
        groups[index]->SetDefaults();
    CopySchemeToControls(*selected);
}

bool TAppearFrame::CanResetCurrent() const
{
    return pcOptions->ActivePage() != tsFindOption && CanDeleteScheme();
}

void TAppearFrame::CopySchemeToControls(const TAppearanceScheme& s)
{
    // Each setter below can send a change signal. With this flag ControlChanged ignores them;
    // otherwise the first one would clear the scheme selection and redraw the previews from
    // half-loaded controls.
    FLoading = true;
    const auto& bar = s.BarOptions;
    // Values outside the list are moved to its nearest end, here to one of the five items.
    cbBarStyle->setCurrentIndex(qBound(0, int(bar.BarStyle), 4));
    cbMenuAnimation->setCurrentIndex(int(bar.MenuAnimations));
    chUseF10->setChecked(bar.UseF10);
    chSunkenBorder->setChecked(bar.SunkenBorder);
    chShowFullMenus->setChecked(bar.ShowFullMenus);
    chShowRecentlyFirst->setChecked(bar.ShowRecentlyFirst);
    chFlatCloseButton->setChecked(bar.FlatCloseButton);
    chFadedImages->setChecked(bar.FadedImages);
    cbTreeLookAndFeel->setCurrentIndex(KindItem(s.TreeListOptions.Kind, false));
    chHideSelection->setChecked(s.TreeListOptions.HideSelection);
    chHideFocus->setChecked(s.TreeListOptions.HideFocus);
    chTreeNativeStyle->setChecked(s.TreeListOptions.NativeStyle);
    const auto& edit = s.EditCtrlOptions;
    cbEditBorderStyle->setCurrentIndex(qBound(0, int(edit.BorderStyle), 5));
    const int button = int(edit.ButtonStyle);
    // The combo has no entry for btsDefault, so items lie one below the enum value: a value n in
    // this range shows item n - 1. Any value outside the range, btsDefault included, shows the
    // last item, Ultraflat.
    cbEditButtonStyle->setCurrentIndex(button >= TAppearanceEditCtrlOptions::bts3D &&
                                               button <= TAppearanceEditCtrlOptions::btsHotFlat
                                           ? button - 1
                                           : 4);
    cbEditButtonTransparency->setCurrentIndex(int(edit.ButtonTransparency));
    chEditHotTrack->setChecked(edit.HotTrack);
    chEditShadow->setChecked(edit.Shadow);
    chEditLeft->setChecked(edit.Edges.testFlag(TAppearanceEditCtrlOptions::bLeft));
    chEditTop->setChecked(edit.Edges.testFlag(TAppearanceEditCtrlOptions::bTop));
    chEditRight->setChecked(edit.Edges.testFlag(TAppearanceEditCtrlOptions::bRight));
    chEditBottom->setChecked(edit.Edges.testFlag(TAppearanceEditCtrlOptions::bBottom));
    chEditNative->setChecked(edit.NativeStyle);
    chEditAutoSize->setChecked(edit.Autosize);
    cbCheckBorderStyle->setCurrentIndex(qBound(0, int(s.CheckBoxOptions.BorderStyle), 5));
    chCheckHotTrack->setChecked(s.CheckBoxOptions.HotTrack);
    chCheckShadow->setChecked(s.CheckBoxOptions.Shadow);
    chCheckNative->setChecked(s.CheckBoxOptions.NativeStyle);
    cbButtonKind->setCurrentIndex(KindItem(s.ButtonOptions.Kind, false));
    chButtonNative->setChecked(s.ButtonOptions.NativeStyle);
    const auto& tab = s.TabCtrlOptions;
    cbTabStyle->setCurrentIndex(KindItem(tab.Kind, false));
    chTabHotTrack->setChecked(tab.HotTrack);
    chMultilinePages->setChecked(tab.Multiline);
    chTabNative->setChecked(tab.NativeStyle);
    chSlants->setChecked(tab.Slants);
    rgSlantsKind->SetItemIndex(int(tab.SlantKind));
    chSlantLeft->setChecked(tab.SlantPositions.testFlag(TAppearanceTabCtrlOptions::spLeft));
    chSlantRight->setChecked(tab.SlantPositions.testFlag(TAppearanceTabCtrlOptions::spRight));
    const auto& group = s.GroupBoxOptions;
    cbGroupLookAndFeel->setCurrentIndex(KindItem(group.Kind, true));
    chGroupNative->setChecked(group.NativeStyle);
    // Every style above ebs3D shows the last item, Ultraflat.
    cbGroupBorderStyle->setCurrentIndex(int(group.BorderStyle) > K::ebs3D ? 5 : int(group.BorderStyle));
    chGroupShadow->setChecked(group.Shadow);
    cbHotZone->setCurrentIndex(int(s.SplitterOptions.HotZone));
    chDragHotZone->setChecked(s.SplitterOptions.HotZoneDrag);
    static const int NavItems[] = {1, 2, 3, 0}; // nsXP, nsSimple, nsAdvanced, nsOffice11
    // The list starts with Office 11 while the enum does not, so a table translates: style value 3
    // shows item 0. The bound keeps a stray value from reading outside the table.
    cbNavBarStyle->setCurrentIndex(NavItems[qBound(0, int(s.NavBarOptions.Style), 3)]);
    chNavBarBorder->setChecked(s.NavBarOptions.Border);
    FLoading = false;
    // Done once here, since ControlChanged skipped both updates while loading.
    UpdateEnabling();
    UpdatePreviews();
}

// The counterpart of CopySchemeToControls; an option added to one has to be added to the other. It
// leaves the scheme's name alone and is used both for storing and for the temporary scheme of the
// previews.
void TAppearFrame::CopyControlsToScheme(TAppearanceScheme& s) const
{
    auto& bar = s.BarOptions;
    // An empty selection is -1, which is no valid enum value; qMax turns it into the first item.
    // The other direct casts below do the same.
    bar.BarStyle = TAppearanceBarOptions::TdxBarManagerStyle(qMax(0, cbBarStyle->currentIndex()));
    bar.MenuAnimations = TAppearanceBarOptions::TdxBarMenuAnimations(qMax(0, cbMenuAnimation->currentIndex()));
    bar.UseF10 = chUseF10->isChecked();
    bar.SunkenBorder = chSunkenBorder->isChecked();
    bar.ShowFullMenus = chShowFullMenus->isChecked();
    bar.ShowRecentlyFirst = chShowRecentlyFirst->isChecked();
    bar.FlatCloseButton = chFlatCloseButton->isChecked();
    bar.FadedImages = chFadedImages->isChecked();
    s.TreeListOptions.Kind = ItemKind(cbTreeLookAndFeel->currentIndex());
    s.TreeListOptions.HideSelection = chHideSelection->isChecked();
    s.TreeListOptions.HideFocus = chHideFocus->isChecked();
    s.TreeListOptions.NativeStyle = chTreeNativeStyle->isChecked();
    auto& edit = s.EditCtrlOptions;
    edit.BorderStyle = K::TcxEditBorderStyle(qMax(0, cbEditBorderStyle->currentIndex()));
    // Adds back the one that loading took off: item 1 is stored as value 2. An empty selection is
    // stored as btsDefault.
    edit.ButtonStyle = cbEditButtonStyle->currentIndex() < 0
                           ? TAppearanceEditCtrlOptions::btsDefault
                           : TAppearanceEditCtrlOptions::TcxEditButtonStyle(cbEditButtonStyle->currentIndex() + 1);
    edit.ButtonTransparency =
        TAppearanceEditCtrlOptions::TcxEditButtonTransparency(qMax(0, cbEditButtonTransparency->currentIndex()));
    edit.HotTrack = chEditHotTrack->isChecked();
    edit.Shadow = chEditShadow->isChecked();
    // Built from an empty set, so edges that are no longer checked do not survive from the
    // scheme's old value.
    TAppearanceEditCtrlOptions::TcxBorders edges;
    edges.setFlag(TAppearanceEditCtrlOptions::bLeft, chEditLeft->isChecked());
    edges.setFlag(TAppearanceEditCtrlOptions::bTop, chEditTop->isChecked());
    edges.setFlag(TAppearanceEditCtrlOptions::bRight, chEditRight->isChecked());
    edges.setFlag(TAppearanceEditCtrlOptions::bBottom, chEditBottom->isChecked());
    edit.Edges = edges;
    edit.NativeStyle = chEditNative->isChecked();
    edit.Autosize = chEditAutoSize->isChecked();
    s.CheckBoxOptions.BorderStyle = K::TcxEditBorderStyle(qMax(0, cbCheckBorderStyle->currentIndex()));
    s.CheckBoxOptions.HotTrack = chCheckHotTrack->isChecked();
    s.CheckBoxOptions.Shadow = chCheckShadow->isChecked();
    s.CheckBoxOptions.NativeStyle = chCheckNative->isChecked();
    s.ButtonOptions.Kind = ItemKind(cbButtonKind->currentIndex());
    s.ButtonOptions.NativeStyle = chButtonNative->isChecked();
    auto& tab = s.TabCtrlOptions;
    tab.Kind = ItemKind(cbTabStyle->currentIndex());
    tab.HotTrack = chTabHotTrack->isChecked();
    tab.Multiline = chMultilinePages->isChecked();
    tab.NativeStyle = chTabNative->isChecked();
    tab.Slants = chSlants->isChecked();
    tab.SlantKind = TAppearanceTabCtrlOptions::TcxTabSlantKind(qMax(0, rgSlantsKind->ItemIndex()));
    TAppearanceTabCtrlOptions::TcxTabSlantPositions positions;
    positions.setFlag(TAppearanceTabCtrlOptions::spLeft, chSlantLeft->isChecked());
    positions.setFlag(TAppearanceTabCtrlOptions::spRight, chSlantRight->isChecked());
    tab.SlantPositions = positions;
    auto& group = s.GroupBoxOptions;
    group.Kind = ItemKind(cbGroupLookAndFeel->currentIndex());
    group.NativeStyle = chGroupNative->isChecked();
    group.BorderStyle = cbGroupBorderStyle->currentIndex() < 0
                            ? K::ebsUltraFlat
                            : K::TcxEditBorderStyle(cbGroupBorderStyle->currentIndex());
    group.Shadow = chGroupShadow->isChecked();
    s.SplitterOptions.HotZone = TAppearanceSplitterOptions::TcxSplitterHotZoneStyle(qMax(0, cbHotZone->currentIndex()));
    s.SplitterOptions.HotZoneDrag = chDragHotZone->isChecked();
    // Indexed by combo item, the reverse of NavItems in CopySchemeToControls: item 0 is
    // nsOffice11. The two tables have to stay inverse to each other, or a load followed by a save
    // would change the style.
    static const TAppearanceNavBarOptions::TNavBarStyle NavStyles[] = {
        TAppearanceNavBarOptions::nsOffice11, TAppearanceNavBarOptions::nsXP, TAppearanceNavBarOptions::nsSimple,
        TAppearanceNavBarOptions::nsAdvanced};
    const int nav = cbNavBarStyle->currentIndex();
    s.NavBarOptions.Style = nav < 0 ? TAppearanceNavBarOptions::nsOffice11 : NavStyles[nav];
    s.NavBarOptions.Border = chNavBarBorder->isChecked();
}

// Reached from every option control. It ignores changes made while a scheme is loading; any other
// change turns the look into a custom one.
void TAppearFrame::ControlChanged()
{
    if (FLoading)
        return;
    if (cbScheme->currentIndex() >= 0) {
        // The look becomes custom.
        const QSignalBlocker block(cbScheme);
        cbScheme->setCurrentIndex(-1);
        FShownEntry = -1;
    }
    UpdateEnabling();
    UpdatePreviews();
}

// Brings dependent controls and the scheme buttons into line with the current state. Disabled
// options keep their values and are still stored.
void TAppearFrame::UpdateEnabling()
{
    chFadedImages->setEnabled(cbBarStyle->currentIndex() != TAppearanceBarOptions::bmsOffice11);
    chShowFullMenus->setEnabled(chShowRecentlyFirst->isChecked());
    rgSlantsKind->setEnabled(chSlants->isChecked());
    // Disables the group box around the slant checks, which disables both of them with it.
    chSlantLeft->parentWidget()->setEnabled(chSlants->isChecked());
    buSave->setEnabled(CanSaveScheme());
    buDelete->setEnabled(CanDeleteScheme());
}

// Draws the controls' present values, not a stored scheme: they are collected in a temporary
// scheme that never enters FWorking, so an unsaved change shows at once.
void TAppearFrame::UpdatePreviews()
{
    TAppearanceScheme sample;
    CopyControlsToScheme(sample);
    const TControlLook look = ControlLookOf(sample);
    for (QWidget* preview : Previews)
        for (QWidget* child : preview->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            ApplyControlLook(child, look);
    // The navigation sample gets its view style separately, because TControlLook is not given one.
    // Office 11 shows the navigation pane; the other three styles share the explorer bar.
    if (auto* nav = findChild<TNavBar*>(QStringLiteral("nbSample")))
        nav->SetViewStyle(sample.NavBarOptions.Style == TAppearanceNavBarOptions::nsOffice11 ? TNavBar::vsNavigationPane
                                                                                            : TNavBar::vsExplorerBar);
}

} // namespace harlock
