/*
 * Keeps the base and strip style lists of an export format in step with a TStylePageModel, and
 * supplies the editor controls and the base class that format pages build on. A focus change, a
 * tab switch or a command on the page leads to FocusChanged, which sets FCurrent, updates the
 * buttons and calls OnShowStyle so the format page can show that style. FFilling mutes the list
 * and strip type handlers while nodes are rebuilt, and the commands call ShowFocused once it is
 * cleared. TExportStyleFormatPage has a separate flag of the same name, which Live combines with
 * the owner's quiet callback.
 */
#include "dataio/export/ExportStylePage.h"

#include "dataio/export/ExportXlsDrawing.h"
#include "exportkit/Halvane4IniFile.h"
#include "exportkit/Halvane4RTF.h"
#include "foundation/locale/LanguageSource.h"
#include "widgets/core/Controls.h"
#include "widgets/editors/Editors.h"
#include "widgets/treelist/TreeList.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace harlock {

namespace {

// Matches the four styles that TListStyleModel::Base can return.
constexpr int kBaseStyleCount = 4;
// Position of the caption row's text in BaseCaptions; the resets compare a node's text with it.
constexpr int kCaptionBase = 1;
constexpr int kImageSelected = 1;
constexpr int kImageStrip = 2;

// Single selection without in-place editing, so the one focused node stands for the style being
// edited and its caption changes only from code.
TcxTreeList* NewStyleList(QWidget* parent, const QString& name)
{
    auto* list = new TcxTreeList(parent, name);
    list->CreateColumn();
    list->SetShowHeader(false);
    list->setRootIsDecorated(false);
    list->SetEditing(false);
    list->SetMultiSelect(false);
    list->header()->setStretchLastSection(true);
    list->OnCustomDrawCell = TreeListCustomDrawCell;
    return list;
}

QString StripCaption(const QString& suffix)
{
    return QStringLiteral("STYLE_") + suffix;
}

} // namespace

