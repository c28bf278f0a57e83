/*
 * Saves chosen parts of the program's settings from the registry to a file, by way of a wizard and
 * a worker thread. The wizard collects the file name, the options and the databases; TakeChoice
 * copies them into a plain record, and CreateThread saves the live settings before the worker
 * starts to read. In the worker, Execute goes through the sections in a fixed order, and
 * RunSection handles pause, interruption and progress around the WriteKey calls of each. StepCount
 * follows the checked section options and becomes the length of the progress. The choices can also
 * be stored in a template file and loaded again.
 */
#include "shell/wizards/OptionsExportF.h"

#include "shell/CommonFunx.h"
#include "shell/GlobalDm.h"
#include "shell/controls/cxDvsEdit.h"
#include "shell/controls/dnDualList.h"
#include "shell/dialogs/dnDialogs.h"
#include "shell/wizards/ProgressFm.h"
#include "shell/wizards/dnWInfoPanel.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/storing/IniFiles.h"
#include "foundation/storing/RegistrySerializer.h"
#include "foundation/util/Exception.h"
#include "foundation/util/TolvCommonFunx.h"
#include "metamodel/core/MetaRepository.h"
#include "metamodel/servers/ServerKind.h"
#include "settings/IBOptions.h"
#include "settings/SettingsRoutines.h"
#include "widgets/core/Controls.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace harlock {

namespace {

// Runs parallel to TemplateOptions: entry i names the box at position i, so "FormPlacmnts" at 9
// belongs to chForms. A change in one list needs the same change in the other. The spellings are
// keys in saved templates; a renamed one would not be found there and its option would load as
// checked.
const char* const kOptionIdents[] = {
    "RegInfo",      "FavoriteObjects", "Tabs",     "Environment",  "Editor", "Visual",
    "KeyTemplates", "ObjTemplates",    "ExtTools", "FormPlacmnts", "MRUs",   "Favorite Queries"};

// The box is checked before its toggled signal is connected. The constructor relies on this when
// it starts StepCount at the full number of sections.
QCheckBox* NewCheck(QWidget* parent, const char* name, const char* caption)
{
    auto* box = Named(name, new QCheckBox(QString::fromUtf8(caption), parent));
    box->setChecked(true);
    return box;
}

} // namespace

// ---------------------------------------------------------------------------------------

TOptionsExportThread::TOptionsExportThread(TfmOptionsExport* wizard, TProgressFrame* frame,
                                           TOptionsExportChoice choice)
    : TWizardThread(wizard, nullptr), FFrame(frame), FChoice(std::move(choice))
{
}

// Blocks until run has returned. The worker uses FChoice and FSerializer, which are destroyed
// right after this body.
TOptionsExportThread::~TOptionsExportThread()
{
    requestInterruption();
    wait();
}

