/*
 * Edits the keyboard templates, which are names standing for texts with markers, in a dialog whose
 * list rows hold a working copy. LoadTemplates fills the rows from the settings, RowChanged swaps
 * texts between the rows and the one shared editor, and SaveTemplates rebuilds the settings' list
 * when the dialog is accepted. Typed text reaches its row only through StoreEditor, which
 * therefore has to run before the editor shows another row and before the rows are saved.
 * Resetting to defaults bypasses this copy and works on the settings directly. The functions at
 * the end connect the dialog, and the reloading of open editors, to the program.
 */
#include "settingsdialogs/KeyTemplateF.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/storing/AnsiText.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "settings/IBOptions.h"
#include "settings/SettingsRoutines.h"
#include "settingsdialogs/OptionsControls.h"
#include "shell/GlobalDm.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/OkCancelFr.h"
#include "shell/dialogs/dnDialogs.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "widgets/core/Controls.h"
#include "widgets/editors/Editors.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace harlock {

namespace {

// The three roles are item data on the name column: the template's position in the settings' list,
// its text, and whether it uses old-style markers. The list can be sorted on screen, so the
// position has to travel with the row.
constexpr int IndexRole = Qt::UserRole + 0x61;
constexpr int ValueRole = Qt::UserRole + 0x62;
constexpr int OldStyleRole = Qt::UserRole + 0x63;
constexpr int NameColumn = 1;

// A text passed through a line list: CR LF line breaks and one at the end.
QString ThroughLines(const QString& text)
{
    QString lines = text;
    // CR LF has to be replaced before a lone CR, otherwise each CR LF would turn into two breaks.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (lines.isEmpty())
        return lines;
    // Only one final break is dropped, because one is added back below. "a\nb" and "a\r\nb\r\n"
    // both give "a\r\nb\r\n", and a second pass changes nothing, so loading and saving may both
    // apply it. Blank lines at the end survive, and empty text stays empty.
    if (lines.endsWith(QLatin1Char('\n')))
        lines.chop(1);
    return lines.split(QLatin1Char('\n')).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// Strips every break at the end, not just one: "a\r\n\r\n" becomes "a". Running it again on the
// result is harmless, which matters because accepting the dialog stores the current row twice.
QString WithoutTrailingBreaks(QString text)
{
    while (text.endsWith(QLatin1Char('\r')) || text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

} // namespace

// Numbers the next input marker one above the highest in the text. With <marker2> and <marker5>
// present the result is <marker6>, so gaps are not filled; without any marker it is <marker1>.
QString NextInputMarker(const QString& text)
{
    int highest = 0;
    static const QRegularExpression pattern(QStringLiteral("<marker(\\d+)>"));
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        highest = std::max(highest, it.next().captured(1).toInt());
    return QStringLiteral("<marker%1>").arg(highest + 1);
}

TfmKeyTemplate::TfmKeyTemplate(QWidget* parent) : TBaseForm(parent), FSyn(std::make_unique<TSQLUniSyn>())
{
    setObjectName(QStringLiteral("fmKeyTemplate"));
    setWindowTitle(Loc("sKeyboardTemplates", "Keyboard Templates"));
    HelpContext = 11300;
    resize(560, 480);
    // Without a server kind the highlighter simply keeps the dialect and server type it was
    // created with.
    if (IServerKind* kind = GetServerKind()) {
        FSyn->SetSQLDialect(kind->GetSQLDialect(nullptr));
        FSyn->SetServerType(TServerType(kind->GetServerVersionKind(nullptr)));
    }
    auto* layout = new QVBoxLayout(this);
    auto* upper = new QHBoxLayout;
    layout->addLayout(upper, 1);
    tlTemplates = Named("tlTemplates", new QTreeWidget(this));
    tlTemplates->setColumnCount(2);
    tlTemplates->setHeaderLabels({Loc("sActive", "Active"), Loc("sTemplate", "Template")});
    tlTemplates->setRootIsDecorated(false);
    tlTemplates->setSortingEnabled(true);
    tlTemplates->sortByColumn(NameColumn, Qt::AscendingOrder);
    tlTemplates->setContextMenuPolicy(Qt::ActionsContextMenu);
    upper->addWidget(tlTemplates, 1);
    auto* actions = new QVBoxLayout;
    upper->addLayout(actions);
    buAdd = AddPushButton(this, actions, QStringLiteral("buAdd"),
                          Loc("sAddTemplate", "Add Template..."));
    buEdit = AddPushButton(this, actions, QStringLiteral("buEdit"),
                           Loc("sEditTemplate", "Edit Template..."));
    buDelete = AddPushButton(this, actions, QStringLiteral("buDelete"),
                             Loc("sDeleteTemplateAction", "Delete Template"));
    buReset = AddPushButton(this, actions, QStringLiteral("buReset"),
                            Loc("sResetToDefaults", "Reset to defaults"));
    actions->addStretch(1);
    rgCase = new TcxRadioGroup(this, QStringLiteral("rgCase"), Loc("sCaseOfTemplates", " Case of Templates "));
    // The position of an item is stored as TemplateCase and read back as the selected index, so
    // reordering these items would change the meaning of saved settings.
    rgCase->SetItems({Loc("sAsIs", "As is"), Loc("sUppercase", "Uppercase"), Loc("sLowercase", "Lowercase"),
                      Loc("sFirstUpper", "First upper")});
    actions->addWidget(rgCase);
    for (QPushButton* b : {buAdd, buEdit, buDelete}) {
        auto* action = new QAction(b->text(), tlTemplates);
        // The menu actions go through the buttons, and click() does nothing on a disabled button,
        // so the menu obeys the states set in UpdateActions.
        connect(action, &QAction::triggered, b, &QPushButton::click);
        tlTemplates->addAction(action);
    }

    smmValue = Named("smmValue", new TSQLUniMemo(FSyn.get(), this));
    smmValue->setMinimumHeight(120);
    layout->addWidget(smmValue, 1);
    auto* markers = new QHBoxLayout;
    layout->addLayout(markers);
    // The button's index is passed to InsertMarker, which casts it to TTemplateMarker. The first
    // five captions must therefore follow the order of that enumeration, with the input marker
    // last.
    const QString captions[6] = {Loc("sAuthorMarker", "A&uthor"), Loc("sTimeMarker", "&Time"),
                                 Loc("sDateMarker", "&Date"),     Loc("sCursorMarker", "&Cursor"),
                                 Loc("sClipboardMarker", "&Clipboard"), Loc("sInputMarker", "&Marker")};
    const char* names[6] = {"buAuthor", "buTime", "buDate", "buCursor", "buClipboard", "buMarker"};
    for (int i = 0; i < 6; ++i) {
        buMarkers[i] = new QPushButton(captions[i], this);
        buMarkers[i]->setObjectName(QString::fromLatin1(names[i]));
        markers->addWidget(buMarkers[i]);
        connect(buMarkers[i], &QPushButton::clicked, this, [this, i] { InsertMarker(i); });
    }
    chOldStyle = Named("chOldStyle", new QCheckBox(Loc("sOldStyle", "Old style"), this));
    markers->addWidget(chOldStyle);
    markers->addStretch(1);
    frmOkCancel = Named("frmOkCancel", CreateForm<TOkCancelFrame>(this));
    layout->addWidget(frmOkCancel);

    connect(tlTemplates, &QTreeWidget::currentItemChanged, this, &TfmKeyTemplate::RowChanged);
    // Double clicks on the first column are left out because it holds the check box.
    connect(tlTemplates, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int column) {
        if (column == NameColumn)
            EditTemplateClick();
    });
    connect(buAdd, &QPushButton::clicked, this, &TfmKeyTemplate::AddTemplateClick);
    connect(buEdit, &QPushButton::clicked, this, &TfmKeyTemplate::EditTemplateClick);
    connect(buDelete, &QPushButton::clicked, this, &TfmKeyTemplate::DeleteTemplateClick);
    connect(buReset, &QPushButton::clicked, this, &TfmKeyTemplate::ResetToDefaultsClick);
    // clicked is raised by the user but not by setChecked, so RowChanged can set the box for a new
    // row without converting that row's markers.
    connect(chOldStyle, &QCheckBox::clicked, this, &TfmKeyTemplate::OldStyleClicked);
    connect(smmValue, &QsciScintilla::textChanged, this, [this] { UpdateActions(); });
    tlTemplates->installEventFilter(this);
    Input = [](const QString& caption, QString& value) {
        return InputQueryText(caption, Loc("sShortCutName", "Shortcut Name"), value);
    };
}

TfmKeyTemplate::~TfmKeyTemplate() = default;

// Discards the rows and reads them again from the settings; it has to run before the dialog is
// shown and is run again after a reset.
void TfmKeyTemplate::LoadTemplates()
{
    TIBAppSettings* settings = GetAppSettings();
    // While this flag is set RowChanged returns at once, so clearing and filling the list neither
    // stores editor text into rows nor redraws the editor.
    FShowing = true;
    tlTemplates->clear();
    if (settings) {
        TKeyTemplates* templates = settings->GetKeyTemplates();
        rgCase->SetItemIndex(templates->TemplateCase);
        // Sorting is off during the fill so that rows do not move while their texts are being set;
        // turning it on again sorts them once.
        tlTemplates->setSortingEnabled(false);
        for (int i = 0; i < templates->Count(); ++i) {
            const TKeyTemplate* item = templates->GetItem(i);
            auto* row = new QTreeWidgetItem(tlTemplates);
            row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
            row->setCheckState(0, item->Active ? Qt::Checked : Qt::Unchecked);
            row->setText(NameColumn, AnsiToWide(item->Name));
            row->setData(NameColumn, IndexRole, i);
            const QString value = AnsiToWide(item->Value);
            row->setData(NameColumn, ValueRole, item->OldStyle ? value : ThroughLines(value));
            row->setData(NameColumn, OldStyleRole, item->OldStyle);
        }
        tlTemplates->setSortingEnabled(true);
    }
    FShowing = false;
    // Selecting the first row raises the change signal, which shows its text. An empty list raises
    // none, so RowChanged is called directly to empty and disable the editor.
    if (tlTemplates->topLevelItemCount() > 0)
        tlTemplates->setCurrentItem(tlTemplates->topLevelItem(0));
    else
        RowChanged(nullptr, nullptr);
    tlTemplates->setFocus();
}

// Copies the editor into the given row, which must be the row the editor is showing. Old-style
// texts lose their trailing breaks here; others are kept as typed and get their line breaks
// normalized on saving.
void TfmKeyTemplate::StoreEditor(QTreeWidgetItem* row)
{
    if (!row)
        return;
    const QString text = smmValue->Text();
    row->setData(NameColumn, ValueRole,
                 row->data(NameColumn, OldStyleRole).toBool() ? WithoutTrailingBreaks(text) : text);
}

void TfmKeyTemplate::RowChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    if (FShowing)
        return;
    // The previous row has to take its text before SetText below overwrites the editor.
    StoreEditor(previous);
    smmValue->setEnabled(current != nullptr);
    if (current) {
        const bool old = current->data(NameColumn, OldStyleRole).toBool();
        const QString value = current->data(NameColumn, ValueRole).toString();
        // An old-style text is shown after macro replacement, and StoreEditor later takes back
        // this shown form rather than the loaded one.
        smmValue->SetText(old ? ReplaceTextMacros(value) : value);
        chOldStyle->setChecked(old);
    } else {
        smmValue->SetText(QString());
    }
    UpdateActions();
}

void TfmKeyTemplate::UpdateActions()
{
    const bool row = tlTemplates->currentItem() != nullptr;
    buEdit->setEnabled(row);
    buDelete->setEnabled(row && !smmValue->hasFocus());
    chOldStyle->setEnabled(row);
    for (int i = 0; i < 5; ++i)
        buMarkers[i]->setEnabled(row);
    // Input markers exist only in the new style; InsertMarker refuses them for an old-style
    // template as well.
    buMarkers[5]->setEnabled(row && !chOldStyle->isChecked());
}

// Compares names exactly, including case, so callers pass the trimmed, uppercased form that
// AddTemplateClick gives to new names.
QTreeWidgetItem* TfmKeyTemplate::FindRow(const QString& name) const
{
    for (int i = 0; i < tlTemplates->topLevelItemCount(); ++i)
        if (tlTemplates->topLevelItem(i)->text(NameColumn) == name)
            return tlTemplates->topLevelItem(i);
    return nullptr;
}

void TfmKeyTemplate::AddTemplateClick()
{
    QString name;
    if (!Input || !Input(Loc("sAddKeyTemplate", "Add Keyboard Template"), name))
        return;
    const QString upper = QLocale().toUpper(name.trimmed());
    if (upper.isEmpty())
        return;
    // A duplicate name adds nothing; the row that already has it is selected instead.
    if (QTreeWidgetItem* existing = FindRow(upper)) {
        tlTemplates->setCurrentItem(existing);
        InformationMessage(Loc("sTemplateExists", "Template with the same name already exists!"));
        return;
    }
    auto* row = new QTreeWidgetItem;
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(0, Qt::Checked);
    row->setText(NameColumn, upper);
    // The largest index places new templates behind all loaded ones when SaveTemplates sorts.
    row->setData(NameColumn, IndexRole, INT_MAX);
    row->setData(NameColumn, ValueRole, QString());
    row->setData(NameColumn, OldStyleRole, false);
    // The row is added only once it is complete, since the sorted list places it by its name.
    // Selecting it then stores the previous row's text and shows an empty editor.
    tlTemplates->addTopLevelItem(row);
    tlTemplates->setCurrentItem(row);
}

void TfmKeyTemplate::EditTemplateClick()
{
    QTreeWidgetItem* row = tlTemplates->currentItem();
    if (!row || !Input)
        return;
    const QString current = row->text(NameColumn);
    QString name = current;
    if (!Input(Loc("sEditKeyTemplate", "Edit Keyboard Template"), name))
        return;
    if (name.trimmed().isEmpty() || name == current)
        return;
    QTreeWidgetItem* other = FindRow(QLocale().toUpper(name.trimmed()));
    // Finding the row itself is allowed, which happens when the input differs only in case or
    // outer spaces. A name used by another row cancels the renaming without a message.
    if (other && other != row)
        return;
    row->setText(NameColumn, QLocale().toUpper(name));
}

void TfmKeyTemplate::DeleteTemplateClick()
{
    QTreeWidgetItem* row = tlTemplates->currentItem();
    if (!row)
        return;
    if (!ConfirmMessage(
            Loc("sDeleteTemplate", "Remove template '%s'?").replace(QStringLiteral("%s"), row->text(NameColumn))))
        return;
    const int index = tlTemplates->indexOfTopLevelItem(row);
    // The removed row keeps no text; the row at its place (or the last) is shown.
    FShowing = true;
    // Deleting the item also takes it out of the list, which may move the current row; the flag
    // keeps the deleted template's text from being stored into a neighbour.
    delete row;
    const int count = tlTemplates->topLevelItemCount();
    // After deleting index 2 of three rows, two remain and min(2, 1) selects index 1.
    if (count > 0)
        tlTemplates->setCurrentItem(tlTemplates->topLevelItem(std::min(index, count - 1)));
    FShowing = false;
    // Passing no previous row shows the new current one without storing the editor first; after
    // the last deletion it clears the editor.
    RowChanged(tlTemplates->currentItem(), nullptr);
}

void TfmKeyTemplate::ResetToDefaultsClick()
{
    if (ShowMessageDialog(Loc("sResetKeyTemplates", "Key templates will be set to default values. Proceed anyway?"),
                          mtWarning, MsgButton(mbYes) | MsgButton(mbNo)) != mrYes)
        return;
    TIBAppSettings* settings = GetAppSettings();
    if (!settings)
        return;
    settings->Save();
    settings->ResetKeyTemplates();
    settings->Load();
    // The rows are rebuilt from the reloaded settings, so unsaved edits in the list are dropped,
    // and cancelling the dialog afterwards does not bring the old templates back.
    LoadTemplates();
}

void TfmKeyTemplate::InsertMarker(int marker)
{
    if (!tlTemplates->currentItem())
        return;
    const bool old = chOldStyle->isChecked();
    QString text;
    // The button after the template markers.
    if (marker == tmPaste + 1) {
        if (old)
            return;
        text = NextInputMarker(smmValue->Text());
    } else {
        text = TemplateMarkerText(TTemplateMarker(marker), old);
    }
    // The marker replaces the selected text.
    smmValue->ReplaceSelText(text);
}

void TfmKeyTemplate::OldStyleClicked()
{
    QTreeWidgetItem* row = tlTemplates->currentItem();
    if (!row)
        return;
    const bool old = chOldStyle->isChecked();
    // The editor text is converted together with the flag, so that StoreEditor and a later display
    // treat the text in the style it is written in.
    smmValue->SetText(ConvertTemplateMarkers(smmValue->Text(), old));
    row->setData(NameColumn, OldStyleRole, old);
    UpdateActions();
}

void TfmKeyTemplate::SaveTemplates()
{
    TIBAppSettings* settings = GetAppSettings();
    if (!settings)
        return;
    StoreEditor(tlTemplates->currentItem());
    TKeyTemplates* templates = settings->GetKeyTemplates();
    // A negative index, meaning no choice, is saved as 0, the "As is" item.
    templates->TemplateCase = std::max(0, rgCase->ItemIndex());
    // The settings' list is rebuilt from nothing, which is how deleted rows disappear from it.
    templates->Clear();
    QList<QTreeWidgetItem*> rows;
    for (int i = 0; i < tlTemplates->topLevelItemCount(); ++i)
        rows << tlTemplates->topLevelItem(i);
    // Restores the order of the settings regardless of how the list is sorted on screen. New rows
    // share one index, and the stable sort keeps them in their displayed order.
    std::stable_sort(rows.begin(), rows.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return a->data(NameColumn, IndexRole).toInt() < b->data(NameColumn, IndexRole).toInt();
    });
    for (QTreeWidgetItem* row : rows) {
        TKeyTemplate* item = templates->Add();
        item->Active = row->checkState(0) == Qt::Checked;
        item->Name = WideToAnsi(row->text(NameColumn));
        item->OldStyle = row->data(NameColumn, OldStyleRole).toBool();
        const QString value = row->data(NameColumn, ValueRole).toString();
        item->Value = WideToAnsi(item->OldStyle ? value : ThroughLines(value));
    }
    // The open editors are told before the settings are written; the hook is empty unless
    // InstallKeyTemplatesDialog has set it.
    if (GlobalDmHooks().LoadCodeTemplates)
        GlobalDmHooks().LoadCodeTemplates();
    settings->Save();
}

