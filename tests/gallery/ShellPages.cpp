// Gallery pages of the shell: message boxes and a base form in two languages.
#include "tests/gallery/Gallery.h"

#include "shell/BaseF.h"
#include "shell/dialogs/LocFm.h"
#include "shell/dialogs/dnDialogs.h"

#include "foundation/locale/LanguageSource.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace harlock;

namespace {

// A frame with its own texts.
class TGalleryFrame : public TLocalizedFrame {
public:
    // Builds one label with English text. The label's object name is the key of its translation:
    // "lblOptions" matches the line lblOptions.Caption in the language file.
    explicit TGalleryFrame(QWidget* parent) : TLocalizedFrame(parent)
    {
        setObjectName(QStringLiteral("frOptions"));
        auto* layout = new QVBoxLayout(this);
        auto* label = new QLabel(QStringLiteral("Options of the frame"), this);
        label->setObjectName(QStringLiteral("lblOptions"));
        layout->addWidget(label);
    }
    // The section is not the object name "frOptions" but "TGalleryFrame", the heading under which
    // the language file keeps this frame's text. Renaming either one separately would part the
    // frame from its translation.
    QString GetLocalizationSection() const override { return QStringLiteral("TGalleryFrame"); }
};

// A form that holds a translated frame, so that two sections are needed for one window: the form's
// own and that of the frame inside it.
class TfmGalleryForm : public TBaseForm {
public:
    TfmGalleryForm()
    {
        setObjectName(QStringLiteral("fmGalleryForm"));
        setWindowTitle(QStringLiteral("Register database"));
        auto* layout = new QVBoxLayout(this);
        auto* label = new QLabel(QStringLiteral("Database alias:"), this);
        // The object names of the label and the button repeat the keys in the language file's form
        // section. The edit has no line there, as its content is data and not a caption.
        label->setObjectName(QStringLiteral("lblAlias"));
        auto* edit = new QLineEdit(QStringLiteral("Employee"), this);
        edit->setObjectName(QStringLiteral("edAlias"));
        auto* ok = new QPushButton(QStringLiteral("Register"), this);
        ok->setObjectName(QStringLiteral("btnRegister"));
        layout->addWidget(label);
        layout->addWidget(edit);
        layout->addWidget(CreateForm<TGalleryFrame>(this));
        layout->addWidget(ok);
        resize(320, 160);
    }
    QString GetLocalizationSection() const override { return QStringLiteral("fmGalleryForm"); }
};

// Sets up the language source on the first call and returns the same object afterwards. It is a
// function static, so the address handed to the form hook stays valid after this function returns.
TQLanguageSource& GalleryLanguages()
{
    static TQLanguageSource source;
    static bool ready = false;
    if (!ready) {
        // Set before the work starts, so that a call arriving through the hook while the setup
        // runs gets the source back and does not start the setup again.
        ready = true;
        // The file name is fixed, and opening it with WriteOnly truncates it, so each run replaces
        // the file of the run before.
        const QString path = QDir::temp().filePath(QStringLiteral("harlock-gallery-de.lng"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("[fmGalleryForm]\r\nCaption=\"Datenbank registrieren\"\r\n"
                       "lblAlias.Caption=\"Datenbankalias:\"\r\n"
                       "btnRegister.Caption=\"Registrieren\"\r\n"
                       "[TGalleryFrame]\r\nlblOptions.Caption=\"Optionen des Rahmens\"\r\n");
        // An entry has the form name=path. This is the one entry in the list, so its index is 0,
        // the number the "german" page passes.
        source.SetLanguages({QStringLiteral("Deutsch=") + path});
        // The hook stays installed after the page that caused it, so forms built later meet the
        // same source.
        BaseFormHooks().LanguageSource = [] { return &GalleryLanguages(); };
    }
    return source;
}

// The language is chosen before the form is created, so it is already active while the form takes
// its texts. The source is shared between the pages, therefore each one sets its language anew: -1
// for the built-in texts, 0 for the German file.
QWidget* GalleryForm(int language)
{
    GalleryLanguages().SetActiveLanguage(language);
    return CreateForm<TfmGalleryForm>();
}

} // namespace

// The second lambda opens the details once the dialog exists; its cast relies on
// CreateMessageDialog having made a TMessageForm. The empty argument stands where the next page
// passes its "Do not ask again" text.
HARLOCK_GALLERY_PAGE("MessageBoxes", "error-details",
                     [] {
                         return CreateMessageDialog(
                             QStringLiteral("Unsuccessful metadata update.\nobject TABLE \"EMPLOYEE\" is in use."),
                             mtError, 2052, {},
                             QStringLiteral("SQL error code = -607\nunsuccessful metadata update\n"
                                            "object TABLE \"EMPLOYEE\" is in use\nStatement: DROP TABLE EMPLOYEE"));
                     },
                     [](QWidget* w) { static_cast<TMessageForm*>(w)->ToggleDetails(); });
HARLOCK_GALLERY_PAGE("MessageBoxes", "question-check", [] {
    return CreateMessageDialog(QStringLiteral("Close all windows of the database \"Employee\"?"),
                               mtConfirmation, 11, QStringLiteral("Do not ask again"));
});
// The buttons are given by caption, in order. The ampersand marks the mnemonic letter, so
// "&Append" answers to A.
HARLOCK_GALLERY_PAGE("MessageBoxes", "buttons", [] {
    return CreateButtonsDialog(QStringLiteral("The file \"report.html\" already exists."), mtWarning,
                               {QStringLiteral("&Overwrite"), QStringLiteral("&Append"),
                                QStringLiteral("Cancel")});
});
HARLOCK_GALLERY_PAGE("MessageBoxes", "input", [] {
    return CreateInputDialog(QStringLiteral("New folder"), QStringLiteral("Folder name:"),
                             QStringLiteral("Scripts"));
});
HARLOCK_GALLERY_PAGE("BaseForm", "built-in", [] { return GalleryForm(-1); });
HARLOCK_GALLERY_PAGE("BaseForm", "german", [] { return GalleryForm(0); });
