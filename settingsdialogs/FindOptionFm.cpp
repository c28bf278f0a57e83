/*
 * Searches the captions of option dialogs and opens the dialog that holds the chosen one. Forms
 * are walked once and each named, reachable control becomes a finder: its texts plus the page,
 * nested page and frame needed to get back to it. A query matches those texts, the matches fill
 * the tree row by row, and the focused row becomes the current option. In standalone mode the
 * frame indexes dialogs it creates invisibly and later runs a fresh dialog modally; embedded, it
 * indexes its owner and points that owner at the option. Matches keep pointers into the finder
 * collections, so a collection must stay unchanged while its matches are listed.
 */
#include "settingsdialogs/FindOptionFm.h"

#include "foundation/locale/LanguageSource.h"
#include "metamodel/core/MetaDatabases.h"
#include "servers/BaseServer.h"
#include "servers/IFServer.h"
#include "settingsdialogs/IBOptionsF.h"
#include "settingsdialogs/SelDictValueF.h"
#include "shell/BaseF.h"
#include "shell/CommonFunx.h"
#include "shell/GlobalDm.h"
#include "shell/dialogs/DialogTreeF.h"
#include "shell/dialogs/OkCancelFr.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"
#include "widgets/editors/Editors.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace harlock {

namespace {

// The two object names mark the outermost page control of a dialog. FillPlace ends its walk there
// and takes that page as PageIndex; a page control with another name counts as nested. Null gives
// an empty name and so false.
bool IsTopPageControl(const QObject* pages)
{
    const QString name = pages ? pages->objectName() : QString();
    return name == QLatin1String("pcPages") || name == QLatin1String("pcOptions");
}

// Hidden by the code (a page of a stack is hidden by its stack, which does not count).
bool ExplicitlyHidden(const QWidget* widget)
{
    // Tab sheets and stack pages are exempt because their container hides whichever of them is not
    // current, and those pages must still be indexed. Sheets are judged by TabVisible in
    // IsSearchable instead.
    if (qobject_cast<const TTabSheet*>(widget) || qobject_cast<QStackedWidget*>(widget->parentWidget()))
        return false;
    // Qt reports a child widget as hidden until it is first shown, and the indexed dialogs are
    // created without being shown. The explicit show/hide attribute tells a deliberate hide() from
    // that initial state; without it whole forms would drop out of the index.
    return widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

bool IsPaletteGroup(const QWidget* group)
{
    const QString name = group->objectName();
    return name == QLatin1String("gbQBColors") || name == QLatin1String("gbVDDColors");
}

// Gives the buddy of a label, or null for a label without one and for other controls. A label with
// a buddy stands for the control it names, while one without is treated as bare text under
// stricter rules.
QWidget* LabelFocusControl(const QWidget* control)
{
    auto* label = qobject_cast<const QLabel*>(control);
    return label ? label->buddy() : nullptr;
}

// A radio or check button that is an item of a radio or check group.
bool IsGroupItem(const QWidget* control)
{
    // Such a button is left out because its group is indexed as one control, with the item index
    // telling the entries apart. Indexing both would list the same text twice.
    return qobject_cast<TcxRadioGroup*>(control->parentWidget()) &&
           qobject_cast<const QAbstractButton*>(control);
}

// Walks from the control up to, but not including, the root, and one hidden ancestor or sheet with
// an invisible tab is enough to reject it. The root's own hidden state is not looked at.
bool IsSearchable(const QWidget* control, const QWidget* root)
{
    const bool bareLabel = qobject_cast<const QLabel*>(control) && !LabelFocusControl(control);
    bool groupSeen = false;
    for (const QWidget* w = control; w && w != root; w = w->parentWidget()) {
        if (ExplicitlyHidden(w))
            return false;
        if (auto* sheet = qobject_cast<const TTabSheet*>(w); sheet && !sheet->TabVisible())
            return false;
        // Only the nearest enclosing group box decides about a bare label: groupSeen stops outer
        // group boxes from being tested for the palette names.
        if (!groupSeen && w != control && qobject_cast<const QGroupBox*>(w)) {
            groupSeen = true;
            if (bareLabel && IsPaletteGroup(w))
                return false;
        }
    }
    // A label of its own is searched only inside a group box.
    return !bareLabel || groupSeen;
}

bool InOkCancelFrame(const QWidget* control)
{
    // The walk goes on to the top of the parent chain, not just to the indexed root. A panel named
    // paButtons counts like the frame class, so its buttons are not taken for options by
    // FillPlace.
    for (const QWidget* w = control->parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<const TOkCancelFrame*>(w) || w->objectName() == QLatin1String("paButtons"))
            return true;
    return false;
}

// Page data, category and group of a control; false when it has no page.
bool FillPlace(const QWidget* control, const QWidget* root, int kind, TOptionFinder& finder)
{
    QStringList categories;
    bool onTopPage = false;
    // Walks outwards, so captions are collected innermost first: a control on sheet "Fonts" inside
    // the top page "Display" gets the category "Fonts, Display".
    for (const QWidget* w = control; w && w != root; w = w->parentWidget()) {
        // The nearest group box with a non-empty title wins, because the test is on the title
        // stored so far. The control itself is skipped; radio and check groups get their own title
        // in FillTexts.
        if (finder.Group.isEmpty() && w != control && qobject_cast<const QGroupBox*>(w))
            finder.Group = StripAccelerators(static_cast<const QGroupBox*>(w)->title()).trimmed();
        auto* sheet = qobject_cast<const TTabSheet*>(w);
        if (!sheet || !sheet->PageControl())
            continue;
        const QString caption = StripAccelerators(sheet->Caption()).trimmed();
        if (!caption.isEmpty())
            categories << caption;
        if (IsTopPageControl(sheet->PageControl())) {
            finder.PageIndex = sheet->PageControl()->IndexOfPage(sheet);
            onTopPage = true;
            // Whatever encloses the top page control does not add to the category or the group.
            break;
        }
        // Only one nested level is kept, that of the innermost page control with an object name.
        // If that name is empty the next outer level overwrites both fields, since the name is
        // what the emptiness test looks at.
        if (finder.NestedPageControlName.isEmpty()) {
            finder.NestedPageIndex = sheet->PageControl()->IndexOfPage(sheet);
            finder.NestedPageControlName = sheet->PageControl()->objectName();
        }
    }
    // Without a top page control only two kinds are accepted, both with page 0: a label with a
    // buddy, and a button outside the OK/Cancel area. Everything else is dropped, as there is no
    // page to lead the user to.
    if (!onTopPage) {
        const bool labelWithFocus = kind == ockLabel && LabelFocusControl(control);
        const bool looseButton = kind == ockButton && !InOkCancelFrame(control);
        if (!labelWithFocus && !looseButton)
            return false;
        finder.PageIndex = 0;
    }
    finder.Category = categories.join(QStringLiteral(", "));
    return true;
}

// Collects the searchable texts, each with an item index, or -1 where the text belongs to the
// control as a whole. The static casts rely on kind coming from OptionControlKind for this same
// control.
void FillTexts(QWidget* control, int kind, TOptionFinder& finder)
{
    // Blank texts are skipped, and a finder left with no text at all is discarded by IndexOne.
    auto add = [&finder](const QString& text, int item) {
        const QString stripped = StripAccelerators(text);
        if (!stripped.trimmed().isEmpty())
            finder.Texts.append({stripped, item});
    };
    switch (kind) {
    case ockRadioButton:
    case ockCheckBox:
    case ockButton:
        add(static_cast<QAbstractButton*>(control)->text(), -1);
        break;
    case ockLabel:
        add(static_cast<QLabel*>(control)->text(), -1);
        // FoundOptionOf prefers this name to the label's own, so showing the option leads to the
        // input control rather than to its label.
        if (QWidget* buddy = LabelFocusControl(control))
            finder.FocusedControlName = buddy->objectName();
        break;
    case ockRadioGroup:
    case ockCheckGroup: {
        auto* group = static_cast<TcxRadioGroup*>(control);
        const QStringList items = group->Items();
        // The index refers to the group's full item list, also when blank items were skipped: for
        // "A", "" and "C" the stored pairs are A with 0 and C with 2.
        for (int i = 0; i < items.size(); ++i)
            add(items[i], i);
        // Replaces the title that FillPlace took from an enclosing group box, so FillPlace has to
        // run first.
        finder.Group = StripAccelerators(group->title()).trimmed();
        break;
    }
    case ockTreeList: {
        auto* tree = static_cast<TcxTreeList*>(control);
        for (int i = 0; i < tree->ColumnCount(); ++i)
            if (tree->Columns(i) && !tree->Columns(i)->Caption().trimmed().isEmpty())
                add(tree->Columns(i)->Caption(), -1);
        break;
    }
    case ockCheckListBox: {
        auto* list = static_cast<QListWidget*>(control);
        for (int i = 0; i < list->count(); ++i)
            add(list->item(i)->text(), i);
        break;
    }
    default:
        break;
    }
}

// A list box counts as an option control as soon as one item can be checked. An empty or plain
// list is not indexed, so its items must exist before the form is walked.
bool HasCheckableItems(const QListWidget* list)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->flags() & Qt::ItemIsUserCheckable)
            return true;
    return false;
}

