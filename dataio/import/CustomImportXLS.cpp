// The import wizard's XLS page: sheet previews over the workbook's cells, the fields and
// their cell ranges, ranges picked by clicks in the preview, by buttons and by the range
// dialog.
#include "dataio/import/CustomImportF.h"

#include "dataio/import/ImportXLSRangeEditF.h"
#include "foundation/datetime/DateTimeFraction.h"
#include "foundation/locale/LanguageSource.h"
#include "foundation/util/Exception.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/treelist/TreeList.h"
#include "widgets/core/Controls.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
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
#include <climits>

namespace harlock {

using namespace sorrel;

namespace {

// The modifiers of the last mouse press on a grid, kept until its pressed signal.
const char* const kPressModifiers = "pressModifiers";

// A data-driven column or row range, or a fixed part of one, of a sheet by name.
std::unique_ptr<TMapRange> NewRange(TMapRow* row, int startCol, int startRow, int finishCol,
                                    int finishRow, TMapDirection direction,
                                    const QString& sheetName, int sheetNumber = 0)
{
    // Coordinates are 1-based, and 0 leaves a side without a fixed bound: columns 3 to 3 with rows
    // 0 to 0 is the whole of column C, columns 0 to 0 with rows 5 to 5 the whole of row 5. Update
    // comes last, once the fields it works from are set.
    auto range = std::make_unique<TMapRange>(row);
    range->StartCol = startCol;
    range->StartRow = startRow;
    range->FinishCol = finishCol;
    range->FinishRow = finishRow;
    range->Direction = direction;
    range->SheetKind = mskName;
    range->SheetName = sheetName;
    range->SheetNumber = sheetNumber;
    range->Update();
    return range;
}

std::unique_ptr<TMapRange> CopyRange(TMapRow* row, const TMapRange& from)
{
    // The copy is created for the row it will be added to, not for the row of its source, so the
    // pending row can be cleared afterwards without touching a field's ranges.
    auto range = std::make_unique<TMapRange>(row);
    range->Assign(from);
    return range;
}

// The grids' colours: captions on the button face, the cell colours the wizard gives.
class TXLSCellDelegate : public QStyledItemDelegate {
public:
    // The callback gets grid coordinates, where 1, 1 is the first sheet cell. An invalid colour
    // means no mark.
    TXLSCellDelegate(QObject* parent, std::function<QColor(int row, int col)> color)
        : QStyledItemDelegate(parent), FColor(std::move(color))
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        // The option arrives const, so the changes are made on a copy.
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        // Qt's own selection and focus marks are taken off, since they would cover the range
        // colours, which are the page's real selection.
        o.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        o.palette.setColor(QPalette::Text, o.palette.color(QPalette::WindowText));
        // Row 0 holds the column letters and column 0 the row numbers, so the callback is not
        // asked about them.
        if (index.row() == 0 || index.column() == 0) {
            o.backgroundBrush = o.palette.color(QPalette::Button);
        } else {
            const QColor color = FColor(index.row(), index.column());
            o.backgroundBrush = color.isValid() ? color : o.palette.color(QPalette::Base);
        }
        // An option may come without a widget; the application's style then draws the cell.
        const QWidget* widget = o.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &o, painter, widget);
    }

private:
    std::function<QColor(int, int)> FColor;
};

// Fields with ranges are drawn bold (up to the formats page).
class TXLSFieldDelegate : public QStyledItemDelegate {
public:
    // The callback is asked at each paint, so a repaint of the list's viewport is enough to bring
    // the bold fields up to date after a map changes.
    TXLSFieldDelegate(QObject* parent, std::function<bool(int row)> mapped)
        : QStyledItemDelegate(parent), FMapped(std::move(mapped))
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base class goes first, because it may set the font from the model and would then
        // undo the bold.
        QStyledItemDelegate::initStyleOption(option, index);
        if (FMapped(index.row()))
            option->font.setBold(true);
    }

private:
    std::function<bool(int)> FMapped;
};

// Keys, presses and focus changes of the preview grids and the range list.
class TXLSPageFilter : public QObject {
public:
    // The wizard is also the parent, so the filter goes with it and the pointer does not outlive
    // it.
    explicit TXLSPageFilter(TfmCustomImport* wizard) : QObject(wizard), FWizard(wizard) {}

protected:
    // The filter sits on each grid and on its viewport: keys and focus changes reach the grid
    // itself, mouse presses reach the viewport.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // The pressed signal carries just an index, so the modifiers are left on the grid as a
            // property. The event is not consumed, and the view goes on to emit the signal that
            // reads them.
            if (auto* grid = qobject_cast<QTableView*>(watched->parent()))
                grid->setProperty(kPressModifiers,
                                  int(static_cast<QMouseEvent*>(event)->modifiers()));
            break;
        case QEvent::KeyPress: {
            if (!qobject_cast<QTableView*>(watched))
                break;
            auto* key = static_cast<QKeyEvent*>(event);
            // Enter on the number pad arrives with the keypad modifier, which is masked out so
            // that it counts as a plain key.
            const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
            if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
                // The key is consumed even when no cells are pending, so Enter in a grid goes no
                // further, for instance to a default button.
                FWizard->XLSTakePending();
                return true;
            }
            // Escape is consumed just while cells are being picked; otherwise it takes its usual
            // way.
            if (key->key() == Qt::Key_Escape && FWizard->XLSMultiSelect()) {
                FWizard->XLSCancelPending();
                return true;
            }
            break;
        }
        case QEvent::FocusOut:
            if (qobject_cast<QTableView*>(watched)) {
                // A popup such as a context menu takes the focus for a moment only, so the pending
                // cells survive it. Other losses of focus drop them.
                if (FWizard->XLSMultiSelect() &&
                    static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
                    FWizard->XLSCancelPending();
            } else if (watched == FWizard->tlXLSRanges) {
                // XLSCellColor marks the focused range alone while this list has the focus and the
                // field's whole map otherwise, so the grids must be repainted when the focus comes
                // or goes. XLSGrid answers null past the last tab, which ends the loop.
                for (int i = 0; QTableView* grid = FWizard->XLSGrid(i); ++i)
                    grid->viewport()->update();
            }
            break;
        case QEvent::FocusIn:
            if (watched == FWizard->tlXLSRanges)
                for (int i = 0; QTableView* grid = FWizard->XLSGrid(i); ++i)
                    grid->viewport()->update();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TfmCustomImport* FWizard;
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
        // The program's own settings are the base; the import's separators and short formats
        // replace theirs, so the preview follows what is chosen for the import.
        TFormatSettings settings = FormatSettings();
        settings.DateSeparator = formats.DateSeparator;
        settings.TimeSeparator = formats.TimeSeparator;
        settings.DecimalSeparator = formats.DecimalSeparator;
        settings.ShortDateFormat = formats.ShortDateFormat;
        settings.ShortTimeFormat = formats.ShortTimeFormat;
        const TDateTime value = cell.GetAsDateTime();
        auto format = [&](const QString& f) {
            return FormatDateTimeWithFraction(f, 0, false, value, settings);
        };
        // Zero is tested before IsDateOnly, so it shows as a time (midnight) and not as the date
        // that the zero value stands for.
        if (cell.GetAsFloat() == 0 || cell.IsTimeOnly())
            return format(formats.ShortTimeFormat);
        if (cell.IsDateOnly())
            return format(formats.ShortDateFormat);
        return format(formats.ShortDateFormat) + QLatin1Char(' ') + format(formats.ShortTimeFormat);
    }
    case xvkOther:
        break;
    }
    // A formula whose value is of no known kind still shows its string; other such cells stay
    // blank.
    return cell.IsFormula() ? cell.GetAsString() : QString();
}

