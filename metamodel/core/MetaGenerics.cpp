#include "metamodel/core/MetaGenerics.h"

#include "foundation/storing/AnsiText.h"
#include "foundation/util/NewValue.h"
#include "foundation/util/PublishedProperties.h"
#include "metamodel/core/ItemValues.h"
#include "metamodel/core/MetaDatabases.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace harlock {

namespace {

class TSubAssignScope {
public:
    TSubAssignScope(TMetaCollection* a, TMetaCollection* b, uint8_t mode,
                    void (*set)(TMetaCollection*, uint8_t))
        : FA(a), FB(b), FSet(set)
    {
        FSet(FA, mode);
        FSet(FB, mode);
    }
    ~TSubAssignScope()
    {
        FSet(FA, amNone);
        FSet(FB, amNone);
    }
    TSubAssignScope(const TSubAssignScope&) = delete;
    TSubAssignScope& operator=(const TSubAssignScope&) = delete;

private:
    TMetaCollection* FA;
    TMetaCollection* FB;
    void (*FSet)(TMetaCollection*, uint8_t);
};

} // namespace

// ---------------------------------------------------------------------------
// Field

TMetaField::TMetaField(TCollection* collection) : TMetaItem(collection) {}

void TMetaField::SetTypeAttribute1(int32_t value)
{
    if (TakeNewValue(FAttribute1, value))
        AddModification(mkAltered);
}

void TMetaField::SetTypeAttribute2(int32_t value)
{
    if (TakeNewValue(FAttribute2, value))
        AddModification(mkAltered);
}

void TMetaField::LoadFrom(TMetaObject* source)
{
    if (auto* field = qobject_cast<TMetaField*>(source)) {
        LoadValue(*this, &TMetaField::SetTypeAttribute2, FAttribute2, field->FAttribute2);
        LoadValue(*this, &TMetaField::SetTypeAttribute1, FAttribute1, field->FAttribute1);
        FFlag = field->FFlag;
    }
    TMetaItem::LoadFrom(source);
}

// ---------------------------------------------------------------------------
// Index

TMetaIndex::TMetaIndex(TCollection* collection) : TMetaItem(collection) {}

void TMetaIndex::SetUnique(bool flag)
{
    if (TakeNewValue(FUnique, flag))
        AddModification(mkAltered);
}

void TMetaIndex::LoadFrom(TMetaObject* source)
{
    if (auto* index = qobject_cast<TMetaIndex*>(source)) {
        LoadValue(*this, &TMetaIndex::SetUnique, FUnique, index->FUnique);
    }
    TMetaItem::LoadFrom(source);
}

// ---------------------------------------------------------------------------
// Table

TMetaTable::TMetaTable(TCollection* collection) : TMetaItem(collection) {}

TMetaTable::~TMetaTable()
{
    BeforeDestruction();
    FreeSubCollections();
}

TMetaFields* TMetaTable::CreateFields()
{
    return new TMetaFields(this, false, MetaItemClassOf<TMetaField>());
}

TMetaIndices* TMetaTable::CreateIndices()
{
    return new TMetaIndices(this, false, MetaItemClassOf<TMetaIndex>());
}

void TMetaTable::CreateSubCollections()
{
    TMetaItem::CreateSubCollections();
    FFields = CreateFields();
    FIndices = CreateIndices();
    AddAttached(FFields);
    AddAttached(FIndices);
    if (FFields)
        FFields->SetDatabase(GetDatabase());
    if (FIndices)
        FIndices->SetDatabase(GetDatabase());
}

void TMetaTable::FreeSubCollections()
{
    TMetaItem::FreeSubCollections();
    delete FIndices;
    FIndices = nullptr;
    delete FFields;
    FFields = nullptr;
}

