/*
 * Drives forms, frames and MDI children built on TBaseForm and TLocalizedFrame through closing,
 * layout, language and shortcut changes, and checks what is left behind. The test widgets count
 * the hook calls they receive, so exact numbers can be compared as well as visible texts.
 * Application-wide state, namely the main form and the callbacks in BaseFormHooks(), is set inside
 * scope objects that undo it when a test ends. Order matters there: the hooks must be in place
 * before a form is created, because creation already reads the language source and applies the
 * global shortcuts.
 */
#include "shell/BaseF.h"
#include "shell/CommonFunx.h"
#include "shell/BaseFm.h"
#include "shell/dialogs/LocFm.h"

#include "foundation/locale/FormLocalizer.h"
#include "foundation/locale/LanguageSource.h"
#include "platform/Messages.h"
#include "widgets/core/Actions.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Lets a failed comparison print readable text. It stands outside the namespace because googletest
// finds it by argument lookup, in the namespace of QString itself.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace harlock {

// A frame with one label, a switchable editing action and a fixed one.
class TTestFrame : public TLocalizedFrame {
    Q_OBJECT
public:
    explicit TTestFrame(QWidget* parent = nullptr) : TLocalizedFrame(parent)
    {
        // Differs from the class name on purpose: the language section of the frame is expected to
        // be "TTestFrame", not this name.
        setObjectName(QStringLiteral("frTest"));
        Label = new QLabel(QStringLiteral("Frame text"), this);
        Label->setObjectName(QStringLiteral("lblFrame"));
        Copy = FrameActions()->Add(QStringLiteral("aCopy"), QStringLiteral("Copy"), scCtrl | 'C');
        // Has a shortcut but is not switchable, so it must survive EnableShortcuts(false).
        Refresh = FrameActions()->Add(QStringLiteral("aRefresh"), QStringLiteral("Refresh"),
                                      0x74 /* F5 */);
        // The opposite case: switchable, but with no shortcut to save or to bring back.
        Plain = FrameActions()->Add(QStringLiteral("aPlain"), QStringLiteral("Plain"));
    }
    bool IsSwitchableShortcut(TAction* action) const override
    {
        return action == Copy || action == Plain;
    }
    // Counts the calls, including the one made while the frame is being created.
    void ApplyLanguage() override { ++Applied; }

    QLabel* Label;
    TAction* Copy;
    TAction* Refresh;
    TAction* Plain;
    int Applied = 0;
};

// A form with one named control of each sort needed below, one action list and an embedded frame.
// Its overrides count the hook calls, and CanClose sets the answer to the shortcut query.
class TfmTestForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TfmTestForm(QWidget* parent = nullptr) : TBaseForm(parent)
    {
        // The language test has a section for the class, [fmTestForm], and one for this name,
        // [fmTestFormInstance], so the title shows which of the two was used.
        setObjectName(QStringLiteral("fmTestFormInstance"));
        setWindowTitle(QStringLiteral("Test form"));
        Label = new QLabel(QStringLiteral("Form text"), this);
        Label->setObjectName(QStringLiteral("lblName"));
        Edit = new QLineEdit(this);
        Edit->setObjectName(QStringLiteral("edName"));
        Actions = new TActionList(this, QStringLiteral("alMain"));
        Run = Actions->Add(QStringLiteral("aRun"), QStringLiteral("Run"));
        // The frame is created with the form as its parent, so it lives and dies with the form.
        Frame = CreateForm<TTestFrame>(this);
    }
    bool CanCloseByShortcut() const override { return CanClose; }
    void LanguageChanged() override { ++Changed; }
    void BeginVisualChange() override { ++Begins; }
    void EndVisualChange() override { ++Ends; }
    void LayoutRestored() override { ++Restored; }

    QLabel* Label;
    QLineEdit* Edit;
    TActionList* Actions;
    TAction* Run;
    TTestFrame* Frame;
    bool CanClose = true;
    int Changed = 0;
    int Begins = 0;
    int Ends = 0;
    int Restored = 0;
};

// Deriving from IChildWindow as well is what sets it apart from TfmTestForm: it is placed in its
// MDI frame, reported to the main form and unregistered on closing.
class TfmChildForm : public TBaseForm, public IChildWindow {
    Q_OBJECT
public:
    using TBaseForm::TBaseForm;
};

