// The workbook reader: the input is a compound document or a bare record stream. It is
// loaded, every cell is read through every accessor and every formula is evaluated.
#include "importkit/xls/XlsCalc.h"
#include "importkit/xls/XlsStorage.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace harlock;
using namespace harlock::sorrel;

// The same bytes go to two readers in turn: first the compound storage, whose top-level streams
// are pulled out and measured, then the workbook loader, whose cells and formulas are read. A
// storage that does not open does not end the run, since the loader may still accept the bytes.
// Bytes that the loader refuses with an exception end it with 0. Sizes and flags are added to one
// total on which the result depends.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::Bytes(data, size);
    qsizetype total = 0;
    TCompoundFileReader storage;
    if (storage.Open(bytes) == TCompoundFileReader::corOk) {
        for (const QString& name : storage.TopLevelNames()) {
            QByteArray stream;
            bool damaged = false;
            storage.ReadTopLevelStream(name, stream, damaged);
            total += stream.size();
        }
    }
    TxlsFile file;
    file.SetFileName(QStringLiteral("fuzz.xls"));
    // Only names of odd length get an answer, the argument count: a three-letter name called with
    // two arguments yields 2, a four-letter name leaves result as it came.
    file.OnCalculateFunction = [](TxlsFile&, const QString& name, QVariant& result, const QVariantList& args) {
        if (name.size() & 1)
            result = args.size();
    };
    try {
        file.LoadFromBytes(bytes);
    } catch (const std::exception&) {
        return 0;
    }
    const TxlsWorkbook& book = file.Workbook();
    for (int i = 0; i < book.WorkSheetCount(); ++i) {
        const TxlsWorkSheet& sheet = *book.WorkSheets(i);
        total += sheet.Name().size();
        for (int r = 0; r < sheet.RowCount(); ++r) {
            const TxlsRow& row = sheet.Rows(r);
            for (int c = 0; c < row.Count(); ++c) {
                const TbiffCell* cell = row.Cells(c);
                total += cell->GetAsString().size() + cell->CellName().size() + int(cell->ValueKind());
                total += cell->GetAsVariant().isValid() + cell->IsDateOnly() + cell->IsTimeOnly();
                // The unary plus turns each lambda into a plain function pointer, which gives the
                // three one type for the list. Each call has its own try, so a refused conversion
                // does not skip the next one.
                for (const auto& access : {+[](const TbiffCell* x) { x->GetAsFloat(); },
                                           +[](const TbiffCell* x) { x->GetAsBoolean(); },
                                           +[](const TbiffCell* x) { x->GetAsDateTime(); }}) {
                    try {
                        access(cell);
                    } catch (const std::exception&) {
                    }
                }
                if (sheet.GetCell(cell->Row() & 0xFFFF, cell->Col() & 0xFF) == nullptr)
                    total = -1;
                // The cast below is unchecked and relies on this test.
                if (cell->IsFormula()) {
                    try {
                        total += EvaluateFormula(static_cast<const TbiffFormula&>(*cell)).toString().size();
                    } catch (const std::exception&) {
                    }
                }
            }
        }
    }
    return total < 0;
}
