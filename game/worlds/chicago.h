// Chicago: a city of streets, a river and towers with lit windows.
#pragma once

// Enters "..\chicago" and loads its ground, buildings and lit windows.
void LoadChicago();
void UnloadChicago();
