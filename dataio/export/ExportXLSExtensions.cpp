// The extensions tab of the export wizard's XLS page: the tree of what the sheet gets besides the data,
// with its add and delete buttons and the editor page of the focused item.
#include "dataio/export/ExportXLSPage.h"

#include "dataio/export/ExportEngine.h"

#include "dataio/export/ExportStylePage.h"
#include "dataio/export/ExportXlsDrawing.h"
#include "dataio/export/ExportXlsTargets.h"
#include "exportkit/Halvane4XLS.h"
#include "foundation/locale/LanguageSource.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/Controls.h"
#include "widgets/editors/Editors.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSet>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace harlock {

namespace {

// Upper bound for the row and column numbers of merged cells, hyperlinks, notes and cells, and for
// the row numbers of chart ranges: 65535.
constexpr int kWordMax = std::numeric_limits<uint16_t>::max();
// Stored when the size box holds something that is not a positive whole number.
constexpr int kDefaultNoteFontSize = 8;
// Transparency is a percentage; the slider ends here, so its value fits the uint8_t field of the
// note.
constexpr int kMaxTransparency = 100;
constexpr int kSwatchSize = 16;

// An extension page that is a row of named tabs; the page goes onto the pages' stack.
QTabWidget* NewTabbedExtensionPage(QStackedWidget* pages, QWidget*& page, const char* pageName,
                                   const char* tabsName,
                                   std::initializer_list<exportpages::TNamedTab> tabs)
{
    // Both results go back to the caller: the page through the reference, the tab widget as the
    // return value. The page is what tlXLSExtensionsChangeNode raises on the stack, while the tab
    // widget is needed later to add tabs or to enable the contents.
    page = Named(pages, pageName, new QWidget);
    pages->addWidget(page);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* widget = Named(page, tabsName, new QTabWidget);
    layout->addWidget(widget, 1);
    exportpages::AddNamedTabs(widget, tabs);
    return widget;
}

// A swatch painted by a function; nothing is painted while it returns false.
class TXLSExtensionSwatch : public QWidget {
public:
    // The paint function is kept for the life of the widget and called at each repaint. The
    // functions given to it look up the focused item themselves, so after a change of item or
    // colour an update() is enough. They capture the page, which must therefore outlive the
    // swatch.
    TXLSExtensionSwatch(QWidget* parent, const QString& name, std::function<bool(QPainter&, const QRect&)> paint)
        : QWidget(parent), FPaint(std::move(paint))
    {
        setObjectName(name);
        setFixedSize(kSwatchSize, kSwatchSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The returned bool is not looked at here; what appears is up to the function. The cell
        // sample, for instance, fills its background and returns false when no cell is focused.
        FPaint(painter, rect());
    }

private:
    std::function<bool(QPainter&, const QRect&)> FPaint;
};

// The edit accepts free text. Limits come later from StoreNumericEdit, which reads the text,
// clamps it and writes the accepted number back.
QLineEdit* NewNumberEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

// Runs a tree update bracket to its end, also when the body throws.
struct TTreeUpdate {
    // While the bracket is open the focus handler of the tree does nothing, as it tests
    // IsUpdating. Code that uses the bracket therefore calls tlXLSExtensionsChangeNode itself
    // after the scope has closed. The list must outlive the bracket.
    explicit TTreeUpdate(TcxTreeList* list) : List(list) { List->BeginUpdate(); }
    ~TTreeUpdate() { List->EndUpdate(); }
    TcxTreeList* List;
};

// Prefix of a generated caption, as in Hyperlink_1. It is localized, so NextFreeItemNumber has to
// be given the same prefix that the caption is then built with.
QString HyperlinkPrefix()
{
    return LocalizeString(QStringLiteral("sExportXlsHyperlink"), QStringLiteral("Hyperlink")) + QLatin1Char('_');
}

QString NotePrefix()
{
    return LocalizeString(QStringLiteral("sExportXlsNote"), QStringLiteral("Note")) + QLatin1Char('_');
}

QString ChartPrefix()
{
    return LocalizeString(QStringLiteral("sExportXlsChart"), QStringLiteral("Chart")) + QLatin1Char('_');
}

// Caption of the group node under a chart; with an underscore added it is also the prefix of the
// series in that group.
QString SeriesCaption()
{
    return LocalizeString(QStringLiteral("sExportXlsSeries"), QStringLiteral("Series"));
}

QString SeriesPrefix()
{
    return SeriesCaption() + QLatin1Char('_');
}

// Ends in a space where the other prefixes end in an underscore: the items read "Merged Cells 1",
// "Merged Cells 2".
QString MergedCellsPrefix()
{
    return LocalizeString(QStringLiteral("sExportXlsMergedCells"), QStringLiteral("Merged Cells")) + QLatin1Char(' ');
}

} // namespace

// Finds the lowest number from 1 up whose caption no child of the parent carries. With Note_1 and
// Note_3 present it gives 2; with no children it gives 1. The captions in the tree decide, not the
// collection, so a hyperlink that was retitled frees its number. The parent must not be null.
int TExportXLSPage::NextFreeItemNumber(TcxTreeListNode* parent, const QString& prefix)
{
    QSet<QString> used;
    for (int i = 0; i < parent->Count(); ++i)
        used.insert(parent->Items(i)->Texts(0));
    int n = 1;
    while (used.contains(prefix + QString::number(n)))
        ++n;
    return n;
}

// Turns the text of an edit into a number within the limits and shows the number that was taken.
// With limits 0 and 65535, "70000" gives 65535, " 12 " gives 12, and "abc" or an empty text gives
// 0. That 0 is not clamped, so the minimum passed in has to be 0 or less, as it is in the calls
// here.
int TExportXLSPage::StoreNumericEdit(QLineEdit* edit, int minimum, int maximum)
{
    bool ok = false;
    // Read as 64 bits so that a number beyond int is clamped to the limit instead of failing. Text
    // too long even for 64 bits fails to parse and counts as 0.
    const qlonglong read = edit->text().trimmed().toLongLong(&ok);
    const int value = ok ? int(std::clamp<qlonglong>(read, minimum, maximum)) : 0;
    const QString shown = QString::number(value);
    if (edit->text() != shown) {
        // Many callers are textChanged handlers of this same edit; without the blocker setText
        // would call them again from inside themselves.
        const QSignalBlocker blocker(edit);
        edit->setText(shown);
    }
    return value;
}

// Builds the tab in a fixed order: tree and buttons, the stack of editor pages, then the handlers.
// The tab must already have a QVBoxLayout, since the result of the cast is used without a test.
// The tree is filled separately by FillXLSExtensions.
void TExportXLSPage::CreateXLSExtensions()
{
    auto* page = qobject_cast<QVBoxLayout*>(tshXLSExtensions->layout());
    auto* body = new QHBoxLayout;
    page->addLayout(body);
    auto* left = new QVBoxLayout;
    body->addLayout(left, 2);
    auto* bar = Named(tshXLSExtensions, "tbXLSExtension", new QWidget);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    tbtAddXLSExtension = Named(bar, "tbtAddXLSExtension", new QToolButton);
    tbtAddXLSExtension->setText(QStringLiteral("+"));
    tbtAddXLSExtension->setToolTip(QStringLiteral("Add Extension"));
    tbtDelXLSExtension = Named(bar, "tbtDelXLSExtension", new QToolButton);
    tbtDelXLSExtension->setText(QStringLiteral("-"));
    tbtDelXLSExtension->setToolTip(QStringLiteral("Delete Extension"));
    barLayout->addWidget(tbtAddXLSExtension);
    barLayout->addWidget(tbtDelXLSExtension);
    barLayout->addStretch(1);
    left->addWidget(bar);
    tlXLSExtensions = new TcxTreeList(tshXLSExtensions, QStringLiteral("tlXLSExtensions"));
    tlXLSExtensions->CreateColumn();
    tlXLSExtensions->SetShowHeader(false);
    tlXLSExtensions->header()->setStretchLastSection(true);
    tlXLSExtensions->OnCustomDrawCell = TreeListCustomDrawCell;
    left->addWidget(tlXLSExtensions, 1);

    pcXLSExtensions = Named(tshXLSExtensions, "pcXLSExtensions", new QStackedWidget);
    body->addWidget(pcXLSExtensions, 3);
    tshXLSMergedCells = Named(pcXLSExtensions, "tshXLSMergedCells", new QWidget);
    pcXLSExtensions->addWidget(tshXLSMergedCells);
    auto* merged = new QGridLayout(tshXLSMergedCells);
    // Holds the address of the member that receives the edit, so one loop can create the four
    // edits and set the four members.
    struct TEdit {
        QLineEdit** Edit;
        const char* Name;
        const char* Caption;
    };
    // The order of the entries is the order of the rows on the page.
    const TEdit edits[] = {
        {&edXLSMergedCellsFirstCol, "edXLSMergedCellsFirstCol", "First col"},
        {&edXLSMergedCellsFirstRow, "edXLSMergedCellsFirstRow", "First row"},
        {&edXLSMergedCellsLastCol, "edXLSMergedCellsLastCol", "Last col"},
        {&edXLSMergedCellsLastRow, "edXLSMergedCellsLastRow", "Last row"},
    };
    int row = 0;
    for (const TEdit& e : edits) {
        *e.Edit = Named(tshXLSMergedCells, e.Name, new QLineEdit);
        (*e.Edit)->setAlignment(Qt::AlignRight);
        merged->addWidget(new QLabel(QLatin1String(e.Caption), tshXLSMergedCells), row, 0);
        merged->addWidget(*e.Edit, row, 1);
        ++row;
    }
    merged->setRowStretch(row, 1);
    merged->setColumnStretch(2, 1);
    CreateXLSHyperlinkPage();
    CreateXLSNotePage();
    CreateXLSChartPages();
    CreateXLSCellPage();
    // The connecting code reads the widget pointers at the time of the call, so it has to come
    // after the four Create calls above; before them the pointers would not yet refer to the edits
    // and buttons.
    ConnectXLSExtensionHandlers();
    ConnectXLSChartHandlers();

    // Focus changes inside an update bracket are skipped: the tree and the collections may not
    // match yet. The methods that rebuild or extend the tree refresh the page themselves once the
    // bracket is closed.
    tlXLSExtensions->OnFocusedNodeChanged = [this](TcxTreeList* list, TcxTreeListNode*, TcxTreeListNode*) {
        if (!list->IsUpdating())
            tlXLSExtensionsChangeNode();
    };
    connect(tbtAddXLSExtension, &QToolButton::clicked, this, [this] { AddXLSExtension(); });
    connect(tbtDelXLSExtension, &QToolButton::clicked, this, [this] { DeleteXLSExtension(); });
    for (QLineEdit* edit : {edXLSMergedCellsFirstCol, edXLSMergedCellsFirstRow, edXLSMergedCellsLastCol,
                            edXLSMergedCellsLastRow})
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
            // Nothing is stored while the page is reloading, so that values being loaded are not
            // taken for input.
            if (IsReloading())
                return;
            // Null while the "Merged Cells" root or an item of another kind has the focus, in
            // which case there is nothing to store into.
            TxlsMergedCells* m = CurrentXLSMergedCells();
            if (!m || FXLSShowingExtension)
                return;
            // Read on Enter or on leaving the edit, not at each key, so a number can be typed in
            // full before it is clamped to 0..65535.
            const int value = StoreNumericEdit(edit, 0, kWordMax);
            if (edit == edXLSMergedCellsFirstCol)
                m->FirstCol = value;
            else if (edit == edXLSMergedCellsFirstRow)
                m->FirstRow = value;
            else if (edit == edXLSMergedCellsLastCol)
                m->LastCol = value;
            else
                m->LastRow = value;
        });
}

// ---------------------------------------------------------------------------------------
// Pages

void TExportXLSPage::CreateXLSHyperlinkPage()
{
    tshXLSHyperlinks = Named(pcXLSExtensions, "tshXLSHyperlinks", new QWidget);
    pcXLSExtensions->addWidget(tshXLSHyperlinks);
    auto* grid = new QGridLayout(tshXLSHyperlinks);
    edXLSHyperlinkRow = NewNumberEdit(tshXLSHyperlinks, "edXLSHyperlinkRow");
    edXLSHyperlinkCol = NewNumberEdit(tshXLSHyperlinks, "edXLSHyperlinkCol");
    exportpages::AddGridFields(
        grid, tshXLSHyperlinks, 0,
        {{QStringLiteral("Row"), edXLSHyperlinkRow}, {QStringLiteral("Col"), edXLSHyperlinkCol}});
    rgXLSHyperlinkStyle = new TcxRadioGroup(tshXLSHyperlinks, QStringLiteral("rgXLSHyperlinkStyle"), QStringLiteral(" Style "));
    // The position of a caption is the stored value: ShowXLSHyperlink sets the index from the
    // style and the change handler casts the index back. The captions must stay in the order of
    // TxlsHyperlinkStyle.
    rgXLSHyperlinkStyle->SetItems({QStringLiteral("URL"), QStringLiteral("Local file")});
    rgXLSHyperlinkStyle->SetColumns(2);
    grid->addWidget(rgXLSHyperlinkStyle, 2, 0, 1, 3);
    edXLSHyperlinkTitle = Named(tshXLSHyperlinks, "edXLSHyperlinkTitle", new QLineEdit);
    grid->addWidget(new QLabel(QStringLiteral("Title"), tshXLSHyperlinks), 3, 0);
    grid->addWidget(edXLSHyperlinkTitle, 3, 1, 1, 2);
    edXLSHyperlinkTarget = new TcxButtonEdit(tshXLSHyperlinks, QStringLiteral("edXLSHyperlinkTarget"));
    // The click is connected in ConnectXLSExtensionHandlers and ends in OpenXLSHyperlinkTarget.
    edXLSHyperlinkTarget->AddButton(QIcon(), QStringLiteral("Open"));
    grid->addWidget(new QLabel(QStringLiteral("Target"), tshXLSHyperlinks), 4, 0);
    grid->addWidget(edXLSHyperlinkTarget, 4, 1, 1, 2);
    edXLSHyperlinkScreenTip = Named(tshXLSHyperlinks, "edXLSHyperlinkScreenTip", new QLineEdit);
    grid->addWidget(new QLabel(QStringLiteral("Screen tip"), tshXLSHyperlinks), 5, 0);
    grid->addWidget(edXLSHyperlinkScreenTip, 5, 1, 1, 2);
    grid->setRowStretch(6, 1);
    grid->setColumnStretch(2, 1);
}

