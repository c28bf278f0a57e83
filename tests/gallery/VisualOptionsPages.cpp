// Gallery pages of the option search (window, dialog page, pick list) and of the visual
// options, one per page.
#include "tests/gallery/Gallery.h"

#include "settingsdialogs/AppearFm.h"
#include "settingsdialogs/FindOptionF.h"
#include "settingsdialogs/FindOptionFm.h"
#include "settingsdialogs/IBOptionsF.h"
#include "settingsdialogs/SelDictValueF.h"
#include "settingsdialogs/VisualOptsF.h"
#include "shell/BaseF.h"
#include "shell/TolvBaseF.h"
#include "widgets/pages/PageControl.h"

#include <QComboBox>
#include <QLineEdit>

using namespace harlock;

namespace {

// The static's initializer runs on the first call and is skipped afterwards, so each builder that
// needs the installs can call this first, in whatever order the pages are made. The returned value
// only gives the static something to hold.
void InstallOnce()
{
    static const bool installed = [] {
        // Both installs come before the hook is cleared, so that neither can put it back.
        InstallFindOption();
        InstallVisualOptions();
        // The other pages keep the look they were made with.
        BaseFormHooks().ApplyCurrentAppearance = nullptr;
        return true;
    }();
    (void)installed;
}

QWidget* FindOptionWindow(const char* query)
{
    InstallOnce();
    auto* window = CreateForm<TfmFindOption>();
    window->frmFindOption->edOption->setText(QString::fromLatin1(query));
    // The search is started outright and does not depend on what the edit does when its text is
    // set. The empty query goes the same way.
    window->frmFindOption->Search();
    return window;
}

// Takes the page by its object name and turns it into the index FocusPage wants, so reordering the
// pages does no harm while renaming one does. The result is a TfmVisualOpts in each case, which
// the callers that cast it back rely on.
QWidget* VisualAt(const char* page)
{
    InstallOnce();
    auto* dialog = CreateForm<TfmVisualOpts>();
    TPageControl* pages = dialog->frmAppear->pcOptions;
    dialog->frmAppear->FocusPage(pages->IndexOfPage(pages->PageByName(QString::fromLatin1(page))));
    return dialog;
}

HARLOCK_GALLERY_PAGE("FindOption", "grid", [] { return FindOptionWindow("grid"); });
HARLOCK_GALLERY_PAGE("FindOption", "empty", [] { return FindOptionWindow(""); });
HARLOCK_GALLERY_PAGE("FindOption", "options-dialog-page", [] {
    InstallOnce();
    auto* dialog = CreateForm<TfmIBOptions>();
    // The controls are loaded before the page is chosen and the search typed, so that loading
    // cannot overwrite either.
    dialog->LoadControls();
    dialog->SelectPage(dialog->tsFindOption);
    // Asked for after SelectPage, so that the search page's frame is the current one. If there is
    // none, or it is of another class, the dialog is shown without a search.
    if (auto* frame = qobject_cast<TFindOptionFrame*>(CurrentFindOptionFrame())) {
        frame->edOption->setText(QStringLiteral("number"));
        frame->Search();
    }
    return dialog;
});
// The dialog gets its whole content from SetValues, so this page needs no InstallOnce.
HARLOCK_GALLERY_PAGE("SelectValue", "hosts", [] {
    auto* dialog = CreateForm<TfmSelDictValue>();
    dialog->SetValues({QStringLiteral("localhost"), QStringLiteral("db.example:3051"),
                       QStringLiteral("backup.example (SSH)")},
                      QStringLiteral("Select Host"));
    return dialog;
});

HARLOCK_GALLERY_PAGE("VisualOptions", "bars-and-menus", [] { return VisualAt("tsBars"); });
HARLOCK_GALLERY_PAGE("VisualOptions", "trees-and-lists", [] { return VisualAt("tsTrees"); });
HARLOCK_GALLERY_PAGE("VisualOptions", "edit-controls", [] { return VisualAt("tsEdits"); });
HARLOCK_GALLERY_PAGE("VisualOptions", "check-boxes", [] { return VisualAt("tsCheckBoxes"); });
HARLOCK_GALLERY_PAGE("VisualOptions", "buttons", [] { return VisualAt("tsButtons"); });
HARLOCK_GALLERY_PAGE("VisualOptions", "page-controls", [] { return VisualAt("tsPageControls"); });
HARLOCK_GALLERY_PAGE("VisualOptions", "page-controls-buttons", [] {
    auto* dialog = static_cast<TfmVisualOpts*>(VisualAt("tsPageControls"));
    // The style is changed after the page is in front, on this dialog alone, which leaves the
    // plain "page-controls" page with the style it opens with.
    dialog->frmAppear->cbTabStyle->setCurrentIndex(1);
    return dialog;
});
HARLOCK_GALLERY_PAGE("VisualOptions", "group-boxes", [] { return VisualAt("tsGroupBoxes"); });
HARLOCK_GALLERY_PAGE("VisualOptions", "group-boxes-no-border", [] {
    auto* dialog = static_cast<TfmVisualOpts*>(VisualAt("tsGroupBoxes"));
    dialog->frmAppear->cbGroupBorderStyle->setCurrentIndex(0);
    return dialog;
});
HARLOCK_GALLERY_PAGE("VisualOptions", "splitters", [] { return VisualAt("tsSplitters"); });
HARLOCK_GALLERY_PAGE("VisualOptions", "navigation-bar", [] { return VisualAt("tsNavBar"); });
HARLOCK_GALLERY_PAGE("VisualOptions", "find-option", [] {
    auto* dialog = static_cast<TfmVisualOpts*>(VisualAt("tsFindOption"));
    // This frame is part of the dialog itself, so it is taken from there and not from
    // CurrentFindOptionFrame(). It may be null, and then the page is shown without a search.
    if (TFindOptionFrame* frame = dialog->frmAppear->frmFindOption) {
        frame->edOption->setText(QStringLiteral("style"));
        frame->Search();
    }
    return dialog;
});

} // namespace
