// discounts-bench: the Organizer's discount request at scale, beside its floor. It generates a contact database
// (with the contact manager's own creation routine) and a host project of ARTICLES articles, then in one run times
//   1. the bare candidate queries of the request (per article: the contact lookup, the customer and the vendor
//      discount rows) in the sqlite3 shell on the file without indexes, as older files are,
//   2. the same queries on the file with its indexes, the floor any reader of the file can reach,
//   3. vanthost's discount request (plugin::organizer::updateDiscountsSelected over every item), as the time of a
//      vanthost run with the request minus the same run without it, and the host start with and without the
//      plug-in,
// and prints the times and the ratios. The vanthost runs are repeated in turns and the shortest of each counts.
//
// Usage: discounts-bench ARTICLES [--discounts N] [--contacts N] [--manufacturers N] [--repeat N] [--dir DIR]
// Defaults: 100000 discount rows, 1000 contacts, 500 manufacturers, 3 repeats, a fresh temporary folder that is
// removed afterwards (--dir keeps everything for a look).

#include "contacts/db/SqliteDatabase.h"
#include "contacts/db/rvlnIndexes.h"
#include "contacts/db/rvlnNewDatabase.h"
#include "contacts/db/rvlnSchema.h"
#include "host/file/ProjectFile.h"
#include "host/model/Project.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>
#include <stdexcept>

namespace {

// Article series and the series on discount rows both wrap at this count, so they come from the
// same set, S00 to S19. Changing it shifts how many vendor rows fall on one article's series.
constexpr int kSeriesPerManufacturer = 20;

// Filled once by parseArguments and only read afterwards. An articles value of 0 stands for "not
// given"; the other counts keep these defaults unless an option replaces them, and an empty dir
// asks bench for a temporary folder.
struct Sizes {
    int articles = 0;
    int discounts = 100000;
    int contacts = 1000;
    int manufacturers = 500;
    int repeat = 3;
    QString dir;
};

// Error exit for the whole program: the exception unwinds bench, which also removes a temporary
// folder, and main turns it into a message and exit code 1.
[[noreturn]] void fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

Sizes parseArguments(const QStringList& args)
{
    Sizes sizes;
    // Reads the value behind an option and moves the caller's index onto it, so the loop's own ++i
    // then reaches the next option. With "1000 --repeat 5" the call starts at i = 2 and leaves i =
    // 3, and the loop goes on at 4.
    const auto number = [&](qsizetype& i) {
        if (i + 1 >= args.size())
            fail(QStringLiteral("%1 needs a number").arg(args[i]));
        bool ok = false;
        const int value = args[++i].toInt(&ok);
        // Zero must not get through: the generators divide by the numbers of contacts and
        // manufacturers, and the timing loop needs at least one round.
        if (!ok || value < 1)
            fail(QStringLiteral("%1 needs a positive number, not \"%2\"").arg(args[i - 1], args[i]));
        return value;
    };
    // Starts behind the program name. A bare number is accepted only while articles is still 0, so
    // a second bare number, a bare 0 and a --dir with nothing behind it all end as an unknown
    // argument.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--discounts"))
            sizes.discounts = number(i);
        else if (arg == QLatin1String("--contacts"))
            sizes.contacts = number(i);
        else if (arg == QLatin1String("--manufacturers"))
            sizes.manufacturers = number(i);
        else if (arg == QLatin1String("--repeat"))
            sizes.repeat = number(i);
        else if (arg == QLatin1String("--dir") && i + 1 < args.size())
            sizes.dir = args[++i];
        else if (sizes.articles == 0 && arg.toInt() > 0)
            sizes.articles = arg.toInt();
        else
            fail(QStringLiteral("unknown argument \"%1\"").arg(arg));
    }
    if (sizes.articles == 0)
        fail(QStringLiteral("usage: discounts-bench ARTICLES [--discounts N] [--contacts N] [--manufacturers N] "
                            "[--repeat N] [--dir DIR]"));
    return sizes;
}

// ---- the generated data ----

QString contactUid(int contact)
{
    // The number goes in twice, as eight hex digits and, multiplied by 7919, as twelve: contact 1
    // gives {00000001-0000-4000-8000-000000001EEF}. Database, project and queries must all take
    // their IDs from here, because the lookup compares them as text.
    return QStringLiteral("{%1-0000-4000-8000-%2}")
        .arg(contact, 8, 16, QLatin1Char('0'))
        .arg(contact * 7919, 12, 16, QLatin1Char('0'))
        .toUpper();
}

