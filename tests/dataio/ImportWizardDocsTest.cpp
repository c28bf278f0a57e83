// The import wizard's HTML, XLSX, DOCX, ODS and ODT pages over a memory destination: the
// tabs and grids the readers' cells fill, columns by clicks, letters and numbers, Auto Fill
// and Clear, maps through templates, the sheet chosen anew on every read, the no-break
// space mend of the HTML preview, a wrong file and Cancel while a workbook is read.
#include "dataio/import/IBDataImportF.h"
#include "platform/db/MemData.h"
#include "shell/dialogs/dnDialogs.h"
#include "importkit/readers/Sorrel3ZipMcpt.h"
#include "tests/dataio/ImportOfficeFiles.h"
#include "tests/importkit/ZipBuild.h"
#include "widgets/treelist/TreeList.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QValidator>

#include <gtest/gtest.h>

namespace harlock {
namespace {

// Fixture that drives real wizards without a server: Open takes a wizard through its first page,
// the tests then work the page's widgets, and Map, Row and SelectedColumns turn the outcome into
// plain lists to compare. Message boxes answer themselves and leave their text in Messages, so a
// refused move can be explained or checked.
class ImportWizardDocs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The office files come from a shared builder that can fail. A fatal failure here ends
        // SetUp, and gtest then skips the test body, so no test runs with a null wizard.
        const test::TOfficeFiles& files = test::OfficeFiles();
        ASSERT_TRUE(files.Error.isEmpty()) << files.Error.toStdString();
        ASSERT_TRUE(Dir.isValid());
        // The order and the one-letter names matter: field row 0 is A and row 4 is E, and the
        // template test computes a row from the letter.
        for (const char* name : {"A", "B", "C", "D", "E"})
            ds.AddField(QLatin1String(name), ftString, 20);
        // A hidden field must get no column. The spreadsheet grids have far more than six columns,
        // so if Auto Fill counted this field, a sixth line would appear after E=E.
        ds.AddField(QStringLiteral("HIDDEN"), ftString, 20)->SetVisible(false);
        ds.Open();
        // The box is closed by a zero timer, once an event loop runs again, and not inside the
        // hook while it is still being shown. Passing the box as context drops the call if the box
        // is destroyed first.
        MessageFormShowHook = [this](QWidget* form) {
            if (auto* box = qobject_cast<TMessageForm*>(form)) {
                Messages << box->MessageLabel()->text();
                QTimer::singleShot(0, box, [box] { box->done(mrOk); });
            }
        };
        wizard = NewWizard();
    }
    // The hook set in SetUp captures this fixture, so it must be replaced before the fixture goes;
    // otherwise a later message form would call into a destroyed object.
    void TearDown() override { MessageFormShowHook = SavedHook; }

