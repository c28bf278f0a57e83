// The index editor over an offline table: its pages, the preview, the name rules and the
// closing questions, without a server.
#include "ibmodel/IBFields.h"
#include "ibmodel/IBIndices.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBTables.h"
#include "settings/IBOptions.h"
#include "shell/controls/dnDualList.h"
#include "shell/dialogs/FieldsAddFm.h"
#include "sqleditor/BaseDDLFm.h"
#include "sqleditor/EditFm.h"
#include "subeditors/IndexF.h"
#include "subeditors/PrimaryFm.h"
#include "subeditors/SubEditorDialogs.h"
#include "tests/support/Eventually.h"
#include "widgets/editors/Editors.h"
#include "widgets/pages/PageControl.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

namespace {

// Gives each test a fresh offline database holding table T with integer columns A, B and C and one
// index, IX_A on A. The helpers then drive a real TfmIndex: Form makes one tied to T by name,
// Choose picks columns and Preview reads the generated SQL. The error hooks are replaced, so a
// failure lands in the errors list instead of a message box.
class IndexEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.reset(CreateMetaObject<TIFDatabase>(nullptr));
        db->SetAlias("Offline");
        db->SetOffline(true);
        // The identity is set by hand because no connection supplies one. The editor's layout
        // depends on it: with 3.0 the index type group is shown, with 1.5 it is hidden.
        db->SetServerIdentity(skFirebird, 3.0);
        table = db->GetTables()->Add();
        table->SetStateFlag(mstRefreshing, true);
        table->SetName("T");
        table->SetStateFlag(mstRefreshing, false);
        int position = 0;
        for (const char* name : {"A", "B", "C"}) {
            TIFField* field = table->GetFields()->Add();
            field->SetStandaloneDatabase(db.get());
            field->SetStandaloneOwnerName("T");
            field->SetStateFlag(mstRefreshing, true);
            field->SetName(name);
            field->FieldType()->SetDataType(ibftInteger);
            field->SetPos(position++);
            field->SetStateFlag(mstRefreshing, false);
        }
        TIFIndex* index = table->GetIndices()->Add();
        index->SetStandaloneDatabase(db.get());
        index->SetStandaloneOwnerName("T");
        index->SetStateFlag(mstRefreshing, true);
        index->SetName("IX_A");
        index->SetFieldList({"A"});
        index->SetStateFlag(mstRefreshing, false);
        // Building the table must not count as an edit, or the later check that the preview leaves
        // the database unmodified would fail from the start.
        db->ClearModifications(false);
        SubEditorDialogs().Error = [this](const QString& text) { errors << text; };
        SubEditorDialogs().DatabaseError = [this](const std::exception& e, const QString&) {
            errors << QString::fromUtf8(e.what());
        };
    }
    // The hooks capture this fixture, so they are replaced by an empty set before it is destroyed.
    void TearDown() override { SubEditorDialogs() = {}; }
    std::unique_ptr<TfmIndex> Form()
    {
        std::unique_ptr<TfmIndex> form(CreateForm<TfmIndex>());
        form->OwnerName = QStringLiteral("T");
        return form;
    }
    // Columns are included in the order given, and that order reaches the SQL: {"B", "A"} becomes
    // T(B,A). A failed ASSERT leaves this helper but not the test that called it.
    void Choose(TfmIndex* form, const QStringList& columns)
    {
        for (const QString& column : columns)
            ASSERT_TRUE(form->KeyFrame()->frmFields->dlFieldsList->IncludeItem(column));
    }
    QString Preview(TfmIndex* form)
    {
        form->SelectPage(form->tsDDL);
        // The page refreshes when its delay ends.
        EXPECT_TRUE(test::Eventually([form] { return !form->RefreshTimer()->isActive(); }, 60000));
        // The text is read after the wait, since the page fills with a delay. If no frame was
        // made, the placeholder makes the caller's comparison fail instead of following a null
        // pointer.
        return form->DDLFrame() ? form->DDLFrame()->GetText() : QStringLiteral("<no frame>");
    }

    std::unique_ptr<TIFDatabase> db;
    TIFTable* table = nullptr;
    QStringList errors;
};

} // namespace

