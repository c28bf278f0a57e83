// The import wizard's pages of the office and HTML sources: XLSX and ODS sheets, ODT and
// DOCX tables on tabs, and the chosen table of an HTML page; each field takes one column.
#include "dataio/import/CustomImportF.h"

#include "dataio/import/CustomImportParts.h"
#include "foundation/datetime/DateTimeFraction.h"
#include "foundation/locale/LanguageSource.h"
#include "foundation/util/Exception.h"
#include "importkit/readers/Sorrel3BaseDocumentFile.h"
#include "importkit/readers/Sorrel3Docx.h"
#include "importkit/readers/Sorrel3HTML.h"
#include "importkit/readers/Sorrel3ODS.h"
#include "importkit/readers/Sorrel3ODT.h"
#include "importkit/readers/Sorrel3ZipMcpt.h"
#include "importkit/xlsx/XlsxFile.h"
#include "widgets/core/Controls.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace harlock {

using namespace importparts;

namespace {

// Shows a source document as tabs of preview grids and lets the user tie each import field to one
// column. The wizard's Load...Preview methods read the file, hand the page its data through
// SetSource, add a grid per sheet or table and finish with TabsBuilt. From then on the column
// editor is the hub: a clicked cell changes the editor, the editor's change stores the column in
// the focused field, and the grid selects that column. Columns are 1-based in the editor and the
// map, 0-based in the grids, and 0 or empty text means unmapped. The cell callbacks point into the
// source object, so it has to live as long as the tabs do.
constexpr int ColumnRole = TfmCustomImport::ColumnRole;
// Bounds the rows and the columns of a sheet preview alike. The sheet tabs are made this large
// whatever the sheet holds, so cells beyond the data show as blanks.
constexpr int kLimit = TImportTabsPage::kSheetPreviewLimit;

// The letters or number of a 1-based column (empty for none).
QString ColumnText(int column, bool letters)
{
    if (column <= 0)
        return {};
    // Column 28 gives "AB" with letters and "28" without.
    return letters ? sorrel::ColumnIndexToLetters(column) : QString::number(column);
}

// The 1-based column of letters ("[Sheet]" before them allowed) or of a number; 0 for none.
int ColumnOf(const QString& text, bool letters)
{
    QString value = text.trimmed();
    if (letters) {
        const qsizetype close = value.indexOf(QLatin1Char(']'));
        // A sheet prefix is dropped before the letters are judged: "[Sheet1]ab" leaves "ab", which
        // becomes "AB" and gives 28.
        if (value.startsWith(QLatin1Char('[')) && close > 0)
            value = value.mid(close + 1).trimmed();
        value = value.toUpper();
        // Anything but one to three plain letters counts as no column, so "AAAA" and "A1" both
        // give 0 and unmap the field instead of pointing it at a wrong column.
        if (value.isEmpty() || value.size() > 3)
            return 0;
        for (QChar c : std::as_const(value))
            if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
                return 0;
        return sorrel::ColumnLettersToIndex(value);
    }
    // Starts at 0 so that text which is no number can end as "no column"; the max below turns
    // negative numbers into 0 too.
    int column = 0;
    IsInteger(value, &column);
    return std::max(0, column);
}

// The tabs of a read workbook, one a sheet over its cells; false when it has no sheet.
template <typename TBook>
bool ShowSheetTabs(TImportTabsPage* page, const std::shared_ptr<TBook>& book)
{
    if (book->Sheets.Count() == 0)
        return false;
    // The callbacks below keep bare pointers into the book, so the page takes a share of it before
    // the first tab can ask for a cell.
    page->SetSource(book);
    for (int i = 0; i < book->Sheets.Count(); ++i) {
        const TTolvWideStringGrid* grid = &book->Sheets.Items(i).Grid();
        // The model asks by row and column while the grid takes the column first, hence the
        // swapped arguments. The tab number is 1-based.
        page->AddTab(book->Sheets.Items(i).Name, i + 1, kLimit, kLimit,
                     [grid](int row, int col) { return grid->Cells(col, row); });
    }
    page->TabsBuilt();
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------
// TImportCellsModel

TImportCellsModel::TImportCellsModel(int rows, int cols,
                                     std::function<QString(int row, int col)> cell, QObject* parent)
    : QAbstractTableModel(parent), FRows(std::max(0, rows)), FCols(std::max(0, cols)),
      FCell(std::move(cell))
{
}

int TImportCellsModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so a valid parent must get 0 here and in columnCount.
    return parent.isValid() ? 0 : FRows;
}

int TImportCellsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FCols;
}

QVariant TImportCellsModel::data(const QModelIndex& index, int role) const
{
    // Other roles get an empty value, which leaves colours and alignment to the view and its
    // delegate. The callback has no range check of its own: it relies on the view asking only
    // within FRows and FCols.
    if (role != Qt::DisplayRole || !index.isValid() || !FCell)
        return {};
    return FCell(index.row(), index.column());
}

// ---------------------------------------------------------------------------------------
// TImportTabsPage

