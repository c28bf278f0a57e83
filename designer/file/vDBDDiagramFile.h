#pragma once
// The XML diagram file: every page of a diagram with its options, styles, print options, view
// ports and the positions and looks of its items, relations, comments and virtual relations.

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace harlock {

class TvDBDFloatObject;
class TvDBDModel;
class TvDBDObjectAttr;

// The colour standing for the default look's colour.
constexpr int32_t vDBDDefaultLookColor = 536870911;
// The font style standing for the default look's style.
inline constexpr char vDBDDefaultFontStyle[] = "---";
// The length of a font name; the default font is written as this many blanks.
constexpr int vDBDFontNameLength = 255;
// The current version of the format.
constexpr int32_t vDBDDiagramFileVersion = 1;

// How one drawn object differs from the default look of its type.
struct TvDBDLookData {
    QString FontName;
    int32_t FontColor = vDBDDefaultLookColor;
    int32_t FontSize = 0;
    QString FontStyle = QString::fromLatin1(vDBDDefaultFontStyle);
    int32_t PenColor = vDBDDefaultLookColor;
    int32_t BrushColor = vDBDDefaultLookColor;
    // All six attributes were present and not empty.
    bool Complete = false;
};

// The look of Obj against the default look Attr.
TvDBDLookData vDBDBuildLookData(const TvDBDFloatObject* obj, const TvDBDObjectAttr* attr);
// Applies a complete look over the default look Attr; an incomplete one changes nothing.
void vDBDApplyLookData(TvDBDFloatObject* obj, const TvDBDObjectAttr* attr,
                       const TvDBDLookData& look);

// Names with control characters, or beginning with "#", are stored as "#" and four hexadecimal
// digits per UTF-16 unit.
QString EncodeNameText(const QString& text);
// Decodes only a "#" followed by whole groups of four hexadecimal digits.
QString DecodeNameText(const QString& text);
// A ratio written with "." or ",": digits before the first other character are the integer
// part, digits after it the fraction.
double ParseRatioText(const QString& text);

// The whole diagram as the file's text; the same model always gives the same text.
QByteArray vDBDSaveDiagramFile(const TvDBDModel& model);
// Replaces the diagram's pages with those of the file. A file that is malformed, truncated, has
// another root or lacks a needed attribute throws EvDBDDiagramError naming FileName before the
// model is touched.
void vDBDLoadDiagramFile(TvDBDModel& model, const QByteArray& bytes, const QString& fileName);

// The older file form with a change history: "PROJECT", a 32-bit little-endian length L, L
// bytes of the history, then the diagram file up to the end. False when the bytes do not start
// with "PROJECT"; a length the file cannot hold throws EvDBDDiagramError naming FileName.
bool vDBDReadProjectForm(const QByteArray& bytes, const QString& fileName, QByteArray& history,
                         QByteArray& diagram);

} // namespace harlock
