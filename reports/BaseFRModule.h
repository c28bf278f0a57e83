#pragma once

// The server-independent part of the metadata report: the print lists of the chosen
// objects, the variables every report answers, the refresh share rule, the report
// templates of the kinds with their datasets, and the composite of a job's reports.

#include "widgets/print/PrintPreview.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace harlock {

class TMetaDatabase;
class TReportDocument;
class TfrxPreviewPages;
class TfrxReport;

struct TPrintEntry {
    QString Name;
    uint16_t Flags = 0;
};
using TPrintList = QList<TPrintEntry>;

// One dataset a kind's template walks below its object rows, with the variables its
// current row answers.
struct TTemplateDataset {
    QString Name;
    int Dataset = 0;
    QStringList Variables;
};

// What a template prints of one object, read by the walk (off the GUI thread when the
// module's database is a worker's copy): the object's own variables and the rows of its
// datasets.
struct TTemplateObject {
    QHash<QString, QVariant> Values;
    std::vector<std::vector<QHash<QString, QVariant>>> Rows;
};

// The report of a kind prepared from its template, or why it was not.
struct TTemplateReport {
    int Kind = 0;
    QString FileName;
    std::shared_ptr<TfrxPreviewPages> Pages;
    // The load error shown (the kind then prints with its built-in layout).
    QString LoadError;
};

class TdmBaseFastRep : public QObject {
    Q_OBJECT
public:
    explicit TdmBaseFastRep(QObject* parent = nullptr);
    ~TdmBaseFastRep() override;

    // ---- print lists
    // Appends the object to its kind's list; false (the flags discarded) for a kind the
    // module does not print.
    bool AddObjectToPrint(const QString& name, int kind, uint16_t flags);
    const TPrintList& PrintList(int kind) const;
    int PrintCount() const;
    virtual bool HasLayout(int kind) const = 0;

    // ---- cancelling: once set, the walks end and the composite stops at its next check
    void Cancel() { FCancelled = true; }
    bool Cancelled() const { return FCancelled; }

    // ---- the share rule: a collection is refreshed as a whole when the list holds at
    // least `percent` per cent of its items; never for an empty collection
    static bool RefreshWhole(qint64 listCount, qint64 collectionCount, int percent);

    // ---- variables every report answers (names without regard to case): DATABASE_NAME
    // (with a database), USER_NAME, DATE_TIME, PAGE_NUMBER and the PRINT_ flags of the
    // current object; false for any other name
    bool GetCommonVariable(const QString& name, QVariant& value);
    // PAGE_NUMBER counts its requests from 1 after a reset.
    void ResetPageCounter() { FPageCounter = 0; }

