#pragma once

#include "exportkit/Halvane4Formats.h"
#include "exportkit/Halvane4Text.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QFile;

namespace harlock {

// Cuts names to ten characters and makes the cut names unique with "~" and a number.
class TShortFieldNameGenerator {
public:
    QString GetShortName(const QString& name);

private:
    // Upper-case name -> use count.
    QHash<QString, int> FNames;
};

// One field descriptor of the table.
struct TDBFField {
    QByteArray Name; // up to 10 bytes
    char Type = 'C';
    int Offset = 0;
    int Length = 0;
    int Decimals = 0;
    // A time ('T') or timestamp ('S') column written as ISO text into a "C" field.
    char TimeText = 0;
    // A double written as the shortest text that reads back as the same value.
    bool Shortest = false;
};

// Writes the header, the records and the memo file of a dBASE III table.
class TQDBFWriter : public THalvaneWriter {
public:
    TQDBFWriter(THalvane4* owner, QIODevice* stream);
    ~TQDBFWriter() override;

    std::vector<TDBFField> Fields;
    THalvaneEncoding FieldEncoding = enANSI;
    std::unique_ptr<QFile> Memo;
    int NextMemoBlock = 1;
    int RecordLength = 1;
    uint32_t RecordCount = 0;
    qint64 HeaderPos = 0;

    void WriteRaw(const QByteArray& bytes) { WriteBytes(bytes); }
    // The bytes of text in the field encoding (UTF-16 and UTF-32 write UTF-8).
    QByteArray FieldBytes(const QString& text) const;
    // Stores a memo value; its first block, or -1 when nothing was stored.
    int WriteMemoBlocks(const QByteArray& data);
};

// Writes the rows as a dBASE III table; BLOB columns of data sets go into a ".dbt"
// memo file beside it. The field names are the captions cut to ten characters.
class THalvane4DBF : public THalvane4Text {
    Q_OBJECT
    Q_PROPERTY(QStringList Captions READ Captions WRITE SetCaptions)
    Q_PROPERTY(QStringList ColumnsLength READ ColumnsLength WRITE SetColumnsLength)
    Q_PROPERTY(QStringList ColumnsPrecision READ ColumnsPrecision WRITE SetColumnsPrecision)
    Q_PROPERTY(int DefaultFloatSize READ DefaultFloatSize WRITE SetDefaultFloatSize)
    Q_PROPERTY(int DefaultFloatDecimal READ DefaultFloatDecimal WRITE SetDefaultFloatDecimal)
    Q_PROPERTY(bool ExportTimeAsStr READ ExportTimeAsStr WRITE SetExportTimeAsStr)
    Q_PROPERTY(QString NullValue READ NullValue WRITE SetNullValue)
    // Read by the columns: the run's number and date formats must reach the cells.
    Q_PROPERTY(harlock::THalvaneFormats* Formats READ Formats WRITE SetFormats)

public:
    THalvaneColumnSettings ColumnSettings() const override;
    explicit THalvane4DBF(QObject* owner = nullptr);
    ~THalvane4DBF() override;

    QStringList ColumnsPrecision() const { return FColumnsPrecision; }
    void SetColumnsPrecision(const QStringList& value) { FColumnsPrecision = value; }
    int DefaultFloatSize() const { return FDefaultFloatSize; }
    void SetDefaultFloatSize(int value) { FDefaultFloatSize = value; }
    int DefaultFloatDecimal() const { return FDefaultFloatDecimal; }
    void SetDefaultFloatDecimal(int value) { FDefaultFloatDecimal = value; }
    bool ExportTimeAsStr() const { return FExportTimeAsStr; }
    void SetExportTimeAsStr(bool value) { FExportTimeAsStr = value; }
    QString NullValue() const;
    void SetNullValue(const QString& value);

    void GetNumericSize(const QString& columnName, int& size, int& decimals) const;
    // The date the header carries; today when not set (tests fix it).
    void SetExportDate(const QDate& date) { FExportDate = date; }

    void SaveTemplate(TQIniFile& iniFile) override;
    void LoadTemplate(TQIniFile& iniFile) override;

protected:
    std::unique_ptr<THalvaneWriter> CreateWriter(QIODevice* stream) override;
    void BeginExport() override;
    void BeforeExportData() override;
    void AfterExportData() override;
    void EndExport() override;
    void WriteDataRow() override;

private:
    TQDBFWriter* DbfWriter() const;
    void WriteDbfHeader();
    void WriteRecordCount(TQDBFWriter* w);
    // Writes a value into its field's bytes of the record, which hold blanks.
    void PutFieldValue(char* out, const TDBFField& field, const QString& text, const THalvaneCol& cell);
    bool PutNumericValue(char* out, const TDBFField& field, const THalvaneCol& cell, const QString& text);
    // Raises EHalvaneError when the number is wider than its field.
    static void PutNumber(char* out, const TDBFField& field, const char* number, int size);
    // The code page the character fields are written in.
    int FieldCodePage() const;
    QByteArray MemoField(const THalvaneColumn& column);

    QStringList FColumnsPrecision;
    int FDefaultFloatSize = 15;
    int FDefaultFloatDecimal = 4;
    // On by default: a "D" field would drop every time (a deliberate change of the default).
    bool FExportTimeAsStr = true;
    QDate FExportDate;
    std::unique_ptr<THalvaneFormats> FSavedFormats;
    bool FFileOutput = false;
    // The record being built; its character fields hold UTF-8 (cut at a character).
    QByteArray FRecord;
    bool FUtf8Fields = false;
};

} // namespace harlock
