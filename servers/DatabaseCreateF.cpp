/*
 * Collects the settings of a new Firebird or InterBase database through wizard pages, runs the
 * creation and can register the result. GetParams gathers the page controls into one
 * TCreateDatabaseParams, which BuildCreateDatabaseScript turns into the statement, both for the
 * preview and for the run. What the server can do comes from FServer, which SetUpDatabasePage
 * fills on the way to the database page, so the feature gates mean little before that. A null
 * selected host stands throughout for a new host described by the connection and SSH frames.
 * CreateDatabaseWizard runs the form and builds the registration objects, and the registered
 * creator attaches them to the repository and saves it.
 */
#include "servers/DatabaseCreateF.h"

#include "servers/BaseServer.h"
#include "servers/ConnectSSHFm.h"
#include "servers/DBPlacementFm.h"
#include "servers/HostTunnel.h"
#include "servers/IBConnectFm.h"
#include "servers/IFEditorHelpers.h"
#include "servers/IFErrors.h"
#include "servers/IFServerHelpers.h"
#include "servers/SecondaryDBFilesFm.h"
#include "servers/TunnelChoice.h"

#include "foundation/charsets/Charsets.h"
#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBDataTypes.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/SSHFwd.h"
#include "metamodel/servers/ServerKind.h"
#include "metamodel/servers/TolvServerIdent.h"
#include "platform/fib/FibDatabase.h"
#include "settings/IBOptions.h"
#include "shell/BaseDBDependF.h"
#include "shell/GlobalDm.h"
#include "shell/dialogs/dnDialogs.h"
#include "shell/wizards/dnWInfoPanel.h"
#include "widgets/core/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace harlock {

namespace {

// Name of the recent-files list: the constructor loads the list into feDBName and the destructor
// adds the path last entered.
const QString kNewDBFile = QStringLiteral("NewDBFile");

// The text serves both as the first entry of the collation list and as the value the script
// builder compares against, so both sides must take it from here.
QString EmptyCollation()
{
    return LocalizeMessage(QStringLiteral("sEmpty"), QStringLiteral("(empty)"));
}

// Character sets and collations enter the statement as bare words.
bool IsPlainName(const QString& text)
{
    // An empty text does not match, so an unset character set or collation simply leaves its
    // clause out. "WIN1252" matches; "(empty)" and "8BIT" do not, because the first character must
    // be a letter.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    return name.match(text).hasMatch();
}

// Null when there is no global data module or its repository is of another class; callers must
// test it.
TIFRepository* GlobalRepository()
{
    return dmGlobal() ? qobject_cast<TIFRepository*>(dmGlobal()->Repository()) : nullptr;
}

// The box stays non-editable, Qt's default, so the current text is one of the items or empty.
QComboBox* FixedList(QWidget* parent, const char* name, const QStringList& items)
{
    auto* box = Named(name, new QComboBox(parent));
    box->addItems(items);
    return box;
}

} // namespace

// ---------------------------------------------------------------------------------------
// The statement

bool TCreateDatabaseParams::PreallocationSupported() const
{
    // The gate covers embedded user authentication as well as PREALLOCATE: the check box's
    // visibility and the WITH ADMIN OPTION clause both ask it.
    return ServerKind == skInterBase && ServerVersion >= 7.5;
}

bool TCreateDatabaseParams::CollationSupported() const
{
    // Versions compare as numbers. A Firebird 2.1 server fails here but passes the difference file
    // test below, so it gets DIFFERENCE FILE and no COLLATION.
    return ServerKind == skFirebird && ServerVersion >= 2.5;
}

bool TCreateDatabaseParams::DeltaFileSupported() const
{
    return ServerKind == skFirebird && ServerVersion >= 2.0;
}

bool TCreateDatabaseParams::PortSupported() const
{
    // Asks about the client library, not the server: an InterBase client below 6.5 gets a
    // connection string without the port.
    return !(ClientKind == skInterBase && ClientVersion < 6.5);
}

// Host and port are arguments rather than taken from the fields, because a tunnelled creation
// connects to localhost and a local port while the preview shows the real host. Blanks are trimmed
// before DequoteName sees the file name.
QString TCreateDatabaseParams::ConnectionString(const QString& hostName, const QString& port) const
{
    return BuildConnectionString(DequoteName(FileName.trimmed()), hostName, PortSupported() ? port : QString(),
                                 false, Protocol);
}

