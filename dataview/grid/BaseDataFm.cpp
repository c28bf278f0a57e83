/*
 * Runs the data side of a grid frame: it opens a table or query, shows the rows and their detail
 * levels in a grid, and keeps paging, sorting, filters, edits, the transaction and the status
 * panels in step. OpenQuery goes through BeforeOpenQuery, DoOpenDataSet and CompleteOpenQuery into
 * AfterOpen, which builds the main view and records it as the first entry of FLevelInfos;
 * AddLevelView appends detail levels behind it. CloseData takes all this down but keeps the filter
 * for the next open. Flags and counters such as FLevelOp, FSortLock and FBusy keep the grid's own
 * notifications from starting the same work again.
 */
#include "dataview/grid/BaseDataFm.h"

#include "dataview/grid/BaseAddGridLevelF.h"

#include "metamodel/core/MetaDatabases.h"
#include "platform/Clock.h"
#include "platform/db/FilterExpression.h"
#include "platform/db/Fields.h"
#include "platform/fib/FibErrors.h"
#include "foundation/locale/LanguageSource.h"
#include "foundation/util/SysErrors.h"
#include "settings/GridOptions.h"
#include "settings/IBOptions.h"
#include "settings/SettingsNotifier.h"
#include "shell/CommonFunx.h"
#include "shell/dialogs/AssociateColumnsF.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/FormStorage.h"
#include "widgets/core/StatusBar.h"
#include "widgets/grid/GridDetails.h"
#include "widgets/grid/GridNavigator.h"
#include "widgets/grid/GridPrint.h"

#include <algorithm>

#include <QPointer>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QStatusBar>
#include <QVBoxLayout>

namespace harlock {

// Number types fall back on a built-in format when the settings hold none. Date and time types
// return the setting as it is, even empty, and other types give empty text. A null grid makes each
// setting read as empty, so the fallbacks apply.
QString FieldDisplayFormat(const TField& field, const TBaseGridOptions* grid)
{
    // Takes a pointer to one of the getters, so the null check, the UTF-8 decoding and the
    // trimming are written once for all formats; a setting of blanks alone counts as empty.
    const auto setting = [grid](QByteArray (TBaseGridOptions::*get)() const) {
        return grid ? QString::fromUtf8((grid->*get)()).trimmed() : QString();
    };
    QString format;
    switch (field.DataType()) {
    case ftFloat:
    case ftCurrency:
        format = setting(&TBaseGridOptions::GetFloatFormatText);
        return format.isEmpty() ? TBaseGridOptions::GetFloatFormat(0) : format;
    case ftBCD:
    case ftFMTBcd:
        // Exact decimals: without a format of the settings, every digit of the scale.
        format = setting(&TBaseGridOptions::GetFloatFormatText);
        // The clamp keeps the count of zeros within 0 to 70 whatever the field reports, as a
        // negative count has no meaning here. A scale of 3 gives ",0.000".
        return format.isEmpty() ? QStringLiteral(",0.") + QString(std::clamp(field.Size(), 0, 70), QLatin1Char('0'))
                                : format;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        format = setting(&TBaseGridOptions::GetIntFormat);
        return format.isEmpty() ? TBaseGridOptions::GetIntegerFormat() : format;
    case ftDate:
        return setting(&TBaseGridOptions::GetDateFormat);
    case ftTime:
        return setting(&TBaseGridOptions::GetTimeFormat);
    case ftDateTime:
    case ftTimeStamp:
        return setting(&TBaseGridOptions::GetDateTimeFormat);
    default:
        return {};
    }
}

// Works out a column width in characters, or 0 for "leave the width alone", which
// SetupFieldFormats honours by not setting it. Numbers and dates take the longer of the format
// text and a minimum: an integer with the format ",0" gets 10, a date with a 20-character format
// gets 20.
int FieldDisplayWidth(const TField& field, const QString& format, int stringLimit, bool showTextFields)
{
    const int length = int(format.size());
    switch (field.DataType()) {
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
        return std::max(length, field.Precision());
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        return std::max(length, 10);
    case ftDate:
        return std::max(length, 15);
    case ftTime:
        return std::max(length, 15);
    case ftDateTime:
    case ftTimeStamp:
        return std::max(length, 25);
    default:
        break;
    }
    if (IsStringFieldType(field.DataType())) {
        const int size = field.Size();
        // With a limit of 50, a field of size 255 gets 50 and one of size 20 keeps 20. Without a
        // limit (0 or less) the cap is 100, so size 255 gets 100.
        if (stringLimit > 0 && size >= stringLimit)
            return stringLimit;
        if (stringLimit <= 0 && size > 100)
            return 100;
        // Short fields still get five characters, so a CHAR(1) column stays wide enough to read
        // and to click.
        return std::max(size, 5);
    }
    // Text blobs get a width only while the settings show their text; the string limit applies to
    // them too, with 50 when there is none.
    if (showTextFields && IsMemoFieldType(field.DataType()))
        return stringLimit > 0 ? stringLimit : 50;
    return 0;
}

namespace {

// Number, date and time columns show the grid settings' formats (an empty date or
// time format is the locale's default) and take their widths from them; array columns
// keep their own text. stringLimit: the string width limit of the frame's database.
void SetupFieldFormats(TDataSet& dataSet, std::optional<int> stringLimit)
{
    // The application settings may not exist yet, so both they and the grid options are tested.
    // Without them strings have no limit and text fields count as shown.
    const TBaseGridOptions* grid = GetAppSettings() ? GetAppSettings()->GetGrid() : nullptr;
    // The limit passed by the caller wins, even when it is 0; the one in the settings is used only
    // when the caller has none.
    const int limit = stringLimit ? *stringLimit : grid ? grid->StrFldsWidth : 0;
    const bool showTextFields = grid ? grid->ShowTextFields : true;
    for (TField* f : dataSet.Fields()) {
        if (f->IsArray())
            continue;
        QString format;
        if (IsNumericFieldType(f->DataType()) || IsDateTimeFieldType(f->DataType())) {
            format = FieldDisplayFormat(*f, grid);
            f->SetDisplayFormat(format);
        }
        if (const int width = FieldDisplayWidth(*f, format, limit, showTextFields); width > 0)
            f->SetDisplayWidth(width);
    }
}

// The static lives inside the function so that it is built on first use and does not depend on the
// order in which other files' globals are initialized. It is empty until SetDataFrameFactory fills
// it.
TDataFrameFactory& Factory()
{
    static TDataFrameFactory factory;
    return factory;
}

// The wait cursor for the life of a scope.
class TWaitCursor {
public:
    // Qt keeps override cursors on a stack, so nested scopes are fine as long as each set has its
    // restore; the destructor gives that on exceptions too.
    TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

// A counted flag raised for the life of a scope.
class TFlagScope {
public:
    // The value found is kept and put back, not simply cleared. An inner scope on a flag that is
    // already raised therefore leaves it raised for the outer one.
    explicit TFlagScope(bool& flag) : FFlag(flag), FOld(flag) { FFlag = true; }
    ~TFlagScope() { FFlag = FOld; }

private:
    bool& FFlag;
    bool FOld;
};

// Pairs BeginUpdate with EndUpdate, also when an exception leaves the scope; a missed EndUpdate
// would leave the grid in its update state. The grid must outlive the object.
class TGridUpdate {
public:
    explicit TGridUpdate(TGridControl* grid) : FGrid(grid) { FGrid->BeginUpdate(); }
    ~TGridUpdate() { FGrid->EndUpdate(); }

private:
    TGridControl* FGrid;
};

// Splits milliseconds into hours, minutes, seconds and the rest: 3723004 gives 1, 2, 3 and 4,
// written "1:02:03.004". Hours are not wrapped at 24.
QString FormatDuration(qint64 ms)
{
    const qint64 h = ms / 3600000, m = ms / 60000 % 60, s = ms / 1000 % 60, z = ms % 1000;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(h)
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(s, 2, 10, QLatin1Char('0'))
        .arg(z, 3, 10, QLatin1Char('0'));
}

bool IsIntegerType(TFieldType t)
{
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc || t == ftLargeint;
}

bool IsFloatType(TFieldType t)
{
    return t == ftFloat || t == ftCurrency || t == ftBCD || t == ftFMTBcd;
}

bool IsDateType(TFieldType t)
{
    return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp;
}

// Brings the four date and time variants to one type. On any other type, text included, it returns
// false and leaves ts untouched, so callers must test the result before they use ts.
bool ToTimeStamp(const QVariant& value, TSQLTimeStamp& ts)
{
    const int id = value.metaType().id();
    if (id == qMetaTypeId<TSQLTimeStamp>())
        ts = value.value<TSQLTimeStamp>();
    else if (id == QMetaType::QDateTime)
        ts = TSQLTimeStamp::FromDateTime(value.toDateTime());
    else if (id == QMetaType::QDate)
        ts = TSQLTimeStamp::FromDate(value.toDate());
    else if (id == QMetaType::QTime)
        ts = TSQLTimeStamp::FromTime(value.toTime());
    else
        return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------- helpers

QString GridModeText(TGridMode mode)
{
    switch (mode) {
    case gmLoadAllRows:
        return QStringLiteral("Load All Rows");
    case gmLoadVisibleRows:
        return QStringLiteral("Load Visible Rows");
    default:
        return QStringLiteral("Default");
    }
}

// Reads back what GridModeText wrote into the form storage, so the two must keep the same literals
// and these must not be translated. Unknown or empty text means gmDefault.
TGridMode GridModeFromText(const QString& text)
{
    if (text == QLatin1String("Load All Rows"))
        return gmLoadAllRows;
    if (text == QLatin1String("Load Visible Rows"))
        return gmLoadVisibleRows;
    return gmDefault;
}

// Unlisted codes end as equality. qfClear has no operator; QuickFilter deals with it before it
// gets here.
TGridFilterOperator QuickFilterOperator(int operation)
{
    switch (operation) {
    case qfNotEqual:
        return foNotEqual;
    case qfLess:
        return foLess;
    case qfGreater:
        return foGreater;
    case qfLessEqual:
        return foLessEqual;
    case qfGreaterEqual:
        return foGreaterEqual;
    case qfLike:
        return foLike;
    default:
        return foEqual;
    }
}

// Counting works on every type, so it is allowed before the type is looked at. The other kinds
// need one of the listed types.
bool IsSummaryKindAllowed(TGridSummaryKind kind, TFieldType type)
{
    if (kind == skNone || kind == skCount)
        return true;
    // The test uses the numeric values of TFieldType, so its members must keep their positions;
    // inserting one in the enum would silently change which columns can be summarized.
    const int t = int(type);
    const bool numeric = (t >= 2 && t <= 11) || t == 14 || t == 25 || t == 32 || t == 36 || t == 37;
    if (!numeric)
        return false;
    // Types 9, 10, 11 and 36 take part in the other summaries but cannot be added up: for type 9
    // skSum gives false, while another listed kind gives true.
    if (kind == skSum)
        return !(t == 9 || t == 10 || t == 11 || t == 36);
    return true;
}

// A value that is no date or time comes back as its plain text. A time part of zero is dropped,
// leaving the ten characters of the date; FormatFilterValue relies on this when it looks for the
// blank before the time.
QString DateTimeToSQLText(const QVariant& value)
{
    TSQLTimeStamp ts;
    if (!ToTimeStamp(value, ts))
        return value.toString();
    const QString full = ts.ToString(); // "yyyy-mm-dd hh:nn:ss.ffff"
    if (ts.Time == 0)
        return full.left(10);
    return full;
}

// A rough test on the text: "SELECT " and, somewhere after it, " FROM ". Line breaks are turned
// into blanks first, so a FROM on a line of its own is found too. The answer decides whether
// sorting and filtering may go to the server.
bool IsSimpleSelectText(const QString& sql)
{
    QString text = sql.toUpper();
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const int select = text.indexOf(QLatin1String("SELECT "));
    if (select < 0)
        return false;
    return text.indexOf(QLatin1String(" FROM "), select) > select;
}

// Collects the words of the statement in order and returns the table name in the form it is
// stored: unquoted names in upper case, quoted ones as written. Empty when no word follows a FROM.
QString FindStatementTable(const QString& sql)
{
    // Words outside comments and literals; the one after the first FROM.
    QStringList words;
    QString word;
    const int n = int(sql.size());
    auto flush = [&] {
        if (!word.isEmpty())
            words << word;
        word.clear();
    };
    for (int i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            flush();
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            flush();
            const int end = sql.indexOf(QLatin1String("*/"), i + 2);
            // Stops on the closing slash, since the loop's own ++i then steps past it. A comment
            // that is never closed swallows the rest of the text.
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char('\'')) {
            flush();
            ++i;
            // A doubled quote is part of the literal and is skipped as a pair: in 'it''s' the scan
            // ends at the last quote, not at the middle ones. A FROM inside a literal is therefore
            // never taken for the keyword.
            while (i < n && !(sql[i] == QLatin1Char('\'') &&
                              !(i + 1 < n && sql[i + 1] == QLatin1Char('\''))))
                i += sql[i] == QLatin1Char('\'') ? 2 : 1;
        } else if (c == QLatin1Char('"')) {
            flush();
            const int end = sql.indexOf(QLatin1Char('"'), i + 1);
            words << sql.mid(i, (end < 0 ? n : end + 1) - i);
            i = end < 0 ? n : end;
        } else if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$')) {
            word += c;
        } else {
            flush();
        }
    }
    flush();
    // For "select ID from emp E" the words are select, ID, from, emp and E; the third matches
    // without regard to case, so the result is EMP.
    for (int i = 0; i + 1 < words.size(); ++i)
        if (words[i].compare(QLatin1String("FROM"), Qt::CaseInsensitive) == 0) {
            const QString& t = words[i + 1];
            if (t.startsWith(QLatin1Char('"')))
                return t.mid(1, t.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
            return t.toUpper();
        }
    return {};
}

// ---------------------------------------------------------------- options, params, sort list

void TDataStaticOptions::Load(const TManagerDatabase* database)
{
    // Without a database the options keep the values they have.
    if (database) {
        SQLFilter = database->SQLFilter;
        SelectAll = database->SelectAll;
        SQLSort = database->SQLSort;
        LoadAllRowsMode = database->LoadAllRowsMode;
        LimitRecords = database->LimitRecords;
        SwitchToGridModeRecs = database->SwitchToGridModeRecs;
        StoreResult = database->StoreResult;
    }
}

void TQueryParams::Add(const QString& name, const QVariant& value, int typeCode)
{
    FItems.push_back({name, value, typeCode});
}

TQueryParam& TQueryParams::AddItem()
{
    return FItems.emplace_back();
}

// The items are copied, so changes to the copy leave the original as it was.
std::unique_ptr<TQueryParams> TQueryParams::Clone() const
{
    auto copy = std::make_unique<TQueryParams>();
    copy->FItems = FItems;
    return copy;
}

// Keeps both the index and the name of the field, so that RestoreSorting can find the column again
// by name when the index does not match after a reopen. A null field gives index -1 and an empty
// name.
TSortedFieldItem& TSortedFieldList::Add(const TField* field, bool descending)
{
    TSortedFieldItem& item = FItems.emplace_back();
    item.FieldIndex = field ? field->Index() : -1;
    item.FieldName = field ? field->FieldName() : QString();
    item.Descending = descending;
    item.DataType = field ? field->DataTypeCode() : 0;
    return item;
}

int TSortedFieldList::IndexOfFieldIndex(int fieldIndex) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].FieldIndex == fieldIndex)
            return int(i);
    return -1;
}

