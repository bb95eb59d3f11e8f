#pragma once
// The screen of the message-box layer: Qt message boxes for fDialogs' requests. Each module installs it once at
// load, before anything can ask; until then a box is answered as if cancelled.

void installMessageBoxScreen();
