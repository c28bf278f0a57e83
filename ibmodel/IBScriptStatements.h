#pragma once

#include "foundation/util/Exception.h"

#include <QByteArray>
#include <functional>
#include <QString>

namespace harlock {

class TFIBTransaction;
class TIBGrant;
class TIBGrants;
class TIFListItem;
class TIFCompileSequence;
class TIFDatabase;
class TIFMetaItem;
class TMetaObject;

// Statement kind codes of the statements built here.
constexpr int sGrantingPrivileges = 142;
constexpr int sSettingDescFor = 149;
constexpr int sInsertingData = 177;
constexpr int sInsertingBlobData = 178;

// A data copy whose rows cannot be paired safely.
class ECopyBlobData : public Exception {
public:
    using Exception::Exception;
};

// Appends one statement to the sequence (a blob statement with the kind, the
// object name as argument and the BLOB text as its one BLOB line when given)
// and/or to the script text (after one line break, two with blankLine, when the
// text is not empty; the statement is followed by a line break).
void AddScriptStatement(QString& text, TIFCompileSequence* sequence, int kind, bool blankLine,
                        const QString& blobText, bool toSequence, bool toText,
                        const QString& objectName, const QString& sql);

// Appends an object's definition to the text and, with addStatements, the
// statements of its compile and description sequences to the sequence.
void AppendObjectDDL(QString& text, TIFCompileSequence* sequence, TIFMetaItem* object,
                     bool blankLine, bool addStatements);

// The object's description statement: in parameter form into its description
// sequence with the description as BLOB text, and written out into the text.
// Nothing for an object without description.
void AddCommentStatements(TIFMetaItem* object, QString& text, bool blankLine, bool asParameter);
// The same for a database (its description sequence, its alias as object name).
void AddCommentStatements(TIFDatabase* database, QString& text, bool blankLine, bool asParameter);

// The GRANT statements of one object (privilege object kind of TIBGrants) into
// the sequence, their text appended to the script (with comment, after a
// "/* Privileges for the `name` : */" line). Answers the grant text. With takes, only
// the grantees it takes.
QString AddGrantStatements(TIBGrants* grants, const QString& objectName, int objectKind,
                           bool comment, QString& text, TIFCompileSequence* sequence,
                           const std::function<bool(const TIBGrant*)>& takes = {});

// The description of a metadata object or light-list entry; empty otherwise.
QString GetObjectComment(TMetaObject* object);
QString GetObjectComment(TIFListItem* item);

// The statements that copy the source table's rows into the target table: an
// INSERT ... SELECT of the plain columns and, when the source has array
// columns, the client-side "COPY BLOBDATA FROM ... TO ..." statement. Computed
// columns are not copied (the target computes its own).
void BuildCopyDataStatements(TIFDatabase* database, const QByteArray& sourceTable,
                             const QByteArray& targetTable, QString& text,
                             TIFCompileSequence* sequence);

// Copies the values of one BLOB or array column from the source table into the
// target table, pairing the rows by the primary key (the same key columns on
// both sides), or by DB_KEY when the two are the same table without primary
// key. Rows of an empty target are inserted with their key. Raises
// ECopyBlobData when the rows cannot be paired.
// The rows are read and written on the transaction when one is given (the
// compile dialog's, which sees the rows its statements wrote), else on the
// database's internal transaction.
void CopyBlobData(TIFDatabase* database, const QByteArray& sourceTable,
                  const QByteArray& targetTable, bool ownTransaction,
                  const QByteArray& targetColumn, const QByteArray& sourceColumn,
                  TFIBTransaction* transaction = nullptr);
// Runs a "COPY BLOBDATA FROM ... TO ..." statement: every array column of the
// source table, the same column name on both sides. False for other texts.
bool ExecuteCopyBlobDataStatement(TIFDatabase* database, const QString& sql,
                                  bool ownTransaction, TFIBTransaction* transaction = nullptr);

// A new file in the system's temporary folder, named from the prefix, with the
// extension (".tmp"); empty when none can be made.
QString NewTempFileName(const QString& prefix, const QString& extension);

} // namespace harlock
