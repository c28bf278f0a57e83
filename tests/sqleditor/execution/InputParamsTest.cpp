/*
 * Drives the dialog that asks for statement parameters and checks the values it leaves in the
 * parameter collection. A global hook receives the dialog; the tests use it to queue their work
 * with a zero timer, which then runs inside the modal loop, fills the editors and closes the
 * dialog. The fixture sends the registry file, where the history of entered values is kept, to a
 * temporary directory, so that one test does not find another's entries. One test goes on to a
 * real server and needs it to be present; the others work with a fake server kind.
 */
#include "sqleditor/execution/IBInputParamsF.h"

#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBPsqlBuilders.h"
#include "ibmodel/IBPsqlObjects.h"
#include "sqleditor/execution/DateTimeEditFm.h"
#include "tests/platform/fib/FibTestDb.h"
#include "tests/support/FakeServerKind.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace harlock {
namespace {

// FKind is declared before FParams, so the fake server kind is still installed while the
// parameters are destroyed.
class InputParamsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FSavedRegistry = qgetenv("HARLOCK_REGISTRY_FILE");
        // Has to be set before a dialog runs, because accepting one with a statement stores its
        // values in this registry.
        qputenv("HARLOCK_REGISTRY_FILE", FDir.filePath("registry.sqlite").toLocal8Bit());
        FParams.reset(TIFParameters::Create<TIFInputParameter>(nullptr));
    }
    void TearDown() override
    {
        // The hook is global and may hold references to a test's locals, so it is cleared before
        // the next test runs.
        InputParamsDialogHook = nullptr;
        qputenv("HARLOCK_REGISTRY_FILE", FSavedRegistry);
    }
    // Without a value the parameter gets an invalid QVariant, which the dialog treats as having
    // none.
    TIFParameter* Add(const char* name, TIFFieldType type, const QVariant& value = {})
    {
        TIFParameter* p = FParams->Add();
        p->SetName(name);
        p->GetDataType()->SetDataType(type);
        p->SetValue(value);
        return p;
    }
    // Runs the dialog; `drive` works the shown dialog, then OK is pressed.
    bool Run(const QString& sql, std::function<void(TfmIBInputParams*)> drive, bool ok = true)
    {
        InputParamsDialogHook = [drive, ok](TfmIBInputParams* dialog) {
            // The zero timer fires only once the dialog's own event loop runs, so the lambda meets
            // a visible dialog. With the dialog as context it is dropped if the dialog is
            // destroyed first.
            QTimer::singleShot(0, dialog, [dialog, drive, ok] {
                if (drive)
                    drive(dialog);
                if (ok)
                    dialog->accept();
                else
                    dialog->reject();
            });
        };
        return EditInputParams(FParams.get(), true, sql, QStringLiteral("Employee"));
    }

    QTemporaryDir FDir;
    QByteArray FSavedRegistry;
    test::TFakeServerKindScope FKind;
    std::unique_ptr<TIFParameters> FParams;
};

// With nothing to ask, the call counts as confirmed, so a caller can go straight on to execute the
// statement.
TEST_F(InputParamsTest, EmptyCollectionReturnsAtOnce)
{
    bool shown = false;
    InputParamsDialogHook = [&](TfmIBInputParams*) { shown = true; };
    EXPECT_TRUE(EditInputParams(FParams.get(), true, QStringLiteral("select 1"), QStringLiteral("x")));
    EXPECT_FALSE(shown);
}

