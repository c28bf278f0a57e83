/*
 * Turns a workbook file into plain structures that a test can query. The stream is cut into
 * numbered records; the global ones yield the sheet list, formats, fonts and shared strings, and
 * each sheet is then parsed from the offset its global record names. The shared strings must be
 * decoded before the sheets, because a text cell holds just an index into them. Records stay
 * available in raw form beside the decoded values.
 */
#pragma once

// Reads back the workbooks of the Excel 97-2003 export: the records of a BIFF8 stream,
// its shared strings, sheets and cells. The "Workbook" stream is taken out of the
// compound file with libgsf's reader.

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-utils.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <cstring>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace harlock::xlstest {

// Reads two bytes, lowest first: 09 08 gives 0x0809. The caller must make sure that both lie
// within b; the same goes for the four and eight bytes of the readers below.
inline int U16(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<uint16_t>(b.constData() + at);
}

inline uint32_t U32(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<uint32_t>(b.constData() + at);
}

inline double F64(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<double>(b.constData() + at);
}

// The "Workbook" stream of a compound file; empty when there is none.
inline QByteArray ReadWorkbookStream(const QString& path)
{
    // The library is set up once per process, however many workbooks the tests read.
    static std::once_flag init;
    std::call_once(init, [] { gsf_init(); });
    QByteArray out;
    GError* error = nullptr;
    GsfInput* input = gsf_input_stdio_new(QFile::encodeName(path).constData(), &error);
    if (error)
        g_error_free(error);
    if (!input)
        return out;
    // GLib wants the error pointer to be null on entry, and the one freed above would still be
    // set.
    error = nullptr;
    GsfInfile* storage = gsf_infile_msole_new(input, &error);
    if (error)
        g_error_free(error);
    if (storage) {
        if (GsfInput* stream = gsf_infile_child_by_name(storage, "Workbook")) {
            const gsf_off_t size = gsf_input_size(stream);
            out.resize(qsizetype(size));
            // A failed read empties the result, so callers don't get a buffer of the right size
            // with the wrong content.
            if (size > 0 && !gsf_input_read(stream, size_t(size), reinterpret_cast<guint8*>(out.data())))
                out.clear();
            // The stream, the storage and the input each hold a reference of this function's own,
            // given back in reverse order of opening.
            g_object_unref(stream);
        }
        g_object_unref(storage);
    }
    g_object_unref(input);
    return out;
}

// Data excludes the four header bytes; Pos is where that header starts in the stream.
struct TRecord {
    int Number = 0;
    QByteArray Data;
    qsizetype Pos = 0;
};

// toEOF: up to the EOF of the substream that starts at from; the substreams inside it (a
// sheet's charts) are read through.
inline std::vector<TRecord> ParseRecords(const QByteArray& bytes, qsizetype from = 0, bool toEOF = false)
{
    std::vector<TRecord> out;
    qsizetype at = from;
    int depth = 0;
    while (at + 4 <= bytes.size()) {
        TRecord r;
        r.Pos = at;
        r.Number = U16(bytes, at);
        const int size = U16(bytes, at + 2);
        // mid() stops at the end of the bytes, so a record cut short keeps what is there, and the
        // loop ends because the position has passed the end.
        r.Data = bytes.mid(at + 4, size);
        at += 4 + size;
        out.push_back(r);
        // 0x0809 opens a substream and 0x000A closes one. A sheet with one chart counts 1, 2, 1, 0
        // and stops at its own end, not at the chart's.
        if (r.Number == 0x0809)
            ++depth;
        if (toEOF && r.Number == 0x000A && --depth <= 0)
            break;
    }
    return out;
}

// The record's bytes with its header, as written.
inline QByteArray RecordBytes(const TRecord& r)
{
    QByteArray h(4, '\0');
    qToLittleEndian<uint16_t>(uint16_t(r.Number), h.data());
    qToLittleEndian<uint16_t>(uint16_t(r.Data.size()), h.data() + 2);
    return h + r.Data;
}

enum TCellKind { ckNumber, ckString, ckBool, ckBlank, ckFormula };

// Kind tells which value counts. Function and the four range fields are filled for formulas; a
// Function of -1 means there is none.
struct TCell {
    TCellKind Kind = ckBlank;
    double Number = 0;
    QString Text;
    bool Bool = false;
    int XF = 0;
    int Function = -1;
    int FirstRow = 0, LastRow = 0, FirstCol = 0, LastCol = 0;
};

struct TSheet {
    QString Title;
    uint32_t Offset = 0;
    std::vector<TRecord> Records;
    std::map<std::pair<int, int>, TCell> Cells; // (row, column)
    int Dimensions[4] = {0, 0, 0, 0};           // first row, last row + 1, first col, last col + 1

    // Returns null where the sheet has no cell record, which differs from a ckBlank cell. The
    // pointer belongs to Cells.
    const TCell* Cell(int row, int col) const
    {
        const auto it = Cells.find({row, col});
        return it == Cells.end() ? nullptr : &it->second;
    }
    // Blank cells count too; a sheet without cells gives -1.
    int MaxRow() const
    {
        int m = -1;
        for (const auto& [key, cell] : Cells)
            m = std::max(m, key.first);
        return m;
    }
    // The records of one number.
    std::vector<TRecord> Of(int number) const
    {
        std::vector<TRecord> out;
        for (const TRecord& r : Records)
            if (r.Number == number)
                out.push_back(r);
        return out;
    }
};

// SSTTotal and SSTUnique are the counts the file states, while Strings holds what was really
// decoded, so a test can compare them. SSTRecordSizes lists the string table record and its
// continuations in order.
struct TWorkbook {
    QByteArray Stream;
    std::vector<TRecord> Globals;
    QStringList Strings;
    uint32_t SSTTotal = 0;
    uint32_t SSTUnique = 0;
    std::vector<int> SSTRecordSizes;
    std::vector<TSheet> Sheets;
    std::map<int, QString> Formats; // index -> text
    std::vector<TRecord> XFs;
    std::vector<TRecord> Fonts;

    std::vector<TRecord> GlobalsOf(int number) const
    {
        std::vector<TRecord> out;
        for (const TRecord& r : Globals)
            if (r.Number == number)
                out.push_back(r);
        return out;
    }
    qsizetype GlobalsSize() const
    {
        // The end of the last global record: one at 100 with no data gives 104.
        return Globals.empty() ? 0 : Globals.back().Pos + 4 + Globals.back().Data.size();
    }
    // The number format text of an XF.
    QString FormatOfXF(int xf) const
    {
        if (xf < 0 || xf >= int(XFs.size()))
            return QString();
        // The format index sits at byte 2 of the record. An index without a format record of its
        // own gives an empty text.
        const int index = U16(XFs[size_t(xf)].Data, 2);
        const auto it = Formats.find(index);
        return it == Formats.end() ? QString() : it->second;
    }
};

// Decodes the shared strings from the table record and its continuations. A string may run over
// the end of a piece; the next piece then starts with a fresh flag byte. With a length of 5 and
// three characters left in the first piece, the second holds the flag and the other two, perhaps
// in another width.
inline void ParseSST(TWorkbook& wb, const std::vector<TRecord>& pieces)
{
    if (pieces.empty())
        return;
    wb.SSTTotal = U32(pieces[0].Data, 0);
    wb.SSTUnique = U32(pieces[0].Data, 4);
    size_t piece = 0;
    qsizetype at = 8;
    auto next = [&] {
        ++piece;
        at = 0;
        return piece < pieces.size();
    };
    for (uint32_t s = 0; s < wb.SSTUnique; ++s) {
        // A string that begins exactly at a new piece has its normal header there, with no extra
        // flag byte in front.
        if (at >= pieces[piece].Data.size() && !next())
            return;
        const QByteArray* d = &pieces[piece].Data;
        const int length = U16(*d, at);
        bool wide = (*d)[at + 2] & 1;
        at += 3;
        QString text;
        while (text.size() < length) {
            if (at >= d->size()) {
                if (!next())
                    return;
                d = &pieces[piece].Data;
                wide = (*d)[at] & 1;
                at += 1;
            }
            if (wide) {
                text += QChar(char16_t(U16(*d, at)));
                at += 2;
            } else {
                // Narrow characters are the low byte of a UTF-16 unit; the cast keeps 0xE9 at
                // U+00E9 where char is signed.
                text += QChar(uint8_t((*d)[at]));
                at += 1;
            }
        }
        wb.Strings << text;
    }
}

inline TWorkbook ParseWorkbook(const QByteArray& stream)
{
    TWorkbook wb;
    wb.Stream = stream;
    wb.Globals = ParseRecords(stream, 0, true);
    std::vector<TRecord> sst;
    bool inSST = false;
    for (const TRecord& r : wb.Globals) {
        if (r.Number == 0x00FC) {
            inSST = true;
            sst.push_back(r);
            wb.SSTRecordSizes.push_back(int(r.Data.size()));
            continue;
        }
        // A continuation belongs to the string table only when it directly follows it or another
        // of its pieces; other records use the same number.
        if (inSST && r.Number == 0x003C) {
            sst.push_back(r);
            wb.SSTRecordSizes.push_back(int(r.Data.size()));
            continue;
        }
        inSST = false;
        if (r.Number == 0x0085) {
            TSheet sheet;
            sheet.Offset = U32(r.Data, 0);
            const int n = uint8_t(r.Data[6]);
            for (int i = 0; i < n; ++i)
                sheet.Title += QChar(char16_t(U16(r.Data, 8 + 2 * i)));
            wb.Sheets.push_back(sheet);
        } else if (r.Number == 0x041E) {
            const int n = U16(r.Data, 2);
            QString text;
            for (int i = 0; i < n; ++i)
                text += QChar(char16_t(U16(r.Data, 5 + 2 * i)));
            wb.Formats[U16(r.Data, 0)] = text;
        } else if (r.Number == 0x00E0) {
            wb.XFs.push_back(r);
        } else if (r.Number == 0x0031) {
            wb.Fonts.push_back(r);
        }
    }
    ParseSST(wb, sst);
    for (TSheet& sheet : wb.Sheets) {
        sheet.Records = ParseRecords(stream, sheet.Offset, true);
        int depth = 0;
        for (const TRecord& r : sheet.Records) {
            const QByteArray& d = r.Data;
            // A chart's own records are no cells of the sheet.
            if (r.Number == 0x0809)
                ++depth;
            // Taken after the opening record is counted and before the closing one is, so a
            // chart's own first and last records are nested as well.
            const bool nested = depth > 1;
            if (r.Number == 0x000A)
                --depth;
            if (nested)
                continue;
            if (r.Number == 0x0200) {
                sheet.Dimensions[0] = int(U32(d, 0));
                sheet.Dimensions[1] = int(U32(d, 4));
                sheet.Dimensions[2] = U16(d, 8);
                sheet.Dimensions[3] = U16(d, 10);
                continue;
            }
            TCell cell;
            switch (r.Number) {
            case 0x0203:
                cell.Kind = ckNumber;
                cell.Number = F64(d, 6);
                break;
            case 0x00FD: {
                cell.Kind = ckString;
                const uint32_t index = U32(d, 6);
                cell.Text = index < uint32_t(wb.Strings.size()) ? wb.Strings[qsizetype(index)] : QString();
                break;
            }
            case 0x0205:
                cell.Kind = ckBool;
                cell.Bool = d[6] != 0;
                break;
            case 0x0201:
                cell.Kind = ckBlank;
                break;
            case 0x0006:
                cell.Kind = ckFormula;
                // These offsets fit a formula that starts with one cell range followed by one
                // function. The columns take the low byte, because the high byte also carries the
                // flags for relative references.
                cell.FirstRow = U16(d, 23);
                cell.LastRow = U16(d, 25);
                cell.FirstCol = uint8_t(d[27]);
                cell.LastCol = uint8_t(d[29]);
                cell.Function = U16(d, 33);
                break;
            default:
                // Continues the record loop, so records that are no cells never reach the store
                // below.
                continue;
            }
            cell.XF = U16(d, 4);
            sheet.Cells[{U16(d, 0), U16(d, 2)}] = cell;
        }
    }
    return wb;
}

inline TWorkbook ReadWorkbook(const QString& path)
{
    return ParseWorkbook(ReadWorkbookStream(path));
}

} // namespace harlock::xlstest
