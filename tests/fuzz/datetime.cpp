// Date and time texts with fractions, in a few precisions and settings.
#include "foundation/datetime/DateTimeFraction.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace harlock;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The same byte picks both: 0x83 is 131, so precision 5, and its top bit selects the dotted
    // date and decimal comma.
    const int precision = data[0] % 6;
    const QString text = fuzz::Text(data + 1, size - 1);
    TFormatSettings settings;
    if (data[0] & 0x80) {
        settings.DateSeparator = u'.';
        settings.DecimalSeparator = u',';
        settings.ShortDateFormat = QStringLiteral("dd.MM.yyyy");
    }
    int position = 0;
    TDateTime value = 0;
    // Stands outside the try, so an exception from here leaves the harness. The value is decoded
    // only after a successful parse.
    if (TryStrToTimeWithFraction(text, precision, position, value, settings)) {
        int h, n, s, f;
        DecodeTimeWithFraction(precision, value, h, n, s, f);
    }
    try {
        // When this throws, the stamp conversion is skipped.
        value = StrToDateTimeWithFraction(text, precision, settings);
        DateTimeToStampWithFraction(precision, value);
    } catch (const std::exception&) {
    }
    NormalizeFractionSeparator(text, settings);
    return 0;
}