// Returns one clause per line. The first two lines must stay the dialect and CREATE DATABASE, in
// that order: ExecuteCreate drops exactly these two and hands the rest to the database component
// as parameters.
QStringList BuildCreateDatabaseScript(const TCreateDatabaseParams& p, bool maskPassword)
{
    QStringList lines;
    lines << (p.Dialect == 3 ? QStringLiteral("SET SQL DIALECT 3;") : QStringLiteral("SET SQL DIALECT 1;"));
    lines << QStringLiteral("CREATE DATABASE %1").arg(SqlStringLiteral(p.ConnectionString(p.HostName, p.Port)));
    // A blank user or an empty password leaves its clause out. The user name is trimmed, the
    // password is taken as typed because blanks may belong to it.
    const QString user = p.User.trimmed();
    if (!user.isEmpty())
        lines << QStringLiteral("USER %1").arg(SqlStringLiteral(user));
    // The mask has a fixed length, so the preview does not show how long the password is.
    if (!p.Password.isEmpty())
        lines << QStringLiteral("PASSWORD %1").arg(maskPassword ? QStringLiteral("'*****'")
                                                                : SqlStringLiteral(p.Password));
    // Converting to a number keeps anything but digits out of the statement; the text comes from
    // the page size list.
    lines << QStringLiteral("PAGE_SIZE = %1").arg(p.PageSize.toInt());
    // The primary file's length and preallocation matter only when further files follow, so a
    // single-file database ignores these controls even if they are checked.
    if (!p.Single) {
        if (p.UsePrimaryLength)
            lines << QStringLiteral("LENGTH = %1").arg(p.PrimaryLength);
        if (p.PreallocationSupported() && p.UsePrimaryPreallocation)
            lines << QStringLiteral("PREALLOCATE %1").arg(p.PrimaryPreallocation);
    }
    if (p.PreallocationSupported() && p.EmbeddedUserAuthentication)
        lines << QStringLiteral("WITH ADMIN OPTION");
    if (IsPlainName(p.CharSet))
        lines << QStringLiteral("DEFAULT CHARACTER SET %1").arg(p.CharSet);
    // The comparison with the empty entry is needed besides the name test: a translated text
    // without brackets could pass as a plain name and end up as a collation.
    if (p.CollationSupported() && p.Collation != EmptyCollation() && IsPlainName(p.Collation))
        lines << QStringLiteral("COLLATION %1").arg(p.Collation);
    // The file name is quoted as a string literal, so unlike the character set it needs no name
    // test.
    if (p.DeltaFileSupported() && !p.DeltaFile.isEmpty())
        lines << QStringLiteral("DIFFERENCE FILE %1").arg(SqlStringLiteral(p.DeltaFile));
    if (!p.Single)
        for (int i = 0; i < p.Files.Count(); ++i) {
            const TIFSecondaryFile& file = p.Files.GetItem(i);
            QString line = QStringLiteral("FILE %1").arg(SqlStringLiteral(file.FileName));
            // A negative number means the value was not given. Length 500 with preallocation -1
            // and starting page -1 yields "FILE '...' LENGTH = 500". Preallocation is written only
            // together with a length.
            if (file.Length >= 0) {
                line += QStringLiteral(" LENGTH = %1").arg(file.Length);
                if (file.Preallocation >= 0)
                    line += QStringLiteral(" PREALLOCATE %1").arg(file.Preallocation);
            }
            if (file.StartingPage >= 0)
                line += QStringLiteral(" STARTING %1").arg(file.StartingPage);
            lines << line;
        }
    lines << QStringLiteral(";");
    return lines;
}

// ---------------------------------------------------------------------------------------
// The wizard

