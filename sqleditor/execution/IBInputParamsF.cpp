/*
 * Asks the user for the values of a statement's parameters and carries them to a query.
 * FillStatementParams describes the query's parameters, EditInputParams runs a modal dialog on
 * them, and BindStatementParams sets their values on the query. In the dialog, TIBInputParamsFrame
 * adapts the parameter list to the base frame, while the history list offers earlier uses of the
 * same statement. Parameters must be set on the frame before LoadHistory and before the first
 * show, since both read it. ConvertParamValue and StoredParamValue bring a value kept for one data
 * type into the form of another.
 */
#include "sqleditor/execution/IBInputParamsF.h"

#include "foundation/storing/AnsiText.h"
#include "foundation/util/VariantTypes.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBPsqlBuilders.h"
#include "ibmodel/IBPsqlObjects.h"
#include "platform/Clock.h"
#include "sqleditor/execution/DateTimeEditFm.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/Controls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace harlock {

// When set, it is called with the prepared dialog just before exec. The editor rows do not exist
// yet at that point, as they are built on the first show.
std::function<void(TfmIBInputParams*)> InputParamsDialogHook;

namespace {

TIFParameter* ParamAt(TIFParameters* params, int32_t index)
{
    return params && index >= 0 && index < params->Count() ? params->GetItem(index) : nullptr;
}

// True for a valid variant that holds null, which stands for an SQL NULL. An invalid variant,
// meaning no value was set, gives false.
bool IsNullValue(const QVariant& value) { return value.isValid() && value.isNull(); }

TDateTime NowAsDateTime()
{
    const QDateTime now = CurrentDateTime();
    return DateTimeFromQt(now.date(), now.time());
}

} // namespace

// NUMERIC and DECIMAL become ftFloat here, which serves the choice of editor; IsExactNumeric
// separately makes their digits travel as text. Types not listed, such as CHAR and VARCHAR, become
// ftString.
TFieldType InputParamFieldType(int ibType)
{
    switch (ibType) {
    case ibftSmallint:
        return ftSmallint;
    case ibftInteger:
        return ftInteger;
    case ibftFloat:
    case ibftDouble:
    case ibftNumeric:
    case ibftDecimal:
        return ftFloat;
    case ibftDate:
        return ftDate;
    case ibftTime:
        return ftTime;
    case ibftTimeStamp:
        return ftDateTime;
    case ibftBlob:
        return ftBlob;
    case ibftBoolean:
        return ftBoolean;
    case ibftInt64:
        return ftLargeint;
    default:
        return ftString;
    }
}

int32_t TIBInputParamsFrame::GetParamCount() const { return Parameters ? Parameters->Count() : 0; }

// A parameter without a data type is edited as text.
TFieldType TIBInputParamsFrame::GetParamDataType(int32_t index) const
{
    TIFParameter* p = ParamAt(Parameters, index);
    return p && p->GetDataType() ? InputParamFieldType(p->GetDataType()->DataType()) : ftString;
}

QString TIBInputParamsFrame::GetParamName(int32_t index) const
{
    TIFParameter* p = ParamAt(Parameters, index);
    return p ? AnsiToWide(p->GetName()) : QString();
}

QString TIBInputParamsFrame::GetParamTypeText(int32_t index) const
{
    TIFParameter* p = ParamAt(Parameters, index);
    return p && p->GetDataType() ? p->GetDataType()->GetTypeDefinition() : QString();
}

// Names the types whose values can have more digits than a double holds.
bool TIBInputParamsFrame::IsExactNumeric(int32_t index) const
{
    TIFParameter* p = ParamAt(Parameters, index);
    if (!p || !p->GetDataType())
        return false;
    const TIFFieldType type = p->GetDataType()->DataType();
    return type == ibftInt64 || type == ibftNumeric || type == ibftDecimal;
}