// Acts only on string values named "Value", in any case; for others it returns with handled and
// text untouched.
void TOptionsExportThread::FilterTemplateValue(TRegistry* registry, const QString& valueName,
                                               bool& handled, QString& text, uint32_t type)
{
    if (valueName.compare(QLatin1String("Value"), Qt::CaseInsensitive) != 0 ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return;
    // The macro form keeps line breaks and quotes out of the file's text, so the file
    // imports back to the same templates.
    text = EncodeTextMacros(ReplaceTextMacros(registry->ReadWideString(valueName)));
    // A backslash is an escape sign inside the quoted strings of a .reg file, so each one is
    // doubled: C:\tmp is written as C:\\tmp. This comes last, on the finished text.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    handled = true;
}

void TOptionsExportThread::ExportDatabase(const TOptionsExportDatabase*, int) {}

// Exports a key below HKEY_CURRENT_USER. The value filter is set for this one export and removed
// after it, because the same serializer goes on to write keys whose values must stay as they are.
void TOptionsExportThread::WriteKey(const QString& key, bool recursive, bool filter)
{
    if (filter)
        FSerializer->OnGetValueText = [](TRegistry* registry, const QString& name, bool& handled,
                                         QString& text, uint32_t type, int) {
            FilterTemplateValue(registry, name, handled, text, type);
        };
    FSerializer->ExportKey(HKEY_CURRENT_USER, key, recursive);
    FSerializer->OnGetValueText = nullptr;
}

// An exception must not leave the run method of a QThread, so a failure is turned into the
// RunFailed mark and messages to the progress frame.
void TOptionsExportThread::run()
{
    try {
        Execute();
    } catch (const std::exception& error) {
        if (Wizard)
            Wizard->RunFailed = true;
        Progress(FFrame, pmFailed);
        Progress(FFrame, pmStatus, 0,
                 LocalizeFormat(QStringLiteral("sFailedEx"), QStringLiteral("Failed: %s"),
                                {QString::fromUtf8(error.what())}));
    }
    // Stands after the try block, so the serializer is released in the worker after success,
    // interruption and a caught failure alike.
    FSerializer.reset();
}

// An interruption is noticed between sections; one that has begun runs to its end unless its write
// function checks Terminated itself, as the two database loops do. A section that is switched off
// sends no messages and no step.
void TOptionsExportThread::RunSection(bool enabled, const QString& statusKey, const QString& status,
                                      const std::function<void()>& write)
{
    if (!enabled || Terminated())
        return;
    WaitWhilePaused();
    Progress(FFrame, pmStatusAndLog, 0, LocalizeString(statusKey, status));
    write();
    Progress(FFrame, pmStatusAndLog, 0, Loc("sDone", "Done") + QLatin1Char('!'));
    Progress(FFrame, pmStep, -1);
}

void TOptionsExportThread::Execute()
{
    FSerializer = std::make_unique<TRegistrySerializer>(FChoice.FileName);
    PrepareRun();
    Progress(FFrame, pmStart, FChoice.Steps);
    const TOptionsExportChoice& c = FChoice;
    const QString& branch = c.ProductBranch;
    const QString& settings = c.SettingsKey;

    RunSection(c.Forms, QStringLiteral("sExportingFormPlacements"),
               QStringLiteral("Saving form placements..."),
               [&] { WriteKey(branch + QStringLiteral("\\Forms"), true); });
    RunSection(c.KeyTemplates, QStringLiteral("sExportingKeyTemplates"),
               QStringLiteral("Saving keyboard templates..."),
               [&] { WriteKey(settings + QStringLiteral("\\KeyTemplates"), true, true); });
    RunSection(c.MRUs, QStringLiteral("sExportingMRULists"), QStringLiteral("Saving MRU lists..."),
               [&] { WriteKey(branch + QStringLiteral("\\MRU"), true); });
    // Besides the option, the key must be known; with an empty path WriteKey would be asked for
    // HKEY_CURRENT_USER itself.
    RunSection(c.ObjTemplates && !c.ObjTemplatesKey.isEmpty(),
               QStringLiteral("sExportingObjTemplates"),
               QStringLiteral("Saving object templates..."),
               [&] { WriteKey(c.ObjTemplatesKey, true, true); });
    RunSection(c.Visual, QStringLiteral("sExportingVisualOptions"),
               QStringLiteral("Saving visual options..."),
               [&] { WriteKey(settings + QStringLiteral("\\Preferences\\Appearance"), true); });
    RunSection(c.Editor, QStringLiteral("sExportingEditorOptions"),
               QStringLiteral("Saving editor options..."), [&] {
                   WriteKey(settings + QStringLiteral("\\Preferences\\Editor2"), true);
                   WriteKey(settings + QStringLiteral("\\Preferences\\Formatter"), true);
               });
    RunSection(c.Environment, QStringLiteral("sExportingEnvOptions"),
               QStringLiteral("Saving environment options..."), [&] {
                   WriteKey(settings + QStringLiteral("\\Preferences\\Environment"), true);
                   WriteKey(settings + QStringLiteral("\\Preferences\\GlobalShortCuts"), true);
                   // Written without its subkeys. KeyTemplates, the editor preferences and others
                   // lie below this key and have sections of their own, so a recursive export
                   // would save them even when they are switched off.
                   WriteKey(settings, false);
               });
    RunSection(c.ExtTools, QStringLiteral("sExportingExtToolsList"),
               QStringLiteral("Saving external tools list..."),
               [&] { WriteKey(settings + QStringLiteral("\\Preferences\\ExtTools"), true); });
    RunSection(c.RegInfo, QStringLiteral("sExportingRegInfo"),
               QStringLiteral("Saving database registration info and database projects..."),
               [&] { ExportRegInfo(); });
    RunSection(c.FavoriteQueries, QStringLiteral("sExportingFavoriteQueries"),
               QStringLiteral("Saving favorite queries..."), [&] { ExportFavoriteQueries(); });

    // An interrupted run reports that instead of completion, and the final step is not sent.
    if (Terminated()) {
        Progress(FFrame, pmInterrupted);
        return;
    }
    // Sends the full count however many sections really ran. Object templates, for instance, can
    // be counted in Steps and still be skipped for want of a key.
    Progress(FFrame, pmStep, c.Steps);
    Progress(FFrame, pmCompleted);
}

// Writes the common databases key if the choice asks for it, then the chosen databases one by one,
// then the tabs. The tabs are reached only from here, so without the registration info their own
// option has no effect.
void TOptionsExportThread::ExportRegInfo()
{
    const TOptionsExportChoice& c = FChoice;
    if (c.WriteDatabasesKey)
        WriteKey(c.RepositoryKey + QStringLiteral("\\Databases"), false);
    for (int i = 0; i < c.Databases.size(); ++i) {
        if (Terminated())
            return;
        WaitWhilePaused();
        const TOptionsExportDatabase& entry = c.Databases.at(i);
        // An entry that matches no registered database is passed as null, together with its
        // position in the chosen list.
        ExportDatabase(entry.Found ? &entry : nullptr, i);
    }
    // This key lies below the Forms key that the form placements section exports whole; writing it
    // here saves the tabs when that section is off.
    if (c.Tabs && !Terminated())
        WriteKey(c.ProductBranch + QStringLiteral("\\Forms\\DBExplorer\\Tabs"), true);
}

// Favorite queries are kept in one subkey per database, so only those of the chosen databases are
// saved, and none if no database was chosen.
void TOptionsExportThread::ExportFavoriteQueries()
{
    if (FChoice.FavoritesKey.isEmpty())
        return;
    for (const TOptionsExportDatabase& entry : FChoice.Databases) {
        if (Terminated())
            return;
        // An entry that was not found has had no alias filled in, so there is no subkey to name.
        // The alias is encoded because a backslash in it would otherwise read as a further key
        // level.
        if (entry.Found)
            WriteKey(FChoice.FavoritesKey + QLatin1Char('\\') + EncodeRegistryKeyName(entry.Alias),
                     true);
    }
}

// ---------------------------------------------------------------------------------------

TfmOptionsExport::TfmOptionsExport(QWidget* parent) : TfmThreadedWizard(parent)
{
    setObjectName(QStringLiteral("fmOptionsExport"));
    // Also the base from which GetDefaultWidth and GetDefaultHeight scale the window to the font.
    setMinimumSize(600, 426);
    TemplateExtension = QStringLiteral("omt");
    TemplateFilter = QStringLiteral("Save Settings Templates (*.omt);;All Files (*)");

    laWelcome->setText(
        QStringLiteral("Welcome to the Save Settings Wizard!\nThis wizard allows you to save "
                       "program settings into a file."));
    laWill->setText(
        QStringLiteral("The wizard will help you to select file name and settings to save."));
    laFileName = Named("laFileName", new QLabel(QStringLiteral("Filename"), tsBegin));
    edFileName = new TcxFilenameEdit(tsBegin, QStringLiteral("edFileName"));
    edFileName->SetKind(dkSave);
    edFileName->SetDefaultExt(QStringLiteral("reg"));
    edFileName->SetFilter(QStringLiteral("Registry files (*.reg)|*.reg|All files (*.*)|*.*"));
    edFileName->SetTitle(QStringLiteral("Select file for export to"));
    // Only the bare name for now; Loaded puts the folder and the prefix in front of it.
    edFileName->setText(QStringLiteral("Settings.reg"));
    if (auto* begin = qobject_cast<QBoxLayout*>(tsBegin->layout())) {
        // Below the welcome texts, above the page's closing stretch.
        begin->insertSpacing(begin->count() - 1, 12);
        // The position is worked out anew for each insertion. With four items the spacing goes to
        // 3, the label to 4 and the edit to 5, and the stretch stays last.
        begin->insertWidget(begin->count() - 1, laFileName);
        begin->insertWidget(begin->count() - 1, edFileName);
    }
    connect(edFileName, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });

    tsSettings = new QWidget;
    tsSettings->setObjectName(QStringLiteral("tsSettings"));
    auto* settingsLayout = new QVBoxLayout(tsSettings);
    gbExportOptions =
        Named("gbExportOptions", new QGroupBox(QStringLiteral(" Settings to save "), tsSettings));
    auto* grid = new QGridLayout(gbExportOptions);
    chDBRegInfo = NewCheck(gbExportOptions, "chDBRegInfo", "Database registration info");
    chFavoriteObjects = NewCheck(gbExportOptions, "chFavoriteObjects", "Favorite objects");
    cbTabs = NewCheck(gbExportOptions, "cbTabs", "Tabs");
    chEnvOptions = NewCheck(gbExportOptions, "chEnvOptions", "Environment options");
    chEditorOptions = NewCheck(gbExportOptions, "chEditorOptions", "Editor options");
    chVisualOptions = NewCheck(gbExportOptions, "chVisualOptions", "Visual options");
    chKeyTemplates = NewCheck(gbExportOptions, "chKeyTemplates", "Keyboard templates");
    chObjTemplates = NewCheck(gbExportOptions, "chObjTemplates", "Object templates");
    chExtTools = NewCheck(gbExportOptions, "chExtTools", "External tools list");
    chForms = NewCheck(gbExportOptions, "chForms", "Form placements");
    chMRU = NewCheck(gbExportOptions, "chMRU", "MRU lists");
    chFavoriteQueries =
        NewCheck(gbExportOptions, "chFavoriteQueries", "Favorite queries stored in registry");
    int row = 0;
    grid->addWidget(chDBRegInfo, row++, 0, 1, 2);
    // These two depend on the registration info. They start in the second column, and the empty
    // first one, 16 pixels wide, makes the indent.
    for (QCheckBox* indented : {chFavoriteObjects, cbTabs}) {
        grid->addWidget(indented, row++, 1);
    }
    for (QCheckBox* box : {chEnvOptions, chEditorOptions, chVisualOptions, chKeyTemplates,
                           chObjTemplates, chExtTools, chForms})
        grid->addWidget(box, row++, 0, 1, 2);
    grid->addWidget(chMRU, 0, 2);
    grid->addWidget(chFavoriteQueries, 1, 2);
    grid->setColumnMinimumWidth(0, 16);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(row, 1);
    settingsLayout->addWidget(gbExportOptions);
    // The order of the InsertPage calls fixes the page numbers used below for comments and help: 1
    // for the settings, 2 for the databases.
    InsertPage(tsSettings);

    tsDatabases = new QWidget;
    tsDatabases->setObjectName(QStringLiteral("tsDatabases"));
    auto* databasesLayout = new QVBoxLayout(tsDatabases);
    dlDatabases = new TExtraDualList(tsDatabases, QStringLiteral("dlDatabases"));
    dlDatabases->SetLeftCaption(QStringLiteral("Available Databases"));
    dlDatabases->SetRightCaption(QStringLiteral("Selected Databases"));
    dlDatabases->SetButtonCaptions({QStringLiteral("Add all"), QStringLiteral("Add selected"),
                                    QStringLiteral("Remove selected"),
                                    QStringLiteral("Remove all")});
    dlDatabases->SetCenterAlign(true);
    dlDatabases->SetSortEnabled(true);
    dlDatabases->SetReorderEnabled(true);
    dlDatabases->SetLookAndFeel(TExtraDualList::lfFlat);
    databasesLayout->addWidget(dlDatabases);
    InsertPage(tsDatabases);
    // Next on the databases page depends on the number of selected entries, so the buttons follow
    // each change of the list.
    const auto listChanged = [this](TExtraDualList*) { UpdateButtons(); };
    dlDatabases->AfterItemAdded = listChanged;
    dlDatabases->AfterItemRemoved = listChanged;

    laReadyIntro =
        Named("laReadyIntro",
              new QLabel(QStringLiteral("Wizard is now ready to save program settings into a file"),
                         tsFinish));
    laReadyIntro->hide();
    laReady->setText(QStringLiteral("Click \"Run\" to start saving."));
    laReady->hide();
    ProgressFrame = new TProgressFrame(tsFinish);
    ProgressFrame->ShowPercentInCaption = true;
    tsFinish->layout()->addWidget(laReadyIntro);
    tsFinish->layout()->addWidget(ProgressFrame);
    if (auto* box = qobject_cast<QBoxLayout*>(tsFinish->layout()))
        box->setStretchFactor(ProgressFrame, 1);

    wipWizard->SetCaption(QStringLiteral("Save Settings"));
    // The texts go by page number: begin, settings, databases, finish. The databases page keeps
    // its number while it is hidden.
    SetPageComments(0, {QStringLiteral("Select the file name and location "),
                        QStringLiteral("Select settings to save"),
                        QStringLiteral("Select databases and click the \"Next\" button"),
                        QStringLiteral("Click the \"Run\" button to save settings")});
    HelpContext = 11140;
    SetPageHelpContext(0, 11141);
    SetPageHelpContext(1, 11142);
    SetPageHelpContext(2, 11143);
    SetPageHelpContext(3, 11144);

    // Has a handler of its own because, besides the count, it switches two dependent options and
    // the databases page.
    connect(chDBRegInfo, &QCheckBox::toggled, this, [this](bool checked) {
        StepCount += checked ? 1 : -1;
        chDBRegInfoPropertiesChange();
        UpdateButtons();
    });
    // chFavoriteObjects and cbTabs are not section options, so toggling them does not change
    // StepCount.
    for (QCheckBox* box : SectionOptions())
        if (box != chDBRegInfo)
            connect(box, &QCheckBox::toggled, this,
                    [this, box](bool checked) { chPropertiesChange(box, checked); });
    // All boxes are checked at this point, so the count starts at ten; from here on the toggled
    // handlers keep it in step.
    StepCount = int32_t(SectionOptions().size());
}