namespace {

// Sets the main form for one block. It resets to null and does not restore an earlier main form,
// so scopes must not be nested.
class MainFormScope {
public:
    explicit MainFormScope(QWidget* form) { SetMainForm(form); }
    ~MainFormScope() { SetMainForm(nullptr); }
};

// Copies the complete set of hooks and writes it back at the end, so a test may replace callbacks
// freely, including ones that capture its local variables.
class HooksScope {
public:
    HooksScope() : FSaved(BaseFormHooks()) {}
    ~HooksScope() { BaseFormHooks() = FSaved; }

private:
    TBaseFormHooks FSaved;
};

TEST(BaseForms, CtrlWClosesOnlyWhatMayClose)
{
    const struct {
        const char* Name;
        bool IsMain;
        bool CanClose;
        Qt::KeyboardModifiers Modifiers;
        int Key;
        bool Closes;
    } cases[] = {
        {"plain form", false, true, Qt::ControlModifier, Qt::Key_W, true},
        {"main form", true, true, Qt::ControlModifier, Qt::Key_W, false},
        {"Ctrl+Shift+W", false, true, Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_W, false},
        {"Alt+W", false, true, Qt::AltModifier, Qt::Key_W, false},
        {"Ctrl+Q", false, true, Qt::ControlModifier, Qt::Key_Q, false},
        {"refusing form", false, false, Qt::ControlModifier, Qt::Key_W, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TfmTestForm> form(CreateForm<TfmTestForm>());
        // Declared after the form so that it is destroyed first; the main form pointer is then
        // cleared while the form still exists.
        MainFormScope main(c.IsMain ? form.get() : nullptr);
        form->CanClose = c.CanClose;
        form->show();
        // The key goes to the edit, not to the form, so the shortcut has to work from a focused
        // child control.
        QTest::keyClick(form->Edit, Qt::Key(c.Key), c.Modifiers);
        // Handles pending events first, so a close that was only queued is counted too.
        QApplication::processEvents();
        EXPECT_EQ(form->isVisible(), !c.Closes);
        // Escape never closes a plain form.
        if (form->isVisible()) {
            QTest::keyClick(form->Edit, Qt::Key_Escape);
            QApplication::processEvents();
            EXPECT_TRUE(form->isVisible());
        }
    }
}

// State flags run from 0 to 7, and 8 is outside the range. Flag 0 is vsLoadingLayout, so setting
// it and 7, then clearing 0, shows that the flags do not disturb each other.
TEST(BaseForms, VisualStateAndLockCounts)
{
    std::unique_ptr<TfmTestForm> form(CreateForm<TfmTestForm>());
    EXPECT_FALSE(form->HasVisualState(8));
    form->IncludeVisualState(8); // ignored
    EXPECT_FALSE(form->HasVisualState(8));
    form->IncludeVisualState(vsLoadingLayout);
    form->IncludeVisualState(7);
    EXPECT_TRUE(form->HasVisualState(0));
    EXPECT_TRUE(form->HasVisualState(7));
    form->ExcludeVisualState(0);
    EXPECT_FALSE(form->HasVisualState(0));
    EXPECT_TRUE(form->HasVisualState(7));

    form->UnlockVisualChange(); // without a lock: stays 0, no hook
    EXPECT_EQ(form->VisualChangeCount(), 0);
    EXPECT_EQ(form->Ends, 0);
    // Locks nest. The count goes 1, 2, 1, 0, and the hooks run just at the outer pair, which
    // leaves one Begin and one End for two locks.
    form->LockVisualChange();
    form->LockVisualChange();
    EXPECT_EQ(form->VisualChangeCount(), 2);
    form->UnlockVisualChange();
    form->UnlockVisualChange();
    EXPECT_EQ(form->Begins, 1);
    EXPECT_EQ(form->Ends, 1);

    // Showing the form is one visual change; so is a Z-order change.
    form->show();
    EXPECT_EQ(form->Begins, 2);
    EXPECT_EQ(form->Ends, 2);
    EXPECT_EQ(form->Restored, 1); // a plain form's layout is restored when shown
    form->SetZOrder(true);
    // A third visual change after the lock pair and show(); the flag that marks the Z-order change
    // is already off again when the call returns.
    EXPECT_EQ(form->Begins, 3);
    EXPECT_FALSE(form->HasVisualState(vsChangingZOrder));

    form->LoadLayout();
    // The flag is up only during the load. LoadLayout() also reports LayoutRestored() once more,
    // on top of the call made by show().
    EXPECT_FALSE(form->HasVisualState(vsLoadingLayout));
    EXPECT_EQ(form->Restored, 2);
    EXPECT_EQ(form->HelpContext, 1000);
    // The section name comes from the class: TfmTestForm loses its leading T, while TTestFrame is
    // used as it stands.
    EXPECT_EQ(form->GetLocalizationSection(), QStringLiteral("fmTestForm"));
    EXPECT_EQ(form->Frame->GetLocalizationSection(), QStringLiteral("TTestFrame"));
}

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& text)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // An EXPECT is needed here because ASSERT macros return without a value and so do not compile
    // in a function that returns a string. The file is closed when the local QFile goes, before
    // the caller uses the path.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
}

