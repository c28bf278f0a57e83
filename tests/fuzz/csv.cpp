// The text import: the first byte picks the layout, separator, quote and encoding; the
// rest is the file, imported into a handler. The record splitting runs on it directly too.
#include "importkit/readers/Sorrel3ASCII.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QTemporaryFile>

using namespace harlock;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // Bits from the top: 0x80 fixed layout, 0x40 semicolon, 0x20 no quote, 0x10 single quote, 0x08
    // skip one row, low three the encoding. 0x5A gives semicolon, single quote, one skipped row
    // and kEncodings[2], ctUtf16.
    const uint8_t options = data[0];
    const QByteArray file = fuzz::Bytes(data + 1, size - 1);
    // Must keep eight entries, since options & 7 indexes it unchecked.
    static const TSlCharsetType kEncodings[] = {
        TSlCharsetEnums::ctWinDefined, TSlCharsetEnums::ctUtf8, TSlCharsetEnums::ctUtf16,
        TSlCharsetEnums::ctUtf32,      TSlCharsetEnums::ctCp1251, TSlCharsetEnums::ctGBK,
        TSlCharsetEnums::ctBig5,       TSlCharsetEnums::ctCp943};
    const bool fixed = options & 0x80;
    const QChar comma = fixed ? QChar() : (options & 0x40 ? QLatin1Char(';') : QLatin1Char(','));
    const QChar quote = options & 0x20 ? QChar() : (options & 0x10 ? QLatin1Char('\'') : QLatin1Char('"'));

    // Only the first 4096 bytes go in, and a character cut there decodes to U+FFFD. The fixed
    // layout has a null comma, so ',' stands in.
    SorrelSplitRecord(QString::fromUtf8(file.left(4096)), comma.isNull() ? QLatin1Char(',') : comma, quote);
    SorrelExpandTabs(QString::fromUtf8(file.left(4096)));

    QTemporaryFile source;
    if (!source.open())
        return 0;
    source.write(file);
    // Pushes the buffered bytes out before the import opens the file by name; source must outlive
    // Execute, as its destructor removes the file.
    source.flush();
    TSorrel3ASCII r;
    r.SetFileName(source.fileName());
    r.SetImportDestination(qidUserDefined);
    r.SetComma(comma);
    r.SetQuote(quote);
    r.SetEncoding(kEncodings[options & 7]);
    r.SetSkipFirstRows((options >> 3) & 1);
    r.SetMap(fixed ? QStringList{QStringLiteral("A=0;3"), QStringLiteral("B=2;40"), QStringLiteral("C=9;1")}
                   : QStringList{QStringLiteral("A=1"), QStringLiteral("B=2"), QStringLiteral("C=7")});
    qsizetype total = 0;
    r.OnUserDefinedImport = [&total](TSorrel3&, TSorrelRow& row) {
        for (int i = 0; i < row.Count(); ++i)
            total += row.Items(i).Value.size();
    };
    try {
        r.Execute();
    } catch (const std::exception&) {
    }
    // A sum of sizes is not negative, so this returns 0 while still using what the handler read.
    return total < 0;
}
