/*
 * Checks tables, fields, indices, to-do items and reports as model objects: finding them by name,
 * recording only real changes, copying them, and storing reports as files. The table tests start
 * from a loaded, unmodified table and watch which step marks it as modified. The report tests work
 * in a temporary folder through a connected database, since applying a report's changes writes or
 * moves its file only while connected.
 */
#include "metamodel/core/MetaGenerics.h"

#include "tests/metamodel/core/MetaTestTypes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;
using namespace harlock::test;

namespace {

// Builds a table with the given fields and one unique index named after it: "T" gets "IX_T". The
// collection owns the result.
TMetaTable* LoadedTable(TMetaTables& tables, const QByteArray& name,
                        std::initializer_list<const char*> fields)
{
    TMetaTable* table = tables.Add();
    table->SetName(name);
    for (const char* f : fields)
        table->Fields()->Add()->SetName(f);
    TMetaIndex* index = table->Indices()->Add();
    index->SetName("IX_" + name);
    index->SetUnique(true);
    // Both calls are needed: the first clears the table's own modifications, the second the dirty
    // state of the collection it was added to.
    table->ClearModifications(false);
    tables.ResetDirty();
    return table;
}

} // namespace

TEST(MetaTable, SubCollectionsNamesAndCopies)
{
    TTestRepository repository;
    TMetaDatabase* database = repository.AddDatabase();
    database->ClearModifications(false);
    TMetaTable* table = LoadedTable(*database->Tables(), "T", {"A", "B", "C"});
    QByteArray names;
    table->GetFieldNamesText(names);
    EXPECT_EQ(names, "A, B, C");
    EXPECT_EQ(table->FindField("B"), table->Fields()->GetItem(1));
    EXPECT_EQ(table->GetSubCollection(&TMetaField::staticMetaObject), table->Fields());
    EXPECT_EQ(table->GetSubCollection(&TMetaIndex::staticMetaObject), table->Indices());
    // Sub-collections are found by the class of their items. A table holds no tables, so the
    // answer is nullptr.
    EXPECT_EQ(table->GetSubCollection(&TMetaTable::staticMetaObject), nullptr);
    // The two attached collections are the fields and the indices.
    EXPECT_EQ(table->GetAttachedCount(), 2);
    EXPECT_EQ(table->Fields()->GetDatabase(), database);

    // A modified field makes the table modified; clearing the table clears it.
    TMetaField* field = table->Fields()->GetItem(0);
    field->SetTypeAttribute1(7);
    EXPECT_TRUE(table->IsModified());
    table->ClearModifications(false);
    EXPECT_FALSE(table->IsModified());

    // A table copied as changed copies fields and indices and leaves the
    // sub-collections in assign mode 0.
    TMetaTable* copy = database->Tables()->Add();
    copy->ClearModifications(false);
    copy->AssignChanged(table);
    EXPECT_EQ(copy->GetName(), "T");
    ASSERT_EQ(copy->Fields()->Count(), 3);
    // The 7 set above arrives although the source's modifications were cleared before the copy.
    EXPECT_EQ(copy->Fields()->GetItem(0)->TypeAttribute1(), 7);
    ASSERT_EQ(copy->Indices()->Count(), 1);
    EXPECT_TRUE(copy->Indices()->GetItem(0)->IsUnique());
    EXPECT_EQ(copy->Fields()->AssignMode(), amNone);
    EXPECT_EQ(copy->Indices()->AssignMode(), amNone);
}

TEST(MetaDatabase, FindsTheFieldsAndIndicesOfATableByName)
{
    TTestRepository repository;
    TMetaDatabase* database = repository.AddDatabase();
    database->ClearModifications(false);
    TMetaTable* table = LoadedTable(*database->Tables(), "T", {"A", "B"});
    EXPECT_EQ(database->FindFieldCollection("T", false), table->Fields());
    EXPECT_EQ(database->FindIndexCollection("T", false), table->Indices());
    EXPECT_EQ(database->FindField("T", "B", false), table->Fields()->GetItem(1));
    EXPECT_EQ(database->FindIndex("T", "IX_T", false), table->Indices()->GetItem(0));
    // A missing field and a missing table both give nullptr, so callers need not look for the
    // table first.
    EXPECT_EQ(database->FindField("T", "C", false), nullptr);
    EXPECT_EQ(database->FindFieldCollection("U", false), nullptr);
    // An IX_T exists, but under T: the index is searched only within the named table.
    EXPECT_EQ(database->FindIndex("U", "IX_T", false), nullptr);
}