void TExportXLSPage::CreateXLSNotePage()
{
    // The three tabs belong to one stack page, so moving between notes changes the values but
    // leaves the tab the user was on.
    pcXLSNotes = NewTabbedExtensionPage(pcXLSExtensions, tshXLSNotes, "tshXLSNotes", "pcXLSNotes",
                                        {{&tshXLSNoteBase, "tshXLSNoteBase", "Base"},
                                         {&tshXLSNoteFont, "tshXLSNoteFont", "Font"},
                                         {&tshXLSNoteFill, "tshXLSNoteFill", "Fill"}});

    auto* base = new QGridLayout(tshXLSNoteBase);
    edXLSNoteRow = NewNumberEdit(tshXLSNoteBase, "edXLSNoteRow");
    edXLSNoteCol = NewNumberEdit(tshXLSNoteBase, "edXLSNoteCol");
    mmXLSNoteLines = Named(tshXLSNoteBase, "mmXLSNoteLines", new QPlainTextEdit);
    exportpages::AddGridFields(
        base, tshXLSNoteBase, 0,
        {{QStringLiteral("Row"), edXLSNoteRow}, {QStringLiteral("Col"), edXLSNoteCol}});
    base->addWidget(new QLabel(QStringLiteral("Text"), tshXLSNoteBase), 2, 0, Qt::AlignTop);
    base->addWidget(mmXLSNoteLines, 2, 1, 1, 2);
    base->setColumnStretch(2, 1);
    base->setRowStretch(2, 1);

    auto* font = new QGridLayout(tshXLSNoteFont);
    // Editable as the format's font box: a stored name that is not installed here still shows.
    cbXLSNoteFont = Named(tshXLSNoteFont, "cbXLSNoteFont", new QComboBox);
    cbXLSNoteFont->setEditable(true);
    cbXLSNoteFont->addItems(QFontDatabase::families());
    cbXLSNoteFontSize = Named(tshXLSNoteFont, "cbXLSNoteFontSize", new QComboBox);
    cbXLSNoteFontSize->setEditable(true);
    // Suggestions only: the box is editable, and any positive whole number typed is stored as the
    // size.
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        cbXLSNoteFontSize->addItem(QString::number(size));
    btnXLSNoteFontColor = Named(tshXLSNoteFont, "btnXLSNoteFontColor", new QPushButton(QStringLiteral("Font color")));
    // Looks the note up at the moment of painting, so the swatch follows the focus with a plain
    // update() and draws nothing when no note is focused.
    pbXLSNoteFontColor = new TXLSExtensionSwatch(tshXLSNoteFont, QStringLiteral("pbXLSNoteFontColor"),
                                                 [this](QPainter& p, const QRect& r) {
                                                     const TxlsNote* n = CurrentXLSNote();
                                                     if (n)
                                                         FillBoxXlsColor(p, r, n->Format.Font.Color);
                                                     return n != nullptr;
                                                 });
    font->addWidget(new QLabel(QStringLiteral("Font"), tshXLSNoteFont), 0, 0);
    font->addWidget(cbXLSNoteFont, 0, 1, 1, 3);
    font->addWidget(new QLabel(QStringLiteral("Size"), tshXLSNoteFont), 1, 0);
    font->addWidget(cbXLSNoteFontSize, 1, 1);
    font->addWidget(btnXLSNoteFontColor, 1, 2);
    font->addWidget(pbXLSNoteFontColor, 1, 3);
    // Creates a button with the font tab as parent. That one button at most is down in the
    // underline and alignment groups is not arranged here but by connectGroup when the handlers
    // are connected.
    auto toggle = [this](const char* name, const char* caption) {
        return NewStyleToolButton(tshXLSNoteFont, QLatin1String(name), QLatin1String(caption));
    };
    btnXLSNoteFontBold = toggle("btnXLSNoteFontBold", "Bold");
    btnXLSNoteFontItalic = toggle("btnXLSNoteFontItalic", "Italic");
    btnXLSNoteFontStrikeOut = toggle("btnXLSNoteFontStrikeOut", "Strike Out");
    btnXLSNoteUnderlineSingle = toggle("btnXLSNoteUnderlineSingle", "Single");
    btnXLSNoteUnderlineSingleAccounting = toggle("btnXLSNoteUnderlineSingleAccounting", "Single Accounting");
    btnXLSNoteUnderlineDouble = toggle("btnXLSNoteUnderlineDouble", "Double");
    btnXLSNoteUnderlineDoubleAccounting = toggle("btnXLSNoteUnderlineDoubleAccounting", "Double Accounting");
    btnXLSNoteHorizontalLeft = toggle("btnXLSNoteHorizontalLeft", "Left");
    btnXLSNoteHorizontalCenter = toggle("btnXLSNoteHorizontalCenter", "Center");
    btnXLSNoteHorizontalRight = toggle("btnXLSNoteHorizontalRight", "Right");
    btnXLSNoteHorizontalFill = toggle("btnXLSNoteHorizontalFill", "Justify");
    btnXLSNoteVerticalTop = toggle("btnXLSNoteVerticalTop", "Top");
    btnXLSNoteVerticalCenter = toggle("btnXLSNoteVerticalCenter", "Center");
    btnXLSNoteVerticalBottom = toggle("btnXLSNoteVerticalBottom", "Bottom");
    // Puts the buttons side by side one pixel apart; the stretch at the end takes the spare width
    // and keeps them at the left.
    auto row = [](std::initializer_list<QToolButton*> buttons) {
        auto* line = new QHBoxLayout;
        line->setSpacing(1);
        for (QToolButton* b : buttons)
            line->addWidget(b);
        line->addStretch(1);
        return line;
    };
    font->addLayout(row({btnXLSNoteFontBold, btnXLSNoteFontItalic, btnXLSNoteFontStrikeOut}), 2, 0, 1, 4);
    font->addLayout(row({btnXLSNoteUnderlineSingle, btnXLSNoteUnderlineSingleAccounting, btnXLSNoteUnderlineDouble,
                         btnXLSNoteUnderlineDoubleAccounting}),
                    3, 0, 1, 4);
    font->addLayout(row({btnXLSNoteHorizontalLeft, btnXLSNoteHorizontalCenter, btnXLSNoteHorizontalRight,
                         btnXLSNoteHorizontalFill}),
                    4, 0, 1, 4);
    font->addLayout(row({btnXLSNoteVerticalTop, btnXLSNoteVerticalCenter, btnXLSNoteVerticalBottom}), 5, 0, 1, 4);
    rgXLSNoteOrientation = new TcxRadioGroup(tshXLSNoteFont, QStringLiteral("rgXLSNoteOrientation"), QStringLiteral(" Orientation "));
    // The item index is cast to TxlsOrientation and back, so the captions have to follow the order
    // of that enumeration.
    rgXLSNoteOrientation->SetItems({QStringLiteral("No rotation"), QStringLiteral("Top to bottom"),
                                    QStringLiteral("Counter clock wise"), QStringLiteral("Clock wise")});
    rgXLSNoteOrientation->SetColumns(2);
    font->addWidget(rgXLSNoteOrientation, 6, 0, 1, 4);
    font->setRowStretch(7, 1);
    font->setColumnStretch(4, 1);

    auto* fill = new QGridLayout(tshXLSNoteFill);
    // Makes a function that returns the address of one colour field of the focused note, or null
    // without a note. The note is looked up at each call, so the button and swatch built with it
    // stay right when the focus moves. The member pointer is copied into the inner function
    // because the outer one has ended by then.
    auto freeColor = [this](TColor TxlsNoteFormat::*field) {
        return [this, field]() -> const TColor* {
            const TxlsNote* n = CurrentXLSNote();
            return n ? &(n->Format.*field) : nullptr;
        };
    };
    NewColorButton(tshXLSNoteFill, "btnXLSNoteBackgroundColor", "pbXLSNoteBackgroundColor",
                   QStringLiteral("Background Color"), freeColor(&TxlsNoteFormat::BackgroundColor),
                   btnXLSNoteBackgroundColor, pbXLSNoteBackgroundColor);
    NewColorButton(tshXLSNoteFill, "btnXLSNoteForegroundColor", "pbXLSNoteForegroundColor",
                   QStringLiteral("Foreground Color"), freeColor(&TxlsNoteFormat::ForegroundColor),
                   btnXLSNoteForegroundColor, pbXLSNoteForegroundColor);
    fill->addWidget(btnXLSNoteBackgroundColor, 0, 0);
    fill->addWidget(pbXLSNoteBackgroundColor, 0, 1);
    fill->addWidget(btnXLSNoteForegroundColor, 1, 0);
    fill->addWidget(pbXLSNoteForegroundColor, 1, 1);
    laXLSNoteTransparency = Named(tshXLSNoteFill, "laXLSNoteTransparency", new QLabel(QStringLiteral("Transparency")));
    trXLSNoteTransparency = Named(tshXLSNoteFill, "trXLSNoteTransparency", new QSlider(Qt::Horizontal));
    // The slider value is the percentage itself and is stored without conversion.
    trXLSNoteTransparency->setRange(0, kMaxTransparency);
    fill->addWidget(laXLSNoteTransparency, 2, 0, 1, 3);
    auto* track = new QHBoxLayout;
    track->addWidget(new QLabel(QStringLiteral("0%"), tshXLSNoteFill));
    track->addWidget(trXLSNoteTransparency, 1);
    track->addWidget(new QLabel(QStringLiteral("100%"), tshXLSNoteFill));
    fill->addLayout(track, 3, 0, 1, 3);
    auto* fillType = Named(tshXLSNoteFill, "gbXLSNoteFillType", new QGroupBox(QStringLiteral(" Fill Type ")));
    auto* types = new QGridLayout(fillType);
    rbXLSNoteFillSolid = Named(fillType, "rbXLSNoteFillSolid", new QRadioButton(QStringLiteral("Solid")));
    rbXLSNoteFillGradient = Named(fillType, "rbXLSNoteFillGradient", new QRadioButton(QStringLiteral("Gradient")));
    types->addWidget(rbXLSNoteFillSolid, 0, 0);
    types->addWidget(rbXLSNoteFillGradient, 1, 0);
    struct TChoice {
        const char* Name;
        const char* Caption;
    };
    // The index in this table is stored as the note's gradient through a cast to TxlsNoteGradient,
    // so entries must keep that order. The loop below runs over the button array, which must not
    // have more elements than this table.
    const TChoice gradients[] = {{"rbXLSNoteGradientHorizontal", "Horizontal"},
                                 {"rbXLSNoteGradientVertical", "Vertical"},
                                 {"rbXLSNoteGradientDiagonalUp", "Diagonal Up"},
                                 {"rbXLSNoteGradientDiagonalDown", "Diagonal Down"},
                                 {"rbXLSNoteGradientFromCorner", "From Corner"},
                                 {"rbXLSNoteGradientFromCenter", "From Center"}};
    // The gradient choices are a group of their own beside the fill type.
    auto* gradientBox = Named(fillType, "gbXLSNoteGradient", new QWidget);
    // Qt makes radio buttons with the same parent exclude each other. Placed directly in the fill
    // type box, a gradient choice would uncheck "Solid" or "Gradient"; the widget in between keeps
    // the two sets apart.
    auto* gradientGrid = new QGridLayout(gradientBox);
    gradientGrid->setContentsMargins(16, 0, 0, 0);
    for (size_t i = 0; i < rbXLSNoteGradient.size(); ++i) {
        rbXLSNoteGradient[i] = Named(gradientBox, gradients[i].Name, new QRadioButton(QLatin1String(gradients[i].Caption)));
        // Two buttons to a row: index 3, "Diagonal Down", goes to row 1, column 1.
        gradientGrid->addWidget(rbXLSNoteGradient[i], int(i / 2), int(i % 2));
    }
    // Checked before the handlers are connected, so this first choice is not written into a note.
    rbXLSNoteGradient[ngrHorizontal]->setChecked(true);
    types->addWidget(gradientBox, 2, 0);
    fill->addWidget(fillType, 4, 0, 1, 3);
    fill->setRowStretch(5, 1);
    fill->setColumnStretch(2, 1);
}

