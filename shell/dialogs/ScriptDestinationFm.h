#pragma once

// Where a generated script goes: the script editor, or a file in a chosen code page.

#include "shell/dialogs/LocFm.h"

#include "foundation/charsets/Charsets.h"
#include "metamodel/core/MetaDatabases.h"

#include <QPointer>

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;

namespace harlock {

class TcxFilenameEdit;

class TScriptDestinationFrame : public TLocalizedFrame {
    Q_OBJECT
    Q_PROPERTY(bool CharSetVisible READ CharSetVisible WRITE SetCharSetVisible)
    Q_PROPERTY(QString CharsetString READ CharsetString WRITE SetCharsetString)

public:
    explicit TScriptDestinationFrame(QWidget* parent = nullptr);

    static QString DatabaseDefaultText();
    // The default code page of a database (installed with the server kind; none: undefined).
    static std::function<TCharsetType(TMetaDatabase* database)>& DatabaseCharsetHook();

    bool IsScript() const;
    void SetIsScript(bool value);
    QString FileName() const;
    void SetFileName(const QString& value);
    QString InitialDir() const;
    void SetInitialDir(const QString& value);
    bool CharSetVisible() const { return FCharSetVisible; }
    void SetCharSetVisible(bool value);
    QString CharsetString() const;
    // Selects the entry of that text (the first entry when there is none).
    void SetCharsetString(const QString& value);
    void SetCharsetIndex(int index);
    TCharsetType CharsetType() const;
    void SetCharsetType(TCharsetType value);
    TMetaDatabase* ManagerDatabase() const { return FManagerDatabase; }
    void SetManagerDatabase(TMetaDatabase* database) { FManagerDatabase = database; }

    std::function<void(TScriptDestinationFrame* sender)> OnChangeDestination;

    QGroupBox* gbScript = nullptr;
    QRadioButton* rbScript = nullptr;
    QRadioButton* rbFile = nullptr;
    QLabel* laFileName = nullptr;
    TcxFilenameEdit* edFileName = nullptr;
    QLabel* laFileCharset = nullptr;
    QComboBox* cbFileCharset = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void DestinationClick();
    void FillCharsets();
    void CharsetChanged();
    TCharsetType DatabaseCharset() const;

    QPointer<TMetaDatabase> FManagerDatabase;
    bool FCharSetVisible = true;
    bool FSettingCharset = false;
};

} // namespace harlock
