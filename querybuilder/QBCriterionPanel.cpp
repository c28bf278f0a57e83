/*
 * Shows a tree of WHERE or HAVING criteria as rows of clickable parts and edits them in place.
 * LayoutRow gives the parts their text and horizontal extent, and VisibleRows flattens the tree so
 * that a row's index times RowHeight is its top; painting, hit testing, scrolling and the keyboard
 * build on these two. Mouse and key input becomes a row and part index, for which ActivatePart
 * opens a menu or the editor. Commands work on FActive, so it has to be set before one runs. After
 * a change the row is laid out again before the scroll range and the view are refreshed.
 */
#include "querybuilder/QBCriterionPanel.h"

#include "foundation/util/Exception.h"
#include "querybuilder/QBDialogs.h"
#include "querybuilder/QBFloatPanel.h"
#include "sqlparse/qb/QBParser.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/Controls.h"
#include "widgets/core/DragRegistry.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTreeWidget>

#include <algorithm>

namespace harlock {

namespace {


QColor Blend(const QColor& a, double pa, const QColor& b, double pb, const QColor& c, double pc)
{
    auto mix = [&](int x, int y, int z) { return std::clamp(int(x * pa + y * pb + z * pc + 0.5), 0, 255); };
    return QColor(mix(a.red(), b.red(), c.red()), mix(a.green(), b.green(), c.green()),
                  mix(a.blue(), b.blue(), c.blue()));
}

// Runs a menu command; a refusal shows its message.
void Guarded(const std::function<void()>& command)
{
    // Just Exception is turned into a message; other exception types pass through to the caller.
    try {
        command();
    } catch (const Exception& e) {
        ErrorMessage(e.Message());
    }
}

} // namespace

// The drop-down tree of the diagram's fields below the in-place editor.
class TQBCriterionPanel::TQBTreeViewEx : public QTreeWidget {
public:
    explicit TQBTreeViewEx(QWidget* parent) : QTreeWidget(parent)
    {
        setHeaderHidden(true);
        setColumnCount(1);
        setFrameShape(QFrame::Box);
        // Stays hidden until ShowFieldTree has filled and placed it.
        hide();
    }
};

// The in-place editor of a criterion part.
class TQBCriterionPanel::TQBMemo : public QPlainTextEdit {
public:
    explicit TQBMemo(QWidget* parent) : QPlainTextEdit(parent)
    {
        // The box is one text line high, so wrapping or scroll bars would cover the text. A
        // multi-line control is still needed, because Ctrl+Enter inserts line breaks.
        setLineWrapMode(QPlainTextEdit::NoWrap);
        setFrameShape(QFrame::Box);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
};

// Nine spaces that stand for an empty part, so that it has a width to see and click. EditPart
// shows them as an empty editor, and StoreEditor puts them back when nothing was typed.
const QString& TQBCriterionPanel::Blank()
{
    static const QString blank(9, u' ');
    return blank;
}

// The position in this list is the kind that PredicateMenu hands to SetPredicate, so reordering
// the captions changes what the entries set.
const QStringList& TQBCriterionPanel::PredicateCaptions()
{
    static const QStringList captions = {QStringLiteral("All"), QStringLiteral("Any"), QStringLiteral("None"),
                                         QStringLiteral("Not all"), QStringLiteral("Not")};
    return captions;
}

TQBCriterionPanel::TQBCriterionPanel(QWidget* parent, TKind kind) : TCanvasScrollArea(parent), FKind(kind)
{
    setFocusPolicy(Qt::StrongFocus);
    FDragTarget = new TDragTarget(viewport());
    FDragTarget->OnDragOver = [this](QObject*, QObject* source, const QPoint& pos, TDragState state, bool& accept) {
        auto* area = qobject_cast<TQBWorkArea*>(source);
        const TQBListItem* row = area ? area->DraggedRow() : nullptr;
        // A leaving drag counts as being over no part, which clears the highlight below.
        const TQBPartRef part = row && state != dsDragLeave ? PartAt(DeviceToLogical(pos).toPoint()) : TQBPartRef{};
        // Refused are drags that carry no field of a work area, and the parts that take no field:
        // aggregate, operator, function and a group's predicate. Number buttons and free space
        // stay allowed, because DropField adds a new condition there.
        const bool refused = !row || state == dsDragLeave
                             || (part.Row && (part.Index == qcpLeftAggregate || part.Index == qcpOperator
                                              || part.Index == qcpRightFunction
                                              || (part.Row->IsGroup() && part.Index > 0)));
        accept = !refused;
        // The outline marks a part whose text the drop would set. Over a number button or free
        // space the drop is accepted without one.
        const TQBPartRef target = refused || !part.Row || part.Index <= qcpNumber ? TQBPartRef{} : part;
        // Drag moves arrive in quick succession; the view is repainted just when the target
        // changes.
        if (!(target == FDropTarget)) {
            FDropTarget = target;
            viewport()->update();
        }
    };
    FDragTarget->OnDragDrop = [this](QObject*, QObject* source, const QPoint& pos) {
        // Cleared before the source is examined, so the outline does not outlive the drag.
        FDropTarget = {};
        auto* area = qobject_cast<TQBWorkArea*>(source);
        if (const TQBListItem* row = area ? area->DraggedRow() : nullptr)
            DropField(row->Box()->Alias(), row->Name, pos);
    };
    setFrameShape(QFrame::StyledPanel);
    OnPaint = [this](QPainter& painter, const QRectF& exposed) { PaintRows(painter, exposed); };
    FMenu = new QMenu(this);
    FEditor = new TQBMemo(viewport());
    FEditor->setToolTip(tr("Press Shift+Enter to insert field"));
    FEditor->setFont(PartFont());
    FEditor->installEventFilter(this);
    FEditor->hide();
    FTree = new TQBTreeViewEx(viewport());
    FTree->installEventFilter(this);
    // Top-level items are the qualifiers; an item with a parent is a field that can be inserted.
    connect(FTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (item && item->parent())
            CloseFieldTree(true);
    });
    Initialize();
}

TQBCriterionPanel::~TQBCriterionPanel() = default;

QWidget* TQBCriterionPanel::FieldTree() const
{
    return FTree;
}

// Layout, painting and the editor share this font, so measured widths match the drawn text. Qt
// reports a point size of -1 for a font sized in pixels, hence the fallback to 9.
QFont TQBCriterionPanel::PartFont() const
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(QApplication::font().pointSize() > 0 ? QApplication::font().pointSize() : 9);
    return font;
}

