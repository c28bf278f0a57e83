// The grant and role managers on a small database of the test server: the object grants of a
// role with column privileges, the DDL grants, the roles with a description, and the members
// dialog; the message file editor with an edited row and its edit dialog.

#include "tests/gallery/Gallery.h"
#include "tests/gallery/GalleryDatabase.h"

#include "ibmodel/IBMeta.h"
#include "metamodel/core/RefreshableCollection.h"
#include "services/GrantManagerF.h"
#include "services/LocalizeF.h"
#include "services/RoleManagerF.h"
#include "shell/controls/dnDualList.h"
#include "settings/IBOptions.h"
#include "shell/TolvBaseF.h"
#include "subeditors/GrantsFm.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QPlainTextEdit>

#include <memory>

namespace harlock::gallery {
namespace {

using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

// One scratch database with a few objects and grants, dropped when the gallery ends.
class TSecurityScene {
public:
    static TSecurityScene& Get()
    {
        // Built on the first call and destroyed at program exit, so the grant and role pages share
        // one database and pay for its creation once.
        static TSecurityScene scene;
        return scene;
    }
    // Null when the test server is not available or a setup step failed, so callers test it before
    // use. The scene keeps ownership.
    TIFDatabase* Database() const { return FDatabase.get(); }
    // The model's connection is closed and released before the drop, because Firebird does not
    // drop a database that others still use. FPath is set even when the creation failed; then the
    // attach fails and nothing is dropped.
    ~TSecurityScene()
    {
        if (FDatabase)
            FDatabase->Disconnect();
        FDatabase.reset();
        IscTestDb admin;
        if (!FPath.isEmpty() && admin.attach(FbTestEnv::get().remote(FPath)))
            admin.drop();
    }

private:
    // Each failed step returns early and leaves FDatabase null, so the pages still open, just
    // without data.
    TSecurityScene()
    {
        // Settings that already exist are kept; new ones are made just when there are none.
        if (!GetAppSettings())
            CreateAppSettings();
        const FbTestEnv& env = FbTestEnv::get();
        if (!env.available())
            return;
        FPath = env.newDatabasePath(QStringLiteral("gallery_grants"));
        IscTestDb admin;
        if (!admin.create(env.remote(FPath)))
            return;
        // Order matters: the view needs ORDERS, and the grants need their tables, procedure and
        // roles to exist. The update grant on NAME alone supplies the column privilege, and the
        // two "with grant option" lines supply the grantable ones.
        for (const char* sql : {"create table CUSTOMERS (ID integer, NAME varchar(40), CITY varchar(30))",
                                "create table ORDERS (ID integer, CUSTOMER_ID integer, TOTAL numeric(12,2))",
                                "create view V_SALES as select ID, TOTAL from ORDERS",
                                "create procedure CLOSE_MONTH as begin end",
                                "create role REPORTER", "create role CLERK",
                                "grant select on CUSTOMERS to REPORTER with grant option",
                                "grant select, insert on ORDERS to REPORTER",
                                "grant update (NAME) on CUSTOMERS to REPORTER",
                                "grant execute on procedure CLOSE_MONTH to REPORTER",
                                "grant create table to REPORTER", "grant alter any view to REPORTER with grant option",
                                "grant REPORTER to ANN", "grant REPORTER to BOB", "grant CLERK to CAROL",
                                "comment on role REPORTER is 'Reads the monthly sales reports'"})
            if (!admin.exec(QString::fromUtf8(sql)))
                return;
        // The setup connection is closed before the model opens its own.
        admin.detach();
        FDatabase = gallery::ConnectGalleryDatabase(FPath, "Sales");
    }
    QString FPath;
    std::unique_ptr<TIFDatabase> FDatabase;
};

TfmGrantManager* GrantManagerOn(int page)
{
    auto* window = CreateForm<TfmGrantManager>();
    window->resize(900, 560);
    // A fixed list stands in for the server's users, so the page looks the same whatever accounts
    // the server has. It is set before SetDatabase so that it is in place for the first read.
    window->UserReader = [](TIFDatabase*) { return QStringList({"PUBLIC", "SYSDBA", "ANN"}); };
    window->SetSkipConnectCheck(true);
    if (TIFDatabase* db = TSecurityScene::Get().Database()) {
        window->SetDatabase(db);
        window->SetGranteeKind(54);
        // The kind of grantee is set before the name, since the name is chosen among grantees of
        // that kind.
        window->ChooseGrantee(QStringLiteral("REPORTER"));
        // The timer's handler is called directly, so the grants are loaded now and not when the
        // timer would fire.
        window->RefreshTimerTimer();
    }
    // Outside the check on purpose: the requested page is also shown when there is no database.
    window->pcGrants->SetActivePageIndex(page);
    return window;
}

} // namespace

HARLOCK_GALLERY_PAGE("GrantManager", "object-grants", [] {
    TfmGrantManager* window = GrantManagerOn(0);
    // The column pane of CUSTOMERS.
    TcxTreeList* list = window->frGrants->tlGrants;
    // With no database the list has no such row and the loop changes nothing. The test uses
    // contains, so text around the table name in the cell does not matter.
    for (int i = 0; i < list->Count(); ++i)
        if (list->Items(i)->Texts(0).contains(QLatin1String("CUSTOMERS"))) {
            window->frGrants->tlGrantsEnter(list);
            // The current cell is the Select column of the CUSTOMERS row. The column is looked up
            // through its ItemIndex, so moving columns does not break the page.
            list->setCurrentItem(list->Items(i), window->frGrants->tlcGrantsSelect->ItemIndex());
            // Runs the delayed fill of the column pane at once, after the current cell is set.
            window->frGrants->ColTimerTimer();
        }
    return window;
});

HARLOCK_GALLERY_PAGE("GrantManager", "ddl-grants", [] {
    TfmGrantManager* window = GrantManagerOn(1);
    window->FocusDDLCell(1, 0);
    return window;
});

HARLOCK_GALLERY_PAGE("RoleManager", "description", [] {
    auto* window = CreateForm<TfmRoleManager>();
    window->resize(760, 460);
    window->SetSkipConnectCheck(true);
    if (TIFDatabase* db = TSecurityScene::Get().Database()) {
        window->SetDatabase(db);
        // REPORTER is the role with a comment in the setup script; CLERK has none.
        window->FocusRole(QStringLiteral("REPORTER"));
    }
    return window;
});

HARLOCK_GALLERY_PAGE("RoleMembers", "selected", []() -> QWidget* {
    auto* dialog = CreateForm<TfmRoleMembers>();
    TIFDatabase* db = TSecurityScene::Get().Database();
    if (db) {
        // The roles are read before Setup is given one by name.
        db->GetObjectCollection(ifobRole)->Refresh();
        // The hook is reached through a shared accessor, so it is set just for the Setup call and
        // cleared after it. Of these five users ANN and BOB were granted REPORTER, while CAROL has
        // CLERK, so the dialog has both members and others to show.
        RoleToolHooks().ReadUsers = [](TIFDatabase*) {
            return QStringList({"ANN", "BOB", "CAROL", "DAVE", "SYSDBA"});
        };
        dialog->Setup(db, QStringLiteral("REPORTER"), false);
        RoleToolHooks().ReadUsers = nullptr;
    }
    return dialog;
});

HARLOCK_GALLERY_PAGE("MessageEditor", "modified-row", [] {
    auto* window = CreateForm<TfmLocalize>();
    window->resize(820, 420);
    // Static, so the folder outlives this lambda and the file stays in place while the window is
    // open.
    static TGalleryFolder dir;
    TMessageFile file;
    // A double backslash in the source puts a backslash and a letter into the text, so the last
    // message holds the two characters \t and not a tab.
    const char* texts[] = {"arithmetic exception, numeric overflow, or string truncation",
                           "invalid database key", "unsuccessful metadata update", "lock conflict on no wait transaction",
                           "unknown switch \"@1\"", "table @1 does not exist", "column @1 is not defined\\tin table @2"};
    // Numbers run on from here without gaps: seven texts give 335544321 to 335544327.
    int number = 335544321;
    for (const char* text : texts) {
        TMessageRow row;
        row.Number = number++;
        row.Text = QString::fromUtf8(text);
        file.Rows.append(row);
    }
    // The rows are saved and loaded again by path, so the page goes through the real file format.
    file.Save(dir.filePath(QStringLiteral("firebird.msg")));
    window->LoadFile(dir.filePath(QStringLiteral("firebird.msg")));
    // Index 4, counted from zero, is the "unknown switch" row. Its text is replaced, and then the
    // focus moves to index 1 so that the edited row is seen without the focus on it.
    window->FocusIndex(4);
    window->SetFocusedText(QStringLiteral("no such switch \"@1\""));
    window->FocusIndex(1);
    return window;
});

HARLOCK_GALLERY_PAGE("MessageEditDialog", "count-red", [] {
    auto* dialog = CreateForm<TfmLocalizeEdit>();
    const QString original = QStringLiteral("unsuccessful metadata update\\ntable @1 is in use");
    // The original has 28 + 2 + 18 = 48 characters, as its \n is two characters. The edited text
    // adds 2 and 240, which makes 290, for the page's long count.
    dialog->Setup(QStringLiteral("Message #335544351"), original,
                  original + QStringLiteral("\\n") + QString(240, QLatin1Char('x')));
    return dialog;
});

} // namespace harlock::gallery
