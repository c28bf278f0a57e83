// Gallery pages of the query builder's table and procedure boxes, its links by join
// kind and the link properties dialog.

#include "tests/gallery/Gallery.h"

#include "querybuilder/QBLinkProp.h"
#include "settings/QBStyles.h"
#include "sqlparse/qb/QBParser.h"

#include <QVBoxLayout>

namespace harlock::gallery {
namespace {

// Builds windows that show query boxes and links in fixed states and registers them as gallery
// pages. A TGalleryBoxOwner holds the parser, palette and style and answers the work area's
// questions about them; Boxes, JoinKinds and FieldTypes fill it through Table and Link and hand it
// over as the page. Boxes have to exist before links, because a link is made from a row of each
// box. The dialog page keeps such an owner hidden, only to have a real link to edit.
TQBFieldList Columns(std::initializer_list<const char*> names, uint8_t type = 1)
{
    TQBFieldList list;
    for (const char* n : names)
        list.append({QLatin1String(n), type, 2});
    return list;
}

class TGalleryBoxOwner : public QWidget, public TQBWorkAreaOwner {
public:
    explicit TGalleryBoxOwner(TQBStyle::TQBTableStyle look, QWidget* parent = nullptr) : QWidget(parent)
    {
        // Done before the area exists, since Table and Link cast what the area creates to TQBTable
        // and TQBLink and use the result unchecked.
        InstallQBFloatObjects();
        Style.SetTableStyle(look);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        Area = new TQBWorkArea(this);
        layout->addWidget(Area);
        resize(760, 470);
    }
    // The area is a child widget, and QWidget deletes its children only after this class's members
    // are gone. Deleting it here ends it while Parser, Palette and Style, which it reaches through
    // the owner interface, are still alive.
    ~TGalleryBoxOwner() override { delete Area; }
    // The interface asks for a mutable parser from a const method, so the area can change Parser
    // through this pointer.
    TQBSelectParser* QueryParser() const override { return const_cast<TQBSelectParser*>(&Parser); }
    const TQBPalette* QBPalette() const override { return &Palette; }
    const TQBStyle* QBStyle() const override { return &Style; }
    bool ShowFieldTypes() const override { return FieldTypes; }
    // Tied to the same flag as ShowFieldTypes: with FieldTypes on, types are shown and the
    // selection is not hidden.
    bool HideSelection() const override { return !FieldTypes; }

    // A height of 0 in the rectangle keeps the height the box already has: QRect(30, 30, 170, 0)
    // places it at 30, 30 with width 170 and its own height.
    TQBTable* Table(const char* name, const char* alias, const TQBFieldList& fields, const QRect& at)
    {
        auto* box = dynamic_cast<TQBTable*>(Area->AddTable(QLatin1String(name), QLatin1String(alias), fields));
        box->SetBounds(at.left(), at.top(), at.width(), at.height() > 0 ? at.height() : box->Height());
        return box;
    }
    TQBLink* Link(TQBTable* a, int ra, TQBTable* b, int rb, uint8_t kind)
    {
        // The boxes go in as a, b but their rows as b, a. Link(customer, 0, sales, 1, 1) thus
        // passes row 1 of sales before row 0 of customer. The row indexes are not checked.
        auto* link = dynamic_cast<TQBLink*>(Area->AddLink(a, b, b->Rows()[rb], a->Rows()[ra]));
        link->Pair()->JoinKind = kind;
        return link;
    }
    // Adds a bend between points 1 and 2 and moves it to the given place. DragPoint is set to
    // their midpoint first, for example (250, 60) for (200, 40) and (300, 80). The new point takes
    // index 2, and the ends are recalculated once it has moved. The link needs at least three
    // points beforehand.
    static void Bend(TQBLink* link, const QPoint& at)
    {
        link->DragPoint = (link->Points()[1] + link->Points()[2]) / 2;
        link->InsertPoint();
        link->SetPoint(2, at);
        link->RecalcEnds();
    }