// For display alone; the row keeps its full text. A text of 50 characters is shown whole, while
// one of 51 becomes its first 49 plus an ellipsis, again 50.
QString TQBCriterionPanel::DisplayText(const QString& text)
{
    if (text.isEmpty())
        return Blank();
    QString shown = text;
    shown.replace(u'\r', u' ').replace(u'\n', u' ');
    if (shown.size() > 50)
        shown = shown.left(49) + QChar(0x2026);
    return shown;
}

// The name is trimmed and upper-cased before the lookup, so "exists " and "EXISTS" count alike.
// Without a parser no name qualifies.
bool TQBCriterionPanel::IsExistenceName(const QString& name) const
{
    return FParser && FParser->Scanner
           && TQBSQLScanner::InSortedList(FParser->Scanner->ExistsWords, name.trimmed().toUpper());
}

bool TQBCriterionPanel::IsQuantifierOrExistence(const QString& name) const
{
    return FParser && FParser->Scanner
           && (TQBSQLScanner::InSortedList(FParser->Scanner->Quantifiers, name.trimmed().toUpper())
               || IsExistenceName(name));
}

// Decides whether LayoutRow gives the function part a place. In HAVING it takes known aggregates
// and an operator with exactly one value; in WHERE it takes a subquery on the right and a dialect
// that has quantifiers or existence words.
bool TQBCriterionPanel::RightFunctionShown(const TQBCriterionRow* row) const
{
    if (!FParser)
        return false;
    if (FKind == ckHaving) {
        const int count = row->Operator ? row->Operator->Count : 0;
        return !FParser->Aggregates.isEmpty() && count == 1;
    }
    const bool any = !FParser->Scanner->Quantifiers.isEmpty() || !FParser->Scanner->ExistsWords.isEmpty();
    return any && row->RightIsSubQuery();
}

// ---------------------------------------------------------------------------
// Layout

void TQBCriterionPanel::LayoutRow(TQBCriterionRow* row)
{
    if (row->IsGroup() && row->Parts.size() < qcpFirstValue)
        ResizeValues(row);
    QFont bold = PartFont();
    bold.setBold(true);
    bold.setUnderline(true);
    const QFontMetrics fm(bold);
    const QFontMetrics plain(PartFont());
    // Parts that this pass does not place must not keep the width of an earlier layout, or they
    // would still be drawn and hit.
    for (TQBControl& part : row->Parts)
        part.Width = 0;
    // The indent comes from the parent's number part, so a parent has to be laid out before its
    // children. A child of the root starts at twice IndentStep.
    int x = row->IsRoot() ? IndentStep : row->Parent->Parts[qcpNumber].Left + IndentStep;
    TQBControl& number = row->Parts[qcpNumber];
    number.Text = row->NumberText();
    number.Left = x;
    number.Width = 20 + fm.horizontalAdvance(number.Text);
    x = number.Right() + 5;
    // Places one part at x and moves x past it and the gap. Widths are taken in the bold font from
    // the shortened text, and are at least 1, so a placed part does not end up with zero width.
    auto place = [&](int index, const QString& text, int gap) {
        TQBControl& part = row->Parts[index];
        part.Text = DisplayText(text);
        part.Left = x;
        part.Width = std::max(1, fm.horizontalAdvance(part.Text));
        x = part.Right() + gap;
    };
    if (row->IsGroup()) {
        // The same test stands in PaintRows and ActivatePart. The three have to agree, or the dots
        // would be drawn or clicked as a predicate.
        const bool collapsed = !row->IsRoot() && !row->Expanded() && !row->Children.empty();
        place(qcpPredicate, collapsed ? QStringLiteral(" ... ") : row->Predicate, 0);
        return;
    }
    if (FKind == ckHaving && FParser && !FParser->Aggregates.isEmpty())
        place(qcpLeftAggregate, row->LeftAggregate, 10);
    if (row->Operator) {
        place(qcpLeftOperand, row->LeftOperand, 5);
        place(qcpOperator, row->Operator->Caption, 10);
    } else if (row->Parts.size() > qcpOperator && !row->KeptOperatorName.isEmpty()) {
        // Without an operator the remembered name is stored in the part, but the part gets no
        // width here.
        row->Parts[qcpOperator].Text = row->KeptOperatorName;
    }
    if (RightFunctionShown(row))
        place(qcpRightFunction, row->RightFunction, 10);
    // The gap after a value leaves room for the word between two values, which PaintRows centres
    // in it. A word 30 pixels wide makes the gap 10 + 30 = 40.
    const int relate = row->Operator ? plain.horizontalAdvance(row->Operator->Relate) : 0;
    // Stops at the shorter of the two lists, so surplus values without a part are not laid out.
    for (int i = 0; i < row->Values.size() && qcpFirstValue + i < row->Parts.size(); ++i)
        place(qcpFirstValue + i, row->Values[i], 10 + relate);
}

// Walks the tree depth first, a parent before its children, and builds the list anew on each call.
// Indexes and row tops from an earlier call no longer fit once a row is added, removed, expanded
// or collapsed.
QList<TQBCriterionRow*> TQBCriterionPanel::VisibleRows() const
{
    QList<TQBCriterionRow*> rows;
    if (!FRoot)
        return rows;
    std::function<void(TQBCriterionRow*)> walk = [&](TQBCriterionRow* row) {
        rows.append(row);
        // The root's children are listed whatever its expanded state says.
        if (row->IsRoot() || row->Expanded())
            for (auto& child : row->Children)
                walk(child.get());
    };
    walk(FRoot.get());
    return rows;
}