// The model is kept as a bare pointer and not deleted here, so it must stay valid while the page
// is used. The lists start empty; Fill has to run before there is a style to show.
TExportStylePage::TExportStylePage(QWidget* page, const TStylePageConfig& config,
                                   TStylePageModel* model)
    : QObject(page), FConfig(config), FModel(model)
{
    const QString n = config.Name;
    pcStyles = new QTabWidget(page);
    pcStyles->setObjectName(QStringLiteral("pc%1Styles").arg(n));
    tsBaseStyles = new QWidget;
    tsBaseStyles->setObjectName(QStringLiteral("ts%1BaseStyles").arg(n));
    auto* base = new QVBoxLayout(tsBaseStyles);
    tlBaseStyles = NewStyleList(tsBaseStyles, QStringLiteral("tl%1BaseStyles").arg(n));
    base->addWidget(tlBaseStyles, 1);
    BaseFoot = new QVBoxLayout;
    base->addLayout(BaseFoot);
    pcStyles->addTab(tsBaseStyles, QStringLiteral("Base Styles"));

    tsStripStyles = new QWidget;
    tsStripStyles->setObjectName(QStringLiteral("ts%1StripStyles").arg(n));
    auto* strip = new QVBoxLayout(tsStripStyles);
    auto* bar = new QHBoxLayout;
    tbtAdd = NewButton(tsStripStyles, QStringLiteral("Add"), "Add style", QStringLiteral("+"));
    tbtDel =
        NewButton(tsStripStyles, QStringLiteral("Del"), "Delete style", QStringLiteral("\u2212"));
    tbtMoveUp = NewButton(tsStripStyles, QStringLiteral("MoveUp"), "Move style up",
                          QStringLiteral("\u2191"));
    tbtMoveDown = NewButton(tsStripStyles, QStringLiteral("MoveDown"), "Move style down",
                            QStringLiteral("\u2193"));
    tbtLoad =
        NewButton(tsStripStyles, QStringLiteral("Load"), "Load styles", QStringLiteral("Load"));
    tbtSave =
        NewButton(tsStripStyles, QStringLiteral("Save"), "Save styles", QStringLiteral("Save"));
    for (QToolButton* b : {tbtAdd, tbtDel, tbtMoveUp, tbtMoveDown})
        bar->addWidget(b);
    bar->addSpacing(8);
    bar->addWidget(tbtLoad);
    bar->addWidget(tbtSave);
    bar->addStretch();
    strip->addLayout(bar);
    tlStripStyles = NewStyleList(tsStripStyles, QStringLiteral("tl%1StripStyles").arg(n));
    strip->addWidget(tlStripStyles, 1);
    rgStripType = new TcxRadioGroup(tsStripStyles, QStringLiteral("rg%1StripType").arg(n),
                                    QStringLiteral(" Strip type "));
    rgStripType->SetItems({QStringLiteral("None"), QStringLiteral("Col"), QStringLiteral("Row")});
    rgStripType->SetColumns(3);
    // Set before OnChange is assigned further down, so this starting value does not reach the
    // model.
    rgStripType->SetItemIndex(0);
    strip->addWidget(rgStripType);
    pcStyles->addTab(tsStripStyles, QStringLiteral("Strip Styles"));

    // The reset buttons are created without a layout; the format page places them with
    // AddResetButtons.
    bResetItem = new QPushButton(QStringLiteral("Reset Item"), page);
    bResetItem->setObjectName(QStringLiteral("b%1ResetItem").arg(n));
    bResetAll = new QPushButton(QStringLiteral("Reset All"), page);
    bResetAll->setObjectName(QStringLiteral("b%1ResetAll").arg(n));

    // A focus change in the list of the hidden tab is ignored, since it would otherwise replace
    // the style that the editor shows for the visible tab.
    for (TcxTreeList* list : {tlBaseStyles, tlStripStyles})
        list->OnFocusedNodeChanged = [this](TcxTreeList* sender, TcxTreeListNode*,
                                            TcxTreeListNode* node) {
            if (!FFilling && sender == ActiveList())
                FocusChanged(sender, node);
        };
    // Switching tabs does not move the focus inside either list, so FCurrent has to be taken over
    // from the newly shown list here.
    connect(pcStyles, &QTabWidget::currentChanged, this, [this] {
        if (!FFilling)
            ShowFocused();
    });
    // A negative index means that no item is chosen and is not passed to the model.
    rgStripType->OnChange = [this](TcxRadioGroup* group) {
        if (!FFilling && group->ItemIndex() >= 0)
            FModel->SetStripType(group->ItemIndex());
    };
    connect(tbtAdd, &QToolButton::clicked, this, &TExportStylePage::AddStyle);
    connect(tbtDel, &QToolButton::clicked, this, &TExportStylePage::DeleteStyle);
    connect(tbtMoveUp, &QToolButton::clicked, this, [this] { MoveStyle(-1); });
    connect(tbtMoveDown, &QToolButton::clicked, this, [this] { MoveStyle(1); });
    // An unset callback counts as a cancelled dialog, here and for loading.
    connect(tbtSave, &QToolButton::clicked, this, [this] {
        const QString name = AskSaveName ? AskSaveName() : QString();
        if (!name.isEmpty())
            SaveStyles(name);
    });
    connect(tbtLoad, &QToolButton::clicked, this, [this] {
        const QString name = AskOpenName ? AskOpenName() : QString();
        if (!name.isEmpty())
            LoadStyles(name);
    });
    connect(bResetItem, &QPushButton::clicked, this, &TExportStylePage::ResetItem);
    connect(bResetAll, &QPushButton::clicked, this, &TExportStylePage::ResetAll);
}

// Created before the lists, so destroyed first: the lists then go without calling back
// into a wizard whose engine is gone.
TExportStylePage::~TExportStylePage()
{
    for (TcxTreeList* list : {tlBaseStyles, tlStripStyles})
        list->OnFocusedNodeChanged = nullptr;
    rgStripType->OnChange = nullptr;
}

QToolButton* TExportStylePage::NewButton(QWidget* bar, const QString& action, const char* hint,
                                         const QString& text)
{
    auto* button = new QToolButton(bar);
    button->setObjectName(QStringLiteral("tbt%1%2Style").arg(action, FConfig.Name));
    button->setToolTip(QLatin1String(hint));
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumSize(25, 24);
    return button;
}

