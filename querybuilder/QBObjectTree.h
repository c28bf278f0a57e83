#pragma once

// The object tree of the query builder's hosts: a tree list whose selected nodes are
// dragged as an in-process drag that the diagram and the SQL text accept.

#include "widgets/treelist/TreeList.h"

namespace harlock {

class TQBObjectTree : public TcxTreeList {
    Q_OBJECT
public:
    explicit TQBObjectTree(QWidget* parent = nullptr, const QString& name = QStringLiteral("tlObjects"));

protected:
    void startDrag(Qt::DropActions actions) override;
};

} // namespace harlock
