/*
 * Edits the connection values of a host or database and identifies the server behind them in a
 * worker thread. Values are loaded from a host or database into the controls and written back the
 * same way, with the protocol set first because other setters depend on it. Edits that reach
 * Changed restart a timer, and its expiry starts a silent identification; the test and detect
 * actions start one at once and wait for it. IdentificationDone stores the result, and
 * UpdateVersionPanels turns it into captions, hints and enabled controls.
 */
#include "servers/IBConnectFm.h"

#include "servers/BaseServer.h"
#include "servers/ConnectSSHFm.h"
#include "servers/DBPlacementFm.h"
#include "servers/IFErrors.h"
#include "servers/IFServerHelpers.h"

#include "foundation/crypto/StoredPasswords.h"
#include "foundation/locale/LanguageSource.h"
#include "foundation/util/TolvCommonFunx.h"
#include "ibmodel/IBCaptions.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/ServerKind.h"
#include "metamodel/servers/TolvServerIdent.h"
#include "platform/fib/FibClientLibrary.h"
#include "settings/IBOptions.h"
#include "shell/CommonFunx.h"
#include "shell/GlobalDm.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/Controls.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <dlfcn.h>
#include <netdb.h>

namespace harlock {

namespace {

// A bare file name without a directory, so IsClientLibraryPresent finds it through the dynamic
// loader's search unless the working directory holds such a file.
const QString kDefaultLibrary = QStringLiteral("libfbclient.so.2");
// These two names are the keys of the stored history lists; SetDefaults reads under them what
// SaveHistory wrote, so changing one loses the saved entries.
const QString kLibraryList = QStringLiteral("ClientLibrary");
const QString kSecurityList = QStringLiteral("SecurityDB");

QString Fill(QString format, const QString& value)
{
    return format.replace(QStringLiteral("%s"), value);
}

QComboBox* HistoryCombo(QWidget* parent, const char* name)
{
    auto* box = Named(name, new QComboBox(parent));
    box->setEditable(true);
    // Typed text is not added to the drop-down; entries get in only through the code that fills
    // the box.
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

QWidget* WithBrowse(QWidget* parent, QWidget* editor, const std::function<void()>& browse)
{
    auto* row = new QWidget(parent);
    auto* layout = Unpadded(new QHBoxLayout(row));
    layout->addWidget(editor, 1);
    auto* button = new QToolButton(row);
    button->setText(QStringLiteral("..."));
    layout->addWidget(button);
    // The row is the connection's context object, so the handler goes away together with the row.
    QObject::connect(button, &QToolButton::clicked, row, browse);
    return row;
}

// Finds a free name by appending 1, 2, 3 and so on, ignoring case. With "localhost" and
// "Localhost1" registered the result is "localhost2". Without a repository nothing counts as taken
// and the base name comes back.
QString UniqueHostName(const QString& base)
{
    TIFRepository* repository =
        dmGlobal() ? qobject_cast<TIFRepository*>(dmGlobal()->Repository()) : nullptr;
    TIFHosts* hosts = repository ? repository->GetIFHosts() : nullptr;
    auto taken = [hosts](const QString& name) {
        for (int32_t i = 0; hosts && i < hosts->Count(); ++i)
            if (QString::fromUtf8(hosts->GetItem(i)->GetName()).compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    if (!taken(base))
        return base;
    for (int n = 1;; ++n)
        if (!taken(base + QString::number(n)))
            return base + QString::number(n);
}

} // namespace

// Accepts an existing file first; otherwise only a name without a slash is tried with the loader.
// A path such as "/opt/x/libfbclient.so" that is no file fails without a load attempt.
bool IsClientLibraryPresent(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return false;
    if (QFileInfo(trimmed).isFile())
        return true;
    if (trimmed.contains(QLatin1Char('/')))
        return false;
    // Loading is the test, because the loader alone knows its search path. RTLD_LOCAL keeps the
    // library's symbols out of the process-wide scope during the probe, and the handle is closed
    // straight afterwards.
    void* handle = dlopen(trimmed.toLocal8Bit().constData(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

// A number is accepted without a lookup; other text must be the name of a tcp service known to the
// system, and an empty text is refused.
bool IsPortValid(const QString& port)
{
    bool number = false;
    port.toInt(&number);
    if (number)
        return true;
    const QByteArray name = port.trimmed().toLocal8Bit();
    if (name.isEmpty())
        return false;
    for (int attempt = 0; attempt < 6; ++attempt) {
        struct servent entry;
        struct servent* found = nullptr;
        // Holds the strings that the found entry points to, so it has to live as long as the entry
        // is used.
        char buffer[1024];
        if (getservbyname_r(name.constData(), "tcp", &entry, buffer, sizeof buffer, &found) == 0 &&
            found)
            return true;
        if (!found)
            break;
    }
    return false;
}

TIFConnectFrame::TIFConnectFrame(QWidget* parent) : TBaseConnectFrame(parent)
{
    setObjectName(QStringLiteral("frmConnect"));
    auto* grid = Unpadded(new QGridLayout(this));
    auto label = [this](const char* name, const QString& text) { return Named(this, name, new QLabel(text)); };
    auto edit = [this](const char* name) { return Named(this, name, new QLineEdit); };
    paServerVersion = label("paServerVersion", QStringLiteral("Server"));
    paServerVersion->setFrameShape(QFrame::StyledPanel);
    paServerVersion->setWordWrap(true);
    laHost = label("laHost", QStringLiteral("&Host name"));
    cbHost = HistoryCombo(this, "cbHost");
    // Limits typing to letters, digits, dots and hyphens; the asterisk lets the box be empty as
    // well.
    cbHost->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Za-z0-9.\\-]*")), cbHost));
    laProtocol = label("laProtocol", QStringLiteral("&Protocol"));
    cbProtocol = Named("cbProtocol", new QComboBox(this));
    // Each item carries its protocol value as data, and GetProtocol and ProtocolIndexOf work on
    // that data, so the order of the items is free.
    cbProtocol->addItem(QStringLiteral("TCP/IP"), int(TProtocol::TCP));
    cbProtocol->addItem(QStringLiteral("Local"), int(TProtocol::Local));
    cbProtocol->addItem(QStringLiteral("Embedded"), int(TProtocol::Embedded));
    laPort = label("laPort", QStringLiteral("P&ort/service"));
    edPort = edit("edPort");
    laLogin = label("laLogin", QStringLiteral("&User name"));
    edLogin = edit("edLogin");
    // Upper-cases the login while it is typed. textEdited is not emitted by setText, so the
    // handler does not call itself; setText moves the cursor to the end, hence the saved position.
    connect(edLogin, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int pos = edLogin->cursorPosition();
            edLogin->setText(upper);
            edLogin->setCursorPosition(pos);
        }
    });
    laPassword = label("laPassword", QStringLiteral("Pa&ssword"));
    edPassword = edit("edPassword");
    edPassword->setEchoMode(QLineEdit::Password);
    laPasswordPlace = label("laPasswordPlace", StoredPasswordsPlaceText());
    laPasswordPlace->setWordWrap(true);
    laPasswordPlace->setEnabled(false);
    laRole = label("laRole", QStringLiteral("S&QL role"));
    edRole = edit("edRole");
    buAutoDetectLibrary = Named("buAutoDetectLibrary",
                                new QPushButton(QStringLiteral("Get Server Preferences"), this));
    laSecurity = label("laSecurity", QStringLiteral("Security &DB"));
    edSecurity = HistoryCombo(this, "edSecurity");
    paLibVersion = label("paLibVersion", QStringLiteral("Client"));
    paLibVersion->setFrameShape(QFrame::StyledPanel);
    paLibVersion->setWordWrap(true);
    laLibrary = label("laLibrary", QStringLiteral("Client libr&ary"));
    edLibrary = HistoryCombo(this, "edLibrary");
    rgAuthType = Named("rgAuthType", new QGroupBox(QStringLiteral(" Authentication type "), this));
    FAuthButtons = new QButtonGroup(this);
    auto* authLayout = new QVBoxLayout(rgAuthType);
    const QStringList authItems = {
        QStringLiteral("&Normal (traditional IB/FB authentication with security database)"),
        QStringLiteral("&Win32 NTLM authentication (only for FB 2.1 or above)"),
        QStringLiteral("&Mixed")};
    // The button ids are cast straight to and from TIFAuthType, so the order of these texts has to
    // match the values of that enumeration.
    for (int i = 0; i < authItems.size(); ++i) {
        auto* radio = new QRadioButton(authItems[i], rgAuthType);
        FAuthButtons->addButton(radio, i);
        authLayout->addWidget(radio);
    }
    FAuthButtons->button(0)->setChecked(true);
    // Windows authentication does not exist here; the stored value stays.
    FAuthButtons->button(atWin32)->setEnabled(false);
    laEmbRoot = label("laEmbRoot", QStringLiteral("&Embedded server root"));
    deEmbRoot = edit("deEmbRoot");

    laHost->setBuddy(cbHost);
    laProtocol->setBuddy(cbProtocol);
    laPort->setBuddy(edPort);
    laLogin->setBuddy(edLogin);
    laPassword->setBuddy(edPassword);
    laRole->setBuddy(edRole);
    laSecurity->setBuddy(edSecurity);
    laLibrary->setBuddy(edLibrary);
    laEmbRoot->setBuddy(deEmbRoot);

    int row = 0;
    grid->addWidget(paServerVersion, row++, 0, 1, 4);
    grid->addWidget(laHost, row, 0);
    grid->addWidget(cbHost, row, 1);
    grid->addWidget(laProtocol, row, 2);
    grid->addWidget(cbProtocol, row++, 3);
    grid->addWidget(laPort, row, 0);
    grid->addWidget(edPort, row, 1);
    grid->addWidget(laRole, row, 2);
    grid->addWidget(edRole, row++, 3);
    grid->addWidget(laLogin, row, 0);
    grid->addWidget(edLogin, row, 1);
    grid->addWidget(laPassword, row, 2);
    grid->addWidget(edPassword, row++, 3);
    grid->addWidget(laPasswordPlace, row++, 0, 1, 4);
    grid->addWidget(buAutoDetectLibrary, row++, 0, 1, 4, Qt::AlignRight);
    grid->addWidget(laSecurity, row, 0);
    grid->addWidget(WithBrowse(this, edSecurity, [this] {
                        const QString file = QFileDialog::getOpenFileName(
                            this, Loc("sBrowse", "Browse"), GetSecurityDatabase(),
                            QtFileFilter(DatabaseFilesFilter()));
                        if (!file.isEmpty())
                            SetSecurityDatabase(file);
                    }),
                    row++, 1, 1, 3);
    grid->addWidget(paLibVersion, row++, 0, 1, 4);
    grid->addWidget(laLibrary, row, 0);
    grid->addWidget(WithBrowse(this, edLibrary, [this] {
                        const QString file = QFileDialog::getOpenFileName(
                            this, Loc("sBrowse", "Browse"), GetLibraryName(),
                            QtFileFilter(Loc("sDLLFiles", "Shared libraries (*.so*)|*.so*")));
                        if (!file.isEmpty())
                            SetLibraryName(file);
                    }),
                    row++, 1, 1, 3);
    grid->addWidget(rgAuthType, row++, 0, 1, 4);
    grid->addWidget(laEmbRoot, row, 0);
    grid->addWidget(deEmbRoot, row++, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(row, 1);
    laEmbRoot->hide();
    deEmbRoot->hide();

    // Each restart pushes the expiry back, so a run of quick edits leads to one identification,
    // 1.5 seconds after the last of them. ReportResult is cleared to keep that background attempt
    // free of message boxes.
    IdentifyTimer = new QTimer(this);
    IdentifyTimer->setSingleShot(true);
    IdentifyTimer->setInterval(1500);
    connect(IdentifyTimer, &QTimer::timeout, this, [this] {
        IdentifyTimer->stop();
        ReportResult = false;
        StartIdentification(0);
    });

    connect(cbHost, &QComboBox::editTextChanged, this, &TBaseConnectFrame::PropertiesChange);
    // activated fires only when the user picks an entry, not on typing or when code sets the text.
    // The tags come from FillHostList: 2 selects Local, 3 Embedded, and 0 for the remembered hosts
    // selects TCP.
    connect(cbHost, &QComboBox::activated, this, [this](int index) {
        const int tag = cbHost->itemData(index).toInt();
        SetProtocol(tag == 2 ? TProtocol::Local : (tag == 3 ? TProtocol::Embedded : TProtocol::TCP));
    });
    connect(cbProtocol, &QComboBox::currentIndexChanged, this, [this] { ProtocolChanged(); });
    connect(edPort, &QLineEdit::textChanged, this, &TBaseConnectFrame::PropertiesChange);
    connect(edPassword, &QLineEdit::textChanged, this, &TBaseConnectFrame::PropertiesChange);
    connect(edRole, &QLineEdit::textChanged, this, &TBaseConnectFrame::PropertiesChange);
    connect(edSecurity, &QComboBox::editTextChanged, this, &TBaseConnectFrame::PropertiesChange);
    // LibraryChanged goes first, so an embedded root it derives is already in place when the
    // change is announced.
    connect(edLibrary, &QComboBox::editTextChanged, this, [this] {
        LibraryChanged();
        PropertiesChange();
    });
    connect(deEmbRoot, &QLineEdit::textChanged, this, &TBaseConnectFrame::PropertiesChange);
    // Switching the choice toggles two buttons, one off and one on. Testing "on" reports the
    // switch once, and Loading keeps values set by code from starting an identification.
    connect(FAuthButtons, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on && !Embedded && !Loading)
            Changed(rgAuthType);
        UpdateControls();
    });
    connect(buAutoDetectLibrary, &QPushButton::clicked, this, [this] { DetectServerPreferences(); });
    // Gives the panels their first captions and, through UpdateControls, the controls their first
    // enabled state.
    UpdateVersionPanels();
}

TIFConnectFrame::~TIFConnectFrame()
{
    // An identification still running is let go here and frees itself later, so closing the frame
    // does not wait for the server.
    ForgetThread();
    // A focused host box reports its editing done when QWidget's destructor closes a
    // top-level frame, after this part of the object is gone: the controls tell it nothing more.
    for (QWidget* control : findChildren<QWidget*>())
        control->disconnect(this);
}

// Returns true when a host with the same name, port and tunnel kind is already registered, after
// telling the user and moving the focus to the host box. Without a host list nothing is refused.
bool TIFConnectFrame::RefuseRegisteredHost(int tunnelKind)
{
    TIFHosts* hosts = RegisteredHosts();
    if (!hosts ||
        !hosts->FindHost(GetHostName().toUtf8(), GetPort().toUtf8(), TDBConnectionType(tunnelKind)))
        return false;
    InformationMessage(
        LocalizeString(QStringLiteral("sDBHostAlreadyExistsFmt"),
                       QStringLiteral("Host '%s' already exists!\rYou can specify an existing host "
                                      "on the previous step."))
            .replace(QStringLiteral("%s"), FormatHostName(GetHostName(), GetPort(), tunnelKind)));
    cbHost->setFocus();
    return true;
}

QString TIFConnectFrame::GetHostName() const { return cbHost->currentText().trimmed(); }
void TIFConnectFrame::SetHostName(const QString& text) { cbHost->setEditText(text); }
QString TIFConnectFrame::GetLogin() const { return edLogin->text(); }
// The upper-casing handler reacts to typing only, so a stored lower-case login has to be converted
// here as well.
void TIFConnectFrame::SetLogin(const QString& text) { edLogin->setText(text.toUpper()); }

// The embedded protocol has neither password nor port: these getters and setters treat both as
// empty under it. A caller therefore sets the protocol before them, or a value given while
// Embedded is still selected is dropped.
QString TIFConnectFrame::GetPassword() const
{
    return GetProtocol() == TProtocol::Embedded ? QString() : edPassword->text();
}

void TIFConnectFrame::SetPassword(const QString& text)
{
    edPassword->setText(GetProtocol() == TProtocol::Embedded ? QString() : text);
}

QString TIFConnectFrame::GetPort() const
{
    return GetProtocol() == TProtocol::Embedded ? QString() : edPort->text().trimmed();
}

void TIFConnectFrame::SetPort(const QString& text)
{
    edPort->setText(GetProtocol() == TProtocol::Embedded ? QString() : text);
}

// On top of the base checks it needs a selected protocol and a library name, and for Embedded a
// root directory.
bool TIFConnectFrame::IsValid() const
{
    if (!TBaseConnectFrame::IsValid())
        return false;
    // An empty login is accepted for the embedded protocol, or for an authentication type other
    // than normal while its group is enabled. That enabled state comes from UpdateControls, so it
    // has to be up to date.
    if (GetLogin().isEmpty() && GetProtocol() != TProtocol::Embedded &&
        !(GetAuthType() != atNormal && rgAuthType->isEnabled()))
        return false;
    if (cbProtocol->currentIndex() < 0 || GetLibraryName().trimmed().isEmpty())
        return false;
    return GetProtocol() != TProtocol::Embedded || !deEmbRoot->text().trimmed().isEmpty();
}

int TIFConnectFrame::ProtocolIndexOf(TProtocol protocol) const
{
    return cbProtocol->findData(int(protocol));
}

TProtocol TIFConnectFrame::GetProtocol() const
{
    // With nothing selected the answer is TCP; IsValid checks the index itself to tell the two
    // apart.
    return cbProtocol->currentIndex() < 0 ? TCP : TProtocol(cbProtocol->currentData().toInt());
}

// Selects the item by its data value. A value not in the list gets an item of its own, so that
// loading and saving a registration does not change its protocol.
void TIFConnectFrame::SetProtocol(TProtocol protocol)
{
    int index = ProtocolIndexOf(protocol);
    if (index < 0) {
        // Windows-only protocols of stored registrations: kept, noted as not working here.
        const QString caption = protocol == SPX ? QStringLiteral("Novell SPX")
                                                : QStringLiteral("NetBEUI");
        cbProtocol->addItem(caption + QStringLiteral(" (not available here)"), int(protocol));
        index = cbProtocol->count() - 1;
    }
    // A real change of the index runs ProtocolChanged before this call returns, which can replace
    // the host name and clear the port.
    cbProtocol->setCurrentIndex(index);
}

TIFAuthType TIFConnectFrame::GetAuthType() const
{
    // checkedId is -1 when no button is checked, and the lower bound turns that into 0, the first
    // type.
    return TIFAuthType(std::max(0, FAuthButtons->checkedId()));
}

void TIFConnectFrame::SetAuthType(TIFAuthType type)
{
    // A value without a button leaves the current choice alone. A disabled button can still be
    // checked this way, so a stored type shows even where the user can't pick it.
    if (auto* button = FAuthButtons->button(int(type)))
        button->setChecked(true);
}

QString TIFConnectFrame::GetRole() const { return edRole->text().trimmed(); }
void TIFConnectFrame::SetRole(const QString& text) { edRole->setText(text); }
// The text comes back as typed, blanks included, so callers trim it before they use or store it.
QString TIFConnectFrame::GetLibraryName() const { return edLibrary->currentText(); }
void TIFConnectFrame::SetLibraryName(const QString& text) { edLibrary->setEditText(text); }
QString TIFConnectFrame::GetSecurityDatabase() const { return edSecurity->currentText(); }
void TIFConnectFrame::SetSecurityDatabase(const QString& text) { edSecurity->setEditText(text); }

// For Embedded the edit field is the source; for the other protocols it is the remembered Root,
// whose field is empty or hidden.
QString TIFConnectFrame::GetRootDirectory() const
{
    return GetProtocol() == TProtocol::Embedded ? WithoutTrailingSeparators(deEmbRoot->text())
                                                : Root;
}

void TIFConnectFrame::SetRootDirectory(const QString& root)
{
    // Root is kept for other protocols too, because ProtocolChanged offers it when the user
    // switches to Embedded later.
    Root = root;
    deEmbRoot->setText(GetProtocol() == TProtocol::Embedded ? WithoutTrailingSeparators(root)
                                                            : QString());
}

int TIFConnectFrame::GetClientKind() const { return GetServerKindFromName(ClientString); }

// Any negative parse result becomes exactly -1, the value UpdateVersionPanels compares with to
// recognise an unknown version. GetServerVersion does the same for the server.
double TIFConnectFrame::GetClientVersion() const
{
    const double v = ParseServerVersionNumber(ClientString, uint8_t(GetClientKind()));
    return v < 0 ? -1 : v;
}

int TIFConnectFrame::GetServerKind() const { return GetServerKindFromName(ServerString); }

double TIFConnectFrame::GetServerVersion() const
{
    const double v = ParseServerVersionNumber(ServerString, uint8_t(GetServerKind()));
    return v < 0 ? -1 : v;
}

TServerPlatform TIFConnectFrame::GetServerPlatform() const
{
    // The qualification is needed: the method's own name hides the function in the namespace.
    return harlock::GetServerPlatform(ServerString);
}

// Besides the base handling, every change puts off the pending identification by a full interval.
void TIFConnectFrame::Changed(QObject* control)
{
    TBaseConnectFrame::Changed(control);
    IdentifyTimer->stop();
    IdentifyTimer->start();
}

// Rebuilds the drop-down and keeps the text in the box, which clear() would wipe. Signals are
// blocked so that this passes for no edit of the host name.
void TIFConnectFrame::FillHostList()
{
    const QString text = cbHost->currentText();
    QSignalBlocker block(cbHost);
    cbHost->clear();
    // The numbers are the tags read when an entry is picked. The two fixed names come first, and a
    // remembered host equal to an entry already present is skipped.
    cbHost->addItem(QStringLiteral("localhost"), 2);
    cbHost->addItem(QStringLiteral("embedded"), 3);
    if (TIBAppSettings* settings = GetAppSettings())
        for (const QString& host : settings->GetHostList())
            if (!host.isEmpty() && cbHost->findText(host) < 0)
                cbHost->addItem(host, 0);
    cbHost->setEditText(text);
}

// Fills the lists and sets the values for a new host on this machine. Protocol comes before host
// name, port and password because changing it may overwrite or clear them.
void TIFConnectFrame::SetDefaults()
{
    FillHostList();
    QStringList security = LoadMRUList(kSecurityList);
    QStringList libraries = LoadMRUList(kLibraryList);
    if (!libraries.contains(kDefaultLibrary))
        libraries << kDefaultLibrary;
    // Adding items to an empty editable box puts the first one into its edit field. That is why
    // the security database is emptied explicitly further down and the default library is set
    // after its list.
    edSecurity->clear();
    edSecurity->addItems(security);
    edLibrary->clear();
    edLibrary->addItems(libraries);
    SetLibraryName(kDefaultLibrary);
    SetProtocol(TProtocol::Local);
    // The name is numbered when "localhost" is already registered, for example "localhost1", so
    // the defaults don't collide with an existing host.
    SetHostName(UniqueHostName(QStringLiteral("localhost")));
    SetLogin(QStringLiteral("SYSDBA"));
    SetPort(QStringLiteral("gds_db"));
    SetPassword({});
    SetSecurityDatabase({});
    UpdateVersionPanels();
}

// Remembers the library and the security database for the drop-downs of later dialogs. Empty
// values are not stored, and without a host name nothing is.
void TIFConnectFrame::SaveHistory()
{
    if (GetHostName().isEmpty())
        return;
    const QString library = GetLibraryName().trimmed();
    if (!library.isEmpty()) {
        QStringList list = LoadMRUList(kLibraryList);
        SaveMRUList(kLibraryList, list, library);
    }
    const QString security = GetSecurityDatabase().trimmed();
    if (!security.isEmpty()) {
        QStringList list = LoadMRUList(kSecurityList);
        SaveMRUList(kSecurityList, list, security);
    }
}

// Shows the values of a registered database, together with the server settings of its host if one
// is found. A database of another class is ignored.
void TIFConnectFrame::LoadFromDatabase(TMetaDatabase* database)
{
    auto* db = qobject_cast<TIFDatabase*>(database);
    if (!db)
        return;
    // While this is set, ProtocolChanged and the authentication buttons don't call Changed, so
    // loading does not count as an edit by the user there.
    TFlagScope loading(Loading);
    TIFHost* host = FindDatabaseHost(db);
    // The host's protocol wins over the database's own. It is set ahead of the host name, since a
    // switch to Local or Embedded writes a name of its own that the next line then replaces.
    SetProtocol(host ? host->GetProtocol() : db->GetProtocol());
    SetHostName(QString::fromUtf8(db->GetHost()));
    SetLogin(QString::fromUtf8(db->GetLogin()));
    SetPassword(db->StorePasswords() ? QString::fromUtf8(db->GetPassword()) : QString());
    SetRole(QString::fromUtf8(db->GetRole()));
    SetPort(QString::fromUtf8(db->GetPort()));
    // A database without a library of its own keeps the one already in the box.
    if (!db->GetLibraryName().isEmpty())
        SetLibraryName(QString::fromUtf8(db->GetLibraryName()));
    if (host)
        LoadServerSettings(host);
    UpdateVersionPanels();
}

// Writes the controls back to the database and to its host, if it has one; text is trimmed on the
// way.
void TIFConnectFrame::SaveToDatabase(TMetaDatabase* database)
{
    auto* db = qobject_cast<TIFDatabase*>(database);
    if (!db)
        return;
    db->SetHost(GetHostName().toUtf8());
    db->SetLogin(GetLogin().trimmed().toUtf8());
    db->SetPassword(GetPassword().toUtf8());
    db->SetProtocol(GetProtocol());
    db->SetRole(GetRole().toUtf8());
    db->SetPort(GetPort().toUtf8());
    db->SetLibraryName(GetLibraryName().trimmed().toUtf8());
    // This type logs in without a name and password, so the ones just written are emptied again.
    if (GetAuthType() == atWin32) {
        db->SetLogin({});
        db->SetPassword({});
    }
    // The host is looked up after the new values are in the database, not before.
    if (TIFHost* host = FindDatabaseHost(db))
        SaveServerSettings(host);
}

// The counterpart of LoadFromDatabase for a host, with the same order: protocol first, then the
// values that depend on it. The password is shown only when the host stores passwords.
void TIFConnectFrame::LoadFromHost(TIFHost* host)
{
    if (!host)
        return;
    TFlagScope loading(Loading);
    SetProtocol(host->GetProtocol());
    SetHostName(QString::fromUtf8(host->GetName()));
    SetLogin(host->GetLogin());
    SetPassword(host->StorePasswords ? host->GetPassword() : QString());
    SetLibraryName(host->GetLibraryName());
    SetRole(host->GetRole());
    SetPort(QString::fromUtf8(host->GetPort()));
    LoadServerSettings(host);
    UpdateVersionPanels();
}

void TIFConnectFrame::SaveToHost(TIFHost* host)
{
    if (!host)
        return;
    host->SetProtocol(GetProtocol());
    host->SetLogin(GetLogin().trimmed());
    host->SetPassword(GetPassword());
    host->SetRole(GetRole());
    host->SetName(GetHostName().toUtf8());
    host->SetPort(GetPort().toUtf8());
    host->SetLibraryName(GetLibraryName().trimmed());
    SaveServerSettings(host);
}

// Takes over what an earlier identification left in the host, so the panels can be filled without
// asking the server again.
void TIFConnectFrame::LoadServerSettings(TIFHost* host)
{
    if (!host)
        return;
    SetSecurityDatabase(host->GetDBName());
    ServerString = host->GetServerString();
    ClientString = host->GetClientString();
    // Embedded tells what the identification found, not what the protocol box says; without a
    // server string there has been no result, so it stays false.
    Embedded = host->IsEmbedded() && !ServerString.isEmpty();
    // Relies on the protocol being set already, because only Embedded shows the root in its field.
    SetRootDirectory(host->GetRoot());
    BinDirectory = host->BinDirectory;
    SetAuthType(host->GetAuthType());
    LastError = host->LastError();
    // After a failed attempt the stored permissions tell nothing, so all three are taken as
    // allowed; IdentificationDone does the same for a failure.
    if (HasPingError()) {
        IsSecurityAllowed = IsServiceAllowed = IsTCPAllowed = true;
    } else {
        IsSecurityAllowed = host->GetIsSecurityAllowed();
        IsServiceAllowed = host->GetIsServiceAllowed();
        IsTCPAllowed = host->GetIsTCPAllowed();
    }
}

// Stores the settings of the last identification with those the user entered, for both SaveToHost
// and SaveToDatabase.
void TIFConnectFrame::SaveServerSettings(TIFHost* host)
{
    if (!host)
        return;
    host->SetDBName(GetSecurityDatabase().trimmed());
    host->SetRoot(GetRootDirectory());
    host->SetServerString(ServerString);
    host->SetClientString(ClientString);
    host->SetIsSecurityAllowed(IsSecurityAllowed);
    host->SetIsServiceAllowed(IsServiceAllowed);
    host->SetIsTCPAllowed(IsTCPAllowed);
    // The embedded protocol is stored with normal authentication, whatever button is checked.
    host->SetAuthType(GetProtocol() == TProtocol::Embedded ? atNormal : GetAuthType());
}

// Brings the other controls in line with the newly selected protocol: host name, then port,
// password and root, and finally the panels.
void TIFConnectFrame::ProtocolChanged()
{
    {
        // The replaced name must not count as an edit of its own; the change is announced once
        // below. Switching to Local with "srv1" in the box gives "localhost", or "localhost1" when
        // that is registered. TCP leaves the name alone.
        QSignalBlocker block(cbHost);
        const QString host = GetHostName();
        if (GetProtocol() == TProtocol::Local && host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) != 0)
            SetHostName(UniqueHostName(QStringLiteral("localhost")));
        else if (GetProtocol() == TProtocol::Embedded &&
                 host.compare(QStringLiteral("embedded"), Qt::CaseInsensitive) != 0)
            SetHostName(UniqueHostName(QStringLiteral("embedded")));
    }
    if (GetProtocol() == TProtocol::Embedded) {
        // Clearing port and password belongs to the protocol change, so their own change signals
        // are held back.
        QSignalBlocker blockPort(edPort);
        QSignalBlocker blockPassword(edPassword);
        edPort->clear();
        edPassword->clear();
        // A root remembered from a load or an identification comes before the default one.
        deEmbRoot->setText(
            WithoutTrailingSeparators(Root.isEmpty() ? DefaultEmbeddedRoot() : Root));
    }
    if (!Loading)
        Changed(cbProtocol);
    UpdateVersionPanels();
}

// The root the embedded engine of the chosen library would use: the one the
// process already applied, else the library's own configured root.
QString TIFConnectFrame::DefaultEmbeddedRoot() const
{
    // A root already applied in the process comes first, ahead of the configuration of the library
    // chosen now.
    const QString inEffect = TFIBClientLibrary::RootInEffect();
    if (!inEffect.isEmpty())
        return inEffect;
    const QString library = GetLibraryName().trimmed();
    return library.isEmpty() ? QString() : TFIBClientLibrary::get(library)->ConfiguredRoot();
}

void TIFConnectFrame::LibraryChanged()
{
    // Fills the root only while it is empty, so a directory the user entered stays. With
    // "/opt/fb/libfbclient.so" as the library the root becomes "/opt/fb"; a bare name gives no
    // directory and changes nothing.
    if (GetProtocol() == TProtocol::Embedded && deEmbRoot->text().trimmed().isEmpty()) {
        const QFileInfo info(GetLibraryName().trimmed());
        if (info.isAbsolute())
            deEmbRoot->setText(info.absolutePath());
    }
}

// Gives up the current identification without waiting for it. A finished or never started thread
// is deleted here, while a running one is told to free itself at its end.
void TIFConnectFrame::ForgetThread()
{
    if (!FPingThread)
        return;
    THostPingThread* thread = FPingThread;
    // The frame's pointer is cleared before the thread is dealt with; a WaitForIdentification in
    // progress sees the difference and ends.
    FPingThread = nullptr;
    PingFinished = true;
    // The termination handler checks that the thread is still the frame's own, so a late
    // result of a forgotten thread is never taken.
    if (thread->isFinished())
        delete thread;
    else if (thread->isRunning())
        thread->FreeOnTerminate = true;
    else
        delete thread;
}

void TIFConnectFrame::StopIdentification()
{
    ForgetThread();
}

// Starts a new identification in place of any current one. Mode 0 refreshes the versions silently
// and 1 also adopts detected settings; 2 tests the connection and leaves the stored versions
// alone, 3 tests and refreshes them.
void TIFConnectFrame::StartIdentification(int mode)
{
    StopIdentification();
    auto* thread = new THostPingThread();
    thread->Mode = uint8_t(mode);
    // The controls are read here, before the thread starts, so the worker has its own set of
    // values and needs no widget.
    TIFServerIdent* ident = thread->Ident();
    ident->Host = GetHostName();
    ident->Port = GetPort();
    ident->Protocol = GetProtocol();
    ident->SetLibraryName(GetLibraryName().trimmed());
    ident->SetRoot(GetRootDirectory());
    ident->Login = GetLogin().trimmed();
    ident->Password = GetPassword();
    ident->DBName = GetSecurityDatabase().trimmed();
    // Detection is also given the directories of libraries in the drop-down.
    // "/opt/fb/lib/libfbclient.so" adds "/opt/fb/lib/" if that directory exists; bare names have
    // no directory and are passed over.
    if (mode == 1) {
        for (int i = 0; i < edLibrary->count(); ++i) {
            const QFileInfo info(edLibrary->itemText(i));
            if (info.isAbsolute() && QFileInfo(info.absolutePath()).isDir())
                ident->LibraryFolders << info.absolutePath() + QLatin1Char('/');
        }
    }
    // The two test modes use the chosen authentication and the permissions known so far, while the
    // other modes go without them.
    if (mode == 2 || mode == 3) {
        ident->AuthType = GetAuthType();
        ident->IsSecurityAllowed = IsSecurityAllowed;
        ident->IsServiceAllowed = IsServiceAllowed;
        ident->IsTCPAllowed = IsTCPAllowed;
    }
    // The tunnel is used when the SSH frame is enabled; its values are handed over in either case.
    if (SSHFrame) {
        ident->SetTunnelInUse(SSHFrame->isEnabled());
        SSHFrame->SaveToParams(ident);
    }
    // The thread can outlive the frame. The guarded pointer covers a destroyed frame, and the
    // comparison covers a thread that has been replaced since.
    QPointer<TIFConnectFrame> self(this);
    thread->OnTerminate = [self](TThread* t) {
        if (self && self->FPingThread == t)
            self->IdentificationDone(t);
    };
    // Set before Start, because the termination handler accepts a result only from the thread
    // stored here.
    FPingThread = thread;
    PingFinished = false;
    ++IdentificationCount;
    thread->Start();
}

// Takes over the result of the frame's current thread. The thread object itself stays until
// ForgetThread deletes it, at the next start or when the frame goes.
void TIFConnectFrame::IdentificationDone(TThread* t)
{
    auto* thread = static_cast<THostPingThread*>(t);
    const TIFServerIdent& ident = *thread->Ident();
    LastError = ident.LastError;
    const bool failed = ident.HasError();
    if (thread->Mode != 2) {
        // The setters below run the handlers of their controls; this keeps the authentication
        // buttons from restarting the timer.
        TFlagScope loading(Loading);
        ClientString = ident.ClientString;
        ServerString = ident.ServerString;
        Embedded = ident.UsesProtocol4() && !failed;
        IsSecurityAllowed = failed ? true : ident.IsSecurityAllowed;
        IsServiceAllowed = failed ? true : ident.IsServiceAllowed;
        IsTCPAllowed = failed ? true : ident.IsTCPAllowed;
        // IsAuthTypeSelectable reads the strings and the Embedded flag, so they have to be stored
        // before this check.
        if (!IsAuthTypeSelectable() || failed)
            SetAuthType(atNormal);
        if (thread->Mode == 1) {
            // Only values that were found replace the user's entries; an empty one means nothing
            // was detected and leaves the field as it is.
            if (!ident.Login.isEmpty())
                SetLogin(ident.Login);
            if (!ident.Password.isEmpty())
                SetPassword(ident.Password);
            if (!ident.DBName.isEmpty())
                SetSecurityDatabase(ident.DBName);
            const QString library = !ident.SuggestedLibraries.isEmpty()
                                        ? ident.SuggestedLibraries.constFirst()
                                        : ident.LibraryName();
            // A suggestion is taken only if it names an existing file, so a bare library name that
            // only the loader can resolve normally leaves the box unchanged.
            if (QFileInfo(library).isFile())
                SetLibraryName(library);
            if (IsAuthTypeSelectable() && !failed)
                SetAuthType(ident.AuthType);
            const QString bin = QDir(ident.Root).filePath(QStringLiteral("bin"));
            // The root is tested too, because with an empty one the path would mean a "bin"
            // directory under the working directory. A root of "/opt/fb" gives "/opt/fb/bin";
            // otherwise a product folder under the user's documents is used.
            if (!ident.Root.isEmpty() && QFileInfo(bin).isDir()) {
                BinDirectory = bin;
            } else {
                // The namespace function is meant here, which returns the server kind object; the
                // method of the same name returns a number.
                IServerKind* kind = harlock::GetServerKind();
                const QString product =
                    ReplaceInvalidFileChars(kind ? kind->GetProductFolderName() : QString());
                BinDirectory = QDir(QStandardPaths::writableLocation(
                                        QStandardPaths::DocumentsLocation))
                                   .filePath(product);
            }
        }
        // A result without a root keeps the one known before.
        if (!ident.Root.isEmpty())
            Root = ident.Root;
        // Called last, when the strings, permissions and directories already hold the new values.
        if (OnServerVersionChange)
            OnServerVersionChange(ServerString, GetServerKind(), GetServerVersion());
    }
    UpdateVersionPanels();
    // Set only for the time of TestConnection. A hook replaces the message boxes entirely, for
    // success and failure alike.
    if (ReportResult) {
        if (ReportHook)
            ReportHook(ident, failed);
        else if (failed)
            ReportIdentError(ident, true);
        else
            InformationMessage(Loc("sConnected", "Connected!"));
    }
    // Comes last on purpose: WaitForIdentification ends on this flag, so its caller finds the
    // result applied and any message already closed.
    PingFinished = true;
}

// Waits in a local event loop, so the window keeps painting and the thread's result can be
// delivered. Returns true at once if nothing is running, and false only when the user cancelled.
bool TIFConnectFrame::WaitForIdentification(bool showBox)
{
    if (!Identifying())
        return true;
    THostPingThread* thread = FPingThread;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(20);
    bool cancelled = false;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        // Ends the wait when the thread is done, and also when another one has taken its place or
        // it was given up.
        if (FPingThread != thread || PingFinished)
            loop.quit();
    });
    std::unique_ptr<QProgressDialog> box;
    if (showBox) {
        // A range of 0 to 0 shows a busy indicator, as the length of the attempt is unknown; the
        // minimum duration of 0 removes the usual delay before the box appears.
        box = std::make_unique<QProgressDialog>(Loc("sConnecting", "Connecting to the server..."),
                                                QStringLiteral("Cancel"), 0, 0, window());
        box->setObjectName(QStringLiteral("fmIdentifyWait"));
        box->setWindowModality(Qt::WindowModal);
        box->setMinimumDuration(0);
        QObject::connect(box.get(), &QProgressDialog::canceled, &loop, [&] {
            cancelled = true;
            loop.quit();
        });
        box->show();
    }
    poll.start();
    loop.exec();
    // Stops only the thread this call waited for; one started in the meantime goes on.
    if (cancelled && FPingThread == thread)
        StopIdentification();
    return !cancelled;
}

