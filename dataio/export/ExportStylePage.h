#pragma once

// The style page of an export format: the list of the four base styles, the list of strip
// styles with its tool bar and strip type, the reset buttons and the style files of the
// strips. Each format page configures one and adds its own editor and sample.

#include "exportkit/Halvane4Common.h"
#include "foundation/util/CommonClasses.h"

#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <type_traits>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPaintEvent;
class QPainter;
class QPushButton;
class QTabWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace harlock {

class TQIniFile;
class TcxRadioGroup;
class TcxTreeList;
class TcxTreeListNode;
struct TrtfStyle;

// The styles of one export component as the page edits them. Strip i of the collection
// is always node i of the strip list.
class TStylePageModel {
public:
    virtual ~TStylePageModel() = default;
    virtual int StripCount() const = 0;
    // Appends a strip with the style defaults.
    virtual void AddStrip() = 0;
    virtual void DeleteStrip(int index) = 0;
    virtual void MoveStrip(int from, int to) = 0;
    virtual void ClearStrips() = 0;
    virtual void SaveStrip(TQIniFile& ini, int index, const QString& section) const = 0;
    // Appends a strip read from the section.
    virtual void LoadStrip(TQIniFile& ini, const QString& section) = 0;
    // Base 0 to 3: header, caption, data, footer; caption takes the caption defaults.
    virtual void ResetBase(int index, bool caption) = 0;
    virtual void ResetStrip(int index) = 0;
    virtual int StripType() const = 0;
    virtual void SetStripType(int value) = 0;
};

// A strip list item that is its own style.
struct TStripItemItself {
    template <class Item> Item& operator()(Item& item) const { return item; }
};

// The styles of an options object with the base styles HeaderStyle, CaptionRowStyle,
// DataStyle and FooterStyle and the strip list StripStylesList (Count, Add, Delete, Move,
// Clear, Items); StyleOf gives the style of a list item.
template <class Options, class Style, class StyleOf = TStripItemItself>
class TListStyleModel : public TStylePageModel {
public:
    explicit TListStyleModel(std::function<Options&()> options) : O(std::move(options)) {}
    int StripCount() const override { return O().StripStylesList.Count(); }
    void AddStrip() override { O().StripStylesList.Add(); }
    void DeleteStrip(int index) override { O().StripStylesList.Delete(index); }
    void MoveStrip(int from, int to) override { O().StripStylesList.Move(from, to); }
    void ClearStrips() override { O().StripStylesList.Clear(); }
    void SaveStrip(TQIniFile& ini, int index, const QString& section) const override
    {
        StyleOf{}(O().StripStylesList.Items(index)).SaveToIni(ini, section);
    }
    void LoadStrip(TQIniFile& ini, const QString& section) override
    {
        auto& list = O().StripStylesList;
        StyleOf{}(list.Items(list.Count() - 1)).LoadFromIni(ini, section);
    }
    void ResetBase(int index, bool) override { Base(index)->SetDefault(); }
    void ResetStrip(int index) override
    {
        StyleOf{}(O().StripStylesList.Items(index)).SetDefault();
    }
    Style* Base(int index) const
    {
        Options& o = O();
        Style* styles[] = {&o.HeaderStyle, &o.CaptionRowStyle, &o.DataStyle, &o.FooterStyle};
        return index >= 0 && index < 4 ? styles[index] : nullptr;
    }
    Style* Strip(int index) const
    {
        auto& list = O().StripStylesList;
        return index >= 0 && index < list.Count() ? &StyleOf{}(list.Items(index)) : nullptr;
    }

protected:
    std::function<Options&()> O;
};

// The sample of a format page's focused style: paint draws it over the box.
class TStyleSampleBox : public QWidget {
public:
    TStyleSampleBox(QWidget* parent, std::function<void(QPainter&, const QRect&)> paint);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::function<void(QPainter&, const QRect&)> FPaint;
};

struct TStylePageConfig {
    QString Name;             // "RTF" names tlRTFBaseStyles, tbtAddRTFStyle, bRTFResetItem ...
    QStringList BaseCaptions; // header, caption, data, footer
    QString SectionPrefix;    // sections of the style file
    int NumberBase = 1;       // number of the first saved section
    int SizeFallback = 10;    // font size of a size text that is no number
    bool ResetAllAsks = false;
    // Loaded strips are captioned by their section's suffix, not by position.
    bool CaptionFromSection = false;
    QString FileExtension;
    QString FileFilter;
};

class TExportStylePage : public QObject {
    Q_OBJECT
public:
    TExportStylePage(QWidget* page, const TStylePageConfig& config, TStylePageModel* model);
    ~TExportStylePage() override;

