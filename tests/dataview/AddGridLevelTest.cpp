// The Create Grid Level wizard through a descendant with a fixed table list:
// the page road per source, the links, the statements and the checks.
#include "dataview/grid/BaseAddGridLevelF.h"

#include "metamodel/core/MetaDatabases.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/db/MemData.h"
#include "platform/fib/FibQuery.h"
#include "shell/TolvBaseF.h"

#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// Replaces the steps that would query a database with fixed lists and records the wizard's
// questions and errors instead of showing them, so the pages can be walked without a connection.
class TTestAddGridLevel : public TfmBaseAddGridLevel {
public:
    QStringList Confirms, Errors;
    // Replies to the coming questions, taken from the front; once the list is empty, a question is
    // answered with Yes.
    QList<bool> Answers;
    QString ParamError;
    QStringList Checked;

    TTestAddGridLevel()
    {
        OnConfirm = [this](const QString& text) {
            Confirms << text;
            return Answers.empty() ? true : Answers.takeFirst();
        };
        OnError = [this](const QString& text) { Errors << text; };
    }

protected:
    // Gives the same link whatever key is asked for; the old links are cleared first, so the key
    // replaces them rather than adding to them.
    void ApplyForeignKey(const QString&) override
    {
        tlLinks->clear();
        AddLink(QStringLiteral("ID"), QStringLiteral("CUSTOMER_ID"));
    }
    void FillTableList() override
    {
        // Deliberately not in alphabetical order: the table test expects ARCHIVE first.
        cbDetailTable->addItems({QStringLiteral("CUSTOMER_ORDERS"), QStringLiteral("ARCHIVE")});
    }
    void FillDetailFieldsFromQuery(const QString&) override
    {
        tlDetailFields->addItems({QStringLiteral("CUSTOMER_ID"), QStringLiteral("NOTE")});
    }
    void AddForeignKeyItems(const QString&, const QString&) override
    {
        AddForeignKeyItem(QStringLiteral("FK_1"));
    }
    void CheckParamQuery(const QString& sql) override
    {
        // Recorded before the throw, so failed runs count in Checked too.
        Checked << sql;
        if (!ParamError.isEmpty())
            throw Exception(ParamError);
    }
    QStringList GetTableColumns(const QString& table) override
    {
        if (table == QLatin1String("CUSTOMER_ORDERS"))
            return {QStringLiteral("CUSTOMER_ID"), QStringLiteral("REGION_CODE"),
                    QStringLiteral("AMOUNT")};
        return {};
    }
    // Knows just the table that the fixture's master level shows, which is what makes the foreign
    // key option available.
    bool TableExists(const QString& table) override { return table == QLatin1String("CUSTOMERS"); }
};

// A grid with a master level over ID, REGION and a card-view level.
struct TGridFixture {
    // Declared before Grid, so it is destroyed after it: the master view keeps a pointer to this
    // data set.
    TdxMemData Master;
    TGridControl Grid;
    std::vector<TLevelInfo> Infos;
    TManagerDatabase Database;
    TGridLevel* Main;
    TGridLevel* Cards;

    TGridFixture()
    {
        Master.AddField(QStringLiteral("ID"), ftInteger);
        Master.AddField(QStringLiteral("REGION"), ftString, 10);
        Master.Open();
        Main = Grid.RootLevel()->Add();
        Main->SetCaption(QStringLiteral("CUSTOMERS"));
        Main->CreateView(gvkTable)->SetDataSet(&Master);
        // This level gets neither a caption nor an entry in Infos, so the wizard has to show it as
        // "Unnamed".
        Cards = Grid.RootLevel()->Add();
        Cards->CreateView(gvkCard);
        TLevelInfo info;
        info.Level = Main;
        info.TableName = QStringLiteral("CUSTOMERS");
        Infos.push_back(info);
    }

    // The wizard is handed pointers to the fixture's database, grid levels and Infos, so the
    // fixture must outlive it. The tests get this by declaring the fixture first.
    std::unique_ptr<TTestAddGridLevel> Wizard(TGridLevel* master)
    {
        std::unique_ptr<TTestAddGridLevel> w(CreateForm<TTestAddGridLevel>());
        w->Setup(&Database, Grid.RootLevel(), master, &Infos);
        return w;
    }
};

