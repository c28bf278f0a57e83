#pragma once

#include "platform/fib/FibTypes.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace harlock {

class TpFIBDatabase;
class TFIBTransaction;

// Routines of higher layers that the data-access layer calls. Install them
// before the first attach; an empty hook means the layer's own default.
struct TFIBHooks {
    // The statement rewriter: the text a query actually prepares (ReadySQLText).
    std::function<QString(const QString& sql)> PrepareStatementText;
    // Before a server-side count: whether the select reads stored procedures.
    // When it does not, RecordCountSQL builds the count statement (a count
    // select list without ORDER BY); otherwise, or without these hooks, the
    // select is counted as "select count(*) from (...)".
    std::function<bool(TpFIBDatabase&, TFIBTransaction&, const QString& sql)> SelectUsesProcedures;
    std::function<QString(const QString& sql)> RecordCountSQL;
    // Identifier quoting and name case for the dialect.
    std::function<QString(int dialect, const QString& name, bool firebird)> QuoteNameForDialect;
    std::function<QString(int dialect, const QString& name)> NormalizeNameCase;
    // Character-set conversion of every CHAR/VARCHAR value and text BLOB.
    std::function<QByteArray(int charsetId, const QString& text)> EncodeText;
    std::function<QString(int charsetId, const QByteArray& bytes)> DecodeText;
    // Display text and text input of date-time values, `precision` fraction digits.
    std::function<QString(const QString& format, const TFIBTimeStamp& value, int precision)>
        FormatDateTimeWithFraction;
    std::function<std::optional<TFIBTimeStamp>(const QString& text, int precision)>
        StrToDateTimeWithFraction;
};

TFIBHooks& FIBHooks();

// The layer's conversion through the installed hooks, with the defaults:
// UTF8/UNICODE_FSS as UTF-8, ISO8859_1 as Latin-1, NONE and OCTETS as bytes
// (Latin-1), the other sets through iconv.
QByteArray FIBEncodeText(int charsetId, const QString& text);
QString FIBDecodeText(int charsetId, const QByteArray& bytes);
QByteArray FIBDefaultEncodeText(int charsetId, const QString& text);
QString FIBDefaultDecodeText(int charsetId, const QByteArray& bytes);

QString FIBFormatTimeStamp(const TFIBTimeStamp& value, int precision = 4);
std::optional<TFIBTimeStamp> FIBParseTimeStamp(const QString& text, int precision = 4);

QString FIBQuoteName(int dialect, const QString& name);
QString FIBNormalizeNameCase(int dialect, const QString& name);

} // namespace harlock
