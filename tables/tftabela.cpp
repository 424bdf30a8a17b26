#include "tftabela.h"

TFTabela::TFTabela(Session& session, QWidget* parent)
    : TableWindow(session, TableId::Tabela, parent) {
    setWindowTitle(QStringLiteral("Adresy"));
}
