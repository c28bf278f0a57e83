/*
 * Edits one database's registration in a paged dialog and writes the result back once it is
 * accepted. EditDatabase binds the database, runs the dialog and then applies the result. In
 * between, the fields are saved into FWorking, a separate working copy, so the registered object
 * keeps its old settings while CloseQuery validates and compares the two. Control signals keep the
 * suggested alias, the enabled states and the buttons in step with the input. FormCreate has to
 * run before binding, because it creates FWorking and fills the charset list that loading indexes
 * into.
 */
#include "settingsdialogs/BaseRegDBOptionsF.h"

#include "servers/AliasKeys.h"
#include "servers/BaseConnectFm.h"
#include "servers/LoadConnectInfoFm.h"

#include "foundation/locale/LanguageSource.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/Messages.h"
#include "shell/BaseChildF.h"
#include "shell/CommonFunx.h"
#include "shell/GlobalDm.h"
#include "shell/dialogs/OkCancelFr.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/Controls.h"
#include "widgets/pages/PageControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace harlock {

namespace {

// The range is set before any value. A new spin box holds 0, so a box made with a range starting
// at 1 shows 1 until setValue gives it something else.
QSpinBox* MakeSpin(QWidget* parent, const char* name, int low, int high, int step = 1)
{
    auto* spin = Named(name, new QSpinBox(parent));
    spin->setRange(low, high);
    spin->setSingleStep(step);
    return spin;
}

QRadioButton* MakeRadio(QWidget* parent, const char* name, const QString& text)
{
    auto* radio = Named(name, new QRadioButton(text, parent));
    return radio;
}

// Returns the stored hidden kind codes as text, or an empty list when the database is null or not
// a TManagerDatabase. The sort is textual, so "12" comes before "5". That is enough here, since
// callers just look up codes or compare two whole lists.
QStringList SortedHidden(TMetaDatabase* database)
{
    QStringList list;
    if (auto* db = qobject_cast<TManagerDatabase*>(database))
        for (const QByteArray& entry : db->Strings())
            list.append(QString::fromUtf8(entry));
    list.sort();
    return list;
}

} // namespace

// Returns the trimmed alias itself if no other database holds it, otherwise the first free
// numbered form. A hit on the edited database does not count as taken, so saving under an
// unchanged alias adds no number. With an empty find function nothing is taken. Example: if
// "Shop(3)" and "Shop(1)" both belong to other databases, the suffix is cut to give "Shop",
// "Shop(1)" is refused and "Shop(2)" is returned.
QByteArray MakeAliasUniqueFor(const QByteArray& alias, const TMetaDatabase* edited,
                              const std::function<TMetaDatabase*(const QByteArray&)>& find)
{
    auto taken = [&](const QByteArray& candidate) {
        TMetaDatabase* other = find ? find(candidate) : nullptr;
        return other && other != edited;
    };
    QByteArray result = alias.trimmed();
    if (!taken(result))
        return result;
    // Anchored at the end, so a single trailing number is cut and numbers do not pile up on
    // repeated calls. "A(1)(2)" becomes "A(1)", and the candidates then start at "A(1)(1)".
    static const QRegularExpression numbered(QStringLiteral("\\(\\d+\\)$"));
    QString base = QString::fromUtf8(result);
    base.remove(numbered);
    // Numbering restarts at 1 whatever suffix was removed, so gaps in the sequence are filled. The
    // loop ends when find reports a candidate as free or as the edited database itself.
    for (int number = 1;; ++number) {
        const QByteArray candidate = base.toUtf8() + '(' + QByteArray::number(number) + ')';
        if (!taken(candidate))
            return candidate;
    }
}

// Judges from file system attributes alone and neither opens nor creates the file. An existing
// path must be a writable non-directory; for a new file, the folder that would hold it must exist
// and be writable. The error pointer may be null, and it is written only on failure.
bool LogFileWritable(const QString& fileName, QString* error)
{
    const QFileInfo info(fileName);
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (info.exists()) {
        if (info.isDir() || !info.isWritable())
            return fail(Loc("sUnableToWriteFile", "Unable to write file"));
        return true;
    }
    // A relative name is resolved against the current directory here, so "log.sql" is judged by
    // the process's working folder.
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir())
        return fail(Loc("sFolderNotFoundFmt", "Folder '%s' does not exist")
                        .replace(QStringLiteral("%s"), QDir::toNativeSeparators(folder.filePath())));
    if (!folder.isWritable())
        return fail(Loc("sUnableToWriteFile", "Unable to write file"));
    return true;
}

