#include "ibmodel/IBDatabaseStatements.h"
#include "ibmodel/IBGrants.h"
#include "ibmodel/IBIndices.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBScriptStatements.h"
#include "ibmodel/IBSmallObjects.h"
#include "ibmodel/IBTables.h"
#include "metamodel/core/RefreshableCollection.h"
#include "sqlparse/script/IFCompileStatements.h"

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

namespace {

// Tables built by hand on an offline database whose server is forced through
// its capability flags.
struct TableAlterText : ::testing::Test {
    std::unique_ptr<TIFDatabase> db{CreateMetaObject<TIFDatabase>(nullptr)};
    std::unique_ptr<TIFTable> table = std::make_unique<TIFTable>();

    void SetUp() override { Server(skFirebird, 3.0); }
    void TearDown() override { DatabaseCollectionChangesHook() = nullptr; }
    void Server(int kind, double version)
    {
        db->SetOffline(true);
        db->SetServerIdentity(kind, version);
        const bool firebird = kind == skFirebird;
        db->SetIsParamCollationSupported(firebird);
        db->SetIsParamOfColumnSupported(firebird);
        db->SetIsArgOfColumnSupported(firebird);
        db->SetDefinitionOptions({});
        table->SetStandaloneDatabase(db.get());
        table->SetStateFlag(mstRefreshing, true);
        table->SetName("T");
        table->SetStateFlag(mstRefreshing, false);
    }
    TIFField* Column(const QByteArray& name, TIFFieldType type, const QString& computed = {})
    {
        TIFField* field = table->GetFields()->Add();
        field->SetStandaloneDatabase(db.get());
        field->SetStandaloneOwnerName("T");
        field->SetStateFlag(mstRefreshing, true);
        field->SetName(name);
        field->SetDomain("RDB$" + name);
        field->FieldType()->SetDataType(type);
        field->SetComputedBy(computed);
        field->SetPos(table->GetFields()->Count() - 1);
        field->SetStateFlag(mstRefreshing, false);
        field->ClearModifications(false);
        return field;
    }
    QString Changes()
    {
        const QString text = table->GetChangesSQL();
        return text;
    }
};

} // namespace

// With computed columns written, a computed column that uses a later column is
// created after it and moved back by POSITION statements (Firebird counts from 1,
// InterBase from 0); the model keeps the given order. Without computed columns
// the first column may be the computed one and no comma leads.
TEST_F(TableAlterText, ComputedColumnsPlacedAfterWhatTheyUse)
{
    Column("A", ibftInteger);
    Column("C", ibftUnknown, "(B * 2)");
    Column("B", ibftInteger);
    db->SetDefinitionOptions(odoIncludeComputedBy);
    EXPECT_EQ(table->GetCreateSQL().toStdString(),
              "CREATE TABLE T (\r\n  A INTEGER,\r\n  B INTEGER,\r\n  C COMPUTED BY (B * 2));"
              "\r\n\r\nALTER TABLE T\r\nALTER COLUMN C\r\nPOSITION 2;"
              "\r\n\r\nALTER TABLE T\r\nALTER COLUMN B\r\nPOSITION 3;");
    EXPECT_EQ(table->GetFields()->GetNames(), QString("A,C,B"));
    EXPECT_EQ(table->FindField("B")->Pos(), 2);
    EXPECT_FALSE(table->IsModified());
    EXPECT_EQ(table->GetExtraSequence()->Count(), 3);

    Server(skInterBase, 7.5);
    db->SetDefinitionOptions(odoIncludeComputedBy);
    EXPECT_TRUE(table->GetCreateSQL().contains("ALTER COLUMN C\r\nPOSITION 2;"));

    table->GetFields()->FindByName("A")->SetIndex(2);
    db->SetDefinitionOptions({});
    EXPECT_EQ(table->GetCreateSQL().toStdString(), "CREATE TABLE T (\r\n  B INTEGER,\r\n  A INTEGER);");
}

// A temporary-type change is written with CASCADE or RESTRICT on InterBase 7.5
// and without either on Firebird.
TEST_F(TableAlterText, TemporaryTypeChangeByServer)
{
    Column("A", ibftInteger);
    Server(skInterBase, 7.5);
    table->SetTemporaryType(tttPreserve);
    table->SetCascade(true);
    EXPECT_EQ(Changes().toStdString(), "ALTER TABLE T\r\nON COMMIT PRESERVE ROWS CASCADE;");
    table->SetCascade(false);
    EXPECT_EQ(Changes().toStdString(), "ALTER TABLE T\r\nON COMMIT PRESERVE ROWS RESTRICT;");
    Server(skFirebird, 2.5);
    EXPECT_EQ(Changes().toStdString(), "ALTER TABLE T\r\nON COMMIT PRESERVE ROWS;");
    ASSERT_EQ(table->GetCompileSequence()->Count(), 1);
    EXPECT_EQ(table->GetCompileSequence()->GetStatement(0)->Kind, TIFTable::sAlteringTable);
}