TImportTabsPage::TImportTabsPage(TfmCustomImport* wizard, const char* pageName,
                                 const TKind& kind, QWidget* parent)
    : QWidget(parent), FWizard(wizard), FKind(kind)
{
    setObjectName(QLatin1String(pageName));
    const QString prefix = QLatin1String(kind.Prefix);
    // Builds object names such as "buXlsxClear" from a control prefix, the kind's prefix and a
    // suffix. The bytes are returned by value, so constData() is good only within the call that
    // uses it.
    auto name = [&](const char* before, const char* after = "") {
        return (QLatin1String(before) + prefix + QLatin1String(after)).toLatin1();
    };
    const TMappingSides sides = NewMappingSplitter(this);
    QWidget* left = sides.Left;
    QVBoxLayout* leftLayout = sides.LeftLayout;
    QStringList captions{Loc("sFields", "Fields")};
    if (kind.Letters)
        captions << Loc("sCol", "Col");
    Fields = NewFieldList(left, name("tl", "Fields").constData(), captions);
    // The hidden second column is where a kind with letters keeps each field's mapping;
    // FieldColumn and StoreColumn read and write it. Kinds with numbers keep theirs under
    // ColumnRole in the first column.
    if (kind.Letters)
        Fields->Columns(1)->SetVisible(false);
    // The delegate asks this for each field it paints, so a changed mapping shows after a repaint
    // of the list. Once the wizard is past ipFormats the answer is false for all fields.
    Fields->setItemDelegate(new TMappedFieldDelegate(Fields, [this](const QModelIndex& index) {
        if (FWizard->CurrentPage > ipFormats)
            return false;
        return FKind.Letters ? !index.siblingAtColumn(1).data().toString().isEmpty()
                             : index.siblingAtColumn(0).data(ColumnRole).toInt() > 0;
    }));
    leftLayout->addWidget(Fields, 1);
    auto* column = new QHBoxLayout;
    column->addWidget(new QLabel(Loc("sCol", "Col"), left));
    // Exactly one of ColLetters and ColNumber is created. The other methods test ColLetters or
    // FKind.Letters to tell which, so the two must agree.
    if (kind.Letters) {
        ColLetters = Named(left, name("ed", "Col").constData(), new QLineEdit);
        ColLetters->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[A-Za-z]{0,3}")), ColLetters));
        column->addWidget(ColLetters, 1);
    } else {
        const QByteArray spin =
            kind.Type == itDocx || kind.Type == itHTML || kind.Type == itXMLDoc ? name("se", "Col")
                                                                                : name("ed", "Col");
        ColNumber = NewSpin(left, spin.constData());
        column->addWidget(ColNumber, 1);
    }
    leftLayout->addLayout(column);
    // The button members are filled in through these addresses, so the row has to be built before
    // the clicks are connected below.
    AddButtonRow(left, leftLayout,
                 {{&buAutoFill, name("bu", "AutoFill"), Loc("sAutoFill", "Auto &Fill")},
                  {&buClear, name("bu", "Clear"), Loc("sClear", "&Clear")},
                  {&buClearAll, name("bu", "ClearAll"), Loc("sClearAll", "Clear All")}});

    QWidget* right = sides.Right;
    QVBoxLayout* rightLayout = sides.RightLayout;
    Options = new QHBoxLayout;
    Options->addWidget(new QLabel(QString::fromUtf8(kind.SkipCaption), right));
    if (kind.TextSkip) {
        SkipText = Named(right, name("ed", "Skip").constData(), new QLineEdit);
        Options->addWidget(SkipText);
    } else {
        Skip = NewSpin(right, name("ed", "Skip").constData());
        Options->addWidget(Skip);
    }
    // The stretch stays the last item of Options: CreateDocumentPages inserts its extra controls
    // at count() - 1, just before it.
    Options->addStretch();
    rightLayout->addLayout(Options);
    Tabs = Named(right, name("pc", "File").constData(), new QTabWidget);
    FTabs = Tabs;
    rightLayout->addWidget(Tabs, 1);
    Fields->Columns(0)->SetWidth(140);

    Fields->OnFocusedNodeChanged = [this](TcxTreeList*, TcxTreeListNode* previous,
                                          TcxTreeListNode* focused) {
        FieldFocused(previous, focused);
    };
    if (ColLetters)
        connect(ColLetters, &QLineEdit::textChanged, this, [this] { ColumnEdited(); });
    else
        connect(ColNumber, &QSpinBox::valueChanged, this, [this] { ColumnEdited(); });
    connect(buAutoFill, &QPushButton::clicked, this, [this] { AutoFill(); });
    connect(buClear, &QPushButton::clicked, this, [this] { ClearField(); });
    connect(buClearAll, &QPushButton::clicked, this, [this] { ClearAll(); });
    // While the wizard loads its controls the engine's value must not be overwritten. The active
    // grid is repainted because its delegate asks SkipCount() which rows are passed over.
    auto skipChanged = [this] {
        if (FWizard->Loading || !FKind.SkipLines)
            return;
        FWizard->Engine()->*FKind.SkipLines = SkipCount();
        if (QTableView* grid = ActiveGrid())
            grid->viewport()->update();
    };
    if (Skip)
        connect(Skip, &QSpinBox::valueChanged, this, skipChanged);
    else
        connect(SkipText, &QLineEdit::textChanged, this, skipChanged);
    connect(Tabs, &QTabWidget::currentChanged, this, [this] { TabChanged(); });
}

