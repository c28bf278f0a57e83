// The Modify Variable dialog per type: the editor it shows, Null, and the value stored on OK.
#include "script/debug/DebugVars.h"
#include "script/debug/ModifyVarF.h"
#include "servers/ClassFactory.h"
#include "servers/IFServer.h"
#include "settings/IBOptions.h"
#include "shell/dialogs/OkCancelFr.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTimer>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// Each test runs with a registry file of its own, installed server kinds, new settings and the
// Modify Variable dialog installed. Messages that come through the error hook are gathered in
// Errors, so a test can count them and compare their text.
class ModifyVarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The path goes into the environment first, so that nothing created below starts with the
        // registry file of the surrounding process.
        qputenv("HARLOCK_REGISTRY_FILE", FDir.filePath(QStringLiteral("registry.sqlite")).toLocal8Bit());
        FInstaller = std::make_unique<TServerKindInstaller>(&FServer, &FFactory);
        CreateAppSettings();
        InstallModifyVariable();
        TfmBaseModifyVar::ErrorHook() = [this](const QString& text) { Errors << text; };
    }
    // The hook's lambda captures this fixture, so it is cleared before the fixture is destroyed.
    // The installer goes while the server and factory it was given still exist.
    void TearDown() override
    {
        TfmBaseModifyVar::ErrorHook() = nullptr;
        FreeAppSettings();
        FInstaller.reset();
    }
    QStringList Errors;

private:
    QTemporaryDir FDir;
    TIFServer FServer;
    TIBClassFactory FFactory;
    std::unique_ptr<TServerKindInstaller> FInstaller;
};

// ShowModifyVar blocks while its dialog is open, so each case queues its checks and clicks on a
// timer beforehand and judges the outcome after the call returns.
TEST_F(ModifyVarTest, EditorsAndStoredValuesPerType)
{
    struct TCase {
        const char* Name;
        int32_t Type;
        int32_t Size;
        // Matters for DATE: under dialect 1 it also carries a time of day, so that case shows the
        // time editor and expects a date with time back.
        int Dialect;
        QVariant Value;
        const char* Panel;
        bool TimeShown;
        std::function<void(TfmBaseModifyVar*)> Edit;
        bool Accepted;
        // What the variable holds afterwards. A refused edit must leave the old value, so "2x" and
        // 40000, which is above the smallint maximum of 32767, both expect the initial 1. The
        // varchar case has size 5, so "abcdefgh" is stored as "abcde".
        QVariant Expected;
    } cases[] = {
        {"smallint", rftSmallint, 2, 3, 1, "paNumEdit", false, [](TfmBaseModifyVar* d) { d->ceNumEdit->setText("200"); },
         true, 200},
        {"bad number", rftInteger, 4, 3, 1, "paNumEdit", false, [](TfmBaseModifyVar* d) { d->ceNumEdit->setText("2x"); },
         false, 1},
        {"smallint range", rftSmallint, 2, 3, 1, "paNumEdit", false,
         [](TfmBaseModifyVar* d) { d->ceNumEdit->setText("40000"); }, false, 1},
        {"date dialect 3", rftDate, 4, 3, QDate(2020, 5, 6), "paDateTimeEdit", false,
         [](TfmBaseModifyVar* d) { d->deDate->setDate(QDate(2021, 1, 2)); }, true, QDate(2021, 1, 2)},
        {"date dialect 1", rftDate, 4, 1, QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9)), "paDateTimeEdit", true,
         [](TfmBaseModifyVar* d) { d->teTime->setTime(QTime(10, 11, 12)); }, true,
         QDateTime(QDate(2020, 5, 6), QTime(10, 11, 12))},
        {"time", rftTime, 4, 3, QTime(1, 2, 3), "paDateTimeEdit", true,
         [](TfmBaseModifyVar* d) { d->teTime->setTime(QTime(4, 5, 6)); }, true, QTime(4, 5, 6)},
        {"timestamp", rftTimestamp, 8, 3, QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9)), "paDateTimeEdit", true,
         [](TfmBaseModifyVar*) {}, true, QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9))},
        {"varchar", rftVarchar, 5, 3, "ab", "paStringEdit", false,
         [](TfmBaseModifyVar* d) { d->eStringEdit->setText("abcdefgh"); }, true, "abcde"},
        {"boolean", rftBoolean, 1, 3, 0, "paBoolEdit", false, [](TfmBaseModifyVar* d) { d->BoolEdit->setCurrentIndex(1); },
         true, 1},
        {"null checked", rftInteger, 4, 3, 5, "paNumEdit", false, [](TfmBaseModifyVar* d) { d->chNull->setChecked(true); },
         true, QVariant()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Errors.clear();
        TVarInfo v;
        v.Name = QStringLiteral("V");
        v.FieldType = c.Type;
        v.Size = c.Size;
        v.Value = c.Value;
        bool stayedOpen = false;
        // With zero delay the lambda fires from the dialog's own event loop, when the dialog is
        // already the active modal widget. Capturing by reference works because the locals outlive
        // the call to ShowModifyVar.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TfmBaseModifyVar*>(QApplication::activeModalWidget());
            ASSERT_TRUE(d);
            for (QWidget* p : {d->paNumEdit, d->paDateTimeEdit, d->paStringEdit, d->paBoolEdit})
                EXPECT_EQ(p->isVisible(), p->objectName() == QLatin1String(c.Panel)) << p->objectName().toStdString();
            if (c.Type == rftDate || c.Type == rftTime || c.Type == rftTimestamp) {
                EXPECT_EQ(d->teTime->isVisible(), c.TimeShown);
            }
            EXPECT_FALSE(d->chNull->isChecked());
            c.Edit(d);
            d->frmOkCancel->buOK->click();
            // A dialog still visible after OK has refused the value. Cancel is then clicked,
            // because ShowModifyVar would otherwise not return and the test would hang.
            if (d->isVisible()) {
                stayedOpen = true;
                d->frmOkCancel->buCancel->click();
            }
        });
        EXPECT_EQ(ShowModifyVar(&v, c.Dialect), c.Accepted);
        EXPECT_EQ(stayedOpen, !c.Accepted);
        EXPECT_EQ(Errors.size(), c.Accepted ? 0 : 1);
        if (!c.Accepted) {
            EXPECT_EQ(Errors.value(0), QStringLiteral("New value is invalid"));
        }
        EXPECT_EQ(v.Value, c.Expected) << v.Value.toString().toStdString();
    }
}

TEST_F(ModifyVarTest, ANullValueOpensCheckedWithTheEditorDisabled)
{
    TVarInfo v;
    v.Name = QStringLiteral("V");
    v.FieldType = rftInteger;
    bool checked = false, enabledAfter = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TfmBaseModifyVar*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        // Both halves must hold: the box is checked and the number panel is disabled. Unchecking
        // the box should enable the panel at once, without a click on OK.
        checked = d->chNull->isChecked() && !d->paNumEdit->isEnabled();
        d->chNull->setChecked(false);
        enabledAfter = d->paNumEdit->isEnabled();
        d->frmOkCancel->buCancel->click();
    });
    EXPECT_FALSE(ShowModifyVar(&v, 3));
    EXPECT_TRUE(checked);
    EXPECT_TRUE(enabledAfter);
    EXPECT_FALSE(v.Value.isValid());
}

} // namespace
