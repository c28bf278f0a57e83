/*
 * Turns the exported sheets into one BIFF workbook. Execute opens the run's file, ExportSheets
 * checks the sources and sends each sheet through ExportSheet, and the sheet records go to a
 * temporary file, because the workbook's global part, which must stand before them, depends on
 * what the sheets turn out to need. Strings, formats and pictures collect meanwhile in FSST,
 * FRegistry and FStore, which the sheets share. WriteWorkbookGlobals comes last: it patches sizes
 * and offsets, writes the global part and copies the sheets behind it. A sheet's settings are put
 * into the component before its rows are read, and the component's own settings return after the
 * run.
 */
#include "exportkit/Halvane4XLS.h"

#include "platform/Clock.h"
#include "platform/RuntimeDir.h"

#include "exportkit/Halvane4ASCII.h"
#include "exportkit/Halvane4Common.h"
#include "exportkit/Halvane4IniFile.h"
#include "foundation/charsets/Charsets.h"
#include "foundation/charsets/EncoderStream.h"
#include "foundation/datetime/DateTimeFraction.h"
#include "foundation/locale/VersionInfo.h"
#include "foundation/util/DelphiFormat.h"
#include "platform/db/DataSet.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QImageReader>
#include <QFile>
#include <QTemporaryFile>
#include <QThread>
#include <QtEndian>

#include <cmath>

namespace harlock {

namespace {

const QString kXlsSection = QStringLiteral("XLS");
const QString kGeneralText = QStringLiteral("General");
// Spaces the keys of FStripXFs and FDataXFCache under row strips: the key is the column plus 1000
// times the style number, so column 3 in style 2 has key 2003. Keys stay distinct as long as a
// sheet has fewer than 1000 columns.
constexpr int kRowStripFactor = 1000;
// Bytes one column record takes in the sheet file, its header included. PatchColumnWidths steps
// from record to record by this size, so it has to match what WriteColumnInfo writes.
constexpr int kColInfoRecordSize = 15;
// Where the width word starts, counted from the start of the column record: behind the record
// header and the first and last column.
constexpr int kColInfoWidthOffset = 8;
// Tested with a bitwise and, so it must be one less than a power of two; 0xFF lets the thread
// yield after each 256th exported record.
constexpr int kYieldRowMask = 0xFF;

// The font whose "0" is the unit of the column widths. OpenWorkbook measures that digit once as
// FDigitWidth, and the default widths, the measured widths and the picture anchors all refer to
// it; another font in one of these places would make them disagree.
QFont referenceFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(10);
    return f;
}

double textPixelWidth(const QString& text, const QFont& font)
{
    return DisplayTextWidth(text, font);
}

// The function number of an aggregate.
uint16_t aggregateFunction(TxlsAggregate aggregate)
{
    switch (aggregate) {
    case aggSum:
        return 4;
    case aggAvg:
        return 5;
    case aggMin:
        return 6;
    case aggMax:
        return 7;
    // COUNT is function 0 of the file format, the same number that aggNone falls through to. The
    // callers therefore skip aggNone before they write a formula; otherwise it would come out as a
    // count.
    case aggCount:
    case aggNone:
        break;
    }
    return 0;
}

// A cell value as a real number; 0 when it does not convert.
double valueAsReal(const QVariant& value, const QString& text)
{
    if (value.userType() == qMetaTypeId<TSQLTimeStamp>())
        return value.value<TSQLTimeStamp>().ToDouble();
    if (value.userType() == qMetaTypeId<TDecimal>())
        return value.value<TDecimal>().ToDouble();
    bool ok = false;
    double v = 0;
    // Text is kept away from the direct conversion, so that it is trimmed first. A value that is
    // no text and does not convert falls back on the cell's text: an invalid value with the text "
    // 12.5 " gives 12.5. The parsing takes "." as the decimal sign whatever the locale, so "12,5"
    // gives 0.
    if (value.isValid() && value.typeId() != QMetaType::QString) {
        v = value.toDouble(&ok);
        if (ok)
            return v;
    }
    const QString t = value.typeId() == QMetaType::QString ? value.toString() : text;
    v = t.trimmed().toDouble(&ok);
    return ok ? v : 0;
}

// Whether a double gives an exact number back: a whole number within 2^53, a decimal at
// its scale. Other cell values count as exact.
bool ExactAsDouble(const QVariant& value)
{
    // Up to this bound, 9007199254740992, a double holds each whole number; the next one,
    // 9007199254740993, would already come back as its neighbour.
    constexpr qlonglong kExactDoubleInteger = qlonglong(1) << 53;
    if (value.userType() == qMetaTypeId<TDecimal>()) {
        const TDecimal decimal = value.value<TDecimal>();
        const QString digits = decimal.ToString();
        // A round trip through the double at the decimal's own scale. "0.10" comes back as "0.10"
        // and counts as exact; "12345678901234567.89" comes back as "12345678901234568.00", so
        // WriteSheetRow writes its digits as text instead.
        return QString::number(digits.toDouble(), 'f', decimal.Scale()) == digits;
    }
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::ULongLong) {
        const qlonglong v = value.toLongLong();
        return v >= -kExactDoubleInteger && v <= kExactDoubleInteger;
    }
    return true;
}

// The digits of an exact number.
QString ExactDigits(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<TDecimal>())
        return value.value<TDecimal>().ToString();
    return QString::number(value.toLongLong());
}

// The text for a value that OnAdvancedGetExportData has replaced. WriteSheetRow chooses the kind
// of cell by it: an invalid value gives an empty text and so a blank cell, a null gives the null
// text, which is written as a string, and the rest goes on by column type.
QString variantText(const QVariant& value, const THalvaneFormats& formats)
{
    if (!value.isValid())
        return QString();
    if (value.isNull())
        return formats.NULLString();
    if (value.userType() == qMetaTypeId<TSQLTimeStamp>())
        return value.value<TSQLTimeStamp>().ToString();
    if (value.userType() == qMetaTypeId<TDecimal>())
        return value.value<TDecimal>().ToString();
    return value.toString();
}

} // namespace

// ---------------------------------------------------------------- sheet extras

namespace {

// Day 0 of the date serials used here; 1900-01-01 is day 2. delphiDateTime counts from it and
// TxlsCell::LoadFromIni counts back with it, so both must use the same day.
const QDate kDelphiEpoch(1899, 12, 30);

// Whole days since the epoch plus the time as a fraction of a day: 1900-01-01 06:00 gives 2.25.
// The fraction is added upwards before the epoch too, so 1899-12-29 06:00 gives -0.75; the way
// back therefore has to split with floor and not by cutting off the decimals.
double delphiDateTime(const QDateTime& value)
{
    constexpr double kMsecsPerDay = 86400000.0;
    return double(kDelphiEpoch.daysTo(value.date())) +
           double(value.time().msecsSinceStartOfDay()) / kMsecsPerDay;
}

double delphiNow()
{
    return delphiDateTime(CurrentDateTime());
}

double delphiToday()
{
    return double(kDelphiEpoch.daysTo(CurrentDate()));
}

} // namespace

// Col and Row count from 1, as the writers subtract one from them, so the 0 of a missing key names
// no cell. A Style outside the known range is moved to the nearest end instead of being refused.
// The cell format is read from the same section as the link.
void TxlsHyperlink::LoadFromIni(TQIniFile& ini, const QString& s)
{
    Col = ini.ReadInt(s, QStringLiteral("Col"), 0);
    Row = ini.ReadInt(s, QStringLiteral("Row"), 0);
    Style = TxlsHyperlinkStyle(std::clamp(ini.ReadInt(s, QStringLiteral("Style"), 0),
                                          int(TxlsExtrasEnums::hlsURL),
                                          int(TxlsExtrasEnums::hlsLocalFile)));
    Title = ini.ReadWideString(s, QStringLiteral("Title"), QString());
    Target = ini.ReadWideString(s, QStringLiteral("Target"), QString());
    ScreenTip = ini.ReadWideString(s, QStringLiteral("ScreenTip"), QString());
    Format.LoadFromIni(ini, s);
}

// Goes by the extension alone; the file is neither opened nor required to exist. " logo.JPG "
// gives pkJPEG, a name without an extension gives pkNone. The callers take different subsets:
// PrepareStore accepts JPEG, PNG, BMP and GIF, WriteBackground accepts the metafiles and icons but
// no PNG.
TxlsGraphic::TPictureKind TxlsGraphic::PictureKind() const
{
    QString ext = QFileInfo(FileName.trimmed()).suffix().trimmed().toUpper();
    if (ext == QLatin1String("WMF"))
        return pkWMF;
    if (ext == QLatin1String("EMF"))
        return pkEMF;
    if (ext == QLatin1String("JPG") || ext == QLatin1String("JPEG"))
        return pkJPEG;
    if (ext == QLatin1String("PNG"))
        return pkPNG;
    if (ext == QLatin1String("GIF"))
        return pkGIF;
    if (ext == QLatin1String("BMP") || ext == QLatin1String("QBMP"))
        return pkBMP;
    if (ext == QLatin1String("ICO"))
        return pkICO;
    return pkNone;
}

void TxlsGraphic::Clear()
{
    Data.clear();
    Width = Height = 0;
}

// Lays the picture out the way a Windows bitmap stores it: the bottom row first, blue before green
// before red, each row filled up to a multiple of four bytes. The result holds pixels only, so the
// caller passes width and height to the record separately.
QByteArray TxlsGraphic::BitmapPixels(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const int width = rgb.width(), height = rgb.height();
    // Rounds the row up to four bytes: 5 pixels need 15 bytes and take 16. The width is widened
    // before the multiplication, so the product is not computed as an int.
    const qsizetype stride = (qsizetype(width) * 3 + 3) / 4 * 4;
    // Filled with zeros because the loop below writes the pixels only; the padding bytes at the
    // row ends keep this value.
    QByteArray out(stride * height, '\0');
    for (int y = 0; y < height; ++y) {
        // Row 0 of the output is the last line of the image, which turns the picture upside down
        // as the format wants it.
        const uchar* from = rgb.constScanLine(height - 1 - y);
        char* to = out.data() + stride * y;
        for (int x = 0; x < width; ++x) {
            to[3 * x] = char(from[3 * x + 2]);
            to[3 * x + 1] = char(from[3 * x + 1]);
            to[3 * x + 2] = char(from[3 * x]);
        }
    }
    return out;
}

namespace {

// The bytes hold as much as the picture's own headers say it has.
bool pictureIsWhole(const QByteArray& b)
{
    // Both readers take the bytes unchecked, so each use below must come after a size test that
    // covers the offset.
    const auto u16 = [&](qsizetype at) { return qFromLittleEndian<uint16_t>(b.constData() + at); };
    const auto i32 = [&](qsizetype at) { return qFromLittleEndian<int32_t>(b.constData() + at); };
    if (b.startsWith("BM")) {
        constexpr int kFileHeader = 14;
        // 26 bytes reach to the end of the last field read for the short header: the bit count at
        // offset 24 takes two bytes.
        if (b.size() < kFileHeader + 12)
            return false;
        const qint64 offset = qFromLittleEndian<uint32_t>(b.constData() + 10);
        const uint32_t info = qFromLittleEndian<uint32_t>(b.constData() + kFileHeader);
        qint64 width = 0, height = 0, bits = 0, compression = 0;
        if (info == 12) {
            width = u16(18);
            height = u16(20);
            bits = u16(24);
        } else {
            // The long header needs 54 bytes in all, which covers the compression field at offset
            // 30. A size between 12 and 40, or one cut off by the end of the data, is refused.
            if (info < 40 || b.size() < kFileHeader + 40)
                return false;
            width = i32(18);
            // A negative height marks a bitmap stored from the top down; for the size only its
            // amount counts. It is widened before abs because the smallest 32-bit integer has no
            // positive counterpart of its own width.
            height = std::abs(qint64(i32(22)));
            bits = u16(28);
            compression = qFromLittleEndian<uint32_t>(b.constData() + 30);
        }
        constexpr int kRGB = 0, kBitFields = 3;
        if (compression != kRGB && compression != kBitFields)
            return true; // run-length data: its decoder checks its own end
        // Bytes of one pixel row, rounded up to whole 32-bit words: 10 pixels of 24 bits are 240
        // bits, (240 + 31) / 32 is 8 words, so 32 bytes.
        const qint64 stride = (width * bits + 31) / 32 * 4;
        return width > 0 && height > 0 && offset + stride * height <= b.size();
    }
    if (b.startsWith("\x89PNG"))
        return b.contains("IEND");
    // The end marker has to lie behind the two bytes of the start marker; lastIndexOf gives -1
    // when there is none, which fails the test too.
    if (b.startsWith("\xFF\xD8"))
        return b.lastIndexOf("\xFF\xD9") > 1;
    if (b.startsWith("GIF8")) {
        // Zero bytes after the trailer are passed over, so a GIF padded at its end, as from a
        // field of fixed length, still counts as whole. Data of zeros alone cannot get here, since
        // it begins with "GIF8".
        qsizetype end = b.size();
        while (end > 0 && b[end - 1] == '\0')
            --end;
        return end > 0 && b[end - 1] == ';';
    }
    // Kinds without a test of their own pass, and the decoder decides about them.
    return true;
}

} // namespace

// A decoder may return an image for data that was cut short, with part of the picture missing, so
// completeness is tested before decoding. The image is reset first, so a picture left in it by the
// caller does not survive a refusal. The reader gets no format name and recognises the kind from
// the bytes.
bool TxlsGraphic::DecodePicture(const QByteArray& bytes, QImage& image)
{
    image = QImage();
    if (bytes.isEmpty() || !pictureIsWhole(bytes))
        return false;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.read(&image) && !image.isNull();
}

namespace {

// "<prefix>N" with the smallest N not among taken (ignoring case).
QString freeNumberedName(const QString& prefix, const QStringList& taken)
{
    // Ends because taken is finite. Gaps are filled again: with Picture_0 and Picture_2 taken the
    // result is Picture_1.
    for (int n = 0;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!taken.contains(name, Qt::CaseInsensitive))
            return name;
    }
}

} // namespace

TxlsPicture& TxlsPictures::Add()
{
    // The names are collected before the new item exists, so that its own still unset name plays
    // no part in the choice.
    QStringList taken;
    for (int i = 0; i < Count(); ++i)
        taken << Items(i).Name;
    TxlsPicture& p = TxlsCollection<TxlsPicture>::Add();
    p.Name = freeNumberedName(QStringLiteral("Picture_"), taken);
    return p;
}

// Images refer to pictures by name without regard to case, so two names that differ in case alone
// would be ambiguous. The item itself is left out of the comparison, which lets "Logo" become
// "LOGO". Both checks come before the assignment: after an exception the old name still stands.
// The index must be a valid one.
void TxlsPictures::SetName(int index, const QString& name)
{
    if (name.isEmpty())
        throw EHalvaneError(QStringLiteral("A picture name cannot be empty"));
    for (int i = 0; i < Count(); ++i)
        if (i != index && Items(i).Name.compare(name, Qt::CaseInsensitive) == 0)
            throw EHalvaneError(QStringLiteral("A picture %1 already exists").arg(name));
    Items(index).Name = name;
}

// Sets index in both outcomes: the position of the match, or -1 together with false, so a caller
// must not use it as a subscript before looking at the result.
bool TxlsPictures::Find(const QString& name, int& index) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i).Name.compare(name, Qt::CaseInsensitive) == 0) {
            index = i;
            return true;
        }
    index = -1;
    return false;
}

TxlsImage& TxlsImages::Add()
{
    QStringList taken;
    for (int i = 0; i < Count(); ++i)
        taken << Items(i).Title;
    TxlsImage& image = TxlsCollection<TxlsImage>::Add();
    image.Title = freeNumberedName(QStringLiteral("Image_"), taken);
    return image;
}

// With several images of the same title the first one wins; index is -1 when there is none.
bool TxlsImages::Find(const QString& title, int& index) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i).Title.compare(title, Qt::CaseInsensitive) == 0) {
            index = i;
            return true;
        }
    index = -1;
    return false;
}

// Joins the lines, strips blanks and control characters from both ends and drops the carriage
// returns, which leaves a single line feed between lines. The lines "", " a" and "b " become "a",
// line feed, "b", three characters. WriteSheetDrawings takes the length of this result for the
// text records, so it must measure after this step and not before.
QString TxlsNote::Text() const
{
    QString text = Lines.join(QStringLiteral("\r\n"));
    qsizetype first = 0, last = text.size();
    while (first < last && text.at(first).unicode() <= ' ')
        ++first;
    while (last > first && text.at(last - 1).unicode() <= ' ')
        --last;
    text = text.mid(first, last - first);
    text.remove(QLatin1Char('\r'));
    return text;
}

// Gives the note a box two columns wide and five rows high, to the right of its cell and starting
// one row above it. Col and Row count from 1 while the anchor counts from 0, so Col unchanged
// already means the next column. A note at column 2, row 5 gets columns 2 to 4 and rows 3 to 8. In
// rows 1 and 2 the box starts at the top of the sheet.
TmsoAnchor TxlsNote::GetAnchor() const
{
    TmsoAnchor a;
    a.Col1 = uint16_t(Col);
    a.Row1 = uint16_t(Row < 3 ? 0 : Row - 2);
    a.Col2 = uint16_t(Col + 2);
    a.Row2 = uint16_t(a.Row1 + 5);
    return a;
}