// Builds pages, layouts and controls first and connects most signals after the controls they touch
// exist. No database is involved yet; the fields get their real values in LoadFromDatabase.
TfmBaseRegDBOptions::TfmBaseRegDBOptions(QWidget* parent) : TfmDialogTree(parent)
{
    setObjectName(QStringLiteral("fmBaseRegDBOptions"));
    setWindowTitle(QStringLiteral("Database Registration Info"));
    resize(660, 520);

    tsConnection = AddPage(QStringLiteral("tsConnection"), QStringLiteral("Connection"), 100, -1, 4410);
    tsOptions = AddPage(QStringLiteral("tsOptions"), QStringLiteral("Options"), 200, -1, 4420);
    tsDisplayOptions = AddPage(QStringLiteral("tsDisplayOptions"), QStringLiteral("Display Options"), 250, -1, 4430);
    tsDirectories = AddPage(QStringLiteral("tsDirectories"), QStringLiteral("Directories"), 300, -1, 4440);
    tsLogs = AddPage(QStringLiteral("tsLogs"), QStringLiteral("Logs"), 400, -1, 4450);
    tsDataOptions = AddPage(QStringLiteral("tsDataOptions"), QStringLiteral("Data Options"), 700, -1, 4480);
    tsFindOption->setProperty("HelpContext", 4490);
    // These pages need their vertical layout before any row is added, because AddChooserRow
    // appends to page->layout(). The connection page is left out since it gets a form layout
    // below, and a widget can hold only one layout.
    for (TTabSheet* page : {tsOptions, tsDisplayOptions, tsDirectories, tsLogs, tsDataOptions})
        new QVBoxLayout(page);

    // Connection
    auto* connection = new QFormLayout(tsConnection);
    cbDBName = Named("cbDBName", new QComboBox(tsConnection));
    cbDBName->setEditable(true);
    // Typed names stay in the edit part and are not added to the drop-down list when Enter is
    // pressed.
    cbDBName->setInsertPolicy(QComboBox::NoInsert);
    cbDBName->setMaxVisibleItems(14);
    auto* laDBName = new QLabel(QStringLiteral("&Database name"), tsConnection);
    laDBName->setBuddy(cbDBName);
    auto* nameRow = new QHBoxLayout;
    nameRow->setObjectName(QStringLiteral("loDBNameRow"));
    nameRow->addWidget(cbDBName, 1);
    connection->addRow(laDBName, nameRow);
    edAlias = Named("edAlias", new QLineEdit(tsConnection));
    auto* laAlias = new QLabel(QStringLiteral("Database &alias"), tsConnection);
    laAlias->setBuddy(edAlias);
    connection->addRow(laAlias, edAlias);
    cbCharset = Named("cbCharset", new QComboBox(tsConnection));
    cbCharset->setMaxVisibleItems(16);
    auto* laCharset = new QLabel(QStringLiteral("&Font charset"), tsConnection);
    laCharset->setBuddy(cbCharset);
    connection->addRow(laCharset, cbCharset);

    // Options
    chLoginPrompt = AddCheck(tsOptions, "chLoginPrompt", QStringLiteral("Login &prompt before connection"));
    chAutoConnect = AddCheck(tsOptions, "chAutoConnect", QStringLiteral("Autoconnect at &startup"));
    chRefreshOnConnect = AddCheck(tsOptions, "chRefreshOnConnect", QStringLiteral("Refresh objects on connection"));
    chTreeBySchemas = AddCheck(tsOptions, "chTreeBySchemas", QStringLiteral("Schema-organized database tree"));
    // Although hidden here, the box is still loaded and saved, so the stored TreeBySchemas value
    // survives an edit of the other options.
    chTreeBySchemas->hide();

    // Display Options
    gbKinds = Named("gbKinds", new QGroupBox(QStringLiteral(" Objects to display in DB Explorer "),
                                             tsDisplayOptions));
    new QGridLayout(gbKinds);
    // The menu actions walk KindBoxes when they are triggered, so they act on the boxes from the
    // latest RebuildDisplayOptions call and not on those present at construction.
    gbKinds->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(gbKinds, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Select All"), this, [this] {
            for (QCheckBox* box : KindBoxes)
                box->setChecked(true);
        });
        menu.addAction(QStringLiteral("Deselect All"), this, [this] {
            for (QCheckBox* box : KindBoxes)
                box->setChecked(false);
        });
        menu.exec(gbKinds->mapToGlobal(at));
    });
    tsDisplayOptions->layout()->addWidget(gbKinds);

    // Directories
    edMetaDir = AddFolderRow(tsDirectories, "edMetaDir", QStringLiteral("Default directory for &Extract Metadata"));
    edExportDir = AddFolderRow(tsDirectories, "edExportDir", QStringLiteral("Default directory for E&xport Data"));
    edImportDir = AddFolderRow(tsDirectories, "edImportDir", QStringLiteral("Default directory for &Import Data"));
    edHTMLDir = AddFolderRow(tsDirectories, "edHTMLDir", QStringLiteral("Default directory for &HTML Report"));
    edReportDir = AddFolderRow(tsDirectories, "edReportDir", QStringLiteral("Default directory for &Reports"));
    edScriptDir = AddFolderRow(tsDirectories, "edScriptDir", QStringLiteral("Default directory for &Scripts"));
    edBackupDir = AddFolderRow(tsDirectories, "edBackupDir", QStringLiteral("Default directory for Backups"));

    // Logs
    chMetaLog = AddCheck(tsLogs, "chMetaLog", QStringLiteral("Enable log of &metadata changes"));
    edMetaLog = AddLogFileRow(tsLogs, "edMetaLog", QStringLiteral("Metadata log &file"));
    chUnicodeMetaLog = AddCheck(tsLogs, "chUnicodeMetaLog", QStringLiteral("In Unicode"));
    chSQLLog = AddCheck(tsLogs, "chSQLLog", QStringLiteral("Enable log of SQL Editor &queries"));
    edSQLLog = AddLogFileRow(tsLogs, "edSQLLog", QStringLiteral("SQL Editor log fi&le"));
    chUnicodeEditorLog = AddCheck(tsLogs, "chUnicodeEditorLog", QStringLiteral("In Unicode"));
    // Both toggles lead to the same full update, which recomputes the two log groups from their
    // check boxes, so it does not matter which one fired.
    connect(chMetaLog, &QCheckBox::toggled, this, [this] { UpdateLogEnabling(); });
    connect(chSQLLog, &QCheckBox::toggled, this, [this] { UpdateLogEnabling(); });

    // Data Options
    auto* data = static_cast<QVBoxLayout*>(tsDataOptions->layout());
    gbSelectRecords = Named("gbSelectRecords", new QGroupBox(tsDataOptions));
    auto* select = new QHBoxLayout(gbSelectRecords);
    rbSelectAll = MakeRadio(gbSelectRecords, "rbSelectAll", QStringLiteral("Select all records from a table"));
    rbSelectOnly = MakeRadio(gbSelectRecords, "rbSelectOnly", QStringLiteral("Select only"));
    seLimitRecords = MakeSpin(gbSelectRecords, "seLimitRecords", 1, std::numeric_limits<int>::max());
    seLimitRecords->setValue(1000);
    select->addWidget(rbSelectAll);
    select->addWidget(rbSelectOnly);
    select->addWidget(seLimitRecords);
    select->addWidget(new QLabel(QStringLiteral("records"), gbSelectRecords));
    data->addWidget(gbSelectRecords);
    chSeparateConnections = AddCheck(tsDataOptions, "chSeparateConnections",
                                     QStringLiteral("Use separate connections for each data view within a database *"));
    chClientSort = AddCheck(tsDataOptions, "chClientSort", QStringLiteral("Perform data sorting on client in data view"));
    chClientFilter = AddCheck(tsDataOptions, "chClientFilter",
                              QStringLiteral("Perform data filtration on client in data view"));
    chAsyncQuery = AddCheck(tsDataOptions, "chAsyncQuery", QStringLiteral("Asynchronous query execution *"));
    auto* loadRow = new QHBoxLayout;
    rbLoadVisible = MakeRadio(tsDataOptions, "rbLoadVisible", QStringLiteral("Load visible records"));
    rbLoadAll = MakeRadio(tsDataOptions, "rbLoadAll", QStringLiteral("Load all records"));
    // Radio buttons exclude one another among siblings of the same parent. This pair gets its own
    // container so that its choice stays independent of other radio groups on the page.
    auto* loadGroup = new QWidget(tsDataOptions);
    auto* loadLayout = Unpadded(new QHBoxLayout(loadGroup));
    rbLoadVisible->setParent(loadGroup);
    rbLoadAll->setParent(loadGroup);
    loadLayout->addWidget(rbLoadVisible);
    loadLayout->addWidget(rbLoadAll);
    loadRow->addWidget(loadGroup);
    data->addLayout(loadRow);
    auto* switchRow = new QHBoxLayout;
    seSwitchToGridMode = MakeSpin(tsDataOptions, "seSwitchToGridMode", 1, std::numeric_limits<int>::max());
    seSwitchToGridMode->setValue(1000);
    auto* laSwitch = new QLabel(QStringLiteral("Load visible rows mode if records more than"), tsDataOptions);
    laSwitch->setBuddy(seSwitchToGridMode);
    switchRow->addWidget(laSwitch);
    switchRow->addWidget(seSwitchToGridMode);
    data->addLayout(switchRow);
    // A separate parent for the same reason: the three record count choices must exclude each
    // other but leave the load mode pair alone.
    auto* countGroup = Named("paRecordCount", new QWidget(tsDataOptions));
    auto* countRow = Unpadded(new QHBoxLayout(countGroup));
    rbAlwaysRetrieve = MakeRadio(countGroup, "rbAlwaysRetrieve", QStringLiteral("Always retrieve"));
    rbNeverRetrieve = MakeRadio(countGroup, "rbNeverRetrieve", QStringLiteral("Never retrieve"));
    rbRetrieveSometimes = MakeRadio(countGroup, "rbRetrieveSometimes", QStringLiteral("Retrieve for quick queries"));
    countRow->addWidget(rbAlwaysRetrieve);
    countRow->addWidget(rbNeverRetrieve);
    countRow->addWidget(rbRetrieveSometimes);
    data->addWidget(countGroup);
    auto* latencyRow = new QHBoxLayout;
    laQuickQueryLatency = new QLabel(QStringLiteral("Quick query latency"), tsDataOptions);
    seQuickQueryLatency = MakeSpin(tsDataOptions, "seQuickQueryLatency", 10, 100000, 10);
    seQuickQueryLatency->setValue(800);
    laQuickQueryLatency->setBuddy(seQuickQueryLatency);
    latencyRow->addWidget(laQuickQueryLatency);
    latencyRow->addWidget(seQuickQueryLatency);
    latencyRow->addWidget(new QLabel(QStringLiteral("msec"), tsDataOptions));
    latencyRow->addStretch();
    data->addLayout(latencyRow);
    auto* note =
        Named("laDataNote",
              new QLabel(
                  QStringLiteral("Note: Changes of these options do not influence the way data are "
                                 "viewed in currently opened windows."),
                  tsDataOptions));
    note->setWordWrap(true);
    data->addWidget(note);
    data->addStretch();
    // Listening to one button of the pair is enough, because choosing rbSelectAll switches
    // rbSelectOnly off and that also emits toggled.
    connect(rbSelectOnly, &QRadioButton::toggled, this, [this] { UpdateDataOptionsEnabling(); });
    // A user's click carries over to the asynchronous option: turning separate connections on
    // ticks it, turning them off clears it. While on, the user may still untick it.
    // LoadFromDatabase blocks this signal so that loading does not trigger the coupling.
    connect(chSeparateConnections, &QCheckBox::toggled, this, [this](bool on) {
        chAsyncQuery->setChecked(on);
        UpdateDataOptionsEnabling();
    });
    for (QRadioButton* radio : {rbAlwaysRetrieve, rbNeverRetrieve, rbRetrieveSometimes})
        connect(radio, &QRadioButton::toggled, this, [this] { UpdateDataOptionsEnabling(); });

    // The stretch goes in after all rows, so that it takes the spare height at the bottom and
    // keeps the rows together at the top. The data page has already received its own.
    for (TTabSheet* page : {tsOptions, tsDirectories, tsLogs})
        static_cast<QVBoxLayout*>(page->layout())->addStretch();
    static_cast<QVBoxLayout*>(tsDisplayOptions->layout())->addStretch();

    // Below the pages: load connection info and Test Connection, then OK and Cancel.
    auto* buttons = static_cast<QHBoxLayout*>(paButtons->layout());
    // Inserting at positions 0 and 1 puts the frame and the test button ahead of what the button
    // row already holds.
    frmLoadConnectInfo = CreateForm<TLoadConnectInfoFrame>(paButtons);
    buttons->insertWidget(0, frmLoadConnectInfo);
    buTestConnect =
        Named("buTestConnect", new QPushButton(QStringLiteral("Test Connection"), paButtons));
    buTestConnect->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+T")));
    buttons->insertWidget(1, buTestConnect);
    buOK = frmOkCancel->buOK;
    // Picking a database in the frame copies its settings into the fields only; FRegistered
    // remains the database being edited.
    frmLoadConnectInfo->OnSelectDatabase = [this](TLoadConnectInfoFrame*, TMetaDatabase* database) {
        LoadConnectInfo(database);
    };
    // The check is repeated on the click, because the button's enabled state is only as fresh as
    // the last UpdateActions call.
    connect(buTestConnect, &QPushButton::clicked, this, [this] {
        if (CanTestConnection())
            TestConnection();
    });
    // The alias is updated first because UpdateActions reads it to decide whether OK is available.
    // Setting the text from code fires this too; during loading UpdateAlias returns at once,
    // guarded by FLoading.
    connect(cbDBName, &QComboBox::editTextChanged, this, [this] {
        UpdateAlias();
        UpdateActions();
    });
    connect(edAlias, &QLineEdit::textChanged, this, [this] { UpdateActions(); });
}