// Gives -1 for a row hidden below a collapsed group, which PartRect turns into an empty rectangle.
int TQBCriterionPanel::RowTop(const TQBCriterionRow* row) const
{
    const QList<TQBCriterionRow*> rows = VisibleRows();
    const qsizetype index = rows.indexOf(const_cast<TQBCriterionRow*>(row));
    return index < 0 ? -1 : int(index) * RowHeight;
}

QRect TQBCriterionPanel::PartRect(const TQBCriterionRow* row, int index) const
{
    const int top = RowTop(row);
    if (top < 0 || index < 0 || index >= row->Parts.size())
        return {};
    const TQBControl& part = row->Parts[index];
    // One pixel stays free above and below. PartAt does not use this rectangle: it tests the full
    // row height, so the clickable area has no gaps between rows.
    return QRect(part.Left, top + 1, part.Width, RowHeight - 2);
}

// Has three outcomes: an empty reference outside the rows, the row with index -1 beside its parts,
// and the row with a part's index. Callers must test the index as well as the row.
TQBPartRef TQBCriterionPanel::PartAt(const QPoint& logical) const
{
    const QList<TQBCriterionRow*> rows = VisibleRows();
    // Needed before the division: integer division rounds towards zero, so a small negative y
    // would land in row 0.
    if (logical.y() < 0)
        return {};
    const int index = logical.y() / RowHeight;
    if (index >= rows.size())
        return {};
    TQBCriterionRow* row = rows[index];
    for (const TQBControl& part : row->Parts)
        if (part.Visible() && part.Left <= logical.x() && logical.x() < part.Right())
            return {row, part.Index};
    return {row, -1};
}

void TQBCriterionPanel::UpdateScrollRanges()
{
    int width = 0;
    const QList<TQBCriterionRow*> rows = VisibleRows();
    for (TQBCriterionRow* row : rows)
        for (auto it = row->Parts.crbegin(); it != row->Parts.crend(); ++it)
            if (it->Visible()) {
                width = std::max(width, it->Right());
                break;
            }
    SetLogicalSize(QSizeF(width + 10, rows.size() * RowHeight));
}

void TQBCriterionPanel::resizeEvent(QResizeEvent* event)
{
    TCanvasScrollArea::resizeEvent(event);
    UpdateScrollRanges();
}

// ---------------------------------------------------------------------------
// Painting

QColor TQBCriterionPanel::PaletteColor(TQBPalette::TQBPaletteColor which) const
{
    // Used while no palette is assigned; being static, it stays alive for the pointer below.
    static const TQBPalette defaults;
    const TQBPalette* palette = FPalette ? FPalette : &defaults;
    const QPalette qt = this->palette();
    return ColorToQColor(palette->Color(which), &qt);
}

// PaintRows passes state 2 for pressed, 1 for hovered and 0 otherwise.
void TQBCriterionPanel::DrawNumberButton(QPainter& painter, const QRect& rect, const QString& text, int state) const
{
    const QPalette& pal = palette();
    const QColor face = pal.color(QPalette::Button);
    const QColor btnText = pal.color(QPalette::ButtonText);
    const QColor highlight = pal.color(QPalette::Highlight);
    const QColor window = pal.color(QPalette::Base);
    const QColor shadow = pal.color(QPalette::Dark);
    const QColor light = pal.color(QPalette::Light);
    const TQBStyle::TQBButtonStyle style = FStyle ? FStyle->GetButtonStyle() : TQBStyle::qbsUltraFlat;
    // A one-pixel outline drawn by drawRect reaches one pixel beyond the rectangle's width and
    // height, so it is shrunk to stay inside the button.
    const QRect r = rect.adjusted(0, 0, -1, -1);
    // Draws a bevel in two colours. Light at the top left looks raised; the flat style swaps the
    // colours to look pressed.
    auto raised = [&](const QRect& box, const QColor& topLeft, const QColor& bottomRight) {
        painter.setPen(topLeft);
        painter.drawLine(box.topLeft(), box.topRight());
        painter.drawLine(box.topLeft(), box.bottomLeft());
        painter.setPen(bottomRight);
        painter.drawLine(box.bottomLeft(), box.bottomRight());
        painter.drawLine(box.topRight(), box.bottomRight());
    };
    switch (style) {
    case TQBStyle::qbsUltraFlat: {
        // With a pure black or white button face, the hover and pressed mixes start from the
        // highlight colour instead.
        const bool extreme = face == QColor(Qt::black) || face == QColor(Qt::white);
        const QColor base = extreme ? highlight : face;
        QColor fill = face;
        if (state == 1)
            fill = Blend(base, -0.02, highlight, 0.30, window, 0.72);
        else if (state == 2)
            fill = Blend(base, 0.14, highlight, 0.44, window, 0.40);
        painter.fillRect(rect, fill);
        painter.setPen(state == 0 ? btnText : highlight);
        painter.drawRect(r);
        break;
    }
    case TQBStyle::qbs3DLook:
        painter.fillRect(rect, face);
        if (state == 2) {
            painter.setPen(Qt::black);
            painter.drawRect(r);
            painter.setPen(shadow);
            painter.drawRect(r.adjusted(1, 1, -1, -1));
        } else {
            raised(r, light, Qt::black);
            raised(r.adjusted(1, 1, -1, -1), face.lighter(110), shadow);
        }
        break;
    case TQBStyle::qbsFlat:
        painter.fillRect(rect, face);
        if (state == 2)
            raised(r, shadow, light);
        else
            raised(r, light, shadow);
        break;
    }
    // The font in which LayoutRow measured the number, so the caption fits the button.
    QFont bold = PartFont();
    bold.setBold(true);
    bold.setUnderline(true);
    painter.setFont(bold);
    painter.setPen(state == 0 ? PaletteColor(TQBPalette::qpcConditionItemText) : pal.color(QPalette::Text));
    painter.drawText(rect, Qt::AlignCenter, text);
}

