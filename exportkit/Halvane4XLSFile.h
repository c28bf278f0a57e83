#pragma once

// The Excel 97-2003 workbook file: BIFF8 records, the shared-string table and the
// compound file that holds the "Workbook" stream. This is the writer (namespace harlock);
// the reader's classes of the same names are importkit/xls's, in namespace harlock::sorrel.

#include "exportkit/Halvane4Messages.h"
#include "foundation/util/BiffRecords.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;

namespace harlock {

// The largest record data.
constexpr int kXlsRecordSize = 8224;
constexpr int kXlsMaxString = 32767;
constexpr int kXlsMaxRows = 65536;
constexpr int kXlsMaxColumns = 255;
constexpr int kXlsMaxHeaderFooter = 255;
constexpr int kXlsMaxMergedPerRecord = 1027;
constexpr int kXlsContinueData = 8220;
// Characters of a note's text; what the text object's count holds.
constexpr int kXlsMaxNoteText = 32767;

// Raised by the shared-string table ("String too large!").
class ExlsFileError : public EHalvaneError {
public:
    using EHalvaneError::EHalvaneError;
};

// The shared strings, deduplicated, with their SST/CONTINUE layout planned as they come.
class TxlsSST {
public:
    explicit TxlsSST(bool truncate = false) : FTruncate(truncate) {}
    void SetTruncate(bool value) { FTruncate = value; }
    void Clear();
    // CR LF and CR become LF; over 32767 characters: cut with the truncate flag, else raise.
    int AddString(const QString& text);
    int64_t Total() const { return FTotal; }
    int Unique() const { return int(FOrdered.size()); }
    // The planned sizes of the SST record and its CONTINUE records.
    const std::vector<int>& RecordSizes() const;
    // The bytes of the SST and its CONTINUE records, headers included.
    int64_t ByteSize() const;
    // Writes them in pieces.
    void Write(const std::function<void(const QByteArray&)>& sink) const;
    // The memory the table holds, in bytes.
    int64_t MemorySize() const;

private:
    void CloseRecord() const;
    bool FTruncate;
    int64_t FTotal = 0;
    std::vector<QString> FOrdered;
    QHash<QString, int> FIndex;
    mutable std::vector<int> FSizes;
    mutable int FCurrent = 8;
    mutable bool FClosed = false;
};

// Writes BIFF8 records through one reused buffer onto a device.
class TxlsRecordWriter {
public:
    explicit TxlsRecordWriter(QIODevice* device);
    QIODevice* Device() const { return FDevice; }
    void SetDevice(QIODevice* device) { FDevice = device; }
    uint8_t* Buffer() { return FBuffer.data() + kHeader; }
    qint64 Pos() const;

    // Number, size and size bytes of the buffer; raises "Error writing output file" on a
    // short write or a size past the buffer.
    void WriteRecord(uint16_t number, int size);
    void WriteWordRecord(uint16_t number, uint16_t value);
    void WriteRaw(const QByteArray& bytes);

