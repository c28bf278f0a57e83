#pragma once

#include "ddl/DataScriptField.h"
#include "ddl/IBCompressedBlobFile.h"
#include "ddl/TargetDialects.h"
#include "foundation/charsets/Charsets.h"
#include "foundation/charsets/StrConcatenator.h"
#include "foundation/util/Exception.h"
#include "metamodel/core/DataTables.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;

namespace harlock {

class TMetaDatabase;
class TMetaItem;

// An extraction was stopped from inside (an event asked for it, or a data error).
class EExtractionAbort : public Exception {
public:
    using Exception::Exception;
};

// "Database to extract is not specified"
QString DatabaseNotSpecifiedText();

// BLOB fields and the byte fields ftBytes and ftVarBytes.
bool IsBlobOrBytesField(TFieldType type);
// The name without one pair of enclosing characters around it.
QString StripEnclosing(const QString& name, QChar open, QChar close);

// One column of the current row of a row source; also what the BLOB file writes.
class TExtractColumn : public TIFBlobField {
public:
    virtual TFieldType FieldType() const = 0;
    virtual bool IsNull() const = 0;
    // The value as the dialect formatters take it.
    virtual TDataScriptField ScriptField() const = 0;
    // An array column (written to the BLOB file with ArraysToFile).
    virtual bool IsArray() const { return false; }
    // A text column of binary strings (character set OCTETS); Bytes() are its bytes.
    virtual bool IsOctets() const { return false; }
    virtual bool Visible() const { return true; }

    // TBlobFileField
    TValueKind ValueKind() const override;
    QString AsWideString() const override { return ScriptField().AsString(); }
    int32_t DataTypeCode() const override { return FieldType(); }
};

// The rows an extraction writes: a cursor over a table, a query or memory.
class TExtractDataSource {
public:
    virtual ~TExtractDataSource() = default;
    virtual bool Active() const = 0;
    virtual void Open() = 0;
    virtual void Close() = 0;
    // Back to the first row of an open source.
    virtual void First() = 0;
    virtual bool Eof() const = 0;
    virtual void Next() = 0;
    // The open source has no rows.
    virtual bool IsEmpty() const = 0;
    virtual int FieldCount() const = 0;
    virtual TExtractColumn* Field(int index) = 0;
    // Exact name first, then ignoring case; nullptr when unknown.
    TExtractColumn* FindField(const QString& name);
};

// Rows held in memory (tests, the designer, exports of prepared data).
class TMemoryExtractSource : public TExtractDataSource {
public:
    using TRow = QList<TDataScriptField>;
    // The columns: names and types (values of the templates are ignored).
    explicit TMemoryExtractSource(const TRow& columns);
    ~TMemoryExtractSource() override;
    void AddRow(const TRow& row);

    bool Active() const override { return FActive; }
    void Open() override;
    void Close() override { FActive = false; }
    void First() override { FRow = 0; }
    bool Eof() const override { return FRow >= FRows.size(); }
    void Next() override { ++FRow; }
    bool IsEmpty() const override { return FRows.isEmpty(); }
    int FieldCount() const override { return int(FColumns.size()); }
    TExtractColumn* Field(int index) override;

    int OpenCount = 0;

private:
    class TColumn;
    TRow FTemplate;
    QList<TRow> FRows;
    std::vector<std::unique_ptr<TColumn>> FColumns;
    qsizetype FRow = 0;
    bool FActive = false;
};

// The server-independent base of data scripts: rows as INSERT statements for
// a target dialect, in blocks with comments and COMMITs, BLOB values in a BLOB
// file, text in a chosen character set.
class TAbstractMetaData {
public:
    TAbstractMetaData();
    virtual ~TAbstractMetaData();
    TAbstractMetaData(const TAbstractMetaData&) = delete;
    TAbstractMetaData& operator=(const TAbstractMetaData&) = delete;

