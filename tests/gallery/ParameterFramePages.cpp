// Gallery pages of the parameters and variables tab: a procedure's three pages, a function
// with its fixed output, a trigger's variables, a view's fields, and the type popup on a
// data type and on a cursor; over an offline Firebird 3 database.
#include "tests/gallery/Gallery.h"

#include "ibmodel/IBDomains.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBPsqlObjects.h"
#include "ibmodel/IBViews.h"
#include "metamodel/servers/NodeKinds.h"
#include "servers/ClassFactory.h"
#include "servers/IFServer.h"
#include "sqleditor/EditFm.h"
#include "subeditors/ParametersFm.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QVBoxLayout>

using namespace harlock;

namespace {

// Each page builds a host widget, gives it hand-made parameter lists or the fields of a view, and
// passes it to ShowParameterFrame, which creates the frame that asks the host for its data. Lists,
// fields and frames share one offline database, so the domain D_NAME can be referred to by name
// from any of them. The popup pages add a second step that works on the finished window: it
// focuses a row of the active grid and opens the type popup there.
TIFDatabase* PsqlDatabase()
{
    // Built by the first call and returned unchanged by later ones, so a change made to it by one
    // page would be seen by the pages after it. Nothing here deletes it.
    static TIFDatabase* db = [] {
        TIFDatabase* made = CreateMetaObject<TIFDatabase>(nullptr);
        made->SetAlias("Psql");
        made->SetOffline(true);
        made->SetServerIdentity(skFirebird, 3.0);
        made->SetIsParamCollationSupported(true);
        made->SetIsParamDefaultSupported(true);
        auto* domains = qobject_cast<TIFDomains*>(made->GetObjectCollection(ifobDomain));
        TIFDomain* domain = domains->Add();
        // The refreshing flag is up just while the name and type are filled in, the same bracket
        // that the parameters and fields below use. It has to come down again before the object is
        // used.
        domain->SetStateFlag(mstRefreshing, true);
        domain->SetName("D_NAME");
        domain->GetDataType()->SetDataType(ibftVarchar);
        domain->GetDataType()->SetCharacterLen(40);
        domain->SetStateFlag(mstRefreshing, false);
        made->ClearModifications(false);
        return made;
    }();
    return db;
}

// One row of sample data. The members after Type have defaults, so {"SINCE", ibftDate} is a
// complete row: no domain, default or comment, and nulls allowed. The pointers are not copied, so
// they must point to literals or other text that outlives the call.
struct TParamSpec {
    const char* Name;
    TIFFieldType Type;
    const char* Domain = nullptr;
    const char* Default = nullptr;
    const char* Comment = nullptr;
    bool NotNull = false;
};

// TItem decides which kind of parameter the list creates. The list gets its database before the
// first item is added, and the items take their positions from the order of the rows, counting
// from 0.
template <class TItem>
TIFParameters* MakeList(QObject* owner, std::initializer_list<TParamSpec> specs)
{
    TIFParameters* list = TIFParameters::Create<TItem>(owner);
    list->SetDatabase(PsqlDatabase());
    int position = 0;
    for (const TParamSpec& spec : specs) {
        TIFParameter* item = list->Add();
        item->SetStateFlag(mstRefreshing, true);
        item->SetName(spec.Name);
        item->GetDataType()->SetDataType(spec.Type);
        // Other types need no length here. CUSTOMER_NAME, for example, is first given 30
        // characters and then, in the next step, the domain D_NAME, which is itself 40 long.
        if (spec.Type == ibftVarchar)
            item->GetDataType()->SetCharacterLen(30);
        // Naming the domain is not enough: the inheritance mode must also say that the item is
        // based directly on it. Rows without a domain keep the mode they were created with.
        if (spec.Domain) {
            item->SetAncestor(QString::fromLatin1(spec.Domain));
            item->SetInheritanceMode(ifimDirectDomain);
        }
        if (spec.Default)
            item->SetDefaultValue(QString::fromLatin1(spec.Default));
        if (spec.Comment)
            item->SetComment(QString::fromLatin1(spec.Comment));
        item->SetNotNull(spec.NotNull);
        item->SetPos(position++);
        item->SetStateFlag(mstRefreshing, false);
    }
    return list;
}

class TGalleryParamHost : public QWidget, public IParameterFrameHost {
public:
    explicit TGalleryParamHost(int kind) : Kind(kind)
    {
        resize(760, 400);
        setWindowTitle(QStringLiteral("Parameters"));
    }
    // The index is not checked, so it must be 0, 1 or 2. The result is null for a list that the
    // page did not fill.
    TIFParameters* GetParameterList(int index) override { return Lists[index]; }
    TMetaItemsCollection* GetViewFieldList() override { return Fields; }
    int GetParameterHostKind() const override { return Kind; }