TMetaItemsCollection* TMetaTable::GetSubCollection(const QMetaObject* itemClass) const
{
    if (!itemClass)
        return nullptr;
    if (itemClass->inherits(&TMetaField::staticMetaObject))
        return FFields;
    if (itemClass->inherits(&TMetaIndex::staticMetaObject))
        return FIndices;
    return nullptr;
}

bool TMetaTable::IsModified() const
{
    return TMetaItem::IsModified() || (FFields && FFields->IsModified()) ||
           (FIndices && FIndices->IsModified());
}

void TMetaTable::ClearModifications(bool keep)
{
    TMetaItem::ClearModifications(keep);
    if (keep)
        return;
    if (FFields)
        FFields->ClearModifications(false);
    if (FIndices)
        FIndices->ClearModifications(false);
}

void TMetaTable::DoRefresh()
{
    TMetaItem::DoRefresh();
    RefreshFields();
    RefreshIndices();
}

void TMetaTable::RefreshFields()
{
    if (FFields)
        FFields->Refresh();
}

void TMetaTable::RefreshIndices()
{
    if (FIndices)
        FIndices->Refresh();
}

void TMetaTable::GetFieldNamesText(QByteArray& text) const
{
    QByteArrayList names;
    if (FFields)
        for (int32_t i = 0; i < FFields->Count(); ++i)
            names << FFields->GetItem(i)->GetName();
    text = names.join(", ");
}

void TMetaTable::LoadFrom(TMetaObject* source)
{
    auto* table = qobject_cast<TMetaTable*>(source);
    if (table && FFields && FIndices) {
        const uint8_t mode = AssignMode();
        TSubAssignScope scope(FFields, FIndices, mode == amReloaded ? uint8_t(amNone) : mode,
                              [](TMetaCollection* c, uint8_t m) { c->SetAssignMode(m); });
        if (table->FFields)
            FFields->Assign(table->FFields);
        if (table->FIndices)
            FIndices->Assign(table->FIndices);
    }
    TMetaItem::LoadFrom(source);
}

TMetaField* TMetaTable::FindField(const QByteArray& name)
{
    if (!FFields)
        return nullptr;
    const int32_t index = FFields->IndexOfName(name, -1);
    return index < 0 ? nullptr : FFields->GetItem(index);
}

// ---------------------------------------------------------------------------
// Foreign key

TMetaForeignKey::TMetaForeignKey(TCollection* collection) : TMetaItem(collection) {}

void TMetaForeignKey::SetSecondList(const QByteArrayList& list)
{
    if (&list == &FSecondList)
        return;
    FSecondList = list;
    AddModification(mkAltered);
}

void TMetaForeignKey::SetFirstList(const QByteArrayList& list)
{
    if (&list == &FFirstList)
        return;
    FFirstList = list;
    AddModification(mkAltered);
}

void TMetaForeignKey::SetKeyText(const QByteArray& text)
{
    if (TakeNewValue(FText, text))
        AddModification(mkAltered);
}

void TMetaForeignKey::LoadFrom(TMetaObject* source)
{
    if (auto* key = qobject_cast<TMetaForeignKey*>(source)) {
        FFirstList = key->FFirstList;
        FSecondList = key->FSecondList;
        LoadValue(*this, &TMetaForeignKey::SetKeyText, FText, key->FText);
    }
    TMetaItem::LoadFrom(source);
}

// ---------------------------------------------------------------------------
// External function

TMetaUDF::TMetaUDF(TCollection* collection) : TMetaItem(collection) {}

void TMetaUDF::SetLibName(const QString& value)
{
    if (TakeNewValue(FLibName, value))
        AddModification(mkAltered);
}

void TMetaUDF::LoadFrom(TMetaObject* source)
{
    if (auto* udf = qobject_cast<TMetaUDF*>(source)) {
        LoadValue(*this, &TMetaUDF::SetLibName, FLibName, udf->FLibName);
    }
    TMetaItem::LoadFrom(source);
}

// ---------------------------------------------------------------------------
// Report

