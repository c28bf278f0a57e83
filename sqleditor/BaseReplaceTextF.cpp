#include "sqleditor/BaseReplaceTextF.h"

#include "foundation/util/CommonClasses.h"
#include "sqleditor/BaseFindTextF.h"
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

QStringList& findEntries()
{
    static QStringList entries;
    return entries;
}

QStringList& replaceEntries()
{
    static QStringList entries;
    return entries;
}

} // namespace

TfmBaseReplaceText::TfmBaseReplaceText(QWidget* parent, TSearchInfo* info)
    : TTolvBaseForm(parent), FInfo(info ? info : &ReplaceInfo())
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
    const auto check = [options, optionsLayout](const char* name, const char* caption) {
        auto* box = new QCheckBox(QString::fromUtf8(caption), options);
        box->setObjectName(QString::fromLatin1(name));
        optionsLayout->addWidget(box);
        return box;
    };
    chCase = check("chCase", "&Case sensitive");
    chWhole = check("chWhole", "&Whole words only");
    chReg = check("chReg", "&Regular expressions");
    chPrompt = check("chPrompt", "&Prompt on replace");
    cbReplaceWithTempl = check("cbReplaceWithTempl", "Replace w&ith template");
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
    chDropMarkers = new QCheckBox(QStringLiteral("Mark search result with stack &marker"), this);
    chDropMarkers->setObjectName(QStringLiteral("chDropMarkers"));
    grid->addWidget(chDropMarkers, 3, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buOK = new QPushButton(QStringLiteral("OK"), this);
    buOK->setObjectName(QStringLiteral("buOK"));
    buOK->setDefault(true);
    buAll = new QPushButton(QStringLiteral("Replace &All"), this);
    buAll->setObjectName(QStringLiteral("buAll"));
    buCancel = new QPushButton(QStringLiteral("Cancel"), this);
    buCancel->setObjectName(QStringLiteral("buCancel"));
    buHelp = new QPushButton(QStringLiteral("&Help"), this);
    buHelp->setObjectName(QStringLiteral("buHelp"));
    for (QPushButton* button : {buOK, buAll, buCancel, buHelp})
        buttons->addWidget(button);
    // Help shows the topic of the dialog's help context.
    connect(buHelp, &QPushButton::clicked, this, [this] {
        if (HelpContext > 0)
            ShowHelpTopic(HelpContext);
    });
    layout->addLayout(buttons);

    connect(buOK, &QPushButton::clicked, this, [this] { Confirm(1); });
    connect(buAll, &QPushButton::clicked, this, [this] { Confirm(8); });
    connect(buCancel, &QPushButton::clicked, this, [this] { done(2); });
    connect(chReg, &QCheckBox::toggled, this, [this] { ApplyRegularExpressionRule(); });
    connect(chCase, &QCheckBox::toggled, this, [this] { ApplyCaseRule(); });
    rgScope->OnChange = [this](TcxRadioGroup*) { ApplyScopeRule(); };
    connect(cbFind, &QComboBox::editTextChanged, this, [this] { UpdateOKActions(); });

    LoadReplaceOptions();
    ApplyRegularExpressionRule();
    ApplyScopeRule();
    UpdateOKActions();
}

TfmBaseReplaceText::~TfmBaseReplaceText() = default;

void TfmBaseReplaceText::SetFindText(const QString& text)
{
    cbFind->setEditText(text);
    UpdateOKActions();
}

QString TfmBaseReplaceText::GetFindText() const
{
    return cbFind->currentText();
}

void TfmBaseReplaceText::SetReplaceText(const QString& text)
{
    cbReplace->setEditText(text);
}

QString TfmBaseReplaceText::GetReplaceText() const
{
    return cbReplace->currentText();
}

void TfmBaseReplaceText::LoadReplaceOptions()
{
    FInfo->Action = 0;
    cbFind->setEditText(FInfo->FindText);
    cbReplace->setEditText(FInfo->ReplaceText);
    chCase->setChecked(FInfo->Options & TSearchInfo::soCaseSensitive);
    chWhole->setChecked(FInfo->Options & TSearchInfo::soWholeWords);
    cbReplaceWithTempl->setChecked(FInfo->Options & TSearchInfo::soRegExSubstitution);
    chReg->setChecked(FInfo->Options & TSearchInfo::soRegularExpression);
    chPrompt->setChecked(FInfo->Options & TSearchInfo::soPrompt);
    chDropMarkers->setChecked(FInfo->Options & TSearchInfo::soMarkLines);
    rgDirection->SetItemIndex(FInfo->Backward ? 1 : 0);
    rgScope->SetItemIndex(FInfo->SelectedOnly ? 1 : 0);
    rgOrigin->SetItemIndex(FInfo->EntireScope ? 1 : 0);
}

void TfmBaseReplaceText::SaveReplaceOptions()
{
    FInfo->FindText = cbFind->currentText();
    FInfo->ReplaceText = cbReplace->currentText();
    const std::pair<QCheckBox*, uint8_t> bits[] = {
        {chCase, TSearchInfo::soCaseSensitive},     {chWhole, TSearchInfo::soWholeWords},
        {cbReplaceWithTempl, TSearchInfo::soRegExSubstitution}, {chReg, TSearchInfo::soRegularExpression},
        {chPrompt, TSearchInfo::soPrompt},          {chDropMarkers, TSearchInfo::soMarkLines}};
    for (const auto& [box, bit] : bits)
        FInfo->Options = box->isChecked() ? uint8_t(FInfo->Options | bit) : uint8_t(FInfo->Options & ~bit);
    FInfo->Backward = uint8_t(rgDirection->ItemIndex() == 1);
    FInfo->SelectedOnly = uint8_t(rgScope->ItemIndex() == 1);
    FInfo->EntireScope = uint8_t(rgOrigin->ItemIndex() == 1);
}

void TfmBaseReplaceText::Confirm(int result)
{
    if (cbFind->currentText().isEmpty())
        return;
    FInfo->Action = result;
    SaveReplaceOptions();
    const Qt::CaseSensitivity cs = chCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    RememberSearchEntry(cbFind, findEntries(), cs);
    RememberSearchEntry(cbReplace, replaceEntries(), cs);
    done(result);
}

void TfmBaseReplaceText::UpdateOKActions()
{
    const bool any = !cbFind->currentText().isEmpty();
    buOK->setEnabled(any);
    buAll->setEnabled(any);
}

void TfmBaseReplaceText::ApplyRegularExpressionRule()
{
    const bool regular = chReg->isChecked();
    if (regular)
        chWhole->setChecked(false);
    chWhole->setEnabled(!regular);
    if (!regular)
        cbReplaceWithTempl->setChecked(false);
    cbReplaceWithTempl->setEnabled(regular);
}

void TfmBaseReplaceText::ApplyScopeRule()
{
    const bool selected = rgScope->ItemIndex() == 1;
    if (selected)
        rgOrigin->SetItemIndex(1);
    rgOrigin->setEnabled(!selected);
}

void TfmBaseReplaceText::ApplyCaseRule()
{
    const Qt::CaseSensitivity cs = chCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (QComboBox* box : {cbFind, cbReplace})
        if (box->completer())
            box->completer()->setCaseSensitivity(cs);
}

void TfmBaseReplaceText::showEvent(QShowEvent* event)
{
    TTolvBaseForm::showEvent(event);
    ApplyCaseRule();
    ApplyRegularExpressionRule();
    ApplyScopeRule();
    cbFind->setFocus();
    cbFind->lineEdit()->selectAll();
}

} // namespace harlock
