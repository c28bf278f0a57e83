#pragma once

// The printing-options dialog of the object editors: the categories to print of the one
// object open in an editor, then Preview or Print of its metadata report.

#include <QDialog>
#include <QList>
#include <QPointer>

#include <memory>

class QCheckBox;
class QGroupBox;
class QPushButton;

namespace harlock {

class TIFDatabase;
class TMetadataReportJob;
class TWaitingFrame;

// The seven category boxes of the printing windows, each tagged ("Tag") with its flag bit.
struct TPrintCategoryBoxes {
    QCheckBox* chFields = nullptr;
    QCheckBox* chIndices = nullptr;
    QCheckBox* chDescription = nullptr;
    QCheckBox* chDDL = nullptr;
    QCheckBox* chForeignKeys = nullptr;
    QCheckBox* chChecks = nullptr;
    QCheckBox* chTriggers = nullptr;

    // Lays the boxes out in the group: fields, indices, foreign keys and checks on the
    // left, description, DDL and triggers on the right.
    void CreateCategoryBoxes(QGroupBox* group, const QString& fieldsCaption, const QString& foreignKeysCaption);
    QCheckBox* CategoryBox(int bit) const;
    QList<QCheckBox*> CategoryBoxes() const;
};

class TfmIbPrintParams : public QDialog, public TPrintCategoryBoxes {
    Q_OBJECT
public:
    static constexpr int HelpContext = 9153;

    explicit TfmIbPrintParams(QWidget* parent = nullptr);
    ~TfmIbPrintParams() override;

    void SetDatabase(TIFDatabase* database) { FDatabase = database; }
    TIFDatabase* Database() const { return FDatabase; }
    void SetObjectName(const QString& name) { FObjectName = name; }
    QString ObjectName() const { return FObjectName; }
    // Sets the kind and applies its rule to the category boxes.
    void SetObjectType(int kind);
    int ObjectType() const { return FObjectType; }
    // The flags word of the boxes (bit = the box's tag).
    uint16_t CollectFlags() const;
    // The run of the last Preview or Print, while it runs.
    TMetadataReportJob* Job() const { return FJob.get(); }
    TWaitingFrame* WaitingFrame() const { return FWaiting; }

    QPushButton* buOk = nullptr;
    QPushButton* buDesign = nullptr;
    QPushButton* buPrint = nullptr;
    QPushButton* buCancel = nullptr;
    QGroupBox* gbCategories = nullptr;

    // Opens the kind's template in the report editor.
    void Design();

private:
    void Run(bool preview);
    void JobFinished(bool made, bool preview);

    TIFDatabase* FDatabase = nullptr;
    QString FObjectName;
    int FObjectType = 0;
    std::unique_ptr<TMetadataReportJob> FJob;
    TWaitingFrame* FWaiting = nullptr;
};

// Opens the dialog modally for one object.
void ShowPrintOptionsDialog(const QString& name, int kind, TIFDatabase* database, QWidget* parent = nullptr);
// What ShowPrintOptionsDialog runs the dialog with (exec when not set); a test may drive it.
extern std::function<void(TfmIbPrintParams* dialog)> PrintOptionsDialogRunner;

// The report options' paper size of the program's settings.
int ReportPaperSize();
// Shows the messages of a report run (vanished objects, missing layouts, a failure).
void ShowReportMessages(const QStringList& errors, const QString& failure);

} // namespace harlock
