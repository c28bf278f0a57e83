/*
 * Builds a step-by-step wizard that turns a table or a query result into an SQL script of INSERT
 * statements. The constructor makes the pages, and AfterConstruction, SetDatabase and the source
 * fields have to follow before the first page is left. Leaving that page opens the source, either
 * a copy of the grid's rows or a cursor; leaving the destination and field pages checks the input
 * and fills in later pages. A run hands a worker thread a by-value snapshot of the controls, and
 * templates save and restore the same controls through a plain record. The InterBase wizard adds
 * the cursor, compression and the worker.
 */
#include "reports/sqlscript/ExportSQLScriptF.h"

#include "platform/RuntimeDir.h"

#include "ddl/DataSetExtractSource.h"
#include "ddl/IBExtractMetadata.h"
#include "ddl/TargetDialects.h"
#include "foundation/locale/LanguageSource.h"
#include "foundation/util/Exception.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBFields.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "reports/ScriptWindowOpener.h"
#include "platform/db/DataSet.h"
#include "platform/db/FibCursor.h"
#include "platform/db/Fields.h"
#include "platform/db/MemData.h"
#include "reports/ExtractOptionRules.h"
#include "services/ServiceWizardF.h"
#include "shell/CommonFunx.h"
#include "shell/controls/cxDvsEdit.h"
#include "shell/controls/dnDualList.h"
#include "shell/dialogs/BlobFileWithArrayFm.h"
#include "shell/dialogs/ScriptDestinationFm.h"
#include "shell/dialogs/dnDialogs.h"
#include "shell/wizards/ProgressFm.h"
#include "shell/wizards/dnWInfoPanel.h"
#include "sqleditor/EditFm.h"
#include "widgets/core/Controls.h"
#include "widgets/grid/Grid.h"
#include "widgets/grid/GridExport.h"
#include "widgets/treelist/TreeList.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace harlock {

namespace {

// One click of the arrows on the records-in-a-block box: from the initial 500 to 550 or 450.
constexpr int kRecordsStep = 50;
// The help contexts of the wizard and its pages.
constexpr int kHelpWizard = 8300;

// The folder part with a trailing slash, as in "/data/" for "/data/a.sql". A bare "a.sql", whose
// path Qt reports as ".", gives an empty string, which SetExportLastDir ignores.
QString FolderWithSlash(const QString& fileName)
{
    const QString folder = QFileInfo(fileName).path();
    return folder.isEmpty() || folder == QLatin1String(".") ? QString() : folder + QLatin1Char('/');
}

// Null for no database and for one that is not a TManagerDatabase, so callers test the result
// before they touch the export folders.
TManagerDatabase* Managed(TMetaDatabase* database)
{
    return qobject_cast<TManagerDatabase*>(database);
}

// A name's position is its button id, the number that Dialect() translates and that templates
// store as Server. A change of order would give saved templates another destination.
const char* const kDestinations[] = {"DB2", "InterBase/Firebird", "MS SQL", "MySQL", "Oracle", "PostgreSQL"};

} // namespace

TfmBaseExportSQLScriptWizard::TfmBaseExportSQLScriptWizard(QWidget* parent) : TfmThreadedWizard(parent)
{
    setObjectName(QStringLiteral("fmExportSQLScriptWizard"));
    setMinimumSize(646, 490);
    TemplateExtension = QStringLiteral("smt");
    TemplateFilter = QStringLiteral("Export SQL Script Templates (*.smt);;All Files (*)");
    BuildPages();
}

TfmBaseExportSQLScriptWizard::~TfmBaseExportSQLScriptWizard()
{
    // A running worker may still read the copy: the base stops it first.
    if (Thread) {
        // Signals are cut first so that nothing from the worker reaches a wizard that is being
        // destroyed. The wait comes last and holds back the destruction of the members, among them
        // SourceData, until the worker has ended.
        disconnect(Thread, nullptr, this, nullptr);
        Thread->WizardGone();
        Thread->requestInterruption();
        Thread->wait();
    }
}

