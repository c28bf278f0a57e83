// The select-object dialog over offline databases: the kinds it offers for each use, the
// button pressed first, the entries it lists and the object a pick gives back.
#include "explorer/BaseSelObjectF.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBTables.h"
#include "metamodel/servers/NodeKinds.h"
#include "servers/ServerStartup.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/OkCancelFr.h"
#include "subeditors/IBSelObjectF.h"

#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

namespace {

// Loads the server kinds against a registry file in a temporary folder and hands out offline
// databases with two tables. A test gives such a database to a dialog, then builds the kind
// buttons or selects an entry, and reads back what the dialog shows.
class SelObject : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // The old value is kept for TearDown, and the variable is changed before the startup
        // object exists, so that LoadRepository works with the temporary file.
        savedRegistry = qgetenv("HARLOCK_REGISTRY_FILE");
        qputenv("HARLOCK_REGISTRY_FILE", QFile::encodeName(home.filePath("registry.sqlite")));
        startup = std::make_unique<TServerKindStartup>();
        ASSERT_TRUE(startup->LoadRepository());
    }
    void TearDown() override
    {
        // The dialogs are locals of the test bodies and already gone here, so no dialog still
        // refers to a database being deleted. The server kinds are released after the databases.
        for (TIFDatabase* db : made)
            delete db;
        startup.reset();
        qputenv("HARLOCK_REGISTRY_FILE", savedRegistry);
    }
    TIFDatabase* Offline(double version)
    {
        TIFDatabase* db = CreateMetaObject<TIFDatabase>(nullptr);
        db->SetOffline(true);
        db->SetOfflineSQLDialect(3);
        db->SetServerIdentity(skFirebird, version);
        // The three flags follow the version: 3.0 turns all of them on, 2.0 none.
        db->SetIsParamCollationSupported(version >= 2.1);
        db->SetIsParamOfColumnSupported(version >= 2.5);
        db->SetIsArgOfColumnSupported(version >= 3.0);
        for (const char* name : {"CUSTOMER", "ORDERS"}) {
            TIFTable* table = db->GetTables()->Add();
            table->SetStateFlag(mstRefreshing, true);
            table->SetName(name);
            table->SetStateFlag(mstRefreshing, false);
        }
        db->ClearModifications(false);
        // The fixture keeps ownership through this list; callers must not delete the database they
        // get.
        made << db;
        return db;
    }
    // The groups of the shown kind buttons, in bar order.
    static QList<int> Shown(TfmBaseSelDBObject* dialog)
    {
        // A QAction carries its own visible flag, so the buttons can be read without showing the
        // dialog. Keeping the bar order lets a comparison check the order as well as the set of
        // groups.
        QList<int> groups;
        for (QAction* button : dialog->KindButtons())
            if (button->isVisible())
                groups << button->property("Tag").toInt();
        return groups;
    }

    QTemporaryDir home;
    QByteArray savedRegistry;
    std::unique_ptr<TServerKindStartup> startup;
    QList<TIFDatabase*> made;
};

TEST_F(SelObject, GrantModeOffersTheKindsThatCanTakePartInTheGrant)
{
    struct Case {
        const char* what;
        int ownerKind;
        bool grantee;
        QList<int> groups;
        // The group expected for the users button, or -1 where the dialog has no such button.
        int pressed;
    };
    const int dbTriggers = GetObjectKindGroup(nkDBTrigger);
    // The first two owners are offered only what a privilege can be held on here, views and
    // procedures. The grantee cases add users, roles and triggers, and the view's list differs
    // from the table's only in lacking ogTables.
    const QList<Case> cases{
        {"a procedure's Privileges on", nkProcedure, false, {ogViews, ogProcedures}, -1},
        {"a trigger's Privileges on", nkTrigger, false, {ogViews, ogProcedures}, -1},
        {"a table's Privileges for", nkTable, true,
         {ogTables, ogViews, ogProcedures, ogUsers, ogRoles, ogTriggers, dbTriggers}, ogUsers},
        {"a view's Privileges for", nkView, true, {ogViews, ogProcedures, ogUsers, ogRoles, ogTriggers, dbTriggers},
         ogUsers},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TfmIBSelDBObject> dialog(
            TfmIBSelDBObject::CreateForGrants(nullptr, c.ownerKind, QStringLiteral("OWNER"), c.grantee, true));
        // The database comes before the buttons, because the kinds offered depend on its server
        // version.
        dialog->SetDatabase(Offline(3.0));
        dialog->BuildKindButtons();
        EXPECT_EQ(Shown(dialog.get()), c.groups) << c.what;
        // FindKindButton returns null when the group has no button, which is the -1 of the first
        // two cases.
        if (QAction* users = dialog->FindKindButton(ogUsers))
            users->setChecked(true);
        EXPECT_EQ(dialog->FindKindButton(ogUsers) ? int(ogUsers) : -1, c.pressed) << c.what;
    }
}

