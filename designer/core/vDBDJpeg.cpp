/*
 * Encodes one page as a JPEG while the page is still being painted. The calling thread paints band
 * after band into one bitmap and publishes the number of finished rows through an atomic counter;
 * a second thread waits on that counter and compresses the rows below it into a memory buffer. The
 * encoder starts with the first painted band, when the bitmap's address and size are known. After
 * the join the calling thread alone reads the result and writes it to the device.
 */
#include "designer/core/vDBDJpeg.h"

#include "designer/core/vDBDClasses.h"

#include <QIODevice>
#include <QImage>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <jpeglib.h>

namespace harlock {

namespace {

// Rows painted before the encoder gets them: small enough for the two threads to overlap, large
// enough that a box spans few bands.
constexpr int kBandRows = 256;
// Bounds the array of row pointers; a band of 256 rows goes out in four calls.
constexpr int kRowsPerWrite = 64;

// Manager must stay the first member: ErrorExit casts the library's pointer to it back to the
// whole struct.
struct TJpegError {
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

// libjpeg requires that error_exit does not return, so control jumps to the setjmp in EncodeRows.
[[noreturn]] void ErrorExit(j_common_ptr info)
{
    auto* error = reinterpret_cast<TJpegError*>(info->err);
    (*info->err->format_message)(info, error->Message);
    std::longjmp(error->Jump, 1);
}

void QuietMessage(j_common_ptr) {}

// What the painting thread and the encoder share. Ready counts the rows painted; -1 tells the
// encoder to give up.
struct TEncodeJob {
    const uchar* Bits = nullptr;
    qsizetype BytesPerLine = 0;
    int Width = 0;
    int Height = 0;
    int Quality = 95;
    std::atomic<int> Ready{0};
    unsigned char* Buffer = nullptr;
    unsigned long Size = 0;
    // A plain bool is enough, since it is read only after the join.
    bool Finished = false;
    char Message[JMSG_LENGTH_MAX] = {};
};

// Runs on the encoder thread. Nothing with a destructor lives across the setjmp.
void EncodeRows(TEncodeJob* job)
{
    jpeg_compress_struct info;
    TJpegError error;
    // Set before jpeg_create_compress, which can itself report an error.
    info.err = jpeg_std_error(&error.Manager);
    error.Manager.error_exit = ErrorExit;
    error.Manager.output_message = QuietMessage;
    if (setjmp(error.Jump)) {
        std::memcpy(job->Message, error.Message, sizeof job->Message);
        jpeg_destroy_compress(&info);
        return;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &job->Buffer, &job->Size);
    info.image_width = JDIMENSION(job->Width);
    info.image_height = JDIMENSION(job->Height);
    // The painted rows go in as they are: 32-bit pixels with an unused byte.
    info.input_components = 4;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    info.in_color_space = JCS_EXT_BGRX;
#else
    info.in_color_space = JCS_EXT_XRGB;
#endif
    // Reads in_color_space, so the colour settings must come first and the quality and density
    // after it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, job->Quality, TRUE);
    info.density_unit = 1; // dots per inch
    info.X_density = 96;
    info.Y_density = 96;
    jpeg_start_compress(&info, TRUE);
    int row = 0;
    while (row < job->Height) {
        int ready = job->Ready.load(std::memory_order_acquire);
        // With row and ready both at 256 everything published is encoded, so the thread sleeps
        // until the counter changes.
        while (ready >= 0 && ready <= row) {
            job->Ready.wait(ready, std::memory_order_acquire);
            ready = job->Ready.load(std::memory_order_acquire);
        }
        if (ready < 0) {
            jpeg_destroy_compress(&info);
            return;
        }
        JSAMPROW rows[kRowsPerWrite];
        while (row < ready) {
            const int count = std::min(kRowsPerWrite, ready - row);
            for (int i = 0; i < count; ++i)
                rows[i] = const_cast<JSAMPROW>(job->Bits + (row + i) * job->BytesPerLine);
            row += int(jpeg_write_scanlines(&info, rows, JDIMENSION(count)));
        }
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    job->Finished = true;
}

} // namespace

bool vDBDWritePageJpeg(TvDBDCustomModelPage* page, int32_t zoom, int quality, QIODevice& out,
                       QString* error)
{
    if (error)
        error->clear();
    if (!page)
        return false;
    TEncodeJob job;
    job.Quality = std::clamp(quality, 1, 100);
    std::thread encoder;
    QImage bitmap;
    // If painting throws, the encoder must be stopped and joined before the bitmap it reads is
    // destroyed; destroying a joinable thread would also end the program.
    auto cleanUp = qScopeGuard([&] {
        if (encoder.joinable()) {
            job.Ready.store(-1, std::memory_order_release);
            job.Ready.notify_all();
            encoder.join();
        }
        std::free(job.Buffer);
    });
    page->DrawToBitmapBands(bitmap, zoom, TvDBDRect(), kBandRows, [&](int rows) {
        if (!encoder.joinable()) {
            job.Bits = bitmap.constBits();
            job.BytesPerLine = bitmap.bytesPerLine();
            job.Width = bitmap.width();
            job.Height = bitmap.height();
            encoder = std::thread(EncodeRows, &job);
        }
        // The release store pairs with the encoder's acquire load, so the counted rows are visible
        // before they are read.
        job.Ready.store(rows, std::memory_order_release);
        job.Ready.notify_one();
    });
    if (!encoder.joinable())
        return false; // no picture of that size could be made
    encoder.join();
    if (!job.Finished) {
        if (error)
            *error = QString::fromLocal8Bit(job.Message);
        return false;
    }
    if (out.write(reinterpret_cast<const char*>(job.Buffer), qint64(job.Size)) !=
        qint64(job.Size)) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

} // namespace harlock
