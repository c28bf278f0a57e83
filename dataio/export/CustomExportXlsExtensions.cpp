// The extensions tab of the XLS page: the tree of what the sheet gets besides the data,
// with its add and delete buttons and the editor page of the focused item.
#include "dataio/export/CustomExportF.h"

#include "dataio/export/ExportXlsDrawing.h"
#include "exportkit/Halvane4XLS.h"
#include "foundation/locale/LanguageSource.h"
#include "widgets/core/Controls.h"
#include "widgets/treelist/TreeList.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace harlock {

namespace {

// The ceiling for the coordinates typed into the four editors, 65535; the floor passed beside it
// is 0.
constexpr int kWordMax = std::numeric_limits<uint16_t>::max();

} // namespace

// Collects the captions of the direct children and returns the smallest number from 1 up whose
// prefixed caption is not among them. With items numbered 1 and 3 it gives 2, and with no children
// it gives 1. The prefix must end in the same space the captions carry, or nothing matches.
int TfmCustomExport::NextFreeItemNumber(TcxTreeListNode* parent, const QString& prefix)
{
    QSet<QString> used;
    for (int i = 0; i < parent->Count(); ++i)
        used.insert(parent->Items(i)->Texts(0));
    int n = 1;
    while (used.contains(prefix + QString::number(n)))
        ++n;
    return n;
}

// Turns the text into a number, clamps it and writes the result back, so that the editor shows
// exactly what the caller stores. With the range 0 to 65535, "70000" becomes 65535, "-5" becomes 0
// and "007" becomes 7. Text that does not parse, the empty one included, gives 0 whatever the
// minimum is.
int TfmCustomExport::StoreNumericEdit(QLineEdit* edit, int minimum, int maximum)
{
    bool ok = false;
    // Read as 64 bits so that a number too big for int still parses and is clamped: 3000000000
    // ends as 65535, not as 0.
    const qlonglong read = edit->text().trimmed().toLongLong(&ok);
    const int value = ok ? int(std::clamp<qlonglong>(read, minimum, maximum)) : 0;
    const QString shown = QString::number(value);
    if (edit->text() != shown) {
        // Blocked so that the correction is not announced as another text change.
        const QSignalBlocker blocker(edit);
        edit->setText(shown);
    }
    return value;
}

