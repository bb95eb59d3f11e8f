/*
 * Reads the arguments from left to right into an Options value; each option that needs values
 * takes them from the arguments after it. Actions and vetoable questions go into one list, which
 * keeps their order on the command line. Whatever does not fit ends in a UsageError, so a caller
 * never gets a half-filled result. Rules that concern several options together are checked after
 * the loop, when all of them are known.
 */
#include "host/app/CommandLine.h"

namespace host::app {

namespace {

// Being noreturn, a call ends the branch it stands in, so the code after it can rely on the
// condition that was checked.
[[noreturn]] void usage(const QString& message)
{
    throw UsageError(message.toStdString());
}

} // namespace

QString usageText()
{
    return QStringLiteral(
        "usage: vanthost --register | --unregister\n"
        "       vanthost [--plugin PROGID]... [--project FILE] [--menu FILE]      (window mode)\n"
        "       vanthost [--plugin PROGID]... --project FILE [--select all|VIEWID,...]\n"
        "                [--action KEY | --vetoable KEY OLD NEW]... [--answer TEXT]...\n"
        "                [--save FILE] [--print] [--screenshots DIR] [--menu FILE]  (batch mode)\n"
        "\n"
        "  --register, --unregister  write or remove the host's type-library keys in the registry\n"
        "  --plugin PROGID           create the plug-in through COM and initialise it (repeatable)\n"
        "  --project FILE            open the project file\n"
        "  --select all|IDS          select every view item, or the listed view ids\n"
        "  --action KEY              activate the plug-in action KEY (repeatable, in order)\n"
        "  --vetoable KEY OLD NEW    ask the plug-ins about the vetoable action KEY (repeatable)\n"
        "  --answer TEXT             click the button TEXT in the next dialog that opens (repeatable)\n"
        "  --save FILE               save the project to FILE at the end\n"
        "  --print                   write the final state as JSON on standard output\n"
        "  --screenshots DIR         write each dialog's picture into DIR before it is answered\n"
        "  --menu FILE               the plug-in action menu file (default: vanthost.menu beside vanthost)\n");
}

Options parseCommandLine(const QStringList& args)
{
    Options options;
    bool registration = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Takes the next argument and moves i onto it, so the loop goes on behind it: "--vetoable
        // K 1 2" at index 0 leaves i at 3. The text is taken as it stands, even when it looks like
        // an option: "--project --print" names a file "--print". arg still refers to the option
        // itself, so the message names the right one.
        const auto value = [&](const char* what) {
            if (i + 1 >= args.size())
                usage(QStringLiteral("%1 needs %2").arg(arg, QLatin1String(what)));
            return args[++i];
        };
        if (arg == QLatin1String("--register") || arg == QLatin1String("--unregister")) {
            // This catches a second registration option; other company, as in "--register
            // --print", is caught by the count after the loop.
            if (registration)
                usage(QStringLiteral("--register and --unregister go alone"));
            registration = true;
            options.mode = arg == QLatin1String("--register") ? Options::Mode::Register : Options::Mode::Unregister;
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            // Help returns at once: later arguments are not looked at and the checks below do not
            // run. An error in an earlier argument still comes first.
            options.mode = Options::Mode::Help;
            return options;
        } else if (arg == QLatin1String("--plugin")) {
            options.plugins << value("a ProgID");
        } else if (arg == QLatin1String("--project")) {
            if (!options.project.isEmpty())
                usage(QStringLiteral("--project is given once"));
            options.project = value("a file");
        } else if (arg == QLatin1String("--select")) {
            options.select = value("\"all\" or view ids");
            // An empty text must be refused here, because in Options it means that no selection
            // was asked for.
            if (options.select.isEmpty())
                usage(QStringLiteral("--select needs \"all\" or view ids"));
        } else if (arg == QLatin1String("--action")) {
            options.steps.push_back({BatchStep::Kind::Action, value("an action key"), {}, {}});
        } else if (arg == QLatin1String("--vetoable")) {
            // The three values are taken in the order key, old, new; if one is missing, the
            // message asks for all three.
            BatchStep step{BatchStep::Kind::Vetoable, value("a key, an old and a new value"), {}, {}};
            step.oldValue = value("a key, an old and a new value");
            step.newValue = value("a key, an old and a new value");
            options.steps.push_back(step);
        } else if (arg == QLatin1String("--answer")) {
            options.answers << value("a button text");
        } else if (arg == QLatin1String("--save")) {
            options.save = value("a file");
        } else if (arg == QLatin1String("--print")) {
            options.print = true;
        } else if (arg == QLatin1String("--screenshots")) {
            options.screenshots = value("a folder");
            // An empty folder would read as the option not being given, so it is refused.
            if (options.screenshots.isEmpty())
                usage(QStringLiteral("--screenshots needs a folder"));
        } else if (arg == QLatin1String("--menu")) {
            options.menuFile = value("a file");
        } else {
            usage(QStringLiteral("unknown argument \"%1\"").arg(arg));
        }
    }
    if (registration && args.size() != 1)
        usage(QStringLiteral("--register and --unregister go alone"));
    // "--print" alone is refused here, while "--plugin X" alone passes, because it opens the
    // window mode.
    if (options.mode == Options::Mode::Run && (options.batch() || !options.select.isEmpty()) &&
        options.project.isEmpty())
        usage(QStringLiteral("a batch run needs --project FILE"));
    return options;
}

} // namespace host::app
