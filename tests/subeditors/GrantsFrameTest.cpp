// The privilege grid against a scripted owner: what it shows, what it hands over, how it
// filters, sorts and keeps its layout.
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBObjectCodes.h"
#include "shell/TolvBaseF.h"
#include "subeditors/GrantsFm.h"
#include "widgets/core/Actions.h"
#include "widgets/core/FormStorage.h"
#include "widgets/core/Splitter.h"
#include "widgets/treelist/TreeList.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>

using namespace harlock;

namespace {

// Record tells two states apart: without a value the object has no privileges at all, while a
// record of zeros is a present record with nothing granted. Hiding empty rows depends on this
// difference. Flags holds the column-level marks.
struct FakeObject {
    QString Name;
    int Kind = 2;
    bool Owned = false;
    bool GrantOption = true;
    std::optional<TIBPrivilegeRecord> Record;
    int Flags = 0;
    QStringList Columns;
};

// One call of OnSetPrivilege, kept in the order of arrival. An empty Column means that the change
// concerns the object itself.
struct SetCall {
    QString Name;
    int State = 0, Privilege = 0, Kind = 0;
    QString Column;
};

struct SetRowCall {
    QString Name;
    TIBPrivilegeRecord Record{};
    int Kind = 0;
    QString Column;
};

// The owner: objects with their privileges; records every change it is handed.
struct FakeOwner {
    std::vector<FakeObject> Objects;
    bool Editable = true;
    std::vector<SetCall> Singles;
    std::vector<SetRowCall> Rows;
    int Changed = 0;
    // The owner runs an event loop while it takes a change (as the compile dialog does).
    int WaitInsideMs = 0;

    // The pointer leads into the vector and is valid until Objects is replaced or grows. An
    // unknown name gives null, which the handlers below check.
    FakeObject* Find(const QString& name)
    {
        for (FakeObject& o : Objects)
            if (o.Name == name)
                return &o;
        return nullptr;
    }

    // The handlers capture this owner by pointer, so it must stay in place as long as the frame
    // lives. Changes are recorded but not written back to Objects: reading the privileges again
    // brings back the scripted record, not what the grid handed over.
    void Attach(TGrantsFrame* frame)
    {
        frame->OnFill = [this](TGrantsFrame* f) {
            for (const FakeObject& o : Objects)
                f->AddObject(o.Name, {}, o.Kind);
        };
        frame->OnQuery = [this](TGrantsFrame*, const QString& name, int question, int) {
            // Question 0 concerns the grid as a whole and ignores the name. Question 1 asks for
            // ownership and the others for the right to give grant option; for an unknown object
            // the answer is no.
            if (question == 0)
                return Editable;
            const FakeObject* o = Find(name);
            return o && (question == 1 ? o->Owned : o->GrantOption);
        };
        // An unknown name leaves the flags and the record as the grid passed them in. The column
        // name is ignored, so a column gets the same record as its table.
        frame->OnGetPrivileges = [this](TGrantsFrame*, const QString& name, int& flags,
                                        std::optional<TIBPrivilegeRecord>& record, int, const QString&) {
            if (const FakeObject* o = Find(name)) {
                flags = o->Flags;
                record = o->Record;
            }
        };
        frame->OnGetColumns = [this](TGrantsFrame*, const QString& name, QStringList& columns, int) {
            if (const FakeObject* o = Find(name))
                columns = o->Columns;
        };
        frame->OnSetPrivilege = [this](TGrantsFrame*, const QString& name, int state, int privilege, int kind,
                                       const QString& column) {
            Singles.push_back({name, state, privilege, kind, column});
            if (WaitInsideMs)
                QTest::qWait(WaitInsideMs);
        };
        frame->OnSetPrivileges = [this](TGrantsFrame*, const QString& name, const TIBPrivilegeRecord& record,
                                        int kind, const QString& column) {
            Rows.push_back({name, record, kind, column});
        };
        frame->OnChanged = [this](TcxTreeList*) { ++Changed; };
    }
};

struct GrantsGrid : ::testing::Test {
    std::unique_ptr<TIFDatabase> db{CreateMetaObject<TIFDatabase>(nullptr)};
    FakeOwner owner;
    TGrantsFrame* frame = nullptr;

