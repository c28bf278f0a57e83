// The import wizard's pages over a memory destination: the first page, the text, CSV,
// DBF, XML data packet, XML document and Access pages with their sources, the HTML, XLSX, ODS, ODT and DOCX pages, the Excel 97-2003 page and
// its range dialog, the format pages, key columns, options and the run page.
#include "dataio/controls/Sorrel3TXTViewer.h"
#include "dataio/import/IBDataImportF.h"
#include "dataio/import/ImportProgressFm.h"
#include "dataio/import/ImportXLSRangeEditF.h"
#include "importkit/readers/Sorrel3Access.h"
#include "platform/db/MemData.h"
#include "shell/controls/dnDualList.h"
#include "shell/dialogs/TripleListFm.h"
#include "tests/dataio/ImportFiles.h"
// The workbook of the range pages is written from the tests' data folder.
#define HARLOCK_TEST_DATA_DIR HARLOCK_GALLERY_DATA_DIR
#include "tests/dataio/ImportOfficeFiles.h"
#include "tests/dataio/ImportRangesBook.h"
#include "tests/dataio/ImportXMLFiles.h"
#include "sqleditor/EditFm.h"
#include "tests/gallery/Gallery.h"
#include "widgets/treelist/TreeList.h"

#include <QButtonGroup>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>

using namespace harlock;

namespace {

QString SourceFile(const char* name, const QByteArray& bytes)
{
    // The folder is static, so a file outlives the call that wrote it and the wizard can read it
    // again on later pages. A name used a second time overwrites the first file, as customers.csv
    // does on several pages with the same bytes.
    static gallery::TGalleryFolder dir;
    const QString path = dir.filePath(QLatin1String(name));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    // The path is returned even if the file could not be opened for writing.
    return path;
}

QByteArray Csv()
{
    // A header row and four records with the cases a CSV reader has to tell apart: a comma inside
    // quotes, a line break inside quotes in the third record's city, and decimal commas beside the
    // semicolon separator.
    return "ID;NAME;CITY;AMOUNT\r\n1;Ann Lee;Oslo;12,50\r\n2;\"Bo, Jr.\";Bergen;7,00\r\n3;Cy "
           "Dahl;\"Tromsø\r\nnorth\";"
           "19,99\r\n4;Di Eck;Stavanger;3,25\r\n";
}

QByteArray Txt()
{
    // Fixed-width rows without a header: the number starts at column 0, the name at 4 and the city
    // at 14, and the amounts are right-aligned to end at column 30.
    return "1   Ann Lee   Oslo       12.50\r\n2   Bo Ivers  Bergen      7.00\r\n3   Cy Dahl   "
           "Tromso     "
           "19.99\r\n4   Di Eck    Stavanger   3.25\r\n";
}

// Makes a wizard whose destination is an empty data set in memory, so no database is needed. The
// fields are added before the data set is opened, and the wizard gets it only when it is open.
TfmIBDataImport* Wizard(const QString& table = QStringLiteral("CUSTOMERS"))
{
    auto* ds = new TdxMemData;
    ds->AddField(QStringLiteral("ID"), ftInteger);
    ds->AddField(QStringLiteral("NAME"), ftString, 40);
    ds->AddField(QStringLiteral("CITY"), ftString, 40);
    ds->AddField(QStringLiteral("AMOUNT"), ftFloat);
    ds->AddField(QStringLiteral("NOTE"), ftString, 40);
    // Part of the data set but marked as not visible, so the destination also has a field of that
    // kind.
    ds->AddField(QStringLiteral("ROW_ID"), ftInteger)->SetVisible(false);
    ds->Open();
    auto* w = new TfmIBDataImport;
    w->AfterConstruction();
    w->UseDestination(ds, true, table);
    w->resize(760, 520);
    return w;
}

// Drives the wizard as a user would: choose the type and file, go on to the source's own page,
// fill its mapping, then go on until the wanted page. Reaching ipDataFormats from a CSV file, for
// example, passes the CSV page, where CsvMapping fills the fields.
TfmIBDataImport* OnPage(TImportType type, const QString& file, int page,
                        const std::function<void(TfmIBDataImport&)>& onMapping = {})
{
    TfmIBDataImport* w = Wizard();
    w->ImportTypeChanged(type);
    w->edFileName->setText(file);
    // The first step leaves the opening page, so the source's page has been entered before
    // onMapping works on it.
    w->Next();
    if (onMapping)
        onMapping(*w);
    // The comparison relies on the page constants rising in the order the pages are passed. If the
    // wizard does not allow another step, the loop ends early and the page reached is shown.
    while (w->ActivePageIndex() < page && w->CanGoNext())
        w->Next();
    return w;
}

void CsvMapping(TfmIBDataImport& w)
{
    // The header row is skipped before the fields are filled automatically, so that the filling
    // already works with the setting. The second field is focused afterwards, once the list is
    // complete.
    w.CSVPage->edCSVSkip->setValue(1);
    w.CSVPage->AutoFill();
    w.CSVPage->tlCSVFields->SetFocusedNode(w.CSVPage->tlCSVFields->Items(1));
}

} // namespace

