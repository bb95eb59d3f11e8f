/*
 * Asks a CUPS scheduler about its queues and turns the replies into printer descriptions with
 * Windows codes for paper, source and state. Each public call except the address helper opens its
 * own connection, held by a smart pointer, and ends with an empty or false result if that fails.
 * Describing a queue and storing its defaults both go through one query, which builds the
 * description together with the CUPS names of its papers and sources. Storing needs those names to
 * turn codes back into CUPS options, so it queries first and only then edits and saves the user's
 * destination list.
 */
#include "platform/print/CupsBackend.h"

#include "platform/print/MediaCodes.h"
#include "platform/print/winspool.h"

#include <QFileInfo>

#include <cups/cups.h>
#include <cups/pwg.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace print {

namespace {

// Bounds the connection attempt alone; the read timeout below covers waits on a connection that is
// already open.
constexpr int ConnectTimeoutMs = 3000;
constexpr double ReadTimeoutSeconds = 5.0;

struct HttpCloser {
    void operator()(http_t* pHttp) const { httpClose(pHttp); }
};
using Http = std::unique_ptr<http_t, HttpCloser>;

// cupsGetNamedDest returns a single allocated destination, which libcups frees as an array of one.
// Entries of a DestList must not be put in here, because the list frees them itself.
struct DestCloser {
    void operator()(cups_dest_t* pDest) const { cupsFreeDests(1, pDest); }
};
using Dest = std::unique_ptr<cups_dest_t, DestCloser>;

struct InfoCloser {
    void operator()(cups_dinfo_t* pInfo) const { cupsFreeDestInfo(pInfo); }
};
using DestInfo = std::unique_ptr<cups_dinfo_t, InfoCloser>;

struct IppCloser {
    void operator()(ipp_t* pIpp) const { ippDelete(pIpp); }
};
using Ipp = std::unique_ptr<ipp_t, IppCloser>;

// Owns the array that cupsGetDests2 allocates and frees it with the same count. Copying is
// disabled because two owners would free the array twice.
class DestList {
public:
    explicit DestList(http_t* pHttp) : FCount(cupsGetDests2(pHttp, &FDests)) {}
    ~DestList() { cupsFreeDests(FCount, FDests); }
    DestList(const DestList&) = delete;
    DestList& operator=(const DestList&) = delete;
    int count() const { return FCount; }
    cups_dest_t* dests() const { return FDests; }
    cups_dest_t* begin() const { return FDests; }
    cups_dest_t* end() const { return FDests + FCount; }

private:
    // Must stay declared before FCount. Members are initialised in declaration order, and FCount's
    // initialiser writes the array's address into FDests; the other way round, the nullptr
    // initialiser would overwrite that address.
    cups_dest_t* FDests = nullptr;
    int FCount;
};

// A timed-out read ends the request instead of waiting again.
int giveUp(http_t*, void*)
{
    return 0;
}

Http connectScheduler()
{
    // The 1 asks for a blocking connection, and the last nullptr means that there is no cancel
    // flag. A failed attempt gives a null Http, which every caller checks before use.
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, ConnectTimeoutMs,
                                nullptr);
    if (http)
        httpSetTimeout(http, ReadTimeoutSeconds, &giveUp, nullptr);
    return Http(http);
}

// Tells an empty printer list from a scheduler that could not be reached. It reads libcups's last
// status, so it must run straight after the request in question, before another libcups call
// replaces that status.
bool schedulerAnswered()
{
    const ipp_status_t status = cupsLastError();
    return status != IPP_STATUS_ERROR_SERVICE_UNAVAILABLE && status != IPP_STATUS_ERROR_INTERNAL;
}

// A null pointer becomes a null QString, so callers can pass on the result of a CUPS lookup and
// test it with isEmpty().
QString utf8(const char* pText)
{
    return pText ? QString::fromUtf8(pText) : QString();
}

