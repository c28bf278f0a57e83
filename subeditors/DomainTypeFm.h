#pragma once

// The data type of a domain as the domain dialog and the domain window edit it: the type
// group (type, size, scale or BLOB sub-type, character set, collation) and the array
// group (one grid row per dimension with its lower and upper bound, and the Up, Down,
// Add, Insert and Delete actions). The editor keeps a working TIFFieldData that it writes
// into the domain; its owner places the two groups and answers the hooks.

#include "ibmodel/IBGlobal.h"

#include <QObject>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QSpinBox;
class QWidget;

namespace harlock {

class TDefaultValueFrame;
class TIFDatabase;
class TIFDomain;
class TIFFieldData;
class TcxComboBox;
class TcxTreeList;
class TcxTreeListNode;

// What the explicit type of a parameter stores: CHAR, VARCHAR, CSTRING the length
// (CharacterLen where the server knows character lengths, else Size); BLOB segment size
// and sub-type; NUMERIC, DECIMAL the precision (servers without character lengths: the
// storage size 2, 4 or 8 of it) and the negated scale; the character set when one after
// "not defined" is chosen (charsetId >= 0), else none.
void WriteExplicitDataType(TIFFieldData* fieldData, TIFDatabase* database, TIFFieldType type,
                           int length, int scale, int charsetId, const QString& charsetName);
// The size and scale boxes of a stored type, read back as WriteExplicitDataType writes
// them: a character type (character) its length and scale 0, BLOB segment size and
// sub-type, NUMERIC, DECIMAL the precision and the negated scale, bounded by the precision;
// other types leave the boxes.
void ShowExplicitDataType(TIFFieldData* fieldData, TIFDatabase* database, TIFFieldType type,
                          bool character, QSpinBox* size, QSpinBox* scale);
// The precision a NUMERIC or DECIMAL stored without one shows: up to 3 bytes 4, up to 7
// 9, more 18 in dialect 3 on a non-InterBase server, else 15.
int PrecisionOfStorageSize(int size, TIFDatabase* database);

// The captions and bounds of the size and scale boxes for a type: CHAR, VARCHAR, CSTRING
// "Length" 1 - 100000; BLOB "Segment size" 1 - 32762 and "Subtype" -16 - 6; NUMERIC,
// DECIMAL "Precision" 1 - maxPrecision and "Scale" 0 - maxPrecision; other types keep
// theirs.
void SetSizeControlsForType(TIFFieldType type, int maxPrecision, QLabel* sizeLabel, QSpinBox* size,
                            QLabel* scaleLabel, QSpinBox* scale);
// "not defined" (-1) and the database's character sets (the server kind's known ones when
// it has read none), each with its server id.
void FillCharsetCombo(QComboBox* combo, TIFDatabase* database);

// One array dimension: lower and upper bound.
using TArrayDimension = QPair<int, int>;

class TDomainTypeEditor : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxDimensions = 16;

    explicit TDomainTypeEditor(QObject* parent = nullptr);
    ~TDomainTypeEditor() override;

    // "[10,0:4]": each upper bound, preceded by the lower one and ":" when that is not 1;
    // empty for no dimensions.
    static QString DimensionsText(const QList<TArrayDimension>& dimensions);
    // The dimensions of a bounds text, up to the first invalid entry.
    static QList<TArrayDimension> ParseDimensions(const QString& text);

    // Cuts the grid's and the hooks' calls; the owner's destructor calls it before its
    // controls go.
    void Detach();

    // Builds the two groups (their parents are set by the owner).
    QGroupBox* CreateTypeGroup(QWidget* parent);
    QGroupBox* CreateArrayGroup(QWidget* parent);

