#pragma once

#include "metamodel/servers/ServerKind.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

#include <functional>

namespace harlock::test {

// A server kind with settable answers for tests of code above the seam.
class TFakeServerKind : public IServerKind {
public:
    QString ProductRegistryName = QStringLiteral("Fenwold4");
    QString ProductName = QStringLiteral("Dunmere for InterBase and Firebird");
    QString ProductFolderName = QStringLiteral("Dunmere");
    QString HelpFileName = QStringLiteral("Harlock");
    QSet<int32_t> EditableKinds;
    bool Restricts = false;
    bool RestrictsMore = false;
    // The template rule of the program's kind: the first "[OwnerName]", case ignored.
    bool ReplaceOwnerName = false;
    std::function<TMetaRepository*(QObject*)> OnCreateRepository;
    std::function<TMetaDatabase*()> OnCreateDatabase;
    QSet<int32_t> SQLHelpKinds;
    QSet<const TMetaDatabase*> Projects;
    mutable int OptionsDialogCalls = 0;
    mutable int32_t LastOptionsKind = -1;

    QString GetProductRegistryName() const override { return ProductRegistryName; }
    QString GetProductFolderName() const override { return ProductFolderName; }
    QString GetHelpFileName() const override { return HelpFileName; }
    QString GetProductName() const override { return ProductName; }
    QSet<int32_t> GetEditableKinds(int32_t) const override { return EditableKinds; }
    bool HasSQLHelp(int32_t kind) const override { return SQLHelpKinds.contains(kind); }
    bool IsProject(TMetaDatabase* database) const override { return Projects.contains(database); }
    bool RestrictsShortcuts() const override { return Restricts; }
    bool RestrictsShortcutsMore() const override { return RestrictsMore; }
    TMetaRepository* CreateRepository(QObject* owner) const override
    {
        return OnCreateRepository ? OnCreateRepository(owner) : nullptr;
    }
    TMetaDatabase* CreateDatabase() const override
    {
        return OnCreateDatabase ? OnCreateDatabase() : nullptr;
    }
    bool HasOptions = true;
    bool HasOptionsDialog() const override { return HasOptions; }
    bool ShowOptionsDialog(int32_t kind) const override
    {
        ++OptionsDialogCalls;
        LastOptionsKind = kind;
        return true;
    }
    // Each styled control with the database it was styled for.
    mutable QList<QPair<QObject*, TMetaDatabase*>> StyledControls;
    void ApplyControlStyle(QObject* component, TMetaDatabase* database, bool) const override
    {
        StyledControls.append({component, database});
    }
    QString NewsAddress;
    QString GetNewsAddress() const override { return NewsAddress; }
    // Bit i: highlighting element i is used.
    uint32_t EditorColorElements = 0xFFFFFFFFu;
    uint32_t GetEditorColorElements() const override { return EditorColorElements; }
    QSet<int32_t> UnavailableCommands;
    bool IsActionAvailable(int32_t commandId) const override { return !UnavailableCommands.contains(commandId); }
    QString MakeNameFromTemplate(const QString& templateText, const QString& name) const override
    {
        if (!ReplaceOwnerName)
            return IServerKind::MakeNameFromTemplate(templateText, name);
        QString result = templateText;
        const int at = result.indexOf(QStringLiteral("[OwnerName]"), 0, Qt::CaseInsensitive);
        if (at >= 0)
            result.replace(at, 11, name);
        return result;
    }
};

// The class factory's base answers are the installed creators; nothing more is needed.
class TFakeClassFactory : public IClassFactory {};

// Installs a fake server kind and class factory for the life of the object.
class TFakeServerKindScope {
public:
    TFakeServerKindScope() : FInstaller(&Kind, &Factory) {}
    TFakeServerKind Kind;
    TFakeClassFactory Factory;

private:
    TServerKindInstaller FInstaller;
};

} // namespace harlock::test