// Three digits are a minimum width, not a limit: 7 gives M007 and 1000 gives M1000. Articles and
// discount rows share this spelling, without which no manufacturer would match.
QString manufacturerId(int m)
{
    return QStringLiteral("M%1").arg(m, 3, 10, QLatin1Char('0'));
}

QString seriesId(int s)
{
    return QStringLiteral("S%1").arg(s, 2, 10, QLatin1Char('0'));
}

// The identity of one generated article, as it is stored in the project and as the queries look it
// up.
struct ArticleData {
    QString manufacturer;
    QString series;
    QString baseNumber;
    QString variantCode;
};

// Depends on nothing but its arguments, so writeProject and writeQueries get the same article for
// the same i without passing a list between them.
ArticleData articleOf(int i, const Sizes& sizes)
{
    // Manufacturers rotate fastest, and the series moves on after each full round of them. With
    // 500 manufacturers, article 12345 gets M345, series 24 % 20 = S04, base number A12345 and the
    // variant code COL=C4;MAT=M0.
    return {manufacturerId(i % sizes.manufacturers), seriesId((i / sizes.manufacturers) % kSeriesPerManufacturer),
            QStringLiteral("A%1").arg(i, 5, 10, QLatin1Char('0')),
            QStringLiteral("COL=C%1;MAT=M%2").arg(i % 7).arg(i % 3)};
}

// Half the rows are customer discounts spread over the contacts, half vendor discounts spread over the
// manufacturers. Per article a few of each apply: the customer rows for every manufacturer ("*") and the vendor
// rows of the article's series; the others are rejected by manufacturer, series, base article or validity.
void fillDatabase(const QString& path, const Sizes& sizes)
{
    const rvln::TNewDatabaseOutcome outcome = rvln::createDatabaseFile(path, rvln::TNewDatabasePresets());
    if (outcome.Result != rvln::TNewDatabaseResult::Created)
        fail(outcome.Message);
    // Opens the file just created; MustExist keeps a wrong path from quietly starting a new
    // database.
    rvln::SqliteDatabase db(path, rvln::TOpenMode::MustExist);
    // Skips waiting for the disk. The data can be generated again at any time, so durability is
    // not worth the time here.
    db.execute(QStringLiteral("PRAGMA synchronous = OFF"));
    // One transaction around both loops; committing row by row would make 100,000 inserts far
    // slower.
    rvln::SqliteTransaction transaction(db);
    rvln::SqliteStatement contact(db, QStringLiteral("INSERT INTO Contacts (ContactID, ShortName, ContactUID) "
                                                     "VALUES (?1, ?2, ?3)"));
    // IDs start at 1 while the contact number starts at 0, so contact 0 has ContactID 1. The
    // project's active contact and the literal ContactID = 1 in writeQueries both rely on that.
    for (int c = 0; c < sizes.contacts; ++c) {
        contact.reset();
        contact.bindInt(1, c + 1).bindText(2, QStringLiteral("Contact %1").arg(c)).bindText(3, contactUid(c)).run();
    }
    // Taken from the clock at generation time, so the rows that carry it have already expired when
    // the request runs, whatever the day.
    const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("dd.MM.yyyy"));
    rvln::SqliteStatement discount(
        db, QStringLiteral("INSERT INTO Discounts (Name, ContactID, DiscountType, ArticleManufacturer, ArticleProgram, "
                           "ArticleSpec, ArticleFeatures, DiscountRel, IsHidden, ValidUntil) "
                           "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)"));
    // Rounds down, so with an odd number of rows the vendor half gets the extra one.
    const int customerRows = sizes.discounts / 2;
    for (int r = 0; r < sizes.discounts; ++r) {
        discount.reset();
        const bool customer = r < customerRows;
        // Counts the rows the same contact or manufacturer already has; the patterns below all
        // hang on it. With the defaults, r = 2003 is contact 3 with j = 2, and r = 51207 is
        // manufacturer 207, also with j = 2. If there are fewer customer rows than contacts, j
        // stays 0 for all of them.
        const int j = customer ? r / sizes.contacts : (r - customerRows) / sizes.manufacturers;
        discount.bindText(1, QStringLiteral("%1 discount %2").arg(customer ? "Customer" : "Vendor").arg(r));
        if (customer) {
            const int c = r % sizes.contacts;
            discount.bindInt(2, c + 1).bindInt(3, 1);
            // Each contact starts at another manufacturer and goes on to the next with every row:
            // contact 3 with j = 2 gives (21 + 2) % 500, so M023. With the defaults a contact has
            // 50 rows, of which j = 0 and j = 25 are for every manufacturer.
            discount.bindText(4, j % 25 == 0 ? QStringLiteral("*") : manufacturerId((c * 7 + j) % sizes.manufacturers));
            discount.bindText(5, j % 3 == 0 ? QString() : seriesId(j % kSeriesPerManufacturer));
        } else {
            const int m = (r - customerRows) % sizes.manufacturers;
            // Vendor rows belong to no contact. The NULL is bound explicitly, so that all ten
            // parameters are set in each pass whichever branch ran before.
            discount.bindNull(2).bindInt(3, 2).bindText(4, manufacturerId(m));
            // With the defaults a manufacturer has 100 rows over 20 series, which leaves five for
            // the series of any one article.
            discount.bindText(5, seriesId(j % kSeriesPerManufacturer));
        }
        // The periods 4, 5, 7 and 10 differ, so restrictions on base article, features, hidden
        // state and validity fall on different rows and also combine. Base numbers are padded to
        // five digits, so articles below 10000 are the ones whose number begins with A0.
        discount.bindText(6, j % 4 == 1 ? QStringLiteral("A0*,B?") : QString());
        discount.bindText(7, j % 5 == 2 ? QStringLiteral("COL=*") : QString());
        // Bound as text with a decimal point, from 0.5 to 29.5.
        discount.bindText(8, QStringLiteral("%1.5").arg(j % 30));
        discount.bindText(9, j % 7 == 3 ? QStringLiteral("1") : QStringLiteral("0"));
        discount.bindText(10, j % 10 == 9 ? yesterday : QString());
        discount.run();
    }
    transaction.commit();
}

