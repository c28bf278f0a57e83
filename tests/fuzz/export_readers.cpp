// The export pack's readers of outside bytes: Base64 decoding, picture kind
// detection, conversion and sizing, the components' templates and style files, display
// formats turned into OpenDocument data styles, and names that become SQL identifiers
// or XML names.
#include "exportkit/Halvane4ASCII.h"
#include "exportkit/Halvane4Common.h"
#include "exportkit/Halvane4DBF.h"
#include "exportkit/Halvane4Docx.h"
#include "exportkit/Halvane4IniFile.h"
#include "exportkit/Halvane4ODS.h"
#include "exportkit/Halvane4ODT.h"
#include "exportkit/Halvane4SQL.h"
#include "exportkit/Halvane4XLS.h"
#include "exportkit/Halvane4XML.h"
#include "foundation/util/SysErrors.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QBuffer>
#include <QImage>

using namespace harlock;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes = fuzz::Bytes(data, size);
    const QByteArray decoded = Base64DecodeString(bytes);
    Base64DecodeString(Base64EncodeString(decoded));

    QBuffer picture(&bytes);
    picture.open(QIODevice::ReadOnly);
    int type = gtNone;
    LoadGraphicDetectType(&picture, type);
    // A BLOB placed as a DOCX picture: its kind and size, read within its bytes.
    int width = 0, height = 0;
    if (DocxPictureInfo(bytes, width, height) != gtNone && (width <= 0 || height <= 0))
        __builtin_trap();

    // A BLOB or file as an XLS picture: decoded only when whole, its bitmap rows in size.
    QImage xlsImage;
    if (TxlsGraphic::DecodePicture(bytes, xlsImage)) {
        const QByteArray pixels = TxlsGraphic::BitmapPixels(xlsImage);
        if (pixels.size() != qsizetype((xlsImage.width() * 3 + 3) / 4 * 4) * xlsImage.height())
            __builtin_trap();
    }

    TQIniFile ini(QString{});
    ini.SetText(bytes);
    THalvane4ASCII component;
    component.LoadTemplate(ini);
    TQIniFile again(QString{});
    component.SaveTemplate(again);

    THalvane4SQL script;
    script.LoadTemplate(ini);
    script.SaveTemplate(again);
    TXlsxCellStyle xlsxStyle;
    xlsxStyle.LoadFromIni(ini, QStringLiteral("Data"));
    TDocxCellStyle docxStyle;
    docxStyle.LoadFromIni(ini, QStringLiteral("Data"));
    // OpenDocument styles: every value read lands within its range.
    THalvaneODSOptions odsOptions;
    TODSStripCellParagraphStyle& odsStyle = odsOptions.StripStylesList.Add();
    odsStyle.LoadFromIni(ini, QStringLiteral("ODS_STYLE_1"));
    if (odsStyle.Border.BorderWidth() < 0 ||
        odsStyle.Border.BorderWidth() > TODFBorder::kMaxWidth ||
        int(odsStyle.Alignment) > TODFEnums::taODFJustify ||
        int(odsStyle.VerticalAligment) > TODFEnums::taODFBottom ||
        int(odsStyle.Border.BorderStyle) > TODFEnums::bsODFSolid || odsStyle.Font.Size < 1)
        __builtin_trap();
    odsStyle.SaveToIni(again, QStringLiteral("ODS_STYLE_1"));
    TODTCellParagraphStyle odtStyle;
    odtStyle.LoadFromIni(ini, QStringLiteral("ODT_STYLE_1"));
    if (int(odtStyle.Alignment) < 0 || int(odtStyle.VerticalAligment) < 0)
        __builtin_trap();
    // A format from a template becomes a data style.
    const QString format = QString::fromUtf8(bytes.left(64));
    for (THalvaneColType type : {ectFloat, ectDate, ectTime, ectDateTime})
        ODFDataStyle(QStringLiteral("N1"), type, format, QLatin1Char('/'), QLatin1Char(':'));
    TBaseODFFile::ODFParagraphText(format);
    // XLS sheet extras from a template.
    TxlsHyperlink link;
    link.LoadFromIni(ini, QStringLiteral("LINK"));
    TxlsNote note;
    note.LoadFromIni(ini, QStringLiteral("NOTE"));
    if (note.Text().contains(QLatin1Char('\r')))
        __builtin_trap();
    TxlsCell cell;
    try {
        cell.LoadFromIni(ini, QStringLiteral("CELL"));
    } catch (const EConvertError&) {
    }
    cell.SetValue(QString::fromUtf8(bytes.left(32)));
    // A chart and its series: every kind read lands within its enumeration.
    TxlsChart chart;
    chart.LoadFromIni(ini, QStringLiteral("CHART"));
    if (int(chart.Style) < TxlsChartEnums::xcsColumn || int(chart.Style) > TxlsChartEnums::xcsRadarArea ||
        int(chart.LegendPlacement) < 0 || int(chart.LegendPlacement) > TxlsChartEnums::clpLeft ||
        int(chart.Position.PositionType) < 0 || int(chart.Position.PositionType) > TxlsChartEnums::cptCustom)
        __builtin_trap();
    for (int i = 0; i < chart.Series.Count(); ++i)
        if (int(chart.Series.Items(i).Color) >= kXlsColorCount ||
            int(chart.Series.Items(i).DataRangeType) > TxlsChartEnums::rtCustom)
            __builtin_trap();
    chart.GetAnchor(-1, 65535, -1, 300);
    THalvane4DBF table;
    table.LoadTemplate(ini);
    table.SaveTemplate(again);

    // A BLOB that may be a picture, turned into the Access bitmap wrapper.
    THalvane4XML xml;
    xml.Options().DocumentType = THalvaneXMLEnums::xtAccess;
    xml.Options().XMLMSAccessConvertImages = true;
    xml.MakeAccessOleObject(bytes);

    const QString name = QString::fromUtf8(bytes.left(256));
    bool changed = false;
    THalvane4XML::SanitizeXmlName(name, changed);
    for (int dialect = THalvane4SQL::qstAnsi; dialect <= THalvane4SQL::qstPg; ++dialect) {
        script.SetCustomScriptType(THalvaneScriptType(dialect));
        script.SetIBDialect(dialect == THalvane4SQL::qstIB && (size & 1) ? 1 : 3);
        script.QuoteName(name);
    }
    QuoteDotted(name, QLatin1Char('['), QLatin1Char(']'));
    return 0;
}
