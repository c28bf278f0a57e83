// The Data page: target fields and values of INSERT and UPDATE, and the source-query link.

#include "platform/db/MemData.h"
#include "querybuilder/QBDataPanel.h"
#include "querybuilder/QBWindow.h"
#include "foundation/util/Exception.h"
#include "sqlparse/qb/QBParser.h"
#include "widgets/treelist/TreeList.h"

#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>

// Drives the grid that pairs target fields with values, first on its own and then inside a full
// query builder whose statement must follow the edits. The standalone grid test turns callbacks
// into text lines and compares them with the rows after every step. The builder tests compare
// GetSQL with blanks and line breaks removed or flattened, so formatting does not matter. They
// declare TFields before the builder and install it before SetSQL, because the installed callback
// keeps the address of that object.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace harlock {
namespace {

// The statement without blanks and line breaks.
QString Compact(const QString& sql)
{
    QString text = sql;
    return text.remove(u' ').remove(u'\r').remove(u'\n');
}

// Each row becomes "source=value", so the empty last row of the grid shows up as a bare "=".
QStringList GridRows(const TQBDataGrid* grid)
{
    QStringList rows;
    for (int i = 0; i < grid->RowCount(); ++i)
        rows << grid->Source(i) + u'=' + grid->Value(i);
    return rows;
}

// Writes the grid's callbacks into log as short lines, in the order in which they are raised. The
// lambdas hold the address of this object, so it must stay in place while the grid is being
// edited.
struct Events {
    QStringList log;
    void Install(TQBDataGrid* grid)
    {
        grid->OnAddField = [this](const QString& s, const QString& v, bool) { log << "add " + s + u' ' + v; };
        grid->OnRemoveField = [this](const QString& s, const QString& v, bool) { log << "remove " + s + u' ' + v; };
        // The flag becomes part of the text only when it is false, as " kept"; the plain "delete
        // T.D" in the steps therefore also proves that it was true.
        grid->OnDeleteField = [this](const QString& s, const QString&, bool check) {
            log << "delete " + s + (check ? QString() : QStringLiteral(" kept"));
        };
        grid->OnValueChanged = [this](const QString& s, const QString& v) { log << "value " + s + u' ' + v; };
    }
};

TEST(QBDataGrid, EditsRaiseEventsAndKeepOneEmptyLastRow)
{
    QWidget host;
    TQBDataGrid grid(&host);
    Events events;
    grid.LoadField(QStringLiteral("T.A"), QStringLiteral("1"));
    grid.LoadField(QStringLiteral("T.B"), QStringLiteral("2"));
    events.Install(&grid);
    struct Step {
        const char* what;
        std::function<void()> run;
        QStringList rows;
        QStringList log;
    };
    // The steps share one grid, so each starts from the rows the previous one left and their order
    // matters. After T.B is cleared, T.C moves up from row 2 to row 1, which makes row 2 the empty
    // one that DeleteRow(2) aims at.
    const QList<Step> steps = {
        {"a target another row has: the former one comes back, nothing is raised",
         [&] { grid.SetSource(1, QStringLiteral("T.A")); }, {"T.A=1", "T.B=2", "="}, {}},
        {"a new target in the empty row", [&] { grid.SetSource(2, QStringLiteral("T.C")); },
         {"T.A=1", "T.B=2", "T.C=", "="}, {"add T.C ", "value T.C "}},
        {"a value", [&] { grid.SetValue(2, QStringLiteral("'x'")); }, {"T.A=1", "T.B=2", "T.C='x'", "="},
         {"value T.C 'x'"}},
        {"another target for a row", [&] { grid.SetSource(0, QStringLiteral("T.D")); },
         {"T.D=1", "T.B=2", "T.C='x'", "="}, {"remove T.A 1", "add T.D 1", "value T.D 1"}},
        {"clearing a target removes its row", [&] { grid.SetSource(1, QString()); }, {"T.D=1", "T.C='x'", "="},
         {"remove T.B 2"}},
        {"the empty last row cannot be deleted", [&] { grid.DeleteRow(2); }, {"T.D=1", "T.C='x'", "="}, {}},
        {"deleting a row", [&] { grid.DeleteRow(0); }, {"T.C='x'", "="}, {"delete T.D"}},
        {"a dropped field on the empty row", [&] { grid.DropField(QStringLiteral("T"), QStringLiteral("E"), -1); },
         {"T.C='x'", "T.E=", "="}, {"add T.E "}},
        {"a dropped field on a row replaces it", [&] { grid.DropField(QStringLiteral("T"), QStringLiteral("F"), 0); },
         {"T.F=", "T.E=", "="}, {"remove T.C 'x'", "add T.F "}},
    };
    for (const Step& s : steps) {
        // Without this a step would also be compared with the events of the steps before it.
        events.log.clear();
        s.run();
        EXPECT_EQ(GridRows(&grid), s.rows) << s.what;
        EXPECT_EQ(events.log, s.log) << s.what;
    }
}

TEST(QBDataPanel, LinkText)
{
    struct Case {
        QString text;
        QString shown;
    };
    // 7 characters of "SELECT " and 93 X make 100, of which the label shows the first 60 and three
    // dots. An empty text shows 64 blanks, and CR and LF each turn into a blank of their own.
    const QString hundred = QStringLiteral("SELECT ") + QString(93, u'X');
    const QList<Case> cases = {
        {hundred, hundred.left(60) + QStringLiteral("...")},
        {QString(), QString(64, u' ')},
        {QStringLiteral("SELECT A\r\nFROM T"), QStringLiteral("SELECT A  FROM T")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TQBQueryLabel::Displayed(c.text), c.shown);
    EXPECT_THROW(TQBDataPanel(nullptr), Exception);
}

// Owns the data sets while the builder only gets raw pointers to them. Declared ahead of the
// builder, it is destroyed after it, so those pointers stay valid.
struct TFields {
    std::map<QString, std::unique_ptr<TdxMemData>> Tables;
    TFields()
    {
        for (const char* name : {"T", "U"}) {
            auto data = std::make_unique<TdxMemData>();
            for (const char* c : {"A", "B", "C"})
                data->FieldDefs().Add(QString::fromLatin1(c), ftInteger, 0);
            Tables[QString::fromLatin1(name)] = std::move(data);
        }
    }
    void Install(TFullQueryBuilder& builder)
    {
        builder.OnGetTableFieldsW = [this](const QString& name, TDataSet*& data) {
            // The keys are upper case, so the requested name is raised before the lookup; a table
            // that is not here yields null.
            auto it = Tables.find(name.toUpper());
            data = it == Tables.end() ? nullptr : it->second.get();
        };
    }
};

TEST(QBDataPanel, GridEditsChangeTheStatement)
{
    TFields fields;
    TFullQueryBuilder full;
    fields.Install(full);
    full.resize(900, 700);
    full.SetSQL(QStringLiteral("UPDATE T SET A = 1 WHERE T.B = 2"));
    TCustomQueryBuilder* query = full.Query(0);
    TQBDataPanel* panel = query->DataPanel();
    EXPECT_TRUE(panel->SourceQueryHidden());
    EXPECT_EQ(GridRows(panel->Grid()), QStringList({"T.A=1", "="}));
    panel->Grid()->SetSource(1, QStringLiteral("T.C"));
    panel->Grid()->SetValue(1, QStringLiteral("7"));
    panel->Grid()->SetValue(0, QStringLiteral("3"));
    // The grid names its targets with the table, as in T.C, but the SET list carries the bare
    // column; the WHERE clause keeps its prefix.
    EXPECT_EQ(FlattenSQL(full.GetSQL()).simplified(), QStringLiteral("UPDATE T SET A = 3, C = 7 WHERE T.B = 2"));
    panel->Grid()->DeleteRow(0);
    EXPECT_EQ(FlattenSQL(full.GetSQL()).simplified(), QStringLiteral("UPDATE T SET C = 7 WHERE T.B = 2"));
}

TEST(QBDataPanel, SourceQueryLink)
{
    TFields fields;
    TFullQueryBuilder full;
    fields.Install(full);
    full.resize(900, 700);
    full.show();
    full.SetSQL(QStringLiteral("INSERT INTO T (A, B) VALUES (1, 2)"));
    TCustomQueryBuilder* query = full.Query(0);
    TQBDataPanel* panel = query->DataPanel();
    EXPECT_FALSE(panel->SourceQueryHidden());
    EXPECT_EQ(panel->Link()->text(), QString(64, u' '));
    // A left click on the empty link makes the source query.
    QTest::mouseClick(panel->Link(), Qt::LeftButton);
    // An assertion, because the lines below use Query(1).
    ASSERT_EQ(full.QueryCount(), 2);
    full.Query(1)->SetSQL(QStringLiteral("SELECT U.A, U.B FROM U"));
    // Once the source query has a SELECT, it takes the place of the VALUES list.
    EXPECT_EQ(Compact(full.GetSQL()), QStringLiteral("INSERTINTOT(A,B)SELECTU.A,U.BFROMU"));
    panel->Reload();
    EXPECT_EQ(panel->Link()->FullText(), QStringLiteral("SELECT U.A, U.B FROM U"));
    // A left click on the filled link shows the source query.
    full.ShowQuery(query->Caption);
    QTest::mouseClick(panel->Link(), Qt::LeftButton);
    EXPECT_EQ(full.ActiveQuery(), full.Query(1));
    // The right-click menu asks, then deletes it.
    QStringList asked;
    // Answers the question in place of a user and records its text.
    panel->OnConfirm = [&](const QString& message) {
        asked << message;
        return true;
    };
    QTest::mouseClick(panel->Link(), Qt::RightButton);
    QMenu* menu = panel->Link()->Menu();
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("Delete query"));
    // The action is triggered directly and not by a click, so the popup has to be closed by hand.
    menu->hide();
    menu->actions().at(0)->trigger();
    EXPECT_EQ(asked, QStringList({QStringLiteral("Are you sure you want to delete query?")}));
    EXPECT_EQ(full.QueryCount(), 1);
    // The values 1 and 2 come back, so they were kept while the source query replaced them.
    EXPECT_EQ(Compact(full.GetSQL()), QStringLiteral("INSERTINTOT(A,B)VALUES(1,2)"));
}

} // namespace
} // namespace harlock