// Null when the shown tab is neither of the two style tabs; ShowFocused then clears the current
// style and the resets do nothing.
TcxTreeList* TExportStylePage::ActiveList() const
{
    const QWidget* tab = pcStyles->currentWidget();
    if (tab == tsBaseStyles)
        return tlBaseStyles;
    if (tab == tsStripStyles)
        return tlStripStyles;
    return nullptr;
}

// Decided by the tree that owns the node, not by the shown tab, so it stays right for FCurrent in
// itself.
bool TExportStylePage::CurrentIsBase() const
{
    return FCurrent && FCurrent->treeWidget() == tlBaseStyles;
}

// The position among the top-level nodes is also the index of the style in the model; -1 with no
// current node.
int TExportStylePage::CurrentIndex() const
{
    return FCurrent ? FCurrent->treeWidget()->indexOfTopLevelItem(FCurrent) : -1;
}

// An index out of range is ignored, so callers may pass 0 for an empty list or the -1 that
// DeleteStyle gets after removing the last strip.
void TExportStylePage::Focus(TcxTreeList* list, int index)
{
    if (index < 0 || index >= list->Count())
        return;
    TcxTreeListNode* node = list->Items(index);
    list->SetFocusedNode(node);
    node->SetSelected(true);
}

// FCurrent is dropped first because Clear destroys the node it may point to. Both lists are
// rebuilt with the handlers muted, and the editor is told once at the end.
void TExportStylePage::Fill()
{
    FFilling = true;
    FCurrent = nullptr;
    tlBaseStyles->BeginUpdate();
    tlBaseStyles->Clear();
    for (int i = 0; i < kBaseStyleCount; ++i) {
        TcxTreeListNode* node = tlBaseStyles->Add();
        node->SetTexts(0, FConfig.BaseCaptions.value(i));
        node->SetImageIndex(kImageSelected);
        node->SetSelectedIndex(kImageSelected);
    }
    Focus(tlBaseStyles, 0);
    tlBaseStyles->EndUpdate();
    tlStripStyles->BeginUpdate();
    tlStripStyles->Clear();
    for (int i = 0; i < FModel->StripCount(); ++i) {
        TcxTreeListNode* node = tlStripStyles->Add();
        // The new node is already counted, so the first strip becomes STYLE_1.
        node->SetTexts(0, StripCaption(QString::number(tlStripStyles->Count())));
        node->SetImageIndex(kImageStrip);
        node->SetSelectedIndex(kImageSelected);
    }
    Focus(tlStripStyles, 0);
    tlStripStyles->EndUpdate();
    // Still under FFilling, so showing the model's strip type does not write it back.
    rgStripType->SetItemIndex(FModel->StripType());
    FFilling = false;
    ShowFocused();
}

void TExportStylePage::ShowFocused()
{
    TcxTreeList* list = ActiveList();
    FocusChanged(list, list ? list->FocusedNode() : nullptr);
}

// FCurrent must be set before OnShowStyle runs, because FocusedStyle finds the style through
// CurrentNode and CurrentIndex. A null node tells the editor to hide.
void TExportStylePage::FocusChanged(TcxTreeList* list, TcxTreeListNode* node)
{
    FCurrent = list ? node : nullptr;
    UpdateButtons();
    if (OnShowStyle)
        OnShowStyle(FCurrent != nullptr);
}

// Looks at the strip list whichever tab is shown. With three strips and the first focused, moving
// up is disabled and moving down enabled; on the third it is the other way round.
void TExportStylePage::UpdateButtons()
{
    TcxTreeListNode* focused = tlStripStyles->FocusedNode();
    const int count = tlStripStyles->Count();
    const int index = focused ? tlStripStyles->indexOfTopLevelItem(focused) : -1;
    tbtDel->setEnabled(focused);
    tbtMoveUp->setEnabled(focused && count > 1 && index > 0);
    tbtMoveDown->setEnabled(focused && count > 1 && index < count - 1);
    tbtSave->setEnabled(count > 0);
    tbtAdd->setEnabled(true);
    tbtLoad->setEnabled(true);
}

// Captions follow position: after the second of three strips is deleted, STYLE_3 becomes STYLE_2.
void TExportStylePage::Renumber()
{
    tlStripStyles->BeginUpdate();
    for (int i = 0; i < tlStripStyles->Count(); ++i)
        tlStripStyles->Items(i)->SetTexts(0, StripCaption(QString::number(i + 1)));
    tlStripStyles->EndUpdate();
}

