/*
 * Runs a wizard that collects what to extract from a database, and in what form, and hands those
 * choices to a worker thread that writes an SQL script. The source picked on the first page is
 * copied into FWorking, the wizard's own connection, which feeds the object pickers, file names
 * and journal option; pages behind the first rely on that binding. TakeChoices turns the controls
 * into one plain record and ApplyChoices does the reverse, so page visibility, option rules,
 * templates and the run all work from the same structure. FFilling marks combo changes made by
 * code, and FSourceChangedByUser marks a source that still has to be bound. Construction is in two
 * steps: the constructor builds the widgets, then AfterConstruction fills them and must run before
 * a database is set.
 */
#include "reports/ExtractMetadataF.h"

#include "reports/ExtractOptionRules.h"
#include "reports/ScriptWindowOpener.h"
#include "reports/ExtractTemplate.h"

#include "services/ServiceWizardF.h"
#include "shell/BaseDBDependF.h"
#include "shell/CommonFunx.h"
#include "shell/GlobalDm.h"
#include "shell/ImagesDm.h"
#include "shell/controls/cxDvsEdit.h"
#include "shell/dialogs/BlobFileWithArrayFm.h"
#include "shell/dialogs/ScriptDestinationFm.h"
#include "shell/dialogs/dnDialogs.h"
#include "shell/frames/BaseSelectObjectsFm.h"
#include "shell/wizards/ProgressFm.h"
#include "shell/wizards/dnWInfoPanel.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/Exception.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "settings/IBOptions.h"
#include "widgets/core/Controls.h"
#include "widgets/core/ImageLists.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace harlock {

namespace {

// The class factory's picker (the program's own service objects left out), the base one
// without a factory.
TBaseSelectObjectsFrame* NewObjectPicker(QWidget* parent)
{
    IClassFactory* factory = GetClassFactory();
    // The factory may be absent, or may make an object of another class. Such an object is deleted
    // below before the base frame takes its place, and deleting null does nothing, so both cases
    // share one path.
    QObject* made = factory ? factory->CreateSelectObjectsFrame(parent) : nullptr;
    if (auto* frame = qobject_cast<TBaseSelectObjectsFrame*>(made))
        return frame;
    delete made;
    return new TBaseSelectObjectsFrame(parent);
}

// The node kinds of the selection frames and the model kinds of the extractor.
const std::pair<int32_t, TIFDBObject> kKinds[] = {
    {nkTable, ifobTable},         {nkUDF, ifobUDF},           {nkProcedure, ifobProcedure},
    {nkFunction, ifobFunction},   {nkPackage, ifobPackage},   {nkView, ifobView},
    {nkDomain, ifobDomain},       {nkTrigger, ifobTrigger},   {nkDBTrigger, ifobDBTrigger},
    {nkRole, ifobRole},           {nkException, ifobException}, {nkGenerator, ifobGenerator},
    {nkBlobFilter, ifobBlobFilter}, {nkEmbeddedUser, ifobEmbeddedUser}, {nkCollation, ifobCollation},
    {nkJournal, ifobJournal},
};

// Looks the model kind up in kKinds from the right-hand side. A kind missing from the table gives
// nkNone, so a new model kind needs a row there before the object combo can show it properly.
int32_t NodeKindOf(TIFDBObject kind)
{
    for (const auto& [node, model] : kKinds)
        if (model == kind)
            return node;
    return nkNone;
}

// The reverse lookup. On false the output argument is left untouched, so a caller has to test the
// result before it reads the kind.
bool ModelKindOf(int32_t node, TIFDBObject& kind)
{
    for (const auto& [n, model] : kKinds)
        if (n == node) {
            kind = model;
            return true;
        }
    return false;
}

// The folder set for the database itself comes first, then the application's general one. The
// result can still be empty, when neither is set or there are no settings, and DefaultFileNames
// deals with that.
QString FolderOf(TMetaDatabase* database)
{
    auto* managed = qobject_cast<TManagerDatabase*>(database);
    QString folder = managed ? QString::fromUtf8(managed->GetMetaDir()) : QString();
    if (folder.isEmpty())
        if (TIBAppSettings* settings = GetAppSettings())
            folder = QString::fromUtf8(settings->MetaDir);
    return folder;
}

// Puts exactly one slash between the parts when the folder has none or one at its end: "/out" and
// "/out/" with "a.SQL" both give "/out/a.SQL". An empty folder gives the bare name, not a path
// from the root.
QString JoinName(QString folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + name;
}

} // namespace

TfmExtractMetadata::TfmExtractMetadata(QWidget* parent) : TfmThreadedWizard(parent)
{
    setObjectName(QStringLiteral("fmExtractMetadata"));
    setMinimumSize(646, 490);
    TemplateExtension = QStringLiteral("emt");
    TemplateFilter = QStringLiteral("Extract Database Templates (*.emt);;All Files (*)");
    BuildPages();
}

TfmExtractMetadata::~TfmExtractMetadata()
{
    // The worker holds its own copy; the thread goes with the base.
    if (FWorking && FWorking->GetConnected()) {
        // An exception that leaves a destructor ends the program, so a failed disconnect is
        // swallowed here.
        try {
            FWorking->Disconnect();
        } catch (...) {
        }
    }
}

