/*
 * Shows a database's secondary files in a tree and edits one of them at a time in a modal panel.
 * Files holds the data and row i of the tree shows its item i, so LoadFiles, AddFile and
 * DeleteFile change both sides together, bracketed by BeginListUpdate and EndListUpdate.
 * EditFocusedFile copies an item into the panel and runs it until the user cancels or AcceptPanel
 * takes the input; AcceptPanel then writes the item back and refreshes its row. A length,
 * preallocation or starting page below zero means "not given", and the panel stores -1 for it.
 */
#include "servers/SecondaryDBFilesFm.h"

#include "servers/IFServerHelpers.h"

#include "foundation/locale/LanguageSource.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/Controls.h"
#include "widgets/treelist/TreeList.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace harlock {

namespace {

const QString kSecDBFile = QStringLiteral("SecDBFile");
// Column positions in the order of the CreateColumn calls in the constructor; FillRow writes by
// these numbers, so the two orders must stay the same.
enum { colName, colLength, colPreallocate, colStart };

// The range starts at 1, so a number read from the panel can't be mistaken for the -1 that marks
// an unset value.
QSpinBox* NewSpin(QWidget* parent, const char* name)
{
    auto* spin = Named(name, new QSpinBox(parent));
    spin->setRange(1, 1000000000);
    spin->setValue(1000);
    return spin;
}

// An unset (negative) number becomes an empty cell.
QString NumberText(int64_t value)
{
    return value < 0 ? QString() : QString::number(value);
}

} // namespace

