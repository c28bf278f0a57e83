// The server-independent register-host wizard and host dialog, and the HTTP tunnel frame,
// driven through host classes of a made-up server kind that offer the SSH tunnel, the HTTP
// tunnel or both.
#include "ServersTestSupport.h"
#include "TunnelTestParts.h"

#include "servers/BaseConnectFm.h"
#include "servers/BaseRegHostOptionsF.h"
#include "servers/BaseRegHostWizardF.h"
#include "servers/ConnectHTTPFm.h"
#include "servers/ConnectSSHFm.h"
#include "servers/IFServerHelpers.h"

#include "metamodel/core/MetaRepository.h"
#include "metamodel/servers/SSHFwd.h"
#include "metamodel/servers/TunnelClasses.h"
#include "shell/wizards/dnWInfoPanel.h"
#include "metamodel/servers/ServerKind.h"
#include "widgets/core/ImageLists.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>

namespace harlock::test {
namespace {

template <class THostClass>
class TTestHostWizard : public TfmBaseRegHostWizard {
public:
    TTestHostWizard()
    {
        frmConnect = new TTestConnectFrame(tsBegin);
        static_cast<QVBoxLayout*>(tsBegin->layout())->insertWidget(2, frmConnect);
    }
    TBaseConnectFrame* GetConnectFrame() const override { return frmConnect; }
    TTestConnectFrame* frmConnect = nullptr;

protected:
    std::unique_ptr<TMetaHost> NewHostOfKind() const override
    {
        return std::make_unique<THostClass>();
    }
};

template <class THostClass>
class TTestHostOptions : public TfmBaseRegHostOptions {
public:
    TTestHostOptions()
    {
        frmConnect = new TTestConnectFrame(tsConnection);
        tsConnection->layout()->addWidget(frmConnect);
    }
    bool NeedsReconnect() override { return false; }
    bool CheckUniqueHost() override { return true; }
    TBaseConnectFrame* GetConnectFrame() const override { return frmConnect; }
    TTestConnectFrame* frmConnect = nullptr;

protected:
    std::unique_ptr<TMetaHost> NewHostOfKind() const override
    {
        return std::make_unique<THostClass>();
    }
};

class TunnelBases : public ServersTest {};

QStringList Categories(TcxTreeList* tree)
{
    QStringList texts;
    for (TcxTreeListNode* node = tree->Items(0); node; node = node->GetNext())
        texts << node->Texts(0);
    return texts;
}

} // namespace

TEST_F(TunnelBases, HTTPFrameShowsTheDefaultUntilAHistoryExistsAndNeverStoresIt)
{
    TConnectHTTPFrame frame;
    int changes = 0;
    frame.OnChange = [&](QObject* sender, QObject* control) {
        EXPECT_EQ(sender, &frame);
        EXPECT_EQ(control, frame.cbURL);
        ++changes;
    };
    frame.InitDefaults();
    EXPECT_EQ(frame.GetURL(), TConnectHTTPFrame::DefaultURL());
    EXPECT_EQ(changes, 0) << "loading defaults fires no change";
    EXPECT_TRUE(frame.IsValid());

    // Empty, blank and the default in other case are not remembered.
    struct TCase {
        QString Typed;
        QStringList Stored;
    };
    const QString first = QStringLiteral("https://web.example/tunnel/tolvproxy.php");
    const QString second = QStringLiteral("http://other.example/tolvproxy.php");
    const std::vector<TCase> cases = {
        {QString(), {}},
        {QStringLiteral("   "), {}},
        {TConnectHTTPFrame::DefaultURL().toUpper(), {}},
        {QStringLiteral("  ") + first + QStringLiteral(" "), {first}},
        {second, {second, first}},
        {first, {first, second}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed.toStdString());
        frame.cbURL->setEditText(c.Typed);
        EXPECT_EQ(frame.IsValid(), !c.Typed.trimmed().isEmpty());
        frame.SaveHistory();
        EXPECT_EQ(LoadMRUList(QStringLiteral("HTTPUrls")), c.Stored);
    }
    EXPECT_GT(changes, 0);

    TConnectHTTPFrame again;
    again.InitDefaults();
    EXPECT_EQ(again.GetURL(), first) << "the newest remembered URL is shown";
    EXPECT_EQ(again.cbURL->count(), 2);

    THTTPHost host;
    again.LoadFromParams(&host);
    EXPECT_EQ(again.GetURL(), first) << "an empty URL of the host keeps the shown one";
    host.URL = second;
    again.LoadFromParams(&host);
    again.cbURL->setEditText(again.GetURL() + QStringLiteral("  "));
    again.SaveToParams(&host);
    EXPECT_EQ(host.URL, second);
}

TEST_F(TunnelBases, HostWizardOffersTheTunnelsTheHostClassHas)
{
    struct TCase {
        const char* Kind;
        std::function<std::unique_ptr<TfmBaseRegHostWizard>()> Make;
        bool Group;
        QString BoxText;
    };
    const std::vector<TCase> cases = {
        {"SSH", [] { return std::unique_ptr<TfmBaseRegHostWizard>(CreateForm<TTestHostWizard<TSSHHost>>()); },
         false, QStringLiteral("Use Secure Shell (SSH) tunneling")},
        {"HTTP", [] { return std::unique_ptr<TfmBaseRegHostWizard>(CreateForm<TTestHostWizard<THTTPHost>>()); },
         false, QStringLiteral("Use HTTP tunneling")},
        {"both", [] { return std::unique_ptr<TfmBaseRegHostWizard>(CreateForm<TTestHostWizard<TBothHost>>()); },
         true, QStringLiteral("Use &tunneling")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Kind);
        auto wizard = c.Make();
        wizard->show();
        EXPECT_TRUE(wizard->paTunneling->isVisible());
        EXPECT_EQ(wizard->gbTunneling->isVisible(), c.Group);
        EXPECT_EQ(wizard->cbUseTunneling->text(), c.BoxText);
        EXPECT_EQ(wizard->rbSSHTunneling->isEnabled(), false) << "the choice waits for the box";
        wizard->cbUseTunneling->setChecked(true);
        EXPECT_TRUE(wizard->rbSSHTunneling->isEnabled());
        EXPECT_TRUE(wizard->buNext->isEnabled());
        wizard->hide();
    }
}

TEST_F(TunnelBases, HostWizardStoresExactlyTheChosenTunnel)
{
    // Tunnelling box, the SSH radio button, the host's type before, the type saved.
    struct TCase {
        bool Use;
        bool SSH;
        TDBConnectionType Before;
        TDBConnectionType Saved;
    };
    const std::vector<TCase> both = {
        {false, true, dbctDirect, dbctDirect}, {false, true, dbctSSH, dbctDirect},
        {false, false, dbctHTTP, dbctDirect},  {true, true, dbctDirect, dbctSSH},
        {true, true, dbctHTTP, dbctSSH},       {true, false, dbctDirect, dbctHTTP},
        {true, false, dbctSSH, dbctHTTP},
    };
    std::unique_ptr<TTestHostWizard<TBothHost>> wizard(CreateForm<TTestHostWizard<TBothHost>>());
    for (const TCase& c : both) {
        SCOPED_TRACE(testing::Message() << "use " << c.Use << " ssh " << c.SSH << " before " << c.Before);
        wizard->cbUseTunneling->setChecked(c.Use);
        (c.SSH ? wizard->rbSSHTunneling : wizard->rbHTTPTunneling)->setChecked(true);
        wizard->frmConnectSSH->SetHost(QStringLiteral("gate.example"));
        wizard->frmConnectHTTP->cbURL->setEditText(QStringLiteral("http://web.example/tolvproxy.php"));
        TBothHost host;
        host.SetConnectionType(c.Before);
        wizard->SaveToHost(&host);
        EXPECT_EQ(host.GetConnectionType(), c.Saved);
        EXPECT_EQ(host.TSSHPart::Host, QStringLiteral("gate.example"));
        EXPECT_EQ(host.URL, QStringLiteral("http://web.example/tolvproxy.php"));

        // Read back, the controls choose the same tunnel again.
        std::unique_ptr<TTestHostWizard<TBothHost>> other(CreateForm<TTestHostWizard<TBothHost>>());
        other->LoadFromHost(&host);
        EXPECT_EQ(other->UsesSSH(), c.Saved == dbctSSH);
        EXPECT_EQ(other->UsesHTTP(), c.Saved == dbctHTTP);
    }

    // With the HTTP tunnel alone the box decides; the hidden radio buttons do not.
    std::unique_ptr<TTestHostWizard<THTTPHost>> http(CreateForm<TTestHostWizard<THTTPHost>>());
    ASSERT_TRUE(http->rbSSHTunneling->isChecked());
    http->cbUseTunneling->setChecked(true);
    THTTPHost host;
    http->SaveToHost(&host);
    EXPECT_EQ(host.GetConnectionType(), dbctHTTP);
}

TEST_F(TunnelBases, HostWizardWalksToTheChosenTunnelPanel)
{
    std::unique_ptr<TTestHostWizard<TBothHost>> wizard(CreateForm<TTestHostWizard<TBothHost>>());
    TBothHost host;
    bool createTab = true;
    QTimer::singleShot(0, wizard.get(), [&] {
        wizard->cbUseTunneling->setChecked(true);
        wizard->rbHTTPTunneling->setChecked(true);
        QTest::mouseClick(wizard->buNext, Qt::LeftButton);
        ASSERT_EQ(wizard->ActivePage(), wizard->tsTunneling);
        EXPECT_FALSE(wizard->paSSH->isVisible());
        EXPECT_TRUE(wizard->paHTTP->isVisible());
        EXPECT_EQ(wizard->wipWizard->Comments().value(1), QStringLiteral("Specify the HTTP tunnel parameters"));
        wizard->frmConnectHTTP->cbURL->setEditText(QString());
        EXPECT_FALSE(wizard->buNext->isEnabled()) << "an empty URL keeps the page";
        wizard->frmConnectHTTP->cbURL->setEditText(QStringLiteral("http://web.example/p.php"));
        EXPECT_TRUE(wizard->buNext->isEnabled());
        QTest::mouseClick(wizard->buNext, Qt::LeftButton);
        ASSERT_EQ(wizard->ActivePage(), wizard->tsFinish);
        // Back and without tunnelling the tunnel page is passed over.
        QTest::mouseClick(wizard->buBack, Qt::LeftButton);
        QTest::mouseClick(wizard->buBack, Qt::LeftButton);
        ASSERT_EQ(wizard->ActivePage(), wizard->tsBegin);
        wizard->rbSSHTunneling->setChecked(true);
        QTest::mouseClick(wizard->buNext, Qt::LeftButton);
        EXPECT_TRUE(wizard->paSSH->isVisible());
        EXPECT_FALSE(wizard->paHTTP->isVisible());
        QTest::mouseClick(wizard->buBack, Qt::LeftButton);
        wizard->cbUseTunneling->setChecked(false);
        QTest::mouseClick(wizard->buNext, Qt::LeftButton);
        ASSERT_EQ(wizard->ActivePage(), wizard->tsFinish);
        QTest::mouseClick(wizard->buNext, Qt::LeftButton);
        if (wizard->isVisible()) {
            ADD_FAILURE() << "Finish did not close the wizard";
            wizard->reject();
        }
    });
    ASSERT_TRUE(wizard->Execute(&host, createTab));
    EXPECT_FALSE(createTab);
    EXPECT_EQ(host.GetConnectionType(), dbctDirect);
    EXPECT_EQ(host.URL, QStringLiteral("http://web.example/p.php"));
}

TEST_F(TunnelBases, HostDialogKeepsTheTwoTunnelsApartAndListsOnlyOfferedPages)
{
    std::unique_ptr<TTestHostOptions<TSSHHost>> sshOnly(CreateForm<TTestHostOptions<TSSHHost>>());
    EXPECT_EQ(Categories(sshOnly->tlCategories),
              (QStringList{"Connection", "Options", "SSH Tunneling", "Find Option"}));

    std::unique_ptr<TTestHostOptions<TBothHost>> dialog(CreateForm<TTestHostOptions<TBothHost>>());
    EXPECT_EQ(Categories(dialog->tlCategories),
              (QStringList{"Connection", "Options", "SSH Tunneling", "HTTP Tunneling", "Find Option"}));
    EXPECT_EQ(dialog->pcPages->ActivePage(), dialog->tsConnection);
    EXPECT_EQ(dialog->HelpContext, 4710);
    const std::pair<TTabSheet*, int> helps[] = {{dialog->tsOptions, 4720},
                                                {dialog->tsSSHTunneling, 4760},
                                                {dialog->tsFindOption, 3790},
                                                {dialog->tsHTTPTunneling, 4770}};
    QSet<int> pictures;
    for (auto [page, help] : helps) {
        SCOPED_TRACE(page->objectName().toStdString());
        TcxTreeListNode* node = dialog->FindPageNode(dialog->pcPages->IndexOfPage(page));
        node->SetFocused(true);
        EXPECT_EQ(dialog->pcPages->ActivePage(), page);
        EXPECT_EQ(dialog->HelpContext, help);
        // Every category shows a picture of its own in the tree and in the caption bar.
        ASSERT_GE(node->StateIndex(), 0);
        EXPECT_LT(node->StateIndex(), dialog->Images->Count());
        pictures.insert(node->StateIndex());
        EXPECT_FALSE(node->data(0, Qt::DecorationRole).value<QIcon>().isNull());
        EXPECT_FALSE(dialog->imCaption->pixmap().isNull());
    }
    EXPECT_EQ(pictures.size(), 4);
    EXPECT_FALSE(dialog->frmConnectSSH->isEnabled());
    EXPECT_FALSE(dialog->frmConnectHTTP->isEnabled());

    dialog->cbSSHTunneling->setChecked(true);
    EXPECT_TRUE(dialog->frmConnectSSH->isEnabled());
    dialog->cbHTTPTunneling->setChecked(true);
    EXPECT_FALSE(dialog->cbSSHTunneling->isChecked());
    EXPECT_FALSE(dialog->frmConnectSSH->isEnabled());
    EXPECT_TRUE(dialog->frmConnectHTTP->isEnabled());
    dialog->cbSSHTunneling->setChecked(true);
    EXPECT_FALSE(dialog->cbHTTPTunneling->isChecked());

    // OK waits for a complete tunnel.
    dialog->cbHTTPTunneling->setChecked(true);
    dialog->frmConnectHTTP->cbURL->setEditText(QString());
    EXPECT_FALSE(dialog->CanSave());
    EXPECT_FALSE(dialog->buOK->isEnabled());
    dialog->frmConnectHTTP->cbURL->setEditText(QStringLiteral("http://web.example/p.php"));
    EXPECT_TRUE(dialog->buOK->isEnabled());
    dialog->frmConnect->edHost->clear();
    EXPECT_FALSE(dialog->buOK->isEnabled());
}

TEST_F(TunnelBases, HostDialogEditsTheHostOnlyOnOK)
{
    TBothHost host;
    // Use counts are per user and shared by the test processes running side by
    // side: a name of this process only.
    host.SetName(QStringLiteral("db-%1.example").arg(QCoreApplication::applicationPid()).toUtf8());
    host.SetConnectionType(dbctSSH);
    host.TSSHPart::Host = QStringLiteral("gate.example");
    host.TSSHPart::Port = 2222;
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        bool reconnect = true;
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dialog = dynamic_cast<TTestHostOptions<TBothHost>*>(w);
                if (!dialog || !dialog->isVisible())
                    continue;
                EXPECT_TRUE(dialog->cbSSHTunneling->isChecked()) << "loaded from the host";
                EXPECT_EQ(dialog->frmConnectSSH->GetHost(), QStringLiteral("gate.example"));
                EXPECT_EQ(dialog->frmConnectSSH->GetPort(), QStringLiteral("2222"));
                dialog->cbHTTPTunneling->setChecked(true);
                dialog->frmConnectHTTP->cbURL->setEditText(QStringLiteral("http://web.example/p.php"));
                QTest::mouseClick(ok ? dialog->buOK : dialog->buCancel, Qt::LeftButton);
            }
        });
        EXPECT_EQ(TfmBaseRegHostOptions::EditHost<TTestHostOptions<TBothHost>>(&host, reconnect), ok);
        EXPECT_FALSE(reconnect);
        EXPECT_EQ(host.GetConnectionType(), ok ? dbctHTTP : dbctSSH);
        EXPECT_EQ(host.URL, ok ? QStringLiteral("http://web.example/p.php") : QString());
        EXPECT_EQ(host.SyncUseCount(), 0) << "the use count is given back";
    }
}