TMetaReport::TMetaReport(TCollection* collection) : TMetaItem(collection) {}

TMetaReport::~TMetaReport()
{
    BeforeDestruction();
}

void TMetaReport::BeforeDestruction()
{
    // The file goes with a dropped ".fr3" report; failures are not raised here.
    if (FDestroying)
        return;
    FDestroying = true;
    if (GetDrop() && RawItemType() == rkFileFr3) {
        try {
            DeleteReportFile();
        } catch (const EFileReport&) {
        }
    }
    FSource = QByteArray();
    TMetaItem::BeforeDestruction();
}

bool TMetaReport::IsFileReport() const
{
    return RawItemType() == rkFileFr3 || RawItemType() == rkFileFrf;
}

bool TMetaReport::HasConnectedDatabase() const
{
    auto* database = qobject_cast<TManagerDatabase*>(GetDatabase());
    return database && database->GetConnected();
}

QString TMetaReport::CleanReportFileName(const QByteArray& name)
{
    QString text = AnsiToWide(name);
    text.replace(QLatin1Char('/'), QLatin1Char('_'));
    text.replace(QLatin1Char('\\'), QLatin1Char('_'));
    text.replace(QChar(0), QLatin1Char('_'));
    while (text.contains(QLatin1String("..")))
        text.replace(QLatin1String(".."), QLatin1String("_"));
    if (text.isEmpty() || text == QLatin1String("."))
        text = QStringLiteral("_");
    return text;
}