TfmBaseRegDBOptions::~TfmBaseRegDBOptions() = default;

// Adds a caption line and, under it, a field with a browse button, and returns the field. The page
// must already have a QVBoxLayout. The choose callback receives the current text and returns the
// new path; an empty result means nothing was picked and leaves the field as it was.
QLineEdit* TfmBaseRegDBOptions::AddChooserRow(QWidget* page, const char* name, const QString& caption,
                                              const std::function<QString(const QString& current)>& choose)
{
    auto* label = new QLabel(caption, page);
    auto* row = new QHBoxLayout;
    auto* edit = Named(name, new QLineEdit(page));
    label->setBuddy(edit);
    auto* browse = new QToolButton(page);
    browse->setText(QStringLiteral("..."));
    // The callback is captured by value, since the reference parameter is gone by the time the
    // button is clicked.
    connect(browse, &QToolButton::clicked, this, [edit, choose] {
        const QString chosen = choose(edit->text());
        if (!chosen.isEmpty())
            edit->setText(QDir::toNativeSeparators(chosen));
    });
    row->addWidget(edit, 1);
    row->addWidget(browse);
    page->layout()->addWidget(label);
    static_cast<QVBoxLayout*>(page->layout())->addLayout(row);
    // The log enabling reaches the label and the button through the field.
    label->setProperty("RowButton", QVariant::fromValue<QObject*>(browse));
    // Together with the property on the label this forms a chain from field to label to button,
    // which UpdateLogEnabling and AddFolderRow follow. Renaming either property means changing
    // those places too.
    edit->setProperty("RowLabel", QVariant::fromValue<QObject*>(label));
    return edit;
}

