// The database explorer docked beside the MDI area and as a window of its own.

#include "Gallery.h"

#include "explorer/DBExplorerF.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/ClassFactory.h"
#include "servers/IFServer.h"
#include "settings/IBOptions.h"
#include "shell/frames/ObjectKindImages.h"
#include "widgets/treelist/TreeList.h"

#include <QHBoxLayout>
#include <QMdiArea>
#include <QSplitter>
#include <QTemporaryDir>

#include <memory>

namespace harlock::gallery {
namespace {

// The server object, settings and registrations a page needs, gone with the page.
class TExplorerScene : public QObject {
public:
    explicit TExplorerScene(QObject* owner) : QObject(owner)
    {
        FSavedRegistry = qgetenv("HARLOCK_REGISTRY_FILE");
        qputenv("HARLOCK_REGISTRY_FILE",
                FDir.filePath(QStringLiteral("registry.sqlite")).toLocal8Bit());
        FInstaller = std::make_unique<TServerKindInstaller>(&FServer, &FFactory);
        CreateAppSettings();
        FRepository.SetRegistryKey(FServer.GetRepositoryKey());
        FServer.SetupRepository(&FRepository);
        struct Registration {
            const char *Alias, *Host, *Port;
        };
        for (const Registration& r :
             {Registration{"EMPLOYEE", "localhost", ""}, Registration{"SALES", "localhost", ""},
              Registration{"WAREHOUSE", "db.example.org", "3051"}}) {
            TIFDatabase* db = FRepository.AddIFDatabase();
            db->SetAlias(r.Alias);
            db->SetHost(r.Host);
            db->SetPort(r.Port);
            db->SetName(QByteArray("/data/") + r.Alias + ".fdb");
        }
    }
    ~TExplorerScene() override
    {
        FreeAppSettings();
        FInstaller.reset();
        if (FSavedRegistry.isEmpty())
            qunsetenv("HARLOCK_REGISTRY_FILE");
        else
            qputenv("HARLOCK_REGISTRY_FILE", FSavedRegistry);
    }
    TIFDatabase* Database(int index) { return FRepository.GetDatabases()->GetItem(index); }

    // Folders below a database as a connected one shows them.
    void AddFolders(TfmDBExplorer* explorer, TIFDatabase* db)
    {
        TcxTreeListNode* node = explorer->Tree().FindDatabaseNode(db);
        SetNodeKind(node, nkConnectedDatabase);
        struct Folder {
            int32_t Kind;
            QStringList Objects;
        };
        const Folder folders[] = {
            {64, {"D_NAME", "D_PRICE"}}, {2, {"CUSTOMER", "EMPLOYEE", "ORDERS", "SALES"}},
            {28, {"V_ORDERS"}},          {26, {"P_COUNT"}},
            {60, {"TR_ORDERS_BI"}},      {59, {"GEN_ORDERS"}}};
        for (const Folder& f : folders) {
            TcxTreeListNode* folder = AddExplorerNode(
                explorer->MainTree(), node, FServer.GetKindPluralCaption(f.Kind),
                GetObjectImageIndex(f.Kind), TExplorerObject::CreateForNode(db, pkKindFolder, {}));
            for (const QString& name : f.Objects)
                AddExplorerNode(explorer->MainTree(), folder, name, f.Kind == 60 ? 88 : f.Kind,
                                TExplorerObject::CreateForNode(db, f.Kind, name));
            folder->SetExpanded(f.Kind == 2);
        }
        node->SetExpanded(true);
        explorer->SelectNode(node->Items(1)->Items(2));
    }

private:
    QTemporaryDir FDir;
    QByteArray FSavedRegistry;
    TIFServer FServer;
    TIBClassFactory FFactory;
    std::unique_ptr<TServerKindInstaller> FInstaller;
    TIFRepository FRepository;
};

// The page's windows go before the scene they show.
class TExplorerPage : public QWidget {
public:
    ~TExplorerPage() override
    {
        qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
        delete Scene;
    }
    TExplorerScene* Scene = nullptr;
};

QWidget* MakeExplorerPage(bool docked)
{
    auto* top = new TExplorerPage;
    auto* scene = new TExplorerScene(nullptr);
    top->Scene = scene;
    auto* layout = new QHBoxLayout(top);
    layout->setContentsMargins(0, 0, 0, 0);
    if (docked) {
        top->setWindowTitle(QStringLiteral("Database explorer (docked)"));
        top->resize(900, 560);
        auto* splitter = new QSplitter(Qt::Horizontal, top);
        auto* explorer = new TfmDBExplorer(splitter);
        splitter->addWidget(explorer);
        splitter->addWidget(new QMdiArea(splitter));
        splitter->setSizes({267, 633});
        layout->addWidget(splitter);
        scene->AddFolders(explorer, scene->Database(0));
    } else {
        top->setWindowTitle(QStringLiteral("Database explorer"));
        top->resize(275, 560);
        auto* explorer = new TfmDBExplorer(top);
        layout->addWidget(explorer);
        scene->AddFolders(explorer, scene->Database(2));
    }
    return top;
}

HARLOCK_GALLERY_PAGE("DBExplorer", "docked", [] { return MakeExplorerPage(true); });
HARLOCK_GALLERY_PAGE("DBExplorer", "free", [] { return MakeExplorerPage(false); });

} // namespace
} // namespace harlock::gallery
