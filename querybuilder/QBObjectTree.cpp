/*
 * Offers a multi-select tree as a copy-only drag source that takes no drops itself.
 */
#include "querybuilder/QBObjectTree.h"

#include "widgets/core/DragRegistry.h"

#include <QDrag>

namespace harlock {

TQBObjectTree::TQBObjectTree(QWidget* parent, const QString& name) : TcxTreeList(parent, name)
{
    CreateColumn(QString(), QStringLiteral("tlObjectsName"));
    SetShowHeader(false);
    SetMultiSelect(true);
    SetIncSearch(true);
    SetEditing(false);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
}

void TQBObjectTree::startDrag(Qt::DropActions)
{
    auto* drag = new QDrag(this);
    QMimeData* mime = TDragRegistry::MakeMimeData(this);
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction);
    // The exec call returns only after the drop or cancel, so a target can still read the data
    // while the drag runs.
    TDragRegistry::Release(mime);
}

} // namespace harlock
