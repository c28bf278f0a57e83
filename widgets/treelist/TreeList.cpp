/*
 * Implements a tree list on top of QTreeWidget whose nodes keep their own cell values and hand
 * them to the view through data(). Setters on a node drop its cached size and announce the change;
 * the view then comes back to the delegate, which measures and paints with the edit properties of
 * the column. Qt's signals and the overridden event methods turn user actions into calls of
 * optional handlers, several of which can refuse the action through an allow flag. The nested
 * counter FDetachExpansion silences the expansion handlers during bulk work, and
 * FSizeHintGeneration ages all cached sizes at once. Deletion has to be reported while the tree is
 * still known, because a node taken out of it no longer finds its tree.
 */
#include "widgets/treelist/TreeList.h"

#include "widgets/core/Controls.h"
#include "widgets/core/ImageLists.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QHeaderView>
#include <QStyleOptionHeader>

#include <climits>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QSignalBlocker>
#include <QToolTip>

#include <functional>

namespace harlock {

// --- node

namespace {

// Reports a node and its subtree, children first, to the deletion handler.
void ReportDeletion(TcxTreeList* tree, QTreeWidgetItem* node)
{
    // The tree comes as a parameter because the nodes passed here may already be detached and
    // could not find it themselves.
    if (!tree || !tree->OnDeletion)
        return;
    // For a node A with children B and C the handler hears B, C, A, so a parent is still whole
    // when its children are reported.
    for (int i = 0; i < node->childCount(); ++i)
        ReportDeletion(tree, node->child(i));
    tree->OnDeletion(tree, static_cast<TcxTreeListNode*>(node));
}

} // namespace

TcxTreeListNode::TcxTreeListNode() : QTreeWidgetItem(UserType)
{
    // Whether a cell edits is the tree's and the column's decision.
    setFlags(flags() | Qt::ItemIsEditable);
}

// Deleting a node directly reports that node alone: its children are freed after it has left the
// tree, when they can't reach the handler. Delete() and DeleteChildren() are the ways to have the
// subtree reported as well.
TcxTreeListNode::~TcxTreeListNode()
{
    // There is nothing to report or to detach for a node outside a tree, nor while the whole tree
    // is going away.
    TcxTreeList* tree = TreeList();
    if (!tree || tree->Destroying())
        return;
    if (tree->OnDeletion)
        tree->OnDeletion(tree, this);
    // Out of the tree while still a node: the focus and selection changes of the removal
    // reach the handlers with whole nodes, not with an item half destroyed.
    if (QTreeWidgetItem* owner = parent())
        owner->removeChild(this);
    else
        tree->takeTopLevelItem(tree->indexOfTopLevelItem(this));
}

// Null for a node that is in no tree. The cast relies on nodes being placed in a TcxTreeList and
// in no other QTreeWidget.
TcxTreeList* TcxTreeListNode::TreeList() const
{
    return static_cast<TcxTreeList*>(treeWidget());
}

// Storage grows on writing, so a column that was never set, or a negative one, reads as a null
// value.
QVariant TcxTreeListNode::Values(int column) const
{
    return column >= 0 && size_t(column) < FValues.size() ? FValues[size_t(column)] : QVariant();
}

// Both display and edit writes end here. Negative columns are ignored.
void TcxTreeListNode::SetValues(int column, const QVariant& value)
{
    if (column < 0)
        return;
    // Writing column 3 of a node that holds one value makes the vector four long; columns 1 and 2
    // stay null.
    if (size_t(column) >= FValues.size())
        FValues.resize(size_t(column) + 1);
    FValues[size_t(column)] = value;
    // The cached size has to go before the change is announced, since the view may measure the row
    // again in response.
    ForgetSizeHint();
    emitDataChanged();
}

// Goes through data() and not through the stored value, so searches, hints and edit events see the
// text as the column's properties format it.
QString TcxTreeListNode::Texts(int column) const
{
    return data(column, Qt::DisplayRole).toString();
}

void TcxTreeListNode::SetImageIndex(int index)
{
    FImageIndex = index;
    // The cached size belongs to column 0, where the picture is shown, so a change of picture
    // outdates it.
    ForgetSizeHint();
    emitDataChanged();
}

void TcxTreeListNode::SetSelectedIndex(int index)
{
    FSelectedIndex = index;
    ForgetSizeHint();
    emitDataChanged();
}

void TcxTreeListNode::SetStateIndex(int index)
{
    FStateIndex = index;
    ForgetSizeHint();
    emitDataChanged();
}

// Also true for a node that merely shows the expand button, such as one whose children are to be
// added when it is opened.
bool TcxTreeListNode::HasChildren() const
{
    return childCount() > 0 || childIndicatorPolicy() == ShowIndicator;
}

// False doesn't hide the button of a node that has children; it returns to the policy where the
// children decide.
void TcxTreeListNode::SetHasChildren(bool value)
{
    setChildIndicatorPolicy(value ? ShowIndicator : DontShowIndicatorWhenChildless);
}

// Counts the ancestors: 0 for a top-level node, 2 for a grandchild of one.
int TcxTreeListNode::Level() const
{
    int level = 0;
    for (QTreeWidgetItem* p = parent(); p; p = p->parent())
        ++level;
    return level;
}

// The position among the siblings, or -1 for a node with neither parent nor tree. The casts are
// there because Qt's lookup takes a non-const pointer; the node isn't changed.
int TcxTreeListNode::Index() const
{
    if (parent())
        return parent()->indexOfChild(const_cast<TcxTreeListNode*>(this));
    if (treeWidget())
        return treeWidget()->indexOfTopLevelItem(const_cast<TcxTreeListNode*>(this));
    return -1;
}

TcxTreeListNode* TcxTreeListNode::AddChild()
{
    auto* node = new TcxTreeListNode;
    addChild(node);
    return node;
}

TcxTreeListNode* TcxTreeListNode::AddChildFirst()
{
    auto* node = new TcxTreeListNode;
    insertChild(0, node);
    return node;
}

// Behind the last sibling Qt's range-checked access returns null, which ends the walks built on
// this method.
TcxTreeListNode* TcxTreeListNode::GetNextSibling() const
{
    const int i = Index();
    if (parent())
        return static_cast<TcxTreeListNode*>(parent()->child(i + 1));
    return treeWidget() ? static_cast<TcxTreeListNode*>(treeWidget()->topLevelItem(i + 1)) : nullptr;
}

TcxTreeListNode* TcxTreeListNode::GetPrevSibling() const
{
    const int i = Index();
    // Covers the first sibling (0) and a detached node (-1).
    if (i <= 0)
        return nullptr;
    if (parent())
        return static_cast<TcxTreeListNode*>(parent()->child(i - 1));
    return treeWidget() ? static_cast<TcxTreeListNode*>(treeWidget()->topLevelItem(i - 1)) : nullptr;
}

// The next node in depth-first order, whether shown or not. With A holding A1, followed by B, the
// steps are A, A1, B: A1 has no child and no sibling, so the loop climbs to A and takes its
// sibling.
TcxTreeListNode* TcxTreeListNode::GetNext() const
{
    if (childCount() > 0)
        return Items(0);
    for (const TcxTreeListNode* n = this; n; n = n->Parent())
        if (TcxTreeListNode* s = n->GetNextSibling())
            return s;
    return nullptr;
}

// Like GetNext(), but enters a node's children only when it is expanded. Starting from a node that
// is itself on display, the walk therefore stays on rows of open branches.
TcxTreeListNode* TcxTreeListNode::GetNextVisible() const
{
    if (childCount() > 0 && isExpanded())
        return Items(0);
    for (const TcxTreeListNode* n = this; n; n = n->Parent())
        if (TcxTreeListNode* s = n->GetNextSibling())
            return s;
    return nullptr;
}

// The node is opened before its children are walked, so that children an OnExpanding handler adds
// at that moment are reached by the recursion too.
void TcxTreeListNode::Expand(bool recurse)
{
    setExpanded(true);
    if (recurse)
        for (int i = 0; i < childCount(); ++i)
            Items(i)->Expand(true);
}

// Works from the bottom up: the deepest nodes close first and this one last. A refusal by
// OnCollapsing reopens just the node it was asked about.
void TcxTreeListNode::Collapse(bool recurse)
{
    if (recurse)
        for (int i = 0; i < childCount(); ++i)
            Items(i)->Collapse(true);
    setExpanded(false);
}

bool TcxTreeListNode::Selected() const
{
    TcxTreeList* tree = TreeList();
    return tree ? tree->IsNodeSelected(this) : false;
}

bool TcxTreeListNode::Focused() const
{
    return treeWidget() && treeWidget()->currentItem() == this;
}

// Clearing the focus has an effect only on the node that holds it; on another node it leaves the
// current one alone.
void TcxTreeListNode::SetFocused(bool value)
{
    if (TcxTreeList* tree = TreeList()) {
        if (value)
            tree->SetFocusedNode(this);
        else if (Focused())
            tree->SetFocusedNode(nullptr);
    }
}

// The ancestors are opened first, because a row inside a closed branch has no place to scroll to.
void TcxTreeListNode::MakeVisible()
{
    for (QTreeWidgetItem* p = parent(); p; p = p->parent())
        p->setExpanded(true);
    if (treeWidget())
        treeWidget()->scrollToItem(this);
}

// Moves the node with its subtree. tlamAdd and tlamAddFirst make it the last or first sibling of
// the destination, tlamAddChild and tlamAddChildFirst its last or first child, and tlamInsert puts
// it directly before the destination. Null, the node itself and its own descendants are refused
// before anything is touched.
void TcxTreeListNode::MoveTo(TcxTreeListNode* destination, TcxTreeListNodeAttachMode mode)
{
    QTreeWidget* tree = treeWidget();
    if (!destination || destination == this)
        return;
    for (QTreeWidgetItem* p = destination; p; p = p->parent())
        if (p == this)
            return; // into its own subtree
    // The view holds the expanded state and forgets it when the node is taken out, so it is kept
    // here and applied again at the end. That covers this node's own state, not that of its
    // descendants.
    const bool wasExpanded = isExpanded();
    if (parent())
        parent()->removeChild(this);
    else if (tree)
        tree->takeTopLevelItem(tree->indexOfTopLevelItem(this));
    QTreeWidgetItem* target = destination;
    QTreeWidget* destTree = destination->treeWidget();
    // The target's index is looked up after the node has been removed, so it already allows for
    // the gap. Moving X before Z in X, Y, Z: without X, Z stands at 1, X goes in at 1, and the
    // result is Y, X, Z.
    const auto insertSibling = [&](int offset) {
        if (QTreeWidgetItem* p = target->parent())
            p->insertChild(p->indexOfChild(target) + offset, this);
        else if (destTree)
            destTree->insertTopLevelItem(destTree->indexOfTopLevelItem(target) + offset, this);
    };
    switch (mode) {
    case tlamAdd:
        if (QTreeWidgetItem* p = target->parent())
            p->addChild(this);
        else if (destTree)
            destTree->addTopLevelItem(this);
        break;
    case tlamAddFirst:
        if (QTreeWidgetItem* p = target->parent())
            p->insertChild(0, this);
        else if (destTree)
            destTree->insertTopLevelItem(0, this);
        break;
    case tlamAddChild:
        target->addChild(this);
        break;
    case tlamAddChildFirst:
        target->insertChild(0, this);
        break;
    case tlamInsert:
        insertSibling(0);
        break;
    }
    setExpanded(wasExpanded);
}

void TcxTreeListNode::DeleteChildren()
{
    TcxTreeList* tree = TreeList();
    // Taking the children passes their ownership to this method, hence the delete below. Their
    // destructors find no tree and stay silent, so the report in the loop is the only one per
    // node.
    const QList<QTreeWidgetItem*> children = takeChildren();
    for (QTreeWidgetItem* c : children) {
        // Taken children no longer know their tree: report them first.
        ReportDeletion(tree, c);
        delete c;
    }
}

// The node must not be used after this call, and it has to come from new, as the Add methods
// create it.
void TcxTreeListNode::Delete()
{
    // The children first (they are freed without their tree); the node reports itself.
    if (TreeList() && TreeList()->OnDeletion)
        DeleteChildren();
    // The destructor reports this node and takes it out of the tree. Without a handler it also
    // frees the children, about which no one needs to hear.
    delete this;
}

// Values live in the node, not in Qt's item storage: the edit role returns them raw and the
// display role as text. The picture is worked out on each request, so it follows the selection
// without being stored. Other roles, such as fonts or check states, use the base class.
QVariant TcxTreeListNode::data(int column, int role) const
{
    switch (role) {
    case Qt::DisplayRole: {
        const QVariant v = Values(column);
        TcxTreeList* tree = TreeList();
        const TEditProperties* p = tree ? tree->CellProperties(column) : nullptr;
        // Column kinds other than plain text format the value by their properties; a text column,
        // or a node outside a tree, shows the plain conversion, with null as empty text.
        if (p && p->Kind != ekText)
            return EditDisplayText(*p, v);
        return v.isNull() ? QString() : v.toString();
    }
    case Qt::EditRole:
        return Values(column);
    case Qt::DecorationRole:
        if (column == 0 && TreeList())
            return TreeList()->NodeIcon(this);
        return QVariant();
    default:
        return QTreeWidgetItem::data(column, role);
    }
}

void TcxTreeListNode::setData(int column, int role, const QVariant& value)
{
    // Display and edit data share one value, so writing either changes both. SetValues() announces
    // the change itself and the base class isn't involved.
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        SetValues(column, value);
    else {
        ForgetSizeHint();
        QTreeWidgetItem::setData(column, role, value);
    }
}

// --- column

TcxTreeListColumn::TcxTreeListColumn(TcxTreeList* tree, int index, const QString& name)
    : QObject(tree), FTree(tree), FIndex(index)
{
    setObjectName(name);
}

QString TcxTreeListColumn::Caption() const
{
    return FTree->headerItem()->text(FIndex);
}

void TcxTreeListColumn::SetCaption(const QString& text)
{
    FTree->headerItem()->setText(FIndex, text);
}

int TcxTreeListColumn::Width() const
{
    return FTree->header()->sectionSize(FIndex);
}

void TcxTreeListColumn::SetWidth(int width)
{
    // The minimum wins: with an FMinWidth of 30, a request for 10 gives 30.
    FTree->header()->resizeSection(FIndex, std::max(width, FMinWidth));
}

bool TcxTreeListColumn::Visible() const
{
    return !FTree->isColumnHidden(FIndex);
}

void TcxTreeListColumn::SetVisible(bool value)
{
    FTree->setColumnHidden(FIndex, !value);
}

// --- delegate: custom draw, check boxes, editors, edited event

namespace {

// The text cut to the width with "…", each line of a text of several lines (a server's
// message) on its own; the view hands line breaks over as line separators.
QString ElideTextLines(const QFontMetrics& metrics, const QString& text, int width)
{
    // Texts of one line take the short way, without splitting.
    if (!text.contains(QChar::LineSeparator) && !text.contains(u'\n'))
        return metrics.elidedText(text, Qt::ElideRight, width);
    QString lines = text;
    // Line ends are brought to one form first: "a\r\nb" loses the carriage return and then splits
    // into "a" and "b", each cut to the width separately.
    lines.remove(u'\r').replace(u'\n', QChar::LineSeparator);
    QStringList parts = lines.split(QChar::LineSeparator);
    for (QString& line : parts)
        line = metrics.elidedText(line, Qt::ElideRight, width);
    return parts.join(QChar::LineSeparator);
}

} // namespace

// Measures, paints and edits the cells of one tree. Properties are looked up by column, so the
// cells of a column share their editor and formatting.
class TTreeListDelegate : public TEditorDelegate {
public:
    explicit TTreeListDelegate(TcxTreeList* tree) : TEditorDelegate(tree), FTree(tree)
    {
        PropertiesOf = [tree](const QModelIndex& index) { return tree->CellProperties(index.column()); };
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Generation 0 means that sizes aren't cached. Otherwise a node's size is valid while its
        // stamp equals the tree's: with the tree at 5 and the node at 4, the row is measured again
        // and stamped 5. Only column 0 has a cache; the other columns are measured on each call.
        const uint32_t generation = FTree->FSizeHintGeneration;
        const TcxTreeListNode* node = generation != 0 && index.column() == 0
                                          ? static_cast<const TcxTreeListNode*>(FTree->itemFromIndex(index))
                                          : nullptr;
        if (node && node->FSizeHintGeneration == generation)
            return node->FSizeHint;
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // The default row height is a lower bound; a taller font or picture still gets its room.
        s.setHeight(std::max(s.height(), FTree->DefaultRowHeight()));
        if (node) {
            node->FSizeHint = s;
            node->FSizeHintGeneration = generation;
        }
        return s;
    }

