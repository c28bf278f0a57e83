// XML documents by XPath: the input up to its first NUL is the document, the rest the
// expression (none: "//*"). It is evaluated for attributes and for child nodes, and every
// cell of the table is read.
#include "importkit/readers/Sorrel3XMLDoc.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace harlock;
using namespace harlock::sorrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray document, expression;
    fuzz::Split(data, size, document, expression);
    if (expression.isEmpty())
        expression = "//*";
    qsizetype total = 0;
    for (const TXMLDataLocation location : {TReaderEnums::tlAttributes, TReaderEnums::tlSubNodes}) {
        TXMLDocFile file;
        file.LoadFromBytes(document);
        file.DataLocation = location;
        try {
            file.SetXPath(QString::fromUtf8(expression));
        } catch (const std::exception&) {
            continue;
        }
        if (file.ColCount() < 2 || file.RowCount() < 1)
            __builtin_trap();
        for (int c = 0; c < file.ColCount(); ++c)
            for (int r = 0; r < file.RowCount(); ++r)
                total += file.Cell(c, r).size();
    }
    return total < 0;
}
