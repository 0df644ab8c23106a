#pragma once

#include "Canvas.h"

// Node icons and the picture of an inactive node.
void makeNodeIcons(const Output& out);

// The options panel's start page.
void makeStartPicture(const Output& out);

// Icons of the flows menu.
void makeFlowMenuIcons(const Output& out);

// The note editor's cursors, line widths and glass overlay.
void makeNoteEditorPictures(const Output& out);

// The update notice pictures and the application logo of the reminders.
void makeFramePictures(const Output& out);

// One node icon as the help slides show it.
QImage nodeIcon(const QString& code, int size);
