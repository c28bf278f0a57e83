#pragma once

#include "foundation/datetime/DateTimeFraction.h"
#include "foundation/util/BiffRecords.h"
#include "platform/Exception.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QtEndian>

#include <cstdint>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

namespace harlock::sorrel {

// File and record problems of the workbook reader.
class ExlsFileError : public Exception {
public:
    using Exception::Exception;
};

enum TxlsValueKind { xvkText, xvkBoolean, xvkNumber, xvkDateTime, xvkOther };

class TxlsWorkSheet;
class TbiffRecord;

// Memory for the records of worksheets, given back all at once. The arena owns the records
// made in it: those that hold more than their plain fields are destroyed in place when it
// is cleared or rewound; the others are simply dropped with the memory.
class TxlsArena {
public:
    // Blocks of a huge page, for many objects kept together.
    static constexpr size_t kHugeBlock = 2 * 1024 * 1024;
    explicit TxlsArena(size_t blockSize = kHugeBlock) : FBlockUnit(blockSize) {}
    ~TxlsArena() { Clear(); }
    TxlsArena(const TxlsArena&) = delete;
    TxlsArena& operator=(const TxlsArena&) = delete;
    // align is a power of two.
    void* Allocate(size_t size, size_t align = alignof(std::max_align_t))
    {
        const size_t at = (FUsed + align - 1) & ~(align - 1);
        if (!FCurrent || at + size > FBlockSize)
            return AllocateBlock(size);
        FUsed = at + size;
        return FCurrent + at;
    }
    // A record made in the arena whose destructor must run; taken once.
    void Own(TbiffRecord* record);
    void Clear();
    // Destroys the records owned and makes the memory ready for reuse.
    void Rewind();

private:
    // Starts a block that takes size.
    void* AllocateBlock(size_t size);
    void DestroyOwned();
    std::vector<TbiffRecord*> FOwned;
    struct TBlockFree {
        size_t Size = 0;
        void operator()(void* block) const;
    };
    std::vector<std::unique_ptr<void, TBlockFree>> FBlocks;
    size_t FBlockUnit;
    size_t FUsed = 0;
    size_t FBlockSize = 0;
    char* FCurrent = nullptr;
};

// Deletes a record from the heap; a record in an arena is the arena's to destroy.
struct TbiffRecordDeleter {
    void operator()(TbiffRecord* record) const;
};

// The short date format of some settings, read once: a format of years, months, days and
// fixed characters writes its text directly; any other goes through
// FormatDateTimeWithFraction.
class TxlsShortDate {
public:
    TxlsShortDate() = default;
    explicit TxlsShortDate(const TFormatSettings& settings);
    // FormatDateTimeWithFraction(settings.ShortDateFormat, 0, false, value, settings), for the
    // settings it was made from.
    QString Text(TDateTime value, const TFormatSettings& settings) const;

private:
    struct TPiece {
        // Y, M or D with the length of its run; 0 for fixed text.
        char16_t Field = 0;
        int Count = 0;
        QString Text;
    };
    std::vector<TPiece> FPieces;
    bool FDirect = false;
};

// What a cell reads of its workbook: shared strings, formats and the date system.
class TxlsCellSource {
public:
    virtual ~TxlsCellSource() = default;
    // Null past the strings.
    virtual const QString* SharedString(uint32_t index) const = 0;
    virtual int XFFormat(uint16_t xf) const = 0;
    virtual bool XFIsDate(uint16_t xf) const = 0;
    // A format of elapsed time ("[h]:mm:ss"): hours past 24.
    virtual bool XFIsElapsed(uint16_t xf) const = 0;
    virtual bool Date1904() const = 0;
    virtual const TFormatSettings& CellFormats() const = 0;
    // CellFormats' short date format read once.
    virtual const TxlsShortDate& CellShortDate() const = 0;
};

// One record of the stream: its body, and the chain of CONTINUE records after it.
// The body is held as a view: a body read from the stream points into the workbook's copy
// of the stream, which must outlive the record.
class TbiffRecord {
public:
    TbiffRecord(uint16_t id, const QByteArray& data);
    virtual ~TbiffRecord();