// The strip goes into the model before its node is added, so the new node's index is valid when
// ShowFocused reaches the editor. The final ShowFocused is needed even though a tab switch also
// triggers it, since the strip tab may already be the shown one.
void TExportStylePage::AddStyle()
{
    FModel->AddStrip();
    FFilling = true;
    TcxTreeListNode* node = tlStripStyles->Add();
    node->SetTexts(0, StripCaption(QString::number(tlStripStyles->Count())));
    node->SetImageIndex(kImageStrip);
    node->SetSelectedIndex(kImageStrip);
    Focus(tlStripStyles, tlStripStyles->Count() - 1);
    FFilling = false;
    pcStyles->setCurrentWidget(tsStripStyles);
    tlStripStyles->setFocus();
    ShowFocused();
}

void TExportStylePage::DeleteStyle()
{
    TcxTreeListNode* focused = tlStripStyles->FocusedNode();
    if (!focused)
        return;
    // Read before the node is deleted, as both the model and the new focus need the old position.
    const int index = tlStripStyles->indexOfTopLevelItem(focused);
    FFilling = true;
    // FCurrent may be the node about to be deleted, and must not be left pointing at it.
    FCurrent = nullptr;
    FModel->DeleteStrip(index);
    delete focused;
    // The next strip moves into the freed place and takes the focus. Deleting index 2 of three
    // leaves two nodes, so min(2, 1) focuses index 1; deleting the only strip gives -1 and no
    // focus.
    Focus(tlStripStyles, std::min(index, tlStripStyles->Count() - 1));
    Renumber();
    FFilling = false;
    pcStyles->setCurrentWidget(tsStripStyles);
    tlStripStyles->setFocus();
    ShowFocused();
}

// The nodes stay where they are: the model moves the strip and the focus follows it. With node 2
// focused and a delta of -1, strip 2 becomes strip 1 and node 1 takes the focus. A move past
// either end is ignored.
void TExportStylePage::MoveStyle(int delta)
{
    TcxTreeListNode* focused = tlStripStyles->FocusedNode();
    if (!focused)
        return;
    const int from = tlStripStyles->indexOfTopLevelItem(focused);
    const int to = from + delta;
    // The buttons are disabled at the ends, but the method is public and can be called without
    // them.
    if (to < 0 || to >= tlStripStyles->Count())
        return;
    FModel->MoveStrip(from, to);
    FFilling = true;
    Focus(tlStripStyles, to);
    FFilling = false;
    ShowFocused();
}

// Writes the strips alone; base styles and strip type are not part of the file. Sections are
// numbered by position from NumberBase, so with a base of 1 strip 0 goes to the prefix followed by
// 1.
void TExportStylePage::SaveStyles(const QString& fileName)
{
    TQIniFile ini(fileName);
    ClearIniFile(ini);
    for (int i = 0; i < tlStripStyles->Count(); ++i)
        FModel->SaveStrip(ini, i, FConfig.SectionPrefix + QString::number(i + FConfig.NumberBase));
    ini.UpdateFile();
}

// Replaces the present strips rather than adding to them. A file with no section of the right
// prefix leaves the list empty, and OnShowStyle is called with false if the strip tab is shown.
void TExportStylePage::LoadStyles(const QString& fileName)
{
    FFilling = true;
    FCurrent = nullptr;
    tlStripStyles->BeginUpdate();
    tlStripStyles->Clear();
    FModel->ClearStrips();
    TQIniFile ini(fileName);
    const int prefix = int(FConfig.SectionPrefix.size());
    for (const QString& section : StyleFileSections(ini, FConfig.SectionPrefix)) {
        TcxTreeListNode* node = tlStripStyles->Add();
        // AddStrip has to come before LoadStrip, because TListStyleModel reads the section into
        // the last strip of its list.
        FModel->AddStrip();
        FModel->LoadStrip(ini, section);
        // With the prefix S_, section S_7 is captioned STYLE_7 when the caption comes from the
        // section, and STYLE_1 by position if it is the first one loaded.
        node->SetTexts(0, StripCaption(FConfig.CaptionFromSection
                                           ? section.mid(prefix)
                                           : QString::number(tlStripStyles->Count())));
        node->SetImageIndex(kImageStrip);
        node->SetSelectedIndex(kImageStrip);
    }
    Focus(tlStripStyles, 0);
    tlStripStyles->EndUpdate();
    FFilling = false;
    if (tlStripStyles->Count() > 0)
        tlStripStyles->setFocus();
    ShowFocused();
}

