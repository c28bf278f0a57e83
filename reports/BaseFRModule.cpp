/*
 * Collects the objects chosen for a metadata report and turns them into pages through template
 * files. Objects go into lists by kind; LoadTemplates then reads a template for each listed kind
 * that has one, CollectTemplateObjects walks those kinds and stores what they print, and
 * PrepareTemplate feeds the stored values to the report engine. The steps must run in that order,
 * because each works on what the one before left in the members. A cancel flag held in the object
 * ends the walk and the engine run early. TCompositeReport joins several print documents into one
 * sequence of pages.
 */
#include "reports/BaseFRModule.h"

#include "foundation/util/TolvCommonFunx.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/Clock.h"
#include "reports/engine/frxData.h"
#include "reports/engine/frxEngine.h"
#include "reports/engine/frxRichText.h"
#include "settings/IBOptions.h"
#include "shell/dialogs/dnDialogs.h"

#include <QDateTime>
#include <algorithm>
#include <QDir>
#include <QFileInfo>

namespace harlock {

std::function<void(const QString& text)> TdmBaseFastRep::ShowLoadError = [](const QString& text) {
    ErrorMessage(text);
};

TdmBaseFastRep::TdmBaseFastRep(QObject* parent) : QObject(parent) {}

TdmBaseFastRep::~TdmBaseFastRep() = default;

bool TdmBaseFastRep::AddObjectToPrint(const QString& name, int kind, uint16_t flags)
{
    // Nothing is stored for a refused kind. Names are not compared: an object added twice is
    // listed and counted twice.
    if (!HasLayout(kind))
        return false;
    FLists[kind].append({name, flags});
    return true;
}

const TPrintList& TdmBaseFastRep::PrintList(int kind) const
{
    static const TPrintList empty;
    const auto found = FLists.constFind(kind);
    return found == FLists.constEnd() ? empty : *found;
}

int TdmBaseFastRep::PrintCount() const
{
    int count = 0;
    for (const TPrintList& list : FLists)
        count += int(list.size());
    return count;
}

bool TdmBaseFastRep::RefreshWhole(qint64 listCount, qint64 collectionCount, int percent)
{
    // Cross-multiplied to stay in whole numbers: at 30 per cent, 30 of 100 gives 3000 >= 3000 and
    // is true, 29 gives 2900 and is false. An empty list is false even at 0 per cent.
    return listCount > 0 && collectionCount > 0 && listCount * 100 >= collectionCount * percent;
}

bool TdmBaseFastRep::GetCommonVariable(const QString& name, QVariant& value)
{
    const QString upper = name.toUpper();
    // Without a database DATABASE_NAME matches no other branch and ends in the false answer. The
    // PRINT_ flags are single bits of the options word: a word of 5 turns on fields and
    // description and leaves indices and DDL off. Each PAGE_NUMBER request changes the counter, so
    // asking twice gives two numbers.
    if (upper == QLatin1String("DATABASE_NAME") && HasDatabase())
        value = DatabaseName();
    else if (upper == QLatin1String("USER_NAME"))
        value = UserName();
    else if (upper == QLatin1String("DATE_TIME"))
        value = CurrentDateTime();
    else if (upper == QLatin1String("PAGE_NUMBER"))
        value = ++FPageCounter;
    else if (upper == QLatin1String("PRINT_FIELDS"))
        value = bool(CurrentOptions() & 1);
    else if (upper == QLatin1String("PRINT_INDICES"))
        value = (CurrentOptions() & 2) && HasIndexRows();
    else if (upper == QLatin1String("PRINT_DESCRIPTION"))
        value = bool(CurrentOptions() & 4);
    else if (upper == QLatin1String("PRINT_DDL"))
        value = bool(CurrentOptions() & 8);
    else if (upper == QLatin1String("PRINT_ON_DEPEND") || upper == QLatin1String("PRINT_DEPEND_ON"))
        value = false;
    else
        return false;
    return true;
}

// ---- templates

QStringList TdmBaseFastRep::TemplateFolders() const
{
    // A separate flag, as a list set on purpose may be empty and then means that no folder is
    // searched.
    if (FFoldersSet)
        return FTemplateFolders;
    QStringList folders;
    if (TIBAppSettings* settings = GetAppSettings(); settings && !settings->ReportDir.trimmed().isEmpty())
        folders << QString::fromUtf8(settings->ReportDir.trimmed());
    folders << GetAppDirectory() + QStringLiteral("/Reports");
    return folders;
}

QString TdmBaseFastRep::TemplateBaseName(int kind) const
{
    // An empty stem switches the kind's template support off: TemplateFile finds nothing,
    // ObjectDatasetName is empty and DesignReport returns at once.
    return kind == nkTable ? QStringLiteral("Tables") : QString();
}

QString TdmBaseFastRep::TemplateFile(int kind) const
{
    const QString stem = TemplateBaseName(kind);
    if (stem.isEmpty())
        return {};
    // Folder order goes before paper size: on Letter paper a plain Tables.fr3 in the first folder
    // is taken ahead of TablesLt.fr3 in the second.
    for (const QString& folder : TemplateFolders()) {
        const QDir dir(folder);
        if (FPaperSize == 1) {
            const QString letter = dir.filePath(stem + QStringLiteral("Lt.fr3"));
            if (QFileInfo(letter).isFile())
                return letter;
        }
        const QString a4 = dir.filePath(stem + QStringLiteral(".fr3"));
        if (QFileInfo(a4).isFile())
            return a4;
    }
    return {};
}

QString TdmBaseFastRep::ObjectDatasetName(int kind) const
{
    const QString stem = TemplateBaseName(kind);
    return stem.isEmpty() ? QString() : QStringLiteral("frxd") + stem;
}

QList<TTemplateDataset> TdmBaseFastRep::TemplateDatasets(int kind) const
{
    Q_UNUSED(kind);
    return {};
}

QStringList TdmBaseFastRep::ObjectVariables(int kind) const
{
    Q_UNUSED(kind);
    return {QStringLiteral("OBJECT_NAME"), QStringLiteral("OBJECT_DESCRIPTION"), QStringLiteral("PRINT_FIELDS"),
            QStringLiteral("PRINT_INDICES"), QStringLiteral("PRINT_DESCRIPTION"), QStringLiteral("PRINT_DDL")};
}

void TdmBaseFastRep::LoadTemplates()
{
    FTemplates.clear();
    FTemplateKinds.clear();
    FLoadErrors.clear();
    QList<int> kinds = FLists.keys();
    // A QHash gives its keys in no fixed order; sorting makes the order of TemplateKinds, and of
    // the messages, the same on each run.
    std::sort(kinds.begin(), kinds.end());
    for (int kind : kinds) {
        if (PrintList(kind).isEmpty())
            continue;
        auto report = std::make_unique<TfrxReport>();
        QString error;
        // False means there is no file, which is no error; true with a message means the file
        // failed to load. Both leave the kind out of FTemplateKinds.
        if (!LoadTemplate(kind, *report, &error))
            continue;
        if (!error.isEmpty()) {
            FLoadErrors << error;
            continue;
        }
        FTemplateKinds << kind;
        FTemplates.emplace_back(kind, std::move(report));
    }
}

TfrxReport* TdmBaseFastRep::LoadedTemplate(int kind) const
{
    // FTemplates keeps ownership; the pointer is good until the next LoadTemplates clears the
    // vector.
    for (const auto& [k, report] : FTemplates)
        if (k == kind)
            return report.get();
    return nullptr;
}

// Stores a snapshot per kind, so that PrepareTemplate can answer object and row values from
// memory. Rows are stored in the order of TemplateDatasets, which PrepareTemplate later uses as
// the index.
void TdmBaseFastRep::CollectTemplateObjects(const std::atomic<bool>* cancel)
{
    FTemplateObjects.clear();
    const auto stopped = [&] { return Cancelled() || (cancel && cancel->load()); };
    for (int kind : FTemplateKinds) {
        const QList<TTemplateDataset> datasets = TemplateDatasets(kind);
        const QStringList variables = ObjectVariables(kind);
        // The DDL is turned into rich text just for templates with a rich view of this name, which
        // saves the work for the others.
        bool ddlView = false;
        if (TfrxReport* report = LoadedTemplate(kind))
            for (TfrxComponent* view : report->Root().FindObjects(QStringLiteral("TfrxRichView")))
                ddlView = ddlView || view->Name().toUpper() == QLatin1String("TABLEDDL");
        std::vector<TTemplateObject> objects;
        for (bool more = WalkFirst(kind); more; more = WalkNext()) {
            // Stopping drops the objects read so far of this kind: it gets no entry and
            // HasTemplateObjects stays false for it, while kinds finished before keep theirs.
            if (stopped())
                return;
            TTemplateObject object;
            for (const TTemplateDataset& dataset : datasets)
                WalkSetRow(dataset.Dataset, 0);
            for (const QString& variable : variables)
                object.Values.insert(variable, WalkValue(variable));
            if (ddlView)
                object.Values.insert(QStringLiteral("OBJECT_DDL_RTF"),
                                     DdlRichText(object.Values.value(QStringLiteral("OBJECT_DDL")).toString()));
            for (const TTemplateDataset& dataset : datasets) {
                std::vector<QHash<QString, QVariant>> rows;
                for (int row = 0; row < WalkRowCount(dataset.Dataset); ++row) {
                    WalkSetRow(dataset.Dataset, row);
                    QHash<QString, QVariant> values;
                    for (const QString& variable : dataset.Variables)
                        values.insert(variable, WalkValue(variable));
                    rows.push_back(std::move(values));
                }
                // Back to the first row, so the next dataset is not read with this one standing on
                // its last.
                WalkSetRow(dataset.Dataset, 0);
                object.Rows.push_back(std::move(rows));
            }
            objects.push_back(std::move(object));
        }
        FTemplateObjects.insert(kind, std::move(objects));
    }
}

const std::vector<TTemplateObject>& TdmBaseFastRep::TemplateObjects(int kind) const
{
    static const std::vector<TTemplateObject> none;
    const auto found = FTemplateObjects.constFind(kind);
    return found == FTemplateObjects.constEnd() ? none : *found;
}

QString TdmBaseFastRep::LoadErrorText(int kind, const QString& fileName, const QString& error) const
{
    if (kind == nkTable)
        return QStringLiteral("Unable to load report from file!") + QStringLiteral("\r\n") + error;
    return QStringLiteral("Unable to load report from file '%1'.").arg(fileName) + QStringLiteral("\r\n") + error;
}

bool TdmBaseFastRep::LoadTemplate(int kind, TfrxReport& report, QString* error)
{
    const QString file = TemplateFile(kind);
    if (file.isEmpty())
        return false;
    try {
        report.LoadFromFile(file);
        report.FileName = file;
    } catch (const Exception& e) {
        const QString text = LoadErrorText(kind, file, e.Message());
        if (error)
            *error = text;
        else if (ShowLoadError)
            ShowLoadError(text);
    }
    return true;
}

QByteArray TdmBaseFastRep::DdlRichText(const QString& ddl)
{
    return frxSqlRichText(ddl + QStringLiteral("\n "));
}

namespace {

// The user datasets of one template run over the rows read by the walk.
struct TTemplateRun {
    TfrxUserDataSet Objects, One, FieldAdd;
    // Held by pointer because the engine and the closures keep the address of each dataset while
    // the vector grows.
    std::vector<std::unique_ptr<TfrxUserDataSet>> Details;
};

} // namespace

bool TdmBaseFastRep::PrepareTemplate(int kind, TfrxReport& report, TfrxPreviewPages& pages)
{
    const std::vector<TTemplateObject>& objects = TemplateObjects(kind);
    const QList<TTemplateDataset> datasets = TemplateDatasets(kind);
    TTemplateRun run;
    const auto current = [&]() -> const TTemplateObject* {
        const int row = run.Objects.RecNo();
        return row >= 0 && row < int(objects.size()) ? &objects.at(size_t(row)) : nullptr;
    };
    run.Objects.UserName = ObjectDatasetName(kind);
    // A cancel is told to the engine as the end of the data, so its loop over the objects runs
    // out.
    run.Objects.OnCheckEOF = [&](bool& eof) { eof = Cancelled() || run.Objects.RecNo() >= int(objects.size()); };
    run.One.UserName = QStringLiteral("frxuOne");
    run.One.RangeEndCount = 1;
    // Its list is never filled.
    run.FieldAdd.UserName = QStringLiteral("frxdFieldAdd");
    run.FieldAdd.OnCheckEOF = [](bool& eof) { eof = true; };
    for (int i = 0; i < datasets.size(); ++i) {
        auto detail = std::make_unique<TfrxUserDataSet>();
        detail->UserName = datasets.at(i).Name;
        // The closure takes a raw pointer, as the unique_ptr is moved into Details below; the
        // dataset itself stays where it is.
        TfrxUserDataSet* self = detail.get();
        detail->OnCheckEOF = [this, self, i, current](bool& eof) {
            const TTemplateObject* object = current();
            eof = Cancelled() || !object || size_t(i) >= object->Rows.size() ||
                  self->RecNo() >= int(object->Rows.at(size_t(i)).size());
        };
        run.Details.push_back(std::move(detail));
    }
    // Declared after the run, so it is destroyed before the datasets it points to.
    TfrxEngine engine(report);
    engine.AddDataSet(&run.Objects);
    engine.AddDataSet(&run.One);
    engine.AddDataSet(&run.FieldAdd);
    for (const auto& detail : run.Details)
        engine.AddDataSet(detail.get());
    engine.OnGetValue = [&](const QString& name, QVariant& value) {
        const TTemplateObject* object = current();
        // Dataset variables are looked up in upper case, so the names in Variables must be written
        // that way to match.
        const QString upper = name.toUpper();
        // The rows of the datasets, the live values, then what the walk read of the object.
        for (int i = 0; object && i < datasets.size(); ++i) {
            if (!datasets.at(i).Variables.contains(upper))
                continue;
            const auto& rows = object->Rows.at(size_t(i));
            const int row = run.Details.at(size_t(i))->RecNo();
            value = row >= 0 && row < int(rows.size()) ? rows.at(size_t(row)).value(upper) : QVariant(QString());
            return true;
        }
        // PRINT_ names pass by GetCommonVariable, which reads the flags of the object the walk
        // stands on now; the stored values hold the flags of the object being printed.
        if (!upper.startsWith(QLatin1String("PRINT_")) && GetCommonVariable(name, value))
            return true;
        value = object ? object->Values.value(upper, QString()) : QVariant(QString());
        if (!object && upper.startsWith(QLatin1String("PRINT_")))
            value = false;
        return true;
    };
    engine.OnBeforeRichView = [&](const TfrxComponent& view, QByteArray& rtf) {
        if (view.Name().toUpper() != QLatin1String("TABLEDDL"))
            return;
        if (const TTemplateObject* object = current())
            rtf = object->Values.value(QStringLiteral("OBJECT_DDL_RTF")).toByteArray();
    };
    // Pages are handed over after a complete run, so a cancelled one leaves `pages` as it was.
    const bool done = engine.Prepare();
    if (done)
        pages.AddFrom(engine.PreviewPages());
    return done;
}

void TdmBaseFastRep::NewTemplateDocument(int kind, TfrxReport& report) const
{
    report.Clear();
    TfrxComponent& root = report.Root();
    TfrxComponent* data = root.AddObject(QStringLiteral("TfrxDataPage"), QStringLiteral("Data"));
    const auto dataset = [&](const QString& name) {
        if (name.isEmpty())
            return;
        TfrxComponent* user = data->AddObject(QStringLiteral("TfrxUserDataSet"), name);
        user->SetProp(QStringLiteral("UserName"), name);
    };
    dataset(ObjectDatasetName(kind));
    for (const TTemplateDataset& detail : TemplateDatasets(kind))
        dataset(detail.Name);
    dataset(QStringLiteral("frxuOne"));
    TfrxComponent* page = root.AddObject(QStringLiteral("TfrxReportPage"), QStringLiteral("Page1"));
    const bool letter = FPaperSize == 1;
    page->SetPropFloat(QStringLiteral("PaperWidth"), letter ? 215.9 : 210);
    page->SetPropFloat(QStringLiteral("PaperHeight"), letter ? 279.4 : 297);
    TfrxComponent* master = page->AddObject(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"));
    master->SetPropFloat(QStringLiteral("Height"), 20);
    // The band refers to its dataset by name, so this must be the name given to the dataset above;
    // the memo then prints once per object.
    master->SetProp(QStringLiteral("DataSet"), ObjectDatasetName(kind));
    TfrxComponent* memo = master->AddObject(QStringLiteral("TfrxMemoView"), QStringLiteral("Memo1"));
    memo->SetPropFloat(QStringLiteral("Width"), 400);
    memo->SetPropFloat(QStringLiteral("Height"), 20);
    memo->SetProp(QStringLiteral("Text"), QStringLiteral("[OBJECT_NAME]"));
}

void TdmBaseFastRep::DesignReport(int kind, TMetaDatabase* database)
{
    const QString stem = TemplateBaseName(kind);
    if (!HasFormCreator(creators::kReportDesigner) || stem.isEmpty())
        return;
    // Saved, the report becomes the kind's template in the first template folder.
    const QStringList folders = TemplateFolders();
    // May differ from the file opened: on Letter paper with just Tables.fr3 in the program's
    // folder, that file is shown and the result is saved as TablesLt.fr3 in the first folder.
    const QString target = QDir(folders.value(0)).filePath(stem + (FPaperSize == 1 ? QStringLiteral("Lt.fr3")
                                                                                    : QStringLiteral(".fr3")));
    TfrxReport report;
    const QString file = TemplateFile(kind);
    QString error;
    // Asking for the message keeps LoadTemplate from showing a box. A template that can't be read
    // is replaced by a new document, whose Clear drops whatever was loaded.
    if (file.isEmpty() || !LoadTemplate(kind, report, &error) || !error.isEmpty())
        NewTemplateDocument(kind, report);
    TReportDesignRequest request;
    request.Database = database;
    request.FileName = file;
    request.SaveFileName = target;
    request.Report = report.SaveToBytes();
    CallCreator(creators::kReportDesigner, request);
}

// ---- the composite

void TCompositeReport::Layout(QPainter& painter, const QRect& body)
{
    if (OnBeforeLayout)
        OnBeforeLayout();
    for (TPrintDocument* part : FParts)
        part->Layout(painter, body);
}

int TCompositeReport::PageCount() const
{
    int count = 0;
    for (TPrintDocument* part : FParts)
        count += part->PageCount();
    return count;
}

void TCompositeReport::PaintPage(QPainter& painter, int page, const QRect& body)
{
    // Turns a page of the whole into a page of a part: with parts of 3 and 2 pages, page 4 passes
    // the first as 4 - 3 = 1 and is the second part's last page. A page past the end paints
    // nothing.
    for (TPrintDocument* part : FParts) {
        if (page < part->PageCount()) {
            part->PaintPage(painter, page, body);
            return;
        }
        page -= part->PageCount();
    }
}

} // namespace harlock
