// The import wizard's pages: their order and moves, the mapping of the text, CSV and DBF
// sources, the format pages, the key columns and the commit options.
#include "dataio/import/CustomImportF.h"
#include "platform/DeferredDeleteHold.h"

#include "dataio/controls/Sorrel3TXTViewer.h"
#include "dataio/controls/fuSorrel3Loading.h"
#include "dataio/import/CustomImportParts.h"
#include "dataio/import/ImportCSVPage.h"
#include "dataio/import/ImportTXTPage.h"
#include "dataio/import/ImportFormatsPage.h"
#include "foundation/locale/LanguageSource.h"
#include "foundation/util/Exception.h"
#include "importkit/readers/Sorrel3ASCII.h"
#include "platform/db/DBTypes.h"
#include "shell/BaseDBDependF.h"
#include "shell/controls/dnDualList.h"
#include "sqleditor/EditFm.h"
#include "shell/dialogs/TripleListFm.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/treelist/TreeList.h"
#include "widgets/core/Controls.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace harlock {

namespace importparts {

// Starts from FormatSettings() and overwrites the two time and date separators, the decimal
// separator and the short formats. The long formats keep the values FormatSettings() gave, so a
// caller that shows long dates or times needs PreviewFormats instead.
TFormatSettings ShortPreviewFormats(const TImportFormats& formats)
{
    TFormatSettings settings = FormatSettings();
    settings.DateSeparator = formats.DateSeparator;
    settings.TimeSeparator = formats.TimeSeparator;
    settings.DecimalSeparator = formats.DecimalSeparator;
    settings.ShortDateFormat = formats.ShortDateFormat;
    settings.ShortTimeFormat = formats.ShortTimeFormat;
    return settings;
}

// Builds on ShortPreviewFormats, so a setting added there reaches both kinds of preview; here the
// long date and time formats are added.
TFormatSettings PreviewFormats(const TImportFormats& formats)
{
    TFormatSettings settings = ShortPreviewFormats(formats);
    settings.LongDateFormat = formats.LongDateFormat;
    settings.LongTimeFormat = formats.LongTimeFormat;
    return settings;
}

QSpinBox* NewSpin(QWidget* parent, const char* name, int minimum)
{
    auto* spin = Named(parent, name, new QSpinBox);
    // QSpinBox stops at 99 by default, so without this range larger row or column numbers would be
    // cut down to that.
    spin->setRange(minimum, INT_MAX);
    return spin;
}

QCheckBox* NewErrorsAsNullBox(QWidget* parent, const char* name)
{
    auto* box =
        Named(parent, name, new QCheckBox(Loc("sErrorValuesAsNull", "Error values as NULL")));
    box->setToolTip(
        Loc("sErrorValuesAsNullHint",
            "Cells of an error value (#DIV/0!, #N/A) import as NULL instead of their texts"));
    return box;
}

// Builds a flat list with one column per caption. Columns are named from the list's own name and a
// number from 1: a list "tlX" with two captions gets "tlXColumn1" and "tlXColumn2".
TcxTreeList* NewFieldList(QWidget* parent, const char* name, const QStringList& captions)
{
    auto* list = new TcxTreeList(parent, QLatin1String(name));
    for (int i = 0; i < captions.size(); ++i)
        list->CreateColumn(captions[i],
                           QLatin1String(name) + QStringLiteral("Column%1").arg(i + 1));
    list->SetShowHeader(true);
    list->setRootIsDecorated(false);
    list->header()->setStretchLastSection(true);
    return list;
}

// Replaces the list's content with one node per field name. Returns false for an empty list, where
// there is no node to focus; otherwise the first node takes the focus. A negative role means that
// no extra data is stored on the nodes.
bool FillFieldList(TcxTreeList* list, const QStringList& fields, int role)
{
    list->BeginUpdate();
    list->Clear();
    for (const QString& name : fields) {
        TcxTreeListNode* node = list->Add();
        node->SetTexts(0, name);
        // Each new node starts with the number 0 under the caller's role, so a previous mapping
        // does not carry over to the refilled list.
        if (role >= 0)
            node->setData(0, role, 0);
    }
    list->EndUpdate();
    if (list->Count() == 0)
        return false;
    list->SetFocusedNode(list->Items(0));
    return true;
}

QStringList TabCaptions(const QTabWidget* tabs)
{
    QStringList captions;
    for (int i = 0; i < tabs->count(); ++i)
        captions << tabs->tabText(i);
    return captions;
}

// The grid is a read-only view on the caller's model. QTableView does not take ownership of a
// model, so the model must be kept alive, or be replaced, by whoever made it.
QTableView* NewPreviewGrid(QWidget* parent, const char* name, QAbstractItemModel* model)
{
    auto* grid = Named(parent, name, new QTableView);
    grid->setModel(model);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setSortingEnabled(false);
    grid->setWordWrap(false);
    return grid;
}

// Spaces around the number are accepted: " 12 " gives true and 12, while "12a" and an empty text
// give false. On failure the value is set to 0 rather than left as it was, and a null pointer is
// allowed when only the test matters.
bool IsInteger(const QString& text, int* value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (value)
        *value = ok ? v : 0;
    return ok;
}

// Stops at the first node the predicate accepts; an empty list gives false.
bool AnyFieldMapped(const TcxTreeList* list,
                    const std::function<bool(const TcxTreeListNode*)>& mapped)
{
    for (int i = 0; i < list->Count(); ++i)
        if (mapped(list->Items(i)))
            return true;
    return false;
}

// Compares the first column without regard to case and returns the first match, so of two names
// that differ only in case the upper node wins. Returns null when nothing matches.
TcxTreeListNode* FindField(TcxTreeList* list, const QString& name)
{
    for (int i = 0; i < list->Count(); ++i)
        if (list->Items(i)->Texts(0).compare(name, Qt::CaseInsensitive) == 0)
            return list->Items(i);
    return nullptr;
}

TMappingSides NewMappingSplitter(QWidget* page)
{
    auto* layout = new QHBoxLayout(page);
    auto* splitter = new QSplitter(Qt::Horizontal, page);
    splitter->setChildrenCollapsible(false);
    layout->addWidget(splitter);
    TMappingSides sides{};
    // QSplitter places its children in the order they are created, so the left side has to be made
    // before the right one. The stretch factor set below goes by that position: index 1 is the
    // right side.
    sides.Left = new QWidget(splitter);
    sides.LeftLayout = new QVBoxLayout(sides.Left);
    sides.LeftLayout->setContentsMargins(0, 0, 0, 0);
    sides.Right = new QWidget(splitter);
    sides.RightLayout = new QVBoxLayout(sides.Right);
    sides.RightLayout->setContentsMargins(0, 0, 0, 0);
    splitter->setStretchFactor(1, 3);
    return sides;
}

// Each entry carries the address of the caller's button pointer, which is written here. The
// callers' pointers are therefore valid only after this call, and signals can be connected only
// then.
void AddButtonRow(QWidget* parent, QBoxLayout* layout, std::initializer_list<TRowButton> buttons)
{
    auto* row = new QHBoxLayout;
    for (const TRowButton& button : buttons) {
        *button.Button = Named(parent, button.Name.constData(), new QPushButton(button.Caption));
        row->addWidget(*button.Button);
    }
    layout->addLayout(row);
}

// Fills the combo with the charsets sorted by display name, with ctWinDefined kept on top. Because
// of the sorting, a position in the combo says nothing about the charset; the enum value travels
// as item data and is read back by ChosenCharset and SelectCharsetEntry.
QComboBox* NewCharsetCombo(QWidget* parent, const char* name, QBoxLayout* row)
{
    row->addWidget(new QLabel(Loc("sCharset", "Charset"), parent));
    auto* combo = Named(parent, name, new QComboBox);
    QList<QPair<QString, int>> entries;
    // Counts from 1 because value 0 is added separately as the first entry; starting at 0 would
    // list it twice.
    for (int i = 1; i < SlCharsetTypeCount; ++i)
        entries.append({SlCharsetDisplayName(TSlCharsetType(i)), i});
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
    combo->addItem(SlCharsetDisplayName(TSlCharsetEnums::ctWinDefined), 0);
    for (const auto& [text, index] : entries)
        combo->addItem(text, index);
    combo->setCurrentIndex(0);
    row->addWidget(combo, 1);
    return combo;
}

// Puts a captioned skip box and a charset combo in one row. The skip box is the return value and
// the combo comes back through the reference argument.
QSpinBox* AddSkipAndCharsetRow(QWidget* parent, QBoxLayout* layout, const QString& caption,
                               const char* skipName, const char* charsetName,
                               QComboBox*& charset)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(caption, parent));
    QSpinBox* skip = NewSpin(parent, skipName);
    row->addWidget(skip);
    charset = NewCharsetCombo(parent, charsetName, row);
    layout->addLayout(row);
    return skip;
}

