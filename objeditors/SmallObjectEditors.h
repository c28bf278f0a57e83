#pragma once

// The editors of the small objects: a generator and its current value, an exception and its
// message, a BLOB filter and its library entry; and their openers.

#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/CreatorRequests.h"
#include "metamodel/servers/NodeKinds.h"
#include "objeditors/DBObjectF.h"
#include "shell/TolvBaseF.h"

#include <cstdint>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;

namespace harlock {

class TIFDatabase;

class TfmBaseChild;

// The text of a generator value as an exact 64-bit integer; none when it is not one.
std::optional<int64_t> ParseGeneratorValue(const QString& text);
// A library file name without its folder and its last extension.
QString LibraryNameFromFile(const QString& fileName);
// The library browse: "Library files (*.so)" from the "UDF" folder below the server's root;
// the chosen file's library name (empty when none was chosen). choose answers in place of
// the open dialog.
QString ChooseLibraryName(QWidget* parent, TIFDatabase* database,
                          const std::function<QString(const QString& folder, const QString& filter)>& choose);

class TfmViewGenerator : public TfmDBObject {
    Q_OBJECT
public:
    explicit TfmViewGenerator(QWidget* parent = nullptr);
    const TEditedKind* EditedKind() const override;
    TBarManager* GetToolbars() const override { return nullptr; }
    bool ValidateInput(QString& fieldCaption, bool focus) override;
    void ApplyToMetaItem(TMetaObject* object) override;
    void LoadFromObject(TMetaObject* object) override;

    QLineEdit* edGenValue = nullptr;
};

class TfmViewException : public TfmDBObject {
    Q_OBJECT
public:
    explicit TfmViewException(QWidget* parent = nullptr);
    const TEditedKind* EditedKind() const override;
    TBarManager* GetToolbars() const override { return nullptr; }
    void ApplyToMetaItem(TMetaObject* object) override;
    void LoadFromObject(TMetaObject* object) override;
    bool HasQuickSaveValue() const override { return true; }
    QStringList GetValueLines() const override;
    void SetValueLines(const QStringList& lines) override;

    QLineEdit* edText = nullptr;
};

// The library name row of the UDF and BLOB filter editors: a plain edit and, shown instead on
// a local host, an edit with a browse button.
class TLibraryRow {
public:
    // The library box shown: the browse box on a local host, else the plain edit.
    QLineEdit* LibraryBox() const { return FLocalLibrary ? beLibNameEdit : edLibName; }
    bool IsLocalLibrary() const { return FLocalLibrary; }

    // The file chosen by the browse button (tests answer it).
    std::function<QString(const QString& folder, const QString& filter)> OnChooseLibrary;

    QLineEdit* edLibName = nullptr;
    QWidget* beLibName = nullptr;
    QLineEdit* beLibNameEdit = nullptr;
    QToolButton* beLibNameButton = nullptr;

protected:
    // The row's widgets, the browse box hidden.
    QWidget* MakeLibraryRow();
    // Shows the box that suits the database's host; the label follows it.
    void ShowLibraryBoxFor(TIFDatabase* database, QLabel* label);
    // The browse: the chosen file's library name goes into the browse box.
    void BrowseLibraryFrom(QWidget* parent, TIFDatabase* database);

private:
    bool FLocalLibrary = false;
};

class TfmViewBlobFilter : public TfmDBObject, public TLibraryRow {
    Q_OBJECT
public:
    explicit TfmViewBlobFilter(QWidget* parent = nullptr);
    const TEditedKind* EditedKind() const override;
    TBarManager* GetToolbars() const override { return nullptr; }
    void SetDatabase(TMetaDatabase* database) override;
    bool ValidateInput(QString& fieldCaption, bool focus) override;
    void ApplyToMetaItem(TMetaObject* object) override;
    void LoadFromObject(TMetaObject* object) override;
    // The library browse button: the chosen file's name becomes the library name.
    void BrowseLibrary() { BrowseLibraryFrom(this, GetTargetDatabase()); }

