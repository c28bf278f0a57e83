/*
 * Collects the host, connection and options of a database in wizard pages and turns them into a
 * registration. SelectedHost() steers nearly everything: a registered host supplies its own
 * protocol and tunnel, while nullptr means a new host described in frmConnect.
 * RegisterDatabaseWithWizard creates the database, Execute shows the wizard and copies the fields
 * into it, and only then do the database and a new host join the repository, which is saved.
 * Character set reads and connection tests run on a separate copy of the database, with FProbing
 * shared between them.
 */
#include "servers/IBRegDBWizardF.h"

#include "servers/AliasesFile.h"
#include "servers/BaseServer.h"
#include "servers/ConnectHTTPFm.h"
#include "servers/ConnectSSHFm.h"
#include "servers/DBPlacementFm.h"
#include "servers/DatabaseProbe.h"
#include "servers/HostTunnel.h"
#include "servers/IBConnectFm.h"
#include "servers/IBDBConnectFm.h"
#include "servers/IFErrors.h"
#include "servers/IFServerHelpers.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBHooks.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/servers/ServerKind.h"
#include "settings/IBOptions.h"
#include "shell/CommonFunx.h"
#include "shell/GlobalDm.h"
#include "shell/dialogs/dnDialogs.h"
#include "shell/wizards/dnWInfoPanel.h"
#include "widgets/core/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace harlock {

namespace {

const QString kDBFiles = QStringLiteral("DBFiles");
// These are the choices until a successful read in GetDefaultCharset replaces them with the list
// from the server. The last entry is blank, so a database can also be registered without a
// character set.
const QStringList kCharsets = {
    QStringLiteral("ASCII"),      QStringLiteral("BIG_5"),     QStringLiteral("CYRL"),
    QStringLiteral("DOS437"),     QStringLiteral("DOS850"),    QStringLiteral("DOS852"),
    QStringLiteral("DOS857"),     QStringLiteral("DOS860"),    QStringLiteral("DOS861"),
    QStringLiteral("DOS863"),     QStringLiteral("DOS865"),    QStringLiteral("DOS866"),
    QStringLiteral("EUCJ_0208"),  QStringLiteral("ISO8859_1"), QStringLiteral("NEXT"),
    QStringLiteral("NONE"),       QStringLiteral("OCTETS"),    QStringLiteral("SJIS_0208"),
    QStringLiteral("UNICODE_FSS"), QStringLiteral("UTF8"),     QStringLiteral("WIN1250"),
    QStringLiteral("WIN1251"),    QStringLiteral("WIN1252"),   QStringLiteral("WIN1253"),
    QStringLiteral("WIN1254"),    QStringLiteral("WIN1255"),   QStringLiteral("WIN1256"),
    QStringLiteral("WIN1257"),    QString()};

// Gives nullptr before the global data module exists or when its repository is of another type, so
// callers check the result.
TIFRepository* GlobalRepository()
{
    return dmGlobal() ? qobject_cast<TIFRepository*>(dmGlobal()->Repository()) : nullptr;
}

// A form row whose label's mnemonic focuses buddy.
template <class Field> void AddBuddyRow(QFormLayout* form, const QString& text, Field* field, QWidget* buddy)
{
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    form->addRow(label, field);
}

} // namespace