TXLSSheetModel::TXLSSheetModel(const TxlsWorkSheet* sheet,
                               std::function<const TImportFormats*()> formats, QObject* parent)
    : QAbstractTableModel(parent), FSheet(sheet), FFormats(std::move(formats))
{
    // Without a sheet the row and column counts keep their initial values, and data answers blank
    // cells below the captions.
    if (FSheet) {
        // One row is added for the captions, and kMaxShownRow is a 0-based index, hence the + 1
        // inside the minimum. A sheet of 200 rows below that limit gives 201 grid rows, unless
        // kMinRows is larger.
        FRows = std::max(kMinRows, std::min(FSheet->RowCount(), kMaxShownRow + 1) + 1);
        FCols = std::max(kMinCols, FSheet->ColCount() + 1);
    }
}

int TXLSSheetModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children, so a valid parent has no rows.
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
    // The corner is blank, and column 1 is captioned A.
    if (row == 0)
        return col == 0 ? QString() : ColumnToLetters(col);
    if (col == 0)
        return QString::number(row);
    // The grid can be larger than the sheet because of its minimum size, so cells outside the
    // sheet are answered before GetCell is asked.
    if (!FSheet || row - 1 > kMaxShownRow || row > FSheet->RowCount() || col > FSheet->ColCount())
        return {};
    // The captions shift the grid by one: grid row 1, column 1 is sheet cell 0, 0.
    const TbiffCell* cell = FSheet->GetCell(row - 1, col - 1);
    // The formats are fetched at each call and not kept, so changed separators or formats show at
    // the next repaint.
    const TImportFormats* formats = FFormats ? FFormats() : nullptr;
    if (!cell || !formats)
        return {};
    return XLSCellText(*cell, *formats);
}

// ---------------------------------------------------------------------------------------
// The page

QColor TfmCustomImport::XLSHighlightColor()
{
    // Money green.
    return QColor(192, 220, 192);
}

QColor TfmCustomImport::XLSPendingColor()
{
    // A pale blue for cells picked but not yet given to a field, to tell them from the green of
    // mapped cells.
    return QColor(200, 230, 255);
}

