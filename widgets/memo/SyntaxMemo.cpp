/*
 * Keeps an index of line starts in UTF-16 units beside Scintilla's UTF-8 document, so that a
 * caller's offset becomes a byte position, or the reverse, by reading one line. Changes arrive as
 * SCN_MODIFIED in onModified, which repairs the index, flags changed lines, counts undo steps and
 * then emits TextChanged. Quiet edits hold that notice back on long texts, and flushQuietChange
 * emits it later, which has to happen before offsets are used. Bookmarks, line marks and gutter
 * pictures share one plan of marker numbers, while range styles use pairs of indicators.
 */
#include "widgets/memo/SyntaxMemo.h"

#include <Qsci/qscicommandset.h>
#include <Qsci/qscimacro.h>
#include <Qsci/qsciprinter.h>

#include <QAccessible>
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPrinter>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

namespace harlock {

namespace {

// Marker numbers: bookmarks 0-9, the marker stack, line mark backgrounds and pictures,
// gutter object pictures and the changed-line mark; 25-31 belong to folding.
constexpr int kStackMarker = 10;
// Takes 11 to 14, one for each slot that MarkSlot returns; the pictures below take 15 to 18 in the
// same order. Another kind of mark would need both blocks widened and the numbers after them
// moved.
constexpr int kMarkBackground = 11; // + MarkSlot
constexpr int kMarkPicture = 15;    // + MarkSlot
constexpr int kObjectMarker = 19;   // 19-23: one per distinct gutter picture
constexpr int kObjectMarkers = 5;
constexpr int kChangedMarker = 24;
// Bits 0 to 9 for the bookmarks and bits 15 to 18 for the line mark pictures. The background
// markers 11 to 14 are left out because Scintilla colours the text line for a background marker
// that no margin displays.
constexpr int kBookmarkMask = 0x3FF | (0xF << kMarkPicture);
// A line mark's marker slot. Scintilla draws higher markers over lower ones: the debugger's
// line goes over an error, and both over a breakpoint on the same line.
int MarkSlot(TLineMark mark)
{
    switch (mark) {
    case lmBreakpoint:
        return 0;
    case lmDisabledBreakpoint:
        return 1;
    case lmError:
        return 2;
    case lmDebug:
        return 3;
    }
    return 0;
}
constexpr int kFirstIndicator = 8; // two per range style: colour/box, underline
// Indicators 8 to 35 are 28 numbers, enough for 14 range styles.
constexpr int kMaxRangeStyles = (35 - kFirstIndicator + 1) / 2;

// One lookup for all memos, kept in a function-local static so that it exists whenever it is first
// asked for. It is empty until SetDefaultKeyToCommand fills it.
std::function<int32_t(uint32_t)>& defaultKeyLookup()
{
    static std::function<int32_t(uint32_t)> lookup;
    return lookup;
}

// Scintilla wants red in the lowest byte, the reverse of the usual hex notation: the colour e8 c0
// 30 becomes 0x30C0E8. Alpha is dropped.
long bgr(const QColor& c)
{
    return long(c.red()) | (long(c.green()) << 8) | (long(c.blue()) << 16);
}

// A message to a memo from its const members (queries only).
long query(const TSyntaxMemo* memo, unsigned int message, unsigned long wParam = 0, long lParam = 0)
{
    return const_cast<TSyntaxMemo*>(memo)->SendScintilla(message, wParam, lParam);
}

// Style 31 stays 31 and style 32 becomes 40. StyleAt undoes this shift, so the two have to change
// together.
int scintillaStyle(int index)
{
    return index < 32 ? index : index + 8; // 32-39 are Scintilla's own
}

// UTF-16 units of UTF-8 bytes.
int64_t utf16Units(const char* bytes, int64_t length)
{
    // Counts lead bytes and skips continuation bytes (10xxxxxx). A lead of 0xF0 or more starts a
    // four-byte character, which is a surrogate pair in UTF-16. "é" (C3 A9) gives 1 and an emoji
    // such as F0 9F 98 80 gives 2. The range has to begin and end between characters.
    int64_t units = 0;
    for (int64_t i = 0; i < length; ++i) {
        const auto b = uint8_t(bytes[i]);
        if ((b & 0xC0) != 0x80)
            units += b >= 0xF0 ? 2 : 1;
    }
    return units;
}

// Bytes of a UTF-8 line prefix holding the given UTF-16 units (stopping before a pair it would cut).
int64_t utf8Bytes(const char* bytes, int64_t length, int64_t units)
{
    // For "aé" followed by an emoji the bytes are 1 + 2 + 4. Two units give 3 bytes; three units
    // also give 3, because the pair needs two units and one is left. The final minimum keeps a
    // character cut off at the end of the range from reaching past it.
    int64_t i = 0;
    while (i < length && units > 0) {
        const auto b = uint8_t(bytes[i]);
        const int len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        const int need = len == 4 ? 2 : 1;
        if (need > units)
            break;
        units -= need;
        i += len;
    }
    return std::min(i, length);
}

QPixmap bookmarkPicture(int number)
{
    QPixmap pix(14, 14);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x2f, 0x6f, 0xb7));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(1, 1, 12, 12), 2, 2);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, 14, 14), Qt::AlignCenter, QString::number(number));
    return pix;
}

QPixmap markPicture(const QColor& color, bool round)
{
    QPixmap pix(14, 14);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(color);
    p.setPen(color.darker());
    if (round)
        p.drawEllipse(QRectF(2, 2, 10, 10));
    else
        p.drawPolygon(QPolygonF({QPointF(3, 2), QPointF(12, 7), QPointF(3, 12)}));
    return pix;
}

// Adds a header and a footer to QScintilla's printing and counts the pages that are really drawn,
// which Print returns.
class MemoPrinter : public QsciPrinter {
public:
    MemoPrinter(const QString& header, const QString& footer) : FHeader(header), FFooter(footer) {}
    int Pages = 0;

    void formatPage(QPainter& painter, bool drawing, QRect& area, int pageNumber) override
    {
        const QFontMetrics fm(painter.font());
        const int h = fm.height() + 4;
        // Pages that are laid out without being drawn are not counted and get no header or footer.
        if (drawing) {
            ++Pages;
            QString footer = FFooter;
            footer.replace(QLatin1String("%page%"), QString::number(pageNumber));
            painter.save();
            painter.setPen(Qt::black);
            painter.drawText(QRect(area.left(), area.top(), area.width(), h), Qt::AlignLeft | Qt::AlignVCenter,
                             FHeader);
            painter.drawText(QRect(area.left(), area.bottom() - h, area.width(), h),
                             Qt::AlignRight | Qt::AlignVCenter, footer);
            painter.restore();
        }
        // Done whether or not the page is drawn, so skipped pages hold the same lines as drawn
        // ones. With a font height of 16, h is 20 and an area 1000 high keeps 960 for the text.
        area.adjust(0, h, 0, -h);
    }

private:
    QString FHeader;
    QString FFooter;
};

} // namespace

struct TSyntaxMemo::Impl {
    QsciMacro* Macro = nullptr;
    // UTF-16 length of the text about to be deleted. It is measured in the before-delete notice,
    // while the bytes are still in the document, and used up by the delete notice that follows.
    int64_t PendingRemovedUnits = 0;
    // Quiet edits (see TQuietEdit): the mask they replaced, their depth, and the change whose
    // notice is still to be sent.
    long QuietMask = 0;
    int QuietDepth = 0;
    struct {
        bool Active = false;
        bool Insert = false;
        int Performed = 0;
        long Position = 0;
        long Length = 0;
        long LinesBefore = 0;
        QByteArray Removed;
    } Quiet;
    // True while changed lines carry kChangedMarker, which needs a line-state band and a memo that
    // is not log-only. updateChangedMarks keeps it so.
    bool MarksChangedLines = false;
    bool LineStateBand = false;
    bool LogOnly = false;
    std::vector<int> ObjectImages; // image index of each object marker
    QElapsedTimer LastMarginClick;
    int LastClickBand = -1;
    int LastClickLine = -1;
    int LineMarkLines[4] = {-1, -1, -1, -1};
};

