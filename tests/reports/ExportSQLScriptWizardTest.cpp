// The Export as SQL Script wizard offscreen on the live server, driven through its pages as
// a user goes: the source's fields, the destination page's rules and questions, the BLOB
// warning, the CREATE TABLE page, a run to a file and to the script editor, copied grid rows
// and a source query that does not open.

#include "reports/sqlscript/ExportSQLScriptF.h"

#include "ddl/TargetDialects.h"
#include "metamodel/core/MetaDatabases.h"
#include "platform/db/MemData.h"
#include "shell/controls/cxDvsEdit.h"
#include "shell/controls/dnDualList.h"
#include "shell/dialogs/BlobFileWithArrayFm.h"
#include "shell/dialogs/ScriptDestinationFm.h"
#include "shell/dialogs/dnDialogs.h"
#include "shell/wizards/ProgressFm.h"
#include "sqleditor/EditFm.h"
#include "tests/ddl/extract/ExtractLiveSupport.h"
#include "tests/reports/ScratchDatabase.h"
#include "tests/servers/ServersTestSupport.h"
#include "tests/support/Eventually.h"
#include "widgets/grid/Grid.h"
#include "widgets/treelist/TreeList.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace harlock;
using namespace harlock::test;

namespace {

// The rows cover a quote, non-ASCII text and NULLs. RAW is the binary column the wizard warns
// about when BLOBs are off, DOC the BLOB and TOTAL the column that cannot be written. The inserts
// have no column list and give four values for five columns, because Firebird leaves the computed
// one out.
const char* const kOrders[] = {
    "CREATE TABLE ORDERS (ID INTEGER NOT NULL PRIMARY KEY, NOTE VARCHAR(40), RAW CHAR(4) CHARACTER SET OCTETS, "
    "DOC BLOB SUB_TYPE TEXT, TOTAL COMPUTED BY (ID * 10))",
    "INSERT INTO ORDERS VALUES (1, 'first', x'01020304', 'doc 1')",
    "INSERT INTO ORDERS VALUES (2, 'O''Brien', NULL, NULL)",
    "INSERT INTO ORDERS VALUES (3, 'Grüße', x'FFFFFFFF', 'doc 3')",
};

// The arguments of one OpenScript call, kept so that a test can check them after the run.
struct TOpened {
    QString File;
    TCharsetType Charset;
    bool Untitled;
};

// A script's text by its byte-order mark (UTF-16 for the script editor's Unicode).
QString ReadScript(const QString& name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    // Two bytes of mark are skipped and the rest is halved, as the length is counted in 16-bit
    // units: 202 bytes give 100. The bytes are used as they lie in memory, which fits a
    // little-endian machine.
    if (bytes.startsWith("\xFF\xFE"))
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    // Text without a mark is read as UTF-8 too, the form of a Firebird script written to a file.
    return QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
}

// Takes the place of the application's script editor: it says that scripts can be opened, and
// notes the call instead of opening a window.
class TTestWizard : public TfmIBExportSQLScriptWizard {
public:
    bool CanOpenScripts() const override { return true; }
    void OpenScript(const QString& file, TCharsetType charset, bool untitled) override
    {
        Opened.push_back({file, charset, untitled});
    }
    std::vector<TOpened> Opened;
};

// Answers each message box: records its text, sets its check box and presses the button of
// that caption (none: closes it).
struct TAnswers {
    QStringList Texts;
    QString Button;
    bool Check = true;
    void Install()
    {
        // The hook keeps a pointer to this object, so it has to be cleared before the object goes
        // away; TearDown does that.
        MessageFormShowHook = [this](QWidget* form) {
            auto* label = form->findChild<QLabel*>(QStringLiteral("ALabel"));
            Texts << (label ? label->text() : QString());
            // The hook runs while the box is being shown. The answer is put off to the event loop,
            // so the box is up before it is clicked or closed. With the form as context, the timer
            // is dropped if the form is destroyed first.
            QTimer::singleShot(0, form, [this, form] {
                if (auto* box = form->findChild<QCheckBox*>())
                    box->setChecked(Check);
                // Captions carry an ampersand for their shortcut key, so it is removed before
                // comparing: "Make &Unique" would match "Make Unique".
                for (QPushButton* button : form->findChildren<QPushButton*>())
                    if (!Button.isEmpty() && button->text().remove(QLatin1Char('&')) == Button) {
                        button->click();
                        return;
                    }
                // Reached without a button name and also when none matches, so an unexpected box
                // closes instead of blocking the test.
                form->close();
            });
        };
    }
};

class ExportSQLScriptWizardLive : public ServersTest {
protected:
    void SetUp() override
    {
        ServersTest::SetUp();
        HARLOCK_REQUIRE_FB_SERVER();
        ASSERT_TRUE(Dir.isValid());
        ASSERT_TRUE(Source.Create(QStringLiteral("sqlscript_wizard"), "Orders", kOrders));
        Answers.Install();
    }
    void TearDown() override
    {
        // Cleared before the fixture and its Answers are destroyed, as a later box would otherwise
        // call into a dead object.
        MessageFormShowHook = nullptr;
        ServersTest::TearDown();
    }
    // Opens a wizard on its first page, with a table or a query as the source. Both are set before
    // show(). The window has to be shown because isVisible() is false for a control inside a
    // hidden one.
    std::unique_ptr<TTestWizard> NewWizard(const QString& table, const QString& sql = {})
    {
        auto w = std::make_unique<TTestWizard>();
        w->AfterConstruction();
        w->SetDatabase(Source.Db.get());
        w->SetSourceTableName(table);
        w->SourceSQL = sql;
        w->show();
        return w;
    }
    static QStringList Selected(TTestWizard& w)
    {
        QStringList names;
        for (int i = 0; i < w.dlFieldsList->SelectedList()->Count(); ++i)
            names << w.dlFieldsList->SelectedList()->Items(i)->Texts(0);
        return names;
    }
    // From the first page to the destination page, a file destination named file.
    void ToDestination(TTestWizard& w, int destination, const QString& file)
    {
        w.SetDestination(destination);
        w.Next();
        // An ASSERT in a helper ends only the helper, and the calling test goes on. Callers
        // therefore check the page again after their own Next.
        ASSERT_EQ(w.ActivePage(), w.tsDest);
        w.frmScriptDest->SetIsScript(false);
        w.frmScriptDest->edFileName->setText(file);
    }