// Names are compared without regard to case; the first match counts, and -1 means none.
int TSortedFieldList::IndexOfFieldName(const QString& name) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].FieldName.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// The type is registered once, on the first call, and later calls return the same number. event()
// compares against it, so a fresh registration on each call would never match.
QEvent::Type TDataFrameEvent::EventType()
{
    static const int type = QEvent::registerEventType();
    return QEvent::Type(type);
}

QEvent::Type TDataFrameReloadEvent::EventType()
{
    static const int type = QEvent::registerEventType();
    return QEvent::Type(type);
}

// ---------------------------------------------------------------- frame

TBaseDataFrame::TBaseDataFrame(QWidget* owner) : QWidget(owner)
{
    FOptions = std::make_unique<TDataStaticOptions>(this);
    FDS = new TDataSource(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QWidget(this);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(2, 2, 2, 2);
    FFindBar = bar;
    FNavigator = new TGridNavigator(bar, QStringLiteral("Navigator"));
    LocalizeNavigatorHints(*FNavigator);
    barLayout->addWidget(FNavigator);
    FFindLabel = new QLabel(LocalizeString(QStringLiteral("sFind"), QStringLiteral("Find:")), bar);
    barLayout->addWidget(FFindLabel);
    FFindEdit = new QLineEdit(bar);
    FFindEdit->setObjectName(QStringLiteral("FindEdit"));
    FFindEdit->setFixedWidth(150);
    barLayout->addWidget(FFindEdit);
    barLayout->addStretch();
    layout->addWidget(bar);
    FGrid = new TGridControl(this, QStringLiteral("dgData"));
    // FPages is put into the layout on the next line, so the pages have to be built before it, and
    // the grid before them.
    BuildFramePages();
    layout->addWidget(FPages, 1);
    FStatus = new QStatusBar(this);
    FStatus->setSizeGripEnabled(false);
    // Panels are numbered from 1 in SetPanel and from 0 in FPanels. Panel 1 shows the fetched
    // count, 2 the modified mark, 3 read only, 4 the filter, and 5 the time or the focused detail
    // level.
    for (int w : {170, 90, 90, 120, 120, 150}) {
        auto* label = new QLabel(FStatus);
        label->setMinimumWidth(w);
        FStatus->addWidget(label);
        FPanels.push_back(label);
    }
    layout->addWidget(FStatus);
    FStatusInUse = FStatus;

    connect(FFindEdit, &QLineEdit::returnPressed, this, [this] {
        // Enter with Shift, Ctrl or Alt is left alone; only the plain key starts a search.
        if (QGuiApplication::keyboardModifiers() &
            (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
            return;
        // An exception must not leave a slot, because Qt's event loop does not carry it on.
        // FindInGrid throws on text it cannot convert, and the message is shown here.
        try {
            FindInGrid();
        } catch (const Exception& e) {
            ShowError(e.Message());
        }
    });
    // What depends on the focused view is brought up to date: export captions, the form page if it
    // is open, the status panels and the find hint. The view may be null while no level exists.
    FGrid->OnFocusedViewChanged = [this](TGridView*) {
        if (aExportData)
            UpdateExportCaptions();
        if (ActivePage() == fpForm)
            BuildFormView();
        UpdateStatus();
        TGridView* v = FocusedView();
        UpdateFindHint(v ? v->FocusedColumn() : nullptr);
    };
    connect(FGrid, &TGridControl::loadFinished, this, [this](TGridView* view, int count) {
        // Detail views load rows as well, but the fetched count and time in the status bar belong
        // to the main result.
        if (view == RootView()) {
            FFetched = std::max(FFetched, count);
            FFetchTime = ShownElapsed(FTimer);
            UpdateStatus();
        }
    });
    FGrid->OnLoadProgress = [this](TGridView& view, int count) {
        if (&view == RootView()) {
            // Only the size of the count matters, not its sign, and the maximum keeps the number
            // shown from running backwards when reports come in late.
            FFetched = std::max(FFetched, std::abs(count));
            UpdateStatus();
        }
    };
    // The rows read before a failed fetch stay: the count follows them, and a lost
    // connection is named beside it.
    connect(FGrid, &TGridControl::loadFailed, this, [this](TGridView* view, const QString&) {
        if (view == RootView()) {
            FFetched = std::max(FFetched, view->RecordCount());
            FFetchLost = view->LoadLostConnection();
            UpdateStatus();
        }
    });
    FGrid->OnLoadError = [this](TGridView&, const QString& message) {
        HandleAsyncException(message);
    };

    // The questions and messages go through replaceable functions; these are the defaults. The
    // answer of OnAsk is the index of the chosen caption, or -1 for none.
    OnAsk = &TBaseDataFrame::AskWithButtons;
    OnAssociateColumns = &AssociateColumns;
    OnShowError = [](const QString& text) { ErrorMessage(text); };
    // -1 means that the total is not known, which is different from 0, a result known to be empty.
    FTotal = -1;
    FNavigator->OnButtonClick = [this](TGridNavigator& navigator, int index, bool& handled) {
        NavigatorButtonClick(navigator, index, handled);
    };
    CreateActions();
    BuildDataMenu();
    WatchLanguage();
    connect(SettingsNotifier(), &TSettingsNotifier::Applied, this, [this] { ApplyGridSettings(); });
    FLayoutPending = true;
}

// Setting handled keeps the navigator from doing its own step. That happens when a delete is not
// confirmed, when a row is appended before all rows are in, and when a jump to the last row has to
// wait for the load.
void TBaseDataFrame::NavigatorButtonClick(TGridNavigator& navigator, int index, bool& handled)
{
    if (index == nbDelete && !ConfirmDeleteRecords())
        handled = true;
    if (index == nbAppend && navigator.DataSet() && !navigator.DataSet()->AllFetched()) {
        AppendRecord(navigator.DataSet());
        handled = true;
    }
    // The rows not fetched yet come through the view's loader (the waiting panel and its
    // Cancel in a threaded frame), never by a fetch on this thread.
    TDataSet* data = navigator.DataSet();
    if (index == nbLast && data && data->Active() && !data->AllFetched()) {
        // The navigator may be tied to a dataset other than the focused view's. The view to load
        // is the one that shows the navigator's data; if neither the focused view nor the root
        // does, the button keeps its normal action.
        TGridView* view = FocusedView();
        if (!view || view->DataSet() != data)
            view = RootView();
        if (view && view->DataSet() == data) {
            handled = true;
            // The rows may arrive after the frame is gone. The guarded pointer is tested first,
            // and a dataset closed in the meantime is not moved.
            QPointer<TBaseDataFrame> self(this);
            WhenAllRowsLoaded(view, [self, data] {
                if (self && data->Active())
                    data->Last();
            });
        }
    }
}

// Returns the index of the chosen caption in captions, or -1 when the dialog ended without one of
// them. Callers compare with 0, 1 and so on, so the order of the captions is part of the contract.
int TBaseDataFrame::AskWithButtons(const QString& text, const QStringList& captions)
{
    // Yes / No / Cancel questions are the standard box, whose default is Yes (Enter
    // never discards an edit); other captions get a button each.
    static const struct {
        const char* Name;
        TMsgDlgBtn Button;
        int Result;
    } standard[] = {{"Yes", mbYes, mrYes}, {"No", mbNo, mrNo}, {"Cancel", mbCancel, mrCancel}, {"OK", mbOK, mrOk}};
    TMsgDlgButtons buttons = 0;
    QList<int> resultOf;
    for (const QString& caption : captions) {
        // The accelerator mark is dropped before the comparison, so "&Yes" is found as Yes. Both
        // the translated and the English word are accepted.
        const QString bare = QString(caption).remove(QLatin1Char('&'));
        const auto it = std::find_if(std::begin(standard), std::end(standard), [&](const auto& b) {
            return bare == tr(b.Name) || bare == QLatin1String(b.Name);
        });
        // One caption that is not standard, or a button that is already used, gives up the
        // standard box for the whole question. {"Commit", "Rollback"} ends here at the first
        // caption, with resultOf empty.
        if (it == std::end(standard) || (buttons & MsgButton(it->Button))) {
            resultOf.clear();
            break;
        }
        buttons |= MsgButton(it->Button);
        resultOf << it->Result;
    }
    // resultOf runs parallel to captions: for Yes, No, Cancel a click on No returns mrNo, found at
    // index 1.
    if (!resultOf.isEmpty())
        return int(resultOf.indexOf(ShowMessageDialog(text, mtConfirmation, buttons)));
    const int result = ShowButtonsDialog(text, mtConfirmation, captions) - mrFirstCaption;
    return result >= 0 && result < captions.size() ? result : -1;
}

TBaseDataFrame::~TBaseDataFrame()
{
    // Descendants close the data in their own destructor (the datasets are
    // theirs); here only what is left is let go.
    FDestroying = true;
    // Loading is stopped before anything is taken apart, as its callbacks use this frame. The flag
    // raised above already makes UpdateStatus return at once.
    FGrid->StopLoading();
    SaveLayout();
    ClearFormView();
    UnwatchBlobRecord();
    // Each unhook takes its entry out of the list.
    while (!FHooks.empty()) {
        DetachHooks(FHooks.back());
        FHooks.pop_back();
    }
}

// Meant for descendants, whose datasets are gone by the time the base destructor runs. A failure
// is shown and not thrown, because an exception leaving a destructor ends the program.
void TBaseDataFrame::DestroyData()
{
    FDestroying = true;
    try {
        CloseAllData();
    } catch (const Exception& e) {
        ShowError(e.Message());
    }
}

// The host kind decides in SupportsRecordLimit whether the frame pages its rows. SetDatabase asks
// for that, so the host has to be set first.
void TBaseDataFrame::SetHost(int hostKind, TFormStorage* formStorage)
{
    FHostKind = hostKind;
    FFormStorage = formStorage;
}

// The main dataset is hooked and bound on each call, even with the same database, because a
// descendant may have made the dataset since the last one. The options are read again only when
// the database changes.
void TBaseDataFrame::SetDatabase(TManagerDatabase* database)
{
    if (TDataSet* ds = GetDataSet()) {
        HookDataSetEvents(ds, true);
        if (FDS->DataSet() != ds)
            FDS->SetDataSet(ds);
    }
    if (database == FDatabase)
        return;
    FDatabase = database;
    StyleMenus();
    FOptions->Load(database);
    // A limit of 0 stands for no limit. Where paging is supported, ResetLimit below also puts the
    // offset back to the first row.
    SetLimit(FOptions->SelectAll ? 0 : FOptions->LimitRecords);
    if (SupportsRecordLimit()) {
        FLimitOn = !FOptions->SelectAll;
        if (FLimitOn)
            ResetLimit();
    }
}

void TBaseDataFrame::SetTableName(const QString& name)
{
    // While levels are added or removed the name is left alone. Otherwise the entry of the main
    // level is changed along with it, since linked details look up their table there.
    if (FLevelOp)
        return;
    FTableName = name;
    if (!FLevelInfos.empty())
        FLevelInfos[0].TableName = name;
}

void TBaseDataFrame::SetSQL(const QString& text)
{
    // The table named in the statement is worked out here once, even when there is no dataset yet
    // to take the text.
    FStatementTable = FindStatementTable(text);
    if (TDataSet* ds = GetDataSet())
        SetSQLText(ds, text);
}

QString TBaseDataFrame::GetQueryText()
{
    TDataSet* ds = GetDataSet();
    return ds ? GetSQLText(ds) : QString();
}

bool TBaseDataFrame::HasData() const
{
    TDataSet* ds = GetDataSet();
    return ds && ds->Active() && ds->FieldCount() > 0;
}

TQueryParams* TBaseDataFrame::GetQueryParams()
{
    // Made on first use, so callers never get null; the frame owns the object.
    if (!FQueryParams)
        FQueryParams = std::make_unique<TQueryParams>();
    return FQueryParams.get();
}

void TBaseDataFrame::PrepareQueryParams()
{
    GetQueryParams()->Clear();
}

TGridView* TBaseDataFrame::RootView() const
{
    // The view of the first top-level grid level is the main result. It is null before the first
    // open and after CloseData has removed the levels.
    return FGrid->LevelCount() > 0 ? FGrid->Level(0)->View() : nullptr;
}

// Falls back on the main view when the grid has no focused one, so the result is null only when
// there is no main view either.
TGridView* TBaseDataFrame::FocusedView() const
{
    TGridView* v = FGrid->FocusedView();
    return v ? v : RootView();
}

TField* TBaseDataFrame::FocusedField() const
{
    TGridView* v = FocusedView();
    TGridColumn* c = v ? v->FocusedColumn() : nullptr;
    return c ? c->Field() : nullptr;
}

bool TBaseDataFrame::SupportsRecordLimit() const
{
    return FHostKind == hkTableEditor || FHostKind == hkViewEditor;
}

// ---------------------------------------------------------------- dataset events

void TBaseDataFrame::HookDataSetEvents(TDataSet* dataSet, bool main)
{
    if (!dataSet)
        return;
    // Hooking the same dataset twice does nothing, so the open path can call this each time
    // without running the handlers twice.
    for (const THooks& h : FHooks)
        if (h.DataSet == dataSet)
            return;
    THooks hooks;
    hooks.DataSet = dataSet;
    hooks.Main = main;
    // A dataset suspended before it was hooked is recorded without handlers; ResumeDataSetEvents
    // attaches them later.
    hooks.Suspended = std::find(FSuspendedHooks.begin(), FSuspendedHooks.end(), dataSet) !=
                      FSuspendedHooks.end();
    if (!hooks.Suspended)
        AttachHooks(hooks);
    FHooks.push_back(std::move(hooks));
}

// Adds the frame's handlers and keeps each event with the id it returned, which is what
// DetachHooks needs to remove exactly these and leave handlers of others in place. All datasets
// get the modification check and the error handlers; the rest depends on Main.
void TBaseDataFrame::AttachHooks(THooks& hooks)
{
    TDataSet* dataSet = hooks.DataSet;
    if (!dataSet)
        return;
    auto check = [this](TDataSet& ds) { CheckCanModify(ds); };
    hooks.Notify.push_back({&dataSet->BeforeInsert, dataSet->BeforeInsert.Add(check)});
    hooks.Notify.push_back({&dataSet->BeforeEdit, dataSet->BeforeEdit.Add(check)});
    hooks.Notify.push_back({&dataSet->BeforeDelete, dataSet->BeforeDelete.Add(check)});
    // A cancelled insert must not be counted by a later post, so the pending mark goes with it.
    hooks.Notify.push_back({&dataSet->AfterCancel, dataSet->AfterCancel.Add([this](TDataSet&) {
                                FNewRecordPending = false;
                                UpdateModifiedPanel();
                            })});
    auto error = [this](TDataSet&, const Exception& e, TDataAction& action) {
        // While FPassDataSetErrors is set the error goes on to the caller of the operation.
        // Otherwise the message is queued for display and the operation aborted, so the user sees
        // it once.
        if (FPassDataSetErrors) {
            action = daFail;
            return;
        }
        HandleAsyncException(e.Message());
        action = daAbort;
    };
    hooks.Errors.push_back({&dataSet->OnEditError, dataSet->OnEditError.Add(error)});
    hooks.Errors.push_back({&dataSet->OnPostError, dataSet->OnPostError.Add(error)});
    hooks.Errors.push_back({&dataSet->OnDeleteError, dataSet->OnDeleteError.Add(error)});
    if (hooks.Main) {
        hooks.Notify.push_back({&dataSet->AfterInsert, dataSet->AfterInsert.Add([this](TDataSet&) {
                                    MarkDataModified();
                                    // Remembers that the next post adds a row. DataSetAfterPost
                                    // cannot tell an insert from an edit by itself.
                                    FNewRecordPending = true;
                                })});
        hooks.Notify.push_back({&dataSet->AfterPost, dataSet->AfterPost.Add([this](TDataSet& ds) {
                                    DataSetAfterPost(ds);
                                })});
        hooks.Notify.push_back(
            {&dataSet->AfterDelete,
             dataSet->AfterDelete.Add([this](TDataSet& ds) { DataSetAfterDelete(ds); })});
    } else {
        // A detail level writes its changes at once, in the frame's transaction: the close
        // asks to commit them.
        hooks.Notify.push_back({&dataSet->AfterPost,
                                dataSet->AfterPost.Add([this](TDataSet&) { MarkDataModified(); })});
        hooks.Notify.push_back({&dataSet->AfterDelete, dataSet->AfterDelete.Add([this](TDataSet&) {
                                    MarkDataModified();
                                })});
    }
}

void TBaseDataFrame::DetachHooks(THooks& hooks)
{
    // Without a dataset there is nothing to remove the handlers from, but the lists are still
    // emptied. Calling it again is harmless for the same reason.
    if (hooks.DataSet) {
        for (auto& [event, id] : hooks.Notify)
            event->Remove(id);
        for (auto& [event, id] : hooks.Errors)
            event->Remove(id);
    }
    hooks.Notify.clear();
    hooks.Errors.clear();
}

void TBaseDataFrame::UnhookDataSetEvents(TDataSet* dataSet)
{
    for (auto it = FHooks.begin(); it != FHooks.end(); ++it)
        if (it->DataSet == dataSet) {
            DetachHooks(*it);
            FHooks.erase(it);
            return;
        }
}

void TBaseDataFrame::SuspendDataSetEvents(TDataSet* dataSet)
{
    if (!dataSet)
        return;
    // Each call adds an entry, even for a dataset already in the list, so suspensions nest: two of
    // them need two calls of ResumeDataSetEvents.
    FSuspendedHooks.push_back(dataSet);
    for (THooks& h : FHooks)
        if (h.DataSet == dataSet && !h.Suspended) {
            DetachHooks(h);
            h.Suspended = true;
        }
}

void TBaseDataFrame::ResumeDataSetEvents(TDataSet* dataSet)
{
    const auto it = std::find(FSuspendedHooks.begin(), FSuspendedHooks.end(), dataSet);
    if (!dataSet || it == FSuspendedHooks.end())
        return;
    FSuspendedHooks.erase(it);
    // Another entry for this dataset means an outer suspension still holds, and the handlers stay
    // off until that one ends as well.
    if (std::find(FSuspendedHooks.begin(), FSuspendedHooks.end(), dataSet) != FSuspendedHooks.end())
        return;
    for (THooks& h : FHooks)
        if (h.DataSet == dataSet && h.Suspended) {
            h.Suspended = false;
            AttachHooks(h);
        }
}

void TBaseDataFrame::CheckCanModify(TDataSet& ds)
{
    // Bit 2 of the dataset's tag marks it read-only for this frame, beside its own ReadOnly;
    // UpdateStatus tests the same pair for the panel. The exception stops the insert, edit or
    // delete before it begins.
    if (ds.ReadOnly() || (ds.Tag() & 2) != 0) {
        QApplication::beep();
        throw EAbort();
    }
}

void TBaseDataFrame::DataSetAfterPost(TDataSet&)
{
    MarkDataModified();
    StartTransactionForChanges();
    // Only a posted insert changes the counts. A total of -1 stays unknown instead of turning into
    // 0.
    if (FNewRecordPending) {
        FNewRecordPending = false;
        if (FTotal >= 0)
            ++FTotal;
        if (FFetched >= 0)
            ++FFetched;
    }
    UpdateStatus();
    UpdateModifiedPanel();
}

void TBaseDataFrame::DataSetAfterDelete(TDataSet&)
{
    MarkDataModified();
    StartTransactionForChanges();
    // Both counts are lowered only from above zero, so an unknown total stays -1 and an empty one
    // does not turn into "unknown".
    if (FTotal > 0)
        --FTotal;
    if (FFetched > 0)
        --FFetched;
    UpdateStatus();
}

// ---------------------------------------------------------------- opening

void TBaseDataFrame::OpenDataSet(TDataSet* dataSet)
{
    DoOpenDataSet(dataSet);
    FinishLevelOpen(dataSet);
}

// Prepares the columns of each view on the dataset once it is active. An open that has not
// finished yet leaves here at once, so it has to be called again when the rows are in.
void TBaseDataFrame::FinishLevelOpen(TDataSet* dataSet)
{
    if (!dataSet->Active())
        return;
    for (TGridView* v : FGrid->Views())
        if (v->DataSet() == dataSet) {
            TGridUpdate update(FGrid);
            SetupViewColumns(v);
            // A master row expanded before the rows came in shows only its own.
            TGridLevel* parent = v->Level() ? v->Level()->ParentLevel() : nullptr;
            auto* master = parent ? qobject_cast<TGridTableView*>(parent->View()) : nullptr;
            if (master && !v->GridMode() && master->ExpandedMasterRecord() >= 0)
                LinkDetailRecords(master, master->ExpandedMasterRecord(), v);
            RestoreDeferredLayout(v);
        }
}

// Opens the main query in this thread of control. The grid stays in update mode and the wait
// cursor is up until the method ends, whether it returns or throws.
void TBaseDataFrame::OpenQuery()
{
    TDataSet* ds = GetDataSet();
    if (!ds)
        return;
    TGridUpdate update(FGrid);
    std::unique_ptr<TWaitCursor> wait = std::make_unique<TWaitCursor>();
    BeforeOpenQuery(ds);
    try {
        DoOpenDataSet(ds);
    } catch (...) {
        // A failed open still records its time and drops the opening flag; left raised, it would
        // make UpdateStatus show "(empty)" for good. The exception then goes to the caller.
        FOpenTime = ShownElapsed(FTimer);
        FOpening = false;
        UpdateStatus();
        throw;
    }
    CompleteOpenQuery(ds);
}

// What must stand before rows can arrive: old extra result sets forgotten, handlers hooked, the
// source bound and the timer started. The opening flag is raised before UpdateStatus, so that the
// panel shows "(empty)".
void TBaseDataFrame::BeforeOpenQuery(TDataSet* ds)
{
    FResultSets.clear();
    FTransactionUsed = UsesOwnTransaction();
    HookDataSetEvents(ds, true);
    FDS->SetDataSet(ds);
    FOpening = true;
    UpdateStatus();
    FOpenTime = 0;
    FTimer.start();
}

void TBaseDataFrame::CompleteOpenQuery(TDataSet* ds)
{
    // The time is taken before the view is built, so it covers the open alone and not the work on
    // columns and layout.
    FOpenTime = ShownElapsed(FTimer);
    if (ds->Active()) {
        AfterOpen(ds);
        FinishOpen();
    }
    FOpening = false;
}

qint64 TBaseDataFrame::ElapsedRunTime() const
{
    return ShownElapsed(FTimer);
}

void TBaseDataFrame::ShowElapsedTime()
{
    SetPanel(5, FormatDuration(ElapsedRunTime()));
}

// Unlike OpenQuery this goes through ExecuteQuery, after BeforeOpenData has closed the old data
// and started the timer.
void TBaseDataFrame::OpenData()
{
    TDataSet* ds = GetDataSet();
    if (!ds)
        return;
    BeforeOpenData(ds);
    // The destructor writes the elapsed time on every way out, so it is also right when
    // ExecuteQuery throws.
    struct TStop {
        TBaseDataFrame* F;
        ~TStop() { F->FOpenTime = ShownElapsed(F->FTimer); }
    } stop{this};
    ExecuteQuery(ds);
}

void TBaseDataFrame::BeforeOpenData(TDataSet*)
{
    CloseData();
    FTransactionUsed = UsesOwnTransaction();
    // A statement run this way may change data, so the frame counts as modified from here on and
    // closing it settles the transaction.
    MarkDataModified();
    FTimer.start();
}

void TBaseDataFrame::SetOpenTime(qint64 ms)
{
    FOpenTime = ms;
}

// Builds everything that needs an open dataset, in an order that matters: the view and its level
// entry, then the columns, then filter, counts and sorting, and last the saved layout. It drops
// the opening flag first, since UpdateStatus shows no counts while that is raised.
void TBaseDataFrame::AfterOpen(TDataSet* dataSet)
{
    SetPanel(5, FormatDuration(FOpenTime));
    FOpening = false;
    if (!dataSet->Active())
        return;
    TGridView* view = nullptr;
    for (TGridView* v : FGrid->Views())
        if (v->DataSet() == dataSet)
            view = v;
    // An index equal to the number of levels makes GetResultView add a level. With an empty grid
    // that is index 0, which is the main result.
    if (!view)
        view = GetResultView(dataSet, FGrid->LevelCount());
    // The first entry must describe the main level: SetTableName, DeleteLevel and
    // IsLinkedDetailsSource all look at index 0. Its source is the frame's own FDS, which
    // DeleteLevelRec takes care not to delete.
    if (FLevelInfos.empty()) {
        TLevelInfo info;
        info.Level = view->Level();
        info.TableName = FTableName;
        info.DataSet = dataSet;
        info.Source = FDS;
        FLevelInfos.push_back(info);
    }
    if (auto* table = qobject_cast<TGridTableView*>(view))
        table->DetailFollowsFocus = FShowFKDetails && view == RootView();
    InstallLayoutAfterOpen();
    {
        TGridUpdate update(FGrid);
        SetupViewColumns(view);
        // Puts back the filter that CloseData saved. The columns have to exist by then, hence the
        // place after SetupViewColumns.
        if (!FSavedFilter.isEmpty() && view->Filter())
            view->Filter()->LoadFromStream(FSavedFilter);
    }
    // Rows read before the open ended (the first screen, or all of a short result).
    view->LayoutIfRowsIn();
    FAllFetched = AllRowsFetched(dataSet);
    UpdateTotalCount(dataSet);
    LimitChanged();
    FFetched = std::max(FFetched, view->RecordCount());
    UpdateStatus();
    // In grid mode the view fetches its rows as they come into sight; the
    // fetched count follows them.
    if (view == RootView() && view->Model()) {
        // The model is watched anew after each open; without dropping the old connection, a reopen
        // on the same model would run the handler twice.
        disconnect(FFetchedFollower);
        FFetchedFollower =
            connect(view->Model(), &QAbstractItemModel::rowsInserted, this, [this] {
                TGridView* root = RootView();
                if (root && root->RecordCount() > FFetched) {
                    FFetched = root->RecordCount();
                    UpdateStatus();
                }
            });
    }
    // A forced rebuild, as in RefreshData, starts without the old order; any other open puts the
    // sorted columns back.
    if (!FRebuildForced)
        RestoreSorting();
    // Further result sets go to the levels after the main one: the first of them, at index 0,
    // takes level 1.
    for (size_t i = 0; i < FResultSets.size(); ++i)
        if (FResultSets[i]) {
            TGridView* rv = GetResultView(FResultSets[i], int(i) + 1);
            SetupViewColumns(rv);
        }
    // The navigators and the layout follow the main dataset only; an open of another one stops
    // here.
    if (dataSet == GetDataSet()) {
        FNavigator->SetDataSet(dataSet);
        if (FBarNavigator)
            FBarNavigator->SetDataSet(dataSet);
        RestoreLayoutAfterOpen();
        FPages->setTabVisible(fpBlob, FBarManager && HasBlobFields());
        if (ActivePage() == fpForm)
            BuildFormView();
    }
}

void TBaseDataFrame::FinishOpen()
{
    // Marks the frame busy while the panels are written, so that a refresh or reload asked for
    // meanwhile returns without doing anything.
    TFlagScope busy(FBusy);
    UpdateStatus();
    UpdateModifiedPanel();
    UpdateFilterPanel();
    TGridView* v = FocusedView();
    UpdateFindHint(v ? v->FocusedColumn() : nullptr);
}

void TBaseDataFrame::UpdateFindHint(const TGridColumn* focused)
{
    FFindEdit->setToolTip(tr("Find in '%1'").arg(focused ? focused->Caption() : QString()));
}

// Closes everything and opens it again with the options read afresh and the columns rebuilt.
// ReloadData is the lighter way, which keeps levels and columns. Both do nothing while the frame
// is busy.
void TBaseDataFrame::RefreshData()
{
    if (FBusy)
        return;
    // Comes before anything is closed: if the user cancels or a record is refused, the frame stays
    // as it was with the edit still open.
    if (!SettleEditsBeforeReload())
        return;
    TWaitCursor wait;
    FRebuildForced = true;
    CloseData();
    FTransactionUsed = UsesOwnTransaction();
    FOptions->Load(FDatabase);
    FFetched = 0;
    FFetchLost = false;
    FTotal = -1;
    try {
        // A table is opened through its own statement with limit and offset; any other query is
        // run as it stands.
        if (!FTableName.isEmpty() && !GetQueryText().isEmpty())
            ReopenTableData(FOptions->SelectAll);
        else
            OpenQuery();
    } catch (...) {
        // Both flags are dropped on failure too. A rebuild flag left raised would cost the next
        // open its sorting.
        FOpening = false;
        FRebuildForced = false;
        throw;
    }
    FOpening = false;
    FRebuildForced = false;
}

void TBaseDataFrame::ReloadData()
{
    if (FBusy || FOpening)
        return;
    // A paged table is read again from its first page.
    if (FLimitOn)
        FOffset = 0;
    if (!FTableName.isEmpty())
        ReopenTableData(!FLimitOn || FOptions->SelectAll);
    else
        OpenQuery();
}

// Reads the table again with the present limit, offset, sorting and filter; the paging methods end
// here after they have moved the offset. With selectAll the rows are asked for without the limit.
void TBaseDataFrame::ReopenTableData(bool selectAll)
{
    if (FBusy)
        return;
    TFlagScope reopening(FReopening);
    FGrid->StopLoading();
    // Throws when posted records cannot be sent, and it does so before the close, so the dataset
    // stays open with those records.
    SendPostedRecordsBeforeClose();
    if (TDataSet* ds = GetDataSet())
        ds->Close();
    TGridUpdate update(FGrid);
    TWaitCursor wait;
    FAllRowsRequested = selectAll;
    FFetched = 0;
    FFetchLost = false;
    // OpenTableQuery can leave by an exception; the destructor clears the opening flag on that way
    // as well.
    struct TEnd {
        TBaseDataFrame* F;
        ~TEnd() { F->FOpening = false; }
    } end{this};
    OpenTableQuery(selectAll);
    // When all rows are read by option, the limit shown becomes the total itself.
    if (FOptions->SelectAll && FTotal > 0)
        FLimit = FTotal;
}

// Takes down the data, the levels and their views, and leaves behind only what the next open uses,
// such as FSavedFilter. With keepLayout the saved layout is not marked for loading again.
void TBaseDataFrame::CloseData(bool keepLayout)
{
    FGrid->StopLoading();
    // The views have to be saved while the dataset is still open and the columns exist. A failure
    // is shown but does not stop the close.
    if (TDataSet* main = GetDataSet(); main && main->Active() && Settings.SaveGridView &&
                                       (ActivePage() == fpGrid || ActivePage() == fpForm)) {
        try {
            SaveViews();
        } catch (const Exception& e) {
            ShowError(e.Message());
        }
    }
    if (!keepLayout)
        FLayoutPending = true;
    ClearFormView();
    TGridUpdate update(FGrid);
    std::vector<TGridView*> views = FGrid->Views();
    // Goes through a copy of the list from its end, so that views added later, such as details,
    // are closed before the ones they were added to.
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        if (TDataSet* ds = (*it)->DataSet(); ds && ds->Active())
            ds->Close();
    if (TDataSet* ds = GetDataSet()) {
        ds->SetFiltered(false);
        ds->SetFilter(QString());
    }
    FSortedFields.Clear();
    // Taking views apart can raise sorting notices; with the lock up, SortingChanged and
    // ServerFilter ignore them and no query is sent for data on its way out.
    ++FSortLock;
    if (TGridView* root = RootView(); root && root->Filter())
        FSavedFilter = root->Filter()->IsEmpty() ? QByteArray() : root->Filter()->SaveToStream();
    // Each call removes its level from the grid, which is what ends the loop. The main level, at
    // index 0, goes last.
    while (FGrid->LevelCount() > 0)
        DeleteLevelRec(FGrid->Level(FGrid->LevelCount() - 1));
    FLevelInfos.clear();
    --FSortLock;
}

// ---------------------------------------------------------------- edits and transactions

std::vector<TDataSet*> TBaseDataFrame::GridDataSets() const
{
    // The main dataset comes first and is left out of the second loop, so it is not listed twice;
    // level entries without a dataset are skipped.
    std::vector<TDataSet*> sets;
    if (TDataSet* ds = GetDataSet())
        sets.push_back(ds);
    for (const TLevelInfo& info : FLevelInfos)
        if (info.DataSet && info.DataSet != GetDataSet())
            sets.push_back(info.DataSet);
    return sets;
}

// A record merely put into edit does not count; something must have been changed in it. PostEdits
// is broader and takes each dataset in edit or insert state.
bool TBaseDataFrame::HasRecordBeingTyped() const
{
    const std::vector<TDataSet*> sets = GridDataSets();
    return std::any_of(sets.begin(), sets.end(), [](TDataSet* ds) {
        return (ds->State() == dsEdit || ds->State() == dsInsert) && ds->Modified();
    });
}

void TBaseDataFrame::SendPostedRecordsBeforeClose()
{
    // The abort exception ends the caller's work before it closes a dataset whose posted records
    // did not go out.
    if (!SendPostedRecords())
        throw EAbort();
}

bool TBaseDataFrame::SettleEditsBeforeReload()
{
    // A record being typed is not dropped by a reload: the frame asks whether to post it
    // (Cancel, or a refused post, keeps it); an untouched one goes.
    if (HasRecordBeingTyped()) {
        if (!PostEdits(true))
            return false;
    } else {
        CancelEdits();
    }
    return SendPostedRecords();
}

QString TBaseDataFrame::RecordChangedQuestion()
{
    return tr("The current record is changed.\r\nDo you want to post changes in the record? Click "
              "'No' to discard the changes.");
}

// True means that nothing is left in edit and the caller may go on; false means it must stop. That
// holds for a cancelled question and for a post the server refused.
bool TBaseDataFrame::PostEdits(bool ask)
{
    const std::vector<TDataSet*> sets = GridDataSets();
    auto editing = [](TDataSet* ds) { return ds->State() == dsEdit || ds->State() == dsInsert; };
    if (ask && std::any_of(sets.begin(), sets.end(), editing)) {
        const int answer = OnAsk(RecordChangedQuestion(), {tr("Yes"), tr("No"), tr("Cancel")});
        // 0 is Yes, 1 is No; Cancel or a dialog closed without an answer gives something else and
        // keeps the edit.
        if (answer != 0 && answer != 1)
            return false;
        if (answer == 1) {
            CancelEdits();
            return true;
        }
    }
    // A record the server refuses stays in edit with the error shown, so the
    // user can correct it; nothing typed is thrown away.
    for (TDataSet* ds : sets)
        if (editing(ds)) {
            try {
                ds->Post();
            } catch (const Exception& e) {
                OnShowError(e.Message());
                return false;
            }
        }
    return true;
}

void TBaseDataFrame::CancelEdits()
{
    // The try is inside the loop, so a dataset that fails to cancel does not keep the others in
    // edit.
    for (TDataSet* ds : GridDataSets())
        try {
            if (ds->State() == dsEdit || ds->State() == dsInsert)
                ds->Cancel();
        } catch (const Exception&) {
        }
}

bool TBaseDataFrame::HasUncommittedChanges()
{
    // All three are needed: an open transaction, one the frame uses itself, and a change made in
    // it. Without the last one, CloseTransaction ends the transaction without a question.
    return InTransaction() && FTransactionUsed && FModified;
}

void TBaseDataFrame::Commit()
{
    FModified = false;
}

void TBaseDataFrame::Rollback()
{
    FModified = false;
}

void TBaseDataFrame::FinishTransactionSilently()
{
    throw Exception(QStringLiteral("Not implemented"));
}

// Settles everything before the frame goes, in a fixed order: first the record being typed, as
// posting it may add a change to the transaction, then leftover edits, then the transaction
// itself.
void TBaseDataFrame::CloseTransaction()
{
    // A record still being typed is not dropped with the frame: the user posts it (the
    // transaction question then follows) or discards it; only the two buttons answer.
    if (HasRecordBeingTyped()) {
        int answer = -1;
        while (answer != 0 && answer != 1)
            answer = OnAsk(RecordChangedQuestion(), {tr("Yes"), tr("No")});
        // A refused post shows its reason; what is left is discarded with the frame.
        if (answer == 0)
            PostEdits(false);
    }
    CancelEdits();
    if (!InTransaction())
        return;
    // Nothing was changed, so there is nothing to ask about and the transaction ends quietly.
    if (!HasUncommittedChanges()) {
        FinishTransactionSilently();
        return;
    }
    // With the database set to commit by itself the question is skipped and the changes are
    // committed.
    bool commit = FDatabase && FDatabase->GetAutoCommit();
    if (!commit) {
        // Only the two buttons end the question: pending edits are never left
        // with an open transaction.
        int answer = -1;
        while (answer != 0 && answer != 1)
            answer =
                OnAsk(tr("There is uncommited transaction. Do you want to commit or rollback it?"),
                      {tr("Commit"), tr("Rollback")});
        commit = answer == 0;
    }
    if (!commit) {
        Rollback();
        return;
    }
    try {
        Commit();
    } catch (const EFIBCommitOutcomeUnknown& e) {
        // The transaction went with its attachment: there is nothing left to roll back.
        OnShowError(e.Message());
    } catch (const Exception& e) {
        OnShowError(
            tr("Errors occured during transaction commit. Transaction will be rolled back") +
            QStringLiteral("\r\n") + e.Message());
        Rollback();
    }
}

// ---------------------------------------------------------------- status

namespace {

// The tag a frame writes into a shared bar it owns.
int statusOwnerTag(const TBaseDataFrame* frame)
{
    // Makes a non-zero, non-negative int from the frame's address. The lowest bit is forced
    // because 0 means that nobody owns the bar.
    return int(reinterpret_cast<quintptr>(frame) & 0x7FFFFFFF) | 1;
}

} // namespace

// Writes to whichever bar is in use: the shared one, the frame's own, or a plain bar of the host
// whose direct child labels serve as panels. Numbers outside the labels are ignored for the last
// two.
void TBaseDataFrame::SetPanel(int panel, const QString& text)
{
    if (FSharedStatus) {
        // A shared bar takes text only from the frame whose tag it carries, so frames in the
        // background do not overwrite the active one. Unchanged text is not written again.
        if (OwnsStatusBar() && FSharedStatus->PanelText(panel) != text)
            FSharedStatus->SetPanelText(panel, text);
        return;
    }
    if (!FStatusInUse)
        return;
    if (FStatusInUse == FStatus) {
        if (panel >= 1 && panel <= int(FPanels.size()))
            FPanels[size_t(panel - 1)]->setText(text);
        return;
    }
    const auto labels = FStatusInUse->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    if (panel >= 1 && panel <= labels.size())
        labels[panel - 1]->setText(text);
}

// Reads a panel by the same three ways SetPanel writes it. A frame that does not own the shared
// bar gets empty text, not that of another frame.
QString TBaseDataFrame::StatusText(int panel) const
{
    if (FSharedStatus)
        return OwnsStatusBar() ? FSharedStatus->PanelText(panel) : QString();
    if (FStatusInUse == FStatus)
        return panel >= 1 && panel <= int(FPanels.size()) ? FPanels[size_t(panel - 1)]->text()
                                                          : QString();
    if (!FStatusInUse)
        return {};
    const auto labels = FStatusInUse->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    return panel >= 1 && panel <= labels.size() ? labels[panel - 1]->text() : QString();
}

void TBaseDataFrame::SetStatusBar(TStatusBar* bar)
{
    FSharedStatus = bar;
    FStatusInUse = bar ? nullptr : FStatus;
    FStatus->setVisible(!bar);
    // The watch on the previous bar is dropped first, so repeated calls do not pile up
    // connections.
    QObject::disconnect(FStatusFocusWatch);
    if (bar)
        // The user working in the grid sees its texts in the shared bar.
        FStatusFocusWatch = connect(qApp, &QApplication::focusChanged, this,
                                    [this](QWidget*, QWidget* now) {
                                        if (now && isAncestorOf(now))
                                            TakeStatusBar();
                                    });
    // A bar nobody owns yet shows the frame at once; otherwise the host hands it over.
    if (bar && bar->property("Tag").toInt() == 0)
        TakeStatusBar();
    else if (!bar)
        UpdateStatus();
}

bool TBaseDataFrame::OwnsStatusBar() const
{
    return FSharedStatus && FSharedStatus->property("Tag").toInt() == statusOwnerTag(this);
}

bool TBaseDataFrame::TakeStatusBar()
{
    // False means that nothing changed, either for want of a shared bar or because the frame has
    // it already.
    if (!FSharedStatus || OwnsStatusBar())
        return false;
    // The tag has to be set before any text, since SetPanel checks the ownership. The panels are
    // then blanked to remove the last owner's text, and filled again.
    FSharedStatus->setProperty("Tag", statusOwnerTag(this));
    for (int panel = 1; panel <= 5; ++panel)
        FSharedStatus->SetPanelText(panel, QString());
    UpdateStatus();
    UpdateModifiedPanel();
    return true;
}

void TBaseDataFrame::SetStatusBar(QStatusBar* bar)
{
    FSharedStatus = nullptr;
    FStatusInUse = bar ? bar : FStatus;
    FStatus->setVisible(FStatusInUse == FStatus);
    UpdateStatus();
}

// Rewrites panels 1, 3, 4 and 5 from the present state, so it can be called after any change.
// Panel 2 has its own method.
void TBaseDataFrame::UpdateStatus()
{
    if (FDestroying)
        return;
    if (FOpening) {
        SetPanel(1, tr("(empty)"));
        return;
    }
    QString text = LocalizeFormat(QStringLiteral("sRecordsFetched"), QStringLiteral("Fetched: %d"), {FFetched});
    // Shows for example "Fetched: 50/1200". An unknown total of -1 is left out, and so is a total
    // of 0 when rows did come in, as the two would contradict each other.
    if (FTotal > 0 || (FTotal == 0 && FFetched == 0))
        text += QStringLiteral("/%1").arg(FTotal);
    if (FFetchLost)
        text += tr(" (connection lost)");
    SetPanel(1, text);
    TGridView* v = FocusedView();
    TDataSet* ds = v ? v->DataSet() : nullptr;
    SetPanel(3, ds && (ds->ReadOnly() || (ds->Tag() & 2) != 0) ? tr("Read Only") : QString());
    // A focused detail level shows its caption and the linked fields, as in "ORDERS (ID -
    // CUST_ID)", in place of the time.
    if (v && v != RootView() && v->Level()) {
        SetPanel(5,
                 QStringLiteral("%1 (%2 - %3)")
                     .arg(v->Level()->Caption(), v->MasterKeyFieldNames, v->DetailKeyFieldNames));
    } else if (FTimer.isValid()) {
        // The time of the whole fetch is preferred once it is known; until then the time of the
        // open stands here. Before the first run the timer is not valid and the panel is left
        // alone.
        SetPanel(5, FormatDuration(FFetchTime > 0 ? FFetchTime : FOpenTime));
    }
    UpdateFilterPanel();
}

void TBaseDataFrame::UpdateModifiedPanel()
{
    TDataSet* ds = GetDataSet();
    SetPanel(2, ds && ds->Active() && ds->Modified() ? tr("Modified") : QString());
}

void TBaseDataFrame::UpdateFilterPanel()
{
    TGridView* root = RootView();
    TGridFilterCriteria* f = root ? root->Filter() : nullptr;
    if (!f || !f->Active() || f->IsEmpty()) {
        SetPanel(4, QString());
        return;
    }
    // A negative count means that the number of rows in the view would not be the filtered total,
    // so only the word is shown.
    const int count = GetFilteredRecordCount();
    SetPanel(4, count < 0 ? tr("Filtered") : tr("Records filtered: %1").arg(count));
}

void TBaseDataFrame::SetTotalRecordCount(int count)
{
    FTotal = count;
    LimitChanged();
    UpdateStatus();
}

QString TBaseDataFrame::GetOpenTimeText() const
{
    return FormatDuration(FOpenTime);
}

// Chooses the text by what is known: several result sets, an empty set, an unknown total (only the
// time is given), all rows, or the rows fetched so far. Without an open dataset the statement
// counts as executed, and the rows affected are told.
void TBaseDataFrame::GetResultMessage(bool& hasHeader, QString& text)
{
    const QString time = GetOpenTimeText();
    TDataSet* ds = GetDataSet();
    if (ds && ds->Active()) {
        // FResultSets holds only the sets after the main one, hence the added 1.
        if (!FResultSets.empty())
            text = tr("%1 recordsets returned (%2)").arg(int(FResultSets.size()) + 1).arg(time);
        else if (FTotal < 1)
            text = FTotal == 0 ? tr("Empty set (%1)").arg(time) : tr("Open Time: %1").arg(time);
        else if (ReportsAllRows())
            text = CountedText(FTotal, tr("%d row returned (%1)"), tr("%d rows returned (%1)")).arg(time);
        else
            text = CountedText(FFetched > 0 ? FFetched : FTotal, tr("%d row fetched (%1)"), tr("%d rows fetched (%1)"))
                       .arg(time);
    } else {
        text = CountedText(GetRowsAffected(), tr("Query OK, %d row affected (%1)"),
                           tr("Query OK, %d rows affected (%1)"))
                   .arg(time);
    }
    DecorateResultMessage(hasHeader, text);
}

void TBaseDataFrame::GetExecutedMessage(int64_t rows, qint64 ms, bool& hasHeader, QString& text)
{
    text = CountedText(rows, tr("Query OK, %d row affected (%1)"), tr("Query OK, %d rows affected (%1)"))
               .arg(FormatDuration(ms));
    DecorateResultMessage(hasHeader, text);
}

// Puts the header before the message with an empty line between them, and the prefix before both.
// hasHeader tells the caller about the header only, not about the prefix.
void TBaseDataFrame::DecorateResultMessage(bool& hasHeader, QString& text)
{
    hasHeader = HasResultHeader();
    if (hasHeader) {
        QString header;
        GetResultHeader(header);
        text = header + QStringLiteral("\r\n\r\n") + text;
    }
    QString prefix;
    GetResultPrefix(prefix);
    if (!prefix.isEmpty())
        text = prefix + QStringLiteral("\r\n") + text;
}

bool TBaseDataFrame::HasResultHeader()
{
    QString header;
    GetResultHeader(header);
    return !header.isEmpty();
}

// ---------------------------------------------------------------- views

QString TBaseDataFrame::GetViewName(TGridLevel* level, TGridViewKind kind) const
{
    // A top-level level has no parent view and is named by its index alone. For a nested one the
    // parent's view name and the names of its siblings go in, so that the result can differ from
    // them.
    TGridLevel* parent = level ? level->ParentLevel() : nullptr;
    if (!parent || parent == FGrid->RootLevel())
        return GridViewName(QString(), level ? level->Index() : 0, {}, kind);
    QStringList siblings;
    for (int i = 0; i < parent->Count(); ++i)
        if (parent->Item(i) != level && parent->Item(i)->View())
            siblings << parent->Item(i)->View()->Name();
    return GridViewName(parent->View() ? parent->View()->Name() : QString(), level->Index(),
                        siblings, kind);
}

// Returns the view for a result set and makes level and view when they are missing. index must be
// that of an existing level or the next free one, as a single level is added at the end.
TGridView* TBaseDataFrame::GetResultView(TDataSet* dataSet, int index)
{
    TGridLevel* level =
        index < FGrid->LevelCount() ? FGrid->Level(index) : FGrid->RootLevel()->Add();
    TGridView* view = level->View();
    if (!view)
        view = level->CreateView(gvkTable, GetViewName(level, gvkTable));
    if (level->Caption().isEmpty())
        level->SetCaption(index == 0 ? tr("Result") : tr("Result %1").arg(index + 1));
    SetupViewOptions(view);
    // In the mode before the rows: bound in load-all mode, the view would start
    // a background load that grid mode then stops.
    view->SetGridMode(!LoadAllHolds());
    view->SetDataSet(dataSet);
    WatchFocusedColumn(view);
    // Applied after the dataset is bound, because filter and sort settings depend on the view's
    // place and its columns.
    ApplyModeToView(view, LoadAllHolds());
    // Sorting, grouping and the filter panel follow the main result only.
    if (index == 0) {
        WatchRootView(view);
        connect(view->Filter(), &TGridFilterCriteria::changed, this,
                [this] { UpdateFilterPanel(); });
    }
    return view;
}

void TBaseDataFrame::SetupViewColumns(TGridView* view)
{
    if (!view || !view->DataSet())
        return;
    // The formats go to the fields first, since the columns take their text and width from them.
    // With a forced rebuild the columns are made anew, not just completed.
    SetupFieldFormats(*view->DataSet(), StringWidthLimit());
    view->SetupColumns(FRebuildForced);
    // Array cells are edited in their popup, never as text in the cell; they
    // take no filter either.
    for (TGridColumn* c : view->Columns())
        if (c->Field() && c->Field()->IsArray()) {
            c->Properties().ReadOnly = true;
            c->SetAllowFiltering(false);
        }
}

std::optional<int> TBaseDataFrame::StringWidthLimit() const
{
    if (FDatabase)
        return FDatabase->StrFldsWidth;
    // No value means that the grid settings decide; a width stored in the database overrides them,
    // even when it is 0.
    return std::nullopt;
}

// Runs when the settings were applied while data is shown. Open datasets get their formats again,
// but nothing is queried and the columns are not rebuilt.
void TBaseDataFrame::ApplyGridSettings()
{
    SettingsChanged();
    std::vector<TDataSet*> formatted;
    for (TGridView* view : FGrid->Views()) {
        // Two views can show the same dataset; it is formatted once.
        if (TDataSet* ds = view->DataSet(); ds && ds->Active() &&
                                            std::find(formatted.begin(), formatted.end(), ds) == formatted.end()) {
            SetupFieldFormats(*ds, StringWidthLimit());
            formatted.push_back(ds);
        }
        // Only the settings that can change at run time are copied over, so the view's other
        // options stay as they are.
        TGridViewOptions options = view->Options();
        options.NullText = ViewOptions.NullText;
        options.NullColor = ViewOptions.NullColor;
        options.SpinIncrement = ViewOptions.SpinIncrement;
        options.SpinLargeIncrement = ViewOptions.SpinLargeIncrement;
        options.SpinCtrlIncrement = ViewOptions.SpinCtrlIncrement;
        // Repaints the view with the new texts.
        view->SetOptions(options);
    }
    if (ActivePage() == fpForm)
        BuildFormView();
}

void TBaseDataFrame::SetupViewOptions(TGridView* view)
{
    view->SetOptions(ViewOptions);
    if (view->Navigator())
        LocalizeNavigatorHints(*view->Navigator());
    ViewCreated(view);
    // Installed on each view's own filter, so the text of a condition is written for the side that
    // will evaluate it, server or grid.
    view->Filter()->FormatFilterValue = [this](const TGridFilterNode& item, const QVariant& value) {
        return FormatFilterValue(item, value);
    };
}

void TBaseDataFrame::WatchFocusedColumn(TGridView* view)
{
    auto* table = qobject_cast<TGridTableView*>(view);
    QItemSelectionModel* model = table ? table->Table()->selectionModel() : nullptr;
    // The mark on the selection model keeps a second call for the same view from connecting twice.
    // A card view has no table model here and is left out.
    if (!model || model->property("WatchedByFrame").toBool())
        return;
    model->setProperty("WatchedByFrame", true);
    connect(model, &QItemSelectionModel::currentColumnChanged, this,
            [this, view] { FocusedItemChanged(view, view->FocusedColumn()); });
}

void TBaseDataFrame::InstallLayoutAfterOpen()
{
    FGrid->LayoutAfterOpen = [this] {
        // A saved layout keeps its widths: columns are fitted only with it off.
        if (!Settings.SaveGridView)
            BestFitAll();
        // An empty result is fitted again once rows come.
        if (TGridView* first = FGrid->LevelCount() > 0 ? FGrid->Level(0)->View() : nullptr;
            first && first->RecordCount() == 0)
            InstallLayoutAfterOpen();
        UpdateActions();
        if (OnLayoutDone)
            OnLayoutDone();
    };
}

void TBaseDataFrame::BestFitAll()
{
    for (int i = 0; i < FGrid->LevelCount(); ++i)
        if (TGridView* v = FGrid->Level(i)->View())
            v->BestFit();
}

// Changes a level between table and cards. The switch gives another view, so the options and the
// handlers are set up on it again. Null when the level has no view.
TGridView* TBaseDataFrame::SwitchLevelView(TGridLevel* level)
{
    if (!level || !level->View())
        return nullptr;
    const TGridViewKind kind = level->View()->Kind() == gvkTable ? gvkCard : gvkTable;
    TGridView* view = level->SwitchViewKind(kind);
    SetupViewOptions(view);
    WatchFocusedColumn(view);
    if (view == RootView())
        WatchRootView(view);
    return view;
}

// ---------------------------------------------------------------- modes, limit, sorting

TGridMode TBaseDataFrame::StoredGridMode() const
{
    if (!FFormStorage)
        return gmDefault;
    return GridModeFromText(
        FFormStorage->ReadString(QStringLiteral("GridMode"), QStringLiteral("Default")));
}

bool TBaseDataFrame::LoadAllHolds() const
{
    const TGridMode mode = StoredGridMode();
    // An explicit choice of the frame wins; the default leaves it to the database option. Much
    // here depends on the answer: which statement a detail runs, and where rows are filtered and
    // sorted.
    return mode == gmLoadAllRows || (mode == gmDefault && FOptions->LoadAllRowsMode);
}

// Stores the mode, then acts only if the effective one changed. With the database option on, going
// from Default to Load All Rows is stored but reloads nothing.
void TBaseDataFrame::ApplyGridMode(TGridMode mode)
{
    // Has to be read before the write, because LoadAllHolds looks at the stored text.
    const bool before = LoadAllHolds();
    if (FFormStorage) {
        try {
            FFormStorage->WriteString(QStringLiteral("GridMode"), GridModeText(mode));
        } catch (const Exception&) {
        }
    }
    if (LoadAllHolds() == before)
        return;
    {
        TWaitCursor wait;
        // A frame that reloads on the change opens its levels again anyway.
        ApplyModeToAllViews(!RebuildsColumnsOnModeChange());
    }
    if (RebuildsColumnsOnModeChange()) {
        RefreshData();
    } else {
        if (TGridView* root = RootView())
            FFetched = root->RecordCount();
        UpdateStatus();
    }
}

void TBaseDataFrame::ApplyModeToView(TGridView* view, bool loadAll)
{
    view->SetGridMode(!loadAll);
    // Also holds for a view not yet returned by RootView, by testing that its level is the first
    // one at the top.
    const bool root = view == RootView() ||
                      (view->Level() && view->Level()->ParentLevel() == FGrid->RootLevel() &&
                       view->Level()->Index() == 0);
    if (root)
        view->SetSortedByServer(IsServerSortEnabled());
    const bool topLevel = view->Level() && view->Level()->ParentLevel() == FGrid->RootLevel();
    // In grid mode a detail shows only the rows of the current master record, so filtering it is
    // not offered; top-level results can be filtered in both modes.
    for (TGridColumn* c : view->Columns())
        c->SetAllowFiltering(topLevel || loadAll);
    // The main view sends its filter to the server in grid mode or when the SQL filter is on. A
    // detail does so in grid mode only.
    InstallServerFilter(view, root ? (!loadAll || IsServerFilterEnabled()) : !loadAll);
}

// Stops the loads first, since a loader running in the old mode would go on filling views that are
// being switched. With requery, details whose mode changed are also opened with their other
// statement.
void TBaseDataFrame::ApplyModeToAllViews(bool requery)
{
    TFlagScope applying(FModeApplying);
    FGrid->StopLoading();
    const bool loadAll = LoadAllHolds();
    TGridUpdate update(FGrid);
    for (TGridView* v : FGrid->Views()) {
        const bool root = v == RootView();
        // The filter moves from the dataset into the grid, so the dataset must deliver all rows
        // again.
        if (root && loadAll && !IsServerFilterEnabled()) {
            if (TDataSet* ds = GetDataSet()) {
                ds->SetFiltered(false);
                ds->SetFilter(QString());
            }
        }
        if (!root && !loadAll)
            v->Filter()->Clear();
        if (!FOptions->SQLSort && !loadAll && v->Kind() == gvkTable && !root)
            v->ClearSorting();
        // Grid mode is the opposite of loading all rows, so equal values mean that the view still
        // has the old mode. It must be read before ApplyModeToView sets the new one.
        const bool changed = v->GridMode() == loadAll;
        ApplyModeToView(v, loadAll);
        if (requery && changed && !root && v->Level())
            RequeryDetail(v->Level(), loadAll);
        if (root)
            v->ApplyFilter();
    }
}

// Opens a detail again with the statement of the new mode: all rows with Sql, or the rows of one
// master record with SqlPar, whose parameters come from the parent's source. The dataset is closed
// first, as text and master are changed on it.
void TBaseDataFrame::RequeryDetail(TGridLevel* level, bool loadAll)
{
    TLevelInfo* info = InfoOf(level);
    if (!info || !info->DataSet)
        return;
    StopLevelRuns(level);
    TDataSet* ds = info->DataSet;
    ds->Close();
    const bool par = !loadAll;
    SetSQLText(ds, par ? info->SqlPar : info->Sql);
    TGridView* parentView = level->ParentLevel() ? level->ParentLevel()->View() : nullptr;
    TDataSource* parentSource = nullptr;
    if (parentView)
        for (const TLevelInfo& li : FLevelInfos)
            if (li.Level == level->ParentLevel())
                parentSource = li.Source;
    // When all rows are loaded the master is taken off, because the full statement has no
    // parameters to feed.
    SetMasterSource(ds, par ? parentSource : nullptr);
    OpenDataSet(ds);
}

void TBaseDataFrame::SetLimit(int count)
{
    if (count == FLimit)
        return;
    FLimit = count;
    LimitChanged();
}

void TBaseDataFrame::SetOffset(int offset)
{
    // A negative offset becomes 0: going back by 100 from 40 ends at the first row. LimitLast
    // relies on this too.
    offset = std::max(offset, 0);
    if (offset == FOffset)
        return;
    FOffset = offset;
    LimitChanged();
}

void TBaseDataFrame::ResetLimit()
{
    if (!FLimitOn)
        return;
    FOffset = 0;
    FLimit = FOptions->SelectAll ? 0 : FOptions->LimitRecords;
}

namespace {
int LastPageOffset(int total, int limit)
{
    // The last page starts at the last multiple of the limit below the total: 95 rows by 20 give
    // 80, and 100 by 20 also 80, not 100. limit must not be 0.
    return total % limit == 0 ? total - limit : total - total % limit;
}
} // namespace

// A typed limit below 1 is taken as 1. If the page would now reach past the end, the offset moves
// to the start of the last page: a total of 95, offset 90 and limit 20 give 80. Nothing is read
// again when both stay the same.
void TBaseDataFrame::TakeTypedLimit(int value)
{
    const int oldLimit = FLimit, oldOffset = FOffset;
    SetLimit(value <= 0 ? 1 : value);
    if (FTotal > 0 && FTotal < FOffset + FLimit)
        SetOffset(LastPageOffset(FTotal, FLimit));
    if (FLimit != oldLimit || FOffset != oldOffset)
        ReopenTableData(false);
}

void TBaseDataFrame::LimitFirst()
{
    SetOffset(0);
    ReopenTableData(false);
}

void TBaseDataFrame::LimitPrev()
{
    SetOffset(FOffset - FLimit);
    ReopenTableData(false);
}

void TBaseDataFrame::LimitNext()
{
    SetOffset(FOffset + FLimit);
    ReopenTableData(false);
}

void TBaseDataFrame::LimitLast()
{
    // Without a known total or a limit the last page cannot be worked out, so all rows are read.
    // For a total of 0 the offset comes out negative below, and SetOffset makes it 0.
    if (FTotal < 0 || FLimit <= 0) {
        ReopenTableData(true);
        return;
    }
    SetOffset(LastPageOffset(FTotal, FLimit));
    ReopenTableData(false);
}

bool TBaseDataFrame::CanLimitFirst() const
{
    return FLimitOn && FOffset > 0;
}

bool TBaseDataFrame::CanLimitNext() const
{
    // With an unknown total a next page is offered as long as this one brought rows. With a known
    // one, offset 80 and limit 20 of 95 rows leave nothing further.
    return FLimitOn && ((FTotal < 0 && FFetched > 0) || FOffset + FLimit < FTotal);
}

bool TBaseDataFrame::AllRowsFetched(TDataSet* dataSet) const
{
    // A full page suggests more rows behind it, and an offset means that rows before it were
    // skipped. With a limit of 100 and no offset, 40 rows count as all and 100 do not.
    if (FLimitOn && !FAllRowsRequested && dataSet &&
        ((FLimit > 0 && dataSet->RecordCount() >= FLimit) || FOffset > 0))
        return false;
    return true;
}

// The dataset's own count is used only when it is surely the whole table: all rows asked for, no
// filter, the loader finished and the dataset read to its end. Otherwise GetRecordCount has to
// supply the number.
void TBaseDataFrame::UpdateTotalCount(TDataSet* dataSet)
{
    TGridView* root = RootView();
    const bool filtered = root && root->Filter()->Active() && !root->Filter()->IsEmpty();
    // While the view's loader runs, rows it fetched may not be counted yet.
    const bool loading = root && root->DataSet() == dataSet && root->Loading();
    if (FAllRowsRequested && !filtered && !loading && dataSet && dataSet->AllFetched())
        FTotal = dataSet->RecordCount();
    else
        FTotal = GetRecordCount();
}

bool TBaseDataFrame::IsSimpleSelect()
{
    // A table's statement is made by the frame, so it needs no look at the text.
    if (!FTableName.isEmpty())
        return true;
    return IsSimpleSelectText(GetQueryText());
}

bool TBaseDataFrame::IsServerSortEnabled()
{
    return FOptions->SQLSort && IsSimpleSelect();
}

bool TBaseDataFrame::IsServerFilterEnabled()
{
    return FOptions->SQLFilter && IsSimpleSelect();
}

// Records the new order, then brings the rows into it. When neither grid mode nor server sorting
// applies, the grid sorts by itself and only the record is kept.
void TBaseDataFrame::SortingChanged(TGridView& view)
{
    if (FSortLock > 0)
        return;
    FSortedFields.Clear();
    RootSortingChanged(view);
    for (TGridColumn* c : view.SortedColumns())
        if (c->Field())
            FSortedFields.Add(c->Field(), c->SortOrder() == Qt::DescendingOrder);
    if (view.GridMode() || IsServerSortEnabled()) {
        // The offset counts rows in the old order and means nothing in the new one, so the table
        // is read again from its first page. That open already uses the fields recorded above.
        if (FLimitOn && FOffset > 0) {
            LimitFirst();
            return;
        }
        // Takes the arrows off the columns after a failed or cancelled sort. The lock keeps this
        // change from coming back here as a new sorting.
        const auto dropSorting = [this](TGridView* v) {
            ++FSortLock;
            v->ClearSorting();
            --FSortLock;
            FSortedFields.Clear();
        };
        // Rows sorted where they are come in whole first, in the background.
        if (TDataSet* ds = view.DataSet(); ds && ds->Active() && !ds->AllFetched() &&
                                           &view == RootView() && !SortReadsRowsAgain()) {
            // The view may be gone by the time the rows are in, so both callbacks test the guarded
            // pointer first. The first one runs when all rows are there, the second when the load
            // did not complete.
            QPointer<TGridView> sorted(&view);
            WhenAllRowsLoaded(
                &view,
                [this, sorted] {
                    if (!sorted)
                        return;
                    try {
                        ApplySorting();
                    } catch (const Exception& e) {
                        ShowError(e.Message());
                    }
                },
                [dropSorting, sorted] {
                    if (sorted)
                        dropSorting(sorted);
                });
            return;
        }
        TWaitCursor wait;
        try {
            ApplySorting();
        } catch (const EDatabaseError&) {
            // The view must not show an order the rows do not have, so the sorting is dropped
            // before the error goes on to the caller.
            dropSorting(&view);
            throw;
        }
    }
}

void TBaseDataFrame::WatchRootView(TGridView* view)
{
    view->OnSortingChanged = [this](TGridView& v) { SortingChanged(v); };
    view->OnGroupingChanged = [this](TGridView& v) { RootGroupingChanged(v); };
}

void TBaseDataFrame::RootGroupingChanged(TGridView& view)
{
    // Setting the sort order below can raise notices of its own; the flag and the sort lock keep
    // them from running this again.
    if (FGroupingChange || FSortLock > 0)
        return;
    TFlagScope change(FGroupingChange);
    // Grouping on the server needs the rows in group order.
    if (view.GridMode() || IsServerSortEnabled()) {
        const std::vector<TGridColumn*> grouped = view.GroupedColumns();
        // The position in the grouping becomes the position in the sort order, so the first
        // grouped column sorts first. A column already sorted keeps its direction, others ascend.
        for (size_t i = 0; i < grouped.size(); ++i)
            grouped[i]->SetSortOrder(int(i), grouped[i]->Sorted() ? grouped[i]->SortOrder()
                                                                  : Qt::AscendingOrder);
    }
    FGroupedColumns = !view.GroupedColumns().empty();
    GroupingChanged();
}

void TBaseDataFrame::RestoreSorting()
{
    TGridView* root = RootView();
    if (!root || FSortedFields.Count() == 0)
        return;
    // The order is only shown on the columns again, as the rows come in it already; without the
    // lock each SetSortOrder would start SortingChanged.
    ++FSortLock;
    for (TGridColumn* c : root->Columns()) {
        if (!c->Field())
            continue;
        // The index is tried first, then the name, so a column that moved in the result is still
        // found.
        int i = FSortedFields.IndexOfFieldIndex(c->Field()->Index());
        if (i < 0)
            i = FSortedFields.IndexOfFieldName(c->FieldName());
        if (i >= 0)
            c->SetSortOrder(i, FSortedFields.Items(i).Descending ? Qt::DescendingOrder
                                                                 : Qt::AscendingOrder);
    }
    --FSortLock;
}

// ---------------------------------------------------------------- levels

TLevelInfo* TBaseDataFrame::InfoOf(TGridLevel* level)
{
    // The pointer leads into the vector, so it is good only until an entry is added or removed.
    for (TLevelInfo& info : FLevelInfos)
        if (info.Level == level)
            return &info;
    return nullptr;
}

// Adds one detail level: the view, its link fields, the source and the entry in FLevelInfos are
// all in place before the dataset is opened, as FinishLevelOpen reads them. sql gives all rows,
// sqlPar those of one master record; both are kept for a later change of mode.
TGridView* TBaseDataFrame::AddLevelView(TGridView* parentView, TDataSet* dataSet,
                                        const QString& keyFields, const QString& detailFields,
                                        const QString& masterFields, const QString& sqlPar,
                                        const QString& sql, const QString& tableName,
                                        const QString& caption, const QString& viewName,
                                        bool asTable)
{
    TGridLevel* parentLevel = parentView ? parentView->Level() : FGrid->RootLevel();
    TDataSource* parentSource = nullptr;
    if (TLevelInfo* pi = InfoOf(parentLevel))
        parentSource = pi->Source;
    // In grid mode the detail follows its master's current record through the parent's source,
    // which feeds the parameters of sqlPar. With all rows loaded the grid does the matching by
    // itself.
    if (!LoadAllHolds() && parentSource)
        SetMasterSource(dataSet, parentSource);
    TGridView* view = nullptr;
    {
        TGridUpdate update(FGrid);
        TGridLevel* level = parentLevel->Add();
        level->SetCaption(caption);
        const TGridViewKind kind = asTable ? gvkTable : gvkCard;
        view = level->CreateView(kind, viewName.isEmpty() ? GetViewName(level, kind) : viewName);
        // Known before the rows come in: an open may end later, in a worker.
        view->MasterKeyFieldNames = masterFields;
        view->DetailKeyFieldNames = detailFields;
        view->KeyFieldNames = keyFields;
        SetupViewOptions(view);
        view->SetGridMode(!LoadAllHolds());
        view->SetDataSet(dataSet);
        WatchFocusedColumn(view);
        ApplyModeToView(view, LoadAllHolds());
        // The new order of a detail is handled later, through an event with code 8, so that the
        // query does not run inside the view's own notification.
        view->OnSortingChanged = [this](TGridView& v) {
            if (FSortLock == 0 && v.GridMode() && AllowsDetailSorting())
                QCoreApplication::postEvent(
                    this, new TDataFrameEvent(8, QVariant::fromValue<QObject*>(&v)));
        };
        TLevelInfo info;
        info.Level = level;
        info.DataSet = dataSet;
        // Each detail has a source of its own, which further levels below it use as their master.
        // DeleteLevelRec deletes it.
        info.Source = new TDataSource(this);
        info.Source->SetDataSet(dataSet);
        info.TableName = tableName;
        info.Sql = sql;
        info.SqlPar = sqlPar;
        FLevelInfos.push_back(info);
        HookDataSetEvents(dataSet, false);
    }
    // Opened here, or by a descendant's worker (whose end reports a failure).
    try {
        TWaitCursor wait;
        OpenDataSet(dataSet);
    } catch (...) {
        DeleteLevel(view->Level());
        throw;
    }
    return view;
}

TGridView* TBaseDataFrame::AddLevel(const TAddLevelResult& choice)
{
    // Held for the whole addition, so that a change of the focused column does not rebuild the
    // linked levels meanwhile.
    TFlagScope op(FLevelOp);
    TDataSet* ds = CreateLevelDataSet(LoadAllHolds() ? choice.Sql : choice.SqlPar);
    QString keys;
    try {
        // Key fields are looked up by table, or from the query when the level has none. The level
        // also works without them, so a failure leaves them empty.
        keys = !choice.TableName.isEmpty() ? GetTableKeyFields(choice.TableName)
                                           : GetQueryKeyFields(choice.Sql);
    } catch (const Exception&) {
        keys.clear();
    }
    // Without a chosen parent the level goes under the one in focus.
    TGridLevel* parent = choice.ParentLevel ? choice.ParentLevel
                                            : (FocusedView() ? FocusedView()->Level() : nullptr);
    return AddLevelView(parent ? parent->View() : nullptr, ds, keys, choice.DetailFields,
                        choice.MasterFields, choice.SqlPar, choice.Sql, choice.TableName,
                        choice.Caption, QString(), choice.AsTable);
}

// Only a table view can have a level added below it, and not while linked details are shown, since
// those levels are removed and made again with each focused column.
void TBaseDataFrame::AddLevelCommand()
{
    TGridView* focused = FocusedView();
    if (!focused || focused->Kind() != gvkTable || FShowFKDetails)
        return;
    TAddLevelResult result;
    result.ParentLevel = focused->Level();
    const bool chosen =
        OnAddLevelDialog ? OnAddLevelDialog(result)
                         : ExecuteAddGridLevel([this] { return CreateAddLevelDialog(); }, FDatabase,
                                               FGrid->RootLevel(), &FLevelInfos, result);
    if (!chosen)
        return;
    try {
        AddLevel(result);
    } catch (const Exception& e) {
        ShowError(e.Message());
    }
}

bool TBaseDataFrame::DeleteLevel(TGridLevel* level)
{
    // The main result and other top-level results cannot be deleted this way; only levels below
    // another one can. CloseData uses DeleteLevelRec directly to get past this.
    if (!level || level == FGrid->RootLevel() ||
        (!FLevelInfos.empty() && level == FLevelInfos[0].Level) ||
        level->ParentLevel() == FGrid->RootLevel())
        return false;
    StopLevelRuns(level);
    DeleteLevelRec(level);
    UpdateBlobPage();
    return true;
}

// Removes a level from the inside out: its children, the view, the dataset, the source, its entry
// and at last the level itself. The view lets go of the dataset before that is freed.
void TBaseDataFrame::DeleteLevelRec(TGridLevel* level)
{
    TFlagScope op(FLevelOp);
    TGridUpdate update(FGrid);
    while (level->Count() > 0)
        DeleteLevelRec(level->Item(level->Count() - 1));
    TDataSet* ds = nullptr;
    TDataSource* source = nullptr;
    auto it = std::find_if(FLevelInfos.begin(), FLevelInfos.end(),
                           [level](const TLevelInfo& i) { return i.Level == level; });
    if (it != FLevelInfos.end()) {
        ds = it->DataSet;
        source = it->Source;
    }
    if (TGridView* v = level->View()) {
        v->Filter()->Clear();
        // A level without an entry, such as that of a further result set, still has its dataset on
        // the view.
        if (!ds)
            ds = v->DataSet();
        v->SetDataSet(nullptr);
    }
    level->FreeView();
    // The main dataset and the further result sets belong to the descendant and are only taken off
    // the view. A detail's dataset loses its handlers before the close, so nothing is reported for
    // it any more.
    if (ds && ds != GetDataSet() && !std::count(FResultSets.begin(), FResultSets.end(), ds)) {
        UnhookDataSetEvents(ds);
        ds->Close();
        if (source && source != FDS)
            source->SetDataSet(nullptr);
        FreeLevelDataSet(ds);
    }
    if (source && source != FDS)
        delete source;
    // Looked up again, because an iterator from before the calls above would be invalid if one of
    // them had changed the list.
    it = std::find_if(FLevelInfos.begin(), FLevelInfos.end(),
                      [level](const TLevelInfo& i) { return i.Level == level; });
    if (it != FLevelInfos.end())
        FLevelInfos.erase(it);
    if (level->ParentLevel())
        level->ParentLevel()->Remove(level);
}

void TBaseDataFrame::FreeLevelDataSet(TDataSet*)
{
    throw Exception(QStringLiteral("Not implemented"));
}

void TBaseDataFrame::GetLinkedTables(const QString&, const QString&, QStringList& tables,
                                     QStringList& fields, QStringList& masterFields)
{
    // The base knows no relations between tables: with empty lists, FocusedItemChanged adds no
    // level.
    tables.clear();
    fields.clear();
    masterFields.clear();
}

QString TBaseDataFrame::BuildLinkedSelect(const QString& table, const QString&)
{
    return QStringLiteral("SELECT * FROM ") + QuoteObjectName(table);
}

QString TBaseDataFrame::BuildLinkedParamSelect(const QString& table, const QString& fields,
                                               const QString& masterFields)
{
    // Pairs the two lists by position: the fields "A;B" with the masters "X;Y" give the conditions
    // A = ?X and B = ?Y, joined by AND. Names without a partner are left out, and without any pair
    // the statement has no WHERE.
    QStringList conditions;
    const QStringList d = fields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QStringList m = masterFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (int i = 0; i < d.size() && i < m.size(); ++i)
        conditions << QuoteObjectName(d[i]) + QStringLiteral(" = ?") + m[i];
    QString sql = BuildLinkedSelect(table, fields);
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return sql;
}

bool TBaseDataFrame::IsLinkedDetailsSource(TGridView* view, TField*)
{
    return !FLevelInfos.empty() && view && view->Level() == FLevelInfos[0].Level;
}

// Switching on builds the linked levels for the column in focus at once; switching off removes
// them.
void TBaseDataFrame::SetShowFKDetails(bool value)
{
    if (value == FShowFKDetails)
        return;
    FShowFKDetails = value;
    if (auto* root = qobject_cast<TGridTableView*>(RootView()))
        root->DetailFollowsFocus = value;
    if (!value) {
        RemoveLinkedLevels();
    } else if (TGridView* root = RootView()) {
        FocusedItemChanged(root, root->FocusedColumn());
    }
}

void TBaseDataFrame::RemoveLinkedLevels()
{
    // The levels are gathered first, because each deletion changes FLevelInfos. Deleting one also
    // deletes those below it, and the guarded pointers show which are already gone.
    std::vector<QPointer<TGridLevel>> linked;
    for (const TLevelInfo& info : FLevelInfos)
        if (info.Level && info.Level->ParentLevel() != FGrid->RootLevel())
            linked.push_back(info.Level);
    for (const QPointer<TGridLevel>& l : linked)
        if (l)
            DeleteLevel(l);
}

// Keeps the find box in step with the focused column and, with linked details on, replaces the
// detail levels by those of the tables linked to that column.
void TBaseDataFrame::FocusedItemChanged(TGridView* view, TGridColumn* focused)
{
    UpdateFindHint(focused);
    FFindEdit->setEnabled(!focused || focused->AllowFiltering());
    if (!FShowFKDetails || FLevelOp || view != RootView() || !focused || !focused->Field() ||
        !IsLinkedDetailsSource(view, focused->Field()))
        return;
    // Adding and removing levels moves the focus, which would lead back here; the flag tested
    // above stops that.
    TFlagScope op(FLevelOp);
    QStringList tables, fields, masters;
    const QString table = FLevelInfos.empty() ? FTableName : FLevelInfos[0].TableName;
    GetLinkedTables(table, focused->FieldName(), tables, fields, masters);
    try {
        RemoveLinkedLevels();
    } catch (const Exception& e) {
        HandleAsyncException(e.Message());
        return;
    }
    // The three lists run in parallel. One table that cannot be opened is reported and the next
    // one is still tried; the errors are queued, so no dialog opens inside the grid's
    // notification.
    for (int i = 0; i < tables.size(); ++i) {
        const QString sql = BuildLinkedSelect(tables[i], fields.value(i));
        const QString sqlPar = BuildLinkedParamSelect(tables[i], fields.value(i), masters.value(i));
        TDataSet* ds = CreateLevelDataSet(LoadAllHolds() ? sql : sqlPar);
        QString keys;
        try {
            keys = GetTableKeyFields(tables[i]);
        } catch (const Exception&) {
        }
        try {
            AddLevelView(view, ds, keys, fields.value(i), masters.value(i), sqlPar, sql, tables[i],
                         tables[i], QString(), true);
        } catch (const Exception& e) {
            HandleAsyncException(e.Message());
        }
    }
}

// ---------------------------------------------------------------- find and filters

void TBaseDataFrame::FindInGrid()
{
    // Turns the typed text into a value of the column's type and filters by it. Numbers, dates and
    // booleans are matched exactly, text by pattern: 12 in an integer column finds 12, ab in a
    // text column finds what matches %ab%.
    const QString text = FFindEdit->text();
    TGridView* view = FocusedView();
    TGridColumn* column = view ? view->FocusedColumn() : nullptr;
    if (text.isEmpty() || !column || !column->Field())
        return;
    const TFieldType type = column->Field()->DataType();
    int op = qfEqual;
    QVariant value;
    bool ok = true;
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
        value = text.trimmed().toInt(&ok);
        break;
    case ftLargeint:
    case ftAutoInc:
        value = qint64(text.trimmed().toLongLong(&ok));
        break;
    case ftBoolean: {
        const QString t = text.trimmed().toLower();
        // These five words mean true and any other text means false, so the conversion never fails
        // for a boolean.
        value = t == QLatin1String("true") || t == QLatin1String("t") || t == QLatin1String("on") ||
                t == QLatin1String("yes") || t == QLatin1String("1");
        break;
    }
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: {
        // The user's own notation is tried first, so 1,5 is read as 1.5 where the comma is the
        // decimal sign; the plain form with a point is the second try.
        value = QLocale().toDouble(text.trimmed(), &ok);
        if (!ok)
            value = text.trimmed().toDouble(&ok);
        break;
    }
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: {
        TSQLTimeStamp ts;
        ok = TSQLTimeStamp::TryParse(text.trimmed(), ts);
        if (ok)
            value = QVariant::fromValue(ts);
        break;
    }
    case ftVariant:
        value = text;
        break;
    default:
        value = text;
        op = qfLike;
        break;
    }
    if (!ok) {
        // Reached only when the text is no value of the type. In such columns NULL and NOT NULL
        // find empty and filled cells; in a text column they are ordinary search text.
        const QString t = text.trimmed().toUpper();
        if (t == QLatin1String("NULL")) {
            op = qfEqual;
            value = QVariant();
        } else if (t == QLatin1String("NOT NULL")) {
            op = qfNotEqual;
            value = QVariant();
        } else if (IsDateType(type)) {
            throw EConvertError(tr("'%1' is not a valid date and time").arg(text));
        } else {
            throw EConvertError(tr("'%1' is not a valid value").arg(text));
        }
        // An explicit NULL: the quick filter must not take the focused value.
        view->Filter()->BeginUpdate();
        view->Filter()->Clear();
        view->Filter()->AddItem(column->FieldName(), QuickFilterOperator(op), QVariant(),
                                QStringLiteral("NULL"));
        view->Filter()->SetActive(true);
        view->Filter()->EndUpdate();
        return;
    }
    QuickFilter(op, column, value);
}

// Replaces the view's filter by a single condition. An invalid value means "take the one in the
// focused cell", which is how the filter commands can call it without a value.
void TBaseDataFrame::QuickFilter(int operation, TGridColumn* item, const QVariant& value)
{
    if (!item || !item->Field() || !item->AllowFiltering())
        return;
    TGridView* view = item->View();
    if (operation == qfClear) {
        view->Filter()->Clear();
        return;
    }
    QVariant v = value;
    if (!v.isValid()) {
        const int rec = view->FocusedRecordIndex();
        if (rec >= 0 && view->DataSet()) {
            // Reads the field on the focused record, which need not be the dataset's current one;
            // the scope holds for this block only.
            TDataSet::TReadScope scope(*view->DataSet(), rec);
            v = item->Field()->IsNull() ? QVariant() : item->Field()->Value();
        }
    }
    // An empty string counts as null too, so filtering by an empty cell asks for NULL.
    const bool isNull =
        !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
    QString display = isNull ? QStringLiteral("NULL") : v.toString();
    if (operation == qfLike) {
        // The pattern matches anywhere in the text: ab becomes %ab%. It is built from the value,
        // not from display, or a null cell would search for the word NULL.
        display = QLatin1Char('%') + (isNull ? QString() : v.toString()) + QLatin1Char('%');
        v = display;
    }
    // The condition is sent as SQL text in these cases, so raw bytes are turned into a string
    // first.
    if ((IsServerFilterEnabled() || !LoadAllHolds()) && v.typeId() == QMetaType::QByteArray) {
        v = QString::fromUtf8(v.toByteArray());
        display = v.toString();
    }
    TGridFilterCriteria* f = view->Filter();
    // Clearing and adding are wrapped in one update, so that the view does not first load
    // everything without a filter and then again with it.
    f->BeginUpdate();
    f->Clear();
    f->AddItem(item->FieldName(), QuickFilterOperator(operation),
               isNull && operation != qfLike ? QVariant() : v, display);
    f->SetActive(true);
    f->Changed();
    f->EndUpdate();
}

bool TBaseDataFrame::CanQuickFilter() const
{
    // The state of the find box stands for "the focused column can be filtered";
    // FocusedItemChanged sets it.
    TGridView* v = FocusedView();
    return HasData() && FocusedField() && v && v->FocusedRecordIndex() >= 0 &&
           FFindEdit->isEnabled();
}

// Writes one value of a condition as text. The column's type decides how a typed string is read,
// so a number typed for a numeric column goes out without quotes. What cannot be converted is
// written as a plain literal.
QString TBaseDataFrame::FormatFilterValue(const TGridFilterNode& item, const QVariant& value)
{
    TField* field = nullptr;
    if (TDataSet* ds = GetDataSet())
        field = ds->FindField(item.FieldName);
    const TFieldType ftype = field ? field->DataType() : ftUnknown;
    TSQLTimeStamp ts;
    const int id = value.metaType().id();
    const bool server = IsServerFilterEnabled() || !LoadAllHolds();
    if (ToTimeStamp(value, ts) && id != QMetaType::QString) {
        if (!server)
            return FormatFilterLiteral(value);
        QString text = DateTimeToSQLText(value);
        // A time column takes only what follows the blank. At midnight the text holds no time at
        // all, so the zero time is written out.
        if (ftype == ftTime) {
            const int blank = text.indexOf(QLatin1Char(' '));
            text = blank < 0 ? QStringLiteral("00:00:00") : text.mid(blank + 1);
        }
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    }
    // 17 digits are enough to get the same double back when the text is read, so an equality test
    // still matches.
    if (id == QMetaType::Double || id == QMetaType::Float)
        return QString::number(value.toDouble(), 'g', 17); // always a "." separator
    if (id == QMetaType::QString && field) {
        const QString text = value.toString().trimmed();
        if (IsIntegerType(ftype)) {
            bool ok = false;
            const qint64 n = text.toLongLong(&ok);
            // The number is written afresh, which removes leading zeros and signs: 007 becomes 7.
            if (ok)
                return QString::number(n);
        } else if (IsFloatType(ftype)) {
            bool ok = false;
            double d = QLocale().toDouble(text, &ok);
            if (!ok)
                d = text.toDouble(&ok);
            if (ok)
                return QString::number(d, 'g', 17);
        } else if (IsDateType(ftype)) {
            if (TSQLTimeStamp::TryParse(text, ts)) {
                QString t = DateTimeToSQLText(QVariant::fromValue(ts));
                if (ftype == ftTime) {
                    const int blank = t.indexOf(QLatin1Char(' '));
                    t = blank < 0 ? QStringLiteral("00:00:00") : t.mid(blank + 1);
                } else if (ftype == ftDate) {
                    t = t.left(10);
                }
                return QLatin1Char('\'') + t + QLatin1Char('\'');
            }
        }
    }
    // Everything else through the one literal writer (quotes doubled).
    return FormatFilterLiteral(value);
}

QString TBaseDataFrame::QuoteObjectName(const QString& name) const
{
    return QuoteSQLName(name);
}

// Changes the field names from the grid's notation to that of the database before the text goes to
// the dataset. Without a view the text is returned as it is.
QString TBaseDataFrame::QuoteFilterFieldNames(TGridView* view, const QString& text)
{
    QString result = text;
    if (!view)
        return result;
    for (TGridColumn* c : view->Columns()) {
        const QString grid = FormatFilterFieldName(c->FieldName());
        const QString quoted = QuoteObjectName(c->FieldName());
        // A name is replaced only between an opening parenthesis and a blank, so the column ID
        // does not touch the start of "(ID2 ".
        if (grid != quoted)
            result.replace(QLatin1Char('(') + grid + QLatin1Char(' '),
                           QLatin1Char('(') + quoted + QLatin1Char(' '));
    }
    return result;
}

// Without the handler the view filters the rows it holds by itself, so it is removed and not just
// ignored.
void TBaseDataFrame::InstallServerFilter(TGridView* view, bool install)
{
    if (install)
        view->OnServerFilter = [this](TGridView& v, const QString& text) { ServerFilter(v, text); };
    else
        view->OnServerFilter = nullptr;
}

void TBaseDataFrame::ServerFilter(TGridView& view, const QString& text)
{
    if (FSortLock > 0 || !view.DataSet())
        return;
    if (LoadAllHolds() && !IsServerFilterEnabled())
        return;
    // The filtered result is shorter, so an offset counted in the unfiltered rows could lie past
    // its end; paging starts over first.
    if (IsServerFilterEnabled() && FLimitOn && FOffset > 0)
        LimitFirst();
    ApplyFilterToDataSet(view.Filter(), view.DataSet(), text);
}

// Passes the filter to the dataset only when its text or its state differs, so that nothing is
// queried again without need.
void TBaseDataFrame::ApplyFilterToDataSet(TGridFilterCriteria* criteria, TDataSet* dataSet,
                                          const QString& text)
{
    TGridView* view = nullptr;
    for (TGridView* v : FGrid->Views())
        if (v->DataSet() == dataSet)
            view = v;
    const QString quoted = QuoteFilterFieldNames(view, text);
    const bool on = criteria->Active() && !quoted.trimmed().isEmpty();
    // This branch covers switching on or changing a filter: the text is set first, then made
    // active. A text the server refuses is reported and the criteria are switched off, so the view
    // does not claim a filter that is not applied.
    if (!dataSet->Filtered() || on) {
        if (dataSet->Filter() != quoted || dataSet->Filtered() != on) {
            try {
                dataSet->SetFilter(quoted);
                dataSet->SetFiltered(on);
            } catch (const Exception& e) {
                HandleAsyncException(e.Message());
                criteria->SetActive(false);
            }
        }
    } else {
        try {
            // Switched off before the text is changed, so the new text is never run as a filter.
            dataSet->SetFiltered(false);
            dataSet->SetFilter(quoted);
        } catch (const Exception&) {
        }
    }
    UpdateFilterPanel();
}

int TBaseDataFrame::GetFilteredRecordCount()
{
    TGridView* root = RootView();
    // In these cases the view holds only what was fetched or what the server let through, so its
    // count would say nothing about the filter; -1 tells the panel to leave the number out.
    if (!root || root->GridMode() || IsServerFilterEnabled())
        return -1;
    return root->RecordCount();
}

bool TBaseDataFrame::IsDataSetFiltered() const
{
    TGridView* v = FocusedView();
    TDataSet* ds = v ? v->DataSet() : nullptr;
    return ds && ds->Filtered() && !ds->Filter().isEmpty();
}

void TBaseDataFrame::ShowSummaries()
{
    TGridView* view = FocusedView();
    if (!view || view->Kind() != gvkTable)
        return;
    // Summaries are worked out over the rows in the grid, so all of them must be loaded. The user
    // is asked before the mode changes, and a refusal ends the command.
    if (!LoadAllHolds()) {
        QString text = tr(
            "Grid summary works in grid mode Load All Rows only. Do you want to change grid mode?");
        TDataSet* ds = GetDataSet();
        const int count = FTotal;
        // The remark about time is added when the total is unknown or large, or when that many
        // rows have already been fetched.
        if (count < 0 || count >= FOptions->SwitchToGridModeRecs ||
            (ds && ds->RecordCount() >= FOptions->SwitchToGridModeRecs))
            text += QStringLiteral("\r\n") + tr("Note that it may take much time.");
        if (OnAsk(text, {tr("Yes"), tr("No")}) != 0)
            return;
        ApplyGridMode(gmLoadAllRows);
    }
    if (OnSummaryDialog)
        OnSummaryDialog(*view);
    view->RecalculateSummaries();
}

// ---------------------------------------------------------------- errors and events

void TBaseDataFrame::HandleAsyncException(const QString& message)
{
    // For errors raised where a dialog must not open, such as dataset events. The message waits in
    // a queue and is shown from the event loop.
    FErrors.push_back(message);
    QMetaObject::invokeMethod(
        this, [this] { ShowNextError(); }, Qt::QueuedConnection);
}

void TBaseDataFrame::ShowNextError()
{
    // The dialog runs an event loop of its own, in which further errors may call this again. They
    // return here, and the loop below shows them once the present message is closed.
    if (FShowingError || FErrors.empty())
        return;
    TFlagScope showing(FShowingError);
    while (!FErrors.empty()) {
        const QString message = FErrors.front();
        FErrors.pop_front();
        OnShowError(message);
    }
}

void TBaseDataFrame::ShowError(const QString& message)
{
    OnShowError(message);
}

// Runs the frame's commands, sent as events with a code and an argument, outside the code that
// asked for them. Errors of the coded commands are shown here, since an exception must not pass
// through Qt's event handling.
bool TBaseDataFrame::event(QEvent* e)
{
    if (e->type() == TDataFrameReloadEvent::EventType()) {
        ReloadData();
        return true;
    }
    if (e->type() == TDataFrameEvent::EventType()) {
        auto* de = static_cast<TDataFrameEvent*>(e);
        try {
            switch (de->Code) {
            case 2:
                SwitchLevelView(FocusedView() ? FocusedView()->Level() : nullptr);
                break;
            case 3:
                DeleteLevel(de->Arg.value<TGridLevel*>());
                break;
            case 4:
                // Values outside the three modes are dropped before the cast to the enum.
                if (de->Arg.toInt() >= 0 && de->Arg.toInt() <= 2)
                    ApplyGridMode(TGridMode(de->Arg.toInt()));
                break;
            case 5:
                ShowSummaries();
                break;
            case 6:
                AddLevelCommand();
                break;
            case 7:
                if (const int count = FGrid->LevelCount(); count > 1) {
                    const int at = FGrid->ActiveLevel() ? FGrid->ActiveLevel()->Index() : 0;
                    // Goes round at both ends. With three levels and the first one active, a step
                    // back gives (0 + 2) % 3 = 2, the last.
                    FGrid->SetActiveLevel(
                        FGrid->Level((at + (de->Arg.toInt() > 0 ? 1 : count - 1)) % count));
                }
                break;
            case 8:
                if (auto* view = qobject_cast<TGridView*>(de->Arg.value<QObject*>())) {
                    TWaitCursor wait;
                    if (view->DataSet() && !view->DataSet()->Active())
                        view->DataSet()->Open();
                    try {
                        DetailSortingChanged(*view);
                    } catch (const EDatabaseError&) {
                        // As in SortingChanged, a refused order is taken off the columns under the
                        // lock, and the error is then shown by the handler below.
                        ++FSortLock;
                        view->ClearSorting();
                        --FSortLock;
                        throw;
                    }
                }
                break;
            case 9:
                SetShowFKDetails(de->Arg.toBool());
                break;
            default:
                break;
            }
        } catch (const Exception& ex) {
            ShowError(ex.Message());
        }
        return true;
    }
    return QWidget::event(e);
}

// ---------------------------------------------------------------- create and free

void SetDataFrameFactory(TDataFrameFactory factory)
{
    Factory() = std::move(factory);
}

// Does nothing when the frame exists already or no factory was set, so it can be called before
// each use. The owner goes to the factory; the parent only gives the frame its place.
void CreateDataFrame(TBaseDataFrame*& frame, QWidget* owner, QWidget* parent,
                     TManagerDatabase* database)
{
    if (frame || !Factory())
        return;
    frame = Factory()(owner, database);
    if (!frame)
        return;
    // A connect that fails or is cancelled still leaves the frame in its place.
    std::exception_ptr failure;
    try {
        frame->SetDatabase(database);
    } catch (...) {
        // The error is held until the frame has its parent and its place in the layout, and is
        // then thrown on to the caller, who keeps a usable frame.
        failure = std::current_exception();
    }
    if (parent) {
        frame->setParent(parent);
        if (parent->layout())
            parent->layout()->addWidget(frame);
    }
    if (failure)
        std::rethrow_exception(failure);
}

// False for none or a busy frame; otherwise its transaction is settled.
bool SettleBeforeFree(TBaseDataFrame* frame)
{
    if (!frame || frame->IsBusy())
        return false;
    // Errors while the transaction is settled are shown and do not keep the frame alive; only a
    // missing or busy frame stops the freeing.
    frame->FFreeing = true;
    try {
        frame->CloseTransaction();
    } catch (const Exception& e) {
        frame->ShowError(e.Message());
    }
    return true;
}

void FreeDataFrame(TBaseDataFrame*& frame)
{
    // For a busy frame nothing happens and the pointer stays set, so callers can test it to see
    // whether the frame is gone.
    if (!SettleBeforeFree(frame))
        return;
    frame->setParent(nullptr);
    delete frame;
    frame = nullptr;
}

// For calls that may come from the frame's own handlers: the object lives until control is back in
// the event loop. It is hidden and taken out of the layout at once, and the caller's pointer is
// cleared, so a new frame can take its place.
void FreeDataFrameLater(TBaseDataFrame*& frame)
{
    if (!SettleBeforeFree(frame))
        return;
    frame->hide();
    if (QWidget* parent = frame->parentWidget(); parent && parent->layout())
        parent->layout()->removeWidget(frame);
    frame->deleteLater();
    frame = nullptr;
}

} // namespace harlock
