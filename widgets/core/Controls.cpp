/*
 * Translates between the program's own colours, fonts and tags and their Qt counterparts, and
 * prepares a Qt process to show its controls. InitControlLayer runs the font and icon set-up once;
 * the font substitutions must be in place before its default font is set. Two start functions move
 * slow first-use work to worker threads and hand the running thread to the caller, who has to wait
 * for it before destroying it. The rest are small helpers for captions, class names, the thread
 * check and layouts.
 */
#include "widgets/core/Controls.h"
#include "platform/Thread.h"

#include <QApplication>
#include <QBackingStore>
#include <QBuffer>
#include <QFileInfo>
#include <QFontDatabase>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QMetaClassInfo>
#include <QStandardPaths>
#include <QThread>
#include <QVariant>
#include <QVBoxLayout>
#include <QWidget>

#include <sys/mman.h>
#include <unistd.h>

namespace harlock {

namespace {

// The group belongs to the answer as much as the role does: gray text (17) and window text (8)
// share the Text role and differ only in Disabled against Active.
struct SystemColor {
    QPalette::ColorRole role;
    QPalette::ColorGroup group;
};

// Index order of the platform's system colours (COLOR_SCROLLBAR = 0 ...).
const SystemColor kSystemColors[] = {
    {QPalette::Window, QPalette::Active},          // 0 scroll bar
    {QPalette::Window, QPalette::Active},          // 1 background
    {QPalette::Highlight, QPalette::Active},       // 2 active caption
    {QPalette::Mid, QPalette::Inactive},           // 3 inactive caption
    {QPalette::Window, QPalette::Active},          // 4 menu
    {QPalette::Base, QPalette::Active},            // 5 window
    {QPalette::Shadow, QPalette::Active},          // 6 window frame
    {QPalette::WindowText, QPalette::Active},      // 7 menu text
    {QPalette::Text, QPalette::Active},            // 8 window text
    {QPalette::HighlightedText, QPalette::Active}, // 9 caption text
    {QPalette::Light, QPalette::Active},           // 10 active border
    {QPalette::Midlight, QPalette::Active},        // 11 inactive border
    {QPalette::Dark, QPalette::Active},            // 12 app workspace
    {QPalette::Highlight, QPalette::Active},       // 13 highlight
    {QPalette::HighlightedText, QPalette::Active}, // 14 highlight text
    {QPalette::Button, QPalette::Active},          // 15 button face
    {QPalette::Dark, QPalette::Active},            // 16 button shadow
    {QPalette::Text, QPalette::Disabled},          // 17 gray text
    {QPalette::ButtonText, QPalette::Active},      // 18 button text
    {QPalette::WindowText, QPalette::Inactive},    // 19 inactive caption text
    {QPalette::Light, QPalette::Active},           // 20 button highlight
    {QPalette::Shadow, QPalette::Active},          // 21 3-D dark shadow
    {QPalette::Midlight, QPalette::Active},        // 22 3-D light
    {QPalette::ToolTipText, QPalette::Active},     // 23 info text
    {QPalette::ToolTipBase, QPalette::Active},     // 24 info background
    {QPalette::Button, QPalette::Active},          // 25 (unused)
    {QPalette::Link, QPalette::Active},            // 26 hot light
    {QPalette::Highlight, QPalette::Active},       // 27 gradient active caption
    {QPalette::Mid, QPalette::Inactive},           // 28 gradient inactive caption
    {QPalette::Highlight, QPalette::Active},       // 29 menu highlight
    {QPalette::Window, QPalette::Active},          // 30 menu bar
};

// Compares names without regard to case and answers in the spelling of the given list, whose order
// is the order of preference.
QString firstInstalled(const QStringList& families)
{
    const QStringList installed = QFontDatabase::families();
    for (const QString& f : families)
        if (installed.contains(f, Qt::CaseInsensitive))
            return f;
    // With none installed the first choice is still named, so a substitution always has a target
    // and Qt's own font matching decides the rest.
    return families.isEmpty() ? QString() : families.first();
}

} // namespace

// Either output may be null, and both stay untouched when the answer is false. Example: 0x8000000F
// has index 15 and gives Button in the Active group.
bool SystemColorRole(TColor color, QPalette::ColorRole* role, QPalette::ColorGroup* group)
{
    const uint32_t value = uint32_t(color);
    // The whole top byte must be 0x80; testing the high bit alone would also accept values such as
    // 0x81000005.
    if ((value & 0xFF000000u) != 0x80000000u)
        return false;
    const uint32_t index = value & 0x00FFFFFFu;
    // The table has 31 rows, so index 30 is the last one accepted.
    if (index >= std::size(kSystemColors))
        return false;
    if (role)
        *role = kSystemColors[index].role;
    if (group)
        *group = kSystemColors[index].group;
    return true;
}

QColor ColorToQColor(TColor color, const QPalette* palette)
{
    QPalette::ColorRole role;
    QPalette::ColorGroup group;
    // role and group are set only when this succeeds, so they may be read only inside the branch.
    if (SystemColorRole(color, &role, &group)) {
        const QPalette p = palette ? *palette : QGuiApplication::palette();
        return p.color(group, role);
    }
    const uint32_t v = uint32_t(color);
    // Any other value with a top byte, including a system colour with an unknown index, becomes an
    // invalid QColor, which callers can test with isValid().
    if (v & 0xFF000000u)
        return QColor();
    // Red sits in the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// The reverse packing for plain RGB. Alpha is dropped, and a colour that came from a system index
// comes back as fixed RGB, no longer following the palette.
TColor QColorToColor(const QColor& color)
{
    return TColor(uint32_t(color.red()) | uint32_t(color.green()) << 8 | uint32_t(color.blue()) << 16);
}

void InstallFontSubstitutions()
{
    const QString sans = firstInstalled({"DejaVu Sans", "Liberation Sans", "Noto Sans"});
    const QString mono = firstInstalled({"DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono"});
    for (const char* name : {"MS Sans Serif", "Tahoma", "Segoe UI", "Arial", "MS Shell Dlg 2"})
        QFont::insertSubstitution(QString::fromLatin1(name), sans);
    for (const char* name : {"Courier New", "Lucida Console", "Courier"})
        QFont::insertSubstitution(QString::fromLatin1(name), mono);
    const QString serif = firstInstalled({"DejaVu Serif", "Liberation Serif", "Noto Serif"});
    for (const char* name : {"Times New Roman", "Times"})
        QFont::insertSubstitution(QString::fromLatin1(name), serif);
}

// Without a desktop session Qt knows no icon theme, and every themed picture
// of the program would fall back to its text; the installed breeze theme (then
// Adwaita) stands in.
static void InstallIconTheme()
{
    // hicolor is the bare fallback theme, so it counts as having none; a real theme already chosen
    // is left alone.
    const QString current = QIcon::themeName();
    if (!current.isEmpty() && current != QLatin1String("hicolor"))
        return;
    // Some platforms (offscreen) search only the resources: add the system's
    // icon folders.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& dir : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                        QStringLiteral("icons"),
                                                        QStandardPaths::LocateDirectory))
        if (!paths.contains(dir))
            paths << dir;
    QIcon::setThemeSearchPaths(paths);
    // A theme counts as installed when its folder holds an index.theme file, since a folder alone
    // may contain only stray icons.
    auto installed = [&paths](const QString& theme) {
        for (const QString& dir : paths)
            if (QFileInfo::exists(dir + QLatin1Char('/') + theme + QStringLiteral("/index.theme")))
                return true;
        return false;
    };
    // The first theme found wins. With neither installed the theme name stays as it was, though
    // the added search paths remain.
    for (const char* theme : {"breeze", "Adwaita"})
        if (installed(QString::fromLatin1(theme))) {
            QIcon::setThemeName(QString::fromLatin1(theme));
            QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
            return;
        }
}

