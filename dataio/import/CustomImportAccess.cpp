// The import wizard's Access pages: a table of the file or a query typed in (or loaded
// from a file) as the source, and its columns mapped in three lists.
#include "dataio/import/CustomImportF.h"

#include "dataio/import/CustomImportParts.h"
#include "foundation/locale/LanguageSource.h"
#include "foundation/util/Exception.h"
#include "sqleditor/EditFm.h"
#include "widgets/core/Controls.h"
#include "widgets/treelist/TreeList.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace harlock {

using namespace importparts;

void TfmCustomImport::CreateAccessPages()
{
    auto* layout = new QVBoxLayout(tsMDBSource);
    rbMDBTable = Named(tsMDBSource, "rbMDBTable",
                       new QRadioButton(Loc("sAccessFromTable",
                                            "I would like to import data from a table")));
    layout->addWidget(rbMDBTable);
    tlMDBTables = NewFieldList(tsMDBSource, "tlMDBTables", {Loc("sTables", "Tables")});
    tlMDBTables->SetShowHeader(false);
    layout->addWidget(tlMDBTables, 1);
    rbMDBSQL = Named(tsMDBSource, "rbMDBSQL",
                     new QRadioButton(Loc("sAccessFromSQL",
                                          "I would like to import data from a SQL query")));
    layout->addWidget(rbMDBSQL);
    frMDBSQL = new TEditFrame(tsMDBSource);
    frMDBSQL->setObjectName(QStringLiteral("frMDBSQL"));
    layout->addWidget(frMDBSQL, 1);
    auto* buttons = new QHBoxLayout;
    buMDBLoadSQL = Named(tsMDBSource, "buMDBLoadSQL",
                         new QPushButton(Loc("sLoadFromFile", "Load From File...")));
    buMDBSaveSQL = Named(tsMDBSource, "buMDBSaveSQL",
                         new QPushButton(Loc("sSaveToFile", "Save To File...")));
    buttons->addWidget(buMDBLoadSQL);
    buttons->addWidget(buMDBSaveSQL);
    buttons->addStretch();
    layout->addLayout(buttons);

    auto chooseType = [this](TSorrelAccessSourceType type) {
        if (Loading)
            return;
        if (Engine()->AccessSourceType != type) {
            Engine()->AccessSourceType = type;
            AccessSourceEdited();
        }
        ShowAccessSourceType();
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
        if (Loading || !focused)
            return;
        const QString name = focused->Texts(0);
        if (name != Engine()->AccessTableName) {
            Engine()->AccessTableName = name;
            AccessSourceEdited();
        }
        UpdateButtons();
    };
    frMDBSQL->OnChange = [this](TBaseEditFrame*) {
        if (Loading)
            return;
        Engine()->AccessSQL = AccessSQLLines();
        AccessSourceEdited();
        UpdateButtons();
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

QStringList TfmCustomImport::AccessSQLLines() const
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

void TfmCustomImport::AccessSourceEdited()
{
    // Another table or query: its columns are read again and the map made anew.
    SourceChanged = true;
    FieldsChanged = true;
}

void TfmCustomImport::ShowAccessSourceType()
{
    const bool table = Engine()->AccessSourceType == isTable;
    tlMDBTables->setEnabled(table);
    frMDBSQL->setEnabled(!table);
    buMDBLoadSQL->setEnabled(!table);
    buMDBSaveSQL->setEnabled(!table);
}

bool TfmCustomImport::AccessSourceChosen() const
{
    if (Engine()->AccessSourceType == isSQL)
        return !AccessSQLLines().join(QString()).trimmed().isEmpty();
    return tlMDBTables->FocusedNode() != nullptr;
}

void TfmCustomImport::LoadAccessTables()
{
    TImportEngine* engine = Engine();
    const QString fileName = engine->FileName;
    if (!QFileInfo::exists(fileName) || QFileInfo(fileName).isDir())
        throw Exception(Loc("sFileDoesNotExist", "File %1 does not exist").arg(fileName));
    const QStringList names =
        LoadNames([engine](QStringList* read) { engine->GetAccessTableNames(read); });
    {
        Loading = true;
        const auto done = qScopeGuard([this] { Loading = false; });
        tlMDBTables->BeginUpdate();
        tlMDBTables->Clear();
        TcxTreeListNode* chosen = nullptr;
        for (const QString& name : std::as_const(names)) {
            TcxTreeListNode* node = tlMDBTables->Add();
            node->SetTexts(0, name);
            if (!chosen && name.compare(engine->AccessTableName, Qt::CaseInsensitive) == 0)
                chosen = node;
        }
        tlMDBTables->EndUpdate();
        if (!chosen && tlMDBTables->Count() > 0)
            chosen = tlMDBTables->Items(0);
        if (chosen)
            tlMDBTables->SetFocusedNode(chosen);
        frMDBSQL->SetText(engine->AccessSQL.join(QLatin1Char('\n')));
        (engine->AccessSourceType == isSQL ? rbMDBSQL : rbMDBTable)->setChecked(true);
    }
    if (const TcxTreeListNode* node = tlMDBTables->FocusedNode())
        engine->AccessTableName = node->Texts(0);
    ShowAccessSourceType();
}

} // namespace harlock
