#pragma once
#include <QObject>

// A Qt object whose source forgets its moc code: the layering check names it.
class Apart : public QObject {
  Q_OBJECT
};
