#pragma once

// The server-independent part of the Print Metadata window: the available and chosen
// objects with their moves, the category boxes and their clicks, the caption, the tags
// of the kind commands, and the chosen objects handed to a report module in name order
// while closing is refused.

#include "reports/IBPrintParamsF.h"
#include "shell/BaseDBDependF.h"

#include <QList>
#include <QString>

class QGroupBox;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace harlock {

class TAction;
class TcxTreeList;
class TcxTreeListNode;
class TdmBaseFastRep;

struct TPrintObject {
    QString Name;
    int Kind = 0;
    QString Description;
    uint16_t Flags = 0;
};

class TfmBasePrintMetadata : public TfmBaseDBDependTool, public TPrintCategoryBoxes {
    Q_OBJECT
public:
    explicit TfmBasePrintMetadata(QWidget* parent = nullptr);
    ~TfmBasePrintMetadata() override;

    // The object kind a command's tag names (tags 1 to 85), -1 for any other tag.
    static int TagToKind(int tag);

    void InitHelpContext() override { HelpContext = 9150; }
    void UpdateCaption() override;
    // Refused while a report is built.
    bool FormCloseQuery() override;

    // Whether an option bit applies to a kind and the bits a newly chosen object starts with.
    virtual bool CanHaveOption(int kind, int bit) const = 0;
    virtual uint16_t DefaultOptions(int kind) const = 0;
    // The caption of a kind in the chosen list.
    virtual QString KindCaption(int kind) const = 0;
    // While a preview or print is being built.
    virtual bool Building() const = 0;

    // Whether an object with that name (exact) and kind is chosen.
    bool IsInPrintList(const QString& name, int kind) const;
    // Chooses the selected (or all) available objects, with their kind's default flags.
    void AddSelected(bool all);
    // Returns the selected (or all) chosen objects to the available list.
    void RemoveSelected(bool all);
    const QList<TPrintObject>& PrintObjects() const { return FPrintObjects; }
    QList<TPrintObject>& PrintObjectsForTest() { return FPrintObjects; }
    // Adds a chosen object directly (a caller that knows what to print).
    void AddPrintObject(const QString& name, int kind, const QString& description = {});
    // Shows the objects as available for printing.
    void FillAvailable(const QList<TPrintObject>& objects);
    // The chosen objects in name order without regard to case (equal names in the order
    // they were chosen).
    QList<TPrintObject> SortedPrintObjects() const;
    // Hands the chosen objects to a module in name order.
    void AddObjectsTo(TdmBaseFastRep& module) const;

    // The category boxes in step with the selected chosen objects, or with every chosen
    // object while none is selected.
    void UpdateCategoryBoxes();
    // A click on a category box: sets its bit on every selected object (every chosen one
    // without a selection) it applies to, or clears it on every one.
    void CategoryClicked(int bit);

    TcxTreeList* tlAvailable = nullptr;
    TcxTreeList* tlPrint = nullptr;
    QLabel* laAvailable = nullptr;
    QLabel* laPrint = nullptr;
    QToolButton* buAdd = nullptr;
    QToolButton* buAddAll = nullptr;
    QToolButton* buRemove = nullptr;
    QToolButton* buRemoveAll = nullptr;
    QGroupBox* gbCategories = nullptr;

protected:
    // The layout of the client panel: a row for the commands on top, then the lists and
    // the category boxes.
    QWidget* ToolRow() const { return FToolRow; }
    // The kind whose defaults the boxes show while nothing is chosen.
    virtual int BoxesKind() const = 0;
    virtual void UpdateTitles() = 0;
    void FillPrintList();
    int PrintIndex(TcxTreeListNode* node) const;
    // Moves the objects of from that the list's selected nodes (or all its nodes) show into
    // taken, in order; false when the list has none to pick.
    bool TakePicked(TcxTreeList* list, bool all, QList<TPrintObject>& from,
                    QList<TPrintObject>& taken) const;
    QList<int> BoxTargets() const;

    QList<TPrintObject> FAvailable;
    QList<TPrintObject> FPrintObjects;
    // The kind shown in the available list.
    int FShownKind = 0;
    // Whether a removed object of the kind goes back to the available list.
    virtual bool KindShown(int kind) const { return FShownKind == kind; }

private:
    QWidget* FToolRow = nullptr;
    bool FUpdatingBoxes = false;
};

} // namespace harlock
