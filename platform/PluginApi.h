/* The binary interface between the program and a plug-in library, ABI version 2.
 *
 * A plug-in is a shared library (.so) with C exports. Every record has natural
 * alignment on a 64-bit platform; its size and the offset of every field are fixed
 * below and checked when either side compiles this header. Every text is UTF-8 and
 * zero-terminated. The header is plain C so that plug-ins in C and C++ include it.
 *
 * Exports of a plug-in (case-sensitive names, the platform's C calling convention):
 *   get_plugin_info         required; fills TPluginInfo and sets AbiVersion to
 *                           PLUGIN_ABI_VERSION (the host refuses any other value)
 *   plugin_execute          required; runs the plug-in's command
 *   plugin_options_execute  required; shows the plug-in's options
 *   plugin_create_controls  optional; fills a tab page (QWidget*) the host created
 *   plugin_destroy_controls optional; called before the host frees such a page
 *   plugin_refresh_controls optional; looked up and kept, never called
 *   plugin_image            optional; the PNG bytes of the commands' glyph. Without it
 *                           the host reads "<library>.png" beside the library.
 *
 * The host block is passed by pointer; a plug-in that keeps it copies it. Host
 * routines are called on the GUI thread during a call into the plug-in; a call from
 * any other thread is refused with the routine's failure answer. No routine raises:
 * an error is kept and shown by the host when the plug-in's call returns. The routines
 * that wait for the server (15 to 18, 20 to 27, 29, 33, 34 and 39) run the call in a worker of
 * the host while the GUI thread waits; after a moment the host's waiting panel offers
 * Cancel, which ends the call (dropping an attachment that does not answer) and the routine
 * fails; a Cancel that comes after the call ended changes nothing (39 aside). The windows
 * of a modal plug-in form keep their input meanwhile.
 */
#ifndef HARLOCK_PLUGIN_API_H
#define HARLOCK_PLUGIN_API_H

#include <stddef.h>
#include <stdint.h>

#include "db/RdbFieldTypes.h"

#define PLUGIN_ABI_VERSION 2

#if defined(__cplusplus)
#define PLUGIN_API_ASSERT(expression, text) static_assert(expression, text)
#else
#define PLUGIN_API_ASSERT(expression, text) _Static_assert(expression, text)
#endif

