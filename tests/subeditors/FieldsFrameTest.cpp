// The columns tab over an offline table in the stand-in table editor: key state priority,
// the default and "empty till compiling" cells, Duplicate's name questions, the actions of a
// non-table owner, the menu's last group and the clipboard text.
#include "subeditors/FieldsFm.h"

#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBTables.h"
#include "subeditors/SubEditorDialogs.h"
#include "tests/subeditors/helpers/TableTabHost.h"
#include "widgets/core/Actions.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;
using harlock::test::TTableTabHost;

namespace {

// The table has four stored VARCHAR(10) columns, filled under mstRefreshing so that they don't
// count as new or changed. A1 stands beside A on purpose: it takes the first name that Duplicate
// would otherwise propose for A.
class FieldsFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.reset(CreateMetaObject<TIFDatabase>(nullptr));
        db->SetOffline(true);
        db->SetServerIdentity(skFirebird, 3.0);
        table = db->GetTables()->Add();
        table->SetStateFlag(mstRefreshing, true);
        table->SetName("T");
        int position = 0;
        for (const char* name : {"A", "A1", "B", "C"}) {
            TIFField* field = table->GetFields()->Add();
            field->SetStandaloneDatabase(db.get());
            field->SetStandaloneOwnerName("T");
            field->SetStateFlag(mstRefreshing, true);
            field->SetName(name);
            field->FieldType()->SetDataType(ibftVarchar);
            field->FieldType()->SetSize(10);
            field->SetPos(position++);
            field->SetStateFlag(mstRefreshing, false);
        }
        table->SetStateFlag(mstRefreshing, false);
        table->SetRefreshed(true);
        db->ClearModifications(false);
    }
    // The host, with the frame in it, goes while the database still exists. The dialog handlers
    // are reset because the one for InputText captures locals of its test by reference, and these
    // are already gone by now.
    void TearDown() override
    {
        host.reset();
        SubEditorDialogs() = {};
    }
    // Each call builds a new host and drops the one before it, so a frame pointer from an earlier
    // call must not be kept. Constraints and columns have to be set up before the call if the grid
    // is to show them at once.
    TFieldsFrame* Open(int kind = 1)
    {
        host = std::make_unique<TTableTabHost>(kind);
        frame = host->Open<TFieldsFrame>(db.get(), "T");
        return frame;
    }
    TIFKey* Key(TIFConstraintType type, const char* name, const QStringList& columns)
    {
        // The cast is unchecked, so the type must be one whose constraint is a TIFKey. The tests
        // pass primary, unique and foreign keys.
        auto* key = static_cast<TIFKey*>(table->GetConstraints()->AddConstraint(type));
        key->SetStateFlag(mstRefreshing, true);
        key->SetName(name);
        key->SetKeyFields(columns);
        key->SetStateFlag(mstRefreshing, false);
        return key;
    }
    QStringList Rows() const
    {
        QStringList rows;
        for (int i = 0; i < frame->tlObjects->Count(); ++i)
            rows << frame->tlObjects->Items(i)->Texts(0);
        return rows;
    }
    // The row is found by its name, because its position depends on the columns a test adds. A
    // missing row gives a text that no cell holds, so it can't be mistaken for an empty cell,
    // which is a valid expectation for the domain of B.
    QString Cell(const QString& row, TcxTreeListColumn* column) const
    {
        for (int i = 0; i < frame->tlObjects->Count(); ++i)
            if (frame->tlObjects->Items(i)->Texts(0) == row)
                return frame->tlObjects->Items(i)->Texts(column->ItemIndex());
        return QStringLiteral("<no row>");
    }

    std::unique_ptr<TIFDatabase> db;
    TIFTable* table = nullptr;
    std::unique_ptr<TTableTabHost> host;
    TFieldsFrame* frame = nullptr;
};

} // namespace

