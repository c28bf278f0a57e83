/*
 * Edits the address of an HTTP tunnel script and keeps a history of the addresses used.
 * InitDefaults fills the combo box from the stored list, LoadFromParams and SaveToParams exchange
 * the address with a tunnel object, and SaveHistory records it. Edits pass through
 * PropertiesChange, which calls OnChange unless Loading is set.
 */
#include "servers/ConnectHTTPFm.h"

#include "servers/IFServerHelpers.h"

#include "metamodel/servers/TunnelClasses.h"
#include "widgets/core/Controls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace harlock {

namespace {
const QString kHTTPUrls = QStringLiteral("HTTPUrls");
}

TConnectHTTPFrame::TConnectHTTPFrame(QWidget* parent) : TLocalizedFrame(parent)
{
    setObjectName(QStringLiteral("frmConnectHTTP"));
    auto* grid = Unpadded(new QGridLayout(this));
    laURL = Named("laURL", new QLabel(QStringLiteral("U&RL"), this));
    cbURL = Named("cbURL", new QComboBox(this));
    cbURL->setEditable(true);
    // Typed text must not enter the list by itself; the history changes only through SaveHistory.
    cbURL->setInsertPolicy(QComboBox::NoInsert);
    laURL->setBuddy(cbURL);
    grid->addWidget(laURL, 0, 0);
    grid->addWidget(cbURL, 0, 1);
    grid->setColumnStretch(1, 1);
    connect(cbURL, &QComboBox::editTextChanged, this, &TConnectHTTPFrame::PropertiesChange);
}

QString TConnectHTTPFrame::DefaultURL()
{
    return QStringLiteral("http://www.webserver.example/tolvproxy.php");
}

void TConnectHTTPFrame::InitDefaults()
{
    // Clearing and refilling the box emits editTextChanged, which Loading keeps from OnChange. The
    // earlier value is restored so that a caller already loading stays silent.
    const bool wasLoading = Loading;
    Loading = true;
    const QStringList urls = LoadMRUList(kHTTPUrls);
    cbURL->clear();
    cbURL->addItems(urls);
    cbURL->setEditText(urls.isEmpty() ? DefaultURL() : urls.first());
    Loading = wasLoading;
}

void TConnectHTTPFrame::SaveHistory()
{
    const QString url = GetURL();
    if (url.isEmpty() || url.compare(DefaultURL(), Qt::CaseInsensitive) == 0)
        return;
    QStringList list = LoadMRUList(kHTTPUrls);
    SaveMRUList(kHTTPUrls, list, url);
}

bool TConnectHTTPFrame::IsValid() const { return !GetURL().isEmpty(); }

QString TConnectHTTPFrame::GetURL() const { return cbURL->currentText().trimmed(); }

void TConnectHTTPFrame::SaveToParams(IHTTPTunnel* params) const
{
    if (params)
        params->SetURL(GetURL());
}

void TConnectHTTPFrame::LoadFromParams(IHTTPTunnel* params)
{
    // A missing tunnel or an empty address leaves the text already shown in place.
    if (!params || params->GetURL().isEmpty())
        return;
    cbURL->setEditText(params->GetURL());
}

void TConnectHTTPFrame::PropertiesChange()
{
    if (!Loading && OnChange)
        OnChange(this, sender());
}

} // namespace harlock
