/*
 * Shows the commands by category beside the key combinations bound to the focused one, and lets
 * the user edit those bindings per named scheme. Work happens on FWorking: LoadFromMapping copies
 * ExternalMapping into it and ApplyToMapping copies it back. The first edit goes through
 * StartEdit, which copies the selected scheme into one with an empty name; from then on
 * SelectedScheme returns that copy until Save As names it or another scheme is chosen. Rows and
 * combo items carry ids or indexes as item data, so the lists have to be refilled after schemes or
 * bindings are removed. FFilling keeps the combo's own signals from being taken for a user's
 * choice.
 */
#include "settingsdialogs/KeyMappingFm.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/storing/AnsiText.h"
#include "metamodel/servers/ServerKind.h"
#include "settingsdialogs/ShortCutEditF.h"
#include "shell/CommonFunx.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/Controls.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace harlock {

namespace {

// Holds the command id in tlCommands and the binding's index within the scheme in tlKeys. Category
// rows leave it unset, and an invalid value is how the rest of the code tells them from commands.
constexpr int IdRole = Qt::UserRole + 0x41;

QPushButton* Button(QWidget* parent, const QString& name, const QString& caption, const QString& hint = {})
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    return button;
}

QTreeWidget* List(QWidget* parent, const QString& name, const QString& caption)
{
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(name);
    tree->setColumnCount(1);
    tree->setHeaderLabels({caption});
    // Only the command tree has two levels; the key list is flat and needs no expanders.
    tree->setRootIsDecorated(name == QStringLiteral("tlCommands"));
    tree->setUniformRowHeights(true);
    return tree;
}

} // namespace