void TxlsNote::LoadFromIni(TQIniFile& ini, const QString& s)
{
    Col = ini.ReadInt(s, QStringLiteral("Col"), 0);
    Row = ini.ReadInt(s, QStringLiteral("Row"), 0);
    Lines.clear();
    // The lines stand in a section of their own, since their keys are numbered and would mix with
    // the note's settings.
    const QString linesSection = s + QStringLiteral("_LINES");
    if (IniSectionHasValues(ini, linesSection)) {
        QStringList values;
        ini.ReadWideSectionValues(linesSection, values);
        for (const QString& v : values) {
            // Only the first "=" separates the key, so "line0=a=b" gives the line "a=b". An entry
            // without "=" becomes an empty line and is not dropped, which keeps the lines below it
            // at their place.
            const qsizetype eq = v.indexOf(QLatin1Char('='));
            Lines << (eq < 0 ? QString() : v.mid(eq + 1));
        }
    }
    Format.LoadFromIni(ini, s);
}

// The four corners count from 1, like the ranges ColumnDataRange returns; chartAI subtracts one
// from each. Missing keys read as 0, the value of a corner that is not given.
void TxlsDataRange::LoadFromIni(TQIniFile& ini, const QString& s)
{
    Col1 = ini.ReadInt(s, QStringLiteral("Col1"), 0);
    Row1 = ini.ReadInt(s, QStringLiteral("Row1"), 0);
    Col2 = ini.ReadInt(s, QStringLiteral("Col2"), 0);
    Row2 = ini.ReadInt(s, QStringLiteral("Row2"), 0);
}

namespace {

// Reads a stored ordinal and forces it into 0 to last, so last must be the enumeration's final
// value and the enumeration must start at 0 without gaps. A stored 99 for the legend placement
// becomes clpLeft, a negative number becomes the first value; the fallback is used when the key is
// missing.
template <typename E>
E enumFromIni(TQIniFile& ini, const QString& s, const char* key, E fallback, E last)
{
    return E(std::clamp(ini.ReadInt(s, QLatin1String(key), int(fallback)), 0, int(last)));
}

} // namespace

void TxlsChartSeries::LoadFromIni(TQIniFile& ini, const QString& s)
{
    Color = enumFromIni(ini, s, "Color", TxlsColor(0), TxlsColor(kXlsColorCount - 1));
    Title = ini.ReadWideString(s, QStringLiteral("Title"), QString());
    DataColumn = ini.ReadWideString(s, QStringLiteral("Column"), QString());
    DataRangeType =
        enumFromIni(ini, s, "DataRangeType", TxlsChartEnums::rtColumn, TxlsChartEnums::rtCustom);
    DataRange.LoadFromIni(ini, s);
}

void TxlsChart::LoadFromIni(TQIniFile& ini, const QString& s)
{
    Series.Clear();
    AutoColor = ini.ReadBool(s, QStringLiteral("AutoColor"), true);
    LegendPlacement =
        enumFromIni(ini, s, "LegendPlacement", TxlsChartEnums::clpRight, TxlsChartEnums::clpLeft);
    ShowLegend = ini.ReadBool(s, QStringLiteral("ShowLegend"), true);
    Style = enumFromIni(ini, s, "Style", TxlsChartEnums::xcsColumn, TxlsChartEnums::xcsRadarArea);
    Title = ini.ReadWideString(s, QStringLiteral("Title"), QString());
    CategoryLabelsType = enumFromIni(ini, s, "CategoryLabelsType", TxlsChartEnums::rtColumn,
                                     TxlsChartEnums::rtCustom);
    CategoryLabelsColumn = ini.ReadWideString(s, QStringLiteral("CategoryLabelsColumn"), QString());
    // The underscore behind the chart's section name keeps the charts apart: with "CHART1" the
    // prefix is "CHART1_SERIES_", which "CHART10_SERIES_0" does not match.
    const QString prefix = s + QStringLiteral("_SERIES_");
    // The series come in the order in which the sections are returned, and no sorting by their
    // number follows; that order is the one in which WriteChart numbers them.
    for (const QByteArray& name : ini.ReadSections()) {
        const QString section = DecodeText(name, ctAscii);
        if (section.startsWith(prefix, Qt::CaseInsensitive))
            Series.Add().LoadFromIni(ini, section);
    }
    CategoryLabels.LoadFromIni(ini, s);
    TxlsChartAutoPosition& a = Position.AutoPosition;
    a.Placement =
        enumFromIni(ini, s, "ChartPlacement", TxlsChartEnums::cpBottom, TxlsChartEnums::cpRight);
    a.Height = ini.ReadInt(s, QStringLiteral("ChartHeight"), 10);
    a.Left = ini.ReadInt(s, QStringLiteral("ChartLeft"), 0);
    a.Top = ini.ReadInt(s, QStringLiteral("ChartTop"), 0);
    a.Width = ini.ReadInt(s, QStringLiteral("ChartWidth"), 5);
    TxlsChartCustomPosition& c = Position.CustomPosition;
    c.X1 = ini.ReadInt(s, QStringLiteral("X1"), 0);
    c.Y1 = ini.ReadInt(s, QStringLiteral("Y1"), 0);
    c.X2 = ini.ReadInt(s, QStringLiteral("X2"), 0);
    c.Y2 = ini.ReadInt(s, QStringLiteral("Y2"), 0);
    Position.PositionType =
        enumFromIni(ini, s, "PositionType", TxlsChartEnums::cptAuto, TxlsChartEnums::cptCustom);
}

// Works out the chart's cell rectangle, counted from 0, from the extent of the cells written so
// far. It therefore has to be called after the sheet's rows and links are out, as
// WriteSheetDrawings does. Each corner is clamped by row and col, so a chart placed far outside
// the sheet collapses onto its edge.
TmsoAnchor TxlsChart::GetAnchor(int firstRow, int lastRow, int firstCol, int lastCol) const
{
    // Anchor cells are words; a place past the sheet's last cell is its last. Template
    // values may be any integer, so the sums are taken wide.
    const auto row = [](int64_t v) { return uint16_t(std::clamp<int64_t>(v, 0, kXlsMaxRows - 1)); };
    const auto col = [](int64_t v) { return uint16_t(std::clamp<int64_t>(v, 0, kXlsMaxColumns)); };
    TmsoAnchor a;
    // The custom corners count from 1 and refer to the sheet itself, so the written extent plays
    // no part here.
    if (Position.PositionType == TxlsChartEnums::cptCustom) {
        const TxlsChartCustomPosition& c = Position.CustomPosition;
        a.Col1 = col(int64_t(c.X1) - 1);
        a.Row1 = row(int64_t(c.Y1) - 1);
        a.Col2 = col(int64_t(c.X2) - 1);
        a.Row2 = row(int64_t(c.Y2) - 1);
        return a;
    }
    const TxlsChartAutoPosition& p = Position.AutoPosition;
    int64_t top = 0, left = 0;
    // Below the data, the offsets count from the row after the last written one and from the first
    // written column: a last row of 10 with Top 0 and Height 10 gives rows 11 to 21. A sheet
    // without cells still has a negative extent, which counts as 0 and puts the chart at row 1.
    if (p.Placement == TxlsChartEnums::cpBottom) {
        top = std::max<int64_t>(int64_t(lastRow) + p.Top, 0) + 1;
        left = std::max<int64_t>(int64_t(firstCol) + p.Left, 0);
    } else {
        // Beside the data, Top counts from the top of the sheet and Left from the column behind
        // the last written one: a last column of 4 with Left 0 and Width 5 gives columns 5 to 10.
        top = std::max<int64_t>(p.Top, 0);
        left = std::max<int64_t>(int64_t(lastCol) + p.Left, 0) + 1;
    }
    Q_UNUSED(firstRow);
    a.Row1 = row(top);
    a.Col1 = col(left);
    a.Row2 = row(std::max<int64_t>(top + p.Height, 0));
    a.Col2 = col(std::max<int64_t>(left + p.Width, 0));
    return a;
}

// The format is put together from the defaults in force when the cell is made; a later change of
// the defaults does not reach it. The value starts as today at midnight, from which LoadFromIni
// also fills in missing date parts.
TxlsCell::TxlsCell()
    : DateTimeFormat(THalvaneFormatDefaults::Current().ShortDateFormat + QLatin1Char(' ') +
                     THalvaneFormatDefaults::Current().LongTimeFormat),
      DateTimeValue(delphiToday())
{
}

QString TxlsCell::DisplayName() const
{
    return QStringLiteral("Col: %1 Row: %2 ").arg(Col).arg(Row);
}

// A cell keeps a value for each type side by side, and CellType picks the one that counts. A date
// comes out as its day serial, a double and not a QDateTime; SetValue takes such a number back
// unchanged.
QVariant TxlsCell::Value() const
{
    switch (CellType) {
    case TxlsExtrasEnums::ctBoolean:
        return BooleanValue;
    case TxlsExtrasEnums::ctDateTime:
        return DateTimeValue;
    case TxlsExtrasEnums::ctNumeric:
        return NumericValue;
    case TxlsExtrasEnums::ctString:
        break;
    }
    return StringValue;
}

// Converts to the cell's current type, so CellType has to be set first. Input that does not
// convert raises no error but leaves a substitute: false for a boolean, the present moment for a
// date, 0 for a number. The values kept for the other types are not touched.
void TxlsCell::SetValue(const QVariant& value)
{
    const bool isText = value.typeId() == QMetaType::QString;
    const QString text = value.toString().trimmed();
    bool ok = false;
    switch (CellType) {
    case TxlsExtrasEnums::ctBoolean:
        // "TRUE" and "false" are taken as words in any case, other text as a number: "2" gives
        // true, while "0" and "yes" give false.
        if (value.typeId() == QMetaType::Bool) {
            BooleanValue = value.toBool();
        } else if (isText && (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                              text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)) {
            BooleanValue = text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        } else {
            const double v = isText ? text.toDouble(&ok) : value.toDouble(&ok);
            BooleanValue = ok && v != 0;
        }
        break;
    case TxlsExtrasEnums::ctDateTime:
        if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate) {
            const QDateTime dt = value.toDateTime();
            ok = dt.isValid();
            if (ok)
                DateTimeValue = delphiDateTime(dt);
        } else if (isText) {
            try {
                // The conversion reports bad text by an exception; it is swallowed here, ok stays
                // false and the fallback below sets the time.
                DateTimeValue = StrToDateTimeWithFraction(text, 0);
                ok = true;
            } catch (const EConvertError&) {
            }
        } else {
            // A plain number is taken as a day serial, the form that Value returns.
            DateTimeValue = value.toDouble(&ok);
        }
        if (!ok)
            DateTimeValue = delphiNow();
        break;
    case TxlsExtrasEnums::ctNumeric:
        NumericValue = isText ? text.toDouble(&ok) : value.toDouble(&ok);
        if (!ok)
            NumericValue = 0;
        break;
    case TxlsExtrasEnums::ctString:
        // Takes the value's text as it came, not the trimmed copy: blanks at the ends belong to a
        // string cell.
        StringValue = value.toString();
        break;
    }
}

// Each key falls back on what the cell holds now, so a section may give just the parts that
// differ. Invalid input raises EConvertError part of the way through: the type, the position and
// the formats have been replaced by then.
void TxlsCell::LoadFromIni(TQIniFile& ini, const QString& s)
{
    CellType =
        TxlsCellType(std::clamp(ini.ReadInt(s, QStringLiteral("CellType"), int(CellType)),
                                int(TxlsExtrasEnums::ctBoolean), int(TxlsExtrasEnums::ctString)));
    Col = ini.ReadInt(s, QStringLiteral("Col"), Col);
    Row = ini.ReadInt(s, QStringLiteral("Row"), Row);
    DateTimeFormat = ini.ReadWideString(s, QStringLiteral("DateTimeFormat"), DateTimeFormat);
    NumericFormat = ini.ReadWideString(s, QStringLiteral("NumericFormat"), NumericFormat);
    BooleanValue = ini.ReadBool(s, QStringLiteral("BooleanValue"), BooleanValue);
    // Splits the stored serial into day and time so that missing keys can keep their part. With
    // floor the fraction is not negative before the epoch either: -0.75 is day -1 at 06:00. The
    // time is added to the full date and not to a time alone, so a fraction that rounds up to 24
    // hours moves on to the next day.
    QDateTime current(kDelphiEpoch.addDays(qint64(std::floor(DateTimeValue))), QTime(0, 0));
    current = current.addMSecs(
        qint64(std::llround((DateTimeValue - std::floor(DateTimeValue)) * 86400000.0)));
    const QDate d(ini.ReadInt(s, QStringLiteral("Year"), current.date().year()),
                  ini.ReadInt(s, QStringLiteral("Month"), current.date().month()),
                  ini.ReadInt(s, QStringLiteral("Day"), current.date().day()));
    const QTime t(ini.ReadInt(s, QStringLiteral("Hour"), current.time().hour()),
                  ini.ReadInt(s, QStringLiteral("Min"), current.time().minute()),
                  ini.ReadInt(s, QStringLiteral("Sec"), current.time().second()),
                  ini.ReadInt(s, QStringLiteral("MSec"), current.time().msec()));
    // Parts from the section and parts kept from the old value can clash: Month 2 from the file
    // with a kept day 31 is no date and ends here.
    if (!d.isValid() || !t.isValid())
        throw EConvertError(QStringLiteral("Invalid date or time in section %1").arg(s));
    DateTimeValue = delphiDateTime(QDateTime(d, t));
    const QString separator =
        ini.ReadWideString(s, QStringLiteral("Separator"), QStringLiteral("."));
    QString number = ini.ReadWideString(s, QStringLiteral("NumericValue"), QString());
    // An empty or missing number keeps the old value. Otherwise the first character of the stored
    // separator is replaced by a point, so "3,5" stored with "," reads as 3.5 whatever the locale.
    if (!number.isEmpty()) {
        if (!separator.isEmpty())
            number.replace(separator.at(0), QLatin1Char('.'));
        bool ok = false;
        const double v = number.trimmed().toDouble(&ok);
        if (!ok)
            throw EConvertError(
                QStringLiteral("'%1' is not a valid floating point value").arg(number));
        NumericValue = v;
    }
    StringValue = ini.ReadWideString(s, QStringLiteral("StringValue"), StringValue);
    Format.LoadFromIni(ini, s);
}

// ---------------------------------------------------------------- options and sheets

TXLSOptions::TXLSOptions()
{
    CaptionsFormat.Font.Style = xfsBold;
    HyperlinkFormat.Font.Color = clrBlue;
    HyperlinkFormat.Font.Underline = fulSingle;
}

// The one place that replaces an empty title. LoadFromComponent reads through it, so a sheet made
// from the component's settings has a name to show.
QString TXLSOptions::SheetTitle() const
{
    return FSheetTitle.isEmpty() ? QStringLiteral("Sheet1") : FSheetTitle;
}

TxlsSheet::TxlsSheet() : Formats(std::make_unique<THalvaneFormats>()) {}

TxlsSheet::~TxlsSheet() = default;

// Copies the settings and leaves the state of a run alone: CurrentRow, RecNo, the sub-aggregates
// and the index stay those of the target. SplitSheet fills the continuation sheet through it, so a
// setting needed for the rows after a split has to be copied here.
void TxlsSheet::Assign(const TxlsSheet& s)
{
    AutoCalcColWidth = s.AutoCalcColWidth;
    Title = s.Title;
    Options = s.Options;
    FieldFormats = s.FieldFormats;
    StripStyles = s.StripStyles;
    StripType = s.StripType;
    Aggregates = s.Aggregates;
    MergedCells = s.MergedCells;
    Hyperlinks = s.Hyperlinks;
    Cells = s.Cells;
    Notes = s.Notes;
    Images = s.Images;
    Charts = s.Charts;
    Background = s.Background;
    SubAggControlColumn = s.SubAggControlColumn;
    ExportSource = s.ExportSource;
    DataSet = s.DataSet;
    CustomSource = s.CustomSource;
    ListView = s.ListView;
    DBGrid = s.DBGrid;
    StringGrid = s.StringGrid;
    HeaderRows = s.HeaderRows;
    StartDataCol = s.StartDataCol;
    FooterRows = s.FooterRows;
    ExportedFields = s.ExportedFields;
    Captions = s.Captions;
    UserFormats = s.UserFormats;
    ColumnsWidth = s.ColumnsWidth;
    Header = s.Header;
    Footer = s.Footer;
    // Each sheet owns its formats object, so the contents are copied; taking over the pointer
    // would give one object two owners.
    Formats->Assign(*s.Formats);
    AllowCaptions = s.AllowCaptions;
    GoToFirstRecord = s.GoToFirstRecord;
    ExportRecCount = s.ExportRecCount;
    SkipRecCount = s.SkipRecCount;
    CurrentRecordOnly = s.CurrentRecordOnly;
    OnlyVisibleFields = s.OnlyVisibleFields;
    AutoCalcStrType = s.AutoCalcStrType;
    CaptionRow = s.CaptionRow;
    SplitByRows = s.SplitByRows;
}

