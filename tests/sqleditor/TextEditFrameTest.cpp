// The program's SQL text frame offscreen: its context menu, the misprint dictionary, large
// files, the export and drop hooks, printing and its helpers.
#include "sqleditor/EditFm.h"

#include "foundation/util/CommonClasses.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/ModelUse.h"
#include "sqleditor/control/KeyMapping.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "tests/support/FakeServerKind.h"
#include "widgets/core/Actions.h"
#include "widgets/core/ImageLists.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QTest>
#include <QPointer>
#include <QTimer>
#include <QHash>
#include <QMenu>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <mutex>
#include <thread>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// Stands in for the user: each dialog override records the text it was given, or returns a canned
// answer, so no test blocks on a modal window. The public wrappers open protected members of the
// frame to the tests, and Tables and Packages take the place of the metadata that completion would
// read from a database.
class TTestEditFrame : public TEditFrame {
public:
    using TEditFrame::TEditFrame;
    QStringList Questions;
    QStringList Informations;
    // Returned by both AskQuestion and AskQuestionWithCheck. A test that changes it has to set it
    // back before a later step relies on yes.
    bool Answer = true;
    bool CheckAnswer = false;
    // A null string, the initial state, means the user cancelled; an empty but non-null string
    // would count as an entered answer.
    QString TextAnswer;
    int Saves = 0;

    void CheckBeforeLoad(const QString& fileName) { BeforeLoadFile(fileName); }
    QString Caption(const QString& item) const { return CompletionCaption(item); }
    QString Insert(const QString& item, const QString& token = {}) { return CompletionInsertText(item, token); }
    // Returns what completion offers at the present caret, so text and caret have to be set first.
    // The tests also call it before Caption and Insert, which then refer to the list just built.
    QStringList Items()
    {
        QStringList items;
        GetCompletionItems(items);
        return items;
    }
    // Keys have to be upper case, because the lookups below upper-case the requested name; a
    // lower-case key would never be found.
    QHash<QString, QStringList> Tables;
    QHash<QString, QList<TCompletionEntry>> Packages;
    // The qualifier names exactly as the frame asked for them, before upper-casing. Tests use it
    // to see whether an alias was resolved to its table.
    QStringList Asked;
    void AddToDictionary() { AddMisprintToDictionary(); }
    void CorrectWith() { CorrectMisprintWith(); }

protected:
    bool AskQuestion(const QString& text) override
    {
        Questions << text;
        return Answer;
    }
    bool AskQuestionWithCheck(const QString& text, const QString&, bool& checked) override
    {
        Questions << text;
        checked = CheckAnswer;
        return Answer;
    }
    // The null check is what turns an unset TextAnswer into a cancelled input.
    bool AskText(const QString&, const QString&, QString& value) override
    {
        value = TextAnswer;
        return !value.isNull();
    }
    void ShowInformation(const QString& text) override { Informations << text; }
    // Counts instead of saving, so tests can check how often the frame wants the dictionary
    // stored.
    void SaveAutoCorrection() override { ++Saves; }
    QList<TCompletionEntry> PackageMembers(const QString& name) const override
    {
        return Packages.value(name.toUpper());
    }
    QStringList QualifierMembers(const QString& name) const override
    {
        // The overridden method is const while Asked is an ordinary member. The cast is well
        // defined because the fixture creates the frame as a non-const object.
        const_cast<TTestEditFrame*>(this)->Asked << name;
        return Tables.value(name.toUpper());
    }
};

// Gives each test a shown frame with default settings and an empty substitution list. Tests change
// Settings directly afterwards and the frame sees it, because it was handed the address and not a
// copy.
class TextEditFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallEditorKeyMapping(nullptr);
        Settings.SetDefaults();
        // With the list emptied, the first substitution a test adds has index 0, which the
        // dictionary test relies on.
        Settings.AutoCorrection.Substitutions.Clear();
        Frame = std::make_unique<TTestEditFrame>();
        Frame->SetEditorProperties(&Settings);
        Frame->AfterConstruction();
        Frame->resize(600, 400);
        Frame->show();
        Frame->smmEdit()->setFocus();
    }
    // The hooks are global and the tests install lambdas that capture their own locals by
    // reference. Without the reset a later test could call into a dead stack frame.
    void TearDown() override { EditFrameHooks() = TEditFrameHooks(); }
    TSQLUniMemo* memo() const { return Frame->smmEdit(); }
    // The visible items of a menu: captions, "-" for a group line, sub-menus in brackets.
    static QStringList Visible(QMenu* menu)
    {
        QStringList texts;
        for (QAction* item : menu->actions()) {
            if (!item->isVisible())
                continue;
            if (item->isSeparator())
                texts << QStringLiteral("-");
            else if (item->menu())
                texts << QLatin1Char('[') + item->text() + QLatin1Char(']');
            else
                texts << item->text();
        }
        return texts;
    }
    // Adds a dictionary entry for the correct spelling; a null misprint leaves the entry without
    // any wrong spellings.
    void AddSubstitution(const char* name, const char* misprint)
    {
        TSubstitution* substitution = Settings.AutoCorrection.Substitutions.Add();
        substitution->Name = name;
        if (misprint)
            substitution->Misprints.Add()->Name = misprint;
    }

    // Declared before Frame so that it is destroyed after it: the frame keeps a pointer to these
    // settings.
    TEditorProperties Settings;
    std::unique_ptr<TTestEditFrame> Frame;
};