// The index and flags start out describing one empty line, and the signal connections come last.
// The macro object is a child of the memo, so Qt deletes it.
TSyntaxMemo::TSyntaxMemo(QWidget* parent) : QsciScintilla(parent), FImpl(std::make_unique<Impl>())
{
    installAccessibleFactory();
    std::fill(std::begin(FBookmarks), std::end(FBookmarks), -1);
    setUtf8(true);
    SendScintilla(SCI_SETLEXER, SCLEX_CONTAINER);
    SendScintilla(SCI_CLEARALLCMDKEYS);
    // Keys go through KeyToCommand alone; the base's command set would otherwise claim its own
    // default keys from the window's shortcuts and then drop them.
    standardCommands()->clearKeys();
    standardCommands()->clearAlternateKeys();
    SendScintilla(SCI_SETMARGINS, 0UL);
    // onModified needs the before-delete notice as well as the ones sent after a change, so the
    // mask lets all of them through.
    SendScintilla(SCI_SETMODEVENTMASK, SC_MODEVENTMASKALL);
    FImpl->Macro = new QsciMacro(this);
    // One entry for each line start plus a last one holding the length of the text, so an empty
    // text with its single line has two. FLineChanged has one entry for each line and no extra
    // one.
    FLineStarts = {0, 0};
    FLineChanged = {0};

    TMemoStyle plain;
    plain.Name = QStringLiteral("Default");
    FStyles.push_back(plain);
    applyStyle(0, plain);
    // Scintilla's own line-number style names no font family, which Qt matches to any
    // installed font, not always the same one; the numbers take the application's font
    // until a caller sets theirs.
    setMarginsFont(QApplication::font());

    // A bookmark's number is also its marker number, which SetBookmark and SetBookmarkImage rely
    // on.
    for (int n = 0; n < 10; ++n)
        markerDefine(bookmarkPicture(n), n);
    SendScintilla(SCI_MARKERDEFINE, kStackMarker, SC_MARK_EMPTY);
    for (int m = 0; m < 4; ++m) {
        SendScintilla(SCI_MARKERDEFINE, kMarkBackground + MarkSlot(TLineMark(m)), SC_MARK_BACKGROUND);
        SetLineMarkBackground(TLineMark(m), QColor());
    }
    markerDefine(markPicture(Qt::red, false), kMarkPicture + MarkSlot(lmError));
    markerDefine(markPicture(QColor(0x30, 0x60, 0xe0), false), kMarkPicture + MarkSlot(lmDebug));
    markerDefine(markPicture(QColor(0xd0, 0x20, 0x20), true), kMarkPicture + MarkSlot(lmBreakpoint));
    markerDefine(markPicture(Qt::gray, true), kMarkPicture + MarkSlot(lmDisabledBreakpoint));
    SendScintilla(SCI_MARKERDEFINE, kChangedMarker, SC_MARK_FULLRECT);
    SendScintilla(SCI_MARKERSETBACK, kChangedMarker, bgr(QColor(0xe8, 0xc0, 0x30)));

    SetOptions(soKeepCaretInText);
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char* text, int length, int linesAdded, int line, int, int, int,
                   int) { onModified(position, type, text, length, linesAdded, line); });
    connect(this, &QsciScintillaBase::SCN_MARGINCLICK, this, &TSyntaxMemo::onMarginClick);
    // A quiet edit can still be open when Scintilla reports an update or a caret move. The pending
    // change is sent first, so slots that run afterwards work with a current line index.
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int) { flushQuietChange(); });
    connect(this, &QsciScintilla::cursorPositionChanged, this, [this](int, int) {
        flushQuietChange();
        moveCaretKeepInText();
        if (QAccessible::isActive()) {
            QAccessibleTextCursorEvent event(this, int(CaretOffset()));
            QAccessible::updateAccessibility(&event);
        }
        emit CaretMoved(CaretPos());
    });
}

TSyntaxMemo::~TSyntaxMemo() = default;

void TSyntaxMemo::SetDefaultKeyToCommand(std::function<int32_t(uint32_t)> lookup)
{
    defaultKeyLookup() = std::move(lookup);
}

// A memo with its own OnKeyToCommand uses that alone: a 0 from it means no command and does not
// fall back to the shared lookup.
int32_t TSyntaxMemo::KeyToCommand(uint32_t pair) const
{
    if (OnKeyToCommand)
        return OnKeyToCommand(pair);
    if (defaultKeyLookup())
        return defaultKeyLookup()(pair);
    return 0;
}

// -- line index ------------------------------------------------------------------------------

int64_t TSyntaxMemo::lineUnits(int line) const
{
    // Measures a line with its line end included, since that is the distance to the next line's
    // start. The last line runs to the end of the text. LineLength, by contrast, leaves the line
    // end out.
    auto* self = const_cast<TSyntaxMemo*>(this);
    const long start = self->SendScintilla(SCI_POSITIONFROMLINE, line);
    const long end = line + 1 < lines() ? self->SendScintilla(SCI_POSITIONFROMLINE, line + 1)
                                        : self->SendScintilla(SCI_GETLENGTH);
    if (end <= start)
        return 0;
    const auto* bytes = reinterpret_cast<const char*>(self->SendScintilla(SCI_GETRANGEPOINTER, start, end - start));
    return utf16Units(bytes, end - start);
}

// Expects the entries for the new lines to be in FLineStarts already and the entry of the line
// itself to be right. On false nothing has been written, and onModified measures the lines one by
// one.
bool TSyntaxMemo::startsFromInsertedText(int position, int line, const char* text, int length, int linesAdded)
{
    // The starts of the new lines follow from the inserted text alone, unless a CR or LF at
    // either end pairs with its neighbour in the document: then the line ends counted here
    // differ from Scintilla's, and the lines are measured instead.
    thread_local std::vector<int64_t> ends;
    // Kept between calls on a thread so that its storage is reused; it has to be cleared first for
    // that reason.
    ends.clear();
    int64_t units = 0;
    for (int i = 0; i < length; ++i) {
        const auto b = uint8_t(text[i]);
        if ((b & 0xC0) != 0x80)
            units += b >= 0xF0 ? 2 : 1;
        // A CR directly before an LF is passed over and the pair counts once, at the LF. A CR that
        // ends the inserted text counts as a line end, and if the document goes on with an LF, the
        // total differs from linesAdded and the method gives up.
        if (b == '\n' || (b == '\r' && (i + 1 >= length || text[i + 1] != '\n')))
            ends.push_back(units);
    }
    if (int(ends.size()) != linesAdded)
        return false;
    const long start = SendScintilla(SCI_POSITIONFROMLINE, line);
    int64_t before = 0;
    if (position > start) {
        const auto* bytes = reinterpret_cast<const char*>(SendScintilla(SCI_GETRANGEPOINTER, start, position - start));
        if (!bytes)
            return false;
        before = utf16Units(bytes, position - start);
    }
    // The offset where the insert begins. With at = 10 and the text "ab\ncd\n", the line ends lie
    // at 3 and 6 units, so the two new lines start at 13 and 16.
    const int64_t at = FLineStarts[size_t(line)] + before;
    for (int i = 0; i < linesAdded; ++i)
        FLineStarts[size_t(line + i + 1)] = at + ends[size_t(i)];
    return true;
}

// During a quiet edit Scintilla's own mask is narrowed, so the saved one tells which notices
// listeners would normally get.
long TSyntaxMemo::noticeMask() const
{
    return FImpl->QuietDepth > 0 ? FImpl->QuietMask
                                 : const_cast<TSyntaxMemo*>(this)->SendScintilla(SCI_GETMODEVENTMASK);
}

// Edits nest: an inner one just raises the depth, and the outermost restores the mask. If the edit
// is not made quiet, the depth stays 0 and the destructor does nothing.
TSyntaxMemo::TQuietEdit::TQuietEdit(TSyntaxMemo& memo) : FMemo(memo)
{
    Impl& d = *memo.FImpl;
    if (d.QuietDepth > 0) {
        ++d.QuietDepth;
        return;
    }
    // Only a long text makes the accessibility notice's count worth avoiding; with a client
    // listening, Scintilla's own notices go out.
    if (QAccessible::isActive() || memo.SendScintilla(SCI_GETLENGTH) < kQuietEditBytes)
        return;
    d.QuietMask = memo.SendScintilla(SCI_GETMODEVENTMASK);
    // Scintilla sends a notice if one of its flags is in the mask. The performed-by and step flags
    // therefore have to go too, or an insert notice would still pass through its
    // SC_PERFORMED_USER. The two before-notices are added because they are what onModified records
    // the change from.
    constexpr long after = SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT | SC_PERFORMED_USER | SC_PERFORMED_UNDO |
                           SC_PERFORMED_REDO | SC_STARTACTION | SC_MULTISTEPUNDOREDO | SC_LASTSTEPINUNDOREDO |
                           SC_MULTILINEUNDOREDO;
    memo.SendScintilla(SCI_SETMODEVENTMASK, (d.QuietMask & ~after) | SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE);
    d.QuietDepth = 1;
}

TSyntaxMemo::TQuietEdit::~TQuietEdit()
{
    Impl& d = *FMemo.FImpl;
    // The mask is restored before the flush: with the depth back at 0, noticeMask reads
    // Scintilla's current mask to decide whether the notice goes out.
    if (d.QuietDepth == 0 || --d.QuietDepth > 0)
        return;
    FMemo.SendScintilla(SCI_SETMODEVENTMASK, d.QuietMask);
    FMemo.flushQuietChange();
}

// Rebuilds the after-change notice from what onModified recorded beforehand and emits it as
// SCN_MODIFIED, so onModified and outside listeners handle it like one of Scintilla's. Without a
// pending change it does nothing, so it may be called freely.
void TSyntaxMemo::flushQuietChange()
{
    auto& q = FImpl->Quiet;
    if (!q.Active)
        return;
    // Cleared before the signal goes out, because the signal leads back into onModified, which
    // calls this method again while an edit is quiet.
    q.Active = false;
    // Sent as Scintilla sends it once the change is made; whether the change began an undo step
    // is not known here, so it counts as one.
    const int type = (q.Insert ? SC_MOD_INSERTTEXT : SC_MOD_DELETETEXT) | q.Performed |
                     ((q.Performed & SC_PERFORMED_USER) ? SC_STARTACTION : 0);
    if (!(noticeMask() & type))
        return;
    // Found by comparing the line count now with the one before the change. This holds only if no
    // other change has come between, which is why onModified flushes on each further notice.
    const int linesAdded = int(SendScintilla(SCI_GETLINECOUNT) - q.LinesBefore);
    const int line = int(SendScintilla(SCI_LINEFROMPOSITION, q.Position));
    // Taken out of the shared record, so a slot that edits the text and starts a new record does
    // not overwrite the bytes being sent. For an insert the text is read from the document, where
    // it now stands.
    const QByteArray removed = std::exchange(q.Removed, QByteArray());
    const char* text = q.Insert ? reinterpret_cast<const char*>(SendScintilla(SCI_GETRANGEPOINTER, q.Position, q.Length))
                                : removed.constData();
    emit SCN_MODIFIED(int(q.Position), type, text, int(q.Length), linesAdded, line, 0, 0, 0, 0);
}

