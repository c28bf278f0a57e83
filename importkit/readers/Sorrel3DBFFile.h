#pragma once

#include "foundation/charsets/Charsets.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <map>
#include <vector>

namespace harlock {

// The code pages DBF text is read in; the ordinals are stored in configurations.
struct TDBFCharSetEnums {
    Q_GADGET
public:
    enum TDBFCharSet : int {
        dcsNone,
        dcsLatin1,
        dcsArmscii8,
        dcsAscii,
        dcsCp850,
        dcsCp852,
        dcsCp866,
        dcsCp1250,
        dcsCp1251,
        dcsCp1256,
        dcsCp1257,
        dcsDec8,
        dcsGeostd8,
        dcsGreek,
        dcsHebrew,
        dcsHp8,
        dcsKeybcs2,
        dcsKoi8r,
        dcsKoi8u,
        dcsLatin2,
        dcsLatin5,
        dcsLatin7,
        dcsMacce,
        dcsMacroman,
        dcsSwe7,
        dcsUtf8,
        dcsLatin3,
        dcsLatin4,
        dcsLatin6,
        dcsLatin8,
        dcsIso8859_5,
        dcsIso8859_6,
        dcsCp1026,
        dcsCp1254,
        dcsCp1255,
        dcsCp1258,
        dcsCp437,
        dcsCp500,
        dcsCp737,
        dcsCp855,
        dcsCp856,
        dcsCp857,
        dcsCp860,
        dcsCp862,
        dcsCp863,
        dcsCp864,
        dcsCp865,
        dcsCp869,
        dcsCp874,
        dcsCp875,
        dcsIceland,
        dcsBig5,
        dcsKSC5601,
        dcsEUC,
        dcsGB2312,
        dcsSJIS_0208,
        dcsLatin9,
        dcsLatin13,
        dcsCp1252,
        dcsCp1253,
        dcsCp775,
        dcsCp858,
    };
    Q_ENUM(TDBFCharSet)
};
using TDBFCharSet = TDBFCharSetEnums::TDBFCharSet;
constexpr int DBFCharSetCount = TDBFCharSetEnums::dcsCp858 + 1;

// The decoder of the set, matched by name; dcsNone: the ANSI page.
TCharsetType DBFCharSetToCharsetType(TDBFCharSet set);

// One field descriptor of a table.
class TDescriptor {
public:
    QString Name;
    char Type = 0;
    int32_t Offset = 0;
    uint8_t Length = 0;
    uint8_t Decimals = 0;
    uint8_t Spare = 0;
};

// Reads a dBASE or FoxPro table file and its ".dbt" or ".fpt" memo file record after
// record, field after field. Memo lengths and chains never reach past the memo file.
class TDBFRead {
public:
    // Opens the table (found ignoring case; a name without extension gets ".dbf") and its
    // memo file; raises Exception on failure. An empty file gives no fields and no records.
    explicit TDBFRead(const QString& fileName);
    virtual ~TDBFRead();
    TDBFRead(const TDBFRead&) = delete;
    TDBFRead& operator=(const TDBFRead&) = delete;

    bool Active() const { return FActive; }
    QString FileName() const { return FFileName; }
    int Version() const { return FVersion; }
    int64_t RecordCount() const { return FRecordCount; }
    // -1 when the file was empty.
    int FieldCount() const { return FActive ? int(FFields.size()) : -1; }
    // Trimmed and upper-cased; empty out of range. A name that an earlier field has
    // already taken gets " (2)", " (3)"... so that every field has a name of its own.
    QString FieldName(int index) const;
    char FieldType(int index) const;
    int FieldLength(int index) const;
    // The next field of the current record; index 0 first reads the record's flag.
    // Character fields lose their trailing blanks and NULs; Visual FoxPro DateTime fields
    // give "yyyy-mm-ddThh:nn:ss.zzz", Currency and Double fields their number with a dot;
    // blank dates and logicals of "?" are empty.
    void ReadField(int index, QByteArray& value);
    // Whether the reader knows how to read the field's type (false for an 8-byte binary
    // field of another kind, and for any type letter it does not know).
    bool FieldReadable(int index) const;
    // The code page the table declares: its ".cpg" file, else its language driver byte;
    // 65001 for UTF-8, 0 when it declares none.
    int CodePage() const { return FCodePage; }
    int LanguageDriver() const { return FLanguageDriver; }
    // The memo file the table needs when a field keeps its data there, and whether it is
    // missing (or cannot be read).
    QString MemoFileName() const { return FMemoFileName; }
    bool MemoMissing() const;
    // Whether the field keeps its data in the memo file.
    bool FieldInMemo(int index) const;
    bool Eof();
    bool Deleted() const { return FDeleted; }
    // The 1-based number of the next record.
    int64_t RecNo() const { return FRecNo; }
    // MemoKind values: no memo file, a ".dbt" or a ".fpt" file.
    static constexpr int kMemoNone = 0;
    static constexpr int kMemoDbt = 1;
    static constexpr int kMemoFpt = 2;
    int MemoKind() const { return FMemoKind; }

    virtual void RaiseError(int code);
    static QString ErrorText(int code);
    // The existing file of that path, its name matched ignoring case; empty when none.
    static QString FindFile(const QString& path);

private:
    QByteArray RecordMemo(uint32_t block);
    QByteArray MemoText(uint32_t block);
    QByteArray DbtText(uint32_t block);
    QByteArray FptText(uint32_t block);
    bool BinaryNumbers() const;
    bool InMemo(const TDescriptor& f) const;
    void ReadCodePage();

    bool FActive = false;
    QString FFileName;
    int FLastError = 0;
    QFile FTable;
    QFile FMemo;
    QByteArray FMemoHeader;
    uint32_t FNextFreeBlock = 0;
    uint32_t FBlockSize = 0;
    int FVersion = 0;
    int64_t FRecordCount = 0;
    int FHeaderSize = 0;
    std::vector<TDescriptor> FFields;
    int64_t FRecNo = 1;
    bool FDeleted = false;
    int FMemoKind = 0;
    int FCodePage = 0;
    int FLanguageDriver = 0;
    QString FMemoFileName;
    QStringList FNames;
    QByteArray FRecord;
    // The memo blocks the current record has read, and their bytes.
    std::map<uint32_t, QByteArray> FRecordMemos;
    qint64 FRecordMemoBytes = 0;
};

} // namespace harlock
