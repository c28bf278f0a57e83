// Password masking of monitor records, log lines and command lines. The input is
// a text and, after a NUL, arguments separated by blanks.
#include "platform/PasswordMask.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QStringList>

#include <cstdio>
#include <cstdlib>

using namespace harlock;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray text, arguments;
    fuzz::Split(data, size, text, arguments);
    const QString masked = MaskPasswords(QString::fromUtf8(text));
    // Masking is idempotent: a masked text has nothing more to mask.
    const QString again = MaskPasswords(masked);
    if (again != masked) {
        std::fprintf(stderr, "masked once: [%s]\nmasked twice: [%s]\n", qPrintable(masked), qPrintable(again));
        std::abort();
    }
    MaskArguments(QString::fromUtf8(arguments).split(u' '));
    return 0;
}
