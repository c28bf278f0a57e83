#pragma once

#include "exportkit/Halvane4.h"
#include "foundation/util/CommonClasses.h"

#include <QByteArray>
#include <QFont>
#include <QString>

#include <vector>

namespace harlock {

struct TRTFHeader {
    int Version = 1;
    QString CharSet = QStringLiteral("ansi");
    int DefaultFont = 0;
    int DefaultTab = 720;
};

struct TRTFFontTableItem {
    int Index = 0;
    QString Family = QStringLiteral("nil");
    QString Face;
    // "{\f0\fnil Arial;}"; a face outside 7-bit characters as \uN? escapes.
    QString Text() const;
};

struct TRTFColorTableItem {
    int Red = 0;
    int Green = 0;
    int Blue = 0;
    TColor Packed() const { return TColor(Red + Green * 256 + Blue * 65536); }
    QString Text() const;
};

// Every UTF-16 unit as "\uN?" but line feed, carriage return and backslash.
QString RTFEncodeText(const QString& text);
void RTFAppendEncoded(QString& out, const QString& text);

// Writes an RTF document whose font and colour tables grow as styles need them:
// a new entry is inserted into the tables already written, at byte positions of
// the stream, and the rest of the file moves on.
class TQRTFWriter : public THalvaneWriter {
public:
    enum TColorKind : int { ckText, ckBackground, ckHighlight };

    TQRTFWriter(THalvane4* owner, QIODevice* stream);

    TRTFHeader& Header() { return FHeader; }
    std::vector<TRTFFontTableItem>& FontTable() { return FFonts; }
    std::vector<TRTFColorTableItem>& ColorTable() { return FColors; }

    void WriteRTFHeader();
    void WriteFontTable();
    void WriteColorTable();
    // "\fN\fsS": the face's entry (added to the file when new) and twice the size.
    QString FontCode(const QFont& font, bool write);
    // "\cfN", "\cbpatN" or "\highlightN" for the colour's entry (added when new).
    QString ColorCode(TColor color, TColorKind kind);
    void InsertText(qint64 position, const QString& text);
    void InsertAt(qint64 position, const QByteArray& bytes);
    QString AlignToStr(THalvaneColAlign align) const override;

private:
    TRTFHeader FHeader;
    std::vector<TRTFFontTableItem> FFonts;
    std::vector<TRTFColorTableItem> FColors;
    qint64 FFontInsert = -1;  // byte position of the font table's closing brace
    qint64 FColorInsert = -1; // byte position of the colour table's closing brace
};

} // namespace harlock
