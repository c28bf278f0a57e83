#pragma once

// The server-kind double with the InterBase/Firebird repository, for start-up tests and
// the start-up test program.

#include "ibmodel/IBMeta.h"
#include "tests/support/FakeServerKind.h"

namespace harlock::test {

class TStartUpKindScope : public TFakeServerKindScope {
public:
    TStartUpKindScope()
    {
        Kind.OnCreateRepository = [](QObject* owner) -> TMetaRepository* {
            return new TIFRepository(owner);
        };
        Kind.OnCreateDatabase = []() -> TMetaDatabase* {
            return CreateMetaObject<TIFDatabase>(nullptr);
        };
    }
};
} // namespace harlock::test