    QLineEdit* edEntry = nullptr;
    QSpinBox* edFrom = nullptr;
    QSpinBox* edTo = nullptr;
};

// The openers: a window already showing the object comes to the front, otherwise a new
// window opens it; a new object gets the kind's template name made unique.
TfmDBObject* EditGenerator(const QString& name, TMetaDatabase* database);
TfmDBObject* NewGenerator(TMetaDatabase* database);
TfmDBObject* EditException(const QString& name, TMetaDatabase* database);
TfmDBObject* NewException(TMetaDatabase* database);
TfmDBObject* EditBlobFilter(const QString& name, TMetaDatabase* database);
TfmDBObject* NewBlobFilter(TMetaDatabase* database);
// The common openers of the object windows: EditObjectWindow brings the window of the
// class showing the object (window kind, name, database) to the front or makes one with
// create and opens the object in it (nothing when the object is missing);
// NewObjectWindow proposes the group's template name (fallback without one), upper-cased
// for a capitalizing database and made unique in the kind's collection, and starts a new
// object. Both limit the open windows afterwards.
TfmDBObject* EditObjectWindow(const QMetaObject& cls, const std::function<TfmDBObject*()>& create,
                              int32_t kind, int32_t objectType, const QString& name,
                              TMetaDatabase* database);
TfmDBObject* NewObjectWindow(const std::function<TfmDBObject*()>& create, int32_t group,
                             int32_t objectType, const char* fallback, TMetaDatabase* database);
// Shows an editor among the program's windows and brings it to the front.
void ShowEditorWindow(TfmBaseChild* editor);
// Runs start on a new editor window, then shows it and limits the open windows; the window
// is deleted when start raises or answers false (nullptr then).
TfmDBObject* StartEditorWindow(TfmDBObject* editor, const std::function<bool()>& start);
template <typename T> TfmDBObject* MakeEditorWindow()
{
    return CreateForm<T>();
}
// EditObjectWindow with a new window of class T.
template <typename T>
TfmDBObject* EditWindowOf(int32_t kind, int32_t objectType, const QString& name,
                          TMetaDatabase* database)
{
    return EditObjectWindow(T::staticMetaObject, MakeEditorWindow<T>, kind, objectType, name,
                            database);
}
// Answers an opener's request: Changed tells whether a window opened.
QObject* AnswerOpener(TObjectRequest& request, TfmDBObject* editor);
// An opener of the window of an object by name, and one of a new object.
using TEditOpener = TfmDBObject* (*)(const QString& name, TMetaDatabase* database);
using TNewOpener = TfmDBObject* (*)(TMetaDatabase* database);
using TNewTextOpener = TfmDBObject* (*)(TMetaDatabase* database, const QString& name,
                                        const QString& text);
// Installs the creator of an editing slot, or of a new-object slot, that answers with the opener.
void RegisterEditOpener(const TCreatorSlot<TObjectRequest>& slot, TEditOpener open);
void RegisterNewOpener(const TCreatorSlot<TObjectRequest>& slot, TNewOpener open);
// A new-object slot whose window starts on the request's text (no name).
void RegisterNewOpener(const TCreatorSlot<TObjectRequest>& slot, TNewTextOpener open);
// A from-query slot: what open raises is shown as an error and answered with no window.
void RegisterFromQueryOpener(const TCreatorSlot<TFromQueryRequest>& slot,
                             const std::function<TfmDBObject*(TFromQueryRequest& request)>& open);
// Chains the tool windows' reopen hook: the windows of the group open with open, those of
// other groups go to the hook installed before.
void ChainEditObjectHook(int32_t group, TEditOpener open);
// The openers of one kind of object: editing and new-object slots and the reopen hook of its
// group; RemoveObjectOpeners takes both slots back.
void InstallObjectOpeners(const TCreatorSlot<TObjectRequest>& editSlot,
                          const TCreatorSlot<TObjectRequest>& newSlot, int32_t group,
                          TEditOpener edit, TNewOpener create);
void RemoveObjectOpeners(const TCreatorSlot<TObjectRequest>& editSlot,
                         const TCreatorSlot<TObjectRequest>& newSlot);
// Opens the editor of a window kind (38, 48, 51) by name; the reopen pass uses it.
TfmDBObject* EditObjectOfKind(int32_t windowKind, const QString& name, TMetaDatabase* database);

// Registers the six openers under the explorer's names, and the reopen hook.
void InstallSmallObjectEditors();
void RemoveSmallObjectEditors();

} // namespace harlock
