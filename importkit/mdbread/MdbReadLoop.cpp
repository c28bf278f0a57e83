/*
 * Answers one read request as a stream of frames handed to a callback. MdbReadRun checks the
 * arguments, rules out an encrypted file and then takes one of two paths: ReadQuery opens the file
 * through libmdb's SQL layer, while table listings and ReadTable share a plain handle with a
 * loaded catalog. Column frames come before row frames, and a Done frame with result 0 ends a
 * complete answer. A failure ends the stream with one error, fault or encrypted frame and result
 * 1, possibly after rows have already gone out, so a receiver may count the data as complete only
 * once Done arrives.
 */
#include "importkit/mdbread/MdbReadLoop.h"

#include <mdbsql.h>
#include <mdbtools.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

namespace harlock::mdbread {

using namespace mdbframes;

namespace {

constexpr int kHeaderPage = 4096;
constexpr int kVersionAt = 0x14;
constexpr int kAceVersion = 2;
// The length of the Office encryption header of an ACE file.
constexpr int kAceCryptAt = 0x299;
// Bytes a bound value may take. A value that reaches it may have been cut, so the read
// stops there rather than hand on a shortened text.
constexpr int kBindSize = 200000;
const char* const kDateFormat = "%Y-%m-%d %H:%M:%S";

TFrame Text1(char kind, const std::string& text)
{
    return TFrame{kind, {TCell{cfText, text}}};
}

// Looks at the raw bytes without libmdb. A file that cannot be opened or holds fewer than 667
// bytes (0x299 + 2) counts as not encrypted, which leaves the failure to be reported by the open
// that follows.
bool EncryptedAce(const std::string& file)
{
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f)
        return false;
    unsigned char head[kHeaderPage] = {};
    const size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    if (got < size_t(kAceCryptAt + 2))
        return false;
    // The two bytes are combined with OR, so one non-zero byte is enough and their order does not
    // matter. With a version byte below 2 the answer is false whatever they hold.
    return head[kVersionAt] >= kAceVersion && (head[kAceCryptAt] | head[kAceCryptAt + 1]) != 0;
}

struct TMdbClose {
    void operator()(MdbHandle* mdb) const { mdb_close(mdb); }
};
// ReadTable holds the table in a local owner, so it is freed while the handle owned by MdbReadRun
// is still open.
struct TTableFree {
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};
using TMdb = std::unique_ptr<MdbHandle, TMdbClose>;
using TTable = std::unique_ptr<MdbTableDef, TTableFree>;

// The formats belong to the handle, so both opening paths must call this before they fetch rows.
void Formats(MdbHandle* mdb)
{
    // Both formats are the same, so a column shown as a short date still keeps its time of day.
    mdb_set_date_fmt(mdb, kDateFormat);
    mdb_set_shortdate_fmt(mdb, kDateFormat);
    mdb_set_boolean_fmt_numbers(mdb);
}

// The length test comes first and keeps a[i] within the name. Bytes are folded one by one, so
// ASCII letters match in either case, while "É" and "é" in UTF-8 stay different. The casts matter
// because tolower is undefined for negative values.
bool SameName(const char* a, const std::string& b)
{
    if (std::strlen(a) != b.size())
        return false;
    for (size_t i = 0; i < b.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The name is passed separately because a query reports the column as the query spells it, while
// type, size and the auto number flag come from the table's column.
TFrame ColumnFrame(const MdbColumn* col, const char* name)
{
    return TFrame{fkColumn,
                  {TCell{cfText, name}, TCell{cfText, std::to_string(col->col_type)},
                   TCell{cfText, std::to_string(col->col_size)},
                   TCell{cfText, col->is_long_auto ? "1" : "0"}}};
}

// The user table of that name, matched without regard to case; none when the file has
// no such table.
MdbCatalogEntry* FindTable(MdbHandle* mdb, const std::string& name)
{
    for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry) && SameName(entry->object_name, name))
            return entry;
    }
    return nullptr;
}

