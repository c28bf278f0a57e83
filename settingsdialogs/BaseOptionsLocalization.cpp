// The language page of the environment options dialog.
#include "settingsdialogs/BaseOptionsF.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/CommonClasses.h"
#include "foundation/util/TolvCommonFunx.h"
#include "settings/BaseOptions.h"
#include "settingsdialogs/AddLangF.h"
#include "settingsdialogs/OptionsControls.h"
#include "shell/BaseF.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/Controls.h"
#include "widgets/editors/Editors.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace harlock {

namespace {

// Shows the known languages as rows of a tree and as items of a combo box, and keeps the two in
// step by position: entry 0 is the built-in language in both, and row i belongs to item i. The
// load half of the Bind pair fills them through FillLanguages, and the button handlers then change
// the widgets. The store half rewrites the working copy's language list from the rows and hands it
// to the global language source as well, after KeepRunningLanguage has put the source's former
// state aside. RestoreRunningLanguage brings that state back.
QString BuiltInLanguageName()
{
    TQCustomLanguageSource* source = GlobalLanguageSource();
    return source ? source->OriginalName : QStringLiteral("Original");
}

} // namespace

void TfmBaseOptions::BuildLocalizationPage()
{
    tsLocalization = AddOptionsPage(QStringLiteral("tsLocalization"), Loc("sLocalization", "Localization"), 7000,
                                    ciLocalization, 11117);
    auto* languages =
        Named("paAvailLangs",
              new QGroupBox(Loc("sAvailableLanguages", " Available Languages"), tsLocalization));
    auto* languagesRow = new QHBoxLayout(languages);
    tlAvailLangs = new TcxTreeList(languages, QStringLiteral("tlAvailLangs"));
    tlAvailLangs->CreateColumn(Loc("sLanguageName", "Language Name"));
    tlAvailLangs->CreateColumn(Loc("sLanguageFile", "Language File"));
    // Typing into a row would change a name without changing the combo item that goes with it.
    tlAvailLangs->SetEditing(false);
    // Row numbers double as combo indexes, so the rows must stay in the order they were added.
    tlAvailLangs->setSortingEnabled(false);
    tlAvailLangs->setRootIsDecorated(false);
    tlAvailLangs->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    languagesRow->addWidget(tlAvailLangs, 1);
    auto* buttons = new QVBoxLayout;
    buAdd = AddPushButton(languages, buttons, QStringLiteral("buAdd"), Loc("sAdd", "&Add"));
    buEdit = AddPushButton(languages, buttons, QStringLiteral("buEdit"), Loc("sEdit", "&Edit"));
    buDelete =
        AddPushButton(languages, buttons, QStringLiteral("buDelete"), Loc("sDelete", "&Delete"));
    buAddDefaults = AddPushButton(languages, buttons, QStringLiteral("buAddDefaults"),
                                  Loc("sAddDefaults", "Add De&faults"));
    buttons->addStretch(1);
    languagesRow->addLayout(buttons);
    AddWidget(tsLocalization, languages);
    static_cast<QVBoxLayout*>(tsLocalization->layout())->setStretchFactor(languages, 1);

    cbActiveLanguage = Named("cbActiveLanguage", new QComboBox(tsLocalization));
    cbActiveLanguage->setMinimumContentsLength(20);
    AddLabelled(tsLocalization, QStringLiteral("laActiveLanguage"), Loc("sChooseLanguage", "Choose program language"),
                cbActiveLanguage);
    edLangDefDir = new TcxButtonEdit(tsLocalization, QStringLiteral("edLangDefDir"));
    edLangDefDir->AddButton(style()->standardIcon(QStyle::SP_DirOpenIcon), Loc("sBrowse", "Browse"));
    edLangDefDir->OnButtonClick = [this](TcxButtonEdit* edit, int) {
        const QString chosen = QFileDialog::getExistingDirectory(this, Loc("sDefaultDirectory", "Default directory"),
                                                                 edit->text());
        if (!chosen.isEmpty())
            edit->setText(chosen);
    };
    auto* dirLabel = Named(
        "laLangDefDir", new QLabel(Loc("sDefaultDirectory", "Default directory"), tsLocalization));
    dirLabel->setBuddy(edLangDefDir);
    AddWidget(tsLocalization, dirLabel);
    AddWidget(tsLocalization, edLangDefDir);
    cbAutoScanLanguages = AddCheck(tsLocalization, QStringLiteral("cbAutoScanLanguages"),
                                   Loc("sAutoScanLanguages", "Auto scan languages on startup"),
                                   [this]() -> bool& { return FSettings->GetLocalization()->AutoScanLangs; });

    // The click handlers call the dialogs through these two members and treat a false result as no
    // change.
    LanguageAdder = [](TAppLanguage* language, const QString& folder) { return AddLanguage(language, folder); };
    LanguageEditor = [](TAppLanguage* language, const QString& folder) { return EditLanguage(language, folder); };
    connect(buAdd, &QPushButton::clicked, this, &TfmBaseOptions::AddLanguageClick);
    connect(buEdit, &QPushButton::clicked, this, &TfmBaseOptions::EditLanguageClick);
    connect(buDelete, &QPushButton::clicked, this, &TfmBaseOptions::DeleteLanguageClick);
    connect(buAddDefaults, &QPushButton::clicked, this, &TfmBaseOptions::AddDefaultsClick);
    tlAvailLangs->OnFocusedNodeChanged = [this](TcxTreeList*, TcxTreeListNode*, TcxTreeListNode*) {
        UpdateLanguageButtons();
    };
    tlAvailLangs->OnDblClick = [this](TcxTreeList*, const TcxTreeListHitTest&) {
        // The button is disabled on the built-in row, so a double click there does nothing.
        if (buEdit->isEnabled())
            EditLanguageClick();
    };

    Bind(
        [this] {
            TAppLocalization* localization = FSettings->GetLocalization();
            FillLanguages(localization);
            const int active = localization->ActiveLanguage;
            // ActiveLanguage counts from the first added language, with -1 for the built-in one,
            // so the item is one higher. With three languages the box has four items: 2 selects
            // item 3, while 3 is out of range and falls back to item 0.
            cbActiveLanguage->setCurrentIndex(active >= -1 && active < cbActiveLanguage->count() - 1 ? active + 1 : 0);
            edLangDefDir->setText(QString::fromUtf8(localization->GetDefaultDir()));
        },
        [this] {
            // The running program takes the languages at once; Cancel puts them back.
            TAppLocalization* localization = FSettings->GetLocalization();
            TAppLanguages* list = localization->GetLanguages();
            list->Clear();
            QStringList entries;
            // Row 0 is the built-in language, which is not part of the stored list.
            for (int i = 1; i < tlAvailLangs->Count(); ++i) {
                TAppLanguage* language = list->Add();
                language->Name = tlAvailLangs->Items(i)->Texts(0).toUtf8();
                language->FileName = tlAvailLangs->Items(i)->Texts(1).toUtf8();
                entries << tlAvailLangs->Items(i)->Texts(0) + QLatin1Char('=') + tlAvailLangs->Items(i)->Texts(1);
            }
            // The reverse of the load: item 3 becomes 2, and both item 0 and no selection at all
            // become -1.
            const int active = qMax(cbActiveLanguage->currentIndex(), 0) - 1;
            localization->ActiveLanguage = active;
            if (TQCustomLanguageSource* source = GlobalLanguageSource()) {
                // The source is left alone when neither its list nor its active number would
                // change.
                if (source->Languages() != entries || source->ActiveLanguage() != active) {
                    // Must run before the setters, or the new state would be kept as the old one.
                    KeepRunningLanguage();
                    // A language file that cannot be read leaves the built-in texts.
                    try {
                        source->SetLanguages(entries);
                        source->SetActiveLanguage(active);
                    } catch (const std::exception& error) {
                        ErrorMessage(QString::fromUtf8(error.what()));
                    }
                }
            }
            localization->SetDefaultDir(edLangDefDir->text().toUtf8());
        });
}

