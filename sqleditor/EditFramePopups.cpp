/*
 * Finds the routine call around the caret, formats its signatures as a hint, and supplies the
 * small windows and pictures that float over an SQL editor. The text of a hint comes from two free
 * functions: one scans backwards for the open parenthesis and counts commas, the other turns that
 * count into the bold argument. The completion list and the character grid are popup windows that
 * report through signals or callbacks, and both hide before they report a choice, so the closing
 * notice comes first. Gutter pictures fall back from theme icons to a drawn glyph, and the marker
 * animation steps through several sizes of one of them.
 */
#include "sqleditor/EditFramePopups.h"

#include "widgets/core/Controls.h"
#include "widgets/core/ImageLists.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QHeaderView>
#include <QIcon>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace harlock {

namespace {

// The dot counts as part of a name, so a package routine such as PKG.PROC is read as one word; the
// dollar sign admits names such as RDB$GET_CONTEXT.
bool IsRoutineNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('.');
}

// Rows of one height, whatever the caption.
class TRowDelegate : public QStyledItemDelegate {
public:
    TRowDelegate(QObject* parent, const TCompletionListPopup* popup) : QStyledItemDelegate(parent), FPopup(popup) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The height must equal the one UpdateSize and VisibleRows calculate with, otherwise the
        // window would cut a row or page by a wrong count.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), FPopup->RowHeight());
    }

private:
    // Not owned. The delegate is a child of the list, which is a child of this popup, so the
    // pointer outlives its use.
    const TCompletionListPopup* FPopup;
};

} // namespace

// Walks from the character before the caret towards the start and stops at the first parenthesis
// still open there. With the caret at the end of "F(a, G(b, c), " the comma inside G is skipped,
// the two outer ones count, and the result is routine F with Index 2, the third argument. When no
// call is found, the result stays as constructed.
TParameterContext FindParameterContext(const QString& text, int64_t caret, int64_t limit)
{
    TParameterContext result;
    caret = std::clamp<int64_t>(caret, 0, text.size());
    // Bounds the scan, so a long script costs no more than limit steps. A name whose parenthesis
    // lies within the limit may itself begin before floor.
    const int64_t floor = std::max<int64_t>(0, caret - limit);
    int depth = 0;
    int commas = 0;
    for (int64_t i = caret - 1; i >= floor; --i) {
        const QChar c = text.at(qsizetype(i));
        // Literals are jumped over whole, so commas, parentheses and semicolons in them do not
        // count. A doubled quote needs no special case: 'it''s' is passed as two adjacent
        // literals.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Back over the literal or quoted name to its opening quote.
            const qsizetype open = text.lastIndexOf(c, qsizetype(i) - 1);
            if (open < floor)
                return result;
            i = open;
        } else if (c == QLatin1Char('/') && i > 0 && text.at(qsizetype(i) - 1) == QLatin1Char('*')) {
            const qsizetype open = text.lastIndexOf(QStringLiteral("/*"), qsizetype(i) - 2);
            if (open < floor)
                return result;
            i = open;
        } else if (c == QLatin1Char(';')) {
            // A semicolon ends the previous statement; a parenthesis before it cannot enclose the
            // caret.
            return result;
        } else if (c == QLatin1Char(')')) {
            ++depth;
        } else if (c == QLatin1Char('(')) {
            // This parenthesis closes off a nested pair already passed on the way back, so it is
            // not the one around the caret.
            if (depth > 0) {
                --depth;
                continue;
            }
            int64_t end = i;
            // Blanks between the name and its parenthesis are allowed: "F  (" still yields F.
            while (end > 0 && text.at(qsizetype(end) - 1).isSpace())
                --end;
            int64_t begin = end;
            if (begin > 0 && text.at(qsizetype(begin) - 1) == QLatin1Char('"')) {
                const qsizetype open = text.lastIndexOf(QLatin1Char('"'), qsizetype(begin) - 2);
                // A quoted name keeps its quotes in Routine, and a qualifier in front of it is not
                // taken in.
                begin = open < 0 ? begin : open;
            } else {
                while (begin > 0 && IsRoutineNameChar(text.at(qsizetype(begin) - 1)))
                    --begin;
            }
            result.Routine = text.mid(qsizetype(begin), qsizetype(end - begin));
            // A bare grouping parenthesis, as in "= (a, ", or a number before it is no call. The
            // search ends here and does not go on to an outer routine.
            if (result.Routine.isEmpty() || result.Routine.at(0).isDigit())
                return TParameterContext{};
            result.OpenParen = i;
            result.Index = commas;
            return result;
        } else if (c == QLatin1Char(',') && depth == 0) {
            // Commas at depth above zero belong to a nested call's arguments.
            ++commas;
        }
    }
    return result;
}