void writeProject(const QString& path, const Sizes& sizes)
{
    host::Project project;
    project.settings.projectName = QStringLiteral("Discount benchmark");
    for (int i = 0; i < sizes.articles; ++i) {
        const ArticleData a = articleOf(i, sizes);
        host::ItemRecord item;
        item.key = QStringLiteral("I-%1").arg(i);
        item.type = 1;
        item.position = QString::number(i + 1);
        item.text = QStringLiteral("Article %1").arg(a.baseNumber);
        host::Article article;
        article.manufacturerId = a.manufacturer;
        article.seriesId = a.series;
        article.baseArticleNumber = a.baseNumber;
        article.variantCode = a.variantCode;
        item.article = article;
        item.calculation.listPrice = 100 + i % 50;
        // Every article starts with discounts already in place, so the request meets filled lists
        // instead of empty ones.
        item.calculation.customerDiscounts = {{QStringLiteral("Old"), true, 1}};
        item.calculation.vendorDiscounts = {{QStringLiteral("Dealer base"), true, 30},
                                            {QStringLiteral("Old promotion"), true, 2}};
        // Must come before the item is moved into the basket, because the row takes its key from
        // the item.
        project.view.addRow({QStringLiteral("V%1").arg(i), item.key, {}});
        project.basket.addItem(std::move(item));
    }
    // The project's active contact is the first contact (read with the project's contact list, "addresses").
    const auto root = project.pluginData(QStringLiteral("T-ORG"), true);
    const auto document = root->ownerDocument();
    root->appendChild(document->createElement(QStringLiteral("addresses")));
    const auto active = document->createElement(QStringLiteral("ActiveContactID"));
    // Has to be the ID fillDatabase gave its first contact; otherwise the request and the plain
    // queries would work on different customers.
    active->appendChild(document->createText(contactUid(0)));
    root->appendChild(active);

    QSaveFile file(path);
    // The three steps run in this order and stop at the first failure. QSaveFile puts the file
    // under its final name only on commit, so a failed write leaves no half-written project
    // behind.
    if (!file.open(QIODevice::WriteOnly) || file.write(host::ProjectFile::toXml(project, path)) < 0 || !file.commit())
        fail(QStringLiteral("cannot write %1").arg(path));
}

QString sqlText(const QString& text)
{
    // Doubles each quote inside the text, as SQL literals require: O'Neil becomes 'O''Neil'.
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return u'\'' + quoted + u'\'';
}

