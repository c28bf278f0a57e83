/*
 * Gives the program's forms their common behaviour: key preview, localization, nested visual
 * changes and access to the help pages. One application-wide filter hands key presses to the
 * nearest base form above the receiving widget. On a language change the localizer's callbacks run
 * through FReloading and FLocalizedInChange, which decide whether the localizer or the form itself
 * translates, so that it happens once. During translation a guard compares property names with the
 * keys of the section, so these keys have to be read first.
 */
#include "shell/TolvBaseF.h"

#include "foundation/locale/FormLocalizer.h"
#include "foundation/locale/ProductConsts.h"
#include "foundation/util/TolvCommonFunx.h"
#include "foundation/util/UpdateGuard.h"
#include "metamodel/servers/ServerKind.h"
#include "widgets/core/Actions.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSet>
#include <QUrl>

namespace harlock {

namespace {

// The guarded pointer turns null when the form is destroyed, so GetMainForm does not return a
// dangling one.
QPointer<QWidget>& MainForm()
{
    static QPointer<QWidget> form;
    return form;
}

QString& HelpLanguage()
{
    static QString language;
    return language;
}

} // namespace

QWidget* GetMainForm()
{
    return MainForm();
}

void SetMainForm(QWidget* form)
{
    MainForm() = form;
}

// Key preview: a form sees keys before its controls do.
class TFormKeyPreview : public QObject {
public:
    // Each form's constructor calls this, but only the first call with an application object
    // installs the filter; a second one would handle each key twice.
    static void Install()
    {
        static TFormKeyPreview* preview = nullptr;
        if (!preview && qApp) {
            preview = new TFormKeyPreview(qApp);
            qApp->installEventFilter(preview);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt also sends keys to window objects that are not widgets; these are passed over. A key
        // that a widget ignores goes on to its parent and comes through here again, so FormKeyDown
        // may see one press more than once.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        TTolvBaseForm* form = FindBaseForm(watched);
        if (!form)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        return form->FormKeyDown(key->key(), key->modifiers());
    }

private:
    using QObject::QObject;
};

namespace {

// Names under which a control may expose the same text; a translation for one of them stands for
// the others.
const QStringList& TextAliases()
{
    static const QStringList aliases{QStringLiteral("caption"), QStringLiteral("text"),
                                     QStringLiteral("title")};
    return aliases;
}

// The lower-case keys of the section being localized.
class TAliasGuard : public QObject {
public:
    using QObject::QObject;
    QSet<QString> Keys;
};

TAliasGuard* AliasGuard(TQFormLocalizer* localizer)
{
    return localizer->findChild<TAliasGuard*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

// Drops the namespace: "harlock::TfmToDo" gives "TfmToDo". Without a colon lastIndexOf gives -1,
// so the name is taken from 0, whole.
QString DesignClassName(const QObject* object)
{
    const QString name = QString::fromLatin1(object->metaObject()->className());
    return name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
}

void SetupLocalizer(TQFormLocalizer* localizer, bool forForm)
{
    // The insertion at 13 below puts the extra name right after "Properties.Caption"; adding or
    // removing a name before it shifts that place.
    QStringList names{QStringLiteral("Caption"), QStringLiteral("Hint"), QStringLiteral("Text"),
                      QStringLiteral("Lines"), QStringLiteral("Items"), QStringLiteral("Strings"),
                      QStringLiteral("Title"), QStringLiteral("LeftCaption"),
                      QStringLiteral("RightCaption"), QStringLiteral("ButtonCaptions"),
                      QStringLiteral("Filter"), QStringLiteral("Tabs"),
                      QStringLiteral("Properties.Caption"), QStringLiteral("Properties.Items.Caption"),
                      QStringLiteral("Caption.Text"), QStringLiteral("Bands.Caption.Text"),
                      QStringLiteral("Comments"), QStringLiteral("Description")};
    // Frames do not translate the item strings of their controls' properties.
    if (forForm)
        names.insert(13, QStringLiteral("Properties.Items.Strings"));
    localizer->setObjectName(QStringLiteral("Localizer"));
    localizer->SetPropNames(names);
    localizer->SetDependencies(
        {QStringLiteral("Caption=Action.Caption"), QStringLiteral("Hint=Action.Hint")});
    GuardLocalizerAliases(localizer);
}

// Keeps an untranslated alias from overwriting a translated one. If the section has a key for a
// button's caption but none for its text, localizing "text" is refused; if it has both, both are
// allowed. A second call finds the guard and changes nothing.
void GuardLocalizerAliases(TQFormLocalizer* localizer)
{
    if (AliasGuard(localizer))
        return;
    // The localizer owns the guard, so it lives as long as the callback that captures it.
    auto* guard = new TAliasGuard(localizer);
    localizer->OnPropertyLocalizing = [localizer, guard](QObject*, QObject* object,
                                                         const QString& path, QString&,
                                                         bool& allow) {
        const QString lower = path.toLower();
        if (!TextAliases().contains(lower))
            return;
        QObject* owner = localizer->parent();
        if (guard->Keys.contains(TQFormLocalizer::GetPropertyPath(object, owner, path).toLower()))
            return;
        for (const QString& alias : TextAliases())
            if (alias != lower &&
                guard->Keys.contains(TQFormLocalizer::GetPropertyPath(object, owner, alias).toLower())) {
                allow = false;
                return;
            }
    };
}

void PrepareGuardedSection(TQFormLocalizer* localizer, const QString& section)
{
    TAliasGuard* guard = AliasGuard(localizer);
    if (!guard)
        return;
    // Cleared before the early return, so that without a source or an active language no keys of
    // an earlier section keep blocking properties.
    guard->Keys.clear();
    TQCustomLanguageSource* source = localizer->Source();
    if (!source || source->ActiveLanguage() < 0)
        return;
    QStringList entries;
    source->ReadSection(section, entries);
    // The key is the part before the first "="; an entry without one is taken whole, since
    // left(-1) returns the full string. Lower case matches the lookups in the callback.
    for (const QString& entry : entries)
        guard->Keys.insert(entry.left(entry.indexOf(QLatin1Char('='))).toLower());
}

// The order matters: the callback consults the keys while LocalizeSection runs.
void LocalizeGuardedSection(TQFormLocalizer* localizer, const QString& section)
{
    PrepareGuardedSection(localizer, section);
    localizer->LocalizeSection(section);
}

// The search starts with the object itself, so a form finds itself, and the innermost form wins.
// Null gives null.
TTolvBaseForm* FindBaseForm(QObject* object)
{
    for (QObject* o = object; o; o = o->parent())
        if (auto* form = qobject_cast<TTolvBaseForm*>(o))
            return form;
    return nullptr;
}

TTolvBaseForm::TTolvBaseForm(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Window);
    TFormKeyPreview::Install();

    FLocalizer = new TQFormLocalizer(this);
    SetupLocalizer(FLocalizer, true);
    FLocalizer->OnLanguageChanging = [this](QObject*, int language, bool& localize) {
        LocalizerLanguageChanging(language, localize);
    };
    FLocalizer->OnBeforeLocalize = [this](QObject*, QString& section) {
        // The localizer is asked to localize during the change: by the form's section.
        section = GetLocalizationSection();
        PrepareGuardedSection(FLocalizer, section);
        FLocalizedInChange = true;
    };
    FLocalizer->OnLanguageChanged = [this](QObject*) { LocalizerLanguageChanged(); };

    FBaseActions = new TActionList(this, QStringLiteral("BaseActions"));
    FBaseActions->OnUpdate = [this](QAction*, bool&) { BaseActionsUpdate(); };
    FLocalize = FBaseActions->Add(QStringLiteral("aLocalize"), QStringLiteral("Localize"),
                                  scCtrl | scShift | 'L');
    FReloadLocalization =
        FBaseActions->Add(QStringLiteral("aReloadLocalization"),
                          QStringLiteral("Reload Localization"), scCtrl | scShift | 0x7B);
    FReloadLocalization->OnExecute = [this](TAction*) { aReloadLocalizationExecute(); };
    // A shortcut works only for an action that belongs to a widget, so both are added to the form.
    addAction(FLocalize);
    addAction(FReloadLocalization);
}

TTolvBaseForm::~TTolvBaseForm()
{
    // From here on LockVisualChange and UnlockVisualChange return at once and do not call their
    // hooks on a form that is being taken apart.
    FDestroying = true;
}

// Runs FormCreate once, outside the base constructor, where virtual calls would not yet reach the
// derived class. The flag is set first, so a nested call returns.
void TTolvBaseForm::AfterConstruction()
{
    if (FConstructed)
        return;
    FConstructed = true;
    FormCreate();
}

void TTolvBaseForm::FormCreate()
{
    FVisualChangeCount = 0;
    InitHelpContext();
}

// Drops the leading letter of the class name: "TfmToDo" uses the section "fmToDo".
QString TTolvBaseForm::GetLocalizationSection() const
{
    return DesignClassName(this).mid(1);
}

bool TTolvBaseForm::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (GetMainForm() == this || key != Qt::Key_W || modifiers != Qt::ControlModifier ||
        !CanCloseByShortcut())
        return false;
    // An MDI child closes with its frame.
    QWidget* target = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    // Queued, because the key event is still being delivered; closing at once could destroy the
    // form underneath it.
    QMetaObject::invokeMethod(target, &QWidget::close, Qt::QueuedConnection);
    return true;
}

void TTolvBaseForm::aReloadLocalizationExecute()
{
    const TBusyFlag reloading(FReloading);
    ReloadLocalization();
}

// The localizer may translate by itself only during a reload. On an ordinary language change it is
// told not to, and LocalizerLanguageChanged does the work afterwards.
void TTolvBaseForm::LocalizerLanguageChanging(int, bool& localize)
{
    localize = FReloading;
    FLocalizedInChange = false;
}

void TTolvBaseForm::LocalizerLanguageChanged()
{
    // Skipped when the localizer has already translated the form during this change. FReloading is
    // set meanwhile, so that a nested change does not start a second pass.
    if (!FReloading && !FLocalizedInChange) {
        FReloading = true;
        try {
            LocalizeGuardedSection(FLocalizer, GetLocalizationSection());
        } catch (...) {
            // The flag is reset and the form still learns of the new language before the exception
            // goes on.
            FReloading = false;
            LanguageChanged();
            throw;
        }
        FReloading = false;
    }
    FLocalizedInChange = false;
    LanguageChanged();
}

// Each state is one bit of a byte: flag 2 sets the value 4. Flags above 7 have no bit and are
// ignored.
void TTolvBaseForm::IncludeVisualState(uint8_t flag)
{
    if (flag <= 7)
        FVisualState |= uint8_t(1u << flag);
}

void TTolvBaseForm::ExcludeVisualState(uint8_t flag)
{
    if (flag <= 7)
        FVisualState &= uint8_t(~(1u << flag));
}

bool TTolvBaseForm::HasVisualState(uint8_t flag) const
{
    return flag <= 7 && (FVisualState & (1u << flag));
}

// Calls nest: only the first lock begins the change and only the matching last unlock ends it.
void TTolvBaseForm::LockVisualChange()
{
    if (FDestroying)
        return;
    if (FVisualChangeCount == 0)
        BeginVisualChange();
    ++FVisualChangeCount;
}

void TTolvBaseForm::UnlockVisualChange()
{
    if (FDestroying)
        return;
    // One unlock too many takes the count from 0 to -1; it is put back to 0 without calling
    // EndVisualChange.
    --FVisualChangeCount;
    if (FVisualChangeCount == 0)
        EndVisualChange();
    else if (FVisualChangeCount < 0)
        FVisualChangeCount = 0;
}

// Only lowers the minimum: 300 x 200 relaxed with 250 and 400 becomes 250 x 200.
void TTolvBaseForm::RelaxMinConstraints(int width, int height)
{
    const QSize minimum = minimumSize();
    const QSize relaxed(std::min(minimum.width(), width), std::min(minimum.height(), height));
    if (relaxed != minimum)
        setMinimumSize(relaxed);
}

// Uses the object name as the section instead of the class name.
void TTolvBaseForm::LocalizeByName()
{
    const TBusyFlag reloading(FReloading);
    LocalizeGuardedSection(FLocalizer, objectName());
}

void TTolvBaseForm::SetZOrder(bool topMost)
{
    LockVisualChange();
    IncludeVisualState(vsChangingZOrder);
    try {
        if (topMost)
            raise();
        else
            lower();
    } catch (...) {
        // The state and the lock are undone on failure too; a lock left behind would keep later
        // changes from ever ending.
        ExcludeVisualState(vsChangingZOrder);
        UnlockVisualChange();
        throw;
    }
    ExcludeVisualState(vsChangingZOrder);
    UnlockVisualChange();
}

bool TTolvBaseForm::event(QEvent* event)
{
    // Qt sends this event before the form is first shown, which catches forms nobody has called
    // AfterConstruction for.
    if (event->type() == QEvent::Polish && !FConstructed)
        AfterConstruction();
    return QDialog::event(event);
}

void TTolvBaseForm::keyPressEvent(QKeyEvent* event)
{
    // A form is no dialog: Escape does not close it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void SetHelpLanguage(const QString& language)
{
    HelpLanguage() = language;
}

// With the base name "Help" and the language "de" the folder "Help_de" is used if it exists,
// otherwise "Help". The latter is not checked here; ShowHelpTopic tests for the page itself.
QString HelpFolder()
{
    IServerKind* kind = GetServerKind();
    QString base = kind ? kind->GetHelpFileName() : QString();
    if (base.isEmpty())
        base = GetIBAppConsts()->Product()->GetBaseFileName();
    base.prepend(GetAppDirectory());
    if (!HelpLanguage().isEmpty()) {
        const QString localized = base + QLatin1Char('_') + HelpLanguage();
        if (QFileInfo(localized).isDir())
            return localized + QLatin1Char('/');
    }
    return base + QLatin1Char('/');
}

// Topic 22 is the page "hs22.html". False means that the page is missing or could not be opened.
bool ShowHelpTopic(int number)
{
    const QString page = HelpFolder() + QStringLiteral("hs%1.html").arg(number);
    if (!QFileInfo(page).isFile())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(page));
}

} // namespace harlock
