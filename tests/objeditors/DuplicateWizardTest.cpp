// The duplicate object wizard over offline databases: the proposed names in the same and in
// another database, the details of a table, a sub-object kept beside its owner, and the
// list style remembered.
#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBIndices.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBTables.h"
#include "metamodel/servers/NodeKinds.h"
#include "objeditors/IBDuplicateWizardF.h"
#include "servers/ServerStartup.h"
#include "settings/BaseOptions.h"
#include "settings/IBOptions.h"
#include "shell/TolvBaseF.h"
#include "sqleditor/EditFm.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

namespace {

// Fixture over two in-memory databases that are offline, so the tests need no server. SetUp builds
// them, Open puts a wizard on top, and TearDown takes everything apart in reverse. "First" has
// ORDERS and Lines while "Second" has only ORDERS, so copying from First meets both a taken and a
// free name in the other database.
class DuplicateWizard : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        saved = qgetenv("HARLOCK_REGISTRY_FILE");
        // Set before the startup object is made and the repository loaded, so that whatever reads
        // the variable on the way finds a file inside the temporary directory.
        qputenv("HARLOCK_REGISTRY_FILE", QFile::encodeName(home.filePath("registry.sqlite")));
        startup = std::make_unique<TServerKindStartup>();
        ASSERT_TRUE(startup->LoadRepository());
        // The settings may already exist from an earlier test in the same process. They are made
        // only when absent and stay alive after TearDown.
        if (!GetAppSettings())
            CreateAppSettings();
        first = Offline("First", {"ORDERS", "Lines"});
        second = Offline("Second", {"ORDERS"});
    }
    void TearDown() override
    {
        // The wizard was handed both database pointers, so it goes before them, and the startup
        // object goes last. After a SetUp that stopped early the pointers are still null, and
        // deleting null does nothing.
        wizard.reset();
        for (TIFDatabase* db : {first, second})
            delete db;
        startup.reset();
        qputenv("HARLOCK_REGISTRY_FILE", saved);
    }
    // Tables with an ID key and an index on NAME.
    static TIFDatabase* Offline(const char* alias, const QList<QByteArray>& tables)
    {
        TIFDatabase* db = CreateMetaObject<TIFDatabase>(nullptr);
        db->SetAlias(alias);
        db->SetOffline(true);
        db->SetOfflineSQLDialect(3);
        db->SetServerIdentity(skFirebird, 3.0);
        for (const QByteArray& name : tables) {
            TIFTable* table = db->GetTables()->Add();
            // The name is set between raising and lowering mstRefreshing, and the fields, keys and
            // indices below follow the same pattern. Keep each pair on the same object.
            table->SetStateFlag(mstRefreshing, true);
            table->SetName(name);
            table->SetStateFlag(mstRefreshing, false);
            for (const char* column : {"ID", "NAME"}) {
                TIFField* field = table->GetFields()->Add();
                field->SetStandaloneDatabase(db);
                field->SetStandaloneOwnerName(name);
                field->SetStateFlag(mstRefreshing, true);
                field->SetName(column);
                field->FieldType()->SetDataType(ibftInteger);
                field->SetStateFlag(mstRefreshing, false);
            }
            if (auto* key = qobject_cast<TIFKey*>(table->GetConstraints()->AddConstraint(ibctPrimary))) {
                key->SetStateFlag(mstRefreshing, true);
                key->SetName("PK_" + name);
                key->SetKeyFields({QStringLiteral("ID")});
                key->SetStateFlag(mstRefreshing, false);
            }
            TIFIndex* index = table->GetIndices()->Add();
            index->SetStateFlag(mstRefreshing, true);
            index->SetName("IX_" + name);
            index->SetFieldList({QStringLiteral("NAME")});
            index->SetStateFlag(mstRefreshing, false);
        }
        // Comes after all tables are built, so the database starts a test without pending changes.
        // It is then marked as fully read, since there is no server to read the rest from.
        db->ClearModifications(false);
        db->SetRefreshedAll(true);
        return db;
    }
    TfmIBDuplicateWizard* Open(const QString& name, TIFDatabase* target = nullptr)
    {
        // The new form is created first and the previous one destroyed after it, so Open may be
        // called repeatedly within a test.
        wizard.reset(CreateForm<TfmIBDuplicateWizard>());
        // The order matters: index 1 of the target combo box has to be the second database.
        wizard->SetDatabases({first, second});
        // The source is fixed to the first database. A null target stands for copying within it.
        wizard->Preset(first, nkTable, target, name);
        return wizard.get();
    }
    QString DetailName(const QString& source)
    {
        TcxTreeListNode* node = wizard->DetailNode(source);
        return node ? node->Values(TfmIBDuplicateWizard::NameColumn).toString() : QStringLiteral("<none>");
    }

    QTemporaryDir home;
    QByteArray saved;
    std::unique_ptr<TServerKindStartup> startup;
    TIFDatabase* first = nullptr;
    TIFDatabase* second = nullptr;
    std::unique_ptr<TfmIBDuplicateWizard> wizard;
};

