#pragma once

// The Sorting page of a query control: the names the query may sort on, the names it sorts
// on with their direction, and buttons that move names between the lists, flip a direction
// and change the order. Every change rewrites the model's ORDER BY list at once.

#include <QStringList>
#include <QWidget>

#include <functional>

class QToolButton;

namespace harlock {

class TcxTreeList;
class TcxTreeListNode;
class TQBSelectParser;

class TQBOrderPanel : public QWidget {
    Q_OBJECT
public:
    explicit TQBOrderPanel(QWidget* parent);

    void SetParser(TQBSelectParser* parser) { FParser = parser; }
    // Empties both lists.
    void Clear();
    // Both lists from the offered names and the model.
    void Reload();

    // The names the panel may offer.
    std::function<void(TQBOrderPanel* sender, QStringList& names)> OnGetSortFields;

    // ---- Commands, as the buttons, double-clicks, drops and keys run them
    void Add();
    void AddAll();
    void Remove();
    void RemoveAll();
    void FlipDirection();
    void MoveUp();
    void MoveDown();
    // Keys released in the sorted list: Delete removes the first selected row; Insert adds
    // nothing (a row without a name would only break the statement).
    void SortedKey(int key);

    TcxTreeList* Available() const { return FAvailable; }
    TcxTreeList* Sorted() const { return FSorted; }
    QToolButton* AddButton() const { return FAdd; }
    QToolButton* AddAllButton() const { return FAddAll; }
    QToolButton* RemoveButton() const { return FRemove; }
    QToolButton* RemoveAllButton() const { return FRemoveAll; }
    QToolButton* DirectionButton() const { return FDirection; }
    QToolButton* UpButton() const { return FUp; }
    QToolButton* DownButton() const { return FDown; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void WriteModel();
    void UpdateButtons();
    void Changed();
    TcxTreeListNode* AddSortedRow(const QString& name, bool descending, bool first = false);
    void MoveRow(int delta);

    TQBSelectParser* FParser = nullptr;
    TcxTreeList* FAvailable = nullptr;
    TcxTreeList* FSorted = nullptr;
    QToolButton* FAdd = nullptr;
    QToolButton* FAddAll = nullptr;
    QToolButton* FRemove = nullptr;
    QToolButton* FRemoveAll = nullptr;
    QToolButton* FDirection = nullptr;
    QToolButton* FUp = nullptr;
    QToolButton* FDown = nullptr;
};

} // namespace harlock