// A ticked Null box overrides the stored value. While BuildRows creates a row its box is not
// registered yet, so the editor and the box take their first state from the parameter itself.
QVariant TIBInputParamsFrame::GetParamValue(int32_t index) const
{
    TIFParameter* p = ParamAt(Parameters, index);
    QCheckBox* box = NullBox(index);
    if (!p || (box && box->isChecked()))
        return QVariant::fromValue(nullptr);
    return p->GetValue();
}

// The Null box decides here once more. The invalid variant that ReadValues sends for Default value
// is passed on unchanged.
void TIBInputParamsFrame::SetParamValue(int32_t index, const QVariant& value)
{
    TIFParameter* p = ParamAt(Parameters, index);
    if (!p)
        return;
    QCheckBox* box = NullBox(index);
    p->SetValue(box && box->isChecked() ? QVariant::fromValue(nullptr) : value);
}

// The list, the frame and the buttons are created without a parent; adding them to the splitter
// and the layouts gives them one, and with it an owner.
TfmIBInputParams::TfmIBInputParams(QWidget* parent)
    : QDialog(parent), FFrame(new TIBInputParamsFrame), FHistoryList(new QTreeWidget),
      FSplitter(new QSplitter(Qt::Vertical)), FClearHistory(new QPushButton(tr("Clear history"))),
      FActionPanel(new QGroupBox(tr(" Trigger action "))), FActions(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("fmIBInputParams"));
    setWindowTitle(tr("Input Parameters "));
    resize(484, 291);
    FHistoryList->setObjectName(QStringLiteral("tlHistory"));
    FHistoryList->setRootIsDecorated(false);
    FHistoryList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FHistoryList->setHeaderLabels({tr("Date")});
    FFrame->setObjectName(QStringLiteral("frmParams"));
    FSplitter->setObjectName(QStringLiteral("spHistory"));
    FSplitter->addWidget(FHistoryList);
    FSplitter->addWidget(FFrame);
    FSplitter->setStretchFactor(1, 1);
    FClearHistory->setObjectName(QStringLiteral("btnClearHistory"));

    auto* buttons =
        Named("frmOkCancel", new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                                  QDialogButtonBox::Help));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(FClearHistory);
    bottom->addStretch(1);
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FSplitter, 1);
    FActionPanel->setObjectName(QStringLiteral("paAction"));
    // Installed as the panel's layout by its constructor; SetTriggerActions gets it back from the
    // panel and relies on it being a QGridLayout.
    new QGridLayout(FActionPanel);
    FActionPanel->hide();
    layout->addWidget(FActionPanel);
    auto* bevel = new QFrame;
    bevel->setFrameShape(QFrame::HLine);
    layout->addWidget(bevel);
    layout->addLayout(bottom);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(FClearHistory, &QPushButton::clicked, this, [this] { ClearHistory(true); });
    connect(FHistoryList, &QTreeWidget::itemDoubleClicked, this, [this] { UseHistoryRow(); });
}

// Building waits for the first show because Parameters and FShowTypes are set after construction.
// FBuilt keeps a later show from adding the rows again.
void TfmIBInputParams::showEvent(QShowEvent* event)
{
    if (!FBuilt) {
        FBuilt = true;
        FFrame->BuildRows();
    }
    QDialog::showEvent(event);
}

namespace {

// A stored date, time or timestamp is its day number; the list shows it as the editor does.
QString HistoryValueText(TFieldType type, const QString& value)
{
    if (type != ftDate && type != ftTime && type != ftDateTime)
        return value;
    bool ok = false;
    const double days = value.toDouble(&ok);
    // Text that is not a day number is shown as it was stored.
    if (!ok)
        return value;
    QDate date;
    QTime time;
    DateTimeToQt(days, date, time);
    if (type == ftDate)
        return QLocale().toString(date, QLocale::ShortFormat);
    if (type == ftTime)
        return QLocale().toString(time, QLocale::LongFormat);
    return QLocale().toString(QDateTime(date, time), QLocale::ShortFormat);
}

} // namespace