    // The server object answers the kinds' captions while the page lives.
    TIFServer Server;
    TIBClassFactory Factory;
    // Takes the addresses of Server and Factory, so it must stay declared after them: members are
    // built in this order and destroyed in reverse, which keeps both alive for as long as the
    // installer exists.
    TServerKindInstaller Installer{&Server, &Factory};
    // Slot 0 holds the input parameters, 1 the output parameters and 2 the variables. A trigger
    // fills slot 2 alone, and a view leaves all three null and uses Fields instead.
    TIFParameters* Lists[3] = {};
    TMetaItemsCollection* Fields = nullptr;
    int Kind;
    TParameterFrame* Frame = nullptr;
};

// Fills the lists that suit the kind, shows the frame and turns to the wanted page. The page
// number goes to the frame as it is, and must name a page that the flags let it show.
TGalleryParamHost* ProcedureHost(int kind, int flags, int page)
{
    auto* host = new TGalleryParamHost(kind);
    if (kind == ogFunctions) {
        host->Lists[0] = MakeList<TIFInputParameter>(host, {{"X", ibftInteger, nullptr, "1"}});
        host->Lists[1] = MakeList<TIFOutputParameter>(host, {{"RESULT", ibftNumeric}});
    } else if (kind == ogProcedures) {
        host->Lists[0] = MakeList<TIFInputParameter>(
            host, {{"CUSTOMER_ID", ibftInteger, nullptr, nullptr, "The customer to list", true},
                   {"CUSTOMER_NAME", ibftVarchar, "D_NAME", "'nobody'"},
                   {"SINCE", ibftDate}});
        host->Lists[1] = MakeList<TIFOutputParameter>(
            host, {{"ORDER_NO", ibftInteger, nullptr, nullptr, "Order number", true},
                   {"TOTAL", ibftDouble}});
    }
    // Filled for every kind, since procedures, functions and triggers can all declare variables.
    // C_ORDERS has no data type because it is turned into a cursor below.
    host->Lists[2] = MakeList<TIFContextVariable>(host, {{"COUNTER", ibftInteger, nullptr, "0"},
                                                         {"LAST_NAME", ibftVarchar, "D_NAME"},
                                                         {"C_ORDERS", ibftUnknown}});
    // Index 2 is C_ORDERS, the third row above; a row inserted before it would move the cursor
    // query to another variable. The query is stored as the default value of the item.
    auto* cursor = qobject_cast<TIFParameter*>(host->Lists[2]->GetItem(2));
    cursor->SetStateFlag(mstRefreshing, true);
    cursor->SetDefaultValue(QStringLiteral("SELECT ORDER_NO, TOTAL FROM ORDERS WHERE CUSTOMER_ID = :CUSTOMER_ID"));
    cursor->SetStateFlag(mstRefreshing, false);
    // Sets host->Frame, which is null until this call, so the lists must be ready before it and
    // the page can be chosen only after it.
    ShowParameterFrame(host->Frame, host, host, nullptr, QStringLiteral("P_ORDERS"), flags, PsqlDatabase());
    host->Frame->pcObjects->SetActivePage(host->Frame->Page(page), true);
    return host;
}

// Shows the fields of a view instead of parameter lists. The host becomes the parent of the view,
// so the field list that it hands to the frame stays valid while the window lives.
TGalleryParamHost* ViewHost()
{
    auto* host = new TGalleryParamHost(-1);
    auto* view = CreateMetaObject<TIFView>(nullptr);
    view->setParent(host);
    view->SetName("V_ORDERS");
    int position = 0;
    for (const char* name : {"ORDER_NO", "CUSTOMER", "TOTAL"}) {
        TIFField* field = view->GetFields()->Add();
        // The fields are told their database and owner by hand, because the view itself was
        // created without a database.
        field->SetStandaloneDatabase(PsqlDatabase());
        field->SetStandaloneOwnerName("V_ORDERS");
        field->SetStateFlag(mstRefreshing, true);
        field->SetName(name);
        // The position picks the look of each row: 0 gives ORDER_NO, an integer that is not null;
        // 1 gives CUSTOMER, a varchar(40) on D_NAME; 2 gives TOTAL, a nullable integer.
        field->FieldType()->SetDataType(position == 1 ? ibftVarchar : ibftInteger);
        if (position == 1) {
            field->FieldType()->SetCharacterLen(40);
            field->SetDomain("D_NAME");
        }
        field->SetNotNull(position == 0);
        // The counter moves on only here, after the tests above have read it for the current
        // field.
        field->SetPos(position++);
        field->SetStateFlag(mstRefreshing, false);
    }
    host->Fields = view->GetFields();
    ShowParameterFrame(host->Frame, host, host, nullptr, QStringLiteral("V_ORDERS"),
                       TParameterFrame::pfFields, PsqlDatabase());
    return host;
}

// Works only on windows made by ProcedureHost or ViewHost, as the cast is unchecked. The row
// counts from 0 in the grid of the page that is active at that moment, and it must be focused
// before the popup opens.
void OpenPopupOnRow(QWidget* window, int row)
{
    auto* host = static_cast<TGalleryParamHost*>(window);
    TcxTreeList* grid = host->Frame->ActiveGrid();
    grid->SetFocusedNode(grid->Items(row));
    host->Frame->ShowTypePopup();
}

} // namespace

