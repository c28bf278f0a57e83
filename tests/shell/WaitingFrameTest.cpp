/*
 * Checks an AVI player widget and the waiting overlay that shows it. Test streams are built in
 * memory from the inside out: Le32 makes the numbers, Chunk and List wrap them, and BuildAvi puts
 * a whole file together from a TAviLayout, whose fields a test changes to get the variant it
 * needs. The player tests load such a stream or the built-in circle and compare the pixels of
 * FrameImage(). The overlay tests share a shown host window and check text, button, layout and the
 * life of the animation.
 */
#include "shell/dialogs/BgAnimate.h"
#include "shell/dialogs/WaitingFm.h"

#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

#include <memory>

namespace harlock {
namespace {

// RIFF numbers are little-endian whatever the machine.
QByteArray Le32(uint32_t v)
{
    QByteArray out(4, '\0');
    qToLittleEndian(v, out.data());
    return out;
}

QByteArray Chunk(const char* code, const QByteArray& body)
{
    // The size field leaves out both the 8-byte header and the pad: a 5-byte body is stored with
    // size 5 and takes 8 + 5 + 1 = 14 bytes. Without the pad the next chunk would start at an odd
    // offset.
    QByteArray out = QByteArray(code, 4) + Le32(uint32_t(body.size())) + body;
    if (body.size() & 1)
        out += '\0';
    return out;
}

// The kind is the first part of the body, so the list's size counts its four bytes.
QByteArray List(const char* kind, const QByteArray& body)
{
    return Chunk("LIST", QByteArray(kind, 4) + body);
}

// A small 8-bit AVI: frames are given top-down, one byte per pixel, stored uncompressed
// (or run-length encoded when rle holds the frame's encoded bytes instead).
struct TAviLayout {
    int Width = 4, Height = 2;
    QList<QByteArray> Frames;
    bool Video = true;
    uint32_t StreamFlags = 0;
    // Only the number written into the header; the header itself stays 40 bytes long.
    uint32_t HeaderSize = 40;
    uint32_t InitialFrames = 0;
    QList<QRgb> Palette{qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 0, 255)};
};

// Frames sets the frame count in both modes. With encoded given, its bytes are stored in place of
// the pixels and should match Frames in number: a missing entry becomes an empty chunk.
QByteArray BuildAvi(const TAviLayout& avi, QList<QByteArray> encoded = {})
{
    // Stored rows are padded to a multiple of 4 bytes: width 4 gives (32 + 31) / 32 * 4 = 4, width
    // 5 gives 8.
    const int stride = ((avi.Width * 8 + 31) / 32) * 4;
    QByteArray avih;
    // The first value is the frame time in microseconds, which Rate() reports as 50 milliseconds.
    for (uint32_t v : {50000u, 0u, 0u, 0x10u, uint32_t(avi.Frames.size()), avi.InitialFrames, 1u,
                       0u, uint32_t(avi.Width), uint32_t(avi.Height), 0u, 0u, 0u, 0u})
        avih += Le32(v);
    QByteArray strh = QByteArray(avi.Video ? "vids" : "auds", 4) + QByteArray(4, '\0') +
                      Le32(avi.StreamFlags) + QByteArray(44, '\0');
    QByteArray strf = Le32(avi.HeaderSize) + Le32(avi.Width) + Le32(avi.Height);
    // Two 16-bit values: one plane and 8 bits per pixel. The next line writes compression 0 for
    // plain rows or 1 for 8-bit run-length data.
    strf += QByteArray("\x01\x00\x08\x00", 4);
    strf += Le32(encoded.isEmpty() ? 0 : 1) + Le32(0) + Le32(0) + Le32(0) + Le32(256) + Le32(0);
    for (int i = 0; i < 256; ++i) {
        const QRgb c = avi.Palette.value(i, qRgb(0, 0, 0));
        strf += char(qBlue(c));
        strf += char(qGreen(c));
        strf += char(qRed(c));
        strf += '\0';
    }
    QByteArray movie, index;
    for (int f = 0; f < avi.Frames.size(); ++f) {
        QByteArray data;
        if (!encoded.isEmpty()) {
            data = encoded.value(f);
        } else {
            // Bitmap rows are stored bottom row first, while Frames are given top row first.
            for (int y = avi.Height - 1; y >= 0; --y)
                data += avi.Frames[f].mid(y * avi.Width, avi.Width) +
                        QByteArray(stride - avi.Width, '\0');
        }
        // Must come before movie grows: the offset is that of the chunk about to be added, counted
        // from the list's kind code. The first frame is at 4, the second, after 8 bytes of data,
        // at 4 + 16 = 20.
        index += QByteArray("00dc", 4) + Le32(0x10) + Le32(uint32_t(4 + movie.size())) +
                 Le32(uint32_t(data.size()));
        movie += Chunk("00dc", data);
    }
    const QByteArray body =
        QByteArray("AVI ", 4) +
        List("hdrl",
             Chunk("avih", avih) + List("strl", Chunk("strh", strh) + Chunk("strf", strf))) +
        List("movi", movie) + Chunk("idx1", index);
    return QByteArray("RIFF", 4) + Le32(uint32_t(body.size())) + body;
}

QByteArray CircleResource()
{
    QFile file(QStringLiteral(":/shell/AVI/AVI_CIRCLE"));
    TBgAnimate probe; // makes sure the resource is registered
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

TEST(BgAnimateTest, CircleResourceIsTwelveFramesThatTurnAndWrap)
{
    TBgAnimate animate;
    animate.LoadFromResource(QStringLiteral("AVI_CIRCLE"));
    EXPECT_EQ(animate.FrameCount(), 12);
    EXPECT_EQ(animate.size(), QSize(34, 34));
    EXPECT_EQ(animate.Rate(), 100);
    EXPECT_EQ(animate.ResourceName(), QStringLiteral("AVI_CIRCLE"));
    EXPECT_EQ(animate.CurrentFrame(), 0);

    // The background (the bottom-left pixel) takes the control's colour.
    const QRgb own = animate.palette().color(animate.backgroundRole()).rgb();
    QList<QImage> frames;
    for (int i = 0; i < 12; ++i) {
        animate.SelectFrame(i);
        ASSERT_EQ(animate.CurrentFrame(), i);
        frames.append(animate.FrameImage());
        EXPECT_EQ(frames.last().pixel(0, 33), own);
        // Counts pixels that differ from the background; more than 100 of 34 * 34 = 1156 means
        // that a picture was really drawn.
        int drawn = 0;
        for (int y = 0; y < 34; ++y)
            for (int x = 0; x < 34; ++x)
                drawn += frames.last().pixel(x, y) != own;
        EXPECT_GT(drawn, 100) << "frame " << i;
    }
    for (int i = 1; i < 12; ++i)
        EXPECT_NE(frames[i], frames[i - 1]) << "frame " << i;

    // Steps from the last frame, 11, so it must wrap to 0 and give the same picture as at the
    // start.
    animate.FrameStep();
    EXPECT_EQ(animate.CurrentFrame(), 0);
    EXPECT_EQ(animate.FrameImage(), frames[0]);
    // Going back rebuilds the frame from the start.
    animate.SelectFrame(5);
    animate.SelectFrame(3);
    EXPECT_EQ(animate.FrameImage(), frames[3]);
    // Outside the frames nothing changes.
    animate.SelectFrame(12);
    animate.SelectFrame(-1);
    EXPECT_EQ(animate.CurrentFrame(), 3);
}

TEST(BgAnimateTest, UncompressedAndRunLengthFramesDecode)
{
    TAviLayout avi;
    avi.Frames = {QByteArray("\x01\x00\x00\x02\x02\x02\x00\x01", 8),
                   QByteArray("\x02\x02\x02\x02\x01\x01\x01\x01", 8)};
    TBgAnimate animate;
    // Keeps the palette colours as they are, so pixels can be compared with the entries directly.
    animate.SetTransparent(false);
    animate.LoadFromData(BuildAvi(avi));
    EXPECT_EQ(animate.Rate(), 50);
    EXPECT_EQ(animate.size(), QSize(4, 2));
    QImage image = animate.FrameImage();
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(3, 0), qRgb(0, 0, 255));
    // Byte 7 of the frame is index 1: the second row of the top-down input must come out as the
    // lower row.
    EXPECT_EQ(image.pixel(3, 1), qRgb(255, 0, 0));
    animate.FrameStep();
    EXPECT_EQ(animate.FrameImage().pixel(0, 1), qRgb(255, 0, 0));

    // Run-length: frame 1 repaints the bottom row's first pixel and, after a delta, one pixel
    // of the top row; it keeps frame 0's other pixels.
    QList<QByteArray> rle{
        QByteArray("\x04\x01\x00\x00\x01\x02\x00\x03\x01\x02\x01\x00\x00\x01", 14),
        QByteArray("\x01\x02\x00\x02\x01\x01\x01\x01\x00\x01", 10)};
    // Frame 0 reads: four pixels of index 1, end of line, one pixel of index 2, then a literal run
    // of three, 1 2 1, padded to an even length, and end of bitmap. Rows run upwards, so the first
    // four fill the bottom row.
    animate.LoadFromData(BuildAvi(avi, rle));
    image = animate.FrameImage();
    EXPECT_EQ(image.pixel(0, 1), qRgb(255, 0, 0)); // bottom row
    EXPECT_EQ(image.pixel(3, 1), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 255)); // top row: a run of 1, then absolute 1 2 1
    EXPECT_EQ(image.pixel(1, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(2, 0), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(3, 0), qRgb(255, 0, 0));
    // Frame 1 paints index 2 at the bottom left, which leaves the position at column 1. The delta
    // moves one right and one up to column 2 of the top row, where index 1 turns blue to red.
    animate.SelectFrame(1);
    image = animate.FrameImage();
    EXPECT_EQ(image.pixel(0, 1), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(2, 0), qRgb(255, 0, 0)); // after a delta of (1, 1)
    EXPECT_EQ(image.pixel(3, 0), qRgb(255, 0, 0));
}

TEST(BgAnimateTest, TransparentReplacesTheBackgroundEntries)
{
    TAviLayout avi;
    avi.Frames = {QByteArray("\x01\x00\x00\x00\x00\x00\x00\x02", 8)};
    TBgAnimate animate;
    QPalette palette = animate.palette();
    palette.setColor(animate.backgroundRole(), QColor(10, 20, 30));
    animate.setPalette(palette);
    animate.LoadFromData(BuildAvi(avi));
    QImage image = animate.FrameImage();
    // Index 0 fills the bottom-left corner, so the widget's own colour replaces that entry, here
    // also in the top row; index 1 stays red.
    EXPECT_EQ(image.pixel(0, 1), qRgb(10, 20, 30)); // bottom-left was white
    EXPECT_EQ(image.pixel(1, 0), qRgb(10, 20, 30));
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
}

TEST(BgAnimateTest, BrokenStreamsRaiseAviLoadingError)
{
    const QByteArray circle = CircleResource();
    ASSERT_GT(circle.size(), 1000);
    // Each layout copies the one before and undoes its fault before adding its own, so each stream
    // built from them is wrong in one way.
    TAviLayout audio;
    audio.Frames = {QByteArray(8, '\0')};
    audio.Video = false;
    TAviLayout paletteChanges = audio;
    paletteChanges.Video = true;
    paletteChanges.StreamFlags = 0x10000;
    TAviLayout badHeader = paletteChanges;
    badHeader.StreamFlags = 0;
    badHeader.HeaderSize = 12;
    TAviLayout initialFrames = badHeader;
    initialFrames.HeaderSize = 40;
    initialFrames.InitialFrames = 1;
    QByteArray bigSize = circle;
    // The size field excludes the first 8 bytes, so the full length promises 8 bytes more than
    // there are.
    qToLittleEndian(uint32_t(circle.size()), bigSize.data() + 4);
    QByteArray wrongType = circle;
    wrongType.replace(8, 4, "WAVE");

    const struct {
        const char* Name;
        QByteArray Data;
    } cases[] = {
        {"empty", QByteArray()},
        {"not an AVI", QByteArray("Please wait, this is no animation")},
        {"cut short", circle.left(circle.size() / 2)},
        {"cut in the header", circle.left(40)},
        {"RIFF size beyond the stream", bigSize},
        {"not of type AVI", wrongType},
        {"no video stream", BuildAvi(audio)},
        {"palette changes", BuildAvi(paletteChanges)},
        {"bitmap header not 40 bytes", BuildAvi(badHeader)},
        {"initial frames", BuildAvi(initialFrames)},
    };
    for (const auto& c : cases) {
        TBgAnimate animate;
        // Loads a good animation first, so the later checks show that a failed load drops it
        // instead of leaving it in place.
        animate.LoadFromResource(QStringLiteral("AVI_CIRCLE"));
        try {
            animate.LoadFromData(c.Data);
            ADD_FAILURE() << c.Name << " loaded";
        } catch (const EBgAnimateError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("AVI loading error")) << c.Name;
        }
        EXPECT_EQ(animate.FrameCount(), 0) << c.Name;
        animate.FrameStep(); // nothing loaded: no frame to step to
        EXPECT_EQ(animate.CurrentFrame(), -1) << c.Name;
    }
    TBgAnimate animate;
    EXPECT_THROW(animate.LoadFromResource(QStringLiteral("NO_SUCH_AVI")), EBgAnimateError);
}