    bool BlobsToFile = false;
    int32_t RecordsInBlock = 500;
    bool CommitAfterBlock = false;
    bool BlobFileCompressed = false;
    uint8_t BlobFileCompressionLevel = 0;
    bool ExtractBlobs = false;
    bool AddComments = true;
    bool ReplaceControlChars = false;
    bool QuoteIdentifiers = true;
    bool DatesAsText = false;
    std::function<void(TAbstractMetaData* sender, const QString& tableName)> OnBeforeTableData;
    std::function<void(TAbstractMetaData* sender, const QString& tableName, int64_t recordNo,
                       bool& abort)>
        OnRecord;
    std::function<void(TAbstractMetaData* sender, const QString& tableName)> OnAfterTableData;
    std::function<void(TAbstractMetaData* sender, const QString& tableName, int64_t count)>
        OnRecordCount;
    uint8_t TargetDialect = tdcDB2;
    bool IncludePrivileges = false;
    QStringList NullConvertedTables;
    bool NullConverted = false;
    std::function<void(const TDataScriptField& field, int32_t& kind)> OnGetLobKind;
    TCharsetType Charset = ctUndefined;
    // The byte-order mark of Charset starts an empty output (isql reads no UTF-8
    // mark: scripts for it are written without).
    bool WriteByteOrderMark = true;
    bool MultiRowInsert = false;
    // Set by events or by another thread (the stop button); checked between rows
    // and objects.
    std::atomic<bool> Aborted{false};
    bool BlobCommentWritten = false;
    std::unique_ptr<TBaseCompressedBlobFile> BlobFile;
    QString BlobFileName;

    // The BLOB file: a new one is opened when the name changes or none is open.
    virtual void SetBlobFileName(const QString& name);
    virtual bool IsUnidirectional() const { return false; }
    virtual void QuoteIdentifier(const QString& name, QString& result);
    virtual void FormatFieldValue(const TDataScriptField& field, QString& text);
    virtual void GetDatabaseVersion(int64_t& version) { version = 0; }
    virtual bool GetQuoteReserved() { return true; }
    virtual uint8_t GetNativeDialect() const { return tdcInterBase; }
    virtual void GetTargetVersion(int64_t& version);
    virtual int GetSQLDialect() { return 3; }
    virtual QString GetBlobText(const TDataScriptField& field);
    virtual QString DecodeText(const QByteArray& raw);
    virtual bool IsReservedName(const QString& name) { return false; }
    virtual void OpenDataSet(TExtractDataSource* dataSet) { dataSet->Open(); }
    // Writes the rows of the source; fields (empty: all visible columns) names the
    // columns, targetName (empty: tableName) the table in the statements.
    virtual void ExtractData(QIODevice* stream, TExtractDataSource* dataSet,
                             const QString& tableName, const QString& sourceName,
                             const QStringList& fields, const QString& targetName);
    // ExtractData into strings (through a UTF-16 memory stream).
    void ExtractDataToStrings(QStringList& strings, TExtractDataSource* dataSet,
                              const QString& tableName, const QString& sourceName,
                              const QStringList& fields, const QString& targetName);
    virtual bool HasRecordLimit(const QString& sourceName) { return false; }

    void FormatComment(const QString& text, QString& result) const;
    void GetFieldTypeName(const TDataScriptField& field, QString& result);
    // The value as it goes into the statement (never escaped again).
    void FormatValue(const TDataScriptField& field, QString& result);
    QString GetBlobFileStatement() const { return QStringLiteral("SET BLOBFILE '%s'"); }
    void GetCommitStatement(QString& result) const;
    void GetBeginTransaction(QString& result) const;
    void GetTerminator(QString& result) const;
    void FormatColumnList(const QStringList& columns, QString& result);
    void BuildInsertStatement(const QString& tableName, const QString& columnList,
                              const QString& values, QString& result);
    void BuildCreateTable(TExtractDataSource* dataSet, const QStringList& columns,
                          const QString& newName, const QString& tableName, QString& result);
    bool SupportsMultiRowInsert() const;
    bool UseMultiRowInsert() const { return SupportsMultiRowInsert() && MultiRowInsert; }
    bool ShouldCommitBlock(bool atEnd) const;
    void SetTargetDialect(uint8_t code) { TargetDialect = code; }
    void WriteText(const QString& text, QIODevice* stream);

