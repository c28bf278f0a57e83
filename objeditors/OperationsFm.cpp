#include "objeditors/OperationsFm.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBMeta.h"
#include "objeditors/DBObjectF.h"
#include "platform/Registry.h"
#include "servers/IFEditorHelpers.h"
#include "sqleditor/BaseDDLFm.h"
#include "widgets/core/Controls.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

namespace harlock {

namespace {

// The 0-based column and line of an offset of the text.
QPoint PointOf(const QString& text, int64_t offset)
{
    offset = std::clamp<int64_t>(offset, 0, int64_t(text.size()));
    int line = 0;
    int64_t lineStart = 0;
    for (int64_t i = 0; i < offset; ++i)
        if (text.at(i) == QLatin1Char('\n')) {
            ++line;
            lineStart = i + 1;
        }
    return QPoint(int(offset - lineStart), line);
}

} // namespace

TOperationsFrame::TOperationsFrame(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OperationsFrame"));
    auto* layout = Unpadded(new QVBoxLayout(this));
    spScript = Named("spScript", new QSplitter(Qt::Vertical, this));
    tlOperations = new TcxTreeList(spScript, QStringLiteral("tlOperations"));
    tlOperationsOperation = tlOperations->CreateColumn(Loc("sOperationColumn", "Operation"),
                                                       QStringLiteral("tlOperationsOperation"));
    tlOperationsObject =
        tlOperations->CreateColumn(Loc("sObjectColumn", "Object"), QStringLiteral("tlOperationsObject"));
    tlOperationsStatement = tlOperations->CreateColumn(Loc("sStatementColumn", "Statement"),
                                                       QStringLiteral("tlOperationsStatement"));
    tlOperations->setRootIsDecorated(false);
    tlOperations->SetEditing(false);
    tlOperations->setSortingEnabled(false);
    tlOperations->header()->setStretchLastSection(true);
    tlOperations->header()->resizeSection(0, 90);
    tlOperations->header()->resizeSection(1, 80);
    tlOperations->header()->resizeSection(2, 500);
    tlOperations->installEventFilter(this);
    tlOperations->OnFocusedNodeChanged = [this](TcxTreeList*, TcxTreeListNode*, TcxTreeListNode*) {
        FocusedRowChanged();
    };
    tlOperations->OnDblClick = [this](TcxTreeList*, const TcxTreeListHitTest&) { GoToStatement(); };
    tlOperations->OnColumnSizeChanged = [this](TcxTreeList*, int) {
        if (!FLoading)
            SaveLayout();
    };
    paDesc = Named("paDesc", new QWidget(spScript));
    auto* desc = Unpadded(new QVBoxLayout(paDesc));
    auto* caption = Named("frmStatCapt", new QLabel(Loc("sStatementCaption", "Statement"), paDesc));
    desc->addWidget(caption);
    frmDDL = Named("frmDDL", new TBaseDDLFrame(paDesc));
    desc->addWidget(frmDDL, 1);
    spScript->addWidget(tlOperations);
    spScript->addWidget(paDesc);
    spScript->setStretchFactor(0, 1);
    spScript->setSizes({300, FPaneHeight});
    layout->addWidget(spScript);
}

TOperationsFrame::~TOperationsFrame()
{
    SaveLayout();
}

QString TOperationsFrame::LayoutKey() const
{
    if (!FOwner)
        return {};
    const QString root = FOwner->GetStorageRoot();
    const QString key = FOwner->GetToolRegistryKey();
    return root.isEmpty() || key.isEmpty() ? QString() : root + QLatin1Char('\\') + key;
}

void TOperationsFrame::LoadLayout()
{
    const QString key = LayoutKey();
    if (key.isEmpty())
        return;
    FLoading = true;
    try {
        TRegistry reg;
        if (reg.OpenKeyReadOnly(key)) {
            if (reg.ValueExists(QStringLiteral("OperColWidth"))) {
                const QStringList widths =
                    QString::fromUtf8(reg.ReadString(QStringLiteral("OperColWidth"))).split(QLatin1Char(','));
                for (int i = 0; i < widths.size() && i < 3; ++i)
                    if (const int w = widths[i].trimmed().toInt(); w > 0)
                        tlOperations->header()->resizeSection(i, w);
            }
            if (reg.ValueExists(QStringLiteral("spScriptBeforeClose")))
                if (const int h = reg.ReadInteger(QStringLiteral("spScriptBeforeClose")); h > 0)
                    FPaneHeight = h;
            const bool closed = reg.ValueExists(QStringLiteral("spScriptState")) &&
                                reg.ReadInteger(QStringLiteral("spScriptState")) == 1;
            paDesc->setVisible(!closed);
            spScript->setSizes({qMax(100, height() - FPaneHeight), FPaneHeight});
        }
    } catch (const std::exception&) {
    }
    FLoading = false;
}

void TOperationsFrame::SaveLayout()
{
    const QString key = LayoutKey();
    if (key.isEmpty())
        return;
    try {
        TRegistry reg;
        if (!reg.OpenKey(key, true))
            return;
        QStringList widths;
        for (int i = 0; i < 3; ++i)
            widths << QString::number(tlOperations->header()->sectionSize(i));
        reg.WriteString(QStringLiteral("OperColWidth"), widths.join(QLatin1Char(',')));
        const bool closed = paDesc->isHidden();
        reg.WriteInteger(QStringLiteral("spScriptState"), closed ? 1 : 0);
        reg.WriteInteger(QStringLiteral("spScriptBeforeClose"),
                         closed || paDesc->height() <= 0 ? FPaneHeight : paDesc->height());
    } catch (const std::exception&) {
    }
}

bool TOperationsFrame::IsStatementPaneClosed() const
{
    return paDesc->isHidden();
}

void TOperationsFrame::Setup(TfmDBObject* owner, const QString& ownerName, TIFDatabase* database)
{
    FOwner = owner;
    FOwnerName = ownerName;
    SetDatabase(database);
    LoadLayout();
}

void TOperationsFrame::Open(const QString& ownerName, const QString& script, TIFDatabase* database)
{
    if (ownerName.isEmpty())
        return;
    FOwnerName = ownerName;
    FScript = script;
    SetDatabase(database);
    Refill();
}

void TOperationsFrame::Refill()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    tlOperations->BeginUpdate();
    tlOperations->Clear();
    FRows.clear();
    if (FDatabase)
        for (const TOperationRow& row : FillOperationsList(FScript, FDatabase)) {
            TcxTreeListNode* node = tlOperations->Add();
            node->SetTexts(0, row.Operation);
            node->SetTexts(1, row.ObjectName);
            node->SetTexts(2, row.Text.trimmed());
            FRows << row.Data;
        }
    tlOperations->EndUpdate();
    QApplication::restoreOverrideCursor();
    if (tlOperations->Count() == 0) {
        paDesc->hide();
        frmDDL->ClearText();
    } else {
        if (!tlOperations->FocusedNode())
            tlOperations->SetFocusedNode(tlOperations->Items(0));
        FocusedRowChanged();
    }
}

