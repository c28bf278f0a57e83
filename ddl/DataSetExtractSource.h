#pragma once

// The rows of a dataset of the data-access layer as the data writer reads them: a copy of a
// grid's rows in memory, or a query's dataset whose structure alone is known.

#include "ddl/ExtractMetaData.h"

#include <memory>
#include <vector>

namespace harlock {

class TDataSet;
class TField;

class TDataSetExtractSource : public TExtractDataSource {
public:
    // The dataset stays its owner's; it is opened here when it is closed.
    explicit TDataSetExtractSource(TDataSet* dataSet);
    ~TDataSetExtractSource() override;

    bool Active() const override;
    void Open() override;
    void Close() override;
    void First() override;
    bool Eof() const override;
    void Next() override;
    bool IsEmpty() const override;
    int FieldCount() const override;
    TExtractColumn* Field(int index) override;

    TDataSet* DataSet() const { return FDataSet; }

private:
    class TColumn;
    void BindColumns();
    TDataSet* FDataSet;
    std::vector<std::unique_ptr<TColumn>> FColumns;
};

} // namespace harlock
