#pragma once

#include "platform/fib/FibErrors.h"

#include <QString>

#include <ibase.h>

namespace harlock {

// Entry points bound by name; those marked required must all be present for
// the library to count as loaded.
#define HARLOCK_FIB_REQUIRED_ENTRIES(X)                                                            \
    X(BLOB_get)                                                                                    \
    X(BLOB_put)                                                                                    \
    X(isc_sqlcode)                                                                                 \
    X(isc_sql_interprete)                                                                          \
    X(isc_interprete)                                                                              \
    X(isc_vax_integer) X(isc_blob_info) X(isc_open_blob2) X(isc_close_blob) X(isc_get_segment)     \
        X(isc_put_segment) X(isc_create_blob2) X(isc_decode_date) X(isc_encode_date)               \
            X(isc_dsql_free_statement) X(isc_dsql_execute2) X(isc_dsql_execute)                    \
                X(isc_dsql_set_cursor_name) X(isc_dsql_fetch) X(isc_dsql_sql_info) X(              \
                    isc_dsql_allocate_statement) X(isc_dsql_prepare) X(isc_dsql_describe_bind)     \
                    X(isc_dsql_describe) X(isc_dsql_execute_immediate) X(isc_dsql_exec_immed2) X(  \
                        isc_drop_database) X(isc_detach_database) X(isc_attach_database)           \
                        X(isc_database_info) X(isc_start_multiple) X(isc_commit_transaction) X(    \
                            isc_commit_retaining) X(isc_rollback_transaction) X(isc_cancel_events) \
                            X(isc_que_events) X(isc_event_counts) X(isc_event_block) X(isc_free)   \
                                X(isc_array_lookup_bounds) X(isc_array_get_slice)                  \
                                    X(isc_array_put_slice) X(isc_wait_for_event)                   \
                                        X(isc_transaction_info) X(isc_prepare_transaction)         \
                                            X(isc_prepare_transaction2) X(isc_rollback_retaining)  \
                                                X(isc_decode_sql_date) X(isc_decode_sql_time)      \
                                                    X(isc_decode_timestamp) X(isc_encode_sql_date) \
                                                        X(isc_encode_sql_time)                     \
                                                            X(isc_encode_timestamp)                \
                                                                X(isc_portable_integer)

// Entry points that older clients may lack; a call through a missing one raises.
#define HARLOCK_FIB_OPTIONAL_ENTRIES(X)                                                            \
    X(isc_service_attach)                                                                          \
    X(isc_service_detach)                                                                          \
    X(isc_service_query)                                                                           \
    X(isc_service_start)                                                                           \
    X(fb_cancel_operation) X(isc_get_client_version) X(fb_interpret) X(fb_sqlstate)                \
    X(fb_shutdown_callback)

// isc_interprete is deprecated but bound for clients without fb_interpret.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
struct TFIBClientEntries {
#define HARLOCK_FIB_ENTRY_MEMBER(name) decltype(&::name) name = nullptr;
    HARLOCK_FIB_REQUIRED_ENTRIES(HARLOCK_FIB_ENTRY_MEMBER)
    HARLOCK_FIB_OPTIONAL_ENTRIES(HARLOCK_FIB_ENTRY_MEMBER)
#undef HARLOCK_FIB_ENTRY_MEMBER
};
#pragma GCC diagnostic pop

// One client library of the process, loaded with dlopen and bound by name.
// Objects live for the process and are shared by every component that names
// the same library.
class TFIBClientLibrary {
public:
    // The name that selects the built-in client.
    static constexpr const char* BuiltInClientName = "E3BE9AE1-4B77-4D1D-9AFD-6BFFF4F1DBCC";
    static constexpr const char* DefaultLibraryName = "libfbclient.so.2";

    // The library of that name (empty or the built-in name: the default
    // client). A non-empty root is the server root of an embedded engine; it
    // applies only when given before the first library of the process loads.
    static TFIBClientLibrary* get(const QString& name = {}, const QString& root = {});

    // The embedded server root the process applied (empty: none).
    static QString RootInEffect();

    const QString& LibraryName() const { return FLibraryName; }
    // The file that was opened.
    const QString& FileName() const { return FFileName; }
    enum TLoadError : int { leNone = 0, leNoLibrary = 1, leMissingEntryPoint = 2 };
    bool LoadFailed() const { return FLoadErrorCode != leNone; }
    int LoadErrorCode() const { return FLoadErrorCode; }
    const QString& LoadErrorText() const { return FLoadErrorText; }
    // The client's version text; empty when the library cannot tell.
    QString ClientString() const;
    // The server root the loaded client library works with (its FIREBIRD
    // setting or built-in root); empty when the library cannot tell.
    QString ConfiguredRoot() const;
    bool IsServiceAllowed() const { return !LoadFailed() && FEntries.isc_service_attach; }
    bool CanCancel() const { return !LoadFailed() && FEntries.fb_cancel_operation; }

    // The bound entry points; raises EAPICallException when the library failed to load.
    const TFIBClientEntries& api() const
    {
        if (LoadFailed())
            throw EAPICallException(FLibraryName, FLoadErrorCode);
        return FEntries;
    }
    // Raises EAPICallException unless the entry point is bound.
    template <typename F> F need(F entry) const
    {
        if (!entry)
            throw EAPICallException(FLibraryName, 2);
        return entry;
    }

    // Server error from a status vector (SQLCODE, primary code, both texts),
    // with the message built by the error-message options after `prefix`.
    EFIBInterBaseError ErrorFromStatus(const ISC_STATUS* status, const QString& prefix = {}) const;

    // Routes the entry points that talk to the server through TFIBServerCallGuard, or
    // back to the library's own.
    void GuardServerCalls(bool guarded);

private:
    explicit TFIBClientLibrary(const QString& name);
    void load();

    QString FLibraryName;
    QString FFileName;
    int FLoadErrorCode = leNone;
    QString FLoadErrorText;
    void* FHandle = nullptr;
    TFIBClientEntries FEntries;
    // The library's own entry points, kept while FEntries may hold guarded ones.
    TFIBClientEntries FBound;
};

inline bool StatusFailed(const ISC_STATUS* status)
{
    return status[0] == 1 && status[1] > 0;
}

} // namespace harlock