// The key is made from the whole statement text, so value v of a use is taken to belong to
// parameter v. An empty statement leaves FHistoryKey empty, which tells SaveHistory and
// ClearHistory to store nothing.
void TfmIBInputParams::LoadHistory(const QString& dbCaption, const QString& statementText)
{
    FDBCaption = dbCaption;
    // LoadParamsHistory leaves its target alone when no entry is found, so the uses of an earlier
    // statement have to be removed first.
    FHistory.Clear();
    FHistoryList->clear();
    if (statementText.isEmpty()) {
        FHistoryKey.clear();
        FHistoryList->hide();
        FClearHistory->hide();
        return;
    }
    FHistoryKey = StatementHistoryKey(statementText);
    LoadParamsHistory(FDBCaption, FHistoryKey, QStringLiteral("SqlHistory"), &FHistory);
    QStringList headers{tr("Date")};
    for (int32_t i = 0; i < FFrame->GetParamCount(); ++i)
        headers << FFrame->GetParamName(i);
    FHistoryList->setHeaderLabels(headers);
    for (int32_t i = 0; i < FHistory.Count(); ++i) {
        TParamsHistoryItem* item = FHistory.Item(i);
        auto* row = new QTreeWidgetItem(FHistoryList);
        QDate date;
        QTime time;
        DateTimeToQt(item->Date, date, time);
        row->setText(0, QLocale().toString(QDateTime(date, time), QLocale::ShortFormat));
        // The raw date serves the sort below. The index stored next to it leads UseHistoryRow back
        // to the item in FHistory, whose order differs from that of the sorted rows.
        row->setData(0, Qt::UserRole, item->Date);
        row->setData(0, Qt::UserRole + 1, i);
        const TParamValues* values = item->GetParamValues();
        // Column 0 is the date, so value v goes to column v + 1. Values beyond the current
        // parameters have no column and are left out.
        for (int32_t v = 0; v < values->Count() && v + 1 < headers.size(); ++v)
            row->setText(v + 1, values->Item(v)->IsNull
                                    ? tr("Null")
                                    : HistoryValueText(FFrame->GetParamDataType(v),
                                                       values->Item(v)->ParamValue));
    }
    FHistoryList->sortItems(0, Qt::DescendingOrder);
    // Sort by the stored date, not its text.
    QList<QTreeWidgetItem*> rows = FHistoryList->invisibleRootItem()->takeChildren();
    // Puts the newest use first: 45001.25 comes before 45001. The sort is stable, so uses with
    // equal dates keep the order that sortItems gave them.
    std::stable_sort(rows.begin(), rows.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return a->data(0, Qt::UserRole).toDouble() > b->data(0, Qt::UserRole).toDouble();
    });
    FHistoryList->addTopLevelItems(rows);
    FHistoryList->setVisible(true);
    FClearHistory->setVisible(true);
}

// Offers a radio button for each known event whose bit is set in actions, with the event number as
// the button's id. preselected is a position among the offered buttons and not an event number:
// with events 1 and 4 offered, 1 selects event 4. A position out of range selects the first
// button.
void TfmIBInputParams::SetTriggerActions(uint64_t actions, int preselected)
{
    if (!actions)
        return;
    for (QAbstractButton* button : FActions->buttons()) {
        FActions->removeButton(button);
        delete button;
    }
    auto* grid = static_cast<QGridLayout*>(FActionPanel->layout());
    int count = 0;
    for (int32_t event = 0; event < TriggerEventCount; ++event) {
        if (!(actions & TriggerEventBit(event)))
            continue;
        auto* button = new QRadioButton(TriggerEventsToText(TriggerEventBit(event)).trimmed(), FActionPanel);
        button->setObjectName(QStringLiteral("rbAction%1").arg(event));
        FActions->addButton(button, event);
        // Three buttons to a line: the fifth one, with count at 4, lands in row 1, column 1.
        grid->addWidget(button, count / 3, count % 3);
        ++count;
    }
    // A single action leaves nothing to choose, so the panel stays hidden, but its button is still
    // checked below and ChosenAction reports it.
    FActionPanel->setVisible(count >= 2);
    const QList<QAbstractButton*> items = FActions->buttons();
    if (items.isEmpty())
        return;
    const int index = preselected >= 0 && preselected < items.size() ? preselected : 0;
    items[index]->setChecked(true);
}