void TOperationsFrame::FocusedRowChanged()
{
    TcxTreeListNode* node = tlOperations->FocusedNode();
    const int row = node ? tlOperations->indexOfTopLevelItem(node) : -1;
    if (row < 0 || row >= FRows.size())
        return;
    const int64_t value = FRows[row];
    const int64_t start = value % 1000000;
    const int64_t length = value / 1000000;
    QStringList lines = FScript.mid(start - 1, length).split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = line.trimmed();
    frmDDL->SetText(lines.join(QStringLiteral("\r\n")));
}

void TOperationsFrame::GoToStatement()
{
    TcxTreeListNode* node = tlOperations->FocusedNode();
    const int row = node ? tlOperations->indexOfTopLevelItem(node) : -1;
    if (row < 0 || row >= FRows.size() || !FOwner)
        return;
    const int64_t start = FRows[row] % 1000000;
    const int64_t length = FRows[row] / 1000000;
    if (OnSelectStatement)
        OnSelectStatement(PointOf(FScript, start - 1), PointOf(FScript, start + length));
}

bool TOperationsFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tlOperations && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            GoToStatement();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CreateOperationsFrame(TOperationsFrame*& frame, TfmDBObject* owner, QWidget* panel,
                           const QString& ownerName, const QString& script, TIFDatabase* database)
{
    if (!frame) {
        frame = new TOperationsFrame(panel);
        if (panel->layout())
            panel->layout()->addWidget(frame);
        frame->Setup(owner, ownerName, database);
    }
    frame->Open(ownerName, script, database);
}

} // namespace harlock
