// Arbitrary bytes into the vCard reader, which must never raise on content nor hold a text longer than its limit,
// and, as text, into the reader of lengths with a unit.

#include "contacts/io/Msvcard.h"
#include "contacts/runtime/cUnits.h"
#include "tests/contacts/io/VCardTexts.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t pSize)
{
    const QByteArray bytes(reinterpret_cast<const char*>(pData), qsizetype(pSize));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    rvln::TmsVCard card;
    card.ReadFromStream(buffer);
    testenv::forEachVCardText(card, [](const QByteArray& pText) {
        if (pText.size() > rvln::msMaxPropertyPart)
            std::abort();
    });

    const QString text = QString::fromUtf8(bytes);
    double value = 0;
    bool ok = false;
    rvln::TUnitMng::parseLength(text, value, ok);
    double converted = 0;
    rvln::TUnitMng::parseLengthTo(text, converted, rvln::luMM, rvln::luKM);
    return 0;
}
