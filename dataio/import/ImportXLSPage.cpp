/*
 * Shows the sheets of a workbook as grids beside the destination fields and lets the user map a
 * field to cell ranges by dialog, by auto fill or by clicking. FMaps holds one map per field, at
 * the index of the field's node, and the range list mirrors the map of the focused field. Clicks
 * with Shift or Ctrl gather ranges in FPending instead, which Enter copies into that map and Esc
 * or a plain click drops. Colours are worked out from this state while painting, so a change of
 * state has to end in Repaint.
 */
#include "dataio/import/ImportXLSPage.h"

#include "dataio/import/CustomImportParts.h"
#include "dataio/import/ImportEngine.h"
#include "dataio/import/ImportXLSRangeEditF.h"
#include "foundation/datetime/DateTimeFraction.h"
#include "foundation/locale/LanguageSource.h"
#include "foundation/util/Exception.h"
#include "importkit/xls/XlsFile.h"
#include "importkit/xls/XlsMaps.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/Controls.h"
#include "widgets/treelist/TreeList.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace harlock {

using namespace sorrel;
using namespace importparts;

namespace {

// The modifiers of the last mouse press on a grid, kept until its pressed signal.
const char* const kPressModifiers = "pressModifiers";

// A data-driven column or row range, or a fixed part of one, of a sheet by name.
std::unique_ptr<TMapRange> NewRange(TMapRow* row, int startCol, int startRow, int finishCol,
                                    int finishRow, TMapDirection direction,
                                    const QString& sheetName, int sheetNumber = 0)
{
    auto range = std::make_unique<TMapRange>(row);
    range->Set(startCol, startRow, finishCol, finishRow, direction, mskName, sheetNumber,
               sheetName);
    return range;
}

// The whole column (byCols) or row of the 1-based number, both ends following the data.
std::unique_ptr<TMapRange> NewLineRange(TMapRow* row, bool byCols, int line, const QString& sheet)
{
    // The 0 on the other axis marks the open ends: column 3 becomes (3, 0, 3, 0) and row 5 becomes
    // (0, 5, 0, 5).
    return byCols ? NewRange(row, line, 0, line, 0, mdForward, sheet)
                  : NewRange(row, 0, line, 0, line, mdForward, sheet);
}

// A range is built for the row that will own it, so handing one from the pending cells to a field
// takes a new object rather than a move.
std::unique_ptr<TMapRange> CopyRange(TMapRow* row, const TMapRange& from)
{
    auto range = std::make_unique<TMapRange>(row);
    range->Assign(from);
    return range;
}

// The 1-based numbers of the sheet's columns (byCols) or rows that hold cells, in order.
QList<int> UsedLines(const TxlsWorkSheet& sheet, bool byCols)
{
    QList<int> lines;
    const int count = byCols ? sheet.ColCount() : sheet.RowCount();
    // The sheet counts from 0 and the ranges from 1, hence i + 1. Cells in columns A and C alone
    // give 1 and 3, so empty columns between the data are passed over.
    for (int i = 0; i < count; ++i)
        if ((byCols ? sheet.Cols(i).Count() : sheet.Rows(i).Count()) > 0)
            lines << i + 1;
    return lines;
}

// The grids' colours: captions on the button face, the cell colours the page gives.
class TXLSCellDelegate : public QStyledItemDelegate {
public:
    TXLSCellDelegate(QObject* parent, std::function<QColor(int row, int col)> color)
        : QStyledItemDelegate(parent), FColor(std::move(color))
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        // The selected and focused looks would paint over the page's own colours, which are what
        // shows the mapped cells here.
        o.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        o.palette.setColor(QPalette::Text, o.palette.color(QPalette::WindowText));
        // Row 0 and column 0 are ordinary cells of the model that carry the column letters and row
        // numbers, so they get their caption look here and never reach FColor.
        if (index.row() == 0 || index.column() == 0) {
            o.backgroundBrush = o.palette.color(QPalette::Button);
        } else {
            const QColor color = FColor(index.row(), index.column());
            o.backgroundBrush = color.isValid() ? color : o.palette.color(QPalette::Base);
        }
        const QWidget* widget = o.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &o, painter, widget);
    }

private:
    std::function<QColor(int, int)> FColor;
};

// Keys, presses and focus changes of the preview grids and the range list.
class TXLSPageFilter : public QObject {
public:
    explicit TXLSPageFilter(TImportXLSPage* page) : QObject(page), FPage(page) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // The press arrives at the viewport, whose parent is the grid. The filter sees it
            // before the view does, so the modifiers are stored by the time the view emits
            // pressed, a signal that carries only the index.
            if (auto* grid = qobject_cast<QTableView*>(watched->parent()))
                grid->setProperty(kPressModifiers,
                                  int(static_cast<QMouseEvent*>(event)->modifiers()));
            break;
        case QEvent::KeyPress: {
            if (!qobject_cast<QTableView*>(watched))
                break;
            auto* key = static_cast<QKeyEvent*>(event);
            // The Enter key of the numeric pad comes with KeypadModifier set, so that bit is
            // masked out before the test for no modifiers.
            const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
            if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
                FPage->TakePending();
                return true;
            }
            // Esc is consumed only while cells are pending; otherwise it goes on to the grid and
            // whatever handles it after that.
            if (key->key() == Qt::Key_Escape && FPage->MultiSelect()) {
                FPage->CancelPending();
                return true;
            }
            break;
        }
        case QEvent::FocusOut:
            if (qobject_cast<QTableView*>(watched)) {
                // Leaving the grid drops the pending cells, except when a popup such as a context
                // menu takes the focus, since the user then comes back to the same grid.
                if (FPage->MultiSelect() &&
                    static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
                    FPage->CancelPending();
            } else if (watched == FPage->tlXLSRanges) {
                // CellColor looks at whether the range list has the focus: with it, just the
                // focused range is coloured, without it all ranges of the field. The grids
                // therefore need a repaint on both focus changes.
                FPage->Repaint();
            }
            break;
        case QEvent::FocusIn:
            if (watched == FPage->tlXLSRanges)
                FPage->Repaint();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TImportXLSPage* FPage;
};

} // namespace