// Creates the controls page by page and connects the signals at the end, so the initial values set
// here trigger no handler. It runs inside the constructor; whatever needs a derived class's
// overrides waits for AfterConstruction.
void TfmBaseExportSQLScriptWizard::BuildPages()
{
    laWelcome->setText(QStringLiteral("Welcome to the Export as SQL Script!\nThis wizard allows you to get a complete "
                                      "data dump of the table or query result\nin a file as a set of \"INSERT\" "
                                      "statements."));
    laWill->setText(QStringLiteral("The wizard will guide you through the process of creating the result SQL script "
                                   "file."));
    auto* begin = qobject_cast<QBoxLayout*>(tsBegin->layout());
    rgDestination =
        Named("rgDestination", new QGroupBox(QStringLiteral(" Destination server "), tsBegin));
    bgDestination = new QButtonGroup(rgDestination);
    auto* destinations = new QGridLayout(rgDestination);
    for (int i = 0; i < int(std::size(kDestinations)); ++i) {
        auto* button = new QRadioButton(QString::fromLatin1(kDestinations[i]), rgDestination);
        button->setObjectName(QStringLiteral("rbDestination%1").arg(i));
        bgDestination->addButton(button, i);
        // Fills two columns of three rows, top to bottom: index 4, Oracle, lands in row 1 of
        // column 1.
        destinations->addWidget(button, i % 3, i / 3);
    }
    chCreateTable = NewNamedCheck(tsBegin, "chCreateTable", "Add CREATE TABLE statement");
    chExportSelected = NewNamedCheck(tsBegin, "chExportSelected", "Selected records only");
    // Stays hidden unless ShowExportSQLScriptWizard is given a grid whose rows are to be copied;
    // in other cases there is no selection to restrict the export to.
    chExportSelected->hide();
    begin->addSpacing(12);
    begin->addWidget(rgDestination);
    begin->addWidget(chCreateTable);
    begin->addWidget(chExportSelected);
    begin->addStretch(1);

    tsDest = NewWizardPage("tsDest");
    auto* dest = static_cast<QBoxLayout*>(tsDest->layout());
    laTableName =
        NewWizardLabel(tsDest, "laTableName", "Tab&le name (as it will be represented in the SQL script file)");
    edTableName = Named("edTableName", new QLineEdit(tsDest));
    laTableName->setBuddy(edTableName);
    laSchemaName =
        NewWizardLabel(tsDest, "laSchemaName",
                       "Sch&ema name (as it will be represented in the SQL script file, if need)");
    edSchemaName = Named("edSchemaName", new QLineEdit(tsDest));
    laSchemaName->setBuddy(edSchemaName);
    frmScriptDest = Named("frmScriptDest", new TScriptDestinationFrame(tsDest));
    frmScriptDest->edFileName->SetDefaultExt(QStringLiteral("sql"));
    frmScriptDest->edFileName->SetFilter(QStringLiteral("SQL Scripts (*.sql)|*.sql|All Files (*.*)|*.*"));
    frmScriptDest->SetCharSetVisible(true);
    for (QWidget* w : std::initializer_list<QWidget*>{laTableName, edTableName, laSchemaName, edSchemaName, frmScriptDest})
        dest->addWidget(w);
    dest->addStretch(1);
    InsertPage(tsDest, QStringLiteral("Specify the script destination and the table name"));

    tsBlob = NewWizardPage("tsBlob");
    auto* blob = static_cast<QBoxLayout*>(tsBlob->layout());
    frmBlob = Named("frmBlob", new TBlobFileWithArrayFrame(tsBlob));
    frmBlob->edBlobFileName->SetDefaultExt(QStringLiteral("blo"));
    frmBlob->edBlobFileName->SetFilter(QStringLiteral("BLOB data files (*.blo)|*.blo|All files (*.*)|*.*"));
    // The array option is hidden for the general wizard; the InterBase wizard shows it again.
    frmBlob->cbExtractArrayTypes->hide();
    blob->addWidget(frmBlob);
    blob->addStretch(1);
    InsertPage(tsBlob, QStringLiteral("Select BLOB fields extraction method"));

    tsFields = NewWizardPage("tsFields");
    dlFieldsList = new TExtraDualList(tsFields, QStringLiteral("dlFieldsList"));
    dlFieldsList->SetLeftCaption(QStringLiteral("Available fields"));
    dlFieldsList->SetRightCaption(QStringLiteral("Selected fields"));
    dlFieldsList->SetReorderEnabled(true);
    tsFields->layout()->addWidget(dlFieldsList);
    InsertPage(tsFields, QStringLiteral("Select fields to export"));

    tsEditTable = NewWizardPage("tsEditTable");
    frmEditTable = Named("frmEditTable", new TEditFrame(tsEditTable));
    tsEditTable->layout()->addWidget(frmEditTable);
    InsertPage(tsEditTable, QStringLiteral("Edit the table definition"));

    tsOptions = NewWizardPage("tsOptions");
    auto* options = static_cast<QBoxLayout*>(tsOptions->layout());
    chReplaceNonPrint = NewNamedCheck(tsOptions, "chReplaceNonPrint",
                                      "&Replace non-print characters in strings with spaces");
    gbDataOptions =
        Named("gbDataOptions", new QGroupBox(QStringLiteral(" Data options "), tsOptions));
    auto* data = new QGridLayout(gbDataOptions);
    auto* laRecs = NewWizardLabel(gbDataOptions, "laRecsInBlock", "Records in a block");
    laRecs->setWordWrap(false);
    edRecsInBlock = Named("edRecsInBlock", new QSpinBox(gbDataOptions));
    // The lower bound of 1 keeps a block from ever having zero records.
    edRecsInBlock->setRange(1, INT_MAX);
    edRecsInBlock->setSingleStep(kRecordsStep);
    edRecsInBlock->setValue(500);
    laRecs->setBuddy(edRecsInBlock);
    chInsertCommit = NewNamedCheck(gbDataOptions, "chInsertCommit", "Insert COMMIT after each block");
    chQuoteIdentifiers = NewNamedCheck(gbDataOptions, "chQuoteIdentifiers", "Quote identifiers");
    chQuoteIdentifiers->setChecked(true);
    chMultiInsert = NewNamedCheck(gbDataOptions, "chMultiInsert", "&Use multi insert statements");
    chMultiInsert->setChecked(true);
    data->addWidget(laRecs, 0, 0);
    data->addWidget(edRecsInBlock, 0, 1);
    data->addWidget(chInsertCommit, 1, 0, 1, 3);
    data->addWidget(chQuoteIdentifiers, 2, 0, 1, 3);
    data->addWidget(chMultiInsert, 3, 0, 1, 3);
    data->setColumnStretch(2, 1);
    options->addWidget(chReplaceNonPrint);
    options->addWidget(gbDataOptions);
    options->addStretch(1);
    InsertPage(tsOptions, QStringLiteral("Customize export options"));

    laReady->setText(QStringLiteral("Click \"Run\" to start export process"));
    chLoadScript = NewNamedCheck(tsFinish, "chLoadScript", "&Load generated script into Script Editor");
    chLoadScript->setChecked(true);
    ProgressFrame = new TProgressFrame(tsFinish);
    ProgressFrame->ShowPercentInCaption = true;
    auto* finish = static_cast<QBoxLayout*>(tsFinish->layout());
    finish->addWidget(ProgressFrame, 1);
    finish->addWidget(chLoadScript);

    wipWizard->SetCaption(QStringLiteral("Export as SQL Script"));
    SetPageComment(0, QStringLiteral("Choose type of destination server"));
    SetPageComment(PageCount() - 1, QStringLiteral("Click \"Run\" to start export process"));
    HelpContext = kHelpWizard;
    const std::pair<QWidget*, int> contexts[] = {{tsBegin, 8310},     {tsDest, 8320},    {tsBlob, 8330},
                                                 {tsFields, 8340},    {tsEditTable, 8350}, {tsOptions, 8360},
                                                 {tsFinish, 8370}};
    // The positions are looked up after the last InsertPage, because inserting a page shifts the
    // ones behind it.
    for (const auto& [page, context] : contexts)
        SetPageHelpContext(pcWizard->indexOf(page), context);

    // A change of server toggles two buttons, the old one off and the new one on. Reacting to the
    // second alone runs the handler once, when checkedId() already names the new server.
    connect(bgDestination, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            DestinationIndexChanged();
    });
    // The table definition page is part of the wizard just while the CREATE TABLE statement is
    // wanted.
    connect(chCreateTable, &QCheckBox::toggled, this, [this](bool on) {
        SetTabVisible(pcWizard->indexOf(tsEditTable), on);
        UpdateButtons();
    });
    frmScriptDest->OnChangeDestination = [this](TScriptDestinationFrame*) { DestinationChanged(); };
    // Typing, browsing and renaming from code all arrive here as a text change, which keeps
    // ScriptFileName in step with the field.
    connect(frmScriptDest->edFileName, &QLineEdit::textChanged, this, [this] {
        DestinationChanged();
        UpdateButtons();
    });
    // The Next button of the fields page depends on the number of selected fields, so both
    // directions of a move have to refresh it.
    dlFieldsList->AfterItemAdded = [this](TExtraDualList*) { UpdateButtons(); };
    dlFieldsList->AfterItemRemoved = [this](TExtraDualList*) { UpdateButtons(); };
}

