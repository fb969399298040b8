#pragma once

#include <QString>

#include "cli/CommandLine.h"

namespace cli {

// One sub-command of `pcp050` ("db", "dataset", "report", "open"), each in its own file. They
// are listed by main() rather than registered by static objects: nothing of the command runs
// before main(). main() reads the arguments after the command's name with the options the
// command declares, answers --help, and turns a UsageError into the usage text and status 2.
struct Command
{
    QString name;
    QString usage; // one or more lines, shown by `pcp050 --help`
    void (*declareOptions)(CommandLine &line);
    int (*run)(CommandLine &line); // after the arguments were read
};

Command dbCommand();
Command datasetCommand();
Command reportCommand();
Command openCommand();

} // namespace cli
