// The import wizard's pages over a memory destination: the pages of every type and the
// moves between them, the first page, the mapping of the text, CSV and DBF sources with
// templates, and the format pages.
#include "dataio/controls/Sorrel3TXTViewer.h"
#include "dataio/import/IBDataImportF.h"
#include "importkit/readers/Sorrel3Access.h"
#include "platform/db/MemData.h"
#include "shell/controls/dnDualList.h"
#include "shell/dialogs/TripleListFm.h"
#include "shell/dialogs/dnDialogs.h"
#include "tests/dataio/ImportFiles.h"
#include "tests/dataio/ImportRangesBook.h"
#include "widgets/treelist/TreeList.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace harlock {
namespace {

// The wizard works here on a memory data set, so no server is needed. Tests drive the pages'
// controls as a user would and then read the engine, or the map that BuildMap makes from the page.
// Message boxes are closed with OK and their texts kept in Messages, where a test can also check
// that none came.
class ImportWizardPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        for (const char* name : {"A", "B", "C", "D", "E"})
            ds.AddField(QLatin1String(name), ftString, 20);
        // A field that is not visible must not be offered for mapping: the CSV page lists five
        // fields, A to E, and not six.
        ds.AddField(QStringLiteral("HIDDEN"), ftString, 20)->SetVisible(false);
        ds.Open();
        MessageFormShowHook = [this](QWidget* form) {
            if (auto* box = qobject_cast<TMessageForm*>(form)) {
                Messages << box->MessageLabel()->text();
                // The box is closed from the event loop and not from inside the hook. With the box
                // as context, the call is dropped if the box is destroyed first.
                QTimer::singleShot(0, box, [box] { box->done(mrOk); });
            }
        };
        wizard = NewWizard();
    }
    // The hook captures this fixture, so leaving it in place would let a later message box call
    // into a destroyed object.
    void TearDown() override { MessageFormShowHook = SavedHook; }

    // An empty table name stands for a query as the destination, which limits the import modes;
    // see AQueryDestinationImportsInUniversalMode.
    std::unique_ptr<TfmIBDataImport> NewWizard(const QString& table = QStringLiteral("T"))
    {
        auto w = std::make_unique<TfmIBDataImport>();
        w->AfterConstruction();
        w->UseDestination(&ds, false, table);
        return w;
    }
    QString WriteFile(const char* name, const QByteArray& bytes)
    {
        const QString path = Dir.filePath(QLatin1String(name));
        // The file is closed, and so flushed, when f goes out of scope on return. The caller can
        // read the whole content at once.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    // The first page set to the type and file, then Next.
    void Open(TfmIBDataImport& w, TImportType type, const QString& file)
    {
        // The type goes first because changing it rewrites the extension of a file name already
        // entered. Set the other way round, the test's file name could be altered before Next
        // reads it.
        w.ImportTypeChanged(type);
        w.edFileName->setText(file);
        w.Next();
    }
    // The map is built from the page's controls into a separate list, so it can be compared while
    // the engine's own Map is empty. A line reads field, equals sign, source part, such as A=1 for
    // CSV or A=0;2 for text.
    static QStringList Map(const TfmCustomImport& w, TImportType type)
    {
        QStringList map;
        w.BuildMap(type, map);
        return map;
    }

    QTemporaryDir Dir;
    TdxMemData ds;
    // Declared after ds, whose address the wizard was given, so that it is destroyed before the
    // data set.
    std::unique_ptr<TfmIBDataImport> wizard;
    QStringList Messages;
    // The initializer runs when the fixture is constructed, before SetUp installs its own hook, so
    // it holds the hook that was there before.
    std::function<void(QWidget*)> SavedHook = MessageFormShowHook;
};

TEST_F(ImportWizardPages, EveryTypeShowsItsPagesAndBackFromFormatsReturnsToThem)
{
    // These pages follow the type's own pages for all types, in this order.
    const QList<int> tail = {ipFormats, ipDataFormats, ipImportAdvanced, ipOptions, ipFinish};
    const struct {
        TImportType Type;
        QList<int> Middle;
    } cases[] = {
        {itXLS, {ipXLSOptions}},   {itMDB, {ipMDBSource, ipMDBOptions}},
        {itDBF, {ipDBFOptions}},   {itXML, {ipXMLOptions}},
        {itTXT, {ipTXTOptions}},   {itCSV, {ipCSVOptions}},
        {itHTML, {ipHTMLOptions}}, {itXMLDoc, {ipXMLDocOptions}},
        {itXlsx, {ipXlsxOptions}}, {itDocx, {ipDocxOptions}},
        {itODS, {ipODSOptions}},   {itODT, {ipODTOptions}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Type));
        wizard->ShowOptionPages(c.Type);
        // For itMDB the list is ipBegin, ipMDBSource, ipMDBOptions and then the tail; the other
        // types have one page in the middle.
        EXPECT_EQ(wizard->VisiblePages(), QList<int>{ipBegin} + c.Middle + tail);
        wizard->SetActivePage(ipFormats);
        // Back from the formats goes to the last of the type's pages, so for itMDB to ipMDBOptions
        // and not to ipMDBSource.
        EXPECT_EQ(wizard->GetPrevPageIndex(), c.Middle.last());
    }
    // Every type has its reader; Access files need the reader program.
    for (int i = 0; i < kImportTypeCount; ++i)
        EXPECT_EQ(wizard->rgImportType->button(i)->isEnabled(),
                  i != itMDB || QFileInfo(sorrel::TMdbReaderRun::Program()).isExecutable())
            << i;
}

TEST_F(ImportWizardPages, NextIsEnabledByThePagesRule)
{
    const QString csv = WriteFile("a.csv", "1;2;3\n4;5;6\n");
    wizard->ImportTypeChanged(itCSV);
    wizard->UpdateButtons();
    // Loading a template is offered on the first page and saving is not; on the finish page it is
    // the other way round.
    EXPECT_TRUE(wizard->aLoadTemplate->isEnabled());
    EXPECT_FALSE(wizard->aSaveTemplate->isEnabled());
    EXPECT_FALSE(wizard->CanGoNext()) << "no file name";
    wizard->edFileName->setText(csv);
    EXPECT_TRUE(wizard->CanGoNext());
    wizard->Next();
    ASSERT_EQ(wizard->ActivePageIndex(), ipCSVOptions);
    EXPECT_FALSE(wizard->CanGoNext()) << "no field mapped";
    // Setting the column maps the focused field to column 2. One mapped field is enough to open
    // the way on, though the file has three columns and the destination more fields.
    wizard->CSVPage->edCSVCol->setValue(2);
    EXPECT_TRUE(wizard->CanGoNext());
    // These pages ask for nothing with the settings of a new wizard, so one Next moves one page
    // and the button stays enabled throughout.
    for (int page : {ipFormats, ipDataFormats, ipImportAdvanced, ipOptions}) {
        wizard->Next();
        EXPECT_EQ(wizard->ActivePageIndex(), page);
        EXPECT_TRUE(wizard->CanGoNext()) << page;
    }
    wizard->Next();
    EXPECT_EQ(wizard->ActivePageIndex(), ipFinish);
    EXPECT_FALSE(wizard->CanGoNext());
    wizard->UpdateButtons();
    EXPECT_FALSE(wizard->aLoadTemplate->isEnabled());
    EXPECT_TRUE(wizard->aSaveTemplate->isEnabled());
    wizard->Back();
    EXPECT_EQ(wizard->ActivePageIndex(), ipOptions);
}