// ---------------------------------------------------------------------------------------
// Cells and the sheet model

QString XLSCellText(const TbiffCell& cell, const TImportFormats& formats)
{
    switch (cell.ValueKind()) {
    case xvkText:
    case xvkBoolean:
        return cell.GetAsString();
    case xvkNumber:
        return FloatToText(cell.GetAsFloat(), formats.DecimalSeparator);
    case xvkDateTime: {
        const TFormatSettings settings = ShortPreviewFormats(formats);
        const TDateTime value = cell.GetAsDateTime();
        auto format = [&](const QString& f) {
            return FormatDateTimeWithFraction(f, 0, false, value, settings);
        };
        // A value of 0 has no date part worth showing, so it is written as a time alone, just like
        // a cell that holds only a time. A cell that is only a date gets the date format, and the
        // rest get date, blank and time.
        if (cell.GetAsFloat() == 0 || cell.IsTimeOnly())
            return format(formats.ShortTimeFormat);
        if (cell.IsDateOnly())
            return format(formats.ShortDateFormat);
        return format(formats.ShortDateFormat) + QLatin1Char(' ') + format(formats.ShortTimeFormat);
    }
    case xvkOther:
        break;
    }
    // Of the remaining kinds only a formula has a text to show; the others come out empty.
    return cell.IsFormula() ? cell.GetAsString() : QString();
}

TXLSSheetModel::TXLSSheetModel(const TxlsWorkSheet* sheet,
                               std::function<const TImportFormats*()> formats, QObject* parent)
    : QAbstractTableModel(parent), FSheet(sheet), FFormats(std::move(formats))
{
    if (FSheet) {
        // The inner + 1 turns the highest 0-based row that is shown into a count, and the outer +
        // 1 adds the caption row. A sheet of 500 rows thus gets 501, provided that lies between
        // the two limits. Small sheets are filled up to kMinRows and kMinCols.
        FRows = std::max(kMinRows, std::min(FSheet->RowCount(), kMaxShownRow + 1) + 1);
        FCols = std::max(kMinCols, FSheet->ColCount() + 1);
    }
}

int TXLSSheetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FRows;
}

int TXLSSheetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FCols;
}

QVariant TXLSSheetModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    const int row = index.row(), col = index.column();
    if (row == 0)
        return col == 0 ? QString() : ColumnToLetters(col);
    if (col == 0)
        return QString::number(row);
    // The grid can be larger than the sheet because of the minimum sizes, so cells past the data
    // are answered as empty before the sheet is asked. Grid row 1 is row 0 of the sheet, as the
    // caption takes grid row 0.
    if (!FSheet || row - 1 > kMaxShownRow || row > FSheet->RowCount() || col > FSheet->ColCount())
        return {};
    const TbiffCell* cell = FSheet->GetCell(row - 1, col - 1);
    // The formats are fetched anew for each cell instead of being kept, so a repaint shows a
    // changed separator or date format. While there are none, as with no engine bound, the cells
    // stay blank.
    const TImportFormats* formats = FFormats ? FFormats() : nullptr;
    if (!cell || !formats)
        return {};
    return XLSCellText(*cell, *formats);
}

// ---------------------------------------------------------------------------------------
// The page

QColor TImportXLSPage::HighlightColor()
{
    return kMoneyGreen;
}

QColor TImportXLSPage::PendingColor()
{
    return QColor(200, 230, 255);
}