#if defined(__cplusplus)
#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#if defined(__cplusplus)
extern "C" {
#endif

/* One byte: 0 false, 1 true. */
typedef uint8_t TPluginBool;

/* The windows that offer a plug-in; bit n of TIBObjectEditors stands for value n. */
enum TIBObjectEditor {
    oeNone = 0, /* the main window */
    oeDomain = 1,
    oeTable = 2,
    oeView = 3,
    oeProcedure = 4,
    oeTrigger = 5,
    oeGenerator = 6,
    oeException = 7,
    oeFunction = 8,
    oeTableColumn = 9,
    oeTableIndex = 10,
    oeTableConstraint = 11,
    oeBlobFilter = 12
};
typedef uint16_t TIBObjectEditors;

/* A value crossing the boundary. Text and Bytes handed out by the host stay valid
 * until the next value routine (26, 27) on the same query or the query's freeing. */
enum TPluginValueType {
    pvNull = 0,
    pvInteger = 1,  /* AsInteger */
    pvDouble = 2,   /* AsDouble */
    pvText = 3,     /* Text, UTF-8; Length bytes without the terminating zero */
    pvBytes = 4,    /* Bytes, Length bytes */
    pvBoolean = 5,  /* AsInteger 0 or 1 */
    pvDateTime = 6  /* AsDouble: days since 1899-12-30, the fraction the time of day */
};

typedef struct TPluginValue {
    int32_t Type; /* TPluginValueType */
    int32_t Reserved;
    int64_t AsInteger;
    double AsDouble;
    const char* Text;
    const uint8_t* Bytes;
    int64_t Length;
} TPluginValue;

/* Filled by get_plugin_info. The host passes AbiVersion 0, Size = sizeof(TPluginInfo)
 * and the defaults noted; the texts need to live only until get_plugin_info returns. */
typedef struct TPluginInfo {
    uint32_t AbiVersion;
    uint32_t Size;
    const char* PluginName;            /* NULL */
    const char* Description;           /* NULL */
    TPluginBool IsCommonTool;          /* 1: listed in the Plugins menu tree */
    uint8_t Reserved1;
    TIBObjectEditors PluginObjectEditors; /* 0, stored as {oeNone} */
    uint32_t Reserved2;
    const char* MenuCaption;           /* NULL; a tab plug-in's tab caption */
    uint16_t MenuShortCut;             /* 0: key code in the low byte, Shift 0x2000, Ctrl 0x4000, Alt 0x8000 */
    uint16_t Reserved3[3];
    const char* OptionsMenuCaption;    /* NULL */
    uint16_t OptionsMenuShortCut;      /* 0 */
    uint16_t PluginKind;               /* 0 command plug-in, 1 tab plug-in */
    TPluginBool HasOptions;            /* 0 */
    TPluginBool PlaceOnToolbar;        /* 1 */
    TPluginBool UnloadAfterExecute;    /* 1 */
    uint8_t Reserved4;
} TPluginInfo;

/* Made by the host for each call of plugin_execute and the control exports. */
typedef struct TPluginCallContext {
    int32_t ObjectKind;      /* object kind of the offering window; -1 the main window */
    uint32_t Reserved;
    const char* ObjectName;  /* never NULL; empty from the main window */
    void* OwnerForm;         /* QWidget* of the window that owns the command */
    void* Registration;      /* the host's registration; opaque */
} TPluginCallContext;

/* Filled by routine 9 in the plug-in's memory; texts valid until its next call. */
typedef struct TPluginTableInfo {
    const char* TableName;
    uint8_t Reserved[40];
    const char* TableDescription;
} TPluginTableInfo;

/* Filled by routine 12 in the plug-in's memory; texts valid until its next call. */
typedef struct TPluginFieldInfo {
    const char* FieldName;
    uint16_t Position;
    uint16_t TypeCode; /* a TRdbFieldType; 65535 unknown */
    uint8_t Reserved1[12];
    TPluginBool NotNull;
    uint8_t Reserved2[7];
    const char* Domain;
    int32_t SubType;
    uint16_t SegmentSize;
    uint16_t Size;
    int32_t Scale;
    int32_t CharacterLen;
    const char* Dimensions;
    const char* DefaultValue; /* without the DEFAULT keyword */
    const char* ComputedBy;   /* empty for a stored column */
    int32_t CollateID;
    int32_t CharacterSetID;
    const char* Collate;
    const char* CharacterSet;
    const char* TypeName;     /* SQL type with array dimensions, no character set */
} TPluginFieldInfo;

/* Databases are named by their index among the registered databases (0 <= index <
 * HostGetDatabaseCount()). Collections, transactions and queries are host handles the
 * plug-in only passes back; an unknown handle is answered like NULL. Transactions and
 * queries belong to the plug-in, which frees them with routines 18 and 33. Routines 2,
 * 3 and 5 each keep their own text buffer, valid until that routine's next call. */
typedef struct TPluginHostApi {
    uint32_t AbiVersion; /* PLUGIN_ABI_VERSION */
    uint32_t Size;       /* sizeof(TPluginHostApi) */
    void* Application;   /* QApplication* of the host */
    /*  1 */ int32_t (*HostGetDatabaseCount)(void);
    /*  2 */ const char* (*HostGetDatabaseAlias)(int32_t index);
    /*  3 */ const char* (*HostGetDatabaseName)(int32_t index);
    /*  4 */ TPluginBool (*HostIsDatabaseConnected)(int32_t index);
    /*  5 */ const char* (*HostFormatObjectName)(const char* name, int32_t index);
    /*  6 */ int32_t (*HostConnectDatabase)(int32_t index);    /* -1 already connected */
    /*  7 */ int32_t (*HostDisconnectDatabase)(int32_t index); /* -1 not connected */
    /*  8 */ void* (*HostGetTables)(int32_t index, int32_t* count);
    /*  9 */ int32_t (*HostGetTableInfo)(void* tables, int32_t tableIndex, TPluginTableInfo* info);
    /* 10 */ void (*HostFreeTables)(void* tables);
    /* 11 */ void* (*HostGetFields)(int32_t index, const char* tableName, int32_t* count);
    /* 12 */ int32_t (*HostGetFieldInfo)(void* fields, int32_t fieldIndex, TPluginFieldInfo* info);
    /* 13 */ void (*HostFreeFields)(void* fields);
    /* 14 */ void* (*HostCreateTransaction)(int32_t index, const char* params);
    /* 15 */ void (*HostStartTransaction)(void* transaction);
    /* 16: a commit that failed, or that Cancel stopped, keeps its reason for routine 38 */
    void (*HostCommitTransaction)(void* transaction);
    /* 17 */ void (*HostRollbackTransaction)(void* transaction);
    /* 18 */ void (*HostFreeTransaction)(void* object);
    /* 19 */ void* (*HostCreateQuery)(int32_t index, void* transaction);
    /* 20 */ void (*HostPrepareQuery)(void* query);
    /* 21 */ void (*HostSetQuerySQL)(void* query, const char* sql);
    /* 22 */ TPluginBool (*HostExecQuery)(void* query);
    /* 23 */ void (*HostSetParamCheck)(void* query, TPluginBool value);
    /* 24 */ void (*HostSetParamValue)(void* query, int32_t index, const TPluginValue* value);
    /* 25 */ void (*HostSetParamValueByType)(void* query, int32_t index, int32_t typeCode,
                                             const TPluginValue* value);
    /* 26 */ TPluginBool (*HostGetFieldValueByName)(void* query, const char* name, TPluginValue* value);
    /* 27 */ TPluginBool (*HostGetFieldValue)(void* query, int32_t index, TPluginValue* value);
    /* 28 */ TPluginBool (*HostIsEof)(void* query);
    /* 29 */ void* (*HostNextRow)(void* query);
    /* 30 */ void* HostUnused1;
    /* 31 */ void* HostUnused2;
    /* 32 */ void* HostUnused3;
    /* 33 */ void (*HostFreeQuery)(void* object);
    /* 34 */ void (*HostCloseQuery)(void* query);
    /* 35 */ void (*HostShowErrorBox)(const char* text);
    /* 36 */ void (*HostShowInfoBox)(const char* text);
    /* Added in ABI version 2 after the first release: present when Size reaches past them
     * (PLUGIN_HOST_HAS). */
    /* 37: the database the Tools windows open on; -1 none */
    int32_t (*HostGetCurrentDatabase)(void);
    /* 38: takes the latest error a routine kept during this call into the plug-in (the host
     * does not show it again); NULL none; valid until the next call of this routine */
    const char* (*HostGetLastError)(void);
    /* 39: runs the query once for each of rows rows of values in one wait for the server, each
     * row as routines 25, 22 and 34 would: values holds rows * count values row after row, the
     * value i of a row goes to parameter i as typeCodes[i]. Answers how many rows ran; fewer
     * when a row failed (a value the parameter refused or the statement's error, kept as
     * routine 22 keeps it) or Cancel stopped the rows; -1 for a bad handle or argument. A
     * Cancel that came after the last row ran answers rows, its "Cancelled by the user." the
     * latest error (routine 38): the plug-in stops as after fewer rows. */
    int32_t (*HostExecQueryRows)(void* query, int32_t rows, int32_t count, const int32_t* typeCodes,
                                 const TPluginValue* values);
} TPluginHostApi;

/* Whether a host block holds a routine added after the first release. */
#define PLUGIN_HOST_HAS(host, routine)                                                                 \
    ((host) != NULL && (host)->Size >= offsetof(TPluginHostApi, routine) + sizeof(void*) &&            \
     (host)->routine != NULL)

typedef void (*TGetPluginInfoProc)(TPluginInfo* info);
typedef void (*TPluginExecuteProc)(const TPluginCallContext* context, const TPluginHostApi* host);
typedef void (*TPluginOptionsExecuteProc)(const TPluginHostApi* host);
typedef void (*TPluginControlsProc)(const TPluginCallContext* context, const TPluginHostApi* host,
                                    void* page);
typedef void (*TPluginRefreshControlsProc)(void);
typedef const uint8_t* (*TPluginImageProc)(int64_t* length);

#define PLUGIN_HOST_SLOT_OFFSET(k) (16 + 8 * ((k) - 1))

PLUGIN_API_ASSERT(sizeof(void*) == 8, "ABI v2 is a 64-bit interface");
PLUGIN_API_ASSERT(sizeof(TPluginValue) == 48, "TPluginValue size");
PLUGIN_API_ASSERT(offsetof(TPluginValue, AsInteger) == 8 && offsetof(TPluginValue, AsDouble) == 16 &&
                      offsetof(TPluginValue, Text) == 24 && offsetof(TPluginValue, Bytes) == 32 &&
                      offsetof(TPluginValue, Length) == 40,
                  "TPluginValue layout");
PLUGIN_API_ASSERT(sizeof(TPluginInfo) == 64, "TPluginInfo size");
PLUGIN_API_ASSERT(offsetof(TPluginInfo, PluginName) == 8 && offsetof(TPluginInfo, Description) == 16 &&
                      offsetof(TPluginInfo, IsCommonTool) == 24 &&
                      offsetof(TPluginInfo, PluginObjectEditors) == 26 &&
                      offsetof(TPluginInfo, MenuCaption) == 32 && offsetof(TPluginInfo, MenuShortCut) == 40 &&
                      offsetof(TPluginInfo, OptionsMenuCaption) == 48 &&
                      offsetof(TPluginInfo, OptionsMenuShortCut) == 56 &&
                      offsetof(TPluginInfo, PluginKind) == 58 && offsetof(TPluginInfo, HasOptions) == 60 &&
                      offsetof(TPluginInfo, PlaceOnToolbar) == 61 &&
                      offsetof(TPluginInfo, UnloadAfterExecute) == 62,
                  "TPluginInfo layout");
PLUGIN_API_ASSERT(sizeof(TPluginCallContext) == 32 && offsetof(TPluginCallContext, ObjectName) == 8 &&
                      offsetof(TPluginCallContext, OwnerForm) == 16 &&
                      offsetof(TPluginCallContext, Registration) == 24,
                  "TPluginCallContext layout");
PLUGIN_API_ASSERT(sizeof(TPluginTableInfo) == 56 && offsetof(TPluginTableInfo, TableDescription) == 48,
                  "TPluginTableInfo layout");
PLUGIN_API_ASSERT(sizeof(TPluginFieldInfo) == 112, "TPluginFieldInfo size");
PLUGIN_API_ASSERT(offsetof(TPluginFieldInfo, Position) == 8 && offsetof(TPluginFieldInfo, TypeCode) == 10 &&
                      offsetof(TPluginFieldInfo, NotNull) == 24 && offsetof(TPluginFieldInfo, Domain) == 32 &&
                      offsetof(TPluginFieldInfo, SubType) == 40 &&
                      offsetof(TPluginFieldInfo, SegmentSize) == 44 && offsetof(TPluginFieldInfo, Size) == 46 &&
                      offsetof(TPluginFieldInfo, Scale) == 48 && offsetof(TPluginFieldInfo, CharacterLen) == 52 &&
                      offsetof(TPluginFieldInfo, Dimensions) == 56 &&
                      offsetof(TPluginFieldInfo, DefaultValue) == 64 &&
                      offsetof(TPluginFieldInfo, ComputedBy) == 72 && offsetof(TPluginFieldInfo, CollateID) == 80 &&
                      offsetof(TPluginFieldInfo, CharacterSetID) == 84 &&
                      offsetof(TPluginFieldInfo, Collate) == 88 && offsetof(TPluginFieldInfo, CharacterSet) == 96 &&
                      offsetof(TPluginFieldInfo, TypeName) == 104,
                  "TPluginFieldInfo layout");
PLUGIN_API_ASSERT(sizeof(TPluginHostApi) == 328, "TPluginHostApi size");
PLUGIN_API_ASSERT(offsetof(TPluginHostApi, Application) == 8 &&
                      offsetof(TPluginHostApi, HostGetDatabaseCount) == PLUGIN_HOST_SLOT_OFFSET(1) &&
                      offsetof(TPluginHostApi, HostFormatObjectName) == PLUGIN_HOST_SLOT_OFFSET(5) &&
                      offsetof(TPluginHostApi, HostGetFieldInfo) == PLUGIN_HOST_SLOT_OFFSET(12) &&
                      offsetof(TPluginHostApi, HostSetParamValueByType) == PLUGIN_HOST_SLOT_OFFSET(25) &&
                      offsetof(TPluginHostApi, HostUnused1) == PLUGIN_HOST_SLOT_OFFSET(30) &&
                      offsetof(TPluginHostApi, HostFreeQuery) == PLUGIN_HOST_SLOT_OFFSET(33) &&
                      offsetof(TPluginHostApi, HostShowInfoBox) == PLUGIN_HOST_SLOT_OFFSET(36) &&
                      offsetof(TPluginHostApi, HostGetCurrentDatabase) == PLUGIN_HOST_SLOT_OFFSET(37) &&
                      offsetof(TPluginHostApi, HostGetLastError) == PLUGIN_HOST_SLOT_OFFSET(38) &&
                      offsetof(TPluginHostApi, HostExecQueryRows) == PLUGIN_HOST_SLOT_OFFSET(39),
                  "TPluginHostApi slot order");

#if defined(__cplusplus)
}
#endif

#endif
