#pragma once

#include <QString>

namespace harlock {

// Progress caption of a statement kind code; holds one "%s" for the statement's
// argument where the text has one.
QString GetScriptOperationCaption(int statementKind);
// Captions of the description and export panes of the tab frames by the object group of
// the sub-objects (ogIndices, ogFields, ...), formatted with the object name; empty for
// other groups.
QString GetObjectDescriptionCaption(int group, const QString& objectName);
QString GetExportFromCaption(int group, const QString& objectName);
QString GetClientLibraryStateCaption(int state);
// Memory-pool names of the database information window (8 entries).
QString GetMemoryPoolName(int index);

} // namespace harlock
