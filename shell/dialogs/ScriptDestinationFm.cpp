/*
 * Lets the user send a script to the editor or to a file and choose the file's character set. The
 * radio buttons drive the enabled state of the file name, and changes of destination or name are
 * reported through OnChangeDestination. The charset list comes from the server kind, with one or
 * two fixed entries in front. A choice made in the list is remembered in the editor settings,
 * while FSettingCharset keeps changes made by the frame's own code from being saved.
 */
#include "shell/dialogs/ScriptDestinationFm.h"

#include "foundation/storing/AnsiText.h"
#include "foundation/util/CommonClasses.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/servers/ServerKind.h"
#include "settings/IBOptions.h"
#include "shell/controls/cxDvsEdit.h"
#include "shell/dialogs/TOLVDialogs.h"
#include "widgets/core/Controls.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

namespace harlock {

namespace {

// Null while there are no application settings; callers then skip loading or saving the last
// charset.
TEditorProperties* EditorSettings()
{
    TIBAppSettings* settings = GetAppSettings();
    return settings ? settings->GetEditor() : nullptr;
}

} // namespace

QString TScriptDestinationFrame::DatabaseDefaultText()
{
    return QStringLiteral("Database default");
}

// One hook shared by all frames, returned by reference so that it can be installed from outside.
// It starts empty, and DatabaseCharset checks for that.
std::function<TCharsetType(TMetaDatabase*)>& TScriptDestinationFrame::DatabaseCharsetHook()
{
    static std::function<TCharsetType(TMetaDatabase*)> hook;
    return hook;
}

TScriptDestinationFrame::TScriptDestinationFrame(QWidget* parent) : TLocalizedFrame(parent)
{
    setObjectName(QStringLiteral("ScriptDestinationFrame"));
    gbScript = Named("gbScript", new QGroupBox(QStringLiteral(" Script destination "), this));
    rbScript =
        Named("rbScript",
              new QRadioButton(QStringLiteral("Automatically load to &Script Editor"), gbScript));
    rbScript->setGeometry(12, 20, 380, 20);
    rbFile = Named("rbFile", new QRadioButton(QStringLiteral("Save to &file"), gbScript));
    rbFile->setGeometry(12, 42, 380, 20);
    laFileName = Named("laFileName", new QLabel(QStringLiteral("F&ile name"), gbScript));
    laFileName->setGeometry(30, 68, 80, 20);
    edFileName = new TcxFilenameEdit(gbScript, QStringLiteral("edFileName"));
    edFileName->SetKind(dkSave);
    edFileName->SetDefaultExt(QStringLiteral("sql"));
    edFileName->SetFilter(QStringLiteral("SQL Scripts (*.sql)|*.sql"));
    edFileName->SetOptions(edFileName->Options() | ofOverwritePrompt);
    edFileName->SetTitle(QStringLiteral("Browse"));
    edFileName->setGeometry(112, 66, 270, 22);
    laFileName->setBuddy(edFileName);
    laFileCharset = Named("laFileCharset", new QLabel(QStringLiteral("File &charset"), gbScript));
    laFileCharset->setGeometry(30, 96, 80, 20);
    cbFileCharset = Named("cbFileCharset", new QComboBox(gbScript));
    cbFileCharset->setGeometry(112, 94, 200, 22);
    laFileCharset->setBuddy(cbFileCharset);
    // The combo box covers y 94 to 115, so the group is 115 + 1 + 4 = 120 high; bottom() is the
    // last row inside the rectangle, hence the 1.
    gbScript->setGeometry(0, 0, 400, cbFileCharset->geometry().bottom() + 1 + 4);

    // Switching toggles both radio buttons, one off and one on. Reacting to the one turned on
    // gives a single notification for each switch.
    connect(rbScript, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            DestinationClick();
    });
    connect(rbFile, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            DestinationClick();
    });
    // textChanged also fires when code changes the text, not just when the user types.
    connect(edFileName, &QLineEdit::textChanged, this, [this] {
        if (OnChangeDestination)
            OnChangeDestination(this);
    });
    rbScript->setChecked(true);
    DestinationClick();
    // The list has to be filled before the remembered name can be found in it. The change handler
    // is connected last, so this initial selection is not written back to the settings.
    FillCharsets();
    QString last;
    if (TEditorProperties* editor = EditorSettings())
        last = AnsiToWide(editor->GetLastSaveFileCharsetName());
    SetCharsetString(last);
    connect(cbFileCharset, &QComboBox::currentIndexChanged, this,
            [this](int) { CharsetChanged(); });
    setMinimumHeight(gbScript->height());
}

