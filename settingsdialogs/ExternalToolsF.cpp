#include "settingsdialogs/ExternalToolsF.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/CommonClasses.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "settings/IBOptions.h"
#include "settingsdialogs/ShortCutEditF.h"
#include "shell/ExtToolButton.h"
#include "shell/dialogs/OkCancelFr.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/Controls.h"
#include "widgets/core/ImageLists.h"
#include "widgets/editors/Editors.h"
#include "widgets/treelist/TreeList.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <memory>

namespace harlock {

namespace {

constexpr int kTitleLimit = 255;
// Where a row keeps its tool (the title is the row text).
constexpr int kProgramRole = Qt::UserRole + 101;
constexpr int kWorkDirRole = Qt::UserRole + 102;
constexpr int kParamsRole = Qt::UserRole + 103;
constexpr int kShortCutRole = Qt::UserRole + 104;

TExternalToolInfo InfoOfRow(const TcxTreeListNode* row)
{
    TExternalToolInfo info;
    info.Title = row->Texts(0);
    info.Program = row->data(0, kProgramRole).toString();
    info.WorkDir = row->data(0, kWorkDirRole).toString();
    info.Params = row->data(0, kParamsRole).toString();
    info.ShortCut = TShortCut(row->data(0, kShortCutRole).toUInt());
    return info;
}

} // namespace

// ---- The single-list frame ----

TSingleListFrame::TSingleListFrame(QWidget* parent) : TLocalizedFrame(parent)
{
    setObjectName(QStringLiteral("SingleListFrame"));
    auto* outer = Unpadded(new QVBoxLayout(this));
    tlItems = new TcxTreeList(this, QStringLiteral("tlItems"));
    tlItems->CreateColumn(Loc("sTools", "Tools"), QStringLiteral("tlItemsNames"));
    tlItems->SetShowHeader(true);
    tlItems->setRootIsDecorated(false);
    tlItems->SetEditing(false);
    tlItems->header()->setStretchLastSection(true);
    tlItems->SetImages(new TImageList(tlItems, QSize(16, 16), QStringLiteral("ilItems")));
    tlItems->setDragEnabled(true);
    tlItems->setAcceptDrops(true);
    tlItems->setDragDropMode(QAbstractItemView::InternalMove);
    outer->addWidget(tlItems, 1);

    auto* bottom = new QHBoxLayout;
    laInfo =
        Named("laInfo",
              new QLabel(Loc("sDragToReorder",
                             "Drag-N-Drop to reorder items\nor use Ctrl+Shift+Up/Ctrl+Shift+Down"),
                         this));
    bottom->addWidget(laInfo, 1);
    aMoveItemUp = Named("aMoveItemUp", new QAction(style()->standardIcon(QStyle::SP_ArrowUp),
                                                   Loc("sMoveUp", "Move Up"), this));
    aMoveItemUp->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up));
    aMoveItemUp->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    aMoveItemDown = Named("aMoveItemDown", new QAction(style()->standardIcon(QStyle::SP_ArrowDown),
                                                       Loc("sMoveDown", "Move Down"), this));
    aMoveItemDown->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down));
    aMoveItemDown->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(aMoveItemUp);
    addAction(aMoveItemDown);
    const auto actionButton = [this, bottom](QAction* action, const char* name) {
        auto* button = Named(name, new QPushButton(action->icon(), QString(), this));
        button->setToolTip(action->text());
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        bottom->addWidget(button);
        return button;
    };
    buUp = actionButton(aMoveItemUp, "buUp");
    buDown = actionButton(aMoveItemDown, "buDown");
    outer->addLayout(bottom);

    connect(aMoveItemUp, &QAction::triggered, this, &TSingleListFrame::MoveItemUp);
    connect(aMoveItemDown, &QAction::triggered, this, &TSingleListFrame::MoveItemDown);
    tlItems->OnFocusedNodeChanged = [this](TcxTreeList*, TcxTreeListNode*, TcxTreeListNode*) { UpdateActions(); };
    tlItems->OnDragOverNodes = [](TcxTreeList*, const QList<TcxTreeListNode*>& nodes, TcxTreeListNode* target,
                                  bool& accept) { accept = target && !nodes.isEmpty() && !nodes.contains(target); };
    tlItems->OnMoveTo = [this](TcxTreeList*, const QList<TcxTreeListNode*>& nodes, TcxTreeListNode* target) {
        if (!target || nodes.isEmpty() || nodes.contains(target))
            return;
        TcxTreeListNode* moved = nodes.first();
        // Above itself it goes before the target, below it after the target: once the row
        // is taken out, both are the target's old position.
        const int to = target->Index();
        tlItems->takeTopLevelItem(moved->Index());
        tlItems->insertTopLevelItem(to, moved);
        tlItems->SetFocusedNode(moved);
        UpdateActions();
    };
    UpdateActions();
}

