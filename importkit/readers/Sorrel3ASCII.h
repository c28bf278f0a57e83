#pragma once

#include "importkit/base/Sorrel3.h"
#include "importkit/readers/Sorrel3Charsets.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace harlock {

// The signature at the start of a text file.
struct TSorrelSignature {
    // ctWinDefined: none.
    TSlCharsetType Type = TSlCharsetEnums::ctWinDefined;
    bool BigEndian = false;
    int Length = 0;
};
// From the first bytes of a file (fewer than four are read as they are).
TSorrelSignature SorrelSignatureOf(const QByteArray& head);

// Reads a text file line by line in blocks, decoding with one encoding; memory stays
// within a block and the longest line. A line ends at CR LF, LF CR, a lone CR or a lone
// LF, and in UTF-16 and UTF-32 also at U+2028.
class TSorrelTextReader {
public:
    // Raises Exception when the file cannot be opened.
    void Open(const QString& fileName);
    void Close();
    const TSorrelSignature& Signature() const { return FSignature; }
    // From the start of the file: the signature is skipped when it is that of the type.
    void SetEncoding(TSlCharsetType type);
    // False at the end of the file. ending, when given, gets the line end that was read
    // (empty for a last line without one).
    bool ReadLine(QString& line, QString* ending = nullptr);
    bool AtEnd();

private:
    bool Fill();
    void DecodeBlock(const QByteArray& bytes, bool last);

    QFile FFile;
    TSorrelSignature FSignature;
    TSlCharsetType FType = TSlCharsetEnums::ctWinDefined;
    TCharsetType FCharset = ctUndefined;
    int FUnitBytes = 1; // 2 for UTF-16, 4 for UTF-32
    bool FBigEndian = false;
    bool FSeparatorEnds = false;
    QByteArray FPending; // bytes of an incomplete character
    QString FText;
    qsizetype FPos = 0;
    bool FEof = false;
};

// The fields of a delimited record (quote 0: none is quoted); quoted, when given, says of
// each field whether it began with the quote.
QStringList SorrelSplitRecord(const QString& record, QChar comma, QChar quote,
                              QList<bool>* quoted = nullptr);
// The next line of a text and the line end it had (empty after the last line); false
// when no line is left.
using TSorrelNextLine = std::function<bool(QString& line, QString& ending)>;
// Reads one delimited record: the CSV record rule of both the reader and the wizard's
// preview. A quote opens a quoted field only at the start of a field (elsewhere it is
// text), a doubled quote inside is one quote, and while a quoted field is open the
// record goes on over the next line, joined by the line end the text had (LF stays LF,
// CR LF stays CR LF). Quote 0 quotes nothing. False when no line was left.
bool SorrelReadRecord(const TSorrelNextLine& nextLine, QChar comma, QChar quote, QString& record);
// Whether a delimited record ends inside a quoted field (it goes on on the next line).
bool SorrelRecordOpen(const QString& record, QChar comma, QChar quote);
// Tabs expanded: a tab at 1-based position p becomes 9 - k blanks, k = p mod 8, or, when
// that is 0, k = p mod 9.
QString SorrelExpandTabs(const QString& line);

// Imports a delimited ("CSV") or fixed-width text file. Map values are 1-based field
// numbers, or, with Comma 0 (fixed width), "start;length" in the tab-expanded line.
class TSorrel3ASCII : public TSorrel3 {
    Q_OBJECT
    Q_PROPERTY(QChar Comma READ Comma WRITE SetComma)
    Q_PROPERTY(QChar Quote READ Quote WRITE SetQuote)

public:
    explicit TSorrel3ASCII(QObject* owner = nullptr);
    ~TSorrel3ASCII() override;

    QChar Comma() const { return FComma; }
    void SetComma(QChar c) { FComma = c; }
    QChar Quote() const { return FQuote; }
    void SetQuote(QChar c) { FQuote = c; }
    TSlCharsetType Encoding() const { return FEncoding; }
    void SetEncoding(TSlCharsetType e) { FEncoding = e; }
    // The encoding of the file's signature; the current Encoding when it has none.
    TSlCharsetType ReadSignature(const QString& fileName);

    void LoadConfiguration(TCustomIniFile& ini) override;
    void SaveConfiguration(TCustomIniFile& ini) override;

protected:
    void StartImport() override;
    bool HasMoreRows() override;
    bool SkipRow() override;
    void FillImportRow() override;
    int ImportRow() override;
    void NextRow() override {}
    void FinishImport() override;
    bool CheckProperties() override;

private:
    struct TMapEntry {
        QString Name;
        int Field = 0; // delimited: 1-based; fixed width: start
        int Length = 0;
    };
    bool FixedWidth() const { return FComma.isNull(); }
    void ReadRecord();

    QChar FComma;
    QChar FQuote = QLatin1Char('"');
    TSlCharsetType FEncoding = TSlCharsetEnums::ctWinDefined;
    std::unique_ptr<TSorrelTextReader> FReader;
    QString FRecord;
    QString FEnding;
    std::vector<TMapEntry> FEntries;
    int FSkipped = 0;
    int FLinesRead = 0; // lines of the file read so far
};

} // namespace harlock
