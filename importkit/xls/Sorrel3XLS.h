/*
 * Declares the workbook import as a set of steps over a zero-based row index. StartImport sets the
 * bounds, HasMoreRows compares them, FillImportRow reads the cells at the index and NextRow
 * advances it. The workbook and the parsed maps exist only between BeforeImport and AfterImport,
 * so the row steps must stay within that span.
 */
#pragma once

#include "importkit/base/Sorrel3.h"
#include "importkit/xls/XlsMaps.h"

#include <memory>

namespace harlock {

// Imports an Excel 97-2003 workbook. Map lines are "Field=map" (a range map such as
// "[Sales]A2-A100;B2-COLFINISH"); the k-th imported row takes the k-th cell of each map.
class TSorrel3XLS : public TSorrel3 {
    Q_OBJECT
    Q_PROPERTY(TSorrelEnums::TSorrelRange ImportRange READ ImportRange WRITE SetImportRange)
    Q_PROPERTY(TSorrelEnums::TSorrelSheetIDType DefaultSheetIDType READ DefaultSheetIDType WRITE SetDefaultSheetIDType)
    Q_PROPERTY(int DefaultSheetNumber READ DefaultSheetNumber WRITE SetDefaultSheetNumber)
    Q_PROPERTY(QString DefaultSheetName READ DefaultSheetName WRITE SetDefaultSheetName)

public:
    explicit TSorrel3XLS(QObject* owner = nullptr);
    ~TSorrel3XLS() override;

    TSorrelRange ImportRange() const { return FImportRange; }
    void SetImportRange(TSorrelRange v) { FImportRange = v; }
    TSorrelSheetIDType DefaultSheetIDType() const { return FDefaultSheetIDType; }
    void SetDefaultSheetIDType(TSorrelSheetIDType v) { FDefaultSheetIDType = v; }
    int DefaultSheetNumber() const { return FDefaultSheetNumber; }
    void SetDefaultSheetNumber(int v) { FDefaultSheetNumber = v; }
    QString DefaultSheetName() const { return FDefaultSheetName; }
    void SetDefaultSheetName(const QString& v) { FDefaultSheetName = v; }

    void LoadConfiguration(TCustomIniFile& ini) override;
    void SaveConfiguration(TCustomIniFile& ini) override;

protected:
    void BeforeImport() override;
    void AfterImport() override;
    void StartImport() override;
    // The last index is inclusive: with no cells it is -1, and the loop ends before its first row.
    bool HasMoreRows() override { return FLastRowIndex >= FCurrentRowIndex; }
    bool SkipRow() override { return false; }
    void FillImportRow() override;
    int ImportRow() override { return StandardImportRow(); }
    void NextRow() override { ++FCurrentRowIndex; }
    void FinishImport() override { StandardFinishImport(); }

private:
    void FreeRunState();

    // qirMax runs to the end of the longest map; another value stops with the shortest.
    TSorrelRange FImportRange = qirMax;
    TSorrelSheetIDType FDefaultSheetIDType = qstNumber;
    int FDefaultSheetNumber = 1;
    QString FDefaultSheetName;

    // Declared before FMaps so that it is destroyed after it: the maps are built on this object's
    // pointer.
    std::unique_ptr<sorrel::TxlsFile> FXlsFile;
    std::unique_ptr<sorrel::TMapRowList> FMaps;
    // Field names by map index; must stay in step with FMaps.
    QStringList FMapNames;
    int FMaxTotal = 0;
    int FMinTotal = 0;
    int FLastRowIndex = -1;
    int FCurrentRowIndex = 0;
};

} // namespace harlock