TKeyMappingFrame::TKeyMappingFrame(QWidget* parent) : TLocalizedFrame(parent), FWorking(std::make_unique<TKeyMapping>())
{
    setObjectName(QStringLiteral("KeyMappingFrame"));
    auto* layout = Unpadded(new QGridLayout(this));

    auto* schemes = new QWidget(this);
    auto* schemeRow = Unpadded(new QHBoxLayout(schemes));
    auto* laScheme = new QLabel(Loc("sSchemeName", "Scheme name"), schemes);
    cbSchemeName = Named("cbSchemeName", new QComboBox(schemes));
    cbSchemeName->setEditable(true);
    // Text typed into the combo must not become an item: each item carries a scheme index as data,
    // which an inserted one would lack.
    cbSchemeName->setInsertPolicy(QComboBox::NoInsert);
    laScheme->setBuddy(cbSchemeName);
    buSaveAs = Button(schemes, QStringLiteral("buSaveAs"), Loc("sSaveAs", "Save As ..."));
    buDeleteScheme = Button(schemes, QStringLiteral("buDeleteScheme"), Loc("sDeleteScheme", "Delete..."));
    schemeRow->addWidget(laScheme);
    schemeRow->addWidget(cbSchemeName, 1);
    schemeRow->addWidget(buSaveAs);
    schemeRow->addWidget(buDeleteScheme);
    layout->addWidget(schemes, 0, 0, 1, 2);

    tlCommands = List(this, QStringLiteral("tlCommands"), Loc("sCommands", "Commands"));
    layout->addWidget(tlCommands, 1, 0, 3, 1);
    tlKeys = List(this, QStringLiteral("tlKeys"), Loc("sKeyCombinations", "Key combinations"));
    layout->addWidget(tlKeys, 1, 1);

    auto* keyBox = new QWidget(this);
    auto* keyRow = Unpadded(new QGridLayout(keyBox));
    laKey = Named("laKey", new QLabel(Loc("sKey", "Key"), keyBox));
    edKey = Named("edKey", new QLineEdit(keyBox));
    // Read-only, so the text comes from CaptureKey and agrees with FCapturedKey; a non-empty text
    // is the sign that a key has been captured.
    edKey->setReadOnly(true);
    laKey->setBuddy(edKey);
    buNew = Button(keyBox, QStringLiteral("buNew"), Loc("sNew", "New"), Loc("sNewKeyCombination", "New Key Combination"));
    buAdd = Button(keyBox, QStringLiteral("buAdd"), Loc("sAdd", "Add"),
                   Loc("sAddToSelectedKeyCombination", "Add to Selected Key Combination"));
    buDeleteKey = Button(keyBox, QStringLiteral("buDeleteKey"), Loc("sDeleteKey", "Delete..."));
    buClear = Button(keyBox, QStringLiteral("buClear"), Loc("sClear", "Clear..."));
    buExport = Button(keyBox, QStringLiteral("buExport"), Loc("sExport", "Export"),
                      Loc("sExportCommandList", "Export Command List to a File"));
    keyRow->addWidget(laKey, 0, 0);
    keyRow->addWidget(edKey, 0, 1, 1, 2);
    keyRow->addWidget(buNew, 1, 0);
    keyRow->addWidget(buAdd, 1, 1);
    keyRow->addWidget(buDeleteKey, 1, 2);
    keyRow->addWidget(buClear, 2, 0);
    keyRow->addWidget(buExport, 2, 2);
    layout->addWidget(keyBox, 2, 1);
    layout->setColumnStretch(0, 3);
    layout->setColumnStretch(1, 2);

    edKey->installEventFilter(this);
    // Refilling the combo moves its current index as well, and SchemeChanged would then drop the
    // pending edit, hence the FFilling test.
    connect(cbSchemeName, &QComboBox::currentIndexChanged, this, [this] {
        if (!FFilling)
            SchemeChanged();
    });
    // A captured key is not carried over to the next command. The buttons come last because their
    // state depends on the key list and the key field.
    connect(tlCommands, &QTreeWidget::currentItemChanged, this, [this] {
        FillKeys();
        edKey->clear();
        FCapturedKey = 0;
        UpdateButtons();
    });
    connect(tlKeys, &QTreeWidget::currentItemChanged, this, [this] { UpdateButtons(); });
    connect(buNew, &QPushButton::clicked, this, &TKeyMappingFrame::NewClick);
    connect(buAdd, &QPushButton::clicked, this, &TKeyMappingFrame::AddClick);
    connect(buDeleteKey, &QPushButton::clicked, this, &TKeyMappingFrame::DeleteKeyClick);
    connect(buClear, &QPushButton::clicked, this, &TKeyMappingFrame::ClearClick);
    connect(buSaveAs, &QPushButton::clicked, this, &TKeyMappingFrame::SaveAsClick);
    connect(buDeleteScheme, &QPushButton::clicked, this, &TKeyMappingFrame::DeleteSchemeClick);
    connect(buExport, &QPushButton::clicked, this, &TKeyMappingFrame::ExportClick);

    SchemeNameInput = [](QString& name) {
        return InputQueryText(Loc("sSchemeName", "Scheme name"), Loc("sInputSchemeName", "Input scheme name"), name);
    };
    ExportFileChooser = [this](QString& fileName) {
        fileName = QFileDialog::getSaveFileName(this, QString(), fileName,
                                                Loc("sTextFilesFilter", "Text files (*.txt);;All files (*)"));
        // A name without a suffix gets one: "keys" becomes "keys.txt", while "keys.log" stays as
        // it is.
        if (!fileName.isEmpty() && QFileInfo(fileName).suffix().isEmpty())
            fileName += QStringLiteral(".txt");
        return !fileName.isEmpty();
    };
    UpdateButtons();
}

TKeyMappingFrame::~TKeyMappingFrame() = default;

// Starts a session from ExternalMapping, or from what FWorking already holds when there is none.
// The order matters: FillKeys needs the scheme chosen by FillSchemes, and FEditedScheme must be
// cleared first because FillSchemes sets it only when it meets an unnamed scheme.
void TKeyMappingFrame::LoadFromMapping()
{
    if (ExternalMapping)
        FWorking->Assign(*ExternalMapping);
    FDefaultSchemeName = Loc("idsDefaultSchemeName", "Default");
    FEditedScheme = nullptr;
    FillCommands();
    FillSchemes();
    UpdateDeleteScheme();
    FillKeys();
    UpdateButtons();
}

