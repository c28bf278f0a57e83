// The import wizard from its first page to a finished run on the server: a CSV, a
// fixed-width text, a DBF file, an HTML page and XLSX, ODS, ODT and DOCX files through their pages
// into scratch tables, read back on another attachment; a manual commit answered No.
#include "dataio/controls/Sorrel3TXTViewer.h"
#include "dataio/import/IBDataImportF.h"
#include "dataio/import/ImportProgressFm.h"
#include "importkit/readers/Sorrel3Access.h"
#include "shell/dialogs/TripleListFm.h"
#include "shell/dialogs/dnDialogs.h"
#include "tests/dataio/ImportFiles.h"
#include "tests/dataio/ImportLiveSupport.h"
#include "tests/dataio/ImportOfficeFiles.h"
#include "tests/dataio/ImportRangesBook.h"
#include "tests/dataio/ImportXMLFiles.h"
#include "sqleditor/EditFm.h"
#include "tests/support/Eventually.h"
#include "tests/support/SilentNetwork.h"
#include "tests/support/TcpProxy.h"
#include "shell/BaseDBDependF.h"
#include "widgets/treelist/TreeList.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace harlock {
namespace {

class ImportWizardFlowLive : public test::TImportLiveTest {
protected:
    void SetUp() override
    {
        test::TImportLiveTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(
            admin.exec("create table PEOPLE (ID integer not null primary key, NAME varchar(20))"));
        MessageFormShowHook = [this](QWidget* form) {
            if (auto* box = qobject_cast<TMessageForm*>(form)) {
                Questions << box->MessageLabel()->text();
                QTimer::singleShot(0, box, [box, this] { box->done(Answer); });
            }
        };
    }
    void TearDown() override
    {
        MessageFormShowHook = SavedHook;
        wizard.reset();
        test::TImportLiveTest::TearDown();
    }
    void Start(const QString& table, TImportType type, const QString& file)
    {
        wizard = std::make_unique<TfmIBDataImport>();
        wizard->AfterConstruction();
        wizard->Prepare(db.get(), table, {});
        wizard->ImportTypeChanged(type);
        wizard->edFileName->setText(file);
        wizard->Next();
        ASSERT_EQ(wizard->ActivePageIndex(), ImportOptionPage(type))
            << Questions.join('|').toStdString();
    }
    // From the mapping page to the finish page, the run and its end.
    void RunToEnd()
    {
        while (wizard->ActivePageIndex() < ipFinish) {
            const int before = wizard->ActivePageIndex();
            ASSERT_TRUE(wizard->CanGoNext()) << before;
            wizard->Next();
            ASSERT_GT(wizard->ActivePageIndex(), before);
        }
        wizard->Run();
        ASSERT_TRUE(test::Eventually([&] { return wizard->ThreadFinished; }, 60000));
        QCoreApplication::sendPostedEvents();
    }
    static void SetEdit(QLineEdit* edit, const QString& text)
    {
        edit->setText(text);
        emit edit->editingFinished();
    }
    QList<QStringList> People()
    {
        QList<QStringList> rows;
        EXPECT_TRUE(admin.query("select ID, trim(NAME) from PEOPLE order by ID", &rows));
        return rows;
    }
    static QList<QStringList> Expected(int count)
    {
        QList<QStringList> rows;
        for (int i = 1; i <= count; ++i)
            rows.append({QString::number(i), QStringLiteral("n%1").arg(i)});
        return rows;
    }

