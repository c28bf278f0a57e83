#pragma once

// Asks what to insert when a database object is dropped on an SQL text frame: the statement
// types the object allows, the generated text of the chosen one (still editable), an alias
// and a variable prefix.

#include "metamodel/core/MetaDatabases.h"
#include "shell/dialogs/DialogF.h"

#include <QPointer>

class QLineEdit;
class QPushButton;
class QSplitter;
class QTreeWidget;

namespace harlock {

class TEditFrame;
class TMetaDatabase;

// The caption of a statement type in the list; empty for the types without one.
QString InsertStatementCaption(int32_t type);

// The text of a statement type for the object: create, alter and drop texts from the
// explorer, the others from the server kind; empty for the types without text.
QString GenerateStatementText(int32_t type, QObject* explorerObject, const QString& prefix, const QString& alias,
                              TMetaDatabase* database);

class TfmBaseInsert : public TfmDialog {
    Q_OBJECT
public:
    static constexpr int HelpContextId = 3030;

    explicit TfmBaseInsert(QWidget* parent = nullptr);
    ~TfmBaseInsert() override;

    QString GetStorageSection(int kind) const override;

    // The text an object inserts: nothing for kind -1 or when no statement type is
    // allowed, the name at once when only the name is, else what the dialog gives (empty
    // after Cancel).
    static QString GetDropText(QObject* explorerObject, TMetaDatabase* database, QWidget* parent = nullptr);

    void SetDatabase(TMetaDatabase* database);
    TMetaDatabase* Database() const { return FDatabase; }
    // Fills the list with the allowed types and focuses the first.
    void SetExplorerObject(QObject* explorerObject);
    bool NothingToOffer() const { return FNothingToOffer; }
    // The type of the focused row; -1 without one.
    int32_t FocusedType() const;
    void SetFocusedType(int32_t type);
    // Generates the focused row's statement into the SQL frame.
    void Regenerate();

    QTreeWidget* tlStatement = nullptr;
    QLineEdit* edAlias = nullptr;
    QLineEdit* edPrefix = nullptr;
    TEditFrame* EditFrame = nullptr;
    QSplitter* Splitter = nullptr;
    QPushButton* buOK = nullptr;
    QPushButton* buCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QPointer<QObject> FObject;
    QPointer<TMetaDatabase> FDatabase;
    bool FNothingToOffer = false;
};

// Routes the text frames' drops through the dialog (the frame's DropText hook) and
// registers the DDL frame's creator; app/ calls it at start-up.
void InstallTextFrameHooks();

} // namespace harlock
