// Gallery page of the editors' explorer pane in a test owner: two categories with their
// items, counts after the categories and a type in brackets after an item.
#include "tests/gallery/Gallery.h"

#include "ibmodel/IBGlobal.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/ServerKind.h"
#include "objeditors/ExplorerFm.h"
#include "servers/ClassFactory.h"
#include "servers/IFServer.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/treelist/TreeList.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace harlock;

namespace {

class TGalleryExplorerOwner : public QWidget, public IExplorerOwner {
    Q_OBJECT
    Q_INTERFACES(harlock::INestedControllerInterface harlock::IBarControllerInterface
                     harlock::INavBarControllerInterface harlock::IExplorerOwner)
public:
    int GetToolbarInsertIndex() const override { return 0; }
    TBar* GetToolbar() const override { return nullptr; }
    int GetGroupClientHeight(TNavBarGroup*, int) const override { return 300; }
    void ShowSubObject(const QString&, int) override {}
    void FillExplorerNodes(int32_t, TcxTreeList* tree) override
    {
        const QList<QList<QPair<QString, QString>>> items = {
            {{"EMP_NO", "SMALLINT"}, {"FIRST_NAME", "VARCHAR(15)"}, {"LAST_NAME", "VARCHAR(20)"}, {"HIRE_DATE", "TIMESTAMP"}},
            {{"NAMEX", ""}, {"RDB$PRIMARY7", ""}}};
        for (int i = 0; i < tree->Count() && i < items.size(); ++i)
            for (const auto& [name, type] : items[i]) {
                TcxTreeListNode* node = tree->Items(i)->AddChild();
                node->SetTexts(0, name);
                node->SetImageIndex(tree->Items(i)->ImageIndex());
                node->SetSelectedIndex(tree->Items(i)->ImageIndex());
                auto* data = new TExplObject;
                data->Text = type;
                node->SetData(data);
            }
    }
    uint32_t GetExplorerObjectTypes() const override { return (1u << ifobField) | (1u << ifobIndex); }
    // The server object answers the categories' captions while the page lives.
    TIFServer Server;
    TIBClassFactory Factory;
    TServerKindInstaller Installer{&Server, &Factory};
    std::unique_ptr<TIFDatabase> Database{CreateMetaObject<TIFDatabase>(nullptr)};
};

QWidget* ExplorerPane()
{
    auto* owner = new TGalleryExplorerOwner;
    auto* layout = new QHBoxLayout(owner);
    auto* navBar = new TNavBar(owner);
    navBar->setFixedWidth(240);
    layout->addWidget(navBar);
    layout->addWidget(new QLabel(QStringLiteral("Editor pages"), owner), 1);
    TExplorerFrame* frame = nullptr;
    CreateExplorerFrame(frame, owner, navBar, owner->Database.get());
    frame->SetGroupVisible(true);
    frame->Refresh();
    owner->resize(520, 380);
    return owner;
}

} // namespace

HARLOCK_GALLERY_PAGE("ObjectEditor", "explorer-pane", [] { return ExplorerPane(); });

#include "ExplorerPanePages.moc"
