#pragma once

// The Print Metadata window: objects of the database's kinds available for printing, the
// objects chosen for printing with their categories, and the composite report of the
// chosen objects, prepared in a worker and previewed or printed.

#include "reports/BasePrintMetadataF.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class QCheckBox;
class QComboBox;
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

class TfmIBPrintMetadata : public TfmBasePrintMetadata {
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

    bool CanHaveOption(int kind, int bit) const override;
    uint16_t DefaultOptions(int kind) const override;
    QString KindCaption(int kind) const override;
    bool Building() const override;

    // The kind the window opens on: that of the explorer's selected node of the window's
    // database where the window offers it, else tables.
    int StartKind();
    // Prepares the composite report in the worker, then previews or prints it.
    void StartReport(bool preview);
    TMetadataReportJob* Job() const { return FJob.get(); }
    // Stops the report being built.
    void CancelReport();

    // The databases the window can print (the connected ones and its own), its own chosen.
    void FillDatabases();
    QComboBox* cbDatabase = nullptr;
    TAction* aShowAll = nullptr;
    TAction* aPreview = nullptr;
    TAction* aPrint = nullptr;
    TAction* aCancelReport = nullptr;
    TWaitingFrame* WaitingFrame() const { return FWaiting; }
    TAction* KindAction(int kind) const;

protected:
    int BoxesKind() const override;
    void UpdateTitles() override;
    bool KindShown(int kind) const override { return FShownKind == ShowAllKinds || FShownKind == kind; }

private:
    void BuildActions(QWidget* toolRow);
    void JobFinished(bool made, bool preview);
    void UpdateReportActions();

    std::unique_ptr<TMetadataReportJob> FJob;
    QList<QPointer<TMetaDatabase>> FDatabases;
    TWaitingFrame* FWaiting = nullptr;
    QList<QPair<int, TAction*>> FKindActions;
};

} // namespace harlock