// Builds this wizard's pages around those of the base, fills in defaults, then connects the
// handlers. cbDBName gets its recent files and empty text before its editTextChanged handler is
// connected; otherwise the filling itself would set NameEdited and start the character set timer.
TfmIBRegDBWizard::TfmIBRegDBWizard(QWidget* parent) : TfmRegTunnelDBWizard(parent)
{
    setObjectName(QStringLiteral("fmIBRegDBWizard"));

    // Host page, first.
    tsHost = new QWidget;
    tsHost->setObjectName(QStringLiteral("tsHost"));
    auto* hostLayout = new QVBoxLayout(tsHost);
    auto* welcome = new QLabel(QStringLiteral("Welcome to the Register Database Wizard!\r\nThis wizard "
                                              "allows you to register a database in Dunmere."),
                               tsHost);
    welcome->setWordWrap(true);
    hostLayout->addWidget(welcome);
    frmDBPlacement = new TDBPlacementFrame(tsHost);
    frmDBPlacement->OnChange = [this] { UpdateButtons(); };
    hostLayout->addWidget(frmDBPlacement);
    // Inserted as a page (its visibility flag kept in step), then moved to the front.
    InsertPage(tsHost);
    // removeWidget takes the page out of the stack without deleting it. The move shifts the
    // indexes of the other pages, so the code looks pages up with indexOf instead of fixed
    // numbers.
    pcWizard->removeWidget(tsHost);
    pcWizard->insertWidget(0, tsHost);
    // One database at a time: no list of the server's databases.
    SetTabVisible(pcWizard->indexOf(tsDatabases), false);
    cbRegisterSingle->hide();

    // Connection page: a new host's connection or a registered host's, above the base's
    // bottom panel.
    auto* begin = static_cast<QVBoxLayout*>(tsBegin->layout());
    pcConnectionInfo = Named("pcConnectionInfo", new QStackedWidget(tsBegin));
    tsNewHost = new QWidget;
    tsNewHost->setObjectName(QStringLiteral("tsNewHost"));
    auto* newHost = Unpadded(new QVBoxLayout(tsNewHost));
    frmConnect = new TIFConnectFrame(tsNewHost);
    newHost->addWidget(frmConnect);
    auto* utilities = new QHBoxLayout;
    auto* laUtilities = new QLabel(QStringLiteral("Pat&h to database utilities"), tsNewHost);
    edUtilities = Named("edUtilities", new QLineEdit(tsNewHost));
    laUtilities->setBuddy(edUtilities);
    utilities->addWidget(laUtilities);
    utilities->addWidget(edUtilities, 1);
    newHost->addLayout(utilities);
    tsExistingHost = new QWidget;
    tsExistingHost->setObjectName(QStringLiteral("tsExistingHost"));
    auto* existing = new QVBoxLayout(tsExistingHost);
    frmDBConnect = new TIFDBConnectFrame(tsExistingHost);
    existing->addWidget(frmDBConnect);
    existing->addStretch();
    pcConnectionInfo->addWidget(tsNewHost);
    pcConnectionInfo->addWidget(tsExistingHost);
    begin->insertWidget(0, pcConnectionInfo, 1);

    // Finish page: the file's browse button, the database's character set, and the alias
    // file box.
    cbDBName->setInsertPolicy(QComboBox::NoInsert);
    bBrowse = Named("bBrowse", new QPushButton(QStringLiteral("Browse"), tsSingleInfo));
    loDBNameRow->addWidget(bBrowse);
    auto* charsetRow = new QHBoxLayout;
    cbDBCharset = Named("cbDBCharset", new QComboBox(tsSingleInfo));
    cbDBCharset->addItems(kCharsets);
    buDefCharSet =
        Named("buDefCharSet", new QPushButton(QStringLiteral("Get &default"), tsSingleInfo));
    buTestConnect =
        Named("buTestConnect", new QPushButton(QStringLiteral("Test Connection"), tsSingleInfo));
    charsetRow->addWidget(cbDBCharset, 1);
    charsetRow->addWidget(buDefCharSet);
    charsetRow->addWidget(buTestConnect);
    AddBuddyRow(loSingleNames, QStringLiteral("C&harset"), charsetRow, cbDBCharset);
    chAliasEdit =
        Named("chAliasEdit",
              new QCheckBox(QStringLiteral("Edit aliases file (only Firebird)"), tsGeneral));
    // The server's own configuration changes only when asked.
    chAliasEdit->setChecked(false);
    loSingleGeneral->addRow(chAliasEdit);

    // Copies the settings of another registered database.
    buCopyAlias =
        Named("buCopyAlias", new QPushButton(QStringLiteral("Copy Alias from..."), paButtonsLeft));
    if (paButtonsLeft && paButtonsLeft->layout())
        paButtonsLeft->layout()->addWidget(buCopyAlias);
    buCopyAlias->hide();
    connect(buCopyAlias, &QPushButton::clicked, this, [this] {
        // The menu is a child of the window, but the unique_ptr deletes it as soon as exec
        // returns, so menus do not pile up with each click.
        std::unique_ptr<QMenu> menu(CreateCopyAliasMenu());
        if (menu->isEmpty())
            return;
        const QSize size = menu->sizeHint();
        // The menu opens upwards, its bottom edge at the top of the button. With the button at y
        // 200 and a menu 260 high, y would be -60, so the menu goes to the right of the button
        // instead, at y 10.
        QPoint at = buCopyAlias->mapToGlobal(QPoint(0, -size.height()));
        if (at.y() < 0)
            at = buCopyAlias->mapToGlobal(QPoint(buCopyAlias->width(), 0)), at.setY(10);
        menu->exec(at);
    });

    wipWizard->SetComments({QStringLiteral("Specify the database host"),
                            QStringLiteral("Specify the connection parameters"),
                            QStringLiteral("Specify the Secure Shell (SSH) tunnel  parameters"),
                            QStringLiteral("Select databases to register"),
                            QStringLiteral("Set some specific options for registered database(s) and "
                                           "click the Finish button")});

    // Delays the character set read until typing pauses: each edit restarts the 1500 ms wait.
    // Browse shortens it to 150 ms, as a picked name is complete, and the timeout puts the
    // interval back to 1500 for later typing.
    CharsetTimer = new QTimer(this);
    CharsetTimer->setSingleShot(true);
    CharsetTimer->setInterval(1500);
    connect(CharsetTimer, &QTimer::timeout, this, [this] {
        CharsetTimer->setInterval(1500);
        GetDefaultCharset(true);
    });

    cbDBName->addItems(LoadMRUList(kDBFiles));
    cbDBName->setEditText(QString());
    frmConnect->SetDefaultsQuiet();
    frmConnect->SSHFrame = frmConnectSSH;
    frmConnect->HTTPFrame = frmConnectHTTP;
    frmConnect->OnChange = [this](QObject*, QObject*) { ConnectionChanged(); };
    frmConnect->OnServerVersionChange = [this](const QString&, int, double) {
        edUtilities->setText(frmConnect->BinDirectory);
    };
    frmDBConnect->SetDefaultsQuiet();
    frmDBConnect->OnChange = [this](QObject*, QObject*) { ConnectionChanged(); };
    // Each edit replaces the alias with one made from the new name, including an alias typed by
    // hand. Code that must keep an alias therefore blocks this signal or sets the alias
    // afterwards.
    connect(cbDBName, &QComboBox::editTextChanged, this, [this](const QString& text) {
        NameEdited = true;
        CharsetTimer->stop();
        CharsetTimer->start();
        edAlias->setText(MakeAlias(ExtractDatabasePath(text)));
        UpdateButtons();
    });
    connect(chAliasEdit, &QCheckBox::toggled, this,
            [this] { edAlias->setText(MakeAlias(cbDBName->currentText())); });
    connect(bBrowse, &QPushButton::clicked, this, [this] {
        QString name = cbDBName->currentText();
        if (BrowseDatabaseFile(name, this)) {
            // The text is set first because its change handler starts the timer too; the shorter
            // interval and the second start then take over from that one.
            cbDBName->setEditText(name);
            CharsetTimer->setInterval(150);
            CharsetTimer->start();
        }
    });
    connect(buDefCharSet, &QPushButton::clicked, this, [this] {
        NameEdited = true;
        GetDefaultCharset(false);
    });
    connect(buTestConnect, &QPushButton::clicked, this, [this] { TestConnect(); });
    cbDBCharset->setCurrentText(QStringLiteral("NONE"));
    pcWizard->setCurrentWidget(tsHost);
}

