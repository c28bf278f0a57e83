/*
 * Shows and edits the look of a database diagram: page-wide switches on the left, and on the right
 * the font and colours of the element picked in a list. The two halves are saved differently.
 * LoadOptions keeps the options pointer, and StyleChanged and ApplyToAllClick write element styles
 * into that object at once; the switches, grid and notation wait in their controls until
 * SaveOptions copies them out. FLoading marks times when code, not the user, changes the style
 * controls, and StyleChanged does nothing while it is set.
 */
#include "settingsdialogs/VDBDOptionsFm.h"

#include "foundation/locale/LanguageSource.h"
#include "settings/DesignerAttrs.h"
#include "settings/ToolGroupOptions.h"
#include "settingsdialogs/OptionsControls.h"
#include "widgets/core/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

namespace harlock {

namespace {

// The item data slot that holds an element's kind; the row number cannot serve, as the table is
// not in kind order and InitElements may leave rows out.
constexpr int KindRole = Qt::UserRole + 1;

struct TElement {
    const char* Id;
    const char* Caption;
    int Kind;
};

// Listed in display order. Kind is the TvDBDObjectType value that SelectedAttr passes to
// ObjectAttr and also the bit number in the InitElements mask, so it has to stay unique and below
// 32.
const TElement Elements[] = {
    {"sVddWorkspace", "Workspace", 0},        {"sVddSelectedItem", "Selected item", 6},
    {"sVddTable", "Table", 2},                {"sVddView", "View", 3},
    {"sVddFunction", "Function", 4},          {"sVddProcedure", "Procedure", 5},
    {"sVddRelation", "Relation", 1},          {"sVddField", "Field", 7},
    {"sVddPrimaryKey", "Primary key", 8},     {"sVddUniqueField", "Unique field", 12},
    {"sVddForeignKey", "Foreign key", 9},     {"sVddAutoincField", "Autoincrement field", 10},
    {"sVddNotNullField", "Not null field", 11}, {"sVddComment", "Comment", 13},
};

QCheckBox* Check(QWidget* host, QLayout* layout, const char* name, const QString& caption)
{
    auto* box = Named(name, new QCheckBox(caption, host));
    layout->addWidget(box);
    return box;
}

} // namespace

TVDBDOptionsFrame::TVDBDOptionsFrame(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frVDBDOptions"));
    auto* outer = Unpadded(new QHBoxLayout(this));
    auto* left = new QVBoxLayout;
    outer->addLayout(left, 1);

    FVisual =
        Named("gbVisualSettings", new QGroupBox(Loc("sVisualSettings", " Visual settings "), this));
    auto* visual = new QVBoxLayout(FVisual);
    auto* notationRow = new QHBoxLayout;
    auto* notationLabel = new QLabel(Loc("sModelNotation", "Model notation"), FVisual);
    cbNotation = Named("cbNotation", new QComboBox(FVisual));
    cbNotation->addItems({Loc("sNotationIDEF1x", "IDEF1x (Integration DEFinition for information modeling)"),
                          Loc("sNotationIE", "IE (Information Engineering)")});
    // The long notation names do not widen the page.
    cbNotation->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbNotation->setMinimumContentsLength(16);
    notationLabel->setBuddy(cbNotation);
    notationRow->addWidget(notationLabel);
    notationRow->addWidget(cbNotation, 1);
    visual->addLayout(notationRow);
    chDrawPKFirst = Check(FVisual, visual, "chDrawPKFirst", Loc("sDrawPKFirst", "Draw primary key fields separately"));
    chDrawEntIcons = Check(FVisual, visual, "chDrawEntIcons", Loc("sDrawEntIcons", "Draw entities icons"));
    chDrawAttrIcons = Check(FVisual, visual, "chDrawAttrIcons", Loc("sDrawAttrIcons", "Draw attributes icons"));
    chShowOnlyName = Check(FVisual, visual, "chShowOnlyName", Loc("sShowOnlyName", "Draw only names of entities"));
    chDrawFKNames = Check(FVisual, visual, "chDrawFKNames", Loc("sDrawFKNames", "Draw foreign key name"));
    chShowAttrInfo = Check(FVisual, visual, "chShowAttrInfo", Loc("sShowAttrInfo", "Draw attribute information"));
    chShowPageBorders = Check(FVisual, visual, "chShowPageBorders", Loc("sShowPageBorders", "Draw page borders"));
    left->addWidget(FVisual);

    auto* gridGroup =
        Named("gbGridOptions", new QGroupBox(Loc("sGridOptions", " Grid options "), this));
    auto* grid = new QGridLayout(gridGroup);
    chShowGrid = Named("chShowGrid", new QCheckBox(Loc("sShowGrid", "Show grid"), gridGroup));
    chSnapToGrid =
        Named("chSnapToGrid", new QCheckBox(Loc("sSnapToGrid", "Snap to grid"), gridGroup));
    auto spin = [gridGroup](const char* name) {
        auto* box = Named(name, new QSpinBox(gridGroup));
        // The spin box clamps a stored size outside this range: a grid size of 1 loads as 2, and
        // SaveOptions then writes 2.
        box->setRange(2, 200);
        box->setValue(3);
        return box;
    };
    seGridXSize = spin("seGridXSize");
    seGridYSize = spin("seGridYSize");
    grid->addWidget(chShowGrid, 0, 0);
    grid->addWidget(chSnapToGrid, 1, 0);
    grid->addWidget(new QLabel(Loc("sGridSize", "Grid size"), gridGroup), 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("X"), gridGroup), 1, 1);
    grid->addWidget(seGridXSize, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Y"), gridGroup), 1, 3);
    grid->addWidget(seGridYSize, 1, 4);
    left->addWidget(gridGroup);
    chOpenLastFile =
        Named("chOpenLastFile",
              new QCheckBox(Loc("sOpenLastFile", "Automatically open last diagram file"), this));
    left->addWidget(chOpenLastFile);
    left->addStretch(1);

    auto* style =
        Named("gbStyleColor", new QGroupBox(Loc("sStyleColor", " Style && Color "), this));
    auto* styleLayout = new QVBoxLayout(style);
    lstElements = Named("lstElements", new QListWidget(style));
    styleLayout->addWidget(lstElements, 1);
    auto* fontRow = new QHBoxLayout;
    cbFontName = Named("cbFontName", new QFontComboBox(style));
    cbFontName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbFontName->setMinimumContentsLength(10);
    cbVDDFontSize = Named("cbVDDFontSize", new QComboBox(style));
    cbVDDFontSize->setEditable(true);
    cbVDDFontSize->setInsertPolicy(QComboBox::NoInsert);
    cbVDDFontSize->addItems({"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48",
                             "72"});
    // Lets through an empty text or up to three digits. Empty has to be allowed while the user
    // retypes a size; StyleChanged turns it into 10.
    cbVDDFontSize->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), cbVDDFontSize));
    fontRow->addWidget(cbFontName, 1);
    fontRow->addWidget(cbVDDFontSize);
    styleLayout->addLayout(fontRow);
    auto* fontStyle = Named("gbFontStyle", new QGroupBox(Loc("sFontStyle", " Font style "), style));
    auto* fontStyleRow = new QHBoxLayout(fontStyle);
    chBold = Check(fontStyle, fontStyleRow, "chBold", Loc("sBold", "Bold"));
    chItalic = Check(fontStyle, fontStyleRow, "chItalic", Loc("sItalic", "Italic"));
    chUnderline = Check(fontStyle, fontStyleRow, "chUnderline", Loc("sUnderline", "Underline"));
    styleLayout->addWidget(fontStyle);
    auto* colors = new QGridLayout;
    auto color = [style, colors](const char* name, const QString& caption) {
        auto* combo = new TColorComboBox(style, QString::fromLatin1(name), true);
        combo->setMaxVisibleItems(14);
        auto* label = new QLabel(caption, style);
        label->setBuddy(combo);
        // Read once, before anything is added: adding the label raises rowCount, and a second read
        // would put the combo a row lower. Each call thus fills a fresh row.
        const int row = colors->rowCount();
        colors->addWidget(label, row, 0);
        colors->addWidget(combo, row, 1);
        return combo;
    };
    edFontColor = color("edFontColor", Loc("sFontColor", "Font color"));
    edBrushColor = color("edBrushColor", Loc("sBrushColor", "Brush color"));
    edPenColor = color("edPenColor", Loc("sPenColor", "Pen color"));
    styleLayout->addLayout(colors);
    buApplyToAll =
        Named("buApplyToAll", new QPushButton(Loc("sApplyToAll", "Apply to All"), style));
    buApplyToAll->setToolTip(Loc("sApplyToAllHint", "Apply Style & Color to All Elements"));
    styleLayout->addWidget(buApplyToAll);
    outer->addWidget(style, 1);

    connect(lstElements, &QListWidget::currentRowChanged, this, [this] { ShowElement(); });
    // The style signals from here on also fire when ShowElement fills the controls, which is why
    // StyleChanged tests FLoading.
    connect(cbFontName, &QFontComboBox::currentFontChanged, this, [this] { StyleChanged(); });
    connect(cbVDDFontSize, &QComboBox::currentTextChanged, this, [this] { StyleChanged(); });
    for (QCheckBox* box : {chBold, chItalic, chUnderline})
        connect(box, &QCheckBox::toggled, this, [this] { StyleChanged(); });
    for (TColorComboBox* combo : {edFontColor, edBrushColor, edPenColor})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { StyleChanged(); });
    connect(buApplyToAll, &QPushButton::clicked, this, &TVDBDOptionsFrame::ApplyToAllClick);
    // The list is filled while FOptions is still null, so the first selection sets enabled states
    // and shows no style.
    InitElements(0);
}