// Compares hidden items too, since nothing has prepared the menu yet. A new, moved or renamed item
// has to be entered here at its exact place, ampersands included.
TEST_F(TextEditFrameTest, MenuHoldsTheItemsInDesignOrder)
{
    QStringList all;
    for (QAction* item : Frame->EditorMenu()->actions())
        all << (item->isSeparator() ? QStringLiteral("-") : item->text());
    // Sub-menus such as Markers and Debug appear by their plain caption here; the brackets come
    // only from Visible.
    const QStringList expected = {"Skip Misprint", "Skip All Misprints", "Correct All Possible Misprints", "-",
                                  "Add to Dictionary", "Correct with...", "-", "Markers", "Toggle Bookmarks",
                                  "Go to Bookmarks", "Go to Line Number", "-", "Debug", "-", "&Undo", "&Redo", "-",
                                  "Cu&t", "&Copy", "&Paste", "Select &All", "-", "&Find...", "&Replace ...",
                                  "Search Next", "Incremental Search", "-", "Load...", "Save...",
                                  "Save as Favorite Query", "-", "Export Data of Selected Query...", "-",
                                  "Preview...", "Print...", "-", "Quick Code", "-", "Properties"};
    EXPECT_EQ(all, expected);
}

// Column 2 lies inside SELCET, a known misprint. Column 11 lies inside FROM, which is none, so
// Skip Misprint disappears while the items for the whole text and for the dictionary stay.
TEST_F(TextEditFrameTest, MisprintItemsFollowTheWordAtTheCaret)
{
    AddSubstitution("SELECT", "SELCET");
    Frame->SetText(QStringLiteral("SELCET 1 FROM RDB$DATABASE"));
    struct Case {
        int Column;
        QStringList Shown; // of the misprint items
    } cases[] = {
        {2, {"Skip Misprint", "Skip All Misprints", "Correct All Possible Misprints", "Add to Dictionary",
             "Correct with..."}},
        {11, {"Skip All Misprints", "Correct All Possible Misprints", "Add to Dictionary", "Correct with..."}},
    };
    const QStringList names = {"Skip Misprint", "Skip All Misprints", "Correct All Possible Misprints",
                               "Add to Dictionary", "Correct with..."};
    for (const Case& c : cases) {
        memo()->SetCaretPos(QPoint(c.Column, 0));
        // The menu is fitted to the caret only in this call, so it has to follow each caret move,
        // here and in the other menu tests.
        Frame->PrepareEditorMenu();
        // Only the misprint items are compared; corrections and the general editing items would
        // otherwise get into the list.
        QStringList shown;
        for (const QString& item : Visible(Frame->EditorMenu()))
            if (names.contains(item))
                shown << item;
        EXPECT_EQ(shown, c.Shown) << c.Column;
    }
    // A misprint's corrections lead the menu.
    memo()->SetCaretPos(QPoint(2, 0));
    Frame->PrepareEditorMenu();
    // value(0) gives an empty string on an empty menu, so a failure shows as a mismatch and not as
    // an out-of-range access.
    EXPECT_EQ(Visible(Frame->EditorMenu()).value(0), "SELECT");
    // Without auto-correction no misprint item shows.
    Settings.AutoCorrection.Mode = TEditorAutoCorrection::scmdNone;
    Frame->PrepareEditorMenu();
    for (const QString& item : Visible(Frame->EditorMenu()))
        EXPECT_FALSE(names.contains(item)) << item.toStdString();
}

// Walks the debug items through their states: hidden outside debug mode, three items on an enabled
// breakpoint, one on a line that is merely available, then moved to the top level for a gutter
// click and back again.
TEST_F(TextEditFrameTest, DebugModeMenus)
{
    Frame->SetText(QStringLiteral("begin\n  x = 1;\nend"));
    Frame->PrepareEditorMenu();
    EXPECT_FALSE(Frame->DebugMenu()->menuAction()->isVisible());

    Frame->SetDebugMode(true);
    TBreakpoints breakpoints(memo());
    memo()->SetBreakpoints(&breakpoints);
    // Lines count from 0, so this is the line "  x = 1;", and the caret goes to the same line
    // before the menu is prepared.
    memo()->AddBreakpoint(1, bsEnabled);
    memo()->SetCaretPos(QPoint(0, 1));
    Frame->PrepareEditorMenu();
    EXPECT_TRUE(Frame->DebugMenu()->menuAction()->isVisible());
    EXPECT_EQ(Visible(Frame->DebugMenu()), (QStringList{"Toggle Breakpoint", "Breakpoint Enabled", "Breakpoint Properties..."}));
    // The check mark shows that the caret's line already has a breakpoint.
    EXPECT_TRUE(Frame->FindFrameAction("sqlBreakpointStyleToggle")->isChecked());

    // A plain breakpoint offers only the toggle.
    memo()->SetCaretPos(QPoint(0, 0));
    // bsAvailable marks a place where a breakpoint could stand. There is nothing to enable or to
    // edit yet, so the other two items are hidden.
    memo()->AddBreakpoint(0, bsAvailable);
    Frame->PrepareEditorMenu();
    EXPECT_EQ(Visible(Frame->DebugMenu()), QStringList{"Toggle Breakpoint"});

    // A right click on the gutter's first band puts the breakpoint items on top, alone.
    memo()->SetCaretPos(QPoint(0, 1));
    // Guards the next step: if x = 1 were no longer in the first gutter band, the popup below
    // would test an ordinary click.
    ASSERT_EQ(memo()->GutterBandAt(1), 0);
    // The point counts for one PrepareEditorMenu only. The second call below sets no new point and
    // finds the items in the sub-menu again.
    Frame->SetPopupPoint(QPoint(1, 5));
    Frame->PrepareEditorMenu();
    const QStringList items = Visible(Frame->EditorMenu());
    EXPECT_EQ(items.mid(0, 3), (QStringList{"Toggle Breakpoint", "Breakpoint Enabled", "Breakpoint Properties..."}));
    // Brackets are how Visible writes a sub-menu, so this says that the Debug sub-menu itself is
    // hidden while its items are on top.
    EXPECT_FALSE(items.contains("[Debug]"));
    EXPECT_FALSE(items.contains("Add to Dictionary"));
    // The next popup elsewhere has them back in the sub-menu.
    Frame->PrepareEditorMenu();
    // Three again: the items were moved back, neither lost nor doubled by the trip to the top
    // level.
    EXPECT_EQ(Visible(Frame->DebugMenu()).size(), 3);
    EXPECT_TRUE(Visible(Frame->EditorMenu()).contains("[Debug]"));
    // The memo belongs to the fixture's frame and outlives this local breakpoint list, so it has
    // to let go of the pointer before the test returns.
    memo()->SetBreakpoints(nullptr);
}

