#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace harlock::testsupport {

// One file for LibreOffice to read: its import filter with options (empty: by the
// file's type) and the converted file it gives.
struct TSofficeJob {
    QString Input;
    QString InFilter;
    QString Output; // set by Convert: the file written, empty when none came
};

// Converts a batch of files with LibreOffice headless, under a profile of its own in
// a private folder (so a user's or another test's soffice is never joined). Jobs with
// one import filter go through one soffice run; call it once per test binary with
// everything to convert. Results are cached in the build tree by the input's content,
// the filters and LibreOffice's version, under a lock shared by the test processes.
class TSofficeConvert {
public:
    // soffice is on PATH.
    static bool Available();
    // convertTo is soffice's --convert-to argument, e.g. the CSV writer with options
    // "csv:Text - txt - csv (StarCalc):44,34,76,1" (comma, quote, UTF-8). The outputs
    // land in outDir under the inputs' base names, which must differ. False with the
    // reason in error when a run fails or times out.
    static bool Convert(std::vector<TSofficeJob>& jobs, const QString& convertTo,
                        const QString& outDir, QString& error);
};

// Reads a CSV file written with comma and double quote: rows of cells.
std::vector<QStringList> ReadCsvCells(const QString& fileName);

} // namespace harlock::testsupport
