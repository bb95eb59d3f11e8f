// GNU .mo catalogues (the translation layer reads them from the installation's locale folder): any bytes load or
// are refused, and every lookup of a loaded catalogue answers within it.
#include "fuzz/FuzzSupport.h"
#include "foundation/MoCatalog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TMoCatalog catalogue;
    if (!catalogue.loadFromData(fuzzing::bytesOf(data, size)))
        return 0;
    FUZZ_CHECK(catalogue.count() >= 0, "a loaded catalogue has entries or none");
    QString text;
    for (const char* id : {"", "Error", "Information", "Warning", "Ctrl+", "CRC error reading inifile!"})
        catalogue.lookup(QString::fromLatin1(id), text);
    // Texts from the input itself, so that present ids are looked up too.
    const QString all = fuzzing::textOf(data, size);
    for (const QString& part : all.split(QChar(u'\0'), Qt::SkipEmptyParts).mid(0, 16))
        catalogue.lookup(part, text);
    return 0;
}