// The second half of construction, kept out of the constructor because it calls methods that the
// InterBase wizard overrides, such as DestinationChanged. The guard makes a repeated call harmless
// to choices already made.
void TfmBaseExportSQLScriptWizard::AfterConstruction()
{
    if (IsConstructed())
        return;
    TfmThreadedWizard::AfterConstruction();
    chInsertCommit->setChecked(false);
    // While this is set, the BLOB choice follows the destination server. aNextExecute clears it
    // when the first page is left, and from then on the choice is the user's.
    Initializing = true;
    // The wizard's own start.
    SetDestination(DefaultDestination());
    // Done here as well as in the toggle handler: a button that is already checked sends no
    // signal, and the start has to be bcNone whatever the frame holds.
    ApplyBlobChoice(InitialBlobChoice(Dialect(), bcNone));
    frmScriptDest->SetInitialDir(QDir::currentPath());
    frmScriptDest->SetIsScript(CanOpenScripts());
    // Keeps the original caption, since LeaveDestinationPage replaces it according to the server
    // and needs the original each time.
    DefaultBlobCaption = frmBlob->StringsCaption();
    SetTabVisible(pcWizard->indexOf(tsEditTable), chCreateTable->isChecked());
    DestinationChanged();
    UpdateButtons();
}

void TfmBaseExportSQLScriptWizard::FormShow()
{
    TfmThreadedWizard::FormShow();
    if (QAbstractButton* button = bgDestination->checkedButton())
        button->setFocus();
}

// Read from the buttons at each call, so there is no stored dialect to keep in step. With no
// button checked, the id passed on is -1.
uint8_t TfmBaseExportSQLScriptWizard::Dialect() const
{
    return DialectOfDestination(bgDestination->checkedId());
}

// An index without a button, for example 6 or -1, leaves the present choice as it is.
void TfmBaseExportSQLScriptWizard::SetDestination(int index)
{
    if (QAbstractButton* button = bgDestination->button(index))
        button->setChecked(true);
}

void TfmBaseExportSQLScriptWizard::DestinationIndexChanged()
{
    // The frame's state is folded into one value, with file mode tested before strings, and is
    // then adjusted to the new server.
    if (Initializing) {
        const TBlobChoice current = frmBlob->BlobsToFile() ? bcFile
                                    : frmBlob->ExtractBlobs() ? bcStrings
                                                              : bcNone;
        ApplyBlobChoice(InitialBlobChoice(Dialect(), current));
    }
    // Hiding the schema field does not clear it: its text is still there when the user returns to
    // a server with schemas.
    const bool schema = DialectHasSchema(Dialect());
    laSchemaName->setVisible(schema);
    edSchemaName->setVisible(schema);
}

// Translates one choice into the frame's two settings. bcStrings turns file mode off and
// extraction on, bcNone turns both off, and bcFile sets file mode alone.
void TfmBaseExportSQLScriptWizard::ApplyBlobChoice(TBlobChoice choice)
{
    if (choice == bcFile) {
        frmBlob->SetBlobsToFile(true);
        return;
    }
    frmBlob->SetBlobsToFile(false);
    frmBlob->SetExtractBlobs(choice == bcStrings);
}

void TfmBaseExportSQLScriptWizard::DestinationChanged()
{
    // The script editor's file is made fresh when the run starts.
    ScriptFileName = frmScriptDest->IsScript() ? QString() : frmScriptDest->FileName().trimmed();
    // With the script editor as destination the box has no say, because ProcessFinished opens the
    // script in any case.
    chLoadScript->setEnabled(!frmScriptDest->IsScript() && CanOpenScripts());
}

QString TfmBaseExportSQLScriptWizard::GetDestTableName(const QString& fullName) const
{
    return DestTableNameOf(Dialect(), fullName);
}

QString TfmBaseExportSQLScriptWizard::DestFullName() const
{
    return DestFullNameOf(Dialect(), edTableName->text(), edSchemaName->text());
}

// The base accepts every field; the InterBase wizard narrows this down. LeaveFieldsPage drops
// whatever is refused here.
bool TfmBaseExportSQLScriptWizard::IsFieldExportable(const QString& tableName, TField* field) const
{
    Q_UNUSED(tableName);
    Q_UNUSED(field);
    return true;
}

// The base has no cursor to offer. A null result makes OpenSource throw, so a wizard that reads
// from a database has to override this.
TDataSet* TfmBaseExportSQLScriptWizard::CreateCursor(TMetaDatabase* database, const QString& sql)
{
    Q_UNUSED(database);
    Q_UNUSED(sql);
    return nullptr;
}

// Makes the fields of the source known, which is what the field list needs. The limit is not
// applied in this version; a null data set is reported as a missing database.
void TfmBaseExportSQLScriptWizard::OpenSource(TDataSet* dataSet, int32_t limit)
{
    Q_UNUSED(limit);
    if (!dataSet)
        throw Exception(DatabaseNotSpecifiedText());
    dataSet->Prepare();
    // Runs the query just when preparing it did not already yield the fields, which spares a
    // server round trip in the usual case.
    if (dataSet->FieldCount() == 0)
        dataSet->Open();
}

bool TfmBaseExportSQLScriptWizard::CanOpenScripts() const
{
    return CanOpenSQLScriptWindow();
}

void TfmBaseExportSQLScriptWizard::OpenScript(const QString& fileName, TCharsetType charset, bool untitled)
{
    OpenSQLScriptWindow(fileName, charset, untitled);
}

// Empty for a query. For a table it is the explorer path, or the bare table name when there is no
// server kind or no database to build a path with.
QString TfmBaseExportSQLScriptWizard::SourcePath() const
{
    if (SourceTableName.isEmpty())
        return {};
    IServerKind* kind = GetServerKind();
    return kind && Database ? kind->BuildExplorerFullPath(Database, SourceTableName, nkTable) : SourceTableName;
}