// The grids have to go while FSource is still held. Left to QWidget's destructor they would
// outlive the members of this class, and their models would point into a freed source.
TImportTabsPage::~TImportTabsPage()
{
    if (FTabs)
        ClearTabs();
}

// Text that is no number, or a negative one, counts as 0 lines: "-3" gives 0.
int TImportTabsPage::SkipCount() const
{
    if (Skip)
        return Skip->value();
    int count = 0;
    IsInteger(SkipText->text(), &count);
    return std::max(0, count);
}

// Brings the engine's count into the editor. The signals are blocked so that the change is not
// written straight back through skipChanged.
void TImportTabsPage::ShowSkip()
{
    if (!FKind.SkipLines)
        return;
    const int value = FWizard->Engine()->*FKind.SkipLines;
    if (Skip) {
        const QSignalBlocker block(Skip);
        Skip->setValue(value);
    } else {
        const QSignalBlocker block(SkipText);
        SkipText->setText(QString::number(value));
    }
}

// Must run before a new source is set, since it also releases the old one. The pages are deleted
// first and FSource last, because the cell callbacks of the grids point into it.
void TImportTabsPage::ClearTabs()
{
    {
        FBuilding = true;
        const QSignalBlocker block(Tabs);
        while (Tabs->count() > 0) {
            QWidget* page = Tabs->widget(0);
            // removeTab only takes the page out of the widget without deleting it, hence the
            // delete that follows. The model goes with it as a child of the grid.
            Tabs->removeTab(0);
            delete page;
        }
        FBuilding = false;
    }
    FSource.reset();
}

// Adds one grid without touching the engine. SetSource comes before the first call and TabsBuilt
// after the last; number is the 1-based table number that TabChanged writes to the engine for
// kinds with a TableNumber.
void TImportTabsPage::AddTab(const QString& caption, int number, int rows, int cols,
                             std::function<QString(int row, int col)> cell)
{
    auto* model = new TImportCellsModel(rows, cols, std::move(cell));
    auto* grid = NewPreviewGrid(
        nullptr, (QLatin1String("gr") + QLatin1String(FKind.Prefix)).toLatin1().constData(), model);
    // The model was made without a parent; from here the grid owns it, and deleting the tab frees
    // both.
    model->setParent(grid);
    grid->setProperty("Tag", FKind.Tag);
    grid->setProperty("TableNumber", number);
    // Titles in row 0 are the source's first row: a skip count of k passes over them and
    // k - 1 rows below them.
    grid->setItemDelegate(new TPreviewDelegate(grid, FKind.CaptionRow, [this] {
        return FKind.CaptionRow ? std::max(0, SkipCount() - 1) : SkipCount();
    }));
    grid->verticalHeader()->setDefaultSectionSize(18);
    grid->horizontalHeader()->setDefaultSectionSize(72);
    // A view gets a new selection model whenever its model is set, so this is connected only once
    // the grid has its model. FSelecting tells the moves made by SelectColumn from those of the
    // user; without that test each selection would feed back into the editor.
    connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (FSelecting || !current.isValid())
                    return;
                if (FKind.Selecting && FWizard->Engine()->*FKind.Selecting) {
                    // The tab was switched: the field keeps its column.
                    FWizard->Engine()->*FKind.Selecting = 0;
                    ReapplyEditor();
                    return;
                }
                CellChosen(current);
            });
    FBuilding = true;
    {
        // Adding the first page makes it current, which would run TabChanged before the other tabs
        // exist.
        const QSignalBlocker block(Tabs);
        Tabs->addTab(grid, caption);
    }
    FBuilding = false;
}

// Ends the building begun by ClearTabs and AddTab. With no tabs it leaves the engine as it is.
void TImportTabsPage::TabsBuilt()
{
    TImportEngine* engine = FWizard->Engine();
    if (Tabs->count() == 0)
        return;
    int active = 0;
    if (FKind.SheetName) {
        engine->*FKind.SheetName = Tabs->tabText(0);
        for (int i = 0; i < Tabs->count(); ++i)
            if (Tabs->tabText(i) == engine->*FKind.SheetName) {
                active = i;
                break;
            }
    } else if (FKind.TableNumber) {
        engine->*FKind.TableNumber = 1;
        for (int i = 0; i < Tabs->count(); ++i)
            if (Tabs->widget(i)->property("TableNumber").toInt() == engine->*FKind.TableNumber) {
                active = i;
                break;
            }
    }
    {
        const QSignalBlocker block(Tabs);
        Tabs->setCurrentIndex(active);
    }
    // Called directly, because the tab signals were blocked and the engine and the new grid still
    // have to follow the active tab.
    TabChanged();
}

