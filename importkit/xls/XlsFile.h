#pragma once

// The Excel 97-2003 reader (namespace harlock::sorrel): workbook, sheets, cells and styles as
// read from a file. The writer's classes of the same names (TxlsSheet, TBoundSheet, …) are
// exportkit's, in namespace harlock.

#include "importkit/xls/XlsBiff.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace harlock::sorrel {

class TxlsFile;
class TxlsWorkbook;

// The cells of one row (by column) or one column (by row); sorted when first searched.
// The sheet owns the cells; a row's list of them lives in the workbook's arena, so a copy
// of a row is a view of the same list.
class TxlsRow {
public:
    int Index = -1;
    int FirstCol = -1;
    int LastCol = -1;
    int Count() const { return FCount; }
    TbiffCell* Cells(int index) const { return FCells[index]; }
    TbiffCell* Find(int col) const;
    // A longer list is taken from arena.
    void Add(TbiffCell* cell, TxlsArena& arena);

private:
    TbiffCell** FCells = nullptr;
    int FCount = 0;
    int FCapacity = 0;
    // The column of the cell added last.
    int FLastAdded = 0;
    mutable bool FSorted = true;
};

class TxlsCol {
public:
    int Index = -1;
    int FirstRow = -1;
    int LastRow = -1;
    int Count() const { return int(FCells.size()); }
    TbiffCell* Cells(int index) const { return FCells[size_t(index)]; }
    TbiffCell* Find(int row) const;
    // Puts the cells in row order.
    void Sort() const;
    void Add(TbiffCell* cell);

private:
    std::vector<TbiffCell*> FCells;
    mutable bool FSorted = true;
};

// The workbook globals: sheet names, shared strings, formats, names, the date system.
class TxlsGlobals {
public:
    struct TBoundSheet {
        QString Name;
        uint8_t Type = 0;
    };
    std::vector<TBoundSheet> BoundSheets;
    std::vector<TbiffRecordPtr> Names;
    std::vector<QString> SST;
    // Per XF: the format number after binding, and whether it is a date-time format.
    std::vector<int> XFFormats;
    std::vector<bool> XFIsDate;
    std::vector<bool> XFIsElapsed;
    // FORMAT records: their number and text, in file order.
    std::vector<std::pair<int, QString>> Formats;
    bool Date1904 = false;
    bool Loaded = false;

    void Clear();
    // The text of defined name number (1-based); empty when there is none.
    QString NameText(int number) const;
};

// A sheet of the workbook; chart and macro sheets are sheets without cells.
class TxlsSheet {
public:
    explicit TxlsSheet(TxlsWorkbook* workbook) : FWorkbook(workbook) {}
    virtual ~TxlsSheet() = default;
    TxlsWorkbook* Workbook() const { return FWorkbook; }
    int SheetIndex = -1;
    QString Name() const;

private:
    TxlsWorkbook* FWorkbook;
};

class TxlsWorkSheet final : public TxlsSheet, public TxlsCellSource {
public:
    using TxlsSheet::TxlsSheet;
    const QString* SharedString(uint32_t index) const override;
    int XFFormat(uint16_t xf) const override;
    bool XFIsDate(uint16_t xf) const override;
    bool XFIsElapsed(uint16_t xf) const override;
    bool Date1904() const override;
    const TFormatSettings& CellFormats() const override;
    const TxlsShortDate& CellShortDate() const override;
    int RowCount() const { return int(FRows.size()); }
    int ColCount() const { return FColCount; }
    // Row and column objects by number; an empty object where no cell is.
    const TxlsRow& Rows(int index) const;
    const TxlsCol& Cols(int index) const;
    // 0-based; "Invalid Row (%d)" / "Invalid Column (%d)" outside the sheet's limits.
    TbiffCell* GetCell(int row, int col) const;

private:
    friend class TxlsWorkbook;
    // A cell made in the workbook's arena, which owns it.
    void AddCell(TbiffCell* cell);
    // Puts the cells held by the rows into the columns.
    void BuildCols() const;
    std::vector<TxlsRow> FRows;
    // The columns are made when first asked for. While the cells come in row order, the
    // rows give them in the order they came; a cell that goes back to an earlier row
    // has the columns made at once and kept up from there.
    mutable std::vector<std::unique_ptr<TxlsCol>> FCols;
    mutable std::once_flag FColsOnce;
    mutable bool FColsBuilt = false;
    int FColCount = 0;
    int FLastRow = 0;
    std::vector<TbiffFormula*> FFormulas;
    std::vector<std::unique_ptr<TbiffShrFmla, TbiffRecordDeleter>> FSharedFormulas;
};