// Gives the event number of the checked button, or -1 when there is none.
int TfmIBInputParams::ChosenAction() const { return FActions->checkedId(); }

// Matches values to rows by position and stops at the shorter of the two. Only the editors change;
// the parameters follow when the dialog is accepted.
void TfmIBInputParams::UseHistoryRow()
{
    QTreeWidgetItem* row = FHistoryList->currentItem();
    if (!row)
        return;
    TParamsHistoryItem* item = FHistory.Item(row->data(0, Qt::UserRole + 1).toInt());
    const TParamValues* values = item->GetParamValues();
    for (int32_t i = 0; i < values->Count() && i < FFrame->RowCount(); ++i)
        FFrame->SetEditorValue(i, values->Item(i)->ParamValue, values->Item(i)->IsNull);
}

// Reads the parameters and not the editors, so it has to run after accept has written them.
// FHistory still holds the uses loaded earlier, which matters because SaveParamsHistory replaces
// the entry's history with it.
void TfmIBInputParams::SaveHistory()
{
    if (FHistoryKey.isEmpty() || !FFrame->Parameters)
        return;
    TParamValues values;
    for (int32_t i = 0; i < FFrame->Parameters->Count(); ++i) {
        TIFParameter* p = FFrame->Parameters->GetItem(i);
        const QVariant value = p->GetValue();
        if (IsNullValue(value))
            values.AddValue(AnsiToWide(p->GetName()), QString(), true);
        else
            values.AddValue(AnsiToWide(p->GetName()), value.toString(), false);
    }
    FHistory.AddUse(&values, NowAsDateTime());
    SaveParamsHistory(FDBCaption, FHistoryKey, QStringLiteral("SqlHistory"), &FHistory);
}

// Saves the emptied history at once, so cancelling the dialog afterwards does not bring it back.
void TfmIBInputParams::ClearHistory(bool ask)
{
    if (ask && ShowMessageDialog(tr("Are you sure to clear history?"), mtConfirmation,
                                 MsgButton(mbYes) | MsgButton(mbNo)) != mrYes)
        return;
    FHistoryList->clear();
    FHistory.Clear();
    if (!FHistoryKey.isEmpty())
        SaveParamsHistory(FDBCaption, FHistoryKey, QStringLiteral("SqlHistory"), &FHistory);
}

// The dialog closes as accepted only after ReadValues has succeeded, so a caller that sees
// Accepted finds the new values in the parameters.
void TfmIBInputParams::accept()
{
    try {
        FFrame->ReadValues();
    } catch (const Exception& e) {
        ErrorMessage(e.Message());
        return; // the dialog stays open
    }
    QDialog::accept();
}

// Passes an empty mask, so no trigger actions are offered, and drops the mask that comes back.
bool EditInputParams(TIFParameters* parameters, bool showTypes, const QString& statementText,
                     const QString& dbCaption, QWidget* parent)
{
    uint64_t actions = 0;
    return EditInputParams(parameters, actions, showTypes, statementText, -1, dbCaption, parent);
}

// With no parameters there is nothing to ask: the result is true and actions stays as passed in.
// On OK actions is reduced to the bit of the chosen event, or to 0 when none was offered. On
// Cancel it is left unchanged and no use is added to the history.
bool EditInputParams(TIFParameters* parameters, uint64_t& actions, bool showTypes,
                     const QString& statementText, int preselectedAction,
                     const QString& dbCaption, QWidget* parent)
{
    if (!parameters || parameters->Count() == 0)
        return true;
    TfmIBInputParams dialog(parent);
    dialog.Frame()->Parameters = parameters;
    dialog.Frame()->FShowTypes = showTypes;
    dialog.LoadHistory(dbCaption, statementText);
    dialog.SetTriggerActions(actions, preselectedAction);
    if (InputParamsDialogHook)
        InputParamsDialogHook(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const int chosen = dialog.ChosenAction();
    actions = chosen >= 0 ? TriggerEventBit(chosen) : 0;
    dialog.SaveHistory();
    return true;
}

} // namespace harlock

