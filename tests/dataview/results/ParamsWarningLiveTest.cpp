// The dependent objects warning on the live server: a chain of procedures with
// a cycle and a trigger lists each object once; Cancel adds nothing and keeps
// the option; Compile adds the listed objects' statements, and a Cancel of their
// read adds none; an object without dependents shows nothing.
#include "dataview/results/ParamsWarning.h"

#include "ibmodel/IBMeta.h"
#include "settings/IBOptions.h"
#include "shell/dialogs/OkCancelFr.h"
#include "sqlparse/script/IFCompileStatements.h"
#include "tests/ibmodel/support/LiveDatabaseTest.h"
#include "tests/support/CancelAtFirstRow.h"
#include "ibmodel/IBProcedures.h"
#include "shell/TolvBaseF.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QPushButton>

#include <gtest/gtest.h>

namespace harlock {
namespace {

const char* const Schema[] = {
    "create procedure P_A returns (N integer) as begin N = 1; suspend; end",
    "create procedure P_B returns (N integer) as begin for select N from P_A into :N do suspend; end",
    "create procedure P_C returns (N integer) as begin for select N from P_B into :N do suspend; end",
    // The cycle: P_A now reads P_C.
    "alter procedure P_A returns (N integer) as begin for select N from P_C into :N do suspend; end",
    "create table T_LOG (N integer)",
    "create trigger T_LOG_BI for T_LOG before insert as declare n integer; begin "
    "select first 1 N from P_B into :n; end",
    "create procedure P_ALONE returns (N integer) as begin N = 2; suspend; end",
};

struct ParamsWarningLive : test::LiveDatabaseTest {
    ParamsWarningLive() : LiveDatabaseTest("params_warning", "PARAMSW", Schema) {}
    void SetUp() override
    {
        LiveDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(db.Connect());
    }
};

TEST_F(ParamsWarningLive, AChainWithACycleListsEachObjectOnceAndCancelAddsNothing)
{
    TIBStoredProcOptions* options = CreateAppSettings()->GetToolOptions()->GetObjEditors()->GetStoredProc();
    const bool keep = options->RecompileDepends;
    options->RecompileDepends = true;
    TIFCompileSequence sequence(nullptr);
    QStringList listed;
    int shown = 0;
    // Cancel, with the box cleared: nothing added, the option as it was.
    EXPECT_FALSE(ShowParamsWarning(QStringLiteral("P_A"), &db, &sequence, [&](TfmParamsWarning* d) {
        ++shown;
        listed = d->ListedTexts();
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Dependent objects"));
        EXPECT_EQ(d->frmOkCancel->buOK->text(), QStringLiteral("Co&mpile"));
        EXPECT_TRUE(d->chRecompile->isChecked());
        d->chRecompile->setChecked(false);
        d->CopyList();
        return int(QDialog::Rejected);
    }));
    EXPECT_EQ(shown, 1);
    QStringList names;
    for (const QString& path : listed)
        names << path.section(QLatin1Char('\\'), -1).section(QLatin1Char('/'), -1);
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("P_B"), QStringLiteral("P_C"), QStringLiteral("T_LOG_BI")}))
        << listed.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(QApplication::clipboard()->text(), listed.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    EXPECT_EQ(sequence.Count(), 0);
    EXPECT_TRUE(options->RecompileDepends);

    // Compile: the listed procedures' statements (a table's trigger is found through the
    // server object, which the program installs; this test has none).
    EXPECT_TRUE(ShowParamsWarning(QStringLiteral("P_A"), &db, &sequence,
                                  [](TfmParamsWarning*) { return int(QDialog::Accepted); }));
    QStringList heads;
    for (int64_t i = 0; i < sequence.Count(); ++i)
        heads << sequence.GetStatement(i)->GetSQLText().section(QLatin1Char('\n'), 0, 0).trimmed();
    EXPECT_TRUE(heads.contains(QStringLiteral("ALTER PROCEDURE P_B"))) << heads.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(heads.contains(QStringLiteral("ALTER PROCEDURE P_C"))) << heads.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(heads.contains(QStringLiteral("ALTER PROCEDURE P_A")));

    // Cancel while the statements are read: nothing joins the sequence and the dialog stays
    // open for Compile again or Cancel.
    const int64_t before = sequence.Count();
    auto* procedure = qobject_cast<TIFProcedure*>(db.FindProcedure("P_C", true));
    ASSERT_NE(procedure, nullptr);
    procedure->SetRefreshedDeep(false);
    auto* target = dynamic_cast<IRefreshTarget*>(db.GetObjectCollection(ifobProcedure));
    ASSERT_NE(target, nullptr);
    bool open = false;
    {
        std::unique_ptr<TfmParamsWarning> dialog(CreateForm<TfmParamsWarning>());
        dialog->SetDatabase(&db);
        dialog->FillDependents(QStringLiteral("P_A"));
        dialog->SetSequence(&sequence);
        dialog->show();
        test::TCancelAtFirstRow cancel(target, dialog.get());
        dialog->done(QDialog::Accepted);
        cancel.Stop();
        EXPECT_TRUE(cancel.Clicked());
        EXPECT_TRUE(cancel.CancelSeen());
        open = dialog->isVisible();
    }
    EXPECT_TRUE(open);
    EXPECT_EQ(sequence.Count(), before);

    // Nobody depends on it: no dialog.
    shown = 0;
    EXPECT_FALSE(ShowParamsWarning(QStringLiteral("P_ALONE"), &db, &sequence, [&](TfmParamsWarning*) {
        ++shown;
        return int(QDialog::Accepted);
    }));
    EXPECT_EQ(shown, 0);
    options->RecompileDepends = keep;
}

} // namespace
} // namespace harlock
