#pragma once

#include "sqlparse/script/BaseCompileSequence.h"

#include <QStringList>

namespace harlock {

// Statement kind codes of the InterBase/Firebird parser. The codes are stored (one byte a
// statement) and shared with the object model's compile sequences; they never change.
enum : int32_t {
    skConnect = 0,
    skCreateDatabase = 1,
    skAlterDatabase = 2,
    skDropDatabase = 3,
    skReconnect = 4,
    skCommentDatabase = 5,
    skAlterCharacterSet = 6,
    skSetNames = 7,
    skSetSqlDialect = 8,
    skCreateShadow = 9,
    skDropShadow = 10,
    skCreateDomain = 11,
    skDropDomain = 12,
    skRenameDomain = 13,
    skAlterDomain = 14,
    // The object model's statements of a domain's and a column's parts.
    skChangeDomainType = 15,
    skChangeDomainNotNull = 16,
    skChangeDomainCollation = 17,
    skUpdateDomain = 18,
    skChangeDomainCharset = 19,
    skCommentDomain = 20,
    skGrantOnDomain = 21,
    skRevokeOnDomain = 22,
    skCreateTable = 23,
    skDropTable = 24,
    skAlterTable = 25,
    skRecreateTable = 26,
    skAddField = 27,
    skRenameField = 28,
    skDropField = 29,
    skChangeFieldDomain = 30,
    skChangeFieldType = 31,
    skChangeFieldComputedBy = 32,
    skChangeFieldNotNull = 33,
    skChangeFieldCollation = 34,
    // A data-definition statement the kind table has no kind for: executed as it is.
    skOtherDDL = 35,
    skUpdateField = 36,
    skChangeFieldCharset = 37,
    skSetFieldDefault = 38,
    skCreateConstraint = 39,
    skDropConstraint = 40,
    skGrantOnTable = 41,
    skRevokeOnTable = 42,
    skCommentTable = 43,
    skCommentColumn = 44,
    skCreateIndex = 45,
    skDropIndex = 46,
    skAlterIndex = 47,
    skSetStatistics = 48,
    // Never made by the parser; still a comment statement.
    skCommentReserved1 = 49,
    skCreateView = 50,
    skDropView = 51,
    skAlterView = 52,
    skCreateOrAlterView = 53,
    skRecreateView = 54,
    skCommentView = 55,
    skGrantOnView = 56,
    skRevokeOnView = 57,
    skCreateProcedure = 58,
    skDropProcedure = 59,
    skAlterProcedure = 60,
    skCreateOrAlterProcedure = 61,
    skRecreateProcedure = 62,
    skCommentProcedure = 63,
    skGrantOnProcedure = 64,
    skRevokeOnProcedure = 65,
    skExecuteProcedure = 66,
    skCommentProcedureParameter = 67,
    skCreateTrigger = 68,
    skDropTrigger = 69,
    skSetTriggerMessage = 70,
    skAlterTrigger = 71,
    skRecreateTrigger = 72,
    skCreateOrAlterTrigger = 73,
    skCommentTrigger = 74,
    // Database triggers: ACTIVE, INACTIVE or ON right after the trigger's name.
    skCreateDBTrigger = 75,
    skAlterDBTrigger = 76,
    skRecreateDBTrigger = 77,
    skCreateOrAlterDBTrigger = 78,
    // Never made by the parser; still a comment statement.
    skCommentReserved2 = 79,
    skCreateException = 80,
    skAlterException = 81,
    skDropException = 82,
    skCommentException = 83,
    skCreateOrAlterException = 84,
    skRecreateException = 85,
    skGrantOnException = 86,
    skRevokeOnException = 87,
    skCreateCollation = 88,
    skDropCollation = 89,
    skGrantOnCollation = 91,
    skRevokeOnCollation = 92,
    skCreateGenerator = 93,
    // ALTER SEQUENCE and SET GENERATOR.
    skAlterGenerator = 94,
    skDropGenerator = 95,
    skGrantOnGenerator = 96,
    skRevokeOnGenerator = 97,
    skDeclareExternalFunction = 98,
    skDropExternalFunction = 99,
    skAlterExternalFunction = 100,
    skDeleteArguments = 101,
    skInsertArgument = 102,
    skCommentExternalFunction = 103,
    skCreateFunction = 104,
    skDropFunction = 105,
    skAlterFunction = 106,
    skCommentFunction = 107,
    skCommentFunctionParameter = 108,
    skCreateOrAlterFunction = 109,
    skCreatePackage = 110,
    skCreatePackageBody = 111,
    skDropPackage = 112,
    skDropPackageBody = 113,
    skAlterPackage = 114,
    skAlterPackageBody = 115,
    skCommentPackage = 116,
    skRecreatePackage = 117,
    skRecreatePackageBody = 118,
    skCreateOrAlterPackage = 119,
    skDeclareFilter = 120,
    skDropFilter = 121,
    skAlterFilter = 122,
    skCommentFilter = 123,
    skCreateJournal = 124,
    skDropJournal = 125,
    skCreateJournalArchive = 126,
    skDropJournalArchive = 127,
    skCreateRole = 128,
    skDropRole = 129,
    skAlterRole = 130,
    // GRANT and REVOKE of a role or privilege without an ON clause.
    skGrantTo = 131,
    skRevokeFrom = 132,
    skSetRole = 133,
    skCreateUser = 134,
    skAlterUser = 135,
    skDropUser = 136,
    skAddUserToRole = 137,
    skRemoveUserFromRole = 138,
    skCreateEmbeddedUser = 139,
    skAlterEmbeddedUser = 140,
    skDropEmbeddedUser = 141,
    // The object model's grants and revokes of privileges.
    skGrantPrivileges = 142,
    skRevokePrivileges = 143,
    skRevokeAdminOption = 144,
    skDropReport = 145,
    skCreateReport = 146,
    skRenameReport = 147,
    skAlterReport = 148,
    skSetDescription = 149,
    skInsert = 150,
    skUpdate = 151,
    skDelete = 152,
    skSelect = 153,
    skMerge = 154,
    skUpdateOrInsert = 155,
    skWith = 156,
    // INSERT, UPDATE and DELETE with RETURNING ahead of the target.
    skInsertReturning = 157,
    skUpdateReturning = 158,
    skDeleteReturning = 159,
    skExecuteBlock = 160,
    skExpandedBlock = 161,
    skExecuteStatement = 162,
    skCommit = 163,
    skRollback = 164,
    skSetTransaction = 165,
    skSavepoint = 166,
    skReleaseSavepoint = 167,
    skDeclareCursor = 168,
    skOpen = 169,
    skFetch = 170,
    skClose = 171,
    skSetTerm = 172,
    skSetAutoDDL = 173,
    skSetBlobFile = 174,
    skUnknown = 175,
    skInput = 176,
    // The data scripts' inserts; the parser never makes them.
    skInsertData = 177,
    skInsertBlobData = 178,
    skErroneous = 179,
    skGrantOnCharacterSet = 180,
    skRevokeOnCharacterSet = 181,
};

// The object type codes of comment statements (`TIFDescribeStatement::ObjectType`).
enum : int32_t {
    cotDomain = 0,
    cotTable = 1,
    cotView = 2,
    cotColumn = 3,
    cotProcedure = 11,
    // A procedure's or a function's parameter.
    cotParameter = 12,
    cotTrigger = 14,
    cotException = 18,
    cotExternalFunction = 20,
    cotFunction = 21,
    cotFilter = 23,
    // Any other kind: refused.
    cotNone = 29,
    cotDatabase = 30,
    cotPackage = 31,
};

// Data-definition kinds: executed as they stand and committed after them under AutoDDL.
bool IsAutoDDLStatementKind(int32_t kind);
// The kinds of data statements (`TIFDMLStatement`) and of comment statements
// (`TIFDescribeStatement`).
bool IsDMLStatementKind(int32_t kind);
bool IsDescribeStatementKind(int32_t kind);
// Whether a statement text may have input parameters: a '?' anywhere (a string
// holding one only costs a prepare) or a ":name" the query would take as one.
bool HasParameterMarkers(const QString& text);

struct TIFErrorLocation {
    int32_t Position = 0;
    int32_t Line = 0;
    int32_t ErrorCode = 0;
};

class TIFCompileStatement : public TBaseStatement {
public:
    explicit TIFCompileStatement(TBaseCompileSequence* collection);