#include "ibmodel/IBDataTypes.h"
#include "platform/db/DBTypes.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTypes.h"
#include "widgets/core/Controls.h"

#include <ibase.h>

#include <algorithm>
#include <cmath>

namespace harlock {

// For callers without server details; a default TIFTypeServer supplies the dialect and version
// used in the mapping.
void FillStatementParams(TFIBQuery& query, TIFParameters* parameters)
{
    FillStatementParams(query, parameters, TIFTypeServer());
}

// Fills type from the query variable's description. The kind is also returned, so that
// FillStatementParams can tell whether a character set applies.
TIFFieldType SetVarDataType(TIFFieldData* type, TFIBXSQLVAR& var, const TIFTypeServer& server)
{
    int precision = var.Precision();
    TIFFieldType ib = XSQLVarToDataType(var.SQLType(), var.SQLScale(), var.SQLSubType(), server.Dialect,
                                        server.ServerKind, precision, server.ServerVersion);
    // A type the mapping does not know (an untyped NULL) is asked as text.
    if (ib == ibftUnknown)
        ib = ibftVarchar;
    type->SetDataType(ib);
    type->SetScale(var.SQLScale());
    type->SetSubType(var.SQLSubType());
    if (ib == ibftNumeric || ib == ibftDecimal)
        type->SetPrecision(precision);
    if (ib == ibftChar || ib == ibftVarchar) {
        // SQLLen counts bytes while the model wants characters: 40 bytes in a character set of 4
        // bytes each give 10. The lower bound of 1 rules out a division by zero.
        const int bytes = std::max(1, FIBCharsetBytesPerChar(var.CharsetID()));
        type->SetCharacterLen(var.SQLLen() / bytes);
    } else if (ib != ibftBlob) {
        type->SetSize(var.SQLLen());
    }
    return ib;
}

// Rebuilds the list from scratch, so values entered earlier are lost. A name that is already in
// the list is skipped, which gives one parameter for a name repeated in the statement.
void FillStatementParams(TFIBQuery& query, TIFParameters* parameters, const TIFTypeServer& server)
{
    parameters->Clear();
    for (const QString& name : query.ParamNames()) {
        if (parameters->FindByName(WideToAnsi(name)))
            continue;
        TFIBXSQLVAR& var = query.ParamByName(name);
        TIFParameter* p = parameters->Add();
        p->SetName(WideToAnsi(name));
        TIFFieldData* type = p->GetDataType();
        const TIFFieldType ib = SetVarDataType(type, var, server);
        if (ib == ibftChar || ib == ibftVarchar || ib == ibftBlob) {
            const QString charset = FIBCharsetName(var.CharsetID());
            if (!charset.isEmpty())
                type->SetCharacterSet(charset);
        }
    }
}

namespace {

// ibftInt64 is left out here and counted as exact below, so ConvertParamValue returns it as
// decimal text and not as an integer variant.
bool IsIntegralType(int type) { return type == ibftSmallint || type == ibftInteger; }
bool IsExactType(int type) { return type == ibftInt64 || type == ibftNumeric || type == ibftDecimal; }
bool IsDateTimeType(int type) { return type == ibftDate || type == ibftTime || type == ibftTimeStamp; }

bool IsNumberVariant(const QVariant& value)
{
    return IsIntegerVariant(value) || IsFloatVariant(value);
}

// The value as an exact decimal with `digits` digits after the point (rounded half away
// from zero); invalid when it is no number.
TDecimal DecimalOf(const QVariant& value, int digits)
{
    TDecimal d;
    switch (value.typeId()) {
    case QMetaType::Bool:
        d = TDecimal::FromInt64(value.toBool() ? 1 : 0, 0);
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        d = TDecimal::FromInt64(value.toLongLong(), 0);
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        d = TDecimal::FromDouble(value.toDouble(), digits);
        break;
    default: {
        const QString text = value.toString().trimmed();
        d = TDecimal::FromString(text);
        // Only a text that TDecimal rejects and that contains an e is tried as a double, as 1.5E3
        // would be for 1500. Plain digits thus never lose precision on the way.
        if (!d.IsValid() && text.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
            bool ok = false;
            const double number = text.toDouble(&ok);
            if (ok)
                d = TDecimal::FromDouble(number, digits);
        }
        break;
    }
    }
    return d.IsValid() ? d.Rescaled(digits) : TDecimal();
}

// A day number (days since 1899-12-30, the time of day as fraction) of a number or of a
// date/time text.
std::optional<double> DaysOf(const QVariant& value)
{
    if (IsNumberVariant(value))
        return value.toDouble();
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        return DateTimeFromQt(dt.date(), dt.time());
    }
    if (value.typeId() == QMetaType::QDate)
        return DateTimeFromQt(value.toDate(), QTime(0, 0));
    // The epoch date adds zero days, which leaves the time alone: 18:00 gives 0.75.
    if (value.typeId() == QMetaType::QTime)
        return DateTimeFromQt(QDate(1899, 12, 30), value.toTime());
    // A numeric text is taken as a day number before any date format is tried, so 45000.5 means
    // noon of day 45000.
    const QString text = value.toString().trimmed();
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (ok)
        return number;
    if (const auto stamp = TFIBTimeStamp::fromString(text))
        return stamp->toDateTime();
    return std::nullopt;
}

// A day number as the server reads a date, time or timestamp literal.
QString DaysText(double days, int type)
{
    QDate date;
    QTime time;
    DateTimeToQt(days, date, time);
    // Milliseconds are written only when there are some: 1.5 as a timestamp reads 1899-12-31
    // 12:00:00.
    const QString timeText = time.toString(time.msec() ? QStringLiteral("HH:mm:ss.zzz")
                                                       : QStringLiteral("HH:mm:ss"));
    if (type == ibftDate)
        return date.toString(Qt::ISODate);
    if (type == ibftTime)
        return timeText;
    return date.toString(Qt::ISODate) + QLatin1Char(' ') + timeText;
}

} // namespace