// Builds the tree in two passes: first a row for each category in order of first appearance, then
// the commands below them. The tree is cleared first, so the focused command is lost.
void TKeyMappingFrame::FillCommands()
{
    StartWait();
    tlCommands->clear();
    const TsqlCommands& commands = DefaultCommands();
    QHash<QString, QTreeWidgetItem*> categories;
    for (int i = 0; i < commands.GetCount(); ++i) {
        const QString category = commands.GetItem(i)->Category;
        if (!categories.contains(category)) {
            auto* row = new QTreeWidgetItem(tlCommands, {category});
            categories.insert(category, row);
        }
    }
    QSet<QString> described;
    for (int i = 0; i < commands.GetCount(); ++i) {
        const TsqlCommand* command = commands.GetItem(i);
        // Commands that share a description get a single row, which carries the id and category of
        // the first. The ids of the others are not in the tree, so FocusCommand and CommandText do
        // not find them.
        if (described.contains(command->Description))
            continue;
        described.insert(command->Description);
        auto* row = new QTreeWidgetItem(categories.value(command->Category), {command->Description});
        row->setData(0, IdRole, command->KeyMap.CommandID);
    }
    StopWait();
}

// Removes the commands the current server kind does not offer; without a server kind the tree
// stays whole. FillCommands builds the full tree again, so the hiding lasts until its next run. A
// category stays even when its last command goes.
void TKeyMappingFrame::HideUnavailableCommands()
{
    IServerKind* kind = GetServerKind();
    if (!kind)
        return;
    for (int c = tlCommands->topLevelItemCount() - 1; c >= 0; --c) {
        QTreeWidgetItem* category = tlCommands->topLevelItem(c);
        // Runs backwards because taking a child out shifts the ones after it. takeChild gives up
        // ownership, so the row is deleted here.
        for (int r = category->childCount() - 1; r >= 0; --r)
            if (!kind->IsActionAvailable(category->child(r)->data(0, IdRole).toInt()))
                delete category->takeChild(r);
    }
}

// Lists the named schemes, each item holding its index in FWorking, and takes an unnamed scheme as
// the pending edit. With the schemes "Default", "" and "Mine" the items hold 0 and 2, so item and
// scheme indexes must not be mixed. It never clears FEditedScheme; callers do that beforehand.
void TKeyMappingFrame::FillSchemes()
{
    FFilling = true;
    cbSchemeName->clear();
    for (int i = 0; i < FWorking->GetSchemeCount(); ++i) {
        TKeyMappingScheme* scheme = FWorking->GetScheme(i);
        if (scheme->Name.isEmpty())
            FEditedScheme = scheme;
        else
            cbSchemeName->addItem(scheme->Name, i);
    }
    TKeyMappingScheme* active = FWorking->ActiveScheme();
    const int activeIndex = FWorking->Schemes()->IndexOf(active);
    const int item = cbSchemeName->findData(activeIndex);
    // An active scheme without a name has no item, so the first item is selected and the text is
    // blanked on the next line.
    cbSchemeName->setCurrentIndex(item >= 0 ? item : (cbSchemeName->count() > 0 ? 0 : -1));
    cbSchemeName->setEditText(active && !active->Name.isEmpty() ? active->Name : QString());
    FFilling = false;
}

// The scheme that is shown and edited: the pending edit before the combo's choice. Without a
// current item the first one counts, and an index outside FWorking gives null, so callers must
// test the result.
TKeyMappingScheme* TKeyMappingFrame::SelectedScheme() const
{
    if (FEditedScheme)
        return FEditedScheme;
    if (FWorking->GetSchemeCount() == 0)
        return nullptr;
    const int item = cbSchemeName->currentIndex() >= 0 ? cbSchemeName->currentIndex() : 0;
    const int index = cbSchemeName->count() > 0 ? cbSchemeName->itemData(item).toInt() : 0;
    return index >= 0 && index < FWorking->GetSchemeCount() ? FWorking->GetScheme(index) : nullptr;
}

// Leaves the pending edit for the scheme chosen in the combo. Only the pointer is dropped; the
// unnamed scheme itself is not removed from FWorking here.
void TKeyMappingFrame::SchemeChanged()
{
    FEditedScheme = nullptr;
    UpdateDeleteScheme();
    FillKeys();
    UpdateButtons();
    // Kept as the name Save As suggests. An empty text is ignored, so the last real name survives.
    if (!cbSchemeName->currentText().isEmpty())
        FPendingName = cbSchemeName->currentText();
}

