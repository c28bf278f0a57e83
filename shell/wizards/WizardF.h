#pragma once

// The base of every wizard: a header panel, a picture strip on the left, the pages without
// tabs, and Back, Next, Run, Cancel and Help buttons.

#include "shell/BaseF.h"

#include <QList>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace harlock {

class TWizardInfoPanel;

class TfmWizard : public TBaseForm {
    Q_OBJECT
public:
    explicit TfmWizard(QWidget* parent = nullptr);
    ~TfmWizard() override;

    void AfterConstruction() override;

    virtual int GetNextPageIndex() const;
    virtual int GetPrevPageIndex() const;
    virtual bool UsesRunOnNextButton() const { return true; }
    virtual bool CanGoBack() const;
    virtual void UpdateButtons();
    virtual void InitWizard() {}
    virtual void UpdateHelpContext();
    virtual void SetDefaultBounds();

    bool IsPlainForm() const override { return true; }
    void InitFormStyle() override;
    // The class name without a leading "Tfm".
    virtual QString GetStorageSection() const;

    // Pages: tsBegin first, tsFinish last; a wizard inserts its own between them.
    QWidget* InsertPage(QWidget* page, const QString& comment = {});
    // The page at that index (between tsBegin and tsFinish).
    QWidget* InsertPageAt(int index, QWidget* page, const QString& comment = {});
    int PageCount() const;
    QWidget* Page(int index) const;
    int ActivePageIndex() const;
    QWidget* ActivePage() const;
    void SetActivePage(int index);
    void SetTabVisible(int index, bool visible);
    bool TabVisible(int index) const;
    void SetPageHelpContext(int index, int context);

    void SetFinished();
    void SetPageComment(int index, const QString& text);
    // The comments of the pages from first on, in page order.
    void SetPageComments(int first, const QStringList& texts);
    // The picture of the strip, a named icon of the desktop's theme or else of an
    // icon theme the system has installed.
    void SetWizardPicture(const QString& iconName);

    void Next() { aNextExecute(); }
    void Back() { aBackExecute(); }
    // The button that runs the process (Next on the finish page when Run is on it).
    QPushButton* RunButton() const;

    bool Finished = false;
    bool CloseRequested = false;

    TWizardInfoPanel* wipWizard = nullptr;
    QWidget* paWizardImage = nullptr;
    QLabel* imWizard = nullptr;
    QStackedWidget* pcWizard = nullptr;
    QWidget* tsBegin = nullptr;
    QWidget* tsFinish = nullptr;
    QLabel* laWelcome = nullptr;
    QLabel* laWill = nullptr;
    QLabel* laReady = nullptr;
    QWidget* paButtons = nullptr;
    QPushButton* buHelp = nullptr;
    QPushButton* buBack = nullptr;
    QPushButton* buNext = nullptr;
    QPushButton* buFinish = nullptr;
    QPushButton* buCancel = nullptr;
    QWidget* paButtonsLeft = nullptr;

protected:
    virtual void aNextExecute();
    virtual void aBackExecute();
    virtual void aReadyExecute() {}
    // Closes a modal wizard with Cancel (OK once finished).
    virtual void CancelClick() { done(Finished ? 1 : 2); }
    virtual void PageChanged();
    void FormShow() override;
    void BaseActionsUpdate() override;
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers) override;
    // Escape that no control takes is the Cancel button.
    void keyPressEvent(QKeyEvent* event) override;
    // The wizard's fixed least size never squeezes its pages below what their controls
    // need at the current font (a page's controls may show and hide).
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The button that carries the Run role now (Next on the finish page, or buFinish).
    bool NextCarriesRun() const;

private:
    void NextClicked();
    QList<bool> FTabVisible;
    bool FNextIsRun = false;
};

// A wizard page: a widget named name with a vertical layout.
QWidget* NewWizardPage(const char* name);
// A word-wrapped label named name.
QLabel* NewWizardLabel(QWidget* parent, const char* name, const QString& caption);
// A word-wrapped label at the end of page's layout.
QLabel* AddWizardLabel(QWidget* page, const QString& text);

} // namespace harlock