TEST(BgAnimateTest, RateIsClamped)
{
    TBgAnimate animate;
    const struct {
        int Set, Stored;
    } cases[] = {{5, 20}, {20, 20}, {250, 250}, {1000, 1000}, {5000, 1000}, {-3, 20}};
    // Values outside 20 to 1000 are stored as the nearer limit: 5 and -3 become 20, 5000 becomes
    // 1000.
    for (const auto& c : cases) {
        animate.SetRate(c.Set);
        EXPECT_EQ(animate.Rate(), c.Stored) << c.Set;
    }
}

TEST(BgAnimateTest, TimerTurnsTheCircle)
{
    QWidget host;
    auto* animate = new TBgAnimate(&host);
    animate->LoadFromResource(QStringLiteral("AVI_CIRCLE"));
    animate->SetRate(20);
    host.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return animate->CurrentFrame() >= 3; }, 60000));
}

class WaitingFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Host = std::make_unique<QWidget>();
        Host->resize(400, 300);
        Frame = new TWaitingFrame(Host.get());
        // A child reports isVisible() only while its parents are shown, so the host must be up
        // before the tests check it. Frame is its child and is deleted with it.
        Host->show();
    }
    std::unique_ptr<QWidget> Host;
    TWaitingFrame* Frame = nullptr;
};

