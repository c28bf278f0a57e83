/*
 * Checks a localizer that puts the texts of a language file on a window and puts the built-in ones
 * back. Each test writes its files to a temporary folder, lists them in a source as name=path, and
 * binds a localizer to the source and a window. From then on a switch of the source's active
 * language is enough to change the window. TestForm gives its visible texts as one list, so a test
 * compares the whole window before and after a switch. The way back, from window to file, is
 * checked on the bytes that SaveTexts leaves on disk.
 */
#include "foundation/locale/FormLocalizer.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace harlock {
namespace {

// The file closes when the function returns, so the text is on disk before a source opens the
// path. A function with a result cannot use the ASSERT macros, hence the EXPECT.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& text)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
}

// Reads the raw bytes without translating line ends, so a check can ask for \r\n as stored.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// A window as the program builds them: labels in a container, a button bound to an action,
// a menu, a frame with its own action, and a combo box whose items are a list text.
struct TestForm {
    // Parent, directly or through other widgets, of all the objects below, and so their owner; the
    // plain pointers need no cleanup and are valid as long as the form is.
    QWidget window;
    QLabel* name;
    QLabel* empty;
    QPushButton* ok;
    QToolButton* openButton;
    QAction* open;
    QMenu* file;
    QWidget* frame;
    QAction* toggle;
    QComboBox* kind;

    TestForm()
    {
        // The window's object name is the section of the language file that its texts are read
        // from, here [fmMain].
        window.setObjectName(QStringLiteral("fmMain"));
        window.setWindowTitle(QStringLiteral("Main Window"));
        auto* layout = new QVBoxLayout(&window);
        auto* box = new QWidget(&window); // unnamed container: transparent for keys
        layout->addWidget(box);
        name = new QLabel(QStringLiteral("Name:"), box);
        name->setObjectName(QStringLiteral("lblName"));
        // Created without a text on purpose: the German file has an entry for it, but a label that
        // is empty in the program must stay empty and is not saved.
        empty = new QLabel(box);
        empty->setObjectName(QStringLiteral("lblEmpty"));
        ok = new QPushButton(QStringLiteral("OK"), &window);
        ok->setObjectName(QStringLiteral("btnOk"));
        ok->setToolTip(QStringLiteral("Accept the input"));
        open = new QAction(QStringLiteral("Open"), &window);
        open->setObjectName(QStringLiteral("aOpen"));
        open->setToolTip(QStringLiteral("Open a file"));
        openButton = new QToolButton(&window);
        openButton->setObjectName(QStringLiteral("btnOpen"));
        // A tool button shows the text of its default action, so translating the action changes
        // the button as well.
        openButton->setDefaultAction(open);
        // The dependency "Caption=Action.Caption" follows this property from the button to its
        // action. The action is stored as a QObject pointer.
        openButton->setProperty("Action", QVariant::fromValue<QObject*>(open));
        auto* bar = new QMenuBar(&window);
        file = bar->addMenu(QStringLiteral("File"));
        file->setObjectName(QStringLiteral("mnuFile"));
        file->addAction(open);
        frame = new QWidget(&window);
        frame->setObjectName(QStringLiteral("frmEdit"));
        // Makes the frame a level of its own in the keys: the action in it is found as
        // "frmEdit.aCaseToggle", while the label in the unnamed box is plain "lblName".
        SetLocalizationOwner(frame);
        toggle = new QAction(QStringLiteral("Toggle Case"), frame);
        toggle->setObjectName(QStringLiteral("aCaseToggle"));
        kind = new QComboBox(&window);
        kind->setObjectName(QStringLiteral("cbKind"));
        // The second item holds a comma and the third holds quotes, the two characters that a
        // comma-separated list has to protect.
        kind->addItems({QStringLiteral("Table"), QStringLiteral("View, virtual"),
                        QStringLiteral("say \"hi\"")});
    }

    // The order is part of the contract: the language test changes entries by index, 0 for the
    // title, 5 for the action and 7 for the button that shows it.
    QStringList texts() const
    {
        QStringList items;
        for (int i = 0; i < kind->count(); ++i)
            items << kind->itemText(i);
        return {window.windowTitle(),
                name->text(),
                empty->text(),
                ok->text(),
                ok->toolTip(),
                open->text(),
                open->toolTip(),
                openButton->text(),
                file->title(),
                toggle->text(),
                items.join(QLatin1Char('|'))};
    }
};

