/*
 * Builds the about box at fixed positions in the constructor and fills in its texts when it is
 * first shown. The delay lets ShowAbout set AppConsts after construction and lets the virtual
 * translator name be asked of the finished object. The home page and licence labels become links
 * through an event filter that runs a stored action on mouse release.
 */
#include "shell/AboutFm.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/locale/ProductConsts.h"
#include "foundation/locale/VersionInfo.h"
#include "shell/BaseF.h"
#include "shell/CommonFunx.h"
#include "shell/SplashFm.h"
#include "widgets/core/Controls.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QUrl>

namespace harlock {

QString MakerHomePage() { return HarlockWebSettings().MakerHomePage; }

// The size has to match the geometry of imAbout. The three ellipses start at y 30, 52 and 74, and
// their alpha falls from 210 to 160 to 110, so the lower ones look fainter.
QPixmap DrawAboutPicture()
{
    QPixmap pixmap(77, 276);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, 0, 276);
    band.setColorAt(0, QColor(0x1c, 0x2a, 0x48));
    band.setColorAt(1, QColor(0x6b, 0x1d, 0x1d));
    p.fillRect(pixmap.rect(), band);
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(QColor(255, 255, 255, 170), 1.2));
        p.setBrush(QColor(0xd9, 0xa4, 0x41, 210 - i * 50));
        p.drawEllipse(QRectF(14, 30 + i * 22, 49, 16));
    }
    return pixmap;
}

namespace {

QLabel* MakeLink(QWidget* parent, const char* name)
{
    auto* label = Named(name, new QLabel(parent));
    label->setCursor(Qt::PointingHandCursor);
    label->setStyleSheet(QStringLiteral("color: #1a55b0; text-decoration: underline;"));
    return label;
}

// Caption and value are handed back through the reference parameters. Both are children of the
// panel, so FormShow can hide or move the pair by the panel alone. A panel 387 wide leaves 387 -
// 132 = 255 for the value.
QWidget* MakeHomePanel(QWidget* parent, const char* name, QLabel*& caption, const char* captionName,
                       QLabel*& value, const char* valueName, const QRect& rect)
{
    auto* panel = Named(name, new QWidget(parent));
    panel->setGeometry(rect);
    caption = Named(captionName, new QLabel(panel));
    caption->setGeometry(0, 0, 130, rect.height());
    value = MakeLink(panel, valueName);
    value->setGeometry(132, 0, rect.width() - 132, rect.height());
    return panel;
}

// Opens a label's text on click.
class TOpenOnClick : public QObject {
public:
    using QObject::QObject;
    // While this is empty the filter lets mouse releases through to the label.
    std::function<void()> OnClick;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && OnClick) {
            OnClick();
            // True ends the handling here, so the label itself does not get the release.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

void OpenOnClick(QLabel* label, std::function<void()> action)
{
    // The filter is a child of the label and is deleted with it, so nobody else has to keep the
    // pointer.
    auto* filter = new TOpenOnClick(label);
    filter->OnClick = std::move(action);
    label->installEventFilter(filter);
}

} // namespace

TfmAbout::TfmAbout(QWidget* parent) : TTolvBaseForm(parent)
{
    setObjectName(QStringLiteral("fmAbout"));
    setFixedSize(503, 369);
    imAbout = Named("imAbout", new QLabel(this));
    imAbout->setGeometry(12, 12, 77, 276);
    pcVersion = Named("pcVersion", new QStackedWidget(this));
    pcVersion->setGeometry(104, 12, 387, 48);
    laVersion = Named("laVersion", new QLabel(pcVersion));
    laVersion->setWordWrap(true);
    QFont bold = laVersion->font();
    bold.setBold(true);
    laVersion->setFont(bold);
    pcVersion->addWidget(laVersion);
    laTolv = Named("laTolv", new QLabel(this));
    laTolv->setGeometry(104, 64, 387, 18);
    laDevelopers = Named("laDevelopers", new QLabel(this));
    laDevelopers->setGeometry(104, 86, 387, 18);
    laDevelopers->setWordWrap(true);
    laTranslator = Named("laTranslator", new QLabel(this));
    laTranslator->setGeometry(104, 108, 387, 18);
    paHome = MakeHomePanel(this, "paHome", laHome, "laHome", laHomeVal, "laHomeVal",
                           QRect(104, 134, 387, 18));
    paProHome = MakeHomePanel(this, "paProHome", laProHome, "laProHome", laProHomeVal,
                              "laProHomeVal", QRect(104, 156, 387, 18));
    laHome->setText(QStringLiteral("Maker's home page:"));
    laProHome->setText(QStringLiteral("Product home page:"));
    // The address is read at the click, not now: both value labels are still empty until FormShow
    // fills them.
    OpenOnClick(laHomeVal, [this] { QDesktopServices::openUrl(QUrl(laHomeVal->text())); });
    OpenOnClick(laProHomeVal, [this] { QDesktopServices::openUrl(QUrl(laProHomeVal->text())); });
    laLicense = MakeLink(this, "laLicense");
    laLicense->setGeometry(104, 184, 387, 18);
    laLicense->setText(QStringLiteral("License agreement"));
    OpenOnClick(laLicense, [this] { laLicenseClick(); });
    laWarn = Named("laWarn", new QLabel(this));
    laWarn->setGeometry(104, 212, 374, 96);
    laWarn->setWordWrap(true);
    laWarn->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    laWarn->setText(QStringLiteral(
        "Warning: this computer program is protected by copyright law and international "
        "treaties. Unauthorized reproduction or distribution of this program, or any portion "
        "of it, may result in severe civil and criminal penalties, and will be prosecuted to "
        "the maximum extent possible under the law."));
    buOK = Named("buOK", new QPushButton(QStringLiteral("OK"), this));
    buOK->setGeometry(416, 330, 75, 25);
    buOK->setDefault(true);
    connect(buOK, &QPushButton::clicked, this, &QDialog::accept);
}

TfmAbout::~TfmAbout() = default;

// The suffix goes between name and extension: an empty one gives license.txt, and an override
// returning "_de" would give license_de.txt, both looked for beside the executable.
QString TfmAbout::LicenseFileName() const
{
    QString suffix;
    GetLicenseSuffix(suffix);
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("license") + suffix + QStringLiteral(".txt"));
}

