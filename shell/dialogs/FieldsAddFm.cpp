/*
 * Shows the columns of one table or view in a two-list control, where the user moves them between
 * the available and the included side. FillFields lists the collection it was given, or finds one
 * by name through the server kind and keeps it for the next fill. Database and collection sit in
 * guarded pointers, which read as null once the object is destroyed. Setting either alone
 * refreshes nothing; a new table name does, so the database has to be set before the name.
 */
#include "shell/dialogs/FieldsAddFm.h"

#include "foundation/storing/AnsiText.h"
#include "foundation/util/ShortCuts.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/core/MetaObjects.h"
#include "metamodel/servers/ServerKind.h"
#include "shell/ImagesDm.h"
#include "shell/controls/dnDualList.h"
#include "widgets/core/Actions.h"

namespace harlock {

namespace {

constexpr int TableItemKind = 1;
constexpr int ViewItemKind = 165;
constexpr int ColumnsSubKind = 4;

} // namespace

TfrmFieldsAdd::TfrmFieldsAdd(QWidget* parent) : TLocalizedFrame(parent)
{
    setObjectName(QStringLiteral("frmFieldsAdd"));
    dlFieldsList = new TExtraDualList(this, QStringLiteral("dlFieldsList"));
    dlFieldsList->SetLeftCaption(QStringLiteral("Available Fields"));
    dlFieldsList->SetRightCaption(QStringLiteral("Included Fields"));
    dlFieldsList->SetButtonCaptions({QStringLiteral("Add all"), QStringLiteral("Add selected"),
                                     QStringLiteral("Remove selected"),
                                     QStringLiteral("Remove all")});
    if (TdmImages* images = dmImages())
        dlFieldsList->SetImages(images->ImageList);
    aAddField = FrameActions()->Add(QStringLiteral("aAddField"), QStringLiteral("Add field"));
    aAddField->OnExecute = [this](TAction*) { dlFieldsList->AddItems(false); };
    aRemoveField =
        FrameActions()->Add(QStringLiteral("aRemoveField"), QStringLiteral("Remove field"));
    aRemoveField->OnExecute = [this](TAction*) { dlFieldsList->RemoveItems(false); };
    aFieldUp = FrameActions()->Add(QStringLiteral("aFieldUp"), QStringLiteral("Move up"),
                                   scCtrl | scAlt | 0x26);
    aFieldUp->OnExecute = [this](TAction*) { dlFieldsList->MoveFocusedSelected(-1); };
    aFieldDown = FrameActions()->Add(QStringLiteral("aFieldDown"), QStringLiteral("Move down"),
                                     scCtrl | scAlt | 0x28);
    aFieldDown->OnExecute = [this](TAction*) { dlFieldsList->MoveFocusedSelected(1); };
}

void TfrmFieldsAdd::resizeEvent(QResizeEvent* event)
{
    TLocalizedFrame::resizeEvent(event);
    // The list is stretched only while it sits at the left edge; a host that moved it sideways
    // keeps its own layout. The top offset is kept: in a frame 300 high with the list at y 20, the
    // list becomes 280 high.
    if (dlFieldsList->x() == 0)
        dlFieldsList->setGeometry(0, dlFieldsList->y(), width(), height() - dlFieldsList->y());
}

void TfrmFieldsAdd::SetDatabase(TMetaDatabase* database)
{
    FDatabase = database;
}

TMetaDatabase* TfrmFieldsAdd::Database() const
{
    // The downcast holds because SetDatabase is the one place that stores the pointer, and it
    // takes a TMetaDatabase.
    return static_cast<TMetaDatabase*>(FDatabase.data());
}

void TfrmFieldsAdd::SetColumns(TMetaItemsCollection* columns)
{
    FColumns = columns;
}

void TfrmFieldsAdd::SetTableName(const QString& name)
{
    if (name == FTableName)
        return;
    // Forces FillFields to look the new name up; with the pointer kept, the old table's columns
    // would be listed under the new name.
    FColumns = nullptr; // the metadata model owns it
    FTableName = name;
    FillFields();
}

void TfrmFieldsAdd::SetTable(const QString& name, TMetaItemsCollection* columns)
{
    // The name alone decides: the same name with another collection returns here and the list
    // stays as it is. SetColumns followed by FillFields changes the columns under an unchanged
    // name.
    if (name == FTableName)
        return;
    FColumns = columns;
    FTableName = name;
    FillFields();
}

void TfrmFieldsAdd::FillFields()
{
    ++FFillCount;
    dlFieldsList->Clear();
    if (!FColumns) {
        // Each early return below leaves the list empty, since it was cleared above, with the fill
        // already counted. A table is tried before a view, so the table wins if both are found.
        IServerKind* kind = GetServerKind();
        if (!kind)
            return;
        TMetaItem* item = kind->FindItemByName(TableItemKind, Database(), FTableName);
        if (!item)
            item = kind->FindItemByName(ViewItemKind, Database(), FTableName);
        if (!item)
            return;
        FColumns = kind->GetSubItems(item, ColumnsSubKind);
        if (!FColumns)
            return;
    }
    QByteArrayList names;
    FColumns->FillObjectNames(names, false, false);
    dlFieldsList->BeginUpdate();
    for (int i = 0; i < names.size(); ++i)
        dlFieldsList->AddSourceItem(AnsiToWide(names[i]), ColumnImage, i);
    dlFieldsList->EndUpdate();
}

} // namespace harlock