TfmDatabaseCreate::TfmDatabaseCreate(QWidget* parent) : TfmWizard(parent)
{
    setObjectName(QStringLiteral("fmDatabaseCreate"));
    setWindowTitle(QStringLiteral("Create Database Wizard"));
    wipWizard->SetCaption(QStringLiteral("Create Database"));
    SetWizardPicture(QStringLiteral("document-new"));

    // Begin: where the database is made.
    laWill->setText(QStringLiteral("The wizard will help you to create and register new database."));
    laWelcome->setText(QStringLiteral("Welcome to the Create Database Wizard!\r\nThis wizard allows you to create database."));
    // The cast is unchecked: it relies on the base wizard giving the begin page a vertical box
    // layout. The finish page below relies on the same.
    auto* begin = static_cast<QVBoxLayout*>(tsBegin->layout());
    frmDBPlacement = Named("frmDBPlacement", new TDBPlacementFrame(tsBegin));
    frmDBPlacement->rbNewHost->setText(QStringLiteral("Database will be created on a new host"));
    frmDBPlacement->rbExistingHost->setText(
        QStringLiteral("Database will be created on the host already registered in Dunmere"));
    frmDBPlacement->OnChange = [this] { UpdateButtons(); };
    begin->addWidget(frmDBPlacement);
    begin->addStretch();

    // Host: a new host's connection and the tunnel box.
    tsHost = new QWidget;
    tsHost->setObjectName(QStringLiteral("tsHost"));
    auto* host = new QVBoxLayout(tsHost);
    frmConnect = new TIFConnectFrame(tsHost);
    host->addWidget(frmConnect);
    AddTunnelControls(tsHost, host);
    cbUseTunneling->setText(LocalizeString(QStringLiteral("sUseSSHTunneling"),
                                           QStringLiteral("Use Secure Shell (SSH) tunneling")));
    // SSH is the only tunnel a host offers: no choice between tunnels.
    gbTunneling->hide();
    host->addStretch();
    InsertPage(tsHost, QStringLiteral("Specify the host where database will be created"));

    BuildTunnelPage();
    paHTTP->hide();
    InsertPage(tsTunneling, TunnelParamsComment(true));

    // Database file and parameters.
    tsDatabase = new QWidget;
    tsDatabase->setObjectName(QStringLiteral("tsDatabase"));
    auto* database = new QVBoxLayout(tsDatabase);
    auto* gbFile = new QGroupBox(QStringLiteral(" Database file "), tsDatabase);
    auto* file = new QVBoxLayout(gbFile);
    file->addWidget(new QLabel(QStringLiteral("Fully qualified database file path"), gbFile));
    auto* fileRow = new QHBoxLayout;
    feDBName = Named("feDBName", new QComboBox(gbFile));
    feDBName->setEditable(true);
    // Pressing Enter must not add the text to the list; the history is written in the destructor
    // instead.
    feDBName->setInsertPolicy(QComboBox::NoInsert);
    feDBName->addItems(LoadMRUList(kNewDBFile));
    // Adding items to an empty combo box selects the first one, so the text is cleared to start
    // without a path and with Next disabled on this page.
    feDBName->setEditText(QString());
    bBrowse = Named("bBrowse", new QPushButton(QStringLiteral("..."), gbFile));
    fileRow->addWidget(feDBName, 1);
    fileRow->addWidget(bBrowse);
    file->addLayout(fileRow);
    database->addWidget(gbFile);

    auto* gbOther = new QGroupBox(QStringLiteral(" Other parameters "), tsDatabase);
    auto* other = new QFormLayout(gbOther);
    cbPageSize = FixedList(gbOther, "cbPageSize",
                           {QStringLiteral("1024"), QStringLiteral("2048"), QStringLiteral("4096"),
                            QStringLiteral("8192"), QStringLiteral("16384")});
    cbPageSize->setCurrentText(QStringLiteral("4096"));
    other->addRow(QStringLiteral("Page size"), cbPageSize);
    cbSQLDialect = FixedList(gbOther, "cbSQLDialect", {QStringLiteral("1"), QStringLiteral("3")});
    cbSQLDialect->setCurrentIndex(1);
    other->addRow(QStringLiteral("SQL dialect"), cbSQLDialect);
    cbCharSet = FixedList(gbOther, "cbCharSet", {});
    other->addRow(QStringLiteral("Charset"), cbCharSet);
    // Label and field share one container, so SetUpDatabasePage can hide the whole row with a
    // single call when the server has no database collation. paDeltaFile works the same way.
    paCollation = Named("paCollation", new QWidget(gbOther));
    auto* collation = Unpadded(new QFormLayout(paCollation));
    cbCollation = FixedList(paCollation, "cbCollation", {});
    collation->addRow(QStringLiteral("Collation"), cbCollation);
    other->addRow(paCollation);
    paDeltaFile = Named("paDeltaFile", new QWidget(gbOther));
    auto* delta = Unpadded(new QFormLayout(paDeltaFile));
    edDeltaFile = Named("edDeltaFile", new QLineEdit(paDeltaFile));
    delta->addRow(QStringLiteral("Difference file"), edDeltaFile);
    other->addRow(paDeltaFile);
    database->addWidget(gbOther);

    gbLoginAs = Named("gbLoginAs", new QGroupBox(QStringLiteral(" Database login "), tsDatabase));
    auto* login = new QFormLayout(gbLoginAs);
    edUserName = Named("edUserName", new QLineEdit(gbLoginAs));
    // textEdited fires for typing only, so the setText inside does not call the handler again.
    // setText moves the cursor to the end, hence the saved position: typing "s" after "SY" in
    // "SYDBA" leaves the cursor at 3.
    connect(edUserName, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int at = edUserName->cursorPosition();
        edUserName->setText(text.toUpper());
        edUserName->setCursorPosition(at);
    });
    edPassword = Named("edPassword", new QLineEdit(gbLoginAs));
    edPassword->setEchoMode(QLineEdit::Password);
    login->addRow(QStringLiteral("User name"), edUserName);
    login->addRow(QStringLiteral("Password"), edPassword);
    database->addWidget(gbLoginAs);
    chSingle =
        Named("chSingle", new QCheckBox(QStringLiteral("&Single database file"), tsDatabase));
    chSingle->setChecked(true);
    database->addWidget(chSingle);
    chEnableEUA =
        Named("chEnableEUA",
              new QCheckBox(QStringLiteral("Use Embedded User Authentication"), tsDatabase));
    // Checked by default even for servers without the feature; GetParams counts it only while the
    // box is not hidden.
    chEnableEUA->setChecked(true);
    database->addWidget(chEnableEUA);
    database->addStretch();
    InsertPage(tsDatabase, QStringLiteral("Specify parameters of the database"));

    // Secondary files.
    tsSecondaryFiles = new QWidget;
    tsSecondaryFiles->setObjectName(QStringLiteral("tsSecondaryFiles"));
    auto* secondary = new QVBoxLayout(tsSecondaryFiles);
    auto* gbPrimary = new QGroupBox(QStringLiteral(" Primary database file "), tsSecondaryFiles);
    auto* primary = new QHBoxLayout(gbPrimary);
    chPrimLen = Named("chPrimLen", new QCheckBox(QStringLiteral("File length"), gbPrimary));
    chPrimLen->setChecked(true);
    edPrimLen = Named("edPrimLen", new QSpinBox(gbPrimary));
    edPrimLen->setRange(1, 1000000000);
    edPrimLen->setValue(1000);
    primary->addWidget(chPrimLen);
    primary->addWidget(edPrimLen);
    paPrimPrealloc = Named("paPrimPrealloc", new QWidget(gbPrimary));
    auto* prealloc = Unpadded(new QHBoxLayout(paPrimPrealloc));
    chPrimPrealloc =
        Named("chPrimPrealloc", new QCheckBox(QStringLiteral("Preallocate"), paPrimPrealloc));
    sePrimPrealloc = Named("sePrimPrealloc", new QSpinBox(paPrimPrealloc));
    sePrimPrealloc->setRange(1, 1000000000);
    sePrimPrealloc->setValue(1000);
    // Matches the unchecked box beside it; UpdatePrealloc enables it later.
    sePrimPrealloc->setEnabled(false);
    prealloc->addWidget(chPrimPrealloc);
    prealloc->addWidget(sePrimPrealloc);
    primary->addWidget(paPrimPrealloc);
    primary->addStretch();
    secondary->addWidget(gbPrimary);
    auto* gbSecondary = new QGroupBox(QStringLiteral(" Secondary database files "), tsSecondaryFiles);
    auto* secondaryFiles = new QVBoxLayout(gbSecondary);
    frmSecDBFiles = new TSecondaryDBFilesFrame(gbSecondary);
    secondaryFiles->addWidget(frmSecDBFiles);
    secondary->addWidget(gbSecondary, 1);
    InsertPage(tsSecondaryFiles, QStringLiteral("Specify parameters of the database files"));

    // Finish: the statement.
    laReady->setText(QStringLiteral("Click \"Run\" to create the database."));
    auto* finish = static_cast<QVBoxLayout*>(tsFinish->layout());
    frmSQL = Named("frmSQL", new QPlainTextEdit(tsFinish));
    frmSQL->setReadOnly(true);
    frmSQL->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    finish->addWidget(frmSQL, 1);
    chRegister =
        Named("chRegister",
              new QCheckBox(QStringLiteral("Register the database after creating"), tsFinish));
    chRegister->setChecked(true);
    finish->addWidget(chRegister);

    // One text per page in tab order: begin, host, tunnel, database, secondary files, finish. A
    // page inserted or moved above needs its text moved here too.
    wipWizard->SetComments({QStringLiteral("Specify the host where database will be created"),
                            QStringLiteral("Specify the host where database will be created"),
                            TunnelParamsComment(true), QStringLiteral("Specify parameters of the database"),
                            QStringLiteral("Specify parameters of the database files"),
                            QStringLiteral("Click \"Run\" button to create the database")});

    // Defaults are set before OnChange is assigned, so filling the frame does not call back into a
    // wizard that is still being built. The SSH frame follows the same order.
    frmConnect->SetDefaultsQuiet();
    frmConnect->SSHFrame = frmConnectSSH;
    frmConnect->OnChange = [this](QObject*, QObject*) { ConnectionChanged(); };
    frmConnectSSH->InitDefaults();
    frmConnectSSH->OnChange = [this](QObject*) { ConnectionChanged(); };
    connect(cbUseTunneling, &QCheckBox::toggled, this, [this] { UpdateButtons(); });
    connect(feDBName, &QComboBox::editTextChanged, this, [this] { UpdateButtons(); });
    connect(cbCharSet, &QComboBox::currentIndexChanged, this, [this] { CharSetChanged(); });
    // Unchecking the box brings in the secondary files page, and checking it takes the page out of
    // the wizard again.
    connect(chSingle, &QCheckBox::toggled, this, [this](bool single) {
        SetTabVisible(pcWizard->indexOf(tsSecondaryFiles), !single);
        UpdateButtons();
    });
    connect(chPrimLen, &QCheckBox::toggled, edPrimLen, &QWidget::setEnabled);
    connect(chPrimPrealloc, &QCheckBox::toggled, this, [this] { UpdatePrealloc(); });
    // Preallocation may not exceed the file length. A spin box pulls its value down to a new
    // maximum, so lowering the length from 1000 to 600 also turns a preallocation of 1000 into
    // 600.
    connect(edPrimLen, &QSpinBox::valueChanged, this, [this](int value) { sePrimPrealloc->setMaximum(value); });
    connect(bBrowse, &QPushButton::clicked, this, [this] {
        QFileDialog dialog(this, LocalizeString(QStringLiteral("sBrowse"), QStringLiteral("Browse")));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters({QStringLiteral("IB Database file (*.gdb)"), QStringLiteral("IB Database file (*.ib)"),
                               QStringLiteral("FB Database file (*.fdb)"), QStringLiteral("All files (*)")});
        dialog.selectNameFilter(QStringLiteral("FB Database file (*.fdb)"));
        dialog.setDefaultSuffix(QStringLiteral("fdb"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            feDBName->setEditText(dialog.selectedFiles().first());
    });

    // The optional pages start hidden. aNextExecute shows the host and tunnel pages when the
    // choices call for them, and the chSingle handler does so for the secondary files page.
    SetTabVisible(pcWizard->indexOf(tsHost), false);
    SetTabVisible(pcWizard->indexOf(tsTunneling), false);
    SetTabVisible(pcWizard->indexOf(tsSecondaryFiles), false);
    // The handlers were attached after the defaults were set, so the first state of the tunnel box
    // and the buttons has to be worked out by hand.
    ConnectionChanged();
    setMinimumSize(minimumSize().expandedTo(layout()->minimumSize()));
    resize(size().expandedTo(minimumSize()));
}

// The path is remembered however the wizard ends, also after a cancel, as long as it is not blank.
TfmDatabaseCreate::~TfmDatabaseCreate()
{
    const QString name = feDBName->currentText().trimmed();
    if (!name.isEmpty()) {
        QStringList list = LoadMRUList(kNewDBFile);
        SaveMRUList(kNewDBFile, list, name);
    }
}

// Pages are found by widget rather than by fixed index, so the help numbers stay right when the
// page order changes.
void TfmDatabaseCreate::InitHelpContext()
{
    TfmWizard::InitHelpContext();
    HelpContext = 4200;
    SetPageHelpContext(pcWizard->indexOf(tsBegin), 4340);
    SetPageHelpContext(pcWizard->indexOf(tsHost), 4320);
    SetPageHelpContext(pcWizard->indexOf(tsTunneling), 4010);
    SetPageHelpContext(pcWizard->indexOf(tsDatabase), 4220);
    SetPageHelpContext(pcWizard->indexOf(tsSecondaryFiles), 4230);
    SetPageHelpContext(pcWizard->indexOf(tsFinish), 4260);
}

// Null means the user chose a new host; the other methods branch on this to read the connection
// frame instead.
TIFHost* TfmDatabaseCreate::GetSelectedHost() const
{
    return frmDBPlacement->GetSelectedHost();
}

void TfmDatabaseCreate::SelectHost(TIFHost* host)
{
    frmDBPlacement->SelectHost(host);
    UpdateButtons();
}

// 1 stands for SSH and 0 for a direct connection. A registered host's own setting wins, so a check
// mark left on the host page has no effect after the user goes back and picks an existing host.
int TfmDatabaseCreate::GetTunnelKind() const
{
    if (TIFHost* host = GetSelectedHost())
        return host->IsSSHConnection() ? 1 : 0;
    return cbUseTunneling->isChecked() ? 1 : 0;
}

// The tunnel works over TCP only, so another protocol clears the box before disabling it.
// UpdateButtons is called explicitly because toggled does not fire when the box was already clear.
void TfmDatabaseCreate::ConnectionChanged()
{
    const bool tcp = frmConnect->GetProtocol() == TCP;
    if (!tcp)
        cbUseTunneling->setChecked(false);
    cbUseTunneling->setEnabled(tcp);
    UpdateButtons();
}

// Each input page has its own test for enabling Next; on the other pages the state set by the base
// class stands. The null test covers calls that come before the placement frame exists.
void TfmDatabaseCreate::UpdateButtons()
{
    TfmWizard::UpdateButtons();
    if (!frmDBPlacement || !buNext)
        return;
    QWidget* page = ActivePage();
    if (page == tsBegin)
        buNext->setEnabled(frmDBPlacement->IsValid());
    else if (page == tsHost)
        buNext->setEnabled(frmConnect->IsValid());
    else if (page == tsTunneling)
        buNext->setEnabled(frmConnectSSH->IsValid());
    else if (page == tsDatabase)
        buNext->setEnabled(!feDBName->currentText().trimmed().isEmpty());
}

// The preview is rebuilt at each arrival on the finish page, so it follows changes made after
// going back. It is masked; ExecuteCreate builds its own lines with the real password.
void TfmDatabaseCreate::PageChanged()
{
    TfmWizard::PageChanged();
    if (frmSQL && ActivePage() == tsFinish)
        frmSQL->setPlainText(BuildScript(true).join(QLatin1Char('\n')));
}

void TfmDatabaseCreate::aNextExecute()
{
    QWidget* page = ActivePage();
    if (page == tsBegin) {
        // The tunnel page is hidden again at the start, since an earlier pass with a new host may
        // have shown it. Leaving the host page shows it once more if the box is checked.
        SetTabVisible(pcWizard->indexOf(tsTunneling), false);
        SetTabVisible(pcWizard->indexOf(tsHost), GetSelectedHost() == nullptr);
    } else if (page == tsHost) {
        // A refused host keeps the user on the page, with the host name selected so that it can be
        // typed over at once.
        if (frmConnect->RefuseRegisteredHost(GetTunnelKind())) {
            if (frmConnect->cbHost->lineEdit())
                frmConnect->cbHost->lineEdit()->selectAll();
            return;
        }
        SetTabVisible(pcWizard->indexOf(tsTunneling), cbUseTunneling->isChecked());
    } else if (page == tsDatabase && !chSingle->isChecked()) {
        // The secondary files page depends on the server and on the primary path, both of which
        // may have changed since it was last shown, so it is prepared each time the database page
        // is left.
        paPrimPrealloc->setVisible(GetParams().PreallocationSupported());
        frmSecDBFiles->SetPreallocateSupported(false);
        frmSecDBFiles->UnixPaths = FServer.UnixPaths;
        frmSecDBFiles->PrimaryFileName = DequoteName(feDBName->currentText().trimmed());
    }
    // Asked only after the tabs above are shown or hidden, so that the answer fits the new set of
    // pages. The test is on the target page because the database page can follow the begin, host
    // or tunnel page.
    if (GetNextPageIndex() == pcWizard->indexOf(tsDatabase))
        SetUpDatabasePage();
    TfmWizard::aNextExecute();
}

void TfmDatabaseCreate::SetUpDatabasePage()
{
    // What the server is: the connection frame's identification for a new host, the
    // registered host's (identified now when it was not).
    TIFHost* host = GetSelectedHost();
    // Cleared first, so that nothing of a previously chosen server remains when the new host
    // cannot be identified.
    FServer = {};
    if (host && !host->IsIdentified()) {
        // Asked in a worker behind the waiting frame; a host that does not answer stays
        // unidentified.
        try {
            RunServerWork([host] { host->Identify(0); }, {}, this, 250);
        } catch (const std::exception&) {
        }
    }
    if (host) {
        if (host->IsIdentified()) {
            FServer.ServerKind = host->GetServerKind();
            FServer.ServerVersion = host->GetServerVersion();
            FServer.ClientKind = host->GetClientKind();
            FServer.ClientVersion = host->GetClientVersion();
            FServer.UnixPaths = host->GetServerPlatform() != spWindows;
        } else {
            // An unidentified registered host counts as the Firebird server it most likely is.
            FServer.ServerKind = skFirebird;
            // With 2.5 both the collation and the difference file are offered, while preallocation
            // and embedded authentication, which need InterBase, are not.
            FServer.ServerVersion = 2.5;
            FServer.ClientKind = skFirebird;
        }
    } else {
        FServer.ServerKind = frmConnect->GetServerKind();
        FServer.ServerVersion = frmConnect->GetServerVersion();
        FServer.ClientKind = frmConnect->GetClientKind();
        FServer.ClientVersion = frmConnect->GetClientVersion();
        FServer.UnixPaths = frmConnect->GetServerPlatform() != spWindows;
    }
    // Must come after FServer is filled, as GetParams copies the server kind and version from it.
    const TCreateDatabaseParams gates = GetParams();
    paCollation->setVisible(gates.CollationSupported());
    paDeltaFile->setVisible(gates.DeltaFileSupported());
    chEnableEUA->setVisible(gates.PreallocationSupported());
    if (host) {
        LoadLoginAndCharsets(host);
    } else {
        // LoadLoginAndCharsets reads from a host object, so the values entered for a new host go
        // into a short-lived one that is never added to the repository.
        TIFHost temporary;
        ApplyToHost(&temporary);
        LoadLoginAndCharsets(&temporary);
    }
}

// Runs on every entry to the database page: user name and password are taken from the host again,
// while the chosen character set is kept if the new list still has it.
void TfmDatabaseCreate::LoadLoginAndCharsets(TIFHost* host)
{
    // With Windows authentication the login group is disabled. GetParams then leaves user and
    // password empty, and the script has no USER or PASSWORD line.
    if (host->GetAuthType() == atWin32) {
        gbLoginAs->setEnabled(false);
    } else {
        gbLoginAs->setEnabled(true);
        edUserName->setEnabled(true);
        edPassword->setEnabled(host->GetProtocol() != Embedded);
        edUserName->setText(host->GetLogin().toUpper());
        edPassword->setText(host->GetPassword());
    }
    // Saved before the list is cleared. Signals are blocked during the refill, as each change of
    // index would rebuild the collations; one explicit call at the end does it once.
    const QString previous = cbCharSet->currentText();
    QSignalBlocker block(cbCharSet);
    cbCharSet->clear();
    // Any kind other than InterBase, including an unknown one, gets the Firebird list.
    const int kind = FServer.ServerKind == skInterBase ? skInterBase : skFirebird;
    for (const TCharSetEntry& entry : FillCharSetList(kind))
        cbCharSet->addItem(entry.Name, entry.Index);
    int index = cbCharSet->findText(previous);
    if (index < 0) {
        // Without a usable previous choice the system's character set is looked up, ignoring case.
        // If that is missing too, index -1 becomes 0 and the first entry is taken.
        const QString system = GetIBCharsetName(CharsetTypeToIBCharset(GetSystemCharsetType()));
        index = cbCharSet->findText(system, Qt::MatchFixedString);
    }
    cbCharSet->setCurrentIndex(std::max(0, index));
    block.unblock();
    CharSetChanged();
}

// The collations belong to one character set, so the list is rebuilt and the choice goes back to
// the empty entry, which writes no COLLATION clause.
void TfmDatabaseCreate::CharSetChanged()
{
    if (!GetParams().CollationSupported())
        return;
    cbCollation->clear();
    cbCollation->addItem(EmptyCollation());
    if (cbCharSet->currentIndex() >= 0)
        cbCollation->addItems(FillCollationList(cbCharSet->currentData().toInt(), true));
    cbCollation->setCurrentIndex(0);
}

// Checking the box proposes the full file length as preallocation. The maximum is set before the
// value, because a spin box cuts a value to its current range.
void TfmDatabaseCreate::UpdatePrealloc()
{
    if (paPrimPrealloc->isHidden())
        return;
    sePrimPrealloc->setEnabled(chPrimPrealloc->isChecked());
    sePrimPrealloc->setMaximum(edPrimLen->value());
    if (chPrimPrealloc->isChecked())
        sePrimPrealloc->setValue(edPrimLen->value());
}

// The one place where the controls are read; preview, creation and registration all go through it.
// The server and client fields keep their defaults until SetUpDatabasePage has run.
TCreateDatabaseParams TfmDatabaseCreate::GetParams() const
{
    TCreateDatabaseParams p;
    p.Dialect = cbSQLDialect->currentIndex() == 1 ? 3 : 1;
    p.FileName = feDBName->currentText();
    if (TIFHost* host = GetSelectedHost()) {
        p.HostName = QString::fromUtf8(host->GetName());
        p.Port = QString::fromUtf8(host->GetPort());
        p.Protocol = host->GetProtocol();
    } else {
        p.HostName = frmConnect->GetHostName();
        p.Port = frmConnect->GetPort();
        p.Protocol = frmConnect->GetProtocol();
    }
    p.ServerKind = FServer.ServerKind;
    p.ServerVersion = FServer.ServerVersion;
    p.ClientKind = FServer.ClientKind;
    p.ClientVersion = FServer.ClientVersion;
    // Both the field and its group are asked, and LoadLoginAndCharsets switches them. Disabled
    // fields may still hold old text, which must not reach the statement.
    if (edUserName->isEnabled() && gbLoginAs->isEnabled()) {
        p.User = edUserName->text();
        p.Password = edPassword->text();
    }
    p.PageSize = cbPageSize->currentText();
    p.Single = chSingle->isChecked();
    p.UsePrimaryLength = chPrimLen->isChecked();
    p.PrimaryLength = edPrimLen->value();
    p.UsePrimaryPreallocation = chPrimPrealloc->isChecked();
    p.PrimaryPreallocation = sePrimPrealloc->value();
    // isHidden reports the box's own flag. isVisible would be false whenever another page is in
    // front, so the option would get lost on the finish page.
    p.EmbeddedUserAuthentication = !chEnableEUA->isHidden() && chEnableEUA->isChecked();
    p.CharSet = cbCharSet->currentText();
    p.Collation = cbCollation->currentText();
    p.DeltaFile = edDeltaFile->text();
    p.Files = frmSecDBFiles->Files;
    return p;
}

QStringList TfmDatabaseCreate::BuildScript(bool maskPassword) const
{
    return BuildCreateDatabaseScript(GetParams(), maskPassword);
}

// Used for the temporary host that supplies the login values and for the new host that is
// registered. The SSH settings are written only when tunnelling is on.
void TfmDatabaseCreate::ApplyToHost(TIFHost* host)
{
    frmConnect->SaveToHost(host);
    if (host->GetProtocol() == Embedded) {
        host->StorePasswords = true;
        host->LoginPrompt = false;
    }
    const bool ssh = cbUseTunneling->isChecked();
    host->SetUseSSH(ssh);
    if (ssh)
        frmConnectSSH->SaveToParams(host);
}

// Creates the database in a worker and returns true only when that work finished. Exceptions
// derived from std::exception are reported here and give false, so the caller can leave the wizard
// open.
bool TfmDatabaseCreate::ExecuteCreate()
{
    const TCreateDatabaseParams params = GetParams();
    TIFHost* host = GetSelectedHost();
    // The tunnel's settings: a registered SSH host's own, or the SSH page's.
    std::unique_ptr<TIFHost> tunnel;
    // The settings go into a private host object, so the default address, the default port 22 and
    // a passphrase typed below do not change the registered host.
    if (GetTunnelKind() == 1) {
        tunnel = std::make_unique<TIFHost>();
        if (host)
            CopySSHSettings(host, tunnel.get());
        else
            frmConnectSSH->SaveToParams(tunnel.get());
        if (tunnel->GetSSHHost().isEmpty())
            tunnel->SetSSHHost(QStringLiteral("localhost"));
        if (tunnel->GetSSHPort() == 0)
            tunnel->SetSSHPort(22);
    }
    const QString library = host ? host->GetLibraryName() : frmConnect->GetLibraryName().trimmed();
    const QStringList lines = BuildCreateDatabaseScript(params);
    auto creation = std::make_unique<TpFIBDatabase>();
    creation->SetLibraryName(library);
    creation->SetSQLDialect(params.Dialect);
    // The dialect and the file name are set on the component itself, so the first two script lines
    // are left out and USER, PASSWORD, PAGE_SIZE and the following clauses remain.
    creation->SetDBParams(lines.mid(2));
    // Paired with ReleaseHostSecurityDatabase. The early return in the passphrase branch has to
    // release it as well, and so must any new way out. The host is null for a new one.
    PrepareHostSecurityDatabase(host);
    bool created = false;
    try {
        // Thrown inside the try block so that it is shown the same way as a server error.
        if (tunnel && params.Protocol != TCP)
            throw ESSHException(QStringLiteral("SSH Tunneling is available for TCP/IP protocol only!"));
        // The passphrase is requested before the worker starts, because Qt dialogs belong to the
        // GUI thread. An empty answer gives up the creation without an error message.
        if (tunnel && tunnel->GetSSHUseKeyFile() && tunnel->GetSSHKeyPassphrase().isEmpty() &&
            CheckSSHKey(tunnel.get())) {
            const QString passphrase = RequestSSHKeyPassphrase(tunnel.get());
            if (passphrase.isEmpty()) {
                ReleaseHostSecurityDatabase(host);
                return false;
            }
            tunnel->SetSSHKeyPassphrase(passphrase);
        }
        TpFIBDatabase* db = creation.get();
        TIFHost* through = tunnel.get();
        // The forward needs a definite target port, so an empty one becomes 3050, the standard
        // Firebird port. A direct connection keeps the empty port.
        const QString remotePort = params.Port.isEmpty() ? QStringLiteral("3050") : params.Port;
        const bool finished = RunServerWork(
            [db, through, &params, remotePort] {
                int32_t localPort = 0;
                if (through) {
                    // Stands before the inner try: if the forward fails to start, localPort is
                    // still 0 and there is nothing to release.
                    StartSSHForward(through, params.HostName, remotePort);
                    localPort = through->GetSSHLocalPort();
                }
                try {
                    // Through a tunnel the string names localhost and the forwarded port. With
                    // local port 40000, say, the client connects there and the forward carries it
                    // to params.HostName at remotePort.
                    db->SetDBName(through ? params.ConnectionString(QStringLiteral("localhost"),
                                                                    QString::number(localPort))
                                          : params.ConnectionString(params.HostName, params.Port));
                    db->CreateDatabase();
                    // The connection is closed while the tunnel is still up; the tunnel is
                    // released only afterwards.
                    db->Close();
                } catch (...) {
                    // Releases the tunnel on failure too, then passes the exception on so that the
                    // outer handler can report it.
                    if (localPort)
                        ReleaseSSHTunnel(localPort);
                    throw;
                }
                if (localPort)
                    ReleaseSSHTunnel(localPort);
            },
            [db] { db->CancelOperation(); }, this, 300,
            LocalizeString(QStringLiteral("sCreatingDatabase"), QStringLiteral("Creating the database...")));
        created = finished;
        // Set only on success. FillDatabase prefers this name to the text in the field.
        if (created)
            CreatedName = DequoteName(params.FileName.trimmed());
    } catch (const std::exception& error) {
        if (ErrorHook)
            ErrorHook(error);
        else
            ShowDatabaseError(error, objectName());
    }
    ReleaseHostSecurityDatabase(host);
    return created;
}

// A failed creation returns with the wizard still open on the finish page, so the settings can be
// corrected and run again.
void TfmDatabaseCreate::aReadyExecute()
{
    TfmWizard::aReadyExecute();
    if (!ExecuteCreate())
        return;
    SetFinished();
    buBack->hide();
    done(QDialog::Accepted);
}

// Identification is stopped for any result before the form closes. The connection histories are
// saved only after a database was created.
void TfmDatabaseCreate::done(int result)
{
    frmConnect->StopIdentification();
    if (result == QDialog::Accepted)
        SaveConnectHistories(frmConnect, frmConnectSSH, true, nullptr, false);
    TfmWizard::done(result);
}

// Fills a registration entry from the same choices the creation used. Connection data comes from
// the registered host or, for a new one, from the frames; name, character set and login come from
// the database page.
void TfmDatabaseCreate::FillDatabase(TIFDatabase* database)
{
    const TCreateDatabaseParams params = GetParams();
    if (TIFHost* host = GetSelectedHost()) {
        database->SetLibraryName(host->GetLibraryName().toUtf8());
        database->SetHost(host->GetName());
        database->SetPort(host->GetPort());
        database->SetRole(host->GetRole().toUtf8());
        database->SetProtocol(host->GetProtocol());
        database->SetLoginPrompt(host->LoginPrompt);
        database->DBConnectionType = host->GetConnectionType();
        if (host->IsSSHConnection()) {
            CopySSHSettings(host, database);
            database->SetTunnelInUse(true);
        }
    } else {
        frmConnect->SaveToDatabase(database);
        database->SetLibraryName(frmConnect->GetLibraryName().trimmed().toUtf8());
        database->DBConnectionType = cbUseTunneling->isChecked() ? dbctSSH : dbctDirect;
        database->SetTunnelInUse(cbUseTunneling->isChecked());
        if (cbUseTunneling->isChecked())
            frmConnectSSH->SaveToParams(database);
    }
    database->SetName((CreatedName.isEmpty() ? DequoteName(params.FileName.trimmed()) : CreatedName).toUtf8());
    database->SetCharSet(params.CharSet.toUtf8());
    if (edUserName->isEnabled() && gbLoginAs->isEnabled()) {
        database->SetLogin(params.User.trimmed().toUtf8());
        database->SetPassword(params.Password.toUtf8());
    } else {
        // With the login disabled, no credentials are stored and no prompt is wanted, which
        // overrides the prompt setting taken from the host above.
        database->SetLogin({});
        database->SetPassword({});
        database->SetLoginPrompt(false);
    }
    // Comes after the login part because the embedded protocol has the last word on the prompt.
    // For other protocols the password is stored only if one was entered.
    if (database->GetProtocol() == Embedded) {
        database->SetStorePasswords(true);
        database->SetLoginPrompt(false);
    } else {
        database->SetStorePasswords(!params.Password.isEmpty());
    }
    ApplyNewDatabaseSettings(database);
    QString alias;
    // The alias is made from name, host and port, so these must be set on the database before this
    // call.
    MakeIFDatabaseAlias(QString::fromUtf8(database->GetName()), QString::fromUtf8(database->GetHost()),
                        QString::fromUtf8(database->GetPort()), GetTunnelKind(), alias);
    database->SetAlias(alias.toUtf8());
    if (IServerKind* kind = GetServerKind())
        kind->MakeDefaultDirectories(database);
}

// ---------------------------------------------------------------------------------------
// Running it

bool CreateDatabaseWizard(TIFHost*& host, bool& registerIt, std::unique_ptr<TIFDatabase>& database,
                          bool& newHost, TfmDatabaseCreate* given)
{
    // True with an empty database means that the database was created but there is nothing to
    // register. Only a filled pointer gives the caller an entry to add, so callers must test both.
    database.reset();
    std::unique_ptr<TfmDatabaseCreate> owned;
    TfmDatabaseCreate* wizard = given;
    if (!wizard) {
        owned.reset(CreateForm<TfmDatabaseCreate>(nullptr));
        wizard = owned.get();
    }
    // The controls are still read after exec returns and the form belongs to a unique_ptr, so
    // closing must not delete it.
    wizard->setAttribute(Qt::WA_DeleteOnClose, false);
    // The host passed in is only a preselection; after a run with registration it is replaced by
    // the one the user settled on.
    wizard->SelectHost(host);
    const bool ok = wizard->exec() == QDialog::Accepted;
    registerIt = wizard->chRegister->isEnabled() && wizard->chRegister->isChecked();
    newHost = false;
    if (!ok || !registerIt)
        return ok;
    host = wizard->GetSelectedHost();
    newHost = host == nullptr;
    if (newHost) {
        TIFRepository* repository = GlobalRepository();
        // The database exists by now, so the result is still true, with nothing to register.
        if (!repository)
            return true;
        TIFHost* created = repository->AddHost();
        try {
            wizard->ApplyToHost(created);
        } catch (...) {
            // A host that could not be filled completely is deleted before the exception goes on
            // to the caller.
            delete created;
            throw;
        }
        host = created;
    }
    // Handed over only once it is complete; if FillDatabase throws, the object is freed and the
    // caller's pointer stays empty.
    std::unique_ptr<TIFDatabase> filled(CreateMetaObject<TIFDatabase>(nullptr));
    wizard->FillDatabase(filled.get());
    database = std::move(filled);
    return true;
}

void RegisterDatabaseCreateCreator()
{
    // The request yields no object, so each path returns null; request.Changed alone tells that a
    // database was registered.
    RegisterFormCreator(creators::kCreateDatabase, [](TObjectRequest& request) -> QObject* {
        TIFRepository* repository = GlobalRepository();
        // When no registered host has the requested name, the wizard should start without a
        // preselected host, so a null here is expected.
        TIFHost* host = FindRegisteredHostByName(request.HostName);
        bool registerIt = false;
        bool newHost = false;
        std::unique_ptr<TIFDatabase> database;
        // Created here rather than inside CreateDatabaseWizard so that the form gets the request's
        // owner as its parent.
        std::unique_ptr<TfmDatabaseCreate> wizard(
            CreateForm<TfmDatabaseCreate>(qobject_cast<QWidget*>(request.Owner)));
        try {
            if (!CreateDatabaseWizard(host, registerIt, database, newHost, wizard.get()) || !database ||
                !repository)
                return nullptr;
        } catch (const std::exception& error) {
            ShowDatabaseError(error);
            return nullptr;
        }
        database->SetCollection(repository->GetDatabases());
        // The collection has taken the entry over, so the unique_ptr must let go of it or it would
        // be deleted when the lambda ends.
        database.release();
        // Saved before the explorer is told to reload its registrations.
        dmGlobal()->SaveRepository();
        if (IExplorerWindow* explorer = GetExplorerWindow())
            explorer->PostRepositoryMessage(kExplorerReloadRegistrations, nullptr);
        request.Changed = true;
        return nullptr;
    });
}

} // namespace harlock