TfmOptionsExport::~TfmOptionsExport() = default;

// The boxes that stand for one section of Execute each. StepCount starts from the size of this
// list, and CanGoNext looks through it for a checked option.
QList<QCheckBox*> TfmOptionsExport::SectionOptions() const
{
    return {chDBRegInfo, chEnvOptions, chEditorOptions, chVisualOptions, chForms,
            chMRU,       chExtTools,   chKeyTemplates,  chObjTemplates,  chFavoriteQueries};
}

// All boxes stored in a template, in the order of kOptionIdents, with which SaveTemplate and
// LoadTemplate pair them by position.
QList<QCheckBox*> TfmOptionsExport::TemplateOptions() const
{
    return {chDBRegInfo,     chFavoriteObjects, cbTabs,         chEnvOptions,
            chEditorOptions, chVisualOptions,   chKeyTemplates, chObjTemplates,
            chExtTools,      chForms,           chMRU,          chFavoriteQueries};
}

// The test keeps the set-up from running twice; a second call of Loaded would put the folder and
// the prefix before a name that already has them.
void TfmOptionsExport::AfterConstruction()
{
    if (IsConstructed())
        return;
    TfmThreadedWizard::AfterConstruction();
    FormCreate();
    Loaded();
    UpdateButtons();
}

