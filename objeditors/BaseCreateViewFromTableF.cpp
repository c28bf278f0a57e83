/*
 * Builds the form that writes a view over a table or procedure and, for a table, up to three
 * BEFORE triggers. Edits to the view name, the ticked columns and the trigger boxes arrive at
 * small handlers, which call the Generate methods that a subclass implements. FShown holds back
 * the name and column handlers until the form is shown. FActivePart follows the current page and
 * decides which editor frame and page the base form gets. FFromProcedure swaps the trigger boxes
 * for the parameter frame and switches the trigger handler off.
 */
#include "objeditors/BaseCreateViewFromTableF.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBMeta.h"
#include "shell/dialogs/OkCancelFr.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/execution/IBInputParamsF.h"
#include "widgets/core/Controls.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace harlock {

namespace {

// Makes a page that holds nothing but an editor frame and hands the frame back through the
// reference. The page starts hidden; chBeforeInsertPropertiesChange shows it when its box is
// ticked.
TTabSheet* AddTextPage(TfmDialogTree* dialog, const QString& name, const QString& caption, int tag,
                       TEditFrame*& frame, const QString& frameName)
{
    TTabSheet* page = dialog->AddPage(name, caption, tag, -1, 549013);
    auto* box = new QVBoxLayout(page);
    box->setContentsMargins(8, 8, 8, 8);
    frame = new TEditFrame(page);
    frame->setObjectName(frameName);
    box->addWidget(frame);
    page->SetTabVisible(false);
    return page;
}

} // namespace

