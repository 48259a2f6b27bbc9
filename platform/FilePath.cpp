/*
 * Turns paths from one form to the other; decoding stops at a null byte.
 */
#include "platform/FilePath.h"

#include <QFile>

namespace platform {

QString PathToQString(const std::string& path) { return QFile::decodeName(path.c_str()); }

std::string PathFromQString(const QString& path) { return QFile::encodeName(path).toStdString(); }

} // namespace platform
