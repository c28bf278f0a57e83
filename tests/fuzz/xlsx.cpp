// XLSX reader: the input is read as a package, and its NUL-separated sections are zipped
// in memory as the parts of a workbook (workbook, relationships, sheet, shared strings,
// styles); every sheet is streamed and previewed with a capped grid.
#include "importkit/xlsx/XlsxFile.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace harlock;
using namespace harlock::sorrel;

namespace {

void ReadAll(const QByteArray& zip, qint64& total)
{
    try {
        const TPackage package(zip, QStringLiteral("fuzz.xlsx"));
        TXlsxWorkbook book;
        book.NeedFillMerge = zip.size() % 2;
        book.LoadHiddenSheet = true;
        book.ReadWorkbook(package);
        for (int i = 0; i < book.Sheets.Count(); ++i) {
            TXlsxWorkSheet& sheet = book.Sheets.Items(i);
            try {
                int rows = 0;
                book.StreamSheet(package, sheet, [&](int row, std::vector<TXlsxCellValue>& cells) {
                    for (const TXlsxCellValue& cell : cells) {
                        if (cell.Row < 1 || cell.Col < 1 || cell.Row > 1048576 || cell.Col > 16384)
                            __builtin_trap();
                        if (cell.Row <= 64 && cell.Col <= 64)
                            sheet.Grid().SetCells(cell.Col - 1, cell.Row - 1, cell.Value);
                        total += cell.Value.size();
                    }
                    return ++rows < 100000 && row >= 0;
                });
                total += book.LastRow(package, sheet);
            } catch (const std::exception&) {
            }
        }
    } catch (const std::exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TPackageLimits::SetMaxDeclaredTotalForTest(quint64(4) << 20);
    const QByteArray input = fuzz::Bytes(data, size);
    qint64 total = 0;
    ReadAll(input, total);
    const QList<QByteArray> sections = input.split('\0');
    static const char* const names[] = {"xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                                        "xl/worksheets/sheet1.xml", "xl/sharedStrings.xml",
                                        "xl/styles.xml"};
    std::vector<std::pair<QByteArray, QByteArray>> parts;
    for (int i = 0; i < sections.size() && i < 5; ++i)
        parts.emplace_back(names[i], sections.at(i));
    if (sections.size() < 2) {
        // A lone section is the sheet of a fixed workbook.
        parts = {
            {names[0], "<workbook><sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets></workbook>"},
            {names[1], "<Relationships><Relationship Id=\"rId1\" "
                       "Target=\"worksheets/sheet1.xml\"/></Relationships>"},
            {names[2], input}};
    }
    ReadAll(fuzz::StoredZip(parts), total);
    return total < 0;
}
