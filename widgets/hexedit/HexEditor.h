#pragma once
// The hex editor: 16 bytes per line, the offset in hex with ":", the bytes in hex and the
// characters (8-bit, non-printable as "."); overwrite or insert mode, a selection, undo,
// read-only view, modified flag and change events.

#include <QAbstractScrollArea>
#include <QByteArray>

#include <functional>
#include <vector>

class QIODevice;

namespace harlock {

class THexEditor : public QAbstractScrollArea {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "THexEditor")
    Q_PROPERTY(bool ReadOnlyView READ ReadOnlyView WRITE SetReadOnlyView)
    Q_PROPERTY(bool InsertMode READ InsertMode WRITE SetInsertMode)
    Q_PROPERTY(bool Modified READ Modified WRITE SetModified)

public:
    static constexpr int BytesPerLine = 16;

    explicit THexEditor(QWidget* parent = nullptr, const QString& name = {});

    QByteArray Data() const { return FData; }
    void SetData(const QByteArray& data);
    int DataSize() const { return int(FData.size()); }
    void LoadFromStream(QIODevice& stream);
    void SaveToStream(QIODevice& stream) const;
    bool LoadFromFile(const QString& fileName);
    bool SaveToFile(const QString& fileName) const;

    bool ReadOnlyView() const { return FReadOnly; }
    void SetReadOnlyView(bool value) { FReadOnly = value; }
    bool InsertMode() const { return FInsert; }
    void SetInsertMode(bool value);
    bool Modified() const { return FModified; }
    void SetModified(bool value) { FModified = value; }

    // The cursor as a byte position; in the hex column the low or high nibble is next.
    int GetCursorPos() const { return FCursor; }
    void SetCursorPos(int position);
    bool InCharField() const { return FInChars; }
    void SetInCharField(bool value);
    int SelStart() const { return std::min(FAnchor, FCursor); }
    int SelEnd() const { return std::max(FAnchor, FCursor); } // exclusive
    int SelCount() const { return SelEnd() - SelStart(); }
    void SetSelection(int start, int end);
    void SelectAll() { SetSelection(0, DataSize()); }
    QByteArray SelectedBytes() const { return FData.mid(SelStart(), SelCount()); }
    void DeleteSelection();
    // Replaces the selection (or inserts at the cursor) with bytes.
    void ReplaceSelection(const QByteArray& bytes);
    bool CanUndo() const { return !FUndo.empty(); }
    void Undo();

    // The text of one line as drawn: "00000010:  41 42 ...  AB..".
    QString LineText(int line) const;
    // The current grid cell: column (0-15) and row of the cursor.
    QPoint CurrentCell() const { return QPoint(FCursor % BytesPerLine, FCursor / BytesPerLine); }

    std::function<void(THexEditor*)> OnChange;
    std::function<void(THexEditor*)> OnStateChanged;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int PositionAt(const QPoint& point, bool* inChars) const;
    void TypeNibble(int value);
    void TypeChar(char c);
    void Changed();
    void StateChanged();
    void PushUndo();
    void UpdateScroll();
    void EnsureVisible();
    int CharWidth() const;
    int LineHeight() const;

    QByteArray FData;
    std::vector<std::pair<QByteArray, int>> FUndo; // data and cursor
    int FCursor = 0, FAnchor = 0;
    bool FLowNibble = false;
    bool FInChars = false;
    bool FReadOnly = false;
    bool FInsert = false;
    bool FModified = false;
};

} // namespace harlock
