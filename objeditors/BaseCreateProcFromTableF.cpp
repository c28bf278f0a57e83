#include "objeditors/BaseCreateProcFromTableF.h"

#include "foundation/locale/LanguageSource.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "shell/dialogs/OkCancelFr.h"
#include "sqleditor/EditFm.h"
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

const char* const PartNames[] = {"Select", "Insert", "Update", "Delete"};
const char* const RatioKeys[] = {"SelectSplRatio", "InsertSplRatio", "UpdateSplRatio", "DeleteSplRatio"};

} // namespace

TfmBaseProcFromTable::TfmBaseProcFromTable(QWidget* parent) : TfmObjFromTable(parent)
{
    setObjectName(QStringLiteral("fmBaseProcFromTable"));
    setWindowTitle(Loc("sCreateProcedures", "Create Procedures"));
    HelpContext = 549020;
    tsOptions->setProperty("HelpContext", 549021);

    auto* group = Named("gbProcType",
                        new QGroupBox(Loc("sProcedureTypeGroup", " Procedure type "), paOptions));
    auto* groupBox = new QVBoxLayout(group);
    static const char* const BoxCaptions[][2] = {
        {"sCreateSelectProc", "Create SELECT procedure"},
        {"sCreateInsertProc", "Create INSERT procedure"},
        {"sCreateUpdateProc", "Create UPDATE procedure"},
        {"sCreateDeleteProc", "Create DELETE procedure"}};
    for (int part = 0; part < 4; ++part) {
        auto* box = new QCheckBox(Loc(BoxCaptions[part][0], BoxCaptions[part][1]), group);
        box->setObjectName(QStringLiteral("ch%1").arg(QLatin1String(PartNames[part])));
        box->setProperty("Tag", part + 1);
        box->setChecked(true);
        groupBox->addWidget(box);
        connect(box, &QCheckBox::toggled, this, [this, part] { chSelectPropertiesChange(part); });
        Boxes[size_t(part)] = box;
    }
    static_cast<QVBoxLayout*>(paOptions->layout())->addWidget(group);
    static_cast<QVBoxLayout*>(paOptions->layout())->addStretch(1);

    for (int part = 0; part < 4; ++part) {
        const QString name = QLatin1String(PartNames[part]);
        TTabSheet* page = AddPage(QStringLiteral("ts") + name, Loc(("s" + name.toStdString() + "Page").c_str(),
                                                                     PartNames[part]),
                                  2000 + 1000 * part, -1, 549022 + part);
        auto* box = new QVBoxLayout(page);
        box->setContentsMargins(8, 8, 8, 8);
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(Loc("sName", "Name"), page);
        label->setObjectName(QStringLiteral("la%1Name").arg(name));
        auto* edit = new QLineEdit(page);
        edit->setObjectName(QStringLiteral("ed%1Name").arg(name));
        edit->setProperty("Tag", part + 1);
        label->setBuddy(edit);
        row->addWidget(label);
        row->addWidget(edit, 1);
        box->addLayout(row);
        auto* splitter = new QSplitter(Qt::Vertical, page);
        splitter->setObjectName(QStringLiteral("sp%1").arg(name));
        TcxTreeList* list = CreateColumnList(splitter, QStringLiteral("tl%1Fields").arg(name));
        list->Columns(0)->FTag = part + 1;
        auto* frame = new TEditFrame(splitter);
        frame->setObjectName(QStringLiteral("frm%1").arg(name));
        splitter->addWidget(list);
        splitter->addWidget(frame);
        splitter->setChildrenCollapsible(false);
        box->addWidget(splitter, 1);
        connect(edit, &QLineEdit::textChanged, this, [this, part] {
            if (FShown)
                Generate(part);
        });
        list->OnEdited = [this](TcxTreeList* tree, TcxTreeListNode*, TcxTreeListColumn* column, const QString&,
                                const QString&) {
            if (column->ItemIndex() == 0 && FShown)
                Generate(tree->Columns(0)->FTag - 1);
        };
        connect(splitter, &QSplitter::splitterMoved, this,
                [this, part, splitter] { FRatios[size_t(part)] = GetSplitterRatio(splitter); });
        Pages[size_t(part)] = page;
        Names[size_t(part)] = edit;
        Lists[size_t(part)] = list;
        Splitters[size_t(part)] = splitter;
        Frames[size_t(part)] = frame;
        AddStoredValue(QLatin1String(RatioKeys[part]), QString());
    }
    chSelect = Boxes[0], chInsert = Boxes[1], chUpdate = Boxes[2], chDelete = Boxes[3];
    tsSelect = Pages[0], tsInsert = Pages[1], tsUpdate = Pages[2], tsDelete = Pages[3];
    edSelectName = Names[0], edInsertName = Names[1], edUpdateName = Names[2], edDeleteName = Names[3];
    tlSelectFields = Lists[0], tlInsertFields = Lists[1], tlUpdateFields = Lists[2], tlDeleteFields = Lists[3];
    frmSelect = Frames[0], frmInsert = Frames[1], frmUpdate = Frames[2], frmDelete = Frames[3];
    connect(pcPages, &QTabWidget::currentChanged, this, [this] { pcPagesChange(); });
}

