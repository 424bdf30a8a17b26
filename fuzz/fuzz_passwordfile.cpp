// Fuzzes the password file reader ("Tervio.pwd", scrambled at rest, which a user or
// another program may replace): any bytes are read or refused without harm, and what is
// read writes back to a file that reads to the same settings.

#include "passwordfile.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray scrambled(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray plain = ScrambleBytes(scrambled, kPasswordKey);
    if (ScrambleBytes(plain, kPasswordKey) != scrambled) {
        std::fputs("scrambling twice does not give the bytes back\n", stderr);
        std::abort();
    }
    const std::optional<PasswordSettings> settings = ParsePasswordFile(plain);
    if (!settings) {
        return 0;
    }
    const QByteArray written = ScrambleBytes(FormatPasswordFile(*settings), kPasswordKey);
    const std::optional<PasswordSettings> again =
        ParsePasswordFile(ScrambleBytes(written, kPasswordKey));
    if (!again || again->CheckPasswordAtStart != settings->CheckPasswordAtStart ||
        again->AccessPassword != settings->AccessPassword) {
        std::fputs("a written password file reads back to other settings\n", stderr);
        std::abort();
    }
    return 0;
}
