// WordprocessingML tables: the input is read as the main part (without and with merges
// filled), as a package, and zipped in memory as the main part of a package with a picture.
#include "importkit/readers/Sorrel3Docx.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace harlock;
using namespace harlock::sorrel;

namespace {

void Check(TDocxFile& file, qint64& total)
{
    for (const TDocxTable& table : file.Tables())
        for (const TDocxRow& row : table.Rows) {
            if (row.Cols.size() > size_t(TDocxFile::kMaxCols))
                __builtin_trap();
            for (const TDocxCol& col : row.Cols)
                total += col.Text.size();
        }
}

void Load(const QByteArray& zip, bool fill, qint64& total)
{
    try {
        const TPackage package(zip, QStringLiteral("fuzz.docx"));
        TDocxFile file;
        file.SetNeedFillMerge(fill);
        if (package.Find(QStringLiteral("word/document.xml")))
            file.ReadDocument(package.Open(QStringLiteral("word/document.xml"))->ReadAll(),
                              &package, package.FileName());
        Check(file, total);
    } catch (const std::exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TPackageLimits::SetMaxDeclaredTotalForTest(quint64(4) << 20);
    const QByteArray input = fuzz::Bytes(data, size);
    qint64 total = 0;
    for (bool fill : {false, true}) {
        try {
            TDocxFile file;
            file.SetNeedFillMerge(fill);
            file.ReadDocument(input, nullptr, QStringLiteral("fuzz"));
            Check(file, total);
        } catch (const std::exception&) {
        }
    }
    Load(input, true, total);
    Load(fuzz::StoredZip({{"word/document.xml", input}, {"word/media/image1.png", "picture"}}),
         size % 2, total);
    return total < 0;
}
