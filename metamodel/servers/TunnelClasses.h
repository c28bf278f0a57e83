#pragma once

// The HTTP tunnel settings of a host or database: the URL of a tunnel script on a web
// server. A model class that can be reached through such a script offers this interface
// besides ISSHTunnel (metamodel/servers/SSHFwd.h).

#include <QString>

namespace harlock {

class IHTTPTunnel {
public:
    virtual ~IHTTPTunnel() = default;
    virtual QString GetURL() const = 0;
    virtual void SetURL(const QString& value) = 0;
    virtual bool GetUseHTTP() const = 0;
    virtual void SetUseHTTP(bool value) = 0;
};

} // namespace harlock
