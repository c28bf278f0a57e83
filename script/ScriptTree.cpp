/*
 * Turns parsed statements into display entries and files them in a tree of groups, objects and
 * statements. ScriptTreeItem copies what the tree needs out of a statement, with
 * ScriptStatementCaption supplying the text, so Add works on plain values and never touches the
 * parser. Groups and objects are sorted as they are inserted, while statements keep the order of
 * the Add calls. Nothing here locks, so calls on one tree must not overlap.
 */
#include "script/ScriptTree.h"

#include "ibmodel/IBCaptions.h"
#include "servers/IFServer.h"
#include "sqlparse/script/IBParser.h"

#include <algorithm>

namespace harlock {

namespace {

// Statement images that belong to no object.
bool IsObjectless(int32_t image)
{
    return image == 9 || image == 18 || image == 19 || image == 217;
}

} // namespace

int TScriptTree::CompareCaptions(const QString& a, const QString& b)
{
    // Case is dropped first so that "Emp" and "EMP" sort side by side; the exact comparison then
    // separates them, and only identical captions yield 0. Add relies on this to keep names
    // differing in case as two objects.
    const int folded = QString::localeAwareCompare(a.toLower(), b.toLower());
    if (folded != 0)
        return folded;
    return QString::compare(a, b, Qt::CaseSensitive);
}

void TScriptTree::Add(const TScriptTreeItem& item)
{
    // Finds the group or the place where it belongs; inserting there keeps the indexes ascending
    // and unique, which the next binary search needs.
    auto group = std::lower_bound(FGroups.begin(), FGroups.end(), item.Group,
                                  [](const TScriptTreeGroup& g, int32_t index) { return g.Index < index; });
    if (group == FGroups.end() || group->Index != item.Group) {
        TScriptTreeGroup added;
        added.Index = item.Group;
        added.Caption = TIFServer::StatementGroupCaption(item.Group);
        // The first statement to arrive decides the group's image; later ones leave it alone.
        added.Image = IsObjectless(item.Image) ? 19 : item.Image;
        group = FGroups.insert(group, std::move(added));
    }
    ++FCount;
    const TScriptTreeStatement statement{item.Caption, item.Image, item.Number};
    if (item.ObjectCaption.isEmpty() || IsObjectless(item.Image)) {
        group->Statements.push_back(statement);
        return;
    }
    auto object = std::lower_bound(group->Objects.begin(), group->Objects.end(), item.ObjectCaption,
                                   [](const TScriptTreeObject& o, const QString& caption) {
                                       return CompareCaptions(o.Caption, caption) < 0;
                                   });
    if (object == group->Objects.end() || CompareCaptions(object->Caption, item.ObjectCaption) != 0) {
        TScriptTreeObject added;
        added.Caption = item.ObjectCaption;
        added.Image = item.Image;
        object = group->Objects.insert(object, std::move(added));
    }
    // The object node carries the statement's own image, so the entries below it share image 18.
    object->Statements.push_back({statement.Caption, 18, statement.Number});
}

QString ScriptStatementCaption(TBaseStatement* statement, QHash<int32_t, QString>* operations)
{
    if (!statement)
        return QString();
    const int32_t kind = statement->GetKind();
    QString caption;
    if (kind == skUnknown || kind == skErroneous) {
        // Collapses line breaks and runs of blanks, giving a one-line caption.
        caption = statement->GetSQLText().simplified();
    } else {
        if (!operations) {
            caption = GetScriptOperationCaption(kind);
        } else {
            auto at = operations->constFind(kind);
            if (at == operations->cend())
                at = operations->insert(kind, GetScriptOperationCaption(kind));
            caption = *at;
        }
        if (!caption.isEmpty())
            caption.replace(QLatin1String("%s"), statement->GetArgumentText());
    }
    // A text of 70 characters becomes 67: the first 64 and three dots.
    if (caption.size() > 64)
        caption = caption.left(64) + QStringLiteral("...");
    return caption;
}

TScriptTreeItem ScriptTreeItem(TBaseStatement* statement, QHash<int32_t, QString>* operations)
{
    TScriptTreeItem item;
    if (!statement)
        return item;
    const int32_t kind = statement->GetKind();
    // Keeps the low seven bits, so the group lies between 0 and 127; 0x85 would give 5.
    item.Group = TIFServer::StatementKindGroup(kind) & 0x7F;
    item.Image = TIFServer::StatementKindImage(kind);
    if (item.Image < 0)
        item.Image = 19;
    item.Caption = ScriptStatementCaption(statement, operations);
    item.Number = statement->Index() + 1;
    auto* describe = dynamic_cast<TIFDescribeStatement*>(statement);
    // A describe statement with an owner is filed under that owner, beside the owner's other
    // statements in the same group.
    item.ObjectCaption = describe && !describe->OwnerName.isEmpty() ? describe->OwnerName
                                                                    : statement->GetArgumentText();
    return item;
}

} // namespace harlock