// Sends the columns first and stops there when rows is false. A name that is not in the catalog is
// an error frame, a table that libmdb cannot load is a fault frame.
int ReadTable(MdbHandle* mdb, const std::string& name, bool rows,
              const std::function<void(const TFrame&)>& onFrame)
{
    MdbCatalogEntry* entry = FindTable(mdb, name);
    if (!entry) {
        onFrame(Text1(fkError, "Table " + name + " not found"));
        return 1;
    }
    TTable table(mdb_read_table(entry));
    if (!table || !mdb_read_columns(table.get())) {
        onFrame(Text1(fkFault, "the table " + name + " cannot be read"));
        return 1;
    }
    const unsigned int count = table->num_cols;
    for (unsigned int i = 0; i < count; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        onFrame(ColumnFrame(col, col->name));
    }
    if (rows) {
        // mdb_bind_column is given no buffer size, so this limit on the handle is what keeps
        // libmdb's writes inside the buffers allocated below.
        mdb_set_bind_size(mdb, kBindSize);
        // Left uninitialized: only what libmdb writes is touched.
        std::vector<std::unique_ptr<char[]>> values(count);
        for (auto& v : values)
            v.reset(new char[kBindSize + 1]);
        std::vector<int> lengths(count, 0);
        // libmdb numbers columns from 1. It keeps these addresses and refills them on each fetch,
        // so neither vector may be resized while rows are being read.
        for (unsigned int i = 0; i < count; ++i)
            mdb_bind_column(table.get(), int(i + 1), values[i].get(), &lengths[i]);
        mdb_rewind_table(table.get());
        while (mdb_fetch_row(table.get())) {
            TFrame row{fkRow, {}};
            row.Cells.reserve(count);
            for (unsigned int i = 0; i < count; ++i) {
                auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
                if (col->col_type == MDB_OLE) {
                    size_t size = 0;
                    // For an OLE column the bound length only tells whether there is a value. The
                    // bytes are read from the current row, so this must happen before the next
                    // fetch. A value whose bytes cannot be read becomes an empty binary cell, not
                    // a null one.
                    void* bytes = lengths[i] > 0 ? mdb_ole_read_full(mdb, col, &size) : nullptr;
                    if (bytes)
                        row.Cells.push_back(TCell{cfBinary, std::string(static_cast<char*>(bytes), size)});
                    else
                        row.Cells.push_back(TCell{lengths[i] > 0 ? cfBinary : cfNull, {}});
                    // libmdb hands over the buffer, and its bytes have been copied into the cell
                    // by now. Freeing a null pointer does nothing.
                    std::free(bytes);
                } else if (lengths[i] <= 0) {
                    // A text of length 0 also ends up here, so empty text and NULL are not told
                    // apart.
                    row.Cells.push_back(TCell{cfNull, {}});
                } else if (lengths[i] >= kBindSize - 1) {
                    // The limit is 199,999 bytes: a text of 199,998 still passes. The rows sent
                    // before stay sent, but no Done frame follows.
                    onFrame(Text1(fkFault, std::string("a value of the column ") + col->name +
                                               " is longer than can be read"));
                    return 1;
                } else {
                    row.Cells.push_back(TCell{cfText, std::string(values[i].get(), size_t(lengths[i]))});
                }
            }
            onFrame(row);
        }
    }
    onFrame(TFrame{fkDone, {}});
    return 0;
}

// mdb_sql_exit also closes the database that mdb_sql_open opened, so sql->mdb must not get an
// owner of its own.
struct TSqlExit {
    void operator()(MdbSQL* sql) const { mdb_sql_exit(sql); }
};

// Accepts leading white space and either case, but wants white space right after the word: "
// SELECT a" passes, "selected" and "select*" do not.
bool IsSelect(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    static const char select[] = "select";
    for (size_t k = 0; k < sizeof select - 1; ++k)
        if (i + k >= text.size() || std::tolower(static_cast<unsigned char>(text[i + k])) != select[k])
            return false;
    return i + 6 < text.size() && std::isspace(static_cast<unsigned char>(text[i + 6]));
}

