#pragma once

// The editor of a simple CASE column of the SELECT list: the operand, the output name and a
// table of WHEN/THEN pairs, the last filled row with an empty "When" being the ELSE branch.
// OK assembles the CASE text and lets a parser of the query's dialect turn it into the
// column's WHEN and THEN lists.

#include "shell/dialogs/DialogF.h"
#include "widgets/treelist/TreeList.h"

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace harlock {

class TQBComboBox;
class TQBFieldDef;
class TQBSelectParser;

// Two columns, "When" and "Then", and always one empty row at the end.
class TQBCaseGrid : public TcxTreeList {
    Q_OBJECT
public:
    enum : int { colWhen = 0, colThen = 1 };
    explicit TQBCaseGrid(QWidget* parent);

    QString When(int row) const;
    QString Then(int row) const;
    // As an edit of the row's cells ends.
    void SetRow(int row, const QString& when, const QString& then);
    void DeleteRow(int row);
    // The empty last row receives the pair; a new empty row follows.
    void AddPair(const QString& when, const QString& then);

private:
    void RowEdited(TcxTreeListNode* node);
    TcxTreeListNode* AppendEmpty();
};

class TfmQBCaseEditor : public TfmDialog {
    Q_OBJECT
public:
    using TParserFactory = std::function<std::unique_ptr<TQBSelectParser>()>;
    TfmQBCaseEditor(QWidget* parent, const QStringList& fieldNames);

    void Load(TQBFieldDef* field);
    // The assembled CASE text, with " AS " and the output name; empty when nothing would
    // be stored (a blank operand, or no filled pair).
    QString CaseText() const;
    // Writes the assembled text into the column through a parser of the factory; false
    // when nothing was stored. A parse error passes on and leaves the column as it was.
    bool Store(TQBFieldDef* field, const TParserFactory& factory) const;

    TQBComboBox* Operand() const { return FOperand; }
    QLineEdit* OutputName() const { return FAlias; }
    TQBCaseGrid* Grid() const { return FGrid; }

    // Runs the dialog modally in place of exec (tests answer it).
    static std::function<int(TfmQBCaseEditor*)>& RunHook();
    // Shows a refused text's parse error (tests read it).
    static std::function<void(const QString& message)>& ErrorHook();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* FNameLabel;
    TQBComboBox* FOperand;
    QLabel* FAliasLabel;
    QLineEdit* FAlias;
    TQBCaseGrid* FGrid;
    QPushButton* FOk;
    QPushButton* FCancel;
};

// Opens the dialog for the column of the query (none: a new column, kept only when the
// dialog stores it); true when the column was stored.
bool EditCaseField(TQBSelectParser* query, TQBFieldDef* field, const QStringList& fieldNames,
                   const TfmQBCaseEditor::TParserFactory& factory, QWidget* owner = nullptr);

} // namespace harlock
