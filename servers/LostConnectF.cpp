/*
 * Prompts the user when a connection is lost and turns the choice into an action for the caller.
 * LostConnectionPrompt, installed as the restore error hook, stops the retry timer of a database,
 * fills the dialog through Setup and hands back the action that done has set. The disconnect
 * itself runs inside done, before the dialog closes, and goes through the explorer window.
 */
#include "servers/LostConnectF.h"

#include "ibmodel/IBConnection.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "servers/BaseServer.h"
#include "settings/IBOptions.h"
#include "shell/GlobalDm.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/Controls.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyle>
#include <QVBoxLayout>

namespace harlock {

std::function<int(TfmLostConnect*)> LostConnectRunHook;

TfmLostConnect::TfmLostConnect(QWidget* parent) : TfmDialog(parent)
{
    setObjectName(QStringLiteral("fmLostConnect"));
    setWindowTitle(QStringLiteral("Connection Lost"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    // The dialog takes the size of its message and choices.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto* top = new QHBoxLayout;
    imIcon = Named("imIcon", new QLabel(this));
    imIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    imIcon->setAlignment(Qt::AlignCenter);
    top->addWidget(imIcon, 0, Qt::AlignTop);
    laMessage = Named("laMessage", new QLabel(this));
    laMessage->setWordWrap(true);
    laMessage->setMinimumWidth(360);
    laMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    top->addWidget(laMessage, 1);
    outer->addLayout(top);
    auto* choices = new QVBoxLayout;
    choices->setContentsMargins(44, 4, 0, 4);
    rbDisconnect = Named("rbDisconnect", new QRadioButton(QStringLiteral("Disconnect"), this));
    // Preselected, so closing the dialog without picking anything disconnects.
    rbDisconnect->setChecked(true);
    rbReconnect = Named("rbReconnect", new QRadioButton(QStringLiteral("Try to reconnect"), this));
    choices->addWidget(rbDisconnect);
    choices->addWidget(rbReconnect);
    outer->addLayout(choices);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buClose = Named("buClose", new QPushButton(QStringLiteral("Close"), this));
    buClose->setDefault(true);
    buttons->addWidget(buClose);
    outer->addLayout(buttons);
    connect(buClose, &QPushButton::clicked, this, &QDialog::accept);
}

void TfmLostConnect::Setup(QObject* owner, const QString& text, TOnLostConnectAction action)
{
    FOwner = owner;
    FAction = action;
    laMessage->setText(text);
}

// QDialog's accept and reject both end here, so Esc carries out the selected choice just as the
// Close button does. FClosing turns away a second call that arrives while the disconnect or its
// error message is still running.
void TfmLostConnect::done(int result)
{
    if (FClosing)
        return;
    FClosing = true;
    if (rbDisconnect->isChecked()) {
        // A failing disconnect is shown; the connection is closed all the same.
        try {
            DisconnectOwner();
        } catch (const std::exception& error) {
            ErrorMessage(QString::fromUtf8(error.what()));
        }
        FAction = laCloseConnect;
    } else {
        FAction = laWaitRestore;
    }
    TfmDialog::done(result);
    FClosing = false;
}

void TfmLostConnect::DisconnectOwner()
{
    // Closing the windows saves nothing and asks nothing: the connection is gone.
    TBaseConfirmations* confirmations = AppConfirmations();
    const bool savedConfirm = confirmations && confirmations->SaveObject;
    if (confirmations)
        confirmations->SaveObject = false;
    // Puts the setting back on every way out, including the early return without an explorer and
    // an exception that done reports.
    const auto restoreConfirm = qScopeGuard([confirmations, savedConfirm] {
        if (confirmations)
            confirmations->SaveObject = savedConfirm;
    });

    // Other visible modal dialogs are cancelled before the windows close; this dialog and any
    // dialog that is its ancestor are left alone.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog && dialog != this && dialog->isVisible() && dialog->isModal() &&
            !dialog->isAncestorOf(this))
            dialog->reject();
    }

    // Without an explorer window nothing is disconnected, yet done still sets laCloseConnect.
    IExplorerWindow* explorer = GetExplorerWindow();
    if (!explorer)
        return;
    if (auto* database = qobject_cast<TIFDatabase*>(FOwner.data())) {
        // A second loss reported while the windows close must not start a new wait.
        TpFIBDatabase* fib = database->GetFIBDatabase();
        auto savedHandler = fib ? std::exchange(fib->OnLostConnect, nullptr) : nullptr;
        const auto restoreHandler = qScopeGuard([fib, &savedHandler] {
            if (fib)
                fib->OnLostConnect = std::move(savedHandler);
        });
        explorer->DisconnectDatabase(database);
        // The timer and the lost mark are touched only if the connection is really down
        // afterwards. The handler returns later still, when the guard runs at the end of this
        // block.
        if (fib && !fib->Connected()) {
            fib->StopRestoreTimer();
            if (database->Controller())
                database->Controller()->SetConnectionLost(false);
        }
    } else if (auto* host = qobject_cast<TIFHost*>(FOwner.data())) {
        // The explorer gets the host as formatted text, not as a pointer, so name, port and
        // connection type must still be those it was listed with.
        explorer->DisconnectHost(FormatHostName(QString::fromUtf8(host->GetName()),
                                                QString::fromUtf8(host->GetPort()),
                                                int32_t(host->GetConnectionType())));
    }
}

void LostConnectionPrompt(QObject* owner, const QString& text, TOnLostConnectAction& action)
{
    // No second attempt (and no second dialog) while the user decides.
    if (auto* database = qobject_cast<TIFDatabase*>(owner))
        if (TpFIBDatabase* fib = database->GetFIBDatabase())
            fib->StopRestoreTimer();
    TfmLostConnect dialog;
    // The caller's action goes in as the starting value and comes back unchanged if a run hook
    // returns without closing the dialog.
    dialog.Setup(owner, text, action);
    if (LostConnectRunHook)
        LostConnectRunHook(&dialog);
    else
        dialog.exec();
    action = dialog.Action();
}

// Replaces whatever hook was set before; RemoveLostConnectionHandler clears the hook and does not
// bring an earlier one back.
void InstallLostConnectionHandler()
{
    RestoreErrorHook() = MakeRestoreErrorHook(&LostConnectionPrompt);
}

void RemoveLostConnectionHandler()
{
    RestoreErrorHook() = nullptr;
}

} // namespace harlock
