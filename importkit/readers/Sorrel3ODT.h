#pragma once

// The tables of an OpenDocument text and their import. "content.xml" is read into a
// document tree; every table that is not inside a cell becomes a grid, the tables
// nested in its cells flattened into it at their cell. Element names are matched by
// namespace, whatever prefixes the document binds.

#include "importkit/base/Sorrel3TableReader.h"
#include "importkit/base/Sorrel3WideStringGrid.h"
#include "importkit/readers/Sorrel3BaseDocumentFile.h"
#include "importkit/readers/Sorrel3OpenDocument.h"

#include <QString>

#include <memory>
#include <vector>

namespace harlock {

namespace sorrel {

struct TODTCell {
    int RowNo = 0; // 0-based
    int ColNo = 0;
    QString Text;
};

class TODTSpreadSheet {
public:
    TODTSpreadSheet();
    QString Name;
    int ColCount = 0;
    int RowCount = 0;
    bool IsComplex = false;      // tables are nested in its cells
    std::vector<TODTCell> Cells; // in row order, each place once
    const TODTCell* FindCell(int col, int row) const;
    TTolvWideStringGrid& Grid() { return *FGrid; }
    const TTolvWideStringGrid& Grid() const { return *FGrid; }

private:
    std::unique_ptr<TTolvWideStringGrid> FGrid;
};

class TODTSpreadSheetList : public TOpenDocumentSheets<TODTSpreadSheet> {};

class TODTWorkbook {
public:
    // Rows, columns and cells one document's tables may reach together; more is refused.
    static constexpr qint64 kMaxRows = 1048576;
    static constexpr qint64 kMaxCols = 16384;
    static constexpr qint64 kMaxCells = qint64(1) << 22;

    TODTSpreadSheetList Sheets;
    // Reads every table of the content part. Raises "No tables were found" when there is none.
    void ReadContent(const TPackage& package);
    void ReadContent(const QByteArray& content, const QString& fileName);
};

class TODTFile : public TBaseDocumentFile {
public:
    TODTWorkbook& Workbook() { return FWorkbook; }

protected:
    void LoadFromFolder(const TPackage& package) override;

private:
    TODTWorkbook FWorkbook;
};

} // namespace sorrel

// Imports the rows of one table of an OpenDocument text. Map lines are "Field=n": each
// field takes the n-th cell (1-based) of the row.
class TSorrel3ODT : public TSorrel3TableReader {
    Q_OBJECT
    Q_PROPERTY(QString SheetName READ SheetName WRITE SetSheetName)
    Q_PROPERTY(bool UseHeader READ UseHeader WRITE SetUseHeader)
    Q_PROPERTY(bool UseComplexTables READ UseComplexTables WRITE SetUseComplexTables)

public:
    explicit TSorrel3ODT(QObject* owner = nullptr);
    ~TSorrel3ODT() override;

    QString SheetName() const { return FSheetName; }
    void SetSheetName(const QString& v) { FSheetName = v; }
    // One more row, the header, is passed over at the start.
    bool UseHeader() const { return FUseHeader; }
    void SetUseHeader(bool v) { FUseHeader = v; }
    // Tables with nested tables may be imported.
    bool UseComplexTables() const { return FUseComplexTables; }
    void SetUseComplexTables(bool v) { FUseComplexTables = v; }

    void LoadConfiguration(TCustomIniFile& ini) override;
    void SaveConfiguration(TCustomIniFile& ini) override;

protected:
    int OpenSource() override;
    void CloseSource() override;
    int LeadingRows() const override { return SkipFirstRows() + (FUseHeader ? 1 : 0); }
    QString CellText(const TSorrelMapLine& line, int row) override;
    void StartImport() override;

private:
    QString FSheetName;
    bool FUseHeader = false;
    bool FUseComplexTables = true;

    std::unique_ptr<sorrel::TODTFile> FFile;
    sorrel::TODTSpreadSheet* FSheet = nullptr;
};

} // namespace harlock