    const TStylePageConfig& Config() const { return FConfig; }

    // Rebuilds both lists and the strip type from the model.
    void Fill();
    // The list of the shown tab.
    TcxTreeList* ActiveList() const;
    // The node whose style the editor shows; null with none.
    TcxTreeListNode* CurrentNode() const { return FCurrent; }
    bool CurrentIsBase() const;
    int CurrentIndex() const;
    void UpdateButtons();
    // Runs the focus handler of the active list with its focused node.
    void ShowFocused();

    void AddStyle();
    void DeleteStyle();
    void MoveStyle(int delta);
    void SaveStyles(const QString& fileName);
    void LoadStyles(const QString& fileName);
    void ResetItem();
    void ResetAll();

    QTabWidget* pcStyles = nullptr;
    QWidget* tsBaseStyles = nullptr;
    QWidget* tsStripStyles = nullptr;
    TcxTreeList* tlBaseStyles = nullptr;
    TcxTreeList* tlStripStyles = nullptr;
    // Page-wide settings go at the foot of the base tab.
    QVBoxLayout* BaseFoot = nullptr;
    QToolButton* tbtAdd = nullptr;
    QToolButton* tbtDel = nullptr;
    QToolButton* tbtMoveUp = nullptr;
    QToolButton* tbtMoveDown = nullptr;
    QToolButton* tbtLoad = nullptr;
    QToolButton* tbtSave = nullptr;
    TcxRadioGroup* rgStripType = nullptr;
    QPushButton* bResetItem = nullptr;
    QPushButton* bResetAll = nullptr;

    // The editor shows the current style, or hides with none.
    std::function<void(bool shown)> OnShowStyle;
    // The Yes/No question of Reset All.
    std::function<bool(const QString& text)> Confirm;
    // The file dialogs; an empty name is a cancelled dialog.
    std::function<QString()> AskOpenName;
    std::function<QString()> AskSaveName;

private:
    void FocusChanged(TcxTreeList* list, TcxTreeListNode* node);
    void Renumber();
    void Focus(TcxTreeList* list, int index);
    QToolButton* NewButton(QWidget* bar, const QString& action, const char* hint,
                           const QString& text);