HARLOCK_GALLERY_PAGE("ImportWizard", "first-page", [] {
    TfmIBDataImport* w = Wizard();
    w->ImportTypeChanged(itCSV);
    // Next is not called here, so the path is only shown and the file need not exist.
    w->edFileName->setText(QStringLiteral("/home/ann/import/customers.csv"));
    return w;
});
HARLOCK_GALLERY_PAGE("ImportWizard", "csv", [] {
    return OnPage(itCSV, SourceFile("customers.csv", Csv()), ipCSVOptions, CsvMapping);
});
HARLOCK_GALLERY_PAGE("ImportWizard", "txt", [] {
    return OnPage(itTXT, SourceFile("customers.txt", Txt()), ipTXTOptions, [](TfmIBDataImport& w) {
        // The text file has no header row, so nothing is skipped before the fields are filled.
        w.TXTPage->Fill();
        w.TXTPage->tlTXTFields->SetFocusedNode(w.TXTPage->tlTXTFields->Items(1));
    });
});
HARLOCK_GALLERY_PAGE("ImportWizard", "dbf", [] {
    QList<QList<QByteArray>> rows = {{"1", "Ann Lee", "Oslo"}, {"2", "Bo Ivers", "Bergen"}};
    const QString file = SourceFile(
        "customers.dbf", test::DbfFile({{"CUST_ID", 6}, {"CUST_NAME", 20}, {"TOWN", 20}}, rows));
    return OnPage(itDBF, file, ipDBFOptions, [](TfmIBDataImport& w) {
        // The file's names differ from those of the table, so the pairs are named one by one. TOWN
        // is left without a partner, which shows a source field that is not mapped.
        w.DBFPage->Lists->AddPairByName(QStringLiteral("ID"), QStringLiteral("CUST_ID"));
        w.DBFPage->Lists->AddPairByName(QStringLiteral("NAME"), QStringLiteral("CUST_NAME"));
    });
});
HARLOCK_GALLERY_PAGE("ImportWizard", "formats", [] {
    return OnPage(itCSV, SourceFile("customers.csv", Csv()), ipFormats, CsvMapping);
});
HARLOCK_GALLERY_PAGE("ImportWizard", "data-formats", [] {
    TfmIBDataImport* w =
        OnPage(itCSV, SourceFile("customers.csv", Csv()), ipDataFormats, CsvMapping);
    // The hook stands in for the replacement dialog: it hands over the values and returns true as
    // if they had been confirmed. It must be set before AddReplacement, which would otherwise have
    // to ask a user.
    w->DataFormatsPage->EditReplacementHook = [](QString& find, QString& replace, bool& ignoreCase) {
        find = QStringLiteral("St.");
        replace = QStringLiteral("Saint");
        ignoreCase = true;
        return true;
    };
    // The third field is focused first, because the replacement and the default value below are
    // entered for the field in focus.
    w->DataFormatsPage->tlFieldFormats->SetFocusedNode(w->DataFormatsPage->tlFieldFormats->Items(2));
    w->DataFormatsPage->AddReplacement();
    w->DataFormatsPage->edDefaultValue->setText(QStringLiteral("unknown"));
    return w;
});
HARLOCK_GALLERY_PAGE("ImportWizard", "advanced", [] {
    TfmIBDataImport* w =
        OnPage(itCSV, SourceFile("customers.csv", Csv()), ipImportAdvanced, CsvMapping);
    // A click, unlike setting the button's state, also sends the clicked signal that handlers may
    // be waiting for.
    w->AdvancedPage->rgImportMode->button(qimUpdateOrInsert)->click();
    TcxTreeList* available = w->AdvancedPage->dlKeyColumns->AvailableList();
    // The first field is made the one selected node before AddItems is called, so a single field
    // is taken as the key. With an empty list there is nothing to take and the step is left out.
    if (available->Count() > 0) {
        available->ClearSelection();
        available->SetFocusedNode(available->Items(0));
        available->Items(0)->SetSelected(true);
        w->AdvancedPage->dlKeyColumns->AddItems(false);
    }
    return w;
});
HARLOCK_GALLERY_PAGE("ImportWizard", "options", [] {
    TfmIBDataImport* w = OnPage(itCSV, SourceFile("customers.csv", Csv()), ipOptions, CsvMapping);
    // The choice is made before the number is entered, in the order a user would do it.
    w->OptionsPage->rbImportOnly->click();
    w->OptionsPage->edImportRecCount->setValue(500);
    return w;
});
HARLOCK_GALLERY_PAGE("ImportWizard", "finish-running", [] {
    TfmIBDataImport* w = OnPage(itCSV, SourceFile("customers.csv", Csv()), ipFinish, CsvMapping);
    TImportProgressFrame* frame = w->ImportProgressFrame;
    // The run starts at time 0 on this clock. Setting it to 83000 milliseconds after the messages
    // makes the elapsed time 1:23, whatever the real time is.
    frame->SetClock([] { return int64_t(0); });
    for (const auto& [code, value] :
         std::vector<std::pair<int32_t, intptr_t>>{{ipTotal, 20000},
                                                   {ipState, 0},
                                                   {ipProcessed, 7340},
                                                   {ipRecords, ImportRecordParam(1, 7340)}})
        frame->ProgressMessage(code, value, {});
    frame->SetClock([] { return int64_t(83000); });
    // Shows the new time at once; stopping the timer after that keeps it as it is.
    frame->TimerTick();
    frame->tmTimer->stop();
    frame->LogLines();
    return w;
});
HARLOCK_GALLERY_PAGE("ImportWizard", "finish-with-errors", [] {
    TfmIBDataImport* w = OnPage(itCSV, SourceFile("customers.csv", Csv()), ipFinish, CsvMapping);
    TImportProgressFrame* frame = w->ImportProgressFrame;
    frame->SetClock([] { return int64_t(0); });
    for (const auto& [code, value] : std::vector<std::pair<int32_t, intptr_t>>{
             {ipTotal, 4}, {ipState, 0}, {ipProcessed, 4}, {ipRecords, ImportRecordParam(1, 3)}})
        frame->ProgressMessage(code, value, {});
    frame->ProgressMessage(
        ipError, 0,
        QStringLiteral(
            "12:04:31:250 - Line 3: Unable to convert from string value 19,99x to float"));
    // The clock moves to 2 seconds before the finishing messages are sent, so the run ends with
    // that time.
    frame->SetClock([] { return int64_t(2000); });
    frame->ProgressMessage(ipFinished, 0, {});
    frame->ProgressMessage(ipState, 2, {});
    frame->tmTimer->stop();
    frame->LogLines();
    return w;
});

