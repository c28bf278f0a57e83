#pragma once

// The server kind the program starts with until the InterBase/Firebird server object is
// linked: registry keys and product texts of the product, and its repository.

#include "metamodel/servers/ServerKind.h"

namespace harlock {

class TStartServerKind : public IServerKind {
public:
    QString GetProductRegistryName() const override { return QStringLiteral("Fenwold4"); }
    QString GetProductFolderName() const override { return QStringLiteral("Dunmere"); }
    QString GetHelpFileName() const override { return QStringLiteral("Harlock"); }
    QString GetProductName() const override
    {
        return QStringLiteral("Dunmere for InterBase and Firebird");
    }
    QString GetDefaultPort() const override { return QStringLiteral("3050"); }
    QString GetDefaultService() const override { return QStringLiteral("gds_db"); }
    TMetaRepository* CreateRepository(QObject* owner) const override;
    TMetaDatabase* CreateDatabase() const override;
};

// The class factory of the start: the installed creators, the splash window among them.
class TStartClassFactory : public IClassFactory {};

} // namespace harlock
