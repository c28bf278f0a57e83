/*
 * Copies the connection settings, as UTF-8, between the pane's virtual getters and setters and a
 * registered database or a host object. A null object leaves both sides untouched. Setters may
 * make a pane's controls signal a change, so the quiet variants raise Loading for the length of
 * the copy and PropertiesChange reports nothing meanwhile.
 */
#include "servers/BaseConnectFm.h"

#include "metamodel/core/MetaDatabases.h"
#include "metamodel/core/MetaRepository.h"

namespace harlock {

TBaseConnectFrame::TBaseConnectFrame(QWidget* parent) : TLocalizedFrame(parent) {}

void TBaseConnectFrame::Changed(QObject* control)
{
    if (OnChange)
        OnChange(this, control);
}

void TBaseConnectFrame::LoadFromDatabase(TMetaDatabase* database)
{
    if (!database)
        return;
    SetHostName(QString::fromUtf8(database->GetHost()));
    SetPort(QString::fromUtf8(database->GetPort()));
    SetLogin(QString::fromUtf8(database->GetLogin()));
    SetPassword(QString::fromUtf8(database->GetPassword()));
}

void TBaseConnectFrame::SaveToHostObject(THost* host)
{
    if (!host)
        return;
    // The port is left out here and in LoadFromHostObject; a pane that has to carry it must
    // override both.
    host->SetHostName(GetHostName().toUtf8());
    host->SetUserName(GetLogin().toUtf8());
    host->SetPassword(GetPassword().toUtf8());
}

void TBaseConnectFrame::LoadFromHostObject(THost* host)
{
    if (!host)
        return;
    SetHostName(QString::fromUtf8(host->GetHostName()));
    SetLogin(QString::fromUtf8(host->GetUserName()));
    SetPassword(QString::fromUtf8(host->GetPassword()));
}

void TBaseConnectFrame::LoadFromDatabaseQuiet(TMetaDatabase* database)
{
    TFlagScope loading(Loading);
    LoadFromDatabase(database);
}

void TBaseConnectFrame::SaveToDatabase(TMetaDatabase* database)
{
    if (!database)
        return;
    database->SetHost(GetHostName().toUtf8());
    database->SetPort(GetPort().toUtf8());
    database->SetLogin(GetLogin().toUtf8());
    database->SetPassword(GetPassword().toUtf8());
}

void TBaseConnectFrame::SetDefaultsQuiet()
{
    TFlagScope loading(Loading);
    SetDefaults();
}

void TBaseConnectFrame::PropertiesChange()
{
    // sender() names the control only while a signal is being delivered; a direct call reports a
    // null control.
    if (!Loading)
        Changed(sender());
}

} // namespace harlock
