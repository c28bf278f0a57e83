/*
 * Derives page visibility, option states and file names from the wizard's choices, without
 * touching controls or files. ApplyExtractOptionRules computes the states first and then corrects
 * the choices in place from them, so its order matters.
 */
#include "reports/ExtractOptionRules.h"

#include <QFileInfo>

namespace harlock {

TExtractPages ExtractVisiblePages(bool extractAll, TExtractComponents components)
{
    TExtractPages pages;
    pages.DataSameEnabled = components != TExtractComponents::Data;
    // A complete extraction leaves nothing to select, so only the BLOB page remains.
    if (extractAll) {
        pages.Blob = true;
        return pages;
    }
    pages.Target = true;
    pages.MetaObjects = components != TExtractComponents::Data;
    pages.Blob = pages.DataObjects = components != TExtractComponents::Structure;
    return pages;
}

QString ScriptNameForCompression(const QString& fileName, bool compress)
{
    const QString suffix = QFileInfo(fileName).suffix();
    const QString from = compress ? QStringLiteral("SQL") : QStringLiteral("ZSQL");
    if (suffix.toUpper() != from)
        return fileName;
    // The dot stays because only the suffix is cut: "dump.sql" becomes "dump." and then
    // "dump.ZSQL".
    return fileName.left(fileName.size() - suffix.size()) + (compress ? QStringLiteral("ZSQL") : QStringLiteral("SQL"));
}

TExtractOptionState ApplyExtractOptionRules(const TExtractOptionInputs& in, TExtractRunChoices& c)
{
    const bool structurePart = c.Components != TExtractComponents::Data;
    const bool dataPart = c.Components != TExtractComponents::Structure;
    TExtractOptionState s;
    // A part counts only if something in it is selected, so choosing structure with no objects
    // gives false.
    s.WithStructure = c.ExtractAll || (structurePart && (c.AllMeta || in.AnyObjectSelected));
    s.AllObjects = c.ExtractAll || (structurePart && c.AllMeta);
    s.WithData = c.ExtractAll || (dataPart && (c.AllData || in.AnyTableSelected));
    s.LoadToEditorEnabled = !c.ToScriptEditor;
    s.DropEnabled = !c.AddCreate;
    s.ConnectEnabled = !c.AddCreate;
    s.SetGeneratorsEnabled = !s.WithData;
    s.StructureOptionsEnabled = s.WithStructure;
    s.JournalVisible = in.Journals;
    s.DependenciesEnabled = !s.AllObjects;
    s.DataOptionsEnabled = c.ExtractAll || in.DataPageVisible;

    if (c.AddCreate) {
        c.UseDrop = false;
        c.AddConnect = false;
    }
    // A run of structure and data always sets the generators.
    c.SetGenerators = s.WithStructure && s.WithData;
    // Without structure these options have nothing to act on. This comes last for UseDrop and
    // SetGenerators, overriding the values set above.
    if (!s.WithStructure) {
        c.IncludeDescriptions = false;
        c.IncludeTriggerMessages = false;
        c.IncludePrivileges = false;
        c.AddSetAutoDDL = false;
        c.UseDrop = false;
        c.SetGenerators = false;
    }
    // A loaded template's own journal choice is kept.
    if (!in.TemplateLoaded)
        c.AddJournal = s.JournalVisible && s.AllObjects;
    // With all objects the option is locked, so it is ticked here.
    if (!s.DependenciesEnabled)
        c.WithDependencies = true;
    return s;
}

} // namespace harlock
