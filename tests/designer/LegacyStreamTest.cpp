// The older diagram stream read from byte fixtures on the fake host.
#include "designer/diagram/vDBDModel.h"
#include "tests/designer/FakeHost.h"

#include <gtest/gtest.h>

#include <QtEndian>

using namespace harlock;
using namespace harlock::testing;

namespace {

// Builds a stream record by record.
struct TStream {
    // The builder methods return a reference to the stream, so a whole fixture can be chained on a
    // temporary. This member is then copied out before the temporary ends.
    QByteArray Bytes;
    // Numbers are written in little-endian order whatever the machine, so the fixtures are the
    // same bytes everywhere.
    TStream& U16(uint16_t v)
    {
        char b[2];
        qToLittleEndian(v, b);
        Bytes.append(b, 2);
        return *this;
    }
    TStream& I32(int32_t v)
    {
        char b[4];
        qToLittleEndian(v, b);
        Bytes.append(b, 4);
        return *this;
    }
    // The length comes first as a 32-bit byte count and no terminator follows: "ORDERS" is written
    // as 6 and then six bytes.
    TStream& Text(const QByteArray& s) { return I32(int32_t(s.size())), Bytes.append(s), *this; }
    TStream& Header() { return U16(2).I32(0); }
    // A record takes 28 bytes plus the name: 2 for the tag, 4 for the length, 4 for the position
    // and 18 zero bytes.
    TStream& Item(uint16_t tag, const QByteArray& name, uint16_t x, uint16_t y)
    {
        U16(tag).Text(name).U16(x).U16(y);
        Bytes.append(QByteArray(18, '\0'));
        return *this;
    }
    // The count is written even when it is 0. The points that follow are (0, 0), (10, 20) and so
    // on, 8 bytes each.
    TStream& Relation(const QByteArray& name, const QByteArray& table, uint16_t from, uint16_t to,
                      int32_t points)
    {
        U16(32).Text(name).Text(table).U16(from).U16(to).I32(points);
        for (int i = 0; i < points; ++i)
            I32(i * 10).I32(i * 20);
        return *this;
    }
    TStream& End() { return U16(0); }
};

// The diagram begins with two pages and a table, so a load that merely added to it, or a failed
// one that had already cleared it, would be noticed. The error handler captures this, so the
// object must stay where it was built.
struct Diagram {
    TvDBDModel model;
    TFakeHost host;
    std::vector<std::pair<int32_t, QString>> errors;
    Diagram()
    {
        host.Install(model);
        host.InstallLists(model);
        model.OnError = [this](QObject*, int32_t code, const QString& s) {
            errors.emplace_back(code, s);
        };
        // Something to be replaced.
        model.SetCurrentPage(model.NewPage());
        model.NewPage();
        model.AddTable(model.Page(0), QStringLiteral("ORDERS"), {5, 5});
    }
};

} // namespace

