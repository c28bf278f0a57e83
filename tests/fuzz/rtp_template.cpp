// HTML report templates: the input read over a template's settings, written and read back;
// what one trip settles, a second trip must keep byte for byte.
#include "reports/HTMLReportTemplate.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

using namespace harlock;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    THTMLReportTemplate first;
    ReadHTMLReportTemplate(harlock::fuzz::Bytes(data, size), first);
    if (first.DDLFontSize < 0 || first.DDLFontSize > 3 || first.CSSTemplate < 0 || first.CSSTemplate > 4)
        std::abort();
    const QByteArray once = WriteHTMLReportTemplate(first);
    THTMLReportTemplate second;
    ReadHTMLReportTemplate(once, second);
    const QByteArray twice = WriteHTMLReportTemplate(second);
    THTMLReportTemplate third;
    ReadHTMLReportTemplate(twice, third);
    if (WriteHTMLReportTemplate(third) != twice)
        std::abort();
    return 0;
}