// Covers both ways into the dictionary: accepting the word as correct, and recording it as a
// misprint of something else. Each change has to be saved exactly once.
TEST_F(TextEditFrameTest, DictionaryTakesTheWordAtTheCaret)
{
    AddSubstitution("SELECT", "SELCET");
    Frame->SetText(QStringLiteral("SELCET FORM x"));
    // A known misprint is asked about and, on yes, leaves the misprint lists.
    memo()->SetCaretPos(QPoint(2, 0));
    Frame->AddToDictionary();
    ASSERT_EQ(Frame->Questions.size(), 1);
    EXPECT_TRUE(Frame->Questions.at(0).startsWith("Substitution 'SELCET' was found in the dictionary as misprint."));
    // A reference to the live list, so the checks below see later changes without fetching it
    // again.
    TSubstitutions& list = Settings.AutoCorrection.Substitutions;
    // Item 0 is SELECT, the only entry added. It stays in the list and loses only its misprint,
    // while SELCET becomes an entry of its own.
    EXPECT_EQ(list.GetItem(0)->Misprints.Count(), 0);
    EXPECT_GE(list.IndexOfName("SELCET"), 0);
    EXPECT_EQ(Frame->Saves, 1);

    // Correct With adds the word as a misprint of the typed correction.
    memo()->SetCaretPos(QPoint(8, 0));
    // The blanks around the word have to be trimmed, since the entry is looked up as plain FROM
    // below. No such entry existed, so it is created along the way.
    Frame->TextAnswer = QStringLiteral("  FROM ");
    Frame->CorrectWith();
    const int32_t from = list.IndexOfName("FROM");
    ASSERT_GE(from, 0);
    EXPECT_GE(list.GetItem(from)->Misprints.IndexOfName("FORM"), 0);
    EXPECT_EQ(Frame->Saves, 2);
    // The new misprint takes effect at once, without reloading the settings.
    EXPECT_TRUE(Frame->IsMisprint(QStringLiteral("FORM")));
    // A cancelled question changes nothing.
    Frame->TextAnswer = QString();
    Frame->CorrectWith();
    EXPECT_EQ(Frame->Saves, 2);
}

