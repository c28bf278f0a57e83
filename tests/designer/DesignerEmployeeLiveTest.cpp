// The designer window on a copy of the employee example database: the arranged page of a
// reverse-engineered database has no two boxes over each other, and a relation drawn from
// DEPARTMENT to a table made on the canvas proposes DEPARTMENT's primary key.

#include "designer/window/VDBDF.h"

#include "designer/canvas/vDBDesignWindow.h"
#include "designer/diagram/vDBDItems.h"
#include "designer/diagram/vDBDModel.h"
#include "designer/diagram/vDBDRelations.h"
#include "designer/diagram/vDBDTables.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBTables.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/CreatorRequests.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/ClassFactory.h"
#include "servers/IFExplorerActions.h"
#include "servers/IFServer.h"
#include "settings/IBOptions.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/dnDialogs.h"
#include "tests/services/helpers/ToolTestDatabase.h"
#include "tests/shell/helpers/TempRegistry.h"
#include "tests/support/QBCorpus.h"
#include "widgets/core/Actions.h"

#include <QCoreApplication>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;
using namespace harlock::test;

namespace {

// The employee database is built once for the suite, since both tests read its shipped tables,
// while settings, server kinds, connection and window are made afresh for each test. Nothing
// resets the database between tests, so an object one test creates there stays until the suite
// ends.
class DesignerEmployeeLive : public TempRegistryTest {
protected:
    static void SetUpTestSuite()
    {
        const FbTestEnv& env = FbTestEnv::get();
        // Without a server both statics stay empty. SetUp then skips each test before it looks at
        // FError.
        if (!env.available())
            return;
        FPath = env.newDatabasePath(QStringLiteral("designer_employee"));
        // The error is kept and not asserted here, so that each test reports it through SetUp.
        FError = BuildEmployeeDatabase(env.remote(FPath));
    }
    static void TearDownTestSuite()
    {
        // The drop needs an attachment of its own, as the tests' database objects are gone by now.
        // An empty FPath means that nothing was built.
        IscTestDb drop;
        if (!FPath.isEmpty() && drop.attach(FbTestEnv::get().remote(FPath)))
            drop.drop();
        FPath.clear();
    }
    void SetUp() override
    {
        TempRegistryTest::SetUp();
        if (!FbTestEnv::get().available())
            GTEST_SKIP() << "no Firebird server";
        ASSERT_TRUE(FError.isEmpty()) << FError.toStdString();
        CreateAppSettings();
        // The kinds are installed before the database object is made, and TearDown releases them
        // after it.
        kinds = std::make_unique<TServerKindInstaller>(&server, &factory);
        database.reset(CreateMetaObject<TIFDatabase>(nullptr));
        database->SetAlias("Employee");
        PointAtLiveDatabase(database.get(), FPath);
        ASSERT_TRUE(database->Connect());
        window = CreateForm<TfmVDBD>();
        window->SetSkipConnectCheck(true);
        window->SetDatabase(database.get());
        // The hooks answer in place of a user: information is dropped, errors are collected for
        // the failure messages, and the question about unsaved changes gets No.
        window->OnInformation = [](const QString&) {};
        window->OnShowError = [this](const QString& text) { errors << text; };
        window->OnAskSaveChanges = [](const QString&) { return int(mrNo); };
        window->resize(1000, 700);
        window->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown after a skipped or failed SetUp too, so each member may still
        // be null here. The window goes first because it was handed a raw pointer to the database.
        delete window;
        if (database && database->GetConnected())
            database->Disconnect();
        database.reset();
        kinds.reset();
        if (GetAppSettings())
            FreeAppSettings();
        TempRegistryTest::TearDown();
    }
    // Pairs of visible boxes of the page whose bounds meet.
    static QStringList Overlaps(TvDBDCustomModelPage* page)
    {
        const std::vector<TvDBDCustomItemsList*> boxes = vDBDPageItems(page);
        QStringList found;
        // Each pair is looked at once, as j starts after i. The comparisons are strict, so boxes
        // that share just an edge do not count: with a.Right at 100 and b.Left at 100, b.Left <
        // a.Right is false.
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                if (!boxes[i]->Visible() || !boxes[j]->Visible())
                    continue;
                const TvDBDRect a = boxes[i]->GetObjRect(), b = boxes[j]->GetObjRect();
                if (a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom)
                    found << boxes[i]->Name() + QLatin1String(" over ") + boxes[j]->Name();
            }
        return found;
    }
    // Takes the table attribute rows in their order in the box and skips rows of other classes, so
    // the result can be compared with the column order of the table.
    static QStringList Columns(TvDBDCustomItemsList* box)
    {
        QStringList names;
        for (TvDBDCustomItem* row : box->Items().Rows())
            if (qobject_cast<TvDBDBaseTableAttribute*>(row))
                names << row->AttrName();
        return names;
    }

    // Static because SetUpTestSuite fills them before a fixture object exists.
    static inline QString FPath, FError;
    TIFServer server;
    TIBClassFactory factory;
    std::unique_ptr<TServerKindInstaller> kinds;
    std::unique_ptr<TIFDatabase> database;
    TfmVDBD* window = nullptr;
    QStringList errors;
};

