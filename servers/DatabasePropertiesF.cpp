/*
 * Shows a database's properties in a paged dialog and writes the user's changes back to the
 * server. Load connects if necessary, reads the values, fills the pages and keeps the settings as
 * read in FRead; Save compares the controls with them and runs a service step for each setting
 * that differs. Default charset, linger interval, difference file and description have change
 * marks instead and go through the model before those steps. FLoading keeps the filling of
 * controls from counting as an edit. Both Load and Save switch the login prompt off while they
 * work and then put it back.
 */
#include "servers/DatabasePropertiesF.h"

#include "foundation/charsets/Charsets.h"
#include "foundation/locale/LanguageSource.h"
#include "foundation/util/StringHelpers.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBQueryBrackets.h"
#include "ibmodel/services/IFServices.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/TolvServerIdent.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibErrors.h"
#include "servers/BaseServer.h"
#include "servers/IFEditorHelpers.h"
#include "servers/IFErrors.h"
#include "servers/SecondaryDBFilesFm.h"
#include "shell/BaseDBDependF.h"
#include "shell/GlobalDm.h"
#include "shell/TolvBaseF.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"
#include "widgets/vgrid/VerticalGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>

#include <climits>
#include <atomic>
#include <memory>

namespace harlock {

namespace {

// The server's lock error: the access mode needs the database without other attachments.
constexpr int kLockTimeoutError = 335544510;
constexpr int kWaitBeforeFrameMs = 250;

// The Info rows: category, row name, caption.
struct TInfoRow {
    const char* Category;
    const char* Caption;
};
// The captions double as keys: RowName turns them into row names when the grid is built and again
// when a value is set. A caption changed here must change in ShowInfoValues and Load too, or its
// value finds no row and is dropped without a message.
const TInfoRow kInfoRows[] = {
    {"Database Characteristics", "Version"},       {"Database Characteristics", "ODS version"},
    {"Database Characteristics", "Implementation"}, {"Database Characteristics", "File name"},
    {"Database Characteristics", "Site name"},     {"Database Characteristics", "Default charset"},
    {"Database Characteristics", "Default collation"}, {"Database Characteristics", "Page size"},
    {"Database Characteristics", "Allocated pages"}, {"Database Characteristics", "Database size"},
    {"Environment Characteristics", "Current memory"}, {"Environment Characteristics", "Max memory"},
    {"Performance Statistics", "Marks"},           {"Performance Statistics", "Fetches"},
    {"Performance Statistics", "Reads"},           {"Performance Statistics", "Writes"},
};

// Only the first letter of each word is raised, the rest stays: "Default charset" gives
// vgrDefaultCharset and "ODS version" gives vgrODSVersion.
QString RowName(const QString& caption)
{
    QString name = QStringLiteral("vgr");
    for (const QString& word : caption.split(QLatin1Char(' ')))
        name += word.left(1).toUpper() + word.mid(1);
    return name;
}

QLabel* AddLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = Named(name, new QLabel(text, parent));
    return label;
}

QSpinBox* AddSpin(QWidget* parent, const char* name, int minimum, int maximum, int step = 1)
{
    auto* spin = Named(name, new QSpinBox(parent));
    spin->setRange(minimum, maximum);
    spin->setSingleStep(step);
    spin->setAlignment(Qt::AlignRight);
    return spin;
}

QCheckBox* NamedCheck(QWidget* parent, const char* name, const QString& text)
{
    auto* check = Named(name, new QCheckBox(text, parent));
    return check;
}

// A borderless panel of captioned rows.
QFormLayout* AddFormPanel(QWidget* parent, const char* name, QWidget*& panel)
{
    // The panel goes back through the reference so that a whole group of rows can be shown or
    // hidden at once, as Load does with paFB3 and paDeltaFile.
    panel = Named(name, new QWidget(parent));
    auto* form = Unpadded(new QFormLayout(panel));
    return form;
}

// A registered host decides alone, also when its answer is no. A database without one is judged by
// the client library of its own connection, and a missing connection or client means that no
// service is available.
bool ServiceAllowedFor(TIFDatabase* database)
{
    if (TIFHost* host = database->GetRegisteredHost())
        return host->GetIsServiceAllowed();
    TpFIBDatabase* connection = database->GetFIBDatabase();
    return connection && connection->Client() && connection->Client()->IsServiceAllowed();
}

} // namespace

// ---------------------------------------------------------------------------------------

TDatabaseInfoValues ReadDatabaseInfo(TpFIBDatabase& db, bool firebird)
{
    TDatabaseInfoValues v;
    // An empty Firebird version falls back to the general version text, which is also what a
    // server that is not Firebird gets.
    v.Version = firebird ? db.FirebirdVersion() : QString();
    if (v.Version.isEmpty())
        v.Version = db.Version();
    QStringList implementation;
    for (int number : db.Implementation())
        implementation << QString::number(number);
    v.Implementation = implementation.join(QLatin1Char('.'));
    v.FileName = db.DBFileName();
    v.SiteName = db.DBSiteName();
    // The counters and settings in one round trip: the dialog opens on their answer.
    const char items[] = {isc_info_page_size,     isc_info_allocation,       isc_info_current_memory,
                          isc_info_max_memory,    isc_info_marks,            isc_info_fetches,
                          isc_info_reads,         isc_info_writes,           isc_info_ods_version,
                          isc_info_ods_minor_version, isc_info_db_sql_dialect, isc_info_sweep_interval,
                          isc_info_num_buffers,   isc_info_forced_writes,    isc_info_no_reserve,
                          isc_info_db_read_only};
    // The array is not a string, so sizeof gives exactly its 16 item codes without a closing zero.
    // An item absent from the answer reads as 0 through value(), which makes a missing flag off
    // and a missing counter zero.
    const QHash<char, int64_t> n = db.InfoIntegers(QByteArray(items, sizeof items));
    v.PageSize = int(n.value(isc_info_page_size));
    v.Allocated = n.value(isc_info_allocation);
    v.CurrentMemory = n.value(isc_info_current_memory);
    v.MaxMemory = n.value(isc_info_max_memory);
    v.Marks = n.value(isc_info_marks);
    v.Fetches = n.value(isc_info_fetches);
    v.Reads = n.value(isc_info_reads);
    v.Writes = n.value(isc_info_writes);
    v.OdsMajor = int(n.value(isc_info_ods_version));
    v.OdsMinor = int(n.value(isc_info_ods_minor_version));
    v.Dialect = int(n.value(isc_info_db_sql_dialect));
    v.SweepInterval = int(n.value(isc_info_sweep_interval));
    v.Buffers = int(n.value(isc_info_num_buffers));
    v.ForcedWrites = n.value(isc_info_forced_writes) != 0;
    v.NoReserve = n.value(isc_info_no_reserve) != 0;
    v.ReadOnly = n.value(isc_info_db_read_only) != 0;
    v.UserNames = db.UserNames();
    return v;
}

