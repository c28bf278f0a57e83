#pragma once

// The object templates dialog: every name and body template that new objects start from,
// edited on a working copy in a category tree, written back to the settings on Apply or OK.

#include "shell/BaseFm.h"
#include "shell/dialogs/DialogTreeF.h"

#include <QList>

#include <functional>
#include <memory>

class QLineEdit;
class QMenu;
class QToolButton;
class QPushButton;

namespace harlock {

class TBaseTemplates;
class TEditFrame;
class TTemplates;

// A template edit with an "Insert Tag" button that offers the frame's tags.
class TObjTemplatesFrame : public TBaseFrame {
    Q_OBJECT
public:
    enum TTemplateTag { ttOwnerName = 1, ttNumForDup = 2, ttRefTableName = 4, ttTrigType = 8,
                        ttTrigEvents = 16 };

    explicit TObjTemplatesFrame(QWidget* parent = nullptr, const QString& name = {});

    QString GetTemplate() const;
    void SetTemplate(const QString& text);
    // A set of TTemplateTag values; {ttNumForDup} unless told otherwise.
    int Tags = ttNumForDup;

    // Rebuilds the menu from the tags and pops it up below the button.
    void buFKTagClick();
    // The menu as it is built for the current tags.
    void RebuildTagMenu();
    QMenu* TagMenu() const { return FMenu; }
    // The tag of a menu caption: from its first "[" to the end, trimmed.
    static QString TagOfCaption(const QString& caption);

    QLineEdit* edObjTemplate = nullptr;
    QToolButton* buFKTag = nullptr;

private:
    QMenu* FMenu = nullptr;
};

class TfmBaseObjectTemplates : public TfmDialogTree {
    Q_OBJECT
public:
    explicit TfmBaseObjectTemplates(QWidget* parent = nullptr);
    ~TfmBaseObjectTemplates() override;

    void InitHelpContext() override;
    QString GetStorageSection(int kind) const override;
    int GetCategoryImage() override { return 327; }
    bool HasFindOptionPage() const override { return true; }

    virtual std::unique_ptr<TBaseTemplates> CreateTemplates() = 0;
    // Working copy → controls.
    virtual void ShowTemplates();
    virtual void ResetCategory(int pageCode) = 0;
    // Controls → working copy.
    virtual void ReadControls();
    virtual bool CanResetCurrent() const;
    virtual int GetPageCode() const;

    // Shows the templates, runs the dialog; OK applies. True exactly for OK.
    bool Execute() override;
    // The settings take the working copy and save themselves.
    void Apply();
    // The two resets of the defaults button, each after its warning.
    void ResetCurrentCategory();
    void ResetAllCategories();

    TBaseTemplates* WorkingCopy() const { return FTemplates.get(); }


    TTabSheet* tsTables = nullptr;
    TTabSheet* tsTableSubobj = nullptr;
    TTabSheet* tsReports = nullptr;
    TTabSheet* tsFavoriteQueries = nullptr;
    TTabSheet* tsFavoriteObjects = nullptr;
    TObjTemplatesFrame* fmTables = nullptr;
    TObjTemplatesFrame* fmTableField = nullptr;
    TObjTemplatesFrame* fmNewIndex = nullptr;
    TObjTemplatesFrame* fmReports = nullptr;
    TObjTemplatesFrame* fmFavoriteQueries = nullptr;
    TObjTemplatesFrame* fmFavoriteObjects = nullptr;

protected:
    void FormCreate() override;
    void done(int result) override;

    // A page with its code (GetPageCode) and the text above its controls.
    TTabSheet* AddTemplatePage(const QString& name, const QString& caption, int tag, int code,
                               const QString& text = {});
    // A labelled row on the page: a template frame, a line edit or a body editor.
    TObjTemplatesFrame* AddFrameRow(TTabSheet* page, const QString& name, const QString& label,
                                    int tags = TObjTemplatesFrame::ttNumForDup);
    QLineEdit* AddEditRow(TTabSheet* page, const QString& name, const QString& label,
                          QWidget* box = nullptr);
    TEditFrame* AddBodyEditor(TTabSheet* page, const QString& name, const QString& label = {});
    QWidget* AddGroupBox(TTabSheet* page, const QString& name, const QString& caption);

    // A control shows one template of the working copy: a name (UTF-8) or a body.
    void BindName(QWidget* control, std::function<QByteArray()> get,
                  std::function<void(const QByteArray&)> set);
    void BindName(QWidget* control, std::function<QByteArray*()> member);
    void BindBody(QWidget* control, std::function<QString*()> member);

    std::unique_ptr<TBaseTemplates> FTemplates;

private:
    struct TBinding {
        std::function<void()> Show;
        std::function<void()> Read;
    };
    QList<TBinding> FBindings;
};

// The InterBase/Firebird templates: every kind of object the server knows.
class TfmObjectTemplates : public TfmBaseObjectTemplates {
    Q_OBJECT
public:
    explicit TfmObjectTemplates(QWidget* parent = nullptr);

    std::unique_ptr<TBaseTemplates> CreateTemplates() override;
    void ResetCategory(int pageCode) override;
    bool CanResetCurrent() const override;
    TTemplates* Templates() const;

private:
    void BuildPages();
};

// Runs the templates dialog; true when closed with OK.
bool ShowObjectTemplates();
// Registers "CreateObjectTemplates".
void InstallObjectTemplates();

} // namespace harlock
