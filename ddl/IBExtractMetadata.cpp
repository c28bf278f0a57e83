/*
 * Turns a database's object definitions, table rows, comments and grants into an SQL script on a
 * stream, and fills a parallel compile sequence with the same statements. An extraction copies the
 * chosen names into per-kind work lists, completes them with the checks, computed columns and
 * expression indices of the tables, and then writes the definitions either in a fixed order of
 * kinds or along dependency chains. What would slow down or block loading is held back: rows go in
 * first, then triggers, expression indices, checks, foreign keys and grants. Object texts come
 * from sources that are cached per kind and steered by the database's definition options, so
 * option changes are stacked and must be undone in pairs. The work lists shrink while
 * dependency-ordered output is written, which is why later steps use copies made beforehand.
 */
#include "ddl/IBExtractMetadata.h"

#include "ibmodel/IBPsqlBuilders.h"
#include "ibmodel/IBScriptStatements.h"

#include "ibmodel/IBAllDependencies.h"
#include "ibmodel/IBDatabaseStatements.h"
#include "ibmodel/IBGrants.h"
#include "ibmodel/IBJournals.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBObjectCodes.h"
#include "ibmodel/IBQueryBrackets.h"
#include "ibmodel/IBScriptStatements.h"
#include "ibmodel/IBTables.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibQuery.h"
#include "sqlparse/script/IFCompileStatements.h"

#include <QIODevice>
#include <QMultiHash>
#include <QSet>

#include <algorithm>

namespace harlock {

namespace {

// One row per kind that can be extracted. A kind without a row is outside the extract set, and
// Grants marks the kinds whose names are copied to the grant lists. Both texts are patterns in
// which FormatHeader puts the object name for `%s`.
struct TKindInfo {
    TIFDBObject Kind;
    bool Grants;
    const char* Definition;
    const char* Drop;
};

// The extract set in ascending kind order, with the grant set and the headers.
const TKindInfo kKinds[] = {
    {ifobDomain, false, "Definition for the `%s` domain : ", "Drop the `%s` domain : "},
    {ifobTable, true, "Structure for the `%s` table : ", "Drop the `%s` table : "},
    {ifobView, true, "Definition for the `%s` view : ", "Drop the `%s` view : "},
    {ifobComputedField, false, "Definition for the `%s` field : ", "Drop the `%s` field : "},
    {ifobCheck, false, "Definition for the `%s` check : ", "Drop the `%s` check : "},
    {ifobExpressionIndex, false, "Definition for the `%s` index : ", "Drop the `%s` index : "},
    {ifobProcedure, true, "Definition for the `%s` procedure : ", "Drop the `%s` procedure : "},
    {ifobTrigger, true, "Definition for the `%s` trigger : ", "Drop the `%s` trigger : "},
    {ifobDBTrigger, true, "Definition for the `%s` trigger : ", "Drop the `%s` trigger : "},
    {ifobGenerator, false, "Definition for the `%s` generator : ", "Drop the `%s` generator : "},
    {ifobException, false, "Definition for the `%s` exception : ", "Drop the `%s` exception : "},
    {ifobCollation, false, "Definition for the `%s` collation: ", "Drop the `%s` collation : "},
    {ifobUDF, false, "Definition for the `%s` UDF : ", "Drop for the `%s` UDF : "},
    {ifobFunction, false,
     "Definition for the `%s` SQL function : ", "Drop the `%s` SQL function : "},
    {ifobBlobFilter, false,
     "Definition for the `%s` BLOB filter : ", "Drop the `%s` BLOB filter : "},
    {ifobEmbeddedUser, true,
     "Definition for the `%s` embedded user: ", "Drop the `%s` embedded user : "},
    {ifobRole, true, "Definition for the `%s` role : ", "Drop the `%s` role : "},
    {ifobPackage, false, "Definition for the `%s` package : ", "Drop the `%s` package : "},
};

// The longest binary literal the server takes.
constexpr qsizetype kBinaryLiteralLimit = 32765;

// A null result is meaningful: it says that the kind is not in the extract set, and InExtractSet
// is built on just that. Callers test it before reading the headers or the grant flag.
const TKindInfo* FindKind(TIFDBObject kind)
{
    for (const TKindInfo& info : kKinds)
        if (info.Kind == kind)
            return &info;
    return nullptr;
}

// Mode 0 writes an object in one go. Modes 1 and 2 split it into a first part that others can
// refer to and a second part that needs those others, for example a procedure with an empty body
// and later its real one. ApplyModeOptions turns the mode into definition options.
struct TKindStep {
    TIFDBObject Kind;
    int Mode;
};

// The order of kinds without dependency sorting: tables before the module
// headers that name their columns, the headers before the computed columns and
// views that call them, the bodies last. The foreign keys are not in it: they
// are written once, after the data; triggers and expression indices are held
// back until the data is in.
const TKindStep kKindOrder[] = {
    {ifobCollation, 0},       {ifobGenerator, 0},     {ifobException, 0}, {ifobBlobFilter, 0},
    {ifobDomain, 1},          {ifobUDF, 0},           {ifobTable, 1},     {ifobProcedure, 1},
    {ifobFunction, 1},        {ifobComputedField, 0}, {ifobView, 0},      {ifobPackage, 0},
    {ifobProcedure, 2},       {ifobFunction, 2},      {ifobDomain, 2},    {ifobExpressionIndex, 0},
    {ifobCheck, 0},           {ifobTrigger, 0},       {ifobDBTrigger, 0}, {ifobRole, 0},
    {ifobEmbeddedUser, 0},
};

// Kinds whose definitions wait until the data is loaded: a trigger would fire
// for every loaded row, an expression index would be kept up on every insert.
bool WaitsForData(TIFDBObject kind)
{
    // WriteObject asks this only in the create phase and while FHoldingForData is set. Once the
    // data is written, the same kinds pass straight through.
    return kind == ifobTrigger || kind == ifobDBTrigger || kind == ifobExpressionIndex;
}

// The names in an order where each comes after those it needs (needs: name ->
// names), else in the order given; names in a cycle keep the order given.
std::vector<QString> DependencyOrder(const std::vector<QString>& names,
                                     const QMultiHash<QString, QString>& needs)
{
    // Repeated passes over the names, each placing those whose needs are already placed. With A,
    // B, C given and A needing C, the first pass places B and C, the second places A, so the
    // result is B, C, A.
    std::vector<QString> result;
    // As a set, pending holds a repeated name once, so a duplicate in the input appears once in
    // the result.
    QSet<QString> pending(names.begin(), names.end()), done;
    result.reserve(names.size());
    while (!pending.isEmpty()) {
        bool progress = false;
        for (const QString& name : names) {
            if (!pending.contains(name))
                continue;
            // Only a name that is still pending blocks. Needs outside the given names are ignored,
            // and so is a name that needs itself, which could otherwise never become ready.
            bool ready = true;
            for (auto it = needs.find(name); it != needs.end() && it.key() == name; ++it)
                if (pending.contains(it.value()) && it.value() != name)
                    ready = false;
            if (!ready)
                continue;
            result.push_back(name);
            pending.remove(name);
            progress = true;
        }
        // A pass without progress means that what is left is in a cycle or waits for one. Emitting
        // all of it empties the pending set, and that is what ends the outer loop.
        if (!progress)
            for (const QString& name : names)
                if (pending.remove(name))
                    result.push_back(name);
    }
    return result;
}

// The key is the kind number directly followed by the name, so kind 5 and name CALC give "5CALC".
// It has to agree with TDepObject::Key(), because ShouldWriteObject looks up this form in sets
// that ApplySortResult fills with the other.
QString KeyOf(TIFDBObject kind, const QString& name)
{
    return QString::number(int(kind)) + name;
}

// Plain text replacement and not printf formatting, so a percent sign inside an object name stays
// as it is.
QString FormatHeader(const char* pattern, const QString& name)
{
    QString text = QString::fromLatin1(pattern);
    text.replace(QLatin1String("%s"), name);
    return text;
}

// Looks up a "name=value" line; the first matching line wins and the name is compared without
// regard to case. The found flag separates a line with an empty value from no line at all, since
// both return an empty string.
QString ValueOfLine(const QStringList& lines, const QString& name, bool& found)
{
    found = false;
    for (const QString& line : lines) {
        // Only the first equals sign splits the line, so a condition may contain more of them:
        // "ORDERS=ID=5" yields the name ORDERS and the value "ID=5".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (line.left(eq).compare(name, Qt::CaseInsensitive) == 0) {
            found = true;
            return line.mid(eq + 1);
        }
    }
    return {};
}

// The kind code of one statement of an object's text.
int StatementKindOf(const QString& statement, int createCode)
{
    // The longest prefix tested has 11 characters, so 24 are enough and a long procedure body is
    // not upper-cased as a whole. The text of one object can carry its comments and grants behind
    // the CREATE, and those statements get codes of their own.
    const QString head = statement.left(24).trimmed().toUpper();
    if (head.startsWith(QLatin1String("COMMENT ON")) ||
        head.startsWith(QLatin1String("UPDATE RDB$")))
        return 149;
    if (head.startsWith(QLatin1String("GRANT ")))
        return 142;
    return createCode;
}

} // namespace

// ---- script statements

