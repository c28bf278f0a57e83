#pragma once
// The BLOB page's frame: a field's value as text, as bytes and as a picture.
// Text changes go back into the field when the page is left or the record posts.

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QTabWidget;

namespace harlock {

class TDataSet;
class THexEditor;

class TBlobViewFrame : public QWidget {
    Q_OBJECT

public:
    enum TBlobPage { bpText = 0, bpHex, bpImage };
    explicit TBlobViewFrame(QWidget* parent = nullptr);
    // Shows the field of the dataset's current record; a new field starts at the
    // page that suits its content.
    void ShowField(TDataSet* dataSet, const QString& fieldName, bool newField, bool readOnly);
    // Writes pending text changes into the field.
    void SaveChanges();
    void Deactivate() { SaveChanges(); }
    bool Modified() const { return FModified; }
    QTabWidget* Pages() const { return FPages; }
    QPlainTextEdit* TextView() const { return FText; }
    THexEditor* HexView() const { return FHex; }
    QLabel* ImageView() const { return FImage; }

private:
    QPointer<TDataSet> FDataSet;
    QString FFieldName;
    QTabWidget* FPages;
    QPlainTextEdit* FText;
    THexEditor* FHex;
    QLabel* FImage;
    bool FModified = false;
    bool FLoading = false;
};

} // namespace harlock