TfmIBRegDBWizard::~TfmIBRegDBWizard() = default;

// The result is nullptr while a new host is chosen. Callers use that to pick between frmConnect
// for a new host and frmDBConnect for a registered one.
TIFHost* TfmIBRegDBWizard::SelectedHost() const
{
    return frmDBPlacement->GetSelectedHost();
}

TProtocol TfmIBRegDBWizard::ActiveProtocol() const
{
    TIFHost* host = SelectedHost();
    return host ? host->GetProtocol() : frmConnect->GetProtocol();
}

QString TfmIBRegDBWizard::ActiveHostName() const
{
    return SelectedHost() ? frmDBConnect->GetHostName() : frmConnect->GetHostName();
}

QString TfmIBRegDBWizard::ActivePort() const
{
    return SelectedHost() ? frmDBConnect->GetPort() : frmConnect->GetPort();
}

// A registered host brings its own tunnel settings, so the tunnel choice made in this wizard
// counts only for a new host.
bool TfmIBRegDBWizard::UsesTunnel() const
{
    return !SelectedHost() && TfmRegTunnelDBWizard::UsesTunnel();
}

// A registered host answers with its own connection type as a number. For a new host the result is
// 1 with tunnelling and 0 without.
int TfmIBRegDBWizard::GetTunnelKind() const
{
    if (TIFHost* host = SelectedHost())
        return int(host->GetConnectionType());
    return UsesTunnel() ? 1 : 0;
}

// The alias depends on the host name, port and tunnel kind as well as the file name, so the same
// file on two hosts can be told apart. A blank name gives an empty alias, which EnterFinishPage
// takes as a sign to make one.
QString TfmIBRegDBWizard::MakeAlias(const QString& name) const
{
    if (name.trimmed().isEmpty())
        return {};
    QString alias;
    MakeIFDatabaseAlias(name, ActiveHostName(), ActivePort(), GetTunnelKind(), alias);
    return alias;
}

bool TfmIBRegDBWizard::OpenAfterRegister() const
{
    return RegistersSingle() && cbCreateTab->isChecked();
}