// Fills the list of available databases and sets the options that depend on what exists here.
void TfmOptionsExport::FormCreate()
{
    dlDatabases->BeginUpdate();
    dlDatabases->Clear();
    const QStringList entries = DatabaseEntries();
    for (int i = 0; i < entries.size(); ++i)
        dlDatabases->AddSourceItem(entries.at(i), 0, i);
    dlDatabases->EndUpdate();
    FHasDatabases = !entries.isEmpty();
    if (FHasDatabases) {
        TcxTreeList* available = dlDatabases->AvailableList();
        available->SetFocusedNode(available->Items(0));
        available->Items(0)->setSelected(true);
    } else {
        // Unchecking fires toggled, which takes the step off the count, so ten becomes nine.
        // Disabling the box also tells LoadTemplate not to check it again.
        chDBRegInfo->setChecked(false);
        chDBRegInfo->setEnabled(false);
    }
    // Every flavour here keeps object templates; without the key the option goes.
    chObjTemplates->setVisible(!GetObjTemplatesKey().isEmpty());
    // Needed even though toggled calls the same method: with databases present the box has not
    // changed, and no signal has come.
    chDBRegInfoPropertiesChange();
}

// Builds the proposed path from folder, prefix and default name: the folder "Docs" and the prefix
// "X_" give "Docs/X_Settings.reg". The slash is added only to a folder that is not empty, as a
// lone one would point to the root.
void TfmOptionsExport::Loaded()
{
    QString folder = PersonalFolder();
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QString name = folder + GetFilePrefix() + edFileName->text();
    edFileName->setText(name);
    edFileName->setToolTip(name);
    edFileName->SetInitialDir(folder);
}

