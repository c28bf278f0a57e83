#pragma once

// The tables of a WordprocessingML document and their import. The main part is read into
// a document tree; every table, nested ones included, in document order, becomes rows of
// cells. Names are matched by namespace, whatever prefixes the document binds.

#include "importkit/base/Sorrel3TableReader.h"
#include "importkit/readers/Sorrel3BaseDocumentFile.h"

#include <QString>

#include <vector>

namespace harlock {

namespace sorrel {

struct TDocxCol {
    QString Text;
    bool IsPicture = false; // Text is the picture's bytes in Base64
};

struct TDocxRow {
    std::vector<TDocxCol> Cols;
};

struct TDocxTable {
    std::vector<TDocxRow> Rows;
};

class TDocxFile : public TBaseDocumentFile {
public:
    // Cells one row can reach through grid spans.
    static constexpr int kMaxCols = 16384;
    // Bytes of the distinct pictures one document may show; a cell that shows a picture
    // shares the one copy of its part with every other cell that shows it.
    static constexpr quint64 kMaxPictureBytes = quint64(128) << 20;

    std::vector<TDocxTable>& Tables() { return FTables; }
    bool NeedFillMerge() const { return FNeedFillMerge; }
    // Merged cells repeat the merged text instead of staying empty.
    void SetNeedFillMerge(bool v) { FNeedFillMerge = v; }

    // Reads the tables of the main part's bytes; package gives the pictures (none without).
    void ReadDocument(const QByteArray& document, const TPackage* package, const QString& fileName);

protected:
    void LoadFromFolder(const TPackage& package) override;

private:
    std::vector<TDocxTable> FTables;
    bool FNeedFillMerge = false;
};

} // namespace sorrel

// Imports the rows of one table of a WordprocessingML document; a blob field takes a
// cell's text decoded from Base64 (pictures come as Base64).
class TSorrel3Docx : public TSorrel3NumberedTableReader {
    Q_OBJECT
    Q_PROPERTY(bool NeedFillMerge READ NeedFillMerge WRITE SetNeedFillMerge)

public:
    explicit TSorrel3Docx(QObject* owner = nullptr);
    ~TSorrel3Docx() override;

    bool NeedFillMerge() const { return FNeedFillMerge; }
    void SetNeedFillMerge(bool v) { FNeedFillMerge = v; }

    void LoadConfiguration(TCustomIniFile& ini) override;
    void SaveConfiguration(TCustomIniFile& ini) override;

protected:
    int OpenSource() override;
    void CloseSource() override;
    QString CellText(const TSorrelMapLine& line, int row) override;
    QVariant StrToStringValue(const QString& text, TFieldType type) override;
    QVariant StrToBlobValue(const QString& text, bool binary) override;

private:
    bool FNeedFillMerge = false;

    std::unique_ptr<sorrel::TDocxFile> FFile;
    const sorrel::TDocxTable* FTable = nullptr;
};

} // namespace harlock
