#pragma once

#include "metamodel/servers/ServerKind.h"

namespace harlock {

// The class factory: every window and frame the server-independent code opens
// comes from a creator that the library building it installs at start-up
// under the operation's name; without one an operation answers nullptr, which
// callers read as "no such window".
class TBaseClassFactory : public IClassFactory {
public:
    virtual QObject* CreateDatabaseManager(QObject* owner) const;
    virtual QObject* CreateReportWizard(QObject* owner) const;
    virtual QObject* CreateDataExportWizard(QObject* owner) const;
    virtual QObject* CreateDataFrame(QObject* owner) const;
    virtual QObject* CreateDataImportWizard(QObject* owner) const;
    virtual QObject* CreateDependencyFrame(QObject* owner) const;
    virtual QObject* CreateDependencyTree(QObject* owner) const;
    virtual QObject* CreateDuplicateWizard(QObject* owner) const;
    virtual QObject* CreateReportEditor(QObject* owner) const;
    virtual QObject* CreateExportSQLScriptWizard(QObject* owner) const;
    virtual QObject* CreateHostLogin(QObject* owner) const;
    virtual QObject* CreateHTMLReportWizard(QObject* owner) const;
    virtual QObject* CreateNewObjectDialog(QObject* owner) const;
    virtual QObject* CreateReportTool(QObject* owner) const;
    virtual QObject* CreateSQLBuilder(QObject* owner) const;
    virtual QObject* CreatePrintMetadata(QObject* owner) const;
    virtual QObject* CreateRegDBWizard(QObject* owner) const;
    virtual QObject* CreateReportViewer(QObject* owner) const;
    virtual QObject* CreateSelectDBObject(QObject* owner) const;
    virtual QObject* CreateSQLEditor(QObject* owner) const;
    virtual QObject* CreateSQLScript(QObject* owner) const;
    virtual QObject* CreateReportView(QObject* owner) const;
    virtual QObject* CreateViewFromTable(QObject* owner) const;
    virtual QObject* CreateProcFromTable(QObject* owner) const;
    virtual QObject* CreateToolWindow(QObject* owner) const;
    // Made without an owner; the caller frees it.
    virtual QObject* CreateObjectsComparer() const;
    virtual QObject* CreateDesigner(QObject* owner) const;
    virtual QObject* CreateModifyVariable(QObject* owner) const;
    virtual QObject* CreateDebugger(QObject* owner) const;
    QObject* CreateComparison(QObject* owner) const override;
    // By tool code, only its low seven bits counting: 1 print metadata, 2 query builder,
    // 3 SQL editor, 4 SQL script, 5 to-do list (nullptr while its creator is missing),
    // 6 visual designer; any other code raises "not implemented".
    QObject* CreateDatabaseWindow(int32_t code, QObject* owner) const override;

protected:
    static QObject* FromCreator(const QString& name, QObject* owner);
};

// The InterBase/Firebird factory: no server options form and no tool window.
class TIBClassFactory : public TBaseClassFactory {
public:
    QObject* CreateServerOptionsForm(QObject* owner) const override { return nullptr; }
    QObject* CreateToolWindow(QObject* owner) const override { return nullptr; }
    QObject* Reserved38() const { return nullptr; }
    QObject* Reserved40() const { return nullptr; }
};

// The class name (QObject::inherits) of the window a tool code opens, by its low seven
// bits; empty for 0; "not implemented" beyond 6.
QString GetToolWindowClass(int32_t code);

} // namespace harlock