    // ---- templates
    // PaperSize of the report options: Letter for 1, A4 otherwise.
    void SetPaperSize(int paperSize) { FPaperSize = paperSize; }
    int PaperSize() const { return FPaperSize; }
    // The folders searched for templates, in order: the settings' ReportDir, then
    // "Reports" beside the program. A test may set its own.
    QStringList TemplateFolders() const;
    void SetTemplateFolders(const QStringList& folders) { FTemplateFolders = folders; FFoldersSet = true; }
    // The kind's template file ("Tables.fr3", "TablesLt.fr3" on Letter paper when it
    // exists), or empty when there is none.
    QString TemplateFile(int kind) const;
    // The file name stem of a kind's template ("Tables", "Views"), empty when the kind has
    // none.
    virtual QString TemplateBaseName(int kind) const;
    // The datasets of a kind's template below its object dataset.
    virtual QList<TTemplateDataset> TemplateDatasets(int kind) const;
    // The name of the dataset of a kind's objects ("frxdTables").
    virtual QString ObjectDatasetName(int kind) const;
    // Loads the templates of the listed kinds (file work only, any thread): the kinds
    // whose template loads become TemplateKinds; a template that fails to load leaves
    // its message in LoadErrors and its kind prints with the built-in layout.
    void LoadTemplates();
    const QList<int>& TemplateKinds() const { return FTemplateKinds; }
    const QStringList& LoadErrors() const { return FLoadErrors; }
    TfrxReport* LoadedTemplate(int kind) const;
    // Reads what the templates of TemplateKinds print; run where the database may be
    // asked (a worker on its copy).
    void CollectTemplateObjects(const std::atomic<bool>* cancel = nullptr);
    bool HasTemplateObjects(int kind) const { return FTemplateObjects.contains(kind); }
    const std::vector<TTemplateObject>& TemplateObjects(int kind) const;
    // Loads a kind's template into the report: false when the kind has no template file;
    // a load error answers true with `error` set to the kind's message (shown by
    // ShowLoadError when no `error` is asked for).
    bool LoadTemplate(int kind, TfrxReport& report, QString* error = nullptr);
    // The message of a template that fails to load.
    virtual QString LoadErrorText(int kind, const QString& fileName, const QString& error) const;
    // Binds the kind's datasets and variables to an engine run of its template and
    // prepares it on the GUI thread (the engine yields to the event loop); false when
    // cancelled. Raises the engine's errors.
    bool PrepareTemplate(int kind, TfrxReport& report, TfrxPreviewPages& pages);
    // The rich views named "TABLEDDL" of a table's template receive its DDL (made by the
    // walk, off the GUI thread).
    virtual QByteArray DdlRichText(const QString& ddl);

    // Shows a template's load error; a box unless a test replaces it.
    static std::function<void(const QString& text)> ShowLoadError;

    // ---- the designer of a kind's template: opens the template (or a new document
    // bound to the kind's datasets) in the report editor on the database; saved, it goes
    // into the settings' ReportDir as the kind's template.
    void DesignReport(int kind, TMetaDatabase* database);
    // A new document of a kind's template: one page, its datasets named.
    void NewTemplateDocument(int kind, TfrxReport& report) const;

protected:
    // The database variables; empty without a database.
    virtual bool HasDatabase() const = 0;
    virtual QString DatabaseName() const = 0;
    virtual QString UserName() const = 0;
    // The options word of the current object and whether it has index rows.
    virtual uint16_t CurrentOptions() const = 0;
    virtual bool HasIndexRows() const = 0;
    // The walk of a kind's list and its detail rows (the flavour's).
    virtual bool WalkFirst(int kind) = 0;
    virtual bool WalkNext() = 0;
    virtual int WalkRowCount(int dataset) const = 0;
    virtual void WalkSetRow(int dataset, int row) = 0;
    virtual QVariant WalkValue(const QString& name) = 0;
    // The variables a kind's object answers in its template (besides its datasets').
    virtual QStringList ObjectVariables(int kind) const;

    QHash<int, TPrintList> FLists;
    int FPaperSize = 0;

private:
    std::atomic<bool> FCancelled{false};
    int FPageCounter = 0;
    QStringList FTemplateFolders;
    bool FFoldersSet = false;
    QHash<int, std::vector<TTemplateObject>> FTemplateObjects;
    QList<int> FTemplateKinds;
    QStringList FLoadErrors;
    std::vector<std::pair<int, std::unique_ptr<TfrxReport>>> FTemplates;
};

// A document of parts in order (engine pages and laid-out built-in sections) that
// previews and prints as one.
class TCompositeReport : public TPrintDocument {
public:
    // A part is not owned; its pages follow those of the parts before it.
    void AddPart(TPrintDocument* part) { FParts.push_back(part); }
    int PartCount() const { return int(FParts.size()); }
    TPrintDocument* Part(int index) const { return FParts.at(size_t(index)); }
    // Called before each layout run.
    std::function<void()> OnBeforeLayout;

    void Layout(QPainter& painter, const QRect& body) override;
    int PageCount() const override;
    void PaintPage(QPainter& painter, int page, const QRect& body) override;

private:
    std::vector<TPrintDocument*> FParts;
};

} // namespace harlock