// Reads the enum value from the item data, not from the position. A combo with nothing selected
// has index -1 and counts as ctWinDefined.
TSlCharsetType ChosenCharset(const QComboBox* combo)
{
    if (combo->currentIndex() < 0)
        return TSlCharsetEnums::ctWinDefined;
    return TSlCharsetType(combo->currentData().toInt());
}

// A charset that the combo does not list falls back to the first entry, which is ctWinDefined in
// combos made by NewCharsetCombo.
void SelectCharsetEntry(QComboBox* combo, TSlCharsetType encoding)
{
    const int index = combo->findData(int(encoding));
    combo->setCurrentIndex(index < 0 ? 0 : index);
}

TMappedFieldDelegate::TMappedFieldDelegate(QObject* parent,
                                           std::function<bool(const QModelIndex&)> mapped)
    : QStyledItemDelegate(parent), FMapped(std::move(mapped))
{
}

void TMappedFieldDelegate::initStyleOption(QStyleOptionViewItem* option,
                                           const QModelIndex& index) const
{
    // The base call fills the option from the model, which may bring its own font, so bold has to
    // be set after it.
    QStyledItemDelegate::initStyleOption(option, index);
    if (FMapped(index))
        option->font.setBold(true);
}

TPreviewDelegate::TPreviewDelegate(QObject* parent, bool captionRow, std::function<int()> skip)
    : QStyledItemDelegate(parent), FCaptionRow(captionRow), FSkip(std::move(skip))
{
}