// Used twice by ExportSheets: to keep the component's settings during a run and to build the
// temporary sheet when no sheet is exported. StoreToComponent is its counterpart for the return.
void TxlsSheet::LoadFromComponent(const THalvane4XLS& c)
{
    AutoCalcColWidth = c.AutoCalcColWidth();
    Title = c.Options().SheetTitle();
    SplitByRows = c.SplitByRows();
    Options = c.Options();
    FieldFormats = c.FieldFormats();
    StripType = c.StripType();
    StripStyles = c.StripStyles();
    Aggregates = c.Aggregates();
    MergedCells = c.MergedCells();
    Hyperlinks = c.Hyperlinks();
    Cells = c.Cells();
    Notes = c.Notes();
    Images = c.Images();
    Charts = c.Charts();
    Background = c.Background();
    ExportSource = c.ExportSource();
    DataSet = c.DataSet();
    CustomSource = c.CustomSource();
    ListView = c.ListView();
    DBGrid = c.DBGrid();
    StringGrid = c.StringGrid();
    ExportedFields = c.ExportedFields();
    HeaderRows = c.HeaderRows();
    StartDataCol = c.StartDataCol();
    FooterRows = c.FooterRows();
    Header = c.Header();
    Captions = c.Captions();
    Footer = c.Footer();
    Formats->Assign(*c.Formats());
    UserFormats = c.UserFormats();
    ColumnsWidth = c.ColumnsWidth();
    AllowCaptions = c.AllowCaptions();
    GoToFirstRecord = c.GoToFirstRecord();
    ExportRecCount = c.ExportRecCount();
    SkipRecCount = c.SkipRecCount();
    CurrentRecordOnly = c.CurrentRecordOnly();
    OnlyVisibleFields = c.OnlyVisibleFields();
    AutoCalcStrType = c.AutoCalcStrType();
    CaptionRow = c.CaptionRow();
    SubAggControlColumn = c.SubAggControlColumn();
    DefRowHeight = c.DefRowHeight();
}

void TxlsSheet::StoreToComponent(THalvane4XLS& c) const
{
    c.SetAutoCalcColWidth(AutoCalcColWidth);
    c.SetSplitByRows(SplitByRows);
    c.Options() = Options;
    // After the options as a whole, since assigning them replaces the title as well.
    c.Options().SetSheetTitle(Title);
    c.FieldFormats() = FieldFormats;
    c.SetStripType(StripType);
    c.StripStyles() = StripStyles;
    c.Aggregates() = Aggregates;
    c.MergedCells() = MergedCells;
    c.Hyperlinks() = Hyperlinks;
    c.Cells() = Cells;
    c.Notes() = Notes;
    c.Images() = Images;
    c.Charts() = Charts;
    c.Background() = Background;
    c.SetExportSource(ExportSource);
    c.SetDataSet(DataSet);
    c.SetCustomSource(CustomSource);
    c.SetListView(ListView);
    c.SetDBGrid(DBGrid);
    c.SetStringGrid(StringGrid);
    c.SetExportedFields(ExportedFields);
    c.SetHeaderRows(HeaderRows);
    c.SetStartDataCol(StartDataCol);
    c.SetFooterRows(FooterRows);
    c.SetHeader(Header);
    c.SetCaptions(Captions);
    c.SetFooter(Footer);
    c.SetFormats(Formats.get());
    c.SetUserFormats(UserFormats);
    c.SetColumnsWidth(ColumnsWidth);
    c.SetAllowCaptions(AllowCaptions);
    c.SetGoToFirstRecord(GoToFirstRecord);
    c.SetExportRecCount(ExportRecCount);
    c.SetSkipRecCount(SkipRecCount);
    c.SetCurrentRecordOnly(CurrentRecordOnly);
    c.SetOnlyVisibleFields(OnlyVisibleFields);
    c.SetAutoCalcStrType(AutoCalcStrType);
    c.SetCaptionRow(CaptionRow);
    c.SetSubAggControlColumn(SubAggControlColumn);
    c.SetDefRowHeight(DefRowHeight);
}

// The link gets its own copy of the sheet's link format, so a later change of the options leaves
// the links made before as they are.
TxlsHyperlink& TxlsSheet::AddHyperlink()
{
    TxlsHyperlink& h = Hyperlinks.Add();
    h.Format.Assign(Options.HyperlinkFormat);
    return h;
}

TxlsNote& TxlsSheet::AddNote()
{
    TxlsNote& n = Notes.Add();
    n.Format = Options.NoteFormat;
    return n;
}

// Finds the cells a column was written to and gives them counted from 1. The lookup folds case
// just as WriteSheetSuffix does when it stores the ranges. Before that step of the sheet, for an
// unknown name or for a column without written rows the result is false and range keeps its
// contents. Stored rows 1 to 10 in column 2 come out as rows 2 to 11 in column 3.
bool TxlsSheet::ColumnDataRange(const QString& name, TxlsDataRange& range) const
{
    const auto it = ColumnRanges.constFind(name.toCaseFolded());
    if (it == ColumnRanges.constEnd() || it->FirstRow < 0)
        return false;
    range.Col1 = it->FirstCol + 1;
    range.Row1 = it->FirstRow + 1;
    range.Col2 = it->LastCol + 1;
    range.Row2 = it->LastRow + 1;
    return true;
}

// An index outside the list goes to the nearest end. The title counts the sheets and not the
// position: the third sheet is "Sheet 3" even when it is put first. The list holds pointers, so
// references to other sheets survive the insertion; ExportSheet relies on that when SplitSheet
// inserts behind the sheet it is still writing.
TxlsSheet& TxlsSheets::Insert(int index)
{
    index = std::clamp(index, 0, Count());
    auto sheet = std::make_unique<TxlsSheet>();
    sheet->Title = QStringLiteral("Sheet %1").arg(Count() + 1);
    TxlsSheet& result = *sheet;
    FItems.insert(FItems.begin() + index, std::move(sheet));
    Renumber();
    return result;
}

// An index outside the list is ignored. The sheet is destroyed at once, so references to it end
// here, while those to other sheets stay good.
void TxlsSheets::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    FItems.erase(FItems.begin() + index);
    Renumber();
}

// The event handlers get Index as the sheet's position and ExportSheets deletes the temporary
// sheet by it, so it has to follow each change of the list.
void TxlsSheets::Renumber()
{
    for (size_t i = 0; i < FItems.size(); ++i)
        FItems[i]->FIndex = int(i);
}

// ---------------------------------------------------------------- component

THalvane4XLS::THalvane4XLS(QObject* owner) : THalvane4FormatText(owner) {}

THalvane4XLS::~THalvane4XLS() = default;

// Counts the images that show a picture. The component's own images count only while there are no
// sheets: during a run the temporary sheet holds copies of them, and counting both would double
// the number.
int THalvane4XLS::ReferenceCount(const QString& pictureName) const
{
    int n = 0;
    if (FSheets.Count() == 0)
        for (int k = 0; k < FImages.Count(); ++k)
            if (FImages.Items(k).PictureName.compare(pictureName, Qt::CaseInsensitive) == 0)
                ++n;
    for (int i = 0; i < FSheets.Count(); ++i) {
        const TxlsImages& images = FSheets.Items(i).Images;
        for (int k = 0; k < images.Count(); ++k)
            if (images.Items(k).PictureName.compare(pictureName, Qt::CaseInsensitive) == 0)
                ++n;
    }
    return n;
}

// For the component's own list, which reaches the file when no sheet is marked for export and the
// component's settings become the temporary sheet.
TxlsHyperlink& THalvane4XLS::AddHyperlink()
{
    TxlsHyperlink& h = FHyperlinks.Add();
    h.Format.Assign(FOptions.HyperlinkFormat);
    return h;
}

TxlsNote& THalvane4XLS::AddNote()
{
    TxlsNote& n = FNotes.Add();
    n.Format = FOptions.NoteFormat;
    return n;
}

std::unique_ptr<THalvaneWriter> THalvane4XLS::CreateWriter(QIODevice* stream)
{
    return std::make_unique<TQXLSWriter>(this, stream);
}

// Gives a width in 1/256 of a digit, rounded up to whole digits: 50 pixels with a digit of 7 are
// 7.14 digits, so 8, which gives 2048. From 256 digits on the product would not fit 16 bits, and
// the largest word is returned instead.
uint16_t THalvane4XLS::PixelsToColumnWidth(double pixels, double digitWidth)
{
    if (digitWidth <= 0)
        digitWidth = 1;
    const double x = pixels / digitWidth;
    double n = std::floor(x);
    if (x > n)
        n += 1;
    constexpr double kMaxChars = 256;
    return n < kMaxChars ? uint16_t(n * 256) : uint16_t(65535);
}

void THalvane4XLS::SaveTemplate(TQIniFile& ini)
{
    THalvane4FormatText::SaveTemplate(ini);
    ini.WriteBool(kXlsSection, QStringLiteral("AutoTruncateValue"), FAutoTruncateValue);
    ini.WriteBool(kXlsSection, QStringLiteral("AutoCalcColWidth"), AutoCalcColWidth());
    ini.WriteBool(kXlsSection, QStringLiteral("AutoAddSheet"), FAutoAddSheet);
    // Stored as text with a decimal point, independent of the locale; LoadTemplate parses it the
    // same way, and text that is no number leaves the height as it is.
    ini.WriteWideString(kXlsSection, QStringLiteral("DefRowHeight"),
                        QString::number(FDefRowHeight));
    ini.WriteInt(kXlsSection, QStringLiteral("SplitByRows"), FSplitByRows);
}

void THalvane4XLS::LoadTemplate(TQIniFile& ini)
{
    THalvane4FormatText::LoadTemplate(ini);
    FAutoTruncateValue =
        ini.ReadBool(kXlsSection, QStringLiteral("AutoTruncateValue"), FAutoTruncateValue);
    SetAutoCalcColWidth(
        ini.ReadBool(kXlsSection, QStringLiteral("AutoCalcColWidth"), AutoCalcColWidth()));
    FAutoAddSheet = ini.ReadBool(kXlsSection, QStringLiteral("AutoAddSheet"), FAutoAddSheet);
    bool ok = false;
    const double height = ini.ReadWideString(kXlsSection, QStringLiteral("DefRowHeight"),
                                             QString::number(FDefRowHeight))
                              .toDouble(&ok);
    if (ok)
        FDefRowHeight = height;
    SetSplitByRows(ini.ReadInt(kXlsSection, QStringLiteral("SplitByRows"), FSplitByRows));
}

// Inside the run FileName is the staged name, which is why it is read within the lambda and not
// before. After an exception the workbook is closed as incomplete and the exception goes on, so
// that RunStamped does not move the file over the target. OpenWorkbook stands before the try: its
// own failure does not pass through CloseWorkbook.
void THalvane4XLS::Execute()
{
    RunStamped([this] {
        if (FileName().isEmpty())
            throw EHalvaneError(LoadMessage(sHVM_FileNotPresent));
        EnsureFileFolder(FileName());
        OpenWorkbook();
        try {
            ExportSheets();
        } catch (...) {
            CloseWorkbook(false);
            throw;
        }
        CloseWorkbook(true);
    });
}

// Sets up the two places the records go to: FPrefix in memory for the start of the global part,
// and a temporary file for the sheets, whose size has no natural bound. The shared tables are
// emptied first, because the cell records hold numbers into them.
void THalvane4XLS::OpenWorkbook()
{
    FRegistry.Clear();
    FSST.Clear();
    FSST.SetTruncate(FAutoTruncateValue);
    FBoundSheets.clear();
    FColumnWidths.clear();
    FFirstSheet = true;
    // Kept at 1 or more because the widths are divided by it.
    FDigitWidth = std::max(1.0, textPixelWidth(QStringLiteral("0"), referenceFont()));
    FSheetFile = std::make_unique<QTemporaryFile>(
        QDir(ProgramTempDir()).filePath(QStringLiteral("xls-XXXXXX")));
    if (!FSheetFile->open())
        throw EHalvaneError(
            QStringLiteral("Cannot create file %1").arg(FSheetFile->fileTemplate()));
    FPrefix = std::make_unique<QBuffer>();
    FPrefix->open(QIODevice::ReadWrite);
    // Starts on the prefix buffer; ExportSheets switches the same writer over to the sheet file
    // once the prefix is written.
    FRecords = std::make_unique<TxlsRecordWriter>(FPrefix.get());
    FFile = std::make_unique<TxlsCompoundFile>();
    FFile->Create(FileName());
}

void THalvane4XLS::CloseWorkbook(bool complete)
{
    // Read before the table is cleared at the end; afterwards the counts would be gone.
    FLastSSTTotal = FSST.Total();
    FLastSSTUnique = FSST.Unique();
    FLastSSTMemory = FSST.MemorySize();
    // After a normal run the file has been closed by WriteWorkbookGlobals, so this part is for a
    // run that failed half way.
    if (FFile && FFile->IsOpen() && !complete) {
        // What was written stays: the globals' prefix and the sheets so far.
        try {
            FRecords->SetDevice(FPrefix.get());
            FPrefix->seek(FPrefix->size());
            FRecords->WriteEOF();
            FFile->Write(FPrefix->data());
            FFile->CopyFrom(FSheetFile.get());
        } catch (const std::exception&) {
            // The run's own error is the one reported.
        }
    }
    if (FFile)
        FFile->Close();
    // The record writer goes before the two devices, since it holds a pointer to one of them.
    FFile.reset();
    FRecords.reset();
    FPrefix.reset();
    FSheetFile.reset();
    FSST.Clear();
    FRegistry.Clear();
    FBoundSheets.clear();
}

// Puts the sheet's source, columns and limits into the component, because the base class reads
// columns and rows from there. Header, footer, cells and styles are not copied: the writers take
// them from the sheet itself.
void THalvane4XLS::ApplySheet(const TxlsSheet& sheet)
{
    SetExportSource(sheet.ExportSource);
    SetDataSet(sheet.DataSet);
    SetCustomSource(sheet.CustomSource);
    SetListView(sheet.ListView);
    SetDBGrid(sheet.DBGrid);
    SetStringGrid(sheet.StringGrid);
    SetExportedFields(sheet.ExportedFields);
    SetCaptions(sheet.Captions);
    SetUserFormats(sheet.UserFormats);
    SetColumnsWidth(sheet.ColumnsWidth);
    SetFormats(sheet.Formats.get());
    SetAllowCaptions(sheet.AllowCaptions);
    SetGoToFirstRecord(sheet.GoToFirstRecord);
    SetExportRecCount(sheet.ExportRecCount);
    SetSkipRecCount(sheet.SkipRecCount);
    SetCurrentRecordOnly(sheet.CurrentRecordOnly);
    SetOnlyVisibleFields(sheet.OnlyVisibleFields);
    SetAutoCalcStrType(sheet.AutoCalcStrType);
    SetCaptionRow(sheet.CaptionRow);
    // The widths are measured while the cells are written, not by a pass of their own.
    SetAutoCalcColWidth(false);
}

// Judges the source that ApplySheet has just put into the component, so it has to follow that
// call. A missing or closed source is reported with the sheet's title in front; an empty source
// has a message of its own without it, and is accepted when ExportEmpty says so.
void THalvane4XLS::CheckSheetSource(const TxlsSheet& sheet)
{
    try {
        CheckSourceAssigned();
        if (!IsSourceActive())
            throw EHalvaneError(
                FormatMessage(sHVM_ExportSourceNotActive, SourceName(ExportSource())));
    } catch (const std::exception& e) {
        QString text = LoadMessage(sHVM_DefineSheetError);
        try {
            text = FormatString(text, {sheet.Title, QString::fromUtf8(e.what())});
        } catch (const std::exception&) {
            // If the message text cannot be filled in, the reason is appended to it as it stands,
            // so the cause is still reported.
            text += QLatin1Char(' ') + QString::fromUtf8(e.what());
        }
        throw EHalvaneError(text);
    }
    if (!ExportEmpty() && IsSourceEmpty())
        throw EHalvaneError(FormatMessage(sHVM_ExportSourceEmpty, SourceName(ExportSource())));
}

