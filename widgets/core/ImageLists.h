#pragma once

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QVector>

class QPainter;

namespace harlock {

// Counts of the two shared lists; the offset of node pictures appended to the menu list depends on them.
constexpr int kMenuImagesCount = 839;
constexpr int kNodeImagesCount = 431;

// What a picture of an image list is drawn from: a theme icon, optionally with a
// command emblem, or a generated glyph when no icon fits.
struct TImageSource {
    enum TOverlay { ovNone, ovNew, ovEdit, ovDrop };
    QString IconName; // empty: generated glyph
    TOverlay Overlay = ovNone;
};

// The picture table: index -> source for the menu list ('M') and the node list ('N').
TImageSource MenuImageSource(int index);
TImageSource NodeImageSource(int index);

// The file of a theme icon at the given size (breeze, then Adwaita); empty when none.
QString FindThemeIcon(const QString& name, int size = 16);

// An ordered list of pictures of one size. Pictures are drawn on first use.
class TImageList : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Width READ Width)
    Q_PROPERTY(int Height READ Height)
    Q_PROPERTY(int Count READ Count)

public:
    TImageList(QObject* parent, const QSize& size, const QString& name = {});

    int Width() const { return FSize.width(); }
    int Height() const { return FSize.height(); }
    QSize Size() const { return FSize; }
    int Count() const { return int(FItems.size()); }

    // Appends a picture; answers its index.
    int Add(const QPixmap& pixmap);
    int AddIcon(const QIcon& icon);
    // The mask colour becomes transparent (the platform's masked add; plug-in pictures use
    // their bottom-left pixel).
    int AddMasked(const QImage& image, const QColor& maskColor);
    int AddSource(const TImageSource& source);
    // Appends every picture of another list; answers the index of the first.
    int AddImages(const TImageList& other);
    void Replace(int index, const QPixmap& pixmap);
    void Clear();

    // An index outside the list (-1 included) draws nothing and gives a null icon.
    QPixmap Pixmap(int index, bool enabled = true) const;
    QIcon Icon(int index) const;
    // The picture with the overlay drawn over it, as an icon (made once per pair of pictures).
    QIcon OverlayIcon(int index, int overlayIndex) const;
    void Draw(QPainter& painter, int x, int y, int index, bool enabled = true) const;
    // Draws the overlay picture over the main one (state images).
    void DrawOverlay(QPainter& painter, int x, int y, int index, int overlayIndex) const;
    // The theme icon name behind a picture; empty for generated or added pictures.
    QString IconName(int index) const;
    bool IsGenerated(int index) const;

private:
    struct Item {
        TImageSource source;
        mutable QPixmap pixmap;
        mutable QIcon icon;
        mutable bool rendered = false;
        bool explicitPixmap = false;
    };
    QPixmap render(int index) const;

    QSize FSize;
    QVector<Item> FItems;
    // Overlay icons by the cache keys of their two pictures.
    mutable QHash<QPair<qint64, qint64>, QIcon> FOverlayIcons;
};

// The shared menu list (839 pictures) and node list (431 pictures) filled from the table.
TImageList* CreateMenuImages(QObject* parent);
TImageList* CreateNodeImages(QObject* parent);
// A generated glyph: the label in a tinted rounded square (also used where no icon fits).
QPixmap GeneratedGlyph(const QSize& size, const QString& label, int seed);

} // namespace harlock