// Makes a link the way a user does: pick a field on both sides, then press the add button. For a
// name that isn't listed, value(0) gives null rather than reading past an empty list.
void Bind(TTestAddGridLevel& w, const QString& master, const QString& detail)
{
    w.tlMasterFields->setCurrentItem(
        w.tlMasterFields->findItems(master, Qt::MatchExactly).value(0));
    w.tlDetailFields->setCurrentItem(
        w.tlDetailFields->findItems(detail, Qt::MatchExactly).value(0));
    w.buAdd->click();
}

} // namespace

TEST(AddGridLevel, LevelsTreeAndCardMasterRefused)
{
    TGridFixture f;
    auto w = f.Wizard(f.Cards);
    ASSERT_EQ(w->tlLevels->topLevelItemCount(), 2);
    EXPECT_EQ(w->tlLevels->topLevelItem(0)->text(0), QStringLiteral("CUSTOMERS"));
    EXPECT_EQ(w->tlLevels->topLevelItem(1)->text(0), QStringLiteral("Unnamed"));
    EXPECT_EQ(w->peMasterLevel->text(), QStringLiteral("Unnamed"));
    // The refusal comes on leaving the first page: the page stays and the message goes to OnError.
    w->Next();
    EXPECT_EQ(w->ActivePage(), w->tsBegin);
    EXPECT_EQ(w->Errors, QStringList{QStringLiteral("A new level can't be added to a card view.")});
}

TEST(AddGridLevel, TableRoadLinksAndStatements)
{
    TGridFixture f;
    auto w = f.Wizard(f.Main);
    EXPECT_TRUE(w->buNext->isEnabled());
    w->Next();
    ASSERT_EQ(w->ActivePage(), w->tsTable);
    EXPECT_TRUE(w->chByForeignKeys->isEnabled()); // the master shows a known table
    EXPECT_FALSE(w->buNext->isEnabled());         // no table chosen yet
    ASSERT_EQ(w->cbDetailTable->count(), 2);
    EXPECT_EQ(w->cbDetailTable->itemText(0), QStringLiteral("ARCHIVE")); // sorted
    // Choosing the table also supplies the caption for the new level.
    w->SetTableName(QStringLiteral("CUSTOMER_ORDERS"));
    EXPECT_EQ(w->edLevelCapt->text(), QStringLiteral("CUSTOMER_ORDERS"));
    // Switching the option fills the table list again, which could lose the chosen table.
    w->chByForeignKeys->setChecked(true);
    EXPECT_EQ(w->GetTableName(), QStringLiteral("CUSTOMER_ORDERS")); // kept over the refill
    w->Next();
    ASSERT_EQ(w->ActivePage(), w->tsBindFields);
    EXPECT_EQ(w->tlMasterFields->count(), 2);
    // The three columns come from GetTableColumns of the test class, the two master fields from
    // the data set.
    EXPECT_EQ(w->tlDetailFields->count(), 3);
    EXPECT_TRUE(w->buFromFK->isEnabled());
    // Without a link there is nothing to join on, so the page can't be left yet.
    EXPECT_FALSE(w->buNext->isEnabled());
    Bind(*w, QStringLiteral("ID"), QStringLiteral("CUSTOMER_ID"));
    Bind(*w, QStringLiteral("ID"), QStringLiteral("CUSTOMER_ID")); // no second copy
    Bind(*w, QStringLiteral("REGION"), QStringLiteral("REGION_CODE"));
    // Three calls, two links: the repeated pair is dropped.
    EXPECT_EQ(w->tlLinks->count(), 2);
    w->Next();
    ASSERT_EQ(w->ActivePage(), w->tsFinish); // no parameterized page for a table
    w->rbCardView->setChecked(true);
    // The blanks and the tab around the name must be gone from the result.
    w->edLevelCapt->setText(QStringLiteral("  Orders\t"));

    TAddLevelResult r;
    w->GetResult(r);
    EXPECT_EQ(r.ParentLevel, f.Main);
    EXPECT_EQ(r.Caption, QStringLiteral("Orders"));
    EXPECT_FALSE(r.AsTable);
    EXPECT_EQ(r.TableName, QStringLiteral("CUSTOMER_ORDERS"));
    // Both lists keep the order in which the links were made, so the first master field pairs with
    // the first detail field.
    EXPECT_EQ(r.MasterFields, QStringLiteral("ID;REGION"));
    EXPECT_EQ(r.DetailFields, QStringLiteral("CUSTOMER_ID;REGION_CODE"));
    // The plain statement has no condition but is sorted by the linked detail fields in link
    // order.
    EXPECT_EQ(r.Sql,
              QStringLiteral("SELECT * FROM CUSTOMER_ORDERS ORDER BY CUSTOMER_ID, REGION_CODE"));
    // The parameterized statement puts one condition per link before the same ORDER BY, with the
    // master field's name as the parameter.
    EXPECT_EQ(
        r.SqlPar,
        QStringLiteral("SELECT * FROM CUSTOMER_ORDERS WHERE CUSTOMER_ID = :ID AND REGION_CODE = "
                       ":REGION ORDER BY CUSTOMER_ID, REGION_CODE"));

    // Back to the links and over the table page again: they are made afresh.
    w->Back();
    // The first Back leads from the finish page to the links, the second to the table page.
    w->Back();
    ASSERT_EQ(w->ActivePage(), w->tsTable);
    w->Next();
    // Entering from the table page clears the links, so those made for one table don't carry over
    // to another.
    EXPECT_EQ(w->tlLinks->count(), 0);
    // A foreign key fills the links.
    ASSERT_EQ(w->pmForeignKeys->actions().size(), 1);
    // The menu's one action was added by AddForeignKeyItems; triggering it ends in
    // ApplyForeignKey, which adds the link.
    w->pmForeignKeys->actions().value(0)->trigger();
    ASSERT_EQ(w->tlLinks->count(), 1);
    EXPECT_EQ(w->tlLinks->item(0)->text(), QStringLiteral("ID = CUSTOMER_ID"));
}