void TSingleListFrame::MoveFocused(int delta)
{
    TcxTreeListNode* node = tlItems->FocusedNode();
    if (!node)
        return;
    const int from = node->Index();
    const int to = from + delta;
    if (to < 0 || to >= tlItems->Count())
        return;
    tlItems->takeTopLevelItem(from);
    tlItems->insertTopLevelItem(to, node);
    tlItems->SetFocusedNode(node);
    UpdateActions();
}

void TSingleListFrame::MoveItemUp()
{
    MoveFocused(-1);
}

void TSingleListFrame::MoveItemDown()
{
    MoveFocused(1);
}

void TSingleListFrame::UpdateActions()
{
    TcxTreeListNode* node = tlItems->FocusedNode();
    const int index = node ? node->Index() : -1;
    aMoveItemUp->setEnabled(node && index > 0);
    aMoveItemDown->setEnabled(node && index < tlItems->Count() - 1);
    buUp->setEnabled(aMoveItemUp->isEnabled());
    buDown->setEnabled(aMoveItemDown->isEnabled());
}

// ---- One tool ----

TfmAddExtTool::TfmAddExtTool(QWidget* parent) : TfmDialog(parent)
{
    setObjectName(QStringLiteral("fmAddExtTool"));
    setWindowTitle(Loc("sAddExtTool", "Add External Tool"));
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edTitle = Named("edTitle", new QLineEdit(this));
    edProgram = new TcxButtonEdit(this, QStringLiteral("edProgram"));
    edProgram->AddButton(style()->standardIcon(QStyle::SP_DialogOpenButton), Loc("sBrowse", "Browse"));
    edWorkDir = Named("edWorkDir", new QLineEdit(this));
    edParams = Named("edParams", new QLineEdit(this));
    edShortCut = Named("edShortCut", new QLineEdit(this));
    edShortCut->setReadOnly(true);
    edShortCut->installEventFilter(this);
    form->addRow(Loc("sTitle", "Title"), edTitle);
    form->addRow(Loc("sProgram", "Program"), edProgram);
    form->addRow(Loc("sWorkingDir", "Working Dir"), edWorkDir);
    form->addRow(Loc("sParameters", "Parameters"), edParams);
    form->addRow(Loc("sHotKey", "Hot Key"), edShortCut);
    outer->addLayout(form);
    frmOkCancel = Named("frmOkCancel", CreateForm<TOkCancelFrame>(this));
    outer->addWidget(frmOkCancel);
    FileChooser = [this](QString& fileName) {
        const QString chosen = QFileDialog::getOpenFileName(this, Loc("sBrowse", "Browse"), fileName,
                                                            Loc("sProgramFilesFilter", "Programs (*);;All Files (*)"));
        if (chosen.isEmpty())
            return false;
        fileName = chosen;
        return true;
    };
    edProgram->OnButtonClick = [this](TcxButtonEdit* edit, int) {
        QString name = edit->text();
        if (FileChooser && FileChooser(name))
            edit->setText(name);
    };
    connect(edTitle, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    connect(edProgram, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    resize(440, 190);
    UpdateOk();
}

void TfmAddExtTool::InitHelpContext()
{
    TfmDialog::InitHelpContext();
    HelpContext = 12200;
}

void TfmAddExtTool::SetInfo(const TExternalToolInfo& info)
{
    edTitle->setText(info.Title);
    edProgram->setText(info.Program);
    edWorkDir->setText(info.WorkDir);
    edParams->setText(info.Params);
    FShortCut = info.ShortCut;
    edShortCut->setText(info.ShortCut ? ShortCutToText(info.ShortCut) : QString());
    UpdateOk();
}

TExternalToolInfo TfmAddExtTool::Info(bool newTool) const
{
    TExternalToolInfo info;
    info.Title = newTool ? edTitle->text().left(kTitleLimit) : edTitle->text();
    info.Program = edProgram->text();
    info.WorkDir = edWorkDir->text();
    info.Params = edParams->text();
    info.ShortCut = FShortCut;
    return info;
}

void TfmAddExtTool::UpdateOk()
{
    frmOkCancel->buOK->setEnabled(!edTitle->text().isEmpty() && !edProgram->text().isEmpty());
}

bool TfmAddExtTool::HotKeyPressed(int qtKey, Qt::KeyboardModifiers modifiers)
{
    const TShortCut shortCut = CapturedShortCut(qtKey, modifiers);
    if (shortCut == scNone)
        return false;
    FShortCut = shortCut;
    edShortCut->setText(ShortCutToText(shortCut));
    return true;
}

void TfmAddExtTool::done(int result)
{
    if (result == QDialog::Accepted) {
        if (!frmOkCancel->buOK->isEnabled())
            return;
        if (!QFileInfo(edProgram->text()).isFile()) {
            WarningMessage(Loc("sFileNotFound", "File is not found: %s.").replace(QStringLiteral("%s"), edProgram->text()));
            edProgram->setFocus();
            return;
        }
    }
    TfmDialog::done(result);
}

bool TfmAddExtTool::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edShortCut && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            return TfmDialog::eventFilter(watched, event);
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if ((key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) && key->modifiers() == Qt::NoModifier) {
            FShortCut = 0;
            edShortCut->clear();
            return true;
        }
        HotKeyPressed(key->key(), key->modifiers());
        return true;
    }
    return TfmDialog::eventFilter(watched, event);
}