// Bit n of the mask admits the element of kind n, and 0 admits the whole table. A mask of 6, bits
// 1 and 2, lists Table and then Relation, in table order. A mask that matches nothing leaves the
// list empty and SelectedKind() at -1.
void TVDBDOptionsFrame::InitElements(uint32_t kinds)
{
    FLoading = true;
    lstElements->clear();
    for (const TElement& element : Elements) {
        if (kinds && !(kinds & (1u << element.Kind)))
            continue;
        auto* item = new QListWidgetItem(Loc(element.Id, element.Caption), lstElements);
        item->setData(KindRole, element.Kind);
    }
    FLoading = false;
    if (lstElements->count())
        lstElements->setCurrentRow(0);
}

int TVDBDOptionsFrame::SelectedKind() const
{
    const QListWidgetItem* item = lstElements->currentItem();
    return item ? item->data(KindRole).toInt() : -1;
}

void TVDBDOptionsFrame::SelectKind(int kind)
{
    for (int i = 0; i < lstElements->count(); ++i)
        if (lstElements->item(i)->data(KindRole).toInt() == kind)
            lstElements->setCurrentRow(i);
}

// Null before LoadOptions, without a selected row, or for a kind outside the object types; callers
// test for it. The result comes from the loaded options, and the callers write to it in place.
TvDBDObjectAttr* TVDBDOptionsFrame::SelectedAttr() const
{
    const int kind = SelectedKind();
    return FOptions && kind >= 0 && kind < vdbdObjectTypeCount ? FOptions->ObjectAttr(TvDBDObjectType(kind)) : nullptr;
}