// Creates just the "Base" tab and the sample below the tabs. The font, borders and fill tabs of a
// cell are the same widgets that the data format page uses; PlaceXLSFormatTabs moves them here
// while a cell is edited.
void TExportXLSPage::CreateXLSCellPage()
{
    pcXLSCells = NewTabbedExtensionPage(pcXLSExtensions, tshXLSCells, "tshXLSCells", "pcXLSCells",
                                        {{&tshXLSCellsBase, "tshXLSCellsBase", "Base"}});
    auto* base = new QGridLayout(tshXLSCellsBase);
    edXLSCellCol = NewNumberEdit(tshXLSCellsBase, "edXLSCellCol");
    edXLSCellRow = NewNumberEdit(tshXLSCellsBase, "edXLSCellRow");
    cbXLSCellType = Named(tshXLSCellsBase, "cbXLSCellType", new QComboBox);
    // The index in the box is cast to TxlsCellType and back, so the order of the captions is part
    // of the stored meaning.
    cbXLSCellType->addItems({QStringLiteral("Boolean"), QStringLiteral("DateTime"), QStringLiteral("Numeric"),
                             QStringLiteral("String")});
    edXLSCellValue = Named(tshXLSCellsBase, "edXLSCellValue", new QLineEdit);
    exportpages::AddGridFields(base, tshXLSCellsBase, 0,
                               {{QStringLiteral("Col"), edXLSCellCol},
                                {QStringLiteral("Row"), edXLSCellRow},
                                {QStringLiteral("Cell type"), cbXLSCellType},
                                {QStringLiteral("Value"), edXLSCellValue, 2}});
    auto* formats = Named(tshXLSCellsBase, "gbXLSCellFormats", new QGroupBox(QStringLiteral(" Formats ")));
    auto* f = new QGridLayout(formats);
    laXLSCellDateTimeFormat = Named(formats, "laXLSCellDateTimeFormat", new QLabel(QStringLiteral("Date time")));
    edXLSCellDateTimeFormat = Named(formats, "edXLSCellDateTimeFormat", new QLineEdit);
    laXLSCellNumericFormat = Named(formats, "laXLSCellNumericFormat", new QLabel(QStringLiteral("Numeric")));
    edXLSCellNumericFormat = Named(formats, "edXLSCellNumericFormat", new QLineEdit);
    f->addWidget(laXLSCellDateTimeFormat, 0, 0);
    f->addWidget(edXLSCellDateTimeFormat, 0, 1);
    f->addWidget(laXLSCellNumericFormat, 1, 0);
    f->addWidget(edXLSCellNumericFormat, 1, 1);
    base->addWidget(formats, 4, 0, 1, 3);
    base->setRowStretch(5, 1);
    base->setColumnStretch(2, 1);
    // Paints the sample from the format of the focused cell. Without a cell it fills the area with
    // the window colour, so that no earlier sample remains visible.
    pbXLSCellSample = new TXLSExtensionSwatch(tshXLSCells, QStringLiteral("pbXLSCellSample"), [this](QPainter& p, const QRect& r) {
        const TxlsCell* cell = CurrentXLSCell();
        if (cell)
            DrawXlsFormatSample(p, r, cell->Format);
        else
            p.fillRect(r, palette().window());
        return cell != nullptr;
    });
    // The constructor fixed the widget at 16 by 16 pixels. These two calls replace that: the
    // height stays at 44, the width starts at 120 and may grow with the page.
    pbXLSCellSample->setMinimumSize(120, 44);
    pbXLSCellSample->setMaximumSize(QWIDGETSIZE_MAX, 44);
    // The sample under the cell's tabs.
    static_cast<QVBoxLayout*>(tshXLSCells->layout())->addWidget(pbXLSCellSample);
}

// Moves the font, borders and fill tabs between the data format page and the cell page, since one
// set of widgets serves both. If the target already has the font tab, the three are taken to be
// there and nothing happens, so it can be called at every change of focus. Before either tab
// widget exists it also returns at once.
void TExportXLSPage::PlaceXLSFormatTabs(bool onCells)
{
    QTabWidget* to = onCells ? pcXLSCells : pcXLSDataFormat;
    QTabWidget* from = onCells ? pcXLSDataFormat : pcXLSCells;
    if (!to || !from || to->indexOf(tsXLSFont) >= 0)
        return;
    // Removing and inserting tabs changes the current tab of both widgets; blocked, these passing
    // changes do not reach their handlers as if the user had switched tabs.
    const QSignalBlocker blockFrom(from), blockTo(to);
    // On the cell page the three go after "Base", at 1, 2 and 3; on the data format page they go
    // to the front, at 0, 1 and 2.
    int at = onCells ? 1 : 0;
    for (QWidget* tab : {tsXLSFont, tsXLSBorders, tsXLSFill}) {
        // Looked up anew for each tab, because removing one shifts those behind it. The caption is
        // read before the removal, as it belongs to the tab and not to the widget. removeTab does
        // not delete the widget.
        const int index = from->indexOf(tab);
        const QString caption = from->tabText(index);
        from->removeTab(index);
        to->insertTab(at++, tab, caption);
        // A cell page without a cell left them disabled.
        if (!onCells)
            EnableWithChildren(tab, true);
    }
    // The cell page opens on "Base". The data format page returns to the tab remembered for it,
    // limited to the tabs that exist.
    to->setCurrentIndex(onCells ? 0 : std::clamp(FXLSDataFormatTab, 0, to->count() - 1));
}

// ---------------------------------------------------------------------------------------
// Items

int TExportXLSPage::ExtensionKind(const TcxTreeListNode* node)
{
    return node ? node->ImageIndex() : -1;
}

namespace {

// The collection item of a first-level node under root; null for the root itself.
template <typename C>
auto* ItemUnder(TcxTreeListNode* node, TcxTreeListNode* root, C& collection)
{
    using T = std::remove_reference_t<decltype(collection.Items(0))>;
    // Accepts direct children of the root only: the root itself, deeper nodes and nodes of other
    // roots give null. So each Current method can be called whatever has the focus.
    if (!node || !root || node->Parent() != root)
        return static_cast<T*>(nullptr);
    // Node and item are matched by position alone: the third node under "Notes" is
    // Notes().Items(2). Adding and deleting must therefore change the tree and the collection
    // together and in the same order. The range test gives null if a node has no item.
    const int index = node->Index();
    return index >= 0 && index < collection.Count() ? &collection.Items(index) : static_cast<T*>(nullptr);
}

} // namespace

// The item to edit, or null when the tree does not exist yet or the focus is elsewhere. Although
// the method is const, the result points into the component's collection, and the handlers write
// through it.
TxlsMergedCells* TExportXLSPage::CurrentXLSMergedCells() const
{
    return ItemUnder(tlXLSExtensions ? tlXLSExtensions->FocusedNode() : nullptr, FXLSMergedCellsRoot,
                     FEngine()->XLSComponent()->MergedCells());
}

// Works as CurrentXLSMergedCells does, for the children of the "Hyperlinks" root.
TxlsHyperlink* TExportXLSPage::CurrentXLSHyperlink() const
{
    return ItemUnder(tlXLSExtensions ? tlXLSExtensions->FocusedNode() : nullptr, FXLSHyperlinksRoot,
                     FEngine()->XLSComponent()->Hyperlinks());
}

// Also called from the painting of the note's swatches, so it has to give null quietly when the
// focus is not on a note.
TxlsNote* TExportXLSPage::CurrentXLSNote() const
{
    return ItemUnder(tlXLSExtensions ? tlXLSExtensions->FocusedNode() : nullptr, FXLSNotesRoot,
                     FEngine()->XLSComponent()->Notes());
}

// Decides too whether the format tabs have a cell to show; null on the "Cells" root.
TxlsCell* TExportXLSPage::CurrentXLSCell() const
{
    return ItemUnder(tlXLSExtensions ? tlXLSExtensions->FocusedNode() : nullptr, FXLSCellsRoot,
                     FEngine()->XLSComponent()->Cells());
}

// Made from the position of the cell, for example "Cell(Col: 3 Row: 7)", so the node needs a new
// caption when either number changes. Two cells may have the same caption; nothing looks a cell up
// by it.
QString TExportXLSPage::XLSCellCaption(const TxlsCell& cell)
{
    return LocalizeString(QStringLiteral("sExportXlsCell"), QStringLiteral("Cell(Col: %1 Row: %2)"))
        .arg(cell.Col)
        .arg(cell.Row);
}

// The plain items come first because filling them clears the tree and the charts root is then
// placed by the cells root. The charts are added only where the page offers them.
void TExportXLSPage::FillXLSExtensions()
{
    FillXLSExtensionItems();
    if (OffersCharts)
        AddXLSChartsRoot();
}

// Rebuilds the tree from the collections of the component, then focuses an item and shows it.
// Nodes held from before the call must not be used afterwards.
void TExportXLSPage::FillXLSExtensionItems()
{
    THalvane4XLS* xls = FEngine()->XLSComponent();
    {
        // The scope ends before the focus is set below, so that setting it happens with the
        // bracket closed.
        TTreeUpdate update(tlXLSExtensions);
        tlXLSExtensions->Clear();
        // The old charts node went with Clear. The other four roots get new nodes below, but this
        // one may not, and a stale pointer would mislead XLSChartNodeOf.
        FXLSChartsRoot = nullptr;
        // Adds a first-level node. Its kind decides the tool tips, the editor page and what the
        // add button creates while it is focused.
        auto addRoot = [this](const QString& id, const QString& caption, int kind) {
            TcxTreeListNode* root = tlXLSExtensions->Add();
            root->SetTexts(0, LocalizeString(id, caption));
            root->SetImageIndex(kind);
            return root;
        };
        // The child takes over the kind of its root, so both lead to the same editor page.
        auto addItem = [](TcxTreeListNode* root, const QString& caption) {
            TcxTreeListNode* node = root->AddChild();
            node->SetTexts(0, caption);
            node->SetImageIndex(root->ImageIndex());
        };
        // A fresh tree: the free numbers are the positions.
        FXLSHyperlinksRoot = addRoot(QStringLiteral("sExportXlsHyperlinks"), QStringLiteral("Hyperlinks"), kXLSHyperlinkKind);
        // A hyperlink without a title appears under its position, the third one as Hyperlink_3;
        // the stored title stays empty. Notes and merged cells are named by position in any case.
        for (int i = 0; i < xls->Hyperlinks().Count(); ++i) {
            const QString title = xls->Hyperlinks().Items(i).Title;
            addItem(FXLSHyperlinksRoot, title.isEmpty() ? HyperlinkPrefix() + QString::number(i + 1) : title);
        }
        FXLSNotesRoot = addRoot(QStringLiteral("sExportXlsNotes"), QStringLiteral("Notes"), kXLSNoteKind);
        for (int i = 0; i < xls->Notes().Count(); ++i)
            addItem(FXLSNotesRoot, NotePrefix() + QString::number(i + 1));
        FXLSCellsRoot = addRoot(QStringLiteral("sExportXlsCells"), QStringLiteral("Cells"), kXLSCellKind);
        for (int i = 0; i < xls->Cells().Count(); ++i)
            addItem(FXLSCellsRoot, XLSCellCaption(xls->Cells().Items(i)));
        FXLSMergedCellsRoot =
            addRoot(QStringLiteral("sExportXlsMergedCells"), QStringLiteral("Merged Cells"), kXLSMergedCellsKind);
        for (int i = 0; i < xls->MergedCells().Count(); ++i)
            addItem(FXLSMergedCellsRoot, MergedCellsPrefix() + QString::number(i + 1));
        for (TcxTreeListNode* root : {FXLSHyperlinksRoot, FXLSNotesRoot, FXLSCellsRoot, FXLSMergedCellsRoot})
            root->SetExpanded(true);
    }
    // The first hyperlink, else the first note, else the first item there is.
    TcxTreeListNode* first = FXLSHyperlinksRoot;
    // Takes the roots in their order and stops at the first with children. If all four are empty,
    // the "Hyperlinks" root remains chosen, so the add button still has a kind to work with.
    for (TcxTreeListNode* root : {FXLSHyperlinksRoot, FXLSNotesRoot, FXLSCellsRoot, FXLSMergedCellsRoot})
        if (root->Count() > 0) {
            first = root->Items(0);
            break;
        }
    tlXLSExtensions->SetFocusedNode(first);
    // Called directly as well, so that the page is right whether or not setting the focus has run
    // the handler.
    tlXLSExtensionsChangeNode();
}

