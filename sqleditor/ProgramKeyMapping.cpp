/*
 * Keeps one editor key mapping for the whole program in a function-local static slot and ties it
 * to the current server kind. Installing builds the mapping, hands it to the editors and leaves a
 * hook with the global data module; when run, that hook points the mapping at the server kind's
 * registry key and rebuilds the schemes.
 */
#include "sqleditor/ProgramKeyMapping.h"

#include "metamodel/servers/ServerKind.h"
#include "servers/SQLEditorAids.h"
#include "shell/GlobalDm.h"
#include "sqleditor/control/KeyMapping.h"

#include <QStringList>

#include <memory>

namespace harlock {

namespace {

std::unique_ptr<TKeyMapping>& mappingSlot()
{
    static std::unique_ptr<TKeyMapping> mapping;
    return mapping;
}

void addServerCommands(QObject*, TsqlCommands* commands)
{
    IServerKind* kind = GetServerKind();
    if (!kind)
        return;
    QStringList categories;
    kind->FillQuickCodeCategories(categories);
    for (const TSQLCommandInfo& info : ExtraSQLCommands())
        commands->Add(info.Code, info.Caption, info.Description, info.Category,
                      info.ShortCut ? TShortKeys{info.ShortCut} : TShortKeys{});
}

} // namespace

TKeyMapping* InstallProgramKeyMapping()
{
    auto& slot = mappingSlot();
    slot = std::make_unique<TKeyMapping>();
    TKeyMapping* mapping = slot.get();
    mapping->setObjectName(QStringLiteral("KeyMapping"));
    mapping->OnGetExtraCommands = addServerCommands;
    mapping->RebuildSchemes();
    InstallEditorKeyMapping(mapping);
    GlobalDmHooks().LoadKeyMapping = [mapping] {
        IServerKind* kind = GetServerKind();
        mapping->SetRoot(HKEY_CURRENT_USER);
        mapping->SetRegKey(kind ? kind->GetKeyMappingKey() : QString());
        mapping->RebuildSchemes();
    };
    return mapping;
}

void RemoveProgramKeyMapping()
{
    // The hook holds a raw pointer to the mapping, so the hook and the editors' reference go
    // before the mapping is freed.
    GlobalDmHooks().LoadKeyMapping = nullptr;
    InstallEditorKeyMapping(nullptr);
    mappingSlot().reset();
}

TKeyMapping* ProgramKeyMapping()
{
    return mappingSlot().get();
}

} // namespace harlock
