// The configuration of the import components: the input read as an INI file, loaded into
// a text and a DBF import and saved again.
#include "foundation/storing/IniFiles.h"
#include "importkit/readers/Sorrel3ASCII.h"
#include "importkit/readers/Sorrel3DBF.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QTemporaryDir>

using namespace harlock;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.ini"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(fuzz::Bytes(data, size));
    }
    TMemIniFile in(path);
    TSorrel3ASCII text;
    text.SetImportDestination(size > 0 && (data[0] & 1) ? qidUserDefined : qidDataSet);
    text.LoadConfiguration(in);
    TSorrel3DBF dbf;
    dbf.SetImportDestination(qidUserDefined);
    dbf.LoadConfiguration(in);
    TMemIniFile out(dir.filePath(QStringLiteral("out.ini")));
    text.SaveConfiguration(out);
    dbf.SaveConfiguration(in);
    return 0;
}
