/*
 * Hosts a rich-text editor with its ruler, status bar and actions, and keeps them in step with the
 * text. A formatting action runs its OnExecute, which calls a formatting method that edits the
 * document or the typing format and ends in SelectionChange. Typing takes another road: the
 * document's contentsChange signal calls Changed directly. Two flags hold these paths apart:
 * FLoading mutes contentsChange while code edits the document, and FUpdating makes the formatting
 * methods return while SelectionChange copies the caret's attributes outward. Loading and clearing
 * end in SetModified(false), so the host hears no OnChange for them.
 */
#include "dataview/editors/RichEditorFm.h"

#include "dataview/editors/FramePopup.h"

#include "foundation/locale/LanguageSource.h"
#include "metamodel/servers/ServerKind.h"
#include "settings/IBOptions.h"
#include "widgets/core/Actions.h"
#include "widgets/print/PrintPreview.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPrinter>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextList>

namespace harlock {

// Build order matters: the handlers and SelectionChange use the child widgets and action fields
// without null checks, so both sets must exist before the signals are connected and
// SelectionChange first runs.
TRichEditorFm::TRichEditorFm(QWidget* parent) : TLocalizedFrame(parent)
{
    setObjectName(QStringLiteral("RichEditorFm"));
    FRuler = new TRichRuler(this, QStringLiteral("Ruler"));
    FEditor = new TRichEdit(this, QStringLiteral("Editor"));
    FEditor->setLineWrapMode(QTextEdit::WidgetWidth);
    FEditor->document()->setDocumentMargin(6);
    FEditor->setContextMenuPolicy(Qt::NoContextMenu);
    // Context menu events over the text arrive at the viewport, not at FEditor itself, so the
    // filter that opens the popup sits there.
    FEditor->viewport()->installEventFilter(this);
    // Panel 0 is written by SelectionChange and panels 1 to 3 by WriteStatus, so the order here
    // must match those indexes.
    FStatusBar = NewFrameStatusBar(this, QStringLiteral("StatusBar"), {120, 60, 60, 50});
    StackFramePanes(this, {FRuler, FEditor, FStatusBar}, FEditor);

    struct TDef {
        // A pointer to member lets the loop below store the new action in its own field through
        // this->*Field.
        TAction* TRichEditorFm::* Field;
        const char* Name;
        const char* Caption;
        const char* Hint;
    };
    const TDef defs[] = {
        {&TRichEditorFm::aOpenFile, "aOpenFile", "Load...", "Load From File"},
        {&TRichEditorFm::aSaveFile, "aSaveFile", "Save As...", "Save To File"},
        {&TRichEditorFm::aRichPrint, "aRichPrint", "Print...", "Print"},
        {&TRichEditorFm::aRichCut, "aRichCut", "Cut", "Cut To Clipboard"},
        {&TRichEditorFm::aRichCopy, "aRichCopy", "Copy", "Copy To Clipboard"},
        {&TRichEditorFm::aRichPaste, "aRichPaste", "Paste", "Paste From Clipboard"},
        {&TRichEditorFm::aRichUndo, "aRichUndo", "Undo", "Undo"},
        {&TRichEditorFm::aRichBold, "aRichBold", "Bold", "Bold"},
        {&TRichEditorFm::aRichItalic, "aRichItalic", "Italic", "Italic"},
        {&TRichEditorFm::aRichUnderline, "aRichUnderline", "Underline", "Underline"},
        {&TRichEditorFm::aRichLeftAlign, "aRichLeftAlign", "Align Left", "Align Left"},
        {&TRichEditorFm::aRichRightAlign, "aRichRightAlign", "Align Right", "Align Right"},
        {&TRichEditorFm::aRichCenterAlign, "aRichCenterAlign", "Center", "Center"},
        {&TRichEditorFm::aRichBullets, "aRichBullets", "Bullets", "Bullets|Enter bullet mode"},
        {&TRichEditorFm::aFontName, "aFontName", "Font Name", "Font Name"},
        {&TRichEditorFm::aFontSize, "aFontSize", "Font Size", "Font Size"},
        {&TRichEditorFm::aSelectAll, "aSelectAll", "Select All", "Select All"},
    };
    for (const TDef& def : defs) {
        TAction* action = FrameActions()->Add(QString::fromLatin1(def.Name), QString::fromUtf8(def.Caption));
        action->SetHint(QString::fromUtf8(def.Hint));
        if (action->objectName() != QLatin1String("aOpenFile") && action->objectName() != QLatin1String("aSaveFile"))
            action->SetCategory(QStringLiteral("RichEdit"));
        this->*def.Field = action;
    }
    int group = 10;
    // Bold, italic and underline get groups 10, 11 and 12, one apiece, because they can be on
    // together; the three alignments share group 20.
    for (TAction* style : {aRichBold, aRichItalic, aRichUnderline}) {
        style->setCheckable(true);
        style->SetGroupIndex(group++);
    }
    for (TAction* align : {aRichLeftAlign, aRichRightAlign, aRichCenterAlign}) {
        align->setCheckable(true);
        align->SetGroupIndex(20);
    }
    // The tag travels back through sender->Tag() into SetAlignment, so it has to be a
    // TParagraphAlignment value.
    aRichLeftAlign->SetTag(paLeft);
    aRichRightAlign->SetTag(paRight);
    aRichCenterAlign->SetTag(paCenter);
    aRichLeftAlign->setChecked(true);
    aRichBullets->setCheckable(true);

    aRichPrint->OnExecute = [this](TAction*) { Print(); };
    aRichCut->OnExecute = [this](TAction*) { FEditor->cut(); };
    aRichCopy->OnExecute = [this](TAction*) { FEditor->copy(); };
    aRichPaste->OnExecute = [this](TAction*) { FEditor->paste(); };
    aSelectAll->OnExecute = [this](TAction*) { FEditor->selectAll(); };
    aRichUndo->OnExecute = [this](TAction*) {
        if (FEditor->document()->isUndoAvailable())
            FEditor->undo();
    };
    aRichBold->OnExecute = [this](TAction*) { ToggleBold(); };
    aRichItalic->OnExecute = [this](TAction*) { ToggleItalic(); };
    aRichUnderline->OnExecute = [this](TAction*) { ToggleUnderline(); };
    for (TAction* align : {aRichLeftAlign, aRichRightAlign, aRichCenterAlign})
        align->OnExecute = [this](TAction* sender) { SetAlignment(sender->Tag()); };
    aRichBullets->OnExecute = [this](TAction*) { ToggleBullets(); };
    // Triggering these two does nothing; a font name or size is applied through SetFontName and
    // SetFontSize, which need a value an action does not carry.
    aFontName->OnExecute = [](TAction*) {};
    aFontSize->OnExecute = [](TAction*) {};
    FrameActions()->OnUpdate = [this](QAction*, bool& handled) {
        ActionListUpdate();
        handled = false;
    };

    // Qt emits contentsChange for formatting as well as for text, which is why the formatting
    // methods raise FLoading and call Changed themselves, once per command.
    connect(FEditor->document(), &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
        if (!FLoading && (removed || added))
            Changed();
    });
    // A selection can change while the caret stays put, so both signals are needed. One user step
    // may raise both, and SelectionChange must therefore stay harmless when run twice.
    connect(FEditor, &QTextEdit::cursorPositionChanged, this, &TRichEditorFm::SelectionChange);
    connect(FEditor, &QTextEdit::selectionChanged, this, &TRichEditorFm::SelectionChange);
    FRuler->OnIndentsChanged = [this](const TParagraphIndents& indents) {
        if (GetReadOnly())
            return;
        // FLoading is not raised here, so a contentsChange caused by the new indents reaches
        // Changed by itself.
        FEditor->SetParagraphIndents(indents);
        SelectionChange();
    };
    // Of several dropped files the first is loaded. The read-only test belongs here because
    // LoadFromFile does not make one.
    FEditor->OnFilesDropped = [this](const QStringList& files) {
        if (!files.isEmpty() && !GetReadOnly())
            LoadFromFile(files.front());
    };

