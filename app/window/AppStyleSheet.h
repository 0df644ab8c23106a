#pragma once

#include <QString>

// The application's style sheet: one text for the whole program, addressing
// widgets by class and by object name ("DropArea", "PushButton",
// "RunBatchButton" ...); none of the application's widgets sets a sheet of its
// own. Applied once at start-up. The text lives in the resource bundle
// (":/Glintwave.qss") and is read on the first call; a program built without
// the bundle gets an empty sheet and the platform style.
QString applicationStyleSheet();
