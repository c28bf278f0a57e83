#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace harlock {

class IIBNameRules;

// Cuts a procedure, function, trigger or execute-block source at its main BEGIN:
// the source keeps the text from the main BEGIN on (sub-function declarations are
// moved in front of it); the result is the declarations part from its AS. Nothing
// changes (empty result) without a database or for an empty source.
QString SplitSourceAtAs(QString& source, const IIBNameRules* database);
// Removes a trailing RDB$DB_KEY column of a select list.
void RemoveDbKeyColumn(QString& text, bool cutTrailingComments);
void RemoveDbKeyColumnFromLines(QStringList& lines, bool cutTrailingComments);
// Leading blanks off; trailing blanks off, or with cutTrailingComments the trailing
// blanks and semicolons of the statement before its trailing comments.
QString TrimStatementText(const QString& text, bool cutTrailingComments);
// Removes the named columns from the select list of the statement in `lines`.
void RemoveSelectColumns(QStringList& lines, const QStringList& names,
                         const IIBNameRules* database);
// Words between CR, LF, comma, blank and TAB.
void SplitWords(const QString& text, QStringList& list);
// Removes CHECK and enclosing brackets, repeatedly.
QString UnwrapCheckCondition(const IIBNameRules* database, const QString& source);
// Whether a source text ends inside a "--" comment (strings, quoted names and
// block comments understood): a terminator after it would be commented out.
bool EndsInLineComment(const QString& source);
// The source with a line break after a final "--" comment, so that what
// follows it (a terminator, a closing bracket) stays code.
QString CloseLineComment(const QString& source);
QString WrapCheckSource(const IIBNameRules* database, const QString& source, bool unwrap,
                        bool doubleBrackets);
// The value of a default clause ("DEFAULT 'x'" gives x).
QString CleanDefaultValue(const IIBNameRules* database, const QString& text);
QString StripComments(const QString& text);
// Cuts a leading comment off the text and answers its contents.
QString ExtractLeadingComment(QString& text);
QByteArray TrimLineBreaks(const QByteArray& text);
// Body of a single-quoted string (quotes doubled; backslashes, double quotes
// and line breaks as they are); texts over 65536 characters give a placeholder.
QString EscapeWideScriptLiteral(const QString& text);
// A comment's value in a description update: the :VALUE parameter or the quoted text.
QString DescriptionValue(const QString& comment, bool asParameter);
// The statement that sets an object's comment: "COMMENT ON target" where the server takes
// it (Firebird 2.1 on), else the description update, whose %1 is the value and whose
// later places the keys.
template <typename Database, typename... Keys>
QString CommentStatement(Database* database, const QString& target, const QString& comment,
                         bool asParameter, const QString& update, const Keys&... keys)
{
    if (database && database->IsFirebird21Capable())
        return QStringLiteral("COMMENT ON %1 IS '%2';")
            .arg(target, EscapeWideScriptLiteral(comment));
    return update.arg(DescriptionValue(comment, asParameter), keys...);
}
// A stored description as the model keeps it: unchanged (the server stores a
// literal's text without escapes).
QString UnescapeScriptString(const QString& text);

} // namespace harlock
