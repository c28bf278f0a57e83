/*
 * Captures one key combination through a read-only field whose text is the sole store of the
 * pending shortcut. EditShortCut fills the field, runs the dialog and reads the text back on OK.
 * In between, eventFilter takes the field's key events, CapturedShortCut turns a press into a
 * shortcut or scNone, and KeyPressed shows the result as text.
 */
#include "settingsdialogs/ShortCutEditF.h"

#include "foundation/locale/LanguageSource.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/OkCancelFr.h"
#include "widgets/core/Controls.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace harlock {

TfmShortCutEdit::TfmShortCutEdit(QWidget* parent) : TfmDialog(parent)
{
    setObjectName(QStringLiteral("fmShortCutEdit"));
    setWindowTitle(LocalizeMessage(QStringLiteral("sEditShortcut"), QStringLiteral("Edit Shortcut")));
    auto* outer = new QVBoxLayout(this);
    edShortCut = Named("edShortCut", new QLineEdit(this));
    edShortCut->setReadOnly(true);
    // The filter gets the field's keys before the field and the dialog do, which is how Tab, Enter
    // and Escape can be captured.
    edShortCut->installEventFilter(this);
    outer->addWidget(edShortCut);
    frmOkCancel = Named("frmOkCancel", CreateForm<TOkCancelFrame>(this));
    // The focus stays in the field.
    for (QPushButton* button : {frmOkCancel->buOK, frmOkCancel->buCancel, frmOkCancel->buHelp})
        if (button)
            button->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(frmOkCancel);
    setFocusProxy(edShortCut);
    resize(280, 90);
}

void TfmShortCutEdit::InitHelpContext()
{
    TfmDialog::InitHelpContext();
    HelpContext = 11119;
}

TShortCut TfmShortCutEdit::ShortCut() const
{
    return TextToShortCut(edShortCut->text());
}

void TfmShortCutEdit::SetShortCut(TShortCut shortCut)
{
    edShortCut->setText(ShortCutToText(shortCut));
}

TShortCut CapturedShortCut(int qtKey, Qt::KeyboardModifiers modifiers)
{
    switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
    case Qt::Key_Pause:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_unknown:
        return scNone;
    default:
        break;
    }
    if (modifiers & Qt::MetaModifier)
        return scNone;
    // Modifier bits outside these four are dropped before the conversion. Ctrl+Shift+K keeps both
    // modifiers, while Meta+K has already returned scNone.
    return KeyCombinationToShortCut(
        QKeyCombination(modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier),
                        Qt::Key(qtKey)));
}

bool TfmShortCutEdit::KeyPressed(int qtKey, Qt::KeyboardModifiers modifiers)
{
    const TShortCut shortCut = CapturedShortCut(qtKey, modifiers);
    if (shortCut == scNone)
        return false;
    edShortCut->setText(ShortCutToText(shortCut));
    return true;
}

bool TfmShortCutEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edShortCut && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Escape and Enter are keys to capture as well; they never close the dialog here.
        if (event->type() == QEvent::ShortcutOverride) {
            // Qt sends ShortcutOverride before it looks up shortcuts; accepting it makes the same
            // keys come back as a KeyPress, which is captured below.
            event->accept();
            return true;
        }
        KeyPressed(key->key(), key->modifiers());
        // Consumed even when KeyPressed refuses the key, so a lone Shift leaves the earlier text
        // in place.
        return true;
    }
    return TfmDialog::eventFilter(watched, event);
}

bool EditShortCut(TShortCut& shortCut)
{
    std::unique_ptr<TfmShortCutEdit> dialog(CreateForm<TfmShortCutEdit>());
    dialog->SetShortCut(shortCut);
    // On Cancel the caller's variable keeps its value.
    if (dialog->exec() != QDialog::Accepted)
        return false;
    shortCut = dialog->ShortCut();
    return true;
}

} // namespace harlock