// The order matters: the prefix goes out first, then the settings are saved, the sources are
// checked, the sheets are written and at last the globals. After an abort the globals are written
// too, so the file is well formed up to the row reached.
void THalvane4XLS::ExportSheets()
{
    FRecords->SetDevice(FPrefix.get());
    FRecords->WriteGlobalsPrefix(QStringLiteral("Harlock ") + GetAppVersionText());
    FRecords->SetDevice(FSheetFile.get());

    // The component's own settings come back after the run.
    TxlsSheet saved;
    saved.LoadFromComponent(*this);
    const bool savedAutoCalc = AutoCalcColWidth();
    bool anyExported = false;
    for (int i = 0; i < FSheets.Count(); ++i)
        anyExported = anyExported || FSheets.Items(i).Exported;
    TxlsSheet* temporary = nullptr;
    const int sheetsBefore = FSheets.Count();
    if (!anyExported) {
        temporary = &FSheets.Add();
        temporary->LoadFromComponent(*this);
    }
    // The temporary sheet goes again unless sheets were inserted after it; sheets that
    // are not exported do not keep it.
    struct TRestore {
        THalvane4XLS* Self;
        TxlsSheet* Temporary;
        int SheetsBefore;
        TxlsSheet& Saved;
        bool AutoCalc;
        // Runs after an exception as well. The object is declared after saved and is destroyed
        // before it, so saved can still be read here.
        ~TRestore()
        {
            if (Temporary && Self->FSheets.Count() == SheetsBefore + 1)
                Self->FSheets.Delete(Temporary->Index());
            Saved.StoreToComponent(*Self);
            Self->SetAutoCalcColWidth(AutoCalc);
        }
    } restore{this, temporary, sheetsBefore, saved, savedAutoCalc};
    // Follows the adding of the temporary sheet, because the reference counts are taken from the
    // images of the sheets in the list.
    PrepareStore();

    // The sources are checked in a pass of their own, so a closed source in the last sheet stops
    // the run before OnBeginExport and before the first sheet is written. Clearing FContinuation
    // makes a sheet left over from an earlier split an ordinary one that reads its source from its
    // own start.
    for (int i = 0; i < FSheets.Count(); ++i) {
        TxlsSheet& sheet = FSheets.Items(i);
        sheet.FContinuation = false;
        if (!sheet.Exported)
            continue;
        ApplySheet(sheet);
        CheckSheetSource(sheet);
    }
    FExportedCount = 0;
    FAborted = false;
    if (OnBeginExport)
        OnBeginExport(this);
    BeforeExportData();
    // Count is asked again on each turn: SplitSheet inserts the continuation right behind the
    // current sheet, and the loop has to reach it.
    for (int i = 0; !Aborted() && i < FSheets.Count(); ++i)
        if (FSheets.Items(i).Exported)
            ExportSheet(i);
    WriteWorkbookGlobals();
    AfterExportData();
    EndExport();
}

// Resets the sheet's run state, reads the columns anew and resolves the cell styles that do not
// change from row to row. The component must hold the sheet's settings already. The caches are
// cleared because their keys are column numbers of the sheet before.
void THalvane4XLS::PrepareSheet(TxlsSheet& sheet)
{
    sheet.CurrentRow = 0;
    sheet.RecNo = 0;
    sheet.SubAggregates.clear();
    sheet.FHasGroup = false;
    sheet.FGroupStart = 0;
    THalvaneColumns& columns = Columns();
    columns.Clear();
    columns.Fill(true);
    THalvaneRow& row = ExportRow();
    row.Clear();
    row.ClearIndex();
    for (int i = 0; i < columns.Count(); ++i) {
        row.AddCol(columns.Items(i).Name, i);
        row.AddIndex(columns.Items(i).Name, i);
    }
    row.SortIndex();
    FFieldXFs.clear();
    FStripXFs.clear();
    FDataXFCache.clear();
    const THalvaneFormats& f = *Formats();
    // The returned numbers are not needed; the calls are made for their effect on the registry.
    for (const QString& format : {f.CurrencyFormat(), f.DateTimeFormat(), f.FloatFormat(),
                                  f.IntegerFormat(), f.TimeFormat()})
        GetXF(sheet, format, nullptr);
    const int styles = sheet.StripStyles.Count();
    // With column strips the styles repeat over the columns: with 3 styles column 4 takes style 1.
    if (styles > 0 && sheet.StripType == TxlsEnums::ssCol)
        for (int i = 0; i < columns.Count(); ++i)
            FStripXFs.insert(i,
                             GetXF(sheet, DisplayFormat(i), &sheet.StripStyles.Items(i % styles)));
    // With row strips each column is resolved once per style, so that GetDataXF only has to look
    // up the key for the current record.
    if (styles > 0 && sheet.StripType == TxlsEnums::ssRow)
        for (int k = 0; k < styles; ++k)
            for (int i = 0; i < columns.Count(); ++i)
                FStripXFs.insert(i + kRowStripFactor * k,
                                 GetXF(sheet, DisplayFormat(i), &sheet.StripStyles.Items(k)));
    // Field formats count only where no strips are in force, so a column never has both. The name
    // is the key in upper case; of two columns whose names differ in case alone, the first one's
    // format serves both.
    if (sheet.StripType == TxlsEnums::ssNone || styles == 0)
        for (int i = 0; i < columns.Count(); ++i) {
            const QString name = columns.Items(i).Name;
            const int ff = sheet.FieldFormats.IndexOfField(name);
            if (ff >= 0 && !FFieldXFs.contains(name.toUpper()))
                FFieldXFs.insert(name.toUpper(),
                                 GetXF(sheet, DisplayFormat(i), &sheet.FieldFormats.Items(ff)));
        }
    // One entry for each column; GetDataXF and WriteSheetRow index these arrays without a check,
    // so they must be sized before the first row.
    FColumnRanges.assign(size_t(columns.Count()), TxlsSheet::TColumnRange());
    // The styles by column number, which spares a name lookup for each cell. kDefaultXF stands for
    // a column without a field format.
    FFieldXFByColumn.assign(size_t(columns.Count()), TxlsRegistry::kDefaultXF);
    for (int i = 0; i < columns.Count(); ++i)
        FFieldXFByColumn[size_t(i)] =
            FFieldXFs.value(columns.Items(i).Name.toUpper(), TxlsRegistry::kDefaultXF);
}

// Writes one sheet from its BOF to its EOF. A continuation takes over the component's settings and
// the source's position as the sheet before left them, so it neither applies settings nor rewinds
// nor skips rows.
void THalvane4XLS::ExportSheet(int index)
{
    TxlsSheet& sheet = FSheets.Items(index);
    const bool continuation = sheet.FContinuation;
    if (!continuation)
        ApplySheet(sheet);
    if (OnBeforeExportSheet)
        OnBeforeExportSheet(this, index);
    DisableSourceControls();
    struct TEnable {
        THalvane4XLS* Self;
        // Turns the source's controls on again also when the sheet ends by an exception.
        ~TEnable() { Self->EnableSourceControls(); }
    } enable{this};
    PrepareSheet(sheet);
    if (Columns().Count() > kXlsMaxColumns)
        throw EHalvaneError(LoadMessage(sHVM_XlsTooManyColumns));
    FAborted = false;
    InitColumnWidths(sheet);
    // Before the first text is written, since WriteString leaves out the cells collected here.
    CollectFixedCells(sheet);
    if (!continuation && ExportSource() == esListView && ListView()) {
        // Both limits are cut to the number of items and written back to the sheet too, because
        // the row loop and SplitSheet read them from there.
        const int items = ListView()->RowCount(TExportViewSource::rsAll);
        SetSkipRecCount(std::min(SkipRecCount(), items));
        sheet.SkipRecCount = SkipRecCount();
        if (ExportRecCount() > 0) {
            SetExportRecCount(std::min(ExportRecCount(), items));
            sheet.ExportRecCount = ExportRecCount();
        }
    }
    // Creates the entry in FBoundSheets that ExtendSheetRange fills, so it has to come before the
    // header lines.
    WriteSheetPrefix(sheet);
    WriteLines(sheet, sheet.Header, sheet.HeaderRows, sheet.Options.HeaderFormat,
               OnGetHeaderParams);
    if (!Aborted() && sheet.AllowCaptions)
        WriteCaptions(sheet);
    if (!Aborted()) {
        if (!continuation) {
            if (sheet.GoToFirstRecord)
                GoToFirstRow();
            SkipRows();
            FRecordCounter = 0;
        }
        // Rows the sheet still needs after a record: a sub-total, the total and the footer.
        const int reserved = (sheet.SubAggControlColumn.isEmpty() ? 0 : 1) +
                             (HasTotalRow(sheet) ? 1 : 0) + FooterLineCount(sheet);
        while (true) {
            // Comes before the limits, so a source that ends exactly on one opens no further
            // sheet: 2000 records with SplitByRows 1000 give two sheets and not an empty third.
            if (EndOfSource())
                break;
            // 0 stands for no limit. RecNo counts the records of this sheet alone, which is why
            // SplitSheet lowers the limit of the continuation.
            if (sheet.ExportRecCount != 0 && sheet.RecNo >= sheet.ExportRecCount)
                break;
            // CurrentRow is the number of rows used, the 1 is the record about to be written. If
            // the sheet holds 65536 rows and a total and two footer lines are reserved, the last
            // record goes to row 65532, counted from 0, and the three others fill the sheet to its
            // end.
            if (sheet.CurrentRow + 1 + reserved > kXlsMaxRows) {
                // Without the test of RecNo a header that leaves no room for a record would split
                // without end, as each continuation repeats it.
                if (!FAutoAddSheet || sheet.RecNo == 0)
                    throw EHalvaneError(LoadMessage(sHVM_XlsTooManyRows));
                // The current sheet still gets its totals and footer below; the record not yet
                // read is the first of the inserted sheet.
                SplitSheet(index);
                break;
            }
            if (sheet.SplitByRows > 0 && sheet.RecNo >= sheet.SplitByRows) {
                SplitSheet(index);
                break;
            }
            if (Aborted() && !CanContinue())
                break;
            // Reads the record before the handlers see it. A change of group is noted here
            // already, so it counts even if a handler then refuses the row.
            FillSheetRow(sheet);
            bool accept = true;
            if (OnBeforeExportRow)
                OnBeforeExportRow(this, &ExportRow(), accept);
            if (accept && OnAdvancedBeforeExportRow)
                OnAdvancedBeforeExportRow(this, index, &ExportRow(), accept);
            if (accept)
                WriteSheetRow(sheet);
            if (sheet.CurrentRecordOnly)
                break;
            NextRow();
            // A refused row counts as a record too, so the limits and the row strips go by the
            // records read and not by the rows written.
            ++sheet.RecNo;
            ++FExportedCount;
            if (OnExportedRecord)
                OnExportedRecord(this, FExportedCount);
            if (OnExportedSheetRecord)
                OnExportedSheetRecord(this, index, sheet.RecNo);
            if ((FExportedCount & kYieldRowMask) == 0)
                QThread::yieldCurrentThread();
        }
    }
    WriteAggregates(sheet);
    // After captions, rows and totals, whose texts have been measured; header and footer lines do
    // not take part in the measuring.
    if (sheet.AutoCalcColWidth)
        PatchColumnWidths();
    WriteLines(sheet, sheet.Footer, sheet.FooterRows, sheet.Options.FooterFormat,
               OnGetFooterParams);
    WriteSheetSuffix(sheet);
    if (OnAfterExportSheet)
        OnAfterExportSheet(this, index);
}

// Inserts a sheet right behind the full one, to take the remaining records with the same settings.
// The new sheet's own title is saved over the copying.
void THalvane4XLS::SplitSheet(int index)
{
    TxlsSheet& next = FSheets.Insert(index + 1);
    const QString title = next.Title;
    TxlsSheet& old = FSheets.Items(index);
    next.Assign(old);
    next.Title = title;
    next.SkipRecCount = 0;
    // The loop tests the limit before it splits, so at least one record is left here and the
    // result cannot become 0, which would mean no limit. A limit of 2500 split after 1000 leaves
    // 1500.
    if (old.ExportRecCount > 0)
        next.ExportRecCount = old.ExportRecCount - old.RecNo;
    old.ExportRecCount = old.RecNo;
    next.FContinuation = true;
}

// The row, counted from 0, where the data begins: two header lines and the captions give 3. It has
// to agree with the rows WriteLines and WriteCaptions really use, because WriteAggregates starts
// its formulas there.
int THalvane4XLS::HeaderRowCount(const TxlsSheet& sheet) const
{
    const int lines = sheet.HeaderRows > 0 ? sheet.HeaderRows : int(sheet.Header.size());
    return lines + (sheet.AllowCaptions ? 1 : 0);
}

int THalvane4XLS::FooterLineCount(const TxlsSheet& sheet) const
{
    return sheet.FooterRows > 0 ? sheet.FooterRows : int(sheet.Footer.size());
}

// Decides whether ExportSheet keeps a row free for totals. With a handler for the aggregates the
// row is reserved in advance, even if the handler later supplies nothing.
bool THalvane4XLS::HasTotalRow(const TxlsSheet& sheet) const
{
    if (OnGetAggregateParams)
        return true;
    for (int i = 0; i < sheet.FieldFormats.Count(); ++i)
        if (sheet.FieldFormats.Items(i).Aggregate != aggNone)
            return true;
    return false;
}

// The column's own format or the default for its type, in the notation of the file. It reads the
// formats of the component, so ApplySheet must have run for the sheet.
QString THalvane4XLS::DisplayFormat(int col) const
{
    const THalvaneColumn& column = Columns().Items(col);
    const THalvaneFormats& f = *Formats();
    const QString format = ColumnFormatOrDefault(column, f);
    switch (column.ColType) {
    case ectDate:
    case ectTime:
    case ectDateTime:
        return f.ResolvedDatePattern(format);
    case ectInteger:
    case ectBigint:
    case ectFloat:
    case ectCurrency:
    case ectNumeric:
        // The file's number formats use "." and ",", whatever the export's separators.
        return ToStandardNumber(format, f.DecimalSeparator(), f.ThousandSeparator());
    default:
        return format;
    }
}

int THalvane4XLS::GetXF(const TxlsSheet& sheet, const QString& formatText, const TxlsFormat* format,
                        int fallback)
{
    return FRegistry.GetXF(formatText, format, sheet.Options.DataFormat, fallback);
}

// Finds the style of a data cell: the field format first, then the strip, then the sheet's data
// format; a handler may change the result before it is registered. With two row styles, record 5
// in column 3 takes key 1003.
int THalvane4XLS::GetDataXF(TxlsSheet& sheet, int col)
{
    int x = FFieldXFByColumn[size_t(col)];
    int key = col;
    if (x == TxlsRegistry::kDefaultXF && !FStripXFs.isEmpty()) {
        const int styles = sheet.StripStyles.Count();
        if (sheet.StripType == TxlsEnums::ssRow && styles > 0)
            key = col + kRowStripFactor * (sheet.RecNo % styles);
        x = FStripXFs.value(key, TxlsRegistry::kDefaultXF);
    }
    // The cache serves only without a handler, since a handler may give each cell a look of its
    // own. Field formats and strips are not in force together, so their keys cannot collide.
    if (!OnGetDataParams) {
        const auto cached = FDataXFCache.constFind(key);
        if (cached != FDataXFCache.constEnd())
            return cached.value();
    }
    TxlsFormat format;
    QString formatText;
    if (x == TxlsRegistry::kDefaultXF) {
        format.Assign(sheet.Options.DataFormat);
        formatText = sheet.Options.DataFormat.IsDefault() ? kGeneralText : QString();
    } else {
        bool hasFont = false;
        // Takes the registered style apart again, so that the handler gets a format it can change.
        // A style without a font of its own gets that of the sheet's data format.
        FRegistry.FormatOfXF(x, format, formatText, hasFont);
        if (!hasFont)
            format.Font = sheet.Options.DataFormat.Font;
    }
    if (OnGetDataParams)
        OnGetDataParams(&sheet, sheet.Index(), sheet.StartDataCol + col, sheet.CurrentRow, format,
                        formatText);
    // Reached when the style brought no format text or the handler emptied it; the column's own
    // display format then applies.
    if (formatText.isEmpty())
        formatText = DisplayFormat(col);
    const int xf = GetXF(sheet, formatText, &format, x);
    if (!OnGetDataParams)
        FDataXFCache.insert(key, xf);
    return xf;
}

// Starts the widths at 0, which means not measured: PatchColumnWidths leaves such a column's
// record alone and PictureAnchor takes the column's Width. Only columns with an entry in
// ColumnsWidth get a value at once, and UpdateAutoWidth is not called for those.
void THalvane4XLS::InitColumnWidths(const TxlsSheet& sheet)
{
    FColumnWidths.assign(size_t(Columns().Count()), 0);
    const QFont ref = referenceFont();
    for (int i = 0; i < Columns().Count(); ++i) {
        QString value;
        if (!FindNameValue(sheet.ColumnsWidth, Columns().Items(i).Name, value))
            continue;
        const int chars = Columns().Items(i).Width;
        FColumnWidths[size_t(i)] = PixelsToColumnWidth(
            textPixelWidth(QString(std::max(0, chars), QLatin1Char('0')), ref), FDigitWidth);
    }
}

// Widens a column to hold the text in the cell's font plus one more digit as a margin. The width
// only grows, so the widest cell decides. The column is its number in Columns and not its place on
// the sheet, which StartDataCol shifts.
void THalvane4XLS::UpdateAutoWidth(const QString& text, int xf, int col)
{
    if (col < 0 || col >= int(FColumnWidths.size()))
        return;
    const TxlsFont* font = FRegistry.FontOfXF(xf);
    const QFont f = font ? font->ToFont() : referenceFont();
    const uint16_t w = PixelsToColumnWidth(textPixelWidth(text + QLatin1Char('0'), f), FDigitWidth);
    FColumnWidths[size_t(col)] = std::max(FColumnWidths[size_t(col)], w);
}

// Goes back into the sheet file and overwrites the width in the column records that
// WriteSheetPrefix wrote one after the other. Column 2 lies 2 * 15 + 8 = 38 bytes behind
// FColInfoPos. The device must return to its end, as the next records are appended there.
void THalvane4XLS::PatchColumnWidths()
{
    QIODevice* device = FRecords->Device();
    const qint64 end = device->pos();
    for (size_t k = 0; k < FColumnWidths.size(); ++k) {
        // A column nothing was measured in keeps its width.
        if (FColumnWidths[k] == 0)
            continue;
        char bytes[2];
        qToLittleEndian<uint16_t>(FColumnWidths[k], bytes);
        device->seek(FColInfoPos + qint64(k) * kColInfoRecordSize + kColInfoWidthOffset);
        if (device->write(bytes, 2) != 2)
            throw EHalvaneError(WriteErrorText(device));
    }
    device->seek(end);
}

