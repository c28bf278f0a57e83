/*
 * Builds the image lists shared by menus, bars, trees and dialogs, and publishes the module
 * through one global pointer. The node pictures are appended to the menu list, so a menu can show
 * a node's picture through an index shifted by the stored offset. One further list can be appended
 * later, behind them.
 */
#include "shell/ImagesDm.h"

#include "widgets/core/ImageLists.h"

#include <QPainter>
#include <QPalette>

namespace harlock {

namespace {
TdmImages* gImages = nullptr;
} // namespace

TdmImages* dmImages() { return gImages; }

QPixmap DrawBarStylePicture(int style, const QSize& size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRect frame(2, 2, size.width() - 5, size.height() - 5);
    // A child window: title strip, then the bars of the style over a white client area.
    p.setPen(QColor(0x55, 0x66, 0x77));
    p.setBrush(Qt::white);
    p.drawRect(frame);
    p.fillRect(QRect(frame.left() + 1, frame.top() + 1, frame.width() - 1, 7), QColor(0x3d, 0x6d, 0xb5));
    // For the 90 x 60 pictures of ilBarStyles the frame starts at (2, 2) and the client area at y
    // = 10. A toolbar moves that to 19, so the navigation bar of style 2 starts below the toolbar
    // and has room for five rows instead of six.
    int clientTop = frame.top() + 8;
    const bool toolbar = style == 1 || style == 2;
    const bool navBar = style == 0 || style == 2;
    if (toolbar) {
        const QRect bar(frame.left() + 1, clientTop, frame.width() - 1, 8);
        p.fillRect(bar, QColor(0xe4, 0xe8, 0xee));
        for (int x = bar.left() + 3; x + 5 < bar.right() && x < bar.left() + 50; x += 8)
            p.fillRect(QRect(x, bar.top() + 2, 5, 4), QColor(0x80, 0x90, 0xa8));
        clientTop += 9;
    }
    if (navBar) {
        const QRect bar(frame.left() + 1, clientTop, 22, frame.bottom() - clientTop);
        p.fillRect(bar, QColor(0xd6, 0xe2, 0xf3));
        for (int y = bar.top() + 3; y + 4 < bar.bottom(); y += 7)
            p.fillRect(QRect(bar.left() + 3, y, 16, 3), QColor(0x6f, 0x8f, 0xc0));
    }
    return pixmap;
}

TdmImages::TdmImages(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmImages"));
    MenuImages = CreateMenuImages(this);
    ImageList = CreateNodeImages(this);
    LargeObjects = new TImageList(this, QSize(32, 32), QStringLiteral("LargeObjects"));
    ilTools = new TImageList(this, QSize(16, 16), QStringLiteral("ilTools"));
    ilGutter = new TImageList(this, QSize(11, 14), QStringLiteral("ilGutter"));
    ilStyles = new TImageList(this, QSize(90, 128), QStringLiteral("ilStyles"));
    ilActions = new TImageList(this, QSize(32, 16), QStringLiteral("ilActions"));
    ilBands = new TImageList(this, QSize(16, 16), QStringLiteral("ilBands"));
    ilBarStyles = new TImageList(this, QSize(90, 60), QStringLiteral("ilBarStyles"));
    ilDaigram = new TImageList(this, QSize(32, 32), QStringLiteral("ilDaigram"));
    // Added in style order to a new list, so the style number is also the picture's index.
    for (int style = 0; style < 3; ++style)
        ilBarStyles->Add(DrawBarStylePicture(style, ilBarStyles->Size()));
    // Both lists must be filled by now. With an offset of 100, node picture 3 becomes menu picture
    // 103.
    FNodeOffset = MenuImages->AddImages(*ImageList);
    gImages = this;
}

TdmImages::~TdmImages()
{
    // A module that is no longer the published one leaves the pointer to its successor alone.
    if (gImages == this)
        gImages = nullptr;
}

int TdmImages::GetMenuImageIndex(int nodeImageIndex) const
{
    return nodeImageIndex < 0 ? -1 : FNodeOffset + nodeImageIndex;
}

void TdmImages::AppendMenuImages(const TImageList& list)
{
    // A second append would duplicate the pictures and change an offset that callers may already
    // have used.
    if (FAppended)
        return;
    FAppendedOffset = MenuImages->AddImages(list);
    FAppended = true;
}

} // namespace harlock
