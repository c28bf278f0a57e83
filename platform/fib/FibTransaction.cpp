#include "platform/fib/FibTransaction.h"

#include "platform/fib/FibHooks.h"
#include "platform/fib/FibQuery.h"

#include <QMutexLocker>
#include <QTimer>

#include <utility>

namespace harlock {

namespace {

struct TpbName {
    const char* name;
    int tag; // 0: refused (no Firebird equivalent)
};

// The names in table order.
const TpbName kTpbNames[] = {
    {"consistency", isc_tpb_consistency},
    {"concurrency", isc_tpb_concurrency},
    {"shared", isc_tpb_shared},
    {"protected", isc_tpb_protected},
    {"exclusive", isc_tpb_exclusive},
    {"wait", isc_tpb_wait},
    {"nowait", isc_tpb_nowait},
    {"read", isc_tpb_read},
    {"write", isc_tpb_write},
    {"lock_read", isc_tpb_lock_read},
    {"lock_write", isc_tpb_lock_write},
    {"verb_time", isc_tpb_verb_time},
    {"commit_time", isc_tpb_commit_time},
    {"ignore_limbo", isc_tpb_ignore_limbo},
    {"read_committed", isc_tpb_read_committed},
    {"autocommit", isc_tpb_autocommit},
    {"rec_version", isc_tpb_rec_version},
    {"no_rec_version", isc_tpb_no_rec_version},
    {"restart_requests", isc_tpb_restart_requests},
    {"no_auto_undo", isc_tpb_no_auto_undo},
    {"no_savepoint", 0},
    {"lock_timeout", isc_tpb_lock_timeout},
};

} // namespace

const QStringList& TFIBTpbBuilder::Names()
{
    static const QStringList names = [] {
        QStringList list;
        for (const auto& n : kTpbNames)
            list << QString::fromLatin1(n.name);
        return list;
    }();
    return names;
}

QByteArray TFIBTpbBuilder::Build(const QStringList& lines)
{
    QByteArray tpb;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        QString name = (eq < 0 ? line : line.left(eq)).trimmed().toLower();
        const QString value = eq < 0 ? QString() : line.mid(eq + 1).trimmed();
        if (name.startsWith(QLatin1String("isc_tpb_")))
            name = name.mid(8);
        const TpbName* found = nullptr;
        for (const auto& n : kTpbNames)
            if (name == QLatin1String(n.name))
                found = &n;
        if (!found)
            throw EFIBClientError(0, QStringLiteral("Unknown TPB parameter %1").arg(name));
        if (found->tag == 0)
            throw EFIBClientError(
                0, QStringLiteral("TPB parameter %1 is not supported by the Firebird client")
                       .arg(name));
        if (tpb.isEmpty())
            tpb.append(char(isc_tpb_version3));
        tpb.append(char(found->tag));
        if (found->tag == isc_tpb_lock_read || found->tag == isc_tpb_lock_write) {
            const QByteArray table = value.toUtf8();
            if (table.isEmpty() || table.size() > 255)
                throw EFIBClientError(
                    0, QStringLiteral("TPB parameter %1 needs a table name").arg(name));
            tpb.append(char(table.size()));
            tpb.append(table);
        } else if (found->tag == isc_tpb_lock_timeout) {
            bool ok = false;
            const uint32_t seconds = value.toUInt(&ok);
            if (!ok)
                throw EFIBClientError(0,
                                      QStringLiteral("TPB parameter lock_timeout needs a number"));
            tpb.append(char(4));
            for (int i = 0; i < 4; ++i)
                tpb.append(char((seconds >> (8 * i)) & 0xFF));
        }
    }
    return tpb;
}

TFIBTransaction::TFIBTransaction(QObject* owner) : QObject(owner) {}

TFIBTransaction::~TFIBTransaction()
{
    if (Active() && FDatabase) {
        try {
            Rollback();
        } catch (const std::exception&) {
            FHandle = 0;
        }
    }
    if (FDatabase)
        FDatabase->RemoveTransaction(this);
}

void TFIBTransaction::SetDefaultDatabase(TpFIBDatabase* database)
{
    if (database == FDatabase)
        return;
    if (Active())
        throw EFIBClientError(
            0, TpFIBDatabase::ErrorPrefix(this) +
                   QStringLiteral("\r\nCannot change the database of an active transaction"));
    if (FDatabase)
        FDatabase->RemoveTransaction(this);
    FDatabase = database;
    if (FDatabase)
        FDatabase->AddTransaction(this);
}

