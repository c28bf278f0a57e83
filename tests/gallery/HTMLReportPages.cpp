// Gallery pages of the HTML report: checked-in report pages shown in a text browser, with the
// default style sheet and drawn navigation images beside them.
#include "tests/gallery/Gallery.h"

#include "shell/HTMLReportCSS.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QUrl>

using namespace harlock;

namespace {

// A report folder in the temporary folder holding the named checked-in pages.
QString reportFolder()
{
    // The initializer of a static local runs once, so the first page asked for builds the folder
    // and the pages after it get the same path back without writing anything again.
    static const QString folder = [] {
        // The process id in the name keeps two galleries running at the same time out of each
        // other's folder.
        const QString root = QDir::tempPath() + QStringLiteral("/harlock-gallery-report-%1")
                                                    .arg(QCoreApplication::applicationPid());
        // mkpath creates the missing parents too, so this one call also makes the root that the
        // style sheet is written to.
        QDir().mkpath(root + "/Images");
        QStringList sheet;
        FillDefaultReportStyleSheet(sheet);
        QFile css(root + "/HTMLReport.css");
        if (css.open(QIODevice::WriteOnly))
            css.write(sheet.join("\r\n").toUtf8());
        const std::pair<const char*, QColor> images[] = {{"GoPrev.bmp", Qt::darkBlue},
                                                         {"GoIndex.bmp", Qt::darkGreen},
                                                         {"GoNext.bmp", Qt::darkBlue},
                                                         {"Yes.bmp", Qt::darkGreen}};
        for (const auto& [name, color] : images) {
            QImage image(16, 16, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setBrush(color);
            painter.drawEllipse(3, 3, 10, 10);
            // Painting is ended before the image is saved and goes out of scope, because a painter
            // must not stay active on an image that is destroyed.
            painter.end();
            image.save(root + "/Images/" + name, "BMP");
        }
        const QString data = QStringLiteral(HARLOCK_GALLERY_DATA_DIR "/reports/live/");
        for (const QString& file : QDir(data).entryList({"*.html"})) {
            // The data folder is flat, and the first underscore stands for the subfolder:
            // Tables_ORDERS.html goes to Tables/ORDERS.html. Later underscores stay in the name,
            // so Views_V_ORDERS.html goes to Views/V_ORDERS.html. A name with no underscore stays
            // in the root.
            const qsizetype cut = file.indexOf('_');
            const QString target = cut < 0 || file == "Index.html"
                                       ? root + "/" + file
                                       : root + "/" + file.left(cut) + "/" + file.mid(cut + 1);
            QDir().mkpath(QFileInfo(target).absolutePath());
            QFile::copy(data + file, target);
        }
        return root;
    }();
    return folder;
}

QWidget* reportPage(const char* page)
{
    auto* browser = new QTextBrowser;
    browser->resize(900, 640);
    // Setting a file URL as the source, rather than the text itself, gives the browser a base to
    // resolve the page's relative links and images against.
    browser->setSource(QUrl::fromLocalFile(reportFolder() + "/" + page));
    return browser;
}

} // namespace

HARLOCK_GALLERY_PAGE("HTML report", "main index", [] { return reportPage("Index.html"); });
HARLOCK_GALLERY_PAGE("HTML report", "table page", [] { return reportPage("Tables/ORDERS.html"); });
HARLOCK_GALLERY_PAGE("HTML report", "section index of indices",
                     [] { return reportPage("Indices/Index.html"); });
HARLOCK_GALLERY_PAGE("HTML report", "view page with definition",
                     [] { return reportPage("Views/V_ORDERS.html"); });
