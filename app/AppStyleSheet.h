#pragma once

#include <QString>

// The application's style sheet: one text for the whole program, addressing
// widgets by class and by object name. Applied once at start-up.
QString applicationStyleSheet();
