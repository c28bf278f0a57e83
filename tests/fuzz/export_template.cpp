// Export templates: the input as a template file (current or older layout) loaded into an
// engine, which is then saved and loaded again; the input also as an HTML colour template
// and as the strip style file of the XLS, RTF, XLSX, DOCX, ODS and ODT pages.
#include "dataio/export/ExportEngine.h"
#include "dataio/export/ExportStylePage.h"
#include "exportkit/Halvane4IniFile.h"
#include "exportkit/Halvane4Docx.h"
#include "exportkit/Halvane4ODS.h"
#include "exportkit/Halvane4ODT.h"
#include "exportkit/Halvane4RTF.h"
#include "exportkit/Halvane4Xlsx.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

using namespace harlock;

namespace {

QString TempPath(const char* name)
{
    return QDir::temp().filePath(QStringLiteral("fuzz_export_template_%1_%2")
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(QLatin1String(name)));
}

void Prepare(TExportEngine& engine, const QString& path)
{
    engine.SetIniFileName(path);
    engine.SetIniSection(TExportEngine::kTemplateSection);
    engine.SetIniPropertyHandler([&engine](QObject*, const QByteArray& property, bool& accept) {
        accept = engine.StoresProperty(property);
    });
}

// Every section with the prefix read into a style, written out and read back.
template <typename T>
void StripStylesAgain(const QString& input, const QString& output, const QString& prefix)
{
    TQIniFile ini(input);
    std::vector<T> strips;
    for (const QString& section : StyleFileSections(ini, prefix)) {
        strips.emplace_back();
        strips.back().LoadFromIni(ini, section);
    }
    QFile::remove(output);
    TQIniFile out(output);
    for (size_t i = 0; i < strips.size(); ++i)
        strips[i].SaveToIni(out, prefix + QString::number(i + 1));
    out.UpdateFile();
    TQIniFile back(output);
    const QStringList sections = StyleFileSections(back, prefix);
    if (size_t(sections.size()) != strips.size())
        __builtin_trap();
    for (const QString& section : sections) {
        T style;
        style.LoadFromIni(back, section);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The engine's PDF, RTF and workbook components measure texts with fonts.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
    if (size < 1)
        return 0;
    static const QString input = TempPath("in.exp");
    static const QString output = TempPath("out.exp");
    {
        QFile f(input);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    }
    TExportEngine engine;
    engine.SetExportType(TAllowedExport(data[0] % kAllowedExportCount));
    Prepare(engine, input);
    engine.LoadFromIni();
    // The same text as an HTML colour template.
    engine.HTMLComponent()->LoadStyleFromFile(input);
    // The same text as strip styles: read, written and read again alike.
    {
        TQIniFile ini(input);
        TrtfStyles strips;
        for (const QString& section : StyleFileSections(ini, QStringLiteral("RTF_STYLE_")))
            strips.emplace_back().LoadFromIni(ini, section);
        QFile::remove(output);
        TQIniFile out(output);
        for (size_t i = 0; i < strips.size(); ++i)
            strips[i].SaveToIni(out, QStringLiteral("RTF_STYLE_%1").arg(i));
        out.UpdateFile();
        TQIniFile back(output);
        const QStringList sections = StyleFileSections(back, QStringLiteral("RTF_STYLE_"));
        if (size_t(sections.size()) != strips.size())
            __builtin_trap();
        for (int i = 0; i < sections.size(); ++i) {
            TrtfStyle style;
            style.LoadFromIni(back, sections[i]);
            if (!(style == strips[size_t(i)]))
                __builtin_trap();
        }
    }
    StripStylesAgain<TxlsFormat>(input, output, QStringLiteral("XLS_STYLE_"));
    StripStylesAgain<TXlsxCellStyle>(input, output, QStringLiteral("XLSX_STRIP_STYLE_"));
    StripStylesAgain<TDocxCellStyle>(input, output, QStringLiteral("DOCX_STRIP_STYLE_"));
    StripStylesAgain<TODSStripCellParagraphStyle>(input, output, QStringLiteral("ODS_STYLE_"));
    StripStylesAgain<TODTCellParagraphStyle>(input, output, QStringLiteral("ODT_STYLE_"));
    QFile::remove(output);
    Prepare(engine, output);
    engine.SaveToIni();
    TExportEngine again;
    Prepare(again, output);
    again.LoadFromIni();
    QFile::remove(input);
    QFile::remove(output);
    return 0;
}
