#pragma once

#include "dataio/import/ImportPageBinding.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace harlock {

class TcxTreeList;
class TImportFieldFormatItem;
class TImportFieldFormats;

// The data formats page of the import wizard: each destination field's generator,
// constant, null and default values, quotes, case and charset, and the texts it replaces.
class TImportDataFormatsPage : public QWidget, public TImportPageBinding<TImportFieldFormats> {
    Q_OBJECT
public:
    explicit TImportDataFormatsPage(QWidget* parent = nullptr);

    // The fields of formats listed, the first one's format shown.
    void LoadFrom(const TImportFieldFormats& formats);
    // The editors into the focused field's item of formats.
    void StoreInto(TImportFieldFormats& formats) const;

    // The focused field's format shown, its replacements listed.
    void ShowFieldFormat();
    // The editors a value excludes disabled, and the replacement buttons as a field and a
    // replacement are focused.
    void UpdateEnabling();
    void AddReplacement();
    void EditReplacement();
    void DeleteReplacement();
    // The replacement dialog (find, replace, ignore case; false on Cancel); tests answer it.
    std::function<bool(QString&, QString&, bool&)> EditReplacementHook;

    TcxTreeList* tlFieldFormats = nullptr;
    QLineEdit* edGeneratorValue = nullptr;
    QLineEdit* edGeneratorStep = nullptr;
    QLineEdit* edConstantValue = nullptr;
    QLineEdit* edNullValue = nullptr;
    QLineEdit* edDefaultValue = nullptr;
    QLineEdit* edLeftQuotation = nullptr;
    QLineEdit* edRightQuotation = nullptr;
    QComboBox* cbQuotationAction = nullptr;
    QComboBox* cbCharCase = nullptr;
    QComboBox* cbCharSet = nullptr;
    TcxTreeList* tlReplacements = nullptr;
    QPushButton* buAddReplacement = nullptr;
    QPushButton* buEditReplacement = nullptr;
    QPushButton* buDeleteReplacement = nullptr;

private:
    TImportFieldFormatItem* FocusedFormat(const TImportFieldFormats* formats) const;
    // The focused field's format again after a dialog, when it is still the one of that
    // field: the dialog's event loop may have refilled the list and its items.
    TImportFieldFormatItem* FocusedFormatOf(const QString& fieldName) const;
    void StoreFieldFormat();
    void WriteEditors(TImportFieldFormatItem& item) const;
    void FillReplacements();
    bool AskReplacement(QString& find, QString& replace, bool& ignoreCase);

    bool FShowing = false;
};

} // namespace harlock