void TVDBDOptionsFrame::ShowElement()
{
    const int kind = SelectedKind();
    // The pen colour applies to kinds 1 to 5 and 13: relation, table, view, function, procedure
    // and comment. The workspace (0) and the selected item (6) take no font; the selected item
    // still has a font colour, the workspace does not. This part runs even without options.
    const bool pen = (kind >= 1 && kind <= 5) || kind == 13;
    const bool font = kind != 0 && kind != 6;
    edPenColor->setEnabled(pen);
    cbFontName->setEnabled(font);
    cbVDDFontSize->setEnabled(font);
    for (QCheckBox* box : {chBold, chItalic, chUnderline})
        box->setEnabled(font);
    edFontColor->setEnabled(kind != 0);
    TvDBDObjectAttr* attr = SelectedAttr();
    if (!attr)
        return;
    // Without the flag, the first setter to change something would run StyleChanged, which writes
    // the whole set of controls: on moving from Table to View, the new font name would be stored
    // in View together with Table's size, ticks and colours still on the page.
    FLoading = true;
    const TFont* f = attr->GetFont();
    cbFontName->setCurrentFont(QFont(QString::fromUtf8(f->Name)));
    cbVDDFontSize->setEditText(QString::number(f->Size));
    chBold->setChecked(f->Style.testFlag(TFont::fsBold));
    chItalic->setChecked(f->Style.testFlag(TFont::fsItalic));
    chUnderline->setChecked(f->Style.testFlag(TFont::fsUnderline));
    edFontColor->SetColorValue(f->Color);
    edBrushColor->SetColorValue(attr->GetBackgroundColor());
    edPenColor->SetColorValue(attr->GetPenColor());
    FLoading = false;
}