// Resets the style in the model and leaves the node alone; ShowFocused then makes the editor show
// the new values.
void TExportStylePage::ResetItem()
{
    TcxTreeList* list = ActiveList();
    if (!list || !FCurrent)
        return;
    const int index = CurrentIndex();
    // The caption defaults are chosen by comparing the node's text with the caption entry,
    // ignoring case. TListStyleModel does not use this flag.
    if (CurrentIsBase())
        FModel->ResetBase(index,
                          FCurrent->Texts(0).compare(FConfig.BaseCaptions.value(kCaptionBase),
                                                     Qt::CaseInsensitive) == 0);
    else
        FModel->ResetStrip(index);
    ShowFocused();
}

void TExportStylePage::ResetAll()
{
    TcxTreeList* list = ActiveList();
    if (!list || list->Count() == 0)
        return;
    // The question is asked only when the format wants it and a Confirm callback is set; otherwise
    // the reset goes ahead at once.
    if (FConfig.ResetAllAsks && Confirm &&
        !Confirm(LocalizeString(
            QStringLiteral("sResetAllMsg"),
            QStringLiteral("This will reset all formats in the selected list. Continue?"))))
        return;
    // Without a current node the index is -1, which is raised to 0 so that the first node gets the
    // focus afterwards.
    const int position = std::max(0, CurrentIndex());
    FFilling = true;
    list->BeginUpdate();
    for (int i = 0; i < list->Count(); ++i) {
        if (list == tlBaseStyles)
            FModel->ResetBase(
                i, list->Items(i)->Texts(0).compare(FConfig.BaseCaptions.value(kCaptionBase),
                                                    Qt::CaseInsensitive) == 0);
        else
            FModel->ResetStrip(i);
    }
    Focus(list, std::min(position, list->Count() - 1));
    list->EndUpdate();
    FFilling = false;
    ShowFocused();
}

// The color function is called at each paint, so the swatch follows the focused style after a
// plain update(). It must not be empty, though it may return null.
TStyleColorSwatch::TStyleColorSwatch(QWidget* parent, std::function<const TColor*()> color)
    : QWidget(parent), FColor(std::move(color))
{
    setFixedSize(22, 22);
}

void TStyleColorSwatch::paintEvent(QPaintEvent*)
{
    const TColor* color = FColor();
    if (!color)
        return;
    QPainter painter(this);
    // The outline drawn by drawRect reaches one pixel beyond the box, so in the 22 pixel widget it
    // covers 2 to 19. Shifted by one when pressed it covers 3 to 20 and still fits.
    QRect box = rect().adjusted(2, 2, -3, -3);
    if (Pressed)
        box.translate(1, 1);
    painter.fillRect(box, ColorToQColor(*color));
    painter.setPen(Qt::gray);
    painter.drawRect(box);
}

// The swatch is the context object of both connections, so they end with it even if the button
// lives longer.
TStyleColorSwatch* NewColorSwatch(QWidget* parent, QPushButton* button, const QString& name,
                                  std::function<const TColor*()> color)
{
    auto* sw = new TStyleColorSwatch(parent, std::move(color));
    sw->setObjectName(name);
    QObject::connect(button, &QPushButton::pressed, sw, [sw] {
        sw->Pressed = true;
        sw->update();
    });
    QObject::connect(button, &QPushButton::released, sw, [sw] {
        sw->Pressed = false;
        sw->update();
    });
    return sw;
}

// Returns both widgets through b and s and puts neither in a layout; NewBorderRows places them
// itself.
void NewColorButton(QWidget* parent, const char* button, const char* swatch, const QString& caption,
                    std::function<const TColor*()> color, QPushButton*& b, QWidget*& s)
{
    b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(button));
    s = NewColorSwatch(parent, b, QLatin1String(swatch), std::move(color));
}

