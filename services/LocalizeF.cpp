/*
 * Edits the messages of an InterBase message file in a grid that shows each number, its current
 * text and its text as loaded. FMessages holds the data and the grid mirrors it: node i shows
 * FMessages.Rows[i], so an edit changes the row first and UpdateRow then copies it to the grid.
 * Loading and importing replace the rows and rebuild the grid with FillGrid. The menu, navigation
 * and toolbar commands share one set of actions, whose handler shows errors and then refreshes
 * what is enabled. Two dialogs change a text and ask for a number, and the functions set in
 * LocalizeHooks take the place of dialogs and messages.
 */
#include "services/LocalizeF.h"

#include "foundation/locale/LanguageSource.h"
#include "servers/IFServerHelpers.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/treelist/TreeList.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace harlock {

namespace {

// The pointer does not own the window. It turns null by itself when the window is destroyed, so
// ShowMessageFileEditor then makes a new one instead of using a dead one.
QPointer<TfmLocalize> gEditor;

// Returns the dialog's result code, so a hook must answer QDialog::Accepted for the caller to use
// what was entered.
int Run(QDialog* dialog)
{
    return LocalizeHooks().Run ? LocalizeHooks().Run(dialog) : dialog->exec();
}

void ShowError(const QString& text)
{
    if (LocalizeHooks().Error)
        LocalizeHooks().Error(text);
    else
        ErrorMessage(text);
}

// An empty result means the choice was cancelled; the callers test for it before they touch a
// file. A hook gets the whole filter text, while the Qt dialog gets only the part before "|" with
// the extension added.
QString AskFileName(bool save, const QString& filter, const QString& extension)
{
    if (LocalizeHooks().FileName)
        return LocalizeHooks().FileName(save, filter, extension);
    QFileDialog dialog;
    dialog.setNameFilter(filter.section(QLatin1Char('|'), 0, 0) + QStringLiteral(" (*.") + extension +
                         QLatin1Char(')'));
    // Qt adds the suffix when the typed name has none, so saving as "list" with "txt" gives
    // "list.txt".
    dialog.setDefaultSuffix(extension);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

QString MessageFilesFilter() { return Loc("sInterBaseMessageFiles", "InterBase Message Files (*.msg)|*.msg"); }
QString TextFilesFilter() { return Loc("sTextFiles", "Text files") + QStringLiteral(" (*.txt)|*.TXT"); }

// The editor's "\n" escapes as line breaks and back.
QString ToMemo(const QString& text)
{
    return QString(text).replace(QLatin1String("\\n"), QLatin1String("\n")).replace(QLatin1String("\\t"), QLatin1String("\t"));
}

QString FromMemo(QString text)
{
    // Escape then gets text whose line ends are line feeds alone.
    text.remove(QLatin1Char('\r'));
    return TMessageFile::Escape(text);
}

} // namespace

TLocalizeHooks& LocalizeHooks()
{
    // Made on the first call and shared from then on. A hook set through the returned reference
    // stays in force until it is replaced, and an empty one leaves the normal dialog in use.
    static TLocalizeHooks hooks;
    return hooks;
}

// ---------------------------------------------------------------- editor window

TfmLocalize* TfmLocalize::Instance() { return gEditor.data(); }

// The order of the steps matters: the navigation items and toolbar buttons need the actions made
// in the loop, and the signals connected before it may already call UpdateActions, which returns
// early until the actions exist.
TfmLocalize::TfmLocalize(QWidget* parent) : TfmBaseChildWithNavBar(parent)
{
    setObjectName(QStringLiteral("fmLocalize"));
    SetObjectName(Loc("sIBMessagesEditor", "InterBase Messages Editor"));
    gEditor = this;
    resize(820, 560);
    auto* box = Unpadded(new QVBoxLayout(ClientPanel()));
    tlMessages = new TcxTreeList(ClientPanel(), QStringLiteral("tlMessages"));
    tlMessages->CreateColumn(Loc("sDECNumbers", "Number (DEC)"), QStringLiteral("tlMessagesLine"))->SetWidth(110);
    tlMessages->CreateColumn(Loc("sText", "Text"), QStringLiteral("tlMessagesText"))->SetWidth(330);
    tlMessages->CreateColumn(Loc("sOriginalText", "Original Text"), QStringLiteral("tlMessagesOriginal"))->SetWidth(330);
    tlMessages->setRootIsDecorated(false);
    tlMessages->setUniformRowHeights(true);
    // Single cells are selected, not whole rows, because the current column tells Find which of
    // the two texts to search.
    tlMessages->setSelectionBehavior(QAbstractItemView::SelectItems);
    box->addWidget(tlMessages, 1);
    FStatus = Named("lbStatus", new QLabel(ClientPanel()));
    box->addWidget(FStatus);

    // The colour comes from the two shown cells and not from the message row, so a changed text is
    // marked only after UpdateRow has written it. A selected cell keeps its selection colour.
    tlMessages->OnCustomDrawCell = [this](TcxTreeList*, QPainter*, TcxTreeListCustomDrawInfo& info) {
        if (info.Node && !info.Selected && info.Node->Texts(1) != info.Node->Texts(2))
            info.Background = ModifiedColor;
    };
    tlMessages->OnDblClick = [this](TcxTreeList*, const TcxTreeListHitTest& hit) {
        if (hit.Node)
            EditFocused();
    };
    // A click on the number column's header switches between decimal and hexadecimal; the other
    // headers do nothing here.
    connect(tlMessages->header(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section == 0)
            SetDecimal(!FDecimal);
    });
    // Whether Revert is enabled depends on the focused message, so it is worked out again on each
    // move.
    connect(tlMessages, &QTreeWidget::currentItemChanged, this, [this] { UpdateActions(); });
    connect(tlMessages, &QTreeWidget::itemActivated, this, [this] { EditFocused(); });