// Callers have to tell three special results apart: nullopt when the value does not fit the target
// type, an invalid variant when no value was set, and a null variant for NULL. scale is zero or a
// negative count of decimals, so -2 keeps two digits after the point.
std::optional<QVariant> ConvertParamValue(const QVariant& value, int from, int to, int scale)
{
    if (!value.isValid())
        return QVariant();
    if (value.isNull())
        return QVariant::fromValue(nullptr);
    if (IsIntegralType(to)) {
        // Rounding comes before the range check: for SMALLINT 32767.4 passes as 32767, while
        // 32767.5 becomes 32768 and is refused.
        const TDecimal d = DecimalOf(value, 0);
        int64_t whole = 0;
        if (!d.IsValid() || !d.ToInt64(whole))
            return std::nullopt;
        const int64_t limit = to == ibftSmallint ? 32767 : 2147483647;
        // The negative range reaches one further than the positive one, down to -32768 for
        // SMALLINT.
        if (whole > limit || whole < -limit - 1)
            return std::nullopt;
        return QVariant(qlonglong(whole));
    }
    if (IsExactType(to)) {
        // With scale -2 the text 12.345 becomes 12.35. ToInt64 is called just to see whether the
        // unscaled number fits 64 bits; the result itself is text, so no digit passes through a
        // double.
        const TDecimal d = DecimalOf(value, to == ibftInt64 ? 0 : std::max(0, -scale));
        int64_t unscaled = 0;
        if (!d.IsValid() || !d.ToInt64(unscaled))
            return std::nullopt;
        return QVariant(d.ToString());
    }
    if (to == ibftFloat || to == ibftDouble) {
        if (value.typeId() == QMetaType::Bool)
            return QVariant(value.toBool() ? 1.0 : 0.0);
        bool ok = false;
        const double d = IsNumberVariant(value) ? value.toDouble(&ok)
                                                : value.toString().trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(d))
            return std::nullopt;
        return QVariant(d);
    }
    if (IsDateTimeType(to)) {
        const std::optional<double> days = DaysOf(value);
        if (!days || !std::isfinite(*days))
            return std::nullopt;
        // floor splits the day number the way DateTimeToQt does: 45000.75 gives 45000 as a date
        // and 0.75 as a time, and the time stays non-negative for days before the epoch.
        if (to == ibftDate)
            return QVariant(std::floor(*days));
        if (to == ibftTime)
            return QVariant(*days - std::floor(*days));
        return QVariant(*days);
    }
    if (to == ibftBoolean) {
        if (value.typeId() == QMetaType::Bool)
            return value;
        if (IsNumberVariant(value))
            return QVariant(value.toDouble() != 0);
        // Apart from true and false in any letter case, 1 and 0, a text is refused: yes gives
        // nullopt.
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1"))
            return QVariant(true);
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0"))
            return QVariant(false);
        return std::nullopt;
    }
    // Texts, BLOBs and the rest take the value's text; a day number reads as a date.
    if (IsDateTimeType(from)) {
        // number first tells whether the variant is numeric and then takes the outcome of parsing
        // its text. A date already written out is no number and goes on as plain text.
        bool number = IsNumberVariant(value);
        if (!number)
            value.toString().trimmed().toDouble(&number);
        // The source type decides the form: 0.75 kept for a TIME becomes 18:00:00.
        if (number)
            return QVariant(DaysText(value.toDouble(), from));
    }
    if (!value.canConvert<QString>())
        return std::nullopt;
    return QVariant(value.toString());
}

