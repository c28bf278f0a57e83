#pragma once

#include <QString>

namespace harlock {

// Progress caption of a statement kind code; holds one "%s" for the statement's
// argument where the text has one.
QString GetScriptOperationCaption(int statementKind);
// Captions of the description and export panes of the tab frames, formatted
// with the object name; empty for other sub-object kinds.
QString GetObjectDescriptionCaption(int subObjectKind, const QString& objectName);
QString GetExportFromCaption(int subObjectKind, const QString& objectName);
QString GetClientLibraryStateCaption(int state);
// Memory-pool names of the database information window (8 entries).
QString GetMemoryPoolName(int index);

} // namespace harlock
