// Writes a picture of every registered page into the folder given as the argument
// (default: ./gallery) and an index.html listing them by family and state. Fails when a
// page's window cannot be created or shown.
//
//   harlock_gallery [--temp FOLDER] [--only FAMILY] [--compare-with FOLDER] [OUTPUT FOLDER]
//
// --temp: the temporary folder of the run (emptied first, removed at the end; a private one
// otherwise). Windows that show paths below it then draw the same on every run.
// --only FAMILY: only that family's pages.
// --compare-with: each picture of the run must equal the one of that name in the folder given
// (an earlier run's), pixel for pixel; the differing ones are listed with where they differ
// and fail the run.
#include "tests/gallery/Gallery.h"
#include "explorer/DBExplorerF.h"
#include "platform/Clock.h"
#include "shell/dialogs/BgAnimate.h"
#include "shell/wizards/ProgressFm.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "tests/support/Eventually.h"
#include "tests/support/PrivateTemp.h"


#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QStyleHints>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QMenu>
#include <QLineEdit>
#include <QPainter>
#include <QPropertyAnimation>
#include <QRegularExpression>
#include <QTextStream>
#include <QThread>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace harlock::gallery {

namespace {

struct Page {
    QString family;
    QString state;
    PageFactory factory;
    PageAfterShow afterShow;
};

std::vector<Page>& pages()
{
    static std::vector<Page> list;
    return list;
}

QString fileNameOf(const Page& page)
{
    QString name = page.family + QLatin1Char('-') + page.state;
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]+")), QStringLiteral("_"));
    return name.toLower() + QStringLiteral(".png");
}

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

bool AddPage(const QString& family, const QString& state, PageFactory factory, PageAfterShow afterShow)
{
    pages().push_back({family, state, std::move(factory), std::move(afterShow)});
    return true;
}

void WaitFor(const std::function<bool()>& done, const char* what)
{
    if (!test::Eventually(done, 60000))
        throw std::runtime_error(std::string("waited in vain for ") + what);
}

TGalleryFolder::TGalleryFolder()
{
    static int made = 0;
    FPath = QDir::tempPath() + QStringLiteral("/page-%1").arg(++made);
    QDir(FPath).removeRecursively();
    FValid = QDir().mkpath(FPath);
}

TGalleryFolder::~TGalleryFolder()
{
    QDir(FPath).removeRecursively();
}

} // namespace harlock::gallery

