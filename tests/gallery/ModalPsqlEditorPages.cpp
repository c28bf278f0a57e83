// Gallery pages of the modal procedure and trigger editors (a new procedure's source and
// parameters pages, a new trigger's object and body pages) and of the triggers tab, over an
// offline Firebird 3 database.
#include "tests/gallery/Gallery.h"

#include "ibmodel/IBMeta.h"
#include "servers/ClassFactory.h"
#include "servers/IFServer.h"
#include "ibmodel/IBTables.h"
#include "subeditors/ModalViewProcF.h"
#include "ibmodel/IBTriggers.h"
#include "subeditors/ModalViewTrigF.h"
#include "subeditors/TriggersFm.h"
#include "widgets/treelist/TreeList.h"
#include "widgets/core/Actions.h"
#include "widgets/pages/PageControl.h"

using namespace harlock;

namespace {

// Builds the modal procedure and trigger editors, and the triggers tab, on an offline Firebird 3
// database made in memory, so the pages need no server. The template derives from the editor and
// adds the server, factory, installer and database the editor works with. NewProcedure and
// NewTrigger create such a form, pass its database to PrepareNewObject and select a page
// afterwards. The triggers tab gets a host widget instead, which holds the same set of objects,
// fills a table with triggers and opens the frame on it.
template <class TEditor>
class TGalleryPsqlEditor : public TEditor {
public:
    TGalleryPsqlEditor()
    {
        // Members are constructed before this body runs, so the server, factory and installer are
        // in place by the time the database is created.
        Database.reset(CreateMetaObject<TIFDatabase>(nullptr));
        Database->SetAlias("Designer");
        Database->SetOffline(true);
        Database->SetServerIdentity(skFirebird, 3.0);
        Database->SetIsParamCollationSupported(true);
        Database->SetIsParamDefaultSupported(true);
        Database->ClearModifications(false);
    }
    // Frees the database while the installer, factory and server still exist; those members go
    // after this body, and the TEditor part last of all.
    ~TGalleryPsqlEditor() override { Database.reset(); }
    // The server object answers the kinds' captions while the page lives.
    TIFServer Server;
    TIBClassFactory Factory;
    // Takes the addresses of the two members above, so it must stay declared after them;
    // destruction runs in reverse order and removes it first.
    TServerKindInstaller Installer{&Server, &Factory};
    std::unique_ptr<TIFDatabase> Database;
};

QWidget* NewProcedure(bool parameters)
{
    auto* form = CreateForm<TGalleryPsqlEditor<TfmModalViewProcedure>>();
    form->PrepareNewObject(QStringLiteral("NEW_PROCEDURE"), form->Database.get());
    if (parameters) {
        TParameterFrame* tab = form->ParameterFrame();
        // Runs the tab's own append action, once per parameter, instead of adding to the model
        // directly.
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
    // The event argument is a bit mask: one bit here means insert alone, while EMPLOYEE_BIU below
    // combines the insert and update bits. Owner and trigger settings are given before
    // PrepareNewObject.
    form->SetNewTrigger(true, TriggerEventBit(teInsert), 6);
    form->PrepareNewObject(QStringLiteral("EMPLOYEE_BI"), form->Database.get());
    if (body)
        form->SelectPage(form->tsTriggerBody);
    return form;
}

class TGalleryTriggersHost : public QWidget {
public:
    TGalleryTriggersHost()
    {
        resize(640, 420);
        Database.reset(CreateMetaObject<TIFDatabase>(nullptr));
        Database->SetAlias("Triggers");
        Database->SetOffline(true);
        Database->SetServerIdentity(skFirebird, 3.0);
        TIFTable* table = Database->GetTables()->Add();
        table->SetStateFlag(mstRefreshing, true);
        table->SetName("EMPLOYEE");
        table->SetStateFlag(mstRefreshing, false);
        struct Spec {
            const char* Name;
            bool Before;
            TTriggerEvents Events;
            int Position;
            bool Inactive;
        };
        // The rows vary what the tab has to tell apart: two events in one mask, before against
        // after, and an inactive trigger at position 5 instead of 0.
        const Spec specs[] = {
            {"EMPLOYEE_BIU", true, TriggerEventBit(teInsert) | TriggerEventBit(teUpdate), 0, false},
            {"EMPLOYEE_AI", false, TriggerEventBit(teInsert), 0, false},
            {"EMPLOYEE_AD_LOG", false, TriggerEventBit(teDelete), 5, true},
        };
        for (const Spec& spec : specs) {
            TIFTrigger* trigger = table->GetTriggerCollection()->Add();
            trigger->SetStateFlag(mstRefreshing, true);
            trigger->SetName(spec.Name);
            trigger->SetBefore(spec.Before);
            trigger->SetEvents(spec.Events);
            trigger->SetPosition(spec.Position);
            trigger->SetInactiveDirect(spec.Inactive);
            trigger->SetBody({"BEGIN", "  /* Trigger body */", "END"});
            trigger->SetStateFlag(mstRefreshing, false);
        }
        // Clears what the setup above may have recorded as changes, so the frame opens on an
        // unmodified model.
        Database->ClearModifications(false);
        Frame = CreateForm<TTriggersFrame>(this);
        // The frame is prepared with its parent and database first and opened second; focusing a
        // node below needs the tree that exists by then.
        PrepareSubObjFrame(Frame, this, nullptr, QStringLiteral("EMPLOYEE"), {}, Database.get(), this);
        OpenSubObjFrame(Frame, false, QStringLiteral("EMPLOYEE"), Database.get());
        // Neither index is checked, so the specs must leave at least one trigger in the first
        // group.
        Frame->tlObjects->SetFocusedNode(Frame->GroupNode(0)->Items(0));
    }
    ~TGalleryTriggersHost() override
    {
        // Deleted by hand because Qt would delete this child only in the QWidget destructor, after
        // the database and the other members are gone.
        delete Frame;
        Database.reset();
    }
    TIFServer Server;
    TIBClassFactory Factory;
    TServerKindInstaller Installer{&Server, &Factory};
    std::unique_ptr<TIFDatabase> Database;
    TTriggersFrame* Frame = nullptr;
};

} // namespace

HARLOCK_GALLERY_PAGE("TriggersFrame", "groups-and-ddl", [] { return new TGalleryTriggersHost; });
HARLOCK_GALLERY_PAGE("ModalTriggerEditor", "object", [] { return NewTrigger(false); });
HARLOCK_GALLERY_PAGE("ModalTriggerEditor", "body", [] { return NewTrigger(true); });
HARLOCK_GALLERY_PAGE("ModalProcedureEditor", "source", [] { return NewProcedure(false); });
HARLOCK_GALLERY_PAGE("ModalProcedureEditor", "parameters", [] { return NewProcedure(true); });