TSecondaryDBFilesFrame::TSecondaryDBFilesFrame(QWidget* parent) : TLocalizedFrame(parent)
{
    setObjectName(QStringLiteral("SecondaryDBFilesFrame"));
    setProperty("HelpContext", 4230);
    auto* layout = new QHBoxLayout(this);
    tlSecFiles = new TcxTreeList(this, QStringLiteral("tlSecFiles"));
    tlSecFiles->setRootIsDecorated(false);
    // Sorting stays off because a row's position serves as its index into Files.
    tlSecFiles->setSortingEnabled(false);
    tlSecFiles->CreateColumn(QStringLiteral("File name"), QStringLiteral("colFileName"));
    tlSecFiles->CreateColumn(QStringLiteral("Length"), QStringLiteral("colLength"));
    tlSecFiles->CreateColumn(QStringLiteral("Preallocate"), QStringLiteral("colPreallocate"));
    tlSecFiles->CreateColumn(QStringLiteral("Starting at"), QStringLiteral("colStart"));
    // Matches the initial FPreallocateSupported of false, as does hiding paSecPrealloc below;
    // SetPreallocateSupported switches both.
    tlSecFiles->setColumnHidden(colPreallocate, true);
    tlSecFiles->setContextMenuPolicy(Qt::ActionsContextMenu);
    layout->addWidget(tlSecFiles, 1);

    aAdd = Named("aAdd", new QAction(QStringLiteral("&Add"), this));
    aAdd->setToolTip(QStringLiteral("Add File"));
    aAdd->setShortcut(Qt::Key_Insert);
    // Limits the key to focus within this frame, so that Insert and Delete keep their meaning in
    // the rest of the window.
    aAdd->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    aDelete = Named("aDelete", new QAction(QStringLiteral("&Delete"), this));
    aDelete->setToolTip(QStringLiteral("Delete File"));
    aDelete->setShortcut(Qt::Key_Delete);
    aDelete->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(aAdd);
    addAction(aDelete);
    // The tree's ActionsContextMenu policy lists only the tree's own actions, so they are added
    // here as well as to the frame.
    tlSecFiles->addAction(aAdd);
    tlSecFiles->addAction(aDelete);
    auto* buttons = new QVBoxLayout;
    for (QAction* action : {aAdd, aDelete}) {
        auto* button = new QPushButton(action->text(), this);
        button->setToolTip(action->toolTip());
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        // QPushButton doesn't follow a QAction by itself. The connection has to exist before the
        // UpdateActions call at the end of the constructor, which gives the Delete button its
        // first state.
        connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
        buttons->addWidget(button);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(aAdd, &QAction::triggered, this, [this] { AddFile(); });
    connect(aDelete, &QAction::triggered, this, [this] { DeleteFile(); });
    // Under an update lock the rows and Files can be out of step, and UpdateActions would look up
    // a wrong index. EndListUpdate catches up on the skipped call.
    connect(tlSecFiles, &QTreeWidget::currentItemChanged, this, [this] {
        if (FUpdateLock == 0)
            UpdateActions();
    });
    connect(tlSecFiles, &QTreeWidget::itemDoubleClicked, this, [this] { EditFocusedFile(); });

    // The popup panel of a file's name and parameters.
    paFileEdit = Named("paFileEdit", new QDialog(this));
    auto* panel = new QVBoxLayout(paFileEdit);
    panel->addWidget(new QLabel(QStringLiteral("Fully qualified file path"), paFileEdit));
    feSecFileName = Named("feSecFileName", new QComboBox(paFileEdit));
    feSecFileName->setEditable(true);
    // Names typed by the user reach the history through SaveMRUList, not through the combo box
    // itself.
    feSecFileName->setInsertPolicy(QComboBox::NoInsert);
    feSecFileName->addItems(LoadMRUList(kSecDBFile));
    panel->addWidget(feSecFileName);
    chUseFileParams = Named("chUseFileParams", new QCheckBox(paFileEdit));
    chUseFileParams->setChecked(true);
    gbFileParams = new QGroupBox(QStringLiteral("       File parameters "), paFileEdit);
    auto* grid = new QGridLayout(gbFileParams);
    rbSecStart = new QRadioButton(QStringLiteral("Starting at"), gbFileParams);
    rbSecLen = new QRadioButton(QStringLiteral("Length"), gbFileParams);
    rbSecLen->setChecked(true);
    seSecStart = NewSpin(gbFileParams, "seSecStart");
    seSecLen = NewSpin(gbFileParams, "seSecLen");
    grid->addWidget(rbSecLen, 0, 0);
    grid->addWidget(seSecLen, 0, 1);
    paSecPrealloc = new QWidget(gbFileParams);
    auto* prealloc = new QHBoxLayout(paSecPrealloc);
    prealloc->setContentsMargins(20, 0, 0, 0);
    chSecPrealloc = new QCheckBox(QStringLiteral("Preallocate"), paSecPrealloc);
    seSecPrealloc = NewSpin(paSecPrealloc, "seSecPrealloc");
    prealloc->addWidget(chSecPrealloc);
    prealloc->addWidget(seSecPrealloc, 1);
    grid->addWidget(paSecPrealloc, 1, 0, 1, 2);
    grid->addWidget(rbSecStart, 2, 0);
    grid->addWidget(seSecStart, 2, 1);
    paSecPrealloc->hide();
    auto* paramsRow = new QHBoxLayout;
    paramsRow->addWidget(chUseFileParams);
    paramsRow->addWidget(gbFileParams, 1);
    panel->addLayout(paramsRow);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, paFileEdit);
    panel->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, paFileEdit, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, paFileEdit, &QDialog::reject);
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(chUseFileParams), static_cast<QAbstractButton*>(rbSecStart),
                               static_cast<QAbstractButton*>(rbSecLen), static_cast<QAbstractButton*>(chSecPrealloc)})
        connect(b, &QAbstractButton::toggled, this, [this] { ApplyPanelState(); });
    // Keeps the preallocation within the length: with 1000 in both boxes, lowering the length to
    // 300 pulls the preallocation down to 300 too.
    connect(seSecLen, &QSpinBox::valueChanged, this, [this](int value) {
        if (chSecPrealloc->isChecked())
            seSecPrealloc->setMaximum(value);
    });
    // Switching on proposes the whole length as preallocation. The maximum is set first because
    // setValue clamps to it; switching off gives back the full range.
    connect(chSecPrealloc, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            seSecPrealloc->setMaximum(seSecLen->value());
            seSecPrealloc->setValue(seSecLen->value());
        } else {
            seSecPrealloc->setMaximum(1000000000);
        }
    });
    ApplyPanelState();
    UpdateActions();
}

TSecondaryDBFilesFrame::~TSecondaryDBFilesFrame()
{
    // The child widgets are destroyed by the base class after this body, so the combo box can
    // still be read here.
    const QString name = feSecFileName->currentText().trimmed();
    if (!name.isEmpty()) {
        QStringList list = LoadMRUList(kSecDBFile);
        SaveMRUList(kSecDBFile, list, name);
    }
}

void TSecondaryDBFilesFrame::BeginListUpdate()
{
    // Calls nest, and only the outermost one stops the repainting.
    if (FUpdateLock++ == 0)
        tlSecFiles->setUpdatesEnabled(false);
}

void TSecondaryDBFilesFrame::EndListUpdate()
{
    // The check for a positive count keeps an unmatched call from driving the lock below zero,
    // after which the next BeginListUpdate would not take effect.
    if (FUpdateLock > 0 && --FUpdateLock == 0) {
        tlSecFiles->setUpdatesEnabled(true);
        UpdateActions();
    }
}

int TSecondaryDBFilesFrame::FocusedIndex() const
{
    QTreeWidgetItem* item = tlSecFiles->currentItem();
    return item ? tlSecFiles->indexOfTopLevelItem(item) : -1;
}

