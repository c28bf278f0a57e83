/*
 * Connects printing to the rest of the program through registered creators and a hook of the SQL
 * text frames. A request to print metadata is not served at once but deferred, and then leads to
 * the options dialog of one object or to the metadata window. Text printing runs directly inside
 * the hook.
 */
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

void InstallPrintCreators()
{
    RegisterFormCreator(DatabaseWindowCreatorName(TfmIBPrintMetadata::WindowKind),
                        [](QObject*) -> QObject* { return CreateForm<TfmIBPrintMetadata>(); });
    RegisterFormCreator(creators::kPrintMetadata, [](TObjectRequest& request) -> QObject* {
        // The window that asked goes on (a print command's dialog comes after it).
        RunDeferred([database = QPointer<TIFDatabase>(qobject_cast<TIFDatabase*>(request.Database)),
                     name = request.Name, group = request.Kind] {
            // Null also when the request carried no database or one of another type, since the
            // cast then gives null.
            if (!database)
                return;
            if (!name.isEmpty())
                ShowPrintOptionsDialog(name, FindObjectKindImage(group), database);
            else
                ShowDBDependWindow(TfmIBPrintMetadata::WindowKind, 0, database);
        });
        return nullptr;
    });
    EditFrameHooks().PrintText = [](const QString& title, TMetaDatabase* database, const QString& text,
                                    bool preview) {
        // Each call fills a module of its own, so no caption or text carries over from an earlier
        // print.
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
    // An empty hook drops the lambda installed above, just as the creators are unregistered.
    EditFrameHooks().PrintText = nullptr;
}

} // namespace harlock