// Tests the connection and reports the outcome to the user. The result tells whether the test ran
// to its end, not whether the connection succeeded.
bool TIFConnectFrame::TestConnection()
{
    ReportResult = true;
    // A running timer means there are edits not yet identified, so mode 3 refreshes the stored
    // versions along with the test. Otherwise they are current and mode 2 leaves them alone.
    const int mode = IdentifyTimer->isActive() ? 3 : 2;
    IdentifyTimer->stop();
    StartIdentification(mode);
    const bool done = WaitForIdentification(true);
    ReportResult = false;
    return done;
}

void TIFConnectFrame::DetectServerPreferences()
{
    if (!IsPortValid(edPort->text().trimmed())) {
        WarningMessage(Fill(Loc("sServiceIsNotRegistered",
                                "Service %s/tcp is not defined in /etc/services file. Port will "
                                "be changed to default 3050"),
                            edPort->text().trimmed()));
        // The detection ends here after replacing the port, so the user sees the new value and
        // presses the button again.
        SetPort(QStringLiteral("3050"));
        return;
    }
    // The detection covers what the pending silent attempt would do, and starting that one as well
    // would replace this thread.
    IdentifyTimer->stop();
    ReportResult = false;
    StartIdentification(1);
    if (!WaitForIdentification(true) || !HasPingError())
        return;
    // This combination means the client library was not found, so the advice is about installing
    // or selecting one.
    if (GetPingStatus(LastError) == 2 && LastError.ApiError == 1)
        WarningMessage(Loc("sBothClientsNotFound",
                           "Unfortunately, required client library wasn't found in your system "
                           "automatically. Please check that an appropriate client is installed "
                           "in your system or select a client library manually."));
    else if (!IsServiceAllowed)
        WarningMessage(Loc("sServicesUnavailable",
                           "Dunmere is unable to define the security database automatically. "
                           "Service manager is unavailable on this server or the client library "
                           "doesn't support attachments to the service manager. Please define the "
                           "security database manually if you wish to manage users on this server "
                           "in the future."),
                       LastError.Message);
}

