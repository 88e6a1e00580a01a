#pragma once

// While one lives on a thread, the program log drops what that thread writes: an evaluation tried out aside from the
// ride (the rows shown to a car that stands) would otherwise log findings that the ride never makes.

class VLogMute
{
public:
    VLogMute();
    ~VLogMute();
    VLogMute(const VLogMute&) = delete;
    VLogMute& operator=(const VLogMute&) = delete;

    // Whether a mute lives on the calling thread.
    static bool Muted();
};