QString TfmBaseExportSQLScriptWizard::GetWindowText() const
{
    if (Database)
        return LocalizeFormat(QStringLiteral("sExportAsSqlCaptionFmt"), QStringLiteral("Export as SQL Script Wizard - [%s]"),
                              {QString::fromUtf8(Database->GetAlias())});
    return Loc("sExportAsSqlCaption", "Export as SQL Script Wizard");
}

QString TfmBaseExportSQLScriptWizard::GetTemplatesKey() const
{
    return QStringLiteral("Templates\\") + GetStorageSection();
}

// The frames get the database too, as they work with it on their own. The title comes last because
// it contains the alias of the database set above.
void TfmBaseExportSQLScriptWizard::SetDatabase(TMetaDatabase* database)
{
    TfmThreadedWizard::SetDatabase(database);
    frmEditTable->SetDatabase(database);
    frmScriptDest->SetManagerDatabase(database);
    setWindowTitle(GetWindowText());
}

bool TfmBaseExportSQLScriptWizard::CanGoNext() const
{
    if (!TfmThreadedWizard::CanGoNext())
        return false;
    const QWidget* page = ActivePage();
    // At least one field has to be selected, otherwise the INSERT statements would have no
    // columns.
    if (page == tsFields)
        return dlFieldsList->SelectedList()->Count() > 0;
    return page != tsFinish;
}

void TfmBaseExportSQLScriptWizard::UpdateButtons()
{
    // chLoadScript is made near the end of BuildPages. A call that comes while the pages are still
    // being built stops here, before it touches controls that do not exist yet.
    if (!chLoadScript)
        return;
    TfmThreadedWizard::UpdateButtons();
    const bool processing = IsProcessing();
    // Loading a template rewrites the controls, so both template actions are blocked during a run.
    aLoadTemplate->setEnabled(!processing);
    aSaveTemplate->setEnabled(!processing);
    frmScriptDest->rbScript->setEnabled(CanOpenScripts());
}

// The folder of the last export comes first, then the database's configured folder, then the
// current directory.
QString TfmBaseExportSQLScriptWizard::InitialFolder() const
{
    if (TManagerDatabase* managed = Managed(Database)) {
        if (!managed->ExportLastDir.isEmpty())
            return QString::fromUtf8(managed->ExportLastDir);
        if (!managed->ExportDir.isEmpty())
            return QString::fromUtf8(managed->ExportDir);
    }
    return QDir::currentPath();
}

// An empty folder is ignored, so a name without a path does not erase the remembered one.
void TfmBaseExportSQLScriptWizard::SetExportLastDir(const QString& folder)
{
    if (TManagerDatabase* managed = Managed(Database); managed && !folder.isEmpty())
        managed->ExportLastDir = folder.toUtf8();
}

// Proposes the table, schema and file names and opens the source. False means the error has been
// shown and the page must stay. It runs each time the first page is left, so the names are
// proposed anew for the server chosen then.
bool TfmBaseExportSQLScriptWizard::PrepareSource()
{
    const QString folder = InitialFolder();
    frmScriptDest->SetInitialDir(folder);
    if (!SourceTableName.isEmpty()) {
        const QString path = SourcePath();
        // The path is split by the rules of the destination's dialect, so the server has to be
        // chosen before this runs.
        edTableName->setText(GetDestTableName(path));
        edSchemaName->setText(DestSchemaNameOf(Dialect(), path));
    } else {
        edTableName->setText(Loc("sQueryResult", "Query_Result"));
        edSchemaName->clear();
    }
    frmScriptDest->SetFileName(DefaultScriptFileName(folder, edTableName->text(), edSchemaName->text()));
    // Called directly because setting a file name equal to the present one sends no text change.
    DestinationChanged();

    // Drops what an earlier pass left behind. An old OpenedSQL would otherwise reach the worker as
    // the source text even though the rows are now copied.
    UseCopiedData = false;
    SourceData.reset();
    OpenedSQL.clear();
    if (VisualSource) {
        TGridViewExportSource view(VisualSource);
        TdxMemData* copy = nullptr;
        // isVisibleTo tells whether the box itself was hidden, so a tick in a hidden box does not
        // limit the copy to the selected records.
        const bool selected = chExportSelected->isVisibleTo(this) && chExportSelected->isChecked();
        if (MakeExportDataSet(&view, true, false, WantsWideStrings(), selected, copy, nullptr) && copy) {
            // From here the wizard owns the copy; the worker later gets a plain pointer to it.
            SourceData.reset(copy);
            UseCopiedData = true;
        } else {
            // A refused copy may still have left a data set behind; deleting a null pointer does
            // nothing. The query below then serves as the source.
            delete copy;
        }
    }
    if (!UseCopiedData) {
        try {
            BuildQuerySource();
        } catch (const std::exception& error) {
            SourceData.reset();
            // The program's own exceptions carry their text as a QString; others have just what(),
            // which is read as UTF-8.
            const auto* own = dynamic_cast<const Exception*>(&error);
            ShowErrorText(own ? own->Message() : QString::fromUtf8(error.what()));
            return false;
        }
    }
    // Every field starts selected; one the user took away stays away.
    for (TField* field : SourceData->Fields()) {
        // A name the list already holds is passed over, so a second pass adds no duplicates and
        // does not bring back a removed field.
        if (!field->Visible() || dlFieldsList->ContainsItem(field->FieldName(), -1))
            continue;
        dlFieldsList->AddSelectedItem(field->FieldName(), -1, field->Index());
    }
    if (!frmScriptDest->IsScript())
        SetExportLastDir(FolderWithSlash(frmScriptDest->FileName()));
    // Updates the visibility of the schema field. In the step from the first page Initializing is
    // already off, so the BLOB choice is not touched.
    DestinationIndexChanged();
    return true;
}

// Opens the source with its own row limit stripped, when stripping is allowed, and falls back to
// the unchanged text if that fails. An error of the second attempt goes to the caller.
void TfmBaseExportSQLScriptWizard::BuildQuerySource()
{
    // A RecordLimit below 1 asks for all rows, so a limit inside the query is taken out. With
    // RecordLimit 100, or with UseSQLAsIs, the text is used as given.
    const QString sql = UseSQLAsIs ? SourceSQL : BuildSourceSQL(RecordLimit < 1);
    SourceData.reset(CreateCursor(Database, sql));
    try {
        OpenSource(SourceData.get(), RecordLimit);
        // Remembers the text that really opened, so that TakeRunChoices hands the worker the same
        // query.
        OpenedSQL = sql;
    } catch (const std::exception&) {
        const QString whole = UseSQLAsIs ? SourceSQL : BuildSourceSQL(false);
        // A retry makes sense just when stripping changed the text. In the other cases the same
        // statement would fail again, so the first error is passed on.
        if (UseSQLAsIs || RecordLimit > 0 || whole == sql)
            throw;
        SourceData.reset(CreateCursor(Database, whole));
        OpenSource(SourceData.get(), RecordLimit);
        OpenedSQL = whole;
    }
}

