/*
 * Lets the user choose between a registered host and a new one. The constructor lists the hosts in
 * a combo box, each item carrying its host pointer as data, and GetSelectedHost and SelectHost
 * translate between item and host. A null host stands for "new host" in both directions. With no
 * hosts to list, the frame is fixed on the new host and takes no input.
 */
#include "servers/DBPlacementFm.h"

#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "shell/GlobalDm.h"
#include "widgets/core/Controls.h"
#include "widgets/core/ImageLists.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace harlock {

TIFHosts* RegisteredHosts()
{
    // The cast gives nullptr for a repository of another type, so callers must handle that as well
    // as a missing data module.
    auto* repository = dmGlobal() ? qobject_cast<TIFRepository*>(dmGlobal()->Repository()) : nullptr;
    return repository ? repository->GetIFHosts() : nullptr;
}

// A host named "alpha" with port "3051" over SSH reads "alpha:3051 (SSH)"; without port or tunnel
// it is just "alpha".
QString HostItemCaption(TIFHost* host)
{
    QString text = QString::fromUtf8(host->GetName());
    if (!host->GetPort().isEmpty())
        text += QLatin1Char(':') + QString::fromUtf8(host->GetPort());
    if (host->GetConnectionType() == dbctSSH)
        text += QStringLiteral(" (SSH)");
    else if (host->GetConnectionType() == dbctHTTP)
        text += QStringLiteral(" (HTTP)");
    return text;
}

TDBPlacementFrame::TDBPlacementFrame(QWidget* parent, TIFHosts* hosts) : TLocalizedFrame(parent)
{
    setObjectName(QStringLiteral("frmDBPlacement"));
    auto* layout = new QVBoxLayout(this);
    rbExistingHost = Named(
        "rbExistingHost",
        new QRadioButton(
            QStringLiteral("Database is located on the host already registered in Dunmere"), this));
    rbNewHost = Named("rbNewHost",
                      new QRadioButton(QStringLiteral("Database is located on a new host"), this));
    laHostName = new QLabel(QStringLiteral("Host name"), this);
    cbHostName = Named("cbHostName", new QComboBox(this));
    laHostName->setBuddy(cbHostName);
    layout->addWidget(rbExistingHost);
    layout->addWidget(laHostName);
    layout->addWidget(cbHostName);
    layout->addWidget(rbNewHost);
    layout->addStretch();
    rbExistingHost->setChecked(true);
    if (!hosts)
        hosts = RegisteredHosts();
    for (int32_t i = 0; hosts && i < hosts->Count(); ++i) {
        TIFHost* host = hosts->GetItem(i);
        // The item keeps a plain pointer, not ownership, so the hosts must outlive the frame. It
        // is stored as QObject* because SelectHost searches for that same type.
        cbHostName->addItem(HostItemCaption(host), QVariant::fromValue<QObject*>(host));
    }
    if (cbHostName->count() == 0) {
        rbNewHost->setChecked(true);
        for (QWidget* w : {static_cast<QWidget*>(rbExistingHost), static_cast<QWidget*>(rbNewHost),
                           static_cast<QWidget*>(laHostName), static_cast<QWidget*>(cbHostName)})
            w->setEnabled(false);
    } else {
        // Done before connecting, so the initial choice does not call OnChange.
        cbHostName->setCurrentIndex(0);
        auto changed = [this] {
            UpdateEnabled();
            if (OnChange)
                OnChange();
        };
        // One radio button is enough: the two exclude each other, so choosing a new host also
        // toggles this one.
        connect(rbExistingHost, &QRadioButton::toggled, this, changed);
        connect(cbHostName, &QComboBox::currentIndexChanged, this, changed);
    }
}

void TDBPlacementFrame::UpdateEnabled()
{
    // An empty list keeps the disabled state set by the constructor.
    if (cbHostName->count() == 0)
        return;
    laHostName->setEnabled(rbExistingHost->isChecked());
    cbHostName->setEnabled(rbExistingHost->isChecked());
}

bool TDBPlacementFrame::IsValid() const
{
    return rbNewHost->isChecked() || cbHostName->currentIndex() >= 0;
}

TIFHost* TDBPlacementFrame::GetSelectedHost() const
{
    if (!rbExistingHost->isChecked() || cbHostName->currentIndex() < 0)
        return nullptr;
    return qobject_cast<TIFHost*>(cbHostName->currentData().value<QObject*>());
}

// A host that is null or not in the list selects "new host". The changes go through the connected
// signals, so OnChange may run, even more than once.
void TDBPlacementFrame::SelectHost(TIFHost* host)
{
    const int index = host ? cbHostName->findData(QVariant::fromValue<QObject*>(host)) : -1;
    if (index < 0) {
        rbNewHost->setChecked(true);
    } else {
        cbHostName->setCurrentIndex(index);
        rbExistingHost->setChecked(true);
    }
    UpdateEnabled();
}

} // namespace harlock