    // The handler sees the cell first and may change font, colours and texts or, by setting Done,
    // take over the drawing completely. After that the layers go from back to front: background,
    // picture, then either a check box or the text with its match and extra text.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        auto* node = static_cast<TcxTreeListNode*>(FTree->itemFromIndex(index));
        TcxTreeListCustomDrawInfo info;
        info.Node = node;
        info.Column = FTree->Columns(index.column());
        info.Bounds = opt.rect;
        info.Selected = opt.state & QStyle::State_Selected;
        info.Focused = opt.state & QStyle::State_HasFocus;
        info.Font = opt.font;
        info.TextColor = opt.palette.color(info.Selected ? QPalette::HighlightedText : QPalette::Text);
        info.Text = opt.text;
        if (FTree->OnCustomDrawCell) {
            FTree->OnCustomDrawCell(FTree, painter, info);
            if (info.Done)
                return;
        }
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        // A selected cell keeps the highlight, whatever background the handler asked for.
        if (info.Background.isValid() && !info.Selected)
            opt.backgroundBrush = info.Background;
        // The style gets the cell without text and picture and so draws just what lies behind
        // them; both are drawn below, where the handler's font and colour apply.
        opt.text.clear();
        const QIcon icon = opt.icon;
        opt.icon = QIcon();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