QLineEdit* TfmBaseRegDBOptions::AddFolderRow(QWidget* page, const char* name, const QString& caption)
{
    QLineEdit* edit = AddChooserRow(page, name, caption, [this](const QString& current) {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Browse Folders"), current);
    });
    // Follows the chain set up by AddChooserRow to reach the browse button, which that method does
    // not return.
    if (auto* button = qobject_cast<QWidget*>(
            edit->property("RowLabel").value<QObject*>()->property("RowButton").value<QObject*>()))
        button->setToolTip(QStringLiteral("Browse Folders"));
    return edit;
}

// Uses a save dialog because the log file need not exist yet. A name typed without an extension
// gets "sql". Cancelling returns an empty string, which AddChooserRow treats as no change.
QLineEdit* TfmBaseRegDBOptions::AddLogFileRow(QWidget* page, const char* name, const QString& caption)
{
    return AddChooserRow(page, name, caption, [this](const QString& current) {
        QFileDialog dialog(this);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("sql"));
        dialog.setNameFilters({QStringLiteral("Script files (*.sql)"), QStringLiteral("All files (*)")});
        dialog.selectFile(current);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                      : QString();
    });
}

// Prepares the state that binding relies on: BindDatabase refuses to work without FWorking, and
// loading needs a filled charset list. The change handler is attached after the frame has its
// defaults, so setting those cannot reach UpdateAlias through it.
void TfmBaseRegDBOptions::FormCreate()
{
    FWorking = CreateWorkingDatabase();
    FillCharsetLists();
    TfmDialogTree::FormCreate();
    if (TBaseConnectFrame* frame = GetConnectFrame()) {
        frame->SetDefaultsQuiet();
        frame->OnChange = [this](QObject*, QObject*) {
            UpdateAlias();
            UpdateActions();
        };
    }
    UpdateActions();
}

// Load and save use an item's index as the enum value itself, so the items have to stay in enum
// order with none skipped. Sorting or filtering this list would make stored charsets show and save
// as different ones.
void TfmBaseRegDBOptions::FillCharsetLists()
{
    cbCharset->clear();
    for (int value = dfcDEFAULT_CHARSET; value <= dfcOEM_CHARSET; ++value)
        cbCharset->addItem(QString::fromUtf8(GetFontCharsetDescription(TDatabaseFontCharset(value))));
}

