// The debugger's loader over any routine text: parsing, the variable templates and the
// statement list end, every statement is listed once, and the next-statement rule walks
// from each of them without leaving the object.
#include "script/debug/DebugVars.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QSet>

#include <cstdlib>

using namespace harlock;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnsureApplication();
    const QString source = fuzz::Text(data, size);
    // A procedure or a trigger, by the input's length: one parse per input.
    const int32_t kind = size % 2 ? int32_t(dokTrigger) : int32_t(dokProcedure);
    TCallStack stack;
    TIFObjectSaveContext* object = nullptr;
    try {
        object = stack.LoadContext(QStringLiteral("P"), source, kind);
    } catch (const Exception&) {
        return 0;
    }
    const QSet<TStatement*> listed(object->Statements.begin(), object->Statements.end());
    if (listed.size() != object->Statements.size())
        std::abort();
    for (TStatement* s : object->Statements)
        for (int direction : {-1, 0, 1}) {
            TStatement* next = NextStatement(s, direction);
            if (next && !listed.contains(next))
                std::abort();
        }
    TActivation* a = stack.Push(object);
    for (int step = 0; a->Current && step < 4 * int(object->Statements.size()) + 4; ++step)
        stack.Advance(step % 3 - 1);
    return 0;
}