        // Two pixels stay free on each side. A picture 16 wide starts at 2 and the text at 2 + 16
        // + 4 = 22 from the cell's left edge; HitTest() relies on the same left margin.
        QRect r = opt.rect.adjusted(2, 0, -2, 0);
        if (!icon.isNull()) {
            const QSize is = opt.decorationSize;
            icon.paint(painter, QRect(r.left(), r.top() + (r.height() - is.height()) / 2, is.width(), is.height()));
            r.setLeft(r.left() + is.width() + 4);
        }
        const TEditProperties* p = FTree->CellProperties(index.column());
        // A true result ends the cell here: no text, match or extra text is drawn over it.
        if (p && PaintCheckCell(painter, opt, r, *p, index.data(Qt::EditRole)))
            return;
        painter->save();
        painter->setFont(info.Font);
        painter->setPen(info.TextColor);
        const QFontMetrics fm(info.Font);
        const QString shown = ElideTextLines(fm, info.Text, r.width());
        const Qt::Alignment align = Qt::AlignVCenter | (opt.displayAlignment & Qt::AlignHorizontal_Mask);
        painter->drawText(r, align, shown);
        // The match is placed by measuring the text before it from the left edge, so it is marked
        // only for left-aligned text that was not shortened, and only when it lies within the
        // text. In "Report" a start of 2 and a length of 3 mark "por", beginning after the width
        // of "Re".
        if (info.MatchStart >= 0 && info.MatchLength > 0 && shown == info.Text &&
            info.MatchStart + info.MatchLength <= info.Text.size() &&
            !(align & (Qt::AlignRight | Qt::AlignHCenter))) {
            const QString match = info.Text.mid(info.MatchStart, info.MatchLength);
            const int left = r.left() + fm.horizontalAdvance(info.Text.left(info.MatchStart));
            const QRect box(left, r.top(), fm.horizontalAdvance(match), r.height());
            // The marked letters swap colours: the text colour fills the box and the cell's
            // background colour writes the letters.
            const QColor back = info.Background.isValid() && !info.Selected ? info.Background
                          : opt.palette.color(info.Selected ? QPalette::Highlight : QPalette::Base);
            painter->fillRect(box, info.TextColor);
            painter->setPen(back);
            painter->drawText(box, Qt::AlignVCenter | Qt::AlignLeft, match);
            painter->setPen(info.TextColor);
        }
        // The extra text follows directly behind the main text, so it is left out when that was
        // shortened and has used up the width.
        if (!info.ExtraText.isEmpty() && shown == info.Text) {
            const int used = fm.horizontalAdvance(info.Text);
            QRect extra = r.adjusted(used, 0, 0, 0);
            painter->setFont(opt.font);
            painter->setPen(info.ExtraColor.isValid() ? info.ExtraColor : QColor(Qt::blue));
            painter->drawText(extra, Qt::AlignVCenter | Qt::AlignLeft,
                              QFontMetrics(opt.font).elidedText(info.ExtraText, Qt::ElideRight, extra.width()));
        }
        painter->restore();
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* node = static_cast<TcxTreeListNode*>(FTree->itemFromIndex(index));
        // The old text has to be read before the base class writes the editor's value into the
        // node. The handler is told of each commit, also when the text stayed the same.
        const QString oldText = node ? node->Texts(index.column()) : QString();
        TEditorDelegate::setModelData(editor, model, index);
        if (node && FTree->OnEdited)
            FTree->OnEdited(FTree, node, FTree->Columns(index.column()), oldText, node->Texts(index.column()));
    }

private:
    TcxTreeList* FTree;
};

