// Export as SQL Script templates: the input read as template text, written to a file and read
// again; a second trip through a file must give the same settings as the first.
#include "reports/sqlscript/SQLScriptTemplate.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

using namespace harlock;

namespace {

bool Same(const TSQLScriptTemplate& a, const TSQLScriptTemplate& b)
{
    return a.Server == b.Server && a.CreateTable == b.CreateTable && a.SaveToFile == b.SaveToFile &&
           a.FileName == b.FileName && a.CharsetName == b.CharsetName && a.TableName == b.TableName &&
           a.Schema == b.Schema && a.Compress == b.Compress && a.CompressLevel == b.CompressLevel &&
           a.SplitFile == b.SplitFile && a.DontExtractBlob == b.DontExtractBlob && a.BlobAsString == b.BlobAsString &&
           a.BlobIntoFile == b.BlobIntoFile && a.BlobFile == b.BlobFile && a.CompressBlob == b.CompressBlob &&
           a.BlobCompressLevel == b.BlobCompressLevel && a.ArrayIntoFile == b.ArrayIntoFile &&
           a.ReplaceNonPrint == b.ReplaceNonPrint && a.QuoteIdentifiers == b.QuoteIdentifiers &&
           a.Block == b.Block && a.CommitAfterBlock == b.CommitAfterBlock && a.LoadIntoEditor == b.LoadIntoEditor &&
           a.CloseAfterComplete == b.CloseAfterComplete;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString file = QDir::temp().filePath(
        QStringLiteral("fuzz_smt_template_%1.smt").arg(QCoreApplication::applicationPid()));
    const QByteArray text = harlock::fuzz::Bytes(data, size);
    for (bool compression : {false, true}) {
        // One trip through a file settles what an INI line cannot hold (blanks around a
        // value); a second trip must change nothing.
        try {
            SaveSQLScriptTemplate(file, ParseSQLScriptTemplate(text, compression), compression);
            const TSQLScriptTemplate once = LoadSQLScriptTemplate(file, compression);
            SaveSQLScriptTemplate(file, once, compression);
            const TSQLScriptTemplate twice = LoadSQLScriptTemplate(file, compression);
            if (!Same(once, twice) || once.Fields != twice.Fields)
                std::abort();
        } catch (const std::exception&) {
        }
    }
    QFile::remove(file);
    return 0;
}
