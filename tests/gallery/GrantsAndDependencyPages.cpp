// Gallery pages of the privilege grid (over a scripted owner) and of the dependency tree
// view.
#include "tests/gallery/Gallery.h"

#include "ibmodel/IBMeta.h"
#include "shell/TolvBaseF.h"
#include "subeditors/GrantsFm.h"
#include "subeditors/ImgObjDepTreeView.h"
#include "widgets/core/ImageLists.h"
#include "widgets/treelist/TreeList.h"

#include <QScrollBar>

#include <map>
#include <optional>

using namespace harlock;

namespace {

// What the scripted owner knows about one object. OnFill passes Kind on, OnQuery answers question
// 1 from Owned, and OnGetPrivileges hands out Flags and Record.
struct GalleryObject {
    int Kind;
    bool Owned;
    TIBPrivilegeRecord Record;
    int Flags;
};

// Turns (index, state) pairs into a record. Indexes that are not listed keep their zero, and a
// repeated index takes the last state. The index is not range-checked, so it must fit the record.
// {{1, 2}, {2, 1}} gives record[1] = 2 and record[2] = 1.
TIBPrivilegeRecord States(std::initializer_list<std::pair<int, int>> states)
{
    TIBPrivilegeRecord record{};
    for (auto [privilege, state] : states)
        record[size_t(privilege)] = uint8_t(state);
    return record;
}

const std::map<QString, GalleryObject>& Objects()
{
    // Built on the first call and shared by the grants pages. The map sorts by name, so OnFill
    // adds CUSTOMERS, D_MONEY, E_NO_STOCK, ORDERS and so on, not the order written here.
    static const std::map<QString, GalleryObject> objects = {
        {"CUSTOMERS", {2, false, States({{1, 2}, {2, 1}}), cpfUpdate}},
        {"ORDERS", {2, false, States({{1, 1}, {2, 1}, {3, 1}, {5, 1}}), 0}},
        {"ORDER_LINES", {2, true, {}, 0}},
        {"ORDERS_OPEN", {28, false, States({{1, 1}}), 0}},
        {"ORDER_BOOK", {26, false, States({{6, 2}}), 0}},
        {"P_CLOSE_ORDER", {26, false, {}, 0}},
        {"ORDER_ID_GEN", {59, false, States({{10, 1}}), 0}},
        {"E_NO_STOCK", {87, false, {}, 0}},
        {"D_MONEY", {64, false, States({{10, 1}}), 0}},
    };
    return objects;
}

TIFDatabase* GalleryDatabase()
{
    static TIFDatabase* db = CreateMetaObject<TIFDatabase>(nullptr);
    return db;
}

// The callbacks capture nothing, so they stay valid after this function returns and can be called
// for as long as the frame lives.
QWidget* GrantsPage(const QString& filter, bool group)
{
    auto* frame = CreateForm<TGrantsFrame>(nullptr);
    frame->resize(720, 420);
    frame->tlGrants->SetImages(CreateNodeImages(frame));
    frame->SetDatabase(GalleryDatabase());
    frame->OnFill = [](TGrantsFrame* f) {
        for (const auto& [name, object] : Objects())
            f->AddObject(name, {}, object.Kind);
    };
    // Question 0 is true even for an unknown name. Question 1 is true for ORDER_LINES alone, the
    // one owned entry. Other questions are true for names in the map.
    frame->OnQuery = [](TGrantsFrame*, const QString& name, int question, int) {
        if (question == 0)
            return true;
        const auto it = Objects().find(name);
        return it != Objects().end() && (question == 1 ? it->second.Owned : true);
    };
    frame->OnGetPrivileges = [](TGrantsFrame*, const QString& name, int& flags,
                                std::optional<TIBPrivilegeRecord>& record, int, const QString& column) {
        const auto it = Objects().find(name);
        if (it == Objects().end())
            return;
        // A column query leaves flags alone and fills the record for NAME only, so the other
        // columns keep what the caller passed in.
        if (!column.isEmpty()) {
            if (column == "NAME")
                record = States({{5, 1}});
            return;
        }
        flags = it->second.Flags;
        // An object without states, such as P_CLOSE_ORDER, gets its flags but leaves the optional
        // as it came, which keeps "no record" apart from a record of zeros.
        if (it->second.Record != TIBPrivilegeRecord{})
            record = it->second.Record;
    };
    frame->OnGetColumns = [](TGrantsFrame*, const QString&, QStringList& columns, int) {
        columns = {"ID", "NAME", "CITY", "CREDIT_LIMIT"};
    };
    frame->OnCanShowColumns = [](TGrantsFrame* f, int kind, QString& caption) {
        caption = QStringLiteral("Column privileges of %1").arg(f->CurrentName());
        return kind == 2 || kind == 28;
    };
    frame->SetNameFilter(filter);
    frame->SetGroupByType(group);
    frame->Refresh();
    // The one filter in use, "ord", does not occur in CUSTOMERS, so a filtered page focuses ORDERS
    // instead.
    const QString focus = filter.isEmpty() ? QStringLiteral("CUSTOMERS") : QStringLiteral("ORDERS");
    if (TcxTreeListNode* node = frame->tlGrants->FindNodeByText(focus, 0))
        frame->tlGrants->setCurrentItem(node, frame->tlcGrantsUpdate->ItemIndex());
    // Both handlers are called directly, after the current item is set, so their work for that
    // item is done before the page is returned.
    frame->ColTimerTimer();
    frame->ActionTimerTimer();
    return frame;
}

// Both sides of T_ORDERS, a cycle of two tables and a procedure reached twice.
void FillSample(TImgObjDepTreeView& view)
{
    // Each link gives a name and its kind, then the kind and name of the second object. An object
    // must carry the same kind in every link: T_ORDERS is 2 throughout.
    view.AddLink("T_ORDERS", 2, 28, "V_OPEN_ORDERS");
    view.AddLink("T_ORDERS", 2, 26, "P_BOOK_ORDER");
    view.AddLink("V_OPEN_ORDERS", 28, 26, "P_BOOK_ORDER");
    view.AddLink("P_BOOK_ORDER", 26, 60, "TRG_ORDERS_AU");
    view.AddLink("T_ORDERS", 2, 60, "TRG_ORDERS_AU");
    view.AddLink("D_MONEY", 64, 2, "T_ORDERS");
    view.AddLink("G_ORDER_ID", 59, 2, "T_ORDERS");
    view.AddLink("T_CUSTOMERS", 2, 2, "T_ORDERS");
    view.AddLink("D_MONEY", 64, 2, "T_CUSTOMERS");
    view.AddLink("T_ORDERS", 2, 2, "T_CUSTOMERS");
    view.AddLink("T_REGIONS", 2, 2, "T_CUSTOMERS");
    view.AddLink("T_CUSTOMERS", 2, 2, "T_REGIONS");
}

QWidget* DependencyPage(TDependencyType style)
{
    auto* view = new TImgObjDepTreeView(nullptr, QStringLiteral("tvDependencies"));
    view->resize(760, 300);
    view->SetImages(CreateNodeImages(view));
    FillSample(*view);
    view->SetViewStyle(style);
    // Name and kind must match those used in FillSample. The root is chosen last, when links and
    // style are already in place.
    view->SetRootByName("T_ORDERS", 2);
    return view;
}

} // namespace

HARLOCK_GALLERY_PAGE("GrantsFrame", "column-grid", [] { return GrantsPage({}, false); });
HARLOCK_GALLERY_PAGE("GrantsFrame", "filtered-grouped", [] { return GrantsPage(QStringLiteral("ord"), true); });
HARLOCK_GALLERY_PAGE("GrantsFrame", "grouped", [] { return GrantsPage({}, true); });
HARLOCK_GALLERY_PAGE("DepTreeView", "both-sides", [] { return DependencyPage(dtBoth); });
HARLOCK_GALLERY_PAGE("DepTreeView", "dependents-only", [] { return DependencyPage(dtDependent); });
HARLOCK_GALLERY_PAGE("DepTreeView", "depends-on-only", [] { return DependencyPage(dtDependOn); });