// Looks at the editor and Null box of each type first, then at the values written back. An ASSERT
// in the lambda leaves only the lambda; Run still presses OK afterwards.
TEST_F(InputParamsTest, EditorsByTypeAndTheirStartingState)
{
    Add("I", ibftInteger);
    // The largest 64-bit integer, passed as text: a double cannot hold it exactly, so a detour
    // through one would show in the last digits.
    Add("B", ibftInt64, QStringLiteral("9223372036854775807"));
    Add("D", ibftDate);
    Add("S", ibftVarchar, QString());
    Add("F", ibftBoolean);
    ASSERT_TRUE(Run(QString(), [](TfmIBInputParams* d) {
        TIBInputParamsFrame* f = d->Frame();
        EXPECT_NE(qobject_cast<QLineEdit*>(f->Editor(0)), nullptr);
        EXPECT_EQ(static_cast<QLineEdit*>(f->Editor(1))->text(), QStringLiteral("9223372036854775807"));
        EXPECT_FALSE(f->NullBox(1)->isChecked());
        auto* date = qobject_cast<TDateTimeFrame*>(f->Editor(2));
        ASSERT_NE(date, nullptr);
        EXPECT_EQ(date->DateEdit()->date(), QDate::currentDate()); // no value: today
        EXPECT_FALSE(date->TimeEdit()->isVisible());
        EXPECT_TRUE(f->NullBox(3)->isChecked()); // an empty text starts as NULL
        EXPECT_FALSE(f->Editor(3)->isEnabled());
        EXPECT_NE(qobject_cast<QCheckBox*>(f->Editor(4)), nullptr);
        EXPECT_TRUE(d->HistoryList()->isHidden()); // no statement: no history
        // Typing into an editor clears its Null box; ticking Null disables it again.
        f->NullBox(0)->setChecked(false);
        QTest::keyClicks(f->Editor(0), QStringLiteral(""));
        f->NullBox(2)->setChecked(false);
        f->NullBox(4)->setChecked(false);
    }));
    // Number 0 with its Null box cleared and nothing typed is stored as 0, not as NULL.
    EXPECT_EQ(FParams->GetItem(0)->GetValue(), QVariant(0.0)); // empty numeric gives 0
    EXPECT_EQ(FParams->GetItem(1)->GetValue().toString(), QStringLiteral("9223372036854775807"));
    // The casts cut off the time of day, so only the day is compared.
    EXPECT_EQ(int(FParams->GetItem(2)->GetValue().toDouble()),
              int(DateTimeFromQt(QDate::currentDate(), QTime())));
    EXPECT_TRUE(FParams->GetItem(3)->GetValue().isNull());
    // An unticked check box means false once its Null box is cleared; NULL is a state of its own.
    EXPECT_EQ(FParams->GetItem(4)->GetValue(), QVariant(false));
}

