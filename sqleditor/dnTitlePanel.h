#pragma once

#include "widgets/core/ImageLists.h"

#include <QFrame>
#include <QPixmap>
#include <QPointer>

class QLabel;

namespace harlock {



// A caption strip with an optional icon on its left, placed on top of frames and dialogs.
class TTitlePanel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(bool ShowIcon READ ShowIcon WRITE SetShowIcon)
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
    Q_PROPERTY(Qt::Alignment Alignment READ Alignment WRITE SetAlignment)
public:
    explicit TTitlePanel(QWidget* parent = nullptr, const QString& name = {});

    // The label shows one blank before the title; reading gives the title back.
    QString Title() const;
    void SetTitle(const QString& value);
    QString LabelText() const;
    bool ShowIcon() const { return FShowIcon; }
    void SetShowIcon(bool value);
    QPixmap Icon() const { return FIcon; }
    void SetIcon(const QPixmap& picture);
    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* images);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);
    Qt::Alignment Alignment() const;
    void SetAlignment(Qt::Alignment value);
    int IconWidth() const;

    QSize sizeHint() const override { return QSize(440, 18); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void DrawImage();

    QLabel* FImage;
    QLabel* FLabel;
    QPixmap FIcon;
    QPointer<TImageList> FImages;
    int FImageIndex = -1;
    bool FShowIcon = false;
};

} // namespace harlock