TEST(AddGridLevel, QueryRoadAndParameterChecks)
{
    TGridFixture f;
    auto w = f.Wizard(f.Main);
    w->rbSourceQuery->setChecked(true);
    w->Next();
    ASSERT_EQ(w->ActivePage(), w->tsQuery);
    EXPECT_FALSE(w->buNext->isEnabled());
    w->frmEdit->setPlainText(QStringLiteral("select * from notes"));
    // Without ORDER BY it asks; No stays.
    w->Answers = {false};
    // Uses up the one No in Answers; a later question would get Yes.
    w->Next();
    EXPECT_EQ(w->ActivePage(), w->tsQuery);
    ASSERT_EQ(w->Confirms.size(), 1);
    EXPECT_TRUE(
        w->Confirms[0].startsWith(QStringLiteral("The query doesn't contain ORDER BY clause.")));
    w->frmEdit->setPlainText(QStringLiteral("select * from notes order by customer_id"));
    w->Next();
    ASSERT_EQ(w->ActivePage(), w->tsBindFields);
    // Still the one question from before: the text now has its ORDER BY, so the wizard went on
    // without asking.
    EXPECT_EQ(w->Confirms.size(), 1);
    // isHidden reads the button's own hidden state, so the check doesn't depend on whether the
    // wizard window is on screen.
    EXPECT_TRUE(w->buFromFK->isHidden());
    Bind(*w, QStringLiteral("ID"), QStringLiteral("CUSTOMER_ID"));
    w->Next();
    ASSERT_EQ(w->ActivePage(), w->tsParQuery);
    // The condition is appended after the whole query, behind ORDER BY, and the inserted comment
    // asks the user to move it to its place. The parameter is named after the master field.
    EXPECT_EQ(
        w->frmEdit2->toPlainText(),
        QStringLiteral(
            "select * from notes order by customer_id\n/* Correct the WHERE clause below and move "
            "\n"
            "   it to appropriate places of \n   the query code */\nWHERE CUSTOMER_ID = :ID"));
    // The caret stands at the line break before the last line.
    EXPECT_EQ(w->frmEdit2->toPlainText().mid(w->frmEdit2->textCursor().position(), 1),
              QStringLiteral("\n"));

    // A failing test run stays and shows the error.
    w->ParamError = QStringLiteral("Column unknown");
    // CheckParamQuery throws here; Next must catch it, pass the text to OnError and stay on the
    // page.
    w->Next();
    EXPECT_EQ(w->ActivePage(), w->tsParQuery);
    EXPECT_EQ(w->Errors, QStringList{QStringLiteral("Column unknown")});
    w->ParamError.clear();
    // A missing parameter asks; No stays, Yes goes on.
    w->frmEdit2->setPlainText(QStringLiteral("select * from notes where customer_id = 1"));
    // One reply for each of the two Next calls below, as both find the text without :ID.
    w->Answers = {false, true};
    w->Next();
    EXPECT_EQ(w->ActivePage(), w->tsParQuery);
    EXPECT_TRUE(
        w->Confirms.last().startsWith(QStringLiteral("The query doesn't contain all parameters")));
    w->Next();
    ASSERT_EQ(w->ActivePage(), w->tsFinish);
    // The failed run, the one before No and the one before Yes. Asking about the parameters first
    // would have skipped the run in the No case and left two, so the test run comes before the
    // question.
    EXPECT_EQ(w->Checked.size(), 3);

    TAddLevelResult r;
    w->GetResult(r);
    EXPECT_TRUE(r.TableName.isEmpty());
    // The plain statement is taken from the first query page and the parameterized one from the
    // second, so editing the second leaves this one as it was typed.
    EXPECT_EQ(r.Sql, QStringLiteral("select * from notes order by customer_id"));
    EXPECT_EQ(r.SqlPar, QStringLiteral("select * from notes where customer_id = 1"));
    // Nothing chose the card view here, so the new level is a table.
    EXPECT_TRUE(r.AsTable);
}

