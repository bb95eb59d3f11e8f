// vcard_bench: how fast the contact manager's vCard reader reads card files, side by side with python3-vobject's
// readOne on the same files in the same run. Makes 10,000 varied vCard 2.1 files (three TEL, two ADR, a folded
// NOTE, and in one card of ten a 4 KiB folded PHOTO), reads each with TmsVCard::ReadFromFile, then lets
// vobject_peer.py read them with Debian's own python3, and prints both throughputs and their ratio.
// Usage: vcard_bench [cards]

#include "contacts/io/Msvcard.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

using namespace rvln;

namespace {

constexpr const char* kPython = "/usr/bin/python3"; // Debian's interpreter: the one that sees python3-vobject

// Names are UTF-8 bytes. Some use octal escapes because a hex escape has no fixed length: in
// "Garc\303\255a" the final a would be read as part of \xad, while an octal escape stops after
// three digits.
const char* const kFamilies[] = {"Keller", "M\xc3\xbcller", "Schneider", "Fischer", "Weber", "Meyer", "Wagner",
    "Becker", "Schulz", "Hoffmann", "Dubois", "Rossi", "Smith", "Jones", "Nguyen", "Garc\303\255a"};
const char* const kGivens[] = {"Anna", "J\xc3\xbcrgen", "Maria", "Peter", "Luca", "Sophie", "Thomas", "Elena",
    "Michael", "Laura", "Stefan", "Chlo\xc3\xa9"};
const char* const kCompanies[] = {"Keller Consulting Ltd", "Nordwerk AG", "Sedia S.p.A.", "B\xc3\xbcro Plus GmbH",
    "Acme Furniture Inc.", "Atelier Blanc SARL"};
const char* const kStreets[] = {"Hauptstrasse", "Bahnhofstra\303\237e", "Seeweg", "Main Street", "Rue du Lac",
    "Via Roma", "Lindenallee"};
const char* const kCities[] = {"Bern", "Z\xc3\xbcrich", "Thun", "Basel", "Lausanne", "Milano", "Wien", "Hamburg"};
const char* const kWords[] = {"meeting", "order", "delivery", "assembly", "desk", "chairs", "invoice", "call",
    "before", "next", "week", "project", "samples", "colour", "oak", "walnut", "discount", "agreed"};

// N is deduced from the array, so a list can grow without any other change. Both bounds of the
// distribution are inclusive, hence N - 1. Adding entries or draws changes all cards that follow.
template <typename T, std::size_t N>
const T& pick(std::mt19937& pRandom, const T (&pItems)[N])
{
    return pItems[std::uniform_int_distribution<std::size_t>(0, N - 1)(pRandom)];
}

// pText as a property line folded at 75 bytes, the continuations starting with a blank.
void appendFolded(QByteArray& pCard, const QByteArray& pLine, int pWidth = 75)
{
    // The width counts the property's own bytes; the leading blank comes on top, so continuations
    // reach 76. A line of 160 bytes becomes pieces of 75, 75 and 10.
    for (qsizetype i = 0; i < pLine.size(); i += pWidth) {
        if (i > 0)
            pCard.append(' ');
        pCard.append(pLine.mid(i, pWidth)).append("\r\n");
    }
}

// Builds one card as bytes. Everything random comes from the generator passed in, so a card
// depends on the cards made before it as well as on its index.
QByteArray makeCard(std::mt19937& pRandom, int pIndex)
{
    std::uniform_int_distribution<int> digit(0, 9);
    const auto digits = [&](int pCount) {
        QByteArray text;
        for (int i = 0; i < pCount; ++i)
            text.append(char('0' + digit(pRandom)));
        return text;
    };
    const QByteArray family = pick(pRandom, kFamilies);
    const QByteArray given = pick(pRandom, kGivens);
    const QByteArray company = pick(pRandom, kCompanies);
    QByteArray card = "BEGIN:VCARD\r\nVERSION:2.1\r\n";
    card += "N:" + family + ";" + given + ";;Dr.;\r\n";
    card += "FN:" + given + " " + family + "\r\n";
    card += "ORG:" + company + ";Sales\r\n";
    card += "TITLE:Head of Purchasing\r\nROLE:Buyer\r\n";
    // The two empty parts at the front are post office box and extended address; street, city,
    // region, postal code and country follow.
    card += "ADR;WORK;POSTAL;PARCEL:;;" + QByteArray(pick(pRandom, kStreets)) + " " + digits(2) + ";" +
            pick(pRandom, kCities) + ";BE;" + digits(4) + ";Switzerland\r\n";
    card += "ADR;HOME:;;" + QByteArray(pick(pRandom, kStreets)) + " " + digits(1) + ";" + pick(pRandom, kCities) +
            ";;" + digits(4) + ";Switzerland\r\n";
    card += "TEL;WORK;VOICE:+41 31 " + digits(3) + " " + digits(2) + " " + digits(2) + "\r\n";
    card += "TEL;CELL:+41 79 " + digits(3) + " " + digits(2) + " " + digits(2) + "\r\n";
    card += "TEL;WORK;FAX:+41 31 " + digits(3) + " " + digits(2) + " " + digits(2) + "\r\n";
    // The index makes each address unique. QByteArray lowers ASCII letters only, so the UTF-8
    // bytes of an umlaut pass through unchanged.
    card += "EMAIL;INTERNET;PREF:" + given.toLower() + "." + QByteArray::number(pIndex) + "@example.ch\r\n";
    card += "URL:http://www.example.ch/" + QByteArray::number(pIndex) + "\r\n";
    QByteArray note = "NOTE:";
    const int words = std::uniform_int_distribution<int>(20, 60)(pRandom);
    for (int i = 0; i < words; ++i)
        note.append(i ? " " : "").append(pick(pRandom, kWords));
    appendFolded(card, note);
    // Cards 0, 10, 20 and so on carry a photo, which is 1,000 of the default 10,000.
    if (pIndex % 10 == 0) {
        // 3072 bytes are a multiple of three, so base64 gives exactly 4096 characters without
        // padding.
        QByteArray photo(3072, Qt::Uninitialized); // 4 KiB once in base64
        for (char& c : photo)
            c = char(std::uniform_int_distribution<int>(0, 255)(pRandom));
        // The property line has no value of its own; the data follows on 54 continuation lines, 53
        // with 76 characters and a last one with 68.
        card += "PHOTO;ENCODING=BASE64;TYPE=JPEG:\r\n";
        const QByteArray base64 = photo.toBase64();
        for (qsizetype i = 0; i < base64.size(); i += 76)
            card.append(' ').append(base64.mid(i, 76)).append("\r\n");
        // In vCard 2.1 an empty line ends a base64 value; without it the reader could not tell
        // where the photo stops.
        card += "\r\n";
    }
    card += "END:VCARD\r\n";
    return card;
}

struct Run {
    int cards = 0;
    double seconds = 0;
};

// Times whole reads: creating the card object, opening and parsing the file, and destroying the
// object all count.
Run readAll(const QStringList& pFiles, std::size_t& pChecksum)
{
    QElapsedTimer timer;
    timer.start();
    Run run;
    for (const QString& name : pFiles) {
        TmsVCard card;
        card.ReadFromFile(name);
        // Using fields from four parts of the card keeps the parsed results from being unused
        // work. The sum also shows in the report, where equal input must give an equal number.
        pChecksum += std::size_t(card.Identification().Name.FamilyName.size()) +
                     std::size_t(card.DeliveryInfo().Address2.Street.size()) +
                     std::size_t(card.TelecomInfo().Phone3.Number.size()) +
                     std::size_t(card.ExplanatoryInfo().Comment.value(0).size());
        ++run.cards;
    }
    run.seconds = double(timer.nsecsElapsed()) / 1e9;
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    // atoi gives 0 for text that is not a number, which the check below refuses together with
    // negative counts.
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    QTemporaryDir folder;
    if (!folder.isValid() || count <= 0) {
        std::fprintf(stderr, "vcard_bench: no temporary folder or no cards\n");
        return 2;
    }
    // A fixed seed, so repeated runs with the same count measure the same cards.
    std::mt19937 random(20240101);
    QStringList files;
    qint64 bytes = 0;
    for (int i = 0; i < count; ++i) {
        const QString name = QDir(folder.path()).filePath(QStringLiteral("card%1.vcf").arg(i, 5, 10, QLatin1Char('0')));
        QFile file(name);
        const QByteArray card = makeCard(random, i);
        // A short write counts as a failure too, since a truncated card would distort both sides.
        if (!file.open(QIODevice::WriteOnly) || file.write(card) != card.size()) {
            std::fprintf(stderr, "vcard_bench: cannot write %s\n", qPrintable(name));
            return 2;
        }
        bytes += card.size();
        files.append(name);
    }
    const double megabytes = double(bytes) / (1024.0 * 1024.0);

    // Best of three, so a cold cache does not decide.
    std::size_t checksum = 0;
    // The first round is a candidate like the two that follow. The checksum adds up over all
    // three, so it is three times the sum of one round.
    Run ours = readAll(files, checksum);
    for (int round = 0; round < 2; ++round) {
        const Run again = readAll(files, checksum);
        if (again.seconds < ours.seconds)
            ours = again;
    }

    QProcess peer;
    // Starts only after our own rounds, so the two readers do not compete for the machine. The
    // peer gets the folder, not the list of files.
    peer.start(QString::fromLatin1(kPython), {QStringLiteral(VOBJECT_PEER), folder.path()});
    if (!peer.waitForFinished(-1) || peer.exitStatus() != QProcess::NormalExit || peer.exitCode() != 0) {
        std::fprintf(stderr, "vcard_bench: the vobject peer failed (is python3-vobject installed?)\n%s\n",
            peer.readAllStandardError().constData());
        return 1;
    }
    // The answer is two words, the number of cards and the seconds, so "10000 4.2" means 10,000
    // cards in 4.2 s. A missing or unreadable word becomes 0 and is caught by the next check.
    const QList<QByteArray> answer = peer.readAllStandardOutput().trimmed().split(' ');
    Run theirs;
    theirs.cards = answer.value(0).toInt();
    theirs.seconds = answer.value(1).toDouble();
    // Both sides must have read the same number of cards, or the ratio would compare different
    // work; a time of zero would make the throughput meaningless.
    if (theirs.cards != count || theirs.seconds <= 0) {
        std::fprintf(stderr, "vcard_bench: the vobject peer read %d of %d cards\n", theirs.cards, count);
        return 1;
    }

    // Both lines use the same megabytes, the total size of the generated files.
    const auto report = [&](const char* pName, const Run& pRun) {
        std::printf("%-36s %d cards, %.1f MiB in %.3f s: %.0f cards/s, %.2f MiB/s\n", pName, pRun.cards, megabytes,
            pRun.seconds, pRun.cards / pRun.seconds, megabytes / pRun.seconds);
    };
    report("TmsVCard::ReadFromFile (best of 3)", ours);
    report("python3-vobject readOne", theirs);
    // Their time over ours, so higher is better for us: 5 s against 0.25 s prints 20.0x. Missing
    // the goal does not change the exit code.
    std::printf("ratio: %.1fx (goal: at least 10x)   [checksum %zu]\n", theirs.seconds / ours.seconds, checksum);
    return 0;
}