void IndexControls(QWidget* root, QWidget* container, int optionKind, bool includeLabels, bool visual,
                   const QString& frameName, TOptionFinders& finders);

// Turns one control into a finder, or drops it. Each test here is a reason to leave the control
// out, but IndexControls still goes on into its children.
void IndexOne(QWidget* root, QWidget* control, int optionKind, bool includeLabels, bool visual,
              const QString& frameName, TOptionFinders& finders)
{
    const int kind = OptionControlKind(control);
    if (kind == ockNone || IsGroupItem(control))
        return;
    const bool inFrame = !frameName.isEmpty();
    // Outside a named frame a push button is taken for a command of the dialog, not for an option.
    if (kind == ockButton && !inFrame)
        return;
    const QString name = control->objectName();
    // A control is found again by its object name, so a nameless one could not be shown. Names
    // starting with "qt_" are given by Qt to the inner parts of its own widgets.
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
        return;
    if (!IsSearchable(control, root))
        return;
    // Bare labels are indexed only when the caller asked for them, and even then not inside a
    // frame or for visual options.
    if (kind == ockLabel && !LabelFocusControl(control) && (inFrame || visual || !includeLabels))
        return;
    TOptionFinder finder;
    finder.ControlName = name;
    finder.FrameName = frameName;
    finder.OptionKind = optionKind;
    if (!FillPlace(control, root, kind, finder))
        return;
    FillTexts(control, kind, finder);
    if (!finder.Texts.isEmpty())
        finders.append(finder);
}

