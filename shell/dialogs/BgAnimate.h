#pragma once

// A control that plays a small AVI animation (uncompressed or 8-bit run-length encoded
// frames with a palette) from the program's resources. Frames are drawn on the GUI thread by
// a timer; every wait it covers runs in a worker, so the animation keeps turning.

#include "foundation/util/Exception.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QTimer>
#include <QWidget>

#include <cstdint>

class QIODevice;

namespace harlock {

class EBgAnimateError : public Exception {
public:
    using Exception::Exception;
};

class TBgAnimate : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Rate READ Rate WRITE SetRate)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)

public:
    static constexpr int MinRate = 20;
    static constexpr int MaxRate = 1000;

    explicit TBgAnimate(QWidget* parent = nullptr);
    ~TBgAnimate() override;

    // Milliseconds per frame, kept within 20–1000; the frame timer restarts at the new rate.
    int Rate() const { return FRate; }
    void SetRate(int ms);
    // The first frame's bottom-left colour shows the control's background colour instead.
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);

    // Loads the resource of type "AVI" with that name (":/shell/AVI/<name>").
    void LoadFromResource(const QString& name);
    // Any violation of the format raises EBgAnimateError("AVI loading error") and leaves no
    // animation loaded.
    void LoadFromStream(QIODevice& stream);
    void LoadFromData(const QByteArray& data);

    int FrameCount() const { return FTotalFrames; }
    int CurrentFrame() const { return FCurrentFrame; }
    // Nothing when outside the frames or already current.
    void SelectFrame(int frame);
    // Advances to the next frame, after the last to frame 0, and repaints.
    void FrameStep();
    QString ResourceName() const { return FResName; }
    // The picture of the current frame.
    QImage FrameImage() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct TIndexEntry {
        uint32_t ChunkId;
        uint32_t Flags;
        uint32_t Offset;
        uint32_t Length;
    };
    void Clear();
    void Parse(const QByteArray& data);
    void ApplyTransparency();
    bool IsVideoEntry(const TIndexEntry& entry) const;
    void DrawFrameData(int entryIndex);

    QTimer FTimer;
    int FRate = 100;
    bool FTransparent = true;
    QByteArray FMovie;
    QList<TIndexEntry> FIndex;
    QList<QRgb> FPalette;
    int FWidth = 0, FHeight = 0, FBitCount = 0;
    int FFullFrameSize = 0;
    int FTotalFrames = 0;
    int FVideoStream = -1;
    int FCurrentFrame = -1;
    int FCurrentEntry = -1;
    int FLastKeyFrame = -1;
    QImage FCanvas;
    QString FResName;
};

} // namespace harlock