    void SetUp() override
    {
        frame = CreateForm<TGrantsFrame>(nullptr);
        frame->resize(700, 400);
        frame->SetDatabase(db.get());
        owner.Attach(frame);
    }
    // The frame has no parent to delete it. It is deleted here, while the owner and the database
    // it refers to still exist, as the fixture's members are destroyed later.
    void TearDown() override { delete frame; }

    // Refresh fills the main grid, and the timer's handler, called by hand, brings the column grid
    // up to date at once. Focus does the same after moving the current cell.
    void Fill()
    {
        frame->Refresh();
        frame->ColTimerTimer();
    }
    TcxTreeListNode* Row(const QString& name) const
    {
        return frame->tlGrants->FindNodeByText(name, 0);
    }
    void Focus(const QString& name, TcxTreeListColumn* column)
    {
        frame->tlGrants->setCurrentItem(Row(name), column->ItemIndex());
        frame->ColTimerTimer();
    }
    // As the user does: the states are computed, then the action runs when enabled.
    void Run(TAction* action)
    {
        frame->ActionTimerTimer();
        action->Execute();
    }
    // A cell holds a picture number, not a state: 221 for none, 286 for granted, 346 for grant
    // option. An emptied cell gives 0, which differs from 221. The row must exist, since the
    // result of the search is used directly.
    int Cell(const QString& name, TcxTreeListColumn* column) const
    {
        return Row(name)->Values(column->ItemIndex()).toInt();
    }
    std::vector<TcxTreeListColumn*> PrivilegeColumns() const
    {
        return {frame->tlcGrantsSelect,  frame->tlcGrantsInsert,     frame->tlcGrantsUpdate, frame->tlcGrantsDelete,
                frame->tlcGrantsExecute, frame->tlcGrantsReferences, frame->tlcGrantsUsage};
    }
    QStringList Names() const
    {
        QStringList names;
        for (int i = 0; i < frame->tlGrants->Count(); ++i)
            names << frame->tlGrants->Items(i)->Texts(0);
        return names;
    }
};

// The index is the privilege number and the value its state; privileges not listed stay 0. So {{1,
// 2}} is Select with grant option and nothing else.
TIBPrivilegeRecord Record(std::initializer_list<std::pair<int, int>> states)
{
    TIBPrivilegeRecord record{};
    for (auto [privilege, state] : states)
        record[size_t(privilege)] = uint8_t(state);
    return record;
}

} // namespace

TEST(GrantsFrameCodes, ImagesKindsAndGrantees)
{
    for (auto [state, image] : {std::pair{0, 221}, {1, 286}, {2, 346}, {7, 221}}) {
        EXPECT_EQ(TGrantsFrame::PrivilegeToImage(state), image);
        // The unknown state 7 gets the same picture as 0, so it can't be turned back into 7 and
        // the way back is skipped. An unknown picture, such as 592, reads as state 0.
        if (state != 7) {
            EXPECT_EQ(TGrantsFrame::ImageToPrivilege(image), state);
        }
    }
    EXPECT_EQ(TGrantsFrame::ImageToPrivilege(592), 0);
    const std::map<int, int> grantTypes = {{2, 1}, {28, 1}, {4, 5}, {26, 2}, {27, 12}, {54, 3},
                                           {59, 7}, {64, 10}, {87, 9}, {396, 8}, {60, 0}};
    for (auto [kind, type] : grantTypes)
        EXPECT_EQ(TGrantsFrame::GetGrantObjectType(kind), type) << kind;
    // The same kind can have a code in one table and none in the other: 2 is type 1 as an object
    // but 0 as a grantee, while 60 is 0 as an object and 4 as a grantee.
    const std::map<int, int> granteeTypes = {{10, 1}, {194, 1}, {54, 2}, {26, 3}, {60, 4}, {108, 4}, {28, 5}, {2, 0}};
    for (auto [kind, type] : granteeTypes)
        EXPECT_EQ(TGrantsFrame::GetGranteeType(kind), type) << kind;
}