QString TfmOptionsExport::GetWindowText() const
{
    QString caption = Loc("sSaveSettingsWizard", "Save Settings Wizard");
    // LanguageChanged puts this text in the title, so a change of TemplateFileName shows only
    // after that has been called, as LoadTemplate does.
    if (!TemplateFileName.isEmpty())
        caption = LocalizeFormat(QStringLiteral("sSaveSettingsWizardTmplFmt"),
                                 QStringLiteral("Save Settings Wizard - [Template file: %s]"),
                                 {QFileInfo(TemplateFileName).fileName()});
    return caption;
}

// An empty result means there are no settings to ask. FormCreate then hides the option, and
// Execute skips the section.
QString TfmOptionsExport::GetObjTemplatesKey() const
{
    TIBAppSettings* settings = GetAppSettings();
    return settings ? settings->GetRegistryKey() + QStringLiteral("\\ObjTemplates") : QString();
}

// Gives one text per registered database, such as "Sales [sales.fdb]" for the alias Sales. The
// text serves as the identity of a database in the lists, in templates and in TakeChoice, so its
// form must stay the same in all of them. The optional list receives the databases at the same
// positions as their texts.
QStringList TfmOptionsExport::DatabaseEntries(QList<TMetaDatabase*>* databases)
{
    QList<TMetaDatabase*> list;
    if (TdmGlobal* global = dmGlobal())
        if (TMetaDatabases* registered = global->GetDatabases())
            for (int32_t i = 0; i < registered->Count(); ++i)
                list.append(registered->GetItem(i));
    TIBAppSettings* settings = GetAppSettings();
    // Sorted before the texts are made, which keeps both results parallel. Aliases that differ
    // only in case keep their registered order.
    if (settings && settings->GetDBExplorer()->SortByAliases)
        std::stable_sort(list.begin(), list.end(), [](TMetaDatabase* a, TMetaDatabase* b) {
            return QString::fromUtf8(a->GetAlias())
                       .compare(QString::fromUtf8(b->GetAlias()), Qt::CaseInsensitive) < 0;
        });
    QStringList entries;
    for (TMetaDatabase* database : list)
        entries << QString::fromUtf8(database->GetAlias()) + QStringLiteral(" [") +
                       QString::fromUtf8(database->GetName()) + QLatin1Char(']');
    if (databases)
        *databases = list;
    return entries;
}

