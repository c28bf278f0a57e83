#pragma once

// Copies of object nodes in a database's Favorite Objects folder kept in step with the real
// objects: found by name and kind group, read again with the object, removed with it, and
// resolved to the node they stand for.

#include <QList>
#include <QString>

#include <cstdint>

namespace harlock {

class TcxTreeListNode;
class TExplorerObject;
class TfmDBExplorer;
class TMetaDatabase;

// Every copy below the database's Favorite Objects folder (through user folders) whose kind
// has the kind group of kind and whose payload names the object.
QList<TcxTreeListNode*> FindFavoriteCopies(TfmDBExplorer* explorer, TMetaDatabase* database,
                                           const QString& name, int32_t kind);
// The opened copies of a connected database's object with sub-objects are expanded again by
// the server kind and shown again in every tree.
void RefreshFavoriteCopies(TfmDBExplorer* explorer, const TExplorerObject& payload);
// A dropped object's copies leave every tree and the database's favourite objects are stored;
// false when it had none.
bool RemoveFavoriteCopies(TfmDBExplorer* explorer, TMetaDatabase* database, const QString& name,
                          int32_t kind);
// The real node a copy stands for: outside the favourite objects the node itself; inside, the
// object in its kind's folder (a sub-object in its owner's sub-folder), nullptr when a step
// finds nothing (or the folder is not loaded).
TcxTreeListNode* ResolveFavoriteObject(TfmDBExplorer* explorer, TcxTreeListNode* node);
// For a script copy in the favourite objects, the database's script node of that kind and
// path; any other node (or a script no longer listed) answers itself.
TcxTreeListNode* GetRealScriptNode(TfmDBExplorer* explorer, TcxTreeListNode* node);

} // namespace harlock
