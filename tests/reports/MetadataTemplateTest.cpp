/*
 * Checks printing through report templates, first with a module over fixed tables and then with
 * the real module, its background job and its window on a scratch Firebird database. LoadTemplates
 * reads the template files of the queued kinds, CollectTemplateObjects gathers their objects, and
 * PrepareTemplate runs a template into preview pages while its bands pull rows and values back
 * from the module. A kind whose template cannot be loaded falls back to the built-in layout after
 * a message. The hooks ShowLoadError and ReportPreviewRunner are shared by all tests, so fixtures
 * that set them put neutral ones back in TearDown.
 */
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "reports/BaseFRModule.h"
#include "reports/BaseReportToolF.h"
#include "reports/IBFRModule.h"
#include "reports/IBPrintMetadataF.h"
#include "reports/IBPrintParamsF.h"
#include "reports/PrintMetadataRun.h"
#include "reports/engine/frxDocument.h"
#include "reports/engine/frxPreview.h"
#include "shell/TolvBaseF.h"
#include "tests/reports/PdfText.h"
#include "tests/reports/ScratchDatabase.h"
#include "tests/support/Eventually.h"
#include "tests/support/FbTestEnv.h"
#include "widgets/core/Actions.h"
#include "widgets/print/PrintPreview.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

namespace {

// A tables template: each table with its description and DDL, its fields and indices.
const char TablesTemplate[] = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.4">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxPageFooter Name="PageFooter1" Top="900" Height="20">
      <TfrxMemoView Name="MemoPage" Width="400" Height="20" Text="Page [PAGE_NUMBER] of [DATABASE_NAME]"/>
    </TfrxPageFooter>
    <TfrxMasterData Name="MasterData1" Top="40" Height="40" DataSet="frxdTables" Stretched="True">
      <TfrxMemoView Name="MemoName" Width="600" Height="20" Text="Table [TABLE_NAME]: [TABLE_DESCRIPTION] indices [PRINT_INDICES]"/>
      <TfrxRichView Name="TableDDL" Top="20" Width="600" Height="20" StretchMode="smActualHeight"/>
    </TfrxMasterData>
    <TfrxDetailData Name="DetailData1" Top="100" Height="20" DataSet="frxdFields">
      <TfrxMemoView Name="MemoField" Width="600" Height="20" Text="Field [FIELD_NAME] [FIELD_TYPE]"/>
    </TfrxDetailData>
    <TfrxDetailData Name="DetailData2" Top="140" Height="20" DataSet="frxdIndices">
      <TfrxMemoView Name="MemoIndex" Width="600" Height="20" Text="Index [INDEX_NAME] on [INDEX_ON_FIELD]"/>
    </TfrxDetailData>
  </TfrxReportPage>
</TfrxReport>
)";

// Replaces whatever the file held. The file is closed on return, so the bytes are on disk before a
// module reads them. A failed ASSERT leaves just this function; the calling test goes on and is
// marked as failed.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A module over fixed tables, without a server.
class TFakeModule : public TdmBaseFastRep {
public:
    struct TTable {
        QString Name, Description, DDL;
        QStringList Fields, Indices;
    };
    QList<TTable> Tables;
    bool Database = true;
    // Set directly by the variable test; during a walk Load overwrites it with the flags of the
    // current entry, so PRINT_ variables follow the object being printed.
    uint16_t Options = 0;
    QStringList IndexRows;