TxlsWorkSheet* TbiffCell::Sheet() const
{
    return const_cast<TxlsWorkSheet*>(static_cast<const TxlsWorkSheet*>(FSource));
}

void TbiffCell::SetSheet(TxlsWorkSheet* sheet)
{
    FSource = sheet;
}

class TxlsWorkbook {
public:
    explicit TxlsWorkbook(TxlsFile* file) : FFile(file) {}
    ~TxlsWorkbook() { Clear(); }
    TxlsFile* File() const { return FFile; }
    TxlsGlobals& Globals() { return FGlobals; }
    const TxlsGlobals& Globals() const { return FGlobals; }
    int SheetCount() const { return int(FSheets.size()); }
    TxlsSheet* Sheets(int index) const { return FSheets[size_t(index)].get(); }
    int WorkSheetCount() const { return int(FWorkSheets.size()); }
    TxlsWorkSheet* WorkSheets(int index) const { return FWorkSheets[size_t(index)]; }
    // The formats that numbers and dates become text with.
    const TFormatSettings& FormatSettings() const;

    void Clear();
    // Reads the records of a BIFF8 stream; the stream is kept as the records' bodies.
    void LoadFromStream(const QByteArray& stream);

private:
    friend class TxlsWorkSheet;
    void LoadGlobals(const QByteArray& stream, qsizetype& pos);
    void LoadWorkSheet(TxlsWorkSheet& sheet, const QByteArray& stream, qsizetype& pos);
    void SkipSubstream(const QByteArray& stream, qsizetype& pos);
    void ExpandSharedFormulas(TxlsWorkSheet& sheet);
    void BindFormats();
    void Grow(int count);

    TxlsFile* FFile;
    // Holds the worksheets' records: declared first, so that it goes last.
    TxlsArena FArena;
    TxlsGlobals FGlobals;
    std::vector<std::unique_ptr<TxlsSheet>> FSheets;
    std::vector<TxlsWorkSheet*> FWorkSheets;
    QByteArray FStream;
    int64_t FSlotBudget = 0;
};

inline bool TxlsWorkSheet::XFIsDate(uint16_t xf) const
{
    const auto& d = Workbook()->Globals().XFIsDate;
    return xf < d.size() && d[xf];
}

inline bool TxlsWorkSheet::XFIsElapsed(uint16_t xf) const
{
    const auto& e = Workbook()->Globals().XFIsElapsed;
    return xf < e.size() && e[xf];
}

// The first worksheet whose name equals name, ignoring case; -1 when none.
int FindWorkSheet(const TxlsWorkbook& workbook, const QString& name);

// An Excel 97-2003 workbook read from a compound document or a bare BIFF8 stream.
class TxlsFile {
public:
    using TCalculateFunctionEvent = std::function<void(TxlsFile& sender, const QString& name,
                                                       QVariant& result, const QVariantList& args)>;

    TxlsFile();
    ~TxlsFile();

    QString FileName() const { return FFileName; }
    void SetFileName(const QString& name) { FFileName = name; }
    bool Loaded() const { return FLoaded; }
    TxlsWorkbook& Workbook() { return *FWorkbook; }
    const TxlsWorkbook& Workbook() const { return *FWorkbook; }
    const TFormatSettings& FormatSettings() const { return FFormatSettings; }
    void SetFormatSettings(const TFormatSettings& settings)
    {
        FFormatSettings = settings;
        FShortDate = TxlsShortDate(FFormatSettings);
    }
    // The settings' short date format read once.
    const TxlsShortDate& ShortDate() const { return FShortDate; }

    void Load();
    // Reads the workbook from the file's bytes (FileName names it in messages).
    void LoadFromBytes(const QByteArray& file);
    void Clear();

    TCalculateFunctionEvent OnCalculateFunction;

private:
    QString FFileName;
    bool FLoaded = false;
    std::unique_ptr<TxlsWorkbook> FWorkbook;
    TFormatSettings FFormatSettings;
    TxlsShortDate FShortDate{FFormatSettings};
};

} // namespace harlock::sorrel