// A link is kept as text, so both directions must hold: SplitLink has to take it apart again, and
// names that need quoting must survive in the built statements.
TEST(AddGridLevel, SplitLinkAndQuotedNames)
{
    const struct {
        // The cut is made at the first " = ", so the rest may contain another one. Without a
        // separator both parts come back empty, while an empty master part still leaves the detail
        // name.
        const char* Link;
        const char* Master;
        const char* Detail;
    } cases[] = {
        {"ID = CUSTOMER_ID", "ID", "CUSTOMER_ID"},
        {"A = B = C", "A", "B = C"},
        {"NOLINK", "", ""},
        {" = X", "", "X"},
    };
    for (const auto& c : cases) {
        QString m, d;
        TfmBaseAddGridLevel::SplitLink(QString::fromLatin1(c.Link), m, d);
        EXPECT_EQ(m, QString::fromLatin1(c.Master)) << c.Link;
        EXPECT_EQ(d, QString::fromLatin1(c.Detail)) << c.Link;
    }
    TGridFixture f;
    auto w = f.Wizard(f.Main);
    w->AddLink(QStringLiteral("ID"), QStringLiteral("Order Id"));
    // A link without a master field is not added, so this name doesn't appear in the statements
    // below.
    w->AddLink(QString(), QStringLiteral("IGNORED"));
    QString sql, par;
    w->BuildTableSql(QStringLiteral("Order \"Lines\""), sql, par);
    // A name with blanks or quotes is put in quotes and its inner quotes are doubled; the plain ID
    // stays bare as a parameter below.
    EXPECT_EQ(sql, QStringLiteral("SELECT * FROM \"Order \"\"Lines\"\"\" ORDER BY \"Order Id\""));
    EXPECT_EQ(par, QStringLiteral("SELECT * FROM \"Order \"\"Lines\"\"\" WHERE \"Order Id\" = :ID "
                                  "ORDER BY \"Order Id\""));

    // Master columns whose names are not plain upper-case words are quoted parameters, so
    // that a name with quotes in it takes its own column's value.
    const struct {
        // Digits and $ are fine inside a plain name, but a leading digit as in 1ST or lower case
        // as in id calls for quotes. A name that itself contains quotes gets them doubled: "EMP"
        // ends up with three on either side.
        const char* Name;
        const char* Param;
    } params[] = {
        {"ID", "ID"}, {"CUST_NO$2", "CUST_NO$2"}, {"id", "\"id\""}, {"Cust \"No\"", "\"Cust \"\"No\"\"\""},
        {"\"EMP\"", "\"\"\"EMP\"\"\""}, {"1ST", "\"1ST\""},
    };
    for (const auto& c : params) {
        const QString text = TfmBaseAddGridLevel::ParamText(QString::fromUtf8(c.Name));
        EXPECT_EQ(text, QString::fromUtf8(c.Param)) << c.Name;
        QStringList names;
        // The way back: the query's parser must read the quoted parameter as the original column
        // name, because values are matched by that name.
        TFIBQuery::ParseParams(QStringLiteral("select * from t where a = :") + text, names);
        EXPECT_EQ(names, QStringList{QString::fromUtf8(c.Name)}) << c.Name;
    }
    // A second wizard, so that the links added to the first one don't get into this statement.
    auto q = f.Wizard(f.Main);
    q->AddLink(QStringLiteral("Cust \"No\""), QStringLiteral("CUST_NO"));
    q->BuildTableSql(QStringLiteral("ORDERS"), sql, par);
    EXPECT_EQ(par, QStringLiteral("SELECT * FROM ORDERS WHERE CUST_NO = :\"Cust \"\"No\"\"\" ORDER BY CUST_NO"));
}

