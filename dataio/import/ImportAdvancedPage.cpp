/*
 * Builds three radio groups and a two-sided column list, and carries their state to and from the
 * import engine. LoadFrom and ShowKeyColumns fill the controls; after that a click or a moved
 * column writes into the bound engine, and StoreInto writes the same values in one go. Button ids
 * tie the groups to the engine: they are cast to the import mode, index kModeTypes or pick the add
 * type. Key columns go through SyncKeyColumns on both paths, so keys that neither list shows
 * survive.
 */
#include "dataio/import/ImportAdvancedPage.h"

#include "dataio/import/ImportEngine.h"
#include "foundation/locale/LanguageSource.h"
#include "shell/controls/dnDualList.h"
#include "widgets/treelist/TreeList.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace harlock {

namespace {

// The buttons of rgImportModeType in their order.
constexpr TImportModeType kModeTypes[] = {imtSingleCommands, imtUniversal, imtBatchInsert};

// A type missing from kModeTypes falls back to button 0, so LoadFrom can use the button it looks
// up without a null check.
int ModeTypeButton(TImportModeType type)
{
    for (int i = 0; i < 3; ++i)
        if (kModeTypes[i] == type)
            return i;
    return 0;
}

// A caption's equal in a list, ignoring case; -1 when none.
qsizetype IndexOfName(const QStringList& names, const QString& name)
{
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

TImportAdvancedPage::TImportAdvancedPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsImportAdvanced"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    // The box and its button group get the same object name. A button's id is its position in
    // items, which the handlers, LoadFrom and StoreInto rely on.
    const auto radioGroup = [this, top](QGroupBox*& box, QButtonGroup*& group, const char* name,
                                        const QString& caption, const QStringList& items) {
        box = new QGroupBox(caption, this);
        box->setObjectName(QLatin1String(name));
        group = new QButtonGroup(box);
        group->setObjectName(QLatin1String(name));
        auto* boxLayout = new QVBoxLayout(box);
        for (int i = 0; i < items.size(); ++i) {
            auto* radio = new QRadioButton(items[i], box);
            group->addButton(radio, i);
            boxLayout->addWidget(radio);
        }
        boxLayout->addStretch();
        top->addWidget(box);
    };
    // The caption order must match the values of TSorrelMode, since the id is cast to it directly:
    // the third button, id 2, becomes TSorrelMode(2).
    radioGroup(gbImportMode, rgImportMode, "rgImportMode", Loc("sImportMode", "Import mode"),
               {Loc("sInsertAll", "Insert all"), Loc("sInsertNew", "Insert new"),
                Loc("sUpdate", "Update"), Loc("sUpdateOrInsert", "Update or insert"),
                Loc("sDelete", "Delete"), Loc("sDeleteOrInsert", "Delete or insert")});
    radioGroup(gbImportModeType, rgImportModeType, "rgImportModeType",
               Loc("sImportTypeGroup", "Import type"),
               {Loc("sSingleCommands", "Single commands"),
                Loc("sUniversalMode", "Universal mode"), Loc("sBatchInsert", "Batch insert")});
    radioGroup(gbAddType, rgAddType, "rgAddType", Loc("sAddType", "Add type"),
               {Loc("sInsert", "Insert"), Loc("sAppend", "Append")});
    // The hidden group still has its buttons, so LoadFrom and StoreInto carry the add type through
    // it like the other settings.
    gbAddType->hide();
    top->addStretch();
    layout->addLayout(top);
    layout->addWidget(new QLabel(Loc("sKeyColumns", "Key columns"), this));
    dlKeyColumns = new TExtraDualList(this, QStringLiteral("dlKeyColumns"));
    dlKeyColumns->SetLeftCaption(Loc("sAvailableColumns", "Available columns"));
    dlKeyColumns->SetRightCaption(Loc("sSelectedColumns", "Selected columns"));
    layout->addWidget(dlKeyColumns, 1);

    // idClicked comes from user clicks and not from setChecked, so LoadFrom does not write back
    // into the engine through these handlers.
    connect(rgImportMode, &QButtonGroup::idClicked, this, [this](int id) {
        if (Live())
            Bound()->Options()->ImportMode = TSorrelMode(id);
    });
    connect(rgImportModeType, &QButtonGroup::idClicked, this, [this](int id) {
        if (Live() && id >= 0 && id < 3)
            Bound()->ImportModeType = kModeTypes[id];
    });
    connect(rgAddType, &QButtonGroup::idClicked, this, [this](int id) {
        if (Live())
            Bound()->Options()->AddType = id == 0 ? qatInsert : qatAppend;
    });
    // The focus stays in the list items moved from while it has any.
    const auto moved = [this](bool added) {
        if (Bound())
            SyncKeyColumns(Bound()->Options()->KeyColumns);
        auto* from = added ? dlKeyColumns->AvailableList() : dlKeyColumns->SelectedList();
        auto* to = added ? dlKeyColumns->SelectedList() : dlKeyColumns->AvailableList();
        (from->Count() > 0 ? from : to)->setFocus();
    };
    dlKeyColumns->AfterItemAdded = [moved](TExtraDualList*) { moved(true); };
    dlKeyColumns->AfterItemRemoved = [moved](TExtraDualList*) { moved(false); };
}

void TImportAdvancedPage::LoadFrom(const TImportEngine& engine)
{
    const TImportOptions* options = engine.Options();
    // A mode without a button leaves the current choice standing; the other two lookups map to an
    // existing id, so they need no such check.
    if (QAbstractButton* b = rgImportMode->button(int(options->ImportMode)))
        b->setChecked(true);
    rgImportModeType->button(ModeTypeButton(engine.ImportModeType))->setChecked(true);
    rgAddType->button(options->AddType == qatInsert ? 0 : 1)->setChecked(true);
}

void TImportAdvancedPage::StoreInto(TImportEngine& engine) const
{
    TImportOptions* options = engine.Options();
    // checkedId is -1 while no button is checked; the engine then keeps its value, and kModeTypes
    // is not indexed with -1.
    if (rgImportMode->checkedId() >= 0)
        options->ImportMode = TSorrelMode(rgImportMode->checkedId());
    if (rgImportModeType->checkedId() >= 0)
        engine.ImportModeType = kModeTypes[rgImportModeType->checkedId()];
    if (rgAddType->checkedId() >= 0)
        options->AddType = rgAddType->checkedId() == 0 ? qatInsert : qatAppend;
    SyncKeyColumns(options->KeyColumns);
}

void TImportAdvancedPage::ShowKeyColumns(const QStringList& map, const QStringList& fields,
                                         const QStringList& keys)
{
    dlKeyColumns->BeginUpdate();
    dlKeyColumns->Clear();
    for (const QString& line : map) {
        // The field name is the part before the first '=': "ID=3" gives "ID". The position found
        // in fields goes along with the item, and the caption takes the spelling used in fields
        // rather than the one in the map.
        const int index = int(IndexOfName(fields, line.section(QLatin1Char('='), 0, 0)));
        if (index < 0)
            continue;
        if (keys.contains(fields[index], Qt::CaseInsensitive))
            dlKeyColumns->AddSelectedItem(fields[index], -1, index);
        else
            dlKeyColumns->AddSourceItem(fields[index], -1, index);
    }
    dlKeyColumns->EndUpdate();
}

// The mode is read from the engine and not from the radio buttons, while the selection is read
// from the list.
bool TImportAdvancedPage::KeyColumnsDone(const TImportEngine& engine) const
{
    return engine.Options()->ImportMode == qimInsertAll ||
           dlKeyColumns->SelectedList()->Count() > 0;
}

// Works by difference instead of rebuilding the list: with keys A, X, available a, B and selected
// C, A goes, X stays because neither list shows it, and C is appended. Keys already present and
// selected keep their place and spelling.
void TImportAdvancedPage::SyncKeyColumns(QStringList& keys) const
{
    TcxTreeList* available = dlKeyColumns->AvailableList();
    for (int i = 0; i < available->Count(); ++i)
        keys.removeIf([&](const QString& k) {
            return k.compare(available->Items(i)->Texts(0), Qt::CaseInsensitive) == 0;
        });
    TcxTreeList* selected = dlKeyColumns->SelectedList();
    for (int i = 0; i < selected->Count(); ++i)
        if (!keys.contains(selected->Items(i)->Texts(0), Qt::CaseInsensitive))
            keys.append(selected->Items(i)->Texts(0));
}

} // namespace harlock