void TScriptDestinationFrame::resizeEvent(QResizeEvent* event)
{
    TLocalizedFrame::resizeEvent(event);
    // Only the width follows the frame; the height depends on whether the charset row is shown.
    gbScript->resize(width(), gbScript->height());
}

void TScriptDestinationFrame::FillCharsets()
{
    QStringList names;
    IServerKind* kind = GetServerKind();
    if (kind)
        kind->FillCharSetNames(names);
    // Both fixed entries are prepended, so "Database default" comes first when the server kind has
    // it, then the Unicode entry, then the server's names. Without a server kind the Unicode entry
    // stands alone.
    names.prepend(UnicodeCharsetText());
    if (kind && kind->HasDatabaseDefaultCharset())
        names.prepend(DatabaseDefaultText());
    // Clearing and refilling moves the current index, which CharsetChanged would otherwise save as
    // the user's choice. The earlier selection is not restored; the caller selects again.
    FSettingCharset = true;
    cbFileCharset->clear();
    cbFileCharset->addItems(names);
    FSettingCharset = false;
}

void TScriptDestinationFrame::DestinationClick()
{
    const bool file = rbFile->isChecked();
    edFileName->setEnabled(file);
    laFileName->setEnabled(file);
    if (OnChangeDestination)
        OnChangeDestination(this);
}

bool TScriptDestinationFrame::IsScript() const
{
    return rbScript->isChecked();
}

void TScriptDestinationFrame::SetIsScript(bool value)
{
    (value ? rbScript : rbFile)->setChecked(true);
}

QString TScriptDestinationFrame::FileName() const
{
    return edFileName->FileName();
}

void TScriptDestinationFrame::SetFileName(const QString& value)
{
    edFileName->SetFileName(value);
}

QString TScriptDestinationFrame::InitialDir() const
{
    return edFileName->InitialDir();
}

void TScriptDestinationFrame::SetInitialDir(const QString& value)
{
    edFileName->SetInitialDir(value);
}

void TScriptDestinationFrame::SetCharSetVisible(bool value)
{
    FCharSetVisible = value;
    cbFileCharset->setVisible(value);
    laFileCharset->setVisible(value);
    // With the row hidden the group ends 4 below the top of the combo box, 94 + 4 = 98 high
    // instead of 120.
    gbScript->resize(
        gbScript->width(),
        (value ? cbFileCharset->geometry().bottom() + 1 : cbFileCharset->geometry().top()) + 4);
    setMinimumHeight(gbScript->height());
}

QString TScriptDestinationFrame::CharsetString() const
{
    return cbFileCharset->currentText();
}

void TScriptDestinationFrame::SetCharsetString(const QString& value)
{
    const int index = cbFileCharset->findText(value);
    // A name that is not in the list selects the first entry, which is "Database default" or
    // Unicode depending on the server kind.
    SetCharsetIndex(index >= 0 ? index : 0);
}

void TScriptDestinationFrame::SetCharsetIndex(int index)
{
    FSettingCharset = true;
    cbFileCharset->setCurrentIndex(index);
    FSettingCharset = false;
}

void TScriptDestinationFrame::CharsetChanged()
{
    if (FSettingCharset)
        return;
    if (TEditorProperties* editor = EditorSettings())
        editor->SetLastSaveFileCharsetName(WideToAnsi(cbFileCharset->currentText()));
}

// Yields ctUndefined while no hook is installed. The hook is called even when FManagerDatabase is
// null, so it has to cope with that.
TCharsetType TScriptDestinationFrame::DatabaseCharset() const
{
    return DatabaseCharsetHook() ? DatabaseCharsetHook()(FManagerDatabase) : ctUndefined;
}

TCharsetType TScriptDestinationFrame::CharsetType() const
{
    const QString text = CharsetString();
    // "Database default" is an entry of this frame and not a charset caption, so it is resolved
    // through the database before the caption lookup.
    if (text == DatabaseDefaultText())
        return DatabaseCharset();
    return CharsetTypeFromCaption(text);
}

void TScriptDestinationFrame::SetCharsetType(TCharsetType value)
{
    // Undefined has to be handled first: without a hook DatabaseCharset is undefined too, and the
    // next test could then pick "Database default" instead of Unicode. A value equal to the
    // database's charset shows as "Database default" if that entry is listed, and CharsetType
    // turns it back into the same value. Other values are selected by caption.
    if (value == ctUndefined)
        SetCharsetString(UnicodeCharsetText());
    else if (FManagerDatabase && value == DatabaseCharset() &&
             cbFileCharset->findText(DatabaseDefaultText()) >= 0)
        SetCharsetString(DatabaseDefaultText());
    else
        SetCharsetString(GetCharsetTypeCaption(value));
}

} // namespace harlock
