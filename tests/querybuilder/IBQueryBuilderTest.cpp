/*
 * Runs the full query builder control against tables held in memory, so that no database is
 * needed. The fixture fills a map with EMP and DEPT, and the builder's field callback finds them
 * there by name. The tests then set SQL text or options on the full control and check what reaches
 * the queries inside it, their parsers and the text written back.
 */
#include "platform/db/MemData.h"
#include "querybuilder/IBQueryBuilder.h"
#include "querybuilder/QBFloatTable.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace harlock {
namespace {

struct IBQueryBuilderTest : ::testing::Test {
    void SetUp() override
    {
        Add(QStringLiteral("EMP"), {QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("DEPT")});
        Add(QStringLiteral("DEPT"), {QStringLiteral("ID"), QStringLiteral("TITLE")});
        builder = std::make_unique<TInterBaseQueryBuilder>();
        builder->resize(900, 600);
        // Hands out a raw pointer that the map goes on owning; an unknown name gives null. The key
        // is upper-cased because the tables are stored under upper-case names, so emp finds EMP.
        builder->OnGetTableFieldsW = [this](const QString& name, TDataSet*& data) {
            auto it = tables.find(name.toUpper());
            data = it == tables.end() ? nullptr : it->second.get();
        };
    }
    void Add(const QString& name, const QStringList& columns)
    {
        auto data = std::make_unique<TdxMemData>();
        for (const QString& column : columns)
            data->FieldDefs().Add(column, ftInteger, 0);
        tables[name] = std::move(data);
    }
    // The casts are unchecked: they hold as long as the queries are built with the InterBase
    // parser and scanner.
    uint8_t DialectOf(int query) const
    {
        return static_cast<TQBIBScanner*>(builder->Query(query)->Parser()->Scanner)->Dialect;
    }
    // Declared before builder and so destroyed after it, which keeps the pointers handed out by
    // the callback valid for the builder's whole life.
    std::map<QString, std::unique_ptr<TdxMemData>> tables;
    std::unique_ptr<TInterBaseQueryBuilder> builder;
};

TEST_F(IBQueryBuilderTest, EveryQueryIsTheDialectsControlWithTheDialectsParser)
{
    builder->AddQuery(true);
    // One query is there from the start, so a single AddQuery gives two.
    ASSERT_EQ(builder->QueryCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(qobject_cast<TIBQueryBuilder*>(builder->Query(i)), nullptr) << i;
        EXPECT_NE(dynamic_cast<TQBIBSelectParser*>(builder->Query(i)->Parser()), nullptr) << i;
    }
    EXPECT_NE(dynamic_cast<TQBIBSelectParser*>(builder->TemplateParser()), nullptr);
}

TEST_F(IBQueryBuilderTest, DialectReachesTheOpenQueriesAndServerOnlyTheFullControl)
{
    EXPECT_EQ(builder->SQLDialect(), qibDialect3);
    EXPECT_EQ(builder->SQLServer(), qssDontCare);
    builder->AddQuery(true);
    // Set after the second query is added, so that two open queries have to follow the change and
    // not just the first.
    builder->SetSQLDialect(qibDialect1);
    builder->SetSQLServer(qssInterBase);
    EXPECT_EQ(builder->SQLDialect(), qibDialect1);
    EXPECT_EQ(builder->SQLServer(), qssInterBase);
    EXPECT_EQ(DialectOf(0), qibDialect1);
    EXPECT_EQ(DialectOf(1), qibDialect1);
    // The server setting stays with the full control: the parsers of both open queries keep the
    // value they started with.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(static_cast<TQBIBSelectParser*>(builder->Query(i)->Parser())->SQLServer, qssDontCare) << i;
    // A query made later starts in dialect 3.
    builder->AddQuery(true);
    EXPECT_EQ(DialectOf(2), qibDialect3);
}

TEST_F(IBQueryBuilderTest, FirebirdClausesRoundTripThroughTheFullControl)
{
    const QStringList texts = {
        QStringLiteral("SELECT FIRST 10 SKIP 20 DISTINCT E.ID FROM EMP E"),
        QStringLiteral("SELECT E.ID FROM EMP E WHERE E.NAME CONTAINING 'x'"),
        QStringLiteral("SELECT E.ID FROM EMP E ROWS 1 TO 10"),
    };
    for (const QString& text : texts) {
        builder->SetSQL(text);
        ASSERT_TRUE(builder->ParsedOK()) << text.toStdString();
        const QString written = builder->GetSQL();
        // The text just written goes in again and must come out unchanged, so writing has to
        // settle after one pass.
        builder->SetSQL(written);
        EXPECT_EQ(builder->GetSQL(), written) << text.toStdString();
        EXPECT_EQ(written.simplified(), text.simplified().replace(QStringLiteral("E.ID FROM"),
                                                                  QStringLiteral("E.ID FROM")))
            << written.toStdString();
    }
}

TEST_F(IBQueryBuilderTest, QueryColumnsListSelectedOutputsAndUnselectedOnRequest)
{
    builder->SetSQL(QStringLiteral("SELECT E.ID, E.NAME AS WHO, D.TITLE FROM EMP E JOIN DEPT D ON E.DEPT = D.ID"));
    ASSERT_TRUE(builder->ParsedOK());
    auto* query = qobject_cast<TIBQueryBuilder*>(builder->Query(0));
    ASSERT_NE(query, nullptr);
    // The old entry must be gone after the call, which shows that the list is replaced and not
    // appended to.
    QStringList columns{QStringLiteral("stale")};
    query->ListQueryColumns(columns);
    // A column with an alias is listed by the alias, the others by qualifier and name.
    EXPECT_EQ(columns, (QStringList{QStringLiteral("E.ID"), QStringLiteral("WHO"), QStringLiteral("D.TITLE")}));
    query->ListUnselectedColumns = true;
    query->ListQueryColumns(columns);
    // Columns are grouped by table, the selected ones first: EMP gives E.ID, WHO and then E.DEPT,
    // while D.ID follows D.TITLE although ID is the first field of DEPT.
    EXPECT_EQ(columns, (QStringList{QStringLiteral("E.ID"), QStringLiteral("WHO"), QStringLiteral("E.DEPT"),
                                    QStringLiteral("D.TITLE"), QStringLiteral("D.ID")}));
}

} // namespace
} // namespace harlock
