/* A plug-in for the host's tests. It records its loads and calls in the file named by
 * HARLOCK_PLUGIN_FIXTURE_LOG and, when run, writes what the host routines answer into
 * the file named by HARLOCK_PLUGIN_FIXTURE_OUT. One source, built in several variants. */
#include "platform/PluginApi.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined(FIXTURE_VARIANT_tab)
#define FIXTURE_NAME "Fixture Tab"
#elif defined(FIXTURE_VARIANT_keep)
#define FIXTURE_NAME "Fixture Keep"
#elif defined(FIXTURE_VARIANT_nooptions)
#define FIXTURE_NAME "Fixture No Options"
#elif defined(FIXTURE_VARIANT_oldabi)
#define FIXTURE_NAME "Fixture Old"
#else
#define FIXTURE_NAME "Fixture Plugin"
#endif

static void Record(const char* line)
{
    const char* path = getenv("HARLOCK_PLUGIN_FIXTURE_LOG");
    if (!path || !*path)
        return;
    FILE* f = fopen(path, "a");
    if (!f)
        return;
    fprintf(f, "%s: %s\n", FIXTURE_NAME, line);
    fclose(f);
}

__attribute__((constructor)) static void Loaded(void) { Record("load"); }
__attribute__((destructor)) static void Unloaded(void) { Record("unload"); }

PLUGIN_EXPORT void get_plugin_info(TPluginInfo* info)
{
    Record("info");
#if defined(FIXTURE_VARIANT_oldabi)
    info->AbiVersion = 1;
#else
    info->AbiVersion = PLUGIN_ABI_VERSION;
#endif
    info->PluginName = FIXTURE_NAME;
    info->Description = "Writes the databases and the rows of a query";
    info->MenuCaption = "&Fixture Run";
    info->OptionsMenuCaption = "Fixture &Options...";
    info->HasOptions = 1;
    info->MenuShortCut = 0;
#if defined(FIXTURE_VARIANT_tab)
    info->PluginKind = 1;
    info->IsCommonTool = 1;
    info->UnloadAfterExecute = 1;
    info->PluginObjectEditors = 0;
#elif defined(FIXTURE_VARIANT_keep)
    info->UnloadAfterExecute = 0;
    info->PluginObjectEditors = (1u << oeTable) | (1u << oeView);
#endif
}

/* Runs the query of HARLOCK_PLUGIN_FIXTURE_SQL on the first connected database and
 * writes the first column of each row. */
static void WriteRows(FILE* out, const TPluginHostApi* host, int index)
{
    const char* sql = getenv("HARLOCK_PLUGIN_FIXTURE_SQL");
    if (!sql || !*sql)
        sql = "select rdb$relation_name from rdb$relations where rdb$relation_id < 3 order by rdb$relation_id";
    void* tr = host->HostCreateTransaction(index, NULL);
    void* q = host->HostCreateQuery(index, tr);
    host->HostSetQuerySQL(q, sql);
    if (!host->HostExecQuery(q)) {
        fprintf(out, "failed\n");
    } else {
        while (!host->HostIsEof(q)) {
            TPluginValue v;
            memset(&v, 0, sizeof v);
            host->HostGetFieldValue(q, 0, &v);
            if (v.Type == pvText)
                fprintf(out, "row %s\n", v.Text);
            else if (v.Type == pvInteger)
                fprintf(out, "row %lld\n", (long long)v.AsInteger);
            else
                fprintf(out, "row ?\n");
            host->HostNextRow(q);
        }
        host->HostCloseQuery(q);
        host->HostCommitTransaction(tr);
    }
    host->HostFreeQuery(q);
    host->HostFreeTransaction(tr);
}

PLUGIN_EXPORT void plugin_execute(const TPluginCallContext* context, const TPluginHostApi* host)
{
    char line[256];
    snprintf(line, sizeof line, "execute %d [%s] abi %u", (int)context->ObjectKind, context->ObjectName,
             (unsigned)host->AbiVersion);
    Record(line);
    const char* mode = getenv("HARLOCK_PLUGIN_FIXTURE_MODE");
    if (mode && strcmp(mode, "failcommit") == 0) {
        /* A commit of a transaction never started: the host keeps the error. */
        void* tr = host->HostCreateTransaction(0, NULL);
        host->HostCommitTransaction(tr);
        host->HostFreeTransaction(tr);
        return;
    }
    const char* path = getenv("HARLOCK_PLUGIN_FIXTURE_OUT");
    if (!path || !*path)
        return;
    FILE* out = fopen(path, "w");
    if (!out)
        return;
    const int count = host->HostGetDatabaseCount();
    fprintf(out, "databases %d\n", count);
    for (int i = 0; i < count; ++i)
        if (host->HostIsDatabaseConnected(i)) {
            fprintf(out, "connected %s\n", host->HostGetDatabaseAlias(i));
            WriteRows(out, host, i);
            break;
        }
    fclose(out);
}

#if !defined(FIXTURE_VARIANT_nooptions)
PLUGIN_EXPORT void plugin_options_execute(const TPluginHostApi* host)
{
    (void)host;
    Record("options");
}
#endif