    TStylePageConfig FConfig;
    TStylePageModel* FModel;
    TcxTreeListNode* FCurrent = nullptr;
    bool FFilling = false;
};

// A colour swatch beside its button: paints the colour it is given, nothing without one,
// shifted while its button is held down.
class TStyleColorSwatch : public QWidget {
public:
    TStyleColorSwatch(QWidget* parent, std::function<const TColor*()> color);
    bool Pressed = false;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::function<const TColor*()> FColor;
};

// The swatch of a colour button: named, and shown pressed while the button is held down.
TStyleColorSwatch* NewColorSwatch(QWidget* parent, QPushButton* button, const QString& name,
                                  std::function<const TColor*()> color);
// A colour button with its swatch, both named and made on parent.
void NewColorButton(QWidget* parent, const char* button, const char* swatch, const QString& caption,
                    std::function<const TColor*()> color, QPushButton*& b, QWidget*& s);
// NewColorButton on row of grid: the button over columns 0 and 1, the swatch in column 2.
void NewColorRow(QWidget* parent, QGridLayout* grid, int row, const QString& button,
                 const QString& swatch, const QString& caption,
                 std::function<const TColor*()> color, QPushButton*& b, QWidget*& s);
// The buttons on row of grid over four columns, ending in a stretch; an exclusive row is one
// button group with its first button checked.
void AddStyleButtonRow(QWidget* parent, QGridLayout* grid, int row,
                       std::initializer_list<QToolButton*> buttons, bool exclusive);
// The font and size boxes of a style editor, cb<prefix>Font and cb<prefix>FontSize, and
// their labels on rows 0 and 1 of grid; both boxes are editable, the size box lists sizes.
void NewFontRows(QWidget* parent, QGridLayout* grid, const QString& prefix,
                 std::initializer_list<int> sizes, QComboBox*& font, QComboBox*& size);
// The sizes the font size boxes of the paragraph and cell style editors list.
inline constexpr std::initializer_list<int> kStyleFontSizes = {8,  9,  10, 11, 12, 14, 16, 18,
                                                               20, 22, 24, 26, 28, 36, 48, 72};
// A checkable tool button of a style editor; its caption is also its tool tip.
QToolButton* NewStyleToolButton(QWidget* parent, const QString& name, const QString& caption);

// The names of a border tab's controls.
struct TBorderRowNames {
    const char* Use;        // "Use Border"
    const char* ColorLabel; // "Border Color" and its button and swatch
    const char* Color;
    const char* Swatch;
    const char* Label; // the label of the border's style or width
};
// The rows of a border tab: "Use Border" on row 0, "Border Color" with its button and
// swatch on row 1, on row 2 the label caption beside editor (the border's style or width);
// row 3 stretches.
void NewBorderRows(QWidget* tab, const TBorderRowNames& names, std::function<const TColor*()> color,
                   const QString& caption, QWidget* editor, QCheckBox*& use, QLabel*& colorLabel,
                   QPushButton*& b, QWidget*& s, QLabel*& label);

// The style of page's focused node in model, one of its Base or Strip styles; null with none.
template <class Model>
auto FocusedStyle(const TExportStylePage* page, const TStylePageModel* model)
    -> decltype(static_cast<const Model*>(model)->Base(0))
{
    auto* m = static_cast<const Model*>(model);
    if (!page || !page->CurrentNode())
        return nullptr;
    const int index = page->CurrentIndex();
    return page->CurrentIsBase() ? m->Base(index) : m->Strip(index);
}

// The sections of a style file whose names start with the prefix (in any case), in file order.
QStringList StyleFileSections(TQIniFile& ini, const QString& prefix);
// Enables or disables control and every widget below it.
void EnableWithChildren(QWidget* control, bool enabled);

// A format page over the shared style page: its owner's quiet flag and colour dialog, and
// the colour buttons of its styles.
class TExportStyleFormatPage : public QWidget {
    Q_OBJECT
public:
    // Writes each change of a control into the options at once, except while quiet()
    // answers true; selectColor asks for a colour of a style or a border.
    void Bind(std::function<bool()> quiet, std::function<bool(TColor& color)> selectColor);

    TExportStylePage* StylePage = nullptr;

protected:
    using QWidget::QWidget;

    // Connects the page's controls to what they edit.
    virtual void ConnectControls() = 0;
    // True while a change of a control is to be written into the options.
    bool Live() const;
    // The style page's reset buttons, right-aligned at the foot of column.
    void AddResetButtons(QVBoxLayout* column);
    // Ends page with a column of the editor over the reset buttons.
    void AddEditorColumn(QHBoxLayout* page, QWidget* editor);
    // A name edit under its label at the foot of the base styles.
    QLineEdit* NewFootName(const char* label, const QString& caption, const char* edit, QLabel*& l);
    // Shows text in the name edit without writing it back, then the styles.
    void ShowNameAndStyles(QLineEdit* name, const QString& text);
    // The "Page orientation" group at the foot of the base styles, portrait first.
    TcxRadioGroup* NewPageOrientation(const QString& name);
    // A click on button offers the colour target gives to the colour dialog and keeps the
    // choice, then runs changed; with no target, or while not live, it does nothing.
    void ConnectColor(QPushButton* button, std::function<TColor*()> target,
                      std::function<void()> changed);
    // ConnectColor of a field of the style current gives, repainting the widgets.
    template <class Style>
    void ConnectStyleColor(QPushButton* button, std::function<Style*()> current,
                           std::type_identity_t<TColor* (*)(Style&)> field,
                           std::initializer_list<QWidget*> repaint)
    {
        ConnectColor(
            button,
            [current = std::move(current), field]() -> TColor* {
                Style* style = current();
                return style ? field(*style) : nullptr;
            },
            [widgets = std::vector<QWidget*>(repaint)] {
                for (QWidget* w : widgets)
                    w->update();
            });
    }

    std::function<bool()> FQuiet;
    std::function<bool(TColor& color)> FSelectColor;
    bool FFilling = false;
};

} // namespace harlock