    // AfterConstruction has to be called by hand before the wizard is used. All wizards of a test
    // share the one dataset but start with no field mapped, so cases in a loop do not see each
    // other's maps.
    std::unique_ptr<TfmIBDataImport> NewWizard()
    {
        auto w = std::make_unique<TfmIBDataImport>();
        w->AfterConstruction();
        w->UseDestination(&ds, false, QStringLiteral("T"));
        return w;
    }
    // The file is closed when f leaves scope, so its bytes are on disk before a reader opens the
    // returned path. A second call with the same name replaces the content.
    QString WriteFile(const char* name, const QByteArray& bytes)
    {
        const QString path = Dir.filePath(QLatin1String(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    // Gives an empty path for types without a prepared package, such as itHTML; tests of those
    // types write their own file with WriteFile.
    static QString File(TImportType type)
    {
        const test::TOfficeFiles& files = test::OfficeFiles();
        switch (type) {
        case itXlsx:
            return files.Xlsx;
        case itODS:
            return files.ODS;
        case itODT:
            return files.ODT;
        case itDocx:
            return files.Docx;
        default:
            return {};
        }
    }
    // Next is what reads the source. A refused or cancelled read leaves the wizard on its first
    // page without a return value here, so callers check ActivePageIndex before they touch the
    // type's page.
    void Open(TfmIBDataImport& w, TImportType type, const QString& file)
    {
        w.ImportTypeChanged(type);
        w.edFileName->setText(file);
        w.Next();
    }
    // Reads the map from the page's controls as "FIELD=column" lines. A field without a column
    // gives no line, so an empty list means that nothing is mapped.
    static QStringList Map(const TfmCustomImport& w, TImportType type)
    {
        QStringList map;
        w.BuildMap(type, map);
        return map;
    }
    // Empty cells are left out so that a row of a 256-column grid can be compared with a list of
    // three texts. The result keeps the order of the texts but not their column numbers.
    static QStringList Row(const QTableView* grid, int row)
    {
        QStringList texts;
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            const QString text = grid->model()->index(row, c).data().toString();
            if (!text.isEmpty())
                texts << text;
        }
        return texts;
    }
    // The 0-based columns of the grid's selection.
    static QList<int> SelectedColumns(const QTableView* grid)
    {
        QList<int> cols;
        // A selected column can contribute an index per row, so repeats are folded: a whole
        // selected third column comes back as {2}. Columns stay in the order in which they are
        // first met.
        for (const QModelIndex& index : grid->selectionModel()->selectedIndexes())
            if (!cols.contains(index.column()))
                cols << index.column();
        return cols;
    }

    QTemporaryDir Dir;
    TdxMemData ds;
    // Declared after ds on purpose of lifetime: members are destroyed in reverse order, so the
    // wizard goes before the dataset whose address it was given.
    std::unique_ptr<TfmIBDataImport> wizard;
    QStringList Messages;
    // Initialized when the fixture is constructed, before SetUp installs its own hook, so it holds
    // whatever was set before the test.
    std::function<void(QWidget*)> SavedHook = MessageFormShowHook;
};

TEST_F(ImportWizardDocs, EachSourceShowsItsSheetsOrTablesOnTabs)
{
    const QString html = WriteFile("goods.htm", test::GoodsPage());
    // The sheet sources show a fixed window of 256 by 256 cells whatever the sheet holds, while
    // DOCX and HTML grids are as large as their table: a header and three goods, three columns.
    // HTML has a single tab although the page holds two tables, because a combo box switches
    // between them.
    const struct {
        TImportType Type;
        QString File;
        QStringList Tabs;
        int Tag;
        // Rows and columns of the first grid.
        int Rows, Cols;
    } cases[] = {
        {itXlsx, File(itXlsx), {"Goods", "Towns", "Long"}, TfmCustomImport::kXlsxGridTag, 256, 256},
        {itODS, File(itODS), {"Goods", "Towns", "Long"}, TfmCustomImport::kODSGridTag, 256, 256},
        {itODT, File(itODT), {"Goods", "Towns"}, TfmCustomImport::kODTGridTag, 256, 256},
        {itDocx, File(itDocx), {"Table 1", "Table 2"}, TfmCustomImport::kDocxGridTag, 4, 3},
        {itHTML, html, {"Table 1"}, 0, 4, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Type));
        auto w = NewWizard();
        Open(*w, c.Type, c.File);
        // Asserted before the page is used, since its tabs are filled by a successful read. On
        // failure the texts of the message boxes tell why the wizard stayed where it was.
        ASSERT_EQ(w->ActivePageIndex(), ImportOptionPage(c.Type))
            << Messages.join('|').toStdString();
        TImportTabsPage* page = w->TabsPage(c.Type);
        EXPECT_EQ(page->TabCaptions(), c.Tabs);
        EXPECT_EQ(page->Tabs->currentIndex(), 0);
        const QTableView* grid = page->ActiveGrid();
        ASSERT_TRUE(grid);
        EXPECT_EQ(grid->property("Tag").toInt(), c.Tag);
        EXPECT_EQ(grid->model()->rowCount(), c.Rows);
        EXPECT_EQ(grid->model()->columnCount(), c.Cols);
        // Row 0 is the sheet's first row.
        EXPECT_EQ(Row(grid, 0), (QStringList{"ID", "NAME", "QTY"}));
        // The Cyrillic name checks that text outside Latin-1 is decoded alike from all five
        // formats.
        EXPECT_EQ(Row(grid, 1), (QStringList{"1", "\u0412\u043e\u0434\u0430", "10"}));
        // Only the first 256 rows of a sheet are shown.
        if (page->TabCount() == 3) {
            // Three tabs occur for XLSX and ODS here. Index 255 is the last row shown, and a row
            // that starts with "end" must not be among the shown ones; value(0) gives an empty
            // text for a blank row instead of reading out of range.
            const QTableView* longest = page->Grid(2);
            EXPECT_EQ(Row(longest, 255), (QStringList{"x", "7"}));
            for (int r = 0; r < longest->model()->rowCount(); ++r)
                ASSERT_NE(Row(longest, r).value(0), QStringLiteral("end")) << r;
        }
    }
}

TEST_F(ImportWizardDocs, ColumnsComeFromClicksTypingAutoFillAndClear)
{
    const QString html = WriteFile("goods.htm", test::GoodsPage());
    const struct {
        TImportType Type;
        QString File;
        // The fields' columns after Auto Fill, and as a click on column 2 gives them.
        QStringList AutoFilled;
        const char* Clicked;
    } cases[] = {
        {itXlsx, File(itXlsx), {"A=A", "B=B", "C=C", "D=D", "E=E"}, "C"},
        {itODS, File(itODS), {"A=A", "B=B", "C=C", "D=D", "E=E"}, "C"},
        {itODT, File(itODT), {"A=A", "B=B", "C=C", "D=D", "E=E"}, "C"},
        // The tables have three columns.
        {itDocx, File(itDocx), {"A=1", "B=2", "C=3"}, "3"},
        {itHTML, html, {"A=1", "B=2", "C=3"}, "3"},
    };
    // The steps below build on one another: Auto Fill sets the starting columns, the click and the
    // typing change the second field alone, and the last checks rely on the third field still
    // having its first column.
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Type));
        auto w = NewWizard();
        Open(*w, c.Type, c.File);
        ASSERT_EQ(w->ActivePageIndex(), ImportOptionPage(c.Type));
        TImportTabsPage* page = w->TabsPage(c.Type);
        EXPECT_FALSE(w->CanGoNext()) << "no field mapped";
        page->buAutoFill->click();
        EXPECT_EQ(Map(*w, c.Type), c.AutoFilled);
        EXPECT_TRUE(w->CanGoNext());
        // The focused field's column is selected in the grid.
        EXPECT_EQ(SelectedColumns(page->ActiveGrid()), QList<int>{0});
        // A click in column 2 of the grid gives the focused second field that column.
        page->Fields->SetFocusedNode(page->Fields->Items(1));
        // The focus must be moved first, because the clicked column goes to the focused field.
        // Column index 2 counts from 0, so it is the letter C or the number 3, and it differs from
        // the B or 2 that Auto Fill gave this field.
        page->ActiveGrid()->setCurrentIndex(page->ActiveGrid()->model()->index(2, 2));
        EXPECT_EQ(page->FieldColumn(1), QLatin1String(c.Clicked));
        EXPECT_EQ(SelectedColumns(page->ActiveGrid()), QList<int>{2});
        // Clear acts on the focused field; the third field's column is found intact further down.
        // The grid's selection follows the field, so it empties too.
        page->buClear->click();
        EXPECT_TRUE(page->FieldColumn(1).isEmpty());
        EXPECT_TRUE(SelectedColumns(page->ActiveGrid()).isEmpty());
        // Typing into the editor maps the focused field; lower case letters are capitals.
        if (page->ColLetters) {
            // Letters count in base 26 from A = 1: AB is 1 * 26 + 2 = 28, which is index 27 in the
            // grid. ColLetters is null on the pages that take a number instead.
            page->ColLetters->setText(QStringLiteral("ab"));
            EXPECT_EQ(page->FieldColumn(1), QStringLiteral("AB"));
            EXPECT_EQ(SelectedColumns(page->ActiveGrid()), QList<int>{27});
            // Only letters name a column: a user cannot type a digit, and one put in maps
            // nothing.
            QString typed = QStringLiteral("1");
            // validate takes the text and the cursor position by non-const reference, so both need
            // variables.
            int at = 1;
            EXPECT_EQ(page->ColLetters->validator()->validate(typed, at), QValidator::Invalid);
            // setText is not held back by the line edit's validator, so this text does reach the
            // page, which must then drop the earlier AB rather than keep a stale column.
            page->ColLetters->setText(QStringLiteral("A1"));
            EXPECT_TRUE(page->FieldColumn(1).isEmpty());
            EXPECT_TRUE(SelectedColumns(page->ActiveGrid()).isEmpty());
        } else {
            // Numbers count from 1 and grid columns from 0, so 2 selects index 1.
            page->ColNumber->setValue(2);
            EXPECT_EQ(page->FieldColumn(1), QStringLiteral("2"));
            EXPECT_EQ(SelectedColumns(page->ActiveGrid()), QList<int>{1});
        }
        // Moving the focus keeps what was typed and shows the next field's column.
        page->Fields->SetFocusedNode(page->Fields->Items(2));
        // Reads the editor and not the map, to show that it was refilled on the focus change. The
        // expected value is the part after the sign: "C=C" gives C, "C=3" gives 3.
        EXPECT_EQ(page->ColLetters ? page->ColLetters->text()
                                   : QString::number(page->ColNumber->value()),
                  c.AutoFilled[2].section('=', 1));
        page->buClearAll->click();
        EXPECT_TRUE(Map(*w, c.Type).isEmpty());
        EXPECT_FALSE(w->CanGoNext());
    }
}