// A combo box keeps its items as a list and not as one text, so the localizer is given a pair of
// functions to read and write them. Each test that uses "Items" calls this itself and can
// therefore run alone.
void registerComboItems()
{
    RegisterLocalizerListProperty("QComboBox", QStringLiteral("Items"),
                                  {[](QObject* o) {
                                       // The cast relies on the class name given at registration:
                                       // the functions are meant for combo boxes only.
                                       auto* combo = static_cast<QComboBox*>(o);
                                       QStringList items;
                                       for (int i = 0; i < combo->count(); ++i)
                                           items << combo->itemText(i);
                                       return items;
                                   },
                                   [](QObject* o, const QStringList& items) {
                                       auto* combo = static_cast<QComboBox*>(o);
                                       // Stops at the shorter of the two lists. A translation with
                                       // too few items leaves the rest as they are, and one with
                                       // too many adds none, so indexes the program relies on keep
                                       // their meaning.
                                       for (int i = 0; i < combo->count() && i < items.size(); ++i)
                                           combo->setItemText(i, items[i]);
                                   }});
}

// The literals are split after \x96 and \xB6 because the next letter, f, is a hex digit and would
// be read as part of the escape. #13#10 stands for a line break inside a text. The entry for
// lblEmpty and the empty btnOk.Caption must both leave the form unchanged.
const QByteArray kGerman = "[General Settings]\r\nBiDiMode=1\r\n"
                           "[fmMain]\r\n"
                           "Caption=\"Hauptfenster\"\r\n"
                           "lblName.Caption=\"Name:\"#13#10\"(Pflicht)\"\r\n"
                           "lblEmpty.Caption=\"nie\"\r\n"
                           "btnOk.Hint=\"Eingabe annehmen\"\r\n"
                           "aOpen.Caption=\"\xC3\x96"
                           "ffnen\"\r\n"
                           "aOpen.Hint=\"Datei \xC3\xB6"
                           "ffnen\"\r\n"
                           "mnuFile.Caption=\"Datei\"\r\n"
                           "frmEdit.aCaseToggle.Caption=\"Gro\xC3\x9F/klein\"\r\n"
                           "cbKind.Items=Tabelle,\"Sicht, virtuell\",\"sag \"\"hallo\"\"\"\r\n"
                           "btnOk.Caption=\r\n";
// Holds only the title and one action, so that the other texts have to come from the program.
const QByteArray kFrench = "[fmMain]\r\n"
                           "Caption=\"Fen\xC3\xAAtre principale\"\r\n"
                           "aOpen.Caption=\"Ouvrir\"\r\n";