// The limit itself still loads without a question; one byte more asks. With yes as the answer the
// code features end up switched off.
TEST_F(TextEditFrameTest, LargeFilesOfferToSwitchCodeFeaturesOff)
{
    QTemporaryDir dir;
    struct Case {
        qint64 Size;
        bool Asks;
    } cases[] = {{LargeScriptFileSize, false}, {LargeScriptFileSize + 1, true}};
    for (const Case& c : cases) {
        const QString name = dir.filePath(QStringLiteral("big%1.sql").arg(c.Size));
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Resizing sets the length without writing content, which keeps the test quick and small
        // on file systems with sparse files. Only the size matters here.
        ASSERT_TRUE(file.resize(c.Size)); // sparse
        file.close();
        Frame->Questions.clear();
        Frame->Answer = true;
        // Runs just the check made ahead of loading; the file is never read into the editor.
        Frame->CheckBeforeLoad(name);
        EXPECT_EQ(Frame->Questions.size(), c.Asks ? 1 : 0) << c.Size;
        EXPECT_EQ(Frame->CodeFeaturesDisabled(), c.Asks) << c.Size;
        // Turns the code features on again. Otherwise the next case would fall under the rule
        // tested last, that no question comes when they are already off.
        Frame->SetEditFrameOption(false);
    }
    // Already off: no question.
    Frame->SetEditFrameOption(true);
    Frame->Questions.clear();
    const QString name = dir.filePath(QStringLiteral("big.sql"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(LargeScriptFileSize + 1));
    file.close();
    Frame->CheckBeforeLoad(name);
    EXPECT_TRUE(Frame->Questions.isEmpty());
}

// The export action needs both an installed hook and a selection. Whether the selected text is a
// query is checked only when the export runs.
TEST_F(TextEditFrameTest, ExportOfTheSelectedQuery)
{
    test::TFakeServerKindScope scope;
    QStringList exported;
    Frame->PrepareEditorMenu();
    Frame->SetText(QStringLiteral("select 1 from rdb$database;\nupdate t set a = 1"));
    // Positions 0 to 26 hold the first statement without its semicolon at position 26, which is
    // why the exported text below has none.
    memo()->SelectRange(0, 26);
    Frame->PrepareEditorMenu();
    EXPECT_FALSE(Frame->aExportSelQuery()->isEnabled()); // no export wizard installed
    EditFrameHooks().ExportQueryData = [&](TMetaDatabase*, const QString& query, const QString& name) {
        exported << query << name;
    };
    // Installing the hook does not change the action by itself; its enabled state is worked out
    // again here.
    Frame->PrepareEditorMenu();
    EXPECT_TRUE(Frame->aExportSelQuery()->isEnabled());
    Frame->ExportSelectedQuery();
    EXPECT_EQ(exported, (QStringList{"select 1 from rdb$database", "Query_Result"}));
    // The second statement starts at 28, after the semicolon and the line break, and its 18
    // characters end at 46. An UPDATE returns no data to export, so the user gets a message.
    memo()->SelectRange(28, 46);
    Frame->ExportSelectedQuery();
    EXPECT_EQ(Frame->Informations, QStringList{"The selected text is not a query."});
    // An empty selection disables the action again, although the hook is still installed.
    memo()->SelectRange(0, 0);
    Frame->PrepareEditorMenu();
    EXPECT_FALSE(Frame->aExportSelQuery()->isEnabled());
}

TEST_F(TextEditFrameTest, DroppedObjectsInsertTheirTextUnlessReadOnly)
{
    QObject object;
    int asked = 0;
    // Supplies the text for a dropped object; the frame itself decides whether and where to insert
    // it.
    EditFrameHooks().DropText = [&](QObject* dropped, TMetaDatabase*, QWidget*) {
        ++asked;
        EXPECT_EQ(dropped, &object);
        return QStringLiteral("EMPLOYEE");
    };
    Frame->SetText(QStringLiteral("select * from "));
    // Column 14 is the end of the text, just behind the blank after from.
    memo()->SetCaretPos(QPoint(14, 0));
    Frame->InsertExplorerObject(&object);
    EXPECT_EQ(Frame->GetText(), "select * from EMPLOYEE");
    Frame->SetReadOnly(true);
    Frame->InsertExplorerObject(&object);
    // Still one call: a read-only frame refuses the drop before it asks for the text, so the hook
    // does no needless work.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Frame->GetText(), "select * from EMPLOYEE");
}

TEST_F(TextEditFrameTest, PrintingGoesToTheReportsModuleWhenInstalled)
{
    Frame->SetText(QStringLiteral("select 1 from rdb$database"));
    QStringList printed;
    EditFrameHooks().PrintText = [&](const QString& title, TMetaDatabase*, const QString& text, bool preview) {
        printed << title << text << (preview ? "preview" : "print");
        // True tells the frame that the text has been dealt with.
        return true;
    };
    // ReportTitle is still empty here, so the default title is passed; the second call shows that
    // a title set by the owner replaces it.
    Frame->PrintOrPreview(true);
    Frame->ReportTitle = QStringLiteral("Procedure P");
    Frame->PrintOrPreview(false);
    EXPECT_EQ(printed, (QStringList{"Content of SQL editor", "select 1 from rdb$database", "preview", "Procedure P",
                                    "select 1 from rdb$database", "print"}));
    // A blank text has nothing to preview.
    printed.clear();
    // Spaces and a line break only. The hook stays uncalled, so the text is judged by its content
    // and not by its length.
    Frame->SetText(QStringLiteral("  \n "));
    Frame->PrintOrPreview(true);
    EXPECT_TRUE(printed.isEmpty());
}

// Prints to PDF and counts the pages in the file. Three lines have to fit on one page and 400 have
// to need at least two; the exact number is left open because it depends on font and paper.
TEST(TextEditFrameHelpers, PrintedTextHasAPagePerScreenful)
{
    QTemporaryDir dir;
    struct Case {
        int Lines;
        int Paper;
        QPageSize::PageSizeId Size;
    } cases[] = {{3, 0, QPageSize::A4}, {400, 1, QPageSize::Letter}};
    for (const Case& c : cases) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString name = dir.filePath(QStringLiteral("out%1.pdf").arg(c.Lines));
        printer.setOutputFileName(name);
        QStringList lines;
        for (int i = 0; i < c.Lines; ++i)
            lines << QStringLiteral("select %1 from rdb$database;").arg(i);
        PrintEditorText(&printer, QStringLiteral("Title"), lines.join('\n'), c.Paper);
        // Read back from the printer after printing, since it is PrintEditorText that sets the
        // paper: 0 gives A4 and 1 gives Letter.
        EXPECT_EQ(printer.pageLayout().pageSize().id(), c.Size);
        QFile pdf(name);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        // Latin-1 maps every byte to one character, so the binary parts of the PDF cannot disturb
        // the search.
        const QString data = QString::fromLatin1(pdf.readAll());
        // The last character class leaves out "/Type /Pages", the node of the page tree, which
        // would otherwise count as one page too many.
        static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
        const int pages = int(data.count(page));
        // Compares two truth values, so it fails both when the short text spills over and when the
        // long one is squeezed onto a single page.
        EXPECT_EQ(pages >= 2, c.Lines > 100) << c.Lines << " lines, " << pages << " pages";
        EXPECT_GE(pages, 1);
    }
}

