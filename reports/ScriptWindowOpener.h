#pragma once
// The SQL Script window as the reports' wizards open their scripts in it: through the
// opener the script library installs in the creator table.
#include "foundation/charsets/Charsets.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"

#include <QObject>
#include <QString>
#include <QVariant>

namespace harlock {

inline bool CanOpenSQLScriptWindow()
{
    return FindFormCreator(creators::kOpenSQLScriptWindow) != nullptr;
}

// Opens the file in a new SQL Script window; an untitled one is a temporary file the
// window names as new.
inline void OpenSQLScriptWindow(const QString& fileName, TCharsetType charset, bool untitled)
{
    const TFormCreator* creator = FindFormCreator(creators::kOpenSQLScriptWindow);
    if (!creator || !*creator)
        return;
    QObject request;
    request.setProperty("Name", fileName);
    request.setProperty("Charset", static_cast<int>(charset));
    request.setProperty("Untitled", untitled);
    (*creator)(&request);
}

} // namespace harlock
