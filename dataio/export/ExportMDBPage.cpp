/*
 * Builds the two controls for the Access table settings and carries their values to and from a
 * TMDBOptions, either in one go through LoadFrom and StoreInto or change by change once Bind has
 * connected them.
 */
#include "dataio/export/ExportMDBPage.h"

#include "dataio/export/ExportEngine.h"
#include "widgets/core/Controls.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace harlock {

TExportMDBPage::TExportMDBPage(QWidget* parent) : QWidget(parent)
{
    auto* page = new QVBoxLayout(this);
    auto* gbMDB = Named(this, "gbMDBTableOptions", new QGroupBox(QStringLiteral(" Table options ")));
    auto* mdb = new QFormLayout(gbMDB);
    edMDBTableName = Named(gbMDB, "edMDBTableName", new QLineEdit);
    chMDBAutoCreateTable =
        Named(gbMDB, "chMDBAutoCreateTable", new QCheckBox(QStringLiteral("Create new table if it does not exist")));
    mdb->addRow(QStringLiteral("Table name"), edMDBTableName);
    mdb->addRow(chMDBAutoCreateTable);
    page->addWidget(gbMDB);
    page->addStretch();
}

void TExportMDBPage::LoadFrom(const TMDBOptions& options)
{
    // After Bind, setText and setChecked emit their signals here when the value differs, so a load
    // also writes into the bound options unless quiet() answers true.
    edMDBTableName->setText(options.TableName);
    chMDBAutoCreateTable->setChecked(options.AutoCreateTable);
}

void TExportMDBPage::StoreInto(TMDBOptions& options) const
{
    options.TableName = edMDBTableName->text();
    options.AutoCreateTable = chMDBAutoCreateTable->isChecked();
}

// The handlers keep the plain pointer, so options must stay alive as long as they can fire.
void TExportMDBPage::Bind(TMDBOptions* options, std::function<bool()> quiet)
{
    // An empty quiet function counts as never quiet.
    const auto live = [quiet] { return !quiet || !quiet(); };
    connect(edMDBTableName, &QLineEdit::textChanged, this, [live, options](const QString& v) {
        if (live())
            options->TableName = v;
    });
    connect(chMDBAutoCreateTable, &QCheckBox::toggled, this, [live, options](bool v) {
        if (live())
            options->AutoCreateTable = v;
    });
}

} // namespace harlock