void TfmCustomImport::CreateXLSPage()
{
    // The pending ranges live in a map row of their own, outside FXLSMaps, until XLSTakePending
    // copies them to the focused field.
    FXLSPending = std::make_unique<TMapRow>();
    auto* filter = new TXLSPageFilter(this);
    // Kept because the grids are made later, in LoadXLSPreview, and need the same filter.
    FXLSFilter = filter;
    auto* layout = new QHBoxLayout(tsXLSOptions);
    auto* splitter = new QSplitter(Qt::Horizontal, tsXLSOptions);
    splitter->setChildrenCollapsible(false);
    layout->addWidget(splitter);

    auto* left = new QSplitter(Qt::Vertical, splitter);
    left->setObjectName(QStringLiteral("spXLSLeft"));
    left->setMinimumWidth(180);
    tlXLSFields = new TcxTreeList(left, QStringLiteral("tlXLSFields"));
    tlXLSFields->CreateColumn(Loc("sFields", "Fields"), QStringLiteral("tlXLSFieldsColumn1"));
    tlXLSFields->SetShowHeader(true);
    tlXLSFields->setRootIsDecorated(false);
    tlXLSFields->header()->setStretchLastSection(true);
    // The field's row in the list is also its index in FXLSMaps. The map is checked for null
    // because the list may be painted while there is no map for a row.
    tlXLSFields->setItemDelegate(new TXLSFieldDelegate(tlXLSFields, [this](int row) {
        const TMapRow* map = XLSFieldMap(row);
        return CurrentPage <= ipFormats && map && map->Count() > 0;
    }));
    auto* rangesBox = new QWidget(left);
    auto* rangesLayout = new QVBoxLayout(rangesBox);
    rangesLayout->setContentsMargins(0, 0, 0, 0);
    tlXLSRanges = new TcxTreeList(rangesBox, QStringLiteral("tlXLSRanges"));
    tlXLSRanges->CreateColumn(Loc("sRanges", "Ranges"), QStringLiteral("tlXLSRangesColumn1"));
    tlXLSRanges->SetShowHeader(true);
    tlXLSRanges->setRootIsDecorated(false);
    tlXLSRanges->header()->setStretchLastSection(true);
    // Several rows can be selected for deleting; editing and moving work on the focused row.
    tlXLSRanges->SetMultiSelect(true);
    rangesLayout->addWidget(tlXLSRanges, 1);
    // Creates an action into the given member. It starts disabled, and XLSUpdateActions enables it
    // when its conditions hold.
    auto newAction = [this](QAction*& action, const char* name, const QString& caption,
                            const QString& shortCaption) {
        action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        // A tool button takes its text from the action's icon text, so the buttons show the short
        // caption and the menu the long one.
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
    // The context menu is built from the list's actions, so the menu and the buttons below share
    // one enabled state.
    tlXLSRanges->setContextMenuPolicy(Qt::ActionsContextMenu);
    tlXLSRanges->addActions({aAddRange, aEditRange, aDeleteRange, separator, aMoveRangeUp,
                             aMoveRangeDown});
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
    buXLSAutoFillCols = Named(right, "buXLSAutoFillCols",
                              new QPushButton(Loc("sAutoFillCols", "Auto Fill Cols")));
    buXLSAutoFillRows = Named(right, "buXLSAutoFillRows",
                              new QPushButton(Loc("sAutoFillRows", "Auto Fill Rows")));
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
    edXLSSkipCols = Named(skip, "edXLSSkipCols", new QSpinBox);
    // There is no limit tied to the sheet: a skip count beyond its last column simply leaves every
    // cell unmarked.
    edXLSSkipCols->setRange(0, INT_MAX);
    edXLSSkipRows = Named(skip, "edXLSSkipRows", new QSpinBox);
    edXLSSkipRows->setRange(0, INT_MAX);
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
    // Extra width goes to the preview side when the window grows.
    splitter->setStretchFactor(1, 3);
    splitter->setSizes({230, 600});

    // The list of ranges always belongs to the focused field, so it is rebuilt whenever that
    // changes.
    tlXLSFields->OnFocusedNodeChanged = [this](TcxTreeList*, TcxTreeListNode*, TcxTreeListNode*) {
        ShowXLSRanges();
        RepaintXLS();
    };
    // While the program fills the list itself, focus changes must not switch the sheet; the code
    // that sets the flag does its own updating.
    tlXLSRanges->OnFocusedNodeChanged = [this](TcxTreeList*, TcxTreeListNode*, TcxTreeListNode*) {
        if (!FXLSFillingRanges)
            XLSRangeFocused();
    };
    tlXLSRanges->OnSelectionChanged = [this](TcxTreeList*) { XLSUpdateActions(); };
    tlXLSRanges->installEventFilter(filter);
    // The actions are refreshed first, so that a double click edits under the same conditions as
    // the Edit button.
    connect(tlXLSRanges, &QTreeWidget::itemDoubleClicked, this, [this] {
        XLSUpdateActions();
        if (aEditRange->isEnabled())
            XLSEditRange();
    });
    connect(aAddRange, &QAction::triggered, this, [this] { XLSAddRange(); });
    connect(aEditRange, &QAction::triggered, this, [this] { XLSEditRange(); });
    connect(aDeleteRange, &QAction::triggered, this, [this] { XLSDeleteRange(); });
    connect(aMoveRangeUp, &QAction::triggered, this, [this] { XLSMoveRange(true); });
    connect(aMoveRangeDown, &QAction::triggered, this, [this] { XLSMoveRange(false); });
    // The fill methods throw when there is no sheet to read. Qt does not support exceptions
    // leaving a slot, so they are caught here and shown as a message.
    auto guarded = [this](void (TfmCustomImport::*run)()) {
        return [this, run] {
            try {
                (this->*run)();
            } catch (const Exception& error) {
                ErrorMessage(error.Message());
            }
        };
    };
    connect(buXLSAutoFillCols, &QPushButton::clicked, this,
            guarded(&TfmCustomImport::XLSAutoFillCols));
    connect(buXLSAutoFillRows, &QPushButton::clicked, this,
            guarded(&TfmCustomImport::XLSAutoFillRows));
    connect(buXLSClearRanges, &QPushButton::clicked, this, [this] { XLSClearRanges(); });
    connect(buXLSClearAll, &QPushButton::clicked, this, [this] { XLSClearAll(); });
    // Values put into the editor while settings are loading are not written back to the engine.
    connect(edXLSSkipCols, &QSpinBox::valueChanged, this, [this](int value) {
        if (Loading)
            return;
        Engine()->XLSSkipCols = value;
        RepaintXLS();
    });
    connect(edXLSSkipRows, &QSpinBox::valueChanged, this, [this](int value) {
        if (Loading)
            return;
        Engine()->XLSSkipRows = value;
        RepaintXLS();
    });
    // ActivateXLSSheet sets the flag, and its callers repaint once they have finished.
    connect(pcXLSFile, &QTabWidget::currentChanged, this, [this] {
        if (!FXLSActivatingSheet)
            RepaintXLS();
    });
}

TMapRow* TfmCustomImport::XLSFieldMap(int index) const
{
    // An index out of range answers null, which callers take as no field to work on.
    return index >= 0 && size_t(index) < FXLSMaps.size() ? FXLSMaps[size_t(index)].get()
                                                         : nullptr;
}

QTableView* TfmCustomImport::XLSGrid(int sheetIndex) const
{
    // Answers null before the page is built and past the last tab. Loops over the grids rely on
    // this to stop.
    if (!pcXLSFile || sheetIndex < 0 || sheetIndex >= pcXLSFile->count())
        return nullptr;
    QWidget* page = pcXLSFile->widget(sheetIndex);
    // The grid is found by its tag among the tables of the tab's page.
    for (auto* grid : page->findChildren<QTableView*>())
        if (grid->property("Tag").toInt() == kXLSGridTag)
            return grid;
    return nullptr;
}

QTableView* TfmCustomImport::ActiveXLSGrid() const
{
    return XLSGrid(pcXLSFile->currentIndex());
}

QStringList TfmCustomImport::XLSSheetNames() const
{
    QStringList names;
    for (int i = 0; i < pcXLSFile->count(); ++i)
        names << pcXLSFile->tabText(i);
    return names;
}

QString TfmCustomImport::ActiveXLSSheetName() const
{
    const int index = pcXLSFile->currentIndex();
    return index < 0 ? QString() : pcXLSFile->tabText(index);
}

int TfmCustomImport::ActiveXLSSheetNumber() const
{
    // 1-based, so that with no tab open the answer is 0, which ActivateXLSSheet treats as no
    // number given.
    return pcXLSFile->currentIndex() + 1;
}

void TfmCustomImport::LoadXLSPreview()
{
    // The grids show the reader's cells: they go before the reader does.
    {
        // Without the block, each removed tab would signal a new current one and repaint pages
        // that are about to go.
        const QSignalBlocker block(pcXLSFile);
        while (pcXLSFile->count() > 0) {
            QWidget* page = pcXLSFile->widget(0);
            // removeTab does not delete the page, so it is deleted here, and its grid and sheet
            // model with it.
            pcXLSFile->removeTab(0);
            delete page;
        }
    }
    FXLSFile.reset();
    // The pending ranges name sheets of the previous workbook, so they go too.
    FXLSPending->Clear();
    FXLSMultiSelect = false;
    const QString fileName = Engine()->FileName;
    // The file is loaded into a local and kept only on success. After a failure the page has no
    // tabs and FXLSFile is empty.
    auto file = std::make_unique<TxlsFile>();
    file->SetFileName(fileName);
    if (!ReadSource([&](const std::atomic<bool>&) { file->Load(); }) || !file->Loaded()) {
        WrongFormat = true;
        return;
    }
    FXLSFile = std::move(file);
    QObject* filter = FXLSFilter;
    const TxlsWorkbook& book = FXLSFile->Workbook();
    // Adding the first tab would otherwise signal a change of the current tab while the sheets are
    // still being added.
    const QSignalBlocker block(pcXLSFile);
    for (int i = 0; i < book.WorkSheetCount(); ++i) {
        const TxlsWorkSheet* sheet = book.WorkSheets(i);
        auto* page = new QWidget;
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        auto* grid = Named(page, "grXLS", new QTableView);
        grid->setProperty("Tag", kXLSGridTag);
        // The grid owns the model. The model holds a plain pointer into the workbook, so FXLSFile
        // must outlive the grids.
        auto* model = new TXLSSheetModel(
            sheet, [this]() -> const TImportFormats* { return Engine()->Formats(); }, grid);
        grid->setModel(model);
        grid->horizontalHeader()->hide();
        grid->verticalHeader()->hide();
        // With the style's usual minimum, rows could not be as low as the 16 pixels set below.
        grid->horizontalHeader()->setMinimumSectionSize(1);
        grid->verticalHeader()->setMinimumSectionSize(1);
        grid->verticalHeader()->setDefaultSectionSize(16);
        grid->horizontalHeader()->setDefaultSectionSize(64);
        grid->setColumnWidth(0, 24);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
        grid->setSelectionBehavior(QAbstractItemView::SelectItems);
        grid->setSortingEnabled(false);
        grid->setWordWrap(false);
        // Tabs are added in sheet order, so the captured index serves as both the sheet's and the
        // tab's.
        grid->setItemDelegate(new TXLSCellDelegate(
            grid, [this, i](int row, int col) { return XLSCellColor(i, row, col); }));
        if (filter) {
            // Both are needed: the grid for keys and focus, the viewport for the mouse presses
            // that record the modifiers.
            grid->installEventFilter(filter);
            grid->viewport()->installEventFilter(filter);
        }
        connect(grid, &QAbstractItemView::pressed, this, [this, grid](const QModelIndex& index) {
            const auto modifiers =
                Qt::KeyboardModifiers(grid->property(kPressModifiers).toInt());
            XLSGridPressed(grid, index, modifiers);
        });
        pageLayout->addWidget(grid);
        pcXLSFile->addTab(page, sheet->Name());
    }
    if (pcXLSFile->count() > 0)
        pcXLSFile->setCurrentIndex(0);
}

void TfmCustomImport::FillXLSFields()
{
    const QStringList& fields = Engine()->DestinationFields;
    // The maps run parallel to the field list, one per row in the same order. Filling the list
    // anew drops the ranges mapped before.
    FXLSMaps.clear();
    tlXLSFields->BeginUpdate();
    tlXLSFields->Clear();
    for (const QString& name : fields) {
        tlXLSFields->Add()->SetTexts(0, name);
        FXLSMaps.push_back(std::make_unique<TMapRow>());
    }
    tlXLSFields->EndUpdate();
    if (tlXLSFields->Count() > 0)
        tlXLSFields->SetFocusedNode(tlXLSFields->Items(0));
    // Called even after the focus was set, since without any field no focus change would empty the
    // list.
    ShowXLSRanges();
}

void TfmCustomImport::AddXLSRangeRow(const TMapRange& range, bool focus)
{
    TcxTreeListNode* node = tlXLSRanges->Add();
    node->SetTexts(0, range.AsString());
    if (focus) {
        // The new row becomes the only selected one, so a following Delete acts on it alone.
        tlXLSRanges->ClearSelection();
        tlXLSRanges->SetFocusedNode(node);
        node->SetSelected(true);
    }
}

void TfmCustomImport::ShowXLSRanges()
{
    // Keeps the rows added below from switching the preview to another sheet.
    FXLSFillingRanges = true;
    tlXLSRanges->BeginUpdate();
    tlXLSRanges->Clear();
    TcxTreeListNode* field = tlXLSFields->FocusedNode();
    // Rows are added in the map's order, so a row's index in the list is the range's index in the
    // map; the edit, delete and move methods count on that. Without a focused field the list stays
    // empty.
    if (TMapRow* map = field ? XLSFieldMap(field->Index()) : nullptr)
        for (int i = 0; i < map->Count(); ++i)
            AddXLSRangeRow(*map->Items(i), false);
    tlXLSRanges->EndUpdate();
    FXLSFillingRanges = false;
    // A changed number of ranges may turn the field's name bold or plain.
    tlXLSFields->viewport()->update();
    XLSUpdateActions();
    RepaintXLS();
}

void TfmCustomImport::ActivateXLSSheet(const TMapRange& range)
{
    int index = -1;
    // A valid number goes before the name: with three tabs, number 2 opens the second, while
    // number 5 or 0 falls back to the name, compared without regard to case. When neither matches,
    // the current tab stays.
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
    // Stops the tab's change handler from repainting, as the callers repaint afterwards.
    FXLSActivatingSheet = true;
    pcXLSFile->setCurrentIndex(index);
    FXLSActivatingSheet = false;
}

void TfmCustomImport::XLSRangeFocused()
{
    TcxTreeListNode* field = tlXLSFields->FocusedNode();
    TcxTreeListNode* node = tlXLSRanges->FocusedNode();
    TMapRow* map = field ? XLSFieldMap(field->Index()) : nullptr;
    // The list and the map may briefly differ in length, so the index is checked before the range
    // is read.
    if (map && node && node->Index() < map->Count())
        ActivateXLSSheet(*map->Items(node->Index()));
    XLSUpdateActions();
    RepaintXLS();
}

void TfmCustomImport::RepaintXLS()
{
    for (int i = 0; QTableView* grid = XLSGrid(i); ++i)
        grid->viewport()->update();
}

void TfmCustomImport::XLSUpdateActions()
{
    // Calls that come before the page is built find no actions yet.
    if (!aAddRange)
        return;
    // Off the XLS page the actions are disabled whatever is focused. On it, adding needs a field,
    // editing and moving need a focused range, and deleting needs a selection.
    const bool shown = ActivePage() == tsXLSOptions;
    TcxTreeListNode* field = tlXLSFields->FocusedNode();
    TcxTreeListNode* range = tlXLSRanges->FocusedNode();
    const int index = range ? range->Index() : -1;
    aAddRange->setEnabled(shown && field);
    aEditRange->setEnabled(shown && range);
    aDeleteRange->setEnabled(shown && tlXLSRanges->SelectionCount() > 0);
    aMoveRangeUp->setEnabled(shown && range && index > 0);
    aMoveRangeDown->setEnabled(shown && range && index < tlXLSRanges->Count() - 1);
}

bool TfmCustomImport::EditXLSRangeOf(TMapRange& range)
{
    // A hook, when set, answers in place of the dialog.
    if (EditXLSRangeHook)
        return EditXLSRangeHook(range, XLSSheetNames());
    return EditXLSRange(range, XLSSheetNames(), this);
}

void TfmCustomImport::XLSAddRange()
{
    TcxTreeListNode* field = tlXLSFields->FocusedNode();
    TMapRow* map = field ? XLSFieldMap(field->Index()) : nullptr;
    if (!map)
        return;
    // The dialog starts from the whole of column A on the active sheet. The range is not in the
    // map yet, so a cancelled dialog simply drops it.
    std::unique_ptr<TMapRange> range = NewRange(map, 1, 0, 1, 0, mdForward, ActiveXLSSheetName(),
                                                ActiveXLSSheetNumber());
    if (!EditXLSRangeOf(*range))
        return;
    // The pointer is taken first, because the unique_ptr is empty once the map owns the range.
    const TMapRange* added = range.get();
    map->Add(std::move(range));
    // Focusing the new row would run XLSRangeFocused in the middle of the change; the sheet is
    // activated and repainted below instead.
    FXLSFillingRanges = true;
    AddXLSRangeRow(*added, true);
    FXLSFillingRanges = false;
    ActivateXLSSheet(*added);
    // With the focus in the list, the preview marks just the new range.
    tlXLSRanges->setFocus();
    ApplyMapToControls();
    XLSUpdateActions();
    RepaintXLS();
}

void TfmCustomImport::XLSEditRange()
{
    TcxTreeListNode* field = tlXLSFields->FocusedNode();
    TcxTreeListNode* node = tlXLSRanges->FocusedNode();
    TMapRow* map = field ? XLSFieldMap(field->Index()) : nullptr;
    if (!map || !node || node->Index() >= map->Count())
        return;
    TMapRange* range = map->Items(node->Index());
    // The map's own range is handed to the dialog, so accepting it leaves only the row's text to
    // bring up to date.
    if (EditXLSRangeOf(*range))
        node->SetTexts(0, range->AsString());
    ActivateXLSSheet(*range);
    ApplyMapToControls();
    RepaintXLS();
}

void TfmCustomImport::XLSDeleteRange()
{
    TcxTreeListNode* field = tlXLSFields->FocusedNode();
    TMapRow* map = field ? XLSFieldMap(field->Index()) : nullptr;
    if (!map)
        return;
    // The indexes are collected before anything is deleted, because deleting rows changes the
    // selection that is being read.
    QList<int> rows;
    for (TcxTreeListNode* node : tlXLSRanges->Selections())
        rows << node->Index();
    std::sort(rows.begin(), rows.end());
    FXLSFillingRanges = true;
    // Deleting runs from the bottom up so that the remaining indexes stay right. With rows 1 and 3
    // selected, 3 goes first; if 1 went first, the old row 3 would have moved to 2.
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        const int row = rows[i];
        // The map and the list lose the same index together, which keeps them parallel.
        if (row < map->Count())
            map->Delete(row);
        if (row < tlXLSRanges->Count())
            delete tlXLSRanges->Items(row);
    }
    FXLSFillingRanges = false;
    if (map->Count() > 0)
        ActivateXLSSheet(*map->Items(0));
    ApplyMapToControls();
    tlXLSRanges->setFocus();
    XLSUpdateActions();
    RepaintXLS();
}

