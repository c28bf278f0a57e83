/*
 * Fills the template groups with default names and SQL bodies, links them into an object tree, and
 * turns templates into names. Groups held as members get their parent in the constructors; the
 * table groups are made in Create, through virtual factories that let TTemplates supply its own
 * kinds. SetDefaults then walks down the tree, and a call before Create leaves out the table
 * branch because its pointer is still null. The texts carry bracketed macros, and
 * ReplaceTemplateMacro fills in one macro per call.
 */
#include "settings/Templates.h"

namespace harlock {

namespace {

// The children must be members of parent held by value. Members are destroyed before the QObject
// base, and each leaves its parent at that point, so the base finds none of them left to delete.
void Adopt(QObject* parent, std::initializer_list<QObject*> children)
{
    for (QObject* child : children)
        child->setParent(parent);
}

} // namespace

QString ReplaceTemplateMacro(const QString& text, const QString& macro, const QString& value)
{
    QString result = text;
    // Inserted values are not searched again, so a value may itself contain the macro.
    return result.replace(macro, value, Qt::CaseSensitive);
}

QString MakeNumberedName(const QString& templateText,
                         const std::function<bool(const QString&)>& isTaken)
{
    static const QString macro = QStringLiteral("[num_for_dup]");
    if (templateText.isEmpty()) {
        // Numbers start at once here, "report1" being the first try. As in the loop below, isTaken
        // must return false for some number, or the search does not end.
        for (int n = 1;; ++n) {
            const QString name = QStringLiteral("report") + QString::number(n);
            if (!isTaken(name))
                return name;
        }
    }
    // With "New_Report[num_for_dup]" the tries are New_Report, New_Report1, New_Report2; with
    // plain "Query" they are Query, Query1, Query2.
    QString bare = templateText;
    bare.remove(macro, Qt::CaseInsensitive);
    if (!isTaken(bare))
        return bare;
    const bool hasMacro = templateText.contains(macro, Qt::CaseInsensitive);
    for (int n = 1;; ++n) {
        QString name = templateText;
        if (hasMacro)
            name.replace(macro, QString::number(n), Qt::CaseInsensitive);
        else
            name += QString::number(n);
        if (!isTaken(name))
            return name;
    }
}

void TAutoIncTemplates::SetDefaults()
{
    // With ORDERS for [OwnerName] and ID for [FieldName] this reads BI_ORDERS_ID.
    TriggerName = "BI_[OwnerName]_[FieldName]";
    // GEN_ID with step 1 advances the generator and returns the new value; the NULL test keeps a
    // value that the insert supplied.
    TriggerBody = QStringLiteral("BEGIN\r\n  IF (NEW.[FieldName] IS NULL) THEN\r\n      "
                                 "NEW.[FieldName] = GEN_ID([GeneratorName], 1);\r\nEND");
    GenName = "[OwnerName]_[FieldName]_GEN";
    ProcName = "[OwnerName]_[FieldName]_AUTOINC";
    ProcBody = QStringLiteral("RETURNS (NEW_VALUE INTEGER)\r\nAS\r\nBEGIN\r\n  NEW_VALUE = "
                              "GEN_ID([GeneratorName], 1);\r\nEND");
}

void TTriggerTemplates::SetDefaults()
{
    Body = QStringLiteral("BEGIN\r\n  /* Trigger body */\r\nEND");
    BeforeInsertName = "[OwnerName]_BI";
    AfterInsertName = "[OwnerName]_AI";
    BeforeUpdateName = "[OwnerName]_BU";
    AfterUpdateName = "[OwnerName]_AU";
    BeforeDeleteName = "[OwnerName]_BD";
    AfterDeleteName = "[OwnerName]_AD";
    CursorName = "NEW_CURSOR";
    VariableName = "NEW_VAR";
}

QByteArray TTriggerTemplates::TriggerName(int32_t type) const
{
    // Even types are before and odd ones after, and each pair covers one operation: 2 and 3 are
    // update, so 3 gives "[OwnerName]_AU" by default.
    switch (type) {
    case 0:
        return BeforeInsertName;
    case 1:
        return AfterInsertName;
    case 2:
        return BeforeUpdateName;
    case 3:
        return AfterUpdateName;
    case 4:
        return BeforeDeleteName;
    case 5:
        return AfterDeleteName;
    default:
        return {};
    }
}

TTableSubItemTemplates::TTableSubItemTemplates(QObject* parent)
    : TBaseTableSubItemTemplates(parent)
{
    Adopt(this, {&AutoInc, &Triggers});
}

void TTableSubItemTemplates::SetDefaults()
{
    // IndexName and FieldName belong to the base class, whose own SetDefaults is empty, so they
    // are filled here.
    IndexName = "IDX_[OwnerName]";
    FieldName = "[OwnerName]_FLD";
    PrimaryName = "PK_[OwnerName]";
    ForeignName = "FK_[OwnerName]";
    CheckName = "CHK_[OwnerName]";
    UniqueName = "UQ_[OwnerName]";
    AutoInc.SetDefaults();
    Triggers.SetDefaults();
}

void TBaseTableTemplates::Create()
{
    // A second call does nothing, so pointers handed out by GetSubItems stay valid. The factory is
    // virtual: called from this class's constructor it would make the base kind, as the derived
    // part would not exist yet.
    if (!FSubItems) {
        FSubItems = CreateSubItemTemplates();
        // From here on this object owns the sub-items and deletes them with itself.
        FSubItems->setParent(this);
        FSubItems->Create();
    }
}

TBaseTableSubItemTemplates* TBaseTableTemplates::CreateSubItemTemplates()
{
    return new TBaseTableSubItemTemplates();
}

void TBaseTableTemplates::SetSubItems(TBaseTableSubItemTemplates* value)
{
    // Assigns into the existing object, so its owner and created type do not change; null, the
    // object itself and a call before Create are ignored.
    if (FSubItems && value && value != FSubItems)
        FSubItems->Assign(value);
}

void TBaseTableTemplates::SetDefaults()
{
    SetName("table");
    if (FSubItems)
        FSubItems->SetDefaults();
}

void TTableTemplates::SetDefaults()
{
    // The base must run first, since it sets the name to "table". It also resets the sub-items
    // through their virtual SetDefaults, which fills in the names of the table kind.
    TBaseTableTemplates::SetDefaults();
    SetName("NEW_TABLE");
}

TBaseTableSubItemTemplates* TTableTemplates::CreateSubItemTemplates()
{
    return new TTableSubItemTemplates();
}

TBaseTemplates::TBaseTemplates(QObject* parent) : TOptionsGroup(parent)
{
    Adopt(this, {&Reports, &Favorites, &FavoriteObjects});
}

void TBaseTemplates::Create()
{
    if (!FTables) {
        FTables = CreateTableTemplates();
        FTables->setParent(this);
        FTables->Create();
    }
}

TBaseTableTemplates* TBaseTemplates::CreateTableTemplates() { return new TBaseTableTemplates(); }

void TBaseTemplates::SetTables(TBaseTableTemplates* value)
{
    if (FTables && value && value != FTables)
        FTables->Assign(value);
}

void TBaseTemplates::SetDefaults()
{
    if (FTables)
        FTables->SetDefaults();
    Reports.SetDefaults();
    Favorites.SetDefaults();
    FavoriteObjects.SetDefaults();
}

void TStoredProcSubItemTemplates::SetDefaults()
{
    InputParamName = "NEW_INPARAM";
    OutputParamName = "NEW_OUTPARAM";
    VariableName = "NEW_VAR";
    CursorName = "NEW_CURSOR";
}

void TSUIDTemplates::SetDefaults()
{
    TableSelectName = "[OwnerName]_S";
    TableInsertName = "[OwnerName]_I";
    TableUpdateName = "[OwnerName]_U";
    TableDeleteName = "[OwnerName]_D";
    // SUSPEND inside the FOR loop returns one row per turn, so the procedure can be selected from
    // like a table. The list macros start at the left margin, which leaves the indentation to the
    // inserted text.
    SelectBody = QStringLiteral(
        "CREATE PROCEDURE [Name]\r\nRETURNS (\r\n[OutParams])\r\nAS\r\nBEGIN\r\n  FOR\r\n    "
        "SELECT\r\n[Fields]\r\n    FROM [TableName]\r\n    INTO\r\n[IntoClause]\r\n  DO\r\n    "
        "BEGIN\r\n      SUSPEND;\r\n    END\r\nEND");
    InsertBody = QStringLiteral("CREATE PROCEDURE [Name] (\r\n[InParams])\r\nAS\r\nBEGIN\r\n  "
                                "INSERT INTO [TableName] (\r\n[Fields])\r\n  VALUES "
                                "(\r\n[Values]);\r\nEND");
    UpdateBody = QStringLiteral("CREATE PROCEDURE [Name] (\r\n[InParams])\r\nAS\r\nBEGIN\r\n  "
                                "UPDATE [TableName]\r\n  SET\r\n[SetClause]\r\n  "
                                "WHERE\r\n[WhereClause];\r\nEND");
    DeleteBody = QStringLiteral("CREATE PROCEDURE [Name] (\r\n[InParams])\r\nAS\r\nBEGIN\r\n  "
                                "DELETE FROM [TableName]\r\n  WHERE\r\n[WhereClause];\r\nEND");
}

TStoredProcTemplates::TStoredProcTemplates(QObject* parent) : TBaseItemWithBodyTemplates(parent)
{
    Adopt(this, {&SubItems, &SUIDTemplates});
}

void TStoredProcTemplates::SetDefaults()
{
    SetName("NEW_PROCEDURE");
    Body = QStringLiteral("CREATE PROCEDURE [Name]\r\nAS\r\nBEGIN\r\n  /* Procedure body */\r\n  "
                          "SUSPEND;\r\nEND");
    SubItems.SetDefaults();
    SUIDTemplates.SetDefaults();
}

TViewSubItemTemplates::TViewSubItemTemplates(QObject* parent) : TOptionsGroup(parent)
{
    Adopt(this, {&Triggers});
}

void TViewSubItemTemplates::SetDefaults()
{
    FieldName = "[OwnerName]_FLD";
    Triggers.SetDefaults();
}

void TUIDViewTemplates::SetDefaults()
{
    SetName("[OwnerName]_VIEW");
    // [Fields] appears twice, as the view's columns and as the selected ones; ReplaceTemplateMacro
    // fills both with the same list, so their order agrees.
    Body = QStringLiteral("CREATE VIEW [Name](\r\n[Fields])\r\nAS\r\n  SELECT\r\n[Fields]\r\n  "
                          "FROM [TableName];");
    TableInsertName = "[OwnerName]_BI";
    TableUpdateName = "[OwnerName]_BU";
    TableDeleteName = "[OwnerName]_BD";
    // [OwnerName] is the view that the trigger fires on and [TableName] the table written to, so
    // an insert into the view lands in the table.
    InsertBody = QStringLiteral("CREATE TRIGGER [Name] FOR [OwnerName]\r\nACTIVE BEFORE INSERT "
                                "POSITION 0\r\nAS\r\nBEGIN\r\n  INSERT INTO [TableName] "
                                "(\r\n[Fields])\r\n  VALUES (\r\n[Values]);\r\nEND");
    UpdateBody = QStringLiteral("CREATE TRIGGER [Name] FOR [OwnerName]\r\nACTIVE BEFORE UPDATE "
                                "POSITION 0\r\nAS\r\nBEGIN\r\n  UPDATE [TableName]\r\n  "
                                "SET\r\n[SetClause]\r\n  WHERE\r\n[WhereClause];\r\nEND");
    DeleteBody = QStringLiteral("CREATE TRIGGER [Name] FOR [OwnerName]\r\nACTIVE BEFORE DELETE "
                                "POSITION 0\r\nAS\r\nBEGIN\r\n  DELETE FROM [TableName]\r\n  "
                                "WHERE\r\n[WhereClause];\r\nEND");
}

TViewTemplates::TViewTemplates(QObject* parent) : TBaseItemWithBodyTemplates(parent)
{
    Adopt(this, {&SubItems, &UIDTemplates});
}

void TViewTemplates::SetDefaults()
{
    SetName("NEW_VIEW");
    // A skeleton: columns, table and condition must be filled in before it is a valid statement.
    Body = QStringLiteral("CREATE VIEW [Name] \r\nAS\r\n  SELECT\r\n  FROM\r\n  WHERE;");
    SubItems.SetDefaults();
    UIDTemplates.SetDefaults();
}

void TDBTriggerTemplates::SetDefaults()
{
    Body = QStringLiteral("BEGIN\r\n  /* Database Trigger body */\r\nEND");
    ConnectName = "NEW_DBTRIGGER_C";
    DisconnectName = "NEW_DBTRIGGER_D";
    StartName = "NEW_DBTRIGGER_ST";
    CommitName = "NEW_DBTRIGGER_CT";
    RollbackName = "NEW_DBTRIGGER_RT";
    VariableName = "NEW_VAR";
    CursorName = "NEW_CURSOR";
}

void TPackageTemplates::SetDefaults()
{
    SetName("NEW_PACKAGE");
    // The "--" comment runs to the end of its line, so the line break after it must stay, or END
    // would become part of the comment.
    Body = QStringLiteral("BEGIN\r\n  -- Package body\r\n\r\nEND");
    Header = QStringLiteral("BEGIN\r\n  -- Package header\r\n\r\nEND");
}

void TFunctionTemplates::SetDefaults()
{
    SetName("NEW_FUNCTION");
    Body = QStringLiteral("CREATE FUNCTION [Name]\r\nRETURNS SMALLINT\r\nAS\r\nBEGIN\r\n  /* "
                          "Function body */\r\n\r\nEND");
}

TTemplates::TTemplates(QObject* parent) : TBaseTemplates(parent)
{
    // A new group has to go into this list and the one in SetDefaults, and needs its property and
    // accessors in the class.
    Adopt(this, {&Procedures, &Views, &Domains, &Exceptions, &Generators, &UDFs, &Functions,
                 &BlobFilters, &DBTrigger, &EmbeddedUsers, &Users, &Roles, &Collations,
                 &Packages});
}

TBaseTableTemplates* TTemplates::CreateTableTemplates() { return new TTableTemplates(); }

void TTemplates::SetDefaults()
{
    TBaseTemplates::SetDefaults();
    // The element type is spelled out because pointers to different classes give no common type to
    // deduce; the virtual call then reaches each class's own defaults.
    for (TSettingsGroup* group : std::initializer_list<TSettingsGroup*>{
             &Procedures, &Views, &Domains, &Exceptions, &Generators, &UDFs, &Functions,
             &BlobFilters, &DBTrigger, &EmbeddedUsers, &Users, &Roles, &Collations, &Packages})
        group->SetDefaults();
}

void TTemplates::Assign(TPersistent* source)
{
    // Every group by its published properties; the package header is not copied.
    TBaseTemplates::Assign(source);
}

} // namespace harlock