// The default scheme is recognised by its flag or by its localized name; either one disables
// deletion.
void TKeyMappingFrame::UpdateDeleteScheme()
{
    TKeyMappingScheme* scheme = SelectedScheme();
    buDeleteScheme->setEnabled(scheme && !scheme->IsDefault && scheme->Name != FDefaultSchemeName);
}

// Returns the scheme that edits may change, so a named scheme is not altered in place. The first
// call copies the selected scheme, later ones return the same copy, and null means there is
// nothing to edit. Binding indexes read before the call are used on the copy afterwards, which
// relies on the copy keeping the order of the bindings.
TKeyMappingScheme* TKeyMappingFrame::StartEdit()
{
    if (FEditedScheme)
        return FEditedScheme;
    TKeyMappingScheme* selected = SelectedScheme();
    if (!selected)
        return nullptr;
    if (selected->Name.isEmpty()) {
        FEditedScheme = selected;
        return selected;
    }
    TKeyMappingScheme* copy = FWorking->AddScheme(QString());
    copy->AssignFrom(*selected, false);
    // Read before the text is blanked below, or Save As would have no name to suggest.
    FPendingName = cbSchemeName->currentText();
    FFilling = true;
    cbSchemeName->setEditText(QString());
    FFilling = false;
    // The empty name marks the scheme as the edit in progress; FillSchemes and ApplyToMapping both
    // test for it.
    copy->Name.clear();
    FEditedScheme = copy;
    UpdateDeleteScheme();
    return copy;
}

// Gives 0 for a category row or no row, and callers take 0 as "no command".
int32_t TKeyMappingFrame::FocusedCommand() const
{
    QTreeWidgetItem* row = tlCommands->currentItem();
    return row && row->data(0, IdRole).isValid() ? row->data(0, IdRole).toInt() : 0;
}

// Gives -1 without a current row, since 0 is a valid binding index.
int TKeyMappingFrame::FocusedBinding() const
{
    QTreeWidgetItem* row = tlKeys->currentItem();
    return row ? row->data(0, IdRole).toInt() : -1;
}

// Focuses the row of a command id and opens its category; the change of current item then refills
// the key list. False when no row carries the id, in which case the focus stays where it was.
bool TKeyMappingFrame::FocusCommand(int32_t commandId)
{
    for (int c = 0; c < tlCommands->topLevelItemCount(); ++c) {
        QTreeWidgetItem* category = tlCommands->topLevelItem(c);
        for (int r = 0; r < category->childCount(); ++r)
            if (category->child(r)->data(0, IdRole).toInt() == commandId) {
                category->setExpanded(true);
                tlCommands->setCurrentItem(category->child(r));
                return true;
            }
    }
    return false;
}

// Lists the focused command's bindings in the selected scheme. If bindings 0 and 2 belong to it
// and 1 to another command, the two rows hold 0 and 2. These indexes go stale once a binding is
// deleted, so the list must be filled again then.
void TKeyMappingFrame::FillKeys()
{
    tlKeys->clear();
    const int32_t command = FocusedCommand();
    TKeyMappingScheme* scheme = SelectedScheme();
    if (!command || !scheme)
        return;
    for (int i = 0; i < scheme->GetCount(); ++i) {
        const TKeyMap* map = scheme->GetKeyMap(i);
        if (map->CommandID != command)
            continue;
        auto* row = new QTreeWidgetItem(tlKeys, {map->GetKeysText()});
        row->setData(0, IdRole, i);
    }
}

// Derives the enabled states from the focused rows and the captured key. The New, Add and Delete
// handlers use these states as their precondition, so this has to run after a change to either
// list or to the key field.
void TKeyMappingFrame::UpdateButtons()
{
    const bool command = tlCommands->currentItem() && tlCommands->currentItem()->data(0, IdRole).isValid();
    for (QWidget* control : {static_cast<QWidget*>(tlKeys), static_cast<QWidget*>(buClear),
                             static_cast<QWidget*>(edKey), static_cast<QWidget*>(laKey)})
        control->setEnabled(command);
    buNew->setEnabled(command && !edKey->text().isEmpty());
    TKeyMappingScheme* scheme = SelectedScheme();
    const int binding = FocusedBinding();
    // A fixed binding can be neither deleted nor extended, since Add builds on the same condition.
    // The range test guards against a row index the scheme no longer has.
    const bool deletable = command && scheme && binding >= 0 && binding < scheme->GetCount() &&
                           !scheme->GetKeyMap(binding)->Fixed;
    buDeleteKey->setEnabled(deletable);
    buAdd->setEnabled(deletable && !edKey->text().isEmpty());
}