// Each page filled, its map and skip count saved in a template, the template loaded into a
// new wizard whose forward move puts them back.
TEST_F(ImportWizardDocs, EveryPageSurvivesATemplate)
{
    const QString html = WriteFile("goods.htm", test::GoodsPage());
    // The maps swap A and C and leave B and D without a column, so restoring by position or
    // filling in order would not match. AB and 28 name the same column; it lies outside the
    // three-column DOCX and HTML tables and must be kept all the same.
    const struct {
        TImportType Type;
        QString File;
        QStringList Expected;
    } cases[] = {
        {itXlsx, File(itXlsx), {"A=C", "C=A", "E=AB"}},
        {itODS, File(itODS), {"A=C", "C=A", "E=AB"}},
        {itODT, File(itODT), {"A=C", "C=A", "E=AB"}},
        {itDocx, File(itDocx), {"A=3", "C=1", "E=28"}},
        {itHTML, html, {"A=3", "C=1", "E=28"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Type));
        auto first = NewWizard();
        Open(*first, c.Type, c.File);
        ASSERT_EQ(first->ActivePageIndex(), ImportOptionPage(c.Type));
        TImportTabsPage* page = first->TabsPage(c.Type);
        for (const QString& line : c.Expected) {
            // The field's letter gives its row in the list, for example 'E' - 'A' = 4.
            const int row = line.at(0).unicode() - 'A';
            page->Fields->SetFocusedNode(page->Fields->Items(row));
            const QString value = line.section('=', 1);
            if (page->ColLetters)
                page->ColLetters->setText(value);
            else
                page->ColNumber->setValue(value.toInt());
        }
        // A page has either a spin box or a text edit for its skip count; Skip is null where the
        // text edit is used.
        if (page->Skip)
            page->Skip->setValue(1);
        else
            page->SkipText->setText(QStringLiteral("1"));
        EXPECT_EQ(Map(*first, c.Type), c.Expected);
        const QString file = Dir.filePath(QStringLiteral("map.imt"));
        ASSERT_TRUE(first->StoreTemplate(file));

        auto second = NewWizard();
        // The second wizard is given no type and no file name, so reaching the right page below
        // shows that the template carries both.
        second->LoadTemplate(file);
        EXPECT_EQ(second->Engine()->ImportType(), c.Type);
        second->Next();
        ASSERT_EQ(second->ActivePageIndex(), ImportOptionPage(c.Type));
        EXPECT_EQ(Map(*second, c.Type), c.Expected);
        // The forward move hands the loaded lines over to the page. From then on the page holds
        // the map, and the engine's copy must be empty.
        EXPECT_TRUE(second->Engine()->Map.isEmpty());
        TImportTabsPage* again = second->TabsPage(c.Type);
        EXPECT_EQ(again->Skip ? again->Skip->value() : again->SkipText->text().toInt(), 1);
    }
}

