#pragma once

#include <QObject>

namespace harlock {

// Enumerations of the data-access layer whose value names are stored.
struct TFibEnums {
    Q_GADGET
public:
    // How a client reaches a server.
    enum TProtocol : int { TCP, SPX, NamedPipe, Local, Embedded };
    Q_ENUM(TProtocol)
};

using TProtocol = TFibEnums::TProtocol;
using enum TFibEnums::TProtocol;

} // namespace harlock