int TImportTabsPage::TabCount() const
{
    return Tabs->count();
}

// Gives null for an index out of range. ActiveGrid relies on this: without tabs currentIndex() is
// -1, so its callers have to test for null.
QTableView* TImportTabsPage::Grid(int tab) const
{
    return tab >= 0 && tab < Tabs->count() ? qobject_cast<QTableView*>(Tabs->widget(tab)) : nullptr;
}

QTableView* TImportTabsPage::ActiveGrid() const
{
    return Grid(Tabs->currentIndex());
}

QStringList TImportTabsPage::TabCaptions() const
{
    return importparts::TabCaptions(Tabs);
}

// Records the shown sheet or table in the engine and then selects the editor's column in the new
// grid. The mapping belongs to the fields, not to a tab, so it stays the same across tabs.
void TImportTabsPage::TabChanged()
{
    if (FBuilding)
        return;
    QWidget* tab = Tabs->currentWidget();
    if (!tab)
        return;
    TImportEngine* engine = FWizard->Engine();
    if (FKind.SheetName)
        engine->*FKind.SheetName = Tabs->tabText(Tabs->currentIndex());
    else if (FKind.TableNumber)
        engine->*FKind.TableNumber = tab->property("TableNumber").toInt();
    // Raised around ReapplyEditor so that a change of the current cell meanwhile counts as part of
    // the switch and not as the user's choice of a column.
    if (FKind.Selecting)
        engine->*FKind.Selecting = 1;
    ReapplyEditor();
    if (FKind.Selecting)
        engine->*FKind.Selecting = 0;
}

void TImportTabsPage::FillFields(const QStringList& fields)
{
    if (!FillFieldList(Fields, fields, ColumnRole))
        SetEditorColumn({});
}

// Returns the mapping as text in either kind: "C" from the hidden column, or "3" from a stored 3.
// A stored 0 and an index out of range both give empty text.
QString TImportTabsPage::FieldColumn(int index) const
{
    if (index < 0 || index >= Fields->Count())
        return {};
    const TcxTreeListNode* node = Fields->Items(index);
    if (FKind.Letters)
        return node->Texts(1);
    return ColumnText(node->data(0, ColumnRole).toInt(), false);
}

bool TImportTabsPage::FieldMapped(const TcxTreeListNode* node) const
{
    return FKind.Letters ? !node->Texts(1).isEmpty() : node->data(0, ColumnRole).toInt() > 0;
}

bool TImportTabsPage::HasMappedField() const
{
    return AnyFieldMapped(Fields,
                          [this](const TcxTreeListNode* node) { return FieldMapped(node); });
}

// Appends lines such as "NAME=C" or "NAME=3" and leaves out unmapped fields. The list is not
// emptied first; that is up to the caller.
void TImportTabsPage::BuildMap(QStringList& map) const
{
    for (int i = 0; i < Fields->Count(); ++i) {
        const QString column = FieldColumn(i);
        if (!column.isEmpty())
            map << Fields->Items(i)->Texts(0) + QLatin1Char('=') + column;
    }
}