    void Assign(const TBaseStatement& source) override;
    QString GetSQLText() const override;
    bool IsExecuteStatement() const override;
    int32_t GetKind() const override { return Kind; }
    bool IsTerminatorChange() const override { return Kind == skSetTerm; }
    bool IsUnknown() const override { return Kind == skUnknown; }
    bool IsErroneous() const override { return Kind == skErroneous; }

    int32_t ErrorPosition() const { return FErrorLocation ? FErrorLocation->Position : 0; }
    int32_t ErrorLine() const { return FErrorLocation ? FErrorLocation->Line : 0; }
    int32_t ErrorCode() const { return FErrorLocation ? FErrorLocation->ErrorCode : 0; }
    void SetErrorPosition(int32_t value);
    void SetErrorLine(int32_t value);
    void SetErrorCode(int32_t value);
    bool HasErrorLocation() const { return bool(FErrorLocation); }

    uint8_t Kind = skUnknown;

private:
    TIFErrorLocation* ErrorLocation();
    std::unique_ptr<TIFErrorLocation> FErrorLocation;
};

class TIFCursorStatement : public TIFCompileStatement {
public:
    using TIFCompileStatement::TIFCompileStatement;
    void Assign(const TBaseStatement& source) override;
    QString CursorText;
};

class TIFDatabaseStatement : public TIFCompileStatement {
public:
    // The connection types of registered databases.
    enum : int32_t { dbctDirect = 0, dbctSSH = 1, dbctHTTP = 2 };

