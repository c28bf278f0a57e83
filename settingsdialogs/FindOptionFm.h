#pragma once

// The option search: an index of the captions of the option dialogs' controls (made from
// the dialogs created invisibly), the search over it, and the frame that lists the matches
// and opens the right dialog at the found control.

#include "metamodel/servers/ServerKind.h"
#include "shell/dialogs/LocFm.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace harlock {

class TAction;
class TcxTreeList;
class TfmDialog;

// Where an option lives: the dialog that edits it.
enum TOptionKind : int {
    okEnvironment = 0,
    okEditor = 1,
    okVisual = 2,
    okOwnForm = 3,
    okHostRegistration = 4,
    okDatabaseRegistration = 5,
    okServer = 6,
    okDatabaseProperties = 7,
    okObjectTemplates = 8,
};

// The kinds of indexed controls; 0 is not indexed.
enum TOptionControlKind : int {
    ockNone = 0,
    ockRadioButton = 1,
    ockRadioGroup = 2,
    ockCheckBox = 3,
    ockButton = 4,
    ockLabel = 5,
    ockCheckGroup = 6,
    ockTreeList = 7,
    ockCheckListBox = 8,
};

// One indexed control: its searchable texts (with the item index inside the control, −1
// for the whole control's caption) and where it lives.
struct TOptionFinder {
    QString ControlName;
    int PageIndex = -1;
    QList<QPair<QString, int>> Texts;
    QString FocusedControlName;
    QString FrameName;
    int NestedPageIndex = -1;
    QString NestedPageControlName;
    int OptionKind = okEnvironment;
    QString Category;
    QString Group;
};
using TOptionFinders = QList<TOptionFinder>;

// The control kind of a control by its class (the control layer's stand-ins).
int OptionControlKind(const QObject* control);
// The text without its accelerator marks ("&&" keeps one "&").
QString StripAccelerators(const QString& text);
// Indexes the controls of a form (frames inside it through IndexFrame): labels without a
// focus control only when includeLabels, never in the visual options.
void IndexForm(QWidget* form, int optionKind, bool includeLabels, TOptionFinders& finders,
               bool visualOptions = false);

// One match: the finder and the text that matched.
struct TOptionMatch {
    const TOptionFinder* Finder = nullptr;
    QString Text;
    int ItemIndex = -1;
};
// Every text of every finder containing the trimmed query, without case; none for an empty
// query. Collections are searched in order.
QList<TOptionMatch> SearchOptions(const QList<const TOptionFinders*>& collections, const QString& query);
// What a dialog needs to show the match (a label names its focus control).
TFoundOption FoundOptionOf(const TOptionMatch& match);
// The "Option Kind" text; kind 3 shows the owning dialog's caption.
QString OptionKindText(int kind, const QString& ownCaption = {});

// What the search asks of the user and of the dialogs above it; the visual options install
// theirs, tests replace them.
struct TFindOptionHooks {
    // Picks one of several names (a host, a database); false on Cancel (the pick dialog
    // when unset).
    std::function<bool(const QStringList& names, const QString& caption, QString& chosen)> Pick;
    // Indexes the visual options (a dialog made for the purpose) as kind 2.
    std::function<void(TOptionFinders& finders)> IndexVisualOptions;
    // The visual options dialog at a found option (a page index and a control name).
    std::function<bool(const TFoundOption& option)> ShowVisualOption;
};
TFindOptionHooks& FindOptionHooks();

class TFindOptionFrame : public TLocalizedFrame {
    Q_OBJECT
public:
    static constexpr int SearchDelayMs = 1000;

    // Stand-alone: all option dialogs; otherwise the owner only (a category dialog, or the
    // appearance frame given as the owner).
    explicit TFindOptionFrame(QWidget* parent = nullptr, bool standalone = false, QWidget* owner = nullptr,
                              bool visualOwner = false);
    ~TFindOptionFrame() override;

    bool IsStandalone() const { return FStandalone; }
    // Builds the index (each collection only while empty).
    void IndexOptions();
    // The timer's end: the result list is refilled.
    void Search();
    // Shows the current option; false when nothing was shown.
    bool ShowOption();
    bool HasCurrentOption() const { return FCurrent >= 0; }
    TFoundOption CurrentOption() const;
    int CurrentOptionKind() const;
    const QList<TOptionMatch>& Matches() const { return FMatches; }
    QTimer* SearchTimer() const { return FTimer; }
    // Stand-alone: the collections by option kind.
    const TOptionFinders& Finders(int kind) const { return FFinders[kind]; }
    // Embedded: the owner's own finders.
    const TOptionFinders& OwnFinders() const { return FFinders[okOwnForm]; }
    // Embedded: the owner shows a found option itself (the appearance frame); without it
    // the owning category dialog goes to the option.
    std::function<bool(const TFoundOption& option)> ShowInOwner;
    // The found option reached its dialog (the stand-alone window takes the focus back).
    std::function<void()> OnOptionShown;
    // Escape in the stand-alone window.
    std::function<void()> OnCloseRequest;
    // The "Show Option" command changed its state.
    std::function<void(bool enabled)> OnFindEnabled;

    QLabel* laOption = nullptr;
    QLineEdit* edOption = nullptr;
    TcxTreeList* tlAvailableOptions = nullptr;
    QWidget* paBottom = nullptr;
    QPushButton* buShowOption = nullptr;
    TAction* aFind = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<const TOptionFinders*> SearchedCollections() const;
    void SetCurrent(int row);
    void SetFindEnabled(bool enabled);
    bool ShowStandalone(const TFoundOption& option, int kind);
    bool ShowEmbedded(const TFoundOption& option);
    QString OwnerCaption() const;
    // The option column a third of the width, the other three a third of the rest each.
    void LayoutColumns();

    bool FStandalone = false;
    QWidget* FOwner = nullptr;
    bool FVisualOwner = false;
    QTimer* FTimer = nullptr;
    TOptionFinders FFinders[9];
    QList<TOptionMatch> FMatches;
    int FCurrent = -1;
};

// The frame on a parent (into its layout when placed), indexed, with the current appearance;
// a visual owner is the appearance frame, whose labels of their own are never searched.
TFindOptionFrame* CreateFindOptionFrame(QWidget* owner, QWidget* parent, bool standalone, bool place = true,
                                        bool visualOwner = false);

} // namespace harlock
