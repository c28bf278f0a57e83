/*
 * Asks for user, password, role and, where needed, SSH settings and a client library, then writes
 * them back to a database, a host or a parameter list. The Ask functions decide whether a dialog
 * is needed and make a fresh one per call; an Execute method sets which panels show, loads the
 * entries, runs the dialog and saves on OK. Panel visibility doubles as state, because the save
 * methods skip a hidden SSH panel or library row. LoadingData mutes change tracking during loads,
 * and Changed decides whether the repository is written.
 */
#include "servers/LoginF.h"

#include "servers/BaseServer.h"
#include "servers/ConnectSSHFm.h"
#include "servers/IBConnectFm.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "shell/GlobalDm.h"
#include "widgets/core/Controls.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace harlock {

std::function<int(TfmLoginDialog*)> LoginDialogRunHook;

// Collects the text word by word; a word that grows to the width is cut there and gets a space, so
// that the label can wrap it. With characters 10 pixels wide and a width of 30, "abcdefg" becomes
// "abc def g".
QString WrapLoginInfoText(const QString& text, int width, const QFontMetrics& metrics, int* lines)
{
    // At least 1, because the line count below divides by it.
    const int usable = std::max(1, width);
    QString line, word;
    for (QChar c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char(' ')) {
            line += word + c;
            word.clear();
            continue;
        }
        word += c;
        if (metrics.horizontalAdvance(word) >= usable) {
            line += word + QLatin1Char(' ');
            word.clear();
        }
    }
    // The count is an estimate: the total width over the usable width, rounded up, measured before
    // the pending last word is appended. In the example "abc def " is 80 wide, and 80 / 30 rounds
    // up to 3.
    if (lines)
        *lines = int(std::ceil(double(metrics.horizontalAdvance(line)) / usable));
    return line + word;
}

