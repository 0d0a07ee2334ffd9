// The program's title and version numbers.
#pragma once

#include <QString>

namespace App {

constexpr int Major = QVM_VERSION_MAJOR;
constexpr int Minor = QVM_VERSION_MINOR;
constexpr int Revision = QVM_VERSION_PATCH;

inline QString Title() { return QStringLiteral("QVM3650 Evaluation Software"); }
// "Version " followed by major.minor.revision in plain decimal.
inline QString VersionText() {
    return QStringLiteral("Version ") + QString::number(Major) + "." + QString::number(Minor) + "." +
           QString::number(Revision);
}

}  // namespace App
