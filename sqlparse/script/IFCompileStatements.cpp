/*
 * Holds the statement objects of a compiled script and the tests that sort statement kinds into
 * groups. CreateStatementForKind picks the class for a kind, with DML and describe kinds tested
 * first, and stamps the kind on the result. The Assign methods form a chain: each copies the base
 * part first and then its own fields if the source has the matching type. Error and transaction
 * details are created on first use, so statements without them carry just an empty pointer. The
 * sequences at the end create plain or blob statements and search their items under a lock.
 */
#include "sqlparse/script/IFCompileStatements.h"

#include "platform/fib/FibQuery.h"
#include "sqlparse/script/IBParser.h"
#include "sqlparse/script/ScriptDatabase.h"

namespace harlock {

// An empty ClientLibrary needs no check, and without an installed check function the name is
// accepted as it is. Otherwise a refusal becomes an exception that carries the message of the
// check.
void TIFDatabaseStatement::CheckRunnable() const
{
    if (ClientLibrary.isEmpty())
        return;
    QString message;
    const TClientLibraryCheck& check = ClientLibraryCheck();
    if (check && !check(ClientLibrary, &message))
        throw EClientLibrary(message);
}

TIFCompileStatement::TIFCompileStatement(TBaseCompileSequence* collection)
    : TBaseStatement(collection)
{
}

void TIFCompileStatement::Assign(const TBaseStatement& source)
{
    TBaseStatement::Assign(source);
    // A source of another type leaves the fields below untouched; the base part has been copied by
    // then.
    if (auto* s = dynamic_cast<const TIFCompileStatement*>(&source)) {
        Kind = s->Kind;
        // Written straight to the field, not through SetArgumentText, which in
        // TIFDatabaseStatement would also replace DatabaseName.
        FArgument = s->GetArgumentText();
        // Zero values from the source create no error location here, but they do clear one that
        // this statement already has.
        SetErrorPosition(s->ErrorPosition());
        SetErrorLine(s->ErrorLine());
        SetErrorCode(s->ErrorCode());
    }
}

// The bounds are inclusive and written as plain numbers: 19 and 21 are in, 20 is not. Renumbering
// the statement kinds means adapting this table as well.
bool IsAutoDDLStatementKind(int32_t kind)
{
    static constexpr std::pair<int32_t, int32_t> ranges[] = {
        {11, 19}, {21, 42},  {45, 48},   {50, 54},   {56, 62},   {64, 65},   {68, 73},  {75, 78},
        {80, 82}, {84, 102}, {104, 106}, {109, 115}, {117, 122}, {124, 133}, {139, 141}};
    for (const auto& [low, high] : ranges)
        if (kind >= low && kind <= high)
            return true;
    return false;
}

// CreateStatementForKind gives these kinds a TIFDMLStatement, so adding one here also changes the
// class of its objects.
bool IsDMLStatementKind(int32_t kind)
{
    switch (kind) {
    case skExecuteProcedure:
    case skInsert:
    case skUpdate:
    case skDelete:
    case skSelect:
    case skMerge:
    case skUpdateOrInsert:
    case skWith:
    case skInsertReturning:
    case skUpdateReturning:
    case skDeleteReturning:
    case skExecuteBlock:
    case skOpen:
    case skInsertData:
    case skInsertBlobData:
        return true;
    default:
        return false;
    }
}

// These kinds become TIFDescribeStatement objects, which carry owner, comment and object type.
bool IsDescribeStatementKind(int32_t kind)
{
    switch (kind) {
    case skCommentDatabase:
    case skCommentDomain:
    case skCommentTable:
    case skCommentColumn:
    case skCommentReserved1:
    case skCommentView:
    case skCommentProcedure:
    case skCommentProcedureParameter:
    case skCommentTrigger:
    case skCommentReserved2:
    case skCommentException:
    case skCommentExternalFunction:
    case skCommentFunction:
    case skCommentFunctionParameter:
    case skCommentPackage:
    case skCommentFilter:
        return true;
    default:
        return false;
    }
}

// A '?' anywhere is enough. A ':' alone proves nothing, since it can stand for other things than a
// parameter, so the text is parsed and counts only if names come out. Texts with neither character
// skip the parsing.
bool HasParameterMarkers(const QString& text)
{
    if (text.contains(QLatin1Char('?')))
        return true;
    if (!text.contains(QLatin1Char(':')))
        return false;
    QStringList names;
    TFIBQuery::ParseParams(text, names);
    return !names.isEmpty();
}

QString TIFCompileStatement::GetSQLText() const
{
    TBaseCompileSequence* sequence = Collection();
    ICompileSequenceOwner* owner = sequence ? sequence->GetOwner() : nullptr;
    // Under a script parser the text is read from the owner by the index of the statement. If the
    // owner cannot deliver it, or there is no such owner, the stored text is returned.
    if (owner && owner->SequenceOwnerKind() == ICompileSequenceOwner::okScriptParser) {
        QString text;
        if (owner->ReadStatementText(Index(), text))
            return text;
    }
    return FSQLText;
}

bool TIFCompileStatement::IsExecuteStatement() const
{
    // The second part is a range test, so it depends on the numeric order of the kinds from skWith
    // to skExecuteBlock.
    return Kind == skExecuteProcedure || Kind == skSelect ||
           (Kind >= skWith && Kind <= skExecuteBlock);
}

// Creates the location on the first call, so the result is not null. The statement keeps ownership
// of it.
TIFErrorLocation* TIFCompileStatement::ErrorLocation()
{
    if (!FErrorLocation)
        FErrorLocation = std::make_unique<TIFErrorLocation>();
    return FErrorLocation.get();
}

void TIFCompileStatement::SetErrorPosition(int32_t value)
{
    // Storing 0 into a statement without an error location would allocate one for nothing. If a
    // location exists, 0 has to be written to clear the old value; the two setters below follow
    // the same rule.
    if (value != 0 || FErrorLocation)
        ErrorLocation()->Position = value;
}

void TIFCompileStatement::SetErrorLine(int32_t value)
{
    if (value != 0 || FErrorLocation)
        ErrorLocation()->Line = value;
}

void TIFCompileStatement::SetErrorCode(int32_t value)
{
    if (value != 0 || FErrorLocation)
        ErrorLocation()->ErrorCode = value;
}

void TIFCursorStatement::Assign(const TBaseStatement& source)
{
    TIFCompileStatement::Assign(source);
    if (auto* s = dynamic_cast<const TIFCursorStatement*>(&source))
        CursorText = s->CursorText;
}

TIFDatabaseStatement::TIFDatabaseStatement(TBaseCompileSequence* collection)
    : TIFCompileStatement(collection)
{
    // Without a database the members keep their own defaults; with one, the statement starts from
    // its connection data.
    if (TScriptDatabase* database = GetDatabase()) {
        FArgument = database->ConnectionString();
        DatabaseName = database->Alias();
        ConnectionType = database->ConnectionType();
    }
}

// Keeps DatabaseName in step with the argument; a name set earlier is overwritten.
void TIFDatabaseStatement::SetArgumentText(const QString& text)
{
    TIFCompileStatement::SetArgumentText(text);
    DatabaseName = text;
}

void TIFDatabaseStatement::SetSSHHost(const QString& value)
{
    SSHHost = value;
    // A non-empty value switches the connection to SSH. An empty one leaves the type as it is, so
    // clearing the host does not switch back. The user, key file, pass phrase and password setters
    // work alike.
    if (!value.isEmpty())
        ConnectionType = dbctSSH;
}

void TIFDatabaseStatement::SetSSHKeyFile(const QString& value)
{
    SSHKeyFile = value;
    if (!value.isEmpty())
        ConnectionType = dbctSSH;
}

void TIFDatabaseStatement::SetSSHUser(const QString& value)
{
    SSHUser = value;
    if (!value.isEmpty())
        ConnectionType = dbctSSH;
}

void TIFDatabaseStatement::SetPassPhrase(const QString& value)
{
    PassPhrase = value;
    if (!value.isEmpty())
        ConnectionType = dbctSSH;
}

void TIFDatabaseStatement::SetSSHPassword(const QString& value)
{
    SSHPassword = value;
    if (!value.isEmpty())
        ConnectionType = dbctSSH;
}

void TIFDatabaseStatement::SetHTTPTunnel(const QString& value)
{
    HTTPTunnel = value;
    // This shares ConnectionType with the SSH setters, so the last non-empty value set decides
    // between tunnel and SSH.
    if (!value.isEmpty())
        ConnectionType = dbctHTTP;
}

QString TIFDatabaseStatement::ParameterName(int32_t code)
{
    // The database parameter block items of the client API, by code, without "isc_dpb_".
    static const char* const names[] = {
        nullptr,
        "version1",
        "version2",
        "journal",
        "page_size",
        "num_buffers",
        "buffer_length",
        "debug",
        "garbage_collect",
        "verify",
        "sweep",
        "enable_journal",
        "disable_journal",
        "dbkey_scope",
        "number_of_users",
        "trace",
        "no_garbage_collect",
        "damaged",
        "license",
        "sys_user_name",
        "encrypt_key",
        "activate_shadow",
        "sweep_interval",
        "delete_shadow",
        "force_write",
        "begin_log",
        "quit_log",
        "no_reserve",
        "user_name",
        "password",
        "password_enc",
        "sys_user_name_enc",
        "interp",
        "online_dump",
        "old_file_size",
        "old_num_files",
        "old_file",
        "old_start_page",
        "old_start_seqno",
        "old_start_file",
        "drop_walfile",
        "old_dump_id",
        "wal_backup_dir",
        "wal_chkptlen",
        "wal_numbufs",
        "wal_bufsize",
        "wal_grp_cmt_wait",
        "lc_messages",
        "lc_ctype",
        "cache_manager",
        "shutdown",
        "online",
        "shutdown_delay",
        "reserved",
        "overwrite",
        "sec_attach",
        "disable_wal",
        "connect_timeout",
        "dummy_packet_interval",
        "gbak_attach",
        "sql_role_name",
        "set_page_buffers",
        "working_directory",
        "sql_dialect",
        "set_db_readonly",
        "set_db_sql_dialect",
        "gfix_attach",
        "gstat_attach",
        "set_db_charset",
        "gsec_attach",
        "address_path",
        "process_id",
        "no_db_triggers",
        "trusted_auth",
        "process_name",
        "trusted_role",
        "org_filename",
        "utf8_filename",
        "ext_call_depth",
        "auth_block",
        "client_version",
        "remote_protocol",
        "host_name",
        "os_user",
        "specific_auth_data",
        "auth_plugin_list",
    };
    // The position in the table is the code: 28 gives "user_name" and 85, the last,
    // "auth_plugin_list". Entry 0 is a null pointer and is excluded by the lower bound, so an
    // entry may not be inserted or dropped without shifting the codes after it.
    if (code < 1 || code >= int32_t(std::size(names)))
        return QString();
    return QString::fromLatin1(names[code]);
}

// Returns the index of the first matching line, or -1. Letter case is ignored.
int TIFDatabaseStatement::FindParameter(const QString& name) const
{
    for (int i = 0; i < Parameters.size(); ++i) {
        const QString& line = Parameters.at(i);
        // The name may stand at the start or after eight characters, the length of "isc_dpb_". For
        // "user_name" a prefixed line needs at least 8 + 9 = 17 characters. The eight characters
        // themselves are not compared.
        if (line.startsWith(name, Qt::CaseInsensitive) ||
            (line.size() >= 8 + name.size() &&
             QStringView(line).mid(8, name.size()).compare(name, Qt::CaseInsensitive) == 0))
            return i;
    }
    return -1;
}

void TIFDatabaseStatement::SetParameter(int32_t code, const QString& value)
{
    const QString name = ParameterName(code);
    // A code outside the table has no name and is dropped without an error.
    if (name.isEmpty())
        return;
    const int at = FindParameter(name);
    // An empty value removes the line instead of storing a name without a value.
    if (value.isEmpty()) {
        if (at >= 0)
            Parameters.removeAt(at);
        return;
    }
    // Written without the prefix: code 28 with the value APP gives "user_name=APP". An existing
    // line is replaced in place, also one that had the prefix, so the order of the list stays.
    const QString line = name + u'=' + value;
    if (at >= 0)
        Parameters[at] = line;
    else
        Parameters << line;
}

QString TIFDatabaseStatement::GetParameter(int32_t code) const
{
    // 85 is the last code of the ParameterName table, so the name looked up below is not empty. An
    // empty name would match the first line in FindParameter.
    if (code < 1 || code > 85)
        return QString();
    // For CREATE DATABASE the lines are searched as SQL clauses, not as name=value pairs, and four
    // codes have a clause word. Other codes give an empty result.
    if (Kind == skCreateDatabase) {
        const char* word = nullptr;
        switch (code) {
        case 28:
            word = "USER";
            break;
        case 29:
            word = "PASSWORD";
            break;
        case 48:
            word = "DEFAULT CHARACTER SET";
            break;
        case 60:
            word = "ROLE";
            break;
        default:
            return QString();
        }
        const QString key = QString::fromLatin1(word);
        for (const QString& line : Parameters) {
            // The word is searched in an upper-case copy, but the value is cut from the line
            // itself and so keeps its letter case. For code 28, "user 'App'" matches at 0, leaves
            // " 'App'" and returns App.
            const qsizetype at = line.toUpper().indexOf(key);
            if (at >= 0)
                return line.mid(at + key.size()).trimmed().remove(u'\'');
        }
        return QString();
    }
    const int at = FindParameter(ParameterName(code));
    if (at < 0)
        return QString();
    const QString& line = Parameters.at(at);
    // Splits at the first '=', so a value may contain further ones: "password=a=b" gives "a=b". A
    // line without '=' has no value to return.
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.mid(eq + 1);
}

void TIFDatabaseStatement::Assign(const TBaseStatement& source)
{
    TIFCompileStatement::Assign(source);
    if (auto* s = dynamic_cast<const TIFDatabaseStatement*>(&source)) {
        ClientLibrary = s->ClientLibrary;
        SQLDialect = s->SQLDialect;
        ServerRoot = s->ServerRoot;
        DatabaseName = s->DatabaseName;
        ConnectionType = s->ConnectionType;
        // These setters run after ConnectionType is copied and may change it again: non-empty SSH
        // values select dbctSSH, and a non-empty HTTPTunnel, set last, selects dbctHTTP.
        SetSSHHost(s->SSHHost);
        SetSSHPassword(s->SSHPassword);
        SetSSHUser(s->SSHUser);
        SetSSHKeyFile(s->SSHKeyFile);
        SetSSHPort(s->SSHPort);
        SetPassPhrase(s->PassPhrase);
        SetHTTPTunnel(s->HTTPTunnel);
        Parameters = s->Parameters;
    }
}

void TIFDescribeStatement::Assign(const TBaseStatement& source)
{
    TIFCompileStatement::Assign(source);
    if (auto* s = dynamic_cast<const TIFDescribeStatement*>(&source)) {
        OwnerName = s->OwnerName;
        Comment = s->Comment;
        ObjectType = s->ObjectType;
    }
}

void TIFDMLStatement::SetTransactionName(const QString& name)
{
    // The transaction details are created with the first non-empty name or non-zero time. Once
    // they exist, an empty name or 0 is stored too, so that old values can be cleared.
    if (!name.isEmpty() && !FTransact)
        FTransact = std::make_unique<TIFDMLStatementTransactInfo>();
    if (FTransact)
        FTransact->Name = name;
}

void TIFDMLStatement::SetTransactionStart(int64_t value)
{
    if (value != 0 && !FTransact)
        FTransact = std::make_unique<TIFDMLStatementTransactInfo>();
    if (FTransact)
        FTransact->Start = value;
}

void TIFDMLStatement::SetTransactionEnd(int64_t value)
{
    if (value != 0 && !FTransact)
        FTransact = std::make_unique<TIFDMLStatementTransactInfo>();
    if (FTransact)
        FTransact->End = value;
}

void TIFDMLStatement::Assign(const TBaseStatement& source)
{
    TIFCompileStatement::Assign(source);
    if (auto* s = dynamic_cast<const TIFDMLStatement*>(&source)) {
        // Going through the setters copies the values into details of its own instead of sharing
        // those of the source, and creates none if the source has nothing set.
        SetTransactionName(s->TransactionName());
        SetTransactionStart(s->TransactionStart());
        SetTransactionEnd(s->TransactionEnd());
    }
}

// Starts with this parameter set; Assign replaces the whole list and does not add to it.
TIFTransactionStatement::TIFTransactionStatement(TBaseCompileSequence* collection)
    : TIFCompileStatement(collection), Parameters{QStringLiteral("write"),
                                                  QStringLiteral("isc_tpb_nowait"),
                                                  QStringLiteral("read_committed"),
                                                  QStringLiteral("rec_version")}
{
}

void TIFTransactionStatement::Assign(const TBaseStatement& source)
{
    TIFCompileStatement::Assign(source);
    if (auto* s = dynamic_cast<const TIFTransactionStatement*>(&source)) {
        SavepointName = s->SavepointName;
        Parameters = s->Parameters;
        Retain = s->Retain;
        AutoDDL = s->AutoDDL;
    }
}

void TIFUserStatement::Assign(const TBaseStatement& source)
{
    TIFCompileStatement::Assign(source);
    if (auto* s = dynamic_cast<const TIFUserStatement*>(&source)) {
        Password = s->Password;
        FirstName = s->FirstName;
        MiddleName = s->MiddleName;
        LastName = s->LastName;
    }
}

void TIFCompileBlobStatement::Assign(const TBaseStatement& source)
{
    TIFCompileStatement::Assign(source);
    if (auto* s = dynamic_cast<const TIFCompileBlobStatement*>(&source))
        BlobTexts = s->BlobTexts;
}

// The fallback is called only for kinds that no group or case covers, and then it has to be
// callable: an empty std::function throws when called.
std::unique_ptr<TIFCompileStatement>
CreateStatementForKind(int32_t kind, TBaseCompileSequence* collection,
                       const std::function<std::unique_ptr<TIFCompileStatement>()>& fallback)
{
    std::unique_ptr<TIFCompileStatement> s;
    if (IsDMLStatementKind(kind))
        s = std::make_unique<TIFDMLStatement>(collection);
    else if (IsDescribeStatementKind(kind))
        s = std::make_unique<TIFDescribeStatement>(collection);
    else
        switch (kind) {
        case skDeclareCursor:
        case skFetch:
        case skClose:
            s = std::make_unique<TIFCursorStatement>(collection);
            break;
        case skConnect:
        case skCreateDatabase:
        case skAlterDatabase:
        case skDropDatabase:
        case skSetNames:
        case skSetSqlDialect:
        case skCreateShadow:
        case skDropShadow:
            s = std::make_unique<TIFDatabaseStatement>(collection);
            break;
        case skCreateUser:
        case skAlterUser:
        case skDropUser:
            s = std::make_unique<TIFUserStatement>(collection);
            break;
        case skExpandedBlock:
            s = std::make_unique<TIFExpBlockStatement>(collection);
            break;
        case skCommit:
        case skRollback:
        case skSetTransaction:
        case skSetAutoDDL:
            s = std::make_unique<TIFTransactionStatement>(collection);
            break;
        default:
            s = fallback();
        }
    // A fallback may return null, and that is passed on to the caller. Otherwise the kind is
    // written over whatever the object had; the cast keeps the low eight bits, so kinds have to
    // stay within 0 to 255.
    if (s)
        s->Kind = uint8_t(kind);
    return s;
}

std::unique_ptr<TBaseStatement> TIFCompileSequence::NewStatement()
{
    ICompileSequenceOwner* owner = GetOwner();
    // Statements of a script parser can fetch their text through the owner, see GetSQLText. A
    // sequence without an owner gets the plain class too; other owners get blob statements.
    if (!owner || owner->SequenceOwnerKind() == ICompileSequenceOwner::okScriptParser)
        return std::make_unique<TIFCompileStatement>(this);
    return std::make_unique<TIFCompileBlobStatement>(this);
}

TIFCompileStatement* TIFCompileSequence::GetStatement(int64_t index) const
{
    // Gives null for an item of another statement type, so callers have to test the result as
    // FindKind does.
    return dynamic_cast<TIFCompileStatement*>(GetItem(index));
}

int64_t TIFCompileSequence::FindFirstError() const
{
    // The lock spans the count and the scan, so both refer to the same list. The loop ends with
    // break rather than return, so that Unlock is reached.
    Lock();
    const int64_t n = Count();
    int64_t found = -1;
    for (int64_t i = 0; i < n; ++i)
        if (!GetItem(i)->ErrorText.isEmpty()) {
            found = i;
            break;
        }
    Unlock();
    return found;
}

// Returns the first statement of this kind, or null. The loop condition ends the search after a
// hit, which leaves a single way out through Unlock.
TIFCompileStatement* TIFCompileSequence::FindKind(int32_t kind) const
{
    Lock();
    const int64_t n = Count();
    TIFCompileStatement* found = nullptr;
    for (int64_t i = 0; i < n && !found; ++i) {
        TIFCompileStatement* s = GetStatement(i);
        if (s && s->Kind == kind)
            found = s;
    }
    Unlock();
    return found;
}

std::unique_ptr<TBaseStatement> TIFCompileBlobSequence::NewStatement()
{
    return std::make_unique<TIFCompileBlobStatement>(this);
}

} // namespace harlock