// A data script fills new columns everywhere and old ones where they are NULL;
// values are SQL literals, a source column must exist.
TEST_F(TableAlterText, DataScriptFillsColumns)
{
    Column("A", ibftVarchar);
    TIFField* old = Column("B", ibftVarchar);
    TIFField* missing = Column("C", ibftVarchar);
    TIFField* added = table->NewField("D");
    added->FieldType()->SetDataType(ibftVarchar);
    added->SetFillValue(TIFField::cfmValue, QString("it's"));
    old->SetFillValue(TIFField::cfmColumn, QString("A"));
    missing->SetFillValue(TIFField::cfmColumn, QString("NOPE"));
    TIFField* number = Column("E", ibftInteger);
    number->SetFillValue(TIFField::cfmValue, 42);
    db->SetDefinitionOptions(odoDMLScript);
    EXPECT_EQ(Changes().toStdString(), "update T set B = A where B is null;\r\n"
                                       "update T set D = 'it''s';\r\n"
                                       "update T set E = 42 where E is null;");
}

// A deactivated index and a comment change: the index's statement, then the
// comment after a blank line; a dropped column waits among the table's own
// statements and comes first.
TEST_F(TableAlterText, SubObjectChangesThenComment)
{
    Column("A", ibftInteger);
    Column("B", ibftInteger);
    TIFIndex* index = table->GetIndices()->Add();
    index->SetStandaloneDatabase(db.get());
    index->SetStandaloneOwnerName("T");
    index->SetStateFlag(mstRefreshing, true);
    index->SetName("IX_A");
    index->SetFieldList({"A"});
    index->SetStateFlag(mstRefreshing, false);
    index->ClearModifications(false);

    table->DropSubObject(table->FindField("B"));
    index->SetInactive(true);
    table->SetComment("rows");
    EXPECT_EQ(Changes().toStdString(), "ALTER TABLE T DROP B;\r\nALTER INDEX IX_A INACTIVE;\r\n\r\n"
                                       "COMMENT ON TABLE T IS 'rows';");
    EXPECT_EQ(table->GetFields()->GetNames(), QString("A"));
    QList<int> kinds;
    for (int64_t i = 0; i < table->GetCompileSequence()->Count(); ++i)
        kinds.append(table->GetCompileSequence()->GetStatement(i)->Kind);
    EXPECT_EQ(kinds, QList<int>({29, TIFIndex::sAlteringIndex, sSettingDescFor}));
}

// In the database's change text a new table comes in two passes: the table
// statement without its sub-objects, then the sub-objects without the table.
TEST_F(TableAlterText, NewTableInTheDatabaseChangeText)
{
    Column("ID", ibftInteger);
    auto* pk = static_cast<TIFPrimary*>(table->NewConstraint(ibctPrimary, "PK_T"));
    pk->SetKeyFields({"ID"});
    table->AddModification(mkCreated);
    db->ClearModifications(false);
    DatabaseCollectionChangesHook() = [&](TIFDatabase*, TIFDBObject kind) {
        return kind == ifobTable ? table->GetChangesSQL() : QString();
    };
    EXPECT_EQ(db->GetDefinitionText().toStdString(),
              "CREATE TABLE T (\r\n  ID INTEGER);\r\n\r\n"
              "ALTER TABLE T ADD CONSTRAINT PK_T PRIMARY KEY (ID);");
}

// Script statements go to the sequence, the text, both or neither.
TEST(ScriptStatements, AddScriptStatementFlags)
{
    TIFCompileSequence sequence(nullptr);
    QString text;
    AddScriptStatement(text, &sequence, 23, true, {}, false, false, "T", "CREATE TABLE T (A INT)");
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(sequence.Count(), 0);
    AddScriptStatement(text, &sequence, 23, true, {}, true, true, "T", "CREATE TABLE T (A INT)");
    AddScriptStatement(text, &sequence, 149, true, "the text", true, true, "T", "COMMENT X");
    AddScriptStatement(text, &sequence, 149, false, {}, false, true, "T", "");
    EXPECT_EQ(text.toStdString(), "CREATE TABLE T (A INT)\r\n\r\n\r\nCOMMENT X\r\n");
    ASSERT_EQ(sequence.Count(), 2);
    auto* comment = static_cast<TIFCompileBlobStatement*>(sequence.GetStatement(1));
    EXPECT_EQ(comment->Kind, 149);
    EXPECT_EQ(comment->GetArgumentText(), QString("T"));
    EXPECT_EQ(comment->BlobTexts, QStringList({"the text"}));
    EXPECT_TRUE(static_cast<TIFCompileBlobStatement*>(sequence.GetStatement(0))->BlobTexts.isEmpty());
}

