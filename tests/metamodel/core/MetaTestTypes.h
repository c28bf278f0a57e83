#pragma once

#include "foundation/crypto/PasswordCipher.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/core/MetaObjects.h"
#include "metamodel/core/MetaRepository.h"

#include <functional>

namespace harlock::test {

// A metadata item whose statements and commit a test decides.
class TTestObject : public TMetaItem {
    Q_OBJECT
public:
    explicit TTestObject(TCollection* c = nullptr) : TMetaItem(c) {}
    void GetChangesText(QString& text) override
    {
        text = ChangesText.isEmpty() ? QString() : ChangesText + QString::fromLatin1(GetName());
    }
    void Commit() override
    {
        // Locals only after the callback: it may destroy the object.
        const bool skip = SkipInheritedCommit;
        const auto callback = OnCommit;
        ++Commits;
        if (callback)
            callback(this);
        if (!skip) {
            SkipIfDestroyed(this);
            TMetaItem::Commit();
        }
    }
    void DoRefresh() override
    {
        ++Refreshes;
        TMetaItem::DoRefresh();
    }
    QString ChangesText;
    bool SkipInheritedCommit = false;
    int Commits = 0;
    int Refreshes = 0;
    std::function<void(TTestObject*)> OnCommit;
};

// A collection that counts its loads and can run code inside them.
class TTestCollection : public TMetaItemsCollection {
    Q_OBJECT
public:
    explicit TTestCollection(QObject* owner = nullptr, bool noAutoNames = false)
        : TMetaItemsCollection(owner, noAutoNames, MetaItemClassOf<TTestObject>())
    {
    }
    void DoRefresh() override
    {
        ++Refreshes;
        if (OnRefresh)
            OnRefresh(this);
    }
    void DoRefreshNames() override
    {
        ++NameRefreshes;
        if (OnRefreshNames)
            OnRefreshNames(this);
    }
    bool UsesNameSpaces() const override { return NameSpaces; }
    TTestObject* AddNamedObject(const QByteArray& name)
    {
        auto* o = static_cast<TTestObject*>(Add());
        o->SetName(name);
        return o;
    }
    bool NameSpaces = true;
    int Refreshes = 0;
    int NameRefreshes = 0;
    std::function<void(TTestCollection*)> OnRefresh;
    std::function<void(TTestCollection*)> OnRefreshNames;
};

// An object with one attached sub-collection of test objects.
class TTestOwner : public TMetaItem {
    Q_OBJECT
public:
    explicit TTestOwner(TCollection* c = nullptr) : TMetaItem(c) {}
    ~TTestOwner() override
    {
        BeforeDestruction();
        FreeSubCollections();
    }
    void CreateSubCollections() override
    {
        Children = new TTestCollection(this);
        AddAttached(Children);
    }
    void FreeSubCollections() override
    {
        delete Children;
        Children = nullptr;
    }
    TTestCollection* Children = nullptr;
};

// A registered database that publishes the registration values the way the
// flavour of the running program does.
class TTestDatabase : public TManagerDatabase {
    Q_OBJECT
    Q_PROPERTY(QByteArray Alias READ GetAlias WRITE SetAlias)
    Q_PROPERTY(QByteArray Host READ GetHost WRITE SetHost)
    Q_PROPERTY(QByteArray Login READ GetLogin WRITE SetLogin)
    Q_PROPERTY(bool StorePasswords MEMBER StorePasswords)
    Q_PROPERTY(bool LoginPrompt READ GetLoginPrompt WRITE SetLoginPrompt)
    Q_PROPERTY(harlock::TMetaEnums::TDBConnectionType DBConnectionType MEMBER DBConnectionType)
    Q_PROPERTY(QByteArray ReportDir MEMBER ReportDir)
    Q_PROPERTY(harlock::TToDoItems* ToDoItems READ GetToDoItems CONSTANT)
    Q_PROPERTY(
        QByteArray VCEncryptedPassword READ GetVCEncryptedPassword WRITE SetVCEncryptedPassword)
    Q_PROPERTY(harlock::TVCExecScriptOptions* VCSqlScriptOptions READ VCSqlScriptOptions CONSTANT)
public:
    explicit TTestDatabase(TCollection* c = nullptr) : TManagerDatabase(c) {}
    bool DoConnect() override
    {
        if (FailConnect)
            return false;
        return TManagerDatabase::DoConnect();
    }
    bool StorePasswords = true;
    bool FailConnect = false;
};

class TTestDatabases : public TManagerDatabases {
    Q_OBJECT
public:
    explicit TTestDatabases(QObject* owner)
        : TManagerDatabases(owner, MetaItemClassOf<TTestDatabase>())
    {
    }
};

class TTestHost : public TMetaHost {
    Q_OBJECT
    Q_PROPERTY(QByteArray Login MEMBER Login)
    Q_PROPERTY(bool StorePasswords MEMBER StorePasswords)
    Q_PROPERTY(QByteArray EncryptedPassword READ GetEncryptedPassword WRITE SetEncryptedPassword)
    Q_PROPERTY(QByteArray Password MEMBER Password)
public:
    explicit TTestHost(TCollection* c = nullptr) : TMetaHost(c) {}
    QByteArray GetEncryptedPassword() const { return EncryptPassword(Password); }
    void SetEncryptedPassword(const QByteArray& value)
    {
        // Kept aside while the repository loads, applied after the load.
        if (GetRepository() && GetRepository()->IsLoading())
            Kept = DecryptPassword(value);
        else
            Password = DecryptPassword(value);
    }
    void AfterLoad() override
    {
        if (!Kept.isEmpty())
            Password = Kept;
        Kept.clear();
    }
    QByteArray Login;
    bool StorePasswords = true;
    QByteArray Password;
    QByteArray Kept;
};

class TTestHosts : public TMetaHosts {
    Q_OBJECT
public:
    explicit TTestHosts(QObject* owner) : TMetaHosts(owner, MetaItemClassOf<TTestHost>()) {}
};

// The repository as the running program publishes it.
class TTestRepository : public TMetaRepository {
    Q_OBJECT
    Q_PROPERTY(harlock::TMetaDatabases* Databases READ Databases CONSTANT)
    Q_PROPERTY(harlock::TMetaHosts* Hosts READ GetHosts CONSTANT)
    Q_PROPERTY(QStringList KeyWords READ GetKeyWords WRITE SetKeyWords)
    Q_PROPERTY(QStringList Functions READ GetFunctions WRITE SetFunctions)
public:
    QStringList GetKeyWords() { return KeyWords(); }
    QStringList GetFunctions() { return Functions(); }
    explicit TTestRepository(QObject* owner = nullptr) : TMetaRepository(owner)
    {
        FHosts = new TTestHosts(this);
    }
    ~TTestRepository() override { delete FHosts; }
    TMetaDatabases* CreateDatabases() override { return new TTestDatabases(this); }
    TMetaHosts* GetHosts() const override { return FHosts; }
    TTestDatabase* Database(int i) const
    {
        return static_cast<TTestDatabase*>(Databases()->GetItem(i));
    }
    TTestHost* Host(int i) const { return static_cast<TTestHost*>(FHosts->GetItem(i)); }
    TTestHost* AddHost()
    {
        SetAddingEntry(true);
        auto* host = static_cast<TTestHost*>(FHosts->Add());
        SetAddingEntry(false);
        return host;
    }

private:
    TMetaHosts* FHosts = nullptr;
};

} // namespace harlock::test
