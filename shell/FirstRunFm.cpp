/*
 * Builds the dialog that asks for language, window style and bar style, and writes the answers
 * into the application settings. The constructor creates the widgets, fills the language list from
 * the settings and draws the first bar picture; a click on a bar radio button redraws it.
 * ShowEnvPrefs runs the dialog and calls StoreChoices after OK, so a cancelled dialog changes
 * nothing.
 */
#include "shell/FirstRunFm.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/CommonClasses.h"
#include "metamodel/servers/ServerKind.h"
#include "settings/EnvOptions.h"
#include "settings/IBOptions.h"
#include "shell/ImagesDm.h"
#include "widgets/core/Controls.h"
#include "widgets/core/ImageLists.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace harlock {

TfmEnvPrefs::TfmEnvPrefs(QWidget* parent) : TBaseForm(parent)
{
    setObjectName(QStringLiteral("fmEnvPrefs"));
    // CustomizeWindowHint turns off the default window decorations, and just the title is asked
    // for again, so no close button is requested.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(371, 398);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);

    auto* welcome = Named("paWelcome", new QWidget(this));
    // Without this the widget would not paint its own background and the white below would not
    // show.
    welcome->setAutoFillBackground(true);
    QPalette white = welcome->palette();
    white.setColor(QPalette::Window, Qt::white);
    // The text colour is set along with the background, because a dark desktop theme would
    // otherwise put light text on white.
    white.setColor(QPalette::WindowText, Qt::black);
    welcome->setPalette(white);
    auto* welcomeLayout = new QVBoxLayout(welcome);
    laWelcome = Named("laWelcome", new QLabel(welcome));
    laWelcome->setAlignment(Qt::AlignCenter);
    laWelcome->setWordWrap(true);
    laWelcome->setProperty("Tag", 4000);
    laCapt = Named("laCapt", new QLabel(welcome));
    laCapt->setWordWrap(true);
    QFont bold = laCapt->font();
    bold.setBold(true);
    laCapt->setFont(bold);
    laHint =
        Named("laHint",
              new QLabel(QStringLiteral("Choose the program's environment, language preferences "
                                        "and bar style for child forms."),
                         welcome));
    laHint->setWordWrap(true);
    welcomeLayout->addWidget(laCapt);
    welcomeLayout->addWidget(laHint);
    layout->addWidget(welcome);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 0, 8, 0);
    // Radio buttons exclude one another within the same parent widget, so the environment and bar
    // choices need separate group boxes to stay independent.
    rgEnvStyle = Named("rgEnvStyle", new QGroupBox(QStringLiteral(" Environment style "), this));
    auto* envLayout = new QVBoxLayout(rgEnvStyle);
    rbMDI = Named(
        "rbMDI",
        new QRadioButton(QStringLiteral("MDI environment (like Microsoft Office applications)"),
                         rgEnvStyle));
    rbFloating =
        Named("rbFloating",
              new QRadioButton(QStringLiteral("Floating windows environment (like many IDEs)"),
                               rgEnvStyle));
    envLayout->addWidget(rbMDI);
    envLayout->addWidget(rbFloating);
    body->addWidget(rgEnvStyle);

    gbBars = Named("gbBars", new QGroupBox(QStringLiteral(" Bar style for child forms "), this));
    auto* barsLayout = new QHBoxLayout(gbBars);
    auto* radios = new QVBoxLayout;
    rbNavBar = Named("rbNavBar", new QRadioButton(QStringLiteral("Navigation bar"), gbBars));
    rbToolBar = Named("rbToolBar", new QRadioButton(QStringLiteral("Toolbar"), gbBars));
    rbBothBars = Named("rbBothBars", new QRadioButton(QStringLiteral("Both"), gbBars));
    rbBothBars->setChecked(true);
    for (QRadioButton* rb : {rbNavBar, rbToolBar, rbBothBars}) {
        radios->addWidget(rb);
        // clicked is not emitted by setChecked, so the first picture needs the explicit
        // rbNavBarClick call further down.
        connect(rb, &QRadioButton::clicked, this, [this] { rbNavBarClick(); });
    }
    barsLayout->addLayout(radios);
    imWindow = Named("imWindow", new QLabel(gbBars));
    imWindow->setFixedSize(90, 60);
    barsLayout->addWidget(imWindow);
    body->addWidget(gbBars);

    tpLangs = Named("tpLangs", new QLabel(QStringLiteral(" Program language"), this));
    body->addWidget(tpLangs);
    lbLangs = Named("lbLangs", new QListWidget(this));
    body->addWidget(lbLangs, 1);
    layout->addLayout(body, 1);

    buttons = Named("buttons",
                    new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this));
    buttons->setContentsMargins(8, 0, 8, 0);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The languages: the untranslated entry, then those of the settings.
    lbLangs->addItem(LocalizeString(QStringLiteral("sDefault"), QStringLiteral("Default")) +
                     QStringLiteral(" - ") +
                     LocalizeString(QStringLiteral("sNoLocalApplied"),
                                    QStringLiteral("no localization (English)")));
    // -1 stands for the untranslated entry and remains in force when there are no settings.
    int active = -1;
    if (TIBAppSettings* settings = GetAppSettings()) {
        TAppLocalization* localization = settings->GetLocalization();
        for (int32_t i = 0; i < localization->Languages.Count(); ++i) {
            auto* language = static_cast<TAppLanguage*>(localization->Languages.GetItem(i));
            lbLangs->addItem(QString::fromUtf8(language->Name));
        }
        active = localization->ActiveLanguage;
    }
    // Row 0 is the untranslated entry, so language index n sits in row n + 1. With three languages
    // the rows are 0 to 3: -1 gives row 0, 1 gives row 2, and a stale index 7 is held at row 3.
    lbLangs->setCurrentRow(std::clamp(active + 1, 0, lbLangs->count() - 1));
    // The dialog starts from fixed choices, MDI and both bars; the MDIStyle and BarType already in
    // the settings are not read.
    rbMDI->setChecked(true);
    rbNavBarClick();

    IServerKind* kind = GetServerKind();
    setWindowTitle(kind ? kind->GetWelcomeText(true)
                        : QStringLiteral("Welcome to Dunmere for InterBase and Firebird"));
    laCapt->setText(kind ? kind->GetWelcomeText(false)
                         : QStringLiteral("Welcome to Dunmere for InterBase and Firebird - an "
                                          "excellent tool to administer your database!"));
}