// Units are decimal and change late: 99999 is still "99999 B" and 100000 becomes "100 kB". Whole
// kilobytes are cut, not rounded, so 999999 gives "999 kB"; from a million on two decimals are
// kept, and 1500000 gives "1.50 MB".
QString FormatDatabaseSize(int64_t bytes)
{
    if (bytes < 100000)
        return QStringLiteral("%1 B").arg(bytes);
    if (bytes < 1000000)
        return QStringLiteral("%1 kB").arg(bytes / 1000);
    if (bytes < 1000000000)
        return QStringLiteral("%1 MB").arg(double(bytes) / 1e6, 0, 'f', 2);
    return QStringLiteral("%1 GB").arg(double(bytes) / 1e9, 0, 'f', 2);
}

// The order of the steps is part of the result: lifting read-only comes first and setting it comes
// last, so the settings between them meet a writable database. For a database read as read-only
// with sweep interval 20000, wanting it writable with 0 gives coAccessMode 0, then coSweepInterval
// 0. Equal settings give an empty list, and nothing is sent.
QList<TDatabaseSettingStep> PlanSettingSteps(const TDatabaseSettings& read, const TDatabaseSettings& wanted,
                                             bool serviceAvailable)
{
    QList<TDatabaseSettingStep> steps;
    if (!serviceAvailable)
        return steps;
    // A database that stays read-only cannot take the other settings.
    const bool writable = !(read.ReadOnly && wanted.ReadOnly);
    if (read.ReadOnly && !wanted.ReadOnly)
        steps.append({TIFConfigService::coAccessMode, 0});
    if (wanted.Dialect != read.Dialect)
        steps.append({TIFConfigService::coDialect, wanted.Dialect});
    if (writable) {
        if (wanted.SweepInterval != read.SweepInterval)
            steps.append({TIFConfigService::coSweepInterval, wanted.SweepInterval});
        if (wanted.Buffers != read.Buffers)
            steps.append({TIFConfigService::coBuffers, wanted.Buffers});
        // The value is the reverse of the check box: RunServiceStep hands it on as AsyncMode, so
        // switching forced writes off gives 1.
        if (wanted.ForcedWrites != read.ForcedWrites)
            steps.append({TIFConfigService::coWriteMode, wanted.ForcedWrites ? 0 : 1});
        if (wanted.ReserveSpace != read.ReserveSpace)
            steps.append({TIFConfigService::coReserve, wanted.ReserveSpace ? 1 : 0});
    }
    if (!read.ReadOnly && wanted.ReadOnly)
        steps.append({TIFConfigService::coAccessMode, 1});
    return steps;
}

// One password for the whole process. It is returned by reference so that other code can set it;
// ServiceParams reads it for an embedded host.
QString& EmbeddedServicePassword()
{
    static QString password;
    return password;
}

// ---------------------------------------------------------------------------------------

TfmDatabaseProperties::TfmDatabaseProperties(QWidget* parent) : TfmDialogTree(parent)
{
    setObjectName(QStringLiteral("fmDatabaseProperties"));
    setWindowTitle(Loc("sDatabaseProperties", "Database Properties"));
    resize(640, 480);
    tsInfo = AddPage(QStringLiteral("tsInfo"), QStringLiteral("Info"), 1000);
    tsGeneral = AddPage(QStringLiteral("tsGeneral"), QStringLiteral("General"), 2000, -1, 4510);
    tsActiveUsers = AddPage(QStringLiteral("tsActiveUsers"), QStringLiteral("Active Users"), 3000, -1, 4540);
    tsDescription = AddPage(QStringLiteral("tsDescription"), QStringLiteral("Description"), 4000, -1, 4550);
    tsFiles = AddPage(QStringLiteral("tsFiles"), QStringLiteral("Secondary Files"), 5000, -1, 4230);
    BuildInfoPage();
    BuildGeneralPage();

    auto* users = new QVBoxLayout(tsActiveUsers);
    tlUsers = new TcxTreeList(tsActiveUsers, QStringLiteral("tlUsers"));
    for (const char* caption : {"Name", "First Name", "Middle Name", "Last Name"})
        tlUsers->CreateColumn(QString::fromLatin1(caption))->SetWidth(120);
    tlUsers->SetShowHeader(true);
    users->addWidget(tlUsers);

    auto* description = new QVBoxLayout(tsDescription);
    frmDesc = Named("frmDesc", new QPlainTextEdit(tsDescription));
    description->addWidget(frmDesc);
    connect(frmDesc, &QPlainTextEdit::textChanged, this, [this] {
        // setPlainText raises textChanged as well, so FLoading is what tells the user's typing
        // from Load filling the text.
        if (!FLoading)
            FDescriptionChanged = true;
    });

    auto* files = new QVBoxLayout(tsFiles);
    frmSecDBFiles = Named("frmSecDBFiles", new TSecondaryDBFilesFrame(tsFiles));
    files->addWidget(frmSecDBFiles);
    // The files are for viewing here: the actions that add and delete are hidden, the context menu
    // is off, and Save does not read the frame back.
    frmSecDBFiles->SetPreallocateSupported(false);
    frmSecDBFiles->aAdd->setVisible(false);
    frmSecDBFiles->aDelete->setVisible(false);
    frmSecDBFiles->tlSecFiles->setContextMenuPolicy(Qt::NoContextMenu);
    InitHelpContext();
    // Needs all pages to exist. Load builds the tree again once it knows which pages this database
    // shows.
    BuildCategoryTree();
}