// Creates the controls page by page, in the order the user walks through them. Default ticks are
// set before the signals are connected at the end, so no handler runs while widgets are still
// missing; AfterConstruction calls those handlers by hand afterwards.
void TfmExtractMetadata::BuildPages()
{
    laWelcome->setText(QStringLiteral("Welcome to the Extract Database Wizard!\nThis wizard allows you to extract "
                                      "the database structure and table data into the SQL script."));
    laWill->hide();
    auto* begin = qobject_cast<QBoxLayout*>(tsBegin->layout());
    auto* sourceLabel = NewWizardLabel(tsBegin, "laSourceDB", "Source &database");
    cbSourceDB = Named("cbSourceDB", new QComboBox(tsBegin));
    sourceLabel->setBuddy(cbSourceDB);
    cbExtractAll = NewNamedCheck(tsBegin, "cbExtractAll", "Extract &all metadata and data of the database");
    begin->addSpacing(12);
    begin->addWidget(sourceLabel);
    begin->addWidget(cbSourceDB);
    begin->addSpacing(8);
    begin->addWidget(cbExtractAll);
    begin->addStretch(1);

    // Destination.
    tsFile = NewWizardPage("tsFile");
    auto* file = static_cast<QBoxLayout*>(tsFile->layout());
    Label1 = NewWizardLabel(tsFile, "Label1", "You can select file to save script, or load script into Script Editor.");
    frmScriptDest = Named("frmScriptDest", new TScriptDestinationFrame(tsFile));
    frmScriptDest->edFileName->SetDefaultExt(QStringLiteral("sql"));
    // The file edits take caption and mask pairs split by a bar, unlike TemplateFilter, which uses
    // the Qt form with double semicolons.
    frmScriptDest->edFileName->SetFilter(QStringLiteral("SQL Scripts (*.sql)|*.sql"));
    BuildCompressionBox(tsFile);
    file->addWidget(Label1);
    file->addWidget(frmScriptDest);
    file->addWidget(gbCompressionOptions);
    file->addStretch(1);
    InsertPage(tsFile, QStringLiteral("Select the script destination"));

    // Components.
    tsTarget = NewWizardPage("tsTarget");
    auto* target = static_cast<QBoxLayout*>(tsTarget->layout());
    target->addWidget(NewWizardLabel(tsTarget, "laExtractType",
                            "You can select to extract either database structure, or table data only, or both."));
    target->addWidget(NewWizardLabel(tsTarget, "laTypeQuestion", "Which components would you like to extract?"));
    raBoth = NewNamedRadio(tsTarget, "raBoth", "Extract both of structure and data");
    raStructure = NewNamedRadio(tsTarget, "raStructure", "Extract structure only");
    raData = NewNamedRadio(tsTarget, "raData", "Extract data only");
    raBoth->setChecked(true);
    for (QRadioButton* button : {raBoth, raStructure, raData})
        target->addWidget(button);
    target->addStretch(1);
    InsertPage(tsTarget, QStringLiteral("Select database components to extract"));

    // Objects whose structure goes.
    tsMetaObjects = NewWizardPage("tsMetaObjects");
    auto* meta = static_cast<QBoxLayout*>(tsMetaObjects->layout());
    rbAllMeta = NewNamedRadio(tsMetaObjects, "rbAllMeta", "Extract all objects");
    rbSelMeta = NewNamedRadio(tsMetaObjects, "rbSelMeta", "Extract selected objects");
    rbSelMeta->setChecked(true);
    // The kind combo and the picker sit in one panel so that UpdateStructureControls can disable
    // them together when all objects are extracted.
    paStructure = Named("paStructure", new QWidget(tsMetaObjects));
    auto* structure = Unpadded(new QVBoxLayout(paStructure));
    auto* kindRow = new QHBoxLayout;
    auto* laObjects = NewWizardLabel(paStructure, "laObjects", "&Objects to copy");
    laObjects->setWordWrap(false);
    cbObjects = Named("cbObjects", new QComboBox(paStructure));
    laObjects->setBuddy(cbObjects);
    kindRow->addWidget(laObjects);
    kindRow->addWidget(cbObjects, 1);
    frmMetaObjects = NewObjectPicker(paStructure);
    frmMetaObjects->setObjectName(QStringLiteral("frmMetaObjects"));
    structure->addLayout(kindRow);
    structure->addWidget(frmMetaObjects, 1);
    auto* metaChoice = new QHBoxLayout;
    metaChoice->addWidget(rbAllMeta);
    metaChoice->addWidget(rbSelMeta);
    metaChoice->addStretch(1);
    meta->addLayout(metaChoice);
    meta->addWidget(paStructure, 1);
    InsertPage(tsMetaObjects, QStringLiteral("Select database objects to extract their structure"));

    // BLOB values.
    tsBlob = NewWizardPage("tsBlob");
    auto* blob = static_cast<QBoxLayout*>(tsBlob->layout());
    blob->addWidget(NewWizardLabel(tsBlob, "laBlob",
                          "You can select to extract BLOB fields from your tables either into strings, or into "
                          "additional file, or you can skip BLOB fields extraction."));
    frmBlob = Named("frmBlob", new TBlobFileWithArrayFrame(tsBlob));
    frmBlob->SetStringsCaption(Loc("sBlobAsStrings", "&Extract BLOB fields as strings (may corrupt your data)"));
    frmBlob->edBlobFileName->SetDefaultExt(QStringLiteral("blo"));
    frmBlob->edBlobFileName->SetFilter(QStringLiteral("BLOB data files (*.blo)|*.blo|All files (*.*)|*.*"));
    blob->addWidget(frmBlob);
    blob->addStretch(1);
    InsertPage(tsBlob, QStringLiteral("Select BLOB fields extraction method"));

    // Tables whose data goes.
    tsDataObjects = NewWizardPage("tsDataObjects");
    auto* data = static_cast<QBoxLayout*>(tsDataObjects->layout());
    rbSelData = NewNamedRadio(tsDataObjects, "rbSelData", "Extract data of the selected tables");
    rbAllData = NewNamedRadio(tsDataObjects, "rbAllData", "Extract data of all tables");
    rbDataSame = NewNamedRadio(tsDataObjects, "rbDataSame", "Extract data of tables selected on  previous step");
    rbSelData->setChecked(true);
    for (QRadioButton* button : {rbSelData, rbAllData, rbDataSame})
        data->addWidget(button);
    frmDataObjects = NewObjectPicker(tsDataObjects);
    frmDataObjects->setObjectName(QStringLiteral("frmDataObjects"));
    data->addWidget(frmDataObjects, 1);
    InsertPage(tsDataObjects, QStringLiteral("Select database objects to extract their data"));

    // Script options.
    tsOptions = NewWizardPage("tsOptions");
    auto* options = static_cast<QBoxLayout*>(tsOptions->layout());
    gbGeneralOptions =
        Named("gbGeneralOptions", new QGroupBox(QStringLiteral(" Script Options "), tsOptions));
    auto* general = new QGridLayout(gbGeneralOptions);
    general->setVerticalSpacing(2);
    chAddCreate = NewNamedCheck(gbGeneralOptions, "chAddCreate", "Generate \"CREATE &DATABASE\" statement");
    chAddConnect = NewNamedCheck(gbGeneralOptions, "chAddConnect", "Generate \"CO&NNECT DATABASE\" statement");
    chAddPass = NewNamedCheck(gbGeneralOptions, "chAddPass", "Include &Password in \"CONNECT\" and \"CREATE DATABASE\" statements");
    chAddClient = NewNamedCheck(gbGeneralOptions, "chAddClient", "Include Client in \"CONNECT\" and \"CREATE DATABASE\" statements");
    chAddTunneling =
        NewNamedCheck(gbGeneralOptions, "chAddTunneling", "Include Tunneling in \"CONNECT\" and \"CREATE DATABASE\" statements");
    // The journal box has a panel of its own because the whole row is hidden, not disabled, when
    // the server has no journals. TakeChoices has to allow for that, since a hidden box still
    // counts as enabled.
    paJournal = Named("paJournal", new QWidget(gbGeneralOptions));
    auto* journal = Unpadded(new QHBoxLayout(paJournal));
    chAddJournal = NewNamedCheck(paJournal, "chAddJournal", "Generate \"CREATE JOURNAL\" statement");
    journal->addWidget(chAddJournal);
    chUseDropObjects = NewNamedCheck(gbGeneralOptions, "chUseDropObjects", "Generate \"DROP\" statements for objects");
    cbAddSetAutoDDL = NewNamedCheck(gbGeneralOptions, "cbAddSetAutoDDL", "Generate \"SET AUTO DDL\" statement");
    rbSetAutoDDLOn = NewNamedRadio(gbGeneralOptions, "rbSetAutoDDLOn", "SET AUTO DDL ON");
    rbSetAutoDDLOff = NewNamedRadio(gbGeneralOptions, "rbSetAutoDDLOff", "SET AUTO DDL OFF");
    rbSetAutoDDLOn->setChecked(true);
    chSetGens = NewNamedCheck(gbGeneralOptions, "chSetGens", "Set &generators");
    chIncDesc = NewNamedCheck(gbGeneralOptions, "chIncDesc", "&Include object descriptions");
    chIncTrigMsg = NewNamedCheck(gbGeneralOptions, "chIncTrigMsg", "Include &trigger messages");
    chIncPrivs = NewNamedCheck(gbGeneralOptions, "chIncPrivs", "Include &privileges");
    cbWithDependencies = NewNamedCheck(gbGeneralOptions, "cbWithDependencies", "Use &dependencies");
    chAddCreate->setChecked(true);
    chIncPrivs->setChecked(true);
    // One counter runs through the grid: the first loop fills rows 0 to 6, the three AUTO DDL
    // controls share row 7, and the last loop fills rows 8 to 12. The counter therefore advances
    // just once for the shared row, at its third control.
    int row = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{chAddCreate, chAddConnect, chAddPass, chAddClient,
                                                      chAddTunneling, paJournal, chUseDropObjects})
        general->addWidget(w, row++, 0, 1, 3);
    general->addWidget(cbAddSetAutoDDL, row, 0);
    general->addWidget(rbSetAutoDDLOn, row, 1);
    general->addWidget(rbSetAutoDDLOff, row++, 2);
    for (QWidget* w : std::initializer_list<QWidget*>{chSetGens, chIncDesc, chIncTrigMsg, chIncPrivs, cbWithDependencies})
        general->addWidget(w, row++, 0, 1, 3);
    general->setColumnStretch(2, 1);
    gbDataOptions =
        Named("gbDataOptions", new QGroupBox(QStringLiteral(" Data Options "), tsOptions));
    auto* dataOptions = new QHBoxLayout(gbDataOptions);
    auto* laRecs = NewWizardLabel(gbDataOptions, "laRecsInBlock", "&Records in a block");
    laRecs->setWordWrap(false);
    edRecsInBlock = Named("edRecsInBlock", new QSpinBox(gbDataOptions));
    // The lower bound keeps a block from having zero records; the upper one is the largest value a
    // 32-bit signed integer holds.
    edRecsInBlock->setRange(1, 2147483647);
    edRecsInBlock->setValue(500);
    laRecs->setBuddy(edRecsInBlock);
    chInsertCommit = NewNamedCheck(gbDataOptions, "chInsertCommit", "Insert \"&COMMIT\" statement after each block");
    dataOptions->addWidget(laRecs);
    dataOptions->addWidget(edRecsInBlock);
    dataOptions->addSpacing(12);
    dataOptions->addWidget(chInsertCommit, 1);
    cbAbortOnError = NewNamedCheck(tsOptions, "cbAbortOnError", "&Abort extraction on error");
    cbAbortOnError->setChecked(true);
    options->addWidget(gbGeneralOptions);
    options->addWidget(gbDataOptions);
    options->addWidget(cbAbortOnError);
    options->addStretch(1);
    InsertPage(tsOptions, QStringLiteral("Select additional options for destination script "));

    laReady->setText(QStringLiteral("Click \"Run\" to start extraction."));
    // Stays hidden until ShowLeftOutColumns has column names to put in it.
    laLeftOut = NewWizardLabel(tsFinish, "laLeftOut", "");
    laLeftOut->hide();
    ProgressFrame = new TProgressFrame(tsFinish);
    ProgressFrame->ShowPercentInCaption = true;
    cbLoadToEditor = NewNamedCheck(tsFinish, "cbLoadToEditor", "&Load script to Script Editor");
    cbLoadToEditor->setChecked(true);
    auto* finish = static_cast<QBoxLayout*>(tsFinish->layout());
    finish->addWidget(laLeftOut);
    finish->addWidget(ProgressFrame, 1);
    finish->addWidget(cbLoadToEditor);

    wipWizard->SetCaption(QStringLiteral("Extract Database"));
    SetPageComment(0, QStringLiteral("Select the source database"));
    // The last index is right only after the InsertPage calls above, as the finish page moves back
    // with each page put before it.
    SetPageComment(PageCount() - 1, QStringLiteral("Click the \"Run\" button"));
    HelpContext = 9140;
    // Help numbers are tied to page pointers and turned into indexes below, because they don't
    // follow the tab order: the BLOB page comes after the object page but has the lower number.
    const std::pair<QWidget*, int> contexts[] = {{tsBegin, 9141},       {tsFile, 9142},  {tsTarget, 9143},
                                                 {tsMetaObjects, 9145}, {tsBlob, 9144},  {tsDataObjects, 9146},
                                                 {tsOptions, 9147},     {tsFinish, 9148}};
    for (const auto& [page, context] : contexts)
        SetPageHelpContext(pcWizard->indexOf(page), context);

    // Changes made by code while FFilling is set must not ask the user to connect, so the handler
    // runs just for the others.
    connect(cbSourceDB, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!FFilling)
            SourceDatabaseChanged(index);
    });
    connect(cbExtractAll, &QCheckBox::toggled, this, [this] { UpdateButtons(); });
    connect(cbObjects, &QComboBox::currentIndexChanged, this, [this] { ObjectKindChanged(); });
    // One button of the pair is enough: choosing the other one unticks this one, which emits the
    // signal too.
    connect(rbAllMeta, &QRadioButton::toggled, this, [this] { UpdateStructureControls(); });
    // A change of choice emits the signal twice, once for the button going off and once for the
    // one going on. The handler merely reads the current state again, so the repeat changes
    // nothing.
    for (QRadioButton* button : {rbSelData, rbAllData, rbDataSame})
        connect(button, &QRadioButton::toggled, this, [this] { UpdateDataControls(); });
    connect(cbAddSetAutoDDL, &QCheckBox::toggled, this, [this] { UpdateAutoDDLControls(); });
    connect(chAddCreate, &QCheckBox::toggled, this, [this] { AddCreateChanged(); });
    // A click passes true, which also adapts the file name. Code that must keep the name blocks
    // this signal and calls the handler with false.
    connect(chCompressScript, &QCheckBox::toggled, this, [this] { CompressScriptChanged(true); });
    frmScriptDest->OnChangeDestination = [this](TScriptDestinationFrame*) { ScriptDestinationChanged(); };
    connect(frmScriptDest->edFileName, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    connect(frmBlob->edBlobFileName, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    for (QRadioButton* button : {frmBlob->rbBlobNone, frmBlob->rbBlobStrings, frmBlob->rbBlobFile})
        connect(button, &QRadioButton::toggled, this, [this] { UpdateButtons(); });
    for (TBaseSelectObjectsFrame* frame : {frmMetaObjects, frmDataObjects})
        frame->OnSelectionChanged = [this] { UpdateButtons(); };
}

// Second construction step. The guard makes a repeated call return before it could replace
// FWorking or refill the source list.
void TfmExtractMetadata::AfterConstruction()
{
    if (IsConstructed())
        return;
    TfmThreadedWizard::AfterConstruction();
    FWorking.reset(CreateMetaObject<TIFDatabase>(nullptr));
    FillSourceDatabases();
    // From here on the handlers are called directly, since the defaults set in BuildPages emitted
    // nothing. Each one brings the enabled state of its dependent controls into line with those
    // defaults.
    frmScriptDest->SetIsScript(false);
    ScriptDestinationChanged();
    CompressScriptChanged(false);
    UpdateStructureControls();
    UpdateDataControls();
    UpdateAutoDDLControls();
    AddCreateChanged();
    cbSourceDB->setFocus();
    UpdateButtons();
}

// Loads the user's automatic template once the base has shown the form. Without settings, with the
// option off or with no name given, the wizard keeps its built-in defaults.
void TfmExtractMetadata::FormShow()
{
    TfmThreadedWizard::FormShow();
    TIBAppSettings* settings = GetAppSettings();
    TIBExtractMetadataOptions* extract = settings ? settings->GetExtractOptions() : nullptr;
    if (!extract || !extract->UseAutoTemplate || extract->AutoTemplateName.isEmpty())
        return;
    // A missing or broken template is reported and the wizard stays open with whatever state it
    // has reached.
    try {
        LoadTemplate(QString::fromUtf8(extract->AutoTemplateName));
    } catch (const std::exception& error) {
        ShowErrorText(QString::fromUtf8(error.what()));
    }
}

QString TfmExtractMetadata::GetTemplatesKey() const
{
    return QStringLiteral("Templates\\") + GetStorageSection();
}

// A loaded template's file name takes precedence over the database. Without a template the alias
// is added only once the working database has a name, so the plain title stands until then.
QString TfmExtractMetadata::GetWindowText() const
{
    if (!TemplateFileName.isEmpty())
        return LocalizeFormat(QStringLiteral("sExtractDatabaseWizardTmplFmt"),
                              QStringLiteral("Extract Database Wizard - [Template file: %s]"),
                              {QFileInfo(TemplateFileName).fileName()});
    QString caption = Loc("sExtractDatabaseWizard", "Extract Database Wizard");
    if (FWorking && !FWorking->GetName().isEmpty())
        caption += QStringLiteral(" - [") + QString::fromUtf8(FWorking->GetAlias()) + QLatin1Char(']');
    return caption;
}

QList<TMetaDatabase*> TfmExtractMetadata::RegisteredDatabases() const
{
    return RegisteredIFDatabases();
}

// With an explorer window the connection goes through it and its result is returned as it is.
// Otherwise a worker connects, and a failure without a text, which leaves nothing to tell, just
// gives false.
bool TfmExtractMetadata::ConnectSourceDatabase(TMetaDatabase* database)
{
    if (IExplorerWindow* explorer = GetExplorerWindow())
        return explorer->ConnectDatabase(database, true);
    QString error;
    const bool connected = ConnectDatabaseInWorker(database, &error, this);
    if (!connected && !error.isEmpty())
        ShowErrorText(error);
    return connected;
}

// Hands the error text back instead of showing it; BindSourceDatabase decides whether there is
// anything to show.
bool TfmExtractMetadata::ConnectWorkingDatabase(TIFDatabase* database, QString& error)
{
    return ConnectDatabaseInWorker(database, &error, this);
}

bool TfmExtractMetadata::CanOpenScripts() const
{
    return CanOpenSQLScriptWindow();
}

void TfmExtractMetadata::OpenScript(const QString& fileName, TCharsetType charset, bool temporary)
{
    OpenSQLScriptWindow(fileName, charset, temporary);
}

// Keeps FDatabases and the combo rows parallel: row n stands for FDatabases.at(n), and
// ChosenDatabase, SetDatabase and LoadTemplate all depend on that. Adding or sorting rows in one
// of them alone would select the wrong database.
void TfmExtractMetadata::FillSourceDatabases()
{
    // Qt moves the current index while a combo is cleared and when the first item goes in, so the
    // guard has to cover the whole refill and not just the final selection.
    FFilling = true;
    cbSourceDB->clear();
    FDatabases = RegisteredDatabases();
    TdmImages* images = dmImages();
    for (TMetaDatabase* database : FDatabases) {
        const QIcon icon = images && images->ImageList ? images->ImageList->Icon(database->GetConnected() ? 0 : 1) : QIcon();
        cbSourceDB->addItem(icon, QString::fromUtf8(database->GetAlias()));
    }
    TdmGlobal* global = dmGlobal();
    TMetaDatabase* current = global ? global->GetCurrentDatabase() : nullptr;
    const int at = int(FDatabases.indexOf(current));
    // The program's current database is preselected if it is registered. If it isn't, the first
    // row is taken, and an empty list gives -1, no selection.
    cbSourceDB->setCurrentIndex(at >= 0 ? at : FDatabases.isEmpty() ? -1 : 0);
    FFilling = false;
}

TMetaDatabase* TfmExtractMetadata::ChosenDatabase() const
{
    const int index = cbSourceDB->currentIndex();
    return index >= 0 && index < FDatabases.size() ? FDatabases.at(index) : nullptr;
}

// Acts as if the user had picked the row. Setting a combo to the index it already has emits no
// signal, so in that case the handler is called directly. A database that isn't listed gives -1
// and clears the selection.
void TfmExtractMetadata::ChooseSourceDatabase(TMetaDatabase* database)
{
    const int at = int(FDatabases.indexOf(database));
    if (at == cbSourceDB->currentIndex())
        SourceDatabaseChanged(at);
    else
        cbSourceDB->setCurrentIndex(at);
}

void TfmExtractMetadata::SetDatabase(TMetaDatabase* database)
{
    TfmThreadedWizard::SetDatabase(database);
    // Selects the row without the connect question, as the guard holds the handler back. A
    // database that isn't in the list leaves the selection alone. The binding itself waits until
    // the user leaves the first page.
    if (database && FDatabases.contains(database) && ChosenDatabase() != database) {
        FFilling = true;
        cbSourceDB->setCurrentIndex(int(FDatabases.indexOf(database)));
        FFilling = false;
    }
    UpdateButtons();
}

// Offers to connect an inactive source. Refusing or failing leaves the row selected, but CanGoNext
// then holds the user on the first page because the source isn't connected.
void TfmExtractMetadata::SourceDatabaseChanged(int index)
{
    TMetaDatabase* database = ChosenDatabase();
    if (database && !database->GetConnected()) {
        const QString text = LocalizeFormat(
            QStringLiteral("sNotActiveConnect"),
            QStringLiteral("The database '%s' is not active. Do you wish to connect to this database right now?"),
            {cbSourceDB->currentText()});
        if (ConfirmMessage(text)) {
            ConnectSourceDatabase(database);
            // The icon is read from the state after the attempt, so it is right whether the
            // connection succeeded or not.
            if (TdmImages* images = dmImages(); images && images->ImageList && index >= 0)
                cbSourceDB->setItemIcon(index, images->ImageList->Icon(database->GetConnected() ? 0 : 1));
        }
    }
    // Set even when the user declined to connect. It makes the next step forward bind again and
    // lets DefaultFileNames replace the names made for the former source.
    FSourceChangedByUser = true;
    UpdateButtons();
}

// Tells whether the working copy still matches the registration, so that settings edited after the
// binding are noticed. A null pointer or a database of another type counts as different, which
// leads to a new binding.
bool TfmExtractMetadata::SameConnectionSettings(TMetaDatabase* a, TMetaDatabase* b)
{
    auto* x = qobject_cast<TIFDatabase*>(a);
    auto* y = qobject_cast<TIFDatabase*>(b);
    if (!x || !y)
        return false;
    return x->GetName() == y->GetName() && x->GetLogin() == y->GetLogin() && x->GetPassword() == y->GetPassword() &&
           x->GetRole() == y->GetRole() && x->GetCharSet() == y->GetCharSet() && x->GetPort() == y->GetPort() &&
           x->GetHost() == y->GetHost() && x->GetProtocol() == y->GetProtocol();
}

// Copies the chosen source into FWorking, connects it and then refreshes everything that depends
// on it. On failure it returns before the pages are touched, with FSourceChangedByUser unchanged
// and FWorking not connected, so the next attempt starts the binding afresh.
bool TfmExtractMetadata::BindSourceDatabase()
{
    TMetaDatabase* source = ChosenDatabase();
    if (!source || !FWorking)
        return false;
    // The old connection is closed before new settings are written over the ones it was opened
    // with. An error while closing doesn't matter, as that connection is being given up.
    if (FWorking->GetConnected()) {
        try {
            FWorking->Disconnect();
        } catch (...) {
        }
    }
    FWorking->AssignSettings(source);
    FWorking->SetAlias(source->GetAlias());
    // A connected registration lends its login; it stays in memory only.
    if (source->GetConnected()) {
        FWorking->SetLogin(source->GetLogin());
        FWorking->SetPassword(source->GetPassword());
        // The login was just taken from an open connection, so there is no need to ask for it
        // again.
        FWorking->SetLoginPrompt(false);
    }
    // Comes after the setters above, so that copying the settings doesn't leave the working copy
    // marked as changed.
    FWorking->ClearModifications(false);
    QString error;
    if (!ConnectWorkingDatabase(FWorking.get(), error)) {
        if (!error.isEmpty())
            ShowErrorText(error);
        return false;
    }
    // Calls the base method directly: this class's own override would also move the combo
    // selection, which already stands on this source.
    TfmThreadedWizard::SetDatabase(source);
    // Has to run before FSourceChangedByUser is cleared below, because that flag decides whether
    // existing file names are replaced.
    DefaultFileNames();
    FillObjectKinds();
    frmMetaObjects->SetDatabase(FWorking.get());
    // FillObjectKinds blocks the combo's signals, so the picker is told its kind here. This must
    // follow SetDatabase on the picker, since ObjectKindChanged does nothing while the picker has
    // no database.
    ObjectKindChanged();
    frmDataObjects->SetDatabase(FWorking.get());
    frmDataObjects->SetObjectKind(nkTable);
    frmScriptDest->SetManagerDatabase(FWorking.get());
    // Remembered as a member because the options page, the choices and both template directions
    // need it. Until a binding has succeeded it says nothing about the chosen source.
    FJournals = FWorking->GetConnected() && FWorking->IsInterBase8OrLater();
    paJournal->setVisible(FJournals);
    FSourceChangedByUser = false;
    LanguageChanged();
    return true;
}

// Proposes script and BLOB file names from the database file's name without its last extension:
// "/data/shop.v2.fdb" gives "shop.v2.SQL" and "shop.v2.BLO". Names already there are kept unless
// the source was changed, so binding the same source again doesn't overwrite what the user typed.
void TfmExtractMetadata::DefaultFileNames()
{
    const QString base = QFileInfo(QString::fromUtf8(FWorking->GetName())).completeBaseName();
    QString folder = FolderOf(FWorking.get());
    const bool renamed = FSourceChangedByUser;
    if (renamed || frmScriptDest->FileName().isEmpty()) {
        QString scriptFolder = folder;
        // A folder that no longer exists, perhaps left over in the settings, gives way to the
        // current directory.
        if (scriptFolder.isEmpty() || !QFileInfo(scriptFolder).isDir())
            scriptFolder = QDir::currentPath();
        frmScriptDest->SetInitialDir(scriptFolder);
        QString name = JoinName(scriptFolder, base + QStringLiteral(".SQL"));
        // With compression already ticked no toggle signal will come to adapt the name, so it is
        // done here.
        if (chCompressScript->isChecked())
            name = ScriptNameForCompression(name, true);
        frmScriptDest->SetFileName(name);
    }
    if (renamed || frmBlob->BlobFileName().isEmpty()) {
        const QString blobFolder = folder.isEmpty() ? QDir::currentPath() : folder;
        frmBlob->edBlobFileName->SetInitialDir(blobFolder);
        frmBlob->SetBlobFileName(JoinName(blobFolder, base + QStringLiteral(".BLO")));
    }
}

// Translates the server's node kinds to model kinds, keeping the server's order. Nodes without a
// row in kKinds are dropped and repeated kinds are taken once. Without a server kind or a named
// working database the list is empty.
QList<TIFDBObject> TfmExtractMetadata::DatabaseKinds() const
{
    QList<TIFDBObject> kinds;
    IServerKind* server = GetServerKind();
    if (!server || !FWorking || FWorking->GetName().isEmpty())
        return kinds;
    QList<int32_t> nodes;
    server->ListNodeKinds(FWorking.get(), nodes, false);
    for (int32_t node : nodes) {
        TIFDBObject kind;
        // The order of the two tests matters: kind has no value until ModelKindOf returns true.
        if (ModelKindOf(node, kind) && !kinds.contains(kind))
            kinds << kind;
    }
    return kinds;
}

void TfmExtractMetadata::FillObjectKinds()
{
    // Clearing the combo and adding the first item both move its index. Blocking the signals keeps
    // ObjectKindChanged from reaching the picker while it may still hold the previous database;
    // the caller runs it afterwards.
    cbObjects->blockSignals(true);
    cbObjects->clear();
    IServerKind* server = GetServerKind();
    TdmImages* images = dmImages();
    for (TIFDBObject kind : DatabaseKinds()) {
        // Journals aren't picked one by one in this list; they have a single box on the options
        // page.
        if (kind == ifobJournal)
            continue;
        const int32_t node = NodeKindOf(kind);
        const QIcon icon = images && images->ImageList ? images->ImageList->Icon(node) : QIcon();
        // The node kind travels as item data, so ObjectKindChanged can read it without relying on
        // the row number.
        cbObjects->addItem(icon, server ? server->GetKindPluralCaption(node) : QString(), node);
    }
    cbObjects->setCurrentIndex(cbObjects->count() > 0 ? 0 : -1);
    cbObjects->blockSignals(false);
}

void TfmExtractMetadata::ObjectKindChanged()
{
    // An empty combo has no kind to pass on, and a picker without a database has nothing to list;
    // both occur before the first binding.
    if (cbObjects->currentIndex() >= 0 && frmMetaObjects->Database())
        frmMetaObjects->SetObjectKind(cbObjects->currentData().toInt());
}

// A script that goes to the editor isn't compressed, so the box is unticked and locked. Going back
// to a file unlocks the box but doesn't restore the former tick.
void TfmExtractMetadata::ScriptDestinationChanged()
{
    const bool script = frmScriptDest->IsScript();
    // If the box was ticked, this emits the toggle signal, and the file name is adapted as it
    // would be after a click. The call with false below then settles the compression controls even
    // when nothing was toggled.
    if (script)
        chCompressScript->setChecked(false);
    chCompressScript->setEnabled(!script);
    CompressScriptChanged(false);
    UpdateButtons();
}

// The manual flag separates a change of the tick, which also adapts the file name, from a mere
// refresh of the controls, which must leave the name alone.
void TfmExtractMetadata::CompressScriptChanged(bool manual)
{
    const bool on = chCompressScript->isChecked();
    if (manual)
        frmScriptDest->SetFileName(ScriptNameForCompression(frmScriptDest->FileName(), on));
    EnableCompressionControls(on);
}

void TfmExtractMetadata::UpdateStructureControls()
{
    paStructure->setEnabled(rbSelMeta->isChecked());
    UpdateButtons();
}

void TfmExtractMetadata::UpdateDataControls()
{
    frmDataObjects->setEnabled(rbSelData->isChecked());
    UpdateButtons();
}

void TfmExtractMetadata::UpdateAutoDDLControls()
{
    rbSetAutoDDLOn->setEnabled(cbAddSetAutoDDL->isChecked());
    rbSetAutoDDLOff->setEnabled(cbAddSetAutoDDL->isChecked());
}

// CREATE DATABASE excludes the DROP and CONNECT options, so ticking it clears and locks both
// boxes. Unticking it unlocks them, but they stay clear.
void TfmExtractMetadata::AddCreateChanged()
{
    const bool create = chAddCreate->isChecked();
    for (QCheckBox* box : {chUseDropObjects, chAddConnect}) {
        if (create)
            box->setChecked(false);
        box->setEnabled(!create);
    }
}

void TfmExtractMetadata::ShowPagesFor()
{
    // Takes the ticks as they stand, because the enabled state of controls on other pages
    // shouldn't influence which pages appear. The destination and options pages aren't touched
    // here and remain in place.
    const TExtractRunChoices c = TakeChoices(false);
    const TExtractPages pages = ExtractVisiblePages(c.ExtractAll, c.Components);
    SetTabVisible(pcWizard->indexOf(tsTarget), pages.Target);
    SetTabVisible(pcWizard->indexOf(tsMetaObjects), pages.MetaObjects);
    SetTabVisible(pcWizard->indexOf(tsBlob), pages.Blob);
    SetTabVisible(pcWizard->indexOf(tsDataObjects), pages.DataObjects);
}

// Binds the source when the first page is left, and works out the visible pages before the base
// moves on, so that the move already skips the hidden ones. A failed binding returns early and the
// user stays on the page.
void TfmExtractMetadata::aNextExecute()
{
    QWidget* page = ActivePage();
    if (page == tsBegin) {
        TMetaDatabase* chosen = ChosenDatabase();
        // Any one of three reasons leads to a binding: the user picked a source, its settings
        // differ from the copy, or the copy lost its connection. The connection test has to come
        // last: without a working database the comparison is already false, so the pointer isn't
        // used.
        if (chosen && (FSourceChangedByUser || !SameConnectionSettings(chosen, FWorking.get()) ||
                       !FWorking->GetConnected()))
            if (!BindSourceDatabase())
                return;
        ShowPagesFor();
    } else if (page == tsTarget) {
        ShowPagesFor();
    }
    TfmThreadedWizard::aNextExecute();
}

void TfmExtractMetadata::PageChanged()
{
    TfmThreadedWizard::PageChanged();
    QWidget* page = ActivePage();
    buCancel->setText(page == tsFinish ? Loc("sClose", "Close") : Loc("sCancel", "Cancel"));
    if (page == tsDataObjects) {
        // With data only, the structure page is left out, so there are no tables from a previous
        // step to reuse. If that choice was active it falls back to the selected tables before its
        // button is locked.
        const bool same = !raData->isChecked();
        if (!same && rbDataSame->isChecked())
            rbSelData->setChecked(true);
        rbDataSame->setEnabled(same);
    } else if (page == tsOptions) {
        // The rules depend on selections made on earlier pages, so they are applied on each
        // arrival and not once at the start.
        ApplyOptionRules();
        chAddCreate->setFocus();
    } else if (page == tsFinish) {
        ShowLeftOutColumns();
    }
    UpdateButtons();
}

// Lists the columns the script will leave out, using the same counted choices as the run so that
// both agree. It is skipped during a run, and an empty result hides the label again.
void TfmExtractMetadata::ShowLeftOutColumns()
{
    QStringList columns;
    if (FWorking && !IsProcessing()) {
        try {
            columns = LeftOutColumns(*FWorking, TakeChoices(true));
        } catch (const std::exception&) {
            // A lost connection says nothing here; the run reports it.
        }
    }
    laLeftOut->setText(columns.isEmpty() ? QString() : LeftOutColumnsText(columns));
    laLeftOut->setVisible(!columns.isEmpty());
}

void TfmExtractMetadata::ApplyOptionRules()
{
    // The record goes into the rules with the raw ticks and comes back adjusted. The controls
    // below take their ticks from it and their enabled state from the returned state.
    TExtractRunChoices c = TakeChoices(false);
    TExtractOptionInputs in;
    in.AnyObjectSelected = !frmMetaObjects->Selection().empty();
    in.AnyTableSelected = !frmDataObjects->Selection().empty();
    in.DataPageVisible = TabVisible(pcWizard->indexOf(tsDataObjects));
    in.Journals = FJournals;
    in.TemplateLoaded = !TemplateFileName.isEmpty();
    const TExtractOptionState s = ApplyExtractOptionRules(in, c);
    // Two conditions meet here: the rules allow the box and a script window can be opened.
    // UpdateButtons can take the permission away but doesn't give it back, so this is where the
    // box is enabled again.
    cbLoadToEditor->setEnabled(s.LoadToEditorEnabled && CanOpenScripts());
    chUseDropObjects->setChecked(c.UseDrop);
    chUseDropObjects->setEnabled(s.DropEnabled && s.StructureOptionsEnabled);
    chAddConnect->setChecked(c.AddConnect);
    chAddConnect->setEnabled(s.ConnectEnabled);
    chSetGens->setChecked(c.SetGenerators);
    chSetGens->setEnabled(s.SetGeneratorsEnabled);
    for (QCheckBox* box : {chIncDesc, chIncTrigMsg, chIncPrivs, cbAddSetAutoDDL})
        box->setEnabled(s.StructureOptionsEnabled);
    chIncDesc->setChecked(c.IncludeDescriptions);
    chIncTrigMsg->setChecked(c.IncludeTriggerMessages);
    chIncPrivs->setChecked(c.IncludePrivileges);
    cbAddSetAutoDDL->setChecked(c.AddSetAutoDDL);
    paJournal->setVisible(s.JournalVisible);
    chAddJournal->setChecked(c.AddJournal);
    cbWithDependencies->setEnabled(s.DependenciesEnabled);
    cbWithDependencies->setChecked(c.WithDependencies);
    // Setting the box above emits a signal only if its tick changes, so the two radio buttons are
    // brought into line explicitly.
    UpdateAutoDDLControls();
    gbDataOptions->setEnabled(s.DataOptionsEnabled);
}

// The base can refuse first; after that each page has its own minimum. Names of spaces alone count
// as empty, and a selection is required only while the matching "selected" button is on. The
// finish page has no next page, and pages without a test of their own let the user pass.
bool TfmExtractMetadata::CanGoNext() const
{
    if (!TfmThreadedWizard::CanGoNext())
        return false;
    const QWidget* page = ActivePage();
    if (page == tsBegin) {
        TMetaDatabase* chosen = ChosenDatabase();
        return chosen && chosen->GetConnected();
    }
    if (page == tsFile)
        return frmScriptDest->IsScript() || !frmScriptDest->FileName().trimmed().isEmpty();
    if (page == tsMetaObjects)
        return rbAllMeta->isChecked() || !frmMetaObjects->Selection().empty();
    if (page == tsBlob)
        return !frmBlob->BlobsToFile() || !frmBlob->BlobFileName().trimmed().isEmpty();
    if (page == tsDataObjects)
        return !rbSelData->isChecked() || !frmDataObjects->Selection().empty();
    return page != tsFinish;
}

void TfmExtractMetadata::UpdateButtons()
{
    // The base can ask for an update before BuildPages has reached the finish page. This box is
    // among the last controls made, so a null pointer means that others used below may be missing
    // as well.
    if (!cbLoadToEditor)
        return;
    TfmThreadedWizard::UpdateButtons();
    const bool processing = IsProcessing();
    aLoadTemplate->setEnabled(!processing);
    // A template can be saved from the options page on, when the user has been through the pages
    // with the choices it stores.
    aSaveTemplate->setEnabled(!processing && (ActivePage() == tsOptions || ActivePage() == tsFinish));
    // Without a Script window the editor destination is out of reach.
    const bool scripts = CanOpenScripts();
    frmScriptDest->rbScript->setEnabled(scripts);
    if (!scripts)
        cbLoadToEditor->setEnabled(false);
}

// Reads the controls into one record. With counted set, as for the run, a ticked but disabled box
// counts as off; without it the raw tick is taken, so that templates and rules keep it. A ticked
// box that is locked thus gives false for the run and true for a template.
TExtractRunChoices TfmExtractMetadata::TakeChoices(bool counted) const
{
    auto on = [counted](const QAbstractButton* box) { return box->isChecked() && (!counted || box->isEnabled()); };
    TExtractRunChoices c;
    c.ExtractAll = cbExtractAll->isChecked();
    c.Components = raStructure->isChecked() ? TExtractComponents::Structure
                   : raData->isChecked()    ? TExtractComponents::Data
                                            : TExtractComponents::Both;
    c.AllMeta = rbAllMeta->isChecked();
    c.DataSame = on(rbDataSame);
    c.AllData = rbAllData->isChecked();
    c.AbortOnError = cbAbortOnError->isChecked();
    c.ToScriptEditor = frmScriptDest->IsScript();
    c.FileName = frmScriptDest->FileName().trimmed();
    c.Charset = frmScriptDest->CharsetType();
    c.Compress = on(chCompressScript);
    // A combo without a selection has index -1, which would turn into 255 in the unsigned byte; it
    // is raised to 0 first.
    c.CompressionLevel = static_cast<uint8_t>(std::max(0, cbCompression->currentIndex()));
    c.SplitMb = edSplitFile->value();
    c.AddCreate = on(chAddCreate);
    c.AddPassword = on(chAddPass);
    c.AddClient = on(chAddClient);
    c.AddTunneling = on(chAddTunneling);
    c.AddConnect = on(chAddConnect);
    c.UseDrop = on(chUseDropObjects);
    c.IncludeDescriptions = on(chIncDesc);
    c.IncludeTriggerMessages = on(chIncTrigMsg);
    c.IncludePrivileges = on(chIncPrivs);
    c.SetGenerators = chSetGens->isChecked();
    // The journal box is hidden and not disabled, so the usual enabled test wouldn't catch it.
    // FJournals takes that part when the choices count for a run.
    c.AddJournal = chAddJournal->isChecked() && (!counted || FJournals);
    c.AddSetAutoDDL = cbAddSetAutoDDL->isChecked();
    c.AutoDDLOn = rbSetAutoDDLOn->isChecked();
    c.WithDependencies = cbWithDependencies->isChecked();
    c.RecordsInBlock = edRecsInBlock->value();
    c.InsertCommit = chInsertCommit->isChecked();
    c.BlobNone = !frmBlob->ExtractBlobs();
    c.BlobToFile = frmBlob->BlobsToFile();
    c.CompressBlob = frmBlob->CompressBlobFile();
    c.BlobCompressionLevel = static_cast<uint8_t>(std::max(0, frmBlob->CompressionLevel()));
    c.Arrays = frmBlob->ExtractArrays();
    c.BlobFileName = frmBlob->BlobFileName().trimmed();
    for (const auto& [node, kind] : kKinds) {
        QStringList names;
        frmMetaObjects->GetSelectedNames(node, names, false);
        // Just the kinds with names enter the map. ApplyChoices reads a missing kind as an empty
        // selection.
        if (!names.isEmpty())
            c.Selected[kind] = names;
    }
    frmDataObjects->GetSelectedNames(nkTable, c.DataTables, false);
    return c;
}

// Writes a record back into the controls. The order matters: a setter can fire a handler that
// clears, locks or renames something else, so controls that govern others come first and the
// values that depend on them follow.
void TfmExtractMetadata::ApplyChoices(const TExtractRunChoices& c)
{
    cbExtractAll->setChecked(c.ExtractAll);
    (c.Components == TExtractComponents::Structure ? raStructure
     : c.Components == TExtractComponents::Data    ? raData
                                                   : raBoth)
        ->setChecked(true);
    frmBlob->SetBlobsToFile(c.BlobToFile);
    // Writing BLOBs to a file takes precedence. The choice between strings and no BLOBs is applied
    // only when no file is wanted, as it would otherwise compete with the file button.
    if (!c.BlobToFile)
        frmBlob->SetExtractBlobs(!c.BlobNone);
    frmBlob->SetExtractArrays(c.Arrays);
    frmBlob->SetBlobFileName(c.BlobFileName);
    frmBlob->SetCompressBlobFile(c.CompressBlob);
    frmBlob->SetCompressionLevel(c.BlobCompressionLevel);
    frmScriptDest->SetIsScript(c.ToScriptEditor && CanOpenScripts());
    ScriptDestinationChanged();
    // The template's file name is set further down, and the current one may stay if that is empty,
    // so ticking the box must not adapt the name. The call with false below does the rest of the
    // handler's work.
    chCompressScript->blockSignals(true);
    chCompressScript->setChecked(c.Compress && chCompressScript->isEnabled());
    chCompressScript->blockSignals(false);
    CompressScriptChanged(false);
    cbCompression->setCurrentIndex(c.CompressionLevel);
    edSplitFile->setValue(c.SplitMb);
    (c.AllMeta ? rbAllMeta : rbSelMeta)->setChecked(true);
    if (c.AllData)
        rbAllData->setChecked(true);
    else if (rbAllData->isChecked())
        rbSelData->setChecked(true);
    // An empty name, as from a template that has none, keeps the name already proposed. It is set
    // after the compression box so that it stays exactly as stored.
    if (!c.FileName.isEmpty())
        frmScriptDest->SetFileName(c.FileName);

    chAddCreate->setChecked(c.AddCreate);
    // Called even if the tick didn't change and no signal came. The DROP and CONNECT boxes below
    // are ticked only if enabled, so their state must be settled first: a record with both CREATE
    // and CONNECT ends with CREATE alone.
    AddCreateChanged();
    chAddPass->setChecked(c.AddPassword);
    chAddClient->setChecked(c.AddClient);
    chAddTunneling->setChecked(c.AddTunneling);
    if (FJournals)
        chAddJournal->setChecked(c.AddJournal);
    chUseDropObjects->setChecked(c.UseDrop && chUseDropObjects->isEnabled());
    cbAddSetAutoDDL->setChecked(c.AddSetAutoDDL);
    (c.AutoDDLOn ? rbSetAutoDDLOn : rbSetAutoDDLOff)->setChecked(true);
    UpdateAutoDDLControls();
    chSetGens->setChecked(c.SetGenerators);
    chIncDesc->setChecked(c.IncludeDescriptions);
    chIncTrigMsg->setChecked(c.IncludeTriggerMessages);
    chIncPrivs->setChecked(c.IncludePrivileges);
    chAddConnect->setChecked(c.AddConnect && chAddConnect->isEnabled());
    cbWithDependencies->setChecked(c.WithDependencies);
    chInsertCommit->setChecked(c.InsertCommit);
    edRecsInBlock->setValue(c.RecordsInBlock);

    // Object names can be selected only in a picker that has a database. Without a binding the
    // selections are passed over and the other options still take effect.
    if (frmMetaObjects->Database()) {
        for (const auto& [node, kind] : kKinds)
            if (kind != ifobJournal || FJournals) {
                const auto found = c.Selected.find(kind);
                // Kinds absent from the record get an empty list, which removes a selection left
                // from before instead of mixing it with the new one.
                frmMetaObjects->SetSelection(node, found == c.Selected.end() ? QStringList() : found->second);
            }
        cbObjects->setCurrentIndex(cbObjects->count() > 0 ? 0 : -1);
        // The index may have been 0 already, in which case the combo emits nothing, so the picker
        // is refreshed by a direct call.
        ObjectKindChanged();
    }
    if (frmDataObjects->Database())
        frmDataObjects->SetSelection(nkTable, c.DataTables);
    UpdateButtons();
}

// Stores the raw ticks, so a choice in a box that happens to be disabled isn't lost. The source is
// recorded by alias, the text LoadTemplate searches for; with no source it is empty.
void TfmExtractMetadata::SaveTemplate(const QString& fileName)
{
    TExtractTemplate data;
    data.Database = QString::fromUtf8(ChosenDatabase() ? ChosenDatabase()->GetAlias() : QByteArray());
    data.Choices = TakeChoices(false);
    data.ScriptCharset = frmScriptDest->CharsetString();
    data.LoadToEditor = cbLoadToEditor->isChecked();
    SaveExtractTemplate(fileName, data, DatabaseKinds(), FJournals);
}

// Reads the template, selects and binds its database, and only then applies the choices, because
// the object selections need a bound picker. An exception from the first read leaves the selected
// source and the controls as they were.
void TfmExtractMetadata::LoadTemplate(const QString& fileName)
{
    QStringList registered;
    for (TMetaDatabase* database : FDatabases)
        registered << QString::fromUtf8(database->GetAlias());
    IServerKind* server = GetServerKind();
    // The choices before the load stand where the template says nothing.
    TExtractTemplate data;
    // The record starts from the current state, so a value the template doesn't mention stays as
    // the user has it.
    data.Choices = TakeChoices(false);
    const auto localized = [server](TIFDBObject kind) {
        return server ? server->GetKindPluralCaption(NodeKindOf(kind)) : QString();
    };
    LoadExtractTemplate(fileName, registered, FJournals, localized, data);
    // The aliases are in the order of FDatabases and so of the combo rows, which makes the
    // position found a valid row. An alias that isn't registered gives -1: the source is cleared,
    // but the options are applied all the same.
    const int at = int(registered.indexOf(data.Database));
    // The row is set silently and the connect question is asked explicitly below, so it comes up
    // even if the row was already selected, and just once.
    FFilling = true;
    cbSourceDB->setCurrentIndex(at);
    FFilling = false;
    TMetaDatabase* chosen = ChosenDatabase();
    if (chosen && !chosen->GetConnected())
        SourceDatabaseChanged(at);
    // The connection is tested again because the user may have declined above. The result of the
    // binding isn't checked: the choices that need no database are worth applying either way.
    if (chosen && chosen->GetConnected())
        BindSourceDatabase();
    // Journals are known only once the database is bound.
    if (FJournals)
        LoadExtractTemplate(fileName, registered, true, localized, data);
    ApplyChoices(data.Choices);
    if (!data.ScriptCharset.isEmpty())
        frmScriptDest->SetCharsetString(data.ScriptCharset);
    cbLoadToEditor->setChecked(data.LoadToEditor);
    // Recorded at the end, so a template that failed to load doesn't appear in the title.
    TemplateFileName = fileName;
    LanguageChanged();
}

// The thread gets the counted choices as a record made now, in the GUI thread, so it needs no
// access to the option controls while it works.
TWizardThread* TfmExtractMetadata::CreateThread()
{
    auto* thread = new TExtractMetadataThread(this, ProgressFrame, TakeChoices(true));
    // The run works on a copy of its own, so the wizard's connection isn't shared between two
    // threads.
    thread->CopyDatabase(FWorking.get());
    // The copy's collections are made by the worker: it lives there while the run lasts.
    if (thread->DatabaseCopy)
        thread->DatabaseCopy->moveToThread(thread);
    return thread;
}

// Clears the results of an earlier run first, so that a run that ends without any doesn't show the
// old file or error count.
void TfmExtractMetadata::ProcessStarted()
{
    OutputFileName.clear();
    RunErrors = 0;
    const QString folder = QFileInfo(frmScriptDest->FileName()).absolutePath();
    // The chosen folder becomes the general metadata folder, which FolderOf proposes for databases
    // that have none of their own. A script for the editor has no folder worth keeping, and
    // neither does a path that doesn't exist.
    if (!frmScriptDest->IsScript() && QFileInfo(folder).isDir())
        if (TIBAppSettings* settings = GetAppSettings())
            settings->MetaDir = folder.toUtf8();
    TfmThreadedWizard::ProcessStarted();
}

// Takes the results from the thread and opens the script if that is wanted, before the base
// finishes the run. Without a thread of the expected class the values cleared in ProcessStarted
// stand, and nothing is opened.
void TfmExtractMetadata::ProcessFinished()
{
    if (auto* thread = qobject_cast<TExtractMetadataThread*>(Thread.data())) {
        OutputFileName = thread->OutputFileName();
        RunErrors = thread->ErrorCount();
    }
    const bool temporary = frmScriptDest->IsScript();
    // A script meant for the editor is opened whatever the box says. One written to a file needs
    // the box both ticked and enabled.
    const bool load = temporary || (cbLoadToEditor->isChecked() && cbLoadToEditor->isEnabled());
    // A run that was stopped or failed may leave no file, so its existence is tested before it is
    // opened.
    if (load && !OutputFileName.isEmpty() && QFileInfo(OutputFileName).isFile())
        OpenScript(OutputFileName, frmScriptDest->CharsetType(), temporary);
    TfmThreadedWizard::ProcessFinished();
}

// ---------------------------------------------------------------------------------------

TfmExtractMetadata* ShowExtractMetadataWizard(TMetaDatabase* database)
{
    auto* wizard = new TfmExtractMetadata;
    // The wizard is deleted when it closes, so the returned pointer is good only until then and
    // the caller must not delete it.
    wizard->setAttribute(Qt::WA_DeleteOnClose);
    // Has to come before SetDatabase, which looks the database up in the list filled here. Without
    // a database the preselected current one remains.
    wizard->AfterConstruction();
    if (database)
        wizard->SetDatabase(database);
    wizard->show();
    wizard->raise();
    wizard->activateWindow();
    return wizard;
}

// Registers the wizard under its creator name, so other parts of the program can request it
// without knowing its class. The request's database may be null, which the function above allows
// for.
void InstallExtractMetadataCreator()
{
    // The wizard shows itself.
    RegisterFormCreator(creators::kExtractMetadata, [](TObjectRequest& request) -> QObject* {
        ShowExtractMetadataWizard(request.Database);
        return nullptr;
    });
}

// The counterpart of the installation: after this call the name no longer leads to the wizard,
// while a wizard already open is not affected.
void RemoveExtractMetadataCreator()
{
    UnregisterFormCreator(creators::kExtractMetadata);
}

} // namespace harlock
