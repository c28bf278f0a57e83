#pragma once

// The registry keys the program keeps per database alias (favourite objects, favourite
// queries, window layouts), named by the encoded alias, and what follows a registration
// change: the keys move with a new alias, the databases of a host follow its new name.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

namespace harlock {

class TManagerDatabase;
class TMetaDatabases;
class TMetaHost;
class TRegistry;

// The three per-alias keys of an alias: below the projects key, the favourites key and the
// window layouts key.
QStringList AliasKeys(const QString& alias);

// Moves a key with its values and sub-keys to another path; an existing destination is
// replaced. False when the source does not exist. Registry errors propagate.
bool MoveRegistryKey(TRegistry& registry, const QString& from, const QString& to);

// Moves the three keys of oldAlias to newAlias's names in one registry update: a move that
// fails half-way leaves every old key whole.
void MoveAliasKeys(const QString& oldAlias, const QString& newAlias);

// A host's registration changed from the old name, port and tunnel kind to the host's: every
// registered database on the old host takes the new ones; an alias holding the default host
// part (" on " and the old host text) gets the new one from there to its end, unless another
// database already has that alias (the alias keys move along). Answers the databases changed.
QList<TManagerDatabase*> FollowHostRegistration(TMetaDatabases* databases, const QByteArray& oldName,
                                                const QByteArray& oldPort, int32_t oldTunnel,
                                                const TMetaHost* host);

} // namespace harlock