// Handles three cases: it records a before-notice during a quiet edit, measures text about to be
// deleted, and repairs the index after a change. The flush at the top comes first so that the
// previous deletion has used PendingRemovedUnits before a new one overwrites it.
void TSyntaxMemo::onModified(int position, int type, const char* text, int length, int linesAdded, int)
{
    if (FImpl->QuietDepth > 0) {
        // Any notice means the change before it is complete.
        flushQuietChange();
        if (type & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE)) {
            auto& q = FImpl->Quiet;
            q.Active = true;
            q.Insert = type & SC_MOD_BEFOREINSERT;
            q.Performed = type & (SC_PERFORMED_USER | SC_PERFORMED_UNDO | SC_PERFORMED_REDO);
            q.Position = position;
            q.Length = length;
            q.LinesBefore = SendScintilla(SCI_GETLINECOUNT);
            if (!q.Insert) {
                const auto* bytes = reinterpret_cast<const char*>(SendScintilla(SCI_GETRANGEPOINTER, position, length));
                // If the bytes can't be had, blanks of the same length stand in, so the notice
                // still carries a text that matches its length.
                q.Removed = bytes ? QByteArray(bytes, length) : QByteArray(length, ' ');
            }
        }
    }
    if (type & SC_MOD_BEFOREDELETE) {
        const auto* bytes = reinterpret_cast<const char*>(SendScintilla(SCI_GETRANGEPOINTER, position, length));
        FImpl->PendingRemovedUnits = bytes ? utf16Units(bytes, length) : 0;
        return;
    }
    if (!(type & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT)))
        return;
    const bool insert = type & SC_MOD_INSERTTEXT;
    // Marks the text as different for PostStyleRuns and PostStyledRanges, which drop results
    // worked out for an earlier count.
    ++FChangeCount;
    int line = int(SendScintilla(SCI_LINEFROMPOSITION, position));
    // An insert between a CR and its LF starts a line of its own after the CR's line, which
    // is the line it changed.
    if (insert && line > 0 && position == SendScintilla(SCI_POSITIONFROMLINE, line) &&
        SendScintilla(SCI_GETCHARAT, position - 1) == '\r' && SendScintilla(SCI_GETCHARAT, position + length) == '\n')
        --line;
    const int64_t units = insert ? (text ? utf16Units(text, length) : 0) : FImpl->PendingRemovedUnits;
    FImpl->PendingRemovedUnits = 0;

    // Lines added or gone get or lose their entries; the touched lines are measured again
    // and the lines after them shift by the change.
    if (linesAdded > 0) {
        FLineStarts.insert(FLineStarts.begin() + line + 1, size_t(linesAdded), 0);
        FLineChanged.insert(FLineChanged.begin() + line + 1, size_t(linesAdded), 1);
    } else if (linesAdded < 0) {
        FLineStarts.erase(FLineStarts.begin() + line + 1, FLineStarts.begin() + line + 1 - linesAdded);
        FLineChanged.erase(FLineChanged.begin() + line + 1, FLineChanged.begin() + line + 1 - linesAdded);
    }
    const int touched = std::max(linesAdded, 0);
    // The fallback goes from top to bottom, since each start is the previous start plus the length
    // of the line before it.
    if (!insert || !text || touched == 0 || !startsFromInsertedText(position, line, text, length, touched))
        for (int i = 0; i < touched; ++i)
            FLineStarts[size_t(line + i + 1)] = FLineStarts[size_t(line + i)] + lineUnits(line + i);
    const size_t next = size_t(line + touched + 1);
    const int64_t delta = FLineStarts[next - 1] + lineUnits(line + touched) - FLineStarts[next];
    if (delta != 0)
        for (size_t i = next; i < FLineStarts.size(); ++i)
            FLineStarts[i] += delta;
    // Set for insertions and deletions alike. The marker test below matters because Scintilla
    // would add the same marker to a line a second time.
    FLineChanged[size_t(line)] = 1;
    // The marks are drawn by a line-state band only.
    if (FImpl->MarksChangedLines)
        for (int i = 0; i <= touched; ++i)
            if (!(unsigned(query(this, QsciScintillaBase::SCI_MARKERGET, line + i)) & (1u << kChangedMarker)))
                SendScintilla(SCI_MARKERADD, line + i, kChangedMarker);

    // Counts undo steps rather than notices: a step of several changes has SC_STARTACTION on its
    // first alone. Changes made by Undo and Redo are kept out by FUndoing, and a new edit makes
    // the redo steps worthless.
    if ((type & SC_PERFORMED_USER) && (type & SC_STARTACTION) && !FUndoing) {
        FUndoDepth = FMaxUndo > 0 ? std::min(FUndoDepth + 1, FMaxUndo) : FUndoDepth + 1;
        FRedoDepth = 0;
    }
    // Reports the offset, the units removed, the units inserted and the change in lines. Emitted
    // last, because PositionToOffset needs the repaired index.
    emit TextChanged(PositionToOffset(position), insert ? 0 : units, insert ? units : 0, linesAdded);
}

// Appends with Scintilla's notices switched off and then emits a single one built by hand, through
// which onModified updates the index. With an accessibility client listening, or a text that is
// not UTF-8, the ordinary append is used instead.
void TSyntaxMemo::AppendText(const QString& text)
{
    if (text.isEmpty())
        return;
    if (QAccessible::isActive() || !isUtf8()) {
        append(text);
        return;
    }
    flushQuietChange();
    const QByteArray bytes = text.toUtf8();
    const bool readOnly = isReadOnly();
    // Scintilla refuses changes to a read-only document, this one included, so the state is lifted
    // and put back afterwards.
    if (readOnly)
        setReadOnly(false);
    // Position, line and line count have to be read before the append, because the notice
    // describes the change from them.
    const long position = SendScintilla(SCI_GETLENGTH);
    const int line = int(SendScintilla(SCI_LINEFROMPOSITION, position));
    const long lineCount = SendScintilla(SCI_GETLINECOUNT);
    const bool collecting = SendScintilla(SCI_GETUNDOCOLLECTION) != 0;
    // Two masks are kept: the one listeners expect, which decides whether the notice is emitted,
    // and the one in force now, which is put back and may be a quiet edit's narrowed mask.
    const long mask = noticeMask();
    const long current = SendScintilla(SCI_GETMODEVENTMASK);
    // The mask filters by every flag of a notice, the performed-by flags included.
    SendScintilla(SCI_SETMODEVENTMASK, 0UL);
    SendScintilla(SCI_APPENDTEXT, bytes.size(), bytes.constData());
    SendScintilla(SCI_SETMODEVENTMASK, current);
    // Empties the whole history, so edits made before the append can't be undone either.
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    if (readOnly)
        setReadOnly(true);
    const int type = SC_MOD_INSERTTEXT | SC_PERFORMED_USER | (collecting ? SC_STARTACTION : 0);
    if (mask & type) {
        const int linesAdded = int(SendScintilla(SCI_GETLINECOUNT) - lineCount);
        emit SCN_MODIFIED(int(position), type, bytes.constData(), int(bytes.size()), linesAdded, line, 0, 0, 0, 0);
    }
}

// The order matters: setText reaches onModified like any edit, which counts an undo step and flags
// the lines as changed. Both are wiped afterwards, so the loaded text counts as unmodified.
void TSyntaxMemo::SetText(const QString& value)
{
    setText(value);
    ClearUndo();
    ResetLineStates();
}

QByteArray TSyntaxMemo::TextBytes() const
{
    auto* self = const_cast<TSyntaxMemo*>(this);
    const long length = self->SendScintilla(SCI_GETLENGTH);
    if (length <= 0)
        return QByteArray("");
    // The pointer leads into Scintilla's own buffer and holds until the document changes, so the
    // bytes are copied for the caller.
    const auto* bytes = reinterpret_cast<const char*>(self->SendScintilla(SCI_GETCHARACTERPOINTER));
    return QByteArray(bytes, length);
}

int64_t TSyntaxMemo::TextLength() const
{
    return FLineStarts.back();
}

int64_t TSyntaxMemo::LineOffset(int line) const
{
    // A line past the end gives the last entry, which is the length of the text, and a negative
    // one gives 0.
    line = std::clamp(line, 0, int(FLineStarts.size()) - 1);
    return FLineStarts[size_t(line)];
}

QString TSyntaxMemo::LineText(int line) const
{
    QString t = text(line);
    while (t.endsWith(QLatin1Char('\n')) || t.endsWith(QLatin1Char('\r')))
        t.chop(1);
    return t;
}

int TSyntaxMemo::LineLength(int line) const
{
    auto* self = const_cast<TSyntaxMemo*>(this);
    const long start = self->SendScintilla(SCI_POSITIONFROMLINE, line);
    const long end = self->SendScintilla(SCI_GETLINEENDPOSITION, line);
    // Measured up to the line end characters. Both ends lie in the same line, so each conversion
    // reads no more than that line.
    return int(PositionToOffset(end) - PositionToOffset(start));
}

int TSyntaxMemo::OffsetToLine(int64_t offset) const
{
    const auto lastLine = FLineStarts.end() - 1;
    auto it = std::upper_bound(FLineStarts.begin(), lastLine, offset);
    return std::max(int(it - FLineStarts.begin()) - 1, 0);
}

int64_t TSyntaxMemo::OffsetToPosition(int64_t offset) const
{
    auto* self = const_cast<TSyntaxMemo*>(this);
    // Finds the line by binary search and then walks that line's bytes. An offset between the
    // halves of a surrogate pair gives the position in front of the character, and one outside the
    // text is moved to its nearest end.
    offset = std::clamp<int64_t>(offset, 0, TextLength());
    const int line = OffsetToLine(offset);
    const long start = self->SendScintilla(SCI_POSITIONFROMLINE, line);
    const long end = line + 1 < lines() ? self->SendScintilla(SCI_POSITIONFROMLINE, line + 1)
                                        : self->SendScintilla(SCI_GETLENGTH);
    if (end <= start)
        return start;
    const auto* bytes = reinterpret_cast<const char*>(self->SendScintilla(SCI_GETRANGEPOINTER, start, end - start));
    return start + utf8Bytes(bytes, end - start, offset - FLineStarts[size_t(line)]);
}

