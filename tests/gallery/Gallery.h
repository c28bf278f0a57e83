#pragma once
// Pages of the window gallery. A page makes a top-level widget in the state to show;
// the gallery shows it, lets it settle, and writes <family>-<state>.png.
//
//   HARLOCK_GALLERY_PAGE("Bars", "docked", [] { return new MyWindow; });
//
// The optional second function runs after the window is shown (open a menu, scroll, select).

#include <QString>
#include <QWidget>

#include <functional>

namespace harlock::gallery {

using PageFactory = std::function<QWidget*()>;
using PageAfterShow = std::function<void(QWidget*)>;

bool AddPage(const QString& family, const QString& state, PageFactory factory, PageAfterShow afterShow = {});

// Runs the event loop until done holds. The bound (60 s) guards against a hang only: then the
// page fails, naming what it waited for.
void WaitFor(const std::function<bool()>& done, const char* what);

// A page's own folder below the temporary folder, named by its place in the run's order of
// making ("page-<n>"), so that a path a window shows is the same on every run; removed with
// what it holds.
class TGalleryFolder {
public:
    TGalleryFolder();
    ~TGalleryFolder();
    TGalleryFolder(const TGalleryFolder&) = delete;
    TGalleryFolder& operator=(const TGalleryFolder&) = delete;

    bool isValid() const { return FValid; }
    QString path() const { return FPath; }
    QString filePath(const QString& name) const { return FPath + QLatin1Char('/') + name; }

private:
    QString FPath;
    bool FValid = false;
};

} // namespace harlock::gallery

#define HARLOCK_GALLERY_CONCAT2(a, b) a##b
#define HARLOCK_GALLERY_CONCAT(a, b) HARLOCK_GALLERY_CONCAT2(a, b)
#define HARLOCK_GALLERY_PAGE(family, state, ...)                                                                    \
    static const bool HARLOCK_GALLERY_CONCAT(galleryPage, __LINE__) =                                                \
        ::harlock::gallery::AddPage(QStringLiteral(family), QStringLiteral(state), __VA_ARGS__)