    // Action is a reference to the window's own member, which lets the loop below store each new
    // action in aOpen, aSave and so on through the table.
    struct TActionRow {
        TAction*& Action;
        const char* Name;
        const char* Caption;
        const char* Shortcut;
        const char* NavCaption;
        std::function<void()> Run;
    };
    // The table's order is also the order in the navigation bar. aRevert has to stay last, because
    // UpdateActions takes a set aRevert as the sign that the other actions exist too.
    const TActionRow rows[] = {
        {aOpen, "aOpen", "Open Messages File...", "Ctrl+O", "Open messages file",
         [this] {
             const QString name = AskFileName(false, MessageFilesFilter(), QStringLiteral("msg"));
             if (!name.isEmpty())
                 LoadFile(name);
         }},
        {aSave, "aSave", "Save Messages", "Ctrl+S", "Save message file", [this] { SaveFile(); }},
        {aFind, "aFind", "Find Text...", "Ctrl+F", "Find text",
         [this] {
             // The question starts with the last text searched for, and FSearchText changes only
             // when the answer is confirmed.
             QString text = FSearchText;
             if (InputQueryText(Loc("aFind", "Find Text..."), Loc("sTextToFind", "Text to find"), text))
                 Find(text);
         }},
        {aFindNext, "aFindNext", "Find Next", "F3", "Find next", [this] { FindNext(); }},
        {aGoTo, "aGoTo", "Go to Message...", "Ctrl+G", "Go to message", [this] { GoTo(); }},
        {aExport, "aExport", "Export To Text", "Ctrl+E", "Export to text file",
         [this] {
             const QString name = AskFileName(true, TextFilesFilter(), QStringLiteral("txt"));
             if (!name.isEmpty())
                 ExportTo(name);
         }},
        {aImport, "aImport", "Import From Text", "Ctrl+I", "Import from text file",
         [this] {
             const QString name = AskFileName(false, TextFilesFilter(), QStringLiteral("txt"));
             if (!name.isEmpty())
                 ImportFrom(name);
         }},
        {aRevert, "aRevert", "Revert to Original", "Ctrl+Z", "Revert to original", [this] { Revert(); }},
    };
    TNavBarGroup* group = NavBar()->AddGroup(QStringLiteral("ngMessages"), Loc("sMessages", "Messages"));
    for (const TActionRow& row : rows) {
        TAction* action = ObjectActions()->Add(QString::fromLatin1(row.Name), Loc(row.Name, row.Caption));
        action->setShortcut(QKeySequence(QString::fromLatin1(row.Shortcut)));
        // The shortcuts work only while the focus is in this window or one of its children, so
        // Ctrl+S or Ctrl+Z here does not act for another window. Qt needs the action added to the
        // widget for that.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
        // A copy is needed: the table is local to the constructor, and a handler that held a
        // reference to its row would outlive it.
        const std::function<void()> run = row.Run;
        action->OnExecute = [this, run](TAction*) {
            // Loading, saving, exporting and importing report failure by throwing. The exception
            // has to end here, since Qt does not support exceptions passing through its event
            // handling, and the actions are refreshed after success and failure alike.
            try {
                run();
            } catch (const std::exception& error) {
                ShowError(QString::fromUtf8(error.what()));
            }
            UpdateActions();
        };
        row.Action = action;
        // The leading "a" of the action's name is dropped, so "aOpen" gives the item "nbiOpen",
        // and the toolbar button below becomes "bbOpen" in the same way.
        TNavBarItem* item = NavBar()->AddItem(QStringLiteral("nbi") + action->objectName().mid(1), Loc(row.Name, row.NavCaption));
        item->SetAction(action);
        group->AddLink(item);
    }
    // The toolbar "ToolBar" with the same commands.
    FBars = new TBarManager(this, QStringLiteral("bm"));
    auto* dock = new TBarDockControl(FBars, this, QStringLiteral("dcTop"), dsTop);
    // The grid and the status line are already in the layout, so the toolbar's dock is put in at
    // position 0 to stand above them.
    box->insertWidget(0, dock);
    TBar* bar = FBars->AddBar(QStringLiteral("ToolBar"), QStringLiteral("ToolBar"), dock, 0, 0);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    TBarItemLinks& links = bar->ItemLinks();
    links.BeginUpdate();
    for (TAction* action : {aOpen, aSave, aFind, aFindNext, aGoTo, aExport, aImport, aRevert}) {
        auto* button = FBars->AddItem<TBarButton>(QStringLiteral("bb") + action->objectName().mid(1));
        button->SetAction(action);
        links.Add(button, action == aFind || action == aExport || action == aRevert);
    }
    links.EndUpdate();
    // With the ActionsContextMenu policy, Qt builds the grid's right-click menu from the actions
    // added to it, in this order.
    tlMessages->addActions({aOpen, aSave, aFind, aFindNext, aGoTo, aExport, aImport, aRevert});
    tlMessages->setContextMenuPolicy(Qt::ActionsContextMenu);
    UpdateCaption();
    UpdateActions();
}