// An option the user has not set gives an empty string, which query() takes as the sign to try the
// queue's own default.
QString option(const cups_dest_t* pDest, const char* pName)
{
    return utf8(cupsGetOption(pName, pDest->num_options, pDest->options));
}

QString ippText(ipp_t* pResponse, const char* pName)
{
    // IPP_TAG_ZERO matches any value type, so one helper reads texts, names, keywords and URIs. A
    // null response, as after a failed request, reads like a missing attribute.
    ipp_attribute_t* attr = pResponse ? ippFindAttribute(pResponse, pName, IPP_TAG_ZERO) : nullptr;
    return attr ? utf8(ippGetString(attr, 0, nullptr)) : QString();
}

int ippNumber(ipp_t* pResponse, const char* pName, int pDefault)
{
    ipp_attribute_t* attr = pResponse ? ippFindAttribute(pResponse, pName, IPP_TAG_ZERO) : nullptr;
    return attr ? ippGetInteger(attr, 0) : pDefault;
}

bool ippFlag(ipp_t* pResponse, const char* pName)
{
    // A missing attribute, or one that is not boolean, counts as false.
    ipp_attribute_t* attr = pResponse ? ippFindAttribute(pResponse, pName, IPP_TAG_BOOLEAN) : nullptr;
    return attr && ippGetBoolean(attr, 0);
}

// The printer's description attributes (level 2 of the spooler's printer information).
Ipp printerAttributes(http_t* pHttp, const cups_dest_t* pDest)
{
    // The destination's own address is preferred. Without one, an address on localhost is
    // assembled; the "f" variant also encodes characters of the queue name that a URI does not
    // allow.
    QByteArray uri = option(pDest, "printer-uri-supported").toUtf8();
    if (uri.isEmpty()) {
        char assembled[HTTP_MAX_URI];
        httpAssembleURIf(HTTP_URI_CODING_ALL, assembled, sizeof assembled, "ipp", nullptr, "localhost", ippPort(),
                         "/printers/%s", pDest->name);
        uri = assembled;
    }
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
    static const char* const wanted[] = {"printer-info",        "printer-location",  "printer-make-and-model",
                                         "device-uri",          "printer-uri-supported", "printer-state",
                                         "printer-is-shared",   "printer-type",      "queued-job-count",
                                         "document-format-default"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(wanted)), nullptr, wanted);
    // cupsDoRequest frees the request whatever the outcome, so only the response gets an owner.
    // That may be null, which the ipp helpers above accept.
    return Ipp(cupsDoRequest(pHttp, request, "/"));
}

// Gives dots per inch. Values per centimetre are multiplied by 2.54 and rounded, so 118 per
// centimetre (299.72) becomes 300.
Resolution resolutionAt(ipp_attribute_t* pAttr, int pIndex)
{
    int y = 0;
    ipp_res_t units = IPP_RES_PER_INCH;
    const int x = ippGetResolution(pAttr, pIndex, &y, &units);
    if (units == IPP_RES_PER_CM)
        return {static_cast<LONG>(std::lround(x * 2.54)), static_cast<LONG>(std::lround(y * 2.54))};
    return {x, y};
}

// "600dpi", "300x600dpi" (lpoptions form).
std::optional<Resolution> parseResolution(const QString& pText)
{
    QString t = pText.trimmed().toLower();
    if (!t.endsWith(QLatin1String("dpi")))
        return std::nullopt;
    t.chop(3);
    const QStringList parts = t.split(u'x');
    // okY starts true because a single number has no second part to convert. "300x600dpi" gives
    // 300 and 600; "600dpi" gives 600 for both. A bare "dpi" leaves an empty first part, whose
    // conversion fails.
    bool okX = false, okY = true;
    const LONG x = parts.value(0).toInt(&okX);
    const LONG y = parts.size() > 1 ? parts[1].toInt(&okY) : x;
    if (!okX || !okY || x <= 0 || y <= 0)
        return std::nullopt;
    return Resolution{x, y};
}