TImportXLSPage::TImportXLSPage(QWidget* parent)
    : QWidget(parent), FPending(std::make_unique<TMapRow>())
{
    setObjectName(QStringLiteral("tsXLSOptions"));
    auto* filter = new TXLSPageFilter(this);
    FFilter = filter;
    auto* layout = new QHBoxLayout(this);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    layout->addWidget(splitter);

    auto* left = new QSplitter(Qt::Vertical, splitter);
    left->setObjectName(QStringLiteral("spXLSLeft"));
    left->setMinimumWidth(180);
    tlXLSFields = NewFieldList(left, "tlXLSFields", {Loc("sFields", "Fields")});
    tlXLSFields->setItemDelegate(
        new TMappedFieldDelegate(tlXLSFields, [this](const QModelIndex& index) {
            // The delegate's row is also the index into FMaps. Without a ShowsMapped callback the
            // mapped fields are marked as well.
            const TMapRow* map = FieldMap(index.row());
            return (!ShowsMapped || ShowsMapped()) && map && map->Count() > 0;
        }));
    auto* rangesBox = new QWidget(left);
    auto* rangesLayout = new QVBoxLayout(rangesBox);
    rangesLayout->setContentsMargins(0, 0, 0, 0);
    tlXLSRanges = NewFieldList(rangesBox, "tlXLSRanges", {Loc("sRanges", "Ranges")});
    tlXLSRanges->SetMultiSelect(true);
    rangesLayout->addWidget(tlXLSRanges, 1);
    // Takes the member pointer by reference and creates the action right into it. Actions start
    // disabled, and UpdateActions enables them once a field or range is there to act on.
    auto newAction = [this](QAction*& action, const char* name, const QString& caption,
                            const QString& shortCaption) {
        action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        action->setIconText(shortCaption);
        action->setToolTip(caption);
        action->setEnabled(false);
    };
    newAction(aAddRange, "aAddRange", Loc("sAddRange", "Add Range"), Loc("sAdd", "Add"));
    newAction(aEditRange, "aEditRange", Loc("sEditRange", "Edit Range"), Loc("sEdit", "Edit"));
    newAction(aDeleteRange, "aDeleteRange", Loc("sDeleteRange", "Delete Range"),
              Loc("sDelete", "Delete"));
    newAction(aMoveRangeUp, "aMoveRangeUp", Loc("sMoveRangeUp", "Move Range Up"),
              Loc("sUpShort", "Up"));
    newAction(aMoveRangeDown, "aMoveRangeDown", Loc("sMoveRangeDown", "Move Range Down"),
              Loc("sDownShort", "Down"));
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    // The context menu and the buttons below share the same actions, so enabling one in
    // UpdateActions serves both.
    tlXLSRanges->setContextMenuPolicy(Qt::ActionsContextMenu);
    tlXLSRanges->addActions(
        {aAddRange, aEditRange, aDeleteRange, separator, aMoveRangeUp, aMoveRangeDown});
    auto* rangeButtons = new QHBoxLayout;
    for (QAction* action : {aAddRange, aEditRange, aDeleteRange, aMoveRangeUp, aMoveRangeDown}) {
        auto* button = new QToolButton(rangesBox);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        rangeButtons->addWidget(button);
    }
    rangeButtons->addStretch();
    rangesLayout->addLayout(rangeButtons);

    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    buXLSAutoFillCols =
        Named(right, "buXLSAutoFillCols", new QPushButton(Loc("sAutoFillCols", "Auto Fill Cols")));
    buXLSAutoFillRows =
        Named(right, "buXLSAutoFillRows", new QPushButton(Loc("sAutoFillRows", "Auto Fill Rows")));
    buXLSClearRanges =
        Named(right, "buXLSClearRanges", new QPushButton(Loc("sClearRanges", "Clear Ranges")));
    buXLSClearAll = Named(right, "buXLSClearAll", new QPushButton(Loc("sClearAll", "Clear All")));
    auto* buttons = new QGridLayout;
    buttons->addWidget(buXLSAutoFillCols, 0, 0);
    buttons->addWidget(buXLSAutoFillRows, 1, 0);
    buttons->addWidget(buXLSClearRanges, 0, 1);
    buttons->addWidget(buXLSClearAll, 1, 1);
    top->addLayout(buttons);
    auto* skip = Named(right, "gbXLSSkip", new QGroupBox(Loc("sSkipGroup", " Skip ")));
    auto* skipLayout = new QGridLayout(skip);
    edXLSSkipCols = NewSpin(skip, "edXLSSkipCols");
    edXLSSkipRows = NewSpin(skip, "edXLSSkipRows");
    auto* colsLabel = new QLabel(Loc("sSkipCols", "Col(s)"), skip);
    colsLabel->setBuddy(edXLSSkipCols);
    auto* rowsLabel = new QLabel(Loc("sSkipRowsShort", "Row(s)"), skip);
    rowsLabel->setBuddy(edXLSSkipRows);
    skipLayout->addWidget(colsLabel, 0, 0);
    skipLayout->addWidget(edXLSSkipCols, 0, 1);
    skipLayout->addWidget(rowsLabel, 1, 0);
    skipLayout->addWidget(edXLSSkipRows, 1, 1);
    top->addWidget(skip);
    chXLSErrorsAsNull = NewErrorsAsNullBox(right, "chXLSErrorsAsNull");
    top->addWidget(chXLSErrorsAsNull);
    top->addStretch();
    rightLayout->addLayout(top);
    pcXLSFile = Named(right, "pcXLSFile", new QTabWidget);
    pcXLSFile->setTabPosition(QTabWidget::South);
    rightLayout->addWidget(pcXLSFile, 1);
    splitter->setStretchFactor(1, 3);
    splitter->setSizes({230, 600});

    tlXLSFields->OnFocusedNodeChanged = [this](TcxTreeList*, TcxTreeListNode*, TcxTreeListNode*) {
        ShowRanges();
        Repaint();
    };
    // While the code itself fills or reorders the list, focus moves through half-built states;
    // FFillingRanges keeps those from switching sheets.
    tlXLSRanges->OnFocusedNodeChanged = [this](TcxTreeList*, TcxTreeListNode*, TcxTreeListNode*) {
        if (!FFillingRanges)
            RangeFocused();
    };
    tlXLSRanges->OnSelectionChanged = [this](TcxTreeList*) { UpdateActions(); };
    tlXLSRanges->installEventFilter(filter);
    // The enabled state is brought up to date first, so that a double click obeys the same
    // conditions as the Edit button.
    connect(tlXLSRanges, &QTreeWidget::itemDoubleClicked, this, [this] {
        UpdateActions();
        if (aEditRange->isEnabled())
            EditRange();
    });
    connect(aAddRange, &QAction::triggered, this, &TImportXLSPage::AddRange);
    connect(aEditRange, &QAction::triggered, this, &TImportXLSPage::EditRange);
    connect(aDeleteRange, &QAction::triggered, this, &TImportXLSPage::DeleteRange);
    connect(aMoveRangeUp, &QAction::triggered, this, [this] { MoveRange(true); });
    connect(aMoveRangeDown, &QAction::triggered, this, [this] { MoveRange(false); });
    // Wraps a method so that its Exception ends in a message box. AutoFill throws when there is no
    // sheet to read, and an exception must not travel through Qt's signal delivery.
    auto guarded = [this](void (TImportXLSPage::*run)()) {
        return [this, run] {
            try {
                (this->*run)();
            } catch (const Exception& error) {
                ErrorMessage(error.Message());
            }
        };
    };
    connect(buXLSAutoFillCols, &QPushButton::clicked, this, guarded(&TImportXLSPage::AutoFillCols));
    connect(buXLSAutoFillRows, &QPushButton::clicked, this, guarded(&TImportXLSPage::AutoFillRows));
    connect(buXLSClearRanges, &QPushButton::clicked, this, &TImportXLSPage::ClearRanges);
    connect(buXLSClearAll, &QPushButton::clicked, this, &TImportXLSPage::ClearAll);
    connect(edXLSSkipCols, &QSpinBox::valueChanged, this, [this](int value) {
        if (!Live())
            return;
        // The engine has to be written before the repaint, because CellColor gets the skip counts
        // from the bound engine through SkipCols and SkipRows.
        Bound()->XLSSkipCols = value;
        Repaint();
    });
    connect(edXLSSkipRows, &QSpinBox::valueChanged, this, [this](int value) {
        if (!Live())
            return;
        Bound()->XLSSkipRows = value;
        Repaint();
    });
    connect(chXLSErrorsAsNull, &QCheckBox::toggled, this, [this](bool on) {
        if (Live())
            Bound()->ErrorValuesAsNull = on;
    });
    // ActivateSheet switches tabs with FActivatingSheet set, and its callers repaint by themselves
    // afterwards.
    connect(pcXLSFile, &QTabWidget::currentChanged, this, [this] {
        if (!FActivatingSheet)
            Repaint();
    });
}

