/*
 * Builds text from a Delphi-style format in one pass from left to right. FormatString copies plain
 * characters, parses each specifier's index, alignment, width and precision, then converts the
 * argument it points to by the type letter and pads the result. One cursor walks the format and
 * another the arguments, and both carry over from specifier to specifier. A misfit raises
 * EConvertError, so no partial text is returned.
 */
#include "foundation/util/DelphiFormat.h"

#include "foundation/util/VariantTypes.h"

#include <QLocale>

namespace harlock {

namespace {

bool isText(const QVariant& v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray ||
           v.typeId() == QMetaType::QChar || v.typeId() == QMetaType::Char;
}

// The English locale fixes the separators whatever the system's settings: 1234.5 with precision 2
// gives "1,234.50".
QString grouped(double value, int precision)
{
    return QLocale(QLocale::English).toString(value, 'f', precision);
}

} // namespace

QString FormatString(const QString& format, const QVariantList& args)
{
    const auto invalid = [&format]() {
        return EConvertError(
            QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
    };
    QString out;
    int next = 0;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            ++i;
            continue;
        }
        ++i;
        if (i >= format.size())
            throw invalid();
        if (format.at(i) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        auto readNumber = [&](int& value) {
            if (i < format.size() && format.at(i) == QLatin1Char('*')) {
                ++i;
                if (next >= args.size() || !IsIntegerVariant(args.at(next)))
                    throw invalid();
                value = args.at(next++).toInt();
                return true;
            }
            bool any = false;
            // Without a digit the value becomes 0, so "%.f" shows no decimals, while "%f" leaves
            // precision at -1 and gets the default of 2.
            value = 0;
            while (i < format.size() && format.at(i).isDigit()) {
                value = value * 10 + format.at(i).digitValue();
                ++i;
                any = true;
            }
            return any;
        };
        int number = 0;
        const qsizetype start = i;
        // An index needs a colon after the number. In "%8d" there is none, so i goes back and the
        // 8 is read again as the width. In "%1:s %s" the first specifier takes argument 1, counted
        // from 0, and the second goes on with argument 2.
        if (readNumber(number) && i < format.size() && format.at(i) == QLatin1Char(':')) {
            next = number;
            ++i;
        } else {
            i = start;
        }
        bool left = false;
        if (i < format.size() && format.at(i) == QLatin1Char('-')) {
            left = true;
            ++i;
        }
        int width = 0;
        readNumber(width);
        int precision = -1;
        if (i < format.size() && format.at(i) == QLatin1Char('.')) {
            ++i;
            readNumber(precision);
        }
        if (i >= format.size())
            throw invalid();
        const QChar type = format.at(i).toLower();
        ++i;
        if (next >= args.size())
            throw invalid();
        const QVariant arg = args.at(next++);
        QString text;
        switch (type.unicode()) {
        case 'd':
        case 'u': {
            if (!IsIntegerVariant(arg))
                throw invalid();
            text = QString::number(arg.toLongLong());
            if (precision > 0) {
                // Zeros go between the sign and the digits: -5 with precision 3 gives "-005".
                // Longer numbers are not cut.
                const bool negative = text.startsWith(QLatin1Char('-'));
                QString digits = negative ? text.mid(1) : text;
                digits = digits.rightJustified(precision, QLatin1Char('0'));
                text = negative ? QLatin1Char('-') + digits : digits;
            }
            break;
        }
        case 'x':
            if (!IsIntegerVariant(arg))
                throw invalid();
            text = QString::number(arg.toULongLong(), 16).toUpper();
            if (precision > 0)
                text = text.rightJustified(precision, QLatin1Char('0'));
            break;
        case 'e':
            if (!IsFloatVariant(arg) && !IsIntegerVariant(arg))
                throw invalid();
            // Precision counts the digit before the point as well, so one less is passed on:
            // 1234.5 with "%.3e" gives "1.23E+03".
            text =
                QString::number(arg.toDouble(), 'E', precision < 0 ? 14 : qMax(0, precision - 1));
            break;
        case 'f':
            if (!IsFloatVariant(arg) && !IsIntegerVariant(arg))
                throw invalid();
            text = QString::number(arg.toDouble(), 'f', precision < 0 ? 2 : precision);
            break;
        case 'g':
            if (!IsFloatVariant(arg) && !IsIntegerVariant(arg))
                throw invalid();
            text = QString::number(arg.toDouble(), 'g', precision < 0 ? 15 : precision);
            break;
        case 'n':
        case 'm':
            if (!IsFloatVariant(arg) && !IsIntegerVariant(arg))
                throw invalid();
            text = grouped(arg.toDouble(), precision < 0 ? 2 : precision);
            break;
        case 's':
            if (!isText(arg))
                throw invalid();
            text = arg.toString();
            // For text, precision is the greatest length: "%.3s" turns "volume" into "vol".
            if (precision >= 0)
                text.truncate(precision);
            break;
        default:
            throw invalid();
        }
        // Width only pads, so a longer text stays whole.
        if (text.size() < width)
            text = left ? text.leftJustified(width) : text.rightJustified(width);
        out += text;
    }
    return out;
}

} // namespace harlock
