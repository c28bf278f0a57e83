#pragma once

// The root of every form: language switching through a form localizer, Ctrl+W, the
// visual-state flags and the nested visual-change counter; and the help pages.

#include <QDialog>
#include <QString>

#include <cstdint>
#include <utility>

namespace harlock {

class TQFormLocalizer;
class TAction;
class TActionList;

// Makes a form or frame and finishes it: its creation handlers run once the object
// of the final class exists (AfterConstruction). A form or frame made with plain
// new finishes when it is first polished.
template <typename T, typename... Args>
T* CreateForm(Args&&... args)
{
    T* object = new T(std::forward<Args>(args)...);
    object->AfterConstruction();
    return object;
}

// The application's main form (Ctrl+W leaves it alone; MDI children report to it).
QWidget* GetMainForm();
void SetMainForm(QWidget* form);

// Visual-state flags of TTolvBaseForm.
enum : uint8_t {
    vsLoadingLayout = 0,
    vsSettingFormStyle = 1,
    vsClosing = 3,
    vsChangingZOrder = 4,
};

class TTolvBaseForm : public QDialog {
    Q_OBJECT
public:
    explicit TTolvBaseForm(QWidget* parent = nullptr);
    ~TTolvBaseForm() override;

    // Runs the creation handler once (CreateForm calls it; first polish otherwise).
    virtual void AfterConstruction();
    bool IsConstructed() const { return FConstructed; }

    TQFormLocalizer* Localizer() const { return FLocalizer; }
    TActionList* BaseActions() const { return FBaseActions; }
    TAction* aLocalize() const { return FLocalize; }
    TAction* aReloadLocalization() const { return FReloadLocalization; }

    // The language-file section of the form's texts: the form's class name without its
    // leading "T" ("fmAbout"). The base derives it from the class name.
    virtual QString GetLocalizationSection() const;
    // False refuses Ctrl+W.
    virtual bool CanCloseByShortcut() const { return true; }
    virtual void ReloadLocalization() {}
    virtual void EndVisualChange() {}
    virtual void BeginVisualChange() {}
    virtual void InitHelpContext() { HelpContext = 0; }
    // Runs after every change of language.
    virtual void LanguageChanged() {}

    void IncludeVisualState(uint8_t flag);
    void ExcludeVisualState(uint8_t flag);
    bool HasVisualState(uint8_t flag) const;
    void LockVisualChange();
    void UnlockVisualChange();
    int VisualChangeCount() const { return FVisualChangeCount; }
    // Lowers the minimum size where it is larger than the given one.
    void RelaxMinConstraints(int width, int height);
    // Re-reads the texts from the section named after the form's object name.
    void LocalizeByName();
    bool IsReloading() const { return FReloading; }
    // Brings the form to the front (or sends it back) as one visual change.
    void SetZOrder(bool topMost);

    int HelpContext = 0;

protected:
    virtual void FormCreate();
    // Ctrl+W: true when the key was taken.
    virtual bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    virtual void BaseActionsUpdate() {}
    void aReloadLocalizationExecute();
    void LocalizerLanguageChanging(int language, bool& localize);
    void LocalizerLanguageChanged();

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool IsDestroying() const { return FDestroying; }

private:
    friend class TFormKeyPreview;
    TQFormLocalizer* FLocalizer = nullptr;
    TActionList* FBaseActions = nullptr;
    TAction* FLocalize = nullptr;
    TAction* FReloadLocalization = nullptr;
    uint8_t FVisualState = 0;
    bool FReloading = false;
    bool FConstructed = false;
    bool FDestroying = false;
    bool FLocalizedInChange = false;
    int FVisualChangeCount = 0;
};

// The class name of the object without its namespace ("TfmAbout").
QString DesignClassName(const QObject* object);
// Sets a form's (forForm) or a frame's localizer up: the translated property names, the
// texts taken from the bound action, and the alias guard below.
void SetupLocalizer(TQFormLocalizer* localizer, bool forForm);

// "Caption", "Text" and "Title" reach the same text of many Qt widgets: with the guard, a
// text that the language file gives under one of them is not overwritten by the built-in
// text kept under another. LocalizeGuardedSection localizes a section under the guard;
// the localizer's own Localize must name its section through PrepareGuardedSection.
void GuardLocalizerAliases(TQFormLocalizer* localizer);
void PrepareGuardedSection(TQFormLocalizer* localizer, const QString& section);
void LocalizeGuardedSection(TQFormLocalizer* localizer, const QString& section);

// The nearest TTolvBaseForm that holds the widget (the widget itself included).
TTolvBaseForm* FindBaseForm(QObject* object);

// Opens the page "hs" + number + ".html" of the program's HTML help folder (the help base
// name, + "_" + the help language when that folder exists) in the desktop's browser; a
// missing page does nothing. Answers whether a page was opened.
bool ShowHelpTopic(int number);
// The folder of the help pages with a trailing "/".
QString HelpFolder();
// The language part of the help folder name (empty: the built-in language's pages).
void SetHelpLanguage(const QString& language);

} // namespace harlock