// Gives one line per signature, with the argument at the zero-based index in bold, matching Index
// of FindParameterContext. For "A INTEGER, B NUMERIC(5, 2)" and index 1 the whole of "B NUMERIC(5,
// 2)" is bold. An index beyond the arguments makes nothing bold; a blank signature shows noParams.
QString ParameterHintHtml(const QStringList& signatures, int index, const QString& noParams)
{
    QStringList lines;
    for (const QString& signature : signatures) {
        if (signature.trimmed().isEmpty()) {
            lines << noParams.toHtmlEscaped();
            continue;
        }
        // The arguments: split at the commas outside parentheses ("NUMERIC(5, 2)" is one type).
        QStringList parts;
        int depth = 0;
        qsizetype from = 0;
        for (qsizetype i = 0; i < signature.size(); ++i) {
            const QChar c = signature.at(i);
            if (c == QLatin1Char('(') || c == QLatin1Char('['))
                ++depth;
            else if ((c == QLatin1Char(')') || c == QLatin1Char(']')) && depth > 0)
                --depth;
            else if (c == QLatin1Char(',') && depth == 0) {
                parts << signature.mid(from, i - from).trimmed();
                from = i + 1;
            }
        }
        parts << signature.mid(from).trimmed();
        for (qsizetype i = 0; i < parts.size(); ++i) {
            // Escaping comes before the bold tags are added; the other way round the tags
            // themselves would appear as text.
            parts[i] = parts.at(i).toHtmlEscaped();
            if (i == index)
                parts[i] = QStringLiteral("<b>") + parts.at(i) + QStringLiteral("</b>");
        }
        lines << parts.join(QStringLiteral(", "));
    }
    return lines.join(QStringLiteral("<br>"));
}

TParameterHintPopup::TParameterHintPopup(QWidget* parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint), FLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("ParamCompletion"));
    setFrameShape(QFrame::Box);
    // The hint must not take the activation from the editor, or typing the arguments would stop
    // when it appears.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setBackgroundRole(QPalette::ToolTipBase);
    setAutoFillBackground(true);
    // Fixed rather than detected, because the text carries HTML entities even when no argument is
    // bold.
    FLabel->setTextFormat(Qt::RichText);
    FLabel->setForegroundRole(QPalette::ToolTipText);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(FLabel);
}

void TParameterHintPopup::ShowHint(const QString& html, const QPoint& globalPos)
{
    FHtml = html;
    FLabel->setText(html);
    // Sized again on each call, so a hint already on screen fits a longer or shorter text.
    adjustSize();
    move(globalPos);
    show();
}

QPoint CompletionListPosition(const QRect& caretLine, const QSize& size, const QRect& screen)
{
    // QRect::bottom() is the last row inside the rectangle, hence the added 1 here and below. For
    // a caret line from 980 to 999, a list 200 high and a screen of 1080 rows, y = 1000 would end
    // at 1200, so the list goes above, to 780. If it fits neither way it stays below.
    int y = caretLine.bottom() + 1;
    if (y + size.height() > screen.bottom() + 1 && caretLine.top() - size.height() >= screen.top())
        y = caretLine.top() - size.height();
    int x = std::min(caretLine.left(), screen.right() + 1 - size.width());
    // Applied after the right edge, so a list wider than the screen keeps its left side visible.
    x = std::max(x, screen.left());
    return QPoint(x, y);
}

TCompletionListPopup::TCompletionListPopup(QWidget* parent)
    : QFrame(parent, Qt::Popup), FList(new QListView(this)), FModel(new QStringListModel(this))
{
    setObjectName(QStringLiteral("acTable"));
    // mousePressEvent hands a press outside on itself.
    setAttribute(Qt::WA_NoMouseReplay);
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    FList->setObjectName(QStringLiteral("acTableList"));
    FList->setModel(FModel);
    FList->setItemDelegate(new TRowDelegate(FList, this));
    // The keys come to the popup; the list only shows and takes clicks.
    FList->setFocusPolicy(Qt::NoFocus);
    FList->setFrameShape(QFrame::NoFrame);
    FList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FList->setSelectionMode(QAbstractItemView::SingleSelection);
    FList->setUniformItemSizes(true);
    FList->setWordWrap(false);
    FList->setTextElideMode(Qt::ElideRight);
    FList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FList->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    connect(FList, &QListView::clicked, this, [this](const QModelIndex& index) {
        SetCurrentRow(index.row());
        AcceptCurrent();
    });
    auto* layout = Unpadded(new QVBoxLayout(this));
    layout->addWidget(FList);
    UpdateSize();
}

