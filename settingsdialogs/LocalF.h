#pragma once

// The localization editor: the active language file's section of a window or of one of its
// frames as "name=value" lines, saved back into the file and shown in the window at once.

#include "shell/BaseF.h"

#include <QPointer>

#include <functional>

class QAction;
class QComboBox;
class QToolBar;

namespace harlock {

class TMemoEditFrame;

class TfmFormLocalize : public TBaseForm {
    Q_OBJECT
public:
    explicit TfmFormLocalize(QWidget* parent = nullptr);
    ~TfmFormLocalize() override;

    // Lists the window and its localized frames and loads the window's section.
    void SetTarget(QWidget* window);
    // The section holding an object's texts: a form's or a frame's localization section,
    // otherwise its name.
    QString SectionOf(QObject* object) const;
    // Loads a section; false when the user kept the current one.
    bool LoadSection(const QString& section);
    // Writes the lines into the section and re-localizes the chosen object; raises when the
    // language file cannot be written (the file and the texts in use stay as they were).
    void Save();
    QString CurrentSection() const { return FSection; }
    QObject* CurrentObject() const;

    // The question: Yes/No, or Yes/No/Cancel; answers mrYes, mrNo or mrCancel.
    std::function<int(const QString& text, bool withCancel)> Ask;
    // The error box of Save.
    std::function<void(const QString& text)> ShowError;

    QToolBar* tbMain = nullptr;
    QAction* aSave = nullptr;
    QAction* aFind = nullptr;
    QAction* aReplace = nullptr;
    QAction* aSearchAgain = nullptr;
    QComboBox* bcObjList = nullptr;
    TMemoEditFrame* frmMemo = nullptr;

    // Escape, Close and the close box: asks about unsaved changes first.
    void reject() override;

private:
    void ObjectChosen(int index);
    // Asks about unsaved changes; false when the user cancelled.
    bool QuerySave(bool withCancel);
    void UpdateActions();
    void SaveWithErrorBox();

    QString FSection;
    int FCurrentIndex = -1;
    bool FChoosing = false;
};

// Shows the editor modally for a window.
void ShowFormLocalization(QWidget* window);
// The base forms' Ctrl+Shift+L opens the editor.
void InstallFormLocalizationEditor();

} // namespace harlock