// Draws the cells of a preview grid so that selected rows which will be skipped look unselected.
// Colours are chosen here by row, and the style is left to draw only the text and the given
// background.
void TPreviewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    QStyleOptionViewItem o(option);
    initStyleOption(&o, index);
    const int row = index.row();
    // The last row that counts as skipped. With a caption row the data starts at row 1, so a skip
    // of 2 covers rows 1 and 2 and row 3 is the first that can turn green. Without one the data
    // starts at row 0, so the same skip gives 1, covers rows 0 and 1, and row 2 is the first.
    const int skipped = FCaptionRow ? FSkip() : FSkip() - 1;
    // Has to be read before the next line clears the flag.
    const bool selected = o.state & QStyle::State_Selected;
    // With these flags left on, the style would paint its own highlight and focus frame over the
    // background chosen below.
    o.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    // Sets the text colour for all colour groups at once, so the text looks the same in an active
    // and an inactive window.
    o.palette.setColor(QPalette::Text, o.palette.color(QPalette::WindowText));
    if (FCaptionRow && row == 0)
        o.backgroundBrush = o.palette.color(QPalette::Button).darker(104);
    else if (selected && row > skipped)
        o.backgroundBrush = kMoneyGreen;
    else
        o.backgroundBrush = o.palette.color(QPalette::Base);
    // A view normally passes its widget in the option; without one the application's style does
    // the drawing.
    const QWidget* widget = o.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &o, painter, widget);
}

} // namespace importparts

using namespace importparts;

// ---------------------------------------------------------------------------------------
// Helpers

TImportPage ImportOptionPage(TImportType type)
{
    switch (type) {
    case itXLS:
        return ipXLSOptions;
    case itMDB:
        return ipMDBOptions;
    case itDBF:
        return ipDBFOptions;
    case itXML:
        return ipXMLOptions;
    case itTXT:
        return ipTXTOptions;
    case itCSV:
        return ipCSVOptions;
    case itHTML:
        return ipHTMLOptions;
    case itXMLDoc:
        return ipXMLDocOptions;
    case itXlsx:
        return ipXlsxOptions;
    case itDocx:
        return ipDocxOptions;
    case itODS:
        return ipODSOptions;
    case itODT:
        return ipODTOptions;
    }
    // Reached for a type that the switch does not list; such a type gets the CSV page.
    return ipCSVOptions;
}

// Collects split records until the limit is reached, the reader has no more, or the stop flag is
// set. Records gathered before a stop are still returned, so a caller that must tell a stopped
// read from a short source has to check the flag itself. A null stop means the read cannot be
// interrupted.
QList<QStringList> ReadDelimitedRecords(const TSorrelNextLine& nextLine, QChar delimiter,
                                        QChar quote, int maxRecords, const std::atomic<bool>* stop)
{
    QList<QStringList> records;
    QString record;
    while (records.size() < maxRecords && !(stop && stop->load()) &&
           SorrelReadRecord(
               [&](QString& line, QString& ending) {
                   // The flag is tested for each line as well as for each record: one record can
                   // take many lines, for example after an unclosed quote, and the outer test
                   // would not be reached until it ended.
                   return !(stop && stop->load()) && nextLine(line, ending);
               },
               delimiter, quote, record))
        records.append(SorrelSplitRecord(record, delimiter, quote));
    return records;
}

// For sources that give lines without their endings: each line is reported as ending in "\n", so a
// break inside a quoted value comes out as that character whatever the source used.
QList<QStringList> ReadDelimitedRecords(const std::function<bool(QString& line)>& nextLine,
                                        QChar delimiter, QChar quote, int maxRecords,
                                        const std::atomic<bool>* stop)
{
    return ReadDelimitedRecords(
        [&](QString& line, QString& ending) {
            ending = QStringLiteral("\n");
            return nextLine(line);
        },
        delimiter, quote, maxRecords, stop);
}

// ---------------------------------------------------------------------------------------
// Pages

