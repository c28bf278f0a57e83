#pragma once
// The filter criteria of a grid view: conditions on columns in AND/OR groups,
// written as a filter text of platform/db/FilterExpression.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <vector>

namespace harlock {

enum TGridFilterOperator : int {
    foEqual,
    foNotEqual,
    foLess,
    foGreater,
    foLessEqual,
    foGreaterEqual,
    foLike,
    foNotLike,
    foBetween,
    foNotBetween,
    foInList,
    foNotInList,
    foBlanks,
    foNonBlanks,
};

enum TGridFilterBoolOperator : int { fboAnd, fboOr };

// One node of the criteria: a condition or a group of nodes.
struct TGridFilterNode {
    bool IsGroup = false;
    // group
    TGridFilterBoolOperator BoolOperator = fboAnd;
    std::vector<TGridFilterNode> Children{};
    // condition
    QString FieldName{};
    TGridFilterOperator Operator = foEqual;
    // The value (between: the lower bound; in: a QVariantList of values).
    QVariant Value{};
    QVariant Value2{}; // between: the upper bound
    QString DisplayText{};
};

// Writes one value of a condition; the frame formats values for its server here.
// Without a hook the value goes through FormatFilterLiteral.
using TFormatFilterValue = std::function<QString(const TGridFilterNode& item, const QVariant& value)>;

class TGridFilterCriteria : public QObject {
    Q_OBJECT

public:
    explicit TGridFilterCriteria(QObject* parent = nullptr);

    const TGridFilterNode& Root() const { return FRoot; }
    TGridFilterNode& Root() { return FRoot; }
    bool Active() const { return FActive; }
    void SetActive(bool value);
    bool IsEmpty() const { return FRoot.Children.empty(); }

    // Appends a condition (to the root when group is null).
    TGridFilterNode& AddItem(const QString& fieldName, TGridFilterOperator op, const QVariant& value,
                             const QString& displayText, TGridFilterNode* group = nullptr);
    TGridFilterNode& AddGroup(TGridFilterBoolOperator op, TGridFilterNode* group = nullptr);
    void Clear();
    // Removes the conditions on one field from the root.
    void RemoveItemsOf(const QString& fieldName);
    // The field names the conditions use, each once.
    QStringList FieldNames() const;

    // Changes inside a bracket are announced once at its end.
    void BeginUpdate();
    void EndUpdate();
    // Announces a change made through Root().
    void Changed();

    // The filter text ("" without conditions).
    QString FilterText() const;
    // The texts the user reads: display texts in place of values.
    QString DisplayFilterText() const;
    TFormatFilterValue FormatFilterValue;

    QByteArray SaveToStream() const;
    // False (criteria unchanged) for data that is not a criteria stream.
    bool LoadFromStream(const QByteArray& data);

signals:
    void changed();

private:
    // Appends the node to the group (the root without one).
    TGridFilterNode& AddNode(TGridFilterNode node, TGridFilterNode* group);
    QString WriteNode(const TGridFilterNode& node, bool display, bool top) const;
    QString WriteValue(const TGridFilterNode& item, const QVariant& value, bool display) const;

    TGridFilterNode FRoot;
    bool FActive = true;
    int FUpdateCount = 0;
    bool FChangedInUpdate = false;
};

} // namespace harlock