// Replaces the kind check boxes with a set that fits the given database, which may be null. Old
// boxes are deleted before the list is cleared, so KindBoxes holds no dangling pointers. Without a
// server kind the list of kinds stays empty and the loop that uses the kind pointer does not run.
void TfmBaseRegDBOptions::RebuildDisplayOptions(TMetaDatabase* database)
{
    qDeleteAll(KindBoxes);
    KindBoxes.clear();
    IServerKind* kind = GetServerKind();
    QList<int32_t> kinds;
    if (kind)
        kind->ListNodeKinds(database, kinds, !database || !database->GetConnected());
    // Codes removed here get no check box. SaveToDatabase rebuilds the hidden list from the boxes
    // alone, so these codes are not written to it.
    kinds.removeAll(63);
    kinds.removeAll(377);
    // Up to seven kinds fill one column; from eight on there are two, with the odd one in the
    // first. Nine kinds give perColumn = (9 + 1) / 2 = 5, so indexes 0 to 4 fill column 0 and
    // index 5 lands in row 0 of column 1.
    const int columns = kinds.size() < 8 ? 1 : 2;
    const int perColumn = columns == 1 ? int(kinds.size()) : int((kinds.size() + 1) / 2);
    auto* grid = static_cast<QGridLayout*>(gbKinds->layout());
    const QStringList hidden = SortedHidden(database);
    for (int i = 0; i < kinds.size(); ++i) {
        auto* box = new QCheckBox(kind->GetKindPluralCaption(kinds[i]), gbKinds);
        box->setObjectName(QStringLiteral("chKind%1").arg(kinds[i]));
        // The code kept on the box is what load and save use to match it with the hidden list, so
        // neither depends on the box's position or caption.
        box->setProperty("KindCode", kinds[i]);
        box->setChecked(!hidden.contains(QString::number(kinds[i])));
        grid->addWidget(box, i % std::max(1, perColumn), i / std::max(1, perColumn));
        KindBoxes.append(box);
    }
}

// Switches each log's field, caption, browse button and Unicode box together with its check box.
// The texts are kept while disabled, so turning a log off and on again does not lose the file
// name.
void TfmBaseRegDBOptions::UpdateLogEnabling()
{
    auto apply = [](QCheckBox* box, QLineEdit* edit, QCheckBox* unicode) {
        const bool on = box->isChecked();
        edit->setEnabled(on);
        unicode->setEnabled(on);
        if (auto* label = qobject_cast<QWidget*>(edit->property("RowLabel").value<QObject*>())) {
            label->setEnabled(on);
            if (auto* button = qobject_cast<QWidget*>(label->property("RowButton").value<QObject*>()))
                button->setEnabled(on);
        }
    };
    apply(chMetaLog, edMetaLog, chUnicodeMetaLog);
    apply(chSQLLog, edSQLLog, chUnicodeEditorLog);
}

// Derives all enabled states from the current check marks, so it can be called at any time and in
// any order with other updates. It changes no values.
void TfmBaseRegDBOptions::UpdateDataOptionsEnabling()
{
    seLimitRecords->setEnabled(rbSelectOnly->isChecked());
    chAsyncQuery->setEnabled(chSeparateConnections->isChecked());
    const bool quick = rbRetrieveSometimes->isChecked();
    laQuickQueryLatency->setEnabled(quick);
    seQuickQueryLatency->setEnabled(quick);
}

// Copies a database's settings into the controls and does nothing if it is not a TManagerDatabase.
// BindDatabase uses it for the edited database and LoadConnectInfo for another one as a source.
// The kind boxes must already exist, as only their marks are set here.
void TfmBaseRegDBOptions::LoadFromDatabase(TMetaDatabase* database)
{
    auto* db = qobject_cast<TManagerDatabase*>(database);
    if (!db)
        return;
    // While this scope lives, UpdateAlias does nothing, so setting the name cannot replace the
    // stored alias with a default one. It also means the alias inputs are not recorded, which is
    // why callers run TakeAliasInputs afterwards.
    TFlagScope loading(FLoading);
    if (TBaseConnectFrame* frame = GetConnectFrame())
        frame->LoadFromDatabaseQuiet(db);
    cbDBName->setEditText(QString::fromUtf8(db->GetName()));
    edAlias->setText(QString::fromUtf8(db->GetAlias()));
    // A stored value outside the list is pulled to its nearest end. The list must not be empty, as
    // std::clamp needs an upper bound no lower than 0.
    cbCharset->setCurrentIndex(std::clamp(int(db->DBFontCharSet), 0, cbCharset->count() - 1));
    chLoginPrompt->setChecked(db->GetLoginPrompt());
    chAutoConnect->setChecked(db->AutoConnect);
    chRefreshOnConnect->setChecked(db->RefreshOnConnect);
    chTreeBySchemas->setChecked(db->TreeBySchemas);
    const QStringList hidden = SortedHidden(db);
    for (QCheckBox* box : KindBoxes)
        box->setChecked(!hidden.contains(QString::number(box->property("KindCode").toInt())));
    edMetaDir->setText(QString::fromUtf8(db->MetaDir));
    edExportDir->setText(QString::fromUtf8(db->ExportDir));
    edImportDir->setText(QString::fromUtf8(db->ImportDir));
    edHTMLDir->setText(QString::fromUtf8(db->HTMLDir));
    edReportDir->setText(QString::fromUtf8(db->ReportDir));
    edScriptDir->setText(QString::fromUtf8(db->ScriptDir));
    edBackupDir->setText(QString::fromUtf8(db->BackupDir));
    chMetaLog->setChecked(db->MetaLog);
    edMetaLog->setText(QString::fromUtf8(db->MetaLogFile));
    chUnicodeMetaLog->setChecked(db->MetaLogIsUnicode);
    chSQLLog->setChecked(db->SQLLog);
    edSQLLog->setText(QString::fromUtf8(db->SQLLogFile));
    chUnicodeEditorLog->setChecked(db->SQLLogIsUnicode);
    // Called explicitly because setChecked emits toggled only when the mark changes. If a loaded
    // value equals the current one, no signal would refresh the fields.
    UpdateLogEnabling();
    (db->SelectAll ? rbSelectAll : rbSelectOnly)->setChecked(true);
    // Zero or a negative limit shows as 1000, and saving then stores that number even if "Select
    // all" is chosen.
    seLimitRecords->setValue(db->LimitRecords > 0 ? db->LimitRecords : 1000);
    {
        // Keeps the toggled handler from running halfway through the load. The asynchronous mark
        // gets its own stored value below, and the enabled states are refreshed at the end.
        const QSignalBlocker block(chSeparateConnections);
        chSeparateConnections->setChecked(!db->SharedConnection);
    }
    // The database stores the opposite sense: SQLSort and SQLFilter being true means the client
    // boxes are unticked. SaveToDatabase inverts them back.
    chClientSort->setChecked(!db->SQLSort);
    chClientFilter->setChecked(!db->SQLFilter);
    chAsyncQuery->setChecked(db->AsyncQueryExecution);
    (db->LoadAllRowsMode ? rbLoadAll : rbLoadVisible)->setChecked(true);
    seSwitchToGridMode->setValue(db->SwitchToGridModeRecs);
    (db->GetRecordsCountMode == grcAlways    ? rbAlwaysRetrieve
     : db->GetRecordsCountMode == grcNever ? rbNeverRetrieve
                                            : rbRetrieveSometimes)
        ->setChecked(true);
    // Zero shows as 800. Other values are held to the spin box range, so a stored 5 appears, and
    // is later saved, as 10.
    seQuickQueryLatency->setValue(db->QuickQueryLatency > 0 ? int(db->QuickQueryLatency) : 800);
    UpdateDataOptionsEnabling();
}

