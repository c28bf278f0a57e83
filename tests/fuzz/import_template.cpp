// Import templates: the input as a template file (current or older layout) loaded into an
// engine that has field formats, which is then saved and loaded again.
#include "dataio/import/ImportEngine.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QDir>
#include <QFile>

using namespace harlock;

namespace {

QString TempPath(const char* name)
{
    return QDir::temp().filePath(QStringLiteral("fuzz_import_template_%1_%2")
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(QLatin1String(name)));
}

void Prepare(TImportEngine& engine, const QString& path)
{
    engine.SetIniFileName(path);
    engine.SetIniSection("Import");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString input = TempPath("in.imt");
    static const QString output = TempPath("out.imt");
    {
        QFile f(input);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    TImportEngine engine;
    for (const char* name : {"CITY", "city_1", "NOTE", "_", ""})
        engine.FieldFormats()->AddItem(QString::fromLatin1(name));
    Prepare(engine, input);
    engine.LoadFromIni();
    QFile::remove(output);
    Prepare(engine, output);
    engine.SaveToIni();
    TImportEngine again;
    Prepare(again, output);
    again.LoadFromIni();
    TImportEngine copy;
    copy.Assign(&again);
    QFile::remove(input);
    QFile::remove(output);
    return 0;
}
