// The DBF reader: the input's first four bytes give the length of the table part
// (little-endian), the rest after the table is the memo file, written both as ".dbt"
// and as ".fpt". The table's fields are mapped and imported into a handler.
#include "importkit/readers/Sorrel3DBF.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QTemporaryDir>
#include <QtEndian>

using namespace harlock;

namespace {

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const quint32 tableLength = std::min<quint32>(qFromLittleEndian<quint32>(data), quint32(size - 4));
    const QByteArray table = fuzz::Bytes(data + 4, tableLength);
    const QByteArray memo = fuzz::Bytes(data + 4 + tableLength, size - 4 - tableLength);
    static QTemporaryDir dir;
    WriteFile(dir.filePath(QStringLiteral("t.dbf")), table);
    WriteFile(dir.filePath(QStringLiteral("t.dbt")), memo);
    WriteFile(dir.filePath(QStringLiteral("t.fpt")), memo);
    QStringList map;
    try {
        TDBFRead read(dir.filePath(QStringLiteral("t.dbf")));
        for (int i = 0; i < read.FieldCount() && i < 64; ++i)
            map << QStringLiteral("C%1=%2").arg(i).arg(read.FieldName(i));
    } catch (const std::exception&) {
        return 0;
    }
    if (map.isEmpty())
        return 0;
    TSorrel3DBF r;
    r.SetFileName(dir.filePath(QStringLiteral("t.dbf")));
    r.SetImportDestination(qidUserDefined);
    r.SetMap(map);
    r.SetCharSet(TDBFCharSet(table.isEmpty() ? 0 : uchar(table.at(0)) % DBFCharSetCount));
    r.SetSkipDeleted(size & 1);
    qsizetype total = 0;
    r.OnUserDefinedImport = [&total](TSorrel3&, TSorrelRow& row) {
        for (int i = 0; i < row.Count(); ++i)
            total += row.Items(i).Value.size();
    };
    try {
        r.Execute();
    } catch (const std::exception&) {
    }
    return total < 0;
}