    bool HasLayout(int kind) const override { return kind == nkTable || kind == nkView; }
    QString TemplateBaseName(int kind) const override
    {
        return kind == nkView ? QStringLiteral("Views") : TdmBaseFastRep::TemplateBaseName(kind);
    }
    QList<TTemplateDataset> TemplateDatasets(int kind) const override
    {
        if (kind != nkTable)
            return {};
        // The number is the dataset index that WalkRowCount and WalkSetRow receive: 0 for fields,
        // 1 for indices. The names have to match the DataSet attributes in TablesTemplate.
        return {{QStringLiteral("frxdFields"), 0, {QStringLiteral("FIELD_NAME"), QStringLiteral("FIELD_TYPE")}},
                {QStringLiteral("frxdIndices"), 1, {QStringLiteral("INDEX_NAME"), QStringLiteral("INDEX_ON_FIELD")}}};
    }

protected:
    bool HasDatabase() const override { return Database; }
    QString DatabaseName() const override { return QStringLiteral("Employee"); }
    QString UserName() const override { return QStringLiteral("CLERK"); }
    uint16_t CurrentOptions() const override { return Options; }
    bool HasIndexRows() const override { return !IndexRows.isEmpty(); }
    bool WalkFirst(int kind) override
    {
        FKind = kind;
        FRow = 0;
        return Load();
    }
    bool WalkNext() override
    {
        ++FRow;
        return Load();
    }
    // Index rows are counted from IndexRows and not from the table, because Load leaves that list
    // empty when the entry's flags do not ask for indices.
    int WalkRowCount(int dataset) const override
    {
        return dataset == 0 ? int(Current().Fields.size()) : int(IndexRows.size());
    }
    // FDetail has two slots, so dataset has to be 0 or 1, as handed out by TemplateDatasets.
    void WalkSetRow(int dataset, int row) override { FDetail[dataset] = row; }
    // Answers for the current table and the current detail rows. Names are compared exactly here;
    // anything not matched goes to GetCommonVariable, and a name unknown there too reads as an
    // empty string.
    QVariant WalkValue(const QString& name) override
    {
        const TTable& t = Current();
        if (name == QLatin1String("OBJECT_NAME") || name == QLatin1String("TABLE_NAME"))
            return t.Name;
        if (name == QLatin1String("TABLE_DESCRIPTION") || name == QLatin1String("OBJECT_DESCRIPTION"))
            return t.Description.isEmpty() ? QStringLiteral("(none)") : t.Description;
        if (name == QLatin1String("OBJECT_DDL"))
            return t.DDL;
        // QStringList::value returns an empty string for a row out of range, so a table without
        // fields is no special case.
        if (name == QLatin1String("FIELD_NAME"))
            return t.Fields.value(FDetail[0]);
        if (name == QLatin1String("FIELD_TYPE"))
            return QStringLiteral("INTEGER");
        if (name == QLatin1String("INDEX_NAME"))
            return IndexRows.value(FDetail[1]);
        if (name == QLatin1String("INDEX_ON_FIELD"))
            return t.Fields.value(0);
        QVariant value;
        return GetCommonVariable(name, value) ? value : QVariant(QString());
    }
    QStringList ObjectVariables(int kind) const override
    {
        return TdmBaseFastRep::ObjectVariables(kind)
               << QStringLiteral("TABLE_NAME") << QStringLiteral("TABLE_DESCRIPTION") << QStringLiteral("OBJECT_DDL");
    }

private:
    // Makes the entry at FRow current and returns false past the end of the list, which ends the
    // walk. Options has to be set before the loop, since bit 2 of it decides whether the index
    // rows are filled. A queued name must also be in Tables, otherwise FCurrent is not changed.
    bool Load()
    {
        if (FRow >= int(PrintList(FKind).size()))
            return false;
        const QString name = PrintList(FKind).at(FRow).Name;
        Options = PrintList(FKind).at(FRow).Flags;
        for (const TTable& t : Tables)
            if (t.Name == name) {
                FCurrent = t;
                IndexRows = (Options & 2) ? t.Indices : QStringList();
            }
        return true;
    }
    const TTable& Current() const { return FCurrent; }

    int FKind = 0, FRow = 0;
    int FDetail[2] = {};
    TTable FCurrent;
};