// Takes one line of a saved map and finds the field without regard to case. The value is
// normalised by a trip through the column number: "[Sheet1]ab" becomes 28 and is stored as "AB",
// while text that names no column unmaps the field. True means that the field was found, not that
// it got a column. The editor is not updated here; MapApplied does that after the last line.
bool TImportTabsPage::ApplyMapLine(const QString& name, const QString& value)
{
    for (int i = 0; i < Fields->Count(); ++i) {
        TcxTreeListNode* node = Fields->Items(i);
        if (node->Texts(0).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        StoreColumn(node, ColumnText(ColumnOf(value, FKind.Letters), FKind.Letters));
        return true;
    }
    return false;
}

// Has to follow every change made to the fields behind the editor's back. FieldFocused writes the
// editor into the field being left, so an editor with the old column would undo the new mapping at
// the next move in the list.
void TImportTabsPage::MapApplied()
{
    const TcxTreeListNode* node = Fields->FocusedNode();
    SetEditorColumn(node ? FieldColumn(node->Index()) : QString());
    ReapplyEditor();
    Fields->viewport()->update();
}

QString TImportTabsPage::EditorColumn() const
{
    if (ColLetters)
        return ColLetters->text().trimmed().toUpper();
    return ColumnText(ColNumber->value(), false);
}

// Shows a column without storing it: with signals let through, ColumnEdited would write it into
// whichever field has the focus. For the spin box empty text becomes 0.
void TImportTabsPage::SetEditorColumn(const QString& column)
{
    if (ColLetters) {
        const QSignalBlocker block(ColLetters);
        ColLetters->setText(column);
    } else {
        const QSignalBlocker block(ColNumber);
        ColNumber->setValue(ColumnOf(column, false));
    }
}

// The one place that writes a mapping. A null node is accepted, as the list may have no focused
// field. Letters are stored as given, whereas a number goes through ColumnOf, so empty text is
// stored as 0.
void TImportTabsPage::StoreColumn(TcxTreeListNode* node, const QString& column)
{
    if (!node)
        return;
    if (FKind.Letters)
        node->SetTexts(1, column);
    else
        node->setData(0, ColumnRole, ColumnOf(column, false));
}

// Runs on each change of the editor, by typing or through CellChosen. It stores the column in the
// focused field first, since the repaint and ApplyMapToControls come after it and should meet the
// new mapping.
void TImportTabsPage::ColumnEdited()
{
    if (FSelecting)
        return;
    // What names no column (a number among letters) maps nothing.
    StoreColumn(Fields->FocusedNode(),
                ColumnText(ColumnOf(EditorColumn(), FKind.Letters), FKind.Letters));
    Fields->viewport()->update();
    ReapplyEditor();
    FWizard->ApplyMapToControls();
}

void TImportTabsPage::FieldFocused(TcxTreeListNode* previous, TcxTreeListNode* focused)
{
    // The editor still holds the column of the field being left, so it is stored before
    // SetEditorColumn replaces it. A node of another list is passed over.
    if (previous && previous->TreeList() == Fields)
        StoreColumn(previous, EditorColumn());
    if (!focused)
        return;
    SetEditorColumn(FieldColumn(focused->Index()));
    ReapplyEditor();
}

// Turns the editor's 1-based column into the grid's 0-based one: "C" is 3 and selects index 2. An
// empty editor gives -1, which only clears the selection.
void TImportTabsPage::ReapplyEditor()
{
    SelectColumn(ColumnOf(EditorColumn(), FKind.Letters) - 1);
}

void TImportTabsPage::SelectColumn(int column)
{
    QTableView* grid = ActiveGrid();
    if (!grid)
        return;
    QAbstractItemModel* model = grid->model();
    // Moving the current cell below fires currentChanged, whose handler would take it for a click
    // and call CellChosen again.
    FSelecting = true;
    QItemSelectionModel* selection = grid->selectionModel();
    selection->clearSelection();
    // A column beyond the preview stays mapped but is not selected. Without rows there is no valid
    // index to build the range from.
    if (column >= 0 && column < model->columnCount() && model->rowCount() > 0) {
        selection->select(
            QItemSelection(model->index(0, column), model->index(model->rowCount() - 1, column)),
            QItemSelectionModel::Select);
        // NoUpdate moves the current cell to the top of the column without reducing the selection
        // to that one cell.
        selection->setCurrentIndex(model->index(0, column), QItemSelectionModel::NoUpdate);
    }
    FSelecting = false;
    grid->viewport()->update();
}

void TImportTabsPage::CellChosen(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // Through the editor, whose change stores the column and selects it.
    const QString column = ColumnText(index.column() + 1, FKind.Letters);
    if (ColLetters)
        ColLetters->setText(column);
    else
        ColNumber->setValue(index.column() + 1);
    // Setting the text the editor already has sends no signal, so a click on another cell of the
    // mapped column would leave only that cell selected. The test skips this if the editor did not
    // take the column.
    if (EditorColumn() == column)
        ReapplyEditor();
}

// Maps the fields in order to consecutive columns from AutoFillFrom. If that is 1 and the grid has
// three columns, the first three fields get 1 to 3 (or A to C) and a fourth is unmapped. Existing
// mappings are replaced, and for sheets the width is that of the preview, not of the data.
void TImportTabsPage::AutoFill()
{
    const QTableView* grid = ActiveGrid();
    const int columns = grid ? grid->model()->columnCount() : 0;
    for (int i = 0; i < Fields->Count(); ++i) {
        const int column = i + FKind.AutoFillFrom;
        StoreColumn(Fields->Items(i),
                    column <= columns ? ColumnText(column, FKind.Letters) : QString());
    }
    MapApplied();
}

void TImportTabsPage::ClearField()
{
    StoreColumn(Fields->FocusedNode(), {});
    ColumnsCleared();
}

void TImportTabsPage::ClearAll()
{
    for (int i = 0; i < Fields->Count(); ++i)
        StoreColumn(Fields->Items(i), {});
    ColumnsCleared();
}

// Empties the editor along with the fields, or the next change of focus would store the old column
// again.
void TImportTabsPage::ColumnsCleared()
{
    SetEditorColumn(FKind.Letters ? QString() : QStringLiteral("0"));
    ReapplyEditor();
    Fields->viewport()->update();
}

// ---------------------------------------------------------------------------------------
// The pages in the wizard

void TfmCustomImport::CreateDocumentPages()
{
    using K = TImportTabsPage::TKind;
    // This kind names neither a SheetName nor a TableNumber, so the page leaves the choice of
    // table alone and ShowHTMLTable sets HTMLTableNumber itself.
    K html{itHTML, "HTML", false, false, 0};
    html.SkipLines = &TImportEngine::HTMLSkipLines;
    html.SkipCaption = "Row";
    HTMLPage = new TImportTabsPage(this, "tsHTMLOptions", html);
    tsHTMLOptions = HTMLPage;
    // The page holds one tab at a time and the table is chosen in the combo box, so a tab bar
    // would offer nothing to switch to.
    HTMLPage->Tabs->tabBar()->hide();
    HTMLPage->Options->insertWidget(HTMLPage->Options->count() - 1,
                                    new QLabel(Loc("sHTMLTable", "Table"), tsHTMLOptions));
    cbHTMLTable = Named(tsHTMLOptions, "cbHTMLTable", new QComboBox);
    cbHTMLTable->setMinimumWidth(80);
    HTMLPage->Options->insertWidget(HTMLPage->Options->count() - 1, cbHTMLTable);
    // The combo box is also filled by code; only a choice of the user should rebuild the tab.
    connect(cbHTMLTable, &QComboBox::currentIndexChanged, this, [this] {
        if (!Loading && !FSelecting)
            ShowHTMLTable();
    });

    // A page of sheets by name (columns in letters) and its engine settings.
    const auto sheets = [](TImportType type, const char* prefix, bool textSkip, int tag,
                           QString TImportEngine::*sheetName, int TImportEngine::*skipLines,
                           uint8_t TImportEngine::*selecting) {
        // The engine fields are passed as pointers to members, which lets one page class read and
        // write the settings of each source type.
        K kind{type, prefix, true, textSkip, tag};
        kind.SheetName = sheetName;
        kind.SkipLines = skipLines;
        kind.Selecting = selecting;
        return kind;
    };
    // "Error values as NULL" beside the page's skip editor.
    const auto addErrorsAsNull = [this](TImportTabsPage* page, const char* name) {
        QCheckBox* box = NewErrorsAsNullBox(page, name);
        page->Options->insertWidget(page->Options->count() - 1, box);
        return box;
    };

    XlsxPage = new TImportTabsPage(this, "tsXlsxOptions",
                                   sheets(itXlsx, "Xlsx", false, kXlsxGridTag,
                                          &TImportEngine::XlsxSheetName,
                                          &TImportEngine::XlsxSkipLines,
                                          &TImportEngine::XlsxSelecting));
    tsXlsxOptions = XlsxPage;
    chXlsxErrorsAsNull = addErrorsAsNull(XlsxPage, "chXlsxErrorsAsNull");

    K docx{itDocx, "Docx", false, false, kDocxGridTag};
    docx.TableNumber = &TImportEngine::DocxTableNumber;
    docx.SkipLines = &TImportEngine::DocxSkipLines;
    docx.Selecting = &TImportEngine::DocxSelecting;
    DocxPage = new TImportTabsPage(this, "tsDocxOptions", docx);
    tsDocxOptions = DocxPage;

    ODSPage = new TImportTabsPage(this, "tsODSOptions",
                                  sheets(itODS, "ODS", true, kODSGridTag,
                                         &TImportEngine::ODSSheetName,
                                         &TImportEngine::ODSSkipLines,
                                         &TImportEngine::ODSSelecting));
    tsODSOptions = ODSPage;
    chODSErrorsAsNull = addErrorsAsNull(ODSPage, "chODSErrorsAsNull");

    ODTPage = new TImportTabsPage(this, "tsODTOptions",
                                  sheets(itODT, "ODT", true, kODTGridTag,
                                         &TImportEngine::ODTSheetName,
                                         &TImportEngine::ODTSkipLines,
                                         &TImportEngine::ODTSelecting));
    tsODTOptions = ODTPage;
}

// "Error values as NULL": the engine's ErrorValuesAsNull, the same on every page that has it.
QCheckBox* TfmCustomImport::NewErrorsAsNullBox(QWidget* page, const char* name)
{
    QCheckBox* box = importparts::NewErrorsAsNullBox(page, name);
    ShareErrorsAsNull(box);
    return box;
}

void TfmCustomImport::ShareErrorsAsNull(QCheckBox* box)
{
    connect(box, &QCheckBox::toggled, this, [this](bool on) {
        if (Loading)
            return;
        Engine()->ErrorValuesAsNull = on;
        // Setting the other boxes fires their toggled signals too. With Loading set those calls
        // return at once; otherwise each would start this loop again.
        Loading = true;
        for (QCheckBox* other :
             {XLSPage->chXLSErrorsAsNull, chXlsxErrorsAsNull, chODSErrorsAsNull})
            if (other)
                other->setChecked(on);
        Loading = false;
    });
}

// Returns null for types without a page of tabs, so callers have to test the result.
TImportTabsPage* TfmCustomImport::TabsPage(TImportType type) const
{
    switch (type) {
    case itHTML:
        return HTMLPage;
    case itXlsx:
        return XlsxPage;
    case itDocx:
        return DocxPage;
    case itODS:
        return ODSPage;
    case itODT:
        return ODTPage;
    case itXMLDoc:
        return XMLDocPage;
    default:
        return nullptr;
    }
}

void TfmCustomImport::LoadHTMLPreview()
{
    TImportEngine* engine = Engine();
    sorrel::THTMLFile* file = engine->HTMLFile();
    const QString fileName = engine->FileName;
    HTMLPage->ClearTabs();
    // The engine's own file object is used, and a file already loaded under the same name is not
    // read again, for example when the user comes back to this page.
    if (!file->Loaded() || file->FileName != fileName) {
        bool failed = false;
        if (!RunLoading([&](const std::atomic<bool>&) {
                try {
                    file->Clear();
                    file->FileName = fileName;
                    file->Load();
                } catch (const std::exception& error) {
                    NoteWrongFormat(error);
                    failed = true;
                }
            })) {
            // Emptied before leaving, so that a partly read file cannot pass the Loaded() test
            // above on the next visit.
            file->Clear();
            throw EAbort();
        }
        if (failed || !file->Loaded()) {
            file->Clear();
            WrongFormat = true;
            return;
        }
    }
    const int tables = int(file->Tables().size());
    {
        FSelecting = true;
        // Clearing and filling the box changes its index several times; ShowHTMLTable is to run
        // once, by the call below.
        const QSignalBlocker block(cbHTMLTable);
        cbHTMLTable->clear();
        for (int i = 1; i <= tables; ++i)
            cbHTMLTable->addItem(QString::number(i));
        const int number = engine->HTMLTableNumber;
        // Keeps the engine's table if the file has it: of 5 tables, number 3 selects index 2,
        // while 7 falls back to the first. With no tables the box stays at -1 and ShowHTMLTable
        // returns early.
        cbHTMLTable->setCurrentIndex(number >= 1 && number <= tables ? number - 1 : 0);
        FSelecting = false;
    }
    ShowHTMLTable();
}

void TfmCustomImport::ShowHTMLTable()
{
    TImportEngine* engine = Engine();
    sorrel::THTMLFile* file = engine->HTMLFile();
    // Comes before the index test, so a file without tables leaves no preview of the former one
    // behind.
    HTMLPage->ClearTabs();
    const int index = cbHTMLTable->currentIndex();
    if (index < 0 || index >= int(file->Tables().size()))
        return;
    engine->HTMLTableNumber = index + 1;
    // The shown rows, decoded as the import reads them.
    auto rows = std::make_shared<std::vector<QStringList>>();
    int cols = 0;
    for (const sorrel::THTMLRow& row : file->Tables()[size_t(index)].Rows) {
        if (int(rows->size()) >= TImportTabsPage::kTablePreviewRows)
            break;
        QStringList texts;
        for (const sorrel::THTMLCell& cell : row.Cells)
            texts << StripLeadingNoBreakSpaces(cell.Text);
        cols = std::max(cols, int(texts.size()));
        rows->push_back(texts);
    }
    HTMLPage->SetSource(rows);
    // Rows may differ in length: cols is the widest shown row, and value(col) gives empty text
    // where a row is shorter. The callback holds a bare pointer, so it is SetSource that keeps the
    // rows alive.
    HTMLPage->AddTab(
        Loc("sTableCaption", "Table %1").arg(index + 1), index + 1, int(rows->size()), cols,
        [store = rows.get()](int row, int col) { return (*store)[size_t(row)].value(col); });
    HTMLPage->TabsBuilt();
}

void TfmCustomImport::LoadXlsxPreview()
{
    TImportEngine* engine = Engine();
    // The sheet name of the former file must not survive a failed read; TabsBuilt sets it again
    // once there are tabs.
    engine->XlsxSheetName.clear();
    XlsxPage->ClearTabs();
    const QString fileName = engine->FileName;
    auto book = std::make_shared<sorrel::TXlsxWorkbook>();
    book->Formats = PreviewFormats(*engine->Formats());
    const bool read = ReadSource([&](const std::atomic<bool>& stop) {
        sorrel::TPackage package(fileName);
        book->ReadWorkbook(package);
        for (int i = 0; i < book->Sheets.Count() && !stop.load(); ++i) {
            sorrel::TXlsxWorkSheet& sheet = book->Sheets.Items(i);
            // There is no part to read for such a sheet. It still gets its tab, with empty cells,
            // so the tab numbers keep to the order of the sheets.
            if (sheet.PartName.isEmpty())
                continue;
            TTolvWideStringGrid& grid = sheet.Grid();
            // Rows come in order: the preview's last row ends the read.
            book->StreamSheet(package, sheet,
                              [&](int row, std::vector<sorrel::TXlsxCellValue>& cells) {
                                  if (stop.load() || row > kLimit)
                                      return false;
                                  // Rows and columns are 1-based here and 0-based in the grid: B3
                                  // arrives as column 2, row 3 and goes to SetCells(1, 2).
                                  for (const sorrel::TXlsxCellValue& cell : cells)
                                      if (cell.Col >= 1 && cell.Col <= kLimit)
                                          grid.SetCells(cell.Col - 1, row - 1, cell.Value);
                                  return true;
                              });
        }
    });
    // The tabs are built only after a successful read; a workbook without sheets is treated like
    // an unreadable file.
    if (!read || !ShowSheetTabs(XlsxPage, book))
        WrongFormat = true;
}

void TfmCustomImport::LoadODSPreview()
{
    TImportEngine* engine = Engine();
    engine->ODSSheetName.clear();
    ODSPage->ClearTabs();
    const QString fileName = engine->FileName;
    auto book = std::make_shared<sorrel::TODSWorkbook>();
    // Typed cells show the values the import reads.
    const TFormatSettings formats = PreviewFormats(*engine->Formats());
    // The first configured word for true is shown, or "True" if the list is empty; the same goes
    // for false below.
    const QString trueText = engine->Formats()->BooleanTrue.value(0, QStringLiteral("True"));
    const QString falseText = engine->Formats()->BooleanFalse.value(0, QStringLiteral("False"));
    const bool read = ReadSource([&](const std::atomic<bool>& stop) {
        sorrel::TPackage package(fileName);
        sorrel::TODSContentStream stream(package, book->NotExpandMergedValue);
        stream.Formats = formats;
        stream.TrueText = trueText;
        stream.FalseText = falseText;
        QString name;
        std::vector<sorrel::TODSCellValue> cells;
        int row = 0;
        while (!stop.load() && stream.NextSheet(name)) {
            sorrel::TODSSpreadSheet& sheet = book->Sheets.Add();
            sheet.Name = name;
            TTolvWideStringGrid& grid = sheet.Grid();
            // Unlike the XLSX reader this one counts rows and columns from 0, so the limit is
            // tested with "less than" and the cells go in unshifted.
            while (!stop.load() && stream.NextRow(row, cells) && row < kLimit)
                for (const sorrel::TODSCellValue& cell : cells)
                    if (cell.Col < kLimit)
                        grid.SetCells(cell.Col, row, cell.Value);
            // Past the shown rows only the extent is read, and Cancel heard.
            stream.CountRest(sheet.RowCount, sheet.ColCount, [&] { return !stop.load(); });
        }
    });
    if (!read || !ShowSheetTabs(ODSPage, book))
        WrongFormat = true;
}

// Both ways of failing give false: a read that ReadSource reports as failed and one that ends
// without the file being loaded. The stop flag is not used, so Load runs to its own end.
bool TfmCustomImport::ReadDocument(sorrel::TBaseDocumentFile& file)
{
    file.SetFileName(Engine()->FileName);
    return ReadSource([&](const std::atomic<bool>&) { file.Load(); }) && file.Loaded();
}

void TfmCustomImport::LoadODTPreview()
{
    TImportEngine* engine = Engine();
    engine->ODTSheetName.clear();
    ODTPage->ClearTabs();
    auto file = std::make_shared<sorrel::TODTFile>();
    const bool read = ReadDocument(*file);
    sorrel::TODTSpreadSheetList& tables = file->Workbook().Sheets;
    if (!read || tables.Count() == 0) {
        WrongFormat = true;
        return;
    }
    // The grids belong to the file's workbook, so the page has to hold the whole file, not just
    // its list of tables.
    ODTPage->SetSource(file);
    for (int i = 0; i < tables.Count(); ++i) {
        const TTolvWideStringGrid* grid = &tables.Items(i).Grid();
        ODTPage->AddTab(tables.Items(i).Name, i + 1, kLimit, kLimit,
                        [grid](int row, int col) { return grid->Cells(col, row); });
    }
    ODTPage->TabsBuilt();
}

void TfmCustomImport::LoadDocxPreview()
{
    TImportEngine* engine = Engine();
    // 0 stands for no table, since the numbers start at 1; it remains if the read fails, and
    // TabsBuilt replaces it otherwise.
    engine->DocxTableNumber = 0;
    DocxPage->ClearTabs();
    auto file = std::make_shared<sorrel::TDocxFile>();
    if (!ReadDocument(*file) || file->Tables().empty()) {
        WrongFormat = true;
        return;
    }
    DocxPage->SetSource(file);
    const std::vector<sorrel::TDocxTable>& tables = file->Tables();
    for (size_t t = 0; t < tables.size(); ++t) {
        // The pointer stays good because the page holds the file and its table list is not changed
        // after loading.
        const sorrel::TDocxTable* table = &tables[t];
        const int rows = std::min(int(table->Rows.size()), TImportTabsPage::kTablePreviewRows);
        int cols = 0;
        // Only the shown rows count towards the width. Rows of 2, 4 and 3 cells give 4 columns,
        // and the callback returns empty text for the cells the shorter rows lack.
        for (int r = 0; r < rows; ++r)
            cols = std::max(cols, int(table->Rows[size_t(r)].Cols.size()));
        DocxPage->AddTab(Loc("sTableCaption", "Table %1").arg(t + 1), int(t) + 1, rows, cols,
                         [table](int row, int col) {
                             const auto& cells = table->Rows[size_t(row)].Cols;
                             return col < int(cells.size()) ? cells[size_t(col)].Text : QString();
                         });
    }
    DocxPage->TabsBuilt();
}

} // namespace harlock