TEST_F(WaitingFrameTest, MessagesFollowTheCancelMode)
{
    const struct {
        bool Cancel;
        QString Text, Shown;
    } cases[] = {
        {false, {}, QStringLiteral("Please wait...")},
        {false, QStringLiteral("Loading metadata"), QStringLiteral("Loading metadata")},
        {true, {}, QStringLiteral("Press the Cancel button to stop execution")},
        {true, QStringLiteral("Running the query"), QStringLiteral("Running the query")},
    };
    for (const auto& c : cases) {
        Frame->SetCancelVisible(c.Cancel);
        Frame->ShowWaiting(c.Text);
        EXPECT_EQ(Frame->MessageLabel()->text(), c.Shown);
        EXPECT_EQ(Frame->CancelButton()->isVisible(), c.Cancel);
        if (c.Cancel) {
            EXPECT_EQ(Frame->CancelButton()->text(), QStringLiteral("&Cancel"));
        }
        EXPECT_TRUE(Frame->IsShowing());
        EXPECT_TRUE(Frame->isVisible());
        ASSERT_NE(Frame->Animation(), nullptr);
        EXPECT_EQ(Frame->Animation()->FrameCount(), 12);
        Frame->HideWaiting();
        EXPECT_FALSE(Frame->IsShowing());
        EXPECT_FALSE(Frame->isVisible());
        EXPECT_FALSE(Frame->CancelButton()->isVisible());
    }
}

