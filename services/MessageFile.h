#pragma once

// A server message file (".msg"): a 16-byte header, leaf buckets of message records
// (number, text length, text padded to 4 bytes) and index buckets of (upper number, child
// offset) entries. The reader follows a tree of any depth and bucket size; the writer
// writes two levels with the messages in ascending number order. Texts are held with their
// tabs and line feeds as the two characters "\t" and "\n".

#include "foundation/util/Exception.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>

class QIODevice;

namespace harlock {

class EMessageFileError : public Exception {
public:
    using Exception::Exception;
};

struct TMessageRow {
    int32_t Number = 0;
    QString Text;   // with "\t" and "\n"
    QString Loaded; // the text as loaded
    QByteArray Raw; // the bytes as loaded (written back while the text is unchanged)
    bool Modified() const { return Text != Loaded; }
};

class TMessageFile {
public:
    static constexpr int HeaderSize = 16;
    static constexpr int FirstBucketSize = 1024;
    static constexpr int BucketSizeStep = 512;

    QList<TMessageRow> Rows;
    // The header of the last file read (a fresh one without).
    QByteArray Header;

    TMessageFile();

    // Replaces the rows with the file's messages; throws EMessageFileError when the file
    // cannot be opened. A damaged tree leaves the rows read so far.
    void Load(const QString& fileName);
    void LoadFrom(const QByteArray& data);
    // The file's bytes: the header with the bucket size and two levels, the leaf buckets,
    // the index bucket last.
    QByteArray SaveToBytes() const;
    // Copies an existing file to fileName + ".ori", writes a temporary file beside it and
    // renames it over the file; throws EMessageFileError.
    void Save(const QString& fileName) const;
    // Every row's loaded text becomes its current text.
    void CommitTexts();

    // The smallest bucket size (1024, 1536, ...) whose index of the packed rows fits in one
    // bucket and that holds the largest record.
    int ChooseBucketSize() const;
    // The bytes of one record: 8 + the text's length rounded up to a multiple of 4.
    static int RecordSize(int textLength) { return 8 + ((textLength + 3) & ~3); }

    // Text lines "number text", numbers as displayed; lines end with CR LF.
    QByteArray ExportText(bool decimal) const;
    // Rows from the export format; decimal turns false at the first number that is not
    // decimal and stays so. Lines without a number are skipped.
    void ImportText(const QByteArray& data, bool& decimal);

    static QString Escape(const QString& text);
    static QString Unescape(const QString& text);
    static QString NumberText(int32_t number, bool decimal);
    // The highest number of a row, 0 without rows.
    int32_t HighestNumber() const;
    int IndexOfNumber(int32_t number) const;

private:
    // What a load has read: the byte ranges of the buckets, and the last message number.
    struct TTreeWalk {
        std::map<qsizetype, qsizetype> Ranges; // start -> end, none overlapping
        int32_t Previous = INT32_MIN;
        // Where a bucket from start, at most to end, must end to overlap nothing read;
        // start when it begins inside a range read.
        qsizetype Room(qsizetype start, qsizetype end) const;
        void Claim(qsizetype start, qsizetype end);
    };
    void ReadBucket(const QByteArray& data, uint32_t offset, int32_t upper, int levels, int bucketSize,
                    TTreeWalk& walk);
    QByteArray RowBytes(const TMessageRow& row) const;
};

} // namespace harlock