// The word before the dot is first tried as an alias of the caret's statement and otherwise passed
// on as typed: "e." asks for EMPLOYEE, "employee." for employee. The star leads the list only when
// there are fields to list.
TEST_F(TextEditFrameTest, CompletionAfterAQualifierListsAllFieldsFirst)
{
    test::TFakeServerKindScope scope;
    Frame->Tables.insert("EMPLOYEE", {"EMP_NO", "FIRST_NAME"});
    Frame->Tables.insert("DEPARTMENT", {"DEPT_NO"});
    struct Case {
        const char* Text; // the caret at the end of the first line
        QStringList Items;
        const char* Asked;
    } cases[] = {
        {"select e.", {"*", "EMP_NO", "FIRST_NAME"}, "EMPLOYEE"}, // by the alias
        {"select employee.", {"*", "EMP_NO", "FIRST_NAME"}, "employee"},
        {"select d.", {"*", "DEPT_NO"}, "DEPARTMENT"},
        {"select x.", {}, "x"}, // neither alias nor table
    };
    for (const Case& c : cases) {
        const QString first = QString::fromLatin1(c.Text);
        // The tables stand behind the caret, so aliases have to be read from the whole statement.
        // The statement after the semicolon is there to show that it does not interfere.
        Frame->SetText(first + "\nfrom EMPLOYEE e join DEPARTMENT as d on d.DEPT_NO = e.DEPT_NO;\nselect 1 from T x2");
        memo()->SetCaretPos(QPoint(int(first.size()), 0));
        Frame->Asked.clear();
        EXPECT_EQ(Frame->Items(), c.Items) << c.Text;
        // Exactly one lookup per request, and with the resolved name.
        EXPECT_EQ(Frame->Asked, QStringList{c.Asked}) << c.Text;
    }
    Frame->SetText("select e.\nfrom EMPLOYEE e");
    memo()->SetCaretPos(QPoint(9, 0));
    Frame->Items();
    // Captioned with the caption prefix of kind 4.
    EXPECT_EQ(Frame->Caption("*"), scope.Kind.GetKindCaption(4).toLower() + " <ALL>");
    // The caption with <ALL> is for display only; what goes into the text is the bare star.
    EXPECT_EQ(Frame->Insert("*"), "*");
    EXPECT_EQ(Frame->Insert("EMP_NO"), "EMP_NO");
}

// NEW and OLD stand for the row of the trigger's table, found either in the trigger's header,
// after FOR or after ON, or in TriggerTableName. No star is offered here, unlike after a table
// alias.
TEST_F(TextEditFrameTest, OldAndNewCompleteToTheTriggerTable)
{
    test::TFakeServerKindScope scope;
    Frame->Tables.insert("EMPLOYEE", {"EMP_NO", "FIRST_NAME"});
    Frame->Tables.insert("SALES", {"PO_NUMBER"});
    const struct {
        const char* Head; // the text before the caret
        const char* Table;  // the trigger table set by the owner; empty: none
        QStringList Items;
    } cases[] = {
        {"create trigger t_bi for EMPLOYEE before insert as begin new.", "", {"EMP_NO", "FIRST_NAME"}},
        {"create trigger t_bu for EMPLOYEE before update as begin if (old.", "", {"EMP_NO", "FIRST_NAME"}},
        {"create trigger t2 active before insert or update position 3 on SALES as begin new.", "", {"PO_NUMBER"}},
        {"begin new.", "SALES", {"PO_NUMBER"}},  // the owner names the table
        {"begin new.", "", {}},                  // no trigger, nothing
    };
    for (const auto& c : cases) {
        const QString head = QString::fromLatin1(c.Head);
        Frame->TriggerTableName = QString::fromLatin1(c.Table);
        Frame->SetText(head + " end");
        // Places the caret directly behind the dot and before the appended " end", so completion
        // works in the middle of a text.
        memo()->SetSelStart(head.size());
        EXPECT_EQ(Frame->Items(), c.Items) << c.Head;
    }
    Frame->TriggerTableName.clear();
    // A quoted table name comes back with its quotes, and the quoted trigger name before it does
    // not confuse the search. The header alone is enough; no body is needed.
    EXPECT_EQ(TriggerTableOfText(QStringLiteral("CREATE OR ALTER TRIGGER \"Tr\" FOR \"My Table\" ACTIVE")),
              QStringLiteral("\"My Table\""));
}

// Packages come into play only when no table answers to the name. EMPLOYEE is entered as both, and
// the entry NEVER must not show up. Routines are listed without a star.
TEST_F(TextEditFrameTest, APackageQualifierListsItsRoutines)
{
    test::TFakeServerKindScope scope;
    Frame->Tables.insert("EMPLOYEE", {"EMP_NO"});
    // The number is the kind of the entry. It decides the inserted text below: BONUS with 27
    // becomes BONUS(), RAISE_SALARY with 26 stays as it is.
    Frame->Packages.insert("PKG", {{"RAISE_SALARY", "RAISE_SALARY", 26}, {"BONUS", "BONUS", 27}});
    Frame->Packages.insert("EMPLOYEE", {{"NEVER", "NEVER", 26}}); // a table wins
    const struct {
        const char* Text;
        QStringList Items;
    } cases[] = {
        {"execute procedure pkg.", {"RAISE_SALARY", "BONUS"}},
        {"select employee.", {"*", "EMP_NO"}},
        {"select nopkg.", {}},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.Text);
        Frame->SetText(text);
        memo()->SetSelStart(text.size());
        EXPECT_EQ(Frame->Items(), c.Items) << c.Text;
    }
    Frame->SetText(QStringLiteral("select pkg."));
    memo()->SetSelStart(11);
    // Builds the list for the new text first, as the inserted text depends on the kind of the
    // listed entry.
    Frame->Items();
    EXPECT_EQ(Frame->Insert("BONUS"), "BONUS()"); // a function gets its parentheses
    EXPECT_EQ(Frame->Insert("RAISE_SALARY"), "RAISE_SALARY");
}