TEST(MetaIndex, SetUniqueRecordsOnlyRealChanges)
{
    TTestRepository repository;
    TMetaDatabase* database = repository.AddDatabase();
    database->ClearModifications(false);
    TMetaTable* table = LoadedTable(*database->Tables(), "T", {"A"});
    TMetaIndex* index = table->Indices()->GetItem(0);
    // The index is unique already, so nothing may be recorded.
    index->SetUnique(true);
    EXPECT_FALSE(index->IsModified());
    index->SetUnique(false);
    EXPECT_EQ(index->LastModificationKind(), mkAltered);
    EXPECT_TRUE(index->IsModified());
    TMetaIndex* fresh = table->Indices()->Add();
    fresh->SetUnique(true);
    // An index not yet created in the database needs no separate change for its uniqueness,
    // because the creation covers it.
    EXPECT_EQ(fresh->ModifyList().Count(), 1); // only its creation
}

TEST(MetaGenerics, UdfForeignKeyAndToDoCopies)
{
    // Made without a collection, so nobody else owns it and the test has to delete it.
    std::unique_ptr<TMetaUDF> udf(CreateMetaObject<TMetaUDF>(nullptr));
    // A new object counts as modified by its creation; without clearing, the later checks would
    // prove nothing.
    udf->ClearModifications(false);
    udf->SetName("F");
    udf->ClearModifications(false);
    udf->SetLibName("ib_udf");
    EXPECT_TRUE(udf->IsModified());
    std::unique_ptr<TMetaForeignKey> key(CreateMetaObject<TMetaForeignKey>(nullptr));
    key->ClearModifications(false);
    key->SetName("FK");
    key->ClearModifications(false);
    // Setting an equal list is no change; only the different list below is.
    key->SetFirstList(key->FirstList());
    EXPECT_FALSE(key->IsModified());
    key->SetFirstList({"A"});
    EXPECT_TRUE(key->IsModified());

    TToDoItems items;
    TToDoItem* item = items.Add();
    item->Priority = 3;
    item->ObjectName = "T";
    item->Action = "check";
    item->UserName = "ann";
    item->Category = "review";
    TToDoItems copy;
    // The target already holds an item, so a count of 1 after Assign shows that the contents are
    // replaced and not appended to.
    copy.Add();
    copy.Assign(&items);
    ASSERT_EQ(copy.Count(), 1);
    TToDoItem* c = copy.GetItem(0);
    EXPECT_EQ(c->Priority, 3);
    EXPECT_EQ(c->ObjectName, "T");
    EXPECT_EQ(c->Action, "check");
    EXPECT_EQ(c->UserName, "ann");
    EXPECT_EQ(c->Category, "review");
}

namespace {

// A connected database whose reports live under a temporary folder. The folder object is declared
// before the repository, so it is removed only after the model is gone.
struct ReportModel {
    ReportModel()
    {
        // Points the user's data folder into the temporary one, so that dropped reports land there
        // and not in the real trash. The setting holds for the whole process, and each new fixture
        // replaces it.
        qputenv("XDG_DATA_HOME", QFile::encodeName(temp.path() + "/data"));
        // Neither level of this path is made here, so saving has to cope with missing folders.
        folder = temp.path() + "/reports/sub";
        database = static_cast<TTestDatabase*>(repository.AddDatabase());
        database->ReportDir = QFile::encodeName(folder);
        database->ClearModifications(false);
        EXPECT_TRUE(database->Connect());
    }
    // The report stays new and without a file until ApplyChanges. The database's collection owns
    // it.
    TMetaReport* NewReport(const QByteArray& name, int32_t kind)
    {
        TMetaReport* report = database->Reports()->Add();
        report->SetItemType(kind);
        report->SetName(name);
        report->Source() = "<report " + name + ">";
        return report;
    }
    QTemporaryDir temp;
    QString folder;
    TTestRepository repository;
    TTestDatabase* database = nullptr;
};

// A file that cannot be opened reads as empty, so comparing it with the expected text fails
// without a separate check.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(MetaReport, SavedMovedAndDeletedAsFiles)
{
    ReportModel m;
    TMetaReport* report = m.NewReport("R1", rkFileFr3);
    report->ApplyChanges();
    EXPECT_FALSE(report->IsModified());
    EXPECT_EQ(ReadAll(m.folder + "/R1.fr3"), "<report R1>");

    report->SetName("R2");
    report->Source() = "changed";
    // Source gives a plain reference, and writing through it tells the report nothing, so the
    // change is announced here.
    report->AddModification(mkAltered);
    report->ApplyChanges();
    // Saving under a new name also takes away the file with the old name.
    EXPECT_FALSE(QFile::exists(m.folder + "/R1.fr3"));
    EXPECT_EQ(ReadAll(m.folder + "/R2.fr3"), "changed");

    // Loading reads the file; a removed file is an error naming the path.
    report->Source().clear();
    // The source was emptied first, so the text can only come from the file.
    report->Refresh();
    EXPECT_EQ(report->Source(), "changed");
    QFile::remove(m.folder + "/R2.fr3");
    try {
        report->Refresh();
        FAIL() << "no error";
    } catch (const EFileReport& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Report file \"%1\" doesn't exist.").arg(m.folder + "/R2.fr3"));
    }

    // Dropping sends the file away; a missing file is no error.
    report->Source() = "again";
    report->AddModification(mkAltered);
    report->ApplyChanges();
    ASSERT_TRUE(QFile::exists(m.folder + "/R2.fr3"));
    m.database->Reports()->DeleteItem(report->Index(), true);
    EXPECT_FALSE(QFile::exists(m.folder + "/R2.fr3"));
    // The fixture's data folder did not exist: the trash is made there, never in the
    // working folder.
    EXPECT_EQ(ReadAll(m.temp.path() + "/data/Trash/files/R2.fr3"), "again");
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("files/R2.fr3")));
    TMetaReport* gone = m.NewReport("GONE", rkFileFr3);
    // Clears the creation, so the report passes for a stored one although no file was ever
    // written.
    gone->ClearModifications(false);
    EXPECT_NO_THROW(m.database->Reports()->DeleteItem(gone->Index(), true));
}