// Checks the file name and adapts the BLOB page to the chosen server. False keeps the page open.
bool TfmBaseExportSQLScriptWizard::LeaveDestinationPage()
{
    if (!frmScriptDest->IsScript()) {
        const QString name = frmScriptDest->FileName().trimmed();
        if (name.isEmpty()) {
            frmScriptDest->edFileName->setFocus();
            ShowErrorText(Loc("sFileNameNotSet", "The file name is not set."));
            return false;
        }
        if (QFileInfo::exists(name)) {
            bool timestamp = true;
            const int answer = ShowButtonsDialogWithCheck(
                LocalizeFormat(QStringLiteral("sFileExists"), QStringLiteral("The file '%s' already exists."), {name}),
                mtConfirmation,
                {Loc("sOverWrite", "Overwrite"), Loc("sMakeUnique", "Make Unique"), Loc("sCancel", "Cancel")},
                Loc("sAddTimeStamp", "Add timestamp to filename"), timestamp);
            if (answer == 102) {
                // The new name goes into the field and the page stays, so the user sees it. The
                // next attempt to leave checks that name again.
                frmScriptDest->SetFileName(MakeUniqueFileName(name, timestamp));
                return false;
            }
            // Going on needs the answer 101; with every other one the page stays open.
            if (answer != 101)
                return false;
        }
    }
    SetExportLastDir(QFileInfo(frmScriptDest->FileName()).path());
    const uint8_t dialect = Dialect();
    frmBlob->SetStringsCaption(BlobStringsCaptionFor(dialect, uint8_t(DefaultDestination()), DefaultBlobCaption));
    frmBlob->SetFileModeAllowed(BlobFileAllowed(dialect));
    // A server that does not allow a BLOB file falls back to strings, so that file mode does not
    // stay selected for it.
    if (!BlobFileAllowed(dialect) && frmBlob->BlobsToFile())
        ApplyBlobChoice(bcStrings);
    // Proposes a BLOB file next to the script: "/data/T.sql" gives "/data/T.sql.blo". With the
    // script editor as destination there is no such path, so the temporary folder and the table
    // name stand in for it.
    const QFileInfo script(frmScriptDest->IsScript() || frmScriptDest->FileName().trimmed().isEmpty()
                               ? QDir::temp().filePath(edTableName->text().trimmed() + QStringLiteral(".sql"))
                               : frmScriptDest->FileName().trimmed());
    frmBlob->SetBlobFileName(QDir(script.path()).filePath(script.fileName() + QStringLiteral(".blo")));
    return true;
}

// Turns the selected list into SelectedFields and prepares the options and the table definition.
// False, after an extraction error, keeps the page open.
bool TfmBaseExportSQLScriptWizard::LeaveFieldsPage()
{
    // Rebuilt at each pass, in the order of the selected list, which the user can change.
    SelectedFields.clear();
    QStringList binary;
    TcxTreeList* selected = dlFieldsList->SelectedList();
    for (int i = 0; i < selected->Count(); ++i) {
        const QString name = selected->Items(i)->Texts(0);
        TField* field = SourceData ? SourceData->FindField(name) : nullptr;
        // A name without a field in the present source is skipped, and so is a field the wizard
        // refuses to export.
        if (!field || !IsFieldExportable(SourceTableName, field))
            continue;
        SelectedFields << field->FieldName();
        if (IsBlobOrBytesField(field->DataType()))
            binary << field->FieldName();
    }
    // This is a warning and not a stop: the fields remain selected and the wizard moves on.
    if (!frmBlob->ExtractBlobs() && !binary.isEmpty())
        WarningMessage(LocalizeFormat(QStringLiteral("sBlobsNotExported"),
                                      QStringLiteral("Extracting BLOB fields is disabled. Note that the values of the "
                                                     "following selected BLOB fields will not be extracted: %s."),
                                      {binary.join(QStringLiteral(", "))}));
    const uint8_t dialect = Dialect();
    // The box is cleared as well as disabled, so a tick made for another server does not survive.
    // Returning to a server that allows it enables the box but leaves it clear.
    const bool multi = MultiInsertAllowed(dialect);
    chMultiInsert->setEnabled(multi);
    if (!multi)
        chMultiInsert->setChecked(false);
    if (chCreateTable->isChecked()) {
        // The extractor and the source adapter live for this block alone; SourceData stays with
        // the wizard.
        TIFMetaData extractor;
        extractor.SetTargetDialect(dialect);
        extractor.QuoteIdentifiers = chQuoteIdentifiers->isChecked();
        extractor.SetDatabase(qobject_cast<TIFDatabase*>(Database));
        PrepareMetaData(extractor);
        TDataSetExtractSource source(SourceData.get());
        QString text;
        try {
            extractor.BuildCreateTable(&source, SelectedFields, DestFullName(), SourcePath(), text);
        } catch (const std::exception& error) {
            ShowErrorText(QString::fromUtf8(error.what()));
            return false;
        }
        // The definition is built anew at each pass, to match the present fields and server, and
        // so replaces edits made to an earlier one.
        frmEditTable->SetText(text);
    }
    SetTabVisible(pcWizard->indexOf(tsEditTable), chCreateTable->isChecked());
    return true;
}

// The work of the page being left comes before the base moves on; a plain return keeps the page
// active.
void TfmBaseExportSQLScriptWizard::aNextExecute()
{
    QWidget* page = ActivePage();
    if (page == tsBegin) {
        Initializing = false;
        if (Database && !PrepareSource())
            return;
    } else if (page == tsDest) {
        if (!LeaveDestinationPage())
            return;
    } else if (page == tsFields) {
        if (!LeaveFieldsPage())
            return;
    }
    TfmThreadedWizard::aNextExecute();
}

