// The localization editor over a private language file: lines to entries, the questions on
// switching sections, re-translation at once and a file that cannot be written.
#include "settingsdialogs/LocalF.h"

#include "dataview/editors/MemoEditFm.h"
#include "foundation/locale/LanguageSource.h"
#include "shell/dialogs/LocFm.h"
#include "shell/dialogs/dnDialogs.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace harlock {

class TLocTestFrame : public TLocalizedFrame {
    Q_OBJECT
public:
    explicit TLocTestFrame(QWidget* parent = nullptr) : TLocalizedFrame(parent)
    {
        setObjectName(QStringLiteral("frTest"));
        Label = new QLabel(QStringLiteral("Frame text"), this);
        Label->setObjectName(QStringLiteral("lblFrame"));
    }
    QLabel* Label;
};

// A window with one text of its own and one in a frame, so that two sections are involved. The
// list shows its class name, while its section lacks the leading "T".
class TfmLocTestForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TfmLocTestForm(QWidget* parent = nullptr) : TBaseForm(parent)
    {
        setObjectName(QStringLiteral("fmLocTestForm"));
        setWindowTitle(QStringLiteral("Test form"));
        Label = new QLabel(QStringLiteral("Form text"), this);
        Label->setObjectName(QStringLiteral("lblName"));
        Frame = CreateForm<TLocTestFrame>(this);
    }
    QLabel* Label;
    TLocTestFrame* Frame;
};

namespace {

// "Caption" alone is the title of the window; other keys are an object name and a property. The
// values are quoted in the file but shown without quotes in the editor.
const QByteArray kLanguage = "[fmLocTestForm]\r\nCaption=\"Testformular\"\r\n"
                             "lblName.Caption=\"Formulartext\"\r\n"
                             "[TLocTestFrame]\r\nlblFrame.Caption=\"Rahmentext\"\r\n";

class LocalizationEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        // A folder of its own for the file, so that a test can remove it while the temporary
        // directory stays.
        QDir(Dir.path()).mkpath(QStringLiteral("lang"));
        File = Dir.filePath(QStringLiteral("lang/test.lng"));
        QFile file(File);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kLanguage);
        file.close();
        // The hooks are global, so they are copied before being replaced and put back in TearDown.
        Saved = BaseFormHooks();
        Source.SetLanguages({QStringLiteral("Test=") + File});
        BaseFormHooks().LanguageSource = [this] { return &Source; };
        BaseFormHooks().ActiveLanguage = [] { return 0; };
        Source.SetActiveLanguage(0);
        // Made only after the language is active: the tests count on the form showing
        // "Testformular" from the start.
        Form.reset(CreateForm<TfmLocTestForm>());
        Editor.reset(CreateForm<TfmFormLocalize>());
        // Records the question with its buttons and takes the next answer from the front of
        // Answers. An unexpected question gets Cancel instead of blocking the test.
        Editor->Ask = [this](const QString& text, bool withCancel) {
            Questions << text + (withCancel ? " [Yes/No/Cancel]" : " [Yes/No]");
            return Answers.isEmpty() ? int(mrCancel) : Answers.takeFirst();
        };
        Editor->ShowError = [this](const QString& text) { Errors << text; };
        Editor->SetTarget(Form.get());
    }
    void TearDown() override
    {
        // The editor goes before the form it is working on, and both before the source and the
        // hooks are taken away.
        Editor.reset();
        Form.reset();
        Source.SetActiveLanguage(-1);
        BaseFormHooks() = Saved;
    }
    QByteArray FileText() const
    {
        QFile file(File);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    void Type(const QString& text)
    {
        // As a user's edit: the frame's change event marks it modified.
        Editor->frmMemo->SetText(text);
        Editor->frmMemo->SetModified(true);
    }

    QTemporaryDir Dir;
    QString File;
    TQLanguageSource Source;
    TBaseFormHooks Saved;
    std::unique_ptr<TfmLocTestForm> Form;
    std::unique_ptr<TfmFormLocalize> Editor;
    QStringList Questions, Errors;
    QList<int> Answers;
};

TEST_F(LocalizationEditor, TheWindowAndItsFramesAreListedAndTheWindowLoaded)
{
    ASSERT_EQ(Editor->bcObjList->count(), 2);
    EXPECT_EQ(Editor->bcObjList->itemText(0), QStringLiteral("TfmLocTestForm"));
    EXPECT_EQ(Editor->bcObjList->itemText(1), QStringLiteral("TLocTestFrame"));
    EXPECT_EQ(Editor->CurrentSection(), QStringLiteral("fmLocTestForm"));
    EXPECT_EQ(Editor->windowTitle(), QStringLiteral("Localization Editor - [fmLocTestForm]"));
    // One line for each key, without quotes and in the order of the file.
    EXPECT_EQ(Editor->frmMemo->GetText(), QStringLiteral("Caption=Testformular\nlblName.Caption=Formulartext"));
    EXPECT_FALSE(Editor->aSave->isEnabled());
    // The editor's own texts live under its class name without the "T".
    EXPECT_EQ(Editor->SectionOf(Editor.get()), QStringLiteral("fmFormLocalize"));
}

