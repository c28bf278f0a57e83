/*
 * Builds the Find dialog on a base that supplies its buttons, option transfer and control rules.
 * The derived constructor creates the controls, connects them, then fills them from a TSearchInfo.
 * Confirming writes the controls back into that TSearchInfo, records the text in a history list
 * shared by the process, and closes with a result code. Cancel closes without saving, so the
 * stored options keep their values.
 */
#include "sqleditor/BaseFindTextF.h"

#include "foundation/util/CommonClasses.h"
#include "widgets/core/Controls.h"
#include "widgets/editors/Editors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace harlock {

namespace {

// One list for the whole process, so entries outlast the dialog that added them and fill the next
// one built.
QStringList& findEntries()
{
    static QStringList entries;
    return entries;
}

// The other bits keep their values: options 5 with bit 4 switched off gives 1. The casts are
// needed because the operators promote to int.
void setBit(uint8_t& options, uint8_t bit, bool on)
{
    options = on ? uint8_t(options | bit) : uint8_t(options & ~bit);
}

} // namespace

// Puts the box's text at the front of the list, not into the box itself. Empty text is ignored.
void RememberSearchEntry(QComboBox* box, QStringList& entries, Qt::CaseSensitivity cs)
{
    const QString text = box->currentText();
    if (text.isEmpty())
        return;
    // Runs backwards so that a removal does not shift entries still to be compared. With case
    // ignored, a new "Abc" replaces an old "abc".
    for (qsizetype i = entries.size() - 1; i >= 0; --i)
        if (entries.at(i).compare(text, cs) == 0)
            entries.removeAt(i);
    entries.prepend(text);
    while (entries.size() > 8)
        entries.removeLast();
}

QComboBox* CreateSearchBox(QWidget* parent, const QString& name, const QStringList& entries)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    // Enter must not add items by itself, since the history is kept by RememberSearchEntry.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxCount(8);
    box->addItems(entries);
    // Adding items to an empty box selects the first one; -1 leaves the edit line blank.
    box->setCurrentIndex(-1);
    box->setMinimumWidth(260);
    return box;
}

TcxRadioGroup* CreateSearchRadioGroup(QWidget* parent, const QString& name, const QString& caption,
                                      const QStringList& items)
{
    auto* group = new TcxRadioGroup(parent, name, caption);
    group->SetItems(items);
    group->SetItemIndex(0);
    return group;
}

// The controls are created by the derived constructor, so nothing here may touch them yet.
TfmBaseSearchText::TfmBaseSearchText(QWidget* parent, TSearchInfo* info)
    : TTolvBaseForm(parent), FInfo(info)
{
}

TfmBaseSearchText::~TfmBaseSearchText() = default;

QString TfmBaseSearchText::GetFindText() const
{
    return cbFind->currentText();
}

// Stores the All, Cancel and Help buttons in members but returns the confirming button, which the
// derived dialog keeps under its own name.
QPushButton* TfmBaseSearchText::CreateButtons(QHBoxLayout* row, const QString& okName,
                                              const QString& allCaption)
{
    row->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(okName);
    ok->setDefault(true);
    buAll = Named("buAll", new QPushButton(allCaption, this));
    buCancel = Named("buCancel", new QPushButton(QStringLiteral("Cancel"), this));
    buHelp = Named("buHelp", new QPushButton(QStringLiteral("&Help"), this));
    for (QPushButton* button : {ok, buAll, buCancel, buHelp})
        row->addWidget(button);
    // Help shows the topic of the dialog's help context.
    connect(buHelp, &QPushButton::clicked, this, [this] {
        if (HelpContext > 0)
            ShowHelpTopic(HelpContext);
    });
    return ok;
}