// --- header with the band row

namespace {

// A horizontal header with a second row on top, in which each band's caption spans its columns.
// With the bands hidden it measures and paints like a plain header.
class TBandHeader : public QHeaderView {
public:
    explicit TBandHeader(TcxTreeList* tree) : QHeaderView(Qt::Horizontal, tree), FTree(tree)
    {
        setSectionsClickable(false);
    }

    // The base class is named on purpose: the sizeHint() of this class adds the band row and would
    // call back here without end. The band row is as high as the plain header, so a height of 24
    // becomes 48.
    int BandRowHeight() const { return FTree->BandsVisible() ? QHeaderView::sizeHint().height() : 0; }

    QSize sizeHint() const override
    {
        QSize s = QHeaderView::sizeHint();
        s.setHeight(s.height() + BandRowHeight());
        return s;
    }

    // Spans the visible columns of the band in viewport coordinates, so it follows horizontal
    // scrolling. Columns at 100 (50 wide) and 150 (80 wide) give left 100 and width 130. It relies
    // on sections not being movable; otherwise a band's columns could lie apart.
    QRect BandRect(int index) const
    {
        const QList<TcxTreeListBand>& bands = FTree->BandList();
        if (!FTree->BandsVisible() || index < 0 || index >= bands.size())
            return QRect();
        const TcxTreeListBand& band = bands[index];
        int left = INT_MAX, right = INT_MIN;
        // A band may name more columns than exist; the surplus is ignored.
        for (int c = band.FirstColumn; c < band.FirstColumn + band.ColumnCount && c < count(); ++c) {
            if (isSectionHidden(c))
                continue;
            const int x = sectionViewportPosition(c);
            left = std::min(left, x);
            right = std::max(right, x + sectionSize(c));
        }
        // No visible column was found, so the band has no rectangle and paintEvent() skips it.
        if (left == INT_MAX)
            return QRect();
        return QRect(left, 0, right - left, BandRowHeight());
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        // Each section is pushed into the lower part of the header, leaving the top free for the
        // bands.
        QHeaderView::paintSection(painter, rect.adjusted(0, BandRowHeight(), 0, 0), logicalIndex);
    }

    void paintEvent(QPaintEvent* event) override
    {
        // The sections are painted first and the bands over them, since the base class covers the
        // whole header.
        QHeaderView::paintEvent(event);
        if (!FTree->BandsVisible())
            return;
        QPainter p(viewport());
        for (int i = 0; i < FTree->BandCount(); ++i) {
            const QRect r = BandRect(i);
            if (r.isEmpty())
                continue;
            QStyleOptionHeader opt;
            initStyleOption(&opt);
            opt.rect = r;
            opt.text = FTree->Bands(i).Caption;
            opt.textAlignment = Qt::AlignCenter;
            opt.position = QStyleOptionHeader::Middle;
            style()->drawControl(QStyle::CE_Header, &opt, &p, this);
        }
    }

private:
    TcxTreeList* FTree;
};

} // namespace

// --- tree list