    std::unique_ptr<TfmIBDataImport> wizard;
    QStringList Questions;
    int Answer = mrOk;
    std::function<void(QWidget*)> SavedHook = MessageFormShowHook;
};

TEST_F(ImportWizardFlowLive, ACSVFileThroughAutoFillAndTheFormatsPage)
{
    ResetOrders({});
    Start(QStringLiteral("ORDERS"), itCSV, WriteOrdersCsv(12));
    wizard->CSVPage->edCSVSkip->setValue(1);
    wizard->CSVPage->buCSVAutoFill->click();
    wizard->Next();
    ASSERT_EQ(wizard->ActivePageIndex(), ipFormats);
    SetEdit(wizard->FormatsPage->edDecimalSeparator, QStringLiteral(","));
    SetEdit(wizard->FormatsPage->edThousandSeparator, QStringLiteral("."));
    SetEdit(wizard->FormatsPage->edDateSeparator, QStringLiteral("."));
    wizard->FormatsPage->edShortDateFormat->setText(QStringLiteral("dd.mm.yyyy"));
    RunToEnd();
    EXPECT_EQ(wizard->ImportProgressFrame->StatusText(),
              QStringLiteral("Import finished successfully!"));
    std::vector<QString> rows;
    for (int i = 1; i <= 12; ++i)
        rows.push_back(NewRowSql(i, QStringLiteral("new")));
    FillReference(rows);
    EXPECT_EQ(ReadOrders(), ReadReference());
}

TEST_F(ImportWizardFlowLive, AFixedWidthTextWithFieldsSetInTheViewer)
{
    QByteArray text;
    for (int i = 1; i <= 12; ++i)
        text += QStringLiteral("%1  n%2\r\n").arg(i, -4).arg(i, -3).toUtf8();
    Start(QStringLiteral("PEOPLE"), itTXT, WriteFile("people.txt", text));
    TSorrel3TXTViewer* viewer = wizard->TXTPage->TXTViewer;
    for (int p : {0, 4, 6, 9})
        viewer->AddSeparator(p);
    auto place = [&](int row, int from, int to) {
        wizard->TXTPage->tlTXTFields->SetFocusedNode(wizard->TXTPage->tlTXTFields->Items(row));
        viewer->SelectSpan(from, to);
        viewer->OnSelectionChanged();
    };
    place(0, 0, 4);
    place(1, 6, 9);
    RunToEnd();
    EXPECT_EQ(wizard->ImportProgressFrame->StatusText(),
              QStringLiteral("Import finished successfully!"));
    EXPECT_EQ(People(), Expected(12));
}

TEST_F(ImportWizardFlowLive, ADBFFileMappedByAutoFill)
{
    QList<QList<QByteArray>> rows;
    for (int i = 1; i <= 5; ++i)
        rows.append({QByteArray::number(i), "n" + QByteArray::number(i)});
    Start(QStringLiteral("PEOPLE"), itDBF,
          WriteFile("people.dbf", test::DbfFile({{"ID", 4}, {"NAME", 10}}, rows)));
    wizard->DBFPage->Lists->buAutoFill->click();
    RunToEnd();
    EXPECT_EQ(wizard->ImportProgressFrame->StatusText(),
              QStringLiteral("Import finished successfully!"));
    EXPECT_EQ(People(), Expected(5));
}

// A data packet, the nodes of an XML document and an Access table and query, each through
// its page in an import type of page 16 (0 single commands, 1 universal, 2 batch insert).
TEST_F(ImportWizardFlowLive, EachXMLAndAccessSourceThroughItsPage)
{
    sorrel::TMdbReaderRun::SetProgram(HARLOCK_MDBREAD_PATH);
    const QString packet = WriteFile("people.xml", test::PeoplePacket(5));
    const QString document = WriteFile("doc.xml", test::PeopleDocument(5));
    const QString access = WriteFile("people.mdb", test::PeopleAccess(5));
    const QString exported = WriteFile("exported.xml", test::PeopleAccessExport(5));
    WriteFile("people.xsd", test::PeopleAccessSchema());
    const struct {
        TImportType Type;
        QString File;
        bool Query;
        int ModeType;
    } cases[] = {
        {itXML, packet, false, 1},      {itXML, packet, false, 2},      {itXML, exported, false, 0},
        {itXMLDoc, document, false, 0}, {itXMLDoc, document, false, 1}, {itMDB, access, false, 1},
        {itMDB, access, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("type %1, mode %2").arg(int(c.Type)).arg(c.ModeType).toStdString());
        ASSERT_TRUE(admin.exec("delete from PEOPLE"));
        wizard = std::make_unique<TfmIBDataImport>();
        wizard->AfterConstruction();
        wizard->Prepare(db.get(), QStringLiteral("PEOPLE"), {});
        wizard->PasswordHook = [](const QString&, QString&) { return false; };
        wizard->ImportTypeChanged(c.Type);
        wizard->edFileName->setText(c.File);
        wizard->Next();
        if (c.Type == itMDB) {
            ASSERT_EQ(wizard->ActivePageIndex(), ipMDBSource) << Questions.join('|').toStdString();
            if (c.Query) {
                wizard->AccessSourcePage->rbMDBSQL->click();
                wizard->AccessSourcePage->frMDBSQL->SetText(QStringLiteral("SELECT ID, NAME FROM PEOPLE"));
            } else {
                for (int i = 0; i < wizard->AccessSourcePage->tlMDBTables->Count(); ++i)
                    if (wizard->AccessSourcePage->tlMDBTables->Items(i)->Texts(0) == QLatin1String("PEOPLE"))
                        wizard->AccessSourcePage->tlMDBTables->SetFocusedNode(wizard->AccessSourcePage->tlMDBTables->Items(i));
            }
            wizard->Next();
        }
        ASSERT_EQ(wizard->ActivePageIndex(), ImportOptionPage(c.Type))
            << Questions.join('|').toStdString();
        wizard->AdvancedPage->rgImportModeType->button(c.ModeType)->click();
        if (TfrTripleList* lists = wizard->MapLists(c.Type)) {
            lists->buAutoFill->click();
        } else {
            // The person nodes' attributes, below the titles' row.
            wizard->edXMLDocXPath->setText(QStringLiteral("//person"));
            wizard->buXMLDocFillGrid->click();
            wizard->XMLDocPage->Skip->setValue(1);
            wizard->XMLDocPage->buAutoFill->click();
        }
        RunToEnd();
        EXPECT_EQ(wizard->ImportProgressFrame->StatusText(),
                  QStringLiteral("Import finished successfully!"))
            << Questions.join('|').toStdString();
        EXPECT_EQ(People(), Expected(5));
    }
}

TEST_F(ImportWizardFlowLive, AWorkbookThroughItsRangesPage)
{
    const test::TRangesBook& book = test::RangesBook();
    ASSERT_TRUE(book.Error.isEmpty()) << book.Error.toStdString();
    ASSERT_TRUE(admin.exec("create table SHEETROWS (NAME varchar(20), QTY integer, SOLD date, "
                           "SOLDAT time, OK boolean, TOTAL integer, CITY varchar(10))"));
    Start(QStringLiteral("SHEETROWS"), itXLS, book.File);
    TImportFormats* formats = wizard->Engine()->Formats();
    formats->ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    formats->DateSeparator = QLatin1Char('-');
    formats->LongTimeFormat = QStringLiteral("hh:nn:ss");
    formats->ShortTimeFormat = QStringLiteral("hh:nn");
    // The first six columns of the first sheet below its header row, and a column of the
    // second sheet put in by the range dialog.
    wizard->XLSPage->buXLSAutoFillCols->click();
    wizard->XLSPage->edXLSSkipRows->setValue(1);
    wizard->XLSPage->tlXLSFields->SetFocusedNode(wizard->XLSPage->tlXLSFields->Items(6));
    wizard->XLSPage->buXLSClearRanges->click();
    wizard->XLSPage->EditRangeHook = [](sorrel::TMapRange& range, const QStringList&) {
        range.SheetName = QStringLiteral("Sheet2");
        range.StartRow = range.FinishRow = 0;
        range.Update();
        return true;
    };
    wizard->XLSPage->AddRange();
    RunToEnd();
    EXPECT_EQ(wizard->ImportProgressFrame->StatusText(),
              QStringLiteral("Import finished successfully!"))
        << Questions.join('|').toStdString();
    QList<QStringList> rows;
    ASSERT_TRUE(admin.query("select NAME, QTY, SOLD, SOLDAT, OK, TOTAL, CITY "
                            "from SHEETROWS order by NAME",
                            &rows));
    // Both sheets skip their first row: the second sheet gives one city; the cells past
    // its end are empty texts.
    const QList<QStringList> expected = {
        {"Ann", "3", "2024-02-05", "09:30:00.0000", "TRUE", "7", "Rome"},
        {"Bob", "5", "2024-03-10", "18:05:00.0000", "FALSE", "11", ""},
        {"Cid", "7", "2024-12-31", "00:45:00.0000", "TRUE", "15", ""},
    };
    QStringList got;
    for (const QStringList& row : rows)
        got << row.join(',');
    EXPECT_EQ(rows, expected) << got.join('|').toStdString();
}

// Each office source and the HTML page through its page in each import type: the header
// row skipped, the columns by Auto Fill; the rows read back equal the file's first sheet or table.
TEST_F(ImportWizardFlowLive, EachOfficeSourceAndAnHTMLPageThroughItsPage)
{
    const test::TOfficeFiles& files = test::OfficeFiles();
    ASSERT_TRUE(files.Error.isEmpty()) << files.Error.toStdString();
    ASSERT_TRUE(admin.exec("create table GOODS (ID integer, NAME varchar(20), QTY integer)"));
    const QString html = WriteFile("goods.htm", test::GoodsPage());
    // Each import type of page 16 (0 single commands, 1 universal, 2 batch insert) once.
    const struct {
        TImportType Type;
        QString File;
        int ModeType;
    } cases[] = {
        {itXlsx, files.Xlsx, 1}, {itODS, files.ODS, 2}, {itODT, files.ODT, 0},
        {itDocx, files.Docx, 2}, {itHTML, html, 0},     {itXlsx, files.Xlsx, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("type %1, mode %2").arg(int(c.Type)).arg(c.ModeType).toStdString());
        ASSERT_TRUE(admin.exec("delete from GOODS"));
        Start(QStringLiteral("GOODS"), c.Type, c.File);
        wizard->AdvancedPage->rgImportModeType->button(c.ModeType)->click();
        TImportTabsPage* page = wizard->TabsPage(c.Type);
        if (page->Skip)
            page->Skip->setValue(1);
        else
            page->SkipText->setText(QStringLiteral("1"));
        page->buAutoFill->click();
        RunToEnd();
        EXPECT_EQ(wizard->ImportProgressFrame->StatusText(),
                  QStringLiteral("Import finished successfully!"))
            << Questions.join('|').toStdString();
        QList<QStringList> rows;
        ASSERT_TRUE(admin.query("select ID, NAME, QTY from GOODS order by ID", &rows));
        const QList<QStringList> expected = {
            {"1", "\u0412\u043e\u0434\u0430", "10"}, {"2", "Milk", "20"}, {"3", "Tea", "30"}};
        EXPECT_EQ(rows, expected);
    }
}

// The second sheet of a workbook, chosen by its tab, is the one imported.
TEST_F(ImportWizardFlowLive, TheSheetOfTheActiveTabIsImported)
{
    const test::TOfficeFiles& files = test::OfficeFiles();
    ASSERT_TRUE(files.Error.isEmpty()) << files.Error.toStdString();
    ASSERT_TRUE(admin.exec("create table TOWNS (NAME varchar(20), N integer)"));
    for (TImportType type : {itXlsx, itODS, itODT, itDocx}) {
        SCOPED_TRACE(int(type));
        ASSERT_TRUE(admin.exec("delete from TOWNS"));
        Start(QStringLiteral("TOWNS"), type,
              type == itXlsx  ? files.Xlsx
              : type == itODS ? files.ODS
              : type == itODT ? files.ODT
                              : files.Docx);
        TImportTabsPage* page = wizard->TabsPage(type);
        page->Tabs->setCurrentIndex(1);
        page->buAutoFill->click();
        RunToEnd();
        EXPECT_EQ(wizard->ImportProgressFrame->StatusText(),
                  QStringLiteral("Import finished successfully!"))
            << Questions.join('|').toStdString();
        QList<QStringList> rows;
        ASSERT_TRUE(admin.query("select trim(NAME), N from TOWNS order by N", &rows));
        EXPECT_EQ(rows, (QList<QStringList>{{"Oslo", "1"}, {"Rome", "2"}}));
    }
}

TEST_F(ImportWizardFlowLive, AManualCommitAnsweredNoLeavesNothing)
{
    QByteArray csv;
    for (int i = 1; i <= 4; ++i)
        csv += QByteArray::number(i) + ";n" + QByteArray::number(i) + "\n";
    Start(QStringLiteral("PEOPLE"), itCSV, WriteFile("people.csv", csv));
    wizard->CSVPage->buCSVAutoFill->click();
    for (int i = 0; i < 4; ++i)
        wizard->Next();
    ASSERT_EQ(wizard->ActivePageIndex(), ipOptions);
    wizard->OptionsPage->rgCommit->button(ctCommitManually)->click();
    Answer = mrNo;
    RunToEnd();
    EXPECT_EQ(Questions, QStringList{"Commit transaction?"});
    EXPECT_TRUE(People().isEmpty());
}

// The wizard closed while its run waits for a server that does not answer (the commit the
// user agreed to, the network silent): the close ends within the cancel bound, the
// attachment dropped, and nothing of the run is stored.
TEST_F(ImportWizardFlowLive, TheWizardClosesWhileItsRunWaitsForASilentServer)
{
    test::TTcpProxy proxy;
    ASSERT_NE(proxy.Start(), 0);
    db->Disconnect();
    db->SetHost("127.0.0.1");
    db->SetPort(QByteArray::number(proxy.Port()));
    db->ClearModifications(false);
    ASSERT_TRUE(db->Connect());
    QByteArray csv;
    for (int i = 1; i <= 4; ++i)
        csv += QByteArray::number(i) + ";n" + QByteArray::number(i) + "\n";
    Start(QStringLiteral("PEOPLE"), itCSV, WriteFile("people.csv", csv));
    wizard->CSVPage->buCSVAutoFill->click();
    for (int i = 0; i < 4; ++i)
        wizard->Next();
    ASSERT_EQ(wizard->ActivePageIndex(), ipOptions);
    wizard->OptionsPage->rgCommit->button(ctCommitManually)->click();
    wizard->Next();
    ASSERT_EQ(wizard->ActivePageIndex(), ipFinish);
    // The commit question: the network goes silent, the commit is agreed to; the stop
    // question of the close is agreed to as well.
    MessageFormShowHook = [&](QWidget* form) {
        if (auto* box = qobject_cast<TMessageForm*>(form)) {
            Questions << box->MessageLabel()->text();
            if (Questions.size() == 1)
                proxy.SetForwarding(false);
            QTimer::singleShot(0, box, [box] { box->done(mrYes); });
        }
    };
    // A guard against a hang: the network comes back after a minute.
    std::atomic<bool> ended{false};
    std::thread rescue([&] {
        for (int i = 0; i < 1200 && !ended; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        proxy.SetForwarding(true);
    });
    QPointer<TfmIBDataImport> open = wizard.release();
    open->show();
    open->Run();
    ASSERT_TRUE(test::Eventually([&] { return !Questions.isEmpty(); }, 60000));
    QElapsedTimer closing;
    closing.start();
    open->close();
    const qint64 took = closing.elapsed();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ended = true;
    rescue.join();
    proxy.SetForwarding(true);
    EXPECT_EQ(Questions, (QStringList{"Commit transaction?", "Do you really want to stop processing?"}));
    EXPECT_TRUE(open.isNull());
    delete open.data();
    // The bound and a margin for a loaded machine; without the drop the wait never ends.
    EXPECT_LT(took, CancelBoundMs + 3000);
    EXPECT_TRUE(People().isEmpty());
    try {
        db->Disconnect();
    } catch (const std::exception&) {
    }
}

// Stop while the run still connects to a server that does not answer (its attach cannot be
// cancelled): the run ends at once, nothing is stored, and the attach left behind is
// detached once the network answers again.
TEST_F(ImportWizardFlowLive, StopWhileTheRunConnectsToASilentServerEndsAtOnce)
{
    test::TTcpProxy proxy;
    ASSERT_NE(proxy.Start(), 0);
    db->Disconnect();
    db->SetHost("127.0.0.1");
    db->SetPort(QByteArray::number(proxy.Port()));
    db->ClearModifications(false);
    ASSERT_TRUE(db->Connect());
    QByteArray csv;
    for (int i = 1; i <= 4; ++i)
        csv += QByteArray::number(i) + ";n" + QByteArray::number(i) + "\n";
    Start(QStringLiteral("PEOPLE"), itCSV, WriteFile("people.csv", csv));
    wizard->CSVPage->buCSVAutoFill->click();
    while (wizard->ActivePageIndex() < ipFinish) {
        const int before = wizard->ActivePageIndex();
        ASSERT_TRUE(wizard->CanGoNext()) << before;
        wizard->Next();
        ASSERT_GT(wizard->ActivePageIndex(), before);
    }
    const int opened = proxy.Accepted();
    proxy.SetForwarding(false);
    // A guard against a hang: the network comes back after a minute.
    std::atomic<bool> ended{false};
    std::thread rescue([&] {
        for (int i = 0; i < 1200 && !ended; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        proxy.SetForwarding(true);
    });
    wizard->Run();
    // The run's own attachment is under way.
    ASSERT_TRUE(test::Eventually([&] { return proxy.Accepted() > opened; }, 60000));
    Answer = mrYes;
    QElapsedTimer stopping;
    stopping.start();
    wizard->StopProcess();
    const bool finished = test::Eventually([&] { return wizard->ThreadFinished; }, 60000);
    const qint64 took = stopping.elapsed();
    ended = true;
    rescue.join();
    proxy.SetForwarding(true);
    ASSERT_TRUE(finished);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Questions, QStringList{"Do you really want to stop processing?"});
    // The bound and a margin for a loaded machine; without leaving the attach behind the
    // run waits for the network.
    EXPECT_LT(took, CancelBoundMs + 3000);
    EXPECT_TRUE(People().isEmpty());
    // The attach left behind ends once it is answered: only the wizard's own stays open.
    EXPECT_TRUE(test::Eventually(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return proxy.Open() == 1;
        },
        60000))
        << proxy.Open();
    try {
        db->Disconnect();
    } catch (const std::exception&) {
    }
}

// The Options page's choice for a failed row reaches the run: a value that does not
// convert on the third line stops the import there, what came before is stored, and the
// run ends with errors; the choice is shown again from the engine.
TEST_F(ImportWizardFlowLive, TheChoiceForAFailedRowActsOnTheRun)
{
    Start(QStringLiteral("PEOPLE"), itCSV, WriteFile("people.csv", "1;a\n2;b\nthree;c\n4;d\n"));
    wizard->CSVPage->buCSVAutoFill->click();
    for (int i = 0; i < 4; ++i)
        wizard->Next();
    ASSERT_EQ(wizard->ActivePageIndex(), ipOptions);
    EXPECT_TRUE(wizard->OptionsPage->rgOnError->button(TImportOptionsPage::ieaSkipRow)->isChecked());
    wizard->OptionsPage->rgOnError->button(TImportOptionsPage::ieaStop)->click();
    EXPECT_TRUE(wizard->Engine()->Options()->StopOnError);
    EXPECT_FALSE(wizard->Engine()->Options()->RollbackOnError);
    RunToEnd();
    EXPECT_EQ(wizard->ImportProgressFrame->StatusText(),
              QStringLiteral("Import finished with errors"));
    const QStringList errors = wizard->ImportProgressFrame->ErrorLines();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("Line 3: Column ID, value \"three\": ")))
        << errors[0].toStdString();
    EXPECT_EQ(People(), (QList<QStringList>{{"1", "a"}, {"2", "b"}}));
    wizard->Engine()->Options()->StopOnError = false;
    wizard->Engine()->Options()->RollbackOnError = true;
    wizard->EngineToControls();
    EXPECT_TRUE(wizard->OptionsPage->rgOnError->button(TImportOptionsPage::ieaRollback)->isChecked());
}