// The children of a container; the pages of a stack in their page order.
QObjectList ChildrenInOrder(QWidget* container)
{
    auto* stack = qobject_cast<QStackedWidget*>(container);
    if (!stack)
        return container->children();
    // Finder order decides the order of the result rows, and the children list need not follow the
    // page order. Taking the pages by stack index keeps results in the order the user sees them.
    QObjectList ordered;
    for (int i = 0; i < stack->count(); ++i)
        ordered.append(stack->widget(i));
    // Children that are not pages are appended afterwards, so nothing in the stack is lost.
    for (QObject* child : container->children())
        if (!ordered.contains(child))
            ordered.append(child);
    return ordered;
}

void IndexControls(QWidget* root, QWidget* container, int optionKind, bool includeLabels, bool visual,
                   const QString& frameName, TOptionFinders& finders)
{
    // Depth-first walk in which a parent is indexed before its children. The root is passed along
    // unchanged because the parent walks in IsSearchable and FillPlace stop there.
    for (QObject* child : ChildrenInOrder(container)) {
        auto* widget = qobject_cast<QWidget*>(child);
        // Separate windows parented to the form are not part of its visible content.
        if (!widget || widget->isWindow())
            continue;
        // Skips the search frame itself, which may sit inside the form being indexed, and every
        // widget whose "NotSearched" property is set, together with its children.
        if (qobject_cast<TFindOptionFrame*>(widget) || widget->property("NotSearched").toBool())
            continue;
        // Controls below a frame are stored with that frame's object name; for nested frames the
        // innermost name replaces the outer one. The frame is not indexed as a control, and an
        // OK/Cancel frame is skipped with all its content.
        if (qobject_cast<TBaseFrame*>(widget)) {
            if (!qobject_cast<TOkCancelFrame*>(widget))
                IndexControls(root, widget, optionKind, includeLabels, visual, widget->objectName(), finders);
            continue;
        }
        IndexOne(root, widget, optionKind, includeLabels, visual, frameName, finders);
        IndexControls(root, widget, optionKind, includeLabels, visual, frameName, finders);
    }
}

bool AnyConnected(const QList<TMetaDatabase*>& databases)
{
    for (TMetaDatabase* database : databases)
        if (database->GetConnected())
            return true;
    return false;
}

bool OnlyConnected()
{
    IServerKind* kind = GetServerKind();
    return kind && kind->OnlyConnectedDatabases();
}

QString DatabaseName(TMetaDatabase* database)
{
    if (auto* managed = qobject_cast<TManagerDatabase*>(database))
        return GetDatabaseDisplayName(managed);
    return QString::fromUtf8(database->GetAlias());
}

// The hosts of the registered databases (of the connected ones only when the server kind
// says so), by their display names, in order.
QStringList HostNames()
{
    QStringList names;
    const bool connectedOnly = OnlyConnected();
    for (TMetaDatabase* database : AllRegisteredDatabases()) {
        if (connectedOnly && !database->GetConnected())
            continue;
        QString host = QString::fromUtf8(database->GetHost());
        if (host.isEmpty())
            host = QStringLiteral("localhost");
        auto* managed = qobject_cast<TManagerDatabase*>(database);
        const int tunnel = managed ? int(managed->DBConnectionType) : 0;
        const QString text = FormatHostName(host, QString::fromUtf8(database->GetPort()), tunnel);
        // Duplicates are compared after formatting, so several databases on one host with the same
        // port and connection type offer a single entry.
        if (!names.contains(text))
            names << text;
    }
    return names;
}

// One name of the list: the only one directly, several through the pick dialog.
bool ChooseName(const QStringList& names, const QString& caption, QString& chosen)
{
    if (names.isEmpty())
        return false;
    if (names.size() == 1) {
        chosen = names.first();
        return true;
    }
    if (FindOptionHooks().Pick)
        return FindOptionHooks().Pick(names, caption, chosen);
    return PickValue(names, caption, chosen);
}

// Creates a dialog through a creator for the index; nullptr when none is installed.
std::unique_ptr<QObject> CreateInvisible(QObject* (IClassFactory::*make)(QObject*) const,
                                         const QString& fallbackSlot = {})
{
    // The slot is tried when there is no factory as well as when the factory returns nothing. The
    // object is created without a parent, so the returned pointer is its sole owner and the caller
    // destroys it once indexed.
    QObject* object = nullptr;
    if (IClassFactory* factory = GetClassFactory())
        object = (factory->*make)(nullptr);
    if (!object && !fallbackSlot.isEmpty())
        object = CreateFromSlot(fallbackSlot, nullptr);
    return std::unique_ptr<QObject>(object);
}

