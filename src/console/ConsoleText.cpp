/*
 * Helpers for console output: one joins a number to the Russian word form it calls for, the other
 * writes control characters out as visible escapes.
 */
#include "console/ConsoleText.h"

#include <algorithm>

namespace urok {

using namespace Qt::Literals::StringLiterals;

QString countOf(qsizetype n, QStringView one, QStringView few, QStringView many)
{
    // The teens are tested first, because their last digit would mislead: 11 and 111 take many,
    // while 21 takes one, 22 few and 25 many.
    const qsizetype tens = n % 100;
    const qsizetype units = n % 10;
    const QStringView word = (tens >= 11 && tens <= 14) ? many
        : units == 1                                    ? one
        : (units >= 2 && units <= 4)                    ? few
                                                        : many;
    return QString::number(n) + u' ' + word.toString();
}

QString printable(const QString &text)
{
    const auto isControl = [](QChar c) {
        return c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0) || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator;
    };
    if (std::none_of(text.begin(), text.end(), isControl))
        return text;
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (!isControl(c))
            out += c;
        else if (c == u'\r')
            out += u"\\r"_s;
        else if (c == u'\n')
            out += u"\\n"_s;
        else if (c == u'\t')
            out += u"\\t"_s;
        else if (c.unicode() < 0x100)
            out += u"\\x"_s + QString::number(c.unicode(), 16).rightJustified(2, u'0');
        else
            out += u"\\u"_s + QString::number(c.unicode(), 16);
    }
    return out;
}

} // namespace urok