// Call after every control and button exists, because all of them are dereferenced here. OK and
// All differ only in the code handed to Confirm, 1 or 8; Cancel bypasses it.
void TfmBaseSearchText::ConnectControls(QPushButton* ok)
{
    connect(ok, &QPushButton::clicked, this, [this] { Confirm(1); });
    connect(buAll, &QPushButton::clicked, this, [this] { Confirm(8); });
    connect(buCancel, &QPushButton::clicked, this, [this] { done(2); });
    connect(chReg, &QCheckBox::toggled, this, [this] { ApplyRegularExpressionRule(); });
    connect(chCase, &QCheckBox::toggled, this, [this] { ApplyCaseRule(); });
    rgScope->OnChange = [this](TcxRadioGroup*) { ApplyScopeRule(); };
    connect(cbFind, &QComboBox::editTextChanged, this, [this] { UpdateButtons(); });
}

void TfmBaseSearchText::LoadCommonOptions()
{
    // Reset first, so a dialog closed without confirming leaves 0 here.
    FInfo->Action = 0;
    cbFind->setEditText(FInfo->FindText);
    chCase->setChecked(FInfo->Options & TSearchInfo::soCaseSensitive);
    chWhole->setChecked(FInfo->Options & TSearchInfo::soWholeWords);
    // Set after the whole-words box: if both bits are stored, the toggle signal clears whole words
    // again.
    chReg->setChecked(FInfo->Options & TSearchInfo::soRegularExpression);
    chDropMarkers->setChecked(FInfo->Options & TSearchInfo::soMarkLines);
    rgDirection->SetItemIndex(FInfo->Backward ? 1 : 0);
    rgOrigin->SetItemIndex(FInfo->EntireScope ? 1 : 0);
    rgScope->SetItemIndex(FInfo->SelectedOnly ? 1 : 0);
}

// Changes just four bits of Options; any others stay as they were.
void TfmBaseSearchText::SaveCommonOptions()
{
    FInfo->FindText = cbFind->currentText();
    setBit(FInfo->Options, TSearchInfo::soCaseSensitive, chCase->isChecked());
    setBit(FInfo->Options, TSearchInfo::soWholeWords, chWhole->isChecked());
    setBit(FInfo->Options, TSearchInfo::soRegularExpression, chReg->isChecked());
    setBit(FInfo->Options, TSearchInfo::soMarkLines, chDropMarkers->isChecked());
    FInfo->Backward = uint8_t(rgDirection->ItemIndex() == 1);
    FInfo->SelectedOnly = uint8_t(rgScope->ItemIndex() == 1);
    FInfo->EntireScope = uint8_t(rgOrigin->ItemIndex() == 1);
}