// The dataset that gave the field list is a QObject of the wizard's thread: a worker ends its
// transaction, the dataset and its fields go on the wizard's thread.
class TDestinationWatchedImport : public TfmIBDataImport {
public:
    TDataSet* CreateDestinationDataSet(const QString& sql) override
    {
        TDataSet* dataSet = TfmIBDataImport::CreateDestinationDataSet(sql);
        if (dataSet) {
            ++Created;
            QObject::connect(
                dataSet, &QObject::destroyed, dataSet,
                [this] { DestroyedOn.push_back(QThread::currentThread()); }, Qt::DirectConnection);
        }
        return dataSet;
    }
    int Created = 0;
    std::vector<QThread*> DestroyedOn;
};

TEST_F(ImportWizardFlowLive, AnOpenWizardLeavesItsTableFreeForOtherAttachments)
{
    auto watched = std::make_unique<TDestinationWatchedImport>();
    TDestinationWatchedImport* view = watched.get();
    wizard = std::move(watched);
    wizard->AfterConstruction();
    wizard->Prepare(db.get(), QStringLiteral("PEOPLE"), {});
    EXPECT_EQ(wizard->Engine()->DestinationFields, (QStringList{"ID", "NAME"}));
    ASSERT_EQ(view->Created, 1);
    EXPECT_EQ(view->DestroyedOn, (std::vector<QThread*>{wizard->thread()}));
    // Only the field list was read: nothing of the wizard's holds the table in use.
    EXPECT_TRUE(admin.exec("drop table PEOPLE")) << admin.error().toStdString();
}

