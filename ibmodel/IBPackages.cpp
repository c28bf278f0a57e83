/*
 * Holds the header and body source of a package, turns them into create, alter, drop and comment
 * statements, and loads them back from RDB$PACKAGES. The refresh query of the collection fixes the
 * column order that LoadFromQuery reads by index, so the two must change together. Creation and
 * alteration both go through AddScriptStatement, which extends the script text and hands the same
 * statement to the item controller. Member names are not kept in the object: each request queries
 * the system tables in the database's internal transaction.
 */
#include "ibmodel/IBPackages.h"

#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBPsqlBuilders.h"
#include "ibmodel/IBServerHelpers.h"
#include "ibmodel/IBSourceUtils.h"
#include "metamodel/core/ItemValues.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"

namespace harlock {

namespace {

// Without surrounding blanks and line breaks.
QString TrimmedSource(const QString& text)
{
    return text.trimmed();
}

} // namespace

void TIFPackage::SetHeader(const QString& value)
{
    SetAltered(*this, FHeader, value, !IsUpdating());
}

void TIFPackage::SetBody(const QString& value)
{
    SetAltered(*this, FBody, value, !IsUpdating());
}

void TIFPackage::LoadFrom(TMetaObject* source)
{
    // A source of another class fails the cast and leaves the package fields alone, but the
    // inherited part is still loaded from it.
    if (auto* package = qobject_cast<TIFPackage*>(source)) {
        LoadValue(*this, &TIFPackage::SetBody, FBody, package->FBody);
        LoadValue(*this, &TIFPackage::SetHeader, FHeader, package->FHeader);
        FValid = package->FValid;
    }
    TIFRelatedItem::LoadFrom(source);
}

void TIFPackage::Invalidate()
{
    TIFRelatedItem::Invalidate();
    FHeader.clear();
    FBody.clear();
    // An emptied package counts as valid, as a newly constructed one does, until LoadFromQuery
    // reads the real flag.
    FValid = true;
}

QString TIFPackage::GetDescriptionSQL(bool)
{
    // Both values go into one arg() call, so a "%1" inside the comment text is not taken for a
    // placeholder.
    return QStringLiteral("COMMENT ON PACKAGE %1 IS '%2';")
        .arg(QuoteName(GetIFDatabase(), QString::fromUtf8(GetName())),
             EscapeWideScriptLiteral(GetCommentText()));
}

void TIFPackage::GetDropSQLFor(const QByteArray& name, QString& text)
{
    text = QStringLiteral("DROP PACKAGE %1;")
               .arg(QuoteName(GetIFDatabase(),
                              QString::fromUtf8(name.isEmpty() ? GetName() : name)));
}

QString TIFPackage::HeaderStatement(const QString& verb) const
{
    // The source is passed in the same arg() call as the verb and name; with chained calls a "%1"
    // or "%2" within the source would be replaced.
    return QStringLiteral("%1 %2 AS\r\n%3")
        .arg(verb, QuoteName(GetIFDatabase(), QString::fromUtf8(GetName())),
             TrimmedSource(FHeader));
}

QString TIFPackage::BodyStatement(const QString& verb) const
{
    return QStringLiteral("%1 %2 AS\r\n%3")
        .arg(verb, QuoteName(GetIFDatabase(), QString::fromUtf8(GetName())),
             TrimmedSource(FBody));
}

void TIFPackage::AddScriptStatement(QString& text, int kind, const QString& statement)
{
    // The separator depends on what the text already holds, so the callers must clear it before
    // the first statement. Header and body then stand apart by one blank line.
    if (!text.isEmpty())
        text += QStringLiteral("\r\n\r\n");
    text += FramePsqlStatement(GetIFDatabase(), statement, true);
    if (TEntityController* c = GetItemController())
        c->AddStatement(this, kind, {}, QString::fromUtf8(GetName()), statement + QLatin1Char(';'));
}

void TIFPackage::GetCreateSQL(QString& text)
{
    text.clear();
    // The header goes first because the server accepts a body only for a package that already
    // exists.
    AddScriptStatement(text, sCreatingPackageHeader, HeaderStatement(QStringLiteral("CREATE PACKAGE")));
    // A package may have no body yet.
    if (!TrimmedSource(FBody).isEmpty())
        AddScriptStatement(text, sCreatingPackageBody,
                           BodyStatement(QStringLiteral("CREATE PACKAGE BODY")));
}

void TIFPackage::GetAlterSQL(QString& text)
{
    text.clear();
    // The text is already cleared here, so an unaltered package gives an empty script and queues
    // nothing.
    if (!ModifyList().HasKind(mkAltered))
        return;
    // Framed like the creation: both texts hold semicolons of their own.
    AddScriptStatement(text, sAlteringPackageHeader, HeaderStatement(QStringLiteral("ALTER PACKAGE")));
    // RECREATE works whether or not the server already has a body, so a first body and a changed
    // one need no separate cases.
    if (!TrimmedSource(FBody).isEmpty())
        AddScriptStatement(text, sRecreatingPackageBody,
                           BodyStatement(QStringLiteral("RECREATE PACKAGE BODY")));
}

TIFMetaItem* TIFPackage::LoadFromQuery(TFIBQuery& query, int)
{
    TIFDatabase* db = GetIFDatabase();
    const TpFIBDatabase* connection = db ? db->GetFIBDatabase() : nullptr;
    // The indexes follow the select list in GetRefreshQuery: 1 header, 2 body, 3 valid flag, 4
    // description, 5 system flag. A NULL system flag means an ordinary package, while a NULL valid
    // flag means an invalid body.
    SetSystemDirect(!query.Fields(5).IsNull() && query.Fields(5).AsInteger() > 0);
    SetCommentDirect(UnescapeScriptString(ReadBlobWideText(query.Fields(4), connection)));
    FValid = !query.Fields(3).IsNull() && query.Fields(3).AsInteger() == 1;
    // The sources are stored directly, not through SetHeader and SetBody, so loading from the
    // server bypasses SetAltered.
    FHeader = ReadBlobWideText(query.Fields(1), connection);
    FBody = ReadBlobWideText(query.Fields(2), connection);
    return this;
}

void TIFPackage::GetMemberNames(int kind, QStringList& list, bool isPrivate)
{
    list.clear();
    TIFDatabase* db = GetIFDatabase();
    // Without a live connection the caller gets an empty list and no error.
    if (!db || !db->GetConnected() || !db->GetFIBDatabase())
        return;
    TFIBTransaction* transaction = db->GetInternalTransaction();
    // A transaction that is already active belongs to someone else: it is used here but neither
    // started nor committed.
    const bool started = transaction && !transaction->InTransaction();
    if (started)
        db->StartTransaction(false);
    try {
        // The query lives inside the try block, so it is destroyed before either commit below
        // runs.
        TFIBQuery query;
        query.SetDatabase(db->GetFIBDatabase());
        query.SetTransaction(transaction);
        query.SetSQLText(kind == ifobProcedure
                             ? QStringLiteral("select rdb$procedure_name from rdb$procedures where "
                                              "rdb$package_name=:P0 and rdb$private_flag=:P1")
                             : QStringLiteral("select rdb$function_name from rdb$functions where "
                                              "rdb$package_name=:P0 and rdb$private_flag=:P1"));
        query.ParamByName(QStringLiteral("P0")).SetAsString(QString::fromUtf8(GetName()));
        query.ParamByName(QStringLiteral("P1")).SetAsInteger(isPrivate ? 1 : 0);
        query.ExecQuery();
        while (!query.Eof()) {
            // The system tables pad names with blanks, hence the trimming.
            list.append(query.Fields(0).AsString().trimmed());
            query.Next();
        }
        query.Close();
    } catch (...) {
        // The work was read-only, so committing loses nothing, and the transaction started above
        // does not stay open when the exception travels on.
        if (started)
            db->CommitTransaction(false);
        throw;
    }
    if (started)
        db->CommitTransaction(false);
}

void TIFPackages::GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                                  TRefreshRequest& request)
{
    TIFMetaItemsCollection::GetRefreshQuery(name, ownerName, request);
    // The inherited SQL and parameters are dropped, while anything else the base class put into
    // the request stays. On a server without packages the SQL remains empty, since RDB$PACKAGES
    // does not exist there.
    request.SQL.clear();
    request.Params.clear();
    TIFDatabase* db = GetIFDatabase();
    if (!db || !db->IsFirebird3Capable())
        return;
    request.SQL = QStringLiteral("select rdb$package_name, rdb$package_header_source, "
                                 "rdb$package_body_source, rdb$valid_body_flag, rdb$description, "
                                 "rdb$system_flag from RDB$PACKAGES");
    request.SQL +=
        NameFilterOrOrder(request, name, QStringLiteral(" where rdb$package_name = :P0"), {}) +
        QStringLiteral(" order by rdb$package_name");
}

} // namespace harlock
