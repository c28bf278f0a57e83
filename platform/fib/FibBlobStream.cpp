/*
 * Moves the bytes of one BLOB between memory and the server in segments of at most SegmentSize. A
 * stream is opened with Open or Create, used through Read or Write, and ended with Close or
 * Cancel; FHandle is nonzero in between, and most methods return at once without it. Client calls
 * report failures through the database's CheckStatus, which may raise or return, so the code after
 * it also handles the second case. ReadBlob and WriteBlob run the whole sequence for a BLOB that
 * fits in memory.
 */
#include "platform/fib/FibBlobStream.h"

#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibTransaction.h"

#include <QMutexLocker>

namespace harlock {

namespace {

// After opening or creating a BLOB: false with no handle when the server refused.
bool BlobHandleTaken(TpFIBDatabase& database, const ISC_STATUS* status, isc_blob_handle& handle,
                     QObject* sender)
{
    if (database.CheckStatus(status, sender)) {
        handle = 0;
        return false;
    }
    return true;
}

} // namespace

TFIBBlobStream::TFIBBlobStream(TpFIBDatabase& database, TFIBTransaction& transaction,
                               QObject* sender)
    : FDatabase(database), FTransaction(transaction), FSender(sender)
{
}

TFIBBlobStream::~TFIBBlobStream()
{
    // Reached with a handle when the owner did not close the stream, for example because an
    // exception passed through. The status is not checked, since raising an error from a
    // destructor would end the program.
    if (FHandle) {
        ISC_STATUS_ARRAY status{};
        if (!FDatabase.Client()->LoadFailed())
            FDatabase.api().isc_close_blob(status, &FHandle);
    }
}

// The client library expects a zero handle here, so a stream that is still open has to be closed
// first.
bool TFIBBlobStream::Open(const ISC_QUAD& id)
{
    QMutexLocker lock(&FDatabase.Lock());
    ISC_STATUS_ARRAY status{};
    FId = id;
    FAtEnd = false;
    FDatabase.api().isc_open_blob2(status, FDatabase.Handle(), FTransaction.Handle(), &FHandle,
                                   &FId, 0, nullptr);
    return BlobHandleTaken(FDatabase, status, FHandle, FSender);
}

bool TFIBBlobStream::Create()
{
    QMutexLocker lock(&FDatabase.Lock());
    ISC_STATUS_ARRAY status{};
    FId = ISC_QUAD{};
    FDatabase.api().isc_create_blob2(status, FDatabase.Handle(), FTransaction.Handle(), &FHandle,
                                     &FId, 0, nullptr);
    return BlobHandleTaken(FDatabase, status, FHandle, FSender);
}

// Fills data across as many segments as needed, so fewer than max bytes come back only at the end
// or after an error. For max = 80000 the requests are at most 32768, 32768 and 14464 bytes, more
// of them when the stored segments are shorter.
int64_t TFIBBlobStream::Read(char* data, int64_t max)
{
    if (!FHandle || FAtEnd || max <= 0)
        return 0;
    QMutexLocker lock(&FDatabase.Lock());
    const TFIBClientEntries& e = FDatabase.api();
    int64_t done = 0;
    while (done < max) {
        unsigned short got = 0;
        const unsigned short want =
            static_cast<unsigned short>(qMin<int64_t>(max - done, SegmentSize));
        ISC_STATUS_ARRAY status{};
        const ISC_STATUS rc = e.isc_get_segment(status, &FHandle, &got, want, data + done);
        if (rc == isc_segstr_eof) {
            FAtEnd = true;
            break;
        }
        // isc_segment is no failure: the stored segment is longer than the space offered, and the
        // next call continues inside it.
        if (rc != 0 && rc != isc_segment) {
            FDatabase.CheckStatus(status, FSender);
            // Ends the stream after a swallowed error, so that later calls return 0 and the loop
            // in ReadAll stops.
            FAtEnd = true;
            break;
        }
        done += got;
    }
    return done;
}

QByteArray TFIBBlobStream::ReadAll()
{
    QByteArray data;
    // The size only reserves memory; the loop runs until Read returns 0, so an unknown size of 0
    // costs reallocations but no data.
    const int64_t size = Size();
    if (size > 0)
        data.reserve(qsizetype(size));
    char buffer[SegmentSize];
    for (;;) {
        const int64_t n = Read(buffer, sizeof buffer);
        if (n <= 0)
            break;
        data.append(buffer, qsizetype(n));
    }
    return data;
}

bool TFIBBlobStream::Write(const char* data, int64_t length)
{
    if (!FHandle)
        return false;
    QMutexLocker lock(&FDatabase.Lock());
    const TFIBClientEntries& e = FDatabase.api();
    // Each piece becomes a segment of its own. When a later one fails, the earlier ones are
    // already in the BLOB, which is why WriteBlob cancels it on false.
    while (length > 0) {
        const unsigned short n = static_cast<unsigned short>(qMin<int64_t>(length, SegmentSize));
        ISC_STATUS_ARRAY status{};
        e.isc_put_segment(status, &FHandle, n, data);
        if (FDatabase.CheckStatus(status, FSender))
            return false;
        data += n;
        length -= n;
    }
    return true;
}

int64_t TFIBBlobStream::Info(char item)
{
    if (!FHandle)
        return 0;
    QMutexLocker lock(&FDatabase.Lock());
    const TFIBClientEntries& e = FDatabase.api();
    const char items[] = {item};
    char info[32] = {};
    ISC_STATUS_ARRAY status{};
    e.isc_blob_info(status, &FHandle, sizeof items, items, sizeof info, info);
    // The reply starts with the requested item code; another code there means that the server gave
    // no value for it.
    if (StatusFailed(status) || info[0] != item)
        return 0;
    // After the code come a two-byte length and the value, low byte first: length bytes 4, 0 and
    // value bytes 0, 1, 0, 0 read as 256.
    const int len = e.isc_vax_integer(info + 1, 2);
    return e.isc_vax_integer(info + 3, short(len));
}

int64_t TFIBBlobStream::Size()
{
    return Info(isc_info_blob_total_length);
}

int TFIBBlobStream::SubType()
{
    return int(Info(isc_info_blob_type));
}

ISC_QUAD TFIBBlobStream::Close()
{
    if (!FHandle)
        return FId;
    QMutexLocker lock(&FDatabase.Lock());
    ISC_STATUS_ARRAY status{};
    FDatabase.api().isc_close_blob(status, &FHandle);
    // Cleared before the status is checked: if CheckStatus raises, the destructor must not close
    // the handle a second time.
    FHandle = 0;
    FDatabase.CheckStatus(status, FSender);
    return FId;
}

void TFIBBlobStream::Cancel()
{
    if (!FHandle)
        return;
    // The client table has no cancel entry: closing an unreferenced BLOB
    // leaves it to the server's garbage collection.
    ISC_STATUS_ARRAY status{};
    QMutexLocker lock(&FDatabase.Lock());
    FDatabase.api().isc_close_blob(status, &FHandle);
    FHandle = 0;
}

QByteArray TFIBBlobStream::ReadBlob(TpFIBDatabase& database, TFIBTransaction& transaction,
                                    const ISC_QUAD& id, QObject* sender)
{
    TFIBBlobStream blob(database, transaction, sender);
    if (!blob.Open(id))
        return {};
    QByteArray data = blob.ReadAll();
    blob.Close();
    return data;
}

ISC_QUAD TFIBBlobStream::WriteBlob(TpFIBDatabase& database, TFIBTransaction& transaction,
                                   const QByteArray& bytes, QObject* sender)
{
    TFIBBlobStream blob(database, transaction, sender);
    // A zero id is returned when creating or writing failed with the error swallowed, so callers
    // can tell it from the id of a stored BLOB.
    if (!blob.Create())
        return {};
    if (!blob.Write(bytes)) {
        blob.Cancel();
        return {};
    }
    return blob.Close();
}

} // namespace harlock