void TQBCriterionPanel::PaintRows(QPainter& painter, const QRectF& exposed)
{
    const QColor back = palette().color(QPalette::Window);
    // The area is widened by a pixel on each side because its edges can be fractional.
    painter.fillRect(exposed.adjusted(-1, -1, 1, 1), back);
    QFont plain = PartFont();
    QFont bold = plain;
    bold.setBold(true);
    bold.setUnderline(true);
    QFont plainBold = plain;
    plainBold.setBold(true);
    const QFontMetrics plainFm(plain);
    const QList<TQBCriterionRow*> rows = VisibleRows();
    // Limits painting to the exposed rows. With rows 20 pixels high, an exposed range from 45 to
    // 99 gives rows 2 to 4. An empty list makes last -1, and the loop does not run.
    const int first = std::max(0, int(exposed.top()) / RowHeight);
    const int last = std::min(int(rows.size()) - 1, int(exposed.bottom()) / RowHeight);
    for (int i = first; i <= last; ++i) {
        TQBCriterionRow* row = rows[i];
        const int top = i * RowHeight;
        // The row's background has to come before its parts, which it would otherwise cover.
        if (RowSelect && FFocused.Row == row)
            painter.fillRect(QRectF(exposed.left(), top, exposed.width(), RowHeight),
                             PaletteColor(TQBPalette::qpcActiveCondition));
        const TQBControl& number = row->Parts[qcpNumber];
        // Pressed wins over hovered when both apply to the same button.
        const int state = FPressed.Row == row && FPressed.Index == qcpNumber ? 2
                          : (FHovered.Row == row && FHovered.Index == qcpNumber ? 1 : 0);
        DrawNumberButton(painter, QRect(number.Left, top + 1, number.Width, RowHeight - 2), number.Text, state);
        auto textRect = [&](const TQBControl& part) { return QRect(part.Left, top, part.Width + 2, RowHeight); };
        // The dotted frame needs the keyboard focus on the panel itself, so it disappears while
        // the in-place editor has it. Number buttons get no frame.
        auto drawFocus = [&](const TQBControl& part) {
            if (hasFocus() && FFocused.Row == row && FFocused.Index == part.Index && part.Index != qcpNumber) {
                painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
                painter.drawRect(QRect(part.Left - 1, top + 2, part.Width + 2, RowHeight - 5));
            }
        };
        if (row->IsGroup()) {
            const TQBControl& predicate = row->Parts[qcpPredicate];
            const bool collapsed = !row->IsRoot() && !row->Expanded() && !row->Children.empty();
            if (collapsed) {
                painter.setFont(plainBold);
                painter.setPen(PaletteColor(TQBPalette::qpcConditionItemText));
                painter.drawText(textRect(predicate), Qt::AlignLeft | Qt::AlignVCenter, predicate.Text);
            } else {
                painter.setFont(bold);
                painter.setPen(QColor(0, 128, 0));
                painter.drawText(textRect(predicate), Qt::AlignLeft | Qt::AlignVCenter, predicate.Text);
                painter.setFont(plain);
                painter.setPen(PaletteColor(TQBPalette::qpcConditionText));
                // This wording is painted without belonging to a part, so a click on it hits the
                // row with index -1.
                painter.drawText(QRect(predicate.Right(), top, 1000, RowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                                 tr(" of the following are met"));
            }
            drawFocus(predicate);
            continue;
        }
        const bool where = FKind == ckWhere;
        // Starts at 1, because the number button has been drawn above.
        for (int p = 1; p < row->Parts.size(); ++p) {
            const TQBControl& part = row->Parts[p];
            if (!part.Visible())
                continue;
            QColor color;
            if (p == qcpLeftAggregate)
                color = PaletteColor(where ? TQBPalette::qpcAggragate : TQBPalette::qpcGroup);
            else if (p == qcpRightFunction)
                color = PaletteColor(where ? TQBPalette::qpcPredicate : TQBPalette::qpcGroup);
            else if (p == qcpOperator)
                color = PaletteColor(TQBPalette::qpcOperation);
            else if (p >= qcpFirstValue && row->RightIsSubQuery())
                color = PaletteColor(TQBPalette::qpcSubQuery);
            else
                color = PaletteColor(TQBPalette::qpcField);
            painter.setFont(p == qcpOperator ? plain : bold);
            painter.setPen(color);
            QRect rect = textRect(part);
            if (p == qcpOperator)
                rect.adjust(0, -1, 0, 2);
            painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, part.Text.isEmpty() ? QStringLiteral(" ") : part.Text);
            drawFocus(part);
            if (p >= qcpFirstValue && row->Operator) {
                painter.setFont(plain);
                // The prefix stands directly before the first value. With a value at 200 and a
                // prefix 30 wide, the box starts at 200 - 4 - 30 + 2 = 168, is 32 wide and so ends
                // at the value's left edge.
                if (p == qcpFirstValue && !row->Operator->Prefix.isEmpty()) {
                    painter.setPen(PaletteColor(TQBPalette::qpcConditionText));
                    painter.drawText(QRect(part.Left - 4 - plainFm.horizontalAdvance(row->Operator->Prefix) + 2, top,
                                           plainFm.horizontalAdvance(row->Operator->Prefix) + 2, RowHeight),
                                     Qt::AlignLeft | Qt::AlignVCenter, row->Operator->Prefix);
                }
                if (p == qcpFirstValue && !row->Operator->Postfix.isEmpty()) {
                    painter.setPen(PaletteColor(TQBPalette::qpcConditionItemText));
                    painter.drawText(QRect(part.Right() + 2, top, 50, RowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                                     row->Operator->Postfix);
                }
                // Drawn after a value that has a visible successor, in the gap LayoutRow widened
                // for this word; the last value gets none.
                if (p + 1 < row->Parts.size() && row->Parts[p + 1].Visible() && !row->Operator->Relate.isEmpty()) {
                    painter.setPen(PaletteColor(TQBPalette::qpcConditionText));
                    painter.drawText(QRect(part.Right(), top, row->Parts[p + 1].Left - part.Right(), RowHeight),
                                     Qt::AlignCenter, row->Operator->Relate);
                }
            }
        }
        // Drawn after the row's parts, so that their text does not cover the outline.
        if (FDropTarget.Row == row && FDropTarget.Index > qcpNumber) {
            const QRect r = PartRect(row, FDropTarget.Index).adjusted(-1, 0, 0, 0);
            painter.setPen(Qt::gray);
            painter.drawLine(r.topLeft(), r.topRight());
            painter.drawLine(r.topLeft(), r.bottomLeft());
            painter.setPen(Qt::white);
            painter.drawLine(r.bottomLeft(), r.bottomRight());
            painter.drawLine(r.topRight(), r.bottomRight());
        }
    }
}

// ---------------------------------------------------------------------------
// Menus

QMenu* TQBCriterionPanel::NumberMenu(TQBCriterionRow* row)
{
    // The builders share one menu object and refill it, so a returned menu holds its entries just
    // until the next builder runs.
    FMenu->clear();
    // Wraps a member function so that a refusal ends in a message. The pointer is captured by
    // value, because the action runs long after this function has returned.
    auto run = [this](void (TQBCriterionPanel::*command)()) {
        return [this, command] { Guarded([this, command] { (this->*command)(); }); };
    };
    FMenu->addAction(tr("Add condition"), this, run(&TQBCriterionPanel::AddCondition));
    QAction* compose = FMenu->addAction(tr("Make composite condition"), this,
                                        run(&TQBCriterionPanel::MakeCompositeCondition));
    // A group is composite already.
    compose->setEnabled(!row->IsGroup());
    QAction* remove = FMenu->addAction(tr("Delete condition"), this, run(&TQBCriterionPanel::DeleteCondition));
    // The root has to stay, as VisibleRows starts its walk there.
    remove->setEnabled(!row->IsRoot());
    FMenu->addSeparator();
    QAction* expand = FMenu->addAction(row->Expanded() ? tr("Collapse condition") : tr("Expand condition"), this,
                                       run(&TQBCriterionPanel::ExpandCollapseCondition));
    // Collapsing makes sense for groups below the root; the root's children are shown in any
    // state.
    expand->setEnabled(row->IsGroup() && !row->IsRoot());
    return FMenu;
}

QMenu* TQBCriterionPanel::PredicateMenu()
{
    FMenu->clear();
    for (int kind = 0; kind < PredicateCaptions().size(); ++kind) {
        // The caption is translated for display, while the command gets the index, so the choice
        // does not depend on the language.
        QAction* action = FMenu->addAction(tr(PredicateCaptions()[kind].toUtf8().constData()), this,
                                           [this, kind] { Guarded([this, kind] { SetPredicate(kind); }); });
        action->setData(kind);
    }
    return FMenu;
}

QMenu* TQBCriterionPanel::FunctionMenu()
{
    FMenu->clear();
    QStringList names;
    // The leading empty name becomes the " " entry, which passes an empty name to SetFunction.
    names << QString();
    if (FParser && FKind == ckWhere) {
        names << FParser->Scanner->Quantifiers;
        names << QString(); // separator
        names << FParser->Scanner->ExistsWords;
    } else if (FParser) {
        names << FParser->Aggregates;
    }
    bool separated = false;
    // The first empty name after the start turns into the separator. Example: "", ALL, ANY, "",
    // EXISTS gives a blank entry, ALL, ANY, a separator line and EXISTS.
    for (int i = 0; i < names.size(); ++i) {
        const QString name = names[i];
        if (i > 0 && name.isEmpty() && !separated) {
            FMenu->addSeparator();
            separated = true;
            continue;
        }
        FMenu->addAction(name.isEmpty() ? QStringLiteral(" ") : name, this,
                         [this, name] { Guarded([this, name] { SetFunction(name); }); });
    }
    return FMenu;
}

QMenu* TQBCriterionPanel::OperatorMenu()
{
    FMenu->clear();
    if (!FParser)
        return FMenu;
    // The entry keeps the operator's index in the parser's list, so the menu fits the operators as
    // they are when it is built.
    for (int i = 0; i < FParser->Operators->Count(); ++i)
        FMenu->addAction(FParser->Operators->Items(i)->Caption, this,
                          [this, i] { Guarded([this, i] { SetOperator(i); }); });
    return FMenu;
}

// Offers the subquery commands for a plain WHERE condition. In other cases the menu stays empty,
// which mousePressEvent checks before showing it.
QMenu* TQBCriterionPanel::PanelMenu()
{
    FMenu->clear();
    if (!FActive.IsSet() || FKind != ckWhere || !FActive.Row->Condition || FActive.Row->IsGroup())
        return FMenu;
    if (FActive.Row->RightIsSubQuery()) {
        FMenu->addAction(tr("Delete query"), this, [this] { DeleteQuery(); });
        FMenu->addAction(tr("Show query"), this, [this] { ShowQuery(); });
    } else {
        FMenu->addAction(tr("Insert query"), this, [this] { InsertQuery(); });
    }
    return FMenu;
}

void TQBCriterionPanel::PopUpBelow(QMenu* menu, TQBPartRef part)
{
    const QRect rect = PartRect(part.Row, part.Index);
    const QPoint at = viewport()->mapToGlobal(LogicalToDevice(QPointF(rect.left(), RowTop(part.Row) + RowHeight)));
    // popup() returns at once, so the chosen command runs later and finds its row through FActive.
    menu->popup(at);
}

// ---------------------------------------------------------------------------
// Activation and the in-place editor

void TQBCriterionPanel::ActivatePart(TQBPartRef part, bool popMenus)
{
    // Common entry for a click and for Enter. With popMenus false it still sets the active part,
    // expands a collapsed group or opens the editor, but shows no menu.
    if (!part.IsSet())
        return;
    FActive = part;
    TQBCriterionRow* row = part.Row;
    if (part.Index == qcpNumber) {
        if (popMenus)
            PopUpBelow(NumberMenu(row), part);
        return;
    }
    // An existence word takes no left operand and no operator, so just the function itself and the
    // first value respond in such a row.
    if (!row->IsGroup() && IsExistenceName(row->RightFunction) && part.Index != qcpRightFunction
        && part.Index != qcpFirstValue)
        return;
    if (row->IsGroup()) {
        const bool collapsed = !row->IsRoot() && !row->Expanded() && !row->Children.empty();
        // The first activation of a collapsed group opens it; its predicate menu takes another
        // one. The new layout replaces the dots with the predicate text.
        if (collapsed) {
            row->SetExpanded(true);
            LayoutRow(row);
            UpdateScrollRanges();
            viewport()->update();
        } else if (popMenus) {
            PopUpBelow(PredicateMenu(), part);
        }
        return;
    }
    if (part.Index == qcpLeftAggregate || part.Index == qcpRightFunction) {
        // In WHERE a function can be chosen just in front of a subquery.
        if ((FKind == ckHaving || row->RightIsSubQuery()) && popMenus)
            PopUpBelow(FunctionMenu(), part);
        return;
    }
    if (part.Index == qcpOperator) {
        if (popMenus)
            PopUpBelow(OperatorMenu(), part);
        return;
    }
    // What is left are the left operand and the values, which are free text.
    EditPart(part);
}

void TQBCriterionPanel::EditPart(TQBPartRef part)
{
    if (!part.IsSet() || part.Row->IsGroup() || (part.Index != qcpLeftOperand && part.Index < qcpFirstValue))
        return;
    TQBCriterionRow* row = part.Row;
    // A subquery is opened as a query instead of being edited as text in the small box.
    if (part.Index == qcpFirstValue && row->RightIsSubQuery()) {
        FActive = part;
        ShowQuery();
        return;
    }
    // Tells StoreEditor where the text belongs; while it is empty, StoreEditor does nothing.
    FEditing = part;
    // value() gives an empty string when the row has fewer values than parts.
    const QString text = part.Index == qcpLeftOperand ? row->LeftOperand : row->Values.value(part.Index - qcpFirstValue);
    const QRect rect = PartRect(row, part.Index);
    // The nine-space placeholder appears as an empty editor, so the user does not type behind
    // blanks.
    FEditor->setPlainText(text.trimmed().isEmpty() ? QString() : text);
    const QFontMetrics fm(FEditor->font());
    const QPoint at = LogicalToDevice(QPointF(rect.left() - 1, RowTop(row) + 2));
    // The part's width may come from a shortened text, so the full text is measured too, and the
    // wider of the two counts.
    FEditor->setGeometry(at.x(), at.y(), std::max(rect.width() + 2, fm.horizontalAdvance(text) + 16),
                         fm.height() + 10);
    FEditor->show();
    FEditor->raise();
    FEditor->setFocus();
    FEditor->selectAll();
    // For an operator with a comma list the field tree does not open by itself; Shift+Enter still
    // brings it up.
    const bool list = row->Operator && row->Operator->CommaList;
    if (!list && OnGetBoxFields)
        ShowFieldTree();
}

void TQBCriterionPanel::StoreEditor()
{
    if (!FEditor->isVisible() || !FEditing.IsSet())
        return;
    TQBPartRef part = FEditing;
    // Cleared before the editor is hidden: hiding moves the focus away, and the FocusOut handler
    // calls StoreEditor again. That nested call returns at once because no part is being edited.
    FEditing = {};
    FTree->hide();
    FEditor->hide();
    QString text = FEditor->toPlainText().trimmed();
    if (text.isEmpty())
        text = Blank();
    if (part.Index == qcpLeftOperand)
        SetRowLeftOperand(part.Row, text);
    else
        SetRowValue(part.Row, part.Index - qcpFirstValue, text);
    // A new text width moves the parts to its right, so the whole row is laid out again. Child
    // rows are not affected, as they hang on the number part, which comes first.
    LayoutRow(part.Row);
    UpdateScrollRanges();
    viewport()->update();
    setFocus();
}

void TQBCriterionPanel::CancelEditor()
{
    // Cleared first for the same reason as in StoreEditor: the focus change caused by hiding must
    // not store the dropped text.
    FEditing = {};
    if (FTree)
        FTree->hide();
    if (FEditor)
        FEditor->hide();
}

// Calls OnGetBoxFields without a check, and an empty std::function throws, so callers test it
// first.
void TQBCriterionPanel::ShowFieldTree()
{
    FTree->clear();
    int widest = 0;
    const QFontMetrics fm(FTree->font());
    for (const auto& [qualifier, fields] : OnGetBoxFields()) {
        auto* box = new QTreeWidgetItem(FTree, {qualifier});
        for (const QString& field : fields) {
            new QTreeWidgetItem(box, {field});
            widest = std::max(widest, fm.horizontalAdvance(field));
        }
    }
    if (FTree->topLevelItemCount() == 0)
        return;
    // Leaves 105 pixels beyond the longest field name, with 150 as the minimum: a name of 80 gives
    // 185, and one of 30 gives 150.
    const int width = std::max(150, widest + 105);
    QRect geometry(FEditor->geometry().left(), FEditor->geometry().bottom() + 1, width, 160);
    // A tree reaching past the right edge moves left, though not beyond 0. A viewport of 400 and a
    // width of 185 put it at 215.
    if (geometry.right() > viewport()->width())
        geometry.moveLeft(std::max(0, viewport()->width() - width));
    // Flips above the editor just when its 160 pixels fit there; otherwise it stays below, even if
    // it is cut off.
    if (geometry.bottom() > viewport()->height() && FEditor->geometry().top() - 160 >= 0)
        geometry.moveBottom(FEditor->geometry().top() - 1);
    FTree->setGeometry(geometry);
    FTree->show();
    FTree->raise();
}

// Inserts at the editor's cursor, replacing the selection. Right after EditPart the whole text is
// selected, so the field then replaces it.
void TQBCriterionPanel::InsertField(const QString& qualifier, const QString& field)
{
    QString text = qualifier + u'.' + field;
    // The two names are quoted separately, which keeps the dot between them outside the quotes.
    if (FParser && FParser->Scanner)
        text = FParser->Scanner->QuotedQualifiedName(qualifier) + u'.' + FParser->Scanner->QuotedQualifiedName(field);
    // The whole text around the selection stays.
    FEditor->textCursor().insertText(text);
    FEditor->setEnabled(true);
    FEditor->show();
    FEditor->setFocus();
}

void TQBCriterionPanel::CloseFieldTree(bool insert)
{
    QTreeWidgetItem* item = FTree->currentItem();
    FTree->hide();
    // With no current item, or with a qualifier chosen, nothing is inserted and just the focus
    // returns to the editor.
    if (insert && item && item->parent())
        InsertField(item->parent()->text(0), item->text(0));
    FEditor->setFocus();
}

// Gives the editor and the field tree their keys. In the editor, Enter stores, Ctrl or Alt with
// Enter adds a line break, Shift+Enter opens the tree and Escape drops the text; in the tree,
// Enter inserts the field and Escape closes it.
bool TQBCriterionPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FEditor && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            CancelEditor();
            if (FEditing.Row)
                LayoutRow(FEditing.Row);
            setFocus();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Tested before Ctrl and Alt, so Shift wins when several modifiers are held.
            if (key->modifiers() & Qt::ShiftModifier) {
                if (OnGetBoxFields)
                    ShowFieldTree();
                return true;
            }
            if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
                FEditor->textCursor().insertText(QStringLiteral("\n"));
                return true;
            }
            StoreEditor();
            return true;
        }
    } else if (watched == FEditor && event->type() == QEvent::FocusOut) {
        // While the tree or a menu is open, the focus has just moved there and editing goes on.
        // Any other loss of focus stores the text. The event then still reaches the editor through
        // the base call.
        if (!FTree->isVisible() && !FMenu->isVisible())
            StoreEditor();
    } else if (watched == FTree && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            CloseFieldTree(false);
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            CloseFieldTree(true);
            return true;
        }
    }
    return TCanvasScrollArea::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Mouse

