// The small text helpers the INI and settings readers take their input apart with, and the short date form of the
// module: any text splits, and the delimited form written from any items reads back item for item.
#include "foundation/DelimitedText.h"
#include "foundation/FormatSettings.h"
#include "foundation/fParse.h"
#include "fuzz/FuzzSupport.h"

#include <QDate>
#include <QLocale>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = fuzzing::textOf(data, size);
    const qsizetype cut = text.indexOf(QChar(u'\0'));
    const QString first = cut < 0 ? text : text.left(cut);
    const QString second = cut < 0 ? QString() : text.mid(cut + 1);

    cutEnds(text);
    QString rest = text, head;
    splitFirst(u'=', rest, head);
    FUZZ_CHECK((text.contains(u'=') ? head + u'=' + rest : head) == text, "splitting loses nothing");
    lastPos(first, second);
    if (!first.isEmpty() || second.isEmpty())
        replaceStr(second, first, QStringLiteral("x"), size % 2 == 0);
    replaceStr(second, first, QString(), size % 2 == 0);

    for (const QChar delimiter : {QChar(u','), QChar(u';')}) {
        const QStringList items = splitDelimitedText(text, delimiter);
        FUZZ_CHECK(splitDelimitedText(joinDelimitedText(items, delimiter), delimiter) == items,
                   "the delimited form reads back item for item");
    }

    static const TFormatSettings forms[] = {formatSettingsOf(QLocale(QStringLiteral("de_DE")), u','),
                                            formatSettingsOf(QLocale(QStringLiteral("en_US")), u','),
                                            formatSettingsOf(QLocale(QStringLiteral("ko_KR")), u',')};
    for (const TFormatSettings& form : forms) {
        QDate date;
        if (tryStrToDate(text, date, form)) {
            QDate back;
            FUZZ_CHECK(tryStrToDate(date.toString(form.ShortDateFormat), back, form) && back == date,
                       "a date read is written and reads back as the same day");
        }
    }
    return 0;
}