TpFIBDatabase& TFIBTransaction::Database() const
{
    if (!FDatabase)
        throw EFIBClientError(0, TpFIBDatabase::ErrorPrefix(this) +
                                     QStringLiteral("\r\nDatabase not assigned"));
    return *FDatabase;
}

bool TFIBTransaction::IsMonitored() const
{
    if (FSQLMonitorSupport == msDisabled)
        return false;
    if (FSQLMonitorSupport == msDatabaseDriven)
        return FDatabase && FDatabase->IsMonitored();
    return true;
}

void TFIBTransaction::SetActive(bool value)
{
    if (value == Active())
        return;
    if (value)
        StartTransaction();
    else
        Commit();
}

void TFIBTransaction::SetTimeout(int ms)
{
    FTimeout = ms;
    RestartTimer();
}

void TFIBTransaction::RestartTimer()
{
    if (FTimeout <= 0 || !Active()) {
        if (FTimer)
            FTimer->stop();
        return;
    }
    if (!FTimer) {
        FTimer = new QTimer(this);
        FTimer->setSingleShot(true);
        connect(FTimer, &QTimer::timeout, this, [this] {
            if (!Active())
                return;
            try {
                switch (FTimeoutAction) {
                case taCommit:
                    Commit();
                    break;
                case taCommitRetaining:
                    CommitRetaining();
                    break;
                case taRollbackRetaining:
                    RollbackRetaining();
                    break;
                default:
                    Rollback();
                    break;
                }
            } catch (const EFIBError&) {
            }
        });
    }
    FTimer->start(FTimeout);
}

void TFIBTransaction::StartTransaction()
{
    TpFIBDatabase& db = Database();
    QMutexLocker lock(&db.Lock());
    if (Active())
        throw EFIBClientError(0, TpFIBDatabase::ErrorPrefix(this) +
                                     QStringLiteral("\r\nTransaction is active"));
    if (!db.Connected())
        throw EFIBClientError(0, TpFIBDatabase::ErrorPrefix(this) +
                                     QStringLiteral("\r\nDatabase is not connected"));
    ForgetSliceLayouts();
    const QByteArray tpb = TFIBTpbBuilder::Build(FTRParams);
    ISC_STATUS_ARRAY status{};
    // The transaction existence block of isc_start_multiple.
    struct {
        isc_db_handle* db;
        int tpbLength;
        const char* tpb;
    } teb{db.Handle(), int(tpb.size()), tpb.isEmpty() ? nullptr : tpb.constData()};
    db.api().isc_start_multiple(status, &FHandle, 1, &teb);
    if (db.CheckStatus(status, this))
        return;
    FTransactionID = 0;
    RestartTimer();
    if (auto* hook = Monitor())
        hook->TRStart(*this);
    emit AfterStart();
}

int64_t TFIBTransaction::TransactionID()
{
    if (!Active())
        return 0;
    if (FTransactionID)
        return FTransactionID;
    TpFIBDatabase& db = Database();
    QMutexLocker lock(&db.Lock());
    const char items[] = {isc_info_tra_id, isc_info_end};
    char buffer[32] = {};
    ISC_STATUS_ARRAY status{};
    db.api().isc_transaction_info(status, &FHandle, sizeof items, items, sizeof buffer, buffer);
    if (StatusFailed(status) || buffer[0] != isc_info_tra_id)
        return 0;
    const int len = db.api().isc_vax_integer(buffer + 1, 2);
    FTransactionID =
        db.api().isc_portable_integer(reinterpret_cast<const ISC_UCHAR*>(buffer + 3), short(len));
    return FTransactionID;
}

