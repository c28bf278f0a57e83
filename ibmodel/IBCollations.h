#pragma once

#include "foundation/util/Classes.h"
#include "ibmodel/IBDependencies.h"

#include <QString>

namespace harlock {

struct TIFDatabaseFile;

// A user-defined collation of a Firebird database.
class TIFCollation : public TIFRelatedItem {
    Q_OBJECT
    Q_PROPERTY(int CharsetID READ GetCharsetID WRITE SetCharsetID)
    Q_PROPERTY(QString Base READ GetBase WRITE SetBase)
    Q_PROPERTY(bool PadSpace READ GetPadSpace WRITE SetPadSpace)
    Q_PROPERTY(bool IsExternal READ GetIsExternal WRITE SetIsExternal)
    Q_PROPERTY(bool CaseInsensitive READ GetCaseInsensitive WRITE SetCaseInsensitive)
    Q_PROPERTY(bool AccentInsensitive READ GetAccentInsensitive WRITE SetAccentInsensitive)
    Q_PROPERTY(QString SpecificAttributes READ GetSpecificAttributes WRITE SetSpecificAttributes)
public:
    explicit TIFCollation(TCollection* collection = nullptr) : TIFRelatedItem(collection) {}

    int GetCharsetID() const { return FCharsetID; }
    void SetCharsetID(int v) { Set(FCharsetID, v); }
    QString GetBase() const { return FBase; }
    void SetBase(const QString& v) { Set(FBase, v); }
    bool GetPadSpace() const { return FPadSpace; }
    void SetPadSpace(bool v) { Set(FPadSpace, v); }
    bool GetIsExternal() const { return FIsExternal; }
    void SetIsExternal(bool v) { Set(FIsExternal, v); }
    bool GetCaseInsensitive() const { return FCaseInsensitive; }
    void SetCaseInsensitive(bool v) { Set(FCaseInsensitive, v); }
    bool GetAccentInsensitive() const { return FAccentInsensitive; }
    void SetAccentInsensitive(bool v) { Set(FAccentInsensitive, v); }
    QString GetSpecificAttributes() const { return FSpecificAttributes; }
    // A text that differs from the stored one only by its version item is no change.
    void SetSpecificAttributes(const QString& v);
    // The "COLL-VERSION=..." item the server stored before the attributes; empty without one.
    QString GetStoredVersion() const { return FStoredVersion; }
    int CollationID() const { return FCollationID; }
    void SetCollationID(int value) { FCollationID = value; }

    // The attributes without a leading "COLL-VERSION=...;" part.
    static QString CleanSpecificAttributes(const QString& text);

    void LoadFrom(TMetaObject* source) override;
    void Invalidate() override;
    QString GetDescriptionSQL(bool asParameter) override;
    void GetDropSQLFor(const QByteArray& name, QString& text) override;
    void GetAlterSQL(QString& text) override;
    void GetCreateSQL(QString& text) override;
    TIFMetaItem* LoadFromQuery(TFIBQuery& query, int mode) override;

private:
    template <class T> void Set(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        if (!IsUpdating() && AssignMode() == amNone)
            AddModification(mkAltered);
    }
    int FCharsetID = -1;
    QString FBase;
    bool FPadSpace = false;
    bool FIsExternal = false;
    bool FCaseInsensitive = true;
    bool FAccentInsensitive = true;
    QString FSpecificAttributes;
    QString FStoredVersion;
    int FCollationID = 0;
};

class TIFCollations : public TIFTypedItemsCollection<TIFCollation> {
    Q_OBJECT
public:
    explicit TIFCollations(QObject* owner) : TIFTypedItemsCollection(owner) {}
    void GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                         TRefreshRequest& request) override;
    TIFMetaItem* CreateItemFromQuery(TFIBQuery& query, int mode) override;
};

// A secondary file of a multi-file database; -1 marks an unset number.
struct TIFSecondaryFile {
    QString FileName;
    int64_t Length = -1;
    int64_t Preallocation = -1;
    int64_t StartingPage = -1;
    bool FromServer = false;
};

// The secondary files of a database and their FILE clauses.
class TIFDatabaseFiles {
public:
    int Count() const { return int(FItems.size()); }
    TIFSecondaryFile& Add()
    {
        FItems.append(TIFSecondaryFile{});
        return FItems.last();
    }
    const TIFSecondaryFile& GetItem(int index) const { return FItems.at(index); }
    TIFSecondaryFile& Item(int index) { return FItems[index]; }
    void Delete(int index) { FItems.removeAt(index); }
    void Clear()
    {
        FItems.clear();
        ReadCount = 0;
    }
    // The files of RDB$FILES as the database read them (shadows left out).
    void AssignFromServer(const QList<TIFDatabaseFile>& files);
    // Appends the FILE clauses, separated by line breaks.
    void GetDefinition(QString& text) const;
    static QString FileClause(const TIFSecondaryFile& file);

    int ReadCount = 0;

private:
    QList<TIFSecondaryFile> FItems;
};

} // namespace harlock