    // The next typed text starts in the application's font.
    QTextCharFormat start;
    start.setFontFamilies(QStringList{QApplication::font().family()});
    // pointSizeF is -1 for a font sized in pixels, and the size then falls back to 8 points.
    start.setFontPointSize(QApplication::font().pointSizeF() > 0 ? QApplication::font().pointSizeF() : 8);
    FEditor->setCurrentCharFormat(start);
    SelectionChange();
    WriteStatus();
    // Bound to the language while the editor is empty (see TBlobFrame).
    AfterConstruction();
}

// The child widgets are destroyed by the base class, after this class's members are gone. Cutting
// callbacks and signals first keeps a late signal from the editor or its document from running
// handlers on a half-destroyed frame.
TRichEditorFm::~TRichEditorFm()
{
    OnChange = nullptr;
    OnSelectionChange = nullptr;
    disconnect(FEditor, nullptr, this, nullptr);
    disconnect(FEditor->document(), nullptr, this, nullptr);
    FreeFramePopup(FPopupMenu);
}

// The flag and the status panel are set before OnChange, so a host that asks IsModified() in its
// handler gets true.
void TRichEditorFm::Changed()
{
    SetModified(true);
    if (OnChange)
        OnChange(this);
}

void TRichEditorFm::SetModified(bool value)
{
    FModified = value;
    // Only the cleared state is passed down to the editor; a true value lives in FModified alone.
    if (!value)
        FEditor->SetModified(false);
    WriteStatus();
}