TcxTreeList::TcxTreeList(QWidget* parent, const QString& name) : QTreeWidget(parent), FUpdate(this)
{
    setObjectName(name);
    setColumnCount(0);
    setUniformRowHeights(true);
    setItemDelegate(new TTreeListDelegate(this));
    // The header has to be replaced before the settings and the connection below, which would
    // otherwise be made on the old header and lost with it.
    setHeader(new TBandHeader(this));
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setDragDropMode(NoDragDrop);
    setMouseTracking(true);
    header()->setSectionsMovable(false);
    header()->setSortIndicatorShown(false);
    setSortingEnabled(false);
    connect(this, &QTreeWidget::itemExpanded, this, &TcxTreeList::ItemExpanded);
    connect(this, &QTreeWidget::itemCollapsed, this, &TcxTreeList::ItemCollapsed);
    connect(this, &QTreeWidget::currentItemChanged, this, &TcxTreeList::CurrentChanged);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &TcxTreeList::SelectionChanged);
    // The picture size goes into the measured row size, so cached sizes no longer hold.
    connect(this, &QAbstractItemView::iconSizeChanged, this, [this] { ForgetSizeHints(); });
    connect(header(), &QHeaderView::sectionResized, this, [this](int column, int, int) {
        // Widths set between BeginUpdate() and EndUpdate() are not reported as changes.
        if (OnColumnSizeChanged && !IsUpdating())
            OnColumnSizeChanged(this, column);
    });
}

TcxTreeList::~TcxTreeList()
{
    // Tells node destructors to leave the tree and its handlers alone. OnDeletion isn't called for
    // the nodes freed here.
    FDestroying = true;
    // A list going away tells no one that its current row changed: the receivers may be
    // half destroyed already (the list's owner).
    blockSignals(true);
    // Emptied now, so that no node is left for the base class destructor, which runs when the
    // members of this class are already gone.
    clear();
}

TcxTreeListColumn* TcxTreeList::CreateColumn(const QString& caption, const QString& name)
{
    // Columns are added at the end, so the index a column gets here stays its position in FColumns
    // and in the view.
    const int index = int(FColumns.size());
    setColumnCount(index + 1);
    // The tree is the column's parent object and frees it.
    auto* column = new TcxTreeListColumn(this, index, name);
    FColumns.append(column);
    column->SetCaption(caption);
    return column;
}

// Returns the index to use with BandRect(). A column count below 1 is raised to 1.
int TcxTreeList::CreateBand(const QString& caption, int firstColumn, int columnCount)
{
    FBands.append(TcxTreeListBand{caption, firstColumn, std::max(1, columnCount)});
    header()->viewport()->update();
    return int(FBands.size()) - 1;
}

void TcxTreeList::SetBandsVisible(bool value)
{
    FBandsVisible = value;
    // The header's preferred height has changed. The layout is told first, then the view moves its
    // header and rows to the new height, and the repaint comes last.
    header()->updateGeometry();
    updateGeometries();
    header()->viewport()->update();
}

QRect TcxTreeList::BandRect(int index) const
{
    return static_cast<const TBandHeader*>(header())->BandRect(index);
}

// Gives the widths in column order, such as "120,80,200". A hidden column is written as 0, which
// SetColumnWidthsText() passes over.
QString TcxTreeList::ColumnWidthsText() const
{
    QStringList widths;
    for (TcxTreeListColumn* c : FColumns)
        widths.append(QString::number(c->Width()));
    return widths.join(u',');
}

// Entries belong to columns by position, and one that isn't a positive number leaves its column as
// it is: "120,,200" sets columns 0 and 2. Surplus entries are ignored, and missing ones leave the
// remaining columns unchanged.
void TcxTreeList::SetColumnWidthsText(const QString& text)
{
    const QStringList parts = text.split(u',');
    for (int i = 0; i < parts.size() && i < FColumns.size(); ++i) {
        bool ok = false;
        const int w = parts[i].trimmed().toInt(&ok);
        if (ok && w > 0)
            FColumns[i]->SetWidth(w);
    }
}

// The pointer leads into the column object itself, so later changes of the column's properties
// show through it. Callers have to expect null when there is no such column.
const TEditProperties* TcxTreeList::CellProperties(int column) const
{
    TcxTreeListColumn* c = Columns(column);
    if (!c)
        return nullptr;
    return &c->Properties;
}

TcxTreeListNode* TcxTreeList::Add()
{
    auto* node = new TcxTreeListNode;
    addTopLevelItem(node);
    return node;
}

TcxTreeListNode* TcxTreeList::AddFirst()
{
    auto* node = new TcxTreeListNode;
    insertTopLevelItem(0, node);
    return node;
}

// Walks the whole tree on each call, closed branches included, so it is better kept out of loops.
int TcxTreeList::AbsoluteCount() const
{
    int n = 0;
    for (TcxTreeListNode* node = Items(0); node; node = node->GetNext())
        ++n;
    return n;
}

void TcxTreeList::Clear()
{
    // The nodes are reported while the tree is still complete, parents before their children,
    // which is the reverse of the order in DeleteChildren().
    if (OnDeletion)
        for (TcxTreeListNode* node = Items(0); node; node = node->GetNext())
            OnDeletion(this, node);
    // The handler is set aside while the nodes are freed, so that none can be reported a second
    // time, and put back afterwards.
    const auto handler = std::move(OnDeletion);
    OnDeletion = nullptr;
    clear();
    OnDeletion = handler;
}

TcxTreeListNode* TcxTreeList::FocusedNode() const
{
    return static_cast<TcxTreeListNode*>(currentItem());
}

void TcxTreeList::SetFocusedNode(TcxTreeListNode* node)
{
    // The focused node also becomes the whole selection, in multi-selection mode too.
    if (node)
        setCurrentItem(node, 0, MultiSelect() ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current
                                              : QItemSelectionModel::ClearAndSelect);
    else
        setCurrentItem(nullptr);
}

QList<TcxTreeListNode*> TcxTreeList::Selections() const
{
    QList<TcxTreeListNode*> out;
    for (QTreeWidgetItem* item : selectedItems())
        out.append(static_cast<TcxTreeListNode*>(item));
    return out;
}

TcxTreeListNode* TcxTreeList::TopVisibleNode() const
{
    return static_cast<TcxTreeListNode*>(itemAt(QPoint(1, 1)));
}

