// XML data packets and Access XML exports: the input up to its first NUL is the XML file,
// the rest its schema "s.xsd" beside it. The file is imported whole and streamed into a
// handler; every row's values are taken out.
#include "importkit/readers/Sorrel3XML.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QFile>
#include <QTemporaryDir>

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
    QByteArray xml, schema;
    fuzz::Split(data, size, xml, schema);
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.xml"));
    WriteFile(path, xml);
    WriteFile(dir.filePath(QStringLiteral("s.xsd")), schema);
    qsizetype total = 0;
    for (const bool onFly : {false, true}) {
        TSorrel3XML r;
        r.SetFileName(path);
        r.SetImportDestination(qidUserDefined);
        r.SetWriteOnFly(onFly);
        r.SetMap({QStringLiteral("A=ID"), QStringLiteral("B=Name"), QStringLiteral("C=note")});
        r.SetEncoding(TSlCharsetType(size % SlCharsetTypeCount));
        r.OnUserDefinedImport = [&total](TSorrel3&, TSorrelRow& row) {
            for (int i = 0; i < row.Count(); ++i)
                total += row.Items(i).Value.size();
        };
        try {
            r.Execute();
        } catch (const std::exception&) {
        }
    }
    return total < 0;
}
