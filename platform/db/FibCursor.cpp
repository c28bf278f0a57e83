/*
 * Runs a select and hands its rows, forward only, to the TDataSet base. Opening counts the rows
 * with a separate statement, then executes the select; each fetch copies the query's current row
 * into a record. FFirstRowPending carries the row that execution already stands on over to the
 * first fetch. Field definitions come from a temporary TpFIBDataSet that prepares the same text
 * without running it. Database and transaction must be set before opening or preparing.
 */
#include "platform/db/FibCursor.h"

namespace harlock {

TFibCursor::TFibCursor(QObject* owner) : TDataSet(owner), FQuery(std::make_unique<TFIBQuery>())
{
    SetUnidirectional(true);
    FQuery->SetOwnerDataSet(this);
}

TFibCursor::~TFibCursor()
{
    BeginDestroy();
    try {
        // Closed while the object is still a TFibCursor, so virtual calls reach its CloseCursor;
        // an exception escaping a destructor would end the program.
        Close();
    } catch (...) {
    }
}

void TFibCursor::SetDatabase(TpFIBDatabase* database)
{
    FQuery->SetDatabase(database);
}

void TFibCursor::SetTransaction(TFIBTransaction* transaction)
{
    FQuery->SetTransaction(transaction);
}

void TFibCursor::OpenCursor()
{
    FRecordCount = 0;
    if (!FQuery->Database() || !FQuery->Transaction())
        throw EDatabaseError(
            QStringLiteral("%1: the database or transaction is not set").arg(Name()));
    if (!FQuery->Transaction()->Active())
        FQuery->Transaction()->StartTransaction();
    QString text = FSQL.join(QLatin1Char('\n')).trimmed();
    if (!text.isEmpty()) {
        QString counted = text;
        // A semicolon inside the parentheses would be a syntax error: "select A from T;" is
        // counted as "select count(*) from (select A from T)".
        if (counted.endsWith(QLatin1Char(';')))
            counted.chop(1);
        try {
            TFIBQuery count;
            count.SetName(Name() + QStringLiteral("_Count"));
            count.SetDatabase(FQuery->Database());
            count.SetTransaction(FQuery->Transaction());
            count.SetSQLText(QStringLiteral("select count(*) from (") + counted + QLatin1Char(')'));
            count.ExecQuery();
            FRecordCount = count.Fields(0).AsInt64();
            count.Close();
        } catch (const std::exception&) {
            // A select that cannot be wrapped, such as one with an unnamed expression column,
            // still opens, with its count unknown.
            FRecordCount = UnknownRecordCount;
        }
    }
    if (FQuery->Open())
        FQuery->Close();
    FQuery->SetSQL(FSQL);
    FQuery->ExecQuery();
    FFirstRowPending = FQuery->Open() && !FQuery->Eof();

    // The structure as the full dataset describes it ("q" + name), without running it twice.
    if (Fields().empty())
        DescribeStructure();
}

void TFibCursor::DescribeStructure()
{
    TpFIBDataSet describe;
    describe.SetName(QStringLiteral("q") + Name());
    describe.SetDatabase(FQuery->Database());
    describe.SetTransaction(FQuery->Transaction());
    describe.SetOptions(describe.Options() & ~poFetchAll);
    describe.SetSelectSQL(FSQL);
    describe.DescribeFields(FieldDefs());
    for (int i = 0; i < FieldDefs().Count(); ++i) {
        TFieldDef& d = FieldDefs()[i];
        for (int c = 0; c < FQuery->FieldCount(); ++c)
            if (FIBColumnName(FQuery->Fields(c)) == d.Name && FQuery->Fields(c).IsBlob())
                d.SubType = FQuery->Fields(c).SQLSubType();
    }
    if (FieldDefs().Count() > 0) {
        TFieldDef& last = FieldDefs()[FieldDefs().Count() - 1];
        // Only a trailing text column is hidden; the prefix test also accepts names such as
        // "DB_KEY1".
        if (last.Name.startsWith(QLatin1String("DB_KEY")) &&
            (last.DataType == ftString || last.DataType == ftWideString))
            last.Hidden = true;
    }
}

void TFibCursor::Prepare()
{
    if (Active() || !Fields().empty())
        return;
    if (!FQuery->Database() || !FQuery->Transaction())
        throw EDatabaseError(
            QStringLiteral("%1: the database or transaction is not set").arg(Name()));
    if (!FQuery->Transaction()->Active())
        FQuery->Transaction()->StartTransaction();
    if (FQuery->Open())
        FQuery->Close();
    FQuery->SetSQL(FSQL);
    FQuery->Prepare();
    DescribeStructure();
    // Fields exist before any row is read, so OpenCursor finds them and skips describing again.
    CreateDefaultFields();
}

void TFibCursor::FieldsBound()
{
    FColumns = BindFIBColumns(*FQuery, Fields(),
                              FQuery->Database() ? FQuery->Database()->AttachmentCharsetId() : 0);
}

bool TFibCursor::FetchNext(TRecordBuilder& record)
{
    if (!FQuery->Open())
        return false;
    // With two rows, the first call takes row 1 without moving, the second advances to row 2, the
    // third returns false.
    if (FFirstRowPending)
        FFirstRowPending = false;
    else if (!FQuery->Next())
        return false;
    ReadFIBRow(*FQuery, FColumns, Fields(), record);
    return true;
}

void TFibCursor::CloseCursor()
{
    FFirstRowPending = false;
    if (FQuery->Open())
        FQuery->Close();
}

void TFibCursor::RestartCursor()
{
    // First runs the statement again.
    if (FQuery->Open())
        FQuery->Close();
    // Same text, no new count: FRecordCount keeps the figure from opening.
    FQuery->ExecQuery();
    FFirstRowPending = FQuery->Open() && !FQuery->Eof();
    SetAllFetched(false);
}

QVariant TFibCursor::GetFieldValue(TField* field) const
{
    try {
        // Missing, NULL and unreadable fields all give false, which callers cannot tell from a
        // stored false.
        if (!field || field->IsNull())
            return false;
        return field->Value();
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace harlock