// The PWG name of a media option value, whatever form it was given in (PWG, PPD or legacy name).
QString pwgName(const QString& pValue)
{
    // The lookups run from the strictest form to the loosest, so "A4" ends as "iso_a4_210x297mm".
    // A value that none of them knows is returned unchanged and can still match a queue's own
    // media name.
    const QByteArray v = pValue.toUtf8();
    pwg_media_t* media = pwgMediaForPWG(v.constData());
    if (!media)
        media = pwgMediaForPPD(v.constData());
    if (!media)
        media = pwgMediaForLegacy(v.constData());
    return media && media->pwg ? utf8(media->pwg) : pValue;
}

// The paper's name as users know it: the PWG registry's name of the size ("A4", "Letter") where it has one, else
// what CUPS makes of the medium (for a queue without strings, its dimensions).
QString paperName(http_t* pHttp, cups_dest_t* pDest, cups_dinfo_t* pInfo, cups_size_t& pSize)
{
    if (pwg_media_t* media = pwgMediaForPWG(pSize.media); media && media->ppd)
        return utf8(media->ppd);
    const char* shown = cupsLocalizeDestMedia(pHttp, pDest, pInfo, CUPS_MEDIA_FLAGS_DEFAULT, &pSize);
    return shown && *shown ? utf8(shown) : utf8(pSize.media);
}

// CUPS's name of a source, or the keyword in words ("large-capacity" gives "Large Capacity") where CUPS has none.
QString sourceName(http_t* pHttp, cups_dest_t* pDest, cups_dinfo_t* pInfo, const char* pKeyword)
{
    const char* shown = cupsLocalizeDestValue(pHttp, pDest, pInfo, "media-source", pKeyword);
    // CUPS may hand back the keyword itself when it has no text for it, so an identical result
    // counts as no name.
    if (shown && *shown && qstrcmp(shown, pKeyword) != 0)
        return utf8(shown);
    // Skipping empty parts guarantees that each word has a first character for the loop to change,
    // even with doubled or trailing hyphens.
    QStringList words = utf8(pKeyword).split(u'-', Qt::SkipEmptyParts);
    for (QString& word : words)
        word[0] = word[0].toUpper();
    return words.join(u' ');
}

// What the backend knows about one destination: the description and, by index, the CUPS names of its papers
// and sources (to store settings by code).
struct Queue {
    // The lists in the description run parallel to the two below: media[i] belongs to
    // paperNames[i], paperSizes[i], paperMargins[i] and paperCodes[i], and sources[i] to
    // binNames[i] and binCodes[i]. An entry must be added to all of its lists or to none.
    PrinterDescription description;
    QStringList media;   // PWG names by paper index
    QStringList sources; // media-source keywords by bin index
};

