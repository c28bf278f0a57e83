/*
 * Produces the control words of an RTF document and lets its font and colour tables grow while the
 * body is already being written. A request for a code searches the table in memory; a new entry is
 * appended there and, once that table is in the stream, its text is spliced in before the closing
 * brace. The two brace positions are shared state: the font table has to be written before the
 * colour table, because a new font moves the colour position while a new colour leaves the font
 * position alone. Appending keeps the indexes already handed out valid.
 */
#include "exportkit/Halvane4RTFList.h"

#include "exportkit/Halvane4Messages.h"

#include <QBuffer>
#include <QFile>

#include <new>

namespace harlock {

namespace {

constexpr char16_t kLineFeed = 10;
constexpr char16_t kCarriageReturn = 13;
constexpr char16_t kBackslash = 92;
constexpr char16_t kLastPlain = 126;

// A face name stays readable where it is plain ASCII; braces, backslashes and
// anything beyond 7 bits become \uN? escapes.
QString encodeFace(const QString& face)
{
    QString out;
    for (QChar ch : face) {
        const char16_t u = ch.unicode();
        if (u >= u' ' && u <= kLastPlain && u != u'{' && u != u'}' && u != u'\\' && u != u';')
            out += ch;
        else
            out += QStringLiteral("\\u%1?").arg(unsigned(u));
    }
    return out;
}

// A table group of the items' texts; answers the byte position of its closing brace, where
// entries added later go in.
template <class T>
qint64 WriteTableGroup(TQRTFWriter& w, const QString& open, const std::vector<T>& items)
{
    QString text = open;
    for (const T& item : items)
        text += item.Text();
    w.Write(text);
    // Taken between the last entry and the brace, so bytes inserted here stay inside the group.
    const qint64 insert = w.Stream()->pos();
    w.WriteLn(QStringLiteral("}"));
    return insert;
}

} // namespace

void RTFAppendEncoded(QString& out, const QString& text)
{
    // "\u" + at most five digits + "?" per unit.
    constexpr qsizetype kMaxUnit = 8;
    const qsizetype start = out.size();
    // Room for the worst case is made once and trimmed at the end. "\line " needs six characters,
    // so it also fits the eight reserved per unit.
    out.resize(start + text.size() * kMaxUnit);
    char16_t* p = reinterpret_cast<char16_t*>(out.data()) + start;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u == kBackslash) {
            *p++ = u;
            continue;
        }
        // A line break inside a text (CR LF, LF or CR) is a line break of the paragraph;
        // written raw, RTF readers take it for nothing and join the words.
        if (u == kLineFeed || u == kCarriageReturn) {
            // CR LF is one break: the LF is skipped here, or the paragraph would get two.
            if (u == kCarriageReturn && i + 1 < text.size() && text[i + 1].unicode() == kLineFeed)
                ++i;
            // The loop also meets the literal's closing zero, which must not get into the text.
            for (const char16_t c : u"\\line ")
                if (c)
                    *p++ = c;
            continue;
        }
        *p++ = u'\\';
        *p++ = u'u';
        char16_t digits[5];
        int n = 0;
        // Digits come out lowest first and are written back in reverse. The test on n gives a zero
        // unit its single "0".
        for (unsigned v = u; v || n == 0; v /= 10)
            digits[n++] = char16_t(u'0' + v % 10);
        while (n)
            *p++ = digits[--n];
        *p++ = u'?';
    }
    out.resize(p - reinterpret_cast<const char16_t*>(out.constData()));
}

QString RTFEncodeText(const QString& text)
{
    QString out;
    RTFAppendEncoded(out, text);
    return out;
}

QString TRTFFontTableItem::Text() const
{
    // Family and face are filled in by one call, so a "%2" or "%3" within a face name is not taken
    // for a placeholder.
    return QStringLiteral("{\\f%1\\f%2 %3;}").arg(Index).arg(Family, encodeFace(Face));
}

QString TRTFColorTableItem::Text() const
{
    return QStringLiteral("\\red%1\\green%2\\blue%3;").arg(Red).arg(Green).arg(Blue);
}

TQRTFWriter::TQRTFWriter(THalvane4* owner, QIODevice* stream) : THalvaneWriter(owner, stream) {}

QString TQRTFWriter::AlignToStr(THalvaneColAlign align) const
{
    return AlignText(align, "\\ql", "\\qc", "\\qr");
}

void TQRTFWriter::WriteRTFHeader()
{
    Write(QStringLiteral("\\rtf%1").arg(FHeader.Version));
    Write(QStringLiteral("\\%1").arg(FHeader.CharSet));
    Write(QStringLiteral("\\deff%1").arg(FHeader.DefaultFont));
    WriteLn(QStringLiteral("\\deftab%1").arg(FHeader.DefaultTab));
}

