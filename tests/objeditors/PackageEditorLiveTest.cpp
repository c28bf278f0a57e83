// The package editor on a scratch database: a new package starts from the templates as they
// stand and compiles from both texts; a change typed in the body alone recompiles the package;
// a header the server refuses keeps the window modified with both texts.
#include "objeditors/PackageViewF.h"

#include "settings/IBOptions.h"
#include "settings/Templates.h"
#include "sqleditor/EditFm.h"
#include "tests/objeditors/LiveDialogFixture.h"

#include <QLineEdit>

#include <algorithm>
#include <memory>

using namespace harlock;

namespace {

class PackageEditorLive : public test::TLiveDialogTest {
protected:
    void SetUp() override
    {
        if (!test::FbTestEnv::get().available())
            GTEST_SKIP() << "no Firebird server";
        MakeDatabase("packages", {QStringLiteral("create package PKG as begin function F returns integer; end"),
                                  QStringLiteral("create package body PKG as begin function F returns integer as "
                                                 "begin return 1; end end")});
        if (HasFatalFailure())
            return;
        // The creating attachment would keep the package in use.
        admin.detach();
        ASSERT_TRUE(admin.attach(test::FbTestEnv::get().remote(path))) << admin.error().toStdString();
        settings = GetAppSettings() ? GetAppSettings() : CreateAppSettings();
        TfmDBObject::ReloadRetryDelayMs() = 10;
    }
    TfmPackageView* Keep(TfmDBObject* editor) { return KeepEditor<TfmPackageView>(editor); }
    TIBAppSettings* settings = nullptr;
};

TEST_F(PackageEditorLive, ANewPackageStartsFromTheTemplatesAndCompilesBothTexts)
{
    TPackageTemplates* templates = settings->GetObjTemplates()->GetPackages();
    templates->Header = QStringLiteral("BEGIN\r\n  -- [Name] stays\r\n  FUNCTION G RETURNS INTEGER;\r\nEND");
    templates->Body = QStringLiteral("BEGIN\r\n  FUNCTION G RETURNS INTEGER AS BEGIN RETURN 7; END\r\nEND");
    TfmPackageView* editor = Keep(NewPackage(db));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->frmHeader->GetText(), templates->Header);
    EXPECT_EQ(editor->frmBody->GetText(), templates->Body);
    EXPECT_EQ(editor->edName->text(), QStringLiteral("NEW_PACKAGE"));
    ASSERT_TRUE(editor->Compile()) << boxes.join("\n").toStdString();
    EXPECT_EQ(One("select NEW_PACKAGE.G() from rdb$database").trimmed(), QStringLiteral("7"));
    EXPECT_FALSE(editor->edName->isEnabled()) << "a saved package keeps its name";
    templates->SetDefaults();
}

TEST_F(PackageEditorLive, AChangeOfTheBodyAloneRecompilesThePackage)
{
    EXPECT_EQ(EditPackage(QStringLiteral("NO_SUCH_PACKAGE"), db), nullptr);
    TfmPackageView* editor = Keep(EditPackage(QStringLiteral("PKG"), db));
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->edName->isEnabled());
    EXPECT_TRUE(editor->frmHeader->GetText().contains(QStringLiteral("function F returns integer")))
        << editor->frmHeader->GetText().toStdString();
    EXPECT_FALSE(editor->GetModifiedState());
    editor->frmBody->SetText(editor->frmBody->GetText().replace(QStringLiteral("return 1"), QStringLiteral("return 2")));
    EXPECT_TRUE(editor->GetModifiedState());
    ASSERT_TRUE(editor->Compile()) << boxes.join("\n").toStdString();
    EXPECT_EQ(One("select PKG.F() from rdb$database").trimmed(), QStringLiteral("2"));
    EXPECT_TRUE(std::any_of(run.cbegin(), run.cend(), [](const QString& sql) {
        return sql.startsWith(QStringLiteral("RECREATE PACKAGE BODY PKG"));
    })) << run.join("\n---\n").toStdString();
    // The same window comes to the front for the same package.
    EXPECT_EQ(EditPackage(QStringLiteral("PKG"), db), editor);

    // A header the server refuses: modified, both texts as typed, the package as it was.
    const QString header = editor->frmHeader->GetText().replace(QStringLiteral("returns integer"),
                                                                 QStringLiteral("returns no_such_type"));
    const QString body = editor->frmBody->GetText();
    editor->frmHeader->SetText(header);
    EXPECT_FALSE(editor->Compile());
    EXPECT_TRUE(editor->GetModifiedState());
    EXPECT_EQ(editor->frmHeader->GetText(), header);
    EXPECT_EQ(editor->frmBody->GetText(), body);
    EXPECT_EQ(One("select PKG.F() from rdb$database").trimmed(), QStringLiteral("2"));
}

} // namespace