int64_t TSyntaxMemo::PositionToOffset(int64_t position) const
{
    auto* self = const_cast<TSyntaxMemo*>(this);
    // The reverse of OffsetToPosition: Scintilla finds the line, and the units between its start
    // and the position are added to the indexed start. Both directions give wrong answers while a
    // change has not yet reached the index.
    position = std::clamp<int64_t>(position, 0, self->SendScintilla(SCI_GETLENGTH));
    const int line = int(self->SendScintilla(SCI_LINEFROMPOSITION, position));
    const long start = self->SendScintilla(SCI_POSITIONFROMLINE, line);
    if (position <= start)
        return FLineStarts[size_t(line)];
    const auto* bytes =
        reinterpret_cast<const char*>(self->SendScintilla(SCI_GETRANGEPOINTER, start, long(position - start)));
    return FLineStarts[size_t(line)] + utf16Units(bytes, position - start);
}

QPoint TSyntaxMemo::StrPosToCaretPos(int64_t offset) const
{
    offset = std::clamp<int64_t>(offset, 0, TextLength());
    const int line = OffsetToLine(offset);
    return QPoint(int(offset - FLineStarts[size_t(line)]), line);
}

int64_t TSyntaxMemo::CaretPosToStrPos(QPoint pos) const
{
    // Both coordinates are clamped, so a column past the end of a line gives the offset just
    // before its line end rather than one in the next line.
    const int line = std::clamp(pos.y(), 0, lines() - 1);
    return FLineStarts[size_t(line)] + std::clamp(pos.x(), 0, LineLength(line));
}

QString TSyntaxMemo::TextRange(int64_t start, int64_t end) const
{
    auto* self = const_cast<TSyntaxMemo*>(this);
    const long from = long(OffsetToPosition(start));
    const long to = long(OffsetToPosition(end));
    // A reversed range gives an empty text, as an empty one does.
    if (to <= from)
        return {};
    const auto* bytes = reinterpret_cast<const char*>(self->SendScintilla(SCI_GETRANGEPOINTER, from, to - from));
    return QString::fromUtf8(bytes, to - from);
}

// -- caret and selection ---------------------------------------------------------------------

QPoint TSyntaxMemo::CaretPos() const
{
    return StrPosToCaretPos(CaretOffset());
}

int64_t TSyntaxMemo::CaretOffset() const
{
    return PositionToOffset(query(this, QsciScintillaBase::SCI_GETCURRENTPOS));
}

void TSyntaxMemo::SetCaretPos(QPoint pos)
{
    const long p = long(OffsetToPosition(CaretPosToStrPos(pos)));
    // SCI_GOTOPOS also drops the selection and scrolls the caret into view.
    SendScintilla(SCI_GOTOPOS, p);
}

int64_t TSyntaxMemo::SelStart() const
{
    return PositionToOffset(query(this, QsciScintillaBase::SCI_GETSELECTIONSTART));
}

int64_t TSyntaxMemo::SelLength() const
{
    return PositionToOffset(query(this, QsciScintillaBase::SCI_GETSELECTIONEND)) - SelStart();
}

void TSyntaxMemo::SetSelStart(int64_t offset)
{
    // Leaves an empty selection at the offset, so a caller that wants a range sets the start first
    // and the length second.
    SendScintilla(SCI_GOTOPOS, long(OffsetToPosition(offset)));
}

void TSyntaxMemo::SetSelLength(int64_t length)
{
    const int64_t start = SelStart();
    SelectRange(start, start + std::max<int64_t>(length, 0));
}

void TSyntaxMemo::SelectRange(int64_t start, int64_t end)
{
    // The first position becomes the anchor and the second the caret, so the caret ends up at the
    // end of the range.
    SendScintilla(SCI_SETSEL, long(OffsetToPosition(start)), long(OffsetToPosition(end)));
}

void TSyntaxMemo::ReplaceSelText(const QString& value)
{
    // Replacing means a deletion and an insertion; the undo action makes them one step.
    beginUndoAction();
    replaceSelectedText(value);
    endUndoAction();
}

void TSyntaxMemo::SetSelectMode(TSelectMode mode)
{
    FSelectMode = mode;
    // Indexed by the value of TSelectMode, so the entries have to stay in the order of that enum.
    // Its first two values both select as a stream.
    static const int modes[] = {SC_SEL_STREAM, SC_SEL_STREAM, SC_SEL_RECTANGLE, SC_SEL_LINES};
    SendScintilla(SCI_SETSELECTIONMODE, modes[mode]);
}

void TSyntaxMemo::SetOptions(TSyntaxMemoOptions options)
{
    FOptions = options;
    // Rectangular selections may reach past line ends in both cases. The option decides whether
    // the caret may go there by itself, and moveCaretKeepInText brings it back when it may not.
    SendScintilla(SCI_SETVIRTUALSPACEOPTIONS,
                  options.testFlag(soKeepCaretInText) ? SCVS_RECTANGULARSELECTION
                                                      : SCVS_RECTANGULARSELECTION | SCVS_USERACCESSIBLE);
    // The two flags have opposite senses: Scintilla's stops the view at the last line, the option
    // lets it scroll further.
    SendScintilla(SCI_SETENDATLASTLINE, !options.testFlag(soScrollLastLine));
    SendScintilla(SCI_HIDESELECTION, false);
    setAutoIndent(options.testFlag(soAutoIndent));
}

void TSyntaxMemo::focusInEvent(QFocusEvent* e)
{
    SendScintilla(SCI_HIDESELECTION, false);
    QsciScintilla::focusInEvent(e);
}

void TSyntaxMemo::focusOutEvent(QFocusEvent* e)
{
    // A chord begun before the focus was lost is forgotten, so the first key after coming back is
    // not read as its second half.
    FPendingKey = 0;
    if (FOptions.testFlag(soHideSelection))
        SendScintilla(SCI_HIDESELECTION, true);
    QsciScintilla::focusOutEvent(e);
}

void TSyntaxMemo::moveCaretKeepInText()
{
    if (FOptions.testFlag(soKeepCaretInText) && SendScintilla(SCI_GETSELECTIONNCARETVIRTUALSPACE, 0L) > 0)
        SendScintilla(SCI_SETSELECTIONNCARETVIRTUALSPACE, 0L, 0L);
}

QPoint TSyntaxMemo::MouseToCaretPos(QPoint client) const
{
    auto* self = const_cast<TSyntaxMemo*>(this);
    const long p = self->SendScintilla(SCI_POSITIONFROMPOINT, client.x(), client.y());
    return StrPosToCaretPos(PositionToOffset(p));
}

void TSyntaxMemo::SetRightEdge(int column)
{
    setEdgeColumn(column);
    setEdgeMode(column > 0 ? EdgeLine : EdgeNone);
}

void TSyntaxMemo::BeginUpdate()
{
    // Calls nest, and painting stops at the first and resumes with the matching last EndUpdate. An
    // EndUpdate too many is ignored and can't drive the count below 0.
    if (FUpdateCount++ == 0)
        setUpdatesEnabled(false);
}

void TSyntaxMemo::EndUpdate()
{
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        setUpdatesEnabled(true);
}

// -- undo ------------------------------------------------------------------------------------

void TSyntaxMemo::SetMaxUndo(int value)
{
    // A value of 0 means no limit. Scintilla's own history isn't shortened; CanUndo enforces the
    // limit through FUndoDepth. With a limit of 3, five edits leave a depth of 3, and after three
    // undos CanUndo says no although Scintilla could go further back.
    FMaxUndo = std::max(value, 0);
    if (FMaxUndo > 0)
        FUndoDepth = std::min(FUndoDepth, FMaxUndo);
}

bool TSyntaxMemo::CanUndo() const
{
    return isUndoAvailable() && (FMaxUndo == 0 || FUndoDepth > 0);
}

bool TSyntaxMemo::CanRedo() const
{
    return isRedoAvailable();
}

void TSyntaxMemo::Undo()
{
    if (!CanUndo())
        return;
    // Keeps onModified from counting the changes of the undo as new steps, which would also clear
    // the redo depth. The depths are adjusted here instead.
    FUndoing = true;
    undo();
    FUndoing = false;
    FUndoDepth = std::max(FUndoDepth - 1, 0);
    ++FRedoDepth;
}

void TSyntaxMemo::Redo()
{
    if (!CanRedo())
        return;
    FUndoing = true;
    redo();
    FUndoing = false;
    ++FUndoDepth;
    FRedoDepth = std::max(FRedoDepth - 1, 0);
}

void TSyntaxMemo::ClearUndo()
{
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    FUndoDepth = 0;
    FRedoDepth = 0;
}

// -- gutter ----------------------------------------------------------------------------------

int TSyntaxMemo::bandMargin(int band) const
{
    return band;
}