TEST_F(ImportWizardPages, KeyColumnsAreAskedForByEveryModeButInsertAll)
{
    // The single record has two values, so AutoFill maps A and B and leaves the other fields
    // without a column. That is why two key candidates are expected below.
    Open(*wizard, itCSV, WriteFile("a.csv", "1;2\n"));
    wizard->CSVPage->AutoFill();
    // Three moves lead from the CSV page over the formats and data formats to the advanced page.
    for (int i = 0; i < 3; ++i)
        wizard->Next();
    ASSERT_EQ(wizard->ActivePageIndex(), ipImportAdvanced);
    // Only the mapped fields are offered.
    EXPECT_EQ(wizard->AdvancedPage->dlKeyColumns->AvailableList()->Count(), 2);
    wizard->AdvancedPage->rgImportMode->button(qimUpdate)->click();
    // Update mode without a key column: the move is refused with a message, and the page stays.
    wizard->Next();
    EXPECT_EQ(wizard->ActivePageIndex(), ipImportAdvanced);
    EXPECT_EQ(Messages, QStringList{"Please, don't forget to define key columns"});
    TcxTreeList* available = wizard->AdvancedPage->dlKeyColumns->AvailableList();
    // AddItems(false) takes the selected rows, so a selection left from before would add more keys
    // than intended. Row 1 of the offered A and B is B.
    available->ClearSelection();
    available->SetFocusedNode(available->Items(1));
    available->Items(1)->SetSelected(true);
    wizard->AdvancedPage->dlKeyColumns->AddItems(false);
    EXPECT_EQ(wizard->Engine()->Options()->KeyColumns, QStringList{"B"});
    wizard->Next();
    EXPECT_EQ(wizard->ActivePageIndex(), ipOptions);
    wizard->Back();
    wizard->AdvancedPage->dlKeyColumns->RemoveItems(true);
    EXPECT_TRUE(wizard->Engine()->Options()->KeyColumns.isEmpty());
    wizard->AdvancedPage->rgImportMode->button(qimInsertAll)->click();
    wizard->Next();
    EXPECT_EQ(wizard->ActivePageIndex(), ipOptions);
    // Still the one message from the first try: neither the update with a key nor insert all
    // without one raised another.
    EXPECT_EQ(Messages.size(), 1);
}

TEST_F(ImportWizardPages, TheFirstPageSetsTypeFileDelimiterAndQuote)
{
    wizard->ImportTypeChanged(itTXT);
    wizard->edFileName->setText(QStringLiteral("/data/x.xls"));
    // A map entry is planted so that the type change can be seen to drop it. The entry was made
    // for the old type, whose map has another form.
    wizard->Engine()->Map = QStringList{"A=1"};
    wizard->ImportTypeChanged(itCSV);
    EXPECT_EQ(wizard->Engine()->FileName, QStringLiteral("/data/x.csv"));
    EXPECT_EQ(wizard->edFileName->text(), QStringLiteral("/data/x.csv"));
    EXPECT_TRUE(wizard->Engine()->Map.isEmpty());
    EXPECT_TRUE(wizard->cbDelimiter->isEnabled());
    wizard->ImportTypeChanged(itTXT);
    EXPECT_FALSE(wizard->cbDelimiter->isEnabled());
    wizard->ImportTypeChanged(itCSV);

    // The cases build on each other, since a text that names no single character leaves the
    // delimiter as it was: "ab" and the empty text both keep the "|" of the case before. "#44" is
    // a character by its code, here the comma.
    const struct {
        const char* Typed;
        QChar Delimiter;
    } delimiters[] = {{"TAB", QChar(9)},         {"space", QLatin1Char(' ')},
                      {"#44", QLatin1Char(',')}, {"|", QLatin1Char('|')},
                      {"ab", QLatin1Char('|')},  {"", QLatin1Char('|')}};
    for (const auto& d : delimiters) {
        wizard->cbDelimiter->setCurrentText(QLatin1String(d.Typed));
        // Setting the text from code does not emit editingFinished, which Qt sends on Enter or on
        // leaving the field. The test emits it so that the page takes the text over.
        emit wizard->cbDelimiter->lineEdit()->editingFinished();
        EXPECT_EQ(wizard->Engine()->Delimiter, d.Delimiter) << d.Typed;
    }
    wizard->cbQuote->setCurrentText(QStringLiteral("#39"));
    emit wizard->cbQuote->lineEdit()->editingFinished();
    EXPECT_EQ(wizard->Engine()->Quote, QLatin1Char('\''));

    // A template loaded on the first page keeps its file's extension.
    TImportEngine stored;
    stored.SetImportType(itTXT);
    // The type is text but the file ends in .csv. A type change by hand would adapt the extension,
    // while a loaded template must leave the name alone.
    stored.FileName = QStringLiteral("/data/y.csv");
    stored.Delimiter = QChar(9);
    stored.Quote = QLatin1Char('\'');
    const QString file = Dir.filePath(QStringLiteral("t.imt"));
    stored.SetIniFileName(file);
    // The wizard's own templates use this section too, as the Python test at the end shows.
    stored.SetIniSection("Import");
    ASSERT_TRUE(stored.SaveToIni());
    wizard->LoadTemplate(file);
    EXPECT_EQ(wizard->rgImportType->checkedId(), int(itTXT));
    EXPECT_EQ(wizard->edFileName->text(), QStringLiteral("/data/y.csv"));
    // The way back from engine to control: character 9 is shown by its name, while the quote typed
    // above as #39 is shown as the character itself.
    EXPECT_EQ(wizard->cbDelimiter->currentText(), QStringLiteral("TAB"));
    EXPECT_EQ(wizard->cbQuote->currentText(), QStringLiteral("'"));
}