    void WriteBOF(TxlsBOFKind kind);
    void WriteEOF() { WriteRecord(biffEOF, 0); }
    // The application name and version as 8-bit text.
    void WriteWriteAccess(const QString& text);
    void WriteWindow1();
    void WriteDelta();
    void WriteGuts();
    void WriteDefColWidth(int width) { WriteWordRecord(biffDefColWidth, uint16_t(width)); }
    void WriteDefaultRowHeight(double points);
    // Over 255 characters the text is cut.
    void WriteHeaderFooterText(uint16_t number, const QString& text);
    void WriteColumnInfo(int column, uint16_t width);
    void WriteLabelSST(int row, int col, int index, int xf);
    void WriteNumber(int row, int col, double value, int xf);
    void WriteBoolErr(int row, int col, bool value, int xf);
    void WriteBlank(int row, int col, int xf);
    // function: the aggregate's function number.
    void WriteFormula(int row, int col, int firstRow, int lastRow, int firstCol, int lastCol,
                      uint16_t function, int xf);
    struct TRange {
        int FirstRow, LastRow, FirstCol, LastCol;
    };
    // More than 1027 ranges go into several records.
    void WriteMergedCells(const std::vector<TRange>& ranges);
    // A link over one cell (0-based). fileLink: a file moniker, else a URL moniker. False,
    // writing nothing, when the record would not fit.
    bool WriteHyperlink(int row, int col, bool fileLink, const QString& title,
                        const QString& target);
    // The tip is cut to what one record holds.
    void WriteHyperlinkTooltip(int row, int col, const QString& tip);
    // The sheet background: 24-bit pixels, rows bottom up, each padded to four bytes.
    void WriteBackground(int width, int height, const QByteArray& pixels);
    // A record of these bytes; raises when they pass one record.
    void WriteData(uint16_t number, const QByteArray& data);
    // The first 8220 bytes in one record of that number, the rest in CONTINUE records.
    void WriteContinued(uint16_t number, const QByteArray& data);
    enum TObjKind : uint16_t { okChart = 0x0005, okPicture = 0x0008, okComment = 0x0019 };
    void WriteObj(TObjKind kind, int id);
    // options: alignment bits; rotation: 0-3.
    void WriteTextObject(uint16_t options, uint16_t rotation, int length);
    // Into as many CONTINUE records as it needs, each with its own 16-bit flag.
    void WriteTextObjectText(const QString& text);
    // One run in font from character 0, font 0 from the end.
    void WriteTextObjectRuns(int length, int font);
    // With an empty author.
    void WriteNote(int row, int col, int objectId);
    void WriteWindow2(bool selected);
    void WriteSelection();
    void WriteDimensions(uint32_t firstRow, uint32_t lastRowPlus1, uint16_t firstCol,
                         uint16_t lastColPlus1);
    static QByteArray DimensionsData(uint32_t firstRow, uint32_t lastRowPlus1, uint16_t firstCol,
                                     uint16_t lastColPlus1);
    void WriteBoundSheet(const QString& title);
    // The workbook's own sheets as the target of 3-D references, one entry a sheet.
    void WriteSupBookInternal(int sheets);
    void WriteExternSheet(int sheets);

    // Globals prefix up to (not with) its EOF.
    void WriteGlobalsPrefix(const QString& writeAccess);

private:
    static constexpr int kHeader = 4;
    QIODevice* FDevice;
    // The record header, then its data.
    std::vector<uint8_t> FBuffer;
    void Put16(int at, uint16_t v);
    void Put32(int at, uint32_t v);
};

// Windows-1252 bytes of a text; characters it lacks become "?".
QByteArray XlsCodePageBytes(const QString& text);
// The sheet title a workbook accepts: at most 31 characters, none of : \ / ? * [ ],
// "Sheet" and its number when empty, numbered when it repeats one of taken (ignoring case).
QString XlsSheetTitle(const QString& title, int number, const std::vector<QString>& taken);

// The compound file with its one "Workbook" stream.
class TxlsCompoundFile {
public:
    TxlsCompoundFile();
    ~TxlsCompoundFile();
    TxlsCompoundFile(const TxlsCompoundFile&) = delete;
    TxlsCompoundFile& operator=(const TxlsCompoundFile&) = delete;

    // Raises "Cannot create file %s" when the file or its stream cannot be created.
    void Create(const QString& fileName);
    // Raises "Error writing output file" when a write fails.
    void Write(const char* data, qint64 size);
    void Write(const QByteArray& bytes) { Write(bytes.constData(), bytes.size()); }
    // Appends the device's bytes from its start.
    void CopyFrom(QIODevice* device);
    // Finishes the file; false when the library could not (ErrorText says why).
    bool Close();
    // The library's reason of the last failed write or close; empty when it gave none.
    QString ErrorText() const;
    bool IsOpen() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

} // namespace harlock
