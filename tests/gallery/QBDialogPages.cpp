// Gallery pages of the query builder's message and input boxes and its small controls.
#include "tests/gallery/Gallery.h"

#include "querybuilder/QBControls.h"
#include "querybuilder/QBDialogs.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace harlock;

namespace {

// Each page creates one message box, input box or set of controls with fixed texts and returns it
// without running it, so no answer is read. The message pages vary the type and the set of
// buttons, and the input pages vary the length of the prompt. The last page puts a combo box and a
// page control together in a plain widget.
HARLOCK_GALLERY_PAGE("QBDialogs", "confirmation", []() -> QWidget* {
    return CreateQBMessageDialog(QStringLiteral("Do you really want to delete the link between \"CUSTOMER\" and \"SALES\"?"),
                                 mtConfirmation, MsgButton(mbYes) | MsgButton(mbNo));
});

// Six buttons and a text of several lines test how the box grows in both directions. The buttons
// are passed as a set, so the order in which they are written here does not matter.
HARLOCK_GALLERY_PAGE("QBDialogs", "warning-many-buttons", []() -> QWidget* {
    return CreateQBMessageDialog(
        QStringLiteral("The query text could not be parsed.\n\nInvalid token 'FORM' at position 10 of line 1.\n"
                       "The diagram keeps the last query that was parsed."),
        mtWarning,
        MsgButton(mbYes) | MsgButton(mbNo) | MsgButton(mbCancel) | MsgButton(mbYesToAll) | MsgButton(mbNoToAll)
            | MsgButton(mbHelp));
});

HARLOCK_GALLERY_PAGE("QBDialogs", "error", []() -> QWidget* {
    return CreateQBMessageDialog(QStringLiteral("Field 'AMOUNT' not found."), mtError, MsgButton(mbOK));
});

// The custom type has no icon, so this page shows how the text and buttons are laid out without
// one.
HARLOCK_GALLERY_PAGE("QBDialogs", "custom-without-icon", []() -> QWidget* {
    return CreateQBMessageDialog(QStringLiteral("A message without an icon."), mtCustom,
                                 MsgButton(mbOK) | MsgButton(mbRetry) | MsgButton(mbAbort));
});

HARLOCK_GALLERY_PAGE("QBDialogs", "input", []() -> QWidget* {
    return CreateQBInputDialog(QStringLiteral("Sub-query alias"), QStringLiteral("Enter the alias of the sub-query:"),
                               QStringLiteral("Q1_1"));
});

// The lines of this prompt are parted by carriage returns, unlike the line feeds in the warning
// above, so three lines show that the input box breaks the text there.
HARLOCK_GALLERY_PAGE("QBDialogs", "input-multiline", []() -> QWidget* {
    return CreateQBInputDialog(QStringLiteral("Sub-query alias"),
                               QStringLiteral("The alias \"Q1\" is already in use.\rEnter another alias of the "
                                              "sub-query;\rit must be unique within the query:"),
                               QStringLiteral("Q1_2"));
});

HARLOCK_GALLERY_PAGE("QBControls", "combo-and-pages", []() -> QWidget* {
    auto* box = new QWidget;
    box->resize(420, 220);
    auto* layout = new QVBoxLayout(box);
    auto* combo = new TQBComboBox(box, QStringLiteral("cbOperator"));
    combo->SetItems({QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("LIKE"), QStringLiteral("IN")});
    // Index 2 selects LIKE, the third of the items set just before.
    combo->setCurrentIndex(2);
    layout->addWidget(combo);
    auto* pages = new TQBPageControl(box, QStringLiteral("pcQuery"));
    // Every page holds a label with its own caption, so the picture tells which page is in front.
    for (const char* caption : {"Criteria", "Selection", "Grouping criteria", "Sorting"}) {
        TTabSheet* sheet = pages->AddPage(QString(), QLatin1String(caption));
        auto* inner = new QVBoxLayout(sheet);
        inner->addWidget(new QLabel(QLatin1String(caption), sheet));
    }
    // Refuses every page change that is put to this handler. It is attached after the pages have
    // been added, so building the control is not affected.
    pages->OnChanging = [](QObject*, bool& allow) { allow = false; };
    layout->addWidget(pages);
    return box;
});

} // namespace