TfmLocalize::~TfmLocalize() = default;

void TfmLocalize::UpdateCaption()
{
    QString caption = Loc("sLocalizeCaption", "Server Messages Editor");
    if (!FFileName.isEmpty())
        caption += QStringLiteral(" - ") + FFileName;
    setWindowTitle(caption);
    TfmBaseChildWithNavBar::UpdateCaption();
}

void TfmLocalize::SetStatus(const QString& text) { FStatus->setText(text); }
QString TfmLocalize::StatusText() const { return FStatus->text(); }

// Copies one message to the node with the same index. This works only while the grid is a flat,
// unsorted list in the order of FMessages.Rows; sorting the nodes would pair messages with the
// wrong lines.
void TfmLocalize::UpdateRow(int index)
{
    TcxTreeListNode* node = tlMessages->Items(index);
    if (!node || index >= FMessages.Rows.size())
        return;
    const TMessageRow& row = FMessages.Rows[index];
    node->SetValues(0, TMessageFile::NumberText(row.Number, FDecimal));
    node->SetValues(1, row.Text);
    node->SetValues(2, row.Loaded);
}

// Rebuilds the grid from FMessages, one node for each row in the same order, and moves the focus
// to the first message. Anything that replaces the rows must call it, or the node indexes no
// longer fit them.
void TfmLocalize::FillGrid()
{
    tlMessages->BeginUpdate();
    tlMessages->Clear();
    for (int i = 0; i < FMessages.Rows.size(); ++i) {
        tlMessages->Add();
        UpdateRow(i);
    }
    tlMessages->EndUpdate();
    tlMessages->Columns(0)->SetCaption(FDecimal ? Loc("sDECNumbers", "Number (DEC)") : Loc("sHEXNumbers", "Number (HEX)"));
    // The number is put in by replacing "%d", so a translation may place it anywhere in the
    // sentence.
    SetStatus(Loc("sTotalMessages", "Total messages: %d").replace(QLatin1String("%d"), QString::number(FMessages.Rows.size())));
    if (tlMessages->Count() > 0)
        FocusIndex(0);
    UpdateActions();
}

