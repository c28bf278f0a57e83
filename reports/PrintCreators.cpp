#include "reports/PrintCreators.h"

#include "ibmodel/IBMeta.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/Exception.h"
#include "reports/FRCommon.h"
#include "reports/IBPrintMetadataF.h"
#include "reports/IBPrintParamsF.h"
#include "shell/DeferredRequest.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/dnDialogs.h"
#include "sqleditor/EditFm.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace harlock {

namespace {

// A request for printing.
class TPrintRequest : public TDeferredRequest {
public:
    explicit TPrintRequest(QObject* request)
        : TDeferredRequest(request, {"Database", "ObjectName", "ObjectKind", "Name", "Kind"})
    {
    }

protected:
    void Act() override
    {
        QPointer<TIFDatabase> database = qobject_cast<TIFDatabase*>(property("Database").value<QObject*>());
        if (!database)
            return;
        const QString name = property("ObjectName").toString();
        if (!name.isEmpty()) {
            // The editors name their object's kind by its object group.
            ShowPrintOptionsDialog(name, FindObjectKindImage(property("ObjectKind").toInt()), database);
            return;
        }
        ShowDBDependWindow(TfmIBPrintMetadata::WindowKind, 0, database);
    }
};

} // namespace

void InstallPrintCreators()
{
    RegisterFormCreator(DatabaseWindowCreatorName(TfmIBPrintMetadata::WindowKind),
                        [](QObject*) -> QObject* { return CreateForm<TfmIBPrintMetadata>(); });
    RegisterFormCreator(creators::kPrintMetadata, [](QObject* request) -> QObject* { return new TPrintRequest(request); });
    EditFrameHooks().PrintText = [](const QString& title, TMetaDatabase* database, const QString& text,
                                    bool preview) {
        TdmFRCommon module;
        module.SetCaption(title);
        module.SetDatabase(database);
        module.SetEditor(text);
        if (preview)
            module.Preview(ReportPaperSize(), nullptr);
        else
            module.Print(ReportPaperSize(), nullptr);
        return true;
    };
}

void RemovePrintCreators()
{
    UnregisterFormCreator(DatabaseWindowCreatorName(TfmIBPrintMetadata::WindowKind));
    UnregisterFormCreator(creators::kPrintMetadata);
    EditFrameHooks().PrintText = nullptr;
}

} // namespace harlock
