#pragma once
// The SQL Script window as the reports' wizards open their scripts in it: through the
// opener the script library installs in the creator table.
#include "foundation/charsets/Charsets.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"

#include <QString>

namespace harlock {

inline bool CanOpenSQLScriptWindow()
{
    return HasFormCreator(creators::kOpenSQLScriptWindow);
}

// Opens the file in a new SQL Script window; an untitled one is a temporary file the
// window names as new.
inline void OpenSQLScriptWindow(const QString& fileName, TCharsetType charset, bool untitled)
{
    TScriptFileRequest request;
    request.FileName = fileName;
    request.Charset = static_cast<int32_t>(charset);
    request.Untitled = untitled;
    CallCreator(creators::kOpenSQLScriptWindow, request);
}

} // namespace harlock
