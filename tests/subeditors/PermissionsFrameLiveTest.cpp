// The Permissions tab over a live database: the rows of each kind's editor, the grid's
// questions and titles, Add Grantee Object, and an edit saved as GRANT / REVOKE read back
// from RDB$USER_PRIVILEGES.
#include "ibmodel/IBGrants.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBProject.h"
#include "metamodel/servers/NodeKinds.h"
#include "subeditors/GrantsFm.h"
#include "subeditors/PermitionsFm.h"
#include "tests/subeditors/helpers/LiveSubEditorFixture.h"
#include "widgets/core/Actions.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QMenu>

using namespace harlock;
using namespace harlock::test;

namespace {

// The owning editor: its permission menu and a page.
class TPermissionsHost : public QWidget, public IEditorPermissionsInterface {
public:
    QMenu Menu;
    // Child of the host, so Qt destroys it with the host; SetUp passes it as the parent for the
    // frame.
    QWidget* Page = new QWidget(this);
    QMenu* GetPermissionsMenu() override { return &Menu; }
};

// The rows of the grid: name and node kind.
QStringList GridRows(TPermitionsFrame* frame)
{
    QStringList rows;
    TcxTreeList* list = frame->frmGrants->tlGrants;
    for (int i = 0; i < list->Count(); ++i)
        rows << QStringLiteral("%1:%2").arg(list->Items(i)->Texts(0)).arg(TGrantsFrame::RowKind(list->Items(i)));
    // Sorting makes the comparison independent of the grid's own row order, so expected lists must
    // be written sorted too, for example JOHN:10, P:26, SYSDBA:10.
    rows.sort();
    return rows;
}

class PermissionsFrameLive : public TLiveSubEditorTest {
protected:
    void SetUp() override
    {
        HARLOCK_REQUIRE_FB_SERVER();
        // The statements depend on their order: V reads T, P reads V, TR needs EMPLOYEE, and the
        // grants come last because they name objects created above them. JOHN is not created
        // anywhere, he exists just as a name in the grants.
        Open(QStringLiteral("permissions"), "Permissions",
             {"CREATE TABLE T (A INTEGER, B INTEGER)",
              "CREATE TABLE EMPLOYEE (ID INTEGER, NAME VARCHAR(20))",
              "CREATE VIEW V AS SELECT A FROM T",
              "CREATE PROCEDURE P AS DECLARE X INTEGER; BEGIN SELECT COUNT(*) FROM V INTO :X; END",
              "CREATE TRIGGER TR FOR EMPLOYEE BEFORE INSERT AS BEGIN END",
              "CREATE ROLE R",
              "GRANT SELECT ON T TO USER JOHN",
              "GRANT SELECT ON T TO PROCEDURE P",
              "GRANT SELECT ON V TO PROCEDURE P",
              "GRANT UPDATE ON T TO TRIGGER TR",
              "GRANT SELECT ON EMPLOYEE TO ROLE R",
              "GRANT SELECT ON EMPLOYEE TO USER JOHN"});
        project.reset(CreateMetaObject<TIFProject>(nullptr));
        project->FullKinds = 0;
        project->NameKinds = 0;
        project->Assign(db.get());
        project->LoadObjects(0, 0x0F00C806u, 0);
        // Drops the change marks left by loading, so that a later IsModified or compile sequence
        // reflects the edits a test makes.
        project->ClearModifications(false);
        // The host is the owner and its page the parent; the call also fills the host's menu,
        // which AttachingChecksItsParts reads.
        CreatePermissionsFrame(frame, &host, host.Page, nullptr);
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override
    {
        // The hook outlives a single test, and one test sets it to a lambda that captures its
        // locals by reference. Without this reset a later Add Grantee Object would call into a
        // finished test.
        SelectGranteeObjectHook() = SelectGranteeObject;
        // The project was assigned to the fixture's database, so it has to go before the base
        // class tears down.
        project.reset();
        TLiveSubEditorTest::TearDown();
    }
    QStringList Privileges(const QString& user)
    {
        QStringList lines;
        // Asks the server directly, past the project, so pending edits don't show here. The system
        // columns are blank-padded, hence trim. A line is relation, privilege letter and grant
        // option: SELECT on T without grant option reads "T S 0". The name goes into the SQL as it
        // is, so it must not contain a quote.
        for (const QStringList& row :
             TLiveSubEditorTest::Rows(QStringLiteral(
                 "select trim(rdb$relation_name), trim(rdb$privilege), rdb$grant_option from "
                 "rdb$user_privileges where rdb$user = '%1' order by 1, 2").arg(user)))
            lines << row.join(QLatin1Char(' '));
        return lines;
    }

    TPermissionsHost host;
    // Not deleted by the fixture: the host owns it.
    TPermitionsFrame* frame = nullptr;
    std::unique_ptr<TIFProject> project;
};

} // namespace

TEST_F(PermissionsFrameLive, EachKindShowsItsTabsAndRows)
{
    struct Case {
        const char* caption;
        int kind;
        bool tabBar;
        int tab;
        QStringList rows;
    };
    // The number after the colon is the row's node kind. The rows follow from the grants in SetUp:
    // T went to JOHN, P and TR, so those three are listed. SYSDBA appears in no GRANT there, yet
    // is expected for each table, view and procedure. The trigger is shown from the other side,
    // with T as the object it may update, and has no tab bar to switch.
    const Case cases[] = {
        {"T", nkTable, false, TPermitionsFrame::TabFor,
         {"JOHN:10", "P:26", "SYSDBA:10", "TR on EMPLOYEE:60"}},
        {"EMPLOYEE", nkTable, false, TPermitionsFrame::TabFor, {"JOHN:10", "R:54", "SYSDBA:10"}},
        {"P", nkProcedure, true, TPermitionsFrame::TabFor, {"SYSDBA:10"}},
        {"V", nkView, true, TPermitionsFrame::TabFor, {"P:26", "SYSDBA:10"}},
        {"TR on EMPLOYEE", nkTrigger, false, TPermitionsFrame::TabOn, {"T:2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        SetPermissionsObject(frame, project.get(), QString::fromLatin1(c.caption), c.kind);
        // The host is never shown, so isVisible would be false in each case; isVisibleTo tells
        // whether the bar would appear if the host did.
        EXPECT_EQ(frame->tcTabs->isVisibleTo(&host), c.tabBar);
        EXPECT_EQ(frame->tcTabs->TabIndex(), c.tab);
        EXPECT_EQ(GridRows(frame), c.rows);
    }
    // "Privileges on" of the procedure: a table and a view with their own kinds.
    SetPermissionsObject(frame, project.get(), "P", nkProcedure);
    // Changing the tab is enough to reload the grid; the object is not set again. P was granted
    // SELECT on T and on V, which gives the two rows.
    frame->tcTabs->setCurrentIndex(TPermitionsFrame::TabOn);
    EXPECT_EQ(GridRows(frame), QStringList({"T:2", "V:28"}));
}

TEST_F(PermissionsFrameLive, QuestionsTitlesAndAddedGrantees)
{
    SetPermissionsObject(frame, project.get(), "EMPLOYEE", nkTable);
    struct Question {
        const char* row;
        int kind;
        // Selects which yes/no question is asked, so one grantee can get different answers: JOHN
        // is false for 1 and true for 0. An empty name and the number 7 must both give false.
        int question;
        bool answer;
    };
    for (const Question& q : {Question{"SYSDBA", nkUser, 1, true}, Question{"JOHN", nkUser, 1, false},
                              Question{"R", nkRole, 2, true}, Question{"P", nkProcedure, 2, false},
                              Question{"JOHN", nkUser, 0, true}, Question{"", nkUser, 0, false},
                              Question{"JOHN", nkUser, 7, false}}) {
        SCOPED_TRACE(std::string(q.row) + " " + std::to_string(q.question));
        EXPECT_EQ(frame->GranteeQuestion(q.row, q.question, q.kind), q.answer);
    }
    // The leading space is part of the expected caption.
    EXPECT_EQ(frame->ColumnPanelCaption(nkUser, "JOHN"),
              QString(" Column permissions of 'JOHN' on 'EMPLOYEE'"));
    // A procedure's rights on a procedure have no column panel.
    SetPermissionsObject(frame, project.get(), "P", nkProcedure);
    EXPECT_TRUE(frame->ColumnPanelCaption(nkUser, "JOHN").isEmpty());

    // A listed grantee changes nothing; another one becomes a row without privileges.
    SetPermissionsObject(frame, project.get(), "EMPLOYEE", nkTable);
    QString chosen = "JOHN";
    bool askedFor = false;
    // Takes the place of the grantee chooser and accepts at once. It reads chosen by reference, so
    // assigning MARY further down changes the answer without a new hook. askedFor starts false, so
    // the check on it also fails if the hook is not called.
    SelectGranteeObjectHook() = [&](TMetaDatabase*, const QString& owner, bool grantee, int kind,
                                    QString& name, int& chosenKind) {
        EXPECT_EQ(owner, QString("EMPLOYEE"));
        EXPECT_EQ(kind, int(nkTable));
        askedFor = grantee;
        name = chosen;
        chosenKind = nkUser;
        return true;
    };
    const QStringList before = GridRows(frame);
    frame->aAddObject->Execute();
    EXPECT_TRUE(askedFor);
    EXPECT_EQ(GridRows(frame), before);
    EXPECT_FALSE(project->IsModified());
    chosen = "MARY";
    frame->aAddObject->Execute();
    QStringList after = before;
    after << "MARY:10";
    // MARY was appended last, but GridRows returns sorted rows, where she belongs between JOHN and
    // R.
    after.sort();
    EXPECT_EQ(GridRows(frame), after);
    // Her grant item holds nothing to grant.
    auto* grants = qobject_cast<TIBGrants*>(project->GetObjectCollection(ifobGrant));
    ASSERT_NE(grants, nullptr);
    TIBGrant* mary = grants->FindGrant("MARY", 1);
    ASSERT_NE(mary, nullptr);
    QString text;
    mary->GetAlterSQL(text);
    EXPECT_TRUE(text.trimmed().isEmpty()) << text.toStdString();
}

TEST_F(PermissionsFrameLive, AnEditIsSavedAsGrantAndRevoke)
{
    int changes = 0;
    // Set before the object is loaded, so a notification raised by loading would be counted too;
    // the later count of 2 leaves room for just the two edits.
    frame->OnChanged = [&](TPermitionsFrame*) { ++changes; };
    SetPermissionsObject(frame, project.get(), "T", nkTable);
    TGrantsFrame* grid = frame->frmGrants;
    TcxTreeListNode* john = nullptr;
    for (int i = 0; i < grid->tlGrants->Count(); ++i)
        if (grid->tlGrants->Items(i)->Texts(0) == QLatin1String("JOHN"))
            john = grid->tlGrants->Items(i);
    ASSERT_NE(john, nullptr);
    // The starting state comes from GRANT SELECT ON T TO USER JOHN in SetUp, which gives the
    // revoke something to remove.
    EXPECT_EQ(john->Values(grid->tlcGrantsSelect->ItemIndex()).toInt(), TGrantsFrame::ImageGranted);
    // Insert granted, Select revoked.
    grid->tlGrants->setCurrentItem(john, grid->tlcGrantsInsert->ItemIndex());
    // The timer's handler is called by hand because no event loop runs between moving to the cell
    // and executing the action. It is repeated after each move.
    grid->ActionTimerTimer();
    grid->aGrant->Execute();
    grid->tlGrants->setCurrentItem(john, grid->tlcGrantsSelect->ItemIndex());
    grid->ActionTimerTimer();
    grid->aRevoke->Execute();
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(project->ChangedKinds() & TPermitionsFrame::PermissionsChangedFlag);
    // Nothing reached the server yet.
    EXPECT_EQ(Privileges("JOHN"), QStringList({"EMPLOYEE S 0", "T S 0"}));

    // The owner's save: the project's changes through the compile hook.
    project->ApplyCompileSequence();
    // Both edits must arrive as one compile holding two statements. The size is asserted first
    // because run[0] is read next.
    ASSERT_EQ(run.size(), 1);
    EXPECT_EQ(run[0].size(), 2) << run[0].join(" | ").toStdString();
    EXPECT_EQ(Privileges("JOHN"), QStringList({"EMPLOYEE S 0", "T I 0"}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(PermissionsFrameLive, AttachingChecksItsParts)
{
    // A real widget that lacks the permissions interface, so it passes the null check and fails on
    // the next one.
    struct TPlainOwner : QWidget {};
    TPlainOwner plain;
    QWidget page;
    struct Case {
        QWidget* owner;
        QWidget* page;
        const char* message;
    };
    // Each case breaks one thing. The last uses the valid host, so the missing page is the sole
    // reason to refuse.
    for (const Case& c : {Case{nullptr, &page, "Wrong parameters: owner is not assigned"},
                          Case{&plain, &page, "Wrong parameters: IEditorPermissionsInterface required"},
                          Case{&host, nullptr, "Wrong parameters: parent is not assigned"}}) {
        SCOPED_TRACE(c.message);
        // Owned by its owner when there is one.
        auto* made = CreateForm<TPermitionsFrame>(c.owner);
        try {
            AttachPermissionsFrame(made, c.page, nullptr);
            // A non-fatal failure, so the loop still reaches the cleanup below.
            ADD_FAILURE() << "no exception";
        } catch (const std::exception& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromLatin1(c.message));
        }
        if (!c.owner)
            delete made;
    }
    // The attached frame's commands reach the owner's menu, with its separators.
    QStringList texts;
    for (QAction* action : host.Menu.actions())
        if (!action->isSeparator())
            texts << action->text();
    // Counted after the refused attach that had this same host as owner, so 10 also means that
    // attempt added no commands. It is an assert because first and last need a non-empty list.
    ASSERT_EQ(texts.size(), 10);
    EXPECT_EQ(texts.first(), QString("Grant"));
    EXPECT_EQ(texts.last(), QString("Add Grantee Object"));
}