// Aliases belong to the statement at the caret and variables to the whole text. The test moves the
// caret between two statements, then loads a block with parameters, and last switches both
// settings off.
TEST_F(TextEditFrameTest, AliasesAndVariablesAreMarkedAroundTheCaret)
{
    Settings.General.ResolveAliases = true;
    Settings.General.SeekVariables = true;
    const QString first = QStringLiteral("select e.EMP_NO, d.X from EMPLOYEE e join DEPT d on d.ID = e.DEPT;");
    // Starts with the line break, so positions in this statement are first.size() plus the index
    // found in it.
    const QString second = QStringLiteral("\nselect q.A from T q where e.B = 1;");
    Frame->SetText(first + second);
    memo()->SetSelStart(3);
    Frame->RefreshWordHighlights(true);
    // Alias names come in upper case and sorted, not in the order of the text, where e stands
    // before d.
    EXPECT_EQ(Frame->AliasNames(), (QStringList{"D", "E"}));
    const int alias = Frame->AliasRangeStyle();
    EXPECT_TRUE(memo()->HasRangeStyle(first.indexOf("e.EMP_NO"), alias));
    EXPECT_TRUE(memo()->HasRangeStyle(first.indexOf("d.ID"), alias));
    // The second statement has other aliases: its "e" is no alias there.
    EXPECT_FALSE(memo()->HasRangeStyle(first.size() + second.indexOf("q.A"), alias));
    EXPECT_FALSE(memo()->HasRangeStyle(first.size() + second.indexOf("e.B"), alias));
    // A caret move into the second statement re-reads the aliases there.
    memo()->SetSelStart(first.size() + 5);
    // Called without force: the caret's move to another statement has to be reason enough to read
    // the aliases again.
    Frame->RefreshWordHighlights(false);
    EXPECT_EQ(Frame->AliasNames(), QStringList{"Q"});
    EXPECT_TRUE(memo()->HasRangeStyle(first.size() + second.indexOf("q.A"), alias));
    // The old marks have to go as well, or aliases of two statements would be marked together.
    EXPECT_FALSE(memo()->HasRangeStyle(first.indexOf("e.EMP_NO"), alias));

    // Variables of the whole text, marked wherever they stand.
    const QString block = QStringLiteral(
        "execute block (a integer = ?, \"Mixed\" varchar(5) = ?) returns (total numeric(18, 2))\n"
        "as\ndeclare variable counter integer;\ndeclare x integer;\nbegin\n  total = a + counter + x;\nend");
    Frame->SetText(block);
    memo()->SetSelStart(block.indexOf("total ="));
    Frame->RefreshWordHighlights(true);
    // Input parameters, output parameters and declared variables, in the order of the text. Unlike
    // the aliases they keep their case and their quotes.
    EXPECT_EQ(Frame->VariableNames(), (QStringList{"a", "\"Mixed\"", "total", "counter", "x"}));
    // Searching for "counter +" finds the use in the body; the declaration reads "counter
    // integer".
    EXPECT_TRUE(memo()->HasRangeStyle(block.indexOf("counter +"), Frame->VariableRangeStyle()));
    // Switched off: nothing read, nothing marked.
    Settings.General.ResolveAliases = false;
    Settings.General.SeekVariables = false;
    Frame->RefreshWordHighlights(true);
    EXPECT_TRUE(Frame->AliasNames().isEmpty());
    EXPECT_TRUE(Frame->VariableNames().isEmpty());
    // The refresh has to remove marks set earlier, not merely stop adding new ones.
    EXPECT_FALSE(memo()->HasRangeStyle(block.indexOf("counter +"), Frame->VariableRangeStyle()));
}

