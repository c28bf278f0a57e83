/*
 * Runs a modal dialog that fills a database table with random rows through the function table of a
 * plugin host. Choosing a database loads its tables, and choosing a table loads one record per
 * insertable column; the tree rows carry indexes into those records, and the constraint boxes are
 * copied to and from the current one. Generate passes the ticked records to Run, which inserts the
 * rows through one parameterised statement in a single transaction. Events are served while the
 * host waits and between inserts, so the loads carry counters to spot stale answers, and
 * FGenerating keeps the dialog open during a run.
 */
#include "plugins/tessary/PluginF.h"

#include "plugins/tessary/ProgressF.h"
#include "widgets/core/Controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace harlock {

namespace {

// Texts are made at run time: no string of the module's own data may reach a copy that
// outlives the module.
QString Text(const char* text)
{
    // fromUtf8 copies the bytes into memory of the string's own, where a QStringLiteral would
    // point into the module's data.
    return QString::fromUtf8(text);
}

// Day 0 of the date numbers in MinDate, MaxDate and the date-time values sent to the host.
const QDate kDayZero(1899, 12, 30);
constexpr double kMsecsPerDay = 86400000.0;
constexpr int kFirstChar = 32;
constexpr int kLastChar = 255;

// The 32-bit range of an integer column divided by 10^scale for a scaled one, so that
// every drawn whole number fits the column.
void IntegerRange(int typeCode, int scale, int32_t& low, int32_t& high)
{
    // The starting range serves plain integers and unscaled bigints as well, since drawn numbers
    // travel in 32 bits.
    int64_t storageLow = std::numeric_limits<int32_t>::min();
    int64_t storageHigh = std::numeric_limits<int32_t>::max();
    if (typeCode == rftSmallint) {
        storageLow = std::numeric_limits<int16_t>::min();
        storageHigh = std::numeric_limits<int16_t>::max();
    } else if (typeCode == rftBigint && scale < 0) {
        // A scaled bigint starts from its full 64 bits, because after the division it may still
        // cover the whole 32-bit range: at scale -2 it does, at scale -12 it shrinks to about 9.2
        // million either way.
        storageLow = std::numeric_limits<int64_t>::min();
        storageHigh = std::numeric_limits<int64_t>::max();
    }
    // One division per decimal place: a smallint at scale -2 ends up with -327 to 327. The loop
    // stops early once both ends are 0, and a scale of 0 or more skips it.
    for (int i = 0; i < -scale && (storageLow != 0 || storageHigh != 0); ++i) {
        storageLow /= 10;
        storageHigh /= 10;
    }
    low = int32_t(std::max<int64_t>(storageLow, std::numeric_limits<int32_t>::min()));
    high = int32_t(std::min<int64_t>(storageHigh, std::numeric_limits<int32_t>::max()));
}

// The number of decimal digits of value.
int DecimalDigits(int value)
{
    // Widened before abs, because the magnitude of the lowest int does not fit an int. Zero has
    // one digit.
    return int(QString::number(std::abs(int64_t(value))).size());
}

// The count of a range's draws; a range whose end comes before its start (a date or time
// range set backwards) gives its start only, where the bare difference would wrap to
// billions of days.
// How far high lies above low; 0 for a range set backwards, which gives its start.
uint64_t Span(int64_t low, int64_t high)
{
    return high <= low ? 0 : uint64_t(high - low);
}

// The whole days of a date-time number.
int64_t WholeDays(double days)
{
    return int64_t(std::trunc(days));
}

QDateTime DaysToDateTime(double days)
{
    // Rounding down keeps the time part from going negative: -1.25 is day -2 plus 0.75, so 18:00
    // on 1899-12-28.
    const double whole = std::floor(days);
    // UTC has no daylight-saving gaps, so every time of day exists; the date boxes are set to UTC
    // to match.
    return QDateTime(DaysToDate(whole),
                     QTime(0, 0).addMSecs(int(std::llround((days - whole) * kMsecsPerDay))),
                     Qt::UTC);
}

double DateTimeToDays(const QDateTime& value)
{
    // The time always adds forward from midnight, the reverse of DaysToDateTime: 1899-12-31 06:00
    // is 1.25.
    return DateToDays(value.date()) + value.time().msecsSinceStartOfDay() / kMsecsPerDay;
}

// Restores the cursor when the run ends, however it ends.
class TWaitCursor {
public:
    // Qt keeps override cursors on a stack, so these objects may nest, as long as each set is
    // matched by one restore.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time and take away one that an outer scope had set.
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

QSpinBox* SpinBox(QWidget* parent, const char* name, int low, int high)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(Text(name));
    box->setRange(low, high);
    return box;
}

} // namespace

double DateToDays(QDate date)
{
    // daysTo gives 0 when the date is invalid, so a null date reads as day 0.
    return double(kDayZero.daysTo(date));
}

QDate DaysToDate(double days)
{
    // Rounds down, dropping the time of day: 1.75 is 1899-12-31 and -0.25 is 1899-12-29.
    return kDayZero.addDays(qint64(std::floor(days)));
}

