#pragma once
// Bytes written as hex in the model tests' expectations.
#include <QByteArray>

#include <string>

namespace kxtest {

// "0A1B" or "0A 1B" as its bytes.
inline std::string Hex(const char* text) { return QByteArray::fromHex(QByteArray(text)).toStdString(); }
// The bytes as "0A 1B".
inline std::string ToHex(const std::string& bytes) { return QByteArray::fromStdString(bytes).toHex(' ').toUpper().toStdString(); }

} // namespace kxtest
