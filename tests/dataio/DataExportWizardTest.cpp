/*
 * Drives the export wizard without a server, on one in-memory row, and checks its file name
 * proposals, format choice, field lists, templates, SELECT text and overwrite questions. Most
 * tests get a wizard from the fixture, which sets database, format, names and source and then
 * prepares the source; others go through the entry routines that callers use. Proposals depend on
 * the files in the fixture's temporary folder, so tests create and delete files there to steer
 * them. Modal questions are answered by a handler registered before the call that opens them.
 */
#include "dataio/export/IBDataExportF.h"
#include "tests/shell/helpers/WhenModal.h"

#include "ibmodel/IBMeta.h"
#include "metamodel/servers/CreatorNames.h"
#include "platform/db/MemData.h"
#include "shell/dialogs/dnDialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace harlock {
namespace {

using test::WhenModal;

QStringList Texts(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// The assertion ends only this helper, not the test that calls it.
void Touch(const QString& fileName, const QByteArray& content = "old")
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A missing file gives a marker text, so it cannot be mistaken for an empty one.
QByteArray Content(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Clicks the button of the existing-file question with that caption, with the time
// stamp box set as asked (when it has one).
void Answer(const QString& caption, bool timestamp = true)
{
    // Captures by value because the handler runs after this function has returned, when the
    // question opens.
    WhenModal([caption, timestamp](QWidget* w) {
        if (auto* check = w->findChild<QCheckBox*>())
            check->setChecked(timestamp);
        // Button texts may carry an ampersand for the keyboard shortcut, so it is removed before
        // the comparison.
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->text().remove(QLatin1Char('&')) == caption) {
                b->click();
                return;
            }
        // With no such button the window is closed as well, so the test reports a failure instead
        // of waiting in the modal loop.
        ADD_FAILURE() << "no button " << caption.toStdString();
        w->close();
    });
}

// Holds what the wizards point to. Tests keep their wizards in local variables, so these are gone
// before the rows and the database are.
class DataExportWizard : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        Database.reset(CreateMetaObject<TIFDatabase>(nullptr));
        Database->SetAlias("Orders");
        Database->ExportDir = Folder.path().toUtf8();
        Rows = std::make_unique<TdxMemData>();
        Rows->setObjectName(QStringLiteral("Rows"));
        Rows->AddField(QStringLiteral("ID"), ftInteger);
        Rows->AddField(QStringLiteral("NAME"), ftString, 20);
        // The label clashes with the field NAME on purpose: the wizard has to show it as "NAME 2"
        // while the engine keeps the field name NAME_2.
        Rows->AddField(QStringLiteral("NAME_2"), ftString, 20)->SetDisplayLabel(QStringLiteral("NAME"));
        // A hidden field, which the wizard's lists must leave out.
        Rows->AddField(QStringLiteral("SECRET"), ftString, 20)->SetVisible(false);
        Rows->AddField(QStringLiteral("NOTES"), ftMemo);
        Rows->Open();
        // Six values for the five fields added: the leading empty one comes before ID, which gets
        // 1.
        Rows->AppendRecord({QVariant(), 1, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("s"), QStringLiteral("n")});
    }
    // A wizard on the test's rows (copied into memory), as the entry routine sets it up.
    std::unique_ptr<TfmIBDataExport> Wizard(const QString& tableName, const QString& fileStem = {}, int format = aeCSV)
    {
        auto wizard = std::make_unique<TfmIBDataExport>();
        wizard->SetDatabase(Database.get());
        wizard->SetExportFormat(format);
        wizard->TableName = tableName;
        wizard->FileStem = fileStem;
        wizard->SourceDataSet = Rows.get();
        // Comes last because the proposed file name is built from what is set above: the
        // database's export folder, the table name or stem, and the format's extension. The wizard
        // gets bare pointers and must not outlive the fixture.
        wizard->SetupSource();
        return wizard;
    }
    QString In(const QString& name) const { return Folder.filePath(name); }

    QTemporaryDir Folder;
    std::unique_ptr<TIFDatabase> Database;
    std::unique_ptr<TdxMemData> Rows;
};

