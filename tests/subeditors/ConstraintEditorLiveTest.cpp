// The constraint editor against a live server: apply-now constraints are read back from the
// system tables; in tab mode only the table's model changes.
#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBTables.h"
#include "metamodel/servers/NodeKinds.h"
#include "shell/controls/cxTreeListComboBox.h"
#include "shell/controls/dnDualList.h"
#include "shell/dialogs/FieldsAddFm.h"
#include "sqleditor/EditFm.h"
#include "subeditors/CheckFm.h"
#include "subeditors/ConstrF.h"
#include "subeditors/ForeignFm.h"
#include "subeditors/PrimaryFm.h"
#include "tests/subeditors/helpers/LiveSubEditorFixture.h"
#include "widgets/editors/Editors.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QLabel>
#include <QLineEdit>

using namespace harlock;
using namespace harlock::test;

namespace {

// The form may refuse: after this call it can still be visible, and tests that expect a refusal
// look at isVisible() and then call Cancel.
void Ok(TfmConstraint* form)
{
    form->done(QDialog::Accepted);
}

// Also ends a dialog whose Ok was refused. Without it the modal call in the test would keep
// waiting.
void Cancel(TfmConstraint* form)
{
    form->done(QDialog::Rejected);
}

// The cast gives null when the form holds another kind of frame, so this suits primary and unique
// keys only. The foreign key and check tests cast KindFrame() to their own frame type.
TKeyEditFrame* KeyFrame(TfmConstraint* form)
{
    return qobject_cast<TKeyEditFrame*>(form->KindFrame());
}

// Columns go in one by one in the order given, which is the key order compared on the server
// later. A failed ASSERT returns from this helper only: the remaining columns are skipped, but the
// calling handler goes on.
void Include(TExtraDualList* list, const QStringList& columns)
{
    for (const QString& column : columns)
        ASSERT_TRUE(list->IncludeItem(column)) << column.toStdString();
}

// Keeps the order of the list, so comparing the result checks the column order as well as the
// names.
QStringList Included(TExtraDualList* list)
{
    QStringList names;
    for (int i = 0; i < list->SelectedList()->Count(); ++i)
        names << list->SelectedList()->Items(i)->Texts(0);
    return names;
}

// Picks the first top-level node whose first column equals the name exactly. ADD_FAILURE does not
// stop the test, so a missing table is reported and the frame keeps its earlier selection.
void ChooseTable(TForeignFrame* frame, const QString& name)
{
    TcxTreeList* tree = frame->tlcTables->Tree();
    for (int i = 0; i < tree->Count(); ++i)
        if (tree->Items(i)->Texts(0) == name) {
            frame->tlcTables->SelectNode(tree->Items(i));
            return;
        }
    ADD_FAILURE() << "no table " << name.toStdString();
}

class ConstraintEditorLive : public TLiveSubEditorTest {
protected:
    void SetUp() override
    {
        HARLOCK_REQUIRE_FB_SERVER();
        // Each table has a part to play. The key of REGIONS is unnamed and has two columns, so the
        // server names it. NOTES has no constraints and can lend one a name that ORDERS would
        // want. ORDERS also starts without constraints, and CODE is its only NOT NULL column, so
        // keys over its other columns meet nullable fields.
        Open(QStringLiteral("constreditor"), "ConstraintEditor",
             {"CREATE TABLE CUSTOMERS (ID INTEGER NOT NULL, CODE VARCHAR(10), "
              "CONSTRAINT PK_CUSTOMERS PRIMARY KEY (ID))",
              "CREATE TABLE REGIONS (RID INTEGER NOT NULL, ZONE INTEGER NOT NULL, NAME "
              "VARCHAR(20), PRIMARY KEY (RID, ZONE))",
              "CREATE TABLE NOTES (TXT VARCHAR(20))",
              "CREATE TABLE ORDERS (ID INTEGER, CUST INTEGER, RID INTEGER, ZONE INTEGER, "
              "AMOUNT NUMERIC(10,2) DEFAULT 0, CODE VARCHAR(10) NOT NULL, "
              "NOTE VARCHAR(20) DEFAULT 'abc')"});
        // Questions are recorded instead of shown. The reply is read when the question comes, so a
        // test has to set answer before it opens the dialog.
        SubEditorDialogs().YesNo = [this](const QString& text) {
            questions << text;
            return answer;
        };
    }
    // Type, index and the key columns of a constraint.
    QStringList Constraint(const QString& name)
    {
        // An unknown name gives an empty list, which the tests use to prove that nothing was
        // created. Otherwise the list is table, type, index and then the columns by position:
        // PK_ORDERS over ID and CODE gives five entries. The index found by the first query drives
        // the second, so this is meant for constraints that have one.
        const QList<QStringList> head = Rows(
            QStringLiteral("select rdb$relation_name, rdb$constraint_type, rdb$index_name from "
                           "rdb$relation_constraints where rdb$constraint_name = '%1'")
                .arg(name));
        if (head.isEmpty())
            return {};
        QStringList result = head[0];
        for (const QStringList& row :
             Rows(QStringLiteral("select rdb$field_name from rdb$index_segments where "
                                 "rdb$index_name = '%1' order by rdb$field_position")
                      .arg(head[0][2])))
            result << row[0];
        return result;
    }
    // Descending (1) of a constraint's index.
    QString IndexType(const QString& index)
    {
        // A null type counts as 0, ascending. An empty string means that there is no such index,
        // so it can't be mistaken for either direction.
        const QList<QStringList> rows =
            Rows(QStringLiteral("select coalesce(rdb$index_type, 0) from rdb$indices where "
                                "rdb$index_name = '%1'")
                     .arg(index));
        return rows.isEmpty() ? QString() : rows[0][0];
    }
    QString NullFlag(const QString& table, const QString& column)
    {
        // A nullable column may have null here instead of 0, and both come back as "0". An empty
        // string means that the column itself was not found.
        const QList<QStringList> rows =
            Rows(QStringLiteral("select coalesce(rdb$null_flag, 0) from rdb$relation_fields "
                                "where rdb$relation_name = '%1' and rdb$field_name = '%2'")
                     .arg(table, column));
        return rows.isEmpty() ? QString() : rows[0][0];
    }

