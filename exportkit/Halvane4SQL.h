#pragma once

#include "exportkit/Halvane4Text.h"
#include "exportkit/SqlDialects.h"

#include <QChar>
#include <QString>

#include <functional>

namespace harlock {

// Writes the rows as INSERT statements for one table in the dialect of one of
// seven servers: BEGIN, CREATE TABLE, identity insert, single- or multi-row
// inserts, periodic and final COMMIT, header and footer lines.
class THalvane4SQL : public THalvane4FormatTextSQL {
    Q_OBJECT
    Q_PROPERTY(QString TableName READ TableName WRITE SetTableName)
    Q_PROPERTY(int CommitRecCount READ CommitRecCount WRITE SetCommitRecCount)
    Q_PROPERTY(bool CommitAfterScript READ CommitAfterScript WRITE SetCommitAfterScript)
    Q_PROPERTY(QString CommitStatement READ CommitStatement WRITE SetCommitStatement)
    Q_PROPERTY(bool CreateTable READ CreateTable WRITE SetCreateTable)
    Q_PROPERTY(bool IdentityInsert READ IdentityInsert WRITE SetIdentityInsert)
    Q_PROPERTY(QChar StatementTerm READ StatementTerm WRITE SetStatementTerm)
    Q_PROPERTY(QString NullValue READ NullValue WRITE SetNullValue)
    Q_PROPERTY(bool FormatValues READ FormatValues WRITE SetFormatValues)
    Q_PROPERTY(THalvaneScriptType CustomScriptType READ CustomScriptType WRITE SetCustomScriptType)
    Q_PROPERTY(int IBDialect READ IBDialect WRITE SetIBDialect)
    Q_PROPERTY(bool MultipleInsert READ MultipleInsert WRITE SetMultipleInsert)

public:
    // Stored in templates as the ordinal.
    enum THalvaneScriptType : int { qstAnsi, qstDB2, qstIB, qstMS, qstMy, qstOra, qstPg };
    Q_ENUM(THalvaneScriptType)
    using TGetTableDefinition = std::function<void(QObject* sender, QString& ddl)>;

    explicit THalvane4SQL(QObject* owner = nullptr);

    QString TableName() const { return FTableName; }
    void SetTableName(const QString& value) { FTableName = value; }
    int CommitRecCount() const { return FCommitRecCount; }
    void SetCommitRecCount(int value) { FCommitRecCount = value; }
    bool CommitAfterScript() const { return FCommitAfterScript; }
    void SetCommitAfterScript(bool value) { FCommitAfterScript = value; }
    // Reading gives the dialect's statement (GetCommitStatement); writing stores the text.
    QString CommitStatement() { return GetCommitStatement(); }
    QString StoredCommitStatement() const { return FCommitStatement; }
    void SetCommitStatement(const QString& value) { FCommitStatement = value; }
    bool CreateTable() const { return FCreateTable; }
    void SetCreateTable(bool value) { FCreateTable = value; }
    bool IdentityInsert() const { return FIdentityInsert; }
    void SetIdentityInsert(bool value) { FIdentityInsert = value; }
    QChar StatementTerm() const { return FStatementTerm; }
    void SetStatementTerm(QChar value) { FStatementTerm = value; }
    QString NullValue() const;
    void SetNullValue(const QString& value);
    bool FormatValues() const;
    void SetFormatValues(bool value);
    THalvaneScriptType CustomScriptType() const { return FScriptType; }
    void SetCustomScriptType(THalvaneScriptType value) { FScriptType = value; }
    int IBDialect() const { return FIBDialect; }
    void SetIBDialect(int value) { FIBDialect = value; }
    bool MultipleInsert() const { return FMultipleInsert; }
    void SetMultipleInsert(bool value) { FMultipleInsert = value; }

    // Lets the host change or supply the CREATE TABLE text.
    TGetTableDefinition OnGetTableDefinition;

    // The formats a component read from a stored form starts with: "null", no
    // grouping, "." and up to eight decimals.
    void Loaded();

    // The dialect's COMMIT with its statement end; clears the open-transaction mark.
    QString GetCommitStatement();
    QString GetStatementEnd() const;
    QString QuoteName(const QString& name) const;
    QString GetColumnSQLType(const THalvaneColumn& column) const;

    void SaveTemplate(TQIniFile& iniFile) override;
    void LoadTemplate(TQIniFile& iniFile) override;

    // Over-long BLOB values of the InterBase/Firebird dialect: text bytes and binary bytes.
    static constexpr int kIBMaxTextBytes = 32765;
    static constexpr int kIBMaxBinaryBytes = 16382;

protected:
    void BeginExport() override;
    void EndExport() override;
    QString FormatCellValue(const QString& text, const THalvaneColumn& column) override;
    QString GetDataRow() override;
    void WriteDataRow() override;

private:
    QString GetBeginTransactionStatement();
    void WriteCreateTable();
    QString ValueText(const QString& text, const THalvaneColumn& column);
    QString DateValue(const QString& text, const THalvaneColumn& column);
    QString BlobValue(const QString& text, const THalvaneColumn& column);
    TFieldType SourceFieldType(const THalvaneColumn& column) const;
    bool CellIsNull(const THalvaneColumn& column) const;

    QString FTableName;
    int FCommitRecCount = 0;
    bool FCommitAfterScript = false;
    QString FCommitStatement = QStringLiteral("COMMIT WORK;");
    bool FCreateTable = false;
    bool FIdentityInsert = false;
    QChar FStatementTerm = QLatin1Char(';');
    THalvaneScriptType FScriptType = qstAnsi;
    int FIBDialect = 3;
    bool FMultipleInsert = false;

    QString FColumnList;
    QString FQuotedTable;
    bool FFirstRowDone = false;
    bool FTransactionOpen = false;
};

using THalvaneScriptType = THalvane4SQL::THalvaneScriptType;
static_assert(int(THalvane4SQL::qstIB) == sdiInterBase && int(THalvane4SQL::qstPg) == sdiPostgreSQL,
              "the script types index the dialect table");

// Identifier quoting of the dialects. A name counts as quoted only when every dotted
// part is a well-formed quoted identifier; a closing character inside a part is doubled.
QString QuoteDotted(const QString& name, QChar open, QChar close);
// A double as a literal every dialect reads back to the same double: the shortest
// digits with an exponent ("1.5e0", "1.7976931348623157e+308").
QString SqlDoubleLiteral(double value);
// A double as a literal Firebird reads back to the same double: the server gathers the
// digits in a double and scales them once, so the fewest digits that survive that are
// written, or else the exact product "(m*power(2e0,k))".
QString FirebirdDoubleLiteral(double value);
// Whether Firebird reads a number literal ("-12.5", "1.5e-300") back to this very double,
// by the same rule.
bool FirebirdReadsBack(const QString& literal, double value);
// An exact number as a literal; the smallest 64-bit value becomes an expression
// ("(-9223372036854775807-1)"), which the parser reads.
QString SqlInt64Literal(const QString& number);

} // namespace harlock