    TQBSelectParser Parser;
    TQBPalette Palette;
    TQBStyle Style;
    TQBWorkArea* Area = nullptr;
    // Rows with their types, and the focused row shown in every box.
    bool FieldTypes = false;
};

// An active table with a scroll bar, a procedure with parameter rows, a collapsed box and
// two links.
TGalleryBoxOwner* Boxes(TQBStyle::TQBTableStyle look)
{
    auto* owner = new TGalleryBoxOwner(look);
    // The names and aliases agree with those given to Table below; SALES has no alias in either
    // place.
    owner->Parser.ParseText(QStringLiteral("SELECT * FROM CUSTOMER C, SALES, EMPLOYEE E"));
    TQBTable* customer = owner->Table("CUSTOMER", "C",
                                      Columns({"CUST_NO", "CUSTOMER", "CONTACT_FIRST", "CONTACT_LAST", "PHONE_NO",
                                               "ADDRESS_LINE1", "CITY", "STATE_PROVINCE", "COUNTRY", "POSTAL_CODE"}),
                                      QRect(30, 30, 170, 0));
    TQBTable* sales = owner->Table("SALES", "", Columns({"PO_NUMBER", "CUST_NO", "SALES_REP", "ORDER_STATUS"}),
                                   QRect(300, 60, 150, 0));
    TQBTable* employee = owner->Table("EMPLOYEE", "E", Columns({"EMP_NO", "FIRST_NAME"}), QRect(540, 40, 170, 0));
    employee->SetExpanded(false);
    auto* proc = dynamic_cast<TQBTable*>(owner->Area->AddStoredProc(
        QStringLiteral("ORG_CHART"), {}, {{QStringLiteral("DEPT_NO"), 1, 1}, {QStringLiteral("SINCE"), 9, 1}},
        Columns({"HEAD_DEPT", "DEPARTMENT", "MNGR_NAME"})));
    proc->SetBounds(420, 250, 170, proc->Height());
    proc->SetChecked(proc->Rows()[1], true);
    proc->Rows()[3]->SetDefined(true);
    sales->SetChecked(sales->Rows()[0], true);
    sales->SetChecked(sales->Rows()[1], true);
    owner->Link(customer, 0, sales, 1, 1);
    owner->Link(sales, 2, employee, 0, 0);
    owner->Area->Select(customer);
    customer->SetChecked(customer->Rows()[1], true);
    customer->SetCurrentRow(customer->Rows()[1]);
    // Comes after the row is made current, so that the scroll position set here is the final one.
    customer->ScrollTo(1);
    return owner;
}

// Each join kind once, two of them with bend points.
TGalleryBoxOwner* JoinKinds()
{
    auto* owner = new TGalleryBoxOwner(TQBStyle::qtsStandard);
    const char* names[][2] = {{"A_INNER", "B_INNER"}, {"A_LEFT", "B_LEFT"}, {"A_RIGHT", "B_RIGHT"}, {"A_FULL", "B_FULL"}};
    for (int kind = 0; kind < 4; ++kind) {
        // Rows of boxes start at y 15, 127, 239 and 351, which fits four pairs into the window's
        // height of 470.
        const int y = 15 + kind * 112;
        TQBTable* a = owner->Table(names[kind][0], "", Columns({"ID", "CODE", "NAME"}), QRect(30, y, 140, 0));
        // Odd kinds are the bent links and get a wider gap: the left box ends at x 170, so the
        // right one starts 310 further on instead of 160.
        TQBTable* b = owner->Table(names[kind][1], "", Columns({"ID", "A_ID", "CODE"}), QRect(kind % 2 ? 480 : 330, y + 20, 140, 0));
        TQBLink* link = owner->Link(a, 0, b, 1, uint8_t(kind));
        if (kind == 1)
            TGalleryBoxOwner::Bend(link, QPoint(260, y + 90));
        if (kind == 3) {
            TGalleryBoxOwner::Bend(link, QPoint(700, y + 8));
            // The second bend goes between the first one, now point 2, and its successor. For y
            // 351 the bends end up at (700, 359) and (680, 446), both to the right of box b, which
            // spans x 480 to 620.
            link->DragPoint = (link->Points()[2] + link->Points()[3]) / 2;
            link->InsertPoint();
            link->SetPoint(3, QPoint(680, y + 95));
            link->RecalcEnds();
        }
        if (kind == 2)
            owner->Area->Select(link);
    }
    return owner;
}

// Field types after the names, the focus of a box that is not active, and a procedure
// whose parameters were given values in the text.
TGalleryBoxOwner* FieldTypes()
{
    auto* owner = new TGalleryBoxOwner(TQBStyle::qtsXPStyle);
    // A plain field that triggers no update when changed, so it is set before any box is added.
    owner->FieldTypes = true;
    TQBFieldList columns = {{QStringLiteral("EMP_NO"), 2, 2}, {QStringLiteral("FULL_NAME"), 1, 2},
                            {QStringLiteral("HIRE_DATE"), 9, 2}, {QStringLiteral("SALARY"), 25, 2}};
    TQBTable* employee = owner->Table("EMPLOYEE", "E", columns, QRect(30, 30, 220, 0));
    employee->SetChecked(employee->Rows()[1], true);
    employee->SetCurrentRow(employee->Rows()[2]);
    auto* proc = dynamic_cast<TQBTable*>(owner->Area->AddStoredProc(
        QStringLiteral("SUB_TOT_BUDGET"), QStringLiteral("B"),
        {{QStringLiteral("HEAD_DEPT"), 1, 1, QStringLiteral("100")}, {QStringLiteral("SINCE"), 9, 1}},
        {{QStringLiteral("TOT_BUDGET"), 25, 2}, {QStringLiteral("AVG_BUDGET"), 25, 2}}));
    proc->SetBounds(330, 60, 230, proc->Height());
    proc->SetChecked(proc->Rows()[0], true);
    // With nothing selected the employee box is not active, yet its current row stays visible
    // because HideSelection returns false here.
    owner->Area->Select(nullptr);
    return owner;
}

class TGalleryLinkDialog : public TfmLinkProp {
public:
    TGalleryLinkDialog() : Owner(new TGalleryBoxOwner(TQBStyle::qtsStandard, this))
    {
        // A child hidden explicitly stays hidden when its parent is shown, so the diagram does not
        // cover the dialog's own controls.
        Owner->hide();
        Owner->Parser.ParseText(QStringLiteral("SELECT * FROM CUSTOMER C, SALES S"));
        TQBTable* customer = Owner->Table("CUSTOMER", "C", Columns({"CUST_NO", "CUSTOMER"}), QRect(30, 30, 150, 0));
        TQBTable* sales = Owner->Table("SALES", "S", Columns({"PO_NUMBER", "CUST_NO"}), QRect(300, 30, 150, 0));
        TQBLink* link = Owner->Link(customer, 0, sales, 1, 1);
        SetOperators({QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"), QStringLiteral("<="),
                      QStringLiteral(">"), QStringLiteral(">="), QStringLiteral(" LIKE ")});
        Link = link;
        // Runs last, when both the operator list and the link to edit have been set.
        Prepare();
    }
    TGalleryBoxOwner* Owner;
};

} // namespace

// Both pages build the same boxes, so they differ in the table style alone.
HARLOCK_GALLERY_PAGE("QueryBoxes", "classic", [] { return Boxes(TQBStyle::qtsStandard); });
HARLOCK_GALLERY_PAGE("QueryBoxes", "themed", [] { return Boxes(TQBStyle::qtsXPStyle); });
HARLOCK_GALLERY_PAGE("QueryBoxes", "field-types", [] { return FieldTypes(); });
HARLOCK_GALLERY_PAGE("QueryLinks", "join-kinds", [] { return JoinKinds(); });
HARLOCK_GALLERY_PAGE("LinkProperties", "left-join", [] { return new TGalleryLinkDialog; });

} // namespace harlock::gallery
