/*
 * Shows the pages of a dialog through a category tree instead of tabs. Subclasses add pages whose
 * tags give the order and nesting; FormCreate then builds the tree, and focusing a node brings up
 * its page, caption, picture and help context. Nodes refer to pages by index, so the tree has to
 * be rebuilt when pages move. A found option is applied before the dialog runs: its page is
 * focused and its control left in PendingControl, and the timer started in showEvent points at it.
 * The frame on the find page is shared state, with at most one tracked at a time.
 */
#include "shell/dialogs/DialogTreeF.h"

#include "foundation/locale/FormLocalizer.h"
#include "foundation/locale/LanguageSource.h"
#include "metamodel/servers/ServerKind.h"
#include "shell/BaseFm.h"
#include "shell/ImagesDm.h"
#include "shell/dialogs/OkCancelFr.h"
#include "widgets/core/Controls.h"
#include "widgets/core/ImageLists.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace harlock {

namespace {

constexpr int PageRole = TfmDialogTree::NodePageRole;
constexpr int DefaultCategoryImage = 489;

// The QPointer turns null when the frame is destroyed along with its page, so no stale pointer is
// left for the next dialog.
QPointer<QWidget>& FindOptionFrame()
{
    static QPointer<QWidget> frame;
    return frame;
}

// The component of that name that belongs to the form itself: frames keep their own.
QWidget* FindFormComponent(QWidget* root, const QString& name)
{
    for (QObject* child : root->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget)
            continue;
        // Tested before the frame check, so a frame can itself be found by name although its
        // contents are not searched.
        if (widget->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return widget;
        if (qobject_cast<TBaseFrame*>(widget))
            continue;
        if (QWidget* found = FindFormComponent(widget, name))
            return found;
    }
    return nullptr;
}

// Unlike FindFormComponent this looks inside frames too. If several frames use the same name the
// first match wins, so pass the frame as root when it is known.
QWidget* FindAnyComponent(QWidget* root, const QString& name)
{
    for (QWidget* widget : root->findChildren<QWidget*>())
        if (widget->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return widget;
    return nullptr;
}

void ShowNestedPage(QWidget* root, const QString& pageControlName, int pageIndex, bool ownOnly)
{
    // An option without a nested page passes an empty name or a negative index, and nothing
    // happens. The same goes for a name that belongs to something other than a page control.
    if (pageControlName.isEmpty() || pageIndex < 0)
        return;
    QWidget* found = ownOnly ? FindFormComponent(root, pageControlName)
                             : FindAnyComponent(root, pageControlName);
    if (auto* pages = qobject_cast<TPageControl*>(found))
        pages->SetActivePageIndex(pageIndex);
}

} // namespace

// Returns a reference so that the creator can be assigned from outside. While it is empty,
// ShowPage shows the find page without a frame.
std::function<QWidget*(QWidget* page)>& FindOptionFrameCreator()
{
    static std::function<QWidget*(QWidget*)> creator;
    return creator;
}

QWidget* CurrentFindOptionFrame()
{
    return FindOptionFrame();
}

TfmDialogTree::TfmDialogTree(QWidget* parent) : TfmDialog(parent)
{
    Images = new TImageList(this, QSize(16, 16), QStringLiteral("Images"));

    auto* outer = Unpadded(new QVBoxLayout(this));
    outer->setSpacing(0);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(4, 4, 4, 0);
    body->setSpacing(4);
    outer->addLayout(body, 1);

    paTree = Named("paTree", new QWidget(this));
    paTree->setFixedWidth(154);
    auto* treeBox = Unpadded(new QVBoxLayout(paTree));
    tlCategories = new TcxTreeList(paTree, QStringLiteral("tlCategories"));
    tlCategories->CreateColumn();
    tlCategories->SetShowHeader(false);
    tlCategories->SetEditing(false);
    tlCategories->setSortingEnabled(false);
    tlCategories->header()->setStretchLastSection(true);
    tlCategories->SetStateImages(Images);
    treeBox->addWidget(tlCategories);
    body->addWidget(paTree);

    auto* pageArea = new QVBoxLayout;
    pageArea->setSpacing(2);
    paLabel = Named("paLabel", new QWidget(this));
    paLabel->setAutoFillBackground(true);
    paLabel->setBackgroundRole(QPalette::Dark);
    paLabel->setFixedHeight(25);
    auto* labelRow = new QHBoxLayout(paLabel);
    labelRow->setContentsMargins(2, 2, 2, 2);
    laCaption = Named("laCaption", new QLabel(paLabel));
    QFont bold(QStringLiteral("Tahoma"));
    bold.setBold(true);
    laCaption->setFont(bold);
    laCaption->setForegroundRole(QPalette::Base);
    laCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    imCaption = Named("imCaption", new QLabel(paLabel));
    imCaption->setFixedSize(21, 21);
    labelRow->addWidget(laCaption, 1);
    labelRow->addWidget(imCaption);
    pageArea->addWidget(paLabel);
    pcPages = new TPageControl(this, QStringLiteral("pcPages"));
    pcPages->SetTabPosition(TPageControl::tpBottom);
    pageArea->addWidget(pcPages, 1);
    body->addLayout(pageArea, 1);

    auto* bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    outer->addWidget(bevel);
    paButtons = Named("paButtons", new QWidget(this));
    paButtons->setFixedHeight(41);
    auto* buttonRow = new QHBoxLayout(paButtons);
    buttonRow->setContentsMargins(8, 8, 8, 8);
    buttonRow->addStretch(1);
    frmOkCancel = CreateForm<TOkCancelFrame>(paButtons);
    buttonRow->addWidget(frmOkCancel);
    outer->addWidget(paButtons);

    // Created before a subclass can add its pages, so it is first in pcPages until FormCreate
    // moves it to the end. It stays hidden unless HasFindOptionPage() agrees.
    tsFindOption =
        new TTabSheet(pcPages, QStringLiteral("tsFindOption"), QStringLiteral("Find Option"));
    tsFindOption->SetTag(FindOptionTag);
    tsFindOption->SetTabVisible(false);
    // The layout belongs to the sheet; ShowPage adds the frame to it.
    new QVBoxLayout(tsFindOption);

    tlCategories->OnFocusedNodeChanged = [this](TcxTreeList*, TcxTreeListNode*,
                                                TcxTreeListNode* focused) { NodeFocused(focused); };
}

TfmDialogTree::~TfmDialogTree()
{
    // The tree is a child widget and outlives this destructor body, so a late focus change must
    // not call back into a dialog that is half destroyed.
    tlCategories->OnFocusedNodeChanged = nullptr;
    // Another open dialog may hold the shared frame; only one inside this dialog is deleted.
    if (FindOptionFrame() && isAncestorOf(FindOptionFrame()))
        delete FindOptionFrame().data();
}

// All four functions must be set, since they are called without a check and an empty std::function
// throws. canResetCurrent is asked each time the menu opens, so it may depend on the current page.
void TfmDialogTree::AddDefaultsButtons(std::function<bool()> canResetCurrent, std::function<void()> resetCurrent,
                                       std::function<void()> resetAll, std::function<void()> apply)
{
    buDefaults = Named("buDefaults", new QToolButton(paButtons));
    buDefaults->setText(LocalizeMessage(QStringLiteral("sResetToDefaults"), QStringLiteral("&Reset to Defaults")));
    buDefaults->setToolButtonStyle(Qt::ToolButtonTextOnly);
    buDefaults->setPopupMode(QToolButton::MenuButtonPopup);
    pmDefaults = Named("pmDefaults", new QMenu(buDefaults));
    bbCurrent = pmDefaults->addAction(
        LocalizeMessage(QStringLiteral("sResetCurrentCategory"), QStringLiteral("Reset Current Category")));
    bbCurrent->setObjectName(QStringLiteral("bbCurrent"));
    bbAll = pmDefaults->addAction(
        LocalizeMessage(QStringLiteral("sResetAllCategories"), QStringLiteral("Reset All Categories")));
    bbAll->setObjectName(QStringLiteral("bbAll"));
    buDefaults->setMenu(pmDefaults);
    QAction* current = bbCurrent;
    connect(pmDefaults, &QMenu::aboutToShow, this,
            [current, canResetCurrent] { current->setEnabled(canResetCurrent()); });
    // Pressing the button itself drops the menu down under it, as the arrow does.
    QToolButton* defaults = buDefaults;
    QMenu* menu = pmDefaults;
    connect(defaults, &QToolButton::clicked, this, [defaults, menu, current, canResetCurrent] {
        current->setEnabled(canResetCurrent());
        menu->popup(defaults->mapToGlobal(QPoint(0, defaults->height())));
    });
    buApply = Named("buApply", new QPushButton(LocalizeMessage(QStringLiteral("sApplyButton"),
                                                               QStringLiteral("&Apply")),
                                               paButtons));
    // Position 0 lies before the stretch, which puts the defaults button at the left edge; Apply
    // goes after OK and Cancel at the right.
    if (auto* row = qobject_cast<QHBoxLayout*>(paButtons->layout())) {
        row->insertWidget(0, buDefaults);
        row->addWidget(buApply);
    }
    connect(bbCurrent, &QAction::triggered, this, [resetCurrent = std::move(resetCurrent)] { resetCurrent(); });
    connect(bbAll, &QAction::triggered, this, [resetAll = std::move(resetAll)] { resetAll(); });
    connect(buApply, &QPushButton::clicked, this, [apply = std::move(apply)] { apply(); });
}

QCheckBox* TfmDialogTree::AddCheck(QWidget* page, const char* name, const QString& text)
{
    auto* box = Named(name, new QCheckBox(text, page));
    // The page must already have a layout.
    page->layout()->addWidget(box);
    return box;
}

// The last digit of the tag sets the nesting, as BuildCategoryTree reads it. A help context of 0
// means none, and the dialog then keeps the one from the page shown before.
TTabSheet* TfmDialogTree::AddPage(const QString& name, const QString& caption, int tag,
                                  int imageIndex, int helpContext)
{
    auto* sheet = new TTabSheet(pcPages, name, caption);
    sheet->SetTag(tag);
    sheet->SetImageIndex(imageIndex);
    if (helpContext != 0)
        sheet->setProperty("HelpContext", helpContext);
    return sheet;
}

void TfmDialogTree::FormCreate()
{
    // Password boxes keep what the user typed whatever the language file says.
    QStringList excluded = Localizer()->Excluded();
    for (QWidget* widget : findChildren<QWidget*>())
        if (widget->objectName() == QLatin1String("edPassword") ||
            widget->objectName() == QLatin1String("edSSHPassword"))
            excluded.append(TQFormLocalizer::GetComponentPath(widget, this));
    Localizer()->SetExcluded(excluded);
    TfmDialog::FormCreate();
    if (HasFindOptionPage()) {
        tsFindOption->SetTabVisible(true);
        // Moving a page changes the indexes of others, so this comes before BuildCategoryTree
        // stores them in the nodes.
        pcPages->MovePage(tsFindOption, pcPages->PageCount() - 1);
        tsFindOption->SetImageIndex(GetCategoryImage());
    }
    BuildCategoryTree();
    if (TcxTreeListNode* node = tlCategories->FocusedNode()) {
        node->SetSelected(true);
        // Called directly so that page and caption match the focused node even if filling the tree
        // raised no focus change.
        NodeFocused(node);
    }
}

void TfmDialogTree::showEvent(QShowEvent* event)
{
    TfmDialog::showEvent(event);
    pcPages->SetHideTabs(true);
    // Starts the wait before the pointing. Without a PendingControl HighlightControl returns at
    // once, so a normal opening shows nothing.
    StartFocusTimer();
}

void TfmDialogTree::LayoutRestored()
{
    TfmDialog::LayoutRestored();
    // Back to automatic height first, so that the row is measured by its own needs and not by a
    // minimum set earlier. An empty tree is estimated from the font.
    tlCategories->SetDefaultRowHeight(0);
    const int automatic = tlCategories->Count() > 0 ? tlCategories->sizeHintForRow(0)
                                                    : tlCategories->fontMetrics().height() + 4;
    if (automatic < MinRowHeight)
        tlCategories->SetDefaultRowHeight(MinRowHeight);
}

void TfmDialogTree::LanguageChanged()
{
    TfmDialog::LanguageChanged();
    // The nodes hold copies of the page captions, so they have to be filled again after a change
    // of language.
    BuildCategoryTree();
}

int TfmDialogTree::GetCategoryImage()
{
    QPixmap picture;
    if (TdmImages* images = dmImages(); images && images->MenuImages)
        picture = images->MenuImages->Pixmap(DefaultCategoryImage);
    // Falls back to the theme's icon, or the style's, when the menu images are not there or have
    // no such picture.
    if (picture.isNull())
        picture =
            QIcon::fromTheme(QStringLiteral("edit-find"),
                             QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView))
                .pixmap(Images->Size());
    // Each call adds a picture to Images, so call it once and keep the index.
    return Images->Add(picture);
}

