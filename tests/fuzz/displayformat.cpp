// Display formats: parsing a text by a format, and formatting values by it. The
// input is the format and, after a NUL, the text.
#include "foundation/datetime/DateTimeFraction.h"
#include "platform/db/DBTypes.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace harlock;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray format, text;
    fuzz::Split(data, size, format, text);
    const QString f = QString::fromUtf8(format);
    bool error = false;
    StrToDateTimeByFormat(QString::fromUtf8(text), f, error);
    try {
        FormatDateTimeWithFraction(f, 4, false, 45000.75);
        FormatDateTimeWithFraction(f, 2, true, -700.25);
    } catch (const std::exception&) {
    }
    try {
        FormatFloat(f, -1234.5678, TFieldFormatSettings());
    } catch (const std::exception&) {
    }
    return 0;
}