// Searches from the node after the start to the end and then from the top, ignoring case. With A,
// B, C and B as the start the order is C, A, B, so the start itself is tried last. Partial means
// that the text begins with the wanted one.
TcxTreeListNode* TcxTreeList::FindNodeByText(const QString& text, int column, TcxTreeListNode* start, bool partial,
                                             bool visibleOnly) const
{
    const auto next = [visibleOnly](const TcxTreeListNode* n) {
        return visibleOnly ? n->GetNextVisible() : n->GetNext();
    };
    const auto matches = [&](const TcxTreeListNode* n) {
        const QString t = n->Texts(column);
        return partial ? t.startsWith(text, Qt::CaseInsensitive) : t.compare(text, Qt::CaseInsensitive) == 0;
    };
    TcxTreeListNode* first = start ? next(start) : Items(0);
    for (TcxTreeListNode* n = first; n; n = next(n))
        if (matches(n))
            return n;
    // The wrapped part stops where the first loop began. Without a start both begin at the top and
    // this loop ends at once; when the start was the last node, first is null and the loop runs
    // through the tree.
    for (TcxTreeListNode* n = Items(0); n && n != first; n = next(n))
        if (matches(n))
            return n;
    return nullptr;
}

void TcxTreeList::BeginUpdate()
{
    FUpdate.BeginUpdate();
}

void TcxTreeList::EndUpdate()
{
    FUpdate.EndUpdate();
}

// Replaces the whole content and shows it fully expanded. The callback adds the nodes, returns the
// one to focus and may name one to scroll to; null for the focus means the first node.
void TcxTreeList::RefillExpanded(const std::function<TcxTreeListNode*(TcxTreeListNode*& scrollTo)>& fill)
{
    const auto saved = OnFocusedNodeChanged;
    // Clearing and filling can move the current item, and those passing changes are kept from the
    // handler.
    OnFocusedNodeChanged = nullptr;
    BeginUpdate();
    Clear();
    TcxTreeListNode* scrollTo = nullptr;
    TcxTreeListNode* focus = fill(scrollTo);
    FullExpand();
    EndUpdate();
    // Scrolling waits until the update has ended and the new rows are in place.
    if (scrollTo)
        scrollTo->MakeVisible();
    if (!focus)
        focus = Items(0);
    // Put back before the focus is set, so that the handler can hear of the node finally chosen.
    OnFocusedNodeChanged = saved;
    if (focus) {
        focus->SetFocused(true);
        focus->SetSelected(true);
    }
}

void TcxTreeList::FullExpand()
{
    // While the counter is above zero ItemExpanded() returns at once, so no expansion handler is
    // asked or told. It is a counter because calls nest: a fill inside RefillChildren() may call
    // this, taking it from 1 to 2 and back to 1.
    ++FDetachExpansion;
    expandAll();
    --FDetachExpansion;
}

void TcxTreeList::FullCollapse()
{
    ++FDetachExpansion;
    collapseAll();
    --FDetachExpansion;
}

namespace {

// Identifies a node by the column 0 texts from the root down, each led by a separator character: b
// under a gives separator, a, separator, b. Siblings with equal texts share a path and so also the
// state restored by it.
QString NodePath(const QTreeWidgetItem* node)
{
    QString path;
    for (const QTreeWidgetItem* n = node; n; n = n->parent())
        path.prepend(u'\x1f' + static_cast<const TcxTreeListNode*>(n)->Texts(0));
    return path;
}

} // namespace

// Rebuilds the children of a node, or the whole tree for null, and keeps what the user had open,
// selected, focused and scrolled to. The old nodes are deleted on the way, so their state is
// remembered by path and not by pointer.
void TcxTreeList::RefillChildren(TcxTreeListNode* node, const std::function<void(TcxTreeListNode*)>& fill)
{
    TUpdateBracket<TcxTreeList> bracket(*this);
    QSet<QString> expanded, selected;
    // The node itself doesn't count as inside, since it survives the refill. For null the loop
    // finds nothing and the last line answers true for every node.
    const auto isInside = [node](const QTreeWidgetItem* n) {
        for (const QTreeWidgetItem* p = n->parent(); p; p = p->parent())
            if (p == node)
                return true;
        return node == nullptr;
    };
    const int scroll = verticalScrollBar()->value();
    const int hscroll = horizontalScrollBar()->value();
    QString focused;
    if (currentItem() && isInside(currentItem()))
        focused = NodePath(currentItem());
    // A lambda has no name of its own to call, so it receives itself as the first argument for the
    // recursion.
    const auto collect = [&](auto&& self, QTreeWidgetItem* n) -> void {
        if (n->isExpanded())
            expanded.insert(NodePath(n));
        if (IsNodeSelected(n))
            selected.insert(NodePath(n));
        for (int i = 0; i < n->childCount(); ++i)
            self(self, n->child(i));
    };
    const int count = node ? node->childCount() : topLevelItemCount();
    for (int i = 0; i < count; ++i)
        collect(collect, node ? node->child(i) : topLevelItem(i));

    ++FDetachExpansion;
    // Qt's signals stay silent from here to the end of the method, so the focus and selection
    // handlers don't see the rebuild. OnDeletion is called directly and is still heard.
    const QSignalBlocker block(this);
    if (node)
        node->DeleteChildren();
    else
        Clear();
    fill(node);
    const auto restore = [&](auto&& self, QTreeWidgetItem* n) -> void {
        const QString path = NodePath(n);
        // A node that came back without children isn't opened, even if its predecessor was.
        if (n->childCount() && expanded.contains(path))
            n->setExpanded(true);
        if (selected.contains(path))
            n->setSelected(true);
        // NoUpdate moves the current item without touching the selection that is being restored
        // here.
        if (!focused.isEmpty() && path == focused)
            setCurrentItem(n, 0, QItemSelectionModel::NoUpdate);
        for (int i = 0; i < n->childCount(); ++i)
            self(self, n->child(i));
    };
    const int newCount = node ? node->childCount() : topLevelItemCount();
    for (int i = 0; i < newCount; ++i)
        restore(restore, node ? node->child(i) : topLevelItem(i));
    --FDetachExpansion;
    // Positions beyond the new range are limited by the scroll bars.
    verticalScrollBar()->setValue(scroll);
    horizontalScrollBar()->setValue(hscroll);
}

TcxTreeListHitTest TcxTreeList::HitTest(const QPoint& pos) const
{
    TcxTreeListHitTest hit;
    const QModelIndex index = indexAt(pos);
    // The column comes from the header, so it can be set even below the last row, where the node
    // stays null.
    hit.Column = Columns(header()->logicalIndexAt(pos.x()));
    if (!index.isValid())
        return hit;
    hit.Node = static_cast<TcxTreeListNode*>(itemFromIndex(index));
    if (index.column() == 0) {
        const QRect cell = visualRect(index);
        // The cell of column 0 begins after the indentation. With the cell at 40 and an
        // indentation of 20, x = 25 is on the button if the node has children, and x = 10 is
        // indent only. A hit on the button sets both flags.
        if (pos.x() < cell.left()) {
            hit.HitAtIndent = true;
            hit.HitAtButton = hit.Node->HasChildren() && pos.x() >= cell.left() - indentation();
        } else if (!hit.Node->data(0, Qt::DecorationRole).value<QIcon>().isNull() &&
                   pos.x() < cell.left() + 2 + iconSize().width()) {
            hit.HitAtImage = true;
        }
    }
    return hit;
}