// Widens the extent of the sheet being written, the last entry of FBoundSheets. A negative value
// stands for no cell yet. The extent serves the DIMENSIONS record and the placing of charts.
void THalvane4XLS::ExtendSheetRange(int row, int col)
{
    if (FBoundSheets.empty())
        return;
    TBoundSheet& b = FBoundSheets.back();
    b.FirstRow = b.FirstRow < 0 ? row : std::min(b.FirstRow, row);
    b.LastRow = std::max(b.LastRow, row);
    b.FirstCol = b.FirstCol < 0 ? col : std::min(b.FirstCol, col);
    b.LastCol = std::max(b.LastCol, col);
}

// Text for a place outside the sheet or for a cell reserved by CollectFixedCells is dropped
// without an error. The test comes before AddString, so a dropped text does not enter the shared
// string table. kXlsMaxColumns is a valid column here: it is the last index and not the count.
void THalvane4XLS::WriteString(int row, int col, const QString& text, int xf)
{
    if (!RowFits(row) || col < 0 || col > kXlsMaxColumns || IsFixedCell(row, col))
        return;
    FRecords->WriteLabelSST(row, col, FSST.AddString(text), xf);
    ExtendSheetRange(row, col);
}

void THalvane4XLS::WriteSheetPrefix(TxlsSheet& sheet)
{
    std::vector<QString> taken;
    // The titles already used in the file go to XlsSheetTitle, which picks the final title with
    // them in view.
    for (const TBoundSheet& b : FBoundSheets)
        taken.push_back(b.Title);
    TBoundSheet entry;
    entry.SheetIndex = sheet.Index();
    entry.Title = XlsSheetTitle(sheet.Title, int(FBoundSheets.size()) + 1, taken);
    // Counted from the start of the sheet file; WriteWorkbookGlobals adds the size of the global
    // part to get the place in the workbook.
    entry.BOFPos = FRecords->Pos();
    // Ranges from an earlier run would let a chart point at cells this run has not written.
    sheet.ColumnRanges.clear();
    FBlobImages.clear();
    TxlsRecordWriter& w = *FRecords;
    w.WriteBOF(bofWorksheet);
    w.WriteWordRecord(biffCalcMode, 1);
    w.WriteWordRecord(biffCalcCount, 100);
    w.WriteWordRecord(biffRefMode, 1);
    w.WriteWordRecord(biffIteration, 0);
    w.WriteDelta();
    w.WriteWordRecord(biffSaveRecalc, 1);
    w.WriteWordRecord(biffPrintHeaders, 0);
    w.WriteWordRecord(biffPrintGridLines, 0);
    w.WriteWordRecord(biffGridSet, 1);
    w.WriteGuts();
    w.WriteDefColWidth(sheet.DefColWidth);
    w.WriteDefaultRowHeight(sheet.DefRowHeight);
    w.WriteWordRecord(biffWsBool, 0x04C1);
    w.WriteHeaderFooterText(biffHeader, sheet.Options.PageHeader);
    w.WriteHeaderFooterText(biffFooter, sheet.Options.PageFooter);
    w.WriteWordRecord(biffHCenter, 0);
    w.WriteWordRecord(biffVCenter, 0);
    WriteBackground(sheet.Background);
    // The column records must follow from here without another record between them, one for each
    // column, or PatchColumnWidths would overwrite the wrong bytes.
    FColInfoPos = w.Pos();
    const QFont ref = referenceFont();
    for (int i = 0; i < Columns().Count(); ++i) {
        const THalvaneColumn& column = Columns().Items(i);
        // The width comes from the first source that is not 0: the entry in ColumnsWidth, the
        // column's own width, the sheet's default, and then 2. An entry that is no number reads as
        // 0 and passes on to the next source.
        int chars = 0;
        QString value;
        if (FindNameValue(sheet.ColumnsWidth, column.Name, value))
            chars = value.trimmed().toInt();
        if (chars == 0)
            chars = column.Width;
        if (chars == 0)
            chars = sheet.DefColWidth;
        if (chars == 0)
            chars = 2;
        chars = std::clamp(chars, 0, 255);
        const uint16_t width =
            PixelsToColumnWidth(textPixelWidth(QString(chars, QLatin1Char('0')), ref), FDigitWidth);
        // Columns that StartDataCol pushes past the last one get a record for the last column, so
        // the number of records still equals the number of columns.
        w.WriteColumnInfo(std::min(sheet.StartDataCol + i, kXlsMaxColumns), width);
    }
    // The extent is unknown yet, so zeros hold the place and WriteWorkbookGlobals fills them in.
    entry.DimensionsPos = w.Pos();
    w.WriteDimensions(0, 0, 0, 0);
    FBoundSheets.push_back(entry);
}

// Marks the places of the sheet's own cells and links. Header, data and totals then leave them
// free, and WriteExtraCells and WriteSheetSuffix fill them after the rows. Positions count from 1
// in the items and from 0 in the keys, which explains the + 1 in the column limit.
void THalvane4XLS::CollectFixedCells(const TxlsSheet& sheet)
{
    FFixedCells.clear();
    for (int i = 0; i < sheet.Cells.Count(); ++i) {
        const TxlsCell& c = sheet.Cells.Items(i);
        if (c.IsValid() && c.Row <= kXlsMaxRows && c.Col <= kXlsMaxColumns + 1)
            FFixedCells.insert(CellKey(c.Row - 1, c.Col - 1));
    }
    for (int i = 0; i < sheet.Hyperlinks.Count(); ++i) {
        const TxlsHyperlink& h = sheet.Hyperlinks.Items(i);
        if (h.IsValid() && h.Row <= kXlsMaxRows)
            FFixedCells.insert(CellKey(h.Row - 1, h.Col - 1));
    }
}

// Cells come before links, so a cell wins over a link at the same place. Of the links only the
// numbers are noted in FHyperlinkCells; WriteSheetSuffix writes their titles and targets, and a
// link that lost its place gets neither.
void THalvane4XLS::WriteExtraCells(TxlsSheet& sheet)
{
    // One cell record a position: the first item there holds it.
    QSet<quint32> written;
    auto claim = [&](int row, int col) {
        const quint32 key = CellKey(row, col);
        if (written.contains(key))
            return false;
        written.insert(key);
        return true;
    };
    TxlsRecordWriter& w = *FRecords;
    for (int i = 0; i < sheet.Cells.Count(); ++i) {
        const TxlsCell& c = sheet.Cells.Items(i);
        if (!c.IsValid() || c.Row > kXlsMaxRows || c.Col > kXlsMaxColumns + 1)
            continue;
        const int row = c.Row - 1, col = c.Col - 1;
        if (!claim(row, col))
            continue;
        switch (c.CellType) {
        case TxlsExtrasEnums::ctBoolean:
            w.WriteBoolErr(row, col, c.BooleanValue, GetXF(sheet, kGeneralText, &c.Format));
            break;
        case TxlsExtrasEnums::ctDateTime:
            w.WriteNumber(row, col, c.DateTimeValue, GetXF(sheet, c.DateTimeFormat, &c.Format));
            break;
        case TxlsExtrasEnums::ctNumeric:
            w.WriteNumber(row, col, c.NumericValue, GetXF(sheet, c.NumericFormat, &c.Format));
            break;
        case TxlsExtrasEnums::ctString: {
            const int xf = GetXF(sheet, kGeneralText, &c.Format);
            // An empty text becomes a blank record, which keeps the format without adding an empty
            // string to the shared table.
            if (c.StringValue.isEmpty())
                w.WriteBlank(row, col, xf);
            else
                w.WriteLabelSST(row, col, FSST.AddString(c.StringValue), xf);
            break;
        }
        }
    }
    FHyperlinkCells.clear();
    for (int i = 0; i < sheet.Hyperlinks.Count(); ++i) {
        const TxlsHyperlink& h = sheet.Hyperlinks.Items(i);
        if (!h.IsValid() || h.Row > kXlsMaxRows)
            continue;
        const int row = h.Row - 1, col = h.Col - 1;
        if (!claim(row, col))
            continue;
        FHyperlinkCells.push_back(i);
    }
}

// Pixel data already held by the graphic goes before its file. The file is read only for the kinds
// listed below; with another kind, or a file that is missing, the sheet simply has no background.
void THalvane4XLS::WriteBackground(TxlsGraphic& graphic)
{
    // The record's sizes are words: larger pictures are left out.
    constexpr int kMaxSide = 0xFFFF;
    constexpr qsizetype kMaxPixels = 0x7FFFFFFF - 12;
    if (graphic.HasData()) {
        if (graphic.Width <= kMaxSide && graphic.Height <= kMaxSide &&
            graphic.Data.size() <= kMaxPixels)
            FRecords->WriteBackground(graphic.Width, graphic.Height, graphic.Data);
        return;
    }
    switch (graphic.PictureKind()) {
    case TxlsGraphic::pkWMF:
    case TxlsGraphic::pkEMF:
    case TxlsGraphic::pkJPEG:
    case TxlsGraphic::pkGIF:
    case TxlsGraphic::pkBMP:
    case TxlsGraphic::pkICO:
        break;
    default:
        return;
    }
    QFile file(graphic.FileName);
    if (!QFileInfo(graphic.FileName).isFile() || !file.open(QIODevice::ReadOnly))
        return;
    QImage image;
    // A damaged or unreadable picture leaves the sheet without a background.
    if (!TxlsGraphic::DecodePicture(file.readAll(), image) || image.width() > kMaxSide ||
        image.height() > kMaxSide)
        return;
    FRecords->WriteBackground(image.width(), image.height(), TxlsGraphic::BitmapPixels(image));
}

namespace {

constexpr uint16_t kShapeContainer = kmsoBase + 4;
constexpr uint16_t kGroupContainer = kmsoBase + 3;
constexpr uint16_t kDrawingContainer = kmsoBase + 2;
constexpr uint16_t kStoreContainer = kmsoBase + 1;
// Shapes are numbered from here, directly behind kPatriarchId, the shape that stands for the
// drawing as a whole.
constexpr uint32_t kFirstShapeId = 1025;
constexpr uint32_t kPatriarchId = 1024;
constexpr uint32_t kPatriarchFlags = 5;
constexpr uint32_t kItemShapeFlags = 0x0A00;
constexpr uint16_t kNoteShape = 0xCA;
constexpr uint16_t kNoteAnchorFlags = 3;
// Size of the head that WriteSheetDrawings puts before the first shape, where an assertion checks
// it. The limit for image titles is worked out from it, so a change of the head has to change
// both.
constexpr int kHeadSize = 80;
constexpr int kNoteWithClosedFlag = 90;
constexpr uint16_t kPictureShape = 0x4B;
constexpr uint16_t kPictureAnchorFlags = 2;
constexpr uint16_t kChartShape = 0xC9;
constexpr uint16_t kChartAnchorFlags = 0;
// Head, shape, its table and anchor, and two copies of the title fit one record.
constexpr int kMaxImageTitle = (kXlsRecordSize - kHeadSize - 58 - 8 - 42 - 4) / 4;

// Joins a horizontal and a vertical code in one word; they use different bits, so they can be
// combined by or. Centred both ways gives 0x0004 | 0x0020 = 0x0024. General and left share the
// starting value.
uint16_t noteTextOptions(const TxlsAlignment& a)
{
    uint16_t h = 0x0002;
    switch (a.Horizontal) {
    case halCenter:
        h = 0x0004;
        break;
    case halRight:
        h = 0x0006;
        break;
    case halFill:
        h = 0x0008;
        break;
    case halGeneral:
    case halLeft:
        break;
    }
    const uint16_t v = a.Vertical == valCenter    ? 0x0020
                       : a.Vertical == valBottom  ? 0x0030
                       : a.Vertical == valJustify ? 0x0040
                                                  : 0x0010;
    return uint16_t(h | v);
}

void addNoteProperties(TmsoOPT& opt, int k, const TxlsNoteFormat& f)
{
    opt.Add(0x0080, uint32_t(k + 1));
    if (k == kNoteWithClosedFlag)
        opt.Add(0x0085, 1);
    opt.Add(0x007D, 1);
    opt.Add(0x00BF, 0x00080008);
    opt.Add(0x0158, 0);
    // Full opacity is 65536; at 100 the fill is clear.
    auto opacity = [&] {
        // With no transparency the property is left out. 50 gives 65537 - 32800 = 32737; 100 would
        // give -63, which the lower bound turns into 0.
        if (f.Transparency > 0)
            opt.Add(0x0182, uint32_t(std::max(0, 65537 - 656 * int(f.Transparency))));
    };
    if (f.FillType == nftSolid) {
        opt.Add(0x0181, uint32_t(f.ForegroundColor));
        opacity();
    } else {
        opt.Add(0x0180, f.Gradient == ngrFromCorner ? 5u : f.Gradient == ngrFromCenter ? 6u : 7u);
        opt.Add(0x0181, uint32_t(f.ForegroundColor));
        opacity();
        opt.Add(0x0183, uint32_t(f.BackgroundColor));
        switch (f.Gradient) {
        case ngrVertical:
            opt.Add(0x018B, 0xFFA60000);
            break;
        case ngrDiagonalUp:
            opt.Add(0x018B, 0xFF790000);
            break;
        case ngrDiagonalDown:
        case ngrFromCorner:
        case ngrFromCenter:
            opt.Add(0x018B, 0xFFD30000);
            break;
        case ngrHorizontal:
            break;
        }
        opt.Add(0x018C, 100);
        if (f.Gradient == ngrFromCenter)
            for (uint16_t id = 0x018D; id <= 0x0190; ++id)
                opt.Add(id, 0x8000);
        opt.Add(0x0196, 0x009D0000);
    }
    opt.Add(0x01BF, 0x00110010);
    opt.Add(0x0201, 0);
    opt.Add(0x023F, 0x00030003);
    opt.Add(0x03BF, 0x000A0002);
}

QByteArray serialized(const TmsoObject& o)
{
    QByteArray out;
    out.reserve(o.TotalSize());
    o.WriteToBuffer(out);
    return out;
}

} // namespace

