/*
 * Lets the user pick a file together with the character set to read or write it in. Execute builds
 * the file dialog afresh for each run, adds the charset list and the check box to it, and has
 * DoShow fill them from the stored fields. The choices are copied back, starting with DoClose,
 * only when the user accepts, so a cancelled run leaves the stored values as they were. Subclasses
 * vary the fixed entries, the default entry and the open or save behaviour through virtual
 * methods.
 */
#include "shell/dialogs/TOLVDialogs.h"

#include "foundation/locale/LanguageSource.h"
#include "metamodel/servers/ServerKind.h"
#include "widgets/core/Controls.h"

#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>

#include <algorithm>

namespace harlock {

QString AutodetectCharsetText()
{
    return QStringLiteral("- Autodetect character set -");
}

QString ManualCharsetText()
{
    return QStringLiteral("- Select character set manually -");
}

QString UnicodeCharsetText()
{
    return QStringLiteral("Unicode (UCS-2)");
}

// Takes the parts two by two: "SQL|*.sql;*.txt|All|*.*" gives "SQL (*.sql *.txt)" and "All (*)". A
// last part without a partner is dropped, so an empty filter gives an empty list.
QStringList FileDialogNameFilters(const QString& filter)
{
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        const QString description = parts[i].trimmed();
        const QString suffix = QStringLiteral("(") + patterns + QLatin1Char(')');
        result.append(description.endsWith(suffix) ? description
                                                   : description + QLatin1Char(' ') + suffix);
    }
    return result;
}

void SetupFileDialogFilter(QFileDialog& dialog, const QString& filter, int filterIndex,
                           const QString& defaultExt)
{
    const QStringList filters = FileDialogNameFilters(filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // The index counts from 1 and may be out of range: with three filters, 0 selects the first
        // and 9 the third.
        dialog.selectNameFilter(filters.value(std::clamp(filterIndex, 1, int(filters.size())) - 1));
    }
    if (!defaultExt.isEmpty())
        dialog.setDefaultSuffix(defaultExt);
}

int ChosenFilterIndex(const QFileDialog& dialog, const QString& filter, int keep)
{
    // Rebuilds the texts that SetupFileDialogFilter gave the dialog and looks the chosen one up
    // among them, so both calls need the same filter string.
    const int index = int(FileDialogNameFilters(filter).indexOf(dialog.selectedNameFilter()));
    return index >= 0 ? index + 1 : keep;
}

TCustomDlg::TCustomDlg(QObject* owner) : QObject(owner) {}

TCustomDlg::~TCustomDlg() = default;

void TCustomDlg::AddServerCharsets()
{
    if (IServerKind* kind = GetServerKind()) {
        QStringList names;
        kind->FillCharSetNames(names);
        FCharsetList.append(names);
    }
}

void TCustomDlg::SetCharsetName(const QString& value)
{
    FCharsetName = value.isEmpty() ? UnicodeCharsetText() : value;
}

void TCustomDlg::AddFixedItems(QStringList& items) const
{
    items.append(UnicodeCharsetText());
}

QStringList TCustomDlg::SortedEntries() const
{
    QStringList items;
    AddFixedItems(items);
    items.append(FCharsetList);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The fixed entries are sorted in among the names; entries that compare equal keep their
    // order, fixed ones first.
    std::stable_sort(items.begin(), items.end(), [&collator](const QString& a, const QString& b) {
        return collator.compare(a, b) < 0;
    });
    return items;
}

void TCustomDlg::DoShow()
{
    FCombo->clear();
    const QStringList items = SortedEntries();
    FCombo->addItems(items);
    const QString wanted = FCharsetName.isEmpty() ? GetDefaultCharsetName() : FCharsetName;
    int index = 0;
    // A prefix is enough because DoClose cuts long names to MaxCharsetNameLength. The first match
    // wins; without one the first entry is selected.
    for (int i = 0; i < items.size(); ++i)
        if (items[i].startsWith(wanted, Qt::CaseInsensitive)) {
            index = i;
            break;
        }
    FCombo->setCurrentIndex(items.isEmpty() ? -1 : index);
    FCheck->setChecked(FDontAddBOM);
    FCheck->setVisible(ShowsBomCheck());
}