TEST_F(WaitingFrameTest, SwitchingCancelWhileShowingReplacesTheText)
{
    Frame->ShowWaiting(QStringLiteral("Compiling"));
    Frame->SetCancelVisible(true);
    EXPECT_EQ(Frame->MessageLabel()->text(),
              QStringLiteral("Press the Cancel button to stop execution"));
    EXPECT_TRUE(Frame->CancelButton()->isVisible());
    Frame->SetCancelVisible(false);
    // The caller's text is gone after the first switch; switching back brings the default, not
    // Compiling.
    EXPECT_EQ(Frame->MessageLabel()->text(), QStringLiteral("Please wait..."));
    // Not showing: only the mode changes.
    Frame->HideWaiting();
    Frame->SetCancelVisible(true);
    EXPECT_FALSE(Frame->isVisible());
    EXPECT_EQ(Frame->MessageLabel()->text(), QStringLiteral("Please wait..."));
}

TEST_F(WaitingFrameTest, LayoutCoversTheParentAndCentresTheControls)
{
    Frame->SetCancelVisible(true);
    Frame->ShowWaiting();
    EXPECT_EQ(Frame->geometry(), Host->rect());
    Host->resize(600, 500);
    EXPECT_EQ(Frame->geometry(), Host->rect());
    Frame->ShowWaiting();
    const QWidget* panel = Frame->Panel();
    const int point = QFontInfo(Frame->MessageLabel()->font()).pointSize();
    const TBgAnimate* animation = Frame->Animation();
    // With a 600 by 500 host the label is at 463 / 2 = 231, the animation at x 283 and, for a
    // 9-point font, at y 233 - 35 = 198.
    EXPECT_EQ(Frame->MessageLabel()->geometry(), QRect(0, (500 - 37) / 2, 600, 37));
    EXPECT_EQ(animation->x(), (600 - 34) / 2);
    EXPECT_EQ(animation->y(), (500 - 34) / 2 - (2 * point + 17));
    EXPECT_EQ(Frame->CancelButton()->size(), QSize(88, 25));
    // Half of 88 is 44 and half of 34 is 17: button and animation share one centre line.
    EXPECT_EQ(Frame->CancelButton()->x() + 44, animation->x() + 17);
    EXPECT_EQ(Frame->CancelButton()->y(), panel->height() / 2 + 3 * point);
}

