#include "reports/yield/U_RRendimentoIndustrializados.h"

TF_RRendimentoIndustrializados *F_RRendimentoIndustrializados = nullptr;

TF_RRendimentoIndustrializados::TF_RRendimentoIndustrializados(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_RRendimentoIndustrializados"));
    setWindowTitle(QStringLiteral("PCP050 - Rendimento Industrializados"));
}

TF_RRendimentoIndustrializados::~TF_RRendimentoIndustrializados()
{
    if (F_RRendimentoIndustrializados == this)
        F_RRendimentoIndustrializados = nullptr;
}
