// OpenDocument spreadsheet reader: the input is streamed as the content part with both
// merge settings, its sheets counted both ways, read as a package, and zipped in memory as
// the content of a package that is previewed with a row limit.
#include "importkit/readers/Sorrel3ODS.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace harlock;
using namespace harlock::sorrel;

namespace {

// Walks the content as a row reader would and traps on a broken rule. A std::exception from the
// reader just ends the walk; a trap is no exception, so the handler cannot swallow it.
void Stream(const QByteArray& content, bool notExpand, qint64& total)
{
    try {
        TODSContentStream stream(content, notExpand);
        QString name;
        int sheets = 0;
        // NextSheet runs before the counter is tested, so the 64th sheet is opened but not walked:
        // at most 63 sheets are read.
        while (stream.NextSheet(name) && ++sheets < 64) {
            int row = 0;
            int last = -1;
            int rows = 0;
            std::vector<TODSCellValue> cells;
            // After 2000 rows the loop stops without asking for another, so CountRest below may
            // start in the middle of a long sheet as well as at its end.
            while (rows++ < 2000 && stream.NextRow(row, cells)) {
                // Row numbers are zero-based and strictly rising. With last at 4, a row 4 or 3
                // traps and a row 9 passes, as gaps are allowed. A row without cells must be
                // skipped by the reader, not returned.
                if (row <= last || row >= TODSContentStream::kMaxRows || cells.empty())
                    __builtin_trap();
                last = row;
                int col = -1;
                for (const TODSCellValue& cell : cells) {
                    // The same rule holds within a row: columns rise strictly from 0, and an empty
                    // value is never handed out.
                    if (cell.Col <= col || cell.Col >= TODSContentStream::kMaxCols ||
                        cell.Value.isEmpty())
                        __builtin_trap();
                    col = cell.Col;
                    total += cell.Value.size();
                }
            }
            int count = 0;
            int cols = 0;
            stream.CountRest(count, cols);
            total += count + cols;
        }
    } catch (const std::exception&) {
    }
}

// The quick count answers only as the full count does.
void Counts(const QByteArray& content, qint64& total)
{
    // The list starts with a name of its own, then takes up to seven sheet names. Names read
    // before an exception are kept and still counted.
    QStringList names{QStringLiteral("no such sheet")};
    try {
        TODSContentStream stream(content, true);
        QString name;
        while (names.size() < 8 && stream.NextSheet(name))
            names << name;
    } catch (const std::exception&) {
    }
    for (const QString& name : names) {
        std::optional<int> quick, full;
        try {
            quick = TODSWorkbook::CountContentRows(content, name, true);
            // The quick count may decline to answer; there is then nothing to compare.
            if (!quick)
                continue;
            full = TODSWorkbook::CountContentRows(content, name, false);
        } catch (const std::exception&) {
            // Unlike the walk above, an exception here is a failure: neither count may throw for
            // these names, even if reading the sheets did.
            __builtin_trap();
        }
        // Both are optionals, so a full count without a value also differs from a quick one that
        // has it.
        if (full != quick)
            __builtin_trap();
        total += *quick;
    }
}

void Load(const QByteArray& zip, qint64& total)
{
    try {
        const TPackage package(zip, QStringLiteral("fuzz.ods"));
        TODSWorkbook book;
        // The parity of the size picks the merge setting, so no input byte is spent on it.
        book.NotExpandMergedValue = zip.size() % 2;
        book.ReadContent(package, 64);
        for (int i = 0; i < book.Sheets.Count(); ++i) {
            const TODSSpreadSheet& sheet = book.Sheets.Items(i);
            if (sheet.RowCount > TODSContentStream::kMaxRows ||
                sheet.ColCount > TODSContentStream::kMaxCols)
                __builtin_trap();
            total += qint64(sheet.Cells.size());
            total += TODSWorkbook::CountRows(package, sheet.Name);
        }
    } catch (const std::exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Set before the first package is opened, to 4 << 20 = 4194304.
    TPackageLimits::SetMaxDeclaredTotalForTest(quint64(4) << 20);
    const QByteArray input = fuzz::Bytes(data, size);
    qint64 total = 0;
    Stream(input, true, total);
    Stream(input, false, total);
    Counts(input, total);
    Load(input, total);
    Load(fuzz::StoredZip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                          {"content.xml", input}}),
         total);
    return total < 0;
}
