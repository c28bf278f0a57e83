/*
 * Lets the user move database objects between an available list and a print list, and choose per
 * object which categories of detail get printed. FAvailable and FPrintObjects hold the data; the
 * two trees are rebuilt from them, and each node carries the index of its entry. A change
 * therefore goes to the lists first and is followed by FillAvailable or FillPrintList, so that the
 * indices match again. The category boxes edit the bits of Flags on the selected print objects.
 * AddObjectsTo finally hands the sorted objects with their flags to the report module.
 */
#include "reports/BasePrintMetadataF.h"

#include "reports/BaseFRModule.h"
#include "widgets/core/Controls.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace harlock {

namespace {

// The object kinds of the kind commands' tags 1 to 85.
const int TagKinds[] = {2,   28,  27,  64,  58,  60,  5,   59,  53,  55,  57,  56,  63,  65,  3,   26,  10,
                        54,  85,  103, 81,  107, 108, 109, 110, 105, 87,  89,  137, 139, 140, 141, 142, 143,
                        144, 145, 181, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 177, 179, 156, 157,
                        107, 189, 190, 191, 143, 193, 147, 64,  188, 194, 120, 287, 289, 291, 285, 144, 309,
                        311, 128, 254, 155, 291, 337, 335, 333, 319, 387, 110, 352, 194, 396, 410, 426, 427};

} // namespace

// Tags count from 1, so tag 1 gives the first entry, 2, and tag 85 the last, 427; anything outside
// gives -1. Some kinds occur under several tags, for example 64 under 4 and 59, so a kind does not
// lead back to one tag.
int TfmBasePrintMetadata::TagToKind(int tag)
{
    constexpr int count = int(sizeof(TagKinds) / sizeof(TagKinds[0]));
    return tag >= 1 && tag <= count ? TagKinds[tag - 1] : -1;
}

TfmBasePrintMetadata::TfmBasePrintMetadata(QWidget* parent) : TfmBaseDBDependTool(parent)
{
    SetObjectName(QStringLiteral("Print Metadata"));
    auto* layout = new QVBoxLayout(ClientPanel());
    layout->setContentsMargins(4, 4, 4, 4);
    FToolRow = Named("paTools", new QWidget(ClientPanel()));
    layout->addWidget(FToolRow);

    auto* lists = new QSplitter(Qt::Horizontal, ClientPanel());
    // Builds one titled list and adds it to the splitter at once, so the order of the calls fixes
    // the order on screen. The tree and label come in as references to pointers because the lambda
    // fills the members.
    const auto side = [&](TcxTreeList*& tree, QLabel*& title, const char* name, const char* second) {
        auto* box = new QWidget(lists);
        auto* column = Unpadded(new QVBoxLayout(box));
        title = new QLabel(box);
        column->addWidget(title);
        tree = Named(name, new TcxTreeList(box));
        tree->CreateColumn(QStringLiteral("Name"));
        tree->CreateColumn(QLatin1String(second));
        tree->SetMultiSelect(true);
        tree->SetEditing(false);
        tree->header()->setStretchLastSection(true);
        tree->setRootIsDecorated(false);
        column->addWidget(tree);
        lists->addWidget(box);
    };
    side(tlAvailable, laAvailable, "tlAvailable", "Description");
    auto* middle = new QWidget(lists);
    auto* buttons = new QVBoxLayout(middle);
    buttons->addStretch();
    const auto button = [&](QToolButton*& target, const char* name, const char* text,
                            const char* hint) {
        target = Named(name, new QToolButton(middle));
        target->setText(QLatin1String(text));
        target->setToolTip(QLatin1String(hint));
        buttons->addWidget(target);
    };
    button(buAdd, "buAdd", ">", "Add selected objects");
    button(buAddAll, "buAddAll", ">>", "Add all objects");
    button(buRemove, "buRemove", "<", "Remove selected objects");
    button(buRemoveAll, "buRemoveAll", "<<", "Remove all objects");
    buttons->addStretch();
    lists->addWidget(middle);
    side(tlPrint, laPrint, "tlPrint", "Type");
    // The splitter holds the available list at 0, the buttons at 1 and the print list at 2. Only
    // the lists get a stretch factor, so they take the extra width.
    lists->setStretchFactor(0, 1);
    lists->setStretchFactor(2, 1);
    layout->addWidget(lists, 1);

    gbCategories = new QGroupBox(QStringLiteral(" Categories for printing "), ClientPanel());
    CreateCategoryBoxes(gbCategories, QStringLiteral("&Fields/Params"), QStringLiteral("Foreign Keys"));
    // The boxes must exist before this loop. Each one carries its bit number in the "Tag"
    // property, and clicked, unlike a state signal, is not emitted when UpdateCategoryBoxes sets
    // the state from code.
    for (QCheckBox* box : CategoryBoxes()) {
        const int bit = box->property("Tag").toInt();
        connect(box, &QCheckBox::clicked, this, [this, bit] { CategoryClicked(bit); });
    }
    layout->addWidget(gbCategories);

    connect(buAdd, &QToolButton::clicked, this, [this] { AddSelected(false); });
    connect(buAddAll, &QToolButton::clicked, this, [this] { AddSelected(true); });
    connect(buRemove, &QToolButton::clicked, this, [this] { RemoveSelected(false); });
    connect(buRemoveAll, &QToolButton::clicked, this, [this] { RemoveSelected(true); });
    tlAvailable->OnDblClick = [this](TcxTreeList*, const TcxTreeListHitTest&) { AddSelected(false); };
    tlPrint->OnDblClick = [this](TcxTreeList*, const TcxTreeListHitTest&) { RemoveSelected(false); };
    connect(tlPrint, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateCategoryBoxes(); });
}