// This mapping decides which box is shown, which members ShowField and StoreField move and whether
// an integer range is computed. Blobs and booleans land in cgNone: they get values but have
// nothing to edit.
TConstraintGroup ConstraintGroupOf(int typeCode)
{
    switch (typeCode) {
    case rftSmallint:
    case rftInteger:
    case rftBigint:
        return cgInteger;
    case rftChar:
    case rftVarchar:
    case rftCString:
        return cgString;
    case rftDate:
    case rftTimestamp:
        return cgDate;
    case rftTime:
        return cgTime;
    case rftFloat:
    case rftDFloat:
    case rftDouble:
        return cgFloat;
    default:
        return cgNone;
    }
}

TTestField MakeTestField(const TPluginFieldInfo& info, QDate today, QTime minTime, QTime maxTime)
{
    TTestField field;
    // Copied, because TableChanged frees the host's list as soon as the records are made.
    field.FieldName = info.FieldName ? QByteArray(info.FieldName) : QByteArray();
    field.TypeCode = info.TypeCode;
    if (ConstraintGroupOf(field.TypeCode) == cgInteger)
        IntegerRange(field.TypeCode, info.Scale, field.MinInt, field.MaxInt);
    // Lengths count characters: at most the column's.
    field.MaxLength = info.CharacterLen > 0 ? info.CharacterLen : info.Size;
    field.Digits = info.Size;
    // This caps both lengths in GenerateValue and ShowField; at 0 the drawn text is empty.
    field.CharLength = info.CharacterLen;
    // Whole numbers, so the default range runs from midnight to midnight, 60 days apart.
    field.MinDate = DateToDays(today.addDays(-30));
    field.MaxDate = DateToDays(today.addDays(30));
    field.MinTime = minTime;
    field.MaxTime = maxTime;
    return field;
}

// Text values point into the last entry of keep, so keep must stay untouched until the host has
// read them. Appending may move the list's entries, but their bytes stay where they are, so
// earlier values remain valid while a block is filled.
TPluginValue GenerateValue(const TTestField& field, TValueSource& random, QList<QByteArray>& keep)
{
    TPluginValue value{};
    switch (field.TypeCode) {
    case rftSmallint:
    case rftInteger:
    case rftBigint: {
        // Min and Max Value both occur, as the boxes read; a range set backwards gives Min.
        value.Type = pvInteger;
        // Worked out in 64 bits: from the lowest to the highest int32_t the span is 4,294,967,295,
        // too wide for 32 bits, though the sum always fits again.
        value.AsInteger = int32_t(int64_t(field.MinInt) + int64_t(random.Through(Span(field.MinInt, field.MaxInt))));
        break;
    }
    case rftFloat:
    case rftDFloat:
    case rftDouble:
        value.Type = pvDouble;
        value.AsDouble = random.Fraction() * std::pow(10.0, DecimalDigits(field.Digits));
        break;
    case rftDate:
    case rftTimestamp: {
        double day = 0;
        if (field.IncludeTime) {
            // Date and time as the boxes read them: from Min up to Max; a range set
            // backwards gives Min.
            day = field.MinDate + random.Fraction() * std::max(0.0, field.MaxDate - field.MinDate);
        } else {
            // Without the time a whole number goes out, that is midnight. The default range has a
            // span of 60, and both end days can come up.
            const int64_t low = WholeDays(field.MinDate);
            const int64_t high = WholeDays(field.MaxDate);
            day = double(low + int64_t(random.Through(Span(low, high))));
        }
        value.Type = pvDateTime;
        value.AsDouble = day;
        break;
    }
    case rftTime: {
        // Drawn in whole seconds, with an invalid time taken as midnight. The default limits
        // 00:00:00 and 23:59:59 give 0 to 86399.
        const int low = field.MinTime.isValid() ? field.MinTime.msecsSinceStartOfDay() / 1000 : 0;
        const int high = field.MaxTime.isValid() ? field.MaxTime.msecsSinceStartOfDay() / 1000 : 0;
        const int seconds = low + int(random.Through(Span(low, high)));
        const QTime time(seconds / 3600 % 24, seconds % 3600 / 60, seconds % 60);
        value.Type = pvDateTime;
        // The time goes out as a fraction of a day: 06:00 is 0.25.
        value.AsDouble = time.msecsSinceStartOfDay() / kMsecsPerDay;
        break;
    }
    case rftChar:
    case rftVarchar:
    case rftCString:
    case rftBlob: {
        // From Min to Max Length, both included, within the column's length.
        const int most = std::clamp(field.MaxLength, 0, std::max(0, field.CharLength));
        // std::clamp needs its low bound not above its high one, which is why the longest length
        // is settled first and then caps the shortest. Min 8 and Max 5 in a column of 20 give a
        // length of exactly 5.
        const int least = std::clamp(field.MinLength, 0, most);
        const int length = least + int(random.Through(Span(least, most)));
        QString text;
        text.reserve(length);
        for (int i = 0; i < length; ++i)
            text += QChar(char16_t(field.StartChar + int(random.Through(Span(field.StartChar, field.EndChar)))));
        keep << text.toUtf8();
        value.Type = pvText;
        value.Text = keep.last().constData();
        // Counted in bytes, not characters: codes from 128 up take two bytes each in UTF-8.
        value.Length = keep.last().size();
        break;
    }
    case rftBoolean:
        value.Type = pvBoolean;
        // Odd hundredths give true: 0.37 becomes 37 and then 1, while 0.42 becomes 42 and then 0.
        value.AsInteger = std::llround(random.Fraction() * 100) % 2 != 0 ? 1 : 0;
        break;
    default:
        break;
    }
    return value;
}

