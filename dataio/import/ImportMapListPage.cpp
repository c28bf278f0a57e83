#include "dataio/import/ImportMapListPage.h"

#include "dataio/import/ImportEngine.h"
#include "foundation/locale/LanguageSource.h"
#include "shell/dialogs/TripleListFm.h"
#include "widgets/core/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace harlock {

TImportMapListPage::TImportMapListPage(const char* pageName, const char* listName,
                                       QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QLatin1String(pageName));
    PageLayout = new QVBoxLayout(this);
    Lists = Named(this, listName, new TfrTripleList);
    PageLayout->addWidget(Lists, 1);
}

void TImportMapListPage::FillFields(const QStringList& fields)
{
    Lists->SetDestinations(fields, -1);
}

void TImportMapListPage::BuildMap(QStringList& map) const
{
    for (const auto& [destination, source] : Lists->Pairs())
        map << destination + QLatin1Char('=') + source;
}

bool TImportMapListPage::ApplyMapLine(const QString& name, const QString& value)
{
    return Lists->AddPairByName(name, value);
}

void TImportMapListPage::MapApplied()
{
    Lists->FocusFirstRows();
}

bool TImportMapListPage::HasMappedField() const
{
    return !Lists->Pairs().isEmpty();
}

TImportDBFPage::TImportDBFPage(QWidget* parent)
    : TImportMapListPage("tsDBFOptions", "frDBFMap", parent)
{
    auto* row = new QHBoxLayout;
    chDBFSkipDeleted = Named(this, "chDBFSkipDeleted",
                             new QCheckBox(Loc("sSkipDeletedRecords", "Skip deleted records")));
    row->addWidget(chDBFSkipDeleted);
    row->addStretch();
    row->addWidget(new QLabel(Loc("sDBFCharSet", "Char set"), this));
    cbDBFCharSet = Named(this, "cbDBFCharSet", new QComboBox);
    // None reads the table in the code page it declares (else the system's); OEM and ANSI
    // are the DOS and Windows pages.
    cbDBFCharSet->addItem(QStringLiteral("None"), int(TDBFCharSetEnums::dcsNone));
    cbDBFCharSet->addItem(QStringLiteral("OEM"), int(TDBFCharSetEnums::dcsCp437));
    cbDBFCharSet->addItem(QStringLiteral("ANSI"), int(TDBFCharSetEnums::dcsCp1252));
    cbDBFCharSet->addItem(QStringLiteral("UTF-8"), int(TDBFCharSetEnums::dcsUtf8));
    row->addWidget(cbDBFCharSet);
    PageLayout->addLayout(row);
    connect(chDBFSkipDeleted, &QCheckBox::toggled, this, [this](bool on) {
        if (Live())
            Bound()->SetDBFSkipDeleted(on);
    });
    connect(cbDBFCharSet, &QComboBox::activated, this, [this](int index) {
        if (Live() && index >= 0)
            Bound()->SetDBFCharset(TDBFCharSet(cbDBFCharSet->itemData(index).toInt()));
    });
}

void TImportDBFPage::LoadFrom(const TImportEngine& engine)
{
    chDBFSkipDeleted->setChecked(engine.DBFSkipDeleted());
    cbDBFCharSet->setCurrentIndex(cbDBFCharSet->findData(int(engine.DBFCharset())));
}

void TImportDBFPage::StoreInto(TImportEngine& engine) const
{
    engine.SetDBFSkipDeleted(chDBFSkipDeleted->isChecked());
    if (cbDBFCharSet->currentIndex() >= 0)
        engine.SetDBFCharset(TDBFCharSet(cbDBFCharSet->currentData().toInt()));
}

} // namespace harlock