TEST(FormLocalizer, FormSwitchesLanguagesAndBack)
{
    // Without this the localizer would have no way to read or set the "Items" named below.
    registerComboItems();
    QTemporaryDir dir;
    TQLanguageSource source;
    source.SetLanguages(
        {QStringLiteral("German=") + writeFile(dir, QStringLiteral("de.lng"), kGerman),
         QStringLiteral("French=") + writeFile(dir, QStringLiteral("fr.lng"), kFrench)});
    TestForm form;
    form.window.show();
    // Taken before the localizer exists; later comparisons with the built-in state all use this
    // copy.
    const QStringList builtIn = form.texts();

    auto* localizer = new TQFormLocalizer(&form.window);
    localizer->SetPropNames(
        {QStringLiteral("Caption"), QStringLiteral("Hint"), QStringLiteral("Items")});
    // A caption or hint that comes from an action is handled at the action, so the button and the
    // action cannot drift apart.
    localizer->SetDependencies(
        {QStringLiteral("Caption=Action.Caption"), QStringLiteral("Hint=Action.Hint")});
    localizer->SaveOptions |= soIncludeFrames;
    // No language is active yet, so binding leaves the texts alone; the switch below makes the
    // first change.
    localizer->SetSource(&source);

    source.SetActiveLanguage(0);
    // Entry 1 gets its line break from the codes, entry 2 stays empty although the file has a text
    // for it, entry 3 keeps "OK" because the stored caption is empty, and entries 5 and 7 change
    // together.
    EXPECT_EQ(form.texts(),
              (QStringList{QStringLiteral("Hauptfenster"), QStringLiteral("Name:\r\n(Pflicht)"),
                           QString(), QStringLiteral("OK"), QStringLiteral("Eingabe annehmen"),
                           QStringLiteral(u"Öffnen"), QStringLiteral(u"Datei öffnen"),
                           QStringLiteral(u"Öffnen"), QStringLiteral("Datei"),
                           QStringLiteral(u"Groß/klein"),
                           QStringLiteral("Tabelle|Sicht, virtuell|sag \"hallo\"")}));

    EXPECT_EQ(form.window.layoutDirection(), Qt::RightToLeft); // the language's reading order

    // Texts the French file lacks fall back to the built-in ones.
    source.SetActiveLanguage(1);
    // The French file has no BiDiMode, so the direction set by the German one must not linger.
    EXPECT_EQ(form.window.layoutDirection(), Qt::LeftToRight);
    // The expected list starts from the built-in texts and not the German ones: a German text left
    // over from the previous language would fail the comparison.
    QStringList french = builtIn;
    french[0] = QStringLiteral(u"Fenêtre principale");
    french[5] = french[7] = QStringLiteral("Ouvrir");
    EXPECT_EQ(form.texts(), french);

    // Index -1 means no language, which brings back the built-in texts.
    source.SetActiveLanguage(-1);
    EXPECT_EQ(form.texts(), builtIn);
    // The snapshot is given up once it has been put back; the next activation has to take a new
    // one.
    EXPECT_TRUE(localizer->Originals().isEmpty());

    source.SetActiveLanguage(0);
    EXPECT_EQ(form.window.windowTitle(), QStringLiteral("Hauptfenster"));
    // Dropping "Hint" while a language is active puts the built-in hints back at once.
    localizer->SetPropNames({QStringLiteral("Caption"), QStringLiteral("Items")});
    EXPECT_EQ(form.ok->toolTip(), QStringLiteral("Accept the input"));
    EXPECT_EQ(form.open->toolTip(), QStringLiteral("Open a file"));
    // Only the hints go back; captions are still in the list of names and stay German.
    EXPECT_EQ(form.window.windowTitle(), QStringLiteral("Hauptfenster"));
    // The hints already restored must survive this second restore along with everything else.
    source.SetActiveLanguage(-1);
    EXPECT_EQ(form.texts(), builtIn);
}

// A text editor's document is localized only while it still holds what the localizer saw or
// wrote; content the program put there (a log, a loaded document) survives language changes.
TEST(FormLocalizer, DocumentTextTheProgramChangedIsKept)
{
    QTemporaryDir dir;
    TQLanguageSource source;
    // The section is the window's object name again, and the keys end in "Text", the one property
    // name this localizer is given.
    source.SetLanguages({QStringLiteral("German=") +
                         writeFile(dir, QStringLiteral("de.lng"),
                                   "[fmLog]\r\nmemInfo.Text=\"Hinweis\"\r\n"
                                   "memLog.Text=\"Protokoll\"\r\n")});
    QWidget window;
    window.setObjectName(QStringLiteral("fmLog"));
    auto* info = new QPlainTextEdit(QStringLiteral("Note"), &window);
    info->setObjectName(QStringLiteral("memInfo"));
    auto* log = new QPlainTextEdit(QStringLiteral("Log"), &window);
    log->setObjectName(QStringLiteral("memLog"));
    auto* localizer = new TQFormLocalizer(&window);
    localizer->SetPropNames({QStringLiteral("Text")});
    localizer->SetSource(&source);

    source.SetActiveLanguage(0);
    EXPECT_EQ(info->toPlainText(), QStringLiteral("Hinweis"));
    EXPECT_EQ(log->toPlainText(), QStringLiteral("Protokoll"));

    // The localizer last wrote "Protokoll" here, so from now on the document differs from what it
    // knows.
    log->setPlainText(QStringLiteral("line 1\nline 2"));
    source.SetActiveLanguage(-1);
    // The untouched document is restored as usual, so the changed one beside it is skipped for
    // itself alone and not because the restore stopped.
    EXPECT_EQ(info->toPlainText(), QStringLiteral("Note"));
    EXPECT_EQ(log->toPlainText(), QStringLiteral("line 1\nline 2"));
    source.SetActiveLanguage(0);
    EXPECT_EQ(info->toPlainText(), QStringLiteral("Hinweis"));
    // The program's content is also safe from a new translation, not just from the restore.
    EXPECT_EQ(log->toPlainText(), QStringLiteral("line 1\nline 2"));
}