// Takes one form and its frame through German, Dutch, a reload and back to the built-in texts,
// with the counters showing how many passes each step costs.
TEST(BaseForms, FormAndFrameSwitchLanguagesTogether)
{
    QTemporaryDir dir;
    TQLanguageSource source;
    // Each entry is "name=path", and its position is the language index: 0 for Deutsch, 1 for
    // Nederlands. The built-in texts are reached with -1.
    source.SetLanguages(
        {QStringLiteral("Deutsch=") +
             WriteFile(dir, QStringLiteral("de.lng"),
                       "[fmTestForm]\r\nCaption=\"Testformular\"\r\n"
                       "lblName.Caption=\"Formulartext\"\r\n"
                       "[TTestFrame]\r\nlblFrame.Caption=\"Rahmentext\"\r\n"
                       "[fmTestFormInstance]\r\nCaption=\"Nach Name\"\r\n"),
         QStringLiteral("Nederlands=") +
             WriteFile(dir, QStringLiteral("nl.lng"),
                       "[fmTestForm]\r\nCaption=\"Testformulier\"\r\n"
                       "[TTestFrame]\r\nlblFrame.Caption=\"Kadertekst\"\r\n")});
    HooksScope hooks;
    // Must come before the form is created, since the localizers of the form and of its frame have
    // their source right after creation.
    BaseFormHooks().LanguageSource = [&source] { return &source; };
    int active = -1;
    BaseFormHooks().ActiveLanguage = [&active] { return active; };

    std::unique_ptr<TfmTestForm> form(CreateForm<TfmTestForm>());
    EXPECT_EQ(form->Localizer()->Source(), &source);
    EXPECT_EQ(form->Frame->Localizer()->Source(), &source);
    // The frame has applied its language once at creation even though none is active, while the
    // form has not been told of a change. That is why the two counters stay one apart below.
    EXPECT_EQ(form->Frame->Applied, 1);
    EXPECT_EQ(form->Changed, 0);

    source.SetActiveLanguage(0);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Testformular"));
    EXPECT_EQ(form->Label->text(), QStringLiteral("Formulartext"));
    EXPECT_EQ(form->Frame->Label->text(), QStringLiteral("Rahmentext"));
    EXPECT_EQ(form->Changed, 1);
    EXPECT_EQ(form->Frame->Applied, 2);

    source.SetActiveLanguage(1);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Testformulier"));
    // A text absent from the new language falls back to the built-in one and does not keep the
    // German text shown before.
    EXPECT_EQ(form->Label->text(), QStringLiteral("Form text")); // not in the file
    EXPECT_EQ(form->Frame->Label->text(), QStringLiteral("Kadertekst"));
    EXPECT_EQ(form->Changed, 2);
    EXPECT_EQ(form->Frame->Applied, 3);

    // A form made while a language is active takes it at once.
    std::unique_ptr<TfmTestForm> late(CreateForm<TfmTestForm>());
    EXPECT_EQ(late->windowTitle(), QStringLiteral("Testformulier"));
    EXPECT_EQ(late->Frame->Label->text(), QStringLiteral("Kadertekst"));

    // Reloading goes through the built-in texts and back to the setting's language.
    active = 0;
    // The source is still at 1 while the setting now says 0. The reload passes through the
    // built-in texts and then German, two changes, so Changed goes from 2 to 4.
    form->aReloadLocalization()->trigger();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Testformular"));
    EXPECT_EQ(source.ActiveLanguage(), 0);
    EXPECT_EQ(form->Changed, 4);
    EXPECT_FALSE(form->IsReloading());

    form->LocalizeByName();
    // Read from the section with the object name, [fmTestFormInstance], which the ordinary
    // language switch passes over.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Nach Name"));

    // aLocalize follows the localization settings.
    form->BaseActions()->UpdateActions();
    EXPECT_TRUE(form->aLocalize()->isEnabled());
    active = -1;
    form->BaseActions()->UpdateActions();
    EXPECT_FALSE(form->aLocalize()->isEnabled());

    // Returns to the captured built-in texts, even for the title that LocalizeByName() has just
    // replaced.
    source.SetActiveLanguage(-1);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Test form"));
    EXPECT_EQ(form->Frame->Label->text(), QStringLiteral("Frame text"));
}

