/*
 * Edits one section of the active language file as text in a memo, for a window or one of its
 * localized frames picked in a combo. Choosing an entry goes through ObjectChosen, which settles
 * unsaved edits and has LoadSection fill the memo; Save parses the memo back into entries,
 * rewrites the section and re-localizes the object. FCurrentIndex is the entry whose section is
 * loaded, and it differs from the combo's own index while a change is still being decided.
 * Exceptions from saving or loading are caught in the handlers and shown through ShowError.
 */
#include "settingsdialogs/LocalF.h"

#include "dataview/editors/MemoEditFm.h"
#include "foundation/locale/FormLocalizer.h"
#include "foundation/locale/LanguageSource.h"
#include "shell/BaseChildF.h"
#include "shell/dialogs/LocFm.h"
#include "shell/dialogs/dnDialogs.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "widgets/core/Controls.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QToolBar>
#include <QVBoxLayout>

namespace harlock {

namespace {

// Replaces only the first "%s": "Save changes to %s?" with "fmMain" gives "Save changes to
// fmMain?". A format without the mark comes back unchanged, so a translation that lost it still
// shows.
QString Filled(const QString& format, const QString& value)
{
    QString text = format;
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    return at < 0 ? text : text.replace(at, 2, value);
}

constexpr int ObjectRole = Qt::UserRole + 1;

// The active language's file, raising when a write could not replace it: the editor checks
// before it touches the texts in memory.
void CheckLanguageFileWritable(TQCustomLanguageSource* source)
{
    const QString file = source->GetLanguageFileName(source->ActiveLanguage());
    const QFileInfo info(file);
    const QFileInfo folder(info.absolutePath());
    // A file that does not exist yet passes as long as its folder is there and writable.
    if (file.isEmpty() || (info.exists() && !info.isWritable()) || !folder.isDir() || !folder.isWritable())
        throw EQLocalError(QStringLiteral("Cannot create file \"%1\".").arg(file));
}

} // namespace

TfmFormLocalize::TfmFormLocalize(QWidget* parent) : TBaseForm(parent)
{
    setObjectName(QStringLiteral("fmFormLocalize"));
    setWindowTitle(Loc("sLocalEditor", "Localization Editor"));
    HelpContext = 11210;
    setSizeGripEnabled(true);
    resize(640, 480);
    auto* layout = Unpadded(new QVBoxLayout(this));
    layout->setSpacing(0);
    tbMain = Named("tbMain", new QToolBar(this));
    tbMain->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto action = [this](const char* name, const QString& caption) {
        auto* a = Named(name, new QAction(caption, this));
        a->setToolTip(caption);
        tbMain->addAction(a);
        return a;
    };
    aSave = action("aSave", Loc("sSave", "Save"));
    aSave->setShortcut(QKeySequence::Save);
    aFind = action("aFind", Loc("sFind", "Find"));
    aReplace = action("aReplace", Loc("sReplace", "Replace"));
    aSearchAgain = action("aSearchAgain", Loc("sSearchAgain", "Search Again"));
    tbMain->addSeparator();
    bcObjList = Named("bcObjList", new QComboBox(this));
    bcObjList->setMinimumWidth(200);
    tbMain->addWidget(bcObjList);
    layout->addWidget(tbMain);
    frmMemo = Named("frmMemo", CreateForm<TMemoEditFrame>(this));
    layout->addWidget(frmMemo, 1);

    // Both boxes answer in the same mr codes, so QuerySave can treat them alike.
    Ask = [](const QString& text, bool withCancel) {
        return withCancel ? ConfirmYesNoCancel(text) : (ConfirmMessage(text) ? int(mrYes) : int(mrNo));
    };
    ShowError = [](const QString& text) { ErrorMessage(text); };

    connect(aSave, &QAction::triggered, this, [this] { SaveWithErrorBox(); });
    connect(aFind, &QAction::triggered, this, [this] { frmMemo->Find(); });
    connect(aReplace, &QAction::triggered, this, [this] { frmMemo->Replace(); });
    connect(aSearchAgain, &QAction::triggered, this, [this] { frmMemo->FindNext(); });
    connect(bcObjList, &QComboBox::currentIndexChanged, this, [this](int index) { ObjectChosen(index); });
    connect(frmMemo, &TMemoEditFrame::Changed, this, [this] { UpdateActions(); });
    UpdateActions();
}

TfmFormLocalize::~TfmFormLocalize() = default;

void TfmFormLocalize::UpdateActions()
{
    aSave->setEnabled(frmMemo->IsModified());
}

// A null object gives an empty section name, for which Save writes nothing.
QString TfmFormLocalize::SectionOf(QObject* object) const
{
    if (auto* form = qobject_cast<TTolvBaseForm*>(object))
        return form->GetLocalizationSection();
    if (auto* frame = qobject_cast<TLocalizedFrame*>(object))
        return frame->GetLocalizationSection();
    return object ? object->objectName() : QString();
}

// Goes by FCurrentIndex and not by the combo's index, so during a change it still names the object
// whose texts are in the memo.
QObject* TfmFormLocalize::CurrentObject() const
{
    return FCurrentIndex >= 0 ? bcObjList->itemData(FCurrentIndex, ObjectRole).value<QObject*>() : nullptr;
}

void TfmFormLocalize::SetTarget(QWidget* window)
{
    // Clearing and filling the combo changes its current index and would call ObjectChosen half
    // way; FChoosing holds that off until the list is complete.
    FChoosing = true;
    bcObjList->clear();
    FCurrentIndex = -1;
    // A new window loads its section even when an earlier one had the same.
    FSection.clear();
    if (window) {
        bcObjList->addItem(DesignClassName(window));
        bcObjList->setItemData(0, QVariant::fromValue<QObject*>(window), ObjectRole);
        for (TLocalizedFrame* frame : window->findChildren<TLocalizedFrame*>()) {
            bcObjList->addItem(DesignClassName(frame));
            bcObjList->setItemData(bcObjList->count() - 1, QVariant::fromValue<QObject*>(frame), ObjectRole);
        }
    }
    FChoosing = false;
    if (bcObjList->count() > 0) {
        bcObjList->setCurrentIndex(0);
        // The first addItem has already made entry 0 current, so setCurrentIndex(0) emits nothing
        // and the load has to be started by hand.
        ObjectChosen(0);
    }
}

// Returns true when the caller may go on: nothing was modified, the changes were saved, or they
// were declined. An exception from Save passes through to the caller, and without an Ask function
// the answer counts as No.
bool TfmFormLocalize::QuerySave(bool withCancel)
{
    if (!frmMemo->IsModified())
        return true;
    const QString text = Filled(Loc("sSaveChangesTo", "Save changes to %s?"), FSection);
    const int answer = Ask ? Ask(text, withCancel) : int(mrNo);
    // With Cancel on offer, any answer but Yes or No, such as a closed box, counts as Cancel.
    if (withCancel && answer != mrYes && answer != mrNo)
        return false;
    if (answer == mrYes)
        Save();
    return true;
}

void TfmFormLocalize::ObjectChosen(int index)
{
    if (FChoosing || index < 0 || index == FCurrentIndex)
        return;
    QObject* object = bcObjList->itemData(index, ObjectRole).value<QObject*>();
    bool loaded = false;
    try {
        // Saving has to come before FCurrentIndex moves, because Save re-localizes CurrentObject,
        // which must still be the object that was edited.
        QuerySave(false);
        loaded = LoadSection(SectionOf(object));
    } catch (const std::exception& error) {
        if (ShowError)
            ShowError(QString::fromUtf8(error.what()));
    }
    if (loaded) {
        FCurrentIndex = index;
        return;
    }
    // The current section stays: so does its entry.
    FChoosing = true;
    // After a failed first load FCurrentIndex is -1, which leaves the combo with no entry chosen.
    bcObjList->setCurrentIndex(FCurrentIndex);
    FChoosing = false;
}

bool TfmFormLocalize::LoadSection(const QString& section)
{
    // Objects sharing a section keep the memo as it is, unsaved edits included. An empty FSection
    // means nothing is loaded yet, so it never counts as a match.
    if (section == FSection && !FSection.isEmpty())
        return true;
    if (!QuerySave(true))
        return false;
    FSection = section;
    setWindowTitle(Filled(Loc("sLocalEditorCaption", "Localization Editor - [%s]"), section));
    QStringList entries;
    if (TQCustomLanguageSource* source = GlobalLanguageSource())
        source->ReadSection(section, entries);
    // A value's line breaks show as lines of their own.
    QString text = entries.join(QLatin1Char('\n'));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    frmMemo->BeginUpdate();
    frmMemo->SetText(text);
    frmMemo->EndUpdate();
    frmMemo->Memo()->SetCaretPos(QPoint(0, 0));
    // Without this, Undo could bring the previous section's text back into the new one. The
    // modified mark is cleared after the text is set, so that a freshly loaded section counts as
    // unedited.
    frmMemo->Memo()->ClearUndo();
    frmMemo->SetModified(false);
    UpdateActions();
    return true;
}

void TfmFormLocalize::Save()
{
    TQCustomLanguageSource* source = GlobalLanguageSource();
    if (!source || FSection.isEmpty())
        return;
    // Must run before EraseSection, since a failure after that would already have lost the
    // section's texts in memory.
    CheckLanguageFileWritable(source);
    QStringList lines = frmMemo->GetText().split(QLatin1Char('\n'));
    // A final line break leaves an empty last piece, which would otherwise be added to the last
    // value as an extra line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // A line without a name continues the value of the named line above it.
    QStringList entries;
    // Reverses LoadSection's splitting: "Hint=One" followed by "Two" becomes the single entry
    // "Hint=One\r\nTwo". A line starting with "=" has no name and so continues the value above;
    // unnamed lines ahead of the first entry are left out.
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.indexOf(QLatin1Char('=')) > 0)
            entries << line;
        else if (!entries.isEmpty())
            entries.last() += QStringLiteral("\r\n") + line;
    }
    // Erased first so that entries deleted in the memo do not stay behind in the section.
    source->EraseSection(FSection);
    source->WriteSection(FSection, entries);
    frmMemo->SetModified(false);
    UpdateActions();
    QObject* object = CurrentObject();
    // Frames and base forms each have their own way to take the new texts; any other object is
    // only saved, not refreshed.
    if (auto* frame = qobject_cast<TLocalizedFrame*>(object)) {
        frame->Localizer()->Localize();
        frame->ApplyLanguage();
    } else if (auto* form = qobject_cast<TTolvBaseForm*>(object)) {
        form->ReloadLocalization();
    }
}

