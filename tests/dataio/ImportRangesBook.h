#pragma once

// The two-sheet Excel 97-2003 workbook of the range-mapping tests: LibreOffice writes it
// once per test binary from the committed import-ranges.fods. Sheet1 holds a header row
// NAME, QTY, DAY, AT, OK, TOTAL, X7..X40 and three rows (Ann 3, Bob 5, Cid 7 with a date,
// a time, a boolean and the formula B*2+1); Sheet2 holds Oslo 1 and Rome 2.

#include "tests/support/SofficeConvert.h"

#include <QString>
#include <QTemporaryDir>

#include <vector>

namespace harlock::test {

struct TRangesBook {
    QString File;
    QString Error;
};

inline const TRangesBook& RangesBook()
{
    static QTemporaryDir dir;
    static const TRangesBook book = [] {
        TRangesBook b;
        if (!testsupport::TSofficeConvert::Available()) {
            b.Error = QStringLiteral("soffice is not on PATH");
            return b;
        }
        std::vector<testsupport::TSofficeJob> jobs{
            {QStringLiteral(HARLOCK_TEST_DATA_DIR "/dataio/import-ranges.fods"), QString(),
             QString()}};
        if (!testsupport::TSofficeConvert::Convert(jobs, QStringLiteral("xls:MS Excel 97"),
                                                   dir.filePath(QStringLiteral("xls")), b.Error))
            return b;
        b.File = jobs[0].Output;
        if (b.File.isEmpty())
            b.Error = QStringLiteral("LibreOffice wrote no workbook");
        return b;
    }();
    return book;
}

} // namespace harlock::test