TEST_F(DataExportWizard, ProposesACleanFreeFileName)
{
    struct TCase {
        QStringList Present;
        const char* Table;
        const char* Stem;
        int Format;
        const char* Expected;
    };
    // With orders.csv and orders1.csv present, the first free number is 2. A dot inside a table
    // name becomes an underscore, quotes and brackets are dropped, and with neither table nor stem
    // the name is "export", here export1 because export.xls exists.
    const TCase cases[] = {
        {{"orders.csv", "orders1.csv"}, "orders", "", aeCSV, "orders2.csv"},
        {{}, "EMP.DATA", "", aeCSV, "EMP_DATA.csv"},
        {{}, "\"[Order] \"\"Lines\"\"\"", "", aeTXT, "Order Lines.txt"},
        {{}, "", "Query_Result", aeXML, "Query_Result.xml"},
        {{}, "", "plan", 16, "plan.odt"},
        {{"export.xls"}, "", "", 0, "export1.xls"},
        // The file-name cleaner makes each forbidden character one blank.
        {{}, "", "a:b?c", aeCSV, "a b c.csv"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Expected);
        // The cases share one folder; a file left from the case before could shift the number of
        // the next proposal.
        for (const QString& name : QDir(Folder.path()).entryList(QDir::Files))
            QFile::remove(In(name));
        for (const QString& name : c.Present)
            Touch(In(name));
        auto wizard = Wizard(QString::fromUtf8(c.Table), QString::fromUtf8(c.Stem), c.Format);
        EXPECT_EQ(wizard->GetEngine()->FileName, In(QString::fromLatin1(c.Expected)));
        // The edit and the engine each hold the name, and both must show the same one.
        EXPECT_EQ(wizard->edFileName->text(), wizard->GetEngine()->FileName);
    }
}

TEST_F(DataExportWizard, AFormatChangeChangesTheExtensionAndTheRadio)
{
    // Takes the name that the change to XML would lead to, so a free one has to be searched again.
    Touch(In("orders.xml"));
    auto wizard = Wizard(QStringLiteral("orders"));
    EXPECT_EQ(wizard->edFileName->text(), In("orders.csv"));
    EXPECT_TRUE(wizard->rgExportType->button(7)->isChecked());
    // The format is changed once through the radio button and once through the method below; both
    // must keep engine, file name and radio in step.
    wizard->rgExportType->button(11)->click();
    EXPECT_EQ(wizard->GetEngine()->ExportType(), aeXML);
    EXPECT_EQ(wizard->edFileName->text(), In("orders1.xml"));
    wizard->SetExportFormat(6);
    EXPECT_TRUE(wizard->rgExportType->button(6)->isChecked());
    // The 1 stays although orders.txt is free: the new name is made from the current one,
    // orders1.xml, not from the table name again.
    EXPECT_EQ(wizard->GetEngine()->FileName, In("orders1.txt"));

    // The engine's type shows on the radio: past the index of SQL, one less; SQL itself
    // has no item and shows DBF.
    struct TType {
        TAllowedExport Type;
        const char* Caption;
    };
    for (const TType t : {TType{aeODT, "ODF Text"}, TType{aeSQL, "DBF"}, TType{aeXlsx, "MS Excel"}, TType{aeXLS, "MS Excel 97-2003"}}) {
        wizard->GetEngine()->SetExportType(t.Type);
        // The type was set directly on the engine, so the controls are reloaded from it before the
        // radio is read.
        wizard->LoadControlsFromEngine(true);
        ASSERT_NE(wizard->rgExportType->checkedButton(), nullptr);
        EXPECT_EQ(wizard->rgExportType->checkedButton()->text(), QString::fromLatin1(t.Caption));
    }
}

// MS Access cannot be written here: its choice is shown disabled with the reason, and a
// stored choice of it falls back to the first format.
TEST_F(DataExportWizard, AccessIsShownButCannotBeChosen)
{
    {
        auto wizard = Wizard(QStringLiteral("orders"));
        QAbstractButton* access = wizard->rgExportType->button(1);
        ASSERT_NE(access, nullptr);
        EXPECT_FALSE(access->isEnabled());
        EXPECT_EQ(access->text(), QStringLiteral("MS Access (not available)"));
        EXPECT_EQ(access->toolTip(), ExportUnavailableReason(aeMDB));
        EXPECT_FALSE(ExportUnavailableReason(aeMDB).isEmpty());
        // Button ids run from 0 without gaps, so the loop index serves as the id; a missing id
        // would give a null button.
        for (int i = 0; i < wizard->rgExportType->buttons().size(); ++i) {
            EXPECT_EQ(wizard->rgExportType->button(i)->isEnabled(), i != 1) << i;
        }
        // The disabled button stops only a click; the method still accepts the index. It is the
        // last step before the scope ends, so this is the choice that gets stored.
        wizard->SetExportFormat(1);
    }
    // The wizard's end stored the Access choice; the next one starts with the first format.
    auto next = std::make_unique<TfmIBDataExport>();
    EXPECT_EQ(next->GetEngine()->ExportType(), aeXLS);
    EXPECT_TRUE(next->rgExportType->button(0)->isChecked());
}

