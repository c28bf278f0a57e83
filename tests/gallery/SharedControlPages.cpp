// Gallery pages of the shell's shared controls, frames and dialog bases.
#include "tests/gallery/Gallery.h"

#include "shell/controls/cxDvsEdit.h"
#include "shell/controls/cxTreeListComboBox.h"
#include "shell/controls/dnDualList.h"
#include "shell/dialogs/BgAnimate.h"
#include "shell/dialogs/BlobFileWithArrayFm.h"
#include "shell/dialogs/DialogTreeF.h"
#include "shell/dialogs/ScriptDestinationFm.h"
#include "shell/dialogs/WaitingFm.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace harlock;

namespace {

// Builds a parentless host holding an editor and, over it, the waiting frame. The frame is created
// after the editor, and Qt stacks a later sibling above an earlier one, so the editor's text
// serves as the background. Both are children of the host and go with it.
QWidget* WaitingHost(bool cancel, const QString& text)
{
    auto* host = new QWidget;
    host->resize(420, 260);
    auto* editor = new QPlainTextEdit(host);
    editor->setPlainText(QStringLiteral("select * from employee"));
    // There is no layout here: the editor takes the host's rectangle once, so the resize has to
    // come first, and a later resize of the host would leave the editor at 420 by 260.
    editor->setGeometry(host->rect());
    auto* frame = new TWaitingFrame(host);
    frame->SetCancelVisible(cancel);
    frame->ShowWaiting(text);
    return host;
}

// Fills itself in the constructor from a table of captions and tags. Each sheet gets the same two
// rows, so the pages differ just in name, caption and tag.
class TfmGalleryOptions : public TfmDialogTree {
public:
    TfmGalleryOptions()
    {
        setWindowTitle(QStringLiteral("Environment Options"));
        const struct {
            const char* Caption;
            int Tag;
        } pages[] = {{"&General", 1001}, {"Confirmations", 1010}, {"Windows", 1022},
                     {"Fonts", 2000},    {"Grid", 3001},          {"Colors", 3012}};
        for (const auto& p : pages) {
            // The sheet's name is the caption without its ampersand, while the shown caption keeps
            // it: "&General" is displayed with a mnemonic and found again as "General". remove()
            // works on a temporary string, so the table's caption stays as written.
            TTabSheet* sheet = AddPage(QString::fromLatin1(p.Caption).remove(QLatin1Char('&')),
                                       QString::fromLatin1(p.Caption), p.Tag);
            auto* form = new QFormLayout(sheet);
            auto* edit = new QLineEdit(sheet);
            // The edit's name is built from the sheet's, giving "edFonts" on the page "Fonts". The
            // page that points at an option finds its target by that name, so the prefix and the
            // lookup have to change together.
            edit->setObjectName(QStringLiteral("ed") + sheet->objectName());
            form->addRow(QStringLiteral("Name"), edit);
            form->addRow(new QCheckBox(QStringLiteral("Show on start-up"), sheet));
        }
    }
    bool HasFindOptionPage() const override { return true; }
};

} // namespace

HARLOCK_GALLERY_PAGE("WaitingFrame", "please wait", [] { return WaitingHost(false, {}); });
HARLOCK_GALLERY_PAGE("WaitingFrame", "with cancel", [] { return WaitingHost(true, {}); });
HARLOCK_GALLERY_PAGE("WaitingFrame", "AVI circle frames", [] {
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    // Twelve frames, 0 to 11, load the same resource and each selects its own step, so the whole
    // animation can be seen side by side in one picture. The resource is loaded before a frame of
    // it is selected.
    for (int i = 0; i < 12; ++i) {
        auto* frame = new TBgAnimate(strip);
        frame->LoadFromResource(QStringLiteral("AVI_CIRCLE"));
        frame->SelectFrame(i);
        frame->setProperty("galleryFrame", i);
        frame->SetRate(1000);
        row->addWidget(frame);
    }
    return strip;
});

