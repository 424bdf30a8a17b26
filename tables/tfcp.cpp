#include "tfcp.h"

TFCP::TFCP(Session& session, QWidget* parent) : TableWindow(session, TableId::CP, parent) {
    setWindowTitle(QStringLiteral("Centrale podrzędne"));
}
