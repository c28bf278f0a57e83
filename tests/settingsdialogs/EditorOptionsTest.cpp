/*
 * Tests the editor options dialog and the key template dialog by creating them against a private
 * settings store, working their controls and ending them with OK or Cancel. Results are then
 * looked for in the application settings in memory, in a second settings object loaded afresh from
 * the store, and in editors that were open beforehand. The application settings and the program
 * key mapping are global, so the fixtures install them before each test and take them down after
 * it. Message boxes, font and colour choosers and name prompts are replaced by callbacks, which
 * lets a test run without a user.
 */
#include "settingsdialogs/AutoReplaceFm.h"
#include "settingsdialogs/BaseEditorOptionsF.h"
#include "settingsdialogs/KeyMappingFm.h"
#include "settingsdialogs/KeyTemplateF.h"
#include "settingsdialogs/StyleEditFm.h"

#include "foundation/storing/PropStorage.h"
#include "metamodel/servers/CreatorNames.h"
#include "settings/BaseOptions.h"
#include "settings/IBOptions.h"
#include "settings/SQLToolOptions.h"
#include "settingsdialogs/OptionsControls.h"
#include "shell/BaseMainF.h"
#include "shell/GlobalDm.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/dnDialogs.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/EditorLook.h"
#include "sqleditor/ProgramKeyMapping.h"
#include "sqleditor/control/KeyMapping.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "tests/settings/SettingsTestSupport.h"
#include "tests/settingsdialogs/MessageAnswers.h"
#include "widgets/editors/Editors.h"
#include "widgets/pages/PageControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace harlock;

namespace {

// The macro has to expand to a string literal, because it is joined with the folder name at
// compile time.
QString DataFile(const char* name)
{
    return QStringLiteral(HARLOCK_TEST_DATA_DIR "/settings/") + QString::fromLatin1(name);
}

// The editor options on a private store with the program's shared key mapping; message
// boxes are answered by Answer and their texts kept in Boxes.
class EditorOptions : public test::SettingsTest {
protected:
    void SetUp() override
    {
        // The base comes first: it points the registry at the temporary file, and the settings
        // created below are saved there.
        test::SettingsTest::SetUp();
        InstallEditorStyleDefaults();
        CreateAppSettings()->ProgramFileVersion = QStringLiteral("5.5.3.52046");
        GetAppSettings()->Save();
        InstallProgramKeyMapping();
        GlobalDmHooks().LoadKeyMapping();
        // Addresses are handed over, not values, so a test can assign Answer halfway through and
        // the next box gets the new reply.
        test::AnswerMessageBoxes(&Boxes, &Answer);
    }
    void TearDown() override
    {
        // The dialog goes first, while the settings and the key mapping it was built on still
        // exist. The rest is taken down before the base class ends its own part.
        Dialog.reset();
        MessageFormShowHook = nullptr;
        RemoveProgramKeyMapping();
        RemoveEditorOptionsDialog();
        FreeAppSettings();
        RemoveEditorStyleDefaults();
        test::SettingsTest::TearDown();
    }
    // The new dialog is built before reset() deletes the previous one, so for a moment both exist.
    // The dialog is not shown; a test that needs real focus has to call show() itself.
    TfmBaseEditorOptions* Open()
    {
        Dialog.reset(CreateForm<TfmBaseEditorOptions>());
        return Dialog.get();
    }
    // Ends the dialog as its OK button would. The object stays alive until the next Open() or
    // TearDown(), so its controls can still be read.
    void Ok() { Dialog->done(QDialog::Accepted); }
    // Loads a separate settings object from the store, so a check sees what was really written and
    // not what the global settings hold in memory. The returned pointer belongs to FStored and
    // dies with the next call.
    TEditorProperties* Stored()
    {
        FStored = NewSettings();
        FStored->Load();
        return FStored->GetEditor();
    }

    std::unique_ptr<TfmBaseEditorOptions> Dialog;
    std::unique_ptr<TIBAppSettings> FStored;
    // Texts in the order the boxes appeared. The list is not emptied within a test, so tests
    // compare its size or look at the last entry.
    QStringList Boxes;
    QString Answer = QStringLiteral("Yes");
};

} // namespace