void TfmAbout::laLicenseClick()
{
    const QString file = LicenseFileName();
    // A missing file is reported with its full path instead of being handed to the desktop.
    if (!QFile::exists(file)) {
        ShowErrorText(LocalizeFormat(QStringLiteral("sFileNotFound"),
                                     QStringLiteral("File \"%s\" not found."), {file}));
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

void TfmAbout::showEvent(QShowEvent* event)
{
    // FormShow may run only once, because it moves the home page panels relative to where they
    // stand; a second run would shift them up again. It comes before the base handler so the texts
    // are in place by then.
    if (!FShownOnce) {
        FShownOnce = true;
        FormShow();
    }
    TTolvBaseForm::showEvent(event);
}

void TfmAbout::FormShow()
{
    // With no AppConsts, or none of its products, a built-in name is used and the product page
    // stays empty, which hides its panel below.
    TBaseManagerConsts* product = AppConsts ? AppConsts->Product() : nullptr;
    const QString fullName = product ? product->GetFullName()
                                     : QStringLiteral("Dunmere for InterBase and Firebird");
    setWindowTitle(LocalizeFormat(QStringLiteral("sAboutCapt"), QStringLiteral("About %s"),
                                  {fullName}));
    imAbout->setPixmap(DrawAboutPicture());
    uint16_t major = 0, minor = 0, release = 0, build = 0;
    GetAppVersionNumbers(major, minor, release, build);
    laVersion->setText(
        AboutVersionText(fullName, major, minor, release, build, GetAppFileVersion()));
    laTolv->setText(LegalNoticeText());
    laProHomeVal->setText(product ? product->GetHomePage() : QString());
    laHomeVal->setText(MakerHomePage());
    // No link while its address is empty.
    paProHome->setVisible(!laProHomeVal->text().isEmpty());
    paHome->setVisible(!laHomeVal->text().isEmpty());
    // No product here has a credits text.
    laDevelopers->setVisible(false);
    QString translator;
    GetTranslatorName(translator);
    if (!translator.isEmpty()) {
        laTranslator->setText(LocalizeFormat(QStringLiteral("sTranslatedByFmt"),
                                             QStringLiteral("Translated by: %s"), {translator}));
        laTranslator->setVisible(true);
    } else {
        laTranslator->setVisible(false);
        // Closes part of the gap the hidden translator line leaves: 18 - 9 = 9 pixels, so the
        // panels go from y 134 and 156 to 125 and 147.
        const int shift = laTranslator->height() - 9;
        paHome->move(paHome->x(), paHome->y() - shift);
        paProHome->move(paProHome->x(), paProHome->y() - shift);
    }
}

// Runs after the base constructor has made the controls, so the appearance and the server
// adjustment have something to act on. No database is passed.
TfmManagerAbout::TfmManagerAbout(QWidget* parent) : TfmAbout(parent)
{
    ApplyCurrentAppearance(this);
    AdjustControlsToServer(this, nullptr, true);
}

bool ShowAbout(TBaseTolvAppConsts* appConsts)
{
    TfmManagerAbout form;
    // Has to be set before exec, since the first show reads it.
    form.AppConsts = appConsts;
    return form.exec() == QDialog::Accepted;
}

} // namespace harlock