TEST(MetadataTemplate, CommonVariables)
{
    TFakeModule module;
    struct Case {
        bool Database;
        uint16_t Options;
        bool IndexRows;
        const char* Name;
        QVariant Expected;
    };
    // PRINT_INDICES needs both its bit and index rows: 2 without rows is false, 2 with rows is
    // true, 0 with rows is false. 7 is 1 + 2 + 4 and lacks the 8 for PRINT_DDL, and even 15 leaves
    // PRINT_ON_DEPEND false.
    const Case cases[] = {
        {true, 0, false, "DATABASE_NAME", QStringLiteral("Employee")},
        {true, 0, false, "database_name", QStringLiteral("Employee")},
        {true, 0, false, "USER_NAME", QStringLiteral("CLERK")},
        {true, 2, false, "PRINT_INDICES", false},
        {true, 2, true, "PRINT_INDICES", true},
        {true, 0, true, "PRINT_INDICES", false},
        {true, 1, false, "PRINT_FIELDS", true},
        {true, 4, false, "PRINT_DESCRIPTION", true},
        {true, 7, false, "PRINT_DDL", false},
        {true, 8, false, "PRINT_DDL", true},
        {true, 15, false, "PRINT_ON_DEPEND", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        module.Database = c.Database;
        module.Options = c.Options;
        module.IndexRows = c.IndexRows ? QStringList{QStringLiteral("IX")} : QStringList();
        QVariant value;
        // The return value says whether the name is a common variable, not what it holds, so it is
        // true even where the expected value is false.
        ASSERT_TRUE(module.GetCommonVariable(QLatin1String(c.Name), value));
        EXPECT_EQ(value, c.Expected);
    }
    // Without a database the name is not the module's to answer.
    module.Database = false;
    QVariant value;
    EXPECT_FALSE(module.GetCommonVariable(QStringLiteral("DATABASE_NAME"), value));
    EXPECT_FALSE(module.GetCommonVariable(QStringLiteral("FIELD_TYPE"), value));
    // Each request is the next page, from 1 after a reset.
    for (int expected : {1, 2, 3}) {
        // Reading PAGE_NUMBER has a side effect: the counter advances with each read. Code that
        // asks for it twice on a page would skip a number.
        ASSERT_TRUE(module.GetCommonVariable(QStringLiteral("PAGE_NUMBER"), value));
        EXPECT_EQ(value.toInt(), expected);
    }
    module.ResetPageCounter();
    module.GetCommonVariable(QStringLiteral("page_number"), value);
    EXPECT_EQ(value.toInt(), 1);
}

TEST(MetadataTemplate, RefreshShare)
{
    struct Case {
        qint64 List, Collection;
        int Percent;
        bool Whole;
    };
    // The share has to reach the percentage: 3 of 10 is exactly 30 %, and 1 of 20 exactly 5 %. 1
    // of 21 is about 4.76 % and must not be rounded up to 5. An empty list or an empty collection
    // gives false, so a zero count does not lead to a division by zero.
    for (const Case& c : {Case{3, 10, 30, true}, Case{2, 10, 30, false}, Case{1, 20, 5, true}, Case{1, 21, 5, false},
                          Case{0, 10, 5, false}, Case{4, 0, 30, false}}) {
        EXPECT_EQ(TdmBaseFastRep::RefreshWhole(c.List, c.Collection, c.Percent), c.Whole)
            << c.List << "/" << c.Collection;
    }
}

TEST(MetadataTemplate, TheTemplateFileOfAKindAndPaper)
{
    QTemporaryDir settings, program;
    WriteFile(program.filePath(QStringLiteral("Tables.fr3")), TablesTemplate);
    struct Case {
        const char* InSettings; // files in the first folder
        const char* InProgram;  // files in the second
        int Paper;
        const char* Expected; // "settings/NAME", "program/NAME" or ""
    };
    // The first folder wins over the second, and a paper-specific file wins over the plain one if
    // that paper is chosen. With paper 0 a TablesLt.fr3 beside Tables.fr3 is passed over.
    const Case cases[] = {
        {"", "Tables.fr3", 0, "program/Tables.fr3"},
        // Letter without TablesLt.fr3 takes Tables.fr3.
        {"", "Tables.fr3", 1, "program/Tables.fr3"},
        {"", "Tables.fr3 TablesLt.fr3", 1, "program/TablesLt.fr3"},
        {"", "Tables.fr3 TablesLt.fr3", 0, "program/Tables.fr3"},
        {"Tables.fr3", "Tables.fr3", 0, "settings/Tables.fr3"},
        {"", "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expected);
        // New folders for each case, so a file written for one case cannot be found by the next.
        QTemporaryDir first, second;
        for (const QString& name : QString::fromLatin1(c.InSettings).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            WriteFile(first.filePath(name), TablesTemplate);
        for (const QString& name : QString::fromLatin1(c.InProgram).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            WriteFile(second.filePath(name), TablesTemplate);
        TFakeModule module;
        module.SetTemplateFolders({first.path(), second.path()});
        module.SetPaperSize(c.Paper);
        QString expected = QLatin1String(c.Expected);
        // The temporary paths are not known until the test runs, so the table holds a prefix that
        // is swapped for the real folder here. An empty expectation contains no prefix and stays
        // empty.
        expected.replace(QLatin1String("settings/"), first.path() + QLatin1Char('/'));
        expected.replace(QLatin1String("program/"), second.path() + QLatin1Char('/'));
        EXPECT_EQ(module.TemplateFile(nkTable), expected);
        // TFakeModule has no layout for nkIndex, so no file is offered for it whatever the folders
        // hold.
        EXPECT_TRUE(module.TemplateFile(nkIndex).isEmpty());
    }
}

struct MetadataTemplateRun : ::testing::Test {
    QTemporaryDir folder;
    TFakeModule module;
    QStringList shown;

    void SetUp() override
    {
        module.SetTemplateFolders({folder.path()});
        // The two tables differ where the template shows it: PARENT has no description but one
        // index, CHILD has a description and two fields but no index.
        module.Tables = {{QStringLiteral("PARENT"), QString(), QStringLiteral("CREATE TABLE PARENT (ID INTEGER)"),
                          {QStringLiteral("ID")}, {QStringLiteral("PK_PARENT")}},
                         {QStringLiteral("CHILD"), QStringLiteral("Children"), QStringLiteral("CREATE TABLE CHILD"),
                          {QStringLiteral("ID"), QStringLiteral("PARENT_ID")}, {}}};
        // The hook is static and the lambda keeps a pointer to this fixture, so TearDown has to
        // replace it before the fixture is destroyed.
        TdmBaseFastRep::ShowLoadError = [this](const QString& text) { shown << text; };
    }
    void TearDown() override { TdmBaseFastRep::ShowLoadError = [](const QString&) {}; }
    // Runs the three steps in the order they depend on each other and returns the texts of all
    // pages. The list is empty if no template was loaded for tables. EXPECT is used and not
    // ASSERT, because googletest's fatal checks need a function that returns void.
    QStringList Prepare(TfrxPreviewPages& pages)
    {
        module.LoadTemplates();
        module.CollectTemplateObjects();
        TfrxReport* report = module.LoadedTemplate(nkTable);
        if (!report)
            return {};
        EXPECT_TRUE(module.PrepareTemplate(nkTable, *report, pages));
        QStringList texts;
        for (int p = 0; p < pages.Count(); ++p)
            texts << pages.PageTexts(p);
        return texts;
    }
};

TEST_F(MetadataTemplateRun, TablesWithTheirFieldsIndicesAndDDL)
{
    WriteFile(folder.filePath(QStringLiteral("Tables.fr3")), TablesTemplate);
    // 15 is 1 + 2 + 4 + 8: fields, indices, description and DDL.
    module.AddObjectToPrint(QStringLiteral("PARENT"), nkTable, 15);
    module.AddObjectToPrint(QStringLiteral("CHILD"), nkTable, 15);
    TfrxPreviewPages pages;
    const QStringList texts = Prepare(pages);
    ASSERT_EQ(pages.Count(), 1);
    const QString all = texts.join(QLatin1Char('\n'));
    EXPECT_TRUE(texts.contains(QStringLiteral("Table PARENT: (none) indices True"))) << all.toStdString();
    // CHILD has the index bit as well, but no index rows, so the template prints False for it.
    EXPECT_TRUE(texts.contains(QStringLiteral("Table CHILD: Children indices False"))) << all.toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Field PARENT_ID INTEGER"))) << all.toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Index PK_PARENT on ID"))) << all.toStdString();
    // One occurrence shows that the index detail band is not repeated under CHILD, which would
    // happen if the rows of PARENT were left in place.
    EXPECT_EQ(texts.count(QStringLiteral("Index PK_PARENT on ID")), 1);
    EXPECT_TRUE(texts.contains(QStringLiteral("Page 1 of Employee"))) << all.toStdString();
    // The DDL views received each table's text.
    int ddl = 0;
    // Counts the rich objects that mention PARENT in either their text or their raw data. The DDL
    // of CHILD in this fixture does not contain that word, so a hit comes from the DDL of PARENT.
    for (const TfrxPreparedObject& object : pages.Pages.at(0).Objects)
        if (object.Kind == TfrxPreparedObject::pkRich)
            ddl += object.Text.contains(QLatin1String("PARENT")) || object.Data.contains("PARENT") ? 1 : 0;
    EXPECT_GE(ddl, 1);
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(MetadataTemplateRun, ABrokenTemplateIsNamedAndItsKindPrintsBuiltIn)
{
    struct Case {
        int Kind;
        const char* File;
        const char* Message;
    };
    // The wording depends on the kind: for tables the message has no file name, for views it
    // quotes the full path in place of %1.
    for (const Case& c : {Case{nkTable, "Tables.fr3", "Unable to load report from file!\r\n"},
                          Case{nkView, "Views.fr3", "Unable to load report from file '%1'.\r\n"}}) {
        SCOPED_TRACE(c.File);
        QTemporaryDir dir;
        TFakeModule broken;
        broken.SetTemplateFolders({dir.path()});
        const QString file = dir.filePath(QLatin1String(c.File));
        // The markup breaks off inside a tag, so reading it as XML fails although the file exists
        // and can be opened.
        WriteFile(file, "<TfrxReport><TfrxReportPage");
        broken.AddObjectToPrint(QStringLiteral("X"), c.Kind, 15);
        broken.LoadTemplates();
        EXPECT_TRUE(broken.TemplateKinds().isEmpty());
        ASSERT_EQ(broken.LoadErrors().size(), 1);
        QString message = QString::fromLatin1(c.Message);
        message.replace(QLatin1String("%1"), file);
        EXPECT_TRUE(broken.LoadErrors()[0].startsWith(message))
            << broken.LoadErrors()[0].toStdString();
        // The message has to go on after the fixed part. For tables that means at least three more
        // characters, so the bare sentence would fail.
        EXPECT_GT(broken.LoadErrors()[0].size(), int(qstrlen(c.Message)) + 2);
    }
}

TEST_F(MetadataTemplateRun, CancelStopsThePreparation)
{
    WriteFile(folder.filePath(QStringLiteral("Tables.fr3")), TablesTemplate);
    module.AddObjectToPrint(QStringLiteral("PARENT"), nkTable, 15);
    module.LoadTemplates();
    module.CollectTemplateObjects();
    module.Cancel();
    TfrxPreviewPages pages;
    // Cancel came before this call, so the request has to outlast the start of the preparation.
    // The result is not checked, because pages may or may not exist; what counts is that no table
    // text is on them.
    module.PrepareTemplate(nkTable, *module.LoadedTemplate(nkTable), pages);
    QStringList texts;
    for (int p = 0; p < pages.Count(); ++p)
        texts << pages.PageTexts(p);
    EXPECT_FALSE(texts.join(QLatin1Char(' ')).contains(QLatin1String("Table PARENT")));
}

TEST_F(MetadataTemplateRun, DesignOpensTheTemplateOrANewDocumentInTheEditor)
{
    QString fileName, saveName;
    QByteArray document;
    // Stands in for the template editor: it copies the request and returns null, so no window
    // opens. Report is optional, and an absent one is stored as an empty array.
    RegisterFormCreator(creators::kReportDesigner, [&](TReportDesignRequest& request) -> QObject* {
        fileName = request.FileName;
        saveName = request.SaveFileName;
        document = request.Report.value_or(QByteArray());
        return nullptr;
    });
    // The registration is global and its lambda refers to locals of this test, so it has to be
    // removed on every way out, including a failed ASSERT.
    const auto remove = qScopeGuard([] { UnregisterFormCreator(creators::kReportDesigner); });
    // No template yet: a new document bound to the datasets, saved as the kind's template.
    module.DesignReport(nkTable, nullptr);
    EXPECT_TRUE(fileName.isEmpty());
    EXPECT_EQ(saveName, folder.filePath(QStringLiteral("Tables.fr3")));
    EXPECT_TRUE(document.contains("frxdTables"));
    EXPECT_TRUE(document.contains("frxdFields"));
    EXPECT_TRUE(document.contains("frxdIndices"));
    // With one: the template itself.
    WriteFile(folder.filePath(QStringLiteral("Tables.fr3")), TablesTemplate);
    // The same call now takes the other path, because TemplateFile finds the file just written.
    // TableDDL is an object name from TablesTemplate, so its presence shows that the file's
    // content was handed over.
    module.DesignReport(nkTable, nullptr);
    EXPECT_EQ(fileName, folder.filePath(QStringLiteral("Tables.fr3")));
    EXPECT_TRUE(document.contains("TableDDL"));

    // The printing options show Design while the editor is there and the kind has a template.
    TfmIbPrintParams dialog;
    dialog.SetObjectType(nkTable);
    // isHidden is asked and not isVisible, because the dialog itself is not shown and a child of
    // an unshown window is not visible in any case.
    EXPECT_FALSE(dialog.buDesign->isHidden());
    dialog.SetObjectType(nkIndex);
    EXPECT_TRUE(dialog.buDesign->isHidden());
}

// ---- the window

TEST(PrintMetadataOrder, ChosenObjectsReachTheModuleInNameOrder)
{
    TfmIBPrintMetadata window;
    // The tables arrive as zeta, Alpha and the views as beta, ALPHA, alpha. Sorting happens on the
    // way to the module, and ALPHA and alpha count as equal names.
    window.AddPrintObject(QStringLiteral("zeta"), nkTable);
    window.AddPrintObject(QStringLiteral("Alpha"), nkTable);
    window.AddPrintObject(QStringLiteral("beta"), nkView);
    window.AddPrintObject(QStringLiteral("ALPHA"), nkView);
    window.AddPrintObject(QStringLiteral("alpha"), nkView);
    TdmIBFastRep module;
    window.AddObjectsTo(module);
    const auto names = [&](int kind) {
        QStringList out;
        for (const TPrintEntry& entry : module.PrintList(kind))
            out << entry.Name;
        return out;
    };
    EXPECT_EQ(names(nkTable), (QStringList{QStringLiteral("Alpha"), QStringLiteral("zeta")}));
    // Equal names keep the order they were chosen in.
    EXPECT_EQ(names(nkView), (QStringList{QStringLiteral("ALPHA"), QStringLiteral("alpha"), QStringLiteral("beta")}));
    // The window's own list keeps the order of choosing.
    EXPECT_EQ(window.PrintObjects().first().Name, QStringLiteral("zeta"));
}

// ---- with the server

const char* const TemplateSchema[] = {
    "create table CUSTOMERS (ID integer not null primary key, NAME varchar(30))",
    "create table ORDERS (ID integer not null primary key, CUSTOMER_ID integer, TOTAL numeric(12,2))",
    "create index IX_ORDERS_CUSTOMER on ORDERS (CUSTOMER_ID)",
    "create table NOTES (TXT varchar(100))",
    "comment on table ORDERS is 'Placed orders'",
    "create generator G_ORDERS",
};

struct MetadataTemplateLive : ::testing::Test {
    harlock::test::TScratchDatabase scratch;
    TIFDatabase* db = nullptr;
    QTemporaryDir folder;
    QStringList shown;

    void SetUp() override
    {
        HARLOCK_REQUIRE_FB_SERVER();
        ASSERT_TRUE(scratch.Create(QStringLiteral("printtpl"), "PrintTpl", TemplateSchema));
        db = scratch.Db.get();
        TdmBaseFastRep::ShowLoadError = [this](const QString& text) { shown << text; };
    }
    void TearDown() override
    {
        TdmBaseFastRep::ShowLoadError = [](const QString&) {};
        ReportPreviewRunner = nullptr;
    }
    // Queues the tables with all flags, starts the job and waits until it is over. The module is
    // handed to the job by std::move, so folders and objects have to be set before that;
    // afterwards it is reached through the job.
    std::unique_ptr<TMetadataReportJob> Run(const QStringList& tables, bool withGenerator)
    {
        auto module = std::make_unique<TdmIBFastRep>();
        module->SetTemplateFolders({folder.path()});
        for (const QString& table : tables)
            module->AddObjectToPrint(table, nkTable, 127);
        if (withGenerator)
            module->AddObjectToPrint(QStringLiteral("G_ORDERS"), nkGenerator, pfDDL);
        auto job = std::make_unique<TMetadataReportJob>(std::move(module), db);
        job->Start();
        EXPECT_EVENTUALLY(!job->Running(), 60000);
        return job;
    }
};

TEST_F(MetadataTemplateLive, ThreeTablesThroughTheTemplateBesideABuiltInKind)
{
    WriteFile(folder.filePath(QStringLiteral("Tables.fr3")), TablesTemplate);
    std::unique_ptr<TMetadataReportJob> job =
        Run({QStringLiteral("ORDERS"), QStringLiteral("CUSTOMERS"), QStringLiteral("NOTES")}, true);
    // The result is a template document even though one kind uses its built-in layout, and the
    // separate Report stays null. Callers have to check which of the two is set.
    ASSERT_NE(job->Document(), nullptr) << job->Failure().toStdString();
    EXPECT_EQ(job->Report(), nullptr);
    EXPECT_TRUE(shown.isEmpty());
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("tables.pdf"));
    ASSERT_GE(PrintDocumentToPdf(*job->Document(), pdf), 2);
    const QString text = harlock::test::PdfPages(pdf).join(QLatin1Char('\n'));
    for (const char* expected : {"Table ORDERS: Placed orders", "Table CUSTOMERS: (none)", "Table NOTES: (none) indices False",
                                 "Field CUSTOMER_ID", "Index IX_ORDERS_CUSTOMER on CUSTOMER_ID", "Page 1 of PrintTpl",
                                 "CREATE TABLE ORDERS", "TOTAL"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << text.toStdString();
    // The generator prints with its built-in layout after the tables.
    EXPECT_GT(text.indexOf(QLatin1String("G_ORDERS")), text.indexOf(QLatin1String("Table NOTES")));
    // Optional aid: with the variable set, pdftoppm renders the pages into that folder. Its exit
    // code is ignored, so a missing tool does not fail the test.
    if (const QByteArray dir = qgetenv("HARLOCK_TEMPLATE_PICTURES"); !dir.isEmpty())
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                        pdf, QString::fromUtf8(dir) + QStringLiteral("/tables")});
}

TEST_F(MetadataTemplateLive, ABrokenTemplatePrintsTheBuiltInLayoutAfterItsMessage)
{
    WriteFile(folder.filePath(QStringLiteral("Tables.fr3")), "<TfrxReport><TfrxReportPage");
    std::unique_ptr<TMetadataReportJob> job = Run({QStringLiteral("ORDERS")}, false);
    ASSERT_NE(job->Document(), nullptr);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Unable to load report from file!\r\n")));
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("builtin.pdf"));
    ASSERT_GE(PrintDocumentToPdf(*job->Document(), pdf), 1);
    const QString text = harlock::test::PdfPages(pdf).join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QLatin1String("Table ORDERS"))) << text.toStdString();
    // The colon tells the layouts apart: the template prints "Table ORDERS: Placed orders", the
    // built-in layout a heading without a colon.
    EXPECT_FALSE(text.contains(QLatin1String("Table ORDERS:")));
}

