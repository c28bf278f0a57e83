// The import wizard's Access source: the file's tables read into the source page.
#include "dataio/import/CustomImportF.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/Exception.h"

#include <QFileInfo>

namespace harlock {

void TfmCustomImport::CreateAccessPages()
{
    connect(AccessSourcePage, &TImportAccessSourcePage::SourceEdited, this,
            [this] { AccessSourceEdited(); });
    connect(AccessSourcePage, &TImportAccessSourcePage::ChoiceChanged, this,
            [this] { UpdateButtons(); });
}

void TfmCustomImport::AccessSourceEdited()
{
    // Another table or query: its columns are read again and the map made anew.
    SourceChanged = true;
    FieldsChanged = true;
}

void TfmCustomImport::LoadAccessTables()
{
    TImportEngine* engine = Engine();
    const QString fileName = engine->FileName;
    if (!QFileInfo::exists(fileName) || QFileInfo(fileName).isDir())
        throw Exception(Loc("sFileDoesNotExist", "File %1 does not exist").arg(fileName));
    const QStringList names =
        LoadNames([engine](QStringList* read) { engine->GetAccessTableNames(read); });
    AccessSourcePage->ShowTables(names, *engine);
}

} // namespace harlock
