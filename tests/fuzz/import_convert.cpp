// The import's field formats and value conversion: a field format built from the
// input's first bytes, then the value converted for a field kind, and the date masks.
#include "importkit/base/Sorrel3.h"
#include "importkit/base/Sorrel3Formats.h"
#include "importkit/base/Sorrel3Utils.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace harlock;

namespace {

// Three leading bytes choose the field kind, flags and format, and the rest is split into a mask
// and a text. The formatted text is passed to ConvertValue, then the raw parts go to the date,
// column-letter and Base64 helpers. TConvertOnly reports no rows and leaves the import steps
// empty, so conversion runs without an import. Its one instance is shared between inputs, so the
// formats varied here are set again each time before ApplyFormats.
class TConvertOnly : public TSorrel3 {
protected:
    void StartImport() override {}
    bool HasMoreRows() override { return false; }
    bool SkipRow() override { return false; }
    void FillImportRow() override {}
    int ImportRow() override { return 0; }
    void NextRow() override {}
    void FinishImport() override {}
};

const TFieldType kTypes[] = {ftString,  ftSmallint, ftInteger,  ftLargeint, ftBoolean,
                             ftFloat,   ftCurrency, ftBCD,      ftFMTBcd,   ftDate,
                             ftTime,    ftDateTime, ftTimeStamp, ftBytes,   ftVarBytes,
                             ftBlob,    ftMemo,     ftFixedChar, ftGraphic, ftWideMemo};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Also keeps size - 3 below from wrapping around.
    if (size < 3)
        return 0;
    const uint8_t kind = data[0], flags = data[1], format = data[2];
    QByteArray first, rest;
    fuzz::Split(data + 3, size - 3, first, rest);
    const QString mask = QString::fromUtf8(first);
    const QString text = QString::fromUtf8(rest);

    static TConvertOnly component;
    TSorrelFormats& formats = component.Formats();
    formats.SetDecimalSeparator(flags & 1 ? QLatin1Char(',') : QLatin1Char('.'));
    formats.SetThousandSeparator(flags & 2 ? QLatin1Char('.') : QLatin1Char(' '));
    formats.SetShortDateFormat(mask.isEmpty() ? QStringLiteral("dd.mm.yyyy") : mask);
    formats.ApplyFormats();

    TSorrelFieldFormat ff;
    // One byte is read as three digits: 44 gives 2, 4 and 2, the highest of each, and 45 starts
    // again from zeros.
    ff.QuoteAction = TQuoteAction(format % 3);
    ff.CharCase = TSorrelCharCase((format / 3) % 5);
    ff.CharSet = TSorrelCharSet((format / 15) % 3);
    // These bits overlap the flags tested below: 0x20 alone gives 8 % 6 = 2 and also sets the null
    // and default values.
    ff.Functions = TSorrelFunctions((flags >> 2) % 6);
    ff.LeftQuote = mask.left(2);
    ff.RightQuote = mask.right(1);
    if (flags & 0x20) {
        ff.NullValue = mask.left(3);
        ff.DefaultValue = QStringLiteral("''");
    }
    if (flags & 0x40) {
        TSorrelReplacement& r = ff.Replacements.Add();
        r.TextToFind = mask.left(4);
        r.ReplaceWith = mask.mid(4);
        r.IgnoreCase = flags & 0x80;
    }
    const QString value = SorrelFormatFieldValue(ff, text, formats.InForce(), mask, 45000.5);
    try {
        // The top bit counts in the remainder too: 0x80 is 128, and 128 % 20 picks ftFMTBcd with
        // the last argument true.
        component.ConvertValue(value, kTypes[kind % std::size(kTypes)], kind & 0x80);
    } catch (const std::exception&) {
    }
    ParseDateByFormat(text, mask, formats.InForce().Format);
    TDateTime result = 0;
    TryTextToDateTime(text, formats.InForce().Format, result);
    LettersToColumnNumber(text.left(4));
    Base64Decode(rest);
    return 0;
}