// Size 8 gives 8 points and -11 gives 11 pixels; 0 leaves Qt's default size in place.
QFont FontToQFont(const TFont& font)
{
    QFont f(QString::fromUtf8(font.Name));
    if (font.Size > 0)
        f.setPointSize(font.Size);
    else if (font.Size < 0)
        f.setPixelSize(-font.Size);
    f.setBold(font.Style.testFlag(TFont::fsBold));
    f.setItalic(font.Style.testFlag(TFont::fsItalic));
    f.setUnderline(font.Style.testFlag(TFont::fsUnderline));
    f.setStrikeOut(font.Style.testFlag(TFont::fsStrikeOut));
    return f;
}

void QFontToFont(const QFont& qfont, TFont& font)
{
    font.Name = qfont.family().toUtf8();
    // pointSize() is -1 for a font sized in pixels, so such a font is stored as a negative size,
    // the form FontToQFont reads back.
    font.Size = qfont.pointSize() > 0 ? qfont.pointSize() : -qfont.pixelSize();
    // Starts from an empty set, so styles the target had before do not linger.
    TFont::TFontStyles style;
    style.setFlag(TFont::fsBold, qfont.bold());
    style.setFlag(TFont::fsItalic, qfont.italic());
    style.setFlag(TFont::fsUnderline, qfont.underline());
    style.setFlag(TFont::fsStrikeOut, qfont.strikeOut());
    font.Style = style;
}

void InitControlLayer()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    InstallFontSubstitutions();
    InstallIconTheme();
    // Only a QApplication has a default widget font to set; under another application type this
    // step is skipped.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QFont f(QStringLiteral("MS Sans Serif"));
        f.setPointSize(8);
        QApplication::setFont(f);
    }
}

