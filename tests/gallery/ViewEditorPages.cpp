// Gallery pages of the view editor over an offline Firebird 3 database: the View tab in
// the visual editor, the Fields tab beside the text editor, the Plan, Triggers and Results
// tabs.
#include "tests/gallery/Gallery.h"

#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBMetaItems.h"
#include "ibmodel/IBTriggers.h"
#include "ibmodel/IBViews.h"
#include "objeditors/ViewViewF.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/plan/IBPlanFm.h"
#include "subeditors/SubObjFm.h"
#include "subeditors/ParametersFm.h"
#include "subeditors/TriggersFm.h"
#include "widgets/treelist/TreeList.h"

#include <QTabWidget>

using namespace harlock;

namespace {

// The text names two columns, and the loop in ViewWindow counts on their order when it gives the
// first a length of 15 and the others 10.
const char* const ViewText =
    "CREATE VIEW COUNTRY_LIST (\r\n"
    "  COUNTRY,\r\n"
    "  CURRENCY)\r\n"
    "AS\r\n"
    "select COUNTRY, CURRENCY\r\n"
    "from COUNTRY\r\n"
    "where CURRENCY <> 'Euro'";

// One editor is built the same way for each state, and the branches at the end then bring one tab
// to the front. "view" matches no branch, so it keeps the tab the editor opens with.
QWidget* ViewWindow(const QString& state)
{
    auto* editor = new TfmViewView;
    editor->AfterConstruction();
    editor->SetSkipConnectCheck(true);
    editor->resize(900, 640);
    auto* db = CreateMetaObject<TIFDatabase>(nullptr);
    // Made without an owner, the database is handed to the editor here and is deleted with it.
    db->setParent(editor);
    db->SetAlias("Employee");
    db->SetOffline(true);
    // Offline there is no server to report its kind and version, so they are stated here, before
    // the editor takes the database.
    db->SetServerIdentity(skFirebird, 3.0);
    // The view and table lists are marked as read although they are empty, because no server can
    // fill them. The cast skips a kind that answers no such collection.
    for (int kind : {ifobView, ifobTable})
        if (auto* items = qobject_cast<TMetaItemsCollection*>(db->GetObjectCollection(kind)))
            items->SetRefreshed(true);
    db->ClearModifications(false);
    editor->NewObjectFromText(db, QString(), QString::fromLatin1(ViewText));
    // Offline the columns have no types: they get those the server would describe.
    for (int32_t i = 0; i < editor->Fields()->Count(); ++i) {
        // Column 0, COUNTRY, becomes a varchar of 15 characters and column 1, CURRENCY, one of 10.
        TIFFieldData* type = editor->Fields()->GetItem(i)->FieldType();
        type->SetDataType(ibftVarchar);
        type->SetCharacterLen(i == 0 ? 15 : 10);
    }
    // The grid is filled after the loop, so that it shows the types set there.
    if (TParameterFrame* frame = editor->ParameterFrame())
        frame->FillGrid();
    editor->RefreshExplorerPane();
    if (state == QLatin1String("fields")) {
        editor->ShowTextEditor();
        editor->Pages->setTabVisible(editor->Pages->indexOf(editor->tsParameters), true);
        editor->PlaceParameterFrame(true);
        editor->Pages->setCurrentWidget(editor->tsParameters);
    } else if (state == QLatin1String("plan")) {
        editor->Pages->setTabVisible(editor->Pages->indexOf(editor->tsDiagram), true);
        editor->Pages->setCurrentWidget(editor->tsDiagram);
        // Statement and plan are both passed as text, so the diagram is drawn without preparing
        // anything on a server.
        editor->frmPlan->DrawPlan(QStringLiteral("select COUNTRY, CURRENCY from COUNTRY where CURRENCY <> 'Euro'"),
                                  QStringLiteral("PLAN (COUNTRY NATURAL)"));
    } else if (state == QLatin1String("triggers")) {
        auto* views = qobject_cast<TIFViews*>(db->GetObjectCollection(ifobView));
        TIFView* view = views->Add();
        // The flag is raised around the setters and lowered again, here and for the trigger below,
        // so that the values go in as those of a refresh and not as a user's changes.
        view->SetStateFlag(mstRefreshing, true);
        view->SetName("COUNTRY_LIST");
        view->SetStateFlag(mstRefreshing, false);
        TIFTrigger* trigger = view->GetTriggers()->Add();
        trigger->SetStateFlag(mstRefreshing, true);
        trigger->SetName("COUNTRY_LIST_BI");
        trigger->SetBefore(true);
        // The events are a set of bits, so the single event is turned into its bit first.
        trigger->SetEvents(TriggerEventBit(teInsert));
        trigger->SetBody({"BEGIN", "  INSERT INTO COUNTRY VALUES (NEW.COUNTRY, NEW.CURRENCY);", "END"});
        trigger->SetStateFlag(mstRefreshing, false);
        // Adding the view and the trigger can mark the database as modified again, so the mark is
        // cleared a second time before the frame opens.
        db->ClearModifications(false);
        editor->Pages->setTabVisible(editor->Pages->indexOf(editor->tsTriggers), true);
        editor->Pages->setCurrentWidget(editor->tsTriggers);
        auto* frame = CreateForm<TTriggersFrame>(editor);
        // The frame is bound to its pane, its database and the name COUNTRY_LIST before it is
        // opened. The view must already stand in the collection under that name.
        PrepareSubObjFrame(frame, editor, nullptr, QStringLiteral("COUNTRY_LIST"), {}, db, editor->paTriggers);
        OpenSubObjFrame(frame, false, QStringLiteral("COUNTRY_LIST"), db);
        // The first group has a first item only because the trigger was added above and the frame
        // opened after that.
        frame->tlObjects->SetFocusedNode(frame->GroupNode(0)->Items(0));
    } else if (state == QLatin1String("results")) {
        editor->ResultsPane();
        editor->Pages->setTabVisible(editor->Pages->indexOf(editor->tsResults), true);
        editor->Pages->setCurrentWidget(editor->tsResults);
    }
    return editor;
}

} // namespace

HARLOCK_GALLERY_PAGE("ViewEditor", "view", [] { return ViewWindow("view"); });
HARLOCK_GALLERY_PAGE("ViewEditor", "fields", [] { return ViewWindow("fields"); });
HARLOCK_GALLERY_PAGE("ViewEditor", "plan", [] { return ViewWindow("plan"); });
HARLOCK_GALLERY_PAGE("ViewEditor", "triggers", [] { return ViewWindow("triggers"); });
HARLOCK_GALLERY_PAGE("ViewEditor", "results", [] { return ViewWindow("results"); });