void TQBCriterionPanel::mousePressEvent(QMouseEvent* event)
{
    // Looked up before StoreEditor, which can shift the parts of the edited row; the click is
    // meant for what was on screen.
    const TQBPartRef part = PartAt(DeviceToLogical(event->position().toPoint()).toPoint());
    if (event->button() == Qt::LeftButton) {
        // Pending text is stored before the editor is closed; in the opposite order it would be
        // lost.
        StoreEditor();
        CancelEditor();
        setFocus();
        if (!part.IsSet() || part.Index < 0)
            return;
        FActive = part;
        // A press just marks the part. A number button looks pressed but takes no focus, and the
        // action follows on release.
        if (part.Index != qcpNumber)
            FFocused = part;
        else
            FPressed = part;
        viewport()->update();
    } else if (event->button() == Qt::RightButton) {
        setFocus();
        // The right button keeps the active part and does not choose the one under the pointer, so
        // the menu belongs to the active condition.
        if (FActive.IsSet())
            FFocused = FActive;
        QMenu* menu = PanelMenu();
        if (!menu->isEmpty())
            menu->popup(event->globalPosition().toPoint());
        viewport()->update();
    }
}

void TQBCriterionPanel::mouseMoveEvent(QMouseEvent* event)
{
    // While the editor is open, parts do not react to the pointer.
    if (FEditor->isVisible())
        return;
    const TQBPartRef part = PartAt(DeviceToLogical(event->position().toPoint()).toPoint());
    viewport()->setCursor(part.Index >= 0 && part.Row ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (!(part == FHovered)) {
        FHovered = part.Index >= 0 ? part : TQBPartRef{};
        // Clears the pressed look if the pointer moves to another part with the button already up.
        if (!(event->buttons() & Qt::LeftButton))
            FPressed = {};
        viewport()->update();
    }
}

void TQBCriterionPanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || FEditor->isVisible())
        return;
    const TQBPartRef part = PartAt(DeviceToLogical(event->position().toPoint()).toPoint());
    FPressed = {};
    viewport()->update();
    if (!part.IsSet() || part.Index < 0)
        return;
    // The press made its part active, so a release elsewhere means the pointer was dragged off.
    // The new part becomes active, but its menu or editor does not open.
    if (!(part == FActive)) {
        FActive = part;
        return;
    }
    ActivatePart(part);
}