// Reports success with an empty list, since the databases page is hidden and the name is entered
// on the finish page.
bool TfmIBRegDBWizard::GetDatabaseList(QStringList& list)
{
    list.clear();
    return true;
}

// The only database is the one handed to Execute, at index 0. The wizard does not own it, and
// other indexes give nullptr.
TManagerDatabase* TfmIBRegDBWizard::GetDatabase(int index) const
{
    return index == 0 ? FDatabase : nullptr;
}

std::unique_ptr<TManagerDatabase> TfmIBRegDBWizard::CreateRegistrationDatabase() const { return nullptr; }

std::unique_ptr<THost> TfmIBRegDBWizard::CreateListingHost() const { return nullptr; }

std::unique_ptr<TManagerDatabase> TfmIBRegDBWizard::CreateTunnelProbe() const
{
    return std::unique_ptr<TManagerDatabase>(CreateMetaObject<TIFDatabase>(nullptr));
}

void TfmIBRegDBWizard::ConnectionChanged()
{
    TfmRegTunnelDBWizard::ConnectionChanged();
    if (!frmConnect)
        return;
    // Tunnelling needs TCP. The box is cleared before it is disabled, because ApplyToHost and
    // ApplyToDatabase read its check state even while it is disabled.
    const bool tcp = frmConnect->GetProtocol() == TCP;
    if (!tcp)
        cbUseTunneling->setChecked(false);
    cbUseTunneling->setEnabled(tcp);
    // Asks for the active protocol and not that of frmConnect, since a registered host may be
    // chosen. An embedded database gets no login prompt, so both login options are locked.
    const bool embedded = ActiveProtocol() == Embedded;
    chLoginPrompt->setEnabled(!embedded);
    chAutoConnect->setEnabled(!embedded);
}

// The connection page has one help topic for a registered host and another for a new one, so
// aNextExecute calls this again after the host is settled.
void TfmIBRegDBWizard::UpdateHelpContext()
{
    if (frmDBPlacement) {
        SetPageHelpContext(pcWizard->indexOf(tsHost), 4340);
        SetPageHelpContext(pcWizard->indexOf(tsBegin), SelectedHost() ? 4310 : 4320);
        SetPageHelpContext(pcWizard->indexOf(tsFinish), 4330);
        HelpContext = 4340;
    }
    TfmWizard::UpdateHelpContext();
}

// The base sets the buttons first, then the rules of this wizard override them: Next follows the
// pane in use, and the test and character set buttons need a database name.
void TfmIBRegDBWizard::UpdateButtons()
{
    TfmRegTunnelDBWizard::UpdateButtons();
    if (!frmDBPlacement)
        return;
    QWidget* page = ActivePage();
    if (page == tsHost)
        buNext->setEnabled(frmDBPlacement->IsValid());
    else if (page == tsBegin)
        buNext->setEnabled(SelectedHost() ? frmDBConnect->IsValid() : frmConnect->IsValid());
    const bool named = !cbDBName->currentText().trimmed().isEmpty();
    buTestConnect->setEnabled(named);
    buDefCharSet->setEnabled(named);
    // With the host page hidden, the connection page is the first one and there is nothing to go
    // back to.
    if (page == tsBegin && !TabVisible(pcWizard->indexOf(tsHost)))
        buBack->setEnabled(false);
}

void TfmIBRegDBWizard::PageChanged()
{
    TfmRegTunnelDBWizard::PageChanged();
    if (buCopyAlias)
        buCopyAlias->setVisible(ActivePage() == tsFinish);
    if (frmDBPlacement && ActivePage() == tsFinish)
        EnterFinishPage();
}

// Settles which pages apply before the base moves on. For an embedded registered host both the
// connection and the tunnel page are hidden; other registered hosts keep the connection page with
// frmDBConnect, and a new host gets frmConnect.
void TfmIBRegDBWizard::aNextExecute()
{
    QWidget* page = ActivePage();
    if (page == tsHost) {
        TIFHost* host = SelectedHost();
        const int begin = pcWizard->indexOf(tsBegin);
        const int tunnel = pcWizard->indexOf(tsTunneling);
        if (host) {
            frmDBConnect->LoadFromHost(host);
            paHostInfoBottom->hide();
            const bool embedded = host->GetProtocol() == Embedded;
            SetTabVisible(begin, !embedded);
            SetTabVisible(tunnel, false);
            chLoginPrompt->setEnabled(!embedded);
            pcConnectionInfo->setCurrentWidget(tsExistingHost);
        } else {
            SetTabVisible(begin, true);
            paHostInfoBottom->show();
            pcConnectionInfo->setCurrentWidget(tsNewHost);
        }
        UpdateHelpContext();
        // A registration being edited starts over without its last connection error.
        if (FDatabase)
            FDatabase->ClearLastError();
        // The given database's name is shown once; a name typed since is kept.
        if (FDatabase && !FDatabaseShown) {
            // The flag keeps a second pass through the host page from overwriting what was typed
            // meanwhile. The blocker stops the change handler, which would set NameEdited, start a
            // character set read and replace the preset alias.
            FDatabaseShown = true;
            QSignalBlocker block(cbDBName);
            cbDBName->setEditText(QString::fromUtf8(FDatabase->GetName()));
            edAlias->setText(PresetAlias.isEmpty() ? MakeAlias(cbDBName->currentText()) : PresetAlias);
        }
    } else if (page == tsBegin) {
        // Only a new host is checked against the registered ones. When RefuseRegisteredHost
        // returns true, the wizard stays on this page.
        if (!SelectedHost() &&
            frmConnect->RefuseRegisteredHost(cbUseTunneling->isChecked() ? 1 : 0))
            return;
    }
    TfmRegTunnelDBWizard::aNextExecute();
}