TEST_F(TunnelBases, HostDialogOpensAtAFoundOption)
{
    TBothHost host;
    // Use counts are per user and shared by the test processes running side by
    // side: a name of this process only.
    host.SetName(QStringLiteral("db-%1.example").arg(QCoreApplication::applicationPid()).toUtf8());
    bool reconnect = true;
    TFoundOption option;
    option.ControlName = QStringLiteral("cbHTTPTunneling");
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = dynamic_cast<TTestHostOptions<TBothHost>*>(w);
            if (!dialog || !dialog->isVisible())
                continue;
            EXPECT_EQ(dialog->pcPages->ActivePage(), dialog->tsHTTPTunneling);
            EXPECT_EQ(dialog->PendingControl.data(), dialog->cbHTTPTunneling);
            QTest::mouseClick(dialog->buCancel, Qt::LeftButton);
        }
    });
    std::unique_ptr<TTestHostOptions<TBothHost>> probe(CreateForm<TTestHostOptions<TBothHost>>());
    option.PageIndex = probe->pcPages->IndexOfPage(probe->tsHTTPTunneling);
    probe.reset();
    EXPECT_FALSE(
        TfmBaseRegHostOptions::EditHostAtOption<TTestHostOptions<TBothHost>>(&host, reconnect, option));
    EXPECT_FALSE(reconnect);
    EXPECT_EQ(host.SyncUseCount(), 0);
}

} // namespace harlock::test