TEST(LegacyStream, Records)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        std::function<void(Diagram&)> check;
    };
    const Case cases[] = {
        {"the header and the end give one empty page", TStream().Header().End().Bytes,
         [](Diagram& d) {
             ASSERT_EQ(d.model.PageCount(), 1);
             EXPECT_EQ(d.model.CurrentPage(), d.model.Page(0));
             EXPECT_EQ(d.model.Page(0)->ObjectCount(), 0);
         }},
        {"coordinates are unsigned",
         TStream().Header().Item(16, "ORDERS", 65535, 7).Item(64, "V_BIG_ORDERS", 3, 4).End().Bytes,
         [](Diagram& d) {
             TvDBDTable* t = d.model.FindTable(d.model.Page(0), "ORDERS");
             ASSERT_NE(t, nullptr);
             // Read as a signed 16-bit number, 65535 would have become -1.
             EXPECT_EQ(t->GetBasePoint(), QPoint(65535, 7));
             EXPECT_NE(d.model.FindView(d.model.Page(0), "V_BIG_ORDERS"), nullptr);
         }},
        {"ignored records and unknown tags",
         TStream()
             .Header()
             .U16(1)
             .U16(9)
             .U16(3)
             .I32(1)
             .U16(7)
             .Item(48, "ADD_ORDER", 1, 2)
             .End()
             .Bytes,
         [](Diagram& d) {
             // The procedure is found only if the reader is back at the start of a tag after the
             // records before it.
             EXPECT_NE(d.model.FindProcedure(d.model.Page(0), "ADD_ORDER"), nullptr);
         }},
        {"a relation takes its sides",
         TStream()
             .Header()
             .Item(16, "ORDERS", 0, 0)
             .Item(16, "CUSTOMERS", 400, 0)
             .Relation("FK_ORDERS_CUSTOMERS", "ORDERS", 3, 1, 2)
             .End()
             .Bytes,
         [](Diagram& d) {
             TvDBDTable* t = d.model.FindTable(d.model.Page(0), "ORDERS");
             ASSERT_EQ(t->ForeignKeyRelations.size(), 1u) << "read once, not twice";
             auto* r = qobject_cast<TvDBDRelation*>(t->ForeignKeyRelations[0]);
             EXPECT_TRUE(r->IsValidRoute(r->Points()));
             EXPECT_TRUE(d.errors.empty());
         }},
        {"a relation the host lacks is reported, one without its table skipped",
         TStream()
             .Header()
             .Item(16, "ORDERS", 0, 0)
             .Relation("FK_GONE", "ORDERS", 0, 0, 0)
             .Relation("FK_X", "NOT_PLACED", 0, 0, 1)
             .Item(16, "NOT_THERE", 0, 0)
             .End()
             .Bytes,
         [](Diagram& d) {
             // The errors come in stream order. FK_X leaves none, because its table is not on the
             // page.
             const std::vector<std::pair<int32_t, QString>> expected{{-1, "FK_GONE"},
                                                                     {-1, "NOT_THERE"}};
             EXPECT_EQ(d.errors, expected);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Diagram d;
        d.model.LoadFromBytes(c.bytes, QStringLiteral("old.vdd"));
        c.check(d);
    }
}

TEST(LegacyStream, BadStreamsLeaveTheDiagramAsItWas)
{
    // The stream is 6 bytes of header, 37 of record and 2 of end tag, 45 in all. Cutting 6 stops 4
    // bytes short of the record's end, cutting 2 removes just the end tag, and cutting 1 leaves
    // half of it.
    const QByteArray good = TStream().Header().Item(16, "CUSTOMERS", 1, 2).End().Bytes;
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // Lengths and counts must be checked against the bytes that remain before anything is
    // allocated or read. 0x40000000 points of 8 bytes each come to 0 in 32-bit arithmetic, so a
    // product of that width would pass such a check.
    const Case cases[] = {
        {"truncated inside a record", good.left(good.size() - 6)},
        {"no end tag", good.left(good.size() - 2)},
        {"an odd byte at the end", good.left(good.size() - 1)},
        {"an oversized name length", TStream().Header().U16(16).I32(0x7FFFFFFF).Bytes},
        {"a name longer than the rest", TStream().Header().U16(16).I32(40).Bytes + "ORDERS"},
        {"too many points",
         TStream().Header().U16(32).Text("R").Text("T").U16(0).U16(0).I32(0x40000000).End().Bytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Diagram d;
        // The saved bytes stand for the whole diagram, so a failure halfway through must leave no
        // partly read page or object behind.
        const QByteArray before = d.model.SaveToBytes();
        EXPECT_THROW(d.model.LoadFromBytes(c.bytes, QStringLiteral("old.vdd")), EvDBDDiagramError);
        EXPECT_EQ(d.model.SaveToBytes(), before);
        EXPECT_EQ(d.model.PageCount(), 2);
    }
}
