/*
 * Drives an import over a table of numbered rows. BeforeImport parses the map, opens the source
 * and sets the total; FillImportRow then turns each map line into one value of the current row,
 * and AfterImport closes the source. Derived readers supply the source access through virtual
 * methods, and the flag set by StopRun ends the run.
 */
#include "importkit/base/Sorrel3TableReader.h"

#include "foundation/util/SysErrors.h"
#include "importkit/base/Sorrel3Utils.h"

#include <algorithm>

namespace harlock {

namespace {

// ImportRow's answer that ends the run.
constexpr int kRowStop = 2;

} // namespace

TSorrel3TableReader::TSorrel3TableReader(QObject* owner) : TSorrel3(owner) {}

TSorrel3TableReader::~TSorrel3TableReader() = default;

QString TSorrel3TableReader::ListIndexErrorText(int index)
{
    return QStringLiteral("List index out of bounds (%1)").arg(index);
}

int TSorrel3TableReader::MapNumberColumn(const TSorrelMapLine& line)
{
    bool ok = false;
    const int n = line.Source.toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(line.Source));
    // "1" gives 0, but "0" gives -1 without an error here; MapIndexColumn is what rejects it.
    return n - 1;
}

int TSorrel3TableReader::MapIndexColumn(const TSorrelMapLine& line)
{
    const int column = MapNumberColumn(line);
    if (column < 0)
        throw Exception(ListIndexErrorText(column));
    return column;
}

void TSorrel3TableReader::CheckSourceFile() const
{
    CheckSourceFileName(FileName());
}

void TSorrel3TableReader::BeforeImport()
{
    try {
        // Called before anything is opened, so a reader's CloseSource must cope with that.
        CloseSource();
        FStopRun = false;
        FSourceRows = 0;
        FMapLines.clear();
        for (const QString& text : Map()) {
            TSorrelMapLine line;
            // Only the first '=' splits: "A=B=C" gives field "A" and source "B=C".
            const qsizetype eq = text.indexOf(QLatin1Char('='));
            line.Field = (eq < 0 ? text : text.left(eq)).trimmed();
            line.HasSource = eq >= 0;
            if (line.HasSource)
                line.Source = text.mid(eq + 1).trimmed();
            // Runs before OpenSource, so MapColumn cannot rely on the opened table.
            line.Column = MapColumn(line);
            FMapLines.push_back(std::move(line));
        }
        const int rows = OpenSource();
        // On -1, FSourceRows stays 0 and HasMoreRows is false at once.
        if (rows >= 0) {
            FSourceRows = rows;
            SetTotalRecCount(RecordsToImport(rows));
        }
        TSorrel3::BeforeImport();
    } catch (...) {
        CloseSource();
        throw;
    }
}

void TSorrel3TableReader::AfterImport()
{
    CloseSource();
    TSorrel3::AfterImport();
}

bool TSorrel3TableReader::SkipRow()
{
    const int leading = LeadingRows();
    // With 2 leading rows, rows 0 and 1 are skipped.
    return leading > 0 && FCurrentRow < leading;
}

void TSorrel3TableReader::FillImportRow()
{
    Row().ClearValues();
    if (!ReadRow(FCurrentRow))
        return;
    bool empty = true;
    for (const TSorrelMapLine& line : FMapLines) {
        const QString value = CellValue(CellText(line, FCurrentRow));
        if (!value.isEmpty())
            empty = false;
        // CellIsEmptyText is asked only for empty values; a row holding nothing but empty text
        // still counts as empty.
        Row().SetValue(line.Field, value, value.isEmpty() && CellIsEmptyText(line, FCurrentRow));
    }
    RowFilled(empty);
}

int TSorrel3TableReader::ImportRow()
{
    if (FStopRun)
        return kRowStop;
    return StandardImportRow();
}

} // namespace harlock