    QStringList questions;
    bool answer = true;
};

} // namespace

TEST_F(ConstraintEditorLive, KeysReachTheServerAsAsked)
{
    // A primary key over nullable columns: Yes sets NOT NULL together with the key.
    QString proposed;
    // Starts at the opposite of what is expected, so the check after the call also fails if the
    // handler never ran.
    bool orderShown = false;
    // The handler has to be in place before NewConstraint, because that call returns only once the
    // dialog has ended. Values needed later are copied into locals, and the form is not touched
    // after the call.
    WhenModalShown<TfmConstraint>([&](TfmConstraint* form) {
        proposed = form->edName->text();
        // isVisibleTo tells whether the combo would show along with the form, so the result does
        // not hang on the form's own visibility.
        orderShown = form->cbOrder->isVisibleTo(form);
        EXPECT_EQ(form->tsObject->Caption(), QString("Primary Key"));
        EXPECT_TRUE(form->tsDescription->TabVisible());
        Include(KeyFrame(form)->frmFields->dlFieldsList, {"ID", "CODE"});
        Ok(form);
    });
    EXPECT_TRUE(NewConstraint("ORDERS", db.get(), ogPrimaryKeys, true));
    EXPECT_EQ(proposed, QString("PK_ORDERS"));
    EXPECT_TRUE(orderShown);
    // This has to be fatal, since questions[0] is read next. CODE is part of the key too but
    // already NOT NULL, so the text names ID alone.
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0], QString("Column(s) ID  not defined as NOT NULL and cannot be used in "
                                    "Primary Key constraint definition.\r\nApply NOT NULL flag "
                                    "automatically?"));
    EXPECT_EQ(Constraint("PK_ORDERS"),
              QStringList({"ORDERS", "PRIMARY KEY", "PK_ORDERS", "ID", "CODE"}));
    EXPECT_EQ(NullFlag("ORDERS", "ID"), QString("1"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

    // A descending unique constraint; the name is proposed from the template.
    questions.clear();
    WhenModalShown<TfmConstraint>([&](TfmConstraint* form) {
        proposed = form->edName->text();
        EXPECT_EQ(form->tsObject->Caption(), QString("Unique"));
        // Entry 1 is descending; the index type read back below must therefore be "1".
        form->cbOrder->setCurrentIndex(1);
        // NOTE is nullable, yet a unique key raises no question about NOT NULL, unlike the primary
        // key above.
        Include(KeyFrame(form)->frmFields->dlFieldsList, {"NOTE"});
        Ok(form);
    });
    EXPECT_TRUE(NewConstraint("ORDERS", db.get(), ogUniqueKeys, true));
    EXPECT_EQ(proposed, QString("UQ_ORDERS"));
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(Constraint("UQ_ORDERS"), QStringList({"ORDERS", "UNIQUE", "UQ_ORDERS", "NOTE"}));
    EXPECT_EQ(IndexType("UQ_ORDERS"), QString("1"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(ConstraintEditorLive, NoToNotNullKeepsTheColumnAndShowsTheServersError)
{
    answer = false;
    bool stayed = false;
    WhenModalShown<TfmConstraint>([&](TfmConstraint* form) {
        Include(KeyFrame(form)->frmFields->dlFieldsList, {"CUST"});
        Ok(form);
        // Has to be read between Ok and Cancel, while the handler still runs; after Cancel it
        // would say nothing about the refusal.
        stayed = form->isVisible();
        Cancel(form);
    });
    EXPECT_FALSE(NewConstraint("ORDERS", db.get(), ogPrimaryKeys, true));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(questions.size(), 1);
    ASSERT_EQ(errors.size(), 1);
    // The server is the one to object, and its message names the column. The flag still at "0" and
    // the missing constraint show that nothing was left half done.
    EXPECT_TRUE(errors[0].contains("CUST")) << errors[0].toStdString();
    EXPECT_EQ(NullFlag("ORDERS", "CUST"), QString("0"));
    EXPECT_TRUE(Constraint("PK_ORDERS").isEmpty());
}

TEST_F(ConstraintEditorLive, ProposalsAreUniqueAcrossTheDatabase)
{
    ASSERT_TRUE(admin.attach(FbTestEnv::get().remote(path)));
    // The name is taken on another table and by another type of constraint. A proposal checked
    // against ORDERS or its primary keys alone would still be PK_ORDERS; the expected one is
    // PK_ORDERS1.
    ASSERT_TRUE(admin.exec("ALTER TABLE NOTES ADD CONSTRAINT PK_ORDERS UNIQUE (TXT)"));
    admin.detach();
    QString proposed;
    WhenModalShown<TfmConstraint>([&](TfmConstraint* form) {
        proposed = form->edName->text();
        Cancel(form);
    });
    EXPECT_FALSE(NewConstraint("ORDERS", db.get(), ogPrimaryKeys, true));
    EXPECT_EQ(proposed, QString("PK_ORDERS1"));
    // Nothing for another kind or without a database.
    EXPECT_FALSE(NewConstraint("ORDERS", db.get(), ogIndices, true));
    EXPECT_FALSE(NewConstraint("ORDERS", nullptr, ogPrimaryKeys, true));
}

TEST_F(ConstraintEditorLive, ServerNamedKeysKeepTheirNameAndOrder)
{
    // The number after INTEG_ is the server's choice, so the name is looked up and not written
    // into the test.
    const QList<QStringList> rows =
        Rows("select rdb$constraint_name from rdb$relation_constraints where "
             "rdb$relation_name = 'REGIONS' and rdb$constraint_type = 'PRIMARY KEY'");
    ASSERT_EQ(rows.size(), 1);
    const QString integ = rows[0][0];
    ASSERT_TRUE(integ.startsWith("INTEG_"));
    bool nameEnabled = true, orderEnabled = true;
    QStringList shown;
    WhenModalShown<TfmConstraint>([&](TfmConstraint* form) {
        nameEnabled = form->edName->isEnabled();
        orderEnabled = form->cbOrder->isEnabled();
        shown = KeyFrame(form)->GetSelectedFields();
        Cancel(form);
    });
    EXPECT_FALSE(EditConstraint(integ, "REGIONS", db.get(), true, ogPrimaryKeys));
    EXPECT_FALSE(nameEnabled);
    EXPECT_FALSE(orderEnabled);
    EXPECT_EQ(shown, QStringList({"RID", "ZONE"}));
    // A constraint that is not there opens nothing.
    EXPECT_FALSE(EditConstraint("NO_SUCH", "REGIONS", db.get(), true, ogPrimaryKeys));

    // Saved in tab mode, the key keeps its index name; only its columns change.
    std::unique_ptr<TIFProject> project(CreateMetaObject<TIFProject>(nullptr));
    // The mask takes one bit per object kind, here only the one for tables, and is set before
    // Assign reads the database.
    project->FullKinds = 1u << ifobTable;
    project->Assign(db.get());
    auto* key = qobject_cast<TIFKey*>(
        project->FindTable("REGIONS", false)->GetConstraints()->FindByName(integ.toUtf8(), ibctPrimary));
    ASSERT_NE(key, nullptr);
    // Taken before the edit for comparison afterwards. The key pointer is used again too, so the
    // edit must change this same object and not put a new one in its place.
    const QByteArray index = key->IndexName();
    WhenModalShown<TfmConstraint>([&](TfmConstraint* form) {
        ASSERT_TRUE(KeyFrame(form)->frmFields->dlFieldsList->ExcludeItem("ZONE"));
        Ok(form);
    });
    // The project is passed in place of db, with false for apply-now. With ZONE excluded only RID
    // remains in the model, and the empty run list shows that no statement went out.
    EXPECT_TRUE(EditConstraint(integ, "REGIONS", project.get(), false, ogPrimaryKeys));
    EXPECT_EQ(key->IndexName(), index);
    EXPECT_EQ(key->KeyFields(), QStringList({"RID"}));
    EXPECT_TRUE(run.isEmpty());
}

TEST_F(ConstraintEditorLive, TabModeChangesOnlyTheModel)
{
    std::unique_ptr<TIFProject> project(CreateMetaObject<TIFProject>(nullptr));
    project->FullKinds = 1u << ifobTable;
    project->Assign(db.get());
    ASSERT_NE(project->FindTable("ORDERS", false), nullptr);
    WhenModalShown<TfmConstraint>([&](TfmConstraint* form) {
        form->edName->setText("UQ_TAB");
        Include(KeyFrame(form)->frmFields->dlFieldsList, {"CODE"});
        Ok(form);
    });
    EXPECT_TRUE(NewConstraint("ORDERS", project.get(), ogUniqueKeys, false));
    EXPECT_TRUE(run.isEmpty());
    TIFConstraint* made =
        project->FindTable("ORDERS", false)->GetConstraints()->FindByName("UQ_TAB", ibctUnique);
    ASSERT_NE(made, nullptr);
    // The constraint is in the model and marked new, while the query on the next line goes to the
    // server and finds nothing.
    EXPECT_TRUE(made->IsNew());
    EXPECT_TRUE(Constraint("UQ_TAB").isEmpty());

    // The owner's compile runs it.
    project->ApplyCompileSequence();
    // One statement exactly: the edit made in tab mode is held until this compile and then run
    // once.
    ASSERT_EQ(run.size(), 1);
    EXPECT_EQ(Constraint("UQ_TAB"), QStringList({"ORDERS", "UNIQUE", "UQ_TAB", "CODE"}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(ConstraintEditorLive, ForeignKeysTakeTheReferencedKeyAndRules)
{
    QStringList first, second;
    // Starts at -1, so the expected 0, the sum of both combo indexes on their first entry, has to
    // come from the handler.
    int rulesAtStart = -1;
    bool noTableAtStart = false;
    WhenModalShown<TfmConstraint>([&](TfmConstraint* form) {
        auto* frame = qobject_cast<TForeignFrame*>(form->KindFrame());
        ASSERT_NE(frame, nullptr);
        noTableAtStart = frame->GetRefTableName().isEmpty() &&
                         Included(frame->frmForeignFields->dlFieldsList).isEmpty();
        rulesAtStart = frame->cbDelete->currentIndex() + frame->cbUpdate->currentIndex();
        ChooseTable(frame, "CUSTOMERS");
        first = Included(frame->frmForeignFields->dlFieldsList);
        // Another table: what was included goes, that table's key comes.
        ChooseTable(frame, "REGIONS");
        second = Included(frame->frmForeignFields->dlFieldsList);
        // Foreign key columns pair by position with the referenced ones, so the order RID, ZONE
        // has to match the list on the other side.
        Include(frame->frmFields->dlFieldsList, {"RID", "ZONE"});
        frame->cbDelete->setCurrentText("CASCADE");
        frame->cbUpdate->setCurrentText("SET NULL");
        Ok(form);
    });
    EXPECT_TRUE(NewConstraint("ORDERS", db.get(), ogForeignKeys, true));
    EXPECT_TRUE(noTableAtStart);
    EXPECT_EQ(rulesAtStart, 0);
    EXPECT_EQ(first, QStringList({"ID"}));
    EXPECT_EQ(second, QStringList({"RID", "ZONE"}));
    EXPECT_EQ(Constraint("FK_ORDERS"),
              QStringList({"ORDERS", "FOREIGN KEY", "FK_ORDERS", "RID", "ZONE"}));
    // The key of REGIONS has a server-given name, so the expected value is queried too. value(0)
    // yields an empty entry where indexing an empty result would fail. The update rule is selected
    // before the delete rule, hence SET NULL first.
    EXPECT_EQ(Rows("select rdb$const_name_uq, rdb$update_rule, rdb$delete_rule from "
                   "rdb$ref_constraints where rdb$constraint_name = 'FK_ORDERS'"),
              QList<QStringList>({{Constraint("FK_ORDERS").isEmpty() ? QString() : Rows(
                                       "select rdb$constraint_name from rdb$relation_constraints "
                                       "where rdb$relation_name = 'REGIONS' and "
                                       "rdb$constraint_type = 'PRIMARY KEY'")
                                       .value(0)
                                       .value(0),
                                   "SET NULL", "CASCADE"}}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

    // Editing shows the stored rules and the referenced table.
    QString table, del, upd;
    QStringList refs;
    WhenModalShown<TfmConstraint>([&](TfmConstraint* form) {
        auto* frame = qobject_cast<TForeignFrame*>(form->KindFrame());
        ASSERT_NE(frame, nullptr);
        table = frame->GetRefTableName();
        refs = Included(frame->frmForeignFields->dlFieldsList);
        del = frame->cbDelete->currentText();
        upd = frame->cbUpdate->currentText();
        Cancel(form);
    });
    // The table argument is empty here; the name carries it in the form "FK_ORDERS on ORDERS", and
    // the right constraint must still open.
    EXPECT_FALSE(EditConstraint("FK_ORDERS on ORDERS", {}, db.get(), true, ogForeignKeys));
    EXPECT_EQ(table, QString("REGIONS"));
    EXPECT_EQ(refs, QStringList({"RID", "ZONE"}));
    EXPECT_EQ(del, QString("CASCADE"));
    EXPECT_EQ(upd, QString("SET NULL"));
}

TEST_F(ConstraintEditorLive, ChecksAndTheirCondition)
{
    bool descriptionShown = true, orderShown = true;
    WhenModalShown<TfmConstraint>([&](TfmConstraint* form) {
        descriptionShown = form->tsDescription->TabVisible();
        orderShown = form->cbOrder->isVisibleTo(form);
        auto* frame = qobject_cast<TCheckFrame*>(form->KindFrame());
        ASSERT_NE(frame, nullptr);
        // The blanks and line breaks around the condition must not reach the server: the stored
        // source holds the trimmed text on a line of its own within CHECK ( ).
        frame->frmSource->SetText("\r\n  AMOUNT >= 0  \r\n");
        Ok(form);
    });
    EXPECT_TRUE(NewConstraint("ORDERS", db.get(), ogChecks, true));
    EXPECT_FALSE(descriptionShown);
    EXPECT_FALSE(orderShown);
    // Firebird keeps a check as triggers, one before insert and one before update. Type 1 is
    // before insert, so a single row is expected.
    EXPECT_EQ(Rows("select t.rdb$trigger_source from rdb$check_constraints c join rdb$triggers "
                   "t on t.rdb$trigger_name = c.rdb$trigger_name where c.rdb$constraint_name = "
                   "'CHK_ORDERS' and t.rdb$trigger_type = 1"),
              QList<QStringList>({{"CHECK (\r\nAMOUNT >= 0\r\n)"}}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(ConstraintEditorLive, MissingColumnsOrConditionNameTheEntry)
{
    // Pairs a constraint kind with the entry that its error message must name when nothing has
    // been filled in.
    struct Case {
        int kind;
        const char* field;
    };
    for (const Case& c : {Case{ogPrimaryKeys, "Fields"}, Case{ogUniqueKeys, "Fields"},
                          Case{ogForeignKeys, "Fields"}, Case{ogChecks, "Condition"}}) {
        SCOPED_TRACE(c.field);
        // Cleared on each pass, so the single error expected below belongs to this kind.
        errors.clear();
        bool stayed = false;
        WhenModalShown<TfmConstraint>([&](TfmConstraint* form) {
            Ok(form);
            stayed = form->isVisible();
            Cancel(form);
        });
        EXPECT_FALSE(NewConstraint("ORDERS", db.get(), c.kind, true));
        EXPECT_TRUE(stayed);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_EQ(errors[0], QString("There is an error in entry field '%1'.").arg(c.field));
    }
    // Stands after the loop and so covers all four kinds: a refused form must not have run any
    // statement.
    EXPECT_TRUE(run.isEmpty());
}