// Brings the right side in line with the focused node: tool tips, editor page, place of the format
// tabs, contents, delete button. It is run by the focus handler and by the methods that fill, add
// and delete. It reads the focus itself and can be repeated without harm.
void TExportXLSPage::tlXLSExtensionsChangeNode()
{
    TcxTreeListNode* node = tlXLSExtensions->FocusedNode();
    if (!node) {
        tbtDelXLSExtension->setEnabled(false);
        return;
    }
    struct TKind {
        int Kind;
        const char* AddId;
        const char* AddText;
        const char* DelId;
        const char* DelText;
        QWidget* Page;
        void (TExportXLSPage::*Show)();
    };
    // Built at each call because it holds the widgets of this page object. A root and its items
    // share an entry through their common kind; the "Series" group and the series under it share
    // one as well.
    const TKind kinds[] = {
        {kXLSHyperlinkKind, "sExportXlsAddHyperlink", "Add hyperlink", "sExportXlsDelHyperlink", "Delete hyperlink",
         tshXLSHyperlinks, &TExportXLSPage::ShowXLSHyperlink},
        {kXLSNoteKind, "sExportXlsAddNote", "Add note", "sExportXlsDelNote", "Delete note", tshXLSNotes,
         &TExportXLSPage::ShowXLSNote},
        {kXLSChartKind, "sExportXlsAddChart", "Add chart", "sExportXlsDelChart", "Delete chart", tshXLSCharts,
         &TExportXLSPage::ShowXLSChart},
        {kXLSSeriesKind, "sExportXlsAddSeries", "Add series", "sExportXlsDelSeries", "Delete series", tshXLSSeries,
         &TExportXLSPage::ShowXLSSeries},
        {kXLSCellKind, "sExportXlsAddCell", "Add cell", "sExportXlsDelCell", "Delete cell", tshXLSCells,
         &TExportXLSPage::ShowXLSCell},
        {kXLSMergedCellsKind, "sExportXlsAddMergedCell", "Add merged cells", "sExportXlsDelMergedCell",
         "Delete merged cells", tshXLSMergedCells, &TExportXLSPage::ShowXLSMergedCells},
    };
    const int kind = ExtensionKind(node);
    for (const TKind& k : kinds) {
        if (k.Kind != kind)
            continue;
        tbtAddXLSExtension->setToolTip(LocalizeString(QLatin1String(k.AddId), QLatin1String(k.AddText)));
        tbtDelXLSExtension->setToolTip(LocalizeString(QLatin1String(k.DelId), QLatin1String(k.DelText)));
        pcXLSExtensions->setCurrentWidget(k.Page);
        // Has to come before the Show call: ShowXLSCell enables or disables whatever is inside the
        // cell page and loads the cell's format into these tabs. If the extensions tab is not the
        // visible one, the tabs stay with the data format page, even with a cell focused.
        PlaceXLSFormatTabs(k.Page == tshXLSCells && pcXLS->currentWidget() == tshXLSExtensions);
        (this->*k.Show)();
    }
    // The roots have no parent and cannot be deleted; any node below them can, including the
    // "Series" group of a chart.
    tbtDelXLSExtension->setEnabled(node->Parent() != nullptr);
}

// With the root focused the edits are emptied and disabled. The hyperlink, note and cell pages
// differ: they return early and leave the last values standing in disabled controls.
void TExportXLSPage::ShowXLSMergedCells()
{
    const TxlsMergedCells* m = CurrentXLSMergedCells();
    EnableWithChildren(tshXLSMergedCells, m != nullptr);
    const QSignalBlocker b1(edXLSMergedCellsFirstCol), b2(edXLSMergedCellsFirstRow),
        b3(edXLSMergedCellsLastCol), b4(edXLSMergedCellsLastRow);
    edXLSMergedCellsFirstCol->setText(m ? QString::number(m->FirstCol) : QString());
    edXLSMergedCellsFirstRow->setText(m ? QString::number(m->FirstRow) : QString());
    edXLSMergedCellsLastCol->setText(m ? QString::number(m->LastCol) : QString());
    edXLSMergedCellsLastRow->setText(m ? QString::number(m->LastRow) : QString());
}

// Loads the focused hyperlink into the page. The edits are connected to handlers that store at
// each change, so loading has to be marked as such.
void TExportXLSPage::ShowXLSHyperlink()
{
    const TxlsHyperlink* h = CurrentXLSHyperlink();
    EnableWithChildren(tshXLSHyperlinks, h != nullptr);
    if (!h)
        return;
    // Without the flag, setText would run the handlers as if the user had typed. For an untitled
    // link shown as Hyperlink_1, clearing the previous link's title from the edit would blank the
    // caption of its node. The rollback restores the flag on leaving, also by an exception.
    const QScopedValueRollback<bool> showing(FXLSShowingExtension, true);
    edXLSHyperlinkRow->setText(QString::number(h->Row));
    edXLSHyperlinkCol->setText(QString::number(h->Col));
    rgXLSHyperlinkStyle->SetItemIndex(int(h->Style));
    edXLSHyperlinkTitle->setText(h->Title);
    edXLSHyperlinkTarget->setText(h->Target);
    edXLSHyperlinkScreenTip->setText(h->ScreenTip);
}

void TExportXLSPage::ShowXLSNote()
{
    const TxlsNote* n = CurrentXLSNote();
    EnableWithChildren(tshXLSNotes, n != nullptr);
    if (!n)
        return;
    // Covers the whole load: nearly every setter below can raise a change signal, and EditXLSNote
    // drops these while the flag is set.
    const QScopedValueRollback<bool> showing(FXLSShowingExtension, true);
    const TxlsNoteFormat& f = n->Format;
    edXLSNoteCol->setText(QString::number(n->Col));
    edXLSNoteRow->setText(QString::number(n->Row));
    // The handler splits the text at the same character, so lines survive being shown and stored
    // again.
    mmXLSNoteLines->setPlainText(n->Lines.join(QLatin1Char('\n')));
    cbXLSNoteFont->setEditText(f.Font.Name);
    cbXLSNoteFontSize->setEditText(QString::number(f.Font.Size));
    pbXLSNoteFontColor->update();
    ShowFontButtons({btnXLSNoteFontBold,
                     btnXLSNoteFontItalic,
                     btnXLSNoteFontStrikeOut,
                     {btnXLSNoteUnderlineSingle, btnXLSNoteUnderlineSingleAccounting, btnXLSNoteUnderlineDouble,
                      btnXLSNoteUnderlineDoubleAccounting},
                     {btnXLSNoteHorizontalLeft, btnXLSNoteHorizontalCenter, btnXLSNoteHorizontalRight,
                      btnXLSNoteHorizontalFill},
                     {btnXLSNoteVerticalTop, btnXLSNoteVerticalCenter, btnXLSNoteVerticalBottom}},
                    f.Font, f.Alignment);
    rgXLSNoteOrientation->SetItemIndex(int(f.Orientation));
    // The two buttons exclude each other. Qt does not uncheck the checked one of such a pair on
    // request, so it is the call with true that switches both.
    rbXLSNoteFillSolid->setChecked(f.FillType == nftSolid);
    rbXLSNoteFillGradient->setChecked(f.FillType == nftGradient);
    // The value is used as an array index, so it is tested first; a gradient outside the array
    // leaves the earlier choice displayed.
    if (size_t(f.Gradient) < rbXLSNoteGradient.size())
        rbXLSNoteGradient[f.Gradient]->setChecked(true);
    // Needed although the radio handlers do it too: they run only if the fill type differs from
    // the previous note's, and EnableWithChildren above has just enabled the gradient buttons of a
    // solid fill as well.
    UpdateNoteGradientControls();
    pbXLSNoteBackgroundColor->update();
    pbXLSNoteForegroundColor->update();
    trXLSNoteTransparency->setValue(f.Transparency);
    // Set here because the slider signals only a changed value; between two notes of equal
    // transparency its handler does not run.
    laXLSNoteTransparency->setText(LocalizeString(QStringLiteral("sExportXlsTransparency"), QStringLiteral("Transparency")) +
                                   QStringLiteral(" - %1%").arg(f.Transparency));
}

// The gradient choices are open only for a focused note whose fill is set to gradient. It reads
// the button, not the note, and so must run after the button has been set.
void TExportXLSPage::UpdateNoteGradientControls()
{
    const bool on = rbXLSNoteFillGradient->isChecked() && CurrentXLSNote();
    for (QRadioButton* b : rbXLSNoteGradient)
        b->setEnabled(on);
}

void TExportXLSPage::ShowXLSCell()
{
    const TxlsCell* c = CurrentXLSCell();
    // Reaches the format tabs too if they are on the cell page at this time. PlaceXLSFormatTabs
    // enables them again when they move back to the data format page.
    EnableWithChildren(pcXLSCells, c != nullptr);
    // Comes before the early return so that the sample is also cleared when there is no cell to
    // show.
    pbXLSCellSample->update();
    if (!c)
        return;
    const QScopedValueRollback<bool> showing(FXLSShowingExtension, true);
    edXLSCellCol->setText(QString::number(c->Col));
    edXLSCellRow->setText(QString::number(c->Row));
    cbXLSCellType->setCurrentIndex(int(c->CellType));
    edXLSCellValue->setText(c->Value().toString());
    edXLSCellDateTimeFormat->setText(c->DateTimeFormat);
    edXLSCellNumericFormat->setText(c->NumericFormat);
    // Has to follow EnableWithChildren, which enabled both format edits; this closes the ones that
    // do not fit the cell type.
    UpdateXLSCellFormatControls();
    // Loads the shared font, borders and fill tabs with this cell's format, still under the flag.
    ShowXLSFormat(c->Format);
}

// A date format is open for DateTime cells and a number format for Numeric ones; Boolean and
// String close both. The texts remain, so switching the type back brings the earlier format into
// use again.
void TExportXLSPage::UpdateXLSCellFormatControls()
{
    const TxlsCell* c = CurrentXLSCell();
    const bool dateTime = c && c->CellType == TxlsExtrasEnums::ctDateTime;
    const bool numeric = c && c->CellType == TxlsExtrasEnums::ctNumeric;
    laXLSCellDateTimeFormat->setEnabled(dateTime);
    edXLSCellDateTimeFormat->setEnabled(dateTime);
    laXLSCellNumericFormat->setEnabled(numeric);
    edXLSCellNumericFormat->setEnabled(numeric);
}

// Adds an item of the focused node's kind, whether a root or an item is focused. The collection
// and the tree get their entry in the same step, because the two are matched by position
// afterwards. Without focus nothing happens.
void TExportXLSPage::AddXLSExtension()
{
    TcxTreeListNode* focused = tlXLSExtensions->FocusedNode();
    if (!focused)
        return;
    THalvane4XLS* xls = FEngine()->XLSComponent();
    TcxTreeListNode* node = nullptr;
    TcxTreeListNode* parent = nullptr;
    {
        TTreeUpdate update(tlXLSExtensions);
        // Notes the parent and the new node for the decision about the focus after the bracket.
        // Both stay null if a case below leaves without adding.
        auto addNode = [&](TcxTreeListNode* root, const QString& caption) {
            parent = root;
            node = root->AddChild();
            node->SetTexts(0, caption);
            node->SetImageIndex(root->ImageIndex());
            root->SetExpanded(true);
        };
        switch (ExtensionKind(focused)) {
        case kXLSHyperlinkKind: {
            const QString caption = HyperlinkPrefix() + QString::number(NextFreeItemNumber(FXLSHyperlinksRoot, HyperlinkPrefix()));
            // The generated caption becomes the stored title, so it survives a rebuild of the
            // tree.
            xls->AddHyperlink().Title = caption;
            addNode(FXLSHyperlinksRoot, caption);
            break;
        }
        case kXLSNoteKind: {
            const QString caption = NotePrefix() + QString::number(NextFreeItemNumber(FXLSNotesRoot, NotePrefix()));
            // A note stores no caption. After a rebuild the nodes are numbered by position again:
            // Note_1 and Note_3 become Note_1 and Note_2.
            xls->AddNote();
            addNode(FXLSNotesRoot, caption);
            break;
        }
        case kXLSChartKind: {
            // Without a charts root there is no node to add under; leaving here also keeps the
            // collection unchanged.
            if (!FXLSChartsRoot)
                break;
            const QString caption = ChartPrefix() + QString::number(NextFreeItemNumber(FXLSChartsRoot, ChartPrefix()));
            xls->Charts().Add().Title = caption;
            addNode(FXLSChartsRoot, caption);
            // A chart gets its "Series" group at once. The group is what the user focuses to add
            // the first series, and the lookups rely on this level between chart and series.
            TcxTreeListNode* group = node->AddChild();
            group->SetTexts(0, SeriesCaption());
            group->SetImageIndex(kXLSSeriesKind);
            node->SetExpanded(true);
            break;
        }
        case kXLSSeriesKind: {
            // The group itself, or the group of the focused series.
            TcxTreeListNode* group = XLSChartNodeOf(focused) == focused->Parent() ? focused : focused->Parent();
            // For the group, the chart found above is its parent, so the group itself is used. For
            // a series the chart is its grandparent, the comparison fails, and the parent, which
            // is the group, is taken.
            TcxTreeListNode* chartNode = XLSChartNodeOf(group);
            if (!chartNode || chartNode->Index() >= xls->Charts().Count())
                break;
            const QString caption = SeriesPrefix() + QString::number(NextFreeItemNumber(group, SeriesPrefix()));
            // Goes into the series of the chart at the same position as the chart node, and takes
            // its caption as title.
            xls->Charts().Items(chartNode->Index()).Series.Add().Title = caption;
            addNode(group, caption);
            break;
        }
        case kXLSCellKind:
            // The caption is made from the position the new cell starts with; it changes once the
            // column or row is edited.
            addNode(FXLSCellsRoot, XLSCellCaption(xls->Cells().Add()));
            break;
        case kXLSMergedCellsKind: {
            const QString caption =
                MergedCellsPrefix() + QString::number(NextFreeItemNumber(FXLSMergedCellsRoot, MergedCellsPrefix()));
            xls->MergedCells().Add();
            addNode(FXLSMergedCellsRoot, caption);
            break;
        }
        default: break;
        }
    }
    // Added on the root: the new item takes the focus; added beside an item: the focus stays.
    if (node && focused == parent) {
        // Done with the bracket closed, so the focus handler is not skipped.
        tlXLSExtensions->SetFocusedNode(node);
        node->MakeVisible();
    }
    // Also needed when the focus stayed where it was, since then no focus change refreshes the
    // buttons and the page.
    tlXLSExtensionsChangeNode();
}