TEST_F(GrantsGrid, AnOwnedObjectShowsEveryCellWithGrantOption)
{
    // MINE has no record at all, so its full row can come from the answer to the ownership
    // question alone. OTHER isn't owned and shows just what its record holds, Select without grant
    // option.
    owner.Objects = {{"MINE", 2, true, true, std::nullopt, 0, {}}, {"OTHER", 2, false, true, Record({{1, 1}}), 0, {}}};
    Fill();
    for (TcxTreeListColumn* column : PrivilegeColumns()) {
        EXPECT_EQ(Cell("MINE", column), 346) << column->objectName().toStdString();
        EXPECT_EQ(Cell("OTHER", column), column == frame->tlcGrantsSelect ? 286 : 221);
    }
    // An owned table marks column-level Update and References as well.
    EXPECT_EQ(TGrantsFrame::RowMarker(Row("MINE")) & 3, 3);
    EXPECT_EQ(TGrantsFrame::RowMarker(Row("OTHER")), 0);
}

TEST_F(GrantsGrid, SpaceCyclesThroughTheStates)
{
    struct Case {
        bool grantOption;
        std::vector<int> images;
        std::vector<int> states;
    };
    // From an empty cell, Space goes to granted, then to grant option, then back to none. Where
    // grant option is refused that step is left out, so the third press grants again: 1, 0, 1.
    for (const Case& c : {Case{true, {286, 346, 221}, {1, 2, 0}}, Case{false, {286, 221, 286}, {1, 0, 1}}}) {
        SCOPED_TRACE(c.grantOption);
        owner.Objects = {{"T", 2, false, c.grantOption, Record({}), 0, {}}};
        owner.Singles.clear();
        Fill();
        Focus("T", frame->tlcGrantsInsert);
        std::vector<int> images, states;
        for (int i = 0; i < 3; ++i) {
            frame->tlGrantsKeyPress(frame->tlGrants, Qt::Key_Space);
            images.push_back(Cell("T", frame->tlcGrantsInsert));
        }
        for (const SetCall& call : owner.Singles) {
            states.push_back(call.State);
            EXPECT_EQ(call.Privilege, prvInsert);
            EXPECT_EQ(call.Name, QString("T"));
            EXPECT_TRUE(call.Column.isEmpty());
        }
        EXPECT_EQ(images, c.images);
        EXPECT_EQ(states, c.states);
        EXPECT_TRUE(owner.Rows.empty());
    }
    // Not editable: Space changes nothing.
    owner.Editable = false;
    owner.Singles.clear();
    frame->tlGrantsKeyPress(frame->tlGrants, Qt::Key_Space);
    EXPECT_TRUE(owner.Singles.empty());
}

TEST_F(GrantsGrid, DefaultApplicabilityByKind)
{
    owner.Objects = {{"T", 2, false, true, Record({}), 0, {}},  {"V", 28, false, true, Record({}), 0, {}},
                     {"P", 26, false, true, Record({}), 0, {}}, {"G", 59, false, true, Record({}), 0, {}},
                     {"E", 87, false, true, Record({}), 0, {}}, {"D", 64, false, true, Record({}), 0, {}}};
    Fill();
    const QString tableLike = "SIUDR";
    const std::map<QString, QString> allowed = {{"T", tableLike}, {"V", tableLike}, {"P", "X"},
                                                {"G", "G"},       {"E", "G"},       {"D", "G"}};
    const QString letters = "SIUDXRG"; // in the order of the privilege columns
    QImage canvas(80, 30, QImage::Format_RGB32);
    for (const auto& [name, expected] : allowed) {
        QString changed;
        // A privilege that does not apply is recognized by a cell that Space leaves unchanged. The
        // letters of the changed cells are collected in column order, so a table ends with SIUDR
        // and a procedure with X.
        for (int i = 0; i < 7; ++i) {
            TcxTreeListColumn* column = PrivilegeColumns()[size_t(i)];
            Focus(name, column);
            const int before = Cell(name, column);
            frame->tlGrantsKeyPress(frame->tlGrants, Qt::Key_Space);
            if (Cell(name, column) != before)
                changed += letters[i];
            // A cell that does not apply is drawn greyed, without its picture.
            canvas.fill(Qt::white);
            QPainter painter(&canvas);
            TcxTreeListCustomDrawInfo info;
            info.Node = Row(name);
            info.Column = column;
            info.Bounds = QRect(0, 0, 80, 30);
            frame->tlGrantsCustomDrawCell(frame->tlGrants, &painter, info);
            // The painter has to finish before the pixels of the image are read.
            painter.end();
            EXPECT_TRUE(info.Done);
            // A greyed cell has the same colour in its middle, where the picture would be, as near
            // its corner, and that colour isn't the white it was filled with. A picture or a white
            // background makes this false.
            const bool grey = canvas.pixelColor(40, 15) == canvas.pixelColor(2, 2) && canvas.pixelColor(2, 2) != Qt::white;
            EXPECT_EQ(grey, !expected.contains(letters[i])) << name.toStdString() << " " << i;
        }
        EXPECT_EQ(changed, expected) << name.toStdString();
    }
}