void TfmLocalize::LoadFile(const QString& fileName)
{
    FFileName = fileName;
    UpdateCaption();
    TMessageFile loaded;
    loaded.Load(fileName); // a file that cannot be opened leaves the grid as it was
    FMessages = std::move(loaded);
    // FSaved records whether an edit has been made since the last load or save; UpdateActions
    // reads it together with the rows' own Modified.
    FSaved = true;
    FillGrid();
    tlMessages->setFocus();
}

// Returns false when the user declines the question or gives no file name, and nothing is written
// then. A failed write throws.
bool TfmLocalize::SaveFile()
{
    bool confirmed = LocalizeHooks().Confirm
                         ? LocalizeHooks().Confirm(Loc("sSaveIBMessageFile", "Do you wish to save the message file?"))
                         : ConfirmMessage(Loc("sSaveIBMessageFile", "Do you wish to save the message file?"));
    if (!confirmed)
        return false;
    if (FFileName.isEmpty()) {
        // An imported text without an open file: the file is named now.
        FFileName = AskFileName(true, MessageFilesFilter(), QStringLiteral("msg"));
        if (FFileName.isEmpty())
            return false;
        UpdateCaption();
    }
    SetStatus(Loc("sSavingMessagesToFile", "Saving messages to file..."));
    FMessages.Save(FFileName);
    // Comes after Save on purpose: if Save throws, the texts are not committed and FSaved keeps
    // its value, so the changes still count as unsaved. The rows are then copied to the grid again
    // to show the committed state.
    FMessages.CommitTexts();
    FSaved = true;
    for (int i = 0; i < FMessages.Rows.size(); ++i)
        UpdateRow(i);
    SetStatus(Loc("sTotalMessages", "Total messages: %d").replace(QLatin1String("%d"), QString::number(FMessages.Rows.size())));
    tlMessages->viewport()->update();
    UpdateActions();
    return true;
}

void TfmLocalize::ExportTo(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EMessageFileError(QStringLiteral("Cannot write \"%1\". %2").arg(fileName, file.errorString()));
    // The numbers are written in the base the grid shows at the moment. An existing file of that
    // name was emptied when it was opened.
    file.write(FMessages.ExportText(FDecimal));
}

void TfmLocalize::ImportFrom(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EMessageFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    // ImportText sets this to the number base it used, and the grid takes that base over. FDecimal
    // has to be set before FillGrid, which formats the numbers and the column caption with it.
    bool decimal = true;
    FMessages.ImportText(file.readAll(), decimal);
    FDecimal = decimal;
    FillGrid();
}

// Gives the index into FMessages.Rows as well as the grid's, since both have the same order; -1
// when no node is focused.
int TfmLocalize::FocusedIndex() const
{
    TcxTreeListNode* node = tlMessages->FocusedNode();
    return node ? node->Index() : -1;
}

void TfmLocalize::FocusIndex(int index)
{
    if (TcxTreeListNode* node = tlMessages->Items(index)) {
        // Keeps the current column, so a jump does not change which text Find searches. Qt reports
        // column -1 when there is no current cell, and 0 is used then.
        tlMessages->setCurrentItem(node, std::max(0, tlMessages->currentColumn()));
        tlMessages->scrollToItem(node);
    }
}

// Stores a text, in its escaped form, in the focused message and shows it. Without a focused
// message nothing happens.
void TfmLocalize::SetFocusedText(const QString& text)
{
    const int index = FocusedIndex();
    if (index < 0)
        return;
    TMessageRow& row = FMessages.Rows[index];
    row.Text = text;
    // FSaved is only cleared here, never set: typing the loaded text again does not undo an
    // earlier change's mark.
    if (row.Modified())
        FSaved = false;
    UpdateRow(index);
    tlMessages->viewport()->update();
    UpdateActions();
}