// Writes notes, images and charts as one drawing that is spread over several records. The shapes
// are built first, since the head states the total length and the last number, and are then
// written one by one, each followed by its object record. Runs after the rows, when column widths
// and the sheet's extent are known.
void THalvane4XLS::WriteSheetDrawings(TxlsSheet& sheet)
{
    std::vector<const TxlsNote*> notes;
    for (int i = 0; i < sheet.Notes.Count(); ++i) {
        const TxlsNote& n = sheet.Notes.Items(i);
        if (n.IsValid() && n.Row <= kXlsMaxRows)
            notes.push_back(&n);
    }
    // An image is placed when its picture is in the store.
    struct TPlaced {
        QString Title;
        int StoreIndex;
        TmsoAnchor Anchor;
    };
    std::vector<TPlaced> images;
    for (int i = 0; i < sheet.Images.Count(); ++i) {
        const TxlsImage& image = sheet.Images.Items(i);
        TPlaced placed{image.Title, 0, {}};
        // Store numbers count from 1 and 0 means not found. Pictures from BLOB fields are passed
        // over, as their entries carry no name. With equal names the last one is taken, the same
        // choice ImageAnchor makes.
        for (size_t k = 0; k < FStore.size(); ++k)
            if (!FStore[k].FromBlob &&
                FStore[k].Name.compare(image.PictureName, Qt::CaseInsensitive) == 0)
                placed.StoreIndex = int(k) + 1;
        if (placed.StoreIndex > 0 && ImageAnchor(sheet, image, placed.Anchor))
            images.push_back(placed);
    }
    // The anchors of BLOB pictures are worked out here and not when their cell is written, because
    // the column widths are still growing then.
    for (const TBlobImage& blob : FBlobImages) {
        const TStored& stored = FStore[size_t(blob.StoreIndex - 1)];
        images.push_back(
            {blob.Title, blob.StoreIndex,
             PictureAnchor(sheet, blob.Col, blob.Row, stored.Width, stored.Height, 100)});
    }
    FBlobImages.clear();
    const int charts = sheet.Charts.Count();
    // Without shapes no drawing is written, and the entry's count stays as it was, which
    // DrawingGroup reads as a sheet without a drawing.
    if (notes.empty() && images.empty() && charts == 0)
        return;
    // The parts in writing order, each shape numbered after the one before.
    TmsoList parts;
    uint32_t nextId = kFirstShapeId;
    for (size_t k = 0; k < notes.size(); ++k) {
        auto shape = std::make_unique<TmsoContainer>(kShapeContainer, 0);
        // The text box belongs to this container but follows as a part of its own behind the
        // object record, so the container's length has to include it in advance.
        shape->ExtraLength = kmsoHeader;
        shape->Add<TmsoSp>(kNoteShape, nextId++, kItemShapeFlags);
        addNoteProperties(shape->Add<TmsoOPT>(), int(k), notes[k]->Format);
        shape->Add<TmsoClientAnchor>(kNoteAnchorFlags, notes[k]->GetAnchor());
        shape->Add<TmsoClientData>();
        parts.push_back(std::move(shape));
        parts.push_back(std::make_unique<TmsoClientTextBox>());
    }
    for (const TPlaced& placed : images) {
        auto shape = std::make_unique<TmsoContainer>(kShapeContainer, 0);
        shape->Add<TmsoSp>(kPictureShape, nextId++, kItemShapeFlags);
        // The title twice, cut so that the first record of the drawing still fits.
        const QString title = placed.Title.left(kMaxImageTitle);
        TmsoOPT& opt = shape->Add<TmsoOPT>();
        opt.Add(0x007F, 0x00800000);
        opt.Add(0x4104, uint32_t(placed.StoreIndex));
        opt.Add(0xC105, title);
        opt.Add(0x01BF, 0x00010000);
        opt.Add(0x033F, 0x00100000);
        opt.Add(0xC380, title);
        opt.Add(0x03BF, 0x00080000);
        shape->Add<TmsoClientAnchor>(kPictureAnchorFlags, placed.Anchor);
        shape->Add<TmsoClientData>();
        parts.push_back(std::move(shape));
    }
    const TBoundSheet& bound = FBoundSheets.back();
    for (int k = 0; k < charts; ++k) {
        auto shape = std::make_unique<TmsoContainer>(kShapeContainer, 0);
        shape->Add<TmsoSp>(kChartShape, nextId++, kItemShapeFlags);
        TmsoOPT& opt = shape->Add<TmsoOPT>();
        opt.Add(0x007F, 0x01040104);
        opt.Add(0x00BF, 0x00080008);
        opt.Add(0x0181, 0x0800004E);
        opt.Add(0x0183, 0x0800004D);
        opt.Add(0x01BF, 0x00100010);
        opt.Add(0x01C0, 0x0800004D);
        opt.Add(0x01FF, 0x00080008);
        opt.Add(0x023F, 0x00020000);
        opt.Add(0x03BF, 0x00080000);
        shape->Add<TmsoClientAnchor>(
            kChartAnchorFlags, sheet.Charts.Items(k).GetAnchor(bound.FirstRow, bound.LastRow,
                                                               bound.FirstCol, bound.LastCol));
        shape->Add<TmsoClientData>();
        parts.push_back(std::move(shape));
    }
    // Two notes and a chart get the numbers 1025 to 1027: three shapes, four with the patriarch,
    // and 1027 as the last number.
    const uint32_t shapes = nextId - kFirstShapeId;
    int partsSize = 0;
    for (const auto& p : parts)
        partsSize += p->TotalSize();

    TmsoContainer drawing(kDrawingContainer, 0);
    drawing.Add<TmsoDg>(1, shapes + 1, nextId - 1);
    TmsoContainer& group = drawing.Add<TmsoContainer>(kGroupContainer, 0);
    TmsoContainer& patriarch = group.Add<TmsoContainer>(kShapeContainer, 0);
    patriarch.Add<TmsoSpgr>();
    patriarch.Add<TmsoSp>(0, kPatriarchId, kPatriarchFlags);
    // The lengths of both outer containers cover the shapes, although those follow in later
    // records; a reader joins the pieces by these lengths.
    drawing.ExtraLength = partsSize;
    group.ExtraLength = partsSize;
    // Put together by hand, since writing the outer containers as a whole would need their shapes
    // inside: header, drawing data, group header, and then the patriarch complete.
    QByteArray head;
    drawing.WriteHeader(head);
    drawing.Children[0]->WriteToBuffer(head);
    group.WriteHeader(head);
    patriarch.WriteToBuffer(head);
    Q_ASSERT(head.size() == kHeadSize);

    TxlsRecordWriter& w = *FRecords;
    size_t p = 0;
    int objectId = 1;
    // Sends the next part as a record of its own, the first one with the head before it. The loops
    // below must take the parts in the order they were stored: two for a note, one for an image or
    // a chart.
    auto writePart = [&] {
        QByteArray bytes = p == 0 ? head : QByteArray();
        bytes += serialized(*parts[p++]);
        w.WriteData(biffMSODrawing, bytes);
    };
    for (const TxlsNote* note : notes) {
        writePart();
        w.WriteObj(TxlsRecordWriter::okComment, objectId++);
        writePart();
        const QString text = note->Text().left(kXlsMaxNoteText);
        w.WriteTextObject(noteTextOptions(note->Format.Alignment),
                          uint16_t(note->Format.Orientation), int(text.size()));
        w.WriteTextObjectText(text);
        // A font used only by a note enters the registry here, which is in time because the
        // registry's records are written after the last sheet.
        w.WriteTextObjectRuns(int(text.size()), FRegistry.RegisterFont(note->Format.Font));
    }
    for (size_t k = 0; k < images.size(); ++k) {
        writePart();
        w.WriteObj(TxlsRecordWriter::okPicture, objectId++);
    }
    const int boundSheet = int(FBoundSheets.size()) - 1;
    for (int k = 0; k < charts; ++k) {
        writePart();
        w.WriteObj(TxlsRecordWriter::okChart, objectId++);
        WriteChart(boundSheet, sheet, sheet.Charts.Items(k));
    }
    // The number must be the object number given above. It matches because the notes come first
    // and the numbering starts at 1.
    for (size_t k = 0; k < notes.size(); ++k)
        w.WriteNote(notes[k]->Row - 1, notes[k]->Col - 1, int(k) + 1);
    FBoundSheets.back().Shapes = int(shapes);
    FBoundSheets.back().Charts = charts;
}

namespace {

// Builds one chart record after the other in the run's record writer.
class TChartRecords {
public:
    explicit TChartRecords(TxlsRecordWriter& w) : FWriter(w) {}
    // Each of these calls appends a field and returns the builder, so the order of the calls is
    // the order of the bytes. Values are cut to the field's width without a check.
    TChartRecords& U8(int v)
    {
        FData.append(char(uint8_t(v)));
        return *this;
    }
    TChartRecords& U16(int v)
    {
        char b[2];
        qToLittleEndian<uint16_t>(uint16_t(v), b);
        FData.append(b, 2);
        return *this;
    }
    TChartRecords& U32(uint32_t v)
    {
        char b[4];
        qToLittleEndian<uint32_t>(v, b);
        FData.append(b, 4);
        return *this;
    }
    TChartRecords& F64(double v)
    {
        char b[8];
        qToLittleEndian<double>(v, b);
        FData.append(b, 8);
        return *this;
    }
    TChartRecords& Zeros(int n)
    {
        FData.append(n, '\0');
        return *this;
    }
    TChartRecords& Text16(const QString& text)
    {
        for (const QChar c : text)
            U16(c.unicode());
        return *this;
    }
    // Ends the record: what has been appended since the last Put becomes its data, and the buffer
    // is empty again. Without fields it writes a record with no data, which is what Begin and End
    // use.
    void Put(uint16_t number)
    {
        FWriter.WriteData(number, FData);
        FData.clear();
    }
    void Word(uint16_t number, int v) { U16(v).Put(number); }
    void Begin() { Put(xcrBegin); }
    void End() { Put(xcrEnd); }
    TxlsRecordWriter& Writer() { return FWriter; }

private:
    TxlsRecordWriter& FWriter;
    QByteArray FData;
};

// SERIESTEXT's count is one byte.
constexpr int kMaxChartText = 255;
constexpr uint8_t kLinkTitle = 0, kLinkValues = 1, kLinkCategories = 2, kLinkBubbles = 3;
constexpr uint8_t kRefDefault = 1, kRefWorksheet = 2;
constexpr uint8_t kPtgArea3d = 0x3B;
constexpr int kPaletteAxis = 77, kPaletteWindow = 78, kPaletteSeries = 8;

void chartAI(TChartRecords& r, uint8_t link)
{
    r.U8(link).U8(kRefDefault).U16(0).U16(0).U16(0).Put(xcrAI);
}

// Values or categories in absolute cells of a written sheet.
void chartAI(TChartRecords& r, uint8_t link, int sheet, const TxlsDataRange& range)
{
    // The length of the formula that follows: one byte for the token and five words, 1 + 5 * 2 =
    // 11. It has to change with the fields below. The sheet number refers to the list that
    // WriteExternSheet writes, and the range is turned from counting from 1 to counting from 0.
    constexpr int kFormula = 11;
    r.U8(link).U8(kRefWorksheet).U16(0).U16(0).U16(kFormula);
    r.U8(kPtgArea3d)
        .U16(sheet)
        .U16(range.Row1 - 1)
        .U16(range.Row2 - 1)
        .U16(range.Col1 - 1)
        .U16(range.Col2 - 1)
        .Put(xcrAI);
}

void chartSeriesText(TChartRecords& r, const QString& text)
{
    // Cut to 255 characters because the count before the text is a single byte; a longer length
    // would lose its upper part.
    const QString t = text.left(kMaxChartText);
    r.U16(0).U8(int(t.size())).U8(1).Text16(t).Put(xcrSeriesText);
}

void chartLineFormat(TChartRecords& r, uint32_t color, int weight, int options, int palette)
{
    r.U32(color).U16(0).U16(weight).U16(options).U16(palette).Put(xcrLineFormat);
}

void chartAreaFormat(TChartRecords& r, uint32_t fore, uint32_t back, int options, int foreIndex,
                     int backIndex)
{
    r.U32(fore).U32(back).U16(1).U16(options).U16(foreIndex).U16(backIndex).Put(xcrAreaFormat);
}

void chartPos(TChartRecords& r, int topLeft, int x1, int y1, int x2, int y2)
{
    r.U16(topLeft)
        .U16(2)
        .U32(uint32_t(x1))
        .U32(uint32_t(y1))
        .U32(uint32_t(x2))
        .U32(uint32_t(y2))
        .Put(xcrPos);
}

void chartText(TChartRecords& r)
{
    r.U8(2).U8(2).U16(1).U32(0).U32(1643).U32(82).U32(714).U32(397);
    r.U16(0x0081).U16(kPaletteAxis).U16(0x3D20).U16(0).Put(xcrText);
}

// TEXT, BEGIN, its place, font and title link; the caller ends it.
void chartTextBlock(TChartRecords& r, int x2, int y2)
{
    chartText(r);
    r.Begin();
    chartPos(r, 2, 0, 0, x2, y2);
    r.Word(xcrFontX, 0);
    chartAI(r, kLinkTitle);
}

void chartTick(TChartRecords& r)
{
    r.U8(2).U8(0).U8(3).U8(1).U32(0).Zeros(16).U16(0x0023).U16(kPaletteAxis).U16(0).Put(xcrTick);
}

// chartType writes the same record for a flat style and its 3D form; the extra record WriteChart
// adds for these styles is what tells them apart in the file.
bool isThreeD(TxlsChart::TxlsChartStyle style)
{
    switch (style) {
    case TxlsChartEnums::xcsColumn3d:
    case TxlsChartEnums::xcsBar3d:
    case TxlsChartEnums::xcsLine3d:
    case TxlsChartEnums::xcsPie3d:
    case TxlsChartEnums::xcsArea3d:
    case TxlsChartEnums::xcsSurface3d:
        return true;
    default:
        return false;
    }
}

// Columns and bars share one record and differ in its last word. Styles with and without markers
// get the same line record.
void chartType(TChartRecords& r, TxlsChart::TxlsChartStyle style)
{
    constexpr int kColumns = 0, kBars = 1, kGap = 150;
    switch (style) {
    case TxlsChartEnums::xcsColumn:
    case TxlsChartEnums::xcsColumn3d:
        r.U16(0).U16(kGap).U16(kColumns).Put(xcrBar);
        break;
    case TxlsChartEnums::xcsBar:
    case TxlsChartEnums::xcsBar3d:
        r.U16(0).U16(kGap).U16(kBars).Put(xcrBar);
        break;
    case TxlsChartEnums::xcsLine:
    case TxlsChartEnums::xcsLineMark:
    case TxlsChartEnums::xcsLine3d:
        r.Word(xcrLine, 0);
        break;
    case TxlsChartEnums::xcsPie:
    case TxlsChartEnums::xcsPie3d:
        r.U16(0).U16(0).U16(1).Put(xcrPie);
        break;
    case TxlsChartEnums::xcsArea:
    case TxlsChartEnums::xcsArea3d:
        r.Word(xcrArea, 0);
        break;
    case TxlsChartEnums::xcsSurface:
    case TxlsChartEnums::xcsSurface3d:
        r.Word(xcrSurface, 0);
        break;
    case TxlsChartEnums::xcsRadar:
        r.Word(xcrRadar, 0);
        break;
    case TxlsChartEnums::xcsRadarArea:
        r.Word(xcrRadarArea, 0);
        break;
    }
}

} // namespace

// Writes the chart as a stream of its own, from BOF to EOF, inside the sheet's records. It reads
// the sheet's column ranges, so WriteSheetSuffix must have stored them. Begin and End open and
// close the levels of the chart and have to balance; the helper chartTextBlock leaves one open
// that is closed here.
void THalvane4XLS::WriteChart(int boundSheet, const TxlsSheet& sheet, const TxlsChart& chart)
{
    TxlsRecordWriter& w = *FRecords;
    TChartRecords r(w);
    // 1-based ranges of a column or a custom range; false when they point at no cells.
    auto rangeOf = [&](TxlsChartEnums::TxlsRangeType type, const QString& column,
                       const TxlsDataRange& custom, TxlsDataRange& range) {
        if (type == TxlsChartEnums::rtCustom) {
            range = custom;
            return custom.IsSet();
        }
        return sheet.ColumnDataRange(column, range);
    };
    TxlsDataRange categories;
    const bool hasCategories = rangeOf(chart.CategoryLabelsType, chart.CategoryLabelsColumn,
                                       chart.CategoryLabels, categories);

    w.WriteBOF(bofChart);
    w.WriteHeaderFooterText(biffHeader, QString());
    w.WriteHeaderFooterText(biffFooter, QString());
    w.WriteWordRecord(biffHCenter, 0);
    w.WriteWordRecord(biffVCenter, 0);
    r.U16(0).U16(18).U16(1).U16(1).U16(1).U16(0x003B).U16(0).U16(2208).F64(0).F64(0).U16(1).Put(
        xcrSetup);
    r.Word(xcrPrintSize, 3);
    for (const auto& [height, scale] : {std::pair{240, 0}, std::pair{200, 1}, std::pair{200, 0}})
        r.U16(0x1635).U16(0x111C).U16(height).U16(scale).U16(0).Put(xcrFbi);
    w.WriteWordRecord(biffProtect, 0);
    r.Word(xcrUnits, 0);
    r.U32(0x0000F000).U32(0).U32(0x00EFFFE8).U32(0x00B27FD0).Put(xcrChart);
    r.Begin();

    r.U16(1).U16(1).Put(xcrScl);
    r.U32(0x00010000).U32(0x00010000).Put(xcrPlotGrowth);
    r.U16(0).U16(2).Put(xcrFrame);
    r.Begin();
    chartLineFormat(r, 0, 0xFFFF, 9, kPaletteAxis);
    chartAreaFormat(r, 0x00FFFFFF, 0, 1, kPaletteWindow, kPaletteAxis);
    r.End();

    // Counts the series written and not those defined, so one that is left out makes no gap: if
    // the first has no cells, the second gets number 0.
    int index = 0;
    for (int k = 0; k < chart.Series.Count(); ++k) {
        const TxlsChartSeries& series = chart.Series.Items(k);
        TxlsDataRange values;
        // A series over no written cells would point outside the sheet: it is left out.
        if (!rangeOf(series.DataRangeType, series.DataColumn, series.DataRange, values))
            continue;
        r.U16(1).U16(1).U16(13).U16(13).U16(1).U16(0).Put(xcrSeries);
        r.Begin();
        chartAI(r, kLinkTitle);
        if (!series.Title.isEmpty())
            chartSeriesText(r, series.Title);
        chartAI(r, kLinkValues, boundSheet, values);
        // A range of labels that points at no cells is replaced by an empty link, so the series
        // still has its record for the categories.
        if (hasCategories)
            chartAI(r, kLinkCategories, boundSheet, categories);
        else
            chartAI(r, kLinkCategories);
        chartAI(r, kLinkBubbles);
        r.U16(0xFFFF).U16(index).U16(index).U16(0).Put(xcrDataFormat);
        r.Begin();
        r.Word(xcr3DBarShape, 0);
        // With automatic colours the formats are left out and the reading program chooses them.
        if (!chart.AutoColor) {
            chartLineFormat(r, 0, 0, 0, kPaletteSeries);
            chartAreaFormat(r, 0x00A0A0A0, 0x00909090, 0, XlsPaletteIndex(series.Color),
                            kPaletteSeries);
        }
        r.End();
        r.Word(xcrSerToCrt, 0);
        r.End();
        ++index;
    }

    r.U16(0x000A).U8(0).U8(0).Put(xcrShtProps);
    for (const int kind : {2, 3}) {
        r.Word(xcrDefaultText, kind);
        chartTextBlock(r, 0, 0);
        r.End();
    }
    r.Word(xcrAxesUsed, 1);
    r.U16(0).U32(490).U32(895).U32(2606).U32(2456).Put(xcrAxisParent);
    r.Begin();
    chartPos(r, 2, 129, 719, 2968, 3105);
    r.U16(0).Zeros(16).Put(xcrAxis);
    r.Begin();
    r.U16(1).U16(1).U16(1).U16(1).Put(xcrCatSerRange);
    r.U16(0).U16(0).U16(1).U16(0).U16(1).U16(0).U16(0).U16(0).U16(0x00EF).Put(xcrAxcExt);
    chartTick(r);
    r.End();
    r.U16(1).Zeros(16).Put(xcrAxis);
    r.Begin();
    r.F64(0).F64(0).F64(0).F64(0).F64(0).U16(0x001F).Put(xcrValueRange);
    chartTick(r);
    r.Word(xcrAxisLineFormat, 1);
    chartLineFormat(r, 0, 0xFFFF, 9, kPaletteAxis);
    r.End();
    r.Put(xcrPlotArea);
    r.U16(0).U16(3).Put(xcrFrame);
    r.Begin();
    chartLineFormat(r, 0x00808080, 0, 0, 23);
    chartAreaFormat(r, 0x00C0C0C0, 0, 0, 22, 79);
    r.End();
    const bool pie =
        chart.Style == TxlsChartEnums::xcsPie || chart.Style == TxlsChartEnums::xcsPie3d;
    r.Zeros(16).U16(pie ? 1 : 0).U16(0).Put(xcrChartFormat);
    r.Begin();
    chartType(r, chart.Style);
    if (isThreeD(chart.Style))
        r.U16(20).U16(15).U16(30).U16(100).U16(100).U16(150).U16(0x0015).Put(xcrChart3D);
    if (chart.ShowLegend) {
        r.U32(3239)
            .U32(1947)
            .U32(710)
            .U32(333)
            .U8(int(chart.LegendPlacement))
            .U8(1)
            .U16(0x001F)
            .Put(xcrLegend);
        r.Begin();
        chartPos(r, 5, 3239, 1947, 0, 0);
        chartText(r);
        r.Begin();
        chartPos(r, 2, 0, 0, 0, 0);
        chartAI(r, kLinkTitle);
        r.End();
        r.End();
    }
    r.End();
    r.End();
    if (!chart.Title.isEmpty()) {
        chartTextBlock(r, 52, 22);
        chartSeriesText(r, chart.Title);
        r.U16(1).U16(0).U16(0).Put(xcrObjectLink);
        r.End();
    }
    r.End();
    w.WriteDimensions(0, 13, 0, 1);
    for (const int i : {1, 2, 3})
        r.Word(xcrSIIndex, i);
    w.WriteEOF();
}

