#pragma once

#include <QDialog>

// Screen PCP050, the yield report of the industrialised products.
class TF_RRendimentoIndustrializados : public QDialog
{
    Q_OBJECT

public:
    explicit TF_RRendimentoIndustrializados(QWidget *parent = nullptr);
    ~TF_RRendimentoIndustrializados() override;
    Q_DISABLE_COPY(TF_RRendimentoIndustrializados)
};

// The screen the last Ex_F_RRendimentoIndustrializados call created; null once it is freed.
// A plain pointer, initialised statically, like the module's other form references.
extern TF_RRendimentoIndustrializados *F_RRendimentoIndustrializados;