void TfmLocalize::EditFocused()
{
    const int index = FocusedIndex();
    if (index < 0)
        return;
    const TMessageRow& row = FMessages.Rows[index];
    // The window is the dialog's parent, but the unique_ptr deletes the dialog at the end of this
    // call, so dialogs do not pile up until the window closes.
    auto dialog = std::unique_ptr<TfmLocalizeEdit>(CreateForm<TfmLocalizeEdit>(this));
    dialog->Setup(Loc("sMessageNumber", "Message #%s")
                      .replace(QLatin1String("%s"), TMessageFile::NumberText(row.Number, FDecimal)),
                  row.Loaded, row.Text);
    if (Run(dialog.get()) == QDialog::Accepted)
        SetFocusedText(dialog->NewText());
}

void TfmLocalize::Revert()
{
    const int index = FocusedIndex();
    if (index < 0)
        return;
    // Works on this one message and drops all edits made to it since its Loaded text was set.
    // FSaved is left alone.
    FMessages.Rows[index].Text = FMessages.Rows[index].Loaded;
    UpdateRow(index);
    UpdateActions();
}

// Takes a message number, not a row index, and returns false without moving the focus when no row
// has that number.
bool TfmLocalize::FocusNumber(int32_t number)
{
    const int index = FMessages.IndexOfNumber(number);
    if (index < 0)
        return false;
    FocusIndex(index);
    return true;
}

void TfmLocalize::GoTo()
{
    TfmGoToMessage dialog(this);
    dialog.Setup(FDecimal, FMessages.HighestNumber());
    if (Run(&dialog) != QDialog::Accepted)
        return;
    QString error;
    const int32_t number = dialog.Number(error);
    // The dialog's done already refuses a bad number, but a Run hook can answer Accepted without
    // going through it, so the number is checked again.
    if (number < 0)
        return;
    // A number within the range can still be absent, as the dialog only checks it against the
    // highest one. The message repeats the number as it was typed, in the base the user chose.
    if (!FocusNumber(number)) {
        const QString text =
            Loc("sMessageNotFound", "Message number %s not found!").replace(QLatin1String("%s"), dialog.cbNumber->currentText());
        if (LocalizeHooks().Information)
            LocalizeHooks().Information(text);
        else
            InformationMessage(text);
    }
}

void TfmLocalize::Find(const QString& text)
{
    FSearchText = text;
    const int column = tlMessages->currentColumn();
    // Column 2 holds the original text; with the focus in any other column, or nowhere, the
    // current text is searched.
    FSearchColumn = column == 2 ? 2 : 1;
    FindNext();
}

void TfmLocalize::FindNext()
{
    if (FSearchText.isEmpty())
        return;
    const int count = FMessages.Rows.size();
    const int start = FocusedIndex();
    // The search starts after the focused row, wraps round and ends with the focused row itself.
    // With 5 rows and row 3 focused it visits 4, 0, 1, 2, 3; with no focus, start is -1 and it
    // begins at row 0. With no rows the loop does not run, so there is no division by zero.
    // Without a match the focus stays where it is.
    for (int step = 1; step <= count; ++step) {
        const int index = (start + step) % count;
        const TMessageRow& row = FMessages.Rows[index];
        if ((FSearchColumn == 2 ? row.Loaded : row.Text).contains(FSearchText, Qt::CaseInsensitive)) {
            if (TcxTreeListNode* node = tlMessages->Items(index)) {
                tlMessages->setCurrentItem(node, FSearchColumn);
                tlMessages->scrollToItem(node);
            }
            return;
        }
    }
}

// Rewrites only the number column and its caption, so the focus and scroll position stay, which
// FillGrid would reset.
void TfmLocalize::SetDecimal(bool decimal)
{
    FDecimal = decimal;
    for (int i = 0; i < FMessages.Rows.size(); ++i)
        if (TcxTreeListNode* node = tlMessages->Items(i))
            node->SetValues(0, TMessageFile::NumberText(FMessages.Rows[i].Number, FDecimal));
    tlMessages->Columns(0)->SetCaption(FDecimal ? Loc("sDECNumbers", "Number (DEC)") : Loc("sHEXNumbers", "Number (HEX)"));
}

