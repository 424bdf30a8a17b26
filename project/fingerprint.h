#pragma once

#include <QString>

class Project;

// "Suma konfiguracji": a short hash of what the panel holds and gives back (the four
// tables' panel fields, the four limits, the staff settings), as 8 hexadecimal digits in
// two groups ("3F2A-91C0"). A project and a panel read holding the same configuration give
// the same sum, so it tells at a glance whether the panel holds what the project says. The
// level passwords are left out because the panel never gives them back (a panel read could
// never match), and the panel's clock because it runs.
QString ConfigurationFingerprint(const Project& project);
