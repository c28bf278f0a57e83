/*
 * Builds the controls the user editors share and holds the logic behind them: the name and
 * password edits, the dual role list and the password check. AddUserParts calls the free builders,
 * which hand back structs of widget pointers, and copies those into the dialog's own fields. A
 * click on a role button only collects names and passes them to AddRoles or RemoveRoles of the
 * derived editor; the lists themselves are not changed here. AddUserParts must have run before
 * PasswordsMatch is called or a new user's dialog is shown, since both use the edits it stores.
 */
#include "servers/UserEditParts.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBSmallObjects.h"
#include "servers/BaseServer.h"
#include "widgets/core/Controls.h"
#include "widgets/pages/PageControl.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace harlock {

QLineEdit* AddUserEdit(QFormLayout* form, const char* name, const QString& caption, bool masked)
{
    auto* edit = Named(name, new QLineEdit(form->parentWidget()));
    if (masked)
        edit->setEchoMode(QLineEdit::Password);
    form->addRow(caption, edit);
    return edit;
}

TUserNameEdits AddUserNameEdits(QFormLayout* form)
{
    TUserNameEdits edits;
    edits.Name = AddUserEdit(form, "edName", QStringLiteral("Name"));
    QLineEdit* name = edits.Name;
    // textEdited reports typing but not setText, so the handler does not call itself, and a name
    // filled in by code keeps its case. setText moves the cursor to the end, hence the saved
    // position: an "x" typed after "AD" in "ADMIN" gives "ADxMIN" with the cursor at 3, and it is
    // put back to 3 in "ADXMIN".
    QObject::connect(name, &QLineEdit::textEdited, name, [name](const QString& text) {
        const int at = name->cursorPosition();
        name->setText(text.toUpper());
        name->setCursorPosition(at);
    });
    edits.Password = AddUserEdit(form, "edPassword", QStringLiteral("Password"), true);
    edits.Confirm = AddUserEdit(form, "edPasswordConfirm", QStringLiteral("Confirm password"), true);
    edits.First = AddUserEdit(form, "edFirstName", QStringLiteral("First name"));
    edits.Middle = AddUserEdit(form, "edMiddleName", QStringLiteral("Middle name"));
    edits.Last = AddUserEdit(form, "edLastName", QStringLiteral("Last name"));
    return edits;
}

// The names come in row order, whatever order they were selected in; with nothing selected the
// result is empty.
QStringList ListTexts(const QListWidget* list, bool selectedOnly)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        if (!selectedOnly || list->item(i)->isSelected())
            names << list->item(i)->text();
    return names;
}

// Takes up two grid rows and columns 0 to 2, so with row 1 the captions are on row 1, the lists on
// row 2, and row 3 is the next free one.
TRoleLists AddRoleLists(QWidget* page, QGridLayout* grid, int row, const QString& availableCaption,
                        const QString& selectedCaption, const std::function<void(const QStringList&)>& add,
                        const std::function<void(const QStringList&)>& remove)
{
    TRoleLists lists;
    grid->addWidget(new QLabel(availableCaption, page), row, 0);
    grid->addWidget(new QLabel(selectedCaption, page), row, 2);
    auto list = [page](const char* name) {
        auto* widget = Named(name, new QListWidget(page));
        widget->setSelectionMode(QAbstractItemView::ExtendedSelection);
        return widget;
    };
    lists.Available = list("lbAvailable");
    lists.Selected = list("lbSelected");
    grid->addWidget(lists.Available, row + 1, 0);
    grid->addWidget(lists.Selected, row + 1, 2);
    auto* buttons = new QVBoxLayout;
    auto button = [page, buttons](const char* name, const QString& caption) {
        auto* b = Named(name, new QPushButton(caption, page));
        buttons->addWidget(b);
        return b;
    };
    // This stretch and the one after the last button keep the four buttons together at mid-height.
    buttons->addStretch();
    lists.AddAll = button("buAddAll", QStringLiteral("Add all"));
    lists.Add = button("buAdd", QStringLiteral("Add selected"));
    lists.Remove = button("buRemove", QStringLiteral("Remove selected"));
    lists.RemoveAll = button("buRemoveAll", QStringLiteral("Remove all"));
    buttons->addStretch();
    grid->addLayout(buttons, row + 1, 1);
    QListWidget* available = lists.Available;
    QListWidget* selected = lists.Selected;
    // The lambdas hold copies of add and remove, so the caller's function objects may go once this
    // returns. The lists are read at the click, and the callbacks must accept an empty list of
    // names.
    QObject::connect(lists.AddAll, &QPushButton::clicked, page, [=] { add(ListTexts(available, false)); });
    QObject::connect(lists.Add, &QPushButton::clicked, page, [=] { add(ListTexts(available, true)); });
    QObject::connect(lists.Remove, &QPushButton::clicked, page, [=] { remove(ListTexts(selected, true)); });
    QObject::connect(lists.RemoveAll, &QPushButton::clicked, page, [=] { remove(ListTexts(selected, false)); });
    return lists;
}

bool PasswordConfirmed(QLineEdit* password, QLineEdit* confirm, const std::function<void()>& showPage)
{
    if (password->text() == confirm->text())
        return true;
    // Without a message hook the check still fails, only silently.
    if (const auto& show = ServerUIHooks().ErrorMessage)
        show(LocalizeMessage(QStringLiteral("sPassConfirmNotMatch"),
                             QStringLiteral("Password confirmation doesn't match password!")),
             {});
    // The page must be in front before the focus is set, as an edit on a hidden page cannot take
    // the keyboard at once.
    if (showPage)
        showPage();
    password->setFocus();
    password->selectAll();
    confirm->clear();
    return false;
}

// A null collection is accepted. Roles whose members already agree with the loaded ones are
// skipped, and so keep any other modification they carry.
void ForgetRecordedMembers(TIFRoles* roles)
{
    for (int32_t i = 0; roles && i < roles->Count(); ++i) {
        TIFRole* role = roles->GetItem(i);
        if (role->GetRoleMembers() != role->LoadedMembers()) {
            role->SetRoleMembers(role->LoadedMembers());
            role->ClearModifications(false);
        }
    }
}

bool TBaseUserEdit::PasswordsMatch()
{
    return PasswordConfirmed(edPassword, edPasswordConfirm, [this] { SelectPage(FUserPage); });
}

void TBaseUserEdit::showEvent(QShowEvent* event)
{
    TfmDialogTree::showEvent(event);
    if (FNew) {
        edName->setFocus();
        edName->selectAll();
    }
}

void TBaseUserEdit::AddUserParts(TTabSheet* userPage, QFormLayout* form, QGridLayout* roles,
                                 int row, const QString& availableCaption,
                                 const QString& selectedCaption)
{
    FUserPage = userPage;
    const TUserNameEdits edits = AddUserNameEdits(form);
    edName = edits.Name;
    edPassword = edits.Password;
    edPasswordConfirm = edits.Confirm;
    edFirstName = edits.First;
    edMiddleName = edits.Middle;
    edLastName = edits.Last;
    // tsRoles is the parent of the lists and the context of the button connections, so the derived
    // editor must have created it before this call.
    const TRoleLists lists = AddRoleLists(
        tsRoles, roles, row, availableCaption, selectedCaption,
        [this](const QStringList& names) { AddRoles(names); },
        [this](const QStringList& names) { RemoveRoles(names); });
    lbAvailable = lists.Available;
    lbSelected = lists.Selected;
    buAddAll = lists.AddAll;
    buAdd = lists.Add;
    buRemove = lists.Remove;
    buRemoveAll = lists.RemoveAll;
}

} // namespace harlock
