#pragma once
// The host's menu file: which plug-in actions the host shows, as the real host's menus name them. A plug-in's
// action list cannot be enumerated (IActions answers no enumerator), so the host looks each configured key up.
// Format, one entry a line: ProgID, blank, action key, blank, optionally "[selection]" and a blank, caption (the
// rest of the line); blank lines and lines starting with "#" are skipped. "[selection]" marks an action that works
// on the selected items: the window greys it out while nothing is selected. Used by the plug-in host and the main
// window.

#include <QString>

#include <vector>

namespace host::app {

struct MenuEntry {
    QString progId;
    QString key;
    QString caption;
    bool needsSelection = false;
};

class MenuConfig {
public:
    // Throws std::runtime_error (with file and line) for a line without key; a missing file throws only when
    // required (the default file may be absent).
    static MenuConfig read(const QString& path, bool required);
    // The same over the text of a menu file; path names it in messages.
    static MenuConfig parse(const QString& text, const QString& path);

    void add(MenuEntry entry);
    std::vector<MenuEntry> entriesOf(const QString& progId) const;
    const std::vector<MenuEntry>& entries() const noexcept { return m_entries; }

private:
    std::vector<MenuEntry> m_entries;
};

} // namespace host::app