void TfmCustomExport::CreateXLSExtensions()
{
    // The tab must already have a vertical box layout, since the result of the cast is used as it
    // is.
    auto* page = qobject_cast<QVBoxLayout*>(tshXLSExtensions->layout());
    auto* body = new QHBoxLayout;
    page->addLayout(body);
    auto* left = new QVBoxLayout;
    body->addLayout(left, 2);
    auto* bar = Named(tshXLSExtensions, "tbXLSExtension", new QWidget);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    tbtAddXLSExtension = Named(bar, "tbtAddXLSExtension", new QToolButton);
    tbtAddXLSExtension->setText(QStringLiteral("+"));
    tbtAddXLSExtension->setToolTip(QStringLiteral("Add Extension"));
    tbtDelXLSExtension = Named(bar, "tbtDelXLSExtension", new QToolButton);
    tbtDelXLSExtension->setText(QStringLiteral("-"));
    tbtDelXLSExtension->setToolTip(QStringLiteral("Delete Extension"));
    barLayout->addWidget(tbtAddXLSExtension);
    barLayout->addWidget(tbtDelXLSExtension);
    barLayout->addStretch(1);
    left->addWidget(bar);
    tlXLSExtensions = new TcxTreeList(tshXLSExtensions, QStringLiteral("tlXLSExtensions"));
    tlXLSExtensions->CreateColumn();
    tlXLSExtensions->SetShowHeader(false);
    tlXLSExtensions->header()->setStretchLastSection(true);
    tlXLSExtensions->OnCustomDrawCell = TreeListCustomDrawCell;
    left->addWidget(tlXLSExtensions, 1);

    pcXLSExtensions = Named(tshXLSExtensions, "pcXLSExtensions", new QStackedWidget);
    body->addWidget(pcXLSExtensions, 3);
    tshXLSMergedCells = Named(pcXLSExtensions, "tshXLSMergedCells", new QWidget);
    pcXLSExtensions->addWidget(tshXLSMergedCells);
    auto* merged = new QGridLayout(tshXLSMergedCells);
    struct TEdit {
        QLineEdit** Edit;
        const char* Name;
        const char* Caption;
    };
    // The table holds the addresses of the member pointers, so the loop both creates the editors
    // and fills the members that the connections below read.
    const TEdit edits[] = {
        {&edXLSMergedCellsFirstCol, "edXLSMergedCellsFirstCol", "First col"},
        {&edXLSMergedCellsFirstRow, "edXLSMergedCellsFirstRow", "First row"},
        {&edXLSMergedCellsLastCol, "edXLSMergedCellsLastCol", "Last col"},
        {&edXLSMergedCellsLastRow, "edXLSMergedCellsLastRow", "Last row"},
    };
    int row = 0;
    for (const TEdit& e : edits) {
        *e.Edit = Named(tshXLSMergedCells, e.Name, new QLineEdit);
        (*e.Edit)->setAlignment(Qt::AlignRight);
        merged->addWidget(new QLabel(QLatin1String(e.Caption), tshXLSMergedCells), row, 0);
        merged->addWidget(*e.Edit, row, 1);
        ++row;
    }
    // The empty row and the third column take the spare space, which keeps the editors together at
    // the top left.
    merged->setRowStretch(row, 1);
    merged->setColumnStretch(2, 1);

    // Focus changes inside a BeginUpdate and EndUpdate pair are ignored, because the tree may be
    // half built then; the methods that batch their changes call tlXLSExtensionsChangeNode
    // themselves afterwards.
    tlXLSExtensions->OnFocusedNodeChanged = [this](TcxTreeList* list, TcxTreeListNode*, TcxTreeListNode*) {
        if (!list->IsUpdating())
            tlXLSExtensionsChangeNode();
    };
    connect(tbtAddXLSExtension, &QToolButton::clicked, this, [this] { AddXLSExtension(); });
    connect(tbtDelXLSExtension, &QToolButton::clicked, this, [this] { DeleteXLSExtension(); });
    for (QLineEdit* edit : {edXLSMergedCellsFirstCol, edXLSMergedCellsFirstRow, edXLSMergedCellsLastCol,
                            edXLSMergedCellsLastRow})
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
            if (IsReloading())
                return;
            // Looked up at the moment of the commit, not captured, because the focused item
            // changes during the life of the connection. With the root focused there is no item
            // and the text is left alone.
            TxlsMergedCells* m = CurrentXLSMergedCells();
            if (!m)
                return;
            const int value = StoreNumericEdit(edit, 0, kWordMax);
            if (edit == edXLSMergedCellsFirstCol)
                m->FirstCol = value;
            else if (edit == edXLSMergedCellsFirstRow)
                m->FirstRow = value;
            else if (edit == edXLSMergedCellsLastCol)
                m->LastCol = value;
            else
                m->LastRow = value;
        });
}

// Nodes hold no pointer to their data: child i of the root stands for item i of the engine's list.
// Adding and deleting must therefore change both sides at the same position. Returns null when the
// tree is missing, nothing is focused or the root itself is focused.
TxlsMergedCells* TfmCustomExport::CurrentXLSMergedCells() const
{
    TcxTreeListNode* node = tlXLSExtensions ? tlXLSExtensions->FocusedNode() : nullptr;
    // A top-level node has a null parent, which would equal a root not yet set; the last test
    // rejects that case.
    if (!node || node->Parent() != FXLSMergedCellsRoot || !FXLSMergedCellsRoot)
        return nullptr;
    TxlsMergedCellList& list = FEngine->XLSComponent()->MergedCells();
    const int index = node->Index();
    return index >= 0 && index < list.Count() ? &list.Items(index) : nullptr;
}

// Rebuilds the tree from the engine's list, then focuses the first item, or the root if the list
// is empty.
void TfmCustomExport::FillXLSExtensions()
{
    const QString merged = LocalizeString(QStringLiteral("sExportXlsMergedCells"), QStringLiteral("Merged Cells"));
    {
        tlXLSExtensions->BeginUpdate();
        // The destructor ends the update when the inner block closes, so the focus is set below on
        // a tree that is no longer updating.
        struct TEnd {
            TcxTreeList* List;
            ~TEnd() { List->EndUpdate(); }
        } end{tlXLSExtensions};
        tlXLSExtensions->Clear();
        FXLSMergedCellsRoot = tlXLSExtensions->Add();
        FXLSMergedCellsRoot->SetTexts(0, merged);
        FXLSMergedCellsRoot->SetImageIndex(kXLSMergedCellsKind);
        const TxlsMergedCellList& list = FEngine->XLSComponent()->MergedCells();
        for (int i = 0; i < list.Count(); ++i) {
            TcxTreeListNode* node = FXLSMergedCellsRoot->AddChild();
            // A fresh tree: the free numbers are the positions.
            node->SetTexts(0, merged + QLatin1Char(' ') + QString::number(i + 1));
            node->SetImageIndex(kXLSMergedCellsKind);
        }
        FXLSMergedCellsRoot->SetExpanded(true);
    }
    tlXLSExtensions->SetFocusedNode(FXLSMergedCellsRoot->Count() > 0 ? FXLSMergedCellsRoot->Items(0)
                                                                    : FXLSMergedCellsRoot);
    // Called directly so that the buttons and editors are refreshed without relying on a focus
    // event.
    tlXLSExtensionsChangeNode();
}