int TfmDialogTree::GetNodePageIndex(const TcxTreeListNode* node) const
{
    if (!node)
        return 0;
    const int index = node->data(0, PageRole).toInt();
    // A missing node or an index out of range leads to page 0, so callers needn't check the index
    // themselves.
    return index >= 0 && index < pcPages->PageCount() ? index : 0;
}

QString TfmDialogTree::GetPageCaption(int pageIndex) const
{
    TTabSheet* sheet = pcPages->Page(pageIndex);
    if (!sheet)
        return {};
    const QString caption = sheet->Caption();
    QString result;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // A single & marks the shortcut letter and is dropped, while a double one stands for a
        // real &: "Save && &Close" becomes "Save & Close".
        if (caption[i] == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) {
                result += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        result += caption[i];
    }
    return result;
}

void TfmDialogTree::BuildCategoryTree()
{
    // Read before the refill, which replaces the nodes. The focus goes by the active page and only
    // the scroll position by this remembered one.
    const int remembered =
        tlCategories->FocusedNode() ? tlCategories->FocusedNode()->data(0, PageRole).toInt() : -1;
    const int activeIndex = pcPages->ActivePageIndex();
    tlCategories->RefillExpanded([&](TcxTreeListNode*& scrollTo) {
        TcxTreeListNode* parent = nullptr;
        TcxTreeListNode* focus = nullptr;
        for (const int best : pcPages->VisiblePagesByTag()) {
            TcxTreeListNode* node = AddPageNode(parent, best);
            if (best == activeIndex)
                focus = node;
            if (best == remembered)
                scrollTo = node;
            // The last digit of the tag says what follows the node: 1 makes it the parent of the
            // next pages, 0 changes nothing, and 2 or more goes up digit - 1 levels. Digits 1, 0,
            // 2, 0 give a top node, two children, and a top node again.
            const int digit = pcPages->Page(best)->Tag() % 10;
            if (digit == 1) {
                parent = node;
            } else if (digit >= 2) {
                // The node itself is already placed, so the climb affects only later pages. It
                // stops at the top level, where parent is null.
                for (int climb = digit - 1; climb > 0 && parent; --climb)
                    parent = parent->Parent();
            }
        }
        return focus;
    });
}