// Removes the focused item from its collection and from the tree, then focuses a neighbour. Roots
// are refused, as is a call without focus.
void TExportXLSPage::DeleteXLSExtension()
{
    TcxTreeListNode* node = tlXLSExtensions->FocusedNode();
    if (!node || !node->Parent())
        return;
    TcxTreeListNode* parent = node->Parent();
    // Read before anything is removed: it selects the item in the collection and later the node to
    // focus.
    const int position = node->Index();
    THalvane4XLS* xls = FEngine()->XLSComponent();
    // The parent tells which collection is meant. The item goes before its node, so that while the
    // tree changes the collection is already up to date.
    if (parent == FXLSHyperlinksRoot)
        xls->Hyperlinks().Delete(position);
    else if (parent == FXLSNotesRoot)
        xls->Notes().Delete(position);
    else if (parent == FXLSCellsRoot)
        xls->Cells().Delete(position);
    else if (parent == FXLSMergedCellsRoot)
        xls->MergedCells().Delete(position);
    else if (FXLSChartsRoot && parent == FXLSChartsRoot) {
        if (position < xls->Charts().Count())
            xls->Charts().Delete(position);
    } else if (TcxTreeListNode* chartNode = XLSChartNodeOf(node);
               chartNode && chartNode->Index() < xls->Charts().Count()) {
        // Reached for the two lower levels of a chart, the group and the series. The chart is
        // found by the position of its node, which the condition has tested against the count.
        TxlsChartSeriesList& series = xls->Charts().Items(chartNode->Index()).Series;
        // The "Series" group goes with the series under it.
        if (node->Parent() == chartNode)
            series.Clear();
        else if (position < series.Count())
            series.Delete(position);
    }
    node->Delete();
    // The node that moved into the gap gets the focus, else the last one, else the parent. Of
    // three items, deleting index 0 focuses the new index 0; deleting index 2 leaves two, and
    // min(2, 1) focuses index 1.
    TcxTreeListNode* next = parent->Count() == 0 ? parent : parent->Items(std::min(position, parent->Count() - 1));
    tlXLSExtensions->SetFocusedNode(next);
    next->MakeVisible();
    tlXLSExtensionsChangeNode();
}

// Opens the target of the focused hyperlink and tells the user why if that is refused. A failure
// without a reason passes silently.
void TExportXLSPage::OpenXLSHyperlinkTarget()
{
    const TxlsHyperlink* h = CurrentXLSHyperlink();
    if (!h)
        return;
    QString refusal;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool opened = OpenHyperlinkTarget(h->Target, &refusal);
    // Qt stacks override cursors, so the one set above needs exactly this one restore. It comes
    // before the message, which would otherwise appear under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (!opened && !refusal.isEmpty())
        ShowXLSHyperlinkRefusal(refusal);
}

// ---------------------------------------------------------------------------------------
// Editors

template <typename T> void TExportXLSPage::EditXLSNote(T&& edit)
{
    // Common way into the focused note for its handlers: the change is dropped while a note is
    // being shown or the page reloads, and also when no note is focused. The function passed in
    // can thus rely on a note that the user is really editing.
    if (FXLSShowingExtension || IsReloading())
        return;
    if (TxlsNote* n = CurrentXLSNote())
        edit(*n);
}

// Connects the controls of the hyperlink, note and cell pages to the component. The handlers look
// up the focused item when they run, so they are connected once and stay valid as the focus moves.
// It must run after the pages have been created.
void TExportXLSPage::ConnectXLSExtensionHandlers()
{
    // Captured by value in the handlers, since this local is gone when they run; the copy holds
    // just the page pointer and reads the flags afresh at each call.
    auto quiet = [this] { return FXLSShowingExtension || IsReloading(); };
    // Hyperlinks.
    for (QLineEdit* edit : {edXLSHyperlinkRow, edXLSHyperlinkCol})
        connect(edit, &QLineEdit::textChanged, this, [this, edit, quiet] {
            // Stored at each key, unlike the position of a cell, which waits until the edit is
            // left. Out-of-range input is corrected in the edit right away.
            TxlsHyperlink* h = CurrentXLSHyperlink();
            if (!h || quiet())
                return;
            (edit == edXLSHyperlinkRow ? h->Row : h->Col) = StoreNumericEdit(edit, 0, kWordMax);
        });
    rgXLSHyperlinkStyle->OnChange = [this, quiet](TcxRadioGroup* group) {
        TxlsHyperlink* h = CurrentXLSHyperlink();
        // A negative index means that no item is chosen and has no matching style.
        if (h && !quiet() && group->ItemIndex() >= 0)
            h->Style = TxlsHyperlink::TxlsHyperlinkStyle(group->ItemIndex());
    };
    connect(edXLSHyperlinkTitle, &QLineEdit::textChanged, this, [this, quiet](const QString& text) {
        TxlsHyperlink* h = CurrentXLSHyperlink();
        if (!h || quiet())
            return;
        h->Title = text;
        // The node's caption follows the title as it is typed. The focused node exists here,
        // because the hyperlink was found through it.
        tlXLSExtensions->FocusedNode()->SetTexts(0, text);
    });
    connect(edXLSHyperlinkTarget, &QLineEdit::textChanged, this, [this, quiet](const QString& text) {
        if (TxlsHyperlink* h = CurrentXLSHyperlink(); h && !quiet())
            h->Target = text;
    });
    connect(edXLSHyperlinkScreenTip, &QLineEdit::textChanged, this, [this, quiet](const QString& text) {
        if (TxlsHyperlink* h = CurrentXLSHyperlink(); h && !quiet())
            h->ScreenTip = text;
    });
    edXLSHyperlinkTarget->OnButtonClick = [this](TcxButtonEdit*, int) { OpenXLSHyperlinkTarget(); };

    // Notes.
    for (QLineEdit* edit : {edXLSNoteRow, edXLSNoteCol})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] {
            // The edit captured in the loop tells row from column, so one handler serves both. In
            // both cases the number is limited to 0..65535.
            EditXLSNote([&](TxlsNote& n) { (edit == edXLSNoteRow ? n.Row : n.Col) = StoreNumericEdit(edit, 0, kWordMax); });
        });
    connect(mmXLSNoteLines, &QPlainTextEdit::textChanged, this, [this] {
        // A line break at the end counts: "a", break, "b", break gives three lines, the last one
        // empty. An empty text gives one empty line.
        EditXLSNote([&](TxlsNote& n) { n.Lines = mmXLSNoteLines->toPlainText().split(QLatin1Char('\n')); });
    });
    connect(cbXLSNoteFont, &QComboBox::editTextChanged, this, [this](const QString& text) {
        EditXLSNote([&](TxlsNote& n) { n.Format.Font.Name = text; });
    });
    connect(cbXLSNoteFontSize, &QComboBox::editTextChanged, this, [this](const QString& text) {
        // Each key stores a usable size at once, but the text is left alone so that typing can go
        // on: "1" stores 1, "12" stores 12, and "12x" stores the default 8 until it is corrected.
        EditXLSNote([&](TxlsNote& n) {
            bool ok = false;
            const int size = text.trimmed().toInt(&ok);
            n.Format.Font.Size = ok && size > 0 ? size : kDefaultNoteFontSize;
        });
    });
    // On leaving the box the text is replaced by the size actually stored: after "12x" it shows 8.
    // The blocker keeps this correction from being handled as new input.
    connect(cbXLSNoteFontSize->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (const TxlsNote* n = CurrentXLSNote(); n && !FXLSShowingExtension) {
            const QSignalBlocker blocker(cbXLSNoteFontSize);
            cbXLSNoteFontSize->setEditText(QString::number(n->Format.Font.Size));
        }
    });
    connect(btnXLSNoteFontColor, &QPushButton::clicked, this, [this] {
        EditXLSNote([&](TxlsNote& n) {
            // Font colours are palette indices. An answer without a swatch or equal to the present
            // colour changes nothing, so no repaint is needed.
            const uint8_t chosen = SelectXLSColorIndex(n.Format.Font.Color, {});
            if (chosen < kXlsColorCount && chosen != n.Format.Font.Color) {
                n.Format.Font.Color = TxlsColor(chosen);
                pbXLSNoteFontColor->update();
            }
        });
    });
    // The swatch is the context object of the connection, so Qt drops it if the swatch is
    // destroyed.
    connect(btnXLSNoteFontColor, &QPushButton::pressed, pbXLSNoteFontColor, [this] { PressBox(pbXLSNoteFontColor); });
    connect(btnXLSNoteFontColor, &QPushButton::released, pbXLSNoteFontColor, [this] { ReleaseBox(pbXLSNoteFontColor); });
    // These three are separate flags that may be combined, so they go without the grouping used
    // for underline and alignment below.
    const std::pair<QToolButton*, TxlsFontStyle> styles[] = {
        {btnXLSNoteFontBold, xfsBold}, {btnXLSNoteFontItalic, xfsItalic}, {btnXLSNoteFontStrikeOut, xfsStrikeOut}};
    // The loop variables are structured bindings; the handler copies the flag through an init
    // capture, as C++17 does not let a binding be captured by name.
    for (auto [button, flag] : styles)
        connect(button, &QToolButton::toggled, this, [this, flag = flag](bool on) {
            EditXLSNote([&](TxlsNote& n) { SetStyleFlag(n.Format.Font.Style, flag, on); });
        });
    // Each group: one button down at most, its value or the group's none.
    struct TGroupButton {
        QToolButton* Button;
        int Value;
    };
    // Makes a set of toggle buttons behave as a group that may also be empty, which Qt's exclusive
    // buttons would not allow. With "Single" down, pressing "Double" releases "Single" and stores
    // fulDouble; pressing "Double" again stores fulNone. Every handler holds its own copy of the
    // group, because the argument ends with this call.
    auto connectGroup = [this](std::vector<TGroupButton> group, int none, std::function<void(TxlsNote&, int)> store) {
        for (const TGroupButton& item : group)
            connect(item.Button, &QToolButton::toggled, this, [this, group, item, none, store](bool on) {
                // Tested before the other buttons are touched: while a note is being shown, the
                // buttons are set from its format and must not release each other.
                if (FXLSShowingExtension || IsReloading() || !CurrentXLSNote())
                    return;
                if (on)
                    for (const TGroupButton& other : group)
                        if (other.Button != item.Button) {
                            // Blocked so that releasing the neighbour does not run its own
                            // handler, which would store the group's none in between.
                            const QSignalBlocker blocker(other.Button);
                            other.Button->setChecked(false);
                        }
                // The button that was toggled decides: down stores its value, up stores none.
                EditXLSNote([&](TxlsNote& n) { store(n, on ? item.Value : none); });
            });
    };
    connectGroup({{btnXLSNoteUnderlineSingle, fulSingle},
                  {btnXLSNoteUnderlineSingleAccounting, fulSingleAccounting},
                  {btnXLSNoteUnderlineDouble, fulDouble},
                  {btnXLSNoteUnderlineDoubleAccounting, fulDoubleAccounting}},
                 fulNone, [](TxlsNote& n, int v) { n.Format.Font.Underline = TxlsFontUnderline(v); });
    // With none of the four down the alignment is halGeneral, so releasing a button returns the
    // note to it.
    connectGroup({{btnXLSNoteHorizontalLeft, halLeft},
                  {btnXLSNoteHorizontalCenter, halCenter},
                  {btnXLSNoteHorizontalRight, halRight},
                  {btnXLSNoteHorizontalFill, halFill}},
                 halGeneral, [](TxlsNote& n, int v) { n.Format.Alignment.Horizontal = TxlsHorizontalAlignment(v); });
    // A vertical alignment is always set: releasing the button keeps it.
    connectGroup({{btnXLSNoteVerticalTop, valTop}, {btnXLSNoteVerticalCenter, valCenter}, {btnXLSNoteVerticalBottom, valBottom}},
                 -1, [](TxlsNote& n, int v) {
                     // The -1 given as none is no alignment and is filtered out here before the
                     // cast.
                     if (v >= 0)
                         n.Format.Alignment.Vertical = TxlsVerticalAlignment(v);
                 });
    rgXLSNoteOrientation->OnChange = [this](TcxRadioGroup* group) {
        if (group->ItemIndex() >= 0)
            EditXLSNote([&](TxlsNote& n) { n.Format.Orientation = TxlsOrientation(group->ItemIndex()); });
    };
    // These two are free TColor values chosen in the colour dialog, not palette indices like the
    // font colour. The member pointer tells the common handler which of them to change.
    const std::pair<QPushButton*, TColor TxlsNoteFormat::*> freeColors[] = {
        {btnXLSNoteBackgroundColor, &TxlsNoteFormat::BackgroundColor},
        {btnXLSNoteForegroundColor, &TxlsNoteFormat::ForegroundColor}};
    for (auto [button, field] : freeColors)
        connect(button, &QPushButton::clicked, this, [this, button = button, field = field] {
            EditXLSNote([&](TxlsNote& n) {
                // The dialog works on a copy, so the note keeps its colour when the choice is not
                // confirmed.
                TColor color = n.Format.*field;
                if (Ask.SelectColor(color)) {
                    n.Format.*field = color;
                    (button == btnXLSNoteBackgroundColor ? pbXLSNoteBackgroundColor : pbXLSNoteForegroundColor)->update();
                }
            });
        });
    // The cast is lossless, as the slider runs from 0 to 100. The label is set outside EditXLSNote
    // and so follows the slider while a note is being shown, too.
    connect(trXLSNoteTransparency, &QSlider::valueChanged, this, [this](int value) {
        EditXLSNote([&](TxlsNote& n) { n.Format.Transparency = uint8_t(value); });
        if (!IsReloading())
            laXLSNoteTransparency->setText(
                LocalizeString(QStringLiteral("sExportXlsTransparency"), QStringLiteral("Transparency")) +
                QStringLiteral(" - %1%").arg(value));
    });
    for (QRadioButton* b : {rbXLSNoteFillSolid, rbXLSNoteFillGradient})
        connect(b, &QRadioButton::toggled, this, [this, b](bool on) {
            // Switching the pair raises two signals, one for the button going up and one for that
            // going down; just the latter is used.
            if (!on)
                return;
            EditXLSNote([&](TxlsNote& n) { n.Format.FillType = b == rbXLSNoteFillSolid ? nftSolid : nftGradient; });
            // Outside EditXLSNote, so that the gradient choices are also opened or closed when
            // ShowXLSNote sets the button.
            UpdateNoteGradientControls();
        });
    // The number of the button is the stored gradient. It is captured by value, since the loop
    // counter has moved on when the handler runs.
    for (size_t i = 0; i < rbXLSNoteGradient.size(); ++i)
        connect(rbXLSNoteGradient[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                EditXLSNote([&](TxlsNote& n) { n.Format.Gradient = TxlsNoteGradient(i); });
        });

    // Cells: position on leaving the edit or on Enter, the rest on each change.
    for (QLineEdit* edit : {edXLSCellCol, edXLSCellRow})
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, quiet] {
            TxlsCell* c = CurrentXLSCell();
            if (!c || quiet())
                return;
            (edit == edXLSCellCol ? c->Col : c->Row) = StoreNumericEdit(edit, 0, kWordMax);
            // The caption is made of column and row, so it is renewed after either is stored. It
            // uses the clamped number, not the typed text.
            tlXLSExtensions->FocusedNode()->SetTexts(0, XLSCellCaption(*c));
        });
    connect(cbXLSCellType, &QComboBox::currentIndexChanged, this, [this, quiet](int index) {
        TxlsCell* c = CurrentXLSCell();
        if (!c || quiet() || index < 0)
            return;
        // Only the type changes here; the format edits are then opened or closed to match it.
        c->CellType = TxlsCell::TxlsCellType(index);
        UpdateXLSCellFormatControls();
    });
    connect(edXLSCellValue, &QLineEdit::textChanged, this, [this, quiet](const QString& text) {
        // The text goes in through a setter, while the other texts of the cell are assigned to
        // their fields directly.
        if (TxlsCell* c = CurrentXLSCell(); c && !quiet())
            c->SetValue(text);
    });
    connect(edXLSCellDateTimeFormat, &QLineEdit::textChanged, this, [this, quiet](const QString& text) {
        if (TxlsCell* c = CurrentXLSCell(); c && !quiet())
            c->DateTimeFormat = text;
    });
    connect(edXLSCellNumericFormat, &QLineEdit::textChanged, this, [this, quiet](const QString& text) {
        if (TxlsCell* c = CurrentXLSCell(); c && !quiet())
            c->NumericFormat = text;
    });
    // The format tabs follow the cell page when the tab of the page changes.
    connect(pcXLS, &QTabWidget::currentChanged, this, [this] {
        // Leaving the extensions tab returns the format tabs to the data format page. Coming back
        // takes them again, but only if the cell page is the one raised on the stack.
        PlaceXLSFormatTabs(pcXLS->currentWidget() == tshXLSExtensions && pcXLSExtensions->currentWidget() == tshXLSCells);
        // While away, the shared tabs may have shown the data format, so the cell is loaded into
        // them once more.
        if (pcXLS->currentWidget() == tshXLSExtensions && CurrentXLSCell())
            ShowXLSCell();
    });
}

