#pragma once

// The WHERE and HAVING pages of a query control: the conditions as a tree of rows that read
// like a sentence ("All of the following are met", then "1. T.PRICE > 100"). A group row
// carries a predicate, a simple row a left operand, an operator and its values. Each row is
// bound to a condition of the model and every edit is written into it at once. The panel
// draws the rows as lines of clickable parts (layout records, not widgets), tracks the mouse,
// moves between the parts with the keyboard and opens the predicate, function and operator
// menus.

#include "settings/QBStyles.h"
#include "widgets/canvas/CanvasScrollArea.h"

#include <QFont>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QPlainTextEdit;

namespace harlock {

class TDragTarget;

class TQBCriterion;
class TQBCriterions;
class TQBOperator;
class TQBSelectParser;

// One part of a row; width 0 hides it.
struct TQBControl {
    int Index = 0;
    QString Text;
    int Left = 0;
    int Width = 0;
    bool Visible() const { return Width > 0; }
    int Right() const { return Left + Width; }
};

// Part indices of a row.
enum : int {
    qcpNumber = 0,
    qcpPredicate = 1, // group rows
    qcpLeftAggregate = 1, // simple rows
    qcpLeftOperand = 2,
    qcpOperator = 3,
    qcpRightFunction = 4,
    qcpFirstValue = 5,
};

class TQBCriterionRow;
// The rows of one level.
using TQBCriterionRows = std::vector<std::unique_ptr<TQBCriterionRow>>;

class TQBCriterionRow {
public:
    explicit TQBCriterionRow(TQBCriterionRow* parent) : Parent(parent) {}
    TQBCriterionRow(const TQBCriterionRow&) = delete;
    TQBCriterionRow& operator=(const TQBCriterionRow&) = delete;

    TQBCriterionRow* Parent = nullptr;
    TQBCriterionRows Children;
    // Not empty: a group row with one of the five predicate captions.
    QString Predicate;
    QString LeftAggregate;
    QString LeftOperand;
    TQBOperator* Operator = nullptr;
    QString RightFunction;
    // As many as the operator's value count.
    QStringList Values;
    // 5 + the operator's value count.
    QList<TQBControl> Parts;
    TQBCriterion* Condition = nullptr;
    // The operator's name kept while the parser's operator list is replaced.
    QString KeptOperatorName;

    bool IsGroup() const { return !Predicate.isEmpty(); }
    bool IsRoot() const { return !Parent; }
    // Only a group row with children counts as expanded.
    bool Expanded() const { return FExpanded && !Children.empty(); }
    void SetExpanded(bool value) { FExpanded = value; }
    int IndexInParent() const;
    // "2.1." below the root, "..." for the root.
    QString NumberText() const;
    TQBCriterionRow* AddChild();
    // The condition's right side is a subquery.
    bool RightIsSubQuery() const;

private:
    bool FExpanded = false;
};

// A row and one of its parts.
struct TQBPartRef {
    TQBCriterionRow* Row = nullptr;
    int Index = -1;
    bool IsSet() const { return Row && Index >= 0; }
    bool operator==(const TQBPartRef& other) const { return Row == other.Row && Index == other.Index; }
};

class TQBCriterionPanel : public TCanvasScrollArea {
    Q_OBJECT
public:
    enum TKind { ckWhere, ckHaving };
    static constexpr int RowHeight = 20;
    static constexpr int IndentStep = 15;
    // What an empty text shows and what a new row's texts hold.
    static const QString& Blank();
    static const QStringList& PredicateCaptions();

    explicit TQBCriterionPanel(QWidget* parent = nullptr, TKind kind = ckWhere);
    ~TQBCriterionPanel() override;

    TKind Kind() const { return FKind; }
    void SetKind(TKind kind) { FKind = kind; }
    TQBSelectParser* Parser() const { return FParser; }
    void SetParser(TQBSelectParser* parser) { FParser = parser; }
    // The palette and style the rows are drawn in (defaults without them).
    void SetPalette(const TQBPalette* palette) { FPalette = palette; }
    void SetStyle(const TQBStyle* style) { FStyle = style; }
    // The focused part's row gets the active-condition colour.
    bool RowSelect = true;

    // Creates the root row and the menus; once after SetParser.
    void Initialize();
    // Empties the tree; the model stays.
    void Clear();
    // Rebuilds the rows from the model's condition list.
    virtual void Reload();
    void RenameQualifier(const QString& newName, const QString& oldName);
    // Around a replacement of the parser's operator list.
    void SaveOperatorNames();
    void RestoreOperators();

    TQBCriterionRow* Root() const { return FRoot.get(); }
    // Root first, then the children of expanded rows depth first.
    QList<TQBCriterionRow*> VisibleRows() const;
    TQBPartRef FocusedPart() const { return FFocused; }
    TQBPartRef ActivePart() const { return FActive; }
    void SetActivePart(TQBPartRef part) { FActive = part; FFocused = part; }

