#pragma once

// A service wizard whose host and registered databases are the test's.
#include "ibmodel/IBHostMeta.h"
#include "metamodel/core/MetaDatabases.h"

#include <QList>

namespace harlock::test {

template <class W> class TTestWizard : public W {
public:
    TIFHost* HostOf(TMetaDatabase*) const override { return Host; }
    QList<TMetaDatabase*> RegisteredDatabases() const override { return Databases; }
    TMetaDatabase* FindDatabase() const override
    {
        return Registered ? Registered : W::FindDatabase();
    }
    TIFHost* Host = nullptr;
    QList<TMetaDatabase*> Databases;
    TMetaDatabase* Registered = nullptr;
};

} // namespace harlock::test
