// The query builder's statement parser with a headless owner, every query written
// back afterwards: only a parse error or the writer's own error may leave it. A main
// query that stands alone reads back from its written text to the same model, and
// that text writes itself again.
#include "sqlparse/qb/QBIBParser.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/sqlparse/qb/QBModelDump.h"
#include "tests/support/QBHeadlessBuilder.h"

#include <cstdio>

using namespace harlock;

namespace {

std::unique_ptr<TQBSelectParser> newParser()
{
    return std::unique_ptr<TQBSelectParser>(new TQBIBSelectParser());
}

[[noreturn]] void fault(const char* what, const QString& text, const QString& written)
{
    fprintf(stderr, "%s\ntext:\n%s\nwritten:\n%s\n", what, qPrintable(text), qPrintable(written));
    __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The text as typed, with every form of line end.
    const QString text = fuzz::Text(data, size);
    TQBHeadlessBuilder builder(newParser);
    try {
        builder.SetSQL(text);
    } catch (const Exception&) {
        return 0;
    }
    for (int q = 0; q < builder.Count(); ++q) {
        try {
            builder.Query(q).Parser->GetSQL();
        } catch (const Exception&) {
        }
    }
    if (builder.Count() != 1 || builder.HasMembersOrDerived())
        return 0;
    TQBSelectParser* parser = builder.MainParser();
    QString written;
    try {
        written = parser->GetSQL();
    } catch (const Exception&) {
        return 0;
    }
    if (written.trimmed().isEmpty()) {
        // Nothing read (an empty text) is nothing to write.
        if (qbtest::DumpMeaning(*parser).contains(u'\n'))
            fault("a parsed statement written as nothing", text, written);
        return 0;
    }
    TQBHeadlessBuilder again(newParser);
    try {
        again.SetSQL(written);
    } catch (const Exception& e) {
        fault(e.what(), text, written);
    }
    if (again.Count() != 1 ||
        qbtest::DumpMeaning(*again.MainParser()) != qbtest::DumpMeaning(*parser))
        fault("the written text reads back to another model", text, written);
    if (again.MainParser()->GetSQL() != written)
        fault("the written text writes itself otherwise", text, written);
    return 0;
}
