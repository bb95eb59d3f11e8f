#pragma once
// ScrlTrayFile: the picture tray's item file without the widgets: the item count (Int32), one self-describing
// record per item (its published properties by name, the picture as PNG bytes), then the eight tray fields, each
// present only while bytes remain; little-endian. Packed by the packer's container (not scrambled) when the tray
// is Compressed. The reader never throws on content: it checks the count against the bytes left, bounds every
// record and field, and reports the first fault. No widgets here.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

// One item's properties: name -> int (qint32), bool, QString or QByteArray (the picture's PNG bytes).
using TTrayItemRecord = QVariantMap;

struct TTrayFileContent {
    QList<TTrayItemRecord> Items;
    // The trailing tray fields; absent when the file ends before them.
    std::optional<std::uint8_t> ItemAlign;
    std::optional<std::uint8_t> CaptionPos;
    std::optional<std::int32_t> FrameSpace;
    std::optional<std::int32_t> MinRowHeight;
    std::optional<std::int32_t> MinColWidth;
    std::optional<std::int32_t> ColSpacing;
    std::optional<std::int32_t> RowSpacing;
    std::optional<std::int32_t> Color; // the class library's colour value
    // The bytes came packed.
    bool Compressed = false;
};

// False with pError set when the bytes are no item file (a container failing its check included).
bool readTrayFile(QByteArray pBytes, TTrayFileContent& pContent, QString& pError);
// The file's bytes, packed when pCompressed (throws when packing fails). Every trailing field is written (an
// absent one as 0).
QByteArray writeTrayFile(const TTrayFileContent& pContent, bool pCompressed);