QString TMetaReport::ReportFilePathFor(const QByteArray& name) const
{
    if (!IsFileReport())
        return {};
    auto* database = qobject_cast<TManagerDatabase*>(GetDatabase());
    QString folder = database ? AnsiToWide(database->ReportDir) : QString();
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QString extension =
        RawItemType() == rkFileFr3 ? QStringLiteral(".fr3") : QStringLiteral(".frf");
    const QString base = CleanReportFileName(name);
    const QString path = folder + base + extension;
    // The listing takes the extension in any case: a file such as "Sales.FR3" is the
    // report's file on a file system that tells cases apart.
    if (!folder.isEmpty() && !QFileInfo::exists(path)) {
        const QStringList entries = QDir(folder).entryList({base + QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
        for (const QString& entry : entries)
            if (entry.size() == base.size() + extension.size() && entry.startsWith(base)
                && entry.endsWith(extension, Qt::CaseInsensitive))
                return folder + entry;
    }
    return path;
}

QString TMetaReport::ReportFilePath() const
{
    return ReportFilePathFor(GetName());
}

void TMetaReport::ForceReportDir() const
{
    auto* database = qobject_cast<TManagerDatabase*>(GetDatabase());
    if (!database || database->ReportDir.isEmpty())
        return;
    const QString folder = AnsiToWide(database->ReportDir);
    if (QFileInfo(folder).isDir())
        return;
    if (!QDir().mkpath(folder))
        throw EFileReport(QStringLiteral("Can't create report directory: \"%1\".").arg(folder));
}

void TMetaReport::DoRefresh()
{
    if (!IsFileReport()) {
        TMetaItem::DoRefresh();
        return;
    }
    FSource.clear();
    if (!HasConnectedDatabase())
        return;
    const QString path = ReportFilePath();
    QFile file(path);
    if (!file.exists())
        throw EFileReport(QStringLiteral("Report file \"%1\" doesn't exist.").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw EFileReport(QStringLiteral("Report file \"%1\" doesn't exist.").arg(path));
    FSource = file.readAll();
    TMetaItem::DoRefresh();
}

void TMetaReport::Commit()
{
    if (!IsModified() || RawItemType() != rkFileFr3) {
        TMetaItem::Commit();
        return;
    }
    if (!HasConnectedDatabase())
        throw ECommitNotPossible(
            QStringLiteral("Can't save report \"%1\": its database is not connected.")
                .arg(AnsiToWide(GetName())));
    const QString newPath = ReportFilePath();
    const QString oldPath = ReportFilePathFor(GetOldName());
    const TModifyList& list = ModifyList();
    if (list.HasKind(mkDropped)) {
        DeleteReportFile();
    } else {
        if (list.HasKind(mkRenamed) && newPath != oldPath) {
            ForceReportDir();
            if (QFile::exists(newPath) || !QFile::rename(oldPath, newPath))
                throw EFileReport(
                    QStringLiteral("Can't rename report \"%1\".").arg(AnsiToWide(GetOldName())));
        }
        if (list.HasKind(mkAltered) || list.HasKind(mkCreated)) {
            ForceReportDir();
            QSaveFile file(newPath);
            if (!file.open(QIODevice::WriteOnly) || file.write(FSource) != FSource.size() ||
                !file.commit())
                throw EFileReport(QStringLiteral("Can't save report \"%1\".\r\n%2")
                                      .arg(AnsiToWide(GetName()), file.errorString()));
        }
    }
    TMetaItem::Commit();
}

namespace {

// Qt makes a missing data folder's trash in the working folder ("files/", "info/"): the
// data folder is made first, and a file that still lands in a relative trash is removed
// from there.
bool MoveToTrash(const QString& path)
{
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QString trashed;
    if (!QFile::moveToTrash(path, &trashed))
        return false;
    if (QFileInfo(trashed).isAbsolute())
        return true;
    const QFileInfo moved(trashed);
    QFile::remove(trashed);
    QDir trash = moved.dir();
    trash.cdUp();
    QFile::remove(trash.filePath(QStringLiteral("info/") + moved.fileName() + QStringLiteral(".trashinfo")));
    trash.rmdir(QStringLiteral("files"));
    trash.rmdir(QStringLiteral("info"));
    return true;
}

} // namespace

void TMetaReport::DeleteReportFile()
{
    if (!IsFileReport() || !HasConnectedDatabase())
        return;
    const QString path = ReportFilePath();
    if (!QFile::exists(path))
        return;
    // To the trash when the desktop has one; removed otherwise.
    if (MoveToTrash(path) || QFile::remove(path))
        return;
    throw EFileReport(QStringLiteral("Can't delete report \"%1\".").arg(AnsiToWide(GetName())));
}

void TMetaReport::ClearModifications(bool keep)
{
    TMetaItem::ClearModifications(keep);
    if (keep)
        AddModification(mkAltered);
}

void TMetaReport::LoadFrom(TMetaObject* source)
{
    if (auto* report = qobject_cast<TMetaReport*>(source)) {
        SetItemType(report->RawItemType() & 0x7F);
        FSource = report->FSource;
    }
    TMetaItem::LoadFrom(source);
}

// ---------------------------------------------------------------------------
// To-do list and version-control options

void TToDoItem::Assign(TPersistent* source)
{
    if (!AssignPublishedFrom(this, source))
        TCollectionItem::Assign(source);
}

void TToDoItems::Assign(TPersistent* source)
{
    auto* other = qobject_cast<TToDoItems*>(source);
    if (!other) {
        TMovableCollection::Assign(source);
        return;
    }
    CopyItemsOf(other);
}

TVCExecScriptOptions::TVCExecScriptOptions(bool collectScript, bool commentBeforeExec,
                                           QObject* parent)
    : TPersistent(parent), CollectScript(collectScript ? vcscAlways : vcscOnlyDBChangeSql),
      CommentBeforeExec(commentBeforeExec)
{
}

void TVCExecScriptOptions::AssignTo(TPersistent* dest)
{
    if (auto* other = qobject_cast<TVCExecScriptOptions*>(dest)) {
        other->CollectScript = CollectScript;
        other->CommentBeforeExec = CommentBeforeExec;
        return;
    }
    TPersistent::AssignTo(dest);
}

} // namespace harlock