    // The database whose types and character sets are offered (work) and the registered
    // one it stands for (source: capabilities and the default character set); the working
    // type is made anew.
    void SetDatabase(TIFDatabase* work, TIFDatabase* source);
    TIFFieldData* FieldData() const { return FFieldData.get(); }
    // For a new domain: the first type, with its defaults.
    void SelectFirstType();
    // Fills the controls from the domain; window rules when the editor is a window's.
    void LoadFrom(TIFDomain* domain);
    // After an existing domain was loaded: the grid becomes read-only, and an array
    // domain's type controls are locked.
    void LockExisting();
    // Writes the type and the collation into the domain.
    void ApplyTo(TIFDomain* domain);
    // The collation id of the combo: -1 none, 0 "not defined", else the collation's.
    int SelectedCollateID() const;
    // Whether the size is wrong (enabled and below 0).
    bool SizeInvalid() const;
    // Ends the editing of the focused cell.
    void EndCellEditing();

    // Array dimensions.
    QString GetDimensionsText() const;
    QList<TArrayDimension> Dimensions() const;
    void SetDimensions(const QList<TArrayDimension>& dimensions);
    void MoveDimension(int from, int to);
    void NumberDimensions();
    void SetArrayReadOnly(bool value);
    bool CanAddDimension();
    // The action of a tag: 0 Up, 1 Down, 2 Add, 3 Insert, 4 Delete.
    void ExecuteDimensionAction(int tag);
    void UpdateArrayActions();
    // A row's bounds after an edit: an upper bound not above the lower one becomes lower + 1.
    void RowEdited(TcxTreeListNode* node);

    // The handlers of the type controls.
    void cbTypePropertiesChange();
    void edSizePropertiesChange();
    void edSizePropertiesEditValueChanged();
    void edScalePropertiesChange();
    void edScalePropertiesEditValueChanged();
    void cbCharSetPropertiesChange();
    // Detaches / attaches the handlers of the controls (nested).
    void BeginLoad();
    void EndLoad();
    bool Loading() const { return FLoadCount > 0; }

    // Hooks of the owner.
    std::function<void()> OnChanged;
    std::function<bool()> IsExisting;
    std::function<void(const QString& text)> OnDimensionRefused;
    std::function<void()> OnActionsUpdated;
    TDefaultValueFrame* DefaultFrame = nullptr;
    // Makes frame the default-value frame of the domain: it is told the working type.
    void SetDefaultFrame(TDefaultValueFrame* frame);
    // The domain window's rules rather than the dialog's where the two differ (collations
    // of CHAR and VARCHAR always filled).
    bool WindowRules = false;

    QGroupBox* gbType = nullptr;
    QLabel* laFieldType = nullptr;
    TcxComboBox* cbType = nullptr;
    QLabel* laSize = nullptr;
    QSpinBox* edSize = nullptr;
    QLabel* laScale = nullptr;
    QSpinBox* edScale = nullptr;
    QLabel* laCharSet = nullptr;
    TcxComboBox* cbCharSet = nullptr;
    QLabel* laCollate = nullptr;
    TcxComboBox* cbCollate = nullptr;
    QGroupBox* gbArray = nullptr;
    TcxTreeList* tlArray = nullptr;
    QAction* aUpDimension = nullptr;
    QAction* aDownDimension = nullptr;
    QAction* aAddDimension = nullptr;
    QAction* aInsDimension = nullptr;
    QAction* aDelDimension = nullptr;
    QMenu* FArrayMenu = nullptr;

private:
    TIFFieldType SelectedType() const;
    bool Existing() const { return IsExisting && IsExisting(); }
    bool LockedOnFirebird3() const;
    // Enabled states, captions and bounds of the size and scale for the type.
    void ApplyTypeRules(TIFFieldType type);
    void UpdateCharsetEnabled();
    int DefaultCharsetId() const;
    int SelectedCharsetId() const;
    void SelectCharset(int serverId);
    void FillCollations(int serverId);
    void ArrayChanged();
    void Changed();
    TcxTreeListNode* NewRow(int index, int lower, int upper);

    std::unique_ptr<TIFFieldData> FFieldData;
    TIFDatabase* FDatabase = nullptr;
    TIFDatabase* FSource = nullptr;
    int FLoadCount = 0;
    bool FReadOnlyArray = false;
};

} // namespace harlock