void TfmIBRegDBWizard::aBackExecute()
{
    // Leaving the finish page clears NameEdited, so the name counts as unedited for
    // GetDefaultCharset until it is changed again.
    if (ActivePage() == tsFinish)
        NameEdited = false;
    TfmRegTunnelDBWizard::aBackExecute();
}

// Prepares the browse button, the aliases file box and the alias for the host chosen. It runs on
// each entry to the page, because going back may have changed the host, and so clears
// AliasesFileName first.
void TfmIBRegDBWizard::EnterFinishPage()
{
    AliasesFileName.clear();
    // The server's kind and root come from identifications already made (the pane's for a
    // new host); asking a host that is not identified would connect on the GUI thread.
    TIFHost* host = SelectedHost();
    std::unique_ptr<TIFHost> temporary;
    int kind = frmConnect->GetServerKind();
    QString root = frmConnect->GetRootDirectory();
    if (host) {
        kind = host->IsIdentified() ? host->GetServerKind() : 0;
        root = host->IsIdentified() ? host->GetRoot() : QString();
    } else {
        // A new host has no object yet, so a temporary one takes the entered settings just to
        // answer the questions below. It is freed when this method returns.
        temporary = std::make_unique<TIFHost>();
        ApplyToHost(temporary.get());
        host = temporary.get();
    }
    chAliasEdit->setEnabled(false);
    // The box can be used only for Firebird on a local server whose aliases file was found. In the
    // other cases AliasesFileName stays empty and done() writes nothing.
    if (kind == skFirebird && host->IsLocalServer()) {
        chAliasEdit->show();
        AliasesFileName = FindAliasesFile(root);
        chAliasEdit->setEnabled(!AliasesFileName.isEmpty());
    }
    bBrowse->setEnabled(host->IsLocalServer() || host->GetProtocol() == Local ||
                        host->GetProtocol() == Embedded);
    if (edAlias->text().isEmpty())
        edAlias->setText(MakeAlias(cbDBName->currentText()));
}

// Fills the temporary host of the finish page as well as the host finally registered. The tunnel
// flag is set before IsSSHConnection is asked, and the password rule reads the host after
// frmConnect has saved to it: an empty password means that passwords are not stored.
void TfmIBRegDBWizard::ApplyToHost(TIFHost* host)
{
    if (!host)
        return;
    host->SetUseSSH(cbUseTunneling->isChecked());
    if (host->IsSSHConnection())
        frmConnectSSH->SaveToParams(host);
    frmConnect->SaveToHost(host);
    if (host->GetProtocol() == Embedded) {
        host->StorePasswords = true;
        host->LoginPrompt = false;
    } else {
        host->StorePasswords = !host->GetPassword().isEmpty();
    }
    host->BinDirectory = edUtilities->text();
}

