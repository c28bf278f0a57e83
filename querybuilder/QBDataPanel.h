#pragma once

// The Data page of an INSERT or UPDATE: the target fields with the value each receives, and
// for INSERT a link to a source query whose rows are inserted instead. The grid is a view over
// the model: its edits are raised as events that the query control turns into model changes.

#include <QLabel>
#include <QStringList>
#include <QWidget>

#include <functional>

class QMenu;

namespace harlock {

class TcxTreeList;
class TDragTarget;
class TcxTreeListNode;
class TQBFieldDef;
class TQBSelectParser;

// A link label: bold, underlined, navy, the pointing hand. It shows its text on one line, the
// first 60 characters and "..." of a longer one, and 64 blanks for an empty one so that the
// underlined strip stays clickable.
class TQBQueryLabel : public QLabel {
    Q_OBJECT
public:
    explicit TQBQueryLabel(QWidget* parent);
    QString FullText() const { return FFullText; }
    void SetFullText(const QString& text);
    static QString Displayed(const QString& text);

    std::function<void()> OnLeftClick;
    // The menu is emptied before each right click asks for its items.
    std::function<void(QMenu* menu)> OnFillMenu;
    QMenu* Menu() const { return FMenu; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString FFullText;
    QMenu* FMenu;
};

class TQBDataGrid : public QWidget {
    Q_OBJECT
public:
    explicit TQBDataGrid(QWidget* parent);

    TcxTreeList* List() const { return FList; }
    // Every qualified field of the diagram, for the target drop-down.
    QStringList FieldNames;
    int RowCount() const;
    QString Source(int row) const;
    QString Value(int row) const;
    // As an edit of the cell ends.
    void SetSource(int row, const QString& source);
    void SetValue(int row, const QString& value);
    void DeleteRow(int row);
    // The empty last row receives the field; a new empty row follows.
    void LoadField(const QString& source, const QString& value);
    // A box field dropped on a row (none: the empty last row).
    void DropField(const QString& qualifier, const QString& field, int row);
    // Field drags of the work area arrive here (list viewport points).
    TDragTarget* DragTarget() const { return FDragTarget; }
    void Clear();

    std::function<void(const QString& source, const QString& value, bool check)> OnAddField;
    std::function<void(const QString& source, const QString& value, bool check)> OnRemoveField;
    std::function<void(const QString& source, const QString& value, bool check)> OnDeleteField;
    std::function<void(const QString& source, const QString& value)> OnValueChanged;

private:
    TcxTreeListNode* Row(int row) const;
    TcxTreeListNode* AppendEmpty();
    void KeepInvariant();
    bool HeldElsewhere(const QString& source, const TcxTreeListNode* except) const;
    TcxTreeList* FList;
    TDragTarget* FDragTarget = nullptr;
    bool FLoading = false;
};

class TQBDataPanel : public QWidget {
    Q_OBJECT
public:
    explicit TQBDataPanel(QWidget* parent);

    void SetParser(TQBSelectParser* parser) { FParser = parser; }
    void Clear();
    void Reload();
    void SetSourceQueryHidden(bool hidden);
    bool SourceQueryHidden() const { return FSourceQueryHidden; }

    TQBDataGrid* Grid() const { return FGrid; }
    TQBQueryLabel* Link() const { return FLink; }
    QWidget* Bar() const { return FBar; }

    // The full builder's queries: a new source query's parser, and queries by their parser.
    std::function<TQBSelectParser*()> OnAddQuery;
    std::function<void(TQBSelectParser* query)> OnDeleteQuery;
    std::function<void(TQBSelectParser* query)> OnShowQuery;
    std::function<bool(const QString& message)> OnConfirm;

private:
    void LinkClicked();
    void FillLinkMenu(QMenu* menu);

    TQBSelectParser* FParser = nullptr;
    TQBDataGrid* FGrid;
    QWidget* FBar;
    TQBQueryLabel* FLink;
    bool FSourceQueryHidden = false;
};

} // namespace harlock
