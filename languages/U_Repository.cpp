#include "languages/U_Repository.h"

TRepository* Repository = nullptr;

TRepository::TRepository(QWidget* parent) : QWidget(parent) {}