TEST_F(MetadataTemplateLive, ACancelWhileTheTemplatePreparesShowsNoViewer)
{
    // Many rows so that the preparation yields to the event loop.
    QString many = QStringLiteral("create table WIDE (");
    for (int i = 0; i < 300; ++i)
        many += QStringLiteral("%1C%2 integer").arg(i ? QStringLiteral(", ") : QString()).arg(i);
    ASSERT_TRUE(scratch.Admin.exec(many + QLatin1Char(')')));
    WriteFile(folder.filePath(QStringLiteral("Tables.fr3")), TablesTemplate);
    auto module = std::make_unique<TdmIBFastRep>();
    module->SetTemplateFolders({folder.path()});
    // The same table is queued 20 times, and with 300 columns each that makes 6000 field rows for
    // the template.
    for (int i = 0; i < 20; ++i)
        module->AddObjectToPrint(QStringLiteral("WIDE"), nkTable, 127);
    TMetadataReportJob job(std::move(module), db);
    bool shownViewer = false;
    ReportPreviewRunner = [&](TfmBaseReportTool*) { shownViewer = true; };
    // Asks for the viewer only when the job reports a result. A cancelled job that still reported
    // one would reach ReportPreviewRunner and set shownViewer.
    QObject::connect(&job, &TMetadataReportJob::Finished, [&](bool made) {
        if (made)
            ShowJobReport(&job, true, nullptr);
    });
    // The engine prepares inside the job's end on this thread and lets the event loop
    // run: Cancel comes from there, as the window's button would.
    bool cancelled = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Waits for the template phase, since a cancel during the earlier loading would test
        // another path. The flag limits it to one Cancel call, as the timer may fire again before
        // the job is over.
        if (job.Preparing() && !cancelled) {
            cancelled = true;
            job.Cancel();
        }
    });
    poll.start(1);
    job.Start();
    ASSERT_EVENTUALLY(!job.Running(), 60000);
    // Shows that the timer did meet the job while it was preparing; otherwise the checks after it
    // would say nothing about that phase.
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(job.WasCancelled());
    EXPECT_FALSE(shownViewer);
}