TEST_F(ImportWizardDocs, AWorkbookReadAgainSelectsItsFirstSheet)
{
    for (TImportType type : {itXlsx, itODS, itODT, itDocx}) {
        SCOPED_TRACE(int(type));
        auto first = NewWizard();
        Open(*first, type, File(type));
        ASSERT_EQ(first->ActivePageIndex(), ImportOptionPage(type));
        TImportTabsPage* page = first->TabsPage(type);
        TImportEngine* engine = first->Engine();
        // Captures the variable engine by reference, so after it is pointed at the second wizard
        // below, the same lambda reads that wizard's choice. DOCX tables are chosen by a number
        // from 1, the sheet types by name.
        const auto chosen = [&] {
            return type == itDocx   ? QString::number(engine->DocxTableNumber)
                   : type == itXlsx ? engine->XlsxSheetName
                   : type == itODS  ? engine->ODSSheetName
                                    : engine->ODTSheetName;
        };
        EXPECT_EQ(chosen(), type == itDocx ? "1" : "Goods");
        // The second tab: the engine takes its sheet, the focused field keeps its column.
        page->ColLetters ? page->ColLetters->setText(QStringLiteral("B"))
                         : page->ColNumber->setValue(2);
        page->Tabs->setCurrentIndex(1);
        EXPECT_EQ(chosen(), type == itDocx ? "2" : "Towns");
        EXPECT_EQ(SelectedColumns(page->ActiveGrid()), QList<int>{1});
        EXPECT_EQ(page->FieldColumn(0), type == itDocx ? "2" : "B");
        // Stored while the second tab is active, so the template names a sheet other than the
        // first.
        const QString file = Dir.filePath(QStringLiteral("sheet.imt"));
        ASSERT_TRUE(first->StoreTemplate(file));

        auto second = NewWizard();
        second->LoadTemplate(file);
        // Right after loading, the engine does hold the stored sheet, and for the other types the
        // XLSX name stays empty. The read started by Next then replaces it with the first sheet,
        // so the stored name does not outlive the move.
        EXPECT_EQ(second->Engine()->XlsxSheetName, type == itXlsx ? "Towns" : "");
        second->Next();
        ASSERT_EQ(second->ActivePageIndex(), ImportOptionPage(type));
        EXPECT_EQ(second->TabsPage(type)->Tabs->currentIndex(), 0);
        engine = second->Engine();
        EXPECT_EQ(chosen(), type == itDocx ? "1" : "Goods");
    }
}

