/* Firebird's field type codes (RDB$FIELDS.RDB$FIELD_TYPE) as the program keeps them.
 * Plain C: the plug-in interface exports them as TPluginFieldInfo.TypeCode. BOOLEAN is
 * 17 inside the program and across the plug-in interface; Firebird 3 stores it as 23. */
#ifndef HARLOCK_RDB_FIELD_TYPES_H
#define HARLOCK_RDB_FIELD_TYPES_H

enum TRdbFieldType {
    rftSmallint = 7,
    rftInteger = 8,
    rftFloat = 10,
    rftDFloat = 11,
    rftDate = 12, /* SQL DATE; dialect 1 keeps dates as rftTimestamp */
    rftTime = 13,
    rftChar = 14,
    rftBigint = 16,
    rftBoolean = 17,
    rftFbBoolean = 23, /* BOOLEAN in Firebird 3's system tables */
    rftDouble = 27,
    rftTimestamp = 35,
    rftVarchar = 37,
    rftCString = 40,
    rftBlob = 261
};

#endif
