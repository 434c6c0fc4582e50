// The camera "VIEWER" following the observer.
#pragma once

// Sets the camera's first node to the observer's position and angles.
void SetViewerFromObserver();