TcxTreeListNode* TfmDialogTree::AddPageNode(TcxTreeListNode* parent, int pageIndex)
{
    TcxTreeListNode* node = parent ? parent->AddChild() : tlCategories->Add();
    node->SetTexts(0, GetPageCaption(pageIndex));
    node->SetStateIndex(pcPages->Page(pageIndex)->ImageIndex());
    // This index is the only link from node to page.
    node->setData(0, PageRole, pageIndex);
    return node;
}

// Null for a hidden page, since only visible pages get a node.
TcxTreeListNode* TfmDialogTree::FindPageNode(int pageIndex) const
{
    for (TcxTreeListNode* node = tlCategories->Items(0); node; node = node->GetNext())
        if (node->data(0, PageRole).toInt() == pageIndex)
            return node;
    return nullptr;
}

void TfmDialogTree::FocusPageNode(int pageIndex)
{
    TcxTreeListNode* node =
        pageIndex >= 0 && pageIndex < pcPages->PageCount() ? FindPageNode(pageIndex) : nullptr;
    // A bad index or a page without a node falls back to the first node; an empty tree is left
    // alone.
    if (!node)
        node = tlCategories->Items(0);
    if (!node)
        return;
    // Focusing the node that already has the focus changes nothing and so may raise no event,
    // hence the direct call.
    if (node == tlCategories->FocusedNode())
        NodeFocused(node);
    node->SetFocused(true);
    node->SetSelected(true);
}

