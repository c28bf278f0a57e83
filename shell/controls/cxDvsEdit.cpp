#include "shell/controls/cxDvsEdit.h"

#include "foundation/util/UpdateGuard.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/TOLVDialogs.h"
#include "widgets/core/Controls.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QTimer>

namespace harlock {

namespace {

// Runs the dialog modally, with the test hook once it shows.
int RunModal(QDialog& dialog)
{
    if (auto& hook = TcxCustomFilenameEdit::DialogShownHook())
        QTimer::singleShot(0, &dialog, [&dialog, hook] { hook(&dialog); });
    return dialog.exec();
}

QString WithTrailingSlash(const QString& path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

} // namespace

// ---- TcxCustomFilenameEdit

TcxCustomFilenameEdit::TcxCustomFilenameEdit(QWidget* parent, const QString& name)
    : TcxButtonEdit(parent, name)
{
}

std::function<void(QWidget*)>& TcxCustomFilenameEdit::DialogShownHook()
{
    static std::function<void(QWidget*)> hook;
    return hook;
}

QIcon TcxCustomFilenameEdit::ButtonPicture(int kind)
{
    if (kind < 0)
        return QIcon::fromTheme(
            QStringLiteral("document-properties"),
            QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    if (kind == 1)
        return QIcon::fromTheme(QStringLiteral("document-save"),
                                QApplication::style()->standardIcon(QStyle::SP_DialogSaveButton));
    return QIcon::fromTheme(QStringLiteral("document-open"),
                            QApplication::style()->standardIcon(QStyle::SP_DialogOpenButton));
}

void TcxCustomFilenameEdit::RecreateButtons()
{
    ClearButtons();
    CreateButtons();
}

void TcxCustomFilenameEdit::showEvent(QShowEvent* event)
{
    // A freshly placed box shows no name of its own.
    if (!FShownOnce && !objectName().isEmpty() && text() == objectName())
        clear();
    FShownOnce = true;
    TcxButtonEdit::showEvent(event);
}

// ---- TcxFilenameEdit

TcxFilenameEdit::TcxFilenameEdit(QWidget* parent, const QString& name)
    : TcxCustomFilenameEdit(parent, name)
{
    OnButtonClick = [this](TcxButtonEdit*, int) { FileButtonClick(); };
    // Not virtual while constructing: each class builds its own buttons.
    TcxFilenameEdit::CreateButtons();
}

void TcxFilenameEdit::CreateButtons()
{
    AddButton(ButtonPicture(FKind == dkSave ? 1 : 0));
}

void TcxFilenameEdit::SetKind(TFileDialogKind value)
{
    if (value == FKind)
        return;
    FKind = value;
    RecreateButtons();
}

bool TcxFilenameEdit::ButtonVisible() const
{
    return ButtonCount() > 0 && Button(0)->isVisible();
}

void TcxFilenameEdit::SetButtonVisible(bool value)
{
    if (ButtonCount() > 0)
        Button(0)->setVisible(value);
}

void TcxFilenameEdit::Assign(const TcxFilenameEdit& other)
{
    setText(other.text());
    FFilter = other.FFilter;
    FInitialDir = other.FInitialDir;
    FDefaultExt = other.FDefaultExt;
    FTitle = other.FTitle;
    FOptions = other.FOptions;
    SetKind(other.FKind);
}

void TcxFilenameEdit::FileButtonClick()
{
    if (OnPropertiesButtonClick && !FInButtonClick) {
        // Detached while it runs: a handler that clicks again does not recurse.
        const TBusyFlag clicking(FInButtonClick);
        OnPropertiesButtonClick(this);
    }
    RunDialog();
}

bool TcxFilenameEdit::RunDialog()
{
    QFileDialog dialog(window());
    dialog.setObjectName(FKind == dkSave ? QStringLiteral("SaveDialog")
                                         : QStringLiteral("OpenDialog"));
    dialog.setAcceptMode(FKind == dkSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (FKind == dkSave)
        dialog.setFileMode(QFileDialog::AnyFile);
    else
        dialog.setFileMode(FOptions.testFlag(ofAllowMultiSelect) ? QFileDialog::ExistingFiles
                           : FOptions.testFlag(ofFileMustExist)  ? QFileDialog::ExistingFile
                                                                 : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !FOptions.testFlag(ofOverwritePrompt));
    dialog.setSizeGripEnabled(FOptions.testFlag(ofEnableSizing));
    if (!FTitle.isEmpty())
        dialog.setWindowTitle(FTitle);
    SetupFileDialogFilter(dialog, FFilter, FFilterIndex, FDefaultExt);
    // The current name's folder wins over InitialDir.
    const QString current = text();
    const QFileInfo info(current);
    const QString folder = current.contains(QLatin1Char('/')) ? info.path() : QString();
    const QString start = folder.isEmpty() ? FInitialDir : folder;
    if (!start.isEmpty())
        dialog.setDirectory(start);
    if (!info.fileName().isEmpty())
        dialog.selectFile(info.fileName());

    if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    setText(dialog.selectedFiles().first());
    FFilterIndex = ChosenFilterIndex(dialog, FFilter, FFilterIndex);
    if (OnDialogClosed)
        OnDialogClosed(this);
    return true;
}

// ---- TcxFilenameHCEdit

TcxFilenameHCEdit::TcxFilenameHCEdit(QWidget* parent, const QString& name)
    : TcxFilenameEdit(parent, name)
{
    TcxFilenameHCEdit::RecreateButtons();
    OnButtonClick = [this](TcxButtonEdit*, int index) {
        if (index == 0)
            ShowRecentMenu();
        else
            FileButtonClick();
    };
}

void TcxFilenameHCEdit::CreateButtons()
{
    AddButton(QIcon::fromTheme(QStringLiteral("go-down"),
                               QApplication::style()->standardIcon(QStyle::SP_ArrowDown)));
    TcxFilenameEdit::CreateButtons();
}

QMenu* TcxFilenameHCEdit::BuildRecentMenu()
{
    delete FMenu;
    FMenu = Named("RecentMenu", new QMenu(this));
    for (const QString& line : LookupItems) {
        // The caption is the line itself: "&" would be a hot key.
        QString caption = line;
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* action = FMenu->addAction(caption);
        connect(action, &QAction::triggered, this, [this, line] { setText(line); });
    }
    return FMenu;
}

void TcxFilenameHCEdit::ShowRecentMenu()
{
    QMenu* menu = BuildRecentMenu();
    if (!menu->actions().isEmpty())
        menu->popup(mapToGlobal(rect().bottomLeft()));
}

// ---- TcxBrowseFolder

TcxBrowseFolder::TcxBrowseFolder(QObject* owner) : QObject(owner) {}

QString TcxBrowseFolder::StatusPathText(const QString& path)
{
    return path.size() > StatusPathLength ? path.left(StatusPathLength) + QStringLiteral("...")
                                          : path;
}

bool TcxBrowseFolder::Execute()
{
    QWidget* owner = OwnerWindow;
    if (!owner)
        if (auto* widget = qobject_cast<QWidget*>(parent()))
            owner = widget->window();
    if (!owner)
        owner = GetMainForm();
    QFileDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("BrowseFolder"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (!Title.isEmpty())
        dialog.setWindowTitle(Title);
    QString start = Directory;
    while (start.size() > 1 && start.endsWith(QLatin1Char('/')))
        start.chop(1);
    dialog.setDirectory(start.isEmpty() ? QDir::homePath() : start);
    QLabel* status = nullptr;
    if (PathInStatus && ViewFlags.testFlag(bvStatusText)) {
        status = new QLabel;
        status->setObjectName(QStringLiteral("laStatus"));
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
            grid->addWidget(status, grid->rowCount(), 0, 1, grid->columnCount());
        else
            status->setParent(&dialog);
    }
    auto changed = [this, status](const QString& path) {
        FStatus = StatusPathText(QDir::toNativeSeparators(path));
        if (status)
            status->setText(FStatus);
        if (OnChange)
            OnChange(this, path);
    };
    connect(&dialog, &QFileDialog::currentChanged, this, changed);
    connect(&dialog, &QFileDialog::directoryEntered, this, changed);
    if (OnInitialized)
        OnInitialized(this);
    if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    Directory = WithTrailingSlash(dialog.selectedFiles().first());
    return true;
}

// ---- TcxDirectoryEdit

TcxDirectoryEdit::TcxDirectoryEdit(QWidget* parent, const QString& name)
    : TcxCustomFilenameEdit(parent, name)
{
    FTitle = QStringLiteral("Browse");
    OnButtonClick = [this](TcxButtonEdit*, int) { FolderButtonClick(); };
    TcxDirectoryEdit::CreateButtons();
}

void TcxDirectoryEdit::CreateButtons()
{
    AddButton(ButtonPicture(0));
}

QString TcxDirectoryEdit::StartFolder() const
{
    QString start = text();
    if (start.isEmpty()) {
        start = QCoreApplication::applicationDirPath();
        if (start.isEmpty())
            start = QDir::currentPath();
    }
    return WithTrailingSlash(start);
}

void TcxDirectoryEdit::FolderButtonClick()
{
    TcxBrowseFolder browser(this);
    browser.Directory = StartFolder();
    if (browser.Execute())
        setText(browser.Directory);
    if (OnPropertiesButtonClick)
        OnPropertiesButtonClick(this);
}

} // namespace harlock
