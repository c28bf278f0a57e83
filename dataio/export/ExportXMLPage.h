#pragma once

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;

namespace harlock {

class TXMLOptions;

// The XML format's page of the export wizard: the encoding, the document type, the
// standalone declaration and the schema.
class TExportXMLPage : public QWidget {
    Q_OBJECT
public:
    explicit TExportXMLPage(QWidget* parent = nullptr);

    // Shows the encoding and the standalone flag; the document type and the schema
    // choice stay as the controls show them.
    void LoadFrom(const TXMLOptions& options);
    // Writes the controls into the options.
    void StoreInto(TXMLOptions& options) const;
    // Writes each change into options at once, except while quiet() answers true; the
    // schema choice is open for Access documents only.
    void Bind(TXMLOptions* options, std::function<bool()> quiet);

    QComboBox* edXMLEncoding = nullptr;
    QComboBox* cbXMLType = nullptr;
    QCheckBox* chXMLStandalone = nullptr;
    QCheckBox* chXMLExportXSDSchema = nullptr;
};

} // namespace harlock