// Describes the drawings of the whole workbook and holds the picture store. Each drawing counts
// one more shape for its patriarch: sheets with 3 and 5 shapes give 10 shapes in 2 drawings, and
// the highest count, 5, makes the first argument 1030. Without a drawing the result is empty, even
// if pictures were loaded.
QByteArray THalvane4XLS::DrawingGroup() const
{
    uint32_t shapes = 0, drawings = 0, most = 0;
    for (const TBoundSheet& b : FBoundSheets)
        if (b.Shapes > 0) {
            shapes += uint32_t(b.Shapes) + 1;
            ++drawings;
            most = std::max(most, uint32_t(b.Shapes));
        }
    if (drawings == 0)
        return QByteArray();
    TmsoContainer group(kmsoBase, 0);
    group.Add<TmsoDgg>(kFirstShapeId + most, shapes, drawings);
    if (FPictures.Count() > 0 || !FStore.empty()) {
        TmsoContainer& store = group.Add<TmsoContainer>(kStoreContainer, 2);
        for (const TStored& stored : FStore) {
            // Made before its entry, because the entry states the size of the picture data; the
            // data is then added behind the entry.
            auto blip = std::make_unique<TmsoBLIPData>(stored.Kind, stored.Bytes);
            // BLOB pictures were counted cell by cell while they were written; the named ones are
            // counted from the images that refer to them.
            store.Add<TmsoBSEData>(stored.Kind, blip->TotalSize(),
                                   stored.FromBlob ? stored.References
                                                   : uint32_t(ReferenceCount(stored.Name)));
            store.Children.push_back(std::move(blip));
        }
    }
    TmsoOPT& opt = group.Add<TmsoOPT>();
    opt.Add(0x00BF, 0x00080008);
    opt.Add(0x0181, 0x08000009);
    opt.Add(0x01C0, 0x08000040);
    group.Add<TmsoSplitMenuColors>();
    return serialized(group);
}