// Called only on a real change of the box, so each call moves the count by exactly one.
void TfmOptionsExport::chPropertiesChange(QCheckBox* sender, bool checked)
{
    if (!sender)
        return;
    StepCount += checked ? 1 : -1;
    UpdateButtons();
}

// Brings what depends on the registration info into line with its box. The dependent boxes are
// only disabled and keep their check marks, so these return when the option is switched on again.
void TfmOptionsExport::chDBRegInfoPropertiesChange()
{
    const bool on = chDBRegInfo->isChecked();
    chFavoriteObjects->setEnabled(on);
    cbTabs->setEnabled(on);
    SetTabVisible(pcWizard->indexOf(tsDatabases), on);
}

void TfmOptionsExport::PageChanged()
{
    TfmThreadedWizard::PageChanged();
    if (ActivePage() == tsSettings)
        chDBRegInfoPropertiesChange();
}

// Sets what each page must have before Next works: a file name that is not blank, a usable option,
// or a selected database. The finish page has no next one and gives false.
bool TfmOptionsExport::CanGoNext() const
{
    if (!TfmThreadedWizard::CanGoNext())
        return false;
    const QWidget* page = ActivePage();
    if (page == tsBegin)
        return !edFileName->text().trimmed().isEmpty();
    if (page == tsSettings) {
        const QList<QCheckBox*> options = SectionOptions();
        return std::any_of(options.cbegin(), options.cend(), [this](QCheckBox* box) {
            // Favorite queries alone are not enough: they are saved per chosen database, and the
            // page for choosing these is shown only with the registration info. A hidden object
            // templates box does not count either, though it may still be checked.
            return box != chFavoriteQueries && box->isChecked() &&
                   (box != chObjTemplates || !box->isHidden());
        });
    }
    if (page == tsDatabases)
        return dlDatabases->SelectedList()->Count() > 0;
    return false;
}

void TfmOptionsExport::UpdateButtons()
{
    // Can be called while the constructor is still at work. Without the edit there is no file name
    // for CanGoNext to read.
    if (!edFileName)
        return;
    TfmThreadedWizard::UpdateButtons();
    aLoadTemplate->setEnabled(!IsProcessing());
    // A template can be saved only on the last page, after the earlier pages have been passed.
    aSaveTemplate->setEnabled(!IsProcessing() && ActivePage() == tsFinish);
}

