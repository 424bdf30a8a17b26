/*
 * Accepts a password for level 2 to 4, no longer than the level, of digits or blanks.
 */
#include "levelpassword.h"

bool IsLevelPassword(QByteArrayView password, int level) {
    if (level < 2 || level > 4 || password.size() > level) {
        return false;
    }
    for (const char c : password) {
        if (c != ' ' && (c < '0' || c > '9')) {
            return false;
        }
    }
    return true;
}