// Takes a pressed key as the candidate for New and Add. When no shortcut results it returns false
// and leaves the earlier capture in place.
bool TKeyMappingFrame::CaptureKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    const TShortCut shortCut = CapturedShortCut(qtKey, modifiers);
    if (shortCut == scNone)
        return false;
    FCapturedKey = ShortCutToKey(shortCut);
    edKey->setText(ShortCutToText(shortCut));
    UpdateButtons();
    return true;
}

bool TKeyMappingFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edKey) {
        // Every key goes to the field, before the dialog's and the program's shortcuts.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Tab and Backtab pass through, so the keyboard can still leave the field.
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
                return false;
            // The result is ignored on purpose: a key that CaptureKey refuses is swallowed too and
            // does not reach the dialog.
            CaptureKey(key->key(), key->modifiers());
            return true;
        }
    }
    return TLocalizedFrame::eventFilter(watched, event);
}

// Gives "category/description" for messages, or the bare number when the tree has no row for the
// id.
QString TKeyMappingFrame::CommandText(int32_t commandId) const
{
    for (int c = 0; c < tlCommands->topLevelItemCount(); ++c) {
        QTreeWidgetItem* category = tlCommands->topLevelItem(c);
        for (int r = 0; r < category->childCount(); ++r)
            if (category->child(r)->data(0, IdRole).toInt() == commandId)
                return category->text(0) + QLatin1Char('/') + category->child(r)->text(0);
    }
    return QString::number(commandId);
}

void TKeyMappingFrame::ShowKeysExist(const EKeysExists& error)
{
    ShowMessageDialog(error.Message() + QStringLiteral(" (") + CommandText(error.CommandID) + QLatin1Char(')'),
                      mtError, MsgButton(mbOK));
}

// Binds the captured key to the focused command as a new combination. If the scheme reports the
// keys as taken, the message is shown, but the edit copy StartEdit made stays pending.
void TKeyMappingFrame::NewClick()
{
    // Brings the button up to date first, so the test below judges the current rows and key, not
    // an earlier state.
    UpdateButtons();
    if (!buNew->isEnabled())
        return;
    const int32_t command = FocusedCommand();
    TKeyMappingScheme* scheme = StartEdit();
    if (!scheme)
        return;
    try {
        scheme->AddKeys(command, {FCapturedKey});
    } catch (const EKeysExists& error) {
        ShowKeysExist(error);
    }
    FillKeys();
    if (tlKeys->topLevelItemCount() > 0)
        tlKeys->setCurrentItem(tlKeys->topLevelItem(tlKeys->topLevelItemCount() - 1));
    UpdateButtons();
}

// Appends the captured key to the selected combination, making it a sequence of several keys.
void TKeyMappingFrame::AddClick()
{
    UpdateButtons();
    if (!buAdd->isEnabled())
        return;
    const int binding = FocusedBinding();
    TKeyMappingScheme* scheme = StartEdit();
    if (!scheme)
        return;
    try {
        // Only this row's text changes, so it is updated in place and keeps its selection; no
        // binding index moves.
        if (scheme->AddKeyToMap(binding, FCapturedKey) && tlKeys->currentItem())
            tlKeys->currentItem()->setText(0, scheme->GetKeyMap(binding)->GetKeysText());
    } catch (const EKeysExists& error) {
        ShowKeysExist(error);
    }
    UpdateButtons();
}

void TKeyMappingFrame::DeleteKeyClick()
{
    if (!buDeleteKey->isEnabled())
        return;
    if (!FDontAskDeleteKey &&
        ShowMessageDialogWithCheck(Loc("sSureToDeleteKeyCombination", "Are you sure to delete the selected key combination?"),
                                   mtConfirmation, MsgButton(mbYes) | MsgButton(mbNo), 0,
                                   Loc("sDoNotAskAgain", "Do not ask me again."), FDontAskDeleteKey) != mrYes)
        return;
    const int binding = FocusedBinding();
    // The row's place in the list is not the binding's index in the scheme, and both are needed:
    // one to delete, the other to select a neighbour afterwards.
    const int row = tlKeys->indexOfTopLevelItem(tlKeys->currentItem());
    if (TKeyMappingScheme* scheme = StartEdit())
        scheme->DeleteMap(binding);
    FillKeys();
    if (tlKeys->topLevelItemCount() > 0)
        tlKeys->setCurrentItem(tlKeys->topLevelItem(std::min(row, tlKeys->topLevelItemCount() - 1)));
    UpdateButtons();
}

