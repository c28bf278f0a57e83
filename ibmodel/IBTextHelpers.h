#pragma once

#include "ibmodel/IBGlobal.h"

#include <QByteArrayList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace harlock {

class IIBNameRules;
class TFIBQuery;

// "1" for true, "NULL" for false (system-table flags).
QString FlagToSQL(bool value);
// "NULL" for a negative number.
QString IntToSQL(int64_t value);
// The names quoted for the database, joined with ",".
QString JoinQuotedNames(const QByteArrayList& names, const IIBNameRules* database);
QString JoinQuotedNames(const QStringList& names, const IIBNameRules* database);
// A one-character text is always enclosed; a longer one unless it already is.
QString QuoteIfNeeded(const QString& text, QChar quote);
// With a quote character (not QChar()) each item goes through QuoteIfNeeded.
QString JoinStrings(const QStringList& items, QChar quote, const QString& separator);
// The numbers: the integer, floating-point and fixed-point types.
bool IsNumericDataType(TIFFieldType type);
QString ConstraintTypeToText(TIFConstraintType type);
TIFConstraintType ConstraintTypeFromText(const QString& text);
// The default clause of a column, domain or parameter of the type: the keyword
// ("DEFAULT", or the "=" written), one blank and the value, quoted where the
// type needs it.
QString NormalizeDefaultClause(const IIBNameRules* database, const QString& text,
                               TIFFieldType type);
// "99999 B", "100 kB", "1.5 MB", "2.25 GB" (the user's decimal separator).
QString ByteCountToText(int64_t count);
// "[10,0:5]": one query row per dimension, bounds read from the two columns.
QString ArrayBoundsText(TFIBQuery* query, int dimensions, int lowerColumn, int upperColumn);
QString JournalFileKindText(uint8_t kind);

} // namespace harlock
