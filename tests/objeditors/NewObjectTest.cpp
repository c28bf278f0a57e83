// The new object chooser over offline databases of several server versions.
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/NodeKinds.h"
#include "objeditors/NewObjectF.h"
#include "servers/ServerStartup.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/OkCancelFr.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

namespace {

// Fixture with a private registry file and offline databases of a chosen server version. The
// chooser reads what it offers from the database, so no server is needed.
class NewObject : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        savedRegistry = qgetenv("HARLOCK_REGISTRY_FILE");
        qputenv("HARLOCK_REGISTRY_FILE", QFile::encodeName(home.filePath("registry.sqlite")));
        startup = std::make_unique<TServerKindStartup>();
        ASSERT_TRUE(startup->LoadRepository());
    }
    void TearDown() override
    {
        // A test may make several databases, and all of them are deleted here while the startup
        // object still exists.
        for (TIFDatabase* db : made)
            delete db;
        startup.reset();
        qputenv("HARLOCK_REGISTRY_FILE", savedRegistry);
    }
    TIFDatabase* Offline(double version)
    {
        TIFDatabase* db = CreateMetaObject<TIFDatabase>(nullptr);
        db->SetOffline(true);
        db->SetOfflineSQLDialect(3);
        db->SetServerIdentity(skFirebird, version);
        // What the server answers on connecting.
        db->SetIsParamCollationSupported(version >= 2.1);
        // The three limits separate the versions: 2.5 has the first two abilities but not the
        // third, and 2.0 has none.
        db->SetIsParamOfColumnSupported(version >= 2.5);
        db->SetIsArgOfColumnSupported(version >= 3.0);
        made << db;
        return db;
    }
    // Steps the current row through the whole list and leaves it on the last one, so a test that
    // depends on the position must set it again afterwards.
    static QList<int> Kinds(TfmNewObject* dialog)
    {
        QList<int> kinds;
        for (int i = 0; i < dialog->lvNew->count(); ++i) {
            dialog->lvNew->setCurrentRow(i);
            kinds << dialog->GetSelectedKind();
        }
        return kinds;
    }

    QTemporaryDir home;
    QByteArray savedRegistry;
    std::unique_ptr<TServerKindStartup> startup;
    QList<TIFDatabase*> made;
};

TEST_F(NewObject, KindsFollowTheServerVersionAndEndWithReports)
{
    std::unique_ptr<TfmIBNewObject> dialog(CreateForm<TfmIBNewObject>());
    dialog->SetDatabase(Offline(3.0));
    const QList<int> firebird3 = Kinds(dialog.get());
    // Fifteen entries. Stored functions and packages came with Firebird 3.0, which leaves 13 for
    // 2.5; database triggers and collations came with 2.1, which leaves 11 for 2.0.
    EXPECT_EQ(firebird3, (QList<int>{ogDomains, ogTables, ogViews, ogProcedures, ogUDFs, ogFunctions, ogTriggers,
                                     GetObjectKindGroup(nkException), ogGenerators, GetObjectKindGroup(nkBlobFilter),
                                     ogRoles, GetObjectKindGroup(nkDBTrigger), ogCollations,
                                     GetObjectKindGroup(nkPackage), ogReports}));
    // Switching to a shorter list keeps the position while it fits, else takes the first.
    dialog->lvNew->setCurrentRow(3);
    dialog->SetDatabase(Offline(2.5));
    // Row 3 exists in the list of 13 as well, so the position stays.
    EXPECT_EQ(dialog->lvNew->currentRow(), 3);
    EXPECT_EQ(Kinds(dialog.get()).size(), 13);
    // The last row of 13; the next list ends at row 10, so the position falls back to 0.
    dialog->lvNew->setCurrentRow(12);
    dialog->SetDatabase(Offline(2.0));
    EXPECT_EQ(dialog->lvNew->currentRow(), 0);
    EXPECT_EQ(Kinds(dialog.get()).size(), 11);
}

TEST_F(NewObject, WithoutADatabaseTheListIsEmptyAndEnterStillConfirms)
{
    std::unique_ptr<TfmIBNewObject> dialog(CreateForm<TfmIBNewObject>());
    dialog->SetDatabase(nullptr);
    EXPECT_EQ(dialog->cbDatabase->count(), 0);
    EXPECT_EQ(dialog->lvNew->count(), 0);
    // With no current row the answer is -1, which is not a valid kind.
    EXPECT_EQ(dialog->GetSelectedKind(), -1);
    // Counts clicks of OK, to prove that Return in the empty list presses the button exactly once.
    QSignalSpy ok(dialog->frmOkCancel->buOK, &QPushButton::clicked);
    QTest::keyClick(dialog->lvNew, Qt::Key_Return);
    EXPECT_EQ(ok.count(), 1);
}

} // namespace
