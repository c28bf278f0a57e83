#pragma once

// The Selection page of one query: the SELECT list as a flat grid (source, output name,
// aggregate, grouping mark) under a bar with the DISTINCT switch and the up and down
// buttons. The grid is a view over the model: adding, removing and renaming columns are
// raised as events the query control turns into model changes, and after every edit the
// grid is rebuilt from the model. Order and DISTINCT go to the model directly.

#include "widgets/treelist/TreeList.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QMenu;
class QPushButton;

namespace harlock {

class TDragTarget;
class TQBFieldDef;
class TQBPalette;
class TQBSelectParser;
class TQBTableDef;

class TQBSelectGrid : public TcxTreeList {
    Q_OBJECT
public:
    enum : int { colSource = 0, colAlias = 1, colAggregate = 2, colGrouping = 3 };

    explicit TQBSelectGrid(QWidget* parent);

    void SetParser(TQBSelectParser* parser) { FParser = parser; }
    TQBSelectParser* Parser() const { return FParser; }
    void SetPalette(const TQBPalette* palette) { FPalette = palette; }

    // The aggregate names, and alias-or-name "." field of every row of every box.
    QStringList Aggregates;
    QStringList FieldNames;

    // Texts of a row; the last row is the empty one.
    QString Source(int row) const;
    QString OutputName(int row) const;
    QString Aggregate(int row) const;
    bool Grouped(int row) const;

    // Appends a row for the column in front of the empty last row.
    void LoadField(TQBFieldDef* field);
    // Rows without an aggregate show "Yes" once any row has one.
    void MarkGrouping();
    void ClearRows();
    TcxTreeListNode* AppendEmpty();

    // In every source, old "." becomes new ".".
    void RenameQualifier(const QString& newName, const QString& oldName);
    void SetFocusedAlias(const QString& text);

    // ---- Commands, as the editors, menu and drops run them
    // An editor opening on the cell: false refuses it (CASE and sub-query sources open
    // their own editor instead).
    bool BeginEdit(TcxTreeListNode* node, int column);
    // The cell's editor closed; the cell already holds the new text.
    void EndEdit(TcxTreeListNode* node, int column, const QString& oldText);
    // Begin, write and end as the cell's editor does; false when the editor was refused.
    bool EditCell(int row, int column, const QString& text);
    void DeleteSelectedRows();
    void InsertQuery();
    void InsertCase();
    // A box field dropped on a row (none: in front of the empty last row).
    void DropField(const QString& qualifier, const QString& field, TcxTreeListNode* target);
    // A row of the grid moved in front of another (none: in front of the empty last row).
    void DropRow(TcxTreeListNode* row, TcxTreeListNode* target);
    // The model's position of the row's column.
    void MoveRow(int row, int delta);

    QMenu* Menu() const { return FMenu; }
    TDragTarget* DragTarget() const { return FDragTarget; }
    // The column of the row in the model (expression columns by output name).
    TQBFieldDef* FieldOfRow(int row) const;

    // The CASE dialog for the column (none: a new one); the panel reloads afterwards.
    std::function<void(TQBFieldDef* field)> OnEditCase;
    std::function<void(TQBSelectParser* query)> OnShowQuery;
    // Reload of the whole panel after an edit.
    std::function<void()> OnReload;
    // The focused row changed or rows moved.
    std::function<void()> OnRowsChanged;

signals:
    // Source, aggregate, alias, value, check, from sub-query, grouping.
    void FieldAdded(const QString& source, const QString& aggregate, const QString& alias,
                    const QString& value, bool check, bool fromSubquery, bool grouping);
    void FieldRemoved(const QString& source, const QString& aggregate, const QString& alias,
                      const QString& value, bool check, bool fromSubquery, bool grouping);
    void FieldDeleted(const QString& source, const QString& aggregate, const QString& alias,
                      const QString& value, bool check, bool fromSubquery, bool grouping);
    // A row's output name was edited.
    void AliasChanged(const QString& source, const QString& oldAlias, const QString& newAlias);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions actions) override;

private:
    TcxTreeListNode* Row(int row) const;
    // Stores and closes an open cell editor.
    void CloseEditor();
    bool IsLastEmpty(const TcxTreeListNode* node) const;
    bool SharedSource(const TcxTreeListNode* node) const;
    TQBFieldDef* FieldOfNode(const TcxTreeListNode* node) const;
    TQBFieldDef* ExpressionField(const QString& alias) const;
    using TFieldSignal = void (TQBSelectGrid::*)(const QString&, const QString&, const QString&,
                                                 const QString&, bool, bool, bool);
    void Raise(TFieldSignal signal, const TcxTreeListNode* node, const QString& source, bool check,
               bool fromSubquery);
    void DrawCell(QPainter* painter, TcxTreeListCustomDrawInfo& info);
    void DragOver(QObject* source, const QPoint& pos, bool& accept);
    void DragDrop(QObject* source, const QPoint& pos);
    void Reload();

    TQBSelectParser* FParser = nullptr;
    const TQBPalette* FPalette = nullptr;
    QMenu* FMenu;
    TDragTarget* FDragTarget;
    bool FRightPressed = false;
};

class TQBSelectPanel : public QWidget {
    Q_OBJECT
public:
    explicit TQBSelectPanel(QWidget* parent);

    void SetParser(TQBSelectParser* parser);
    TQBSelectParser* Parser() const { return FParser; }
    void Clear();
    void Reload();
    void MoveFieldUp();
    void MoveFieldDown();
    void UpdateButtons();

    TQBSelectGrid* Grid() const { return FGrid; }
    QCheckBox* DistinctBox() const { return FDistinct; }
    QPushButton* UpButton() const { return FUp; }
    QPushButton* DownButton() const { return FDown; }

    // The full builder's queries: a new select-list sub-query, and queries by their parser.
    std::function<TQBSelectParser*()> OnAddQuery;
    std::function<void(TQBSelectParser* query)> OnDeleteQuery;
    // The full builder's aggregate names, taken at each reload.
    std::function<QStringList()> OnGetAggregates;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TQBSelectParser* FParser = nullptr;
    QWidget* FBar;
    QCheckBox* FDistinct;
    QPushButton* FUp;
    QPushButton* FDown;
    TQBSelectGrid* FGrid;
};

} // namespace harlock
