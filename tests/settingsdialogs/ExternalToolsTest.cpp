/*
 * Drives the external tools and language dialogs against real application settings, then starts a
 * real process from a parsed parameter string. The fixture creates the settings before each test
 * and frees them afterwards, and tests fill the stored tools or languages before a dialog loads
 * them. Dialogs are built directly to check widgets and rows, or through a registered creator to
 * check what reaches the settings. A result of Accepted stores the changes, while the tests use 2
 * as the result that must store nothing. Modal dialogs are handled by work queued before they
 * open.
 */
#include "settingsdialogs/ExternalToolsF.h"
#include "settingsdialogs/SelectLangF.h"

#include "foundation/util/CommonClasses.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "settings/ExternalToolLaunch.h"
#include "settings/IBOptions.h"
#include "shell/dialogs/OkCancelFr.h"
#include "shell/dialogs/dnDialogs.h"
#include "tests/settings/SettingsTestSupport.h"
#include "tests/support/Eventually.h"
#include "widgets/editors/Editors.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

namespace {

// A private store with the settings object; message boxes are closed and their texts kept.
class ExternalTools : public test::SettingsTest {
protected:
    // The base fixture goes first and the settings are created after it, because tests read them
    // through GetAppSettings. The hook records a box's text, or an empty string when it has no
    // ALabel, so the size of Boxes is the number of boxes shown. The close is queued, not called
    // inside the hook, and with the form as context it is dropped if the form is destroyed first.
    void SetUp() override
    {
        test::SettingsTest::SetUp();
        ASSERT_TRUE(Folder.isValid());
        CreateAppSettings()->ProgramFileVersion = QStringLiteral("5.5.3.52046");
        MessageFormShowHook = [this](QWidget* form) {
            auto* label = form->findChild<QLabel*>(QStringLiteral("ALabel"));
            Boxes << (label ? label->text() : QString());
            QTimer::singleShot(0, form, [form] { form->close(); });
        };
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it is cleared before the fixture goes away. Both
        // dialog removals run after every test, including those that installed neither, and the
        // settings are freed before the base fixture is torn down.
        MessageFormShowHook = nullptr;
        RemoveExternalToolsDialog();
        RemoveSelectLanguageDialog();
        FreeAppSettings();
        test::SettingsTest::TearDown();
    }
    // An executable script in the private folder.
    QString Program(const QString& name, const QByteArray& body = "#!/bin/sh\nexit 0\n")
    {
        // Writing again under the same name replaces the old script. EXPECT is used because ASSERT
        // cannot return from a function with a result. The owner's execute bit lets the file be
        // started as a program.
        const QString path = Folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(body);
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    void StoreTools(const QStringList& titles)
    {
        // Replaces the stored list. Each tool gets values derived from its title and position, so
        // a mixed-up row shows: the second title "b" gets "--from b" and Ctrl+F2, as the count is
        // read after the tool is added.
        TExtTools& items = GetAppSettings()->GetExtTools()->Items;
        items.Clear();
        for (const QString& title : titles) {
            TExtTool* tool = items.Add();
            tool->Name = title.toUtf8();
            tool->ProgramFile = Program(title).toUtf8();
            tool->Params = "--from " + title.toUtf8();
            tool->WorkDir = Folder.path().toUtf8();
            tool->ShortCut = TextToShortCut(QStringLiteral("Ctrl+F%1").arg(items.Count()));
        }
    }
    static QStringList StoredTitles()
    {
        QStringList titles;
        const TExtTools& items = GetAppSettings()->GetExtTools()->Items;
        for (int i = 0; i < items.Count(); ++i)
            titles << QString::fromUtf8(items.GetItem(i)->Name);
        return titles;
    }
    static QStringList RowTitles(const TfmExternalTools& dialog)
    {
        QStringList titles;
        for (const TExternalToolInfo& info : dialog.Tools())
            titles << info.Title;
        return titles;
    }

    // Holds the scripts and serves as working directory; it is deleted with its contents when the
    // fixture is destroyed.
    QTemporaryDir Folder;
    QStringList Boxes;
};

// A modal tool dialog, filled and closed with OK once it shows.
void WhenToolDialogShows(const std::function<void(TfmAddExtTool*)>& fill)
{
    // Must be called before the code that opens the dialog, since that call blocks and the timer
    // fires inside the dialog's own event loop. The callback is copied into the timer because it
    // runs after this function has returned.
    QTimer::singleShot(0, [fill] {
        auto* dialog = qobject_cast<TfmAddExtTool*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        fill(dialog);
        dialog->frmOkCancel->buOK->click();
        // If OK was refused the dialog is still open, and the blocked caller would wait forever.
        // Closing it with 2 turns that into a failed expectation.
        if (dialog->isVisible())
            dialog->done(2);
    });
}

TEST_F(ExternalTools, OkNeedsTitleAndProgram)
{
    struct Case {
        const char* title;
        const char* program;
        bool ok;
    };
    // Both fields must be non-empty, but the text is neither trimmed nor checked against the disk
    // at this stage: a single space in each is enough to enable OK.
    const std::vector<Case> cases = {
        {"", "", false}, {"Diff", "", false}, {"", "/bin/true", false}, {"Diff", "/bin/true", true}, {" ", " ", true},
    };
    // One dialog serves all cases, so the button has to follow each text change and not just the
    // initial state.
    std::unique_ptr<TfmAddExtTool> dialog(CreateForm<TfmAddExtTool>());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + "|" + c.program);
        dialog->edTitle->setText(QString::fromUtf8(c.title));
        dialog->edProgram->setText(QString::fromUtf8(c.program));
        EXPECT_EQ(dialog->frmOkCancel->buOK->isEnabled(), c.ok);
    }
}

