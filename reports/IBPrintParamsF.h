#pragma once

// The printing-options dialog of the object editors: the categories to print of the one
// object open in an editor, then Preview or Print of its metadata report.

#include <QDialog>
#include <QPointer>

#include <memory>

class QCheckBox;
class QGroupBox;
class QPushButton;

namespace harlock {

class TIFDatabase;
class TMetadataReportJob;
class TWaitingFrame;

class TfmIbPrintParams : public QDialog {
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
    // The category boxes by their bit.
    QCheckBox* CategoryBox(int bit) const;
    // The run of the last Preview or Print, while it runs.
    TMetadataReportJob* Job() const { return FJob.get(); }
    TWaitingFrame* WaitingFrame() const { return FWaiting; }

    QPushButton* buOk = nullptr;
    QPushButton* buDesign = nullptr;
    QPushButton* buPrint = nullptr;
    QPushButton* buCancel = nullptr;
    QGroupBox* gbCategories = nullptr;
    QCheckBox* chFields = nullptr;
    QCheckBox* chIndices = nullptr;
    QCheckBox* chDescription = nullptr;
    QCheckBox* chDDL = nullptr;
    QCheckBox* chForeignKeys = nullptr;
    QCheckBox* chChecks = nullptr;
    QCheckBox* chTriggers = nullptr;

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