TEST_F(DataExportWizard, TheOptionsPageTakesItsFormatsHelp)
{
    struct TCase {
        int Index;
        int Context;
    };
    // Pairs of format index and help number. The numbers do not rise with the index: 13 has 8160
    // and 15 has 8159, so one cannot be computed from the other.
    const TCase cases[] = {{0, 8151}, {3, 8153}, {6, 8156}, {7, 8157}, {11, 8158}, {13, 8160}, {15, 8159}};
    // One wizard serves all the cases, so each click must replace the number left by the one
    // before.
    auto wizard = Wizard(QStringLiteral("ROWS"));
    EXPECT_EQ(wizard->tsFields->property("HelpContext").toInt(), 8120);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Index);
        wizard->rgExportType->button(c.Index)->click();
        EXPECT_EQ(wizard->tsExportTypeOptions->property("HelpContext").toInt(), c.Context);
    }
}

TEST_F(DataExportWizard, TheSelectTextOfATableOrAQuery)
{
    struct TCase {
        const char* Table;
        const char* Query;
        bool StripLimit;
        const char* Expected;
    };
    // A table name wins over a query text. It is quoted where it needs to be: EMP.DATA for its
    // dot, Orders for its lower-case letters, while COUNTRY stays bare. With stripping on, a
    // trailing limit, semicolon and blanks go; with it off, the text stays as given. In the text
    // with Windows line ends the cut takes the line feed before "limit" but leaves the carriage
    // return.
    const TCase cases[] = {
        {"COUNTRY", "", true, "SELECT * FROM COUNTRY;"},
        {"EMP.DATA", "", false, "SELECT * FROM \"EMP.DATA\";"},
        {"Orders", "select 1 from rdb$database", true, "SELECT * FROM \"Orders\";"},
        {"", "select * from T limit 10;", true, "select * from T"},
        {"", "select * from T;  \n", true, "select * from T"},
        {"", "select * from T limit 10;", false, "select * from T limit 10;"},
        {"", "select *\r\nfrom T\r\nlimit 5", true, "select *\r\nfrom T\r"},
        // No FROM, or a FROM before the SELECT: unchanged.
        {"", "execute block returns (a int) as begin suspend; end;", true,
         "execute block returns (a int) as begin suspend; end;"},
        {"", "with x as (select 1 a from rdb$database) select a from x ;", true,
         "with x as (select 1 a from rdb$database) select a from x"},
    };
    // Needs no source or database, since only the text is built. Table and query are both assigned
    // in each case, so nothing carries over.
    TfmIBDataExport wizard;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Expected);
        wizard.TableName = QString::fromUtf8(c.Table);
        wizard.SQLText = QString::fromUtf8(c.Query);
        QString sql;
        wizard.GetSelectSQL(c.StripLimit, sql);
        EXPECT_EQ(sql, QString::fromUtf8(c.Expected));
    }
}