void TKeyMappingFrame::ClearClick()
{
    const int32_t command = FocusedCommand();
    if (!command)
        return;
    if (!FDontAskClear &&
        ShowMessageDialogWithCheck(Loc("sSureToDeleteKeyCombination", "Are you sure to clear the key combinations?"),
                                   mtConfirmation, MsgButton(mbYes) | MsgButton(mbNo), 0,
                                   Loc("sDoNotAskAgain", "Do not ask me again."), FDontAskClear) != mrYes)
        return;
    // StartEdit runs before it is known whether the command has bindings to delete, so an edit can
    // become pending even when the list stays as it was.
    if (TKeyMappingScheme* scheme = StartEdit(); scheme && scheme->DeleteCommandMaps(command))
        FillKeys();
    UpdateButtons();
}

// Names the pending edit, or a fresh copy of the selected scheme when nothing was edited.
// Cancelling the name input changes nothing; refusing to overwrite comes after StartEdit and
// leaves the edit pending.
void TKeyMappingFrame::SaveAsClick()
{
    QString name = !FPendingName.isEmpty() ? FPendingName : (FEditedScheme ? FEditedScheme->Name : QString());
    if (!SchemeNameInput || !SchemeNameInput(name))
        return;
    if (name.trimmed().isEmpty())
        name = Loc("sUnnamed", "Unnamed");
    // Must come before the search for the same name. When "Mine" is saved as "Mine", its content
    // is first copied to the unnamed scheme, so the old "Mine" can be deleted below without losing
    // it.
    TKeyMappingScheme* scheme = StartEdit();
    if (!scheme)
        return;
    for (int i = 0; i < FWorking->GetSchemeCount(); ++i) {
        TKeyMappingScheme* other = FWorking->GetScheme(i);
        if (other == scheme || other->Name != name)
            continue;
        if (other->IsDefault || i == 0) {
            // The built-in scheme keeps its name to itself; the edit stays pending.
            ShowMessageDialog(Loc("sSchemaAlreadyExist", "The schema already exists."), mtError, MsgButton(mbOK));
            return;
        }
        if (!ConfirmMessage(Loc("sSchemaAlreadyExistOver", "The schema already exists. Overwrite?")))
            return;
        // Deleting shifts the later indexes, so the loop ends here.
        FWorking->DeleteScheme(i);
        break;
    }
    scheme->Name = name;
    // Written at once, without waiting for ApplyToMapping.
    scheme->SaveToRegistry();
    FEditedScheme = nullptr;
    FillSchemes();
    // FillSchemes selected the active scheme, which need not be the one just saved. The signal is
    // held back because the steps of SchemeChanged follow by hand.
    FFilling = true;
    const int item = cbSchemeName->findText(name);
    if (item >= 0)
        cbSchemeName->setCurrentIndex(item);
    FFilling = false;
    FPendingName = name;
    UpdateDeleteScheme();
    FillKeys();
    UpdateButtons();
}

// While an edit is pending, SelectedScheme is the unnamed copy, so the copy is deleted and the
// named scheme it came from stays.
void TKeyMappingFrame::DeleteSchemeClick()
{
    if (!ConfirmMessage(Loc("sSureToDeleteKeyMappingScheme", "Are you sure to delete the selected key mapping scheme?")))
        return;
    TKeyMappingScheme* scheme = SelectedScheme();
    if (scheme && !scheme->IsDefault)
        FWorking->DeleteScheme(FWorking->Schemes()->IndexOf(scheme));
    // Cleared before the refill, since it may point to the scheme just deleted.
    FEditedScheme = nullptr;
    FillSchemes();
    FillKeys();
    UpdateDeleteScheme();
    UpdateButtons();
}

