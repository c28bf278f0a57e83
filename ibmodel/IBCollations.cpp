/*
 * Turns rows of the server's collation table into TIFCollation objects, writes those objects back
 * as CREATE and DROP COLLATION text, and builds FILE clauses for secondary database files.
 * TIFCollations composes a select of eight columns, numbered 0 to 7, which
 * TIFCollation::LoadFromQuery reads by position, so the two must change together. A changed
 * property can mark the collation altered, and GetAlterSQL writes text only for a collation so
 * marked, as a drop followed by a complete create. TIFDatabaseFiles shares no state with the
 * collations; it keeps its own list, where a number of -1 leaves its part out of the clause.
 */
#include "ibmodel/IBCollations.h"

#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBRefreshRunner.h"
#include "ibmodel/IBServerHelpers.h"
#include "ibmodel/IBSourceUtils.h"
#include "metamodel/core/ItemValues.h"
#include "platform/fib/FibQuery.h"

#include <QScopeGuard>

namespace harlock {

// "COLL-VERSION=1.2;LOCALE=de" gives "LOCALE=de", and "COLL-VERSION=1.2" alone gives an empty
// text. A version item that is not at the very start is left in place.
QString TIFCollation::CleanSpecificAttributes(const QString& text)
{
    if (!text.startsWith(QLatin1String("COLL-VERSION=")))
        return text;
    const qsizetype semicolon = text.indexOf(QLatin1Char(';'));
    return semicolon < 0 ? QString() : text.mid(semicolon + 1);
}

void TIFCollation::SetSpecificAttributes(const QString& v)
{
    // Without this comparison a new version alone would mark the collation altered, and
    // GetAlterSQL would drop and recreate it. The text is still stored as given, version item
    // included.
    if (CleanSpecificAttributes(v) == CleanSpecificAttributes(FSpecificAttributes)) {
        FSpecificAttributes = v;
        return;
    }
    Set(FSpecificAttributes, v);
}

void TIFCollation::LoadFrom(TMetaObject* source)
{
    if (auto* c = qobject_cast<TIFCollation*>(source)) {
        LoadValue(*this, &TIFCollation::SetCharsetID, FCharsetID, c->FCharsetID);
        LoadValue(*this, &TIFCollation::SetBase, FBase, c->FBase);
        LoadValue(*this, &TIFCollation::SetPadSpace, FPadSpace, c->FPadSpace);
        LoadValue(*this, &TIFCollation::SetIsExternal, FIsExternal, c->FIsExternal);
        LoadValue(*this, &TIFCollation::SetCaseInsensitive, FCaseInsensitive, c->FCaseInsensitive);
        LoadValue(*this, &TIFCollation::SetAccentInsensitive, FAccentInsensitive,
                  c->FAccentInsensitive);
        LoadValue(*this, &TIFCollation::SetSpecificAttributes, FSpecificAttributes,
                  c->FSpecificAttributes);
        // These two tell what the server holds and are not part of the definition, so they are
        // assigned without Set and record no modification.
        FCollationID = c->FCollationID;
        FStoredVersion = c->FStoredVersion;
    }
    TIFRelatedItem::LoadFrom(source);
}

void TIFCollation::Invalidate()
{
    TIFRelatedItem::Invalidate();
    // The fields are reset directly because the setters could record a modification. The values
    // match the initial ones in the class, where both insensitivity flags start as true.
    FBase.clear();
    FCharsetID = -1;
    FIsExternal = FPadSpace = false;
    FCaseInsensitive = FAccentInsensitive = true;
    FSpecificAttributes.clear();
    FStoredVersion.clear();
}

QString TIFCollation::GetDescriptionSQL(bool asParameter)
{
    return NamedDescriptionSQL(asParameter, QStringLiteral("COLLATION"),
                               QuoteName(GetIFDatabase(), QString::fromUtf8(GetName())),
                               QStringLiteral("RDB$COLLATIONS"),
                               QStringLiteral("RDB$COLLATION_NAME"));
}

void TIFCollation::GetDropSQLFor(const QByteArray& name, QString& text)
{
    text =
        QStringLiteral("DROP COLLATION %1;")
            .arg(QuoteName(GetIFDatabase(), QString::fromUtf8(name.isEmpty() ? GetName() : name)));
}

void TIFCollation::GetCreateSQL(QString& text)
{
    text.clear();
    TIFDatabase* db = GetIFDatabase();
    if (!db)
        return;
    // A project's object names its set from the database it stands over.
    auto* project = qobject_cast<TIFProject*>(db);
    TIFDatabase* source = project && project->Source() ? project->Source() : db;
    QString charset = source->GetCharsetName(FCharsetID);
    if (charset.isEmpty())
        source->OpenQuery(
            QStringLiteral("select rdb$character_set_name from rdb$character_sets where "
                           "rdb$character_set_id = %1")
                .arg(FCharsetID));
    if (charset.isEmpty() && source->Query()->Open()) {
        if (!source->Query()->Eof())
            charset = source->Query()->Fields(0).AsString().trimmed();
        source->Query()->Close();
    }
    // The clauses follow the order of the CREATE COLLATION syntax. Character set UTF8 with an
    // external base, no padding and both insensitivity flags gives UTF8, FROM EXTERNAL, NO PAD,
    // CASE INSENSITIVE and ACCENT INSENSITIVE, each on its own line.
    QString body = charset;
    if (!FBase.isEmpty())
        body += FIsExternal ? QStringLiteral("\r\nFROM EXTERNAL (%1)").arg(SqlStringLiteral(FBase))
                            : QStringLiteral("\r\nFROM ") + FBase;
    // Written either way: the base brings its own padding.
    body += FPadSpace ? QStringLiteral("\r\nPAD SPACE") : QStringLiteral("\r\nNO PAD");
    if (FCaseInsensitive)
        body += QStringLiteral("\r\nCASE INSENSITIVE");
    if (FAccentInsensitive)
        body += QStringLiteral("\r\nACCENT INSENSITIVE");
    if (!FSpecificAttributes.isEmpty())
        body += QStringLiteral("\r\n") + SqlStringLiteral(FSpecificAttributes);
    // Both markers are filled by one arg call, so a "%1" that happens to stand in the attributes
    // stays as it is. Two chained calls would replace it.
    text = QStringLiteral("CREATE COLLATION %1 FOR %2;")
               .arg(QuoteName(db, QString::fromUtf8(GetName())), body);
    if (TEntityController* c = GetItemController())
        c->AddStatement(this, 88, {}, {}, text);
}

void TIFCollation::GetAlterSQL(QString& text)
{
    text.clear();
    if (!ModifyList().HasKind(mkAltered))
        return;
    // An empty name makes GetDropSQLFor use the collation's own. The drop goes to the controller
    // before GetCreateSQL adds its statement, because the name must be free when the create runs.
    GetDropSQLFor({}, text);
    if (TEntityController* c = GetItemController())
        c->AddStatement(this, 89, {}, {}, text);
    TIFDatabase* db = GetIFDatabase();
    const TObjectDefinitionOptions saved =
        db ? db->DefinitionOptions() : TObjectDefinitionOptions();
    if (db)
        db->SetDefinitionOptions(saved & ~TObjectDefinitionOptions(odoShowDescriptions));
    // The options belong to the database object and not to this call, so the guard puts them back
    // on every way out, also when GetCreateSQL throws.
    const auto restore = qScopeGuard([db, saved] {
        if (db)
            db->SetDefinitionOptions(saved);
    });
    QString create;
    GetCreateSQL(create);
    text += QStringLiteral("\r\n") + create;
}

TIFMetaItem* TIFCollation::LoadFromQuery(TFIBQuery& query, int)
{
    FCollationID = query.Fields(1).AsInteger();
    FCharsetID = query.Fields(2).AsInteger();
    FBase = query.Fields(6).IsNull() ? QString() : query.Fields(6).AsString().trimmed();
    const QString attributes =
        query.Fields(7).IsNull() ? QString() : ReadBlobText(query.Fields(7)).trimmed();
    // The stored text is split in two: the attributes without their version here, the version item
    // without its semicolon below. When there is no semicolon, left(-1) returns the whole text, so
    // the version is kept and the attributes are empty.
    FSpecificAttributes = CleanSpecificAttributes(attributes);
    FStoredVersion = attributes.startsWith(QLatin1String("COLL-VERSION="))
                         ? attributes.left(attributes.indexOf(QLatin1Char(';')))
                         : QString();
    // The server keeps the external name of the base (a FROM of another
    // collation is resolved to that collation's base when it is created).
    FIsExternal = true;
    // A value of 6 is binary 110: no padding, case insensitive and accent insensitive. A null
    // counts as 0 and clears all three flags.
    const int bits = query.Fields(3).IsNull() ? 0 : query.Fields(3).AsInteger();
    FPadSpace = bits & 1;
    FCaseInsensitive = bits & 2;
    FAccentInsensitive = bits & 4;
    SetSystemDirect(query.Fields(4).AsInteger() > 0);
    TIFDatabase* db = GetIFDatabase();
    SetCommentDirect(UnescapeScriptString(
        ReadBlobWideText(query.Fields(5), db ? db->GetFIBDatabase() : nullptr)));
    return this;
}

void TIFCollations::GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                                    TRefreshRequest& request)
{
    TIFMetaItemsCollection::GetRefreshQuery(name, ownerName, request);
    TIFDatabase* db = GetIFDatabase();
    QString sql = QStringLiteral("select c.rdb$collation_name, c.rdb$collation_id, "
                                 "c.rdb$character_set_id, c.rdb$collation_attributes, "
                                 "c.rdb$system_flag, c.rdb$description, ");
    // Without the 2.5 capability two nulls take the places of columns 6 and 7, so the positions
    // stay valid and LoadFromQuery reads empty texts.
    sql += db && db->IsFirebird25Capable()
               ? QStringLiteral("c.rdb$base_collation_name, c.rdb$specific_attributes ")
               : QStringLiteral("null, null ");
    sql += QStringLiteral("from rdb$collations c ");
    // The inherited request is replaced as a whole, so its parameters must go before
    // NameFilterOrOrder sees the request; the new text has no marker but :P0.
    request.Params.clear();
    sql += NameFilterOrOrder(request, name, QStringLiteral(" where c.rdb$collation_name = :P0"),
                             QStringLiteral(" order by c.rdb$collation_name"));
    request.SQL = sql;
}

