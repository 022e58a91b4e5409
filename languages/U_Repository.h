// TRepository: the hidden data window that holds the built-in pictures and
// the interface texts for the rest of the program.
#pragma once

#include <QWidget>

class TRepository : public QWidget {
  Q_OBJECT
 public:
  explicit TRepository(QWidget* parent = nullptr);
};

extern TRepository* Repository;