// Runs the animation in real time for both commands, and checks where it sits, that it lets mouse
// events through and that it removes itself.
TEST_F(TextEditFrameTest, MarkersAndBookmarksAnimateWhereTheyAreSet)
{
    Frame->SetText(QStringLiteral("select 1\nfrom rdb$database"));
    memo()->SetCaretPos(QPoint(4, 1));
    for (const int command : {430, 413}) {
        ASSERT_TRUE(memo()->ExecCommand(command));
        // A QPointer turns null when the animation is deleted, which the wait below uses as its
        // signal for the end.
        QPointer<TMarkerAnimation> animation = Frame->MarkerAnimation();
        ASSERT_TRUE(animation) << command;
        EXPECT_EQ(animation->parentWidget(), memo()->viewport());
        EXPECT_TRUE(animation->isVisible());
        EXPECT_TRUE(animation->testAttribute(Qt::WA_TransparentForMouseEvents));
        ASSERT_EQ(animation->Pictures().size(), 4);
        for (int i = 1; i < 4; ++i)
            EXPECT_GT(animation->Pictures().at(i).width(), animation->Pictures().at(i - 1).width());
        // Six frames of 100 ms, then it is gone.
        // Each tick's step is taken after the animation's own handler has moved on.
        QList<int> steps{animation->Step()};
        auto* ticks = animation->findChild<QTimer*>();
        ASSERT_TRUE(ticks) << command;
        // Qt calls slots in the order of connection, so this one, connected last, sees the step
        // already advanced.
        QObject::connect(ticks, &QTimer::timeout, [&] {
            // The tick that goes past the last frame is not recorded, and the pointer is tested
            // first because the animation may be gone by then.
            if (animation && animation->Step() < int(std::size(TMarkerAnimation::Frames)))
                steps << animation->Step();
        });
        // The limit is far above the 600 ms that six frames take, so a slow machine does not fail
        // the test.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !animation; }, 60000)) << command;
        EXPECT_EQ(steps, (QList<int>{0, 1, 2, 3, 4, 5})) << command;
    }
    // Clearing a bookmark shows nothing.
    ASSERT_TRUE(memo()->ExecCommand(413));
    EXPECT_FALSE(Frame->MarkerAnimation());
    // Every gutter picture is there, the bookmarks each its own.
    for (const TGutterPicture kind : {gpDebugLine, gpBreakpoint, gpDisabledBreakpoint, gpErrorLine, gpBookmark, gpMarker})
        EXPECT_FALSE(GutterPicture(kind).isNull()) << int(kind);
    // Compared as images, pixel by pixel, so two numbers that share one picture are noticed.
    EXPECT_NE(BookmarkPicture(1).toImage(), BookmarkPicture(2).toImage());
    EXPECT_FALSE(FindThemeIcon(QStringLiteral("media-record"), 16).isEmpty());
}

// The frame only passes the request on: the same stream, the flag, and the charset by reference.
// The hook's result decides between accepted and cancelled.
TEST_F(TextEditFrameTest, CodePageChoiceGoesToTheImportSupport)
{
    QByteArray bytes("select 1");
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    int asked = 0;
    EditFrameHooks().SelectCodePage = [&](QIODevice* s, TMetaDatabase*, bool acceptUnicode, TCharsetType& charset) {
        ++asked;
        EXPECT_EQ(s, &stream);
        EXPECT_TRUE(acceptUnicode);
        charset = ctCp1251;
        return asked == 1; // the second time cancelled
    };
    TCharsetType charset = ctUndefined;
    EXPECT_TRUE(Frame->SelectCodePage(&stream, nullptr, true, charset));
    EXPECT_EQ(charset, ctCp1251);
    EXPECT_FALSE(Frame->SelectCodePage(&stream, nullptr, true, charset));
    EXPECT_EQ(asked, 2);
}

TEST_F(TextEditFrameTest, CompletionOfKeywordsAndFunctions)
{
    test::TFakeServerKindScope scope;
    // Given out of order on purpose; the offered list has to come back sorted by name.
    Frame->KeywordList = {{"SUBSTRING", TEditFrame::FunctionKind}, {"SELECT", 0}, {"COALESCE", TEditFrame::FunctionKind}};
    Frame->SetText("x = ");
    memo()->SetCaretPos(QPoint(4, 0));
    EXPECT_EQ(Frame->Items(), (QStringList{"COALESCE", "SELECT", "SUBSTRING"}));
    // A function is inserted with its parentheses, a keyword as it stands.
    EXPECT_EQ(Frame->Insert("COALESCE"), "COALESCE()");
    EXPECT_EQ(Frame->Insert("SELECT"), "SELECT");
    // A word after a character that is no delimiter gets nothing.
    Frame->SetText("x:y");
    // The caret is behind y, and the colon before that word is what suppresses the list.
    memo()->SetCaretPos(QPoint(3, 0));
    EXPECT_TRUE(Frame->Items().isEmpty());
    // Without code features nothing at all.
    Frame->SetText("x = ");
    memo()->SetCaretPos(QPoint(4, 0));
    // True switches the code features off, the same state that a large file leads to.
    Frame->SetEditFrameOption(true);
    EXPECT_TRUE(Frame->Items().isEmpty());
}

// A click on a link goes to the explorer only with a database set. In debug mode too the request
// ends there when no data object has the name, and OnLinkClicked stays silent.
TEST_F(TextEditFrameTest, LinksAskTheExplorerToLocateTheObject)
{
    test::TFakeServerKindScope scope;
    QStringList located;
    EditFrameHooks().LocateObject = [&](TMetaDatabase* database, const QString& name) {
        // The alias in front of the name shows that the frame passed on its own database.
        located << QString::fromUtf8(database->GetAlias()) + ":" + name;
    };
    Frame->SetText("select * from EMPLOYEE");
    Frame->LinkClicked("EMPLOYEE", 14); // no database: nothing
    EXPECT_TRUE(located.isEmpty());
    TIFRepository repository;
    TIFDatabase* database = repository.AddIFDatabase();
    database->SetAlias("staff");
    Frame->SetDatabase(database);
    Frame->LinkClicked("EMPLOYEE", 14);
    EXPECT_EQ(located, QStringList{"staff:EMPLOYEE"});
    // In debug mode without a data object of that name the explorer is asked as well.
    int heard = 0;
    Frame->OnLinkClicked = [&](const QPoint&, const QString&, int) { ++heard; };
    Frame->SetDebugMode(true);
    Frame->LinkClicked("EMPLOYEE", 14);
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(located.size(), 2);
    // The repository is local and owns the database, so the frame has to drop its pointer before
    // both go out of scope.
    Frame->SetDatabase(nullptr);
}

