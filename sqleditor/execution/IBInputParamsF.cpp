#include "sqleditor/execution/IBInputParamsF.h"

#include "foundation/storing/AnsiText.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBPsqlObjects.h"
#include "sqleditor/execution/DateTimeEditFm.h"
#include "shell/dialogs/dnDialogs.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace harlock {

std::function<void(TfmIBInputParams*)> InputParamsDialogHook;

namespace {

TIFParameter* ParamAt(TIFParameters* params, int32_t index)
{
    return params && index >= 0 && index < params->Count() ? params->GetItem(index) : nullptr;
}

bool IsNullValue(const QVariant& value) { return value.isValid() && value.isNull(); }

TDateTime NowAsDateTime()
{
    const QDateTime now = QDateTime::currentDateTime();
    return DateTimeFromQt(now.date(), now.time());
}

} // namespace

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

bool TIBInputParamsFrame::IsExactNumeric(int32_t index) const
{
    TIFParameter* p = ParamAt(Parameters, index);
    if (!p || !p->GetDataType())
        return false;
    const TIFFieldType type = p->GetDataType()->DataType();
    return type == ibftInt64 || type == ibftNumeric || type == ibftDecimal;
}

QVariant TIBInputParamsFrame::GetParamValue(int32_t index) const
{
    TIFParameter* p = ParamAt(Parameters, index);
    QCheckBox* box = NullBox(index);
    if (!p || (box && box->isChecked()))
        return QVariant::fromValue(nullptr);
    return p->GetValue();
}

void TIBInputParamsFrame::SetParamValue(int32_t index, const QVariant& value)
{
    TIFParameter* p = ParamAt(Parameters, index);
    if (!p)
        return;
    QCheckBox* box = NullBox(index);
    p->SetValue(box && box->isChecked() ? QVariant::fromValue(nullptr) : value);
}

TfmIBInputParams::TfmIBInputParams(QWidget* parent)
    : QDialog(parent), FFrame(new TIBInputParamsFrame), FHistoryList(new QTreeWidget),
      FSplitter(new QSplitter(Qt::Vertical)), FClearHistory(new QPushButton(tr("Clear history")))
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

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                         QDialogButtonBox::Help);
    buttons->setObjectName(QStringLiteral("frmOkCancel"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(FClearHistory);
    bottom->addStretch(1);
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FSplitter, 1);
    auto* bevel = new QFrame;
    bevel->setFrameShape(QFrame::HLine);
    layout->addWidget(bevel);
    layout->addLayout(bottom);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(FClearHistory, &QPushButton::clicked, this, [this] { ClearHistory(true); });
    connect(FHistoryList, &QTreeWidget::itemDoubleClicked, this, [this] { UseHistoryRow(); });
}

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

void TfmIBInputParams::LoadHistory(const QString& dbCaption, const QString& statementText)
{
    FDBCaption = dbCaption;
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
        row->setData(0, Qt::UserRole, item->Date);
        row->setData(0, Qt::UserRole + 1, i);
        const TParamValues* values = item->GetParamValues();
        for (int32_t v = 0; v < values->Count() && v + 1 < headers.size(); ++v)
            row->setText(v + 1, values->Item(v)->IsNull
                                    ? tr("Null")
                                    : HistoryValueText(FFrame->GetParamDataType(v),
                                                       values->Item(v)->ParamValue));
    }
    FHistoryList->sortItems(0, Qt::DescendingOrder);
    // Sort by the stored date, not its text.
    QList<QTreeWidgetItem*> rows = FHistoryList->invisibleRootItem()->takeChildren();
    std::stable_sort(rows.begin(), rows.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return a->data(0, Qt::UserRole).toDouble() > b->data(0, Qt::UserRole).toDouble();
    });
    FHistoryList->addTopLevelItems(rows);
    FHistoryList->setVisible(true);
    FClearHistory->setVisible(true);
}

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

bool EditInputParams(TIFParameters* parameters, bool showTypes, const QString& statementText,
                     const QString& dbCaption, QWidget* parent)
{
    if (!parameters || parameters->Count() == 0)
        return true;
    TfmIBInputParams dialog(parent);
    dialog.Frame()->Parameters = parameters;
    dialog.Frame()->FShowTypes = showTypes;
    dialog.LoadHistory(dbCaption, statementText);
    if (InputParamsDialogHook)
        InputParamsDialogHook(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.SaveHistory();
    return true;
}

} // namespace harlock

#include "platform/fib/FibQuery.h"

#include <ibase.h>

namespace harlock {

void FillStatementParams(TFIBQuery& query, TIFParameters* parameters)
{
    parameters->Clear();
    for (const QString& name : query.ParamNames()) {
        if (parameters->FindByName(WideToAnsi(name)))
            continue;
        TFIBXSQLVAR& var = query.ParamByName(name);
        TIFParameter* p = parameters->Add();
        p->SetName(WideToAnsi(name));
        TIFFieldData* type = p->GetDataType();
        TIFFieldType ib = ibftVarchar;
        switch (var.SQLType()) {
        case SQL_SHORT:
            ib = var.SQLScale() < 0 ? ibftNumeric : ibftSmallint;
            break;
        case SQL_LONG:
            ib = var.SQLScale() < 0 ? ibftNumeric : ibftInteger;
            break;
        case SQL_INT64:
            ib = var.SQLScale() < 0 ? ibftNumeric : ibftInt64;
            break;
        case SQL_FLOAT:
            ib = ibftFloat;
            break;
        case SQL_DOUBLE:
            ib = ibftDouble;
            break;
        case SQL_TYPE_DATE:
            ib = ibftDate;
            break;
        case SQL_TYPE_TIME:
            ib = ibftTime;
            break;
        case SQL_TIMESTAMP:
            ib = ibftTimeStamp;
            break;
        case SQL_BLOB:
            ib = ibftBlob;
            break;
        case SQL_BOOLEAN:
            ib = ibftBoolean;
            break;
        case SQL_TEXT:
            ib = ibftChar;
            break;
        default:
            break;
        }
        type->SetDataType(ib);
        type->SetScale(var.SQLScale());
        if (ib == ibftNumeric)
            type->SetPrecision(var.Precision());
        if (ib == ibftChar || ib == ibftVarchar)
            type->SetCharacterLen(var.SQLLen());
    }
}

void BindStatementParams(TIFParameters* parameters, TFIBQuery& query)
{
    for (int32_t i = 0; i < parameters->Count(); ++i) {
        TIFParameter* p = parameters->GetItem(i);
        TFIBXSQLVAR* var = query.FindParam(AnsiToWide(p->GetName()));
        if (!var)
            continue;
        const QVariant value = p->GetValue();
        if (!value.isValid() || value.isNull()) {
            var->SetIsNull(true);
            continue;
        }
        const int type = var->SQLType();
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