TEST_F(DataExportWizard, FieldListsFollowTheChosenFields)
{
    auto wizard = Wizard(QStringLiteral("ROWS"));
    // Labels made unique; the hidden field is not offered.
    EXPECT_EQ(Texts(wizard->lbSelected), (QStringList{"ID", "NAME", "NAME 2", "NOTES"}));
    // A fresh wizard starts with the offered fields all chosen.
    EXPECT_TRUE(Texts(wizard->lbAvailable).isEmpty());
    // The lists show labels but the engine stores field names, so "NAME 2" on screen is NAME_2
    // here.
    EXPECT_EQ(wizard->GetEngine()->ExportedFields, (QStringList{"ID", "NAME", "NAME_2", "NOTES"}));

    wizard->buRemoveAll->click();
    EXPECT_TRUE(wizard->GetEngine()->ExportedFields.isEmpty());
    wizard->SetActivePage(wizard->PageIndexOf(wizard->tsFields));
    // With no field chosen the fields page does not let the user go on.
    EXPECT_FALSE(wizard->CanGoNext());
    // Selected in reverse order on purpose: the result below has ID first, so the order of
    // selecting does not decide the order of export.
    wizard->lbAvailable->item(2)->setSelected(true); // "NAME 2"
    wizard->lbAvailable->item(0)->setSelected(true); // "ID"
    wizard->buAddSelected->click();
    EXPECT_EQ(wizard->GetEngine()->ExportedFields, (QStringList{"ID", "NAME_2"}));
    EXPECT_TRUE(wizard->CanGoNext());
    // Item 0 is ID, which leaves NAME_2 as the only exported field.
    wizard->lbSelected->item(0)->setSelected(true);
    wizard->buRemoveSelected->click();
    EXPECT_EQ(wizard->GetEngine()->ExportedFields, (QStringList{"NAME_2"}));

    // The choice survives a refill, as after a loaded template.
    wizard->FillFieldList(false);
    EXPECT_EQ(Texts(wizard->lbSelected), QStringList{"NAME 2"});
    EXPECT_EQ(Texts(wizard->lbAvailable), (QStringList{"ID", "NAME", "NOTES"}));

    wizard->chAllowCaptions->setChecked(false);
    EXPECT_FALSE(wizard->GetEngine()->Options()->AllowCaptions);
    // XML has no use for the captions box, so it goes away and comes back with CSV. isHidden tells
    // whether the box itself was hidden, while isVisible would also depend on the page and window
    // around it.
    wizard->SetExportFormat(11);
    EXPECT_TRUE(wizard->chAllowCaptions->isHidden());
    wizard->SetExportFormat(7);
    EXPECT_FALSE(wizard->chAllowCaptions->isHidden());
}

TEST_F(DataExportWizard, ALoadedTemplateShowsItsFileAndFields)
{
    auto saved = Wizard(QStringLiteral("ROWS"));
    saved->buRemoveAll->click();
    saved->lbAvailable->item(1)->setSelected(true); // "NAME"
    saved->buAddSelected->click();
    // Set before the file name, because a format change rewrites the name in the edit.
    saved->SetExportFormat(6);
    saved->edFileName->setText(In("from-template.txt"));
    const QString file = In("rows.exp");
    ASSERT_TRUE(saved->StoreTemplate(file));

    auto loaded = Wizard(QStringLiteral("ROWS"));
    // Makes sure the second wizard starts with another name and format, so the values checked
    // after loading can only come from the template.
    ASSERT_EQ(loaded->edFileName->text(), In("ROWS.csv"));
    loaded->LoadTemplate(file);
    EXPECT_EQ(loaded->edFileName->text(), In("from-template.txt"));
    EXPECT_EQ(loaded->GetEngine()->FileName, In("from-template.txt"));
    EXPECT_TRUE(loaded->rgExportType->button(6)->isChecked());
    EXPECT_EQ(Texts(loaded->lbSelected), QStringList{"NAME"});
}