void NewColorRow(QWidget* parent, QGridLayout* grid, int row, const QString& button,
                 const QString& swatch, const QString& caption,
                 std::function<const TColor*()> color, QPushButton*& b, QWidget*& s)
{
    b = new QPushButton(caption, parent);
    b->setObjectName(button);
    s = NewColorSwatch(parent, b, swatch, std::move(color));
    grid->addWidget(b, row, 0, 1, 2);
    grid->addWidget(s, row, 2);
}

// An exclusive group keeps one button checked, which suits alignment; without a group the buttons
// toggle independently, as bold and italic must. The buttons have to be checkable, as
// NewStyleToolButton makes them, or checking the first has no effect.
void AddStyleButtonRow(QWidget* parent, QGridLayout* grid, int row,
                       std::initializer_list<QToolButton*> buttons, bool exclusive)
{
    auto* line = new QHBoxLayout;
    QButtonGroup* group = exclusive ? new QButtonGroup(parent) : nullptr;
    for (QToolButton* b : buttons) {
        if (group)
            group->addButton(b);
        line->addWidget(b);
    }
    if (group && buttons.size() > 0)
        (*buttons.begin())->setChecked(true);
    line->addStretch();
    grid->addLayout(line, row, 0, 1, 4);
}

// As both boxes are editable, their text need not be a listed entry, and the size text may not
// even be a number; readers of the boxes have to allow for that.
void NewFontRows(QWidget* parent, QGridLayout* grid, const QString& prefix,
                 std::initializer_list<int> sizes, QComboBox*& font, QComboBox*& size)
{
    font = new QComboBox(parent);
    font->setObjectName(QLatin1String("cb") + prefix + QLatin1String("Font"));
    font->setEditable(true);
    font->addItems(QFontDatabase::families());
    size = new QComboBox(parent);
    size->setObjectName(QLatin1String("cb") + prefix + QLatin1String("FontSize"));
    size->setEditable(true);
    for (int points : sizes)
        size->addItem(QString::number(points));
    auto label = [&](const QString& caption, const char* part) {
        auto* l = new QLabel(caption, parent);
        l->setObjectName(QLatin1String("la") + prefix + QLatin1String(part));
        return l;
    };
    grid->addWidget(label(QStringLiteral("Font"), "Font"), 0, 0);
    grid->addWidget(font, 0, 1, 1, 3);
    grid->addWidget(label(QStringLiteral("Size"), "FontSize"), 1, 0);
    grid->addWidget(size, 1, 1, 1, 3);
}

QToolButton* NewStyleToolButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(caption);
    b->setCheckable(true);
    return b;
}

// Installs a new grid on tab, which must not have a layout yet. The caller creates editor, and
// adding it to the grid makes it a child of tab.
void NewBorderRows(QWidget* tab, const TBorderRowNames& names, std::function<const TColor*()> color,
                   const QString& caption, QWidget* editor, QCheckBox*& use, QLabel*& colorLabel,
                   QPushButton*& b, QWidget*& s, QLabel*& label)
{
    auto* grid = new QGridLayout(tab);
    use = new QCheckBox(QStringLiteral("Use Border"), tab);
    use->setObjectName(QLatin1String(names.Use));
    grid->addWidget(use, 0, 0, 1, 3);
    colorLabel = new QLabel(QStringLiteral("Border Color"), tab);
    colorLabel->setObjectName(QLatin1String(names.ColorLabel));
    NewColorButton(tab, names.Color, names.Swatch, QStringLiteral("..."), std::move(color), b, s);
    grid->addWidget(colorLabel, 1, 0);
    grid->addWidget(b, 1, 1);
    grid->addWidget(s, 1, 2);
    label = new QLabel(caption, tab);
    label->setObjectName(QLatin1String(names.Label));
    grid->addWidget(label, 2, 0);
    grid->addWidget(editor, 2, 1, 1, 2);
    grid->setRowStretch(3, 1);
}