// Copies the fields of the wizard into a database, for a registration or for a probe. A target
// that is not a TIFDatabase is left unchanged. Probes pass keepAlias as true, since a connection
// attempt needs no alias.
void TfmIBRegDBWizard::ApplyToDatabase(TManagerDatabase* target, bool keepAlias)
{
    auto* database = qobject_cast<TIFDatabase*>(target);
    if (!database)
        return;
    TIFHost* host = SelectedHost();
    // With a registered host, the library, protocol and tunnel come from that host and not from
    // the hidden pane, so the database agrees with the host it belongs to.
    if (host) {
        frmDBConnect->SaveToDatabase(database);
        database->SetLibraryName(host->GetLibraryName().toUtf8());
        database->SetProtocol(host->GetProtocol());
        TakeHostTunnel(database, host);
    } else {
        frmConnect->SaveToDatabase(database);
        database->SetLibraryName(frmConnect->GetLibraryName().trimmed().toUtf8());
        database->SetTunnelInUse(cbUseTunneling->isChecked());
        database->DBConnectionType = cbUseTunneling->isChecked() ? dbctSSH : dbctDirect;
        if (database->IsSSHConnection())
            frmConnectSSH->SaveToParams(database);
    }
    database->SetName(ExtractDatabasePath(cbDBName->currentText().trimmed()).toUtf8());
    if (ActiveProtocol() == Embedded) {
        database->SetStorePasswords(true);
        database->SetLoginPrompt(false);
    } else {
        // GetPassword returns what the connection pane saved above, so this must stay after
        // SaveToDatabase.
        database->SetStorePasswords(!database->GetPassword().isEmpty());
        database->SetLoginPrompt(chLoginPrompt->isChecked());
    }
    // An equals sign becomes a hyphen, so "a=b" is stored as "a-b". aReadyExecute makes the same
    // replacement before it looks for duplicates; change both together, or the check tests another
    // alias than the one stored.
    if (!keepAlias)
        database->SetAlias(edAlias->text().trimmed().replace(QLatin1Char('='), QLatin1Char('-')).toUtf8());
    database->AutoConnect = chAutoConnect->isChecked();
    // With nothing selected the index is -1, which max turns into 0, the first entry.
    database->DBFontCharSet = TDatabaseFontCharset(std::max(0, cbCharset->currentIndex()));
    database->RefreshOnConnect = chRefreshOnConnect->isChecked();
    database->AskedNotToRefreshOnConnect = false;
    database->SetCharSet(cbDBCharset->currentText().toUtf8());
    database->MetaLog = chMetaLog->isChecked();
    database->MetaLogFile = edMetaLog->text().trimmed().toUtf8();
    database->MetaLogIsUnicode = chUnicodeMetaLog->isChecked();
    database->SQLLog = chSQLLog->isChecked();
    database->SQLLogFile = edSQLLog->text().trimmed().toUtf8();
    database->SQLLogIsUnicode = chUnicodeEditorLog->isChecked();
    ApplyNewDatabaseSettings(database);
}

// Lists the other registered databases and leaves out the one being edited. The caller deletes the
// menu. Each action holds a QPointer, so an entry whose database is deleted while the menu is open
// does nothing.
QMenu* TfmIBRegDBWizard::CreateCopyAliasMenu()
{
    auto* menu = Named("pmCopyAlias", new QMenu(this));
    TIFRepository* repository = GlobalRepository();
    for (int32_t i = 0; repository && i < repository->GetDatabases()->Count(); ++i) {
        auto* other = qobject_cast<TIFDatabase*>(repository->GetDatabases()->GetItem(i));
        if (!other || other == FDatabase)
            continue;
        QPointer<TIFDatabase> guard(other);
        menu->addAction(QString::fromUtf8(other->GetAlias()), this, [this, guard] {
            if (guard)
                CopyAliasFrom(guard);
        });
    }
    return menu;
}

void TfmIBRegDBWizard::CopyAliasFrom(TIFDatabase* other)
{
    if (!other)
        return;
    cbDBName->setEditText(QString::fromUtf8(other->GetName()));
    // The alias is made from the name and not copied, as the other database already holds its own.
    // It is set here too, because setting an unchanged name emits no signal and the change handler
    // would not run.
    edAlias->setText(MakeAlias(ExtractDatabasePath(cbDBName->currentText())));
    const QString charset = QString::fromUtf8(other->GetCharSet());
    // cbDBCharset is not editable, and setCurrentText then selects existing entries only, so an
    // unlisted character set is added first.
    if (cbDBCharset->findText(charset) < 0)
        cbDBCharset->addItem(charset);
    cbDBCharset->setCurrentText(charset);
    cbCharset->setCurrentIndex(std::max(0, int(other->DBFontCharSet)));
    chLoginPrompt->setChecked(other->GetLoginPrompt());
    chAutoConnect->setChecked(other->AutoConnect);
    chRefreshOnConnect->setChecked(other->RefreshOnConnect);
}

int TfmIBRegDBWizard::RunningProbes()
{
    return RunningDatabaseProbes();
}

std::shared_ptr<TDatabaseProbeResult> TfmIBRegDBWizard::RunProbe(bool readCharsets, bool quiet)
{
    // The worker connects a copy made here, so the caller's database and this window are
    // never touched off the GUI thread.
    TIFDatabase* probe = CreateMetaObject<TIFDatabase>(nullptr);
    ApplyToDatabase(probe, true);
    return RunDatabaseProbe(this, probe, readCharsets, quiet, FProbing);
}