    uint16_t Id() const { return FId; }
    int Size() const { return FSize; }
    const uchar* Data() const { return FData; }
    // A view of the body.
    QByteArray Bytes() const { return QByteArray::fromRawData(reinterpret_cast<const char*>(FData), FSize); }
    TbiffRecord* Continue() const
    {
        const std::unique_ptr<TbiffRecord>* slot = const_cast<TbiffRecord*>(this)->ContinueSlot();
        return slot ? slot->get() : nullptr;
    }
    // A record takes one direct continuation only, and only one made with room for it.
    void AddContinue(std::unique_ptr<TbiffRecord> next);
    // Where the continuation is held; null for a record made without room for one, as
    // most are: the few followed by CONTINUE records are made with it.
    virtual std::unique_ptr<TbiffRecord>* ContinueSlot() { return nullptr; }

    // Made in an arena rather than on the heap.
    bool InArena() const { return FInArena; }
    void SetInArena() { FInArena = true; }
    // Left to its arena to destroy.
    bool OwnedByArena() const { return FOwnedByArena; }
    void SetOwnedByArena() { FOwnedByArena = true; }
    // Called once the continuations are attached.
    virtual void Loaded() {}

    uint16_t Word(int offset) const
    {
        return offset + 2 <= FSize ? qFromLittleEndian<quint16>(FData + offset) : 0;
    }
    uint32_t Integer(int offset) const
    {
        return offset + 4 <= FSize ? qFromLittleEndian<quint32>(FData + offset) : 0;
    }

protected:
    // Points the record at other bytes, which must outlive it.
    void SetView(const QByteArray& data)
    {
        FData = reinterpret_cast<const uchar*>(data.constData());
        FSize = int(data.size());
    }

private:
    const uchar* FData;
    int FSize;
    uint16_t FId;
    bool FInArena = false;
    bool FOwnedByArena = false;
};

// A record of class T with room for its continuation; the chain after it goes with it.
template <class T>
class TbiffContinued final : public T {
public:
    using T::T;
    ~TbiffContinued() override
    {
        // A long chain goes one by one, not by recursion.
        std::unique_ptr<TbiffRecord> next = std::move(FContinue);
        while (next) {
            std::unique_ptr<TbiffRecord> after;
            if (std::unique_ptr<TbiffRecord>* slot = next->ContinueSlot())
                after = std::move(*slot);
            next = std::move(after);
        }
    }
    std::unique_ptr<TbiffRecord>* ContinueSlot() override { return &FContinue; }

private:
    std::unique_ptr<TbiffRecord> FContinue;
};

using TbiffRecordPtr = std::unique_ptr<TbiffRecord, TbiffRecordDeleter>;

// Record classes whose destructor does nothing: in an arena, such a record needs no
// destruction. Each class is named exactly: one derived from them holds more.
template <class T>
struct TbiffPlainRecord : std::false_type {};

// A record of class T, in the arena when one is given.
template <class T, class... TArgs>
std::unique_ptr<T, TbiffRecordDeleter> NewRecord(TxlsArena* arena, TArgs&&... args)
{
    if (!arena)
        return std::unique_ptr<T, TbiffRecordDeleter>(new T(std::forward<TArgs>(args)...));
    void* at = arena->Allocate(sizeof(T), alignof(T));
    T* record = new (at) T(std::forward<TArgs>(args)...);
    record->SetInArena();
    if constexpr (!TbiffPlainRecord<T>::value)
        arena->Own(record);
    return std::unique_ptr<T, TbiffRecordDeleter>(record);
}

// A record that starts with the row and the column (0-based).
class TbiffColRow : public TbiffRecord {
public:
    TbiffColRow(uint16_t id, const QByteArray& data);
    // The constructor checks that both fields are there.
    uint16_t Row() const { return qFromLittleEndian<quint16>(Data()); }
    uint16_t Col() const { return qFromLittleEndian<quint16>(Data() + 2); }
};

// A cell: the row, the column and the XF index; the accessors give its value.
class TbiffCell : public TbiffColRow {
public:
    TbiffCell(uint16_t id, const QByteArray& data);

