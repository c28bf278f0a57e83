#pragma once

#include "foundation/util/Exception.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QObject;

namespace harlock {

class TIFCompileSequence;
class TIFDatabase;
class TIFHost;
class TIFTable;
class TIFTriggers;
class TMetaDatabase;
class TMetaItemsCollection;
class TMetaNamedItemCollection;

// A recompute asked of a project without a connected parent database.
class ETIFProjectUsage : public Exception {
public:
    using Exception::Exception;
};

// The windows and explorer calls the helpers need; each may be unset.
struct TEditorHelperHooks {
    // An input box: caption, prompt, text in and out; false on cancel.
    std::function<bool(const QString& caption, const QString& prompt, QString& text)> InputQuery;
    // The explorer's change notice: object name, group, sub-object group, database.
    std::function<void(const QString& name, int32_t group, int32_t subGroup,
                       TMetaDatabase* database)>
        NotifyObjectChanged;
    std::function<void(const QString& name, int32_t kind, TMetaDatabase* database)> ShowObjectNode;
};
TEditorHelperHooks& EditorHelperHooks();

// The data types a database offers to an editor of the node kind, each with
// its type value.
void FillDataTypeList(QList<QPair<QString, int32_t>>& list, TIFDatabase* database,
                      int32_t nodeKind);
// Types 0-5: before/after insert, update, delete; empty for others.
QString GetTriggerTypeCaption(int32_t type);
// The table, else the view, of the name in the database; nullptr for neither, no name or no
// database.
QObject* FindTableOrView(TIFDatabase* database, const QString& name);
// The triggers of a table or view; nullptr for anything else.
TIFTriggers* TableOrViewTriggers(QObject* relation);
QString MakeBlankString(int32_t count);
// Paths have no short form here.
QString GetShortFileName(const QString& path);
// Registers the program as the opener of files with the extension: a user
// desktop entry and a shared-mime-info package named after the class key
// under the XDG data folder. False when the extension is registered already
// and force is not set, or when the files cannot be written.
bool RegisterFileAssociation(const QString& programPath, const QString& classKey,
                             const QString& description, const QString& extension,
                             int32_t iconIndex, bool force);
// Takes one "lower:upper" (or "upper") item off the front of an array bounds
// text; false, with the text kept, for a missing or invalid item.
bool ParseArrayDimension(QString& text, int32_t& lower, int32_t& upper);
// SET STATISTICS for the indices through the compile executor; the database
// or a project with a connected parent database.
bool RecomputeIndices(TMetaDatabase* database, const QStringList& names);
bool RecomputeIndex(TMetaDatabase* database, const QString& name);

// Names from the templates, made unique in their collections.
QString MakeNewFieldName(const QString& tableName, TIFDatabase* database);
QString MakeAutoIncGeneratorName(const QString& tableName, const QString& columnName,
                                 TIFDatabase* database);
QString MakeAutoIncTriggerName(const QString& tableName, const QString& columnName,
                               TIFDatabase* database);
QString MakeAutoIncTriggerBody(const QString& columnName, const QString& generatorName,
                               TIFDatabase* database);
QString MakeAutoIncProcName(const QString& tableName, const QString& columnName,
                            TIFDatabase* database);
QString MakeAutoIncProcBody(const QString& generatorName, TIFDatabase* database);
// The name, or the name followed by the first free number from 1.
QString MakeUniqueItemName(TMetaNamedItemCollection* collection, const QString& name);
// The name made unique in each collection in turn, again until none changes it.
QString MakeNameUniqueInCollections(const QList<TMetaNamedItemCollection*>& collections,
                                    const QString& name);
// The proposed name of a new index of the table: the index name template filled,
// upper-cased for a capitalizing database, unique among the database's and the table's
// indices.
QString MakeNewIndexName(const QString& tableName, TIFDatabase* database);

// The GRANTs a PSQL object (group 8, 30, 39 or 77) needs on what it uses,
// appended to the sequence.
void BuildAutoGrants(TIFDatabase* database, TIFCompileSequence* sequence,
                     const QString& objectName, int32_t group);
// The same GRANTs computed from the created or altered object's text (the objects its
// statements use and what they do with them), for an object whose dependencies the server
// has not written yet (a new routine's, before the commit).
void BuildAutoGrantsFromText(TIFDatabase* database, TIFCompileSequence* sequence,
                             const QString& objectName, int32_t group, const QString& text);
// 2 table, 28 view, 26 procedure, 3 UDF, 27 PSQL function, else 255.
int32_t FindNamedObjectKind(const QString& name, TIFDatabase* database);
// One row of the operations list of a statement.
struct TOperationRow {
    // The statement's length * 1 000 000 + its start position in the text.
    int64_t Data = 0;
    QString Operation; // "Select", "Insert", "Update", "&Delete", "Execute" or empty
    QString ObjectName;
    QString Text; // the statement's text with white space runs as one blank
    bool operator==(const TOperationRow&) const = default;
};
// The objects a statement text uses and what it does with each; empty when
// the text does not parse.
QList<TOperationRow> FillOperationsList(const QString& text, TIFDatabase* database);
// Moves the columns into the order of the names; with apply the change runs.
void SetColumnOrder(TIFTable* table, const QStringList& names, bool apply);

// The host's security database path is kept for the creation of a database
// and put back by the release; an embedded server before version 3 that has
// no security database of its own would need one, which is not shipped.
void PrepareHostSecurityDatabase(TIFHost* host);
void ReleaseHostSecurityDatabase(TIFHost* host);

// Copies a column of a table under a name the user enters, and its data when
// the user agrees.
void DuplicateField(TIFDatabase* database, const QString& tableName, const QString& columnName);

} // namespace harlock