bool TRichEditorFm::GetReadOnly() const
{
    return FEditor->isReadOnly();
}

void TRichEditorFm::SetReadOnly(bool value)
{
    FEditor->setReadOnly(value);
    WriteStatus();
}

void TRichEditorFm::Clear()
{
    {
        // The rollback restores the earlier value instead of false, so a call nested in another
        // muted step leaves that step muted.
        const QScopedValueRollback<bool> loading(FLoading, true);
        // QTextEdit::clear drops the undo history too, so this cannot be undone.
        FEditor->clear();
    }
    SetModified(false);
}

// For a selection Qt reports the format at the caret's end, not a mix. If "ab" is selected with
// the caret after a bold "b", the answer is bold, and ToggleBold then makes both letters normal.
QTextCharFormat TRichEditorFm::CurrentAttributes() const
{
    const QTextCursor cursor = FEditor->textCursor();
    return cursor.hasSelection() ? cursor.charFormat() : FEditor->currentCharFormat();
}

void TRichEditorFm::FormatCharacters(const QTextCharFormat& format)
{
    // Guards against an echo: when SelectionChange fills the host's controls, their change
    // handlers may call back here and would format text that was only being displayed.
    if (FUpdating)
        return;
    if (FEditor->textCursor().hasSelection()) {
        // The document change fires the change event.
        {
            const QScopedValueRollback<bool> loading(FLoading, true);
            QTextCursor cursor = FEditor->textCursor();
            cursor.mergeCharFormat(format);
            // Also covers what is typed next. Both merges can touch the document, and with
            // FLoading raised they still add up to the single Changed below.
            FEditor->mergeCurrentCharFormat(format);
        }
        Changed();
    } else {
        // The next typed text: no document change, no event.
        QTextCharFormat next = FEditor->currentCharFormat();
        // Merging keeps what was already pending: bold chosen first and size 12 after it gives
        // bold 12-point typing.
        next.merge(format);
        FEditor->setCurrentCharFormat(next);
    }
    // A format change moves neither caret nor selection, so the check states have to be refreshed
    // by hand.
    SelectionChange();
}

void TRichEditorFm::SetFontName(const QString& name)
{
    QTextCharFormat f;
    f.setFontFamilies(QStringList{name});
    FormatCharacters(f);
}

void TRichEditorFm::SetFontSize(int points)
{
    if (points <= 0)
        return;
    QTextCharFormat f;
    f.setFontPointSize(points);
    FormatCharacters(f);
}

void TRichEditorFm::ToggleBold()
{
    QTextCharFormat f;
    // Uses the same threshold as SelectionChange, so button and toggle agree: Black (900) counts
    // as bold and goes to Normal, DemiBold (600) does not and goes to Bold.
    f.setFontWeight(CurrentAttributes().fontWeight() >= QFont::Bold ? QFont::Normal : QFont::Bold);
    FormatCharacters(f);
}

void TRichEditorFm::ToggleItalic()
{
    QTextCharFormat f;
    f.setFontItalic(!CurrentAttributes().fontItalic());
    FormatCharacters(f);
}

void TRichEditorFm::ToggleUnderline()
{
    QTextCharFormat f;
    f.setFontUnderline(!CurrentAttributes().fontUnderline());
    FormatCharacters(f);
}

void TRichEditorFm::SetAlignment(int alignment)
{
    if (FUpdating)
        return;
    // A value outside the enum, such as 7, falls through to left.
    const Qt::Alignment align = alignment == paRight ? Qt::AlignRight : alignment == paCenter ? Qt::AlignHCenter : Qt::AlignLeft;
    {
        const QScopedValueRollback<bool> loading(FLoading, true);
        FEditor->SetParagraphAlignment(align);
    }
    Changed();
    SelectionChange();
}

void TRichEditorFm::ToggleBullets()
{
    if (FUpdating)
        return;
    const bool on = !FEditor->Bullets();
    {
        const QScopedValueRollback<bool> loading(FLoading, true);
        FEditor->SetBullets(on);
        // Read after SetBullets, so the rule works on the indents the paragraph has now. Switching
        // on raises a left indent of 0 to 10 but leaves 25 alone; switching off sets it to 0
        // whatever it was.
        TParagraphIndents indents = FEditor->ParagraphIndents();
        if (on && indents.Left < 10)
            indents.Left = 10;
        else if (!on)
            indents.Left = 0;
        FEditor->SetParagraphIndents(indents);
    }
    // The paragraph changed whether or not text is selected: the value must take it.
    Changed();
    SelectionChange();
}

