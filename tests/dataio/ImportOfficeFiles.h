#pragma once

// The office files of the sheet and table pages' tests: LibreOffice writes them once per
// test binary from the committed import-sheets.fods (an XLSX and an ODS workbook) and
// import-tables.fodt (an ODT and a DOCX document). Both hold "Goods" (ID, NAME, QTY and
// the rows 1 Вода 10, 2 Milk 20, 3 Tea 30) and then "Towns" (Oslo 1, Rome 2); the
// workbooks also hold "Long": 299 rows x 7 and a last row end 9.

#include "tests/support/SofficeConvert.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <vector>

namespace harlock::test {

struct TOfficeFiles {
    QString Xlsx;
    QString ODS;
    QString ODT;
    QString Docx;
    QString Error;
};

inline const TOfficeFiles& OfficeFiles()
{
    static QTemporaryDir dir;
    static const TOfficeFiles files = [] {
        TOfficeFiles f;
        if (!testsupport::TSofficeConvert::Available()) {
            f.Error = QStringLiteral("soffice is not on PATH");
            return f;
        }
        const struct {
            const char* Source;
            const char* ConvertTo;
            QString TOfficeFiles::*Output;
        } jobs[] = {
            {"import-sheets.fods", "xlsx:Calc MS Excel 2007 XML", &TOfficeFiles::Xlsx},
            {"import-sheets.fods", "ods:calc8", &TOfficeFiles::ODS},
            {"import-tables.fodt", "odt:writer8", &TOfficeFiles::ODT},
            {"import-tables.fodt", "docx:MS Word 2007 XML", &TOfficeFiles::Docx},
        };
        int n = 0;
        for (const auto& job : jobs) {
            std::vector<testsupport::TSofficeJob> one{
                {QStringLiteral(HARLOCK_TEST_DATA_DIR "/dataio/") + QLatin1String(job.Source),
                 QString(), QString()}};
            if (!testsupport::TSofficeConvert::Convert(one, QLatin1String(job.ConvertTo),
                                                       dir.filePath(QString::number(n++)), f.Error))
                return f;
            f.*job.Output = one[0].Output;
            if (one[0].Output.isEmpty()) {
                f.Error =
                    QStringLiteral("LibreOffice wrote nothing for ") + QLatin1String(job.ConvertTo);
                return f;
            }
        }
        return f;
    }();
    return files;
}

// An HTML page of two tables: "Goods" as in the office files, its names written with
// leading no-break spaces (one as the U+0412 U+00A0 a page read in CP1251 shows), and
// "Towns".
inline QByteArray GoodsPage()
{
    return QByteArray("<html><head><meta charset=\"utf-8\"></head><body><table>"
                      "<tr><td>ID</td><td>NAME</td><td>QTY</td></tr>"
                      "<tr><td>1</td><td>\xD0\x92\xD0\xBE\xD0\xB4\xD0\xB0</td><td>10</td></tr>"
                      "<tr><td>2</td><td>&nbsp;&nbsp;Milk</td><td>20</td></tr>"
                      "<tr><td>3</td><td>\xD0\x92\xC2\xA0Tea</td><td>30</td></tr>"
                      "</table><p>x</p><table>"
                      "<tr><td>Oslo</td><td>1</td></tr><tr><td>Rome</td><td>2</td></tr>"
                      "</table></body></html>");
}

} // namespace harlock::test
