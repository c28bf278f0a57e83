/*
 * Edits a replace request in a modal dialog. The constructor builds the controls, loads the
 * request into them and then applies the rules that depend on the loaded values. Confirm goes the
 * other way: it writes the controls into the request, remembers both texts and closes with the
 * result code. The parts shared with the find dialog come from TfmBaseSearchText, so most
 * overrides here call the base first and add the replace text, prompt and template handling.
 */
#include "sqleditor/BaseReplaceTextF.h"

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
#include <QVBoxLayout>

namespace harlock {

namespace {

// One list for the whole program, made on first use. A new dialog fills its box from it, and
// Confirm updates it, so entries survive the dialog but not the program.
QStringList& findEntries()
{
    static QStringList entries;
    return entries;
}

// Kept apart from the find entries, so a replacement text does not turn up among the search texts.
QStringList& replaceEntries()
{
    static QStringList entries;
    return entries;
}

} // namespace

// Without a request of its own the dialog works on the one that ReplaceInfo returns, and Confirm
// then changes that shared one.
TfmBaseReplaceText::TfmBaseReplaceText(QWidget* parent, TSearchInfo* info)
    : TfmBaseSearchText(parent, info ? info : &ReplaceInfo())
{
    setObjectName(QStringLiteral("fmBaseReplaceText"));
    setWindowTitle(tr("Replace Text"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    auto* findLabel = new QLabel(QStringLiteral("&Text to find"), this);
    cbFind = CreateSearchBox(this, QStringLiteral("cbFind"), findEntries());
    findLabel->setBuddy(cbFind);
    auto* replaceLabel = new QLabel(QStringLiteral("Text to rep&lace"), this);
    cbReplace = CreateSearchBox(this, QStringLiteral("cbReplace"), replaceEntries());
    replaceLabel->setBuddy(cbReplace);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(cbFind, 0, 1);
    grid->addWidget(replaceLabel, 1, 0);
    grid->addWidget(cbReplace, 1, 1);
    auto* options = new QGroupBox(QStringLiteral(" Options "), this);
    auto* optionsLayout = new QVBoxLayout(options);
    // The pointers are captured by value. Boxes appear in the layout in the order of the calls
    // below.
    const auto check = [options, optionsLayout](const char* name, const char* caption) {
        auto* box = Named(name, new QCheckBox(QString::fromUtf8(caption), options));
        optionsLayout->addWidget(box);
        return box;
    };
    chCase = check("chCase", "&Case sensitive");
    chWhole = check("chWhole", "&Whole words only");
    chReg = check("chReg", "&Regular expressions");
    chPrompt = check("chPrompt", "&Prompt on replace");
    cbReplaceWithTempl = check("cbReplaceWithTempl", "Replace w&ith template");
    // Stays disabled until ApplyRegularExpressionRule finds regular expressions switched on.
    cbReplaceWithTempl->setEnabled(false);
    grid->addWidget(options, 2, 0);
    auto* right = new QVBoxLayout;
    rgScope = CreateSearchRadioGroup(this, QStringLiteral("rgScope"), QStringLiteral(" Scope "),
                                     {QStringLiteral("&Global"), QStringLiteral("&Selected text")});
    rgOrigin = CreateSearchRadioGroup(this, QStringLiteral("rgOrigin"), QStringLiteral(" Origin "),
                                      {QStringLiteral("From c&ursor"), QStringLiteral("&Entire scope")});
    rgDirection = CreateSearchRadioGroup(this, QStringLiteral("rgDirection"), QStringLiteral(" Direction "),
                                         {QStringLiteral("&Forward"), QStringLiteral("&Backward")});
    for (QWidget* group : {static_cast<QWidget*>(rgScope), static_cast<QWidget*>(rgOrigin),
                           static_cast<QWidget*>(rgDirection)})
        right->addWidget(group);
    grid->addLayout(right, 2, 1);
    chDropMarkers =
        Named("chDropMarkers",
              new QCheckBox(QStringLiteral("Mark search result with stack &marker"), this));
    grid->addWidget(chDropMarkers, 3, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    buOK = CreateButtons(buttons, QStringLiteral("buOK"), QStringLiteral("Replace &All"));
    layout->addLayout(buttons);
    // Must follow the creation of all the controls, since it connects them.
    ConnectControls(buOK);

    // Loading comes before the rules because they read the check boxes. Called from a constructor,
    // these virtual methods run in the version of this class, not of a class derived from it.
    LoadReplaceOptions();
    ApplyRegularExpressionRule();
    ApplyScopeRule();
    UpdateOKActions();
}

TfmBaseReplaceText::~TfmBaseReplaceText() = default;

void TfmBaseReplaceText::SetFindText(const QString& text)
{
    cbFind->setEditText(text);
    // Setting the text by code updates OK and Replace All here at once, so the buttons match the
    // new text.
    UpdateOKActions();
}

void TfmBaseReplaceText::SetReplaceText(const QString& text)
{
    cbReplace->setEditText(text);
}

QString TfmBaseReplaceText::GetReplaceText() const
{
    return cbReplace->currentText();
}

// The shared options go first, then the replacement text and the two option bits that belong to
// this dialog.
void TfmBaseReplaceText::LoadReplaceOptions()
{
    LoadCommonOptions();
    cbReplace->setEditText(Info()->ReplaceText);
    cbReplaceWithTempl->setChecked(Info()->Options & TSearchInfo::soRegExSubstitution);
    chPrompt->setChecked(Info()->Options & TSearchInfo::soPrompt);
}

void TfmBaseReplaceText::SaveReplaceOptions()
{
    SaveCommonOptions();
    TSearchInfo* info = Info();
    info->ReplaceText = cbReplace->currentText();
    // Each box sets or clears just its own bit and leaves the others as SaveCommonOptions wrote
    // them. With Options 5 and bit 4, a cleared box gives 5 & ~4 = 1 and a checked one keeps 5.
    // The cast is needed because the bit operators widen to int.
    for (const auto& [box, bit] : {std::pair{cbReplaceWithTempl, TSearchInfo::soRegExSubstitution},
                                   std::pair{chPrompt, TSearchInfo::soPrompt}})
        info->Options = box->isChecked() ? uint8_t(info->Options | bit) : uint8_t(info->Options & ~bit);
}

void TfmBaseReplaceText::Confirm(int result)
{
    // An empty find text leaves the dialog open and the request untouched.
    if (cbFind->currentText().isEmpty())
        return;
    Info()->Action = result;
    SaveReplaceOptions();
    // Runs after saving and before closing, while the boxes still hold the confirmed texts. Both
    // lists use the case setting of this search to compare entries.
    RememberSearchEntry(cbFind, findEntries(), CaseSensitivity());
    RememberSearchEntry(cbReplace, replaceEntries(), CaseSensitivity());
    done(result);
}

void TfmBaseReplaceText::UpdateOKActions()
{
    EnableForFindText(buOK);
}

// Switching regular expressions off also unchecks the template box, so a disabled box cannot save
// a set bit. Switching them on enables the box but does not check it.
void TfmBaseReplaceText::ApplyRegularExpressionRule()
{
    TfmBaseSearchText::ApplyRegularExpressionRule();
    const bool regular = chReg->isChecked();
    if (!regular)
        cbReplaceWithTempl->setChecked(false);
    cbReplaceWithTempl->setEnabled(regular);
}

void TfmBaseReplaceText::ApplyCaseRule()
{
    TfmBaseSearchText::ApplyCaseRule();
    // An editable combo box may have no completer, so it is tested before the case setting is
    // passed on.
    if (cbReplace->completer())
        cbReplace->completer()->setCaseSensitivity(CaseSensitivity());
}

} // namespace harlock