TEST(FormLocalizer, SavesTextsUnderTheirKeys)
{
    registerComboItems();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.lng"));
    TQLanguageSource source;
    // The path names a file that does not exist yet; saving creates it.
    source.SetLanguages({QStringLiteral("New=") + path});
    TestForm form;
    // The button now has an action, but its "OK" is not the action's "Open". Such a caption is
    // saved under the button's own key, while a caption equal to the action's is left out.
    form.ok->setProperty("Action", QVariant::fromValue<QObject*>(form.open)); // caption differs
    auto* localizer = new TQFormLocalizer(&form.window);
    localizer->SetPropNames(
        {QStringLiteral("Caption"), QStringLiteral("Hint"), QStringLiteral("Items")});
    localizer->SetDependencies(
        {QStringLiteral("Caption=Action.Caption"), QStringLiteral("Hint=Action.Hint")});
    localizer->SetSource(&source);
    // The texts are saved to the file of the active language, so one has to be chosen first.
    source.SetActiveLanguage(0);
    localizer->SaveTexts();
    QByteArray saved = readFile(path);
    // The window's own caption has no component name before it.
    EXPECT_TRUE(saved.contains("[fmMain]\r\nCaption=\"Main Window\"\r\n")) << saved.constData();
    EXPECT_TRUE(saved.contains("lblName.Caption=\"Name:\""));
    EXPECT_TRUE(saved.contains("aOpen.Caption=\"Open\""));
    EXPECT_TRUE(saved.contains("btnOk.Caption=\"OK\""));
    EXPECT_TRUE(saved.contains("mnuFile.Caption=\"File\""));
    // Quoted twice. The list itself is Table,"View, virtual","say ""hi""" and is then stored as
    // one text, which doubles each quote in it and adds a pair around the whole. The three quotes
    // after hi thus become six, and the closing one makes seven.
    EXPECT_TRUE(saved.contains(
        "cbKind.Items=\"Table,\"\"View, virtual\"\",\"\"say \"\"\"\"hi\"\"\"\"\"\"\""));
    EXPECT_FALSE(saved.contains("btnOpen.Caption")); // saved once, under its action
    EXPECT_FALSE(saved.contains("lblEmpty"));
    EXPECT_FALSE(saved.contains("aCaseToggle")); // frames only with soIncludeFrames

    // The option is read at each save, so the second call adds the frame's text to the same file.
    localizer->SaveOptions |= soIncludeFrames;
    localizer->SaveTexts();
    saved = readFile(path);
    EXPECT_TRUE(saved.contains("frmEdit.aCaseToggle.Caption=\"Toggle Case\""));

    // The saved list reads back as the same items.
    form.kind->setItemText(0, QStringLiteral("changed"));
    source.SetActiveLanguage(-1);
    source.SetActiveLanguage(0);
    EXPECT_EQ(form.kind->itemText(0), QStringLiteral("Table"));
    // The quotes are back to one pair, so reading undoes both layers of quoting.
    EXPECT_EQ(form.kind->itemText(2), QStringLiteral("say \"hi\""));

    // Excluded components are neither saved nor localized.
    localizer->SetExcluded({QStringLiteral("lblName")});
    // Needed for the check below: the earlier saves already wrote lblName.Caption, and without
    // clearing first that old entry would remain in the file.
    localizer->ClearBeforeSave = true;
    localizer->SaveTexts();
    EXPECT_FALSE(readFile(path).contains("lblName"));
}

