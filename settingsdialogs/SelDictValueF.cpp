/*
 * Lets the user pick one entry from a list of strings in a modal dialog. PickValue first checks
 * that there is something to offer, then fills the dialog through SetValues and reads the focused
 * row back once it is accepted.
 */
#include "settingsdialogs/SelDictValueF.h"

#include "shell/dialogs/OkCancelFr.h"
#include "widgets/core/Controls.h"
#include "widgets/treelist/TreeList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace harlock {

TfmSelDictValue::TfmSelDictValue(QWidget* parent) : TfmDialog(parent)
{
    setObjectName(QStringLiteral("fmSelDictValue"));
    resize(300, 320);
    auto* box = new QVBoxLayout(this);
    laValues = Named("laValues", new QLabel(this));
    box->addWidget(laValues);
    tlValues = new TcxTreeList(this, QStringLiteral("tlValues"));
    tlValues->CreateColumn();
    tlValues->SetShowHeader(false);
    tlValues->SetEditing(false);
    tlValues->setRootIsDecorated(false);
    box->addWidget(tlValues, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    frmOkCancel = CreateForm<TOkCancelFrame>(this);
    row->addWidget(frmOkCancel);
    row->addStretch(1);
    box->addLayout(row);
    connect(frmOkCancel->buOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(frmOkCancel->buCancel, &QPushButton::clicked, this, &QDialog::reject);
    tlValues->OnDblClick = [this](TcxTreeList*, const TcxTreeListHitTest& hit) {
        // A double click beside the rows has no node and is ignored.
        if (hit.Node && frmOkCancel->buOK->isEnabled())
            accept();
    };
}

void TfmSelDictValue::SetValues(const QStringList& values, const QString& caption, const QString& label)
{
    setWindowTitle(caption);
    laValues->setText(label);
    laValues->setVisible(!label.trimmed().isEmpty());
    tlValues->Clear();
    for (const QString& value : values)
        if (!value.trimmed().isEmpty())
            tlValues->Add()->SetTexts(0, value);
    // FocusedValue reads the focused row, so focusing the first one lets OK work at once. An empty
    // list has no first node.
    if (TcxTreeListNode* first = tlValues->Items(0)) {
        first->SetFocused(true);
        first->SetSelected(true);
    }
    frmOkCancel->buOK->setEnabled(tlValues->Count() > 0);
}

QString TfmSelDictValue::FocusedValue() const
{
    TcxTreeListNode* node = tlValues->FocusedNode();
    return node ? node->Texts(0) : QString();
}

bool PickValue(const QStringList& values, const QString& caption, QString& chosen, const QString& label)
{
    // Checked before the dialog is created, so a list of blanks shows no window.
    bool any = false;
    for (const QString& value : values)
        any = any || !value.trimmed().isEmpty();
    if (!any)
        return false;
    std::unique_ptr<TfmSelDictValue> dialog(CreateForm<TfmSelDictValue>());
    dialog->SetValues(values, caption, label);
    if (dialog->exec() != QDialog::Accepted)
        return false;
    // Written only after OK, so Cancel leaves the caller's text as it was. With no row focused the
    // result is empty and counts as no choice.
    chosen = dialog->FocusedValue();
    return !chosen.isEmpty();
}

} // namespace harlock