Qt::CaseSensitivity TfmBaseSearchText::CaseSensitivity() const
{
    return chCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

void TfmBaseSearchText::EnableForFindText(QPushButton* ok)
{
    const bool any = !cbFind->currentText().isEmpty();
    ok->setEnabled(any);
    buAll->setEnabled(any);
}

// Whole words cannot be combined with a regular expression. Unticking the expression enables the
// box again but does not bring back its earlier tick.
void TfmBaseSearchText::ApplyRegularExpressionRule()
{
    if (chReg->isChecked())
        chWhole->setChecked(false);
    chWhole->setEnabled(!chReg->isChecked());
}

// Searching a selection forces the origin to "Entire scope" and locks it. Returning to "Global"
// unlocks the origin but leaves it there.
void TfmBaseSearchText::ApplyScopeRule()
{
    const bool selected = rgScope->ItemIndex() == 1;
    if (selected)
        rgOrigin->SetItemIndex(1);
    rgOrigin->setEnabled(!selected);
}

void TfmBaseSearchText::ApplyCaseRule()
{
    // Keeps the box's suggestions in step with the case option; a combo box can be without a
    // completer.
    if (cbFind->completer())
        cbFind->completer()->setCaseSensitivity(CaseSensitivity());
}

void TfmBaseSearchText::showEvent(QShowEvent* event)
{
    TTolvBaseForm::showEvent(event);
    // Reapplied at each show, so dependent controls match options changed while the dialog was
    // hidden.
    ApplyCaseRule();
    ApplyRegularExpressionRule();
    ApplyScopeRule();
    cbFind->setFocus();
    // Typing then replaces the preset text at once.
    cbFind->lineEdit()->selectAll();
}

// Without an info the dialog works on the one returned by FindInfo, so its options carry over to
// later dialogs opened the same way.
TfmBaseFindText::TfmBaseFindText(QWidget* parent, TSearchInfo* info)
    : TfmBaseSearchText(parent, info ? info : &FindInfo())
{
    setObjectName(QStringLiteral("fmBaseFindText"));
    setWindowTitle(tr("Find Text"));
    auto* layout = new QVBoxLayout(this);
    pcPages = Named("pcPages", new QTabWidget(this));
    auto* page = Named("tsSimpleText", new QWidget(pcPages));
    pcPages->addTab(page, QStringLiteral(" Find "));
    layout->addWidget(pcPages);
    auto* grid = new QGridLayout(page);
    auto* label = new QLabel(QStringLiteral("&Text to find"), page);
    cbFind = CreateSearchBox(page, QStringLiteral("cbFind"), findEntries());
    label->setBuddy(cbFind);
    grid->addWidget(label, 0, 0);
    grid->addWidget(cbFind, 0, 1);
    chDropMarkers =
        Named("chDropMarkers",
              new QCheckBox(QStringLiteral("Mark search result with stack &marker"), page));
    grid->addWidget(chDropMarkers, 1, 0, 1, 2);
    auto* options = new QGroupBox(QStringLiteral(" Options "), page);
    auto* optionsLayout = new QVBoxLayout(options);
    chCase = Named("chCase", new QCheckBox(QStringLiteral("&Case sensitive"), options));
    chWhole = Named("chWhole", new QCheckBox(QStringLiteral("&Whole words only"), options));
    chReg = Named("chReg", new QCheckBox(QStringLiteral("&Regular expressions"), options));
    for (QCheckBox* box : {chCase, chWhole, chReg})
        optionsLayout->addWidget(box);
    grid->addWidget(options, 2, 0);
    rgDirection = CreateSearchRadioGroup(page, QStringLiteral("rgDirection"), QStringLiteral(" Direction "),
                                         {QStringLiteral("&Forward"), QStringLiteral("&Backward")});
    grid->addWidget(rgDirection, 2, 1);
    rgOrigin = CreateSearchRadioGroup(page, QStringLiteral("rgOrigin"), QStringLiteral(" Origin "),
                                      {QStringLiteral("From c&ursor"), QStringLiteral("&Entire scope")});
    grid->addWidget(rgOrigin, 3, 0);
    rgScope = CreateSearchRadioGroup(page, QStringLiteral("rgScope"), QStringLiteral(" Scope "),
                                     {QStringLiteral("&Global"), QStringLiteral("&Selected text")});
    grid->addWidget(rgScope, 3, 1);

    auto* buttons = new QHBoxLayout;
    buNext = CreateButtons(buttons, QStringLiteral("buNext"), QStringLiteral("Show &All"));
    layout->addLayout(buttons);
    // Connected before loading, so the loaded values already trigger the control rules.
    ConnectControls(buNext);

    LoadSearchOptions();
    ApplyRegularExpressionRule();
    pcPages->setCurrentIndex(0);
    // Needed for an empty search text: the edit line does not change then, so no signal would
    // disable the buttons.
    UpdateActions();
}

TfmBaseFindText::~TfmBaseFindText() = default;

// Changes the box alone; the search info takes the text on confirming.
void TfmBaseFindText::SetFindText(const QString& text)
{
    cbFind->setEditText(text);
    UpdateActions();
}

void TfmBaseFindText::LoadSearchOptions()
{
    LoadCommonOptions();
}

void TfmBaseFindText::SaveSearchOptions()
{
    SaveCommonOptions();
}

// Also guards against empty text itself, leaving the dialog open. The code goes both into Action
// and to done, so All yields 8 in either place.
void TfmBaseFindText::Confirm(int result)
{
    if (cbFind->currentText().isEmpty())
        return;
    Info()->Action = result;
    SaveSearchOptions();
    // The case option decides which older entries count as duplicates.
    RememberSearchEntry(cbFind, findEntries(), CaseSensitivity());
    done(result);
}

void TfmBaseFindText::UpdateActions()
{
    EnableForFindText(buNext);
}

} // namespace harlock
