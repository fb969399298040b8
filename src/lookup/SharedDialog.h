#pragma once

#include <QString>

#include <stdexcept>

// The module-wide pick lists live from the module's start-up to LibExit. A non-modal screen
// outlives LibExit until the library is unloaded, and its user may still press F3: that must end
// in a message, not in a null pointer.
template<typename Dialog>
Dialog &sharedDialog(Dialog *dialog, const char *name)
{
    if (!dialog) {
        throw std::runtime_error(
            QStringLiteral("A janela de pesquisa %1 não está mais disponível: o sistema já "
                           "encerrou o módulo PCP050. Feche esta tela e abra-a novamente.")
                .arg(QLatin1StringView(name))
                .toStdString());
    }
    return *dialog;
}
