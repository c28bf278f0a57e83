#pragma once

// The small popups of the SQL edit frame over its editor: the completion list, the parameter
// hint of the routine whose argument list holds the caret, and the character picker.

#include <QFrame>
#include <QPointer>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QListView;
class QStringListModel;
class QTableWidget;
class QTimer;

namespace harlock {

// Where the caret stands in a routine's argument list.
struct TParameterContext {
    QString Routine;        // the name before the open parenthesis; empty: none
    int64_t OpenParen = -1; // offset of that parenthesis in the text
    int Index = 0;          // the argument the caret is in, from 0
};

// The innermost argument list around caret in text: the unmatched "(" before the caret in the
// same statement (strings, quoted names and comments skipped), the routine name before it and
// the commas at its level. The scan goes back at most limit characters.
TParameterContext FindParameterContext(const QString& text, int64_t caret, int64_t limit = 8192);

// The hint's rich text: one line per signature, the argument at index in bold; an empty
// signature shows noParams.
QString ParameterHintHtml(const QStringList& signatures, int index, const QString& noParams);

// Where a popup of size opens for the caret's line (global coordinates): under the line, or
// above it when the screen has no room below but room above; moved left to stay on the screen.
QPoint CompletionListPosition(const QRect& caretLine, const QSize& size, const QRect& screen);

// The completion list: a popup list of a fixed size (the quick-code width and height, cut to
// whole rows) that scrolls; the first item is current when items are set. The list keys move
// the current item (Up, Down, PgUp, PgDn, Home, End), Return, Enter and Tab accept it, Escape
// closes; a click on an item accepts it, a click outside closes. Other keys are for the owner
// to filter (the text keys go on into the editor while the list stays open).
class TCompletionListPopup : public QFrame {
    Q_OBJECT
public:
    static constexpr int DefaultWidth = 200;
    static constexpr int DefaultHeight = 100;

    explicit TCompletionListPopup(QWidget* parent);
    // The captions shown; the first becomes current and the list scrolls to the top.
    void SetItems(const QStringList& captions);
    QStringList Items() const;
    int Count() const;
    int CurrentRow() const;
    void SetCurrentRow(int row);
    // The size asked for (non-positive: the defaults); the height is cut to whole rows.
    void SetListSize(int width, int height);
    // The font's height and a pixel above and below (15 at an 8-point font).
    int RowHeight() const;
    // Whole rows shown at once.
    int VisibleRows() const;
    QListView* List() const { return FList; }
    // Shows the list for the caret's line (global coordinates) on that line's screen.
    void Popup(const QRect& caretLine);
    // Accepts the current item, as Return does.
    void AcceptCurrent();

signals:
    void Accepted(int row);
    void Closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // A press outside the list closes it and goes on to the widget it was aimed at, with
    // the release that follows (which Qt holds back after a press that closed a popup).
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QPointer<QWidget> FPressTarget;
    void UpdateSize();
    QListView* FList;
    QStringListModel* FModel;
    QSize FAsked{DefaultWidth, DefaultHeight};
};

// The parameter-hint popup: a label that does not take the focus.
class TParameterHintPopup : public QFrame {
    Q_OBJECT
public:
    explicit TParameterHintPopup(QWidget* parent);
    void ShowHint(const QString& html, const QPoint& globalPos);
    QString Html() const { return FHtml; }

private:
    QLabel* FLabel;
    QString FHtml;
};

// The character picker: a grid of the printable characters of U+0020 to U+00FF (the control
// characters left out); a click or Enter chooses the character under the cursor, Escape closes.
class TSelectCharacterPopup : public QFrame {
    Q_OBJECT
public:
    static constexpr int Columns = 16;
    static constexpr char16_t First = 0x20;
    static constexpr char16_t Last = 0xFF;

    explicit TSelectCharacterPopup(QWidget* parent);
    void Popup(const QFont& font, const QPoint& globalPos);
    QTableWidget* Grid() const { return FGrid; }
    // The cell of a character; (-1, -1) when the grid does not hold it.
    QPoint CellOf(QChar c) const;
    // Chooses the character of a cell, as a click does.
    void Choose(int row, int column);

    std::function<void(QChar)> OnSelect;
    std::function<void()> OnClose;

protected:
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableWidget* FGrid;
};

// The gutter's pictures, from the icon theme (a drawn stand-in where the theme lacks one).
enum TGutterPicture { gpDebugLine, gpBreakpoint, gpDisabledBreakpoint, gpErrorLine, gpBookmark, gpMarker };
QPixmap GutterPicture(TGutterPicture kind, int size = 14);
// Bookmark number's picture: the bookmark picture with the number in its corner.
QPixmap BookmarkPicture(int number, int size = 14);

// The animation shown where a marker or bookmark was set: the marker picture growing and
// shrinking over the text (frames 1, 2, 3, 4, 3, 2, each FrameMs), drawn by an overlay that
// lets the mouse through and goes away at the end.
class TMarkerAnimation : public QWidget {
    Q_OBJECT
public:
    static constexpr int FrameMs = 100;
    static constexpr int Frames[] = {0, 1, 2, 3, 2, 1};

    // center: in the parent's coordinates.
    TMarkerAnimation(QWidget* parent, const QPoint& center);
    int Step() const { return FStep; }
    // The frame pictures (four sizes).
    const QList<QPixmap>& Pictures() const { return FPictures; }

signals:
    void Finished();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QPixmap> FPictures;
    int FStep = 0;
    QTimer* FTimer;
};

} // namespace harlock