// ---------------------------------------------------------------------------------------
// Charts and series

namespace {

// Largest column number in chart and series ranges, 255; the rows of these ranges go up to
// kWordMax.
constexpr int kByteMax = std::numeric_limits<uint8_t>::max();
// The automatic position may use the whole int range, negative numbers included.
constexpr int kIntMin = std::numeric_limits<int32_t>::min();
constexpr int kIntMax = std::numeric_limits<int32_t>::max();

// A label and a right-aligned number edit in the next row of a grid.
QLineEdit* AddNumberRow(QGridLayout* grid, QWidget* parent, const char* name, const char* caption, int row,
                        int column = 0)
{
    // Takes two neighbouring grid columns, label and edit. A second pair in the same row starts at
    // column 2, as "Height" does beside "Left".
    QLineEdit* edit = NewNumberEdit(parent, name);
    grid->addWidget(new QLabel(QLatin1String(caption), parent), row, column);
    grid->addWidget(edit, row, column + 1);
    return edit;
}

} // namespace

// Creates two stack pages: one with three tabs for a chart and a plain one for a series. The
// column boxes stay empty until FillXLSChartColumns is called, and the handlers are connected
// later.
void TExportXLSPage::CreateXLSChartPages()
{
    pcXLSCharts = NewTabbedExtensionPage(pcXLSExtensions, tshXLSCharts, "tshXLSCharts", "pcXLSCharts",
                                         {{&tshXLSChartBase, "tshXLSChartBase", "Base"},
                                          {&tshXLSChartPosition, "tshXLSChartPosition", "Position"},
                                          {&tshXLSChartCategoryLabels, "tshXLSChartCategoryLabels", "Category Labels"}});

    auto* base = new QGridLayout(tshXLSChartBase);
    edXLSChartTitle = Named(tshXLSChartBase, "edXLSChartTitle", new QLineEdit);
    base->addWidget(new QLabel(QStringLiteral("Title"), tshXLSChartBase), 0, 0);
    base->addWidget(edXLSChartTitle, 0, 1, 1, 2);
    cbXLSChartStyle = Named(tshXLSChartBase, "cbXLSChartStyle", new QComboBox);
    // The index is cast to TxlsChartStyle and back, so a caption must not be moved without the
    // enumeration.
    cbXLSChartStyle->addItems({QStringLiteral("Column"), QStringLiteral("Column 3D"), QStringLiteral("Bar"),
                               QStringLiteral("Bar 3D"), QStringLiteral("Line"), QStringLiteral("Line Mark"),
                               QStringLiteral("Line 3D"), QStringLiteral("Pie"), QStringLiteral("Pie 3D"),
                               QStringLiteral("Area"), QStringLiteral("Area 3D"), QStringLiteral("Surface"),
                               QStringLiteral("Surface 3D"), QStringLiteral("Radar"), QStringLiteral("Radar Area")});
    base->addWidget(new QLabel(QStringLiteral("Style"), tshXLSChartBase), 1, 0);
    base->addWidget(cbXLSChartStyle, 1, 1);
    rgXLSChartLegendPosition =
        new TcxRadioGroup(tshXLSChartBase, QStringLiteral("rgXLSChartLegendPosition"), QStringLiteral(" Legend position "));
    // Listed in the order of TxlsChartLegendPlacement, which the handler gets by casting the item
    // index.
    rgXLSChartLegendPosition->SetItems({QStringLiteral("Bottom"), QStringLiteral("Corner"), QStringLiteral("Top"),
                                        QStringLiteral("Right"), QStringLiteral("Left")});
    rgXLSChartLegendPosition->SetColumns(3);
    base->addWidget(rgXLSChartLegendPosition, 2, 0, 1, 3);
    chXLSChartShowLegend = Named(tshXLSChartBase, "chXLSChartShowLegend", new QCheckBox(QStringLiteral("Show legend")));
    chXLSChartAutoColor = Named(tshXLSChartBase, "chXLSChartAutoColor", new QCheckBox(QStringLiteral("Auto color")));
    base->addWidget(chXLSChartShowLegend, 3, 0, 1, 2);
    base->addWidget(chXLSChartAutoColor, 4, 0, 1, 2);
    base->setRowStretch(5, 1);
    base->setColumnStretch(2, 1);

    auto* position = new QGridLayout(tshXLSChartPosition);
    rbXLSChartAutoPosition = Named(tshXLSChartPosition, "rbXLSChartAutoPosition", new QRadioButton(QStringLiteral("Auto")));
    // One of the pair is checked from the start, before any handler is connected, so the position
    // controls have a definite state even with no chart focused.
    rbXLSChartAutoPosition->setChecked(true);
    position->addWidget(rbXLSChartAutoPosition, 0, 0);
    rgXLSChartPlacement = new TcxRadioGroup(tshXLSChartPosition, QStringLiteral("rgXLSChartPlacement"), QStringLiteral(" Placement "));
    rgXLSChartPlacement->SetItems({QStringLiteral("Bottom"), QStringLiteral("Right")});
    rgXLSChartPlacement->SetColumns(2);
    position->addWidget(rgXLSChartPlacement, 1, 0);
    gbXLSChartAutoPosition = Named(tshXLSChartPosition, "gbXLSChartAutoPosition", new QGroupBox);
    auto* autoGrid = new QGridLayout(gbXLSChartAutoPosition);
    edXLSChartLeft = AddNumberRow(autoGrid, gbXLSChartAutoPosition, "edXLSChartLeft", "Left", 0);
    edXLSChartTop = AddNumberRow(autoGrid, gbXLSChartAutoPosition, "edXLSChartTop", "Top", 1);
    edXLSChartHeight = AddNumberRow(autoGrid, gbXLSChartAutoPosition, "edXLSChartHeight", "Height", 0, 2);
    edXLSChartWidth = AddNumberRow(autoGrid, gbXLSChartAutoPosition, "edXLSChartWidth", "Width", 1, 2);
    position->addWidget(gbXLSChartAutoPosition, 2, 0);
    // Has the same parent as "Auto", which makes Qt keep exactly one of the two checked. The group
    // boxes between them do not matter for this, as the buttons are not inside them.
    rbXLSChartCustomPosition =
        Named(tshXLSChartPosition, "rbXLSChartCustomPosition", new QRadioButton(QStringLiteral("Custom")));
    position->addWidget(rbXLSChartCustomPosition, 3, 0);
    gbXLSChartCustomPosition = Named(tshXLSChartPosition, "gbXLSChartCustomPosition", new QGroupBox);
    auto* customGrid = new QGridLayout(gbXLSChartCustomPosition);
    edXLSChartPositionX1 = AddNumberRow(customGrid, gbXLSChartCustomPosition, "edXLSChartPositionX1", "X1", 0);
    edXLSChartPositionY1 = AddNumberRow(customGrid, gbXLSChartCustomPosition, "edXLSChartPositionY1", "Y1", 1);
    edXLSChartPositionX2 = AddNumberRow(customGrid, gbXLSChartCustomPosition, "edXLSChartPositionX2", "X2", 0, 2);
    edXLSChartPositionY2 = AddNumberRow(customGrid, gbXLSChartCustomPosition, "edXLSChartPositionY2", "Y2", 1, 2);
    position->addWidget(gbXLSChartCustomPosition, 4, 0);
    position->setRowStretch(5, 1);

    auto* labels = new QGridLayout(tshXLSChartCategoryLabels);
    rbXLSChartCategoryLabelColumn =
        Named(tshXLSChartCategoryLabels, "rbXLSChartCategoryLabelColumn", new QRadioButton(QStringLiteral("Column")));
    rbXLSChartCategoryLabelColumn->setChecked(true);
    cbXLSChartCategoryLabelColumn = Named(tshXLSChartCategoryLabels, "cbXLSChartCategoryLabelColumn", new QComboBox);
    labels->addWidget(rbXLSChartCategoryLabelColumn, 0, 0);
    labels->addWidget(cbXLSChartCategoryLabelColumn, 0, 1);
    rbXLSChartCategoryLabelCustom =
        Named(tshXLSChartCategoryLabels, "rbXLSChartCategoryLabelCustom", new QRadioButton(QStringLiteral("Custom")));
    labels->addWidget(rbXLSChartCategoryLabelCustom, 1, 0);
    // A widget of its own around the four edits, so that UpdateChartCategoryControls can enable or
    // disable them in one call.
    paXLSChartCategoryLabels = Named(tshXLSChartCategoryLabels, "paXLSChartCategoryLabels", new QWidget);
    auto* range = new QGridLayout(paXLSChartCategoryLabels);
    edXLSChartCategoryLabelsCol1 = AddNumberRow(range, paXLSChartCategoryLabels, "edXLSChartCategoryLabelsCol1", "Col 1", 0);
    edXLSChartCategoryLabelsRow1 = AddNumberRow(range, paXLSChartCategoryLabels, "edXLSChartCategoryLabelsRow1", "Row 1", 1);
    edXLSChartCategoryLabelsCol2 = AddNumberRow(range, paXLSChartCategoryLabels, "edXLSChartCategoryLabelsCol2", "Col 2", 0, 2);
    edXLSChartCategoryLabelsRow2 = AddNumberRow(range, paXLSChartCategoryLabels, "edXLSChartCategoryLabelsRow2", "Row 2", 1, 2);
    labels->addWidget(paXLSChartCategoryLabels, 2, 0, 1, 3);
    labels->setRowStretch(3, 1);
    labels->setColumnStretch(2, 1);

    tshXLSSeries = Named(pcXLSExtensions, "tshXLSSeries", new QWidget);
    pcXLSExtensions->addWidget(tshXLSSeries);
    auto* series = new QGridLayout(tshXLSSeries);
    edXLSSeriesTitle = Named(tshXLSSeries, "edXLSSeriesTitle", new QLineEdit);
    series->addWidget(new QLabel(QStringLiteral("Title"), tshXLSSeries), 0, 0);
    series->addWidget(edXLSSeriesTitle, 0, 1, 1, 2);
    btnXLSSeriesColor = Named(tshXLSSeries, "btnXLSSeriesColor", new QPushButton(QStringLiteral("Color")));
    // Finds the series when it paints, so a change of focus or colour needs no more than update().
    // Without a focused series nothing is drawn.
    pbXLSSeriesColor = new TXLSExtensionSwatch(tshXLSSeries, QStringLiteral("pbXLSSeriesColor"), [this](QPainter& p, const QRect& r) {
        const TxlsChartSeries* s = CurrentXLSSeries();
        if (s)
            FillBoxXlsColor(p, r, s->Color);
        return s != nullptr;
    });
    auto* color = new QHBoxLayout;
    color->addWidget(btnXLSSeriesColor);
    color->addWidget(pbXLSSeriesColor);
    color->addStretch(1);
    series->addLayout(color, 1, 0, 1, 3);
    auto* dataRange = Named(tshXLSSeries, "gbXLSSeriesDataRange", new QGroupBox(QStringLiteral(" Data range ")));
    auto* data = new QGridLayout(dataRange);
    rbXLSSeriesColumn = Named(dataRange, "rbXLSSeriesColumn", new QRadioButton(QStringLiteral("Column")));
    // Set before the handlers exist; the pair then has a checked button when
    // UpdateSeriesRangeControls first reads it.
    rbXLSSeriesColumn->setChecked(true);
    cbXLSSeriesColumn = Named(dataRange, "cbXLSSeriesColumn", new QComboBox);
    data->addWidget(rbXLSSeriesColumn, 0, 0);
    data->addWidget(cbXLSSeriesColumn, 0, 1);
    rbXLSSeriesCustom = Named(dataRange, "rbXLSSeriesCustom", new QRadioButton(QStringLiteral("Custom")));
    data->addWidget(rbXLSSeriesCustom, 1, 0);
    paXLSSeriesDataRange = Named(dataRange, "paXLSSeriesDataRange", new QWidget);
    auto* seriesRange = new QGridLayout(paXLSSeriesDataRange);
    edXLSSeriesDataRangeCol1 = AddNumberRow(seriesRange, paXLSSeriesDataRange, "edXLSSeriesDataRangeCol1", "Col 1", 0);
    edXLSSeriesDataRangeRow1 = AddNumberRow(seriesRange, paXLSSeriesDataRange, "edXLSSeriesDataRangeRow1", "Row 1", 1);
    edXLSSeriesDataRangeCol2 = AddNumberRow(seriesRange, paXLSSeriesDataRange, "edXLSSeriesDataRangeCol2", "Col 2", 0, 2);
    edXLSSeriesDataRangeRow2 = AddNumberRow(seriesRange, paXLSSeriesDataRange, "edXLSSeriesDataRangeRow2", "Row 2", 1, 2);
    data->addWidget(paXLSSeriesDataRange, 2, 0, 1, 3);
    data->setColumnStretch(2, 1);
    series->addWidget(dataRange, 2, 0, 1, 3);
    series->setRowStretch(3, 1);
    series->setColumnStretch(2, 1);
}

