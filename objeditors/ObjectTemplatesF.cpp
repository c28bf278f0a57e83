/*
 * Shows and edits the templates for names and bodies of new database objects in a dialog with one
 * page per category. The controls and the templates are tied together by a list of bindings, each
 * with one function that fills the control and one that reads it back. The dialog edits its own
 * template set, loaded from the application settings in FormCreate and handed back and saved in
 * Apply. The base class supplies the shared pages and the reset logic; the derived class adds the
 * remaining pages and the template set they need. Page codes and, for some pages, object names
 * decide what a reset touches.
 */
#include "objeditors/ObjectTemplatesF.h"

#include "foundation/locale/LanguageSource.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "settings/IBOptions.h"
#include "settings/Templates.h"
#include "shell/CommonFunx.h"
#include "shell/dialogs/OkCancelFr.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/dnDialogs.h"
#include "sqleditor/EditFm.h"
#include "widgets/core/Controls.h"
#include "widgets/pages/PageControl.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace harlock {

namespace {

// Name of the dynamic property in which AddTemplatePage leaves the page code and from which
// GetPageCode reads it.
constexpr char PageCodeProperty[] = "TemplatesPageCode";

// Creates the layout when the page is first used and closes it with a stretch, which keeps short
// rows at the top of the page. AddToPage counts on that stretch being the last item.
QVBoxLayout* PageLayout(QWidget* page)
{
    auto* box = qobject_cast<QVBoxLayout*>(page->layout());
    if (!box) {
        box = new QVBoxLayout(page);
        box->setContentsMargins(8, 8, 8, 8);
        box->setSpacing(4);
        box->addStretch(1);
    }
    return box;
}

// Adds a widget above the page's closing stretch (a body editor takes the stretch).
void AddToPage(QWidget* page, QWidget* widget, int stretch = 0)
{
    QVBoxLayout* box = PageLayout(page);
    // The index of the last item is the place just before the closing stretch, so widgets appear
    // from top to bottom in the order in which they are added.
    box->insertWidget(box->count() - 1, widget, stretch);
    // A widget with its own stretch factor would otherwise share the spare height with the closing
    // stretch, which starts with factor 1. Setting that one to 0 leaves the whole height to the
    // editor.
    if (stretch > 0)
        box->setStretch(box->count() - 1, 0);
}

// Reads the three kinds of control a binding may use. For another kind it returns an empty string,
// which a binding would store as the template, so a new kind of control needs a branch here and in
// SetControlText.
QString ControlText(QWidget* control)
{
    if (auto* frame = qobject_cast<TObjTemplatesFrame*>(control))
        return frame->GetTemplate();
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->text();
    if (auto* editor = qobject_cast<TEditFrame*>(control))
        return editor->GetText();
    return {};
}

// The counterpart of ControlText, with the same three kinds. Another kind of control is left
// untouched.
void SetControlText(QWidget* control, const QString& text)
{
    if (auto* frame = qobject_cast<TObjTemplatesFrame*>(control))
        frame->SetTemplate(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(text);
    else if (auto* editor = qobject_cast<TEditFrame*>(control))
        editor->SetText(text);
}

} // namespace

// ---------------------------------------------------------------------------------------
// TObjTemplatesFrame

TObjTemplatesFrame::TObjTemplatesFrame(QWidget* parent, const QString& name) : TBaseFrame(parent)
{
    // The fallback name serves frames made without one. AddFrameRow passes the name of its row.
    setObjectName(name.isEmpty() ? QStringLiteral("ObjTemplatesFrame") : name);
    auto* row = Unpadded(new QHBoxLayout(this));
    row->setSpacing(4);
    edObjTemplate = Named("edObjTemplate", new QLineEdit(this));
    row->addWidget(edObjTemplate, 1);
    buFKTag = Named("buFKTag", new QToolButton(this));
    buFKTag->setText(Loc("sInsertTag", "Insert Tag"));
    // A click anywhere on the button opens the menu at once, so the button needs no action of its
    // own.
    buFKTag->setPopupMode(QToolButton::InstantPopup);
    buFKTag->setToolButtonStyle(Qt::ToolButtonTextOnly);
    row->addWidget(buFKTag);
    FMenu = Named("pmTags", new QMenu(this));
    buFKTag->setMenu(FMenu);
    // The items follow the tags each time the menu opens.
    connect(FMenu, &QMenu::aboutToShow, this, &TObjTemplatesFrame::RebuildTagMenu);
    // The chosen tag goes in at the cursor and replaces a selection, as QLineEdit::insert does.
    // The focus then returns to the field so that typing can go on after the tag.
    connect(FMenu, &QMenu::triggered, this, [this](QAction* action) {
        edObjTemplate->insert(TagOfCaption(action->text()));
        edObjTemplate->setFocus();
    });
}

QString TObjTemplatesFrame::GetTemplate() const
{
    return edObjTemplate->text();
}

void TObjTemplatesFrame::SetTemplate(const QString& text)
{
    edObjTemplate->setText(text);
}

// Offers the tags whose bits are set in Tags. The menu is rebuilt at each opening, so Tags may be
// set after the frame is constructed, as AddFrameRow does. With no bit set the menu stays empty.
void TObjTemplatesFrame::RebuildTagMenu()
{
    struct TTagItem {
        TTemplateTag Tag;
        const char* Key;
        const char* Caption;
        const char* Text;
    };
    // Holds keys and default captions, not finished texts: Loc is called at each rebuild. The
    // order here is the order in the menu, and the last column is the literal tag that ends up in
    // the template.
    static const TTagItem items[] = {
        {ttOwnerName, "sOwnerName", "Owner Name", "[OwnerName]"},
        {ttNumForDup, "sSerialNumberDupl", "Serial Number (for duplicates)", "[num_for_dup]"},
        {ttRefTableName, "sReferencedTableName", "Referenced Table Name", "[ref_table_name]"},
        {ttTrigType, "sTriggerType", "Trigger Type", "[trig_type]"},
        {ttTrigEvents, "sTriggerEvents", "Trigger Events", "[trig_events]"},
    };
    // Without this, each opening would add the same items again below the old ones.
    FMenu->clear();
    for (const TTagItem& item : items)
        if (Tags & item.Tag)
            FMenu->addAction(Loc(item.Key, item.Caption) + QStringLiteral("   ") +
                             QString::fromLatin1(item.Text));
}

// Opens the menu from code, with its top left corner at the lower left corner of the button. popup
// does not wait for a choice; the choice arrives through the menu's triggered signal.
void TObjTemplatesFrame::buFKTagClick()
{
    RebuildTagMenu();
    FMenu->popup(buFKTag->mapToGlobal(QPoint(0, buFKTag->height())));
}

// Takes the text from the first "[" to the end: "Owner Name   [OwnerName]" gives "[OwnerName]". A
// localized caption must therefore have no "[" of its own. Without a bracket the result is empty.
QString TObjTemplatesFrame::TagOfCaption(const QString& caption)
{
    const qsizetype open = caption.indexOf(QLatin1Char('['));
    return open < 0 ? QString() : caption.mid(open).trimmed();
}

// ---------------------------------------------------------------------------------------
// TfmBaseObjectTemplates

TfmBaseObjectTemplates::TfmBaseObjectTemplates(QWidget* parent) : TfmDialogTree(parent)
{
    setObjectName(QStringLiteral("fmBaseObjectTemplates"));
    setWindowTitle(Loc("sObjectTemplatesCaption", "Object Templates"));
    resize(617, 437);

    // CanResetCurrent goes along as the test, followed by the three actions: reset the current
    // category, reset all and apply.
    AddDefaultsButtons([this] { return CanResetCurrent(); }, [this] { ResetCurrentCategory(); }, [this] { ResetAllCategories(); },
                       [this] { Apply(); });
    // Enter in a dialog presses the default or an auto-default button. Both are switched off for
    // OK, so Enter in a name field does not accept the dialog by way of that button.
    OkIsDefault = false;
    if (frmOkCancel && frmOkCancel->buOK) {
        frmOkCancel->buOK->setDefault(false);
        frmOkCancel->buOK->setAutoDefault(false);
    }

    // The number after the tag is the page code. Codes 2 to 6 belong to the five pages made here
    // and must match the cases in ResetCurrentCategory.
    tsTables = AddTemplatePage(QStringLiteral("tsTables"), Loc("sTables", "Tables"), 1001, 2,
                               Loc("sTableNameTemplate", "Set template for naming of new table"));
    fmTables = AddFrameRow(tsTables, QStringLiteral("fmTables"), {});
    tsTableSubobj = AddTemplatePage(QStringLiteral("tsTableSubobj"), Loc("sSubobjects", "Subobjects"), 1102, 3,
                                    Loc("sTableSubobjTemplate", "Set template for naming of new table subobject"));
    // Bit mask for rows whose templates may use both the owner name and the serial number. The
    // frames of the other pages are added without a mask argument.
    const int owned = TObjTemplatesFrame::ttOwnerName | TObjTemplatesFrame::ttNumForDup;
    fmTableField = AddFrameRow(tsTableSubobj, QStringLiteral("fmTableField"), Loc("sField", "Field"), owned);
    fmNewIndex = AddFrameRow(tsTableSubobj, QStringLiteral("fmNewIndex"), Loc("sIndex", "Index"), owned);
    tsReports = AddTemplatePage(QStringLiteral("tsReports"), Loc("sReports", "Reports"), 2000, 4,
                                Loc("sReportNameTemplate", "Set template for naming of new report"));
    fmReports = AddFrameRow(tsReports, QStringLiteral("fmReports"), {});
    tsFavoriteQueries = AddTemplatePage(QStringLiteral("tsFavoriteQueries"), Loc("sFavoriteQueries", "Favorite Queries"),
                                        3000, 5, Loc("sFavoriteQueryTemplate", "Set template for naming of new favorite query"));
    fmFavoriteQueries = AddFrameRow(tsFavoriteQueries, QStringLiteral("fmFavoriteQueries"), {});
    tsFavoriteObjects = AddTemplatePage(QStringLiteral("tsFavoriteObjects"), Loc("sFavoriteObjects", "Favorite Objects"),
                                        4000, 6, Loc("sFavoriteObjectTemplate", "Set template for naming of new favorite object"));
    fmFavoriteObjects = AddFrameRow(tsFavoriteObjects, QStringLiteral("fmFavoriteObjects"), {});

    // FTemplates is still null while the constructor runs, because FormCreate sets it later. The
    // bindings therefore hold functions that look the object up at each call. A pointer taken here
    // would be useless.
    auto tables = [this] { return FTemplates->GetTables(); };
    BindName(fmTables, [tables] { return tables()->GetName(); },
             [tables](const QByteArray& v) { tables()->SetName(v); });
    // Here the name is a plain member, so the function returns its address and one function serves
    // both reading and writing. The names around it go through GetName and SetName instead.
    BindName(fmTableField, [tables] { return &tables()->GetSubItems()->FieldName; });
    BindName(fmNewIndex, [tables] { return &tables()->GetSubItems()->IndexName; });
    BindName(fmReports, [this] { return FTemplates->Reports.GetName(); },
             [this](const QByteArray& v) { FTemplates->Reports.SetName(v); });
    BindName(fmFavoriteQueries, [this] { return FTemplates->Favorites.GetName(); },
             [this](const QByteArray& v) { FTemplates->Favorites.SetName(v); });
    BindName(fmFavoriteObjects, [this] { return FTemplates->FavoriteObjects.GetName(); },
             [this](const QByteArray& v) { FTemplates->FavoriteObjects.SetName(v); });
}

TfmBaseObjectTemplates::~TfmBaseObjectTemplates() = default;

// The page tsFindOption has a help topic of its own, and the other pages share one. The shared
// topic also applies while there is no page control.
void TfmBaseObjectTemplates::InitHelpContext()
{
    HelpContext = pcPages && pcPages->ActivePage() == tsFindOption ? 3790 : 11350;
}

// The argument is ignored: one section serves whatever value is passed.
QString TfmBaseObjectTemplates::GetStorageSection(int) const
{
    return QStringLiteral("ObjectTemplates");
}

// Must run before templates are shown, read or reset, since it creates FTemplates. If the settings
// or their templates are absent, the set stays as CreateTemplates returned it.
void TfmBaseObjectTemplates::FormCreate()
{
    FTemplates = CreateTemplates();
    if (TIBAppSettings* settings = GetAppSettings(); settings && settings->GetObjTemplates())
        FTemplates->Assign(settings->GetObjTemplates());
    // The base creation follows once FTemplates is set, so code here that it may call finds the
    // templates in place. The controls are filled last.
    TfmDialogTree::FormCreate();
    ShowTemplates();
}

// Adds a page, stores its code and puts the explanatory text at the top. Code 0 marks a page
// without a number of its own; such a page is recognised by its object name, so renaming it
// changes what can be reset.
TTabSheet* TfmBaseObjectTemplates::AddTemplatePage(const QString& name, const QString& caption, int tag,
                                                   int code, const QString& text)
{
    TTabSheet* page = AddPage(name, caption, tag);
    page->setProperty(PageCodeProperty, code);
    if (!text.isEmpty()) {
        auto* label = new QLabel(text, page);
        // The label takes the page name with its first two letters exchanged: "tsTables" gives
        // "laTables".
        label->setObjectName(QStringLiteral("la") + name.mid(2));
        AddToPage(page, label);
    }
    return page;
}

// Puts an optional caption above a frame with the tag button. The caption is skipped when the
// label is empty, as on pages with a single name, where the page text already says what the field
// is for. The frame is not bound here; the caller does that with BindName.
TObjTemplatesFrame* TfmBaseObjectTemplates::AddFrameRow(TTabSheet* page, const QString& name,
                                                        const QString& label, int tags)
{
    if (!label.isEmpty()) {
        auto* caption = new QLabel(label, page);
        caption->setObjectName(QStringLiteral("la") + name.mid(2));
        AddToPage(page, caption);
    }
    auto* frame = new TObjTemplatesFrame(page, name);
    frame->Tags = tags;
    AddToPage(page, frame);
    return frame;
}

// Builds a row with an optional caption to the left of the field. With a box the row goes inside
// it, otherwise above the closing stretch of the page. The box must already have a layout, as one
// from AddGroupBox does.
QLineEdit* TfmBaseObjectTemplates::AddEditRow(TTabSheet* page, const QString& name, const QString& label,
                                              QWidget* box)
{
    QWidget* host = box ? box : page;
    auto* row = new QWidget(host);
    auto* layout = Unpadded(new QHBoxLayout(row));
    auto* edit = new QLineEdit(row);
    edit->setObjectName(name);
    if (!label.isEmpty()) {
        auto* caption = new QLabel(label, row);
        caption->setObjectName(QStringLiteral("la") + name.mid(2));
        // A common minimum width makes the fields of neighbouring rows start at the same place as
        // long as no caption is wider than this.
        caption->setMinimumWidth(110);
        // The buddy lets a mnemonic in the caption move the focus to the field.
        caption->setBuddy(edit);
        layout->addWidget(caption);
    }
    layout->addWidget(edit, 1);
    if (box)
        box->layout()->addWidget(row);
    else
        AddToPage(page, row);
    return edit;
}

// Adds a multi-line editor that fills the rest of the page. It should come after the other rows of
// its page, because widgets are placed in the order of the calls.
TEditFrame* TfmBaseObjectTemplates::AddBodyEditor(TTabSheet* page, const QString& name, const QString& label)
{
    if (!label.isEmpty()) {
        auto* caption = new QLabel(label, page);
        // Three letters are dropped here because the editors carry a longer prefix: "smmView"
        // gives "laView".
        caption->setObjectName(QStringLiteral("la") + name.mid(3));
        AddToPage(page, caption);
    }
    auto* editor = new TEditFrame(page);
    editor->setObjectName(name);
    // The factor 1 makes AddToPage take the spare height from the closing stretch and give it to
    // this editor.
    AddToPage(page, editor, 1);
    return editor;
}

// The layout is installed here because AddEditRow adds its rows through box->layout().
QWidget* TfmBaseObjectTemplates::AddGroupBox(TTabSheet* page, const QString& name, const QString& caption)
{
    auto* box = new QGroupBox(caption, page);
    box->setObjectName(name);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(6, 6, 6, 6);
    AddToPage(page, box);
    return box;
}

// Registers the two directions of one control, first template to control, then control to
// template. Names are held as UTF-8 bytes, so the text is converted both ways. The control is
// captured as a plain pointer and must live as long as the bindings, which holds for widgets that
// are children of the dialog's pages.
void TfmBaseObjectTemplates::BindName(QWidget* control, std::function<QByteArray()> get,
                                      std::function<void(const QByteArray&)> set)
{
    FBindings.append({[control, get] { SetControlText(control, QString::fromUtf8(get())); },
                      [control, set] { set(ControlText(control).toUtf8()); }});
}

// Turns the address function into the getter and setter of the other overload. The address is
// asked for at each call, so it follows FTemplates.
void TfmBaseObjectTemplates::BindName(QWidget* control, std::function<QByteArray*()> member)
{
    BindName(control, [member] { return *member(); }, [member](const QByteArray& v) { *member() = v; });
}

// As BindName, but bodies are held as QString and need no conversion.
void TfmBaseObjectTemplates::BindBody(QWidget* control, std::function<QString*()> member)
{
    FBindings.append({[control, member] { SetControlText(control, *member()); },
                      [control, member] { *member() = ControlText(control); }});
}

// Overwrites the controls with the stored templates. Text typed since the last ReadControls is
// lost, so a caller that wants to keep it must read first. Does nothing before FormCreate has made
// the templates.
void TfmBaseObjectTemplates::ShowTemplates()
{
    if (!FTemplates)
        return;
    for (const TBinding& binding : FBindings)
        binding.Show();
}

// Takes the text of all bound controls, on the hidden pages too, into FTemplates. The settings are
// not touched; that is left to Apply.
void TfmBaseObjectTemplates::ReadControls()
{
    if (!FTemplates)
        return;
    for (const TBinding& binding : FBindings)
        binding.Read();
}

// The page tsFindOption shows no templates, so there is nothing on it to reset.
bool TfmBaseObjectTemplates::CanResetCurrent() const
{
    return pcPages->ActivePage() != tsFindOption;
}

// Returns 0 without an active page, 1 for tsFindOption and otherwise the stored code. A page
// without the property also gives 0, since an invalid QVariant converts to 0.
int TfmBaseObjectTemplates::GetPageCode() const
{
    TTabSheet* page = pcPages->ActivePage();
    if (!page)
        return 0;
    if (page == tsFindOption)
        return 1;
    return page->property(PageCodeProperty).toInt();
}

bool TfmBaseObjectTemplates::Execute()
{
    // Fills the controls again before the dialog runs, so they start from FTemplates even if text
    // was typed and not read earlier.
    ShowTemplates();
    return TfmDialogTree::Execute();
}

void TfmBaseObjectTemplates::done(int result)
{
    // OK applies whoever ran the dialog (Execute or the main window's creator command).
    if (result == QDialog::Accepted)
        Apply();
    // The base finishes the dialog after Apply has read the controls. With another result than
    // Accepted, what is in the controls is not read.
    TfmDialogTree::done(result);
}

// Serves both the apply action and closing with OK, so it may run several times in one session.
// The controls are read first in any case; without settings to write to, the texts stay in
// FTemplates and nothing is saved.
void TfmBaseObjectTemplates::Apply()
{
    ReadControls();
    TIBAppSettings* settings = GetAppSettings();
    if (!settings || !settings->GetObjTemplates() || !FTemplates)
        return;
    // The settings get the contents through Assign and a plain pointer. The dialog keeps ownership
    // of FTemplates and can go on editing after an apply.
    settings->GetObjTemplates()->Assign(FTemplates.get());
    settings->Save();
}

// Unlike the reset of one category, this does not read the controls first: unsaved edits on all
// pages are to be replaced as well. The defaults reach the settings only when Apply runs.
void TfmBaseObjectTemplates::ResetAllCategories()
{
    if (!ConfirmWarning(Loc("sResetObjectTemplates",
                            "Object templates will be set to default values. Proceed anyway?")))
        return;
    StartWait();
    FTemplates->SetDefaults();
    ShowTemplates();
    StopWait();
}

void TfmBaseObjectTemplates::ResetCurrentCategory()
{
    if (!CanResetCurrent())
        return;
    // The English sentence is both the key and the default text for the lookup. A translation has
    // to keep the "%s", which is replaced by the page caption: "... in 'Reports' category ...".
    const QString text = QStringLiteral(
        "Object templates in '%s' category will be set to default values. Proceed anyway?");
    const QString caption = GetPageCaption(pcPages->ActivePageIndex());
    if (!ConfirmWarning(LocalizeMessage(text, text).replace(QStringLiteral("%s"), caption)))
        return;
    StartWait();
    // Edits on the other pages survive the reset.
    ReadControls();
    // Codes 2 to 6 are the pages the base class creates itself. Other codes, 0 included, go to
    // ResetCategory, where the derived class handles the pages it adds.
    switch (GetPageCode()) {
    case 2:
        FTemplates->GetTables()->SetDefaults();
        break;
    case 3:
        FTemplates->GetTables()->GetSubItems()->SetDefaults();
        break;
    case 4:
        FTemplates->Reports.SetDefaults();
        break;
    case 5:
        FTemplates->Favorites.SetDefaults();
        break;
    case 6:
        FTemplates->FavoriteObjects.SetDefaults();
        break;
    default:
        ResetCategory(GetPageCode());
        break;
    }
    // Refills the controls of all pages, not just the current one. That is why ReadControls had to
    // run before the reset: a name typed on Triggers would otherwise vanish when Reports is reset.
    ShowTemplates();
    StopWait();
}

// ---------------------------------------------------------------------------------------
// TfmObjectTemplates

TfmObjectTemplates::TfmObjectTemplates(QWidget* parent) : TfmBaseObjectTemplates(parent)
{
    // The base constructor has already created its five pages and bindings at this point, so
    // BuildPages can renumber and extend them.
    setObjectName(QStringLiteral("fmObjectTemplates"));
    BuildPages();
}

// Called from the base's FormCreate. The defaults set here remain in force when the settings have
// no templates to load.
std::unique_ptr<TBaseTemplates> TfmObjectTemplates::CreateTemplates()
{
    auto templates = std::make_unique<TTemplates>();
    templates->Create();
    templates->SetDefaults();
    return templates;
}

// The cast is valid because CreateTemplates of this class makes a TTemplates. An override that
// creates another type would break it. Before FormCreate the result is null.
TTemplates* TfmObjectTemplates::Templates() const
{
    return static_cast<TTemplates*>(FTemplates.get());
}

// Creates the pages, controls and bindings of the full dialog. It runs in the constructor, when no
// templates exist yet, so no lambda here may be called on the spot. The page codes given here must
// agree with ResetCategory and CanResetCurrent.
void TfmObjectTemplates::BuildPages()
{
    // The base gives these five pages tags from 1001 to 4000, a span that the trigger and view
    // pages below use as well. They get new tags first: Reports moves from 2000 to 14000. Their
    // page codes stay as they were.
    tsTables->SetTag(2001);
    tsTableSubobj->SetTag(2101);
    tsReports->SetTag(14000);
    tsFavoriteQueries->SetTag(15000);
    tsFavoriteObjects->SetTag(16000);

    // These accessors find the templates anew at each call. They are captured by value, one inside
    // the other, because the bindings outlive this function and a reference to a local would
    // dangle.
    auto t = [this] { return Templates(); };
    auto sub = [this] { return Templates()->GetTableTemplates()->SubItemsEx(); };
    // For groups whose name is reached through GetName and SetName. Names that are plain members
    // use the edit helper below.
    auto bindNamed = [this](QWidget* control, std::function<TBaseItemTemplates*()> group) {
        BindName(control, [group] { return group()->GetName(); },
                 [group](const QByteArray& v) { group()->SetName(v); });
    };
    // Creates a body editor and binds it in one step, so that no editor is left without a binding.
    // The label, if given, stands above the editor.
    auto body = [this](const QString& controlName, std::function<QString*()> member, TTabSheet* page,
                       const QString& label = {}) {
        TEditFrame* editor = AddBodyEditor(page, controlName, label);
        BindBody(editor, std::move(member));
        return editor;
    };
    // Creates a row and binds it to a name member. The optional box places the row inside a group
    // box instead of directly on the page.
    auto edit = [this](TTabSheet* page, const QString& controlName, const QString& label,
                       std::function<QByteArray*()> member, QWidget* box = nullptr) {
        QLineEdit* control = AddEditRow(page, controlName, label, box);
        BindName(control, std::move(member));
        return control;
    };

    // Domains.
    TTabSheet* page = AddTemplatePage(QStringLiteral("tsDomains"), Loc("sDomains", "Domains"), 1000, 29,
                                      Loc("sDomainNameTemplate", "Set template for naming of new domain"));
    bindNamed(AddEditRow(page, QStringLiteral("edDomains"), {}), [t] { return &t()->Domains; });

    // Table sub-objects beyond field and index.
    edit(tsTableSubobj, QStringLiteral("edNewPrimary"), Loc("sPrimaryKey", "Primary key"), [sub] { return &sub()->PrimaryName; });
    // These rows go below the Field and Index rows on the Subobjects page made by the base class,
    // and they share its page code 3.
    edit(tsTableSubobj, QStringLiteral("edNewUnique"), Loc("sUniqueKey", "Unique key"), [sub] { return &sub()->UniqueName; });
    edit(tsTableSubobj, QStringLiteral("edNewForeign"), Loc("sForeignKey", "Foreign key"), [sub] { return &sub()->ForeignName; });
    edit(tsTableSubobj, QStringLiteral("edNewCheck"), Loc("sCheck", "Check"), [sub] { return &sub()->CheckName; });

    // Table triggers.
    page = AddTemplatePage(QStringLiteral("tsTriggers"), Loc("sTriggers", "Triggers"), 2201, 7,
                           Loc("sTableTriggersTemplate", "Set template for naming of new table triggers.\r\nAvailable tags:\r\n  [OwnerName]"));
    // The accessors build on each other: this one goes through sub, which goes through the
    // template set. A change in how the table sub-items are reached needs to be made in sub alone.
    auto triggers = [sub] { return &sub()->Triggers; };
    edit(page, QStringLiteral("edBeforeInsertTrigger"), Loc("sBeforeInsert", "Before insert"), [triggers] { return &triggers()->BeforeInsertName; });
    edit(page, QStringLiteral("edAfterInsertTrigger"), Loc("sAfterInsert", "After insert"), [triggers] { return &triggers()->AfterInsertName; });
    edit(page, QStringLiteral("edBeforeUpdateTrigger"), Loc("sBeforeUpdate", "Before update"), [triggers] { return &triggers()->BeforeUpdateName; });
    edit(page, QStringLiteral("edAfterUpdateTrigger"), Loc("sAfterUpdate", "After update"), [triggers] { return &triggers()->AfterUpdateName; });
    edit(page, QStringLiteral("edBeforeDeleteTrigger"), Loc("sBeforeDelete", "Before delete"), [triggers] { return &triggers()->BeforeDeleteName; });
    edit(page, QStringLiteral("edAfterDeleteTrigger"), Loc("sAfterDelete", "After delete"), [triggers] { return &triggers()->AfterDeleteName; });
    // The variable below is used again for the database triggers. The rows reach the box because
    // it is passed as the last argument.
    QWidget* box = AddGroupBox(page, QStringLiteral("gbTableTriggerSubobj"),
                               Loc("sTableTriggerSubobj", " Templates for naming of new table trigger subobject"));
    edit(page, QStringLiteral("edTableVar"), Loc("sVariable", "Variable"), [triggers] { return &triggers()->VariableName; }, box);
    edit(page, QStringLiteral("edTableCursor"), Loc("sCursor", "Cursor"), [triggers] { return &triggers()->CursorName; }, box);
    // From here on page means the new page. The variable is reused throughout, so rows have to
    // stay below the AddTemplatePage call of the page they belong to.
    page = AddTemplatePage(QStringLiteral("tsTriggerText"), Loc("sBody", "Body"), 2303, 8,
                           Loc("sTableTriggerBody", "Set template for body of new table trigger"));
    // Code 8 is among the body codes in CanResetCurrent, so this page offers no reset of its own.
    // Code 7, the page with the trigger names, resets the whole Triggers group.
    body(QStringLiteral("smmTableTrigger"), [triggers] { return &triggers()->Body; }, page);

    // Autoincrement objects.
    auto autoInc = [sub] { return &sub()->AutoInc; };
    // Code 9 resets the AutoInc group, which holds the three names on this page and also the two
    // bodies on the next two pages, codes 10 and 11.
    page = AddTemplatePage(QStringLiteral("tsAutoincrementFields"), Loc("sAutoincrement", "Autoincrement"), 2401, 9,
                           Loc("sAutoIncTemplate", "Set template for naming of new table Autoincrement objects.\r\nAvailable tags: \r\n  [OwnerName], [FieldName]"));
    edit(page, QStringLiteral("edAIGenerator"), Loc("sGenerator", "Generator"), [autoInc] { return &autoInc()->GenName; });
    edit(page, QStringLiteral("edAITrigger"), Loc("sTrigger", "Trigger"), [autoInc] { return &autoInc()->TriggerName; });
    edit(page, QStringLiteral("edAIProcedure"), Loc("sProcedure", "Procedure"), [autoInc] { return &autoInc()->ProcName; });
    page = AddTemplatePage(QStringLiteral("tsAutoIncTrigger"), Loc("sTrigger", "Trigger"), 2500, 10,
                           Loc("sAutoIncTriggerBody", "Set template for body of new Autoincrement trigger.\r\nAvailable tags: \r\n  [FieldName], [GeneratorName]"));
    body(QStringLiteral("smmAutoIncTrigger"), [autoInc] { return &autoInc()->TriggerBody; }, page);
    page = AddTemplatePage(QStringLiteral("tsAutoIncProc"), Loc("sProcedure", "Procedure"), 2603, 11,
                           Loc("sAutoIncProcBody", "Set template for body of new Autoincrement procedure.\r\nAvailable tags: \r\n  [FieldName], [GeneratorName]"));
    body(QStringLiteral("smmAutoIncProc"), [autoInc] { return &autoInc()->ProcBody; }, page);

    // Views.
    auto views = [t] { return &t()->Views; };
    page = AddTemplatePage(QStringLiteral("tsViews"), Loc("sViews", "Views"), 3001, 12,
                           Loc("sViewNameTemplate", "Set template for naming of new view"));
    // The Views group has a name of its own as well as a body, so the group itself is passed to
    // bindNamed.
    bindNamed(AddEditRow(page, QStringLiteral("edViews"), {}), [views] { return views(); });
    // Name and body share this page, and code 12 is not a body code, so the reset is offered here.
    body(QStringLiteral("smmView"), [views] { return &views()->Body; }, page,
         Loc("sViewBodyTemplate", "Set template for body of new view.\r\nAvailable tags:\r\n  [Name]"));
    page = AddTemplatePage(QStringLiteral("tsViewSubobjects"), Loc("sSubobjects", "Subobjects"), 3101, 13,
                           Loc("sViewFieldTemplate", "Set template for naming of new view field.\r\nAvailable tags: \r\n  [OwnerName]"));
    edit(page, QStringLiteral("edViewField"), Loc("sField", "Field"), [views] { return &views()->SubItems.FieldName; });
    // View triggers have a group of their own inside the view sub-items, apart from the table
    // triggers. Code 14 resets this group only.
    auto viewTriggers = [views] { return &views()->SubItems.Triggers; };
    page = AddTemplatePage(QStringLiteral("tsViewTriggers"), Loc("sTriggers", "Triggers"), 3201, 14,
                           Loc("sViewTriggersTemplate", "Set template for naming of new view triggers.\r\nAvailable tags:\r\n  [OwnerName]"));
    edit(page, QStringLiteral("edViewBI"), Loc("sBeforeInsert", "Before insert"), [viewTriggers] { return &viewTriggers()->BeforeInsertName; });
    edit(page, QStringLiteral("edViewAI"), Loc("sAfterInsert", "After insert"), [viewTriggers] { return &viewTriggers()->AfterInsertName; });
    edit(page, QStringLiteral("edViewBU"), Loc("sBeforeUpdate", "Before update"), [viewTriggers] { return &viewTriggers()->BeforeUpdateName; });
    edit(page, QStringLiteral("edViewAU"), Loc("sAfterUpdate", "After update"), [viewTriggers] { return &viewTriggers()->AfterUpdateName; });
    edit(page, QStringLiteral("edViewBD"), Loc("sBeforeDelete", "Before delete"), [viewTriggers] { return &viewTriggers()->BeforeDeleteName; });
    edit(page, QStringLiteral("edViewAD"), Loc("sAfterDelete", "After delete"), [viewTriggers] { return &viewTriggers()->AfterDeleteName; });
    edit(page, QStringLiteral("edViewVar"), Loc("sVariable", "Variable"), [viewTriggers] { return &viewTriggers()->VariableName; });
    edit(page, QStringLiteral("edViewCursor"), Loc("sCursor", "Cursor"), [viewTriggers] { return &viewTriggers()->CursorName; });
    page = AddTemplatePage(QStringLiteral("tsViewTriggerBody"), Loc("sBody", "Body"), 3303, 15,
                           Loc("sViewTriggerBody", "Set template for body of new view trigger"));
    body(QStringLiteral("smmViewTriggerBody"), [viewTriggers] { return &viewTriggers()->Body; }, page);

    // Updatable views of a table.
    auto uid = [views] { return &views()->UIDTemplates; };
    page = AddTemplatePage(QStringLiteral("tsUIDView"), Loc("sUIDViews", "UID Views"), 3401, 16,
                           Loc("sUIDViewNameTemplate", "Set template for naming of new updatable view created from table.\r\nAvailable tags: \r\n  [OwnerName]"));
    bindNamed(AddEditRow(page, QStringLiteral("edUIDViews"), {}), [uid] { return uid(); });
    body(QStringLiteral("smmUIDViewBody"), [uid] { return &uid()->Body; }, page,
         Loc("sUIDViewBodyTemplate", "Set template for body of new updateble view created from table.\r\nAvalable tags:\r\n  [Name], [OwnerName], [OwnerFields]"));
    // The tags listed in this text are the ones GenerateViewUpdateTrigger replaces in the body it
    // is given. A tag added there should also be named here.
    page = AddTemplatePage(QStringLiteral("tsUTrigger"), Loc("sUpdateTrigger", "Update Trigger"), 3500, 17,
                           Loc("sUTriggerTags", "Available tags:\r\n  [Name], [OwnerName], [TableName], [SetClause], [WhereClause]"));
    edit(page, QStringLiteral("edUTrigger"), Loc("sName", "Name"), [uid] { return &uid()->TableUpdateName; });
    body(QStringLiteral("smmUTriggerBody"), [uid] { return &uid()->UpdateBody; }, page);
    // Matches GenerateViewInsertTrigger, which fills a field list and a value list and has no
    // WHERE clause.
    page = AddTemplatePage(QStringLiteral("tsITrigger"), Loc("sInsertTrigger", "Insert Trigger"), 3600, 18,
                           Loc("sITriggerTags", "Available tags:\r\n  [Name], [OwnerName], [TableName], [Fields], [Values]"));
    edit(page, QStringLiteral("edITrigger"), Loc("sName", "Name"), [uid] { return &uid()->TableInsertName; });
    body(QStringLiteral("smmITriggerBody"), [uid] { return &uid()->InsertBody; }, page);
    // Matches GenerateViewDeleteTrigger, which needs a condition but no lists of fields or values.
    page = AddTemplatePage(QStringLiteral("tsDTrigger"), Loc("sDeleteTrigger", "Delete Trigger"), 3703, 19,
                           Loc("sDTriggerTags", "Available tags:\r\n  [Name], [OwnerName], [TableName], [WhereClause]"));
    edit(page, QStringLiteral("edDTrigger"), Loc("sName", "Name"), [uid] { return &uid()->TableDeleteName; });
    body(QStringLiteral("smmDTriggerBody"), [uid] { return &uid()->DeleteBody; }, page);

    // Procedures.
    auto procs = [t] { return &t()->Procedures; };
    page = AddTemplatePage(QStringLiteral("tsProcedures"), Loc("sProcedures", "Procedures"), 4001, 20,
                           Loc("sProcNameTemplate", "Set template for naming of new procedure\r\n"));
    bindNamed(AddEditRow(page, QStringLiteral("edProcedures"), {}), [procs] { return procs(); });
    page = AddTemplatePage(QStringLiteral("tsProcText"), Loc("sBody", "Body"), 4100, 21,
                           Loc("sProcBodyTemplate", "Set template for body of new procedure.\r\nAvailable tags:\r\n  [Name]"));
    body(QStringLiteral("smmHeaderProc"), [procs] { return &procs()->Body; }, page);
    page = AddTemplatePage(QStringLiteral("tsProcSubobj"), Loc("sSubobjects", "Subobjects"), 4200, 22,
                           Loc("sProcSubobjTemplate", "Set template for naming of new procedure subobject"));
    edit(page, QStringLiteral("edInParam"), Loc("sInputParam", "Input param"), [procs] { return &procs()->SubItems.InputParamName; });
    edit(page, QStringLiteral("edOutParam"), Loc("sOutputParam", "Output param"), [procs] { return &procs()->SubItems.OutputParamName; });
    edit(page, QStringLiteral("edProcVar"), Loc("sVariable", "Variable"), [procs] { return &procs()->SubItems.VariableName; });
    edit(page, QStringLiteral("edProcCursor"), Loc("sCursor", "Cursor"), [procs] { return &procs()->SubItems.CursorName; });
    // Names and bodies of the four procedures made from a table. The names stand together on one
    // page, and each body has its own page with one of the codes 24 to 27.
    auto suid = [procs] { return &procs()->SUIDTemplates; };
    page = AddTemplatePage(QStringLiteral("tsSUIDProcs"), Loc("sSUIDProcedures", "SUID Procedures"), 4301, 23,
                           Loc("sSUIDNameTemplate", "Set template for naming of new SUID procedure.\r\nAvailable tags: \r\n  [OwnerName]"));
    edit(page, QStringLiteral("edSelect"), Loc("sSelect", "Select"), [suid] { return &suid()->TableSelectName; });
    edit(page, QStringLiteral("edUpdate"), Loc("sUpdate", "Update"), [suid] { return &suid()->TableUpdateName; });
    edit(page, QStringLiteral("edInsert"), Loc("sInsert", "Insert"), [suid] { return &suid()->TableInsertName; });
    edit(page, QStringLiteral("edDelete"), Loc("sDelete", "Delete"), [suid] { return &suid()->TableDeleteName; });
    // The four body pages name the tags that the matching function, such as
    // GenerateSelectProcedure, replaces in its body.
    page = AddTemplatePage(QStringLiteral("tsSelect"), Loc("sSelectBody", "Select Body"), 4400, 24,
                           Loc("sSelectBodyTags", "Available tags:\r\n  [Name], [OutParams], [Fields], [TableName], [IntoClause]"));
    body(QStringLiteral("smmSelectBody"), [suid] { return &suid()->SelectBody; }, page);
    page = AddTemplatePage(QStringLiteral("tsUpdate"), Loc("sUpdateBody", "Update Body"), 4500, 25,
                           Loc("sUpdateBodyTags", "Available tags:\r\n  [Name], [InParams], [TableName], [SetClause], [WhereClause]"));
    body(QStringLiteral("smmUpdateBody"), [suid] { return &suid()->UpdateBody; }, page);
    page = AddTemplatePage(QStringLiteral("tsInsert"), Loc("sInsertBody", "Insert Body"), 4600, 26,
                           Loc("sInsertBodyTags", "Available tags:\r\n  [Name], [InParams], [TableName], [Fields], [Values]"));
    body(QStringLiteral("smmInsertBody"), [suid] { return &suid()->InsertBody; }, page);
    page = AddTemplatePage(QStringLiteral("tsDelete"), Loc("sDeleteBody", "Delete Body"), 4703, 27,
                           Loc("sDeleteBodyTags", "Available tags:\r\n  [Name], [InParams], [TableName], [WhereClause]"));
    body(QStringLiteral("smmDeleteBody"), [suid] { return &suid()->DeleteBody; }, page);

    // Database triggers.
    auto db = [t] { return &t()->DBTrigger; };
    // Code 28 resets the whole DBTrigger group, so the body on the next page goes back to its
    // default from here.
    page = AddTemplatePage(QStringLiteral("tsDBTriggers"), Loc("sDBTriggers", "DB triggers"), 5001, 28,
                           Loc("sDBTriggerNameTemplate", "Set template for naming of new database trigger\r\n"));
    edit(page, QStringLiteral("edConnect"), Loc("sOnConnect", "On connect"), [db] { return &db()->ConnectName; });
    edit(page, QStringLiteral("edDisconnect"), Loc("sOnDisconnect", "On disconnect"), [db] { return &db()->DisconnectName; });
    edit(page, QStringLiteral("edStart"), Loc("sOnTransactionStart", "On transaction start"), [db] { return &db()->StartName; });
    edit(page, QStringLiteral("edCommit"), Loc("sOnTransactionCommit", "On transaction commit"), [db] { return &db()->CommitName; });
    edit(page, QStringLiteral("edRollback"), Loc("sOnTransactionRollback", "On transaction rollback"), [db] { return &db()->RollbackName; });
    // Reuses the variable of the table triggers. The bindings made earlier are not affected,
    // because they hold their own controls and not this pointer.
    box = AddGroupBox(page, QStringLiteral("gbDBTriggerSubobj"),
                      Loc("sDBTriggerSubobj", " Templates for naming of new database trigger subobject "));
    edit(page, QStringLiteral("edDBVar"), Loc("sVariable", "Variable"), [db] { return &db()->VariableName; }, box);
    edit(page, QStringLiteral("edDBCursor"), Loc("sCursor", "Cursor"), [db] { return &db()->CursorName; }, box);
    // This page has code 0, so CanResetCurrent recognises it by its object name. The name has to
    // stay the same in both places.
    page = AddTemplatePage(QStringLiteral("tsDBTriggerBody"), Loc("sBody", "Body"), 5102, 0,
                           Loc("sDBTriggerBody", "Set template for body of new database trigger"));
    body(QStringLiteral("smmDBTriggerBody"), [db] { return &db()->Body; }, page);

    // Kinds with a name only (SQL functions with a body).
    page = AddTemplatePage(QStringLiteral("tsUDFs"), Loc("sUDFs", "External Functions"), 6000, 30,
                           Loc("sUDFNameTemplate", "Set template for naming of new external function"));
    bindNamed(AddEditRow(page, QStringLiteral("edUDFs"), {}), [t] { return &t()->UDFs; });
    // Also a page with code 0. ResetCategory finds its group by the object name "tsFunctions", and
    // the reset covers the name and the body shown here.
    page = AddTemplatePage(QStringLiteral("tsFunctions"), Loc("sSQLFunctions", "SQL Functions"), 6500, 0,
                           Loc("sFunctionNameTemplate", "Set template for naming of new SQL function"));
    bindNamed(AddEditRow(page, QStringLiteral("edFunctions"), {}), [t] { return &t()->Functions; });
    body(QStringLiteral("edFunctionBody"), [t] { return &t()->Functions.Body; }, page,
         Loc("sFunctionBodyTemplate", "Set template for body of new procedure.\r\nAvailable tags:\r\n  [Name]"));
    // One row describes a complete page with a single name field. Group is a pointer to member, so
    // the table can name the part of TTemplates without an object. Rows with code 0, embedded
    // users and collations, are told apart by their object names in ResetCategory.
    const struct {
        const char* Page;
        const char* CaptionKey;
        const char* Caption;
        int Tag;
        int Code;
        const char* TextKey;
        const char* Text;
        const char* Edit;
        TNamedTemplates TTemplates::*Group;
    } named[] = {
        {"tsExceptions", "sExceptions", "Exceptions", 7000, 31, "sExceptionNameTemplate", "Set template for naming of new exception", "edExceptions", &TTemplates::Exceptions},
        {"tsGenerators", "sGenerators", "Generators", 8000, 32, "sGeneratorNameTemplate", "Set template for naming of new generator", "edGenerators", &TTemplates::Generators},
        {"tsBlobFilters", "sBlobFilters", "BLOB Filters", 9000, 33, "sBlobFilterNameTemplate", "Set template for naming of new BLOB filter", "edBlobFilters", &TTemplates::BlobFilters},
        {"tsUsers", "sUsers", "Users", 10000, 34, "sUserNameTemplate", "Set template for naming of new user", "edUsers", &TTemplates::Users},
        {"tsEmbeddedUsers", "sEmbeddedUsers", "Embedded Users", 11000, 0, "sEmbeddedUserNameTemplate", "Set template for naming of new embedded user", "edEmbeddedUserName", &TTemplates::EmbeddedUsers},
        {"tsRoles", "sRoles", "Roles", 12000, 35, "sRoleNameTemplate", "Set template for naming of new role", "edRoles", &TTemplates::Roles},
        {"tsCollations", "sCollations", "Collations", 13000, 0, "sCollationNameTemplate", "Set template for naming of new collation", "edCollationName", &TTemplates::Collations},
    };
    for (const auto& entry : named) {
        page = AddTemplatePage(QString::fromLatin1(entry.Page), Loc(entry.CaptionKey, entry.Caption), entry.Tag,
                               entry.Code, Loc(entry.TextKey, entry.Text));
        // Copied out of the row because the binding runs long after the table and the loop
        // variable are gone. It is applied to the current TTemplates at each call.
        const auto group = entry.Group;
        bindNamed(AddEditRow(page, QString::fromLatin1(entry.Edit), {}), [t, group] { return &(t()->*group); });
    }
}

// Decides whether the current page offers a reset. Pages that show a body belonging to a larger
// group refuse it, because the group is reset from the page with its names: code 8 is refused,
// code 7 is allowed.
bool TfmObjectTemplates::CanResetCurrent() const
{
    static const QSet<int> bodies = {8, 10, 11, 15, 17, 18, 19, 21, 24, 25, 26, 27};
    // The database-trigger body is reset with its parent page like the other bodies.
    if (pcPages->ActivePage() && pcPages->ActivePage()->objectName() == QLatin1String("tsDBTriggerBody"))
        return false;
    // The base test still has to be asked, since it rules out tsFindOption, whose code 1 is not in
    // the set.
    return TfmBaseObjectTemplates::CanResetCurrent() && !bodies.contains(GetPageCode());
}

// Finds the group for a page the base class does not know and sets its defaults. All groups share
// the base TOptionsGroup, so one pointer serves them all. It changes FTemplates only; the caller
// refills the controls afterwards.
void TfmObjectTemplates::ResetCategory(int pageCode)
{
    TTemplates* t = Templates();
    TTableSubItemTemplates* sub = t->GetTableTemplates()->SubItemsEx();
    TOptionsGroup* group = nullptr;
    // The numbers are the codes given to AddTemplatePage in BuildPages. A new page needs the same
    // number in both places, or code 0 and a test by name below: Roles has 35 there and here.
    switch (pageCode) {
    case 7: group = &sub->Triggers; break;
    case 9: group = &sub->AutoInc; break;
    case 12: group = &t->Views; break;
    case 13: group = &t->Views.SubItems; break;
    case 14: group = &t->Views.SubItems.Triggers; break;
    case 16: group = &t->Views.UIDTemplates; break;
    case 20: group = &t->Procedures; break;
    case 22: group = &t->Procedures.SubItems; break;
    case 23: group = &t->Procedures.SUIDTemplates; break;
    case 28: group = &t->DBTrigger; break;
    case 29: group = &t->Domains; break;
    case 30: group = &t->UDFs; break;
    case 31: group = &t->Exceptions; break;
    case 32: group = &t->Generators; break;
    case 33: group = &t->BlobFilters; break;
    case 34: group = &t->Users; break;
    case 35: group = &t->Roles; break;
    // Leaves the group null, which lets the tests by object name below take over.
    default: break;
    }
    // Pages the codes leave out reset the group they show.
    const QString page = pcPages->ActivePage() ? pcPages->ActivePage()->objectName() : QString();
    if (!group && page == QLatin1String("tsFunctions"))
        group = &t->Functions;
    else if (!group && page == QLatin1String("tsEmbeddedUsers"))
        group = &t->EmbeddedUsers;
    else if (!group && page == QLatin1String("tsCollations"))
        group = &t->Collations;
    // A page that matches neither a code nor a name leaves the templates as they are.
    if (group)
        group->SetDefaults();
}

// Prefers a dialog made by the class factory and falls back to TfmObjectTemplates. Either way the
// dialog runs here, is destroyed on return and passes on the result of Execute.
bool ShowObjectTemplates()
{
    IClassFactory* factory = GetClassFactory();
    QObject* made = factory ? factory->CreateObjectTemplates(nullptr) : nullptr;
    auto* dialog = qobject_cast<TfmBaseObjectTemplates*>(made);
    if (!dialog) {
        // The factory may have made an object of another type. It was created without an owner, so
        // it is deleted here before the fallback dialog is made. Deleting a null pointer has no
        // effect.
        delete made;
        std::unique_ptr<TfmObjectTemplates> own(CreateForm<TfmObjectTemplates>());
        return own->Execute();
    }
    // Takes ownership, since the factory was given no parent that would delete the dialog.
    std::unique_ptr<TfmBaseObjectTemplates> owned(dialog);
    return owned->Execute();
}

// Registers a function that makes the dialog under its creator name. Here the dialog is returned
// without being run, so whoever asked for it runs it. Its texts are still applied on OK, because
// done does that and not Execute.
void InstallObjectTemplates()
{
    RegisterFormCreator(creators::kObjectTemplates, [](TOwnerRequest&) -> QObject* {
        return CreateForm<TfmObjectTemplates>();
    });
}

} // namespace harlock