TImportXLSPage::~TImportXLSPage()
{
    // Nothing of the page answers events while its controls go.
    delete FFilter;
    FFilter = nullptr;
    // The child controls are destroyed by the base class, after FMaps and the other members are
    // gone. A callback still set could then run on members that no longer exist.
    tlXLSFields->OnFocusedNodeChanged = nullptr;
    tlXLSRanges->OnFocusedNodeChanged = nullptr;
    tlXLSRanges->OnSelectionChanged = nullptr;
    ClearSheets();
}

void TImportXLSPage::LoadFrom(const TImportEngine& engine)
{
    // Setting the editors fires their change handlers too, which write to the engine only while
    // the page is Live.
    edXLSSkipCols->setValue(engine.XLSSkipCols);
    edXLSSkipRows->setValue(engine.XLSSkipRows);
    chXLSErrorsAsNull->setChecked(engine.ErrorValuesAsNull);
}

void TImportXLSPage::StoreInto(TImportEngine& engine) const
{
    engine.XLSSkipCols = edXLSSkipCols->value();
    engine.XLSSkipRows = edXLSSkipRows->value();
    engine.ErrorValuesAsNull = chXLSErrorsAsNull->isChecked();
}

int TImportXLSPage::SkipCols() const
{
    // The bound engine has the say; the editor's value counts only while no engine is bound.
    return Bound() ? Bound()->XLSSkipCols : edXLSSkipCols->value();
}

int TImportXLSPage::SkipRows() const
{
    return Bound() ? Bound()->XLSSkipRows : edXLSSkipRows->value();
}

// ---------------------------------------------------------------------------------------
// Sheets

void TImportXLSPage::ClearSheets()
{
    {
        // Removing tabs changes the current one, and the handler for that would repaint grids that
        // are just being taken down.
        const QSignalBlocker block(pcXLSFile);
        while (pcXLSFile->count() > 0) {
            QWidget* page = pcXLSFile->widget(0);
            // removeTab leaves the page widget alive, so it is deleted by hand, along with its
            // grid and model.
            pcXLSFile->removeTab(0);
            delete page;
        }
    }
    // The models hold plain pointers to sheets inside the file, so the file may go only after the
    // tabs. The pending ranges name sheets of this file and go with it.
    FFile.reset();
    FPending->Clear();
    FMultiSelect = false;
}

void TImportXLSPage::ShowWorkbook(std::unique_ptr<TxlsFile> file)
{
    // Takes ownership of the workbook. The old tabs and their file go first, and a null file
    // simply leaves the page without sheets.
    ClearSheets();
    FFile = std::move(file);
    if (!FFile)
        return;
    const TxlsWorkbook& book = FFile->Workbook();
    // The first tab added becomes the current one, which would otherwise set off a repaint while
    // the tabs are still being built.
    const QSignalBlocker block(pcXLSFile);
    for (int i = 0; i < book.WorkSheetCount(); ++i) {
        const TxlsWorkSheet* sheet = book.WorkSheets(i);
        auto* page = new QWidget;
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        auto* model = new TXLSSheetModel(sheet, [this]() -> const TImportFormats* {
            return Bound() ? Bound()->Formats() : nullptr;
        });
        QTableView* grid = NewPreviewGrid(page, "grXLS", model);
        // A view does not own its model, so the grid is made the parent and the model is deleted
        // with it.
        model->setParent(grid);
        grid->setProperty("Tag", kGridTag);
        grid->horizontalHeader()->setMinimumSectionSize(1);
        grid->verticalHeader()->setMinimumSectionSize(1);
        grid->verticalHeader()->setDefaultSectionSize(16);
        grid->horizontalHeader()->setDefaultSectionSize(64);
        grid->setColumnWidth(0, 24);
        grid->setSelectionBehavior(QAbstractItemView::SelectItems);
        // The index is captured by value and stays right because tabs are added in sheet order,
        // and ClearSheets removes them all together.
        grid->setItemDelegate(new TXLSCellDelegate(
            grid, [this, i](int row, int col) { return CellColor(i, row, col); }));
        grid->installEventFilter(FFilter);
        grid->viewport()->installEventFilter(FFilter);
        connect(grid, &QAbstractItemView::pressed, this, [this, grid](const QModelIndex& index) {
            // The modifiers are those the event filter put on the grid at the press; a grid
            // without the property yields 0, a plain click.
            const auto modifiers = Qt::KeyboardModifiers(grid->property(kPressModifiers).toInt());
            GridPressed(grid, index, modifiers);
        });
        pageLayout->addWidget(grid);
        pcXLSFile->addTab(page, sheet->Name());
    }
    if (pcXLSFile->count() > 0)
        pcXLSFile->setCurrentIndex(0);
}

QTableView* TImportXLSPage::Grid(int sheetIndex) const
{
    if (sheetIndex < 0 || sheetIndex >= pcXLSFile->count())
        return nullptr;
    QWidget* page = pcXLSFile->widget(sheetIndex);
    // The tag picks out the preview grid in case the page holds other table views.
    for (auto* grid : page->findChildren<QTableView*>())
        if (grid->property("Tag").toInt() == kGridTag)
            return grid;
    return nullptr;
}