TfmBasePrintMetadata::~TfmBasePrintMetadata() = default;

// The base class is asked first; even if it agrees, the window stays open while a build is
// running.
bool TfmBasePrintMetadata::FormCloseQuery()
{
    return TfmBaseDBDependTool::FormCloseQuery() && !Building();
}

// Sorts a copy, so the indices stored in the print tree stay valid. Names that differ only in case
// keep the order in which they were added.
QList<TPrintObject> TfmBasePrintMetadata::SortedPrintObjects() const
{
    QList<TPrintObject> sorted = FPrintObjects;
    std::stable_sort(sorted.begin(), sorted.end(), [](const TPrintObject& a, const TPrintObject& b) {
        return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
    });
    return sorted;
}

void TfmBasePrintMetadata::AddObjectsTo(TdmBaseFastRep& module) const
{
    for (const TPrintObject& object : SortedPrintObjects())
        module.AddObjectToPrint(object.Name, object.Kind, object.Flags);
}

// The same name may appear once for each kind, and the name comparison is case-sensitive, unlike
// the sort.
bool TfmBasePrintMetadata::IsInPrintList(const QString& name, int kind) const
{
    for (const TPrintObject& object : FPrintObjects)
        if (object.Kind == kind && object.Name == name)
            return true;
    return false;
}

void TfmBasePrintMetadata::FillAvailable(const QList<TPrintObject>& objects)
{
    FAvailable = objects;
    tlAvailable->BeginUpdate();
    tlAvailable->Clear();
    for (int i = 0; i < FAvailable.size(); ++i) {
        TcxTreeListNode* node = tlAvailable->Add();
        node->SetTexts(0, FAvailable[i].Name);
        node->SetTexts(1, FAvailable[i].Description);
        // The position in FAvailable is what TakePicked later reads back through PrintIndex.
        node->setData(0, Qt::UserRole, i);
    }
    tlAvailable->EndUpdate();
    tlAvailable->resizeColumnToContents(0);
}

void TfmBasePrintMetadata::FillPrintList()
{
    tlPrint->BeginUpdate();
    tlPrint->Clear();
    for (int i = 0; i < FPrintObjects.size(); ++i) {
        TcxTreeListNode* node = tlPrint->Add();
        node->SetTexts(0, FPrintObjects[i].Name);
        node->SetTexts(1, KindCaption(FPrintObjects[i].Kind));
        node->setData(0, Qt::UserRole, i);
    }
    tlPrint->EndUpdate();
    tlPrint->resizeColumnToContents(0);
    // The rebuilt tree has no selection, so the boxes now describe all the chosen objects.
    UpdateCategoryBoxes();
    UpdateTitles();
}

int TfmBasePrintMetadata::PrintIndex(TcxTreeListNode* node) const
{
    return node ? node->data(0, Qt::UserRole).toInt() : -1;
}

// Splits the list by the nodes' stored indices: with A, B, C and nodes 0 and 2 selected, taken
// receives A and C, and from keeps B. Both keep list order, whatever order the user selected in.
// With nothing picked it returns false and leaves both lists untouched. The caller must refill the
// tree afterwards, since its indices are then out of date.
bool TfmBasePrintMetadata::TakePicked(TcxTreeList* list, bool all, QList<TPrintObject>& from,
                                      QList<TPrintObject>& taken) const
{
    QList<int> picked;
    for (int i = 0; i < list->Count(); ++i)
        if (all || list->Items(i)->Selected())
            picked << PrintIndex(list->Items(i));
    if (picked.isEmpty())
        return false;
    QList<TPrintObject> rest;
    for (int i = 0; i < from.size(); ++i)
        (picked.contains(i) ? taken : rest) << from[i];
    from = rest;
    return true;
}