// Compares just the first characters, as many as the prefix has: STYLE_2 matches the prefix
// Style_, while a name shorter than the prefix cannot match.
QStringList StyleFileSections(TQIniFile& ini, const QString& prefix)
{
    QStringList sections;
    for (const QByteArray& raw : ini.ReadSections()) {
        const QString section = QString::fromLatin1(raw);
        if (section.left(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0)
            sections << section;
    }
    return sections;
}

// findChildren goes through all levels below control. Each child's own state is overwritten, so a
// child that should stay disabled has to be disabled again after enabling the whole. A null
// control is ignored.
void EnableWithChildren(QWidget* control, bool enabled)
{
    if (!control)
        return;
    control->setEnabled(enabled);
    for (QWidget* child : control->findChildren<QWidget*>())
        child->setEnabled(enabled);
}

// Both callbacks are stored before ConnectControls runs, so handlers connected there find them in
// place.
void TExportStyleFormatPage::Bind(std::function<bool()> quiet,
                                  std::function<bool(TColor& color)> selectColor)
{
    FQuiet = std::move(quiet);
    FSelectColor = std::move(selectColor);
    ConnectControls();
}

// Either flag mutes the controls: FFilling while this page sets them itself, and quiet for the
// owner. An unset quiet counts as false.
bool TExportStyleFormatPage::Live() const
{
    return !FFilling && !(FQuiet && FQuiet());
}

// StylePage must have been created, as the buttons belong to it.
void TExportStyleFormatPage::AddResetButtons(QVBoxLayout* column)
{
    auto* resets = new QHBoxLayout;
    resets->addStretch();
    resets->addWidget(StylePage->bResetItem);
    resets->addWidget(StylePage->bResetAll);
    column->addLayout(resets);
}

void TExportStyleFormatPage::AddEditorColumn(QHBoxLayout* page, QWidget* editor)
{
    auto* column = new QVBoxLayout;
    // The editor takes the spare height, which keeps the reset buttons at the foot.
    column->addWidget(editor, 1);
    AddResetButtons(column);
    page->addLayout(column, 1);
}

// Needs StylePage. Items in BaseFoot stack in the order of the calls, so that order decides how
// the foot of the tab looks.
QLineEdit* TExportStyleFormatPage::NewFootName(const char* label, const QString& caption,
                                               const char* edit, QLabel*& l)
{
    l = new QLabel(caption, StylePage->tsBaseStyles);
    l->setObjectName(QLatin1String(label));
    auto* e = new QLineEdit(StylePage->tsBaseStyles);
    e->setObjectName(QLatin1String(edit));
    StylePage->BaseFoot->addWidget(l);
    StylePage->BaseFoot->addWidget(e);
    return e;
}

void TExportStyleFormatPage::ShowNameAndStyles(QLineEdit* name, const QString& text)
{
    {
        // setText raises textChanged, and the flag makes Live answer false meanwhile. The block
        // restores it before Fill, which mutes its own handlers and ends by calling OnShowStyle.
        const QScopedValueRollback<bool> filling(FFilling, true);
        name->setText(text);
    }
    StylePage->Fill();
}

TcxRadioGroup* TExportStyleFormatPage::NewPageOrientation(const QString& name)
{
    auto* group =
        new TcxRadioGroup(StylePage->tsBaseStyles, name, QStringLiteral(" Page orientation "));
    group->SetItems({QStringLiteral("Portrait"), QStringLiteral("Landscape")});
    group->SetColumns(2);
    group->SetItemIndex(0);
    StylePage->BaseFoot->addWidget(group);
    return group;
}

// The target is looked up at each click, not when connecting, so one connection serves whichever
// style is focused. The pointer it gives has to stay valid while the colour dialog is open.
void TExportStyleFormatPage::ConnectColor(QPushButton* button, std::function<TColor*()> target,
                                          std::function<void()> changed)
{
    connect(button, &QPushButton::clicked, this,
            [this, target = std::move(target), changed = std::move(changed)] {
                TColor* color = target();
                if (!Live() || !color)
                    return;
                // The dialog works on a copy, so a cancelled choice leaves the style's colour
                // untouched; changed runs in both cases.
                TColor value = *color;
                if (FSelectColor && FSelectColor(value))
                    *color = value;
                changed();
            });
}

// The paint function must not be empty, as each paint event calls it without a check.
TStyleSampleBox::TStyleSampleBox(QWidget* parent,
                                 std::function<void(QPainter&, const QRect&)> paint)
    : QWidget(parent), FPaint(std::move(paint))
{
    setMinimumSize(120, 60);
}

void TStyleSampleBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Passes the whole widget area, not just the exposed part, so the sample is laid out the same
    // way in each repaint.
    FPaint(painter, rect());
}

} // namespace harlock