// Writes the controls into the given database; CloseQuery passes FWorking. Name, alias and log
// files are trimmed, while directories are stored exactly as typed. It may run several times for
// one dialog, since a refused close lets the user press OK again.
void TfmBaseRegDBOptions::SaveToDatabase(TMetaDatabase* database)
{
    auto* db = qobject_cast<TManagerDatabase*>(database);
    if (!db)
        return;
    if (TBaseConnectFrame* frame = GetConnectFrame())
        frame->SaveToDatabase(db);
    db->SetName(cbDBName->currentText().trimmed().toUtf8());
    // FRegistered is passed as the edited database, so its own current alias is not seen as a
    // clash. The saved alias can differ from the typed one when another database already uses it.
    db->SetAlias(MakeAliasUniqueFor(edAlias->text().trimmed().toUtf8(), FRegistered,
                                    [this](const QByteArray& alias) { return FindRegisteredAlias(alias); }));
    db->DBFontCharSet = TDatabaseFontCharset(std::max(0, cbCharset->currentIndex()));
    db->SetLoginPrompt(chLoginPrompt->isChecked());
    db->AutoConnect = chAutoConnect->isChecked();
    db->TreeBySchemas = chTreeBySchemas->isChecked();
    db->MetaDir = edMetaDir->text().toUtf8();
    db->ExportDir = edExportDir->text().toUtf8();
    db->ImportDir = edImportDir->text().toUtf8();
    db->HTMLDir = edHTMLDir->text().toUtf8();
    db->ReportDir = edReportDir->text().toUtf8();
    const QByteArray scriptDir = edScriptDir->text().toUtf8();
    // The comparison works here because FRegistered still has its old folder. EditDatabase reads
    // the flag after assigning the new settings, when the difference could no longer be found.
    if (FRegistered && scriptDir != FRegistered->ScriptDir)
        FScriptDirChanged = true;
    db->ScriptDir = scriptDir;
    db->BackupDir = edBackupDir->text().toUtf8();
    db->MetaLog = chMetaLog->isChecked();
    db->MetaLogFile = edMetaLog->text().trimmed().toUtf8();
    db->MetaLogIsUnicode = chUnicodeMetaLog->isChecked();
    db->SQLLog = chSQLLog->isChecked();
    db->SQLLogFile = edSQLLog->text().trimmed().toUtf8();
    db->SQLLogIsUnicode = chUnicodeEditorLog->isChecked();
    // Must come before RefreshOnConnect is overwritten, since it reads the old value. The flag is
    // cleared only when refreshing goes from off to on: with the old value false and the box
    // ticked, false || !true gives false. In the other cases it stays set.
    if (db->AskedNotToRefreshOnConnect)
        db->AskedNotToRefreshOnConnect = db->RefreshOnConnect || !chRefreshOnConnect->isChecked();
    db->RefreshOnConnect = chRefreshOnConnect->isChecked();
    // The hidden list is rebuilt from scratch with the codes of the unticked boxes, so an empty
    // list means that everything is displayed.
    db->Strings().clear();
    for (QCheckBox* box : KindBoxes)
        if (!box->isChecked())
            db->Strings().append(QByteArray::number(box->property("KindCode").toInt()));
    db->SelectAll = rbSelectAll->isChecked();
    db->LimitRecords = seLimitRecords->value();
    db->SharedConnection = !chSeparateConnections->isChecked();
    // A disabled box counts as unticked: sorting or filtering then stays with SQL whatever mark
    // the box shows.
    db->SQLSort = !chClientSort->isEnabled() || !chClientSort->isChecked();
    db->SQLFilter = !chClientFilter->isEnabled() || !chClientFilter->isChecked();
    db->AsyncQueryExecution = chAsyncQuery->isChecked();
    db->LoadAllRowsMode = rbLoadAll->isChecked();
    db->SwitchToGridModeRecs = seSwitchToGridMode->value();
    db->GetRecordsCountMode = rbAlwaysRetrieve->isChecked() ? grcAlways
                              : rbNeverRetrieve->isChecked() ? grcNever
                                                             : grcSometimes;
    db->QuickQueryLatency = uint(seQuickQueryLatency->value());
}