    // ---- Row edits, written into the bound condition
    void SetRowOperator(TQBCriterionRow* row, TQBOperator* op);
    void SetRowLeftOperand(TQBCriterionRow* row, const QString& text);
    void SetRowLeftAggregate(TQBCriterionRow* row, const QString& name);
    void SetRowRightFunction(TQBCriterionRow* row, const QString& name);
    void SetRowValue(TQBCriterionRow* row, int index, const QString& text);
    void SetRowPredicate(TQBCriterionRow* row, const QString& caption);

    // ---- Commands on the active part; the refusals raise their messages
    void AddCondition();
    void MakeCompositeCondition();
    void DeleteCondition();
    void ExpandCollapseCondition();
    void SetPredicate(int kind);
    void SetFunction(const QString& name);
    void SetOperator(int index);
    void InsertQuery();
    void DeleteQuery();
    void ShowQuery();

    // Asked before a delete; the confirmation box without it.
    std::function<bool(const QString& message)> OnConfirm;
    // The full builder's queries: a new subquery's parser, and a query by its parser.
    std::function<TQBSelectParser*()> OnAddQuery;
    std::function<void(TQBSelectParser* query)> OnDeleteQuery;
    std::function<void(TQBSelectParser* query)> OnShowQuery;
    // alias-or-name and the fields of each box of the diagram, for the field tree.
    std::function<QList<std::pair<QString, QStringList>>()> OnGetBoxFields;

    // ---- Drawing and hit testing, in logical (unscrolled) pixels
    QFont PartFont() const;
    // The part's displayed text: nine blanks when empty, 49 characters and "…" past 50.
    static QString DisplayText(const QString& text);
    void LayoutRow(TQBCriterionRow* row);
    QRect PartRect(const TQBCriterionRow* row, int index) const;
    int RowTop(const TQBCriterionRow* row) const;
    TQBPartRef PartAt(const QPoint& logical) const;
    void UpdateScrollRanges();
    void PaintRows(QPainter& painter, const QRectF& exposed);
    // A table-box field dropped at a viewport point.
    void DropField(const QString& qualifier, const QString& field, const QPoint& viewportPos);
    // Field drags of the work area arrive here (viewport points).
    TDragTarget* DragTarget() const { return FDragTarget; }

    // ---- Menus as the next click builds them, for the host and for tests
    QMenu* NumberMenu(TQBCriterionRow* row);
    QMenu* PredicateMenu();
    QMenu* FunctionMenu();
    QMenu* OperatorMenu();
    // The right-click menu of the active part.
    QMenu* PanelMenu();
    QPlainTextEdit* Editor() const { return FEditor; }
    // Opens the in-place editor on the active part (left operand or a value).
    void EditPart(TQBPartRef part);
    // Stores the editor's text into its part and hides it.
    void StoreEditor();
    void CancelEditor();
    QWidget* FieldTree() const;
    // Inserts qualifier.field at the editor's caret.
    void InsertField(const QString& qualifier, const QString& field);
    // Activates a part as a click or Enter does.
    void ActivatePart(TQBPartRef part, bool popMenus = true);

protected:
    // The list of the model this panel edits.
    TQBCriterions* ModelList() const;
    void BuildRows(TQBCriterionRow* parent, TQBCriterions* list);
    void BuildSimpleRow(TQBCriterionRow* row, TQBCriterion* condition);
    void BindRow(TQBCriterionRow* row, TQBCriterion* condition);
    void FillNewRow(TQBCriterionRow* row);

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RequireActive() const;
    bool Confirm(const QString& message);
    void ForgetParts();
    void ResizeValues(TQBCriterionRow* row);
    void MoveFocus(TQBPartRef target, int key, Qt::KeyboardModifiers modifiers);
    TQBPartRef NextPart(TQBPartRef from, int key, Qt::KeyboardModifiers modifiers) const;
    bool IsExistenceName(const QString& name) const;
    bool IsQuantifierOrExistence(const QString& name) const;
    bool RightFunctionShown(const TQBCriterionRow* row) const;
    void PopUpBelow(QMenu* menu, TQBPartRef part);
    void ShowFieldTree();
    void CloseFieldTree(bool insert);
    void DrawNumberButton(QPainter& painter, const QRect& rect, const QString& text, int state) const;
    QColor PaletteColor(TQBPalette::TQBPaletteColor which) const;

    TKind FKind;
    TQBSelectParser* FParser = nullptr;
    const TQBPalette* FPalette = nullptr;
    const TQBStyle* FStyle = nullptr;
    std::unique_ptr<TQBCriterionRow> FRoot;
    TQBPartRef FFocused, FActive, FHovered, FPressed, FDropTarget, FEditing;
    TDragTarget* FDragTarget = nullptr;
    QMenu* FMenu = nullptr;
    QPlainTextEdit* FEditor = nullptr;
    class TQBTreeViewEx;
    class TQBMemo;
    TQBTreeViewEx* FTree = nullptr;
};

class TQBWherePanel : public TQBCriterionPanel {
    Q_OBJECT
public:
    explicit TQBWherePanel(QWidget* parent = nullptr) : TQBCriterionPanel(parent, ckWhere) {}
};

class TQBHavingPanel : public TQBCriterionPanel {
    Q_OBJECT
public:
    explicit TQBHavingPanel(QWidget* parent = nullptr) : TQBCriterionPanel(parent, ckHaving) {}
};

} // namespace harlock