// Counts the waiting windows and frames of server work that show.
class TWaitingShown : public QObject {
public:
    TWaitingShown() { qApp->installEventFilter(this); }
    ~TWaitingShown() override { qApp->removeEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show &&
            (watched->objectName() == QLatin1String("ServerWorkWaiting") ||
             watched->objectName() == QLatin1String("frmServerWorkWaiting")))
            ++Count;
        return false;
    }
};

// Opening and closing the destination shows no waiting window while it ends within the
// wait's delay (a long one here, so a loaded machine answers within it too); on a silent
// server the window shows and its Cancel ends the preparation within the cancel bound.
TEST_F(ImportWizardFlowLive, ThePreparationWaitsBehindTheWaitingFrameOnlyWhenSlow)
{
    {
        TWaitingShown shown;
        wizard = std::make_unique<TfmIBDataImport>();
        wizard->AfterConstruction();
        wizard->PrepareWaitDelayMs = 60000;
        wizard->Prepare(db.get(), QStringLiteral("PEOPLE"), {});
        EXPECT_EQ(wizard->Engine()->DestinationFields, (QStringList{"ID", "NAME"}));
        EXPECT_EQ(shown.Count, 0);
    }
    test::TTcpProxy proxy;
    ASSERT_NE(proxy.Start(), 0);
    ASSERT_TRUE(test::ConnectThrough(*db, proxy));
    TWaitingShown shown;
    wizard = std::make_unique<TfmIBDataImport>();
    wizard->AfterConstruction();
    const qint64 afterCancel = test::RunSilentAndCancel(proxy, {}, [&] {
        EXPECT_THROW(wizard->Prepare(db.get(), QStringLiteral("PEOPLE"), {}),
                     EImportPrepareCancelled);
    });
    EXPECT_GE(shown.Count, 1);
    ASSERT_GE(afterCancel, 0) << "no waiting frame offered Cancel";
    EXPECT_LT(afterCancel, CancelBoundMs + 3000);
    try {
        db->Disconnect();
    } catch (const std::exception&) {
    }
}