TEST_F(GrantsGrid, ColumnGridForTablesAndViewsOnly)
{
    owner.Objects = {{"T", 2, false, true, Record({}), cpfUpdate, {"A", "B"}},
                     {"V", 28, false, true, Record({}), 0, {"X"}},
                     {"P", 26, false, true, Record({}), 0, {"IGNORED"}}};
    Fill();
    struct Case {
        QString name;
        bool shown;
        int rows;
    };
    // P stands between the two others so that the pane must be hidden after T and brought back for
    // V. Visibility is asked relative to the frame, because the frame itself is never shown and
    // isVisible would be false throughout.
    for (const Case& c : {Case{"T", true, 2}, Case{"P", false, 0}, Case{"V", true, 1}}) {
        Focus(c.name, frame->tlcGrantsSelect);
        EXPECT_EQ(frame->paColPrivs->isVisibleTo(frame), c.shown) << c.name.toStdString();
        EXPECT_EQ(frame->Splitter->isVisibleTo(frame), c.shown);
        if (c.shown) {
            EXPECT_EQ(frame->tlColGrants->Count(), c.rows);
        }
    }
    // Column-level Update on T.A goes to the owner with the column name; the row's marker
    // is read again.
    Focus("T", frame->tlcGrantsSelect);
    EXPECT_EQ(TGrantsFrame::RowMarker(Row("T")) & TGrantsFrame::MarkColumnUpdate, TGrantsFrame::MarkColumnUpdate);
    // The owner's flags switch from Update to References before the change is made. The marker can
    // show References afterwards only if it was read again from the owner.
    owner.Find("T")->Flags = cpfReferences;
    frame->tlColGrants->setCurrentItem(frame->tlColGrants->Items(0), frame->tlcColGrantsUpdate->ItemIndex());
    frame->tlGrantsEnter(frame->tlColGrants);
    // A pending refill of the column grid waits until the change is handed over.
    frame->ColTimer->start();
    // The handler runs an event loop for 250 ms while the timer is pending. A refill in that time
    // would replace the rows under the key handler, so the first row must still be the same node
    // afterwards and carry the new picture.
    owner.WaitInsideMs = 250;
    TcxTreeListNode* columnRow = frame->tlColGrants->Items(0);
    frame->tlGrantsKeyPress(frame->tlColGrants, Qt::Key_Space);
    owner.WaitInsideMs = 0;
    EXPECT_EQ(frame->tlColGrants->Items(0), columnRow);
    EXPECT_EQ(columnRow->Values(frame->tlcColGrantsUpdate->ItemIndex()).toInt(), 286);
    ASSERT_EQ(owner.Singles.size(), 1u);
    EXPECT_EQ(owner.Singles[0].Name, QString("T"));
    EXPECT_EQ(owner.Singles[0].Column, QString("A"));
    EXPECT_EQ(owner.Singles[0].Privilege, prvUpdate);
    EXPECT_EQ(owner.Singles[0].State, 1);
    EXPECT_EQ(owner.Singles[0].Kind, 2);
    EXPECT_EQ(TGrantsFrame::RowMarker(Row("T")), TGrantsFrame::MarkColumnReferences);
    // The owner's own rule decides when it is set.
    frame->OnCanShowColumns = [](TGrantsFrame*, int kind, QString& caption) {
        caption = "Columns of the procedure";
        // Once this handler is set it replaces the built-in rule completely: the procedure now
        // gets the column pane, and the table, which had it before, doesn't.
        return kind == 26;
    };
    frame->tlGrantsEnter(frame->tlGrants);
    Focus("P", frame->tlcGrantsSelect);
    EXPECT_TRUE(frame->paColPrivs->isVisibleTo(frame));
    EXPECT_EQ(frame->paCapt->text(), QString("Columns of the procedure"));
    Focus("T", frame->tlcGrantsSelect);
    EXPECT_FALSE(frame->paColPrivs->isVisibleTo(frame));
}

