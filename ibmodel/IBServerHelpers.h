#pragma once

#include "platform/fib/FibErrors.h"
#include "platform/fib/FibProtocol.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace harlock {

class TFIBXSQLVAR;
class TpFIBDatabase;

// Transaction kinds of the environment settings; their value names are stored.
struct TIBServerEnums {
    Q_GADGET
public:
    enum TEnvTransactKind : int {
        tpSnapshot,
        tpReadCommited,
        tpReadOnlyStability,
        tpReadWriteStability,
    };
    Q_ENUM(TEnvTransactKind)
};
using TEnvTransactKind = TIBServerEnums::TEnvTransactKind;
using enum TIBServerEnums::TEnvTransactKind;

// The parameter lines of a transaction kind joined by ",".
QString GetTransactionParams(TEnvTransactKind kind);
// The same as lines.
QStringList GetTransactionParamLines(TEnvTransactKind kind);
// Keeps the lines whose parameter a metadata or data transaction may carry.
void FilterTransactionParams(QStringList& lines);
// The lines FilterTransactionParams keeps, each as typed: the name (the text before "=",
// else the line) without case and without a leading "isc_tpb_" is one of the kept names.
QStringList CleanTransactionParams(const QStringList& lines);

// A port is the default one when empty, "3050" or "gds_db".
bool IsDefaultPort(const QString& port);
bool SamePorts(const QString& a, const QString& b);
// The server name for the client library and the services; a local protocol with
// TCP allowed becomes TCP to 127.0.0.1.
QString MakeServerAddress(const QString& hostName, const QString& port, TProtocol& protocol,
                          bool tcpForbidden);

// A BLOB column as text with CR LF line breaks and no final line break.
QString ReadBlobText(const TFIBXSQLVAR& column);
// The same, the bytes decoded by the connection's character set when the
// database is connected, else widened as they come.
QString ReadBlobWideText(const TFIBXSQLVAR& column, const TpFIBDatabase* connection);
int GetIntOrDefault(const TFIBXSQLVAR& column, int defaultValue);

// "%sSQL Code: %d\r\nIB Error Number: %d" for a server error.
QString FormatServerError(const EFIBError& error);
[[noreturn]] void RaiseServerError(const EFIBError& error);

} // namespace harlock
