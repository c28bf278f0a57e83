#pragma once

#include <QByteArray>
#include <QObject>

#include <cstdint>

#include <ibase.h>

namespace harlock {

class TpFIBDatabase;
class TFIBTransaction;

// Reads or writes one BLOB in segments. Errors go through the database's
// error path with `sender` as the raiser.
class TFIBBlobStream {
public:
    TFIBBlobStream(TpFIBDatabase& database, TFIBTransaction& transaction,
                   QObject* sender = nullptr);
    ~TFIBBlobStream();
    TFIBBlobStream(const TFIBBlobStream&) = delete;
    TFIBBlobStream& operator=(const TFIBBlobStream&) = delete;

    static constexpr int SegmentSize = 32 * 1024;

    // Opens an existing BLOB; false when the error was swallowed.
    bool Open(const ISC_QUAD& id);
    // Creates a new BLOB (its id is known after Close).
    bool Create();
    bool IsOpen() const { return FHandle != 0; }

    // Up to `max` bytes; 0 at the end.
    int64_t Read(char* data, int64_t max);
    QByteArray ReadAll();
    bool Write(const char* data, int64_t length);
    bool Write(const QByteArray& bytes) { return Write(bytes.constData(), bytes.size()); }
    // Total length and sub-type (isc_blob_info) of the open BLOB.
    int64_t Size();
    int SubType();
    // Closes; the id of a created BLOB.
    ISC_QUAD Close();
    // Drops a created BLOB without keeping it.
    void Cancel();

    static QByteArray ReadBlob(TpFIBDatabase& database, TFIBTransaction& transaction,
                               const ISC_QUAD& id, QObject* sender = nullptr);
    static ISC_QUAD WriteBlob(TpFIBDatabase& database, TFIBTransaction& transaction,
                              const QByteArray& bytes, QObject* sender = nullptr);

private:
    int64_t Info(char item);

    TpFIBDatabase& FDatabase;
    TFIBTransaction& FTransaction;
    QObject* FSender;
    isc_blob_handle FHandle = 0;
    ISC_QUAD FId{};
    bool FAtEnd = false;
};

} // namespace harlock