TEST_F(DataExportWizard, AnExistingFileAsksOnNextAndOnRun)
{
    // One question and its answer. Present lists files that exist besides Name, OnRun picks Run
    // instead of Next to trigger the question, and Moved tells whether the wizard left its first
    // page.
    struct TCase {
        const char* Name;
        QStringList Present;
        const char* Button;
        bool Timestamp;
        bool OnRun;
        const char* Expected; // the edit afterwards
        bool Moved;
    };
    // Without the stamp a counter goes before the first dot: report.final.xls becomes
    // report_1.final.xls, and orders.csv becomes orders_2.csv when orders_1.csv exists. With it,
    // date and time are added without leading zeros. Make Unique only changes the name and stays
    // on the page; Overwrite alone moves on.
    const TCase cases[] = {
        {"orders.csv", {}, "Make Unique", false, false, "orders_1.csv", false},
        {"orders.csv", {"orders_1.csv"}, "Make Unique", false, false, "orders_2.csv", false},
        {"orders.csv", {}, "Make Unique", true, false, "orders_2024.2.5_9.3.7.csv", false},
        {"report.final.xls", {}, "Make Unique", false, false, "report_1.final.xls", false},
        {"orders.csv", {}, "Cancel", true, false, "orders.csv", false},
        {"orders.csv", {}, "Overwrite", true, false, "orders.csv", true},
        // Run asks without the time stamp box.
        {"orders.csv", {"orders_1.csv"}, "Make Unique", true, true, "orders_2.csv", false},
        {"orders.csv", {}, "Cancel", true, true, "orders.csv", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Expected) + " " + c.Button + (c.OnRun ? " on Run" : ""));
        for (const QString& name : QDir(Folder.path()).entryList(QDir::Files))
            QFile::remove(In(name));
        for (const QString& name : c.Present)
            Touch(In(name));
        auto wizard = Wizard(QStringLiteral("X"));
        // A fixed clock makes the stamped name predictable: 5 February 2024, 9:03:07 gives
        // 2024.2.5_9.3.7.
        wizard->Now = [] { return QDateTime(QDate(2024, 2, 5), QTime(9, 3, 7)); };
        wizard->edFileName->setText(In(QString::fromLatin1(c.Name)));
        // Created after the wizard is set up but before Next or Run, so that the name in the edit
        // is taken when it is checked. The content shows later whether anything wrote to the file.
        Touch(In(QString::fromLatin1(c.Name)), "kept");
        bool sawCheck = false;
        // The references stay good because the question opens and closes within the Next or Run
        // call below.
        WhenModal([&](QWidget* w) {
            sawCheck = w->findChild<QCheckBox*>() != nullptr;
            if (auto* check = w->findChild<QCheckBox*>()) {
                // The box starts ticked, so the cases without a stamp have to clear it.
                EXPECT_TRUE(check->isChecked());
                check->setChecked(c.Timestamp);
            }
            for (QPushButton* b : w->findChildren<QPushButton*>())
                if (b->text().remove(QLatin1Char('&')) == QLatin1String(c.Button)) {
                    b->click();
                    return;
                }
            ADD_FAILURE() << "no button";
            w->close();
        });
        if (c.OnRun) {
            // Going straight to the last page passes by the question that Next would ask, which
            // leaves it to Run.
            wizard->SetActivePage(wizard->PageIndexOf(wizard->tsFinish));
            wizard->Run();
        } else {
            wizard->Next();
        }
        // For Next this also proves that a question appeared at all, since the flag starts as
        // false.
        EXPECT_EQ(sawCheck, !c.OnRun);
        EXPECT_EQ(wizard->edFileName->text(), In(QString::fromLatin1(c.Expected)));
        EXPECT_EQ(wizard->GetEngine()->FileName, wizard->edFileName->text());
        if (!c.OnRun) {
            EXPECT_EQ(wizard->ActivePage() != wizard->tsBegin, c.Moved);
            EXPECT_EQ(wizard->OverwriteConfirmed, c.Moved);
        } else {
            // Neither Cancel nor Make Unique on Run leaves an export running.
            EXPECT_FALSE(wizard->IsProcessing());
        }
        // Nothing was written over.
        EXPECT_EQ(Content(In(QString::fromLatin1(c.Name))), QByteArray("kept"));
    }
}

TEST_F(DataExportWizard, AnOverwriteOnNextIsForgottenWhenTheNameChanges)
{
    Touch(In("a.csv"));
    Touch(In("b.csv"));
    auto wizard = Wizard(QStringLiteral("a"));
    // Set by hand because a.csv exists already, and the wizard would have proposed a1.csv, which
    // raises no question.
    wizard->edFileName->setText(In("a.csv"));
    Answer(QStringLiteral("Overwrite"));
    wizard->Next();
    ASSERT_TRUE(wizard->OverwriteConfirmed);
    wizard->Back();
    // The consent was for a.csv alone. As b.csv exists too, keeping it would let that file be
    // replaced without a question.
    wizard->edFileName->setText(In("b.csv"));
    EXPECT_FALSE(wizard->OverwriteConfirmed);
}

