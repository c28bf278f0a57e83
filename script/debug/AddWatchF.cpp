/*
 * Lets the user choose which variables of one activation are watched by moving them between two
 * lists. SetVariables fills the lists from the caller's vector and tags each entry with its index
 * there; Store walks both lists and writes the Watched flags back through those indexes. The
 * vector is only borrowed: it must stay alive and keep its order until Store has run.
 */
#include "script/debug/AddWatchF.h"

#include "script/debug/DebugVars.h"
#include "shell/TolvBaseF.h"
#include "shell/controls/dnDualList.h"
#include "shell/dialogs/OkCancelFr.h"
#include "widgets/treelist/TreeList.h"

#include <QVBoxLayout>

namespace harlock {

TfmAddWatch::TfmAddWatch(QWidget* parent) : TfmDialog(parent)
{
    setObjectName(QStringLiteral("fmAddWatch"));
    setWindowTitle(QStringLiteral("Add Watch"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    dlWatches = new TExtraDualList(this, QStringLiteral("dlWatches"));
    dlWatches->SetRightCaption(QStringLiteral("Selected"));
    dlWatches->SetButtonCaptions({QStringLiteral("Add all"), QStringLiteral("Add selected"),
                                  QStringLiteral("Remove selected"), QStringLiteral("Remove all")});
    outer->addWidget(dlWatches, 1);
    frmOkCancel = CreateForm<TOkCancelFrame>(this);
    frmOkCancel->setObjectName(QStringLiteral("frmOkCancel"));
    outer->addWidget(frmOkCancel);
    resize(480, 340);
}

void TfmAddWatch::SetVariables(std::vector<TVarInfo>* variables)
{
    FVariables = variables;
    dlWatches->Clear();
    for (size_t i = 0; i < variables->size(); ++i) {
        const TVarInfo& v = (*variables)[i];
        // A skipped variable is in neither list, so Store leaves its flag alone. The indexes still
        // count it: if it is entry 0, the next variable carries 1.
        if (v.Name == DbKeyVariable)
            continue;
        const int image = v.Kind == TVarInfo::vkInput ? 216 : v.Kind == TVarInfo::vkOutput ? 217 : 215;
        if (v.Watched)
            dlWatches->AddSelectedItem(v.Name, image, int(i));
        else
            dlWatches->AddSourceItem(v.Name, image, int(i));
    }
}

void TfmAddWatch::Store()
{
    if (!FVariables)
        return;
    auto apply = [this](TcxTreeList* list, bool watched) {
        for (int i = 0; i < list->Count(); ++i) {
            // Items that carry no usable index are passed over instead of writing outside the
            // vector.
            const int index = TExtraDualList::ItemData(list->Items(i));
            if (index >= 0 && size_t(index) < FVariables->size())
                (*FVariables)[size_t(index)].Watched = watched;
        }
    };
    apply(dlWatches->AvailableList(), false);
    apply(dlWatches->SelectedList(), true);
}

bool ShowAddWatch(std::vector<TVarInfo>& variables)
{
    std::unique_ptr<TfmAddWatch> form(CreateForm<TfmAddWatch>(GetMainForm()));
    form->SetVariables(&variables);
    if (form->exec() != QDialog::Accepted)
        return false;
    form->Store();
    return true;
}

} // namespace harlock