void TfmCustomImport::CreatePages()
{
    // Each page is held twice: the ts pointer is compared with ActivePage() to tell which page is
    // shown, and the typed pointer gives access to the page's own members.
    tsMDBSource = AccessSourcePage = new TImportAccessSourcePage;
    tsXLSOptions = XLSPage = new TImportXLSPage;
    tsMDBOptions = MDBMapPage = new TImportMapListPage("tsMDBOptions", "frMDBMap");
    tsDBFOptions = DBFPage = new TImportDBFPage;
    tsXMLOptions = XMLPage = new TImportMapListPage("tsXMLOptions", "frXMLMap");
    tsTXTOptions = TXTPage = new TImportTXTPage;
    tsCSVOptions = CSVPage = new TImportCSVPage;
    // The list below reads every page pointer, so all pages have to be made before it.
    CreateDocumentPages();
    CreateXMLPages();
    tsFormats = FormatsPage = new TImportFormatsPage;
    tsDataFormats = DataFormatsPage = new TImportDataFormatsPage;
    tsImportAdvanced = AdvancedPage = new TImportAdvancedPage;
    tsOptions = OptionsPage = new TImportOptionsPage;
    // In the order of TImportPage.
    for (QWidget* page :
         {tsMDBSource, tsXLSOptions, tsMDBOptions, tsDBFOptions, tsXMLOptions, tsTXTOptions,
          tsCSVOptions, tsHTMLOptions, tsXMLDocOptions, tsXlsxOptions, tsDocxOptions, tsODSOptions,
          tsODTOptions, tsFormats, tsDataFormats, tsImportAdvanced, tsOptions})
        InsertPage(page);
    CreateXLSPage();
    CreateAccessPages();
    CreateCSVPage();
    BindPages();
    // Matched to the pages by position alone: the first text belongs to the opening page, the last
    // to the finishing page, and the 17 between follow the insertion order above. A page added or
    // moved there needs the same change here, or the later texts shift onto the wrong pages.
    const QStringList comments = {
        Loc("sImportBeginInfo", "Choose the type and the file of the source."),
        Loc("sImportMDBSourceInfo", "Choose a table or a query of the source."),
        Loc("sImportXLSInfo", "Map the fields onto cell ranges."),
        Loc("sImportMapInfo", "Map the fields onto the source's fields."),
        Loc("sImportMapInfo", "Map the fields onto the source's fields."),
        Loc("sImportMapInfo", "Map the fields onto the source's fields."),
        Loc("sImportTXTInfo", "Set the columns of the fields in the text."),
        Loc("sImportColumnsInfo", "Map the fields onto the source's columns."),
        Loc("sImportColumnsInfo", "Map the fields onto the source's columns."),
        Loc("sImportColumnsInfo", "Map the fields onto the source's columns."),
        Loc("sImportColumnsInfo", "Map the fields onto the source's columns."),
        Loc("sImportColumnsInfo", "Map the fields onto the source's columns."),
        Loc("sImportColumnsInfo", "Map the fields onto the source's columns."),
        Loc("sImportColumnsInfo", "Map the fields onto the source's columns."),
        Loc("sImportFormatsInfo", "Set the formats of numbers, dates and times."),
        Loc("sImportDataFormatsInfo", "Set the formats of the fields."),
        Loc("sImportAdvancedInfo", "Choose the import mode and the key columns."),
        Loc("sImportOptionsInfo", "Choose when to commit and how many records to import."),
        Loc("sImportFinishInfo", "Run the import."),
    };
    for (int i = 0; i < comments.size() && i < PageCount(); ++i)
        SetPageComment(i, comments[i]);
}

void TfmCustomImport::BindPages()
{
    // The pages are bound once, but this reads Loading at every call, so they can tell edits made
    // by the user from changes made while EngineToControls fills the controls. It captures the
    // form and must not be called after the form is gone.
    const auto quiet = [this] { return Loading; };
    TXTPage->Bind(Engine(), quiet);
    CSVPage->Bind(Engine(), quiet);
    FormatsPage->Bind(Engine()->Formats(), quiet);
    DataFormatsPage->Bind(Engine()->FieldFormats(), quiet);
    OptionsPage->Bind(Engine()->Options(), quiet);
    AdvancedPage->Bind(Engine(), quiet);
    AccessSourcePage->Bind(Engine(), quiet);
    DBFPage->Bind(Engine(), quiet);
    XLSPage->Bind(Engine(), quiet);
}

void TfmCustomImport::CreateXLSPage()
{
    // Both callbacks are evaluated when the page asks, not when they are set, so the answer
    // follows the wizard as it moves from page to page.
    XLSPage->ShowsMapped = [this] { return CurrentPage <= ipFormats; };
    XLSPage->Shown = [this] { return ActivePage() == tsXLSOptions; };
    // ApplyMapToControls moves the lines of the engine's Map into the page and does nothing when
    // the Map is empty.
    connect(XLSPage, &TImportXLSPage::RangesEdited, this, [this] { ApplyMapToControls(); });
    ShareErrorsAsNull(XLSPage->chXLSErrorsAsNull);
}

void TfmCustomImport::LoadXLSPreview()
{
    // The grids show the reader's cells: they go before the reader does.
    XLSPage->ClearSheets();
    auto file = std::make_unique<sorrel::TxlsFile>();
    file->SetFileName(Engine()->FileName);
    // Two kinds of failure meet here: an exception while reading makes ReadSource return false,
    // and a load can also end quietly with Loaded() false. Either just sets WrongFormat, which
    // LoadSource turns into the message. A cancelled load leaves by EAbort instead.
    if (!ReadSource([&](const std::atomic<bool>&) { file->Load(); }) || !file->Loaded()) {
        WrongFormat = true;
        return;
    }
    // The reader is handed to the page, which needs it for as long as its grids show the cells.
    XLSPage->ShowWorkbook(std::move(file));
}