TEST_F(IndexEditor, PreviewShowsTheStatementsOnAScratchCopy)
{
    auto form = Form();
    form->PrepareNewObject("IDX_T", db.get());
    // Being inactive is what adds the second statement: the preview holds CREATE INDEX first and
    // then ALTER INDEX IDX_T INACTIVE.
    form->chActive->setChecked(false);
    Choose(form.get(), {"B", "A"});
    EXPECT_EQ(Preview(form.get()).toStdString(),
              "CREATE INDEX IDX_T ON T(B,A);\r\nALTER INDEX IDX_T INACTIVE;");
    // The one index is still IX_A, so previewing IDX_T has not added it to the table's own
    // collection.
    EXPECT_EQ(table->GetIndices()->Count(), 1);
    EXPECT_FALSE(db->IsModified());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(IndexEditor, AnExistingIndexLoadsIntoThePages)
{
    // A second index that differs from IX_A in all that the pages show: an expression instead of
    // columns, descending, and inactive.
    TIFIndex* expression = table->NewIndex("IX_UP");
    expression->SetExpressionValue("UPPER(C)");
    expression->SetDesc(true);
    expression->SetInactive(true);
    table->ClearModifications(false);
    struct Case {
        const char* name;
        bool expression;
        QStringList columns;
        int order;
        bool active;
    };
    // For IX_UP the expression page replaces the column page, no column is selected, the order box
    // stands on item 1 for descending and the active box is cleared. IX_A gives the opposite on
    // every point.
    for (const Case& c : {Case{"IX_A", false, {"A"}, 0, true}, Case{"IX_UP", true, {}, 1, false}}) {
        SCOPED_TRACE(c.name);
        auto form = Form();
        form->PrepareEditObject(c.name, db.get());
        EXPECT_EQ(form->edName->text(), QString(c.name));
        EXPECT_EQ(form->tsExpression->TabVisible(), c.expression);
        EXPECT_EQ(form->tsFields->TabVisible(), !c.expression);
        EXPECT_FALSE(form->rgIndexType->isEnabled());
        EXPECT_EQ(form->KeyFrame()->GetSelectedFields(), c.columns);
        EXPECT_EQ(form->cbOrder->currentIndex(), c.order);
        EXPECT_EQ(form->chActive->isChecked(), c.active);
        // Loading fills the same controls that a user edits, so both flags are checked before
        // anything is touched.
        EXPECT_FALSE(form->IsModified());
        EXPECT_FALSE(form->HasChanges());
        // Without a change the preview shows the stored definition.
        EXPECT_TRUE(Preview(form.get()).startsWith("CREATE ")) << c.name;
    }
}

TEST_F(IndexEditor, NamesCapitalizeWhileTypingAndTheTypeGroupFollowsTheServer)
{
    db->SetCapitalizeNames(true);
    auto form = Form();
    form->PrepareNewObject("IDX_T", db.get());
    form->edName->clear();
    // Key events are sent rather than setting the text, because the capitalizing under test
    // happens on input. The proposed name was cleared first, so only the typed letters remain.
    QTest::keyClicks(form->edName, "ix_mixed");
    EXPECT_EQ(form->edName->text(), QString("IX_MIXED"));
    // The form is never shown here, so isVisible would be false for its children; isVisibleTo
    // tells whether the group would appear along with the form.
    EXPECT_TRUE(form->rgIndexType->isVisibleTo(form.get()));
    EXPECT_EQ(form->GetStorageSection(0), QString("ModalIndices"));

    // Before Firebird 2 only column indices: the group is hidden, the order moves up.
    db->SetServerIdentity(skFirebird, 1.5);
    // The first form stays alive with its 3.0 layout, so both placements can be compared below.
    auto old = Form();
    old->PrepareNewObject("IDX_T", db.get());
    EXPECT_FALSE(old->rgIndexType->isVisibleTo(old.get()));
    EXPECT_EQ(old->paOrder->y(), old->rgIndexType->y());
    EXPECT_GT(form->paOrder->y(), form->rgIndexType->geometry().bottom());
}

TEST_F(IndexEditor, CancelAsksOnlyAfterAChangeWhileTheSettingIsOn)
{
    CreateAppSettings();
    // The destructor frees the settings on every way out, including the return of a failed ASSERT.
    // It is declared ahead of the form, so the form is destroyed first.
    struct TFree {
        ~TFree() { FreeAppSettings(); }
    } free;
    QStringList asked;
    int answer = QMessageBox::Cancel;
    // Both locals are captured by reference, so a later change of answer alters the next reply
    // without setting the hook again.
    SubEditorDialogs().YesNoCancelWithCheck = [&](const QString& text, const QString&, bool&) {
        asked << text;
        return answer;
    };
    auto form = Form();
    form->PrepareEditObject("IX_A", db.get());
    form->show();
    form->done(QDialog::Rejected);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(form->isVisible());

    form = Form();
    form->PrepareEditObject("IX_A", db.get());
    form->show();
    form->chUnique->setChecked(true);
    form->done(QDialog::Rejected);
    // Exactly one question: the first, unchanged form added nothing to the list.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].toStdString(), "Index [IX_A] - [Offline] has been changed. Save changes?");
    // Cancel keeps the dialog and the edit; No closes without applying.
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->chUnique->isChecked());
    answer = QMessageBox::No;
    form->done(QDialog::Rejected);
    EXPECT_FALSE(form->isVisible());
    // The box was checked in the form, yet the stored index is not unique, so the edit was dropped
    // on closing.
    EXPECT_FALSE(table->GetIndices()->FindByName("IX_A")->IsUnique());

    // The setting off: no question.
    GetAppSettings()->GetConfirmations()->SaveObject = false;
    asked.clear();
    form = Form();
    form->PrepareEditObject("IX_A", db.get());
    form->show();
    form->chUnique->setChecked(true);
    form->done(QDialog::Rejected);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(form->isVisible());
}

TEST_F(IndexEditor, TabModeOkChangesTheModelOnly)
{
    auto form = Form();
    form->PrepareEditObject("IX_A", db.get());
    form->show();
    form->chUnique->setChecked(true);
    // A is already selected from the loaded index, so including C appends it and the list becomes
    // A, C.
    Choose(form.get(), {"C"});
    form->done(QDialog::Accepted);
    EXPECT_FALSE(form->isVisible());
    TIFIndex* index = table->GetIndices()->FindByName("IX_A");
    EXPECT_TRUE(index->IsUnique());
    EXPECT_EQ(index->FieldList(), QStringList({"A", "C"}));
    // Both edits end in one pair of statements: the index is dropped and then created again under
    // the same name, now unique and on two columns.
    EXPECT_EQ(index->GetAlterSQL().toStdString(),
              "DROP INDEX IX_A;\r\nCREATE UNIQUE INDEX IX_A ON T(A,C);");
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}