// Makes the selected scheme active and hands all of FWorking to ExternalMapping. An unnamed edit
// is written to the registry here, as Save As has not done it. The active scheme is set before the
// copying so that the choice goes along.
void TKeyMappingFrame::ApplyToMapping()
{
    TKeyMappingScheme* scheme = SelectedScheme();
    if (!scheme)
        return;
    if (scheme->Name.isEmpty())
        scheme->SaveToRegistry();
    FWorking->SetActiveScheme(scheme);
    if (ExternalMapping)
        ExternalMapping->Assign(*FWorking);
}

// Rebuilds FWorking's schemes and forgets the edit pointer, which must not outlive them. The
// controls are not refilled, so LoadFromMapping has to run before the frame is used again.
void TKeyMappingFrame::DiscardChanges()
{
    FWorking->RebuildSchemes();
    FEditedScheme = nullptr;
}

// Resets FWorking and refills the controls; ExternalMapping keeps its bindings until
// ApplyToMapping.
void TKeyMappingFrame::ResetToDefaults()
{
    FWorking->ResetSchemes();
    FEditedScheme = nullptr;
    FillCommands();
    FillSchemes();
    UpdateDeleteScheme();
    // FFilling held the combo's signal back during the refill, so the key list and buttons are
    // brought up to date here.
    SchemeChanged();
}

// Writes the command tree with the selected scheme's keys, pending edits included, as two columns
// of text. It returns true or throws Exception when opening or writing fails.
bool TKeyMappingFrame::ExportToFile(const QString& fileName)
{
    const TsqlCommands& commands = DefaultCommands();
    int width = 0;
    for (int i = 0; i < commands.GetCount(); ++i)
        width = std::max(width, int(commands.GetItem(i)->Description.size()));
    // One space beyond the longest description: with 24 characters at most, the keys start after
    // 25.
    ++width;
    QFile file(fileName);
    buExport->setEnabled(false);
    // Turns the button on again on every way out, including the exceptions below.
    struct TEnable {
        QPushButton* Button;
        ~TEnable() { Button->setEnabled(true); }
    } enable{buExport};
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(file.errorString());
    TKeyMappingScheme* scheme = SelectedScheme();
    // The file is opened without text mode, so the line end is written out here. A short or failed
    // write gives another count than asked for and throws.
    auto write = [&file](const QString& line) {
        const QByteArray bytes = WideToAnsi(line) + "\r\n";
        if (file.write(bytes) != bytes.size())
            throw Exception(file.errorString());
    };
    write(QStringLiteral("Description").leftJustified(width) + QStringLiteral("Keys"));
    // The iterator visits a category before its commands, so each category name becomes a heading
    // line above them.
    QTreeWidgetItemIterator it(tlCommands);
    for (; *it; ++it) {
        QTreeWidgetItem* row = *it;
        if (!row->data(0, IdRole).isValid()) {
            write(row->text(0));
            continue;
        }
        const int32_t command = row->data(0, IdRole).toInt();
        if (command == -1)
            continue;
        QString line = row->text(0).leftJustified(width);
        for (int i = 0; scheme && i < scheme->GetCount(); ++i) {
            const TKeyMap* map = scheme->GetKeyMap(i);
            const QString keys = map->CommandID == command ? map->GetKeysText() : QString();
            if (!keys.isEmpty())
                line += QLatin1Char('(') + keys + QStringLiteral("), ");
        }
        // Each combination adds "), ", so the last comma is the second character from the end.
        // "(Ctrl+C), (Ctrl+Ins), " loses that comma and keeps the space.
        if (line.size() >= 2 && line.at(line.size() - 2) == QLatin1Char(','))
            line.remove(line.size() - 2, 1);
        write(line);
    }
    file.close();
    return true;
}

void TKeyMappingFrame::ExportClick()
{
    QString fileName;
    // An unset chooser counts as a cancelled one.
    if (!ExportFileChooser || !ExportFileChooser(fileName))
        return;
    if (!ExportToFile(fileName))
        return;
    if (ShowMessageDialog(Loc("sExportCompiteMessage", "Export completed successfully!\r\nWould you like to view the file?"),
                          mtConfirmation, MsgButton(mbYes) | MsgButton(mbNo)) == mrYes)
        QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

} // namespace harlock