// The timer calls this with quiet true, the button with quiet false. The current choices stay when
// no read is due or when the answer is not accepted.
void TfmIBRegDBWizard::GetDefaultCharset(bool quiet)
{
    if (!CharsetReadDue(quiet, NameEdited, FProbing, cbDBName->currentText()))
        return;
    const std::shared_ptr<TDatabaseProbeResult> result = RunProbe(true, quiet);
    if (!CharsetReadAnswered(result.get(), quiet, cbDBCharset))
        return;
    const QStringList& list = result->Charsets;
    // An empty list leaves the box blank and disabled, and ApplyToDatabase then sets an empty
    // character set. Otherwise the default is selected; if it is not in the list, findText gives
    // -1 and the first entry is taken.
    if (list.isEmpty()) {
        cbDBCharset->clear();
        cbDBCharset->setEnabled(false);
    } else {
        cbDBCharset->setEnabled(true);
        cbDBCharset->clear();
        cbDBCharset->addItems(list);
        const int index = cbDBCharset->findText(result->DefaultCharset);
        cbDBCharset->setCurrentIndex(std::max(0, index));
    }
}

void TfmIBRegDBWizard::TestConnect()
{
    // A test or character set read still under way makes a second click do nothing.
    if (FProbing)
        return;
    if (const std::shared_ptr<TDatabaseProbeResult> result = RunProbe(false, false))
        ReportTestConnection(*result);
}

// Finish checks the alias before the wizard closes. If another database holds it, the message
// appears and the wizard stays open with the alias selected; finding FDatabase itself is no
// conflict, so an edited registration can keep its alias.
void TfmIBRegDBWizard::aReadyExecute()
{
    NameEdited = false;
    const QByteArray alias = edAlias->text().trimmed().replace(QLatin1Char('='), QLatin1Char('-')).toUtf8();
    if (TIFRepository* repository = GlobalRepository()) {
        // The qualified name calls the TMetaDatabases version directly, past any override in the
        // collection's own class.
        TMetaDatabase* other = repository->GetDatabases()->TMetaDatabases::FindByAlias(alias, false);
        if (other && other != FDatabase) {
            InformationMessage(LocalizeString(QStringLiteral("sAliasAlreadyExistsFmt"),
                                              QStringLiteral("Database with alias '%s' is already registered."))
                                   .replace(QStringLiteral("%s"), QString::fromUtf8(alias)));
            edAlias->setFocus();
            edAlias->selectAll();
            return;
        }
    }
    done(QDialog::Accepted);
}

// The timer and the identification stop on cancel as well, so neither reports to a closed wizard.
// Recent names and histories are saved only when the wizard is accepted.
void TfmIBRegDBWizard::done(int result)
{
    CharsetTimer->stop();
    frmConnect->StopIdentification();
    if (result == QDialog::Accepted) {
        const QString name = cbDBName->currentText().trimmed();
        if (!name.isEmpty()) {
            QStringList list = LoadMRUList(kDBFiles);
            SaveMRUList(kDBFiles, list, name);
        }
        frmConnect->SaveHistory();
        frmDBConnect->SaveHistory();
        // This must run before the base's done, because isVisible is true only while the dialog is
        // still shown.
        if (chAliasEdit->isVisible() && chAliasEdit->isEnabled() && chAliasEdit->isChecked() &&
            !AliasesFileName.isEmpty()) {
            const QString alias = edAlias->text().trimmed();
            const QString path = ExtractDatabasePath(name);
            // The change is shown before the server's file is written.
            const QString change = DescribeAliasEntryChange(AliasesFileName, alias, alias, path);
            // The conditions run in order: no change means no question, and a declined question
            // means no write. A failed write shows a warning, but the wizard still finishes and
            // the database is registered.
            if (!change.isEmpty() &&
                ConfirmMessageDefaultNo(change + QStringLiteral("\n\n") +
                                        LocalizeString(QStringLiteral("sWriteAliasesFile"),
                                                       QStringLiteral("Write the aliases file?"))) &&
                !WriteAliasEntry(AliasesFileName, alias, alias, path, &AliasFileError))
                WarningMessage(AliasFileError);
        }
    }
    TfmRegTunnelDBWizard::done(result);
}

void TfmIBRegDBWizard::InitWizard()
{
    TfmRegTunnelDBWizard::InitWizard();
    cbRegisterSingle->setChecked(true);
    pcFinish->setCurrentWidget(tsSingleInfo);
    SetPageHelpContext(pcWizard->indexOf(tsTunneling), 4010);
    cbDBCharset->setCurrentText(QStringLiteral("NONE"));
    pcWizard->setCurrentWidget(tsHost);
    // Called directly, since choosing a page that is already current emits no change signal.
    PageChanged();
}