void TQRTFWriter::WriteFontTable()
{
    FFontInsert = WriteTableGroup(*this, QStringLiteral("{\\fonttbl"), FFonts);
}

void TQRTFWriter::WriteColorTable()
{
    FColorInsert = WriteTableGroup(*this, QStringLiteral("{\\colortbl"), FColors);
}

QString TQRTFWriter::FontCode(const QFont& font, bool write)
{
    int index = -1;
    for (const TRTFFontTableItem& item : FFonts)
        if (item.Face.compare(font.family(), Qt::CaseInsensitive) == 0) {
            index = item.Index;
            break;
        }
    if (index < 0) {
        // Starting at -1 gives the first entry of an empty table index 0. Otherwise the new index
        // follows the greatest one, as entries carry their own numbers.
        int greatest = -1;
        for (const TRTFFontTableItem& item : FFonts)
            greatest = std::max(greatest, item.Index);
        TRTFFontTableItem item;
        item.Index = greatest + 1;
        item.Face = font.family();
        FFonts.push_back(item);
        index = item.Index;
        // While the position is -1 the table is not in the stream yet, and WriteFontTable will
        // write this entry with the others.
        if (FFontInsert >= 0) {
            const QByteArray bytes = EncodeBytes(item.Text(), Owner()->Encoding());
            InsertAt(FFontInsert, bytes);
            // The brace has moved behind the new entry, and so has the colour table that follows
            // it in the stream.
            FFontInsert += bytes.size();
            if (FColorInsert >= 0)
                FColorInsert += bytes.size();
        }
    }
    const QString code = QStringLiteral("\\f%1\\fs%2").arg(index).arg(font.pointSize() * 2);
    if (write)
        WriteLn(code);
    return code;
}

QString TQRTFWriter::ColorCode(TColor color, TColorKind kind)
{
    int index = -1;
    for (size_t i = 0; i < FColors.size(); ++i)
        if (FColors[i].Packed() == color) {
            index = int(i);
            break;
        }
    if (index < 0) {
        const auto c = uint32_t(color);
        // The lowest byte is red: 0xFF8000 gives red 0, green 128, blue 255, and Packed() turns
        // these back into the same number for the next search.
        FColors.push_back({int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)});
        index = int(FColors.size()) - 1;
        if (FColorInsert >= 0) {
            const QByteArray bytes = EncodeBytes(FColors.back().Text(), Owner()->Encoding());
            InsertAt(FColorInsert, bytes);
            FColorInsert += bytes.size();
        }
    }
    switch (kind) {
    case ckText:
        return QStringLiteral("\\cf%1").arg(index);
    case ckBackground:
        return QStringLiteral("\\cbpat%1").arg(index);
    case ckHighlight:
        break;
    }
    return QStringLiteral("\\highlight%1").arg(index);
}

void TQRTFWriter::InsertText(qint64 position, const QString& text)
{
    InsertAt(position, EncodeBytes(text, Owner()->Encoding()));
}

void TQRTFWriter::InsertAt(qint64 position, const QByteArray& bytes)
{
    QIODevice* stream = Stream();
    try {
        if (auto* buffer = qobject_cast<QBuffer*>(stream)) {
            buffer->buffer().insert(position, bytes);
            // The bytes were changed behind the device's back, so its position is moved to the new
            // end, where the body goes on.
            buffer->seek(buffer->size());
            return;
        }
        QByteArray rest;
        if (stream->isReadable()) {
            if (!stream->seek(position))
                throw EHalvaneError(DeviceErrorText(stream));
            rest = stream->readAll();
        } else if (auto* file = qobject_cast<QFile*>(stream)) {
            // Written only: the rest is read through a second handle.
            if (!file->flush())
                throw EHalvaneError(DeviceErrorText(file));
            // This handle sees what has reached the file; without the flush before it, buffered
            // bytes would be missing from the tail.
            QFile reader(file->fileName());
            if (!reader.open(QIODevice::ReadOnly) || !reader.seek(position))
                throw EHalvaneError(DeviceErrorText(&reader));
            rest = reader.readAll();
        } else {
            throw EHalvaneError(QStringLiteral("The stream cannot be read back"));
        }
        if (!stream->seek(position))
            throw EHalvaneError(DeviceErrorText(stream));
        for (const QByteArray* part : {&bytes, static_cast<const QByteArray*>(&rest)})
            if (stream->write(*part) != part->size())
                throw EHalvaneError(DeviceErrorText(stream));
    } catch (const std::bad_alloc&) {
        // Copying the tail may need much memory; a failure reaches the caller as the same
        // exception type as a device error.
        throw EHalvaneError(QStringLiteral("VirtualAlloc failed! :-("));
    }
}

} // namespace harlock