// A registration that counts as connected without a server.
class TConnectedDatabase : public TIFDatabase {
public:
    using TIFDatabase::TIFDatabase;
    bool GetConnected() const override { return true; }
};

// Where each names read of the frame ran: the database's collections are shared with the
// explorer and other windows' workers, so they are read by a worker holding the model lock.
class TNamesReadKind : public test::TFakeServerKind {
public:
    // GetCollection is const, so the counters it updates are mutable. They are filled by the
    // worker and read by the test after SetDatabase has returned.
    mutable QList<int32_t> Kinds;
    mutable int OnGuiThread = 0;
    mutable int WithoutTheLock = 0;
    TMetaItemsCollection* GetCollection(int32_t kind, TMetaDatabase* database, bool refresh) const override
    {
        // Only refreshing reads are of interest; plain lookups get no collection and are not
        // counted.
        if (!refresh)
            return nullptr;
        Kinds << kind;
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ++OnGuiThread;
        bool free = false;
        // The lock is recursive, so the thread that holds it could always take it again. Only an
        // attempt from another thread can tell whether it is held.
        std::thread probe([&] {
            std::recursive_mutex& lock = ModelLock(database);
            if (lock.try_lock()) {
                free = true;
                lock.unlock();
            }
        });
        // The result may be read only after the probe has ended; the join also keeps the captured
        // locals alive for it.
        probe.join();
        if (free)
            ++WithoutTheLock;
        return nullptr;
    }
};

TEST_F(TextEditFrameTest, TheNamesOfANewDatabaseAreReadByAWorkerHoldingTheModelLock)
{
    TNamesReadKind kind;
    test::TFakeClassFactory factory;
    TServerKindInstaller installer(&kind, &factory);
    TIFRepository repository;
    auto* database = CreateMetaObject<TConnectedDatabase>(repository.GetDatabases());
    // Asserted because the rest means nothing if the default is off: no read would happen at all.
    ASSERT_TRUE(Settings.QuickCode.RefreshCodeComplitionsNames);
    Frame->SetDatabase(database);
    // Checked directly after SetDatabase, so the call has to wait for its worker. The list also
    // fixes the order of the two kinds.
    EXPECT_EQ(kind.Kinds, (QList<int32_t>{1, 30}));
    EXPECT_EQ(kind.OnGuiThread, 0);
    EXPECT_EQ(kind.WithoutTheLock, 0);
    // Without the setting nothing is read.
    Frame->SetDatabase(nullptr);
    kind.Kinds.clear();
    Settings.QuickCode.RefreshCodeComplitionsNames = false;
    Frame->SetDatabase(database);
    EXPECT_TRUE(kind.Kinds.isEmpty());
    Frame->SetDatabase(nullptr);
}

// Keys are upper-cased and tables keep their spelling and quotes. JOB has no alias, and the WHERE
// after it must not be taken for one, which leaves three entries. The part behind UNION is read as
// well.
TEST(TextEditFrameHelpers, StatementAliases)
{
    const QHash<QString, QString> aliases = StatementAliases(
        "select * from EMPLOYEE e join \"Dept\" as d on d.ID = e.DEPT left join JOB where 1=1 "
        "union select 1 from RDB$DATABASE r");
    EXPECT_EQ(aliases.value("E"), "EMPLOYEE");
    EXPECT_EQ(aliases.value("D"), "\"Dept\"");
    EXPECT_EQ(aliases.value("R"), "RDB$DATABASE");
    EXPECT_FALSE(aliases.contains("WHERE"));
    EXPECT_FALSE(aliases.contains("ON"));
    EXPECT_EQ(aliases.size(), 3);
}

// Captions run from 0 to 23; an index on either side of that range gives an empty string.
TEST(TextEditFrameHelpers, ColourElementCaptions)
{
    EXPECT_EQ(GetColorElementCaption(0), "Default");
    EXPECT_EQ(GetColorElementCaption(8), "Table alias");
    EXPECT_EQ(GetColorElementCaption(13), "Exception");
    EXPECT_EQ(GetColorElementCaption(23), "Collation");
    EXPECT_EQ(GetColorElementCaption(24), QString());
    EXPECT_EQ(GetColorElementCaption(-1), QString());
}

TEST(TextEditFrameHelpers, SortByListOrderKeepsThePairs)
{
    // By the displayed texts, or with byName by the inserted names; pairs stay together.
    QStringList names = {"b", "a", "c"};
    QStringList shown = {"table b", "view a", "procedure c"};
    SortByListOrder(names, shown, false);
    // The displayed texts decide: "procedure c" sorts first, so c moves from the last place to the
    // first in both lists.
    EXPECT_EQ(names, (QStringList{"c", "b", "a"}));
    EXPECT_EQ(shown, (QStringList{"procedure c", "table b", "view a"}));
    SortByListOrder(names, shown, true);
    EXPECT_EQ(names, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(shown, (QStringList{"view a", "table b", "procedure c"}));
    // A longer target keeps its extra entries at the end.
    QStringList longer = {"y", "x", "extra"};
    // Two keys for three names: the first two swap places by their keys, and the third has no key
    // to be sorted by.
    QStringList keys = {"2", "1"};
    SortByListOrder(longer, keys, false);
    EXPECT_EQ(longer, (QStringList{"x", "y", "extra"}));
}

} // namespace
