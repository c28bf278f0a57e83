#pragma once

#include "ddl/DataScriptField.h"
#include "exportkit/SqlDialects.h"
#include "foundation/util/Exception.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

class QIODevice;

namespace harlock {

// Target dialect codes of data scripts.
enum TTargetDialectCode : uint8_t {
    tdcDB2 = 0,
    tdcInterBase = 1,
    tdcMSSQL = 2,
    tdcMySQL = 3,
    tdcOracle = 4,
    tdcPostgreSQL = 5,
};

static_assert(tdcDB2 + 1 == sdiDB2 && tdcPostgreSQL + 1 == sdiPostgreSQL, "the target codes follow the dialect table");

// The statement rules of a target dialect; an unknown code takes DB2's (";", COMMIT).
constexpr const TSqlDialectRules& TargetDialectRules(uint8_t dialect)
{
    return SqlDialectRules(dialect <= tdcPostgreSQL ? TSqlDialectId(dialect + 1) : sdiDB2);
}

// A value formatter could not write a value: the text it left in the value's
// place is written and the value counts as converted to NULL.
class EConvertToNull : public Exception {
public:
    using Exception::Exception;
};

// "'-- BLOB string is too long --'"
QString BlobTooLongText();

// SQL Server: cuts the control characters (below 32, but TAB, LF and CR) out of a
// 'x...' or N'x...' constant and joins the pieces with CHAR(n):
// N'a<1>b' gives N'a' + CHAR(1) + N'b'. A LF or CR right after a backslash is cut
// too, since the server reads backslash + line break as a line continuation.
// Other texts come back unchanged.
QString SplitControlChars(const QString& text);
// Prefix + two upper-case hex digits per byte + Suffix; data of `limit` bytes or
// more (limit > 0) gives BlobTooLongText() as the whole result.
QString HexFromString(const QByteArray& data, const QString& prefix, const QString& suffix,
                      int64_t limit);
// The same over the rest of a stream, read 256 bytes at a time.
QString HexFromStream(QIODevice* stream, const QString& prefix, const QString& suffix,
                      int64_t limit);
// Bytes 32..126 but backslash and single quote kept; every other byte becomes two
// backslashes and three octal digits.
QString OctalEscape(const QByteArray& data);
// OctalEscape of the rest of a stream, read 2,048 bytes at a time.
QString StreamToOctal(QIODevice* stream);
// Backslash escapes of a string body; texts over 65,536 characters give
// BlobTooLongText().
QString EscapeScriptText(const QString& text);
// Single quotes doubled, the text enclosed in single quotes.
QString QuoteText(const QString& text);

// The version assumed for a target other than the source database's own dialect.
int64_t DefaultTargetVersion(uint8_t dialect);

// How a data script writes names, column types and values for one target dialect.
// The value texts are final: each formatter escapes a value once, in its target's
// standard form, and nothing may escape them again.
class TTargetDialect {
public:
    uint8_t TargetDialect = tdcInterBase;
    // The source database's SQL dialect and reserved-word quoting (InterBase/Firebird).
    int SQLDialect = 3;
    bool QuoteReserved = true;
    // Reserved words of the InterBase/Firebird target; unset: the keyword list of
    // the SQL dialect.
    std::function<bool(const QString&)> IsReservedName;
    // 0: DefaultTargetVersion.
    int64_t TargetVersion = 0;
    // PostgreSQL: date and time values are written as the field's text.
    bool DatesAsText = false;
    // In ftString and ftFixedChar values characters below 32 become blanks.
    bool ReplaceControlChars = false;
    // DB2: the LOB kind of a BLOB value (-1, 0, 1 BLOB; 2 CLOB; 3 DBCLOB).
    std::function<void(const TDataScriptField&, int32_t&)> OnGetLobKind;
    // The text of a BLOB value; unset: wide text as it is, memo bytes through the
    // system code page, other bytes one to one.
    std::function<QString(const TDataScriptField&)> GetBlobText;
    // 8-bit text of the InterBase/Firebird target; unset: the system code page.
    std::function<QString(const QByteArray&)> DecodeText;
    // InterBase/Firebird: the server has ASCII_CHAR (Firebird 2.1 and later). A CR
    // right before a LF is then written as ASCII_CHAR(13) outside the quotes, since
    // isql drops it from the end of a script line; without the function it stays
    // inside the quotes like every other control character.
    bool UseCharFunctions = true;

    TTargetDialect() = default;
    explicit TTargetDialect(uint8_t dialect) : TargetDialect(dialect) {}

    int64_t GetTargetVersion() const;
    QString QuoteIdentifier(const QString& name) const;
    // The column type of a CREATE TABLE for the field.
    QString GetFieldTypeName(const TDataScriptField& field) const;
    // The dialect's value text. May raise EConvertToNull; `text` then holds what is
    // written in the value's place.
    void FormatFieldValue(const TDataScriptField& field, QString& text) const;
    // The value as it goes into the statement: FormatFieldValue, then the DB2 line
    // breaks, ReplaceControlChars or the SQL Server control characters. A value
    // that failed to convert sets nullConverted.
    QString FormatValue(const TDataScriptField& field, bool& nullConverted) const;
    // MySQL, after a row: a zero in the first auto-increment column is restored by
    // an UPDATE, because the server replaced it by a new counter value.
    // flushValues writes pending multi-row values first (when a column list is
    // given). Other targets append nothing.
    void WriteRecordExtras(const QList<TDataScriptField>& row, const QString& tableName,
                           bool columnListGiven, const std::function<void()>& flushValues,
                           QString& blockText) const;

private:
    QString BlobText(const TDataScriptField& field) const;
    QString Decode(const QByteArray& raw) const;
    QString QuoteInterBaseText(const QString& text) const;
    void FormatDB2(const TDataScriptField& field, QString& text) const;
    void FormatInterBase(const TDataScriptField& field, QString& text) const;
    void FormatMSSQL(const TDataScriptField& field, QString& text) const;
    void FormatMySQL(const TDataScriptField& field, QString& text) const;
    void FormatOracle(const TDataScriptField& field, QString& text) const;
    void FormatPostgreSQL(const TDataScriptField& field, QString& text) const;
};

} // namespace harlock