// ---------------------------------------------------------------------------------------
// The Excel 97-2003 page and its range dialog

namespace {

// Opens the workbook of ranges in a wizard made larger than on the other pages, and lets onPage
// work on the Excel page.
TfmIBDataImport* XlsPage(const std::function<void(TfmIBDataImport&)>& onPage)
{
    const test::TRangesBook& book = test::RangesBook();
    TfmIBDataImport* w = Wizard();
    w->resize(900, 560);
    w->ImportTypeChanged(itXLS);
    w->edFileName->setText(book.File);
    w->Next();
    // If the step did not lead to the Excel page, onPage is not called, because it works on that
    // page's grid and fields; the wizard is then shown where it stopped.
    if (w->ActivePageIndex() == ipXLSOptions)
        onPage(*w);
    return w;
}

// Calls the page's own handler for a pressed cell, with the modifiers as a parameter, so no mouse
// or keyboard events are needed. Rows and columns count from 0 as in any Qt model, so 6, 2 is the
// model's seventh row and third column.
void PressCell(TfmIBDataImport& w, int row, int col, Qt::KeyboardModifiers modifiers)
{
    QTableView* grid = w.XLSPage->ActiveGrid();
    w.XLSPage->GridPressed(grid, grid->model()->index(row, col), modifiers);
}

// Fills a range from plain numbers and shows it in the dialog. The sheet kind decides what else is
// set: a name gives Sheet2, a number gives 1, and the default kind sets neither.
TfmImportXLSRangeEdit* RangeDialog(int startCol, int startRow, int finishCol, int finishRow,
                                   sorrel::TMapDirection direction, sorrel::TMapSheetKind sheet)
{
    auto* d = new TfmImportXLSRangeEdit;
    d->SetSheets({QStringLiteral("Sheet1"), QStringLiteral("Sheet2")});
    sorrel::TMapRange range;
    range.StartCol = startCol;
    range.StartRow = startRow;
    range.FinishCol = finishCol;
    range.FinishRow = finishRow;
    range.Direction = direction;
    range.SheetKind = sheet;
    if (sheet == sorrel::mskName)
        range.SheetName = QStringLiteral("Sheet2");
    if (sheet == sorrel::mskNumber)
        range.SheetNumber = 1;
    // Called after the last field is set and before the range is shown, so that the update sees
    // the complete range.
    range.Update();
    d->ShowRange(range);
    return d;
}

} // namespace