void TfmCustomImport::XLSMoveRange(bool up)
{
    TcxTreeListNode* field = tlXLSFields->FocusedNode();
    TcxTreeListNode* node = tlXLSRanges->FocusedNode();
    TMapRow* map = field ? XLSFieldMap(field->Index()) : nullptr;
    if (!map || !node)
        return;
    const int from = node->Index();
    const int to = up ? from - 1 : from + 1;
    // The first range cannot move up nor the last one down, so the order does not wrap around.
    if (from >= map->Count() || to < 0 || to >= map->Count())
        return;
    // Just the two ranges change places, so two texts are rewritten instead of the whole list.
    // Moving row 2 up exchanges rows 1 and 2.
    map->Exchange(from, to);
    FXLSFillingRanges = true;
    tlXLSRanges->Items(from)->SetTexts(0, map->Items(from)->AsString());
    tlXLSRanges->Items(to)->SetTexts(0, map->Items(to)->AsString());
    tlXLSRanges->ClearSelection();
    // The focus follows the moved range, so pressing the button again carries the same range
    // further.
    tlXLSRanges->SetFocusedNode(tlXLSRanges->Items(to));
    tlXLSRanges->Items(to)->SetSelected(true);
    FXLSFillingRanges = false;
    ApplyMapToControls();
    tlXLSRanges->setFocus();
    XLSUpdateActions();
    RepaintXLS();
}

