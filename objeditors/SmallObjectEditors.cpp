/*
 * Provides the editor windows for generators, exceptions and BLOB filters, along with the shared
 * machinery that finds, creates, shows and registers such windows. An editor builds its value
 * fields below the name box, fills them in LoadFromObject and writes them back in ApplyToMetaItem;
 * where the input can be wrong, ValidateInput checks it. Opening goes through EditObjectWindow or
 * NewObjectWindow, and both hand the fresh editor to StartEditorWindow, which owns it until it is
 * shown. The rest of the program reaches the editors through form creators and the shared
 * EditObject hook, which InstallSmallObjectEditors sets up and RemoveSmallObjectEditors takes
 * down.
 */
#include "objeditors/SmallObjectEditors.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBExternalItems.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBSmallObjects.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "servers/BaseServer.h"
#include "servers/DBToolWindows.h"
#include "servers/IFEditorHelpers.h"
#include "settings/IBOptions.h"
#include "shell/BaseMainF.h"
#include "shell/TolvBaseF.h"
#include "widgets/core/Controls.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>
#include <memory>

namespace harlock {

namespace {

// The value field's row under the name box of the Object tab.
QFormLayout* ValueRows(TfmBaseDBObject* editor)
{
    auto* box = Named("paValues", new QWidget(editor->tsObject));
    auto* rows = Unpadded(new QFormLayout(box));
    // The Object tab must already have a QVBoxLayout with the name box as its first item: the cast
    // and the insert position 1 both depend on it.
    auto* layout = qobject_cast<QVBoxLayout*>(editor->tsObject->layout());
    layout->insertWidget(1, box);
    return rows;
}

// Makes the field the label's buddy, so the letter after "&" in the caption moves the focus to it.
// The label is returned so that the caller can give it an object name, by which it can be found
// again later.
QLabel* AddRow(QFormLayout* rows, const QString& caption, QWidget* field)
{
    auto* label = new QLabel(caption);
    label->setBuddy(field);
    rows->addRow(label, field);
    return label;
}

void SetObjectTabCaption(TfmBaseDBObject* editor, const QString& caption)
{
    editor->Pages->setTabText(editor->Pages->indexOf(editor->tsObject), caption);
}

// Without blanks and control characters at either end.
QString TrimmedText(const QString& text)
{
    // Cuts by code value, unlike QString::trimmed(): everything up to 0x20 goes, control
    // characters included, while a no-break space (0xA0) stays. "\t a b \n" becomes "a b". For
    // text of blanks alone start runs up to end, the second loop does not run and the result is
    // empty.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start).unicode() <= 0x20)
        ++start;
    while (end > start && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(start, end - start);
}

} // namespace

// Gives no value for empty text, a lone "-" or a number outside the signed 64-bit range, so
// callers can tell a wrong entry from a real 0. "9223372036854775807" is accepted,
// "9223372036854775808" is not.
std::optional<int64_t> ParseGeneratorValue(const QString& text)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return int64_t(value);
}

QString LibraryNameFromFile(const QString& fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last extension is cut: "/opt/udf/my.lib.so" gives "my.lib". With dot > 0 a name
    // that starts with its only dot, such as ".so", is kept whole instead of becoming empty.
    return dot > 0 ? name.left(dot) : name;
}

QString ChooseLibraryName(QWidget* parent, TIFDatabase* database,
                          const std::function<QString(const QString&, const QString&)>& choose)
{
    // The start folder is the UDF directory under the server's root. Without a database, a
    // registered host or a root it stays empty, and the file dialog then picks its own start
    // folder.
    TIFHost* host = database ? database->GetRegisteredHost() : nullptr;
    const QString root = host ? host->GetRoot() : QString();
    const QString folder = root.isEmpty() ? QString() : QDir(root).filePath(QStringLiteral("UDF"));
    const QString filter = Loc("sLibraryFilesFilter", "Library files (*.so)") +
                           QStringLiteral(";;") + Loc("sAllFilesFilter", "All files (*)");
    // A choose function takes the place of the file dialog and gets the same folder and filter. An
    // empty answer from either means cancelled and comes back as an empty name.
    const QString file = choose ? choose(folder, filter)
                                : QFileDialog::getOpenFileName(parent, QString(), folder, filter);
    return file.isEmpty() ? QString() : LibraryNameFromFile(file);
}

// Builds both forms of the library field in one row: a plain box, and a box with a browse button.
// The plain one shows at first; ShowLibraryBoxFor switches between them once the database is
// known. The returned widget has no parent, so the caller has to put it into a layout or otherwise
// take ownership.
QWidget* TLibraryRow::MakeLibraryRow()
{
    auto* library = new QWidget;
    auto* libraryLayout = Unpadded(new QHBoxLayout(library));
    edLibName = new QLineEdit;
    edLibName->setObjectName(QStringLiteral("edLibName"));
    beLibName = new QWidget;
    beLibName->setObjectName(QStringLiteral("beLibName"));
    auto* browseLayout = Unpadded(new QHBoxLayout(beLibName));
    browseLayout->setSpacing(0);
    beLibNameEdit = Named("beLibNameEdit", new QLineEdit(beLibName));
    beLibNameButton = Named("beLibNameButton", new QToolButton(beLibName));
    beLibNameButton->setText(QStringLiteral("..."));
    browseLayout->addWidget(beLibNameEdit, 1);
    browseLayout->addWidget(beLibNameButton);
    libraryLayout->addWidget(edLibName, 1);
    libraryLayout->addWidget(beLibName, 1);
    beLibName->hide();
    return library;
}

// Offers browsing only on a local connection, where the files this machine sees are also the
// server's. The database must not be null. FLocalLibrary is set before LibraryBox() is asked for
// the label's buddy, so that the buddy matches the box now visible.
void TLibraryRow::ShowLibraryBoxFor(TIFDatabase* database, QLabel* label)
{
    FLocalLibrary = database->IsLocalConnection();
    beLibName->setVisible(FLocalLibrary);
    edLibName->setVisible(!FLocalLibrary);
    if (label)
        label->setBuddy(LibraryBox());
}

void TLibraryRow::BrowseLibraryFrom(QWidget* parent, TIFDatabase* database)
{
    const QString name = ChooseLibraryName(parent, database, OnChooseLibrary);
    // A cancelled choice keeps what was typed. A chosen name is set as text, so it raises
    // textChanged just as typing does.
    if (!name.isEmpty())
        beLibNameEdit->setText(name);
}

// ---- the generator editor

TfmViewGenerator::TfmViewGenerator(QWidget* parent) : TfmDBObject(parent)
{
    setObjectName(QStringLiteral("fmViewGenerator"));
    setWindowTitle(Loc("sGeneratorCaption", "Generator"));
    SetObjectTabCaption(this, Loc("sGeneratorTab", "&Generator"));
    edName->setMaxLength(31);
    edGenValue = new QLineEdit;
    edGenValue->setObjectName(QStringLiteral("edGenValue"));
    edGenValue->setAlignment(Qt::AlignRight);
    // The validator only limits typing: it lets through an empty field, a lone "-" and 19-digit
    // numbers too large for 64 bits, such as 9999999999999999999. ParseGeneratorValue has the
    // final say in ValidateInput.
    edGenValue->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?[0-9]{0,19}")), edGenValue));
    edGenValue->setText(QStringLiteral("0"));
    AddRow(ValueRows(this), Loc("sValueLabel", "&Value"), edGenValue)
        ->setObjectName(QStringLiteral("laValue"));
    // A generator keeps no description of its own here.
    Pages->setTabVisible(Pages->indexOf(tsDescription), false);
    // Connected after the initial "0" is set, so filling in the default does not count as a change
    // by the user.
    connect(edGenValue, &QLineEdit::textChanged, this, [this] { ControlChanged(); });
}

// The record is static and shared by all windows of the class, so the returned pointer stays valid
// after an editor is gone.
const TEditedKind* TfmViewGenerator::EditedKind() const
{
    static const TEditedKind kind{ogGenerators, ifobGenerator, "sGeneratorCaption",
                                  "Generator",  nkGenerator,   "generators"};
    return &kind;
}

// The base class checks its own fields first, and its failure is reported alone. fieldCaption is
// set here only when the value is wrong; with focus false the failure is reported without moving
// the user.
bool TfmViewGenerator::ValidateInput(QString& fieldCaption, bool focus)
{
    if (!TfmDBObject::ValidateInput(fieldCaption, focus))
        return false;
    if (ParseGeneratorValue(edGenValue->text()))
        return true;
    if (focus) {
        // The tab has to be brought to the front first, since a field on a hidden page cannot show
        // the focus.
        Pages->setCurrentWidget(tsObject);
        edGenValue->setFocus();
    }
    fieldCaption = Loc("sValueLabel", "&Value");
    return false;
}

// An object of another class is ignored, and text that does not parse leaves the generator's value
// as it was instead of writing 0.
void TfmViewGenerator::ApplyToMetaItem(TMetaObject* object)
{
    if (auto* generator = qobject_cast<TIFGenerator*>(object))
        if (const std::optional<int64_t> value = ParseGeneratorValue(edGenValue->text()))
            generator->SetGenValue(*value);
}

void TfmViewGenerator::LoadFromObject(TMetaObject* object)
{
    // Filled before the base load, so the ControlChanged call that setText sets off comes ahead of
    // the base class's own loading steps.
    if (auto* generator = qobject_cast<TIFGenerator*>(object))
        edGenValue->setText(QString::number(qlonglong(generator->GetGenValue())));
    TfmDBObject::LoadFromObject(object);
}

// ---- the exception editor

TfmViewException::TfmViewException(QWidget* parent) : TfmDBObject(parent)
{
    setObjectName(QStringLiteral("fmViewException"));
    setWindowTitle(Loc("sExceptionCaption", "Exception"));
    SetObjectTabCaption(this, Loc("sExceptionTab", "&Exception"));
    edName->setMaxLength(31);
    edText = new QLineEdit;
    edText->setObjectName(QStringLiteral("edText"));
    AddRow(ValueRows(this), Loc("sTextLabel", "Text"), edText)
        ->setObjectName(QStringLiteral("laText"));
    connect(edText, &QLineEdit::textChanged, this, [this] { ControlChanged(); });
}

const TEditedKind* TfmViewException::EditedKind() const
{
    static const TEditedKind kind{ogExceptions, ifobException, "sExceptionCaption",
                                  "Exception",  nkException,   "exceptions"};
    return &kind;
}

void TfmViewException::ApplyToMetaItem(TMetaObject* object)
{
    // The message is stored without blanks at its ends, while the field keeps the text as typed.
    if (auto* exception = qobject_cast<TIFException*>(object))
        exception->SetExceptMessage(TrimmedText(edText->text()));
}

void TfmViewException::LoadFromObject(TMetaObject* object)
{
    if (auto* exception = qobject_cast<TIFException*>(object))
        edText->setText(exception->GetExceptMessage());
    TfmDBObject::LoadFromObject(object);
}

QStringList TfmViewException::GetValueLines() const
{
    return {edText->text()};
}

// The field holds a single line, so several lines are joined with blanks: "Not" and "found" become
// "Not found". An empty list clears the field.
void TfmViewException::SetValueLines(const QStringList& lines)
{
    edText->setText(lines.join(QLatin1Char(' ')));
}

// ---- the BLOB filter editor

TfmViewBlobFilter::TfmViewBlobFilter(QWidget* parent) : TfmDBObject(parent)
{
    setObjectName(QStringLiteral("fmViewBlobFilter"));
    setWindowTitle(Loc("sBlobFilterCaption", "BLOB Filter"));
    SetObjectTabCaption(this, Loc("sBlobFilterTab", "&BLOB Filter"));
    QFormLayout* rows = ValueRows(this);
    edEntry = new QLineEdit;
    edEntry->setObjectName(QStringLiteral("edEntry"));
    AddRow(rows, Loc("sEntryPointLabel", "&Entry point"), edEntry)
        ->setObjectName(QStringLiteral("laEntry"));

    // MakeLibraryRow creates beLibNameButton, edLibName and beLibNameEdit, so it must run before
    // the connects below that use them.
    QWidget* library = MakeLibraryRow();
    AddRow(rows, Loc("sLibraryNameLabel", "&Library name"), library)
        ->setObjectName(QStringLiteral("laLibName"));
    connect(beLibNameButton, &QToolButton::clicked, this, [this] { BrowseLibrary(); });

    edFrom = new QSpinBox;
    edFrom->setObjectName(QStringLiteral("edFrom"));
    edTo = new QSpinBox;
    edTo->setObjectName(QStringLiteral("edTo"));
    // QSpinBox keeps setValue within its range, so the range has to be in place before
    // LoadFromObject fills in the subtypes.
    for (QSpinBox* box : {edFrom, edTo})
        box->setRange(-16, 6);
    AddRow(rows, Loc("sFromSubtypeLabel", "&From subtype"), edFrom)
        ->setObjectName(QStringLiteral("laFrom"));
    AddRow(rows, Loc("sToSubtypeLabel", "&To subtype"), edTo)
        ->setObjectName(QStringLiteral("laTo"));
    // Both library boxes are watched, because which of them is in use is settled only when
    // SetDatabase runs.
    for (QLineEdit* edit : {edEntry, edLibName, beLibNameEdit})
        connect(edit, &QLineEdit::textChanged, this, [this] { ControlChanged(); });
    for (QSpinBox* box : {edFrom, edTo})
        connect(box, &QSpinBox::valueChanged, this, [this] { ControlChanged(); });
}

const TEditedKind* TfmViewBlobFilter::EditedKind() const
{
    static const TEditedKind kind{ogBlobFilters, ifobBlobFilter, "sBlobFilterCaption",
                                  "BLOB Filter", nkBlobFilter,   "BLOB filters"};
    return &kind;
}

// Besides the base work, picks the library box that suits the connection. A null database or the
// one already set changes nothing.
void TfmViewBlobFilter::SetDatabase(TMetaDatabase* database)
{
    if (!database || database == GetDatabase())
        return;
    TfmDBObject::SetDatabase(database);
    TIFDatabase* db = GetTargetDatabase();
    if (!db)
        return;
    // The label is looked up by the object name given in the constructor; the two strings must
    // stay the same, or the label's buddy is no longer updated.
    ShowLibraryBoxFor(db, findChild<QLabel*>(QStringLiteral("laLibName")));
}

// Only the first empty field is reported, the entry point before the library name; text of blanks
// alone counts as empty. When nothing failed, EntryValid gets a null widget.
bool TfmViewBlobFilter::ValidateInput(QString& fieldCaption, bool focus)
{
    if (!TfmDBObject::ValidateInput(fieldCaption, focus))
        return false;
    QWidget* failed = nullptr;
    if (edEntry->text().trimmed().isEmpty()) {
        failed = edEntry;
        fieldCaption = Loc("sEntryPointLabel", "&Entry point");
    } else if (LibraryBox()->text().trimmed().isEmpty()) {
        failed = LibraryBox();
        fieldCaption = Loc("sLibraryNameLabel", "&Library name");
    }
    return EntryValid(failed, focus);
}

void TfmViewBlobFilter::ApplyToMetaItem(TMetaObject* object)
{
    auto* filter = qobject_cast<TIFBlobFilter*>(object);
    if (!filter)
        return;
    filter->SetEntryPoint(edEntry->text().trimmed());
    // Reads the box LibraryBox() picks, the same one that ValidateInput checked and LoadFromObject
    // filled.
    filter->SetLibName(LibraryBox()->text().trimmed());
    filter->SetInputType(edFrom->value());
    filter->SetOutputType(edTo->value());
}

void TfmViewBlobFilter::LoadFromObject(TMetaObject* object)
{
    if (auto* filter = qobject_cast<TIFBlobFilter*>(object)) {
        edEntry->setText(filter->GetEntryPoint());
        LibraryBox()->setText(filter->GetLibName());
        edFrom->setValue(filter->GetInputType());
        edTo->setValue(filter->GetOutputType());
    }
    // Firebird 3 refuses to change a declared filter: it can only be dropped and declared
    // again.
    TIFDatabase* db = GetTargetDatabase();
    // All three conditions are needed: a new filter stays editable on Firebird 3, and an existing
    // one stays editable on older servers.
    const bool readOnly = db && db->IsFirebird3Capable() && IsExistingObject();
    // Disabling the container beLibName also disables the edit and the browse button inside it.
    // The fields are enabled again when the condition does not hold, so a later load can undo an
    // earlier lock.
    for (QWidget* w : std::initializer_list<QWidget*>{edEntry, edLibName, beLibName, edFrom, edTo})
        w->setEnabled(!readOnly);
    TfmDBObject::LoadFromObject(object);
}

// ---- the openers

namespace {

// Looks for a visible editor of the object so that it is not opened twice. The class is known only
// at run time, so it is tested through the meta-object, which also accepts subclasses. The
// static_casts are valid only after that test, and only if cls is TfmDBObject or derives from it.
TfmDBObject* FindOpenEditor(const QMetaObject& cls, int32_t kind, const QString& name,
                            TMetaDatabase* database)
{
    auto matches = [&cls](QObject* object) {
        return object && object->metaObject()->inherits(&cls);
    };
    if (TfmBaseChild* found = FindObjectWindow(name, kind, database, false))
        if (matches(found))
            return static_cast<TfmDBObject*>(found);
    // Second chance for editors that FindObjectWindow did not give. Kind, name and database must
    // all agree, with the name compared in exact letter case. An editor that is hidden or about to
    // close is passed over, since bringing it forward would leave the user without a window.
    for (QWidget* w : QApplication::allWidgets())
        if (matches(w)) {
            auto* editor = static_cast<TfmDBObject*>(w);
            if (editor->GetObjectKind() == kind && editor->GetObjectName() == name &&
                editor->GetDatabase() == database && !editor->ClosePosted() && !editor->isHidden())
                return editor;
        }
    return nullptr;
}

} // namespace

// With a shell host the editor becomes one of its children, otherwise it is shown as a window of
// its own. It is entered in the windows manager either way, if there is one.
void ShowEditorWindow(TfmBaseChild* editor)
{
    if (WindowsManager() && WindowsManager()->Host())
        WindowsManager()->Host()->ShowChild(editor);
    else
        editor->show();
    if (WindowsManager())
        WindowsManager()->AddWindow(editor);
    editor->raise();
    editor->activateWindow();
}

// Opens the editor of an existing object, or brings forward the one already open. Returns null
// when the database is not a TIFDatabase, the name is empty or unknown, or OpenObject fails.
TfmDBObject* EditObjectWindow(const QMetaObject& cls, const std::function<TfmDBObject*()>& create,
                              int32_t kind, int32_t objectType, const QString& name,
                              TMetaDatabase* database)
{
    auto* db = qobject_cast<TIFDatabase*>(database);
    if (!db || name.isEmpty())
        return nullptr;
    TRefreshableMetaCollection* collection = db->GetObjectCollection(objectType);
    auto* items = qobject_cast<TMetaItemsCollection*>(collection);
    if (!items)
        return nullptr;
    // A name read before the object was made (a table just created) is read again.
    const bool reread = !items->IsNamesRefreshed() || !items->FindByName(name.toUtf8(), -1);
    // Without a connection the names already held are all there is to go by. With one they are
    // refreshed first, and the lookup below relies on the refresh being done when RunModelWork
    // returns.
    if (reread && db->GetConnected())
        RunModelWork(db, [items] { items->RefreshNames(); }, {}, nullptr, 300);
    // Checked again after the refresh, so an object that does not exist gets no editor window at
    // all.
    if (!items->FindByName(name.toUtf8(), -1))
        return nullptr;
    if (TfmDBObject* open = FindOpenEditor(cls, kind, name, database)) {
        open->raise();
        open->activateWindow();
        return open;
    }
    TfmDBObject* editor = create();
    // The lambda may capture by reference because StartEditorWindow calls it before returning and
    // does not keep it.
    return StartEditorWindow(editor, [&] { return editor->OpenObject(name, database); });
}

// Starts an editor on an object that does not exist yet. The proposed name comes from the user's
// template for the group, or from fallback when there are no settings or the template is empty.
TfmDBObject* NewObjectWindow(const std::function<TfmDBObject*()>& create, int32_t group,
                             int32_t objectType, const char* fallback, TMetaDatabase* database)
{
    auto* db = qobject_cast<TIFDatabase*>(database);
    if (!db)
        return nullptr;
    TIBAppSettings* settings = GetAppSettings();
    QString name = settings ? QString::fromUtf8(settings->GetObjectNameTemplate(group)) : QString();
    if (name.isEmpty())
        name = QString::fromLatin1(fallback);
    // Upper case comes before the uniqueness step, so the name is compared with the existing ones
    // in the form it will have. With the two swapped, a name found free in lower case could clash
    // once raised.
    if (db->IsCapitalizingNames())
        name = name.toUpper();
    auto* items = qobject_cast<TMetaItemsCollection*>(db->GetObjectCollection(objectType));
    // Without a collection of that type the name is used unchecked.
    if (items) {
        if (!items->IsNamesRefreshed() && db->GetConnected())
            RunModelWork(db, [items] { items->RefreshNames(); }, {}, nullptr, 300);
        name = MakeUniqueItemName(items, name);
    }
    TfmDBObject* editor = create();
    return StartEditorWindow(editor, [&] {
        editor->NewObject(name, database);
        // NewObject reports no result, so here only an exception can stop the window from being
        // shown.
        return true;
    });
}

TfmDBObject* StartEditorWindow(TfmDBObject* editor, const std::function<bool()>& start)
{
    // Owns the editor while it starts: when start returns false or throws, the editor is deleted
    // and no window appears. Ownership is given up only at ShowEditorWindow.
    std::unique_ptr<TfmDBObject> owned(editor);
    if (!start())
        return nullptr;
    ShowEditorWindow(owned.release());
    LimitOpenWindows();
    return editor;
}

QObject* AnswerOpener(TObjectRequest& request, TfmDBObject* editor)
{
    // Changed tells the requester whether an editor was opened; it is written on failure too, so
    // an older value in the request does not survive.
    request.Changed = editor != nullptr;
    return editor;
}

void RegisterEditOpener(const TCreatorSlot<TObjectRequest>& slot, TEditOpener open)
{
    RegisterFormCreator(slot, [open](TObjectRequest& request) -> QObject* {
        return AnswerOpener(request, open(request.Name, request.Database));
    });
}

void RegisterNewOpener(const TCreatorSlot<TObjectRequest>& slot, TNewOpener open)
{
    RegisterFormCreator(slot, [open](TObjectRequest& request) -> QObject* {
        return AnswerOpener(request, open(request.Database));
    });
}

// This overload is for openers that accept a starting text. The request's text is passed on, but
// the name is left empty.
void RegisterNewOpener(const TCreatorSlot<TObjectRequest>& slot, TNewTextOpener open)
{
    RegisterFormCreator(slot, [open](TObjectRequest& request) -> QObject* {
        return AnswerOpener(request, open(request.Database, QString(), request.Text));
    });
}

void RegisterFromQueryOpener(const TCreatorSlot<TFromQueryRequest>& slot,
                             const std::function<TfmDBObject*(TFromQueryRequest& request)>& open)
{
    RegisterFormCreator(slot, [open](TFromQueryRequest& request) -> QObject* {
        // Building an object from a query can fail with an exception. Here it becomes an error
        // message and a null answer with Changed false, so it does not reach the requester.
        // Exceptions not derived from std::exception still pass through.
        try {
            return AnswerOpener(request, open(request));
        } catch (const std::exception& error) {
            ObjectEditorDialogs().Error(QString::fromUtf8(error.what()));
            return AnswerOpener(request, nullptr);
        }
    });
}

void ChainEditObjectHook(int32_t group, TEditOpener open)
{
    auto& edit = DBToolWindowHooks().EditObject;
    // The capture copies the current hook before the assignment replaces it, so each link holds
    // the one before it. If group A is installed and then group B, a call for A first meets B's
    // link, does not match and goes on to A's. A kind that no link knows ends without any action.
    edit = [previous = edit, group, open](int32_t kind, const QString& name,
                                          TMetaDatabase* database) {
        if (kind == group)
            open(name, database);
        else if (previous)
            previous(kind, name, database);
    };
}

void InstallObjectOpeners(const TCreatorSlot<TObjectRequest>& editSlot,
                          const TCreatorSlot<TObjectRequest>& newSlot, int32_t group,
                          TEditOpener edit, TNewOpener create)
{
    RegisterEditOpener(editSlot, edit);
    RegisterNewOpener(newSlot, create);
    ChainEditObjectHook(group, edit);
}

void RemoveObjectOpeners(const TCreatorSlot<TObjectRequest>& editSlot,
                         const TCreatorSlot<TObjectRequest>& newSlot)
{
    // Only the two creators are taken back here; the EditObject hook is not touched.
    UnregisterFormCreator(editSlot);
    UnregisterFormCreator(newSlot);
}

TfmDBObject* EditGenerator(const QString& name, TMetaDatabase* database)
{
    return EditWindowOf<TfmViewGenerator>(ogGenerators, ifobGenerator, name, database);
}

TfmDBObject* NewGenerator(TMetaDatabase* database)
{
    return NewObjectWindow(MakeEditorWindow<TfmViewGenerator>, ogGenerators, ifobGenerator,
                           "NEW_GENERATOR", database);
}

TfmDBObject* EditException(const QString& name, TMetaDatabase* database)
{
    return EditWindowOf<TfmViewException>(ogExceptions, ifobException, name, database);
}

TfmDBObject* NewException(TMetaDatabase* database)
{
    return NewObjectWindow(MakeEditorWindow<TfmViewException>, ogExceptions, ifobException,
                           "NEW_EXCEPTION", database);
}

TfmDBObject* EditBlobFilter(const QString& name, TMetaDatabase* database)
{
    return EditWindowOf<TfmViewBlobFilter>(ogBlobFilters, ifobBlobFilter, name, database);
}

TfmDBObject* NewBlobFilter(TMetaDatabase* database)
{
    return NewObjectWindow(MakeEditorWindow<TfmViewBlobFilter>, ogBlobFilters, ifobBlobFilter,
                           "NEW_FILTER", database);
}

// Null has two meanings here: the kind is not one of these three, or the editor could not be
// opened. A caller that needs to tell them apart must test the kind itself.
TfmDBObject* EditObjectOfKind(int32_t windowKind, const QString& name, TMetaDatabase* database)
{
    switch (windowKind) {
    case ogGenerators:
        return EditGenerator(name, database);
    case ogExceptions:
        return EditException(name, database);
    case ogBlobFilters:
        return EditBlobFilter(name, database);
    default:
        return nullptr;
    }
}

void InstallSmallObjectEditors()
{
    RegisterEditOpener(creators::kEditGenerator, EditGenerator);
    RegisterNewOpener(creators::kNewGenerator, NewGenerator);
    RegisterEditOpener(creators::kEditException, EditException);
    RegisterNewOpener(creators::kNewException, NewException);
    RegisterEditOpener(creators::kEditBlobFilter, EditBlobFilter);
    RegisterNewOpener(creators::kNewBlobFilter, NewBlobFilter);
    // The reopen pass after a connect: the editors of this library by window kind, the
    // hook that was there before for the others.
    auto& edit = DBToolWindowHooks().EditObject;
    edit = [previous = edit](int32_t group, const QString& name, TMetaDatabase* database) {
        if (EditObjectOfKind(group, name, database))
            return;
        // Reached also when one of this library's own objects could not be opened, for instance
        // because it was dropped. Such a request stops here; only other kinds go on to the
        // previous hook.
        if (group != ogGenerators && group != ogExceptions && group != ogBlobFilters && previous)
            previous(group, name, database);
    };
}

void RemoveSmallObjectEditors()
{
    // The list must match the creators registered in InstallSmallObjectEditors: an edit and a new
    // slot for each of the three kinds. Here they are removed by slot name.
    for (const QString* name :
         {&creators::kEditGenerator.Name, &creators::kNewGenerator.Name, &creators::kEditException.Name,
          &creators::kNewException.Name, &creators::kEditBlobFilter.Name, &creators::kNewBlobFilter.Name})
        UnregisterFormCreator(*name);
    DBToolWindowHooks().EditObject = nullptr;
}

} // namespace harlock