// Loads the named pictures once for the run, before the first sheet. A missing, unreadable or
// unsupported file is passed over without an error, and the images that name it are then left out
// too. The place in FStore plus one is the number the shapes use, so entries may be added later
// but not moved.
void THalvane4XLS::PrepareStore()
{
    FStore.clear();
    FBlobStore.clear();
    FBlobImages.clear();
    for (int i = 0; i < FPictures.Count(); ++i) {
        const TxlsPicture& picture = FPictures.Items(i);
        QFile file(picture.FileName);
        if (picture.FileName.isEmpty() || !QFileInfo(picture.FileName).isFile() ||
            !file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        QImage image;
        TxlsGraphic kind;
        kind.FileName = picture.FileName;
        TStored stored;
        stored.Name = picture.Name;
        // A picture that does not decode, or ends early, stays out of the store.
        switch (kind.PictureKind()) {
        case TxlsGraphic::pkJPEG:
        case TxlsGraphic::pkPNG:
        case TxlsGraphic::pkBMP:
        case TxlsGraphic::pkGIF:
            if (!TxlsGraphic::DecodePicture(bytes, image))
                continue;
            break;
        default:
            continue;
        }
        stored.Width = image.width();
        stored.Height = image.height();
        switch (kind.PictureKind()) {
        case TxlsGraphic::pkJPEG:
            stored.Kind = bkJPEG;
            stored.Bytes = bytes;
            break;
        case TxlsGraphic::pkPNG:
            stored.Kind = bkPNG;
            stored.Bytes = bytes;
            break;
        case TxlsGraphic::pkGIF: {
            // The store has no GIF or TIFF kind: the picture goes in as PNG.
            QBuffer png(&stored.Bytes);
            png.open(QIODevice::WriteOnly);
            // The continue belongs to the loop over the pictures, not to the switch: a picture
            // that cannot be converted is not stored.
            if (!image.save(&png, "PNG"))
                continue;
            stored.Kind = bkPNG;
            break;
        }
        default: {
            // The store keeps a bitmap without its 14-byte file header, starting at the info
            // header.
            constexpr int kBitmapFileHeader = 14;
            stored.Kind = bkDIB;
            stored.Bytes = bytes.mid(kBitmapFileHeader);
            break;
        }
        }
        stored.References = uint32_t(ReferenceCount(stored.Name));
        FStore.push_back(std::move(stored));
    }
}

// False leaves the image out: its picture is not in the store or its place is negative. Col and
// Row count from 0 here, unlike those of notes, cells and links.
bool THalvane4XLS::ImageAnchor(const TxlsSheet& sheet, const TxlsImage& image,
                               TmsoAnchor& anchor) const
{
    const TStored* stored = nullptr;
    for (const TStored& s : FStore)
        if (!s.FromBlob && s.Name.compare(image.PictureName, Qt::CaseInsensitive) == 0)
            stored = &s;
    if (!stored || image.Col < 0 || image.Row < 0)
        return false;
    anchor = PictureAnchor(sheet, image.Col, image.Row, stored->Width, stored->Height, image.Zoom);
    return true;
}

// Finds the cell and the place within it where the lower right corner of the picture falls, by
// taking off column widths and row heights until the size is used up. The place is given in 1/1024
// of the column and 1/256 of the row. With columns of 78 pixels a picture 200 wide ends in the
// third column, 44 pixels in: 44 * 1024 / 78 gives 578.
TmsoAnchor THalvane4XLS::PictureAnchor(const TxlsSheet& sheet, int col, int row, int width,
                                       int height, int zoom) const
{
    TmsoAnchor anchor;
    anchor.Col1 = uint16_t(col);
    anchor.Row1 = uint16_t(row);
    double w = std::round(width * zoom / 100.0);
    double h = std::round(height * zoom / 100.0);
    const QFont first =
        FRegistry.Fonts().empty() ? referenceFont() : FRegistry.Fonts().front().ToFont();
    const double defaultDigit = std::max(1.0, textPixelWidth(QStringLiteral("0"), first));
    const double refDigit = std::max(1.0, textPixelWidth(QStringLiteral("0"), referenceFont()));
    int c = col;
    for (;; ++c) {
        // The number within the exported columns. Columns outside them have the sheet's default
        // width, measured with the first registered font; a measured width goes before the
        // column's Width.
        const int k = c - sheet.StartDataCol;
        double p = defaultDigit * (sheet.DefColWidth + 1) + 1;
        if (k >= 0 && k < int(FColumnWidths.size())) {
            if (FColumnWidths[size_t(k)] != 0)
                p = (FColumnWidths[size_t(k)] / 256.0 + 1) * refDigit + 1;
            else if (k < Columns().Count())
                p = (Columns().Items(k).Width + 1) * refDigit + 1;
        }
        w -= p;
        // Stops at the last column even if width is left, and the clamp then puts the corner at
        // its right edge.
        if (w < 0 || c >= kXlsMaxColumns) {
            anchor.Col2 = uint16_t(c);
            anchor.X2 = uint16_t(std::clamp(std::lround((p + w) * 1024 / p), 0L, 1023L));
            break;
        }
    }
    // Rows are counted in twentieths of a point, 15 to a pixel. With a row height of 12.75 a row
    // has 255 units; 100 pixels are 1500, so five rows are used up and 225 units reach into the
    // sixth, which gives 226 of 256.
    double v = h * 15;
    const double r = sheet.DefRowHeight * 20;
    int y = row;
    for (;; ++y) {
        v -= r;
        if (v < 0 || y >= kXlsMaxRows - 1) {
            anchor.Row2 = uint16_t(y);
            anchor.Y2 = uint16_t(std::clamp(std::lround((r + v) * 256 / r), 0L, 255L));
            break;
        }
    }
    return anchor;
}

namespace {

// The kinds a BLOB picture is recognised by: the start of its bytes, and for a bitmap a
// header size that bitmaps have (text that starts with "BM" is still text).
bool looksLikePicture(const QByteArray& b)
{
    if (b.startsWith("\x89PNG\r\n") || b.startsWith("\xFF\xD8\xFF") || b.startsWith("GIF87a") ||
        b.startsWith("GIF89a") || b.startsWith(QByteArray("II*\0", 4)) ||
        b.startsWith(QByteArray("MM\0*", 4)))
        return true;
    constexpr int kFileHeader = 14;
    if (b.startsWith("BM") && b.size() >= kFileHeader + 4) {
        // Text fails this test: four printable characters read as a number are far larger than the
        // known header sizes.
        const uint32_t info = qFromLittleEndian<uint32_t>(b.constData() + kFileHeader);
        for (const uint32_t known : {12u, 40u, 52u, 56u, 64u, 108u, 124u})
            if (info == known)
                return true;
    }
    return false;
}

} // namespace

// True means that the cell is done, also when a damaged picture leaves it blank; false hands the
// cell back to WriteSheetRow to be written as text. The picture itself is only noted for
// WriteSheetDrawings.
bool THalvane4XLS::WriteBlobPicture(TxlsSheet& sheet, int i, int row, int col, int xf)
{
    const THalvaneColumn& column = Columns().Items(i);
    if ((ExportSource() != esDataSet && ExportSource() != esDBGrid) || !column.Field ||
        !column.Field->IsBlob() || column.Field->IsNull())
        return false;
    const QByteArray bytes = column.Field->AsBytes();
    if (!looksLikePicture(bytes))
        return false;
    // The cell stays empty under its picture, and a damaged picture leaves it empty.
    FRecords->WriteBlank(row, col, xf);
    ExtendSheetRange(row, col);
    // Equal pictures are stored once for the workbook and found by the hash of their bytes.
    // Numbers start at 1, so the 0 that the lookup gives for an unknown hash cannot be an entry.
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    int index = FBlobStore.value(digest, 0);
    if (index == 0) {
        QImage image;
        if (!TxlsGraphic::DecodePicture(bytes, image))
            return true;
        TStored stored;
        stored.FromBlob = true;
        stored.Width = image.width();
        stored.Height = image.height();
        constexpr int kBitmapFileHeader = 14;
        if (bytes.startsWith("\x89PNG")) {
            stored.Kind = bkPNG;
            stored.Bytes = bytes;
        } else if (bytes.startsWith("\xFF\xD8")) {
            stored.Kind = bkJPEG;
            stored.Bytes = bytes;
        } else if (bytes.startsWith("BM")) {
            stored.Kind = bkDIB;
            stored.Bytes = bytes.mid(kBitmapFileHeader);
        } else {
            // The store has no GIF kind: the picture goes in as PNG.
            QBuffer png(&stored.Bytes);
            png.open(QIODevice::WriteOnly);
            if (!image.save(&png, "PNG"))
                return true;
            stored.Kind = bkPNG;
        }
        FStore.push_back(std::move(stored));
        // Taken after the entry was added, so the size is its number counted from 1.
        index = int(FStore.size());
        FBlobStore.insert(digest, index);
    }
    ++FStore[size_t(index - 1)].References;
    // The title joins the column name and the row as a user counts it: PHOTO in row 4, counted
    // from 0, is "PHOTO_5".
    FBlobImages.push_back({index, col, row, QStringLiteral("%1_%2").arg(column.Name).arg(row + 1)});
    return true;
}

// Finishes the sheet after its rows. The links take two passes: their title cells belong with the
// cell records, their targets come behind the window settings. The column ranges are stored before
// the drawings, because the charts look them up.
void THalvane4XLS::WriteSheetSuffix(TxlsSheet& sheet)
{
    TxlsRecordWriter& w = *FRecords;
    WriteExtraCells(sheet);
    std::vector<TxlsRecordWriter::TRange> ranges;
    for (int i = 0; i < sheet.MergedCells.Count(); ++i) {
        const TxlsMergedCells& m = sheet.MergedCells.Items(i);
        if (m.IsValid())
            ranges.push_back({m.FirstRow - 1, m.LastRow - 1, m.FirstCol - 1, m.LastCol - 1});
    }
    w.WriteMergedCells(ranges);
    for (const int i : FHyperlinkCells) {
        const TxlsHyperlink& h = sheet.Hyperlinks.Items(i);
        w.WriteLabelSST(h.Row - 1, h.Col - 1, FSST.AddString(h.Title),
                        GetXF(sheet, kGeneralText, &h.Format));
        ExtendSheetRange(h.Row - 1, h.Col - 1);
    }
    w.WriteWindow2(FFirstSheet);
    // Only the first sheet of the workbook is written with the flag set.
    FFirstSheet = false;
    w.WriteSelection();
    for (const int i : FHyperlinkCells) {
        const TxlsHyperlink& h = sheet.Hyperlinks.Items(i);
        QString target = h.Target;
        const bool fileLink = h.Style == TxlsExtrasEnums::hlsLocalFile;
        if (fileLink)
            target.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // A link too long for its record is left out; its title cell stays.
        if (w.WriteHyperlink(h.Row - 1, h.Col - 1, fileLink, h.Title, target) &&
            !h.ScreenTip.isEmpty())
            w.WriteHyperlinkTooltip(h.Row - 1, h.Col - 1, h.ScreenTip);
    }
    for (size_t i = 0; i < FColumnRanges.size() && int(i) < Columns().Count(); ++i) {
        const TxlsSheet::TColumnRange& r = FColumnRanges[i];
        if (r.FirstRow < 0)
            continue;
        // Columns whose names differ in case alone share an entry, which then spans the cells of
        // both.
        TxlsSheet::TColumnRange& m =
            sheet.ColumnRanges[Columns().Items(int(i)).Name.toCaseFolded()];
        m.FirstRow = m.FirstRow < 0 ? r.FirstRow : std::min(m.FirstRow, r.FirstRow);
        m.LastRow = std::max(m.LastRow, r.LastRow);
        m.FirstCol = m.FirstCol < 0 ? r.FirstCol : std::min(m.FirstCol, r.FirstCol);
        m.LastCol = std::max(m.LastCol, r.LastCol);
    }
    WriteSheetDrawings(sheet);
    w.WriteEOF();
}

// Has to run after the last sheet, when fonts, formats, strings, pictures and extents are
// complete. It fills the gaps left in the sheet file, builds the records that depend on the
// sheets, works out the offsets and puts the parts together in the output file.
void THalvane4XLS::WriteWorkbookGlobals()
{
    QIODevice* sheets = FSheetFile.get();
    const qint64 end = sheets->pos();
    for (const TBoundSheet& b : FBoundSheets) {
        if (b.FirstRow < 0 || b.LastRow < 0 || b.FirstCol < 0 || b.LastCol < 0)
            continue;
        // The 4 skips the record header, so only the data is replaced. The last row and column are
        // written as the first ones behind the extent. A sheet without cells keeps its zeros.
        sheets->seek(b.DimensionsPos + 4);
        const QByteArray data =
            TxlsRecordWriter::DimensionsData(uint32_t(b.FirstRow), uint32_t(b.LastRow + 1),
                                             uint16_t(b.FirstCol), uint16_t(b.LastCol + 1));
        if (sheets->write(data) != data.size())
            throw EHalvaneError(WriteErrorText(sheets));
    }
    sheets->seek(end);

    QByteArray inserted = FRegistry.GlobalRecords();
    QBuffer buffer(&inserted);
    buffer.open(QIODevice::ReadWrite);
    buffer.seek(inserted.size());
    TxlsRecordWriter w(&buffer);
    std::vector<qint64> positions;
    for (const TBoundSheet& b : FBoundSheets) {
        // Remembers where each sheet's entry starts, because its offset is known only when the
        // size of the whole global part is.
        positions.push_back(buffer.pos());
        w.WriteBoundSheet(b.Title);
    }
    uint8_t* data = w.Buffer();
    qToLittleEndian<uint16_t>(1, data);
    qToLittleEndian<uint16_t>(1, data + 2);
    w.WriteRecord(biffCountry, 4);
    bool anyChart = false;
    for (const TBoundSheet& b : FBoundSheets)
        anyChart = anyChart || b.Charts > 0;
    // Only charts refer to cells by a sheet number, so the two tables that resolve it are written
    // just for them.
    if (anyChart) {
        w.WriteSupBookInternal(int(FBoundSheets.size()));
        w.WriteExternSheet(int(FBoundSheets.size()));
    }
    const QByteArray drawingGroup = DrawingGroup();
    if (!drawingGroup.isEmpty())
        w.WriteContinued(biffMSODrawingGroup, drawingGroup);
    buffer.close();

    constexpr qint64 kEOFSize = 4;
    // The parts counted here must be those written below, with nothing between them. 500 bytes of
    // prefix, 1500 inserted, 996 of strings and 4 for the end make 3000, so a sheet at 2000 in the
    // sheet file starts at 5000. ByteSize has to equal what FSST.Write puts out, or the offsets
    // would miss their sheets.
    const qint64 globals = FPrefix->size() + inserted.size() + FSST.ByteSize() + kEOFSize;
    for (size_t i = 0; i < FBoundSheets.size(); ++i)
        qToLittleEndian<uint32_t>(uint32_t(globals + FBoundSheets[i].BOFPos),
                                  inserted.data() + positions[i] + 4);

    FFile->Write(FPrefix->data());
    FFile->Write(inserted);
    FSST.Write([this](const QByteArray& bytes) { FFile->Write(bytes); });
    QByteArray eof(4, '\0');
    qToLittleEndian<uint16_t>(biffEOF, eof.data());
    FFile->Write(eof);
    if (!FSheetFile->flush())
        throw EHalvaneError(WriteErrorText(FSheetFile.get()));
    FFile->CopyFrom(sheets);
    // Closing can still fail when the last data is written, for instance on a full disk, so its
    // result is checked like that of a write.
    if (!FFile->Close())
        throw EHalvaneError(FFile->ErrorText().isEmpty()
                                ? QStringLiteral("Error writing output file")
                                : QStringLiteral("Error writing output file: ") + FFile->ErrorText());
}

// Count 0 takes the lines as they are; a higher count adds empty rows and a lower one cuts lines
// off. Tabs divide a line into cells from the first column of the sheet on, whatever StartDataCol
// is. With a handler each column of the row is offered, since it may supply text where the line
// has none.
void THalvane4XLS::WriteLines(TxlsSheet& sheet, const QStringList& lines, int count,
                              const TxlsFormat& format,
                              const halvanexls::TGetHeaderFooterParamsEvent& event)
{
    if (count == 0)
        count = int(lines.size());
    for (int i = 0; i < count; ++i) {
        const QString line = i < lines.size() ? lines[i] : QString();
        const QStringList pieces = line.split(QLatin1Char('\t'));
        const int columns = event ? kXlsMaxColumns + 1 : int(pieces.size());
        for (int j = 0; j < columns; ++j) {
            QString text = j < pieces.size() ? pieces[j] : QString();
            TxlsFormat cellFormat;
            cellFormat.Assign(format);
            if (event)
                event(&sheet, sheet.Index(), j, sheet.CurrentRow, cellFormat, text);
            if (!text.isEmpty())
                WriteString(sheet.CurrentRow, j, text, GetXF(sheet, kGeneralText, &cellFormat));
        }
        ++sheet.CurrentRow;
    }
}

// Offers the columns left of the data to the handler, for the caption row and for each written
// record. Without a handler they stay empty.
void THalvane4XLS::WriteBeforeDataCells(TxlsSheet& sheet)
{
    if (!OnGetBeforeDataParams)
        return;
    for (int i = 0; i < sheet.StartDataCol; ++i) {
        TxlsFormat format;
        format.Assign(sheet.Options.DataFormat);
        QString text;
        OnGetBeforeDataParams(&sheet, sheet.Index(), i, sheet.CurrentRow, format, text);
        if (!text.isEmpty())
            WriteString(sheet.CurrentRow, i, text, GetXF(sheet, kGeneralText, &format));
    }
}

void THalvane4XLS::WriteCaptions(TxlsSheet& sheet)
{
    WriteBeforeDataCells(sheet);
    for (int i = 0; i < Columns().Count(); ++i) {
        TxlsFormat format;
        format.Assign(sheet.Options.CaptionsFormat);
        QString caption = Columns().Items(i).Caption;
        const int col = sheet.StartDataCol + i;
        if (OnGetCaptionParams)
            OnGetCaptionParams(&sheet, sheet.Index(), col, format, caption);
        if (caption.isEmpty())
            continue;
        // An unchanged format uses the default style and registers nothing.
        const int xf =
            format.IsDefault() ? TxlsRegistry::kDefaultXF : GetXF(sheet, kGeneralText, &format);
        WriteString(sheet.CurrentRow, col, caption, xf);
        QString width;
        // A width set by the user in ColumnsWidth goes before the measured one.
        if (sheet.AutoCalcColWidth &&
            !FindNameValue(sheet.ColumnsWidth, Columns().Items(i).Name, width))
            UpdateAutoWidth(caption, xf, i);
    }
    ++sheet.CurrentRow;
}

// Reads the record and watches the control column. When its value changes, the current row is set
// aside for the sub-total and the record moves down by one: with A in rows 1 to 3 and B read at
// row 4, the pair (1, 4) is kept and B goes to row 5. The comparison uses the formatted text, so
// the source must come sorted by that column.
void THalvane4XLS::FillSheetRow(TxlsSheet& sheet)
{
    THalvaneColumns& columns = Columns();
    for (int i = 0; i < columns.Count(); ++i) {
        GetColumnData(i);
        if (sheet.SubAggControlColumn.isEmpty() ||
            columns.Items(i).Name != sheet.SubAggControlColumn)
            continue;
        const QString value = ExportRow().Items(i)->Value;
        if (!sheet.FHasGroup) {
            sheet.FHasGroup = true;
            sheet.FGroupValue = value;
            sheet.FGroupStart = sheet.CurrentRow;
        } else if (value != sheet.FGroupValue) {
            sheet.SubAggregates.emplace_back(sheet.FGroupStart, sheet.CurrentRow);
            ++sheet.CurrentRow;
            sheet.FGroupStart = sheet.CurrentRow;
            sheet.FGroupValue = value;
        }
    }
}

// Writes a record cell by cell. The handlers are called for each cell, also for one that is then
// left out because its place is reserved or off the sheet. The text decides first, as blank or
// null, and only then the column type.
void THalvane4XLS::WriteSheetRow(TxlsSheet& sheet)
{
    WriteBeforeDataCells(sheet);
    const THalvaneFormats& formats = *Formats();
    const int row = sheet.CurrentRow;
    for (int i = 0; i < Columns().Count(); ++i) {
        const THalvaneColumn& column = Columns().Items(i);
        const int col = sheet.StartDataCol + i;
        const int xf = GetDataXF(sheet, i);
        THalvaneCol* cell = ExportRow().Items(i);
        QString text = cell->Value;
        if (OnGetExportText)
            OnGetExportText(this, i, text);
        if (OnAdvancedGetExportText)
            OnAdvancedGetExportText(&sheet, sheet.Index(), i, text);
        // Text that a handler supplied for a cell without data becomes its data, so that number
        // and date columns can convert it. The null text is left out of this.
        if (!cell->Data.isValid() && !text.isEmpty() && text != formats.NULLString())
            cell->Data = text;
        if (OnAdvancedGetExportData) {
            QVariant data = cell->Data;
            OnAdvancedGetExportData(&sheet, sheet.Index(), i, data);
            // A new type alone counts as a change, since values of different types may compare as
            // equal. The text is then made again from the new data.
            if (data != cell->Data || data.typeId() != cell->Data.typeId()) {
                cell->Data = data;
                text = variantText(data, formats);
            }
        }
        if (!RowFits(row) || col > kXlsMaxColumns || IsFixedCell(row, col))
            continue;
        TxlsSheet::TColumnRange& range = FColumnRanges[size_t(i)];
        // Kept apart from the sheet's extent, for the charts that draw a column by its name.
        range.FirstRow = range.FirstRow < 0 ? row : std::min(range.FirstRow, row);
        range.LastRow = std::max(range.LastRow, row);
        range.FirstCol = range.FirstCol < 0 ? col : std::min(range.FirstCol, col);
        range.LastCol = std::max(range.LastCol, col);
        if (column.IsBlob && column.ColType == ectUnknown &&
            WriteBlobPicture(sheet, i, row, col, xf))
            continue;
        if (text.isEmpty()) {
            FRecords->WriteBlank(row, col, xf);
            ExtendSheetRange(row, col);
        } else if (text == formats.NULLString()) {
            WriteString(row, col, text, xf);
        } else {
            switch (column.ColType) {
            case ectDate:
            case ectTime:
            case ectDateTime: {
                const double v = valueAsReal(cell->Data, text);
                const QString format = ColumnFormatOrDefault(column, formats);
                double serial = 0;
                // A time is its day fraction, as in XLSX; days the 1900 date system cannot
                // hold are written as their ISO text, as in XLSX, whatever the display format.
                const bool time = column.ColType == ectTime;
                if (time)
                    serial = ExcelTimeSerial(v - std::floor(v));
                if (!time && !ExcelDateSerial(v, serial)) {
                    const TSQLTimeStamp stamp = CellStamp(cell->Data, v);
                    WriteString(row, col, ExcelOutOfRangeText(stamp, column.ColType == ectDate),
                                xf);
                } else if (!format.contains(QLatin1String(".zzz"), Qt::CaseInsensitive)) {
                    FRecords->WriteNumber(row, col, serial, xf);
                    ExtendSheetRange(row, col);
                } else {
                    WriteString(row, col,
                                HvFormatDateTime(format, TSQLTimeStamp::FromDouble(v), formats),
                                xf);
                }
                break;
            }
            case ectString:
                WriteString(row, col, text, xf);
                break;
            case ectUnknown:
                // A binary BLOB as Base64 of its bytes, as in XLSX: a cell holds text only.
                if (cell->Data.typeId() == QMetaType::QByteArray)
                    WriteString(row, col,
                                QString::fromLatin1(Base64EncodeString(cell->Data.toByteArray())),
                                xf);
                else
                    WriteString(row, col, text, xf);
                break;
            case ectBoolean:
                // Compares the text and not the data, so a value changed by a handler has to read
                // like the configured text for true; other text gives false.
                FRecords->WriteBoolErr(
                    row, col, text.compare(formats.BooleanTrue(), Qt::CaseInsensitive) == 0, xf);
                ExtendSheetRange(row, col);
                break;
            case ectBigint:
            case ectCurrency:
            case ectNumeric:
                // A number a double does not give back is written as its digits.
                if (!ExactAsDouble(cell->Data)) {
                    WriteString(row, col, ExactDigits(cell->Data), xf);
                    break;
                }
                [[fallthrough]];
            default:
                FRecords->WriteNumber(row, col, valueAsReal(cell->Data, text), xf);
                ExtendSheetRange(row, col);
                break;
            }
        }
        QString width;
        // Measures the cell's text also where a number was written, so the width follows the
        // export's own formatting.
        if (sheet.AutoCalcColWidth && !FindNameValue(sheet.ColumnsWidth, column.Name, width))
            UpdateAutoWidth(text, xf, i);
    }
    ++sheet.CurrentRow;
}

// Writes the formulas the sheet asks for by position, then a total row: formulas for the columns
// with an aggregate or, when there are none, the texts a handler supplies.
void THalvane4XLS::WriteAggregates(TxlsSheet& sheet)
{
    THalvaneColumns& columns = Columns();
    columns.ClearTags();
    // The tag is the number of the field format plus one, so 0 stays free for columns without a
    // total. If two formats name the same column, the later one wins.
    for (int k = 0; k < sheet.FieldFormats.Count(); ++k) {
        const TxlsFieldFormat& ff = sheet.FieldFormats.Items(k);
        const int c = columns.IndexOfName(ff.FieldName);
        if (c >= 0 && ff.Aggregate != aggNone)
            columns.Items(c).Tag = k + 1;
    }
    auto aggregateXF = [&](const QString& formatText, const TxlsFormat& format) {
        return formatText == kGeneralText && format.IsDefault() ? TxlsRegistry::kDefaultXF
                                                                : GetXF(sheet, formatText, &format);
    };
    for (int k = 0; k < sheet.Aggregates.Count(); ++k) {
        const TXLSAggregateItem& item = sheet.Aggregates.Items(k);
        if (item.Aggregate == aggNone)
            continue;
        TxlsFormat format;
        format.Assign(sheet.Options.AggregateFormat);
        QString formatText = kGeneralText;
        QString value;
        // The index passed here is that of the aggregate item; in the loops below the same event
        // gets the column number.
        if (OnGetAggregateParams)
            OnGetAggregateParams(&sheet, sheet.Index(), k, format, formatText, value);
        if (formatText.isEmpty())
            formatText = kGeneralText;
        const int xf = aggregateXF(formatText, format);
        if (!RowFits(item.Row) || IsFixedCell(item.Row, item.Col))
            continue;
        ExtendSheetRange(item.Row, item.Col);
        FRecords->WriteFormula(item.Row, item.Col, item.StartRow, item.FinishRow, item.StartCol,
                               item.FinishCol, aggregateFunction(item.Aggregate), xf);
    }
    bool tagged = false;
    for (int i = 0; i < columns.Count(); ++i)
        tagged = tagged || columns.Items(i).Tag > 0;
    bool written = false;
    const int row = sheet.CurrentRow;
    if (tagged) {
        for (int i = 0; i < columns.Count(); ++i) {
            const int tag = columns.Items(i).Tag;
            if (tag <= 0)
                continue;
            const TxlsAggregate aggregate = sheet.FieldFormats.Items(tag - 1).Aggregate;
            const int col = sheet.StartDataCol + i;
            TxlsFormat format;
            format.Assign(sheet.Options.AggregateFormat);
            QString formatText = DisplayFormat(i);
            if (formatText.isEmpty())
                formatText = kGeneralText;
            QString value;
            if (OnGetAggregateParams)
                OnGetAggregateParams(&sheet, sheet.Index(), i, format, formatText, value);
            if (formatText.isEmpty())
                formatText = kGeneralText;
            const int xf = aggregateXF(formatText, format);
            // Each sub-total covers its own group, and first moves on behind it. With a sub-total
            // in row 4 and records in rows 5 to 7, the formula in row 8 covers 5 to 7, the group
            // that FillSheetRow left open.
            int first = HeaderRowCount(sheet);
            for (const auto& [b, c] : sheet.SubAggregates) {
                if (RowFits(c) && !IsFixedCell(c, col))
                    FRecords->WriteFormula(c, col, b, c - 1, col, col, aggregateFunction(aggregate),
                                           xf);
                ExtendSheetRange(c, col);
                first = c + 1;
            }
            // No rows to total: a formula over its own row would refer to itself.
            if (RowFits(row) && row - 1 >= first && !IsFixedCell(row, col)) {
                FRecords->WriteFormula(row, col, first, row - 1, col, col,
                                       aggregateFunction(aggregate), xf);
                ExtendSheetRange(row, col);
                written = true;
            }
        }
    } else if (OnGetAggregateParams) {
        for (int i = 0; i < columns.Count(); ++i) {
            TxlsFormat format;
            format.Assign(sheet.Options.AggregateFormat);
            QString formatText = kGeneralText;
            QString value;
            OnGetAggregateParams(&sheet, sheet.Index(), i, format, formatText, value);
            if (value.isEmpty())
                continue;
            const int xf = GetXF(sheet, kGeneralText, &format);
            WriteString(row, sheet.StartDataCol + i, value, xf);
            QString width;
            if (sheet.AutoCalcColWidth &&
                !FindNameValue(sheet.ColumnsWidth, columns.Items(i).Name, width))
                UpdateAutoWidth(value, xf, i);
            written = true;
        }
    }
    // The row counts only if something was written, so that otherwise the footer follows the data
    // directly.
    if (written)
        ++sheet.CurrentRow;
}

THalvaneColumnSettings THalvane4XLS::ColumnSettings() const
{
    THalvaneColumnSettings s = THalvane4FormatText::ColumnSettings();
    AddWidthSettings(s);
    s.AutoCalcColWidth = AutoCalcColWidth();
    return s;
}

} // namespace harlock