TEST_F(ImportWizardDocs, TheHTMLPreviewDropsLeadingNoBreakSpacesOnly)
{
    Open(*wizard, itHTML, WriteFile("goods.htm", test::GoodsPage()));
    ASSERT_EQ(wizard->ActivePageIndex(), ipHTMLOptions);
    const QTableView* grid = wizard->HTMLPage->ActiveGrid();
    // "Вода" starts with U+0412 and stays whole; U+0412 U+00A0 and U+00A0 go.
    EXPECT_EQ(grid->model()->index(1, 1).data().toString(),
              QStringLiteral("\u0412\u043e\u0434\u0430"));
    EXPECT_EQ(grid->model()->index(2, 1).data().toString(), QStringLiteral("Milk"));
    EXPECT_EQ(grid->model()->index(3, 1).data().toString(), QStringLiteral("Tea"));
    // The table list: one entry per table; the second shows its own rows.
    ASSERT_EQ(wizard->cbHTMLTable->count(), 2);
    EXPECT_EQ(wizard->Engine()->HTMLTableNumber, 1);
    // The combo box counts from 0 and HTMLTableNumber from 1, so index 1 must give table 2. The
    // grid is fetched again afterwards instead of relying on the earlier pointer.
    wizard->cbHTMLTable->setCurrentIndex(1);
    EXPECT_EQ(wizard->Engine()->HTMLTableNumber, 2);
    EXPECT_EQ(Row(wizard->HTMLPage->ActiveGrid(), 0), (QStringList{"Oslo", "1"}));
}