    explicit TIFDatabaseStatement(TBaseCompileSequence* collection);
    void Assign(const TBaseStatement& source) override;
    void SetArgumentText(const QString& text) override;

    void SetParameter(int32_t code, const QString& value);
    int FindParameter(const QString& name) const;
    QString GetParameter(int32_t code) const;
    static QString ParameterName(int32_t code);

    void SetSSHHost(const QString& value);
    void SetSSHKeyFile(const QString& value);
    void SetSSHUser(const QString& value);
    void SetPassPhrase(const QString& value);
    void SetSSHPassword(const QString& value);
    void SetHTTPTunnel(const QString& value);
    void SetSSHPort(int32_t value) { SSHPort = value; }
    // A named client library must be one (EClientLibrary otherwise).
    void CheckRunnable() const override;

    QString ClientLibrary;
    int32_t SQLDialect = 0;
    QString SSHHost;
    QString HTTPTunnel;
    QStringList Parameters;
    QString DatabaseName;
    int32_t ConnectionType = dbctDirect;
    QString ServerRoot;
    QString SSHKeyFile;
    QString SSHUser;
    QString PassPhrase;
    QString SSHPassword;
    int32_t SSHPort = 0;
};

class TIFDescribeStatement : public TIFCompileStatement {
public:
    using TIFCompileStatement::TIFCompileStatement;
    void Assign(const TBaseStatement& source) override;
    QString OwnerName;
    QString Comment;
    int32_t ObjectType = 0;
};

struct TIFDMLStatementTransactInfo {
    QString Name;
    int64_t Start = 0;
    int64_t End = 0;
};

class TIFDMLStatement : public TIFCompileStatement {
public:
    using TIFCompileStatement::TIFCompileStatement;
    void Assign(const TBaseStatement& source) override;
    QString TransactionName() const { return FTransact ? FTransact->Name : QString(); }
    int64_t TransactionStart() const { return FTransact ? FTransact->Start : 0; }
    int64_t TransactionEnd() const { return FTransact ? FTransact->End : 0; }
    void SetTransactionName(const QString& name);
    void SetTransactionStart(int64_t value);
    void SetTransactionEnd(int64_t value);
    bool HasTransactionClause() const { return bool(FTransact); }

private:
    std::unique_ptr<TIFDMLStatementTransactInfo> FTransact;
};

// An object the executor attaches to an expanded block.
class TAttachedObject {
public:
    virtual ~TAttachedObject() = default;
};

class TIFExpBlockStatement : public TIFCompileStatement {
public:
    using TIFCompileStatement::TIFCompileStatement;
    std::unique_ptr<TAttachedObject> Attached;
};

class TIFTransactionStatement : public TIFCompileStatement {
public:
    explicit TIFTransactionStatement(TBaseCompileSequence* collection);
    void Assign(const TBaseStatement& source) override;
    QString SavepointName;
    QStringList Parameters;
    bool Retain = false;
    bool AutoDDL = true;
};

class TIFUserStatement : public TIFCompileStatement {
public:
    using TIFCompileStatement::TIFCompileStatement;
    void Assign(const TBaseStatement& source) override;
    QString Password;
    QString FirstName;
    QString MiddleName;
    QString LastName;
};

class TIFCompileBlobStatement : public TIFCompileStatement {
public:
    using TIFCompileStatement::TIFCompileStatement;
    void Assign(const TBaseStatement& source) override;
    QString GetSQLText() const override { return FSQLText; }
    QStringList BlobTexts;
};

// Creates the statement class a kind requires; other kinds get fallback().
std::unique_ptr<TIFCompileStatement>
CreateStatementForKind(int32_t kind, TBaseCompileSequence* collection,
                       const std::function<std::unique_ptr<TIFCompileStatement>()>& fallback);

class TIFCompileSequence : public TBaseCompileSequence {
public:
    using TBaseCompileSequence::TBaseCompileSequence;
    std::unique_ptr<TBaseStatement> NewStatement() override;
    TIFCompileStatement* GetStatement(int64_t index) const;
    int64_t FindFirstError() const;
    TIFCompileStatement* FindKind(int32_t kind) const;
};

class TIFCompileBlobSequence : public TIFCompileSequence {
public:
    using TIFCompileSequence::TIFCompileSequence;
    std::unique_ptr<TBaseStatement> NewStatement() override;
};

} // namespace harlock