TEST_F(LocalizationEditor, LinesWithoutANameContinueTheValueAboveAndTheWindowFollowsAtOnce)
{
    // "zwei" and "drei" contain no "=", so they belong to lblName.Caption. The line break at the
    // very end adds nothing to the value.
    Type(QStringLiteral("Caption=Neu\nlblName.Caption=eins\nzwei\ndrei\n"));
    EXPECT_TRUE(Editor->aSave->isEnabled());
    Editor->aSave->trigger();
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
    EXPECT_FALSE(Editor->frmMemo->IsModified());
    // In memory the lines are separated by CR LF; in the file each line is quoted by itself and
    // the breaks stand between them as #13#10.
    EXPECT_EQ(Source.ReadString(QStringLiteral("fmLocTestForm"), QStringLiteral("lblName.Caption"), {}),
              QStringLiteral("eins\r\nzwei\r\ndrei"));
    EXPECT_TRUE(FileText().contains("lblName.Caption=\"eins\"#13#10\"zwei\"#13#10\"drei\"")) << FileText().constData();
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Neu"));
    EXPECT_EQ(Form->Label->text(), QStringLiteral("eins\r\nzwei\r\ndrei"));
    // Loaded again, the value shows as its three lines.
    TfmFormLocalize again;
    again.SetTarget(Form.get());
    EXPECT_EQ(again.frmMemo->GetText(), QStringLiteral("Caption=Neu\nlblName.Caption=eins\nzwei\ndrei"));
}

TEST_F(LocalizationEditor, AFrameSectionIsSavedAndTheFrameRetranslated)
{
    Editor->bcObjList->setCurrentIndex(1);
    ASSERT_EQ(Editor->CurrentSection(), QStringLiteral("TLocTestFrame"));
    // Nothing was modified, so the section changes without a question.
    EXPECT_TRUE(Questions.isEmpty());
    Type(QStringLiteral("lblFrame.Caption=Neuer Rahmen"));
    Editor->Save();
    EXPECT_EQ(Form->Frame->Label->text(), QStringLiteral("Neuer Rahmen"));
    // Saving the frame's section must leave the texts of the form as they were.
    EXPECT_EQ(Form->Label->text(), QStringLiteral("Formulartext"));
}

TEST_F(LocalizationEditor, SwitchingAsksAndCancelKeepsTheModifiedSection)
{
    const QString ask = QStringLiteral("Save changes to fmLocTestForm?");
    struct Case {
        const char* what;
        QList<int> answers;
        QString section;
        bool modified;
        QString fileValue;
        QStringList questions;
    };
    // Yes saves at once. No brings a second question that also offers Cancel: Cancel there stays
    // in the section with the edit, No drops the edit and moves on. The "Yes" case stands last
    // because it changes the file's value, which the other two expect to be "Formulartext".
    const QList<Case> cases{
        {"No, then Cancel", {mrNo, mrCancel}, "fmLocTestForm", true, "Formulartext",
         {ask + " [Yes/No]", ask + " [Yes/No/Cancel]"}},
        {"No, then No", {mrNo, mrNo}, "TLocTestFrame", false, "Formulartext",
         {ask + " [Yes/No]", ask + " [Yes/No/Cancel]"}},
        {"Yes", {mrYes}, "TLocTestFrame", false, "Geaendert", {ask + " [Yes/No]"}},
    };
    for (const Case& c : cases) {
        // The memo is unmodified at this point, so going back asks nothing; SetTarget then loads
        // the section's text afresh.
        Editor->bcObjList->setCurrentIndex(0);
        Editor->SetTarget(Form.get());
        ASSERT_EQ(Editor->CurrentSection(), QStringLiteral("fmLocTestForm")) << c.what;
        Type(QStringLiteral("Caption=Testformular\nlblName.Caption=Geaendert"));
        // Emptied only now, so that just the questions of the switch below are counted.
        Questions.clear();
        Answers = c.answers;
        Editor->bcObjList->setCurrentIndex(1);
        EXPECT_EQ(Questions, c.questions) << c.what;
        EXPECT_EQ(Editor->CurrentSection(), c.section) << c.what;
        // After Cancel the list itself must return to entry 0, or it would name another section
        // than the one being edited.
        EXPECT_EQ(Editor->bcObjList->currentIndex(), c.section == "fmLocTestForm" ? 0 : 1) << c.what;
        EXPECT_EQ(Editor->frmMemo->IsModified(), c.modified) << c.what;
        EXPECT_EQ(Source.ReadString(QStringLiteral("fmLocTestForm"), QStringLiteral("lblName.Caption"), {}),
                  c.fileValue)
            << c.what;
        // Back to a clean state for the next case.
        Editor->frmMemo->SetModified(false);
    }
}

TEST_F(LocalizationEditor, ClosingWithChangesAsksAndCancelKeepsTheEditorOpen)
{
    Editor->show();
    Type(QStringLiteral("Caption=Anders"));
    // Closing asks a single question each time, unlike switching: Cancel keeps the window open,
    // and No closes it at once, which makes two questions in all.
    Answers = {mrCancel};
    Editor->close();
    EXPECT_TRUE(Editor->isVisible());
    EXPECT_EQ(Questions.size(), 1);
    Answers = {mrNo};
    Editor->close();
    EXPECT_FALSE(Editor->isVisible());
    EXPECT_EQ(Questions.size(), 2);
    // The dropped edit "Anders" never reached the form.
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Testformular"));
}

TEST_F(LocalizationEditor, AnUnwritableFileGivesTheErrorBoxAndChangesNothing)
{
    Type(QStringLiteral("Caption=Verloren"));
    // The folder goes: the file cannot be written back.
    ASSERT_TRUE(QDir(Dir.filePath(QStringLiteral("lang"))).removeRecursively());
    Editor->aSave->trigger();
    // Must hold before the first message is read, as first() needs a list that is not empty.
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors.first().contains(File)) << Errors.first().toStdString();
    // The text is still marked as modified, so it is not lost and can be saved again.
    EXPECT_TRUE(Editor->frmMemo->IsModified());
    // The texts in use are still the file's.
    EXPECT_EQ(Source.ReadString(QStringLiteral("fmLocTestForm"), QStringLiteral("Caption"), {}),
              QStringLiteral("Testformular"));
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Testformular"));
}

} // namespace
} // namespace harlock

#include "LocalizationEditorTest.moc"
