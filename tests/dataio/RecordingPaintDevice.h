/*
 * Lets a test paint with an ordinary QPainter and then inspect what was drawn. The device hands
 * its own engine to the painter, and the engine appends text items and filled rectangles to two
 * lists in drawing order. Pixmaps are ignored, and the lists are not emptied when a new painting
 * begins.
 */
#pragma once

// A paint device that records the texts and fills drawn onto it.

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <vector>

namespace harlock::test {

class TRecordingEngine : public QPaintEngine {
public:
    struct TText {
        QPointF Pos; // baseline start
        QString Text;
        bool Clipped = false;
        QRectF Clip;
        Qt::LayoutDirection Direction = Qt::LeftToRight;
    };
    struct TFill {
        QRectF Rect;
        QColor Color;
    };
    std::vector<TText> Texts;
    std::vector<TFill> Fills;

    TRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // Nothing is kept here, because the draw calls read clip, brush and layout direction from the
    // painter at the moment of drawing.
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        TText t{p, item.text(), painter()->hasClipping(), {}, painter()->layoutDirection()};
        // Clip stays an empty rectangle when clipping is off, so Clipped must be looked at first.
        if (t.Clipped)
            t.Clip = painter()->clipBoundingRect();
        Texts.push_back(t);
    }
    void drawRects(const QRectF* rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            if (painter()->brush().style() != Qt::NoBrush)
                Fills.push_back({rects[i], painter()->brush().color()});
    }
    void drawRects(const QRect* rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            drawRects(std::vector<QRectF>{QRectF(rects[i])}.data(), 1);
    }
    Type type() const override { return QPaintEngine::User; }
};

class TRecordingDevice : public QPaintDevice {
public:
    TRecordingEngine Engine;
    // Qt asks for a writable engine from a const method, hence the cast.
    QPaintEngine* paintEngine() const override { return const_cast<TRecordingEngine*>(&Engine); }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        // The sizes agree with each other: 800 pixels at 96 dpi are about 211 mm, and 600 are
        // about 158 mm.
        switch (m) {
        case PdmWidth: return 800;
        case PdmHeight: return 600;
        case PdmWidthMM: return 211;
        case PdmHeightMM: return 158;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmNumColors: return 0x7fffffff;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }
};

} // namespace harlock::test