// Both lists are sorted first, so the same hidden kinds stored in a different order, such as 5, 12
// and 12, 5, do not count as a change.
bool TfmBaseRegDBOptions::DisplayChanged(TMetaDatabase* registered, TMetaDatabase* working) const
{
    return SortedHidden(registered) != SortedHidden(working);
}

// Needs a non-blank database name and, if there is a connect frame, valid input in it. Without a
// frame the name alone decides.
bool TfmBaseRegDBOptions::CanTestConnection() const
{
    TBaseConnectFrame* frame = GetConnectFrame();
    return !cbDBName->currentText().trimmed().isEmpty() && (!frame || frame->IsValid());
}

// OK asks for everything a connection test needs plus a non-blank alias, so OK is never enabled
// while testing is not.
void TfmBaseRegDBOptions::UpdateActions()
{
    const bool test = CanTestConnection();
    buTestConnect->setEnabled(test);
    buOK->setEnabled(test && !edAlias->text().trimmed().isEmpty());
}

// Returns null both for an unknown alias and when there is no database list, so MakeAliasUniqueFor
// regards the alias as free in either case.
TMetaDatabase* TfmBaseRegDBOptions::FindRegisteredAlias(const QByteArray& alias) const
{
    TMetaDatabases* databases = dmGlobal() ? dmGlobal()->GetDatabases() : nullptr;
    const int index = databases ? databases->IndexOfAlias(alias, false) : -1;
    return index >= 0 ? databases->GetItem(index) : nullptr;
}

// Remembers the inputs the current default alias is built from. UpdateAlias rebuilds that default
// later to tell whether the user has typed an alias of their own.
void TfmBaseRegDBOptions::TakeAliasInputs()
{
    TBaseConnectFrame* frame = GetConnectFrame();
    FPrevAliasHost = frame ? frame->GetHostName() : QString();
    FPrevAliasServer = frame ? frame->GetPort() : QString();
    FPrevAliasName = cbDBName->currentText().trimmed();
}

// Lets the alias follow the connection fields until the user changes it. If the field still equals
// the default built from the remembered inputs, it is replaced by the default for the new ones;
// any other text is kept. The inputs are recorded in both cases, so an alias typed back to the
// current default starts following again.
void TfmBaseRegDBOptions::UpdateAlias()
{
    if (FLoading)
        return;
    const QString previous = MakeDefaultAlias(FPrevAliasHost, FPrevAliasServer, FPrevAliasName);
    if (edAlias->text() == previous) {
        TBaseConnectFrame* frame = GetConnectFrame();
        edAlias->setText(MakeDefaultAlias(frame ? frame->GetHostName() : QString(),
                                          frame ? frame->GetPort() : QString(),
                                          cbDBName->currentText().trimmed()));
    }
    TakeAliasInputs();
}

// Fills the fields from another registered database, then replaces the copied alias, which belongs
// to that one, with a unique default. If a number had to be added, the text no longer equals the
// plain default, so UpdateAlias leaves it alone on later edits.
void TfmBaseRegDBOptions::LoadConnectInfo(TMetaDatabase* database)
{
    if (!database)
        return;
    LoadFromDatabase(database);
    TBaseConnectFrame* frame = GetConnectFrame();
    const QByteArray alias = MakeDefaultAlias(frame ? frame->GetHostName() : QString(),
                                              frame ? frame->GetPort() : QString(),
                                              cbDBName->currentText().trimmed())
                                 .toUtf8();
    edAlias->setText(QString::fromUtf8(
        MakeAliasUniqueFor(alias, FRegistered, [this](const QByteArray& a) { return FindRegisteredAlias(a); })));
    TakeAliasInputs();
}

// Checks only logs that are switched on and have a file name; an enabled log with a blank name
// passes. The second log is not checked if the first fails, so the user sees one message at a
// time.
bool TfmBaseRegDBOptions::ValidateBeforeSave()
{
    auto check = [this](QCheckBox* box, QLineEdit* edit, const char* key, const char* text) {
        const QString file = edit->text().trimmed();
        if (!box->isChecked() || file.isEmpty())
            return true;
        QString error;
        if (LogFileWritable(file, &error))
            return true;
        // The page is brought up before the focus is set, because the field may be on a page that
        // is not showing.
        SelectPage(tsLogs);
        edit->setFocus();
        ErrorMessage(Loc(key, text).replace(QStringLiteral("%s"), error));
        return false;
    };
    return check(chMetaLog, edMetaLog, "sMetadataLogFileOpenErrorFmt", "Metadata log file open error:\r\n%s") &&
           check(chSQLLog, edSQLLog, "sSQLLogFileOpenErrorFmt", "SQL Editor log file open error:\r\n%s");
}

