#pragma once

// The OpenDocument spreadsheet reader and import. "content.xml" is streamed through the
// pull reader: a repeated row or cell is held once and handed out as often as it repeats,
// trailing empty repeats are never expanded, and vertical spans become fills of the rows
// below. Element names are matched by namespace, whatever prefixes the document binds.

#include "importkit/base/Sorrel3TableReader.h"
#include "importkit/base/Sorrel3WideStringGrid.h"
#include "importkit/readers/Sorrel3BaseDocumentFile.h"
#include "importkit/readers/Sorrel3OpenDocument.h"

#include "foundation/datetime/DateTimeFraction.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace harlock {

namespace sorrel {

class TXlsxXmlReader;

struct TODSCell {
    int RowNo = 0; // 0-based
    int ColNo = 0;
    QString Text;
};

class TODSSpreadSheet {
public:
    TODSSpreadSheet();
    QString Name;
    int ColCount = 0; // extent of the cells with content
    int RowCount = 0;
    std::vector<TODSCell> Cells; // the preview cells, in row order
    TTolvWideStringGrid& Grid() { return *FGrid; }
    const TTolvWideStringGrid& Grid() const { return *FGrid; }

private:
    std::unique_ptr<TTolvWideStringGrid> FGrid;
};

class TODSSpreadSheetList : public TOpenDocumentSheets<TODSSpreadSheet> {};

struct TODSCellValue {
    int Col = 0; // 0-based
    QString Value;
    bool EmptyText = false; // a string cell without text: empty text, not NULL
};

// The sheets of "content.xml" in document order, each read row by row.
class TODSContentStream {
public:
    // Largest sheet a spreadsheet holds; content beyond it is refused.
    static constexpr qint64 kMaxRows = 1048576;
    static constexpr qint64 kMaxCols = 16384;

    TODSContentStream(const TPackage& package, bool notExpandMergedValue);
    // Over the bytes of a content part (the fuzz harness).
    TODSContentStream(const QByteArray& content, bool notExpandMergedValue);
    ~TODSContentStream();

    // Moves to the next sheet (sub-tables passed over); false after the last.
    bool NextSheet(QString& name);
    // The next row of the sheet that has content (0-based number, cells in column
    // order); false at the sheet's end. Raises "The sheet %s is larger than a
    // spreadsheet can be" for content beyond the largest sheet.
    bool NextRow(int& row, std::vector<TODSCellValue>& cells);
    // Reads the rest of the sheet without handing out rows: the extent of its content
    // (rows up to the last with content, and columns) raised into rows and cols. goOn is
    // asked between row elements; false stops.
    void CountRest(int& rows, int& cols, const std::function<bool()>& goOn = {});

    // How typed cells become text: numbers from office:value with this decimal separator,
    // dates and times from office:date-value and office:time-value in the short date and
    // long time formats (the serial number where those formats lose part of the value),
    // booleans as TrueText or FalseText. Other cells give their paragraphs joined by LF.
    TFormatSettings Formats;
    QString TrueText = QStringLiteral("True");
    QString FalseText = QStringLiteral("False");

private:
    struct TFill {
        qint64 FirstRow = 0;
        qint64 LastRow = 0;
        int FirstCol = 0;
        int LastCol = 0;
        QString Text;
    };
    bool ReadRowElement(); // false at the sheet's end
    void ReadCells(int rowDepth);
    QString CellText(int cellDepth);
    QString TypedText(const QString& type, const QString& number, const QString& date,
                      const QString& time, const QString& boolean, const QString& shown) const;
    QString DateText(TDateTime value, bool timeOnly) const;
    [[noreturn]] void TooLarge() const;

    std::unique_ptr<TXlsxXmlReader> FReader;
    bool FNotExpand = true;
    QString FSheetName;
    int FSheetDepth = -1; // depth of the sheet element while inside it
    qint64 FNextRow = 0;  // number of the next row to hand out
    qint64 FRemain = 0;   // repeats of the row element read still to hand out
    std::vector<TODSCellValue> FRowCells;
    std::vector<TFill> FFills;
};

class TODSWorkbook {
public:
    bool NotExpandMergedValue = true;
    // The formats typed cells are written in (TODSContentStream::Formats).
    TFormatSettings Formats;
    TODSSpreadSheetList Sheets;
    // Reads every sheet: its name, its extent and, up to rowLimit rows (negative: all),
    // its cells. Raises "No spreadsheets were found" when there is none.
    void ReadContent(const TPackage& package, int rowLimit = -1);
    // The rows of the named sheet (a-z folded) up to its last row with content; -1 when
    // there is no such sheet. goOn is asked between rows; false stops the count.
    static int CountRows(const TPackage& package, const QString& sheetName,
                         const std::function<bool()>& goOn = {});
    // As CountRows over the bytes of a content part, by one way of counting: quick, a
    // parse that builds nothing and gives no answer (nullopt) for any document it does not
    // take as plain (a parser message, a DTD, content beyond the largest sheet, a sheet
    // element without children before the one named); or the full reading of the rows,
    // which decides every document and raises what reading it raises.
    static std::optional<int> CountContentRows(const QByteArray& content, const QString& sheetName,
                                               bool quick, const std::function<bool()>& goOn = {});
};

class TODSFile : public TBaseDocumentFile {
public:
    TODSWorkbook& Workbook() { return FWorkbook; }
    // Rows of cells kept per sheet; negative keeps everything.
    void SetRowLimit(int rows) { FRowLimit = rows; }

protected:
    void LoadFromFolder(const TPackage& package) override;

private:
    TODSWorkbook FWorkbook;
    int FRowLimit = -1;
};

} // namespace sorrel

// Imports the rows of one sheet of an OpenDocument spreadsheet. Map lines are
// "Field=letters": each field takes the cell of that column.
class TSorrel3ODS : public TSorrel3TableReader {
    Q_OBJECT
    Q_PROPERTY(QString SheetName READ SheetName WRITE SetSheetName)
    Q_PROPERTY(bool NotExpandMergedValue READ NotExpandMergedValue WRITE SetNotExpandMergedValue)

public:
    explicit TSorrel3ODS(QObject* owner = nullptr);
    ~TSorrel3ODS() override;

    QString SheetName() const { return FSheetName; }
    void SetSheetName(const QString& v) { FSheetName = v; }
    // A spanned cell's value goes to its first cell only.
    bool NotExpandMergedValue() const { return FNotExpandMergedValue; }
    void SetNotExpandMergedValue(bool v) { FNotExpandMergedValue = v; }

    void LoadConfiguration(TCustomIniFile& ini) override;
    void SaveConfiguration(TCustomIniFile& ini) override;

protected:
    int MapColumn(const TSorrelMapLine& line) override;
    int OpenSource() override;
    void CloseSource() override;
    bool ReadRow(int row) override;
    QString CellText(const TSorrelMapLine& line, int row) override;
    bool CellIsEmptyText(const TSorrelMapLine& line, int row) override;
    void StartImport() override;

private:
    QString FSheetName;
    bool FNotExpandMergedValue = true;

    // The mapped column's cell of the row read; none when the row or cell is not there.
    const sorrel::TODSCellValue* CellAt(const TSorrelMapLine& line) const;

    std::unique_ptr<sorrel::TPackage> FPackage;
    std::unique_ptr<sorrel::TODSContentStream> FStream;
    int FStreamRow = -1; // the row last pulled from the stream
    std::vector<sorrel::TODSCellValue> FStreamCells;
    bool FStreamEnded = false;
    bool FRowHere = false; // the stream's row is the one being filled
};

} // namespace harlock
