// The import wizard's base on the server: a run from its finish page, its commit question,
// errors that keep it open, and its templates.
#include "dataio/import/IBDataImportF.h"
#include "dataio/import/ImportProgressFm.h"
#include "tests/dataio/ImportLiveSupport.h"
#include "tests/support/Eventually.h"

#include "shell/dialogs/dnDialogs.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

namespace harlock {
namespace {

// Each test gets its own wizard bound to the live database, with a CSV of 12 orders as the source
// and ORDERS emptied first. A test runs the import, then compares what the wizard reports with
// what the table holds.
class ImportWizardLive : public test::TImportLiveTest {
protected:
    void SetUp() override
    {
        test::TImportLiveTest::SetUp();
        // A skip or fatal failure in the base only leaves the base's SetUp, so it has to be
        // checked here before db is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        wizard = std::make_unique<TfmIBDataImport>();
        wizard->SetDatabase(db.get());
        wizard->SourceSQL = QStringLiteral("SELECT * FROM ORDERS");
        SetUpCsv(*wizard->Engine(), WriteOrdersCsv(12));
        wizard->Engine()->ImportModeType = imtSingleCommands;
        ResetOrders({});
    }
    void TearDown() override
    {
        // The hook set by Answer captures the fixture and must not outlive it. The wizard was
        // given a raw pointer to the database, so it goes before the base tears down.
        MessageFormShowHook = SavedHook;
        wizard.reset();
        test::TImportLiveTest::TearDown();
    }
    void RunAndWait()
    {
        wizard->Run();
        ASSERT_TRUE(test::Eventually([&] { return wizard->ThreadFinished; }, 60000));
        // The flag can be set while events are still queued for the wizard, so they are delivered
        // before a test reads its texts.
        QCoreApplication::sendPostedEvents();
    }
    // Answers every message box with the button and keeps its text.
    void Answer(int button)
    {
        MessageFormShowHook = [this, button](QWidget* form) {
            if (auto* box = qobject_cast<TMessageForm*>(form)) {
                Questions << box->MessageLabel()->text();
                // The answer is posted, not given inside the hook. With the box as context, the
                // call is dropped if the box goes first.
                QTimer::singleShot(0, box, [box, button] { box->done(button); });
            }
        };
    }
    std::unique_ptr<TfmIBDataImport> wizard;
    QStringList Questions;
    std::function<void(QWidget*)> SavedHook = MessageFormShowHook;
};

TEST_F(ImportWizardLive, ARunFromTheFinishPageImportsTheFile)
{
    RunAndWait();
    EXPECT_EQ(wizard->ImportProgressFrame->StatusText(),
              QStringLiteral("Import finished successfully!"));
    EXPECT_FALSE(wizard->RunFailed);
    EXPECT_EQ(Scalar("select count(*) from ORDERS"), QStringLiteral("12"));
    EXPECT_EQ(wizard->GetWindowText(), QStringLiteral("Import Data Wizard - [Watched]"));
    EXPECT_EQ(QString::fromUtf8(db->ImportLastDir),
              QFileInfo(wizard->Engine()->FileName).absolutePath());
}

TEST_F(ImportWizardLive, TheCommitQuestionIsTheWizardsAndNoLeavesNothing)
{
    wizard->Engine()->Options()->CommitType = ctCommitManually;
    Answer(mrNo);
    RunAndWait();
    EXPECT_EQ(Questions, QStringList{"Commit transaction?"});
    EXPECT_EQ(Scalar("select count(*) from ORDERS"), QStringLiteral("0"));
}

TEST_F(ImportWizardLive, RowErrorsKeepTheWizardOpen)
{
    ResetOrders({3});
    wizard->cbCloseWizard->setChecked(true);
    RunAndWait();
    // A run that reaches its end still counts as failed when a row gave an error.
    EXPECT_TRUE(wizard->RunFailed);
    EXPECT_EQ(wizard->ImportProgressFrame->StatusText(),
              QStringLiteral("Import finished with errors"));
    EXPECT_EQ(wizard->ImportProgressFrame->Errors(), 1);
    EXPECT_EQ(Scalar("select count(*) from ORDERS"), QStringLiteral("12"));
}

TEST_F(ImportWizardLive, TemplatesKeepTheEngine)
{
    const QString file = Dir.filePath(QStringLiteral("w.imt"));
    wizard->Engine()->Options()->KeyColumns = {QStringLiteral("ID")};
    ASSERT_TRUE(wizard->StoreTemplate(file));
    // This wizard gets no database or settings, so the values compared below can only come from
    // the template.
    TfmIBDataImport other;
    ASSERT_TRUE(other.RestoreTemplate(file));
    EXPECT_EQ(other.Engine()->Map, wizard->Engine()->Map);
    EXPECT_EQ(other.Engine()->ImportModeType, imtSingleCommands);
    EXPECT_EQ(other.Engine()->Options()->KeyColumns, QStringList{"ID"});
    // Restoring must fill the wizard's own engine and not leave a plain TImportEngine in its
    // place.
    EXPECT_NE(dynamic_cast<TIBImportEngine*>(other.Engine()), nullptr);
}

} // namespace
} // namespace harlock