void TfmCustomImport::XLSClearRanges()
{
    if (TcxTreeListNode* field = tlXLSFields->FocusedNode())
        if (TMapRow* map = XLSFieldMap(field->Index()))
            map->Clear();
    // Also run when no field is focused, which leaves the list empty.
    ShowXLSRanges();
}

void TfmCustomImport::XLSClearAll()
{
    for (auto& map : FXLSMaps)
        map->Clear();
    if (tlXLSFields->Count() > 0)
        tlXLSFields->SetFocusedNode(tlXLSFields->Items(0));
    // If the first field was focused already, setting the focus changes nothing, so the list is
    // rebuilt explicitly.
    ShowXLSRanges();
}

namespace {

// The 1-based numbers of the sheet's columns (byCols) or rows that hold cells, in order.
QList<int> UsedLines(const TxlsWorkSheet& sheet, bool byCols)
{
    // Sheet indexes are 0-based and the answers 1-based: a sheet with cells in columns A and C
    // gives 1 and 3. Blank lines are left out so that no field is spent on them.
    QList<int> lines;
    const int count = byCols ? sheet.ColCount() : sheet.RowCount();
    for (int i = 0; i < count; ++i)
        if ((byCols ? sheet.Cols(i).Count() : sheet.Rows(i).Count()) > 0)
            lines << i + 1;
    return lines;
}

} // namespace