TEST_F(FieldsFrame, ForeignKeyWinsOverPrimaryWhateverTheOrderAndPrimaryOverUnique)
{
    struct Case {
        QList<TIFConstraintType> order;
        int a; // state image of column A
    };
    // Each pair of types appears in both orders where a foreign or unique key meets a primary one,
    // so a result that depended on the first or last key found would fail. With no key at all the
    // image is StateNone.
    const Case cases[] = {
        {{ibctPrimary, ibctForeign}, TFieldsFrame::StateForeign},
        {{ibctForeign, ibctPrimary}, TFieldsFrame::StateForeign},
        {{ibctUnique, ibctPrimary}, TFieldsFrame::StatePrimary},
        {{ibctPrimary, ibctUnique}, TFieldsFrame::StatePrimary},
        {{ibctUnique}, TFieldsFrame::StateUnique},
        {{}, TFieldsFrame::StateNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.a));
        // Keys left from the case before would outrank or hide the ones under test, so each case
        // starts from an empty collection.
        table->GetConstraints()->Clear();
        int n = 0;
        for (TIFConstraintType type : c.order)
            Key(type, QByteArray("K") + QByteArray::number(++n), {"A"});
        EXPECT_EQ(TFieldsFrame::KeyStateImage(table, "A"), c.a);
        EXPECT_EQ(TFieldsFrame::KeyStateImage(table, "B"), TFieldsFrame::StateNone);
    }
    // The grid shows it.
    table->GetConstraints()->Clear();
    // A is in both keys and shows the primary one; B is in the unique key alone. The rows keep the
    // column order A, A1, B, C, so index 2 is B and index 3 is C, which has no key.
    Key(ibctUnique, "UQ", {"B", "A"});
    Key(ibctPrimary, "PK", {"A"});
    Open();
    EXPECT_EQ(frame->tlObjects->Items(0)->StateIndex(), TFieldsFrame::StatePrimary);
    EXPECT_EQ(frame->tlObjects->Items(2)->StateIndex(), TFieldsFrame::StateUnique);
    EXPECT_EQ(frame->tlObjects->Items(3)->StateIndex(), TFieldsFrame::StateNone);
    EXPECT_EQ(frame->tlObjects->Items(0)->ImageIndex(), 4);
}

TEST_F(FieldsFrame, DefaultsAndNewComputedColumnsAsTheCellsShowThem)
{
    struct Case {
        const char* column;
        TIFFieldType type;
        const char* source; // stored DEFAULT clause text
        const char* cell;
    };
    // The cell drops a leading DEFAULT and shows text as an SQL literal: abc gets quotes, 'abc' is
    // not quoted twice, and the apostrophe in it's is doubled. CURRENT_USER is a context variable
    // and stays bare.
    const Case cases[] = {
        {"A", ibftVarchar, "abc", "'abc'"},
        {"A1", ibftVarchar, "DEFAULT 'abc'", "'abc'"},
        {"B", ibftVarchar, "it's", "'it''s'"},
        {"C", ibftVarchar, "CURRENT_USER", "CURRENT_USER"},
    };
    for (const Case& c : cases) {
        TIFField* field = table->FindField(c.column);
        field->SetStateFlag(mstRefreshing, true);
        field->SetDefaultSource(QString::fromLatin1(c.source));
        field->SetStateFlag(mstRefreshing, false);
    }
    // N is created with NewField and its type is set outside mstRefreshing, so it remains a new
    // column. For an integer the default 0 is shown without quotes.
    TIFField* number = table->NewField("N");
    number->FieldType()->SetDataType(ibftInteger);
    number->SetStateFlag(mstRefreshing, true);
    number->SetDefaultSource("DEFAULT 0");
    number->SetStateFlag(mstRefreshing, false);
    // The type of a computed column follows from its expression and is known once the server has
    // compiled it. Until then both the type and the domain cell hold the placeholder, while N,
    // whose type was chosen, lacks just the domain.
    TIFField* computed = table->NewField("CALC");
    computed->SetComputedBy("(A || B)");
    Open();
    for (const Case& c : cases)
        EXPECT_EQ(Cell(c.column, frame->tlObjectsDefault), QString::fromLatin1(c.cell)) << c.column;
    EXPECT_EQ(Cell("N", frame->tlObjectsDefault), "0");
    EXPECT_EQ(Cell("CALC", frame->tlObjectsType), "empty till compiling");
    EXPECT_EQ(Cell("CALC", frame->tlObjectsDomain), "empty till compiling");
    EXPECT_EQ(Cell("CALC", frame->tlObjectsComputed), "(A || B)");
    // A new column of a plain type shows its type; its missing domain is still to come.
    EXPECT_EQ(Cell("N", frame->tlObjectsType), "INTEGER");
    EXPECT_EQ(Cell("N", frame->tlObjectsDomain), "empty till compiling");
    EXPECT_EQ(Cell("B", frame->tlObjectsType), "VARCHAR(10)");
    EXPECT_EQ(Cell("B", frame->tlObjectsDomain), "");
}

