#pragma once

// The people sources of the XML and Access import tests: rows (i, "n" + i) for i from 1,
// as a data packet, as a generic XML document and as an Access table.

#include "tests/support/JetWriter.h"

#include <QByteArray>
#include <QString>

namespace harlock::test {

// ID and NAME as the attributes of the ROW elements.
inline QByteArray PeoplePacket(int rows)
{
    QByteArray xml = "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n"
                     "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                     "<FIELD attrname=\"ID\" fieldtype=\"i4\"/>"
                     "<FIELD attrname=\"NAME\" fieldtype=\"string\" WIDTH=\"20\"/>"
                     "</FIELDS><PARAMS/></METADATA>\r\n<ROWDATA>";
    for (int i = 1; i <= rows; ++i)
        xml += "<ROW ID=\"" + QByteArray::number(i) + "\" NAME=\"n" + QByteArray::number(i) +
               "\"/>\r\n";
    return xml + "</ROWDATA></DATAPACKET>\r\n";
}

// <person> nodes of a catalog: id and name as attributes, city as a sub-node; a <note>
// node besides that the XPath "//person" leaves out.
inline QByteArray PeopleDocument(int rows)
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<people>\n  <note>not a person</note>\n";
    for (int i = 1; i <= rows; ++i)
        xml += "  <person id=\"" + QByteArray::number(i) + "\" name=\"n" + QByteArray::number(i) +
               "\"><city>c" + QByteArray::number(i) + "</city></person>\n";
    return xml + "</people>\n";
}

// An Access XML export of PEOPLE: the records as elements of the dataroot, the fields in
// the schema file "people.xsd" beside it.
inline QByteArray PeopleAccessExport(int rows)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                     "<dataroot xmlns:od=\"urn:schemas-microsoft-com:officedata\" "
                     "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                     "xsi:noNamespaceSchemaLocation=\"people.xsd\">\r\n";
    for (int i = 1; i <= rows; ++i)
        xml += "<PEOPLE>\r\n<ID>" + QByteArray::number(i) + "</ID>\r\n<NAME>n" +
               QByteArray::number(i) + "</NAME>\r\n</PEOPLE>\r\n";
    return xml + "</dataroot>\r\n";
}

inline QByteArray PeopleAccessSchema()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
           "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns:od=\"urn:schemas-microsoft-com:officedata\">\r\n"
           "<xsd:element name=\"dataroot\"><xsd:complexType><xsd:sequence>"
           "<xsd:element ref=\"PEOPLE\" minOccurs=\"0\" maxOccurs=\"unbounded\"/>"
           "</xsd:sequence></xsd:complexType></xsd:element>\r\n"
           "<xsd:element name=\"PEOPLE\"><xsd:complexType><xsd:sequence>\r\n"
           "<xsd:element name=\"ID\" minOccurs=\"1\" od:jetType=\"longinteger\" "
           "od:sqlSType=\"int\" type=\"xsd:int\"/>\r\n"
           "<xsd:element name=\"NAME\" minOccurs=\"0\" od:jetType=\"text\" od:sqlSType=\"nvarchar\">"
           "<xsd:simpleType><xsd:restriction base=\"xsd:string\"><xsd:maxLength value=\"20\"/>"
           "</xsd:restriction></xsd:simpleType></xsd:element>\r\n"
           "</xsd:sequence></xsd:complexType></xsd:element>\r\n</xsd:schema>\r\n";
}

// The table PEOPLE (ID, NAME) and an empty table OTHER.
inline QByteArray PeopleAccess(int rows)
{
    using testsupport::TJetColumn;
    testsupport::TJetTable people;
    people.Name = QStringLiteral("PEOPLE");
    people.Columns = {{QStringLiteral("ID"), TJetColumn::Long},
                      {QStringLiteral("NAME"), TJetColumn::Text, 20}};
    for (int i = 1; i <= rows; ++i)
        people.Rows.push_back({i, QStringLiteral("n%1").arg(i)});
    testsupport::TJetTable other;
    other.Name = QStringLiteral("OTHER");
    other.Columns = {{QStringLiteral("K"), TJetColumn::Long}};
    return testsupport::WriteJet4({other, people});
}

} // namespace harlock::test
