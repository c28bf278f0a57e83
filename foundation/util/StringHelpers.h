#pragma once

#include "foundation/util/Exception.h"
#include "platform/fib/FibErrors.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace harlock {

// Quiet exceptions: they end an operation without an error box.

// Pending changes were not applied and their transaction was rolled back.
class ETransactionRollback : public EQuietException {
public:
    using EQuietException::EQuietException;
};

// The user abandoned an operation after the connection to the server was lost.
class EConnectionLost : public EQuietException, public TConnectionLostMark {
public:
    using EQuietException::EQuietException;
};

// A named object does not exist on the server.
class ENoItem : public EQuietException {
public:
    using EQuietException::EQuietException;
};

using TByteArrayList = QList<QByteArray>;

class DConst {
public:
    DConst() = delete;
    static QByteArray EmptyText() { return {}; }
    static QByteArray DefaultDelimiter() { return QByteArrayLiteral("\\"); }
};

// Delimited paths of 8-bit text; an empty delimiter stands for DefaultDelimiter.
class DString {
public:
    DString() = delete;
    static QByteArray DelimiterOrDefault(const QByteArray& delimiter);
    static QByteArray IncludeTrailingDelimiter(const QByteArray& text,
                                               const QByteArray& delimiter = {});
    static void AppendWithSeparator(QByteArray& text, const QByteArray& part,
                                    const QByteArray& separator);
    static void Split(const QByteArray& text, const QByteArray& delimiter, TByteArrayList& parts,
                      bool dropEmpty);
    // Joins parts[0..highestIndex].
    static void Join(const TByteArrayList& parts, int highestIndex, QByteArray& text,
                     const QByteArray& separator);
    static QByteArray LastPart(const QByteArray& text, const QByteArray& delimiter = {});
    static QByteArray ParentPart(const QByteArray& text, const QByteArray& delimiter = {});
    static TByteArrayList RemoveAll(const TByteArrayList& list, const QByteArray& text);
    static void ListToArray(const TByteArrayList& list, TByteArrayList& parts);
};

// The part before the first delimiter goes to head, text keeps what follows it;
// without a delimiter all of text goes to head and text becomes empty.
void SplitFirst(QByteArray& text, const QByteArray& delimiter, QByteArray& head);

// Characters that cannot be in a file name become one blank (never two in a row,
// never leading).
QByteArray MakeValidFileName(const QByteArray& text);
QString MakeValidFileName(const QString& text);

// Backslash-escaped SQL string constant, optionally in single quotes.
QString EscapeSqlString(const QString& text, bool enclose);

// Control characters become blanks, the text is trimmed and blank runs shrink to one.
QByteArray NormalizeBlanks(const QByteArray& text);
QString NormalizeBlanks(const QString& text);

QString SkipLeadingEmptyLines(const QString& text);
// Cuts a trailing run of blanks and line breaks before its first line break.
QString TrimTrailingBlanks(const QString& text);
QString TrimEmptyLines(const QString& text);
// The text's lines: CR LF, CR and LF each end one; an ending line break leaves an empty last line.
QStringList SplitLines(const QString& text);

// The leading quoted part of text with doubled quotes reduced, or text unchanged.
QByteArray DequoteString(const QByteArray& text, char quote);
QString DequoteString(const QString& text, QChar quote);

// The text in quotes, each quote inside doubled.
QString QuotedText(const QString& text, QChar quote);
// Whether a comma text item is written quoted: it holds a blank, a control character, a
// comma or a double quote.
bool NeedsCommaQuotes(const QString& item);
// Reads the quoted run that opens at from (a doubled quote stands for one) and gives its
// text; from moves past the closing quote, or to the end when there is none.
QString ReadQuoted(const QString& text, qsizetype& from);

// 1-based position of the rightmost occurrence of sub that starts at or before
// start (start <= 0: the last possible position); 0 when there is none.
int LastPos(const QByteArray& sub, const QByteArray& text, int start = 0);
int LastPosW(const QString& sub, const QString& text);

// Delphi-style trimming: removes characters up to and including the blank.
QByteArray TrimBlanks(const QByteArray& text);
QString TrimBlanks(const QString& text);

// The text without the characters a file name cannot hold (double quote, colon, slash,
// backslash, question mark, asterisk, square and angle brackets, vertical bar, CR, LF);
// one blank stands in a dropped character's place unless the result so far is empty or
// already ends with a blank.
QString CleanFileName(const QString& text);

} // namespace harlock