void TCompletionListPopup::SetItems(const QStringList& captions)
{
    // Replacing the strings resets the model and drops the current row; the first row is then
    // selected so that Enter has something to accept. An empty list stays without a current row.
    FModel->setStringList(captions);
    FList->scrollToTop();
    SetCurrentRow(0);
}

QStringList TCompletionListPopup::Items() const
{
    return FModel->stringList();
}

int TCompletionListPopup::Count() const
{
    return FModel->rowCount();
}

int TCompletionListPopup::CurrentRow() const
{
    const QModelIndex current = FList->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TCompletionListPopup::SetCurrentRow(int row)
{
    // Rows out of range are ignored and the current one stays. The key handling relies on this for
    // an empty list, where its last row is -1.
    if (row < 0 || row >= Count())
        return;
    const QModelIndex index = FModel->index(row);
    FList->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    FList->scrollTo(index);
}

void TCompletionListPopup::SetListSize(int width, int height)
{
    // Each dimension falls back to its default on its own when it is zero or negative.
    FAsked = QSize(width > 0 ? width : DefaultWidth, height > 0 ? height : DefaultHeight);
    UpdateSize();
}

int TCompletionListPopup::RowHeight() const
{
    return FList->fontMetrics().height() + 2;
}

int TCompletionListPopup::VisibleRows() const
{
    return std::max(1, (height() - 2 * frameWidth()) / RowHeight());
}

void TCompletionListPopup::UpdateSize()
{
    const int frame = 2 * frameWidth();
    // Rounds the asked height down to whole rows, at least one. With a frame of 1 pixel, rows of
    // 17 and 200 asked, (200 - 2) / 17 gives 11 rows and a height of 189.
    const int rows = std::max(1, (FAsked.height() - frame) / RowHeight());
    setFixedSize(std::max(FAsked.width(), 2 * RowHeight()), rows * RowHeight() + frame);
}

void TCompletionListPopup::Popup(const QRect& caretLine)
{
    // The row height follows the list's font, which may have changed since the last sizing; the
    // position below needs the final size.
    UpdateSize();
    QScreen* screen = QGuiApplication::screenAt(caretLine.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    move(CompletionListPosition(caretLine, size(), screen ? screen->availableGeometry() : QRect(QPoint(), size())));
    show();
    // The size may have changed since the row was selected, so it is brought into view again.
    if (CurrentRow() >= 0)
        FList->scrollTo(FModel->index(CurrentRow()));
}

void TCompletionListPopup::AcceptCurrent()
{
    // The row is read before hiding, because hideEvent emits Closed at once. Directly connected
    // receivers therefore get Closed before Accepted, and a Closed handler must not discard the
    // entries the row refers to. Without a current row the popup just closes.
    const int row = CurrentRow();
    hide();
    if (row >= 0)
        emit Accepted(row);
}

void TCompletionListPopup::keyPressEvent(QKeyEvent* event)
{
    const int row = std::max(CurrentRow(), 0);
    const int last = Count() - 1;
    switch (event->key()) {
    case Qt::Key_Up:
        SetCurrentRow(std::max(row - 1, 0));
        break;
    case Qt::Key_Down:
        SetCurrentRow(std::min(row + 1, last));
        break;
    case Qt::Key_PageUp:
        SetCurrentRow(std::max(row - VisibleRows(), 0));
        break;
    case Qt::Key_PageDown:
        SetCurrentRow(std::min(row + VisibleRows(), last));
        break;
    case Qt::Key_Home:
        SetCurrentRow(0);
        break;
    case Qt::Key_End:
        SetCurrentRow(last);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        AcceptCurrent();
        break;
    case Qt::Key_Escape:
        hide();
        break;
    default:
        QFrame::keyPressEvent(event);
        return;
    }
    // Reached for the keys handled above; the default branch leaves earlier and lets the base
    // class decide.
    event->accept();
}

void TCompletionListPopup::hideEvent(QHideEvent* event)
{
    // Closed is emitted for acceptance, Escape and an outside click alike, so it does not tell
    // whether something was chosen.
    QFrame::hideEvent(event);
    emit Closed();
}

void TCompletionListPopup::mousePressEvent(QMouseEvent* event)
{
    if (rect().contains(event->position().toPoint())) {
        QFrame::mousePressEvent(event);
        return;
    }
    // The list stays open while the user types; a click elsewhere (on a dialog's OK, say)
    // closes it and still reaches its target, so that one click does what it says.
    const QPointF global = event->globalPosition();
    // Hidden first, so that the popup's hold on the mouse has ended and Closed has been handled
    // before the target sees the press.
    hide();
    QWidget* target = QApplication::widgetAt(global.toPoint());
    // Nothing to pass on when the click fell outside the application's own widgets.
    if (!target || target->window() == this)
        return;
    FPressTarget = target;
    // Installed before the press is sent: its handler may run an event loop of its own, and the
    // release could arrive within it.
    QCoreApplication::instance()->installEventFilter(this);
    QMouseEvent press(QEvent::MouseButtonPress, target->mapFromGlobal(global), global,
                      event->button(), event->buttons(), event->modifiers());
    QCoreApplication::sendEvent(target, &press);
}

bool TCompletionListPopup::eventFilter(QObject* watched, QEvent* event)
{
    // A real release reaches the QWindow first. Checking for that type forwards it once and leaves
    // out releases sent to widgets, including the one sent from here.
    if (event->type() == QEvent::MouseButtonRelease && watched->isWindowType()) {
        QCoreApplication::instance()->removeEventFilter(this);
        // The target is taken and cleared in one step, after the filter is gone, so a nested event
        // cannot send the release twice. The QPointer is null if the press destroyed the widget.
        if (const QPointer<QWidget> target = std::exchange(FPressTarget, nullptr)) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QPointF global = mouse->globalPosition();
            QMouseEvent release(QEvent::MouseButtonRelease, target->mapFromGlobal(global), global,
                                mouse->button(), mouse->buttons(), mouse->modifiers());
            QCoreApplication::sendEvent(target, &release);
        }
    }
    // Qt goes on with the release as well; a button released already ignores it.
    return QFrame::eventFilter(watched, event);
}

// QWidget offers Tab here before keyPressEvent; returning false lets the key travel on to it.
bool TCompletionListPopup::focusNextPrevChild(bool)
{
    // Tab accepts; it never moves the focus.
    return false;
}

TSelectCharacterPopup::TSelectCharacterPopup(QWidget* parent)
    : QFrame(parent, Qt::Popup), FGrid(new QTableWidget(this))
{
    setObjectName(QStringLiteral("scEdit"));
    setFrameShape(QFrame::Box);
    QList<QChar> characters;
    for (char16_t u = First; u <= Last; ++u)
        if (QChar(u).isPrint())
            characters << QChar(u);
    const int count = int(characters.size());
    FGrid->setColumnCount(Columns);
    // Rounds up, so a partly filled last row still exists. Its remaining cells have no item, which
    // is why CellOf and Choose test for null.
    FGrid->setRowCount((count + Columns - 1) / Columns);
    FGrid->horizontalHeader()->hide();
    FGrid->verticalHeader()->hide();
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int i = 0; i < count; ++i) {
        const QChar c = characters.at(i);
        // A no-break space would look like an empty cell, so a middle dot stands in for it. The
        // real character is kept under UserRole, which is what Choose and CellOf read.
        auto* item = new QTableWidgetItem(c == QChar(0xA0) ? QStringLiteral("\u00B7") : QString(c));
        item->setData(Qt::UserRole, QVariant::fromValue(c));
        item->setTextAlignment(Qt::AlignCenter);
        // Four hexadecimal digits with leading zeros; arg() writes them in lower case, so é
        // becomes U+00E9 through toUpper().
        item->setToolTip(QStringLiteral("U+%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0')).toUpper());
        FGrid->setItem(i / Columns, i % Columns, item);
    }
    connect(FGrid, &QTableWidget::cellClicked, this, &TSelectCharacterPopup::Choose);
    // The grid holds the focus while the popup is open, so its keys have to be caught there.
    FGrid->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(FGrid);
}

void TSelectCharacterPopup::Popup(const QFont& font, const QPoint& globalPos)
{
    FGrid->setFont(font);
    const int side = QFontMetrics(font).height() + 6;
    FGrid->horizontalHeader()->setDefaultSectionSize(side);
    FGrid->verticalHeader()->setDefaultSectionSize(side);
    // The scroll bars are off, so the grid must hold its cells exactly; the extra 2 pixels are for
    // its frame.
    FGrid->setFixedSize(side * Columns + 2, side * FGrid->rowCount() + 2);
    adjustSize();
    move(globalPos);
    FGrid->setCurrentCell(0, 0);
    show();
    FGrid->setFocus();
}

// Returns column as x and row as y, or (-1, -1) when the character is not in the grid.
QPoint TSelectCharacterPopup::CellOf(QChar c) const
{
    for (int row = 0; row < FGrid->rowCount(); ++row)
        for (int column = 0; column < Columns; ++column)
            if (const QTableWidgetItem* item = FGrid->item(row, column); item && item->data(Qt::UserRole).value<QChar>() == c)
                return QPoint(column, row);
    return QPoint(-1, -1);
}

void TSelectCharacterPopup::Choose(int row, int column)
{
    const QTableWidgetItem* item = FGrid->item(row, column);
    if (!item)
        return;
    // Copied before hide(), which runs OnClose; OnSelect follows after that. A click on an empty
    // cell leaves the popup open.
    const QChar c = item->data(Qt::UserRole).value<QChar>();
    hide();
    if (OnSelect)
        OnSelect(c);
}

void TSelectCharacterPopup::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    if (OnClose)
        OnClose();
}

bool TSelectCharacterPopup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FGrid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            Choose(FGrid->currentRow(), FGrid->currentColumn());
            // Consumed, so the table does not react to the key as well; the arrow keys pass
            // through and move the current cell.
            return true;
        }
        if (key == Qt::Key_Escape) {
            hide();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

QPixmap GutterPicture(TGutterPicture kind, int size)
{
    // Indexed by the value of kind, so the order must follow TGutterPicture. Two kinds share the
    // record icon and are told apart by the icon mode below.
    static const char* const names[] = {"go-next", "media-record", "media-record", "dialog-error", "bookmark-new",
                                        "edit-find"};
    const QString file = FindThemeIcon(QString::fromLatin1(names[kind]), size);
    QIcon icon = file.isEmpty() ? QIcon::fromTheme(QString::fromLatin1(names[kind])) : QIcon(file);
    QPixmap picture = icon.pixmap(QSize(size, size), kind == gpDisabledBreakpoint ? QIcon::Disabled : QIcon::Normal);
    // Last resort when neither the theme file nor Qt's theme has a picture: the icon name's first
    // letter, such as B for bookmark-new.
    if (picture.isNull())
        picture = GeneratedGlyph(QSize(size, size), QString::fromLatin1(names[kind]).left(1).toUpper(), int(kind));
    return picture;
}

QPixmap BookmarkPicture(int number, int size)
{
    QPixmap picture = GutterPicture(gpBookmark, size);
    QPainter p(&picture);
    QFont font = p.font();
    // At size 14 the digits are 9 pixels high; small pictures do not go below 6.
    font.setPixelSize(std::max(6, size * 9 / 14));
    font.setBold(true);
    p.setFont(font);
    // The lower right two thirds: at size 16 the rectangle starts at 5 and is 11 wide, reaching
    // the edge.
    const QRect corner(size / 3, size / 3, size - size / 3, size - size / 3);
    p.setPen(Qt::white);
    // The number is drawn in white one pixel off in four directions, then in black on top, which
    // gives it an outline readable on any icon.
    for (const QPoint& d : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)})
        p.drawText(corner.translated(d), Qt::AlignCenter, QString::number(number));
    p.setPen(Qt::black);
    p.drawText(corner, Qt::AlignCenter, QString::number(number));
    return picture;
}

