// The language page of the options dialog and the language entry dialog.
#include "tests/settingsdialogs/OptionsDialogFixture.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/CommonClasses.h"
#include "settings/BaseOptions.h"
#include "settingsdialogs/AddLangF.h"
#include "shell/BaseF.h"
#include "shell/dialogs/OkCancelFr.h"
#include "widgets/treelist/TreeList.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>

#include <vector>

using namespace harlock;

namespace {

// Drives the language page of the options form and the language entry dialog through their
// handlers, with lambdas in place of the modal dialogs. The fixture stores two languages, rebuilds
// the form on them and hooks in its own language source, so a test can read results from the list
// rows, the combo, the working copy, the stored settings and the source. LoadControls carries the
// working copy into the controls, and ApplyClick carries the controls to the stored settings. List
// and combo share one numbering in which row 0 is the built-in language, so stored language i is
// row i + 1.
class OptionsLanguages : public test::OptionsDialog {
protected:
    void SetUp() override
    {
        test::OptionsDialog::SetUp();
        // The lambda captures the fixture and returns the address of a member, so the hook must
        // not outlive the test; TearDown clears it.
        BaseFormHooks().LanguageSource = [this] { return &Source; };
        TAppLocalization* stored = GetAppSettings()->GetLocalization();
        stored->GetLanguages()->Clear();
        // The literal is split after \xA7 because a hex escape takes in every hex digit that
        // follows, and the "a" of "ais" is one.
        for (const char* name : {"Deutsch", "Fran\xC3\xA7" "ais"}) {
            TAppLanguage* language = stored->GetLanguages()->Add();
            language->Name = name;
            language->FileName = QByteArray("/langs/") + name + ".lng";
        }
        stored->ActiveLanguage = -1;
        GetAppSettings()->Save();
        // Built only after the settings are written, so the form starts from these two languages.
        Dialog.reset(CreateForm<TfmIBOptions>());
        Dialog->LoadControls();
    }
    void TearDown() override
    {
        // The form goes first, while the hook and Source still exist; the hook is cleared before
        // Source is destroyed with the fixture.
        Dialog.reset();
        BaseFormHooks().LanguageSource = nullptr;
        test::OptionsDialog::TearDown();
    }
    // Joins both columns of a row with a bar, as in "Deutsch|/langs/Deutsch.lng", so one
    // comparison covers name, file and order.
    QStringList Rows() const
    {
        QStringList rows;
        for (int i = 0; i < Dialog->tlAvailLangs->Count(); ++i)
            rows << Dialog->tlAvailLangs->Items(i)->Texts(0) + QLatin1Char('|') + Dialog->tlAvailLangs->Items(i)->Texts(1);
        return rows;
    }
    void Focus(int row) { Dialog->tlAvailLangs->SetFocusedNode(Dialog->tlAvailLangs->Items(row)); }
    // Writes a minimal language file into the scratch folder and returns its path. The file is
    // closed when the function returns, so its content is on disk before the caller uses the path.
    QString WriteLanguageFile(const QString& file, const QString& name)
    {
        QFile out(Scratch() + QLatin1Char('/') + file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(("[General Settings]\nLanguageName=" + name + "\n").toUtf8());
        return out.fileName();
    }
    TQCustomLanguageSource Source;
};

// The list: the built-in language first; the combo selects the stored language when it is one.
TEST_F(OptionsLanguages, TheListLoadsWithTheBuiltInLanguageFirst)
{
    EXPECT_EQ(Rows(), QStringList({"Original|(none)", "Deutsch|/langs/Deutsch.lng",
                                   QString::fromUtf8("Fran\xC3\xA7" "ais|/langs/Fran\xC3\xA7" "ais.lng")}));
    // Pairs of stored index and expected combo index. With two languages 0 and 1 are valid and
    // show as 1 and 2; 2 and 77 lie past the end, and every negative value also falls back to
    // entry 0.
    const std::vector<std::pair<int, int>> cases = {{-1, 0}, {0, 1}, {1, 2}, {2, 0}, {-2, 0}, {77, 0}};
    for (const auto& [active, shown] : cases) {
        SCOPED_TRACE(active);
        Dialog->WorkingCopy()->GetLocalization()->ActiveLanguage = active;
        Dialog->LoadControls();
        EXPECT_EQ(Dialog->cbActiveLanguage->currentIndex(), shown);
    }
    // The first row can be neither edited nor deleted.
    Focus(0);
    EXPECT_FALSE(Dialog->buEdit->isEnabled());
    EXPECT_FALSE(Dialog->buDelete->isEnabled());
    Focus(2);
    EXPECT_TRUE(Dialog->buEdit->isEnabled());
    EXPECT_TRUE(Dialog->buDelete->isEnabled());
}

// Add, edit and delete: a listed name takes the new file, deleting the chosen language
// leaves the built-in one.
TEST_F(OptionsLanguages, AddEditAndDeleteRows)
{
    QString folderSeen;
    // Builds a replacement for the entry dialog that notes the folder it is given, fills in the
    // entry and returns true, as OK would. It keeps the bare pointers, which is enough for string
    // literals.
    auto enter = [&folderSeen](const char* name, const char* file) {
        return [&folderSeen, name, file](TAppLanguage* language, const QString& folder) {
            folderSeen = folder;
            language->Name = name;
            language->FileName = file;
            return true;
        };
    };
    Dialog->WorkingCopy()->GetLocalization()->SetDefaultDir("/langs");
    Dialog->LoadControls();
    // "Deutsch" is already row 1, so the entry replaces that row's file and the count stays at 3.
    // The folder handed over has gained a closing slash.
    Dialog->LanguageAdder = enter("Deutsch", "/other/de.lng");
    Dialog->AddLanguageClick();
    EXPECT_EQ(folderSeen, "/langs/");
    EXPECT_EQ(Rows().size(), 3);
    EXPECT_EQ(Rows().at(1), "Deutsch|/other/de.lng");
    // A name not yet listed is appended, as row 3 of the list and entry 3 of the combo.
    Dialog->LanguageAdder = enter("Polski", "/langs/pl.lng");
    Dialog->AddLanguageClick();
    EXPECT_EQ(Rows().last(), "Polski|/langs/pl.lng");
    EXPECT_EQ(Dialog->cbActiveLanguage->itemText(3), "Polski");
    // Returning false is a cancelled dialog, after which no row may appear.
    Dialog->LanguageAdder = [](TAppLanguage*, const QString&) { return false; };
    Dialog->AddLanguageClick();
    EXPECT_EQ(Rows().size(), 4);

    Focus(3);
    // The editor receives the focused row's entry with its present values. It changes just the
    // name, so the file must come through as it was.
    Dialog->LanguageEditor = [](TAppLanguage* language, const QString&) {
        EXPECT_EQ(language->Name, "Polski");
        language->Name = "Polszczyzna";
        return true;
    };
    Dialog->EditLanguageClick();
    EXPECT_EQ(Rows().last(), "Polszczyzna|/langs/pl.lng");
    EXPECT_EQ(Dialog->cbActiveLanguage->itemText(3), "Polszczyzna");

    // The language is both chosen in the combo and focused in the list, so deleting it must also
    // move the combo back to entry 0.
    Dialog->cbActiveLanguage->setCurrentIndex(3);
    Dialog->DeleteLanguageClick();
    EXPECT_EQ(Rows().size(), 3);
    EXPECT_EQ(Dialog->cbActiveLanguage->currentIndex(), 0);
    Focus(0);
    // Calling the handler directly goes past the disabled button, so this shows that the handler
    // itself spares row 0.
    Dialog->DeleteLanguageClick();
    EXPECT_EQ(Rows().size(), 3);

    ASSERT_TRUE(Dialog->ApplyClick());
    TAppLocalization* stored = GetAppSettings()->GetLocalization();
    // The built-in row is not stored: three rows give two stored languages, and combo entry 0 is
    // stored as -1.
    ASSERT_EQ(stored->GetLanguages()->Count(), 2);
    EXPECT_EQ(stored->GetLanguages()->GetItem(0)->FileName, "/other/de.lng");
    EXPECT_EQ(stored->ActiveLanguage, -1);
}

// A chosen language reaches the running program at once; Cancel puts back what was running
// before, also after a reset made the choice take effect, and Apply keeps it.
TEST_F(OptionsLanguages, CancelPutsTheRunningLanguageBack)
{
    // The running list starts with one language while the settings hold two, so both taking over
    // the new list and putting the old one back can be seen.
    Source.SetLanguages({"Deutsch=/langs/Deutsch.lng"});
    const QStringList before = Source.Languages();
    struct Case {
        const char* what;
        std::function<void()> action;
        bool applied;
    };
    // The lambdas reach Dialog through the fixture when they are called, so they act on the form
    // built for their own case.
    const std::vector<Case> cases = {
        {"a reset on another page", [&] {
             Show(Dialog->tsWindows);
             Dialog->ResetCurrentCategoryClick();
         },
         false},
        {"Apply", [&] { ASSERT_TRUE(Dialog->ApplyClick()); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Source.SetLanguages(before);
        GetAppSettings()->GetLocalization()->ActiveLanguage = -1;
        Dialog.reset(CreateForm<TfmIBOptions>());
        Dialog->LoadControls();
        // Combo entry 2 is the second stored language, index 1 in the source and in the settings.
        Dialog->cbActiveLanguage->setCurrentIndex(2);
        c.action();
        EXPECT_EQ(Source.Languages().size(), 2);
        EXPECT_EQ(Source.ActiveLanguage(), 1);
        Dialog->reject();
        // After Cancel the reset case is back at one language and -1, while the applied case keeps
        // two languages and index 1.
        EXPECT_EQ(Source.Languages(), c.applied ? QStringList({"Deutsch=/langs/Deutsch.lng",
                                                               QString::fromUtf8("Fran\xC3\xA7" "ais=/langs/Fran\xC3\xA7" "ais.lng")})
                                                : before);
        EXPECT_EQ(Source.ActiveLanguage(), c.applied ? 1 : -1);
        EXPECT_EQ(GetAppSettings()->GetLocalization()->ActiveLanguage, c.applied ? 1 : -1);
    }
}

// The default folder: the stored one, an empty one and an existing one pass.
TEST_F(OptionsLanguages, TheLanguageFolderIsChecked)
{
    const QString missing = Scratch() + QStringLiteral("/no-such-folder");
    struct Case {
        QByteArray stored;
        QString typed;
        bool passes;
    };
    // The first row passes although the folder is missing, because it equals the stored one apart
    // from the closing slash. In the last row the stored folder exists, but the typed one differs
    // from it and is missing.
    const std::vector<Case> cases = {
        {missing.toUtf8(), missing + QLatin1Char('/'), true},
        {{}, {}, true},
        {{}, Scratch(), true},
        {{}, missing, false},
        {Scratch().toUtf8(), missing, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        Boxes.clear();
        Dialog->WorkingCopy()->GetLocalization()->SetDefaultDir(c.stored);
        Dialog->LoadControls();
        // Starting on another page makes the later page check meaningful: the failed validation
        // has to switch to the language page itself.
        Show(Dialog->tsPreferences);
        Dialog->edLangDefDir->setText(c.typed);
        EXPECT_EQ(Dialog->ValidateOptions(), c.passes);
        if (c.passes) {
            EXPECT_TRUE(Boxes.isEmpty());
            continue;
        }
        ASSERT_EQ(Boxes.size(), 1);
        EXPECT_EQ(Boxes[0], "The language directory '" + missing + "' doesn't exist.");
        EXPECT_EQ(Dialog->pcPages->ActivePage(), Dialog->tsLocalization);
        EXPECT_FALSE(Dialog->ApplyClick());
    }
}

// Add Defaults lists the folder's language files and keeps the chosen language by name.
TEST_F(OptionsLanguages, AddDefaultsScansTheFolder)
{
    // The text file has the same content as a language file, so leaving it out must depend on its
    // extension.
    WriteLanguageFile(QStringLiteral("de.lng"), QStringLiteral("Deutsch"));
    WriteLanguageFile(QStringLiteral("it.lng"), QStringLiteral("Italiano"));
    WriteLanguageFile(QStringLiteral("notes.txt"), QStringLiteral("Not a language"));
    struct Case {
        int chosen;
        const char* kept;
    };
    // Entry 1 is Deutsch, which the folder also holds, so it stays chosen. Entry 2 is the French
    // one, which the scan does not find, so the choice falls back to the built-in language.
    const std::vector<Case> cases = {{1, "Deutsch"}, {2, "Original"}, {0, "Original"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        // Loads the two stored languages again; otherwise entry 2 would be the Italiano found in
        // the previous round.
        Dialog->LoadControls();
        Dialog->edLangDefDir->setText(Scratch());
        Dialog->cbActiveLanguage->setCurrentIndex(c.chosen);
        Dialog->AddDefaultsClick();
        // The built-in row plus two files: the scan replaces the earlier list, so the French row
        // is gone.
        ASSERT_EQ(Rows().size(), 3);
        EXPECT_EQ(Rows().at(1), "Deutsch|" + Scratch() + "/de.lng");
        EXPECT_EQ(Rows().at(2), "Italiano|" + Scratch() + "/it.lng");
        EXPECT_EQ(Dialog->cbActiveLanguage->currentText(), c.kept);
    }
    // A missing folder is reported and the list stays.
    Dialog->edLangDefDir->setText(Scratch() + QStringLiteral("/gone"));
    Dialog->AddDefaultsClick();
    EXPECT_EQ(Rows().size(), 3);
    ASSERT_FALSE(Boxes.isEmpty());
    EXPECT_TRUE(Boxes.last().startsWith("The language directory"));
}

// The language entry dialog: OK needs both fields; an existing file names an empty name.
TEST_F(OptionsLanguages, TheEntryDialogNeedsBothFields)
{
    const QString file = WriteLanguageFile(QStringLiteral("nl.lng"), QStringLiteral("Nederlands"));
    std::unique_ptr<TfmAddLang> dialog(CreateForm<TfmAddLang>());
    struct Case {
        const char* name;
        QString file;
        bool ok;
        const char* nameAfterLeaving;
    };
    // OK is checked before the file field is left. That is why the fourth row expects a disabled
    // button although the name then becomes "Nederlands". Text made of blanks counts as empty for
    // OK, and a name already typed is not replaced by the one in the file.
    const std::vector<Case> cases = {
        {"", {}, false, ""},
        {"  ", QStringLiteral("x.lng"), false, "  "},
        {"Dutch", QStringLiteral(" "), false, "Dutch"},
        {"", file, false, "Nederlands"},
        {"Dutch", file, true, "Dutch"},
        {"", Scratch() + QStringLiteral("/missing.lng"), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        dialog->edLangName->setText(QString::fromLatin1(c.name));
        dialog->edLangFile->setText(c.file);
        EXPECT_EQ(dialog->frmOkCancel->buOK->isEnabled(), c.ok);
        dialog->FileFieldLeft();
        EXPECT_EQ(dialog->edLangName->text(), c.nameAfterLeaving);
    }
    // A file that does not exist gives an empty name instead of an error.
    EXPECT_EQ(LanguageNameOfFile(Scratch() + QStringLiteral("/missing.lng")), "");
    EXPECT_FALSE(AddLanguage(nullptr, Scratch()));
    EXPECT_FALSE(EditLanguage(nullptr, Scratch()));
}

// Resetting the page sets the program's "Languages" folder and lists what it holds.
TEST_F(OptionsLanguages, ResetUsesTheProgramsLanguageFolder)
{
    TAppLocalization* copy = Dialog->WorkingCopy()->GetLocalization();
    // Set to the opposite of the default, whichever that is, so the reset has something to change.
    copy->AutoScanLangs = !TAppLocalization().AutoScanLangs;
    copy->ActiveLanguage = 1;
    Dialog->LoadControls();
    Show(Dialog->tsLocalization);
    ASSERT_TRUE(Dialog->CanResetCurrent());
    Dialog->ResetCurrentCategoryClick();
    EXPECT_EQ(copy->AutoScanLangs, TAppLocalization().AutoScanLangs);
    // Just the end of the path is compared, since its beginning depends on where the program runs.
    // Likewise the first row alone is checked below, because the others depend on what that folder
    // holds.
    EXPECT_TRUE(Dialog->edLangDefDir->text().endsWith(QStringLiteral("/Languages/")));
    EXPECT_EQ(Dialog->cbActiveLanguage->currentIndex(), 0);
    EXPECT_EQ(Rows().first(), "Original|(none)");
}

} // namespace