void TfmLocalize::UpdateActions()
{
    // The grid's signals are connected before the actions are made, and without this test an early
    // signal would use null pointers.
    if (!aRevert)
        return;
    const bool rows = !FMessages.Rows.isEmpty();
    bool modified = false;
    for (const TMessageRow& row : FMessages.Rows)
        if (row.Modified()) {
            modified = true;
            break;
        }
    // Save stays enabled after an edit has been reverted, because FSaved remains false until the
    // next load or save.
    aSave->setEnabled(rows && (modified || !FSaved));
    aFind->setEnabled(rows);
    aFindNext->setEnabled(!FSearchText.isEmpty());
    aGoTo->setEnabled(rows);
    aExport->setEnabled(rows);
    const int index = FocusedIndex();
    // The index is checked against the rows because LoadFile and ImportFrom replace them before
    // FillGrid rebuilds the grid, and a focus change in between can bring an index past the new
    // end.
    aRevert->setEnabled(index >= 0 && index < FMessages.Rows.size() && FMessages.Rows[index].Modified());
}

// ---------------------------------------------------------------- edit dialog

TfmLocalizeEdit::TfmLocalizeEdit(QWidget* parent) : TfmDialog(parent)
{
    setObjectName(QStringLiteral("fmLocalizeEdit"));
    setWindowTitle(Loc("sChangeMessageText", "Change Message Text"));
    resize(520, 380);
    auto* box = new QVBoxLayout(this);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    auto* newBox = new QGroupBox(Loc("sNewText", " New text"), splitter);
    auto* newLayout = new QVBoxLayout(newBox);
    meNew = Named("meNew", new QPlainTextEdit(newBox));
    // Without wrapping, each line seen is a real line of the message, which matters because line
    // breaks are stored and counted.
    meNew->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The Tab key types a tab into the text instead of moving to the next control.
    meNew->setTabChangesFocus(false);
    newLayout->addWidget(meNew);
    auto* originalBox = new QGroupBox(Loc("sOriginalTextBox", " Original text"), splitter);
    auto* originalLayout = new QVBoxLayout(originalBox);
    meOriginal = Named("meOriginal", new QPlainTextEdit(originalBox));
    meOriginal->setReadOnly(true);
    meOriginal->setLineWrapMode(QPlainTextEdit::NoWrap);
    originalLayout->addWidget(meOriginal);
    box->addWidget(splitter, 1);
    auto* bottom = new QHBoxLayout;
    lbCount = Named("lbCount", new QLabel(this));
    bottom->addWidget(lbCount, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    bottom->addWidget(buttons);
    box->addLayout(bottom);
    connect(meNew, &QPlainTextEdit::textChanged, this, [this] { UpdateCount(); });
}

void TfmLocalizeEdit::Setup(const QString& caption, const QString& original, const QString& current)
{
    setWindowTitle(caption);
    meOriginal->setPlainText(ToMemo(original));
    meNew->setPlainText(ToMemo(current));
    meNew->setFocus();
    // Called directly as well, so the count is right even if setting the text sent no change
    // signal.
    UpdateCount();
}

QString TfmLocalizeEdit::NewText() const { return FromMemo(meNew->toPlainText()); }

int TfmLocalizeEdit::CharCount() const
{
    // A line break counts as its two characters (carriage return and line feed).
    const QString text = meNew->toPlainText();
    // For the lines "ab" and "cd" the text has 5 characters with its one line feed, and the result
    // is 6.
    return int(text.size() + text.count(QLatin1Char('\n')));
}

// A text of exactly CountLimit characters still fits; red starts one above it.
bool TfmLocalizeEdit::CountIsRed() const { return CharCount() > CountLimit; }

void TfmLocalizeEdit::UpdateCount()
{
    lbCount->setText(Loc("sTotalChars", "Total chars:") + QLatin1Char(' ') + QString::number(CharCount()));
    QPalette palette = lbCount->palette();
    palette.setColor(QPalette::WindowText, CountIsRed() ? Qt::red : Qt::black);
    lbCount->setPalette(palette);
}

// ---------------------------------------------------------------- go-to dialog

TfmGoToMessage::TfmGoToMessage(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmGoToMessage"));
    setWindowTitle(Loc("sGoToMessageNumber", "Go to Message Number"));
    auto* box = new QVBoxLayout(this);
    box->addWidget(new QLabel(Loc("sMessageNumberLabel", "Message number"), this));
    cbNumber = Named("cbNumber", new QComboBox(this));
    cbNumber->setEditable(true);
    box->addWidget(cbNumber);
    auto* group = new QGroupBox(Loc("sSearchType", " Search type "), this);
    auto* groupBox = new QHBoxLayout(group);
    rbHex = new QRadioButton(Loc("sHexadecimal", "Hexadecimal"), group);
    rbDec = new QRadioButton(Loc("sDecimal", "Decimal"), group);
    groupBox->addWidget(rbHex);
    groupBox->addWidget(rbDec);
    box->addWidget(group);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    box->addWidget(buttons);
    // Leaving the box keeps its text in the list.
    connect(cbNumber->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        const QString text = cbNumber->currentText().trimmed();
        // The comparison is exact and case-sensitive, so "1A" and "1a" are kept as two entries.
        if (!text.isEmpty() && cbNumber->findText(text) < 0)
            cbNumber->addItem(text);
    });
}