// Any one change stores the full set, disabled controls included. An edit in the size field counts
// at once: typing 12 into an empty field stores 1, then 12, and a cleared field stores 10.
void TVDBDOptionsFrame::StyleChanged()
{
    TvDBDObjectAttr* attr = FLoading ? nullptr : SelectedAttr();
    if (!attr)
        return;
    TFont* f = attr->GetFont();
    f->Name = cbFontName->currentFont().family().toUtf8();
    bool number = false;
    const int size = cbVDDFontSize->currentText().trimmed().toInt(&number);
    f->Size = number ? size : 10;
    f->Color = edFontColor->ColorValue();
    f->Style.setFlag(TFont::fsBold, chBold->isChecked());
    f->Style.setFlag(TFont::fsItalic, chItalic->isChecked());
    f->Style.setFlag(TFont::fsUnderline, chUnderline->isChecked());
    attr->SetBackgroundColor(edBrushColor->ColorValue());
    attr->SetPenColor(edPenColor->ColorValue());
}

void TVDBDOptionsFrame::ApplyToAllClick()
{
    TvDBDObjectAttr* selected = SelectedAttr();
    if (!selected)
        return;
    FLoading = true;
    // Covers the object types, not the rows, so kinds that InitElements left out are changed too.
    // The selected attribute is the source and is skipped; the controls already show it and need
    // no refresh.
    for (int kind = 0; kind < vdbdObjectTypeCount; ++kind) {
        TvDBDObjectAttr* attr = FOptions->ObjectAttr(TvDBDObjectType(kind));
        if (attr != selected)
            attr->Assign(selected);
    }
    FLoading = false;
}

// Needs a non-null object that outlives the editing, since the pointer is kept and styles go
// straight into it. FOptions is set first because selecting a row makes ShowElement read it.
void TVDBDOptionsFrame::LoadOptions(TBaseVDDOptions* options)
{
    FOptions = options;
    chShowGrid->setChecked(options->ShowGrid);
    chSnapToGrid->setChecked(options->SnapToGrid);
    seGridXSize->setValue(options->GridXSize);
    seGridYSize->setValue(options->GridYSize);
    if (lstElements->count())
        lstElements->setCurrentRow(0);
    // Needed when row 0 was already current: setCurrentRow then emits nothing, and the previous
    // options' style would stay on the page.
    ShowElement();
    const int notation = int(options->Notation);
    // A stored value without an entry shows the first one: with two entries, 5 becomes 0, and a
    // later SaveOptions stores 0.
    cbNotation->setCurrentIndex(notation >= 0 && notation < cbNotation->count() ? notation : 0);
    chDrawPKFirst->setChecked(options->DrawPKFirst);
    chDrawEntIcons->setChecked(options->ShowEntIcons);
    chDrawAttrIcons->setChecked(options->ShowAttrIcons);
    chShowOnlyName->setChecked(options->ShowOnlyNames);
    chDrawFKNames->setChecked(options->DrawFKNames);
    chShowAttrInfo->setChecked(options->ShowAttrInfo);
    chShowPageBorders->setChecked(options->DrawPageBounds);
    chOpenLastFile->setChecked(options->OpenLastFile);
}

// Element styles are not written here; they are already in the object LoadOptions was given, which
// matters when the options passed in are a different object.
void TVDBDOptionsFrame::SaveOptions(TBaseVDDOptions* options) const
{
    options->ShowGrid = chShowGrid->isChecked();
    options->SnapToGrid = chSnapToGrid->isChecked();
    options->GridXSize = seGridXSize->value();
    options->GridYSize = seGridYSize->value();
    options->DrawPKFirst = chDrawPKFirst->isChecked();
    options->ShowEntIcons = chDrawEntIcons->isChecked();
    options->ShowAttrIcons = chDrawAttrIcons->isChecked();
    if (cbNotation->currentIndex() >= 0)
        options->Notation = TBaseVDDOptions::TModelNotation(cbNotation->currentIndex());
    options->ShowOnlyNames = chShowOnlyName->isChecked();
    options->DrawFKNames = chDrawFKNames->isChecked();
    options->ShowAttrInfo = chShowAttrInfo->isChecked();
    options->DrawPageBounds = chShowPageBorders->isChecked();
    options->OpenLastFile = chOpenLastFile->isChecked();
}

// The result is the change in height for the caller to add: a size hint of 20 gives -20. The
// hidden box is still loaded and saved, so the option keeps its value.
int TVDBDOptionsFrame::HideAttrInfoOption()
{
    const int height = chShowAttrInfo->sizeHint().height();
    chShowAttrInfo->hide();
    return -height;
}

} // namespace harlock
