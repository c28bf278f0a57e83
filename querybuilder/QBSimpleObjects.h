#pragma once

// Plain boxes and lines for the work area: a caption and one row per field, and a line of
// three straight segments between two rows. They stand in for the builder's own boxes and
// lines wherever those are not installed (tests, the gallery, benchmarks).

#include "querybuilder/QBFloatPanel.h"

namespace harlock {

class TQBSimpleBox : public TQBFloatBox {
public:
    static constexpr int RowHeight = 16;
    static constexpr int Caption = 18;
    static constexpr int Edge = 3;

    TQBSimpleBox(TQBWorkArea* owner, const QString& name, const TQBFieldList& fields,
                 const TQBFieldList& parameters = {}, bool procedure = false);

    QString GetHint() override;
    void Paint(QPainter& painter) override;
    int HitTest(const QPoint& point) override;
    void FillPopupMenu(QMenu* menu, int x, int hitCode, int y) override;
    QSize PreferredSize() const override;
    int CaptionHeight() const override { return Caption; }
    TQBListItem* RowAt(const QPoint& point) const override;
    QRect RowRect(const TQBListItem* row) const override;
    bool IsStoredProc() const override { return FProcedure; }

private:
    bool FProcedure = false;
};

class TQBSimpleLine : public TQBFloatLine {
public:
    using TQBFloatLine::TQBFloatLine;

    QString GetHint() override;
    void Paint(QPainter& painter) override;
    int HitTest(const QPoint& point) override;
    void FillPopupMenu(QMenu* menu, int x, int hitCode, int y) override;
    QRegion Region() const override { return FRegion; }
    void Reroute() override;
    const QList<QPoint>& Points() const { return FPoints; }

private:
    QList<QPoint> FPoints;
    QRegion FRegion;
};

// Makes the work area create simple boxes and lines.
void InstallSimpleFloatObjects();

} // namespace harlock