// A band's index is also its Scintilla margin number (see bandMargin), so bands are only added at
// the end. The margin count has to grow before the new margin can be set up.
int TSyntaxMemo::AddGutterBand(const TGutterBand& band)
{
    const int index = int(FBands.size());
    FBands.push_back(band);
    SendScintilla(SCI_SETMARGINS, FBands.size());
    const int m = bandMargin(index);
    switch (band.Kind) {
    case gbLineNumbers:
        setMarginType(m, NumberMargin);
        setMarginMarkerMask(m, 0);
        break;
    case gbBookmarks:
        setMarginType(m, SymbolMargin);
        setMarginMarkerMask(m, kBookmarkMask);
        break;
    case gbLineState:
        setMarginType(m, SymbolMargin);
        setMarginMarkerMask(m, 1 << kChangedMarker);
        FImpl->LineStateBand = true;
        updateChangedMarks();
        break;
    case gbObjects: {
        setMarginType(m, SymbolMargin);
        int mask = 0;
        // Collects bits 19 to 23, so this margin shows the object pictures and no other marker.
        for (int i = 0; i < kObjectMarkers; ++i)
            mask |= 1 << (kObjectMarker + i);
        setMarginMarkerMask(m, mask);
        break;
    }
    case gbFolding:
        setFolding(BoxedTreeFoldStyle, m);
        break;
    }
    // Without this Scintilla sends no SCN_MARGINCLICK for the margin. The width is set after the
    // kind has been set up, so the band's own visibility decides it in the end.
    setMarginSensitivity(m, true);
    SetGutterBandVisible(index, band.Visible);
    if (band.Kind == gbLineNumbers) {
        // Qt::UniqueConnection keeps a second line number band from connecting the same slots
        // twice.
        connect(this, &QsciScintilla::linesChanged, this, &TSyntaxMemo::updateLineNumberWidth, Qt::UniqueConnection);
        connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, &TSyntaxMemo::updateLineNumbers, Qt::UniqueConnection);
        updateLineNumbers();
    }
    return index;
}

void TSyntaxMemo::setMarginsFont(const QFont& font)
{
    QsciScintilla::setMarginsFont(font);
    updateLineNumberWidth();
}

void TSyntaxMemo::updateLineNumberWidth()
{
    // Measured with a row of nines one longer than the line count: 1200 lines give "99999". The
    // spare digit leaves room before the width has to change.
    for (int i = 0; i < GutterBandCount(); ++i)
        if (FBands[size_t(i)].Kind == gbLineNumbers && FBands[size_t(i)].Visible)
            setMarginWidth(bandMargin(i), QString(QString::number(lines()).size() + 1, QLatin1Char('9')));
}

void TSyntaxMemo::SetLineNumberStyle(TLineNumberStyle style)
{
    FLineNumberStyle = style;
    updateLineNumbers();
}

int TSyntaxMemo::GetLineNumber(int line) const
{
    if (FLineNumberStyle == lnEveryFifth && line != 0 && (line + 1) % 5 != 0)
        return -1;
    if (FLineNumberStyle == lnCurrentOnly && line != CaretLine())
        return -1;
    int number = line + 1;
    if (OnGetLineNumber && !OnGetLineNumber(number, lines()))
        return -1;
    return number;
}

QString TSyntaxMemo::LineNumberText(int line) const
{
    if (!customLineNumbers()) {
        const int number = GetLineNumber(line);
        return number < 0 ? QString() : QString::number(number);
    }
    return marginTextOf(line);
}

QString TSyntaxMemo::marginTextOf(int line) const
{
    // The first call passes no buffer and just asks for the length; the second fills a buffer of
    // that size.
    const long length = query(this, SCI_MARGINGETTEXT, line, 0);
    if (length <= 0)
        return {};
    QByteArray bytes(length, '\0');
    const_cast<TSyntaxMemo*>(this)->SendScintilla(SCI_MARGINGETTEXT, line, bytes.data());
    return QString::fromUtf8(bytes);
}

// Numbers other than every line's are margin texts, written for the visible lines.
void TSyntaxMemo::updateLineNumbers()
{
    const bool custom = customLineNumbers();
    for (int i = 0; i < GutterBandCount(); ++i)
        if (FBands[size_t(i)].Kind == gbLineNumbers)
            setMarginType(bandMargin(i), custom ? TextMarginRightJustified : NumberMargin);
    if (!custom)
        return;
    // Visible lines and document lines differ when folds are closed, hence the conversion. Hidden
    // lines are passed over without being counted, and the two extra lines cover rows that are
    // partly on screen.
    const int first = int(SendScintilla(SCI_DOCLINEFROMVISIBLE, SendScintilla(SCI_GETFIRSTVISIBLELINE)));
    const int count = int(SendScintilla(SCI_LINESONSCREEN)) + 2;
    for (int line = first, shown = 0; line < lines() && shown < count; ++line) {
        if (!IsLineVisible(line))
            continue;
        ++shown;
        const int number = GetLineNumber(line);
        const QString text = number < 0 ? QString() : QString::number(number);
        // This runs after each SCN_UPDATEUI once a line number band exists, so texts that are
        // already right are not written again.
        if (marginTextOf(line) != text)
            setMarginText(line, text, STYLE_LINENUMBER);
    }
}

void TSyntaxMemo::SetGutterBandVisible(int index, bool visible)
{
    TGutterBand& band = FBands.at(size_t(index));
    band.Visible = visible;
    // Visible line numbers take their width from the digit count and ignore band.Width. Hiding
    // works by a width of 0 for all kinds, which keeps the margin numbers of the other bands
    // unchanged.
    if (band.Kind == gbLineNumbers && visible)
        updateLineNumberWidth();
    else
        setMarginWidth(bandMargin(index), visible ? band.Width : 0);
}

int TSyntaxMemo::GutterBandAt(int x) const
{
    // Adds up the widths from the left. With widths 20, 0 and 14, x = 25 falls in band 2; the
    // hidden band can't match. A point beyond the last band, in the text, gives -1.
    int left = 0;
    for (int i = 0; i < GutterBandCount(); ++i) {
        const int w = marginWidth(bandMargin(i));
        if (x >= left && x < left + w)
            return i;
        left += w;
    }
    return -1;
}

void TSyntaxMemo::onMarginClick(int position, int modifiers, int margin)
{
    const int line = int(SendScintilla(SCI_LINEFROMPOSITION, position));
    Qt::KeyboardModifiers mods;
    if (modifiers & SCMOD_SHIFT)
        mods |= Qt::ShiftModifier;
    if (modifiers & SCMOD_CTRL)
        mods |= Qt::ControlModifier;
    if (modifiers & SCMOD_ALT)
        mods |= Qt::AltModifier;
    // Scintilla reports single clicks here, so a double click is recognised by hand: same band,
    // same line, within the platform's interval.
    const bool twice = FImpl->LastMarginClick.isValid() &&
                       FImpl->LastMarginClick.elapsed() < QApplication::doubleClickInterval() &&
                       FImpl->LastClickBand == margin && FImpl->LastClickLine == line;
    FImpl->LastMarginClick.start();
    FImpl->LastClickBand = margin;
    FImpl->LastClickLine = line;
    if (twice) {
        // Forgets the time of the click, so a quick third click counts as a single one again.
        FImpl->LastMarginClick.invalidate();
        emit GutterDblClick(margin, line, mods);
    } else {
        emit GutterClick(margin, line, mods);
    }
}

void TSyntaxMemo::updateChangedMarks()
{
    const bool marks = FImpl->LineStateBand && !FImpl->LogOnly;
    if (marks == FImpl->MarksChangedLines)
        return;
    FImpl->MarksChangedLines = marks;
    if (!marks) {
        SendScintilla(SCI_MARKERDELETEALL, kChangedMarker);
        return;
    }
    // FLineChanged is maintained even while no band shows it, so the marks for earlier edits can
    // be added when a band appears or log-only mode ends.
    for (size_t i = 0; i < FLineChanged.size(); ++i)
        if (FLineChanged[i])
            SendScintilla(SCI_MARKERADD, long(i), kChangedMarker);
}

void TSyntaxMemo::SetLogOnly(bool value)
{
    FImpl->LogOnly = value;
    // The history is cleared when collecting stops, because recorded steps would no longer fit a
    // text that changes without being recorded.
    SendScintilla(SCI_SETUNDOCOLLECTION, value ? 0 : 1);
    if (value)
        ClearUndo();
    updateChangedMarks();
}

bool TSyntaxMemo::LineModified(int line) const
{
    return line >= 0 && line < int(FLineChanged.size()) && FLineChanged[size_t(line)];
}

void TSyntaxMemo::ResetLineStates()
{
    std::fill(FLineChanged.begin(), FLineChanged.end(), 0);
    FLineChanged.resize(size_t(lines()), 0);
    SendScintilla(SCI_MARKERDELETEALL, kChangedMarker);
}

// -- bookmarks and marks ---------------------------------------------------------------------

void TSyntaxMemo::SetBookmark(int number, int line)
{
    if (number < 0 || number > 9)
        return;
    // Removing first keeps a number on one line at a time. What is stored is Scintilla's marker
    // handle rather than the line, so the bookmark moves along when lines are added or removed
    // above it.
    RemoveBookmark(number);
    FBookmarks[number] = int(SendScintilla(SCI_MARKERADD, std::clamp(line, 0, lines() - 1), number));
}

void TSyntaxMemo::RemoveBookmark(int number)
{
    if (number < 0 || number > 9 || FBookmarks[number] < 0)
        return;
    SendScintilla(SCI_MARKERDELETEHANDLE, FBookmarks[number]);
    FBookmarks[number] = -1;
}

void TSyntaxMemo::ToggleBookmark(int number)
{
    const int line = CaretLine();
    // A bookmark of this number on another line is moved to the caret's line rather than removed.
    if (BookmarkLine(number) == line)
        RemoveBookmark(number);
    else
        SetBookmark(number, line);
}

bool TSyntaxMemo::HasBookmark(int number) const
{
    return BookmarkLine(number) >= 0;
}

int TSyntaxMemo::BookmarkLine(int number) const
{
    if (number < 0 || number > 9 || FBookmarks[number] < 0)
        return -1;
    return int(query(this, QsciScintillaBase::SCI_MARKERLINEFROMHANDLE, FBookmarks[number]));
}

void TSyntaxMemo::GotoBookmark(int number)
{
    const int line = BookmarkLine(number);
    if (line >= 0) {
        SetCaretPos(QPoint(0, line));
        ensureLineVisible(line);
    }
}

