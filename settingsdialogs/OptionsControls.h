#pragma once

// Small controls of the options pages: a colour combo over the settings' colour values and
// a radio group whose items carry the enumeration values they stand for.

#include "foundation/util/CommonClasses.h"
#include "widgets/editors/Editors.h"

#include <QComboBox>
#include <QList>
#include <QToolButton>

#include <functional>

class QLayout;
class QPushButton;

namespace harlock {

class TBaseForm;

// Every form of the screen: the top-level windows and the forms inside them (MDI children).
QList<TBaseForm*> ScreenForms();
// The form takes the program's fonts and server styles again, a database window with its
// own database.
void AdjustFormToServer(TBaseForm* form);

// A push button of parent named name, with its caption and hint, added to layout.
QPushButton* AddPushButton(QWidget* parent, QLayout* layout, const QString& name,
                           const QString& caption, const QString& hint = {});

// The system's default-colour entry of the colour combos.
constexpr TColor clDefault = 0x20000000;

// Named colours (system colours without their "cl", the sixteen standard colours) and the
// values of other colours as "$00BBGGRR"; the last item picks any colour.
class TColorComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TColorComboBox(QWidget* parent = nullptr, const QString& name = {}, bool withDefault = false);

    TColor ColorValue() const;
    // An unnamed colour gets an item of its own.
    void SetColorValue(TColor color);
    // The name a colour shows: "WindowText", "Red", "Default" or "$00BBGGRR".
    static QString ColorName(TColor color);

private:
    void Picked(int index);
    int IndexOf(TColor color) const;
    int FLastIndex = -1;
};

// A radio group whose items carry values (tags): loading selects the first item of the
// value (none when no item carries it), saving hands the selected item's value.
class TTaggedRadioGroup : public TcxRadioGroup {
    Q_OBJECT
public:
    using TcxRadioGroup::TcxRadioGroup;

    void SetTaggedItems(const QList<QPair<QString, int>>& items);
    QList<int> Tags() const { return FTags; }
    void SetTags(const QList<int>& tags) { FTags = tags; }
    void SelectTag(int tag);
    // The selected item's tag; -1 with no item selected.
    int SelectedTag() const;

private:
    QList<int> FTags;
};

// A box filled with its colour; a click opens the colour dialog, and OK gives the box the
// chosen colour. Its hint names the colour.
class TColorBox : public QToolButton {
    Q_OBJECT
public:
    explicit TColorBox(QWidget* parent = nullptr, const QString& name = {});

    TColor ColorValue() const { return FColor; }
    void SetColorValue(TColor color);
    // The colour dialog, replaceable for tests: true with a chosen colour.
    std::function<bool(TColor& color)> ColorChooser;
    // After the user chose a colour.
    std::function<void(TColorBox* sender)> OnChange;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TColor FColor = clDefault;
};

} // namespace harlock
