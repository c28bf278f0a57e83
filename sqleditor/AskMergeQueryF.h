#pragma once

// The question of a query store merge when this copy and another copy of the program
// changed the same query: keep both, use this copy's changes or the other's.

#include "shell/dialogs/DialogF.h"
#include "sqleditor/EditorQueries.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace harlock {

class TOkCancelFrame;

class TfmAskMergeQuery : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmAskMergeQuery(QWidget* parent = nullptr);

    void Setup(const QString& name, const QString& otherName, bool nameConflict,
               TEditorQueries* otherQueries, TEditorQueries* ownQueries, bool textConflict);
    void done(int result) override;

    QLabel* laConflict = nullptr;
    QWidget* paChanges = nullptr;
    QLabel* laSQLChanged = nullptr;
    QLabel* laNameChanged = nullptr;
    QGroupBox* gbAction = nullptr;
    QRadioButton* rbSaveBoth = nullptr;
    QLabel* laTabName = nullptr;
    QLineEdit* edTabName = nullptr;
    QRadioButton* rbUseCurrent = nullptr;
    QRadioButton* rbIgnoreCurrent = nullptr;
    TOkCancelFrame* frmOkCancel = nullptr;

    // The confirmation that a taken name is used anyway; a test may answer it.
    std::function<bool(const QString& message)> OnConfirmName;

private:
    bool NameTaken(const QString& name) const;
    void ActionClick();

    QString FName, FOtherName;
    bool FNameConflict = false, FTextConflict = false;
    TEditorQueries* FOwn = nullptr;
    TEditorQueries* FOther = nullptr;
};

// Shows the dialog; newName receives the name for "Save the both changed queries".
TMergeQueryAction AskMergeQuery(const QString& name, const QString& otherName, bool nameConflict,
                                QString& newName, TEditorQueries* otherQueries,
                                TEditorQueries* ownQueries, bool textConflict);
// The three-button question when both copies renamed a query.
TQueryNameChoice AskQueryName(const QString& ownName, const QString& otherName);

} // namespace harlock
