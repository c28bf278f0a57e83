/*
 * Keeps filter conditions as a tree of nodes and writes that tree as filter text, as text for the
 * user, or as a binary stream. The methods that alter the tree end in Changed(), which emits
 * changed() at once or, inside a BeginUpdate bracket, notes it for the outermost EndUpdate. Code
 * that edits through Root() has to call Changed() itself. Both texts come from the same recursive
 * WriteNode, which leaves out parts that would be empty.
 */
#include "widgets/grid/GridFilter.h"

#include "platform/db/FilterExpression.h"

#include <QDataStream>
#include <QIODevice>

namespace harlock {

namespace {

// Leads the stream, so LoadFromStream can refuse foreign data before it reads a node.
constexpr quint32 kCriteriaMagic = 0x47464331; // "GFC1"

const char* OperatorText(TGridFilterOperator op)
{
    switch (op) {
    case foEqual: return "=";
    case foNotEqual: return "<>";
    case foLess: return "<";
    case foGreater: return ">";
    case foLessEqual: return "<=";
    case foGreaterEqual: return ">=";
    case foLike: return "LIKE";
    case foNotLike: return "NOT LIKE";
    case foBetween: return "BETWEEN";
    case foNotBetween: return "NOT BETWEEN";
    case foInList: return "IN";
    case foNotInList: return "NOT IN";
    case foBlanks: return "IS NULL";
    case foNonBlanks: return "IS NOT NULL";
    }
    // Reached just for a number outside the enum, as the switch names every operator.
    return "=";
}

// Writes the node, then its child count, then the children depth first. ReadNodeFrom reads the
// same fields in the same order and widths, so the two must change together. Operators are stored
// as their enum numbers: inserting one in the middle of the enum would change the meaning of
// stored filters.
void WriteNodeTo(QDataStream& out, const TGridFilterNode& n)
{
    out << n.IsGroup << qint32(n.BoolOperator) << n.FieldName << qint32(n.Operator) << n.Value
        << n.Value2 << n.DisplayText << quint32(n.Children.size());
    for (const TGridFilterNode& c : n.Children)
        WriteNodeTo(out, c);
}

bool ReadNodeFrom(QDataStream& in, TGridFilterNode& n, int depth)
{
    qint32 boolOp = 0, op = 0;
    quint32 count = 0;
    in >> n.IsGroup >> boolOp >> n.FieldName >> op >> n.Value >> n.Value2 >> n.DisplayText >> count;
    // Checked before the numbers are used: count sizes the vector below, and depth bounds the
    // recursion, with the root at 0. The range tests rely on foEqual and foNonBlanks being the
    // first and last operators, so an operator added at the end has to take the place of
    // foNonBlanks here.
    if (in.status() != QDataStream::Ok || depth > 64 || count > 100000 || boolOp < fboAnd ||
        boolOp > fboOr || op < foEqual || op > foNonBlanks)
        return false;
    n.BoolOperator = TGridFilterBoolOperator(boolOp);
    n.Operator = TGridFilterOperator(op);
    // The children are sized first and filled in place. A failure leaves n partly filled, so the
    // caller must throw it away.
    n.Children.resize(count);
    for (TGridFilterNode& c : n.Children)
        if (!ReadNodeFrom(in, c, depth + 1))
            return false;
    return true;
}

} // namespace

TGridFilterCriteria::TGridFilterCriteria(QObject* parent) : QObject(parent)
{
    // WriteNode and FieldNames would treat a root that is not a group as a condition without a
    // field.
    FRoot.IsGroup = true;
}

void TGridFilterCriteria::SetActive(bool value)
{
    if (FActive == value)
        return;
    FActive = value;
    Changed();
}

// The returned reference points into the group's vector. Adding another node to the same group can
// move its elements, so finish with one node before adding the next. The group passed in must
// likewise be a node still in place in this tree.
TGridFilterNode& TGridFilterCriteria::AddNode(TGridFilterNode node, TGridFilterNode* group)
{
    TGridFilterNode& parent = group ? *group : FRoot;
    parent.Children.push_back(std::move(node));
    Changed();
    return parent.Children.back();
}

TGridFilterNode& TGridFilterCriteria::AddItem(const QString& fieldName, TGridFilterOperator op,
                                              const QVariant& value, const QString& displayText,
                                              TGridFilterNode* group)
{
    // Value2 is not a parameter; for a between condition the caller sets it on the returned node
    // and then calls Changed().
    TGridFilterNode n;
    n.FieldName = fieldName;
    n.Operator = op;
    n.Value = value;
    n.DisplayText = displayText;
    return AddNode(std::move(n), group);
}

TGridFilterNode& TGridFilterCriteria::AddGroup(TGridFilterBoolOperator op, TGridFilterNode* group)
{
    TGridFilterNode n;
    n.IsGroup = true;
    n.BoolOperator = op;
    return AddNode(std::move(n), group);
}

void TGridFilterCriteria::Clear()
{
    // Clearing empty criteria announces nothing.
    if (FRoot.Children.empty())
        return;
    FRoot.Children.clear();
    Changed();
}

void TGridFilterCriteria::RemoveItemsOf(const QString& fieldName)
{
    auto& c = FRoot.Children;
    const auto before = c.size();
    // Looks at direct children of the root; a condition on the same field inside a group stays.
    // Names are compared without regard to case.
    std::erase_if(c, [&](const TGridFilterNode& n) {
        return !n.IsGroup && n.FieldName.compare(fieldName, Qt::CaseInsensitive) == 0;
    });
    if (c.size() != before)
        Changed();
}

QStringList TGridFilterCriteria::FieldNames() const
{
    QStringList names;
    // A std::function, because the lambda has to call itself. Names that differ just in case count
    // as one, and the first spelling found is kept.
    std::function<void(const TGridFilterNode&)> walk = [&](const TGridFilterNode& n) {
        if (!n.IsGroup) {
            if (!names.contains(n.FieldName, Qt::CaseInsensitive))
                names << n.FieldName;
            return;
        }
        for (const TGridFilterNode& c : n.Children)
            walk(c);
    };
    walk(FRoot);
    return names;
}

void TGridFilterCriteria::BeginUpdate()
{
    ++FUpdateCount;
}

void TGridFilterCriteria::EndUpdate()
{
    // Brackets nest: Begin, Begin, Changed, End, End emits one signal, at the second End. An End
    // without a Begin does nothing. The flag is cleared before the signal, so a slot that opens
    // its own bracket starts with a clear one.
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FChangedInUpdate) {
        FChangedInUpdate = false;
        emit changed();
    }
}

