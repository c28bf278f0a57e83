// Dataset filter texts, parsed and evaluated over a few records.
#include "platform/db/FilterExpression.h"
#include "platform/db/MemData.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace harlock;

namespace {

// The records are built once and shared by every input, while each filter is parsed afresh and
// resolves its names through FindField. Evaluation walks from First to Eof, so the previous
// input's position doesn't matter. An exception from parsing or from any record ends that input
// quietly.
TdxMemData& dataSet()
{
    static TdxMemData* ds = [] {
        auto* d = new TdxMemData;
        d->AddField("ID", ftInteger);
        d->AddField("NAME", ftString, 20);
        d->AddField("PRICE", ftBCD, 2);
        d->AddField("WHEN", ftDateTime);
        d->AddField("OK", ftBoolean);
        d->Open();
        d->AppendRecord({QVariant(), 1, "apple", "1.50", "2020-01-01 10:00:00", true});
        d->AppendRecord({QVariant(), 2, "Banana", "10.25", "2020-06-01", false});
        // Null in every field but ID, so filters also meet missing values.
        d->AppendRecord({QVariant(), 3, QVariant(), QVariant(), QVariant(), QVariant()});
        return d;
    }();
    return *ds;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TdxMemData& ds = dataSet();
    try {
        const TFilterExpression expression(fuzz::Text(data, size),
                                           [&ds](const QString& name) { return ds.FindField(name); });
        for (ds.First(); !ds.Eof(); ds.Next())
            expression.Evaluate();
    } catch (const std::exception&) {
    }
    return 0;
}