// A caption row read as data: the log line of every refused value says in words why,
// whatever the column's kind and the way the rows are written.
TEST_F(ImportWizardFlowLive, ARefusedValueIsLoggedWithItsReason)
{
    ASSERT_TRUE(admin.exec("create table KINDS (I integer, S smallint, B bigint, N numeric(9,2), "
                           "N2 numeric(18,4), D double precision, DT date, TS timestamp, TM time, "
                           "BO boolean)"));
    const struct {
        const char* Column;
        QStringList Words; // one of them names the kind
    } kinds[] = {
        {"I", {"integer"}},
        {"S", {"integer"}},
        {"B", {"integer"}},
        {"N", {"float", "floating point"}},
        {"N2", {"float", "floating point"}},
        {"D", {"float", "floating point"}},
        {"DT", {"date"}},
        {"TS", {"timestamp", "date"}},
        {"TM", {"time", "date"}},
        {"BO", {"boolean"}},
    };
    const int n = int(std::size(kinds));
    // Line k holds the caption "ID" in column k and nothing else.
    QByteArray csv;
    for (int k = 0; k < n; ++k) {
        QByteArrayList cells;
        for (int j = 0; j < n; ++j)
            cells << (j == k ? "ID" : "");
        csv += cells.join(';') + "\n";
    }
    const QString file = WriteFile("kinds.csv", csv);
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        Start(QStringLiteral("KINDS"), itCSV, file);
        wizard->AdvancedPage->rgImportModeType->button(mode)->click();
        wizard->CSVPage->buCSVAutoFill->click();
        RunToEnd();
        const QStringList errors = wizard->ImportProgressFrame->ErrorLines();
        ASSERT_EQ(errors.size(), n) << errors.join(u'|').toStdString();
        for (int k = 0; k < n; ++k) {
            const QString head = QStringLiteral("Line %1: Column %2, value \"ID\": ")
                                     .arg(k + 1)
                                     .arg(kinds[k].Column);
            const qsizetype at = errors[k].indexOf(head);
            ASSERT_GE(at, 0) << errors[k].toStdString();
            const QString reason = errors[k].mid(at + head.size());
            EXPECT_TRUE(std::any_of(kinds[k].Words.begin(), kinds[k].Words.end(),
                                    [&](const QString& w) { return reason.contains(w); }))
                << errors[k].toStdString();
        }
    }
    EXPECT_EQ(Scalar("select count(*) from KINDS"), QStringLiteral("0"));
}

} // namespace
} // namespace harlock
