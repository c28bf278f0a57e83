#pragma once

#include "exportkit/Halvane4Text.h"

#include <QByteArray>
#include <QChar>

#include <optional>

class QIODevice;

namespace harlock {

// Writes one file as fixed-width text, delimited text, DIF or SYLK.
class THalvane4ASCII : public THalvane4FormatText {
    Q_OBJECT
    Q_CLASSINFO("OnFetchedRecord", "published")
    Q_PROPERTY(THalvaneASCIIType ExportType READ ExportType WRITE SetExportType)
    Q_PROPERTY(QChar CSVComma READ CSVComma WRITE SetCSVComma)
    Q_PROPERTY(QChar CSVQuote READ CSVQuote WRITE SetCSVQuote)
    Q_PROPERTY(bool CSVQuoteStrings READ CSVQuoteStrings WRITE SetCSVQuoteStrings)
    Q_PROPERTY(bool CSVQuoteCaptions READ CSVQuoteCaptions WRITE SetCSVQuoteCaptions)
    Q_PROPERTY(int TXTSpacing READ TXTSpacing WRITE SetTXTSpacing)
    Q_PROPERTY(bool AutoCalcColWidth READ AutoCalcColWidth WRITE SetAutoCalcColWidth)
    Q_PROPERTY(bool TrimCaptionsToDataLength READ TrimCaptionsToDataLength WRITE
                   SetTrimCaptionsToDataLength)
    Q_PROPERTY(QStringList ColumnsAlign READ ColumnsAlign WRITE SetColumnsAlign)
    Q_PROPERTY(QStringList ColumnsWidth READ ColumnsWidth WRITE SetColumnsWidth)

public:
    THalvaneColumnSettings ColumnSettings() const override;
    // Stored in templates as the ordinal.
    enum THalvaneASCIIType : int { etTXT, etCSV, etDIF, etSYLK };
    Q_ENUM(THalvaneASCIIType)

    explicit THalvane4ASCII(QObject* owner = nullptr);

    THalvaneASCIIType ExportType() const { return FExportType; }
    // Choosing etTXT (from another type) also switches AutoCalcColWidth on.
    void SetExportType(THalvaneASCIIType value);
    QChar CSVComma() const { return FCSVComma; }
    void SetCSVComma(QChar value) { FCSVComma = value; }
    // The character 0 switches quoting off.
    QChar CSVQuote() const { return FCSVQuote; }
    void SetCSVQuote(QChar value) { FCSVQuote = value; }
    bool CSVQuoteStrings() const { return FCSVQuoteStrings; }
    void SetCSVQuoteStrings(bool value) { FCSVQuoteStrings = value; }
    bool CSVQuoteCaptions() const { return FCSVQuoteCaptions; }
    void SetCSVQuoteCaptions(bool value) { FCSVQuoteCaptions = value; }
    int TXTSpacing() const { return FTXTSpacing; }
    void SetTXTSpacing(int value) { FTXTSpacing = value; }
    bool TrimCaptionsToDataLength() const { return FTrimCaptionsToDataLength; }
    void SetTrimCaptionsToDataLength(bool value) { FTrimCaptionsToDataLength = value; }

    // Sets the flag only: the closing text is written once, by EndExport.
    void Abort() override;
    void SaveTemplate(TQIniFile& iniFile) override;
    void LoadTemplate(TQIniFile& iniFile) override;

protected:
    std::unique_ptr<THalvaneWriter> CreateWriter(QIODevice* stream) override;
    void BeginExport() override;
    void EndExport() override;
    QString GetCaptionRow() override;
    void WriteCaptionRow() override;
    QString GetDataRow() override;
    void WriteDataRow() override;
    QString GetColCaption(int index) override;
    QString GetCellText(const THalvaneCol& col) override;
    QString FormatCellValue(const QString& text, const THalvaneColumn& column) override;
    void DoFetchedRecord(int recNo);

private:
    QString FinishRow(QString row) const;
    QString AlignText(const QString& text, const THalvaneColumn& column, int width) const;
    QString Spacing(int index) const;
    QString Quoted(const QString& text) const;
    // A CSV cell of value, quoted where it must be, and its delimiter, after out.
    void AppendCSVCell(QString& out, const QString& value, const THalvaneColumn& column) const;

    THalvaneASCIIType FExportType = etTXT;
    int FCSVRowHint = 0; // the longest CSV row so far, for the next one's buffer
    QChar FCSVComma;
    QChar FCSVQuote = QLatin1Char('"');
    bool FCSVQuoteStrings = true;
    bool FCSVQuoteCaptions = true;
    int FTXTSpacing = 1;
    bool FTrimCaptionsToDataLength = true;
    int FTupleCount = 0;
};

using THalvaneASCIIType = THalvane4ASCII::THalvaneASCIIType;

// Writes DIF in the OEM and SYLK in the ANSI code page, TXT and CSV in the
// component's encoding.
class TQASCIIWriter : public THalvaneWriter {
public:
    TQASCIIWriter(THalvane4* owner, QIODevice* stream);
    void Write(const QString& text) override;

private:
    std::optional<THalvaneEncoding> FCodePage; // DIF and SYLK
};

// Base64 of RFC 2045: "=" fills the last group, CR LF after every 76 characters.
void EncodeBase64Stream(QIODevice* source, QIODevice* dest);
// Characters outside the alphabet (line breaks included) are skipped.
void DecodeBase64Stream(QIODevice* source, QIODevice* dest);
QByteArray Base64EncodeString(const QByteArray& data);
QByteArray Base64DecodeString(const QByteArray& text);

} // namespace harlock