bool TcxTreeList::IsNodeSelected(const QTreeWidgetItem* node) const
{
    return selectionModel()->isSelected(indexFromItem(node, 0));
}

// With an image index of 3 and a state of 1 the result is image 3 with overlay 1; without an image
// it is state picture 1 alone. A selected node uses its selected index when it has one.
QIcon TcxTreeList::NodeIcon(const TcxTreeListNode* node) const
{
    int index = FImages ? node->ImageIndex() : -1;
    if (FImages && node->SelectedIndex() >= 0 && IsNodeSelected(node))
        index = node->SelectedIndex();
    if (index < 0) {
        // A node without an image shows its state picture, when it has one.
        if (FStateImages && node->StateIndex() >= 0 && node->StateIndex() < FStateImages->Count())
            return FStateImages->Icon(node->StateIndex());
        return QIcon();
    }
    // An index of 0 or more can come only from the branches that checked FImages, so it isn't null
    // here.
    if (node->StateIndex() < 0)
        return FImages->Icon(index);
    return FImages->OverlayIcon(index, node->StateIndex());
}

void TcxTreeList::SetEditing(bool value)
{
    FEditing = value;
    setEditTriggers(value ? (DoubleClicked | EditKeyPressed | SelectedClicked) : NoEditTriggers);
}

void TcxTreeList::SetMultiSelect(bool value)
{
    setSelectionMode(value ? ExtendedSelection : SingleSelection);
}

void TcxTreeList::SetDefaultRowHeight(int value)
{
    FRowHeight = value;
    // The sizes are dropped first, so that the layout on the next line measures with the new
    // height.
    ForgetSizeHints();
    doItemsLayout();
}

void TcxTreeList::SetCachedSizeHints(bool value)
{
    FSizeHintGeneration = value ? 1 : 0;
}

void TcxTreeList::ForgetSizeHints()
{
    // Raising the number outdates every node's cached size without visiting the nodes. On overflow
    // it skips 0, which stands for caching switched off, and a tree that doesn't cache stays at 0.
    if (FSizeHintGeneration != 0 && ++FSizeHintGeneration == 0)
        FSizeHintGeneration = 1;
}

void TcxTreeList::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
        // Done before the base class handles the event, as that may already lay out the rows
        // again.
        ForgetSizeHints();
        break;
    default:
        break;
    }
    QTreeWidget::changeEvent(event);
}

QModelIndex TcxTreeList::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // Without tab navigation in the view, MoveNext comes only from Tab in a cell editor.
    if (action == MoveNext && OnTabFromEditor && !tabKeyNavigation()) {
        OnTabFromEditor(this);
        // An invalid index tells the view that there is no next cell to go to.
        return {};
    }
    return QTreeWidget::moveCursor(action, modifiers);
}

// Decides whether a cell may be edited. User triggers have to pass the tree's switch and the
// column's read-only flag; a call from code arrives as AllEditTriggers and skips those, but
// OnEditing is still asked.
bool TcxTreeList::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (trigger != NoEditTriggers && trigger != AllEditTriggers) {
        const TEditProperties* p = CellProperties(index.column());
        if (!FEditing || !p || p->ReadOnly)
            return false;
        // A check box cell toggles in place.
        if (p->Kind == ekCheckBox) {
            if (trigger == SelectedClicked || trigger == DoubleClicked || trigger == EditKeyPressed) {
                auto* node = static_cast<TcxTreeListNode*>(itemFromIndex(index));
                bool allow = true;
                if (OnEditing)
                    OnEditing(this, node, Columns(index.column()), allow);
                if (!allow)
                    return false;
                // Unticked, ticked, grayed (when allowed), unticked.
                const QVariant v = node->Values(index.column());
                // Null is the grayed state and always leads to unticked. With graying allowed the
                // values go false, true, null, false; without it, false, true, false.
                const QVariant next = v.isNull()     ? QVariant(false)
                                      : !v.toBool()  ? QVariant(true)
                                      : p->AllowGrayed ? QVariant()
                                                       : QVariant(false);
                // Handlers get fixed texts for a check box: "True", "False", or empty for grayed.
                const QString oldText = v.isNull() ? QString() : v.toBool() ? QStringLiteral("True")
                                                                           : QStringLiteral("False");
                node->SetValues(index.column(), next);
                if (OnEdited)
                    OnEdited(this, node, Columns(index.column()), oldText,
                             next.isNull() ? QString() : next.toBool() ? QStringLiteral("True")
                                                                       : QStringLiteral("False"));
            }
            // A check box cell opens no editor, whether it was toggled or not.
            return false;
        }
    }
    // The view asks on every current change; only a trigger the tree edits on starts editing.
    if (trigger != NoEditTriggers && trigger != AllEditTriggers && !(editTriggers() & trigger))
        return false;
    if (trigger != NoEditTriggers && OnEditing) {
        bool allow = true;
        OnEditing(this, static_cast<TcxTreeListNode*>(itemFromIndex(index)), Columns(index.column()), allow);
        if (!allow)
            return false;
    }
    return QTreeWidget::edit(index, trigger, event);
}

void TcxTreeList::ItemExpanded(QTreeWidgetItem* item)
{
    // The change comes from the tree's own bulk work or from an undo below, not from the user.
    if (FDetachExpansion)
        return;
    auto* node = static_cast<TcxTreeListNode*>(item);
    bool allow = true;
    if (OnExpanding)
        OnExpanding(this, node, allow);
    // The signal arrives when the node is already open, so a refusal means closing it again, with
    // the counter raised to keep that quiet. A node without children is closed too when there is
    // no handler that could have supplied some.
    if (!allow || (node->childCount() == 0 && !OnExpanding)) {
        ++FDetachExpansion;
        node->setExpanded(false);
        --FDetachExpansion;
        if (!allow)
            return;
    }
    // Nothing was added on opening, so the expand button is taken away.
    if (node->childCount() == 0)
        node->SetHasChildren(false);
    if (OnExpanded)
        OnExpanded(this, node);
}

