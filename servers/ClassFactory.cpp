/*
 * Turns each request for a window, wizard or frame into a lookup by creator name. Nearly every
 * method here only pairs one constant from creators with the caller's owner and hands both to
 * FromCreator, which passes them to CreateFromSlot. CreateDatabaseWindow works from a numeric tool
 * code instead: for a known code it asks the base class first, then falls back on the named
 * methods. GetToolWindowClass maps the same codes to class names, so the two switches have to stay
 * in step when a code is added.
 */
#include "servers/ClassFactory.h"

#include "foundation/util/Exception.h"

namespace harlock {

// The single point through which the named methods reach the creators. It is static and keeps no
// state, so the result depends only on the name, the owner and the creators installed at the time
// of the call.
QObject* TBaseClassFactory::FromCreator(const QString& name, QObject* owner)
{
    return CreateFromSlot(name, owner);
}

// Virtual like its siblings, so a server's factory can replace one window and leave the rest to
// their creators; TIBClassFactory does this for the tool window.
QObject* TBaseClassFactory::CreateDatabaseManager(QObject* owner) const
{
    return FromCreator(creators::kCreateDatabaseManager, owner);
}

QObject* TBaseClassFactory::CreateReportWizard(QObject* owner) const
{
    return FromCreator(creators::kCreateReportWizard, owner);
}

QObject* TBaseClassFactory::CreateDataExportWizard(QObject* owner) const
{
    return FromCreator(creators::kCreateDataExportWizard, owner);
}

QObject* TBaseClassFactory::CreateDataFrame(QObject* owner) const
{
    return FromCreator(creators::kCreateDataFrame, owner);
}

QObject* TBaseClassFactory::CreateDataImportWizard(QObject* owner) const
{
    return FromCreator(creators::kCreateDataImportWizard, owner);
}

QObject* TBaseClassFactory::CreateDependencyFrame(QObject* owner) const
{
    return FromCreator(creators::kCreateDependencyFrame, owner);
}

QObject* TBaseClassFactory::CreateDependencyTree(QObject* owner) const
{
    // This constant carries no "Create" in its name, unlike most others here. The code that
    // installs the creator has to use the same constant, or the lookup will not find it.
    return FromCreator(creators::kDependencyTree, owner);
}

QObject* TBaseClassFactory::CreateDuplicateWizard(QObject* owner) const
{
    return FromCreator(creators::kDuplicateObject, owner);
}

QObject* TBaseClassFactory::CreateReportEditor(QObject* owner) const
{
    return FromCreator(creators::kCreateReportEditor, owner);
}

QObject* TBaseClassFactory::CreateExportSQLScriptWizard(QObject* owner) const
{
    return FromCreator(creators::kCreateExportSQLScriptWizard, owner);
}

QObject* TBaseClassFactory::CreateHostLogin(QObject* owner) const
{
    return FromCreator(creators::kCreateHostLogin, owner);
}

QObject* TBaseClassFactory::CreateHTMLReportWizard(QObject* owner) const
{
    return FromCreator(creators::kHTMLReport, owner);
}

QObject* TBaseClassFactory::CreateNewObjectDialog(QObject* owner) const
{
    return FromCreator(creators::kNewObject, owner);
}

QObject* TBaseClassFactory::CreateReportTool(QObject* owner) const
{
    return FromCreator(creators::kCreateReportTool, owner);
}

QObject* TBaseClassFactory::CreateSQLBuilder(QObject* owner) const
{
    return FromCreator(creators::kCreateSQLBuilder, owner);
}

QObject* TBaseClassFactory::CreatePrintMetadata(QObject* owner) const
{
    return FromCreator(creators::kPrintMetadata, owner);
}

QObject* TBaseClassFactory::CreateRegDBWizard(QObject* owner) const
{
    return FromCreator(creators::kCreateRegDBWizard, owner);
}

QObject* TBaseClassFactory::CreateReportViewer(QObject* owner) const
{
    return FromCreator(creators::kCreateReportViewer, owner);
}

QObject* TBaseClassFactory::CreateSelectDBObject(QObject* owner) const
{
    return FromCreator(creators::kCreateSelectDBObject, owner);
}

QObject* TBaseClassFactory::CreateSQLEditor(QObject* owner) const
{
    return FromCreator(creators::kCreateSQLEditor, owner);
}

QObject* TBaseClassFactory::CreateSQLScript(QObject* owner) const
{
    return FromCreator(creators::kCreateSQLScript, owner);
}

QObject* TBaseClassFactory::CreateReportView(QObject* owner) const
{
    return FromCreator(creators::kCreateReportView, owner);
}

QObject* TBaseClassFactory::CreateViewFromTable(QObject* owner) const
{
    return FromCreator(creators::kCreateViewFromTable, owner);
}

QObject* TBaseClassFactory::CreateProcFromTable(QObject* owner) const
{
    return FromCreator(creators::kCreateProcFromTable, owner);
}

QObject* TBaseClassFactory::CreateToolWindow(QObject* owner) const
{
    return FromCreator(creators::kCreateToolWindow, owner);
}

QObject* TBaseClassFactory::CreateDesigner(QObject* owner) const
{
    return FromCreator(creators::kCreateDesigner, owner);
}

QObject* TBaseClassFactory::CreateModifyVariable(QObject* owner) const
{
    return FromCreator(creators::kCreateModifyVariable, owner);
}

QObject* TBaseClassFactory::CreateDebugger(QObject* owner) const
{
    // The creator's constant speaks of a debug window while the method speaks of a debugger; the
    // constant decides what is looked up.
    return FromCreator(creators::kDebugWindow, owner);
}

QObject* TBaseClassFactory::CreateObjectsComparer() const
{
    // The null owner means no Qt parent will delete the result.
    return FromCreator(creators::kCreateObjectsComparer, nullptr);
}

// The owner is dropped on purpose: the result is the ownerless object of CreateObjectsComparer, so
// the caller must free it even after passing an owner. The call is virtual, so overriding
// CreateObjectsComparer changes this method too.
QObject* TBaseClassFactory::CreateComparison(QObject* owner) const
{
    Q_UNUSED(owner);
    return CreateObjectsComparer();
}

// A code of 131 (0x83) is masked to 3 and opens the SQL editor, just as 3 does. A code of 128 is
// masked to 0, which is no window here, and raises the exception.
QObject* TBaseClassFactory::CreateDatabaseWindow(int32_t code, QObject* owner) const
{
    // Only the low seven bits of a tool code count.
    const int32_t kind = code & 0x7F;
    // The base class gets the first say, with the masked kind, and a window from it wins. The list
    // of kinds keeps unknown codes away from the base class, so they go straight to the exception
    // below.
    if (kind == dwkPrintMetadata || kind == dwkSQLBuilder || kind == dwkSQLEditor ||
        kind == dwkSQLScript || kind == dwkToDo || kind == dwkDesigner)
        if (QObject* window = IClassFactory::CreateDatabaseWindow(kind, owner))
            return window;
    // Reached when the base class gave no window or the kind is unknown. The calls are virtual, so
    // a derived factory's overrides apply here.
    switch (kind) {
    case dwkPrintMetadata:
        return CreatePrintMetadata(owner);
    case dwkSQLBuilder:
        return CreateSQLBuilder(owner);
    case dwkSQLEditor:
        return CreateSQLEditor(owner);
    case dwkSQLScript:
        return CreateSQLScript(owner);
    case dwkToDo:
        // The to-do window comes with its creator; until then the command stays disabled.
        return nullptr;
    case dwkDesigner:
        return CreateDesigner(owner);
    default:
        throw Exception(QStringLiteral("not implemented"));
    }
}

// Takes the same masked codes as CreateDatabaseWindow but differs on 0, which gives an empty
// string here and an exception there.
QString GetToolWindowClass(int32_t code)
{
    switch (code & 0x7F) {
    case 0:
        return {};
    case dwkPrintMetadata:
        // The namespace is part of the text because QObject::inherits compares whole class names
        // as the meta-object holds them; a renamed or moved class needs its string changed here.
        return QStringLiteral("harlock::TfmBasePrintMetadata");
    case dwkSQLBuilder:
        return QStringLiteral("harlock::TfmBaseSQLBuilder");
    case dwkSQLEditor:
        return QStringLiteral("harlock::TfmBaseSQLEditor");
    case dwkSQLScript:
        return QStringLiteral("harlock::TfmBaseSQLScript");
    case dwkToDo:
        return QStringLiteral("harlock::TfmToDo");
    case dwkDesigner:
        return QStringLiteral("harlock::TfmBaseVDBD");
    default:
        throw Exception(QStringLiteral("not implemented"));
    }
}

} // namespace harlock