TEST_F(DesignerEmployeeLive, ReverseEngineeringAndArrangeLeaveNoTwoBoxesOverEachOther)
{
    const int added = window->ReverseEngineer();
    // The lower bound keeps the overlap checks from passing on a page that is almost empty.
    ASSERT_GT(added, 20) << errors.join(" | ").toStdString();
    TvDBDCustomModelPage* page = window->Model()->CurrentPage();
    for (const char* name : {"PROJ_DEPT_BUDGET", "PHONE_LIST", "EMPLOYEE", "DEPARTMENT"})
        EXPECT_NE(vDBDPageItemNamed(page, name, nullptr), nullptr) << name;
    // Comparing with an empty list, not a count, makes a failure print the names of the boxes
    // concerned.
    EXPECT_EQ(Overlaps(page), QStringList());
    // The Arrange command on the whole page, as the user runs it again.
    page->Arrange({});
    EXPECT_EQ(Overlaps(page), QStringList());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
}

// A table made on the canvas shows its columns at once, though the explorer's refresh told
// the window's database only its name; a relation drawn from DEPARTMENT (clicked on its
// non-key row BUDGET) to it proposes DEPARTMENT's key and the new table's DEPT_NO.
TEST_F(DesignerEmployeeLive, ARelationFromDepartmentToANewTableProposesDepartmentsKey)
{
    TvDBDModel* model = window->Model();
    TvDBDCustomModelPage* page = model->CurrentPage();
    ASSERT_EQ(window->PlaceTables({"DEPARTMENT"}, QPoint(20, 20)), 1);
    TvDBDTable* department = model->FindTable(page, "DEPARTMENT");
    ASSERT_NE(department, nullptr);

    // The new table is created over a separate attachment, so the window's database object learns
    // of it through the refresh hook below.
    IscTestDb admin;
    ASSERT_TRUE(admin.attach(FbTestEnv::get().remote(FPath))) << admin.error().toStdString();
    // Stands in for the table dialog. Changed is true only if the statement succeeded, and Name
    // tells the caller which table to place.
    RegisterFormCreator(creators::kNewTableModal, [&](TObjectRequest& request) -> QObject* {
        request.Changed = admin.exec(QStringLiteral("create table DEPT_ASSIGNMENT (ID integer not null primary key, "
                                                    "DEPT_NO char(3), NOTE varchar(20))"));
        request.Name = QStringLiteral("DEPT_ASSIGNMENT");
        return nullptr;
    });
    // Refreshes names and no columns, so the three rows expected below have to be read by the
    // window itself.
    ExplorerActionHooks().RefreshObjects = [](int32_t, TMetaDatabase* db, const QStringList&) {
        if (auto* ib = qobject_cast<TIFDatabase*>(db))
            ib->GetTables()->RefreshNames();
    };
    TNewConstraintRequest proposed;
    int asked = 0;
    RegisterFormCreator(creators::kNewConstraint, [&](TNewConstraintRequest& request) -> QObject* {
        // The request is copied because the checks run after the creator has returned.
        proposed = request;
        ++asked;
        return nullptr;
    });
    // The registrations and the hook are global and two of the lambdas capture locals by
    // reference, so they must go even when an ASSERT leaves the test early.
    const auto restore = qScopeGuard([] {
        UnregisterFormCreator(creators::kNewTableModal);
        UnregisterFormCreator(creators::kNewConstraint);
        ExplorerActionHooks().RefreshObjects = nullptr;
    });
    QString name;
    ASSERT_TRUE(window->CreateObject(nkTable, name)) << errors.join(" | ").toStdString();
    TvDBDTable* created = model->FindTable(page, "DEPT_ASSIGNMENT");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(Columns(created), QStringList({"ID", "DEPT_NO", "NOTE"}));

    // The create tool: the parent clicked on its row BUDGET, then the child on its header.
    window->SelectCreateTool(QStringLiteral("bbCreateRelation"));
    ASSERT_NE(model->Adder(), nullptr);
    TvDBDCustomItem* budget = department->FindAttribute(QStringLiteral("BUDGET"), 0);
    ASSERT_NE(budget, nullptr);
    // Feeds the relation tool directly. HotObject is set by hand because no mouse event passes
    // through the canvas to find the object under the pointer.
    auto click = [&](TvDBDFloatObject* hot) {
        page->HotObject = hot;
        const QPoint at = hot->GetBasePoint();
        model->Adder()->MouseDown(window->Canvas(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier,
                                  at, at, hkNone);
    };
    click(budget);
    click(created);
    // One request after two clicks: the first click picked the parent, the second the child.
    ASSERT_EQ(asked, 1);
    // BUDGET was clicked, yet RefFields is DEPT_NO, the key of DEPARTMENT. KeyFields is the new
    // table's column of that name, not its own key ID.
    EXPECT_EQ(proposed.RefTableName, "DEPARTMENT");
    EXPECT_EQ(proposed.RefFields, "DEPT_NO");
    EXPECT_EQ(proposed.TableName, "DEPT_ASSIGNMENT");
    EXPECT_EQ(proposed.KeyFields, "DEPT_NO");
    admin.detach();
}

} // namespace
