/*
 * Holds one window pointer for the whole program, returned by reference so callers can assign it.
 */
#include "uilib/common/MainFrameInstance.h"

wxWindow*& MainFrameInstance()
{
    static wxWindow* frame = nullptr;
    return frame;
}
