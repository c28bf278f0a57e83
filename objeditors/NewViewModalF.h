#pragma once

// The New View dialog: a view written, checked and created without an editor window, for
// callers that need its name back (the diagram designer).

#include "metamodel/core/MetaDatabases.h"
#include "metamodel/servers/CreatorNames.h"
#include "shell/dialogs/DialogF.h"
#include "shell/dialogs/LocFm.h"

#include <QPointer>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSplitter;

namespace harlock {

class TBaseDDLFrame;
class TEditFrame;
class TIBPlanFrame;
class TIFCompileSequence;
class TMemoEditFrame;
class TOkCancelFrame;
class TPageControl;
class TTabSheet;
class TcxTreeList;

// What a check of the view's text found.
struct TNewViewText {
    bool Valid = false;
    QString Name;        // the name after CREATE VIEW
    QString Statement;   // the CREATE VIEW statement as it runs
    QString Select;      // the view's select
    QStringList Columns; // "NAME TYPE" of each column
    QString Description;
};

class TfrmBaseCreateView : public TLocalizedFrame {
    Q_OBJECT
public:
    explicit TfrmBaseCreateView(QWidget* parent = nullptr);

    virtual TNewViewText CreateViewObject() = 0;
    virtual QString GetViewName() const;
    virtual void SetViewName(const QString& name);
    virtual void UpdateFrameControls() {}
    virtual void SetFrameDatabase(TMetaDatabase* database);
    // Runs the view's statements through the compile dialog; true when committed.
    virtual bool AddViewToDatabase(const TNewViewText& view);
    virtual bool CheckViewName();
    virtual void SetNewViewName(const QString& name);
    virtual bool CreateAndAddView();

    TMetaDatabase* Database() const { return FDatabase; }
    std::function<void(TfrmBaseCreateView*)> OnPageChange;

    TPageControl* pcViewInfo = nullptr;
    TTabSheet* tsView = nullptr;
    QLabel* laProperties = nullptr;
    QWidget* paProps = nullptr;
    QLabel* laView = nullptr;
    QLineEdit* edView = nullptr;
    QLabel* laFields = nullptr;
    QLineEdit* edFields = nullptr;
    TEditFrame* frmDef = nullptr;
    TTabSheet* tsDDL = nullptr;
    QLabel* laTableDef = nullptr;
    TBaseDDLFrame* DDLFrame = nullptr;

protected:
    virtual void pcViewInfoChange();
    // Appends the statements of the view to the sequence.
    virtual void BuildStatements(const TNewViewText& view, TIFCompileSequence& sequence);

    QPointer<TMetaDatabase> FDatabase;
};

class TfrmIBCreateView : public TfrmBaseCreateView {
    Q_OBJECT
public:
    explicit TfrmIBCreateView(QWidget* parent = nullptr);

    TNewViewText CreateViewObject() override;
    void SetNewViewName(const QString& name) override;
    bool CreateAndAddView() override;

    QLabel* laViewProp = nullptr;
    TTabSheet* tsFields = nullptr;
    QWidget* paFields = nullptr;
    TcxTreeList* tlFields = nullptr;
    TTabSheet* tsPlan = nullptr;
    TIBPlanFrame* PlanFrame = nullptr;
    TTabSheet* tsDescription = nullptr;
    TMemoEditFrame* frmDesc = nullptr;
    QSplitter* spMessage = nullptr;
    QPlainTextEdit* mmMessage = nullptr;

protected:
    void pcViewInfoChange() override;
    void BuildStatements(const TNewViewText& view, TIFCompileSequence& sequence) override;
};

class TfmBaseNewViewModal : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmBaseNewViewModal(QWidget* parent = nullptr);

    virtual TfrmBaseCreateView* CreateFrame() = 0;
    // Runs the dialog; on OK the name becomes the created view's name.
    bool Execute(TMetaDatabase* database, QString& name);
    void SetDatabase(TMetaDatabase* database);
    void UpdateCaption();
    QString GetStorageSection(int kind) const override;
    void done(int result) override;

    TfrmBaseCreateView* Frame() const { return FFrame; }
    TOkCancelFrame* frmOkCancel = nullptr;

protected:
    // Makes the frame; the constructors of the flavours call it.
    void PlaceFrame();
    void UpdateOkButton();

    TfrmBaseCreateView* FFrame = nullptr;
    QPointer<TMetaDatabase> FDatabase;
};

class TfmIBNewViewModal : public TfmBaseNewViewModal {
    Q_OBJECT
public:
    explicit TfmIBNewViewModal(QWidget* parent = nullptr);
    TfrmBaseCreateView* CreateFrame() override;
};

// How a modal dialog that creates an object ends: OK closes once checkAndCreate holds;
// another close of a complete one asks "Save changes?" (Yes closes with OK once create
// holds, No closes as asked, Cancel stays). The result to close with; nothing: it stays.
std::optional<int> NewObjectDialogEnd(int result, bool complete, const std::function<bool()>& checkAndCreate,
                                      const std::function<bool()>& create);

// Installs a modal new-object dialog under the slot: the request's name goes in and, once
// the dialog created the object (request.Changed), comes back as the created one's.
void RegisterNewObjectModal(const TCreatorSlot<TObjectRequest>& slot,
                            bool (*dialog)(TMetaDatabase* database, QString& name));

// The dialog for the database: an empty name becomes the views' template made unique; on
// OK the name is the created view's. True for OK.
bool NewViewDialog(TMetaDatabase* database, QString& name);
// Registers "NewViewModal" (the name in and out).
void InstallNewViewDialog();

} // namespace harlock