// An object already chosen is ignored, so its flags survive a second call.
void TfmBasePrintMetadata::AddPrintObject(const QString& name, int kind, const QString& description)
{
    if (IsInPrintList(name, kind))
        return;
    FPrintObjects << TPrintObject{name, kind, description, DefaultOptions(kind)};
    FillPrintList();
}

void TfmBasePrintMetadata::AddSelected(bool all)
{
    QList<TPrintObject> rest = FAvailable;
    QList<TPrintObject> taken;
    if (!TakePicked(tlAvailable, all, rest, taken))
        return;
    for (TPrintObject& object : taken) {
        // Flags start from the kind's defaults each time, so an object that was removed and added
        // again loses its earlier category choices.
        object.Flags = DefaultOptions(object.Kind);
        FPrintObjects << object;
    }
    FillAvailable(rest);
    FillPrintList();
}

void TfmBasePrintMetadata::RemoveSelected(bool all)
{
    QList<TPrintObject> taken;
    if (!TakePicked(tlPrint, all, FPrintObjects, taken))
        return;
    QList<TPrintObject> available = FAvailable;
    // Back to the available list when its kind is shown.
    for (const TPrintObject& object : taken)
        if (KindShown(object.Kind))
            available << object;
    // Returned objects stand at the end of the available list, not at their former place.
    FillAvailable(available);
    FillPrintList();
}

QList<int> TfmBasePrintMetadata::BoxTargets() const
{
    // The selected chosen objects; without a selection every chosen object.
    QList<int> targets;
    for (TcxTreeListNode* node : tlPrint->Selections())
        targets << PrintIndex(node);
    if (targets.isEmpty())
        for (int i = 0; i < FPrintObjects.size(); ++i)
            targets << i;
    return targets;
}

// A box is enabled when at least one target can have its option. Its state compares the number of
// targets with the bit set to all targets: 0 of 3 is unchecked, 3 of 3 checked, 2 of 3 partial.
void TfmBasePrintMetadata::UpdateCategoryBoxes()
{
    FUpdatingBoxes = true;
    const QList<int> selected = BoxTargets();
    for (int bit = 0; bit <= 6; ++bit) {
        QCheckBox* box = CategoryBox(bit);
        int applicable = 0, set = 0;
        for (int index : selected) {
            const TPrintObject& object = FPrintObjects.at(index);
            applicable += CanHaveOption(object.Kind, bit) ? 1 : 0;
            set += (object.Flags >> bit) & 1;
        }
        if (selected.isEmpty()) {
            // Nothing chosen: what an object of the shown kind starts with, greyed.
            const int kind = BoxesKind();
            box->setEnabled(false);
            box->setCheckState((DefaultOptions(kind) >> bit) & 1 ? Qt::Checked : Qt::Unchecked);
            box->setProperty("ShownState", int(box->checkState()));
            continue;
        }
        box->setEnabled(applicable > 0);
        box->setCheckState(set == 0                      ? Qt::Unchecked
                           : set == int(selected.size()) ? Qt::Checked
                                                         : Qt::PartiallyChecked);
        // Qt changes a box's state before it emits clicked, so CategoryClicked needs this record
        // of what was shown before the click.
        box->setProperty("ShownState", int(box->checkState()));
    }
    FUpdatingBoxes = false;
}

void TfmBasePrintMetadata::CategoryClicked(int bit)
{
    if (FUpdatingBoxes)
        return;
    QCheckBox* box = CategoryBox(bit);
    // A box that showed its bit on every selected object clears it, else sets it.
    const bool on = box->property("ShownState").toInt() != int(Qt::Checked);
    for (int index : BoxTargets()) {
        TPrintObject& object = FPrintObjects[index];
        // Clearing applies to every target, while setting skips kinds that cannot have the option.
        // For bit 2, flags 5 become 1 when cleared, and 1 becomes 5 when set.
        if (!on)
            object.Flags &= uint16_t(~(1u << bit));
        else if (CanHaveOption(object.Kind, bit))
            object.Flags |= uint16_t(1u << bit);
    }
    // Replaces the state Qt gave the clicked box with the one worked out from the flags, and
    // records it for the next click.
    UpdateCategoryBoxes();
}

// Without a database the title stays plain; otherwise the alias, read as UTF-8, follows in
// brackets.
void TfmBasePrintMetadata::UpdateCaption()
{
    QString caption = QStringLiteral("Print Metadata");
    if (TMetaDatabase* db = GetDatabase())
        caption += QStringLiteral(" - [%1]").arg(QString::fromUtf8(db->GetAlias()));
    setWindowTitle(caption);
    TfmBaseDBDependTool::UpdateCaption();
}

} // namespace harlock
