#pragma once

// The InterBase/Firebird dialect of the query builder's core: the scanner's word lists
// and quoting rules for SQL dialects 1 and 3, and the parser's FIRST/SKIP, ROWS and
// PLAN values, its extra operators and its date and time literals.

#include "sqlparse/qb/QBParser.h"

#include <QString>
#include <QVariant>

#include <cstdint>

namespace harlock {

enum TQBSQLDialect : uint8_t { qibDialect1 = 0, qibDialect3 = 1 };
enum TQBIBSQLServer : uint8_t { qssDontCare = 0, qssInterBase = 1, qssFireBird = 2 };

class TQBIBScanner : public TQBSQLScanner {
public:
    TQBIBScanner();

    uint8_t Dialect = qibDialect3;

    bool IsDelimiter(QChar ch) const override;
    bool IsQuote(QChar ch) const override;
    bool IsIdentQuote(QChar ch) const override;
    bool IsIdentChar(QChar ch) const override;
    bool GetConvertFieldNames() const override { return true; }
    bool GetQuoteIdentifiers() const override { return Dialect == qibDialect3; }
    QString GetKeywordsText() const override;
    QString GetFunctionsText() const override;
    QString GetArithmeticOperatorsText() const override { return QStringLiteral("+,-,*,/,||"); }
    // The server's other spellings of <>, >= and <= as well.
    QString GetComparisonOperatorsText() const override;
    QString GetExistsWordsText() const override { return QStringLiteral("EXISTS,SINGULAR"); }
    void SetBooleanTexts() override;
    void UnquoteIdentifier(const QString& text, QString& result) const override;
    void RequoteDottedIdentifier(const QString& text, bool wasQuoted,
                                 QString& result) const override;
    bool NeedsQuotes(const QString& text) const override;
    void QuoteQualifiedName(const QString& text, QString& result) const override;
    void QuoteNamePart(const QString& text, QString& result) const override;
};

class TQBIBOptions {
public:
    bool Percent = false;
    bool WithTies = false;
    int Rows = 0;
    int By = 0;
    int To = 0;
    QString PlanTable;
    QString PlanMethod;

    void Assign(const TQBIBOptions& source) { *this = source; }
    void Clear() { *this = TQBIBOptions(); }
    // "ROWS n [TO n] [BY n] [PERCENT] [WITH TIES]", or empty.
    QString RowsText(const TQBSelectParser& parser) const;
    // "PLAN" CR LF "  (table method)" CR LF, or empty.
    QString PlanText(const TQBSelectParser& parser) const;
};

class TQBFBOptions {
public:
    int First = 0;
    int Skip = 0;

    void Assign(const TQBFBOptions& source) { *this = source; }
    void Clear() { *this = TQBFBOptions(); }
    // "FIRST n SKIP m " with what is set, or empty.
    QString Text(const TQBSelectParser& parser) const;
};

class TQBIBSelectParser : public TQBSelectParser {
    Q_OBJECT
public:
    explicit TQBIBSelectParser(QObject* owner = nullptr);

    TQBIBOptions IBOptions;
    TQBFBOptions FBOptions;
    uint8_t SQLServer = qssDontCare;

    TQBIBScanner* IBScanner() const { return static_cast<TQBIBScanner*>(Scanner); }

    void LoadOperators() override;
    // The server's aggregate functions.
    QString GetAggregatesText() const override;
    QString GetPairAggregatesText() const override;
    bool GetNamesCaseSensitive() const override;
    bool GetEmptyArgumentBrackets() const override { return false; }
    bool GetEmptyProcedureBrackets() const override { return false; }
    // Dates as mm/dd/yyyy and times as hh:nn:ss whatever the user's locale: the server
    // reads these forms in every dialect.
    QString FormatDateTimeValue(uint8_t dataType, const QVariant& value) const override;
    QString GetSQL() override;
    void Clear() override;

protected:
    void ParseSelectOptions() override;
    void ParsePlan() override;
    void ParseTail() override;

private:
    // The number token as an integer; the error state when it is none.
    bool ReadNumber(int* value);
    // The number after the word when the word stands here; false when it lacks its number.
    bool ReadNumberAfter(const QString& word, int* value);
};

} // namespace harlock
