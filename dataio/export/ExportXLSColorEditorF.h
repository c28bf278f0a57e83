#pragma once

// The small modal dialog in which a colour of the workbook palette is picked from its 40
// swatches, and the one routine through which the XLS pages open it.

#include "shell/BaseF.h"

#include <QWidget>

#include <cstdint>
#include <functional>

class QFrame;
class QPushButton;

namespace harlock {

class TfmExportXLSColorEditor;

// The swatch grid: 8 columns by 5 rows of 22-pixel cells.
class TXlsPaletteBox : public QWidget {
    Q_OBJECT
public:
    explicit TXlsPaletteBox(TfmExportXLSColorEditor* editor);

    static constexpr int kCell = 22;
    static constexpr int kColumns = 8;
    static constexpr int kRows = 5;
    static constexpr int kSwatchCount = kColumns * kRows;
    // The highest index a pointer position yields: the palette's last entry.
    static constexpr int kLastPaletteIndex = 55;

    // The palette index under a point of the box, at most kLastPaletteIndex; indices from
    // kSwatchCount on have no swatch.
    static int IndexAt(const QPoint& point);
    static QRect CellRect(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    TfmExportXLSColorEditor* FEditor;
};

class TfmExportXLSColorEditor : public TBaseForm {
    Q_OBJECT
public:
    explicit TfmExportXLSColorEditor(QWidget* parent = nullptr);

    // The chosen swatch, framed.
    uint8_t SelectedIndex = 0;
    // The swatch whose name the hint shows.
    uint8_t HoverIndex = 0;

    TXlsPaletteBox* pbColors = nullptr;
    QFrame* bvOkCancel = nullptr;
    QPushButton* bOk = nullptr;
    QPushButton* bCancel = nullptr;

    // Selects a swatch; an index without a swatch changes nothing.
    void SelectIndex(int index);
    // The hint of the index under the pointer: the swatch's name, none past the swatches.
    void HoverAt(int index, const QPoint& globalPos);

    // Runs when the dialog is activated (repaints of the window it covers).
    std::function<void()> OnActivate;

protected:
    void FormCreate() override;
    bool event(QEvent* event) override;
    // Escape presses the cancel button.
    void keyPressEvent(QKeyEvent* event) override;
};

// The name of a swatch, empty for an index without one.
QString XlsColorName(int index);

// Opens the dialog on the index; the index chosen with OK, else the one passed in.
uint8_t SelectXLSColor(uint8_t index, const std::function<void()>& onActivate = {});

} // namespace harlock