// Gives nullopt when the destination or its capabilities cannot be had. A failed attribute request
// is milder: the description is still built, with empty texts and the fallback numbers below.
std::optional<Queue> query(http_t* pHttp, const QString& pName)
{
    Dest dest(cupsGetNamedDest(pHttp, pName.toUtf8().constData(), nullptr));
    if (!dest)
        return std::nullopt;
    DestInfo info(cupsCopyDestInfo(pHttp, dest.get()));
    if (!info)
        return std::nullopt;
    cups_dest_t* d = dest.get();
    cups_dinfo_t* di = info.get();
    Queue q;
    PrinterDescription& p = q.description;

    const Ipp attrs = printerAttributes(pHttp, d);
    p.name = pName;
    p.comment = ippText(attrs.get(), "printer-info");
    p.location = ippText(attrs.get(), "printer-location");
    p.driverName = ippText(attrs.get(), "printer-make-and-model");
    const QString device = ippText(attrs.get(), "device-uri");
    const QString printerUri = ippText(attrs.get(), "printer-uri-supported");
    // The device address comes first and the queue's own address stands in for it. Either may
    // carry a user name and password, which are cut before the text enters the description.
    p.portName = CupsBackend::withoutCredentials(device.isEmpty() ? printerUri : device);
    p.datatype = ippText(attrs.get(), "document-format-default");
    // Clamped before the cast, since a negative count would turn into a huge DWORD.
    p.jobs = static_cast<DWORD>(std::max(0, ippNumber(attrs.get(), "queued-job-count", 0)));
    const int type = ippNumber(attrs.get(), "printer-type", 0);
    p.attributes = (type & CUPS_PRINTER_REMOTE) ? PRINTER_ATTRIBUTE_NETWORK : PRINTER_ATTRIBUTE_LOCAL;
    if (ippFlag(attrs.get(), "printer-is-shared")) {
        p.attributes |= PRINTER_ATTRIBUTE_SHARED;
        p.shareName = pName;
    }
    // A named destination does not say whether it is the default; ask for the default itself.
    if (const Dest fallback(cupsGetNamedDest(pHttp, nullptr, nullptr)); fallback && pName == utf8(fallback->name))
        p.attributes |= PRINTER_ATTRIBUTE_DEFAULT;
    const int state = ippNumber(attrs.get(), "printer-state", IPP_PSTATE_IDLE);
    // A stopped queue shows as paused and a processing one as printing. Any other state, or none
    // reported, gives 0.
    p.status = state == IPP_PSTATE_STOPPED ? PRINTER_STATUS_PAUSED
                                           : state == IPP_PSTATE_PROCESSING ? PRINTER_STATUS_PRINTING : 0;
    p.priority = 1;

    // The queue's description file: where the local scheduler keeps it, else where the scheduler serves it.
    const char* serverRoot = std::getenv("CUPS_SERVERROOT");
    const QString local = QStringLiteral("%1/ppd/%2.ppd").arg(utf8(serverRoot ? serverRoot : "/etc/cups"), pName);
    // A server name that starts with a slash is a domain socket path, so the scheduler runs on
    // this machine and its files can be looked up directly.
    const bool localScheduler = cupsServer()[0] == '/' || qstrcmp(cupsServer(), "localhost") == 0;
    if (localScheduler && QFileInfo(local).isFile())
        p.dataFile = local;
    else if (!printerUri.isEmpty())
        p.dataFile = CupsBackend::withoutCredentials(printerUri) + QStringLiteral(".ppd");

    // Papers: the media database, each name once.
    const unsigned flags = CUPS_MEDIA_FLAGS_DEFAULT;
    std::vector<SHORT> known;
    const int mediaCount = cupsGetDestMediaCount(pHttp, d, di, flags);
    for (int i = 0; i < mediaCount; ++i) {
        cups_size_t size;
        if (!cupsGetDestMediaByIndex(pHttp, d, di, i, flags, &size))
            continue;
        const QString name = utf8(size.media);
        // Unreadable and repeated entries are skipped before anything is appended, which keeps the
        // paper lists parallel. The index i can therefore run ahead of the paper index.
        if (q.media.contains(name))
            continue;
        q.media << name;
        p.paperNames << paperName(pHttp, d, di, size);
        // CUPS gives sizes in hundredths of a millimetre and DEVMODE wants tenths: A4 arrives as
        // 21000 by 29700 and is stored as 2100 by 2970. The margins on the next line stay in
        // hundredths.
        p.paperSizes.push_back(POINT{static_cast<LONG>(std::lround(size.width / 10.0)),
                                     static_cast<LONG>(std::lround(size.length / 10.0))});
        p.paperMargins.push_back(Margins{size.left, size.top, size.right, size.bottom});
        known.push_back(paperCodeForMedia(name, size.width, size.length));
    }
    p.paperCodes = assignCodes(known, DMPAPER_USER);

    // Sources.
    known.clear();
    // The list of known codes is reused for the sources, so it had to be cleared first; leftover
    // paper codes would shift every bin code against its source.
    if (ipp_attribute_t* sources = cupsFindDestSupported(pHttp, d, di, "media-source")) {
        for (int i = 0; i < ippGetCount(sources); ++i) {
            const char* keyword = ippGetString(sources, i, nullptr);
            if (!keyword)
                continue;
            q.sources << utf8(keyword);
            p.binNames << sourceName(pHttp, d, di, keyword);
            known.push_back(binCodeForSource(utf8(keyword)));
        }
    }
    p.binCodes = assignCodes(known, DMBIN_USER);

    if (ipp_attribute_t* resolutions = cupsFindDestSupported(pHttp, d, di, "printer-resolution"))
        for (int i = 0; i < ippGetCount(resolutions); ++i)
            p.resolutions.push_back(resolutionAt(resolutions, i));
    ipp_attribute_t* orientations = cupsFindDestSupported(pHttp, d, di, "orientation-requested");
    // A queue that lists no orientations is taken to support landscape. The angle is 0 only where
    // a list exists and lacks landscape.
    p.landscapeAngle = !orientations || ippContainsInteger(orientations, IPP_ORIENT_LANDSCAPE) ? 90 : 0;
    if (ipp_attribute_t* copies = cupsFindDestSupported(pHttp, d, di, "copies")) {
        int upper = 1;
        ippGetRange(copies, 0, &upper);
        // Kept at 1 or more, whatever the queue reports as its upper limit.
        p.maxCopies = std::max(1, upper);
    }
    ipp_attribute_t* colorModes = cupsFindDestSupported(pHttp, d, di, "print-color-mode");
    p.canColor = colorModes && ippContainsString(colorModes, "color");
    ipp_attribute_t* sides = cupsFindDestSupported(pHttp, d, di, "sides");
    p.canDuplex = sides && ippContainsString(sides, "two-sided-long-edge");

    // Defaults: the user's options first, then the queue's own defaults. Without paper there is no device mode.
    if (q.media.isEmpty())
        return q;
    DeviceSettings s;
    // The user's media, the queue's media default, and only then libcups's guess (which follows the locale).
    QString media = option(d, "media");
    if (media.isEmpty())
        if (ipp_attribute_t* def = cupsFindDestDefault(pHttp, d, di, "media"))
            media = utf8(ippGetString(def, 0, nullptr));
    // The value may be in PPD or legacy form, while q.media holds the names CUPS reported, so it
    // goes through pwgName() first. No value, or one the queue does not list, gives -1 and leads
    // to the fallback.
    qsizetype paper = media.isEmpty() ? -1 : q.media.indexOf(pwgName(media));
    if (paper < 0) {
        cups_size_t size;
        if (cupsGetDestMediaDefault(pHttp, d, di, flags, &size))
            paper = q.media.indexOf(utf8(size.media));
    }
    // If libcups's default is not in the list either, the first paper is used. Index 0 exists
    // because a queue without media has already returned above.
    s.paper = static_cast<SHORT>(p.paperCodes[static_cast<std::size_t>(std::max<qsizetype>(paper, 0))]);
    if (!q.sources.isEmpty()) {
        QString source = option(d, "media-source");
        if (source.isEmpty())
            if (ipp_attribute_t* def = cupsFindDestDefault(pHttp, d, di, "media-source"))
                source = utf8(ippGetString(def, 0, nullptr));
        // Some queues give their default source only inside the media-col collection, so that is
        // searched last. If the result is still empty or unknown, the first source is chosen.
        if (source.isEmpty())
            if (ipp_attribute_t* def = cupsFindDestDefault(pHttp, d, di, "media-col"))
                if (ipp_t* col = ippGetCollection(def, 0))
                    if (ipp_attribute_t* member = ippFindAttribute(col, "media-source", IPP_TAG_ZERO))
                        source = utf8(ippGetString(member, 0, nullptr));
        const qsizetype bin = std::max<qsizetype>(q.sources.indexOf(source), 0);
        s.source = static_cast<SHORT>(p.binCodes[static_cast<std::size_t>(bin)]);
    }
    // The order is the user's option, the queue's default, then the first supported resolution. An
    // option that cannot be parsed counts as unset.
    if (const std::optional<Resolution> r = parseResolution(option(d, "printer-resolution")))
        s.resolution = *r;
    else if (ipp_attribute_t* def = cupsFindDestDefault(pHttp, d, di, "printer-resolution"))
        s.resolution = resolutionAt(def, 0);
    else if (!p.resolutions.empty())
        s.resolution = p.resolutions.front();
    QString orientation = option(d, "orientation-requested");
    if (orientation.isEmpty())
        if (ipp_attribute_t* def = cupsFindDestDefault(pHttp, d, di, "orientation-requested"))
            orientation = QString::number(ippGetInteger(def, 0));
    // 4 is IPP's value for landscape; any other value, or none, gives portrait.
    s.orientation = orientation == QLatin1String("4") ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    const int copies = option(d, "copies").toInt();
    // An unset or non-numeric option converts to 0 and so becomes 1. The upper bound is the
    // largest value a SHORT holds.
    s.copies = static_cast<SHORT>(copies >= 1 && copies <= 32767 ? copies : 1);
    QString color = option(d, "print-color-mode");
    if (color.isEmpty())
        if (ipp_attribute_t* def = cupsFindDestDefault(pHttp, d, di, "print-color-mode"))
            color = utf8(ippGetString(def, 0, nullptr));
    // On a colour printer only an explicit "monochrome" turns colour off, so an unset mode or one
    // such as "auto" gives colour.
    s.color = p.canColor && color != QLatin1String("monochrome") ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
    const QString side = option(d, "sides");
    // Binding on the long edge is what Windows calls vertical duplex, and on the short edge
    // horizontal. An unset option means one-sided.
    s.duplex = side == QLatin1String("two-sided-long-edge")    ? DMDUP_VERTICAL
               : side == QLatin1String("two-sided-short-edge") ? DMDUP_HORIZONTAL
                                                                : DMDUP_SIMPLEX;
    s.collate = option(d, "multiple-document-handling") == QLatin1String("separate-documents-collated-copies")
                    ? DMCOLLATE_TRUE
                    : DMCOLLATE_FALSE;
    p.defaults = s;
    return q;
}

} // namespace