void TGridFilterCriteria::Changed()
{
    if (FUpdateCount > 0) {
        FChangedInUpdate = true;
        return;
    }
    emit changed();
}

// Does not look at Active(); a caller that applies the filter has to check that itself.
QString TGridFilterCriteria::FilterText() const
{
    return WriteNode(FRoot, false, true);
}

QString TGridFilterCriteria::DisplayFilterText() const
{
    return WriteNode(FRoot, true, true);
}

QString TGridFilterCriteria::WriteValue(const TGridFilterNode& item, const QVariant& value,
                                        bool display) const
{
    if (display && !item.DisplayText.isEmpty() && value == item.Value)
        return item.DisplayText;
    // NULL is settled before the hook, so FormatFilterValue does not have to deal with it.
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    if (FormatFilterValue)
        return FormatFilterValue(item, value);
    return FormatFilterLiteral(value);
}

// A condition brings its own parentheses, and a group adds a pair when it joins two or more parts
// below the top. An AND root holding A = 1 and an OR group of B = 2 and C = 3 gives, apart from
// name formatting, (A = 1) AND ((B = 2) OR (C = 3)). A group whose parts are all empty gives an
// empty text and vanishes from its parent.
QString TGridFilterCriteria::WriteNode(const TGridFilterNode& n, bool display, bool top) const
{
    if (n.IsGroup) {
        QStringList parts;
        for (const TGridFilterNode& c : n.Children) {
            const QString t = WriteNode(c, display, false);
            if (!t.isEmpty())
                parts << t;
        }
        if (parts.isEmpty())
            return QString();
        const QString joined =
            parts.join(n.BoolOperator == fboOr ? QStringLiteral(" OR ") : QStringLiteral(" AND "));
        return top || parts.size() == 1 ? joined : QLatin1Char('(') + joined + QLatin1Char(')');
    }
    const QString field = FormatFilterFieldName(n.FieldName);
    const QString op = QString::fromLatin1(OperatorText(n.Operator));
    QString rest;
    switch (n.Operator) {
    case foBlanks:
    case foNonBlanks:
        return QLatin1Char('(') + field + QLatin1Char(' ') + op + QLatin1Char(')');
    case foEqual:
    case foNotEqual:
        // A NULL value means "is (not) null": the grammar reads "= NULL" so too,
        // the server would not.
        if (!n.Value.isValid() || n.Value.isNull())
            return QLatin1Char('(') + field +
                   (n.Operator == foEqual ? QStringLiteral(" IS NULL)") : QStringLiteral(" IS NOT NULL)"));
        rest = WriteValue(n, n.Value, display);
        break;
    case foBetween:
    case foNotBetween:
        rest = WriteValue(n, n.Value, display) + QStringLiteral(" AND ") +
               WriteValue(n, n.Value2, display);
        break;
    case foInList:
    case foNotInList: {
        QStringList values;
        // List values are written without the display text, since that text stands for the whole
        // list and not for one element.
        for (const QVariant& v : n.Value.toList())
            values << WriteValue(n, v, false);
        // An empty list drops the condition instead of writing "IN ()", so it then restricts
        // nothing.
        if (values.isEmpty())
            return QString();
        rest = QLatin1Char('(') + values.join(QStringLiteral(", ")) + QLatin1Char(')');
        break;
    }
    default:
        rest = WriteValue(n, n.Value, display);
        break;
    }
    return QLatin1Char('(') + field + QLatin1Char(' ') + op + QLatin1Char(' ') + rest + QLatin1Char(')');
}

QByteArray TGridFilterCriteria::SaveToStream() const
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // Fixed so that the layout of the QVariants does not follow the Qt version in use;
    // LoadFromStream must set the same one.
    out.setVersion(QDataStream::Qt_6_4);
    out << kCriteriaMagic << FActive;
    WriteNodeTo(out, FRoot);
    return data;
}

bool TGridFilterCriteria::LoadFromStream(const QByteArray& data)
{
    QDataStream in(data);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    bool active = true;
    in >> magic >> active;
    // Data too short for the header leaves magic at 0 and is refused here as well.
    if (magic != kCriteriaMagic)
        return false;
    // Read into a local node, so a stream that breaks off halfway leaves FRoot untouched.
    TGridFilterNode root;
    if (!ReadNodeFrom(in, root, 0) || !root.IsGroup)
        return false;
    // Replaces the whole tree: references to nodes handed out before are no longer valid.
    FRoot = std::move(root);
    FActive = active;
    Changed();
    return true;
}

} // namespace harlock
