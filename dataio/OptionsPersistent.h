#pragma once

// The base of the wizards' settings groups whose Assign copies their published properties.

#include "foundation/util/Classes.h"

namespace harlock {

// A settings group whose Assign copies, from a source of its own class, every property the
// classes below this one declare, in declaration order and through their WRITE functions;
// any other source goes to TPersistent::Assign.
class TOptionsPersistent : public TPersistent {
    Q_OBJECT
public:
    using TPersistent::TPersistent;
    void Assign(TPersistent* source) override;
};

} // namespace harlock