    QTemporaryDir Dir;
    TScratchDatabase Source;
    TAnswers Answers;
};

TEST_F(ExportSQLScriptWizardLive, FirstPageReadsTheFieldsAndNamesTheDestination)
{
    struct Case {
        int Destination;
        bool SchemaShown;
    };
    // A new wizard for each destination, so the names and visibility set for one cannot carry over
    // to the next.
    for (const Case c : {Case{tdcInterBase, false}, Case{tdcMySQL, false}, Case{tdcMSSQL, true},
                         Case{tdcPostgreSQL, true}}) {
        SCOPED_TRACE(c.Destination);
        auto w = NewWizard(QStringLiteral("ORDERS"));
        EXPECT_EQ(w->Dialect(), tdcInterBase) << "the flavour's default destination";
        w->SetDestination(c.Destination);
        w->Next();
        ASSERT_EQ(w->ActivePage(), w->tsDest) << Answers.Texts.join('\n').toStdString();
        EXPECT_EQ(w->edTableName->text(), QStringLiteral("ORDERS"));
        EXPECT_EQ(w->edSchemaName->isVisible(), c.SchemaShown);
        EXPECT_EQ(w->laSchemaName->isVisible(), c.SchemaShown);
        EXPECT_EQ(QFileInfo(w->frmScriptDest->FileName()).fileName(), QStringLiteral("ORDERS.sql"));
        // The table's columns are read without a fetch; all start selected.
        EXPECT_EQ(Selected(*w), (QStringList{"ID", "NOTE", "RAW", "DOC", "TOTAL"}));
        EXPECT_FALSE(w->SourceData->Active());
        EXPECT_EQ(w->OpenedSQL, QStringLiteral("SELECT * FROM ORDERS ;"));
    }
}

TEST_F(ExportSQLScriptWizardLive, DestinationPageChecksTheFile)
{
    const QString existing = Dir.filePath(QStringLiteral("taken.sql"));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Moves tells whether Next leaves the page. NewName is the file name expected afterwards: a
    // full name if it ends in .sql, otherwise a beginning; null skips the check.
    struct Case {
        const char* Name;
        QString File;
        QString Button;
        bool Timestamp;
        bool Moves;
        const char* Says;
        const char* NewName;
    };
    // The order counts. The MakeUnique case is offered taken_1.sql and the loop then creates that
    // file, so the next case has to arrive at number 2.
    const Case cases[] = {
        {"NoName", QStringLiteral("  "), {}, true, false, "The file name is not set.", nullptr},
        {"Cancel", existing, QStringLiteral("Cancel"), true, false, "already exists.", "taken.sql"},
        {"MakeUnique", existing, QStringLiteral("Make Unique"), false, false, "already exists.", "taken_1.sql"},
        {"MakeUniqueWithTimestamp", existing, QStringLiteral("Make Unique"), true, false, "already exists.", "taken_2"},
        {"Overwrite", existing, QStringLiteral("Overwrite"), true, true, "already exists.", "taken.sql"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto w = NewWizard(QStringLiteral("ORDERS"));
        ToDestination(*w, tdcInterBase, c.File);
        // Cleared after the way to this page, so the single text expected below comes from this
        // Next.
        Answers.Texts.clear();
        Answers.Button = c.Button;
        Answers.Check = c.Timestamp;
        w->Next();
        ASSERT_EQ(Answers.Texts.size(), 1);
        EXPECT_TRUE(Answers.Texts[0].contains(QString::fromLatin1(c.Says))) << Answers.Texts[0].toStdString();
        // Making the name unique changes the field but stays on the page, so the user can see the
        // new name; only Overwrite goes on.
        EXPECT_EQ(w->ActivePage(), c.Moves ? w->tsBlob : w->tsDest);
        if (c.NewName) {
            const QString name = QFileInfo(w->frmScriptDest->FileName()).fileName();
            // A timestamp cannot be known beforehand, so that name is checked by its beginning and
            // length. A bare taken_2.sql has 11 characters, and more than 20 shows that something
            // was added.
            if (QString::fromLatin1(c.NewName).endsWith(QLatin1String(".sql")))
                EXPECT_EQ(name, QString::fromLatin1(c.NewName));
            else
                EXPECT_TRUE(name.startsWith(QStringLiteral("taken_2")) && name.size() > 20) << name.toStdString();
        }
        if (c.Moves) {
            // The folder is remembered for the next export of the database.
            EXPECT_EQ(QString::fromUtf8(Source.Db->ExportLastDir), QFileInfo(existing).path());
            EXPECT_EQ(w->frmBlob->BlobFileName(), existing + QStringLiteral(".blo"));
        }
        // The unique name is taken by nothing yet; keep the case independent.
        if (QString::fromLatin1(c.Name) == QLatin1String("MakeUnique")) {
            QFile made(w->frmScriptDest->FileName());
            ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        }
    }
}

TEST_F(ExportSQLScriptWizardLive, BlobRulesAndTheTablePage)
{
    auto w = NewWizard(QStringLiteral("ORDERS"));
    // The box decides whether the table page is shown later, so it is set before the wizard leaves
    // the first page.
    w->chCreateTable->setChecked(true);
    ToDestination(*w, tdcMySQL, Dir.filePath(QStringLiteral("orders.sql")));
    w->Next();
    ASSERT_EQ(w->ActivePage(), w->tsBlob);
    // No BLOB file for MySQL; the as-strings caption is the frame's own.
    EXPECT_FALSE(w->frmBlob->FileModeAllowed());
    EXPECT_EQ(w->frmBlob->rbBlobStrings->text(), w->DefaultBlobCaption);
    w->frmBlob->rbBlobNone->setChecked(true);
    w->Next();
    ASSERT_EQ(w->ActivePage(), w->tsFields);
    Answers.Texts.clear();
    w->Next();
    // With BLOBs off the BYTES column is named; the computed one and the BLOB are not written.
    ASSERT_EQ(Answers.Texts.size(), 1) << "no warning";
    EXPECT_TRUE(Answers.Texts[0].contains(QStringLiteral("will not be extracted: RAW."))) << Answers.Texts[0].toStdString();
    // RAW stays in the list although the warning names it: the user is told, but the column is not
    // taken out. DOC is dropped because BLOBs are off, TOTAL because it is computed.
    EXPECT_EQ(w->SelectedFields, (QStringList{"ID", "NOTE", "RAW"}));
    ASSERT_EQ(w->ActivePage(), w->tsEditTable);
    const QString create = w->frmEditTable->GetText();
    EXPECT_TRUE(create.startsWith(QStringLiteral("CREATE TABLE `ORDERS`"))) << create.toStdString();
    EXPECT_FALSE(create.contains(QStringLiteral("TOTAL")));
    w->Next();
    ASSERT_EQ(w->ActivePage(), w->tsOptions);
    EXPECT_TRUE(w->chMultiInsert->isEnabled());

    // Firebird: no multi-row inserts; without CREATE TABLE the table page is skipped.
    auto f = NewWizard(QStringLiteral("ORDERS"));
    ToDestination(*f, tdcInterBase, Dir.filePath(QStringLiteral("orders2.sql")));
    f->Next();
    EXPECT_TRUE(f->frmBlob->FileModeAllowed());
    EXPECT_EQ(f->frmBlob->rbBlobStrings->text(), QStringLiteral("&Extract BLOB fields as strings (may corrupt your data)"));
    f->frmBlob->rbBlobStrings->setChecked(true);
    f->Next();
    // The Next before this one reached the fields page; this one goes straight on to the options.
    f->Next();
    ASSERT_EQ(f->ActivePage(), f->tsOptions);
    EXPECT_FALSE(f->chMultiInsert->isEnabled());
    EXPECT_FALSE(f->chMultiInsert->isChecked());
    // With BLOBs written as strings DOC stays in the list, while TOTAL still drops out.
    EXPECT_EQ(f->SelectedFields, (QStringList{"ID", "NOTE", "RAW", "DOC"}));
}

TEST_F(ExportSQLScriptWizardLive, RunsToAFileAndToTheScriptEditor)
{
    for (bool editor : {false, true}) {
        SCOPED_TRACE(editor ? "ScriptEditor" : "File");
        auto w = NewWizard(QStringLiteral("ORDERS"));
        w->chCreateTable->setChecked(true);
        ToDestination(*w, tdcInterBase, Dir.filePath(QStringLiteral("run/orders.sql")));
        // The file name is already set at this point, and switching to the editor must override
        // it: the run has to write a script of its own instead.
        if (editor)
            w->frmScriptDest->SetIsScript(true);
        while (w->ActivePage() != w->tsFinish && !w->ActivePage()->isHidden()) {
            QWidget* before = w->ActivePage();
            // Each Next must change the page. A question or error that holds the wizard back would
            // otherwise make this loop endless, so the test stops there and prints the box texts.
            w->Next();
            ASSERT_NE(w->ActivePage(), before) << Answers.Texts.join('\n').toStdString();
        }
        EXPECT_EQ(w->chLoadScript->isEnabled(), !editor);
        w->Run();
        // Run returns before the export is done, so the test waits for both signs of the end, for
        // at most 60 seconds, before it reads the log and the file.
        ASSERT_EVENTUALLY(!w->IsProcessing() && w->ThreadFinished, 60000);
        const QStringList log = w->ProgressFrame->LogLines();
        EXPECT_TRUE(w->ProgressFrame->Completed) << log.join('\n').toStdString();
        EXPECT_EQ(w->ProgressFrame->ErrorCount, 0) << log.join('\n').toStdString();
        ASSERT_EQ(w->Opened.size(), 1u);
        const QString file = w->Opened[0].File;
        EXPECT_EQ(w->Opened[0].Untitled, editor);
        if (editor) {
            EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("mms-")));
            // The editor's temporary script must be closed to group and others: permissions such
            // as 0600 pass, 0644 fails.
            EXPECT_EQ(QFile(file).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
        } else {
            EXPECT_EQ(file, Dir.filePath(QStringLiteral("run/orders.sql")));
        }
        const QString text = ReadScript(file);
        EXPECT_TRUE(text.startsWith(QStringLiteral("CREATE TABLE ORDERS"))) << text.left(200).toStdString();
        EXPECT_EQ(text.count(QStringLiteral("INSERT INTO ORDERS")), 3) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("'O''Brien'")));
        if (editor)
            QFile::remove(file);
    }
}