void TCustomDlg::DoClose()
{
    // No selection passes an empty name, which SetCharsetName turns into the Unicode entry.
    SetCharsetName(FCombo->currentIndex() < 0 ? QString()
                                              : FCombo->currentText().left(MaxCharsetNameLength));
    FDontAddBOM = FCheck->isChecked();
}

bool TCustomDlg::Execute()
{
    QFileDialog dialog(qobject_cast<QWidget*>(parent()));
    // The controls added below need the layout of the toolkit's own dialog, so this must be set
    // before layout() is read.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setObjectName(IsSaveDialog() ? QStringLiteral("SaveDialog")
                                        : QStringLiteral("OpenDialog"));
    if (!FTitle.isEmpty())
        dialog.setWindowTitle(FTitle);
    dialog.setAcceptMode(IsSaveDialog() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(IsSaveDialog() ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    SetupFileDialogFilter(dialog, FFilter, FFilterIndex, FDefaultExt);
    const QFileInfo file(FFileName);
    const QString dir =
        !FInitialDir.isEmpty() ? FInitialDir : (FFileName.isEmpty() ? QString() : file.path());
    if (!dir.isEmpty())
        dialog.setDirectory(dir);
    if (!FFileName.isEmpty())
        dialog.selectFile(file.fileName());

    auto* label =
        new QLabel(LocalizeMessage(QStringLiteral("sCharsetLabel"), QStringLiteral("Charset")));
    label->setObjectName(QStringLiteral("laCharset"));
    FCombo = new QComboBox;
    FCombo->setObjectName(QStringLiteral("cbCharset"));
    FCombo->setMaxVisibleItems(12);
    FCheck = Named("chBOM", new QCheckBox(LocalizeMessage(
                                QStringLiteral("sDontAddBOM"),
                                QStringLiteral("Don't add 'Byte-order mark' to Unicode files"))));
    label->setBuddy(FCombo);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        const int row = grid->rowCount();
        grid->addWidget(label, row, 0);
        grid->addWidget(FCombo, row, 1);
        grid->addWidget(FCheck, row + 1, 1);
    } else {
        label->setParent(&dialog);
        FCombo->setParent(&dialog);
        FCheck->setParent(&dialog);
    }
    // Runs after the controls have a parent, since showing the check box without one would open it
    // as a separate window.
    DoShow();
    // The zero timer fires once exec() runs the event loop; with the dialog as its context it
    // cannot fire after the dialog is gone.
    if (OnShow)
        QTimer::singleShot(0, &dialog, [this, &dialog] { OnShow(&dialog); });

    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (accepted) {
        DoClose();
        FFileName = dialog.selectedFiles().value(0);
        FFilterIndex = ChosenFilterIndex(dialog, FFilter, FFilterIndex);
    }
    // The controls belong to the dialog and die with it on return, so the pointers must not
    // outlive this call.
    FCombo = nullptr;
    FCheck = nullptr;
    return accepted;
}

void TCodePageOpenDlg::AddFixedItems(QStringList& items) const
{
    if (FShowAutodetect)
        items.append(AutodetectCharsetText());
    if (FShowManualSelect)
        items.append(ManualCharsetText());
    TCustomDlg::AddFixedItems(items);
}

QString TCodePageOpenDlg::GetDefaultCharsetName() const
{
    return AutodetectCharsetText();
}

// Compares with the whole fixed texts, so a name that was never assigned gives 0 as well.
int TCodePageOpenDlg::GetCharsetMode() const
{
    if (CharsetName() == AutodetectCharsetText())
        return 1;
    if (CharsetName() == ManualCharsetText())
        return 2;
    return 0;
}

QString TCodePageSaveDlg::GetDefaultCharsetName() const
{
    return UnicodeCharsetText();
}

} // namespace harlock