    // The dialect rules in effect for this extractor's settings.
    TTargetDialect MakeTargetDialect();

protected:
    virtual void ReopenLimitedQuery(TExtractDataSource* dataSet, const QString& sourceName,
                                    const QStringList& fields, int64_t recordNo) = 0;
    virtual void WriteRecordExtras(TExtractDataSource* dataSet, const QString& tableName,
                                   const QList<TDataScriptField>& row, bool columnListGiven,
                                   QString& blockText, QString& values);
    virtual void AppendStatement(const QString& tableName, const QString& blockText,
                                 const QString& statement, bool blankLine, QString& result);
    virtual std::unique_ptr<TBaseCompressedBlobFile> CreateBlobFile(const QString& name);
    virtual void GetCreateTableText(TExtractDataSource* dataSet, const QStringList& columns,
                                    const QString& newName, const QString& tableName,
                                    QString& text) = 0;
    virtual void GetInsertText(const QString& tableName, const QString& columns,
                               const QString& values, QString& text) = 0;
    virtual void BeforeTableData(QIODevice* stream, TExtractDataSource* dataSet,
                                 const QString& tableName, const QString& sourceName,
                                 const QStringList& fields, const QString& targetName)
    {
    }
    virtual void AfterTableData(QIODevice* stream, TExtractDataSource* dataSet,
                                const QString& tableName, const QString& sourceName,
                                const QStringList& fields, const QString& targetName)
    {
    }
    // Called by the plain data writer before the target name is trimmed.
    virtual void AdjustTargetName(const QString& tableName, QString& name) {}

    // How ExtractData picks the columns and writes a value; the InterBase/Firebird
    // extractor has its own rules.
    virtual QList<TExtractColumn*> SelectColumns(TExtractDataSource* dataSet,
                                                 const QStringList& fields);
    // The value text of one column; usesBlobFile is set when a reference was written.
    virtual QString ColumnValue(TExtractColumn* column, bool& usesBlobFile);
    virtual bool PrologueForEveryBlock() const { return false; }
    virtual int64_t BlockTextLimit() const { return 0; }
    // The plain writer's rules (exports); the InterBase/Firebird extractor has its own.
    virtual bool UsesPlainWriterRules() const { return true; }
    // The statement that the BLOB prologue holds was written (for the sequence).
    virtual void BlobPrologueWritten(const QString& statement) {}

    // The data set's visible columns, and the columns of the field names it holds (each
    // name read through nameOf), in their order.
    static QList<TExtractColumn*> VisibleColumns(TExtractDataSource* dataSet);
    static QList<TExtractColumn*>
    NamedColumns(TExtractDataSource* dataSet, const QStringList& fields,
                 const std::function<QString(const QString&)>& nameOf);
    // The BLOB file reference of a column (empty without an open file).
    QString BlobReference(TExtractColumn* column);

    // The dialect rules of the running ExtractData call (made once per call).
    const TTargetDialect& Dialect();
    std::unique_ptr<TTargetDialect> FDialect;
    bool FInExtractData = false;
    // A BLOB file reference was written in the running ExtractData call.
    bool FBlobFileUsed = false;
    std::unique_ptr<TStrConcatenator> FConcatenator;
};

// The extractor of a whole database: the objects and tables to extract and the
// events of an extraction. TIFMetaData is the InterBase/Firebird one.
class TMetaData : public TAbstractMetaData {
public:
    TMetaData();
    ~TMetaData() override;

    TMetaDatabase* Database = nullptr;
    QStringList Tables;
    // Name=Value lines: a table written under another name in data statements.
    QStringList TargetTableNames;
    TDataTables DataTables;
    std::function<void(TMetaData* sender, const QString& objectName, QObject* item, bool& abort)>
        OnBeforeObject;
    std::function<void(TMetaData* sender, const QString& objectName, int32_t reserved)>
        OnAfterObject;
    std::function<void(TMetaData* sender, const QString& tableName, const std::exception& error,
                       bool& abort)>
        OnDataError;
    bool DeleteBeforeInsert = false;
    bool AddSortedTablesToData = false;
    // Name=Value lines: a table's row filter (the text after WHERE).
    QStringList WhereClauses;
    std::function<void(TMetaData* sender, int64_t total)> OnProgressTotal;
    std::function<void(TMetaData* sender, int32_t stage)> OnObjectStage;
    std::function<void(TMetaData* sender, QIODevice* stream)> OnStart;

    virtual void GetObjectName(TMetaItem* item, QString& name);
    virtual void CheckDatabase();
    virtual void ExtractMetadata(QIODevice* stream) = 0;

    // The whole script as wide strings (the database designer).
    void GenerateScriptToStrings(QStringList& strings);
    void NotifyStage(int32_t stage);
};

} // namespace harlock
