#pragma once

// The preview of windows that print a drawing of their own: the descendant draws the current
// page into the preview's picture; the preview shows it zoomed, pages through the document
// and prints.

#include "shell/BaseF.h"

#include <QPicture>
#include <QSize>

class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace harlock {

class TAction;
class TActionList;
class TPrintOptions;

class TfmBasePrintPreview : public TBaseForm {
    Q_OBJECT
public:
    static constexpr int MinZoom = 5;
    static constexpr int MaxZoom = 1000;
    static constexpr int ZoomStep = 10;
    static constexpr int StartZoom = 50;

    explicit TfmBasePrintPreview(QWidget* parent = nullptr);
    ~TfmBasePrintPreview() override;

    // ---- What descendants supply ----
    virtual void GetPreviewName(QString& text) const { text = QStringLiteral("Print Preview"); }
    virtual int GetPageCount() = 0;
    // A page's size in pixels at 100 %.
    virtual void GetPageSize(QSize& size) = 0;
    virtual int GetNextPage(int page) = 0;
    virtual int GetPrevPage(int page) = 0;
    // Draws the page into Metafile().
    virtual void RenderPage(int page) = 0;
    // Prints one page; 0 prints all.
    virtual void PrintPages(int page) = 0;
    virtual TPrintOptions* GetPrintOptions() = 0;
    virtual void PreparePreview();

    QPicture& Metafile() { return FMetafile; }
    int Zoom() const;
    // Sets the zoom; a value outside 5-1000 beeps and takes the limit.
    void SetZoom(int percent);
    int PageNumber() const;
    void SetPageNumber(int page);
    int BeepCount() const { return FBeeps; }
    void RestoreLayout() override;
    void SaveLayout() override;

    QSpinBox* seZoom = nullptr;
    QToolButton* buOptions = nullptr;
    QToolButton* buPrev = nullptr;
    QToolButton* buNext = nullptr;
    QSpinBox* sePage = nullptr;
    QToolButton* buPrint = nullptr;
    QScrollArea* sbPage = nullptr;
    QWidget* pbPage = nullptr;
    TActionList* alPreview = nullptr;
    TAction* aNextPage = nullptr;
    TAction* aPrevPage = nullptr;
    TAction* aPrint = nullptr;
    TAction* aPrintPage = nullptr;
    TAction* aPrintSetup = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ZoomChanged(int value);
    void PageChanged(int page);
    void PlacePage();
    void PrintSetup();
    QString StorageSection() const;

    QPicture FMetafile;
    int FBeeps = 0;
    bool FSilentZoom = false;
};

} // namespace harlock
