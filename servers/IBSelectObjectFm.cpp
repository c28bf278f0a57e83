#include "servers/IBSelectObjectFm.h"

#include "ibmodel/IBLightLists.h"
#include "metamodel/core/MetaObjects.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/IFObjectPaths.h"
#include "servers/IFServer.h"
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
    if (!server || !object)
        return true;
    if (!server->IsTableOrTriggerKind(server->GetItemNodeKind(object)))
        return true;
    QString caption;
    GetObjectCaption(object, caption);
    return !server->IsServiceObjectName(QString::fromUtf8(object->GetName())) &&
           !server->IsServiceObjectName(caption);
}

void TIBSelectObjectsFrame::RefreshCollection(TMetaItemsCollection* collection, bool checkOnly)
{
    if (auto* list = qobject_cast<TIFList*>(collection)) {
        list->CheckRefresh();
        return;
    }
    TBaseSelectObjectsFrame::RefreshCollection(collection, checkOnly);
}

void InstallSelectObjectsFrameCreator()
{
    RegisterFormCreator(creators::kCreateSelectObjectsFrame, [](QObject* owner) -> QObject* {
        return CreateForm<TIBSelectObjectsFrame>(qobject_cast<QWidget*>(owner));
    });
}

void RemoveSelectObjectsFrameCreator()
{
    UnregisterFormCreator(creators::kCreateSelectObjectsFrame);
}

} // namespace harlock
