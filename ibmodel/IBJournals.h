#pragma once

#include "ibmodel/IBMetaItems.h"

#include <QString>

namespace harlock {

// The journal settings of an InterBase database (the CREATE JOURNAL parameters).
struct TIBJournalSettings {
    QString JournalFile;
    int Length = 0;
    int CheckpointLength = 0;
    int CheckpointInterval = 0;
    int PageSize = 0;
    int PageCache = 0;
    bool TimestampName = false;
    int Preallocate = 0; // 0 for none

    QString GetCreateJournalStatement() const;
};

// One journal archive (a row of RDB$JOURNAL_ARCHIVES); its type number is the
// archive type (-1 for another type).
class TIBJournal : public TIFMetaItem {
    Q_OBJECT
public:
    enum TArchiveType : int { jatOther = 0, jatDatabase = 1, jatSecondaryDatabase = 2, jatJournal = 3 };

    explicit TIBJournal(TCollection* collection = nullptr) : TIFMetaItem(collection) {}

    // jatOther for other types (stored as -1, which the type byte keeps as 255).
    TArchiveType GetArchiveType() const
    {
        const int type = GetItemType();
        return type >= jatDatabase && type <= jatJournal ? TArchiveType(type) : jatOther;
    }
    int64_t ArchiveLength = 0;
    int64_t Sequence = 0;
    double ArchiveTimestamp = 0; // days since 1899-12-30
    int64_t GetDependedOnSequence() const { return FDependedOnSequence; }
    // Setting either value links the archive to the one it depends on.
    void SetDependedOnSequence(int64_t value);
    double GetDependedOnTimestamp() const { return FDependedOnTimestamp; }
    void SetDependedOnTimestamp(double value);
    TIBJournal* DependsOn() const { return FDependsOn; }

    void GetDefinitionText(QString& text) override;
    void GetChangesText(QString& text) override { text.clear(); }
    void DoRefresh() override {}
    bool IsCommentSupported() const override { return false; }
    void LoadFrom(TMetaObject* source) override;
    bool CanLoadFrom(TMetaObject* source) const override;
    TIFMetaItem* LoadFromQuery(TFIBQuery& query, int mode) override;
    // Looks the archive it depends on up again (after the whole list is read).
    void Relink();

private:
    bool Pairs(const TIBJournal* other) const;
    // Links the archive of the list that pairs with this one and matches.
    template <class Match> void LinkPaired(Match matches);
    int64_t FDependedOnSequence = -1;
    double FDependedOnTimestamp = 0;
    TIBJournal* FDependsOn = nullptr;
};

// The journal settings of a database and its journal archives.
class TIBJournals : public TIFTypedItemsCollection<TIBJournal> {
    Q_OBJECT
public:
    explicit TIBJournals(QObject* owner) : TIFTypedItemsCollection(owner) {}

    TIBJournalSettings Settings;
    QString GetCreateJournalStatement() const { return Settings.GetCreateJournalStatement(); }

    void Assign(TPersistent* source) override;
    bool FullRefreshOnly() const override { return true; }
    void DoRefresh() override;
    void GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                         TRefreshRequest& request) override;
    bool HasRowHandler() const override { return true; }
    TMetaObject* CreateItemFromRow(int32_t& position, TFIBQuery& query) override;

protected:
    // The journal file and length, and the archives.
    virtual QString LogFilesQuery() const;
    virtual QString ArchivesQuery() const;

private:
    void ReadLogFile();
};

} // namespace harlock
