#include "servers/ClassFactory.h"

#include "foundation/util/Exception.h"

namespace harlock {

QObject* TBaseClassFactory::FromCreator(const char* name, QObject* owner)
{
    const TFormCreator* creator = FindFormCreator(QString::fromLatin1(name));
    return creator ? (*creator)(owner) : nullptr;
}

QObject* TBaseClassFactory::CreateDatabaseManager(QObject* owner) const
{
    return FromCreator("CreateDatabaseManager", owner);
}

QObject* TBaseClassFactory::CreateReportWizard(QObject* owner) const
{
    return FromCreator("CreateReportWizard", owner);
}

QObject* TBaseClassFactory::CreateDataExportWizard(QObject* owner) const
{
    return FromCreator("CreateDataExportWizard", owner);
}

QObject* TBaseClassFactory::CreateDataFrame(QObject* owner) const
{
    return FromCreator("CreateDataFrame", owner);
}

QObject* TBaseClassFactory::CreateDataImportWizard(QObject* owner) const
{
    return FromCreator("CreateDataImportWizard", owner);
}

QObject* TBaseClassFactory::CreateDependencyFrame(QObject* owner) const
{
    return FromCreator("CreateDependencyFrame", owner);
}

QObject* TBaseClassFactory::CreateDependencyTree(QObject* owner) const
{
    return FromCreator("CreateDependencyTree", owner);
}

QObject* TBaseClassFactory::CreateDuplicateWizard(QObject* owner) const
{
    return FromCreator("CreateDuplicateWizard", owner);
}

QObject* TBaseClassFactory::CreateReportEditor(QObject* owner) const
{
    return FromCreator("CreateReportEditor", owner);
}

QObject* TBaseClassFactory::CreateExportSQLScriptWizard(QObject* owner) const
{
    return FromCreator("CreateExportSQLScriptWizard", owner);
}

QObject* TBaseClassFactory::CreateHostLogin(QObject* owner) const
{
    return FromCreator("CreateHostLogin", owner);
}

QObject* TBaseClassFactory::CreateHTMLReportWizard(QObject* owner) const
{
    return FromCreator("CreateHTMLReportWizard", owner);
}

QObject* TBaseClassFactory::CreateNewObjectDialog(QObject* owner) const
{
    return FromCreator("CreateNewObjectDialog", owner);
}

QObject* TBaseClassFactory::CreateReportTool(QObject* owner) const
{
    return FromCreator("CreateReportTool", owner);
}

QObject* TBaseClassFactory::CreateSQLBuilder(QObject* owner) const
{
    return FromCreator("CreateSQLBuilder", owner);
}

QObject* TBaseClassFactory::CreatePrintMetadata(QObject* owner) const
{
    return FromCreator("CreatePrintMetadata", owner);
}

QObject* TBaseClassFactory::CreateRegDBWizard(QObject* owner) const
{
    return FromCreator("CreateRegDBWizard", owner);
}

QObject* TBaseClassFactory::CreateReportViewer(QObject* owner) const
{
    return FromCreator("CreateReportViewer", owner);
}

QObject* TBaseClassFactory::CreateSelectDBObject(QObject* owner) const
{
    return FromCreator("CreateSelectDBObject", owner);
}

QObject* TBaseClassFactory::CreateSQLEditor(QObject* owner) const
{
    return FromCreator("CreateSQLEditor", owner);
}

QObject* TBaseClassFactory::CreateSQLScript(QObject* owner) const
{
    return FromCreator("CreateSQLScript", owner);
}

QObject* TBaseClassFactory::CreateReportView(QObject* owner) const
{
    return FromCreator("CreateReportView", owner);
}

QObject* TBaseClassFactory::CreateViewFromTable(QObject* owner) const
{
    return FromCreator("CreateViewFromTable", owner);
}

QObject* TBaseClassFactory::CreateProcFromTable(QObject* owner) const
{
    return FromCreator("CreateProcFromTable", owner);
}

QObject* TBaseClassFactory::CreateToolWindow(QObject* owner) const
{
    return FromCreator("CreateToolWindow", owner);
}

QObject* TBaseClassFactory::CreateDesigner(QObject* owner) const
{
    return FromCreator("CreateDesigner", owner);
}

QObject* TBaseClassFactory::CreateModifyVariable(QObject* owner) const
{
    return FromCreator("CreateModifyVariable", owner);
}

QObject* TBaseClassFactory::CreateDebugger(QObject* owner) const
{
    return FromCreator("CreateDebugger", owner);
}

QObject* TBaseClassFactory::CreateObjectsComparer() const
{
    return FromCreator("CreateObjectsComparer", nullptr);
}

QObject* TBaseClassFactory::CreateComparison(QObject* owner) const
{
    Q_UNUSED(owner);
    return CreateObjectsComparer();
}

QObject* TBaseClassFactory::CreateDatabaseWindow(int32_t kind, QObject* owner) const
{
    if (kind == 1 || kind == 2 || kind == 3 || kind == 4 || kind == 6)
        if (QObject* window = IClassFactory::CreateDatabaseWindow(kind, owner))
            return window;
    switch (kind) {
    case 1:
        return CreatePrintMetadata(owner);
    case 2:
        return CreateSQLBuilder(owner);
    case 3:
        return CreateSQLEditor(owner);
    case 4:
        return CreateSQLScript(owner);
    case 6:
        return CreateDesigner(owner);
    default:
        throw Exception(QStringLiteral("not implemented"));
    }
}

} // namespace harlock
