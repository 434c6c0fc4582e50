// Full-screen 16-bit pictures (the start-up card and the help card).
#pragma once

// Draws a 640 x 480 picture file into the front buffer (`toFront`) or the
// back buffer. Nothing is drawn when the file cannot be read or the buffer
// cannot be locked. Returns 0 when drawn, else -1.
int ShowPicture(const char *file, int toFront);
