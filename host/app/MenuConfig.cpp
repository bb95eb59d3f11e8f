/*
 * Turns the text of a menu file into a list of entries and answers which of them belong to a
 * ProgID. read loads the file and hands the text to parse, which skips blank and comment lines and
 * passes the rest through add, where duplicates are dropped. Entries keep the order of the file.
 */
#include "host/app/MenuConfig.h"

#include <QFile>
#include <QRegularExpression>

#include <stdexcept>

namespace host::app {

MenuConfig MenuConfig::read(const QString& path, bool required)
{
    MenuConfig config;
    QFile file(path);
    // An optional file that cannot be opened, for whatever reason, gives an empty configuration.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (required)
            throw std::runtime_error((path + QStringLiteral(": cannot open the menu file: ") + file.errorString())
                                         .toStdString());
        return config;
    }
    return parse(QString::fromUtf8(file.readAll()), path);
}

MenuConfig MenuConfig::parse(const QString& text, const QString& path)
{
    MenuConfig config;
    int number = 0;
    static const QRegularExpression entry(QStringLiteral("^(\\S+)\\s+(\\S+)(?:\\s+(.*))?$"));
    // CR LF stands first so that it counts as one line end; split in two, it would double the line
    // numbers in messages.
    static const QRegularExpression lineEnd(QStringLiteral("\\r\\n|\\n|\\r"));
    for (const QString& raw : text.split(lineEnd)) {
        const QString line = raw.trimmed();
        ++number;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const auto match = entry.match(line);
        if (!match.hasMatch())
            throw std::runtime_error(QStringLiteral("%1:%2: a menu entry is: ProgID key [selection] caption")
                                         .arg(path)
                                         .arg(number)
                                         .toStdString());
        QString caption = match.captured(3).trimmed();
        static const QString selectionMark = QStringLiteral("[selection]");
        // The mark needs a blank or the line's end after it: "[selection] Open" gives the caption
        // "Open", while "[selection]Open" stays a plain caption.
        const bool needsSelection = caption == selectionMark || caption.startsWith(selectionMark + u' ');
        if (needsSelection)
            caption = caption.mid(selectionMark.size()).trimmed();
        // Without a caption the key is shown.
        config.add({match.captured(1), match.captured(2), caption.isEmpty() ? match.captured(2) : caption,
                    needsSelection});
    }
    return config;
}

void MenuConfig::add(MenuEntry entry)
{
    // The first entry for a ProgID and key wins.
    for (const auto& existing : m_entries)
        if (existing.progId == entry.progId && existing.key == entry.key)
            return;
    m_entries.push_back(std::move(entry));
}

std::vector<MenuEntry> MenuConfig::entriesOf(const QString& progId) const
{
    std::vector<MenuEntry> out;
    for (const auto& entry : m_entries)
        if (entry.progId.compare(progId, Qt::CaseInsensitive) == 0)
            out.push_back(entry);
    return out;
}

} // namespace host::app