// Accepting and rejecting a QDialog both end here, so this is the one place that decides whether
// the rows are saved.
void TfmKeyTemplate::done(int result)
{
    StoreEditor(tlTemplates->currentItem());
    if (result == QDialog::Accepted)
        SaveTemplates();
    TBaseForm::done(result);
}

// Handles F2 and Delete only for the list and only without modifiers; returning true keeps the
// list from processing the key too.
bool TfmKeyTemplate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tlTemplates && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F2 && key->modifiers() == Qt::NoModifier) {
            EditTemplateClick();
            return true;
        }
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            DeleteTemplateClick();
            return true;
        }
    }
    return TBaseForm::eventFilter(watched, event);
}

bool ShowKeyTemplates()
{
    std::unique_ptr<TfmKeyTemplate> dialog(CreateForm<TfmKeyTemplate>());
    dialog->LoadTemplates();
    return dialog->exec() == QDialog::Accepted;
}

void InstallKeyTemplatesDialog()
{
    // Saved templates reach every open editor.
    GlobalDmHooks().LoadCodeTemplates = [] {
        // Walks all widgets of the application, not just top-level windows, because an edit frame
        // can be nested inside another form.
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* frame = qobject_cast<TEditFrame*>(widget))
                frame->LoadKeyTemplates();
    };
    RegisterFormCreator(creators::kKeyboardTemplates, [](TOwnerRequest& request) -> QObject* {
        // An owner that is not a widget casts to null, and the dialog is then created without a
        // parent. It is returned filled but not executed.
        auto* dialog = CreateForm<TfmKeyTemplate>(qobject_cast<QWidget*>(request.Owner));
        dialog->LoadTemplates();
        return dialog;
    });
}

// Undoes both registrations of InstallKeyTemplatesDialog; SaveTemplates checks for the empty hook.
void RemoveKeyTemplatesDialog()
{
    GlobalDmHooks().LoadCodeTemplates = nullptr;
    UnregisterFormCreator(creators::kKeyboardTemplates);
}

} // namespace harlock
