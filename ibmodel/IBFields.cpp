/*
 * Models a table or view column: it loads columns from the Firebird system tables, tracks edits
 * and turns them into SQL. ColumnsQuery fixes the column order that LoadFromQuery reads by index,
 * so the two must change together. Edits gather in three places: the field's modification list,
 * the type's own change list, and finished statements queued through AddPending. GetAlterSQL reads
 * all three and sends each statement through Emit, which feeds both the returned script and the
 * compile sequence. Loading ends by clearing the modifications, so a freshly read column starts
 * out unmodified.
 */
#include "ibmodel/IBFields.h"

#include "foundation/util/NewValue.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBQueryBrackets.h"
#include "ibmodel/IBSourceUtils.h"
#include "ibmodel/IBTextHelpers.h"
#include "ibmodel/IBDataTypes.h"
#include "platform/fib/FibQuery.h"
#include "sqlparse/script/IFCompileStatements.h"

namespace harlock {

// The field passes itself as the owner of its type, which lets the type's setters see whether the
// field is updating and find its database.
TIFField::TIFField(TCollection* collection)
    : TMetaField(collection), FFieldType(std::make_unique<TIFFieldData>(this))
{
}

TIFField::~TIFField() = default;

void TIFField::LoadFrom(TMetaObject* source)
{
    if (auto* other = qobject_cast<TIFField*>(source); other && other != this) {
        // A plain Assign copies the type without its change list, so the source's unsaved type
        // edits are not taken over as edits here.
        FFieldType->Assign(other->FFieldType.get());
        FDomain = other->FDomain;
        FCollate = other->FCollate;
        FCollateID = other->FCollateID;
        FOwnCollationNotDefault = other->FOwnCollationNotDefault;
        FSystemDomain = other->FSystemDomain;
        FComputedBy = other->FComputedBy;
        FComputedTyped = other->FComputedTyped;
        FNotNullByDomain = other->FNotNullByDomain;
        FDefaultSource = other->FDefaultSource;
        FDefaultExists = other->FDefaultExists;
        FCheckClause = other->FCheckClause;
        FNotNull = other->FNotNull;
        FPos = other->FPos;
        FIdentity = other->FIdentity;
        FStartWith = other->FStartWith;
        FOrigin = other->FOrigin;
    }
    TMetaField::LoadFrom(source);
}

void TIFField::SetFieldType(TIFFieldData* value)
{
    if (!value)
        return;
    // The incoming change list comes along with the values, because GetAlterSQL decides from it
    // whether to send a type, sub-type or character set change.
    FFieldType->AssignWithChanges(value);
    // A collation has meaning just for character columns. The ID is dropped directly, so no
    // collation change is recorded for it.
    if (FFieldType->DataType() != ibftChar && FFieldType->DataType() != ibftVarchar)
        FCollateID = -1;
}

bool TIFField::HasImplicitDomain() const
{
    // The server names a column's own domain "RDB$..." in capitals; a system
    // domain (RDB$RELATION_NAME) and a quoted user domain ("rdb$2") are domains.
    return FDomain.isEmpty() || (FDomain.startsWith("RDB$") && !FSystemDomain);
}

void TIFField::SetDomain(const QByteArray& value)
{
    if (value == FDomain)
        return;
    FDomain = value;
    // The flag described the previous domain. HasImplicitDomain relies on it to tell a system
    // domain from a column's own "RDB$" one.
    FSystemDomain = false;
    if (IsUpdating())
        return;
    if (!value.isEmpty()) {
        AddModification(mkAltered);
        return;
    }
    // Leaving the domain: the column keeps the type as its own.
    TIFFieldData copy(nullptr);
    // The setters skip equal values, so the type is copied aside, cleared and replayed. From
    // ibftUnknown, a VARCHAR is logged under KeyType again, and that entry makes GetAlterSQL send
    // a TYPE clause with the column's own type.
    copy.Assign(FFieldType.get());
    FFieldType->Clear();
    FFieldType->AssignThroughSetters(&copy);
}

void TIFField::SetCollateID(int value)
{
    if (TakeNewValue(FCollateID, value) && !IsUpdating())
        AddModification(mkCollate);
}

void TIFField::SetComputedBy(const QString& value)
{
    if (value == FComputedBy)
        return;
    FComputedBy = value;
    TIFDatabase* database = GetIFDatabase();
    // ALTER COLUMN ... COMPUTED BY is there from Firebird 2.5 on, so the change is recorded just
    // for such servers.
    if (!IsUpdating() && database && database->IsFirebird25Capable())
        ModifyList().ToggleModification(mkComputedBy, QStringLiteral("ComputedBy"));
}

QString TIFField::GetDefaultValue() const
{
    return CleanDefaultValue(GetIFDatabase(), FDefaultSource);
}

void TIFField::SetDefaultSource(const QString& value)
{
    FDefaultSource = value;
    // This stores the clause and queues no statement, which is why loading uses it instead of
    // SetDefaultValue. Text made of blanks alone counts as no default.
    FDefaultExists = !value.trimmed().isEmpty();
}

void TIFField::SetDefaultValue(const QString& value)
{
    if (value == GetDefaultValue())
        return;
    TIFDatabase* database = GetIFDatabase();
    // The old state has to be read before it is overwritten: it decides below between setting and
    // dropping.
    const bool existed = FDefaultExists;
    FDefaultSource = value.isEmpty()
                         ? QString()
                         : NormalizeDefaultClause(database, value, FFieldType->DataType());
    // Without a table name or a database no statement can be written, and the new default is
    // merely kept in the field.
    if (!OwnerName().isEmpty() && database) {
        const QString t = QuoteName(database, QString::fromUtf8(OwnerName()));
        const QString c = QuoteName(database, QString::fromUtf8(GetName()));
        const QString name = QString::fromUtf8(GetName());
        // This is false in one case, when an existing default is being cleared; then the
        // statements remove it.
        const bool setting = !FDefaultSource.isEmpty() || !existed;
        if (database->IsFirebird25Capable()) {
            if (setting)
                AddPending(sSetFieldDefault, name,
                           QStringLiteral("ALTER TABLE %1\r\nALTER COLUMN %2\r\nSET %3")
                               .arg(t, c, FDefaultSource));
            else
                AddPending(
                    sSetFieldDefault, name,
                    QStringLiteral("ALTER TABLE %1\r\nALTER COLUMN %2\r\nDROP DEFAULT").arg(t, c));
        } else {
            // Older servers get the default by a detour. A temporary column, TMP_COL_CH_DEF_PRICE
            // for PRICE, is added with the new default, its compiled value and source are copied
            // into the real column's row, and it is dropped again. The three statements work in
            // this order alone.
            const QString tmpName = QStringLiteral("TMP_COL_CH_DEF_") + name;
            const QString tmp = QuoteName(database, tmpName);
            // When the default is being removed, the temporary column is added without one, so the
            // copy writes nulls over the old value and source.
            const QString add = setting
                                    ? QStringLiteral("ALTER TABLE %1 ADD %2 %3 %4")
                                          .arg(t, tmp, FFieldType->GetTypeName(), FDefaultSource)
                                    : QStringLiteral("ALTER TABLE %1 ADD %2 %3")
                                          .arg(t, tmp, FFieldType->GetTypeName());
            AddPending(sAddingFieldToTable, tmpName, add);
            const QString o = EscapeSqlString(OwnerName());
            const QString f = EscapeSqlString(GetName());
            const QString x = EscapeSqlString(tmpName);
            AddPending(
                36, name,
                QStringLiteral(
                    "UPDATE RDB$RELATION_FIELDS \r\n SET RDB$DEFAULT_VALUE = \r\n  ( \r\n"
                    "     SELECT F2.RDB$DEFAULT_VALUE \r\n     FROM RDB$RELATION_FIELDS F2 \r\n"
                    "     WHERE (F2.RDB$RELATION_NAME = '%1') AND \r\n"
                    "           (F2.RDB$FIELD_NAME = '%3') \r\n   ), \r\n"
                    "   RDB$DEFAULT_SOURCE = \r\n   ( \r\n"
                    "      SELECT F3.RDB$DEFAULT_SOURCE \r\n"
                    "      FROM RDB$RELATION_FIELDS F3 \r\n"
                    "      WHERE (F3.RDB$RELATION_NAME = '%1') AND \r\n"
                    "            (F3.RDB$FIELD_NAME = '%3') \r\n   ) \r\n"
                    " WHERE (RDB$RELATION_NAME = '%1') AND \r\n"
                    "       (RDB$FIELD_NAME = '%2')")
                    .arg(o, f, x));
            AddPending(29, tmpName, QStringLiteral("ALTER TABLE %1 DROP %2").arg(t, tmp));
        }
    }
    FDefaultExists = !FDefaultSource.isEmpty();
}

QString TIFField::GetCheckSource() const
{
    return UnwrapCheckCondition(GetIFDatabase(), FCheckClause);
}

void TIFField::SetCheckSource(const QString& condition)
{
    TIFDatabase* database = GetIFDatabase();
    // Both sides are compared unwrapped, so a condition that differs just in its CHECK wrapping is
    // no change. The stored form has the keyword in front, and GetCreateSQL can append it as it
    // stands.
    const QString bare = UnwrapCheckCondition(database, condition);
    if (bare == GetCheckSource())
        return;
    FCheckClause = bare.isEmpty()
                       ? QString()
                       : QStringLiteral("CHECK ") + WrapCheckSource(database, bare, false, false);
}

void TIFField::SetNotNull(bool value)
{
    if (value == FNotNull)
        return;
    FNotNull = value;
    // A value set by hand belongs to the column itself, even if the domain supplied it before;
    // with the mark gone, GetCreateSQL writes NOT NULL out.
    FNotNullByDomain = false;
    if (!IsUpdating())
        ModifyList().ToggleModification(mkNotNull, QStringLiteral("NotNull"));
}

void TIFField::SetPos(int value)
{
    if (value == FPos)
        return;
    FPos = value;
    TIFDatabase* database = GetIFDatabase();
    if (IsUpdating() || !database)
        return;
    // ALTER COLUMN ... POSITION counts from 1 on every server.
    const int position = value + 1;
    // FPos counts from 0, as RDB$FIELD_POSITION does, so moving a column to the front stores 0 and
    // queues POSITION 1.
    AddPending(sExecutingStatement, QString::fromUtf8(GetName()),
               QStringLiteral("ALTER TABLE %1\r\nALTER COLUMN %2\r\nPOSITION %3")
                   .arg(QuoteName(database, QString::fromUtf8(OwnerName())),
                        QuoteName(database, QString::fromUtf8(GetName())))
                   .arg(position));
}

void TIFField::SetIdentity(bool value)
{
    SetAltered(*this, FIdentity, value, !IsUpdating());
}

void TIFField::SetStartWith(int value)
{
    SetAltered(*this, FStartWith, value, !IsUpdating());
}

void TIFField::SetName(const QByteArray& name)
{
    TMetaField::SetName(name);
    // A name that arrives while the field is updating is no rename by the user, so any rename
    // entries are taken out. The loop ends once FindModification finds none.
    if (IsUpdating())
        while (TModifyItem* item = ModifyList().FindModification(mkRenamed, {}))
            RemoveModification(mkRenamed, item->Text);
}

void TIFField::SetComment(const QString& text)
{
    SetRecordedComment<TMetaField>(*this, mkFieldComment, text);
}

bool TIFField::IsModified() const
{
    // The type keeps its own change list, so both have to be asked; ClearModifications likewise
    // clears both.
    return TMetaField::IsModified() || FFieldType->IsModified();
}

void TIFField::ClearModifications(bool keep)
{
    TMetaField::ClearModifications(keep);
    FFieldType->ClearChanges(keep);
    if (!keep)
        SetFillValue(cfmNothing, {});
}

void TIFField::AddPending(int kindCode, const QString& objectName, const QString& sql)
{
    const int32_t index = ModifyList().AddModification(mkPendingStatement, sql);
    // The details travel by position, kind code first and object name second, and GetAlterSQL
    // reads them back that way. A negative index means there is no entry to attach them to.
    if (index >= 0)
        ModifyList().Item(index)->Details = {QString::number(kindCode), objectName};
}

bool TIFField::HasExplicitCollation() const
{
    // For a column with its own type, ID 0 is the character set's own collation and needs writing
    // just when another one was made the default. So 0 gives false without that flag, while 3
    // gives true.
    if (HasImplicitDomain())
        return FCollateID > 0 || (FCollateID == 0 && FOwnCollationNotDefault);
    // With a named domain, LoadFromQuery fills the ID just when the column departs from the
    // domain, so any ID but -1 has to be written.
    return FCollateID != -1;
}

QString TIFField::GetCreateSQL()
{
    TIFDatabase* database = GetIFDatabase();
    QString text = QuoteName(database, QString::fromUtf8(GetName()));
    // A computed column takes none of the clauses of the other branch. Its NOT NULL goes into a
    // separate statement, built by GetComputedNotNullSQL.
    if (!FComputedBy.isEmpty()) {
        if (FComputedTyped)
            text += QLatin1Char(' ') + FFieldType->GetTypeDefinition();
        text += QStringLiteral(" COMPUTED BY %1").arg(CloseLineComment(FComputedBy));
    } else {
        if (!HasImplicitDomain())
            text += QLatin1Char(' ') + QuoteName(database, QString::fromUtf8(FDomain));
        else
            text += QLatin1Char(' ') + FFieldType->GetTypeDefinition();
        // Identity and default exclude each other, so a stored default is left out for an identity
        // column.
        if (FIdentity) {
            text += QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY");
            if (FStartWith != 0)
                text += QStringLiteral(" (START WITH %1)").arg(FStartWith);
        } else if (FDefaultExists) {
            text += QLatin1Char(' ') + FDefaultSource.trimmed();
        }
        // A NOT NULL that comes from the domain is not repeated, as the domain already imposes it.
        if (FNotNull && !FNotNullByDomain)
            text += QStringLiteral(" NOT NULL");
        if (!FCheckClause.isEmpty())
            text += QLatin1Char(' ') + CloseLineComment(FCheckClause);
        if (HasExplicitCollation())
            text += QStringLiteral(" COLLATE %1").arg(QString::fromUtf8(FCollate));
    }
    // With this option the definition becomes a complete ALTER TABLE statement. Callers that need
    // the bare definition have to switch it off first, as GetAddSQL does.
    if (database && database->DefinitionOptions().testFlag(odoFieldAlter)) {
        const QString table = QuoteName(database, QString::fromUtf8(OwnerName()));
        text = QStringLiteral("ALTER TABLE %1 ADD %2;\r\n").arg(table, text) +
               GetComputedNotNullSQL();
    }
    return text;
}

QString TIFField::GetComputedNotNullSQL()
{
    // A computed column takes NOT NULL only once it exists.
    if (FComputedBy.isEmpty() || !FNotNull)
        return {};
    TIFDatabase* database = GetIFDatabase();
    return QStringLiteral("ALTER TABLE %1 ALTER %2 SET NOT NULL;\r\n")
        .arg(QuoteName(database, QString::fromUtf8(OwnerName())),
             QuoteName(database, QString::fromUtf8(GetName())));
}

void TIFField::Emit(QString& text, TIFCompileSequence* sequence, int kindCode,
                    const QString& objectName, const QString& sql, bool blankLine)
{
    // Each statement goes two ways: without a terminator into the sequence, which takes ownership,
    // and with a semicolon into the script. The kind is narrowed to one byte, so codes have to
    // stay below 256.
    auto statement = std::make_unique<TIFCompileStatement>(sequence);
    statement->Kind = uint8_t(kindCode);
    statement->SetSQLText(sql);
    statement->SetArgumentText(objectName.isEmpty() ? QString::fromUtf8(GetName()) : objectName);
    sequence->AddItem(std::move(statement));
    // The separator goes in front of a statement, so the script never opens with an empty line.
    if (!text.isEmpty())
        text += blankLine ? QStringLiteral("\r\n\r\n") : QStringLiteral("\r\n");
    text += sql + QLatin1Char(';');
}

QString TIFField::GetAddSQL()
{
    QString text;
    TIFDatabase* database = GetIFDatabase();
    if (!database)
        return text;
    GetExtraSequence()->Clear();
    // With odoFieldAlter set, GetCreateSQL would return a whole ALTER TABLE statement, which would
    // end up nested in the one built here. The options belong to the shared database object, so
    // the saved ones are put back straight afterwards.
    const TObjectDefinitionOptions saved = database->DefinitionOptions();
    database->SetDefinitionOptions(saved & ~TObjectDefinitionOptions(odoFieldAlter));
    const QString definition = GetCreateSQL();
    database->SetDefinitionOptions(saved);
    Emit(text, GetExtraSequence(), sAddingFieldToTable, {},
         QStringLiteral("ALTER TABLE %1 ADD %2")
             .arg(QuoteName(database, QString::fromUtf8(OwnerName())), definition));
    return text;
}

QString TIFField::GetDropSQL(const QByteArray& name)
{
    TIFDatabase* database = GetIFDatabase();
    // An empty argument means the current name; a caller can pass another one to drop the column
    // under that name.
    return QStringLiteral("ALTER TABLE %1 DROP %2;")
        .arg(QuoteName(database, QString::fromUtf8(OwnerName())),
             QuoteName(database, QString::fromUtf8(name.isEmpty() ? GetName() : name)));
}

QString TIFField::GetCommentStatement(bool asParameter)
{
    TIFDatabase* database = GetIFDatabase();
    // The same names are needed in two forms: quoted where they stand as identifiers, and escaped
    // where they sit inside string literals.
    return CommentStatement(
        database,
        QStringLiteral("COLUMN ") + QuoteName(database, QString::fromUtf8(OwnerName())) +
            QLatin1Char('.') + QuoteName(database, QString::fromUtf8(GetName())),
        GetCommentText(), asParameter,
        QStringLiteral("UPDATE RDB$RELATION_FIELDS SET\r\nRDB$DESCRIPTION = "
                       "%1\r\nWHERE RDB$RELATION_NAME = '%2'\r\nAND "
                       "RDB$FIELD_NAME = '%3';"),
        EscapeSqlString(OwnerName()), EscapeSqlString(GetName()));
}

QString TIFField::GetAlterSQL()
{
    QString text;
    TIFDatabase* database = GetIFDatabase();
    if (!database)
        return text;
    TIFCompileSequence* sequence = GetCompileSequence();
    const QString t = QuoteName(database, QString::fromUtf8(OwnerName()));
    const QString c = QuoteName(database, QString::fromUtf8(GetName()));
    const QString tl = EscapeSqlString(OwnerName());
    const QString cl = EscapeSqlString(GetName());
    TModifyList& list = ModifyList();

    // The rename entry holds the old name, and the rename goes first because the statements built
    // below address the column by its new one. A column renamed from A to B and back to A gives no
    // statement.
    if (TModifyItem* rename = list.FindModification(mkRenamed, {});
        rename && rename->Text.toUtf8() != GetName() && database->SupportsDialects())
        Emit(text, sequence, sRenamingField, rename->Text,
             QStringLiteral("ALTER TABLE %1\r\nALTER COLUMN %2\r\nTO %3")
                 .arg(t, QuoteName(database, rename->Text), c));

    TIFFieldData& type = *FFieldType;
    const bool typeChanged = type.IsModified();
    if (!list.HasKind(mkAltered) && !typeChanged && !list.HasKind(mkNotNull) &&
        !list.HasKind(mkPendingStatement) && !list.HasKind(mkCollate) &&
        !list.HasKind(mkComputedBy))
        return text;
    if (!database->SupportsDialects()) {
        // Servers without ALTER COLUMN: the column's row is rewritten.
        Emit(text, sequence, 36, {},
             QStringLiteral("UPDATE RDB$RELATION_FIELDS SET\r\nRDB$FIELD_SOURCE = '%1',\r\n"
                            "RDB$COLLATION_ID = %2,\r\nRDB$NULL_FLAG = %3,\r\n"
                            "RDB$FIELD_POSITION = %4\r\nWHERE (RDB$FIELD_NAME = '%5')\r\n"
                            "AND (RDB$RELATION_NAME = '%6')")
                 .arg(EscapeSqlString(FDomain), IntToSQL(FCollateID), FlagToSQL(FNotNull))
                 .arg(FPos)
                 .arg(cl, tl));
        return text;
    }

    const QString prefix = QStringLiteral("ALTER TABLE %1\r\nALTER COLUMN %2\r\n").arg(t, c);
    // The three branches exclude each other and the first match wins: a recorded alteration, then
    // a computed expression, then a change of the type alone.
    if (list.HasKind(mkAltered)) {
        if (typeChanged)
            Emit(text, sequence, sChangingFieldType, {},
                 prefix + QStringLiteral("TYPE %1").arg(
                              HasImplicitDomain()
                                  ? type.GetBaseTypeName()
                                  : QuoteName(database, QString::fromUtf8(FDomain))));
        if (FIdentity)
            Emit(text, sequence, sChangingFieldType, {},
                 prefix + QStringLiteral("RESTART WITH %1").arg(FStartWith));
    } else if (list.HasKind(mkComputedBy)) {
        if (!FComputedBy.isEmpty())
            Emit(text, sequence, sChangingFieldComputedBy, {},
                 prefix + QStringLiteral("COMPUTED BY %1").arg(FComputedBy));
    } else if (typeChanged) {
        TModifyList& changes = type.Changes();
        if (changes.FindModification(mkAltered, TIFFieldData::KeyType)) {
            // The keys are collected before anything is dropped, while they still exist. Without a
            // handler the list is empty and just the type change is sent.
            const QList<TDependentKey> keys =
                OnCollectDependentKeys ? OnCollectDependentKeys(this) : QList<TDependentKey>();
            // Keys go in reverse order and come back in the original one. For A and B the script
            // reads: drop B, drop A, change the type, add A, add B.
            for (qsizetype i = keys.size() - 1; i >= 0; --i)
                Emit(text, sequence, 40, keys[i].Name, keys[i].DropSQL, true);
            QString base = type.GetBaseTypeName();
            // Array bounds belong to the type text of every type but blobs, the same rule
            // GetTypeName follows.
            if (type.DataType() != ibftBlob)
                base += type.Dimensions();
            Emit(text, sequence, sChangingFieldType, {}, prefix + QStringLiteral("TYPE ") + base,
                 true);
            for (const TDependentKey& key : keys)
                Emit(text, sequence, 39, key.Name, key.AddSQL, true);
        } else if (type.DataType() == ibftBlob &&
                   changes.FindModification(mkAltered, TIFFieldData::KeySubType)) {
            // The sub-type is stored with the field definition in RDB$FIELDS, not in the column's
            // row, so the subquery follows RDB$FIELD_SOURCE to reach it.
            Emit(text, sequence, sChangingFieldType, {},
                 QStringLiteral("UPDATE RDB$FIELDS SET\r\nRDB$FIELD_SUB_TYPE = %1\r\nWHERE "
                                "RDB$FIELD_NAME = (SELECT rf.RDB$FIELD_SOURCE\r\nFROM "
                                "RDB$RELATION_FIELDS rf\r\nWHERE (rf.RDB$FIELD_NAME = '%2')\r\nAND "
                                "(rf.RDB$RELATION_NAME = '%3'))")
                     .arg(type.SubType())
                     .arg(cl, tl));
        }
        // This test stands outside the chain above, so one script can change both the type and the
        // character set.
        if (changes.FindModification(mkAltered, TIFFieldData::KeyCharset) &&
            !database->IsFirebird3Capable())
            Emit(text, sequence, sChangingFieldCharset, {},
                 QStringLiteral("UPDATE RDB$FIELDS SET\r\nRDB$CHARACTER_SET_ID = %1\r\nWHERE "
                                "RDB$FIELD_NAME = (SELECT rf.RDB$FIELD_SOURCE\r\nFROM "
                                "RDB$RELATION_FIELDS rf\r\nWHERE (rf.RDB$FIELD_NAME = '%2')\r\nAND "
                                "(rf.RDB$RELATION_NAME = '%3'))")
                     .arg(IntToSQL(type.CharacterSetID()), cl, tl));
    }
    if (list.HasKind(mkNotNull)) {
        // SET and DROP NOT NULL on a column came with Firebird 3; for older servers the null flag
        // in the column's row is written directly.
        if (database->IsFirebird3Capable())
            Emit(text, sequence, sChangingFieldNotNull, {},
                 QStringLiteral("ALTER TABLE %1 ALTER %2 %3")
                     .arg(t, c,
                          FNotNull ? QStringLiteral("SET NOT NULL")
                                   : QStringLiteral("DROP NOT NULL")));
        else
            Emit(text, sequence, sChangingFieldNotNull, {},
                 QStringLiteral("UPDATE RDB$RELATION_FIELDS SET\r\nRDB$NULL_FLAG = %1\r\nWHERE "
                                "(RDB$FIELD_NAME = '%2')\r\nAND (RDB$RELATION_NAME = '%3')")
                     .arg(FlagToSQL(FNotNull), cl, tl));
    }
    if (list.HasKind(mkCollate))
        Emit(text, sequence, sChangingFieldCollation, {},
             QStringLiteral("UPDATE RDB$RELATION_FIELDS SET\r\nRDB$COLLATION_ID = %1\r\nWHERE "
                            "(RDB$FIELD_NAME = '%2')\r\nAND (RDB$RELATION_NAME = '%3')")
                 .arg(IntToSQL(FCollateID), cl, tl));
    // The waiting statements stay recorded: a preview of the changes must not
    // lose them before the commit; committing clears the modification list.
    for (int32_t i = 0; i < list.Count(); ++i) {
        const TModifyItem* item = list.Item(i);
        if (item->Kind != mkPendingStatement)
            continue;
        // If the details were absent, value() would give kind 0 and an empty name, and Emit would
        // put the column's own name in its place.
        Emit(text, sequence, item->Details.value(0).toInt(), item->Details.value(1), item->Text);
    }
    return text;
}

void TIFField::LoadFromQuery(TFIBQuery& query)
{
    // The former state is remembered and put back at the end, so a call made inside a larger
    // refresh does not end that refresh early.
    const bool wasRefreshing = State() & mstRefreshing;
    SetStateFlag(mstRefreshing, true);
    TIFDatabase* database = GetIFDatabase();
    auto text = [&](int i) {
        return query.Fields(i).IsNull() ? QString() : query.Fields(i).AsString();
    };
    auto blob = [&](int i) {
        return query.Fields(i).IsNull() ? QString() : query.Fields(i).AsBlobText();
    };
    auto number = [&](int i, int null) {
        return query.Fields(i).IsNull() ? null : query.Fields(i).AsInteger();
    };
    SetName(text(0).trimmed().toUtf8());
    SetSystem(number(23, 0) > 0);
    // The domain is assigned directly, since SetDomain could record a change or rebuild the type.
    FDomain = text(1).trimmed().toUtf8();
    // The trailing columns of newer queries, found by their names.
    auto flag = [&](const char* name) {
        // Indexes 0 to 27 are the same for all servers. Later ones shift with the server version,
        // so they are searched by alias from the end; an absent column reads as false.
        for (int i = query.FieldCount() - 1; i > 27; --i)
            if (query.Fields(i).Alias().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return number(i, 0) == 1;
        return false;
    };
    // This has to be known before HasImplicitDomain is asked below, as the answer depends on it.
    FSystemDomain = flag("DOMAIN_SYSTEM");
    FPos = number(19, 0);
    TIFFieldData& type = *FFieldType;
    type.Clear();
    int precision = number(26, 0);
    const int subType = number(9, -1);
    const int scale = number(8, 0);
    const TIFFieldType dataType =
        FieldTypeCodeToDataType(number(6, 0), scale, subType, precision, database);
    // The data type goes first, because setting it resets sub-type, segment size and character
    // set, which are then filled from the row.
    type.SetDataType(dataType);
    type.SetSubType(subType);
    type.SetScale(scale);
    type.SetPrecision(precision);
    const bool implicit = HasImplicitDomain();
    SetDefaultSource(blob(3));
    type.SetCharacterSetID(-1);
    type.SetCharacterSet({});
    // With a named domain, these two texts belong to the domain and not to the column, so they
    // stay empty here.
    FComputedBy = implicit ? blob(20) : QString();
    FCheckClause = implicit ? blob(25).trimmed() : QString();
    // A computed column's type is the declared one or the one the server
    // derived: written either way, it comes back the same.
    // A computed text whose expression gave it another collation than its character set's
    // own is written untyped: a declared type would take the default collation (and
    // COLLATE is refused in a computed column's type).
    FComputedTyped = !FComputedBy.isEmpty() && !(number(15, -1) != -1 && number(22, -1) > 0);
    {
        type.SetCharacterSetID(number(15, -1));
        if (type.CharacterSetID() != -1)
            type.SetCharacterSet(text(17).trimmed());
    }
    // The field length counts bytes, and SetSize also copies it into the character length of text
    // types. The real count has to follow: a VARCHAR(10) in UTF8 has size 40 and then gets length
    // 10.
    type.SetSize(number(7, 0));
    type.SetSegmentSize(uint(number(10, 0)));
    type.SetCharacterLen(number(21, -1));
    FCollateID = -1;
    FCollate.clear();
    FOwnCollationNotDefault = false;
    // With a named domain, just a departure from it matters: if column and domain both have
    // collation 1, the ID stays -1 and no COLLATE is written.
    if (FComputedBy.isEmpty() && (implicit || number(16, -1) != number(22, -1))) {
        // A column's own type keeps its collation in the field record when the column
        // record has none (it was the character set's default when the column was made).
        FCollateID = number(16, -1);
        if (FCollateID == -1 && implicit)
            FCollateID = number(22, -1);
        if (FCollateID != -1)
            FCollate = text(18).trimmed().toUtf8();
        // The character set's own collation is no default once another one
        // was made the default: it is written then.
        FOwnCollationNotDefault = flag("DEFAULT_COLLATION_CHANGED");
    }
    // The identity columns sit at 28 and 29 just in the query for Firebird 3, so both the server
    // version and the column count are checked before reading them.
    if (database && database->IsFirebird3Capable() && query.FieldCount() > 29) {
        FIdentity = number(28, -1) == 1;
        FStartWith = number(29, 0);
    }
    // This has to follow SetCharacterSetID, which recomputes the flag. An explicit collation
    // forces the character set to be named as well, since a collation is valid just for its own
    // set.
    type.UpdateCharsetRequired(HasExplicitCollation());
    const bool ownNotNull = number(2, 0) == 1;
    FNotNull = ownNotNull || number(4, 0) == 1;
    // With a null column flag and a domain flag of 1, a column on a named domain is NOT NULL
    // through the domain. A column with its own type has no such domain to rely on, so there the
    // clause is written.
    FNotNullByDomain = FNotNull && !ownNotNull && !implicit;
    const int dimensions = number(11, 0);
    // The join returns one row per array dimension, so the query itself is handed over, not just
    // the bounds of a single row.
    type.SetDimensions(dimensions > 0 ? ArrayBoundsText(&query, dimensions, 13, 14) : QString());
    // The base method is called because this class's SetComment is the recording one.
    TMetaField::SetComment(UnescapeScriptString(blob(24)));
    SetStateFlag(mstRefreshing, wasRefreshing);
    // The setters used above may have logged changes, so the lists are emptied once everything is
    // loaded.
    ClearModifications(false);
}

TIFFields::TIFFields(QObject* owner)
    : TMetaFields(owner, false, MetaItemClassOf<TIFField>()), TIFCollectionFace(this)
{
}

void TIFFields::GetRefreshQuery(const QByteArray& name, const QByteArray&, TRefreshRequest& request)
{
    TIFDatabase* database = FaceDatabase();
    TMetaObject* owner = FaceOwner();
    request.Params.clear();
    if (OwnersRefreshing()) {
        // While the owners are being refreshed, one query without parameters fetches the columns
        // of all tables or all views. The class name is matched by its ending because Qt reports
        // it with the namespace in front.
        const bool view = owner && QByteArray(owner->metaObject()->className()).endsWith("TIFView");
        request.SQL = ColumnsQuery(database, view ? csViews : csTables);
        return;
    }
    const QString relation = owner ? QString::fromUtf8(owner->GetName()) : QString();
    request.SQL = ColumnsQuery(database, name.isEmpty() ? csRelation : csColumn);
    // The order matters: the relation fills :P0 and the column name, if given, fills :P1.
    request.Params = {relation};
    if (!name.isEmpty())
        request.Params.append(QString::fromUtf8(name));
}

TMetaObject* TIFFields::CreateItemFromQuery(TFIBQuery& query, int)
{
    const QByteArray name = query.Fields(0).AsString().trimmed().toUtf8();
    // The cast relies on the constructor having registered TIFField as the item class. A null item
    // is passed back without reading the row.
    auto* field = static_cast<TIFField*>(ReuseOrAddItem(this, FFacePosition, name));
    if (field)
        field->LoadFromQuery(query);
    return field;
}

QString TIFFields::GetNames() const
{
    QStringList names;
    for (int32_t i = 0; i < Count(); ++i)
        names.append(QString::fromUtf8(GetItem(i)->GetName()));
    return names.join(QLatin1Char(','));
}

QString TIFFields::ColumnsQuery(TIFDatabase* database, TColumnsScope scope)
{
    const bool fb3 = database && database->IsFirebird3Capable();
    const bool allAtOnce = scope == csTables || scope == csViews;
    QString sql = QStringLiteral(
        "select f.rdb$field_name, f.rdb$field_source, f.rdb$null_flag, f.rdb$default_source, "
        "fs.rdb$null_flag, fs.rdb$field_name, fs.rdb$field_type, fs.rdb$field_length, "
        "fs.rdb$field_scale, fs.rdb$field_sub_type, fs.rdb$segment_length, fs.rdb$dimensions, "
        "d.rdb$dimension, d.rdb$lower_bound, d.rdb$upper_bound, fs.rdb$character_set_id, "
        "f.rdb$collation_id, cr.rdb$character_set_name, co.rdb$collation_name, "
        "f.rdb$field_position, fs.rdb$computed_source, fs.rdb$character_length, "
        "fs.rdb$collation_id, f.rdb$system_flag, f.rdb$description, fs.rdb$validation_source, ");
    // Where the precision column does not exist, a literal 0 holds its place, so index 26 stays
    // valid and the columns after it do not shift.
    sql += database && database->OnDiskStructureVersion() >= 10
               ? QStringLiteral("fs.rdb$field_precision")
               : QStringLiteral("0");
    sql += QStringLiteral(", f.rdb$relation_name as owner");
    if (fb3)
        sql += QStringLiteral(", f.RDB$IDENTITY_TYPE, g.RDB$INITIAL_VALUE");
    // This and the next flag are read by alias, so their places may vary: domain_system is at 28
    // on older servers and at 30 on Firebird 3.
    sql += QStringLiteral(", fs.rdb$system_flag as domain_system");
    // A character set's own collation bears the set's name, so a different default name shows that
    // another collation was made the default.
    if (database && database->IsFirebird25Capable())
        sql += QStringLiteral(
            ", iif(cr.rdb$default_collate_name is distinct from cr.rdb$character_set_name, 1, 0) "
            "as default_collation_changed");
    sql += QStringLiteral(" from rdb$relation_fields f ");
    // The relations table is joined just for the view filter below, which the queries for a single
    // relation do not use.
    if (allAtOnce)
        sql += QStringLiteral(
            "left join rdb$relations r on r.rdb$relation_name = f.rdb$relation_name ");
    if (fb3)
        sql += QStringLiteral(
            "left join RDB$GENERATORS g on f.RDB$GENERATOR_NAME = g.RDB$GENERATOR_NAME ");
    // Outer joins keep columns that have no character set, collation or array bounds. The column's
    // collation takes precedence over the type's, and the character set is matched too because
    // collation IDs are unique just within one set.
    sql += QStringLiteral(
        "left join rdb$fields fs on fs.rdb$field_name = f.rdb$field_source left join "
        "rdb$field_dimensions d on d.rdb$field_name = fs.rdb$field_name left join "
        "rdb$character_sets cr on fs.rdb$character_set_id = cr.rdb$character_set_id left join "
        "rdb$collations co on ((coalesce(f.rdb$collation_id, fs.rdb$collation_id) = co.rdb$collation_id) and "
        "(fs.rdb$character_set_id = co.rdb$character_set_id)) ");
    switch (scope) {
    case csTables:
    case csViews:
        sql += scope == csViews ? QStringLiteral(" where r.rdb$view_source is not null ")
                                : QStringLiteral(" where r.rdb$view_source is null ");
        // Sorting by relation, position and dimension keeps the rows of one array column together,
        // with their bounds in order.
        sql +=
            QStringLiteral(" order by f.rdb$relation_name, f.rdb$field_position, d.rdb$dimension");
        break;
    case csColumn:
        sql += QStringLiteral(" where f.rdb$relation_name = :P0 and f.rdb$field_name = :P1 ");
        sql += QStringLiteral(" order by f.rdb$field_position, d.rdb$dimension");
        break;
    case csRelation:
        sql += QStringLiteral(" where f.rdb$relation_name = :P0 ");
        sql += QStringLiteral(" order by f.rdb$field_position, d.rdb$dimension");
        break;
    }
    return sql;
}

void TIFFields::LoadFromDatabase(TIFDatabase* database, const QByteArray& relation)
{
    // Clearing comes before the database check, so a null database leaves an empty list and not
    // the old columns.
    Clear();
    if (!database)
        return;
    // The query depends on what the connected server offers.
    ForEachRelationRow(
        database, relation, [&] { return ColumnsQuery(database, csRelation); },
        [&](TFIBQuery& query) {
            TIFField* field = Add();
            // Database and owner name are set before loading, because LoadFromQuery asks the field
            // for its database to choose how the row is read.
            field->SetStandaloneDatabase(database);
            field->SetStandaloneOwnerName(relation);
            field->LoadFromQuery(query);
        });
}

} // namespace harlock