TEST_F(ExportSQLScriptWizardLive, CopiedGridRowsOnlyTheSelected)
{
    // Declared before the grid and the wizard, so it is destroyed last; the view works on these
    // rows without owning them.
    TdxMemData rows;
    rows.AddField(QStringLiteral("ID"), ftInteger);
    rows.AddField(QStringLiteral("NAME"), ftString, 20);
    rows.Open();
    for (int i = 1; i <= 5; ++i)
        rows.AppendRecord({QVariant(), i, QStringLiteral("name %1").arg(i)});
    TGridControl grid;
    TGridLevel* level = grid.RootLevel()->Add();
    auto* view = level->CreateView(gvkTable);
    view->SetDataSet(&rows);
    view->SetupColumns();
    // The selection is the shown grid's.
    grid.show();
    QCoreApplication::processEvents();
    // Records are counted from zero, so 1 and 3 are the second and fourth rows, with the names
    // "name 2" and "name 4" that the script must hold.
    view->SelectRecord(1);
    view->SelectRecord(3);

    // PEOPLE is not in the test database, so the export can succeed only with the rows copied from
    // the grid and not by running the query.
    TfmBaseExportSQLScriptWizard* shown = ShowExportSQLScriptWizard(
        QString(), QStringLiteral("select * from PEOPLE"), Source.Db.get(), true, view, false, 0, 5);
    std::unique_ptr<TfmBaseExportSQLScriptWizard> w(shown);
    // Without this, closing the window would delete the wizard and the unique_ptr would delete it
    // a second time.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_TRUE(w->chExportSelected->isVisible());
    w->chExportSelected->setChecked(true);
    w->Next();
    ASSERT_EQ(w->ActivePage(), w->tsDest) << Answers.Texts.join('\n').toStdString();
    EXPECT_TRUE(w->UseCopiedData);
    // There is no table name to propose for a query, so a fixed one is used.
    EXPECT_EQ(w->edTableName->text(), QStringLiteral("Query_Result"));
    w->frmScriptDest->SetIsScript(false);
    w->frmScriptDest->edFileName->setText(Dir.filePath(QStringLiteral("copied.sql")));
    while (w->ActivePage() != w->tsFinish)
        w->Next();
    w->Run();
    ASSERT_EVENTUALLY(!w->IsProcessing() && w->ThreadFinished, 60000);
    EXPECT_TRUE(w->ProgressFrame->Completed) << w->ProgressFrame->LogLines().join('\n').toStdString();
    const QString text = ReadScript(Dir.filePath(QStringLiteral("copied.sql")));
    EXPECT_EQ(text.count(QStringLiteral("INSERT INTO")), 2) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("'name 2'")));
    EXPECT_TRUE(text.contains(QStringLiteral("'name 4'")));
}

