#pragma once

#include <QString>
#include <QStringView>

namespace urok {

// "1 ошибка", "2 ошибки", "5 ошибок": the number and the word in the form
// Russian gives it after that number.
QString countOf(qsizetype n, QStringView one, QStringView few, QStringView many);

// What a console line quotes from a file, with every control character
// written out ("\r", "\x01"), so that the line stays one line and shows the
// author what is there.
QString printable(const QString &text);

} // namespace urok