void IndexObject(QObject* object, int kind, bool includeLabels, TOptionFinders& finders)
{
    auto* form = qobject_cast<QWidget*>(object);
    if (!form)
        return;
    // Loading comes before the walk because the index copies item texts and reads visibility as
    // they are at that moment; items added afterwards would not be found.
    if (auto* options = qobject_cast<TfmBaseOptions*>(form))
        options->LoadControls();
    IndexForm(form, kind, includeLabels, finders);
}

} // namespace

int OptionControlKind(const QObject* control)
{
    if (!control)
        return ockNone;
    // The check group is tested before the radio group because it also passes as one: FillTexts
    // and IsGroupItem treat both through TcxRadioGroup. In the other order every check group would
    // be reported as a radio group.
    if (qobject_cast<const TcxCheckGroup*>(control))
        return ockCheckGroup;
    if (qobject_cast<const TcxRadioGroup*>(control))
        return ockRadioGroup;
    if (qobject_cast<const QRadioButton*>(control))
        return ockRadioButton;
    if (qobject_cast<const QCheckBox*>(control))
        return ockCheckBox;
    if (qobject_cast<const QPushButton*>(control))
        return ockButton;
    if (qobject_cast<const QLabel*>(control))
        return ockLabel;
    if (qobject_cast<const TcxTreeList*>(control))
        return ockTreeList;
    if (auto* list = qobject_cast<const QListWidget*>(control); list && HasCheckableItems(list))
        return ockCheckListBox;
    return ockNone;
}

QString StripAccelerators(const QString& text)
{
    // "&&" stands for one "&"; every other "&" marks an accelerator.
    QString result;
    result.reserve(text.size());
    // For example "Cut && &Paste" becomes "Cut & Paste": the pair yields one "&" and is skipped as
    // a whole, the single one is dropped. A lone "&" at the end is dropped too.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            result += text[i];
        else if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&'))
            result += text[++i];
    }
    return result;
}

// Appends to finders without clearing them, so a second call for the same form would double its
// entries. A null form adds nothing.
void IndexForm(QWidget* form, int optionKind, bool includeLabels, TOptionFinders& finders, bool visualOptions)
{
    if (form)
        IndexControls(form, form, optionKind, includeLabels, visualOptions, {}, finders);
}

// Case-insensitive substring search over every text, in collection order and then index order. A
// finder yields one match per matching text, so a radio group can fill several rows. The matches
// point into the collections, which must outlive them and must not be changed meanwhile.
QList<TOptionMatch> SearchOptions(const QList<const TOptionFinders*>& collections, const QString& query)
{
    QList<TOptionMatch> matches;
    // The query is trimmed, so " tab " finds "Use tab character". A blank query gives no matches,
    // where an empty substring would otherwise match every text.
    const QString wanted = query.trimmed().toUpper();
    if (wanted.isEmpty())
        return matches;
    for (const TOptionFinders* finders : collections)
        for (const TOptionFinder& finder : *finders)
            for (const auto& [text, item] : finder.Texts)
                if (text.toUpper().contains(wanted))
                    matches.append({&finder, text, item});
    return matches;
}

// Reduces a match to what a dialog needs to find the control again. The result holds its own
// copies and no longer depends on the finder; a match without a finder gives a default option.
TFoundOption FoundOptionOf(const TOptionMatch& match)
{
    TFoundOption option;
    if (!match.Finder)
        return option;
    const TOptionFinder& f = *match.Finder;
    option.ControlName = f.FocusedControlName.isEmpty() ? f.ControlName : f.FocusedControlName;
    option.PageIndex = f.PageIndex;
    option.FrameName = f.FrameName;
    option.NestedPageIndex = f.NestedPageIndex;
    option.NestedPageControlName = f.NestedPageControlName;
    option.ItemIndex = match.ItemIndex;
    return option;
}

// The text for the "Option Kind" column. For the owner's own form the caller supplies the caption;
// an unknown kind gives an empty text.
QString OptionKindText(int kind, const QString& ownCaption)
{
    switch (kind) {
    case okEnvironment:
        return Loc("sEnvironmentOption", "Environment option");
    case okEditor:
        return Loc("sEditorOption", "Editor option");
    case okVisual:
        return Loc("sVisualOption", "Visual option");
    case okOwnForm:
        return ownCaption;
    case okHostRegistration:
        return Loc("sHostRegOption", "Register host option");
    case okDatabaseRegistration:
        return Loc("sDBRegOption", "Register database option");
    case okServer:
        return Loc("sServerOption", "Server option");
    case okDatabaseProperties:
        return Loc("sDBPropsOption", "Database properties option");
    case okObjectTemplates:
        return Loc("sObjectTemplates", "Object templates");
    default:
        return {};
    }
}