// Keys only: Space clears a row's Null box and Tab goes on to that row's editor, so what is
// typed next is the row's value (the Null box stands left of the editor).
TEST_F(InputParamsTest, TabFromAClearedNullBoxReachesItsOwnEditor)
{
    Add("ID", ibftInteger);
    Add("NAME", ibftVarchar, QString());
    Add("DAY", ibftDate);
    Add("LAST", ibftVarchar, QString());
    QStringList landed;
    ASSERT_TRUE(Run(QString(), [&](TfmIBInputParams* d) {
        // Qt gives keyboard focus only inside the active window; without this focusWidget() could
        // be null.
        QApplication::setActiveWindow(d);
        TIBInputParamsFrame* f = d->Frame();
        ASSERT_TRUE(QTest::qWaitFor([&] { return f->NullBox(3)->isVisible(); }, 10000));
        for (int i = 0; i < 4; ++i) {
            f->NullBox(i)->setFocus();
            QTest::keyClick(f->NullBox(i), Qt::Key_Space);
            EXPECT_FALSE(f->NullBox(i)->isChecked());
            // Sent to whatever has the focus now, as a real key press would be, and not to the
            // Null box by assumption.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            // The date editor is made of several widgets and the focus lands on one inside it, so
            // a child of the row's editor counts as well. Anything else is recorded by name to
            // make a failure readable.
            landed << (focus && (focus == f->Editor(i) || f->Editor(i)->isAncestorOf(focus))
                           ? QStringLiteral("own editor")
                       : focus ? focus->objectName()
                               : QStringLiteral("nothing"));
        }
        // Second pass: the boxes are already cleared, so Tab alone leads to the editor and the
        // typed text becomes the value.
        f->NullBox(0)->setFocus();
        QTest::keyClick(f->NullBox(0), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("42"));
        f->NullBox(1)->setFocus();
        QTest::keyClick(f->NullBox(1), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Name 1"));
    }));
    EXPECT_EQ(landed, QStringList(4, QStringLiteral("own editor")));
    EXPECT_EQ(FParams->GetItem(0)->GetValue().toInt(), 42);
    EXPECT_EQ(FParams->GetItem(1)->GetValue().toString(), QStringLiteral("Name 1"));
}

// The trigger actions offered: one radio item per event of the set in ascending order, the
// panel only from two items, the preselected item (or the first); OK leaves only the chosen
// action in the set, Cancel leaves the set alone.
TEST_F(InputParamsTest, TriggerActionsOfferedAndChosen)
{
    Add("I", ibftInteger, 1);
    const uint64_t three = TriggerEventBit(teDelete) | TriggerEventBit(teInsert) | TriggerEventBit(teUpdate);
    struct Case {
        uint64_t actions;
        int preselected;
        int choose; // event to click, -1: keep the selection
        bool ok;
        bool panelShown;
        QStringList captions;
        int selectedAtStart;
        uint64_t result;
    };
    // In the third case 1 preselects UPDATE and OK reduces the set to it. In the fourth 7 fits no
    // item, so INSERT is selected at first, and the click leaves only DELETE. In the last the same
    // click is cancelled and all three bits remain.
    const Case cases[] = {
        {0, -1, -1, true, false, {}, -1, 0},
        {TriggerEventBit(teUpdate), -1, -1, true, false, {"UPDATE"}, teUpdate, TriggerEventBit(teUpdate)},
        {three, 1, -1, true, true, {"INSERT", "UPDATE", "DELETE"}, teUpdate, TriggerEventBit(teUpdate)},
        {three, 7, teDelete, true, true, {"INSERT", "UPDATE", "DELETE"}, teInsert, TriggerEventBit(teDelete)},
        {three, -1, teDelete, false, true, {"INSERT", "UPDATE", "DELETE"}, teInsert, three},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.actions << " preselected " << c.preselected);
        bool panelShown = false;
        QStringList captions;
        // Differs from -1, which ChosenAction returns when there is no action, so a hook that did
        // not run is noticed.
        int selected = -2;
        InputParamsDialogHook = [&](TfmIBInputParams* d) {
            QTimer::singleShot(0, d, [&, d] {
                panelShown = d->ActionPanel()->isVisible();
                for (QAbstractButton* b : d->ActionButtons()->buttons())
                    captions << b->text();
                // Read before the click below, since it is the starting selection that is
                // compared.
                selected = d->ChosenAction();
                if (c.choose >= 0)
                    d->ActionButtons()->button(c.choose)->click();
                if (c.ok)
                    d->accept();
                else
                    d->reject();
            });
        };
        // A copy, because the call writes the chosen action back into it and the cases are const.
        uint64_t actions = c.actions;
        EXPECT_EQ(EditInputParams(FParams.get(), actions, true, QString(), c.preselected,
                                  QStringLiteral("Employee")),
                  c.ok);
        EXPECT_EQ(panelShown, c.panelShown);
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(selected, c.selectedAtStart);
        EXPECT_EQ(actions, c.result);
    }
}

// The editor is changed before Cancel, so the old value proves that editors are written back only
// on OK. The history is looked up under the same database name and statement key that an accepted
// run would use.
TEST_F(InputParamsTest, CancelLeavesValuesAndSavesNoHistory)
{
    Add("A", ibftVarchar, QStringLiteral("before"));
    const QString sql = QStringLiteral("select :A from rdb$database");
    EXPECT_FALSE(Run(sql, [](TfmIBInputParams* d) {
        static_cast<QLineEdit*>(d->Frame()->Editor(0))->setText(QStringLiteral("after"));
    }, false));
    EXPECT_EQ(FParams->GetItem(0)->GetValue().toString(), QStringLiteral("before"));
    TParamsHistory history;
    LoadParamsHistory(QStringLiteral("Employee"), StatementHistoryKey(sql), QStringLiteral("SqlHistory"), &history);
    EXPECT_EQ(history.Count(), 0);
}

