// The plan parser's alias reader, with a few views and procedures to expand.
#include "sqlparse/grammar/PlanParser.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QMap>
#include <QSet>

using namespace harlock;

namespace {

class TDatabase : public IPlanParserDatabase {
public:
    bool IsProcedure(const QString& name) const override { return name.startsWith(u'P'); }
    bool GetViewSource(const QString& name, QString& source) const override
    {
        // V1 leads through V2 to V3, so expansion goes three views deep and meets a join, a union
        // and a subselect. VV selects from itself, so expanding it must stop by other means than
        // running out of views.
        static const QMap<QString, QString> views{
            {QStringLiteral("V1"), QStringLiteral("select * from T1 a join V2 b on a.x = b.x")},
            {QStringLiteral("V2"), QStringLiteral("select * from T2 union select * from V3")},
            {QStringLiteral("V3"), QStringLiteral("select * from T3 where x in (select x from T4)")},
            {QStringLiteral("VV"), QStringLiteral("select * from VV")}};
        // For an unknown name source is left as it was.
        if (!views.contains(name))
            return false;
        source = views.value(name);
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The database holds no changing state, so one object serves every input; the parser is new
    // each time.
    static const TDatabase database;
    TIBPlanParser parser(&database);
    try {
        // Items are visited only after Parse reports success.
        if (parser.Parse(fuzz::Bytes(data, size)))
            for (int i = 0; i < parser.Count(); ++i)
                parser.ItemPreOrder(i)->FindTable("A");
    } catch (const std::exception&) {
    }
    return 0;
}