TEST_F(GrantsGrid, GrantAllHandsOverOneCompleteRow)
{
    owner.Objects = {{"T", 2, false, true, Record({{1, 1}}), 0, {}}};
    Fill();
    Focus("T", frame->tlcGrantsSelect);
    // Select is already granted, yet the record handed over contains it too, since the call
    // carries the whole row and not the differences. Execute does not apply to a table and stays
    // 0.
    Run(frame->aGrantAll);
    EXPECT_TRUE(owner.Singles.empty());
    ASSERT_EQ(owner.Rows.size(), 1u);
    EXPECT_EQ(owner.Rows[0].Name, QString("T"));
    EXPECT_EQ(owner.Rows[0].Record, Record({{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}));
    EXPECT_EQ(owner.Changed, 1);
    for (TcxTreeListColumn* column : {frame->tlcGrantsInsert, frame->tlcGrantsUpdate, frame->tlcGrantsDelete,
                                      frame->tlcGrantsReferences})
        EXPECT_EQ(Cell("T", column), 286);
    EXPECT_EQ(Cell("T", frame->tlcGrantsExecute), 221);
    // With grant option: the record once more, every applicable state 2.
    Run(frame->aGrantAllWGO);
    ASSERT_EQ(owner.Rows.size(), 2u);
    EXPECT_EQ(owner.Rows[1].Record, Record({{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}));
    // Nothing left to change: nothing handed over.
    Run(frame->aGrantAllWGO);
    EXPECT_EQ(owner.Rows.size(), 2u);
}

TEST_F(GrantsGrid, AllOnAllCallsPerRowAndForProceduresPerColumn)
{
    owner.Objects = {{"T", 2, false, true, Record({}), 0, {}},
                     {"P", 26, false, true, Record({}), 0, {}},
                     {"G", 59, false, true, Record({}), 0, {}}};
    // Procedures here take Execute and Usage.
    frame->OnIsPrivilegeApplicable = [](TGrantsFrame*, int privilege, int type) {
        // Type 2 is the grant type of a procedure, kind 26. With two applicable columns instead of
        // one, it becomes visible that procedures are handed over column by column; the other
        // types keep the built-in rule.
        if (type == 2)
            return privilege == 6 || privilege == 10;
        return IsPrivilegeApplicable(privilege, type);
    };
    Fill();
    Focus("T", frame->tlcGrantsSelect);
    Run(frame->aGrantAllOnAll);
    std::map<QString, int> calls;
    for (const SetRowCall& call : owner.Rows)
        ++calls[call.Name];
    EXPECT_EQ(calls, (std::map<QString, int>{{"T", 1}, {"P", 2}, {"G", 1}}));
    EXPECT_TRUE(owner.Singles.empty());
    // Rows by name (G, P, T); the procedure's second record holds both privileges.
    ASSERT_EQ(owner.Rows.size(), 4u);
    EXPECT_EQ(owner.Rows[0].Record, Record({{10, 1}}));
    EXPECT_EQ(owner.Rows[1].Name, QString("P"));
    EXPECT_EQ(owner.Rows[2].Record, Record({{6, 1}, {10, 1}}));
    EXPECT_EQ(owner.Rows[3].Record, Record({{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}));
    owner.Rows.clear();
    Run(frame->aRevokeAllOnAll);
    calls.clear();
    for (const SetRowCall& call : owner.Rows) {
        ++calls[call.Name];
        // The records of P are left out here: its two columns are revoked one after the other, so
        // the record of the first call isn't empty yet. T and G are each handed over once, with
        // nothing left.
        if (call.Name != "P") {
            EXPECT_EQ(call.Record, TIBPrivilegeRecord{});
        }
    }
    EXPECT_EQ(calls, (std::map<QString, int>{{"T", 1}, {"P", 2}, {"G", 1}}));
}

TEST_F(GrantsGrid, GrantOnAllChangesTheFocusedColumnOfEveryApplicableRow)
{
    owner.Objects = {{"T1", 2, false, true, Record({}), 0, {}},
                     {"T2", 2, false, false, Record({}), 0, {}},
                     {"P", 26, false, true, Record({}), 0, {}}};
    Fill();
    Focus("T1", frame->tlcGrantsSelect);
    Run(frame->aGrantOnAllWGO);
    // T2 refuses grant option, P has no Select.
    ASSERT_EQ(owner.Singles.size(), 1u);
    EXPECT_EQ(owner.Singles[0].Name, QString("T1"));
    EXPECT_EQ(owner.Singles[0].State, 2);
    // T1 goes from grant option back to a plain grant and T2 from none to granted, which adds two
    // calls to the first. P is passed over again because Select does not apply to it.
    Run(frame->aGrantOnAll);
    ASSERT_EQ(owner.Singles.size(), 3u);
    EXPECT_EQ(owner.Singles[1].State, 1);
    EXPECT_EQ(Cell("T2", frame->tlcGrantsSelect), 286);
    EXPECT_EQ(Cell("P", frame->tlcGrantsSelect), 221);
}

TEST_F(GrantsGrid, ActionStatesFollowTheFocusedCell)
{
    owner.Objects = {{"T", 2, false, false, Record({{1, 1}}), 0, {}}, {"P", 26, false, true, Record({}), 0, {}}};
    Fill();
    Focus("T", frame->tlcGrantsSelect);
    frame->ActionTimerTimer();
    // Select is already granted on T, so there is nothing to grant in this cell but something to
    // revoke. Grant All stays enabled because the other privileges of the table are still missing.
    EXPECT_FALSE(frame->aGrant->isEnabled());
    EXPECT_FALSE(frame->aGrantWithGO->isEnabled()); // no grant option on T
    EXPECT_TRUE(frame->aRevoke->isEnabled());
    EXPECT_TRUE(frame->aGrantAll->isEnabled());
    EXPECT_TRUE(frame->aGrantAllOnAll->isEnabled());
    EXPECT_TRUE(frame->aRevokeOnAll->isEnabled());
    owner.Editable = false;
    // The states are computed when this handler runs, so the change in the owner has no effect on
    // the actions before it.
    frame->ActionTimerTimer();
    EXPECT_FALSE(frame->aRevoke->isEnabled());
    EXPECT_FALSE(frame->aGrantAllOnAll->isEnabled());
}

TEST_F(GrantsGrid, FilterHideEmptyAndSorting)
{
    // With empty rows hidden, P_ORDER and ORDERS_GEN go because they have neither a record nor
    // flags. ORDER_LINES stays for its column flag alone, and A_VIEW and CUSTOMERS stay because a
    // record of zeros counts as a record.
    owner.Objects = {{"orders", 2, false, true, Record({}), 0, {}},
                     {"P_ORDER", 26, false, true, std::nullopt, 0, {}},
                     {"ORDER_LINES", 28, false, true, std::nullopt, cpfReferences, {}},
                     {"CUSTOMERS", 2, false, true, Record({}), 0, {}},
                     {"ORDERS_GEN", 59, false, true, std::nullopt, 0, {}},
                     {"A_VIEW", 28, false, true, Record({}), 0, {}}};
    struct Case {
        const char* name;
        QString filter;
        bool hideEmpty;
        bool group;
        QStringList expected;
    };
    // The filter matches the start of a name, so OrD finds orders but not P_ORDER. Names are
    // compared in lower case: the underscore (95) comes before s (115), which puts ORDER_LINES
    // ahead of orders; in upper case, S (83) would come first. Grouping puts tables first, then
    // views, procedures and generators.
    const std::vector<Case> cases = {
        {"everything by name", "", false, false, {"A_VIEW", "CUSTOMERS", "ORDER_LINES", "orders", "ORDERS_GEN", "P_ORDER"}},
        {"grouped by kind", "", false, true, {"CUSTOMERS", "orders", "A_VIEW", "ORDER_LINES", "P_ORDER", "ORDERS_GEN"}},
        {"filter without case", "OrD", false, false, {"ORDER_LINES", "orders", "ORDERS_GEN"}},
        {"hiding empty rows", "", true, false, {"A_VIEW", "CUSTOMERS", "ORDER_LINES", "orders"}},
        {"both", "ord", true, true, {"orders", "ORDER_LINES"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->SetNameFilter(c.filter);
        frame->SetHideEmpty(c.hideEmpty);
        frame->SetGroupByType(c.group);
        Fill();
        EXPECT_EQ(Names(), c.expected);
        EXPECT_EQ(frame->CurrentName(), c.expected.value(0));
    }
    // Switching the grouping re-sorts what is shown.
    frame->SetNameFilter({});
    frame->SetHideEmpty(false);
    frame->SetGroupByType(false);
    Fill();
    // The grid isn't filled again after this call, so the new order must come from the setter
    // itself.
    frame->SetGroupByType(true);
    EXPECT_EQ(Names(), cases[1].expected);
    EXPECT_EQ(TGrantsFrame::RowMarker(Row("P_ORDER")), TGrantsFrame::MarkNoPrivileges);
}

TEST_F(GrantsGrid, RefreshPrivilegesReadsAgainOrEmptiesTheCells)
{
    owner.Objects = {{"T", 2, false, true, Record({}), 0, {}}};
    Fill();
    // The record changes behind the grid's back, as after a change made elsewhere, and the cell
    // must follow when the privileges are read again.
    owner.Find("T")->Record = Record({{1, 2}});
    frame->RefreshPrivileges();
    EXPECT_EQ(Cell("T", frame->tlcGrantsSelect), 346);
    owner.Editable = false;
    frame->RefreshPrivileges();
    // When editing is refused the cells are emptied instead of showing 221, since that picture
    // would claim that the privilege is known to be missing.
    EXPECT_FALSE(Row("T")->Values(frame->tlcGrantsSelect->ItemIndex()).isValid());
    EXPECT_EQ(TGrantsFrame::RowMarker(Row("T")), TGrantsFrame::MarkNoPrivileges);
    // Without a database nothing happens at all.
    frame->SetDatabase(nullptr);
    // Editing is allowed again, so the missing database is the one thing that can stop Refresh. It
    // returns before clearing, and the row from the earlier fill is still there.
    owner.Editable = true;
    frame->Refresh();
    EXPECT_EQ(frame->tlGrants->Count(), 1);
}

TEST_F(GrantsGrid, LayoutRoundTripsThroughAFormStorage)
{
    QTemporaryDir dir;
    TFormStorage storage;
    storage.SetRegistryFile(dir.filePath("registry.sqlite"));
    storage.SetIniFileName("Software\\Test\\Grants");
    storage.SetIniSection("Layout");
    owner.Objects = {{"T", 2, false, true, Record({}), 0, {"A"}}};
    Fill();
    frame->tlcGrantsObjectName->SetWidth(222);
    frame->tlcGrantsUsage->SetWidth(71);
    frame->tlcColGrantsReferences->SetWidth(90);
    frame->Splitter->SetOpenSize(150);
    // The pane is closed before saving, so the height to store can't be read from its present
    // size. ColPaneHeight must go on giving the 150 it has when open.
    frame->Splitter->CloseSplitter();
    EXPECT_EQ(frame->ColPaneHeight(), 150);
    frame->SaveLayout(&storage);

    auto* other = CreateForm<TGrantsFrame>(nullptr);
    other->LoadLayout(&storage);
    EXPECT_EQ(other->tlcGrantsObjectName->Width(), 222);
    EXPECT_EQ(other->tlcGrantsUsage->Width(), 71);
    EXPECT_EQ(other->tlcColGrantsReferences->Width(), 90);
    // This width was never changed in the first frame, so it must come back as the usual one and
    // not as zero or as that of another column.
    EXPECT_EQ(other->tlcGrantsSelect->Width(), 65);
    EXPECT_FALSE(other->Splitter->IsOpened());
    EXPECT_EQ(other->ColPaneHeight(), 150);
    // Saved again while collapsed: still the height it had open.
    other->SaveLayout(&storage);
    // The default of 0 is returned for a missing value, so 150 proves that the height was really
    // stored. The check of ColV below relies on the same default.
    EXPECT_EQ(storage.ReadInteger("ColH", 0), 150);
    other->Splitter->OpenSplitter();
    EXPECT_EQ(other->Splitter->OpenSize(), 150);
    other->SaveLayout(&storage);
    EXPECT_EQ(storage.ReadInteger("ColV", 0), 1);
    // TearDown deletes the fixture's frame alone, so this second one, also without a parent, is
    // deleted here.
    delete other;
}