void TfmBaseExportSQLScriptWizard::PageChanged()
{
    TfmThreadedWizard::PageChanged();
    QWidget* page = ActivePage();
    // On the last page the button reads Close while no run is going on, and Cancel during a run.
    buCancel->setText(page == tsFinish && !IsProcessing() ? Loc("sClose", "Close") : Loc("sCancel", "Cancel"));
    if (page == tsFinish)
        chLoadScript->setEnabled(!frmScriptDest->IsScript() && CanOpenScripts());
    UpdateButtons();
}

// Copies the settings out of the controls by value, on the window's thread, because a worker may
// not touch widgets. Changes made after this call do not affect the run.
TSQLScriptRunChoices TfmBaseExportSQLScriptWizard::TakeRunChoices() const
{
    TSQLScriptRunChoices c;
    c.Dialect = Dialect();
    // Being enabled counts as well as the tick, so a server without multi-row inserts does not get
    // them.
    c.MultiInsert = chMultiInsert->isEnabled() && chMultiInsert->isChecked();
    if (chCreateTable->isChecked()) {
        const QStringList lines = frmEditTable->GetText().split(QLatin1Char('\n'));
        // Gives each line one CR LF ending, whatever the editor used: "A\r\nB" and "A\nB" both
        // become "A\r\nB\r\n".
        for (QString line : lines) {
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            c.CreateTableText += line + QStringLiteral("\r\n");
        }
    }
    c.ScriptFileName = ScriptFileName;
    c.SourceTableName = SourceTableName;
    // OpenedSQL is empty when the rows were copied from the grid; the source text is then taken
    // without stripping its limit.
    c.SourceSQL = OpenedSQL.isEmpty() ? (UseSQLAsIs ? SourceSQL : BuildSourceSQL(false)) : OpenedSQL;
    c.SourcePath = SourcePath();
    c.DestName = DestFullName();
    c.SelectedFields = SelectedFields;
    c.KnownRecordCount = KnownRecordCount;
    c.RecordLimit = RecordLimit;
    c.Charset = frmScriptDest->CharsetType();
    c.RecordsInBlock = edRecsInBlock->value();
    c.InsertCommit = chInsertCommit->isChecked();
    c.ReplaceNonPrint = chReplaceNonPrint->isChecked();
    c.QuoteIdentifiers = chQuoteIdentifiers->isChecked();
    c.ExtractBlobs = frmBlob->ExtractBlobs();
    c.BlobsToFile = frmBlob->BlobsToFile();
    c.CompressBlob = frmBlob->CompressBlobFile();
    // A level of -1 becomes 0 before the narrowing; cast directly to uint8_t it would turn into
    // 255.
    c.BlobCompressionLevel = uint8_t(std::max(0, frmBlob->CompressionLevel()));
    c.Arrays = frmBlob->ExtractArrays();
    c.BlobFileName = frmBlob->BlobFileName().trimmed();
    // Leaves the script compression settings to the derived wizard.
    FillCompressionChoices(c);
    return c;
}

// Settles the output file before the base starts the run, because the worker's choices take
// ScriptFileName from here. If no temporary file can be made, the run does not begin.
void TfmBaseExportSQLScriptWizard::StartProcess()
{
    if (frmScriptDest->IsScript()) {
        // A fresh owner-only file: a fixed name in the shared folder could be planted.
        QTemporaryFile temp(ProgramTempDir() + QStringLiteral("/mms-XXXXXX.sql"));
        // Without this the file would be deleted when temp goes out of scope, and its unique name
        // would no longer be reserved for the worker.
        temp.setAutoRemove(false);
        if (!temp.open()) {
            ShowErrorText(Loc("sFileWriteError", "File write error!"));
            return;
        }
        ScriptFileName = temp.fileName();
    } else {
        ScriptFileName = frmScriptDest->FileName().trimmed();
    }
    // Forgets the previous run's result, so that ProcessFinished cannot take an old name for the
    // new one.
    OutputFileName.clear();
    TfmThreadedWizard::StartProcess();
}

void TfmBaseExportSQLScriptWizard::ProcessFinished()
{
    // The worker may have written under another name than the one requested. It is asked before
    // the base's handling, so this does not depend on what the base does with Thread.
    if (auto* thread = qobject_cast<TBaseExportSQLScriptThread*>(Thread.data()))
        OutputFileName = thread->OutputFileName();
    if (!OutputFileName.isEmpty())
        ScriptFileName = OutputFileName;
    TfmThreadedWizard::ProcessFinished();
    const bool untitled = frmScriptDest->IsScript();
    // A script meant for the editor is opened regardless of the box; a file needs the box both
    // enabled and ticked.
    const bool load = untitled || (chLoadScript->isChecked() && chLoadScript->isEnabled());
    // Opens nothing after a failed run, or when no regular file is found under the name.
    if (load && !RunFailed && !ScriptFileName.isEmpty() && QFileInfo(ScriptFileName).isFile())
        OpenScript(ScriptFileName, frmScriptDest->CharsetType(), untitled);
}

TSQLScriptTemplate TfmBaseExportSQLScriptWizard::TakeTemplate() const
{
    TSQLScriptTemplate d;
    // With no button checked the id is -1, and the template stores 0, the first server.
    d.Server = std::max(0, bgDestination->checkedId());
    d.CreateTable = chCreateTable->isChecked();
    d.SaveToFile = !frmScriptDest->IsScript();
    d.FileName = frmScriptDest->FileName();
    d.CharsetName = frmScriptDest->CharsetString();
    d.Charset = frmScriptDest->cbFileCharset->currentIndex();
    d.TableName = edTableName->text();
    d.Schema = edSchemaName->text();
    d.DontExtractBlob = frmBlob->rbBlobNone->isChecked();
    d.BlobAsString = frmBlob->rbBlobStrings->isChecked();
    d.BlobIntoFile = frmBlob->rbBlobFile->isChecked();
    d.BlobFile = frmBlob->BlobFileName();
    d.CompressBlob = frmBlob->CompressBlobFile();
    d.BlobCompressLevel = frmBlob->CompressionLevel();
    d.ArrayIntoFile = frmBlob->ExtractArrays();
    // The names are stored in list order, and ApplyTemplate includes them in that same order.
    TcxTreeList* selected = dlFieldsList->SelectedList();
    for (int i = 0; i < selected->Count(); ++i)
        d.Fields << selected->Items(i)->Texts(0);
    d.ReplaceNonPrint = chReplaceNonPrint->isChecked();
    d.QuoteIdentifiers = chQuoteIdentifiers->isChecked();
    d.Block = edRecsInBlock->value();
    d.CommitAfterBlock = chInsertCommit->isChecked();
    d.LoadIntoEditor = chLoadScript->isChecked();
    d.CloseAfterComplete = cbCloseWizard->isChecked();
    // Lets the derived wizard add its compression settings to the record.
    SaveDestKeys(d);
    return d;
}