int ReadQuery(const std::string& file, const std::string& query, bool rows,
              const std::function<void(const TFrame&)>& onFrame)
{
    // Only a query: the other statements of the SQL subset open files or print.
    if (!IsSelect(query)) {
        onFrame(Text1(fkError, "Only a SELECT query can be read from an Access file"));
        return 1;
    }
    std::unique_ptr<MdbSQL, TSqlExit> sql(mdb_sql_init());
    // mdb_sql_open takes a writable char pointer, so it gets a terminated copy of the path.
    std::vector<char> name(file.begin(), file.end());
    name.push_back('\0');
    if (!sql || !mdb_sql_open(sql.get(), name.data())) {
        onFrame(Text1(fkFault, "it is not an Access database"));
        return 1;
    }
    Formats(sql->mdb);
    // This has to be set before the query runs, because the query binds its own columns and the
    // loop below only reads the bound values.
    mdb_set_bind_size(sql->mdb, kBindSize);
    mdb_sql_run_query(sql.get(), query.c_str());
    // The query reports failure through this text, so it is tested before any result is used.
    if (sql->error_msg[0]) {
        onFrame(Text1(fkError, sql->error_msg));
        return 1;
    }
    if (!sql->cur_table) {
        onFrame(Text1(fkFault, "the query reads no table"));
        return 1;
    }
    MdbTableDef* table = sql->cur_table;
    // Pairs each query column with the table column of the same name, or with nullptr when there
    // is none. The row loop needs it to recognise OLE columns.
    std::vector<MdbColumn*> sources(sql->num_columns, nullptr);
    for (unsigned int j = 0; j < sql->num_columns; ++j) {
        auto* sc = static_cast<MdbSQLColumn*>(g_ptr_array_index(sql->columns, j));
        MdbColumn* found = nullptr;
        for (unsigned int i = 0; table->columns && i < table->columns->len; ++i) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
            if (SameName(col->name, sc->name))
                found = col;
        }
        sources[j] = found;
        if (found) {
            onFrame(ColumnFrame(found, sc->name));
        } else {
            // Without a table column there is no type to report, so type 0 and size -1 are sent.
            onFrame(TFrame{fkColumn, {TCell{cfText, sc->name}, TCell{cfText, "0"}, TCell{cfText, "-1"},
                                   TCell{cfText, "0"}}});
        }
    }
    if (rows) {
        while (mdb_sql_fetch_row(sql.get(), table)) {
            TFrame row{fkRow, {}};
            for (unsigned int j = 0; j < sql->num_columns; ++j) {
                const char* v = static_cast<const char*>(g_ptr_array_index(sql->bound_values, j));
                // No lengths are bound on this path, so the text is measured up to its terminator,
                // but not beyond kBindSize. A null pointer and an empty text both become a null
                // cell.
                const size_t length = v ? strnlen(v, kBindSize) : 0;
                if (length == 0) {
                    row.Cells.push_back(TCell{cfNull, {}});
                } else if (sources[j] && sources[j]->col_type == MDB_OLE) {
                    // The bound text of an OLE value is no value: its bytes come from the row.
                    size_t size = 0;
                    void* bytes = mdb_ole_read_full(sql->mdb, sources[j], &size);
                    row.Cells.push_back(TCell{cfBinary, bytes ? std::string(static_cast<char*>(bytes), size) : std::string()});
                    std::free(bytes);
                } else if (length >= size_t(kBindSize - 1)) {
                    auto* sc = static_cast<MdbSQLColumn*>(g_ptr_array_index(sql->columns, j));
                    onFrame(Text1(fkFault, std::string("a value of the column ") + sc->name +
                                               " is longer than can be read"));
                    return 1;
                } else {
                    row.Cells.push_back(TCell{cfText, std::string(v, length)});
                }
            }
            onFrame(row);
        }
    }
    onFrame(TFrame{fkDone, {}});
    return 0;
}

} // namespace

int MdbReadRun(const std::vector<std::string>& args, const std::function<void(const TFrame&)>& onFrame)
{
    if (args.size() < 2) {
        onFrame(Text1(fkError, "No file to read"));
        return 1;
    }
    const std::string& mode = args[0];
    const std::string& file = args[1];
    // Only "tables" manages with two arguments; the other modes need the table name or the query
    // as a third.
    const bool needsName = mode != "tables";
    if ((mode != "tables" && mode != "columns" && mode != "rows" && mode != "query-columns" &&
         mode != "query-rows") ||
        (needsName && args.size() < 3)) {
        onFrame(Text1(fkError, "Unknown request"));
        return 1;
    }
    // This must come before libmdb opens the file on either path. The frame carries the path of
    // the file.
    if (EncryptedAce(file)) {
        onFrame(Text1(fkEncrypted, file));
        return 1;
    }
    // The SQL layer opens the file itself, so this branch leaves before a plain handle is made.
    if (mode == "query-columns" || mode == "query-rows")
        return ReadQuery(file, args[2], mode == "query-rows", onFrame);
    TMdb mdb(mdb_open(file.c_str(), MDB_NOFLAGS));
    if (!mdb) {
        onFrame(Text1(fkFault, "it is not an Access database"));
        return 1;
    }
    Formats(mdb.get());
    // FindTable and the listing below walk the entries loaded here, so the catalog must be read
    // first.
    if (!mdb_read_catalog(mdb.get(), MDB_TABLE)) {
        onFrame(Text1(fkFault, "its catalog cannot be read"));
        return 1;
    }
    if (mode == "tables") {
        for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
            auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
            if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry))
                onFrame(Text1(fkTable, entry->object_name));
        }
        onFrame(TFrame{fkDone, {}});
        return 0;
    }
    return ReadTable(mdb.get(), args[2], mode == "rows", onFrame);
}

} // namespace harlock::mdbread
