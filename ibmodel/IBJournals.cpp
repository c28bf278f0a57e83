/*
 * Models the journal settings of an InterBase database and its journal archives, read from
 * RDB$LOG_FILES and RDB$JOURNAL_ARCHIVES. A refresh first reads the journal file; without one the
 * archive list is emptied and not queried. Each archive stores the sequence number and timestamp
 * it depends on, and the setters search the same collection for the matching archive. Since that
 * archive may be read later, the refresh links all of them again once the list is complete. An
 * offline project takes its journal file and length from its source database instead.
 */
#include "ibmodel/IBJournals.h"

#include "foundation/util/TolvCommonFunx.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBLightLists.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBQueryBrackets.h"
#include "ibmodel/IBTextHelpers.h"
#include "platform/fib/FibQuery.h"

#include <QDateTime>

namespace harlock {

namespace {

QString TimestampText(double value)
{
    // Counts days from 1899-12-30, the fraction being the time of day: 1.5 gives 1899-12-31
    // 12:00:00. Rounding to whole milliseconds keeps the floating-point error from shifting the
    // second.
    const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
    return base.addMSecs(qRound64(value * 86400000.0))
        .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString ArchiveKindText(TIBJournal::TArchiveType type)
{
    // Both kinds of database archive get the same word; other types give an empty text.
    if (type == TIBJournal::jatDatabase || type == TIBJournal::jatSecondaryDatabase)
        return QStringLiteral("DATABASE");
    if (type == TIBJournal::jatJournal)
        return QStringLiteral("JOURNAL");
    return {};
}

} // namespace

QString TIBJournalSettings::GetCreateJournalStatement() const
{
    QString file = JournalFile;
    // The file name goes into a quoted literal, so a quote in it must be doubled.
    file.replace(QLatin1Char('\''), QStringLiteral("''"));
    // The switches are written by a leading "NO ": Preallocate 0 gives "NO PREALLOCATE", while 512
    // gives "PREALLOCATE 512".
    return QStringLiteral("CREATE JOURNAL '%1' \r\n  LENGTH %2 \r\n  CHECKPOINT LENGTH %3 \r\n  "
                          "CHECKPOINT INTERVAL %4 \r\n  PAGE SIZE %5 \r\n  PAGE CACHE %6 \r\n  "
                          "%7TIMESTAMP NAME\r\n  %8PREALLOCATE%9")
        .arg(file)
        .arg(Length)
        .arg(CheckpointLength)
        .arg(CheckpointInterval)
        .arg(PageSize)
        .arg(PageCache)
        .arg(TimestampName ? QString() : QStringLiteral("NO "),
             Preallocate == 0 ? QStringLiteral("NO ") : QString(),
             Preallocate == 0 ? QString() : QStringLiteral(" %1").arg(Preallocate));
}

// ---- TIBJournal

bool TIBJournal::Pairs(const TIBJournal* other) const
{
    const TArchiveType own = GetArchiveType(), theirs = other->GetArchiveType();
    // Only two pairs can be linked: a database archive depends on a journal archive, and a
    // secondary database archive on a database archive.
    return (own == jatDatabase && theirs == jatJournal) || (own == jatSecondaryDatabase && theirs == jatDatabase);
}

template <class Match> void TIBJournal::LinkPaired(Match matches)
{
    // The first match in list order wins. Without a match FDependsOn keeps its value, so callers
    // that need a fresh result must reset it first. An archive outside a TIBJournals list is not
    // linked.
    if (auto* journals = qobject_cast<TIBJournals*>(GetCollection()))
        for (int32_t i = 0; i < journals->Count(); ++i) {
            TIBJournal* other = journals->GetItem(i);
            if (other != this && Pairs(other) && matches(*other)) {
                FDependsOn = other;
                return;
            }
        }
}

void TIBJournal::SetDependedOnSequence(int64_t value)
{
    // The number is kept even when no archive matches, so that Relink can try again later; -1
    // means no dependency and starts no search.
    FDependedOnSequence = value;
    if (value != -1)
        LinkPaired([value](const TIBJournal& other) { return other.Sequence == value; });
}

void TIBJournal::SetDependedOnTimestamp(double value)
{
    FDependedOnTimestamp = value;
    // A timestamp of 0 means no dependency. The comparison is exact, and a match replaces a link
    // made by sequence number.
    if (value != 0)
        LinkPaired([value](const TIBJournal& other) { return other.ArchiveTimestamp == value; });
}

void TIBJournal::Relink()
{
    // The setters leave the link alone when they find nothing, so the old one has to go first.
    // Sequence then timestamp is the same order as in loading.
    FDependsOn = nullptr;
    SetDependedOnSequence(FDependedOnSequence);
    SetDependedOnTimestamp(FDependedOnTimestamp);
}

void TIBJournal::GetDefinitionText(QString& text)
{
    const QString body = CommonLocalizeFormat(
        QStringLiteral("idsArchiveDefinition"),
        QStringLiteral("Sequence number: %d\r\nTimestamp: %s\r\nArchive type: %s\r\nArchive "
                       "length: %d bytes\r\nRecover from archive number: %s\r\nRecover from "
                       "timestamp: %s"),
        {QString::number(Sequence), TimestampText(ArchiveTimestamp),
         ArchiveKindText(GetArchiveType()), QString::number(ArchiveLength),
         FDependedOnSequence < 0 ? QStringLiteral("none") : QString::number(FDependedOnSequence),
         FDependedOnTimestamp == 0 ? QStringLiteral("none") : TimestampText(FDependedOnTimestamp)});
    // The definition is informative text rather than SQL, so it is wrapped in a comment block.
    text = QStringLiteral("/*\r\n") + body + QStringLiteral("\r\n*/");
}

void TIBJournal::LoadFrom(TMetaObject* source)
{
    if (auto* other = qobject_cast<TIBJournal*>(source)) {
        ArchiveLength = other->ArchiveLength;
        Sequence = other->Sequence;
        ArchiveTimestamp = other->ArchiveTimestamp;
        // The link itself is not copied, as it may point into the source's list; the setters look
        // for the archive in this object's own list.
        SetDependedOnSequence(other->FDependedOnSequence);
        SetDependedOnTimestamp(other->FDependedOnTimestamp);
    }
    TIFMetaItem::LoadFrom(source);
}

bool TIBJournal::CanLoadFrom(TMetaObject* source) const
{
    return qobject_cast<TIBJournal*>(source) != nullptr;
}

TIFMetaItem* TIBJournal::LoadFromQuery(TFIBQuery& query, int)
{
    // Fields are read by their position in the table, as the query selects all columns. A NULL
    // length, sequence or timestamp becomes 0.
    ArchiveLength = query.Fields(2).IsNull() ? 0 : query.Fields(2).AsInt64();
    Sequence = query.Fields(3).IsNull() ? 0 : query.Fields(3).AsInt64();
    ArchiveTimestamp = query.Fields(4).IsNull() ? 0 : query.Fields(4).AsDateTime();
    FDependsOn = nullptr;
    // A NULL becomes -1 here because 0 would be searched for as a sequence number; for the
    // timestamp below, 0 is the value for none.
    SetDependedOnSequence(query.Fields(5).IsNull() ? -1 : query.Fields(5).AsInt64());
    SetDependedOnTimestamp(query.Fields(6).IsNull() ? 0 : query.Fields(6).AsDateTime());
    ClearModifications(false);
    return this;
}

// ---- TIBJournals

void TIBJournals::Assign(TPersistent* source)
{
    TIFTypedItemsCollection::Assign(source);
    if (auto* other = qobject_cast<TIBJournals*>(source))
        Settings = other->Settings;
}

QString TIBJournals::LogFilesQuery() const
{
    return QStringLiteral("select RDB$FILE_NAME, RDB$FILE_LENGTH from RDB$LOG_FILES");
}

QString TIBJournals::ArchivesQuery() const
{
    // Sorted by name, so an archive can precede the one it depends on, which is why DoRefresh
    // links again.
    return QStringLiteral("select * from RDB$JOURNAL_ARCHIVES order by RDB$ARCHIVE_NAME, "
                          "RDB$DEPENDED_ON_SEQUENCE, RDB$DEPENDED_ON_TIMESTAMP, "
                          "RDB$ARCHIVE_TIMESTAMP");
}

void TIBJournals::ReadLogFile()
{
    // Cleared before any early return, so no database or no log row leaves an empty file name,
    // which DoRefresh takes as no journal.
    Settings.JournalFile.clear();
    Settings.Length = 0;
    TIFDatabase* db = GetIFDatabase();
    if (!db)
        return;
    WithInternalQuery(db, [&](TFIBQuery& query) {
        query.SetSQLText(LogFilesQuery());
        query.SetGoToFirstRecordOnExecute(true);
        query.ExecQuery();
        // Only the first log file row is used.
        if (!query.Eof()) {
            Settings.JournalFile =
                query.Fields(0).IsNull() ? QString() : query.Fields(0).AsString().trimmed();
            Settings.Length = query.Fields(1).IsNull() ? 0 : query.Fields(1).AsInteger();
        }
        query.Close();
    });
}

void TIBJournals::DoRefresh()
{
    TIFDatabase* db = GetIFDatabase();
    if (db && db->IsOffline()) {
        TIFTypedItemsCollection::DoRefresh();
        if (auto* project = qobject_cast<TIFProject*>(db); project && project->Source()) {
            // The source database's journal settings, read once for the project.
            TIBJournals source(project->Source());
            // The temporary list reads just the log file, not the archives. Only the file and its
            // length are copied, so the other settings of the project stay.
            source.ReadLogFile();
            Settings.JournalFile = source.Settings.JournalFile;
            Settings.Length = source.Settings.Length;
        }
        return;
    }
    ReadLogFile();
    // Without a journal file the old archives are dropped and the archive query is not run.
    if (Settings.JournalFile.isEmpty()) {
        Clear();
        return;
    }
    TIFTypedItemsCollection::DoRefresh();
    // An archive may come before the one it depends on.
    for (int32_t i = 0; i < Count(); ++i)
        GetItem(i)->Relink();
}

void TIBJournals::GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                                  TRefreshRequest& request)
{
    TIFTypedItemsCollection::GetRefreshQuery(name, ownerName, request);
    // The base request is replaced by a query of all archives, which has no parameters.
    request.SQL = ArchivesQuery();
    request.Params.clear();
}

TMetaObject* TIBJournals::CreateItemFromRow(int32_t& position, TFIBQuery& query)
{
    const int kind = JournalArchiveKind(
        query.Fields(1).IsNull() ? QString() : query.Fields(1).AsString().trimmed());
    // The archive may lie on a server with either kind of path separator.
    const QString path = query.Fields(0).AsString().trimmed();
    // The later of the two separators ends the directory: "C:\ib\a.1" gives 5 and the name "a.1".
    // With neither, both searches give -1 and the whole text is the name.
    const qsizetype cut =
        qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QByteArray name = path.mid(cut + 1).toUtf8();
    // Matched by name and archive type at the running position, or created there
    // (never as a system object).
    return ReuseOrAddTypedItem(this, position, name, kind == 0 ? -1 : kind);
}

} // namespace harlock
