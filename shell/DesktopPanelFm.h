#pragma once

// The start page that fills the MDI main window while no child window is open: links in
// four groups that run the main window's commands.

#include "shell/dialogs/LocFm.h"

#include <QList>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace harlock {

class TfmBaseMain;

// One link: an image and a label with a hand cursor.
class TDesktopLink : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    TDesktopLink(QWidget* parent, const QString& name, const QString& icon);
    QString Caption() const;
    void SetCaption(const QString& caption);
    QLabel* Label() const { return FLabel; }
    std::function<void()> OnClick;
    // Whether the link's command can run now: a link that cannot is disabled, as its
    // command is in the menus (none: always).
    std::function<bool()> Available;
    // Whether the link has a target at all (a web address): one without is hidden.
    std::function<bool()> HasTarget;

protected:
    void changeEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* FImage = nullptr;
    QLabel* FLabel = nullptr;
};

class TDesktopPanelFrame : public TLocalizedFrame {
    Q_OBJECT
public:
    // main: the window whose commands the links run.
    TDesktopPanelFrame(TfmBaseMain* main, QWidget* parent = nullptr);

    void ApplyLanguage() override;
    // The database links show exactly while a current database exists; a link is enabled
    // while its command is, and a web link without an address is hidden.
    void RefreshLinks();
    TDesktopLink* Link(const QString& name) const;
    QList<TDesktopLink*> Links() const { return FLinks; }
    int HelpContext = 2300;

protected:
    // Runs the main window's action when it is enabled (its update runs first).
    void RunAction(const QString& name);
    // A link that runs the main window's action and follows its state.
    TDesktopLink* AddActionLink(QWidget* group, const QString& name, const QString& icon, const QString& action,
                                bool databaseLink = false);
    virtual void NewTable();
    QWidget* AddGroup(const QString& name, const QString& title);
    TDesktopLink* AddLink(QWidget* group, const QString& name, const QString& icon,
                          std::function<void()> click, bool databaseLink = false);

    TfmBaseMain* FMain;

private:
    QScrollArea* sbNavigator = nullptr;
    QWidget* FContent = nullptr;
    QVBoxLayout* FLayout = nullptr;
    QList<TDesktopLink*> FLinks;
    QList<TDesktopLink*> FDatabaseLinks;
    QList<QWidget*> FGroups;
};

// The InterBase/Firebird flavour.
class TIFDesktopPanelFrame : public TDesktopPanelFrame {
    Q_OBJECT
public:
    using TDesktopPanelFrame::TDesktopPanelFrame;
};

} // namespace harlock