// Decides whether an accepted dialog may close and records what changed for EditDatabase.
// Returning false keeps the dialog open with FRegistered untouched.
bool TfmBaseRegDBOptions::CloseQuery()
{
    // Reset on each attempt, so that results of an earlier refused close do not leak into this
    // one.
    FConnectionChanged = false;
    FDisplayChanged = false;
    if (FRegistered && FRegistered->IsSyncShared()) {
        InformationMessage(
            Loc("sDBChangingLockedFmt",
                "Registered database '%s' is used or edited\r\nin another Tolv application and cannot be "
                "changed.\r\nTo save the database properties you should disconnect from this database\r\nor "
                "cancel editing of the database properties in all other Tolv applications.")
                .replace(QStringLiteral("%s"), QString::fromUtf8(FRegistered->GetAlias())));
        return false;
    }
    if (!ValidateBeforeSave())
        return false;
    // The fields have to be in FWorking before the comparisons below, which look at the two
    // database objects and not at the controls.
    SaveToDatabase(FWorking.get());
    // Changes matter to a live connection only. For a disconnected database both flags stay false
    // and no reconnect question is asked.
    const bool connected = FRegistered && FRegistered->GetConnected();
    FConnectionChanged = connected && ConnectionChanged(FRegistered, FWorking.get());
    FDisplayChanged = connected && DisplayChanged(FRegistered, FWorking.get());
    if (FConnectionChanged &&
        !ConfirmMessage(Loc("sConnectionInfoChanged",
                            "The database connection info has been changed.\r\nTo apply changes you need to "
                            "reconnect to the database.\r\n\r\nDo you wish to save changes and reconnect to the "
                            "database now?")))
        return false;
    return true;
}

// Accepting and rejecting both pass through here. Returning without the base call leaves the
// dialog open, and cancelling skips validation and saving altogether. The connection history is
// saved only after CloseQuery has agreed.
void TfmBaseRegDBOptions::done(int result)
{
    if (result == QDialog::Accepted) {
        if (!CloseQuery())
            return;
        if (TBaseConnectFrame* frame = GetConnectFrame())
            frame->SaveHistory();
    }
    TfmDialogTree::done(result);
}

// Attaches the dialog to a database and fills the controls; it fails for a null database or before
// FormCreate has made FWorking. The kind boxes are built before loading, and the alias inputs are
// taken after it, because they are read from the loaded fields.
bool TfmBaseRegDBOptions::BindDatabase(TManagerDatabase* database, bool existing)
{
    if (!database || !FWorking)
        return false;
    FRegistered = database;
    FExisting = existing;
    if (existing)
        buOK->setText(Loc("sOK", "OK"));
    // SaveToDatabase overwrites just what the controls hold, so FWorking first takes on the
    // database's current settings before EditDatabase assigns it back.
    FWorking->AssignSettings(database);
    FRegisteredWasConnected = database->GetConnected();
    RebuildDisplayOptions(database);
    LoadFromDatabase(database);
    TakeAliasInputs();
    // A database without an alias gets a default built from the inputs recorded just above,
    // numbered if another database has it.
    if (database->GetAlias().isEmpty()) {
        const QByteArray alias = MakeDefaultAlias(FPrevAliasHost, FPrevAliasServer, FPrevAliasName).toUtf8();
        edAlias->setText(QString::fromUtf8(
            MakeAliasUniqueFor(alias, database, [this](const QByteArray& a) { return FindRegisteredAlias(a); })));
    }
    UpdateActions();
    return true;
}

// Runs the whole edit and returns true once the settings are applied. On false the settings have
// not been assigned to the database and both output flags are false. This method disconnects when
// needed but does not connect again; reconnect tells the caller that this is due.
bool TfmBaseRegDBOptions::EditDatabase(TManagerDatabase* database, bool existing, bool& reconnect,
                                       bool& refresh, const TFoundOption* option)
{
    reconnect = false;
    refresh = false;
    if (!BindDatabase(database, existing))
        return false;
    if (!ExecuteHolding(database, option))
        return false;
    if (IServerKind* kind = GetServerKind())
        kind->MakeDefaultDirectories(FWorking.get());
    reconnect = existing && database->GetConnected() && FConnectionChanged;
    refresh = existing && database->GetConnected() && FDisplayChanged;
    IExplorerWindow* explorer = GetExplorerWindow();
    // The disconnect comes before the new settings are assigned, so it runs while the database
    // still holds those it was connected with.
    if (reconnect && explorer)
        explorer->DisconnectDatabase(database);
    // Taken as copies before AssignSettings overwrites them. The charset is compared afterwards,
    // and the old alias and name are handed to RegistrationSaved.
    const TDatabaseFontCharset fontCharset = database->DBFontCharSet;
    const QByteArray oldAlias = database->GetAlias();
    const QByteArray oldName = database->GetName();
    // The per-alias keys move first: a failed move leaves registration and keys as they were.
    if (existing && oldAlias != FWorking->GetAlias())
        MoveAliasKeys(QString::fromUtf8(oldAlias), QString::fromUtf8(FWorking->GetAlias()));
    database->AssignSettings(FWorking.get());
    RegistrationSaved(oldAlias, oldName);
    // Open windows are updated in place only if the connection is kept. They adapt when the font
    // charset differs and are told about display options when the hidden kinds changed.
    if (!reconnect && database->GetConnected()) {
        const bool adapt = fontCharset != database->DBFontCharSet;
        // Walks a copy of the window list, so handlers that open or close windows do not disturb
        // the iteration itself.
        if (TWindowsManager* manager = WindowsManager())
            for (TfmBaseChild* window : manager->GetWindowsCopy()) {
                if (window->GetDatabase() != database)
                    continue;
                if (adapt)
                    window->AdjustToServerVersion(true);
                if (refresh)
                    PostMessageEvent(window, WM_DBDISPLAYOPTIONSCHANGED);
            }
    }
    // Runs after the assignment, so the explorer receives the new folder, and only while the
    // database is connected.
    if (FScriptDirChanged && explorer && database->GetConnected()) {
        explorer->SetScriptFolder(database, QString::fromUtf8(database->ScriptDir));
        explorer->RefreshActions();
    }
    return true;
}

} // namespace harlock
