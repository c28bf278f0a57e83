#pragma once

// The modal query builder: the query builder frame beside an object tree of the database;
// OK gives the frame's text back. Only SELECT statements reach the diagram.

#include "shell/dialogs/DialogF.h"

#include <memory>

class QPushButton;
class QSplitter;

namespace harlock {

class TBarManager;
class TBarPopupMenu;
class TIBQueryBuilderFrame;
class TMetaDatabase;
class TMetaObject;
class TObjectListController;
class TOkCancelFrame;
class TQBObjectTree;

class TfmBaseModalSQLBuilder : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmBaseModalSQLBuilder(QWidget* parent = nullptr);
    ~TfmBaseModalSQLBuilder() override;

    QString GetStorageSection(int) const override { return QStringLiteral("ModalSQLBuilder"); }
    // Shows the dialog modally; on OK text takes the frame's text and the result is true.
    bool Execute(TMetaDatabase* database, QString& text);
    // The steps of showing: options, no restore, the database, the text, the object tree.
    void PrepareShow();
    // Closing: "Save changes?" for a changed text closed without OK; a run going on is
    // cancelled and waited for; OK commits the grid's transaction, anything else rolls it back.
    void done(int result) override;

    virtual bool CanShowObject(TMetaObject* object) const;
    static constexpr int DefaultSortOrder = 5;

    TIBQueryBuilderFrame* Frame = nullptr;
    TQBObjectTree* tlObjects = nullptr;
    TOkCancelFrame* OkCancelFrame = nullptr;
    QPushButton* bClearQuery = nullptr;
    QPushButton* bRunQuery = nullptr;
    QPushButton* bLoadQuery = nullptr;
    QPushButton* bSaveQuery = nullptr;
    QSplitter* spObjectPanelSplitter = nullptr;
    TObjectListController* ObjectList() const { return FObjectList.get(); }
    TMetaDatabase* Database = nullptr;
    QString SQLText;

    // "Save changes?": mrYes, mrNo or mrCancel (tests answer it; the default shows a box).
    std::function<int(const QString& message)> OnAskSaveChanges;
    // Runs instead of the modal loop (tests close the dialog from it).
    static std::function<void(TfmBaseModalSQLBuilder* dialog)>& ShowModalHook();

private:
    void StoreModes();
    std::unique_ptr<TObjectListController> FObjectList;
    TBarManager* FBars = nullptr;
    TBarPopupMenu* pmView = nullptr;
    bool FClosed = false;
};

} // namespace harlock