void TSecondaryDBFilesFrame::SetFocusedIndex(int index)
{
    tlSecFiles->setCurrentItem(tlSecFiles->topLevelItem(index));
}

// Copies item index of Files into the row of the same index; both must exist already.
void TSecondaryDBFilesFrame::FillRow(int index)
{
    QTreeWidgetItem* item = tlSecFiles->topLevelItem(index);
    const TIFSecondaryFile& file = Files.GetItem(index);
    item->setText(colName, file.FileName);
    item->setText(colLength, NumberText(file.Length));
    item->setText(colPreallocate, NumberText(file.Preallocation));
    item->setText(colStart, NumberText(file.StartingPage));
    // Existing files are drawn in the disabled text colour.
    for (int column = 0; column < 4; ++column)
        item->setForeground(column, file.FromServer ? palette().brush(QPalette::Disabled, QPalette::Text)
                                                    : palette().brush(QPalette::Text));
}

void TSecondaryDBFilesFrame::LoadFiles(const TIFDatabaseFiles& files)
{
    // The lock spans the time in which Files is already replaced but the tree still has old rows
    // or too few new ones.
    BeginListUpdate();
    Files = files;
    tlSecFiles->clear();
    for (int i = 0; i < Files.Count(); ++i) {
        tlSecFiles->Add();
        FillRow(i);
    }
    EndListUpdate();
}

void TSecondaryDBFilesFrame::SetPreallocateSupported(bool value)
{
    // Stored preallocations stay as they are. A file loses its value only when it is edited and
    // accepted while the support is off.
    FPreallocateSupported = value;
    tlSecFiles->setColumnHidden(colPreallocate, !value);
    paSecPrealloc->setVisible(value);
    gbFileParams->adjustSize();
    paFileEdit->adjustSize();
}

bool TSecondaryDBFilesFrame::FileNameExists(const QString& name, bool skipFocused) const
{
    const Qt::CaseSensitivity sensitivity = UnixPaths ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // While a row is edited it must not count as a duplicate of itself; -1 matches no row.
    const int focused = skipFocused ? FocusedIndex() : -1;
    for (int i = 0; i < Files.Count(); ++i)
        if (i != focused && Files.GetItem(i).FileName.compare(name, sensitivity) == 0)
            return true;
    return false;
}

// With Windows paths "C:\data\main.fdb" splits into the folder "C:\data\", the stem "main" and the
// extension ".fdb", which is cut to ".fd", so the first candidate is "C:\data\main.fd1", then
// "main.fd2" in the same folder. A name without extension gets ".fdb" and the same cut; an empty
// base gives ".fd1".
QString TSecondaryDBFilesFrame::MakeUniqueFileName(const QString& baseName, bool skipFocused) const
{
    const QChar separator = UnixPaths ? QLatin1Char('/') : QLatin1Char('\\');
    QStringList parts = baseName.split(separator, Qt::SkipEmptyParts);
    const QString name = parts.isEmpty() ? QString() : parts.takeLast();
    QString folder;
    if (!parts.isEmpty()) {
        folder = parts.join(separator) + separator;
        // SkipEmptyParts drops the empty part before the first slash: "/db/main.fdb" yields the
        // folder "db/", which becomes "/db/" again here.
        if (UnixPaths)
            folder.prepend(separator);
    }
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? name : name.left(dot);
    QString extension = dot < 0 ? QStringLiteral(".fdb") : name.mid(dot);
    if (extension.size() > 3)
        extension.chop(1);
    // Ends because the list is finite: each row can block one number at most.
    for (int n = 1;; ++n) {
        const QString candidate = folder + stem + extension + QString::number(n);
        if (!FileNameExists(candidate, skipFocused))
            return candidate;
    }
}

void TSecondaryDBFilesFrame::AddFile()
{
    BeginListUpdate();
    // The item comes before its row, as FillRow reads both by the same index. The reference is
    // used at once, before the list can change again.
    TIFSecondaryFile& file = Files.Add();
    file.FileName = MakeUniqueFileName(PrimaryFileName, false);
    tlSecFiles->Add();
    FillRow(Files.Count() - 1);
    SetFocusedIndex(Files.Count() - 1);
    EndListUpdate();
}

void TSecondaryDBFilesFrame::DeleteFile()
{
    const int index = FocusedIndex();
    if (index < 0 || Files.GetItem(index).FromServer)
        return;
    BeginListUpdate();
    // Taking the row out can move the focus and fire currentItemChanged while Files still has the
    // deleted item; the lock holds UpdateActions back until both are shorter by one.
    delete tlSecFiles->takeTopLevelItem(index);
    Files.Delete(index);
    EndListUpdate();
}

