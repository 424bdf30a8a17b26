/*
 * Holds the out-of-line default destructor of the abstract panel port.
 */
#include "panelport.h"

PanelPort::~PanelPort() = default;