// A file its reader refuses shows the reader's reason, naming the file, and keeps the
// first page.
TEST_F(ImportWizardDocs, ARefusedFileSaysWhy)
{
    const QByteArray xlsx = ziptest::ReadBytes(File(itXlsx));
    ASSERT_FALSE(xlsx.isEmpty());
    const QByteArray workbook = "<?xml version=\"1.0\"?><workbook "
                                "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"/>";
    // Builds a package from the given parts in the temporary directory; the cases vary names,
    // sizes and content to reach different refusals.
    auto zip = [this](const char* name, const std::vector<ziptest::TZipItem>& items) {
        const QString path = Dir.filePath(QLatin1String(name));
        EXPECT_TRUE(ziptest::WriteZip(path, items));
        return path;
    };
    // The content types and the root relationship lead to the workbook part, whose DTD is the
    // thing refused. The workbook's own XML declaration is cut off with mid, because a declaration
    // may stand only at the very start and the DOCTYPE has to follow it.
    const std::vector<ziptest::TZipItem> dtdParts = {
        {"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {"_rels/.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
         "relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", "<?xml version=\"1.0\"?><!DOCTYPE workbook [<!ELEMENT workbook ANY>]>" +
                                workbook.mid(workbook.indexOf("<workbook"))}};
    const char* xxe = "<?xml version=\"1.0\"?><!DOCTYPE people [<!ENTITY xxe SYSTEM "
                      "\"file:///etc/passwd\">]><people><person>&xxe;</person></people>";
    const struct {
        const char* Name;
        TImportType Type;
        QString File;
        // Limit on the bytes that the parts declare, with 0 meaning no special limit for the case.
        // The oversized workbook is padded with 2 << 20 = 2097152 spaces against a limit of 1 <<
        // 20 = 1048576.
        quint64 DeclaredLimit;
        QString Message; // after "The file <path> "
    } cases[] = {
        {"truncated", itXlsx, WriteFile("cut.xlsx", xlsx.left(xlsx.size() / 2)), 0, "is not a ZIP package"},
        {"zip bomb", itXlsx, zip("bomb.xlsx", {{"xl/workbook.xml", workbook + QByteArray(2 << 20, ' ')}}),
         1 << 20, "is not a safe office document: its parts declare more than 1048576 bytes"},
        {"zip slip", itDocx, zip("slip.docx", {{"word/document.xml", "<w/>"}, {"../../evil.xml", "x"}}), 0,
         "is not a safe office document: the entry name \"../../evil.xml\" leaves the package"},
        {"a part that declares a DTD", itXlsx, zip("dtd.xlsx", dtdParts), 0,
         "is not a safe office document: the part xl/workbook.xml declares a DTD"},
        {"an external entity", itXMLDoc, WriteFile("xxe.xml", xxe), 0,
         "is refused: External entity \"xxe\" refused (line 1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The limit is static and so shared by all packages read in the process. It is put back
        // straight after Open, before any check, so that it cannot affect later reads.
        sorrel::TPackageLimits::SetMaxDeclaredTotalForTest(c.DeclaredLimit);
        Messages.clear();
        auto w = NewWizard();
        Open(*w, c.Type, c.File);
        sorrel::TPackageLimits::SetMaxDeclaredTotalForTest(0);
        EXPECT_EQ(w->ActivePageIndex(), ipBegin);
        // Comparing the whole list also proves that exactly one box was shown.
        EXPECT_EQ(Messages, QStringList{"The file " + c.File + " " + c.Message});
        // The flag stays set after a failed read, so the next forward move reads the source again
        // instead of going on with nothing.
        EXPECT_TRUE(w->SourceChanged);
    }
}

TEST_F(ImportWizardDocs, AFileItsReaderCannotReadKeepsTheFirstPage)
{
    const QString text = WriteFile("plain.txt", "no package here\n");
    // A plain text file has to be refused with the same words by all four package readers.
    for (TImportType type : {itXlsx, itODS, itODT, itDocx}) {
        SCOPED_TRACE(int(type));
        Messages.clear();
        auto w = NewWizard();
        w->ImportTypeChanged(type);
        w->edFileName->setText(text);
        w->Next();
        EXPECT_EQ(w->ActivePageIndex(), ipBegin);
        EXPECT_EQ(Messages, QStringList{"The file " + text + " is not a ZIP package"});
        EXPECT_TRUE(w->SourceChanged);
    }
    Messages.clear();
    wizard->ImportTypeChanged(itXlsx);
    wizard->edFileName->setText(Dir.filePath(QStringLiteral("missing.xlsx")));
    wizard->Next();
    EXPECT_EQ(wizard->ActivePageIndex(), ipBegin);
    // The size is asserted first because the text is then taken by index. A missing file is
    // reported with "File ", not with the "The file " of a refused package, and only that
    // beginning is compared.
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith(QStringLiteral("File "))) << Messages[0].toStdString();
}

