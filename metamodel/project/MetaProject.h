#pragma once

#include "foundation/util/Classes.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace harlock {

class TIFXMLSerializer;
class TMetaCollection;
class TRefreshableMetaCollection;
class TMetaDatabase;
class TMetaObject;

// Object kinds a project records (the model's object-kind numbering).
enum TProjectObjectKind : int {
    pokDomain = 0,
    pokTable = 1,
    pokView = 2,
    pokField = 3,
    pokPrimaryKey = 5,
    pokForeignKey = 6,
    pokUniqueConstraint = 7,
    pokCheckConstraint = 8,
    pokIndex = 9,
    pokProcedure = 11,
    pokTrigger = 14,
};

// An object or sub-object dropped in a project, with its drop statement.
class TIFProjectScriptItem : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(int ObjectType MEMBER ObjectType)
    Q_PROPERTY(QString ParentName MEMBER ParentName)
    Q_PROPERTY(int ParentObjectType MEMBER ParentObjectType)
public:
    explicit TIFProjectScriptItem(TCollection* collection = nullptr) : TCollectionItem(collection)
    {
    }
    QString Name;
    int ObjectType = 0;
    QString ParentName;
    int ParentObjectType = 0;
    QString DropStatement;
};

class TIFProjectScriptItems : public TCollection {
    Q_OBJECT
public:
    explicit TIFProjectScriptItems(QObject* owner = nullptr);
    TIFProjectScriptItem* Items(int32_t index) const;
    TIFProjectScriptItem* AddItem();
    // The first item of that kind and name (and parent, when parentKind >= 0).
    int32_t Find(int kind, const QString& name, int parentKind = -1,
                 const QString& parentName = QString()) const;
};

// The offline-project machinery: the objects dropped since the copies were
// taken (as script items), an undo history of object copies and the apply
// step through the application's compile-sequence runner. The database kind
// that owns it answers object kinds and collections through the hooks.
class TMetaProject {
public:
    // (project, statements, source database) -> true when applied.
    using TRunner = std::function<bool(TMetaProject* project, const QStringList& statements,
                                       TMetaDatabase* source)>;
    using TObjectEvent = std::function<void(TMetaObject* object)>;

    explicit TMetaProject(QObject* owner = nullptr);
    ~TMetaProject();
    TMetaProject(const TMetaProject&) = delete;
    TMetaProject& operator=(const TMetaProject&) = delete;

    // The object's kind (TProjectObjectKind numbering).
    std::function<int(const TMetaObject* object)> ObjectKind;
    // The project's collection of a kind; for sub-objects the collection of
    // the owner named parentName (of parentKind).
    std::function<TMetaCollection*(int kind, const QString& parentName, int parentKind)>
        CollectionFor;
    // Further change statements of the project's modified objects.
    std::function<void(QStringList& statements)> GenerateChanges;
    // The sub-collections reconciled when a step exchanges an object's state
    // (matched by position); by default the object's attached collections.
    std::function<std::vector<TMetaCollection*>(TMetaObject* object)> SubCollectionsOf;
    // The drop statement of an object; by default its GetDropSQL.
    std::function<QString(TMetaObject* object)> DropStatementOf;
    TObjectEvent OnObjectDropped;
    TObjectEvent OnObjectRestored;

    TMetaDatabase* Source() const { return FSource; }
    void SetSource(TMetaDatabase* source) { FSource = source; }
    TIFProjectScriptItems* ScriptList() const { return FScriptList; }

    // Records the object as dropped (and, withHistory, a history step).
    TIFProjectScriptItem* AddScriptItem(TMetaObject* object, bool withHistory);
    // AddScriptItem with history, then takes the object out of its collection.
    void DropObject(TMetaObject* object);
    void AddHistory(TMetaObject* object, bool drop);
    void ClearHistory();
    bool CanUndo() const;
    bool CanRedo() const;
    void Undo();
    void Redo();
    int32_t HistoryPosition() const { return FHistoryPosition; }
    int32_t HistoryCount() const { return int32_t(FHistory.size()); }
    TMetaObject* HistoryItem(int32_t index) const { return FHistory.at(size_t(index)).get(); }

    // The script items' drop statements, then the generated changes.
    QStringList ChangeStatements() const;
    // Runs the change statements through the runner; none installed: nothing
    // runs. A refusing runner raises ETransactionRollback.
    void ApplyCompileSequence();
    static TRunner& CompileSequenceRunner();

    // Reads the project stream: a byte-order mark, then (when more follows) the
    // XML of `project`, whose published ScriptList is this project's. The
    // objects its script items name are taken out of their collections again
    // (without the drop flag), each item's drop statement taken anew; withHistory records
    // each as a dropped step first, so that undo brings it back.
    void LoadFromStream(QObject* project, QIODevice& stream, bool withHistory = false);
    TIFXMLSerializer* Serializer() const { return FSerializer.get(); }

    // Loading the kinds of fullKinds and nameKinds (bit k: kind k) from the
    // source: a project collection fresh under the mode's limit (1: 120,000 ms,
    // 2: 1,800,000 ms, otherwise always reloaded) is kept; a source collection
    // loaded and fresh under 1,800,000 ms is copied (names only for
    // nameKinds); otherwise RefreshFromSource loads it. The errors are raised
    // together at the end, one per line; a lost connection stops the loop, and
    // a cancel stops it without raising what failed.
    struct TLoadHooks {
        std::function<TRefreshableMetaCollection*(int kind)> ProjectCollection;
        std::function<TRefreshableMetaCollection*(int kind)> SourceCollection;
        std::function<void(TRefreshableMetaCollection* collection, int kind, bool full)>
            RefreshFromSource;
        // Kinds the source's server does not have are skipped.
        std::function<bool(int kind)> SupportsKind;
        std::function<bool()> ConnectionLost;
        std::function<bool()> Cancelled;
    };
    TLoadHooks LoadHooks;
    // The load mode that reads every kind through the connection: a refresh asked for by
    // the user takes no loaded collection, of the project or of the source, as fresh.
    static constexpr int LoadFromServer = 3;
    void LoadObjects(uint32_t fullKinds, uint32_t nameKinds, int mode);

    // Object kinds the editors marked (bits of the kind numbering).
    uint32_t ChangedKinds() const { return FChangedKinds; }
    // Raises OnKindsChanged on a change, except one that newly sets the grant
    // bit (27).
    void SetChangedKinds(uint32_t kinds);
    void ClearChangedKinds() { FChangedKinds = 0; }
    std::function<void(TMetaProject* project)> OnKindsChanged;

    // Empties the changed kinds, the history and the script items.
    void Clear();

private:
    struct TCopyDeleter {
        void operator()(TMetaObject* object) const;
    };
    using TCopy = std::unique_ptr<TMetaObject, TCopyDeleter>;

    int KindOf(const TMetaObject* object) const;
    QString DropStatement(TMetaObject* object) const;
    TCopy MakeCopy(TMetaObject* object) const;
    TMetaObject* FindObjectFor(const TMetaObject* copy) const;
    void Step(bool undo);
    std::vector<TMetaCollection*> SubCollections(TMetaObject* object) const;
    void ReconcileSubCollections(TMetaObject* before, TMetaObject* after);

    TMetaObject* FindScriptObject(const TIFProjectScriptItem* item) const;

    TMetaDatabase* FSource = nullptr;
    std::unique_ptr<TIFXMLSerializer> FSerializer;
    TIFProjectScriptItems* FScriptList;
    std::vector<TCopy> FHistory;
    int32_t FHistoryPosition = -1;
    uint32_t FChangedKinds = 0;
};

} // namespace harlock