// Climbs from any node of a chart's branch to the chart node itself. The "Charts" root, nodes of
// other roots and null give null. The test of FXLSChartsRoot matters: without charts it is null,
// as is the parent of any root, and a root such as "Notes" would otherwise be taken for a chart.
TcxTreeListNode* TExportXLSPage::XLSChartNodeOf(TcxTreeListNode* node) const
{
    // A chart, its "Series" group, a series: one, two or three levels below the root.
    for (int level = 0; node && FXLSChartsRoot && level < 3; ++level, node = node->Parent())
        if (node->Parent() == FXLSChartsRoot)
            return node;
    return nullptr;
}

// Gives the chart for the chart node and also for its group and its series. Code that means the
// chart node alone has to test for that, as onChart does.
TxlsChart* TExportXLSPage::CurrentXLSChart() const
{
    TcxTreeListNode* chartNode = XLSChartNodeOf(tlXLSExtensions ? tlXLSExtensions->FocusedNode() : nullptr);
    TxlsCharts& charts = FEngine()->XLSComponent()->Charts();
    return chartNode && chartNode->Index() < charts.Count() ? &charts.Items(chartNode->Index()) : nullptr;
}

TxlsChartSeries* TExportXLSPage::CurrentXLSSeries() const
{
    TcxTreeListNode* node = tlXLSExtensions ? tlXLSExtensions->FocusedNode() : nullptr;
    TcxTreeListNode* chartNode = XLSChartNodeOf(node);
    // A chart and its "Series" group are not series. The order of the tests matters: a chart node
    // is found only for a node that is not null, so the node can be used after the first test.
    if (!chartNode || node->Parent() == chartNode || node == chartNode)
        return nullptr;
    TxlsChart* chart = CurrentXLSChart();
    const int index = node->Index();
    // The position within the group is the position in the chart's series list.
    return chart && index < chart->Series.Count() ? &chart->Series.Items(index) : nullptr;
}

// Adds the branch of charts to a tree that FillXLSExtensionItems has already filled. The levels
// are root, chart, "Series" group and series, which is what XLSChartNodeOf counts on.
void TExportXLSPage::AddXLSChartsRoot()
{
    THalvane4XLS* xls = FEngine()->XLSComponent();
    TTreeUpdate update(tlXLSExtensions);
    auto addNode = [](TcxTreeListNode* parent, const QString& caption, int kind) {
        TcxTreeListNode* node = parent->AddChild();
        node->SetTexts(0, caption);
        node->SetImageIndex(kind);
        return node;
    };
    FXLSChartsRoot = tlXLSExtensions->Add();
    FXLSChartsRoot->SetTexts(0, LocalizeString(QStringLiteral("sExportXlsCharts"), QStringLiteral("Charts")));
    FXLSChartsRoot->SetImageIndex(kXLSChartKind);
    // Moves the branch to the cells root instead of leaving it where Add put it. The collections
    // are not affected, since only positions under a root matter.
    if (FXLSCellsRoot)
        FXLSChartsRoot->MoveTo(FXLSCellsRoot, tlamInsert);
    for (int i = 0; i < xls->Charts().Count(); ++i) {
        const TxlsChart& chart = xls->Charts().Items(i);
        // An untitled chart is named by its position, the second one Chart_2; its stored title
        // stays empty.
        TcxTreeListNode* chartNode =
            addNode(FXLSChartsRoot, chart.Title.isEmpty() ? ChartPrefix() + QString::number(i + 1) : chart.Title, kXLSChartKind);
        // Created even for a chart without series, because the group is the node from which the
        // first one is added.
        TcxTreeListNode* group = addNode(chartNode, SeriesCaption(), kXLSSeriesKind);
        for (int j = 0; j < chart.Series.Count(); ++j) {
            const QString title = chart.Series.Items(j).Title;
            addNode(group, title.isEmpty() ? SeriesPrefix() + QString::number(j + 1) : title, kXLSSeriesKind);
        }
    }
    FXLSChartsRoot->SetExpanded(true);
}

// Fills both column boxes with the same sorted list. The caller's list is left as it is, as the
// sorting is done on a copy.
void TExportXLSPage::FillXLSChartColumns(const QStringList& columns)
{
    QStringList sorted = columns;
    sorted.sort(Qt::CaseInsensitive);
    for (QComboBox* box : {cbXLSChartCategoryLabelColumn, cbXLSSeriesColumn}) {
        // Clearing and filling change the current index; unblocked, the handlers would store those
        // passing values in the focused chart or series.
        const QSignalBlocker blocker(box);
        box->clear();
        box->addItems(sorted);
        // Leaves both boxes without a choice, since addItems selects the first entry of an empty
        // box. The stored column appears again with the next ShowXLSChart or ShowXLSSeries.
        box->setCurrentIndex(-1);
    }
}

// The boxes may show labels while charts store field names; this goes from the shown text to the
// name. Without the function set, the two are the same.
QString TExportXLSPage::ColumnOfText(const QString& text) const
{
    return FieldNameOfLabel ? FieldNameOfLabel(text) : text;
}

// The way back, from a stored name to the shown text. A name that is not in the box gives -1 from
// findText, which leaves the box without a choice.
void TExportXLSPage::SelectColumnText(QComboBox* box, const QString& name) const
{
    box->setCurrentIndex(box->findText(LabelOfFieldName ? LabelOfFieldName(name) : name, Qt::MatchExactly));
}

// An empty box, or one without a choice, passes an empty text on to ColumnOfText.
QString TExportXLSPage::GetChartCategoryColumn()
{
    return ColumnOfText(cbXLSChartCategoryLabelColumn->currentText());
}

// When called by ShowXLSChart the handlers are quiet, so a stored column that the box lacks is not
// overwritten by the empty choice.
void TExportXLSPage::SelectChartCategoryColumn(const QString& name)
{
    SelectColumnText(cbXLSChartCategoryLabelColumn, name);
}

QString TExportXLSPage::GetSeriesColumn()
{
    return ColumnOfText(cbXLSSeriesColumn->currentText());
}

void TExportXLSPage::SelectSeriesColumn(const QString& name)
{
    // As for the chart's category box, a column not in the list leaves the box empty and, during
    // ShowXLSSeries, the stored name intact.
    SelectColumnText(cbXLSSeriesColumn, name);
}

// Loads the focused chart into its three tabs. Without a chart the old values stay in disabled
// controls, and the two update calls at the end still run.
void TExportXLSPage::ShowXLSChart()
{
    const TxlsChart* c = CurrentXLSChart();
    EnableWithChildren(pcXLSCharts, c != nullptr);
    if (c) {
        // Ends with this block. Until then onChart ignores the signals the setters raise, so the
        // chart is not written while it is being read.
        const QScopedValueRollback<bool> showing(FXLSShowingExtension, true);
        const TxlsChartAutoPosition& a = c->Position.AutoPosition;
        const TxlsChartCustomPosition& p = c->Position.CustomPosition;
        edXLSChartTitle->setText(c->Title);
        cbXLSChartStyle->setCurrentIndex(int(c->Style));
        // When the type is custom, the first call has no effect on a checked "Auto"; checking
        // "Custom" in the second releases it. So the pair ends up right from either state.
        rbXLSChartAutoPosition->setChecked(c->Position.PositionType == TxlsChartEnums::cptAuto);
        rbXLSChartCustomPosition->setChecked(c->Position.PositionType == TxlsChartEnums::cptCustom);
        rgXLSChartPlacement->SetItemIndex(int(a.Placement));
        edXLSChartLeft->setText(QString::number(a.Left));
        edXLSChartTop->setText(QString::number(a.Top));
        edXLSChartHeight->setText(QString::number(a.Height));
        edXLSChartWidth->setText(QString::number(a.Width));
        edXLSChartPositionX1->setText(QString::number(p.X1));
        edXLSChartPositionY1->setText(QString::number(p.Y1));
        edXLSChartPositionX2->setText(QString::number(p.X2));
        edXLSChartPositionY2->setText(QString::number(p.Y2));
        rbXLSChartCategoryLabelColumn->setChecked(c->CategoryLabelsType == TxlsChartEnums::rtColumn);
        rbXLSChartCategoryLabelCustom->setChecked(c->CategoryLabelsType == TxlsChartEnums::rtCustom);
        // Goes through the label lookup, because the chart holds a field name and the box may show
        // labels.
        SelectChartCategoryColumn(c->CategoryLabelsColumn);
        edXLSChartCategoryLabelsCol1->setText(QString::number(c->CategoryLabels.Col1));
        edXLSChartCategoryLabelsRow1->setText(QString::number(c->CategoryLabels.Row1));
        edXLSChartCategoryLabelsCol2->setText(QString::number(c->CategoryLabels.Col2));
        edXLSChartCategoryLabelsRow2->setText(QString::number(c->CategoryLabels.Row2));
        rgXLSChartLegendPosition->SetItemIndex(int(c->LegendPlacement));
        chXLSChartShowLegend->setChecked(c->ShowLegend);
        chXLSChartAutoColor->setChecked(c->AutoColor);
    }
    // EnableWithChildren above opened every control of the page. These calls close the ones that
    // do not belong to the chosen type, even if no radio button changed.
    UpdateChartCategoryControls();
    UpdateChartPositionControls();
}

