#pragma once
#include <QObject>

// A Qt object whose source includes its moc code: the check passes it.
class Beside : public QObject {
  Q_OBJECT
};