TEST_F(MetadataTemplateLive, TheWindowRefusesToCloseWhileBuildingAndCancelStopsIt)
{
    // Creates MANY_000 to MANY_299 in one call. The names are built at run time and PSQL does not
    // take DDL directly, hence execute statement.
    ASSERT_TRUE(scratch.Admin.exec(QStringLiteral(
        "execute block as declare i integer = 0; begin while (i < 300) do begin "
        "execute statement 'create table MANY_' || lpad(i, 3, '0') || ' (ID integer not null primary key)'; "
        "i = i + 1; end end")));
    std::unique_ptr<TfmIBPrintMetadata> window(CreateForm<TfmIBPrintMetadata>());
    window->SetDatabase(db);
    // Added from 299 down to 0, so the ascending list checked below can come only from sorting.
    for (int i = 299; i >= 0; --i)
        window->AddPrintObject(QStringLiteral("MANY_%1").arg(i, 3, 10, QLatin1Char('0')), nkTable);
    bool shownViewer = false;
    ReportPreviewRunner = [&](TfmBaseReportTool*) { shownViewer = true; };
    EXPECT_FALSE(window->aCancelReport->isEnabled());
    window->StartReport(true);
    // StartReport returns while the job is still at work. The checks that follow depend on this,
    // because they describe the window during a build.
    ASSERT_TRUE(window->Job()->Running());
    // The chosen objects went to the module in name order.
    const TPrintList& list = window->Job()->Module()->PrintList(nkTable);
    ASSERT_EQ(list.size(), 300);
    EXPECT_EQ(list.first().Name, QStringLiteral("MANY_000"));
    EXPECT_EQ(list.last().Name, QStringLiteral("MANY_299"));
    EXPECT_FALSE(window->CloseQuery());
    QCloseEvent event;
    // A new QCloseEvent starts out accepted and sendEvent delivers it before returning, so finding
    // it not accepted means the window itself refused.
    QCoreApplication::sendEvent(window.get(), &event);
    EXPECT_FALSE(event.isAccepted());
    EXPECT_TRUE(window->aCancelReport->isEnabled());
    EXPECT_FALSE(window->aPreview->isEnabled());
    // Triggering a disabled action does nothing, so this step relies on aCancelReport having been
    // enabled by the start of the job.
    window->aCancelReport->trigger();
    ASSERT_EVENTUALLY(!window->Job()->Running(), 60000);
    EXPECT_TRUE(window->Job()->WasCancelled());
    EXPECT_FALSE(shownViewer);
    // Once the job is over the window has to go back to its idle state: it may close, Preview can
    // be used again and Cancel cannot.
    EXPECT_TRUE(window->CloseQuery());
    EXPECT_FALSE(window->aCancelReport->isEnabled());
    EXPECT_TRUE(window->aPreview->isEnabled());
}

} // namespace
