#pragma once

#include "exportkit/Halvane4Text.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

namespace harlock {

struct THalvaneXMLEnums {
    Q_GADGET
public:
    // Stored as the ordinal.
    enum THalvaneXMLType : int { xtDatapacket2, xtAccess };
    Q_ENUM(THalvaneXMLType)
};
using THalvaneXMLType = THalvaneXMLEnums::THalvaneXMLType;

// The settings of the XML export.
class TXMLOptions {
public:
    QString Version = QStringLiteral("1.0");
    // Set, the declaration names an encoding: always the one written.
    QString Encoding;
    bool StandAlone = true;
    THalvaneXMLType DocumentType = THalvaneXMLEnums::xtDatapacket2;
    bool ExportXSDSchema = false;
    bool XMLMSAccessConvertImages = false;
    bool NeedBlobBase64 = true;

    // Everything but NeedBlobBase64.
    void Assign(const TXMLOptions& source);
};

namespace halvanexml {
// The writer of the XML export.
class TQXMLWriter : public THalvaneWriter {
public:
    using THalvaneWriter::THalvaneWriter;
};
} // namespace halvanexml

// Writes the rows as one XML document: a data packet (ROW elements whose attributes
// are the values) or an MS Access document with an optional XML Schema beside it.
class THalvane4XML : public THalvane4Text {
    Q_OBJECT
    Q_PROPERTY(QStringList Captions READ Captions WRITE SetCaptions)
    // The cells are read with the component's own formats (KeepOriginalFormat, NULL text).
    Q_PROPERTY(harlock::THalvaneFormats* Formats READ Formats WRITE SetFormats)
    Q_PROPERTY(QStringList UserFormats READ UserFormats WRITE SetUserFormats)

public:
    THalvaneColumnSettings ColumnSettings() const override;
    explicit THalvane4XML(QObject* owner = nullptr);

    TXMLOptions& Options() { return FOptions; }
    const TXMLOptions& Options() const { return FOptions; }
    void SetOptions(const TXMLOptions& value) { FOptions.Assign(value); }

    // The valid XML name of a text: disallowed characters dropped, one "_" between
    // allowed ones, "_" before a leading digit, "-" or "."; changed tells whether it moved.
    static QString SanitizeXmlName(const QString& name, bool& changed);
    // The data-packet names of the columns (valid and unique among the changed ones).
    QStringList FieldNames() const { return FNames; }
    // The file name without folder and extension, as a valid element name.
    QString GetXmlTableName() const;
    static QList<QChar> GetSpecialChars();
    // The OLE object MS Access keeps a bitmap in; other data unchanged.
    QByteArray MakeAccessOleObject(const QByteArray& data) const;

protected:
    std::unique_ptr<THalvaneWriter> CreateWriter(QIODevice* stream) override;
    void BeginExport() override;
    void BeforeExportData() override;
    void AfterExportData() override;
    void EndExport() override;
    void WriteCaptionRow() override;
    QString GetColCaption(int index) override;
    QString GetDataRow() override;
    void WriteDataRow() override;
    QString EscapeText(const QString& text) override;
    QString GetCellText(const THalvaneCol& col) override;

private:
    void BuildXmlFieldNames();
    void WriteXsdFile();
    QString Declaration(const QString& fixedVersion) const;
    QString EncodingName() const;
    // The schema file's name as the document refers to it.
    QString SchemaLocation() const;
    QString AccessValue(const THalvaneCol& col, const THalvaneColumn& column, bool& present);
    void CloseDocument();

    TXMLOptions FOptions;
    QStringList FNames;
    std::vector<bool> FChanged;
    bool FClosed = true;
    bool FRowData = false;
};

} // namespace harlock
