#pragma once

// The program's main frame, set by its constructor (null before and in programs without one). The progress
// window takes it as its default parent and repaints it on every update.

class wxWindow;

wxWindow*& MainFrameInstance();