TEST_F(ExternalTools, TitleIsCutOnlyForANewTool)
{
    const QString program = Program(QStringLiteral("tool"));
    // Longer than the 255 characters a new tool's title may have, so the same text shows both the
    // cut and its absence.
    const QString title(300, QLatin1Char('t'));
    WhenToolDialogShows([&](TfmAddExtTool* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("New External Tool"));
        dialog->edTitle->setText(title);
        dialog->edProgram->setText(program);
        dialog->edParams->setText(QStringLiteral("-a b"));
    });
    const std::optional<TExternalToolInfo> added = AddToolDialog();
    ASSERT_TRUE(added.has_value());
    EXPECT_EQ(added->Title, title.left(255));
    EXPECT_EQ(added->Program, program);
    EXPECT_EQ(added->Params, QStringLiteral("-a b"));

    // Starts with the 255-character title from the first half. Editing writes back through the
    // reference and keeps all 300 characters.
    TExternalToolInfo edited = *added;
    WhenToolDialogShows([&](TfmAddExtTool* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Edit External Tool Info"));
        EXPECT_EQ(dialog->edProgram->text(), program);
        dialog->edTitle->setText(title);
    });
    ASSERT_TRUE(EditToolDialog(edited));
    EXPECT_EQ(edited.Title, title);
}

TEST_F(ExternalTools, AMissingProgramKeepsTheDialogOpen)
{
    std::unique_ptr<TfmAddExtTool> dialog(CreateForm<TfmAddExtTool>());
    const QString program = Program(QStringLiteral("editor"));
    // The fields are title, working directory, parameters, program and shortcut, in that order.
    dialog->SetInfo({QStringLiteral("Editor"), QString(), QString(), program, 0});
    dialog->show();
    // The file exists when the dialog is filled and vanishes before the click, so the check has to
    // happen on OK. The dialog then stays visible with its result still 0.
    QFile::remove(program);
    dialog->frmOkCancel->buOK->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), 0);
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_EQ(Boxes[0], QStringLiteral("File is not found: %1.").arg(program));
    // The same dialog must recover once the path is valid: it closes as accepted, and the box
    // count stays at 1.
    dialog->edProgram->setText(Program(QStringLiteral("other")));
    dialog->frmOkCancel->buOK->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
    EXPECT_EQ(Boxes.size(), 1);
}

