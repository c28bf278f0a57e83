#include "reports/PrintCreators.h"

#include "ibmodel/IBMeta.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/Exception.h"
#include "reports/FRCommon.h"
#include "reports/IBPrintMetadataF.h"
#include "reports/IBPrintParamsF.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/dnDialogs.h"
#include "sqleditor/EditFm.h"

#include <QCoreApplication>
#include <QDynamicPropertyChangeEvent>
#include <QPointer>
#include <QTimer>

namespace harlock {

namespace {

// A request for printing: acts once, after the caller has set its properties.
class TPrintRequest : public QObject {
public:
    explicit TPrintRequest(QObject* request)
    {
        if (request)
            for (const char* name : {"Database", "ObjectName", "ObjectKind", "Name", "Kind"})
                if (request->property(name).isValid())
                    setProperty(name, request->property(name));
        Schedule();
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::DynamicPropertyChange)
            Schedule();
        return QObject::event(event);
    }

private:
    void Schedule()
    {
        if (FScheduled)
            return;
        FScheduled = true;
        QTimer::singleShot(0, qApp, [self = QPointer<TPrintRequest>(this)] {
            if (!self)
                return;
            try {
                self->Act();
            } catch (const EQuietException&) {
            } catch (const std::exception& e) {
                ErrorMessage(QString::fromUtf8(e.what()));
            }
            self->deleteLater();
        });
    }
    void Act()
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

    bool FScheduled = false;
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
