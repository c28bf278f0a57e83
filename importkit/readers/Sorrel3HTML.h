#pragma once

// The tables of an HTML page and their import. The page is parsed by libxml2's HTML
// parser (no network, no script engine: nothing of the page runs); every table, nested
// ones included, in document order, becomes rows of cell texts.

#include "importkit/base/Sorrel3TableReader.h"

#include <QString>

#include <memory>
#include <vector>

namespace harlock {

namespace sorrel {

struct THTMLCell {
    QString Text;
};

struct THTMLRow {
    std::vector<THTMLCell> Cells;
};

struct THTMLTable {
    std::vector<THTMLRow> Rows;
};

class THTMLFile {
public:
    QString FileName;
    bool Loaded() const { return FLoaded; }
    std::vector<THTMLTable>& Tables() { return FTables; }
    // Reads the file. Raises "File name is not defined" and "File %s not found".
    void Load();
    // Reads the bytes of a page. Its encoding: the byte-order mark, then the charset a
    // meta element declares, then UTF-8 when the bytes are valid UTF-8, else the ANSI page.
    void LoadFromBytes(const QByteArray& bytes);
    void Clear();

private:
    std::vector<THTMLTable> FTables;
    bool FLoaded = false;
};

} // namespace sorrel

// A cell value with its leading no-break spaces removed, also those that a page read in
// the wrong code page shows as U+0412 U+00A0.
QString StripLeadingNoBreakSpaces(const QString& text);

// Imports the rows of one table of an HTML page.
class TSorrel3HTML : public TSorrel3NumberedTableReader {
    Q_OBJECT

public:
    explicit TSorrel3HTML(QObject* owner = nullptr);
    ~TSorrel3HTML() override;

    // A page read before (the wizard's); the component then neither loads nor frees it.
    void SetHTMLFile(sorrel::THTMLFile* file) { FAttached = file; }

    void LoadConfiguration(TCustomIniFile& ini) override;
    void SaveConfiguration(TCustomIniFile& ini) override;

protected:
    int OpenSource() override;
    void CloseSource() override;
    QString CellText(const TSorrelMapLine& line, int row) override;

private:
    sorrel::THTMLFile* FAttached = nullptr;
    std::unique_ptr<sorrel::THTMLFile> FOwn;
    const sorrel::THTMLTable* FTable = nullptr;
};

} // namespace harlock
