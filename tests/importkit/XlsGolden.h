#pragma once
// Workbooks written by LibreOffice from .fods documents the tests write: one batch of
// conversions per test binary, kept for every test that reads them.

#include <QString>
#include <QStringList>

namespace harlock::xlstest {

// The long strings of the book: Latin-1 only, and Cyrillic with Latin-1.
QString LongLatin();
QString LongCyrillic();

struct TGoldenBooks {
    QString Book;     // "MS Excel 97" of the main book
    QString Book1904; // the same filter, a book in the 1904 date system
    QString Values;   // the same filter: early dates, formula dates, elapsed times, errors
    QString Error;    // why there are none
};

// Converts once per process; empty paths and the reason when LibreOffice is missing or fails.
const TGoldenBooks& GoldenBooks();

} // namespace harlock::xlstest