void TfmCustomImport::XLSAutoFillCols()
{
    QTableView* grid = ActiveXLSGrid();
    auto* model = grid ? qobject_cast<TXLSSheetModel*>(grid->model()) : nullptr;
    // Reached when the workbook did not load or has no sheets; the click handler shows the
    // message.
    if (!model || !model->Sheet())
        throw Exception(Loc("sWrongImportFileFormat", "Wrong file format"));
    const QList<int> cols = UsedLines(*model->Sheet(), true);
    const QString sheet = model->Sheet()->Name();
    // Fields and used columns are paired by position. With three fields and cells in columns A and
    // C, the first field gets A, the second C, and the third ends up without ranges. Columns
    // beyond the last field are left out.
    for (int i = 0; i < int(FXLSMaps.size()); ++i) {
        TMapRow& map = *FXLSMaps[size_t(i)];
        map.Clear();
        if (i < cols.size())
            map.Add(NewRange(&map, cols[i], 0, cols[i], 0, mdForward, sheet));
    }
    if (tlXLSFields->Count() > 0)
        tlXLSFields->SetFocusedNode(tlXLSFields->Items(0));
    // The focus may not have changed, yet the focused field's ranges have, so the list is rebuilt
    // in any case.
    ShowXLSRanges();
    ApplyMapToControls();
}

void TfmCustomImport::XLSAutoFillRows()
{
    QTableView* grid = ActiveXLSGrid();
    auto* model = grid ? qobject_cast<TXLSSheetModel*>(grid->model()) : nullptr;
    if (!model || !model->Sheet())
        throw Exception(Loc("sWrongImportFileFormat", "Wrong file format"));
    // The same pairing as for columns, turned around: each field takes the next row that holds
    // cells.
    const QList<int> rows = UsedLines(*model->Sheet(), false);
    const QString sheet = model->Sheet()->Name();
    for (int i = 0; i < int(FXLSMaps.size()); ++i) {
        TMapRow& map = *FXLSMaps[size_t(i)];
        map.Clear();
        // Column bounds of 0 leave the range open across the row, so the field's values run from
        // left to right.
        if (i < rows.size())
            map.Add(NewRange(&map, 0, rows[i], 0, rows[i], mdForward, sheet));
    }
    if (tlXLSFields->Count() > 0)
        tlXLSFields->SetFocusedNode(tlXLSFields->Items(0));
    ShowXLSRanges();
    ApplyMapToControls();
}

