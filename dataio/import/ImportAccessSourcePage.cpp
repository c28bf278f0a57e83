#include "dataio/import/ImportAccessSourcePage.h"

#include "dataio/import/CustomImportParts.h"
#include "dataio/import/ImportEngine.h"
#include "foundation/locale/LanguageSource.h"
#include "sqleditor/EditFm.h"
#include "widgets/core/Controls.h"
#include "widgets/treelist/TreeList.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace harlock {

using namespace importparts;

TImportAccessSourcePage::TImportAccessSourcePage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsMDBSource"));
    auto* layout = new QVBoxLayout(this);
    rbMDBTable = Named(this, "rbMDBTable",
                       new QRadioButton(Loc("sAccessFromTable",
                                            "I would like to import data from a table")));
    layout->addWidget(rbMDBTable);
    tlMDBTables = NewFieldList(this, "tlMDBTables", {Loc("sTables", "Tables")});
    tlMDBTables->SetShowHeader(false);
    layout->addWidget(tlMDBTables, 1);
    rbMDBSQL = Named(this, "rbMDBSQL",
                     new QRadioButton(Loc("sAccessFromSQL",
                                          "I would like to import data from a SQL query")));
    layout->addWidget(rbMDBSQL);
    frMDBSQL = new TEditFrame(this);
    frMDBSQL->setObjectName(QStringLiteral("frMDBSQL"));
    layout->addWidget(frMDBSQL, 1);
    auto* buttons = new QHBoxLayout;
    buMDBLoadSQL =
        Named(this, "buMDBLoadSQL", new QPushButton(Loc("sLoadFromFile", "Load From File...")));
    buMDBSaveSQL =
        Named(this, "buMDBSaveSQL", new QPushButton(Loc("sSaveToFile", "Save To File...")));
    buttons->addWidget(buMDBLoadSQL);
    buttons->addWidget(buMDBSaveSQL);
    buttons->addStretch();
    layout->addLayout(buttons);

    const auto chooseType = [this](TSorrelAccessSourceType type) {
        if (!Live())
            return;
        if (Bound()->AccessSourceType != type) {
            Bound()->AccessSourceType = type;
            emit SourceEdited();
        }
        ShowSourceType();
    };
    connect(rbMDBTable, &QRadioButton::toggled, this, [chooseType](bool on) {
        if (on)
            chooseType(isTable);
    });
    connect(rbMDBSQL, &QRadioButton::toggled, this, [chooseType](bool on) {
        if (on)
            chooseType(isSQL);
    });
    tlMDBTables->OnFocusedNodeChanged = [this](TcxTreeList*, TcxTreeListNode*,
                                               TcxTreeListNode* focused) {
        if (!Live() || !focused)
            return;
        const QString name = focused->Texts(0);
        if (name != Bound()->AccessTableName) {
            Bound()->AccessTableName = name;
            emit SourceEdited();
        }
        emit ChoiceChanged();
    };
    frMDBSQL->OnChange = [this](TBaseEditFrame*) {
        if (!Live())
            return;
        Bound()->AccessSQL = SQLLines();
        emit SourceEdited();
        emit ChoiceChanged();
    };
    connect(buMDBLoadSQL, &QPushButton::clicked, this, [this] {
        QString name;
        frMDBSQL->LoadFromFile(name, true);
    });
    connect(buMDBSaveSQL, &QPushButton::clicked, this, [this] {
        QString name;
        frMDBSQL->SaveToFile(name, true);
    });
}

void TImportAccessSourcePage::LoadFrom(const TImportEngine& engine)
{
    const QScopedValueRollback showing(FShowing, true);
    frMDBSQL->SetText(engine.AccessSQL.join(QLatin1Char('\n')));
    (engine.AccessSourceType == isSQL ? rbMDBSQL : rbMDBTable)->setChecked(true);
}

void TImportAccessSourcePage::StoreInto(TImportEngine& engine) const
{
    engine.AccessSourceType = rbMDBSQL->isChecked() ? isSQL : isTable;
    if (const TcxTreeListNode* node = tlMDBTables->FocusedNode())
        engine.AccessTableName = node->Texts(0);
    engine.AccessSQL = SQLLines();
}

void TImportAccessSourcePage::ShowTables(const QStringList& names, TImportEngine& engine)
{
    {
        const QScopedValueRollback showing(FShowing, true);
        tlMDBTables->BeginUpdate();
        tlMDBTables->Clear();
        TcxTreeListNode* chosen = nullptr;
        for (const QString& name : names) {
            TcxTreeListNode* node = tlMDBTables->Add();
            node->SetTexts(0, name);
            if (!chosen && name.compare(engine.AccessTableName, Qt::CaseInsensitive) == 0)
                chosen = node;
        }
        tlMDBTables->EndUpdate();
        if (!chosen && tlMDBTables->Count() > 0)
            chosen = tlMDBTables->Items(0);
        if (chosen)
            tlMDBTables->SetFocusedNode(chosen);
        LoadFrom(engine);
    }
    if (const TcxTreeListNode* node = tlMDBTables->FocusedNode())
        engine.AccessTableName = node->Texts(0);
    ShowSourceType();
}

void TImportAccessSourcePage::ShowSourceType()
{
    const bool table = !Bound() || Bound()->AccessSourceType == isTable;
    tlMDBTables->setEnabled(table);
    frMDBSQL->setEnabled(!table);
    buMDBLoadSQL->setEnabled(!table);
    buMDBSaveSQL->setEnabled(!table);
}

bool TImportAccessSourcePage::SourceChosen() const
{
    if (Bound() && Bound()->AccessSourceType == isSQL)
        return !SQLLines().join(QString()).trimmed().isEmpty();
    return tlMDBTables->FocusedNode() != nullptr;
}

QStringList TImportAccessSourcePage::SQLLines() const
{
    const QString text = frMDBSQL->GetText();
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

} // namespace harlock