TEST_F(InputParamsTest, HistoryIsOfferedAndApplied)
{
    Add("A", ibftVarchar);
    Add("N", ibftNumeric);
    const QString sql = QStringLiteral("select :A, :N from rdb$database");
    ASSERT_TRUE(Run(sql, [](TfmIBInputParams* d) {
        TIBInputParamsFrame* f = d->Frame();
        f->NullBox(0)->setChecked(false);
        static_cast<QLineEdit*>(f->Editor(0))->setText(QStringLiteral("first"));
        f->NullBox(1)->setChecked(false);
        static_cast<QLineEdit*>(f->Editor(1))->setText(QStringLiteral("12345678901234.5678"));
    }));
    // The second time the earlier values are a row of the history list.
    FParams->GetItem(0)->SetValue(QVariant());
    FParams->GetItem(1)->SetValue(QVariant::fromValue(nullptr));
    ASSERT_TRUE(Run(sql, [](TfmIBInputParams* d) {
        QTreeWidget* list = d->HistoryList();
        ASSERT_FALSE(list->isHidden());
        ASSERT_EQ(list->topLevelItemCount(), 1);
        // Column 0 is not a parameter; the parameters follow from column 1 on, in their own order,
        // which puts N in column 2.
        EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("A"));
        // Eighteen digits are more than a double can keep, so the history has to store the number
        // as it was typed.
        EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("12345678901234.5678"));
        list->setCurrentItem(list->topLevelItem(0));
        // Copies the current row into the editors and clears the Null box of each value present;
        // the row has to be made current first.
        d->UseHistoryRow();
        EXPECT_FALSE(d->Frame()->NullBox(1)->isChecked());
        EXPECT_TRUE(d->Frame()->Editor(1)->isEnabled());
    }));
    EXPECT_EQ(FParams->GetItem(0)->GetValue().toString(), QStringLiteral("first"));
    EXPECT_EQ(FParams->GetItem(1)->GetValue().toString(), QStringLiteral("12345678901234.5678"));
    TParamsHistory history;
    LoadParamsHistory(QStringLiteral("Employee"), StatementHistoryKey(sql), QStringLiteral("SqlHistory"), &history);
    EXPECT_EQ(history.Count(), 1); // the same values again only renew the date

    // Clearing empties the list and the stored history; the entry stays.
    ASSERT_FALSE(Run(sql, [](TfmIBInputParams* d) {
        d->ClearHistory(false);
        EXPECT_EQ(d->HistoryList()->topLevelItemCount(), 0);
    }, false));
    TStorableParamsHistory stored;
    ASSERT_TRUE(stored.Load());
    // Searches the whole store, because an entry that exists but is empty has to be told apart
    // from a missing one.
    TObjectParams* entry = stored.GetObjectParamsList()->Find(
        "Employee", StatementHistoryKey(sql).toLatin1(), "SqlHistory");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetParamsHistory()->Count(), 0);
}