TEST_F(ExportSQLScriptWizardLive, AQueryThatDoesNotOpenStopsNext)
{
    // Opened is the query text the wizard is expected to use, and is read only when Opens is true.
    struct Case {
        const char* Sql;
        bool Opens;
        const char* Opened;
    };
    const Case cases[] = {
        {"select * from NO_SUCH_TABLE", false, nullptr},
        // A LIMIT the server does not know is cut off when there is no row limit.
        {"select ID, NOTE from ORDERS limit 2", true, "select ID, NOTE from ORDERS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Sql);
        auto w = NewWizard(QString(), QString::fromLatin1(c.Sql));
        Answers.Texts.clear();
        w->Next();
        // When the query fails the wizard stays on its first page, where the source can still be
        // changed, and shows one box with the server's message.
        EXPECT_EQ(w->ActivePage(), c.Opens ? w->tsDest : w->tsBegin);
        if (c.Opens) {
            EXPECT_EQ(w->OpenedSQL, QString::fromLatin1(c.Opened));
            EXPECT_EQ(Selected(*w), (QStringList{"ID", "NOTE"}));
        } else {
            ASSERT_EQ(Answers.Texts.size(), 1);
            EXPECT_TRUE(Answers.Texts[0].contains(QStringLiteral("NO_SUCH_TABLE"))) << Answers.Texts[0].toStdString();
        }
    }
}

TEST_F(ExportSQLScriptWizardLive, TemplateRoundTripThroughTheControls)
{
    auto w = NewWizard(QStringLiteral("ORDERS"));
    ToDestination(*w, tdcMSSQL, Dir.filePath(QStringLiteral("t.sql")));
    // Checked after the file name is set, because the box rewrites the name that is there: t.sql
    // becomes t.ZSQL.
    w->chCompressScript->setChecked(true);
    EXPECT_EQ(QFileInfo(w->frmScriptDest->FileName()).fileName(), QStringLiteral("t.ZSQL"));
    w->edSchemaName->setText(QStringLiteral("dbo"));
    w->dlFieldsList->ExcludeItem(QStringLiteral("NOTE"));
    w->chInsertCommit->setChecked(true);
    const QString smt = Dir.filePath(QStringLiteral("t.smt"));
    w->SaveTemplate(smt);

    auto other = NewWizard(QStringLiteral("ORDERS"));
    // The fields are read on this step. It comes before the template, which picks its fields out
    // of those the list already holds.
    other->Next();
    other->LoadTemplate(smt);
    EXPECT_EQ(other->Dialect(), tdcMSSQL);
    EXPECT_EQ(other->edSchemaName->text(), QStringLiteral("dbo"));
    EXPECT_TRUE(other->chCompressScript->isChecked());
    EXPECT_EQ(QFileInfo(other->frmScriptDest->FileName()).fileName(), QStringLiteral("t.ZSQL"));
    EXPECT_TRUE(other->chInsertCommit->isChecked());
    // All fields go to the available side, then the template's come back in its order.
    EXPECT_EQ(Selected(*other), (QStringList{"ID", "RAW", "DOC", "TOTAL"}));
    // Compression off turns the name back.
    other->chCompressScript->setChecked(false);
    // The extension comes back in capitals: turning compression off makes .SQL out of .ZSQL and
    // does not recall the t.sql typed at first.
    EXPECT_EQ(QFileInfo(other->frmScriptDest->FileName()).fileName(), QStringLiteral("t.SQL"));
}

} // namespace