// A value that does not convert comes back as unset and raises no error. A stored parameter
// without a type is read as VARCHAR, and a target without one takes the value unchanged.
QVariant StoredParamValue(const TIFParameter* stored, const TIFParameter* target)
{
    const TIFFieldData* from = stored->GetDataType();
    const TIFFieldData* to = target->GetDataType();
    if (!to)
        return stored->GetValue();
    const std::optional<QVariant> value =
        ConvertParamValue(stored->GetValue(), from ? int(from->DataType()) : int(ibftVarchar),
                          int(to->DataType()), to->Scale());
    return value ? *value : QVariant();
}

// Matches by name and passes over parameters that the query does not have. Dates and times are
// expected as day numbers, the form that the date-time editor and ConvertParamValue produce.
void BindStatementParams(TIFParameters* parameters, TFIBQuery& query)
{
    for (int32_t i = 0; i < parameters->Count(); ++i) {
        TIFParameter* p = parameters->GetItem(i);
        TFIBXSQLVAR* var = query.FindParam(AnsiToWide(p->GetName()));
        if (!var)
            continue;
        const QVariant value = p->GetValue();
        // A parameter with no value set is bound as NULL, just like an explicit NULL.
        if (!value.isValid() || value.isNull()) {
            var->SetIsNull(true);
            continue;
        }
        const int type = var->SQLType();
        // Scaled numerics use these integer types too, with the scale placing the point: 12.35 at
        // scale -2 is held as 1235. The value is parsed from its text at that scale, so exact
        // digits kept as text reach the query without passing through a double.
        if (type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64) {
            const auto d = TFIBDecimal::fromString(value.toString(), var->SQLScale());
            if (!d)
                throw EConvertError(
                    QStringLiteral("'%1' is not a valid number").arg(value.toString()));
            var->SetAsDecimal(*d);
        } else if (type == SQL_TYPE_DATE) {
            var->SetAsDate(value.toDouble());
        } else if (type == SQL_TYPE_TIME) {
            var->SetAsTime(value.toDouble());
        } else if (type == SQL_TIMESTAMP) {
            var->SetAsDateTime(value.toDouble());
        } else {
            var->SetValue(value);
        }
    }
}

} // namespace harlock