// One shared set of hooks for the whole program, created on first use. Callers test each hook
// before calling it, as one may be unset.
TFindOptionHooks& FindOptionHooks()
{
    static TFindOptionHooks hooks;
    return hooks;
}

// ---- the frame ----

TFindOptionFrame::TFindOptionFrame(QWidget* parent, bool standalone, QWidget* owner, bool visualOwner)
    : TLocalizedFrame(parent), FStandalone(standalone), FOwner(owner), FVisualOwner(visualOwner)
{
    setObjectName(QStringLiteral("frmFindOption"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(8, 8, 8, 8);
    auto* top = new QHBoxLayout;
    laOption = Named("laOption", new QLabel(Loc("sOption", "Option"), this));
    edOption = Named("edOption", new QLineEdit(this));
    laOption->setBuddy(edOption);
    top->addWidget(laOption);
    top->addWidget(edOption, 1);
    box->addLayout(top);
    tlAvailableOptions = new TcxTreeList(this, QStringLiteral("tlAvailableOptions"));
    tlAvailableOptions->CreateColumn(Loc("sAvailableOptions", "Available Options"), QStringLiteral("clOption"));
    tlAvailableOptions->CreateColumn(Loc("sOptionKind", "Option Kind"), QStringLiteral("clOptionKind"));
    tlAvailableOptions->CreateColumn(Loc("sCategory", "Category"), QStringLiteral("clCategory"));
    tlAvailableOptions->CreateColumn(Loc("sGroup", "Group"), QStringLiteral("clGroup"));
    tlAvailableOptions->SetEditing(false);
    tlAvailableOptions->setRootIsDecorated(false);
    tlAvailableOptions->setSortingEnabled(false);
    tlAvailableOptions->setUniformRowHeights(true);
    box->addWidget(tlAvailableOptions, 1);
    paBottom = Named("paBottom", new QWidget(this));
    auto* bottom = Unpadded(new QHBoxLayout(paBottom));
    bottom->addStretch(1);
    buShowOption =
        Named("buShowOption", new QPushButton(Loc("sShowOption", "Show Option"), paBottom));
    bottom->addWidget(buShowOption);
    box->addWidget(paBottom);

    aFind = new TAction(this, QStringLiteral("aFind"));
    aFind->SetCaption(Loc("sSearchOption", "Search Option"));
    aFind->setEnabled(false);
    // The button, a double click and the Enter key all go through this action, so they share one
    // enabled state and one way of showing the option.
    aFind->OnExecute = [this](TAction*) { ShowOption(); };
    buShowOption->setEnabled(false);
    connect(buShowOption, &QPushButton::clicked, this, [this] { aFind->Execute(); });

    FTimer = new QTimer(this);
    FTimer->setSingleShot(true);
    FTimer->setInterval(SearchDelayMs);
    connect(FTimer, &QTimer::timeout, this, [this] { Search(); });
    // The timer is not restarted while it runs, so a search comes SearchDelayMs after the first
    // change even during steady typing. Search reads the edit at that point and so includes the
    // later keystrokes.
    connect(edOption, &QLineEdit::textChanged, this, [this] {
        if (!FTimer->isActive())
            FTimer->start();
    });
    tlAvailableOptions->OnFocusedNodeChanged = [this](TcxTreeList*, TcxTreeListNode*, TcxTreeListNode* node) {
        // Each row carries its index into FMatches in the user role of column 0. No focused node
        // gives -1, which disables the command.
        SetCurrent(node ? node->data(0, Qt::UserRole).toInt() : -1);
    };
    tlAvailableOptions->OnDblClick = [this](TcxTreeList*, const TcxTreeListHitTest& hit) {
        if (hit.Node)
            aFind->Execute();
    };
    // The query's first occurrence in the highlight colours.
    tlAvailableOptions->OnCustomDrawCell = [this](TcxTreeList* tree, QPainter* painter, TcxTreeListCustomDrawInfo& info) {
        // Only unselected cells of the first column are drawn here; the others return with Done
        // unset, which leaves them to the tree.
        if (!info.Column || info.Column != tree->Columns(0) || info.Selected)
            return;
        const QString query = edOption->text().trimmed();
        // The edit can already hold newer text than the listed matches while the timer runs, so a
        // row need not contain the query.
        const int at = query.isEmpty() ? -1 : int(info.Text.indexOf(query, 0, Qt::CaseInsensitive));
        if (at < 0)
            return;
        const QFontMetrics metrics(info.Font);
        QRect r = info.Bounds.adjusted(3, 0, -2, 0);
        painter->save();
        painter->setClipRect(info.Bounds);
        painter->setFont(info.Font);
        if (info.Background.isValid())
            painter->fillRect(info.Bounds, info.Background);
        // With the query "tab" and the text "Use Tab key", at is 4 and the parts are "Use ", "Tab"
        // and " key". Each part starts where the measured width of the previous one ends.
        const QString before = info.Text.left(at), found = info.Text.mid(at, query.size()),
                      after = info.Text.mid(at + query.size());
        painter->setPen(info.TextColor.isValid() ? info.TextColor : tree->palette().color(QPalette::Text));
        painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, before);
        r.setLeft(r.left() + metrics.horizontalAdvance(before));
        const QRect mark(r.left(), r.top() + 1, metrics.horizontalAdvance(found), r.height() - 2);
        painter->fillRect(mark, tree->palette().color(QPalette::Highlight));
        painter->setPen(tree->palette().color(QPalette::HighlightedText));
        painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, found);
        r.setLeft(r.left() + mark.width());
        painter->setPen(info.TextColor.isValid() ? info.TextColor : tree->palette().color(QPalette::Text));
        painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, after);
        painter->restore();
        info.Done = true;
    };
    edOption->installEventFilter(this);
    tlAvailableOptions->installEventFilter(this);
}