void TfmGoToMessage::Setup(bool decimal, int32_t highest)
{
    // Number refuses anything above this, so Setup has to run before the dialog is shown.
    FHighest = highest;
    (decimal ? rbDec : rbHex)->setChecked(true);
    FHistory = LoadMRUList(QStringLiteral("LocalGoTo"));
    // A list file beside the program moves into the registry once.
    const QString legacy = QCoreApplication::applicationDirPath() + QStringLiteral("/LocalizeGoto.lst");
    if (QFile file(legacy); file.exists() && file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // The file's entries replace the list just loaded instead of being added to it. Trimming
        // also removes a carriage return left at a line's end, and blank lines are skipped.
        FHistory.clear();
        for (const QByteArray& line : file.readAll().split('\n'))
            if (const QString item = QString::fromUtf8(line).trimmed(); !item.isEmpty())
                FHistory << item;
        // Windows does not normally delete a file that is still open, so it is closed first.
        file.close();
        QFile::remove(legacy);
        SaveMRUList(QStringLiteral("LocalGoTo"), FHistory, QString());
    }
    cbNumber->clear();
    cbNumber->addItems(FHistory);
    // Filling an empty box makes Qt select its first entry; clearing the text lets the user start
    // with an empty field.
    cbNumber->setCurrentText(QString());
}

int32_t TfmGoToMessage::Number(QString& error) const
{
    bool ok = false;
    const QString text = cbNumber->currentText().trimmed();
    // The chosen base decides what the text means: "1F" is 31 in hexadecimal and an error in
    // decimal, while "10" is 16 or 10. Reading 64 bits lets the range test catch large input
    // before the cast; 4294967297 cut to 32 bits would pass as 1.
    const qlonglong value = rbHex->isChecked() ? text.toLongLong(&ok, 16) : text.toLongLong(&ok, 10);
    if (!ok || value < 1 || value > FHighest) {
        error = Loc("sMessageNumberError", "Message number must be between 1 and %d!")
                    .replace(QLatin1String("%d"), QString::number(FHighest));
        // Valid numbers start at 1, so a negative result can only mean an error, whose text is
        // then in error.
        return -1;
    }
    return int32_t(value);
}

QStringList TfmGoToMessage::History() const { return FHistory; }

// Qt's accept and reject both end here, which makes this the one place to check the number before
// the dialog closes. Cancelling skips the check.
void TfmGoToMessage::done(int result)
{
    if (result == QDialog::Accepted) {
        QString error;
        if (Number(error) < 0) {
            ShowError(error);
            return; // the dialog stays open
        }
    }
    // Reached on Cancel too, so the history is stored whichever way the dialog closes.
    SaveMRUList(QStringLiteral("LocalGoTo"), FHistory, cbNumber->currentText().trimmed());
    QDialog::done(result);
}

// Shows the one editor window, making it if there is none, and brings it to the front. If it
// cannot be made, the error is shown and null is returned, so callers must test the result.
TfmLocalize* ShowMessageFileEditor()
{
    TfmLocalize* editor = TfmLocalize::Instance();
    if (!editor) {
        try {
            editor = CreateForm<TfmLocalize>();
        } catch (const std::exception& error) {
            ShowError(QString::fromUtf8(error.what()));
            return nullptr;
        }
    }
    editor->show();
    editor->raise();
    editor->activateWindow();
    return editor;
}

} // namespace harlock
