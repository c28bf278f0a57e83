#pragma once

// The editors and tools the explorer opens live in higher libraries; they are reached
// through the creator table under their opener's name ("EditTable", "NewColumn",
// "ShowRoleManager", "CreateDatabaseWizard", ...). The explorer calls a creator with a
// request object whose dynamic properties carry the arguments:
//   "Name"       the object's path name (or the name the opener takes)
//   "TableName"  the owning table or view of a sub-object
//   "Database"   the database (a QObject*)
//   "Kind"       a window kind where the opener takes one
//   "Flag"       the opener's boolean argument
// and reads back "Changed" (bool) where the opener reports a change. A missing creator
// leaves the command disabled.

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <span>

class QWidget;

namespace harlock {

class TIFDatabase;

bool HasOpener(const QString& name);
// Calls the opener; false when none is installed. changed: the opener's "Changed".
bool CallOpener(const QString& name, const QVariantMap& arguments, bool* changed = nullptr);

// The kinds of the objects a bare name may name, in the order they are looked up:
// tables, views, procedures, functions, packages, roles, triggers, domains, generators,
// exceptions, external functions, BLOB filters, database triggers, journals, embedded
// users.
std::span<const int32_t> NamedObjectKinds();
bool IsFavoriteQueryKind(int32_t kind);
bool IsScriptKind(int32_t kind);
// The opener that edits a node kind ("" when the explorer opens nothing for it): favourite
// queries "OpenFavoriteQuery", scripts "OpenSQLScriptWindow", reports "OpenReportViewer".
QString EditOpenerName(int32_t nodeKind);
// The opener that creates an object of the effective kind (parentKind for columns); reports
// are made by the Create Report wizard.
QString NewOpenerName(int32_t kind, int32_t parentKind, bool hasJournal = false);
// What an open or a locate reads from the server (the names of a kind, a table's columns)
// is read in a worker, the waiting panel with Cancel over waitOn once it lasts: a server
// that stops answering never freezes the window. False when the user cancelled.
bool ReadForOpen(QWidget* waitOn, TIFDatabase* db, const std::function<void()>& work);

} // namespace harlock
