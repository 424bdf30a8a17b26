#pragma once

#include <QByteArray>
#include <QString>

// Names and passwords live as Windows-1250 bytes everywhere in the core; these two
// functions are the only way between those bytes and the text the user sees.
namespace Cp1250 {

// Every byte 0x00-0xFF decodes to one character and encodes back to the same byte.
QString Decode(const QByteArray& bytes);

// Encodes text for a name or password. Returns false (and leaves out nothing silently:
// the unrepresentable characters become '?') when a character has no Windows-1250 byte.
bool Encode(const QString& text, QByteArray* out);

// The characters of the text that have no Windows-1250 byte, each once, in the order they
// first stand (a character outside the Basic Multilingual Plane as one); empty when
// Encode would take the whole text.
QString Unencodable(const QString& text);

} // namespace Cp1250