QTableView* TImportXLSPage::ActiveGrid() const
{
    return Grid(pcXLSFile->currentIndex());
}

QStringList TImportXLSPage::SheetNames() const
{
    return TabCaptions(pcXLSFile);
}

QString TImportXLSPage::ActiveSheetName() const
{
    const int index = pcXLSFile->currentIndex();
    return index < 0 ? QString() : pcXLSFile->tabText(index);
}

int TImportXLSPage::ActiveSheetNumber() const
{
    // Counted from 1 as in TMapRange::SheetNumber; with no tab the current index is -1 and the
    // result 0.
    return pcXLSFile->currentIndex() + 1;
}

void TImportXLSPage::ActivateSheet(const TMapRange& range)
{
    int index = -1;
    // A number within 1 to the tab count wins over the name. Ranges made by clicks or auto fill
    // carry the number 0 and so are found by name, whatever its case. If neither matches, the
    // current tab stays.
    if (range.SheetNumber > 0 && range.SheetNumber <= pcXLSFile->count())
        index = range.SheetNumber - 1;
    else
        for (int i = 0; i < pcXLSFile->count(); ++i)
            if (pcXLSFile->tabText(i).compare(range.SheetName, Qt::CaseInsensitive) == 0) {
                index = i;
                break;
            }
    if (index < 0)
        return;
    FActivatingSheet = true;
    pcXLSFile->setCurrentIndex(index);
    FActivatingSheet = false;
}

void TImportXLSPage::Repaint()
{
    // Grid returns null past the last tab, which ends the loop.
    for (int i = 0; QTableView* grid = Grid(i); ++i)
        grid->viewport()->update();
}

// ---------------------------------------------------------------------------------------
// Fields, ranges and the map

void TImportXLSPage::FillFields(const QStringList& fields)
{
    // The maps are renewed before the list, since a focus change while the list fills calls
    // ShowRanges, which looks up FMaps by node index. One map per name in the same order keeps the
    // two in step.
    FMaps.clear();
    for (qsizetype i = 0; i < fields.size(); ++i)
        FMaps.push_back(std::make_unique<TMapRow>());
    FillFieldList(tlXLSFields, fields);
    ShowRanges();
}

TMapRow* TImportXLSPage::FieldMap(int index) const
{
    return index >= 0 && size_t(index) < FMaps.size() ? FMaps[size_t(index)].get() : nullptr;
}

TMapRow* TImportXLSPage::FocusedMap() const
{
    const TcxTreeListNode* field = tlXLSFields->FocusedNode();
    return field ? FieldMap(field->Index()) : nullptr;
}

bool TImportXLSPage::FieldMapped(const TcxTreeListNode* node) const
{
    const TMapRow* ranges = FieldMap(node->Index());
    return ranges && ranges->Count() > 0;
}

bool TImportXLSPage::HasMappedField() const
{
    return AnyFieldMapped(tlXLSFields,
                          [this](const TcxTreeListNode* node) { return FieldMapped(node); });
}

void TImportXLSPage::BuildMap(QStringList& map) const
{
    for (int i = 0; i < tlXLSFields->Count(); ++i) {
        const TMapRow* ranges = FieldMap(i);
        const QString text = ranges ? ranges->AsString() : QString();
        // Fields without ranges write no line, so the map names mapped fields only.
        if (!text.isEmpty())
            map << tlXLSFields->Items(i)->Texts(0) + QLatin1Char('=') + text;
    }
}

bool TImportXLSPage::ApplyMapLine(const QString& name, const QString& value)
{
    // False means just that no field has the name. A value that cannot be parsed is reported and
    // leaves the field without ranges, yet the line still counts as applied.
    TcxTreeListNode* node = FindField(tlXLSFields, name);
    if (!node)
        return false;
    if (TMapRow* ranges = FieldMap(node->Index())) {
        try {
            ranges->SetAsString(value);
        } catch (const Exception& error) {
            // Parsing may have failed halfway, so ranges taken over before the error are dropped
            // too.
            ranges->Clear();
            ErrorMessage(error.Message());
        }
    }
    return true;
}

void TImportXLSPage::MapApplied()
{
    ShowRanges();
}

void TImportXLSPage::AddRangeRow(const TMapRange& range, bool focus)
{
    // Adds the row to the list only, not to the map. Callers set FFillingRanges around it, so that
    // focusing the new row does not run RangeFocused in the middle of their change.
    TcxTreeListNode* node = tlXLSRanges->Add();
    node->SetTexts(0, range.AsString());
    if (focus) {
        tlXLSRanges->ClearSelection();
        tlXLSRanges->SetFocusedNode(node);
        node->SetSelected(true);
    }
}

void TImportXLSPage::ShowRanges()
{
    // Rebuilds the list from the map of the focused field, so list row i stands for range i of the
    // map. The other methods depend on that match when they turn a node's index into a range.
    FFillingRanges = true;
    tlXLSRanges->BeginUpdate();
    tlXLSRanges->Clear();
    if (const TMapRow* map = FocusedMap())
        for (int i = 0; i < map->Count(); ++i)
            AddRangeRow(*map->Items(i), false);
    tlXLSRanges->EndUpdate();
    FFillingRanges = false;
    // The mapped look of a field depends on its range count, which may just have changed, so the
    // field list is redrawn as well.
    tlXLSFields->viewport()->update();
    UpdateActions();
    Repaint();
}

void TImportXLSPage::RangeFocused()
{
    TcxTreeListNode* node = tlXLSRanges->FocusedNode();
    TMapRow* map = FocusedMap();
    // With no field focused, or a row beyond the map, the sheet stays as it is and just the
    // actions and colours are renewed.
    if (map && node && node->Index() < map->Count())
        ActivateSheet(*map->Items(node->Index()));
    UpdateActions();
    Repaint();
}