// ---------------------------------------------------------------------------
// Keyboard

bool TQBCriterionPanel::event(QEvent* event)
{
    // Tab and the arrows stay with the panel.
    if (event->type() == QEvent::KeyPress) {
        // QWidget::event would use these keys to move the focus to another widget, so they go
        // straight to keyPressEvent.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return TCanvasScrollArea::event(event);
}

// Works out a position without changing any state; MoveFocus applies it. At the ends of the tree
// it returns the starting part, so the focus stays.
TQBPartRef TQBCriterionPanel::NextPart(TQBPartRef from, int key, Qt::KeyboardModifiers) const
{
    const QList<TQBCriterionRow*> rows = VisibleRows();
    const int rowIndex = int(rows.indexOf(from.Row));
    // The starting row may have been hidden by a collapse or be unset; navigation then begins at
    // the root's predicate.
    if (rowIndex < 0)
        return {FRoot.get(), qcpPredicate};
    TQBCriterionRow* row = from.Row;
    auto lastPart = [](TQBCriterionRow* r) {
        for (int i = int(r->Parts.size()) - 1; i > 0; --i)
            if (r->Parts[i].Visible())
                return i;
        return 1;
    };
    // Looks to the right from the wished index, then back from the row's end, so that a row with
    // some visible part yields one. A group has just its predicate.
    auto firstVisibleFrom = [](TQBCriterionRow* r, int index) {
        if (r->IsGroup())
            return int(qcpPredicate);
        for (int i = std::max(1, index); i < r->Parts.size(); ++i)
            if (r->Parts[i].Visible())
                return i;
        for (int i = int(r->Parts.size()) - 1; i > 0; --i)
            if (r->Parts[i].Visible())
                return i;
        return 1;
    };
    switch (key) {
    case Qt::Key_Left: {
        // From the first part the focus goes to the last visible part of the row above, so Left
        // runs backwards through the whole tree.
        if (from.Index <= 1 || row->IsGroup()) {
            if (rowIndex == 0)
                return from;
            TQBCriterionRow* prev = rows[rowIndex - 1];
            return {prev, lastPart(prev)};
        }
        for (int i = from.Index - 1; i >= 1; --i)
            if (row->Parts[i].Visible())
                return {row, i};
        // Reached when the parts further left are hidden; the move then continues in the row
        // above.
        if (rowIndex == 0)
            return from;
        return {rows[rowIndex - 1], lastPart(rows[rowIndex - 1])};
    }
    case Qt::Key_Right:
    case Qt::Key_Tab: {
        // A group's predicate is its one focusable part, so Right goes on to the next row.
        if (!row->IsGroup())
            for (int i = from.Index + 1; i < row->Parts.size(); ++i)
                if (row->Parts[i].Visible())
                    return {row, i};
        if (rowIndex + 1 >= rows.size())
            return from;
        return {rows[rowIndex + 1], firstVisibleFrom(rows[rowIndex + 1], 1)};
    }
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int target = rowIndex + (key == Qt::Key_Up ? -1 : 1);
        if (target < 0 || target >= rows.size())
            return from;
        TQBCriterionRow* other = rows[target];
        // Up and Down try to keep the column. From index 6 into a row of four parts the index
        // becomes 3, and the nearest visible part is searched from there.
        const int index = std::min(from.Index, int(other->Parts.size()) - 1);
        return {other, firstVisibleFrom(other, index)};
    }
    default:
        return from;
    }
}

