// The Dependencies tab of the object editors, the Dependency Tree window in its layout
// styles and the print preview of its diagram.
#include "tests/gallery/Gallery.h"

#include "ibmodel/IBMeta.h"
#include "servers/ClassFactory.h"
#include "servers/IFServer.h"
#include "settings/IBOptions.h"
#include "shell/ImagesDm.h"
#include "shell/dialogs/BasePrintOptionsF.h"
#include "shell/dialogs/WaitingFm.h"
#include "shell/TolvBaseF.h"
#include "subeditors/BaseDepTreePrintPreviewF.h"
#include "subeditors/DependencyFm.h"
#include "subeditors/IBDepTreeF.h"
#include "subeditors/ImgObjDepTreeView.h"
#include "sqleditor/BaseDDLFm.h"
#include "sqleditor/dnTitlePanel.h"

#include <QLabel>
#include <QProgressBar>
#include <QTreeWidget>

#include <memory>

using namespace harlock;

namespace {

// Creates just what is not there yet, since another page in the same process may already have set
// up the server kind or the settings. It can be called any number of times and has to run before a
// page uses those globals.
void EnsureServerKind()
{
    if (!GetServerKind()) {
        static TIFServer server;
        static TIBClassFactory factory;
        // Constructed after the server and the factory it points to, so at exit it is destroyed
        // before them.
        static const auto installer = std::make_unique<TServerKindInstaller>(&server, &factory);
    }
    if (!GetAppSettings())
        CreateAppSettings();
    if (!dmImages()) {
        static const auto images = std::make_unique<TdmImages>();
    }
}

// What ORDERS has around it: a view over three of its columns, a procedure and a trigger
// depending on it; a domain and a generator it depends on.
QList<TDependencyPair> OrderPairs()
{
    // In each pair the object depended on comes first and the dependent second. The flag is false
    // where ORDERS is the first and true where one of its fields is the second, so three pairs
    // belong to the upper question and four to the other. D_MONEY appears twice because two fields
    // use it.
    return {
        {"ORDERS", ifobTable, "V_OPEN_ORDERS", ifobView, false},
        {"ORDERS", ifobTable, "P_BOOK_ORDER", ifobProcedure, false},
        {"ORDERS", ifobTable, "TRG_ORDERS_BI", ifobTrigger, false},
        {"D_MONEY", ifobDomain, "ORDERS.AMOUNT", ifobField, true},
        {"D_MONEY", ifobDomain, "ORDERS.TAX", ifobField, true},
        {"G_ORDER_ID", ifobGenerator, "ORDERS.ID", ifobField, true},
        {"CUSTOMERS", ifobTable, "ORDERS.CUSTOMER_ID", ifobField, true},
    };
}

// State 0 shows loaded results, 1 an analysis in progress and any other value the message for no
// dependencies. The states are set by hand on the frame's widgets.
TDependencyFrame* TabPage(int mode, int state)
{
    EnsureServerKind();
    auto* frame = new TDependencyFrame(nullptr, mode);
    frame->resize(760, 520);
    frame->frmOnObjCapt->SetTitle(QStringLiteral(" Objects that depend on <ORDERS>"));
    frame->frmObjOnCapt->SetTitle(QStringLiteral(" Objects that <ORDERS> depends on"));
    if (state == 0) {
        frame->LoadResults(OrderPairs());
        frame->tlOnObj->expandAll();
        frame->tlObjOn->expandAll();
        // The item can lie below a group, hence the recursive search. value(0) gives null on an
        // empty list, so a tree without the view is simply left without a selection.
        if (QTreeWidgetItem* view = frame->tlOnObj->findItems("V_OPEN_ORDERS", Qt::MatchRecursive | Qt::MatchExactly).value(0))
            frame->tlOnObj->setCurrentItem(view);
        // What the worker reads for the focused view.
        frame->frmDDL->SetText(QStringLiteral("CREATE VIEW V_OPEN_ORDERS(\n    ID,\n    CUSTOMER_ID,\n    AMOUNT)\n"
                                              "AS\nselect ID, CUSTOMER_ID, AMOUNT from ORDERS\nwhere SHIPPED is null;"));
        frame->laStatus->setText(QStringLiteral("Process completed successfully!"));
    } else if (state == 1) {
        frame->frmWaiting->ShowWaiting();
        frame->laStatus->setText(QStringLiteral("Dependence Analysis..."));
        // Four of ten steps, so the bar stands still at 40 percent.
        frame->pbProgress->setRange(0, 10);
        frame->pbProgress->setValue(4);
        frame->pbProgress->show();
    } else {
        frame->laStatus->setText(QStringLiteral("Process completed successfully!"));
        frame->frmWaiting->ShowWaitingText(QStringLiteral("There are no dependencies for table 'LONE'."));
    }
    return frame;
}

// Here the dependent comes first and what it depends on second, the reverse of OrderPairs.
// P_BOOK_ORDER needs both ORDERS and V_OPEN_ORDERS, so the diagram has a node reached by two
// paths.
QList<TDepTreeLink> DiagramLinks()
{
    return {
        {"V_OPEN_ORDERS", 28, "ORDERS", 2},  {"P_BOOK_ORDER", 26, "ORDERS", 2},
        {"P_BOOK_ORDER", 26, "V_OPEN_ORDERS", 28}, {"TRG_ORDERS_BI", 60, "ORDERS", 2},
        {"TRG_ORDERS_BI", 60, "G_ORDER_ID", 59}, {"ORDERS", 2, "D_MONEY", 64},
        {"ORDERS", 2, "CUSTOMERS", 2},        {"CUSTOMERS", 2, "REGIONS", 2},
    };
}

void FillDiagram(TImgObjDepTreeView& view)
{
    // AddLink takes the two kinds side by side between the names, with the depended-on side first.
    // Swapping the sides would still compile but turn the arrows round.
    for (const TDepTreeLink& link : DiagramLinks())
        view.AddLink(link.DependedOn, link.DependedOnKind, link.DependentKind, link.Dependent);
}

TfmIBDepTree* WindowPage(int style)
{
    EnsureServerKind();
    // The style goes into the shared settings before the window is created. It stays there
    // afterwards, so each call sets its own.
    GetAppSettings()->GetToolOptions()->DepTreeViewStyle = TBaseToolOptions::TDepTreeViewStyle(style);
    auto* window = CreateForm<TfmIBDepTree>();
    window->resize(900, 520);
    window->SetObject(QStringLiteral("CUSTOMERS"), 2);
    window->ShowLinks(DiagramLinks());
    // The links must be loaded by now, as FindItem looks in the diagram and needs both the name
    // and the kind. ORDERS is chosen last and is therefore the final choice.
    window->ItemChosen(window->dtvDep->FindItem("REGIONS", 2));
    window->ItemChosen(window->dtvDep->FindItem("ORDERS", 2));
    return window;
}

QWidget* PreviewPage()
{
    EnsureServerKind();
    auto* preview = new TfmBaseDepTreePrintPreview;
    // The view only supplies the diagram to be printed, so it is hidden; as a child of the preview
    // it lives as long as the preview does.
    auto* view = new TImgObjDepTreeView(preview, QStringLiteral("dtvPrinted"));
    view->hide();
    view->SetImages(dmImages()->ImageList);
    FillDiagram(*view);
    // The root is looked up by name, so this has to follow FillDiagram.
    view->SetRootByName("ORDERS", 2);
    // Passed by address, so the options are static and remain valid while the preview is open.
    static TPrintOptions options;
    options.HeaderText = QStringLiteral("Dependencies of ORDERS");
    preview->SetDiagram(view, &options);
    preview->PreparePreview();
    preview->SetZoom(60);
    return preview;
}

} // namespace

HARLOCK_GALLERY_PAGE("DependenciesTab", "both-trees-and-ddl", [] { return TabPage(0, 0); });
HARLOCK_GALLERY_PAGE("DependenciesTab", "loading", [] { return TabPage(0, 1); });
HARLOCK_GALLERY_PAGE("DependenciesTab", "no-dependencies", [] { return TabPage(0, 2); });
// Modes 1 and 2 load the same pairs as mode 0, so the pages differ only in what the frame does
// with its mode.
HARLOCK_GALLERY_PAGE("DependenciesTab", "mode-1-dependents", [] { return TabPage(1, 0); });
HARLOCK_GALLERY_PAGE("DependenciesTab", "mode-2-depends-on", [] { return TabPage(2, 0); });
HARLOCK_GALLERY_PAGE("DependencyTree", "show-all", [] { return WindowPage(0); });
HARLOCK_GALLERY_PAGE("DependencyTree", "depending-on-root", [] { return WindowPage(1); });
HARLOCK_GALLERY_PAGE("DependencyTree", "root-depends-on", [] { return WindowPage(2); });
HARLOCK_GALLERY_PAGE("DependencyTree", "print-preview", [] { return PreviewPage(); });