// "Error values as NULL" of the XLS, XLSX and ODS pages is one setting of the engine: each
// box sets it and shows it on the others, and a template's value shows on all three.
TEST_F(ImportWizardPages, ErrorValuesAsNullIsOneSettingOfThreePages)
{
    QCheckBox* boxes[] = {wizard->XLSPage->chXLSErrorsAsNull, wizard->chXlsxErrorsAsNull,
                          wizard->chODSErrorsAsNull};
    for (QCheckBox* box : boxes)
        ASSERT_NE(box, nullptr);
    // Each box is switched on and then off again. It ends unchecked like the others, so the next
    // box's first step is a real change; setChecked with the state a box already has emits
    // nothing.
    for (QCheckBox* clicked : boxes) {
        for (const bool on : {true, false}) {
            clicked->setChecked(on);
            EXPECT_EQ(wizard->Engine()->ErrorValuesAsNull, on)
                << clicked->objectName().toStdString();
            for (QCheckBox* box : boxes)
                EXPECT_EQ(box->isChecked(), on) << box->objectName().toStdString();
        }
    }
    TImportEngine stored;
    // The template is of one type, yet the boxes of all three pages must show its value.
    stored.SetImportType(itXlsx);
    stored.ErrorValuesAsNull = true;
    const QString file = Dir.filePath(QStringLiteral("errors.imt"));
    stored.SetIniFileName(file);
    stored.SetIniSection("Import");
    ASSERT_TRUE(stored.SaveToIni());
    wizard->LoadTemplate(file);
    EXPECT_TRUE(wizard->Engine()->ErrorValuesAsNull);
    for (QCheckBox* box : boxes)
        EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
}

TEST_F(ImportWizardPages, AQueryDestinationImportsInUniversalMode)
{
    EXPECT_TRUE(wizard->AdvancedPage->gbImportModeType->isEnabled());
    // With an empty table name the choice of the import mode type is disabled; the wizard over
    // table T has it enabled.
    auto query = NewWizard(QString());
    EXPECT_FALSE(query->AdvancedPage->gbImportModeType->isEnabled());
}

TEST_F(ImportWizardPages, OnlyAnExistingAccessFileAsksForItsPassword)
{
    QStringList asked;
    // Stands in for the password prompt. The caption is the file's name without its folder, the
    // password goes back through the reference, and true accepts it.
    wizard->PasswordHook = [&](const QString& caption, QString& password) {
        asked << caption;
        password = QStringLiteral("secret");
        return true;
    };
    wizard->ImportTypeChanged(itMDB);
    wizard->edFileName->setText(Dir.filePath(QStringLiteral("missing.mdb")));
    wizard->Next();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(wizard->Engine()->AccessPassword.isEmpty());
    wizard->Back();
    // The content is no Access database. That the file exists is enough for the question to be
    // asked.
    wizard->edFileName->setText(WriteFile("db.mdb", "x"));
    wizard->Next();
    EXPECT_EQ(asked, QStringList{"db.mdb"});
    EXPECT_EQ(wizard->Engine()->AccessPassword, QStringLiteral("secret"));
}

TEST_F(ImportWizardPages, AMissingOrUnreadableFileKeepsTheFirstPage)
{
    // The three failures arise at different points: the CSV file is not there at all, while the
    // DBF and XLS files exist and are rejected by their readers.
    const struct {
        TImportType Type;
        QString File;
        QString Message;
    } cases[] = {
        {itCSV, Dir.filePath(QStringLiteral("none.csv")),
         "File " + Dir.filePath(QStringLiteral("none.csv")) + " does not exist"},
        // The reader's own words.
        {itDBF, WriteFile("bad.dbf", "not a table"), "Table file is invalid!"},
        {itXLS, WriteFile("bad.xls", QByteArray(4096, 'x')), "Error reading Excel records. File invalid"},
    };
    for (const auto& c : cases) {
        // The wizard is shared by the cases, so the messages of the case before are dropped to
        // leave exactly one to compare.
        Messages.clear();
        Open(*wizard, c.Type, c.File);
        EXPECT_EQ(wizard->ActivePageIndex(), ipBegin);
        EXPECT_EQ(Messages, QStringList{c.Message});
        // The flag stays set after a failed read, so the next forward move reads the source again
        // instead of taking it as loaded.
        EXPECT_TRUE(wizard->SourceChanged);
    }
    EXPECT_EQ(wizard->XLSPage->pcXLSFile->count(), 0) << "no sheet of an unreadable workbook";
}

TEST_F(ImportWizardPages, CancelWhileReadingKeepsTheFirstPageAndReadsAgain)
{
    int runs = 0;
    // Replaces the way the wizard runs a long read: work does the reading, cancel asks it to stop,
    // and the result tells whether the move may go on.
    wizard->LoadingRunner = [&](const std::function<void()>& work,
                                const std::function<void()>& cancel) {
        ++runs;
        if (runs == 1) {
            // Cancel as the reader starts: it stops at once, the move is cancelled.
            cancel();
            // The cancel request is already made when the work starts, so the reader has to notice
            // it by itself. Returning false then keeps the wizard on its page.
            work();
            return false;
        }
        work();
        return true;
    };
    Open(*wizard, itCSV, WriteFile("a.csv", "1;2;3\n4;5;6\n"));
    EXPECT_EQ(wizard->ActivePageIndex(), ipBegin);
    EXPECT_TRUE(wizard->SourceChanged);
    EXPECT_TRUE(Messages.isEmpty()) << "Cancel shows no error";
    wizard->Next();
    // The second Next had to read the file once more, because the cancelled read left
    // SourceChanged set. Had the flag been cleared, the page would have opened without data.
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(wizard->ActivePageIndex(), ipCSVOptions);
    EXPECT_FALSE(wizard->SourceChanged);
    // One row of captions and the two records of the file.
    EXPECT_EQ(wizard->CSVPage->CSVModel->rowCount(), 3);
}