void TfmCustomImport::CreateCSVPage()
{
    TXTPage->ShowsMapped = [this] { return CurrentPage <= ipFormats; };
    connect(TXTPage, &TImportTXTPage::CharsetChosen, this, [this] { TXTCharsetChanged(); });
    CSVPage->ShowsMapped = [this] { return CurrentPage <= ipFormats; };
    connect(CSVPage, &TImportCSVPage::ColumnEdited, this, [this] { ApplyMapToControls(); });
    connect(CSVPage, &TImportCSVPage::CharsetChosen, this, [this] {
        // While the controls are being filled, a change of the combo is not the user's choice and
        // must not start another read of the file.
        if (Loading)
            return;
        try {
            // Passing false keeps the charset the user has just picked; with true the file's
            // signature could replace it at once.
            LoadCSVPreview(false);
        } catch (const EAbort&) {
        } catch (const std::exception& error) {
            // The program's own exceptions carry their text in Message(); for others, what() is
            // taken as UTF-8. EAbort has its own handler ahead of this one, so a cancelled load
            // shows no message.
            const auto* own = dynamic_cast<const Exception*>(&error);
            ErrorMessage(own ? own->Message() : QString::fromUtf8(error.what()));
        }
    });
}

// ---------------------------------------------------------------------------------------
// Page model and moves

TfrTripleList* TfmCustomImport::MapLists(TImportType type) const
{
    // Only these three types are mapped with a triple list. The others give null, which
    // PageChanged tests before it sets the focus.
    switch (type) {
    case itDBF:
        return DBFPage->Lists;
    case itXML:
        return XMLPage->Lists;
    case itMDB:
        return MDBMapPage->Lists;
    default:
        return nullptr;
    }
}

void TfmCustomImport::ShowOptionPages(TImportType type)
{
    // Relies on the source and option pages standing next to each other in TImportPage, from
    // ipMDBSource to ipODTOptions. A page placed outside that range would stay visible after a
    // change of type.
    for (int i = ipMDBSource; i <= ipODTOptions; ++i)
        SetTabVisible(i, false);
    SetTabVisible(ImportOptionPage(type), true);
    // This type needs two pages: with itMDB both ipMDBSource and ipMDBOptions are shown, while
    // itCSV shows ipCSVOptions alone.
    if (type == itMDB)
        SetTabVisible(ipMDBSource, true);
}

QList<int> TfmCustomImport::VisiblePages() const
{
    QList<int> pages;
    for (int i = 0; i < PageCount(); ++i)
        if (TabVisible(i))
            pages.append(i);
    return pages;
}

void TfmCustomImport::SetCurrentPage(int index)
{
    CurrentPage = index;
}

void TfmCustomImport::UpdateButtons()
{
    TfmThreadedWizard::UpdateButtons();
    // A template can be loaded only on the opening page and saved only on the finishing one, and
    // neither while the import is running.
    aLoadTemplate->setEnabled(!IsProcessing() && ActivePage() == tsBegin);
    aSaveTemplate->setEnabled(!IsProcessing() && ActivePage() == tsFinish);
}

void TfmCustomImport::aNextExecute()
{
    // Leaving the advanced page forwards is refused until the key columns are settled;
    // CheckKeyColumns has already told the user why.
    if (ActivePageIndex() == ipImportAdvanced && !CheckKeyColumns())
        return;
    const int index = GetNextPageIndex();
    const int from = CurrentPage;
    // CurrentPage moves first and the visible page follows in the inherited call at the end. An
    // exception puts CurrentPage back and leaves the wizard where it is: silently for EAbort, with
    // a message otherwise.
    try {
        SetCurrentPage(index);
    } catch (const EAbort&) {
        CurrentPage = from;
        return;
    } catch (const std::exception& error) {
        CurrentPage = from;
        const auto* own = dynamic_cast<const Exception*>(&error);
        ErrorMessage(own ? own->Message() : QString::fromUtf8(error.what()));
        return;
    }
    TfmThreadedWizard::aNextExecute();
}

void TfmCustomImport::aBackExecute()
{
    const int index = GetPrevPageIndex();
    // A negative index means there is no earlier page to go to.
    if (index < 0)
        return;
    try {
        SetCurrentPage(index);
    } catch (const std::exception&) {
        return;
    }
    TfmThreadedWizard::aBackExecute();
}

void TfmCustomImport::PageChanged()
{
    TfmThreadedWizard::PageChanged();
    // Takes the index from the page really shown, so CurrentPage is right however the wizard got
    // there.
    CurrentPage = ActivePageIndex();
    QWidget* page = ActivePage();
    if (page == tsMDBSource) {
        TImportAccessSourcePage* source = AccessSourcePage;
        // When the table list is enabled, the focused table is copied to the engine at once, so a
        // user who moves on without clicking still imports the table seen as selected. When it is
        // disabled, the source is a query and the SQL editor takes the focus.
        if (source->tlMDBTables->isEnabled()) {
            source->tlMDBTables->setFocus();
            if (const TcxTreeListNode* node = source->tlMDBTables->FocusedNode())
                Engine()->AccessTableName = node->Texts(0);
        } else
            source->frMDBSQL->setFocus();
    } else if (TfrTripleList* lists = MapLists(Engine()->ImportType());
               lists && CurrentPage == ImportOptionPage(Engine()->ImportType()))
        lists->FocusDestinations();
    else if (page == tsImportAdvanced) {
        // Rebuilt on each visit, because the mapping on the earlier pages may have changed since
        // the last one.
        FillKeyColumns();
        AdvancedPage->dlKeyColumns->AvailableList()->setFocus();
    } else if (page == tsTXTOptions)
        TXTPage->tlTXTFields->setFocus();
    else if (page == tsCSVOptions)
        CSVPage->tlCSVFields->setFocus();
    else if (page == tsXLSOptions)
        XLSPage->tlXLSFields->setFocus();
    else if (TImportTabsPage* tabs = TabsPage(Engine()->ImportType());
             tabs && CurrentPage == ImportOptionPage(Engine()->ImportType()))
        tabs->Fields->setFocus();
    // Runs for every page, so the actions are brought up to date when the XLS page is left as well
    // as when it is entered.
    XLSPage->UpdateActions();
}

