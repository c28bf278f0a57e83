#pragma once
// The data navigator of the grid: sixteen buttons in a fixed order (Append at 7
// stays hidden, Delete is 8), shared by the frame's toolbar and the views.

#include "platform/db/DataSet.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QToolButton;

namespace harlock {

class TDataSet;
class TDataSource;

enum TGridNavigatorButton : int {
    nbFirst = 0,
    nbPriorPage,
    nbPrior,
    nbNext,
    nbNextPage,
    nbLast,
    nbInsert,
    nbAppend,
    nbDelete,
    nbEdit,
    nbPost,
    nbCancel,
    nbRefresh,
    nbSaveBookmark,
    nbGotoBookmark,
    nbFilter,
    nbButtonCount
};

class TGridNavigator : public QWidget {
    Q_OBJECT

public:
    explicit TGridNavigator(QWidget* parent = nullptr, const QString& name = {});

    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* dataSet);
    QToolButton* Button(int index) const { return FButtons[index]; }
    bool ButtonVisible(int index) const;
    void SetButtonVisible(int index, bool visible);
    // Edit buttons (insert, delete, edit, post, cancel) for writable datasets only.
    void SetEditButtonsVisible(bool visible);
    void SetHint(int index, const QString& hint);
    QString Hint(int index) const;
    // The hint a button starts with.
    static QString DefaultHint(int index);
    void SetShowHints(bool value);
    // Rows a page button moves.
    int PageSize = 20;

    // The click of a button; set handled to skip the default action.
    std::function<void(TGridNavigator&, int index, bool& handled)> OnButtonClick;
    // Runs the default action of a button on the dataset.
    void DoAction(int index);
    void Click(int index);
    void UpdateButtons();

private:
    QPointer<TDataSet> FDataSet;
    // Follows the dataset's state and current record for the buttons.
    TDataSource* FLink = nullptr;
    QToolButton* FButtons[nbButtonCount];
    QString FHints[nbButtonCount];
    QByteArray FBookmark;
    bool FShowHints = true;
};

} // namespace harlock
