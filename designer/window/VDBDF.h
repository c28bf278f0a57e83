#pragma once
// The designer window on a Firebird database: the model's host questions answered from the
// database's object model, objects made and edited through the object editors, drops through
// the compile dialog with a change history, diagram files of the older form that carry one,
// and the diagram's tables extracted as a script. Metadata is read in a worker while the
// window waits; the model and the boxes are only touched on the GUI thread.

#include "designer/window/BaseVDBDF.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace harlock {

class TIFDatabase;
class TIFProcedures;
class TIFProject;

class TfmVDBD : public TfmBaseVDBD {
    Q_OBJECT
public:
    explicit TfmVDBD(QWidget* parent = nullptr);
    ~TfmVDBD() override;

    TIFDatabase* IFDatabase() const;
    // Tables, views and procedures.
    QList<int32_t> GetObjectKinds() const override;
    // The window's change history: drops recorded for undo and redo, bound to the database
    // (or the one an older diagram file brought along).
    TIFProject* ChangeHistory() const { return FHistory.get(); }

    // Extracts the definitions of the diagram's tables in a worker into a new owner-only
    // file and opens it as a new SQL script; false when nothing was extracted.
    bool ExtractMetadata() override;
    // Where the extracted script goes; the SQL Script window when not set.
    std::function<void(const QString& fileName)> OnScriptExtracted;

    // A new table, view or procedure (node kind) through its dialog, its box at the mouse
    // cursor; name: the proposal, then the created object's name. False when none was made.
    bool CreateObject(int32_t kind, QString& name);
    // The dialog for the kind is there (and a database to make it in).
    bool CanCreateObject(int32_t kind) const;

    // ---- Changes of the database ----
    // Drops of boxes, fields and foreign keys run through the compile dialog; the boxes of
    // objects that are gone leave the diagram.
    void DropObjectsFromDatabase(const std::vector<TvDBDFloatObject*>& l, int32_t nodeKind, bool& refresh);
    void DropTableColumns(const std::vector<TvDBDFloatObject*>& l, bool& refresh);
    void DropRelation(const QString& relName, const QString& pkTable, bool& refresh);
    // Closes the window that shows the object after its own close question; false when it refused.
    bool CloseObjectWindow(const QString& name, int32_t nodeKind, TMetaDatabase* database);
    // A drop in the change history, or a box's object with unapplied modifications.
    bool HasPendingChanges() const;
    // Applies the pending changes of the window's database.
    void CompileChanges();
    // One step of the change history (else of the diagram's undo), then the current page re-read.
    void UndoChange() override;
    void RedoChange() override;
    // The change history emptied and the boxes of objects the database lacks freed.
    void DiscardChanges();
    // Pending changes applied or discarded first, as the user answers, then the page re-read.
    void RefreshDiagram() override;
    // What the change history calls for an object that leaves or comes back.
    void ObjectRemoved(TMetaObject* object);
    void ObjectRestored(TMetaObject* object);
    // The object-action update: Compile visible exactly with pending changes, Undo and Redo
    // enabled as the history allows.
    void UpdateChangeActions() override;

    // Refresh with pending changes: mrYes, mrNo or mrCancel.
    std::function<int(const QString& text)> OnAskPendingChanges;
    // Yes to dropping the selected fields.
    std::function<bool(const QString& text)> OnConfirmDropFields;
    // A virtual relation's name, asked from the given one; false when cancelled.
    std::function<bool(QString& name)> OnAskVirtualRelationName;
    // The private copy a read runs on: reading true before its worker starts, false once the
    // worker has ended and before the copy goes.
    std::function<void(TIFDatabase* copy, bool reading)> OnPrivateCopy;

protected:
    // Compile applies the pending changes; it needs the compile dialog.
    bool CanCompile() const override;
    bool Compile() override;
    void DatabaseChanged() override;
    bool RefreshAllTables() override;
    // In a worker on a private copy with the progress line; a cancel the server does not
    // answer within a second and a half is not waited for.
    bool ReadForReverseEngineering() override;
    void BulkPlacement(bool starting) override;
    int ObjectListed(int32_t kind, const QString& name) const override;
    // Nor the program's service tables.
    void FilterObject(TMetaObject* object, bool& accept) override;
    // The older form: "PROJECT", a length and the change history ahead of the diagram.
    bool BeforeLoadDiagram(const QByteArray& bytes, const QString& fileName, QByteArray& diagram) override;
    void AfterLoadDiagram(bool loaded) override;

private:
    void BindHostEvents();
    // The view and procedure boxes' commands and popups.
    void CreateBoxCommands();
    // Their captions name the popup box, or count the selected boxes.
    void UpdateBoxPopupCaptions();
    // The name the user gives a virtual relation; the given one when cancelled.
    QString AskVirtualRelationName(const QString& name);
    // The mouse cursor's place on the current page, snapped when the page snaps.
    QPoint CursorPointL() const;
    // Reads the collections of the kinds in a worker on a private attachment and merges them
    // into the window's database; false when cancelled.
    bool ReadCollections(const QList<int>& kinds);
    bool ReadCollectionsInPlace(const QList<int>& kinds);
    static std::shared_ptr<TIFDatabase> CopyForReading(TIFDatabase* database);
    // The read on a private copy, in the worker; rows counts the objects read.
    static void ReadCopy(const std::shared_ptr<TIFDatabase>& copy, const QList<int>& kinds, uint32_t mask,
                         const std::shared_ptr<std::atomic<bool>>& stop, std::atomic<int>* rows);
    // Per table, the columns foreign keys of any table reference; kept for a batch of boxes.
    const QHash<QString, QSet<QString>>& ReferencedColumns();
    std::unique_ptr<QHash<QString, QSet<QString>>> FReferenced;
    bool FBulk = false;
    static void ReadParameters(TIFProcedures* procedures, const std::atomic<bool>* stop);
    static void MergeObjects(TIFDatabase* database, TIFDatabase* source, uint32_t kinds);
    // Frees the objects of a copy read for the window, the event loop turning meanwhile.
    static void FreeCopiedObjects(TIFDatabase* copy);
    // A new change history bound to the window's database, its callbacks set.
    void BindHistory(std::unique_ptr<TIFProject> history);
    // The object of the kind (TIFDBObject) and name: the database's, or one the change
    // history brought back.
    TMetaObject* FindModelObject(int32_t kind, const QString& name) const;
    // A box's position, type code and name kept while its object is out of the diagram.
    struct TStoredVDBDObj {
        QPoint Position;
        int32_t Kind = 0;
        QString Name;
    };
    std::vector<TStoredVDBDObj> FStoredObjects;
    std::unique_ptr<TIFProject> FHistory;
    // The history an older diagram file brought, taken once its diagram has loaded.
    std::unique_ptr<TIFProject> FLoadedHistory;
};

// Registers the window as the designer creator of the class factory and the database windows,
// and installs the page layout of diagram printing.
void InstallDesignerCreators();
void RemoveDesignerCreators();

} // namespace harlock