QString CupsBackend::withoutCredentials(const QString& pUri)
{
    const qsizetype scheme = pUri.indexOf(QLatin1String("://"));
    if (scheme < 0)
        return pUri;
    const qsizetype hostStart = scheme + 3;
    qsizetype hostEnd = pUri.indexOf(u'/', hostStart);
    if (hostEnd < 0)
        hostEnd = pUri.size();
    // The search runs backwards from the end of the host part, so an @ in the path is ignored and
    // a password that itself contains an @ is removed whole. With no match the result is -1, which
    // the next test also covers.
    const qsizetype at = pUri.lastIndexOf(u'@', hostEnd - 1);
    if (at < hostStart)
        return pUri;
    return pUri.left(hostStart) + pUri.mid(at + 1);
}

// nullopt means that the scheduler could not be asked; an empty list means that it answered and
// has no printers.
std::optional<QStringList> CupsBackend::printers()
{
    const Http http = connectScheduler();
    if (!http)
        return std::nullopt;
    const DestList dests(http.get());
    if (dests.count() == 0 && !schedulerAnswered())
        return std::nullopt;
    QStringList names;
    for (const cups_dest_t& dest : dests)
        if (!dest.instance)
            names << utf8(dest.name);
    return names;
}

// Gives an empty string both when the scheduler cannot be reached and when no destination is
// marked as default.
QString CupsBackend::defaultPrinter()
{
    const Http http = connectScheduler();
    if (!http)
        return QString();
    const DestList dests(http.get());
    for (const cups_dest_t& dest : dests)
        if (dest.is_default)
            return utf8(dest.name);
    return QString();
}