TIFMetaItem* TIFCollations::CreateItemFromQuery(TFIBQuery& query, int mode)
{
    TIFMetaItem* item = TIFMetaItemsCollection::CreateItemFromQuery(query, mode);
    if (auto* c = qobject_cast<TIFCollation*>(item)) {
        c->SetCollationID(query.Fields(1).AsInteger());
        c->SetSystem(query.Fields(4).AsInteger() > 0);
    }
    return item;
}

// ---- TIFDatabaseFiles

void TIFDatabaseFiles::AssignFromServer(const QList<TIFDatabaseFile>& files)
{
    Clear();
    for (const TIFDatabaseFile& f : files) {
        if (f.Shadow != 0)
            continue;
        TIFSecondaryFile& file = Add();
        file.FileName = f.FileName.trimmed();
        // A length or start of 0 from the server becomes -1, which FileClause takes as unset.
        // Copied as 0 it would be written as "LENGTH = 0".
        file.Length = f.Length > 0 ? f.Length : -1;
        file.StartingPage = f.Start > 0 ? f.Start : -1;
        file.FromServer = true;
    }
    // Set after the loop, since Clear has put it to 0 and Add does not count.
    ReadCount = Count();
}

// Length 1000 and starting page 5001 give the quoted name followed by "LENGTH = 1000 STARTING
// 5001". A preallocation is written only together with a length.
QString TIFDatabaseFiles::FileClause(const TIFSecondaryFile& file)
{
    QString text = QStringLiteral("FILE ") + SqlStringLiteral(file.FileName);
    if (file.Length >= 0) {
        text += QStringLiteral(" LENGTH = %1").arg(file.Length);
        if (file.Preallocation >= 0)
            text += QStringLiteral(" PREALLOCATE %1").arg(file.Preallocation);
    }
    if (file.StartingPage >= 0)
        text += QStringLiteral(" STARTING %1").arg(file.StartingPage);
    return text;
}

void TIFDatabaseFiles::GetDefinition(QString& text) const
{
    for (int i = 0; i < FItems.size(); ++i) {
        if (i > 0)
            text += QStringLiteral("\r\n");
        text += FileClause(FItems[i]);
    }
}

} // namespace harlock