// The tree is a child widget and is deleted by the base class destructor, after this class's own
// members are gone. Clearing these callbacks keeps it from calling into them during that time.
TFindOptionFrame::~TFindOptionFrame()
{
    tlAvailableOptions->OnFocusedNodeChanged = nullptr;
    tlAvailableOptions->OnCustomDrawCell = nullptr;
}

QString TFindOptionFrame::OwnerCaption() const
{
    QWidget* form = FOwner ? FOwner->window() : nullptr;
    return form ? StripAccelerators(form->windowTitle()) : QString();
}

// Fills each collection only while it is empty, so a repeated call does not double entries or move
// finders that matches point to. Each temporary dialog is destroyed right after its walk; only the
// copied texts and names remain.
void TFindOptionFrame::IndexOptions()
{
    StartWait();
    // The destructor ends the wait state on every way out, including the early return of the
    // embedded mode.
    struct TStop {
        ~TStop() { StopWait(); }
    } stop;
    if (!FStandalone) {
        if (FFinders[okOwnForm].isEmpty() && FOwner)
            IndexForm(FOwner, okOwnForm, false, FFinders[okOwnForm], FVisualOwner);
        return;
    }
    if (FFinders[okEnvironment].isEmpty())
        if (auto dialog = CreateInvisible(&IClassFactory::CreateOptionsDialog))
            IndexObject(dialog.get(), okEnvironment, true, FFinders[okEnvironment]);
    if (FFinders[okEditor].isEmpty())
        if (auto dialog = CreateInvisible(&IClassFactory::CreateEditorOptions))
            IndexObject(dialog.get(), okEditor, false, FFinders[okEditor]);
    if (FFinders[okVisual].isEmpty() && FindOptionHooks().IndexVisualOptions)
        FindOptionHooks().IndexVisualOptions(FFinders[okVisual]);
    IServerKind* kind = GetServerKind();
    const QList<TMetaDatabase*> databases = AllRegisteredDatabases();
    if (kind && kind->HasServerOptionFinders() && FFinders[okHostRegistration].isEmpty())
        if (auto form = CreateInvisible(&IClassFactory::CreateRegHostOptions, creators::kHostRegistrationDialog))
            IndexObject(form.get(), okHostRegistration, false, FFinders[okHostRegistration]);
    // Server options share the host registration collection, so they are indexed only if that is
    // still empty, and only with a connected database. Their finders keep the kind okServer, which
    // is how ShowStandalone tells them apart.
    if (kind && kind->HasServerOptionsForm() && FFinders[okHostRegistration].isEmpty() && AnyConnected(databases))
        if (auto form = CreateInvisible(&IClassFactory::CreateServerOptionsForm))
            IndexObject(form.get(), okServer, false, FFinders[okHostRegistration]);
    if (!databases.isEmpty() && FFinders[okDatabaseRegistration].isEmpty())
        if (auto form = CreateInvisible(&IClassFactory::CreateRegDBOptions, creators::kDatabaseRegistrationInfo))
            IndexObject(form.get(), okDatabaseRegistration, false, FFinders[okDatabaseRegistration]);
    // Where the server kind works with connected databases only, at least one connection is needed
    // before the properties dialog is created.
    if (kind && kind->HasDatabasePropertiesFinders() && !databases.isEmpty() &&
        !(kind->OnlyConnectedDatabases() && !AnyConnected(databases)) && FFinders[okDatabaseProperties].isEmpty())
        if (auto form = CreateInvisible(&IClassFactory::CreateDatabaseProperties))
            IndexObject(form.get(), okDatabaseProperties, false, FFinders[okDatabaseProperties]);
    // The window's toolbar and navigation bar carry the command.
    paBottom->hide();
}

// The order here is the order of the result rows. Server options need no entry of their own
// because they are stored with the host registration ones.
QList<const TOptionFinders*> TFindOptionFrame::SearchedCollections() const
{
    if (!FStandalone)
        return {&FFinders[okOwnForm]};
    return {&FFinders[okEnvironment],        &FFinders[okEditor],
            &FFinders[okVisual],             &FFinders[okHostRegistration],
            &FFinders[okDatabaseRegistration], &FFinders[okDatabaseProperties]};
}

