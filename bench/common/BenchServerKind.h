#pragma once

// The program's server kind as the shell benchmarks need it: the product's registry
// branch and an InterBase/Firebird repository.
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/ServerKind.h"

namespace harlock::bench {

class TBenchServerKind : public IServerKind {
public:
    QString GetProductRegistryName() const override { return QStringLiteral("Fenwold4"); }
    QString GetProductFolderName() const override { return QStringLiteral("Dunmere"); }
    QString GetHelpFileName() const override { return QStringLiteral("Harlock"); }
    QString GetProductName() const override { return QStringLiteral("Dunmere"); }
    TMetaRepository* CreateRepository(QObject* owner) const override { return new TIFRepository(owner); }
    TMetaDatabase* CreateDatabase() const override { return CreateMetaObject<TIFDatabase>(nullptr); }
};

} // namespace harlock::bench
