/*
 * Asks which statement to insert for an explorer object and returns its text. GetDropText decides
 * from the object's mask of allowed statement types whether to return nothing, return the name at
 * once or open the dialog. In the dialog, SetExplorerObject turns the mask into list rows that
 * carry the type number, and Regenerate sends the current row through GenerateStatementText into
 * the editable SQL frame. SetDatabase is called before SetExplorerObject, because filling the list
 * already generates a text that uses the database. InstallTextFrameHooks links GetDropText to the
 * text frames.
 */
#include "sqleditor/BaseInsertF.h"

#include "foundation/locale/LanguageSource.h"
#include "sqleditor/SqlFrameTexts.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/servers/ServerKind.h"
#include "sqleditor/BaseDDLFm.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/ExplorerObjectHooks.h"
#include "shell/dialogs/OkCancelFr.h"
#include "widgets/core/Controls.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace harlock {

namespace {


// Tests one statement type in a mask where bit n stands for type n. The range check comes first
// because shifting a 32-bit value by a negative count or by 32 and more is undefined in C++. Mask
// 6 is binary 110, so types 1 and 2 pass and type 0 does not.
bool hasBit(uint32_t mask, int32_t type)
{
    return type >= 0 && type < 32 && (mask & (uint32_t(1) << type));
}

} // namespace

// SQL keywords are fixed text, while the descriptive captions go through Loc with an English
// default. A type without a case gives an empty string.
QString InsertStatementCaption(int32_t type)
{
    switch (type) {
    case istName:
        return Loc("sName", "Name");
    case istSelect:
        return QStringLiteral("SELECT");
    case istSelectInto:
        return QStringLiteral("SELECT INTO");
    case istForSelect:
        return QStringLiteral("FOR SELECT");
    case istInsert:
        return QStringLiteral("INSERT");
    case istUpdate:
        return QStringLiteral("UPDATE");
    case istDelete:
        return QStringLiteral("DELETE");
    case istExecute:
        return QStringLiteral("EXECUTE");
    case istCreate:
        return QStringLiteral("CREATE");
    case istAlter:
        return QStringLiteral("ALTER");
    case istDrop:
        return QStringLiteral("DROP");
    case istFieldsList:
        return Loc("sFieldsList", "Fields list");
    case istParamsList:
        return Loc("sParamsList", "Params list");
    case istNameAndType:
        return Loc("sNameAndType", "Name and Type");
    case istExecuteBlock:
        return QStringLiteral("EXECUTE BLOCK");
    default:
        return {};
    }
}

// Create, alter and drop texts come from the explorer's ObjectText hook, the other types from the
// server kind. An unset hook, an absent server kind, a null object or a type rejected by the first
// check all end in an empty string, so callers need no error handling.
QString GenerateStatementText(int32_t type, QObject* explorerObject, const QString& prefix, const QString& alias,
                              TMetaDatabase* database)
{
    if (!explorerObject || type < 0 || type == 14 || type >= 16)
        return {};
    if (type == istCreate || type == istAlter || type == istDrop)
        return ExplorerObjectHooks().ObjectText ? ExplorerObjectHooks().ObjectText(explorerObject, type) : QString();
    QString text;
    // The server kind fills text through the argument. Note the order of prefix before alias,
    // which Regenerate has to follow as well.
    if (IServerKind* kind = GetServerKind())
        kind->GetObjectDDLEx(explorerObject, database, text, prefix, alias, type);
    return text;
}

