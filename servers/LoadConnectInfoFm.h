#pragma once

// A "Load Connection Info" drop-down button offering the registered databases, so that
// a window can copy a database's connection settings.

#include "shell/dialogs/LocFm.h"

#include <QList>
#include <QMenu>
#include <QPointer>

#include <functional>

class QToolButton;

namespace harlock {

class TMetaDatabase;

class TLoadConnectInfoFrame : public TLocalizedFrame {
    Q_OBJECT
public:
    explicit TLoadConnectInfoFrame(QWidget* parent = nullptr);

    // The databases offered; the registered InterBase/Firebird databases when unset.
    std::function<QList<TMetaDatabase*>()> Databases;
    std::function<void(TLoadConnectInfoFrame* sender, TMetaDatabase* database)> OnSelectDatabase;

    // Builds the menu once: with a host text the databases of that host, otherwise one
    // sub-menu per host.
    void BuildMenu(const QString& hostText = {});
    QMenu* Menu() const { return FMenu; }

    QToolButton* buLoadInfo = nullptr;

public slots:
    void buLoadInfoClick();

private:
    void AddDatabaseItem(QMenu* menu, TMetaDatabase* database);

    QPointer<QMenu> FMenu;
};

} // namespace harlock