TEST_F(ImportWizardDocs, CancelWhileAWorkbookIsReadKeepsTheFirstPage)
{
    int runs = 0;
    // Replaces the wizard's way of running a read behind a waiting window, so the cancel happens
    // at a fixed point and in this thread. The result tells the wizard whether the read went
    // through.
    wizard->LoadingRunner = [&](const std::function<void()>& work,
                                const std::function<void()>& cancel) {
        ++runs;
        if (runs == 1) {
            // Cancel as the reader starts: it stops at once and the move is cancelled.
            cancel();
            // The work still runs after the cancel, so the reader itself has to notice the request
            // and stop.
            work();
            return false;
        }
        work();
        return true;
    };
    Open(*wizard, itXlsx, File(itXlsx));
    EXPECT_EQ(wizard->ActivePageIndex(), ipBegin);
    // No tab may be left from a read that was broken off.
    EXPECT_EQ(wizard->XlsxPage->TabCount(), 0);
    EXPECT_TRUE(wizard->SourceChanged);
    EXPECT_TRUE(Messages.isEmpty()) << "Cancel shows no error";
    // The same wizard is moved on again with its file name untouched: the cancel must not stick,
    // and the source must be read a second time in full.
    wizard->Next();
    EXPECT_EQ(runs, 2);
    ASSERT_EQ(wizard->ActivePageIndex(), ipXlsxOptions);
    EXPECT_FALSE(wizard->SourceChanged);
    EXPECT_EQ(wizard->XlsxPage->TabCount(), 3);
    EXPECT_EQ(Row(wizard->XlsxPage->Grid(2), 255), (QStringList{"x", "7"}));
}

TEST_F(ImportWizardDocs, PythonReadsTheTemplateOfASheetPage)
{
    Open(*wizard, itXlsx, File(itXlsx));
    ASSERT_EQ(wizard->ActivePageIndex(), ipXlsxOptions);
    // The tab is chosen before Auto Fill and the skip count, so the stored template has to hold
    // the second sheet together with both.
    wizard->XlsxPage->Tabs->setCurrentIndex(1);
    wizard->XlsxPage->AutoFill();
    wizard->XlsxPage->Skip->setValue(2);
    const QString file = Dir.filePath(QStringLiteral("sheet.imt"));
    ASSERT_TRUE(wizard->StoreTemplate(file));
    // A second, independent parser checks the format. strict refuses duplicate sections and keys,
    // optionxform = str keeps the case of the keys, which would otherwise be lowered, and the raw
    // parser leaves percent signs alone.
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
    // False both when the interpreter does not start and when it runs longer than 30 seconds.
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonObject root =
        QJsonDocument::fromJson(python.readAllStandardOutput()).object().value("Import").toObject();
    // All values arrive as text, the number included. A missing key would give an empty string and
    // fail the comparison.
    EXPECT_EQ(root.value("ImportType").toString(), "itXlsx");
    EXPECT_EQ(root.value("XlsxSheetName").toString(), "Towns");
    EXPECT_EQ(root.value("XlsxSkipLines").toString(), "2");
    EXPECT_EQ(root.value("Map").toString(), "A=A,B=B,C=C,D=D,E=E");
}

