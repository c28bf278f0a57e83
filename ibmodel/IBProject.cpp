#include "ibmodel/IBProject.h"

#include "ibmodel/IBObjectCodes.h"

namespace harlock {

TIFProject::TIFProject(TCollection* collection) : TIFDatabase(collection)
{
    FProject.ObjectKind = [](const TMetaObject* object) {
        try {
            return int(ObjectClassToKtOType(object->metaObject()));
        } catch (const EIFObjectTypeError&) {
            return -1;
        }
    };
}

void TIFProject::LoadFromStream(QIODevice& stream)
{
    FProject.LoadFromStream(this, stream);
}

TIFProject::~TIFProject() = default;

void TIFProject::Assign(TPersistent* source)
{
    auto* database = qobject_cast<TIFDatabase*>(source);
    if (!database) {
        TIFDatabase::Assign(source);
        return;
    }
    FSource = database;
    FProject.SetSource(database);
    FSourceConnected = false;
    FProject.LoadObjects(FullKinds, NameKinds, 0);
    ClearModifications(false);
    FSourceConnected = database->GetConnected();
    if (auto* other = qobject_cast<TIFProject*>(database))
        FProject.SetChangedKinds(other->ChangedKinds());
}

void TIFProject::AssignObjects(TIFDatabase* source)
{
    FSource = source;
    FProject.SetSource(source);
    FSourceConnected = false;
    FProject.LoadObjects(0, FullKinds | NameKinds, 0);
    ClearModifications(false);
    FSourceConnected = source && source->GetConnected();
}

void TIFProject::LoadFromDatabase(uint32_t kinds)
{
    Clear();
    if (!FSource || !FSource->GetConnected())
        return;
    NameKinds = kinds != 0 ? kinds : DefaultNameKinds;
    Loading = true;
    try {
        AssignObjects(FSource.data());
    } catch (...) {
        NameKinds = DefaultNameKinds;
        Loading = false;
        throw;
    }
    NameKinds = DefaultNameKinds;
    Loading = false;
}

bool TIFProject::IsModified() const
{
    return (State() & mstCommiting) || TIFDatabase::IsModified() || ScriptList()->Count() > 0;
}

void TIFProject::ClearModifications(bool project)
{
    if (Loading || (State() & mstCommiting))
        return;
    if (project) {
        ModifyList().Clear();
        ModifyList().AddModification(mkAltered, QStringLiteral("project"));
        return;
    }
    TIFDatabase::ClearModifications(false);
    ScriptList()->Clear();
}

void TIFProject::AfterChange()
{
    TModifyList& list = ModifyList();
    for (int32_t i = list.Count() - 1; i >= 0; --i)
        if (list.Item(i)->Kind != mkSubDropped)
            list.Delete(i);
}

void TIFProject::RevertChanges()
{
    if (State() & mstCommiting)
        return;
    TIFDatabase::RevertChanges();
}

void TIFProject::Commit()
{
    ApplyCompileSequence();
}

void TIFProject::ApplyCompileSequence()
{
    FProject.SetSource(FSource.data()); // the source may have gone meanwhile
    FProject.ApplyCompileSequence();
}

void TIFProject::Clear()
{
    FProject.Clear();
}

QByteArray TIFProject::GetLogin() const
{
    return FSource ? FSource->GetLogin() : QByteArray();
}

QByteArray TIFProject::GetPassword() const
{
    return FSource ? FSource->GetPassword() : QByteArray();
}

bool TIFProject::DoConnect()
{
    return FSource ? FSource->DoConnect() : false;
}

bool TIFProject::DoDisconnect()
{
    return FSource ? FSource->DoDisconnect() : false;
}

QByteArray TIFProject::GetAlias() const
{
    return FSource ? FSource->GetAlias() : TIFDatabase::GetAlias();
}

void TIFProject::SetAlias(const QByteArray& value)
{
    if (!FSource)
        TIFDatabase::SetAlias(value);
}

bool TIFProject::IsCapitalizingNames() const
{
    return FSource ? FSource->IsCapitalizingNames() : true;
}

} // namespace harlock