int TSyntaxMemo::NextBookmark(bool forward) const
{
    const int caret = CaretLine();
    int best = -1;
    int bestLine = forward ? INT_MAX : -1;
    for (int n = 0; n < 10; ++n) {
        const int line = BookmarkLine(n);
        if (line < 0)
            continue;
        if (forward ? (line > caret && line < bestLine) : (line < caret && line > bestLine)) {
            best = n;
            bestLine = line;
        }
    }
    return best;
}

void TSyntaxMemo::DropMarker()
{
    // The marker has no visible sign (SC_MARK_EMPTY); it serves to follow its line through later
    // edits. The column is not kept, so returning goes to the start of the line.
    FMarkerStack.push_back(int(SendScintilla(SCI_MARKERADD, CaretLine(), kStackMarker)));
}

void TSyntaxMemo::CollectMarker()
{
    if (FMarkerStack.empty())
        return;
    const int handle = FMarkerStack.back();
    FMarkerStack.pop_back();
    // The line has to be asked for before the marker is deleted, since the handle means nothing
    // afterwards.
    const int line = int(query(this, QsciScintillaBase::SCI_MARKERLINEFROMHANDLE, handle));
    SendScintilla(SCI_MARKERDELETEHANDLE, handle);
    if (line >= 0)
        SetCaretPos(QPoint(0, line));
}

void TSyntaxMemo::SwapMarker()
{
    if (FMarkerStack.empty())
        return;
    const int line = int(query(this, QsciScintillaBase::SCI_MARKERLINEFROMHANDLE, FMarkerStack.back()));
    SendScintilla(SCI_MARKERDELETEHANDLE, FMarkerStack.back());
    // The new marker is set while the caret is still on its old line, and then the caret moves.
    // Calling this repeatedly goes back and forth between two lines.
    FMarkerStack.back() = int(SendScintilla(SCI_MARKERADD, CaretLine(), kStackMarker));
    if (line >= 0)
        SetCaretPos(QPoint(0, line));
}

void TSyntaxMemo::SetLineMark(TLineMark mark, int line)
{
    // Clears this mark from the whole text first, so it ends up on one line at most; a line
    // outside the text just clears it. AddLineMark leaves the other lines' marks in place and
    // suits marks that may stand on several.
    SendScintilla(SCI_MARKERDELETEALL, kMarkBackground + MarkSlot(mark));
    SendScintilla(SCI_MARKERDELETEALL, kMarkPicture + MarkSlot(mark));
    FImpl->LineMarkLines[mark] = -1;
    if (line < 0 || line >= lines())
        return;
    AddLineMark(mark, line);
}

void TSyntaxMemo::AddLineMark(TLineMark mark, int line)
{
    // A second copy on the same line is refused because SCI_MARKERDELETE takes one copy at a time,
    // and RemoveLineMark would then leave one behind.
    if (line < 0 || line >= lines() || HasLineMark(mark, line))
        return;
    SendScintilla(SCI_MARKERADD, line, kMarkBackground + MarkSlot(mark));
    SendScintilla(SCI_MARKERADD, line, kMarkPicture + MarkSlot(mark));
    FImpl->LineMarkLines[mark] = line;
}

void TSyntaxMemo::RemoveLineMark(TLineMark mark, int line)
{
    SendScintilla(SCI_MARKERDELETE, line, kMarkBackground + MarkSlot(mark));
    SendScintilla(SCI_MARKERDELETE, line, kMarkPicture + MarkSlot(mark));
}

bool TSyntaxMemo::HasLineMark(TLineMark mark, int line) const
{
    // Testing the picture is enough, because picture and background are added and removed
    // together.
    const unsigned bit = 1u << (kMarkPicture + MarkSlot(mark));
    return line >= 0 && (unsigned(query(this, QsciScintillaBase::SCI_MARKERGET, line)) & bit);
}

int TSyntaxMemo::LineMarkLine(TLineMark mark) const
{
    auto* self = const_cast<TSyntaxMemo*>(this);
    // Searches from the top, so with several marks of this kind it gives the first line, and -1
    // when there is none.
    return int(self->SendScintilla(SCI_MARKERNEXT, 0L, 1L << (kMarkPicture + MarkSlot(mark))));
}

void TSyntaxMemo::SetLineMarkImage(TLineMark mark, const QPixmap& picture)
{
    markerDefine(picture, kMarkPicture + MarkSlot(mark));
}

void TSyntaxMemo::SetLineMarkBackground(TLineMark mark, const QColor& color)
{
    // Indexed by the value of TLineMark, not by MarkSlot.
    static const QColor builtIn[] = {QColor(0xff, 0xd0, 0xd0), QColor(0xc8, 0xd8, 0xff), QColor(0xf0, 0xb0, 0xb0),
                                     QColor(0xe0, 0xe0, 0xe0)};
    FMarkBackgrounds[mark] = color.isValid() ? color : builtIn[mark];
    // The line's text keeps its own colours: a caller's colour (often a dark one) is shown
    // mixed with the paper, as the built-in light ones are.
    QColor shown = FMarkBackgrounds[mark];
    if (color.isValid()) {
        const QColor paper = this->paper();
        // 45 parts of the colour to 55 of the paper: black on white paper gives 255 * 55 / 100 =
        // 140 for each channel, a mid grey. The paper is read at the time of the call, while
        // FMarkBackgrounds keeps the caller's unmixed colour.
        const auto mix = [](int a, int b) { return (a * 45 + b * 55) / 100; };
        shown = QColor(mix(color.red(), paper.red()), mix(color.green(), paper.green()), mix(color.blue(), paper.blue()));
    }
    SendScintilla(SCI_MARKERSETBACK, kMarkBackground + MarkSlot(mark), bgr(shown));
}

void TSyntaxMemo::SetBookmarkImage(int number, const QPixmap& picture)
{
    if (number >= 0 && number <= 9)
        markerDefine(picture, number);
}

void TSyntaxMemo::SetGutterObjects(const std::vector<TGutterObject>& objects)
{
    FGutterObjects = objects;
    for (int i = 0; i < kObjectMarkers; ++i)
        SendScintilla(SCI_MARKERDELETEALL, kObjectMarker + i);
    FImpl->ObjectImages.clear();
    for (const TGutterObject& o : objects) {
        // Objects with the same image index share a marker, so the limit of five applies to
        // different pictures and not to objects. An object beyond it gets no picture but stays in
        // FGutterObjects, so its hint still appears.
        auto it = std::find(FImpl->ObjectImages.begin(), FImpl->ObjectImages.end(), o.ImageIndex);
        int slot = int(it - FImpl->ObjectImages.begin());
        if (it == FImpl->ObjectImages.end()) {
            if (int(FImpl->ObjectImages.size()) == kObjectMarkers)
                continue; // no marker left for another picture
            FImpl->ObjectImages.push_back(o.ImageIndex);
            const QPixmap pix = OnGetGutterImage ? OnGetGutterImage(o.ImageIndex) : QPixmap();
            // Without a picture from the handler the object is shown as a circle.
            if (pix.isNull())
                SendScintilla(SCI_MARKERDEFINE, kObjectMarker + slot, SC_MARK_CIRCLE);
            else
                markerDefine(pix, kObjectMarker + slot);
        }
        SendScintilla(SCI_MARKERADD, o.Line, kObjectMarker + slot);
    }
}

QString TSyntaxMemo::GutterHintAt(QPoint client) const
{
    const int band = GutterBandAt(client.x());
    if (band < 0)
        return {};
    auto* self = const_cast<TSyntaxMemo*>(this);
    // Turns the height into a row on screen and the row into a document line, which takes closed
    // folds into account. The minimum of 1 guards the division. If several objects fit, the first
    // one with a hint wins.
    const int visible = int(self->SendScintilla(SCI_GETFIRSTVISIBLELINE)) + client.y() / std::max(textHeight(0), 1);
    const int line = int(self->SendScintilla(SCI_DOCLINEFROMVISIBLE, visible));
    for (const TGutterObject& o : FGutterObjects)
        if (o.Line == line && o.Band == band && !o.Hint.isEmpty())
            return o.Hint;
    return {};
}

bool TSyntaxMemo::ClaimsKey(const QKeyEvent* e) const
{
    // While a chord is pending all keys are claimed, because the second one may be a shortcut of
    // the window too. Below, -1 counts as well as a command id, so the first key of a chord is
    // claimed in the same way.
    if (FPendingKey != 0)
        return true;
    if (FIncSearch && (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Backspace))
        return true;
    const TShortCut shortCut = KeyCombinationToShortCut(e->keyCombination());
    return shortCut && KeyToCommand(shortCut) != 0;
}