namespace {

// The run's temporary folder: the one given (emptied first, removed at the end), else a
// private one.
class TGalleryTemp {
public:
    explicit TGalleryTemp(const QString& given) : FGiven(given)
    {
        if (FGiven.isEmpty()) {
            FPrivate = std::make_unique<harlock::test::TPrivateTempFolder>("harlock-gallery-tmp");
            return;
        }
        QDir(FGiven).removeRecursively();
        harlock::test::PointTempInto(FGiven);
    }
    ~TGalleryTemp()
    {
        if (!FGiven.isEmpty())
            QDir(FGiven).removeRecursively();
    }

private:
    QString FGiven;
    std::unique_ptr<harlock::test::TPrivateTempFolder> FPrivate;
};

// Where a picture differs from the one of that name in earlier: an empty text when they are
// the same picture, else what differs (the bounding box of the differing pixels).
QString PictureDifference(const QString& folder, const QString& earlier, const QString& name)
{
    QFile a(QDir(folder).filePath(name)), b(QDir(earlier).filePath(name));
    if (!b.open(QIODevice::ReadOnly))
        return QStringLiteral("not in the earlier run");
    if (!a.open(QIODevice::ReadOnly))
        return QStringLiteral("not written");
    const QByteArray bytesA = a.readAll(), bytesB = b.readAll();
    if (bytesA == bytesB)
        return {};
    const QImage imageA = QImage::fromData(bytesA).convertToFormat(QImage::Format_ARGB32);
    const QImage imageB = QImage::fromData(bytesB).convertToFormat(QImage::Format_ARGB32);
    if (imageA.size() != imageB.size())
        return QStringLiteral("%1x%2, was %3x%4")
            .arg(imageA.width())
            .arg(imageA.height())
            .arg(imageB.width())
            .arg(imageB.height());
    QRect box;
    for (int y = 0; y < imageA.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(imageA.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(imageB.constScanLine(y));
        for (int x = 0; x < imageA.width(); ++x)
            if (rowA[x] != rowB[x])
                box |= QRect(x, y, 1, 1);
    }
    if (box.isNull())
        return {};
    return QStringLiteral("pixels differ in %1x%2+%3+%4").arg(box.width()).arg(box.height()).arg(box.x()).arg(box.y());
}

} // namespace

int main(int argc, char** argv)
{
    using namespace harlock::gallery;
    QString tempDir, compareWith, only, outDir = QStringLiteral("gallery");
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--temp") && i + 1 < argc)
            tempDir = QDir(QString::fromLocal8Bit(argv[++i])).absolutePath();
        else if (arg == QLatin1String("--compare-with") && i + 1 < argc)
            compareWith = QString::fromLocal8Bit(argv[++i]);
        else if (arg == QLatin1String("--only") && i + 1 < argc)
            only = QString::fromLocal8Bit(argv[++i]);
        else if (arg.startsWith(QLatin1Char('-'))) {
            const bool help = arg == QLatin1String("--help") || arg == QLatin1String("-h");
            std::fprintf(
                help ? stdout : stderr,
                "usage: harlock_gallery [--temp FOLDER] [--only FAMILY] [--compare-with FOLDER] "
                "[OUTPUT FOLDER]\n");
            return help ? 0 : 2;
        } else
            outDir = arg;
    }
    // What the pages put in the temporary folder goes with the gallery.
    const TGalleryTemp temp(tempDir);
    // Each run starts from an empty settings store: what a page saves (bar layouts, sizes,
    // recent items) is not read back by the next run.
    const QString home = QDir::tempPath() + QStringLiteral("/gallery-home");
    QDir().mkpath(home + QStringLiteral("/config"));
    QDir().mkpath(home + QStringLiteral("/data"));
    qputenv("HARLOCK_REGISTRY_FILE", (home + QStringLiteral("/registry.sqlite")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/data")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    // Times and the process id the windows show are the same on every run.
    harlock::SetFixedClock(QDateTime(QDate(2026, 6, 15), QTime(10, 30)));
    harlock::SetShownProcessId(4242);
    QApplication app(argc, argv);
    // Carets do not blink: a picture shows one whenever it is taken.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    harlock::InitControlLayer();
    QDir().mkpath(outDir);

    struct Shot {
        QString family, state, file, error;
    };
    std::vector<Shot> shots;
    int failures = 0;
    for (const Page& page : pages()) {
        if (!only.isEmpty() && page.family.compare(only, Qt::CaseInsensitive) != 0)
            continue;
        Shot shot{page.family, page.state, fileNameOf(page), {}};
        QWidget* window = nullptr;
        // The pointer rests outside every window: hover and menu timers it would start do
        // not depend on how fast a page comes up.
        if (QScreen* screen = QGuiApplication::primaryScreen())
            QCursor::setPos(screen->geometry().bottomRight());
        try {
            window = page.factory();
            if (!window)
                throw std::runtime_error("the page made no window");
            window->show();
            settle();
            if (!window->isVisible())
                throw std::runtime_error("the window did not show");
            // The explorer's assistant follows the focused node on a timer: it has followed
            // what the page made before the page's last steps, and these stand as the page
            // left them (a node they select does not change the assistant they set).
            const QList<harlock::TfmDBExplorer*> explorers = window->findChildren<harlock::TfmDBExplorer*>();
            for (harlock::TfmDBExplorer* explorer : explorers)
                WaitFor([explorer] { return !explorer->ChangeTimer().isActive(); }, "the explorer's assistant");
            if (page.afterShow) {
                page.afterShow(window);
                for (harlock::TfmDBExplorer* explorer : explorers)
                    explorer->ChangeTimer().stop();
                settle();
            }
            // The actions as moments of idle leave them: the idle update is otherwise armed by
            // whichever timer fires next, early or late. Twice: a list may read actions of a list
            // updated after it.
            for (int pass = 0; pass < 2; ++pass) {
                harlock::TIdleUpdater::Instance()->UpdateAll();
                settle();
            }
            // An SQL memo styles its text on a worker after an edit: it stands as the worker's
            // last pass has styled it, however late that comes.
            for (harlock::TSQLUniMemo* memo : window->findChildren<harlock::TSQLUniMemo*>())
                if (harlock::TSQLHighlighterThread* highlighter = memo->Highlighter())
                    harlock::gallery::WaitFor(
                        [memo, highlighter] {
                            QCoreApplication::sendPostedEvents();
                            QCoreApplication::processEvents();
                            if (memo->ReanalysePending() || !highlighter->Idle())
                                return false;
                            // The last pass posted its result before it ended.
                            QCoreApplication::sendPostedEvents();
                            return !memo->ReanalysePending() && highlighter->Idle();
                        },
                        "the SQL memo's styling");
            // A progress frame writes its status and log lines on timers: it stands as they
            // have written what the page gave it, however late they fire.
            for (harlock::TProgressFrame* frame : window->findChildren<harlock::TProgressFrame*>())
                harlock::gallery::WaitFor([frame] { return !frame->tiWriteProgMsgStatus->isActive() && frame->PendingLineCount() == 0; },
                        "the progress frame's pending status and lines");
            // A line edit's clear button fades in and out with the text, from whenever the
            // text came, or does not when it came while hidden: it stands as the fade ends.
            for (QLineEdit* edit : window->findChildren<QLineEdit*>()) {
                if (!edit->isClearButtonEnabled())
                    continue;
                for (QToolButton* button : edit->findChildren<QToolButton*>()) {
                    const QAction* action = button->defaultAction();
                    if (!action || action->objectName() != QLatin1String("_q_qlineeditclearaction"))
                        continue;
                    for (QPropertyAnimation* fade : button->findChildren<QPropertyAnimation*>())
                        fade->stop();
                    button->setProperty("opacity", edit->text().isEmpty() ? 0.0 : 1.0);
                }
            }
            settle();
            // Waiting animations show the frame their page chose ("galleryFrame"), else their
            // first: their timers step them as they fire.
            for (harlock::TBgAnimate* animation : window->findChildren<harlock::TBgAnimate*>())
                animation->SelectFrame(animation->property("galleryFrame").toInt());
            // Popups and tool windows the page opened are shown beside the window, left to
            // right as they stand on the screen (the application lists them in no set order),
            // all grabbed before any is hidden: hiding a menu hides its open sub-menu.
            QPixmap picture = window->grab();
            std::vector<QWidget*> extras;
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top == window || !top->isVisible())
                    continue;
                bool owned = qobject_cast<QMenu*>(top) != nullptr;
                for (QWidget* p = top->parentWidget(); p && !owned; p = p->parentWidget())
                    owned = p == window;
                if (owned)
                    extras.push_back(top);
            }
            std::sort(extras.begin(), extras.end(), [](const QWidget* a, const QWidget* b) {
                const QRect ra = a->frameGeometry(), rb = b->frameGeometry();
                return std::tuple(ra.x(), ra.y(), ra.width(), ra.height(), a->objectName()) <
                       std::tuple(rb.x(), rb.y(), rb.width(), rb.height(), b->objectName());
            });
            for (QWidget* top : extras) {
                const QPixmap extra = top->grab();
                QPixmap both(picture.width() + extra.width() + 8, qMax(picture.height(), extra.height()));
                both.fill(Qt::white);
                QPainter p(&both);
                p.drawPixmap(0, 0, picture);
                p.drawPixmap(picture.width() + 8, 0, extra);
                p.end();
                picture = both;
            }
            for (QWidget* top : extras)
                top->hide();
            if (!picture.save(QDir(outDir).filePath(shot.file)))
                throw std::runtime_error("the picture could not be written");
        } catch (const std::exception& e) {
            shot.error = QString::fromUtf8(e.what());
            ++failures;
            std::fprintf(stderr, "gallery: %s / %s: %s\n", qPrintable(page.family), qPrintable(page.state), e.what());
        }
        delete window;
        settle();
        shots.push_back(shot);
    }

