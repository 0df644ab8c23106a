#pragma once

#include "Canvas.h"

// The image buttons the style sheet names, each state in a picture of its own.
void makeStyleSheetButtons(const Output& out);

// The promotion menu bar's buttons and the intro dialog's video button.
void makeFrameButtons(const Output& out);

// The share and follow buttons of the frame's dialogs.
void makeSocialButtons(const Output& out);
