// What the SQL text frames ask of the explorer: the description, DDL, statement kinds and
// statement texts of an explorer object (a node's data, as drags carry it), locating an
// object named in an editor, and the metadata search window.

#include "explorer/DBExplorerF.h"
#include "explorer/ExplorerOpeners.h"
#include "foundation/locale/LanguageSource.h"

#include "foundation/util/CommonClasses.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/core/RefreshableCollection.h"
#include "servers/IFExplorerActions.h"
#include "servers/IFObjectPaths.h"
#include "servers/IFServer.h"
#include "shell/CommonFunx.h"
#include "shell/BaseChildF.h"
#include "shell/BaseMainF.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/ExplorerObjectHooks.h"
#include "sqleditor/FindTextF.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>

namespace harlock {

namespace {

// A copy of a dragged node's payload, with the node's kind where the payload has none.
std::unique_ptr<TExplorerObject> PayloadOf(QObject* object)
{
    auto* data = qobject_cast<TExplorerNodeData*>(object);
    return data ? CopyNodeObject(data->Node()) : nullptr;
}

TfmDBExplorer* Explorer()
{
    return dynamic_cast<TfmDBExplorer*>(GetExplorerWindow());
}

} // namespace

uint32_t ExplorerAllowedActions(TExplorerObject* payload)
{
    if (!payload)
        return 0;
    // The server-neutral statement kinds: a database its name, create and drop; tables and
    // views name, the data statements, create, alter, drop, field list, name and type.
    uint32_t base = 0;
    switch (GetObjectKindGroup(payload->Kind)) {
    case ogDatabases:
        base = 1281;
        break;
    case ogTables:
    case ogViews:
        base = 12147;
        break;
    default:
        break;
    }
    return GetAllowedActions(payload, base);
}

QString ExplorerObjectText(TExplorerObject* payload, int32_t type)
{
    if (!payload)
        return {};
    switch (type) {
    case istCreate: {
        QString text;
        if (TMetaObject* item = FindExplorerMetaObject(payload))
            item->GetDefinitionText(text);
        return text;
    }
    case istAlter:
        return GetAlterScript(payload);
    case istDrop:
        return ExplorerDropText(payload);
    default:
        return {};
    }
}

void InstallExplorerTextHooks()
{
    TExplorerObjectHooks& objects = ExplorerObjectHooks();
    objects.Describe = [](QObject* object, TExplorerObjectInfo& info) {
        std::unique_ptr<TExplorerObject> payload = PayloadOf(object);
        if (!payload)
            return false;
        info.Kind = payload->Kind;
        info.Name = payload->GetPath();
        TBaseServer* server = GetBaseServer();
        info.KindCaption = server ? server->GetKindCaption(payload->Kind) : QString();
        info.Database = payload->Database;
        return true;
    };
    // refresh: the object is read again from a connected database first, so a text frame
    // shows what the server holds (and why not, when the object has gone).
    objects.WriteDDL = [](QObject* object, bool refresh) {
        std::unique_ptr<TExplorerObject> payload = PayloadOf(object);
        // The worker that loads a folder changes the model's objects: none is read beside it.
        if (payload && TfmDBExplorer::IsReadInBackground(payload->Database))
            throw Exception(LocalizeString(QStringLiteral("sObjectsBeingLoaded"),
                                           QStringLiteral("The database's objects are being read from "
                                                          "the server; the text shows once they are loaded.")));
        // The read waits in a worker behind the waiting panel with Cancel.
        if (auto* db = payload ? qobject_cast<TIFDatabase*>(payload->Database) : nullptr;
            refresh && db && db->GetConnected()) {
            TExplorerObject* target = payload.get();
            ReadForOpen(QApplication::activeWindow(), db, [target] {
                if (TMetaObject* item = FindExplorerMetaObject(target))
                    item->Refresh();
            });
        }
        return ExplorerObjectText(payload.get(), istCreate);
    };
    objects.AllowedActions = [](QObject* object) {
        return ExplorerAllowedActions(PayloadOf(object).get());
    };
    objects.ObjectText = [](QObject* object, int32_t type) {
        std::unique_ptr<TExplorerObject> payload = PayloadOf(object);
        if (payload && TfmDBExplorer::IsReadInBackground(payload->Database))
            return QString();
        return ExplorerObjectText(payload.get(), type);
    };

    TEditFrameHooks& frames = EditFrameHooks();
    frames.LocateObject = [](TMetaDatabase* database, const QString& name) {
        if (TfmDBExplorer* explorer = Explorer())
            explorer->LocateObject(name, database);
    };
    if (HasOpener(creators::kExportQueryData))
        frames.ExportQueryData = [](TMetaDatabase* database, const QString& query,
                                    const QString& name) {
            TObjectRequest request;
            request.Database = database;
            request.Text = query;
            request.Name = name;
            CallCreator(creators::kExportQueryData, request);
        };
    // The dialog the main window's command opens; its creator may be installed later.
    frames.EditorOptions = [](QWidget* frame) {
        TOwnerRequest request{frame ? frame->window() : nullptr};
        RunCreator(creators::kEditorOptions, request);
    };

    TExplorerActionHooks& actions = ExplorerActionHooks();
    actions.NotifyObjectChanged = [](const QString& name, int32_t group, int32_t subGroup,
                                     TMetaDatabase* database) {
        if (TfmDBExplorer* explorer = Explorer())
            explorer->NotifyObjectChanged(name, group, subGroup, {}, explorer, database, {});
    };
    actions.RefreshObjects = [](int32_t group, TMetaDatabase* database, const QStringList&) {
        if (TfmDBExplorer* explorer = Explorer())
            if (auto* db = qobject_cast<TManagerDatabase*>(database))
                explorer->RefreshKindFolder(group, db, true, true);
    };
    actions.ShowObjectNode = [](const QString& name, int32_t, TMetaDatabase* database) {
        if (TfmDBExplorer* explorer = Explorer())
            explorer->LocateObject(name, database);
    };

    SetMetadataSearchOpener([](TMetaDatabase* database, const TSearchInfo& info) {
        TObjectRequest request;
        request.Database = database;
        request.Text = info.FindText;
        CallCreator(creators::kMetadataSearch, request);
    });
}

void RemoveExplorerTextHooks()
{
    ExplorerObjectHooks() = {};
    ExplorerActionHooks() = {};
    TEditFrameHooks& frames = EditFrameHooks();
    frames.LocateObject = nullptr;
    frames.ExportQueryData = nullptr;
    frames.EditorOptions = nullptr;
    SetMetadataSearchOpener(nullptr);
}

bool TfmDBExplorer::LocateObject(const QString& name, TMetaDatabase* database)
{
    if (!database)
        database = dmGlobal() ? dmGlobal()->GetCurrentDatabase() : nullptr;
    auto* db = qobject_cast<TIFDatabase*>(database);
    TIFServer* server = GetIFServer();
    if (!db || !server || !db->GetConnected())
        return false;
    const QString own = NormalizeQualifiedName(name).section(QLatin1Char('.'), -1);
    QString bare = own;
    if (bare.size() > 1 && bare.startsWith(QLatin1Char('"')) && bare.endsWith(QLatin1Char('"')))
        bare = bare.mid(1, bare.size() - 2);
    else
        bare = bare.toUpper();
    // The kinds' names are read in one worker, up to the first kind that holds the name.
    int32_t group = -1;
    QObject* item = nullptr;
    const auto look = [&] {
        for (const int32_t kind : NamedObjectKinds()) {
            group = GetObjectKindGroup(kind);
            TRefreshableMetaCollection* collection = server->GetAnyCollection(group, db, false);
            if (!collection)
                continue;
            collection->CheckRefreshNames();
            if ((item = collection->FindByName(bare.toUtf8(), -1)))
                return;
        }
    };
    if (!ReadForOpen(this, db, look))
        return false;
    if (item) {
        TcxTreeListNode* folder = FTree.FindObjectNode(db, group);
        if (!folder)
            return false;
        EnsureNodeLoaded(folder);
        // The node's caption is the item's display text ("TR_A on T" for a trigger).
        TcxTreeListNode* node =
            FTree.FindChildNode(folder, -1, TExplorerObject::Create(item)->GetDisplayText());
        if (!node)
            return false;
        node->MakeVisible();
        SelectNode(node);
        if (QWidget* window = this->window()) {
            window->show();
            window->raise();
        }
        FMainTree->setFocus();
        return true;
    }
    return false;
}

} // namespace harlock