HARLOCK_GALLERY_PAGE("ParameterFrame", "procedure-input", [] { return ProcedureHost(ogProcedures, 7, 0); });
HARLOCK_GALLERY_PAGE("ParameterFrame", "procedure-output", [] { return ProcedureHost(ogProcedures, 7, 1); });
HARLOCK_GALLERY_PAGE("ParameterFrame", "procedure-variables", [] { return ProcedureHost(ogProcedures, 7, 2); });
HARLOCK_GALLERY_PAGE("ParameterFrame", "function-fixed-output", [] { return ProcedureHost(ogFunctions, 23, 1); });
// The page number is still 2 although the trigger has no parameters: pages are numbered by list,
// not by what is visible.
HARLOCK_GALLERY_PAGE("ParameterFrame", "trigger-variables", [] { return ProcedureHost(ogTriggers, 4, 2); });
HARLOCK_GALLERY_PAGE("ParameterFrame", "view-fields", [] { return ViewHost(); });
// Row 1 is CUSTOMER_NAME, the input parameter based on D_NAME.
HARLOCK_GALLERY_PAGE("ParameterFrame", "type-popup-domain", [] { return ProcedureHost(ogProcedures, 7, 0); },
                     [](QWidget* window) { OpenPopupOnRow(window, 1); });
// Row 2 is C_ORDERS, the variable that holds the cursor query.
HARLOCK_GALLERY_PAGE("ParameterFrame", "type-popup-cursor", [] { return ProcedureHost(ogProcedures, 7, 2); },
                     [](QWidget* window) { OpenPopupOnRow(window, 2); });
