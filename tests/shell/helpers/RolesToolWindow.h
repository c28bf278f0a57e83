/*
 * Fills a list widget with role names read from the tool's own collection. Activation and refresh
 * both run the base class's step first and rebuild the list afterwards, so the names reflect what
 * the base holds by then. The list is a plain copy: a change to the collection shows up only after
 * the next FillList().
 */
#pragma once

// A project-copy tool window over the roles of a database, listing their names.

#include "shell/DBDependToolF.h"

#include "ibmodel/IBGlobal.h"
#include "metamodel/core/RefreshableCollection.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace harlock::test {

class TRolesToolWindow : public TfmDBDependTool {
public:
    explicit TRolesToolWindow(QWidget* parent = nullptr) : TfmDBDependTool(parent)
    {
        SetObjectName(QStringLiteral("Roles"));
        auto* layout = new QVBoxLayout(ClientPanel());
        List = new QListWidget(ClientPanel());
        List->setObjectName(QStringLiteral("lbRoles"));
        layout->addWidget(List);
    }
    int32_t GetObjectKind() const override { return ifobRole; }
    int32_t GetToolObjectKind() const override { return ToolKind; }
    void DatabaseActivated() override
    {
        TfmDBDependTool::DatabaseActivated();
        // Counts activations only; a refresh refills the list without touching it.
        ++Loads;
        FillList();
    }
    void RefreshObjects() override
    {
        TfmDBDependTool::RefreshObjects();
        FillList();
    }
    // The user-defined roles' names in the project, sorted.
    QStringList RoleNames() const
    {
        QStringList names;
        // Without a collection the result is an empty list, not an error.
        if (TRefreshableMetaCollection* roles = GetToolCollection())
            for (int i = 0; i < roles->Count(); ++i) {
                const QString name = QString::fromUtf8(roles->GetItem(i)->GetName());
                // Roles with the RDB$ prefix, such as RDB$ADMIN, are left out.
                if (!name.startsWith(QLatin1String("RDB$")))
                    names << name;
            }
        names.sort();
        return names;
    }
    void FillList()
    {
        List->clear();
        List->addItems(RoleNames());
    }
    QListWidget* List = nullptr;
    int32_t ToolKind = ifobRole;
    int Loads = 0;
};

} // namespace harlock::test