bool TSyntaxMemo::event(QEvent* e)
{
    if (e->type() == QEvent::Resize) {
        // A text that fits the new height shows from its first line, and a caret that fits
        // the new width without scrolling shows the lines from their first column (a caret
        // placed while the memo was small scrolled it); looked at once the viewport has its
        // new size.
        QTimer::singleShot(0, this, [this] {
            const long first = long(SendScintilla(SCI_GETFIRSTVISIBLELINE));
            const long shown = long(SendScintilla(SCI_LINESONSCREEN));
            // Asking for the line after the last one gives the number of rows the whole text takes
            // on screen, with wrapped and hidden lines considered.
            const long needed = long(SendScintilla(SCI_VISIBLEFROMDOCLINE, long(lines())));
            if (first > 0 && needed <= shown)
                SendScintilla(SCI_SETFIRSTVISIBLELINE, 0L);
            const long xOffset = long(SendScintilla(SCI_GETXOFFSET));
            if (xOffset > 0) {
                long margins = 0;
                for (int m = 0; m < int(SendScintilla(SCI_GETMARGINS)); ++m)
                    margins += long(SendScintilla(SCI_GETMARGINWIDTHN, m));
                const long caret = long(SendScintilla(SCI_POINTXFROMPOSITION, 0UL, SendScintilla(SCI_GETCURRENTPOS)));
                // The caret's distance from the start of its line's text: at x = 150 with margins
                // of 50 and an offset of 200 it is 300. The view goes back to the first column if
                // that and the width of two letters "m" fit beside the margins.
                const long inText = caret - margins + xOffset;
                const long width = viewport()->width() - margins;
                if (inText + 2 * long(SendScintilla(SCI_TEXTWIDTH, STYLE_DEFAULT, "m")) < width)
                    SendScintilla(SCI_SETXOFFSET, 0L);
            }
        });
    }
    // Accepting this event makes Qt deliver the key as an ordinary key press rather than trigger a
    // shortcut of the window; keyPressEvent then does the work.
    if (e->type() == QEvent::ShortcutOverride && ClaimsKey(static_cast<QKeyEvent*>(e))) {
        e->accept();
        return true;
    }
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const QString hint = GutterHintAt(viewport()->mapFrom(this, help->pos()));
        if (!hint.isEmpty()) {
            QToolTip::showText(help->globalPos(), hint, this);
            return true;
        }
    }
    return QsciScintilla::event(e);
}

// -- styles ----------------------------------------------------------------------------------

void TSyntaxMemo::applyStyle(int s, const TMemoStyle& style)
{
    // Takes a Scintilla style number, so callers map their index with scintillaStyle first. What
    // the style leaves open is filled from the memo's font and palette as they are now; a later
    // change of either does not reach styles already applied.
    const QFont f = font();
    const QString family = style.FontName.isEmpty() ? f.family() : style.FontName;
    const int size = style.FontSize > 0 ? style.FontSize : std::max(f.pointSize(), 1);
    SendScintilla(SCI_STYLESETFONT, s, family.toUtf8().constData());
    SendScintilla(SCI_STYLESETSIZE, s, size);
    SendScintilla(SCI_STYLESETBOLD, s, style.Bold);
    SendScintilla(SCI_STYLESETITALIC, s, style.Italic);
    SendScintilla(SCI_STYLESETUNDERLINE, s, style.Underline);
    SendScintilla(SCI_STYLESETFORE, s, bgr(style.Color.isValid() ? style.Color : palette().color(QPalette::Text)));
    SendScintilla(SCI_STYLESETBACK, s,
                  bgr(style.BgColor.isValid() ? style.BgColor : palette().color(QPalette::Base)));
    SendScintilla(SCI_STYLESETVISIBLE, s, !style.Hidden);
    SendScintilla(SCI_STYLESETCHANGEABLE, s, !style.ReadOnly);
}

int TSyntaxMemo::AddStyle(const TMemoStyle& style)
{
    // Index 247 maps to style 255, the highest that fits in a style byte.
    if (FStyles.size() >= 248)
        return -1;
    FStyles.push_back(style);
    applyStyle(scintillaStyle(int(FStyles.size()) - 1), style);
    return int(FStyles.size()) - 1;
}

void TSyntaxMemo::SetStyle(int index, const TMemoStyle& style)
{
    FStyles.at(size_t(index)) = style;
    applyStyle(scintillaStyle(index), style);
}

