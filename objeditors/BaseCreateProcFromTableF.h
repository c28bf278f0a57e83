/*
 * Declares the abstract form for building procedures from a table, on top of TfmObjFromTable. It
 * keeps one set of controls and one editor frame for each of four parts, both in arrays and in
 * named members, and FActivePart holds the part in use. A subclass supplies the four
 * Generate...Procedure methods, while the overrides here fit column lists, pages and layout into
 * the base form.
 */
#pragma once

// Up to four procedures of a table: SELECT (selectable), INSERT, UPDATE and DELETE, each
// with its name, its column list and its generated text.

#include "objeditors/CreateObjFromTableF.h"

#include <array>

class QLineEdit;

namespace harlock {

class TfmBaseProcFromTable : public TfmObjFromTable {
    Q_OBJECT
public:
    // The values 0 to 3 are valid indexes of the four-entry arrays below, so a fifth part would
    // need longer arrays as well.
    enum TPart { ppSelect = 0, ppInsert = 1, ppUpdate = 2, ppDelete = 3 };

    explicit TfmBaseProcFromTable(QWidget* parent = nullptr);

    int ActivePart() const { return FActivePart; }

    QString GetStorageSection(int kind) const override;
    TEditFrame* GetActiveEditFrame() const override;
    TTabSheet* GetActivePage() const override;
    void CheckColumns(int mode) override;
    void FillColumnLists() override;
    void AddColumn(TMetaObject* column, int lastIndex) override;
    void GenerateTexts() override;
    QString GetActivePartCaption() const override;
    void SetTableName(const QString& name) override;

    virtual void GenerateDeleteProcedure() = 0;
    virtual void GenerateInsertProcedure() = 0;
    virtual void GenerateSelectProcedure() = 0;
    virtual void GenerateUpdateProcedure() = 0;
    // Accepts whatever column it is given, null included, until a subclass overrides it with a
    // real test.
    virtual bool IsColumnTickedForChange(TMetaObject*) const { return true; }
    void Generate(int part);

    std::array<QCheckBox*, 4> Boxes{};
    std::array<TTabSheet*, 4> Pages{};
    std::array<QLineEdit*, 4> Names{};
    std::array<TcxTreeList*, 4> Lists{};
    std::array<QSplitter*, 4> Splitters{};
    std::array<TEditFrame*, 4> Frames{};
    // The form's names.
    QCheckBox *chSelect = nullptr, *chInsert = nullptr, *chUpdate = nullptr, *chDelete = nullptr;
    TTabSheet *tsSelect = nullptr, *tsInsert = nullptr, *tsUpdate = nullptr, *tsDelete = nullptr;
    QLineEdit *edSelectName = nullptr, *edInsertName = nullptr, *edUpdateName = nullptr,
              *edDeleteName = nullptr;
    TcxTreeList *tlSelectFields = nullptr, *tlInsertFields = nullptr, *tlUpdateFields = nullptr,
                *tlDeleteFields = nullptr;
    TEditFrame *frmSelect = nullptr, *frmInsert = nullptr, *frmUpdate = nullptr, *frmDelete = nullptr;

protected:
    void LayoutRestored() override;
    void SaveLayout() override;
    void resizeEvent(QResizeEvent* event) override;
    void chSelectPropertiesChange(int part);
    void pcPagesChange();

    // Starts at ppSelect, so ActivePart has a valid answer before a page is chosen.
    int FActivePart = ppSelect;
    std::array<double, 4> FRatios{};
};

} // namespace harlock