// A word of n letters has n-1 neighbouring pairs, and each gives one misprint: "alias" has four. A
// pair that differs only in case, as in "aA", gives none, and a single letter has no pair.
TEST(EditorOptionsRules, AutoMisprintsSwapNeighboursThatDiffer)
{
    const struct {
        const char* word;
        QStringList misprints;
    } rows[] = {
        {"alias", {"laias", "ailas", "alais", "alisa"}},
        {"do", {"od"}},
        {"select", {"eslect", "sleect", "seelct", "selcet", "seletc"}},
        {"a", {}},
        {"aA", {}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(TranspositionMisprints(QString::fromLatin1(row.word)), row.misprints) << row.word;
}

// A bare # is the old form of <paste>, so #Date, #Time and #Author must be recognised as wholes;
// otherwise "#Date" would come out as "<paste>Date". Numbered input markers have no old form and
// stay as they are. Marker names are read in any case, as <DATE> shows.
TEST(EditorOptionsRules, TemplateMarkersConvertBothWays)
{
    const struct {
        const char* text;
        bool toOld;
        const char* result;
    } rows[] = {
        {"SELECT <caret> FROM <marker1> WHERE <DATE> <time> <author> <paste>", true,
         "SELECT | FROM <marker1> WHERE #Date #Time #Author #"},
        {"SELECT | FROM # WHERE #Date AND #Time BY #Author", false,
         "SELECT <caret> FROM <paste> WHERE <date> AND <time> BY <author>"},
        {"/* | */", false, "/* <caret> */"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ConvertTemplateMarkers(QString::fromLatin1(row.text), row.toOld), QString::fromLatin1(row.result))
            << row.text;
    // The next number follows the highest one by value, not by text: "2" sorts after "10" as a
    // string, yet the result is 11. A text without markers starts at 1.
    EXPECT_EQ(NextInputMarker(QStringLiteral("A <marker2> B <marker10> C")), QStringLiteral("<marker11>"));
    EXPECT_EQ(NextInputMarker(QString()), QStringLiteral("<marker1>"));
}

TEST_F(EditorOptions, PagesStoreWhatTheControlsShow)
{
    TEditorProperties* global = GetAppSettings()->GetEditor();
    // Set before Open(), because the dialog edits its own copy of the editor settings. The store
    // counts milliseconds and the control shows seconds, so 1000 appears as 1.0.
    global->QuickCode.CodeDelay = 1000;
    global->General.Options |= TEditorGeneral::soBackUnindent;
    Open();
    EXPECT_DOUBLE_EQ(Dialog->edCodeDelay->value(), 1.0);
    EXPECT_EQ(Dialog->edCodeDelay->text(), QStringLiteral("1.0"));
    // Both boxes are stored the other way round: insert mode off means ReplaceMode on, and
    // trimming on means soKeepTrailingBlanks off.
    Dialog->chInsertMode->setChecked(false);
    Dialog->chTrimTrailingSpaces->setChecked(true);
    Dialog->edCodeDelay->setValue(0.5);
    Ok();
    TEditorProperties* stored = Stored();
    EXPECT_EQ(stored->QuickCode.CodeDelay, 500);
    EXPECT_TRUE(stored->General.ReplaceMode);
    EXPECT_FALSE(stored->General.Options.testFlag(TEditorGeneral::soKeepTrailingBlanks));
    // Bits without a box survive.
    EXPECT_TRUE(stored->General.Options.testFlag(TEditorGeneral::soBackUnindent));

    // Tenths whose binary value lies just below are stored as shown.
    for (double seconds : {0.3, 2.3, 4.1, 4.9}) {
        Open();
        Dialog->edCodeDelay->setValue(seconds);
        Ok();
        // The expected value is rounded to whole tenths before scaling: 2.3 gives 23.5, cut to 23,
        // then 2300. Cutting without the added half would turn a product just under 23 into 22 and
        // store 2200.
        EXPECT_EQ(Stored()->QuickCode.CodeDelay, int(seconds * 10 + 0.5) * 100) << seconds;
    }
}

TEST_F(EditorOptions, LetterInUndoLimitChangesNothing)
{
    Open();
    Dialog->edUndoLimit->setValue(50);
    Dialog->edUndoLimit->setFocus();
    QTest::keyClicks(Dialog->edUndoLimit, QStringLiteral("x"));
    EXPECT_EQ(Dialog->edUndoLimit->value(), 50);
    // The box keeps its earlier text, so the checks look at the last character and at the absence
    // of the letter: 'a' is dropped while the '8' after it is still taken.
    QTest::keyClicks(Dialog->edTabStops, QStringLiteral("a8"));
    EXPECT_EQ(Dialog->edTabStops->text().right(1), QStringLiteral("8"));
    EXPECT_FALSE(Dialog->edTabStops->text().contains(QLatin1Char('a')));
}

// The General and Display pages form one group for a reset. Each pass changes a value on both
// pages, resets from one of them, and expects both values back at their defaults, 50 and 30. The
// dialog is never accepted, so the second pass starts from unchanged settings.
TEST_F(EditorOptions, GeneralAndDisplayResetEachOther)
{
    for (const char* page : {"tsGeneral", "tsDisplay"}) {
        Open();
        Dialog->edUndoLimit->setValue(7);
        Dialog->edGutterWidth->setValue(77);
        Dialog->SelectPage(Dialog->findChild<TTabSheet*>(QString::fromLatin1(page)));
        Dialog->ResetCurrentCategoryClick();
        EXPECT_EQ(Dialog->edUndoLimit->value(), 50) << page;
        EXPECT_EQ(Dialog->edGutterWidth->value(), 30) << page;
        // Stops the test here if no box appeared, since last() must not be called on an empty
        // list.
        ASSERT_FALSE(Boxes.isEmpty());
        EXPECT_TRUE(Boxes.last().contains(QStringLiteral("will be set to default values"))) << page;
    }
    // Declining changes nothing.
    Open();
    Dialog->edUndoLimit->setValue(7);
    Dialog->SelectPage(Dialog->tsGeneral);
    Answer = QStringLiteral("No");
    Dialog->ResetCurrentCategoryClick();
    EXPECT_EQ(Dialog->edUndoLimit->value(), 7);
}

TEST_F(EditorOptions, CancelLeavesTheStoreAndTheCompletionStyles)
{
    TEditorQuickCode& global = GetAppSettings()->GetEditor()->QuickCode;
    // The next line and later ones use item 0, which an empty collection does not have.
    ASSERT_GT(global.AttrCollection.Count(), 0);
    global.AttrCollection.GetItem(0)->Font.Color = 0x00ABCDEF;
    // Saved before the dump is taken, so that the colour set above is part of the "before" text
    // and any later difference must come from the dialog.
    GetAppSettings()->Save();
    const QString before = test::DumpRegistryTree(Branch() + QStringLiteral("\\Preferences"));
    Open();
    Dialog->edUndoLimit->setValue(9);
    Dialog->chInsertMode->setChecked(!Dialog->chInsertMode->isChecked());
    // The copy's completion styles start from the Default element again.
    EXPECT_NE(Dialog->Editor()->QuickCode.AttrCollection.GetItem(0)->Font.Color, 0x00ABCDEF);
    Dialog->done(QDialog::Rejected);
    // The dialog works on a copy, so the reset of completion styles seen there must not reach the
    // global settings.
    EXPECT_EQ(global.AttrCollection.GetItem(0)->Font.Color, 0x00ABCDEF);
    EXPECT_EQ(test::DumpRegistryTree(Branch() + QStringLiteral("\\Preferences")), before);
}

TEST_F(EditorOptions, OpenEditorsFollowOnOk)
{
    // The frames exist before the dialog does, so what they show afterwards can only have reached
    // them through OK. Two are used to prove that the change goes to more than one editor.
    std::unique_ptr<TEditFrame> frames[2] = {std::unique_ptr<TEditFrame>(CreateForm<TEditFrame>()),
                                             std::unique_ptr<TEditFrame>(CreateForm<TEditFrame>())};
    Open();
    // Stands in for the font dialog; returning true means that the user accepted the font.
    Dialog->FontChooser = [](TFont& font, bool, int) {
        font.Size = 17;
        return true;
    };
    Dialog->buEditorFont->click();
    TEditorColorAttribute* key = Dialog->Editor()->Colors.GetKeyAttri();
    key->FormatType = TSyntaxFormat::ftColor;
    // Red sits in the low byte of a colour number, so 0x0000FF is expected below as QColor(255, 0,
    // 0).
    key->Font.Color = 0x0000FF;
    Dialog->chDisableLexer->setChecked(true);
    Ok();
    for (auto& frame : frames) {
        TSQLUniMemo* memo = frame->smmEdit();
        EXPECT_EQ(memo->font().pointSize(), 17);
        EXPECT_EQ(memo->Style(memo->SQLStyle(ssSQLKeyword)).Color, QColor(255, 0, 0));
        EXPECT_TRUE(frame->CodeFeaturesDisabled());
    }
    EXPECT_TRUE(GetAppSettings()->GetTools()->GetSQLScript()->DisableLexer);
    EXPECT_EQ(Stored()->Display.EditorFont.Size, 17);
}

TEST_F(EditorOptions, MenuAndFrameItemOpenTheSameDialog)
{
    InstallEditorOptionsDialog();
    TOwnerRequest request;
    QObject* made = nullptr;
    ASSERT_TRUE(CallCreator(creators::kEditorOptions, request, &made));
    ASSERT_NE(qobject_cast<TfmBaseEditorOptions*>(made), nullptr);
    // The creator hands the dialog over through the out parameter, and here the caller owns it.
    delete made;
    // The frame's item runs the creator as the main window does.
    int opened = 0;
    MessageFormShowHook = nullptr;
    // RunCreator() does not return until the dialog closes. The zero timer is therefore queued
    // beforehand and fires inside the dialog's own event loop, where it finds the dialog and
    // rejects it; without it the test would hang.
    QTimer::singleShot(0, [&opened] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<TfmBaseEditorOptions*>(w); dialog && dialog->isVisible()) {
                ++opened;
                dialog->done(QDialog::Rejected);
            }
    });
    // The call returns the dialog's result, so Rejected also shows that it was the timer's done()
    // that ended it.
    EXPECT_EQ(RunCreator(creators::kEditorOptions, request), int(QDialog::Rejected));
    EXPECT_EQ(opened, 1);
}

// A conflict is a whole key sequence that another command already has. Being the first key of a
// longer chord is no conflict, so Ctrl+K may be bound alone although the bookmark chords start
// with it.
TEST_F(EditorOptions, KeysBoundAloneAreRefusedChordPrefixesAccepted)
{
    Open();
    TKeyMappingFrame* page = Dialog->frKeyMapping;
    ASSERT_TRUE(page->FocusCommand(1008)); // Format text
    // Ctrl+/ is "Toggle comment"; Ctrl+K only begins the bookmark chords.
    ASSERT_TRUE(page->CaptureKey(Qt::Key_Slash, Qt::ControlModifier));
    const int before = page->tlKeys->topLevelItemCount();
    page->NewClick();
    // Must stop the test when it fails, because the next lines index Boxes[0].
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_TRUE(Boxes[0].startsWith(QStringLiteral("This key combination already exists"))) << Boxes[0].toStdString();
    EXPECT_TRUE(Boxes[0].endsWith(QStringLiteral("(Quick Code/Toggle comment)"))) << Boxes[0].toStdString();
    EXPECT_EQ(page->tlKeys->topLevelItemCount(), before);

    ASSERT_TRUE(page->CaptureKey(Qt::Key_K, Qt::ControlModifier));
    page->NewClick();
    // Still one box, the one from the refused key, so Ctrl+K was taken without a question.
    EXPECT_EQ(Boxes.size(), 1);
    ASSERT_EQ(page->tlKeys->topLevelItemCount(), before + 1);
    EXPECT_EQ(page->tlKeys->topLevelItem(before)->text(0), QStringLiteral("Ctrl+K"));
    // The default scheme stays as it was: the edit went into an unnamed copy.
    EXPECT_EQ(page->cbSchemeName->currentText(), QString());
    EXPECT_TRUE(page->EditedScheme() && page->EditedScheme()->Name.isEmpty());
    EXPECT_TRUE(page->WorkingMapping()->GetScheme(0)->IsDefault);
    // IndexOfKeys() takes a list of keys, so a chord would be passed as several entries; a
    // negative result means the scheme has no such binding.
    EXPECT_LT(page->WorkingMapping()->GetScheme(0)->IndexOfKeys({ShortCutToKey(TextToShortCut(QStringLiteral("Ctrl+K")))}),
              0);
}

TEST_F(EditorOptions, KeyFieldCapturesShortcutsAndIgnoresModifiersAlone)
{
    Open();
    TKeyMappingFrame* page = Dialog->frKeyMapping;
    ASSERT_TRUE(page->FocusCommand(1008));
    // A widget in a hidden window does not get the keyboard focus at once, so the dialog is shown
    // and its key page selected before setFocus().
    Dialog->show();
    Dialog->SelectPage(Dialog->tsKeyMapping);
    page->edKey->setFocus();
    QTest::keyClick(page->edKey, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(page->edKey->text(), QStringLiteral("Ctrl+S"));
    const TKeyValue captured = page->CapturedKey();
    // Pressing Shift, Ctrl or Num Lock alone must not replace the combination captured before,
    // neither in the text nor in the key value behind it.
    for (int key : {int(Qt::Key_Shift), int(Qt::Key_Control), int(Qt::Key_NumLock)})
        QTest::keyClick(page->edKey, Qt::Key(key));
    EXPECT_EQ(page->edKey->text(), QStringLiteral("Ctrl+S"));
    EXPECT_EQ(page->CapturedKey(), captured);
    EXPECT_TRUE(Dialog->isVisible());
}

TEST_F(EditorOptions, SaveAsAsksBeforeReplacingASchemeOfTheSameName)
{
    // Binds one more key to the same command with Ctrl+Alt held. The command has to be focused and
    // the key captured before NewClick(), which joins the two. A failed ASSERT leaves only this
    // lambda, and the test goes on.
    const auto bindNew = [this](TKeyMappingFrame* page, int key) {
        ASSERT_TRUE(page->FocusCommand(1008));
        ASSERT_TRUE(page->CaptureKey(key, Qt::ControlModifier | Qt::AltModifier));
        page->NewClick();
    };
    // Schemes in list order. A pending edit lives in a scheme without a name, so it shows up as an
    // empty string, here after the named ones.
    const auto namesOf = [](TKeyMapping* mapping) {
        QStringList names;
        for (int i = 0; i < mapping->GetSchemeCount(); ++i)
            names << mapping->GetScheme(i)->Name;
        return names;
    };
    Open();
    TKeyMappingFrame* page = Dialog->frKeyMapping;
    QString typed = QStringLiteral("Mine");
    // Captures typed by reference, so each later assignment to it is the name entered at the next
    // SaveAsClick().
    page->SchemeNameInput = [&typed](QString& name) {
        name = typed;
        return true;
    };
    bindNew(page, Qt::Key_K);
    page->SaveAsClick();
    EXPECT_EQ(namesOf(page->WorkingMapping()), (QStringList{QStringLiteral("Default"), QStringLiteral("Mine")}));
    EXPECT_EQ(page->cbSchemeName->currentText(), QStringLiteral("Mine"));

    // No: nothing saved, the edit stays pending.
    bindNew(page, Qt::Key_J);
    Answer = QStringLiteral("No");
    page->SaveAsClick();
    EXPECT_TRUE(Boxes.last().contains(QStringLiteral("Overwrite?")));
    EXPECT_NE(page->EditedScheme(), nullptr);
    EXPECT_EQ(namesOf(page->WorkingMapping()),
              (QStringList{QStringLiteral("Default"), QStringLiteral("Mine"), QString()}));

    // The default's name is refused without replacing anything.
    typed = QStringLiteral("Default");
    // Earlier steps have already filled Boxes, so the refusal is measured as exactly one box more
    // than now.
    const int boxes = int(Boxes.size());
    page->SaveAsClick();
    EXPECT_EQ(Boxes.size(), boxes + 1);
    EXPECT_EQ(namesOf(page->WorkingMapping()),
              (QStringList{QStringLiteral("Default"), QStringLiteral("Mine"), QString()}));

    // Yes replaces the scheme of that name, in the store too.
    typed = QStringLiteral("Mine");
    Answer = QStringLiteral("Yes");
    page->SaveAsClick();
    EXPECT_EQ(namesOf(page->WorkingMapping()), (QStringList{QStringLiteral("Default"), QStringLiteral("Mine")}));
    // Index 1 is the replaced scheme, after "Default". It must hold the Ctrl+Alt+J binding that
    // was still pending when the answer was No.
    TKeyMappingScheme* mine = page->WorkingMapping()->GetScheme(1);
    EXPECT_GE(mine->IndexOfKeys({ShortCutToKey(TextToShortCut(QStringLiteral("Ctrl+Alt+J")))}), 0);
    // A second mapping on the same registry key reads what was stored, independent of the dialog's
    // working copy. The key has to be set before RebuildSchemes() reads from it.
    TKeyMapping reread;
    reread.SetRegKey(ProgramKeyMapping()->RegKey());
    reread.RebuildSchemes();
    EXPECT_EQ(namesOf(&reread), (QStringList{QStringLiteral("Default"), QStringLiteral("Mine")}));
    // Saved schemes stay after a cancel.
    Dialog->done(QDialog::Rejected);
    // Cancel drops the dialog but not a scheme saved with Save As, which was written at once:
    // "Default" and "Mine" are both still there.
    reread.RebuildSchemes();
    EXPECT_EQ(reread.GetSchemeCount(), 2);
}

TEST_F(EditorOptions, BindingMadeHereWorksInAnOpenEditor)
{
    TSQLUniMemo memo(nullptr);
    const uint32_t pair = TextToShortCut(QStringLiteral("Ctrl+Alt+K"));
    // Makes sure the pair is not already bound to this command; otherwise the checks below would
    // pass without the dialog doing anything.
    ASSERT_NE(memo.KeyToCommand(pair), 1011);
    Open();
    TKeyMappingFrame* page = Dialog->frKeyMapping;
    ASSERT_TRUE(page->FocusCommand(1011));
    ASSERT_TRUE(page->CaptureKey(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier));
    page->NewClick();
    Ok();
    // The memo was made before the dialog and is not rebuilt, so it has to follow the shared key
    // mapping that OK changed.
    EXPECT_EQ(memo.KeyToCommand(pair), 1011);
    // Read again from the store as the next start does.
    GlobalDmHooks().LoadKeyMapping();
    EXPECT_EQ(memo.KeyToCommand(pair), 1011);
}

TEST_F(EditorOptions, ExportWritesTheCommandListWithoutHiddenCommands)
{
    // Adds two commands through the mapping's hook, one numbered -1 and one 2001. The first must
    // be missing from the export and the second must appear with its shortcut.
    ProgramKeyMapping()->OnGetExtraCommands = [](QObject*, TsqlCommands* commands) {
        commands->Add(-1, QStringLiteral("Hidden"), QStringLiteral("A command never shown"), QStringLiteral("Extra"),
                      {});
        commands->Add(2001, QStringLiteral("Shown"), QStringLiteral("An extra command"), QStringLiteral("Extra"),
                      {ShortCutToKey(TextToShortCut(QStringLiteral("Ctrl+Alt+Q")))});
    };
    // The schemes are rebuilt after the hook is set and before the dialog opens, so that the
    // dialog's page starts with the extra commands included.
    ProgramKeyMapping()->RebuildSchemes();
    Open();
    const QString file = FDir.filePath(QStringLiteral("commands.txt"));
    ASSERT_TRUE(Dialog->frKeyMapping->ExportToFile(file));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    // With this variable set, the present output becomes the expected file, and the comparison
    // that follows reads back what was just written. The inner QFile closes at the end of the
    // block, which flushes it before the file is opened again for reading.
    if (qEnvironmentVariableIsSet("HARLOCK_UPDATE_SETTINGS_DUMP")) {
        QFile expected(DataFile("keymap-export.txt"));
        ASSERT_TRUE(expected.open(QIODevice::WriteOnly | QIODevice::Truncate));
        expected.write(text);
    }
    QFile expected(DataFile("keymap-export.txt"));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    EXPECT_EQ(text, expected.readAll());
    EXPECT_FALSE(text.contains("A command never shown"));
    // A line ends with a blank after the bracketed shortcuts and then CR LF, so the file must be
    // compared as bytes.
    EXPECT_TRUE(text.contains("(Ctrl+Alt+Q) \r\n"));
}

TEST_F(EditorOptions, ElementsOutsideTheMaskAreNotListedAndKeepTheirStyle)
{
    // One bit per element, all set but the one for collation. The mask is changed before Open(),
    // because the dialog fills its element list from it.
    FScope.Kind.EditorColorElements = ~(1u << ssCollation);
    GetAppSettings()->GetEditor()->Colors.GetCollationAttri()->Font.Color = 0x112233;
    Open();
    QStringList listed;
    for (int i = 0; i < Dialog->lbElements->count(); ++i)
        listed << Dialog->lbElements->item(i)->text();
    EXPECT_EQ(listed.size(), TEditorColors::AttributeCount - 1);
    EXPECT_FALSE(listed.contains(QStringLiteral("Collation")));
    Answer = QStringLiteral("Yes");
    // Resets the styles in the dialog; the element left out by the mask must keep the colour given
    // above.
    Dialog->ResetStyle(true, false);
    Ok();
    // Stored() has to come first: it fills FStored, which the next line reads directly.
    EXPECT_EQ(Stored()->Colors.GetCollationAttri()->Font.Color, 0x112233);
    EXPECT_NE(FStored->GetEditor()->Colors.GetKeyAttri()->Font.Color, 0x112233);
}

// The highlight sample shows the debug line and breakpoints with the editor's gutter
// pictures; the completion-list sample starts each line with its kind's picture.
TEST_F(EditorOptions, SamplesShowTheGutterAndKindPictures)
{
    Open();
    TSQLUniMemo* highlight = Dialog->smmHighlightSample;
    bool bookmarkBand = false;
    for (int i = 0; i < highlight->GutterBandCount(); ++i)
        bookmarkBand = bookmarkBand || (highlight->GutterBand(i).Kind == gbBookmarks && highlight->GutterBand(i).Visible);
    EXPECT_TRUE(bookmarkBand) << "no band shows the breakpoint pictures";
    // Picks an element by its caption, as a user would; a caption that is not in the list leaves
    // the selection as it was.
    const auto select = [&](const QString& caption) {
        for (int i = 0; i < Dialog->lbElements->count(); ++i)
            if (Dialog->lbElements->item(i)->text() == caption)
                Dialog->lbElements->setCurrentRow(i);
    };
    // Breakpoint and debug line belong to the same sample line, so the check asks for the kind of
    // mark as well as the line.
    const struct {
        const char* Element;
        TLineMark Mark;
        int Line;
    } cases[] = {{"Breakpoint", lmBreakpoint, 2}, {"Disabled breakpoint", lmDisabledBreakpoint, 6}, {"Debug line", lmDebug, 2}};
    for (const auto& c : cases) {
        select(QString::fromLatin1(c.Element));
        EXPECT_TRUE(highlight->HasLineMark(c.Mark, c.Line)) << c.Element;
    }
    // A line mark takes its element's background, in the sample and in open editors.
    std::unique_ptr<TEditFrame> editor(CreateForm<TEditFrame>());
    // A fresh memo that no settings dialog has touched gives the built-in colour to compare with
    // later.
    const QColor builtIn = TSQLUniMemo(nullptr).LineMarkBackground(lmBreakpoint);
    select(QStringLiteral("Breakpoint"));
    TStyleEditFrame* style = Dialog->frHighlightStyle;
    // The type is chosen first, since with ftDefault the background controls are disabled and a
    // click on them would do nothing.
    style->cbStyle->setCurrentIndex(int(TSyntaxFormat::ftBackGround));
    style->cbBackground->ColorChooser = [](TColor& color) {
        color = 0x0000FF00;
        return true;
    };
    style->chDefBackground->setChecked(false);
    style->cbBackground->click();
    EXPECT_EQ(highlight->LineMarkBackground(lmBreakpoint), QColor(0, 255, 0));
    Dialog->ToggleHighlightElement();
    EXPECT_EQ(highlight->LineMarkBackground(lmBreakpoint), builtIn) << "a disabled element keeps the built-in colour";
    // Switched on again, so that OK at the end of the test passes the green background on to the
    // open editor.
    Dialog->ToggleHighlightElement();

    TSQLUniMemo* quick = Dialog->smmQuickCodeSample;
    TEditorColorCollection& list = Dialog->Editor()->QuickCode.AttrCollection;
    const auto expected = [&] {
        std::vector<std::pair<int, int>> lines; // line, kind
        int line = 0;
        for (int i = 0; i < list.Count(); ++i)
            if (list.GetItem(i)->Enabled) {
                if (!ObjectKindPicture(list.GetItem(i)->Tag).isNull())
                    lines.emplace_back(line, list.GetItem(i)->Tag);
                ++line;
            }
        return lines;
    };
    const auto shown = [&] {
        std::vector<std::pair<int, int>> lines;
        for (const TGutterObject& o : quick->GutterObjects())
            lines.emplace_back(o.Line, o.ImageIndex);
        return lines;
    };
    ASSERT_GT(list.Count(), 2);
    // Two empty lists would compare equal, so this makes sure there is at least one picture to
    // check.
    EXPECT_FALSE(expected().empty()) << "no completion kind has a picture";
    EXPECT_EQ(shown(), expected());
    // A disabled element leaves the sample with its picture; the lines below move up.
    Dialog->lbQuickCodeElements->setCurrentRow(0);
    Dialog->ToggleQuickCodeElement();
    // list refers to the dialog's live collection, so expected() is worked out again with the
    // first element disabled.
    EXPECT_EQ(shown(), expected());
    Ok();
    EXPECT_EQ(editor->smmEdit()->LineMarkBackground(lmBreakpoint), QColor(0, 255, 0));
}

// The style types build on each other: each later one opens more control groups, from none for
// ftDefault to background, then foreground, then font. The custom font button is the exception and
// belongs to ftCustomFont alone.
TEST_F(EditorOptions, StyleTypesDisableTheirGroups)
{
    Open();
    TStyleEditFrame* frame = Dialog->frHighlightStyle;
    Dialog->SelectHighlightElement(ssSQLKeyword);
    const struct {
        int type;
        bool background, foreground, font;
    } rows[] = {
        {TSyntaxFormat::ftDefault, false, false, false},
        {TSyntaxFormat::ftBackGround, true, false, false},
        {TSyntaxFormat::ftColor, true, true, false},
        {TSyntaxFormat::ftFontAttr, true, true, true},
        {TSyntaxFormat::ftCustomFont, true, true, true},
    };
    for (const auto& row : rows) {
        // Set before the type changes: a type without a foreground must then leave the box both
        // disabled and unticked.
        frame->chDefForeground->setChecked(row.foreground);
        frame->cbStyle->setCurrentIndex(row.type);
        EXPECT_EQ(int(Dialog->CurrentElement()->FormatType), row.type);
        // One of the two background controls may be disabled by the other, so either being enabled
        // counts as an open group.
        EXPECT_EQ(frame->cbBackground->isEnabled() || frame->chDefBackground->isEnabled(), row.background) << row.type;
        EXPECT_EQ(frame->chDefForeground->isEnabled(), row.foreground) << row.type;
        if (!row.foreground) {
            EXPECT_FALSE(frame->chDefForeground->isChecked()) << row.type;
        }
        EXPECT_EQ(frame->chBold->isEnabled(), row.font) << row.type;
        EXPECT_EQ(frame->buCustomFont->isEnabled(), row.type == TSyntaxFormat::ftCustomFont) << row.type;
    }
    // The alignment changes itself alone.
    frame->cbStyle->setCurrentIndex(TSyntaxFormat::ftFontAttr);
    frame->cbVertAlignment->setCurrentIndex(TSyntaxFormat::vaBottom);
    EXPECT_EQ(Dialog->CurrentElement()->VertAlignment, TSyntaxFormat::vaBottom);
    EXPECT_EQ(Dialog->CurrentElement()->FormatType, TSyntaxFormat::ftFontAttr);
    // A grey font-style box clicked becomes an imposed flag.
    Dialog->CurrentElement()->FormatFlags = {};
    // The flags were cleared directly in the element, so the frame has to load it again before its
    // boxes can turn grey.
    frame->SetStyle(Dialog->CurrentElement());
    ASSERT_EQ(frame->chItalic->checkState(), Qt::PartiallyChecked);
    frame->chItalic->click();
    // FormatFlags says that the element decides on italic at all, and Font.Style says what it
    // decides. The click has to set both, since a grey box becomes ticked.
    EXPECT_TRUE(Dialog->CurrentElement()->FormatFlags.testFlag(TSyntaxFormat::ffItalic));
    EXPECT_TRUE(Dialog->CurrentElement()->Font.Style.testFlag(TFont::fsItalic));
}

// A font chosen for the default element is copied to every other highlight element and to the
// completion list as well, which is why both collections are walked.
TEST_F(EditorOptions, DefaultElementFontReachesEveryElement)
{
    Open();
    Dialog->SelectHighlightElement(ssDefault);
    TStyleEditFrame* frame = Dialog->frHighlightStyle;
    // The custom font button is enabled for this type only, so the type comes before the click.
    frame->cbStyle->setCurrentIndex(TSyntaxFormat::ftCustomFont);
    frame->FontChooser = [](TFont& font) {
        font.Name = "DejaVu Serif";
        font.Size = 13;
        return true;
    };
    frame->buCustomFont->click();
    TEditorProperties* e = Dialog->Editor();
    for (int i = 0; i < TEditorColors::AttributeCount; ++i) {
        EXPECT_EQ(e->Colors.Attri(i)->Font.Name, "DejaVu Serif") << i;
        EXPECT_EQ(e->Colors.Attri(i)->Font.Size, 13) << i;
    }
    ASSERT_GT(e->QuickCode.AttrCollection.Count(), 0);
    for (int i = 0; i < e->QuickCode.AttrCollection.Count(); ++i)
        EXPECT_EQ(e->QuickCode.AttrCollection.GetItem(i)->Font.Name, "DejaVu Serif") << i;
}

TEST_F(EditorOptions, DuplicatesAreRefusedInTheirOwnListOnly)
{
    Open();
    TAutoReplaceFrame* page = Dialog->frAutoReplace;
    TEditorAutoCorrection lists;
    TSubstitution* alias = lists.Substitutions.Add();
    alias->Name = "alias";
    // The starting lists: "laias" is a misprint in use, and "ailas" becomes an ignored one below.
    for (const char* name : {"laias", "ailas"})
        alias->Misprints.Add()->Name = name;
    alias->Misprints.GetItem(1)->Ignore = true;
    page->External = &lists;
    page->LoadSettings();
    page->SelectSubstitution(0);
    TEditorAutoCorrection* working = page->Working();
    TSubstitution* word = working->GetSubstitution(0);
    ASSERT_NE(word, nullptr);
    ASSERT_EQ(page->lbIgnored->count(), 1);
    QString typed;
    page->Input = [&typed](const QString&, QString& value) {
        value = typed;
        return true;
    };
    const struct {
        const char* text;
        // Adding looks at used and ignored misprints alike, so "ailas" and "laias" are both
        // refused with a box. Blank input adds nothing and shows no box, which is why two boxes
        // are expected after four attempts.
        bool added;
    } adds[] = {{"ailas", false}, {"laias", false}, {"alais", true}, {"  ", false}};
    for (const auto& row : adds) {
        const int before = word->Misprints.Count();
        typed = QString::fromLatin1(row.text);
        page->AddMisprintClick();
        EXPECT_EQ(word->Misprints.Count(), before + (row.added ? 1 : 0)) << row.text;
    }
    EXPECT_EQ(Boxes.size(), 2);
    // Editing a used misprint into the ignored one's text is accepted.
    page->lbMisprints->setCurrentRow(0);
    page->lbMisprints->setFocus();
    typed = QStringLiteral("ailas");
    page->EditMisprintClick();
    EXPECT_EQ(word->Misprints.GetItem(0)->Name, "ailas");
    EXPECT_EQ(Boxes.size(), 2);
    // A word whose misprints are all ignored gives no line.
    for (int i = 0; i < word->Misprints.Count(); ++i)
        word->Misprints.GetItem(i)->Ignore = true;
    QStringList lines;
    working->GetReplaceList(lines);
    EXPECT_TRUE(lines.isEmpty()) << lines.join(',').toStdString();
    // "Auto" adds only the transpositions not yet there.
    word->Misprints.Clear();
    word->Misprints.Add()->Name = "ailas";
    // The misprints were changed behind the page, so the word is selected again before "Auto"
    // runs.
    page->SelectSubstitution(0);
    page->AutoClick();
    QStringList names;
    for (int i = 0; i < word->Misprints.Count(); ++i)
        names << QString::fromLatin1(word->Misprints.GetItem(i)->Name);
    // The entry that was there stays first, and the missing ones follow in the order of the
    // swapped pairs.
    EXPECT_EQ(names, (QStringList{"ailas", "laias", "alais", "alisa"}));
}

TEST_F(EditorOptions, ASubstitutionIsRenamedUnlessItsNewNameIsTaken)
{
    Open();
    TAutoReplaceFrame* page = Dialog->frAutoReplace;
    TEditorAutoCorrection lists;
    for (const char* name : {"alias", "table"})
        lists.Substitutions.Add()->Name = name;
    page->External = &lists;
    page->LoadSettings();
    QString typed;
    page->Input = [&typed](const QString&, QString& value) {
        value = typed;
        return true;
    };
    // Sorted, so that the comparison does not depend on the order in which the working list keeps
    // its words.
    auto names = [page] {
        QList<QByteArray> out;
        for (int i = 0; i < page->Working()->Substitutions.Count(); ++i)
            out << page->Working()->GetSubstitution(i)->Name;
        std::sort(out.begin(), out.end());
        return out;
    };
    page->SelectSubstitution(0);
    // The test does not assume which word the page lists first; it reads the shown one and takes
    // the other as the taken name.
    const QString first = page->lbSubstitutions->currentItem()->text();
    const QString other =
        first == QLatin1String("alias") ? QStringLiteral("table") : QStringLiteral("alias");
    // A taken name changes nothing and shows the word that has it.
    typed = other;
    page->EditSubstitutionClick();
    EXPECT_EQ(names(), (QList<QByteArray>{"alias", "table"}));
    EXPECT_EQ(page->lbSubstitutions->currentItem()->text(), other);
    typed = QStringLiteral("column");
    // This renames the word selected by the refused attempt, not the one selected first. With
    // "alias" first, the refusal moves to "table", which now becomes "column", leaving "alias" and
    // "column".
    page->EditSubstitutionClick();
    EXPECT_EQ(page->lbSubstitutions->currentItem()->text(), typed);
    QList<QByteArray> renamed{"column", first.toLatin1()};
    std::sort(renamed.begin(), renamed.end());
    EXPECT_EQ(names(), renamed);
}

TEST_F(EditorOptions, SpellCheckingResetStoresTheWordsWithMisprints)
{
    Open();
    // Emptied first, so that the words counted below can come from the reset alone.
    Dialog->frAutoReplace->Working()->Substitutions.Clear();
    Dialog->SelectPage(Dialog->tsSpellChecking);
    Dialog->ResetCurrentCategory();
    EXPECT_EQ(Dialog->frAutoReplace->Working()->GetCount(), 44);
    Ok();
    TEditorProperties* stored = Stored();
    ASSERT_EQ(stored->AutoCorrection.GetCount(), 44);
    int misprints = 0;
    for (int i = 0; i < stored->AutoCorrection.GetCount(); ++i)
        misprints += stored->AutoCorrection.GetSubstitution(i)->Misprints.Count();
    // The sum over all words shows that the misprints were stored with them, not just the names.
    EXPECT_EQ(misprints, 167);
}

namespace {

// Adds the key template dialog to the editor options fixture. The inherited Dialog stays empty
// unless a test calls Open(); these tests work on Templates, and Typed is the text entered at its
// name prompt.
class KeyTemplates : public EditorOptions {
protected:
    void SetUp() override
    {
        EditorOptions::SetUp();
        // The default templates, as the first start installs them.
        GetAppSettings()->ResetKeyTemplates();
        GetAppSettings()->Load();
        Templates.reset(CreateForm<TfmKeyTemplate>());
        Templates->LoadTemplates();
        // Reads Typed when the prompt runs, so a test sets it just before the click that asks for
        // a name.
        Templates->Input = [this](const QString&, QString& value) {
            value = Typed;
            return true;
        };
    }
    void TearDown() override
    {
        // The form is destroyed before the base class frees the application settings.
        Templates.reset();
        EditorOptions::TearDown();
    }
    std::unique_ptr<TfmKeyTemplate> Templates;
    QString Typed;
};

} // namespace

TEST_F(KeyTemplates, NamesAreUpperCaseAndUnique)
{
    // The number of default templates; later counts of 38 are these plus one added template.
    ASSERT_EQ(Templates->tlTemplates->topLevelItemCount(), 37);
    // Blanks are trimmed and letters raised before the lookup, so " sel " meets the existing SEL:
    // one box, no new row, and the existing row becomes current.
    Typed = QStringLiteral(" sel ");
    Templates->AddTemplateClick();
    EXPECT_EQ(Templates->tlTemplates->topLevelItemCount(), 37);
    EXPECT_EQ(Boxes.size(), 1);
    EXPECT_EQ(Templates->tlTemplates->currentItem()->text(1), QStringLiteral("SEL"));

    Typed = QStringLiteral("sf");
    Templates->AddTemplateClick();
    ASSERT_NE(Templates->FindRow(QStringLiteral("SF")), nullptr);
    QTest::keyClicks(Templates->smmValue, QStringLiteral("SELECT * FROM "));
    // Inserts the next input marker, which is <marker1> because the text has none yet.
    Templates->buMarkers[5]->click();
    Templates->done(QDialog::Accepted);
    TKeyTemplates* saved = GetAppSettings()->GetKeyTemplates();
    ASSERT_EQ(saved->Count(), 38);
    // A new template is stored after the 37 defaults, so it has index 37 and ADA stays first.
    EXPECT_EQ(saved->GetItem(37)->Name, "SF");
    // The stored value ends with a line break that was not typed.
    EXPECT_EQ(saved->GetItem(37)->Value, "SELECT * FROM <marker1>\r\n");
    EXPECT_FALSE(saved->GetItem(37)->OldStyle);
    EXPECT_EQ(saved->GetItem(0)->Name, "ADA");

    const QString tree = test::DumpRegistryTree(Branch() + QStringLiteral("\\KeyTemplates"));
    // Rewrites the expected dump from the present result when the variable is set; the block
    // closes the file before it is read below.
    if (qEnvironmentVariableIsSet("HARLOCK_UPDATE_SETTINGS_DUMP")) {
        QFile file(DataFile("keytemplates-after-ok.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(tree.toUtf8());
    }
    QFile file(DataFile("keytemplates-after-ok.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(tree, QString::fromUtf8(file.readAll()));
}

// OK gives open editors the case of templates and each template's marker syntax.
TEST_F(KeyTemplates, OkGivesOpenEditorsTheCaseAndTheMarkerSyntax)
{
    InstallKeyTemplatesDialog();
    std::unique_ptr<TEditFrame> frame(CreateForm<TEditFrame>());
    EXPECT_EQ(frame->TemplateCase(), tcAsIs);
    Templates->rgCase->SetItemIndex(tcUpperCase);
    Templates->done(QDialog::Accepted);
    // Undone by the test itself, since neither TearDown() removes this dialog's installation.
    RemoveKeyTemplatesDialog();
    EXPECT_EQ(frame->TemplateCase(), tcUpperCase);
    // Returns -1 for a template the editor does not have, so a missing name cannot pass for one
    // with new markers.
    const auto oldStyle = [&](const QString& name) {
        for (const TCodeTemplate& t : frame->CodeTemplates())
            if (t.Name == name)
                return t.OldStyle ? 1 : 0;
        return -1;
    };
    EXPECT_EQ(oldStyle(QStringLiteral("SEL")), 0);
    EXPECT_EQ(oldStyle(QStringLiteral("DE")), 1);
}

// Clicking the old-style box converts the text in both directions. Input markers have no old form,
// so their button is disabled and <marker2> stays in the text, while the caret marker changes
// between | and <caret>.
TEST_F(KeyTemplates, MarkerButtonsFollowTheStyle)
{
    Typed = QStringLiteral("zz");
    Templates->AddTemplateClick();
    QTest::keyClicks(Templates->smmValue, QStringLiteral("A <marker2> B <marker10> "));
    Templates->buMarkers[5]->click();
    EXPECT_TRUE(Templates->smmValue->Text().endsWith(QStringLiteral("<marker11>")));
    Templates->chOldStyle->click();
    EXPECT_FALSE(Templates->buMarkers[5]->isEnabled());
    EXPECT_TRUE(Templates->smmValue->Text().contains(QStringLiteral("<marker2>")));
    // Moves the cursor to the end, so that the marker inserted next is the last thing in the text.
    Templates->smmValue->SetSelStart(Templates->smmValue->TextLength());
    Templates->buMarkers[3]->click();
    EXPECT_TRUE(Templates->smmValue->Text().endsWith(QStringLiteral("|")));
    Templates->chOldStyle->click();
    EXPECT_TRUE(Templates->smmValue->Text().endsWith(QStringLiteral("<caret>")));
}

TEST_F(KeyTemplates, ResetBringsTheDefaultsBackAndKeepsOtherSettings)
{
    // Changed in memory without a Save() here, to see whether accepting and resetting templates
    // keeps an unrelated setting.
    GetAppSettings()->GetEditor()->General.UndoLimit = 12;
    Typed = QStringLiteral("xyz");
    Templates->AddTemplateClick();
    Templates->done(QDialog::Accepted);
    ASSERT_EQ(GetAppSettings()->GetKeyTemplates()->Count(), 38);
    Templates.reset(CreateForm<TfmKeyTemplate>());
    Templates->LoadTemplates();
    Templates->ResetToDefaultsClick();
    EXPECT_EQ(Templates->tlTemplates->topLevelItemCount(), 37);
    EXPECT_EQ(Templates->FindRow(QStringLiteral("XYZ")), nullptr);
    // The reset reaches the application settings at once, before the dialog is ended.
    EXPECT_EQ(GetAppSettings()->GetKeyTemplates()->Count(), 37);
    EXPECT_EQ(GetAppSettings()->GetEditor()->General.UndoLimit, 12);
    // Cancelling does not bring the removed template back: the store also has the 37 defaults
    // afterwards.
    Templates->done(QDialog::Rejected);
    // Loads FStored, which the next line then reads for the template count.
    EXPECT_EQ(Stored()->General.UndoLimit, 12);
    EXPECT_EQ(FStored->GetKeyTemplates()->Count(), 37);
}