// Switching off clears the shortcuts of switchable actions, and switching on brings back the saved
// ones. Copy goes from Ctrl+C to none and back, while Refresh keeps F5 throughout.
TEST(BaseForms, FrameShortcutsOffAndOn)
{
    std::unique_ptr<TTestFrame> frame(CreateForm<TTestFrame>());
    ASSERT_EQ(frame->SavedShortcuts().size(), 2); // aPlain has none
    frame->EnableShortcuts(false);
    EXPECT_EQ(frame->Copy->ShortCut(), scNone);
    EXPECT_EQ(frame->Refresh->ShortCut(), 0x74); // not switchable
    EXPECT_EQ(frame->Plain->ShortCut(), scNone);
    frame->EnableShortcuts(true);
    EXPECT_EQ(frame->Copy->ShortCut(), scCtrl | 'C');
    EXPECT_EQ(frame->Plain->ShortCut(), scNone);
}

TEST(BaseForms, GlobalShortcutsReachActionsByName)
{
    HooksScope hooks;
    QStringList applied;
    // Runs once for each action list as it comes, so a list without the wanted action is normal
    // and the result of Find() has to be checked.
    BaseFormHooks().ApplyGlobalShortcutsToList = [&applied](TActionList* list) {
        applied << list->objectName();
        if (TAction* run = list->Find(QStringLiteral("aRun")))
            run->SetShortCut(scCtrl | 'R');
        if (TAction* copy = list->Find(QStringLiteral("aCopy")))
            copy->SetShortCut(scCtrl | scShift | 'C');
    };
    std::unique_ptr<TfmTestForm> form(CreateForm<TfmTestForm>());
    EXPECT_EQ(form->Run->ShortCut(), scCtrl | 'R');
    EXPECT_EQ(form->Frame->Copy->ShortCut(), scCtrl | scShift | 'C');
    EXPECT_TRUE(applied.contains(QStringLiteral("alMain")));
    EXPECT_TRUE(applied.contains(QStringLiteral("FrameActions")));
    EXPECT_TRUE(applied.contains(QStringLiteral("BaseActions")));
    // The frame captured its shortcuts before the global ones were applied.
    form->Frame->EnableShortcuts(false);
    form->Frame->EnableShortcuts(true);
    // The global Ctrl+Shift+C is lost after an off and on, because the saved value is the Ctrl+C
    // from the frame's own constructor.
    EXPECT_EQ(form->Frame->Copy->ShortCut(), scCtrl | 'C');
}

// Takes the place of the main form and counts the WM_MDICHILDCHANGED messages it gets, which
// arrive as Qt events. Everything is still passed on to QWidget, so the widget behaves as usual.
class TMessageCounter : public QWidget {
public:
    bool event(QEvent* event) override
    {
        if (EventTypeMessage(event->type()) == WM_MDICHILDCHANGED)
            ++Count;
        return QWidget::event(event);
    }
    int Count = 0;
};