// The order matters. A change of server can reset the BLOB choice, so the server comes first and
// the BLOB buttons later; the compression keys follow the file name because they may rename it.
void TfmBaseExportSQLScriptWizard::ApplyTemplate(const TSQLScriptTemplate& d)
{
    SetDestination(d.Server);
    chCreateTable->setChecked(d.CreateTable);
    // A template made for the script editor falls back to a file when no script window can be
    // opened.
    frmScriptDest->SetIsScript(!d.SaveToFile && CanOpenScripts());
    if (d.SaveToFile)
        frmScriptDest->SetFileName(d.FileName);
    // The charset's name takes precedence over its list position, which is used just when the
    // template has no name.
    if (!d.CharsetName.isEmpty())
        frmScriptDest->SetCharsetString(d.CharsetName);
    else
        frmScriptDest->SetCharsetIndex(d.Charset);
    edTableName->setText(d.TableName);
    edSchemaName->setText(d.Schema);
    LoadDestKeys(d);
    // In the order none, strings, file: the last one set wins.
    if (d.DontExtractBlob)
        frmBlob->rbBlobNone->setChecked(true);
    if (d.BlobAsString)
        frmBlob->rbBlobStrings->setChecked(true);
    if (d.BlobIntoFile) {
        frmBlob->rbBlobFile->setChecked(true);
        frmBlob->SetBlobFileName(d.BlobFile);
        frmBlob->SetCompressBlobFile(d.CompressBlob);
        frmBlob->SetCompressionLevel(d.BlobCompressLevel);
        frmBlob->SetExtractArrays(d.ArrayIntoFile);
    }
    // Both lists are empty until a source has been opened, and then there is nothing to choose
    // from.
    if (dlFieldsList->SelectedList()->Count() + dlFieldsList->AvailableList()->Count() > 0) {
        // Clears the selection first, so fields that are not in the template do not stay selected.
        dlFieldsList->RemoveItems(true);
        if (dlFieldsList->AvailableList()->Count() > 0)
            for (const QString& field : d.Fields)
                dlFieldsList->IncludeItem(field);
    }
    chReplaceNonPrint->setChecked(d.ReplaceNonPrint);
    chQuoteIdentifiers->setChecked(d.QuoteIdentifiers);
    edRecsInBlock->setValue(d.Block);
    chInsertCommit->setChecked(d.CommitAfterBlock);
    chLoadScript->setChecked(d.LoadIntoEditor);
    cbCloseWizard->setChecked(d.CloseAfterComplete);
    // Refreshes the dependent state directly, since controls that already had the template's
    // values sent no signal.
    DestinationChanged();
    UpdateButtons();
}

// The wait state ends on both paths, and an error still reaches the caller.
void TfmBaseExportSQLScriptWizard::SaveTemplate(const QString& fileName)
{
    StartWait();
    try {
        SaveSQLScriptTemplate(fileName, TakeTemplate(), TemplateHasCompression());
    } catch (...) {
        StopWait();
        throw;
    }
    StopWait();
}

void TfmBaseExportSQLScriptWizard::LoadTemplate(const QString& fileName)
{
    StartWait();
    try {
        // The file is read completely before the first control changes, so one that cannot be
        // loaded leaves the wizard as it was. The compression flag has to agree with the one used
        // for saving.
        ApplyTemplate(LoadSQLScriptTemplate(fileName, TemplateHasCompression()));
    } catch (...) {
        StopWait();
        throw;
    }
    StopWait();
}

// ---------------------------------------------------------------------------------------

TfmIBExportSQLScriptWizard::TfmIBExportSQLScriptWizard(QWidget* parent) : TfmBaseExportSQLScriptWizard(parent)
{
    setObjectName(QStringLiteral("fmIBExportSQLScriptWizard"));
    frmBlob->cbExtractArrayTypes->show();
    BuildCompressionBox(tsDest);
    auto* dest = static_cast<QBoxLayout*>(tsDest->layout());
    // Places the compression box directly below the script destination and above the stretch that
    // fills the rest of the page.
    dest->insertWidget(dest->indexOf(frmScriptDest) + 1, gbCompressionOptions);
    connect(chCompressScript, &QCheckBox::toggled, this, [this] { CompressScriptChanged(); });
}

// For a table the flag makes no difference, as the statement is built from the name.
// BuildQuerySource then sees two equal texts and does not retry.
QString TfmIBExportSQLScriptWizard::BuildSourceSQL(bool stripLimit) const
{
    if (!SourceTableName.isEmpty())
        return TableSourceSQL(QuoteName(qobject_cast<TIFDatabase*>(Database), SourceTableName));
    return stripLimit ? StripSourceLimit(SourceSQL) : SourceSQL;
}

// Makes a read-only cursor on the database's own connection and internal transaction. It is not
// opened here, and the caller owns it.
TDataSet* TfmIBExportSQLScriptWizard::CreateCursor(TMetaDatabase* database, const QString& sql)
{
    auto* ib = qobject_cast<TIFDatabase*>(database);
    if (!ib)
        throw Exception(DatabaseNotSpecifiedText());
    auto* cursor = new TFibCursor;
    cursor->SetName(QStringLiteral("FIBCursor"));
    cursor->SetReadOnly(true);
    cursor->SetDatabase(ib->GetFIBDatabase());
    cursor->SetTransaction(ib->GetInternalTransaction());
    cursor->SetSQL({sql});
    return cursor;
}

// Refuses a missing field, a computed column and, with extraction off, a BLOB. The computed test
// needs a table name and a live connection; for a query result it is skipped.
bool TfmIBExportSQLScriptWizard::IsFieldExportable(const QString& tableName, TField* field) const
{
    if (!field)
        return false;
    const bool blobsOff = !frmBlob->ExtractBlobs();
    if (auto* ib = qobject_cast<TIFDatabase*>(Database); ib && !tableName.isEmpty() && ib->GetConnected()) {
        TIFField* column = ib->FindTableField(tableName.toUtf8(), field->FieldName().toUtf8(), false);
        // The server calculates such a column itself and accepts no INSERT value for it.
        if (column && column->IsComputed())
            return false;
    }
    return !(blobsOff && field->IsBlob());
}

