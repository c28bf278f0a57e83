#pragma once

// The collation editor: the character set, the base collation (one of the set's or an
// external one by name), pad space, case and accent insensitivity and the specific
// attributes of ICU collations, composed into the attribute text and read back from it.

#include "objeditors/DBObjectF.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QSpinBox;

namespace harlock {

// The specific attributes of a collation as the editor shows them; a switch without a
// value is not given (grayed).
struct TCollationAttributes {
    QString KeptVersion; // the whole "COLL-VERSION=..." item
    QString Locale;
    bool UseDefault = false;
    int Major = 0;
    int Minor = 0;
    std::optional<bool> Compressions;
    std::optional<bool> Expansions;
    std::optional<bool> MultiLevel;
    std::optional<bool> SpecialsFirst;
    std::optional<bool> NumericSort;
};

// Reads the attribute text with the SQL lexer; unknown items are skipped, NUMERIC-SORT is
// read only from Firebird 2.5 on. What the text does not give keeps its value in into.
void ReadCollationAttributes(const QString& text, bool firebird25, TCollationAttributes& into);
// The attribute text: the kept version item first on Firebird 3, then, with the special
// attributes on, the locale, the ICU version (default, or major.minor with a major above
// 0) and the switches given, each after ";".
QString ComposeCollationAttributes(const TCollationAttributes& attributes, bool useSpecial,
                                   bool firebird25, bool firebird3);

class TfmViewCollation : public TfmDBObject {
    Q_OBJECT
public:
    explicit TfmViewCollation(QWidget* parent = nullptr);
    const TEditedKind* EditedKind() const override;
    TBarManager* GetToolbars() const override { return nullptr; }
    bool SupportsDependencies() const override { return false; }
    void SetDatabase(TMetaDatabase* database) override;
    void NewObject(const QString& name, TMetaDatabase* database) override;
    bool ValidateInput(QString& fieldCaption, bool focus) override;
    void ApplyToMetaItem(TMetaObject* object) override;
    void LoadFromObject(TMetaObject* object) override;
    void BeginLoad() override;
    void EndLoad() override;

    // The form's handlers; byUser says whether the change is the user's.
    void cbCharsetPropertiesChange(bool byUser);
    void chExternalPropertiesChange(bool byUser);
    void chDefaultPropertiesChange(bool byUser);
    void chUseSpecialPropertiesChange();

    // The controls' state as attributes, and back.
    TCollationAttributes AttributesFromControls() const;
    void AttributesToControls(const TCollationAttributes& attributes);
    const QString& KeptVersion() const { return FKeptVersion; }

    QComboBox* cbCharset = nullptr;
    QGroupBox* gbFrom = nullptr;
    QCheckBox* chExternal = nullptr;
    QComboBox* cbCollate = nullptr;
    QLineEdit* edCollate = nullptr;
    QGroupBox* gbAttributes = nullptr;
    QCheckBox* chPad = nullptr;
    QCheckBox* chCase = nullptr;
    QCheckBox* chAccent = nullptr;
    QCheckBox* chUseSpecial = nullptr;
    QGroupBox* gbSpecAttributes = nullptr;
    QLineEdit* edLocale = nullptr;
    QCheckBox* chDefault = nullptr;
    QSpinBox* seMajor = nullptr;
    QSpinBox* seMinor = nullptr;
    QCheckBox* chCompressions = nullptr;
    QCheckBox* chExpansions = nullptr;
    QCheckBox* chMultilevel = nullptr;
    QCheckBox* chSpecials = nullptr;
    QWidget* paBottom = nullptr;
    QCheckBox* chNumericSort = nullptr;

private:
    void AttachHandlers(bool attach);
    void FillBaseList();
    bool IsFirebird25() const;
    bool IsFirebird3() const;
    QList<QMetaObject::Connection> FHandlers;
    QString FKeptVersion;
};

// The openers: nothing without the database or the collation; an open window of the
// collation comes to the front. A new collation takes the collations' template name.
TfmDBObject* EditCollation(const QString& name, TMetaDatabase* database);
TfmDBObject* NewCollation(TMetaDatabase* database);

// Registers the two openers under the explorer's names and the reopen hook.
void InstallCollationEditors();
void RemoveCollationEditors();

} // namespace harlock