// The selected column is painted money green below the skipped rows only: on the CSV
// page row 0 holds captions and the skipped rows follow it, on the others row 0 is data.
TEST_F(ImportWizardDocs, SelectedCellsOfSkippedRowsArePaintedAsUnselected)
{
    const QColor green(192, 220, 192);
    const QString csv = WriteFile("a.csv", "1;2\n3;4\n5;6\n");
    const struct {
        TImportType Type;
        QString File;
        // Per row 0 to 2 with one row skipped: painted green.
        QList<bool> Green;
    } cases[] = {
        {itCSV, csv, {false, false, true}},
        {itXlsx, File(itXlsx), {false, true, true}},
        {itDocx, File(itDocx), {false, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Type));
        auto w = NewWizard();
        // The window needs a size and must be shown before the file is opened, so that the grid is
        // laid out and its cells have rectangles to sample.
        w->resize(1000, 640);
        w->show();
        Open(*w, c.Type, c.File);
        ASSERT_EQ(w->ActivePageIndex(), ImportOptionPage(c.Type));
        QTableView* grid = nullptr;
        if (c.Type == itCSV) {
            // With one row skipped, row 0 holds the captions, row 1 is the skipped one and row 2
            // is the first painted. On the other pages the same count covers row 0, so the paint
            // starts at row 1.
            w->CSVPage->edCSVSkip->setValue(1);
            w->CSVPage->AutoFill();
            grid = w->CSVPage->grCSV;
        } else {
            TImportTabsPage* page = w->TabsPage(c.Type);
            page->Skip->setValue(1);
            page->AutoFill();
            grid = page->ActiveGrid();
        }
        // Pending layout and selection changes are handled before the viewport is painted and
        // grabbed.
        QCoreApplication::processEvents();
        grid->viewport()->repaint();
        const QImage image = grid->viewport()->grab().toImage();
        for (int row = 0; row < c.Green.size(); ++row) {
            const QRect rect = grid->visualRect(grid->model()->index(row, 0));
            // An empty rectangle means that the cell is not visible, and a pixel taken from it
            // would say nothing.
            ASSERT_FALSE(rect.isEmpty()) << row;
            // The sample lies near the top right corner but inside the cell's edge, so it hits the
            // background and not the short text. visualRect is in viewport coordinates, which is
            // why the viewport and not the grid is grabbed.
            EXPECT_EQ(image.pixelColor(rect.right() - 3, rect.top() + 2) == green, c.Green[row])
                << row;
        }
    }
}

TEST(ImportEngineMap, ODTColumnLettersReachTheComponentAsNumbers)
{
    TImportEngine engine;
    // Covers a capital, lower case letters, a column that is already a number and an empty one.
    // For ODT, C becomes 3 and ab becomes 1 * 26 + 2 = 28, while 4 and the empty column pass
    // unchanged.
    engine.Map = {QStringLiteral("A=C"), QStringLiteral("B=ab"), QStringLiteral("C=4"),
                  QStringLiteral("D=")};
    engine.SetImportType(itODT);
    EXPECT_EQ(engine.ComponentMap(), (QStringList{"A=3", "B=28", "C=4", "D="}));
    // ODS takes the lines as they stand, so even the lower case ab is passed on without
    // conversion.
    engine.SetImportType(itODS);
    EXPECT_EQ(engine.ComponentMap(), engine.Map);
}

} // namespace
} // namespace harlock
