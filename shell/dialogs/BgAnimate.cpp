/*
 * Plays a palette-based 8-bit AVI by keeping one indexed canvas and painting each new frame over
 * the last. Loading clears the old movie and then parses the RIFF chunks into the raw movie bytes,
 * the frame index, the palette and the sizes. From there a timer drives FrameStep, which calls
 * SelectFrame, which applies the index entries in order through DrawFrameData. Since a compressed
 * frame may hold just the changed pixels, the canvas is right only if no earlier frame was
 * skipped, and stepping backwards means starting over. Showing and hiding the widget starts and
 * stops the timer.
 */
#include "shell/dialogs/BgAnimate.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QtEndian>

#include <algorithm>
#include <cstring>

// Stands outside the namespace because Q_INIT_RESOURCE cannot be used inside one. The call
// registers resources that a linker may otherwise drop when they come from a static library.
static void initWaitingResources()
{
    Q_INIT_RESOURCE(WaitingFm);
}

namespace harlock {

namespace {

constexpr uint32_t KeyFrameFlag = 0x10;
constexpr uint32_t PaletteChangesFlag = 0x10000;
// Also bounds the frame size: 4096 x 4096 pixels at one byte each is 16777216 bytes, well within
// an int.
constexpr int MaxSide = 4096;

// Marked noreturn, so callers can go on after a failed check without an else branch.
[[noreturn]] void LoadError()
{
    throw EBgAnimateError(QStringLiteral("AVI loading error"));
}

// Reads a little-endian number, highest byte first in the loop: the bytes 01 02 00 00 give 0x0201,
// or 513. A position outside the data raises the loading error instead of reading there.
uint32_t U32(const QByteArray& data, qsizetype pos)
{
    if (pos < 0 || pos + 4 > data.size())
        LoadError();
    // Byte by byte through at(): constData() may stand for Qt's one-byte empty array,
    // which the compiler then sees read past its end.
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(data.at(pos + i));
    return v;
}

uint16_t U16(const QByteArray& data, qsizetype pos)
{
    if (pos < 0 || pos + 2 > data.size())
        LoadError();
    return uint16_t(uint8_t(data.at(pos)) | uint8_t(data.at(pos + 1)) << 8);
}

// Data too short for four characters is a mismatch here, not an error. The range tests must stay
// in front of memcmp.
bool IsCode(const QByteArray& data, qsizetype pos, const char* code)
{
    return pos >= 0 && pos + 4 <= data.size() && std::memcmp(data.constData() + pos, code, 4) == 0;
}

} // namespace

TBgAnimate::TBgAnimate(QWidget* parent) : QWidget(parent)
{
    initWaitingResources();
    FTimer.setTimerType(Qt::PreciseTimer);
    connect(&FTimer, &QTimer::timeout, this, &TBgAnimate::FrameStep);
    // Starts before any movie is loaded; FrameStep returns at once while the frame count is 0.
    FTimer.start(FRate);
}

TBgAnimate::~TBgAnimate()
{
    FTimer.stop();
    Clear();
}

// The value holds until the next load, as Parse takes the rate from the file's header. With the
// timer stopped, the new rate is used when showEvent starts it.
void TBgAnimate::SetRate(int ms)
{
    FRate = std::clamp(ms, int(MinRate), int(MaxRate));
    if (FTimer.isActive())
        FTimer.start(FRate);
}

void TBgAnimate::SetTransparent(bool value)
{
    if (value == FTransparent)
        return;
    FTransparent = value;
    if (!FResName.isEmpty())
        LoadFromResource(FResName);
}

void TBgAnimate::LoadFromResource(const QString& name)
{
    QFile file(QStringLiteral(":/shell/AVI/") + name);
    // A resource that cannot be opened raises the error before anything is cleared, so the
    // animation loaded earlier stays.
    if (!file.open(QIODevice::ReadOnly))
        LoadError();
    LoadFromStream(file);
    FResName = name;
}

void TBgAnimate::LoadFromStream(QIODevice& stream)
{
    LoadFromData(stream.readAll());
}

void TBgAnimate::LoadFromData(const QByteArray& data)
{
    const bool running = FTimer.isActive();
    FTimer.stop();
    Clear();
    try {
        Parse(data);
    } catch (...) {
        // Parse fills the fields as it goes, so a failure halfway would leave a mix of data.
        // Clearing again ensures that painting and stepping find no movie.
        Clear();
        if (running)
            FTimer.start(FRate);
        throw;
    }
    if (running)
        FTimer.start(FRate);
}

// The value -1 means that no stream, frame or entry is selected yet. The rate and the transparency
// setting are not part of the movie and survive.
void TBgAnimate::Clear()
{
    FMovie.clear();
    FIndex.clear();
    FPalette.clear();
    FWidth = FHeight = FBitCount = FFullFrameSize = FTotalFrames = 0;
    FVideoStream = -1;
    FCurrentFrame = FCurrentEntry = FLastKeyFrame = -1;
    FCanvas = QImage();
    FResName.clear();
}

// Walks the chunks in one flat loop and requires Clear to have run before. Bytes after the RIFF
// size are ignored, while a chunk reaching past the end is an error. Unknown chunks are skipped.
void TBgAnimate::Parse(const QByteArray& data)
{
    if (!IsCode(data, 0, "RIFF") || !IsCode(data, 8, "AVI "))
        LoadError();
    const qsizetype riffSize = U32(data, 4);
    if (riffSize > data.size() - 8)
        LoadError();
    const qsizetype end = 8 + riffSize;
    int streams = 0;
    bool haveFormat = false;
    qsizetype pos = 12;
    while (pos + 8 <= end) {
        const qsizetype size = U32(data, pos + 4);
        const qsizetype body = pos + 8;
        if (size > end - body)
            LoadError();
        // Chunks are padded to an even length that the size field does not include: a size of 5
        // moves on by 6 bytes.
        const qsizetype next = body + size + (size & 1);
        if (IsCode(data, pos, "LIST")) {
            if (size < 4)
                LoadError();
            if (IsCode(data, body, "movi")) {
                FMovie = data.mid(body + 4, size - 4);
            } else if (IsCode(data, body, "hdrl") || IsCode(data, body, "strl")) {
                // Moves just past the list type, so the chunks inside the header lists are met by
                // the same loop without recursion.
                pos = body + 4;
                continue;
            }
        } else if (IsCode(data, pos, "avih")) {
            if (size < 40)
                LoadError();
            // The header gives microseconds per frame: 100000 becomes 100 ms, while 10000 would be
            // 10 ms and is raised to 20.
            FRate = std::clamp(int(U32(data, body) / 1000), int(MinRate), int(MaxRate));
            FTotalFrames = int(std::min<uint32_t>(U32(data, body + 16), 1u << 20));
            if (U32(data, body + 20) != 0 || U32(data, body + 24) >= 3)
                LoadError();
            FWidth = int(U32(data, body + 32));
            FHeight = int(U32(data, body + 36));
        } else if (IsCode(data, pos, "strh")) {
            if (size < 12)
                LoadError();
            ++streams;
            if (FVideoStream < 0 && IsCode(data, body, "vids")) {
                if (U32(data, body + 8) & PaletteChangesFlag)
                    LoadError();
                FVideoStream = streams - 1;
            }
        } else if (IsCode(data, pos, "strf")) {
            // A format chunk belongs to the stream header before it, so it is taken only if that
            // stream is the chosen video stream.
            if (!haveFormat && FVideoStream >= 0 && FVideoStream == streams - 1) {
                if (size < 40 || U32(data, body) != 40)
                    LoadError();
                const int width = int(U32(data, body + 4));
                const int height = int(U32(data, body + 8));
                FBitCount = U16(data, body + 14);
                if (FBitCount != 8 || width <= 0 || height <= 0 || width > MaxSide ||
                    height > MaxSide)
                    LoadError();
                FWidth = width;
                FHeight = height;
                uint32_t colours = U32(data, body + 32);
                if (colours == 0 || colours > 256)
                    colours = 256;
                if (size < 40 + qsizetype(colours) * 4)
                    LoadError();
                FPalette.clear();
                for (uint32_t i = 0; i < colours; ++i) {
                    // A palette entry is stored as blue, green, red and a spare byte, so read as a
                    // little-endian number it has red in bits 16 to 23.
                    const uint32_t quad = U32(data, body + 40 + i * 4);
                    FPalette.append(qRgb((quad >> 16) & 0xFF, (quad >> 8) & 0xFF, quad & 0xFF));
                }
                // Frame data can contain any byte value as an index, so the table is filled up to
                // 256 entries with black.
                while (FPalette.size() < 256)
                    FPalette.append(qRgb(0, 0, 0));
                // Rows are padded to four bytes: a width of 34 gives (272 + 31) / 32 = 9 words, or
                // 36 bytes per row.
                FFullFrameSize = ((FWidth * FBitCount + 31) / 32) * 4 * FHeight;
                haveFormat = true;
            }
        } else if (IsCode(data, pos, "idx1")) {
            const qsizetype count = size / 16;
            FIndex.reserve(count);
            for (qsizetype i = 0; i < count; ++i) {
                const qsizetype at = body + i * 16;
                // The chunk id keeps its four characters in file order.
                const uint32_t id = qToLittleEndian(U32(data, at));
                FIndex.append({id, U32(data, at + 4), U32(data, at + 8), U32(data, at + 12)});
            }
        }
        pos = next;
    }
    if (FVideoStream < 0 || !haveFormat)
        LoadError();

    FCanvas = QImage(FWidth, FHeight, QImage::Format_Indexed8);
    FCanvas.setColorTable(FPalette);
    FCanvas.fill(0);
    // Must come before ApplyTransparency, which reads its key colour from the first frame on the
    // canvas.
    SelectFrame(0);
    if (FTransparent)
        ApplyTransparency();
    setFixedSize(FWidth, FHeight);
    update();
}

// Recolours palette entries and leaves the pixels alone, so later frames follow without more work.
// Every entry with the key colour changes, and the background colour is the one at load time. The
// old colours are overwritten and come back only by parsing the data again.
void TBgAnimate::ApplyTransparency()
{
    if (FCanvas.isNull())
        return;
    const QRgb key = FCanvas.pixel(0, FHeight - 1);
    const QRgb own = palette().color(backgroundRole()).rgb();
    if (key == own)
        return;
    for (QRgb& entry : FPalette)
        if (entry == key)
            entry = own;
    FCanvas.setColorTable(FPalette);
}

// Chunk ids begin with a two-digit stream number, such as 00 for stream 0. The two characters
// after it are not examined.
bool TBgAnimate::IsVideoEntry(const TIndexEntry& entry) const
{
    const char* id = reinterpret_cast<const char*>(&entry.ChunkId);
    return id[0] == '0' && id[1] == char('0' + FVideoStream);
}

void TBgAnimate::SelectFrame(int frame)
{
    if (frame < 0 || frame >= FTotalFrames || frame == FCurrentFrame || FCanvas.isNull())
        return;
    // Going back restarts from an empty canvas: from frame 5 to frame 2, frames 0, 1 and 2 are
    // drawn again. Going from 2 to 5 draws 3, 4 and 5.
    if (frame < FCurrentFrame || FCurrentFrame < 0) {
        FCurrentFrame = FCurrentEntry = FLastKeyFrame = -1;
        FCanvas.fill(0);
    }
    // Run-length frames repaint only the pixels they encode, so every frame on the way is
    // applied to the canvas.
    for (int entry = FCurrentEntry + 1; entry < FIndex.size() && FCurrentFrame < frame; ++entry) {
        if (!IsVideoEntry(FIndex[entry]))
            continue;
        ++FCurrentFrame;
        FCurrentEntry = entry;
        if (FIndex[entry].Flags & KeyFrameFlag)
            FLastKeyFrame = FCurrentFrame;
        DrawFrameData(entry);
    }
}

void TBgAnimate::DrawFrameData(int entryIndex)
{
    const TIndexEntry& entry = FIndex[entryIndex];
    // Index offsets count from the list type "movi", which FMovie leaves out, and point to an
    // 8-byte chunk header. The first chunk has offset 4, and its data begins at 4 + 4 = 8 in
    // FMovie.
    const qsizetype start = qsizetype(entry.Offset) + 4;
    const qsizetype length = entry.Length;
    // An entry pointing outside the movie data is skipped, and the canvas keeps the previous
    // picture.
    if (start < 0 || length < 0 || start + length > FMovie.size())
        return;
    const auto* src = reinterpret_cast<const uint8_t*>(FMovie.constData() + start);
    const int stride = ((FWidth * FBitCount + 31) / 32) * 4;
    // Frames are stored bottom row first, so y counts upwards from the lower edge. Pixels outside
    // the picture are dropped, which lets the decoder run past a row without harm.
    auto put = [this](int x, int y, uint8_t index) {
        if (x >= 0 && x < FWidth && y >= 0 && y < FHeight)
            FCanvas.scanLine(FHeight - 1 - y)[x] = index;
    };
    // The length alone tells an uncompressed frame from a run-length one. Rows advance by the
    // padded stride, but just the visible width is copied.
    if (length == FFullFrameSize) {
        for (int y = 0; y < FHeight; ++y)
            std::memcpy(FCanvas.scanLine(FHeight - 1 - y), src + qsizetype(y) * stride, FWidth);
        return;
    }
    // BI_RLE8: pairs of (count, index), or an escape (0, 0 end of line, 1 end of bitmap,
    // 2 delta, n >= 3 absolute run padded to a word).
    int x = 0, y = 0;
    qsizetype i = 0;
    while (i + 1 < length) {
        const uint8_t count = src[i], value = src[i + 1];
        i += 2;
        if (count > 0) {
            for (int k = 0; k < count; ++k)
                put(x++, y, value);
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (i + 1 >= length)
                break;
            // The pixels jumped over are not written, so they still show the earlier frame.
            x += src[i];
            y += src[i + 1];
            i += 2;
        } else {
            if (i + value > length)
                break;
            for (int k = 0; k < value; ++k)
                put(x++, y, src[i + k]);
            // An absolute run of 3 bytes is followed by one padding byte, so the position moves by
            // 4.
            i += value + (value & 1);
        }
    }
}

// With 8 frames, frame 7 is followed by 0, for which SelectFrame clears the canvas and starts
// over.
void TBgAnimate::FrameStep()
{
    if (FTotalFrames <= 0)
        return;
    const int next = FCurrentFrame + 1 >= FTotalFrames ? 0 : FCurrentFrame + 1;
    SelectFrame(next);
    update();
}

QImage TBgAnimate::FrameImage() const
{
    return FCanvas.convertToFormat(QImage::Format_RGB32);
}

QSize TBgAnimate::sizeHint() const
{
    return FCanvas.isNull() ? QSize(34, 34) : FCanvas.size();
}

void TBgAnimate::paintEvent(QPaintEvent*)
{
    if (FCanvas.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, FCanvas);
}

// The constructor has already started the timer, so the first show usually leaves it running.
// After a hide, playback resumes from the frame where it stopped.
void TBgAnimate::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!FTimer.isActive())
        FTimer.start(FRate);
}

void TBgAnimate::hideEvent(QHideEvent* event)
{
    FTimer.stop();
    QWidget::hideEvent(event);
}

} // namespace harlock
