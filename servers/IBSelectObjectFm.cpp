/*
 * Decides which objects the wizards' picker offers, hiding the program's service objects. Triggers
 * are read from a light list in a worker and filtered here, while other kinds go through the base
 * frame with CanListObject as the filter. The two functions at the end register and remove the
 * creator that makes the frame.
 */
#include "servers/IBSelectObjectFm.h"

#include "ibmodel/IBLightLists.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/core/MetaObjects.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/IFObjectPaths.h"
#include "servers/IFServer.h"
#include "platform/fib/FibDatabase.h"
#include "shell/BaseDBDependF.h"
#include "shell/TolvBaseF.h"

namespace harlock {

TIBSelectObjectsFrame::TIBSelectObjectsFrame(QWidget* parent) : TBaseSelectObjectsFrame(parent)
{
    setObjectName(QStringLiteral("IBSelectObjectsFrame"));
}

bool TIBSelectObjectsFrame::CanListObject(int32_t kind, TMetaObject* object)
{
    if (!TBaseSelectObjectsFrame::CanListObject(kind, object))
        return false;
    TIFServer* server = GetIFServer();
    // With no server to ask, or no object, the base's approval stands.
    if (!server || !object)
        return true;
    if (!server->IsTableOrTriggerKind(server->GetItemNodeKind(object)))
        return true;
    // The caption can differ from the name, so a service name in either one hides the object.
    QString caption;
    GetObjectCaption(object, caption);
    return !server->IsServiceObjectName(QString::fromUtf8(object->GetName())) &&
           !server->IsServiceObjectName(caption);
}

void TIBSelectObjectsFrame::RefreshCollection(TMetaItemsCollection* collection, bool checkOnly)
{
    if (auto* list = qobject_cast<TIFList*>(collection)) {
        // A light list decides for itself whether it is out of date, so checkOnly plays no part
        // here.
        list->CheckRefresh();
        return;
    }
    TBaseSelectObjectsFrame::RefreshCollection(collection, checkOnly);
}

void TIBSelectObjectsFrame::FillAvailable(bool forced, QList<TSelectObjectEntry>& list)
{
    TIFServer* server = GetIFServer();
    TMetaDatabase* database = Database();
    const int32_t group = GetObjectKindGroup(ObjectKind());
    auto* light = server && database && group == ogTriggers
                      ? qobject_cast<TIFList*>(server->GetAnyCollection(group, database, false))
                      : nullptr;
    // Groups other than triggers, and trigger collections that are not a TIFList, take the base's
    // way.
    if (!light) {
        TBaseSelectObjectsFrame::FillAvailable(forced, list);
        return;
    }
    if (!database->GetConnected())
        return;
    // A forced call reads the list again in any case; otherwise CheckRefresh decides. The second
    // function is the cancel action, which interrupts the running database operation. If the read
    // does not complete, nothing is appended.
    const bool read = RunModelWork(
        database, [light, forced] { forced ? light->Refresh() : light->CheckRefresh(); },
        [database] {
            if (auto* db = qobject_cast<TIFDatabase*>(database))
                if (TpFIBDatabase* fib = db->GetFIBDatabase())
                    fib->CancelOperation();
        },
        this, 300);
    if (!read)
        return;
    for (int32_t i = 0; i < light->Count(); ++i) {
        auto* entry = qobject_cast<TIFTriggerItem*>(light->GetItem(i));
        if (!entry || entry->System)
            continue;
        const QString name = QString::fromUtf8(entry->GetName());
        // A trigger with an ordinary name is still hidden when its table is a service table.
        if (server->IsServiceObjectName(name) || server->IsServiceObjectName(QString::fromUtf8(entry->GetTableName())))
            continue;
        list.append({name, entry->Inactive ? nkTriggerInactive : nkTrigger});
    }
}

void InstallSelectObjectsFrameCreator()
{
    RegisterFormCreator(creators::kCreateSelectObjectsFrame, [](QObject* owner) -> QObject* {
        // An owner that is not a widget casts to null, and the frame is then made without a
        // parent.
        return CreateForm<TIBSelectObjectsFrame>(qobject_cast<QWidget*>(owner));
    });
}

void RemoveSelectObjectsFrameCreator()
{
    UnregisterFormCreator(creators::kCreateSelectObjectsFrame);
}

} // namespace harlock
