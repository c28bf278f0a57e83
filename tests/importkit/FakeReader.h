#pragma once

#include "importkit/base/Sorrel3.h"

#include <QStringList>
#include <QTemporaryFile>

#include <vector>

namespace harlock::test {

// A reader over rows given in memory: each row is a list of values by Map position
// ("Name=1" takes the row's first value). A row whose first value is "#skip" is skipped.
class TFakeReader : public TSorrel3 {
public:
    explicit TFakeReader(QObject* owner = nullptr) : TSorrel3(owner)
    {
        FSource.open();
        SetFileName(FSource.fileName());
    }

    std::vector<QStringList> Rows;
    // Fixed clock for the log (days since 1899-12-30).
    TDateTime FixedNow = 0;
    int Finished = 0;
    // Called at the start of each row's write (another thread's cancel, say).
    std::function<void(int row)> OnRow;

protected:
    void StartImport() override { FCurrent = 0; }
    bool HasMoreRows() override { return FCurrent < int(Rows.size()); }
    bool SkipRow() override
    {
        return !Rows[size_t(FCurrent)].isEmpty() &&
               Rows[size_t(FCurrent)].first() == QLatin1String("#skip");
    }
    void FillImportRow() override
    {
        Row().ClearValues();
        const QStringList& values = Rows[size_t(FCurrent)];
        bool empty = true;
        for (const QString& line : Map()) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            const QString name = line.left(eq).trimmed();
            const int position = line.mid(eq + 1).toInt() - 1;
            const QString value = values.value(position);
            if (!value.isEmpty())
                empty = false;
            Row().SetValue(name, value);
        }
        SetRowIsEmpty(empty);
        for (int i = 0; i < Row().Count(); ++i)
            ApplyFieldFormat(Row().Items(i));
    }
    int ImportRow() override
    {
        if (OnRow)
            OnRow(FCurrent);
        return StandardImportRow();
    }
    void NextRow() override { ++FCurrent; }
    void FinishImport() override
    {
        ++Finished;
        StandardFinishImport();
    }
    TDateTime Now() const override { return FixedNow != 0 ? FixedNow : TSorrel3::Now(); }

private:
    QTemporaryFile FSource;
    int FCurrent = 0;
};

} // namespace harlock::test