// The center is in the parent's coordinates. The widget starts itself, lets mouse clicks through
// and deletes itself after the last frame, so holders need a guarded pointer.
TMarkerAnimation::TMarkerAnimation(QWidget* parent, const QPoint& center) : QWidget(parent), FTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("MarkerAnimation"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    // Frames holds indexes into this list; the largest size equals Side, so no picture is cut.
    for (const int size : {10, 16, 22, 28})
        FPictures << GutterPicture(gpMarker, size);
    constexpr int Side = 28;
    setGeometry(center.x() - Side / 2, center.y() - Side / 2, Side, Side);
    FTimer->setInterval(FrameMs);
    connect(FTimer, &QTimer::timeout, this, [this] {
        if (++FStep >= int(std::size(Frames))) {
            FTimer->stop();
            hide();
            emit Finished();
            // Deferred because this runs inside a signal of the timer, which is a child of this
            // widget and would be destroyed while still emitting.
            deleteLater();
            return;
        }
        update();
    });
    FTimer->start();
    show();
    raise();
}

void TMarkerAnimation::paintEvent(QPaintEvent*)
{
    // A paint event after the last step would otherwise read past the end of Frames.
    if (FStep >= int(std::size(Frames)))
        return;
    QPainter p(this);
    const QPixmap& picture = FPictures.at(Frames[FStep]);
    // Logical pixels, so the picture stays centred on scaled screens: one 10 wide starts at (28 -
    // 10) / 2 = 9.
    const QSizeF size = picture.deviceIndependentSize();
    p.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), picture);
}

} // namespace harlock