QString TfmBaseProcFromTable::GetStorageSection(int) const
{
    return QStringLiteral("ProceduresFromTable");
}

void TfmBaseProcFromTable::LayoutRestored()
{
    TfmObjFromTable::LayoutRestored();
    for (int part = 0; part < 4; ++part) {
        QSplitter* splitter = Splitters[size_t(part)];
        RestoreSplitterRatio(splitter, QLatin1String(RatioKeys[part]));
        // At least 20 pixels of the column list stay in sight.
        const int limit = tsSelect->height() - (Lists[0]->geometry().top() + splitter->handleWidth() + 20);
        if (limit > 0 && GetEditorHeight(splitter) > limit)
            SetEditorHeight(splitter, limit);
        FRatios[size_t(part)] = GetSplitterRatio(splitter);
    }
}

void TfmBaseProcFromTable::SaveLayout()
{
    for (int part = 0; part < 4; ++part)
        SaveSplitterRatio(Splitters[size_t(part)], QLatin1String(RatioKeys[part]));
    TfmObjFromTable::SaveLayout();
}

void TfmBaseProcFromTable::resizeEvent(QResizeEvent* event)
{
    TfmObjFromTable::resizeEvent(event);
    for (int part = 0; part < 4; ++part)
        if (FRatios[size_t(part)] > 0)
            SetSplitterRatio(Splitters[size_t(part)], FRatios[size_t(part)]);
}

void TfmBaseProcFromTable::SetTableName(const QString& name)
{
    if (name == FTableName)
        return;
    TfmObjFromTable::SetTableName(name);
    setWindowTitle(Loc("sCreateProcFromTable", "Create Procedures From Table %s").replace(QStringLiteral("%s"), name));
}

TEditFrame* TfmBaseProcFromTable::GetActiveEditFrame() const
{
    return Frames[size_t(std::clamp(FActivePart, 0, 3))];
}

TTabSheet* TfmBaseProcFromTable::GetActivePage() const
{
    return Pages[size_t(std::clamp(FActivePart, 0, 3))];
}

void TfmBaseProcFromTable::CheckColumns(int mode)
{
    TTabSheet* page = pcPages->ActivePage();
    const auto at = std::find(Pages.begin(), Pages.end(), page);
    if (at == Pages.end())
        return;
    const int part = int(at - Pages.begin());
    FShown = false;
    CheckListColumns(Lists[size_t(part)], mode);
    FShown = true;
    Generate(part);
}

void TfmBaseProcFromTable::FillColumnLists()
{
    for (TcxTreeList* list : Lists)
        list->BeginUpdate();
    TfmObjFromTable::FillColumnLists();
    for (TcxTreeList* list : Lists)
        list->EndUpdate();
}

void TfmBaseProcFromTable::AddColumn(TMetaObject* column, int)
{
    AddColumnNode(tlSelectFields, column, true, -1);
    AddColumnNode(tlInsertFields, column, IsColumnTickedForChange(column), -1);
    AddColumnNode(tlUpdateFields, column, IsColumnTickedForChange(column), -1);
    AddColumnNode(tlDeleteFields, column, true, -1);
}

void TfmBaseProcFromTable::GenerateTexts()
{
    for (int part = 0; part < 4; ++part)
        Generate(part);
}

void TfmBaseProcFromTable::Generate(int part)
{
    switch (part) {
    case ppSelect:
        GenerateSelectProcedure();
        break;
    case ppInsert:
        GenerateInsertProcedure();
        break;
    case ppUpdate:
        GenerateUpdateProcedure();
        break;
    case ppDelete:
        GenerateDeleteProcedure();
        break;
    default:
        break;
    }
}

QString TfmBaseProcFromTable::GetActivePartCaption() const
{
    static const char* const Verbs[] = {"SELECT", "INSERT", "UPDATE", "DELETE"};
    IServerKind* server = GetServerKind();
    return QLatin1String(Verbs[std::clamp(FActivePart, 0, 3)]) + QLatin1Char(' ') +
           (server ? server->GetKindCaption(nkProcedure).toLower() : QString());
}

void TfmBaseProcFromTable::chSelectPropertiesChange(int part)
{
    Pages[size_t(part)]->SetTabVisible(Boxes[size_t(part)]->isChecked());
    BuildCategoryTree();
    const bool any = std::any_of(Boxes.begin(), Boxes.end(), [](QCheckBox* box) { return box->isChecked(); });
    if (frmOkCancel && frmOkCancel->buOK)
        frmOkCancel->buOK->setEnabled(any);
}

void TfmBaseProcFromTable::pcPagesChange()
{
    TTabSheet* page = pcPages->ActivePage();
    FActivePart = page == tsDelete ? ppDelete : page == tsUpdate ? ppUpdate : page == tsInsert ? ppInsert : ppSelect;
}

} // namespace harlock
