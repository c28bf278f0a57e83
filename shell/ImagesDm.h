#pragma once

// The shared image lists of menus, bars, object nodes and dialogs.

#include <QObject>
#include <QPixmap>
#include <QSize>

namespace harlock {

class TImageList;

class TdmImages : public QObject {
    Q_OBJECT
public:
    explicit TdmImages(QObject* owner = nullptr);
    ~TdmImages() override;

    // Menu, bar and action pictures; the node pictures follow at NodeImagesOffset().
    TImageList* MenuImages = nullptr;
    // Tree and list node pictures.
    TImageList* ImageList = nullptr;
    TImageList* LargeObjects = nullptr;
    TImageList* ilTools = nullptr;
    TImageList* ilGutter = nullptr;
    TImageList* ilStyles = nullptr;
    TImageList* ilActions = nullptr;
    TImageList* ilBands = nullptr;
    // Navigation bar, toolbar, both.
    TImageList* ilBarStyles = nullptr;
    TImageList* ilDaigram = nullptr;

    // The MenuImages index of a node picture; -1 for a negative index.
    int GetMenuImageIndex(int nodeImageIndex) const;
    // The first call appends the list's pictures to MenuImages; later calls do nothing.
    void AppendMenuImages(const TImageList& list);
    int NodeImagesOffset() const { return FNodeOffset; }
    int AppendedOffset() const { return FAppendedOffset; }
    bool Appended() const { return FAppended; }

private:
    int FNodeOffset = 0;
    int FAppendedOffset = -1;
    bool FAppended = false;
};

// The one image module; nullptr before the start-up creates it.
TdmImages* dmImages();

// The picture of a bar style for child windows (0 navigation bar, 1 toolbar, 2 both).
QPixmap DrawBarStylePicture(int style, const QSize& size);

} // namespace harlock