TfmBaseInsert::TfmBaseInsert(QWidget* parent) : TfmDialog(parent)
{
    setObjectName(QStringLiteral("fmBaseInsert"));
    setWindowTitle(Loc("sInsertToEditor", "Insert to Editor:"));
    auto* layout = new QVBoxLayout(this);
    Splitter = Named("Splitter", new QSplitter(Qt::Horizontal, this));
    auto* left = new QWidget(Splitter);
    auto* leftLayout = Unpadded(new QVBoxLayout(left));
    tlStatement = Named("tlStatement", new QTreeWidget(left));
    tlStatement->setHeaderLabels({Loc("sStatement", "Statement")});
    tlStatement->setRootIsDecorated(false);
    // The dialog filters the list's keys so that Return and Enter accept it while the list has the
    // focus; see eventFilter.
    tlStatement->installEventFilter(this);
    leftLayout->addWidget(tlStatement);
    auto* edits = new QGridLayout;
    auto* aliasLabel = new QLabel(Loc("sAlias", "Alias"), left);
    edAlias = Named("edAlias", new QLineEdit(left));
    aliasLabel->setBuddy(edAlias);
    auto* prefixLabel = new QLabel(Loc("sPrefixForVariable", "Prefix for variable"), left);
    edPrefix = Named("edPrefix", new QLineEdit(left));
    prefixLabel->setBuddy(edPrefix);
    edits->addWidget(aliasLabel, 0, 0);
    edits->addWidget(edAlias, 0, 1);
    edits->addWidget(prefixLabel, 1, 0);
    edits->addWidget(edPrefix, 1, 1);
    leftLayout->addLayout(edits);
    EditFrame = Named("EditFrame", CreateForm<TEditFrame>(Splitter));
    Splitter->addWidget(left);
    Splitter->addWidget(EditFrame);
    Splitter->setStretchFactor(1, 1);
    layout->addWidget(Splitter);
    const TDialogButtons buttons = AddDialogButtonRow(this, layout, false);
    buOK = buttons.OK;
    buCancel = buttons.Cancel;
    resize(640, 400);

    connect(buOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(buCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Moving to another row generates the text anew, which replaces what was typed into the SQL
    // frame for the row before.
    connect(tlStatement, &QTreeWidget::currentItemChanged, this, [this] { Regenerate(); });
    connect(tlStatement, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });
    connect(edAlias, &QLineEdit::textChanged, this, [this] { Regenerate(); });
}

TfmBaseInsert::~TfmBaseInsert() = default;

QString TfmBaseInsert::GetStorageSection(int) const
{
    return QStringLiteral("GenerateSQL");
}

void TfmBaseInsert::SetDatabase(TMetaDatabase* database)
{
    // The same database again does nothing, so the SQL frame is not set up a second time.
    if (FDatabase == database)
        return;
    FDatabase = database;
    EditFrame->SetDatabase(database);
}

// FObject is set before the list changes, because a change of the current row calls Regenerate,
// which reads it. A null object or an unset AllowedActions hook gives mask 0 and so an empty list.
void TfmBaseInsert::SetExplorerObject(QObject* explorerObject)
{
    FObject = explorerObject;
    const uint32_t mask = ExplorerObjectHooks().AllowedActions && explorerObject
                              ? ExplorerObjectHooks().AllowedActions(explorerObject)
                              : 0;
    tlStatement->clear();
    for (int32_t type = 0; type < istCount; ++type) {
        if (!hasBit(mask, type))
            continue;
        auto* item = new QTreeWidgetItem(tlStatement, {InsertStatementCaption(type)});
        // The row keeps its type number as data, since row positions do not match types: with mask
        // 6, row 0 holds type 1. FocusedType and SetFocusedType rely on this value.
        item->setData(0, Qt::UserRole, type);
    }
    // With no row to focus, the method stops here. The edits and the SQL frame keep their earlier
    // state, and callers can ask NothingToOffer.
    if (tlStatement->topLevelItemCount() == 0) {
        FNothingToOffer = true;
        return;
    }
    FNothingToOffer = false;
    const int32_t kind = DescribeExplorerObject(explorerObject).Kind;
    edAlias->setEnabled(kind == nkTable || kind == nkView);
    edPrefix->setEnabled(kind == nkTable || kind == nkUDF || kind == nkProcedure ||
                         kind == nkFunction || kind == nkView);
    tlStatement->setCurrentItem(tlStatement->topLevelItem(0));
    Regenerate();
}

int32_t TfmBaseInsert::FocusedType() const
{
    const QTreeWidgetItem* item = tlStatement->currentItem();
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

// A type that is not in the list leaves the current row as it is.
void TfmBaseInsert::SetFocusedType(int32_t type)
{
    for (int i = 0; i < tlStatement->topLevelItemCount(); ++i)
        if (tlStatement->topLevelItem(i)->data(0, Qt::UserRole).toInt() == type)
            tlStatement->setCurrentItem(tlStatement->topLevelItem(i));
}

void TfmBaseInsert::Regenerate()
{
    const int32_t type = FocusedType();
    // FObject is a QPointer and turns null when the object is destroyed, so a row change after
    // that leaves the text alone.
    if (type < 0 || !FObject)
        return;
    EditFrame->SetText(GenerateStatementText(type, FObject, edPrefix->text(), edAlias->text(), FDatabase));
}

bool TfmBaseInsert::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tlStatement && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            accept();
            // The key is consumed here, so neither the list nor the dialog handles the same press
            // again.
            return true;
        }
    }
    return TfmDialog::eventFilter(watched, event);
}

void TfmBaseInsert::showEvent(QShowEvent* event)
{
    TfmDialog::showEvent(event);
    // Focus goes to the list on each show, so the arrow keys choose a statement at once and Return
    // accepts it.
    tlStatement->setFocus();
}

QString TfmBaseInsert::GetDropText(QObject* explorerObject, TMetaDatabase* database, QWidget* parent)
{
    if (!explorerObject || DescribeExplorerObject(explorerObject).Kind == -1)
        return {};
    const uint32_t mask =
        ExplorerObjectHooks().AllowedActions ? ExplorerObjectHooks().AllowedActions(explorerObject) : 0;
    // Nothing allowed: nothing to insert and no dialog.
    if (mask == 0)
        return {};
    // The comparison is with the whole mask, not with one bit: a name together with any other type
    // still opens the dialog.
    if (mask == (uint32_t(1) << istName))
        return GenerateStatementText(istName, explorerObject, QString(), QString(), database);
    TfmBaseInsert* dialog = CreateForm<TfmBaseInsert>(parent);
    // The dialog must outlive its closing, because its text is read after exec and it is deleted
    // by hand below. With delete on close, both would touch a dead object.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->SetDatabase(database);
    dialog->SetExplorerObject(explorerObject);
    QString text;
    // The text is taken from the SQL frame and not generated again, so what the user changed by
    // hand is kept.
    if (dialog->exec() == QDialog::Accepted)
        text = dialog->EditFrame->GetText();
    delete dialog;
    return text;
}

void InstallTextFrameHooks()
{
    EditFrameHooks().DropText = [](QObject* object, TMetaDatabase* database, QWidget* frame) {
        return TfmBaseInsert::GetDropText(object, database, frame);
    };
    InstallDDLFrameCreator();
}

} // namespace harlock
