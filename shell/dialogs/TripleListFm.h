#pragma once

// Maps destination fields onto source fields: a destination list and a source list side by
// side, the pairs made so far below them. Every destination row and pair carries the
// destination's initial position as its data, which puts a removed pair back in place.

#include "shell/dialogs/LocFm.h"

#include <QStringList>

class QPushButton;

namespace harlock {

class TAction;
class TActionList;
class TcxTreeList;
class TcxTreeListNode;

class TfrTripleList : public TLocalizedFrame {
    Q_OBJECT
public:
    static constexpr int ButtonWidth = 112;
    static constexpr int ButtonHeight = 25;
    static constexpr int ButtonGap = 8;

    explicit TfrTripleList(QWidget* parent = nullptr);

    // Clears the map and lists the strings with the image, each with its position as data.
    void SetDestinations(const QStringList& names, int imageIndex);
    void SetSources(const QStringList& names, int imageIndex);
    void SetSourcesArray(const std::vector<QString>& names, int imageIndex);
    void BeginUpdate();
    void EndUpdate();
    void FocusDestinations();

    // A pair of the destination row named so (ignoring case) with the source text; the
    // destination row leaves its list. False when no destination row has the name.
    bool AddPairByName(const QString& destination, const QString& source);
    // The first pair and the first destination row focused.
    void FocusFirstRows();
    // The pairs as (destination, source) texts, in map order.
    QList<QPair<QString, QString>> Pairs() const;
    // The initial position kept with a destination row or a pair.
    static int RowPosition(const TcxTreeListNode* node);

    TcxTreeList* tlDestination = nullptr;
    TcxTreeList* tlSource = nullptr;
    TcxTreeList* tlMap = nullptr;
    QPushButton* buAdd = nullptr;
    QPushButton* buAutoFill = nullptr;
    QPushButton* buRemove = nullptr;
    QPushButton* buClear = nullptr;
    TActionList* alTriple = nullptr;
    TAction* aAdd = nullptr;
    TAction* aRemove = nullptr;
    TAction* aClear = nullptr;
    TAction* aAutoFill = nullptr;

    void UpdateActions();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void AddPair();
    void RemovePair();
    void ClearPairs();
    void AutoFill();
    void FillList(TcxTreeList* list, const QStringList& names, int imageIndex, bool withPositions);
    static void SelectRow(TcxTreeList* list, int index);
    void Arrange();
};

} // namespace harlock
