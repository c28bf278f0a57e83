// The rich-text editor's RTF reader, and the writer over what it read.
#include "tests/fuzz/FuzzSupport.h"
#include "widgets/richedit/RtfConverter.h"

#include <QGuiApplication>
#include <QTextDocument>

using namespace harlock;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The application keeps references to argc and argv for its whole life, so they are static. It
    // is made on the first input and reused.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QGuiApplication(argc, argv);
    QTextDocument document;
    QString reason;
    if (!ReadRtf(fuzz::Bytes(data, size), document, &reason))
        return 0;
    QTextDocument again;
    // The result is not checked: this second read only has to finish.
    ReadRtf(WriteRtf(document), again, &reason);
    return 0;
}