TfmDatabaseProperties::~TfmDatabaseProperties() = default;

void TfmDatabaseProperties::BuildInfoPage()
{
    auto* layout = new QVBoxLayout(tsInfo);
    vgInfo = new TcxVerticalGrid(tsInfo, QStringLiteral("vgInfo"));
    vgInfo->SetReadOnly(true);
    vgInfo->SetValueAlignment(Qt::AlignRight | Qt::AlignVCenter);
    vgInfo->SetHeaderWidth(170);
    QHash<QString, TcxVerticalGridRow*> categories;
    for (const TInfoRow& row : kInfoRows) {
        const QString category = QString::fromLatin1(row.Category);
        // Taking the reference creates a null entry the first time a category is met, and the new
        // row is stored through it. Later rows of the category find that entry, so each category
        // is added to the grid once.
        TcxVerticalGridRow*& under = categories[category];
        if (!under)
            under = vgInfo->AddCategory(RowName(category), category);
        vgInfo->AddEditorRow(RowName(QString::fromLatin1(row.Caption)), QString::fromLatin1(row.Caption), under);
    }
    vgInfo->FullExpand();
    layout->addWidget(vgInfo);
}

void TfmDatabaseProperties::BuildGeneralPage()
{
    auto* page = new QVBoxLayout(tsGeneral);

    QFormLayout* dialect = AddFormPanel(tsGeneral, "paDialect", paDialect);
    cbSQLDialect = Named("cbSQLDialect", new QComboBox(paDialect));
    cbSQLDialect->addItems({QStringLiteral("1"), QStringLiteral("3")});
    dialect->addRow(AddLabel(paDialect, "laSQLDialect", QStringLiteral("SQL dialect")), cbSQLDialect);
    laSweepInterval = AddLabel(paDialect, "laSweepInterval", QStringLiteral("Sweep interval"));
    edSweepInterval = AddSpin(paDialect, "edSweepInterval", 0, INT_MAX);
    dialect->addRow(laSweepInterval, edSweepInterval);
    page->addWidget(paDialect);

    QFormLayout* delta = AddFormPanel(tsGeneral, "paDeltaFile", paDeltaFile);
    laDeltaFile = AddLabel(paDeltaFile, "laDeltaFile", QStringLiteral("Difference file"));
    edDeltaFile = Named("edDeltaFile", new QLineEdit(paDeltaFile));
    delta->addRow(laDeltaFile, edDeltaFile);
    // textEdited is raised by the user's typing and not by setText, so Load can fill the field
    // without setting the mark and no FLoading check is needed.
    connect(edDeltaFile, &QLineEdit::textEdited, this, [this] { FDeltaFileChanged = true; });
    page->addWidget(paDeltaFile);

    gbBuffers = Named("gbBuffers", new QGroupBox(QStringLiteral(" Buffers "), tsGeneral));
    auto* buffers = new QFormLayout(gbBuffers);
    sePages = AddSpin(gbBuffers, "sePages", 50, 524287);
    seSize = AddSpin(gbBuffers, "seSize", 200, INT_MAX, 4);
    buffers->addRow(QStringLiteral("Pages"), sePages);
    buffers->addRow(QStringLiteral("Size"), seSize);
    // Both edits show the same cache, counted as 4 units of size to a page: 2048 pages show as
    // 8192. FSyncingBuffers stops the echo; without it a typed size of 8195 would give 2048 pages
    // and at once be rewritten to 8192 under the user's hands.
    connect(sePages, &QSpinBox::valueChanged, this, [this](int pages) {
        if (FSyncingBuffers)
            return;
        FSyncingBuffers = true;
        seSize->setValue(int(qMin<int64_t>(int64_t(pages) * 4, INT_MAX)));
        FSyncingBuffers = false;
    });
    connect(seSize, &QSpinBox::valueChanged, this, [this](int size) {
        if (FSyncingBuffers)
            return;
        FSyncingBuffers = true;
        // The spin box holds the page count in its range, so a size above 2097148 stays at 524287
        // pages. WantedSettings reads the pages alone; the size is just another view of them.
        sePages->setValue(size / 4);
        FSyncingBuffers = false;
    });
    page->addWidget(gbBuffers);

    gbCache = Named("gbCache", new QGroupBox(QStringLiteral(" Cache "), tsGeneral));
    auto* cache = new QVBoxLayout(gbCache);
    chForcedWrites = NamedCheck(gbCache, "chForcedWrites", QStringLiteral("Forced writes"));
    cache->addWidget(chForcedWrites);
    page->addWidget(gbCache);

    gbEUA =
        Named("gbEUA", new QGroupBox(QStringLiteral(" Embedded User Authentication "), tsGeneral));
    auto* eua = new QVBoxLayout(gbEUA);
    chEUASwitch =
        NamedCheck(gbEUA, "chEUASwitch", QStringLiteral("Use Embedded User Authentication"));
    chEUA = NamedCheck(gbEUA, "chEUA", QStringLiteral("Enabled"));
    chEUA->setEnabled(false);
    eua->addWidget(chEUASwitch);
    eua->addWidget(chEUA);
    // The second box has a meaning only while the switch is on. Together they hold three states,
    // which ApplyObjectChanges turns into none (switch off), disabled (switch on, box off) and
    // enabled (both on).
    connect(chEUASwitch, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            chEUA->setChecked(false);
        chEUA->setEnabled(on);
    });
    page->addWidget(gbEUA);

    QFormLayout* fb3 = AddFormPanel(tsGeneral, "paFB3", paFB3);
    laCharset = AddLabel(paFB3, "laCharset", QStringLiteral("Default charset"));
    cbCharset = Named("cbCharset", new QComboBox(paFB3));
    fb3->addRow(laCharset, cbCharset);
    laLingerInterval = AddLabel(paFB3, "laLingerInterval", QStringLiteral("Linger interval"));
    edLingerInterval = AddSpin(paFB3, "edLingerInterval", 0, INT_MAX);
    fb3->addRow(laLingerInterval, edLingerInterval);
    // activated comes from the user's choice and not from setCurrentIndex, so it needs no check.
    // valueChanged of the spin box below is raised by setValue too and therefore looks at
    // FLoading.
    connect(cbCharset, &QComboBox::activated, this, [this] { FCharsetChanged = true; });
    connect(edLingerInterval, &QSpinBox::valueChanged, this, [this] {
        if (!FLoading)
            FLingerChanged = true;
    });
    page->addWidget(paFB3);

    chReadOnly = NamedCheck(tsGeneral, "chReadOnly", QStringLiteral("Read only"));
    chReserveSpace = NamedCheck(tsGeneral, "chReserveSpace", QStringLiteral("Reserve page space"));
    page->addWidget(chReadOnly);
    page->addWidget(chReserveSpace);
    page->addStretch();
    // A read-only database is made writable before its other settings can change; a
    // writable one keeps them editable and is made read-only last.
    connect(chReadOnly, &QCheckBox::toggled, this, [this] {
        if (FRead.ReadOnly && !FLoading)
            UpdateEnabling();
    });
}