// Each mapping page: filled, its map saved in a template, the template loaded into a new
// wizard whose forward move puts the map back on the page.
TEST_F(ImportWizardPages, EveryMappingPageSurvivesATemplate)
{
    // Fill cuts the lines at columns that are blank in both. A gets position 0 and width 2; B
    // starts at 2 and takes the two leading blanks with it, so its width is 4. No blank column
    // follows the last part, so C gets nothing.
    const QString txt = WriteFile("a.txt", "ab  cd  ef\ngh  ij  kl\n");
    const QString csv = WriteFile("a.csv", "1;2;3\n4;5;6\n");
    const QString dbf =
        WriteFile("a.dbf", test::DbfFile({{"X", 4}, {"Y", 4}, {"Z", 4}}, {{"1", "2", "3"}}));
    const struct {
        TImportType Type;
        QString File;
        // Sets up the page as a user would, once the file is open and its mapping page shown.
        std::function<void(TfmIBDataImport&)> Fill;
        QStringList Expected;
        // What the page shows after the template, when it is not Expected.
        QStringList Reloaded = {};
    } cases[] = {
        {itXLS,
         test::RangesBook().File,
         [](TfmIBDataImport& w) {
             // The skipped rows are set so that the check at the end of the loop can see them come
             // back from the template. The other types must show 0 there.
             w.XLSPage->edXLSSkipRows->setValue(1);
             w.XLSPage->AutoFillCols();
             // AutoFillCols gives all five fields a column. Row 1 is B, and ClearRanges empties
             // the focused field alone, which is why B is absent from the expected map.
             w.XLSPage->tlXLSFields->SetFocusedNode(w.XLSPage->tlXLSFields->Items(1));
             w.XLSPage->ClearRanges();
         },
         {"A=[Sheet1]A-COLFINISH;", "C=[Sheet1]C-COLFINISH;", "D=[Sheet1]D-COLFINISH;",
          "E=[Sheet1]E-COLFINISH;"},
         // The range parser writes sheet names in capitals.
         {"A=[SHEET1]A-COLFINISH;", "C=[SHEET1]C-COLFINISH;", "D=[SHEET1]D-COLFINISH;",
          "E=[SHEET1]E-COLFINISH;"}},
        {itTXT, txt, [](TfmIBDataImport& w) { w.TXTPage->Fill(); }, {"A=0;2", "B=2;4"}},
        {itCSV, csv, [](TfmIBDataImport& w) { w.CSVPage->AutoFill(); }, {"A=1", "B=2", "C=3"}},
        {itDBF,
         dbf,
         [](TfmIBDataImport& w) {
             // The field name is matched without regard to case: "c" finds field C, and the map
             // carries the field's own spelling. Pairs keep the order in which they were added, so
             // C comes before A.
             w.DBFPage->Lists->AddPairByName(QStringLiteral("c"), QStringLiteral("X"));
             w.DBFPage->Lists->AddPairByName(QStringLiteral("A"), QStringLiteral("Z"));
         },
         {"C=X", "A=Z"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Type));
        auto first = NewWizard();
        Open(*first, c.Type, c.File);
        // Fill works on the controls of the type's own page, which hold the source only once the
        // move has succeeded.
        ASSERT_EQ(first->ActivePageIndex(), ImportOptionPage(c.Type));
        c.Fill(*first);
        EXPECT_EQ(Map(*first, c.Type), c.Expected);
        const QString file = Dir.filePath(QStringLiteral("map.imt"));
        ASSERT_TRUE(first->StoreTemplate(file));

        // A new wizard shares nothing with the first but the data set, so what it shows must come
        // from the template file.
        auto second = NewWizard();
        second->LoadTemplate(file);
        EXPECT_EQ(second->Engine()->ImportType(), c.Type);
        EXPECT_EQ(second->edFileName->text(), c.File);
        // Loading puts the map into the engine; this move reads the source and hands the map to
        // the page.
        second->Next();
        ASSERT_EQ(second->ActivePageIndex(), ImportOptionPage(c.Type));
        EXPECT_EQ(Map(*second, c.Type), c.Reloaded.isEmpty() ? c.Expected : c.Reloaded);
        // The page has taken the map over, and the engine keeps no second copy that could differ
        // from later edits.
        EXPECT_TRUE(second->Engine()->Map.isEmpty());
        EXPECT_EQ(second->XLSPage->edXLSSkipRows->value(), c.Type == itXLS ? 1 : 0);
    }
}

TEST_F(ImportWizardPages, AutoFillGivesTheFieldsTheColumnsThereAre)
{
    Open(*wizard, itCSV, WriteFile("a.csv", "1;2;3\n4;5;6\n"));
    wizard->CSVPage->AutoFill();
    EXPECT_EQ(Map(*wizard, itCSV), (QStringList{"A=1", "B=2", "C=3"}));
    QList<int> columns;
    for (int i = 0; i < wizard->CSVPage->tlCSVFields->Count(); ++i)
        columns << wizard->CSVPage->tlCSVFields->Items(i)->data(0, TfmCustomImport::ColumnRole).toInt();
    // Column numbers count from 1, and 0 means no column. The file has three columns, so D and E
    // stay at 0 and are left out of the map.
    EXPECT_EQ(columns, (QList<int>{1, 2, 3, 0, 0}));
    EXPECT_EQ(wizard->CSVPage->edCSVCol->value(), 1);
    // A click in the preview gives the focused field that column.
    wizard->CSVPage->tlCSVFields->SetFocusedNode(wizard->CSVPage->tlCSVFields->Items(4));
    // Model indexes count from 0, so index 1 is the file's column 2. Row 4 of the field list is E,
    // which gets this column although AutoFill gave it to B as well.
    wizard->CSVPage->grCSV->setCurrentIndex(wizard->CSVPage->CSVModel->index(1, 1));
    EXPECT_EQ(wizard->CSVPage->edCSVCol->value(), 2);
    EXPECT_EQ(Map(*wizard, itCSV).last(), QStringLiteral("E=2"));
    wizard->CSVPage->ClearAll();
    EXPECT_TRUE(Map(*wizard, itCSV).isEmpty());
}

TEST_F(ImportWizardPages, TheCSVPreviewJoinsAQuotedRecordOverLines)
{
    Open(*wizard, itCSV, WriteFile("q.csv", "1;\"two\nlines\";3\n4;5;6\n"));
    const auto& rows = wizard->CSVPage->CSVModel->Rows();
    // The file has three lines, but the first two are one record because the line end lies inside
    // quotes. With the captions that makes three rows.
    ASSERT_EQ(rows.size(), 3);
    // The captions are made up by the preview and do not come from the file.
    EXPECT_EQ(rows[0], (QStringList{"Column_1", "Column_2", "Column_3"}));
    EXPECT_EQ(rows[1], (QStringList{"1", "two\nlines", "3"}));
    EXPECT_EQ(rows[2], (QStringList{"4", "5", "6"}));
}

