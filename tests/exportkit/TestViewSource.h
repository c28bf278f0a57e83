/*
 * Lets a test hand captions and rows of text to an exporter through the view interface, without a
 * real control. The test fills the public members directly. Lookups past the end give an empty
 * text, or 80 for a pixel width, so short rows and missing widths need no setup.
 */
#pragma once

#include "platform/db/MemData.h"

#include <QStringList>

#include <vector>

namespace harlock::exporttest {

// A list or grid of texts offered as an export view source.
class TTestViewSource : public TExportViewSource {
public:
    QStringList Captions;
    std::vector<QStringList> Rows;
    std::vector<int> PixelWidths;
    TDataSet* Bound = nullptr;
    QStringList FieldNames;

    TViewKind ViewKind() const override { return vkGridView; }
    int ColumnCount() const override { return int(Captions.size()); }
    QString ColumnCaption(int column) const override { return Captions.value(column); }
    TDataSet* BoundDataSet() const override { return Bound; }
    QString ColumnFieldName(int column) const override { return FieldNames.value(column); }
    int ColumnPixelWidth(int column) const override
    {
        return column < int(PixelWidths.size()) ? PixelWidths[size_t(column)] : 80;
    }
    int CharPixelWidth() const override { return 10; }
    int RowCount(TRowSet) const override { return int(Rows.size()); }
    QVariant Value(TRowSet set, int row, int column) const override { return Text(set, row, column); }
    // The row set is ignored: whichever set is asked for, the same rows answer.
    QString Text(TRowSet, int row, int column) const override
    {
        return row < int(Rows.size()) ? Rows[size_t(row)].value(column) : QString();
    }
};

} // namespace harlock::exporttest