// Asks about an existing file when the first page is left. The answers count from mrFirstCaption
// in the order of the captions: overwrite goes on, and the others stay on the page.
void TfmOptionsExport::aNextExecute()
{
    if (ActivePage() == tsBegin) {
        const QString fileName = edFileName->text().trimmed();
        if (QFileInfo::exists(fileName)) {
            bool timestamp = true;
            const int answer = ShowButtonsDialogWithCheck(
                LocalizeFormat(QStringLiteral("sFileExists"),
                               QStringLiteral("The file '%s' already exists."), {fileName}),
                mtWarning,
                {Loc("sOverWrite", "Overwrite"), Loc("sMakeUnique", "Make Unique"),
                 Loc("sCancel", "Cancel")},
                Loc("sAddTimeStamp", "Add timestamp to filename"), timestamp);
            if (answer == mrFirstCaption + 1) {
                // Only the name is replaced. The user sees the new one and presses Next again, and
                // that press checks it like any other name.
                edFileName->setText(MakeUniqueFileName(fileName, timestamp));
                return;
            }
            // Covers Cancel and any other way out of the dialog.
            if (answer != mrFirstCaption)
                return;
        }
    }
    TfmThreadedWizard::aNextExecute();
}

// The old file is removed first, so nothing of it is carried over. Otherwise saving two databases
// over a template with five would leave the entries Database_2 to Database_4 behind.
void TfmOptionsExport::SaveTemplate(const QString& fileName)
{
    if (QFileInfo::exists(fileName) && !QFile::remove(fileName))
        throw Exception(Loc("sFileWriteError", "File write error!"));
    TMemIniFile ini(fileName);
    ini.WriteString("General", "FileName", edFileName->text().toUtf8());
    const QList<QCheckBox*> boxes = TemplateOptions();
    for (int i = 0; i < boxes.size(); ++i)
        ini.WriteString("Options", kOptionIdents[i], boxes[i]->isChecked() ? "1" : "0");
    TcxTreeList* selected = dlDatabases->SelectedList();
    ini.WriteInteger("Databases", "Count", selected->Count());
    // The full list text is stored, the same text that LoadTemplate hands to IncludeItem.
    for (int i = 0; i < selected->Count(); ++i)
        ini.WriteString("Databases", QStringLiteral("Database_%1").arg(i).toUtf8(),
                        selected->Items(i)->Texts(0).toUtf8());
    // The values are held in memory until this call writes the file.
    ini.UpdateFile();
}

// Checks for the file before anything is changed, so a missing template leaves the wizard as it
// was.
void TfmOptionsExport::LoadTemplate(const QString& fileName)
{
    if (!QFileInfo::exists(fileName))
        throw Exception(LocalizeFormat(QStringLiteral("sCouldNotFindTemplate"),
                                       QStringLiteral("Could not find the template file %s!"),
                                       {fileName}));
    TMemIniFile ini(fileName);
    TemplateFileName = fileName;
    LanguageChanged();
    // If the template has no file name, the one in the edit is kept.
    edFileName->setText(
        QString::fromUtf8(ini.ReadString("General", "FileName", edFileName->text().toUtf8())));
    const QList<QCheckBox*> boxes = TemplateOptions();
    for (int i = 0; i < boxes.size(); ++i) {
        const QByteArray value =
            ini.ReadString("Options", kOptionIdents[i], "1").trimmed().toLower();
        // Just "0" and "false", in any case and with blanks around them, switch an option off. A
        // missing entry is read as "1", so an option unknown to an older template comes up
        // checked.
        const bool checked = !(value == "0" || value == "false");
        // With no databases the registration box is disabled and has to stay unchecked, whatever
        // the template says. For the section boxes a real change fires toggled and so keeps
        // StepCount right.
        if (boxes[i] != chDBRegInfo || chDBRegInfo->isEnabled())
            boxes[i]->setChecked(checked);
    }
    dlDatabases->BeginUpdate();
    const int count = ini.ReadInteger("Databases", "Count", 0);
    for (int i = 0; i < count; ++i) {
        const QString text = QString::fromUtf8(
            ini.ReadString("Databases", QStringLiteral("Database_%1").arg(i).toUtf8(), {}));
        // A position without an entry reads as empty text and is skipped, so a Count that is too
        // high does no harm.
        if (!text.isEmpty())
            dlDatabases->IncludeItem(text);
    }
    dlDatabases->EndUpdate();
    chDBRegInfoPropertiesChange();
    UpdateButtons();
}

// Fills in what is known of a registered database; Text is set by the caller beforehand. Found
// tells the worker that Alias and Index hold real values.
void TfmOptionsExport::DescribeDatabase(TMetaDatabase* database,
                                        TOptionsExportDatabase& entry) const
{
    entry.Found = true;
    entry.Alias = QString::fromUtf8(database->GetAlias());
    entry.Index = database->Index();
}

