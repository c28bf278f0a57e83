#pragma once

#include "foundation/util/Exception.h"

#include <QByteArray>

#include <atomic>
#include <cstdint>
#include <functional>

namespace harlock {

class TZHttpException : public Exception {
public:
    TZHttpException(const QString& message, int32_t errorCode)
        : Exception(message), ErrorCode(errorCode)
    {
    }
    // The HTTP status code, or the network error number.
    int32_t ErrorCode;
};

// Bytes read so far and the announced content length (0 when unknown).
using THttpProgress = std::function<void(void* thread, int64_t bytesRead, int64_t contentLength)>;

// Headers sent with a POST, one "Name: value" per line.
QByteArray HttpPostHeaders();
void SetHttpPostHeaders(const QByteArray& headers);

// Fetches url with GET, or POSTs postData to it. A status above 299 raises
// TZHttpException ("http: <code> <status text>", ErrorCode = the code) with
// the status text in result. When *cancelFlag turns true the transfer stops
// without an error and result holds what was read so far. Certificates are
// validated in full. Blocks the calling thread; runs on any thread.
void HttpRequest(const QByteArray& url, const QByteArray& postData, bool isGet, QByteArray& result,
                 const std::atomic<bool>* cancelFlag = nullptr, const THttpProgress& progress = {},
                 void* thread = nullptr);
void HttpGet(const QByteArray& url, const std::atomic<bool>* cancelFlag, QByteArray& result,
             const THttpProgress& progress = {}, void* thread = nullptr);

} // namespace harlock