void TSecondaryDBFilesFrame::UpdateActions()
{
    const int index = FocusedIndex();
    // The same condition as the guard in DeleteFile.
    aDelete->setEnabled(index >= 0 && !Files.GetItem(index).FromServer);
}

// Length and starting page exclude each other, and a preallocation goes only with a length. The
// group box is enabled first and chSecPrealloc before its spin box, because isEnabled() also
// reflects the parent's state.
void TSecondaryDBFilesFrame::ApplyPanelState()
{
    const bool params = chUseFileParams->isChecked();
    gbFileParams->setEnabled(params);
    const bool length = rbSecLen->isChecked();
    seSecLen->setEnabled(params && length);
    seSecStart->setEnabled(params && !length);
    chSecPrealloc->setEnabled(params && length && FPreallocateSupported);
    seSecPrealloc->setEnabled(chSecPrealloc->isEnabled() && chSecPrealloc->isChecked());
}

bool TSecondaryDBFilesFrame::EditFocusedFile()
{
    const int index = FocusedIndex();
    if (index < 0 || Files.GetItem(index).FromServer)
        return false;
    const TIFSecondaryFile& file = Files.GetItem(index);
    const bool hasLength = file.Length >= 0;
    chUseFileParams->setChecked(hasLength || file.StartingPage >= 0);
    // The length wins when an item has both values. With neither, the radio buttons keep their
    // last choice under the cleared check box.
    if (chUseFileParams->isChecked())
        (hasLength ? rbSecLen : rbSecStart)->setChecked(true);
    seSecLen->setValue(hasLength ? int(file.Length) : 1000);
    chSecPrealloc->setChecked(FPreallocateSupported && file.Preallocation >= 0);
    // Has to follow the two lines above. For a length of 5000 and a preallocation of 2000, ticking
    // the box proposes 5000 through its toggled handler, and only then is the stored 2000 put in.
    seSecPrealloc->setValue(!FPreallocateSupported ? 1000
                            : file.Preallocation >= 0 ? int(file.Preallocation)
                            : hasLength ? int(file.Length) : 1000);
    seSecStart->setValue(file.StartingPage >= 0 ? int(file.StartingPage) : 1000);
    feSecFileName->setEditText(file.FileName);
    // Called directly since toggled isn't emitted for an unchanged button, and since the
    // preallocation support may have changed after the last call.
    ApplyPanelState();
    // Rejected input shows the panel again with its current contents. A PanelRunHook must
    // therefore correct the input or return something other than Accepted at some point, or the
    // loop doesn't end.
    for (;;) {
        const int result = PanelRunHook ? PanelRunHook(paFileEdit) : paFileEdit->exec();
        if (result != QDialog::Accepted)
            return false;
        if (AcceptPanel(index))
            return true;
    }
}

bool TSecondaryDBFilesFrame::AcceptPanel(int index)
{
    const QString name = feSecFileName->currentText().trimmed();
    if (name.isEmpty())
        return false;
    // Skips the focused row, so index has to be the focused one, as it is in EditFocusedFile.
    if (FileNameExists(name, true)) {
        const QString question =
            LocalizeString(QStringLiteral("sParamNameExists"),
                           QStringLiteral("%s named %s already exists.\r\nGenerate the unique name automatically?"));
        QString text = question;
        // The first "%s" takes the word for a file, the second the name. The name goes in last so
        // that a "%s" within it isn't replaced, and a translation must keep both placeholders in
        // this order.
        text.replace(text.indexOf(QStringLiteral("%s")), 2, LocalizeString(QStringLiteral("sFile"), QStringLiteral("File")));
        text.replace(text.indexOf(QStringLiteral("%s")), 2, name);
        if (ConfirmMessage(text))
            feSecFileName->setEditText(MakeUniqueFileName(name, true));
        // Also taken after a name was generated: the panel reopens with it, and the user confirms
        // or changes it.
        return false;
    }
    QStringList history = LoadMRUList(kSecDBFile);
    SaveMRUList(kSecDBFile, history, name);
    TIFSecondaryFile& file = Files.Item(index);
    file.FileName = name;
    // Clears all three so that no value of the former choice survives: a file that started at page
    // 5001 and now gets a length of 2000 ends with Length 2000 and -1 in the other two.
    file.Length = file.Preallocation = file.StartingPage = -1;
    if (chUseFileParams->isChecked()) {
        if (rbSecLen->isChecked()) {
            file.Length = seSecLen->value();
            if (FPreallocateSupported && chSecPrealloc->isChecked())
                file.Preallocation = seSecPrealloc->value();
        } else {
            file.StartingPage = seSecStart->value();
        }
    }
    FillRow(index);
    return true;
}

} // namespace harlock