void TQBCriterionPanel::MoveFocus(TQBPartRef target, int, Qt::KeyboardModifiers)
{
    if (!target.IsSet())
        return;
    FFocused = target;
    // The active part follows the focus, so that commands apply to what the user sees marked.
    FActive = target;
    const QRect rect = PartRect(target.Row, target.Index);
    const QRectF visible = VisibleLogicalRect();
    if (!visible.contains(rect)) {
        // Scrolls no further than needed. With a view from 100 to 300 and a part ending at 320,
        // the new top is 320 + 2 - 200 = 122, which shows the part with a small margin.
        QPointF topLeft = visible.topLeft();
        if (rect.top() < visible.top())
            topLeft.setY(rect.top() - 1);
        else if (rect.bottom() > visible.bottom())
            topLeft.setY(rect.bottom() + 2 - visible.height());
        if (rect.left() < visible.left())
            topLeft.setX(rect.left() - 2);
        else if (rect.right() > visible.right())
            topLeft.setX(rect.right() + 2 - visible.width());
        ScrollToLogical(topLeft);
    }
    viewport()->update();
}

void TQBCriterionPanel::keyPressEvent(QKeyEvent* event)
{
    // The first key press without a focused part starts at the root.
    if (!FFocused.IsSet())
        FFocused = {FRoot.get(), qcpPredicate};
    const Qt::KeyboardModifiers mods = event->modifiers();
    // The commands below can refuse by throwing; Guarded turns that into a message instead of
    // letting it leave the event handler.
    Guarded([&] {
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
            // Ctrl with either arrow toggles the group. On the root or on a condition, Ctrl makes
            // no difference and the focus moves as usual.
            if ((mods & Qt::ControlModifier) && FFocused.Row->IsGroup() && !FFocused.Row->IsRoot()) {
                FActive = FFocused;
                ExpandCollapseCondition();
                break;
            }
            MoveFocus(NextPart(FFocused, event->key(), mods), event->key(), mods);
            break;
        case Qt::Key_Tab:
        case Qt::Key_Up:
        case Qt::Key_Down:
            MoveFocus(NextPart(FFocused, event->key(), mods), event->key(), mods);
            break;
        case Qt::Key_Backtab:
            // Moving back with Shift+Tab is the same as Left.
            MoveFocus(NextPart(FFocused, Qt::Key_Left, mods), Qt::Key_Left, mods);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            ActivatePart(FFocused);
            break;
        case Qt::Key_Insert:
            FActive = FFocused;
            // Ctrl+Insert wraps a condition in a group; on a group it adds a condition, just like
            // Insert alone.
            if ((mods & Qt::ControlModifier) && !FFocused.Row->IsGroup())
                MakeCompositeCondition();
            else
                AddCondition();
            break;
        case Qt::Key_Delete:
            // Delete alone does nothing, so a condition is not removed by a single stray key.
            if (mods & Qt::ControlModifier) {
                FActive = FFocused;
                DeleteCondition();
            }
            break;
        default:
            break;
        }
    });
    // Unhandled keys are accepted as well and do not travel on to the parent widget.
    event->accept();
}