// Brings the hints, the editor page and the delete button in line with the focused node.
void TfmCustomExport::tlXLSExtensionsChangeNode()
{
    TcxTreeListNode* node = tlXLSExtensions->FocusedNode();
    if (!node) {
        tbtDelXLSExtension->setEnabled(false);
        return;
    }
    tbtAddXLSExtension->setToolTip(
        LocalizeString(QStringLiteral("sExportXlsAddMergedCell"), QStringLiteral("Add merged cells")));
    tbtDelXLSExtension->setToolTip(
        LocalizeString(QStringLiteral("sExportXlsDelMergedCell"), QStringLiteral("Delete merged cells")));
    pcXLSExtensions->setCurrentWidget(tshXLSMergedCells);
    ShowXLSMergedCells();
    // Only items have a parent, so the root cannot be deleted.
    tbtDelXLSExtension->setEnabled(node->Parent() != nullptr);
}

// Loads the focused item into the editors; with the root focused they are blank and disabled.
void TfmCustomExport::ShowXLSMergedCells()
{
    const TxlsMergedCells* m = CurrentXLSMergedCells();
    EnableWithChildren(tshXLSMergedCells, m != nullptr);
    const QSignalBlocker b1(edXLSMergedCellsFirstCol), b2(edXLSMergedCellsFirstRow),
        b3(edXLSMergedCellsLastCol), b4(edXLSMergedCellsLastRow);
    edXLSMergedCellsFirstCol->setText(m ? QString::number(m->FirstCol) : QString());
    edXLSMergedCellsFirstRow->setText(m ? QString::number(m->FirstRow) : QString());
    edXLSMergedCellsLastCol->setText(m ? QString::number(m->LastCol) : QString());
    edXLSMergedCellsLastRow->setText(m ? QString::number(m->LastRow) : QString());
}

// Appends an item to the engine's list and a node to the root together, whichever node is focused.
// The caption number fills gaps and is not the position: after deleting the first of three, the
// new last node is again number 1. Captions are not stored, so the next FillXLSExtensions
// renumbers them by position.
void TfmCustomExport::AddXLSExtension()
{
    TcxTreeListNode* focused = tlXLSExtensions->FocusedNode();
    if (!focused || !FXLSMergedCellsRoot)
        return;
    const QString prefix =
        LocalizeString(QStringLiteral("sExportXlsMergedCells"), QStringLiteral("Merged Cells")) + QLatin1Char(' ');
    TcxTreeListNode* node = nullptr;
    {
        tlXLSExtensions->BeginUpdate();
        struct TEnd {
            TcxTreeList* List;
            ~TEnd() { List->EndUpdate(); }
        } end{tlXLSExtensions};
        const int n = NextFreeItemNumber(FXLSMergedCellsRoot, prefix);
        FEngine->XLSComponent()->MergedCells().Add();
        node = FXLSMergedCellsRoot->AddChild();
        node->SetTexts(0, prefix + QString::number(n));
        node->SetImageIndex(kXLSMergedCellsKind);
        FXLSMergedCellsRoot->SetExpanded(true);
    }
    // Added on the root: the new item takes the focus; added beside an item: the focus stays.
    if (focused == FXLSMergedCellsRoot) {
        tlXLSExtensions->SetFocusedNode(node);
        node->MakeVisible();
    }
    tlXLSExtensionsChangeNode();
}

// Removes the focused item from the list and the tree, then moves the focus to a neighbour.
void TfmCustomExport::DeleteXLSExtension()
{
    TcxTreeListNode* node = tlXLSExtensions->FocusedNode();
    if (!node || !node->Parent())
        return;
    TcxTreeListNode* parent = node->Parent();
    // Read before the node goes, since it picks both the list item and the next focus.
    const int position = node->Index();
    if (parent == FXLSMergedCellsRoot)
        FEngine->XLSComponent()->MergedCells().Delete(position);
    node->Delete();
    // The node that slid into the gap gets the focus, or the new last one: deleting index 2 of
    // three leaves two nodes, and min(2, 1) picks index 1. Without children left, the focus goes
    // to the root.
    TcxTreeListNode* next = parent->Count() == 0 ? parent : parent->Items(std::min(position, parent->Count() - 1));
    tlXLSExtensions->SetFocusedNode(next);
    next->MakeVisible();
    tlXLSExtensionsChangeNode();
}

} // namespace harlock