// Decides whether the authentication group is enabled. Client and server both have to be Firebird
// 2.1 or above: a 3.0 client with a 2.0 server gives false.
bool TIFConnectFrame::IsAuthTypeSelectable() const
{
    if (Embedded)
        return false;
    // After a failed attempt the versions are not reliable, so the choice is left open rather than
    // locked.
    if (HasPingError())
        return true;
    return GetClientKind() == skFirebird && GetServerKind() == skFirebird &&
           GetClientVersion() >= 2.1 && GetServerVersion() >= 2.1;
}

bool TIFConnectFrame::IsSecurityDatabaseEditable() const
{
    if (Embedded)
        return false;
    if (HasPingError())
        return true;
    const int kind = GetServerKind();
    // An InterBase 5.6 server allows the edit and a 7.5 one does not. An unknown version is -1 and
    // so passes the comparison.
    return kind != skFirebird && kind != skYaffil && GetServerVersion() < 6;
}

// Composes both panels and their hints from the stored strings and the last error, and ends with
// UpdateControls. It works on copies, so error captions never get into ServerString or
// ClientString.
void TIFConnectFrame::UpdateVersionPanels()
{
    QString client = ClientString;
    QString server = ServerString;
    FServerHint.clear();
    FLibraryHint.clear();
    const QString lastError = Loc("sLastError", "%s\r\n\r\nLast error:\r\n%s");
    auto hint = [&lastError](const QString& caption, const QString& detail) {
        // The first placeholder is replaced by position, as a plain replace would put the caption
        // into both; the second call then fills the one that is left.
        return QString(lastError).replace(lastError.indexOf(QStringLiteral("%s")), 2, caption)
            .replace(QStringLiteral("%s"), detail);
    };
    if (HasPingError()) {
        const int status = GetPingStatus(LastError);
        QString caption = GetConnectErrorText(status);
        QString detail = LastError.Message;
        if (LastError.ErrorCode > 0 && LastError.SQLCode < 0)
            detail = LocalizeString(QStringLiteral("idsIBError"),
                                    QStringLiteral("%sSQL Code: %d\r\nIB Error Number: %d"))
                         .replace(QStringLiteral("%s"), LastError.Message)
                         .replace(QStringLiteral("%d"), QString::number(LastError.SQLCode))
                         .replace(QStringLiteral("%d"), QString::number(LastError.ErrorCode));
        if (server.isEmpty())
            server = Loc("sUndefined", "not defined");
        // Status 2 concerns the client library, so its hint goes to the client panel; for any
        // other status the hint goes to the server panel.
        if (status == 2) {
            client = GetClientLibraryStateCaption(LastError.ApiError);
            if (LastError.ApiError == 1)
                detail = Fill(Loc("sClientsNotFound",
                                  "The following client library you've selected wasn't found in "
                                  "your system.\r\n%s\r\nPlease check that the path to this library "
                                  "exists and the library name is correct."),
                              GetLibraryName());
            FLibraryHint = hint(caption, detail);
        } else {
            if (client.isEmpty())
                client = GetClientLibraryStateCaption(1);
            if (status == 1) {
                if (LastError.ErrorCode == 335544721 || LastError.ErrorCode == 335544375)
                    caption = Loc("sCantConnect", "Cannot connect to the host: the server is "
                                                  "unreachable. Please check if the server is online.");
                else if (GetSecurityDatabase().trimmed().isEmpty() && IsSecurityAllowed &&
                         !Embedded && !IsServiceAllowed)
                    caption = Fill(Loc("sSecurityDBNotDefinedFmt",
                                       "You can't connect to the host '%s' because the security "
                                       "database isn't defined."),
                                   GetHostName());
            }
            FServerHint = hint(caption, detail);
        }
        // For errors not about the library the server panel shows the error caption in place of a
        // version, and keeps the version when there is no caption.
        if (status != 2)
            server = caption.isEmpty() ? server : caption;
    } else if (GetClientKind() != server_kinds::skNone && GetClientVersion() != -1) {
        // Without an error the pairing is checked and at most one hint is given: a library of the
        // other product comes first, and only then a server newer than its client.
        const int kind = GetServerKind();
        if (kind == skInterBase && GetClientKind() != skInterBase)
            FLibraryHint = Loc("sCantLoadIBClient",
                               "Firebird client library libfbclient.so is used for connection to the "
                               "Interbase server.\r\nInterbase database may not work properly.");
        else if ((kind == skFirebird || kind == skYaffil) && GetClientKind() == skInterBase)
            FLibraryHint = Loc("sCantLoadFBClient",
                               "Interbase client library libgds.so is used for connection to the "
                               "Firebird/Yaffil server.\r\nFirebird/Yaffil database may not work "
                               "properly.");
        else if (ServerMoreRecentThanClient(GetServerVersion(), GetClientVersion()))
            FLibraryHint = Loc("sServerMoreRecent",
                               "The version of server you try to connect to is higher than client "
                               "library version.\r\nDatabase may not work properly.");
    }
    paLibVersion->setText(Loc("sLibraryVersion", "Client") + QLatin1Char(' ') + client);
    paServerVersion->setText(Loc("sServer", "Server") + QLatin1Char(' ') + server);
    paLibVersion->setToolTip(FLibraryHint);
    paServerVersion->setToolTip(FServerHint);
    // The enabled state depends on the same strings, so it is renewed with every change of the
    // panels.
    UpdateControls();
}