void TImportXLSPage::UpdateActions()
{
    // Without a Shown callback the page counts as shown. Deleting goes by the selection, as
    // several ranges may be marked, while editing and moving go by the focused range; moving also
    // stops at the first and last row.
    const bool shown = !Shown || Shown();
    TcxTreeListNode* field = tlXLSFields->FocusedNode();
    TcxTreeListNode* range = tlXLSRanges->FocusedNode();
    const int index = range ? range->Index() : -1;
    aAddRange->setEnabled(shown && field);
    aEditRange->setEnabled(shown && range);
    aDeleteRange->setEnabled(shown && tlXLSRanges->SelectionCount() > 0);
    aMoveRangeUp->setEnabled(shown && range && index > 0);
    aMoveRangeDown->setEnabled(shown && range && index < tlXLSRanges->Count() - 1);
}

bool TImportXLSPage::EditRangeOf(TMapRange& range)
{
    // A hook, when set, answers in place of the dialog, with the same range and sheet names.
    if (EditRangeHook)
        return EditRangeHook(range, SheetNames());
    return EditXLSRange(range, SheetNames(), window());
}

void TImportXLSPage::AddRange()
{
    TMapRow* map = FocusedMap();
    if (!map)
        return;
    // The dialog starts with the whole first column of the active sheet. The range joins the map
    // only when the edit is accepted; otherwise it is dropped with the pointer.
    std::unique_ptr<TMapRange> range =
        NewRange(map, 1, 0, 1, 0, mdForward, ActiveSheetName(), ActiveSheetNumber());
    if (!EditRangeOf(*range))
        return;
    // The move below empties the unique_ptr, so a plain pointer is kept to the range that the map
    // then owns.
    const TMapRange* added = range.get();
    map->Add(std::move(range));
    FFillingRanges = true;
    AddRangeRow(*added, true);
    FFillingRanges = false;
    ActivateSheet(*added);
    tlXLSRanges->setFocus();
    emit RangesEdited();
    UpdateActions();
    Repaint();
}

void TImportXLSPage::EditRange()
{
    TcxTreeListNode* node = tlXLSRanges->FocusedNode();
    TMapRow* map = FocusedMap();
    if (!map || !node || node->Index() >= map->Count())
        return;
    TMapRange* range = map->Items(node->Index());
    // The range in the map is edited in place, so an accepted edit only needs the new text in the
    // list. The sheet switch and the signal follow whether or not the edit was accepted.
    if (EditRangeOf(*range))
        node->SetTexts(0, range->AsString());
    ActivateSheet(*range);
    emit RangesEdited();
    Repaint();
}

void TImportXLSPage::DeleteRange()
{
    TMapRow* map = FocusedMap();
    if (!map)
        return;
    // The indices are gathered before anything is deleted, because deleting nodes changes the
    // selection being read.
    QList<int> rows;
    for (TcxTreeListNode* node : tlXLSRanges->Selections())
        rows << node->Index();
    std::sort(rows.begin(), rows.end());
    FFillingRanges = true;
    // Going from the highest index down leaves the lower ones valid. With rows 1 and 3 selected, 3
    // goes first and then 1; the other way round, the old row 3 would have become row 2.
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        const int row = rows[i];
        if (row < map->Count())
            map->Delete(row);
        if (row < tlXLSRanges->Count())
            delete tlXLSRanges->Items(row);
    }
    FFillingRanges = false;
    if (map->Count() > 0)
        ActivateSheet(*map->Items(0));
    emit RangesEdited();
    tlXLSRanges->setFocus();
    UpdateActions();
    Repaint();
}

void TImportXLSPage::MoveRange(bool up)
{
    TcxTreeListNode* node = tlXLSRanges->FocusedNode();
    TMapRow* map = FocusedMap();
    if (!map || !node)
        return;
    const int from = node->Index();
    const int to = up ? from - 1 : from + 1;
    // Both ends must lie in the map: the first range cannot go up, nor the last one down.
    if (from >= map->Count() || to < 0 || to >= map->Count())
        return;
    map->Exchange(from, to);
    FFillingRanges = true;
    // The nodes stay in place and only swap their texts, after the exchange in the map, so list
    // and map still agree by index. Focus and selection then follow the moved range to its new
    // row.
    tlXLSRanges->Items(from)->SetTexts(0, map->Items(from)->AsString());
    tlXLSRanges->Items(to)->SetTexts(0, map->Items(to)->AsString());
    tlXLSRanges->ClearSelection();
    tlXLSRanges->SetFocusedNode(tlXLSRanges->Items(to));
    tlXLSRanges->Items(to)->SetSelected(true);
    FFillingRanges = false;
    emit RangesEdited();
    tlXLSRanges->setFocus();
    UpdateActions();
    Repaint();
}

void TImportXLSPage::ClearRanges()
{
    if (TMapRow* map = FocusedMap())
        map->Clear();
    ShowRanges();
}

void TImportXLSPage::ClearAll()
{
    for (auto& map : FMaps)
        map->Clear();
    // Focus goes back to the first field; ShowRanges is still called below, since no focus change
    // comes when that field already had it.
    if (tlXLSFields->Count() > 0)
        tlXLSFields->SetFocusedNode(tlXLSFields->Items(0));
    ShowRanges();
}

void TImportXLSPage::AutoFillCols()
{
    AutoFill(true);
}

void TImportXLSPage::AutoFillRows()
{
    AutoFill(false);
}