namespace {

class TImageFormatLoad : public QThread {
protected:
    void run() override
    {
        // Bytes no built-in reader knows make the reader ask every plug-in; Qt hands the
        // plug-ins' objects to the main thread.
        QByteArray bytes(16, '\0');
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        (void)reader.format();
    }
};

// QWidget::create, which show() calls first, reached through a class of the widget's own.
struct TNativeWindowMaker : QWidget {
    // Naming the protected member through the derived class satisfies the access rule, yet the
    // pointer's type belongs to QWidget, so it can be called on any widget without a cast.
    static auto Create() { return &TNativeWindowMaker::create; }
};

class TPagePrefault : public QThread {
public:
    // Holds a bare address range and owns nothing. The result of the advice is ignored: if the
    // kernel refuses it, the pages are simply faulted in when first painted.
    TPagePrefault(void* start, size_t length) : FStart(start), FLength(length) {}

protected:
    void run() override
    {
        // Faults the pages in as writes would, leaving their content alone (a buffer the
        // window dropped meanwhile is left unharmed as well).
        (void)::madvise(FStart, FLength, MADV_POPULATE_WRITE);
    }

private:
    void* FStart;
    size_t FLength;
};

} // namespace

std::unique_ptr<QThread> StartDrawingBufferPrefault(QWidget* window)
{
    if (!window || !window->isWindow())
        return nullptr;
    (window->*TNativeWindowMaker::Create())(0, true, true);
    QBackingStore* store = window->backingStore();
    if (!store)
        return nullptr;
    // Sizes the buffer before the first show, so that there is memory to fault in.
    store->resize(window->size());
    QPaintDevice* device = store->paintDevice();
    // The cast to QImage below relies on this check.
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    // constBits() reads the address without detaching; bits() could copy a shared image and give
    // the address of the copy.
    const auto* image = static_cast<const QImage*>(device);
    const auto first = reinterpret_cast<uintptr_t>(image->constBits());
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    if (!first || image->sizeInBytes() <= 0 || page == 0)
        return nullptr;
    // madvise needs a page-aligned start, so it is rounded down: with 4096-byte pages 0x7010
    // becomes 0x7000. The length is counted from there, so the end of the image is still covered.
    const uintptr_t start = first / page * page;
    const uintptr_t end = first + static_cast<uintptr_t>(image->sizeInBytes());
    auto thread = std::make_unique<TPagePrefault>(reinterpret_cast<void*>(start), size_t(end - start));
    thread->start();
    return thread;
}

// The caller owns the thread and must wait for it before the pointer goes, as Qt aborts when a
// running QThread is destroyed.
std::unique_ptr<QThread> StartImageFormatLoad()
{
    auto thread = std::make_unique<TImageFormatLoad>();
    thread->start();
    return thread;
}

int32_t GetTag(const QObject* object)
{
    // A missing property converts to 0, so an object never tagged reads the same as one tagged 0.
    return object ? object->property("Tag").toInt() : 0;
}

void SetTag(QObject* object, int32_t tag)
{
    if (object)
        object->setProperty("Tag", tag);
}

// The walk does not stop at a window's edge: an untitled dialog goes on to the window that is its
// parent.
QString WindowCaptionOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (!w->windowTitle().isEmpty())
            return w->windowTitle();
    return {};
}

// With the caption "Orders", "Delete?" becomes "Orders: Delete?".
QString QuestionOfWindow(const QWidget* widget, const QString& question)
{
    const QString caption = WindowCaptionOf(widget);
    return caption.isEmpty() ? question : caption + QStringLiteral(": ") + question;
}

QString ControlClassName(const QObject* object)
{
    if (!object)
        return {};
    const QMetaObject* mo = object->metaObject();
    // The search includes base classes, so a subclass keeps the inherited name unless it declares
    // its own.
    const int index = mo->indexOfClassInfo("ControlClassName");
    if (index >= 0)
        return QString::fromLatin1(mo->classInfo(index).value());
    QString name = QString::fromLatin1(mo->className());
    // Drops the namespace: in "harlock::TClipboardCache" the last colon is at 8, and the text from
    // 9 on is the name.
    const int colon = name.lastIndexOf(QLatin1Char(':'));
    return colon >= 0 ? name.mid(colon + 1) : name;
}

void CheckMainThread(const char* where)
{
    if (!IsMainThread())
        throw EControlThread(QStringLiteral("%1 called outside the main thread").arg(QLatin1String(where)));
}

QVBoxLayout* PageColumn(QWidget* page)
{
    // The constructor installs the box on the page, which must not have a layout yet.
    auto* box = new QVBoxLayout(page);
    box->setContentsMargins(4, 4, 4, 4);
    return box;
}

void PutIntoPanel(QWidget* panel, QWidget* widget)
{
    widget->setParent(panel);
    if (!panel->layout())
        Unpadded(new QVBoxLayout(panel));
    panel->layout()->addWidget(widget);
    // setParent hides a widget, so it has to be shown again, here once the layout holds it.
    widget->show();
}

} // namespace harlock
