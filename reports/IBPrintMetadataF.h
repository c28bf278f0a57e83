#pragma once

// The Print Metadata window: objects of the database's kinds available for printing, the
// objects chosen for printing with their categories, and the composite report of the
// chosen objects, prepared in a worker and previewed or printed.

#include "reports/IBPrintParamsF.h"
#include "shell/BaseDBDependF.h"

#include <QList>
#include <QString>

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QToolButton;

namespace harlock {

class TAction;
class TBarManager;
class TcxTreeList;
class TcxTreeListNode;
class TIFDatabase;
class TMetadataReportJob;
class TWaitingFrame;

struct TPrintObject {
    QString Name;
    int Kind = 0;
    QString Description;
    uint16_t Flags = 0;
};

class TfmIBPrintMetadata : public TfmBaseDBDependTool, public TPrintCategoryBoxes {
    Q_OBJECT
public:
    static constexpr int32_t WindowKind = 1;
    static constexpr int ShowAllKinds = -1;

    explicit TfmIBPrintMetadata(QWidget* parent = nullptr);
    ~TfmIBPrintMetadata() override;

    // The kinds of the window's buttons, in their order.
    static const QList<int>& OfferedKinds();
    static QString KindButtonCaption(int kind);

    int32_t GetObjectKind() const override { return WindowKind; }
    // The window's commands are buttons of its own tool row.
    TBarManager* GetToolbars() const override { return nullptr; }
    bool IsStandaloneTool() const override { return true; }
    void InitHelpContext() override { HelpContext = 9150; }
    void UpdateCaption() override;
    // Nothing to compile: the inherited command stays hidden.
    bool CanCompile() const override { return false; }
    void SetDatabase(TMetaDatabase* database) override;
    void Print() override;

    TIFDatabase* Database() const;
    // Whether objects of the kind exist on the window's database.
    bool KindExists(int kind);
    // Lists the objects of a kind (ShowAllKinds: of every kind that exists) that are not
    // chosen yet; their names are read in a worker.
    void ShowObjects(int kind);
    int ShownKind() const { return FShownKind; }

    // Chooses the selected (or all) available objects, with their kind's default flags.
    void AddSelected(bool all);
    // Returns the selected (or all) chosen objects to the available list.
    void RemoveSelected(bool all);
    const QList<TPrintObject>& PrintObjects() const { return FPrintObjects; }
    QList<TPrintObject>& PrintObjectsForTest() { return FPrintObjects; }
    // Adds a chosen object directly (a caller that knows what to print).
    void AddPrintObject(const QString& name, int kind, const QString& description = {});

    // The kind the window opens on: that of the explorer's selected node of the window's
    // database where the window offers it, else tables.
    int StartKind();
    // The category boxes in step with the selected chosen objects, or with every chosen
    // object while none is selected.
    void UpdateCategoryBoxes();
    // A click on a category box: sets its bit on every selected object (every chosen one
    // without a selection) it applies to, or clears it on every one.
    void CategoryClicked(int bit);

    // Prepares the composite report in the worker, then previews or prints it.
    void StartReport(bool preview);
    TMetadataReportJob* Job() const { return FJob.get(); }
    void CancelReport();

    TcxTreeList* tlAvailable = nullptr;
    TcxTreeList* tlPrint = nullptr;
    QLabel* laAvailable = nullptr;
    QLabel* laPrint = nullptr;
    QToolButton* buAdd = nullptr;
    QToolButton* buAddAll = nullptr;
    QToolButton* buRemove = nullptr;
    QToolButton* buRemoveAll = nullptr;
    QGroupBox* gbCategories = nullptr;
    TAction* aShowAll = nullptr;
    TAction* aPreview = nullptr;
    TAction* aPrint = nullptr;
    TWaitingFrame* WaitingFrame() const { return FWaiting; }
    TAction* KindAction(int kind) const;

    // Shows the objects as available for printing.
    void FillAvailable(const QList<TPrintObject>& objects);

private:
    void BuildActions(QWidget* toolRow);
    void FillPrintList();
    void UpdateTitles();
    int PrintIndex(TcxTreeListNode* node) const;
    QList<int> BoxTargets() const;
    bool Chosen(const QString& name, int kind) const;
    void JobFinished(bool made, bool preview);

    QList<TPrintObject> FAvailable;
    QList<TPrintObject> FPrintObjects;
    int FShownKind = 0;
    bool FUpdatingBoxes = false;
    std::unique_ptr<TMetadataReportJob> FJob;
    TWaitingFrame* FWaiting = nullptr;
    QList<QPair<int, TAction*>> FKindActions;
};

} // namespace harlock
