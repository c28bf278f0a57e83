#pragma once

// The statement explorer's content: statements grouped by the object they
// concern, filled by the tree thread while the parse goes on. The window shows
// it in its tree control; this holds what it shows, in order.

#include "sqlparse/script/BaseCompileSequence.h"

#include <QHash>
#include <QString>

#include <vector>

namespace harlock {

// A statement as the tree shows it, prepared in the tree thread.
struct TScriptTreeItem {
    int32_t Group = 0;
    int32_t Image = 0;
    // Empty for statements that belong to no object (listed under the group).
    QString ObjectCaption;
    QString Caption;
    // The statement's number (index + 1).
    int64_t Number = 0;
};

struct TScriptTreeStatement {
    QString Caption;
    int32_t Image = 0;
    int64_t Number = 0;
};

struct TScriptTreeObject {
    QString Caption;
    int32_t Image = 0;
    std::vector<TScriptTreeStatement> Statements;
};

struct TScriptTreeGroup {
    int32_t Index = 0;
    QString Caption;
    int32_t Image = 0;
    // Objects sorted by caption: locale order ignoring case, then case.
    std::vector<TScriptTreeObject> Objects;
    // Statements of no object, in script order.
    std::vector<TScriptTreeStatement> Statements;
};

class TScriptTree {
public:
    void Clear() { FGroups.clear(); }
    void Add(const TScriptTreeItem& item);
    // Groups present, in group order.
    const std::vector<TScriptTreeGroup>& Groups() const { return FGroups; }
    int64_t StatementCount() const { return FCount; }

    // Locale order ignoring case, then case.
    static int CompareCaptions(const QString& a, const QString& b);

private:
    std::vector<TScriptTreeGroup> FGroups;
    int64_t FCount = 0;
};

// Caption of a statement for the tree and the waiting text: the operation with
// the object name, or the text of unclassified and erroneous statements; cut
// to 64 characters and "...".
// operations: the operation captions by statement kind, filled as they are looked up (a
// caller making many captions at once keeps one).
QString ScriptStatementCaption(TBaseStatement* statement, QHash<int32_t, QString>* operations = nullptr);
// The tree entry of a statement.
TScriptTreeItem ScriptTreeItem(TBaseStatement* statement, QHash<int32_t, QString>* operations = nullptr);

} // namespace harlock
