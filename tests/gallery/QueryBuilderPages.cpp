// Gallery pages of the query builder's diagram surface, its parameter dialog and the
// diagram print preview, with plain stand-in boxes.

#include "tests/gallery/Gallery.h"

#include "querybuilder/BaseQBPrintPreviewF.h"
#include "querybuilder/QBFloatPanel.h"
#include "querybuilder/QBSimpleObjects.h"
#include "querybuilder/SQLBuilderProcParamF.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/BasePrintOptionsF.h"
#include "sqlparse/qb/QBParser.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QVBoxLayout>

namespace harlock::gallery {
namespace {

// Shows the diagram surface with three simple boxes and two links, the parameter dialog in three
// states and a print preview of the same diagram. TGalleryQueryOwner builds the boxes and links in
// its constructor and keeps pointers to them, so that a page can select or move one afterwards.
// The preview holds a hidden owner and wraps its work area as the diagram to print. ParamDialog
// needs no work area: it edits a row of a box stored in the dialog.
class TGalleryQueryOwner : public QWidget, public TQBWorkAreaOwner {
public:
    explicit TGalleryQueryOwner(QWidget* parent = nullptr) : QWidget(parent)
    {
        // Takes neither owner nor area, so the choice of classes is shared. The box pages install
        // another set, which is why this runs in the constructor before anything is added.
        InstallSimpleFloatObjects();
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        Area = new TQBWorkArea(this);
        layout->addWidget(Area);
        resize(720, 460);
        Parser.ParseText(QStringLiteral("SELECT * FROM CUSTOMER C, SALES S, EMPLOYEE E"));
        const TQBFieldList customer = {{"CUST_NO", 3}, {"CUSTOMER", 1}, {"CONTACT_LAST", 1}, {"CITY", 1}, {"COUNTRY", 1}};
        const TQBFieldList sales = {{"PO_NUMBER", 1}, {"CUST_NO", 3}, {"SALES_REP", 2}, {"ORDER_DATE", 11}, {"TOTAL_VALUE", 8}};
        const TQBFieldList employee = {{"EMP_NO", 2}, {"FIRST_NAME", 1}, {"LAST_NAME", 1}, {"DEPT_NO", 1}};
        C = Area->AddTable(QStringLiteral("CUSTOMER"), QStringLiteral("C"), customer);
        S = Area->AddTable(QStringLiteral("SALES"), QStringLiteral("S"), sales);
        E = Area->AddTable(QStringLiteral("EMPLOYEE"), QStringLiteral("E"), employee);
        C->SetBounds(40, 30, 150, C->Height());
        S->SetBounds(290, 90, 150, S->Height());
        E->SetBounds(540, 40, 140, E->Height());
        // Rows are passed in the opposite order to the boxes: the row of S first, then that of C.
        // Both are CUST_NO.
        First = Area->AddLink(C, S, S->Rows()[1], C->Rows()[0]);
        Second = Area->AddLink(S, E, E->Rows()[0], S->Rows()[2]);
    }
    // Ends the area while Parser still exists; left to QWidget, it would be deleted after the
    // members.
    ~TGalleryQueryOwner() override { delete Area; }
    TQBSelectParser* QueryParser() const override { return const_cast<TQBSelectParser*>(&Parser); }

    TQBSelectParser Parser;
    // The box and link pointers below refer to objects of this area and are valid only while it
    // lives.
    TQBWorkArea* Area = nullptr;
    TQBFloatBox* C = nullptr;
    TQBFloatBox* S = nullptr;
    TQBFloatBox* E = nullptr;
    TQBFloatLine* First = nullptr;
    TQBFloatLine* Second = nullptr;
};

// A parameter row of a box that lives as long as the dialog.
class TGalleryParamDialog : public TfmSQLBuilderProcParam {
public:
    TGalleryParamDialog() : Box(nullptr, QStringLiteral("GET_ORDERS"), {}) {}
    TQBSimpleBox Box;
};

// State 1 gives the parameter a defined null, state 2 the value 1001; any other state leaves the
// new row as AddRow made it.
TGalleryParamDialog* ParamDialog(uint8_t type, int state)
{
    auto* dialog = CreateForm<TGalleryParamDialog>();
    TQBListItem* row = dialog->Box.AddRow(QStringLiteral("CUST_NO"), type, qrkParameter);
    if (state == 1) {
        row->SetDefined(true);
        row->Null = true;
        // A variant made from nullptr is valid but null, unlike a default-constructed one, which
        // is invalid.
        row->Value = QVariant::fromValue(nullptr);
    } else if (state == 2) {
        row->SetDefined(true);
        row->Null = false;
        row->Value = 1001;
    }
    // Handed over only when the row is complete, so the dialog starts from its final state.
    dialog->SetParameter(row);
    return dialog;
}

class TGalleryDiagramPreview : public TfmBaseQBPrintPreview {
public:
    // Diagram is built from Owner->Area, so Owner has to stay declared before it.
    TGalleryDiagramPreview() : Owner(new TGalleryQueryOwner(this)), Diagram(Owner->Area)
    {
        Owner->hide();
        // Moves the boxes apart until the diagram reaches x 1200, well beyond the owner's width of
        // 720.
        Owner->S->SetBounds(620, 260, 150, Owner->S->Height());
        Owner->E->SetBounds(1060, 120, 140, Owner->E->Height());
        // Lets pending events, such as those caused by the moves, be handled before the diagram is
        // used.
        QCoreApplication::processEvents();
        Options.HeaderText = QStringLiteral("Sales by customer");
        Options.FooterText = QStringLiteral("Page #PAGE of #PCOUNT");
        Query = &Diagram;
        // The member Options hides the base class's pointer of the same name, so the base has to
        // be named to reach it.
        TfmBaseQBPrintPreview::Options = &Options;
    }
    TGalleryQueryOwner* Owner;
    TQBWorkAreaDiagram Diagram;
    TPrintOptions Options;
};

} // namespace

HARLOCK_GALLERY_PAGE("QueryWorkArea", "join-selected", [] {
    auto* owner = new TGalleryQueryOwner;
    owner->Area->Select(owner->First);
    return owner;
});

HARLOCK_GALLERY_PAGE(
    "QueryWorkArea", "alias-editor", [] { return new TGalleryQueryOwner; },
    [](QWidget* window) {
        // Valid because the first function of this page returns exactly this type.
        auto* owner = static_cast<TGalleryQueryOwner*>(window);
        owner->Area->Select(owner->S);
        owner->Area->ShowAliasEditor(owner->S);
        owner->Area->AliasEditor()->setText(QStringLiteral("SALES_2024"));
    });

HARLOCK_GALLERY_PAGE("ProcParamDialog", "undefined", [] { return ParamDialog(3, 0); });
HARLOCK_GALLERY_PAGE("ProcParamDialog", "null", [] { return ParamDialog(3, 1); });
HARLOCK_GALLERY_PAGE("ProcParamDialog", "typed", [] { return ParamDialog(3, 2); });

HARLOCK_GALLERY_PAGE("QBPrintPreview", "header-footer", [] {
    auto* preview = new TGalleryDiagramPreview;
    preview->resize(820, 640);
    preview->UpdatePageControls();
    return preview;
});

} // namespace harlock::gallery