// Returns true when the advanced page accepts the key columns for the engine; otherwise warns the
// user and returns false, which keeps aNextExecute on the page.
bool TfmCustomImport::CheckKeyColumns()
{
    if (AdvancedPage->KeyColumnsDone(*Engine()))
        return true;
    ShowMessageDialog(Loc("sDefineKeys", "Please, don't forget to define key columns"), mtWarning,
                      {mbOK});
    return false;
}

void TfmCustomImport::FillKeyColumns()
{
    // The map is built from the controls into a local list, so the engine's own Map stays as it
    // is.
    QStringList map;
    BuildMap(Engine()->ImportType(), map);
    AdvancedPage->ShowKeyColumns(map, Engine()->DestinationFields,
                                 Engine()->Options()->KeyColumns);
}

// ---------------------------------------------------------------------------------------
// Engine and pages

void TfmCustomImport::EngineToControls()
{
    Loading = true;
    // The guard resets Loading on every way out, including an exception from one of the pages. If
    // the flag stayed true, the pages would go on treating the user's edits as loading.
    const auto done = qScopeGuard([this] { Loading = false; });
    TImportEngine* engine = Engine();
    TXTPage->LoadFrom(*engine);
    CSVPage->LoadFrom(*engine);
    XLSPage->LoadFrom(*engine);
    DBFPage->LoadFrom(*engine);
    // The engine keeps one setting for all spreadsheet types, so each page's box shows the same
    // value.
    for (QCheckBox* box : {chXlsxErrorsAsNull, chODSErrorsAsNull})
        box->setChecked(engine->ErrorValuesAsNull);
    for (TImportTabsPage* tabs : {HTMLPage, XlsxPage, DocxPage, ODSPage, ODTPage, XMLDocPage})
        tabs->ShowSkip();
    edXMLDocXPath->setText(engine->XMLDocXPath);
    // findData gives -1 for a value that is not listed, which would leave the combo empty; the
    // maximum with 0 selects the first entry instead.
    cbXMLDocDataLocation->setCurrentIndex(
        std::max(0, cbXMLDocDataLocation->findData(int(engine->XMLDocDataLocation))));
    FormatsPage->LoadFrom(*engine->Formats());
    DataFormatsPage->LoadFrom(*engine->FieldFormats());
    AdvancedPage->LoadFrom(*engine);
    OptionsPage->LoadFrom(*engine->Options());
    // Comes last because it reads the mapping from the controls and the key columns from the
    // engine, and expects the pages to be loaded.
    FillKeyColumns();
}

// Returns the names that the reader delivers. Cancelling raises EAbort and a failed read raises
// Exception, so a returned list means that the read went through.
QStringList TfmCustomImport::LoadNames(const std::function<void(QStringList* names)>& read)
{
    QStringList names;
    RunLoadingOrRaise([&] { read(&names); });
    return names;
}

// Runs the work under the loading window and passes its failure on to the caller. The exception is
// caught inside the work, kept as text and raised again as Exception after RunLoading has
// returned, when the window is gone. Its original type is lost, so callers can rely only on the
// message.
void TfmCustomImport::RunLoadingOrRaise(const std::function<void()>& work)
{
    QString failure;
    if (!RunLoading([&](const std::atomic<bool>&) {
            try {
                work();
            } catch (const Exception& error) {
                failure = error.Message();
            } catch (const std::exception& error) {
                failure = QString::fromUtf8(error.what());
            }
        }))
        throw EAbort();
    if (!failure.isEmpty())
        throw Exception(failure);
}

// Unlike RunLoadingOrRaise, this does not raise a failed read: the text goes to WrongFormatReason
// and the result is false, so the caller can mark the source as wrong. Cancelling still raises
// EAbort.
bool TfmCustomImport::ReadSource(const std::function<void(const std::atomic<bool>& stop)>& read)
{
    bool failed = false;
    if (!RunLoading([&](const std::atomic<bool>& stop) {
            try {
                read(stop);
            } catch (const std::exception& error) {
                NoteWrongFormat(error);
                failed = true;
            }
        }))
        throw EAbort();
    return !failed;
}

// A source without a single field is treated as one of the wrong format. The names go to the lists
// even when there are none.
void TfmCustomImport::ShowSourceFields(TImportMapListPage* page, const QStringList& names)
{
    if (names.isEmpty())
        WrongFormat = true;
    page->Lists->SetSources(names, -1);
}

