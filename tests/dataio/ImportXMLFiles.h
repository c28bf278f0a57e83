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