// When the source already has a language, binding translates at once. The built-in texts must be
// recorded before that, or the later switch to -1 would have only German texts to restore.
TEST(FormLocalizer, BindingToAnActiveSourceTakesTheSnapshotFirst)
{
    QTemporaryDir dir;
    TQLanguageSource source;
    source.SetLanguages(
        {QStringLiteral("German=") + writeFile(dir, QStringLiteral("de.lng"), kGerman)});
    source.SetActiveLanguage(0);
    TestForm form;
    auto* localizer = new TQFormLocalizer(&form.window);
    // No property names were set, so this also shows that captions and hints are covered by
    // default.
    localizer->SetSource(&source);
    EXPECT_EQ(form.window.windowTitle(), QStringLiteral("Hauptfenster"));
    EXPECT_EQ(form.ok->toolTip(), QStringLiteral("Eingabe annehmen"));
    source.SetActiveLanguage(-1);
    EXPECT_EQ(form.window.windowTitle(), QStringLiteral("Main Window"));
    EXPECT_EQ(form.ok->toolTip(), QStringLiteral("Accept the input"));

    try {
        // A window takes one localizer. The second constructor throws and names the window, and
        // the first goes on working, as the rest of the test shows.
        TQFormLocalizer second(&form.window);
        ADD_FAILURE();
    } catch (const EQLocalError& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("'fmMain' already contains instance of TQFormLocalizer class!"));
    }
    try {
        // Without an owner there is no window to localize, so a null one is refused in the
        // constructor.
        TQFormLocalizer orphan(nullptr);
        ADD_FAILURE();
    } catch (const EQLocalError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Owner is not specified!"));
    }

    // The section can be chosen before localizing; a destroyed source restores the texts.
    auto other = std::make_unique<TQLanguageSource>();
    other->SetLanguages({QStringLiteral("X=") + writeFile(dir, QStringLiteral("x.lng"),
                                                          "[MainForm]\r\nCaption=\"Other\"\r\n")});
    // The file has [MainForm] while the window is called fmMain, so only a replaced section finds
    // the caption. The handler must be in place before SetSource, since binding to an active
    // source localizes immediately.
    localizer->OnBeforeLocalize = [](QObject*, QString& section) {
        section = QStringLiteral("MainForm");
    };
    other->SetActiveLanguage(0);
    localizer->SetSource(other.get());
    EXPECT_EQ(form.window.windowTitle(), QStringLiteral("Other"));
    // The source goes while its language is on the window; the localizer has to restore the texts
    // and drop its pointer by itself.
    other.reset();
    EXPECT_EQ(form.window.windowTitle(), QStringLiteral("Main Window"));
    EXPECT_EQ(localizer->Source(), nullptr);
}

TEST(FormLocalizer, PathsAndCommaText)
{
    TestForm form;
    EXPECT_EQ(TQFormLocalizer::GetComponentPath(form.toggle, &form.window),
              QStringLiteral("frmEdit.aCaseToggle"));
    // The box that holds the label has no name and leaves no trace in the path.
    EXPECT_EQ(TQFormLocalizer::GetComponentPath(form.name, &form.window),
              QStringLiteral("lblName"));
    // Asked for itself, the window gives its own name, yet the path of its property, below, is
    // only "Caption": the section already names the window.
    EXPECT_EQ(TQFormLocalizer::GetComponentPath(&form.window, &form.window),
              QStringLiteral("fmMain"));
    EXPECT_EQ(
        TQFormLocalizer::GetPropertyPath(&form.window, &form.window, QStringLiteral("Caption")),
        QStringLiteral("Caption"));
    // A blank property name gives an empty path, not a path ending in a dot.
    EXPECT_EQ(TQFormLocalizer::GetPropertyPath(form.ok, &form.window, QStringLiteral(" ")),
              QString());
    // An object outside the window has no path to it, which is reported as an empty string.
    QObject outsider;
    outsider.setObjectName(QStringLiteral("x"));
    EXPECT_EQ(TQFormLocalizer::GetComponentPath(&outsider, &form.window), QString());

    // The hard cases for a round trip: a blank, a comma, a line break and a quote inside items,
    // and a list with one empty item, which must not be confused with an empty list.
    const QStringList lists[] = {
        {QStringLiteral("a"), QStringLiteral("b c"), QStringLiteral("d,e")},
        {QString()},
        {QStringLiteral("line\r\nbreak"), QStringLiteral("q\"uote")},
        {}};
    for (const QStringList& items : lists)
        EXPECT_EQ(CommaTextToListW(ListToCommaTextW(items)), items);
    // Outside quotes a blank separates items just as a comma does, and a comma at the end adds an
    // empty fourth item.
    EXPECT_EQ(
        CommaTextToListW(QStringLiteral("a b,c,")),
        (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QString()}));
    // Here the codes between the quoted parts become a real line break inside the item, and the
    // comma at the end is dropped instead of adding an item.
    EXPECT_EQ(NormalizeCommaList(QStringLiteral("one,\"two\"#13#10\"lines\",three,")),
              QStringLiteral("one,\"two\r\nlines\",three"));
}

} // namespace
} // namespace harlock
