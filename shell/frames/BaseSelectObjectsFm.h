#pragma once

// Picks metadata objects of one database, kind by kind, in a two-list control: the left list
// shows the objects of the current kind, the right one those selected; the selection of
// every kind is kept while the user switches kinds.

#include "shell/dialogs/LocFm.h"

#include "metamodel/core/MetaDatabases.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <vector>

namespace harlock {

class TExtraDualList;
class TMetaItemsCollection;
class TMetaObject;
class TcxTreeListNode;

struct TSelectedObject {
    QString Name;
    int32_t Kind = 0;
};

// An entry of the available objects: caption and picture.
struct TSelectObjectEntry {
    QString Caption;
    int ImageIndex = -1;
};

class TBaseSelectObjectsFrame : public TLocalizedFrame {
    Q_OBJECT
public:
    // The kind that stands for none (the start value).
    static constexpr int32_t NoKind = 19;

    explicit TBaseSelectObjectsFrame(QWidget* parent = nullptr);
    ~TBaseSelectObjectsFrame() override;

    // Whether an object of the collection is listed: system objects as the explorer shows
    // them.
    virtual bool CanListObject(int32_t kind, TMetaObject* object);
    // The names refresh of a metadata collection (with checkOnly, only when due). Runs in
    // the listing's worker.
    virtual void RefreshCollection(TMetaItemsCollection* collection, bool checkOnly);
    virtual void GetObjectCaption(TMetaObject* object, QString& text);
    // When the kind changes: stores it and reloads the lists.
    virtual void SetObjectKind(int32_t kind);
    // The captions and pictures of the available objects of the current kind.
    virtual void FillAvailable(bool forced, QList<TSelectObjectEntry>& list);

    TMetaDatabase* Database() const { return FDatabase.data(); }
    // Clears the selection and reloads when the database changes.
    void SetDatabase(TMetaDatabase* database);
    int32_t ObjectKind() const { return FObjectKind; }
    // Selects the names of the kind (instead of what was selected for it).
    void SetSelection(int32_t kind, const QStringList& names);
    // The names selected for the kind, in selection order; qualified: explorer paths.
    void GetSelectedNames(int32_t kind, QStringList& target, bool qualified) const;
    void ClearSelection();
    void SetFrameEnabled(bool enabled);
    const std::vector<TSelectedObject>& Selection() const { return FSelection; }
    bool IsSelected(const QString& name, int32_t kind) const;
    // Empties both lists and fills them again for the current kind.
    void Reload(bool forced);

    TExtraDualList* dlObjects = nullptr;

    std::function<void()> OnSelectionChanged;
    std::function<void(TcxTreeListNode* node, const QString& name)> OnItemAdded;
    std::function<void(TcxTreeListNode* node, const QString& name)> OnItemRemoved;
    std::function<void(TBaseSelectObjectsFrame* frame, TcxTreeListNode* node)> OnNodeAdded;

private:
    void UserAdded(const QString& name);
    void UserRemoved(const QString& name);
    void SelectionChanged();
    // Reads the names of the kind's collection (connecting first when needed) in a
    // worker; false when the user cancelled.
    bool ReadCollection(bool forced, TMetaItemsCollection*& collection);

    QPointer<TMetaDatabase> FDatabase;
    int32_t FObjectKind = NoKind;
    std::vector<TSelectedObject> FSelection;
    bool FFilling = false;
};

} // namespace harlock
