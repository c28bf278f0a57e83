#include "ibmodel/IBKeywords.h"

#include "sqlparse/dialects/TokenizerKeywords.h"

#include <QHash>
#include <QStringList>

namespace harlock {

namespace {

// Words that are keywords only in dialect 3 (date-time words of dialect 3 and the
// words the Firebird versions added); the tokenizer's InterBase list holds the rest.
const char* const Dialect3Only =
    "CURRENT_DATE,CURRENT_TIME,CURRENT_TIMESTAMP,TIME,EXTRACT,BIGINT,BOOLEAN,TRUE,FALSE,UNKNOWN,"
    "COMMENT,CASE,COALESCE,NULLIF,IIF,LEAVE,ROW_COUNT,SAVEPOINT,START,DELETING,INSERTING,UPDATING,"
    "CURRENT_CONNECTION,CURRENT_TRANSACTION,RETURNING,MATCHING,SIMILAR,RECURSIVE,CROSS,OVER,"
    "SCROLL,OFFSET,BIT_LENGTH,SENSITIVE,INSENSITIVE,CORR,COVAR_POP,COVAR_SAMP,DETERMINISTIC,"
    "REGR_AVGX,REGR_AVGY,REGR_COUNT,REGR_INTERCEPT,REGR_R2,REGR_SLOPE,REGR_SXX,REGR_SXY,REGR_SYY,"
    "STDDEV_POP,STDDEV_SAMP,VAR_POP,VAR_SAMP,RDB$RECORD_VERSION,CHAR_LENGTH,LOCALTIME,"
    "LOCALTIMESTAMP,TRIM,POSITION,SQLSTATE,SYMMETRIC,ASYMMETRIC";

struct TKeywordTables {
    QHash<QString, int> All;      // word -> code
    QHash<QString, int> Dialect3; // word -> code
};

int FixedCode(const QString& w)
{
    static const QHash<QString, int> codes = {
        {QStringLiteral("AS"), tokAs},
        {QStringLiteral("BEGIN"), tokBegin},
        {QStringLiteral("CHECK"), tokCheck},
        {QStringLiteral("DECLARE"), tokDeclare},
        {QStringLiteral("DEFAULT"), tokDefault},
        {QStringLiteral("END"), tokEnd_},
        {QStringLiteral("FROM"), tokFrom},
        {QStringLiteral("FUNCTION"), tokFunction},
        {QStringLiteral("GEN_ID"), tokGenId},
        {QStringLiteral("NULL"), tokNull},
        {QStringLiteral("VALUE"), tokValue},
        {QStringLiteral("SELECT"), tokSelect},
        {QStringLiteral("USER"), tokUser},
        {QStringLiteral("CURRENT_DATE"), tokCurrentDate},
        {QStringLiteral("CURRENT_TIME"), tokCurrentTime},
        {QStringLiteral("CURRENT_TIMESTAMP"), tokCurrentTimestamp},
        {QStringLiteral("CURRENT_USER"), tokCurrentUser},
        {QStringLiteral("CURRENT_ROLE"), tokCurrentRole},
        {QStringLiteral("CURRENT_CONNECTION"), tokCurrentConnection},
        {QStringLiteral("CURRENT_TRANSACTION"), tokCurrentTransaction},
        {QStringLiteral("CASE"), tokCase},
        {QStringLiteral("COMMENT"), tokComment},
    };
    return codes.value(w, 0);
}

const TKeywordTables& Tables()
{
    static const TKeywordTables tables = [] {
        TKeywordTables t;
        const QStringList d3 = QString::fromLatin1(Dialect3Only).split(QLatin1Char(','));
        int next = tokOtherKeyword;
        auto code = [&](const QString& w) {
            int c = FixedCode(w);
            return c ? c : next++;
        };
        for (const QString& w : d3)
            t.Dialect3.insert(w, code(w));
        for (const QString& w : QString::fromLatin1(IBKeywords).split(QLatin1Char(','))) {
            const QString u = w.trimmed().toUpper();
            if (!u.isEmpty() && !t.Dialect3.contains(u))
                t.All.insert(u, code(u));
        }
        return t;
    }();
    return tables;
}

} // namespace

int FindIBKeyword(QStringView word, int dialect, bool firebird)
{
    QString w = word.toString();
    if (w.startsWith(QLatin1Char('"'))) {
        w = w.mid(1);
        if (w.endsWith(QLatin1Char('"')))
            w.chop(1);
        w.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    }
    if (w.isEmpty())
        return tokIdentifier;
    w = w.toUpper();
    const TKeywordTables& t = Tables();
    if (auto it = t.All.constFind(w); it != t.All.constEnd())
        return it.value();
    if (dialect >= 3) {
        if (auto it = t.Dialect3.constFind(w); it != t.Dialect3.constEnd()) {
            if (it.value() == tokComment && !firebird)
                return tokIdentifier;
            return it.value();
        }
    }
    return tokIdentifier;
}

} // namespace harlock