std::optional<PrinterDescription> CupsBackend::describe(const QString& pName)
{
    if (pName.isEmpty())
        return std::nullopt;
    const Http http = connectScheduler();
    if (!http)
        return std::nullopt;
    std::optional<Queue> queue = query(http.get(), pName);
    if (!queue)
        return std::nullopt;
    // The description is a member of a local object, which a plain return would copy; the explicit
    // move avoids that.
    return std::move(queue->description);
}

// Changes one destination within the user's full list and saves the list as a whole, because
// cupsSetDests2 writes the saved options from the destinations it is given. Passing this
// destination alone would lose the options of the others.
bool CupsBackend::storeDefaults(const QString& pName, const DeviceSettings& pSettings)
{
    const Http http = connectScheduler();
    if (!http)
        return false;
    const std::optional<Queue> queue = query(http.get(), pName);
    if (!queue)
        return false;
    const PrinterDescription& p = queue->description;
    const DestList dests(http.get());
    // Points into the array that DestList owns. It must not be freed here, and changes made
    // through it are what the save at the end writes.
    cups_dest_t* dest = cupsGetDest(pName.toUtf8().constData(), nullptr, dests.count(), dests.dests());
    if (!dest)
        return false;
    // cupsAddOption replaces an option of the same name and may move the array, so both the new
    // count and the pointer must be stored back in the destination.
    auto set = [&](const char* pOption, const QString& pValue) {
        dest->num_options = cupsAddOption(pOption, pValue.toUtf8().constData(), dest->num_options, &dest->options);
    };
    // Turns the code back into a CUPS name by position: if paperCodes[2] matches, media[2] is
    // stored. A code the queue does not have leaves the saved option as it was, and the source
    // loop below works alike.
    for (std::size_t i = 0; i < p.paperCodes.size(); ++i)
        if (p.paperCodes[i] == static_cast<WORD>(pSettings.paper))
            set("media", queue->media[static_cast<qsizetype>(i)]);
    for (std::size_t i = 0; i < p.binCodes.size(); ++i)
        if (p.binCodes[i] == static_cast<WORD>(pSettings.source))
            set("media-source", queue->sources[static_cast<qsizetype>(i)]);
    set("orientation-requested", pSettings.orientation == DMORIENT_LANDSCAPE ? QStringLiteral("4") : QStringLiteral("3"));
    set("copies", QString::number(pSettings.copies));
    // Writes the forms that parseResolution() reads back: 600 by 600 gives "600dpi", 300 by 600
    // gives "300x600dpi".
    if (pSettings.resolution.x > 0)
        set("printer-resolution", pSettings.resolution.x == pSettings.resolution.y
                                      ? QStringLiteral("%1dpi").arg(pSettings.resolution.x)
                                      : QStringLiteral("%1x%2dpi").arg(pSettings.resolution.x).arg(pSettings.resolution.y));
    // Colour and duplex are stored only for queues that offer them, so an existing option on
    // another queue stays untouched.
    if (p.canColor)
        set("print-color-mode", pSettings.color == DMCOLOR_COLOR ? QStringLiteral("color") : QStringLiteral("monochrome"));
    if (p.canDuplex)
        set("sides", pSettings.duplex == DMDUP_VERTICAL     ? QStringLiteral("two-sided-long-edge")
                     : pSettings.duplex == DMDUP_HORIZONTAL ? QStringLiteral("two-sided-short-edge")
                                                            : QStringLiteral("one-sided"));
    set("multiple-document-handling", pSettings.collate == DMCOLLATE_TRUE
                                          ? QStringLiteral("separate-documents-collated-copies")
                                          : QStringLiteral("separate-documents-uncollated-copies"));
    return cupsSetDests2(http.get(), dests.count(), dests.dests()) == 0;
}

} // namespace print