void TfmDialogTree::NodeFocused(TcxTreeListNode* node)
{
    if (!node)
        return;
    const int index = GetNodePageIndex(node);
    TTabSheet* sheet = pcPages->Page(index);
    if (!sheet)
        return;
    ShowPage(sheet);
    laCaption->setText(QLatin1Char(' ') + GetPageCaption(index));
    const int help = sheet->property("HelpContext").toInt();
    // A page without a help context leaves the previous value in place.
    if (help != 0)
        HelpContext = help;
    QPixmap picture(imCaption->size());
    picture.fill(paLabel->palette().color(QPalette::Dark));
    // A page without a picture gets just the background. Otherwise the 16 pixel image is centred
    // in the 21 pixel label, 2 pixels from the left and top.
    if (node->StateIndex() >= 0 && node->StateIndex() < Images->Count()) {
        QPainter painter(&picture);
        Images->Draw(painter, (picture.width() - Images->Width()) / 2,
                     (picture.height() - Images->Height()) / 2, node->StateIndex());
    }
    imCaption->setPixmap(picture);
}

void TfmDialogTree::ShowPage(TTabSheet* sheet)
{
    if (sheet == tsFindOption && FindOptionFrameCreator()) {
        // The frame is made anew each time the find page is shown. The old one goes first, even if
        // it sits in another dialog, so that two never exist together.
        delete FindOptionFrame().data();
        QWidget* frame = FindOptionFrameCreator()(tsFindOption);
        if (frame && tsFindOption->layout())
            tsFindOption->layout()->addWidget(frame);
        FindOptionFrame() = frame;
    }
    // On the find page Enter must not press OK. autoDefault has to go off as well, because QDialog
    // can make an autoDefault button the default by itself.
    frmOkCancel->buOK->setDefault(OkIsDefault && sheet != tsFindOption);
    frmOkCancel->buOK->setAutoDefault(OkIsDefault && sheet != tsFindOption);
    // Last, so that the page appears with its frame already in place.
    pcPages->SetActivePage(sheet);
}

