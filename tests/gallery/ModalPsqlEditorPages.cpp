// Gallery pages of the modal procedure and trigger editors: a new procedure's source and
// parameters pages, a new trigger's object and body pages, over an offline Firebird 3 database.
#include "tests/gallery/Gallery.h"

#include "ibmodel/IBMeta.h"
#include "servers/ClassFactory.h"
#include "servers/IFServer.h"
#include "ibmodel/IBTables.h"
#include "subeditors/ModalViewProcF.h"
#include "subeditors/ModalViewTrigF.h"
#include "widgets/core/Actions.h"
#include "widgets/pages/PageControl.h"

using namespace harlock;

namespace {

template <class TEditor>
class TGalleryPsqlEditor : public TEditor {
public:
    TGalleryPsqlEditor()
    {
        Database.reset(CreateMetaObject<TIFDatabase>(nullptr));
        Database->SetAlias("Designer");
        Database->SetOffline(true);
        Database->SetServerIdentity(skFirebird, 3.0);
        Database->SetIsParamCollationSupported(true);
        Database->SetIsParamDefaultSupported(true);
        Database->ClearModifications(false);
    }
    ~TGalleryPsqlEditor() override { Database.reset(); }
    // The server object answers the kinds' captions while the page lives.
    TIFServer Server;
    TIBClassFactory Factory;
    TServerKindInstaller Installer{&Server, &Factory};
    std::unique_ptr<TIFDatabase> Database;
};

QWidget* NewProcedure(bool parameters)
{
    auto* form = CreateForm<TGalleryPsqlEditor<TfmModalViewProcedure>>();
    form->PrepareNewObject(QStringLiteral("NEW_PROCEDURE"), form->Database.get());
    if (parameters) {
        TParameterFrame* tab = form->ParameterFrame();
        tab->aAppend->Execute();
        tab->aAppend->Execute();
        form->SelectPage(form->tsParameters);
    }
    return form;
}

QWidget* NewTrigger(bool body)
{
    auto* form = CreateForm<TGalleryPsqlEditor<TfmModalViewTrigger>>();
    TIFTable* table = form->Database->GetTables()->Add();
    table->SetStateFlag(mstRefreshing, true);
    table->SetName("EMPLOYEE");
    table->SetStateFlag(mstRefreshing, false);
    form->OwnerName = QStringLiteral("EMPLOYEE");
    form->SetNewTrigger(true, TriggerEventBit(teInsert), 6);
    form->PrepareNewObject(QStringLiteral("EMPLOYEE_BI"), form->Database.get());
    if (body)
        form->SelectPage(form->tsTriggerBody);
    return form;
}

} // namespace

HARLOCK_GALLERY_PAGE("ModalTriggerEditor", "object", [] { return NewTrigger(false); });
HARLOCK_GALLERY_PAGE("ModalTriggerEditor", "body", [] { return NewTrigger(true); });
HARLOCK_GALLERY_PAGE("ModalProcedureEditor", "source", [] { return NewProcedure(false); });
HARLOCK_GALLERY_PAGE("ModalProcedureEditor", "parameters", [] { return NewProcedure(true); });
