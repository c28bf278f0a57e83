#pragma once

// The table and procedure boxes of the work area: a caption with the caption check
// square, the name and alias and the collapse and close buttons over a scrolling list of
// field rows (and, for a procedure, its input parameter rows), each with a check mark.
// A row's Defined flag is its check mark.

#include "querybuilder/QBFloatPanel.h"

#include <QMetaObject>
#include <QPixmap>

namespace harlock {

// The name shown for a field type in row hints ("Integer", "String", ...); empty for
// types without one.
QString FieldTypeName(uint8_t dataType);

class TQBTable : public TQBFloatBox {
public:
    static constexpr int ButtonAreaWidth = 40;
    static constexpr int BorderWidth = 2;
    static constexpr int Margin = 2;
    static constexpr int ScrollBarWidth = 16;
    static constexpr int MaxVisibleRows = 6;

    // Raises "Invalid parent for table object!" without a work area.
    TQBTable(TQBWorkArea* owner, const QString& name, const TQBFieldList& fields);
    ~TQBTable() override;

    // Rebuilds the rows from the fields and resets the height to the visible rows. A link
    // keeps its end at the row of the same name and goes with a row that is gone.
    virtual void LoadFields(const TQBFieldList& fields);
    // As LoadFields, the model's columns of the box's table cleared first.
    void ReloadFields(const TQBFieldList& fields);

    // The alias when not blank, else the table name.
    QString GetQualifier() const { return Alias(); }
    // "alias (TABLE)" when the alias differs from the name, else the name.
    QString GetCaptionText() const;

    int RowHeight() const { return FRowHeight; }
    // The rows the list has room for.
    int VisibleRows() const;
    int CaptionHeight() const override { return FCaptionHeight; }
    QSize MinimumSize() const;
    QSize PreferredSize() const override;
    // Clamps to the minimum size, fits the visible rows and keeps the list filled.
    void SetBounds(int left, int top, int width, int height) override;
    void SetExpanded(bool value) override;
    // Clamped to 0 ... rows - visible rows.
    void SetTopRow(int row) override;
    void ScrollTo(int row) { SetTopRow(row); }

    // Geometry in area coordinates.
    QRect CaptionRect() const override;
    QRect ListRect() const;
    QRect ButtonAreaRect() const;
    // Button 1 (collapse or expand) or 2 (close).
    QRect ButtonRect(int button) const;
    QRect CheckSquareRect() const;
    QRect RowRect(const TQBListItem* row) const override;
    // Where a link attaches: the row, or the caption band or bottom border for a row
    // scrolled out of view, the caption for a collapsed box.
    QRect ItemBoundsRect(const TQBListItem* row) const;
    TQBListItem* RowAt(const QPoint& point) const override;
    // The check square of a row: row-height wide at its left.
    QRect RowCheckRect(const TQBListItem* row) const;

    // Check marks. SetChecked tells the work area about output rows.
    void SetChecked(TQBListItem* row, bool value);
    void SetCheckedQuiet(TQBListItem* row, bool value);
    // Unchecked: no output row checked, PartiallyChecked: some, Checked: all.
    Qt::CheckState CaptionCheckState() const { return FCheckState; }
    // Sets the state and every output row to state == Qt::Checked, with notification.
    void SetAllChecked(Qt::CheckState state);
    int PressedButton() const { return FPressedButton; }
    int HotButton() const { return FHotButton; }
    // The list background.
    virtual QColor GetClientColor() const;

    void SetSelected(bool value) override;
    QString GetHint() override;
    void Paint(QPainter& painter) override;
    int HitTest(const QPoint& point) override;
    void FillPopupMenu(QMenu* menu, int x, int hitCode, int y) override;
    void MouseDown(TQBMouseMessage& message, int hitCode) override;
    void MouseMove(TQBMouseMessage& message, int hitCode) override;
    void MouseUp(TQBMouseMessage& message, int hitCode) override;
    void MouseLeave(TQBMouseMessage& message, int hitCode) override;
    void KeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void DblClick() override;
    // Unchecks the checked output rows, telling the work area of each, then closes.
    void Close() override;
    // The box stands for a derived table of the query.
    bool IsSubquery() const;
    // A derived table's query page, else the alias editor.
    void EditCaption();
    void ParameterDefinedChanged(TQBListItem* row) override;
    void AreaScrolled() override { UpdateScrollBar(); }

protected:
    // Height for the visible rows.
    int HeightForRows(int rows) const;
    // The links of the box's rows: (link, end) pairs whose row name is among the new
    // fields; the others are removed before the rows go.
    struct TKeptEnd {
        TQBFloatLine* Link;
        int End;
        QString Name;
        uint8_t RowKind;
    };
    QList<TKeptEnd> DetachLinks(const TQBFieldList& fields, const TQBFieldList& parameters);
    void ReattachLinks(const QList<TKeptEnd>& ends);
    // Frees the rows and builds them from the fields.
    virtual void LoadRows(const TQBFieldList& fields);
    QString RowName(const QString& fieldName) const;
    void UpdateScrollBar();
    void UpdateCheckState();
    void FocusRow(int index);
    int ButtonAt(const QPoint& point) const;
    void PaintCaption(QPainter& painter, bool themed);
    void PaintButton(QPainter& painter, int button, bool themed);
    void PaintRows(QPainter& painter);
    void DrawRows(QPainter& painter);
    // Changes with everything the rows' picture shows.
    size_t RowsPictureKey() const;
    void Search(const QString& text);

    int FCaptionHeight = 20;
    int FRowHeight = 16;
    Qt::CheckState FCheckState = Qt::Unchecked;
    int FPressedButton = -1;
    int FHotButton = -1;
    QString FHint;
    QPoint FDownPoint;
    int FDownCode = 0;
    QMetaObject::Connection FSearchConnection;
    QPixmap FRowsPicture;
    size_t FRowsPictureKey = 0;
};

// A stored procedure's box: after the output columns one row per input parameter.
class TQBStoredProc : public TQBTable {
public:
    TQBStoredProc(TQBWorkArea* owner, const TQBFieldList& parameters, const QString& name,
                  const TQBFieldList& fields);

    const TQBFieldList& Parameters() const { return FParameters; }
    void LoadFields(const TQBFieldList& fields) override;

protected:
    void LoadRows(const TQBFieldList& fields) override;

public:
    bool IsStoredProc() const override { return true; }
    QColor GetClientColor() const override;

private:
    TQBFieldList FParameters;
};

// Makes the work area create these boxes.
void InstallQBTableObjects();

} // namespace harlock
