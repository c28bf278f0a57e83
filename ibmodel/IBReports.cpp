/*
 * Keeps a database's reports from two stores, rows of the table WYB$REPORTS and files of the
 * report folder, in one collection. A refresh walks the table first and the folder second, moving
 * each report found to a running position, so that whatever remains behind that position is gone
 * from its store and is deleted. Edits of a table report are turned into SQL statements on commit,
 * which an installed compile hook executes or, failing that, the report runs itself on the
 * database's internal transaction. The row ID, negative until a row was read, decides whether
 * statements address the row by ID or by name.
 */
#include "ibmodel/IBReports.h"

#include "ibmodel/IBNames.h"

#include "foundation/storing/AnsiText.h"
#include "foundation/util/StringHelpers.h"
#include "ibmodel/IBConnection.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBSourceUtils.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <limits>

namespace harlock {

namespace {

// The column order is fixed: readers fetch by index, 0 for the name, 2 for the ID, 3 for the
// source and 4 for the comment.
const QString kReportColumns = QStringLiteral("select repname, repalias, id, source, comment from WYB$REPORTS");

// The database's metadata connection with its transaction started, or nothing.
bool PrepareQuery(TIFDatabase* database, TFIBQuery& query)
{
    TpFIBDatabase* connection = database ? database->GetFIBDatabase() : nullptr;
    TFIBTransaction* transaction = database ? database->GetInternalTransaction() : nullptr;
    if (!connection || !connection->Connected() || !transaction)
        return false;
    // A transaction already running is joined, not restarted, and the callers that only read leave
    // it open.
    if (!transaction->InTransaction())
        transaction->StartTransaction();
    query.SetDatabase(connection);
    query.SetTransaction(transaction);
    return true;
}

// The report of that name and kind moves to the running position or is created
// there; the position grows by one.
TIFReport* ReuseOrAddReport(TIFReports* reports, int32_t& position, const QByteArray& name,
                            int32_t kind)
{
    const int32_t index = reports->IndexOfName(name, kind);
    if (index >= 0)
        return qobject_cast<TIFReport*>(ReuseOrAddItem(reports, position, name, kind));
    TIFReport* report = reports->Add();
    report->SetItemType(kind);
    report->SetName(name);
    // Setting the kind and name may count as edits; clearing them keeps a freshly listed report
    // from looking modified.
    report->ClearModifications(false);
    reports->MoveItem(report->Index(), position);
    ++position;
    return report;
}

} // namespace

// ---- report

TIFReport::TIFReport(TCollection* collection)
    : TMetaReport(collection), FCompileSequence(std::make_unique<TIFCompileSequence>(nullptr)),
      FCreationSequence(std::make_unique<TIFCompileSequence>(nullptr))
{
}

TIFReport::~TIFReport() = default;

void TIFReport::Queue(TIFCompileSequence* sequence, int kind, const QString& sql,
                      const QString& objectName, const QStringList& values) const
{
    auto statement = std::make_unique<TIFCompileBlobStatement>(sequence);
    statement->Kind = uint8_t(kind);
    statement->SetSQLText(sql);
    // An empty object name stands for the report's current name; only a rename passes another, the
    // former one.
    statement->SetArgumentText(objectName.isEmpty() ? QString::fromUtf8(GetName()) : objectName);
    statement->BlobTexts = values;
    sequence->AddItem(std::move(statement));
}

QString TIFReport::RowCondition(const QByteArray& name) const
{
    // Zero is a valid ID, since only negative values mean unread. With an ID the name argument is
    // ignored, and whoever runs the statement must bind :ID.
    if (FRowID >= 0)
        return QStringLiteral("WHERE ID = :ID");
    return QStringLiteral("WHERE REPNAME = '%1'").arg(EscapeSqlString(name));
}

QStringList TIFReport::Values(const QString& sql, const QString& value) const
{
    // The order matches the statements, where :VALUE stands in the SET part ahead of :ID in the
    // condition. An update of row 7 gives the source and then "7"; a drop by name gives an empty
    // list.
    QStringList values;
    if (sql.contains(QLatin1String(":VALUE")))
        values << value;
    if (sql.contains(QLatin1String(":ID")))
        values << QString::number(FRowID);
    return values;
}

QString TIFReport::OwnDropSQL() const
{
    if (FRowID >= 0)
        return QStringLiteral("DELETE FROM WYB$REPORTS\r\n%1;").arg(RowCondition({}));
    // The table still holds the former name while a rename is pending, so the drop must look for
    // that one.
    return GetDropSQLFor(GetOldName());
}

QList<QPair<QString, QByteArray>> TIFReport::BuildPendingStatements()
{
    // Each call rebuilds the same work in two forms: the compile sequence for the hook, and the
    // returned list for direct execution. Starting from an empty sequence keeps repeated calls
    // from queueing statements twice.
    FCompileSequence->Clear();
    QList<QPair<QString, QByteArray>> statements;
    const TModifyList& list = ModifyList();
    const QString source = QString::fromUtf8(Source());
    // A drop outranks all other pending changes, so nothing else is queued with it.
    if (GetDrop() || list.HasKind(mkDropped)) {
        const QString drop = OwnDropSQL();
        Queue(FCompileSequence.get(), sDroppingReport, drop, {}, Values(drop, {}));
        statements.append({drop, {}});
        return statements;
    }
    const bool created = IsNew() || list.HasKind(mkCreated);
    if (created) {
        // GetCreateSQL appends to the creation sequence as a side effect. Clearing it first
        // discards entries of earlier calls, so exactly the new insert is copied into the compile
        // sequence.
        FCreationSequence->Clear();
        QString insert;
        GetCreateSQL(insert);
        for (int64_t i = 0; i < FCreationSequence->Count(); ++i) {
            auto* from = static_cast<TIFCompileBlobStatement*>(FCreationSequence->GetItem(i));
            Queue(FCompileSequence.get(), from->Kind, from->GetSQLText(), {}, Values(from->GetSQLText(), source));
        }
        FCreationSequence->Clear();
        statements.append({insert, Source()});
    } else {
        QString alter;
        // GetAlterSQL queues its statements into the compile sequence itself, so only the list is
        // filled here. Its text joins statements by a line break after the semicolon: a rename
        // plus an alteration splits into two parts, the first without its semicolon.
        GetAlterSQL(alter);
        for (const QString& part : alter.split(QStringLiteral(";\r\n"), Qt::SkipEmptyParts))
            statements.append({part, Source()});
    }
    // The insert has no comment column, so a new report with a comment needs this extra update. It
    // must come last, because without an ID it finds the row by the current name, which exists
    // only after the insert or rename.
    if (list.HasKind(mkComment) || (created && !GetCommentText().isEmpty())) {
        const QString comment = GetCommentStatementFor(true);
        Queue(FCompileSequence.get(), sSetDescription, comment, {}, Values(comment, GetCommentText()));
        statements.append({comment, GetCommentText().toUtf8()});
    }
    return statements;
}

void TIFReport::InitMetaObject(TCollection* collection)
{
    TMetaReport::InitMetaObject(collection);
    SetItemType(rkTableRow);
}

TIFDatabase* TIFReport::GetIFDatabase() const
{
    return qobject_cast<TIFDatabase*>(GetDatabase());
}

void TIFReport::SetComment(const QString& text)
{
    // An unchanged text must not leave a pending modification behind.
    if (text == GetCommentText())
        return;
    SetCommentDirect(text);
    // Texts set during an update or an assignment are stored without being marked as an edit.
    if (!IsUpdating() && !IsAssigningNew() && !IsAssigningChanged())
        AddModification(mkComment);
}

void TIFReport::DoRefresh()
{
    if (!IsTableReport()) {
        TMetaReport::DoRefresh();
        return;
    }
    TFIBQuery query;
    // Without a usable connection the row is not read, but the base refresh still runs. A row that
    // no longer exists leaves the loaded contents as they were.
    if (PrepareQuery(GetIFDatabase(), query)) {
        query.SetSQLText(GetRefreshRequest());
        // This test must agree with the one in GetRefreshRequest, which compares P0 with the ID or
        // with the name.
        if (FRowID >= 0)
            query.ParamByName(QStringLiteral("P0")).SetAsInt64(FRowID);
        else
            query.ParamByName(QStringLiteral("P0")).SetAsString(QString::fromUtf8(GetName()));
        query.ExecQuery();
        if (!query.Eof())
            LoadFromQuery(query);
        query.Close();
    }
    TMetaReport::DoRefresh();
}

void TIFReport::Commit()
{
    // Reports kept as files, and reports without changes, need no SQL and go straight to the base.
    if (!IsTableReport() || !IsModified()) {
        TMetaReport::Commit();
        return;
    }
    const QList<QPair<QString, QByteArray>> statements = BuildPendingStatements();
    TIFDatabase* database = GetIFDatabase();
    if (const TCompileExecutorHook& hook = CompileExecutorHook(); hook && database) {
        bool ok = false;
        // The captures by reference hold on either path, because the blocking call below keeps
        // this frame alive until the hook has finished.
        auto run = [&] {
            ok = hook(this, FCompileSequence.get(), database, SuccessCompileSetting(), 0, 0, true);
        };
        QCoreApplication* app = QCoreApplication::instance();
        // The hook runs on the application's thread. A blocking queued call from that same thread
        // would wait for itself forever, hence the direct call.
        if (!app || QThread::currentThread() == app->thread())
            run();
        else
            QMetaObject::invokeMethod(app, run, Qt::BlockingQueuedConnection);
        // Cleared before the result is checked, so a refused compile leaves no queued statements.
        // The exception then keeps the base Commit from being reached.
        FCompileSequence->Clear();
        if (!ok)
            throw ETransactionRollback();
        TMetaReport::Commit();
        return;
    }
    TFIBQuery query;
    if (!PrepareQuery(database, query)) {
        FCompileSequence->Clear();
        throw EFileReport(QStringLiteral("Can't store report \"%1\": not connected.")
                              .arg(QString::fromUtf8(GetName())));
    }
    try {
        for (const auto& [sql, value] : statements) {
            // The semicolon ends a statement in a script and is not part of the statement sent to
            // the server.
            QString text = sql.trimmed();
            if (text.endsWith(QLatin1Char(';')))
                text.chop(1);
            query.SetSQLText(text);
            // The same statement list mixes forms with and without parameters, so each one is
            // bound only where the text names it.
            if (text.contains(QStringLiteral(":VALUE")))
                query.ParamByName(QStringLiteral("VALUE")).SetAsBlob(value);
            if (text.contains(QStringLiteral(":ID")))
                query.ParamByName(QStringLiteral("ID")).SetAsInt64(FRowID);
            query.ExecQuery();
            query.Close();
        }
    } catch (...) {
        // The error travels on to the caller, and neither the transaction's commit nor the base
        // Commit is reached.
        FCompileSequence->Clear();
        throw;
    }
    FCompileSequence->Clear();
    // One commit follows the last statement. Retaining keeps the internal transaction open for the
    // other queries that share it.
    database->GetInternalTransaction()->CommitRetaining();
    TMetaReport::Commit();
}

void TIFReport::Invalidate()
{
    TMetaReport::Invalidate();
    // After the base has reset its state, the report is again an unread table row: without an ID,
    // it is addressed by name until the next load.
    SetItemType(rkTableRow);
    Source().clear();
    FCompileSequence->Clear();
    FCreationSequence->Clear();
    FRowID = -1;
}

QString TIFReport::GetCommentStatementFor(bool asParameter) const
{
    // Once the row ID is known the text holds :ID in both forms, so it cannot run without that
    // value being bound.
    return QStringLiteral("UPDATE WYB$REPORTS SET \r\nCOMMENT = %1\r\n%2;")
        .arg(DescriptionValue(GetCommentText(), asParameter), RowCondition(GetName()));
}

void TIFReport::GetCommentStatement(QString& text)
{
    text = GetCommentStatementFor(false);
}

void TIFReport::GetAddSQL(QString& text)
{
    GetDefinitionText(text);
}

QString TIFReport::GetDropSQLFor(const QByteArray& name) const
{
    // An empty name means the current one. The condition is by name alone, so it matches all rows
    // of that name; OwnDropSQL prefers the ID.
    return QStringLiteral("DELETE FROM WYB$REPORTS\r\nWHERE REPNAME = '%1';")
        .arg(EscapeSqlString(name.isEmpty() ? GetName() : name));
}

void TIFReport::GetDropSQL(int32_t, QString& text)
{
    text = GetDropSQLFor(QByteArray());
}

void TIFReport::GetCreateSQL(QString& text) const
{
    TIFDatabase* database = GetIFDatabase();
    text = QStringLiteral(
               "INSERT INTO WYB$REPORTS(\r\nREPALIAS,\r\nREPNAME,\r\nSOURCE)\r\nVALUES(\r\n'%1',"
               "\r\n'%2',\r\n%3);")
               .arg(EscapeSqlString(database ? database->GetAlias() : QByteArray()),
                    EscapeSqlString(GetName()), QStringLiteral(":VALUE"));
    // Although const, each call adds another entry to the creation sequence. The insert does not
    // set an ID, so the report keeps -1 until its row is read.
    Queue(FCreationSequence.get(), sCreatingReport, text, {}, {QString::fromUtf8(Source())});
}

void TIFReport::GetAlterSQL(QString& text)
{
    if (!IsTableReport()) {
        TMetaReport::GetAlterSQL(text);
        return;
    }
    text.clear();
    // All three values go into one arg call, which substitutes in a single pass; a percent sign
    // with a digit inside a name is therefore left alone.
    const QString update = QStringLiteral("UPDATE WYB$REPORTS SET\r\nREPNAME = '%1',\r\nSOURCE = %2\r\n%3;");
    const TModifyList& list = ModifyList();
    const QString source = QString::fromUtf8(Source());
    if (list.HasKind(mkRenamed)) {
        // The row still has its former name here, while the alteration below looks for the new
        // one. Renaming A to B without an ID gives the conditions REPNAME = 'A' and then 'B', so
        // the order must stay.
        text = update.arg(EscapeSqlString(GetName()), QStringLiteral(":VALUE"), RowCondition(GetOldName()));
        Queue(FCompileSequence.get(), sRenamingReport, text, QString::fromUtf8(GetOldName()),
              Values(text, source));
    }
    if (list.HasKind(mkAltered)) {
        const QString alter = update.arg(EscapeSqlString(GetName()), QStringLiteral(":VALUE"), RowCondition(GetName()));
        Queue(FCompileSequence.get(), sAlteringReport, alter, {}, Values(alter, source));
        // Together with the semicolon before it, this line break forms the separator that
        // BuildPendingStatements splits on.
        if (!text.isEmpty())
            text += QStringLiteral("\r\n");
        text += alter;
    }
}

QString TIFReport::GetRefreshRequest() const
{
    if (FRowID >= 0)
        return kReportColumns + QStringLiteral(" where id = :P0 ");
    return kReportColumns + QStringLiteral(" where repname = :P0 ");
}

void TIFReport::LoadFromQuery(TFIBQuery& query)
{
    SetItemType(rkTableRow);
    // A null ID becomes -1, which sends later statements back to the condition by name. The name
    // itself is not read here; TakeTableRow sets it.
    FRowID = query.Fields(2).IsNull() ? -1 : query.Fields(2).AsInt64();
    // Emptied first, so that a null source does not leave the previous text in place.
    Source().clear();
    if (!query.Fields(3).IsNull())
        Source() = query.Fields(3).AsBlob();
    TFIBXSQLVAR& comment = query.Fields(4);
    const QString text = comment.IsNull()
                             ? QString()
                             : (comment.IsBlob() ? QString::fromUtf8(comment.AsBlob()) : comment.AsString());
    // The direct setter is used because a loaded comment is not an edit and must not add a
    // modification.
    SetCommentDirect(UnescapeScriptString(text.trimmed()));
}

bool TIFReport::IsSameDefinition(TMetaObject* other) const
{
    auto* report = qobject_cast<TIFReport*>(other);
    return report && report->GetName() == GetName() && report->RawItemType() == RawItemType() &&
           report->Source().size() == Source().size();
}

// ---- collection

TIFReports::TIFReports(QObject* owner)
    : TMetaReports(owner, false, MetaItemClassOf<TIFReport>())
{
}

TIFReport* TIFReports::FindByName(const QByteArray& name, int32_t itemType)
{
    if (itemType != -1)
        return qobject_cast<TIFReport*>(TMetaReports::FindByName(name, itemType));
    // With kind -1 the first hit wins: a table row hides a file of the same name, and an FR3 file
    // hides an FRF one.
    for (const int32_t kind : {int32_t(rkTableRow), int32_t(rkFileFr3), int32_t(rkFileFrf)})
        if (auto* report = qobject_cast<TIFReport*>(TMetaReports::FindByName(name, kind)))
            return report;
    return nullptr;
}

TIFDatabase* TIFReports::GetIFDatabase() const
{
    return qobject_cast<TIFDatabase*>(GetDatabase());
}

bool TIFReports::IsCaseSensitive() const
{
    // Worked out once and kept, -1 meaning not yet known. Only dialect 3, or having no database,
    // counts as case-sensitive.
    if (FCaseSensitive < 0) {
        TIFDatabase* database = GetIFDatabase();
        FCaseSensitive = (!database || database->GetSQLDialect() == 3) ? 1 : 0;
    }
    return FCaseSensitive == 1;
}

uint32_t TIFReports::GetNamesRefreshInterval() const
{
    return std::numeric_limits<int32_t>::max();
}

bool TIFReports::HasReportTable() const
{
    TFIBQuery query;
    // The result is also false when there is no connection, not just when the table is missing.
    if (!PrepareQuery(GetIFDatabase(), query))
        return false;
    query.SetSQLText(QStringLiteral(
        "select 1 from rdb$relations where rdb$relation_name = 'WYB$REPORTS'"));
    query.ExecQuery();
    const bool found = !query.Eof();
    query.Close();
    return found;
}

void TIFReports::DoRefresh()
{
    RefreshReports(true);
}

void TIFReports::DoRefreshNames()
{
    RefreshReports(false);
}

void TIFReports::RefreshReports(bool full)
{
    // The table part must run first: its result is the index at which the file part starts.
    RefreshFilePart(RefreshTablePart(full), full);
}

TIFReport* TIFReports::TakeTableRow(int32_t& position, const QByteArray& name, int64_t id)
{
    // The report read from this row before, else one of that name whose row was not read
    // back yet, else a new one; it moves to the running position.
    const Qt::CaseSensitivity cs = IsCaseSensitive() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Both searches begin at the running position, since earlier items are already claimed by this
    // refresh. Two rows named A with IDs 5 and 9 thus get two separate reports.
    int32_t found = -1;
    // The test on id keeps a row with a null ID from matching reports whose own ID is still -1.
    for (int32_t i = position; i < Count() && found < 0; ++i)
        if (TIFReport* r = GetItem(i); r && r->RawItemType() == rkTableRow && id >= 0 && r->RowID() == id)
            found = i;
    for (int32_t i = position; i < Count() && found < 0; ++i)
        if (TIFReport* r = GetItem(i); r && r->RawItemType() == rkTableRow && r->RowID() < 0
                                        && QString::fromUtf8(r->GetName()).compare(QString::fromUtf8(name), cs) == 0)
            found = i;
    TIFReport* report = nullptr;
    if (found >= 0) {
        report = GetItem(found);
        // The row was renamed in the table while its ID stayed; taking over that name is not an
        // edit.
        if (report->GetName() != name) {
            report->SetName(name);
            report->ClearModifications(false);
        }
    } else {
        report = Add();
        report->SetItemType(rkTableRow);
        report->SetName(name);
        report->ClearModifications(false);
        found = report->Index();
    }
    // Moving matches forward pushes unmatched reports behind the position, where the callers'
    // deletion loops find them.
    if (found != position)
        MoveItem(found, position);
    ++position;
    return report;
}

int32_t TIFReports::RefreshTablePart(bool full)
{
    // If the table cannot be read, this stays 0 and the table rows at the front of the collection
    // are removed below.
    int32_t position = 0;
    if (HasReportTable()) {
        TFIBQuery query;
        PrepareQuery(GetIFDatabase(), query);
        query.SetSQLText(kReportColumns);
        query.ExecQuery();
        while (!query.Eof()) {
            const QByteArray name = query.Fields(0).AsString().trimmed().toUtf8();
            const int64_t id = query.Fields(2).IsNull() ? -1 : query.Fields(2).AsInt64();
            TIFReport* report = TakeTableRow(position, name, id);
            if (report) {
                report->SetItemType(rkTableRow);
                // A names-only refresh loads a row just where needed: for a new report, an empty
                // source or a changed ID.
                if (full || report->Source().isEmpty() || report->RowID() != id)
                    report->LoadFromQuery(query);
                report->ClearModifications(false);
            }
            query.Next();
        }
        query.Close();
    }
    // Table rows gone since the last refresh.
    while (position < Count() && GetItem(position)->RawItemType() == rkTableRow)
        Delete(position);
    // Equals the number of table rows kept: after three rows the files start at index 3.
    return position;
}

void TIFReports::RefreshFilePart(int32_t position, bool full)
{
    auto* database = qobject_cast<TManagerDatabase*>(GetDatabase());
    QString folder = database ? AnsiToWide(database->ReportDir) : QString();
    // Without a folder nothing is matched, so the final loop removes all file reports.
    if (!folder.isEmpty()) {
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        const QFileInfoList entries =
            QDir(folder).entryInfoList({QStringLiteral("*.fr*")},
                                       QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QFileInfo& entry : entries) {
            // The wildcard is wider than wanted, so the suffix decides regardless of case: "a.fr3"
            // and "a.FRF" are taken, "a.frx" is skipped.
            const QString extension = entry.suffix().toUpper();
            int32_t kind = 0;
            if (extension == QLatin1String("FR3"))
                kind = rkFileFr3;
            else if (extension == QLatin1String("FRF"))
                kind = rkFileFrf;
            else
                continue;
            // Only the last suffix is cut, so "sales.north.fr3" becomes "sales.north". Files that
            // differ just in their suffix stay apart by kind.
            const QByteArray name = entry.completeBaseName().toUtf8();
            auto* report = ReuseOrAddReport(this, position, name, kind);
            if (!report)
                continue;
            report->SetItemType(kind);
            // File contents are considered only in a full refresh; a names refresh stops at the
            // listing.
            if (full)
                report->RefreshIfOutdated();
            report->ClearModifications(false);
        }
    }
    // Reports whose file is gone.
    while (position < Count())
        Delete(position);
}

} // namespace harlock