void TFIBTransaction::EndTransaction(TTransactionAction action)
{
    TpFIBDatabase& db = Database();
    QMutexLocker lock(&db.Lock());
    if (!Active())
        db.RaiseTransactionNotActive(this);
    const bool hard = action == taCommit || action == taRollback;
    // The monitor texts show the number of the transaction that ends.
    if (IsMonitored())
        TransactionID();
    if (hard)
        emit BeforeEnd();
    ISC_STATUS_ARRAY status{};
    const TFIBClientEntries& e = db.api();
    switch (action) {
    case taCommit:
        e.isc_commit_transaction(status, &FHandle);
        break;
    case taRollback:
        e.isc_rollback_transaction(status, &FHandle);
        break;
    case taCommitRetaining:
        e.isc_commit_retaining(status, &FHandle);
        break;
    case taRollbackRetaining:
        e.isc_rollback_retaining(status, &FHandle);
        break;
    }
    if (StatusFailed(status) && action == taRollback && !db.Connected()) {
        FHandle = 0; // the attachment is gone: so is the transaction
        NoteDefinitionsEnded();
        return;
    }
    if (StatusFailed(status) && action == taRollback && IsLostConnectionCode(int(status[1]))) {
        // The lost connection ended the transaction on the server: the rollback is done. The
        // loss is handled (the connection marked, its restore started), not raised.
        try {
            db.CheckStatus(status, this);
        } catch (const EFIBError& error) {
            if (!IsConnectionLostError(error))
                throw;
        }
        FHandle = 0;
        NoteDefinitionsEnded();
        return;
    }
    if (!StatusFailed(status))
        NoteDefinitionsEnded();
    if (db.CheckStatus(status, this))
        return;
    if (auto* hook = Monitor()) {
        switch (action) {
        case taCommit:
            hook->TRCommit(*this);
            break;
        case taRollback:
            hook->TRRollback(*this);
            break;
        case taCommitRetaining:
            hook->TRCommitRetaining(*this);
            break;
        case taRollbackRetaining:
            hook->TRRollbackRetaining(*this);
            break;
        }
    }
    if (hard) {
        FTransactionID = 0;
        ForgetSliceLayouts();
        if (FTimer)
            FTimer->stop();
        emit AfterEnd();
    } else {
        FTransactionID = 0; // retaining starts a new transaction number
        RestartTimer();
    }
}

std::shared_ptr<TFIBSliceLayout> TFIBTransaction::FindSliceLayout(const QByteArray& key, uint64_t serial) const
{
    QMutexLocker lock(&FLayoutLock);
    const auto found = FSliceLayouts.constFind(key);
    if (found == FSliceLayouts.constEnd() || found->Serial != serial)
        return nullptr;
    return found->Layout;
}

void TFIBTransaction::KeepSliceLayout(const QByteArray& key, std::shared_ptr<TFIBSliceLayout> layout,
                                      uint64_t serial)
{
    QMutexLocker lock(&FLayoutLock);
    FSliceLayouts.insert(key, {serial, std::move(layout)});
}

void TFIBTransaction::ForgetSliceLayouts()
{
    QMutexLocker lock(&FLayoutLock);
    FSliceLayouts.clear();
}

void TFIBTransaction::NoteDefinitionChange(TpFIBDatabase& database)
{
    database.NoteDefinitionChange();
    if (!FDefinitionsChanged.contains(&database))
        FDefinitionsChanged << &database;
}

void TFIBTransaction::NoteDefinitionsEnded()
{
    for (const QPointer<TpFIBDatabase>& database : std::exchange(FDefinitionsChanged, {}))
        if (database)
            database->NoteDefinitionChange();
}

void TFIBTransaction::Commit()
{
    EndTransaction(taCommit);
}
void TFIBTransaction::CommitRetaining()
{
    EndTransaction(taCommitRetaining);
}
void TFIBTransaction::Rollback()
{
    EndTransaction(taRollback);
}
void TFIBTransaction::RollbackRetaining()
{
    EndTransaction(taRollbackRetaining);
}

void TFIBTransaction::SavePointSQL(const QString& sql, const QString& name, TSavePointAction kind)
{
    TpFIBDatabase& db = Database();
    QMutexLocker lock(&db.Lock());
    if (!Active())
        db.RaiseTransactionNotActive(this);
    const QByteArray text = sql.toUtf8();
    ISC_STATUS_ARRAY status{};
    db.api().isc_dsql_execute_immediate(status, db.Handle(), &FHandle, 0, text.constData(),
                                        static_cast<unsigned short>(db.SQLDialect()), nullptr);
    if (db.CheckStatus(status, this))
        return;
    if (auto* hook = Monitor())
        hook->TRSavePoint(*this, name, kind);
}

void TFIBTransaction::SetSavePoint(const QString& name)
{
    SavePointSQL(QStringLiteral("SAVEPOINT ") + FIBQuoteName(Database().SQLDialect(), name), name,
                 spSet);
}

void TFIBTransaction::RollBackToSavePoint(const QString& name)
{
    SavePointSQL(QStringLiteral("ROLLBACK TO SAVEPOINT ") +
                     FIBQuoteName(Database().SQLDialect(), name),
                 name, spRollBackTo);
}

void TFIBTransaction::ReleaseSavePoint(const QString& name)
{
    SavePointSQL(QStringLiteral("RELEASE SAVEPOINT ") + FIBQuoteName(Database().SQLDialect(), name),
                 name, spRelease);
}

void TFIBTransaction::MarkHandleDead()
{
    FHandle = 0;
    FTransactionID = 0;
    NoteDefinitionsEnded();
    if (FTimer)
        FTimer->stop();
}

} // namespace harlock