// ---------------------------------------------------------------------------
// Field drops

void TQBCriterionPanel::DropField(const QString& qualifier, const QString& field, const QPoint& viewportPos)
{
    const TQBPartRef part = PartAt(DeviceToLogical(viewportPos).toPoint());
    TQBCriterionRow* row = nullptr;
    int index = qcpLeftOperand;
    // A drop on free space, below the rows or beside a row's parts, adds a condition to the root.
    // FActive is set first because it tells AddCondition where to add.
    if (!part.Row || part.Index < 0) {
        FActive = {FRoot.get(), qcpPredicate};
        AddCondition();
        // Relies on AddCondition putting the new condition last among the children.
        row = FRoot->Children.back().get();
    } else if (part.Index == qcpNumber) {
        FActive = part;
        AddCondition();
        // On a group's number the new condition joins that group; on a condition's number it
        // becomes a sibling, so it is looked up in the parent.
        TQBCriterionRow* parent = part.Row->IsGroup() ? part.Row : part.Row->Parent;
        row = parent->Children.back().get();
    } else if (part.Index == qcpLeftOperand || part.Index >= qcpFirstValue) {
        // A drop on an operand or a value replaces the text of that part, and no row is added.
        row = part.Row;
        index = part.Index;
    } else {
        // The remaining parts take no field, in line with the drag-over handler that refuses them.
        return;
    }
    QString text = qualifier + u'.' + field;
    if (FParser && FParser->Scanner)
        text = FParser->Scanner->QuotedQualifiedName(qualifier) + u'.' + FParser->Scanner->QuotedQualifiedName(field);
    if (index == qcpLeftOperand)
        SetRowLeftOperand(row, text);
    else
        SetRowValue(row, index - qcpFirstValue, text);
    ForgetParts();
    UpdateScrollRanges();
    viewport()->update();
    setFocus();
}

} // namespace harlock
