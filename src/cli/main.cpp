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
    QApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);

    QTextStream err(stderr);
    const QString name = arguments.isEmpty() ? QString() : arguments.takeFirst();
    if (name.isEmpty() || name == QLatin1String("--help") || name == QLatin1String("-h")) {
        QTextStream out(stdout);
        cli::printUsage(name.isEmpty() ? err : out);
        return name.isEmpty() ? 2 : 0;
    }
    const auto found = cli::registry().find(name);
    if (found == cli::registry().end()) {
        err << "pcp050: unknown command \"" << name << "\"\n";
        cli::printUsage(err);
        return 2;
    }
    try {
        return found->second.run(arguments);
    } catch (const cli::UsageError &e) {
        err << "pcp050 " << name << ": " << e.what() << "\nusage: pcp050 "
            << found->second.usage << "\n";
        return 2;
    } catch (const db::DatabaseError &e) {
        err << "pcp050 " << name << ": " << e.message() << "\n";
        return 1;
    } catch (const std::exception &e) {
        err << "pcp050 " << name << ": " << e.what() << "\n";
        return 1;
    }
}
