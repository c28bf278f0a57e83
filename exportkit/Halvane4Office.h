#pragma once

// The shared vocabulary of the Office Open XML exports: the style enumerations, XML
// escaping and the attribute values of SpreadsheetML and WordprocessingML.

#include <QObject>
#include <QString>

namespace harlock {

struct TMSEnums {
    Q_GADGET
public:
    enum TMSCellAlignment : int { caLeft, caRight, caCenter, caJustify };
    Q_ENUM(TMSCellAlignment)
    enum TMSCellVerticalAligment : int { cvaTop, cvaMiddle, cvaBottom };
    Q_ENUM(TMSCellVerticalAligment)
    enum TMSStripStyleType : int { ssNone, ssColumn, ssRow };
    Q_ENUM(TMSStripStyleType)
    enum TXlsxBorderStyle : int {
        xbsThin,
        xbsDashed,
        xbsDashDot,
        xbsDashDotDot,
        xbsDotted,
        xbsHair,
        xbsDouble,
        xbsThick,
        xbsMedium,
        xbsMediumDashed,
        xbsMediumDashDot,
        xbsSlantDashDot,
        xbsMediumDashDotDot
    };
    Q_ENUM(TXlsxBorderStyle)
    enum TDocxBorderStyle : int {
        dbsSingle,
        dbsThick,
        dbsDouble,
        dbsHairline,
        dbsDot,
        dbsDashLargeGap,
        dbsDotDash,
        dbsDotDotDash,
        dbsTriple,
        dbsThinThickSmallGap,
        dbsThickThinSmallGap,
        dbsThinThickThinSmallGap,
        dbsThinThickMediumGap,
        dbsThickThinMediumGap,
        dbsThinThickThinMediumGap,
        dbsThinThickLargeGap,
        dbsThickThinLargeGap,
        dbsThinThickThinLargeGap,
        dbsWave,
        dbsDoubleWave,
        dbsDashSmallGap,
        dbsDashDotStroker,
        dbsEmboss3D,
        dbsEngrave3D
    };
    Q_ENUM(TDocxBorderStyle)
    enum TMSHighlightColor : int {
        hcNone,
        hcYellow,
        hcGreen,
        hcCyan,
        hcMagenta,
        hcBlue,
        hcRed,
        hcDarkBlue,
        hcDarkCyan,
        hcDarkGreen,
        hcDarkMagenta,
        hcDarkRed,
        hcDarkYellow,
        hcDarkGray,
        hcLightGray,
        hcBlack
    };
    Q_ENUM(TMSHighlightColor)
};

using TMSCellAlignment = TMSEnums::TMSCellAlignment;
using TMSCellVerticalAligment = TMSEnums::TMSCellVerticalAligment;
using TMSStripStyleType = TMSEnums::TMSStripStyleType;
using TXlsxBorderStyle = TMSEnums::TXlsxBorderStyle;
using TDocxBorderStyle = TMSEnums::TDocxBorderStyle;
using TMSHighlightColor = TMSEnums::TMSHighlightColor;

// Element text and attribute values of the packages, through the one XML escaper
// (foundation/util/XmlEscape): markup characters as entities, characters XML cannot
// hold left out. The second argument is kept for the callers and changes nothing.
QString EscapeXMLText(const QString& text, bool dropControls = true);

// Attribute values; a value outside its enumeration gives an empty text.
QString HighlightColorName(int color);
QString CellAlignmentName(int alignment);
QString VerticalAlignmentName(int alignment);
QString XlsxBorderStyleName(int style);
QString DocxBorderStyleName(int style);

// Copies the four row styles and the strips of one export's options into another's.
template <typename Options> void AssignOfficeStyles(Options& target, const Options& source)
{
    target.HeaderStyle = source.HeaderStyle;
    target.CaptionRowStyle = source.CaptionRowStyle;
    target.DataStyle = source.DataStyle;
    target.FooterStyle = source.FooterStyle;
    target.StripStyleType = source.StripStyleType;
    target.StripStylesList = source.StripStylesList;
}

// Namespaces, relationship types and content types of ECMA-376.
namespace msxml {
inline constexpr char kPackageRelationships[] = "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr char kContentTypes[] = "http://schemas.openxmlformats.org/package/2006/content-types";
inline constexpr char kCoreProperties[] = "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";
inline constexpr char kExtendedProperties[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties";
inline constexpr char kVariantTypes[] = "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes";
inline constexpr char kRelationships[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr char kDublinCore[] = "http://purl.org/dc/elements/1.1/";
inline constexpr char kDcTerms[] = "http://purl.org/dc/terms/";
inline constexpr char kDcmiType[] = "http://purl.org/dc/dcmitype/";
inline constexpr char kSchemaInstance[] = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr char kRelExtendedProperties[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties";
inline constexpr char kRelCoreProperties[] =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
inline constexpr char kRelOfficeDocument[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr char kCtRelationships[] = "application/vnd.openxmlformats-package.relationships+xml";
inline constexpr char kCtXml[] = "application/xml";
inline constexpr char kCtExtendedProperties[] =
    "application/vnd.openxmlformats-officedocument.extended-properties+xml";
inline constexpr char kCtCoreProperties[] = "application/vnd.openxmlformats-package.core-properties+xml";
} // namespace msxml

} // namespace harlock
