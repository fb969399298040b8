// The library's face to the host: three C entry points, and the start-up and shut-down that run
// when the library is loaded and unloaded. Only this file goes into libpcp050.so on top of the
// module's static libraries, so tests and the command can use the units without the load-time
// start-up running.

#include <QSqlDatabase>

#include <cstdio>
#include <exception>

#include "module/Module.h"

#define PCP050_EXPORT extern "C" __attribute__((visibility("default")))

// The first and third arguments belong to the suite's calling convention and carry nothing.
PCP050_EXPORT void DBSync(void *, void *database, void *)
{
    module::Module::instance().dbSync(static_cast<QSqlDatabase *>(database));
}

// `modal` is a one-byte Boolean: zero opens the screen non-modally, anything else modally.
PCP050_EXPORT void Ex_F_RRendimentoIndustrializados(void *, unsigned char modal)
{
    module::Module::instance().exFRRendimentoIndustrializados(modal != 0);
}

PCP050_EXPORT void LibExit()
{
    module::Module::instance().libExit();
}

namespace {

// Nothing may escape into the dynamic loader.
__attribute__((constructor)) void loadModule()
{
    try {
        module::Module::instance().startUp();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "pcp050: start-up failed: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "pcp050: start-up failed\n");
    }
}

__attribute__((destructor)) void unloadModule()
{
    try {
        module::Module::instance().shutDown();
        module::Module::destroyInstance();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "pcp050: shut-down failed: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "pcp050: shut-down failed\n");
    }
}

} // namespace