bool TfmDialogTree::Execute()
{
    return exec() == QDialog::Accepted;
}

bool TfmDialogTree::ExecuteWithFoundOption(const TFoundOption& option)
{
    return GoToOption(option);
}

bool TfmDialogTree::ExecuteAtPage(int pageIndex)
{
    FocusPageNode(pageIndex);
    return Execute();
}

bool TfmDialogTree::GoToOption(const TFoundOption& option)
{
    FocusPageNode(option.PageIndex);
    // Before exec, because the timer started by showEvent reads PendingControl when it fires.
    ApplyFoundOption(option);
    return Execute();
}

void TfmDialogTree::ApplyFoundOption(const TFoundOption& option)
{
    if (option.PageIndex <= pcPages->PageCount())
        FocusPageNode(option.PageIndex);
    // Without a frame name the nested page control is one of the form's own, so frames are not
    // searched for it.
    if (!option.NestedPageControlName.isEmpty() && option.FrameName.isEmpty())
        ShowNestedPage(this, option.NestedPageControlName, option.NestedPageIndex, true);
    QWidget* control =
        option.ControlName.isEmpty() ? nullptr : FindFormComponent(this, option.ControlName);
    // Only when the form itself has no such control is the named frame searched. Its nested page
    // is opened first, so that the control can be seen when it is pointed at.
    if (!control && !option.FrameName.isEmpty()) {
        if (QWidget* frame = FindAnyComponent(this, option.FrameName)) {
            ShowNestedPage(frame, option.NestedPageControlName, option.NestedPageIndex, false);
            control = option.ControlName.isEmpty() ? nullptr
                                                   : FindAnyComponent(frame, option.ControlName);
        }
    }
    // Also set when nothing was found: a null control clears an earlier one, and the page is shown
    // without any pointing.
    PendingControl = control;
    PendingItemIndex = option.ItemIndex;
}

void TfmDialogTree::SelectPage(TTabSheet* sheet)
{
    if (!sheet)
        return;
    if (TcxTreeListNode* node = FindPageNode(pcPages->IndexOfPage(sheet))) {
        node->SetFocused(true);
        node->SetSelected(true);
    }
    // Needed for a page that has no node, and for a node that already had the focus.
    ShowPage(sheet);
}

TTabSheet* TfmDialogTree::FindParentTabSheet(QWidget* control)
{
    // Starts at the parent, so a sheet passed in is not its own answer; with nested page controls
    // the innermost sheet is returned.
    for (QWidget* p = control ? control->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* sheet = qobject_cast<TTabSheet*>(p))
            return sheet;
    return nullptr;
}

} // namespace harlock