void TRichEditorFm::SetMenuManager(TBarManager* manager)
{
    // The old popup goes first, so repeated calls do not pile up menus; a null manager builds no
    // new one.
    FreeFramePopup(FPopupMenu);
    FMenuManager = manager;
    if (manager)
        FPopupMenu = BuildFramePopup(manager, objectName(), QStringLiteral("RichEditorPopupMenu"),
                                     {{aRichCut, false},
                                      {aRichCopy, false},
                                      {aRichPaste, false},
                                      {aSelectAll, false},
                                      {aRichUndo, true},
                                      {aRichPrint, true}});
}

// A file that cannot be opened returns false before anything is touched: text, file name and
// modified flag stay as they were.
bool TRichEditorFm::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    {
        const QScopedValueRollback<bool> loading(FLoading, true);
        FEditor->LoadFromStream(file);
    }
    FFileName = fileName;
    // Both values go into one arg() call, so a file name containing "%2" is not taken for a
    // placeholder.
    setWindowTitle(QStringLiteral("%1 - %2").arg(QFileInfo(fileName).fileName(), QApplication::applicationName()));
    FEditor->setFocus();
    SetModified(false);
    return true;
}

// Paper size and document name are set before the dialog is asked for. False means either a
// cancelled dialog, which stays silent, or a failed print, which shows a message.
bool TRichEditorFm::Print()
{
    QPrinter printer(QPrinter::HighResolution);
    SetReportPaperSize(printer);
    printer.setDocName(FFileName);
    if (!AskFramePrinter(printer, window(), OnPrintDialog))
        return false;
    if (FEditor->Print(printer) > 0)
        return true;
    ShowPrintFailure(window(), PrintFailureText(printer));
    return false;
}

void TRichEditorFm::ActionListUpdate()
{
    // Commands that alter the text need a writable editor; copying and selecting stay available in
    // read-only mode.
    const bool readOnly = GetReadOnly();
    const bool hasText = !FEditor->document()->isEmpty();
    const bool selected = FEditor->textCursor().hasSelection();
    aSaveFile->setEnabled(hasText);
    aRichPrint->setEnabled(hasText && aRichPrint->isEnabled());
    aSelectAll->setEnabled(hasText);
    aOpenFile->setEnabled(!readOnly);
    aRichPaste->setEnabled(!readOnly);
    aRichCut->setEnabled(!readOnly && selected);
    aRichCopy->setEnabled(selected);
    aRichUndo->setEnabled(!readOnly && FEditor->document()->isUndoAvailable());
}

void TRichEditorFm::SelectionChange()
{
    {
        // Keeps formatting calls inert until the block ends, OnSelectionChange included, and then
        // restores the value a host may have set through SetUpdating.
        const QScopedValueRollback<bool> updating(FUpdating, true);
        FRuler->ShowIndents(FEditor->ParagraphIndents());
        const QTextCharFormat attributes = CurrentAttributes();
        aRichBold->setChecked(attributes.fontWeight() >= QFont::Bold);
        aRichItalic->setChecked(attributes.fontItalic());
        aRichUnderline->setChecked(attributes.fontUnderline());
        aRichBullets->setChecked(FEditor->Bullets());
        const Qt::Alignment align = FEditor->alignment();
        aRichRightAlign->setChecked(align & Qt::AlignRight);
        aRichCenterAlign->setChecked(align & Qt::AlignHCenter);
        // Left is the fallback for whatever is neither right nor centred, justified text included.
        aRichLeftAlign->setChecked(!(align & (Qt::AlignRight | Qt::AlignHCenter)));
        if (OnSelectionChange)
            OnSelectionChange(this);
    }
    const QTextCursor cursor = FEditor->textCursor();
    FStatusBar->SetPanelText(0, QStringLiteral("Line: %1   Col: %2")
                                    .arg(cursor.blockNumber() + 1, 3)
                                    .arg(cursor.positionInBlock() + 1, 3));
}

void TRichEditorFm::WriteStatus()
{
    FStatusBar->SetPanelText(1, FModified ? Loc("sModified", "Modified") : QString());
    FStatusBar->SetPanelText(2, GetReadOnly() ? Loc("sReadOnly", "Read Only") : QString());
    FStatusBar->SetPanelText(3, FEditor->overwriteMode() ? QStringLiteral("OVR") : QStringLiteral("INS"));
}

bool TRichEditorFm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FEditor->viewport() && event->type() == QEvent::ContextMenu) {
        if (FPopupMenu) {
            // Refreshes the enabled states first, so the menu opens matching the current selection
            // and read-only mode.
            ActionListUpdate();
            FPopupMenu->Popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        }
        // The event is consumed even without a popup, so no other context menu appears in its
        // place.
        return true;
    }
    return TLocalizedFrame::eventFilter(watched, event);
}

} // namespace harlock