// Copies the state of the controls into a record, so that the worker need not touch widgets or the
// model. It has to run on the thread of the window.
TOptionsExportChoice TfmOptionsExport::TakeChoice() const
{
    TOptionsExportChoice c;
    c.FileName = edFileName->text().trimmed();
    c.RegInfo = chDBRegInfo->isChecked();
    c.FavoriteObjects = chFavoriteObjects->isChecked();
    c.Tabs = cbTabs->isChecked();
    c.Environment = chEnvOptions->isChecked();
    c.Editor = chEditorOptions->isChecked();
    c.Visual = chVisualOptions->isChecked();
    c.KeyTemplates = chKeyTemplates->isChecked();
    // isHidden is the right test here: it tells whether the box itself was hidden. isVisible would
    // be false for any box on a page that is not the current one.
    c.ObjTemplates = chObjTemplates->isChecked() && !chObjTemplates->isHidden();
    c.ExtTools = chExtTools->isChecked();
    c.Forms = chForms->isChecked();
    c.MRUs = chMRU->isChecked();
    c.FavoriteQueries = chFavoriteQueries->isChecked();
    c.Steps = StepCount;
    if (IServerKind* kind = GetServerKind()) {
        c.ProductBranch = kind->GetRegistryRoot();
        c.RepositoryKey = kind->GetRepositoryKey();
    }
    if (TIBAppSettings* settings = GetAppSettings())
        c.SettingsKey = settings->GetRegistryKey();
    c.ObjTemplatesKey = GetObjTemplatesKey();
    c.FavoritesKey = GetFavoritesKey();

    TcxTreeList* available = dlDatabases->AvailableList();
    TcxTreeList* selected = dlDatabases->SelectedList();
    // True when nothing is left on the available side, or less than was selected. Of ten
    // databases, six selected leave four and give true; five and five give false.
    c.WriteDatabasesKey = available->Count() == 0 || available->Count() < selected->Count();
    QList<TMetaDatabase*> databases;
    const QStringList entries = DatabaseEntries(&databases);
    for (int i = 0; i < selected->Count(); ++i) {
        TOptionsExportDatabase entry;
        entry.Text = selected->Items(i)->Texts(0);
        // Matched by the full text. A name from a template whose database is not registered here,
        // or has been changed since, gives -1; it stays in the list with its text alone.
        const int at = int(entries.indexOf(entry.Text));
        if (at >= 0)
            DescribeDatabase(databases.at(at), entry);
        c.Databases.append(entry);
    }
    return c;
}

TWizardThread* TfmOptionsExport::CreateThread()
{
    // Taken first, because its flags decide which stores are saved below. It is moved into the
    // thread only after they have been read.
    TOptionsExportChoice choice = TakeChoice();
    // The stores are brought up to date here, on the thread that owns the settings and the
    // model; the worker only reads the registry.
    if (choice.Environment || choice.Editor || choice.Visual || choice.ExtTools ||
        choice.KeyTemplates)
        if (TIBAppSettings* settings = GetAppSettings())
            settings->Save();
    if (choice.RegInfo)
        if (TdmGlobal* global = dmGlobal())
            global->SaveRepository();
    return CreateExportThread(std::move(choice));
}

TOptionsExportThread* TfmOptionsExport::CreateExportThread(TOptionsExportChoice choice)
{
    return new TOptionsExportThread(this, ProgressFrame, std::move(choice));
}

// Keeps to a single wizard: an open one is brought to the front, otherwise the class factory makes
// a new one. Gives null if there is no factory or it makes no widget.
QWidget* ShowSettingsExportWizard()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* wizard = qobject_cast<TfmOptionsExport*>(widget)) {
            // A minimized wizard has hidden itself, so raising is not enough. A hidden window is
            // still among the top-level widgets and is found here.
            wizard->showNormal();
            wizard->raise();
            wizard->activateWindow();
            return wizard;
        }
    IClassFactory* factory = GetClassFactory();
    QObject* created = factory ? factory->CreateOptionsExportWizard(nullptr) : nullptr;
    auto* wizard = qobject_cast<QWidget*>(created);
    if (!wizard) {
        // An object that is not a widget cannot be shown or returned, so it is deleted here;
        // deleting null does nothing.
        delete created;
        return nullptr;
    }
    wizard->setAttribute(Qt::WA_DeleteOnClose);
    wizard->show();
    return wizard;
}

} // namespace harlock