HARLOCK_GALLERY_PAGE("ImportWizard", "xls-ranges", [] {
    return XlsPage([](TfmIBDataImport& w) {
        // Skipping the first row comes before filling the columns, as on the CSV page, and the
        // second field is focused before cells are pressed, since they are meant for it.
        w.XLSPage->edXLSSkipRows->setValue(1);
        w.XLSPage->AutoFillCols();
        w.XLSPage->tlXLSFields->SetFocusedNode(w.XLSPage->tlXLSFields->Items(1));
        // A second range of the field: two cells further down the sheet.
        PressCell(w, 6, 2, Qt::ControlModifier);
        PressCell(w, 7, 2, Qt::ControlModifier);
        // Turns the pressed cells into a range of the field; without this call they would stay
        // pending, as on the next page.
        w.XLSPage->TakePending();
    });
});
HARLOCK_GALLERY_PAGE("ImportWizard", "xls-pending", [] {
    return XlsPage([](TfmIBDataImport& w) {
        // The cells are pressed for the third field and never taken, so the page shows them still
        // pending. They include neighbours and a cell on its own, and one press without a modifier
        // comes among those with Control.
        w.XLSPage->tlXLSFields->SetFocusedNode(w.XLSPage->tlXLSFields->Items(2));
        PressCell(w, 0, 4, Qt::ControlModifier);
        PressCell(w, 2, 1, Qt::NoModifier);
        PressCell(w, 2, 2, Qt::ControlModifier);
        PressCell(w, 3, 2, Qt::ControlModifier);
        PressCell(w, 5, 1, Qt::ControlModifier);
    });
});
HARLOCK_GALLERY_PAGE("ImportXLSRangeEdit", "column", [] {
    // Start and finish column are equal, so the range stays within column 2. It runs forward on a
    // sheet given by name.
    return RangeDialog(2, 2, 2, 0, sorrel::mdForward, sorrel::mskName);
});
HARLOCK_GALLERY_PAGE("ImportXLSRangeEdit", "row", [] {
    // Here the row is the same at both ends and the columns run from 0 to 4, backward, on a sheet
    // given by number.
    return RangeDialog(0, 3, 4, 3, sorrel::mdBackward, sorrel::mskNumber);
});
HARLOCK_GALLERY_PAGE("ImportXLSRangeEdit", "cell", [] {
    // Start and finish are the same cell, so the range has no direction; the sheet is left at the
    // default.
    return RangeDialog(3, 4, 3, 4, sorrel::mdNone, sorrel::mskDefault);
});

namespace {

// A sheet or table page after Auto Fill with the header row skipped, the second field
// focused.
TfmIBDataImport* OnTabsPage(TImportType type, const QString& file, int tab = 0)
{
    // The page to stop at follows from the import type, so one function serves HTML, XLSX, ODS,
    // ODT and DOCX. The type and tab are captured by value for use inside the mapping step.
    return OnPage(type, file, ImportOptionPage(type), [type, tab](TfmIBDataImport& w) {
        TImportTabsPage* page = w.TabsPage(type);
        // A type without a page of this kind gives null, and the mapping is then left out.
        if (!page)
            return;
        // The tab is chosen first, so that the skipped row and the automatic filling apply to the
        // sheet or table being shown. Tab 1 is the second one.
        page->Tabs->setCurrentIndex(tab);
        // The number of rows to skip is entered in one of two controls: where the page has no
        // Skip, the same 1 goes into SkipText as text.
        if (page->Skip)
            page->Skip->setValue(1);
        else
            page->SkipText->setText(QStringLiteral("1"));
        page->AutoFill();
        page->Fields->SetFocusedNode(page->Fields->Items(1));
    });
}

} // namespace

// The HTML page is written out through SourceFile, while the office pages below take the path of a
// file that already exists.
HARLOCK_GALLERY_PAGE("ImportWizard", "html",
                     [] { return OnTabsPage(itHTML, SourceFile("goods.htm", test::GoodsPage())); });
HARLOCK_GALLERY_PAGE("ImportWizard", "xlsx",
                     [] { return OnTabsPage(itXlsx, test::OfficeFiles().Xlsx); });