QStringList SplitScriptStatements(const QString& text)
{
    // Scans the text once and cuts it where the current terminator stands outside quotes and
    // comments. For "SET TERM ^ ;CREATE ... ; END^SET TERM ; ^" only the CREATE statement is
    // returned, with its inner semicolon kept; the two SET TERM statements just switch the
    // terminator.
    QStringList statements;
    QString terminator = QStringLiteral(";");
    qsizetype start = 0;
    const qsizetype n = text.size();
    // Ends the statement before `end`; a SET TERM changes the terminator.
    auto flush = [&](qsizetype end) {
        QString statement = text.mid(start, end - start).trimmed();
        // Advances past the terminator that ended this statement. This must come before a SET TERM
        // below replaces it, because the old one's length is what counts.
        start = end + terminator.size();
        // Comments in front of a statement are no part of it.
        for (;;) {
            if (statement.startsWith(QLatin1String("/*"))) {
                // An unclosed block comment swallows the rest, so the statement becomes empty and
                // is dropped. The loop goes round again because several comments of both styles
                // may stand in a row.
                const qsizetype close = statement.indexOf(QLatin1String("*/"), 2);
                statement = close < 0 ? QString() : statement.mid(close + 2).trimmed();
            } else if (statement.startsWith(QLatin1String("--"))) {
                // A line comment without a line end has nothing behind it, so here too the
                // statement becomes empty.
                const qsizetype line = statement.indexOf(QLatin1Char('\n'));
                statement = line < 0 ? QString() : statement.mid(line + 1).trimmed();
            } else {
                break;
            }
        }
        // Two terminators in a row, or a piece made of comments alone, yield no statement.
        if (statement.isEmpty())
            return;
        // SET TERM directs the splitting and is not handed on as a statement. The prefix including
        // its trailing blank is 9 characters long, hence the offset below.
        if (statement.startsWith(QLatin1String("SET TERM "), Qt::CaseInsensitive)) {
            terminator = statement.mid(9).trimmed();
            // An empty terminator would match at every position without moving the scan forward,
            // so the loop would not end.
            if (terminator.isEmpty())
                terminator = QStringLiteral(";");
            return;
        }
        statements << statement;
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        // Skips string literals and quoted identifiers whole, so a terminator inside them does not
        // cut. A doubled quote counts as content: in 'it''s; ok' the scan runs to the last quote.
        // Without a closing quote the position goes past the end and the rest becomes one
        // statement.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            while (j < n) {
                if (text.at(j) == c) {
                    if (j + 1 < n && text.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            i = j + 1;
            continue;
        }
        // Terminators inside comments are passed over as well. The comment text itself stays in
        // the statement unless it stands in front of it, where flush removes it.
        if (c == QLatin1Char('/') && i + 1 < n && text.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && text.at(i + 1) == QLatin1Char('-')) {
            const qsizetype end = text.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end + 1;
            continue;
        }
        // The comparison covers the whole terminator, so one of several characters, such as "!!",
        // works too. The view avoids copying the remaining text at each position.
        if (QStringView(text).mid(i).startsWith(terminator)) {
            // The length is read before flush, since flush may install another terminator while
            // the text at this position is still the old one.
            const qsizetype length = terminator.size();
            flush(i);
            i += length;
            continue;
        }
        ++i;
    }
    // The last statement may lack a terminator and is still returned. When the text ended with
    // one, start already equals the length and nothing is flushed.
    if (start < n)
        flush(n);
    return statements;
}

// ---- TIFMetaData

TIFMetaData::TIFMetaData() : CompileSequence(std::make_unique<TIFCompileSequence>(nullptr))
{
    // With ExtractBlobs off, ColumnValue writes NULL for BLOB columns. The target dialect set here
    // is the one for which it considers binary literals.
    ExtractBlobs = true;
    TargetDialect = tdcInterBase;
}

TIFMetaData::~TIFMetaData()
{
    // The sources were created with a reference to this object, so they are destroyed first, while
    // its other members still exist.
    FSources.clear();
    BlobFile.reset();
}

void TIFMetaData::SetDatabase(TIFDatabase* database)
{
    // The cached sources belong to the previous database and would go on answering from it, so
    // they are dropped and created again on demand. The name lists are left as they are.
    Database = database;
    FSources.clear();
}

TIFDatabase* TIFMetaData::GetExtractDatabase() const
{
    // Gives null both when no database is set and when the object is of another class. The other
    // methods treat the two cases alike.
    return qobject_cast<TIFDatabase*>(Database);
}

bool TIFMetaData::InExtractSet(TIFDBObject kind)
{
    return FindKind(kind) != nullptr;
}

bool TIFMetaData::InGrantSet(TIFDBObject kind)
{
    // A kind outside the table counts as one without grants.
    const TKindInfo* info = FindKind(kind);
    return info && info->Grants;
}

QString TIFMetaData::DefinitionHeader(TIFDBObject kind)
{
    // Returns the raw pattern with `%s` still in it; a kind outside the extract set gives an empty
    // string.
    const TKindInfo* info = FindKind(kind);
    return info ? QString::fromLatin1(info->Definition) : QString();
}

QString TIFMetaData::DropHeader(TIFDBObject kind)
{
    const TKindInfo* info = FindKind(kind);
    return info ? QString::fromLatin1(info->Drop) : QString();
}

QStringList* TIFMetaData::CreateList(TIFDBObject kind)
{
    // Maps a kind to the list of names the caller has chosen. Checks, computed columns and
    // expression indices have no such list and give null, because the extraction derives them from
    // the chosen tables.
    switch (kind) {
    case ifobTable:
        return &Tables;
    case ifobDomain:
        return &Domains;
    case ifobGenerator:
        return &Generators;
    case ifobException:
        return &Exceptions;
    case ifobUDF:
        return &UDFs;
    case ifobBlobFilter:
        return &BlobFilters;
    case ifobView:
        return &Views;
    case ifobProcedure:
        return &Procedures;
    case ifobTrigger:
        return &Triggers;
    case ifobRole:
        return &Roles;
    case ifobDBTrigger:
        return &DBTriggers;
    case ifobEmbeddedUser:
        return &EmbeddedUsers;
    case ifobCollation:
        return &Collations;
    case ifobFunction:
        return &Functions;
    case ifobPackage:
        return &Packages;
    default:
        return nullptr;
    }
}

TIFExtractSourceFactory& ExtractSourceFactory()
{
    // One factory is shared by all instances, and the returned reference can be assigned to. A new
    // factory affects only sources not created yet, since existing ones stay cached in FSources.
    static TIFExtractSourceFactory factory;
    return factory;
}

TIFExtractKindSource* TIFMetaData::Source(TIFDBObject kind)
{
    // Sources are created on first use and owned by FSources, so the returned pointer is valid
    // until the cache is cleared by SetDatabase or the destructor.
    auto it = FSources.find(kind);
    if (it != FSources.end())
        return it->second.get();
    // A null result is cached too, whether there was no database or the factory gave nothing. The
    // kind then stays without a source until SetDatabase clears the cache.
    std::unique_ptr<TIFExtractKindSource> source;
    if (GetExtractDatabase()) {
        const TIFExtractSourceFactory& factory = ExtractSourceFactory();
        source = factory ? factory(*this, kind) : CreateDefaultExtractSource(*this, kind);
    }
    // The pointer is taken before the move, which leaves the local unique_ptr empty.
    TIFExtractKindSource* result = source.get();
    FSources[kind] = std::move(source);
    return result;
}

void TIFMetaData::RunQuery(const QString& sql, const std::function<void(TFIBQuery&)>& row)
{
    // Without a database this does nothing and the callback is not called, so callers see the same
    // as for an empty result.
    TIFDatabase* db = GetExtractDatabase();
    if (!db)
        return;
    // The callback gets the query positioned on the current row and must only read it; this loop
    // does the stepping. An exception from the callback leaves the loop and reaches the caller.
    WithInternalQuery(db, [&](TFIBQuery& query) {
        query.SetSQLText(sql);
        query.ExecQuery();
        while (!query.Eof()) {
            row(query);
            query.Next();
        }
        query.Close();
    });
}

void TIFMetaData::SelectAllObjects(bool withData)
{
    // The kinds are read in one transaction: a transaction per read would cost
    // a commit each.
    TIFDatabase* db = GetExtractDatabase();
    // The bracket is opened only on a connection that is already open. Otherwise the reads go
    // ahead without a surrounding transaction.
    const bool bracket = db && db->GetConnected();
    if (bracket) {
        db->AcquireConnection();
        db->StartTransaction(false);
    }
    // Undoes exactly what was opened above, in reverse order: transaction first, then connection.
    // It runs on both the normal and the failing path, so the counts stay balanced.
    auto done = [&] {
        if (!bracket)
            return;
        db->CommitTransaction(false);
        db->ReleaseConnection();
    };
    try {
        // Kinds without a list of their own are passed over, and a kind without a source keeps the
        // names its list had before.
        for (const TKindInfo& info : kKinds) {
            QStringList* list = CreateList(info.Kind);
            if (!list)
                continue;
            if (TIFExtractKindSource* source = Source(info.Kind))
                *list = source->ObjectNames();
        }
    } catch (...) {
        done();
        throw;
    }
    done();
    // Replaces any earlier choice of data tables by all tables just read, with no column
    // selection, which later means every column that can be loaded.
    if (withData) {
        DataTables.Clear();
        for (const QString& table : Tables)
            DataTables.Add()->TableName = table.toUtf8();
    }
}

std::unique_ptr<TBaseCompressedBlobFile> TIFMetaData::CreateBlobFile(const QString& name)
{
    auto file =
        std::make_unique<TIFCompressedBlobFile>(name, TBaseCompressedBlobFile::WriteMode,
                                                BlobFileCompressed, BlobFileCompressionLevel, true);
    // Records the connection's character set name with the file. Without a database the name keeps
    // the value the file object starts with.
    if (TIFDatabase* db = GetExtractDatabase())
        file->CharsetName = QString::fromUtf8(db->GetCharSet());
    return file;
}

void TIFMetaData::GetDatabaseVersion(int64_t& version)
{
    TIFDatabase* db = GetExtractDatabase();
    // Scales the version to an integer, so 2.5 is reported as 25. Zero stands for no database.
    version = db ? int64_t(db->GetServerVersion() * 10) : 0;
}

bool TIFMetaData::GetQuoteReserved()
{
    TIFDatabase* db = GetExtractDatabase();
    // Without a database, reserved words are quoted.
    return db ? db->QuoteReserved() : true;
}

int TIFMetaData::GetSQLDialect()
{
    TIFDatabase* db = GetExtractDatabase();
    // Dialect 3 is assumed while no database is set.
    return db ? db->GetSQLDialect() : 3;
}

bool TIFMetaData::IsReservedName(const QString& name)
{
    return IsReservedWord(name, GetExtractDatabase());
}

QString TIFMetaData::GetBlobText(const TDataScriptField& field)
{
    // A null field and an empty BLOB both come back as an empty string, so a caller that must tell
    // them apart has to test the field itself.
    if (field.IsNull())
        return {};
    // Text BLOBs arrive decoded through the connection's character set.
    if (field.Value.metaType().id() == QMetaType::QString)
        return field.Value.toString();
    // Latin-1 maps each byte to the code point of the same value, so raw bytes go through without
    // loss.
    return QString::fromLatin1(field.AsBytes());
}

QString TIFMetaData::DecodeText(const QByteArray& raw)
{
    // Converts raw bytes by the connection's character set. NONE and sets without a known table
    // fall back to Latin-1, UTF8 is decoded as such, and the remaining ones go through a table of
    // one character per byte.
    TIFDatabase* db = GetExtractDatabase();
    const TIBCharset charset =
        IBCharsetFromName(db ? QString::fromUtf8(db->GetCharSet()) : QString());
    if (charset == IBCharsetFromName(QStringLiteral("NONE")))
        return QString::fromLatin1(raw);
    if (charset == IBCharsetFromName(QStringLiteral("UTF8")))
        return QString::fromUtf8(raw);
    const TCharsetType type = IBCharsetToCharsetType(charset);
    if (type == ctUndefined)
        return QString::fromLatin1(raw);
    // One byte gives one character here, so the result can be allocated at its final length and
    // filled in place without initialising it first.
    const char16_t* table = GetCharsetTable(type);
    QString text(raw.size(), Qt::Uninitialized);
    // The cast to uint8_t matters: where char is signed, a byte such as 0xE9 would otherwise
    // become a negative index.
    for (qsizetype i = 0; i < raw.size(); ++i)
        text[i] = QChar(table[uint8_t(raw.at(i))]);
    return text;
}

void TIFMetaData::CheckDatabase()
{
    // A cast that fails counts as no database, so a database object of another class is refused as
    // well.
    if (!GetExtractDatabase())
        throw Exception(DatabaseNotSpecifiedText());
}

void TIFMetaData::ReopenLimitedQuery(TExtractDataSource*, const QString&, const QStringList&,
                                     int64_t)
{
    throw Exception(QStringLiteral("TIFMetaData.ReopenLimitedQuery is not implemented"));
}

void TIFMetaData::AppendStatement(const QString& tableName, const QString& blockText,
                                  const QString& statement, bool blankLine, QString& result)
{
    // The result starts as a copy of the block so far, and the new statement is added behind it.
    // AddToSequence and AddToScript are handed on, so the sequence and the script text can be
    // served independently of each other.
    result = blockText;
    AddScriptStatement(result, CompileSequence.get(), 177, blankLine, {}, AddToSequence,
                       AddToScript, tableName, statement);
}

void TIFMetaData::BlobPrologueWritten(const QString& statement)
{
    // The prologue is only of interest to the compile sequence here, so nothing happens when
    // statements are not collected there.
    if (!AddToSequence)
        return;
    // One entry per BLOB file is enough. The kind and the file name must both match, so a second
    // file still gets an entry of its own.
    for (int64_t i = 0; i < CompileSequence->Count(); ++i)
        if (CompileSequence->GetStatement(i)->Kind == skSetBlobFile &&
            CompileSequence->GetStatement(i)->GetArgumentText() == BlobFileName)
            return;
    // Inserted at the front, because statements already in the sequence may refer to the file and
    // need it to be set before they run.
    TBaseStatement* item = CompileSequence->Insert(0);
    if (auto* ifItem = dynamic_cast<TIFCompileStatement*>(item))
        ifItem->Kind = skSetBlobFile;
    QString sql = statement;
    // Statements in the sequence carry no terminator, as is also the case for those
    // SplitScriptStatements delivers, so a trailing semicolon is removed.
    if (sql.endsWith(QLatin1Char(';')))
        sql.chop(1);
    item->SetSQLText(sql);
    item->SetArgumentText(BlobFileName);
}

void TIFMetaData::GetInsertText(const QString& tableName, const QString& columns,
                                const QString& values, QString& text)
{
    // The values must bring their own parentheses, while the column list gets them here. ORDERS
    // with "ID, QTY" and "(1, 5)" gives INSERT INTO ORDERS (ID, QTY), a line break, and VALUES (1,
    // 5).
    const QString table = QuoteName(GetExtractDatabase(), tableName);
    // Both branches pass all texts in a single arg call, which replaces the places in one go.
    // Chained calls would substitute again inside a value that happens to contain "%2" or "%3".
    if (columns.isEmpty())
        text = QStringLiteral("INSERT INTO %1\r\nVALUES %2;").arg(table, values);
    else
        text = QStringLiteral("INSERT INTO %1 (%2)\r\nVALUES %3;").arg(table, columns, values);
}

void TIFMetaData::GetCreateTableText(TExtractDataSource* dataSet, const QStringList& columns,
                                     const QString& newName, const QString& tableName,
                                     QString& text)
{
    (void)dataSet;
    // The text is cleared first, so a missing database, source or table leaves an empty string and
    // not the caller's old content.
    text.clear();
    TIFDatabase* db = GetExtractDatabase();
    auto* tables = dynamic_cast<TIFTableExtractSource*>(Source(ifobTable));
    if (!db || !tables)
        return;
    TIFTable* table = tables->Table(tableName);
    if (!table)
        return;
    // The chosen columns with their types only: no defaults, keys, indices or checks.
    QStringList definitions;
    // The columns come out in the order of the table and not in that of the given list. An empty
    // list takes them all.
    for (int32_t i = 0; i < table->GetFields()->Count(); ++i) {
        TIFField* field = table->GetFields()->GetItem(i);
        const QString name = QString::fromUtf8(field->GetName());
        // The names are compared exactly, including case, so the list must hold them as the
        // database stores them.
        if (!columns.isEmpty() && !columns.contains(name))
            continue;
        definitions << QStringLiteral("\r\n  ") + QuoteName(db, name) + QLatin1Char(' ') +
                           field->GetTypeText();
    }
    // Each definition begins with its own line break, so joining with a bare comma puts one column
    // on each line.
    text = QStringLiteral("CREATE TABLE %1 (%2);")
               .arg(QuoteName(db, newName), definitions.join(QLatin1Char(',')));
}

QList<TExtractColumn*> TIFMetaData::SelectColumns(TExtractDataSource* dataSet,
                                                  const QStringList& fields)
{
    // An empty selection means the visible columns. Otherwise the names are looked up after square
    // brackets around them are stripped, so "[QTY]" and "QTY" mean the same column.
    if (fields.isEmpty())
        return VisibleColumns(dataSet);
    return NamedColumns(dataSet, fields, [](const QString& raw) {
        return StripEnclosing(raw, QLatin1Char('['), QLatin1Char(']'));
    });
}

QString TIFMetaData::ColumnValue(TExtractColumn* column, bool& usesBlobFile)
{
    // The order of the tests decides the result: null, then content that is not to be extracted,
    // then a reference into the BLOB file, then binary and boolean literals, and last the general
    // formatting.
    const TFieldType type = column->FieldType();
    const bool blob = IsBlobFieldType(type);
    const bool array = column->IsArray();
    const bool binary = IsBlobOrBytesField(type);
    if (column->IsNull())
        return QStringLiteral("NULL");
    // Binary content is written as NULL unless it is a BLOB with BLOB extraction on or an array
    // that goes to the file. The row is kept and only the value is lost.
    if (binary && !(blob && ExtractBlobs) && !(array && ArraysToFile))
        return QStringLiteral("NULL");
    if ((blob && BlobsToFile && ExtractBlobs) || (array && ArraysToFile)) {
        // The flag is only ever raised here, so a caller can pass the same variable for all
        // columns of a row and must initialise it beforehand.
        usesBlobFile = true;
        return BlobReference(column);
    }
    TIFDatabase* db = GetExtractDatabase();
    // Binary strings and binary BLOBs as binary literals: as text their bytes
    // would be re-encoded by the script's character set.
    if (TargetDialect == tdcInterBase && db && db->IsFirebird25Capable()) {
        // Strings of raw octets become a hex literal whatever their length: the bytes 01 and 20
        // give x'0120'.
        if (column->IsOctets())
            return HexFromString(column->Bytes(), QStringLiteral("x'"), QStringLiteral("'"), 0);
        // The limit counts the bytes of the value and not the two hex digits written for each. A
        // longer BLOB falls through to FormatValue, as do BLOBs of other field types.
        if (type == ftBlob) {
            const QByteArray bytes = column->Bytes();
            if (bytes.size() <= kBinaryLiteralLimit)
                return HexFromString(bytes, QStringLiteral("x'"), QStringLiteral("'"), 0);
        }
    }
    // TRUE and FALSE are literals from Firebird 3 on; for older servers the value takes the
    // general path.
    if (type == ftBoolean && db && db->IsFirebird3Capable())
        return column->ScriptField().AsBoolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    QString text;
    FormatValue(column->ScriptField(), text);
    return text;
}

// ---- the script

std::set<QString>& TIFMetaData::WorkList(TIFDBObject kind, TIFExtractPhase phase)
{
    // The mask keeps the index between 0 and 31. The grant lists are indexed by the plain kind, so
    // the kinds of the extract set must have codes below 32 for both to meet in the same entry.
    TKindLists& lists = FLists[size_t(kind) & 31];
    return phase == epDrop ? lists.Drop : lists.Create;
}

void TIFMetaData::PushOptions()
{
    // Each push needs one PopOptions. ExtractMetadata remembers the depth at its start and pops
    // whatever is left above it.
    if (TIFDatabase* db = GetExtractDatabase())
        FOptionStack.push_back(db->DefinitionOptionsValue());
}

void TIFMetaData::PopOptions()
{
    // An empty stack is accepted. The saved entry is removed even when no database is set any
    // more, so the depth stays right.
    if (FOptionStack.empty())
        return;
    if (TIFDatabase* db = GetExtractDatabase())
        db->SetDefinitionOptionsValue(FOptionStack.back());
    FOptionStack.pop_back();
}

void TIFMetaData::WriteStatementText(const QString& text, int kind, const QString& objectName,
                                     QIODevice* stream)
{
    // Goes to the compile sequence and the stream alike, regardless of AddToSequence and
    // AddToScript, which apply to the data statements.
    QString script;
    AddScriptStatement(script, CompileSequence.get(), kind, false, {}, true, true, objectName,
                       text);
    WriteText(script, stream);
}

void TIFMetaData::ExtractMetadata(QIODevice* stream)
{
    // Comes before any state is changed, so this exception needs no clean-up.
    CheckDatabase();
    if (!stream)
        return;
    TIFDatabase* db = GetExtractDatabase();
    // A mark is only valid at the very start, so a stream that already has content is continued
    // without one.
    if (WriteByteOrderMark && stream->size() == 0)
        WriteCharsetBOM(stream, Charset);
    if (OnStart)
        OnStart(this, stream);
    Aborted = false;
    // The depth before the first push. Clean-up pops back to it, which restores the caller's
    // options even if an exception skipped some of the inner pops.
    const size_t baseDepth = FOptionStack.size();
    const QString savedTerminator = db->Terminator();
    PushOptions();
    db->AcquireConnection();
    // One transaction for every read of the extraction: the brackets of the
    // model's reads and of the data nest into it.
    db->StartTransaction(false);
    // Shared by the normal and the failing path. It empties the lists, restores options and
    // terminator, lets the sources drop what they have read, and balances the transaction and
    // connection opened above.
    auto cleanUp = [&] {
        for (TKindLists& lists : FLists) {
            lists.Create.clear();
            lists.Drop.clear();
            lists.Grant.clear();
        }
        FCreateKeys.clear();
        FDropKeys.clear();
        FHoldingForData = false;
        FHeldForData.clear();
        FHeldStatements.clear();
        // This also removes the push made at the start of the extraction and with it brings back
        // the options the caller had set.
        while (FOptionStack.size() > baseDepth)
            PopOptions();
        db->SetTerminator(savedTerminator);
        for (auto& entry : FSources)
            if (entry.second)
                entry.second->Reset();
        db->CommitTransaction(false);
        db->ReleaseConnection();
    };
    try {
        // The sets sort the names and remove duplicates, and the caller's own lists stay untouched
        // while the work lists change.
        for (const TKindInfo& info : kKinds)
            if (QStringList* list = CreateList(info.Kind))
                WorkList(info.Kind, epCreate) = std::set<QString>(list->begin(), list->end());
        // The four refresh calls read the work lists filled just above, so they cannot come
        // earlier. The first three derive their objects from the tables, the last one only orders
        // the collations.
        RefreshChecks();
        RefreshComputedFields();
        RefreshExpressionIndices();
        RefreshCollationOrder();
        // Here everything that is created is dropped before. For a partial selection with
        // dependencies the drop lists stay empty at this point, and ApplySortResult fills them
        // with the dependents it is given.
        if (UseDropObjects && (ExtractAll || !WithDependencies))
            for (const TKindInfo& info : kKinds)
                WorkList(info.Kind, epDrop) = WorkList(info.Kind, epCreate);
        // Writing by dependencies removes names from the work lists as it goes. The steps after
        // the definitions therefore work on copies taken here.
        const QStringList tablesSnapshot(WorkList(ifobTable, epCreate).begin(),
                                         WorkList(ifobTable, epCreate).end());
        const std::set<QString> checksSnapshot = WorkList(ifobCheck, epCreate);
        const QSet<QString> proceduresSnapshot(WorkList(ifobProcedure, epCreate).begin(),
                                               WorkList(ifobProcedure, epCreate).end());
        const QSet<QString> functionsSnapshot(WorkList(ifobFunction, epCreate).begin(),
                                              WorkList(ifobFunction, epCreate).end());
        const QSet<QString> packagesSnapshot(WorkList(ifobPackage, epCreate).begin(),
                                             WorkList(ifobPackage, epCreate).end());

        // The table text leaves out its checks, foreign keys, triggers and expression indices,
        // because they are written as statements of their own after the data. Without these flags
        // they would appear twice.
        TObjectDefinitionOptions options = odoSkipTableChecks | odoSkipForeignKeys |
                                           odoSkipTriggers | odoSkipExpressionIndices |
                                           odoCreateOrAlter;
        if (IncludePassword)
            options |= odoDBDefIncludePassword;
        if (AddClientLibrary)
            options |= odoDBDefIncludeClient;
        if (AddTunneling)
            options |= odoDBDefIncludeTunneling;
        if (SetGenerators)
            options |= odoSetGenerators;
        if (IncludeDescriptions)
            options |= odoShowDescriptions;
        if (IncludeTriggerMessages)
            options |= odoShowTriggerMessages;
        // Replaces the caller's options instead of adding to them. The earlier ones lie on the
        // option stack until clean-up.
        db->SetDefinitionOptions(options);

        if (IncludePassword && (AddCreateDatabase || AddConnect))
            WriteText(QStringLiteral("/* The database statements of this script hold the "
                                     "password of the database */\r\n\r\n"),
                      stream);
        // Trims the text and makes sure of exactly one closing semicolon when there was none or
        // one, as the generated statements may come with or without it.
        auto terminated = [](QString text) {
            text = text.trimmed();
            if (!text.endsWith(QLatin1Char(';')))
                text += QLatin1Char(';');
            return text;
        };
        if (AddCreateDatabase)
            WriteStatementText(terminated(GetCreateStatement(db)), skCreateDatabase,
                               QString::fromUtf8(db->GetAlias()), stream);
        if (AddConnect)
            WriteStatementText(terminated(GetConnectStatement(db)), skConnect,
                               QString::fromUtf8(db->GetAlias()), stream);
        if (AddCreateDatabase || AddConnect)
            WriteText(QStringLiteral("\r\n"), stream);
        // Follows CREATE DATABASE and CONNECT, so that the setting is given with the connection in
        // place and before the first definition.
        WriteAutoDDL(false, stream);

        // From here WriteObject puts triggers and expression indices, and text meant to follow the
        // data, into the two held lists. The flag must be cleared before the lists are written
        // out, or the objects would just be held again.
        FHoldingForData = true;
        FHeldForData.clear();
        FHeldStatements.clear();
        // Records which objects the definitions wrote. WriteGrants consults it later to skip
        // grants to modules the script does not define.
        FWrittenKeys.clear();
        if (WithDependencies)
            WriteDefinitionsByDependencies(stream);
        else
            WriteDefinitionsByKind(stream);
        FHoldingForData = false;
        if (IncludeDescriptions)
            WriteOwnComments(packagesSnapshot, proceduresSnapshot, functionsSnapshot, stream);

        // Comes after all definitions, because a column can only be moved once it and its
        // neighbours exist.
        WriteColumnPositions(stream);
        // With automatic commits switched off, this writes a COMMIT, so the tables exist for the
        // inserts that follow.
        WriteAutoDDL(true, stream);
        // Compared with the size at the end to see whether anything followed the definitions and
        // needs another commit.
        const qint64 sizeAfterDefinitions = stream->size();

        if (DataTables.Count() > 0) {
            // The data follows the order in which the tables were written. This must come after
            // the definitions, since WriteChain fills DataTableOrder.
            OrderDataTables();
            WriteTableData(stream);
        }
        // Tells later whether statements were added behind the rows. If so, and if WriteAutoDDL
        // has not already written a COMMIT, the script gets a closing one.
        const qint64 sizeAfterData = stream->size();
        // The data loop stops between tables when Aborted is set, without raising an exception.
        // What belongs after the data is then left out.
        if (!Aborted) {
            // Moved to a local list, so the member is empty and free for use while the statements
            // are written.
            const std::vector<THeldStatements> statements = std::move(FHeldStatements);
            FHeldStatements.clear();
            for (const THeldStatements& held : statements)
                WriteDefinitionText(held.Name, held.Code, false, held.Header, held.Text, stream);
            // These are names and not finished texts: each object is read from its source now and
            // passes through the same callbacks as any other.
            const TDepObjectList held = std::move(FHeldForData);
            FHeldForData.clear();
            for (const TDepObject& object : held)
                WriteObject(object.Name, TIFDBObject(object.Kind), 0, epCreate, stream);
            // The checks of the tables as read at the start.
            for (const QString& check : checksSnapshot)
                WriteObject(check, ifobCheck, 2, epCreate, stream);
            // The tables are visited a second time for their foreign keys alone. Added after the
            // rows, the keys do not force a loading order, so tables that refer to each other can
            // be filled.
            db->SetDefinitionOptions(db->DefinitionOptions() | odoOnlyForeigns);
            for (const QString& table : tablesSnapshot)
                WriteObject(table, ifobTable, 2, epCreate, stream);
            // The flag is taken off again, so that nothing written later is reduced to foreign
            // keys.
            db->SetDefinitionOptions(db->DefinitionOptions() &
                                     ~TObjectDefinitionOptions(odoOnlyForeigns));
            if (IncludeDescriptions)
                WriteIndexComments(tablesSnapshot, stream);
            // A full extraction reads the privilege table itself, which also covers grants to and
            // on objects outside the kinds with a grant list. A partial one writes just the grants
            // on its own objects.
            if (IncludePrivileges && ExtractAll)
                WriteAllPrivileges(stream);
            else if (IncludePrivileges)
                for (const TKindInfo& info : kKinds)
                    if (info.Grants)
                        WriteGrants(info.Kind, stream);
            // Without this test, a script with nothing behind its definitions would get two COMMIT
            // statements in a row.
            if (stream->size() > sizeAfterDefinitions)
                WriteAutoDDL(true, stream);
            // A script with data ends with its COMMIT, whatever runs it.
            if (DataTables.Count() > 0 && stream->size() > sizeAfterData &&
                !(AddSetAutoDDL && !AutoDDLOn))
                WriteText(QStringLiteral("COMMIT WORK;\r\n\r\n"), stream);
        }
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
}

void TIFMetaData::RefreshChecks()
{
    // The table names are copied into a list because the collector can work for any set of tables,
    // not just for this work list.
    CollectTableChecks(
        WorkList(ifobCheck, epCreate),
        QStringList(WorkList(ifobTable, epCreate).begin(), WorkList(ifobTable, epCreate).end()));
}

void TIFMetaData::CollectTableChecks(std::set<QString>& target, const QStringList& tables)
{
    // The target is emptied even when there are no tables, so checks of an earlier run do not
    // remain.
    target.clear();
    if (tables.isEmpty())
        return;
    const QSet<QString> wanted(tables.begin(), tables.end());
    auto* checks = dynamic_cast<TIFCheckExtractSource*>(Source(ifobCheck));
    // Reads the checks of the whole database and filters by table in the callback. The distinct is
    // needed because one check is carried out by several triggers, and each would yield a row.
    RunQuery(QStringLiteral("select distinct t.rdb$relation_name, \r\n"
                            "       cc.rdb$constraint_name \r\n"
                            "from rdb$triggers t, \r\n"
                            "     rdb$check_constraints cc \r\n"
                            "where t.rdb$trigger_name = cc.rdb$trigger_name "),
             [&](TFIBQuery& query) {
                 // System table names are padded with blanks to a fixed length; without trimming
                 // they would not match the wanted names.
                 const QString table = query.Fields(0).AsString().trimmed();
                 const QString name = query.Fields(1).AsString().trimmed();
                 if (!wanted.contains(table))
                     return;
                 target.insert(name);
                 // Later the source is asked by the name of the check alone, so it is told here
                 // which table the check belongs to.
                 if (checks)
                     checks->SetOwner(name, table);
             });
}

void TIFMetaData::RefreshComputedFields()
{
    // Computed columns are handled as objects named "TABLE.COLUMN". They go into the work list as
    // a set and into FComputedOrder in an order in which they can be created.
    std::set<QString>& target = WorkList(ifobComputedField, epCreate);
    target.clear();
    FComputedOrder.clear();
    const std::set<QString>& tables = WorkList(ifobTable, epCreate);
    if (tables.empty())
        return;
    QHash<QString, QString> bySource;
    // Base columns of views are excluded. The rows come by table and position, so columns without
    // mutual dependencies keep the order they have in the table.
    RunQuery(QStringLiteral("select rf.rdb$relation_name, \r\n"
                            "       rf.rdb$field_name, \r\n"
                            "       rf.rdb$field_source \r\n"
                            "from rdb$relation_fields rf, \r\n"
                            "     rdb$fields f \r\n"
                            "where (rf.rdb$base_field is null) and \r\n"
                            "      (rf.rdb$field_source = f.rdb$field_name) and \r\n"
                            "      (f.rdb$computed_source is not null) \r\n"
                            "order by rf.rdb$relation_name, rf.rdb$field_position "),
             [&](TFIBQuery& query) {
                 const QString table = query.Fields(0).AsString().trimmed();
                 if (!tables.count(table))
                     return;
                 const QString key =
                     table + QLatin1Char('.') + query.Fields(1).AsString().trimmed();
                 target.insert(key);
                 FComputedOrder.push_back(key);
                 // The dependency table names a computed column by the domain behind it and not by
                 // its own name. This map leads from that domain back to the column.
                 bySource.insert(query.Fields(2).AsString().trimmed(), key);
             });
    // With fewer than two columns there is nothing to order, and the second query is saved.
    if (FComputedOrder.size() < 2)
        return;
    // A computed column that uses another one comes after it.
    QMultiHash<QString, QString> needs;
    // Example: T.NET is computed, and T.GROSS is computed from it. The row names the domain of
    // T.GROSS as dependent and T with NET as its need, which becomes "T.GROSS needs T.NET", so NET
    // is placed first.
    RunQuery(QStringLiteral("select d.rdb$dependent_name, d.rdb$depended_on_name, \r\n"
                            "       d.rdb$field_name \r\n"
                            "from rdb$dependencies d \r\n"
                            "where d.rdb$dependent_type = 3 and d.rdb$depended_on_type = 0 \r\n"
                            "  and d.rdb$field_name is not null "),
             [&](TFIBQuery& query) {
                 const QString dependent = bySource.value(query.Fields(0).AsString().trimmed());
                 // Dependents that are not among the collected columns, such as those of tables
                 // that were not chosen, have no entry in the map.
                 if (dependent.isEmpty())
                     return;
                 needs.insert(dependent, query.Fields(1).AsString().trimmed() + QLatin1Char('.') +
                                             query.Fields(2).AsString().trimmed());
             });
    // Needs on ordinary columns are in the map as well, but DependencyOrder ignores names it was
    // not asked to place.
    FComputedOrder = DependencyOrder(FComputedOrder, needs);
}

void TIFMetaData::RefreshCollationOrder()
{
    // Starts from the alphabetical order of the set, which remains the final order when the server
    // is too old or just one collation is chosen.
    const std::set<QString>& collations = WorkList(ifobCollation, epCreate);
    FCollationOrder.assign(collations.begin(), collations.end());
    TIFDatabase* db = GetExtractDatabase();
    if (FCollationOrder.size() < 2 || !db || !db->IsFirebird21Capable())
        return;
    // A collation made from a user collation comes after its base.
    QMultiHash<QString, QString> needs;
    RunQuery(QStringLiteral("select rdb$collation_name, rdb$base_collation_name \r\n"
                            "from rdb$collations \r\n"
                            "where rdb$base_collation_name is not null "),
             [&](TFIBQuery& query) {
                 // A base that is not among the chosen collations, for instance one built into the
                 // server, does not hold anything back.
                 needs.insert(query.Fields(0).AsString().trimmed(),
                              query.Fields(1).AsString().trimmed());
             });
    FCollationOrder = DependencyOrder(FCollationOrder, needs);
}

std::vector<QString> TIFMetaData::OrderedNames(TIFDBObject kind, const std::set<QString>& names)
{
    // Only computed columns and collations have an order worked out beforehand; other kinds take
    // the alphabetical one of the set. The result is a copy, so callers may erase from the set
    // while they walk through it.
    const std::vector<QString>* order = kind == ifobComputedField ? &FComputedOrder
                                        : kind == ifobCollation   ? &FCollationOrder
                                                                  : nullptr;
    if (!order)
        return {names.begin(), names.end()};
    // The order may cover more names than the set, for instance in the drop phase, and only those
    // in the set are taken.
    std::vector<QString> result;
    for (const QString& name : *order)
        if (names.count(name))
            result.push_back(name);
    // Names that joined the set after the order was worked out are not lost: they follow at the
    // end.
    for (const QString& name : names)
        if (std::find(order->begin(), order->end(), name) == order->end())
            result.push_back(name);
    return result;
}

void TIFMetaData::RefreshExpressionIndices()
{
    // The target is cleared before the tests, so a server without expression indices leaves an
    // empty list and no stale names.
    std::set<QString>& target = WorkList(ifobExpressionIndex, epCreate);
    target.clear();
    TIFDatabase* db = GetExtractDatabase();
    const std::set<QString>& tables = WorkList(ifobTable, epCreate);
    if (tables.empty() || !db || !db->IsFirebird2OrLater())
        return;
    auto* indices = dynamic_cast<TIFExpressionIndexExtractSource*>(Source(ifobExpressionIndex));
    RunQuery(QStringLiteral("select i.rdb$relation_name, \r\n"
                            "       i.rdb$index_name \r\n"
                            "from rdb$indices i \r\n"
                            "where i.rdb$expression_source is not null "),
             [&](TFIBQuery& query) {
                 const QString table = query.Fields(0).AsString().trimmed();
                 const QString name = query.Fields(1).AsString().trimmed();
                 if (!tables.count(table))
                     return;
                 // As with the checks, the source is told the table, since it is later asked by
                 // the index name only.
                 target.insert(name);
                 if (indices)
                     indices->SetOwner(name, table);
             });
}

void TIFMetaData::CollectSelection(TDepObjectList& list)
{
    // A full extraction leaves the list empty on purpose. The caller turns an empty list into a
    // null pointer, so the chains are built without a selection.
    list.clear();
    if (ExtractAll)
        return;
    for (const TKindInfo& info : kKinds)
        for (const QString& name : WorkList(info.Kind, epCreate))
            list.push_back({name, int32_t(info.Kind)});
}

void TIFMetaData::ApplySortResult(const TDepObjectList& reached, const TDepObjectList& dependents)
{
    // With everything extracted the work lists are complete already, and ShouldWriteObject then
    // does not look at the key sets.
    if (ExtractAll)
        return;
    // The key sets are rebuilt on each call, whereas the work lists only gain names here. That
    // growth is what the loop in WriteDefinitionsByDependencies watches for.
    FCreateKeys.clear();
    FDropKeys.clear();
    for (const TDepObject& object : reached) {
        const auto kind = TIFDBObject(object.Kind);
        if (!InExtractSet(kind))
            continue;
        FCreateKeys.insert(object.Key());
        WorkList(kind, epCreate).insert(object.Name);
        // A table that came in through a dependency also brings its rows if that is asked for. The
        // lookup prevents a second entry for a table already chosen.
        if (kind == ifobTable && AddSortedTablesToData &&
            DataTables.IndexOf(object.Name.toUtf8()) < 0)
            DataTables.Add()->TableName = object.Name.toUtf8();
    }
    for (const TDepObject& object : dependents) {
        const auto kind = TIFDBObject(object.Kind);
        if (!InExtractSet(kind))
            continue;
        // Example: if a view is reported as a dependent, it enters the drop list and also the
        // create list, so the script restores what it removes.
        FDropKeys.insert(object.Key());
        WorkList(kind, epDrop).insert(object.Name);
        // What is dropped is defined again.
        FCreateKeys.insert(object.Key());
        WorkList(kind, epCreate).insert(object.Name);
    }
}

void TIFMetaData::ReportProgressTotal()
{
    // Must be called before writing starts, because the lists lose names afterwards. Three objects
    // to create, the same three to drop and two data tables are reported as 8.
    if (!OnProgressTotal)
        return;
    int64_t total = 0;
    for (const TKindInfo& info : kKinds) {
        total += int64_t(WorkList(info.Kind, epCreate).size());
        if (UseDropObjects)
            total += int64_t(WorkList(info.Kind, epDrop).size());
    }
    OnProgressTotal(this, total + DataTables.Count());
}

void TIFMetaData::CopyCreateListsToGrants()
{
    // The grants are written at the very end, when the create lists may already be empty, so the
    // names are copied between the completion of the lists and the first output.
    if (!IncludePrivileges)
        return;
    for (const TKindInfo& info : kKinds)
        if (info.Grants)
            FLists[size_t(info.Kind)].Grant = WorkList(info.Kind, epCreate);
}

void TIFMetaData::WriteDefinitionsByKind(QIODevice* stream)
{
    // Unlike the dependency-ordered variant, this one leaves the work lists unchanged and may
    // therefore visit a kind twice, once for each mode.
    CopyCreateListsToGrants();
    const std::set<QString>& computed = WorkList(ifobComputedField, epCreate);
    // The computed columns are added after their tables and so land behind the other columns.
    // WriteColumnPositions later moves these to their places.
    ColumnPositions = QStringList(computed.begin(), computed.end());
    ReportProgressTotal();
    for (TIFExtractPhase phase : {epDrop, epCreate}) {
        if (phase == epDrop && !UseDropObjects)
            continue;
        const int count = int(std::size(kKindOrder));
        for (int step = 0; step < count; ++step) {
            // Dropping walks the same table backwards, so dependent kinds go before those they
            // need: with 21 steps the first drop step takes entry 20, the embedded users.
            const TKindStep& entry = kKindOrder[phase == epDrop ? count - 1 - step : step];
            // Mode 2 of the drop phase repeats what mode 1 dropped.
            if (phase == epDrop && entry.Mode == 2)
                continue;
            const std::vector<QString> names = OrderedNames(entry.Kind, WorkList(entry.Kind, phase));
            // Within a kind the drop order is reversed too, so a computed column that uses another
            // one is dropped before it.
            if (phase == epDrop)
                for (auto it = names.rbegin(); it != names.rend(); ++it)
                    WriteObject(*it, entry.Kind, entry.Mode, phase, stream);
            else
                for (const QString& name : names)
                    WriteObject(name, entry.Kind, entry.Mode, phase, stream);
            // Must happen here, directly behind the collations and before the domains and tables
            // that take the new default.
            if (phase == epCreate && entry.Kind == ifobCollation)
                WriteDefaultCollations(stream);
        }
        WriteJournal(phase, stream);
    }
}

void TIFMetaData::WriteDefinitionsByDependencies(QIODevice* stream)
{
    // Tells WriteObject to write the computed columns directly behind their table.
    FByDependencies = true;
    // Resets the flag on leaving the method by any path, exceptions included. Otherwise a later
    // extraction by kind would write computed columns twice.
    struct TReset {
        bool& Flag;
        ~TReset() { Flag = false; }
    } reset{FByDependencies};
    TIFDatabase* db = GetExtractDatabase();
    QList<TIFDependencyEntry> dependentEntries, dependencyEntries;
    TIFDependencyProgress progress;
    // Returning true asks the reader to stop, so an abort takes effect during the long dependency
    // read and not just after it. The test after the call then ends the extraction.
    progress.Step = [this] { return bool(Aborted); };
    GetAllDependencies(db, dependentEntries, dependencyEntries, true, false, progress);
    if (Aborted)
        throw EExtractionAbort(QStringLiteral("The extraction was stopped"));
    TDepObjectList dependents, dependencies;
    for (const TIFDependencyEntry& entry : dependentEntries)
        dependents.push_back({entry.Name, int32_t(entry.Kind)});
    for (const TIFDependencyEntry& entry : dependencyEntries)
        dependencies.push_back({entry.Name, int32_t(entry.Kind)});

    TDepObjectList selection;
    CollectSelection(selection);
    std::unique_ptr<TDepChains> chains;
    // Frees the chains of the previous round before building new ones. It reads the selection by
    // reference, so a repeated call works with the list as it is then.
    auto sort = [&] {
        FreeDependencyChains(chains);
        BuildDependencyChains(dependents, dependencies, selection.empty() ? nullptr : &selection,
                              UseDropObjects, chains, BreakDependencyCycles);
    };
    sort();
    // Both counts are taken before the result is applied, so that a difference afterwards shows
    // that the sort has brought in tables.
    size_t tableCount = WorkList(ifobTable, epCreate).size();
    size_t dropCount = WorkList(ifobTable, epDrop).size();
    ApplySortResult(chains->Reached, chains->Dependents);
    // A table that was added brings checks, computed columns and indices, and these may need
    // further objects, so the sort is repeated until the number of tables stands still. If a
    // chosen view brings in table T, the count goes from 0 to 1, one more round runs with T's
    // parts, and the count stays at 1.
    while (!ExtractAll && (tableCount != WorkList(ifobTable, epCreate).size() ||
                           dropCount != WorkList(ifobTable, epDrop).size())) {
        RefreshChecks();
        RefreshComputedFields();
        RefreshExpressionIndices();
        CollectSelection(selection);
        sort();
        tableCount = WorkList(ifobTable, epCreate).size();
        dropCount = WorkList(ifobTable, epDrop).size();
        ApplySortResult(chains->Reached, chains->Dependents);
    }
    // Waits for the loop above, so that objects added by dependencies get their grants as well.
    CopyCreateListsToGrants();
    const std::set<QString>& computed = WorkList(ifobComputedField, epCreate);
    ColumnPositions = QStringList(computed.begin(), computed.end());
    ReportProgressTotal();
    try {
        for (TIFExtractPhase phase : {epDrop, epCreate}) {
            if (phase == epDrop && !UseDropObjects)
                continue;
            if (phase == epDrop) {
                // The last chain is dropped first, the mirror image of the order of creation.
                for (auto it = chains->Chains.rbegin(); it != chains->Chains.rend(); ++it)
                    WriteChain(*it, phase, stream);
            } else {
                // Columns use collations without a recorded dependency; collations
                // depend on nothing but character sets, so they come first.
                const std::vector<QString> collations =
                    OrderedNames(ifobCollation, WorkList(ifobCollation, phase));
                // Asking ShouldWriteObject also takes the name off the lists, so a collation that
                // appears in a chain as well is not written a second time.
                for (const QString& name : collations)
                    if (ShouldWriteObject(name, ifobCollation, 0, phase))
                        WriteObject(name, ifobCollation, 0, phase, stream);
                WriteDefaultCollations(stream);
                for (const TDepChain& chain : chains->Chains)
                    WriteChain(chain, phase, stream);
            }
            // Picks up what no chain contained, such as objects without dependencies. Those
            // already written have left the lists and are not found again.
            for (const TKindInfo& info : kKinds) {
                // These were written by WriteObject together with their tables.
                if (info.Kind == ifobComputedField)
                    continue;
                // This has to be a copy: ShouldWriteObject erases from the work list, which would
                // invalidate the iterator of a loop running over it.
                const std::set<QString> names = WorkList(info.Kind, phase);
                for (const QString& name : names)
                    if (ShouldWriteObject(name, info.Kind, 0, phase))
                        WriteObject(name, info.Kind, 0, phase, stream);
            }
            WriteJournal(phase, stream);
        }
    } catch (...) {
        FreeDependencyChains(chains);
        throw;
    }
    FreeDependencyChains(chains);
}

void TIFMetaData::WriteChain(const TDepChain& chain, TIFExtractPhase phase, QIODevice* stream)
{
    // Objects listed for a second pass are written twice: in mode 1 at their place in the chain
    // and in mode 2 at its end. If P1 and P2 call each other and P1 is in this list, P1 comes
    // first with an empty body, then P2, then P1 with its real body.
    QSet<QString> secondKeys;
    for (const TDepObject& object : chain.SecondPass)
        secondKeys.insert(object.Key());
    // The drop order mirrors the creation order: what is created last, the second parts and the
    // released objects, goes first.
    if (phase == epDrop) {
        WriteChainList(chain.SecondPass, 2, phase, stream);
        WriteChainList(chain.Released, 0, phase, stream);
    }
    const qsizetype count = qsizetype(chain.Objects.size());
    for (qsizetype step = 0; step < count; ++step) {
        const TDepObject& object = chain.Objects[size_t(phase == epDrop ? count - 1 - step : step)];
        const auto kind = TIFDBObject(object.Kind);
        // Mode 1 defers a part of the object and keeps its name in the lists, so that the later
        // call with mode 2 still finds it.
        const int mode = secondKeys.contains(object.Key()) ? 1 : 0;
        if (ShouldWriteObject(object.Name, kind, mode, phase))
            WriteObject(object.Name, kind, mode, phase, stream);
        // Records the tables in dependency order for OrderDataTables. This happens whether or not
        // the table was written in this call.
        if (phase == epCreate && kind == ifobTable && !DataTableOrder.contains(object.Name))
            DataTableOrder << object.Name;
    }
    // Released objects come after the whole chain and the second parts after them, when everything
    // they refer to has at least its first part.
    if (phase == epCreate) {
        WriteChainList(chain.Released, 0, phase, stream);
        WriteChainList(chain.SecondPass, 2, phase, stream);
    }
}

void TIFMetaData::WriteChainList(const TDepObjectList& list, int mode, TIFExtractPhase phase,
                                 QIODevice* stream)
{
    // Reversed for drops like the chain itself: A, B, C are dropped as C, B, A.
    const qsizetype count = qsizetype(list.size());
    for (qsizetype step = 0; step < count; ++step) {
        const TDepObject& object = list[size_t(phase == epDrop ? count - 1 - step : step)];
        const auto kind = TIFDBObject(object.Kind);
        if (ShouldWriteObject(object.Name, kind, mode, phase))
            WriteObject(object.Name, kind, mode, phase, stream);
    }
}

bool TIFMetaData::ShouldWriteObject(const QString& name, TIFDBObject kind, int mode,
                                    TIFExtractPhase phase)
{
    // More than a question: a positive answer usually also strikes the object off, which is how
    // double output is prevented. A caller that gets true is expected to write the object.
    if (!InExtractSet(kind))
        return false;
    std::set<QString>& list = WorkList(kind, phase);
    // The name goes with the last visit in each phase. Creation runs mode 1 and then 2, so 2
    // removes it; dropping runs mode 2 and then 1, so 1 removes it. Mode 0 is a single visit.
    const bool remove =
        mode == 0 || (mode == 2 && phase == epCreate) || (mode == 1 && phase == epDrop);
    // In a full extraction the work lists alone decide, since ApplySortResult leaves the key sets
    // unfilled.
    if (ExtractAll) {
        auto it = list.find(name);
        if (it == list.end())
            return false;
        if (remove)
            list.erase(it);
        return true;
    }
    // For a partial extraction the key sets decide, and the work list is only kept in step with
    // them.
    std::set<QString>& keys = phase == epCreate ? FCreateKeys : FDropKeys;
    auto it = keys.find(KeyOf(kind, name));
    if (it == keys.end())
        return false;
    if (remove) {
        keys.erase(it);
        list.erase(name);
    }
    return true;
}

void TIFMetaData::ApplyModeOptions(TIFDBObject kind, int mode)
{
    // Must be followed by RestoreModeOptions with the same kind and mode, and by nothing else that
    // leaves entries on the option stack in between.
    TIFDatabase* db = GetExtractDatabase();
    // Computed columns need their extra option in any mode, so this case comes before the test for
    // mode 0 and always pushes.
    if (kind == ifobComputedField) {
        PushOptions();
        db->SetDefinitionOptions(db->DefinitionOptions() | odoFieldAlter);
        return;
    }
    if (mode == 0)
        return;
    // Pushed even for kinds that change nothing below, so the restoring side can go by the mode
    // alone.
    PushOptions();
    TObjectDefinitionOptions options = db->DefinitionOptions();
    switch (kind) {
    case ifobDomain:
        // The first pass defines the domain without its check, so functions the check calls need
        // not exist yet. The second pass adds the flag for altering the check.
        options |= odoSkipDomainChecks;
        if (mode == 2)
            options |= odoAlterDomainCheck;
        break;
    case ifobTable:
        // Mode 1 leaves out what may refer to other tables or to routines; mode 2 restricts the
        // text to the foreign keys.
        if (mode == 1)
            options |= odoSkipTableChecks | odoSkipForeignKeys;
        else
            options |= odoOnlyForeigns;
        break;
    case ifobProcedure:
    case ifobFunction:
        // The two flags exclude each other: the first pass writes only the interface with an empty
        // body, the second alters the routine to its full text. Each pass clears the other's flag,
        // in case it was set before.
        if (mode == 1) {
            options &= ~TObjectDefinitionOptions(odoProcAlter);
            options |= odoProcEmptyBody;
        } else {
            options &= ~TObjectDefinitionOptions(odoProcEmptyBody);
            options |= odoProcAlter;
        }
        break;
    default:
        break;
    }
    db->SetDefinitionOptions(options);
}

void TIFMetaData::RestoreModeOptions(TIFDBObject kind, int mode)
{
    // This condition must match the pushes in ApplyModeOptions exactly; one pop too many would
    // take options that belong to the caller.
    if (mode != 0 || kind == ifobComputedField)
        PopOptions();
}

void TIFMetaData::WriteObject(const QString& name, TIFDBObject kind, int mode,
                              TIFExtractPhase phase, QIODevice* stream)
{
    // Checks pass through the definition steps with mode 0 and are dropped from the output there.
    // They are written after the data with mode 2.
    if (kind == ifobCheck && mode == 0)
        return;
    // Only the name and kind are kept; the source is not asked yet. ShouldWriteObject may already
    // have taken the object off the lists, so the held list is then the only place that knows it.
    if (FHoldingForData && phase == epCreate && WaitsForData(kind)) {
        FHeldForData.push_back({name, int32_t(kind)});
        return;
    }
    // An abort is raised as an exception, so it unwinds the nested loops over chains and kinds up
    // to the clean-up in ExtractMetadata.
    if (Aborted)
        throw EExtractionAbort(QStringLiteral("The extraction was stopped"));
    TIFExtractKindSource* source = Source(kind);
    if (!source)
        return;
    // The options have to be in force before the source builds the text, since they decide what it
    // contains.
    ApplyModeOptions(kind, mode);
    QString header, text;
    int code = 0;
    TIFExtractedObject object;
    try {
        // False means there is no such object. The options are restored by hand because this
        // return passes by the handler below.
        if (!source->GetObject(name, object)) {
            RestoreModeOptions(kind, mode);
            return;
        }
        // The callback can end the extraction through its parameter. Aborted is set as well, so
        // loops that only look at the flag stop too.
        if (OnBeforeObject) {
            NotifyStage(4);
            bool abort = false;
            OnBeforeObject(this, object.Name, object.Item, abort);
            if (abort || Aborted) {
                Aborted = true;
                throw EExtractionAbort(QStringLiteral("The extraction was stopped"));
            }
        }
        const TKindInfo* info = FindKind(kind);
        // The header is built from the name the source reports, and the phase chooses between the
        // two patterns.
        if (AddComments && info)
            header = BlockComment(
                FormatHeader(phase == epDrop ? info->Drop : info->Definition, object.Name));
        text = phase == epDrop ? object.DropText : object.CreateText;
        code = phase == epDrop ? object.DropCode : object.CreateCode;
        // Some objects have a part that must wait for the rows. During the definitions it is
        // stored with its header and code; later there is nothing to wait for, and it follows the
        // main text directly.
        if (phase == epCreate && !object.AfterDataText.isEmpty()) {
            if (FHoldingForData)
                FHeldStatements.push_back(
                    {object.Name, header, object.AfterDataText, object.AfterDataCode});
            else
                text += object.AfterDataText;
        }
    } catch (...) {
        RestoreModeOptions(kind, mode);
        throw;
    }
    // Restored before the output, because the computed columns written at the end call this method
    // again and must start from the plain options.
    RestoreModeOptions(kind, mode);
    if (OnAfterObject)
        OnAfterObject(this, object.Name, 0);
    WriteDefinitionText(object.Name, code, phase == epDrop, header, text, stream);
    // Noted even if the text turned out empty. The key uses the requested name, the same form in
    // which WriteGrants asks for it.
    if (phase == epCreate)
        FWrittenKeys.insert(KeyOf(kind, name));
    // Ordered by dependencies, a table's computed columns follow the table: the
    // table's dependencies hold what they use.
    if (FByDependencies && kind == ifobTable && phase == epCreate && mode != 2) {
        // The mode test above keeps the second visit of a table, the one for its foreign keys,
        // from going through this again.
        std::set<QString>& computed = WorkList(ifobComputedField, epCreate);
        // The dot belongs to the prefix: for the table ORD it keeps "ORDERS.TOTAL" from matching.
        const QString prefix = name + QLatin1Char('.');
        for (const QString& field : OrderedNames(ifobComputedField, computed))
            if (field.startsWith(prefix)) {
                // Erased while looping, which works because OrderedNames returned a copy. The
                // nested call goes no deeper, as a computed column is not a table.
                computed.erase(field);
                WriteObject(field, ifobComputedField, 0, phase, stream);
            }
    }
}

void TIFMetaData::WriteDefinitionText(const QString& name, int code, bool drop,
                                      const QString& header, const QString& text,
                                      QIODevice* stream)
{
    // The sequence gets the statements one by one, while the stream gets the text as a whole,
    // including its SET TERM lines and comments.
    for (const QString& statement : SplitScriptStatements(text)) {
        auto item = std::make_unique<TIFCompileBlobStatement>(CompileSequence.get());
        // Drop statements all keep the given code. In create text the comments and grants are
        // recognised and get their own. The cast means that codes must fit into one byte.
        item->Kind = uint8_t(drop ? code : StatementKindOf(statement, code));
        item->SetSQLText(statement);
        item->SetArgumentText(name);
        CompileSequence->AddItem(std::move(item));
    }
    // An object without text leaves no trace in the script, not even its header.
    const QString body = text.trimmed();
    if (!body.isEmpty())
        WriteText((header.isEmpty() ? QString() : header + QStringLiteral("\r\n")) + body +
                      QStringLiteral("\r\n\r\n"),
                  stream);
}

void TIFMetaData::WriteDefaultCollations(QIODevice* stream)
{
    // Character sets are no kind of their own that could be chosen, so their settings belong to a
    // full extraction only.
    TIFDatabase* db = GetExtractDatabase();
    if (!ExtractAll || !db || !db->IsFirebird25Capable())
        return;
    // Character sets whose default collation was changed: after the
    // collations, before the columns that take the default.
    QString text;
    // A default collation with the same name as its character set is the built-in state and needs
    // no statement. UTF8 with the default UNICODE_CI gives ALTER CHARACTER SET UTF8 SET DEFAULT
    // COLLATION UNICODE_CI.
    RunQuery(QStringLiteral("select rdb$character_set_name, rdb$default_collate_name \r\n"
                            "from rdb$character_sets \r\n"
                            "where rdb$default_collate_name <> rdb$character_set_name \r\n"
                            "order by rdb$character_set_name "),
             [&](TFIBQuery& query) {
                 const QString charset = query.Fields(0).AsString().trimmed();
                 const QString collation = query.Fields(1).AsString().trimmed();
                 AddScriptStatement(text, CompileSequence.get(), skUnknown, true, {}, true, true,
                                    charset,
                                    QStringLiteral("ALTER CHARACTER SET %1 SET DEFAULT "
                                                   "COLLATION %2;")
                                        .arg(QuoteName(db, charset), QuoteName(db, collation)));
             });
    if (!text.isEmpty())
        WriteText(text + QStringLiteral("\r\n\r\n"), stream);
}

void TIFMetaData::WriteIndexComments(const QStringList& tables, QIODevice* stream)
{
    // COMMENT ON is available from Firebird 2.1; for older servers nothing is written.
    TIFDatabase* db = GetExtractDatabase();
    if (tables.isEmpty() || !db || !db->IsFirebird21Capable())
        return;
    // After the keys and the expression indices: every index of the tables exists.
    const QSet<QString> wanted(tables.begin(), tables.end());
    QString text;
    RunQuery(QStringLiteral("select rdb$relation_name, rdb$index_name, rdb$description \r\n"
                            "from rdb$indices \r\n"
                            "where rdb$description is not null \r\n"
                            "order by rdb$relation_name, rdb$index_name "),
             [&](TFIBQuery& query) {
                 // The query covers all indices of the database, so those of other tables are
                 // sorted out here.
                 if (!wanted.contains(query.Fields(0).AsString().trimmed()))
                     return;
                 const QString comment = query.Fields(2).AsBlobText();
                 // A description can be stored and still be empty. A statement for it would say
                 // nothing.
                 if (comment.isEmpty())
                     return;
                 const QString index = query.Fields(1).AsString().trimmed();
                 // The comment goes through SqlStringLiteral, as it may contain quotes. Both texts
                 // are filled in by one arg call, so a "%2" within the comment stays literal.
                 AddScriptStatement(text, CompileSequence.get(), sSettingDescFor, false, {}, true,
                                    true, index,
                                    QStringLiteral("COMMENT ON INDEX %1 IS %2;")
                                        .arg(QuoteName(db, index), SqlStringLiteral(comment)));
             });
    if (!text.isEmpty())
        WriteText(text + QStringLiteral("\r\n"), stream);
}

void TIFMetaData::WriteOwnComments(const QSet<QString>& packages, const QSet<QString>& procedures,
                                   const QSet<QString>& functions, QIODevice* stream)
{
    TIFDatabase* db = GetExtractDatabase();
    if (!db || !db->IsFirebird21Capable())
        return;
    QString text;
    // Collects all comments in one text, which is written in a single piece at the end, and puts
    // each statement into the sequence under the name it belongs to.
    auto add = [&](const QString& name, const QString& statement) {
        AddScriptStatement(text, CompileSequence.get(), 149, false, {}, true, true, name,
                           statement);
    };
    // The comment on the database itself is written only if the whole database is extracted.
    if (ExtractAll)
        RunQuery(QStringLiteral("select rdb$description from rdb$database \r\n"
                                "where rdb$description is not null "),
                 [&](TFIBQuery& query) {
                     const QString comment = query.Fields(0).AsBlobText();
                     if (!comment.isEmpty())
                         add(QString::fromUtf8(db->GetAlias()),
                             GetDatabaseCommentStatement(db, comment, false));
                 });
    // The routines of packages and their parameters, named through their package.
    if (!packages.isEmpty() && db->IsFirebird3Capable())
        RunQuery(
            QStringLiteral(
                "select 'PROCEDURE', rdb$package_name, rdb$procedure_name, cast(null as "
                "char(63)), rdb$description from rdb$procedures \r\n"
                "where rdb$package_name is not null and rdb$description is not null \r\n"
                "union all \r\n"
                "select 'FUNCTION', rdb$package_name, rdb$function_name, null, rdb$description "
                "from rdb$functions \r\n"
                "where rdb$package_name is not null and rdb$description is not null \r\n"
                "union all \r\n"
                "select 'PROCEDURE PARAMETER', rdb$package_name, rdb$procedure_name, "
                "rdb$parameter_name, rdb$description from rdb$procedure_parameters \r\n"
                "where rdb$package_name is not null and rdb$description is not null \r\n"
                "union all \r\n"
                "select 'FUNCTION PARAMETER', rdb$package_name, rdb$function_name, "
                "rdb$argument_name, rdb$description from rdb$function_arguments \r\n"
                "where rdb$package_name is not null and rdb$description is not null and "
                "rdb$argument_name is not null \r\n"
                "order by 2, 1, 3, 4 "),
            [&](TFIBQuery& query) {
                // The columns of the union are: kind, package, routine, parameter, description.
                // The cast of the null in the first branch gives the parameter column its type for
                // the later branches.
                const QString package = query.Fields(1).AsString().trimmed();
                if (!packages.contains(package))
                    return;
                const QString comment = query.Fields(4).AsBlobText();
                if (comment.isEmpty())
                    return;
                // Gives PACKAGE.ROUTINE, and PACKAGE.ROUTINE.PARAMETER when the fourth column is
                // filled. Each part is quoted on its own, so the dots stay outside the quotes.
                QString name = QuoteName(db, package) + QLatin1Char('.') +
                               QuoteName(db, query.Fields(2).AsString().trimmed());
                if (!query.Fields(3).IsNull())
                    name += QLatin1Char('.') + QuoteName(db, query.Fields(3).AsString().trimmed());
                add(package, QStringLiteral("COMMENT ON %1 %2 IS %3;")
                                 .arg(query.Fields(0).AsString().trimmed(), name,
                                      SqlStringLiteral(comment)));
            });
    // Stand-alone routines and their parameters (functions from Firebird 3 on).
    if (!procedures.isEmpty() || (!functions.isEmpty() && db->IsFirebird3Capable())) {
        // The package column exists only from Firebird 3 on, so older servers must not see it in
        // the query. On newer ones it keeps out the packaged routines handled above.
        const QString standalone = db->IsFirebird3Capable() ? QStringLiteral(" and rdb$package_name is null")
                                                            : QString();
        QString sql = QStringLiteral(
                          "select 'PROCEDURE', rdb$procedure_name, cast(null as char(63)), rdb$description "
                          "from rdb$procedures \r\n"
                          "where rdb$description is not null%1 \r\n"
                          "union all \r\n"
                          "select 'PROCEDURE PARAMETER', rdb$procedure_name, rdb$parameter_name, "
                          "rdb$description from rdb$procedure_parameters \r\n"
                          "where rdb$description is not null%1 ")
                          .arg(standalone);
        // Functions written in SQL and their tables' package columns belong to Firebird 3. The
        // legacy flag excludes the external functions declared in the old way.
        if (db->IsFirebird3Capable())
            sql += QStringLiteral(
                "\r\nunion all \r\n"
                "select 'FUNCTION', rdb$function_name, null, rdb$description from rdb$functions \r\n"
                "where rdb$description is not null and rdb$package_name is null and "
                "coalesce(rdb$legacy_flag, 0) = 0 \r\n"
                "union all \r\n"
                "select 'FUNCTION PARAMETER', rdb$function_name, rdb$argument_name, rdb$description "
                "from rdb$function_arguments \r\n"
                "where rdb$description is not null and rdb$package_name is null and "
                "rdb$argument_name is not null ");
        // Sorted by routine first and then by kind, and "PROCEDURE" sorts before "PROCEDURE
        // PARAMETER", so a routine's own comment precedes those of its parameters.
        sql += QStringLiteral("\r\norder by 2, 1, 3 ");
        RunQuery(sql, [&](TFIBQuery& query) {
            const QString kind = query.Fields(0).AsString().trimmed();
            const QString routine = query.Fields(1).AsString().trimmed();
            // The kind's first word picks the set to test, because a procedure and a function can
            // have the same name and only one of them may be part of the extraction.
            if (!(kind.startsWith(QLatin1String("PROCEDURE")) ? procedures : functions).contains(routine))
                return;
            const QString comment = query.Fields(3).AsBlobText();
            if (comment.isEmpty())
                return;
            QString name = QuoteName(db, routine);
            if (!query.Fields(2).IsNull())
                name += QLatin1Char('.') + QuoteName(db, query.Fields(2).AsString().trimmed());
            add(routine, QStringLiteral("COMMENT ON %1 %2 IS %3;").arg(kind, name, SqlStringLiteral(comment)));
        });
    }
    if (!text.isEmpty())
        WriteText(text + QStringLiteral("\r\n\r\n"), stream);
}

void TIFMetaData::WriteColumnPositions(QIODevice* stream)
{
    TIFDatabase* db = GetExtractDatabase();
    auto* tables = dynamic_cast<TIFTableExtractSource*>(Source(ifobTable));
    if (!tables)
        return;
    QString text;
    // The entries have the form "TABLE.COLUMN" and were set by whichever of the two definition
    // writers ran. An entry whose table or column is not found is passed over.
    for (const QString& entry : ColumnPositions) {
        const qsizetype dot = entry.indexOf(QLatin1Char('.'));
        if (dot < 0)
            continue;
        const QString tableName = entry.left(dot);
        const QString fieldName = entry.mid(dot + 1);
        TIFTable* table = tables->Table(tableName);
        if (!table)
            continue;
        int index = -1;
        for (int32_t i = 0; i < table->GetFields()->Count(); ++i)
            if (QString::fromUtf8(table->GetFields()->GetItem(i)->GetName()) == fieldName)
                index = i;
        if (index < 0)
            continue;
        // Firebird counts column positions from 1 and the other server from 0. The third column
        // has index 2 and thus gets POSITION 3 on Firebird and POSITION 2 otherwise.
        const int position = db->GetServerKind() == skFirebird ? index + 1 : index;
        AddScriptStatement(text, CompileSequence.get(), 35, true, {}, true, true, tableName,
                           QStringLiteral("ALTER TABLE %1\r\nALTER COLUMN %2\r\nPOSITION %3;")
                               .arg(QuoteName(db, tableName), QuoteName(db, fieldName))
                               .arg(position));
    }
    if (!text.isEmpty())
        WriteText(text + QStringLiteral("\r\n"), stream);
}

void TIFMetaData::WriteAutoDDL(bool atEnd, QIODevice* stream)
{
    // At the start the setting is written as ON or OFF. At the end of a section a COMMIT is
    // written only for OFF, because with ON each definition is committed by itself.
    if (!AddSetAutoDDL)
        return;
    if (!atEnd)
        WriteText(QStringLiteral("SET AUTODDL %1;\r\n\r\n")
                      .arg(AutoDDLOn ? QStringLiteral("ON") : QStringLiteral("OFF")),
                  stream);
    else if (!AutoDDLOn)
        WriteText(QStringLiteral("COMMIT WORK;\r\n\r\n"), stream);
}

void TIFMetaData::WriteJournal(TIFExtractPhase phase, QIODevice* stream)
{
    TIFDatabase* db = GetExtractDatabase();
    if (!AddJournal || !db || !db->IsInterBase8OrLater())
        return;
    auto* journal = dynamic_cast<TIFJournalExtractSource*>(Source(ifobJournal));
    // An empty statement means there is no journal to describe, so neither phase writes anything.
    const QString create = journal ? journal->CreateStatement() : QString();
    if (create.isEmpty())
        return;
    auto write = [&](const QString& header, const QString& statement) {
        WriteText(BlockComment(header) + QStringLiteral("\r\n\r\n"), stream);
        WriteStatementText(statement, skUnknown, {}, stream);
        WriteText(QStringLiteral("\r\n"), stream);
    };
    // The archive belongs to the journal, so it is dropped before it and created after it.
    if (phase == epDrop) {
        write(QStringLiteral("Drop the journal archive: "),
              QStringLiteral("DROP JOURNAL ARCHIVE;"));
        write(QStringLiteral("Drop the journal : "), QStringLiteral("DROP JOURNAL;"));
    } else {
        write(QStringLiteral("Definition for the journal : "), create + QLatin1Char(';'));
        write(QStringLiteral("Definition for the journal archive: "),
              QStringLiteral("CREATE JOURNAL ARCHIVE;"));
    }
}

void TIFMetaData::WriteGrants(TIFDBObject kind, QIODevice* stream)
{
    // Uses the list that CopyCreateListsToGrants filled, not the create list, which may be empty
    // by now. A kind that cannot carry grants maps to 0 and is skipped.
    const std::set<QString>& names = FLists[size_t(kind)].Grant;
    const int objectKind = ObjectTypeToGrantObjectKind(kind);
    if (names.empty() || objectKind == 0)
        return;
    auto* grants = dynamic_cast<TIFGrantsExtractSource*>(Source(ifobGrant));
    TIBGrants* list = grants ? grants->Grants() : nullptr;
    if (!list)
        return;
    // A grant to a module or view the script does not define would fail.
    auto defined = [this](const TIBGrant* grant) {
        // Users, roles and other grantees pass unconditionally. Procedures, triggers and views
        // count only if this run wrote them, so a grant to a procedure outside the selection is
        // left out.
        const int grantee = grant->GetGranteeType();
        if (grantee != gkProcedure && grantee != gkTrigger && grantee != gkView)
            return true;
        const TIFDBObject module = grantee == gkProcedure ? ifobProcedure
                                   : grantee == gkTrigger ? ifobTrigger
                                                          : ifobView;
        return FWrittenKeys.count(KeyOf(module, QString::fromUtf8(grant->GetGranteeName()))) > 0;
    };
    QString text;
    for (const QString& name : names)
        AddGrantStatements(list, name, objectKind, AddComments, text, CompileSequence.get(),
                           defined);
    if (!text.isEmpty())
        WriteText(text + QStringLiteral("\r\n"), stream);
}

namespace {

// One row of RDB$USER_PRIVILEGES.
struct TPrivilegeRow {
    // Field stays empty for a privilege on a whole object and names the column for one on a single
    // column.
    QString User, Grantor, Privilege, Object, Field;
    // The types are the codes of the system table, where 8 stands for a user. An Option other than
    // 0 means that the grantee may pass the privilege on.
    int UserType = 8, ObjectType = 0, Option = 0;
};

// The keyword of a DDL privilege's object kind (the SQL$ pseudo-objects).
QString DDLObjectWord(const QString& object)
{
    // An object that is not listed gives an empty string, and the caller then writes no grant for
    // it.
    static const QHash<QString, QString> words = {
        {QStringLiteral("SQL$TABLES"), QStringLiteral("TABLE")},
        {QStringLiteral("SQL$VIEWS"), QStringLiteral("VIEW")},
        {QStringLiteral("SQL$PROCEDURES"), QStringLiteral("PROCEDURE")},
        {QStringLiteral("SQL$FUNCTIONS"), QStringLiteral("FUNCTION")},
        {QStringLiteral("SQL$PACKAGES"), QStringLiteral("PACKAGE")},
        {QStringLiteral("SQL$GENERATORS"), QStringLiteral("SEQUENCE")},
        {QStringLiteral("SQL$DOMAINS"), QStringLiteral("DOMAIN")},
        {QStringLiteral("SQL$EXCEPTIONS"), QStringLiteral("EXCEPTION")},
        {QStringLiteral("SQL$ROLES"), QStringLiteral("ROLE")},
        {QStringLiteral("SQL$CHARSETS"), QStringLiteral("CHARACTER SET")},
        {QStringLiteral("SQL$COLLATIONS"), QStringLiteral("COLLATION")},
        {QStringLiteral("SQL$FILTERS"), QStringLiteral("FILTER")},
    };
    return words.value(object);
}

// The object of a privilege on it (empty for kinds that take none).
QString PrivilegeObject(TIFDatabase* db, int type, const QString& name)
{
    // Tables and views share code 0 and need no keyword before the name; the other kinds do.
    const QString quoted = QuoteName(db, name);
    switch (type) {
    case 0: return quoted;
    case 5: return QStringLiteral("PROCEDURE ") + quoted;
    case 7: return QStringLiteral("EXCEPTION ") + quoted;
    case 9: return QStringLiteral("DOMAIN ") + quoted;
    case 11: return QStringLiteral("CHARACTER SET ") + quoted;
    case 14: return QStringLiteral("SEQUENCE ") + quoted;
    case 15: return QStringLiteral("FUNCTION ") + quoted;
    case 17: return QStringLiteral("COLLATION ") + quoted;
    case 18: return QStringLiteral("PACKAGE ") + quoted;
    default: return {};
    }
}

// The grantee of a privilege (empty for kinds that cannot receive one).
QString PrivilegeGrantee(TIFDatabase* db, int type, const QString& name)
{
    // PUBLIC is a keyword and must not be quoted, since in quotes it would name a user of that
    // name. Roles are named without a keyword, like users.
    const QString quoted = QuoteName(db, name);
    switch (type) {
    case 8: return name == QLatin1String("PUBLIC") ? name : quoted;
    case 13: return quoted;
    case 1: return QStringLiteral("VIEW ") + quoted;
    case 2: return QStringLiteral("TRIGGER ") + quoted;
    case 5: return QStringLiteral("PROCEDURE ") + quoted;
    case 15: return QStringLiteral("FUNCTION ") + quoted;
    case 18: return QStringLiteral("PACKAGE ") + quoted;
    default: return {};
    }
}

} // namespace

void TIFMetaData::WriteAllPrivileges(QIODevice* stream)
{
    TIFDatabase* db = GetExtractDatabase();
    if (!db)
        return;
    std::vector<TPrivilegeRow> rows;
    // Reads all privileges at once. Those on character sets and on collations of the system are
    // left out by the query itself. The order by object and grantee makes the output stable and
    // keeps related grants together.
    RunQuery(QStringLiteral("select rdb$user, rdb$user_type, rdb$grantor, rdb$privilege, \r\n"
                            "       rdb$grant_option, rdb$relation_name, rdb$field_name, \r\n"
                            "       rdb$object_type \r\n"
                            "from rdb$user_privileges p \r\n"
                            "where rdb$object_type <> 11 and not (rdb$object_type = 17 and \r\n"
                            "  exists(select 1 from rdb$collations c where \r\n"
                            "         c.rdb$collation_name = p.rdb$relation_name and \r\n"
                            "         c.rdb$system_flag = 1)) \r\n"
                            "order by rdb$object_type, rdb$relation_name, rdb$field_name, \r\n"
                            "         rdb$user_type, rdb$user, rdb$grant_option, rdb$grantor "),
             [&](TFIBQuery& query) {
                 TPrivilegeRow row;
                 row.User = query.Fields(0).AsString().trimmed();
                 row.UserType = query.Fields(1).AsInteger();
                 row.Grantor = query.Fields(2).AsString().trimmed();
                 row.Privilege = query.Fields(3).AsString().trimmed().toUpper();
                 // The option is null for some rows and then counts as not given.
                 row.Option = query.Fields(4).IsNull() ? 0 : query.Fields(4).AsInteger();
                 row.Object = query.Fields(5).AsString().trimmed();
                 row.Field = query.Fields(6).IsNull() ? QString() : query.Fields(6).AsString().trimmed();
                 row.ObjectType = query.Fields(7).AsInteger();
                 rows.push_back(row);
             });
    // An object's owner holds the privileges the server gave it on creation:
    // those are no grants of the script, and a grant by anybody else names
    // its grantor.
    QHash<QString, QString> owners;
    // The type is part of the key because objects of different kinds can share a name: a procedure
    // CALC gives "5:CALC", a table CALC "0:CALC".
    auto objectKey = [](const TPrivilegeRow& row) {
        return QString::number(row.ObjectType) + QLatin1Char(':') + row.Object;
    };
    // A user who appears as both grantee and grantor of an object is taken for its owner. This
    // needs a pass of its own, since the second pass compares grantors with owners wherever the
    // rows stand.
    for (const TPrivilegeRow& row : rows)
        if (row.UserType == 8 && row.User == row.Grantor)
            owners.insert(objectKey(row), row.User);
    // Stands in for the owner of objects for which the first pass found none: the user of this
    // connection, or SYSDBA when no login is known.
    const QString login = QString::fromUtf8(db->GetLogin()).toUpper();
    const QString databaseOwner = login.isEmpty() ? QStringLiteral("SYSDBA") : login;

    // The position of a letter is its sort rank and, for the first seven, also its index in kWords
    // below. The two lists must be changed together.
    static const char kOrder[] = "SIUDRXGCLOM";
    // There are two kinds of group. With privileges, Head is the column in parentheses or empty,
    // and the words are put in front of it. Without privileges, Head already holds the start of a
    // finished statement.
    struct TGroup {
        QString Head, Tail;
        std::vector<int> Privileges;
    };
    std::vector<TGroup> groups;
    QHash<QString, size_t> groupIndex;
    for (const TPrivilegeRow& row : rows) {
        // Owners' rows, and the server's own ones without a grantor.
        if ((row.UserType == 8 && row.User == row.Grantor) || row.Grantor.isEmpty())
            continue;
        const qsizetype order = QByteArray(kOrder).indexOf(row.Privilege.toLatin1());
        // The length test matters as well, because an empty text would be found at position 0 and
        // pass as SELECT.
        if (row.Privilege.size() != 1 || order < 0)
            continue;
        const QString grantee = PrivilegeGrantee(db, row.UserType, row.User);
        if (grantee.isEmpty())
            continue;
        const QString owner = owners.value(objectKey(row), databaseOwner);
        // A grant by the owner needs no clause. If owner A granted to B and B passed it on to C,
        // only the second statement ends with GRANTED BY B.
        const QString grantedBy = !row.Grantor.isEmpty() && row.Grantor != owner
                                      ? QStringLiteral(" GRANTED BY ") + QuoteName(db, row.Grantor)
                                      : QString();
        QString head, tail;
        if (row.Privilege == QLatin1String("M")) {
            // Members of the user roles come with their roles; the server's
            // own role is granted here.
            if (row.Object != QLatin1String("RDB$ADMIN"))
                continue;
            head = QStringLiteral("GRANT ") + row.Object;
            tail = QStringLiteral(" TO ") + grantee +
                   (row.Option ? QStringLiteral(" WITH ADMIN OPTION") : QString()) + grantedBy +
                   QLatin1Char(';');
            // The empty list of privileges marks the statement as complete, so the loop below
            // joins head and tail without adding words.
            groups.push_back({head, tail, {}});
            continue;
        }
        // Rights to create, alter or drop a kind of object are stored under names that begin with
        // SQL$. They have no ON part and are complete statements as well.
        if (row.Object.startsWith(QLatin1String("SQL$"))) {
            const QString word = DDLObjectWord(row.Object);
            if (word.isEmpty())
                continue;
            const QString privilege = row.Privilege == QLatin1String("C")   ? QStringLiteral("CREATE")
                                      : row.Privilege == QLatin1String("L") ? QStringLiteral("ALTER ANY")
                                      : row.Privilege == QLatin1String("O") ? QStringLiteral("DROP ANY")
                                                                            : QString();
            if (privilege.isEmpty())
                continue;
            groups.push_back({QStringLiteral("GRANT ") + privilege + QLatin1Char(' ') + word,
                              QStringLiteral(" TO ") + grantee +
                                  (row.Option ? QStringLiteral(" WITH GRANT OPTION") : QString()) +
                                  grantedBy + QLatin1Char(';'),
                              {}});
            continue;
        }
        // Stands behind the two branches above, which take the names supplied by the server that
        // do deserve a grant.
        if (IsSystemObjectName(row.Object, Qt::CaseSensitive))
            continue;
        const QString object = PrivilegeObject(db, row.ObjectType, row.Object);
        if (object.isEmpty())
            continue;
        // The tail holds object, grantee, option and grantor, that is, everything in which two
        // rows must agree to share one statement.
        tail = QStringLiteral(" ON ") + object + QStringLiteral(" TO ") + grantee +
               (row.Option ? QStringLiteral(" WITH GRANT OPTION") : QString()) + grantedBy +
               QLatin1Char(';');
        // Column privileges name their column, one statement each.
        const QString column =
            row.Field.isEmpty() ? QString() : QLatin1Char('(') + QuoteName(db, row.Field) + QLatin1Char(')');
        // Rows with an equal tail and column are merged. SELECT and INSERT on T for U1 become one
        // GRANT SELECT, INSERT ON T TO U1, while UPDATE on the column PRICE has another key and
        // becomes GRANT UPDATE(PRICE) ON T TO U1.
        const QString key = tail + QLatin1Char('\n') + column;
        auto it = groupIndex.find(key);
        if (it == groupIndex.end()) {
            // The map stores an index and not a pointer, because the vector may move its elements
            // when it grows.
            it = groupIndex.insert(key, groups.size());
            groups.push_back({column, tail, {}});
        }
        groups[*it].Privileges.push_back(int(order));
    }
    static const char* const kWords[] = {"SELECT", "INSERT", "UPDATE", "DELETE", "REFERENCES",
                                         "EXECUTE", "USAGE"};
    QString text;
    for (TGroup& group : groups) {
        QString statement;
        if (group.Privileges.empty()) {
            statement = group.Head + group.Tail;
        } else {
            // Sorting brings the words into the order of kWords whatever the order of the rows,
            // and it is required for unique to find all duplicates.
            std::sort(group.Privileges.begin(), group.Privileges.end());
            group.Privileges.erase(std::unique(group.Privileges.begin(), group.Privileges.end()),
                                   group.Privileges.end());
            QStringList words;
            for (int privilege : group.Privileges)
                if (privilege < int(std::size(kWords)))
                    words << QLatin1String(kWords[privilege]) + group.Head;
            // A group whose letters all lie beyond the seven words has nothing to grant and would
            // yield an incomplete statement.
            if (words.isEmpty())
                continue;
            statement = QStringLiteral("GRANT ") + words.join(QStringLiteral(", ")) + group.Tail;
        }
        AddScriptStatement(text, CompileSequence.get(), 142, false, {}, true, true, {}, statement);
    }
    if (!text.isEmpty())
        WriteText(text + QStringLiteral("\r\n\r\n"), stream);
}

void TIFMetaData::OrderDataTables()
{
    // Tables that were not recorded while the definitions were written go to the end, in the order
    // in which they were chosen. For an extraction by kind this is typically the order of the
    // chosen list.
    for (int32_t i = 0; i < DataTables.Count(); ++i) {
        const QString name = QString::fromUtf8(DataTables.GetItem(i)->TableName);
        if (!DataTableOrder.contains(name))
            DataTableOrder << name;
    }
    QList<QPair<QString, QStringList>> entries;
    // The order may also name tables whose rows were not asked for, and those are not found here.
    // If the chosen tables are B and A and the order knows A only, the result is A, B.
    for (const QString& name : DataTableOrder) {
        const int32_t index = DataTables.IndexOf(name.toUtf8());
        if (index >= 0)
            entries.append({name, DataTables.GetItem(index)->Fields});
    }
    // Cleared only after names and column choices have been copied, as the entries are destroyed
    // with it.
    DataTables.Clear();
    for (const auto& entry : entries) {
        TDataTable* table = DataTables.Add();
        table->TableName = entry.first.toUtf8();
        table->Fields = entry.second;
    }
}

QString TIFMetaData::GetTargetTableName(const QString& name) const
{
    // TargetTableNames holds lines such as "OLD=NEW". A table without a line keeps its name.
    bool found = false;
    const QString value = ValueOfLine(TargetTableNames, name, found);
    return found ? value : name;
}

void TIFMetaData::WriteTableData(QIODevice* stream)
{
    TIFDatabase* db = GetExtractDatabase();
    auto* tables = dynamic_cast<TIFTableExtractSource*>(Source(ifobTable));
    if (!tables)
        return;
    // Nests into the transaction that ExtractMetadata has already opened, so all tables are read
    // in the same one.
    db->AcquireConnection();
    db->StartTransaction(false);
    auto done = [&] {
        db->CommitTransaction(false);
        db->ReleaseConnection();
    };
    try {
        // The abort flag is tested between tables, so a table that has been started is not cut
        // short by this loop.
        for (int32_t i = 0; i < DataTables.Count() && !Aborted; ++i) {
            TDataTable* entry = DataTables.GetItem(i);
            const QString tableName = QString::fromUtf8(entry->TableName);
            // Each table has its own handler, which lets OnDataError skip one that fails and go on
            // with the next.
            try {
                TIFTable* table = tables->Table(tableName);
                if (!table)
                    continue;
                // A choice of columns made by the caller is used as given. Without one the list is
                // built here from the fields of the table.
                QStringList columns = entry->Fields;
                QString selectList;
                if (!columns.isEmpty()) {
                    FormatColumnList(columns, selectList);
                } else {
                    QStringList quoted;
                    for (int32_t c = 0; c < table->GetFields()->Count(); ++c) {
                        TIFField* field = table->GetFields()->GetItem(c);
                        // The server works out computed columns itself and refuses values for
                        // them, so they must not appear in the inserts.
                        if (field->IsComputed())
                            continue;
                        // Left out altogether rather than written as NULL, if BLOBs are not
                        // wanted.
                        if (!ExtractBlobs && field->FieldType()->DataType() == ibftBlob)
                            continue;
                        const QString name = QString::fromUtf8(field->GetName());
                        columns << name;
                        quoted << QuoteName(db, name);
                    }
                    selectList = quoted.join(QStringLiteral(", "));
                    // Stored back in the entry, so that it shows the columns really used.
                    entry->Fields = columns;
                }
                // Happens when no column is left, for example in a table of computed columns only.
                // A SELECT without columns would fail.
                if (selectList.isEmpty())
                    continue;
                QString sql =
                    QStringLiteral("SELECT %1 FROM %2").arg(selectList, QuoteName(db, tableName));
                bool hasWhere = false;
                // The condition is looked up by table name in lines such as "ORDERS=QTY > 5" and
                // used without the word WHERE, which is added below.
                const QString where = ValueOfLine(WhereClauses, tableName, hasWhere);
                if (hasWhere && !where.trimmed().isEmpty())
                    sql += QStringLiteral(" WHERE ") + where;
                // An empty list stands for all columns. A table with four fields, one of them
                // computed, has three columns here, the counts differ, and so the three names are
                // passed on.
                const QStringList passed =
                    columns.size() != table->GetFields()->Count() ? columns : QStringList();
                if (DeleteBeforeInsert) {
                    QString text;
                    if (AddComments)
                        text = QStringLiteral("-- Delete all records from %1\r\n")
                                   .arg(QuoteName(db, tableName));
                    text += QStringLiteral("DELETE FROM %1;\r\n\r\n").arg(QuoteName(db, tableName));
                    WriteText(text, stream);
                }
                if (OnRecordCount) {
                    // The count only serves the progress display. It uses the same condition as
                    // the data query, and a failure is reported as -1 and does not stop the table.
                    int64_t count = -1;
                    try {
                        QString countSql =
                            QStringLiteral("SELECT COUNT(*) FROM %1").arg(QuoteName(db, tableName));
                        if (hasWhere && !where.trimmed().isEmpty())
                            countSql += QStringLiteral(" WHERE ") + where;
                        RunQuery(countSql, [&](TFIBQuery& q) { count = q.Fields(0).AsInt64(); });
                    } catch (const std::exception&) {
                        count = -1;
                    }
                    OnRecordCount(this, tableName, count);
                }
                TFIBQueryExtractSource source(db, sql);
                ExtractData(stream, &source, tableName, tableName, passed,
                            GetTargetTableName(tableName));
            } catch (const EExtractionAbort&) {
                // Caught separately and before the general handler, so a deliberate stop is not
                // reported to OnDataError as a failure of the data.
                throw;
            } catch (const std::exception& error) {
                // Without a handler the first error ends the extraction, and the original
                // exception is passed on unchanged.
                if (!OnDataError) {
                    Aborted = true;
                    throw;
                }
                // If the handler leaves this at false, the loop continues with the next table.
                // What the failed one had already written stays in the stream.
                bool abort = false;
                OnDataError(this, tableName, error, abort);
                if (abort) {
                    Aborted = true;
                    throw EExtractionAbort(QString::fromUtf8(error.what()));
                }
            }
        }
    } catch (...) {
        // Closes the inner bracket before the exception reaches ExtractMetadata, which then closes
        // the outer one.
        done();
        throw;
    }
    done();
}

} // namespace harlock