TEST_F(WaitingFrameTest, CancelButtonReportsOnceAndShowingClearsIt)
{
    int calls = 0;
    Frame->OnCancel = [&](TWaitingFrame* sender) {
        EXPECT_EQ(sender, Frame);
        ++calls;
    };
    Frame->SetCancelVisible(true);
    Frame->ShowWaiting();
    QTest::mouseClick(Frame->CancelButton(), Qt::LeftButton);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(Frame->Cancelled());
    Frame->ShowWaiting();
    EXPECT_FALSE(Frame->Cancelled());
    // Pressed again so that HideWaiting has a set flag to clear.
    Frame->CancelButton()->click();
    Frame->HideWaiting();
    EXPECT_FALSE(Frame->Cancelled());

    // Without a handler the press sets nothing.
    Frame->OnCancel = nullptr;
    Frame->ShowWaiting();
    Frame->CancelButton()->click();
    EXPECT_FALSE(Frame->Cancelled());
}

TEST_F(WaitingFrameTest, PlainTextHasNoAnimation)
{
    Frame->SetCancelVisible(true);
    Frame->ShowWaiting();
    Frame->ShowWaitingText(QStringLiteral("No metadata"));
    // A plain text is no wait: the frame is visible but not showing, and Animation() is null, so
    // callers must ask for it again after the next ShowWaiting.
    EXPECT_FALSE(Frame->IsShowing());
    EXPECT_EQ(Frame->Animation(), nullptr);
    EXPECT_FALSE(Frame->CancelButton()->isVisible());
    EXPECT_TRUE(Frame->isVisible());
    EXPECT_EQ(Frame->MessageLabel()->text(), QStringLiteral("No metadata"));
    // The animation comes back on the next wait.
    Frame->ShowWaiting();
    ASSERT_NE(Frame->Animation(), nullptr);
}

} // namespace
} // namespace harlock