// Derives the state of the controls from the current values alone, so it can be called at any time
// and in any order with other changes.
void TIFConnectFrame::UpdateControls()
{
    buAutoDetectLibrary->setEnabled(!GetHostName().isEmpty() && GetProtocol() != TProtocol::Embedded);
    const bool login = GetAuthType() != atWin32;
    laLogin->setEnabled(login);
    edLogin->setEnabled(login);
    // An embedded server takes no password unless it is InterBase 7.5 or above.
    const bool password =
        login && (!Embedded || (GetServerKind() == skInterBase && GetServerVersion() >= 7.5));
    laPassword->setEnabled(password);
    edPassword->setEnabled(password);
    // Two different things count here: Embedded is the identified kind of server, while the
    // protocol is the user's choice, and either can rule out a port.
    const bool port = !Embedded && GetProtocol() != TProtocol::Local;
    laPort->setEnabled(port);
    edPort->setEnabled(port);
    laSecurity->setEnabled(IsSecurityDatabaseEditable());
    edSecurity->setEnabled(IsSecurityDatabaseEditable());
    rgAuthType->setVisible(!Embedded);
    rgAuthType->setEnabled(IsAuthTypeSelectable());
    // The root shows as soon as the protocol is chosen, before an identification has confirmed it,
    // and stays visible for a server identified as embedded.
    const bool root = Embedded || GetProtocol() == TProtocol::Embedded;
    laEmbRoot->setVisible(root);
    deEmbRoot->setVisible(root);
}

} // namespace harlock