void TImportXLSPage::AutoFill(bool byCols)
{
    QTableView* grid = ActiveGrid();
    auto* model = grid ? qobject_cast<TXLSSheetModel*>(grid->model()) : nullptr;
    if (!model || !model->Sheet())
        throw Exception(Loc("sWrongImportFileFormat", "Wrong file format"));
    // Pairs field i with the i-th line that holds cells. With data in columns A and C and three
    // fields, the first gets column 1, the second column 3, and the third ends up without a range.
    const QList<int> lines = UsedLines(*model->Sheet(), byCols);
    const QString sheet = model->Sheet()->Name();
    for (int i = 0; i < int(FMaps.size()); ++i) {
        TMapRow& map = *FMaps[size_t(i)];
        // Earlier ranges go even when no line is left for the field, so the result does not depend
        // on what was mapped before.
        map.Clear();
        if (i < lines.size())
            map.Add(NewLineRange(&map, byCols, lines[i], sheet));
    }
    if (tlXLSFields->Count() > 0)
        tlXLSFields->SetFocusedNode(tlXLSFields->Items(0));
    ShowRanges();
    emit RangesEdited();
}

QColor TImportXLSPage::CellColor(int sheetIndex, int row, int col) const
{
    if (row <= 0 || col <= 0 || sheetIndex < 0 || sheetIndex >= pcXLSFile->count())
        return {};
    const QString sheet = pcXLSFile->tabText(sheetIndex);
    const int number = sheetIndex + 1;
    // While cells are being gathered, only they are coloured; the field's own ranges stay hidden
    // until the pending ones are taken or dropped. This comes before the skip test, so pending
    // cells show in skipped rows too.
    if (FMultiSelect)
        return FPending->ContainsCell(sheet, number, row, col) ? PendingColor() : QColor();
    const int skipRows = SkipRows(), skipCols = SkipCols();
    // Skipped lines are never highlighted, even inside a mapped range: with 2 rows skipped, rows 1
    // and 2 stay plain and row 3 is the first to be coloured.
    if ((skipRows > 0 && row <= skipRows) || (skipCols > 0 && col <= skipCols))
        return {};
    TMapRow* map = FocusedMap();
    if (!map)
        return {};
    TcxTreeListNode* focused = tlXLSRanges->FocusedNode();
    if (tlXLSRanges->hasFocus() && focused && focused->Index() < map->Count())
        return map->Items(focused->Index())->ContainsCell(sheet, number, row, col)
                   ? HighlightColor()
                   : QColor();
    return map->ContainsCell(sheet, number, row, col) ? HighlightColor() : QColor();
}

// ---------------------------------------------------------------------------------------
// Clicks and keys in the preview

void TImportXLSPage::ShiftWalk(int col, int row)
{
    // Walks from the anchor to the clicked cell along the one column or row they share;
    // GridPressed calls it only when they do. It either moves the end of the last pending range or
    // adds the walked cells one by one. From B2 to B5 the walk runs along column 2 from 2 to 5
    // with step 1.
    const QString sheet = ActiveSheetName();
    const int number = ActiveSheetNumber();
    const bool alongCol = col == FAnchorCol;
    const int from = alongCol ? FAnchorRow : FAnchorCol;
    const int to = alongCol ? row : col;
    const int step = to > from ? 1 : -1;
    auto cellAt = [&](int v, int& c, int& r) {
        c = alongCol ? col : v;
        r = alongCol ? v : row;
    };
    // The last pending range along the walk that holds one of its cells is adjusted.
    if (FPending->Count() > 0) {
        TMapRange& last = *FPending->Items(FPending->Count() - 1);
        last.Update();
        const bool along = alongCol ? last.RangeType == mrtCol && last.StartCol == col
                                    : last.RangeType == mrtRow && last.StartRow == row;
        // A reference into the range, so changing it below moves the range's end. An end of 0
        // follows the data and has no fixed place to move, hence the test for above 0 in the loop.
        int& finish = alongCol ? last.FinishRow : last.FinishCol;
        bool holds = false;
        for (int v = from; along && finish > 0 && v != to; v += step) {
            int c = 0, r = 0;
            cellAt(v, c, r);
            holds = holds || last.ContainsCell(sheet, number, r, c);
        }
        if (holds) {
            // The cells are counted on the range as it was before it moves.
            int moves = 0;
            for (int v = from; v != to; v += step) {
                int c = 0, r = 0;
                cellAt(v, c, r);
                if (last.ContainsCell(sheet, number, r, c))
                    ++moves;
            }
            // Each walked cell inside the range, the clicked one not counted, moves the end by one
            // step. For rows 2 to 5 with the anchor at 5 and a click on 3, cells 5 and 4 count, so
            // the end becomes 5 - 2 = 3.
            finish += moves * step;
            // Kept at 1 or above, since 0 would turn the end into one that follows the data.
            if (finish < 1)
                finish = 1;
            last.Update();
            last.SetDirection();
            // When the end lands on the anchor itself, the anchor moves one step along.
            if (finish == from) {
                if (alongCol)
                    FAnchorRow += step;
                else
                    FAnchorCol += step;
            }
            // Makes the next Shift click start from the adjusted range instead of restoring the
            // state before this one.
            FShiftCol = -1;
            return;
        }
    }
    // The clicked cell belongs to the walk, so the loop ends after handling it rather than in its
    // condition. An anchor on a caption has a 0 in it, and such cells are passed over: from the
    // caption of column C to C4, rows 1 to 4 are added.
    for (int v = from;; v += step) {
        int c = 0, r = 0;
        cellAt(v, c, r);
        if (c >= 1 && r >= 1 && !FPending->ContainsCell(sheet, number, r, c))
            FPending->Add(NewRange(FPending.get(), c, r, c, r, mdNone, sheet));
        if (v == to)
            break;
    }
}

