/*
 * Writes the rows of a data source as a script of INSERT statements for the target dialect, and
 * builds CREATE TABLE text for such a source. ExtractData drives the work: it picks the columns,
 * collects records into blocks of text, adds the blob file statement, comment and commit where
 * needed, and writes each block to the stream. Quoting, value formatting and type names go through
 * a TTargetDialect that is built from the settings and kept for one run. Run state such as
 * Aborted, NullConverted and the dialect lives in members, so one object can serve only one
 * extraction at a time. The string-list methods run the same writers on a memory buffer and switch
 * Charset meanwhile.
 */
#include "ddl/ExtractMetaData.h"

#include "foundation/charsets/StrConcatenator.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/core/MetaObjects.h"

#include <QBuffer>
#include <QIODevice>

namespace harlock {

namespace {

constexpr const char* kLineBreak = "\r\n";

// Only the end is trimmed; the line breaks that open a block stay.
QString TrimRightText(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

} // namespace

QString StripEnclosing(const QString& name, QChar open, QChar close)
{
    // The length test keeps a lone quote from matching as both the opening and the closing
    // character: a single " comes back unchanged, while "A" gives A.
    if (name.size() >= 2 && name.startsWith(open) && name.endsWith(close))
        return name.mid(1, name.size() - 2);
    return name;
}

QString DatabaseNotSpecifiedText()
{
    return QStringLiteral("Database to extract is not specified");
}

bool IsBlobOrBytesField(TFieldType type)
{
    return IsBlobFieldType(type) || type == ftBytes || type == ftVarBytes;
}

// ---- columns and sources

TBlobFileField::TValueKind TExtractColumn::ValueKind() const
{
    const TFieldType type = FieldType();
    if (IsBlobFieldType(type))
        return vkBlob;
    if (type == ftBytes || type == ftVarBytes)
        return vkBinary;
    return vkOther;
}

TExtractColumn* TExtractDataSource::FindField(const QString& name)
{
    // Exact names are tried over all columns before case is ignored. With columns Id and ID, a
    // search for ID finds the second one, while id matches neither exactly and gets the first.
    const int count = FieldCount();
    for (int i = 0; i < count; ++i)
        if (Field(i)->FieldName() == name)
            return Field(i);
    for (int i = 0; i < count; ++i)
        if (Field(i)->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return Field(i);
    return nullptr;
}

class TMemoryExtractSource::TColumn : public TExtractColumn {
public:
    TColumn(TMemoryExtractSource* owner, int index) : FOwner(owner), FIndex(index) {}
    const TDataScriptField& Cell() const
    {
        // When the row index is past the last row, or the row is shorter than the template, the
        // template's own cell stands in, so callers get a valid reference even for a source
        // without rows.
        const TDataScriptField& header = FOwner->FTemplate.at(FIndex);
        if (FOwner->FRow < FOwner->FRows.size() && FIndex < FOwner->FRows.at(FOwner->FRow).size())
            return FOwner->FRows.at(FOwner->FRow).at(FIndex);
        return header;
    }
    QString FieldName() const override { return FOwner->FTemplate.at(FIndex).FieldName; }
    TFieldType FieldType() const override { return FOwner->FTemplate.at(FIndex).DataType; }
    bool IsNull() const override { return Cell().IsNull(); }
    TDataScriptField ScriptField() const override
    {
        // Only the value comes from the row; name, type and sizes are overwritten from the
        // template, so cells passed to AddRow need carry nothing but Value.
        TDataScriptField field = Cell();
        const TDataScriptField& header = FOwner->FTemplate.at(FIndex);
        field.FieldName = header.FieldName;
        field.DataType = header.DataType;
        field.Size = header.Size;
        field.Precision = header.Precision;
        return field;
    }
    QByteArray Bytes() const override { return Cell().AsBytes(); }

private:
    TMemoryExtractSource* FOwner;
    int FIndex;
};

TMemoryExtractSource::TMemoryExtractSource(const TRow& columns) : FTemplate(columns)
{
    // Each column keeps a pointer to this source and looks up the row at every call, so rows added
    // later are seen without rebuilding the columns.
    for (int i = 0; i < columns.size(); ++i)
        FColumns.push_back(std::make_unique<TColumn>(this, i));
}

TMemoryExtractSource::~TMemoryExtractSource() = default;

void TMemoryExtractSource::AddRow(const TRow& row)
{
    FRows.append(row);
}

void TMemoryExtractSource::Open()
{
    FActive = true;
    FRow = 0;
    ++OpenCount;
}

TExtractColumn* TMemoryExtractSource::Field(int index)
{
    return FColumns.at(size_t(index)).get();
}

// ---- TAbstractMetaData

TAbstractMetaData::TAbstractMetaData() = default;

TAbstractMetaData::~TAbstractMetaData() = default;

void TAbstractMetaData::SetBlobFileName(const QString& name)
{
    // Setting the same name again, in any letter case, keeps the open file, so its contents go on
    // growing instead of being started anew.
    if (name.compare(BlobFileName, Qt::CaseInsensitive) == 0 && BlobFile)
        return;
    // The old file is released before a new one is created. If creation throws, the name is set
    // but BlobFile is null, so the test above lets a second call with that name try again. An
    // empty name just closes the file.
    BlobFile.reset();
    BlobFileName = name;
    if (!name.isEmpty())
        BlobFile = CreateBlobFile(name);
}

std::unique_ptr<TBaseCompressedBlobFile> TAbstractMetaData::CreateBlobFile(const QString& name)
{
    return std::make_unique<TBaseCompressedBlobFile>(name, true, BlobFileCompressionLevel,
                                                     BlobFileCompressed,
                                                     TBaseCompressedBlobFile::WriteMode);
}

TTargetDialect TAbstractMetaData::MakeTargetDialect()
{
    TTargetDialect dialect(TargetDialect);
    dialect.SQLDialect = GetSQLDialect();
    dialect.QuoteReserved = GetQuoteReserved();
    // This and the callbacks below capture this object, so the dialect must not outlive it; they
    // also read its current state when called, unlike the settings assigned once here.
    dialect.IsReservedName = [this](const QString& name) { return IsReservedName(name); };
    int64_t version = 0;
    GetTargetVersion(version);
    dialect.TargetVersion = version;
    dialect.DatesAsText = DatesAsText;
    dialect.ReplaceControlChars = ReplaceControlChars;
    dialect.OnGetLobKind = OnGetLobKind;
    dialect.GetBlobText = [this](const TDataScriptField& field) { return GetBlobText(field); };
    dialect.DecodeText = [this](const QByteArray& raw) { return DecodeText(raw); };
    return dialect;
}

const TTargetDialect& TAbstractMetaData::Dialect()
{
    // Outside ExtractData the settings are read afresh on every call.
    if (!FDialect || !FInExtractData)
        FDialect = std::make_unique<TTargetDialect>(MakeTargetDialect());
    // Outside ExtractData each call destroys the previous dialect. A caller that holds this
    // reference must therefore not call Dialect(), or a method that uses it such as
    // QuoteIdentifier, until it is done with the reference.
    return *FDialect;
}

void TAbstractMetaData::QuoteIdentifier(const QString& name, QString& result)
{
    result = Dialect().QuoteIdentifier(name);
}

void TAbstractMetaData::FormatFieldValue(const TDataScriptField& field, QString& text)
{
    Dialect().FormatFieldValue(field, text);
}

void TAbstractMetaData::GetTargetVersion(int64_t& version)
{
    // Only the native dialect can take its version from the database; any other target has no
    // server here to ask and gets a default.
    if (TargetDialect == GetNativeDialect())
        GetDatabaseVersion(version);
    else
        version = DefaultTargetVersion(TargetDialect);
}

QString TAbstractMetaData::GetBlobText(const TDataScriptField& field)
{
    if (field.IsNull())
        return {};
    if (field.Value.metaType().id() == QMetaType::QString)
        return field.Value.toString();
    const QByteArray bytes = field.AsBytes();
    // Memo bytes are decoded as text. Other bytes become one character each, so byte E9 turns into
    // U+00E9 and no byte is lost or merged.
    return IsMemoFieldType(field.DataType) ? DecodeText(bytes) : QString::fromLatin1(bytes);
}

QString TAbstractMetaData::DecodeText(const QByteArray& raw)
{
    return QString::fromLatin1(raw);
}

void TAbstractMetaData::FormatComment(const QString& text, QString& result) const
{
    // The DB2 form runs to the end of the line, so its text must not contain a line break.
    result = TargetDialect == tdcDB2 ? QStringLiteral("--") + text
                                     : QStringLiteral("/* ") + text + QStringLiteral(" */");
}

void TAbstractMetaData::GetFieldTypeName(const TDataScriptField& field, QString& result)
{
    result = Dialect().GetFieldTypeName(field);
}

void TAbstractMetaData::FormatValue(const TDataScriptField& field, QString& result)
{
    bool converted = false;
    result = Dialect().FormatValue(field, converted);
    // The flag is only ever set here, so a single converted value marks the whole table;
    // ExtractData clears it at the start of a run.
    if (converted)
        NullConverted = true;
}

void TAbstractMetaData::GetCommitStatement(QString& result) const
{
    QString terminator;
    GetTerminator(terminator);
    result = QString::fromLatin1(TargetDialectRules(TargetDialect).Commit) + terminator;
}

void TAbstractMetaData::GetBeginTransaction(QString& result) const
{
    result = QString::fromLatin1(TargetDialectRules(TargetDialect).BeginTransaction);
    // A dialect without a begin statement yields empty text, not a lone terminator, and
    // ExtractData relies on that to leave the statement out.
    if (!result.isEmpty()) {
        QString terminator;
        GetTerminator(terminator);
        result += terminator;
    }
}

void TAbstractMetaData::GetTerminator(QString& result) const
{
    result = QString::fromLatin1(TargetDialectRules(TargetDialect).StatementEnd);
}

void TAbstractMetaData::FormatColumnList(const QStringList& columns, QString& result)
{
    const TTargetDialect& dialect = Dialect();
    QStringList parts;
    parts.reserve(columns.size());
    // The held dialect is used directly, as calling this class's QuoteIdentifier could replace it
    // in the middle of the loop.
    for (const QString& column : columns)
        parts << (QuoteIdentifiers ? dialect.QuoteIdentifier(column) : column);
    result = parts.join(QStringLiteral(", "));
}

void TAbstractMetaData::BuildInsertStatement(const QString& tableName, const QString& columnList,
                                             const QString& values, QString& result)
{
    // The native dialect may supply its own statement; empty text from GetInsertText means the
    // general form below is used.
    if (TargetDialect == GetNativeDialect()) {
        GetInsertText(tableName, columnList, values, result);
        if (!result.isEmpty())
            return;
    }
    // The table name arrives unquoted and is quoted here, whereas the column list and the values
    // must already be finished text.
    QString table = tableName;
    if (QuoteIdentifiers)
        QuoteIdentifier(tableName, table);
    QString terminator;
    GetTerminator(terminator);
    // Table T with columns "A, B" and values "(1, 2)" gives three lines: INSERT INTO T, then (A,
    // B) indented by two spaces, then VALUES (1, 2) with the terminator.
    result = QStringLiteral("INSERT INTO ") + table + QLatin1String(kLineBreak) +
             QStringLiteral("  (") + columnList + QStringLiteral(")\r\nVALUES ") + values +
             terminator;
}

void TAbstractMetaData::BuildCreateTable(TExtractDataSource* dataSet, const QStringList& columns,
                                         const QString& newName, const QString& tableName,
                                         QString& result)
{
    if (TargetDialect == GetNativeDialect()) {
        GetCreateTableText(dataSet, columns, newName, tableName, result);
        if (!result.isEmpty())
            return;
    }
    const TTargetDialect& dialect = Dialect();
    auto quote = [&](const QString& name) {
        return QuoteIdentifiers ? dialect.QuoteIdentifier(name) : name;
    };
    result = QStringLiteral("CREATE TABLE ") + quote(newName) + QStringLiteral(" (");
    bool first = true;
    for (int i = 0; dataSet && i < dataSet->FieldCount(); ++i) {
        TExtractColumn* column = dataSet->Field(i);
        // An empty list selects every column. Otherwise names are compared exactly, unlike in
        // FindField, and the columns keep the order of the source, not that of the list.
        if (!columns.isEmpty() && !columns.contains(column->FieldName()))
            continue;
        if (!first)
            result += QLatin1Char(',');
        first = false;
        result += QStringLiteral("\r\n   ") + quote(column->FieldName()) + QLatin1Char(' ') +
                  dialect.GetFieldTypeName(column->ScriptField());
    }
    QString terminator;
    GetTerminator(terminator);
    result += QStringLiteral("\r\n)") + terminator;
}

bool TAbstractMetaData::SupportsMultiRowInsert() const
{
    return TargetDialect == tdcDB2 || TargetDialect == tdcMSSQL || TargetDialect == tdcMySQL ||
           TargetDialect == tdcPostgreSQL;
}

bool TAbstractMetaData::ShouldCommitBlock(bool atEnd) const
{
    // With CommitAfterBlock every block is committed. Without it, InterBase and Oracle get one
    // commit after the last block and the other dialects get none.
    if (CommitAfterBlock)
        return true;
    return (TargetDialect == tdcInterBase || TargetDialect == tdcOracle) && atEnd;
}

void TAbstractMetaData::WriteText(const QString& text, QIODevice* stream)
{
    if (text.isEmpty() || !stream)
        return;
    QByteArray bytes;
    if (Charset != ctUndefined && Charset != ctUnicode) {
        bytes = EncodeText(text, Charset);
    } else {
        // An undefined charset is treated like Unicode: UTF-16 with the low byte first, whatever
        // the machine's byte order. U+0416 is written as 16 04. ExtractDataToStrings decodes
        // exactly this layout.
        bytes.resize(text.size() * 2);
        const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
        for (qsizetype i = 0; i < text.size(); ++i) {
            bytes[2 * i] = char(units[i] & 0xFF);
            bytes[2 * i + 1] = char(units[i] >> 8);
        }
    }
    // A short write raises an exception too, so a truncated script is not taken for a complete
    // one.
    if (stream->write(bytes) != bytes.size())
        throw Exception(stream->errorString());
}

void TAbstractMetaData::WriteRecordExtras(TExtractDataSource* dataSet, const QString& tableName,
                                          const QList<TDataScriptField>& row, bool columnListGiven,
                                          QString& blockText, QString& values)
{
    (void)dataSet;
    if (TargetDialect != tdcMySQL)
        return;
    Dialect().WriteRecordExtras(
        row, tableName, columnListGiven,
        [&] {
            // Runs when the dialect needs the rows gathered so far to be written first. They
            // become a statement of their own, and clearing values stops ExtractData from
            // inserting them a second time at the end of the block.
            if (values.isEmpty())
                return;
            QString statement;
            BuildInsertStatement(tableName, {}, values, statement);
            AppendStatement(tableName, blockText, statement, false, blockText);
            values.clear();
        },
        blockText);
}

void TAbstractMetaData::AppendStatement(const QString& tableName, const QString& blockText,
                                        const QString& statement, bool blankLine, QString& result)
{
    (void)tableName;
    // Working on a copy lets callers pass the same string as blockText and result, as ExtractData
    // does.
    QString text = blockText;
    // Each statement already ends with a line break, so this second one leaves an empty line
    // between two statements.
    if (!text.isEmpty())
        text += QLatin1String(kLineBreak);
    if (blankLine)
        text += QLatin1String(kLineBreak);
    text += statement + QLatin1String(kLineBreak);
    result = std::move(text);
}

QList<TExtractColumn*> TAbstractMetaData::SelectColumns(TExtractDataSource* dataSet,
                                                        const QStringList& fields)
{
    // A list as long as the source's field count is taken to mean all fields: its names and order
    // are then not looked at, and hidden columns are left out.
    if (fields.isEmpty() || fields.size() == dataSet->FieldCount())
        return VisibleColumns(dataSet);
    return NamedColumns(dataSet, fields, [](const QString& raw) {
        // Brackets come off before quotes, so ["A"] becomes A, while "[A]" becomes [A] because the
        // bracket pass has already gone by.
        return StripEnclosing(StripEnclosing(raw, QLatin1Char('['), QLatin1Char(']')),
                              QLatin1Char('"'), QLatin1Char('"'));
    });
}

QList<TExtractColumn*> TAbstractMetaData::VisibleColumns(TExtractDataSource* dataSet)
{
    QList<TExtractColumn*> columns;
    for (int i = 0; i < dataSet->FieldCount(); ++i)
        if (dataSet->Field(i)->Visible())
            columns << dataSet->Field(i);
    return columns;
}

QList<TExtractColumn*>
TAbstractMetaData::NamedColumns(TExtractDataSource* dataSet, const QStringList& fields,
                                const std::function<QString(const QString&)>& nameOf)
{
    QList<TExtractColumn*> columns;
    // Names that are not found are skipped without an error. The result follows the order of the
    // list, and a name given twice yields its column twice.
    for (const QString& raw : fields)
        if (TExtractColumn* column = dataSet->FindField(nameOf(raw)))
            columns << column;
    return columns;
}

QString TAbstractMetaData::BlobReference(TExtractColumn* column)
{
    if (!BlobFile)
        return {};
    QString reference;
    if (auto* file = dynamic_cast<TIFCompressedBlobFile*>(BlobFile.get()))
        file->ProcessValue(column, reference);
    else
        BlobFile->ProcessBlob(column, reference);
    return reference;
}

QString TAbstractMetaData::ColumnValue(TExtractColumn* column, bool& usesBlobFile)
{
    const bool binary = IsBlobOrBytesField(column->FieldType());
    // Decided before the column is asked for anything but its type, so leaving blobs out also
    // avoids reading them.
    if (binary && !ExtractBlobs)
        return QStringLiteral("NULL");
    if (column->IsNull())
        return QStringLiteral("NULL");
    if (binary && BlobsToFile) {
        // Set only when a value really goes to the file; a block whose blobs are all NULL needs no
        // statement that opens it. The caller has to pass the flag in as false.
        usesBlobFile = true;
        return BlobReference(column);
    }
    QString text;
    FormatValue(column->ScriptField(), text);
    return text;
}

void TAbstractMetaData::ExtractData(QIODevice* stream, TExtractDataSource* dataSet,
                                    const QString& tableName, const QString& sourceName,
                                    const QStringList& fields, const QString& targetName)
{
    if (!stream || !dataSet)
        return;
    QString name = targetName.isEmpty() ? tableName : targetName;
    if (UsesPlainWriterRules()) {
        AdjustTargetName(tableName, name);
        name = name.trimmed();
    }
    // Built once for the run; without FInExtractData, Dialect() would build a new one for each
    // value.
    FDialect = std::make_unique<TTargetDialect>(MakeTargetDialect());
    FInExtractData = true;
    // Resets the flag on every way out, including an abort or an exception. If it stayed set,
    // later calls would go on using the settings of this run.
    struct TLeave {
        bool& Flag;
        ~TLeave() { Flag = false; }
    } leave{FInExtractData};
    int64_t recordNo = 0;
    int64_t lastBlockEnd = 0;
    Aborted = false;
    NullConverted = false;
    FBlobFileUsed = false;
    // The mark is written only into an empty stream, so several tables extracted into one stream
    // share a single mark at its start.
    if (UsesPlainWriterRules() && WriteByteOrderMark && stream->size() == 0)
        WriteCharsetBOM(stream, Charset);

    if (OnBeforeTableData)
        OnBeforeTableData(this, tableName);
    BeforeTableData(stream, dataSet, tableName, sourceName, fields, targetName);
    // Pairs with BeforeTableData and runs after success, an abort or an exception during the
    // extraction, so that it can undo what was set up there. OnAfterTableData, by contrast, is
    // called only when the run completes.
    auto finish = [&] {
        AfterTableData(stream, dataSet, tableName, sourceName, fields, targetName);
    };
    try {
        if (dataSet->Active())
            dataSet->First();
        else
            OpenDataSet(dataSet);

        const QList<TExtractColumn*> columns = SelectColumns(dataSet, fields);
        QStringList writtenNames;
        for (TExtractColumn* column : columns)
            writtenNames << column->FieldName();
        QString columnList;
        // Under the plain writer rules the list names the columns really written; otherwise it
        // repeats the caller's list, which may be empty.
        FormatColumnList(UsesPlainWriterRules() ? writtenNames : fields, columnList);
        const bool multiRow = UseMultiRowInsert();
        const int64_t limit = BlockTextLimit();
        QString commit, begin;
        GetCommitStatement(commit);
        GetBeginTransaction(begin);
        const bool empty = dataSet->IsEmpty();

        // Each pass builds and writes one block, so only one block of text is held in memory. The
        // inner loop adds records until a limit or the end of the data is reached.
        while (!dataSet->Eof() && !empty) {
            QString blockText;
            QString values;
            bool blockUsesBlobFile = false;
            for (;;) {
                // An abort can come through the handler's argument or through the Aborted member.
                // recordNo still counts the finished records, so the first call receives 0.
                bool abort = Aborted;
                if (OnRecord)
                    OnRecord(this, tableName, recordNo, abort);
                if (abort || Aborted) {
                    // Records collected since the last write are dropped; blocks already in the
                    // stream stay there.
                    Aborted = true;
                    finish();
                    return;
                }
                if (multiRow) {
                    // In multi-row mode values grows over the whole block into one list, such as
                    // (1, 2),(3, 4) with a line break before each row. Otherwise it is started
                    // afresh for each record.
                    if (!values.isEmpty())
                        values += QLatin1Char(',');
                    values += QStringLiteral("\r\n  (");
                } else {
                    values = QStringLiteral("(");
                }
                QList<TDataScriptField> row;
                bool firstValue = true;
                for (TExtractColumn* column : columns) {
                    if (!firstValue)
                        values += QStringLiteral(", ");
                    firstValue = false;
                    bool usesFile = false;
                    values += ColumnValue(column, usesFile);
                    if (usesFile) {
                        FBlobFileUsed = true;
                        blockUsesBlobFile = true;
                    }
                    // The base WriteRecordExtras needs the fields for MySQL alone, so row stays
                    // empty for every other dialect and an override must expect that.
                    if (TargetDialect == tdcMySQL)
                        row << column->ScriptField();
                }
                values += QLatin1Char(')');
                ++recordNo;
                if (!multiRow) {
                    QString statement;
                    BuildInsertStatement(name, columnList, values, statement);
                    AppendStatement(tableName, blockText, statement,
                                    !UsesPlainWriterRules() && recordNo == 1, blockText);
                    values.clear();
                }
                // Has to come before Next, while the source still stands on the record just
                // written.
                WriteRecordExtras(dataSet, name, row, !columnList.isEmpty(), blockText, values);
                dataSet->Next();
                const bool atEnd = dataSet->Eof();
                // With RecordsInBlock 500, blocks end after records 500, 1000 and so on, and after
                // the last record; zero or less makes each record its own block. The text limit is
                // tested after a record has been added, so a block may run past it.
                if (RecordsInBlock <= 0 || recordNo % RecordsInBlock == 0 || atEnd ||
                    (limit > 0 && blockText.size() > limit))
                    break;
            }
            // values can be empty here when the extras of the last record have already flushed it.
            if (multiRow && !values.isEmpty()) {
                QString statement;
                BuildInsertStatement(name, columnList, values, statement);
                AppendStatement(tableName, blockText, statement, false, blockText);
            }
            QString prologue;
            // Either every block from the first blob reference of this run onwards repeats the
            // opening statement, or only the first block that needs it has one. BlobCommentWritten
            // is not reset here, so a later table written by the same object does not repeat it.
            const bool wantPrologue = PrologueForEveryBlock()
                                          ? FBlobFileUsed
                                          : (blockUsesBlobFile && !BlobCommentWritten);
            if (wantPrologue) {
                if (AddComments) {
                    FormatComment(
                        QStringLiteral("Opening the file containing data for BLOB fields"),
                        prologue);
                }
                QString terminator;
                GetTerminator(terminator);
                // The file name is a string constant of the script.
                QString fileName = BlobFileName;
                // Apostrophes are doubled, so it's.lob is put in as it''s.lob.
                fileName.replace(QLatin1Char('\''), QStringLiteral("''"));
                const QString statement =
                    GetBlobFileStatement().replace(QLatin1String("%s"), fileName) + terminator;
                prologue += QStringLiteral("\r\n\r\n") + statement;
                BlobCommentWritten = true;
                BlobPrologueWritten(statement);
            }
            // With RecordsInBlock 500 and 1200 records the comments read 1 - 500, 501 - 1000 and
            // 1001 - 1200. Blocks of a single record get none.
            if (AddComments && RecordsInBlock > 1) {
                QString comment;
                FormatComment(QStringLiteral("Data for the '%1' table  (Records %2 - %3)")
                                  .arg(name)
                                  .arg(lastBlockEnd + 1)
                                  .arg(recordNo),
                              comment);
                blockText = comment + QStringLiteral("\r\n\r\n") + blockText;
                lastBlockEnd = recordNo;
            }
            blockText =
                prologue + QStringLiteral("\r\n\r\n") + blockText + QStringLiteral("\r\n\r\n");
            // The source has already moved on, so Eof here means that this block was the last. The
            // begin statement is added only together with a commit, and trimming keeps exactly one
            // empty line between the parts.
            if (ShouldCommitBlock(dataSet->Eof()) && !blockText.isEmpty()) {
                QString head;
                if (!begin.isEmpty())
                    head = begin.trimmed() + QStringLiteral("\r\n\r\n");
                blockText = head + blockText.trimmed() + QStringLiteral("\r\n\r\n") +
                            commit.trimmed() + QStringLiteral("\r\n\r\n");
            }
            // Only the last block loses its trailing line breaks; earlier ones need them to stay
            // apart from what follows.
            if (UsesPlainWriterRules() && dataSet->Eof())
                blockText = TrimRightText(blockText);
            WriteText(blockText, stream);
            // Runs after the block is written and passes the running total of records, which tells
            // how far the extraction has come.
            if (UsesPlainWriterRules() && !dataSet->Eof() && HasRecordLimit(sourceName))
                ReopenLimitedQuery(dataSet, sourceName, fields, recordNo);
        }
    } catch (...) {
        finish();
        throw;
    }
    // Each table is listed once, under its source name and not the target name. An abort or an
    // exception leaves before this point.
    if (UsesPlainWriterRules() && NullConverted && !NullConvertedTables.contains(tableName))
        NullConvertedTables << tableName;
    if (OnAfterTableData)
        OnAfterTableData(this, tableName);
    finish();
}

void TAbstractMetaData::ExtractDataToStrings(QStringList& strings, TExtractDataSource* dataSet,
                                             const QString& tableName, const QString& sourceName,
                                             const QStringList& fields, const QString& targetName)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    // Writing the mark first makes the stream non-empty, so ExtractData does not add a mark of its
    // own and the text always starts at byte 2.
    buffer.write("\xFF\xFE", 2);
    const TCharsetType saved = Charset;
    // WriteText reads this member, so it has to be switched for the run and put back even when the
    // extraction throws.
    Charset = ctUnicode;
    try {
        ExtractData(&buffer, dataSet, tableName, sourceName, fields, targetName);
    } catch (...) {
        Charset = saved;
        throw;
    }
    Charset = saved;
    QString text;
    // Two bytes of mark and two per character: a buffer of 12 bytes holds 5 characters.
    const qsizetype units = (bytes.size() - 2) / 2;
    text.resize(units);
    for (qsizetype i = 0; i < units; ++i)
        text[i] = QChar(uint8_t(bytes[2 + 2 * i]) | (uint16_t(uint8_t(bytes[3 + 2 * i])) << 8));
    strings = text.split(QStringLiteral("\r\n"));
    // A line break at the very end would otherwise show up as an extra empty line.
    if (!strings.isEmpty() && strings.last().isEmpty())
        strings.removeLast();
}

// ---- TMetaData

TMetaData::TMetaData() = default;

TMetaData::~TMetaData() = default;

void TMetaData::GetObjectName(TMetaItem* item, QString& name)
{
    name = item ? QString::fromUtf8(item->GetName()) : QString();
}

void TMetaData::CheckDatabase()
{
    // Called before any setting is switched, so this exception leaves the object unchanged.
    if (!Database)
        throw Exception(DatabaseNotSpecifiedText());
}

void TMetaData::GenerateScriptToStrings(QStringList& strings)
{
    CheckDatabase();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    const TCharsetType saved = Charset;
    Charset = ctUtf8;
    try {
        ExtractMetadata(&buffer);
    } catch (...) {
        Charset = saved;
        throw;
    }
    Charset = saved;
    QByteArray body = bytes;
    // The mark is optional here and does not belong to the first line.
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    strings = QString::fromUtf8(body).split(QStringLiteral("\r\n"));
    if (!strings.isEmpty() && strings.last().isEmpty())
        strings.removeLast();
}

void TMetaData::NotifyStage(int32_t stage)
{
    if (OnObjectStage)
        OnObjectStage(this, stage);
}

} // namespace harlock
