// OpenDocument text tables: the input is read as the content part, as a package, and
// zipped in memory as the content of a package.
#include "importkit/readers/Sorrel3ODT.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace harlock;
using namespace harlock::sorrel;

namespace {

// The cast is only there to reach the sheet list of a const book; nothing is changed through it.
void Check(const TODTWorkbook& book, qint64& total)
{
    auto& sheets = const_cast<TODTWorkbook&>(book).Sheets;
    for (int i = 0; i < sheets.Count(); ++i) {
        const TODTSpreadSheet& sheet = sheets.Items(i);
        if (sheet.RowCount > TODTWorkbook::kMaxRows || sheet.ColCount > TODTWorkbook::kMaxCols)
            __builtin_trap();
        for (const TODTCell& cell : sheet.Cells) {
            // Positions are zero-based and lie inside the sheet's own counts: with RowCount 3,
            // rows 0 to 2 pass and 3 traps. A cell with empty text must not be stored.
            if (cell.RowNo < 0 || cell.ColNo < 0 || cell.RowNo >= sheet.RowCount ||
                cell.ColNo >= sheet.ColCount || cell.Text.isEmpty())
                __builtin_trap();
            total += cell.Text.size();
        }
    }
}

// The package and the book are made anew on each call. Errors from opening or reading end the call
// quietly, while a trap in Check still stops the run.
void Load(const QByteArray& zip, qint64& total)
{
    try {
        const TPackage package(zip, QStringLiteral("fuzz.odt"));
        TODTWorkbook book;
        book.ReadContent(package);
        Check(book, total);
    } catch (const std::exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TPackageLimits::SetMaxDeclaredTotalForTest(quint64(4) << 20);
    const QByteArray input = fuzz::Bytes(data, size);
    qint64 total = 0;
    // This read has its own handler, so content that is refused here still goes through both
    // package loads below.
    try {
        TODTWorkbook book;
        book.ReadContent(input, QStringLiteral("fuzz"));
        Check(book, total);
    } catch (const std::exception&) {
    }
    Load(input, total);
    Load(fuzz::StoredZip(
             {{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", input}}),
         total);
    return total < 0;
}
