/*
 * Lets the user pair clipboard columns with grid columns and hands the pairs back as indexes.
 * Links live in two places: FLinks holds a grid index per clipboard column, and tlLinks shows them
 * as text rows. Load sizes FLinks and fills the lists, so it has to run before links are added.
 * The button methods then change both places and end in UpdateButtons, and AssociateColumns copies
 * the result out once the dialog is accepted.
 */
#include "shell/dialogs/AssociateColumnsF.h"

#include "shell/ImagesDm.h"
#include "shell/dialogs/OkCancelFr.h"
#include "widgets/core/Controls.h"
#include "widgets/core/ImageLists.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace harlock {

// Empty by default, in which case AssociateColumns runs the dialog modally with exec.
std::function<int(TfmAssociateColumns* dialog)> AssociateColumnsRunner;

namespace {

// Joins the two names in a link row; RemoveLink searches for the same text to get the clipboard
// name back, so both uses must stay the same.
const QString kLinkSeparator = QStringLiteral(" = ");

TcxTreeList* MakeList(QWidget* parent, const QString& name, const QString& caption)
{
    auto* list = new TcxTreeList(parent, name);
    list->CreateColumn(caption, name + QStringLiteral("Column1"));
    list->SetShowHeader(true);
    list->setRootIsDecorated(false);
    list->header()->setStretchLastSection(true);
    if (TdmImages* images = dmImages())
        list->SetImages(images->ImageList);
    return list;
}

// Uses one image for both the normal and the selected state, so a row's icon does not change when
// it is selected; link rows pass -1.
void AddRow(TcxTreeList* list, const QString& text, int image)
{
    TcxTreeListNode* node = list->Add();
    node->SetTexts(0, text);
    node->SetImageIndex(image);
    node->SetSelectedIndex(image);
}

} // namespace