std::optional<TExternalToolInfo> AddToolDialog()
{
    std::unique_ptr<TfmAddExtTool> dialog(CreateForm<TfmAddExtTool>());
    dialog->setWindowTitle(Loc("sAddCaption", "New External Tool"));
    dialog->edTitle->setFocus();
    if (dialog->exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog->Info(true);
}

bool EditToolDialog(TExternalToolInfo& info)
{
    std::unique_ptr<TfmAddExtTool> dialog(CreateForm<TfmAddExtTool>());
    dialog->setWindowTitle(Loc("sEditCaption", "Edit External Tool Info"));
    dialog->SetInfo(info);
    dialog->edTitle->setFocus();
    if (dialog->exec() != QDialog::Accepted)
        return false;
    info = dialog->Info(false);
    return true;
}

// ---- The list of tools ----

TfmExternalTools::TfmExternalTools(QWidget* parent) : TfmDialog(parent)
{
    setObjectName(QStringLiteral("fmExternalTools"));
    setWindowTitle(Loc("sExternalTools", "External Tools"));
    auto* outer = new QVBoxLayout(this);
    auto* middle = new QHBoxLayout;
    frmTools = Named("frmTools", CreateForm<TSingleListFrame>(this));
    middle->addWidget(frmTools, 1);
    auto* buttons = new QVBoxLayout;
    const auto action = [this, buttons](const char* name, const QString& caption,
                                        const QKeySequence& key, const char* buttonName,
                                        QPushButton*& button) {
        auto* a = Named(name, new QAction(caption, this));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        frmTools->tlItems->addAction(a);
        button = Named(buttonName, new QPushButton(caption, this));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, a, &QAction::trigger);
        buttons->addWidget(button);
        return a;
    };
    aAddTool = action("aAddTool", Loc("sAddTool", "Add..."), QKeySequence(Qt::Key_Insert), "buAdd", buAdd);
    aEditTool = action("aEditTool", Loc("sEditTool", "Edit..."), QKeySequence(Qt::Key_Return), "buEdit", buEdit);
    aDeleteTool = action("aDeleteTool", Loc("sDeleteTool", "Delete"), QKeySequence(Qt::Key_Delete), "buDelete", buDelete);
    buttons->addStretch(1);
    middle->addLayout(buttons);
    outer->addLayout(middle, 1);
    frmOkCancel = Named("frmOkCancel", CreateForm<TOkCancelFrame>(this));
    outer->addWidget(frmOkCancel);

    connect(aAddTool, &QAction::triggered, this, &TfmExternalTools::AddTool);
    connect(aEditTool, &QAction::triggered, this, &TfmExternalTools::EditTool);
    connect(aDeleteTool, &QAction::triggered, this, &TfmExternalTools::DeleteTool);
    TcxTreeList* list = frmTools->tlItems;
    list->OnFocusedNodeChanged = [this](TcxTreeList*, TcxTreeListNode*, TcxTreeListNode*) {
        frmTools->UpdateActions();
        UpdateActions();
    };
    list->OnDblClick = [this](TcxTreeList*, const TcxTreeListHitTest& hit) {
        if (hit.Node)
            EditTool();
    };
    resize(420, 320);
    UpdateActions();
}

void TfmExternalTools::InitHelpContext()
{
    TfmDialog::InitHelpContext();
    HelpContext = 12100;
}

void TfmExternalTools::SetRow(TcxTreeListNode* row, const TExternalToolInfo& info)
{
    row->SetTexts(0, info.Title);
    row->setData(0, kProgramRole, info.Program);
    row->setData(0, kWorkDirRole, info.WorkDir);
    row->setData(0, kParamsRole, info.Params);
    row->setData(0, kShortCutRole, uint(info.ShortCut));
    QIcon icon;
    if (GetFileIcon(info.Program, icon) && !icon.isNull()) {
        TImageList* images = frmTools->tlItems->Images();
        if (row->ImageIndex() >= 0)
            images->Replace(row->ImageIndex(), icon.pixmap(images->Size()));
        else
            row->SetImageIndex(images->AddIcon(icon));
        row->SetSelectedIndex(row->ImageIndex());
    }
}