int TSyntaxMemo::IndexOfStyle(const QString& name) const
{
    for (size_t i = 0; i < FStyles.size(); ++i)
        if (FStyles[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void TSyntaxMemo::applyRangeStyle(int r, const TMemoStyle& style)
{
    // Range style 3 uses indicators 14 and 15. A background colour takes precedence for the first
    // one: the text colour then serves the underline alone.
    const int colour = kFirstIndicator + 2 * r;
    const int line = colour + 1;
    if (style.BgColor.isValid()) {
        SendScintilla(SCI_INDICSETSTYLE, colour, INDIC_STRAIGHTBOX);
        SendScintilla(SCI_INDICSETFORE, colour, bgr(style.BgColor));
        SendScintilla(SCI_INDICSETALPHA, colour, 120);
        // Draws the box beneath the text so that the letters are not tinted.
        SendScintilla(SCI_INDICSETUNDER, colour, true);
    } else {
        SendScintilla(SCI_INDICSETSTYLE, colour, style.Color.isValid() ? INDIC_TEXTFORE : INDIC_HIDDEN);
        SendScintilla(SCI_INDICSETFORE, colour, bgr(style.Color));
    }
    SendScintilla(SCI_INDICSETSTYLE, line, style.Underline ? INDIC_PLAIN : INDIC_HIDDEN);
    SendScintilla(SCI_INDICSETFORE, line, bgr(style.Color.isValid() ? style.Color : QColor(Qt::black)));
}

int TSyntaxMemo::AddRangeStyle(const TMemoStyle& style)
{
    if (int(FRangeStyles.size()) >= kMaxRangeStyles)
        return -1;
    FRangeStyles.push_back(style);
    applyRangeStyle(int(FRangeStyles.size()) - 1, style);
    return int(FRangeStyles.size()) - 1;
}

void TSyntaxMemo::ApplyStyleRuns(int firstLine, int lastLine, const std::vector<TStyleRun>& runs)
{
    // Restyles whole lines, from the start of the first to the end of the last, so text that no
    // run covers goes back to style 0.
    firstLine = std::clamp(firstLine, 0, lines() - 1);
    lastLine = std::clamp(lastLine, firstLine, lines() - 1);
    const long start = SendScintilla(SCI_POSITIONFROMLINE, firstLine);
    const long end = lastLine + 1 < lines() ? SendScintilla(SCI_POSITIONFROMLINE, lastLine + 1)
                                            : SendScintilla(SCI_GETLENGTH);
    std::vector<TStyleRun> positions;
    positions.reserve(runs.size());
    for (const TStyleRun& run : runs) {
        if (run.Length <= 0)
            continue;
        // Both ends are converted separately, because a length in UTF-16 units says nothing about
        // the number of bytes.
        const int64_t from = OffsetToPosition(run.Offset);
        positions.push_back({from, OffsetToPosition(run.Offset + run.Length) - from, run.Style});
    }
    ApplyStylePositions(start, end, positions);
}

int TSyntaxMemo::StyleAt(int64_t offset) const
{
    const int s = int(query(this, QsciScintillaBase::SCI_GETSTYLEAT, long(OffsetToPosition(offset))));
    return s < 32 ? s : s - 8;
}

void TSyntaxMemo::ApplyStyledRanges(const std::vector<TStyledRange>& add, const std::vector<TStyledRange>& remove)
{
    auto each = [this](const std::vector<TStyledRange>& ranges, int message) {
        for (const TStyledRange& r : ranges) {
            if (r.Style < 0 || r.Style >= RangeStyleCount() || r.Length <= 0)
                continue;
            const long from = long(OffsetToPosition(r.Offset));
            const long to = long(OffsetToPosition(r.Offset + r.Length));
            for (const int ind : {kFirstIndicator + 2 * r.Style, kFirstIndicator + 2 * r.Style + 1}) {
                // The current indicator and its value are settings that the fill message uses, so
                // they have to be set before it. Both indicators of the pair are treated alike,
                // even when the style hides one of them.
                SendScintilla(SCI_SETINDICATORCURRENT, ind);
                if (message == SCI_INDICATORFILLRANGE)
                    SendScintilla(SCI_SETINDICATORVALUE, 1L);
                SendScintilla(message, from, to - from);
            }
        }
    };
    // Removing comes first, so a range found in both lists ends up set.
    each(remove, SCI_INDICATORCLEARRANGE);
    each(add, SCI_INDICATORFILLRANGE);
}

void TSyntaxMemo::ApplyStylePositions(int64_t startPos, int64_t endPos, const std::vector<TStyleRun>& runs)
{
    const long length = SendScintilla(SCI_GETLENGTH);
    const long start = long(std::clamp<int64_t>(startPos, 0, length));
    const long end = long(std::clamp<int64_t>(endPos, start, length));
    // SCI_SETSTYLING styles from the current place and moves on, so gaps between runs and the rest
    // after the last one have to be styled explicitly, with 0.
    SendScintilla(SCI_STARTSTYLING, start, 0L);
    long at = start;
    for (const TStyleRun& run : runs) {
        if (run.Style < 0 || run.Style >= StyleCount() || run.Length <= 0)
            continue;
        // Expects runs in ascending order. A run that overlaps the one before loses its beginning:
        // after a run from 2 to 7, one from 5 to 11 styles 7 to 11. One that lies wholly before
        // the place reached is dropped.
        const long from = std::clamp(long(run.Offset), at, end);
        const long to = std::clamp(long(run.Offset + run.Length), from, end);
        if (from > at)
            SendScintilla(SCI_SETSTYLING, from - at, 0L);
        if (to > from)
            SendScintilla(SCI_SETSTYLING, to - from, long(scintillaStyle(run.Style)));
        at = to;
    }
    if (end > at)
        SendScintilla(SCI_SETSTYLING, end - at, 0L);
}

void TSyntaxMemo::SetRangeStylePositions(int style, int64_t startPos, int64_t endPos,
                                         const std::vector<TStyledRange>& ranges)
{
    if (style < 0 || style >= RangeStyleCount())
        return;
    const long length = SendScintilla(SCI_GETLENGTH);
    const long start = long(std::clamp<int64_t>(startPos, 0, length));
    const long end = long(std::clamp<int64_t>(endPos, start, length));
    // Replaces this one style inside the given stretch and leaves other styles and the text
    // outside it alone. The Style field of the ranges is not looked at.
    for (const int ind : {kFirstIndicator + 2 * style, kFirstIndicator + 2 * style + 1}) {
        SendScintilla(SCI_SETINDICATORCURRENT, ind);
        SendScintilla(SCI_INDICATORCLEARRANGE, start, end - start);
        SendScintilla(SCI_SETINDICATORVALUE, 1L);
        for (const TStyledRange& r : ranges) {
            const long from = std::clamp(long(r.Offset), start, end);
            const long to = std::clamp(long(r.Offset + r.Length), from, end);
            if (to > from)
                SendScintilla(SCI_INDICATORFILLRANGE, from, to - from);
        }
    }
}

void TSyntaxMemo::PostStyleRuns(uint64_t changeCount, int firstLine, int lastLine, std::vector<TStyleRun> runs)
{
    // Queued to the memo's own thread, so the results may be worked out on another one; Qt drops
    // the call if the memo is gone by then. Offsets fit just the text they were computed for, so
    // results with an old change count are discarded when they arrive.
    QMetaObject::invokeMethod(
        this,
        [this, changeCount, firstLine, lastLine, runs = std::move(runs)] {
            if (changeCount == ChangeCount())
                ApplyStyleRuns(firstLine, lastLine, runs);
        },
        Qt::QueuedConnection);
}

void TSyntaxMemo::PostStyledRanges(uint64_t changeCount, std::vector<TStyledRange> add,
                                   std::vector<TStyledRange> remove)
{
    QMetaObject::invokeMethod(
        this,
        [this, changeCount, add = std::move(add), remove = std::move(remove)] {
            if (changeCount == ChangeCount())
                ApplyStyledRanges(add, remove);
        },
        Qt::QueuedConnection);
}

void TSyntaxMemo::ClearUserRanges()
{
    const long length = SendScintilla(SCI_GETLENGTH);
    // Two indicators for each range style. The ranges go, the style definitions stay.
    for (int i = 0; i < 2 * RangeStyleCount(); ++i) {
        SendScintilla(SCI_SETINDICATORCURRENT, kFirstIndicator + i);
        SendScintilla(SCI_INDICATORCLEARRANGE, 0L, length);
    }
}

bool TSyntaxMemo::HasRangeStyle(int64_t offset, int style) const
{
    if (style < 0 || style >= RangeStyleCount())
        return false;
    auto* self = const_cast<TSyntaxMemo*>(this);
    // The first indicator of the pair is enough, since both are filled and cleared over the same
    // ranges.
    return self->SendScintilla(SCI_INDICATORVALUEAT, kFirstIndicator + 2 * style, long(OffsetToPosition(offset))) !=
           0;
}

// -- macros, incremental search, folding -----------------------------------------------------

void TSyntaxMemo::StartMacroRecording()
{
    if (FRecording)
        return;
    FRecording = true;
    FImpl->Macro->startRecording();
}

void TSyntaxMemo::StopMacroRecording()
{
    if (!FRecording)
        return;
    FRecording = false;
    FImpl->Macro->endRecording();
}

bool TSyntaxMemo::HasMacro() const
{
    return !FImpl->Macro->save().isEmpty();
}

void TSyntaxMemo::PlayMacro()
{
    // Recording ends first, so the macro does not take in its own playback. The undo action makes
    // the whole playback one step.
    if (FRecording)
        StopMacroRecording();
    beginUndoAction();
    FImpl->Macro->play();
    endUndoAction();
}

void TSyntaxMemo::StartIncrementalSearch()
{
    FIncSearch = true;
    FIncSearchText.clear();
    FIncSearchFound = true;
    // Each longer text is searched again from this fixed place, not from the last match, and
    // deleting the whole search text brings the caret back to it.
    FIncSearchStart = CaretOffset();
    FIncSearchBackward = false;
    FIncSearchCaseSensitive = false;
    if (OnIncrementalSearchStart)
        OnIncrementalSearchStart(this, FIncSearchBackward, FIncSearchCaseSensitive);
    emit IncrementalSearchChanged();
}

void TSyntaxMemo::StopIncrementalSearch()
{
    if (!FIncSearch)
        return;
    FIncSearch = false;
    emit IncrementalSearchChanged();
}

void TSyntaxMemo::extendIncrementalSearch(const QString& value)
{
    FIncSearchText = value;
    if (value.isEmpty()) {
        FIncSearchFound = true;
        SetSelStart(FIncSearchStart);
    } else {
        // A backward search from offset 0 is settled without a search: the start position would be
        // 0 - 1 = -1, which lastIndexOf takes to mean the end of the text. Starting at 10, the
        // search begins at 9.
        const Qt::CaseSensitivity cs = FIncSearchCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
        // Backward: the nearest match that starts before the search's start.
        const qsizetype at = !FIncSearchBackward ? Text().indexOf(value, qsizetype(FIncSearchStart), cs)
                             : FIncSearchStart > 0 ? Text().lastIndexOf(value, qsizetype(FIncSearchStart) - 1, cs)
                                                   : -1;
        // Without a match the selection stays where the shorter text was found, and
        // FIncSearchFound tells listeners of the signal about it.
        FIncSearchFound = at >= 0;
        if (FIncSearchFound)
            SelectRange(at, at + value.size());
    }
    emit IncrementalSearchChanged();
}

void TSyntaxMemo::SetFoldRanges(const std::vector<std::pair<int, int>>& ranges)
{
    const int n = lines();
    // Holds the change of level at each line, summed up below, so the cost is one step for each
    // range and each line however deep the nesting. The ranges {0, 4} and {1, 2} give the levels
    // 0, 1, 2, 1, 1. The extra entry takes the decrease for a range that ends on the last line.
    std::vector<int> depth(size_t(n) + 1, 0);
    std::vector<uint8_t> header(size_t(n), 0);
    for (const auto& [a, b] : ranges) {
        if (a < 0 || b <= a || b >= n)
            continue;
        header[size_t(a)] = 1;
        depth[size_t(a) + 1] += 1;
        depth[size_t(b) + 1] -= 1;
    }
    int level = 0;
    for (int line = 0; line < n; ++line) {
        level += depth[size_t(line)];
        SendScintilla(SCI_SETFOLDLEVEL, line,
                      long(SC_FOLDLEVELBASE + level) | (header[size_t(line)] ? SC_FOLDLEVELHEADERFLAG : 0));
    }
}

void TSyntaxMemo::SetFoldRanges(int firstLine, int lastLine, const std::vector<std::pair<int, int>>& ranges)
{
    firstLine = std::max(firstLine, 0);
    lastLine = std::min(lastLine, lines() - 1);
    if (lastLine < firstLine)
        return;
    const size_t n = size_t(lastLine - firstLine + 1);
    std::vector<int> depth(n + 1, 0);
    std::vector<uint8_t> header(n, 0);
    for (const auto& [a, b] : ranges) {
        if (b <= a)
            continue;
        if (a >= firstLine && a <= lastLine)
            header[size_t(a - firstLine)] = 1;
        const int lo = std::max(a + 1, firstLine), hi = std::min(b, lastLine);
        if (lo <= hi) {
            depth[size_t(lo - firstLine)] += 1;
            depth[size_t(hi - firstLine) + 1] -= 1;
        }
    }
    int level = 0;
    for (size_t i = 0; i < n; ++i) {
        level += depth[i];
        const long value = long(SC_FOLDLEVELBASE + level) | (header[i] ? SC_FOLDLEVELHEADERFLAG : 0);
        const int line = firstLine + int(i);
        // Writing a fold level makes Scintilla send notices and redraw, so lines that already have
        // the right value and header flag are left alone.
        if (SendScintilla(SCI_GETFOLDLEVEL, line) != value)
            SendScintilla(SCI_SETFOLDLEVEL, line, value);
    }
}

bool TSyntaxMemo::IsLineVisible(int line) const
{
    return query(this, QsciScintillaBase::SCI_GETLINEVISIBLE, line) != 0;
}

void TSyntaxMemo::Collapse(int line)
{
    // Meant for a header line; ExecCommand looks up the header of the caret's fold before calling
    // this.
    SendScintilla(SCI_FOLDLINE, line, long(SC_FOLDACTION_CONTRACT));
}

void TSyntaxMemo::Expand(int line)
{
    SendScintilla(SCI_FOLDLINE, line, long(SC_FOLDACTION_EXPAND));
}

void TSyntaxMemo::FullCollapse()
{
    SendScintilla(SCI_FOLDALL, long(SC_FOLDACTION_CONTRACT));
}

void TSyntaxMemo::FullExpand()
{
    SendScintilla(SCI_FOLDALL, long(SC_FOLDACTION_EXPAND));
}

// -- printing --------------------------------------------------------------------------------

int TSyntaxMemo::Print(QPrinter& printer, bool selectionOnly)
{
    // The caller's printer can't add a header and footer, so its settings are copied to a
    // MemoPrinter, which does the printing. A setting not copied here has no effect on the output.
    MemoPrinter memoPrinter(PrintHeader, PrintFooter);
    memoPrinter.setOutputFormat(printer.outputFormat());
    memoPrinter.setOutputFileName(printer.outputFileName());
    memoPrinter.setPageLayout(printer.pageLayout());
    memoPrinter.setWrapMode(wrapMode());
    memoPrinter.setCopyCount(printer.copyCount());
    // A first page of 0 means that no page range was chosen, and all pages are printed.
    if (printer.fromPage() > 0)
        memoPrinter.setFromTo(printer.fromPage(), printer.toPage());
    // The pair -1, -1 stands for the whole text, which is also printed when a selection was asked
    // for but there is none. A selection is printed in whole lines, since its columns are not
    // passed on.
    int from = -1;
    int to = -1;
    if (selectionOnly && hasSelectedText()) {
        int c1 = 0, c2 = 0;
        getSelection(&from, &c1, &to, &c2);
    }
    // Returns the number of pages drawn, and 0 if printing failed.
    if (!memoPrinter.printRange(this, from, to))
        return 0;
    return memoPrinter.Pages;
}

} // namespace harlock