void TFindOptionFrame::Search()
{
    // Search can also be called directly; a pending timer would then repeat the same work.
    FTimer->stop();
    auto* handler = &tlAvailableOptions->OnFocusedNodeChanged;
    // The focus callback is taken off while the rows are rebuilt, since a focus change in between
    // would set a current row that does not fit the new FMatches. It is put back before the first
    // row is focused.
    const auto saved = *handler;
    *handler = nullptr;
    tlAvailableOptions->Clear();
    FMatches = SearchOptions(SearchedCollections(), edOption->text());
    const QString own = OwnerCaption();
    tlAvailableOptions->BeginUpdate();
    for (int i = 0; i < FMatches.size(); ++i) {
        const TOptionMatch& match = FMatches[i];
        TcxTreeListNode* node = tlAvailableOptions->Add();
        node->SetTexts(0, match.Text);
        node->SetTexts(1, OptionKindText(match.Finder->OptionKind, own));
        node->SetTexts(2, match.Finder->Category);
        node->SetTexts(3, match.Finder->Group);
        node->setData(0, Qt::UserRole, i);
    }
    tlAvailableOptions->EndUpdate();
    *handler = saved;
    if (FMatches.isEmpty()) {
        SetCurrent(-1);
        return;
    }
    tlAvailableOptions->Items(0)->SetFocused(true);
    tlAvailableOptions->Items(0)->SetSelected(true);
    // Set explicitly, so the current row is right whether or not focusing the node raised the
    // callback.
    SetCurrent(0);
}

// Keeps FCurrent either -1 or a valid index into FMatches, which CurrentOption and
// CurrentOptionKind rely on when they index without a further check.
void TFindOptionFrame::SetCurrent(int row)
{
    FCurrent = row >= 0 && row < FMatches.size() ? row : -1;
    SetFindEnabled(FCurrent >= 0);
}

void TFindOptionFrame::SetFindEnabled(bool enabled)
{
    aFind->setEnabled(enabled);
    buShowOption->setEnabled(enabled);
    // Lets the host of the frame keep its own command in step with the button and the action.
    if (OnFindEnabled)
        OnFindEnabled(enabled);
}

TFoundOption TFindOptionFrame::CurrentOption() const
{
    return FCurrent >= 0 ? FoundOptionOf(FMatches[FCurrent]) : TFoundOption{};
}

int TFindOptionFrame::CurrentOptionKind() const
{
    return FCurrent >= 0 ? FMatches[FCurrent].Finder->OptionKind : -1;
}

bool TFindOptionFrame::ShowOption()
{
    if (FCurrent < 0)
        return false;
    // A copy, so the option stays valid whatever happens to the list while a dialog is open.
    const TFoundOption option = CurrentOption();
    if (option.ControlName.isEmpty())
        return false;
    // A search still pending would otherwise rebuild the list and change the current row while the
    // option is being shown.
    FTimer->stop();
    return FStandalone ? ShowStandalone(option, CurrentOptionKind()) : ShowEmbedded(option);
}

bool TFindOptionFrame::ShowEmbedded(const TFoundOption& option)
{
    // An owner that sets ShowInOwner handles the option alone and its result is returned as it is.
    // Otherwise the owner's window has to be a TfmDialogTree.
    if (ShowInOwner)
        return ShowInOwner(option);
    auto* dialog = qobject_cast<TfmDialogTree*>(FOwner ? FOwner->window() : nullptr);
    if (!dialog)
        return false;
    dialog->ApplyFoundOption(option);
    dialog->StartFocusTimer();
    return true;
}