// The button depends on a creator registered under a name. The builder gets the current text in a
// request and returns its own there, and the editor takes it over just when the request is marked
// as accepted.
TEST(AddGridLevel, TheQueryBuilderButtonEditsTheQueryText)
{
    TGridFixture f;
    auto w = f.Wizard(f.Main);
    w->rbSourceQuery->setChecked(true);
    w->Next();
    ASSERT_EQ(w->ActivePage(), w->tsQuery);
    w->frmEdit->setPlainText(QStringLiteral("select * from notes"));
    // Without the modal builder the button stays off.
    UnregisterFormCreator(creators::kModalSQLBuilder);
    // Changing the registration doesn't refresh the button by itself, so the state is updated by
    // hand here and after registering.
    w->UpdateButtons();
    EXPECT_FALSE(w->buQueryBuilder->isEnabled());

    struct Case {
        bool accept;
        const char* expected;
    };
    for (const Case c : {Case{false, "select * from notes"}, Case{true, "SELECT N.ID FROM NOTES N"}}) {
        QString given;
        QObject* database = nullptr;
        // Captures this pass's variables by reference, so it may be called just within the pass;
        // the next registration or the final removal takes its place.
        RegisterFormCreator(creators::kModalSQLBuilder, [&](TQueryRequest& request) -> QObject* {
            given = request.SQL;
            database = request.Database;
            request.Accepted = c.accept;
            // Set in both passes, so the refused one proves that Accepted decides and not a
            // changed text.
            request.SQL = QStringLiteral("SELECT N.ID FROM NOTES N");
            return nullptr;
        });
        w->UpdateButtons();
        ASSERT_TRUE(w->buQueryBuilder->isEnabled());
        w->buQueryBuilder->click();
        EXPECT_EQ(given, QStringLiteral("select * from notes"));
        EXPECT_EQ(database, &f.Database);
        EXPECT_EQ(w->frmEdit->toPlainText(), QString::fromLatin1(c.expected)) << c.accept;
        // The accepted pass changes the editor, so the text is put back to what a pass expects to
        // be given.
        w->frmEdit->setPlainText(QStringLiteral("select * from notes"));
    }
    // The registry outlives the test, and the creator in it still refers to variables that are
    // gone, so it must be removed.
    UnregisterFormCreator(creators::kModalSQLBuilder);
}