TfmLoginDialog::TfmLoginDialog(QWidget* parent) : TBaseForm(parent)
{
    setObjectName(QStringLiteral("fmLoginDialog"));
    setWindowTitle(QStringLiteral("Database Login"));
    auto* layout = new QVBoxLayout(this);
    paInfo = Named("paInfo", new QWidget(this));
    auto* infoLayout = Unpadded(new QVBoxLayout(paInfo));
    laInfo = Named("laInfo", new QLabel(paInfo));
    laInfo->setFixedWidth(300);
    // The text comes with spaces where a long word is to break.
    laInfo->setWordWrap(true);
    infoLayout->addWidget(laInfo);
    layout->addWidget(paInfo);

    gbLogin = new QGroupBox(QStringLiteral(" Login info "), this);
    auto* form = new QFormLayout(gbLogin);
    auto edit = [this](const char* name) {
        auto* e = Named(name, new QLineEdit(this));
        // textChanged fires for setText too, so a load has to run under LoadingData or it would
        // count as an edit.
        connect(e, &QLineEdit::textChanged, this, &TfmLoginDialog::PropertiesChange);
        return e;
    };
    edUser = edit("edUser");
    // textEdited fires for typing but not for setText, so a loaded name keeps its case and this
    // handler does not call itself. setText moves the cursor to the end, hence the saved position.
    connect(edUser, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text != text.toUpper()) {
            const int pos = edUser->cursorPosition();
            edUser->setText(text.toUpper());
            edUser->setCursorPosition(pos);
        }
    });
    edPassword = edit("edPassword");
    edPassword->setEchoMode(QLineEdit::Password);
    edRole = edit("edRole");
    form->addRow(QStringLiteral("&User name"), edUser);
    form->addRow(QStringLiteral("&Password"), edPassword);
    form->addRow(QStringLiteral("&Role"), edRole);
    chSavePassword =
        Named("chSavePassword", new QCheckBox(QStringLiteral("Save password"), gbLogin));
    connect(chSavePassword, &QCheckBox::toggled, this, &TfmLoginDialog::PropertiesChange);
    form->addRow(QString(), chSavePassword);
    layout->addWidget(gbLogin);

    paSSH = Named("paSSH", new QGroupBox(QStringLiteral(" SSH login info "), this));
    auto* sshLayout = new QVBoxLayout(paSSH);
    frmSSH = new TConnectSSHFrame(paSSH);
    frmSSH->OnChange = [this](QObject*) { PropertiesChange(); };
    sshLayout->addWidget(frmSSH);
    layout->addWidget(paSSH);

    auto* libraryRow = new QWidget(this);
    auto* libraryLayout = Unpadded(new QHBoxLayout(libraryRow));
    laLibrary = new QLabel(QStringLiteral("Use library"), libraryRow);
    edLibrary = edit("edLibrary");
    laLibrary->setBuddy(edLibrary);
    libraryLayout->addWidget(laLibrary);
    libraryLayout->addWidget(edLibrary, 1);
    layout->addWidget(libraryRow);

    auto* buttons = new QDialogButtonBox(this);
    buOK = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    buOK->setObjectName(QStringLiteral("buOK"));
    buOK->setDefault(true);
    buCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    buCancel->setObjectName(QStringLiteral("buCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The dialog follows its size hint, so it shrinks when the SSH panel or the library row is
    // hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Nothing here clears Changed again, so an edit that the user takes back by hand still counts.
void TfmLoginDialog::PropertiesChange()
{
    if (!LoadingData)
        Changed = true;
}

// The dialog's own hook wins over the global one. With either set, exec is not called and the
// hook's result stands for the dialog's.
int TfmLoginDialog::Run()
{
    if (RunHook)
        return RunHook(this);
    if (LoginDialogRunHook)
        return LoginDialogRunHook(this);
    return exec();
}

void TfmLoginDialog::SetInfoText(const QString& text)
{
    const QFontMetrics metrics(laInfo->font());
    int lines = 0;
    // The text is wrapped 5 pixels narrower than the label, at 295 of its 300. The height gets two
    // spare lines: an estimate of 4 lines at 15 pixels each gives 15 * 6 = 90.
    const QString wrapped = WrapLoginInfoText(text, laInfo->width() - 5, metrics, &lines);
    laInfo->setText(wrapped);
    laInfo->setFixedHeight(metrics.height() * (lines + 2));
}

void TfmLoginDialog::ShowSSHPanel(bool visible)
{
    paSSH->setVisible(visible);
}

// The row shows only when it is allowed and the presence check does not find the library. The save
// methods later read this visibility to decide whether the name is written.
void TfmLoginDialog::ShowLibraryRow(const QString& name, bool allowed)
{
    const bool present = IsClientLibraryPresent(name);
    const bool show = allowed && !present;
    laLibrary->setVisible(show);
    edLibrary->setVisible(show);
    edLibrary->parentWidget()->setVisible(show);
}

bool TfmLoginDialog::ExecuteDatabase(TIFDatabase* database)
{
    SetInfoText(LocalizeString(QStringLiteral("sLoginDatabaseFmt"), QStringLiteral("Database: %s"))
                    .replace(QStringLiteral("%s"), QString::fromUtf8(database->GetAlias())));
    setWindowTitle(LocalizeMessage(QStringLiteral("sLoginDatabase"), QStringLiteral("Login Database")));
    // These two calls must come before the dialog runs, since they settle which parts
    // SaveDatabaseLogin writes.
    ShowSSHPanel(database->IsSSHConnection());
    ShowLibraryRow(QString::fromUtf8(database->GetLibraryName()), true);
    LoadDatabaseLogin(database);
    return RunAndSave([&] { SaveDatabaseLogin(database); });
}

// On OK save runs whether or not anything was edited; the repository is written only after an edit
// and if the global module exists. Any other result leaves the object as it was.
bool TfmLoginDialog::RunAndSave(const std::function<void()>& save)
{
    if (Run() != QDialog::Accepted)
        return false;
    save();
    if (Changed && dmGlobal())
        dmGlobal()->SaveRepository();
    return true;
}

void TfmLoginDialog::LoadDatabaseLogin(TIFDatabase* database)
{
    LoadingData = true;
    edUser->setText(QString::fromUtf8(database->GetLogin()));
    edPassword->setText(QString::fromUtf8(database->GetPassword()));
    // The protocol of a host that is found takes precedence over the database's own.
    TIFHost* host = FindDatabaseHost(database);
    const bool embedded = (host ? host->GetProtocol() : database->GetProtocol()) == Embedded;
    edPassword->setEnabled(!embedded);
    chSavePassword->setEnabled(!embedded);
    // For Embedded the box is cleared as well as disabled, so OK stores false for it.
    chSavePassword->setChecked(database->StorePasswords() && !embedded);
    edRole->setText(QString::fromUtf8(database->GetRole()));
    frmSSH->LoadFromParams(database);
    edLibrary->setText(QString::fromUtf8(database->GetLibraryName()));
    LoadingData = false;
}

void TfmLoginDialog::SaveDatabaseLogin(TIFDatabase* database)
{
    // User and role are trimmed, but the password is taken exactly as typed because spaces can be
    // part of it.
    database->SetLogin(edUser->text().trimmed().toUtf8());
    database->SetPassword(edPassword->text().toUtf8());
    database->SetStorePasswords(chSavePassword->isChecked());
    database->SetRole(edRole->text().trimmed().toUtf8());
    // isVisibleTo tells whether the panel would show if the dialog did. After exec the dialog is
    // hidden, and isVisible would be false for the panel in any case.
    if (paSSH->isVisibleTo(this))
        frmSSH->SaveToParams(database);
    if (edLibrary->isVisibleTo(this))
        database->SetLibraryName(edLibrary->text().toUtf8());
}

bool TfmLoginDialog::ExecuteHost(TIFHost* host)
{
    SetInfoText(LocalizeString(QStringLiteral("sLoginServerFmt"), QStringLiteral("Host: %s"))
                    .replace(QStringLiteral("%s"),
                             FormatHostName(QString::fromUtf8(host->GetName()),
                                            QString::fromUtf8(host->GetPort()),
                                            int32_t(host->GetConnectionType()))));
    setWindowTitle(LocalizeMessage(QStringLiteral("sLoginServer"), QStringLiteral("Login Host")));
    ShowSSHPanel(host->IsSSHConnection());
    ShowLibraryRow(host->GetLibraryName(), true);
    LoadHostLogin(host);
    return RunAndSave([&] { SaveHostLogin(host); });
}

void TfmLoginDialog::LoadHostLogin(TIFHost* host)
{
    LoadingData = true;
    edUser->setText(host->GetLogin());
    edPassword->setText(host->GetPassword());
    edRole->setText(host->GetRole());
    chSavePassword->setChecked(host->StorePasswords);
    frmSSH->LoadFromParams(host);
    // Remembered for SaveHostLogin, which therefore relies on this load having run first on the
    // same dialog.
    HostUsedSSH = host->IsSSHConnection();
    edLibrary->setText(host->GetLibraryName());
    LoadingData = false;
}

void TfmLoginDialog::SaveHostLogin(TIFHost* host)
{
    host->SetLogin(edUser->text().trimmed());
    host->SetPassword(edPassword->text());
    host->SetRole(edRole->text().trimmed());
    host->StorePasswords = chSavePassword->isChecked();
    // A host that used SSH at load time is set to dbctSSH before the SSH entries are written to
    // it.
    if (HostUsedSSH)
        host->SetConnectionType(dbctSSH);
    if (paSSH->isVisibleTo(this))
        frmSSH->SaveToParams(host);
    if (edLibrary->isVisibleTo(this))
        host->SetLibraryName(edLibrary->text());
}

// Works on the caller's list and flag alone: the repository is not saved, and both stay unchanged
// unless the dialog is accepted.
bool TfmLoginDialog::ExecuteParams(const QString& title, QStringList& params, bool& savePassword)
{
    ShowSSHPanel(false);
    ShowLibraryRow(QString(), false);
    SetInfoText(LocalizeString(QStringLiteral("sLoginDatabaseFmt"), QStringLiteral("Database: %s"))
                    .replace(QStringLiteral("%s"), title));
    setWindowTitle(LocalizeMessage(QStringLiteral("sLoginDatabase"), QStringLiteral("Login Database")));
    LoadParamsLogin(params);
    // LoadParamsLogin ends with LoadingData false, so the check box needs a guard of its own.
    LoadingData = true;
    chSavePassword->setChecked(savePassword);
    LoadingData = false;
    if (Run() != QDialog::Accepted)
        return false;
    SaveParamsLogin(params);
    savePassword = chSavePassword->isChecked();
    return true;
}

// Names are matched by prefix without regard to case, and the value is cut from the original line
// after the first '='. Thus "password=a=B" gives "a=B". A line without '=' gives an empty value, a
// later match replaces an earlier one, and a field without a matching line keeps its text.
void TfmLoginDialog::LoadParamsLogin(const QStringList& params)
{
    LoadingData = true;
    for (const QString& line : params) {
        const QString upper = line.toUpper();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString value = eq >= 0 ? line.mid(eq + 1) : QString();
        if (upper.startsWith(QStringLiteral("USER")))
            edUser->setText(value);
        else if (upper.startsWith(QStringLiteral("PASSWORD")))
            edPassword->setText(value);
        else if (upper.startsWith(QStringLiteral("SQL_ROLE_NAME")))
            edRole->setText(value);
    }
    LoadingData = false;
}

// The list is rebuilt with exactly three lines, even for empty entries, so anything else the
// caller had in it is dropped. LoadParamsLogin recognises the names written here by their
// prefixes.
void TfmLoginDialog::SaveParamsLogin(QStringList& params)
{
    params.clear();
    params << QStringLiteral("user_name=") + edUser->text().trimmed()
           << QStringLiteral("password=") + edPassword->text()
           << QStringLiteral("sql_role_name=") + edRole->text().trimmed();
}

bool AskHostLogin(TIFHost* host)
{
    if (!host)
        return false;
    // With atWin32 nothing is asked, and true lets the caller go on as after OK.
    if (host->GetAuthType() == atWin32)
        return true;
    TfmLoginDialog dialog;
    return dialog.ExecuteHost(host);
}

bool AskDatabaseLogin(TIFDatabase* database)
{
    if (!database)
        return false;
    // The authentication type is read from the host, so a database for which no host is found gets
    // the dialog.
    if (TIFHost* host = FindDatabaseHost(database); host && host->GetAuthType() == atWin32)
        return true;
    TfmLoginDialog dialog;
    return dialog.ExecuteDatabase(database);
}

bool AskParamsLogin(const QString& title, QStringList& params, bool& savePassword)
{
    TfmLoginDialog dialog;
    return dialog.ExecuteParams(title, params, savePassword);
}

// qobject_cast answers null for a null object, so that case ends in false too.
bool AskLogin(QObject* object)
{
    if (auto* database = qobject_cast<TIFDatabase*>(object))
        return AskDatabaseLogin(database);
    if (auto* host = qobject_cast<TIFHost*>(object))
        return AskHostLogin(host);
    return false;
}

} // namespace harlock
