// Saving the dependency diagram as a picture in every offered format.
#include "subeditors/DepTreePicture.h"
#include "subeditors/ImgObjDepTreeView.h"

#include <QFile>
#include <QImage>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace harlock;

// Saves one small diagram through each filter number and reads the files back to check name, size
// and colour. The view's content size is the reference for every format: pixel size for the raster
// files, view box for the SVG. The root node's fill is then sampled to show that the drawing
// itself arrived. An empty view at the end must fail with a message and leave no file.
TEST(DepTreePicture, EveryFormatIsWrittenAtTheDiagramSize)
{
    TImgObjDepTreeView view;
    view.AddLink("T_ORDERS", 2, 28, "V_ORDERS");
    view.AddLink("D_MONEY", 64, 2, "T_ORDERS");
    ASSERT_TRUE(view.SetRootByName("T_ORDERS", 2));
    int width = 0, height = 0;
    view.GetContentSize(width, height);
    QTemporaryDir dir;
    // Filter number, requested name and the file expected on disk. A name without extension gets
    // one from the filter, and f.jpeg keeps its own although filter 2 would add jpg.
    struct Case {
        int filter;
        const char* name;
        const char* written;
    };
    for (const Case& c : {Case{1, "a", "a.bmp"}, Case{2, "b", "b.jpg"}, Case{3, "c.gif", "c.gif"},
                          Case{4, "d", "d.svg"}, Case{5, "e", "e.bmp"}, Case{2, "f.jpeg", "f.jpeg"}}) {
        SCOPED_TRACE(c.written);
        QString error;
        ASSERT_TRUE(SaveDepTreePicture(view, dir.filePath(c.name), c.filter, &error)) << error.toStdString();
        const QString path = dir.filePath(c.written);
        ASSERT_TRUE(QFile::exists(path));
        // The SVG has no pixels to sample, so it is checked by its view box and leaves the loop
        // early.
        if (c.filter == 4) {
            QSvgRenderer svg(path);
            ASSERT_TRUE(svg.isValid());
            EXPECT_EQ(svg.viewBox(), QRect(0, 0, width, height));
            continue;
        }
        const QImage image(path);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(width, height));
        // The root's sky blue survives every format (the gif's palette, the jpeg's loss).
        const QRect root = view.Layout().Nodes()[size_t(view.Layout().RootNode())].Rect;
        // Three pixels in from the lower right corner avoids both the border and the caption. The
        // tolerance of 12 per channel allows for palette and compression changes.
        const QColor inside = image.pixelColor(root.right() - 3, root.bottom() - 3);
        EXPECT_NEAR(inside.blue(), 0xF0, 12);
        EXPECT_NEAR(inside.red(), 0xA6, 12);
    }
    // A name with its extension keeps it; an empty diagram writes nothing.
    EXPECT_EQ(DepTreePictureFileName("x.png", 1), QString("x.png"));
    EXPECT_EQ(DepTreePictureFileName("x", 3), QString("x.gif"));
    // No root was ever set here, so there is nothing to draw.
    TImgObjDepTreeView empty;
    QString error;
    EXPECT_FALSE(SaveDepTreePicture(empty, dir.filePath("none"), 1, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("none.bmp")));
}
