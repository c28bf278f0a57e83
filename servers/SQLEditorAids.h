#pragma once

#include "widgets/memo/EditorCommands.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace harlock {

class TMetaDatabase;

// One token of an analysed SQL text as the server object reads it: its
// text, the token type name of the lexer ("Alias", "Keyword", "Identifier",
// ...), its character span and the name of the tag-block rule that marked it
// (empty when none did).
struct TSQLNamedToken {
    QString Text;
    QString Type;
    int64_t Start = 0;
    int64_t End = 0; // one past the last character
    QString MarkedBy;
    // The token type in the SQL lexer's numbering.
    int32_t TypeNumber = 0;
};

// A range of a named rule, from its first to its last token (both included).
struct TSQLRuleRange {
    int32_t FirstToken = -1;
    int32_t LastToken = -1;
    bool IsValid() const { return FirstToken >= 0 && LastToken >= FirstToken; }
    bool operator==(const TSQLRuleRange&) const = default;
};

// The named rules of an editor's syntax analysis ("Statement Start",
// "TABLE LIST Start", "ProcTrigBlock Start", ...): what completion and
// parsing aids ask of the analyser. The SQL editor implements it.
class ISQLNamedRules {
public:
    virtual ~ISQLNamedRules() = default;
    virtual const std::vector<TSQLNamedToken>& NamedTokens() const = 0;
    // The token that covers the character position; -1 when none does.
    virtual int32_t TokenIndexAt(int64_t position) const = 0;
    // The innermost range of the rule that encloses the token.
    virtual TSQLRuleRange EnclosingRange(const QString& ruleName, int32_t tokenIndex) const = 0;
    // Every range of the rule in text order.
    virtual QList<TSQLRuleRange> RuleRanges(const QString& ruleName) const = 0;
    // The caret's character position in the text.
    virtual int64_t CaretPosition() const = 0;
    // The SQL dialect the analysis follows.
    virtual int32_t Dialect() const { return 3; }
};

// The token lists of the global syntax parser's rules by name: the first
// condition of a tag-block rule. nullptr when there is no such rule.
class ISQLRuleTokens {
public:
    virtual ~ISQLRuleTokens() = default;
    virtual QStringList* RuleTokenList(const QString& ruleName) = 0;
};

// What the server object needs of an SQL edit frame.
class ISQLEditFrame {
public:
    virtual ~ISQLEditFrame() = default;
    virtual TMetaDatabase* FrameDatabase() const = 0;
    // The node kind the next completion list is restricted to (-1 none).
    virtual void SetCompletionKind(int32_t kind) = 0;
    virtual void ExecuteEditorCommand(int32_t command) = 0;
    virtual QString TokenAtCaret() const = 0;
};

// An entry of a completion list with the node kind it shows (0 none).
struct TCompletionItem {
    QString Text;
    int32_t ObjectKind = 0;
};

// What completion needs of the editor it completes in.
struct TEditorCompletionContext {
    ISQLEditFrame* Frame = nullptr;
    ISQLNamedRules* Rules = nullptr;
    QStringList Aliases;
    bool SeekVariables = true;
    bool ResolveAliases = true;
};

// The explorer's locate of a named object of a database; installed by the
// explorer.
using TLocateObjectHook = std::function<void(TMetaDatabase* database, const QString& name)>;
TLocateObjectHook& LocateObjectHook();

// An editor command offered by the server kind beyond the editor's own.
struct TSQLCommandInfo {
    int32_t Code = 0;
    QString CaptionId, Caption;
    QString DescriptionId, Description;
    QString CategoryId, Category;
    // Key code in bits 0-15, shift state (1 Shift, 2 Alt, 4 Ctrl) in bits 16-18.
    int32_t ShortCut = 0;
};

// The server kind's extra editor commands; the SQL editor adds them to its
// command table. Adding a code again replaces its entry.
QList<TSQLCommandInfo>& ExtraSQLCommands();
void AddSQLCommand(const TSQLCommandInfo& command);

} // namespace harlock