void TExportXLSPage::ShowXLSSeries()
{
    const TxlsChartSeries* s = CurrentXLSSeries();
    EnableWithChildren(tshXLSSeries, s != nullptr);
    // Outside the test, so that the swatch is also repainted when the focus goes to the group and
    // there is no series.
    pbXLSSeriesColor->update();
    if (s) {
        const QScopedValueRollback<bool> showing(FXLSShowingExtension, true);
        edXLSSeriesTitle->setText(s->Title);
        rbXLSSeriesColumn->setChecked(s->DataRangeType == TxlsChartEnums::rtColumn);
        rbXLSSeriesCustom->setChecked(s->DataRangeType == TxlsChartEnums::rtCustom);
        SelectSeriesColumn(s->DataColumn);
        // Column and row numbers of a custom range are loaded even if a column is chosen; the
        // edits are merely disabled then, and switching to "Custom" brings them back.
        edXLSSeriesDataRangeCol1->setText(QString::number(s->DataRange.Col1));
        edXLSSeriesDataRangeRow1->setText(QString::number(s->DataRange.Row1));
        edXLSSeriesDataRangeCol2->setText(QString::number(s->DataRange.Col2));
        edXLSSeriesDataRangeRow2->setText(QString::number(s->DataRange.Row2));
    }
    UpdateSeriesRangeControls();
}

// A category comes either from a named column or from a cell range, and just the controls of the
// chosen source are open. Without a chart both are closed.
void TExportXLSPage::UpdateChartCategoryControls()
{
    const bool on = CurrentXLSChart() != nullptr;
    cbXLSChartCategoryLabelColumn->setEnabled(on && rbXLSChartCategoryLabelColumn->isChecked());
    paXLSChartCategoryLabels->setEnabled(on && rbXLSChartCategoryLabelCustom->isChecked());
}

// Placement and offsets belong to "Auto", the four corner numbers to "Custom". The state comes
// from the buttons, so it has to run after they are set.
void TExportXLSPage::UpdateChartPositionControls()
{
    const bool on = CurrentXLSChart() != nullptr;
    rgXLSChartPlacement->setEnabled(on && rbXLSChartAutoPosition->isChecked());
    gbXLSChartAutoPosition->setEnabled(on && rbXLSChartAutoPosition->isChecked());
    gbXLSChartCustomPosition->setEnabled(on && rbXLSChartCustomPosition->isChecked());
}

// Does the same for the series: the column box or the four range edits, and neither without a
// focused series.
void TExportXLSPage::UpdateSeriesRangeControls()
{
    const bool on = CurrentXLSSeries() != nullptr;
    cbXLSSeriesColumn->setEnabled(on && rbXLSSeriesColumn->isChecked());
    paXLSSeriesDataRange->setEnabled(on && rbXLSSeriesCustom->isChecked());
}

// Connects the chart and series pages to the component. Every store goes through one of the two
// helpers at the top, which decide whether there is an item to write to.
void TExportXLSPage::ConnectXLSChartHandlers()
{
    auto quiet = [this] { return FXLSShowingExtension || IsReloading(); };
    // Takes the actual change as a function and runs it on the focused chart, unless a chart is
    // being shown or the page reloads.
    auto onChart = [this, quiet](auto&& edit) {
        if (quiet())
            return;
        // The chart page edits the focused chart node's chart only.
        TcxTreeListNode* node = tlXLSExtensions->FocusedNode();
        // CurrentXLSChart answers for the group and the series too; the comparison refuses these,
        // so a signal from the chart page cannot alter a chart while one of its series has the
        // focus.
        if (TxlsChart* c = CurrentXLSChart(); c && XLSChartNodeOf(node) == node)
            edit(*c);
    };
    auto onSeries = [this, quiet](auto&& edit) {
        if (quiet())
            return;
        // Needs no further test, as CurrentXLSSeries is null for the chart and for the group.
        if (TxlsChartSeries* s = CurrentXLSSeries())
            edit(*s);
    };
    connect(edXLSChartTitle, &QLineEdit::textChanged, this, [onChart](const QString& text) {
        onChart([&](TxlsChart& c) { c.Title = text; });
    });
    connect(cbXLSChartStyle, &QComboBox::currentIndexChanged, this, [onChart](int index) {
        // The index is -1 when the box has no choice, and that is no chart style.
        if (index >= 0)
            onChart([&](TxlsChart& c) { c.Style = TxlsChartEnums::TxlsChartStyle(index); });
    });
    rgXLSChartLegendPosition->OnChange = [onChart](TcxRadioGroup* group) {
        if (group->ItemIndex() >= 0)
            onChart([&](TxlsChart& c) { c.LegendPlacement = TxlsChartEnums::TxlsChartLegendPlacement(group->ItemIndex()); });
    };
    connect(chXLSChartShowLegend, &QCheckBox::toggled, this, [onChart](bool on) {
        onChart([&](TxlsChart& c) { c.ShowLegend = on; });
    });
    connect(chXLSChartAutoColor, &QCheckBox::toggled, this, [onChart](bool on) {
        onChart([&](TxlsChart& c) { c.AutoColor = on; });
    });
    for (QRadioButton* b : {rbXLSChartAutoPosition, rbXLSChartCustomPosition})
        connect(b, &QRadioButton::toggled, this, [this, b, onChart](bool on) {
            // Of the two signals of a switch, the one from the released button is ignored.
            if (!on)
                return;
            onChart([&](TxlsChart& c) {
                c.Position.PositionType = b == rbXLSChartAutoPosition ? TxlsChartEnums::cptAuto : TxlsChartEnums::cptCustom;
            });
            // Runs outside onChart so that the controls also follow when ShowXLSChart sets the
            // buttons.
            UpdateChartPositionControls();
        });
    rgXLSChartPlacement->OnChange = [onChart](TcxRadioGroup* group) {
        if (group->ItemIndex() >= 0)
            onChart([&](TxlsChart& c) {
                c.Position.AutoPosition.Placement = TxlsChartEnums::TxlsChartPlacement(group->ItemIndex());
            });
    };
    for (QRadioButton* b : {rbXLSChartCategoryLabelColumn, rbXLSChartCategoryLabelCustom})
        connect(b, &QRadioButton::toggled, this, [this, b, onChart](bool on) {
            if (!on)
                return;
            onChart([&](TxlsChart& c) {
                // The handler is shared by both buttons; which one was captured gives the type.
                // The other source keeps its stored values.
                c.CategoryLabelsType = b == rbXLSChartCategoryLabelColumn ? TxlsChartEnums::rtColumn : TxlsChartEnums::rtCustom;
            });
            UpdateChartCategoryControls();
        });
    connect(cbXLSChartCategoryLabelColumn, &QComboBox::currentIndexChanged, this, [this, onChart] {
        // Stores the field name behind the shown label, not the index, since the order of the box
        // depends on sorting.
        onChart([&](TxlsChart& c) { c.CategoryLabelsColumn = GetChartCategoryColumn(); });
    });

    // Numbers on each change, within the width of their field.
    struct TNumber {
        // One number edit, its limits and access to its field. Field is a function that returns a
        // reference, because these numbers lie at different depths in the chart, where one type of
        // member pointer would not do.
        QLineEdit* Edit;
        int Minimum, Maximum;
        std::function<int&(TxlsChart&)> Field;
    };
    // X and column numbers end at 255, Y and row numbers at 65535: 300 typed into X1 is stored and
    // shown as 255, while in Y1 it stays 300.
    const TNumber chartNumbers[] = {
        {edXLSChartLeft, kIntMin, kIntMax, [](TxlsChart& c) -> int& { return c.Position.AutoPosition.Left; }},
        {edXLSChartTop, kIntMin, kIntMax, [](TxlsChart& c) -> int& { return c.Position.AutoPosition.Top; }},
        {edXLSChartHeight, kIntMin, kIntMax, [](TxlsChart& c) -> int& { return c.Position.AutoPosition.Height; }},
        {edXLSChartWidth, kIntMin, kIntMax, [](TxlsChart& c) -> int& { return c.Position.AutoPosition.Width; }},
        {edXLSChartPositionX1, 0, kByteMax, [](TxlsChart& c) -> int& { return c.Position.CustomPosition.X1; }},
        {edXLSChartPositionY1, 0, kWordMax, [](TxlsChart& c) -> int& { return c.Position.CustomPosition.Y1; }},
        {edXLSChartPositionX2, 0, kByteMax, [](TxlsChart& c) -> int& { return c.Position.CustomPosition.X2; }},
        {edXLSChartPositionY2, 0, kWordMax, [](TxlsChart& c) -> int& { return c.Position.CustomPosition.Y2; }},
        {edXLSChartCategoryLabelsCol1, 0, kByteMax, [](TxlsChart& c) -> int& { return c.CategoryLabels.Col1; }},
        {edXLSChartCategoryLabelsRow1, 0, kWordMax, [](TxlsChart& c) -> int& { return c.CategoryLabels.Row1; }},
        {edXLSChartCategoryLabelsCol2, 0, kByteMax, [](TxlsChart& c) -> int& { return c.CategoryLabels.Col2; }},
        {edXLSChartCategoryLabelsRow2, 0, kWordMax, [](TxlsChart& c) -> int& { return c.CategoryLabels.Row2; }},
    };
    // The entry is captured by value, because the table is local and gone when the first signal
    // arrives.
    for (const TNumber& n : chartNumbers)
        connect(n.Edit, &QLineEdit::textChanged, this, [n, onChart] {
            onChart([&](TxlsChart& c) { n.Field(c) = StoreNumericEdit(n.Edit, n.Minimum, n.Maximum); });
        });

    // Series.
    connect(edXLSSeriesTitle, &QLineEdit::textChanged, this, [onSeries](const QString& text) {
        onSeries([&](TxlsChartSeries& s) { s.Title = text; });
    });
    connect(btnXLSSeriesColor, &QPushButton::clicked, this, [this, onSeries] {
        onSeries([&](TxlsChartSeries& s) {
            const uint8_t chosen = SelectXLSColorIndex(s.Color, {});
            // An index without a swatch or the same colour again leaves the series alone.
            if (chosen < kXlsColorCount && chosen != s.Color) {
                s.Color = TxlsColor(chosen);
                pbXLSSeriesColor->update();
            }
        });
    });
    connect(btnXLSSeriesColor, &QPushButton::pressed, pbXLSSeriesColor, [this] { PressBox(pbXLSSeriesColor); });
    connect(btnXLSSeriesColor, &QPushButton::released, pbXLSSeriesColor, [this] { ReleaseBox(pbXLSSeriesColor); });
    for (QRadioButton* b : {rbXLSSeriesColumn, rbXLSSeriesCustom})
        connect(b, &QRadioButton::toggled, this, [this, b, onSeries](bool on) {
            if (!on)
                return;
            onSeries([&](TxlsChartSeries& s) {
                s.DataRangeType = b == rbXLSSeriesColumn ? TxlsChartEnums::rtColumn : TxlsChartEnums::rtCustom;
            });
            // The range controls follow the buttons here as well as at the end of ShowXLSSeries,
            // which covers the case in which no button changed.
            UpdateSeriesRangeControls();
        });
    connect(cbXLSSeriesColumn, &QComboBox::currentIndexChanged, this, [this, onSeries] {
        // Reads the text of the box and turns it into a field name, so the series does not depend
        // on the sorted position.
        onSeries([&](TxlsChartSeries& s) { s.DataColumn = GetSeriesColumn(); });
        UpdateSeriesRangeControls();
    });
    // Simpler than TNumber: the minimum is 0 for the four, and the fields lie directly in
    // TxlsDataRange, so a member pointer is enough.
    struct TSeriesNumber {
        QLineEdit* Edit;
        int Maximum;
        int TxlsDataRange::*Field;
    };
    const TSeriesNumber seriesNumbers[] = {
        {edXLSSeriesDataRangeCol1, kByteMax, &TxlsDataRange::Col1},
        {edXLSSeriesDataRangeRow1, kWordMax, &TxlsDataRange::Row1},
        {edXLSSeriesDataRangeCol2, kByteMax, &TxlsDataRange::Col2},
        {edXLSSeriesDataRangeRow2, kWordMax, &TxlsDataRange::Row2},
    };
    for (const TSeriesNumber& n : seriesNumbers)
        connect(n.Edit, &QLineEdit::textChanged, this, [n, onSeries] {
            // The member pointer is applied to the focused series' range: for the "Row 1" edit,
            // 70000 is stored in Row1 as 65535; for "Col 1", 300 becomes 255.
            onSeries([&](TxlsChartSeries& s) { s.DataRange.*n.Field = StoreNumericEdit(n.Edit, 0, n.Maximum); });
        });
}

} // namespace harlock