// The wizard's CSV preview and the CSV reader split a text by one record rule: for every
// case both give the same records, and those are the ones the case names.
TEST_F(ImportWizardPages, ThePreviewAndTheReaderSplitRecordsAlike)
{
    const QChar dq = QLatin1Char('"');
    struct Case {
        const char* name;
        QByteArray text;
        QChar quote;
        // The records as the text divides them, without padding to a common width.
        QList<QStringList> records;
    };
    // A quote opens a quoted field only as the field's first character; elsewhere it is plain
    // text. Inside a quoted field commas and line ends belong to the value, with CR LF kept as it
    // is, and a doubled quote stands for one. Outside, CR LF, LF and CR each end a record.
    const std::vector<Case> cases = {
        {"a quote inside a plain field is text",
         "1,5\" disk,x\n2,3,4\n",
         dq,
         {{"1", "5\" disk", "x"}, {"2", "3", "4"}}},
        {"an odd count of quotes joins no lines",
         "a\"b,c\"d\ne,f\n",
         dq,
         {{"a\"b", "c\"d"}, {"e", "f"}}},
        {"a quoted field over lines keeps LF",
         "1,\"a\nb\",2\n3,4,5\n",
         dq,
         {{"1", "a\nb", "2"}, {"3", "4", "5"}}},
        {"a quoted field over lines keeps CR LF", "1,\"a\r\nb\",2\r\n", dq, {{"1", "a\r\nb", "2"}}},
        {"doubled quotes over lines",
         "\"say \"\"hi\"\"\nnow\",x\n",
         dq,
         {{"say \"hi\"\nnow", "x"}}},
        {"text after the closing quote is dropped", "\"a\"b,c\n", dq, {{"a", "c"}}},
        {"a quote that never closes takes the rest", "1,\"open\n2,3\n", dq, {{"1", "open\n2,3"}}},
        {"another quote character", "1,'a,b\nc',2\n", QLatin1Char('\''), {{"1", "a,b\nc", "2"}}},
        {"no quote character", "\"a,b\"\n", QChar(), {{"\"a", "b\""}}},
        {"every kind of line end between records",
         "1\r\n2\n3\r4",
         dq,
         {{"1"}, {"2"}, {"3"}, {"4"}}},
    };
    for (size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(c.name);
        const QString path =
            WriteFile(QByteArray("case" + QByteArray::number(int(n)) + ".csv"), c.text);
        // The preview.
        TImportEngine* engine = wizard->Engine();
        // The engine is set directly and the preview loaded without the first page, so the
        // separators come from the case and not from the page's controls.
        engine->FileName = path;
        engine->Delimiter = QLatin1Char(',');
        engine->Quote = c.quote;
        wizard->LoadCSVPreview(false);
        QList<QStringList> preview = wizard->CSVPage->CSVModel->Rows();
        // Stops here on an empty preview, since removeFirst needs a list with at least one row.
        ASSERT_FALSE(preview.isEmpty());
        preview.removeFirst(); // the captions
        // The reader, each row with as many values as the widest record.
        int width = 0;
        for (const QStringList& r : c.records)
            width = std::max(width, int(r.size()));
        TSorrel3ASCII reader;
        reader.SetComma(QLatin1Char(','));
        reader.SetQuote(c.quote);
        reader.SetFileName(path);
        QStringList map;
        // For a width of 3 the map is F1=1, F2=2, F3=3, in the same form as the wizard's CSV map.
        for (int i = 1; i <= width; ++i)
            map << QStringLiteral("F%1=%1").arg(i);
        reader.SetMap(map);
        // With this destination the rows go to the callback below, so the reader needs no data set
        // to write to.
        reader.SetImportDestination(qidUserDefined);
        QList<QStringList> read;
        reader.OnUserDefinedImport = [&read](TSorrel3&, TSorrelRow& row) {
            QStringList values;
            for (int i = 0; i < row.Count(); ++i)
                values << row.Items(i).Value;
            read << values;
        };
        reader.Execute();
        // Takes its argument by value, so the case's records and the preview stay unpadded for the
        // other comparisons.
        auto padded = [width](QList<QStringList> records) {
            for (QStringList& r : records)
                while (r.size() < width)
                    r << QString();
            return records;
        };
        // The preview is compared with the bare records and the reader with the padded ones. The
        // last check then compares the two with each other, without the table in between.
        EXPECT_EQ(preview, c.records);
        EXPECT_EQ(read, padded(c.records));
        EXPECT_EQ(padded(preview), read);
    }
}

TEST(ImportDelimitedRecords, ReadsAtMostTheRecordsAsked)
{
    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines << QStringLiteral("%1,\"x").arg(i) << QStringLiteral("y\"");
    int next = 0;
    const auto records = ReadDelimitedRecords(
        [&](QString& line) {
            if (next >= lines.size())
                return false;
            line = lines[next++];
            return true;
        },
        QLatin1Char(','), QLatin1Char('"'), 21);
    ASSERT_EQ(records.size(), 21);
    EXPECT_EQ(records[20], (QStringList{"20", "x\ny"}));
    // 21 records take 42 lines. An exact count shows that reading stops with the last record asked
    // for and does not take a line of the next one.
    EXPECT_EQ(next, 42);
}

TEST(ImportAutoWidth, EndsAtTheFirstColumnBlankInEveryLine)
{
    // Columns count from 1, and the width runs from the given column to the one before the blank.
    // In "ab cd  e" and "abc d  e" columns 3 and 4 are blank in one line only and column 6 in
    // both, so the width is 5. In "ab  c" and "abcd  e" the first line ends at column 5, so column
    // 6 is judged by the second alone. A start behind the text gives 0, as does an empty list.
    const struct {
        QStringList Lines;
        int Column;
        int Width;
    } cases[] = {
        {{"ab  cd", "ab  cd"}, 1, 2},
        {{"ab  cd", "ab  cd"}, 3, 0}, // no blank column follows cd
        {{"ab cd  e", "abc d  e"}, 1, 5},
        {{"  ab  ", "  ab  "}, 1, 4}, // leading blanks belong to the field
        {{"ab"}, 3, 0},
        {{}, 1, 0},
        {{"ab  c", "abcd  e"}, 1, 5}, // the longest line leads; a line too short has no say
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImportAutoWidth(c.Lines, c.Column), c.Width)
            << c.Lines.join('|').toStdString() << " " << c.Column;
}