TfmEnvPrefs::~TfmEnvPrefs() = default;

void TfmEnvPrefs::rbNavBarClick()
{
    // Picture numbers are 0 for the navigation bar, 1 for the toolbar and 2 for both. They must
    // match the image order in ilBarStyles and the numbers DrawBarStylePicture takes.
    const int picture = rbToolBar->isChecked() ? 1 : rbBothBars->isChecked() ? 2 : 0;
    QPixmap pixmap = dmImages() ? dmImages()->ilBarStyles->Pixmap(picture)
                                : DrawBarStylePicture(picture, QSize(90, 60));
    // The picture is laid over the button colour, so its transparent parts take that colour in the
    // label.
    QPixmap face(pixmap.size());
    face.fill(palette().color(QPalette::Button));
    {
        // The inner block ends the painter before the pixmap is handed to the label.
        QPainter p(&face);
        p.drawPixmap(0, 0, pixmap);
    }
    imWindow->setPixmap(face);
    imWindow->setProperty("BarPicture", picture);
}

// Changes the settings in memory and calls no save itself. Without application settings it does
// nothing.
void TfmEnvPrefs::StoreChoices() const
{
    TIBAppSettings* settings = GetAppSettings();
    if (!settings)
        return;
    // Reverses the shift made when the list was filled: row 0 stores -1 and row 2 stores language
    // index 1.
    settings->GetLocalization()->ActiveLanguage = lbLangs->currentRow() - 1;
    TBaseWindows* windows = settings->GetWindows();
    windows->MDIStyle = rbMDI->isChecked();
    // The navigation bar is the fallback when neither other button is checked, as it is for the
    // picture.
    windows->BarType = rbToolBar->isChecked()    ? TBaseWindows::dnbtTool
                       : rbBothBars->isChecked() ? TBaseWindows::dnbtBoth
                                                 : TBaseWindows::dnbtNav;
}

// The result tells whether OK was pressed, even when there were no settings to write to.
bool ShowEnvPrefs()
{
    TfmEnvPrefs form;
    if (form.exec() != QDialog::Accepted)
        return false;
    form.StoreChoices();
    return true;
}

} // namespace harlock