TEST_F(DataExportWizard, QueryResultsOfferTheQueryForHeaderAndFooter)
{
    struct TCase {
        const char* Table;
        const char* Stem;
        bool Visible;
    };
    // The name may come as table or as stem, and letter case counts: "query_result" is not taken
    // for a query result.
    const TCase cases[] = {
        {"", "Query_Result", true},
        {"Query_Result", "", true},
        {"ORDERS", "ORDERS", false},
        {"", "query_result", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Table) + "/" + c.Stem);
        TDataExportRequest r;
        r.Database = Database.get();
        r.TableName = QString::fromUtf8(c.Table);
        r.FileStem = QString::fromUtf8(c.Stem);
        r.SQLText = QStringLiteral("select * from ORDERS");
        r.Source = Rows.get();
        // Opened through the entry routine, which shows the window: isVisible is true only if the
        // parents are visible too, and that is also why the page is activated first. The caller
        // owns the wizard returned.
        std::unique_ptr<TfmDataExport> wizard(ShowDataExportWizard(r));
        wizard->SetActivePage(wizard->PageIndexOf(wizard->tsHeaderFooter));
        EXPECT_EQ(wizard->buAddToHeader->isVisible(), c.Visible);
        EXPECT_EQ(wizard->buAddToFooter->isVisible(), c.Visible);
        EXPECT_EQ(wizard->IsQueryResult, c.Visible);
    }

    TDataExportRequest r;
    r.Database = Database.get();
    r.FileStem = QStringLiteral("Query_Result");
    r.SQLText = QStringLiteral("select * from ORDERS");
    r.Source = Rows.get();
    std::unique_ptr<TfmDataExport> wizard(ShowDataExportWizard(r));
    wizard->memFooter->setPlainText(QStringLiteral("Footer"));
    // Emits the signal directly. The press comes before the two actions because it makes the
    // footer their target; the header must stay empty.
    wizard->buAddToFooter->pressed();
    wizard->aQueryText->trigger();
    wizard->aQueryTemplate->trigger();
    // The query text starts a new line after the existing footer, while the placeholder follows it
    // directly.
    EXPECT_EQ(wizard->memFooter->toPlainText(), QStringLiteral("Footer\nselect * from ORDERS{query_text}"));
    EXPECT_TRUE(wizard->memHeader->toPlainText().isEmpty());
}

// The requests the callers hand to the creators.
TEST_F(DataExportWizard, EachCallersRequestOpensTheWizardOnItsSource)
{
    QTreeWidget list;
    list.setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Type")});
    // The tree widget owns the items. Each of the three becomes one record in the wizard's source.
    for (int i = 0; i < 3; ++i)
        new QTreeWidgetItem(&list, {QStringLiteral("COL%1").arg(i), QStringLiteral("INTEGER")});

    struct TCase {
        const char* Caller;
        TDataToolRequest Request;
        QStringList Fields;
        const char* File;
    };
    // These requests name a control instead of a table: its column headings become the fields. The
    // request points to the local list, which outlives the wizards opened below.
    const auto listRequest = [&](TMetaDatabase* database, const QString& caption, const QString& file) {
        TDataToolRequest request;
        request.Control = &list;
        request.Database = database;
        request.Caption = caption;
        request.FileName = file;
        return request;
    };
    // The first request has no database at all, and the wizard must open all the same.
    const TCase cases[] = {
        {"sub-object list", listRequest(nullptr, "Columns", "ORDERS_Columns"), {"Name", "Type"}, "ORDERS_Columns"},
        {"query plan", listRequest(Database.get(), {}, "plan"), {"Name", "Type"}, "plan"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Caller);
        std::unique_ptr<TfmDataExport> wizard(qobject_cast<TfmDataExport*>(OpenDataExportWizard(c.Request)));
        ASSERT_NE(wizard, nullptr);
        EXPECT_TRUE(wizard->isVisible());
        EXPECT_TRUE(wizard->SourceIsMemoryCopy);
        EXPECT_EQ(Texts(wizard->lbSelected), c.Fields);
        ASSERT_NE(wizard->GetEngine()->DataSet, nullptr);
        EXPECT_EQ(wizard->GetEngine()->DataSet->RecordCount(), 3);
        // The extension is taken from the engine because the starting format can be one that an
        // earlier wizard stored, so a fixed extension would depend on the order of the tests.
        EXPECT_EQ(QFileInfo(wizard->edFileName->text()).fileName(),
                  QString::fromLatin1(c.File) + QLatin1Char('.') + wizard->GetEngine()->GetFileExtension());
        EXPECT_EQ(wizard->GetEngine()->FileName, wizard->edFileName->text());
        EXPECT_TRUE(wizard->windowTitle().startsWith(QStringLiteral("Export Data Wizard")));
    }

    // A request with nothing filled in opens no wizard and gives null instead of throwing.
    EXPECT_EQ(OpenQueryDataExport(TObjectRequest{}), nullptr);
}

} // namespace
} // namespace harlock