HARLOCK_GALLERY_PAGE("ImportWizard", "xlsx-second-sheet",
                     [] { return OnTabsPage(itXlsx, test::OfficeFiles().Xlsx, 1); });
HARLOCK_GALLERY_PAGE("ImportWizard", "ods",
                     [] { return OnTabsPage(itODS, test::OfficeFiles().ODS); });
HARLOCK_GALLERY_PAGE("ImportWizard", "odt",
                     [] { return OnTabsPage(itODT, test::OfficeFiles().ODT); });
HARLOCK_GALLERY_PAGE("ImportWizard", "docx",
                     [] { return OnTabsPage(itDocx, test::OfficeFiles().Docx); });

namespace {

// The Access file's pages: its tables, or the query typed in, then the map lists.
TfmIBDataImport* OnAccessPage(int page, bool query)
{
    // The program that reads the file is set before the wizard goes to the Access page. It is a
    // static setting and so holds for later readers in the process as well.
    sorrel::TMdbReaderRun::SetProgram(HARLOCK_MDBREAD_PATH);
    TfmIBDataImport* w = Wizard();
    // Answers a request for a password with false, as if it had been declined, so no dialog can
    // stop the gallery.
    w->PasswordHook = [](const QString&, QString&) { return false; };
    w->ImportTypeChanged(itMDB);
    w->edFileName->setText(SourceFile("customers.mdb", test::PeopleAccess(3)));
    w->Next();
    if (query) {
        // The query is chosen with a click before its text is entered, so the editor belongs to
        // the choice already made.
        w->AccessSourcePage->rbMDBSQL->click();
        w->AccessSourcePage->frMDBSQL->SetText(QStringLiteral("SELECT ID, NAME\nFROM PEOPLE\nWHERE ID > 1"));
    } else {
        // The table is looked up by name, so its place in the list does not matter. If it is not
        // found, the focus stays where it was.
        for (int i = 0; i < w->AccessSourcePage->tlMDBTables->Count(); ++i)
            if (w->AccessSourcePage->tlMDBTables->Items(i)->Texts(0) == QLatin1String("PEOPLE"))
                w->AccessSourcePage->tlMDBTables->SetFocusedNode(w->AccessSourcePage->tlMDBTables->Items(i));
    }
    // The two source pages stop here. The map page needs one more step, taken only after the table
    // or query has been chosen, and its lists are paired once that page has been entered.
    if (page == ipMDBOptions) {
        w->Next();
        w->MDBMapPage->Lists->AddPairByName(QStringLiteral("ID"), QStringLiteral("ID"));
        w->MDBMapPage->Lists->AddPairByName(QStringLiteral("NAME"), QStringLiteral("NAME"));
    }
    return w;
}

} // namespace

HARLOCK_GALLERY_PAGE("ImportWizard", "xml", [] {
    return OnPage(itXML, SourceFile("customers.xml", test::PeoplePacket(3)), ipXMLOptions,
                  [](TfmIBDataImport& w) {
                      // The packet's fields have the same names as the table's, so both sides of a
                      // pair are equal.
                      w.XMLPage->Lists->AddPairByName(QStringLiteral("ID"), QStringLiteral("ID"));
                      w.XMLPage->Lists->AddPairByName(QStringLiteral("NAME"), QStringLiteral("NAME"));
                  });
});
HARLOCK_GALLERY_PAGE("ImportWizard", "xml-document", [] {
    return OnPage(itXMLDoc, SourceFile("people.xml", test::PeopleDocument(4)), ipXMLDocOptions,
                  [](TfmIBDataImport& w) {
                      // The expression selects the person elements at any depth. It is set before
                      // the grid is filled from it, and the skipped row and automatic filling
                      // follow because they work on the filled grid.
                      w.edXMLDocXPath->setText(QStringLiteral("//person"));
                      w.FillXMLDocGrid();
                      w.XMLDocPage->Skip->setValue(1);
                      w.XMLDocPage->AutoFill();
                      w.XMLDocPage->Fields->SetFocusedNode(w.XMLDocPage->Fields->Items(1));
                  });
});
HARLOCK_GALLERY_PAGE("ImportWizard", "access-tables", [] { return OnAccessPage(ipMDBSource, false); });
HARLOCK_GALLERY_PAGE("ImportWizard", "access-query", [] { return OnAccessPage(ipMDBSource, true); });
HARLOCK_GALLERY_PAGE("ImportWizard", "access-map", [] { return OnAccessPage(ipMDBOptions, false); });