QObject* TfmDatabaseProperties::DatabaseObject() const
{
    return FDatabase.data();
}

void TfmDatabaseProperties::SetDatabaseObject(QObject* database)
{
    // Any object that is not a TIFDatabase becomes null in the cast, and SetDatabase then drops
    // the current database without loading.
    SetDatabase(qobject_cast<TIFDatabase*>(database));
}

void TfmDatabaseProperties::SetDatabase(TIFDatabase* database)
{
    FDatabase = database;
    if (!database)
        return;
    // Loading happens right here, so the dialog is already filled when the caller shows it.
    setWindowTitle(Loc("sDatabasePropertiesCaption", "Database Properties - %s")
                       .replace(QStringLiteral("%s"), QString::fromUtf8(database->GetAlias())));
    Load();
}

QString TfmDatabaseProperties::InfoText(const QString& caption) const
{
    TcxVerticalGridRow* row = vgInfo->RowByName(RowName(caption));
    return row ? row->Value().toString() : QString();
}

void TfmDatabaseProperties::ShowError(const std::exception& error)
{
    if (ErrorHook)
        ErrorHook(error);
    else
        ShowDatabaseError(error, objectName());
}

bool TfmDatabaseProperties::Confirm(const QString& text)
{
    if (ConfirmHook)
        return ConfirmHook(text);
    // Without a hook of either kind the answer is yes, so work that asks first goes ahead when
    // nobody can be asked.
    return !ServerUIHooks().AskYesNo || ServerUIHooks().AskYesNo(text);
}

void TfmDatabaseProperties::ClearMarks()
{
    // These marks stand for properties written through the model. The service settings have none;
    // their changes are found by comparing the controls with FRead.
    FDescriptionChanged = FCharsetChanged = FLingerChanged = FDeltaFileChanged = false;
}