TEST_F(ExternalTools, HotKeyBoxTakesOnlyWholeKeys)
{
    struct Case {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
    };
    // Each case starts from F2, so an expected "F2" means the key press was ignored and the old
    // shortcut kept. The accepted combination is displayed with Shift before Ctrl.
    const std::vector<Case> cases = {
        {"Ctrl alone", Qt::Key_Control, Qt::ControlModifier, "F2"},
        {"Ctrl+Shift+F5", Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier, "Shift+Ctrl+F5"},
        {"Meta refused", Qt::Key_A, Qt::MetaModifier, "F2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh dialog for each case keeps an accepted key from leaking into the next one.
        std::unique_ptr<TfmAddExtTool> dialog(CreateForm<TfmAddExtTool>());
        dialog->SetInfo({QStringLiteral("T"), QString(), QString(), QStringLiteral("/bin/true"),
                         TextToShortCut(QStringLiteral("F2"))});
        dialog->HotKeyPressed(c.key, c.modifiers);
        EXPECT_EQ(dialog->edShortCut->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(dialog->Info(false).ShortCut, TextToShortCut(QString::fromLatin1(c.text)));
    }
    // Without SetInfo there is no shortcut: the box is empty and the value is 0.
    std::unique_ptr<TfmAddExtTool> empty(CreateForm<TfmAddExtTool>());
    EXPECT_TRUE(empty->edShortCut->text().isEmpty());
    EXPECT_EQ(empty->Info(true).ShortCut, TShortCut(0));
}

TEST_F(ExternalTools, UpAndDownFollowTheFocusedRow)
{
    StoreTools({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    std::unique_ptr<TfmExternalTools> dialog(CreateForm<TfmExternalTools>());
    dialog->LoadTools(GetAppSettings()->GetExtTools());
    TSingleListFrame* frame = dialog->frmTools;
    struct Case {
        int focused;
        bool up, down, edit;
    };
    // The top row cannot go up and the last cannot go down, while editing and deleting need only a
    // focused row. Index -1 stands for no focus and disables all four actions.
    for (const Case& c : std::vector<Case>{{0, false, true, true}, {1, true, true, true}, {2, true, false, true},
                                           {-1, false, false, false}}) {
        SCOPED_TRACE(c.focused);
        frame->tlItems->SetFocusedNode(c.focused >= 0 ? frame->tlItems->Items(c.focused) : nullptr);
        // The updates are called by hand, so the check does not depend on an event loop refreshing
        // the actions.
        frame->UpdateActions();
        dialog->UpdateActions();
        EXPECT_EQ(frame->aMoveItemUp->isEnabled(), c.up);
        EXPECT_EQ(frame->aMoveItemDown->isEnabled(), c.down);
        EXPECT_EQ(dialog->aEditTool->isEnabled(), c.edit);
        EXPECT_EQ(dialog->aDeleteTool->isEnabled(), c.edit);
    }
}

TEST_F(ExternalTools, RowsMoveByKeysAndDrops)
{
    struct Case {
        const char* what;
        std::function<void(TSingleListFrame*)> move;
        const char* order;
    };
    // Plays a drag in two steps, the hover that decides acceptance and then the drop. The drop is
    // delivered even when the hover refused it, so dropping a row on itself must also be harmless
    // in the move handler.
    const auto drop = [](int row, int target) {
        return [row, target](TSingleListFrame* frame) {
            TcxTreeList* list = frame->tlItems;
            bool accept = false;
            list->OnDragOverNodes(list, {list->Items(row)}, list->Items(target), accept);
            ASSERT_EQ(accept, row != target);
            list->OnMoveTo(list, {list->Items(row)}, list->Items(target));
        };
    };
    // Calls the move method directly, bypassing the action's enabled state. The method itself
    // therefore has to leave the order alone at either end of the list.
    const auto focusAnd = [](int row, void (TSingleListFrame::*move)()) {
        return [row, move](TSingleListFrame* frame) {
            frame->tlItems->SetFocusedNode(frame->tlItems->Items(row));
            (frame->*move)();
        };
    };
    // A dropped row takes the index its target had. Moving up, d dropped on b lands before it
    // (a,d,b,c); moving down, a dropped on c lands after it (b,c,a,d).
    const std::vector<Case> cases = {
        {"up from the middle", focusAnd(1, &TSingleListFrame::MoveItemUp), "b,a,c,d"},
        {"up from the top", focusAnd(0, &TSingleListFrame::MoveItemUp), "a,b,c,d"},
        {"down before the last", focusAnd(2, &TSingleListFrame::MoveItemDown), "a,b,d,c"},
        {"down from the end", focusAnd(3, &TSingleListFrame::MoveItemDown), "a,b,c,d"},
        {"dropped on a row above", drop(3, 1), "a,d,b,c"},
        {"dropped on a row below", drop(0, 2), "b,c,a,d"},
        {"dropped on the last row", drop(1, 3), "a,c,d,b"},
        {"dropped on itself", drop(2, 2), "a,b,c,d"},
    };
    StoreTools({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    // Rows are reloaded from the settings for each case, because a move changes the dialog's rows
    // and the next expected order assumes a,b,c,d.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<TfmExternalTools> dialog(CreateForm<TfmExternalTools>());
        dialog->LoadTools(GetAppSettings()->GetExtTools());
        c.move(dialog->frmTools);
        EXPECT_EQ(RowTitles(*dialog).join(QLatin1Char(',')), QString::fromLatin1(c.order));
    }
}

TEST_F(ExternalTools, OkStoresTheRowsAndCancelNothing)
{
    InstallExternalToolsDialog();
    StoreTools({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    TExtTool before;
    // A copy and not a pointer, since accepting the dialog may rewrite the stored items.
    before.Assign(GetAppSettings()->GetExtTools()->Items.GetItem(2));
    const QString added = Program(QStringLiteral("added"));
    // Performs the same edits whatever the result. From a,b,c: deleting row 0 gives b,c; moving
    // row 1 up gives c,b; adding gives c,b,new; editing row 1 gives c,renamed,new.
    const auto run = [&](int result) {
        TOwnerRequest request;
        QObject* object = nullptr;
        // Finds the dialog through the creator registered by the install call above, so that call
        // must come first. The lambda owns the returned object and deletes it on both paths.
        CallCreator(creators::kExternalTools, request, &object);
        auto* dialog = qobject_cast<TfmExternalTools*>(object);
        EXPECT_NE(dialog, nullptr);
        if (!dialog) {
            delete object;
            return;
        }
        // These callbacks replace the modal tool dialog, so AddTool and EditTool return at once
        // with known values.
        dialog->OnAddTool = [&] {
            return std::optional<TExternalToolInfo>(
                {QStringLiteral("new"), QStringLiteral("/tmp"), QStringLiteral("x y"), added, 0});
        };
        dialog->OnEditTool = [](TExternalToolInfo& info) {
            info.Title = QStringLiteral("renamed");
            info.Params = QStringLiteral("--edited");
            return true;
        };
        dialog->frmTools->tlItems->SetFocusedNode(dialog->frmTools->tlItems->Items(0));
        dialog->DeleteTool();
        dialog->frmTools->tlItems->SetFocusedNode(dialog->frmTools->tlItems->Items(1));
        dialog->frmTools->MoveItemUp();
        dialog->AddTool();
        dialog->frmTools->tlItems->SetFocusedNode(dialog->frmTools->tlItems->Items(1));
        dialog->EditTool();
        dialog->done(result);
        delete dialog;
    };
    // The cancelled run comes first: it must leave a,b,c untouched, which is also the starting
    // point the accepted run needs.
    run(2);
    EXPECT_EQ(StoredTitles(), QStringList({"a", "b", "c"}));
    run(QDialog::Accepted);
    EXPECT_EQ(StoredTitles(), QStringList({"c", "renamed", "new"}));
    const TExternalTools* tools = GetAppSettings()->GetExtTools();
    // Tool c moved from index 2 to 0 and must keep its program, parameters, directory and
    // shortcut, not just its title.
    const TExtTool* kept = tools->Items.GetItem(0);
    EXPECT_EQ(kept->ProgramFile, before.ProgramFile);
    EXPECT_EQ(kept->Params, before.Params);
    EXPECT_EQ(kept->WorkDir, before.WorkDir);
    EXPECT_EQ(kept->ShortCut, before.ShortCut);
    EXPECT_EQ(tools->Items.GetItem(1)->Params, QByteArray("--edited"));
    EXPECT_EQ(tools->Items.GetItem(2)->ProgramFile, added.toUtf8());
    EXPECT_EQ(tools->Items.GetItem(2)->WorkDir, QByteArray("/tmp"));
}

TEST(ExternalToolLaunch, ParametersBecomeLiteralArguments)
{
    struct Case {
        const char* params;
        QStringList arguments;
    };
    // Spaces separate arguments and runs of them collapse. Only double quotes group; single quotes
    // and shell characters stay literal. Quotes may start mid-word, so pre"fix a"b gives "prefix
    // ab", and an unclosed quote runs to the end. A doubled quote inside quotes yields one quote
    // character, while a bare pair yields an empty argument.
    const std::vector<Case> cases = {
        {"", {}},
        {"-a  -b", {"-a", "-b"}},
        {"\"a file.sql\" x", {"a file.sql", "x"}},
        {"'single quoted'", {"'single", "quoted'"}},
        {"a;rm -rf x", {"a;rm", "-rf", "x"}},
        {"$(touch pwned) `id`", {"$(touch", "pwned)", "`id`"}},
        {"\"$(touch pwned)\"", {"$(touch pwned)"}},
        {"a|b>c&&d %PATH% ${HOME}", {"a|b>c&&d", "%PATH%", "${HOME}"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"\"\" x", {"", "x"}},
        {"pre\"fix a\"b \"open", {"prefix ab", "open"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        EXPECT_EQ(ExternalToolArguments(QString::fromUtf8(c.params)), c.arguments);
    }
}

// The program gets the hostile parameters as its own arguments; no shell ever sees them.
TEST_F(ExternalTools, ATaskStartsWithoutAShell)
{
    // The output path travels in the environment, so the argument list holds nothing but the
    // parsed parameters. The script prints one argument per line, and its own name contains a
    // space to show that the program path is not split either.
    const QString out = Folder.filePath(QStringLiteral("args.txt"));
    const QString program =
        Program(QStringLiteral("echo args"), "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$OUT\"\n");
    const TExternalToolLaunch launch = ExternalToolLaunchOf(
        program, QStringLiteral("\"$(touch pwned)\" ;touch pwned2 `touch pwned3` \"a b\""), Folder.path());
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OUT"), out);
    process.setProcessEnvironment(environment);
    // Relative names resolve here, so a touch command that did run would leave its file in the
    // folder checked at the end.
    process.setWorkingDirectory(launch.WorkDir);
    process.start(launch.Program, launch.Arguments);
    // False covers both a failed start and a run longer than ten seconds.
    ASSERT_TRUE(process.waitForFinished(10000));
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              QStringLiteral("$(touch pwned)\n;touch\npwned2\n`touch\npwned3`\na b\n"));
    for (const char* name : {"pwned", "pwned2", "pwned3"})
        EXPECT_FALSE(QFile::exists(Folder.filePath(QString::fromLatin1(name)))) << name;
}

TEST_F(ExternalTools, LanguageListSelectsTheActiveOne)
{
    struct Case {
        int languages;
        int active;
        int row;
    };
    TAppLocalization* localization = GetAppSettings()->GetLocalization();
    // Row 0 is the default entry, so language i sits at row i + 1: with two languages, active 1
    // selects row 2. An index outside the list, such as 2 or -5, falls back to row 0, which reads
    // back as -1.
    for (const Case& c : std::vector<Case>{{0, -1, 0}, {0, 0, 0}, {2, -1, 0}, {2, 1, 2}, {2, 2, 0}, {2, -5, 0}}) {
        SCOPED_TRACE(testing::Message() << c.languages << " languages, active " << c.active);
        // The settings object is shared by all cases, so languages from the previous one are
        // removed first.
        localization->GetLanguages()->Clear();
        for (int i = 0; i < c.languages; ++i) {
            TAppLanguage* language = localization->GetLanguages()->Add();
            language->Name = QByteArray("Language ") + QByteArray::number(i);
        }
        localization->ActiveLanguage = c.active;
        std::unique_ptr<TfmSelectLanguage> dialog(CreateForm<TfmSelectLanguage>());
        dialog->Fill(localization);
        // Asserted, because the item lookups below would dereference null if rows were missing.
        ASSERT_EQ(dialog->lbLangs->count(), c.languages + 1);
        EXPECT_EQ(dialog->lbLangs->item(0)->text(), QStringLiteral("Default - no localization (English)"));
        // With no languages, the last row is the default entry, already checked above.
        if (c.languages > 0) {
            EXPECT_EQ(dialog->lbLangs->item(c.languages)->text(), QStringLiteral("Language %1").arg(c.languages - 1));
        }
        EXPECT_EQ(dialog->lbLangs->currentRow(), c.row);
        EXPECT_EQ(dialog->ChosenLanguage(), c.row - 1);
    }
}

TEST_F(ExternalTools, LanguageChoiceAppliesOnlyOnOk)
{
    InstallSelectLanguageDialog();
    TAppLocalization* localization = GetAppSettings()->GetLocalization();
    for (const char* name : {"Deutsch", "Polski"})
        localization->GetLanguages()->Add()->Name = name;
    localization->ActiveLanguage = 0;
    // Takes a list row, not a language index: row 2 means language 1 and row 0 means -1. A failed
    // assertion leaves only this lambda, not the test.
    const auto run = [](int row, bool ok) {
        TOwnerRequest request;
        QObject* made = nullptr;
        CallCreator(creators::kSelectLanguage, request, &made);
        auto* dialog = qobject_cast<TfmSelectLanguage*>(made);
        ASSERT_NE(dialog, nullptr);
        dialog->lbLangs->setCurrentRow(row);
        dialog->done(ok ? int(QDialog::Accepted) : 2);
        delete dialog;
    };
    // Cancelling with another row selected must keep language 0; the same row with OK then changes
    // it to 1.
    run(2, false);
    EXPECT_EQ(localization->ActiveLanguage, 0);
    run(2, true);
    EXPECT_EQ(localization->ActiveLanguage, 1);
    run(0, true);
    EXPECT_EQ(localization->ActiveLanguage, -1);
    // A choice outside the languages changes nothing.
    EXPECT_FALSE(ApplyLanguageChoice(localization, 2));
    EXPECT_EQ(localization->ActiveLanguage, -1);
    // -1 is a valid choice, and applying it succeeds even though it is already active.
    EXPECT_TRUE(ApplyLanguageChoice(localization, -1));
}

TEST_F(ExternalTools, DoubleClickChoosesTheLanguage)
{
    std::unique_ptr<TfmSelectLanguage> dialog(CreateForm<TfmSelectLanguage>());
    dialog->Fill(GetAppSettings()->GetLocalization());
    dialog->show();
    // The signal is emitted directly, without simulating a mouse. Row 0 exists even when no
    // languages are stored, and the dialog must end with the same result as OK.
    emit dialog->lbLangs->itemDoubleClicked(dialog->lbLangs->item(0));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
}

} // namespace