TfmAssociateColumns::TfmAssociateColumns(QWidget* parent) : TfmDialog(parent)
{
    setObjectName(QStringLiteral("fmAssociateColumns"));
    setWindowTitle(QStringLiteral("Associate Columns"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    auto* top = new QHBoxLayout;
    tlClipFields = MakeList(this, QStringLiteral("tlClipFields"), QStringLiteral("Clipboard Columns "));
    tlDSFields = MakeList(this, QStringLiteral("tlDSFields"), QStringLiteral("Grid Columns "));
    top->addWidget(tlClipFields);
    top->addWidget(tlDSFields);
    outer->addLayout(top, 3);
    auto* buttons = new QHBoxLayout;
    // Clicks run the public methods directly, so code that drives the dialog through them takes
    // the same path as the user. The button's name becomes its object name.
    auto makeButton = [this, buttons](const QString& name, const QString& caption, void (TfmAssociateColumns::*run)()) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(name);
        connect(button, &QPushButton::clicked, this, run);
        buttons->addWidget(button);
        return button;
    };
    buAdd = makeButton(QStringLiteral("buAdd"), QStringLiteral("Add"), &TfmAssociateColumns::AddLink);
    buAddAll = makeButton(QStringLiteral("buAddAll"), QStringLiteral("Add All"), &TfmAssociateColumns::AddAllLinks);
    buRemove = makeButton(QStringLiteral("buRemove"), QStringLiteral("Remove"), &TfmAssociateColumns::RemoveLink);
    buRemoveAll =
        makeButton(QStringLiteral("buRemoveAll"), QStringLiteral("Remove All"), &TfmAssociateColumns::RemoveAllLinks);
    buttons->addStretch();
    outer->addLayout(buttons);
    tlLinks = MakeList(this, QStringLiteral("tlLinks"), QStringLiteral("Links between Clipboard and Grid Columns"));
    // Link rows carry image index -1, so the images set by MakeList are taken off again.
    tlLinks->SetImages(nullptr);
    outer->addWidget(tlLinks, 2);
    auto* bottom = new QHBoxLayout;
    chFirstRowIsHeader =
        Named("chFirstRowIsHeader", new QCheckBox(QStringLiteral("First row is a header"), this));
    bottom->addWidget(chFirstRowIsHeader);
    bottom->addStretch();
    frmOkCancel = CreateForm<TOkCancelFrame>(this);
    bottom->addWidget(frmOkCancel);
    outer->addLayout(bottom);
    // Which buttons apply depends on the focused rows, so a focus change in any of the three lists
    // refreshes them. UpdateButtons uses all the lists and buttons, hence its first call comes
    // after they are built.
    for (TcxTreeList* list : {tlClipFields, tlDSFields, tlLinks})
        connect(list, &QTreeWidget::currentItemChanged, this, &TfmAssociateColumns::UpdateButtons);
    resize(431, 420);
    UpdateButtons();
}

void TfmAssociateColumns::Load(const QStringList& clipColumns, const QStringList& gridColumns,
                               const std::vector<int>& links, bool header)
{
    FClip = clipColumns;
    FGrid = gridColumns;
    FLinks = links;
    // Gives FLinks exactly one entry per clipboard column, as later code indexes it without
    // checks. With three columns, {2} becomes {2, -1, -1}; surplus entries are cut off.
    FLinks.resize(size_t(FClip.size()), -1);
    tlClipFields->Clear();
    tlDSFields->Clear();
    tlLinks->Clear();
    for (const QString& name : FClip)
        AddRow(tlClipFields, name, ColumnImage);
    for (const QString& name : FGrid)
        AddRow(tlDSFields, name, ColumnImage);
    // Compares names position by position: ID, NAME against ID, TITLE links only ID, with
    // FLinks[0] = 0.
    for (int i = 0; i < FClip.size() && i < FGrid.size(); ++i) {
        if (FClip[i] != FGrid[i])
            continue;
        ListLink(FClip[i] + kLinkSeparator + FGrid[i]);
        // An index the caller passed in is kept; only an unlinked column takes the name match.
        if (FLinks[size_t(i)] == -1)
            FLinks[size_t(i)] = i;
    }
    // Links the caller paired already stay listed.
    for (int i = 0; i < FClip.size(); ++i) {
        // Indexes outside the grid columns get no row. ListLink skips texts already shown, so
        // links found by the loop above are not listed twice.
        const int grid = FLinks[size_t(i)];
        if (grid >= 0 && grid < FGrid.size())
            ListLink(FClip[i] + kLinkSeparator + FGrid[grid]);
    }
    // Focusing the first rows makes Add usable at once, since it needs a focused row on both
    // sides. An empty list has no first row to focus.
    for (TcxTreeList* list : {tlClipFields, tlDSFields})
        if (list->Count() > 0)
            list->SetFocusedNode(list->Items(0));
    chFirstRowIsHeader->setChecked(header);
    UpdateButtons();
}

bool TfmAssociateColumns::FirstRowIsHeader() const { return chFirstRowIsHeader->isChecked(); }

QStringList TfmAssociateColumns::LinkTexts() const
{
    QStringList texts;
    for (int i = 0; i < tlLinks->Count(); ++i)
        texts << tlLinks->Items(i)->Texts(0);
    return texts;
}

bool TfmAssociateColumns::HasLink(const QString& text) const { return LinkTexts().contains(text); }

// Keeps the link texts unique. It changes only the visible list; callers set FLinks themselves.
void TfmAssociateColumns::ListLink(const QString& text)
{
    if (!HasLink(text))
        AddRow(tlLinks, text, -1);
}

void TfmAssociateColumns::AddLink()
{
    TcxTreeListNode* clip = tlClipFields->FocusedNode();
    TcxTreeListNode* grid = tlDSFields->FocusedNode();
    if (!clip || !grid)
        return;
    const QString text = clip->Texts(0) + kLinkSeparator + grid->Texts(0);
    if (HasLink(text))
        return;
    ListLink(text);
    // Row indexes serve as column indexes here, which holds because Load adds the rows in column
    // order. Reordering or sorting these lists would break it.
    FLinks[size_t(clip->Index())] = grid->Index();
    UpdateButtons();
}

// Matches names at any grid position, unlike Load: clipboard B, A against grid A, B gives FLinks
// {1, 0}. The comparison is exact and case-sensitive. If the grid repeats a name, the later index
// replaces the earlier one.
void TfmAssociateColumns::AddAllLinks()
{
    for (int i = 0; i < FClip.size() && i < FGrid.size(); ++i)
        for (int g = 0; g < FGrid.size(); ++g) {
            if (FGrid[g] != FClip[i])
                continue;
            ListLink(FClip[i] + kLinkSeparator + FGrid[g]);
            FLinks[size_t(i)] = g;
        }
    UpdateButtons();
}

void TfmAssociateColumns::RemoveLink()
{
    TcxTreeListNode* link = tlLinks->FocusedNode();
    if (!link)
        return;
    const QString text = link->Texts(0);
    // The row stores only text, so the clipboard column is found by the name before the separator:
    // "ID = CODE" gives "ID", whose entry goes back to -1.
    const QString clip = text.left(text.indexOf(kLinkSeparator));
    const int index = FClip.indexOf(clip);
    if (index >= 0)
        FLinks[size_t(index)] = -1;
    delete link;
    UpdateButtons();
}

void TfmAssociateColumns::RemoveAllLinks()
{
    tlLinks->Clear();
    // Entries are reset, not erased, because AddLink still needs one slot per clipboard column.
    std::fill(FLinks.begin(), FLinks.end(), -1);
    UpdateButtons();
}

// Must be called after each change to the links, because Remove All depends on the row count and
// not just on focus.
void TfmAssociateColumns::UpdateButtons()
{
    buAdd->setEnabled(tlClipFields->FocusedNode() && tlDSFields->FocusedNode());
    buRemove->setEnabled(tlLinks->FocusedNode() != nullptr);
    buRemoveAll->setEnabled(tlLinks->Count() > 0);
}

bool AssociateColumns(const QStringList& clipColumns, const QStringList& gridColumns, std::vector<int>& links,
                      bool& header)
{
    // The dialog has no parent, so the unique_ptr alone owns it and frees it on both return paths.
    std::unique_ptr<TfmAssociateColumns> dialog(CreateForm<TfmAssociateColumns>(nullptr));
    dialog->Load(clipColumns, gridColumns, links, header);
    const int result = AssociateColumnsRunner ? AssociateColumnsRunner(dialog.get()) : dialog->exec();
    // On any other result links and header keep the caller's values.
    if (result != QDialog::Accepted)
        return false;
    header = dialog->FirstRowIsHeader();
    links = dialog->Links();
    return true;
}

} // namespace harlock