// Fills the tree and the combo box from the given object, which is the working copy on loading and
// a scan result in AddDefaultsClick. Callers set the combo index afterwards, since clearing loses
// the selection.
void TfmBaseOptions::FillLanguages(TAppLocalization* localization)
{
    tlAvailLangs->BeginUpdate();
    tlAvailLangs->Clear();
    cbActiveLanguage->clear();
    TcxTreeListNode* builtIn = tlAvailLangs->Add();
    builtIn->SetTexts(0, BuiltInLanguageName());
    builtIn->SetTexts(1, Loc("sNone", "(none)"));
    QFont bold = tlAvailLangs->font();
    bold.setBold(true);
    for (int column = 0; column < 2; ++column) {
        builtIn->setFont(column, bold);
        builtIn->setForeground(column, QBrush(Qt::gray));
    }
    cbActiveLanguage->addItem(BuiltInLanguageName());
    TAppLanguages* list = localization->GetLanguages();
    for (int i = 0; i < list->Count(); ++i) {
        TAppLanguage* language = list->GetItem(i);
        TcxTreeListNode* row = tlAvailLangs->Add();
        row->SetTexts(0, QString::fromUtf8(language->Name));
        row->SetTexts(1, QString::fromUtf8(language->FileName));
        cbActiveLanguage->addItem(QString::fromUtf8(language->Name));
    }
    tlAvailLangs->EndUpdate();
    tlAvailLangs->SetFocusedNode(builtIn);
    // Called directly, so the buttons are right whether or not moving the focus raised a
    // notification.
    UpdateLanguageButtons();
}

void TfmBaseOptions::UpdateLanguageButtons()
{
    TcxTreeListNode* focused = tlAvailLangs->FocusedNode();
    // The null test comes first, so row 0 is not asked for when nothing has the focus, as in an
    // empty tree.
    const bool other = focused && focused != tlAvailLangs->Items(0);
    buEdit->setEnabled(other);
    buDelete->setEnabled(other);
}