void TcxTreeList::ItemCollapsed(QTreeWidgetItem* item)
{
    if (FDetachExpansion || !OnCollapsing)
        return;
    // As with expanding, the node is already closed when the handler is asked, and a refusal opens
    // it again.
    bool allow = true;
    OnCollapsing(this, static_cast<TcxTreeListNode*>(item), allow);
    if (!allow) {
        ++FDetachExpansion;
        item->setExpanded(true);
        --FDetachExpansion;
    }
}

// The handler takes the previous node first and the current one second, the reverse of Qt's
// signal. Either can be null.
void TcxTreeList::CurrentChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    // A focused node being deleted reports the change from its item's destructor, when it is
    // no node any more: it is handed on as none.
    if (OnFocusedNodeChanged && !signalsBlocked())
        OnFocusedNodeChanged(this, dynamic_cast<TcxTreeListNode*>(previous), dynamic_cast<TcxTreeListNode*>(current));
}

void TcxTreeList::SelectionChanged()
{
    // Deselecting a refused node below raises this signal again, and the flag swallows those inner
    // calls. With three nodes selected and one refused, OnSelectionChanged runs once and sees two.
    if (FNarrowing)
        return;
    if (OnCanSelectNode) {
        FNarrowing = true;
        for (QTreeWidgetItem* item : selectedItems()) {
            bool allow = true;
            OnCanSelectNode(this, static_cast<TcxTreeListNode*>(item), allow);
            if (!allow)
                item->setSelected(false);
        }
        FNarrowing = false;
    }
    if (OnSelectionChanged)
        OnSelectionChanged(this);
}

// Extends the search by the typed text and goes to the next match among the open branches. The
// collected text grows only on success: after "ab", an "x" that matches nothing is dropped and the
// search still stands at "ab".
bool TcxTreeList::IncrementalSearch(const QString& text)
{
    const QString wanted = FSearchText + text;
    TcxTreeListNode* focused = FocusedNode();
    TcxTreeListNode* found = nullptr;
    // The focused node stays while it still matches the longer text.
    if (focused && focused->Texts(FIncSearchColumn).startsWith(wanted, Qt::CaseInsensitive))
        found = focused;
    else
        found = FindNodeByText(wanted, FIncSearchColumn, focused, true, true);
    if (!found)
        return false;
    FSearchText = wanted;
    SetFocusedNode(found);
    scrollToItem(found);
    return true;
}

void TcxTreeList::keyPressEvent(QKeyEvent* event)
{
    if (FIncSearch && state() != EditingState) {
        const QString text = event->text();
        if (event->key() == Qt::Key_Backspace && !FSearchText.isEmpty()) {
            // Shortens the search text without moving the focus; the next letter continues from
            // there.
            FSearchText.chop(1);
            event->accept();
            return;
        }
        // Escape is taken only while a search is running; otherwise it goes on to the view.
        if (event->key() == Qt::Key_Escape && !FSearchText.isEmpty()) {
            FSearchText.clear();
            event->accept();
            return;
        }
        // A space can continue a search but not begin one, so that it keeps its usual meaning in
        // the view. Letters with Ctrl or Alt are left to shortcuts.
        if (!text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
            (text != QStringLiteral(" ") || !FSearchText.isEmpty())) {
            IncrementalSearch(text);
            event->accept();
            return;
        }
        // A key that gets this far isn't part of the search and ends it.
        FSearchText.clear();
    }
    if (event->key() == Qt::Key_Delete && state() != EditingState) {
        event->ignore(); // nodes are not deleted by key
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

bool TcxTreeList::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        if (!index.isValid()) {
            QToolTip::hideText();
            return true;
        }
        auto* node = static_cast<TcxTreeListNode*>(itemFromIndex(index));
        // The handler's hint comes first; the cell's own text is the fallback, and only when it
        // doesn't fit.
        QString hint = OnGetNodeHint ? OnGetNodeHint(this, node, Columns(index.column())) : QString();
        const QRect cell = visualRect(index);
        if (hint.isEmpty() && FCellHints) {
            const QString text = node->Texts(index.column());
            // Room for the text: a cell 100 wide with a picture of 16 has 100 - 6 - 20 = 74, so a
            // text of 80 gets a hint.
            int room = cell.width() - 6;
            if (index.column() == 0 && !node->data(0, Qt::DecorationRole).value<QIcon>().isNull())
                room -= iconSize().width() + 4;
            if (fontMetrics().horizontalAdvance(text) > room)
                hint = text;
        }
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, viewport(), cell, 3 * HintHidePause);
        return true;
    }
    return QTreeWidget::viewportEvent(event);
}

void TcxTreeList::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The position is resolved before the base class acts, since a double click can open or close
    // a branch and move the rows.
    const TcxTreeListHitTest hit = HitTest(event->position().toPoint());
    QTreeWidget::mouseDoubleClickEvent(event);
    if (OnDblClick)
        OnDblClick(this, hit);
}

// Null means the drop is over no node, for example below the last row.
TcxTreeListNode* TcxTreeList::DropTarget(const QPoint& pos) const
{
    return static_cast<TcxTreeListNode*>(itemAt(pos));
}

void TcxTreeList::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->source() == this) {
        // Without a move handler a drag within the tree is refused by default; OnDragOverNodes
        // receives that default and can change it for the node under the mouse.
        bool accept = OnMoveTo != nullptr;
        if (OnDragOverNodes)
            OnDragOverNodes(this, Selections(), DropTarget(event->position().toPoint()), accept);
        if (accept)
            event->acceptProposedAction();
        else
            event->ignore();
        return;
    }
    QTreeWidget::dragMoveEvent(event);
}

void TcxTreeList::dropEvent(QDropEvent* event)
{
    if (event->source() == this) {
        // Internal moves belong to the handler; Qt's own move never runs.
        if (OnMoveTo)
            OnMoveTo(this, Selections(), DropTarget(event->position().toPoint()));
        // With the action set to ignore, the view that started the drag doesn't take it for a move
        // and won't remove the dragged rows, which the handler may already have placed elsewhere.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        return;
    }
    QTreeWidget::dropEvent(event);
}

} // namespace harlock