void TfmDatabaseProperties::EnablePages(bool enabled)
{
    // Setting the direct children is enough, because Qt disables the descendants of a disabled
    // widget with it. UpdateEnabling then refines the General page and the description for a
    // connected database.
    for (QWidget* page : {static_cast<QWidget*>(tsGeneral), static_cast<QWidget*>(tsActiveUsers),
                          static_cast<QWidget*>(tsDescription), static_cast<QWidget*>(tsFiles)})
        for (QWidget* child : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            child->setEnabled(enabled);
    vgInfo->setEnabled(enabled);
}

// Works in three stages: connect, read everything into locals and FInfo, then fill the controls.
// The marks are cleared and FLoading is lowered after the last control got its value, so a loaded
// dialog starts without changes.
void TfmDatabaseProperties::Load()
{
    TIFDatabase* database = FDatabase;
    if (!database)
        return;
    FLoading = true;
    const bool prompt = database->GetLoginPrompt();
    database->SetLoginPrompt(false);
    // Remembered because it decides three things below: whether the comment and file list are
    // refreshed, whether the users are listed, and whether the connection is closed again after
    // reading.
    const bool wasConnected = database->GetConnected();
    FConnected = wasConnected || ConnectDatabaseInWorker(database, nullptr, nullptr);
    FEUASupported = database->SupportsEUA();
    FServiceAvailable = FConnected && ServiceAllowedFor(database);

    frmSecDBFiles->UnixPaths = database->GetServerPlatform() != spWindows;
    frmSecDBFiles->PrimaryFileName = QString::fromUtf8(database->GetName());
    const bool embedded = database->GetProtocol() == Embedded;
    gbEUA->setVisible(FEUASupported);
    paFB3->setVisible(FConnected && database->IsFirebird3Capable());
    paDeltaFile->setVisible(database->IsFirebird2OrLater());
    EnablePages(FConnected);

    FInfo = {};
    int charset = -1;
    QString collation;
    int linger = 0;
    QString difference;
    struct TUserRow {
        QString Name, First, Middle, Last;
    };
    // The reading work fills these rows and the variables above, not the widgets; the tree and the
    // edits get their values after the work has returned.
    QList<TUserRow> users;
    if (FConnected) {
        const bool firebird = database->GetServerKind() != skInterBase;
        TIFHost* host = database->GetRegisteredHost();
        const bool listUsers = wasConnected && !embedded;
        try {
            // Cancel (or a server that leaves it unanswered for the cancel bound) ends the
            // read: the pages stay disabled and nothing more is asked of the server.
            if (!RunCancellableModelWork(
                    database,
                    [&] {
                        TpFIBDatabase* connection = database->GetFIBDatabase();
                        if (!connection)
                            return;
                        FInfo = ReadDatabaseInfo(*connection, firebird);
                        // One transaction holds the reads' cursors.
                        InDatabaseBrackets(database, [&] {
                            if (wasConnected) {
                                database->RefreshComment();
                                database->RefreshDatabaseFiles();
                            }
                            charset = database->GetDefaultCharsetId();
                            collation = database->DefaultCollation();
                            if (database->IsFirebird3Capable())
                                linger = database->GetLinger();
                        });
                        difference = database->DifferenceFile();
                        if (!listUsers)
                            return;
                        // The host's users give the names; without the host the rows show logins.
                        bool hostConnected = host && host->GetConnected();
                        // Marks a host that was connected just to look up names, so that it is
                        // disconnected again below while one that was already open stays open.
                        // Errors of the host are swallowed throughout: the names are an extra, and
                        // without them the rows still show the logins.
                        const bool connectedHere = host && !hostConnected;
                        if (connectedHere) {
                            try {
                                host->Connect();
                                hostConnected = host->GetConnected();
                            } catch (const std::exception&) {
                                hostConnected = false;
                            }
                        }
                        TIFUsers* known = nullptr;
                        if (hostConnected) {
                            try {
                                known = database->GetUsers(true);
                            } catch (const std::exception&) {
                            }
                        }
                        for (const QString& name : FInfo.UserNames) {
                            TUserRow row{name, {}, {}, {}};
                            if (TIFUser* user =
                                    known ? known->FindByName(name.toUtf8()) : nullptr) {
                                row.First = user->GetFirstName();
                                row.Middle = QString::fromUtf8(user->GetMiddleName());
                                row.Last = user->GetLastName();
                            }
                            users << row;
                        }
                        if (connectedHere && host->GetConnected()) {
                            try {
                                host->Disconnect();
                            } catch (const std::exception&) {
                            }
                        }
                    },
                    nullptr, kWaitBeforeFrameMs)) {
                // Brings the dialog to the state of a failed connect: ShowInfo then blanks the
                // grid, UpdateEnabling leaves the pages disabled and Save sends nothing. FInfo and
                // users are emptied because the work may have filled them in part.
                FConnected = false;
                FServiceAvailable = false;
                EnablePages(false);
                FInfo = {};
                users.clear();
            }
        } catch (const std::exception& e) {
            ShowError(e);
        }
        // A connection opened for reading is closed again, also after an error or a cancel. This
        // does not clear FConnected, which from here on tells that the database could be reached,
        // not that it is attached now; Save relies on that and connects again if it has to.
        if (!wasConnected) {
            try {
                RunModelWork(database, [database] { database->Disconnect(); }, {}, nullptr, kWaitBeforeFrameMs);
            } catch (const std::exception&) {
            }
        }
    }
    database->SetLoginPrompt(prompt);

    // Sets FRead and the setting controls from the values read. The default charset and collation
    // are not part of TDatabaseInfoValues as filled here, so their rows follow separately; a
    // charset still at -1 shows as blank.
    ShowInfo(FInfo);
    if (TcxVerticalGridRow* row = vgInfo->RowByName(RowName(QStringLiteral("Default charset"))))
        row->SetValue(charset >= 0 ? GetIBCharsetName(TIBCharset(charset)) : QString());
    if (TcxVerticalGridRow* row = vgInfo->RowByName(RowName(QStringLiteral("Default collation"))))
        row->SetValue(collation);

    tlUsers->Clear();
    for (const TUserRow& user : users) {
        TcxTreeListNode* node = tlUsers->Add();
        node->SetTexts(0, user.Name);
        node->SetTexts(1, user.First);
        node->SetTexts(2, user.Middle);
        node->SetTexts(3, user.Last);
        node->SetImageIndex(10);
    }
    QString comment;
    if (FConnected)
        database->GetComment(comment);
    frmDesc->setPlainText(comment);

    TIFDatabaseFiles files;
    if (FConnected) {
        QList<TIFDatabaseFile> secondary;
        for (const TIFDatabaseFile& file : database->DatabaseFiles())
            if (!(file.Flags & 32))
                secondary << file;
        files.AssignFromServer(secondary);
    }
    frmSecDBFiles->LoadFiles(files);

    // A status of ifeuaEnabled or above counts as in use, which takes in the disabled state and so
    // depends on the order of the enum. The second box is checked for exactly ifeuaEnabled.
    FEUARead = FEUASupported ? int(database->GetEUAStatus()) : 0;
    chEUASwitch->setChecked(FEUARead >= TIFDatabase::ifeuaEnabled);
    chEUA->setChecked(FEUARead == TIFDatabase::ifeuaEnabled);
    chEUA->setEnabled(FEUARead >= TIFDatabase::ifeuaEnabled);

    cbCharset->clear();
    // isHidden asks for the panel's own flag, set by setVisible above. isVisible would be false
    // here for as long as the dialog itself is not on screen, and Load runs before that.
    if (!paFB3->isHidden()) {
        const bool firebird = database->GetServerKind() != skInterBase;
        // Offers the character sets that have an id for this kind of server and keeps the
        // TIBCharset number as item data for saving. If the current one is not in the list,
        // findData gives -1 and nothing is selected, which ApplyObjectChanges takes as nothing to
        // set.
        for (int c = 0; c < IBCharsetCount; ++c)
            if (IBCharsetToServerId(TIBCharset(c), firebird) >= 0)
                cbCharset->addItem(GetIBCharsetName(TIBCharset(c)), c);
        cbCharset->setCurrentIndex(cbCharset->findData(charset));
        edLingerInterval->setValue(linger);
    }
    edDeltaFile->setText(difference);

    tsActiveUsers->SetTabVisible(!embedded);
    ClearMarks();
    FLoading = false;
    // The page of active users may just have been shown or hidden, so the tree is built anew.
    BuildCategoryTree();
    UpdateEnabling();
}

void TfmDatabaseProperties::ShowInfo(const TDatabaseInfoValues& info)
{
    // Load calls this with FLoading already set and still has controls to fill afterwards, so the
    // former value is put back instead of false.
    const bool loading = FLoading;
    FLoading = true;
    FInfo = info;
    ShowInfoValues();
    // FRead is what WantedSettings starts from and what PlanSettingSteps compares with, so it must
    // match what the controls show after loading. NoReserve is turned round on the way into
    // ReserveSpace.
    FRead.Dialect = FInfo.Dialect;
    FRead.SweepInterval = FInfo.SweepInterval;
    FRead.Buffers = FInfo.Buffers;
    FRead.ForcedWrites = FInfo.ForcedWrites;
    FRead.ReserveSpace = !FInfo.NoReserve;
    FRead.ReadOnly = FInfo.ReadOnly;
    cbSQLDialect->setCurrentIndex(FConnected ? cbSQLDialect->findText(QString::number(FInfo.Dialect)) : -1);
    edSweepInterval->setValue(FInfo.SweepInterval);
    chForcedWrites->setChecked(FInfo.ForcedWrites);
    chReserveSpace->setChecked(FConnected && !FInfo.NoReserve);
    chReadOnly->setChecked(FInfo.ReadOnly);
    // The edit starts at 50, so a database that reports 0 buffers shows 50. FRead then takes 50 as
    // well; if it kept 0, saving an untouched dialog would plan a coBuffers step.
    sePages->setValue(qMax(FInfo.Buffers, sePages->minimum()));
    // A cache left to the server's default reads below the least value of the edit.
    if (FInfo.Buffers < sePages->minimum())
        FRead.Buffers = sePages->value();
    FLoading = loading;
    UpdateEnabling();
}

void TfmDatabaseProperties::ShowInfoValues()
{
    auto set = [this](const char* caption, const QString& value) {
        if (TcxVerticalGridRow* row = vgInfo->RowByName(RowName(QString::fromLatin1(caption))))
            row->SetValue(value);
    };
    // Goes through the whole table, default charset and collation included, so that no value of an
    // earlier load stays in the grid.
    if (!FConnected) {
        for (const TInfoRow& row : kInfoRows)
            set(row.Caption, QString());
        return;
    }
    // The database size is the page size times the allocated pages, multiplied in 64 bits: 8192 by
    // 300000 is 2457600000, more than an int holds, and shows as "2.46 GB".
    const TDatabaseInfoValues& v = FInfo;
    set("Version", v.Version);
    set("ODS version", QStringLiteral("%1.%2").arg(v.OdsMajor).arg(v.OdsMinor));
    set("Implementation", v.Implementation);
    set("File name", v.FileName);
    set("Site name", v.SiteName);
    set("Page size", QString::number(v.PageSize));
    set("Allocated pages", QString::number(v.Allocated));
    set("Database size", FormatDatabaseSize(int64_t(v.PageSize) * v.Allocated));
    set("Current memory", QString::number(v.CurrentMemory));
    set("Max memory", QString::number(v.MaxMemory));
    set("Marks", QString::number(v.Marks));
    set("Fetches", QString::number(v.Fetches));
    set("Reads", QString::number(v.Reads));
    set("Writes", QString::number(v.Writes));
}

void TfmDatabaseProperties::UpdateEnabling()
{
    // Without a connection everything stays as EnablePages left it.
    if (!FConnected)
        return;
    const bool writable = !chReadOnly->isChecked();
    cbSQLDialect->setEnabled(FServiceAvailable);
    chReadOnly->setEnabled(FServiceAvailable);
    // Disabling has an effect beyond the looks: WantedSettings reads these settings from enabled
    // controls, and ApplyObjectChanges takes the description from an enabled edit. A control
    // disabled here therefore also keeps its value out of the save.
    for (QWidget* control : {static_cast<QWidget*>(laSweepInterval), static_cast<QWidget*>(edSweepInterval),
                             static_cast<QWidget*>(gbBuffers), static_cast<QWidget*>(chForcedWrites),
                             static_cast<QWidget*>(chReserveSpace), static_cast<QWidget*>(frmDesc)})
        control->setEnabled(FServiceAvailable && writable);
    chEUASwitch->setEnabled(FEUASupported);
    for (QWidget* control : {static_cast<QWidget*>(laCharset), static_cast<QWidget*>(cbCharset),
                             static_cast<QWidget*>(laLingerInterval), static_cast<QWidget*>(edLingerInterval),
                             static_cast<QWidget*>(laDeltaFile), static_cast<QWidget*>(edDeltaFile)})
        control->setEnabled(writable);
}

TDatabaseSettings TfmDatabaseProperties::WantedSettings() const
{
    // Starting from the values read means that a control which is skipped below gives no
    // difference and so no step. isEnabled is false as well when a parent is disabled, which
    // covers a check box inside a disabled group.
    TDatabaseSettings s = FRead;
    bool ok = false;
    // The list holds 1 and 3. For a database that reports dialect 2 nothing is selected, the empty
    // text does not convert, and the dialect stays as read instead of being changed by a save.
    const int dialect = cbSQLDialect->currentText().toInt(&ok);
    if (ok)
        s.Dialect = dialect;
    if (edSweepInterval->isEnabled())
        s.SweepInterval = edSweepInterval->value();
    if (gbBuffers->isEnabled())
        s.Buffers = sePages->value();
    if (chForcedWrites->isEnabled())
        s.ForcedWrites = chForcedWrites->isChecked();
    if (chReserveSpace->isEnabled())
        s.ReserveSpace = chReserveSpace->isChecked();
    s.ReadOnly = chReadOnly->isChecked();
    return s;
}

// An embedded host gets a fixed user with the password held for the process, while any other
// database uses its own login, password and role. Without a database the list is empty.
QStringList TfmDatabaseProperties::ServiceParams() const
{
    TIFDatabase* database = FDatabase;
    QStringList params;
    TIFHost* host = database ? database->GetRegisteredHost() : nullptr;
    if (host && host->IsEmbedded())
        params << QStringLiteral("user_name=SYSDBA") << QStringLiteral("password=") + EmbeddedServicePassword();
    else if (database)
        params << QStringLiteral("user_name=") + QString::fromUtf8(database->GetLogin())
               << QStringLiteral("password=") + QString::fromUtf8(database->GetPassword())
               << QStringLiteral("sql_role_name=") + QString::fromUtf8(database->GetRole());
    return params;
}

// Runs one service operation to its end and throws when it fails or is cancelled, so a normal
// return means that the step is done. The meaning of value depends on the operation, as the switch
// shows, and shutdownMode matters to coShutdown alone.
void TfmDatabaseProperties::RunServiceStep(uint8_t operation, int value, TShutdownMode shutdownMode)
{
    TIFDatabase* database = FDatabase;
    // The step is shared with its worker: after Cancel and its bound a service that a silent
    // server holds is left to end by itself.
    struct TStep {
        TIFConfigService Service;
        QString Failure;
        std::atomic<bool> Stop{false};
    };
    auto step = std::make_shared<TStep>();
    TIFConfigService& service = step->Service;
    service.RaiseOnError = true;
    service.SetDatabase(database);
    QStringList params = ServiceParams();
    if (ServiceParamsHook)
        ServiceParamsHook(params);
    service.SetParams(params);
    service.SetOperation(operation);
    // coOnline takes no value and passes through the default branch.
    switch (operation) {
    case TIFConfigService::coShutdown:
        service.ShutdownMode = shutdownMode;
        service.ShutdownWait = 0;
        break;
    case TIFConfigService::coWriteMode:
        service.AsyncMode = value != 0;
        break;
    case TIFConfigService::coDialect:
        service.SQLDialect = value;
        break;
    case TIFConfigService::coBuffers:
        service.PageBuffers = value;
        break;
    case TIFConfigService::coAccessMode:
        service.ReadOnly = value != 0;
        break;
    case TIFConfigService::coReserve:
        service.ReserveSpace = value != 0;
        break;
    case TIFConfigService::coSweepInterval:
        service.SweepInterval = value;
        break;
    default:
        break;
    }
    // Keeps the first error text, since later messages would overwrite the cause. The handler
    // holds a plain pointer into the step: a shared one would be stored in the service that the
    // step itself owns, and the two would keep each other alive.
    service.OnMessage = [failure = &step->Failure](TCoreService*, const QString& text,
                                                   int32_t kind) {
        if (kind == smError && failure->isEmpty())
            *failure = text;
    };
    const bool done = RunServerWork(
        [step] {
            // A failure of the action itself raises the server's error; one of attaching
            // or detaching arrives as a message.
            TIFConfigService& run = step->Service;
            run.Run();
            // Run starts the action, and the worker then asks every 100 ms whether it is still
            // going. Once Stop is set the loop ends and the success test is skipped, because a
            // cancel is reported by the caller below and not as a failed service.
            while (!step->Stop && run.Active() && run.IsServiceRunning())
                QThread::msleep(100);
            if (!step->Stop && !run.Success)
                throw EServiceError(step->Failure.isEmpty()
                                        ? Loc("sServiceFailed", "The service failed")
                                        : step->Failure);
        },
        [step] { step->Stop = true; }, nullptr, kWaitBeforeFrameMs, {}, {}, true);
    if (!done)
        throw EServiceError(Loc(
            "sPropertiesChangeCancelled",
            "The change of the database properties was cancelled; the server may still make it"));
}

void TfmDatabaseProperties::ApplyReadOnly(bool readOnly, bool wasConnected, bool& restarted)
{
    try {
        // The plain attempt comes first and is all that is needed when nobody else is attached.
        // Only the lock error leads on to the question and the restart; any other error goes up to
        // Save.
        RunServiceStep(TIFConfigService::coAccessMode, readOnly ? 1 : 0);
        return;
    } catch (const EFIBError& e) {
        if (e.IBErrorCode() != kLockTimeoutError)
            throw;
    }
    if (!Confirm(Loc("sDBStopRequired",
                     "Some database properties has been changed.\r\nTo apply the changes, the database should "
                     "have no connections and should be restarted.\r\nDo you wish to save changes and restart "
                     "the database now?")))
        return;
    TIFDatabase* database = FDatabase;
    // The dialog's own connection would stand in the way as well. The explorer is asked first, and
    // if the database is still attached after that, or there is no explorer, it is disconnected
    // directly.
    if (wasConnected && database->GetConnected()) {
        if (IExplorerWindow* explorer = GetExplorerWindow())
            explorer->DisconnectDatabase(database);
        if (database->GetConnected())
            RunModelWork(database, [database] { database->Disconnect(); }, {}, nullptr, kWaitBeforeFrameMs);
    }
    // Set before the first step of the restart, so that Save brings the connection back even if
    // one of the steps below throws.
    restarted = true;
    std::exception_ptr failure;
    try {
        try {
            RunServiceStep(TIFConfigService::coShutdown, 0, smForced);
        } catch (const std::exception&) {
            // Shutting down may fail; the access mode and bringing online still run.
        }
        RunServiceStep(TIFConfigService::coAccessMode, readOnly ? 1 : 0);
    } catch (...) {
        failure = std::current_exception();
    }
    // Bringing the database online is tried whatever happened before, since it would otherwise
    // stay shut down. The first failure is the one reported: an error here counts only if changing
    // the access mode went well.
    try {
        RunServiceStep(TIFConfigService::coOnline, 0);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void TfmDatabaseProperties::ApplyObjectChanges(bool wasConnected)
{
    TIFDatabase* database = FDatabase;
    // The description counts only while its edit is enabled, so a text that cannot be changed in a
    // read-only database does not cause a write.
    const bool anyMark = FCharsetChanged || FLingerChanged || FDeltaFileChanged ||
                         (FDescriptionChanged && frmDesc->isEnabled());
    if (!anyMark && !FEUASupported)
        return;
    bool connectedHere = false;
    if (!database->GetConnected()) {
        QString error;
        if (!ConnectDatabaseInWorker(database, &error, nullptr))
            throw EServiceError(error.isEmpty() ? Loc("sCannotConnect", "Cannot connect to the database") : error);
        // Only a connection that did not exist when Save began is closed again at the end. One
        // that was open then and had to be made anew stays open.
        connectedHere = !wasConnected;
    }
    auto disconnect = [&] {
        if (connectedHere && database->GetConnected())
            RunModelWork(database, [database] { database->Disconnect(); }, {}, nullptr, kWaitBeforeFrameMs);
    };
    try {
        if (FCharsetChanged && cbCharset->currentIndex() >= 0)
            database->SetDefaultCharsetId(cbCharset->currentData().toInt());
        if (FLingerChanged)
            database->SetLinger(edLingerInterval->value());
        if (FDeltaFileChanged)
            database->SetDifferenceFile(edDeltaFile->text().trimmed());
        if (FDescriptionChanged && frmDesc->isEnabled())
            database->SetComment(frmDesc->toPlainText());
        // The changes made by the setters above are applied together in one call, which is left
        // out when there is only the user authentication state to write. That state has a call of
        // its own and is written at each save on a database that supports it.
        if (anyMark)
            database->ApplyChanges();
        if (FEUASupported) {
            TIFDatabase::TIFEuaStates state = TIFDatabase::ifeuaNone;
            if (chEUASwitch->isChecked())
                state = chEUA->isChecked() ? TIFDatabase::ifeuaEnabled : TIFDatabase::ifeuaDisabled;
            database->ApplyEUAStatus(state);
        }
    } catch (...) {
        // The database object outlives the dialog, so changes that could not be applied must not
        // stay in it. The connection made here is closed before the error goes on to Save.
        database->RevertChanges();
        disconnect();
        throw;
    }
    disconnect();
}

bool TfmDatabaseProperties::Save()
{
    TIFDatabase* database = FDatabase;
    if (!database || !FConnected)
        return true;
    TIFHost* host = database->GetRegisteredHost();
    // Paired with the release at the end. The return above comes before both this call and the
    // change of the login prompt, so it has nothing to undo.
    PrepareHostSecurityDatabase(host);
    const bool prompt = database->GetLoginPrompt();
    database->SetLoginPrompt(false);
    const bool wasConnected = database->GetConnected();
    bool ok = true;
    bool restarted = false;
    bool reconnect = false;
    try {
        // Goes before the service steps: if it throws, no step is planned or run, and the error is
        // shown below.
        ApplyObjectChanges(wasConnected);
        const QList<TDatabaseSettingStep> steps = PlanSettingSteps(FRead, WantedSettings(), FServiceAvailable);
        // Holds the error back until the connection is restored. The steps after a failed one do
        // not run, and those before it stay in effect, as nothing here takes them back.
        std::exception_ptr failure;
        try {
            for (const TDatabaseSettingStep& step : steps) {
                // The access mode takes its own way because it may need the database shut down and
                // started again.
                if (step.Operation == TIFConfigService::coAccessMode) {
                    ApplyReadOnly(step.Value != 0, wasConnected, restarted);
                    continue;
                }
                RunServiceStep(step.Operation, step.Value);
                if (step.Operation == TIFConfigService::coDialect) {
                    if (TpFIBDatabase* connection = database->GetFIBDatabase())
                        connection->SetSQLDialect(step.Value);
                    // After a restart the connection is already cut and comes back through the
                    // restarted branch below, so no second reconnect is asked for. For example,
                    // lifting read-only with a restart and then changing the dialect connects
                    // once.
                    reconnect = !restarted;
                } else if (step.Operation == TIFConfigService::coBuffers) {
                    reconnect = !restarted;
                }
            }
        } catch (...) {
            failure = std::current_exception();
        }
        // The connection comes back as it was, also after a failed step.
        if (wasConnected) {
            if (restarted) {
                if (IExplorerWindow* explorer = GetExplorerWindow())
                    explorer->ConnectDatabase(database, true);
                else
                    ConnectDatabaseInWorker(database, nullptr, nullptr);
            } else if (reconnect && database->GetConnected()) {
                // Through the explorer, which closes the database's windows and shows its
                // folders again; a window that refuses to close keeps the old connection.
                if (IExplorerWindow* explorer = GetExplorerWindow()) {
                    explorer->DisconnectDatabase(database);
                    if (!database->GetConnected())
                        explorer->ConnectDatabase(database, true);
                } else {
                    RunModelWork(database, [database] { database->Disconnect(); }, {}, nullptr, kWaitBeforeFrameMs);
                    ConnectDatabaseInWorker(database, nullptr, nullptr);
                }
            }
        }
        if (failure)
            std::rethrow_exception(failure);
    } catch (const ETransactionRollback&) {
        // A rollback ends the save as failed but without a message, unlike the errors caught next.
        ok = false;
    } catch (const std::exception& e) {
        ok = false;
        ShowError(e);
    }
    database->SetLoginPrompt(prompt);
    ReleaseHostSecurityDatabase(host);
    return ok;
}

void TfmDatabaseProperties::done(int result)
{
    // accept() and reject() of a QDialog both arrive here. The save runs while the dialog is still
    // open, before the base class closes it, because it reads the controls.
    if (result == QDialog::Accepted)
        Save();
    TfmDialogTree::done(result);
}

// ---------------------------------------------------------------------------------------

void ShowDatabaseProperties(TIFDatabase* database)
{
    if (!database)
        return;
    std::unique_ptr<TfmDatabaseProperties> dialog(CreateForm<TfmDatabaseProperties>(GetMainForm()));
    // The unique_ptr owns the dialog, so Qt must not delete it on closing as well; it would be
    // freed twice.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->SetDatabase(database);
    dialog->Execute();
}

void RegisterDatabasePropertiesCreator()
{
    RegisterFormCreator(creators::kDatabaseProperties, [](TObjectRequest& request) -> QObject* {
        auto* dialog = CreateForm<TfmDatabaseProperties>(qobject_cast<QWidget*>(request.Owner));
        // The dialog is handed to whoever made the request and has to outlive its closing. Without
        // a database in the request it comes back unloaded, to be given one later.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        if (request.Database)
            dialog->SetDatabaseObject(request.Database);
        return dialog;
    });
}

} // namespace harlock