void TfmBaseOptions::AddLanguageClick()
{
    // The dialog works on an entry of a scratch list, so the page changes only after it returns
    // true.
    TAppLanguages scratch;
    TAppLanguage* language = scratch.Add();
    if (!LanguageAdder || !LanguageAdder(language, edLangDefDir->text()))
        return;
    const QString name = QString::fromUtf8(language->Name);
    const int index = cbActiveLanguage->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    // A name already listed only gets the new file. A match at 0 is the built-in entry, which
    // takes no file, so the language gets a row of its own, as with -1 for no match.
    if (index > 0) {
        tlAvailLangs->Items(index)->SetTexts(1, QString::fromUtf8(language->FileName));
        return;
    }
    TcxTreeListNode* row = tlAvailLangs->Add();
    row->SetTexts(0, name);
    row->SetTexts(1, QString::fromUtf8(language->FileName));
    cbActiveLanguage->addItem(name);
}

void TfmBaseOptions::EditLanguageClick()
{
    TcxTreeListNode* row = tlAvailLangs->FocusedNode();
    const int index = row ? tlAvailLangs->indexOfTopLevelItem(row) : -1;
    // 0 is the built-in row and -1 means no focused row; neither can be edited.
    if (index <= 0 || !LanguageEditor)
        return;
    TAppLanguages scratch;
    TAppLanguage* language = scratch.Add();
    language->Name = row->Texts(0).toUtf8();
    language->FileName = row->Texts(1).toUtf8();
    if (!LanguageEditor(language, edLangDefDir->text()))
        return;
    row->SetTexts(0, QString::fromUtf8(language->Name));
    row->SetTexts(1, QString::fromUtf8(language->FileName));
    cbActiveLanguage->setItemText(index, QString::fromUtf8(language->Name));
}

void TfmBaseOptions::DeleteLanguageClick()
{
    TcxTreeListNode* row = tlAvailLangs->FocusedNode();
    const int index = row ? tlAvailLangs->indexOfTopLevelItem(row) : -1;
    if (index <= 0)
        return;
    // Deleting the chosen language chooses the built-in one.
    const bool chosen = cbActiveLanguage->currentIndex() == index;
    // Whether the language was chosen is read before this, because removing an item can shift the
    // current index.
    cbActiveLanguage->removeItem(index);
    row->Delete();
    if (chosen || cbActiveLanguage->currentIndex() < 0)
        cbActiveLanguage->setCurrentIndex(0);
    UpdateLanguageButtons();
}

bool TfmBaseOptions::ValidateLanguageFolder()
{
    const QString folder = edLangDefDir->text();
    // An empty folder passes, and so does the stored one even if it is gone; only a changed folder
    // has to exist.
    if (folder.isEmpty() || folder.toUtf8() == FSettings->GetLocalization()->GetDefaultDir() || QDir(folder).exists())
        return true;
    ErrorMessage(Loc("sLangDirectoryNotExistsFmt", "The language directory '%s' doesn't exist.")
                     .replace(QStringLiteral("%s"), folder));
    SelectPage(tsLocalization);
    edLangDefDir->setFocus();
    return false;
}

void TfmBaseOptions::AddDefaultsClick()
{
    if (!ValidateLanguageFolder())
        return;
    // The choice is remembered by name, because the scan can put the language at another index or
    // drop it, in which case the built-in one is chosen.
    const QString chosen = cbActiveLanguage->currentIndex() > 0 ? cbActiveLanguage->currentText() : QString();
    // A separate object takes the scan, so the working copy stays as it is until the page is
    // stored.
    TAppLocalization scan;
    scan.SetDefaultDir(edLangDefDir->text().toUtf8());
    scan.ScanLanguages(true);
    FillLanguages(&scan);
    const int index = chosen.isEmpty() ? -1 : cbActiveLanguage->findText(chosen, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    cbActiveLanguage->setCurrentIndex(index > 0 ? index : 0);
}

void TfmBaseOptions::KeepRunningLanguage()
{
    TQCustomLanguageSource* source = GlobalLanguageSource();
    // Only the first call takes the state; a later one would keep languages already changed by
    // this dialog.
    if (FLanguageKept || !source)
        return;
    FKeptLanguages = source->Languages();
    FKeptActiveLanguage = source->ActiveLanguage();
    FLanguageKept = true;
}

void TfmBaseOptions::RestoreRunningLanguage()
{
    TQCustomLanguageSource* source = GlobalLanguageSource();
    if (!FLanguageKept || !source)
        return;
    // Cleared first, so a second call does nothing and a later KeepRunningLanguage can take a new
    // state.
    FLanguageKept = false;
    // The list goes in before the active number, which counts into it.
    if (source->Languages() != FKeptLanguages)
        source->SetLanguages(FKeptLanguages);
    if (source->ActiveLanguage() != FKeptActiveLanguage)
        source->SetActiveLanguage(FKeptActiveLanguage);
}

} // namespace harlock