TEST(BaseForms, MdiChildrenStartTopLeftAndTellTheMainForm)
{
    // Declared before the scope, so the main form pointer is cleared before this widget is
    // destroyed.
    TMessageCounter main;
    MainFormScope scope(&main);
    HooksScope hooks;
    QList<QWidget*> registered, unregistered;
    BaseFormHooks().RegisterChildWindow = [&](QWidget* w) { registered << w; };
    BaseFormHooks().UnregisterChildWindow = [&](QWidget* w) { unregistered << w; };

    QMdiArea area;
    area.resize(600, 400);
    area.show();
    auto* child = CreateForm<TfmChildForm>();
    QMdiSubWindow* frame = area.addSubWindow(child);
    // Moved away from the corner first, so that (1, 1) after showing can only come from the
    // placement code.
    frame->move(120, 80);
    child->LoadLayout(); // a child window reports once its layout is loaded
    frame->show();
    EXPECT_EQ(frame->pos(), QPoint(1, 1));
    EXPECT_EQ(child->MdiSubWindow(), frame);
    // The message may still be waiting in the queue, so events are processed before the count is
    // read.
    QApplication::processEvents();
    EXPECT_EQ(main.Count, 1);

    // This attribute is what makes ClosingWithFree() true. Qt deletes such a widget later, from
    // the event queue, so the child can still be read right after close().
    child->setAttribute(Qt::WA_DeleteOnClose);
    child->close();
    EXPECT_TRUE(child->ClosingWithFree());
    EXPECT_EQ(unregistered, QList<QWidget*>{child});
    // Takes the child along if it still exists, so the child must not be touched from here on. The
    // main form is told a second time.
    delete frame;
    QApplication::processEvents();
    EXPECT_EQ(main.Count, 2);

    // A plain form is no child window: the manager never hears of it.
    std::unique_ptr<TfmTestForm> plain(CreateForm<TfmTestForm>());
    plain->show();
    plain->close();
    EXPECT_TRUE(registered.isEmpty() || !registered.contains(plain.get()));
    // Still just the entry of the MDI child; closing the plain form has added none.
    EXPECT_TRUE(unregistered.size() == 1);
}

TEST(BaseForms, CtrlWClosesAnMdiChildWithItsFrame)
{
    QMdiArea area;
    area.show();
    auto* child = CreateForm<TfmChildForm>();
    auto* edit = new QLineEdit(child);
    QPointer<QMdiSubWindow> frame = area.addSubWindow(child);
    // The attribute is on the frame, so closing has to reach the frame and not stop at the child
    // inside it.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->show();
    QTest::keyClick(edit, Qt::Key_W, Qt::ControlModifier);
    QApplication::processEvents();
    // Deferred deletions are not reliably run by processEvents() outside a running event loop, so
    // they are sent explicitly; without this the frame could still exist at the check.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.isNull());
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

TEST(BaseForms, ControlHelpers)
{
    std::unique_ptr<TfmTestForm> form(CreateForm<TfmTestForm>());
    form->show();
    QWidget* panel = new QWidget(form.get());
    auto* first = new QLineEdit(panel);
    first->setObjectName(QStringLiteral("edFirst"));
    // Left without an object name on purpose: SetChildControlsEnabled() is expected to pass over
    // it.
    auto* unnamed = new QLineEdit(panel);
    panel->show();
    EXPECT_EQ(FindParentForm(first), form.get());
    EXPECT_EQ(FindParentForm(form->Frame->Label), form.get());

    form->Edit->setEnabled(false);
    EXPECT_TRUE(FocusFirstControl(panel));
    // A window that is not active cannot give its controls real focus, as happens on a test
    // display, so that case is accepted too.
    EXPECT_TRUE(first->hasFocus() || QApplication::focusWidget() == first || !form->isActiveWindow());

    SetChildControlsEnabled(panel, false);
    EXPECT_FALSE(first->isEnabled());
    EXPECT_TRUE(unnamed->isEnabled());
    EXPECT_TRUE(panel->isEnabled());
    EnableControls(panel, false);
    EXPECT_FALSE(panel->isEnabled());
    // Enabling the panel alone would leave the first edit off, because Qt remembers that it was
    // disabled itself. EnableControls() must therefore reach the children as well.
    EnableControls(panel, true);
    EXPECT_TRUE(first->isEnabled());
    EXPECT_TRUE(unnamed->isEnabled());
    EXPECT_FALSE(FocusFirstControl(nullptr));
}

} // namespace
} // namespace harlock

#include "BaseFormsTest.moc"
