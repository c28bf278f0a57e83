/*
 * Builds a scrolling page of link groups whose look follows the program's state. The constructor
 * creates groups and links, each link carrying callbacks for its click, its availability and its
 * target; ApplyLanguage then sets the captions by link name, and RefreshLinks asks the callbacks
 * what to show and enable. A click on a command link goes to RunAction, which checks the command
 * once more before it runs. FLinks, FDatabaseLinks and FGroups tie this together and must be
 * filled before RefreshLinks can give a right picture.
 */
#include "shell/DesktopPanelFm.h"

#include "foundation/locale/LanguageSource.h"
#include "metamodel/servers/ServerKind.h"
#include "shell/BaseMainF.h"
#include "shell/GlobalDm.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"
#include "widgets/core/ImageLists.h"

#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace harlock {

// The image and label are named after the link, so "lbUsers" contains "lbUsersImage" and
// "lbUsersLabel". Both are children of the link and are deleted with it.
TDesktopLink::TDesktopLink(QWidget* parent, const QString& name, const QString& icon) : QWidget(parent)
{
    setObjectName(name);
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(24, 2, 8, 2);
    layout->setSpacing(8);
    FImage = new QLabel(this);
    FImage->setObjectName(name + QStringLiteral("Image"));
    const QIcon picture = MainThemeIcon(icon);
    if (!picture.isNull())
        FImage->setPixmap(picture.pixmap(24, 24));
    // The size is fixed even when no picture was found, so the captions of all links start at the
    // same distance from the left.
    FImage->setFixedSize(24, 24);
    FLabel = new QLabel(this);
    FLabel->setObjectName(name + QStringLiteral("Label"));
    QFont f = FLabel->font();
    f.setPixelSize(13);
    f.setUnderline(true);
    FLabel->setFont(f);
    QPalette p = FLabel->palette();
    // The disabled colour group is left out on purpose: a disabled link keeps the palette's
    // disabled text colour and does not look clickable.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        p.setColor(group, QPalette::WindowText, p.color(group, QPalette::Link));
    FLabel->setPalette(p);
    layout->addWidget(FImage);
    layout->addWidget(FLabel);
    layout->addStretch(1);
}

QString TDesktopLink::Caption() const { return FLabel->text(); }

void TDesktopLink::SetCaption(const QString& caption) { FLabel->setText(caption); }

// Keeps the cursor in step with the enabled state that RefreshLinks sets, with a hand only while a
// click would do something.
void TDesktopLink::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::changeEvent(event);
}

// Acts on release and only inside the link, so the user can press, drag away and let go without
// starting anything. Qt does not deliver mouse events to a disabled widget, hence no check for it.
void TDesktopLink::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick)
        OnClick();
}