TfmBaseViewFromTable::TfmBaseViewFromTable(QWidget* parent) : TfmObjFromTable(parent)
{
    setObjectName(QStringLiteral("fmBaseViewFromTable"));
    setWindowTitle(Loc("sCreateView", "Create View"));
    HelpContext = 549010;
    tsOptions->SetTag(1000);
    tsOptions->setProperty("HelpContext", 549011);

    paTriggers = Named("paTriggers", new QWidget(paOptions));
    auto* triggersBox = Unpadded(new QVBoxLayout(paTriggers));
    gbTriggers =
        Named("gbTriggers", new QGroupBox(Loc("sTriggersGroup", " Triggers "), paTriggers));
    auto* boxes = new QVBoxLayout(gbTriggers);
    // Makes one trigger box. The tag is the link between box and trigger: the shared handler reads
    // it to pick the page and the generator, so 1, 2 and 3 must keep meaning insert, update and
    // delete there.
    auto box = [this, boxes](const QString& name, const char* id, const char* caption, int tag) {
        auto* check = new QCheckBox(Loc(id, caption), gbTriggers);
        check->setObjectName(name);
        check->setProperty("Tag", tag);
        boxes->addWidget(check);
        connect(check, &QCheckBox::toggled, this, [this, check] { chBeforeInsertPropertiesChange(check); });
        return check;
    };
    chBeforeInsert = box(QStringLiteral("chBeforeInsert"), "sBeforeInsert", "Before Insert", 1);
    chBeforeDelete = box(QStringLiteral("chBeforeDelete"), "sBeforeDelete", "Before Delete", 3);
    chBeforeUpdate = box(QStringLiteral("chBeforeUpdate"), "sBeforeUpdate", "Before Update", 2);
    triggersBox->addWidget(gbTriggers);
    triggersBox->addStretch(1);
    paOptions->layout()->addWidget(paTriggers);

    paParams = Named("paParams", new QWidget(paOptions));
    auto* paramsBox = Unpadded(new QVBoxLayout(paParams));
    gbParams = Named("gbParams",
                     new QGroupBox(Loc("sProcParamsGroup", " Procedure parameters "), paParams));
    frmParams = Named("frmParams", new TIBInputParamsFrame(gbParams));
    (new QVBoxLayout(gbParams))->addWidget(frmParams);
    paramsBox->addWidget(gbParams);
    paOptions->layout()->addWidget(paParams);
    paParams->hide();

    tsInfo = AddPage(QStringLiteral("tsInfo"), Loc("sViewInfo", "View info"), 2001, -1, 549012);
    auto* info = new QVBoxLayout(tsInfo);
    info->setContentsMargins(8, 8, 8, 8);
    auto* nameRow = new QHBoxLayout;
    laViewName = Named("laViewName", new QLabel(Loc("sName", "Name"), tsInfo));
    edViewName = Named("edViewName", new QLineEdit(tsInfo));
    laViewName->setBuddy(edViewName);
    nameRow->addWidget(laViewName);
    nameRow->addWidget(edViewName, 1);
    info->addLayout(nameRow);
    spViewText = Named("spViewText", new QSplitter(Qt::Vertical, tsInfo));
    tlFields = CreateColumnList(spViewText, QStringLiteral("tlFields"));
    frmViewText = Named("frmViewText", new TEditFrame(spViewText));
    spViewText->addWidget(tlFields);
    spViewText->addWidget(frmViewText);
    spViewText->setChildrenCollapsible(false);
    info->addWidget(spViewText, 1);
    connect(edViewName, &QLineEdit::textChanged, this, [this] { edViewNamePropertiesChange(); });
    // Only an edit in the first column, the tick, changes which fields go into the texts. Edits in
    // other columns regenerate nothing.
    tlFields->OnEdited = [this](TcxTreeList*, TcxTreeListNode*, TcxTreeListColumn* column, const QString&,
                                const QString&) {
        if (column->ItemIndex() == 0)
            tlFieldsCheckedPropertiesChange();
    };

    tsInsert = AddTextPage(this, QStringLiteral("tsInsert"), Loc("sBeforeInsertPage", "Before insert"), 3000,
                           frmBeforeInsert, QStringLiteral("frmBeforeInsert"));
    tsUpdate = AddTextPage(this, QStringLiteral("tsUpdate"), Loc("sBeforeUpdatePage", "Before update"), 4000,
                           frmBeforeUpdate, QStringLiteral("frmBeforeUpdate"));
    tsDelete = AddTextPage(this, QStringLiteral("tsDelete"), Loc("sBeforeDeletePage", "Before delete"), 5000,
                           frmBeforeDelete, QStringLiteral("frmBeforeDelete"));
    connect(pcPages, &QTabWidget::currentChanged, this, [this] { pcPagesChange(); });
    // A change in the parameters takes the same path as a change of the view name: it checks the
    // OK button and rewrites the view text.
    frmParams->FOnChange = [this] { edViewNamePropertiesChange(); };
    // The name must match the one used in LayoutRestored and SaveLayout, or the splitter ratio
    // would have no stored value of its own.
    AddStoredValue(QStringLiteral("ViewSplRatio"), QString());
}

QString TfmBaseViewFromTable::GetStorageSection(int) const
{
    return QStringLiteral("ViewFromTable");
}

// The base class restores its layout first and the splitter ratio is applied after it. SaveLayout
// runs in the opposite order, so the ratio is put in before the base class saves.
void TfmBaseViewFromTable::LayoutRestored()
{
    TfmObjFromTable::LayoutRestored();
    RestoreSplitterRatio(spViewText, QStringLiteral("ViewSplRatio"));
}

void TfmBaseViewFromTable::SaveLayout()
{
    SaveSplitterRatio(spViewText, QStringLiteral("ViewSplRatio"));
    TfmObjFromTable::SaveLayout();
}

// Switches between a table and a procedure as the source. The trigger pages are hidden in both
// directions, the parameters show only for a procedure and the trigger boxes only for a table. The
// category tree is rebuilt last, when the pages have their final visibility.
void TfmBaseViewFromTable::SetFromProcedure(bool value)
{
    if (FFromProcedure == value)
        return;
    FFromProcedure = value;
    for (TTabSheet* page : {tsInsert, tsUpdate, tsDelete})
        page->SetTabVisible(false);
    paParams->setVisible(value);
    paTriggers->setVisible(!value);
    BuildCategoryTree();
}

