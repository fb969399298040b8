#pragma once

#include <stdexcept>
#include <string>

// The module's shared pick lists live from start-up to LibExit; outside that span their
// module-wide references are null. Callers reach them through this, so a call after LibExit
// fails with a message instead of dereferencing nothing:
//   sharedDialog(F_PesquisaGlobal5Report, "F_PesquisaGlobal5Report").Open();
template<typename Dialog>
Dialog &sharedDialog(Dialog *reference, const char *name)
{
    if (!reference)
        throw std::runtime_error(std::string("A janela de pesquisa ") + name
                                 + " não está disponível: o módulo não foi iniciado ou "
                                   "já foi encerrado (LibExit).");
    return *reference;
}
