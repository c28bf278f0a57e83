/*
 * Wraps a hex editor widget in a frame with a status bar, file and edit actions and an optional
 * context menu. The editor holds the bytes, the modified flag and the read-only state; the frame
 * only passes calls on and mirrors the state in the status bar and the actions. Editor changes
 * refresh the status and then reach the host through OnChange. The context menu exists only after
 * SetMenuManager has received a manager.
 */
#include "dataview/editors/HexEditorFm.h"

#include "dataview/editors/FramePopup.h"

#include "foundation/locale/LanguageSource.h"
#include "metamodel/servers/ServerKind.h"
#include "widgets/core/Actions.h"

#include <QFileDialog>
#include <QMouseEvent>

namespace harlock {

THexEditorFm::THexEditorFm(QWidget* parent) : TLocalizedFrame(parent)
{
    setObjectName(QStringLiteral("HexEditorFm"));
    FHexEditor = new THexEditor(this, QStringLiteral("HexEditor"));
    FHexEditor->setCursor(Qt::IBeamCursor);
    QFont font(QStringLiteral("Courier"), 12);
    font.setStyleHint(QFont::Monospace);
    FHexEditor->setFont(font);
    // Mouse presses arrive at the viewport, not at the editor itself, so the filter for the
    // context menu sits there.
    FHexEditor->viewport()->installEventFilter(this);
    FStatusBar = NewFrameStatusBar(this, QStringLiteral("StatusBar"), {80, 100, 50});
    StackFramePanes(this, {FHexEditor, FStatusBar}, FHexEditor);

    aLoadFromFile = FrameActions()->Add(QStringLiteral("aLoadFromFile"), QStringLiteral("&Load From File..."),
                                        TextToShortCut(QStringLiteral("Ctrl+O")));
    aSaveToFile = FrameActions()->Add(QStringLiteral("aSaveToFile"), QStringLiteral("&Save To File..."),
                                      TextToShortCut(QStringLiteral("Ctrl+S")));
    aReadOnly = FrameActions()->Add(QStringLiteral("aReadOnly"), QStringLiteral("&Read Only"));
    aReadOnly->SetAutoCheck(true);
    aReadOnly->setCheckable(true);
    aUndo = FrameActions()->Add(QStringLiteral("aUndo"), QStringLiteral("Undo"), TextToShortCut(QStringLiteral("Ctrl+Z")));
    aDelete = FrameActions()->Add(QStringLiteral("aDelete"), QStringLiteral("Delete"),
                                  TextToShortCut(QStringLiteral("Ctrl+Del")));
    aLoadFromFile->OnExecute = [this](TAction*) {
        // An empty name means the dialog was cancelled, and nothing is loaded.
        if (const QString name = AskFileName(false); !name.isEmpty())
            LoadFromFile(name);
    };
    aSaveToFile->OnExecute = [this](TAction*) {
        if (const QString name = AskFileName(true); !name.isEmpty())
            SaveToFile(name);
    };
    aReadOnly->OnExecute = [this](TAction*) {
        // The toggle goes by the editor's state, not by the check mark, which is then set from the
        // editor so that both agree.
        SetReadOnly(!GetReadOnly());
        aReadOnly->setChecked(GetReadOnly());
    };
    aUndo->OnExecute = [this](TAction*) {
        if (FHexEditor->CanUndo())
            FHexEditor->Undo();
    };
    aDelete->OnExecute = [this](TAction*) {
        // Checked here as well, so the command does nothing in a read-only view even if its
        // enabled state is out of date.
        if (!GetReadOnly())
            FHexEditor->DeleteSelection();
    };
    FrameActions()->OnUpdate = [this](QAction*, bool& handled) {
        // One pass sets the state of the frame's actions, whichever action asked; handled tells
        // the list that no more is needed.
        ActionListUpdate();
        handled = true;
    };
    FHexEditor->OnChange = [this](THexEditor*) {
        WriteStatus();
        if (OnChange)
            OnChange(this);
    };
    // Refreshes the status only; the host's OnChange is not called, as the state changed and not
    // the data.
    FHexEditor->OnStateChanged = [this](THexEditor*) { WriteStatus(); };
    WriteStatus();
}

THexEditorFm::~THexEditorFm()
{
    // The child editor outlives this body and is destroyed by the base class, so its callbacks,
    // which capture this, are dropped first.
    OnChange = nullptr;
    FHexEditor->OnChange = nullptr;
    FHexEditor->OnStateChanged = nullptr;
    FreeFramePopup(FPopupMenu);
}

QString THexEditorFm::AskFileName(bool save)
{
    if (OnFileDialog)
        return OnFileDialog(save);
    const QString filter = Loc("sAllFiles", "All files") + QStringLiteral(" (*)");
    return save ? QFileDialog::getSaveFileName(this, QString(), QString(), filter)
                : QFileDialog::getOpenFileName(this, QString(), QString(), filter);
}

bool THexEditorFm::LoadFromFile(const QString& fileName)
{
    const bool loaded = FHexEditor->LoadFromFile(fileName);
    // Runs after a failed load too, so the panels show whatever the editor now holds.
    WriteStatus();
    return loaded;
}

bool THexEditorFm::SaveToFile(const QString& fileName) const
{
    return FHexEditor->SaveToFile(fileName);
}

bool THexEditorFm::GetReadOnly() const
{
    return FHexEditor->ReadOnlyView();
}

void THexEditorFm::SetReadOnly(bool value)
{
    FHexEditor->SetReadOnlyView(value);
    aReadOnly->setChecked(value);
    WriteStatus();
}

bool THexEditorFm::IsModified() const
{
    return FHexEditor->Modified();
}

void THexEditorFm::SetModified(bool value)
{
    FHexEditor->SetModified(value);
    WriteStatus();
}

void THexEditorFm::Clear()
{
    // Emptied without an undo step: undo must never bring back another record's bytes.
    if (FHexEditor->DataSize() > 0)
        FHexEditor->SetData(QByteArray());
    // Runs for an empty editor too: a value whose bytes were all deleted has size 0 but may still
    // be marked modified.
    SetModified(false);
}

void THexEditorFm::SetMenuManager(TBarManager* manager)
{
    // The old menu goes before the new manager is stored; a null manager leaves the frame without
    // a menu.
    FreeFramePopup(FPopupMenu);
    FMenuManager = manager;
    if (manager)
        FPopupMenu = BuildFramePopup(manager, objectName(), QStringLiteral("HexEditorPopupMenu"),
                                     {{aDelete, true}, {aUndo, true}});
}

void THexEditorFm::ActionListUpdate()
{
    WriteStatus();
    const bool readOnly = GetReadOnly();
    // Saving needs data but not write access, so it stays enabled in a read-only view.
    aSaveToFile->setEnabled(FHexEditor->DataSize() > 0);
    aUndo->setEnabled(!readOnly && FHexEditor->CanUndo());
    aDelete->setEnabled(!readOnly && FHexEditor->SelCount() > 0);
    aLoadFromFile->setEnabled(!readOnly);
}

void THexEditorFm::WriteStatus()
{
    const bool hasData = FHexEditor->DataSize() > 0;
    const QPoint cell = FHexEditor->CurrentCell();
    // The row comes first: a cell with y 3 and x 10 shows as " 3: 10".
    FStatusBar->SetPanelText(0, hasData ? QString::asprintf(" %d: %d", cell.y(), cell.x()) : QString());
    FStatusBar->SetPanelText(1, FHexEditor->Modified() ? Loc("sModified", "Modified") : QString());
    QString state;
    // The first match wins: an empty read-only view shows "(No Data)", and the insert mode shows
    // only when there is data that can be edited.
    if (!hasData)
        state = Loc("sNoData", "(No Data)");
    else if (GetReadOnly())
        state = Loc("sReadOnly", "Read Only");
    else if (FHexEditor->InsertMode())
        state = Loc("sInsertMode2", "Insert");
    else
        state = Loc("sOverWriteMode2", "Overwrite");
    FStatusBar->SetPanelText(2, state);
}

bool THexEditorFm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FHexEditor->viewport() && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton && FPopupMenu) {
        // The states are refreshed before the menu opens, so Delete and Undo match the current
        // selection and undo history.
        ActionListUpdate();
        FPopupMenu->Popup(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        // The press is consumed and does not reach the editor; without a menu it takes the normal
        // path below.
        return true;
    }
    return TLocalizedFrame::eventFilter(watched, event);
}

void THexEditorFm::focusInEvent(QFocusEvent* event)
{
    FStatusBar->SetPanelText(2, Loc("sNoData", "(No Data)"));
    TLocalizedFrame::focusInEvent(event);
}

} // namespace harlock