void TfmCustomImport::ReadSourceFields(TImportMapListPage* page,
                                       const std::function<void(QStringList* names)>& read)
{
    QStringList names;
    if (!ReadSource([&](const std::atomic<bool>&) { read(&names); }))
        names.clear();
    ShowSourceFields(page, names);
}

// Shows the loading window, runs the work and returns its runner's result; callers take false as
// cancelled and raise EAbort. The work gets a flag that cancelling sets, and it has to test that
// flag itself to end early.
bool TfmCustomImport::RunLoading(const std::function<void(const std::atomic<bool>& stop)>& work)
{
    std::unique_ptr<TfmSorrel3Loading> window(ShowLoadingWindow(this, Engine()->FileName));
    const TDeferredDeleteHold hold;
    // Lets the window paint before the work begins. User input is held back, so a click cannot
    // start another action in the middle of this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Shared by both functions below, so the flag lives as long as either of them is kept, even
    // beyond this method.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    const std::function<void()> run = [work, stop] { work(*stop); };
    const std::function<void()> cancel = [stop] { stop->store(true); };
    // When LoadingRunner is set, it takes over the work and the cancelling, and RunServerWork is
    // not used.
    if (LoadingRunner)
        return LoadingRunner(run, cancel);
    return RunServerWork(run, cancel, window.get(), 300);
}

void TfmCustomImport::LoadSource()
{
    // A source already read is not read again. The flag is cleared on the last line alone, so
    // after a cancel, a missing file or a wrong format the next call tries again.
    if (!SourceChanged)
        return;
    TImportEngine* engine = Engine();
    const QString fileName = engine->FileName;
    // exists() is also true for a folder, hence the second test.
    if (!QFileInfo::exists(fileName) || QFileInfo(fileName).isDir())
        throw Exception(Loc("sFileDoesNotExist", "File %1 does not exist").arg(fileName));
    // Both are left over from the previous attempt; without the reset an old failure would be
    // reported for a good file.
    WrongFormat = false;
    WrongFormatReason.clear();
    switch (engine->ImportType()) {
    case itXLS:
        LoadXLSPreview();
        break;
    case itTXT: {
        TSlCharsetType encoding = TSlCharsetEnums::ctWinDefined;
        QStringList lines;
        if (!RunLoading([&](const std::atomic<bool>& stop) {
                lines = TSorrel3TXTViewer::ReadLines(fileName, encoding, true, &stop);
            }))
            throw EAbort();
        // The viewer, the combo and the engine all get the same encoding, so the import reads the
        // text as the preview shows it. Nothing is changed before the read has succeeded.
        TXTPage->TXTViewer->SetLines(lines);
        TXTPage->TXTViewer->SetEncoding(encoding);
        TXTPage->SelectCharset(encoding);
        engine->SetEncoding(encoding);
        break;
    }
    case itCSV:
        LoadCSVPreview(true);
        break;
    case itHTML:
        LoadHTMLPreview();
        break;
    case itXlsx:
        LoadXlsxPreview();
        break;
    case itDocx:
        LoadDocxPreview();
        break;
    case itODS:
        LoadODSPreview();
        break;
    case itODT:
        LoadODTPreview();
        break;
    case itXMLDoc:
        LoadXMLDocPreview();
        break;
    case itXML:
        ReadSourceFields(XMLPage,
                         [engine](QStringList* names) { engine->GetXMLFieldNames(names); });
        break;
    case itMDB: {
        // The reader's own words (a wrong password, a query it cannot run) are shown.
        const QStringList names =
            LoadNames([engine](QStringList* read) { engine->GetAccessFieldNames(read); });
        ShowSourceFields(MDBMapPage, names);
        break;
    }
    case itDBF:
        ReadSourceFields(DBFPage,
                         [engine](QStringList* names) { engine->GetDBFFieldNames(names); });
        break;
    default:
        break;
    }
    // The preview loaders only set WrongFormat; the message is shown here, in one place. EAbort
    // then stops the caller's move without a second message, as aNextExecute handles it silently.
    if (WrongFormat) {
        ErrorMessage(WrongFormatReason.isEmpty() ? Loc("sWrongImportFileFormat", "Wrong file format")
                                                 : WrongFormatReason);
        throw EAbort();
    }
    SourceChanged = false;
}

// Keeps the reader's text for LoadSource, which shows it in place of the general wrong-format
// message.
void TfmCustomImport::NoteWrongFormat(const std::exception& error)
{
    const auto* known = dynamic_cast<const Exception*>(&error);
    WrongFormatReason = known ? known->Message() : QString::fromUtf8(error.what());
}

// Only the CSV and TXT pages have their charset asked here; any other type gets ctWinDefined.
TSlCharsetType TfmCustomImport::GetCharsetIndex(TImportType type)
{
    if (type == itCSV)
        return CSVPage->Charset();
    return type == itTXT ? TXTPage->Charset() : TSlCharsetEnums::ctWinDefined;
}