// The suffix comes only in the same database and follows the name's letter case; another
// database without the name keeps it, with it a number is appended.
TEST_F(DuplicateWizard, ProposedNamesFollowTheTarget)
{
    struct Case {
        const char* source;
        bool same;
        const char* name;
        const char* key;
    };
    // The table name and the key name follow different rules. Lines copied within First gives
    // Lines_new, but its key PK_Lines gives PK_LINES_NEW in capitals. ORDERS copied to Second is
    // taken there and becomes ORDERS1, while its key is still proposed as PK_ORDERS.
    for (const Case& c : {Case{"ORDERS", true, "ORDERS_NEW", "PK_ORDERS_NEW"}, Case{"Lines", true, "Lines_new", "PK_LINES_NEW"},
                          Case{"ORDERS", false, "ORDERS1", "PK_ORDERS"}, Case{"Lines", false, "Lines", "PK_LINES"}}) {
        Open(c.source, c.same ? nullptr : second);
        EXPECT_EQ(wizard->ActivePage(), wizard->tsNewObjectParam) << c.source;
        EXPECT_EQ(wizard->edName->text(), QString(c.name)) << c.source << " same " << c.same;
        EXPECT_EQ(DetailName(QStringLiteral("PK_") + c.source), QString(c.key)) << c.source << " same " << c.same;
    }
}

// Choosing the other database regenerates the proposal.
TEST_F(DuplicateWizard, AnotherTargetRegeneratesTheName)
{
    Open("Lines");
    EXPECT_EQ(wizard->edName->text(), QString("Lines_new"));
    wizard->cbTargetDB->setCurrentIndex(1);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the test
    // emits it itself.
    emit wizard->cbTargetDB->activated(1);
    EXPECT_EQ(wizard->TargetDatabase(), second);
    EXPECT_EQ(wizard->edName->text(), QString("Lines"));
}

// The definition is written on the target's model: the ticked sub-objects under their new
// names, and the copies leave the target's collections again.
TEST_F(DuplicateWizard, DefinitionCarriesTheTickedSubObjects)
{
    Open("ORDERS");
    wizard->SetNodeTick(wizard->DetailNode("IX_ORDERS"), false);
    // Open starts on the parameter page, and two steps from there reach the finish page.
    wizard->Next();
    wizard->Next();
    ASSERT_EQ(wizard->ActivePage(), wizard->tsFinish);
    const QString text = wizard->EditFrame->GetText();
    EXPECT_TRUE(text.contains("CREATE TABLE ORDERS_NEW")) << text.toStdString();
    EXPECT_TRUE(text.contains("CONSTRAINT PK_ORDERS_NEW PRIMARY KEY")) << text.toStdString();
    // As a substring this also rules out IX_ORDERS_NEW, so neither the old nor the new index name
    // may appear.
    EXPECT_FALSE(text.contains("IX_ORDERS")) << text.toStdString();
    EXPECT_GT(wizard->DefinitionSequence()->Count(), 0);
    EXPECT_EQ(first->FindTable("ORDERS_NEW", false), nullptr);
    // First began with ORDERS and Lines; a count of 3 would mean the temporary copy had stayed in
    // the collection.
    EXPECT_EQ(first->GetTables()->Count(), 2);
}

// The list style is remembered for the next wizard.
TEST_F(DuplicateWizard, ListStyleIsRemembered)
{
    // Both values are tried, because a single one could pass merely by being the default.
    for (bool icons : {true, false}) {
        Open({});
        wizard->SetIconView(icons);
        EXPECT_EQ(wizard->lvDupl->viewMode(), icons ? QListView::IconMode : QListView::ListMode);
        // The wizard is destroyed before the option is read, so the check holds even if the style
        // is stored only on closing.
        wizard.reset();
        EXPECT_EQ(GetAppSettings()->GetToolOptions()->SelectObjectViewStyle, icons);
        Open({});
        EXPECT_EQ(wizard->IconView(), icons);
    }
}

} // namespace