TcxTreeListNode* TfmExternalTools::AddRow(const TExternalToolInfo& info)
{
    TcxTreeListNode* row = frmTools->tlItems->Add();
    row->SetImageIndex(-1);
    row->SetSelectedIndex(-1);
    row->setFlags(row->flags() & ~Qt::ItemIsDropEnabled);
    SetRow(row, info);
    return row;
}

void TfmExternalTools::LoadTools(const TExternalTools* tools)
{
    TcxTreeList* list = frmTools->tlItems;
    list->BeginUpdate();
    list->Clear();
    for (int i = 0; tools && i < tools->Items.Count(); ++i) {
        const TExtTool* tool = tools->Items.GetItem(i);
        AddRow({QString::fromUtf8(tool->Name), QString::fromUtf8(tool->WorkDir), QString::fromUtf8(tool->Params),
                QString::fromUtf8(tool->ProgramFile), tool->ShortCut});
    }
    list->EndUpdate();
    if (list->Count() > 0)
        list->SetFocusedNode(list->Items(0));
    frmTools->UpdateActions();
    UpdateActions();
}

QList<TExternalToolInfo> TfmExternalTools::Tools() const
{
    QList<TExternalToolInfo> tools;
    for (int i = 0; i < frmTools->tlItems->Count(); ++i)
        tools << InfoOfRow(frmTools->tlItems->Items(i));
    return tools;
}

void TfmExternalTools::StoreTools(TExternalTools* tools) const
{
    if (!tools)
        return;
    TExtTools copy;
    for (const TExternalToolInfo& info : Tools()) {
        TExtTool* tool = copy.Add();
        tool->Name = info.Title.toUtf8();
        tool->ProgramFile = info.Program.toUtf8();
        tool->Params = info.Params.toUtf8();
        tool->WorkDir = info.WorkDir.toUtf8();
        tool->ShortCut = info.ShortCut;
    }
    tools->Items.Assign(&copy);
}

void TfmExternalTools::AddTool()
{
    if (!OnAddTool)
        return;
    const std::optional<TExternalToolInfo> info = OnAddTool();
    if (!info)
        return;
    TcxTreeListNode* row = AddRow(*info);
    frmTools->tlItems->SetFocusedNode(row);
    frmTools->UpdateActions();
    UpdateActions();
}

void TfmExternalTools::EditTool()
{
    TcxTreeListNode* row = frmTools->tlItems->FocusedNode();
    if (!row || !OnEditTool)
        return;
    TExternalToolInfo info = InfoOfRow(row);
    if (OnEditTool(info))
        SetRow(row, info);
}

void TfmExternalTools::DeleteTool()
{
    if (TcxTreeListNode* row = frmTools->tlItems->FocusedNode())
        delete row;
    frmTools->UpdateActions();
    UpdateActions();
}

void TfmExternalTools::UpdateActions()
{
    const bool focused = frmTools->tlItems->FocusedNode() != nullptr;
    aEditTool->setEnabled(focused);
    aDeleteTool->setEnabled(focused);
    buEdit->setEnabled(focused);
    buDelete->setEnabled(focused);
}

bool EditExternalTools()
{
    TIBAppSettings* settings = GetAppSettings();
    if (!settings)
        return false;
    std::unique_ptr<TfmExternalTools> dialog(CreateForm<TfmExternalTools>());
    dialog->LoadTools(settings->GetExtTools());
    if (dialog->exec() != QDialog::Accepted)
        return false;
    dialog->StoreTools(settings->GetExtTools());
    return true;
}

void InstallExternalToolsDialog()
{
    RegisterFormCreator(creators::kExternalTools, [](TOwnerRequest& request) -> QObject* {
        TIBAppSettings* settings = GetAppSettings();
        if (!settings)
            return nullptr;
        auto* dialog = CreateForm<TfmExternalTools>(qobject_cast<QWidget*>(request.Owner));
        dialog->LoadTools(settings->GetExtTools());
        QObject::connect(dialog, &QDialog::accepted, dialog, [dialog] {
            if (TIBAppSettings* current = GetAppSettings())
                dialog->StoreTools(current->GetExtTools());
        });
        return dialog;
    });
}

void RemoveExternalToolsDialog()
{
    UnregisterFormCreator(creators::kExternalTools);
}

} // namespace harlock
