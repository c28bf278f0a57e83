/*
 * Provides the OK, Cancel and Help buttons in two forms: a fixed-size frame that closes its dialog
 * and opens help by itself, and a plain layout row whose buttons are left unconnected.
 */
#include "shell/dialogs/OkCancelFr.h"

#include "shell/TolvBaseF.h"
#include "widgets/core/Controls.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

namespace harlock {

TOkCancelFrame::TOkCancelFrame(QWidget* parent) : TLocalizedFrame(parent)
{
    setObjectName(QStringLiteral("frmOkCancel"));
    int left = 0;
    // Places each button after the previous one: the lefts are 0, 83 and 166, and left ends at
    // 249. Taking off the last gap gives a frame 241 wide.
    auto make = [&](const char* name, const QString& caption) {
        auto* button = Named(name, new QPushButton(caption, this));
        button->setGeometry(left, 0, ButtonWidth, ButtonHeight);
        button->setCursor(Qt::PointingHandCursor);
        left += ButtonWidth + ButtonGap;
        return button;
    };
    buOK = make("buOK", QStringLiteral("&OK"));
    buCancel = make("buCancel", QStringLiteral("&Cancel"));
    buHelp = make("buHelp", QStringLiteral("&Help"));
    setFixedSize(left - ButtonGap, ButtonHeight);
    buOK->setDefault(true);
    connect(buOK, &QPushButton::clicked, this, [this] { ButtonClick(QDialog::Accepted); });
    // Cancel closes with 2, which is neither Accepted (1) nor Rejected (0), so a caller should
    // test for Accepted rather than for Rejected.
    connect(buCancel, &QPushButton::clicked, this, [this] { ButtonClick(2); });
    connect(buHelp, &QPushButton::clicked, this, &TOkCancelFrame::HelpClick);
}

void TOkCancelFrame::ButtonClick(int modalResult)
{
    // In a window that is not a QDialog the click does nothing.
    if (auto* dialog = qobject_cast<QDialog*>(window()))
        dialog->done(modalResult);
}

void TOkCancelFrame::HelpClick()
{
    TTolvBaseForm* form = FindBaseForm(parentWidget());
    // A help context of 0 means the form has no topic.
    if (form && form->HelpContext != 0)
        ShowHelpTopic(form->HelpContext);
}

TDialogButtons AddDialogButtonRow(QWidget* dialog, QBoxLayout* layout, bool help)
{
    TDialogButtons b;
    auto* row = new QHBoxLayout;
    // The leading stretch takes the spare width and pushes the buttons to the right.
    row->addStretch();
    b.OK = Named("buOK", new QPushButton(QStringLiteral("OK"), dialog));
    b.OK->setDefault(true);
    b.Cancel = Named("buCancel", new QPushButton(QStringLiteral("Cancel"), dialog));
    row->addWidget(b.OK);
    row->addWidget(b.Cancel);
    // Without help, b.Help stays null, so the caller must check it before connecting.
    if (help) {
        b.Help = Named("buHelp", new QPushButton(QStringLiteral("&Help"), dialog));
        row->addWidget(b.Help);
    }
    layout->addLayout(row);
    return b;
}

} // namespace harlock
