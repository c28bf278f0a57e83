#pragma once

// The Extract Database wizard's option rules, apart from its controls: what the options
// page enables and ticks for the choices made on the pages before it.

#include "reports/ExtractMetadataRun.h"

namespace harlock {

struct TExtractOptionInputs {
    bool AnyObjectSelected = false;
    bool AnyTableSelected = false;
    bool DataPageVisible = false;
    bool Journals = false;
    bool TemplateLoaded = false;
};

struct TExtractOptionState {
    bool WithStructure = false;
    bool AllObjects = false;
    bool WithData = false;
    bool LoadToEditorEnabled = false;
    bool DropEnabled = false;
    bool ConnectEnabled = false;
    bool SetGeneratorsEnabled = false;
    bool StructureOptionsEnabled = false;
    bool JournalVisible = false;
    bool DependenciesEnabled = false;
    bool DataOptionsEnabled = false;
};

// Computes the states and applies the ticks they imply to choices.
TExtractOptionState ApplyExtractOptionRules(const TExtractOptionInputs& inputs, TExtractRunChoices& choices);

// The optional pages between the destination and the options.
struct TExtractPages {
    bool Target = false;
    bool MetaObjects = false;
    bool Blob = false;
    bool DataObjects = false;
    // "Tables selected on previous step" on the data page.
    bool DataSameEnabled = false;
};
TExtractPages ExtractVisiblePages(bool extractAll, TExtractComponents components);

// The script name when "Compress file" is ticked (a .sql name becomes .ZSQL) or cleared
// (.ZSQL becomes .SQL); other names stay.
QString ScriptNameForCompression(const QString& fileName, bool compress);

} // namespace harlock
