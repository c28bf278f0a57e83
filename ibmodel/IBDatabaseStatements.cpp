/*
 * Builds the SQL text that creates, connects to, drops and comments a database, and keeps the
 * database object's pending changes until they are run. Setters change values in a lazily created
 * level record and log a modification; GetDefinitionText turns that log and the object collections
 * into script text while filling the compile sequence in parallel. ApplyCompileSequence drives
 * this, hands the sequence to the executor hook and, on success, makes the new values the baseline
 * for the next comparison. Embedded user authentication is applied directly in its own
 * transaction, whereas journal statements are queued like other changes.
 */
#include "ibmodel/IBDatabaseStatements.h"

#include "ibmodel/IBCollations.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBSourceUtils.h"
#include "platform/fib/FibDatabase.h"

namespace harlock {

namespace {

// Puts the line break before the clause, so the text ends without one and the caller can append
// the closing semicolon directly. "CONNECT 'a'" with the clause "USER 'b'" becomes two lines, the
// second indented by two blanks.
void Param(QString& text, const QString& clause)
{
    text += QStringLiteral("\r\n  ") + clause;
}

// Adds nothing unless the connection is tunnelled and the tunnelling option is set. Key file and
// password login exclude each other: with a key file in use, SSHPASSWORD is not written even when
// a password is stored.
void TunnelClauses(TIFDatabase* database, QString& text)
{
    const TObjectDefinitionOptions options = database->DefinitionOptions();
    if (!database->IsSSHConnection() || !options.testFlag(odoDBDefIncludeTunneling))
        return;
    // Secrets depend on a second option, so host, user and key file can appear in the text while
    // passphrase and password are left out.
    const bool passwords = options.testFlag(odoDBDefIncludePassword);
    // The port is joined to the host inside one literal: host h with port 22 gives 'h:22', while
    // port 0 or below gives 'h' alone.
    if (!database->GetSSHHost().isEmpty())
        Param(text, QStringLiteral("SSHHOST %1")
                        .arg(SqlStringLiteral(database->GetSSHPort() > 0
                                                  ? database->GetSSHHost() + QLatin1Char(':') +
                                                        QString::number(database->GetSSHPort())
                                                  : database->GetSSHHost())));
    if (!database->GetSSHLogin().isEmpty())
        Param(text, QStringLiteral("SSHUSER %1").arg(SqlStringLiteral(database->GetSSHLogin())));
    if (database->GetSSHUseKeyFile()) {
        if (!database->GetSSHKeyFile().isEmpty()) {
            Param(text, QStringLiteral("KEY %1").arg(SqlStringLiteral(database->GetSSHKeyFile())));
            if (passwords && !database->GetSSHKeyPassphrase().isEmpty())
                Param(text, QStringLiteral("PHRASE %1")
                                .arg(SqlStringLiteral(database->GetSSHKeyPassphrase())));
        }
    } else if (passwords && !database->GetSSHPassword().isEmpty()) {
        Param(text,
              QStringLiteral("SSHPASSWORD %1").arg(SqlStringLiteral(database->GetSSHPassword())));
    }
}

// USER, and PASSWORD when the options include passwords.
void LoginClauses(TIFDatabase* database, TObjectDefinitionOptions options, QString& text)
{
    if (!database->GetLogin().isEmpty())
        Param(text, QStringLiteral("USER %1").arg(SqlStringLiteral(database->GetLogin())));
    if (options.testFlag(odoDBDefIncludePassword) && !database->GetPassword().isEmpty())
        Param(text, QStringLiteral("PASSWORD %1").arg(SqlStringLiteral(database->GetPassword())));
}

} // namespace

// Collects the clauses from the registered settings and, where available, from the live
// connection; settings that are empty produce no clause. Returns an empty string for a null
// database, otherwise a single statement ended by a semicolon.
QString GetCreateStatement(TIFDatabase* database)
{
    if (!database)
        return {};
    const TObjectDefinitionOptions options = database->DefinitionOptions();
    QString text =
        QStringLiteral("CREATE DATABASE %1").arg(SqlStringLiteral(database->GetConnectString()));
    // Here the client option governs the tunnel clauses as well, in addition to the tunnelling
    // option that TunnelClauses tests itself.
    if (options.testFlag(odoDBDefIncludeClient)) {
        if (!database->GetLibraryName().isEmpty())
            Param(text,
                  QStringLiteral("CLIENT %1").arg(SqlStringLiteral(database->GetLibraryName())));
        TunnelClauses(database, text);
    }
    LoginClauses(database, options, text);
    // The page size comes from the open connection, so a disconnected database gets no PAGE_SIZE
    // clause.
    if (database->GetConnected())
        if (TpFIBDatabase* connection = database->GetFIBDatabase())
            Param(text, QStringLiteral("PAGE_SIZE = %1").arg(connection->PageSize()));
    if (!database->GetCharSet().isEmpty())
        Param(text, QStringLiteral("DEFAULT CHARACTER SET %1")
                        .arg(QString::fromUtf8(database->GetCharSet())));
    if (database->IsFirebird25Capable() && !database->DefaultCollation().isEmpty())
        Param(text, QStringLiteral("COLLATION %1")
                        .arg(QuoteName(database, database->DefaultCollation())));
    // The difference file of nbackup (flag 32) is no secondary file.
    constexpr int differenceFlag = 32;
    QString difference = database->DifferenceFile();
    QList<TIFDatabaseFile> secondary;
    for (const TIFDatabaseFile& file : database->DatabaseFiles()) {
        if (file.Flags & differenceFlag) {
            if (difference.isEmpty())
                difference = file.FileName;
            continue;
        }
        // Files without the difference flag are gathered here in their given order for the
        // secondary file clauses below.
        secondary.append(file);
    }
    if (database->IsFirebird2OrLater() && !difference.isEmpty())
        Param(text, QStringLiteral("DIFFERENCE FILE %1").arg(SqlStringLiteral(difference)));
    if (!secondary.isEmpty()) {
        TIFDatabaseFiles files;
        files.AssignFromServer(secondary);
        QString clauses;
        files.GetDefinition(clauses);
        // The file list formats itself as several lines. Splitting them and passing each through
        // Param gives them the same indentation as the other clauses, and skipping empty parts
        // avoids blank lines inside the statement.
        for (const QString& line : clauses.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            Param(text, line);
    }
    return text + QLatin1Char(';');
}

// Like the create statement but limited to what a connection needs, with the role added at the
// end. A null database gives an empty string.
QString GetConnectStatement(TIFDatabase* database)
{
    if (!database)
        return {};
    const TObjectDefinitionOptions options = database->DefinitionOptions();
    QString text = QStringLiteral("CONNECT %1").arg(SqlStringLiteral(database->GetConnectString()));
    if (options.testFlag(odoDBDefIncludeClient) && !database->GetLibraryName().isEmpty())
        Param(text, QStringLiteral("CLIENT %1").arg(SqlStringLiteral(database->GetLibraryName())));
    // Called regardless of the client option, since TunnelClauses checks the tunnelling option on
    // its own.
    TunnelClauses(database, text);
    LoginClauses(database, options, text);
    if (!database->GetRole().isEmpty())
        Param(text, QStringLiteral("ROLE %1").arg(SqlStringLiteral(database->GetRole())));
    return text + QLatin1Char(';');
}

QString GetDropStatement()
{
    return QStringLiteral("DROP DATABASE;");
}

// The update of rdb$database is the alternative form handed to CommentStatement, with %1 marking
// the place of the comment; which form is used is decided there.
QString GetDatabaseCommentStatement(TIFDatabase* database, const QString& comment, bool asParameter)
{
    return CommentStatement(database, QStringLiteral("DATABASE"), comment, asParameter,
                            QStringLiteral("update rdb$database set\r\nrdb$description = %1;"));
}

} // namespace harlock

// ---- the database's own statements, options and change script

#include "foundation/charsets/Charsets.h"
#include "foundation/util/StringHelpers.h"
#include "ibmodel/IBCollations.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBJournals.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBObjectCodes.h"
#include "ibmodel/IBPrecompiling.h"
#include "ibmodel/IBScriptStatements.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"
#include "sqlparse/script/IFCompileStatements.h"
#include "sqlparse/script/PsqlContext.h"

#include <vector>

namespace harlock {

// Working state of one database object that is created on first use. Charset, Linger and the
// difference file exist as a current value and a value as read from the server; GetAlterStatement
// writes a statement where the two differ, and ApplyCompileSequence levels them after success.
struct TIFDatabase::TDatabaseLevel {
    // The terminator is saved with the options because SetCompileDefinitionOptions changes both;
    // restoring the options alone would leave "^" behind.
    struct TSaved {
        TObjectDefinitionOptions Options;
        QString Terminator;
    };
    std::vector<TSaved> Stack;
    // True while ApplyCompileSequence generates the text to be executed; HasDefinitionOption
    // answers differently during that time.
    bool Producing = false;
    // A counter rather than a flag, so that a nested GetDefinitionText does not end the outer
    // one's writing state.
    int Writing = 0;
    int Charset = 0;     // program ordinal + 1; 0 not read
    int CharsetRead = 0; // as read
    // -1 means not read yet. It has to differ from 0, which is a valid linger value.
    int Linger = -1;
    int LingerRead = -1;
    QString Collation;
    // The difference file as set; the server's (RDB$FILES) until then.
    QString DifferenceFile;
    // Tells a difference file set to empty, which means removing it, from one that was not
    // touched.
    bool DifferenceFileSet = false;
    TIFEuaStates EUA = ifeuaUnknown;
    QString JournalFile;
    int64_t JournalLength = 0;
    // Takes the statements of a newly created database before they are appended to the main
    // sequence.
    TIFCompileSequence CreateSequence{nullptr};
};

// Returns a reference to one shared hook, so assigning through it installs the hook for all
// databases. While it is empty, GetDefinitionText falls back on the entity controller.
TCollectionChangesHook& DatabaseCollectionChangesHook()
{
    static TCollectionChangesHook hook;
    return hook;
}

// Works out the steps from the current state to the wanted one; an empty list means nothing has to
// be done. An unknown current state is treated like none, so callers should read the state first.
QStringList EUAStatements(int target, int current)
{
    const QString drop = QStringLiteral("ALTER DATABASE DROP ADMIN OPTION");
    const QString add = QStringLiteral("ALTER DATABASE ADD ADMIN OPTION");
    const QString active = QStringLiteral("ALTER DATABASE SET ADMIN OPTION ACTIVE");
    const QString inactive = QStringLiteral("ALTER DATABASE SET ADMIN OPTION INACTIVE");
    const bool none = current == TIFDatabase::ifeuaUnknown || current == TIFDatabase::ifeuaNone;
    switch (target) {
    case TIFDatabase::ifeuaEnabled:
        if (none)
            return {add};
        return current == TIFDatabase::ifeuaDisabled ? QStringList{active} : QStringList{};
    case TIFDatabase::ifeuaDisabled:
        // A newly added option has to be switched off in a second step: from none to disabled
        // gives ADD ADMIN OPTION followed by SET ADMIN OPTION INACTIVE, in that order.
        if (none)
            return {add, inactive};
        return current == TIFDatabase::ifeuaEnabled ? QStringList{inactive} : QStringList{};
    // Covers the targets none and unknown alike: an existing option is dropped, whether it was
    // active or not.
    default:
        return none ? QStringList{} : QStringList{drop};
    }
}

// Creates the record on first access, even from const methods. The returned reference stays valid
// as long as FLevel keeps this record.
TIFDatabase::TDatabaseLevel& TIFDatabase::Level() const
{
    if (!FLevel)
        FLevel = std::make_shared<TDatabaseLevel>();
    return *FLevel;
}

// Tests the option and then masks two of them: while a change script is being produced for
// execution, autoincrements and privileges are reported as off, unless the database serves the
// comparer. Code that reads FDefinitionOptions directly bypasses this mask.
bool TIFDatabase::HasDefinitionOption(TObjectDefinitionOption option) const
{
    if (!FDefinitionOptions.testFlag(option))
        return false;
    if ((option == odoShowAutoincs || option == odoShowPrivileges) && FLevel && FLevel->Producing &&
        !ForDBComparer)
        return false;
    return true;
}

bool TIFDatabase::IsProducingChanges() const
{
    // Tests FLevel instead of calling Level(), so that a mere question does not create the record.
    return FLevel && FLevel->Producing;
}

bool TIFDatabase::IsWritingDefinitionText() const
{
    return FLevel && FLevel->Writing > 0;
}

// Saves the options and terminator for a matching PopDefinitionOptions. Every path out of the code
// in between, exceptions included, has to pop once, or later callers inherit the temporary
// options.
void TIFDatabase::PushDefinitionOptions()
{
    Level().Stack.push_back({FDefinitionOptions, FTerminator});
}

void TIFDatabase::PopDefinitionOptions()
{
    TDatabaseLevel& level = Level();
    // A pop without a matching push leaves the options and terminator as they are.
    if (level.Stack.empty())
        return;
    FDefinitionOptions = level.Stack.back().Options;
    FTerminator = level.Stack.back().Terminator;
    level.Stack.pop_back();
}

void TIFDatabase::SetDefinitionOption(TObjectDefinitionOption option, bool on)
{
    FDefinitionOptions.setFlag(option, on);
}

// Sets up short definitions: no SET TERM, no subobjects of tables and views, no comments, grants
// or generator values. Options not named here keep their value, and the change lasts until the
// caller restores it, so bracket the call with push and pop.
void TIFDatabase::SetPlainDefinitionOptions()
{
    FDefinitionOptions |= odoDisableSetTerm | odoTableWithoutSubobjs | odoViewWithoutSubobjs;
    FDefinitionOptions &= ~(TObjectDefinitionOptions(odoProcAlter) | odoProcEmptyBody |
                            odoSetGenerators | odoShowAutoincs | odoShowComments |
                            odoShowDescriptions | odoShowPrivileges | odoShowTriggerMessages |
                            odoProcBodyOnly);
}

// Sets up text meant for execution. Clearing the client, password and tunnelling options keeps
// those clauses out of a CREATE DATABASE written under these options. The terminator changes too,
// so the call belongs between PushDefinitionOptions and PopDefinitionOptions.
void TIFDatabase::SetCompileDefinitionOptions()
{
    FDefinitionOptions |= odoDisableSetTerm | odoRefreshGrants | odoSetGenerators |
                          odoShowDescriptions | odoShowPrivileges | odoShowTriggerMessages;
    FDefinitionOptions &=
        ~(TObjectDefinitionOptions(odoAlterDomainCheck) | odoDBDefIncludeClient |
          odoDBDefIncludePassword | odoDBDefIncludeTunneling | odoProcAlter | odoProcEmptyBody |
          odoShowAutoincs | odoSkipTableChecks | odoSkipDomainChecks | odoSkipForeignKeys |
          odoSkipTriggers | odoTableWithoutSubobjs | odoViewWithoutSubobjs);
    FTerminator = QStringLiteral("^");
}

void TIFDatabase::DisableSetTerm()
{
    FDefinitionOptions |= odoDisableSetTerm;
}

// Reads the default character set and its collation in one query and stores them as both current
// and read value. Offline, or when the query yields no row, the stored values stay as they were. A
// connection opened just for this is closed again, also when an exception passes through.
void TIFDatabase::ReadDefaultCharsetInfo()
{
    TDatabaseLevel& level = Level();
    if (IsOffline())
        return;
    const bool wasConnected = GetConnected();
    try {
        OpenQuery(QStringLiteral(
            "select cs.rdb$character_set_id, cs.rdb$default_collate_name from "
            "rdb$character_sets cs join rdb$database d on (d.rdb$character_set_name = "
            "cs.rdb$character_set_name)"));
        if (FQuery->Open()) {
            if (!FQuery->Eof()) {
                // The ordinal is stored plus one so that 0 can stand for not read: ordinal 4 is
                // kept as 5, and GetDefaultCharsetId returns 5 - 1 = 4.
                const int ordinal = int(IBCharsetFromServerId(FQuery->Fields(0).AsInteger(),
                                                              GetServerKind() != skInterBase)) +
                                    1;
                // After a connection error the result is not taken over, so a character set not
                // yet read stays at 0 and the next request tries again.
                if (!HasConnectionError()) {
                    level.Charset = ordinal;
                    level.CharsetRead = ordinal;
                }
                level.Collation = FQuery->Fields(1).IsNull()
                                      ? QString()
                                      : FQuery->Fields(1).AsString().trimmed();
            }
            FQuery->Close();
        }
    } catch (...) {
        if (!wasConnected && GetConnected())
            Disconnect();
        throw;
    }
    if (!wasConnected && GetConnected())
        Disconnect();
}

// Reads from the server on first demand. While nothing could be read the result is -1, which is no
// valid ordinal, and each further call tries the read again.
int TIFDatabase::GetDefaultCharsetId()
{
    TDatabaseLevel& level = Level();
    if (level.CharsetRead == 0 && level.Charset == 0)
        ReadDefaultCharsetInfo();
    return level.Charset - 1;
}

void TIFDatabase::SetDefaultCharsetId(int charset)
{
    TDatabaseLevel& level = Level();
    // The server's value is read before the new one is stored; GetAlterStatement needs it as the
    // baseline for its comparison.
    if (level.CharsetRead == 0 && level.Charset == 0)
        ReadDefaultCharsetInfo();
    // Nothing is recorded for an unchanged value or while the object is being updated, so loading
    // does not produce an ALTER DATABASE.
    if (charset + 1 == level.Charset || IsUpdating())
        return;
    level.Charset = charset + 1;
    AddModification(mkAltered);
}

// Reads the value once and keeps it; a failed read leaves -1 in place, so it is tried again later.
// Callers see 0 for a value that is not known. A connection that was opened by the read is closed
// again.
int TIFDatabase::GetLinger()
{
    TDatabaseLevel& level = Level();
    if (level.LingerRead < 0 && level.Linger < 0 && !IsOffline()) {
        const bool wasConnected = GetConnected();
        const int value = ReadLinger();
        if (!HasConnectionError()) {
            level.Linger = value;
            level.LingerRead = value;
        }
        if (!wasConnected && GetConnected())
            Disconnect();
    }
    return level.Linger < 0 ? 0 : level.Linger;
}

void TIFDatabase::SetLinger(int value)
{
    TDatabaseLevel& level = Level();
    // Called for its side effect of loading the server's value. If the server has 0 and 60 is set,
    // Linger is 60 and LingerRead 0, and the difference yields SET LINGER TO 60.
    GetLinger();
    if (value == level.Linger || IsUpdating())
        return;
    level.Linger = value;
    AddModification(mkAltered);
}

// Returns what ReadDefaultCharsetInfo stored and does not query the server itself, so it is empty
// until that read has taken place.
QString TIFDatabase::DefaultCollation() const
{
    return Level().Collation;
}

// A pending value wins even when it is empty, which stands for removal; without one the file list
// from the server answers.
QString TIFDatabase::DifferenceFile() const
{
    const TDatabaseLevel& level = Level();
    return level.DifferenceFileSet ? level.DifferenceFile : ServerDifferenceFile();
}

QString TIFDatabase::ServerDifferenceFile() const
{
    // The difference file of nbackup is the file with flag 32.
    for (const TIFDatabaseFile& file : FDatabaseFiles)
        if (file.Flags & 32)
            return file.FileName;
    return {};
}

// Stores a pending value that stays apart from the server's file list until ApplyCompileSequence
// succeeds. The call has no effect when the name is unchanged, during an update, or on a server
// older than Firebird 2.
void TIFDatabase::SetDifferenceFile(const QString& fileName)
{
    TDatabaseLevel& level = Level();
    if (fileName == DifferenceFile() || IsUpdating() || !IsFirebird2OrLater())
        return;
    level.DifferenceFile = fileName;
    level.DifferenceFileSet = true;
    AddModification(mkAltered);
}

// Queues finished SQL that GetDefinitionText later passes on unchanged. Details holds the
// operation code at index 0 and the object name at index 1; the reader relies on this order.
void TIFDatabase::AddReadyStatement(int kindCode, const QString& objectName, const QString& sql)
{
    const int32_t index = ModifyList().AddModification(mkReadyStatement, sql);
    if (index >= 0)
        ModifyList().Item(index)->Details = {QString::number(kindCode), objectName};
}

// Adds the operation code and name to a drop record while the item still exists, since the script
// is written later from the record alone. Details that are already filled are kept.
void TIFDatabase::SubObjectDropRecorded(TMetaObject* item, TModifyItem* record)
{
    if (item && record && record->Details.isEmpty())
        record->Details = {QString::number(GetDropOperationCode(item->metaObject())),
                           QString::fromUtf8(item->GetName())};
}

// Compares current values with those read and adds one ALTER DATABASE for each difference. Each
// statement goes into the compile sequence and into the returned text. The result is empty when
// the values agree again, for example after a change was set back.
QString TIFDatabase::GetAlterStatement()
{
    TDatabaseLevel& level = Level();
    QString text;
    auto add = [&](const QString& sql) {
        AddScriptStatement(text, FCompileSequence.get(), sAlteringDatabase, false, {}, true, false,
                           QString::fromUtf8(GetAlias()), sql);
        text += sql + QStringLiteral(";\r\n\r\n");
    };
    if (level.Charset != level.CharsetRead && level.Charset > 0)
        add(QStringLiteral("ALTER DATABASE SET DEFAULT CHARACTER SET %1")
                .arg(GetIBCharsetName(TIBCharset(level.Charset - 1))));
    if (level.Linger != level.LingerRead && level.Linger >= 0)
        add(QStringLiteral("ALTER DATABASE SET LINGER TO %1").arg(level.Linger));
    const QString serverDifference = ServerDifferenceFile();
    if (level.DifferenceFileSet && level.DifferenceFile != serverDifference) {
        // Replacing a file takes two statements, the drop first: a.delta to b.delta gives DROP
        // DIFFERENCE FILE and then ADD DIFFERENCE FILE 'b.delta'. With no old file the drop is
        // omitted, and with a blank new name the add is.
        if (!serverDifference.isEmpty())
            add(QStringLiteral("ALTER DATABASE DROP DIFFERENCE FILE"));
        if (!level.DifferenceFile.trimmed().isEmpty())
            add(QStringLiteral("ALTER DATABASE ADD DIFFERENCE FILE %1").arg(SqlStringLiteral(level.DifferenceFile.trimmed())));
    }
    return text;
}

QString TIFDatabase::GetCommentStatement(bool asParameter)
{
    QString comment;
    GetComment(comment);
    return GetDatabaseCommentStatement(this, comment, asParameter);
}

// Compares with the stored comment first, so setting the same text again records no modification.
void TIFDatabase::SetComment(const QString& text)
{
    QString current;
    GetComment(current);
    if (text == current)
        return;
    TManagerDatabase::SetComment(text);
    // A registration read from the registry changes nothing on the server.
    TMetaRepository* repository = GetRepository();
    if (!IsUpdating() && !(repository && repository->IsLoading()))
        AddModificationWithText(mkComment, QStringLiteral("Comment"));
}

// Writes the logged modifications in their order, then the changes of the collections in a fixed
// order of kinds. It also clears and refills FCompileSequence, so calling it just to display the
// text replaces whatever the sequence held. The caller's options and terminator are restored on
// return and on exception.
QString TIFDatabase::GetDefinitionText()
{
    // The sequence mirrors the text written now.
    FCompileSequence->Clear();
    PushDefinitionOptions();
    SetCompileDefinitionOptions();
    // The destructor lowers the counter on every exit, so an exception cannot leave
    // IsWritingDefinitionText stuck at true.
    struct TWriting {
        TDatabaseLevel& Level;
        explicit TWriting(TDatabaseLevel& level) : Level(level) { ++Level.Writing; }
        ~TWriting() { --Level.Writing; }
    } writing(Level());
    QString text;
    // Puts a blank line between two parts and skips empty ones, so unchanged collections leave no
    // gaps in the script.
    auto join = [&](const QString& part) {
        if (part.isEmpty())
            return;
        if (!text.isEmpty())
            text += QStringLiteral("\r\n\r\n");
        text += part;
    };
    const QString alias = QString::fromUtf8(GetAlias().isEmpty() ? GetName() : GetAlias());
    try {
        TModifyList& list = ModifyList();
        for (int32_t i = 0; i < list.Count(); ++i) {
            const TModifyItem* item = list.Item(i);
            QString piece;
            switch (item->Kind) {
            case mkCreated: {
                TDatabaseLevel& level = Level();
                // Cleared before and after use, because the record outlives this call and old
                // statements would otherwise be added again.
                level.CreateSequence.Clear();
                piece = GetCreateStatement(this);
                AddScriptStatement(piece, &level.CreateSequence, sCreatingDatabase, false, {},
                                   true, false, alias, piece);
                if (HasDefinitionOption(odoShowDescriptions))
                    AddCommentStatements(this, piece, true, !ForDBComparer);
                FCompileSequence->AddStatements(level.CreateSequence);
                level.CreateSequence.Clear();
                break;
            }
            case mkDropped:
                piece = GetDropStatement();
                AddScriptStatement(piece, FCompileSequence.get(), sDroppingDatabase, false, {},
                                   true, false, alias, piece);
                break;
            case mkAltered:
                piece = GetAlterStatement().trimmed();
                break;
            case mkSubDropped:
            case mkReadyStatement:
                piece = item->Text;
                // Reads the code and name stored by AddReadyStatement or SubObjectDropRecorded. A
                // record without details falls back on the general drop code and the old value as
                // its name.
                AddScriptStatement(piece, FCompileSequence.get(),
                                   item->Details.isEmpty() ? GetDropOperationCode(nullptr)
                                                           : item->Details.value(0).toInt(),
                                   false, {}, true, false,
                                   item->Details.isEmpty() ? QString::fromUtf8(item->OldValue)
                                                           : item->Details.value(1),
                                   item->Text);
                break;
            case mkComment: {
                QString comment;
                GetComment(comment);
                piece = GetCommentStatement(false);
                // The text shows the comment as a literal, while the sequence gets the parameter
                // form with the comment passed beside it. For the comparer both use the literal.
                AddScriptStatement(piece, FCompileSequence.get(), sSettingDescFor, false, comment,
                                   true, false, alias, GetCommentStatement(!ForDBComparer));
                break;
            }
            default:
                break;
            }
            join(piece);
        }
        // Each collection's change text, its statements moved into the database's
        // sequences (through the hook when one is installed).
        const TCollectionChangesHook& hook = DatabaseCollectionChangesHook();
        // An installed hook replaces the entity controller entirely. A kind that has no
        // collection, or a database without a controller, contributes an empty part.
        auto collections = [&](std::initializer_list<TIFDBObject> kinds) {
            for (TIFDBObject kind : kinds) {
                QString part;
                if (hook)
                    part = hook(this, kind);
                else if (auto* collection =
                             qobject_cast<TIFMetaItemsCollection*>(GetObjectCollection(kind));
                         collection && FEntityController)
                    FEntityController->GetCollectionScript(collection, part);
                join(part);
            }
        };
        collections({ifobCollation, ifobRole, ifobEmbeddedUser, ifobBlobFilter, ifobGenerator,
                     ifobException});
        // First of two passes over domains, tables and views, here without subobjects and domain
        // checks. The routines written next can then refer to tables that the script has already
        // created.
        PushDefinitionOptions();
        try {
            FDefinitionOptions |= odoSkipDomainChecks | odoTableWithoutSubobjs |
                                  odoViewWithoutSubobjs | odoSkipExistingDomains;
            FDefinitionOptions &= ~TObjectDefinitionOptions(odoAlterDomainCheck);
            collections({ifobDomain, ifobTable, ifobView});
        } catch (...) {
            // Removes just the inner level; the rethrown exception reaches the outer catch, which
            // pops the level pushed at the start of the method.
            PopDefinitionOptions();
            throw;
        }
        PopDefinitionOptions();
        collections({ifobUDF, ifobFunction, ifobPackage, ifobDBTrigger, ifobProcedure});
        // Second pass, after the routines: table and view subobjects and domain checks are now
        // included, since they may depend on functions written in between.
        PushDefinitionOptions();
        try {
            FDefinitionOptions |= odoAlterDomainCheck | odoSkipDomainChecks;
            FDefinitionOptions &=
                ~(TObjectDefinitionOptions(odoTableWithoutSubobjs) | odoViewWithoutSubobjs);
            collections({ifobDomain, ifobTable, ifobView});
        } catch (...) {
            PopDefinitionOptions();
            throw;
        }
        PopDefinitionOptions();
        // Grants come after the objects they can refer to, so this group belongs behind the second
        // pass.
        collections({ifobJournal, ifobGrant, ifobReport});
    } catch (...) {
        PopDefinitionOptions();
        throw;
    }
    PopDefinitionOptions();
    return text;
}

// Queues statements that ApplyCompileSequence runs after the generated changes. A null sequence is
// ignored.
void TIFDatabase::AddPendingStatements(TIFCompileSequence* sequence)
{
    if (sequence)
        FDeferredSequence->AddStatements(*sequence);
}

// Generates the pending changes and runs them through the executor hook. Without a hook nothing is
// executed and the baseline values stay, so the changes remain pending. A false result from the
// hook becomes ETransactionRollback, and any exception leaves the compile sequence empty.
void TIFDatabase::ApplyCompileSequence()
{
    const TCompileExecutorHook& hook = CompileExecutorHook();
    if (!hook) {
        FCompileSequence->Clear();
        return;
    }
    TDatabaseLevel& level = Level();
    try {
        FCompileSequence->Clear();
        level.Producing = true;
        try {
            // The returned text is not needed here; the call is made for the statements it puts
            // into FCompileSequence.
            GetDefinitionText();
        } catch (...) {
            level.Producing = false;
            throw;
        }
        // Reset before the hook runs, so that HasDefinitionOption gives its normal answers during
        // execution; the catch above does the same on failure.
        level.Producing = false;
        FCompileSequence->AddStatements(*FDeferredSequence);
        FDeferredSequence->Clear();
        if (FCompileSequence->Count() > 0 &&
            !hook(this, FCompileSequence.get(), this, SuccessCompileSetting(), 0, 0, true))
            throw ETransactionRollback();
    } catch (...) {
        FCompileSequence->Clear();
        throw;
    }
    FCompileSequence->Clear();
    // Reached after success alone. Moving the baseline earlier would make a failed change look
    // applied, and GetAlterStatement would not write it again.
    level.CharsetRead = level.Charset;
    level.LingerRead = level.Linger;
    if (level.DifferenceFileSet) {
        // The files read at connect take the applied difference file.
        FDatabaseFiles.removeIf([](const TIFDatabaseFile& file) { return (file.Flags & 32) != 0; });
        if (!level.DifferenceFile.trimmed().isEmpty()) {
            TIFDatabaseFile file;
            file.FileName = level.DifferenceFile.trimmed();
            file.Flags = 32;
            FDatabaseFiles.append(file);
        }
        // From here DifferenceFile() answers from the file list again, which is why the list was
        // brought up to date first.
        level.DifferenceFileSet = false;
    }
}

// ---- embedded user authentication

TIFDatabase::TIFEuaStates TIFDatabase::GetEUAStatus() const
{
    return Level().EUA;
}

// Determines the state from rdb$users: active users mean enabled, users without an active one mean
// disabled, and an empty table means none. The state is unknown when the server lacks the feature
// or a query fails.
void TIFDatabase::ReadEUAStatus()
{
    TDatabaseLevel& level = Level();
    level.EUA = ifeuaUnknown;
    if (!SupportsEUA())
        return;
    // Statement rewriting is switched off for these queries and then set back, because FQuery is
    // shared with the other reads of this class.
    const bool rewrite = FQuery->RewriteSQL();
    FQuery->SetRewriteSQL(false);
    try {
        auto count = [&](const QString& sql) {
            int64_t value = 0;
            OpenQuery(sql);
            if (FQuery->Open()) {
                if (!FQuery->Eof())
                    value = FQuery->Fields(0).AsInt64();
                FQuery->Close();
            }
            return value;
        };
        if (count(QStringLiteral("select count(rdb$user_active) from rdb$users where "
                                 "rdb$user_active = 'Y '")) != 0)
            level.EUA = ifeuaEnabled;
        else if (count(QStringLiteral("select count(*) from rdb$users")) != 0)
            level.EUA = ifeuaDisabled;
        else
            level.EUA = ifeuaNone;
    } catch (const std::exception&) {
        level.EUA = ifeuaUnknown;
    }
    FQuery->SetRewriteSQL(rewrite);
}

// Brings the server to the wanted state at once, outside the compile sequence. The statements
// share one transaction, so adding and deactivating the option succeed or fail together.
// Afterwards the state is read back rather than assumed.
void TIFDatabase::ApplyEUAStatus(TIFEuaStates state)
{
    TDatabaseLevel& level = Level();
    if (!SupportsEUA()) {
        level.EUA = ifeuaUnknown;
        return;
    }
    if (level.EUA == ifeuaUnknown)
        ReadEUAStatus();
    const QStringList statements = EUAStatements(state, level.EUA);
    if (statements.isEmpty())
        return;
    // Set before execution, so that a failure leaves the state unknown and the next call reads it
    // afresh.
    level.EUA = ifeuaUnknown;
    AcquireConnection();
    // The local transaction ends with its block, so FQuery must get its former one back on both
    // the normal and the failing path; otherwise it would point to a destroyed object.
    TFIBTransaction* former = FQuery->Transaction();
    try {
        TFIBTransaction transaction;
        transaction.SetDefaultDatabase(GetFIBDatabase());
        transaction.SetTRParams(MetaTransactProps());
        FQuery->SetTransaction(&transaction);
        try {
            transaction.StartTransaction();
            for (const QString& sql : statements) {
                FQuery->SetSQLText(sql);
                FQuery->ExecQuery();
                FQuery->Close();
            }
            transaction.Commit();
        } catch (...) {
            if (transaction.Active())
                transaction.Rollback();
            // The handle is released before the transactions are exchanged, as the statement was
            // prepared under the local one.
            FQuery->FreeHandle();
            FQuery->SetTransaction(former);
            throw;
        }
        FQuery->FreeHandle();
        FQuery->SetTransaction(former);
    } catch (...) {
        // Balances AcquireConnection on the failing path; the normal path releases further below.
        ReleaseConnection();
        throw;
    }
    ReleaseConnection();
    ReadEUAStatus();
}

// ---- journals

void TIFDatabase::CreateJournal(const QString& directory, const TIBJournalSettings& settings)
{
    const QString alias = QString::fromUtf8(GetAlias());
    // The journal is queued before its archive, which builds on it. Both run with the next
    // ApplyCompileSequence.
    AddReadyStatement(sCreatingJournal, alias, settings.GetCreateJournalStatement());
    AddReadyStatement(sCreatingJournalArchive, alias,
                      QStringLiteral("CREATE JOURNAL ARCHIVE %1").arg(SqlStringLiteral(directory)));
}

void TIFDatabase::DropJournal()
{
    const QString alias = QString::fromUtf8(GetAlias());
    // The reverse of the order in CreateJournal: the archive goes first, then the journal it
    // belongs to.
    AddReadyStatement(sDroppingJournalArchive, alias, QStringLiteral("DROP JOURNAL ARCHIVE"));
    AddReadyStatement(sDroppingJournal, alias, QStringLiteral("DROP JOURNAL"));
}

// Takes name and length from the first row of RDB$LOG_FILES. The old values are cleared
// beforehand, so offline or without a row the name is empty and the length 0.
void TIFDatabase::RefreshJournalFiles()
{
    TDatabaseLevel& level = Level();
    level.JournalFile.clear();
    level.JournalLength = 0;
    if (IsOffline())
        return;
    OpenQuery(QStringLiteral("select RDB$FILE_NAME, RDB$FILE_LENGTH from RDB$LOG_FILES"));
    if (FQuery->Open()) {
        if (!FQuery->Eof()) {
            level.JournalFile = FQuery->Fields(0).AsString().trimmed();
            level.JournalLength = FQuery->Fields(1).IsNull() ? 0 : FQuery->Fields(1).AsInt64();
        }
        FQuery->Close();
    }
}

QString TIFDatabase::JournalFileName() const
{
    return Level().JournalFile;
}

int64_t TIFDatabase::JournalFileLength() const
{
    return Level().JournalLength;
}

// Checks a statement through PrecompileStatement and returns the resulting text. On false, output
// is left untouched; empty text also gives false, but with error set to no error, so callers
// cannot rely on error alone.
bool TIFDatabase::ParseStatement(const QString& text, TPrecompilerError& error, QString& output)
{
    error = NoPrecompilerError();
    if (text.isEmpty())
        return false;
    std::unique_ptr<TIbSqlParserCtx> context;
    QString objectName;
    if (!PrecompileStatement(text, error, objectName, context, *this))
        return false;
    // When no parser context was made, the input itself is the result.
    output = context ? context->Text() : text;
    return true;
}

} // namespace harlock