// A described object gives its comment statement twice: bound as a parameter
// into its description sequence with the comment as BLOB text, and written out
// into the script; an object without description adds nothing.
TEST(ScriptStatements, CommentStatementsOfAnObject)
{
    std::unique_ptr<TIFDatabase> db{CreateMetaObject<TIFDatabase>(nullptr)};
    db->SetOffline(true);
    db->SetServerIdentity(skFirebird, 2.0);
    TIFGenerators generators(db.get());
    TIFGenerator* generator = generators.Add();
    generator->SetName("G");
    QString text = "X;";
    AddCommentStatements(generator, text, true, true);
    EXPECT_EQ(text, QString("X;"));
    generator->SetComment("it's");
    AddCommentStatements(generator, text, true, true);
    EXPECT_TRUE(text.startsWith("X;\r\n\r\nUPDATE RDB$GENERATORS")) << text.toStdString();
    EXPECT_TRUE(text.contains("'it''s'")) << text.toStdString();
    TIFCompileSequence* sequence = generator->GetDescriptionSequence();
    ASSERT_EQ(sequence->Count(), 1);
    auto* statement = static_cast<TIFCompileBlobStatement*>(sequence->GetStatement(0));
    EXPECT_TRUE(statement->GetSQLText().contains(":VALUE")) << statement->GetSQLText().toStdString();
    EXPECT_EQ(statement->BlobTexts, QStringList({"it's"}));
    EXPECT_EQ(statement->Kind, sSettingDescFor);
    EXPECT_EQ(GetObjectComment(generator), QString("it's"));
}

// Without COMMENT ON the description goes into the system table as it is:
// backslashes and line breaks are text of the literal.
TEST_F(TableAlterText, SystemTableDescriptionsKeepBackslashes)
{
    TIFField* field = Column("A", ibftInteger);
    Server(skFirebird, 2.0);
    db->SetIsParamCollationSupported(false);
    table->SetComment("C:\\new 'x'\r\n");
    field->SetComment("a\\b");
    EXPECT_EQ(table->GetCommentStatement(false).toStdString(),
              "UPDATE RDB$RELATIONS SET\r\nRDB$DESCRIPTION = 'C:\\new ''x''\r\n'\r\n"
              "WHERE (RDB$RELATION_NAME = 'T') AND (RDB$VIEW_SOURCE IS NULL);");
    EXPECT_TRUE(field->GetCommentStatement(false).contains("RDB$DESCRIPTION = 'a\\b'"))
        << field->GetCommentStatement(false).toStdString();
}

// With only foreign keys asked for, the definition and the drop hold just the
// foreign keys' statements.
TEST_F(TableAlterText, OnlyForeignKeys)
{
    Column("ID", ibftInteger);
    Column("P_ID", ibftInteger);
    auto* pk = static_cast<TIFPrimary*>(table->NewConstraint(ibctPrimary, "PK_T"));
    pk->SetKeyFields({"ID"});
    auto* fk = static_cast<TIFForeign*>(table->NewConstraint(ibctForeign, "FK_T_P"));
    fk->SetKeyFields({"P_ID"});
    fk->SetRefTableName("P");
    fk->SetRefFields({"ID"});
    db->SetDefinitionOptions(odoOnlyForeigns);
    EXPECT_EQ(table->GetCreateSQL().toStdString(),
              "ALTER TABLE T ADD CONSTRAINT FK_T_P FOREIGN KEY (P_ID) REFERENCES P(ID);");
    EXPECT_EQ(table->GetExtraSequence()->Count(), 1);
    EXPECT_EQ(table->GetDropSQL().toStdString(), "ALTER TABLE T DROP CONSTRAINT FK_T_P;");
    db->SetDefinitionOptions({});
    EXPECT_EQ(table->GetDropSQL().toStdString(), "DROP TABLE T;");
}

// A table's change script runs under the compile option set (descriptions on,
// sub-object skips off) and leaves the database's options as they were.
TEST_F(TableAlterText, ChangeScriptUnderCompileOptions)
{
    Column("ID", ibftInteger);
    table->SetComment("new one");
    table->AddModification(mkCreated);
    const TObjectDefinitionOptions start = odoSkipForeignKeys | odoTableWithoutSubobjs;
    db->SetDefinitionOptions(start);
    const QString text = Changes();
    EXPECT_EQ(text.toStdString(), "CREATE TABLE T (\r\n  ID INTEGER);\r\n\r\n"
                                  "COMMENT ON TABLE T IS 'new one';");
    EXPECT_EQ(db->DefinitionOptions(), start);
    EXPECT_EQ(table->GetCompileSequence()->Count(), 2);
}
