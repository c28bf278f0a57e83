/*
 * Lays out the controls for the SQL script options and carries their values to and from a
 * TSQLOptions. LoadFrom fills the controls, StoreInto reads them back in one go, and Bind instead
 * writes a control's value as soon as it changes. Filling a control raises the same signals as
 * typing into it, so once Bind has run, its quiet callback has to answer true during a LoadFrom
 * that must not write into the bound options.
 */
#include "dataio/export/ExportSQLPage.h"

#include "dataio/export/ExportEngine.h"
#include "widgets/core/Controls.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>

namespace harlock {

TExportSQLPage::TExportSQLPage(QWidget* parent) : QWidget(parent)
{
    auto* page = new QVBoxLayout(this);
    auto* term = new QFormLayout;
    edSQLStatementTerm = Named(this, "edSQLStatementTerm", new QLineEdit);
    // StatementTerm holds a single character, and StoreInto and Bind take only the first one of
    // the text.
    edSQLStatementTerm->setMaxLength(1);
    edSQLStatementTerm->setMaximumWidth(40);
    edSQLStatementTerm->setText(QStringLiteral(";"));
    term->addRow(QStringLiteral("Statement term"), edSQLStatementTerm);
    page->addLayout(term);

    auto* gbTable = Named(this, "gbSQLTableOptions", new QGroupBox(QStringLiteral(" Table options ")));
    auto* table = new QFormLayout(gbTable);
    edSQLTableName = Named(gbTable, "edSQLTableName", new QLineEdit);
    chSQLCreateTable = Named(gbTable, "chSQLCreateTable", new QCheckBox(QStringLiteral("Add \"Create Table\" statement")));
    table->addRow(QStringLiteral("Table name"), edSQLTableName);
    table->addRow(chSQLCreateTable);
    page->addWidget(gbTable);

    auto* gbCommit = Named(this, "gbSQLCommitOptions", new QGroupBox(QStringLiteral(" Commit options ")));
    auto* commit = new QGridLayout(gbCommit);
    edSQLCommitRecCount = Named(gbCommit, "edSQLCommitRecCount", new QSpinBox);
    // A QSpinBox stops at 99 by default, which would cut a larger stored count down when LoadFrom
    // sets it.
    edSQLCommitRecCount->setRange(0, INT_MAX);
    edSQLCommitRecCount->setAlignment(Qt::AlignRight);
    chSQLCommitAfterScript = Named(gbCommit, "chSQLCommitAfterScript", new QCheckBox(QStringLiteral("Commit after script")));
    edSQLCommitStatement = Named(gbCommit, "edSQLCommitStatement", new QLineEdit);
    commit->addWidget(new QLabel(QStringLiteral("Commit after"), gbCommit), 0, 0);
    commit->addWidget(edSQLCommitRecCount, 0, 1);
    commit->addWidget(new QLabel(QStringLiteral("record(s)"), gbCommit), 0, 2);
    commit->addWidget(chSQLCommitAfterScript, 1, 0, 1, 3);
    commit->addWidget(new QLabel(QStringLiteral("Commit statement"), gbCommit), 2, 0);
    commit->addWidget(edSQLCommitStatement, 2, 1, 1, 2);
    page->addWidget(gbCommit);
    page->addStretch();
}

void TExportSQLPage::LoadFrom(const TSQLOptions& options)
{
    edSQLTableName->setText(options.TableName);
    chSQLCreateTable->setChecked(options.CreateTable);
    edSQLCommitRecCount->setValue(options.CommitRecCount);
    chSQLCommitAfterScript->setChecked(options.CommitAfterScript);
    edSQLCommitStatement->setText(options.CommitStatement);
    // A null character is shown as an empty edit; converted directly it would give a string of
    // length one holding that null.
    edSQLStatementTerm->setText(options.StatementTerm.isNull() ? QString() : QString(options.StatementTerm));
}

void TExportSQLPage::StoreInto(TSQLOptions& options) const
{
    options.TableName = edSQLTableName->text();
    options.CreateTable = chSQLCreateTable->isChecked();
    options.CommitRecCount = edSQLCommitRecCount->value();
    options.CommitAfterScript = chSQLCommitAfterScript->isChecked();
    options.CommitStatement = edSQLCommitStatement->text();
    // at(0) needs a non-empty string, so an empty edit leaves the terminator as it was.
    if (!edSQLStatementTerm->text().isEmpty())
        options.StatementTerm = edSQLStatementTerm->text().at(0);
}

// The connections keep the bare options pointer, so options must live as long as they do. A second
// call adds a second set of connections beside the first. Without a quiet callback every change is
// written.
void TExportSQLPage::Bind(TSQLOptions* options, std::function<bool()> quiet)
{
    // Each control writes its own value only: the others may not show the options yet.
    const auto live = [quiet] { return !quiet || !quiet(); };
    // The inner lambda copies live and apply because it runs long after the locals of Bind are
    // gone.
    const auto text = [&](QLineEdit* edit, auto apply) {
        connect(edit, &QLineEdit::textChanged, this, [live, apply](const QString& value) {
            if (live())
                apply(value);
        });
    };
    const auto check = [&](QCheckBox* box, auto apply) {
        connect(box, &QCheckBox::toggled, this, [live, apply](bool value) {
            if (live())
                apply(value);
        });
    };
    text(edSQLTableName, [options](const QString& v) { options->TableName = v; });
    check(chSQLCreateTable, [options](bool v) { options->CreateTable = v; });
    // The spin box reports while the user types: entering 250 in an emptied box writes 2, then 25,
    // then 250.
    connect(edSQLCommitRecCount, &QSpinBox::valueChanged, this, [live, options](int v) {
        if (live())
            options->CommitRecCount = v;
    });
    check(chSQLCommitAfterScript, [options](bool v) { options->CommitAfterScript = v; });
    text(edSQLCommitStatement, [options](const QString& v) { options->CommitStatement = v; });
    text(edSQLStatementTerm, [options](const QString& v) {
        if (!v.isEmpty())
            options->StatementTerm = v.at(0);
    });
}

} // namespace harlock
