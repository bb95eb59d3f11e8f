// Dates in the module's short form: a four-digit year whatever the locale's own short form says, and texts with
// a two-digit year (as older versions wrote them) read into 1930 to 2029.
#include "foundation/FormatSettings.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>

namespace {

const char* const kLocales[] = {"de_DE", "en_US", "fr_FR", "ko_KR"};

} // namespace

TEST(ShortDates, EveryFormReadsBackAsTheSameDay)
{
    const QDate days[] = {QDate(1930, 1, 1), QDate(1999, 12, 31), QDate(2000, 2, 29), QDate(2024, 3, 15),
                          QDate(2029, 12, 31)};
    for (const char* name : kLocales) {
        SCOPED_TRACE(name);
        const QLocale locale(QString::fromLatin1(name));
        const TFormatSettings settings = formatSettingsOf(locale, u',');
        EXPECT_TRUE(settings.ShortDateFormat.contains(QStringLiteral("yyyy"))) << settings.ShortDateFormat.toStdString();
        for (const QDate& day : days) {
            SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
            // What the module writes now, and what it wrote with Qt's short form of the locale (two digits for
            // some), each with blanks around as a hand edit may leave them.
            for (const QString& text : {day.toString(settings.ShortDateFormat),
                                        day.toString(locale.dateFormat(QLocale::ShortFormat)),
                                        QStringLiteral(" ") + day.toString(settings.ShortDateFormat) + u' '}) {
                QDate read;
                EXPECT_TRUE(tryStrToDate(text, read, settings)) << text.toStdString();
                EXPECT_EQ(read, day) << text.toStdString();
            }
        }
    }
}

TEST(ShortDates, TwoDigitYearsLieInOneCentury)
{
    TFormatSettings settings = formatSettingsOf(QLocale(QStringLiteral("de_DE")), u',');
    ASSERT_EQ(settings.ShortDateFormat, QStringLiteral("dd.MM.yyyy"));
    const struct {
        const char* text;
        QDate expected;
    } cases[] = {
        {"15.03.24", QDate(2024, 3, 15)},   {"15.03.2024", QDate(2024, 3, 15)}, {"01.01.30", QDate(1930, 1, 1)},
        {"31.12.29", QDate(2029, 12, 31)},  {"31.12.99", QDate(1999, 12, 31)},  {"01.01.00", QDate(2000, 1, 1)},
        {"15.03.1924", QDate(1924, 3, 15)}, {"29.02.2023", QDate()},            {"15.3.24x", QDate()},
        {"", QDate()},
    };
    for (const auto& c : cases) {
        QDate read(1999, 9, 9);
        EXPECT_EQ(tryStrToDate(c.text, read, settings), c.expected.isValid()) << c.text;
        EXPECT_EQ(read, c.expected.isValid() ? c.expected : QDate(1999, 9, 9)) << c.text;
    }
}