void TfmIBExportSQLScriptWizard::DestinationChanged()
{
    TfmBaseExportSQLScriptWizard::DestinationChanged();
    // Ends here as long as the compression box has not been built.
    if (!chCompressScript)
        return;
    // A script for the editor is not compressed. CompressScriptChanged and FillCompressionChoices
    // test the enabled state too, so the tick can stay for a later return to a file.
    chCompressScript->setEnabled(!frmScriptDest->IsScript());
    CompressScriptChanged();
}

// Fits the file name to the compression setting, then enables the dependent controls.
void TfmIBExportSQLScriptWizard::CompressScriptChanged()
{
    const bool on = chCompressScript->isEnabled() && chCompressScript->isChecked();
    const QString name = frmScriptDest->FileName();
    const QString renamed = ScriptNameForCompression(name, on);
    // Setting the name sends a text change, which leads through DestinationChanged back to this
    // method; that inner call finds the name right and sets the controls. ScriptNameForCompression
    // therefore has to return an already adapted name unchanged, or the calls would not end.
    if (renamed != name) {
        frmScriptDest->SetFileName(renamed);
        return;
    }
    EnableCompressionControls(on);
}

void TfmIBExportSQLScriptWizard::SaveDestKeys(TSQLScriptTemplate& d) const
{
    d.Compress = chCompressScript->isChecked();
    d.CompressLevel = cbCompression->currentIndex();
    d.SplitFile = edSplitFile->value();
}

void TfmIBExportSQLScriptWizard::LoadDestKeys(const TSQLScriptTemplate& d)
{
    chCompressScript->setChecked(d.Compress);
    // The level and the split size are restored just for a compressed script; otherwise the
    // present values stay.
    if (d.Compress) {
        cbCompression->setCurrentIndex(d.CompressLevel);
        edSplitFile->setValue(d.SplitFile);
    }
    // Called directly because the box sends no signal when its tick does not change.
    CompressScriptChanged();
}

void TfmIBExportSQLScriptWizard::FillCompressionChoices(TSQLScriptRunChoices& c) const
{
    c.Compress = chCompressScript->isEnabled() && chCompressScript->isChecked();
    // With nothing chosen in the list the index is -1, which becomes 0 and not 255.
    c.CompressionLevel = uint8_t(std::max(0, cbCompression->currentIndex()));
    c.SplitMb = edSplitFile->value();
}

// The worker reads either the wizard's copied rows or a database copy of its own. The rows stay
// the wizard's property, which is why its destructor waits for the thread.
TWizardThread* TfmIBExportSQLScriptWizard::CreateThread()
{
    auto* thread = new TIBExportSQLScriptThread(this, ProgressFrame, TakeRunChoices(),
                                                UseCopiedData ? SourceData.get() : nullptr);
    if (!UseCopiedData) {
        thread->CopyDatabase(Database);
        // Qt lets an object be moved just from the thread it lives in, so this happens here and
        // not in the worker.
        if (thread->DatabaseCopy)
            thread->DatabaseCopy->moveToThread(thread);
    }
    return thread;
}

// Cancels the statement on the server, so a worker held up in a long query does not have to wait
// for its rows before it can stop.
void TfmIBExportSQLScriptWizard::BeforeStop()
{
    if (auto* thread = qobject_cast<TBaseExportSQLScriptThread*>(Thread.data()))
        thread->CancelOnServer();
}

void TfmIBExportSQLScriptWizard::TerminateThread(bool wait)
{
    // The cancel comes before the wait, which could otherwise last as long as the running
    // statement. Without waiting, no cancel is sent from here.
    if (wait && IsProcessing())
        BeforeStop();
    TfmBaseExportSQLScriptWizard::TerminateThread(wait);
}

// ---------------------------------------------------------------------------------------

TfmBaseExportSQLScriptWizard* ShowExportSQLScriptWizard(const QString& tableName, const QString& sql,
                                                        TMetaDatabase* database, bool copyRows, QObject* source,
                                                        bool useSQLAsIs, int32_t recordLimit,
                                                        int64_t knownRecordCount)
{
    auto* wizard = new TfmIBExportSQLScriptWizard;
    // The window deletes itself when closed. A caller must not delete it, and must not use the
    // returned pointer after that.
    wizard->setAttribute(Qt::WA_DeleteOnClose);
    // Comes before SetDatabase and the source fields; all of them are in place before the window
    // is shown, as leaving the first page reads them.
    wizard->AfterConstruction();
    wizard->SetDatabase(database);
    wizard->SetSourceTableName(tableName);
    wizard->SourceSQL = sql;
    wizard->UseSQLAsIs = useSQLAsIs;
    wizard->KnownRecordCount = knownRecordCount;
    wizard->RecordLimit = recordLimit;
    // With copyRows a grid is the source of the rows themselves. Otherwise the data set is noted,
    // given directly or taken from the grid.
    auto* view = qobject_cast<TGridView*>(source);
    if (copyRows && view)
        wizard->VisualSource = view;
    else if (auto* dataSet = qobject_cast<TDataSet*>(source))
        wizard->SourceDataSet = dataSet;
    else if (view)
        wizard->SourceDataSet = view->DataSet();
    // Selected records can be told apart just when rows are copied from a grid, so the box appears
    // in that case alone.
    wizard->chExportSelected->setVisible(copyRows && view);
    wizard->show();
    wizard->raise();
    wizard->activateWindow();
    return wizard;
}

// Makes the wizard available under a registered key, so that other code can ask for it without
// calling this unit directly.
void InstallExportSQLScriptCreator()
{
    RegisterFormCreator(creators::kCreateExportSQLScriptWizard, [](TObjectRequest& request) -> QObject* {
        TMetaDatabase* database = request.Database;
        if (!database)
            return nullptr;
        // The request's general name stands in when it has no table name.
        const QString table = request.TableName.isEmpty() ? request.Name : request.TableName;
        // The wizard shows itself.
        ShowExportSQLScriptWizard(table, QString(), database, false, nullptr, false, 0, 0);
        // Null is returned although a window has opened: it manages its own lifetime, so there is
        // no object to hand over.
        return nullptr;
    });
}

// The counterpart of the installer; it has to use the same key.
void RemoveExportSQLScriptCreator()
{
    UnregisterFormCreator(creators::kCreateExportSQLScriptWizard);
}

} // namespace harlock
