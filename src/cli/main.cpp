#include <QApplication>
#include <QTextStream>

#include <cstdio>
#include <map>

#include "cli/Command.h"
#include "platform/db/DatabaseError.h"

namespace cli {
namespace {

const std::map<QString, Command> &registry()
{
    static const std::map<QString, Command> commands = [] {
        std::map<QString, Command> byName;
        for (const Command &command :
             {dbCommand(), datasetCommand(), reportCommand(), openCommand()})
            byName[command.name] = command;
        return byName;
    }();
    return commands;
}

QtMessageHandler previousMessageHandler = nullptr;

// Without XDG_RUNTIME_DIR (a root shell, a cron job, a container) Qt keeps its runtime files in a
// folder of its own that it makes private and checks, and says so at every start. A command whose
// standard error is not empty reads to a script as one that complained; that one notice, and only
// that one, is left unsaid.
void withoutRuntimeFolderNotice(QtMsgType type, const QMessageLogContext &context,
                                const QString &message)
{
    if (type == QtWarningMsg
        && message.startsWith(QLatin1StringView("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    previousMessageHandler(type, context, message);
}

void printUsage(QTextStream &out)
{
    out << "usage: pcp050 <command> [arguments]\n\ncommands:\n";
    for (const auto &[name, command] : registry())
        out << "  " << command.usage << "\n";
}

} // namespace
} // namespace cli

int main(int argc, char *argv[])
{
    // A QApplication even without a window: reports are laid out with the GUI font machinery,
    // and `open` is the suite's host. Without a display Qt is told to draw off-screen.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        cli::previousMessageHandler = qInstallMessageHandler(cli::withoutRuntimeFolderNotice);
    QApplication app(argc, argv);

    QTextStream out(stdout);
    QTextStream err(stderr);
    // pcp050's own options stand before the command's name; all after it is the command's.
    cli::CommandLine line(cli::CommandLine::OptionPlacement::BeforeFirstPositional);
    line.addSwitch(QStringLiteral("version"));
    try {
        line.parse(app.arguments().mid(1));
    } catch (const cli::UsageError &e) {
        err << "pcp050: " << e.what() << "\n";
        cli::printUsage(err);
        return 2;
    }
    if (line.helpRequested()) {
        cli::printUsage(out);
        return 0;
    }
    if (line.isSet(QStringLiteral("version"))) {
        out << "pcp050 " << PCP050_VERSION << "\n";
        return 0;
    }
    QStringList arguments = line.takeRemaining();
    if (arguments.isEmpty()) {
        cli::printUsage(err);
        return 2;
    }
    const QString name = arguments.takeFirst();
    const auto found = cli::registry().find(name);
    if (found == cli::registry().end()) {
        err << "pcp050: unknown command \"" << name << "\"\n";
        cli::printUsage(err);
        return 2;
    }
    const cli::Command &command = found->second;
    try {
        cli::CommandLine commandLine;
        command.declareOptions(commandLine);
        commandLine.parse(arguments);
        if (commandLine.helpRequested()) {
            out << "usage: pcp050 " << command.usage << "\n";
            return 0;
        }
        return command.run(commandLine);
    } catch (const cli::UsageError &e) {
        err << "pcp050 " << name << ": " << e.what() << "\nusage: pcp050 " << command.usage << "\n";
        return 2;
    } catch (const db::DatabaseError &e) {
        err << "pcp050 " << name << ": " << e.message() << "\n";
        return 1;
    } catch (const std::exception &e) {
        err << "pcp050 " << name << ": " << e.what() << "\n";
        return 1;
    }
}