// The statements the request's reads run, per article in view order, with the values as literals.
void writeQueries(const QString& path, const Sizes& sizes)
{
    const QString columns = QStringLiteral("DiscountID, Name, ArticleManufacturer, ArticleProgram, ArticleSpec, "
                                           "ArticleFeatures, DiscountRel, IsHidden, ValidFrom, ValidUntil");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("cannot write %1").arg(path));
    const QString uid = sqlText(contactUid(0));
    // The contact lookup and the customer rows are the same text for each article and are repeated
    // on purpose, so that the shell does the work per article and not once.
    for (int i = 0; i < sizes.articles; ++i) {
        const ArticleData a = articleOf(i, sizes);
        // The three values are filled in by a single arg call, which replaces all markers in one
        // pass; a percent sign inside a value is therefore not taken for a marker. %2 stands in
        // two statements.
        const QString sql =
            QStringLiteral("SELECT ContactID FROM Contacts WHERE ContactUID = %1 ORDER BY ContactID LIMIT 1;\n"
                           "SELECT %2 FROM Discounts WHERE ContactID = 1 AND DiscountType = 1 ORDER BY DiscountID;\n"
                           "SELECT %2 FROM Discounts WHERE ArticleManufacturer = %3 AND DiscountType = 2 "
                           "ORDER BY DiscountID;\n")
                .arg(uid, columns, sqlText(a.manufacturer));
        file.write(sql.toUtf8());
    }
    if (!file.commit())
        fail(QStringLiteral("cannot write %1").arg(path));
}

// ---- runs ----

struct Run {
    QString program;
    QStringList arguments;
    QString input;  // file for standard input, or empty
};

// Runs one program to its end and returns the wall time, process start included. Any failure ends
// the benchmark, so a returned time belongs to a run that exited with code 0.
double secondsOf(const Run& run, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    // The output is thrown away by the system, so the time holds no reading of result rows by this
    // process; standard error stays readable for the failure message.
    process.setStandardOutputFile(QProcess::nullDevice());
    if (!run.input.isEmpty())
        process.setStandardInputFile(run.input);
    QElapsedTimer timer;
    timer.start();
    process.start(run.program, run.arguments);
    // Tells a program that is missing or cannot be run from one that ran and failed, which is
    // checked below. Neither wait has a time limit, since large sizes may take long.
    if (!process.waitForStarted(-1))
        fail(QStringLiteral("cannot start %1").arg(run.program));
    process.waitForFinished(-1);
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        fail(QStringLiteral("%1 %2 failed (exit code %3): %4")
                 .arg(run.program, run.arguments.join(u' '))
                 .arg(process.exitCode())
                 .arg(QString::fromUtf8(process.readAllStandardError()).trimmed()));
    return seconds;
}

// Progress goes to standard error, which leaves standard output to the results alone.
void step(const char* what)
{
    std::fprintf(stderr, "== %s\n", what);
}