HARLOCK_GALLERY_PAGE("CategoryDialog", "environment options", [] {
    auto* dialog = CreateForm<TfmGalleryOptions>();
    dialog->resize(560, 360);
    return static_cast<QWidget*>(dialog);
});
// Two lambdas share this page: the first builds the dialog, the second receives it back as a plain
// QWidget. The downcast in the second holds because the first creates exactly a TfmGalleryOptions.
HARLOCK_GALLERY_PAGE(
    "CategoryDialog", "pointing at an option",
    [] {
        auto* dialog = CreateForm<TfmGalleryOptions>();
        dialog->resize(560, 360);
        return static_cast<QWidget*>(dialog);
    },
    [](QWidget* window) {
        auto* dialog = static_cast<TfmGalleryOptions*>(window);
        // The sheet is made current before its edit is highlighted, since a control on a page that
        // is not current is hidden and has no visible place to point at.
        dialog->SelectPage(dialog->pcPages->PageByName(QStringLiteral("Fonts")));
        // findChild searches the whole tree below the dialog, so the edit is found although it is
        // a child of the sheet and not of the dialog itself. With no match it would return null.
        dialog->HighlightControl(dialog->findChild<QLineEdit*>(QStringLiteral("edFonts")));
        // The pointer's first picture: its steps come on a timer, early or late.
        if (auto* steps = dialog->findChild<QTimer*>(QStringLiteral("PointerTimer")))
            steps->stop();
    });

HARLOCK_GALLERY_PAGE("DualList", "fields half chosen", [] {
    auto* dual = new TExtraDualList(nullptr, QStringLiteral("dlFields"));
    dual->SetLeftCaption(QStringLiteral("Available Fields"));
    dual->SetRightCaption(QStringLiteral("Included Fields"));
    // The counter goes along with each name in source order: EMP_NO gets 0, LAST_NAME 2 and SALARY
    // 6.
    int i = 0;
    for (const char* name :
         {"EMP_NO", "FIRST_NAME", "LAST_NAME", "PHONE_EXT", "HIRE_DATE", "DEPT_NO", "SALARY"})
        dual->AddSourceItem(QString::fromLatin1(name), -1, i++);
    // Items are included by name, so they must have been added to the source side before. The two
    // are taken against their source order, number 2 first and then number 0, which leaves five
    // names on the left.
    dual->IncludeItem(QStringLiteral("LAST_NAME"));
    dual->IncludeItem(QStringLiteral("EMP_NO"));
    dual->resize(420, 220);
    return static_cast<QWidget*>(dual);
});

HARLOCK_GALLERY_PAGE(
    "TreeListCombo", "dropped down",
    [] {
        auto* host = new QWidget;
        host->resize(300, 260);
        auto* box = new TcxTreeListComboBox(host, QStringLiteral("cbObject"));
        box->setGeometry(10, 10, 260, 24);
        // The tree is reached through the box's properties and filled in place; it is not created
        // or owned here.
        TcxTreeList* tree = box->Properties()->TreeList();
        // One root with five children. The root and one child are both called EMPLOYEE, so a name
        // alone does not tell which node is meant; the path has to.
        TcxTreeListNode* db = tree->Add();
        db->SetTexts(0, QStringLiteral("EMPLOYEE"));
        for (const char* name : {"COUNTRY", "CUSTOMER", "DEPARTMENT", "EMPLOYEE", "JOB"})
            db->AddChild()->SetTexts(0, QString::fromLatin1(name));
        // Expanding comes after the children exist, so that the root already has something to
        // open.
        tree->FullExpand();
        // The path runs from the root down, one text per level: first EMPLOYEE, then its child
        // DEPARTMENT.
        box->Properties()->SetSelectedPath(
            {QStringLiteral("EMPLOYEE"), QStringLiteral("DEPARTMENT")});
        return host;
    },
    [](QWidget* host) { host->findChild<TcxTreeListComboBox*>()->showPopup(); });

HARLOCK_GALLERY_PAGE("SharedFrames", "BLOB, script destination and file boxes", [] {
    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    auto* blob = CreateForm<TBlobFileWithArrayFrame>(host);
    blob->SetBlobsToFile(true);
    blob->SetCompressBlobFile(true);
    // Raises just the minimum width to 420; the frame's own minimum height is read and handed back
    // unchanged. The script frame below is treated the same way.
    blob->setMinimumSize(420, blob->minimumHeight());
    column->addWidget(blob);
    auto* script = CreateForm<TScriptDestinationFrame>(host);
    script->SetIsScript(false);
    script->SetFileName(QStringLiteral("/home/user/scripts/employee.sql"));
    script->setMinimumSize(420, script->minimumHeight());
    column->addWidget(script);
    auto* folder = new TcxDirectoryEdit(host, QStringLiteral("edFolder"));
    folder->SetDirectory(QStringLiteral("/home/user/backups/"));
    column->addWidget(folder);
    return host;
});