TEST_F(SelObject, PlainModeFollowsTheServerVersion)
{
    const int dbTriggers = GetObjectKindGroup(nkDBTrigger);
    std::unique_ptr<TfmIBSelDBObject> fb3(CreateForm<TfmIBSelDBObject>());
    fb3->SetDatabase(Offline(3.0));
    fb3->BuildKindButtons();
    const QList<int> three = Shown(fb3.get());
    EXPECT_TRUE(three.contains(ogFunctions) && three.contains(GetObjectKindGroup(nkPackage)));
    EXPECT_TRUE(three.contains(dbTriggers) && three.contains(ogCollations));
    // Users are offered to grantees above but not in plain mode, even on 3.0.
    EXPECT_FALSE(three.contains(ogUsers) || three.contains(ogIndices));
    std::unique_ptr<TfmIBSelDBObject> fb2(CreateForm<TfmIBSelDBObject>());
    fb2->SetDatabase(Offline(2.0));
    fb2->BuildKindButtons();
    const QList<int> two = Shown(fb2.get());
    // None of the three groups may show on 2.0; one of them alone would make the condition true.
    EXPECT_FALSE(two.contains(ogFunctions) || two.contains(dbTriggers) || two.contains(ogCollations));
    EXPECT_TRUE(two.contains(ogTables) && two.contains(ogDomains));
}

TEST_F(SelObject, ThePickedEntryComesBackAsItsObject)
{
    TIFDatabase* db = Offline(3.0);
    std::unique_ptr<TfmIBSelDBObject> dialog(CreateForm<TfmIBSelDBObject>());
    dialog->SetDatabase(db);
    // No BuildKindButtons call is needed here: SelectInitial alone has to bring up the tables and
    // make ORDERS current.
    dialog->SelectInitial(QStringLiteral("ORDERS"), nkTable);
    // CUSTOMER and ORDERS come from Offline. The check is fatal because the next line dereferences
    // the current item.
    ASSERT_EQ(dialog->lvObj->count(), 2);
    EXPECT_EQ(dialog->lvObj->currentItem()->text(), QStringLiteral("ORDERS"));
    EXPECT_TRUE(dialog->frmOkCancel->buOK->isEnabled());
    // The pick is the database's own table object, compared by pointer.
    EXPECT_EQ(dialog->GetSelectedObject(), db->FindTable("ORDERS", false));
    QString name;
    // The start value differs from nkTable, so the check below proves that GetResult wrote the
    // kind.
    int32_t kind = -1;
    dialog->GetResult(name, kind);
    EXPECT_EQ(name, QStringLiteral("ORDERS"));
    EXPECT_EQ(kind, nkTable);
    // Nothing selected: no OK.
    dialog->lvObj->clearSelection();
    EXPECT_FALSE(dialog->frmOkCancel->buOK->isEnabled());
    QString none;
    int32_t noKind = 0;
    // Called with a null first argument, the function answers false.
    EXPECT_FALSE(SelectDBObject(nullptr, none, noKind, true, true, true));
}

} // namespace