// Shows the wizard for a database the caller owns. On cancel it returns false and leaves newHost
// as it was; on OK it applies the fields, and newHost tells the caller to register the host too.
bool TfmIBRegDBWizard::Execute(TIFHost* host, TIFDatabase* database, bool& newHost)
{
    FDatabase = database;
    SetActivePage(pcWizard->indexOf(tsHost));
    frmDBPlacement->SelectHost(host);
    if (!host && database) {
        // The store flag is on only while the pane loads from the database, then gets its old
        // value back, so a cancelled wizard does not leave it changed.
        const bool store = database->StorePasswords();
        database->SetStorePasswords(true);
        frmConnect->LoadFromDatabaseQuiet(database);
        database->SetStorePasswords(store);
    }
    if (exec() != QDialog::Accepted)
        return false;
    newHost = SelectedHost() == nullptr;
    ApplyToDatabase(database, false);
    if (IServerKind* kind = GetServerKind())
        for (int i = 0; i < GetDatabaseCount(); ++i)
            if (TManagerDatabase* registered = GetDatabase(i))
                kind->MakeDefaultDirectories(registered);
    return true;
}

// When the wizard registers by itself, exec passes through here twice. The first call sets
// FRegistering and runs RegisterDatabaseWithWizard, whose Execute calls exec again; the flag then
// sends that second call to the base, which shows the dialog. Without the flag the calls would
// never end.
int TfmIBRegDBWizard::exec()
{
    if (!FRegistersItself || FRegistering)
        return TfmRegTunnelDBWizard::exec();
    FRegistering = true;
    TIFDatabase* database = RegisterDatabaseWithWizard(this);
    FRegistering = false;
    return database ? QDialog::Accepted : QDialog::Rejected;
}

TIFDatabase* RegisterDatabaseWithWizard(TfmIBRegDBWizard* wizard)
{
    TIFRepository* repository = GlobalRepository();
    if (!repository || !wizard)
        return nullptr;
    // The database joins the repository only when the wizard ends with OK: while it runs,
    // another copy's save reloads the registrations, which frees entries it does not know.
    std::unique_ptr<TIFDatabase> pending(CreateMetaObject<TIFDatabase>(nullptr));
    TIFDatabase* database = pending.get();
    const QString hostName = wizard->PresetHostName;
    const QString file = wizard->PresetDatabaseFile;
    TIFHost* host = nullptr;
    if (!hostName.isEmpty()) {
        // A preset host name is also stored in the database, so if no registered host matches,
        // Execute can load the name into the pane for a new host.
        host = FindRegisteredHostByName(hostName);
        database->SetHost(hostName.toUtf8());
    } else if (repository->GetIFHosts()->Count() > 0) {
        // Without a host to start from, the wizard offers the first registered one.
        host = repository->GetIFHosts()->GetItem(0);
    }
    if (!file.isEmpty())
        database->SetName(file.toUtf8());
    bool newHost = false;
    if (!wizard->Execute(host, database, newHost))
        return nullptr;
    if (!wizard->RegistersSingle()) {
        // Several databases: a taken alias is asked about (replace, skip, rename, for all).
        TWizardRegistration calls;
        calls.AddDatabase = [repository]() -> TManagerDatabase* { return repository->AddIFDatabase(); };
        calls.Unregister = [](TManagerDatabase* taken) {
            if (ServerUIHooks().UnregisterDatabase)
                ServerUIHooks().UnregisterDatabase(taken, false);
            else
                delete taken;
        };
        // Keeps the first database registered as the result. It stays nullptr if none was, and the
        // unused pending database is deleted on return.
        TIFDatabase* first = nullptr;
        calls.Registered = [&first](TManagerDatabase* added) {
            if (!first)
                first = qobject_cast<TIFDatabase*>(added);
        };
        RegisterWizardDatabases(wizard, repository->GetDatabases(), calls);
        database = first;
    } else {
        // The collection takes the database over, and release then keeps the unique_ptr from
        // deleting it at the end of the function.
        database->SetCollection(repository->GetDatabases());
        pending.release();
    }
    // The new host is filled from the wizard's fields, so the wizard must still exist here. This
    // happens before the save so that host and database are stored together.
    if (newHost) {
        TIFHost* created = repository->AddHost();
        wizard->ApplyToHost(created);
    }
    // The registrations are saved before the explorer is told to reload them.
    dmGlobal()->SaveRepository();
    if (IExplorerWindow* explorer = GetExplorerWindow())
        explorer->PostRepositoryMessage(kExplorerReloadRegistrations, nullptr);
    return database;
}

} // namespace harlock