    QFile index(QDir(outDir).filePath(QStringLiteral("index.html")));
    if (!index.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    QTextStream out(&index);
    out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Window gallery</title>"
           "<style>body{font-family:sans-serif} figure{display:inline-block;margin:8px;vertical-align:top}"
           "figcaption{font-size:small} .err{color:#b00}</style></head><body>\n<h1>Window gallery</h1>\n";
    QMap<QString, std::vector<const Shot*>> byFamily;
    for (const Shot& s : shots)
        byFamily[s.family].push_back(&s);
    for (auto it = byFamily.begin(); it != byFamily.end(); ++it) {
        out << "<h2>" << it.key().toHtmlEscaped() << "</h2>\n";
        for (const Shot* s : it.value()) {
            if (s->error.isEmpty())
                out << "<figure><img src=\"" << s->file << "\" alt=\"" << s->state.toHtmlEscaped()
                    << "\"><figcaption>" << s->state.toHtmlEscaped() << "</figcaption></figure>\n";
            else
                out << "<p class=\"err\">" << s->state.toHtmlEscaped() << ": " << s->error.toHtmlEscaped() << "</p>\n";
        }
    }
    out << "</body></html>\n";
    std::printf("gallery: %zu pages, %d failed, written to %s\n", shots.size(), failures, qPrintable(outDir));
    if (!compareWith.isEmpty()) {
        // The pictures of this run against those of the same names in the earlier one.
        int differing = 0;
        for (const Shot& s : shots) {
            if (!s.error.isEmpty())
                continue;
            const QString difference = PictureDifference(outDir, compareWith, s.file);
            if (difference.isEmpty())
                continue;
            ++differing;
            std::fprintf(stderr, "gallery: %s differs from %s: %s\n", qPrintable(s.file), qPrintable(compareWith),
                         qPrintable(difference));
        }
        std::printf("gallery: %d pictures differ from %s\n", differing, qPrintable(compareWith));
        if (differing > 0)
            return 1;
    }
    return failures ? 1 : 0;
}