// Reads the first records of the file, up to kCSVPreviewRecords, and shows them on the CSV page.
// With automatic set, a charset given by the file's signature wins over the one in the combo;
// without it the combo decides.
void TfmCustomImport::LoadCSVPreview(bool automatic)
{
    TImportEngine* engine = Engine();
    const QString fileName = engine->FileName;
    if (!QFileInfo::exists(fileName) || QFileInfo(fileName).isDir())
        throw Exception(Loc("sFileDoesNotExist", "File %1 does not exist").arg(fileName));
    // The charset, delimiter and quote are taken before the work starts, so the work itself
    // touches neither the controls nor the engine.
    TSlCharsetType chosen = GetCharsetIndex(itCSV);
    const QChar delimiter = engine->Delimiter;
    const QChar quote = engine->Quote;
    QList<QStringList> records;
    TSlCharsetType used = chosen;
    if (!RunLoading([&](const std::atomic<bool>& stop) {
            TSorrelTextReader reader;
            reader.Open(fileName);
            // A signature of type ctWinDefined says nothing about the charset, so the combo's
            // choice stays.
            if (automatic && reader.Signature().Type != TSlCharsetEnums::ctWinDefined)
                used = reader.Signature().Type;
            reader.SetEncoding(used);
            records = ReadDelimitedRecords(
                [&](QString& line, QString& ending) { return reader.ReadLine(line, &ending); },
                delimiter, quote, kCSVPreviewRecords, &stop);
        }))
        throw EAbort();
    // Reached only after a completed read, so a cancelled one leaves the combo's charset, the
    // engine's encoding and the shown records as they were.
    if (used != chosen)
        CSVPage->SelectCharset(used);
    engine->SetEncoding(used);
    CSVPage->ShowRecords(std::move(records));
}

void TfmCustomImport::FillFieldLists()
{
    // Fills the mapping page once per change of the fields. Filling it again on each visit could
    // throw away the mapping the user has made.
    if (!FieldsChanged)
        return;
    if (IImportMapPage* page = MapPage(Engine()->ImportType()))
        page->FillFields(Engine()->DestinationFields);
    FieldsChanged = false;
}

// Gives the mapping page of a type behind one interface, so the methods below need no switch of
// their own. The default leaves the choice to TabsPage, and callers test the result for null.
IImportMapPage* TfmCustomImport::MapPage(TImportType type) const
{
    switch (type) {
    case itXLS:
        return XLSPage;
    case itTXT:
        return TXTPage;
    case itCSV:
        return CSVPage;
    case itDBF:
        return DBFPage;
    case itXML:
        return XMLPage;
    case itMDB:
        return MDBMapPage;
    default:
        return TabsPage(type);
    }
}

void TfmCustomImport::BuildMap(TImportType type, QStringList& map) const
{
    if (const IImportMapPage* page = MapPage(type))
        page->BuildMap(map);
}

void TfmCustomImport::BuildEngineMap(TImportEngine& engine)
{
    // A mapping page never filled leaves the map the engine was given.
    if (FieldsChanged)
        return;
    // The pages' lines are to replace the old map, not join it. For a type without a mapping page
    // the map ends up empty.
    engine.Map.clear();
    BuildMap(engine.ImportType(), engine.Map);
}

// Moves the engine's map into the controls of the current type's page. The map is cleared
// afterwards, so a second call does nothing until new lines are put there.
void TfmCustomImport::ApplyMapToControls()
{
    TImportEngine* engine = Engine();
    if (engine->Map.isEmpty())
        return;
    IImportMapPage* page = MapPage(engine->ImportType());
    for (const QString& line : std::as_const(engine->Map)) {
        // Splits at the first equals sign: "ID=A=1" gives the field "ID" and the value "A=1". A
        // line without the sign gives -1 and one that starts with it gives 0, and both are passed
        // over.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && page)
            page->ApplyMapLine(line.left(eq), line.mid(eq + 1));
    }
    engine->Map.clear();
    // Called once after all lines, so the page can bring itself up to date a single time. It is
    // not called when the map was empty from the start.
    if (page)
        page->MapApplied();
}

// A type without a mapping page counts as having nothing mapped.
bool TfmCustomImport::HasMappedField(TImportType type) const
{
    const IImportMapPage* page = MapPage(type);
    return page && page->HasMappedField();
}

// ---------------------------------------------------------------------------------------
// TXT page

void TfmCustomImport::TXTCharsetChanged()
{
    const TSlCharsetType encoding = GetCharsetIndex(itTXT);
    // Set before the file is looked at, so the choice reaches the engine even when no file has
    // been picked yet.
    Engine()->SetEncoding(encoding);
    if (Engine()->FileName.isEmpty() || !QFileInfo::exists(Engine()->FileName))
        return;
    try {
        // Reads the file again in the chosen charset, so the viewer shows the text as the engine
        // will now decode it.
        TXTPage->TXTViewer->LoadFromFile(Engine()->FileName, encoding, false);
    } catch (const std::exception& error) {
        const auto* own = dynamic_cast<const Exception*>(&error);
        ErrorMessage(own ? own->Message() : QString::fromUtf8(error.what()));
    }
}

} // namespace harlock