// ---- form

TPluginForm::TPluginForm(const TPluginHostApi& host, QWidget* owner)
    : QDialog(owner), FHostApi(host), FRandom(quint32(QDateTime::currentMSecsSinceEpoch() ^
                                                      (QDateTime::currentMSecsSinceEpoch() >> 32)))
{
    setObjectName(Text("PluginForm"));
    setWindowTitle(Text("Test Data Generator"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    FControls = BuildControls();
    layout->addWidget(FControls);
    // The button exists only once BuildControls has run. It stays off until DatabaseChanged finds
    // a database selected.
    btnGenerate->setEnabled(false);
    resize(720, 460);
}

TPluginForm::~TPluginForm()
{
    // The progress window is a child and goes first, before the records it never reads.
    delete FProgress;
    FProgress = nullptr;
    // The tree rows hold indexes into the records, so both are emptied together while the form is
    // still whole.
    ClearFields();
}

// Creates and fills every control first and connects the signals last, because filling a combo box
// already changes its index and would call handlers that use controls not yet made. The returned
// panel holds everything that Generate disables during a run.
QWidget* TPluginForm::BuildControls()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(Text("pnMain"));
    auto* top = new QFormLayout;
    cbDatabases = new QComboBox(panel);
    cbDatabases->setObjectName(Text("cbDatabases"));
    cbDatabases->setMinimumContentsLength(40);
    cbTables = new QComboBox(panel);
    cbTables->setObjectName(Text("cbTables"));
    top->addRow(Text("&Database"), cbDatabases);
    top->addRow(Text("&Table"), cbTables);

    lvFields = new QTreeWidget(panel);
    lvFields->setObjectName(Text("lvFields"));
    lvFields->setColumnCount(2);
    lvFields->setHeaderLabels({Text("Field"), Text("Type")});
    lvFields->setRootIsDecorated(false);
    lvFields->header()->setSectionResizeMode(QHeaderView::Stretch);

    auto* side = new QVBoxLayout;
    lbField = new QLabel(panel);
    lbField->setObjectName(Text("lbField"));
    side->addWidget(lbField);
    auto group = [panel, side](const char* name, const char* title) {
        auto* box = new QGroupBox(Text(title), panel);
        box->setObjectName(Text(name));
        // Hidden until ShowField picks the one group that fits the selected field.
        box->setVisible(false);
        side->addWidget(box);
        return box;
    };
    const int32_t intLow = std::numeric_limits<int32_t>::min();
    const int32_t intHigh = std::numeric_limits<int32_t>::max();

    gbInteger = group("gbInteger", " Integer Constraints  ");
    seMinInt = SpinBox(gbInteger, "seMinInt", intLow, intHigh);
    seMaxInt = SpinBox(gbInteger, "seMaxInt", intLow, intHigh);
    auto* integer = new QFormLayout(gbInteger);
    integer->addRow(Text("M&in Value"), seMinInt);
    integer->addRow(Text("Ma&x Value"), seMaxInt);

    gbString = group("gbString", " String Constraints  ");
    seMinLength = SpinBox(gbString, "seMinLength", 0, intHigh);
    seMaxLength = SpinBox(gbString, "seMaxLength", 0, intHigh);
    cbStartChar = new QComboBox(gbString);
    cbStartChar->setObjectName(Text("cbStartChar"));
    cbEndChar = new QComboBox(gbString);
    cbEndChar->setObjectName(Text("cbEndChar"));
    for (int code = kFirstChar; code <= kLastChar; ++code) {
        const QString caption =
            QString(QChar(char16_t(code))) + Text(" (") + QString::number(code) + Text(")");
        // The code is kept as item data, so ShowField can find a row by it. Both boxes list the
        // same codes in the same order, which lets StartCharChanged and EndCharChanged copy a row
        // index from one to the other.
        cbStartChar->addItem(caption, code);
        cbEndChar->addItem(caption, code);
    }
    auto* string = new QFormLayout(gbString);
    string->addRow(Text("M&in Length"), seMinLength);
    string->addRow(Text("Ma&x Length"), seMaxLength);
    string->addRow(Text("&Start Char"), cbStartChar);
    string->addRow(Text("&End Char"), cbEndChar);

    gbDate = group("gbDate", " Date Constraints  ");
    deMinDate = new QDateTimeEdit(gbDate);
    deMinDate->setObjectName(Text("deMinDate"));
    deMaxDate = new QDateTimeEdit(gbDate);
    deMaxDate->setObjectName(Text("deMaxDate"));
    for (QDateTimeEdit* edit : {deMinDate, deMaxDate}) {
        edit->setCalendarPopup(true);
        // Must agree with DaysToDateTime, which builds its values in UTC; otherwise the shown time
        // could shift.
        edit->setTimeSpec(Qt::UTC);
    }
    chIncludeTime = new QCheckBox(Text("In&clude Time"), gbDate);
    chIncludeTime->setObjectName(Text("chIncludeTime"));
    auto* date = new QFormLayout(gbDate);
    date->addRow(Text("M&in Date"), deMinDate);
    date->addRow(Text("Ma&x Date"), deMaxDate);
    date->addRow(chIncludeTime);

    gbFloat = group("gbFloat", " Float Constraints ");
    chFixedFloat = new QCheckBox(Text("Fi&xed float number"), gbFloat);
    chFixedFloat->setObjectName(Text("chFixedFloat"));
    seDigits = SpinBox(gbFloat, "seDigits", 0, intHigh);
    sePrecision = SpinBox(gbFloat, "sePrecision", 0, intHigh);
    auto* real = new QFormLayout(gbFloat);
    real->addRow(chFixedFloat);
    real->addRow(Text("Di&gits"), seDigits);
    real->addRow(Text("&Precision"), sePrecision);

    gbTime = group("gbTime", " Time Constraints  ");
    // These two boxes also supply the limits for newly loaded time columns, so the next table
    // starts with the times last shown here.
    teMinTime = new QTimeEdit(QTime(0, 0, 0), gbTime);
    teMinTime->setObjectName(Text("teMinTime"));
    teMaxTime = new QTimeEdit(QTime(23, 59, 59), gbTime);
    teMaxTime->setObjectName(Text("teMaxTime"));
    for (QTimeEdit* edit : {teMinTime, teMaxTime})
        edit->setDisplayFormat(Text("HH:mm:ss"));
    auto* time = new QFormLayout(gbTime);
    time->addRow(Text("M&in Time"), teMinTime);
    time->addRow(Text("Ma&x Time"), teMaxTime);
    side->addStretch();

    auto* middle = new QHBoxLayout;
    middle->addWidget(lvFields, 3);
    middle->addLayout(side, 2);

    seRecords = SpinBox(panel, "seRecords", 1, intHigh);
    seRecords->setValue(100);
    btnGenerate = new QPushButton(Text("Generate"), panel);
    btnGenerate->setObjectName(Text("btnGenerate"));
    btnClose = new QPushButton(Text("Close"), panel);
    btnClose->setObjectName(Text("btnClose"));
    auto* bottom = new QHBoxLayout;
    auto* records = new QLabel(Text("Num&ber of records to be generated"), panel);
    records->setBuddy(seRecords);
    bottom->addWidget(records);
    bottom->addWidget(seRecords);
    bottom->addStretch();
    bottom->addWidget(btnGenerate);
    bottom->addWidget(btnClose);

    auto* layout = Unpadded(new QVBoxLayout(panel));
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);

    connect(cbDatabases, &QComboBox::currentIndexChanged, this, [this] { DatabaseChanged(); });
    connect(cbTables, &QComboBox::currentIndexChanged, this, [this] { TableChanged(); });
    connect(lvFields, &QTreeWidget::currentItemChanged, this, [this] { FieldSelected(); });
    for (QSpinBox* box : {seMinInt, seMaxInt, seMinLength, seMaxLength, seDigits, sePrecision})
        connect(box, &QSpinBox::valueChanged, this, [this] { StoreField(); });
    for (QDateTimeEdit* edit : {deMinDate, deMaxDate})
        connect(edit, &QDateTimeEdit::dateTimeChanged, this, [this] { StoreField(); });
    for (QTimeEdit* edit : {teMinTime, teMaxTime})
        connect(edit, &QTimeEdit::timeChanged, this, [this] { StoreField(); });
    connect(cbStartChar, &QComboBox::currentIndexChanged, this, [this] { StartCharChanged(); });
    connect(cbEndChar, &QComboBox::currentIndexChanged, this, [this] { EndCharChanged(); });
    // The display format of the date boxes depends on this tick, so the record is stored first and
    // then shown again with the new format.
    connect(chIncludeTime, &QCheckBox::toggled, this, [this] {
        StoreField();
        if (TTestField* field = CurrentField())
            ShowField(*field);
    });
    connect(chFixedFloat, &QCheckBox::toggled, this, [this] {
        StoreField();
        seDigits->setEnabled(!chFixedFloat->isChecked());
        sePrecision->setEnabled(!chFixedFloat->isChecked());
    });
    connect(btnGenerate, &QPushButton::clicked, this, [this] { Generate(); });
    // Goes through reject, as Escape does, so the guard against closing during a run covers both.
    connect(btnClose, &QPushButton::clicked, this, [this] { reject(); });
    return panel;
}

void TPluginForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can be shown again after being hidden; the lists load only the first time, so later
    // shows keep the user's choices.
    if (FShown)
        return;
    FShown = true;
    LoadDatabases();
}

void TPluginForm::closeEvent(QCloseEvent* event)
{
    // A run handles events while Run is still on the stack using the controls and records, so a
    // close request has to wait until it ends.
    if (FGenerating) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TPluginForm::reject()
{
    // Escape and the Close button arrive here without a close event, so the guard is needed here
    // as well.
    if (!FGenerating)
        QDialog::reject();
}

void TPluginForm::LoadDatabases()
{
    {
        // Signals stay blocked while the list is rebuilt; the single call after this scope
        // replaces the many that clearing and adding would cause.
        const QSignalBlocker block(cbDatabases);
        cbDatabases->clear();
        const int count = FHostApi.HostGetDatabaseCount ? FHostApi.HostGetDatabaseCount() : 0;
        for (int i = 0; i < count; ++i) {
            // Skipped databases make row numbers and host indexes differ, so each row keeps its
            // host index as data. If only databases 0 and 2 are connected, database 2 sits in row
            // 1.
            if (!FHostApi.HostIsDatabaseConnected(i))
                continue;
            // Each routine's text lasts until its next call: copy before the next one.
            const QString alias = QString::fromUtf8(FHostApi.HostGetDatabaseAlias(i));
            const QString name = QString::fromUtf8(FHostApi.HostGetDatabaseName(i));
            cbDatabases->addItem(alias + Text(" [") + name + Text("]"), i);
        }
        // The database the host's Tools windows open on, else the first connected one.
        const int current = PLUGIN_HOST_HAS(&FHostApi, HostGetCurrentDatabase)
                                ? FHostApi.HostGetCurrentDatabase()
                                : -1;
        // A current database that is not connected has no row; findData then gives -1 and the
        // first row is taken.
        const int at = current >= 0 ? cbDatabases->findData(current) : -1;
        cbDatabases->setCurrentIndex(at >= 0 ? at : cbDatabases->count() > 0 ? 0 : -1);
    }
    DatabaseChanged();
}

void TPluginForm::DatabaseChanged()
{
    const int index = cbDatabases->currentIndex() >= 0 ? cbDatabases->currentData().toInt() : -1;
    btnGenerate->setEnabled(index >= 0);
    // Choosing the same database again keeps the loaded tables and the constraints already entered
    // for the fields.
    if (index == FDatabaseIndex)
        return;
    // Set before the load, because LoadTables reads it and a choice made while the host waits is
    // compared with it.
    FDatabaseIndex = index;
    LoadTables();
}

void TPluginForm::LoadTables()
{
    {
        const QSignalBlocker block(cbTables);
        cbTables->clear();
        if (FDatabaseIndex >= 0) {
            int32_t count = 0;
            // Each load takes a new number. If this one takes 1 and a choice made during the wait
            // starts number 2, the comparison after the call finds 2 and drops this answer.
            const uint64_t load = ++FTablesLoad;
            void* tables = FHostApi.HostGetTables(FDatabaseIndex, &count);
            // The host serves events while it waits: a database chosen meanwhile has listed
            // its own tables, and this answer is stale.
            if (load != FTablesLoad) {
                if (tables)
                    FHostApi.HostFreeTables(tables);
                // Leaves without calling TableChanged, as the newer load has already done so for
                // its own list.
                return;
            }
            QStringList names;
            for (int i = 0; tables && i < count; ++i) {
                TPluginTableInfo info{};
                // An entry that cannot be read or has no name is passed over. The name is copied
                // here, before the list is freed.
                if (FHostApi.HostGetTableInfo(tables, i, &info) == 0 && info.TableName)
                    names << QString::fromUtf8(info.TableName);
            }
            if (tables)
                FHostApi.HostFreeTables(tables);
            // The user's tables first, the server's own (RDB$, MON$, SEC$) after them.
            std::stable_partition(names.begin(), names.end(), [](const QString& name) {
                // True sends a name to the front group; the stable partition keeps the host's
                // order inside both groups.
                return !name.startsWith(QLatin1String("RDB$")) && !name.startsWith(QLatin1String("MON$")) &&
                       !name.startsWith(QLatin1String("SEC$"));
            });
            cbTables->addItems(names);
        }
        cbTables->setCurrentIndex(cbTables->count() > 0 ? 0 : -1);
    }
    // Called by hand, since the blocked signals announced neither the cleared list nor the new
    // first row.
    TableChanged();
}

void TPluginForm::ClearFields()
{
    if (lvFields) {
        // Clearing the tree changes its current item; unblocked, that would run FieldSelected
        // halfway through, with the rows going and the records still there.
        const QSignalBlocker block(lvFields);
        lvFields->clear();
    }
    FFields.clear();
}

void TPluginForm::TableChanged()
{
    FTableName = cbTables->currentIndex() >= 0 ? cbTables->currentText().toUtf8() : QByteArray();
    TWaitCursor wait;
    lvFields->setUpdatesEnabled(false);
    ClearFields();
    // ClearFields gave no signal, so the label and the constraint boxes are reset here: with no
    // current row, FieldSelected hides them all.
    FieldSelected();
    if (!FTableName.isEmpty() && FDatabaseIndex >= 0) {
        int32_t count = 0;
        const uint64_t load = ++FFieldsLoad;
        void* fields = FHostApi.HostGetFields(FDatabaseIndex, FTableName.constData(), &count);
        // A table or database chosen while the host waited has listed its own columns.
        if (load != FFieldsLoad) {
            if (fields)
                FHostApi.HostFreeFields(fields);
            // Every way out has to switch painting on again, or the tree would stay frozen.
            lvFields->setUpdatesEnabled(true);
            return;
        }
        for (int i = 0; fields && i < count; ++i) {
            TPluginFieldInfo info{};
            if (FHostApi.HostGetFieldInfo(fields, i, &info) != 0)
                continue;
            // The server computes these columns itself and accepts no value for them in an INSERT.
            if (info.ComputedBy && !QByteArray(info.ComputedBy).trimmed().isEmpty())
                continue;
            FFields.push_back(std::make_unique<TTestField>(
                MakeTestField(info, Today(), teMinTime->time(), teMaxTime->time())));
            auto* item = new QTreeWidgetItem(lvFields);
            item->setText(0, QString::fromUtf8(FFields.back()->FieldName));
            item->setText(1, info.TypeName ? QString::fromUtf8(info.TypeName) : QString());
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // The tree draws a tick box only for an item that has a check state, so even an
            // unticked row needs one set.
            item->setCheckState(0, Qt::Unchecked);
            // The position in FFields, not the host's field number: if the second of three columns
            // is computed, the third gets index 1.
            item->setData(0, Qt::UserRole, int(FFields.size() - 1));
        }
        if (fields)
            FHostApi.HostFreeFields(fields);
    }
    lvFields->setUpdatesEnabled(true);
}

// Gives the record behind the selected row, or null when no row is current or its index is out of
// range. The pointer holds until the next ClearFields.
TTestField* TPluginForm::CurrentField() const
{
    const QTreeWidgetItem* item = lvFields->currentItem();
    if (!item)
        return nullptr;
    const int index = item->data(0, Qt::UserRole).toInt();
    return index >= 0 && index < int(FFields.size()) ? FFields[size_t(index)].get() : nullptr;
}

void TPluginForm::FieldSelected()
{
    const TTestField* field = CurrentField();
    if (!field) {
        lbField->clear();
        for (QGroupBox* box : {gbInteger, gbString, gbDate, gbFloat, gbTime})
            box->setVisible(false);
        return;
    }
    const QTreeWidgetItem* item = lvFields->currentItem();
    lbField->setText(QString::fromUtf8(FTableName.trimmed()) + QLatin1Char('.') + item->text(0) +
                     Text(" - ") + item->text(1));
    ShowField(*field);
}

void TPluginForm::ShowField(const TTestField& field)
{
    // Each setValue below emits a change signal. Without this flag StoreField would run after the
    // first one and write boxes still showing the previous field into this record.
    FLoading = true;
    const TConstraintGroup shown = ConstraintGroupOf(field.TypeCode);
    gbInteger->setVisible(shown == cgInteger);
    gbString->setVisible(shown == cgString);
    gbDate->setVisible(shown == cgDate);
    gbFloat->setVisible(shown == cgFloat);
    gbTime->setVisible(shown == cgTime);
    switch (shown) {
    case cgInteger:
        seMinInt->setValue(field.MinInt);
        seMaxInt->setValue(field.MaxInt);
        break;
    case cgString:
        // No length beyond the column's can be set.
        seMinLength->setMaximum(std::max(0, field.CharLength));
        seMaxLength->setMaximum(std::max(0, field.CharLength));
        // The new maximum has to be in place first, because setValue clamps: coming from a column
        // of 10 characters, a length of 50 would be cut to 10.
        seMinLength->setValue(field.MinLength);
        seMaxLength->setValue(field.MaxLength);
        // Looks the row up by its code: 65 is in row 33, as the list starts at 32.
        cbStartChar->setCurrentIndex(cbStartChar->findData(field.StartChar));
        cbEndChar->setCurrentIndex(cbEndChar->findData(field.EndChar));
        break;
    case cgDate: {
        const QString format = field.IncludeTime ? Text("dd.MM.yyyy HH:mm:ss") : Text("dd.MM.yyyy");
        for (QDateTimeEdit* edit : {deMinDate, deMaxDate})
            edit->setDisplayFormat(format);
        deMinDate->setDateTime(DaysToDateTime(field.MinDate));
        deMaxDate->setDateTime(DaysToDateTime(field.MaxDate));
        chIncludeTime->setChecked(field.IncludeTime);
        // A plain date column has no time of day, so the option is offered only for timestamps.
        chIncludeTime->setEnabled(field.TypeCode != rftDate);
        break;
    }
    case cgFloat:
        chFixedFloat->setChecked(field.FixedFloat);
        seDigits->setValue(field.Digits);
        sePrecision->setValue(field.Precision);
        // Set here as well as in the toggled handler, which stays silent when two fields in turn
        // have the same tick.
        seDigits->setEnabled(!field.FixedFloat);
        sePrecision->setEnabled(!field.FixedFloat);
        break;
    case cgTime:
        teMinTime->setTime(field.MinTime);
        teMaxTime->setTime(field.MaxTime);
        break;
    case cgNone:
        break;
    }
    FLoading = false;
}

// Copies the whole group of boxes into the current record, whichever one changed, so any box can
// call it. While ShowField is filling the boxes it does nothing.
void TPluginForm::StoreField()
{
    TTestField* field = CurrentField();
    if (FLoading || !field)
        return;
    switch (ConstraintGroupOf(field->TypeCode)) {
    case cgInteger:
        field->MinInt = seMinInt->value();
        field->MaxInt = seMaxInt->value();
        break;
    case cgString:
        field->MinLength = seMinLength->value();
        field->MaxLength = seMaxLength->value();
        field->StartChar = cbStartChar->currentData().toInt();
        field->EndChar = cbEndChar->currentData().toInt();
        break;
    case cgDate:
        field->MinDate = DateTimeToDays(deMinDate->dateTime());
        field->MaxDate = DateTimeToDays(deMaxDate->dateTime());
        field->IncludeTime = chIncludeTime->isChecked();
        break;
    case cgFloat:
        field->FixedFloat = chFixedFloat->isChecked();
        field->Digits = seDigits->value();
        field->Precision = sePrecision->value();
        break;
    case cgTime:
        field->MinTime = teMinTime->time();
        field->MaxTime = teMaxTime->time();
        break;
    case cgNone:
        break;
    }
}

void TPluginForm::StartCharChanged()
{
    if (FLoading)
        return;
    // Keeps Start at or below End by dragging the other box along: choosing Z (90) while End is A
    // (65) moves End to Z. The blocker keeps EndCharChanged out, and the one StoreField call below
    // saves both.
    if (cbStartChar->currentData().toInt() > cbEndChar->currentData().toInt()) {
        const QSignalBlocker block(cbEndChar);
        cbEndChar->setCurrentIndex(cbStartChar->currentIndex());
    }
    StoreField();
}

void TPluginForm::EndCharChanged()
{
    if (FLoading)
        return;
    // The mirror case: an End below Start pulls Start down to it.
    if (cbEndChar->currentData().toInt() < cbStartChar->currentData().toInt()) {
        const QSignalBlocker block(cbStartChar);
        cbStartChar->setCurrentIndex(cbEndChar->currentIndex());
    }
    StoreField();
}

void TPluginForm::Generate()
{
    // Events are handled during a run, so a second call could arrive while the first is still
    // working.
    if (FGenerating)
        return;
    TWaitCursor wait;
    // Run holds bare pointers into FFields, so the user must not change the table or a constraint
    // meanwhile. The progress window is a child of the form, not of this panel, and stays usable.
    FControls->setEnabled(false);
    QList<const TTestField*> fields;
    for (int i = 0; i < lvFields->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lvFields->topLevelItem(i);
        const int index = item->data(0, Qt::UserRole).toInt();
        // Read as int: checkState() registers Qt::CheckState's meta type from this module's
        // own copy, which Qt's registry keeps pointing at after the module is unloaded.
        const bool ticked = item->data(0, Qt::CheckStateRole).toInt() == Qt::Checked;
        if (ticked && index >= 0 && index < int(FFields.size()))
            fields << FFields[size_t(index)].get();
    }
    QString failure;
    if (fields.isEmpty())
        failure = Text("There are no any fields selected!");
    else if (FDatabaseIndex >= 0) {
        FGenerating = true;
        failure = Run(fields, seRecords->value());
        FGenerating = false;
    }
    // No value points into these texts any more once Run has returned.
    FStrings.clear();
    FControls->setEnabled(true);
    if (!failure.isEmpty())
        FHostApi.HostShowErrorBox(failure.toUtf8().constData());
}

// Inserts the rows in one transaction and returns the message to show, or an empty text when there
// is nothing to report. Rows are counted from 1 in failedRow and cancelledAfter, so 0 means that
// neither happened.
QString TPluginForm::Run(const QList<const TTestField*>& fields, int rows)
{
    const int db = FDatabaseIndex;
    auto sqlName = [this, db](const QByteArray& name) {
        if (name.trimmed().isEmpty())
            return name;
        // The host's text is copied at once, because the next call for another name may replace
        // it.
        const char* formatted = FHostApi.HostFormatObjectName(name.constData(), db);
        return formatted ? QByteArray(formatted) : name;
    };
    QList<QByteArray> columns;
    QList<QByteArray> params;
    for (int i = 0; i < fields.size(); ++i) {
        columns << sqlName(fields[i]->FieldName);
        // Parameters are numbered in field order, and values are later set by that same position.
        // Fields A and B give (A, B) VALUES (:P0, :P1).
        params << ":P" + QByteArray::number(i);
    }
    const QByteArray sql = "INSERT INTO " + sqlName(FTableName) + " (" + columns.join(", ") +
                           ") VALUES (" + params.join(", ") + ");";

    void* transaction = FHostApi.HostCreateTransaction(db, "");
    void* query = FHostApi.HostCreateQuery(db, transaction);
    FHostApi.HostSetQuerySQL(query, sql.constData());
    int failedRow = 0;
    int cancelledAfter = 0;
    QString reason;
    // The latest error the host kept (the server's reason, or a Cancel of its wait); true
    // when there is one.
    auto takeReason = [&] {
        // On a host without this routine the reason stays empty, and only the results of the
        // inserts tell of a failure.
        if (PLUGIN_HOST_HAS(&FHostApi, HostGetLastError))
            if (const char* text = FHostApi.HostGetLastError())
                reason = QString::fromUtf8(text);
        return !reason.isEmpty();
    };
    FHostApi.HostStartTransaction(transaction);
    // A start that failed or was cancelled leaves its reason: no row goes in.
    if (takeReason())
        failedRow = 1;
    // Made on the first run and used again by later ones; the destructor deletes it.
    if (!FProgress)
        FProgress = new TfmProgressDlg(this);
    FProgress->Start(rows);
    if (failedRow != 0) {
        FProgress->hide();
    } else if (PLUGIN_HOST_HAS(&FHostApi, HostExecQueryRows)) {
        // The rows go to the host in blocks, one wait for the server each: a block grows while
        // its call takes under 25 ms and shrinks over 100 ms, so that the progress and its
        // Cancel answer within a moment.
        std::vector<int32_t> codes;
        // One type code per column, in the order of the parameters; the codes are the same for
        // every row, so they are built once.
        for (const TTestField* field : fields)
            codes.push_back(field->TypeCode);
        std::vector<TPluginValue> values;
        int block = 32;
        for (int done = 0; done < rows;) {
            QCoreApplication::processEvents();
            // Leaving the loop here sets neither failedRow nor cancelledAfter, so the rows
            // inserted so far are committed below.
            if (FProgress->Finished())
                break;
            // The last block takes only what is left: with fast calls, 100 rows go as 32, 64 and
            // 4.
            const int n = std::min(block, rows - done);
            // The previous block's values point into these texts, so they may go only now that its
            // call has returned.
            FStrings.clear();
            values.clear();
            values.reserve(size_t(n) * size_t(fields.size()));
            // Values lie row by row: with three fields, field f of row r is at r * 3 + f, and a
            // block of 32 rows holds 96 values.
            for (int r = 0; r < n; ++r)
                for (const TTestField* field : fields)
                    values.push_back(GenerateValue(*field, FRandom, FStrings));
            QElapsedTimer call;
            call.start();
            const int32_t ran = FHostApi.HostExecQueryRows(query, n, int32_t(fields.size()), codes.data(),
                                                           values.data());
            // A reason although every row of the block ran: the host's wait was cancelled
            // after the block's last row, and the run stops there too.
            const bool reasoned = takeReason();
            if (ran < n || reasoned) {
                // The host answers how many rows of the block ran, so the failing one comes next:
                // with 96 done and 2 run, it is row 99. A negative answer counts as none run,
                // giving row 97.
                FProgress->hide();
                if (ran < n)
                    failedRow = done + std::max(ran, 0) + 1;
                else
                    cancelledAfter = done + n;
                break;
            }
            done += n;
            // The last row shows as done once the rows are committed.
            if (done < rows)
                FProgress->SetPosition(done);
            const qint64 took = call.elapsed();
            // Doubling from 32 reaches the cap of 4096 after seven fast calls. Calls between 25
            // and 100 ms leave the size alone, so it does not swing back and forth.
            if (took < 25 && block < 4096)
                block *= 2;
            else if (took > 100 && block > 1)
                block /= 2;
        }
    } else {
        // A host without the block routine gets one call per parameter and one execution per row.
        for (int row = 1; row <= rows; ++row) {
            QCoreApplication::processEvents();
            if (FProgress->Finished())
                break;
            FStrings.clear();
            for (int i = 0; i < fields.size(); ++i) {
                const TPluginValue value = GenerateValue(*fields[i], FRandom, FStrings);
                FHostApi.HostSetParamValueByType(query, i, fields[i]->TypeCode, &value);
            }
            if (!FHostApi.HostExecQuery(query)) {
                // The reason is fetched right after the failure, before closing the query makes
                // another call to the host.
                takeReason();
                FProgress->hide();
                FHostApi.HostCloseQuery(query);
                failedRow = row;
                break;
            }
            FHostApi.HostCloseQuery(query);
            // As with blocks, the last row is shown as done only after the commit.
            if (row < rows)
                FProgress->SetPosition(row);
        }
    }
    bool commitFailed = false;
    // Committed only when no insert failed and no wait was cancelled; otherwise the transaction is
    // freed uncommitted below.
    if (failedRow == 0 && cancelledAfter == 0) {
        // Routine 16 answers nothing: a commit that failed or was cancelled leaves its reason.
        FHostApi.HostCommitTransaction(transaction);
        commitFailed = takeReason();
        if (commitFailed)
            FProgress->hide();
        else if (!FProgress->Finished())
            FProgress->SetPosition(rows);
    }
    FStrings.clear();
    // The query was created on the transaction, so it is released first.
    FHostApi.HostFreeQuery(query);
    // Frees and, after a failure, rolls back.
    FHostApi.HostFreeTransaction(transaction);
    if (cancelledAfter > 0)
        return Text("Cancelled after row %1; nothing was committed.").arg(cancelledAfter);
    if (failedRow == 0 && !commitFailed)
        return {};
    QString failure = commitFailed ? Text("Failed to commit the generated rows.")
                                   : Text("Failed to insert row %1; nothing was committed.").arg(failedRow);
    // The host's own text follows on a new line when there is one; otherwise the general message
    // stands alone.
    if (!reason.isEmpty())
        failure += Text("\n") + reason;
    return failure;
}

} // namespace harlock