// The order matters: data first, then registration and settings, then the timed runs that depend
// on both. Results are printed only after every run has succeeded.
int bench(const Sizes& sizes)
{
    // Lives until bench returns or throws, so the files outlast all runs that use them. With --dir
    // it stays empty and nothing is removed.
    std::optional<QTemporaryDir> temporary;
    QString dir = sizes.dir;
    if (dir.isEmpty()) {
        temporary.emplace();
        if (!temporary->isValid())
            fail(QStringLiteral("cannot make a temporary folder"));
        dir = temporary->path();
    } else if (!QDir().mkpath(dir)) {
        fail(QStringLiteral("cannot make %1").arg(dir));
    }
    const QString bin = QStringLiteral(BIN_DIR);
    const QString database = dir + QStringLiteral("/contacts.sqb");
    const QString plain = dir + QStringLiteral("/contacts-without-indexes.sqb");
    const QString project = dir + QStringLiteral("/project.xqb");
    const QString queries = dir + QStringLiteral("/queries.sql");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // All child processes share this environment and so this registry file: what the registration
    // steps store is there for the timed runs. The file is removed first, so a folder kept from an
    // earlier benchmark brings no old settings along.
    env.insert(QStringLiteral("PLATFORM_REGISTRY"), dir + QStringLiteral("/registry.db"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QFile::remove(dir + QStringLiteral("/registry.db"));

    step("generating the contact database, the project and the queries");
    // A folder kept with --dir may still hold the file of an earlier run, perhaps with other
    // sizes.
    QFile::remove(database);
    fillDatabase(database, sizes);
    {
        // QFile::copy refuses to overwrite, so an old copy has to go first. The copy is made after
        // filling, which gives both files the same rows.
        QFile::remove(plain);
        if (!QFile::copy(database, plain))
            fail(QStringLiteral("cannot copy %1").arg(database));
        rvln::SqliteDatabase db(plain, rvln::TOpenMode::MustExist);
        for (const rvln::TIndexDeclaration& index : rvln::standardIndexes())
            db.execute(QStringLiteral("DROP INDEX IF EXISTS %1").arg(QLatin1String(index.Name)));
        // Dropping an index only frees its pages inside the file; VACUUM rewrites the file without
        // them. The enclosing block then closes the connection before the shell opens the file.
        db.execute(QStringLiteral("VACUUM"));
    }
    writeProject(project, sizes);
    writeQueries(queries, sizes);

    step("registering the host's type libraries, marvolt.so and rolvane.so");
    secondsOf({bin + QStringLiteral("/vanthost"), {QStringLiteral("--register")}, {}}, env);
    secondsOf({bin + QStringLiteral("/vendrak"), {bin + QStringLiteral("/marvolt.so")}, {}}, env);
    secondsOf({bin + QStringLiteral("/vendrak"), {bin + QStringLiteral("/rolvane.so")}, {}}, env);
    // Stores the generated database's path as the DBFile setting in the benchmark's own registry.
    const QString settingsKey = QStringLiteral("HKCU\\Software\\Corvath\\tKal.Organizer\\1.0\\Settings\\contact");
    secondsOf({bin + QStringLiteral("/reg"),
               {QStringLiteral("add"), settingsKey, QStringLiteral("/v"), QStringLiteral("DBFile"),
                QStringLiteral("/d"), database, QStringLiteral("/f")},
               {}},
              env);

    step("sqlite3 shell: the candidate queries without and with indexes");
    // Both shell runs read the same statements from standard input, so they differ only in the
    // file. Each is timed once, and the time includes starting the shell and parsing the
    // statements.
    const double shellPlain = secondsOf({QStringLiteral("sqlite3"), {plain}, queries}, env);
    const double shellIndexed = secondsOf({QStringLiteral("sqlite3"), {database}, queries}, env);

    step("vanthost: start without the plug-in, with it, and with the discount request");
    // A vetoable action nobody answers makes each run a batch run that does nothing else.
    const QStringList common = {QStringLiteral("--project"), project, QStringLiteral("--select"), QStringLiteral("all"),
                                QStringLiteral("--vetoable"), QStringLiteral("bench::nothing"), QString(), QString()};
    const QString vanthost = bin + QStringLiteral("/vanthost");
    const QStringList plugin = {QStringLiteral("--plugin"), QStringLiteral("xqbplugin.Organizer")};
    const QStringList request = {QStringLiteral("--action"),
                                 QStringLiteral("plugin::organizer::updateDiscountsSelected")};
    // The three runs take turns, so a change in the machine's load falls on all of them alike.
    double hostOnly = std::numeric_limits<double>::max();
    double withPlugin = hostOnly;
    double withRequest = hostOnly;
    for (int i = 0; i < sizes.repeat; ++i) {
        hostOnly = std::min(hostOnly, secondsOf({vanthost, common, {}}, env));
        withPlugin = std::min(withPlugin, secondsOf({vanthost, plugin + common, {}}, env));
        withRequest = std::min(withRequest, secondsOf({vanthost, plugin + common + request, {}}, env));
    }
    // The two minimums may come from different rounds, and on a small project noise can make the
    // longer run look shorter; the difference is then held at 0. Runs of 4.2 s and 1.7 s give a
    // request time of 2.5 s.
    const double requestTime = std::max(withRequest - withPlugin, 0.0);

    std::printf("articles %d of %d manufacturers, %d discount rows, %d contacts\n", sizes.articles,
                sizes.manufacturers, sizes.discounts, sizes.contacts);
    std::printf("  sqlite3 shell, candidate queries, file without indexes  %9.3f s\n", shellPlain);
    std::printf("  sqlite3 shell, candidate queries, file with indexes     %9.3f s   (the floor)\n", shellIndexed);
    std::printf("  vanthost discount request                               %9.3f s   (%.3f s run - %.3f s "
                "without)\n",
                requestTime, withRequest, withPlugin);
    std::printf("  vanthost start and project load, without the plug-in    %9.3f s\n", hostOnly);
    std::printf("  vanthost start and project load, with the plug-in       %9.3f s\n", withPlugin);
    // The lower bound on the divisor keeps the ratio finite should a time ever be zero.
    std::printf("  request / floor with indexes     %7.2fx\n", requestTime / std::max(shellIndexed, 1e-9));
    std::printf("  request / shell without indexes  %7.2fx\n", requestTime / std::max(shellPlain, 1e-9));
    std::printf("  shell without / with indexes     %7.2fx\n", shellPlain / std::max(shellIndexed, 1e-9));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    try {
        // Argument errors and failed steps arrive here alike as exceptions and end with exit code
        // 1.
        return bench(parseArguments(QCoreApplication::arguments()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "discounts-bench: %s\n", e.what());
        return 1;
    }
}