TEST(MetaReport, FrfReportsAndDisconnectedDatabasesWriteNothing)
{
    ReportModel m;
    TMetaReport* old = m.NewReport("OLD", rkFileFrf);
    old->ApplyChanges();
    // Reports of this kind write no file, yet applying them still clears their modifications.
    EXPECT_FALSE(QFile::exists(m.folder + "/OLD.frf"));
    EXPECT_FALSE(old->IsModified());

    // A disconnected database saves nothing: the apply fails, no after-commit
    // event follows and the changes stay for a retry.
    int afterCommits = 0;
    m.repository.OnAfterCommit = [&afterCommits](QObject*) { ++afterCommits; };
    m.database->Disconnect();
    TMetaReport* report = m.NewReport("LATER", rkFileFr3);
    EXPECT_THROW(report->ApplyChanges(), ECommitNotPossible);
    EXPECT_TRUE(report->IsModified());
    EXPECT_TRUE(report->IsNew());
    EXPECT_EQ(report->Source(), "<report LATER>");
    EXPECT_EQ(afterCommits, 0);
    EXPECT_FALSE(QFile::exists(m.folder + "/LATER.fr3"));

    EXPECT_TRUE(m.database->Connect());
    // The same object is applied again after connecting, which works only because the failed
    // attempt kept both its source and its changes.
    report->ApplyChanges();
    EXPECT_FALSE(report->IsModified());
    EXPECT_EQ(afterCommits, 1);
    EXPECT_EQ(ReadAll(m.folder + "/LATER.fr3"), "<report LATER>");
}

TEST(MetaReport, NamesStayInsideTheReportFolder)
{
    ReportModel m;
    // Each ".." and each separator becomes one underscore: "../../outside" has two of both and
    // gives four underscores before "outside". Blanks are kept.
    struct Case {
        QByteArray Name;
        QString File;
    } cases[] = {
        {"../../outside", "____outside.fr3"},
        {"a\\b", "a_b.fr3"},
        {"..", "_.fr3"},
        {"plain name", "plain name.fr3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name.constData());
        TMetaReport* report = m.NewReport(c.Name, rkFileFr3);
        EXPECT_EQ(report->ReportFilePath(), m.folder + "/" + c.File);
        report->ApplyChanges();
        EXPECT_TRUE(QFile::exists(m.folder + "/" + c.File));
    }
    // The report folder lies two levels down, so an unchanged "../../outside" would have put its
    // file right here.
    EXPECT_EQ(QDir(m.temp.path()).entryList(QDir::Files).size(), 0);
}

TEST(MetaReport, MissingFolderThatCannotBeMadeIsReported)
{
    ReportModel m;
    // A plain file stands where a folder is needed. The folder cannot be made whatever rights the
    // user has, so the test does not depend on permissions.
    QFile blocker(m.temp.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    m.database->ReportDir = QFile::encodeName(m.temp.path() + "/file/reports");
    TMetaReport* report = m.NewReport("R", rkFileFr3);
    EXPECT_THROW(report->ApplyChanges(), EFileReport);
}
