#pragma once

#include "importkit/base/Sorrel3.h"
#include "importkit/readers/Sorrel3ZipMcpt.h"
#include "importkit/xlsx/XlsxMaps.h"

#include <memory>

namespace harlock {

namespace sorrel {
class TXlsxWorkbook;
} // namespace sorrel

// Imports the cells of an XLSX workbook. Map lines are "Field=map" (an XLSX range map such
// as "[Sales]C2-C40;D2-D40"); the k-th imported row takes the k-th cell of each map. Sheets
// are streamed from the package: a cell is kept only while some map still has it ahead.
class TSorrel3Xlsx : public TSorrel3 {
    Q_OBJECT
    Q_PROPERTY(QString SheetName READ SheetName WRITE SetSheetName)
    Q_PROPERTY(bool LoadHiddenSheet READ LoadHiddenSheet WRITE SetLoadHiddenSheet)
    Q_PROPERTY(bool NeedFillMerge READ NeedFillMerge WRITE SetNeedFillMerge)

public:
    explicit TSorrel3Xlsx(QObject* owner = nullptr);
    ~TSorrel3Xlsx() override;

    // The sheet of map ranges that name none; empty: the first sheet.
    QString SheetName() const { return FSheetName; }
    void SetSheetName(const QString& v) { FSheetName = v; }
    bool LoadHiddenSheet() const { return FLoadHiddenSheet; }
    void SetLoadHiddenSheet(bool v) { FLoadHiddenSheet = v; }
    bool NeedFillMerge() const { return FNeedFillMerge; }
    void SetNeedFillMerge(bool v) { FNeedFillMerge = v; }

    void LoadConfiguration(TCustomIniFile& ini) override;
    void SaveConfiguration(TCustomIniFile& ini) override;

    // Cells held for the maps at the moment (for the memory checks of tests and benches).
    qsizetype PendingCells() const;
    // Rows pulled from the sheet streams in the last run.
    qint64 StreamRowsRead() const { return FStreamRowsRead; }

protected:
    void DoUserDefinedImport() override;
    void StartImport() override;
    bool HasMoreRows() override { return !FEndOfData && !FStopRun; }
    bool SkipRow() override;
    void FillImportRow() override;
    int ImportRow() override;
    void NextRow() override { ++FCurrentRow; }
    void FinishImport() override { StandardFinishImport(); }
    bool CanImportRow() override { return !FEndOfData; }
    void AfterImport() override;
    void BeforeImport() override;

private:
    struct TFeed;
    int SheetIndexOf(const QString& name, int number);
    QString TakeCell(int sheet, int row, int col);
    bool Needed(int sheet, int row, int col) const;
    void FreeRunState();

    QString FSheetName;
    bool FLoadHiddenSheet = false;
    bool FNeedFillMerge = false;

    sorrel::TXlsxMapParserItems FMapItems;
    QStringList FMapNames;
    std::unique_ptr<sorrel::TPackage> FPackage;
    std::unique_ptr<sorrel::TXlsxWorkbook> FWorkbook;
    std::vector<std::unique_ptr<TFeed>> FFeeds; // one per sheet of the workbook, opened on first use
    std::vector<std::vector<int>> FRangeSheets; // per map line, the sheet of each remaining range (-1: none)
    int FCurrentRow = 0;
    bool FEndOfData = false;
    bool FStopRun = false; // cancelled while a sheet was read
    qint64 FStreamRowsRead = 0;
};

} // namespace harlock
