#pragma once

#include "ibmodel/IBGlobal.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace harlock {

class TIFDatabase;
enum TFieldType : int; // platform/db/DBTypes.h

// What the type conversions need to know of the server: its SQL dialect, kind,
// version and the capability answers of the database.
struct TIFTypeServer {
    int Dialect = 3;
    int ServerKind = 2; // 1 InterBase, 2 Firebird
    double ServerVersion = 3.0;
    bool Firebird15OrLater = true;
    bool SupportsDialects = true;
    bool InterBase7OrLater = false;

    static TIFTypeServer Of(TIFDatabase* database);
    bool IsFirebird() const { return ServerKind == 2; }
};

// RDB$FIELD_TYPE code to data type; precision is adjusted for fixed-point types
// stored without one.
TIFFieldType FieldTypeCodeToDataType(int code, int scale, int subType, int& precision,
                                     const TIFTypeServer& server);
TIFFieldType FieldTypeCodeToDataType(int code, int scale, int subType, int& precision,
                                     TIFDatabase* database);
// Data type to RDB$FIELD_TYPE code (a TRdbFieldType); -1 for ibftUnknown.
int DataTypeToFieldTypeCode(TIFFieldType type, int dialect, int precision, bool int64Supported);
// A statement's result column (XSQLVAR sqltype, sqlscale, sqlsubtype) to data type.
TIFFieldType XSQLVarToDataType(int sqlType, int scale, int subType, int dialect, int serverKind,
                               int& precision, double serverVersion);
TFieldType DataTypeToFieldType(TIFFieldType type);
QString DataTypeName(TIFFieldType type);
TIFFieldType DataTypeFromName(const QString& name);
// The SQL text of a type. size is also the parameter number of a PARAMETER type.
QString FormatDataType(TIFFieldType type, int subType, int size, int precision, int scale,
                       int characterLen, int segmentSize, int dialect, bool withDetails,
                       bool cursor);

// CHAR and VARCHAR.
bool IsCharacterType(TIFFieldType type);
// NUMERIC and DECIMAL.
bool IsFixedPointType(TIFFieldType type);
bool DataTypeHasLength(TIFFieldType type);
bool DataTypeHasScale(TIFFieldType type);
int DefaultDataTypeLength(TIFFieldType type);
int DefaultDataTypeScale(TIFFieldType type);
bool IsBlobType(TIFFieldType type);
bool IsNotBlobType(TIFFieldType type);
bool IsTextDataType(TIFFieldType type, int subType);

// Whether a DEFAULT value is NULL or a context variable (written bare) rather than
// a constant. For CURRENT_TIME and CURRENT_TIMESTAMP the text becomes the keyword
// and precision receives a given fractional precision (else -1).
bool ParseDefaultValue(const TIFTypeServer& server, QString& text, int& precision, bool words,
                       TIFFieldType type);
bool ParseDefaultValue(TIFDatabase* database, QString& text, int& precision, bool words,
                       TIFFieldType type);

// A character set offered for a server kind: its name and character-set index.
struct TCharSetEntry {
    QString Name;
    int Index = 0;
};
QList<TCharSetEntry> FillCharSetList(int serverKind);
QStringList FillCharSetNames(int serverKind);
// Removes UNICODE_BE and UNICODE_LE.
void FilterCharSetList(QList<TCharSetEntry>& list);
// The collations of a character set (by index) available on Firebird or InterBase.
QStringList FillCollationList(int charsetIndex, bool firebird);
// The number of entries of the collation table.
int CollationTableSize();
// The character-set index of the database's default character set; 0 when it
// cannot be read.
int QueryDefaultCharset(TIFDatabase* database);

// The database's name of a server character-set id; empty when the database
// has no such set.
QString DatabaseCharsetName(TIFDatabase* database, int serverId);
// The server id of the database's default character set.
int DatabaseDefaultCharsetId(TIFDatabase* database);

} // namespace harlock