QColor TfmCustomImport::XLSCellColor(int sheetIndex, int row, int col) const
{
    // Caption cells and unknown tabs get no colour, which the delegate paints as the base.
    if (row <= 0 || col <= 0 || sheetIndex < 0 || sheetIndex >= pcXLSFile->count())
        return {};
    const QString sheet = pcXLSFile->tabText(sheetIndex);
    const int number = sheetIndex + 1;
    // While cells are being picked, just these are marked. The skip counts and the field's own
    // ranges are left aside until the pick is taken or cancelled.
    if (FXLSMultiSelect)
        return FXLSPending->ContainsCell(sheet, number, row, col) ? XLSPendingColor() : QColor();
    const TImportEngine* engine = Engine();
    // Skipped lines stay unmarked even inside a range. With 2 rows skipped, grid rows 1 and 2 are
    // plain and marks begin at row 3.
    if ((engine->XLSSkipRows > 0 && row <= engine->XLSSkipRows) ||
        (engine->XLSSkipCols > 0 && col <= engine->XLSSkipCols))
        return {};
    TcxTreeListNode* field = tlXLSFields->FocusedNode();
    TMapRow* map = field ? XLSFieldMap(field->Index()) : nullptr;
    if (!map)
        return {};
    TcxTreeListNode* focused = tlXLSRanges->FocusedNode();
    // With the focus in the range list, one range is shown by itself, so that it can be told from
    // the field's others; otherwise the whole map is marked.
    if (tlXLSRanges->hasFocus() && focused && focused->Index() < map->Count())
        return map->Items(focused->Index())->ContainsCell(sheet, number, row, col)
                   ? XLSHighlightColor()
                   : QColor();
    return map->ContainsCell(sheet, number, row, col) ? XLSHighlightColor() : QColor();
}

// ---------------------------------------------------------------------------------------
// Clicks and keys in the preview

void TfmCustomImport::XLSShiftWalk(int col, int row)
{
    // Extends the pending ranges from the anchor to the pressed cell. The caller sees to it that
    // the cell shares exactly one of column and row with the anchor, so the walk is a straight
    // line of at least two cells.
    const QString sheet = ActiveXLSSheetName();
    const int number = ActiveXLSSheetNumber();
    // In the anchor's column the walk runs over rows, otherwise over columns. From, to and step
    // then describe either case.
    const bool alongCol = col == FXLSAnchorCol;
    const int from = alongCol ? FXLSAnchorRow : FXLSAnchorCol;
    const int to = alongCol ? row : col;
    const int step = to > from ? 1 : -1;
    // Turns a position on the walk back into a column and a row.
    auto cellAt = [&](int v, int& c, int& r) {
        c = alongCol ? col : v;
        r = alongCol ? v : row;
    };
    // The last pending range along the walk that holds one of its cells is adjusted.
    if (FXLSPending->Count() > 0) {
        TMapRange& last = *FXLSPending->Items(FXLSPending->Count() - 1);
        // Brings the range up to date before its type and bounds are read.
        last.Update();
        const bool along = alongCol ? last.RangeType == mrtCol && last.StartCol == col
                                    : last.RangeType == mrtRow && last.StartRow == row;
        // A reference to the end that moves, so one piece of code serves rows and columns. An end
        // of 0 has no fixed bound and is not adjusted.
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
            // With C2 to C6 pending, the anchor in row 6 and C3 pressed, the walk passes rows 6, 5
            // and 4, all held. That makes 3 moves, and the end goes from 6 to 3, leaving C2 to C3.
            // The pressed cell itself is not counted.
            for (int v = from; v != to; v += step) {
                int c = 0, r = 0;
                cellAt(v, c, r);
                if (last.ContainsCell(sheet, number, r, c))
                    ++moves;
            }
            finish += moves * step;
            // An end of 0 would turn the range into an open one, so it stops at the first line.
            if (finish < 1)
                finish = 1;
            last.Update();
            // The end may have crossed the start, so the direction is worked out again after the
            // bounds.
            last.SetDirection();
            // When the end lands on the anchor, the anchor goes one line along the walk. With C2
            // to C6, the anchor in row 4 and C2 pressed, 2 moves bring the end to 4, and the
            // anchor becomes row 3.
            if (finish == from) {
                if (alongCol)
                    FXLSAnchorRow += step;
                else
                    FXLSAnchorCol += step;
            }
            // The adjusted range is the new starting point: with no shift press on record, the
            // next one saves the pending ranges instead of restoring the older ones.
            FXLSShiftCol = -1;
            return;
        }
    }
    // Both ends are included. Cells already pending are passed over, so none is added twice.
    for (int v = from;; v += step) {
        int c = 0, r = 0;
        cellAt(v, c, r);
        // The anchor may lie on a caption: after a plain press on caption C, a shift press on C3
        // walks rows 0 to 3, and row 0 is left out.
        if (c >= 1 && r >= 1 && !FXLSPending->ContainsCell(sheet, number, r, c))
            FXLSPending->Add(NewRange(FXLSPending.get(), c, r, c, r, mdNone, sheet));
        if (v == to)
            break;
    }
}