TEST_F(ImportWizardPages, TheTextViewersSeparatorsMoveTheFieldsBounds)
{
    Open(*wizard, itTXT, WriteFile("w.txt", "0123456789abcdefghij\n"));
    TSorrel3TXTViewer* viewer = wizard->TXTPage->TXTViewer;
    auto row = [&](int i) { return wizard->TXTPage->tlTXTFields->Items(i); };
    // Text 1 of a row is the start, counted from 0, and text 2 is the width, not the end: the span
    // from 10 to 15 reads 10;5.
    auto bounds = [&](int i) { return row(i)->Texts(1) + QLatin1Char(';') + row(i)->Texts(2); };
    for (int p : {0, 10, 15})
        viewer->AddSeparator(p);
    // A click between separators gives the focused field the span.
    wizard->TXTPage->tlTXTFields->SetFocusedNode(row(0));
    viewer->SelectSpan(0, 10);
    // The test calls the handler itself after setting the span. The handler writes to the focused
    // row, so the focus has to be set before it.
    viewer->OnSelectionChanged();
    wizard->TXTPage->tlTXTFields->SetFocusedNode(row(1));
    viewer->SelectSpan(10, 15);
    viewer->OnSelectionChanged();
    EXPECT_EQ(bounds(0), QStringLiteral("0;10"));
    EXPECT_EQ(bounds(1), QStringLiteral("10;5"));

    viewer->MoveSeparator(10, 12);
    // A ended at 10, so it grows to width 12. B began there, so its start moves to 12 while its
    // width stays 5; it now covers 12 to 17, no longer ending at the separator at 15.
    viewer->OnSeparatorMoved(10, 12);
    EXPECT_EQ(bounds(0), QStringLiteral("0;12"));
    EXPECT_EQ(bounds(1), QStringLiteral("12;5"));
    EXPECT_EQ(Map(*wizard, itTXT), (QStringList{"A=0;12", "B=12;5"}));

    viewer->RemoveSeparator(12);
    // The separator bounded both fields, as the end of A and the start of B, so both lose their
    // bounds and drop out of the map.
    viewer->OnSeparatorRemoved(12);
    EXPECT_EQ(bounds(0), QStringLiteral(";"));
    EXPECT_EQ(bounds(1), QStringLiteral(";"));

    wizard->TXTPage->tlTXTFields->SetFocusedNode(row(0));
    viewer->SelectSpan(0, 15);
    viewer->OnSelectionChanged();
    EXPECT_EQ(Map(*wizard, itTXT), QStringList{"A=0;15"});
    // Dropped onto another separator: as removed.
    viewer->RemoveSeparator(15);
    // A ended at 15, so the field is cleared here as well.
    viewer->OnSeparatorDropped(15);
    EXPECT_TRUE(Map(*wizard, itTXT).isEmpty());
}

TEST_F(ImportWizardPages, AUTF16TextSelectsItsCharset)
{
    // The byte order mark of little-endian UTF-16. The length is given so that exactly these two
    // bytes are taken.
    QByteArray utf16("\xFF\xFE", 2);
    // The loop runs over the literal's array, which includes its terminating zero; the test on ch
    // keeps that out of the file.
    for (char16_t ch : u"ab  cd\r\n")
        if (ch)
            utf16 += QByteArray(reinterpret_cast<const char*>(&ch), 2);
    Open(*wizard, itTXT, WriteFile("u.txt", utf16));
    // The byte order mark alone selects the charset, and the viewer's line below shows neither the
    // mark nor the line end.
    EXPECT_EQ(wizard->TXTPage->cbTxtCharset->currentText(), QStringLiteral("Unicode (UTF-16)"));
    EXPECT_EQ(wizard->TXTPage->TXTViewer->Lines(), QStringList{"ab  cd"});
    EXPECT_EQ(wizard->GetCharsetIndex(itTXT), TSlCharsetEnums::ctUtf16);
}

TEST_F(ImportWizardPages, TheDBFCharSetStoresTheReadersSets)
{
    const struct {
        int Entry;
        TDBFCharSet Stored;
    } cases[] = {{0, TDBFCharSetEnums::dcsNone},
                 {1, TDBFCharSetEnums::dcsCp437},
                 {2, TDBFCharSetEnums::dcsCp1252},
                 {3, TDBFCharSetEnums::dcsUtf8}};
    for (const auto& c : cases) {
        wizard->DBFPage->cbDBFCharSet->setCurrentIndex(c.Entry);
        // Changing the index from code does not emit activated, which Qt keeps for a choice made
        // by the user, so the test emits it.
        emit wizard->DBFPage->cbDBFCharSet->activated(c.Entry);
        EXPECT_EQ(wizard->Engine()->DBFCharset(), c.Stored);
        const QString file = Dir.filePath(QStringLiteral("dbf.imt"));
        ASSERT_TRUE(wizard->StoreTemplate(file));
        auto other = NewWizard();
        other->LoadTemplate(file);
        EXPECT_EQ(other->Engine()->DBFCharset(), c.Stored);
        EXPECT_EQ(other->DBFPage->cbDBFCharSet->currentIndex(), c.Entry);
    }
    // A set no entry stands for is kept until the user picks one.
    wizard->Engine()->SetDBFCharset(TDBFCharSetEnums::dcsCp866);
    wizard->EngineToControls();
    // With no entry to show, the box is left without a selection. Filling the controls must not
    // write that back, or the engine would lose the set it was given.
    EXPECT_EQ(wizard->DBFPage->cbDBFCharSet->currentIndex(), -1);
    EXPECT_EQ(wizard->Engine()->DBFCharset(), TDBFCharSetEnums::dcsCp866);
}

TEST_F(ImportWizardPages, SeparatorsAreShownAndReadAsCharacterTexts)
{
    QLineEdit* edit = wizard->FormatsPage->edDecimalSeparator;
    // The cases run in order on one engine. A text that names no single character keeps the
    // separator before it: "ab" keeps the comma and the empty text keeps the blank. A blank is
    // shown as #32, since it could not be seen in the edit. "#x" has no number after the sign and
    // gives character 0.
    const struct {
        const char* Typed;
        QChar Stored;
        const char* Shown;
    } cases[] = {{"#44", QLatin1Char(','), ","}, {"ab", QLatin1Char(','), ","},
                 {" ", QLatin1Char(' '), "#32"}, {"", QLatin1Char(' '), "#32"},
                 {".", QLatin1Char('.'), "."},   {"#x", QChar(0), "#0"}};
    for (const auto& c : cases) {
        edit->setText(QLatin1String(c.Typed));
        emit edit->editingFinished();
        EXPECT_EQ(wizard->Engine()->Formats()->DecimalSeparator, c.Stored) << c.Typed;
        // Refills the edit from the engine, so a rejected text is replaced by the separator still
        // in force.
        wizard->EngineToControls();
        EXPECT_EQ(edit->text(), QLatin1String(c.Shown)) << c.Typed;
    }
    // Texts while the pages are filled are not stored.
    wizard->Loading = true;
    wizard->FormatsPage->edShortDateFormat->setText(QStringLiteral("yy"));
    wizard->Loading = false;
    // While Loading is set the edits do not write to the engine; otherwise filling the pages would
    // store values halfway through.
    EXPECT_NE(wizard->Engine()->Formats()->ShortDateFormat, QStringLiteral("yy"));
    // The line end after the last entry adds no further, empty entry.
    wizard->FormatsPage->memNullValues->setPlainText(QStringLiteral("NULL\n-\n"));
    EXPECT_EQ(wizard->Engine()->Formats()->NullValues, (QStringList{"NULL", "-"}));
}