TEST_F(FieldsFrame, DuplicateProposesAUniqueNameAndAsksAgainOnAClash)
{
    Open();
    frame->SelectItemByName("A");
    QStringList proposals;
    QStringList answers = {"b", "C_COPY"};
    // The text comes in holding the proposal and goes out holding the answer, so it is recorded
    // before it is overwritten. When the prepared answers run out the handler returns false, which
    // is a cancel.
    SubEditorDialogs().InputText = [&](const QString& caption, const QString& prompt, QString& text) {
        EXPECT_EQ(caption, "New Field...");
        EXPECT_EQ(prompt, "Name");
        proposals << text;
        if (answers.isEmpty())
            return false;
        text = answers.takeFirst();
        return true;
    };
    frame->UpdateActions();
    ASSERT_TRUE(frame->aDuplicate->isEnabled());
    frame->aDuplicate->Execute();
    // A1 is taken, so A2; the entered b (capitalized) clashes and comes back as B1.
    EXPECT_EQ(proposals, QStringList({"A2", "B1"}));
    EXPECT_EQ(Rows(), QStringList({"A", "A1", "B", "C", "C_COPY"}));
    TIFField* copy = table->FindField("C_COPY");
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsNew());
    EXPECT_EQ(copy->FieldType()->GetTypeName(), "VARCHAR(10)");
    // Two questions were asked but one column was added, so the host hears of one change. The
    // focus then moves to the copy.
    EXPECT_EQ(host->Changes, 1);
    EXPECT_EQ(frame->GetFocusedName(), "C_COPY");

    // Cancel, at the first or at a later question, changes nothing.
    for (int cancelAt : {0, 1}) {
        proposals.clear();
        answers = cancelAt == 0 ? QStringList() : QStringList({"A"});
        frame->SelectItemByName("B");
        frame->aDuplicate->Execute();
        EXPECT_EQ(proposals.size(), cancelAt + 1);
        EXPECT_EQ(table->GetFields()->Count(), 5);
        EXPECT_EQ(host->Changes, 1);
    }
}

TEST_F(FieldsFrame, ActionsFollowTheOwnerKindAndTheMenuEndsWithCopyAndExport)
{
    struct Case {
        int kind;
        bool editing;
    };
    // Kind 1 is a table and kind 30 is not. Without a table the editing actions disappear, and so
    // does the separator of their group, which leaves one separator instead of two.
    for (const Case& c : {Case{1, true}, Case{30, false}}) {
        SCOPED_TRACE(c.kind);
        Open(c.kind);
        for (TAction* action : {frame->aNew, frame->aEdit, frame->aDrop, frame->aDuplicate, frame->aReorder})
            EXPECT_EQ(action->isVisible(), c.editing) << action->objectName().toStdString();
        for (TAction* action : {frame->aRename, frame->aExportMetadata, frame->aCopyToClpb})
            EXPECT_TRUE(action->isVisible()) << action->objectName().toStdString();
        QStringList menu;
        for (QAction* item : frame->PopupMenu()->actions())
            menu << (item->isSeparator() ? QStringLiteral("-") : item->objectName());
        const QStringList tail = {"-", "aCopyToClpb", "aExportMetadata"};
        EXPECT_EQ(menu.mid(menu.size() - 3), tail) << menu.join(' ').toStdString();
        EXPECT_EQ(menu.count("-"), c.editing ? 2 : 1) << menu.join(' ').toStdString();
    }
    EXPECT_EQ(frame->aDuplicate->Caption(), "Duplicate Field");
    EXPECT_EQ(frame->aReorder->Caption(), "Re&order Fields");
}

TEST_F(FieldsFrame, TheClipboardGetsEveryNameWithCrLf)
{
    Open();
    frame->aCopyToClpb->Execute();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasText());
    EXPECT_EQ(data->text(), "A\r\nA1\r\nB\r\nC\r\n");
    // An empty grid, an empty clipboard text.
    table->GetFields()->Clear();
    frame->RefreshWith(false);
    frame->aCopyToClpb->Execute();
    EXPECT_EQ(QApplication::clipboard()->text(), "");
}