bool TFindOptionFrame::ShowStandalone(const TFoundOption& option, int kind)
{
    IClassFactory* factory = GetClassFactory();
    StartWait();
    bool waiting = true;
    // The flag makes StopWait run once for the one StartWait, although both the branches and the
    // guard below call this.
    auto stopWait = [&waiting] {
        if (waiting)
            StopWait();
        waiting = false;
    };
    // The modal dialogs run without the wait cursor.
    struct TStop {
        std::function<void()> Run;
        ~TStop() { Run(); }
    } stop{stopWait};
    auto runDialog = [&](QObject* (IClassFactory::*make)(QObject*) const, const QString& name) {
        if (!factory)
            return false;
        // The dialog is created under the wait cursor, run without it and destroyed when the
        // lambda returns. A factory that creates nothing gives false.
        std::unique_ptr<QObject> dialog((factory->*make)(nullptr));
        stopWait();
        return dialog && factory->ExecuteWithFoundOption(dialog.get(), option, name);
    };
    bool shown = false;
    switch (kind) {
    case okEnvironment:
        shown = runDialog(&IClassFactory::CreateOptionsDialog, {});
        break;
    case okEditor:
        shown = runDialog(&IClassFactory::CreateEditorOptions, {});
        break;
    case okObjectTemplates:
        shown = runDialog(&IClassFactory::CreateObjectTemplates, {});
        break;
    case okVisual:
        stopWait();
        shown = FindOptionHooks().ShowVisualOption && FindOptionHooks().ShowVisualOption(option);
        break;
    case okHostRegistration:
    case okServer: {
        QString host;
        // The wait has to end before the name is chosen, because ChooseName may open a dialog.
        // Cancelling it leaves shown false.
        stopWait();
        if (!ChooseName(HostNames(), Loc("sSelectHost", "Select Host"), host) || !factory)
            break;
        if (kind == okServer) {
            shown = runDialog(&IClassFactory::CreateServerOptionsForm, host);
            break;
        }
        // The registration dialogs are named by their creator slots; the runner opens them.
        QObject request;
        request.setObjectName(creators::kHostRegistrationDialog);
        shown = factory->ExecuteWithFoundOption(&request, option, host);
        // Called whether or not the dialog reported success, but not when the choice of a host was
        // cancelled.
        if (OnOptionShown)
            OnOptionShown();
        break;
    }
    case okDatabaseRegistration:
    case okDatabaseProperties: {
        // The registration of a database can be edited without a connection, so the list is
        // narrowed to connected ones only for the properties.
        const bool connectedOnly = kind == okDatabaseProperties && OnlyConnected();
        QStringList names;
        QList<TMetaDatabase*> listed;
        for (TMetaDatabase* database : AllRegisteredDatabases())
            if (!connectedOnly || database->GetConnected()) {
                names << DatabaseName(database);
                listed << database;
            }
        QString chosen;
        stopWait();
        if (!ChooseName(names, Loc("sSelectDB", "Select database"), chosen) || !factory)
            break;
        // names and listed are filled in step, so the position of the chosen name leads back to
        // its database: the second name gives listed[1]. A name that is not found gives position
        // -1 and value() then returns null, in which case the chosen text itself is passed on.
        TMetaDatabase* database = listed.value(names.indexOf(chosen));
        if (kind == okDatabaseProperties) {
            shown = runDialog(&IClassFactory::CreateDatabaseProperties,
                              database ? QString::fromUtf8(database->GetAlias()) : chosen);
            break;
        }
        QObject request;
        request.setObjectName(creators::kDatabaseRegistrationInfo);
        shown = factory->ExecuteWithFoundOption(&request, option, chosen);
        if (OnOptionShown)
            OnOptionShown();
        break;
    }
    default:
        break;
    }
    return shown;
}

bool TFindOptionFrame::eventFilter(QObject* watched, QEvent* event)
{
    // The resize only triggers the new column widths; the event is still passed on to the tree.
    if (watched == tlAvailableOptions && event->type() == QEvent::Resize)
        LayoutColumns();
    if (event->type() != QEvent::KeyPress)
        return TLocalizedFrame::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == edOption) {
        // Down or Enter moves from the edit into the results, but only if there are any; with an
        // empty list the key keeps its normal effect.
        if ((key == Qt::Key_Down || key == Qt::Key_Return || key == Qt::Key_Enter) &&
            tlAvailableOptions->Count() > 0) {
            tlAvailableOptions->setFocus();
            if (!tlAvailableOptions->FocusedNode())
                tlAvailableOptions->Items(0)->SetFocused(true);
            return true;
        }
        // Only the standalone window is closed from here. Embedded, Escape is passed on to the
        // surrounding dialog.
        if (key == Qt::Key_Escape && FStandalone && OnCloseRequest) {
            OnCloseRequest();
            return true;
        }
    } else if (watched == tlAvailableOptions) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            aFind->Execute();
            return true;
        }
        if (key == Qt::Key_Escape && FStandalone && OnCloseRequest) {
            OnCloseRequest();
            return true;
        }
        // Up on the first row returns to the edit, the counterpart of Down in the edit; on other
        // rows the tree handles the key.
        if (key == Qt::Key_Up && tlAvailableOptions->FocusedNode() == tlAvailableOptions->Items(0)) {
            edOption->setFocus();
            return true;
        }
    }
    return TLocalizedFrame::eventFilter(watched, event);
}

// Gives the first column a third of the width and splits the rest evenly. A tree 310 wide leaves
// 300: the first column gets 100 and the others 67 each, 301 in all, and the 10 held back absorb
// the rounding.
void TFindOptionFrame::LayoutColumns()
{
    const int width = tlAvailableOptions->width() - 10;
    if (width <= 0)
        return;
    const int first = int(std::lround(width / 3.0));
    const int rest = int(std::lround((width - first) / 3.0));
    tlAvailableOptions->setColumnWidth(0, first);
    tlAvailableOptions->setColumnWidth(1, rest);
    tlAvailableOptions->setColumnWidth(2, rest);
    tlAvailableOptions->setColumnWidth(3, rest);
}

// Creates the frame and indexes at once, so an embedded frame should be created after the owner's
// controls exist: those added later are not in the index. With place set, the frame is added to
// the parent's layout, if it has one, before indexing.
TFindOptionFrame* CreateFindOptionFrame(QWidget* owner, QWidget* parent, bool standalone, bool place,
                                        bool visualOwner)
{
    auto* frame = CreateForm<TFindOptionFrame>(parent, standalone, owner, visualOwner);
    if (place && parent && parent->layout())
        parent->layout()->addWidget(frame);
    frame->IndexOptions();
    ApplyCurrentAppearance(frame);
    AdjustControlsToServer(frame, nullptr, false);
    return frame;
}

} // namespace harlock