void TImportXLSPage::GridPressed(QTableView* grid, const QModelIndex& index,
                                 Qt::KeyboardModifiers modifiers)
{
    if (!index.isValid() || grid != ActiveGrid())
        return;
    const int C = index.column(), R = index.row();
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const QString sheet = ActiveSheetName();
    const int number = ActiveSheetNumber();
    // Keeps the sheet names of ranges rebuilt by the parser as the tab writes them.
    auto keepSheetCase = [&] {
        for (int i = 0; i < FPending->Count(); ++i) {
            TMapRange& r = *FPending->Items(i);
            if (r.SheetName.compare(sheet, Qt::CaseInsensitive) == 0)
                r.SheetName = sheet;
        }
    };
    if ((shift || ctrl) && (C == 0 || R == 0)) {
        // Only repainted; the caption cells are handled below.
    } else if (!shift && !ctrl) {
        // A plain click sets the anchor for later Shift clicks and drops what was pending. Ctrl
        // clicks leave the anchor where it is.
        FAnchorCol = C;
        FAnchorRow = R;
        FShiftCol = -1;
        CancelPending();
    } else if (shift && !ctrl && C != FAnchorCol && R != FAnchorRow) {
        // A cell that shares neither column nor row with the anchor gives no straight walk, so the
        // pending cells are dropped.
        CancelPending();
    } else {
        FMultiSelect = true;
        if (ctrl) {
            // Ends a run of Shift clicks, so the next one saves the pending cells as they are
            // after this Ctrl click.
            FShiftCol = -1;
            // Ctrl toggles the cell: one already pending is taken out of its range, any other is
            // added as a range of its own.
            if (FPending->ContainsCell(sheet, number, R, C)) {
                try {
                    FPending->ExcludeCell(sheet, number, R, C);
                } catch (const Exception&) {
                    // A sheet name the parser refuses drops the pending cells.
                    FPending->Clear();
                }
                keepSheetCase();
            } else {
                FPending->Add(NewRange(FPending.get(), C, R, C, R, mdNone, sheet));
            }
        } else if (C != FAnchorCol || R != FAnchorRow) {
            // A further Shift click from the same anchor replaces the last one instead of adding
            // to it, by going back to the text saved in FBeforeShift. After B2 and Shift on B5,
            // Shift on B3 leaves B2 to B3.
            const bool repeated = FShiftCol == FAnchorCol && FShiftRow == FAnchorRow;
            if (repeated) {
                try {
                    FPending->SetAsString(FBeforeShift);
                } catch (const Exception&) {
                    FPending->Clear();
                }
                keepSheetCase();
            } else {
                FBeforeShift = FPending->AsString();
            }
            // Set before the walk, because ShiftWalk may reset FShiftCol or move the anchor, and
            // that must have the last word.
            FShiftCol = FAnchorCol;
            FShiftRow = FAnchorRow;
            ShiftWalk(C, R);
        }
        FPending->Optimize();
    }
    Repaint();
    // Equal for an ordinary cell (both false) and for the corner (both true), so just the clicks
    // on a column or row caption go on. Column 3 in row 0 gives false and true and passes.
    if ((C == 0) == (R == 0))
        return;
    const bool byCols = R == 0;
    if (shift || ctrl) {
        FMultiSelect = true;
        FShiftCol = -1;
        // Writes the text that a whole-line range is looked up by, such as "[Sheet1]C-COLFINISH;"
        // for column 3, so it has to match the form the map itself uses. The arguments go into one
        // arg call, which leaves a "%1" inside a sheet name alone.
        auto lineText = [&](int line) {
            return byCols ? QStringLiteral("[%1]%2-%3;")
                                .arg(sheet, ColumnToLetters(line), QStringLiteral("COLFINISH"))
                          : QStringLiteral("[%1]%2-%3;")
                                .arg(sheet, QString::number(line), QStringLiteral("ROWFINISH"));
        };
        auto addLine = [&](int line) {
            FPending->Add(NewLineRange(FPending.get(), byCols, line, sheet));
        };
        const int clicked = byCols ? C : R;
        if (ctrl) {
            // Ctrl on a caption toggles the line: a pending one is removed, any other is added.
            const int at = FPending->IndexOf(lineText(clicked));
            if (at >= 0)
                FPending->Delete(at);
            else
                addLine(clicked);
        } else {
            // The anchor is 0 on this axis when the last plain click hit the other kind of
            // caption, so it is raised to 1. After a click on the caption of row 4, Shift on
            // column C takes columns 1 to 3.
            const int anchor = std::max(1, byCols ? FAnchorCol : FAnchorRow);
            const int step = clicked >= anchor ? 1 : -1;
            // Runs towards the clicked line in either direction and includes it: from 4 to 2 it
            // takes 4, 3 and 2. Lines already pending are not added twice.
            for (int line = anchor;; line += step) {
                if (FPending->IndexOf(lineText(line)) < 0)
                    addLine(line);
                if (line == clicked)
                    break;
            }
        }
        FPending->Optimize();
        Repaint();
        emit RangesEdited();
        return;
    }
    TMapRow* map = FocusedMap();
    if (!map)
        return;
    // A plain click on a caption maps the focused field at once, without the pending step: its old
    // ranges give way to the one whole column or row.
    map->Clear();
    map->Add(NewLineRange(map, byCols, byCols ? C : R, sheet));
    ShowRanges();
}

void TImportXLSPage::TakePending()
{
    TMapRow* map = FocusedMap();
    // Copies the pending ranges behind those the field already has. With no field focused or
    // nothing pending, Enter merely ends the gathering.
    if (map && FPending->Count() > 0) {
        FFillingRanges = true;
        for (int i = 0; i < FPending->Count(); ++i) {
            std::unique_ptr<TMapRange> range = CopyRange(map, *FPending->Items(i));
            const TMapRange* added = range.get();
            map->Add(std::move(range));
            AddRangeRow(*added, false);
        }
        FFillingRanges = false;
        emit RangesEdited();
    }
    // Runs after the copying, since it clears FPending; it also ends the multi-select mode and
    // rebuilds the list from the map.
    CancelPending();
}

void TImportXLSPage::CancelPending()
{
    FPending->Clear();
    FBeforeShift.clear();
    // No anchor matches -1, so the next Shift click saves a new state instead of restoring the
    // cleared text.
    FShiftCol = FShiftRow = -1;
    // Must come before ShowRanges, whose repaint brings back the field's own colours only once the
    // mode is off.
    FMultiSelect = false;
    ShowRanges();
}

} // namespace harlock
