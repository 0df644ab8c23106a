#pragma once

#include <QString>

// The application style sheet that main applies to the whole program. Widgets
// take part by class and by their object names ("DropArea", "PushButton",
// "RunBatchButton" ...); none of the application's widgets sets a sheet of
// its own. The text lives in the resource bundle (":/Glintwave.qss") and is
// read once, on the first call; a program without the bundle gets an empty
// sheet.
const QString& applicationStyleSheet();