// Follows the values all the way: prepare, ask, bind, execute, read back. It does not use the
// fixture, so it redirects and restores the registry itself.
TEST(InputParamsLiveTest, ExactValuesArriveAndANameUsedTwiceIsAskedOnce)
{
    HARLOCK_REQUIRE_FB_SERVER();
    QTemporaryDir dir;
    const QByteArray savedRegistry = qgetenv("HARLOCK_REGISTRY_FILE");
    qputenv("HARLOCK_REGISTRY_FILE", dir.filePath("registry.sqlite").toLocal8Bit());
    test::TFakeServerKindScope kind;
    test::FibTestDb db(QStringLiteral("inparams"));
    TFIBQuery query;
    query.SetDatabase(db.db.get());
    query.SetTransaction(db.tr.get());
    db.tr->StartTransaction();
    // A occurs three times but has to give one parameter. The WHERE clause returns a row only if
    // each of its places received a value, and the same one. The casts give the server a type for
    // each parameter.
    query.SetSQLText(QStringLiteral(
        "select cast(:A as bigint), cast(:N as numeric(18,4)), cast(:Z as integer) from rdb$database "
        "where :A = cast(:A as bigint)"));
    query.Prepare();
    std::unique_ptr<TIFParameters> params(TIFParameters::Create<TIFInputParameter>(nullptr));
    FillStatementParams(query, params.get());
    ASSERT_EQ(params->Count(), 3);
    EXPECT_EQ(params->GetItem(0)->GetName(), QByteArray("A"));
    EXPECT_EQ(params->GetItem(1)->GetDataType()->DataType(), ibftNumeric);

    int rows = 0;
    InputParamsDialogHook = [&rows](TfmIBInputParams* d) {
        QTimer::singleShot(0, d, [d, &rows] {
            rows = d->Frame()->RowCount();
            TIBInputParamsFrame* f = d->Frame();
            f->NullBox(0)->setChecked(false);
            static_cast<QLineEdit*>(f->Editor(0))->setText(QStringLiteral("9223372036854775807"));
            f->NullBox(1)->setChecked(false);
            static_cast<QLineEdit*>(f->Editor(1))->setText(QStringLiteral("12345678901234.5678"));
            d->accept(); // Z stays NULL
        });
    };
    ASSERT_TRUE(EditInputParams(params.get(), true, query.SQLText(), QStringLiteral("TestDB")));
    // The hook refers to the local rows, and no fixture clears it here.
    InputParamsDialogHook = nullptr;
    EXPECT_EQ(rows, 3);
    BindStatementParams(params.get(), query);
    query.ExecQuery();
    // Compared as text, because reading the value as a floating-point number would hide a loss in
    // the last digits.
    EXPECT_EQ(query.Fields(0).AsString(), QStringLiteral("9223372036854775807"));
    EXPECT_EQ(query.Fields(1).AsString(), QStringLiteral("12345678901234.5678"));
    EXPECT_TRUE(query.Fields(2).IsNull());
    query.Close();
    db.tr->Rollback();
    qputenv("HARLOCK_REGISTRY_FILE", savedRegistry);
}

} // namespace
} // namespace harlock

namespace harlock {
namespace {

TEST_F(InputParamsTest, HistoryListShowsDatesAsTheEditorDoes)
{
    // Dates are stored as day numbers: 46017 is 26 December 2025, and the half added to the next
    // value is 12:00.
    Add("D", ibftDate, 46017.0);
    Add("TS", ibftTimeStamp, 46017.5);
    const QString sql = QStringLiteral("select :D, :TS from rdb$database");
    // Runs without touching the editors; OK alone puts the given values into the history.
    ASSERT_TRUE(Run(sql, {}));
    ASSERT_TRUE(Run(sql, [](TfmIBInputParams* d) {
        QTreeWidget* list = d->HistoryList();
        ASSERT_EQ(list->topLevelItemCount(), 1);
        const QDate day(2025, 12, 26);
        // The expected texts are built with the current locale's short format, so the test does
        // not depend on the machine's language.
        EXPECT_EQ(list->topLevelItem(0)->text(1), QLocale().toString(day, QLocale::ShortFormat));
        EXPECT_EQ(list->topLevelItem(0)->text(2),
                  QLocale().toString(QDateTime(day, QTime(12, 0)), QLocale::ShortFormat));
        // The row still gives the editor its value.
        list->setCurrentItem(list->topLevelItem(0));
        d->UseHistoryRow();
    }));
    // The list shows formatted text, but applying the row has to give back the same day number.
    EXPECT_DOUBLE_EQ(FParams->GetItem(0)->GetValue().toDouble(), 46017.0);
}

} // namespace
} // namespace harlock