// Picks the editor by FActivePart. Other values than the three trigger parts fall back to the view
// text, so the result is the view's frame even on a page without an editor.
TEditFrame* TfmBaseViewFromTable::GetActiveEditFrame() const
{
    switch (FActivePart) {
    case vpInsert:
        return frmBeforeInsert;
    case vpUpdate:
        return frmBeforeUpdate;
    case vpDelete:
        return frmBeforeDelete;
    default:
        return frmViewText;
    }
}

TTabSheet* TfmBaseViewFromTable::GetActivePage() const
{
    switch (FActivePart) {
    case vpInsert:
        return tsInsert;
    case vpUpdate:
        return tsUpdate;
    case vpDelete:
        return tsDelete;
    default:
        return tsInfo;
    }
}

// Regenerates once after the whole list is checked, through the same handler that a single tick
// uses.
void TfmBaseViewFromTable::CheckColumns(int mode)
{
    CheckListColumns(tlFields, mode);
    tlFieldsCheckedPropertiesChange();
}

void TfmBaseViewFromTable::FillColumnLists()
{
    // The update bracket covers the whole fill, so the list is not redrawn for each added column.
    tlFields->BeginUpdate();
    TfmObjFromTable::FillColumnLists();
    tlFields->EndUpdate();
}

// The index is not used, since there is a single list to fill.
void TfmBaseViewFromTable::AddColumn(TMetaObject* column, int)
{
    AddColumnNode(tlFields, column, true, -1);
}

void TfmBaseViewFromTable::GenerateTexts()
{
    GenerateViewText();
}

// Turns the list's rows into the field lines with the shared builder; a subclass can override this
// for another layout.
QString TfmBaseViewFromTable::BuildFieldList() const
{
    return harlock::BuildViewFieldList(ColumnRows(tlFields));
}

// Shows or hides the trigger page that belongs to the box. Does nothing for a procedure source or
// a null box. With tag 2, for example, ticking shows tsUpdate and writes the update trigger, and
// clearing the tick hides the page but keeps its text.
void TfmBaseViewFromTable::chBeforeInsertPropertiesChange(QCheckBox* box)
{
    if (FFromProcedure || !box)
        return;
    const int tag = box->property("Tag").toInt();
    TTabSheet* page = tag == 1 ? tsInsert : tag == 2 ? tsUpdate : tsDelete;
    page->SetTabVisible(box->isChecked());
    if (box->isChecked()) {
        if (tag == 1)
            GenerateInsertTrigger();
        else if (tag == 2)
            GenerateUpdateTrigger();
        else
            GenerateDeleteTrigger();
    }
    // The tree is rebuilt after the page has changed visibility, so that it can take in the new
    // set of pages.
    BuildCategoryTree();
    UpdateOkButton();
}

// The OK button is updated even before the form is shown, but the text is generated only
// afterwards.
void TfmBaseViewFromTable::edViewNamePropertiesChange()
{
    UpdateOkButton();
    if (FShown)
        GenerateViewText();
}

// Rewrites the view and then just the triggers whose boxes are ticked. Before the form is shown it
// does nothing, so ticks set while the lists are filled cost no generation.
void TfmBaseViewFromTable::tlFieldsCheckedPropertiesChange()
{
    if (!FShown)
        return;
    GenerateViewText();
    if (chBeforeInsert->isChecked())
        GenerateInsertTrigger();
    if (chBeforeUpdate->isChecked())
        GenerateUpdateTrigger();
    if (chBeforeDelete->isChecked())
        GenerateDeleteTrigger();
}

// A page that is not one of the three trigger pages counts as the view, and that includes the
// options page.
void TfmBaseViewFromTable::pcPagesChange()
{
    TTabSheet* page = pcPages->ActivePage();
    FActivePart = page == tsDelete ? vpDelete : page == tsUpdate ? vpUpdate : page == tsInsert ? vpInsert : vpView;
}

// A name of spaces only is trimmed to nothing and keeps OK disabled. The frame and button are
// tested first because the name handler can run at any stage of the form's life.
void TfmBaseViewFromTable::UpdateOkButton()
{
    if (frmOkCancel && frmOkCancel->buOK)
        frmOkCancel->buOK->setEnabled(!edViewName->text().trimmed().isEmpty());
}

} // namespace harlock