// DBF's texts for true, false and null hold while DBF is the type: the next type gets the
// lists back that DBF replaced, unless the user changed DBF's own; a DBF template keeps
// the lists it stored.
TEST_F(ImportWizardPages, DBFsTrueFalseAndNullTextsFollowTheType)
{
    TImportFormatsPage* page = wizard->FormatsPage;
    // What the memos show and what the engine holds are read separately, so a change that reaches
    // just one of them is caught.
    const auto shown = [page] {
        return QStringList{page->memBooleanTrue->toPlainText(),
                           page->memBooleanFalse->toPlainText(),
                           page->memNullValues->toPlainText()};
    };
    const auto held = [this] {
        const TImportFormats* f = wizard->Engine()->Formats();
        return QStringList{f->BooleanTrue.join(u'\n'), f->BooleanFalse.join(u'\n'),
                           f->NullValues.join(u'\n')};
    };
    const QStringList defaults = {"True", "False", "Null"};
    const QStringList dbf = {"T", "F", ""};
    // The steps run in order on one wizard. "yes" typed under CSV gives way to T under DBF and is
    // back under ODS. "Y" typed under DBF makes the lists the user's own, so XML keeps Y, F and
    // DBF's null text, and "yes" does not return.
    const struct {
        TImportType Type;
        const char* Typed; // into the true memo after the type, when set
        QStringList Expected;
    } steps[] = {
        {itCSV, nullptr, defaults},   {itDBF, nullptr, dbf},
        {itXlsx, nullptr, defaults},  {itDBF, nullptr, dbf},
        {itTXT, nullptr, defaults},   {itCSV, "yes", {"yes", "False", "Null"}},
        {itDBF, nullptr, dbf},        {itODS, nullptr, {"yes", "False", "Null"}},
        {itDBF, "Y", {"Y", "F", ""}}, {itXML, nullptr, {"Y", "F", ""}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(QStringLiteral("%1 %2")
                         .arg(int(step.Type))
                         .arg(QLatin1String(step.Typed))
                         .toStdString());
        wizard->ImportTypeChanged(step.Type);
        // The text is set with Loading off, so it counts as typed by the user and goes to the
        // engine.
        if (step.Typed)
            page->memBooleanTrue->setPlainText(QLatin1String(step.Typed));
        EXPECT_EQ(held(), step.Expected);
        EXPECT_EQ(shown(), step.Expected);
    }
    // A DBF template's own lists are what it loads with.
    wizard->ImportTypeChanged(itDBF);
    page->memBooleanTrue->setPlainText(QStringLiteral("J"));
    page->memNullValues->setPlainText(QStringLiteral("-"));
    const QString file = Dir.filePath(QStringLiteral("dbf.imt"));
    ASSERT_TRUE(wizard->StoreTemplate(file));
    auto other = NewWizard();
    other->LoadTemplate(file);
    ASSERT_EQ(other->Engine()->ImportType(), itDBF);
    // Loading also sets the type to DBF. The order inside the load matters: DBF's usual texts must
    // not end up over the J and - that the template stored.
    EXPECT_EQ(other->Engine()->Formats()->BooleanTrue, QStringList{"J"});
    EXPECT_EQ(other->Engine()->Formats()->NullValues, QStringList{"-"});
    EXPECT_EQ(other->FormatsPage->memBooleanTrue->toPlainText(), QStringLiteral("J"));
}

TEST_F(ImportWizardPages, FieldFormatControlsEnableByWhatIsSet)
{
    // The controls edit the format of the focused field. Row 1 is B, whose item in the engine is
    // checked at the end.
    wizard->DataFormatsPage->tlFieldFormats->SetFocusedNode(wizard->DataFormatsPage->tlFieldFormats->Items(1));
    QList<QWidget*> generator = {wizard->DataFormatsPage->edGeneratorValue, wizard->DataFormatsPage->edGeneratorStep};
    QList<QWidget*> values = {wizard->DataFormatsPage->edConstantValue, wizard->DataFormatsPage->edNullValue, wizard->DataFormatsPage->edDefaultValue};
    QList<QWidget*> others = {wizard->DataFormatsPage->edLeftQuotation, wizard->DataFormatsPage->edRightQuotation,
                              wizard->DataFormatsPage->cbQuotationAction, wizard->DataFormatsPage->cbCharCase, wizard->DataFormatsPage->cbCharSet};
    auto enabled = [](const QList<QWidget*>& list) {
        QList<bool> states;
        for (QWidget* w : list)
            states << w->isEnabled();
        return states;
    };
    const QList<bool> on3{true, true, true}, off3{false, false, false}, on5(5, true),
        off5(5, false);
    // The steps add up on one field. A generator step other than 0 shuts out the values, the
    // quotation, the case and the charset. A constant shuts out the generator and the other two
    // values. A null value shuts out the generator and the constant but leaves the default value
    // open.
    const struct {
        std::function<void()> Step;
        QList<bool> Generator, Values, Others;
    } steps[] = {
        {[&] { wizard->DataFormatsPage->edGeneratorStep->setText(QStringLiteral("1")); }, {true, true}, off3, off5},
        {[&] { wizard->DataFormatsPage->edGeneratorStep->setText(QStringLiteral("0")); }, {true, true}, on3, on5},
        {[&] { wizard->DataFormatsPage->edConstantValue->setText(QStringLiteral("k")); },
         {false, false},
         {true, false, false},
         on5},
        {[&] { wizard->DataFormatsPage->edConstantValue->clear(); }, {true, true}, on3, on5},
        {[&] { wizard->DataFormatsPage->edNullValue->setText(QStringLiteral("n")); },
         {false, false},
         {false, true, true},
         on5},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        steps[i].Step();
        EXPECT_EQ(enabled(generator), steps[i].Generator) << i;
        EXPECT_EQ(enabled(values), steps[i].Values) << i;
        EXPECT_EQ(enabled(others), steps[i].Others) << i;
    }
    TImportFieldFormatItem* item = wizard->Engine()->FieldFormats()->Item(1);
    EXPECT_EQ(item->FieldName(), QStringLiteral("B"));
    EXPECT_EQ(item->NullValue(), QStringLiteral("n"));
    // The step set back to 0 is what is stored, and the later constant and null value did not
    // change it.
    EXPECT_EQ(item->GeneratorStep(), 0);
}

TEST_F(ImportWizardPages, ReplacementsAreAddedEditedAndDeleted)
{
    QList<std::tuple<QString, QString, bool>> answers = {
        {"a", "b", false}, {"x", "y", true}, {"c", "d", false}};
    QList<QString> shown;
    // Stands in for the replacement dialog. It notes the text the dialog opens with and gives one
    // prepared answer per call. When the answers run out it returns false, as Cancel does, which
    // the last edit relies on.
    wizard->DataFormatsPage->EditReplacementHook = [&](QString& find, QString& replace, bool& ignoreCase) {
        shown << find;
        if (answers.isEmpty())
            return false;
        std::tie(find, replace, ignoreCase) = answers.takeFirst();
        return true;
    };
    // The first field's list. The test sets no focus, so the additions below landing here also
    // show that the page starts on that field.
    TImportReplacements* list = wizard->Engine()->FieldFormats()->Item(0)->Replacements();
    auto texts = [&] {
        QStringList out;
        for (int i = 0; i < list->Count(); ++i) {
            auto* r = static_cast<TImportReplacementItem*>(list->Items(i));
            out << r->TextToFind + "=" + r->ReplaceWith + (r->IgnoreCase ? "/i" : "");
        }
        return out;
    };
    EXPECT_TRUE(wizard->DataFormatsPage->buAddReplacement->isEnabled());
    EXPECT_FALSE(wizard->DataFormatsPage->buEditReplacement->isEnabled());
    wizard->DataFormatsPage->AddReplacement();
    wizard->DataFormatsPage->AddReplacement();
    EXPECT_EQ(texts(), (QStringList{"a=b", "x=y/i"}));
    // The replacement just added gets the focus, so it has to be moved to row 0 before the first
    // one can be edited.
    EXPECT_EQ(wizard->DataFormatsPage->tlReplacements->FocusedNode()->Texts(0), QStringLiteral("x"));
    wizard->DataFormatsPage->tlReplacements->SetFocusedNode(wizard->DataFormatsPage->tlReplacements->Items(0));
    wizard->DataFormatsPage->EditReplacement();
    EXPECT_EQ(shown.last(), QStringLiteral("a"));
    // An edit changes the entry in place: its position stays, and the other entry is untouched.
    EXPECT_EQ(texts(), (QStringList{"c=d", "x=y/i"}));
    EXPECT_EQ(wizard->DataFormatsPage->tlReplacements->Items(0)->Texts(1), QStringLiteral("d"));
    // The focus is still on the edited first row, so that one is deleted and x=y/i is left.
    wizard->DataFormatsPage->DeleteReplacement();
    EXPECT_EQ(texts(), QStringList{"x=y/i"});
    EXPECT_EQ(wizard->DataFormatsPage->tlReplacements->Count(), 1);
    // Cancel changes nothing.
    wizard->DataFormatsPage->EditReplacement();
    EXPECT_EQ(texts(), QStringList{"x=y/i"});

    // Without a field format nothing can be added and typing stores nothing.
    TdxMemData none;
    // A data set without fields gives the engine no field formats, so the page has no item to work
    // on.
    none.Open();
    auto empty = std::make_unique<TfmIBDataImport>();
    empty->AfterConstruction();
    empty->UseDestination(&none, false, QStringLiteral("T"));
    EXPECT_FALSE(empty->DataFormatsPage->buAddReplacement->isEnabled());
    empty->DataFormatsPage->edConstantValue->setText(QStringLiteral("z"));
    // Typing must neither fail nor create an item of its own.
    EXPECT_EQ(empty->Engine()->FieldFormats()->Count(), 0);
}

TEST_F(ImportWizardPages, PythonReadsATemplateTheWizardSaves)
{
    Open(*wizard, itCSV, WriteFile("a.csv", "1;2;3\n"));
    wizard->CSVPage->AutoFill();
    wizard->DataFormatsPage->EditReplacementHook = [](QString& find, QString& replace, bool&) {
        // The texts have blanks at the edges, an equals sign and a semicolon, which an INI reader
        // could trim, split at or take for a comment.
        find = QStringLiteral(" a b ");
        replace = QStringLiteral("=x;");
        return true;
    };
    wizard->DataFormatsPage->AddReplacement();
    const QString file = Dir.filePath(QStringLiteral("wizard.imt"));
    ASSERT_TRUE(wizard->StoreTemplate(file));
    // A strict parser raises an error on a repeated section or key. The raw one leaves percent
    // signs alone, and optionxform is replaced because by default it turns keys into lower case,
    // which would hide names such as ImportType.
    const char* script = R"(
import configparser, json, sys
p = configparser.RawConfigParser(strict=True)
p.optionxform = str
p.read(sys.argv[1], encoding='utf-8')
print(json.dumps({s: dict(p.items(s)) for s in p.sections()}))
)";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(script), file});
    // The result is false when Python could not be started as well as when it takes longer than 30
    // seconds.
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonObject sections = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    const QJsonObject root = sections.value("Import").toObject();
    EXPECT_EQ(root.value("ImportType").toString(), "itCSV");
    EXPECT_EQ(root.value("FileName").toString(), Dir.filePath(QStringLiteral("a.csv")));
    // The whole map is one value of the root section, so the pairs are looked for inside it and
    // their layout is left open.
    const QString map = root.value("Map").toString();
    for (const char* line : {"A=1", "B=2", "C=3"})
        EXPECT_TRUE(map.contains(QLatin1String(line))) << map.toStdString();
    EXPECT_FALSE(map.contains(QLatin1String("D="))) << map.toStdString();
    // Nested objects are sections named by their path, with backslashes between the parts; Item0
    // is the first field and, below it, its first replacement.
    const QJsonObject replacement =
        sections.value("Import\\FieldFormats\\Item0\\Replacements\\Item0").toObject();
    EXPECT_EQ(replacement.value("ReplaceWith").toString(), "=x;")
        << QJsonDocument(sections).toJson().toStdString();
}

} // namespace
} // namespace harlock