void TfmCustomImport::XLSGridPressed(QTableView* grid, const QModelIndex& index,
                                     Qt::KeyboardModifiers modifiers)
{
    // Presses are taken from the visible tab alone, because the sheet name and number below are
    // read from it.
    if (!index.isValid() || grid != ActiveXLSGrid())
        return;
    const int C = index.column(), R = index.row();
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const QString sheet = ActiveXLSSheetName();
    const int number = ActiveXLSSheetNumber();
    // Keeps the sheet names of ranges rebuilt by the parser as the tab writes them.
    auto keepSheetCase = [&] {
        for (int i = 0; i < FXLSPending->Count(); ++i) {
            TMapRange& r = *FXLSPending->Items(i);
            if (r.SheetName.compare(sheet, Qt::CaseInsensitive) == 0)
                r.SheetName = sheet;
        }
    };
    if ((shift || ctrl) && (C == 0 || R == 0)) {
        // Only repainted; the caption cells are handled below.
    } else if (!shift && !ctrl) {
        // A plain press sets the anchor that later shift presses start from, on caption cells too.
        FXLSAnchorCol = C;
        FXLSAnchorRow = R;
        FXLSShiftCol = -1;
        // Drops the cells picked so far and shows the focused field's ranges again.
        XLSCancelPending();
    } else if (shift && !ctrl && C != FXLSAnchorCol && R != FXLSAnchorRow) {
        // The cell shares neither column nor row with the anchor, so there is no straight line to
        // walk. The pick is dropped and the anchor stays.
        XLSCancelPending();
    } else {
        FXLSMultiSelect = true;
        if (ctrl) {
            FXLSShiftCol = -1;
            // Ctrl toggles a cell: a pending one is taken out, another one is added as a range of
            // a single cell.
            if (FXLSPending->ContainsCell(sheet, number, R, C)) {
                try {
                    FXLSPending->ExcludeCell(sheet, number, R, C);
                } catch (const Exception&) {
                    // A sheet name the parser refuses drops the pending cells.
                    FXLSPending->Clear();
                }
                keepSheetCase();
            } else {
                FXLSPending->Add(NewRange(FXLSPending.get(), C, R, C, R, mdNone, sheet));
            }
        } else if (C != FXLSAnchorCol || R != FXLSAnchorRow) {
            // A second shift press from the same anchor replaces the first one's walk. With
            // nothing pending before and the anchor at C2, pressing C5 gives C2 to C5; pressing C3
            // then goes back to nothing pending and gives C2 to C3.
            const bool repeated = FXLSShiftCol == FXLSAnchorCol && FXLSShiftRow == FXLSAnchorRow;
            if (repeated) {
                try {
                    FXLSPending->SetAsString(FXLSBeforeShift);
                } catch (const Exception&) {
                    FXLSPending->Clear();
                }
                keepSheetCase();
            } else {
                // The first shift press from an anchor saves the pending ranges as text, for later
                // presses to go back to.
                FXLSBeforeShift = FXLSPending->AsString();
            }
            // Noted before the walk, because the walk clears the column again when it adjusts an
            // existing range.
            FXLSShiftCol = FXLSAnchorCol;
            FXLSShiftRow = FXLSAnchorRow;
            XLSShiftWalk(C, R);
        }
        // The walk and the ctrl press add single cells, so the ranges are optimized after each
        // change.
        FXLSPending->Optimize();
    }
    RepaintXLS();
    // True for the corner, where both are 0, and for ordinary cells, where neither is. From here
    // on exactly one of them is 0: R for a column caption, C for a row caption.
    if ((C == 0) == (R == 0))
        return;
    if (shift || ctrl) {
        FXLSMultiSelect = true;
        FXLSShiftCol = -1;
        // The text a whole column or row has as a range, used to look it up among the pending
        // ones. Column 3 of Sheet1 gives [Sheet1]C-COLFINISH; and this must match the text the
        // ranges themselves write.
        auto lineText = [&](int line) {
            return R == 0 ? QStringLiteral("[%1]%2-%3;").arg(sheet, ColumnToLetters(line),
                                                             QStringLiteral("COLFINISH"))
                          : QStringLiteral("[%1]%2-%3;").arg(sheet, QString::number(line),
                                                             QStringLiteral("ROWFINISH"));
        };
        // Adds an open range over the line, with 0 for the bounds along it.
        auto addLine = [&](int line) {
            if (R == 0)
                FXLSPending->Add(NewRange(FXLSPending.get(), line, 0, line, 0, mdForward, sheet));
            else
                FXLSPending->Add(NewRange(FXLSPending.get(), 0, line, 0, line, mdForward, sheet));
        };
        const int clicked = R == 0 ? C : R;
        // Ctrl toggles a whole line as it does a cell, but finds it by its text.
        if (ctrl) {
            const int at = FXLSPending->IndexOf(lineText(clicked));
            if (at >= 0)
                FXLSPending->Delete(at);
            else
                addLine(clicked);
        } else {
            const int anchor = std::max(1, R == 0 ? FXLSAnchorCol : FXLSAnchorRow);
            const int step = clicked >= anchor ? 1 : -1;
            // Runs in either direction and includes both ends: anchor column 2 and a press on
            // caption D add B, C and D. Lines already pending as a whole are passed over.
            for (int line = anchor;; line += step) {
                if (FXLSPending->IndexOf(lineText(line)) < 0)
                    addLine(line);
                if (line == clicked)
                    break;
            }
        }
        FXLSPending->Optimize();
        RepaintXLS();
        ApplyMapToControls();
        return;
    }
    TcxTreeListNode* field = tlXLSFields->FocusedNode();
    TMapRow* map = field ? XLSFieldMap(field->Index()) : nullptr;
    if (!map)
        return;
    // A plain press on a caption gives the focused field that one column or row in place of all
    // its former ranges. Pending cells were already dropped above.
    map->Clear();
    if (R == 0)
        map->Add(NewRange(map, C, 0, C, 0, mdForward, sheet));
    else
        map->Add(NewRange(map, 0, R, 0, R, mdForward, sheet));
    ShowXLSRanges();
}

void TfmCustomImport::XLSTakePending()
{
    // The pending ranges go after the ones the focused field already has, in the order they are
    // pending.
    TcxTreeListNode* field = tlXLSFields->FocusedNode();
    TMapRow* map = field ? XLSFieldMap(field->Index()) : nullptr;
    if (map && FXLSPending->Count() > 0) {
        FXLSFillingRanges = true;
        for (int i = 0; i < FXLSPending->Count(); ++i) {
            // Copies are made because the pending row keeps its own ranges until it is cleared
            // below.
            std::unique_ptr<TMapRange> range = CopyRange(map, *FXLSPending->Items(i));
            const TMapRange* added = range.get();
            map->Add(std::move(range));
            AddXLSRangeRow(*added, false);
        }
        FXLSFillingRanges = false;
        ApplyMapToControls();
    }
    // Runs even when there was no field or nothing pending, so picking always ends here, and the
    // range list is rebuilt from the map.
    XLSCancelPending();
}

void TfmCustomImport::XLSCancelPending()
{
    FXLSPending->Clear();
    FXLSBeforeShift.clear();
    // No column or row is -1, so the next shift press cannot pass for a repeated one. The anchor
    // is kept.
    FXLSShiftCol = FXLSShiftRow = -1;
    FXLSMultiSelect = false;
    // Rebuilds the list and repaints the grids, which now show the field's ranges instead of the
    // pending cells.
    ShowXLSRanges();
}

} // namespace harlock