void TfmFormLocalize::SaveWithErrorBox()
{
    // Runs as a signal handler, and an exception must not escape into Qt's event loop.
    try {
        Save();
    } catch (const std::exception& error) {
        if (ShowError)
            ShowError(QString::fromUtf8(error.what()));
    }
}

void TfmFormLocalize::reject()
{
    // Escape, Close and the window's close box (through QDialog::closeEvent) all end here.
    bool close = false;
    // When saving fails, close stays false: the window remains open and the edits are kept.
    try {
        close = QuerySave(true);
    } catch (const std::exception& error) {
        if (ShowError)
            ShowError(QString::fromUtf8(error.what()));
    }
    if (close)
        TBaseForm::reject();
}

void ShowFormLocalization(QWidget* window)
{
    if (!window)
        return;
    std::unique_ptr<TfmFormLocalize> editor(CreateForm<TfmFormLocalize>());
    // Cleared before SetTarget, whose first load would otherwise ask about changes nobody made.
    editor->frmMemo->SetModified(false);
    // The combo's entries hold plain pointers, so the window and its frames must outlive the
    // editor.
    editor->SetTarget(window);
    editor->exec();
}

void InstallFormLocalizationEditor()
{
    BaseFormHooks().OpenLocalizationEditor = [](QWidget* form) { ShowFormLocalization(form); };
}

} // namespace harlock