// The order matters. FLayout must exist before AddGroup, links must exist before ApplyLanguage
// looks them up by name, and FGroups must be set before RefreshLinks hides empty groups.
TDesktopPanelFrame::TDesktopPanelFrame(TfmBaseMain* main, QWidget* parent)
    : TLocalizedFrame(parent), FMain(main)
{
    setObjectName(QStringLiteral("DesktopPanelFrame"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    setPalette(pal);
    auto* outer = Unpadded(new QVBoxLayout(this));
    sbNavigator = Named("sbNavigator", new QScrollArea(this));
    sbNavigator->setFrameShape(QFrame::NoFrame);
    sbNavigator->setWidgetResizable(true);
    outer->addWidget(sbNavigator);
    // Created without a parent because setWidget below makes the scroll area its owner.
    FContent = new QWidget;
    FContent->setObjectName(QStringLiteral("paContent"));
    FContent->setAutoFillBackground(true);
    FContent->setPalette(pal);
    FLayout = new QVBoxLayout(FContent);
    FLayout->setContentsMargins(28, 28, 28, 28);
    FLayout->setSpacing(12);
    sbNavigator->setWidget(FContent);

    auto* logo = Named("paLogo", new QWidget(FContent));
    auto* logoLayout = new QHBoxLayout(logo);
    auto* image = Named("imLogo", new QLabel(logo));
    const QIcon logoPicture = MainThemeIcon(QStringLiteral("server-database"));
    if (!logoPicture.isNull())
        image->setPixmap(logoPicture.pixmap(64, 64));
    auto* title = Named("lbTitle", new QLabel(logo));
    QFont tf = title->font();
    tf.setPixelSize(22);
    tf.setBold(true);
    title->setFont(tf);
    title->setText(GetServerKind() ? GetServerKind()->GetProductFullTitle() : QString());
    logoLayout->addWidget(image);
    logoLayout->addWidget(title, 1);
    FLayout->addWidget(logo);

    QWidget* start = AddGroup(QStringLiteral("paGettingStarted"), QStringLiteral("Getting Started"));
    AddActionLink(start, QStringLiteral("lbCreateDB"), QStringLiteral("document-new"), QStringLiteral("aCreateDB"));
    AddActionLink(start, QStringLiteral("lbRegisterDB"), QStringLiteral("server-database"),
                  QStringLiteral("aRegisterDatabase"));
    // Runs NewTable instead of a named command, so it has to supply its own availability test. The
    // virtual call is made at the click, so an override in a descendant is reached.
    AddLink(start, QStringLiteral("lbNewTable"), QStringLiteral("x-office-spreadsheet"), [this] { NewTable(); },
            true)
        ->Available = [] { return GetServerKind() && GetServerKind()->HasNewTableCommand(); };
    AddActionLink(start, QStringLiteral("lbNewObject"), QStringLiteral("list-add"), QStringLiteral("aNewObject"), true);
    QWidget* tools = AddGroup(QStringLiteral("paDBTools"), QStringLiteral("Database Tools"));
    AddActionLink(tools, QStringLiteral("lbSQLScript"), QStringLiteral("text-x-script"), QStringLiteral("aSQLScript"));
    AddActionLink(tools, QStringLiteral("lbUsers"), QStringLiteral("system-users"), QStringLiteral("aUserManager"));
    AddActionLink(tools, QStringLiteral("lbQuery"), QStringLiteral("accessories-text-editor"),
                  QStringLiteral("aSQLEditor"), true);
    AddActionLink(tools, QStringLiteral("lbGrants"), QStringLiteral("security-medium"),
                  QStringLiteral("aGrantManager"), true);
    QWidget* help = AddGroup(QStringLiteral("paHelp"), QStringLiteral("Help and Support"));
    AddActionLink(help, QStringLiteral("lbHelpSystem"), QStringLiteral("help-contents"), QStringLiteral("aContents"));
    AddActionLink(help, QStringLiteral("lbSqlReference"), QStringLiteral("help-browser"),
                  QStringLiteral("aSqlReference"));
    QWidget* internet = AddGroup(QStringLiteral("paInternet"), QStringLiteral("Internet Resources"));
    // The web links show while the server kind has their address.
    auto web = [this, internet](const QString& name, const QString& icon, QString (IServerKind::*page)() const) {
        // The address is asked for at each use and not stored, so a link follows the server kind
        // that is current at that moment.
        auto address = [page] {
            IServerKind* kind = GetServerKind();
            return kind ? (kind->*page)() : QString();
        };
        TDesktopLink* link = AddLink(internet, name, icon, [address] {
            const QString url = address();
            // The link is hidden while its address is empty, but the address may have gone since
            // the last RefreshLinks.
            if (url.isEmpty())
                return;
            if (MainWindowHooks().OpenUrl)
                MainWindowHooks().OpenUrl(url);
            else
                QDesktopServices::openUrl(QUrl(url));
        });
        // The same function decides visibility and supplies the click, so the two use one source
        // for the address.
        link->HasTarget = [address] { return !address().isEmpty(); };
    };
    web(QStringLiteral("lbHomePage"), QStringLiteral("go-home"), &IServerKind::GetHomePage);
    web(QStringLiteral("lbOnlineDoc"), QStringLiteral("help-browser"), &IServerKind::GetOnlineDocumentationPage);
    web(QStringLiteral("lbSupport"), QStringLiteral("mail-send"), &IServerKind::GetBugReportPage);
    web(QStringLiteral("lbFAQ"), QStringLiteral("help-faq"), &IServerKind::GetFaqPage);
    // A group without a link to show goes too.
    FGroups = {start, tools, help, internet};
    // Takes up the spare height below the last group, which keeps the groups together at the top.
    FLayout->addStretch(1);
    // During construction this call reaches the version of this class, not that of a descendant.
    ApplyLanguage();
    RefreshLinks();
}

// Makes a titled block with a line under the title and appends it to the page, so groups appear in
// the order of the calls. The layout created here is the one AddLink puts its links into.
QWidget* TDesktopPanelFrame::AddGroup(const QString& name, const QString& title)
{
    auto* group = new QWidget(FContent);
    group->setObjectName(name);
    auto* layout = Unpadded(new QVBoxLayout(group));
    layout->setSpacing(2);
    auto* caption = new QLabel(title, group);
    caption->setObjectName(name + QStringLiteral("Title"));
    QFont f = caption->font();
    f.setPixelSize(19);
    caption->setFont(f);
    layout->addWidget(caption);
    auto* line = new QFrame(group);
    line->setObjectName(name + QStringLiteral("Line"));
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    layout->addWidget(line);
    FLayout->addWidget(group);
    return group;
}

// The group owns the link; the lists hold plain pointers to it. A link passed as databaseLink
// enters both lists, FLinks for the general refresh and FDatabaseLinks as the mark that it needs a
// current database.
TDesktopLink* TDesktopPanelFrame::AddLink(QWidget* group, const QString& name, const QString& icon,
                                          std::function<void()> click, bool databaseLink)
{
    // The group must stay the link's direct parent, as RefreshLinks uses the parent to tell which
    // links belong to which group.
    auto* link = new TDesktopLink(group, name, icon);
    link->OnClick = std::move(click);
    group->layout()->addWidget(link);
    FLinks.append(link);
    if (databaseLink)
        FDatabaseLinks.append(link);
    return link;
}

// The link keeps the command's name and looks the command up at each check and each click. Without
// a main window, or with an unknown name, the link stays disabled.
TDesktopLink* TDesktopPanelFrame::AddActionLink(QWidget* group, const QString& name, const QString& icon,
                                                const QString& action, bool databaseLink)
{
    TDesktopLink* link = AddLink(group, name, icon, [this, action] { RunAction(action); }, databaseLink);
    link->Available = [this, action] {
        TAction* command = FMain ? FMain->Action(action) : nullptr;
        return command && command->isEnabled() && command->isVisible();
    };
    // A change of the command refreshes the page at once. The link is the context of the
    // connection, so the connection ends when the link is deleted. A command that does not exist
    // yet is not connected, and its link then changes only when RefreshLinks runs for another
    // reason.
    if (TAction* command = FMain ? FMain->Action(action) : nullptr)
        connect(command, &QAction::changed, link, [this] { RefreshLinks(); });
    return link;
}

// Searches in order of creation and returns the first match, or null for an unknown name.
TDesktopLink* TDesktopPanelFrame::Link(const QString& name) const
{
    for (TDesktopLink* link : FLinks)
        if (link->objectName() == name)
            return link;
    return nullptr;
}

// Captions are set by name, and a name without a link is skipped. Some texts are looked up by an
// identifier and have %s replaced by the product name, or by nothing when there is no server kind;
// the reference link puts in a fixed name, so its default text reads "Firebird SQL reference".
void TDesktopPanelFrame::ApplyLanguage()
{
    IServerKind* kind = GetServerKind();
    const QString product = kind ? kind->GetProductName() : QString();
    auto text = [&](const char* id, const char* def) {
        return LocalizeMessage(QString::fromLatin1(id), QString::fromLatin1(def)).replace(QStringLiteral("%s"), product);
    };
    auto set = [this](const char* name, const QString& caption) {
        if (TDesktopLink* link = Link(QString::fromLatin1(name)))
            link->SetCaption(caption);
    };
    set("lbCreateDB", QStringLiteral("Create new database"));
    set("lbRegisterDB", QStringLiteral("Manage existing database(s)"));
    set("lbNewTable", QStringLiteral("Create new table"));
    set("lbNewObject", QStringLiteral("Create new database object"));
    set("lbSQLScript", QStringLiteral("Execute SQL script"));
    set("lbUsers", QStringLiteral("Manage users"));
    set("lbQuery", QStringLiteral("Execute query"));
    set("lbGrants", QStringLiteral("Manage permissions"));
    set("lbHelpSystem", text("sHelpSystem", "%s help system"));
    set("lbSqlReference", LocalizeMessage(QStringLiteral("sSqlReference"), QStringLiteral("%s reference"))
                              .replace(QStringLiteral("%s"), QStringLiteral("Firebird SQL")));
    set("lbHomePage", text("sHomePage", "%s home page"));
    set("lbOnlineDoc", text("sOnlineDoc", "%s online documentation"));
    set("lbSupport", QStringLiteral("Support Center"));
    set("lbFAQ", text("sFAQ", "%s FAQ"));
}

// Visibility and enabling are separate: a missing database or target hides a link, while a command
// that cannot run only disables it. With no current database lbNewTable disappears, but lbCreateDB
// stays and is enabled as its command allows.
void TDesktopPanelFrame::RefreshLinks()
{
    TdmGlobal* global = dmGlobal();
    const bool current = global && global->GetCurrentDatabase();
    for (TDesktopLink* link : FLinks) {
        link->setVisible((current || !FDatabaseLinks.contains(link)) && (!link->HasTarget || link->HasTarget()));
        link->setEnabled(!link->Available || link->Available());
    }
    // Groups come after the links because they depend on the visibility just set. With no server
    // kind the web links have no address, so all of them are hidden and paInternet goes with them.
    for (QWidget* group : FGroups) {
        bool shown = false;
        for (TDesktopLink* link : FLinks)
            shown = shown || (link->parentWidget() == group && !link->isHidden());
        group->setVisible(shown);
    }
}

// The main window's actions are updated first because their state may be older than the click. If
// the command turns out to be disabled or hidden after that, the click does nothing.
void TDesktopPanelFrame::RunAction(const QString& name)
{
    if (!FMain)
        return;
    FMain->UpdateActions();
    if (TAction* action = FMain->Action(name); action && action->isEnabled() && action->isVisible())
        action->Execute();
}

// The database is fetched at the click, as it may have changed since the link was last refreshed.
// Without a database or a server kind nothing happens.
void TDesktopPanelFrame::NewTable()
{
    TdmGlobal* global = dmGlobal();
    TMetaDatabase* db = global ? global->GetCurrentDatabase() : nullptr;
    if (db && GetServerKind())
        GetServerKind()->NewTableCommand(db);
}

} // namespace harlock