    uint16_t XF() const { return Word(4); }
    // The sheet the cell is in; null before the cell is added to one.
    inline TxlsWorkSheet* Sheet() const;
    inline void SetSheet(TxlsWorkSheet* sheet);
    // The sheet as what the cell reads.
    const TxlsCellSource* Source() const { return FSource; }

    virtual TxlsValueKind ValueKind() const { return xvkOther; }
    virtual bool IsFormula() const { return false; }
    virtual QString GetAsString() const { return QString(); }
    virtual bool GetAsBoolean() const;
    virtual double GetAsFloat() const;
    virtual TDateTime GetAsDateTime() const;
    virtual QVariant GetAsVariant() const { return QVariant(); }
    virtual void SetAsVariant(const QVariant& value);

    // The format number of the cell's XF (FORMAT records bound to numbers above 49).
    int FormatIndex() const;
    QString CellName() const;
    bool IsDateOnly() const;
    bool IsTimeOnly() const;

protected:
    [[noreturn]] void CannotAccess(const char* type) const;
    // The date test of NUMBER and RK cells.
    TxlsValueKind NumberKind() const;
    TDateTime SerialToDateTime(double serial) const;
    QString NumberText(double value) const;

    const TFormatSettings& Formats() const;

private:
    // Always a TxlsWorkSheet: the sheet is kept once, as the source.
    const TxlsCellSource* FSource = nullptr;
};

class TbiffBlank : public TbiffCell {
public:
    using TbiffCell::TbiffCell;
};

class TbiffBoolErr : public TbiffCell {
public:
    TbiffBoolErr(uint16_t id, const QByteArray& data);
    TxlsValueKind ValueKind() const override { return xvkBoolean; }
    bool GetAsBoolean() const override { return Data()[6] != 0; }
    QString GetAsString() const override;
    QVariant GetAsVariant() const override;
    bool IsError() const { return Data()[7] != 0; }
};

class TbiffNumber : public TbiffCell {
public:
    TbiffNumber(uint16_t id, const QByteArray& data);
    TxlsValueKind ValueKind() const override { return NumberKind(); }
    double GetAsFloat() const override;
    TDateTime GetAsDateTime() const override { return SerialToDateTime(GetAsFloat()); }
    QString GetAsString() const override { return NumberText(GetAsFloat()); }
    QVariant GetAsVariant() const override { return GetAsFloat(); }
};

class TbiffRK : public TbiffNumber {
public:
    TbiffRK(uint16_t id, const QByteArray& data);
    double GetAsFloat() const override;
    QString GetAsString() const override;
};

class TbiffLabel : public TbiffCell {
public:
    TbiffLabel(uint16_t id, const QByteArray& data);
    void Loaded() override;
    TxlsValueKind ValueKind() const override { return xvkText; }
    QString GetAsString() const override { return FText; }
    QVariant GetAsVariant() const override { return FText; }

private:
    QString FText;
};

class TbiffLabelSST : public TbiffCell {
public:
    TbiffLabelSST(uint16_t id, const QByteArray& data);
    TxlsValueKind ValueKind() const override { return xvkText; }
    QString GetAsString() const override;
    QVariant GetAsVariant() const override { return GetAsString(); }
    uint32_t Index() const { return Integer(6); }
};

class TbiffFormula : public TbiffCell {
public:
    TbiffFormula(uint16_t id, const QByteArray& data);
    bool IsFormula() const override { return true; }
    QVariant GetAsVariant() const override { return FValue; }
    void SetAsVariant(const QVariant& value) override { FValue = value; }
    // Gives the formula a body of its own.
    void SetBytes(const QByteArray& data)
    {
        FBody = data;
        SetView(FBody);
    }
    QString GetAsString() const override;
    // The token bytes and their count as stored.
    int TokenLength() const { return Size() >= 22 ? Word(20) : 0; }
    const uchar* Tokens() const { return Data() + 22; }

private:
    QVariant FValue;
    QByteArray FBody;
};

// MULRK and MULBLANK: several cells of one row.
class TbiffMultiple : public TbiffColRow {
public:
    using TbiffColRow::TbiffColRow;
    virtual bool Eof() const = 0;
    virtual std::unique_ptr<TbiffCell, TbiffRecordDeleter> NextCell(TxlsArena* arena) = 0;

protected:
    int FCursor = 0;
};

class TbiffMulRK : public TbiffMultiple {
public:
    using TbiffMultiple::TbiffMultiple;
    bool Eof() const override { return FCursor * 6 + 10 >= Size(); }
    std::unique_ptr<TbiffCell, TbiffRecordDeleter> NextCell(TxlsArena* arena) override;
};

class TbiffMulBlank : public TbiffMultiple {
public:
    using TbiffMultiple::TbiffMultiple;
    bool Eof() const override { return FCursor * 2 + 6 >= Size(); }
    std::unique_ptr<TbiffCell, TbiffRecordDeleter> NextCell(TxlsArena* arena) override;
};

// SHRFMLA: the tokens of a formula shared by a range of cells.
class TbiffShrFmla : public TbiffRecord {
public:
    TbiffShrFmla(uint16_t id, const QByteArray& data);
    uint16_t FirstRow() const { return Word(0); }
    uint8_t FirstCol() const { return Data()[4]; }
    uint32_t Key() const { return FirstRow() + uint32_t(FirstCol()) * 65536u; }
};

template <> struct TbiffPlainRecord<TbiffRecord> : std::true_type {};
template <> struct TbiffPlainRecord<TbiffBlank> : std::true_type {};
template <> struct TbiffPlainRecord<TbiffBoolErr> : std::true_type {};
template <> struct TbiffPlainRecord<TbiffNumber> : std::true_type {};
template <> struct TbiffPlainRecord<TbiffRK> : std::true_type {};
template <> struct TbiffPlainRecord<TbiffLabelSST> : std::true_type {};
template <> struct TbiffPlainRecord<TbiffMulRK> : std::true_type {};
template <> struct TbiffPlainRecord<TbiffMulBlank> : std::true_type {};
template <> struct TbiffPlainRecord<TbiffShrFmla> : std::true_type {};

// A position inside a record chain from which strings are read.
struct TxlsReadPos {
    const TbiffRecord* Record = nullptr;
    int Offset = 0;
};

// One BIFF8 string: the characters of an 8-bit or 16-bit count, its flags, its runs and
// extended data read past, crossing CONTINUE records.
class TxlsString {
public:
    // countWidth 1 or 2.
    TxlsString(int countWidth, TxlsReadPos& pos);
    const QString& Value() const { return FValue; }
    // The characters, moved out.
    QString TakeValue() { return std::move(FValue); }
    uint16_t CharCount() const { return FCharCount; }

private:
    QString FValue;
    uint16_t FCharCount = 0;
};

// Reads one record whose 4-byte header ends at pos, with its continuations; pos moves
// past them. The bodies are views into stream, which must outlive the records.
TbiffRecordPtr ReadRecord(const QByteArray& stream, qsizetype& pos, uint16_t id, uint16_t size,
                          TxlsArena* arena = nullptr);

double RKToDouble(uint32_t rk);
// 1 -> A, 26 -> Z, 27 -> AA, 256 -> IV.
QString ColumnToLetters(int column);
// A -> 1, IV -> 256, any length; a character outside A-Z counts 0; empty gives 0.
int LettersToColumn(const QString& letters);
QString RowToText(int row);
QString ErrorCodeToText(int code);
inline uint16_t GetWord(const uchar* bytes, int offset)
{
    return qFromLittleEndian<quint16>(bytes + offset);
}
inline uint32_t GetInteger(const uchar* bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes + offset);
}
// The shortest text that reads back as the number, with the decimal separator given.
QString FloatToText(double value, QChar decimalSeparator);
// A whole number as FloatToText writes it.
QString IntegerToText(int64_t value);

} // namespace harlock::sorrel
